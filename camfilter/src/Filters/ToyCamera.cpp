/*
 * Imitates a cheap film camera with shifted channel curves, a contrast curve, dark corners and a
 * lifted centre. Three stored masks are scaled to the picture first. Each pixel then goes through
 * the channel curve, the shared master curve, the corner and centre mixes, and a final multiply by
 * the vignette.
 */
#include "Assets.h"
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kRedPoints[] = { { 0, 0 }, { 97, 113 }, { 163, 179 }, { 252, 253 }, { 255, 255 } };
constexpr CurvePoint kMasterPoints[] = { { 0, 0 }, { 41, 23 }, { 68, 47 }, { 95, 83 }, { 156, 180 }, { 183, 213 },
    { 211, 235 }, { 254, 255 }, { 255, 255 } };
constexpr CurvePoint kCornerPoints[] = { { 0, 0 }, { 33, 4 }, { 68, 18 }, { 104, 42 }, { 135, 71 }, { 173, 117 },
    { 212, 176 }, { 247, 239 }, { 255, 255 } };
constexpr CurvePoint kCentrePoints[] = { { 0, 0 }, { 11, 19 }, { 51, 67 }, { 129, 145 }, { 245, 247 }, { 255, 255 } };

constexpr ToneTable kRed = CurveFromPoints(kRedPoints);
constexpr ToneTable kGreen = LinearLevels(0, 255, 237);
constexpr ToneTable kBlue = LinearLevels(26, 229, 255);
constexpr CurvePoint kMasterRows[] = { { 32, 17 }, { 128, 136 }, { 224, 242 } };
constexpr ToneTable kMaster = PinRows(CurveFromPoints(kMasterPoints), kMasterRows);
// The corner curve takes mid-grey 128 down to 64, while the centre curve below lifts it to 144.
constexpr CurvePoint kCornerRows[] = { { 128, 64 } };
constexpr ToneTable kCorner = PinRows(CurveFromPoints(kCornerPoints), kCornerRows);
constexpr CurvePoint kCentreRows[] = { { 128, 144 } };
constexpr ToneTable kCentre = PinRows(CurveFromPoints(kCentrePoints), kCentreRows);

constexpr int32_t kVignetteOpacity = 178;

} // namespace

int32_t FilterToyCamera(CAMFILTER_SHORT_ARGS)
{
    FilterImage stored = InitImage(kMaskSize, kMaskSize, 1);
    CopyRadialMask(stored.pixels, 0);
    const FilterImage corner = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    // The same buffer is refilled for each mask, so every scaled picture has to be made before the
    // next load.
    CopyCentreGlowMask(stored.pixels, 1);
    const FilterImage centre = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    CopyVignetteMask(stored.pixels);
    const FilterImage vignette = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            const int32_t m1 = corner.Row(y)[x];
            const int32_t m2 = centre.Row(y)[x];
            const int32_t m3 = vignette.Row(y)[x];
            int32_t c[3] = { kMaster[kRed[r]], kMaster[kGreen[g]], kMaster[kBlue[b]] };
            for (int32_t& v : c) {
                // The corner mask is used inverted and the centre mask as it is. The centre curve
                // is looked up with the result of the corner mix, so swapping the two lines would
                // change the picture.
                v = MaskMix(255 - m1, v, kCorner[v]);
                v = MaskMix(m2, v, kCentre[v]);
            }
            // One grey layer serves all three channels. Where m3 is 0 it is white, the neutral
            // value for a multiply, and it darkens as m3 grows.
            BlendMultiply(&c[0], &c[1], &c[2], 255 - m3, 255 - m3, 255 - m3, kVignetteOpacity);
            r = c[0];
            g = c[1];
            b = c[2];
        });
}

} // namespace camfilter
