/*
 * Supplies the default answer to window messages: DefWindowProcW is a switch that hands each
 * message to a small helper. The helpers take the lock to read or change the Window, and release
 * it before sending messages or calling the backend, since those can run other window procedures.
 * Many defaults feed one another: the code from WM_NCHITTEST comes back in the non-client mouse
 * messages, a released caption button posts WM_SYSCOMMAND, and SC_CLOSE there sends WM_CLOSE,
 * which destroys the window. The held caption button is kept in the Window between those mouse
 * messages.
 */
#include "Controls.h"
#include "Icon.h"
#include "WindowManager.h"
#include "RemoteWindows.h"
#include "WindowSurface.h"

#include <algorithm>

using namespace user::detail;

namespace {

RECT ClientFromWindow(const RECT& window, DWORD style, DWORD exStyle, bool menu)
{
    // A minimized window has an empty client area at its top left corner.
    if (style & WS_MINIMIZE)
        return { window.left, window.top, window.left, window.top };
    RECT in = NonClientInsets(style, exStyle, menu);
    RECT c { window.left + in.left, window.top + in.top, window.right - in.right, window.bottom - in.bottom };
    // A window smaller than its frame gets an empty client area, not a negative one: 10 wide with
    // insets of 8 on both sides gives left 8 and right 2, and right is raised to 8.
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

// On a sizing frame: which edge or corner is under the point, HTNOWHERE when none.
LRESULT SizingEdgeHit(const RECT& wr, POINT screen, int frame)
{
    // The frame width decides whether an edge is hit, this longer distance whether it counts as a
    // corner. With a frame of 8 and a corner of 30, the point (20,3) from the top left is
    // HTTOPLEFT and (100,3) is HTTOP.
    const int corner = GetSystemMetrics(SM_CXSIZE);
    bool left = screen.x < wr.left + frame, right = screen.x >= wr.right - frame;
    bool top = screen.y < wr.top + frame, bottom = screen.y >= wr.bottom - frame;
    bool nearLeft = screen.x < wr.left + corner, nearRight = screen.x >= wr.right - corner;
    bool nearTop = screen.y < wr.top + corner, nearBottom = screen.y >= wr.bottom - corner;
    if (top)
        return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
    if (bottom)
        return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left)
        return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
    if (right)
        return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    return HTNOWHERE;
}

bool OnFixedFrame(const RECT& wr, POINT screen, int frame)
{
    return screen.x < wr.left + frame || screen.x >= wr.right - frame || screen.y < wr.top + frame
        || screen.y >= wr.bottom - frame;
}

// In the caption bar: a caption button, the system menu or the caption; HTNOWHERE below it.
LRESULT CaptionHit(DWORD style, DWORD exStyle, const RECT& wr, POINT screen, int frame)
{
    int captionBottom = wr.top + frame
        + ((exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION));
    if (screen.y >= captionBottom)
        return HTNOWHERE;
    const CaptionButtonRects buttons = CaptionButtons(style, exStyle, wr.right - wr.left);
    // The button rectangles are relative to the window's top left corner, so the screen point is
    // moved there too.
    const POINT at { screen.x - wr.left, screen.y - wr.top };
    if (PtInRect(&buttons.close, at))
        return HTCLOSE;
    if (PtInRect(&buttons.maximize, at))
        return HTMAXBUTTON;
    if (PtInRect(&buttons.minimize, at))
        return HTMINBUTTON;
    if ((style & WS_SYSMENU) && screen.x < wr.left + frame + GetSystemMetrics(SM_CXSMICON))
        return HTSYSMENU;
    return HTCAPTION;
}

// Beside or below the client area: the window's own scroll bars, else the border.
LRESULT ScrollBarHit(DWORD style, DWORD exStyle, const RECT& client, POINT screen)
{
    const bool beside = (exStyle & WS_EX_LEFTSCROLLBAR) ? screen.x < client.left : screen.x >= client.right;
    // Each bar spans just the client area's height or width, so the square where the two bars
    // would meet answers HTBORDER.
    if ((style & WS_VSCROLL) && beside && screen.y >= client.top && screen.y < client.bottom)
        return HTVSCROLL;
    if ((style & WS_HSCROLL) && screen.y >= client.bottom && screen.x >= client.left && screen.x < client.right)
        return HTHSCROLL;
    return HTBORDER;
}

// The order of the tests matters: client area, then frame, caption and scroll bars, each later
// step relying on the earlier ones having ruled their areas out. A maximized window has no sizing
// edges, so its frame answers HTBORDER.
LRESULT HitTest(HWND hwnd, POINT screen)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w)
        return HTNOWHERE;
    RECT wr = ScreenRect(w);
    if (!PtInRect(&wr, screen))
        return HTNOWHERE;
    if (w->style & WS_MINIMIZE)
        return HTCAPTION;
    POINT o = ClientOrigin(w);
    RECT cr { o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top) };
    if (PtInRect(&cr, screen))
        return HTCLIENT;
    const DWORD style = w->style;
    // Scroll bars, client edges and the menu are left out so that in.left is the width of the
    // outer frame alone; a left-hand scroll bar would otherwise widen it.
    RECT in = NonClientInsets(
        style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
    int frame = in.left;
    if ((style & WS_THICKFRAME) && !(style & WS_MAXIMIZE)) {
        // HTNOWHERE is 0, so a miss falls through to the next test.
        if (LRESULT edge = SizingEdgeHit(wr, screen, frame))
            return edge;
    } else if (OnFixedFrame(wr, screen, frame)) {
        return HTBORDER;
    }
    if ((style & WS_CAPTION) == WS_CAPTION)
        if (LRESULT caption = CaptionHit(style, w->exStyle, wr, screen, frame))
            return caption;
    return ScrollBarHit(style, w->exStyle, cr, screen);
}

// Null for top-level windows, so messages handed upwards stop there and do not reach the desktop
// or the message root.
HWND ParentOf(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && w->IsChild() && w->parent && !IsTopLevel(w) ? w->parent->handle : nullptr;
}

bool IsNative(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && w->native;
}

// The caption button held down, 0 for none.
int PressedCaptionButton(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w ? w->captionPressed : 0;
}

bool IsCaptionButton(WPARAM hit)
{
    return hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON;
}

// Children hand some messages on to their parent; the parent's answer is theirs.
LRESULT ToParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The lock is released again inside ParentOf, before the send, which may have to wait for a
    // parent on another thread. With no parent the answer is 0, which callers treat as not
    // handled.
    HWND parent = ParentOf(hwnd);
    return parent ? SendMessageW(parent, message, wParam, lParam) : 0;
}

LRESULT KeepCreationText(HWND hwnd, LPARAM create)
{
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(create);
    // A resource ordinal in place of a name is not a string pointer and must not be read as text.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
        Guard g(Lock());
        if (Window* w = Find(hwnd))
            w->text = cs->lpszName;
    }
    // Answering FALSE to WM_NCCREATE would stop the window's creation.
    return TRUE;
}

// Turns the proposed window rectangle into the client rectangle, in place.
LRESULT CalcClientSize(HWND hwnd, WPARAM wantsParams, LPARAM rects)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w || !rects)
        return 0;
    // A non-child window's id doubles as its menu, so nonzero means a menu bar; for a child it is
    // the control's number and takes no space.
    bool menu = !w->IsChild() && w->id != 0;
    RECT* r = wantsParams ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(rects)->rgrc[0] : reinterpret_cast<RECT*>(rects);
    *r = ClientFromWindow(*r, w->style, w->exStyle, menu);
    return 0;
}

// Every value but ICON_BIG, ICON_SMALL2 included, means the small icon.
LPCWSTR IconProp(WPARAM which)
{
    return which == ICON_BIG ? user::detail::kBigIconProp : user::detail::kSmallIconProp;
}

// The window keeps both icons; the big one is the window system's icon of a top-level window.
// The answer is the icon it replaces.
LRESULT SetIcon(HWND hwnd, WPARAM which, LPARAM icon)
{
    HANDLE previous = GetPropW(hwnd, IconProp(which));
    SetPropW(hwnd, IconProp(which), reinterpret_cast<HANDLE>(icon));
    if (IsNative(hwnd) && which == ICON_BIG)
        user::detail::ApplyNativeIcon(hwnd);
    return reinterpret_cast<LRESULT>(previous);
}

LRESULT SetText(HWND hwnd, LPARAM lParam)
{
    std::u16string text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
    bool native = false;
    {
        // Only the stored text is changed under the lock. The native flag is copied out so that
        // the title calls below run without it.
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return FALSE;
        w->text = text;
        native = w->native;
    }
    if (native) {
        user::Backend().SetTitle(hwnd, text);
        remote::SetTitle(hwnd, text);
    }
    return TRUE;
}

LRESULT GetText(HWND hwnd, WPARAM size, LPARAM lParam)
{
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    if (!buffer || size == 0)
        return 0;
    Guard g(Lock());
    Window* w = Find(hwnd);
    if (!w) {
        buffer[0] = 0;
        return 0;
    }
    // The size counts the terminating null: "Hello" into a buffer of 4 gives "Hel" and the answer
    // 3.
    size_t n = std::min(w->text.size(), static_cast<size_t>(size) - 1);
    std::copy_n(w->text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT TextLength(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w ? static_cast<LRESULT>(w->text.size()) : 0;
}

// A resizable top-level window is kept within the track sizes WM_GETMINMAXINFO answers.
void ClampToTrackSize(HWND hwnd, WINDOWPOS* wp)
{
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    // Skipped when the size isn't changing, while minimized or maximized, and for popups and
    // children without a thick frame.
    if (!wp || (wp->flags & SWP_NOSIZE) || (style & (WS_MINIMIZE | WS_MAXIMIZE))
        || (!(style & WS_THICKFRAME) && (style & (WS_POPUP | WS_CHILD))))
        return;
    // Filled with the system's sizes before the message goes out, so a window procedure that
    // leaves the structure alone keeps these.
    MINMAXINFO mmi {};
    mmi.ptMinTrackSize = { GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK) };
    mmi.ptMaxTrackSize = { GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK) };
    SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    wp->cx = std::clamp<int>(
        wp->cx, std::min<int>(mmi.ptMinTrackSize.x, wp->cx), std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    wp->cy = std::clamp<int>(
        wp->cy, std::min<int>(mmi.ptMinTrackSize.y, wp->cy), std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
}

// WM_WINDOWPOSCHANGED becomes WM_MOVE and WM_SIZE for what changed.
void ReportMoveAndSize(HWND hwnd, const WINDOWPOS* wp)
{
    if (!wp)
        return;
    RECT client {};
    DWORD style = 0;
    {
        // The rectangle and style are copied so that the messages below go out without the lock. A
        // window procedure that handles WM_WINDOWPOSCHANGED and does not pass it on gets no
        // WM_MOVE or WM_SIZE from here.
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return;
        client = w->client;
        style = w->style;
    }
    if (!(wp->flags & SWP_NOCLIENTMOVE))
        SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
    // A change of state is reported even when the client size stayed the same, since the kind in
    // wParam differs. Minimized wins when both style bits are set.
    if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_STATECHANGED)) {
        WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    }
}

void OnActivate(HWND hwnd, WPARAM state)
{
    // The high word of wParam says whether the window is minimized, so only the low word is
    // compared.
    if (LOWORD(state) != WA_INACTIVE && !IsIconic(hwnd))
        SetFocus(hwnd);
}

LRESULT OnNcActivate(HWND hwnd, bool active)
{
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return TRUE;
        w->ncActive = active;
    }
    DefNcPaint(hwnd);
    return TRUE;
}

LRESULT MouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // No activation code is 0, so 0 can only mean that there was no parent or no decision, and the
    // window is activated.
    if (LRESULT r = ToParent(hwnd, WM_MOUSEACTIVATE, wParam, lParam))
        return r;
    return MA_ACTIVATE;
}

// Opposite edges and diagonally opposite corners share a cursor. Any other hit code, such as
// HTCAPTION, keeps the id set before the loop.
WORD EdgeCursor(LRESULT hit)
{
    static constexpr struct {
        LRESULT hit;
        WORD cursor;
    } kEdgeCursors[] = {
        { HTLEFT, 32644 },
        { HTRIGHT, 32644 },
        { HTTOP, 32645 },
        { HTBOTTOM, 32645 },
        { HTTOPLEFT, 32642 },
        { HTBOTTOMRIGHT, 32642 },
        { HTTOPRIGHT, 32643 },
        { HTBOTTOMLEFT, 32643 },
    };
    WORD id = 32512;
    for (auto& e : kEdgeCursors)
        if (e.hit == hit)
            id = e.cursor;
    return id;
}

// A press on nothing beeps; the client area shows the class cursor; edges show sizing arrows.
LRESULT SetCursorFor(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The parent has the first say, and a nonzero answer means that it has dealt with the cursor.
    if (ToParent(hwnd, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    // Hit codes can be negative: HTERROR is -2 and arrives as 65534 in the low word, so without
    // the cast to SHORT the test below would never match.
    LRESULT hit = static_cast<SHORT>(LOWORD(lParam));
    if (hit == HTERROR) {
        UINT mouse = HIWORD(lParam);
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
            MessageBeep(0);
        return FALSE;
    }
    if (hit == HTCLIENT) {
        HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
        if (!cursor)
            return FALSE;
        SetCursor(cursor);
        return TRUE;
    }
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(EdgeCursor(hit))));
    return TRUE;
}

// WM_RBUTTONUP carries client coordinates and WM_CONTEXTMENU screen ones. The message goes to the
// window itself first; if it comes back here unhandled, it is passed to the parent.
void ContextMenuAt(HWND hwnd, LPARAM client)
{
    POINT pt { GET_X_LPARAM(client), GET_Y_LPARAM(client) };
    ClientToScreen(hwnd, &pt);
    SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
}

// Only marks a caption button as held; its command waits for OnNcButtonUp. A press on the caption
// itself or on an edge does nothing here.
void OnNcButtonDown(HWND hwnd, WPARAM hit, LPARAM screen)
{
    if (hit == HTVSCROLL || hit == HTHSCROLL)
        WindowScrollBarMouseDown(hwnd, static_cast<LRESULT>(hit), { GET_X_LPARAM(screen), GET_Y_LPARAM(screen) });
    else if (IsCaptionButton(hit))
        SetCaptionButtonState(hwnd, int(hit), int(hit));
}

// Sliding off a held button lets it go, as on the system caption.
void OnNcMouseMove(HWND hwnd, WPARAM wParam)
{
    const int hit = int(wParam);
    // The hold ends for good once the pointer is elsewhere. Press HTCLOSE, slide to HTMAXBUTTON
    // and the held button becomes 0, so going back and releasing over HTCLOSE does nothing.
    int pressed = PressedCaptionButton(hwnd) == hit ? hit : 0;
    SetCaptionButtonState(hwnd, IsCaptionButton(wParam) ? hit : 0, pressed);
}

void ToggleMaximized(HWND hwnd, LPARAM lParam)
{
    PostMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
}

// A caption button acts when it is released over itself.
void OnNcButtonUp(HWND hwnd, WPARAM hit, LPARAM lParam)
{
    // Read before the next call clears it, as the decision below still needs it.
    int pressed = PressedCaptionButton(hwnd);
    SetCaptionButtonState(hwnd, pressed == int(hit) ? pressed : 0, 0);
    if (pressed != int(hit))
        return;
    switch (hit) {
    // Posted, not sent, so the command runs after this message has been dealt with; SC_CLOSE may
    // destroy the window.
    case HTCLOSE: PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam); break;
    case HTMINBUTTON: PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam); break;
    case HTMAXBUTTON: ToggleMaximized(hwnd, lParam); break;
    default: break;
    }
}

// A quick second press on a caption button is a press like the first; on the caption it
// maximizes or restores.
void OnNcDoubleClick(HWND hwnd, WPARAM hit, LPARAM lParam)
{
    // For a class with double-clicks the second press arrives as this message in place of a
    // button-down, and its release must still find a held button.
    if (IsCaptionButton(hit))
        SetCaptionButtonState(hwnd, int(hit), int(hit));
    else if (hit == HTCAPTION && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
        ToggleMaximized(hwnd, lParam);
}

void OnSysCommand(HWND hwnd, WPARAM command)
{
    // The low four bits of a system command are used by the system, so they are masked off: 0xF032
    // compares as SC_MAXIMIZE, 0xF030.
    switch (command & 0xFFF0) {
    case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    default: break;
    }
}

// Alt+F4 closes the top-level window.
void OnSysKeyDown(HWND hwnd, WPARAM key, LPARAM flags)
{
    // Bit 0x2000 of the high word is bit 29 of lParam, set while Alt is down; WM_SYSKEYDOWN can
    // also come without it. The command goes to the root because the key arrives at the focused
    // window, often a child.
    if (key == VK_F4 && (HIWORD(flags) & 0x2000))
        PostMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Sent to a window being disabled, as when a modal box opens over it: a capture held by the
// window or by anything inside it ends, or the box's first click would go to the control
// that held it (a button whose click opened the box still holds it).
void OnCancelMode(HWND hwnd)
{
    HWND capture = GetCapture();
    if (capture && (capture == hwnd || IsChild(hwnd, capture)))
        ReleaseCapture();
}

// A window that leaves the composition alone gets the finished text as characters.
void OnImeComposition(HWND hwnd, LPARAM changes)
{
    if (changes & 0x0800)
        DefImeResult(hwnd);
}

// Nothing to draw: validating is all.
void OnPaint(HWND hwnd)
{
    // BeginPaint empties the update region; if it stayed, WM_PAINT would keep coming.
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
}

} // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: return KeepCreationText(hwnd, lParam);
    case WM_NCCALCSIZE: return CalcClientSize(hwnd, wParam, lParam);
    case WM_NCHITTEST: return HitTest(hwnd, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    case WM_SETICON: return SetIcon(hwnd, wParam, lParam);
    case WM_GETICON: return reinterpret_cast<LRESULT>(GetPropW(hwnd, IconProp(wParam)));
    case WM_SETTEXT: return SetText(hwnd, lParam);
    case WM_GETTEXT: return GetText(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH: return TextLength(hwnd);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_WINDOWPOSCHANGING: ClampToTrackSize(hwnd, reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    case WM_WINDOWPOSCHANGED: ReportMoveAndSize(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam)); return 0;
    case WM_ACTIVATE: OnActivate(hwnd, wParam); return 0;
    case WM_NCACTIVATE: return OnNcActivate(hwnd, wParam != FALSE);
    case WM_MOUSEACTIVATE: return MouseActivate(hwnd, wParam, lParam);
    case WM_SETCURSOR: return SetCursorFor(hwnd, wParam, lParam);
    case WM_RBUTTONUP: ContextMenuAt(hwnd, lParam); return 0;
    // Non-client mouse messages already carry screen coordinates, so lParam goes on unchanged,
    // unlike in ContextMenuAt.
    case WM_NCRBUTTONUP: SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam); return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    // A parent that leaves these to DefWindowProcW passes them up again, so they climb until a
    // window handles them or the top-level window is reached.
    case WM_MOUSEHWHEEL: return ToParent(hwnd, message, wParam, lParam);
    case WM_NCLBUTTONDOWN: OnNcButtonDown(hwnd, wParam, lParam); return 0;
    case WM_NCMOUSEMOVE: OnNcMouseMove(hwnd, wParam); return 0;
    case WM_NCMOUSELEAVE: SetCaptionButtonState(hwnd, 0, 0); return 0;
    case WM_NCLBUTTONUP: OnNcButtonUp(hwnd, wParam, lParam); return 0;
    case WM_NCLBUTTONDBLCLK: OnNcDoubleClick(hwnd, wParam, lParam); return 0;
    case WM_SYSCOMMAND: OnSysCommand(hwnd, wParam); return 0;
    case WM_SYSKEYDOWN: OnSysKeyDown(hwnd, wParam, lParam); return 0;
    case WM_CANCELMODE: OnCancelMode(hwnd); return 0;
    case WM_ERASEBKGND: return DefEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_PRINT: DefPrint(hwnd, reinterpret_cast<HDC>(wParam), lParam); return 0;
    case WM_PRINTCLIENT: return 0;
    case WM_NCPAINT: DefNcPaint(hwnd); return 0;
    case WM_IME_COMPOSITION: OnImeComposition(hwnd, lParam); return 0;
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_SHOWWINDOW:
    case WM_SYNCPAINT: return 0;
    // 0 would refuse the end of the session or the opening of a minimized window.
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_GETMINMAXINFO:
    case WM_GETFONT:
    case WM_GETDLGCODE: return 0;
    case WM_NOTIFYFORMAT: return 2; // NFR_UNICODE
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<LRESULT>(user::ctl::DefaultControlColor(reinterpret_cast<HDC>(wParam), message));
    case WM_NCDESTROY: ForgetWindowScrollBars(hwnd); return 0;
    default: return 0;
    }
}
