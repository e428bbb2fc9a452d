/*
 * Turns a photo into a contrasty grey picture by weighting the channels, stretching the grey
 * around 128 and applying a fixed curve.
 */
#include "FilterCommon.h"

#include "GreyLevels.h"

namespace camfilter {

namespace {

constexpr CurvePoint kCurvePoints[]
    = { { 0, 0 }, { 20, 0 }, { 38, 32 }, { 98, 120 }, { 199, 254 }, { 200, 255 }, { 255, 255 } };
constexpr CurvePoint kCurveRows[] = { { 64, 71 }, { 128, 160 }, { 192, 245 } };
constexpr ToneTable kCurve = PinRows(CurveFromPoints(kCurvePoints), kCurveRows);

} // namespace

int32_t FilterGreyContrast(CAMFILTER_SHORT_ARGS)
{
    const double factor = GreyContrastFactor(p1);
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [factor](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            // StretchGrey limits its result to 0..255, so it is a valid table index. With p1 = 50
            // the factor is 2, and grey 150 becomes 172 before the curve.
            int32_t v = kCurve[StretchGrey(WeightedGrey(r, g, b), factor)];
            r = g = b = v;
        });
}

} // namespace camfilter
