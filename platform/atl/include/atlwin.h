/*
 * Wraps window handles and routes their messages to C++ objects. CWindow merely holds a handle,
 * while CWindowImpl and CContainedWindowT create or subclass a window and answer its messages.
 * Creation pushes the object first; StartWindowProc takes it on the first message, stores it as a
 * window property and swaps in WindowProc, which finds the object again for later messages.
 * WindowProc offers a message to ProcessWindowMessage, built from the map macros, and passes it to
 * the previous procedure if unhandled. The object has to outlive its window, since the property
 * points at it.
 */
#pragma once

// ATL's window classes: CWindow, CWindowImpl, CContainedWindow, message maps and
// reflection. Dispatch needs no thunks: a window finds its C++ object through a window
// property named after the object's class of window procedure.

#include "atlstr.h"
#include "atltypes.h"
#include "libloaderapi.h"
#include "winuser.h"

#include <algorithm>
#include <string>

namespace atl_detail {

// The object a thread is creating a window for, until the window's first message.
void PushCreating(void* object);
void* TakeCreating();
// Called after CreateWindowExW has returned, whether or not a first message ever arrived to take
// the object.
void DropCreating(void* object);
// A window property name unique to `tag`.
std::u16string PropertyName(const char* kind, const void* tag);
// "ATL:xxxxxxxx" names for classes registered without one.
void AutoClassName(WCHAR* buffer, size_t size, const void* key);

// The first message of a window being created: binds the object the thread is creating to the
// window (its handle, and the property that finds it again). Null when none was being created.
template <typename T> T* BindCreating(HWND hwnd, LPCWSTR propName)
{
    // The pointer went through void*, so T must be exactly the type whose this was pushed; a
    // derived or sibling type could give a wrong address.
    auto* self = static_cast<T*>(TakeCreating());
    if (self) {
        // Handle and property are both set before the first message is dispatched, so a handler
        // for it can already use m_hWnd.
        self->m_hWnd = hwnd;
        ::SetPropW(hwnd, propName, self);
    }
    return self;
}

} // namespace atl_detail

// ---- Argument helpers --------------------------------------------------------------------

class _U_RECT {
public:
    _U_RECT(LPRECT rect)
        : m_lpRect(rect)
    {
    }
    _U_RECT(RECT& rect)
        : m_lpRect(&rect)
    {
    }
    _U_RECT(std::nullptr_t)
        : m_lpRect(nullptr)
    {
    }
    // Only the pointer is kept, so the rectangle must stay alive until the call that takes this
    // helper returns. Null asks the create functions for rcDefault.
    LPRECT m_lpRect;
};

class _U_MENUorID {
public:
    _U_MENUorID(HMENU menu)
        : m_hMenu(menu)
    {
    }
    _U_MENUorID(UINT id)
        : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))
    {
    }
    // A plain literal 0 matches this overload exactly; without it the call would be ambiguous
    // between a null HMENU and a UINT. A negative id is sign-extended, so -1 becomes a handle with
    // all bits set.
    _U_MENUorID(int id)
        : m_hMenu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))
    {
    }
    // CreateWindowExW uses one parameter for both purposes: a menu handle for top-level windows
    // and the control id for children.
    HMENU m_hMenu;
};

// ---- CWindow -----------------------------------------------------------------------------

class CWindow {
public:
    // Left and top ask the system for a default position. Right and bottom are 0 so that Extent
    // yields CW_USEDEFAULT for width and height as well.
    static inline RECT rcDefault { CW_USEDEFAULT, CW_USEDEFAULT, 0, 0 };
    // The handle is not owned: there is no destructor, copies share it, and destroying the window
    // through another wrapper leaves this value stale.
    HWND m_hWnd { nullptr };

    CWindow(HWND hwnd = nullptr)
        : m_hWnd(hwnd)
    {
    }
    CWindow& operator=(HWND hwnd)
    {
        m_hWnd = hwnd;
        return *this;
    }
    operator HWND() const { return m_hWnd; }

    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Detach()
    {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        return h;
    }

    // Stores whatever CreateWindowExW returns, so a failure leaves m_hWnd null, and an earlier
    // handle is replaced without its window being destroyed. The handle is set only after creation
    // has finished, unlike in CWindowImpl, where it is available from the first message.
    HWND Create(LPCWSTR className, HWND parent, _U_RECT rect = nullptr, LPCWSTR windowName = nullptr, DWORD style = 0,
        DWORD exStyle = 0, _U_MENUorID menuOrId = 0U, LPVOID param = nullptr)
    {
        RECT* r = rect.m_lpRect ? rect.m_lpRect : &rcDefault;
        m_hWnd = ::CreateWindowExW(exStyle, className, windowName, style, r->left, r->top, Extent(r->left, r->right),
            Extent(r->top, r->bottom), parent, menuOrId.m_hMenu, ::GetModuleHandleW(nullptr), param);
        return m_hWnd;
    }
    BOOL DestroyWindow()
    {
        // The handle is kept on failure, for instance when the window belongs to another thread,
        // so the caller can still use it.
        if (!::DestroyWindow(m_hWnd))
            return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }

    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    BOOL IsChild(HWND hwnd) const { return ::IsChild(m_hWnd, hwnd); }
    // The result is the previous state, not success: nonzero means the window was disabled before
    // the call.
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }

    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    // Returns TRUE only if a style bit really changed. Pass SWP_FRAMECHANGED in swpFlags when the
    // change affects the frame, because the system caches frame data until then.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0) { return Modify(GWL_STYLE, remove, add, swpFlags); }
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0)
    {
        return Modify(GWL_EXSTYLE, remove, add, swpFlags);
    }
    LONG GetWindowLong(int index) const { return ::GetWindowLongW(m_hWnd, index); }
    LONG SetWindowLong(int index, LONG value) { return ::SetWindowLongW(m_hWnd, index, value); }
    LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
    LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtrW(m_hWnd, index, value); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL SendNotifyMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam);
    }
    // Walks the children in Z order and sends to a child before going into its own children. With
    // deep FALSE only the direct children are reached. Handlers must not destroy the child they
    // run for, because the next sibling is looked up from it afterwards.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE) const
    {
        for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            ::SendMessageW(c, message, wParam, lParam);
            if (deep && ::GetWindow(c, GW_CHILD))
                CWindow(c).SendMessageToDescendants(message, wParam, lParam, deep);
        }
    }

    BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
    int GetWindowText(LPWSTR buffer, int max) const { return ::GetWindowTextW(m_hWnd, buffer, max); }
    int GetWindowText(CStringW& text) const
    {
        // The reported length may exceed the real one, so it only sizes the buffer, and the count
        // actually copied sets the final string length. For a length of 5 the buffer has 6
        // characters; an empty title still gets room for its terminator.
        int n = GetWindowTextLength();
        LPWSTR buffer = text.GetBuffer(n + 1);
        int got = ::GetWindowTextW(m_hWnd, buffer, n + 1);
        text.ReleaseBuffer(got);
        return got;
    }
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
    void SetFont(HFONT font, BOOL redraw = TRUE)
    {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
    }
    HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
    // Turning redraw back on does not repaint what changed meanwhile, so callers normally
    // invalidate the window afterwards.
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, static_cast<WPARAM>(redraw)); }

    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    BOOL MoveWindow(LPCRECT rect, BOOL repaint = TRUE)
    {
        return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
    }
    BOOL SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
    }
    BOOL SetWindowPos(HWND after, LPCRECT rect, UINT flags)
    {
        return ::SetWindowPos(
            m_hWnd, after, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, flags);
    }
    BOOL BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
    BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
    BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
    BOOL ClientToScreen(LPPOINT pt) const { return ::ClientToScreen(m_hWnd, pt); }
    // Treats the rectangle as two points, its top-left and bottom-right corners, and converts both
    // in one call.
    BOOL ClientToScreen(LPRECT rect) const
    {
        // MapWindowPoints returns the packed offset, which is legitimately 0 for a client area at
        // the screen origin. That cannot serve as a success flag, so the result here is TRUE in
        // every case.
        return ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2) || true;
    }
    BOOL ScreenToClient(LPPOINT pt) const { return ::ScreenToClient(m_hWnd, pt); }
    BOOL ScreenToClient(LPRECT rect) const
    {
        return ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2) || true;
    }
    int MapWindowPoints(HWND to, LPPOINT pts, UINT count) const { return ::MapWindowPoints(m_hWnd, to, pts, count); }
    int MapWindowPoints(HWND to, LPRECT rect) const
    {
        return ::MapWindowPoints(m_hWnd, to, reinterpret_cast<LPPOINT>(rect), 2);
    }
    BOOL GetWindowPlacement(WINDOWPLACEMENT* wp) const { return ::GetWindowPlacement(m_hWnd, wp); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* wp) { return ::SetWindowPlacement(m_hWnd, wp); }

    BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
    BOOL InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, rect, erase); }
    BOOL ValidateRect(LPCRECT rect) { return ::ValidateRect(m_hWnd, rect); }
    BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
    BOOL RedrawWindow(
        LPCRECT rect = nullptr, HRGN region = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE)
    {
        return ::RedrawWindow(m_hWnd, rect, region, flags);
    }
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE) { return ::GetUpdateRect(m_hWnd, rect, erase); }
    // Belongs in a WM_PAINT handler and must be matched by EndPaint with the same structure;
    // BeginPaint is also what validates the update region.
    HDC BeginPaint(LPPAINTSTRUCT ps) { return ::BeginPaint(m_hWnd, ps); }
    void EndPaint(LPPAINTSTRUCT ps) { ::EndPaint(m_hWnd, ps); }

    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    static HWND GetFocus() { return ::GetFocus(); }
    HWND SetCapture() { return ::SetCapture(m_hWnd); }
    HWND SetActiveWindow() { return ::SetActiveWindow(m_hWnd); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

    CWindow GetParent() const { return CWindow(::GetParent(m_hWnd)); }
    CWindow SetParent(HWND parent) { return CWindow(::SetParent(m_hWnd, parent)); }
    CWindow GetWindow(UINT relation) const { return CWindow(::GetWindow(m_hWnd, relation)); }
    // Climbs with GetParent until it returns null. For a popup GetParent yields the owner, so the
    // walk can leave the child chain and continue through owners.
    CWindow GetTopLevelParent() const
    {
        // Both start at m_hWnd, so a null handle skips the loop and gives an empty CWindow, and a
        // window without a parent returns itself.
        HWND top = m_hWnd, parent = m_hWnd;
        while (parent) {
            top = parent;
            parent = ::GetParent(top);
        }
        return CWindow(top);
    }
    CWindow GetTopLevelWindow() const
    {
        HWND top = m_hWnd, parent = m_hWnd;
        while (parent) {
            top = parent;
            // The style decides which link to follow: the parent for a child, the owner for
            // anything else. GetParent alone would stop at an owned window that lacks WS_POPUP,
            // since it reports no owner for that one.
            parent = (::GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD) ? ::GetParent(top) : ::GetWindow(top, GW_OWNER);
        }
        return CWindow(top);
    }
    CWindow GetDlgItem(int id) const { return CWindow(::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns the previous id, as SetWindowLongPtrW does.
    int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }
    CWindow ChildWindowFromPoint(POINT pt) const { return CWindow(::ChildWindowFromPoint(m_hWnd, pt)); }
    // Searches depth first, but at each level the direct children are tried before any deeper
    // window. If ids repeat, a direct child wins over a grandchild, and among subtrees the one
    // earlier in Z order wins.
    CWindow GetDescendantWindow(int id) const
    {
        if (HWND direct = ::GetDlgItem(m_hWnd, id))
            return CWindow(direct);
        for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (HWND found = CWindow(c).GetDescendantWindow(id))
                return CWindow(found);
        return CWindow();
    }
    DWORD GetWindowThreadID() const { return ::GetWindowThreadProcessId(m_hWnd, nullptr); }

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr)
    {
        return ::SetTimer(m_hWnd, id, elapse, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

    BOOL SetProp(LPCWSTR name, HANDLE data) { return ::SetPropW(m_hWnd, name, data); }
    HANDLE GetProp(LPCWSTR name) const { return ::GetPropW(m_hWnd, name); }
    HANDLE RemoveProp(LPCWSTR name) { return ::RemovePropW(m_hWnd, name); }

    // The size arguments are 0 because a bitmap caret takes its size from the bitmap.
    BOOL CreateCaret(HBITMAP bitmap) { return ::CreateCaret(m_hWnd, bitmap, 0, 0); }
    BOOL CreateSolidCaret(int width, int height) { return ::CreateCaret(m_hWnd, nullptr, width, height); }
    BOOL ShowCaret() { return ::ShowCaret(m_hWnd); }
    BOOL HideCaret() { return ::HideCaret(m_hWnd); }

    // Centres over the given window, else the parent (children) or the owner, else the work area.
    BOOL CenterWindow(HWND center = nullptr)
    {
        // The style splits the work in two: a child is positioned in its parent's client
        // coordinates, a top-level window in screen coordinates. In both cases area is what to
        // centre on and bounds is what to stay within.
        DWORD style = GetStyle();
        if (!center)
            center = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
        RECT self, area, bounds;
        GetWindowRect(&self);
        if (style & WS_CHILD) {
            // The parent sets the bounds even if another window was given to centre on, because a
            // child is clipped to its parent's client area.
            HWND parent = ::GetParent(m_hWnd);
            ::GetClientRect(parent, &bounds);
            // The parent's client rectangle is already in the right coordinates. Any other window
            // is read in screen coordinates and must be mapped into the parent's client area
            // first.
            if (center == parent) {
                area = bounds;
            } else {
                ::GetWindowRect(center, &area);
                ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&area), 2);
            }
        } else {
            // The monitor is that of the window to centre on, or of this window if there is none.
            // Its work area leaves out the taskbar.
            MONITORINFO mi {};
            mi.cbSize = sizeof mi;
            ::GetMonitorInfoW(::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
            bounds = mi.rcWork;
            // A hidden or minimized window has no useful position on screen, so the work area
            // takes its place.
            if (center && (::IsWindowVisible(center) && !::IsIconic(center)))
                ::GetWindowRect(center, &area);
            else
                area = bounds;
        }
        // Only the size of self matters, so it does not matter that its rectangle is in screen
        // coordinates even for a child.
        int w = self.right - self.left, h = self.bottom - self.top;
        // Centre of the area minus half the window. A window 200 wide over an area from 0 to 1920
        // gets x = 960 - 100 = 860.
        int x = (area.left + area.right) / 2 - w / 2;
        int y = (area.top + area.bottom) / 2 - h / 2;
        // Clamps to the far edge first and the near edge last. With bounds 0 to 1920 and a width
        // of 200, x = 1800 becomes 1720. A window 2000 wide gives -80 and then 0, so an oversized
        // window keeps its left and top edges in view.
        x = std::max<int>(bounds.left, std::min<int>(x, bounds.right - w));
        y = std::max<int>(bounds.top, std::min<int>(y, bounds.bottom - h));
        return ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

protected:
    // Subtracts as unsigned, because the signed difference would overflow for CW_USEDEFAULT: 0 -
    // 0x80000000 wraps to 0x80000000. Ordinary values are unaffected, for example 10 to 110 gives
    // 100.
    static int Extent(LONG from, LONG to)
    {
        // rcDefault spans CW_USEDEFAULT..0, which must come out as CW_USEDEFAULT again.
        return static_cast<int>(static_cast<UINT>(to) - static_cast<UINT>(from));
    }

private:
    BOOL Modify(int index, DWORD remove, DWORD add, UINT swpFlags)
    {
        DWORD old = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, index));
        // Removal comes first, so a bit named in both masks ends up set. Old 0x3 with remove 0x1
        // and add 0x4 gives 0x6.
        DWORD now = (old & ~remove) | add;
        if (old == now)
            return FALSE;
        ::SetWindowLongPtrW(m_hWnd, index, static_cast<LONG_PTR>(now));
        // Size, position, Z order and activation are masked off, so the call only applies what
        // swpFlags adds. With swpFlags 0 the style is changed and nothing else happens.
        if (swpFlags)
            ::SetWindowPos(
                m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
        return TRUE;
    }
};

// ---- Window traits -----------------------------------------------------------------------

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0> class CWinTraits {
public:
    // Zero means "use the default", so a caller cannot ask for an empty style when t_dwStyle is
    // not zero. Any other value replaces the default entirely instead of being merged with it.
    static DWORD GetWndStyle(DWORD style) { return style == 0 ? t_dwStyle : style; }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? t_dwExStyle : exStyle; }
};

// Adds its own bits to whatever the caller and the inner traits supply, where CWinTraits would let
// a caller's style replace them.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0, class TWinTraits = CWinTraits<>> class CWinTraitsOR {
public:
    // With style 0 the result is t_dwStyle plus the inner default. With a nonzero style and
    // CWinTraits inside, the inner call returns that same style, so the inner default drops out
    // and only t_dwStyle is added.
    static DWORD GetWndStyle(DWORD style) { return style | t_dwStyle | TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle | t_dwExStyle | TWinTraits::GetWndExStyle(exStyle); }
};

using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;
using CFrameWinTraits
    = CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>;
using CNullTraits = CWinTraits<0, 0>;

// ---- Window classes ----------------------------------------------------------------------

struct CWndClassInfo {
    // Doubles as the registration template. Register completes it in place, so after the first
    // call it describes the class as registered, with name, cursor and instance filled in.
    WNDCLASSEXW m_wc;
    // Null for an ordinary class; otherwise the existing class that is to be superclassed.
    LPCWSTR m_lpszOrigName;
    // Procedure of the original class, kept so that objects created after the first registration
    // receive it too.
    WNDPROC pWndProc;
    LPCWSTR m_lpszCursorID;
    BOOL m_bSystemCursor;
    // Zero until registration succeeds, so a failed attempt is repeated on the next call.
    ATOM m_atom;
    // Room for two hex digits per pointer byte plus prefix and terminator, 22 characters in a
    // 64-bit build. m_wc.lpszClassName may point into this array, so the structure must stay where
    // it is; the declaring macros keep it in a function static.
    WCHAR m_szAutoName[5 + sizeof(void*) * 2 + 1];

    // Registers once; for a superclass, `*superProc` gets the original class's procedure.
    ATOM Register(WNDPROC* superProc)
    {
        if (m_atom) {
            // Every object of a superclass needs the original procedure, not only the first.
            if (m_lpszOrigName && superProc)
                *superProc = pWndProc;
            return m_atom;
        }
        // The superclass branch overwrites m_wc as a whole, so our own start procedure is saved
        // here and put back after the copy.
        WNDPROC start = m_wc.lpfnWndProc;
        if (m_lpszOrigName) {
            WNDCLASSEXW orig {};
            orig.cbSize = sizeof orig;
            // With a null instance the lookup finds system classes such as EDIT. If the original
            // is unknown, nothing is registered and the zero atom makes Create return null.
            if (!::GetClassInfoExW(nullptr, m_lpszOrigName, &orig))
                return 0;
            pWndProc = orig.lpfnWndProc;
            LPCWSTR name = m_wc.lpszClassName;
            // Takes style, extra bytes, icons, cursor and brush from the original. The extra bytes
            // matter most, because the original procedure keeps its own data there. Only the name
            // and procedure remain ours.
            m_wc = orig;
            m_wc.lpszClassName = name;
            m_wc.lpfnWndProc = start;
        }
        // The name comes from the address of this structure, so two classes declared without a
        // name do not collide.
        if (!m_wc.lpszClassName) {
            atl_detail::AutoClassName(m_szAutoName, std::size(m_szAutoName), this);
            m_wc.lpszClassName = m_szAutoName;
        }
        // A cursor copied from the original class is kept. For a system cursor the instance has to
        // be null; otherwise the cursor is loaded from the program's resources.
        if (m_lpszCursorID && !m_wc.hCursor)
            m_wc.hCursor = ::LoadCursorW(m_bSystemCursor ? nullptr : ::GetModuleHandleW(nullptr), m_lpszCursorID);
        if (!m_wc.hInstance)
            m_wc.hInstance = ::GetModuleHandleW(nullptr);
        m_wc.cbSize = sizeof(WNDCLASSEXW);
        WNDCLASSEXW existing {};
        existing.cbSize = sizeof existing;
        // Registering the same name twice for one instance fails, so a class that already exists
        // under this name is reused.
        m_atom = static_cast<ATOM>(::GetClassInfoExW(m_wc.hInstance, m_wc.lpszClassName, &existing));
        if (!m_atom)
            m_atom = ::RegisterClassExW(&m_wc);
        if (m_lpszOrigName && superProc)
            *superProc = pWndProc;
        return m_atom;
    }
};

// A class background may be a system colour index plus one instead of a brush handle. The offset
// keeps index 0 from looking like a null brush; COLOR_WINDOW, 5, is stored as 6.
#define ATL_DEFAULT_BRUSH(color) (reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((color) + 1)))

#define DECLARE_WND_CLASS(WndClassName)                                                                                \
    DECLARE_WND_CLASS_EX(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

// EnclosingClass is accepted but not used in the expansion.
#define DECLARE_WND_CLASS2(WndClassName, EnclosingClass) DECLARE_WND_CLASS(WndClassName)

// Defines an accessor around a function static, so all objects of the declaring class share one
// registration record. StartWindowProc is looked up in that class, which is why a derived template
// has to make the inherited name visible with a using declaration.
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)                                                               \
    static CWndClassInfo& GetWndClassInfo()                                                                            \
    {                                                                                                                  \
        static CWndClassInfo wc { { sizeof(WNDCLASSEXW), static_cast<UINT>(style), StartWindowProc, 0, 0, nullptr,     \
                                      nullptr, nullptr, ATL_DEFAULT_BRUSH(bkgnd), nullptr, WndClassName, nullptr },    \
            nullptr, nullptr, IDC_ARROW, TRUE, 0, {} };                                                                \
        return wc;                                                                                                     \
    }

// Most fields stay empty because Register replaces them with those of OrigWndClassName. The null
// cursor id makes the original cursor survive.
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)                                                         \
    static CWndClassInfo& GetWndClassInfo()                                                                            \
    {                                                                                                                  \
        static CWndClassInfo wc { { sizeof(WNDCLASSEXW), 0, StartWindowProc, 0, 0, nullptr, nullptr, nullptr, nullptr, \
                                      nullptr, WndClassName, nullptr },                                                \
            OrigWndClassName, nullptr, nullptr, TRUE, 0, {} };                                                         \
        return wc;                                                                                                     \
    }

// ---- Message maps ------------------------------------------------------------------------

class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    // Contract for maps: return TRUE with lResult set when the message is finished, or FALSE to
    // let the window procedure do default processing. dwMsgMapID picks one section of the map, 0
    // being the main one.
    virtual BOOL ProcessWindowMessage(
        HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD dwMsgMapID)
        = 0;
};

// Opens the function, a switch over the map id and the section for id 0. The entries that follow
// expand to plain if statements run from top to bottom, so order matters: put specific entries
// before general ones. The void casts silence unused parameter warnings in short maps.
#define BEGIN_MSG_MAP(theClass)                                                                                        \
public:                                                                                                                \
    BOOL ProcessWindowMessage(                                                                                         \
        HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, DWORD dwMsgMapID = 0)                    \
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

// Closes the previous section and opens another under its own id, which must be a constant other
// than 0 and unique within the map. A contained window reaches it through its m_dwMsgMapID, so one
// class can serve several windows with separate sections.
#define ALT_MSG_MAP(msgMapID)                                                                                          \
    break;                                                                                                             \
    case msgMapID:

// A message that no entry finished, or an id without a section, ends in FALSE and thus in default
// processing.
#define END_MSG_MAP()                                                                                                  \
    break;                                                                                                             \
    default: break;                                                                                                    \
        }                                                                                                              \
        return FALSE;                                                                                                  \
        }

// bHandled is TRUE before the call, so a handler that leaves it alone ends the search. Setting it
// to FALSE lets later entries see the message and, if none takes it, default processing run; the
// handler's return value is then overwritten.
#define MESSAGE_HANDLER(msg, func)                                                                                     \
    if (uMsg == static_cast<UINT>(msg)) {                                                                              \
        bHandled = TRUE;                                                                                               \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                                \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// Both ends of the range are included. The handler receives the actual message, so one function
// can tell the cases apart.
#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                                                 \
    if (uMsg >= static_cast<UINT>(msgFirst) && uMsg <= static_cast<UINT>(msgLast)) {                                   \
        bHandled = TRUE;                                                                                               \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                                \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// Unpacks WM_COMMAND for the handler as notification code, id and control handle. The handle is
// null when the command came from a menu or an accelerator.
#define ATL_COMMAND_CALL(func)                                                                                         \
    {                                                                                                                  \
        bHandled = TRUE;                                                                                               \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);                      \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// The cast to WORD matches the 16 bits carried in wParam, so an id of -1 compares as 0xFFFF.
#define COMMAND_HANDLER(id, code, func)                                                                                \
    if (uMsg == WM_COMMAND && static_cast<WORD>(id) == LOWORD(wParam) && static_cast<WORD>(code) == HIWORD(wParam))    \
    ATL_COMMAND_CALL(func)

// Ignores the notification code, so it matches menu picks, accelerators and any notification from
// a control with this id. Handlers that care should check the code they are given.
#define COMMAND_ID_HANDLER(id, func)                                                                                   \
    if (uMsg == WM_COMMAND && static_cast<WORD>(id) == LOWORD(wParam))                                                 \
    ATL_COMMAND_CALL(func)

#define COMMAND_CODE_HANDLER(code, func)                                                                               \
    if (uMsg == WM_COMMAND && static_cast<WORD>(code) == HIWORD(wParam))                                               \
    ATL_COMMAND_CALL(func)

#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                                                   \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= static_cast<WORD>(idFirst)                                             \
        && LOWORD(wParam) <= static_cast<WORD>(idLast))                                                                \
    ATL_COMMAND_CALL(func)

#define COMMAND_RANGE_CODE_HANDLER(idFirst, idLast, code, func)                                                        \
    if (uMsg == WM_COMMAND && static_cast<WORD>(code) == HIWORD(wParam)                                                \
        && LOWORD(wParam) >= static_cast<WORD>(idFirst) && LOWORD(wParam) <= static_cast<WORD>(idLast))                \
    ATL_COMMAND_CALL(func)

// wParam carries the id and lParam the NMHDR, which is usually the first member of a larger
// structure chosen by the notification code.
#define ATL_NOTIFY_CALL(func)                                                                                          \
    {                                                                                                                  \
        bHandled = TRUE;                                                                                               \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);                         \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// Notification codes are negative numbers stored unsigned, so cd is cast to UINT first: -2 becomes
// 0xFFFFFFFE, the form found in the header. The header is read only after the message test,
// because lParam means something else in other messages.
#define NOTIFY_HANDLER(id, cd, func)                                                                                   \
    if (uMsg == WM_NOTIFY && static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom                    \
        && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code)                                           \
    ATL_NOTIFY_CALL(func)

#define NOTIFY_ID_HANDLER(id, func)                                                                                    \
    if (uMsg == WM_NOTIFY && static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom)                   \
    ATL_NOTIFY_CALL(func)

#define NOTIFY_CODE_HANDLER(cd, func)                                                                                  \
    if (uMsg == WM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code)                         \
    ATL_NOTIFY_CALL(func)

#define NOTIFY_RANGE_HANDLER(idFirst, idLast, func)                                                                    \
    if (uMsg == WM_NOTIFY && reinterpret_cast<LPNMHDR>(lParam)->idFrom >= static_cast<UINT_PTR>(idFirst)               \
        && reinterpret_cast<LPNMHDR>(lParam)->idFrom <= static_cast<UINT_PTR>(idLast))                                 \
    ATL_NOTIFY_CALL(func)

// The qualified name calls that base class's map directly instead of going through the virtual
// function, which would re-enter the current map. If the base does not finish the message, the
// entries below still get their turn.
#define CHAIN_MSG_MAP(theChainClass)                                                                                   \
    {                                                                                                                  \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))                               \
            return TRUE;                                                                                               \
    }

// Runs one alternate section of the base map instead of its main section.
#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                                     \
    {                                                                                                                  \
        if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))                        \
            return TRUE;                                                                                               \
    }

// Passes the message to a member object's map, still with this window's handle. The member
// therefore needs no window of its own.
#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                                           \
    {                                                                                                                  \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))                             \
            return TRUE;                                                                                               \
    }

#define CHAIN_MSG_MAP_ALT_MEMBER(theChainMember, msgMapID)                                                             \
    {                                                                                                                  \
        if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))                      \
            return TRUE;                                                                                               \
    }

// Reflection: a parent sends notifications back to the control that sent them (OCM_*).
#define REFLECT_NOTIFICATIONS()                                                                                        \
    {                                                                                                                  \
        bHandled = TRUE;                                                                                               \
        lResult = ReflectNotifications(uMsg, wParam, lParam, bHandled);                                                \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// Belongs at the end of a control's map, since it finishes all the reflected messages it knows and
// entries after it would not see them.
#define DEFAULT_REFLECTION_HANDLER()                                                                                   \
    if (DefaultReflectionHandler(hWnd, uMsg, wParam, lParam, lResult))                                                 \
        return TRUE;

// Sends notifications on to the parent window, so a container between control and parent can stay
// out of the way. The parent's answer becomes the result.
#define FORWARD_NOTIFICATIONS()                                                                                        \
    {                                                                                                                  \
        bHandled = TRUE;                                                                                               \
        lResult = ForwardNotifications(uMsg, wParam, lParam, bHandled);                                                \
        if (bHandled)                                                                                                  \
            return TRUE;                                                                                               \
    }

// Goes in the control's own map, not the parent's: it matches the OCM_ form that
// ReflectNotifications sends back. The parameters are those of the original message, so the
// unpacking is the same as for COMMAND_HANDLER.
#define REFLECTED_COMMAND_HANDLER(id, code, func)                                                                      \
    if (uMsg == OCM_COMMAND && static_cast<WORD>(id) == LOWORD(wParam) && static_cast<WORD>(code) == HIWORD(wParam))   \
    ATL_COMMAND_CALL(func)

#define REFLECTED_COMMAND_CODE_HANDLER(code, func)                                                                     \
    if (uMsg == OCM_COMMAND && static_cast<WORD>(code) == HIWORD(wParam))                                              \
    ATL_COMMAND_CALL(func)

#define REFLECTED_NOTIFY_HANDLER(id, cd, func)                                                                         \
    if (uMsg == OCM_NOTIFY && static_cast<UINT_PTR>(id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom                   \
        && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code)                                           \
    ATL_NOTIFY_CALL(func)

#define REFLECTED_NOTIFY_CODE_HANDLER(cd, func)                                                                        \
    if (uMsg == OCM_NOTIFY && static_cast<UINT>(cd) == reinterpret_cast<LPNMHDR>(lParam)->code)                        \
    ATL_NOTIFY_CALL(func)

// ---- CWindowImpl -------------------------------------------------------------------------

constexpr DWORD WINSTATE_DESTROYED = 0x00000001;

template <class TBase = CWindow> class CWindowImplRoot : public TBase, public CMessageMap {
public:
    // Points at a structure on WindowProc's stack, so it is valid only while a message is being
    // handled and null otherwise. Its time and pt fields are filled with zeros rather than the
    // real values.
    const MSG* m_pCurrentMsg { nullptr };
    // Carries WINSTATE_DESTROYED from the handling of WM_NCDESTROY to the outermost WindowProc
    // call, which does the final clean-up.
    DWORD m_dwState { 0 };

    // Does not destroy or unhook the window. The object must not go away before its window does,
    // because the window property would still point at it.
    ~CWindowImplRoot() override = default;

    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

    // Meant to be called through its macro, which has already set bHandled to TRUE; only messages
    // outside the list reset it.
    LRESULT ForwardNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        switch (uMsg) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_PARENTNOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_COMPAREITEM:
        case WM_DELETEITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return this->GetParent().SendMessage(uMsg, wParam, lParam);
        default: bHandled = FALSE; return 0;
        }
    }

    // Works out which child a notification came from, a detail stored in a different place for
    // nearly each message, and sends the message back to that child shifted by OCM__BASE.
    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        HWND child = nullptr;
        switch (uMsg) {
        case WM_COMMAND: child = reinterpret_cast<HWND>(lParam); break;
        case WM_NOTIFY: child = reinterpret_cast<LPNMHDR>(lParam)->hwndFrom; break;
        case WM_PARENTNOTIFY:
            // lParam is a child handle only for creation and destruction; for the mouse events it
            // holds the cursor position and must not be used as a handle.
            if (LOWORD(wParam) == WM_CREATE || LOWORD(wParam) == WM_DESTROY)
                child = reinterpret_cast<HWND>(lParam);
            else
                child = ::GetDlgItem(this->m_hWnd, HIWORD(wParam));
            break;
        case WM_DRAWITEM:
            // A zero wParam means that a menu sent the message, and a menu has no window to
            // reflect to.
            if (wParam)
                child = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
            break;
        case WM_MEASUREITEM:
            // This structure carries only the control id, so the window has to be looked up from
            // it.
            if (wParam)
                child = ::GetDlgItem(
                    this->m_hWnd, static_cast<int>(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)->CtlID));
            break;
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: child = reinterpret_cast<HWND>(lParam); break;
        default: break;
        }
        // Nothing to reflect to, so the map goes on with its next entry. The 1 does not reach the
        // sender through WindowProc, since default processing supplies its own result.
        if (!child) {
            bHandled = FALSE;
            return 1;
        }
        // WM_COMMAND, 0x0111, goes out as OCM_COMMAND, 0x2111. The shift lets the control tell its
        // own reflected notification from one sent by its children.
        return ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
    }

    static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
    {
        switch (uMsg) {
        case OCM_COMMAND:
        case OCM_NOTIFY:
        case OCM_PARENTNOTIFY:
        case OCM_DRAWITEM:
        case OCM_MEASUREITEM:
        case OCM_COMPAREITEM:
        case OCM_DELETEITEM:
        case OCM_VKEYTOITEM:
        case OCM_CHARTOITEM:
        case OCM_HSCROLL:
        case OCM_VSCROLL:
        case OCM_CTLCOLORBTN:
        case OCM_CTLCOLORDLG:
        case OCM_CTLCOLOREDIT:
        case OCM_CTLCOLORLISTBOX:
        case OCM_CTLCOLORMSGBOX:
        case OCM_CTLCOLORSCROLLBAR:
        // Shifts the message back to its original number and gives it to DefWindowProcW, which
        // does not know the OCM_ form. WM_CTLCOLOREDIT, for example, gets the default brush this
        // way.
        case OCM_CTLCOLORSTATIC: lResult = ::DefWindowProcW(hWnd, uMsg - OCM__BASE, wParam, lParam); return TRUE;
        default: return FALSE;
        }
    }
};

namespace atl_detail {

// Window-procedure hooking shared by CWindowImplBaseT and CContainedWindowT. `self` is the
// object's m_hWnd, `prop` the property that leads back to `object`, `proc` the class's static
// procedure and `super` the procedure it replaces.

// Points the window's procedure at `proc`; fails when the object has a window already.
inline BOOL Subclass(HWND& self, HWND hwnd, LPCWSTR prop, void* object, WNDPROC proc, WNDPROC& super)
{
    // The object can serve one window at a time, because there is only one handle and one saved
    // procedure.
    if (self || !::IsWindow(hwnd))
        return FALSE;
    // Handle and property go in before the procedure changes: the new procedure finds the object
    // through the property and would otherwise miss it.
    self = hwnd;
    ::SetPropW(hwnd, prop, object);
    super = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    return TRUE;
}

// Gives the window its former procedure back, unless someone subclassed it after us (`force`
// overrides that); returns the window, null when it stays hooked.
inline HWND Unsubclass(HWND& self, LPCWSTR prop, WNDPROC proc, WNDPROC& super, BOOL force)
{
    // If another hook sits on top, its saved procedure is ours. Restoring the window then would
    // cut that hook out, so the call gives up unless forced and leaves all state as it was.
    WNDPROC active = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(self, GWLP_WNDPROC));
    if (!force && active != proc)
        return nullptr;
    ::SetWindowLongPtrW(self, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    // With the default restored and the handle cleared, the object can subclass or create another
    // window.
    super = ::DefWindowProcW;
    HWND hwnd = self;
    ::RemovePropW(hwnd, prop);
    self = nullptr;
    return hwnd;
}

// WM_NCDESTROY left to default processing: run it, then hand a subclassed window back to its
// former procedure when nobody hooked in after us meanwhile.
template <class Window> LRESULT DefaultFinalMessage(Window& window, WNDPROC super, WPARAM wParam, LPARAM lParam)
{
    // Remembers the procedure in place now, which may belong to a later hook. Default processing
    // can let that hook remove itself, and a changed value afterwards means the procedure is no
    // longer ours to replace.
    LONG_PTR ours = ::GetWindowLongPtrW(window.m_hWnd, GWLP_WNDPROC);
    LRESULT result = window.DefWindowProc(WM_NCDESTROY, wParam, lParam);
    // A super of DefWindowProcW means an ordinary class with no former procedure to restore.
    if (super != ::DefWindowProcW && ::GetWindowLongPtrW(window.m_hWnd, GWLP_WNDPROC) == ours)
        ::SetWindowLongPtrW(window.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    return result;
}

} // namespace atl_detail

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    // Target of default processing. Subclassing stores the replaced procedure here and
    // superclassing stores that of the original class; for an ordinary class it remains
    // DefWindowProcW.
    WNDPROC m_pfnSuperWindowProc { ::DefWindowProcW };

    static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

    // The object behind a window this class of procedure serves.
    static CWindowImplBaseT* FromHandle(HWND hwnd)
    {
        // Gives null for a window without the property, including one that is already unbound.
        return static_cast<CWindowImplBaseT*>(::GetPropW(hwnd, PropName()));
    }

    // Procedure under which the class is registered; it normally runs for just one message per
    // window. A window made by a bare CreateWindowExW has no object waiting, so it gets default
    // processing and keeps this procedure.
    static LRESULT StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (!atl_detail::BindCreating<CWindowImplBaseT>(hWnd, PropName()))
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
        // The first message is passed on directly, as the new procedure only receives later ones.
        return WindowProc(hWnd, uMsg, wParam, lParam);
    }

    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        CWindowImplBaseT* self = FromHandle(hWnd);
        if (!self)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        MSG msg { hWnd, uMsg, wParam, lParam, 0, { 0, 0 } };
        // Handlers can cause further messages to arrive while they run, so the previous pointer is
        // kept and restored on the way out. A null value identifies the outermost call.
        const MSG* outer = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT result = 0;
        BOOL handled = self->ProcessWindowMessage(self->m_hWnd, uMsg, wParam, lParam, result, 0);
        if (!handled) {
            if (uMsg != WM_NCDESTROY) {
                result = self->DefWindowProc(uMsg, wParam, lParam);
            } else {
                // Reached only if the map leaves WM_NCDESTROY unhandled. A handler for it has to
                // set bHandled to FALSE, or the object is never marked as destroyed and
                // OnFinalMessage does not run.
                result = atl_detail::DefaultFinalMessage(*self, self->m_pfnSuperWindowProc, wParam, lParam);
                self->m_dwState |= WINSTATE_DESTROYED;
            }
        }
        // The last message: the object may delete itself, once no outer call still runs in it
        // (default processing counts: WM_CLOSE destroys from inside DefWindowProc).
        if ((self->m_dwState & WINSTATE_DESTROYED) && !outer) {
            // Everything is reset before OnFinalMessage, because an override may delete the
            // object; from that call on only the local result is used. In the WM_CLOSE case the
            // nested WM_NCDESTROY sees a non-null outer and just leaves the flag set, and this
            // block runs when the WM_CLOSE call finishes.
            HWND gone = self->m_hWnd;
            self->m_hWnd = nullptr;
            self->m_pCurrentMsg = nullptr;
            // Clearing the flag lets the same object create another window later.
            self->m_dwState &= ~WINSTATE_DESTROYED;
            ::RemovePropW(gone, PropName());
            self->OnFinalMessage(gone);
        } else {
            self->m_pCurrentMsg = outer;
        }
        return result;
    }

    HWND Create(HWND parent, _U_RECT rect, LPCWSTR windowName, DWORD style, DWORD exStyle, _U_MENUorID menuOrId,
        ATOM atom, LPVOID param = nullptr)
    {
        // Refuses a failed registration, and also an object that already has a window, whose
        // binding would be overwritten.
        if (!atom || this->m_hWnd)
            return nullptr;
        RECT* r = rect.m_lpRect ? rect.m_lpRect : &TBase::rcDefault;
        // Must come right before creation, since messages arrive while CreateWindowExW is still
        // running. The pointer pushed has the type CWindowImplBaseT, the same type StartWindowProc
        // asks for.
        atl_detail::PushCreating(this);
        HWND hwnd = ::CreateWindowExW(exStyle, MAKEINTATOM(atom), windowName, style, r->left, r->top,
            TBase::Extent(r->left, r->right), TBase::Extent(r->top, r->bottom), parent, menuOrId.m_hMenu,
            ::GetModuleHandleW(nullptr), param);
        atl_detail::DropCreating(this);
        // m_hWnd is not assigned here: the first message has set it already, and a window
        // destroyed during creation has cleared it again.
        return hwnd;
    }

    // Hides the CWindow version, which clears the handle itself. Here WindowProc does that after
    // the final message, and when this call returns the object may already have deleted itself.
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }

    BOOL SubclassWindow(HWND hwnd)
    {
        return atl_detail::Subclass(this->m_hWnd, hwnd, PropName(), this, &WindowProc, m_pfnSuperWindowProc);
    }

    // Returns null and stays hooked when another procedure has been installed on top, unless force
    // is set.
    HWND UnsubclassWindow(BOOL force = FALSE)
    {
        return atl_detail::Unsubclass(this->m_hWnd, PropName(), &WindowProc, m_pfnSuperWindowProc, force);
    }

    // Repeats default processing for the message being handled, with the parameters it arrived
    // with. Outside a message it returns 0.
    LRESULT DefWindowProc()
    {
        const MSG* m = this->m_pCurrentMsg;
        return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
    }
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        // Goes through CallWindowProcW because a replaced procedure may be a special handle rather
        // than a function address, for example between ANSI and Unicode windows.
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }

    // Last call for a window, and the place where a heap object may delete itself. m_hWnd is
    // already null, so the old handle is passed as an argument.
    virtual void OnFinalMessage(HWND /*hWnd*/) { }

private:
    // Only the address matters. It differs for each template instantiation, so windows served by
    // different instantiations use different property names.
    static inline const char s_tag = 0;
    static LPCWSTR PropName()
    {
        static const std::u16string name = atl_detail::PropertyName("Impl", &s_tag);
        return name.c_str();
    }
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    using Base = CWindowImplBaseT<TBase, TWinTraits>;
    using Base::StartWindowProc;

    // Default for classes without a declaration of their own. The null name gives each T an
    // automatic one, and a declaration in T hides this one.
    DECLARE_WND_CLASS(nullptr)

    HWND Create(HWND parent, _U_RECT rect = nullptr, LPCWSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
        _U_MENUorID menuOrId = 0U, LPVOID param = nullptr)
    {
        // Runs for each object: the first call registers the class, later ones return its atom,
        // and for a superclass each fills in this object's former procedure. Going through T lets
        // the derived class replace the class info and the two style functions.
        ATOM atom = T::GetWndClassInfo().Register(&this->m_pfnSuperWindowProc);
        style = T::GetWndStyle(style);
        exStyle = T::GetWndExStyle(exStyle);
        if (!rect.m_lpRect)
            rect.m_lpRect = &TBase::rcDefault;
        return Base::Create(parent, rect, windowName, style, exStyle, menuOrId, atom, param);
    }
};

// ---- CContainedWindow --------------------------------------------------------------------

template <class TBase = CWindow, class TWinTraits = CControlWinTraits> class CContainedWindowT : public TBase {
public:
    WNDPROC m_pfnSuperWindowProc { ::DefWindowProcW };
    // Needed only by Create, which superclasses this class. An object used just with
    // SubclassWindow can leave it null.
    LPCWSTR m_lpszClassName { nullptr };
    // Owner of the message map, not owned here. Set it before the window is created or subclassed,
    // as WindowProc consults no map while it is null.
    CMessageMap* m_pObject { nullptr };
    DWORD m_dwMsgMapID { 0 };
    const MSG* m_pCurrentMsg { nullptr };

    // Only stores the handle and hooks nothing. SubclassWindow expects an object whose handle is
    // still null.
    CContainedWindowT(HWND hwnd = nullptr)
        : TBase(hwnd)
    {
    }
    CContainedWindowT(LPCWSTR className, CMessageMap* object, DWORD msgMapId = 0)
        : m_lpszClassName(className)
        , m_pObject(object)
        , m_dwMsgMapID(msgMapId)
    {
    }
    CContainedWindowT(CMessageMap* object, DWORD msgMapId = 0)
        : m_pObject(object)
        , m_dwMsgMapID(msgMapId)
    {
    }
    CContainedWindowT& operator=(HWND hwnd)
    {
        this->m_hWnd = hwnd;
        return *this;
    }

    // Takes effect with the next message, because WindowProc reads the id at each dispatch.
    void SwitchMessageMap(DWORD msgMapId) { m_dwMsgMapID = msgMapId; }
    static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

    // Handlers for a contained window should use this rather than the owner's version: the owner
    // tracks its own current message and has a different former procedure.
    LRESULT DefWindowProc()
    {
        const MSG* m = m_pCurrentMsg;
        return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
    }
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }

    static LRESULT StartWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        // The object was pushed by Create as a CContainedWindowT pointer, so the cast uses that
        // same type.
        auto* self = static_cast<CContainedWindowT*>(atl_detail::TakeCreating());
        if (!self)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        self->m_hWnd = hWnd;
        ::SetPropW(hWnd, PropName(), self);
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
        return WindowProc(hWnd, uMsg, wParam, lParam);
    }

    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<CContainedWindowT*>(::GetPropW(hWnd, PropName()));
        if (!self || !self->m_pObject)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        MSG msg { hWnd, uMsg, wParam, lParam, 0, { 0, 0 } };
        const MSG* outer = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT result = 0;
        // The map belongs to another object, so inside a handler this is the owner, and hWnd tells
        // which window the message is for. The id selects the section reserved for this window.
        BOOL handled
            = self->m_pObject->ProcessWindowMessage(self->m_hWnd, uMsg, wParam, lParam, result, self->m_dwMsgMapID);
        if (!handled) {
            if (uMsg != WM_NCDESTROY) {
                result = self->DefWindowProc(uMsg, wParam, lParam);
            } else {
                // Unlike CWindowImpl, the binding ends at once and there is no OnFinalMessage. The
                // object is still written to afterwards, so it must not be deleted while handling
                // the message.
                result = atl_detail::DefaultFinalMessage(*self, self->m_pfnSuperWindowProc, wParam, lParam);
                ::RemovePropW(self->m_hWnd, PropName());
                self->m_hWnd = nullptr;
            }
        }
        self->m_pCurrentMsg = outer;
        return result;
    }

    // Registers "ATL:<class>", a superclass of the contained class whose messages go to the map.
    ATOM RegisterWndSuperclass()
    {
        if (!m_lpszClassName)
            return 0;
        WNDCLASSEXW orig {};
        orig.cbSize = sizeof orig;
        if (!::GetClassInfoExW(nullptr, m_lpszClassName, &orig))
            return 0;
        // An original class EDIT is registered as ATL:EDIT.
        std::u16string name = u"ATL:";
        name += m_lpszClassName;
        WNDCLASSEXW existing {};
        existing.cbSize = sizeof existing;
        if (ATOM atom = static_cast<ATOM>(::GetClassInfoExW(nullptr, name.c_str(), &existing))) {
            // Each object needs the original procedure, even when an earlier one has already
            // registered the class.
            m_pfnSuperWindowProc = orig.lpfnWndProc;
            return atom;
        }
        m_pfnSuperWindowProc = orig.lpfnWndProc;
        // The copy keeps the original's extra window bytes, which its procedure relies on. The
        // name is a local string, but RegisterClassExW keeps its own copy.
        WNDCLASSEXW wc = orig;
        wc.lpszClassName = name.c_str();
        wc.lpfnWndProc = &StartWindowProc;
        return ::RegisterClassExW(&wc);
    }

    HWND Create(HWND parent, _U_RECT rect, LPCWSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
        _U_MENUorID menuOrId = 0U, LPVOID param = nullptr)
    {
        ATOM atom = RegisterWndSuperclass();
        if (!atom || this->m_hWnd)
            return nullptr;
        RECT* r = rect.m_lpRect ? rect.m_lpRect : &TBase::rcDefault;
        atl_detail::PushCreating(this);
        // Styles pass through the traits here, so a style of 0 turns into the default one for
        // visible child controls.
        HWND hwnd = ::CreateWindowExW(GetWndExStyle(exStyle), MAKEINTATOM(atom), windowName, GetWndStyle(style),
            r->left, r->top, TBase::Extent(r->left, r->right), TBase::Extent(r->top, r->bottom), parent,
            menuOrId.m_hMenu, ::GetModuleHandleW(nullptr), param);
        atl_detail::DropCreating(this);
        return hwnd;
    }
    HWND Create(CMessageMap* object, DWORD msgMapId, HWND parent, _U_RECT rect, LPCWSTR windowName = nullptr,
        DWORD style = 0, DWORD exStyle = 0, _U_MENUorID menuOrId = 0U, LPVOID param = nullptr)
    {
        // Map and id must be in place first, since messages are dispatched to them while the
        // window is still being created.
        m_pObject = object;
        m_dwMsgMapID = msgMapId;
        return Create(parent, rect, windowName, style, exStyle, menuOrId, param);
    }

    BOOL SubclassWindow(HWND hwnd)
    {
        return atl_detail::Subclass(this->m_hWnd, hwnd, PropName(), this, &WindowProc, m_pfnSuperWindowProc);
    }

    HWND UnsubclassWindow(BOOL force = FALSE)
    {
        return atl_detail::Unsubclass(this->m_hWnd, PropName(), &WindowProc, m_pfnSuperWindowProc, force);
    }

private:
    static inline const char s_tag = 0;
    static LPCWSTR PropName()
    {
        // The other kind and tag keep this name apart from the one CWindowImplBaseT uses, so one
        // window can be bound to both sorts of object.
        static const std::u16string name = atl_detail::PropertyName("Contained", &s_tag);
        return name.c_str();
    }
};

using CContainedWindow = CContainedWindowT<CWindow>;

#include "atldialog.h"
