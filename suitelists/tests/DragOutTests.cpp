#include "suitelists/DragOut.h"

#include "suitelists/CBaseNameView.h"
#include "suitelists/CFolderView.h"
#include "suitelists/CThumbView.h"

#include "content/folders/CZPFolder.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <memory>

using namespace content;

using namespace suitelists;

namespace {

// A cell whose drag picture is a 50 × 50 square of its colour, placed as the drag picture asks.
class ColourCell : public CBaseLocalView {
public:
    explicit ColourCell(COLORREF colour, int type = kViewLocalPhoto) : m_colour(colour), m_type(type) { }
    void Draw(HDC) override { }
    int GetViewType() const override { return m_type; }
    RECT DrawDragImage(HDC dc, const RECT& drag, int x, int y) override
    {
        const RECT square { drag.left + x, drag.bottom - y - 50, drag.left + x + 50, drag.bottom - y };
        HBRUSH brush = CreateSolidBrush(m_colour);
        FillRect(dc, &square, brush);
        DeleteObject(brush);
        return square;
    }

private:
    COLORREF m_colour;
    int m_type;
};

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return colour;
}

TEST(DragImageTest, TheFirstSelectedLiesOnTopOfAtMostFourStackedPictures)
{
    CBaseLocalFolderView view;
    const COLORREF colours[] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(0, 255, 255) };
    view.AddItem(std::make_unique<ColourCell>(RGB(9, 9, 9), kViewUpFolder)); // never dragged
    for (COLORREF colour : colours)
        view.AddItem(std::make_unique<ColourCell>(colour));
    int drawn = -1;
    EXPECT_EQ(suitelists::ComposeDragImage(nullptr, view, &drawn).Get(), nullptr);
    EXPECT_EQ(drawn, 0);

    view.SelectAll();
    GdiObject<HBITMAP> owned = suitelists::ComposeDragImage(nullptr, view, &drawn);
    HBITMAP image = owned.Get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(drawn, 4);
    BITMAP info {};
    GetObjectW(image, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 112);
    EXPECT_EQ(info.bmHeight, 105);
    // The first selected photo: 12 px right, on the drag area's bottom; the fourth: 3 px right
    // and 9 px up, under the others.
    EXPECT_EQ(PixelOf(image, 72, 98), colours[0]);
    EXPECT_EQ(PixelOf(image, 16, 42), colours[3]);
    EXPECT_EQ(PixelOf(image, 22, 90), colours[1]); // the second: 9 px right, 3 px up
    EXPECT_EQ(PixelOf(image, 19, 93), colours[2]); // the third: 6 px right, 6 px up
    EXPECT_EQ(PixelOf(image, 2, 2), suitelists::kDragImageKey); // see-through around them

    // One photo: drawn 3 px right, no badge.
    view.ClearSelection(0);
    view.GetItem(3)->SetSelected(1);
    owned = suitelists::ComposeDragImage(nullptr, view, &drawn);
    image = owned.Get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(PixelOf(image, 15, 98), colours[2]);
    EXPECT_EQ(PixelOf(image, 14, 98), suitelists::kDragImageKey);
}

} // namespace

namespace {

// The badge: 17 high, both end pieces, 3 px padding on each side and 11 px a digit, centred
// (an odd spare pixel goes right and down).
TEST(CountBadgeTest, IsCentredAndGrowsElevenPixelsADigit)
{
    struct Case {
        RECT around;
        int count, left, right;
        RECT badge;
    };
    const Case cases[] = {
        { { 0, 0, 112, 105 }, 5, 4, 4, { 43, 44, 68, 61 } },
        { { 0, 0, 112, 105 }, 12, 4, 4, { 38, 44, 74, 61 } },
        { { 0, 0, 112, 105 }, 100, 4, 4, { 32, 44, 79, 61 } },
        { { 10, 20, 60, 37 }, 7, 2, 5, { 23, 20, 47, 37 } }, // exactly the badge's height
        { { 10, 20, 60, 38 }, 7, 2, 5, { 23, 20, 47, 37 } },
        { { 10, 20, 60, 39 }, 7, 2, 5, { 23, 21, 47, 38 } },
        { { 10, 20, 61, 39 }, 7, 2, 5, { 23, 21, 47, 38 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const RECT badge = suitelists::CountBadgeRect(c.around, c.count, c.left, c.right);
        EXPECT_EQ(badge.left, c.badge.left);
        EXPECT_EQ(badge.top, c.badge.top);
        EXPECT_EQ(badge.right, c.badge.right);
        EXPECT_EQ(badge.bottom, c.badge.bottom);
    }
}

} // namespace
