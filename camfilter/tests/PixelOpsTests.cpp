/*
 * Pins the byte-level image operations and the tone tables to small inputs whose results can be
 * worked out by hand. Each test builds its own buffers, runs an operation and compares the output,
 * so no test hands pixels to another. Integer steps are compared exactly, because truncation is
 * part of the expected result. A tolerance is given where a colour round trip, the edge-keeping
 * filter or a curve approximation may move a level or so.
 */
#include "PixelOps.h"
#include "ToneCurve.h"

#include <gtest/gtest.h>

#include <vector>

namespace camfilter {
namespace {

std::vector<uint8_t> Plane(int32_t w, int32_t h, uint8_t v)
{
    return std::vector<uint8_t>(static_cast<size_t>(w) * h, v);
}

TEST(BoxBlurPlane, WhitePlaneLosesOneLevelPerPassWhereTheWindowIsWhole)
{
    // Window 3: 765 × 21845 >> 16 = 254 after rows, 253 after columns; two-sample windows keep 255.
    auto plane = Plane(5, 5, 255);
    // Source and destination are one buffer, so this also covers in-place use, where a pass must
    // not read samples it has already replaced. Corners stay 255 because both their windows hold
    // two samples; the other edge samples lose a level only in the pass whose window is whole.
    BoxBlurPlane(plane.data(), plane.data(), 5, 5, 5, 5, 2);
    const uint8_t expected[5][5] = {
        { 255, 254, 254, 254, 255 },
        { 254, 253, 253, 253, 254 },
        { 254, 253, 253, 253, 254 },
        { 254, 253, 253, 253, 254 },
        { 255, 254, 254, 254, 255 },
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(plane[y * 5 + x], expected[y][x]) << x << "," << y;
}

TEST(BoxBlurPlane, SizeOneAveragesWithTheRightHandNeighbour)
{
    // (0 + 100) / 2 = 50 and (100 + 200) / 2 = 150. The last sample has no neighbour, so its
    // window shrinks to itself and 200 stays.
    std::vector<uint8_t> row = { 0, 100, 200 };
    BoxBlurPlane(row.data(), row.data(), 3, 1, 3, 3, 1);
    EXPECT_EQ(row, (std::vector<uint8_t> { 50, 150, 200 }));

    auto white = Plane(4, 4, 255);
    BoxBlurPlane(white.data(), white.data(), 4, 4, 4, 4, 1);
    EXPECT_EQ(white, Plane(4, 4, 255));
}

TEST(BoxBlurPlane, WindowsLargerThanThePlaneStayInside)
{
    struct Case {
        int32_t w, h, size;
    };
    for (const Case c :
        { Case { 1, 1, 49 }, Case { 1, 7, 49 }, Case { 7, 1, 49 }, Case { 3, 2, 255 }, Case { 5, 3, 4 } }) {
        auto plane = Plane(c.w, c.h, 90);
        BoxBlurPlane(plane.data(), plane.data(), c.w, c.h, c.w, c.w, c.size);
        // Each window averages only samples inside the plane, so a flat plane
        // loses at most one level a pass to the truncated reciprocal.
        for (uint8_t v : plane)
            EXPECT_GE(v, 88) << c.w << "x" << c.h;
    }
}

TEST(BoxBlurRgb, WindowOfOneKeepsTheSourceAndBordersAverageInside)
{
    std::vector<uint8_t> rgb = { 10, 20, 30, 40, 50, 60 };
    std::vector<uint8_t> out(6);
    BoxBlurRgb(out.data(), rgb.data(), 2, 1, 6, 6, 0);
    EXPECT_EQ(out, rgb);
    // k = 1: the pixel and the one after it; the last pixel averages itself alone.
    BoxBlurRgb(out.data(), rgb.data(), 2, 1, 6, 6, 1);
    EXPECT_EQ(out, (std::vector<uint8_t> { 25, 35, 45, 40, 50, 60 }));
}

// Multiplier and shift stand in for a division by the weight sum, (r + 1)². Radius 1 gives 512 /
// 2048 = 1/4, and radius 2 gives 456 / 4096, close to 1/9. The two tables must change together,
// since an entry in one means nothing without its partner.
TEST(StackBlur, TablesStartAndEndAsPublished)
{
    const uint32_t multipliers[] = { 512, 512, 456, 512, 328, 456, 335, 512, 405, 328 };
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(StackBlurMultiplier(r), multipliers[r]) << r;
    const uint32_t shifts[] = { 9, 11, 12, 13, 13, 14, 14, 15 };
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(StackBlurShift(r), shifts[r]) << r;
    EXPECT_EQ(StackBlurShift(180), 23u);
    for (int r = 181; r <= 254; ++r)
        EXPECT_EQ(StackBlurShift(r), 24u) << r;
    EXPECT_EQ(StackBlurMultiplier(254), 259u);
}

TEST(StackBlur, RadiusZeroLeavesTheDestinationAndFlatStaysFlat)
{
    // Different fills, 77 and 5, tell an untouched destination from a copied one. Radius 0 writes
    // no output, so a caller who wants a plain copy must make it separately.
    std::vector<uint8_t> src(4 * 3 * 3, 77), dst(4 * 3 * 3, 5);
    StackBlurRgb(dst.data(), src.data(), 4, 3, 12, 12, 0);
    EXPECT_EQ(dst, std::vector<uint8_t>(36, 5));
    for (int radius : { 1, 5, 16, 180 }) {
        StackBlurRgb(dst.data(), src.data(), 4, 3, 12, 12, radius);
        EXPECT_EQ(dst, src) << radius;
    }
}

TEST(StackBlur, SmoothsAStepSymmetrically)
{
    std::vector<uint8_t> row(9 * 3, 0);
    for (int c = 0; c < 3; ++c)
        row[4 * 3 + c] = 255;
    std::vector<uint8_t> out(row.size());
    StackBlurRgb(out.data(), row.data(), 9, 1, 27, 27, 1);
    // Weights 1, 2, 1 over 4 with the table multiply: 255 × 2 × 512 >> 11 = 127, 255 × 512 >> 11 = 63.
    EXPECT_EQ(out[4 * 3], 127);
    EXPECT_EQ(out[3 * 3], 63);
    EXPECT_EQ(out[5 * 3], 63);
    EXPECT_EQ(out[2 * 3], 0);
}

TEST(PackRgbRows, RoundTripKeepsPixelsAndFlipsWithNegativeHeights)
{
    const int32_t w = 3, h = 2;
    // i × 7 + 1 runs from 1 to 162 over the 24 bytes without wrapping, so every byte is distinct
    // and a swapped channel or row shows up.
    std::vector<uint8_t> surface(w * 4 * h);
    for (size_t i = 0; i < surface.size(); ++i)
        surface[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> packed(w * 3 * h);
    // Packing drops the fourth byte of each pixel and reverses the first three, so packed byte 0
    // comes from surface byte 2. The destination stride comes before the source stride.
    PackRgbRows(packed.data(), surface.data(), w, h, w * 3, w * 4);
    EXPECT_EQ(packed[0], surface[2]);
    EXPECT_EQ(packed[2], surface[0]);

    std::vector<uint8_t> flipped(w * 3 * h);
    PackRgbRows(flipped.data(), surface.data(), w, -h, w * 3, w * 4);
    EXPECT_EQ(flipped[3 * w], surface[2]); // source row 0 went to destination row 1

    // Unpacking with a negative height flips a second time and so restores the row order. 0xEE
    // does not occur in the surface, so a fourth byte copied from there would show.
    std::vector<uint8_t> back(surface.size(), 0xEE);
    UnpackRgbRows(back.data(), flipped.data(), w, -h, w * 4, w * 3);
    for (size_t i = 0; i < surface.size(); ++i) {
        if (i % 4 == 3)
            EXPECT_EQ(back[i], 0xEE); // the fourth byte keeps its value
        else
            EXPECT_EQ(back[i], surface[i]);
    }
}

TEST(ResizeImage, EqualFourChannelSizesCopyButOneChannelResamples)
{
    FilterImage four = InitImage(2, 2, 4);
    for (int i = 0; i < 16; ++i)
        four.pixels[i] = static_cast<uint8_t>(i * 13);
    FilterImage fourOut = InitImage(2, 2, 4);
    ResizeImage(four, fourOut);
    EXPECT_TRUE(std::equal(four.pixels, four.pixels + 16, fourOut.pixels));

    FilterImage one = InitImage(2, 1, 1);
    one.pixels[0] = 0;
    one.pixels[1] = 255;
    FilterImage oneOut = InitImage(2, 1, 1);
    // The sizes are equal here too, yet the samples are interpolated. The step is (2 − 1) / 2 =
    // 0.5, so output 1 falls at 127.5, which is cut to 127.
    ResizeImage(one, oneOut);
    // Steps of (size − 1) / size: the second sample sits half-way.
    EXPECT_EQ(oneOut.pixels[0], 0);
    EXPECT_EQ(oneOut.pixels[1], 127);
}

TEST(ResizeImage, ThreeChannelsKeepChannelOrderAndSingleRowSourcesStayInside)
{
    FilterImage src = InitImage(1, 1, 3);
    src.pixels[0] = 10;
    src.pixels[1] = 20;
    src.pixels[2] = 30;
    // A source one pixel wide and high gives a step of (1 − 1) / size = 0, so all outputs sit on
    // that pixel. Interpolation must not read a neighbour to the right or below, which would lie
    // outside the buffer.
    FilterImage dst = InitImage(3, 2, 3);
    ResizeImage(src, dst);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(dst.pixels[i * 3], 10);
        EXPECT_EQ(dst.pixels[i * 3 + 2], 30);
    }
    FilterImage mask = InitImage(1, 1, 1);
    mask.pixels[0] = 200;
    FilterImage bigger = InitImage(4, 3, 1);
    ResizeImage(mask, bigger);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(bigger.pixels[i], 200);
}

TEST(ColourSpace, GreyRangeAndYccRoundTrip)
{
    const uint8_t white[3] = { 255, 255, 255 }, black[3] = { 0, 0, 0 };
    uint8_t g = 0;
    // Grey runs from 16 to 235, so code that reads it must not expect black at 0 or white at 255.
    RgbToGray(white, &g, 1, 1, 3, 1);
    EXPECT_EQ(g, 235);
    RgbToGray(black, &g, 1, 1, 3, 1);
    EXPECT_EQ(g, 16);

    const uint8_t colour[3] = { 200, 100, 50 };
    uint8_t ycc[3], rgb[3];
    RgbToYcc(colour, ycc, 1, 1);
    YccToRgb(ycc, rgb, 1, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rgb[i], colour[i], 3);
}

TEST(ScaleOps, BrightnessAndContrastFollowTheFixedPointFactor)
{
    FilterImage image = InitImage(4, 1, 1);
    // 212 and 213 lie on either side of the step to 255. A factor of 1.2 becomes 307 in 1/256
    // units: 307 × 212 >> 8 = 254 and 307 × 213 >> 8 = 255.
    const uint8_t values[4] = { 0, 100, 212, 213 };
    std::copy(values, values + 4, image.pixels);
    ScaleBrightness(image, image, 1.2f);
    EXPECT_EQ(image.pixels[1], (307 * 100) >> 8);
    EXPECT_EQ(image.pixels[2], 254);
    EXPECT_EQ(image.pixels[3], 255);

    // The brightness call wrote over its own input, so the values are loaded again. Contrast adds
    // the scaled distance from 128 to the sample: at 0.5, 100 becomes 100 − 14 = 86 and 213
    // becomes 213 + 42 = 255.
    std::copy(values, values + 4, image.pixels);
    ScaleContrast(image, image, 0.5f);
    EXPECT_EQ(image.pixels[0], 0); // −64, clamped
    EXPECT_EQ(image.pixels[1], 100 + ((128 * -28) >> 8));
    EXPECT_EQ(image.pixels[3], 213 + ((128 * 85) >> 8));

    FilterImage other = InitImage(3, 1, 1);
    other.pixels[0] = 9;
    ScaleBrightness(image, other, 2.0f); // sizes differ: nothing happens
    EXPECT_EQ(other.pixels[0], 9);
}

// A blend works out a mixed value for a channel, then applies ((mixed − base) × opacity + base ×
// 256) >> 8. Opacity 255 is therefore 255/256, not the whole: normal with base 100 and layer 200
// gives (100 × 255 + 100 × 256) >> 8 = 199, one short of the layer.
TEST(Blends, TableOfHandComputedSteps)
{
    using Blend = void (*)(int32_t*, int32_t*, int32_t*, int32_t, int32_t, int32_t, int32_t);
    struct Case {
        const char* name;
        Blend blend;
        int32_t base, colour, opacity, expected;
    };
    // Exclusion of 10 and 29 mixes to 37, and opacity 77 gives (27 × 77 + 2560) >> 8 = 18. Linear
    // burn of 120 and 204 mixes to 120 + 204 − 255 = 69, and opacity 50 gives (−51 × 50 + 30720)
    // >> 8 = 110. With base 40 the sum is under 255, so the mix is 0 and only the base's share,
    // 206/256, is left.
    const Case cases[] = {
        { "normal full", BlendNormal, 100, 200, 255, (100 * 255 + 100 * 256 - 100 * 255 + 100 * 255) >> 8 },
        { "normal none", BlendNormal, 100, 200, 0, 100 },
        { "overlay opacity 0", BlendOverlay, 77, 200, 0, 77 },
        { "overlay base 0", BlendOverlay, 0, 200, 255, 0 },
        { "overlay dark", BlendOverlay, 64, 100, 255, ((((2 * 64 * 100) >> 8) - 64) * 255 + 64 * 256) >> 8 },
        { "multiply", BlendMultiply, 200, 128, 255, ((((128 * 200 * 257) >> 16) - 200) * 255 + 200 * 256) >> 8 },
        { "add saturates", BlendAdd, 200, 100, 255, ((255 - 200) * 255 + 200 * 256) >> 8 },
        { "add white over mask 255", BlendAdd, 100, 255, 255, 254 },
        { "exclusion black", BlendExclusion, 10, 29, 77, 18 },
        { "pin light dark layer", BlendPinLight, 45, 0, 255, 0 },
        { "linear burn red passes", BlendLinearBurn, 120, 255, 50, 120 },
        { "linear burn green", BlendLinearBurn, 120, 204, 50, 110 },
        { "linear burn dark green", BlendLinearBurn, 40, 204, 50, (206 * 40) >> 8 },
        { "screen self 0", BlendScreen, 0, 0, 255, 0 },
        { "screen self 128", BlendScreen, 128, 128, 255, 191 },
        // Overlay switches at base 128: 127 is still dark, 128 already light.
        { "overlay base 127", BlendOverlay, 127, 200, 255, 197 },
        { "overlay base 128", BlendOverlay, 128, 200, 255, 200 },
        { "overlay base 128 black layer", BlendOverlay, 128, 0, 255, 2 },
        // Products where x*257 >> 16, x / 255 and x >> 8 part ways.
        { "multiply white by white", BlendMultiply, 255, 255, 255, 254 },
        { "multiply 128 by white", BlendMultiply, 128, 255, 255, 127 },
        { "exclusion white by white", BlendExclusion, 255, 255, 255, 1 },
        { "exclusion 128 by 128", BlendExclusion, 128, 128, 255, 128 },
        { "screen 100 by 100", BlendScreen, 100, 100, 255, 160 },
        // Pin light switches at layer 128 and lifts by 2c - 256 above it.
        { "pin light layer 127 caps the base", BlendPinLight, 255, 127, 255, 254 },
        { "pin light layer 200 lifts", BlendPinLight, 100, 200, 255, 143 },
        // Add saturates at 255; at half opacity the saturated value still shows.
        { "add to 254", BlendAdd, 154, 100, 255, 253 },
        { "add past 255, half opacity", BlendAdd, 200, 100, 128, 227 },
        { "linear burn sum 255", BlendLinearBurn, 155, 100, 255, 0 },
        { "linear burn sum 256", BlendLinearBurn, 156, 100, 255, 1 },
        // The frame: opacity 128 is half, 255 leaves 1/256 of the base.
        { "normal half", BlendNormal, 0, 255, 128, 127 },
        { "normal opacity 255", BlendNormal, 255, 0, 255, 0 },
        { "normal opacity 255 keeps a trace", BlendNormal, 0, 255, 255, 254 },
    };
    for (const Case& c : cases) {
        int32_t r = c.base, g = c.base, b = c.base;
        c.blend(&r, &g, &b, c.colour, c.colour, c.colour, c.opacity);
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_EQ(g, c.expected) << c.name;
        EXPECT_EQ(b, c.expected) << c.name;
    }
}

TEST(Bilateral, KeepsStepEdgesAndRefusesOtherChannelCounts)
{
    // A hard step from 20 to 200 in the middle of the plane. Plain averaging would pull the
    // columns beside it far towards each other; here they must stay within two levels.
    const int32_t w = 12, h = 6;
    std::vector<uint8_t> plane(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane[y * w + x] = x < w / 2 ? 20 : 200;
    std::vector<uint8_t> out(plane.size());
    ASSERT_TRUE(BilateralFilter(plane.data(), out.data(), w, h, w, 1, 3, 3, 12.0, 3.0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_NEAR(out[y * w + x], plane[y * w + x], 2) << x << "," << y; // a level a pass at most
    // Half the width at two channels still fits the stride of w bytes, so the refusal comes from
    // the channel count and not from a row overrunning its stride.
    EXPECT_FALSE(BilateralFilter(plane.data(), out.data(), w / 2, h, w, 2, 3, 3, 12.0, 3.0));
}

TEST(PadImageBorder, RepeatsEdgesOrFillsWithTheLowByte)
{
    const uint8_t src[4] = { 1, 2, 3, 4 }; // 2 × 2
    uint8_t dst[16];
    // The 2 × 2 source lands one pixel in from each side of the 4 × 4 destination. A last argument
    // of 0 repeats the nearest edge sample, while −1 fills with its low byte, 255.
    PadImageBorder(src, 2, 2, 2, dst, 4, 4, 4, 1, 1, 1, 0);
    const uint8_t repeated[16] = { 1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4 };
    EXPECT_TRUE(std::equal(dst, dst + 16, repeated));
    PadImageBorder(src, 2, 2, 2, dst, 4, 4, 4, 1, 1, 1, -1);
    const uint8_t filled[16] = { 255, 255, 255, 255, 255, 1, 2, 255, 255, 3, 4, 255, 255, 255, 255, 255 };
    EXPECT_TRUE(std::equal(dst, dst + 16, filled));
}

TEST(ToneCurve, PointCurvesMatchTheirTellingRows)
{
    struct Case {
        const char* name;
        ToneTable table;
        std::vector<std::pair<int, int>> rows;
        int tolerance;
    };
    // Points are input and output pairs in rising input order. Input 64 lies between (43, 41) and
    // (78, 85): 41 + 44 × 21 / 35 = 67.4, stored as 67, which is within one level of the expected
    // 66.
    static constexpr CurvePoint vintageBase[]
        = { { 0, 0 }, { 43, 41 }, { 78, 85 }, { 143, 178 }, { 173, 211 }, { 205, 234 }, { 254, 255 }, { 255, 255 } };
    static constexpr CurvePoint chicLift[]
        = { { 0, 0 }, { 63, 65 }, { 155, 179 }, { 192, 216 }, { 234, 244 }, { 255, 255 } };
    static constexpr CurvePoint clearEdge[]
        = { { 0, 0 }, { 33, 1 }, { 62, 22 }, { 108, 67 }, { 163, 132 }, { 226, 214 }, { 255, 255 } };
    static constexpr CurvePoint toyMaster[] = { { 0, 0 }, { 41, 23 }, { 68, 47 }, { 95, 83 }, { 156, 180 },
        { 183, 213 }, { 211, 235 }, { 254, 255 }, { 255, 255 } };
    static constexpr CurvePoint goldenContrast[] = { { 0, 0 }, { 38, 14 }, { 61, 32 }, { 81, 56 }, { 111, 104 },
        { 154, 179 }, { 178, 212 }, { 202, 234 }, { 233, 249 }, { 255, 255 } };
    static constexpr CurvePoint greyCurve[]
        = { { 0, 0 }, { 20, 0 }, { 38, 32 }, { 98, 120 }, { 199, 254 }, { 200, 255 }, { 255, 255 } };
    static constexpr CurvePoint falling[] = { { 0, 10 }, { 3, 0 } };
    static constexpr CurvePoint risingHalves[] = { { 10, 20 }, { 12, 21 } };
    // The line passes 4.5 at input 1 and 3.5 at input 3. Both halves round up, to 5 and 4,
    // although the curve falls.
    static constexpr CurvePoint fallingHalves[] = { { 0, 5 }, { 4, 3 } };
    // Pairs the listed outputs with inputs 0, 16, 32 and so on. The seventeenth would be 256, past
    // the last eight-bit level, so 255 takes its place.
    auto sixteenths = [](std::initializer_list<int> values) {
        std::vector<std::pair<int, int>> rows;
        int i = 0;
        for (int v : values) {
            rows.push_back({ i == 16 ? 255 : i * 16, v });
            ++i;
        }
        return rows;
    };
    // Straight lines between the points land within a level of the rows each curve is known by.
    const Case cases[] = {
        { "vintage base", CurveFromPoints(vintageBase),
            sixteenths({ 0, 15, 30, 47, 66, 88, 111, 135, 157, 179, 198, 213, 226, 235, 243, 250, 255 }), 1 },
        { "chic lift", CurveFromPoints(chicLift),
            sixteenths({ 0, 16, 32, 49, 67, 86, 106, 126, 147, 166, 184, 201, 216, 228, 238, 247, 255 }), 1 },
        { "vintage red output", LinearLevels(24, 231, 255),
            sixteenths({ 24, 38, 53, 67, 82, 96, 111, 125, 140, 154, 169, 183, 198, 212, 227, 241, 255 }), 0 },
        { "vintage green output", LinearLevels(12, 243, 255),
            sixteenths({ 12, 27, 42, 58, 73, 88, 103, 119, 134, 149, 164, 180, 195, 210, 225, 241, 255 }), 0 },
        { "clear edge", CurveFromPoints(clearEdge), { { 32, 1 }, { 64, 24 }, { 128, 90 }, { 192, 170 }, { 240, 234 } },
            1 },
        { "toy master", CurveFromPoints(toyMaster), { { 32, 17 }, { 128, 136 }, { 224, 242 } }, 1 },
        { "golden contrast", CurveFromPoints(goldenContrast), { { 64, 35 }, { 128, 134 }, { 192, 226 } }, 1 },
        { "grey contrast", CurveFromPoints(greyCurve),
            { { 20, 0 }, { 64, 71 }, { 128, 160 }, { 192, 245 }, { 200, 255 } }, 1 },
        // Exact rows: halves round up, falling segments round toward the nearer level (not
        // toward zero), and inputs outside the points take the nearest end.
        { "falling segment", CurveFromPoints(falling), { { 0, 10 }, { 1, 7 }, { 2, 3 }, { 3, 0 }, { 255, 0 } }, 0 },
        { "rising halves", CurveFromPoints(risingHalves),
            { { 0, 20 }, { 10, 20 }, { 11, 21 }, { 12, 21 }, { 255, 21 } }, 0 },
        { "falling halves", CurveFromPoints(fallingHalves), { { 0, 5 }, { 1, 5 }, { 2, 4 }, { 3, 4 }, { 4, 3 } }, 0 },
    };
    // In the two LinearLevels rows the first argument is the output at 0, and the second is the
    // rise spread over the inputs up to 255: 24 + 231 × 32 / 255 = 52.99 gives 53.
    for (const Case& c : cases)
        for (auto [in, out] : c.rows)
            EXPECT_NEAR(c.table[in], out, c.tolerance) << c.name << " at " << in;
}

} // namespace
} // namespace camfilter
