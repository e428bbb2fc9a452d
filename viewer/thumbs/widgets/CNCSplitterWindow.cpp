/*
 * Tiles two panes and the bar between them inside one rectangle, and moves the bar when the window
 * is sized or the bar is dragged. The state sits in CSplitterCore: the position is the extent of
 * the first pane from the left or top of the rectangle, and the pane and bar rectangles are worked
 * out from it on demand. SetPosition clamps a new position and stores its proportion, and
 * UpdateLayout moves the pane windows to match. CNCSplitterWindowImpl turns window messages into
 * these calls, taking its measures at creation and its rectangle from each WM_SIZE other than
 * minimising.
 */
#include "thumbs/widgets/CNCSplitterWindow.h"

#include <algorithm>

namespace viewer {

namespace {

// A cursor per orientation, shared by every splitter.
HCURSOR SizeCursor(bool vertical)
{
    // Loaded once on first use. These are shared system cursors, so nobody may destroy them.
    static const HCURSOR we = LoadCursorW(nullptr, IDC_SIZEWE);
    static const HCURSOR ns = LoadCursorW(nullptr, IDC_SIZENS);
    return vertical ? we : ns;
}

} // namespace

// ---- CSplitterCore ----

int CSplitterCore::Size() const
{
    return m_vertical ? m_rect.right - m_rect.left : m_rect.bottom - m_rect.top;
}

// The space both panes share. It is zero or negative when the rectangle is no larger than the bar,
// so code that divides by it must check first.
int CSplitterCore::GetFreeSize() const
{
    return Size() - m_barWidth - m_barEdge;
}

void CSplitterCore::SetPanes(HWND first, HWND second, bool update)
{
    m_panes[0] = first;
    m_panes[1] = second;
    if (update)
        UpdateLayout();
}

// Keeps what a resize has to preserve: the share in 1/10000 or, when right-aligned, the second
// pane's size. With 400 free and position 100 that is 2500 or 300; at 800 free they give positions
// 200 and 500. If both styles are set, the proportion wins.
void CSplitterCore::StoreProportion()
{
    const int free = GetFreeSize();
    if (m_style & kProportional)
        m_proportional = free > 0 ? static_cast<int>(static_cast<long long>(m_position) * 10000 / free) : 0;
    else if (m_style & kRightAligned)
        m_proportional = free > 0 ? free - m_position : 0;
}

bool CSplitterCore::SetPosition(int position, bool update)
{
    if (position == kNoPosition)
        position = GetFreeSize() / 2;
    // Positions less than one bar edge above the minimum snap to it: with minimum 0 and edge 4, 3
    // becomes 0 while 4 stays.
    if (position < m_minPane + m_barEdge)
        position = m_minPane;
    // Applied after the lower limit, so this one wins when the rectangle is too small for both.
    const int maximum = Size() - m_barWidth - m_barEdge - m_minPane;
    if (position > maximum)
        position = maximum;
    const bool changed = position != m_position;
    m_position = position;
    // The flag skips storing for one call, then switches itself on again.
    if (m_updateProportional)
        StoreProportion();
    else
        m_updateProportional = true;
    if (update && changed)
        UpdateLayout();
    return changed;
}

void CSplitterCore::SetRect(const RECT* rect, bool update)
{
    if (rect)
        m_rect = *rect;
    else if (m_host)
        GetClientRect(m_host, &m_rect);
    // With no free space the position and the stored value stay untouched, so the old proportion
    // returns once there is room again.
    const int free = GetFreeSize();
    if (free > 0) {
        if (m_style & kProportional) {
            // Storing the rounded result would wear the proportion down: 3333 of 100 free gives
            // position 33, which would be stored back as 3300.
            m_updateProportional = false;
            SetPosition(static_cast<int>(static_cast<long long>(m_proportional) * free / 10000), false);
        } else if (m_style & kRightAligned) {
            m_updateProportional = false;
            SetPosition(free - m_proportional, false);
        }
    }
    if (update)
        UpdateLayout();
}

// Empty for the hidden pane in single-pane mode, for an unknown index and while no position is
// set. At position 100 with a bar of 8 in a width of 408, the panes cover 0 to 100 and 108 to 408.
RECT CSplitterCore::GetPaneRect(int pane) const
{
    if (m_singlePane != -1)
        return pane == m_singlePane ? m_rect : RECT {};
    if ((pane != 0 && pane != 1) || m_position == kNoPosition)
        return {};
    RECT r = m_rect;
    if (m_vertical) {
        if (pane == 0)
            r.right = m_rect.left + m_position;
        else
            r.left = m_rect.left + m_position + m_barWidth + m_barEdge;
    } else {
        if (pane == 0)
            r.bottom = m_rect.top + m_position;
        else
            r.top = m_rect.top + m_position + m_barWidth + m_barEdge;
    }
    return r;
}

// Callers rely on the empty result: without a bar there is nothing to paint, hit or drag.
RECT CSplitterCore::GetBarRect() const
{
    if (m_position == kNoPosition || m_singlePane != -1)
        return {};
    RECT r = m_rect;
    if (m_vertical) {
        r.left = m_rect.left + m_position;
        r.right = r.left + m_barWidth + m_barEdge;
    } else {
        r.top = m_rect.top + m_position;
        r.bottom = r.top + m_barWidth + m_barEdge;
    }
    return r;
}

void CSplitterCore::UpdateLayout()
{
    if (m_singlePane != -1) {
        if (HWND pane = m_panes[m_singlePane]) {
            const RECT r = m_rect;
            SetWindowPos(pane, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        } else if (m_host) {
            InvalidateRect(m_host, &m_rect, TRUE);
        }
        return;
    }
    if (m_position == kNoPosition)
        return;
    // The bar and any pane without a window are drawn by the host, so they are invalidated here;
    // real panes are moved.
    if (m_host) {
        const RECT bar = GetBarRect();
        InvalidateRect(m_host, &bar, TRUE);
    }
    for (int pane = 0; pane < 2; ++pane) {
        const RECT r = GetPaneRect(pane);
        if (m_panes[pane])
            SetWindowPos(m_panes[pane], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        else if (m_host)
            InvalidateRect(m_host, &r, TRUE);
    }
}

bool CSplitterCore::SetSinglePaneMode(int pane)
{
    if (pane != -1 && pane != 0 && pane != 1)
        return false;
    if (pane == -1) {
        if (m_singlePane != -1 && m_panes[1 - m_singlePane])
            ShowWindow(m_panes[1 - m_singlePane], SW_SHOW);
    } else {
        if (m_panes[pane] && !IsWindowVisible(m_panes[pane]))
            ShowWindow(m_panes[pane], SW_SHOW);
        if (m_panes[1 - pane])
            ShowWindow(m_panes[1 - pane], SW_HIDE);
        // Focus given to the splitter later goes to the pane that is left showing.
        m_defaultActive = pane;
    }
    // Must be set before the layout, which reads it to choose between one pane and two.
    m_singlePane = pane;
    UpdateLayout();
    return true;
}

// ---- CNCSplitterWindowImpl ----

bool CNCSplitterWindowImpl::IsForwarded(UINT message)
{
    switch (message) {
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
    case WM_VSCROLL: return true;
    // The WM_CTLCOLOR messages have consecutive numbers, so a range check covers them all.
    default: return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    }
}

// Replaces the bar width, bar edge and minimum pane size, so values set by an owner last only
// until the next creation or settings change. With an edge of 2, a client-edge window gets bar
// edge 4 and minimum 0, any other window 0 and 4.
void CNCSplitterWindowImpl::ReadSystemSettings()
{
    m_barWidth = GetSystemMetrics(m_vertical ? SM_CXFRAME : SM_CYFRAME);
    const int edge = GetSystemMetrics(m_vertical ? SM_CXEDGE : SM_CYEDGE);
    if (GetExStyle() & WS_EX_CLIENTEDGE) {
        m_barEdge = 2 * edge;
        m_minPane = 0;
    } else {
        m_barEdge = 0;
        m_minPane = 2 * edge;
    }
    BOOL full = TRUE;
    SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    m_fullDrag = full != FALSE;
}

LRESULT CNCSplitterWindowImpl::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled)
{
    SetHost(m_hWnd);
    SizeCursor(m_vertical);
    ReadSystemSettings();
    handled = FALSE;
    return 0;
}

LRESULT CNCSplitterWindowImpl::OnSettingChange(UINT, WPARAM, LPARAM, BOOL& handled)
{
    ReadSystemSettings();
    UpdateLayout();
    handled = FALSE;
    return 0;
}

LRESULT CNCSplitterWindowImpl::OnSize(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    SetHost(m_hWnd);
    // A minimised window has no useful client area to lay out.
    if (wParam != SIZE_MINIMIZED)
        SetRect(nullptr, true);
    handled = FALSE;
    return 0;
}

LRESULT CNCSplitterWindowImpl::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    // If nothing has set a position by the first paint, the bar goes to the middle. Pane windows
    // are not moved by this.
    if (m_position == kNoPosition)
        SetPosition(kNoPosition, false);
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    const RECT bar = GetBarRect();
    if (!IsRectEmpty(&bar))
        FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
    // Background erasing is switched off for this window, so a pane area without a window has to
    // be filled here.
    for (int pane = 0; pane < 2; ++pane) {
        const RECT r = GetPaneRect(pane);
        if (!m_panes[pane] && !IsRectEmpty(&r))
            FillRect(dc, &r, GetSysColorBrush(COLOR_APPWORKSPACE));
    }
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

bool CNCSplitterWindowImpl::IsOverBar(POINT point) const
{
    const RECT bar = GetBarRect();
    return (m_style & kNonInteractive) == 0 && PtInRect(&bar, point);
}

LRESULT CNCSplitterWindowImpl::OnSetCursor(UINT, WPARAM, LPARAM, BOOL& handled)
{
    POINT p {};
    GetCursorPos(&p);
    ScreenToClient(&p);
    if (IsOverBar(p)) {
        SetCursor(SizeCursor(m_vertical));
        return TRUE;
    }
    handled = FALSE;
    return 0;
}

// The base window is transparent to hit tests, so clicks arrive here through CMySplitterWindow,
// which is not.
LRESULT CNCSplitterWindowImpl::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (!IsOverBar(p)) {
        handled = FALSE;
        return 0;
    }
    SetCapture();
    m_dragging = true;
    // Remembers where on the bar it was grabbed, so it does not jump: pressed at 103 with the bar
    // at 100, the offset is 3 and a move to 150 gives 147.
    m_dragOffset = (m_vertical ? p.x - m_rect.left : p.y - m_rect.top) - m_position;
    return 0;
}

LRESULT CNCSplitterWindowImpl::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    if (!m_dragging || !(wParam & MK_LBUTTON) || (m_style & kNonInteractive)) {
        handled = FALSE;
        return 0;
    }
    const int at = m_vertical ? GET_X_LPARAM(lParam) - m_rect.left : GET_Y_LPARAM(lParam) - m_rect.top;
    int position = at - m_dragOffset;
    // -1 would mean "the middle".
    if (position == kNoPosition)
        position = -2;
    // Every drag moves the panes at once (there is no ghost bar here).
    if (SetPosition(position, true))
        ::UpdateWindow(m_hWnd);
    return 0;
}

LRESULT CNCSplitterWindowImpl::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns. The drag flag must still be set
    // then, or the final layout in OnCaptureChanged would be skipped.
    if (m_dragging && GetCapture() == m_hWnd)
        ReleaseCapture();
    m_dragging = false;
    handled = FALSE;
    return 0;
}

LRESULT CNCSplitterWindowImpl::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Also ends a drag when another window takes the capture; the bar stays where the last move
    // left it.
    if (m_dragging) {
        m_dragging = false;
        UpdateLayout();
        ::UpdateWindow(m_hWnd);
    }
    handled = FALSE;
    return 0;
}

LRESULT CNCSplitterWindowImpl::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    // With no pane chosen yet the index is -1 and the focus stays on the splitter.
    const int pane = m_singlePane != -1 ? m_singlePane : m_defaultActive;
    if ((pane == 0 || pane == 1) && m_panes[pane] && ::IsWindow(m_panes[pane]))
        ::SetFocus(m_panes[pane]);
    return 0;
}

LRESULT CNCSplitterWindowImpl::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& handled)
{
    POINT p {};
    GetCursorPos(&p);
    ScreenToClient(&p);
    // A click inside a pane comes up here through default processing, so the pane under the cursor
    // becomes the one to receive focus later.
    for (int pane = 0; pane < 2; ++pane) {
        const RECT r = GetPaneRect(pane);
        if (m_panes[pane] && PtInRect(&r, p))
            m_defaultActive = pane;
    }
    handled = FALSE;
    return MA_ACTIVATE;
}

} // namespace viewer
