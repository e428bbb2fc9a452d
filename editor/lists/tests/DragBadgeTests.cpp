#include "suitelists/DragOut.h"

#include "suitelists/CBaseNameView.h"
#include "suitelists/CFolderView.h"
#include "suitelists/CThumbView.h"
#include "content/folders/CZPFolder.h"

#include "gdiplus.h"
#include "wingdi.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace suitelists;

namespace {

constexpr COLORREF kCellColour = RGB(0, 0, 255);

// A cell whose drag picture is a 50 × 50 blue square, placed as the drag picture asks.
class SquareCell : public CBaseLocalView {
public:
    void Draw(HDC) override { }
    int GetViewType() const override { return kViewLocalPhoto; }
    RECT DrawDragImage(HDC dc, const RECT& drag, int x, int y) override
    {
        const RECT square { drag.left + x, drag.bottom - y - 50, drag.left + x + 50, drag.bottom - y };
        HBRUSH brush = CreateSolidBrush(kCellColour);
        FillRect(dc, &square, brush);
        DeleteObject(brush);
        return square;
    }
};

class DragBadgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        Gdiplus::Image* left = XamlUi::ZipManager::GetInstance()->GetImage(
            u"/Assets/Images/Main/DragAndDrop/bg_number_l_01.png");
        Gdiplus::Image* right = XamlUi::ZipManager::GetInstance()->GetImage(
            u"/Assets/Images/Main/DragAndDrop/bg_number_r_01.png");
        ASSERT_TRUE(left && right);
        m_ends = static_cast<int>(left->GetWidth() + right->GetWidth());
    }
    void TearDown() override { XamlUi::ZipManager::ReleaseInstance(); }

    // The picture of `selected` selected cells out of `count`.
    GdiObject<HBITMAP> Compose(int count, int selected)
    {
        m_view = std::make_unique<CBaseLocalFolderView>();
        for (int i = 0; i < count; ++i) {
            m_view->AddItem(std::make_unique<SquareCell>());
            m_view->GetItem(i)->SetSelected(i < selected ? 1 : 0);
        }
        return suitelists::ComposeDragImage(nullptr, *m_view);
    }

    static COLORREF PixelOf(HBITMAP bitmap, int x, int y)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        const COLORREF colour = GetPixel(dc, x, y);
        SelectObject(dc, old);
        DeleteDC(dc);
        return colour;
    }
    // The columns of row y in [left, right) that are not the cell's colour.
    static std::vector<int> OffCellColumns(HBITMAP bitmap, int y, int left, int right)
    {
        std::vector<int> columns;
        for (int x = left; x < right; ++x)
            if (PixelOf(bitmap, x, y) != kCellColour)
                columns.push_back(x);
        return columns;
    }

    // Whether the badge area of `image` over `first` is the badge of `count` drawn on the photo.
    static bool SameBadge(HBITMAP image, const RECT& first, int count)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 112, 105);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(kCellColour);
        FillRect(dc, &first, brush);
        DeleteObject(brush);
        suitelists::DrawCountBadge(dc, first, count);
        bool same = true;
        for (int y = 66; y < 83 && same; ++y)
            for (int x = first.left; x < first.right && same; ++x)
                same = GetPixel(dc, x, y) == PixelOf(image, x, y);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return same;
    }

    std::unique_ptr<CBaseLocalFolderView> m_view;
    int m_ends = 0;
};

// The badge sits centred on the first selected photo's picture, 17 high, as wide as its two end
// pieces, 6 px of padding and 11 px per digit, and counts every selected photo, also those past
// the four drawn; its digits are drawn in white over its light ground.
TEST_F(DragBadgeTest, SeveralDraggedPhotosShowTheirCountOnTheFirst)
{
    struct Case {
        int count, selected;
        int squareLeft; // the first selected photo's picture, 50 × 50 on the bottom row
        int digits;
    };
    const Case cases[] = {
        { 2, 2, 18, 1 }, // two stacked: the first 6 px right
        { 5, 5, 24, 1 }, // four drawn, five counted
        { 12, 12, 24, 2 },
        { 12, 10, 24, 2 }, // ten: a second digit, wider by 11
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " of " << c.count);
        GdiObject<HBITMAP> image = Compose(c.count, c.selected);
        ASSERT_NE(image.Get(), nullptr);
        const int width = m_ends + 6 + 11 * c.digits;
        const int left = c.squareLeft + (50 - width) / 2;
        // Across its middle row the badge covers exactly its width; the rows just above and below
        // it show the photo again.
        std::vector<int> expected;
        for (int x = std::max(0, left); x < std::min(112, left + width); ++x)
            expected.push_back(x);
        std::vector<int> covered;
        for (int x : OffCellColumns(image.Get(), 74, c.squareLeft, c.squareLeft + 50))
            covered.push_back(x);
        std::vector<int> inSquare;
        for (int x : expected)
            if (x >= c.squareLeft && x < c.squareLeft + 50)
                inSquare.push_back(x);
        EXPECT_EQ(covered, inSquare);
        EXPECT_NE(PixelOf(image.Get(), left, 74), suitelists::kDragImageKey);
        EXPECT_EQ(PixelOf(image.Get(), left - 1, 74), suitelists::kDragImageKey);
        EXPECT_NE(PixelOf(image.Get(), left + width - 1, 74), suitelists::kDragImageKey);
        EXPECT_EQ(PixelOf(image.Get(), left + width, 74), suitelists::kDragImageKey);
        for (int y : { 65, 83 })
            EXPECT_TRUE(OffCellColumns(image.Get(), y, c.squareLeft, c.squareLeft + 50).empty()) << y;
        for (int y : { 66, 82 })
            EXPECT_FALSE(OffCellColumns(image.Get(), y, c.squareLeft + 20, c.squareLeft + 30).empty()) << y;
        // The digits: white strokes brighter than the badge's ground, only between its end pieces.
        const COLORREF ground = PixelOf(image.Get(), left + m_ends / 2 - 4, 74);
        int textLeft = 112, textRight = -1;
        for (int y = 66; y < 83; ++y)
            for (int x = left; x < left + width; ++x) {
                const COLORREF p = PixelOf(image.Get(), x, y);
                if (GetRValue(p) > GetRValue(ground) + 4 && GetGValue(p) > GetGValue(ground) + 4
                    && GetBValue(p) > GetBValue(ground) + 2) {
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
            }
        ASSERT_LE(textLeft, textRight) << "no digits drawn";
        EXPECT_GE(textLeft, left + m_ends / 2);
        EXPECT_LT(textRight, left + width - m_ends / 2);
        EXPECT_GE(textRight - textLeft + 1, 4 + 6 * (c.digits - 1));
        // It reads the selected count, not the number of pictures drawn.
        const RECT first { c.squareLeft, 50, c.squareLeft + 50, 100 };
        EXPECT_TRUE(SameBadge(image.Get(), first, c.selected));
        if (c.selected > 4) {
            EXPECT_FALSE(SameBadge(image.Get(), first, 4));
        }
    }
}

TEST_F(DragBadgeTest, OnePhotoOrMissingBadgePicturesDrawNoBadge)
{
    GdiObject<HBITMAP> one = Compose(3, 1);
    ASSERT_NE(one.Get(), nullptr);
    // The one photo, 3 px right: its whole picture is the photo.
    for (int y : { 66, 74, 82 })
        EXPECT_TRUE(OffCellColumns(one.Get(), y, 15, 65).empty()) << y;

    XamlUi::ZipManager::ReleaseInstance(); // no package: no badge pictures
    GdiObject<HBITMAP> many = Compose(5, 5);
    ASSERT_NE(many.Get(), nullptr);
    for (int y : { 66, 74, 82 })
        EXPECT_TRUE(OffCellColumns(many.Get(), y, 24, 74).empty()) << y;
}

} // namespace
