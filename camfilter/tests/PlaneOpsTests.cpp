/*
 * Checks the one-channel plane helpers and the scatter filter on images small enough to work out
 * by hand. The plane tests compare exact samples, so rounding and border rules are fixed too. The
 * scatter test runs the whole filter under a fixed clock, then replays the same random sequence to
 * predict the pixels.
 */
#include "camfilter/FilterRandom.h"
#include "PlaneOps.h"
#include "SketchPlanes.h"
#include "TestImage.h"

#include <gtest/gtest.h>

namespace camfilter {
namespace {

// The height is the count divided by width, yet all the values are copied, so the count must be a
// multiple of width.
FilterImage PlaneOf(std::initializer_list<uint8_t> values, int32_t width)
{
    FilterImage plane = InitImage(width, static_cast<int32_t>(values.size()) / width, 1);
    std::copy(values.begin(), values.end(), plane.pixels);
    return plane;
}

TEST(AddShiftedPlane, WrapsPastTheRightAndKeepsTheUnshiftedPastTheLeft)
{
    // With a shift of 1, output x adds layer sample x + 1, and the last wraps to sample 0. With
    // −1, output 0 has no sample to its left and adds its own instead: 250 + 10, held at 255.
    FilterImage layer = PlaneOf({ 10, 20, 30 }, 3);
    FilterImage right = PlaneOf({ 0, 0, 0 }, 3);
    AddShiftedPlane(right, layer, right, 1, 0);
    EXPECT_EQ(std::vector<int>(right.pixels, right.pixels + 3), (std::vector<int> { 20, 30, 10 }));
    FilterImage left = PlaneOf({ 250, 0, 0 }, 3);
    AddShiftedPlane(left, layer, left, -1, 0);
    EXPECT_EQ(std::vector<int>(left.pixels, left.pixels + 3), (std::vector<int> { 255, 10, 20 }));
}

TEST(CannyEdgeMap, FindsAStepInsideAndNeverMarksTheBorder)
{
    const int32_t w = 8, h = 6;
    std::vector<uint8_t> grey(w * h), edges(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey[y * w + x] = x < 4 ? 0 : 200;
    CannyEdgeMap(grey.data(), edges.data(), w, h, 119, 136);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (border)
                EXPECT_EQ(edges[y * w + x], 0) << x << "," << y;
            else
                EXPECT_EQ(edges[y * w + x], (x == 3 || x == 4) ? 255 : 0) << x << "," << y;
        }
    // Planes under 3 × 3 have no inner pixels.
    CannyEdgeMap(grey.data(), edges.data(), 2, 2, 0, 1);
    EXPECT_EQ(edges[0] | edges[1] | edges[2] | edges[3], 0);
}

TEST(EqualizeHistogram, SpreadsLevelsAndSendsTheFirstToBlack)
{
    FilterImage plane = PlaneOf({ 10, 10, 20, 30 }, 4);
    EqualizeHistogram(plane, plane);
    // Running shares 2/4, 3/4, 4/4 of 255: 127.5 (ties to even: 128), 191.25, 255; level 10 is not
    // level 0, so only map[0] is forced to 0.
    EXPECT_EQ(std::vector<int>(plane.pixels, plane.pixels + 4), (std::vector<int> { 128, 128, 191, 255 }));
}

TEST(SketchPlanes, RotatedBoundsAndTransposedBlur)
{
    // Sides round to the nearest pixel: 100 cos 30° + 50 sin 30° = 111.6 gives 112, and 100 sin
    // 30° + 50 cos 30° = 93.3 gives 93.
    const PlaneBounds bounds = RotatedBounds(100, 50, 30);
    EXPECT_EQ(bounds.width, 112);
    EXPECT_EQ(bounds.height, 93);
    EXPECT_EQ(RotatedBounds(7, 3, 0).width, 7);

    const uint8_t rows[] = { 0, 30, 60, 90 }; // one row of 4
    std::vector<uint8_t> out = BlurRowsTransposed(rows, 1, 4, 1);
    // Window −1..+1 with the ends repeated: (0+0+30)/3, (0+30+60)/3, ... via 21845 × sum >> 16.
    EXPECT_EQ(out, (std::vector<uint8_t> { 9, 29, 59, 79 }));
    std::vector<uint8_t> copied = BlurRowsTransposed(rows, 2, 2, 0);
    EXPECT_EQ(copied, (std::vector<uint8_t> { 0, 60, 30, 90 }));
}

TEST(ScatterFilter, DrawsTwoNumbersPerPixelInRowOrder)
{
    SetFilterClock([]() -> uint32_t { return 99; });
    test::Picture in(5, 1), out(5, 1);
    for (int x = 0; x < 5; ++x)
        std::fill_n(in.Pixel(x, 0), 3, static_cast<uint8_t>(x * 50));
    CameraFilterParams params = test::ParamsFor(kScatter, in, out, 0);
    ASSERT_EQ(RunCameraFilter(&params), kCameraFilterDone);
    SetFilterClock(nullptr);

    // Uses the value the fixed clock returned, so the draws below repeat the filter's own.
    SeedFilterRandom(99);
    for (int j = 0; j < 5; ++j) {
        const int r1 = FilterRandom(), r2 = FilterRandom();
        // A draw of 0 maps to −3 and 32767 to 3, cut towards zero. A target outside the single row
        // falls back to the pixel itself.
        int x = j + static_cast<int>((r1 / 32767.0 - 0.5) * 6);
        const int y = static_cast<int>((r2 / 32767.0 - 0.5) * 6);
        if (x < 0 || x > 4 || y != 0)
            x = j;
        EXPECT_EQ(out.Pixel(j, 0)[0], x * 50) << j;
    }
}

} // namespace
} // namespace camfilter
