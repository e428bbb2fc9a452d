/*
 * Grades each pixel in a fixed order: saturation first, then tone curves, then a linear burn with
 * a constant colour. The curve tables are constexpr, so at run time a channel costs only lookups.
 * A stored one-channel mask is resized to the picture before the pixel loop starts, and there it
 * steers how far the third curve shows.
 */
#include "Assets.h"
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kFirstPoints[] = { { 0, 0 }, { 53, 58 }, { 148, 179 }, { 188, 219 }, { 224, 242 }, { 255, 255 } };
constexpr CurvePoint kSecondPoints[] = { { 0, 0 }, { 16, 23 }, { 66, 79 }, { 153, 164 }, { 255, 255 } };
constexpr CurvePoint kBorderPoints[] = { { 0, 0 }, { 31, 14 }, { 51, 32 }, { 72, 63 }, { 131, 181 }, { 152, 214 },
    { 170, 233 }, { 190, 247 }, { 218, 255 }, { 255, 255 } };

constexpr ToneTable kFirst = CurveFromPoints(kFirstPoints);
constexpr ToneTable kSecond = CurveFromPoints(kSecondPoints);
constexpr CurvePoint kBorderRows[] = { { 64, 50 }, { 128, 175 }, { 192, 248 } };
constexpr ToneTable kBorder = PinRows(CurveFromPoints(kBorderPoints), kBorderRows);

constexpr int32_t kSaturation = 50;
constexpr int32_t kPeach[3] = { 255, 204, 184 };
constexpr int32_t kPeachOpacity = 50;

} // namespace

int32_t FilterWashedWarm(CAMFILTER_SHORT_ARGS)
{
    FilterImage stored = InitImage(kSpotMaskWidth, kSpotMaskHeight, 1);
    CopySpotMask(stored.pixels);
    const FilterImage mask = MaskAtSize(stored.pixels, kSpotMaskWidth, kSpotMaskHeight, width, height);
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            const int32_t m = mask.Row(y)[x];
            MixSaturation(r, g, b, kSaturation);
            int32_t c[3] = { r, g, b };
            for (int32_t& v : c) {
                // The output of kFirst is the index into kSecond, and that result in turn indexes
                // kBorder. Swapping the lookups changes the colours, because the later curves are
                // applied to already toned values.
                v = kSecond[kFirst[v]];
                v = MaskMix(m, v, kBorder[v]);
            }
            BlendLinearBurn(&c[0], &c[1], &c[2], kPeach[0], kPeach[1], kPeach[2], kPeachOpacity);
            r = c[0];
            g = c[1];
            b = c[2];
        });
}

} // namespace camfilter
