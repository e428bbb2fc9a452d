/*
 * Applies the colour and neighbourhood effects to tiny pictures whose results can be worked out by
 * hand, and checks the exact pixels. Flat makes a one-colour bitmap, Put changes single pixels in
 * it, and LtGetPixelColor reads the outcome by row and column. A last test runs a chain of effects
 * with one thread and with four and demands identical bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <omp.h>

#include "TestImages.h"
#include "ltefx.h"

using namespace imaging_test;

namespace {

// The fill uses alpha 200, neither clear nor opaque, so a 32-bit test can see whether an effect
// disturbed it.
LTBITMAP Flat(int32_t w, int32_t h, COLORREF c, int32_t bits = 24)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, bits, ORDER_BGR, nullptr, TOP_LEFT);
    LtFillBitmap(&b, c, 200);
    return b;
}

// Writes straight into the data, so it needs blue-green-red order, at least 24 bits, rows stored
// from the top and a position inside the picture. Alpha is left alone.
void Put(LTBITMAP& b, int32_t row, int32_t col, COLORREF c)
{
    uint8_t* p = b.Data + size_t(b.BytesPerLine) * row + size_t(col) * (b.BitsPerPixel / 8);
    p[0] = GetBValue(c);
    p[1] = GetGValue(c);
    p[2] = GetRValue(c);
}

// Master stretches 50..150 to 0..255 and Red reverses its channel. For input (100, 100, 150),
// master gives (128, 128, 255), then red turns 128 into 127, which is the result expected in the
// table.
LTLEVELS Levels()
{
    LTLEVELS l;
    l.Master = { 50, 150, 0, 255, 100 };
    l.Red = { 0, 255, 255, 0, 100 };
    return l;
}

// The middle three numbers are percentages of red, green and blue, the last one is added. For
// (100, 50, 20) the warm red is 100 + 5 + 2 - 5 = 102.
const LTMIXCHANNEL kWarmRed { 20, 100, 10, 10, -5 }, kKeepGreen { 20, 0, 100, 0, 0 }, kKeepBlue { 20, 0, 0, 100, 0 };

} // namespace

TEST(EffectsExtra, PixelOperationsOnHandCheckedColours)
{
    struct Case {
        const char* name;
        // A std::function, since the levels cases capture a local variable.
        std::function<int(LTBITMAP*)> op;
        COLORREF in, out;
    };
    const LTLEVELS levels = Levels();
    // Amounts are in thousandths: brightness 200 adds 255 * 0.2 = 51, so 10 becomes 61 and 250
    // stops at 255. Contrast -500 halves the distance to 128, so 200 becomes 164. Red eye replaces
    // red by the mean of green and blue, (40 + 60) / 2 = 50.
    const Case cases[] = {
        { "brightness up clamps", [](LTBITMAP* b) { return LtChangeBrightness(b, 200); }, RGB(10, 250, 100),
            RGB(61, 255, 151) },
        { "brightness down clamps", [](LTBITMAP* b) { return LtChangeBrightness(b, -200); }, RGB(10, 250, 100),
            RGB(0, 199, 49) },
        { "brightness 0", [](LTBITMAP* b) { return LtChangeBrightness(b, 0); }, RGB(10, 250, 100), RGB(10, 250, 100) },
        { "contrast down", [](LTBITMAP* b) { return LtChangeContrast(b, -500); }, RGB(100, 200, 128),
            RGB(114, 164, 128) },
        { "contrast -1000 is flat grey", [](LTBITMAP* b) { return LtChangeContrast(b, -1000); }, RGB(0, 255, 77),
            RGB(128, 128, 128) },
        { "gamma 2", [](LTBITMAP* b) { return LtGammaCorrect(b, 200); }, RGB(64, 0, 255), RGB(128, 0, 255) },
        { "gamma 1", [](LTBITMAP* b) { return LtGammaCorrect(b, 100); }, RGB(64, 1, 254), RGB(64, 1, 254) },
        { "hue 0", [](LTBITMAP* b) { return LtChangeHue(b, 0, 0); }, RGB(200, 100, 0), RGB(200, 100, 0) },
        { "hue 360", [](LTBITMAP* b) { return LtChangeHue(b, 360, 0); }, RGB(200, 100, 0), RGB(200, 100, 0) },
        { "hue 120 turns red green", [](LTBITMAP* b) { return LtChangeHue(b, 120, 0); }, RGB(255, 0, 0),
            RGB(0, 146, 0) },
        { "hue keeps grey", [](LTBITMAP* b) { return LtChangeHue(b, 77, 0); }, RGB(90, 90, 90), RGB(90, 90, 90) },
        { "temperature", [](LTBITMAP* b) { return LtChangeColorTemperature(b, 1000, -1000, 0); }, RGB(100, 100, 100),
            RGB(110, 100, 90) },
        { "levels master then red", [&](LTBITMAP* b) { return LtApplyLevels(b, &levels, LEVELS_MASTER | LEVELS_RED); },
            RGB(100, 100, 150), RGB(127, 128, 255) },
        { "levels red only", [&](LTBITMAP* b) { return LtApplyLevels(b, &levels, LEVELS_RED); }, RGB(200, 100, 7),
            RGB(55, 100, 7) },
        { "warm mix", [](LTBITMAP* b) { return LtMixChannels(b, &kWarmRed, &kKeepGreen, &kKeepBlue, 0); },
            RGB(100, 50, 20), RGB(102, 50, 20) },
        { "invert", [](LTBITMAP* b) { return LtInvertBitmap(b, 0); }, RGB(200, 100, 0), RGB(55, 155, 255) },
        { "red eye darkened", [](LTBITMAP* b) { return LtRemoveRedEye(b, RGB(0, 0, 0), 150, 100, 0); },
            RGB(220, 40, 60), RGB(50, 50, 50) },
        { "red below threshold kept", [](LTBITMAP* b) { return LtRemoveRedEye(b, RGB(0, 0, 0), 150, 100, 0); },
            RGB(140, 20, 20), RGB(140, 20, 20) },
        { "orange kept", [](LTBITMAP* b) { return LtRemoveRedEye(b, RGB(0, 0, 0), 150, 100, 0); }, RGB(230, 130, 20),
            RGB(230, 130, 20) },
        { "noise 0", [](LTBITMAP* b) { return LtAddNoise(b, 0, 0, 0); }, RGB(1, 2, 3), RGB(1, 2, 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both depths must give the same colour, so an effect that steps by a fixed 3 bytes per
        // pixel would fail at 32 bits.
        for (int32_t bits : { 24, 32 }) {
            LTBITMAP b = Flat(3, 2, c.in, bits);
            ASSERT_EQ(c.op(&b), LT_SUCCESS);
            uint8_t alpha = 0;
            EXPECT_EQ(LtGetPixelColor(&b, 1, 2, &alpha), c.out);
            if (bits == 32) {
                EXPECT_EQ(alpha, 200);
            }
        }
    }
}

TEST(EffectsExtra, GreyScaleToEightBits)
{
    LTBITMAP b = Flat(3, 2, RGB(200, 100, 0));
    b.ViewPerspective = BOTTOM_LEFT;
    ASSERT_EQ(LtGrayScaleBitmap(&b, 8), LT_SUCCESS);
    EXPECT_EQ(b.BitsPerPixel, 8);
    EXPECT_TRUE(b.Palette.empty());
    EXPECT_EQ(b.ViewPerspective, BOTTOM_LEFT);
    // The weights are 0.299, 0.587 and 0.114: 59.8 + 58.7 + 0 = 118.5, rounded to 119.
    EXPECT_EQ(b.Data[0], 119);
    EXPECT_EQ(LtGetPixelColor(&b, 1, 1), RGB(119, 119, 119));
    EXPECT_EQ(LtGrayScaleBitmap(&b, 16), LTERR_BPP);
}

TEST(EffectsExtra, NeighbourhoodOperations)
{
    // Median removes a single bright dot and keeps an edge.
    LTBITMAP dot = Flat(5, 5, RGB(0, 0, 0));
    Put(dot, 2, 2, RGB(255, 255, 255));
    for (int32_t r = 0; r < 5; ++r)
        Put(dot, r, 4, RGB(90, 90, 90));
    // Eight of the nine values in the 3 x 3 window around the dot are black, so the median is
    // black.
    ASSERT_EQ(LtMedianFilter(&dot, 1, 0), LT_SUCCESS);
    EXPECT_EQ(LtGetPixelColor(&dot, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(LtGetPixelColor(&dot, 2, 4), RGB(90, 90, 90));
    EXPECT_EQ(LtMedianFilter(&dot, 17, 0), LTERR_INV_PARAMETER);

    // Mosaic: tiles of 2 take their average, the partial last column its own.
    LTBITMAP m = Flat(3, 2, RGB(0, 0, 0));
    Put(m, 0, 0, RGB(100, 0, 0));
    Put(m, 1, 1, RGB(0, 200, 0));
    Put(m, 0, 2, RGB(0, 0, 40));
    ASSERT_EQ(LtMosaicBitmap(&m, 2, 0), LT_SUCCESS);
    for (auto [r, c] : { std::pair { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 } })
        EXPECT_EQ(LtGetPixelColor(&m, r, c), RGB(25, 50, 0));
    EXPECT_EQ(LtGetPixelColor(&m, 1, 2), RGB(0, 0, 20));
    EXPECT_EQ(LtMosaicBitmap(&m, 0, 0), LTERR_INV_PARAMETER);

    // Auto levels stretch 50..150 to the full range.
    LTBITMAP a = Flat(2, 1, RGB(50, 50, 50));
    Put(a, 0, 1, RGB(150, 150, 150));
    ASSERT_EQ(LtAutoLevels(&a, 0, 0, 0, AUTOLEVEL_LINKED), LT_SUCCESS);
    EXPECT_EQ(LtGetPixelColor(&a, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(LtGetPixelColor(&a, 0, 1), RGB(255, 255, 255));
}

TEST(EffectsExtra, NoiseTouchesOnlyTheChannelAskedWithinItsAmount)
{
    LTBITMAP b = Flat(40, 30, RGB(128, 128, 128));
    // An amount of 100 in 1000 allows a shift of about 25, and channel 2 is green, so red and blue
    // must stay at 128.
    ASSERT_EQ(LtAddNoise(&b, 100, 2, 0), LT_SUCCESS);
    int changed = 0;
    for (int32_t r = 0; r < 30; ++r)
        for (int32_t c = 0; c < 40; ++c) {
            const COLORREF p = LtGetPixelColor(&b, r, c);
            EXPECT_EQ(GetRValue(p), 128);
            EXPECT_EQ(GetBValue(p), 128);
            EXPECT_NEAR(GetGValue(p), 128, 25);
            changed += GetGValue(p) != 128;
        }
    // At least half of the 1200 pixels must move, so noise that hardly does anything fails too.
    EXPECT_GT(changed, 600);
    EXPECT_EQ(LtAddNoise(&b, 1001, 0, 0), LTERR_INV_PARAMETER);
    EXPECT_EQ(LtAddNoise(&b, 10, 4, 0), LTERR_INV_PARAMETER);
}

TEST(EffectsExtra, SameResultWhateverTheThreadCount)
{
    const LTLEVELS levels = Levels();
    auto run = [&](LTBITMAP* b) {
        EXPECT_EQ(LtChangeBrightness(b, 120), LT_SUCCESS);
        EXPECT_EQ(LtChangeContrast(b, 300), LT_SUCCESS);
        EXPECT_EQ(LtChangeSaturation(b, 400), LT_SUCCESS);
        EXPECT_EQ(LtChangeHue(b, 33, 0), LT_SUCCESS);
        EXPECT_EQ(LtGammaCorrect(b, 140), LT_SUCCESS);
        EXPECT_EQ(LtApplyLevels(b, &levels, LEVELS_MASTER), LT_SUCCESS);
        EXPECT_EQ(LtMixChannels(b, &kWarmRed, &kKeepGreen, &kKeepBlue, 0), LT_SUCCESS);
        // Noise is part of the chain on purpose: its values must not depend on which thread
        // handles a row.
        EXPECT_EQ(LtAddNoise(b, 300, 0, 0), LT_SUCCESS);
        EXPECT_EQ(LtMedianFilter(b, 2, 0), LT_SUCCESS);
        EXPECT_EQ(LtMosaicBitmap(b, 7, 0), LT_SUCCESS);
        EXPECT_EQ(LtAutoLevels(b, 0, 50, 50, 0), LT_SUCCESS);
    };
    LTBITMAP a = Gradient(900, 700), b;
    LtCopyBitmap(&b, &a);
    // The thread count outlives this test, so it is remembered here and restored after both runs.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    run(&a);
    omp_set_num_threads(4);
    run(&b);
    omp_set_num_threads(threads);
    // Equal sizes are a condition for the comparison below, which would otherwise read past the
    // smaller buffer.
    ASSERT_EQ(a.Size, b.Size);
    EXPECT_EQ(std::memcmp(a.Data, b.Data, a.Size), 0);
}
