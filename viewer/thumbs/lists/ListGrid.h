#pragma once

// The list window's cell arrangement and selection while the folder views of the drawing layer
// are not wired in: equal cells in rows, margins and gaps of the local list, the focus, the
// Shift anchor and the selected set. Rectangles are content coordinates (scroll offset 0).

#include "wintypes.h"

#include <cstdint>
#include <vector>

class ListGrid {
public:
    struct Margins {
        int left { 30 };
        int top { 10 };
        int right { 10 };
        int bottom { 20 };
    };

    void SetItemSize(int cellWidth, int pictureHeight)
    {
        m_cellWidth = cellWidth > 0 ? cellWidth : 1;
        m_pictureHeight = pictureHeight > 0 ? pictureHeight : 1;
    }
    void SetNameHeight(int height) { m_nameHeight = height; }
    void SetShowName(bool show) { m_showName = show; }
    void SetGaps(int x, int y)
    {
        m_gapX = x;
        m_gapY = y;
    }
    void SetMargins(const Margins& margins) { m_margins = margins; }
    void SetWidth(int clientWidth) { m_width = clientWidth; }
    void SetCount(int count);

    int Count() const { return static_cast<int>(m_selected.size()); }
    int CellWidth() const { return m_cellWidth; }
    int PictureHeight() const { return m_pictureHeight; }
    int CellHeight() const { return m_pictureHeight + (m_showName ? m_nameHeight : 0); }
    bool ShowsName() const { return m_showName; }
    int Columns() const;
    int TotalHeight() const;
    RECT ItemRect(int index) const;
    RECT PictureRect(int index) const;
    RECT NameRect(int index) const;
    // Item under a content point, -1 for none (gaps and margins included).
    int HitTest(POINT point) const;
    // First visible index and the index after the last, for the band [top, bottom).
    void VisibleRange(int top, int bottom, int& first, int& end) const;
    // The offset that shows the item whole (unchanged when it already is).
    int OffsetToShow(int index, int offset, int clientHeight) const;

    // Selection.
    bool IsSelected(int index) const;
    int SelectedCount() const;
    int NextSelected(int after) const;
    int Focus() const { return m_focus; }
    int Anchor() const { return m_anchor; }
    void SelectOnly(int index);
    void SetSelected(int index, bool on);
    void SelectAll();
    // False when nothing was selected.
    bool ClearSelection();
    // A click with the modifier keys (MK_CONTROL, MK_SHIFT); true when the selection changed.
    bool Click(int index, WPARAM keys);
    // A navigation key moves the focus (Shift extends from the anchor); true when handled.
    bool Key(UINT vk, bool shift, bool control, int clientHeight);
    // The navigation key's target index (clamped), or -1 for a key that is not one.
    int KeyTarget(UINT vk, int clientHeight) const;
    // Selects exactly the items whose cells meet the rectangle (content coordinates).
    bool SelectInRect(const RECT& band, bool add, const std::vector<char>& before);
    const std::vector<char>& Selection() const { return m_selected; }

private:
    void SelectRange(int from, int to);

    int m_cellWidth { 90 };
    int m_pictureHeight { 90 };
    int m_nameHeight { 22 };
    bool m_showName { true };
    int m_gapX { 10 };
    int m_gapY { 10 };
    Margins m_margins;
    int m_width { 0 };
    std::vector<char> m_selected;
    int m_focus { 0 };
    int m_anchor { 0 };
};
