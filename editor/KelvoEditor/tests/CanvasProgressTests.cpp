#include "CanvasProgress.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace editor::test {
namespace {

// Widths of the painted images: backgrounds 8/1/8, caption 34, each bar 3/1/3.
constexpr ProgressImageWidths kWidths { 8, 1, 8, 34, 3, 1, 3, 3, 1, 3 };
constexpr RECT kClient { 0, 0, 400, 300 };

std::vector<ProgressPiece> Of(const std::vector<ProgressPiece>& pieces, int image)
{
    std::vector<ProgressPiece> out;
    std::copy_if(pieces.begin(), pieces.end(), std::back_inserter(out), [image](const ProgressPiece& p) { return p.image == image; });
    return out;
}

int Covered(const std::vector<ProgressPiece>& pieces)
{
    int sum = 0;
    for (const ProgressPiece& p : pieces)
        sum += p.width;
    return sum;
}

TEST(CanvasProgressTest, TheBoxSitsCentredAboveTheBottomWithItsBackgroundAndEmptyBar)
{
    // Effect style: 163 wide, x0 = (400 − 163) / 2 = 118, y0 = 300 − 43 = 257.
    const auto pieces = LayoutProgress(kClient, 0, 0, kWidths);
    EXPECT_EQ(Of(pieces, kProgressBackLeft), (std::vector<ProgressPiece> { { kProgressBackLeft, 118, 257, 8 } }));
    EXPECT_EQ(Of(pieces, kProgressBackRight), (std::vector<ProgressPiece> { { kProgressBackRight, 273, 257, 8 } }));
    const auto middle = Of(pieces, kProgressBackMiddle);
    ASSERT_EQ(middle.size(), 147u);
    EXPECT_EQ(middle.front().x, 126);
    EXPECT_EQ(middle.back().x, 272);
    EXPECT_EQ(Of(pieces, kProgressCaption), (std::vector<ProgressPiece> { { kProgressCaption, 131, 267, 34 } }));
    // The bar runs from 131 + 34 + 6 = 171 to 118 + 163 − 13 = 268 at y 270.
    EXPECT_EQ(Of(pieces, kProgressOffLeft), (std::vector<ProgressPiece> { { kProgressOffLeft, 171, 270, 3 } }));
    EXPECT_EQ(Of(pieces, kProgressOffRight), (std::vector<ProgressPiece> { { kProgressOffRight, 265, 270, 3 } }));
    EXPECT_EQ(Covered(Of(pieces, kProgressOffMiddle)), 91);
    EXPECT_TRUE(Of(pieces, kProgressOnLeft).empty()) << "nothing filled at 0";
    // The drive's styles are 205 wide: x0 = 97.
    EXPECT_EQ(Of(LayoutProgress(kClient, 1, 0, kWidths), kProgressBackLeft)[0].x, 97);
    EXPECT_EQ(Of(LayoutProgress(kClient, 2, 0, kWidths), kProgressBackRight)[0].x, 97 + 205 - 8);
}

TEST(CanvasProgressTest, TheFilledBarGrowsThroughItsLeftMiddleAndRightPieces)
{
    // Bar length 97; fill = percent × 97 / 100.
    const struct {
        int percent;
        int left, right, middle;
    } cases[] = {
        { 1, 0, 0, 0 }, // 0.97: less than one column of the left piece
        { 3, 2, 0, 0 }, // 2.91: the left piece cut
        { 4, 3, 0, 0 }, // 3.88: the left piece whole, 0.88 left over
        { 50, 3, 0, 45 }, // 48.5: the middle from 174 over 45 columns
        { 97, 3, 0, 91 }, // 94.09: gap 2.91 leaves 0.09 of the right piece, no whole column
        { 99, 3, 2, 91 }, // 96.03
    };
    for (const auto& c : cases) {
        const auto pieces = LayoutProgress(kClient, 0, c.percent, kWidths);
        const auto left = Of(pieces, kProgressOnLeft);
        ASSERT_EQ(left.size(), 1u) << c.percent;
        EXPECT_EQ(left[0].x, 171) << c.percent;
        EXPECT_EQ(left[0].width, c.left) << c.percent;
        const auto right = Of(pieces, kProgressOnRight);
        EXPECT_EQ(Covered(right), c.right) << c.percent;
        if (!right.empty()) {
            EXPECT_EQ(right[0].x, 265) << c.percent;
        }
        const auto middle = Of(pieces, kProgressOnMiddle);
        EXPECT_EQ(Covered(middle), c.middle) << c.percent;
        if (!middle.empty()) {
            EXPECT_EQ(middle.front().x, 174) << c.percent;
        }
    }
}

TEST(CanvasProgressTest, ImagesWithoutWidthOrABoxWiderThanTheClientDrawNothingEndless)
{
    ProgressImageWidths none {};
    const auto pieces = LayoutProgress(kClient, 0, 50, none);
    EXPECT_TRUE(Of(pieces, kProgressBackMiddle).empty());
    EXPECT_TRUE(Of(pieces, kProgressOffMiddle).empty());
    // A client narrower than the box puts it partly left of the client; the layout still ends.
    EXPECT_FALSE(LayoutProgress({ 0, 0, 20, 10 }, 0, 50, kWidths).empty());
}

TEST(CanvasProgressTest, EachStyleHasItsImages)
{
    EXPECT_EQ(std::u16string(ProgressImagePath(0, kProgressCaption)), u"/Assets/Images/editor/editwnd/img_layer_text_01.png");
    EXPECT_EQ(std::u16string(ProgressImagePath(1, kProgressCaption)), u"/Assets/Images/editor/editwnd/Stovia/img_later_text_03.png");
    EXPECT_EQ(std::u16string(ProgressImagePath(2, kProgressCaption)), u"/Assets/Images/editor/editwnd/img_later_text_02.png");
    EXPECT_EQ(std::u16string(ProgressImagePath(2, kProgressOnMiddle)), u"/Assets/Images/editor/editwnd/Stovia/img_layer_ProgressBar_on_m.png");
    EXPECT_EQ(ProgressImagePath(0, kProgressImageCount), nullptr);
}

} // namespace
} // namespace editor::test
