/*
 * Applies a fixed colour tone by sending each channel through its own curve, with no regard to
 * position, neighbouring pixels or the filter parameters.
 */
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kRedPoints[] = { { 0, 0 }, { 70, 28 }, { 75, 54 }, { 80, 73 }, { 90, 100 }, { 107, 129 },
    { 128, 157 }, { 176, 211 }, { 200, 233 }, { 255, 255 } };
constexpr CurvePoint kGreenPoints[] = { { 0, 0 }, { 24, 10 }, { 29, 25 }, { 31, 27 }, { 34, 36 }, { 44, 55 },
    { 62, 80 }, { 98, 119 }, { 126, 146 }, { 141, 158 }, { 151, 169 }, { 180, 193 }, { 197, 208 }, { 255, 231 } };
// Blue runs from 65 to 206 instead of the full range, so black turns bluish. As green also stops
// at 231, white turns warm: 255, 231, 206.
constexpr CurvePoint kBluePoints[] = { { 0, 65 }, { 22, 75 }, { 51, 97 }, { 149, 157 }, { 208, 188 }, { 255, 206 } };

constexpr ToneTable kRed = CurveFromPoints(kRedPoints);
constexpr ToneTable kGreen = CurveFromPoints(kGreenPoints);
constexpr ToneTable kBlue = CurveFromPoints(kBluePoints);

} // namespace

int32_t FilterVanillaTone(CAMFILTER_LONG_ARGS)
{
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            r = kRed[r];
            g = kGreen[g];
            b = kBlue[b];
        });
}

} // namespace camfilter
