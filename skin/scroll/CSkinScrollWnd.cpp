/*
 * Wraps a scrolling window in a host that covers its system scroll bars with skinned ones. Attach
 * puts the window inside m_mid, a clipping child of the host, and subclasses it; Detach and
 * Unsubclass undo this. When the wrapped window computes its client area, CalcSize places the
 * skinned bars and Relayout clips the system ones away. Requests from the bars go on to the
 * wrapped window, and CopyScrollInfo then brings its new scroll values back to the bar.
 * m_mid.m_forwarding marks work the host itself started, so that the subclass procedure does not
 * react to it.
 */
#include "scroll/CSkinScrollWnd.h"

#include "SkinPaint.h"

namespace skin {

namespace {

// The host of a wrapped window, and the procedure it had before.
constexpr WCHAR kHostProp[] = u"SkinScrollHost";
constexpr WCHAR kPreviousProp[] = u"SkinScrollPrevious";
constexpr DWORD kHostStyleBit = 0x100;

// The bar's slot in m_lastTrack; OnSysCommand uses the same two numbers directly.
int Index(int bar)
{
    return bar == SB_VERT ? 0 : 1;
}

} // namespace

CSkinScrollWnd::~CSkinScrollWnd()
{
    // Gone before its windows: the wrapped window goes back to its parent with its own
    // procedure, and the windows this object serves go with it.
    if (m_hWnd && ::IsWindow(m_hWnd))
        Detach();
    else
        Unsubclass();
}

bool CSkinScrollWnd::SetImages(const SkinScrollImages& images)
{
    using S = SkinScrollImages;
    CImage* const* i = images.images;
    if (i[S::VThumbMiddle]) {
        // The vertical strip holds four frames side by side, so an image 48 wide means a bar 12
        // thick. m_thickness is what the layout code uses for both bars.
        m_thickness = i[S::VThumbMiddle]->GetWidth() / 4;
        m_vertical.SetThickness(m_thickness);
    }
    m_background = images.background;
    m_vertical.SetBkColor(images.background);
    m_horizontal.SetBkColor(images.background);
    if (i[S::VUp])
        m_vertical.SetImages(
            i[S::VUp], i[S::VDown], i[S::VTrack], i[S::VThumbTop], i[S::VThumbMiddle], i[S::VThumbBottom], i[S::VGrip]);
    if (i[S::HLeft])
        m_horizontal.SetImages(i[S::HLeft], i[S::HRight], i[S::HTrack], i[S::HThumbLeft], i[S::HThumbMiddle],
            i[S::HThumbRight], i[S::HGrip]);
    if (i[S::HThumbMiddle])
        m_horizontal.SetThickness(i[S::HThumbMiddle]->GetHeight() / 4);
    return true;
}

bool CSkinScrollWnd::Attach(HWND wnd, const SkinScrollImages& images)
{
    if (!wnd || !::IsWindow(wnd))
        return false;
    SetImages(images);
    const LONG_PTR wndStyle = ::GetWindowLongPtrW(wnd, GWL_STYLE);
    // A popup stays a popup on screen: its host takes its place and owner, and it becomes the
    // host's child, so hiding or moving the host hides or moves the whole list.
    m_wrappedPopup = (wndStyle & WS_POPUP) != 0;
    // For a popup the window that counts is its owner; passed to Create with WS_POPUP, it becomes
    // the host's owner.
    HWND parent = m_wrappedPopup ? ::GetWindow(wnd, GW_OWNER) : ::GetParent(wnd);
    RECT place {};
    if (m_wrappedPopup)
        ::GetWindowRect(wnd, &place);
    else
        place = RectInParent(wnd);
    SIZE size { place.right - place.left, place.bottom - place.top };
    DWORD style = (m_wrappedPopup ? WS_POPUP : WS_CHILD) | kHostStyleBit | (::IsWindowVisible(wnd) ? WS_VISIBLE : 0);
    DWORD exStyle = 0;
    // The border moves to the host, so that it encloses the skinned bars too. The wrapped window
    // shrinks to match: 200 x 300 with a border of 1 becomes 198 x 298. The client edge below is
    // treated the same way.
    if (wndStyle & WS_BORDER) {
        ::SetWindowLongPtrW(wnd, GWL_STYLE, wndStyle & ~WS_BORDER);
        size.cx -= 2 * GetSystemMetrics(SM_CXBORDER);
        size.cy -= 2 * GetSystemMetrics(SM_CXBORDER);
        style |= WS_BORDER;
    }
    const LONG_PTR wndExStyle = ::GetWindowLongPtrW(wnd, GWL_EXSTYLE);
    // A drop-down's host is a drop-down too: a window manager neither places nor frames it.
    if (m_wrappedPopup)
        exStyle |= static_cast<DWORD>(wndExStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    if (wndExStyle & WS_EX_CLIENTEDGE) {
        ::SetWindowLongPtrW(wnd, GWL_EXSTYLE, wndExStyle & ~WS_EX_CLIENTEDGE);
        size.cx -= 2 * GetSystemMetrics(SM_CXEDGE);
        size.cy -= 2 * GetSystemMetrics(SM_CXEDGE);
        exStyle |= WS_EX_CLIENTEDGE;
    }
    Create(parent, &place, u"", style, exStyle);
    // The children start empty and the bars hidden; CalcSize and Relayout give them their places.
    RECT empty {};
    m_mid.Create(m_hWnd, &empty, u"", WS_CHILD | WS_VISIBLE);
    m_horizontal.Create(m_hWnd, &empty, u"", WS_CHILD);
    m_vertical.Create(m_hWnd, &empty, u"", WS_CHILD | SBS_VERT);

    // The child style must be set before SetParent. The window is made visible because the host's
    // visibility now decides whether it is seen.
    if (m_wrappedPopup)
        ::SetWindowLongPtrW(wnd, GWL_STYLE, (::GetWindowLongPtrW(wnd, GWL_STYLE) & ~WS_POPUP) | WS_CHILD | WS_VISIBLE);
    ::SetParent(wnd, m_mid.m_hWnd);
    // Both properties must be in place before the procedure is swapped: without the previous one,
    // SkinScrollSubclassProc falls back to DefWindowProcW.
    SetPropW(wnd, kHostProp, this);
    m_previous = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC));
    SetPropW(wnd, kPreviousProp, reinterpret_cast<HANDLE>(m_previous));
    ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SkinScrollSubclassProc));
    // Set before the call below, whose frame change makes the wrapped window compute its client
    // area: Relayout does nothing while m_wrapped is null.
    m_wrapped = wnd;
    ::SetWindowPos(wnd, nullptr, 0, 0, size.cx, size.cy, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
    ::SetTimer(m_hWnd, kPollTimer, kPollMs, nullptr);
    return true;
}

void CSkinScrollWnd::Unsubclass()
{
    HWND wnd = m_wrapped;
    // Cleared first, so a second call does nothing. The property test leaves alone a window that
    // has since been given to another host.
    m_wrapped = nullptr;
    if (!wnd || !::IsWindow(wnd) || GetPropW(wnd, kHostProp) != this)
        return;
    // Put back only while ours is the current procedure; a later subclass on top of it is not
    // overwritten.
    if (::GetWindowLongPtrW(wnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SkinScrollSubclassProc))
        ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    RemovePropW(wnd, kHostProp);
    RemovePropW(wnd, kPreviousProp);
}

bool CSkinScrollWnd::Detach()
{
    HWND wnd = m_wrapped;
    if (wnd && ::IsWindow(wnd)) {
        if (m_wrappedPopup) {
            const LONG_PTR style = ::GetWindowLongPtrW(wnd, GWL_STYLE);
            // Taken from the host, since Attach made the wrapped window visible in any case.
            const bool shown = m_hWnd && ::IsWindowVisible(m_hWnd);
            ::SetWindowLongPtrW(wnd, GWL_STYLE, (style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | (shown ? WS_VISIBLE : 0));
            ::SetParent(wnd, nullptr);
        } else {
            ::SetParent(wnd, m_hWnd ? ::GetParent(m_hWnd) : nullptr);
        }
        Unsubclass();
    }
    m_wrappedPopup = false;
    m_wrapped = nullptr;
    // The wrapped window has left m_mid by now; otherwise it would be destroyed along with it.
    for (HWND w : { m_mid.m_hWnd, m_vertical.m_hWnd, m_horizontal.m_hWnd, m_hWnd })
        if (w && ::IsWindow(w))
            ::DestroyWindow(w);
    return true;
}

LRESULT CSkinScrollWnd::SkinScrollSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* host = static_cast<CSkinScrollWnd*>(GetPropW(hwnd, kHostProp));
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kPreviousProp));
    // Works from the window's own properties, so messages still reach the old procedure when there
    // is no host.
    if (!previous)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The wrapped window goes: hand it its procedure back and let the host forget it.
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(hwnd, kHostProp);
        RemovePropW(hwnd, kPreviousProp);
        if (host)
            host->m_wrapped = nullptr;
        return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    }
    // The old procedure runs first, because CalcSize corrects the client rectangle it computed.
    const LRESULT result = CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    // While the host forwards a scroll or lays out, this step is skipped. OnScroll and OnTrack
    // copy the scroll values themselves afterwards.
    if (host && !host->m_mid.m_forwarding)
        host->AfterWrappedMessage(hwnd, msg, wParam, lParam);
    return result;
}

void CSkinScrollWnd::AfterWrappedMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // An erase is taken as a sign that the content has changed or scrolled.
    if (msg == WM_ERASEBKGND) {
        const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
        if (style & WS_VSCROLL)
            CopyScrollInfo(SB_VERT, m_vertical, false);
        if (style & WS_HSCROLL)
            CopyScrollInfo(SB_HORZ, m_horizontal, false);
    } else if (msg == WM_NCCALCSIZE && wParam) {
        CalcSize(hwnd, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
    }
}

void CSkinScrollWnd::CopyScrollInfo(int bar, CSkinScrollBar& skin, bool onlyWhenChanged)
{
    if (!m_wrapped || !skin.m_hWnd)
        return;
    SCROLLINFO theirs { sizeof theirs, SIF_ALL, 0, 0, 0, 0, 0 };
    ::GetScrollInfo(m_wrapped, bar, &theirs);
    // The timer's form: equal values end here, so an idle window causes no repainting twenty or
    // more times over.
    if (onlyWhenChanged) {
        SCROLLINFO ours { sizeof ours, SIF_ALL, 0, 0, 0, 0, 0 };
        ::GetScrollInfo(skin.m_hWnd, SB_CTL, &ours);
        if (ours.nMin == theirs.nMin && ours.nMax == theirs.nMax && ours.nPage == theirs.nPage
            && ours.nPos == theirs.nPos)
            return;
        ::SetScrollInfo(skin.m_hWnd, SB_CTL, &theirs, TRUE);
        return;
    }
    ::SetScrollInfo(skin.m_hWnd, SB_CTL, &theirs, TRUE);
    ::EnableWindow(skin.m_hWnd, theirs.nMax >= static_cast<int>(theirs.nPage));
    // Painted at once, so the thumb keeps up with a drag.
    if (::IsWindowVisible(skin.m_hWnd)) {
        ::InvalidateRect(skin.m_hWnd, nullptr, TRUE);
        ::UpdateWindow(skin.m_hWnd);
    }
}

void CSkinScrollWnd::CalcSize(HWND hwnd, NCCALCSIZE_PARAMS* params)
{
    if (!params)
        return;
    // Holds the client area the old procedure left after taking off the system bars. It is widened
    // until just m_thickness remains for each bar. A window 200 wide with a system bar of 17 and a
    // thickness of 12 has a client width of 183, which becomes 188; the skinned bar then covers
    // 188 to 200.
    RECT& r = params->rgrc[0];
    const int t = m_thickness;
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    const bool left = (::GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
    const bool vscroll = (style & WS_VSCROLL) != 0, hscroll = (style & WS_HSCROLL) != 0;
    if (vscroll) {
        if (left)
            r.left -= cx - t;
        else
            r.right += cx - t;
    }
    if (hscroll)
        r.bottom += cx - t;
    RECT vertical = left ? RECT { r.left - t, 0, r.left, r.bottom } : RECT { r.right, 0, r.right + t, r.bottom };
    RECT horizontal
        = left ? RECT { r.left, r.bottom, r.right, r.bottom + t } : RECT { 0, r.bottom, r.right, r.bottom + t };
    // Where OnPaint fills the square between two bars: 1 is bottom left, 2 bottom right, 0 none.
    m_corner = vscroll && hscroll ? (left ? 1 : 2) : 0;
    constexpr UINT kPlace = SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_SHOWWINDOW;
    if (vscroll)
        ::SetWindowPos(
            m_vertical.m_hWnd, nullptr, vertical.left, vertical.top, t, vertical.bottom - vertical.top, kPlace);
    else
        ::ShowWindow(m_vertical.m_hWnd, SW_HIDE);
    if (hscroll)
        ::SetWindowPos(m_horizontal.m_hWnd, nullptr, horizontal.left, horizontal.top,
            horizontal.right - horizontal.left, t, kPlace);
    else
        ::ShowWindow(m_horizontal.m_hWnd, SW_HIDE);
    Relayout(left);
    // When the size comes from the host's own move of the wrapped window, that move places it at
    // (0, 0) after this returns: the left shift is made again once it is done.
    if (left)
        ::PostMessageW(m_hWnd, WM_SKINSCROLL_RELAYOUT, 0, 1);
}

void CSkinScrollWnd::Relayout(bool left)
{
    if (!m_hWnd || !m_mid.m_hWnd || !m_vertical.m_hWnd || !m_horizontal.m_hWnd || !m_wrapped)
        return;
    // Keeps the moves below from coming back through AfterWrappedMessage.
    m_mid.m_forwarding = true;
    RECT r {};
    ::GetClientRect(m_hWnd, &r);
    RECT mid = r;
    int childLeft = r.left;
    const LONG_PTR style = ::GetWindowLongPtrW(m_wrapped, GWL_STYLE);
    const int t = m_thickness;
    // m_mid gets the host's area less the bars: 200 x 300 with two bars of 12 leaves 188 x 288.
    // The wrapped window keeps its full size, so its own bars fall outside m_mid and are clipped.
    if (style & WS_HSCROLL)
        mid.bottom -= t;
    if (style & WS_VSCROLL) {
        if (left) {
            // With the bar on the left, m_mid starts 12 further right and the wrapped window sits
            // at -12 inside it, which hides its left strip.
            mid.left += t;
            childLeft -= t;
        } else {
            mid.right -= t;
        }
    }
    ::MoveWindow(m_mid.m_hWnd, mid.left, mid.top, mid.right - mid.left, mid.bottom - mid.top, TRUE);
    ::SetWindowPos(m_wrapped, nullptr, childLeft, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_mid.m_forwarding = false;
}

LRESULT CSkinScrollWnd::OnWindowPosChanged(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    // The wrapped window takes the host's full size, bar strips included; its new client area then
    // leads to CalcSize and a fresh layout.
    if (pos && pos->cx && pos->cy && m_wrapped)
        ::SetWindowPos(m_wrapped, nullptr, 0, 0, pos->cx, pos->cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Default handling must still run, since it produces WM_SIZE and WM_MOVE.
    handled = FALSE;
    return 0;
}

LRESULT CSkinScrollWnd::OnScroll(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    HWND bar = reinterpret_cast<HWND>(lParam);
    if (!bar || !::IsWindow(bar) || !m_wrapped)
        return 0;
    const int orientation = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
    m_mid.m_forwarding = true;
    ::SendMessageW(m_wrapped, msg, wParam, 0);
    m_mid.m_forwarding = false;
    if (LOWORD(wParam) == SB_ENDSCROLL)
        m_lastTrack[Index(orientation)] = -1; // the drag is over
    CopyScrollInfo(orientation, bar == m_vertical.m_hWnd ? m_vertical : m_horizontal, false);
    return 0;
}

LRESULT CSkinScrollWnd::OnTrack(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    HWND bar = reinterpret_cast<HWND>(lParam);
    if (!bar || !::IsWindow(bar) || !m_wrapped)
        return 0;
    const int orientation = msg == WM_SKINSCROLL_VTRACK ? SB_VERT : SB_HORZ;
    const int position = static_cast<int>(wParam);
    int& last = m_lastTrack[Index(orientation)];
    m_mid.m_forwarding = true;
    // A repeated position is dropped. The bar posts its last position again at release, and this
    // keeps the wrapped window from scrolling to it twice.
    if (position != last) {
        // The whole position travels in lParam; the high word of wParam holds only 16 bits of it.
        ::SendMessageW(m_wrapped, orientation == SB_VERT ? WM_VSCROLL : WM_HSCROLL,
            MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(position)), static_cast<LPARAM>(position));
        last = position;
    }
    m_mid.m_forwarding = false;
    CopyScrollInfo(orientation, orientation == SB_VERT ? m_vertical : m_horizontal, false);
    return 0;
}

LRESULT CSkinScrollWnd::OnSysCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // A bar's thumb was pressed: a new drag starts from nothing sent.
    if ((wParam & 0xFFF0) == SC_VSCROLL)
        m_lastTrack[0] = -1;
    else if ((wParam & 0xFFF0) == SC_HSCROLL)
        m_lastTrack[1] = -1;
    handled = FALSE;
    return 0;
}

LRESULT CSkinScrollWnd::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam), false);
    if (m_corner == 0)
        return 0;
    const RECT& r = paint.client();
    const int x = m_corner == 1 ? r.left : r.right - m_thickness;
    // In a client area of 200 x 300 with thickness 12 and the bar on the right, this is (188, 288)
    // to (200, 300).
    RECT square { x, r.bottom - m_thickness, x + m_thickness, r.bottom };
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(paint.dc(), &square, brush);
    DeleteObject(brush);
    return 0;
}

LRESULT CSkinScrollWnd::OnTimer(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_mid.m_hWnd || !m_wrapped || !::IsWindow(m_wrapped))
        return 0;
    // Catches scroll changes that the wrapped window makes without an erase or a request from a
    // bar.
    if (::IsWindowVisible(m_vertical.m_hWnd))
        CopyScrollInfo(SB_VERT, m_vertical, true);
    if (::IsWindowVisible(m_horizontal.m_hWnd))
        CopyScrollInfo(SB_HORZ, m_horizontal, true);
    return 0;
}

LRESULT CSkinScrollWnd::OnRelayout(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    Relayout(lParam != 0);
    return 0;
}

LRESULT CSkinScrollWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    ::KillTimer(m_hWnd, kPollTimer);
    // The host gets WM_DESTROY before its children do, so the wrapped window already has its own
    // procedure back when its turn comes.
    Unsubclass();
    return 0;
}

LRESULT CSkinScrollWnd::OnMouseWheel(UINT msg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The vertical bar turns the wheel into a page request and posts it back here, where OnScroll
    // handles it.
    if (m_vertical.m_hWnd)
        ::SendMessageW(m_vertical.m_hWnd, msg, wParam, lParam);
    return 0;
}

} // namespace skin
