/*
 * Builds a window class's message dispatcher out of macros that expand to a run of if statements
 * inside one function. An entry compares the message, sets the handled flag to TRUE, calls the
 * handler with decoded arguments and returns TRUE unless the handler cleared the flag; otherwise
 * control falls to the next entry, so map order is the order of the tries. The handler's return
 * value, or a fixed one where the handler's own is not used, goes into lResult. Entries rely on
 * the names uMsg, wParam, lParam and lResult, so they work only inside the map function.
 */
#pragma once

// WTL's message crackers: message-map entries that unpack wParam/lParam into typed
// arguments. Maps using them start with BEGIN_MSG_MAP_EX, which keeps the handled flag
// (SetMsgHandled/IsMsgHandled) for the handler.

#include "atlwin.h"

// The flag is a member, so a handler that sends a message back to its own window would have it
// overwritten by the nested dispatch. ProcessWindowMessage therefore saves and restores it: if the
// outer handler set FALSE and then caused a nested call that ended with TRUE, the outer entry
// still reads FALSE. The object must outlive the handler, since the flag is read and written
// afterwards. The switch and the function stay open at case 0 for the entries and need a closing
// macro. The void casts silence warnings in maps that leave parameters unused.
#define BEGIN_MSG_MAP_EX(theClass)                                                                                     \
public:                                                                                                                \
    BOOL m_bMsgHandled { FALSE };                                                                                      \
    BOOL IsMsgHandled() const                                                                                          \
    {                                                                                                                  \
        return m_bMsgHandled;                                                                                          \
    }                                                                                                                  \
    void SetMsgHandled(BOOL handled)                                                                                   \
    {                                                                                                                  \
        m_bMsgHandled = handled;                                                                                       \
    }                                                                                                                  \
    BOOL ProcessWindowMessage(                                                                                         \
        HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD dwMsgMapID = 0)                    \
    {                                                                                                                  \
        BOOL oldHandled = m_bMsgHandled;                                                                               \
        BOOL result = _ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);                          \
        m_bMsgHandled = oldHandled;                                                                                    \
        return result;                                                                                                 \
    }                                                                                                                  \
    BOOL _ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD dwMsgMapID) \
    {                                                                                                                  \
        BOOL bHandled = TRUE;                                                                                          \
        (void)hWnd;                                                                                                    \
        (void)uMsg;                                                                                                    \
        (void)wParam;                                                                                                  \
        (void)lParam;                                                                                                  \
        (void)lResult;                                                                                                 \
        (void)bHandled;                                                                                                \
        switch (dwMsgMapID) {                                                                                          \
        case 0:

// The flag is set before the body, so a handler counts as having handled the message unless it
// says otherwise. The body brings its own semicolons, as the macro adds none after it. Commas in a
// body must lie inside parentheses, or the preprocessor would split it into extra arguments. An
// entry that falls through leaves its lResult behind until a later one overwrites it.
#define ATL_CRACK(message, body)                                                                                       \
    if (uMsg == static_cast<UINT>(message)) {                                                                          \
        SetMsgHandled(TRUE);                                                                                           \
        body if (IsMsgHandled()) return TRUE;                                                                          \
    }

// The handler's result decides creation: -1 makes it fail and 0 lets it go on. The structure is
// valid only during the call.
#define MSG_WM_CREATE(func)                                                                                            \
    ATL_CRACK(WM_CREATE, lResult = static_cast<LRESULT>(func(reinterpret_cast<LPCREATESTRUCT>(lParam)));)
// wParam is the control due to get the default focus. A handler returning TRUE lets the system set
// that focus; one that sets the focus itself returns FALSE.
#define MSG_WM_INITDIALOG(func)                                                                                        \
    ATL_CRACK(WM_INITDIALOG, lResult = static_cast<LRESULT>(func(reinterpret_cast<HWND>(wParam), lParam));)
// The data is readable only while the message is being processed, so a handler that needs it later
// must copy it. The result goes back to the sending window.
#define MSG_WM_COPYDATA(func)                                                                                          \
    ATL_CRACK(WM_COPYDATA,                                                                                             \
              lResult = static_cast<LRESULT>(                                                                          \
                  func(CWindow(reinterpret_cast<HWND>(wParam)), reinterpret_cast<PCOPYDATASTRUCT>(lParam)));)
#define MSG_WM_DESTROY(func) ATL_CRACK(WM_DESTROY, func(); lResult = 0;)
// The signed extraction matters for windows left of or above the primary monitor: a low word of
// 0xFFF6 becomes x = -10, where LOWORD would give 65526. The point is the client area's corner,
// not the frame's.
#define MSG_WM_MOVE(func) ATL_CRACK(WM_MOVE, func(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); lResult = 0;)
#define MSG_WM_SIZE(func)                                                                                              \
    ATL_CRACK(WM_SIZE, func(static_cast<UINT>(wParam), CSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); lResult = 0;)
// The low word is the activation state and the high word the minimized flag, so wParam 0x00010000
// gives WA_INACTIVE and 1. The window is the other one taking part in the switch and may be null.
#define MSG_WM_ACTIVATE(func)                                                                                          \
    ATL_CRACK(WM_ACTIVATE,                                                                                             \
              func(static_cast<UINT>(LOWORD(wParam)), static_cast<BOOL>(HIWORD(wParam)),                               \
                  CWindow(reinterpret_cast<HWND>(lParam)));                                                            \
              lResult = 0;)
// The window passed is the one losing the focus, not the one receiving it, and may be null.
#define MSG_WM_SETFOCUS(func) ATL_CRACK(WM_SETFOCUS, func(CWindow(reinterpret_cast<HWND>(wParam))); lResult = 0;)
// The reverse of WM_SETFOCUS: the window passed is the one gaining the focus, or null.
#define MSG_WM_KILLFOCUS(func) ATL_CRACK(WM_KILLFOCUS, func(CWindow(reinterpret_cast<HWND>(wParam))); lResult = 0;)
#define MSG_WM_ENABLE(func) ATL_CRACK(WM_ENABLE, func(static_cast<BOOL>(wParam)); lResult = 0;)
// The entry makes no BeginPaint call. A handler that leaves the message marked as handled must
// validate the update region itself, usually with BeginPaint and EndPaint, or the system keeps
// producing WM_PAINT.
#define MSG_WM_PAINT(func) ATL_CRACK(WM_PAINT, func(reinterpret_cast<HDC>(wParam)); lResult = 0;)
// Handling this without calling DestroyWindow keeps the window open, because closing is done by
// DefWindowProc.
#define MSG_WM_CLOSE(func) ATL_CRACK(WM_CLOSE, func(); lResult = 0;)
#define MSG_WM_QUERYENDSESSION(func)                                                                                   \
    ATL_CRACK(WM_QUERYENDSESSION,                                                                                      \
              lResult = static_cast<LRESULT>(func(static_cast<UINT>(wParam), static_cast<UINT>(lParam)));)
#define MSG_WM_QUERYOPEN(func) ATL_CRACK(WM_QUERYOPEN, lResult = static_cast<LRESULT>(func());)
#define MSG_WM_ERASEBKGND(func)                                                                                        \
    ATL_CRACK(WM_ERASEBKGND, lResult = static_cast<LRESULT>(func(reinterpret_cast<HDC>(wParam)));)
#define MSG_WM_SYSCOLORCHANGE(func) ATL_CRACK(WM_SYSCOLORCHANGE, func(); lResult = 0;)
#define MSG_WM_ENDSESSION(func)                                                                                        \
    ATL_CRACK(WM_ENDSESSION, func(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); lResult = 0;)
#define MSG_WM_SHOWWINDOW(func)                                                                                        \
    ATL_CRACK(WM_SHOWWINDOW, func(static_cast<BOOL>(wParam), static_cast<int>(lParam)); lResult = 0;)
// The handler returns the brush for the control's background, and the inner reinterpret_cast turns
// that handle into an integer, so func is expected to return a handle type such as HBRUSH. The
// system does not delete the brush, so creating a new one per call would leak.
#define MSG_WM_CTLCOLOREDIT(func)                                                                                      \
    ATL_CRACK(WM_CTLCOLOREDIT,                                                                                         \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_WM_CTLCOLORLISTBOX(func)                                                                                   \
    ATL_CRACK(WM_CTLCOLORLISTBOX,                                                                                      \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_WM_CTLCOLORBTN(func)                                                                                       \
    ATL_CRACK(WM_CTLCOLORBTN,                                                                                          \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_WM_CTLCOLORDLG(func)                                                                                       \
    ATL_CRACK(WM_CTLCOLORDLG,                                                                                          \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_WM_CTLCOLORSCROLLBAR(func)                                                                                 \
    ATL_CRACK(WM_CTLCOLORSCROLLBAR,                                                                                    \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
// Read-only and disabled edit controls send this too, instead of WM_CTLCOLOREDIT, so a handler
// meant for labels must check which window it was given.
#define MSG_WM_CTLCOLORSTATIC(func)                                                                                    \
    ATL_CRACK(WM_CTLCOLORSTATIC,                                                                                       \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_WM_CTLCOLORMSGBOX(func)                                                                                    \
    ATL_CRACK(WM_CTLCOLORMSGBOX,                                                                                       \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_WM_SETTINGCHANGE(func)                                                                                     \
    ATL_CRACK(WM_SETTINGCHANGE, func(static_cast<UINT>(wParam), reinterpret_cast<LPCWSTR>(lParam)); lResult = 0;)
#define MSG_WM_ACTIVATEAPP(func)                                                                                       \
    ATL_CRACK(WM_ACTIVATEAPP, func(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); lResult = 0;)
#define MSG_WM_CANCELMODE(func) ATL_CRACK(WM_CANCELMODE, func(); lResult = 0;)
// The low word of lParam is the hit-test code and the high word the mouse message behind it:
// 0x02000001 gives HTCLIENT and WM_MOUSEMOVE. A parent returning TRUE stops the child's default
// processing from replacing the cursor.
#define MSG_WM_SETCURSOR(func)                                                                                         \
    ATL_CRACK(WM_SETCURSOR,                                                                                            \
              lResult = static_cast<LRESULT>(func(CWindow(reinterpret_cast<HWND>(wParam)),                             \
                  static_cast<UINT>(LOWORD(lParam)), static_cast<UINT>(HIWORD(lParam))));)
#define MSG_WM_MOUSEACTIVATE(func)                                                                                     \
    ATL_CRACK(WM_MOUSEACTIVATE,                                                                                        \
              lResult = static_cast<LRESULT>(func(CWindow(reinterpret_cast<HWND>(wParam)),                             \
                  static_cast<UINT>(LOWORD(lParam)), static_cast<UINT>(HIWORD(lParam))));)
#define MSG_WM_CHILDACTIVATE(func) ATL_CRACK(WM_CHILDACTIVATE, func(); lResult = 0;)
// The structure comes filled with defaults and is edited in place. It can arrive before
// WM_NCCREATE, so the handler must not count on anything set up during creation.
#define MSG_WM_GETMINMAXINFO(func)                                                                                     \
    ATL_CRACK(WM_GETMINMAXINFO, func(reinterpret_cast<LPMINMAXINFO>(lParam)); lResult = 0;)
// func's own result is not used; the entry answers TRUE, which tells the sender that the item was
// drawn. The id is 0 when a menu sent the message.
#define MSG_WM_DRAWITEM(func)                                                                                          \
    ATL_CRACK(WM_DRAWITEM, func(static_cast<UINT>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); lResult = TRUE;)
// The handler answers by writing the item's size into the structure. Fixed-height lists ask while
// being created, before WM_INITDIALOG, so data prepared there is not ready yet.
#define MSG_WM_MEASUREITEM(func)                                                                                       \
    ATL_CRACK(WM_MEASUREITEM, func(static_cast<UINT>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));          \
              lResult = TRUE;)
// Only the low word of lParam is the redraw flag. The font still belongs to the sender, so the
// handler keeps the handle without deleting it.
#define MSG_WM_SETFONT(func)                                                                                           \
    ATL_CRACK(WM_SETFONT, func(reinterpret_cast<HFONT>(wParam), static_cast<BOOL>(LOWORD(lParam))); lResult = 0;)
#define MSG_WM_GETFONT(func) ATL_CRACK(WM_GETFONT, lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(func()));)
// The handler can adjust or veto the move, resize or z-order change by editing the structure in
// place.
#define MSG_WM_WINDOWPOSCHANGING(func)                                                                                 \
    ATL_CRACK(WM_WINDOWPOSCHANGING, func(reinterpret_cast<LPWINDOWPOS>(lParam)); lResult = 0;)
// DefWindowProc generates WM_SIZE and WM_MOVE in response to this message. If func leaves the flag
// at TRUE they are not sent, so a class that also has entries for those two should call
// SetMsgHandled(FALSE) here.
#define MSG_WM_WINDOWPOSCHANGED(func)                                                                                  \
    ATL_CRACK(WM_WINDOWPOSCHANGED, func(reinterpret_cast<LPWINDOWPOS>(lParam)); lResult = 0;)
// The point is in screen coordinates. For a menu asked for from the keyboard lParam is -1, and the
// signed extraction turns both 0xFFFF words into (-1, -1), so the handler must pick a position
// itself.
#define MSG_WM_CONTEXTMENU(func)                                                                                       \
    ATL_CRACK(WM_CONTEXTMENU,                                                                                          \
              func(CWindow(reinterpret_cast<HWND>(wParam)), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));       \
              lResult = 0;)
// wParam is GWL_STYLE or GWL_EXSTYLE, both negative; after the cast GWL_STYLE, -16, arrives as
// 0xFFFFFFF0. Edits to styleNew take effect here, but no longer in WM_STYLECHANGED.
#define MSG_WM_STYLECHANGING(func)                                                                                     \
    ATL_CRACK(WM_STYLECHANGING, func(static_cast<UINT>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam)); lResult = 0;)
#define MSG_WM_STYLECHANGED(func)                                                                                      \
    ATL_CRACK(WM_STYLECHANGED, func(static_cast<UINT>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam)); lResult = 0;)
// A result of 0 makes creation fail. DefWindowProc stores the window text during this message, a
// reason to clear the flag after only looking at the structure.
#define MSG_WM_NCCREATE(func)                                                                                          \
    ATL_CRACK(WM_NCCREATE, lResult = static_cast<LRESULT>(func(reinterpret_cast<LPCREATESTRUCT>(lParam)));)
// This is the last message the window gets, which makes it a tempting place for cleanup. The map
// still reads its flag once func returns, so func must not delete the object.
#define MSG_WM_NCDESTROY(func) ATL_CRACK(WM_NCDESTROY, func(); lResult = 0;)
// lParam is passed raw because its type depends on the flag: NCCALCSIZE_PARAMS when TRUE, a single
// RECT when FALSE. The handler has to choose the cast by that flag.
#define MSG_WM_NCCALCSIZE(func)                                                                                        \
    ATL_CRACK(WM_NCCALCSIZE, lResult = static_cast<LRESULT>(func(static_cast<BOOL>(wParam), lParam));)
// The point is in screen coordinates, so it needs ScreenToClient before a comparison with client
// rectangles. The handler returns an HT code such as HTCAPTION.
#define MSG_WM_NCHITTEST(func)                                                                                         \
    ATL_CRACK(WM_NCHITTEST, lResult = static_cast<LRESULT>(func(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));)
#define MSG_WM_NCPAINT(func) ATL_CRACK(WM_NCPAINT, func(reinterpret_cast<HRGN>(wParam)); lResult = 0;)
#define MSG_WM_NCACTIVATE(func)                                                                                        \
    ATL_CRACK(WM_NCACTIVATE, lResult = static_cast<LRESULT>(func(static_cast<BOOL>(wParam)));)
// The message pointer is null when the system only asks which keys the control wants, so func
// tests it before use.
#define MSG_WM_GETDLGCODE(func)                                                                                        \
    ATL_CRACK(WM_GETDLGCODE, lResult = static_cast<LRESULT>(func(reinterpret_cast<LPMSG>(lParam)));)
// lParam splits into the repeat count in the low word and the scan code with flag bits in the high
// word: 0x001E0001 gives 1 and 0x001E. The shift can bring in sign bits when lParam is negative,
// and the mask cuts them off. Bit 30 of lParam, set while a key repeats, ends up as bit 14 of the
// last argument.
#define MSG_WM_KEYDOWN(func)                                                                                           \
    ATL_CRACK(WM_KEYDOWN,                                                                                              \
              func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),                                      \
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));                                                         \
              lResult = 0;)
// A released key has the two top bits of lParam set, so 0xC01E0001 gives 1 and 0xC01E. The scan
// code alone is the last argument masked with 0xFF.
#define MSG_WM_KEYUP(func)                                                                                             \
    ATL_CRACK(WM_KEYUP,                                                                                                \
              func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),                                      \
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));                                                         \
              lResult = 0;)
// The first argument is a character made by TranslateMessage, not a virtual key. In a Unicode
// window a character outside the basic plane takes two messages, one per surrogate.
#define MSG_WM_CHAR(func)                                                                                              \
    ATL_CRACK(WM_CHAR,                                                                                                 \
              func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),                                      \
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));                                                         \
              lResult = 0;)
#define MSG_WM_DEADCHAR(func)                                                                                          \
    ATL_CRACK(WM_DEADCHAR,                                                                                             \
              func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),                                      \
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));                                                         \
              lResult = 0;)
// DefWindowProc turns some Alt combinations into commands, so a handler should clear the flag for
// keys it does not use, or Alt+F4 stops working.
#define MSG_WM_SYSKEYDOWN(func)                                                                                        \
    ATL_CRACK(WM_SYSKEYDOWN,                                                                                           \
              func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),                                      \
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));                                                         \
              lResult = 0;)
#define MSG_WM_SYSKEYUP(func)                                                                                          \
    ATL_CRACK(WM_SYSKEYUP,                                                                                             \
              func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),                                      \
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));                                                         \
              lResult = 0;)
#define MSG_WM_SYSCHAR(func)                                                                                           \
    ATL_CRACK(WM_SYSCHAR,                                                                                              \
              func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),                                      \
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));                                                         \
              lResult = 0;)
#define MSG_WM_SYSDEADCHAR(func)                                                                                       \
    ATL_CRACK(WM_SYSDEADCHAR,                                                                                          \
              func(static_cast<UINT>(wParam), static_cast<UINT>(lParam & 0xFFFF),                                      \
                  static_cast<UINT>((lParam >> 16) & 0xFFFF));                                                         \
              lResult = 0;)
// The system uses the low four bits of wParam itself and the macro passes them on, so func must
// mask before comparing: 0xF063 & 0xFFF0 is 0xF060, SC_CLOSE. The point is a cursor position only
// when the mouse chose the command.
#define MSG_WM_SYSCOMMAND(func)                                                                                        \
    ATL_CRACK(WM_SYSCOMMAND, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));      \
              lResult = 0;)
// Only the timer id is passed; a callback address in lParam is dropped. The id keeps its pointer
// width, so one made from an address is not cut.
#define MSG_WM_TIMER(func) ATL_CRACK(WM_TIMER, func(static_cast<UINT_PTR>(wParam)); lResult = 0;)
// wParam 0x00640005 gives request 5, SB_THUMBTRACK, and position 100. The position counts only for
// the two thumb requests and is a signed 16-bit value, so longer ranges need GetScrollInfo. The
// last argument is a raw HWND, null when the window's own scroll bar sent the message.
#define MSG_WM_HSCROLL(func)                                                                                           \
    ATL_CRACK(                                                                                                         \
        WM_HSCROLL,                                                                                                    \
        func(static_cast<int>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));    \
        lResult = 0;)
#define MSG_WM_VSCROLL(func)                                                                                           \
    ATL_CRACK(                                                                                                         \
        WM_VSCROLL,                                                                                                    \
        func(static_cast<int>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));    \
        lResult = 0;)
#define MSG_WM_INITMENU(func) ATL_CRACK(WM_INITMENU, func(reinterpret_cast<HMENU>(wParam)); lResult = 0;)
// The low word is the popup's position in its parent menu, not an id, and the high word is nonzero
// for the window menu. Item states set here are in time for the drawing.
#define MSG_WM_INITMENUPOPUP(func)                                                                                     \
    ATL_CRACK(                                                                                                         \
        WM_INITMENUPOPUP,                                                                                              \
        func(reinterpret_cast<HMENU>(wParam), static_cast<UINT>(LOWORD(lParam)), static_cast<BOOL>(HIWORD(lParam)));   \
        lResult = 0;)
// Closing the menu is reported as flags 0xFFFF with a null menu. The cast widens an unsigned word,
// so compare with 0xFFFF and not with -1. For an item that opens a popup the first argument is a
// position instead of an id.
#define MSG_WM_MENUSELECT(func)                                                                                        \
    ATL_CRACK(                                                                                                         \
        WM_MENUSELECT,                                                                                                 \
        func(static_cast<UINT>(LOWORD(wParam)), static_cast<UINT>(HIWORD(wParam)), reinterpret_cast<HMENU>(lParam));   \
        lResult = 0;)
#define MSG_WM_ENTERIDLE(func)                                                                                         \
    ATL_CRACK(WM_ENTERIDLE, func(static_cast<UINT>(wParam), reinterpret_cast<HWND>(lParam)); lResult = 0;)
// The distance is signed: wParam 0xFF880000 yields no key flags and -120, one notch towards the
// user. The point is in screen coordinates, unlike that of the client-area button messages. func
// must return a value, since it is cast into lResult.
#define MSG_WM_MOUSEWHEEL(func)                                                                                        \
    ATL_CRACK(WM_MOUSEWHEEL,                                                                                           \
              lResult = static_cast<LRESULT>(func(static_cast<UINT>(LOWORD(wParam)),                                   \
                  static_cast<short>(HIWORD(wParam)), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))));)
// Comes only after a TrackMouseEvent request with TME_HOVER. wParam is passed uncast, so func
// receives the key flags as a WPARAM.
#define MSG_WM_MOUSEHOVER(func)                                                                                        \
    ATL_CRACK(WM_MOUSEHOVER, func(wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); lResult = 0;)
// The TrackMouseEvent request behind this is used up when the message is sent, so it must be made
// again when the mouse returns.
#define MSG_WM_MOUSELEAVE(func) ATL_CRACK(WM_MOUSELEAVE, func(); lResult = 0;)
// The first argument is a hit-test code and the point is in screen coordinates, where
// WM_MOUSEHOVER gives key flags and client coordinates.
#define MSG_WM_NCMOUSEHOVER(func)                                                                                      \
    ATL_CRACK(WM_NCMOUSEHOVER, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));    \
              lResult = 0;)
#define MSG_WM_NCMOUSELEAVE(func) ATL_CRACK(WM_NCMOUSELEAVE, func(); lResult = 0;)
// lParam stays raw because its meaning follows the event in the low word: a child's window handle
// for WM_CREATE and WM_DESTROY, packed coordinates for a mouse press.
#define MSG_WM_PARENTNOTIFY(func)                                                                                      \
    ATL_CRACK(WM_PARENTNOTIFY, func(static_cast<UINT>(LOWORD(wParam)), static_cast<UINT>(HIWORD(wParam)), lParam);     \
              lResult = 0;)
// The window passed is the one gaining the capture. ReleaseCapture leads here too, so the cleanup
// of a drag can live in this handler.
#define MSG_WM_CAPTURECHANGED(func)                                                                                    \
    ATL_CRACK(WM_CAPTURECHANGED, func(CWindow(reinterpret_cast<HWND>(lParam))); lResult = 0;)
// The drag that starts here runs in a loop inside DefWindowProc. A loop such as CMessageLoop::Run
// is held up until it ends, so its filters and idle handlers are not called meanwhile.
#define MSG_WM_ENTERSIZEMOVE(func) ATL_CRACK(WM_ENTERSIZEMOVE, func(); lResult = 0;)
#define MSG_WM_EXITSIZEMOVE(func) ATL_CRACK(WM_EXITSIZEMOVE, func(); lResult = 0;)
// The handler corrects the drag rectangle in place, in screen coordinates, using the edge in the
// first argument to know which side to move. TRUE reports the message as processed.
#define MSG_WM_SIZING(func)                                                                                            \
    ATL_CRACK(WM_SIZING, func(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)); lResult = TRUE;)
#define MSG_WM_MOVING(func)                                                                                            \
    ATL_CRACK(WM_MOVING, func(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)); lResult = TRUE;)
// func has to release the HDROP with DragFinish once it has read the file names, as the entry does
// not do so.
#define MSG_WM_DROPFILES(func) ATL_CRACK(WM_DROPFILES, func(reinterpret_cast<HDROP>(wParam)); lResult = 0;)
// The handler gets the code first and the id second: wParam 0x00010064 gives code 1 and id 100.
// Menu items send code 0 and accelerators 1, both with a null window. This entry takes all
// commands, so more specific entries must stand before it unless func clears the flag.
#define MSG_WM_COMMAND(func)                                                                                           \
    ATL_CRACK(WM_COMMAND,                                                                                              \
              func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)),                                \
                  CWindow(reinterpret_cast<HWND>(lParam)));                                                            \
              lResult = 0;)
// For many codes the header is only the start of a larger structure, so func checks the code
// before casting further. What the result means also depends on the code.
#define MSG_WM_NOTIFY(func)                                                                                            \
    ATL_CRACK(                                                                                                         \
        WM_NOTIFY, lResult = static_cast<LRESULT>(func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam)));)
#define MSG_WM_PRINTCLIENT(func)                                                                                       \
    ATL_CRACK(WM_PRINTCLIENT, func(reinterpret_cast<HDC>(wParam), static_cast<UINT>(lParam)); lResult = 0;)
#define MSG_WM_SETTEXT(func)                                                                                           \
    ATL_CRACK(WM_SETTEXT, lResult = static_cast<LRESULT>(func(reinterpret_cast<LPCWSTR>(lParam)));)
// The first argument is the buffer size including the terminator, while the result excludes it:
// with a size of 6, at most 5 characters are copied.
#define MSG_WM_GETTEXT(func)                                                                                           \
    ATL_CRACK(                                                                                                         \
        WM_GETTEXT, lResult = static_cast<LRESULT>(func(static_cast<int>(wParam), reinterpret_cast<LPWSTR>(lParam)));)
#define MSG_WM_GETTEXTLENGTH(func) ATL_CRACK(WM_GETTEXTLENGTH, lResult = static_cast<LRESULT>(func());)
#define MSG_WM_DISPLAYCHANGE(func)                                                                                     \
    ATL_CRACK(WM_DISPLAYCHANGE, func(static_cast<UINT>(wParam), CSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));    \
              lResult = 0;)
#define MSG_WM_THEMECHANGED(func) ATL_CRACK(WM_THEMECHANGED, func(); lResult = 0;)
#define MSG_WM_SETREDRAW(func) ATL_CRACK(WM_SETREDRAW, func(static_cast<BOOL>(wParam)); lResult = 0;)
// The modifiers are in the low word and the key in the high word: lParam 0x00410002 gives
// MOD_CONTROL and virtual key 0x41, the A key.
#define MSG_WM_HOTKEY(func)                                                                                            \
    ATL_CRACK(WM_HOTKEY,                                                                                               \
              func(static_cast<int>(wParam), static_cast<UINT>(LOWORD(lParam)), static_cast<UINT>(HIWORD(lParam)));    \
              lResult = 0;)
// The handler returns the icon used before, or null if there was none, so func must read the old
// handle before storing the new one.
#define MSG_WM_SETICON(func)                                                                                           \
    ATL_CRACK(WM_SETICON,                                                                                              \
              lResult = static_cast<LRESULT>(                                                                          \
                  reinterpret_cast<LRESULT>(func(static_cast<UINT>(wParam), reinterpret_cast<HICON>(lParam))));)
#define MSG_WM_GETICON(func)                                                                                           \
    ATL_CRACK(WM_GETICON, lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(func(static_cast<UINT>(wParam))));)
// Client coordinates go negative when the mouse is captured and moves past the left or top edge,
// hence the signed extraction: lParam 0x0005FFFD is (-3, 5).
#define MSG_WM_MOUSEMOVE(func)                                                                                         \
    ATL_CRACK(WM_MOUSEMOVE, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));       \
              lResult = 0;)
#define MSG_WM_LBUTTONDOWN(func)                                                                                       \
    ATL_CRACK(WM_LBUTTONDOWN, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));     \
              lResult = 0;)
#define MSG_WM_LBUTTONUP(func)                                                                                         \
    ATL_CRACK(WM_LBUTTONUP, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));       \
              lResult = 0;)
// Needs the CS_DBLCLKS class style. It replaces the second WM_LBUTTONDOWN, so by now the first
// click has already been handled in full.
#define MSG_WM_LBUTTONDBLCLK(func)                                                                                     \
    ATL_CRACK(WM_LBUTTONDBLCLK, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));   \
              lResult = 0;)
#define MSG_WM_RBUTTONDOWN(func)                                                                                       \
    ATL_CRACK(WM_RBUTTONDOWN, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));     \
              lResult = 0;)
// DefWindowProc generates WM_CONTEXTMENU from this message, so handling it here keeps
// MSG_WM_CONTEXTMENU from seeing mouse clicks unless func clears the flag.
#define MSG_WM_RBUTTONUP(func)                                                                                         \
    ATL_CRACK(WM_RBUTTONUP, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));       \
              lResult = 0;)
#define MSG_WM_RBUTTONDBLCLK(func)                                                                                     \
    ATL_CRACK(WM_RBUTTONDBLCLK, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));   \
              lResult = 0;)
#define MSG_WM_MBUTTONDOWN(func)                                                                                       \
    ATL_CRACK(WM_MBUTTONDOWN, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));     \
              lResult = 0;)
#define MSG_WM_MBUTTONUP(func)                                                                                         \
    ATL_CRACK(WM_MBUTTONUP, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));       \
              lResult = 0;)
#define MSG_WM_MBUTTONDBLCLK(func)                                                                                     \
    ATL_CRACK(WM_MBUTTONDBLCLK, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));   \
              lResult = 0;)
// wParam is a hit-test code such as HTCAPTION, not key flags, and the point is in screen
// coordinates. The same holds for the non-client button entries that follow.
#define MSG_WM_NCMOUSEMOVE(func)                                                                                       \
    ATL_CRACK(WM_NCMOUSEMOVE, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));     \
              lResult = 0;)
// DefWindowProc starts moving and sizing from this message, so a handler must clear the flag for
// the hit codes it does not treat itself.
#define MSG_WM_NCLBUTTONDOWN(func)                                                                                     \
    ATL_CRACK(WM_NCLBUTTONDOWN, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));   \
              lResult = 0;)
#define MSG_WM_NCLBUTTONUP(func)                                                                                       \
    ATL_CRACK(WM_NCLBUTTONUP, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));     \
              lResult = 0;)
#define MSG_WM_NCLBUTTONDBLCLK(func)                                                                                   \
    ATL_CRACK(WM_NCLBUTTONDBLCLK, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); \
              lResult = 0;)
#define MSG_WM_NCRBUTTONDOWN(func)                                                                                     \
    ATL_CRACK(WM_NCRBUTTONDOWN, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));   \
              lResult = 0;)
#define MSG_WM_NCRBUTTONUP(func)                                                                                       \
    ATL_CRACK(WM_NCRBUTTONUP, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));     \
              lResult = 0;)
#define MSG_WM_NCRBUTTONDBLCLK(func)                                                                                   \
    ATL_CRACK(WM_NCRBUTTONDBLCLK, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); \
              lResult = 0;)
#define MSG_WM_NCMBUTTONDOWN(func)                                                                                     \
    ATL_CRACK(WM_NCMBUTTONDOWN, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));   \
              lResult = 0;)
#define MSG_WM_NCMBUTTONUP(func)                                                                                       \
    ATL_CRACK(WM_NCMBUTTONUP, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));     \
              lResult = 0;)
#define MSG_WM_NCMBUTTONDBLCLK(func)                                                                                   \
    ATL_CRACK(WM_NCMBUTTONDBLCLK, func(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); \
              lResult = 0;)

// The same for notifications reflected back to a control.
#define MSG_OCM_CTLCOLOREDIT(func)                                                                                     \
    ATL_CRACK(OCM_CTLCOLOREDIT,                                                                                        \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
// Reflected messages have numbers of their own, so this entry in a control's map and
// MSG_WM_CTLCOLORLISTBOX in the parent's do not match each other's messages. The arguments decode
// the same way, the window being the control itself.
#define MSG_OCM_CTLCOLORLISTBOX(func)                                                                                  \
    ATL_CRACK(OCM_CTLCOLORLISTBOX,                                                                                     \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_OCM_CTLCOLORBTN(func)                                                                                      \
    ATL_CRACK(OCM_CTLCOLORBTN,                                                                                         \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_OCM_CTLCOLORDLG(func)                                                                                      \
    ATL_CRACK(OCM_CTLCOLORDLG,                                                                                         \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_OCM_CTLCOLORSCROLLBAR(func)                                                                                \
    ATL_CRACK(OCM_CTLCOLORSCROLLBAR,                                                                                   \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
// The brush is used after func has returned, so the control keeps it as a member instead of a
// local object.
#define MSG_OCM_CTLCOLORSTATIC(func)                                                                                   \
    ATL_CRACK(OCM_CTLCOLORSTATIC,                                                                                      \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
#define MSG_OCM_CTLCOLORMSGBOX(func)                                                                                   \
    ATL_CRACK(OCM_CTLCOLORMSGBOX,                                                                                      \
              lResult = static_cast<LRESULT>(reinterpret_cast<LRESULT>(                                                \
                  func(reinterpret_cast<HDC>(wParam), CWindow(reinterpret_cast<HWND>(lParam)))));)
// Lets an owner-drawn control draw its own items while the parent only passes the message back.
// TRUE is the answer meant for the original sender.
#define MSG_OCM_DRAWITEM(func)                                                                                         \
    ATL_CRACK(OCM_DRAWITEM, func(static_cast<UINT>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));               \
              lResult = TRUE;)
#define MSG_OCM_MEASUREITEM(func)                                                                                      \
    ATL_CRACK(OCM_MEASUREITEM, func(static_cast<UINT>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));         \
              lResult = TRUE;)
// The handle is the scroll bar or trackbar itself, as a reflected message starts from a control.
#define MSG_OCM_HSCROLL(func)                                                                                          \
    ATL_CRACK(                                                                                                         \
        OCM_HSCROLL,                                                                                                   \
        func(static_cast<int>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));    \
        lResult = 0;)
#define MSG_OCM_VSCROLL(func)                                                                                          \
    ATL_CRACK(                                                                                                         \
        OCM_VSCROLL,                                                                                                   \
        func(static_cast<int>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));    \
        lResult = 0;)
#define MSG_OCM_PARENTNOTIFY(func)                                                                                     \
    ATL_CRACK(OCM_PARENTNOTIFY, func(static_cast<UINT>(LOWORD(wParam)), static_cast<UINT>(HIWORD(wParam)), lParam);    \
              lResult = 0;)
// The id is normally the control's own here, so func mostly looks at the code, for example
// EN_CHANGE.
#define MSG_OCM_COMMAND(func)                                                                                          \
    ATL_CRACK(OCM_COMMAND,                                                                                             \
              func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)),                                \
                  CWindow(reinterpret_cast<HWND>(lParam)));                                                            \
              lResult = 0;)
// The result is meant to travel back to the notifying control, so codes that expect an answer,
// such as NM_CUSTOMDRAW, can be served from here.
#define MSG_OCM_NOTIFY(func)                                                                                           \
    ATL_CRACK(OCM_NOTIFY,                                                                                              \
              lResult = static_cast<LRESULT>(func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam)));)

// Hands the undecoded message to func, which suits private messages and those with no entry of
// their own. uMsg is passed along so one function can serve several entries. The result is
// assigned without a cast and must convert to LRESULT.
#define MESSAGE_HANDLER_EX(msg, func) ATL_CRACK(msg, lResult = func(uMsg, wParam, lParam);)
// Both ends are included, so WM_USER + 1 to WM_USER + 3 covers three messages. The steps of
// ATL_CRACK are spelled out because that macro tests for a single number. A first value above the
// last matches nothing.
#define MESSAGE_RANGE_HANDLER_EX(msgFirst, msgLast, func)                                                              \
    if (uMsg >= static_cast<UINT>(msgFirst) && uMsg <= static_cast<UINT>(msgLast)) {                                   \
        SetMsgHandled(TRUE);                                                                                           \
        lResult = func(uMsg, wParam, lParam);                                                                          \
        if (IsMsgHandled())                                                                                            \
            return TRUE;                                                                                               \
    }
// Common base of the command entries below. The message test comes first, so cond may treat wParam
// as a packed code and id. A result from func is discarded and lResult becomes 0. When several
// entries match a command, the search ends at the first whose func leaves the flag TRUE.
#define ATL_COMMAND_EX(cond, func)                                                                                     \
    if (uMsg == WM_COMMAND && (cond)) {                                                                                \
        SetMsgHandled(TRUE);                                                                                           \
        func(static_cast<UINT>(HIWORD(wParam)), static_cast<int>(LOWORD(wParam)),                                      \
            CWindow(reinterpret_cast<HWND>(lParam)));                                                                  \
        lResult = 0;                                                                                                   \
        if (IsMsgHandled())                                                                                            \
            return TRUE;                                                                                               \
    }
// The WORD casts let a negative constant match: IDC_STATIC, -1, becomes 0xFFFF, the same as the
// low word. Uncast, -1 would be compared as an int with 65535 and fail.
#define COMMAND_HANDLER_EX(id, code, func)                                                                             \
    ATL_COMMAND_EX(static_cast<WORD>(id) == LOWORD(wParam) && static_cast<WORD>(code) == HIWORD(wParam), func)
// The code is not tested, so func runs for a menu item, its accelerator and each notification from
// a control with that id, and may need to look at the code.
#define COMMAND_ID_HANDLER_EX(id, func) ATL_COMMAND_EX(static_cast<WORD>(id) == LOWORD(wParam), func)
// The sender is not tested either. BN_CLICKED is 0, the code that menu items carry, so an entry
// for it matches menu commands as well as buttons.
#define COMMAND_CODE_HANDLER_EX(code, func) ATL_COMMAND_EX(static_cast<WORD>(code) == HIWORD(wParam), func)
// Both ends count and are compared as unsigned 16-bit values: with 100 to 109, id 109 matches and
// 110 does not. func gets the id, so id minus idFirst can serve as an index.
#define COMMAND_RANGE_HANDLER_EX(idFirst, idLast, func)                                                                \
    ATL_COMMAND_EX(LOWORD(wParam) >= static_cast<WORD>(idFirst) && LOWORD(wParam) <= static_cast<WORD>(idLast), func)
// The order around && is vital: the conditions supplied below read lParam as a pointer, which
// holds only for WM_NOTIFY. Swapping the two would dereference a number that is no address for
// other messages. Unlike in MSG_WM_NOTIFY, func gets just the header and reads the id from idFrom.
#define ATL_NOTIFY_EX(cond, func)                                                                                      \
    if (uMsg == WM_NOTIFY && (cond)) {                                                                                 \
        SetMsgHandled(TRUE);                                                                                           \
        lResult = func(reinterpret_cast<LPNMHDR>(lParam));                                                             \
        if (IsMsgHandled())                                                                                            \
            return TRUE;                                                                                               \
    }
// Many notification codes are negative constants while the header's field is unsigned. The cast
// brings both to one form: NM_CLICK, -2, becomes 0xFFFFFFFE. Id and code must both match.
#define NOTIFY_HANDLER_EX(id, cd, func)                                                                                \
    ATL_NOTIFY_EX(static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom                               \
            && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code,                                       \
        func)
// idFrom has pointer width, so the id is widened instead of being cut to a WORD as in the command
// entries; -1 becomes a value with all bits set.
#define NOTIFY_ID_HANDLER_EX(id, func)                                                                                 \
    ATL_NOTIFY_EX(static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom, func)
// Takes the code from any sender, including windows without a fixed id such as tooltips; func can
// tell them apart by hwndFrom.
#define NOTIFY_CODE_HANDLER_EX(cd, func)                                                                               \
    ATL_NOTIFY_EX(static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code, func)
// Both ends are included and compared unsigned, so a negative bound turns into a huge number. The
// code is not tested, so func has to pick out the notifications it wants.
#define NOTIFY_RANGE_HANDLER_EX(idFirst, idLast, func)                                                                 \
    ATL_NOTIFY_EX(reinterpret_cast<LPNMHDR>(lParam)->idFrom >= static_cast<UINT_PTR>(idFirst)                          \
            && reinterpret_cast<LPNMHDR>(lParam)->idFrom <= static_cast<UINT_PTR>(idLast),                             \
        func)
