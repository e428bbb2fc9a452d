/*
 * Checks bitmap effects (blur, sharpen, colour changes and masked blending) against pixel values
 * that can be worked out by hand. The tests build small bitmaps with Flat, some then write a dot
 * or an edge straight into the pixel bytes, run an operation in place and read single pixels back
 * by row and column. One test instead runs the same chain of effects on two copies of a larger
 * picture and compares the raw bytes, to show that the OpenMP thread count does not change the
 * result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <omp.h>

#include "TestImages.h"
#include "ltefx.h"

using namespace imaging_test;

namespace {

LTBITMAP Flat(int32_t w, int32_t h, COLORREF c, int32_t bits = 24)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, bits, ORDER_BGR, nullptr, TOP_LEFT);
    // The alpha of 200 is what ColourOperations looks for afterwards at 32 bits; at 24 bits there
    // is no alpha byte to hold it.
    LtFillBitmap(&b, c, 200);
    return b;
}

} // namespace

TEST(Effects, BlurSpreadsEvenlyAndKeepsFlatAreas)
{
    LTBITMAP flat = Flat(9, 9, RGB(90, 120, 30));
    ASSERT_EQ(LtBlurBitmap(&flat, 2), LT_SUCCESS);
    // At the corner the blur window hangs over the edge, so counting outside pixels as black would
    // darken this one.
    EXPECT_EQ(LtGetPixelColor(&flat, 0, 0), RGB(90, 120, 30));

    LTBITMAP dot = Flat(9, 9, RGB(0, 0, 0));
    dot.Data[size_t(dot.BytesPerLine) * 4 + 4 * 3 + 1] = 225; // green dot in the middle
    ASSERT_EQ(LtBlurBitmap(&dot, 1), LT_SUCCESS);
    // Radius 1 averages 3 x 3 pixels: 225 / 9 = 25 at the dot and at its diagonal neighbour, while
    // row 2 lies two rows away and stays 0.
    EXPECT_EQ(GetGValue(LtGetPixelColor(&dot, 4, 4)), 25);
    EXPECT_EQ(GetGValue(LtGetPixelColor(&dot, 3, 5)), 25);
    EXPECT_EQ(GetGValue(LtGetPixelColor(&dot, 2, 4)), 0);
}

TEST(Effects, SharpenRaisesEdgeContrast)
{
    LTBITMAP b = Flat(8, 4, RGB(100, 100, 100));
    for (int32_t y = 0; y < 4; ++y)
        std::memset(b.Data + size_t(b.BytesPerLine) * y + 4 * 3, 150, 12);
    ASSERT_EQ(LtSharpenBitmap(&b, 900), LT_SUCCESS);
    // The edge runs between columns 3 and 4, so the dark side must get darker and the bright side
    // brighter; column 0 has only equal neighbours and must not move.
    EXPECT_LT(GetRValue(LtGetPixelColor(&b, 1, 3)), 100);
    EXPECT_GT(GetRValue(LtGetPixelColor(&b, 1, 4)), 150);
    EXPECT_EQ(GetRValue(LtGetPixelColor(&b, 1, 0)), 100);
}

TEST(Effects, ColourOperations)
{
    struct Case {
        const char* name;
        std::function<int(LTBITMAP*)> op;
        COLORREF in, out;
    };
    // Expected values by hand: full desaturation gives 0.299 * 200 + 0.587 * 100 = 118.5, so 119.
    // Brightness 200 adds a fifth of 255, so 10 becomes 61 and 250 stops at 255. Contrast 1000
    // doubles the distance from 128: 100 becomes 72, 200 would be 272 and stops at 255, 128 stays.
    const Case cases[] = {
        { "saturation -1000", [](LTBITMAP* b) { return LtChangeSaturation(b, -1000); }, RGB(200, 100, 0),
            RGB(119, 119, 119) },
        { "saturation 0", [](LTBITMAP* b) { return LtChangeSaturation(b, 0); }, RGB(200, 100, 0), RGB(200, 100, 0) },
        { "grey weights", [](LTBITMAP* b) { return LtGrayScaleWeighted(b, 1000, 0, 0); }, RGB(200, 100, 0),
            RGB(200, 200, 200) },
        { "sepia", [](LTBITMAP* b) { return LtTintedGray(b, 500, 300, 200, 350, 100, -100); }, RGB(100, 100, 100),
            RGB(135, 110, 90) },
        { "brightness", [](LTBITMAP* b) { return LtChangeBrightness(b, 200); }, RGB(10, 250, 100), RGB(61, 255, 151) },
        { "contrast", [](LTBITMAP* b) { return LtChangeContrast(b, 1000); }, RGB(100, 200, 128), RGB(72, 255, 128) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t bits : { 24, 32 }) {
            LTBITMAP b = Flat(3, 2, c.in, bits);
            ASSERT_EQ(c.op(&b), LT_SUCCESS);
            uint8_t alpha = 0;
            EXPECT_EQ(LtGetPixelColor(&b, 1, 2, &alpha), c.out);
            if (bits == 32) {
                EXPECT_EQ(alpha, 200); // alpha is left alone
            }
        }
    }
}

TEST(Effects, BlendThroughMaskMixesAndClips)
{
    LTBITMAP dst = Flat(4, 2, RGB(0, 0, 0));
    LTBITMAP src = Flat(4, 2, RGB(255, 255, 255));
    LTBITMAP mask;
    ASSERT_EQ(LtCreateBitmap(&mask, TYPE_CONV, 4, 2, 8, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    for (int32_t x = 0; x < 4; ++x)
        mask.Data[x] = mask.Data[mask.BytesPerLine + x] = uint8_t(x * 85);
    // The 10 x 10 area is larger than the 4 x 2 bitmaps and must be clipped. Mask columns hold 0,
    // 85, 170 and 255, so white over black gives the mask value itself.
    ASSERT_EQ(LtBlendThroughMask(&dst, 0, 0, 10, 10, &src, 0, 0, &mask, 0, 0), LT_SUCCESS);
    EXPECT_EQ(LtGetPixelColor(&dst, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(LtGetPixelColor(&dst, 1, 1), RGB(85, 85, 85));
    EXPECT_EQ(LtGetPixelColor(&dst, 1, 3), RGB(255, 255, 255));
    EXPECT_EQ(LtBlendThroughMask(&dst, 0, 0, 4, 2, &src, 0, 0, &src, 0, 0), LTERR_BPP);
}

TEST(Effects, SameResultWhateverTheThreadCount)
{
    LTBITMAP a = Gradient(900, 700), b;
    LtCopyBitmap(&b, &a);
    omp_set_num_threads(1);
    ASSERT_EQ(LtBlurBitmap(&a, 5), LT_SUCCESS);
    ASSERT_EQ(LtSharpenBitmap(&a, 500), LT_SUCCESS);
    ASSERT_EQ(LtRotateBitmap(&a, 1234, ROTATE_RESIZE | ROTATE_RESAMPLE, 0), LT_SUCCESS);
    omp_set_num_threads(4);
    ASSERT_EQ(LtBlurBitmap(&b, 5), LT_SUCCESS);
    ASSERT_EQ(LtSharpenBitmap(&b, 500), LT_SUCCESS);
    ASSERT_EQ(LtRotateBitmap(&b, 1234, ROTATE_RESIZE | ROTATE_RESAMPLE, 0), LT_SUCCESS);
    // Equal sizes must be settled first, because the comparison below reads a.Size bytes from both
    // buffers.
    ASSERT_EQ(a.Size, b.Size);
    EXPECT_EQ(std::memcmp(a.Data, b.Data, a.Size), 0);
}

TEST(Effects, BlurOfThirtyTwoBitsLeavesAlphaAsItWas)
{
    LTBITMAP b = Flat(5, 5, RGB(0, 0, 0), 32);
    // Only the top row is transparent. If alpha were blurred too, row 1 would drop to (0 + 255 +
    // 255) / 3 = 170.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            b.Data[size_t(b.BytesPerLine) * y + size_t(x) * 4 + 3] = y == 0 ? 0 : 255;
    b.Data[size_t(b.BytesPerLine) * 2 + 2 * 4 + 1] = 90; // green dot in the middle
    ASSERT_EQ(LtBlurBitmap(&b, 1), LT_SUCCESS);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(b.Data[size_t(b.BytesPerLine) * y + size_t(x) * 4 + 3], y == 0 ? 0 : 255) << x << ", " << y;
    EXPECT_EQ(GetGValue(LtGetPixelColor(&b, 2, 2)), 10); // 90 over 9 pixels
    EXPECT_EQ(GetGValue(LtGetPixelColor(&b, 1, 3)), 10);
    EXPECT_EQ(GetGValue(LtGetPixelColor(&b, 0, 0)), 0);
}
