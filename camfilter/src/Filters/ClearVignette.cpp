/*
 * Sharpens a photo, stretches its levels and mixes in a darker curve through a radial mask. The
 * per-pixel code reads the four direct neighbours of a pixel from the source while ForEachPixel
 * fills the destination, so the two must not be the same memory. The level and edge tables are
 * built at compile time.
 */
#include "Assets.h"
#include "FilterCommon.h"

namespace camfilter {

namespace {

// Maps 10 and below to 1, 235 and above to 255, and the span between linearly onto 1..255. Adding
// 225 before dividing by 450 rounds to the nearest step: v = 100 gives (45720 + 225) / 450 = 102,
// so 103.
constexpr ToneTable MakeLevels()
{
    ToneTable table {};
    for (int32_t v = 0; v < 256; ++v) {
        if (v <= 10)
            table[v] = 1;
        else if (v >= 235)
            table[v] = 255;
        else
            table[v] = static_cast<uint8_t>(1 + (2 * (v - 10) * 254 + 225) / 450);
    }
    return table;
}

constexpr CurvePoint kEdgePoints[]
    = { { 0, 0 }, { 33, 1 }, { 62, 22 }, { 108, 67 }, { 163, 132 }, { 226, 214 }, { 255, 255 } };

constexpr ToneTable kLevels = MakeLevels();
constexpr CurvePoint kEdgeRows[] = { { 32, 1 }, { 64, 24 }, { 128, 90 }, { 192, 170 }, { 240, 234 } };
constexpr ToneTable kEdge = PinRows(CurveFromPoints(kEdgePoints), kEdgeRows);

} // namespace

int32_t FilterClearVignette(CAMFILTER_SHORT_ARGS)
{
    FilterImage stored = InitImage(kMaskSize, kMaskSize, 1);
    CopyRadialMask(stored.pixels, 1);
    const FilterImage mask = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    // Neighbours come from the source, never from pixels already written: an
    // in-place call sharpens from a copy.
    FilterImage copy;
    if (source == destination) {
        copy = InitImage(width, height, 3);
        CopyImage(DescribeImage(source, width, height, 3, sourceStride), copy);
        source = copy.pixels;
        sourceStride = copy.stride;
    }
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            int32_t c[3] = { r, g, b };
            // Pixels on the outer border lack one or more neighbours and skip the sharpening.
            if (x > 0 && x < width - 1 && y > 0 && y < height - 1) {
                const uint8_t* centre = source + static_cast<int64_t>(y) * sourceStride + x * 3;
                for (int i = 0; i < 3; ++i) {
                    int32_t around
                        = centre[i - sourceStride] + centre[i + sourceStride] + centre[i - 3] + centre[i + 3];
                    // Twice the pixel minus the mean of its neighbours: 120 among 100s becomes 240
                    // - 100 = 140, while a flat area stays unchanged.
                    c[i] = 2 * c[i] - ((around * 64) >> 8);
                }
            }
            const int32_t m = mask.Row(y)[x];
            for (int i = 0; i < 3; ++i) {
                // Sharpening can leave 0..255, so the value is limited before it indexes the
                // table.
                int32_t v = kLevels[ClampByte(c[i])];
                c[i] = MaskMix(m, v, kEdge[v]);
            }
            r = c[0];
            g = c[1];
            b = c[2];
        });
}

} // namespace camfilter
