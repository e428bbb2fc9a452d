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
    if (style & WS_MINIMIZE)
        return { window.left, window.top, window.left, window.top };
    RECT in = NonClientInsets(style, exStyle, menu);
    RECT c { window.left + in.left, window.top + in.top, window.right - in.right, window.bottom - in.bottom };
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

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
    RECT in = NonClientInsets(
        style & ~(WS_VSCROLL | WS_HSCROLL), w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
    int frame = in.left;
    if ((style & WS_THICKFRAME) && !(style & WS_MAXIMIZE)) {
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
    } else if (screen.x < wr.left + frame || screen.x >= wr.right - frame || screen.y < wr.top + frame
        || screen.y >= wr.bottom - frame) {
        return HTBORDER;
    }
    if ((style & WS_CAPTION) == WS_CAPTION) {
        int captionBottom = wr.top + frame
            + ((w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION));
        if (screen.y < captionBottom) {
            const CaptionButtonRects buttons = CaptionButtons(style, w->exStyle, wr.right - wr.left);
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
    }
    RECT inner { cr.left, cr.top, cr.right, cr.bottom };
    if ((style & WS_VSCROLL) && screen.x >= inner.right && screen.y >= inner.top && screen.y < inner.bottom)
        return HTVSCROLL;
    if ((style & WS_HSCROLL) && screen.y >= inner.bottom && screen.x >= inner.left && screen.x < inner.right)
        return HTHSCROLL;
    return HTBORDER;
}

HWND ParentOf(HWND hwnd)
{
    Guard g(Lock());
    Window* w = Find(hwnd);
    return w && w->IsChild() && w->parent && !IsTopLevel(w) ? w->parent->handle : nullptr;
}

} // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            Guard g(Lock());
            if (Window* w = Find(hwnd))
                w->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w || !lParam)
            return 0;
        bool menu = !w->IsChild() && w->id != 0;
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        *r = ClientFromWindow(*r, w->style, w->exStyle, menu);
        return 0;
    }
    case WM_NCHITTEST: return HitTest(hwnd, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
    case WM_SETICON: {
        // The window keeps both icons; the big one is the window system's icon of a
        // top-level window. The answer is the icon it replaces.
        LPCWSTR prop = wParam == ICON_BIG ? user::detail::kBigIconProp : user::detail::kSmallIconProp;
        HANDLE previous = GetPropW(hwnd, prop);
        SetPropW(hwnd, prop, reinterpret_cast<HANDLE>(lParam));
        bool native = false;
        {
            Guard g(Lock());
            Window* w = Find(hwnd);
            native = w && w->native;
        }
        if (native && wParam == ICON_BIG)
            user::detail::ApplyNativeIcon(hwnd);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(
            GetPropW(hwnd, wParam == ICON_BIG ? user::detail::kBigIconProp : user::detail::kSmallIconProp));
    case WM_SETTEXT: {
        std::u16string text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
        bool native = false;
        {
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
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w) {
            buffer[0] = 0;
            return 0;
        }
        size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(w->text.data(), n, buffer);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        Guard g(Lock());
        Window* w = Find(hwnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
        if (wp && !(wp->flags & SWP_NOSIZE) && !(style & WS_MINIMIZE)
            && ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) && !(style & WS_MAXIMIZE)) {
            MINMAXINFO mmi {};
            mmi.ptMinTrackSize = { GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK) };
            mmi.ptMaxTrackSize = { GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK) };
            SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
            wp->cx = std::clamp<int>(wp->cx, std::min<int>(mmi.ptMinTrackSize.x, wp->cx),
                std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            wp->cy = std::clamp<int>(wp->cy, std::min<int>(mmi.ptMinTrackSize.y, wp->cy),
                std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        RECT client {};
        DWORD style = 0;
        {
            Guard g(Lock());
            Window* w = Find(hwnd);
            if (!w)
                return 0;
            client = w->client;
            style = w->style;
        }
        if (!(wp->flags & SWP_NOCLIENTMOVE))
            SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
        if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & SWP_STATECHANGED)) {
            WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED
                : (style & WS_MAXIMIZE)         ? SIZE_MAXIMIZED
                                                : SIZE_RESTORED;
            SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd))
            SetFocus(hwnd);
        return 0;
    case WM_NCACTIVATE: {
        {
            Guard g(Lock());
            Window* w = Find(hwnd);
            if (!w)
                return TRUE;
            w->ncActive = wParam != FALSE;
        }
        DefNcPaint(hwnd);
        return TRUE;
    }
    case WM_MOUSEACTIVATE: {
        if (HWND parent = ParentOf(hwnd)) {
            LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return (LOWORD(lParam) == HTCAPTION) ? MA_ACTIVATE : MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
        if (HWND parent = ParentOf(hwnd)) {
            if (SendMessageW(parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        LRESULT hit = static_cast<SHORT>(LOWORD(lParam));
        if (hit == HTERROR) {
            UINT mouse = HIWORD(lParam);
            if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
                MessageBeep(0);
            return FALSE;
        }
        if (hit == HTCLIENT) {
            HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
            if (cursor) {
                SetCursor(cursor);
                return TRUE;
            }
            return FALSE;
        }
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
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)));
        return TRUE;
    }
    case WM_RBUTTONUP: {
        POINT pt { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ClientToScreen(hwnd, &pt);
        SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_NCRBUTTONUP: SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam); return 0;
    case WM_CONTEXTMENU:
        if (HWND parent = ParentOf(hwnd))
            return SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (HWND parent = ParentOf(hwnd))
            return SendMessageW(parent, message, wParam, lParam);
        return 0;
    case WM_NCLBUTTONDOWN:
        switch (wParam) {
        case HTVSCROLL:
        case HTHSCROLL:
            WindowScrollBarMouseDown(
                hwnd, static_cast<LRESULT>(wParam), { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            break;
        case HTCLOSE:
        case HTMINBUTTON:
        case HTMAXBUTTON: SetCaptionButtonState(hwnd, int(wParam), int(wParam)); break;
        default: break;
        }
        return 0;
    case WM_NCMOUSEMOVE: {
        // Sliding off a held button lets it go, as on the system caption.
        const int hit = int(wParam);
        const bool button = hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON;
        int pressed = 0;
        {
            Guard g(Lock());
            if (Window* w = Find(hwnd))
                pressed = w->captionPressed == hit ? hit : 0;
        }
        SetCaptionButtonState(hwnd, button ? hit : 0, pressed);
        return 0;
    }
    case WM_NCMOUSELEAVE: SetCaptionButtonState(hwnd, 0, 0); return 0;
    case WM_NCLBUTTONUP: {
        // A caption button acts when it is released over itself.
        int pressed = 0;
        {
            Guard g(Lock());
            if (Window* w = Find(hwnd))
                pressed = w->captionPressed;
        }
        SetCaptionButtonState(hwnd, pressed == int(wParam) ? pressed : 0, 0);
        if (pressed != int(wParam))
            return 0;
        switch (wParam) {
        case HTCLOSE: PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam); break;
        case HTMINBUTTON: PostMessageW(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, lParam); break;
        case HTMAXBUTTON: PostMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam); break;
        default: break;
        }
        return 0;
    }
    case WM_NCLBUTTONDBLCLK:
        // A quick second press on a caption button is a press like the first.
        if (wParam == HTCLOSE || wParam == HTMINBUTTON || wParam == HTMAXBUTTON) {
            SetCaptionButtonState(hwnd, int(wParam), int(wParam));
            return 0;
        }
        if (wParam == HTCAPTION && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
            PostMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        default: break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000))
            PostMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd)
            ReleaseCapture();
        return 0;
    case WM_ERASEBKGND: return DefEraseBackground(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_PRINT: DefPrint(hwnd, reinterpret_cast<HDC>(wParam), lParam); return 0;
    case WM_PRINTCLIENT: return 0;
    case WM_NCPAINT: DefNcPaint(hwnd); return 0;
    case WM_IME_COMPOSITION:
        // A window that leaves the composition alone gets the finished text as characters.
        if (lParam & 0x0800)
            DefImeResult(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SHOWWINDOW:
    case WM_SYNCPAINT: return 0;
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
