/*
 * Draws the picture items of the grid, with one subclass for each way of showing hover and
 * selection. Pictures are looked up by path in the package at each use and not kept here. Layout
 * turns the picture's proportions into a draw rectangle, of which drawing uses only the size; the
 * position comes from the cell the grid sets before it calls Draw, and hit tests use that same
 * cell.
 */
#include "ImageItem.h"

#include "gdiplus.h"
#include "xamlui/ZipManager.h"

namespace editor::panels {

namespace {

Gdiplus::Image* Picture(const std::u16string& path)
{
    return path.empty() ? nullptr : XamlUi::ZipManager::GetInstance()->GetImage(path);
}

class FilterItem : public ImageItem {
public:
    using ImageItem::ImageItem;
    void Draw(HDC dc) override
    {
        const RECT& c = m_cell;
        DrawRectFrame(dc, RGB(190, 190, 190), { c.left - 1, c.top + 1, c.right + 1, c.bottom + 2 });
        DrawImage(dc);
        DrawFrame(dc, RGB(255, 255, 255));
        if (Gdiplus::Image* label = Picture(m_info.label)) {
            const int w = static_cast<int>(label->GetWidth()), h = static_cast<int>(label->GetHeight());
            Gdiplus::Graphics graphics(dc);
            // The label is centred under the cell at its own size: 60 pixels wide in a cell of
            // 100, it starts 20 from the left.
            graphics.DrawImage(label, c.left + (c.right - c.left - w) / 2, c.bottom + 5, w, h);
        }
        const RECT outer { c.left - 2, c.top - 2, c.right + 2, c.bottom + 2 };
        // Selection wins over hover, so a selected item does not change under the mouse.
        if (m_selected)
            DrawRectFrame(dc, kSelectedColour, outer);
        else if (m_hovered)
            DrawRectFrame(dc, kHoverColour, outer);
    }
};

class FrameItem : public ImageItem {
public:
    using ImageItem::ImageItem;
    void Draw(HDC dc) override
    {
        DrawImage(dc);
        if (m_selected)
            DrawFrame(dc, kSelectedColour);
        else if (m_hovered)
            DrawFrame(dc, kHoverColour);
    }
};

// Stickers and figures: the hover frame under the picture.
class HoverUnderItem : public ImageItem {
public:
    using ImageItem::ImageItem;
    void Draw(HDC dc) override
    {
        if (m_hovered)
            DrawFrame(dc, kHoverColour);
        // Drawn after the frame, so the picture covers it where they overlap. Selection has no
        // mark of its own here.
        DrawImage(dc);
    }
};

} // namespace

std::unique_ptr<ImageItem> ImageItem::Make(const ImageItemInfo& info)
{
    switch (info.kind) {
    case kItemFilter:
        return std::make_unique<FilterItem>(info);
    case kItemFrame:
        return std::make_unique<FrameItem>(info);
    case kItemSticker:
    case kItemFigure:
        return std::make_unique<HoverUnderItem>(info);
    default:
        return nullptr;
    }
}

int ImageItem::LayoutInWidth(int x, int y, int width)
{
    int height = 0;
    // A picture of 400 by 300 in a width of 100 gets a height of 75. The product is taken in 64
    // bits so that large pictures do not overflow, and a missing picture leaves the height at 0.
    if (Gdiplus::Image* picture = Picture(m_info.picture); picture && picture->GetWidth() > 0)
        height = static_cast<int>(static_cast<long long>(picture->GetHeight()) * width / picture->GetWidth());
    m_draw = { x, y, x + width, y + height };
    return height;
}

bool ImageItem::HitTest(POINT p) const
{
    return p.x >= m_cell.left && p.x < m_cell.right && p.y >= m_cell.top && p.y < m_cell.bottom;
}

void ImageItem::DrawImage(HDC dc) const
{
    Gdiplus::Image* picture = Picture(m_info.picture);
    if (!picture)
        return;
    const int w = m_draw.right - m_draw.left, h = m_draw.bottom - m_draw.top;
    Gdiplus::Graphics graphics(dc);
    // A width or height of -1 stands for the picture's own.
    graphics.DrawImage(picture, m_cell.left, m_cell.top, w == -1 ? static_cast<int>(picture->GetWidth()) : w,
        h == -1 ? static_cast<int>(picture->GetHeight()) : h);
}

void ImageItem::DrawRectFrame(HDC dc, COLORREF colour, const RECT& r)
{
    HPEN pen = CreatePen(PS_SOLID, 2, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    // The hollow brush leaves the picture visible, and the inset by one at the top left keeps the
    // two-pixel pen within r.
    Rectangle(dc, r.left + 1, r.top + 1, r.right, r.bottom);
    // The old objects go back first, because a pen still selected into a DC must not be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

} // namespace editor::panels
