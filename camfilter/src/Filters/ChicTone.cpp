/*
 * Gives a photo a lifted, contrasted tone and then overlays a stored mask on it. The curves and
 * the saturation step run in a fixed order for each pixel, and the mask is scaled once beforehand
 * to the picture's size.
 */
#include "Assets.h"
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kLiftPoints[] = { { 0, 0 }, { 63, 65 }, { 155, 179 }, { 192, 216 }, { 234, 244 }, { 255, 255 } };
constexpr CurvePoint kContrastPoints[]
    = { { 0, 0 }, { 43, 35 }, { 73, 67 }, { 159, 183 }, { 188, 214 }, { 225, 240 }, { 255, 255 } };

constexpr ToneTable kLift = CurveFromPoints(kLiftPoints);
constexpr ToneTable kContrast = CurveFromPoints(kContrastPoints);

constexpr int32_t kSaturation = 20;
constexpr int32_t kMaskOpacity = 58;

} // namespace

int32_t FilterChic(CAMFILTER_SHORT_ARGS)
{
    FilterImage stored = InitImage(kSpotMaskWidth, kSpotMaskHeight, 1);
    CopySpotMask(stored.pixels);
    const FilterImage mask = MaskAtSize(stored.pixels, kSpotMaskWidth, kSpotMaskHeight, width, height);
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            const int32_t m = mask.Row(y)[x];
            r = kLift[r];
            g = kLift[g];
            b = kLift[b];
            MixSaturation(r, g, b, kSaturation);
            // The channels index a 256-entry table here, so the saturation step before it has to
            // leave them in 0..255.
            r = kContrast[r];
            g = kContrast[g];
            b = kContrast[b];
            // One mask value serves as all three overlay channels, so the overlay colour is a
            // neutral grey.
            BlendOverlay(&r, &g, &b, m, m, m, kMaskOpacity);
        });
}

} // namespace camfilter
