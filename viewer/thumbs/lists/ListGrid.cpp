/*
 * Does the arithmetic of a grid of equal cells and keeps its selection, focus and anchor, without
 * touching a window. Geometry is computed afresh from the width, margins, gaps and cell size, so
 * hit testing, scrolling and key moves agree on the same columns. Clicks and keys first find an
 * index and then change the selection flags. The anchor is the fixed end of Shift ranges, and the
 * focus is where key moves start.
 */
#include "thumbs/lists/ListGrid.h"

#include "winuser.h"

#include <algorithm>

// Drops the old selection even when the count is unchanged; a negative count gives an empty grid.
void ListGrid::SetCount(int count)
{
    m_selected.assign(static_cast<size_t>(std::max(0, count)), 0);
    m_focus = 0;
    m_anchor = 0;
}

int ListGrid::Columns() const
{
    // The last column needs no gap after it, so one gap is added before dividing. With width 294,
    // margins of 8, cells of 90 and a gap of 4, 282 / 94 gives 3 columns; without the added gap it
    // would give 2.
    const int room = m_width - m_margins.left - m_margins.right + m_gapX;
    return std::max(1, room / (m_cellWidth + m_gapX));
}

int ListGrid::TotalHeight() const
{
    if (Count() == 0)
        return 0;
    // Rounds up to count a partly filled last row: 7 cells in 3 columns make 3 rows, with 2 gaps
    // between them.
    const int rows = (Count() + Columns() - 1) / Columns();
    return m_margins.top + rows * CellHeight() + (rows - 1) * m_gapY + m_margins.bottom;
}

RECT ListGrid::ItemRect(int index) const
{
    const int columns = Columns();
    const int left = m_margins.left + (index % columns) * (m_cellWidth + m_gapX);
    const int top = m_margins.top + (index / columns) * (CellHeight() + m_gapY);
    return { left, top, left + m_cellWidth, top + CellHeight() };
}

RECT ListGrid::PictureRect(int index) const
{
    RECT rect = ItemRect(index);
    rect.bottom = rect.top + m_pictureHeight;
    return rect;
}

RECT ListGrid::NameRect(int index) const
{
    RECT rect = ItemRect(index);
    rect.top += m_pictureHeight;
    return rect;
}

int ListGrid::HitTest(POINT point) const
{
    // Points in the left or top margin must be refused before dividing, because integer division
    // rounds toward zero and would put them in column or row 0.
    if (Count() == 0 || point.x < m_margins.left || point.y < m_margins.top)
        return -1;
    const int column = (point.x - m_margins.left) / (m_cellWidth + m_gapX);
    const int row = (point.y - m_margins.top) / (CellHeight() + m_gapY);
    // Without this check, a point right of the last column would hit the first cell of the next
    // row.
    if (column >= Columns())
        return -1;
    const int index = row * Columns() + column;
    if (index >= Count())
        return -1;
    const RECT cell = ItemRect(index);
    // The division counts the gap after a cell as part of it, so a point in the gap is refused
    // here.
    return point.x < cell.right && point.y < cell.bottom ? index : -1;
}

void ListGrid::VisibleRange(int top, int bottom, int& first, int& end) const
{
    first = 0;
    end = 0;
    if (Count() == 0 || bottom <= top)
        return;
    const int rowHeight = CellHeight() + m_gapY;
    const int firstRow = std::max(0, (top - m_margins.top) / rowHeight);
    // The bottom is exclusive, hence the -1. With a top margin of 10 and rows 100 apart, a bottom
    // of 210 ends at row 1, while 211 brings in row 2.
    const int lastRow = std::max(0, (bottom - 1 - m_margins.top) / rowHeight);
    first = std::min(Count(), firstRow * Columns());
    end = std::min(Count(), (lastRow + 1) * Columns());
}

int ListGrid::OffsetToShow(int index, int offset, int clientHeight) const
{
    if (index < 0 || index >= Count())
        return offset;
    const RECT cell = ItemRect(index);
    if (cell.top - m_gapY < offset)
        return std::max(0, cell.top - m_margins.top);
    // Scrolls just far enough to leave one gap below the cell: a cell bottom of 510, a gap of 4
    // and a client height of 300 give offset 214.
    if (cell.bottom > offset + clientHeight)
        return cell.bottom + m_gapY - clientHeight;
    return offset;
}

bool ListGrid::IsSelected(int index) const
{
    return index >= 0 && index < Count() && m_selected[static_cast<size_t>(index)];
}

int ListGrid::SelectedCount() const
{
    return static_cast<int>(std::count(m_selected.begin(), m_selected.end(), 1));
}

int ListGrid::NextSelected(int after) const
{
    for (int i = std::max(0, after + 1); i < Count(); ++i) {
        if (m_selected[static_cast<size_t>(i)])
            return i;
    }
    return -1;
}

// An index out of range clears the selection but leaves focus and anchor where they were.
void ListGrid::SelectOnly(int index)
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    SetSelected(index, true);
    if (index >= 0 && index < Count()) {
        m_focus = index;
        m_anchor = index;
    }
}

void ListGrid::SetSelected(int index, bool on)
{
    if (index >= 0 && index < Count())
        m_selected[static_cast<size_t>(index)] = on ? 1 : 0;
}

void ListGrid::SelectAll()
{
    std::fill(m_selected.begin(), m_selected.end(), 1);
}

bool ListGrid::ClearSelection()
{
    const bool had = SelectedCount() > 0;
    std::fill(m_selected.begin(), m_selected.end(), 0);
    return had;
}

void ListGrid::SelectRange(int from, int to)
{
    std::fill(m_selected.begin(), m_selected.end(), 0);
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        SetSelected(i, true);
}

// Answers whether the selection flags changed, so a click that only moves the focus gives false.
// Shift wins over Ctrl and keeps the anchor: with the anchor at 3, Shift-clicking 6 selects 3 to
// 6, and then Shift-clicking 1 selects 1 to 3.
bool ListGrid::Click(int index, WPARAM keys)
{
    if (index < 0 || index >= Count()) {
        if (keys & (MK_CONTROL | MK_SHIFT))
            return false;
        return ClearSelection();
    }
    const std::vector<char> before = m_selected;
    if (keys & MK_SHIFT) {
        SelectRange(std::clamp(m_anchor, 0, Count() - 1), index);
        m_focus = index;
    } else if (keys & MK_CONTROL) {
        SetSelected(index, !IsSelected(index));
        m_focus = index;
        m_anchor = index;
    } else {
        SelectOnly(index);
    }
    return before != m_selected;
}

int ListGrid::KeyTarget(UINT vk, int clientHeight) const
{
    if (Count() == 0)
        return -1;
    const int columns = Columns();
    const int rowsPerPage = std::max(1, clientHeight / (CellHeight() + m_gapY));
    const int focus = std::clamp(m_focus, 0, Count() - 1);
    int target;
    switch (vk) {
    case VK_LEFT:
        target = focus - 1;
        break;
    case VK_RIGHT:
        target = focus + 1;
        break;
    case VK_UP:
        target = focus - columns;
        break;
    case VK_DOWN:
        target = focus + columns;
        break;
    case VK_PRIOR:
        target = focus - columns * rowsPerPage;
        break;
    case VK_NEXT:
        target = focus + columns * rowsPerPage;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = Count() - 1;
        break;
    default:
        return -1;
    }
    // A step off the grid's ends stays on the item it started from (no wrap past the start).
    if (target < 0)
        return vk == VK_PRIOR ? 0 : focus;
    // With 7 items in 3 columns, Down from item 5 aims at 8 and lands on 6, the last item; Right
    // from item 6 stays there.
    if (target >= Count())
        return vk == VK_NEXT || vk == VK_DOWN ? Count() - 1 : focus;
    return target;
}

// True means the key was a grid move, even if nothing changed. Ctrl moves only the focus, leaving
// selection and anchor alone.
bool ListGrid::Key(UINT vk, bool shift, bool control, int clientHeight)
{
    const int target = KeyTarget(vk, clientHeight);
    if (target < 0)
        return false;
    if (shift) {
        SelectRange(std::clamp(m_anchor, 0, Count() - 1), target);
        m_focus = target;
    } else if (control) {
        m_focus = target;
    } else {
        SelectOnly(target);
    }
    return true;
}

bool ListGrid::SelectInRect(const RECT& band, bool add, const std::vector<char>& before)
{
    const std::vector<char> old = m_selected;
    for (int i = 0; i < Count(); ++i) {
        const RECT cell = ItemRect(i);
        const bool meets = cell.left < band.right && band.left < cell.right && cell.top < band.bottom && band.top < cell.bottom;
        const bool was = add && i < static_cast<int>(before.size()) && before[static_cast<size_t>(i)];
        // With `add`, cells meeting the band flip from their state in `before`, and the others
        // keep it. Working from that snapshot rather than the current flags keeps repeated calls
        // during one drag from flipping a cell back and forth.
        m_selected[static_cast<size_t>(i)] = (meets != was) ? 1 : 0;
    }
    return old != m_selected;
}
