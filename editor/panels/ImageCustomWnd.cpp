/*
 * Lays out, paints and scrolls a grid of picture items and turns mouse input into hover, selection
 * and listener calls. Layout gives each item its scaled size and works out the content height for
 * the scroll bar. Painting takes only the sizes from there, walks the rows again from the scroll
 * position and stores each item's cell in client coordinates. Hit tests use those cells, so they
 * match what was last painted, and a scroll needs a repaint rather than a new layout.
 */
#include "ImageCustomWnd.h"

#include "SkinPaint.h"

#include <algorithm>

using namespace skin;

namespace editor::panels {

namespace {

constexpr DWORD kGridStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;

bool HasHeight(const ImageItem& item) { return item.GetDrawRect().bottom != item.GetDrawRect().top; }

int ScrollMax(HWND hwnd)
{
    int minimum = 0, maximum = 0;
    GetScrollRange(hwnd, SB_VERT, &minimum, &maximum);
    return maximum;
}

} // namespace

ImageCustomWnd::~ImageCustomWnd()
{
    // The window goes while m_items is still alive, because WM_DESTROY clears the items through
    // OnDestroy.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

HWND ImageCustomWnd::Create(HWND parent, RECT rect, int columns)
{
    // At least one column, since the layout and the painting divide by this number.
    m_columns = std::max(1, columns);
    return CWindowImpl<ImageCustomWnd>::Create(parent, rect, u"", kGridStyle, 0);
}

bool ImageCustomWnd::AddItem(const ImageItemInfo& info)
{
    // Make gives null for an unknown kind, and the storage is what refuses it.
    return m_items.Add(info.id, ImageItem::Make(info));
}

int ImageCustomWnd::CellWidth(int clientWidth, int margin, int columns, int gap)
{
    const int inner = clientWidth - 2 * margin;
    // Each division rounds down on its own: a client width of 300, margin 10, 3 columns and gap 5
    // give 280 / 3 + 5 / 3 - 5 = 93 + 1 - 5 = 89.
    return inner / columns + gap / columns - gap;
}

void ImageCustomWnd::Layout()
{
    const int count = m_items.Count();
    if (count == 0)
        return;
    RECT client {};
    GetClientRect(&client);
    int width = client.right - client.left;
    // While no scroll bar is shown its room is left free, so the cells keep about the same width
    // when the bar appears. Once it is there, the client area is already narrower.
    if (m_reserveScroll && !(GetStyle() & WS_VSCROLL))
        width -= kReservedScrollWidth;
    const int cell = CellWidth(width, m_marginX, m_columns, m_gapX);
    int y = m_marginY, rowHeight = 0, lastHeight = 0, i = 0;
    for (int j = 0; j <= count / m_columns; ++j) {
        int x = m_marginX;
        for (int c = 0; c < m_columns && i < count; ++c, ++i) {
            const int h = m_items.GetAt(i)->LayoutInWidth(x, y, cell);
            // An item without a height borrows the last known one. The row's step comes from its
            // last item with a height, not from its tallest.
            if (h != 0)
                lastHeight = rowHeight = h;
            else
                rowHeight = lastHeight;
            x += m_gapX + cell;
        }
        y += m_gapY + rowHeight;
    }
    // The loop ran one empty row.
    if (count % m_columns == 0)
        y -= m_gapY + rowHeight;
    // The gap after the last row stays in the height: margin 10 and two rows of 50 with gap 5 give
    // 10 + 2 * 55 = 120.
    m_contentHeight = y;
    if (m_autoScroll)
        UpdateScrollBar();
}

int ImageCustomWnd::SelectIndex(int index)
{
    for (int i = 0; i < m_items.Count(); ++i)
        m_items.GetAt(i)->SetSelected(i == index);
    return m_items.Count();
}

void ImageCustomWnd::UpdateScrollBar()
{
    if (!m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    // The position is left out, so a new layout does not scroll back to the top. Windows hides the
    // bar when the page covers the range; showing or hiding it resizes the client area, and the
    // WM_SIZE runs Layout again.
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, m_contentHeight,
        static_cast<UINT>(client.bottom - client.top), 0, 0 };
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

LRESULT ImageCustomWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    ClearItems();
    return 0;
}

LRESULT ImageCustomWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Layout();
    return 0;
}

LRESULT ImageCustomWnd::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(dc, &paint.client(), brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    const int count = m_items.Count();
    if (count == 0)
        return 0;
    int y = m_marginY - GetScrollPos(m_hWnd, SB_VERT);
    SIZE last {};
    int i = 0;
    for (int j = 0; j <= count / m_columns; ++j) {
        int x = m_marginX;
        SIZE s = last;
        for (int c = 0; c < m_columns && i < count; ++c, ++i) {
            ImageItem* item = m_items.GetAt(i);
            const RECT& d = item->GetDrawRect();
            // An item without a size takes the previous item's, across rows too, as in Layout.
            s = last;
            if (d.right > d.left && d.bottom > d.top)
                last = s = { d.right - d.left, d.bottom - d.top };
            item->SetCellRect({ x, y, x + s.cx, y + s.cy });
            item->Draw(dc);
            x += s.cx + m_gapX;
        }
        y += s.cy + m_gapY;
    }
    return 0;
}

LRESULT ImageCustomWnd::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    for (int i = 0; i < m_items.Count(); ++i) {
        ImageItem* item = m_items.GetAt(i);
        if (!HasHeight(*item) || !item->HitTest(p))
            continue;
        // The selection is set before the listener runs, so the listener already sees the new
        // state.
        SelectIndex(i);
        if (m_listener)
            m_listener->OnImageSelected(*item);
        break;
    }
    // The listener may have closed the window, so the handle is checked again before it is used.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        Invalidate(FALSE);
        SetFocus();
    }
    return 0;
}

LRESULT ImageCustomWnd::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    for (int i = 0; i < m_items.Count(); ++i) {
        ImageItem* item = m_items.GetAt(i);
        if (!HasHeight(*item))
            break;
        if (item->HitTest(p)) {
            if (m_listener)
                m_listener->OnImageDoubleClicked(*item);
            break;
        }
    }
    return 0;
}

LRESULT ImageCustomWnd::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    for (int i = 0; i < m_items.Count(); ++i) {
        ImageItem* item = m_items.GetAt(i);
        if (HasHeight(*item))
            item->SetHovered(item->HitTest(p));
    }
    Invalidate(FALSE);
    // Leave tracking ends once WM_MOUSELEAVE is sent, so it is asked for again on each move.
    TRACKMOUSEEVENT track { sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&track);
    return 0;
}

LRESULT ImageCustomWnd::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    for (int i = 0; i < m_items.Count(); ++i)
        m_items.GetAt(i)->SetHovered(false);
    Invalidate(FALSE);
    return 0;
}

std::optional<int> ImageCustomWnd::ScrollTarget(int code, int position, int maximum, int thumb)
{
    switch (code) {
    case SB_LINEUP:
        // The result may pass the ends, as 5 - 10 = -5 does; the scroll bar keeps its position
        // within its range.
        return position <= 0 ? std::nullopt : std::optional(position - kLineStep);
    case SB_LINEDOWN:
        return position >= maximum ? std::nullopt : std::optional(position + kLineStep);
    case SB_PAGEUP:
        return position <= 0 ? std::nullopt : std::optional(position - kPageStep);
    case SB_PAGEDOWN:
        return position >= maximum ? std::nullopt : std::optional(position + kPageStep);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return thumb;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return maximum;
    default:
        return std::nullopt;
    }
}

int ImageCustomWnd::WheelTarget(int position, int delta, int maximum)
{
    // Only the sign of the delta counts, so each message moves 40 pixels: from 30 upwards the
    // target is 0, not -10.
    return delta < 0 ? std::min(position + kWheelStep, maximum) : std::max(position - kWheelStep, 0);
}

LRESULT ImageCustomWnd::OnVScroll(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int code = LOWORD(wParam);
    const std::optional<int> target
        = ScrollTarget(code, GetScrollPos(m_hWnd, SB_VERT), ScrollMax(m_hWnd), static_cast<short>(HIWORD(wParam)));
    if (!target)
        return 0;
    // The bar is not redrawn while the user drags the thumb.
    SetScrollPos(m_hWnd, SB_VERT, *target, code != SB_THUMBTRACK);
    Invalidate(FALSE);
    UpdateWindow();
    return 0;
}

LRESULT ImageCustomWnd::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int old = GetScrollPos(m_hWnd, SB_VERT);
    const int target = WheelTarget(old, GET_WHEEL_DELTA_WPARAM(wParam), ScrollMax(m_hWnd));
    SetScrollPos(m_hWnd, SB_VERT, target, TRUE);
    UpdateWindow();
    Invalidate(FALSE);
    // Read back because the bar stops a page short of its maximum, so the real move can be smaller
    // than the step.
    const int now = GetScrollPos(m_hWnd, SB_VERT);
    if (now != old) {
        // The hover follows the content under the cursor.
        POINT cursor {};
        GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        // The posted move is handled before the repaint, while the cells still hold their old
        // places. After a scroll from 0 to 40 with the cursor at y = 100, the content now under it
        // is still stored at 140, hence the added difference.
        PostMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y + (now - old)));
    }
    return 0;
}

} // namespace editor::panels
