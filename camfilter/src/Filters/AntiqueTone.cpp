/*
 * Recolours each pixel independently: a curve per channel, a change of saturation, one curve
 * shared by the channels, and last a multiply with a cream colour. The tables are compile-time
 * constants, so a call keeps no state between pixels.
 */
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kRedPoints[]
    = { { 0, 0 }, { 31, 24 }, { 67, 64 }, { 149, 170 }, { 188, 211 }, { 230, 241 }, { 255, 255 } };
constexpr CurvePoint kGreenPoints[]
    = { { 0, 15 }, { 24, 35 }, { 71, 87 }, { 121, 149 }, { 159, 190 }, { 194, 220 }, { 248, 252 }, { 255, 255 } };
constexpr CurvePoint kBluePoints[] = { { 0, 87 }, { 136, 189 }, { 189, 223 }, { 255, 255 } };
constexpr CurvePoint kCommonPoints[]
    = { { 0, 0 }, { 49, 39 }, { 84, 76 }, { 168, 186 }, { 201, 219 }, { 251, 253 }, { 255, 255 } };

constexpr ToneTable kRed = CurveFromPoints(kRedPoints);
constexpr ToneTable kGreen = CurveFromPoints(kGreenPoints);
constexpr ToneTable kBlue = CurveFromPoints(kBluePoints);
constexpr ToneTable kCommon = CurveFromPoints(kCommonPoints);

constexpr int32_t kSaturation = 60;
constexpr int32_t kCream[3] = { 250, 227, 193 };
constexpr int32_t kCreamOpacity = 217;

} // namespace

int32_t FilterAntiqueTone(CAMFILTER_SHORT_ARGS)
{
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            // The points raise blue 0 to 87 and green 0 to 15 but leave red at 0, which gives
            // shadows a blue cast.
            r = kRed[r];
            g = kGreen[g];
            b = kBlue[b];
            MixSaturation(r, g, b, kSaturation);
            // Must follow MixSaturation, which combines the channels; swapping the two steps would
            // change the colours.
            r = kCommon[r];
            g = kCommon[g];
            b = kCommon[b];
            BlendMultiply(&r, &g, &b, kCream[0], kCream[1], kCream[2], kCreamOpacity);
        });
}

} // namespace camfilter
