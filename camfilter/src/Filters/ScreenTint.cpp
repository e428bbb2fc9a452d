/*
 * Brightens the picture by screening it with itself, then tints it with one curve per channel
 * while pushing the colours away from grey.
 */
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kRedPoints[]
    = { { 0, 46 }, { 38, 54 }, { 67, 70 }, { 97, 98 }, { 177, 194 }, { 212, 226 }, { 255, 255 } };
constexpr CurvePoint kGreenPoints[] = { { 0, 0 }, { 59, 45 }, { 100, 84 }, { 223, 222 }, { 255, 255 } };
constexpr CurvePoint kBluePoints[]
    = { { 0, 0 }, { 39, 62 }, { 67, 97 }, { 99, 124 }, { 165, 165 }, { 203, 199 }, { 255, 255 } };

constexpr ToneTable kRed = CurveFromPoints(kRedPoints);
constexpr ToneTable kGreen = CurveFromPoints(kGreenPoints);
constexpr ToneTable kBlue = CurveFromPoints(kBluePoints);

constexpr int32_t kSaturation = 115;

} // namespace

int32_t FilterScreenTint(CAMFILTER_SHORT_ARGS)
{
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            BlendScreen(&r, &g, &b, r, g, b, 255);
            // The mean is of the screened values, not of the curved ones.
            const int32_t mean = ((r + g + b) * 21845) >> 16;
            // The weight of the mean is 100 - 115 = -15, so a channel moves further from the mean
            // than its curve puts it. With mean 100 and a curved value of 120 the sum is -1500 +
            // 13800 = 12300, and × 655 >> 16, about a division by 100, gives 122.
            const int32_t rest = (100 - kSaturation) * mean;
            r = ((rest + kSaturation * kRed[r]) * 655) >> 16;
            g = ((rest + kSaturation * kGreen[g]) * 655) >> 16;
            b = ((rest + kSaturation * kBlue[b]) * 655) >> 16;
        });
}

} // namespace camfilter
