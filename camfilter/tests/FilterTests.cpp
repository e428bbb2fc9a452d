/*
 * Pins the filters' output to fixed numbers on small pictures. The first tests run a plain colour
 * or a pattern through the short entry and look at single pixels, in-place use and picture edges.
 * The LongFormTest fixture calls the long entry with hand-made buffers, so each mask and texture
 * byte is known and a result can be worked out step by step. Two tests call the textured
 * painting's helper functions directly. Some expected values follow from integer arithmetic and
 * must match exactly; others were taken from the running filters or carry a tolerance, so an
 * intended change to a curve means new numbers.
 */
#include "camfilter/FilterRandom.h"
#include "Assets.h"
#include "Filters.h"
#include "PixelOps.h"
#include "TestImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace camfilter {
namespace {

using test::ParamsFor;
using test::Picture;
using test::RunOnColour;

// One uniform picture and the pixel expected of it. The size defaults to a single pixel and the
// position to (0, 0); rows that need a centre, a corner or a groove set both, and x and y must lie
// inside the picture.
struct ColourCase {
    const char* name;
    int32_t index;
    uint8_t in[3];
    int32_t p1;
    int out[3];
    // Above 0, the distance in levels each channel may be off. Below 0, only the first channel is
    // compared, and exactly.
    int tolerance; // 0 where the arithmetic fixes the result
    int32_t width { 1 };
    int32_t height { 1 };
    int32_t x { 0 };
    int32_t y { 0 };
};

// Uniform pictures through the short-form entry; the first (or given) pixel is checked.
const ColourCase kColourCases[] = {
    { "invert", 40, { 10, 20, 30 }, 0, { 245, 235, 225 }, 0 },
    { "vanilla black", 9, { 0, 0, 0 }, 0, { 0, 0, 65 }, 0 },
    { "vanilla white", 9, { 255, 255, 255 }, 0, { 255, 231, 206 }, 0 },
    { "blue inversion half, blue 0", 5, { 10, 20, 0 }, 128, { 10, 20, 127 }, 0 },
    { "blue inversion half, blue 255", 5, { 10, 20, 255 }, 128, { 10, 20, 127 }, 0 },
    { "blue inversion full", 5, { 10, 20, 40 }, 256, { 10, 20, 215 }, 0 },
    { "blue inversion none", 5, { 10, 20, 40 }, 0, { 10, 20, 40 }, 0 },
    // 255 of 256 falls one level short of the full negative; 256 reaches it.
    { "blue inversion 255, blue 0", 5, { 10, 20, 0 }, 255, { 10, 20, 254 }, 0 },
    { "blue inversion 255, blue 40", 5, { 10, 20, 40 }, 255, { 10, 20, 214 }, 0 },
    { "blue inversion full, blue 0", 5, { 10, 20, 0 }, 256, { 10, 20, 255 }, 0 },
    { "blue inversion 1, blue 0", 5, { 10, 20, 0 }, 1, { 10, 20, 0 }, 0 },
    { "grey stretch plain", 3, { 100, 100, 100 }, 0, { 99, 99, 99 }, 0 },
    { "grey stretch 50, grey 63", 3, { 64, 64, 64 }, 50, { 0, 0, 0 }, 0 },
    { "grey stretch 50, grey 192", 3, { 193, 193, 193 }, 50, { 255, 255, 255 }, 0 },
    { "grey stretch 50, grey 128", 3, { 129, 129, 129 }, 50, { 128, 128, 128 }, 0 },
    { "grey contrast white", 18, { 255, 255, 255 }, 0, { 255, 255, 255 }, 0 },
    { "grey contrast black", 18, { 0, 0, 0 }, 0, { 0, 0, 0 }, 0 },
    { "grey contrast row 64", 18, { 65, 65, 65 }, 0, { 71, 71, 71 }, 0 },
    { "grey contrast truncates 126.75", 18, { 128, 128, 128 }, 20, { 157, 157, 157 }, 0 },
    { "grey contrast truncates 129.25", 18, { 130, 130, 130 }, 20, { 161, 161, 161 }, 0 },
    { "grey contrast at 100 stays defined", 18, { 30, 30, 30 }, 100, { 0, 0, 0 }, 0 },
    { "vivid contrast red", 4, { 255, 0, 0 }, 0, { 255, 0, 0 }, 0 },
    { "vivid contrast mid grey", 4, { 128, 128, 128 }, 0, { 128, 128, 128 }, 0 },
    { "cross process black", 44, { 0, 0, 0 }, 0, { 0, 0, 0 }, 0 },
    { "cross process white", 44, { 255, 255, 255 }, 0, { 255, 255, 255 }, 0 },
    { "cross process grey turns blue", 44, { 128, 128, 128 }, 0, { 131, 161, 185 }, 2 },
    { "antique white", 16, { 255, 255, 255 }, 0, { 249, 230, 201 }, 2 },
    { "antique black", 16, { 0, 0, 0 }, 0, { 9, 15, 43 }, 2 },
    { "antique grey", 16, { 128, 128, 128 }, 0, { 159, 156, 152 }, 2 },
    { "golden black", 33, { 0, 0, 0 }, 0, { 0, 0, 0 }, 0 },
    { "golden white", 33, { 255, 255, 255 }, 0, { 254, 236, 214 }, 2 },
    { "golden grey", 33, { 128, 128, 128 }, 0, { 164, 169, 151 }, 2 },
    { "screen tint black", 21, { 0, 0, 0 }, 0, { 52, 0, 0 }, 0 },
    { "vintage black", 36, { 0, 0, 0 }, 0, { 21, 17, 15 }, 2 },
    { "vintage white", 36, { 255, 255, 255 }, 0, { 239, 253, 253 }, 2 },
    // Four straight-line curves in a row can each land a level low, so red comes out 3 below.
    { "vintage grey", 36, { 128, 128, 128 }, 0, { 146, 169, 171 }, 3 },
    { "vintage red", 36, { 255, 0, 0 }, 0, { 194, 50, 58 }, 2 },
    { "chic black", 37, { 0, 0, 0 }, 0, { 0, 0, 0 }, 0, 7, 5, 3, 2 },
    { "chic white", 37, { 255, 255, 255 }, 0, { 255, 255, 255 }, 0, 7, 5, 0, 0 },
    { "chic grey at the spot's centre", 37, { 128, 128, 128 }, 0, { 186, 186, 186 }, 2, 300, 400, 150, 200 },
    { "bling black", 13, { 0, 0, 0 }, 0, { 0, 0, 0 }, 0, 4, 4 },
    { "bling white", 13, { 255, 255, 255 }, 0, { 255, 255, 255 }, 0, 4, 4 },
    { "bling grey 64", 13, { 64, 64, 64 }, 0, { 67, 67, 67 }, 0, 4, 4 },
    { "spotlight centre white", 1, { 255, 255, 255 }, 0, { 255, 255, 255 }, 0 },
    { "spotlight centre grey", 1, { 128, 128, 128 }, 0, { 185, 185, 185 }, 0 },
    { "spotlight beyond reach white", 1, { 255, 255, 255 }, 0, { 253, 253, 253 }, 0, 4, 4, 0, 0 },
    { "spotlight beyond reach grey", 1, { 128, 128, 128 }, 0, { 74, 74, 74 }, 0, 4, 4, 0, 0 },
    { "spotlight black", 1, { 0, 0, 0 }, 0, { 0, 0, 0 }, 0, 6, 3, 1, 2 },
    { "tile inside", 0, { 100, 100, 100 }, 15, { 99, 99, 99 }, 0, 15, 15, 5, 5 },
    { "tile top groove", 0, { 100, 100, 100 }, 15, { 83, 83, 83 }, 0, 15, 15, 5, 0 },
    { "tile light groove", 0, { 100, 100, 100 }, 15, { 123, 123, 123 }, 0, 15, 15, 5, 1 },
    { "tile corner gets both", 0, { 100, 100, 100 }, 15, { 109, 109, 109 }, 0, 15, 15, 0, 0 },
    { "tile right groove", 0, { 100, 100, 100 }, 15, { 83, 83, 83 }, 0, 15, 15, 14, 7 },
    { "tile white stays below 256", 0, { 255, 255, 255 }, 15, { 254, 254, 254 }, 0, 15, 15, 5, 5 },
    { "tile of one pixel", 0, { 100, 100, 100 }, 1, { (((100 * 216) >> 8) * 216 + 10200) >> 8, 0, 0 }, -1 },
    { "soft glow window 1", 2, { 100, 100, 100 }, 0, { 162, 162, 162 }, 0, 3, 3, 1, 1 },
    { "soft glow white", 2, { 255, 255, 255 }, 4, { 255, 255, 255 }, 0, 6, 6, 2, 2 },
    { "clear black", 12, { 0, 0, 0 }, 0, { 0, 0, 0 }, 0, 9, 7, 4, 3 },
    { "toy black in the corner", 19, { 0, 0, 0 }, 0, { 0, 0, 0 }, 0, 320, 320, 0, 0 },
    { "toy white at the centre", 19, { 255, 255, 255 }, 0, { 252, 252, 252 }, 3, 320, 320, 160, 160 },
    { "toy black at the centre", 19, { 0, 0, 0 }, 0, { 0, 0, 19 }, 3, 320, 320, 160, 160 },
    { "local levels turns flat grey black", 47, { 90, 90, 90 }, 0, { 0, 0, 0 }, 0, 6, 5, 2, 2 },
    { "scatter keeps a flat picture", 24, { 40, 50, 60 }, 10, { 40, 50, 60 }, 0, 9, 9, 4, 4 },
    { "scatter keeps a single pixel", 24, { 40, 50, 60 }, 10, { 40, 50, 60 }, 0 },
    // The truncated box blur leaves the inverted grey at 19, so the dodge reaches 254, not quite white.
    { "pencil white with colour dodge stays near white", 31, { 255, 255, 255 }, 1, { 253, 253, 253 }, 2, 8, 6, 3, 3 },
};

// The blue inversion rows fit (blue × (256 − p1) + (255 − blue) × p1) >> 8: blue 40 at 255 gives
// (40 + 54825) >> 8 = 214. The tile rows fit an average by a truncated 65536 / count: 225 pixels
// give 291, and 100 × 225 × 291 >> 16 is 99. A dark groove then gives 99 × 216 >> 8 = 83, a light
// one (99 × 216 + 10200) >> 8 = 123, and a corner does one after the other, 109.
TEST(FilterColours, HandComputedPixels)
{
    for (const ColourCase& c : kColourCases) {
        // Seeded for every case, so that a filter which draws random numbers gives the same pixel
        // whatever cases ran before it.
        SeedFilterRandom(1);
        const int32_t p3 = c.index == kPencilSketch ? 1 : 0;
        const std::vector<int> out
            = RunOnColour(c.index, c.width, c.height, c.in[0], c.in[1], c.in[2], c.p1, 0, p3, c.x, c.y);
        ASSERT_EQ(out.size(), 3u) << c.name;
        // Has to be handled before the loop, since no distance can be within a negative tolerance.
        // In the one-pixel tile the average is exact, 100; the dark groove makes it 84, the light
        // one then 110.
        if (c.tolerance < 0) {
            EXPECT_EQ(out[0], c.out[0]) << c.name;
            continue;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.out[i], c.tolerance) << c.name << " channel " << i;
    }
}

TEST(FilterColours, InvertTwiceAndInPlaceRestoreTheSource)
{
    Picture in(7, 5, 3), out(7, 5, 3);
    in.FillPattern();
    // Taken before the first run, which overwrites the picture. That run inverts in place, the
    // second inverts the result into out, so out must hold these bytes again.
    const auto original = in.bytes;
    CameraFilterParams params = ParamsFor(kInvert, in, in);
    EXPECT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    params = ParamsFor(kInvert, in, out);
    EXPECT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(out.Pixel(x, y)[i], original[y * in.stride + x * 3 + i]);
}

TEST(FilterColours, PerPixelGradesWorkInPlace)
{
    // Each runs once into a separate picture and once onto itself, and both must agree. A filter
    // that reads neighbouring pixels could meet ones already overwritten, and one that draws
    // random numbers would see others in the second run, so neither kind belongs in this list.
    for (int32_t index : { kSpotlightVignette, kGreyStretch, kVividContrast, kBlueInversion, kVanillaTone,
             kClearVignette, kAntiqueTone, kGreyContrast, kToyCamera, kScreenTint, kGoldenTone, kWashedWarm, kVintage,
             kChic, kInvert, kCrossProcess }) {
        Picture in(9, 6), apart(9, 6);
        in.FillPattern(3);
        CameraFilterParams params = ParamsFor(index, in, apart, 20);
        ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone) << index;
        params = ParamsFor(index, in, in, 20);
        ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone) << index;
        EXPECT_EQ(in.bytes, apart.bytes) << "filter " << index;
    }
}

TEST(FilterColours, GreyOutputsStayGrey)
{
    for (int32_t index : { kGreyStretch, kGreyContrast, kPencilSketch, kInkSketch }) {
        Picture in(11, 9), out(11, 9);
        in.FillPattern(5);
        CameraFilterParams params = ParamsFor(index, in, out, 0, 1, 0);
        ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 11; ++x) {
                const uint8_t* p = out.Pixel(x, y);
                EXPECT_EQ(p[0], p[1]) << index;
                EXPECT_EQ(p[1], p[2]) << index;
                if (index == kInkSketch) {
                    EXPECT_TRUE(p[0] == 0 || p[0] == 32 || p[0] == 255) << int(p[0]);
                }
            }
    }
}

// The toy camera's curves at their middle points (the end points above do not see a curve
// point moved by one): values of the filter as built, at the centre of a 320 × 320 picture.
TEST(FilterColours, ToyCameraCurvesInTheirMiddle)
{
    struct Case {
        uint8_t in[3];
        int out[3];
    };
    const Case cases[] = {
        { { 97, 255, 26 }, { 124, 252, 39 } },
        { { 163, 128, 229 }, { 212, 161, 244 } },
        { { 252, 10, 128 }, { 252, 7, 165 } },
        { { 60, 200, 60 }, { 63, 237, 76 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]));
        // The filter depends on the place in the picture, as its corner and centre rows in the
        // table above show, so the colour is read at the same centre point, (160, 160), as there.
        Picture in(320, 320), out(320, 320);
        in.Fill(c.in[0], c.in[1], c.in[2]);
        CameraFilterParams params = ParamsFor(kToyCamera, in, out);
        ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
        const uint8_t* p = out.Pixel(160, 160);
        EXPECT_EQ((std::vector<int> { p[0], p[1], p[2] }), (std::vector<int> { c.out[0], c.out[1], c.out[2] }));
    }
}

TEST(FilterEdges, ClippedTilesAverageOnlyTheirOwnPixels)
{
    // 20 columns of tiles of 15: the second tile holds 5 columns (75 pixels, factor 873).
    Picture in(20, 15), out(20, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            std::fill_n(in.Pixel(x, y), 3, x < 15 ? 100 : 200);
    CameraFilterParams params = ParamsFor(kTileMosaic, in, out, 15);
    ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    // 65536 / 75 is 873 in whole numbers, and 200 × 75 × 873 >> 16 is 199, one below the true
    // average; the 99 of the next line comes about the same way with 225 pixels.
    EXPECT_EQ(out.Pixel(17, 7)[0], (200 * 75 * (65536 / 75)) >> 16);
    EXPECT_EQ(out.Pixel(7, 7)[0], 99);
    // The clipped tile keeps its left groove, and its right one lies outside the picture.
    EXPECT_EQ(out.Pixel(15, 7)[0], ((199 * 216 + 10200) >> 8));
    // A full tile would have its right groove in column 29; column 19 is merely where the picture
    // ends and keeps the plain 199. In column 15 the light groove gives (42984 + 10200) >> 8 =
    // 207.
    EXPECT_EQ(out.Pixel(19, 7)[0], 199);
}

TEST(FilterEdges, TileLargerThanThePictureAveragesItAll)
{
    // One tile of 300 × 300 pixels: more than the 16.16 reciprocal can hold.
    Picture in(300, 300), out(300, 300);
    in.Fill(80, 160, 240);
    CameraFilterParams params = ParamsFor(kTileMosaic, in, out, 400);
    ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    // 300 × 300 is 90000 pixels, and 65536 / 90000 is 0 in whole numbers, which would turn the
    // whole tile black; the exact 80 and 240 show that such a tile is averaged without that
    // reciprocal.
    EXPECT_EQ(out.Pixel(150, 150)[0], 80);
    EXPECT_EQ(out.Pixel(150, 150)[2], 240);
    params.p1 = 0;
    EXPECT_EQ(RunCameraFilter(&params), kCameraFilterBadArguments);
}

TEST(FilterEdges, LocalLevelsClipsTheWholeShareToBlack)
{
    Picture in(9, 8), out(9, 8);
    in.FillPattern(6);
    // The share goes in p2, with 10000 for all of the picture: the level that then counts as black
    // is the brightest one, so every pixel ends at 0.
    CameraFilterParams params = ParamsFor(kRegionLevels, in, out, 0, 10000);
    ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    EXPECT_EQ(out.bytes, std::vector<uint8_t>(out.bytes.size(), 0));
    // Past the whole image no level reaches the threshold: the brightest present is taken.
    params.p2 = 20000;
    ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    EXPECT_EQ(out.bytes, std::vector<uint8_t>(out.bytes.size(), 0));
    // The default share keeps a varied picture's highlights.
    params.p2 = 0;
    ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    // out still held zeros from the run before, so a level above 200 must have been written by
    // this one.
    EXPECT_GT(*std::max_element(out.bytes.begin(), out.bytes.end()), 200);
}

class LongFormTest : public ::testing::Test {
protected:
    // Calls the long entry with as many buffers as the list holds, the first as buffer1 and so on;
    // entries past the fifth are ignored, and slots without an entry keep the struct's defaults. A
    // short or empty list is thus how a test leaves images out. p3 is 0 throughout, and p1 to p3
    // are passed as addresses of locals that end with this call.
    static int32_t Run(int32_t index, const Picture& in, Picture& out, std::vector<std::vector<uint8_t>>& buffers,
        int32_t p1 = 0, int32_t p2 = 0)
    {
        int32_t p3 = 0;
        CameraFilterParamsEx params;
        params.index = index;
        params.source = const_cast<uint8_t*>(in.bytes.data());
        params.destination = out.bytes.data();
        params.width = in.width;
        params.height = in.height;
        params.sourceStride = in.stride;
        params.destinationStride = out.stride;
        params.p1 = &p1;
        params.p2 = &p2;
        params.p3 = &p3;
        uint8_t** slots[5] = { &params.buffer1, &params.buffer2, &params.buffer3, &params.buffer4, &params.buffer5 };
        for (size_t i = 0; i < buffers.size() && i < 5; ++i)
            *slots[i] = buffers[i].data();
        return RunCameraFilterEx(&params);
    }

    // Builds a buffer of the picture's width and height with one value throughout. Rows follow
    // each other without padding, whatever the picture's stride; masks take one channel, colour
    // images three.
    static std::vector<uint8_t> Flat(const Picture& p, int32_t channels, uint8_t v)
    {
        return std::vector<uint8_t>(static_cast<size_t>(p.width) * p.height * channels, v);
    }
};

TEST_F(LongFormTest, HeartBokehKeepsBlackWhereThePatternIsBlack)
{
    Picture in(5, 4), out(5, 4);
    in.Fill(0, 0, 0);
    // In order: dodge, added hearts, overlay texture and corner mask. Only the hearts are 0 here:
    // the other steps scale or curve a channel and leave 0 where it is, so hearts alone could
    // light a black picture.
    std::vector<std::vector<uint8_t>> buffers = { Flat(in, 3, 200), Flat(in, 3, 0), Flat(in, 3, 129), Flat(in, 1, 40) };
    ASSERT_EQ(Run(kHeartBokeh, in, out, buffers), kCameraFilterDone);
    EXPECT_EQ(out.bytes, std::vector<uint8_t>(out.bytes.size(), 0));
}

// One pixel through the five steps, worked by hand. Red 100: the corner curve gives 41, the
// blend at opacity (255 × 179) >> 8 = 178 gives 58, the tone curve 55, the dodge by 127 + 1
// gives 110, adding 10 gives 119 (120 at opacity 255), the overlay with 128 keeps 119. Green
// 200: 132, 152, 150, 150 (dodge by 256), 150, then the light branch of the overlay with 64
// gives 99. Blue 50: 19, 28, 13, 52, 251, 253. Under a white mask byte the corner step is off.
TEST_F(LongFormTest, HeartBokehStepsOfOnePixel)
{
    Picture in(2, 1), out(2, 1);
    in.Fill(100, 200, 50);
    // Both pixels get the same dodge, heart and texture bytes and differ only in the mask, 0 and
    // 255, so 119 against 209 in red is the work of the corner step.
    std::vector<std::vector<uint8_t>> buffers
        = { { 127, 255, 63, 127, 255, 63 }, { 10, 0, 200, 10, 0, 200 }, { 128, 64, 200, 128, 64, 200 }, { 0, 255 } };
    ASSERT_EQ(Run(kHeartBokeh, in, out, buffers), kCameraFilterDone);
    EXPECT_EQ(std::vector<int>(out.bytes.begin(), out.bytes.end()), (std::vector<int> { 119, 99, 253, 209, 161, 254 }));
}

// On a black picture only the hearts and the texture are left: each channel is the heart byte
// added at opacity 255 (h × 255 >> 8), then overlaid with the warm grey texture.
class HeartPatternTest : public LongFormTest {
protected:
    // For h = 200 and w = 64: b is 51000 >> 8 = 199, the light branch gives n = 255 − (2 × 56 ×
    // 191 >> 8) = 172, and the blend (172 × 255 + 199) >> 8 = 172. The blend's sum equals 255 × n
    // + b, so it is never negative when shifted.
    static int Expected(int h, int w)
    {
        const int b = (h * 255) >> 8;
        const int n = b < 128 ? (2 * b * w) >> 8 : 255 - ((2 * (255 - b) * (255 - w)) >> 8);
        return std::clamp(((n - b) * 255 + b * 256) >> 8, 0, 255);
    }
};

TEST_F(HeartPatternTest, PatternsThreeAndFourAreOneImageMirrored)
{
    const int32_t size = kAssetSize;
    // At the size of the stored images nothing has to be scaled, so output pixels can be compared
    // with stored bytes directly.
    Picture in(size, size), out(size, size);
    in.Fill(0, 0, 0);
    const uint8_t* hearts = HeartBokehPattern(1);
    const uint8_t* warm = WarmGreyTexture();
    for (int32_t p1 : { 3, 4 }) {
        SCOPED_TRACE(p1);
        CameraFilterParams params = ParamsFor(kHeartBokeh, in, out, p1, 0, 0);
        ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
        int lit = 0;
        for (int32_t y = 0; y < size; y += 7)
            for (int32_t x = 0; x < size; x += 5) {
                // Only the hearts are mirrored for p1 = 4, column 0 reading the last column; the
                // texture below keeps its own x in both cases.
                const int32_t from = p1 == 3 ? x : size - 1 - x;
                const uint8_t* h = hearts + (static_cast<size_t>(y) * size + from) * 3;
                const uint8_t* w = warm + (static_cast<size_t>(y) * size + x) * 3;
                // Adds 1 where the heart pixel is not black. The count guards the test itself:
                // samples that all fell on black would agree for any mirroring.
                lit += h[0] + h[1] + h[2] > 0;
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(out.Pixel(x, y)[i], Expected(h[i], w[i])) << x << "," << y << " channel " << i;
            }
        EXPECT_GT(lit, 100) << "the samples meet the hearts";
    }
}

// A 640 x 320 picture keeps the proportions of the pattern: it is made 640 x 640 and rows 160
// to 479 are used.
TEST_F(HeartPatternTest, WidePictureTakesTheMiddleOfASquarePattern)
{
    Picture in(640, 320), out(640, 320);
    in.Fill(0, 0, 0);
    FilterImage stored = DescribeImage(HeartBokehPattern(0), kAssetSize, kAssetSize, 3, kAssetSize * 3);
    FilterImage square = InitImage(640, 640, 3);
    ResizeImage(stored, square);
    FilterImage storedWarm = DescribeImage(WarmGreyTexture(), kAssetSize, kAssetSize, 3, kAssetSize * 3);
    FilterImage warm = InitImage(640, 320, 3);
    // The texture, unlike the hearts, is stretched straight to 640 × 320 without keeping its
    // proportions.
    ResizeImage(storedWarm, warm);
    CameraFilterParams params = ParamsFor(kHeartBokeh, in, out, 1, 0, 0);
    ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    for (int32_t y = 0; y < 320; y += 9)
        for (int32_t x = 0; x < 640; x += 11) {
            const uint8_t* h = square.Row(y + 160) + x * 3;
            const uint8_t* w = warm.Row(y) + x * 3;
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(out.Pixel(x, y)[i], Expected(h[i], w[i])) << x << "," << y << " channel " << i;
        }
}

TEST_F(LongFormTest, BokehLightsUnderWhiteLeakAndZeroMasks)
{
    // Dodge by white keeps c; each zero-mask step takes one level (65535 / 65536); the
    // black screen gives one back.
    Picture in(3, 3), out(3, 3);
    in.Fill(100, 255, 0);
    // In order: light leak, screen image, added lights and two masks. With both masks at 0, red
    // goes 100 − 2 + 1 = 99 and green 255 − 2 + 1 = 254, while blue has nothing to lose and ends
    // at the 1 the screen gives.
    std::vector<std::vector<uint8_t>> buffers
        = { Flat(in, 3, 255), Flat(in, 3, 0), Flat(in, 3, 0), Flat(in, 1, 0), Flat(in, 1, 0) };
    ASSERT_EQ(Run(kBokehLights, in, out, buffers), kCameraFilterDone);
    EXPECT_EQ(out.Pixel(1, 1)[0], 99);
    EXPECT_EQ(out.Pixel(1, 1)[1], 254);
    EXPECT_EQ(out.Pixel(1, 1)[2], 1);

    // Each channel's light is added to that channel at opacity 255: red 99 + 100 gives
    // 99 + ((100 × 255) >> 8) = 198, green 59 + 50 gives 108, blue 1 + 20 gives 20.
    in.Fill(100, 60, 0);
    buffers[2].clear();
    for (int i = 0; i < 9; ++i)
        buffers[2].insert(buffers[2].end(), { 100, 50, 20 });
    ASSERT_EQ(Run(kBokehLights, in, out, buffers), kCameraFilterDone);
    EXPECT_EQ(out.Pixel(1, 1)[0], 198);
    EXPECT_EQ(out.Pixel(1, 1)[1], 108);
    EXPECT_EQ(out.Pixel(1, 1)[2], 20);
}

// The bluesy grade under zero and full masks: every channel of black, grey and white, so a
// channel written from the wrong place or a moved curve point shows. Values of the filter as
// built (black is lifted towards blue; under full masks the overlay with black darkens).
TEST_F(LongFormTest, BluesyVignetteGradesEachChannel)
{
    struct Case {
        const char* name;
        uint8_t in[3];
        // Goes into the first and third buffer; the second stays black in every case.
        uint8_t mask;
        int out[3];
    };
    const Case cases[] = {
        { "white, no mask", { 255, 255, 255 }, 0, { 252, 252, 252 } },
        { "black, no mask", { 0, 0, 0 }, 0, { 13, 26, 113 } },
        { "grey, no mask", { 128, 128, 128 }, 0, { 211, 203, 205 } },
        { "black, full masks", { 0, 0, 0 }, 255, { 0, 0, 0 } },
        { "grey, full masks", { 128, 128, 128 }, 255, { 144, 128, 132 } },
        { "red, full masks", { 200, 40, 90 }, 255, { 202, 0, 88 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture in(2, 2), out(2, 2);
        in.Fill(c.in[0], c.in[1], c.in[2]);
        std::vector<std::vector<uint8_t>> buffers = { Flat(in, 1, c.mask), Flat(in, 1, 0), Flat(in, 1, c.mask) };
        ASSERT_EQ(Run(kBluesyVignette, in, out, buffers), kCameraFilterDone);
        EXPECT_EQ((std::vector<int> { out.Pixel(1, 1)[0], out.Pixel(1, 1)[1], out.Pixel(1, 1)[2] }),
            (std::vector<int> { c.out[0], c.out[1], c.out[2] }));
    }
}

TEST_F(LongFormTest, CrumpledPaperTintAndTornBorder)
{
    Picture in(2, 2), out(2, 2);
    in.Fill(0, 0, 0);
    std::vector<std::vector<uint8_t>> black = { Flat(in, 1, 0) };
    ASSERT_EQ(Run(kCrumpledPaper, in, out, black, 0), kCameraFilterDone);
    EXPECT_EQ(std::vector<int>(out.bytes.begin(), out.bytes.begin() + 3), (std::vector<int> { 18, 22, 36 }));

    // Three unlike channels that all end at 254 show that the torn border covers the picture's own
    // colour; the black picture above left only the tint to see.
    in.Fill(30, 140, 250);
    std::vector<std::vector<uint8_t>> torn = { Flat(in, 1, 255) };
    ASSERT_EQ(Run(kCrumpledPaper, in, out, torn, 20), kCameraFilterDone);
    EXPECT_EQ(std::vector<int>(out.bytes.begin(), out.bytes.begin() + 3), (std::vector<int> { 254, 254, 254 }));
}

TEST_F(LongFormTest, TonedMonoCornersOfTheTone)
{
    Picture in(1, 1), out(1, 1);
    struct Case {
        uint8_t level, mask;
        int expected[3];
        int tolerance;
    };
    const Case cases[] = { { 0, 0, { 0, 0, 0 }, 0 }, { 255, 0, { 255, 255, 249 }, 2 }, { 128, 0, { 183, 161, 142 }, 2 },
        { 255, 255, { 255, 255, 247 }, 2 } };
    for (const Case& c : cases) {
        // Equal channels go in, so any difference between the channels that come out is the tone's
        // own; black alone must stay exact.
        in.Fill(c.level, c.level, c.level);
        std::vector<std::vector<uint8_t>> mask = { Flat(in, 1, c.mask) };
        ASSERT_EQ(Run(kTonedMono, in, out, mask), kCameraFilterDone);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out.bytes[i], c.expected[i], c.tolerance) << int(c.level) << "/" << int(c.mask);
    }
}

TEST_F(LongFormTest, MaskedSoftFocusBlendsByTheMask)
{
    Picture in(6, 5), out(6, 5);
    in.Fill(128, 128, 128);
    // A flat grey is its own blur, and the 150 % saturation keeps grey levels.
    std::vector<std::vector<uint8_t>> soft = { Flat(in, 3, 0) };
    ASSERT_EQ(Run(kMaskedSoftFocus, in, out, soft), kCameraFilterDone);
    EXPECT_EQ(out.Pixel(2, 2)[0], 128);
    // Crisp: contrast 0.3 keeps 128, brightness 1.3 gives 332 × 128 >> 8.
    std::vector<std::vector<uint8_t>> crisp = { Flat(in, 3, 255) };
    ASSERT_EQ(Run(kMaskedSoftFocus, in, out, crisp), kCameraFilterDone);
    EXPECT_EQ(out.Pixel(2, 2)[0], 166);
}

TEST_F(LongFormTest, HatchSketchWithBlankTexturesIsThreeQuartersOfTheEqualisedGrey)
{
    Picture in(10, 8), out(10, 8);
    in.FillPattern(9);
    // Four one-channel textures, all 0, add no hatching, so what remains is the scaled grey. The
    // equalised levels are not worked out here; the test asks for equal channels and the highest
    // level the scaling allows.
    std::vector<std::vector<uint8_t>> blank(4, Flat(in, 1, 0));
    ASSERT_EQ(Run(kHatchSketch, in, out, blank), kCameraFilterDone);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint8_t* p = out.Pixel(x, y);
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[0], p[2]);
            EXPECT_LE(p[0], 191); // (255 × 192) >> 8
        }
}

TEST_F(LongFormTest, TexturedPaintingWithoutStrengthNeedsNoTextures)
{
    Picture in(7, 6), out(7, 6);
    in.FillPattern(4);
    std::vector<std::vector<uint8_t>> none;
    ASSERT_EQ(Run(kTexturedPainting, in, out, none, 0), kCameraFilterDone);
    // The same call is refused at strength 5, since the mix then needs the textures that the empty
    // list leaves out.
    ASSERT_EQ(Run(kTexturedPainting, in, out, none, 5), kCameraFilterBadArguments);
    // Equalised channels brightened by 1.2: the brightest level of each channel lands at 255.
    int brightest = 0;
    for (uint8_t v : out.bytes)
        brightest = std::max<int>(brightest, v);
    EXPECT_EQ(brightest, 255);
}

// The texture mix at strength 10 (C = 0.45, D = 0.6: m = 115, l = 153) and 1 (C = 0.9,
// D = 0.15: m = 230, l = 38), on both sides of the bounds 0..127.
TEST(TexturedPaintingSteps, TextureBlendAtItsBounds)
{
    struct Case {
        // Weights of the plane and of the texture, turned into whole 256ths by cutting off: 0.45 ×
        // 256 = 115.2 becomes 115 and 0.6 × 256 = 153.6 becomes 153. Value 0 under texture 255
        // gives 153 × 255 >> 8 = 152.
        float a, b;
        uint8_t value, texture;
        int expected;
    } cases[] = {
        { 0.45f, 1.05f - 0.45f, 127, 200, ((115 * 127) >> 8) + ((153 * 200) >> 8) }, // 56 + 119
        { 0.45f, 1.05f - 0.45f, 128, 200, 128 }, // above the bounds: times (115 + 153) >> 8 = 1
        { 0.45f, 1.05f - 0.45f, 0, 255, (153 * 255) >> 8 },
        { 0.9f, 1.05f - 0.9f, 127, 255, ((230 * 127) >> 8) + ((38 * 255) >> 8) }, // 114 + 37
        { 0.9f, 1.05f - 0.9f, 255, 0, 255 },
        { 1.0f, 0.0f, 100, 255, 100 },
    };
    for (const Case& c : cases) {
        uint8_t in[2] = { c.value, c.value }, tex[2] = { c.texture, c.texture }, out[2] = { 0, 0 };
        const FilterImage plane = DescribeImage(in, 2, 1, 1, 2);
        const FilterImage texture = DescribeImage(tex, 2, 1, 1, 2);
        FilterImage output = DescribeImage(out, 2, 1, 1, 2);
        // Both bounds count as inside: 0 and 127 are mixed with the texture, 128 is not.
        BlendTexturePlane(plane, c.a, texture, c.b, output, 0, 127);
        EXPECT_EQ(out[1], c.expected) << c.a << " " << int(c.value) << " " << int(c.texture);
    }
    // A plane smaller than the output repeats.
    uint8_t small[1] = { 10 }, tex[4] = { 0, 0, 0, 0 }, out[4] = {};
    // One plane pixel serves all four output columns; at weight 1.0 it comes out as 10 × 256 >> 8
    // = 10.
    const FilterImage plane = DescribeImage(small, 1, 1, 1, 1);
    const FilterImage texture = DescribeImage(tex, 4, 1, 1, 4);
    FilterImage output = DescribeImage(out, 4, 1, 1, 4);
    BlendTexturePlane(plane, 1.0f, texture, 0.0f, output, 0, 127);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int> { 10, 10, 10, 10 }));
}

TEST(TexturedPaintingSteps, ChannelsSplitAndMergeByPosition)
{
    // Two rows of two pixels, padded to a stride of 8.
    uint8_t colour[16] = { 1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0 };
    const FilterImage source = DescribeImage(colour, 2, 2, 3, 8);
    FilterImage p0 = InitImage(2, 2, 1), p1 = InitImage(2, 2, 1), p2 = InitImage(2, 2, 1);
    FilterImage* planes[3] = { &p0, &p1, &p2 };
    SplitChannels(source, planes);
    // Reading four bytes in a row relies on single-channel planes of width 2 being stored without
    // padding. The source's two padding bytes per row must not turn up in a plane.
    EXPECT_EQ(std::vector<int>(p0.pixels, p0.pixels + 4), (std::vector<int> { 1, 4, 7, 10 }));
    EXPECT_EQ(std::vector<int>(p1.pixels, p1.pixels + 4), (std::vector<int> { 2, 5, 8, 11 }));
    EXPECT_EQ(std::vector<int>(p2.pixels, p2.pixels + 4), (std::vector<int> { 3, 6, 9, 12 }));
    uint8_t merged[16] = {};
    FilterImage back = DescribeImage(merged, 2, 2, 3, 8);
    MergeChannels(planes, back);
    EXPECT_EQ(std::vector<int>(merged, merged + 16), std::vector<int>(colour, colour + 16));
}

// The smoothing ladder has three steps (levels past 2 are 2, below 0 are 0) and the strength
// stops at 10; strength 0 reads no texture.
TEST_F(LongFormTest, TexturedPaintingLevelsAndStrengthsAtTheirLimits)
{
    Picture in(14, 12);
    in.FillPattern(3);
    std::vector<std::vector<uint8_t>> none;
    // Each call writes a new picture and returns its bytes. EXPECT is used because ASSERT returns
    // without a value and cannot stand in a lambda that returns one.
    auto run = [&](int32_t strength, int32_t smoothing, std::vector<std::vector<uint8_t>>& textures) {
        Picture out(14, 12);
        EXPECT_EQ(Run(kTexturedPainting, in, out, textures, strength, smoothing), kCameraFilterDone);
        return out.bytes;
    };
    const auto level0 = run(0, 0, none), level1 = run(0, 1, none), level2 = run(0, 2, none);
    EXPECT_NE(level0, level1);
    EXPECT_NE(level1, level2);
    EXPECT_EQ(run(0, -1, none), level0);
    EXPECT_EQ(run(0, 3, none), level2);
    EXPECT_EQ(run(-4, 0, none), level0) << "a negative strength is 0";
    std::vector<std::vector<uint8_t>> textures(3, Flat(in, 1, 90));
    const auto ten = run(10, 0, textures);
    EXPECT_EQ(run(11, 0, textures), ten);
    // Shows that 11 matches 10 because of the limit and not because strength has no effect near
    // the top.
    EXPECT_NE(run(9, 0, textures), ten);
    EXPECT_NE(ten, level0);
}

TEST_F(LongFormTest, CartoonEdgesOnAFlatPictureIsJustTheSmoothing)
{
    Picture in(16, 12), plain(16, 12), outlined(16, 12);
    in.Fill(90, 120, 150);
    std::vector<std::vector<uint8_t>> none;
    // p1 = 0 gives the smoothing without outlines and 9 asks for them; a flat picture has no edge
    // to outline, so the results must be equal.
    ASSERT_EQ(Run(kCartoonEdges, in, plain, none, 0), kCameraFilterDone);
    ASSERT_EQ(Run(kCartoonEdges, in, outlined, none, 9), kCameraFilterDone);
    EXPECT_EQ(plain.bytes, outlined.bytes);
}

TEST_F(LongFormTest, CartoonEdgesDarkenAStrongEdge)
{
    Picture in(20, 12), out(20, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t v = x < 10 ? 10 : 250;
            std::fill_n(in.Pixel(x, y), 3, v);
        }
    std::vector<std::vector<uint8_t>> none;
    ASSERT_EQ(Run(kCartoonEdges, in, out, none, 2), kCameraFilterDone);
    // The outline lands on the edge (half a pixel early, after the grey's size-1 blur);
    // both flat sides keep their smoothed level.
    int darkest = 255;
    // The search spans five columns around the change at column 10, as the outline's place shifts
    // with the blur; taking the darkest avoids fixing one column.
    for (int x = 7; x <= 11; ++x)
        darkest = std::min<int>(darkest, out.Pixel(x, 6)[0]);
    EXPECT_EQ(darkest, 0);
    EXPECT_GT(out.Pixel(17, 6)[0], 240);
    EXPECT_LT(out.Pixel(2, 6)[0], 20);
}

} // namespace
} // namespace camfilter
