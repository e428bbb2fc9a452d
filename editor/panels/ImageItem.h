#pragma once

// One cell of the image grid: a picture of the asset package scaled to the cell width, drawn
// with the frames of its kind (filter, frame, sticker, figure).

#include "PanelInterfaces.h"

#include <memory>

namespace editor::panels {

// Cell kinds.
constexpr int kItemFilter = 1000;
constexpr int kItemFrame = 1001;
constexpr int kItemSticker = 1002;
constexpr int kItemFigure = 1003;

class ImageItem {
public:
    static constexpr COLORREF kSelectedColour = RGB(15, 136, 233);
    static constexpr COLORREF kHoverColour = RGB(119, 119, 119);

    explicit ImageItem(ImageItemInfo info) : m_info(std::move(info)) { }
    virtual ~ImageItem() = default;

    // A new cell of the info's kind; null for a kind that is none of the four.
    static std::unique_ptr<ImageItem> Make(const ImageItemInfo& info);

    // Height of the picture scaled to `width` (truncated; 0 without a picture); the draw
    // rectangle becomes (x, y, x + width, y + height).
    int LayoutInWidth(int x, int y, int width);
    virtual void Draw(HDC dc) = 0;

    const ImageItemInfo& Info() const { return m_info; }
    void SetCellRect(const RECT& r) { m_cell = r; }
    const RECT& GetCellRect() const { return m_cell; }
    const RECT& GetDrawRect() const { return m_draw; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }
    void SetHovered(bool hovered) { m_hovered = hovered; }
    bool IsHovered() const { return m_hovered; }
    bool HitTest(POINT p) const;

protected:
    void DrawImage(HDC dc) const;
    void DrawFrame(HDC dc, COLORREF colour) const { DrawRectFrame(dc, colour, m_cell); }
    static void DrawRectFrame(HDC dc, COLORREF colour, const RECT& r);

    ImageItemInfo m_info;
    RECT m_draw {};
    RECT m_cell {};
    bool m_selected { false };
    bool m_hovered { false };
};

} // namespace editor::panels
