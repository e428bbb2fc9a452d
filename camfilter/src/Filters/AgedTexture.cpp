/*
 * Fades and warms the picture through tone curves, then lightens it with a tinted paper or scratch
 * texture. The texture is chosen and brought to the picture's size once, before the pixel loop,
 * and the loop reads it at the same x and y as the pixel.
 */
#include "Assets.h"
#include "FilterCommon.h"
#include "camfilter/FilterRandom.h"

namespace camfilter {

namespace {

constexpr CurvePoint kGreenPoints[] = { { 0, 0 }, { 124, 112 }, { 255, 241 } };
constexpr CurvePoint kFadePoints[] = { { 0, 36 }, { 83, 128 }, { 136, 180 }, { 185, 218 }, { 237, 247 }, { 255, 255 } };
constexpr CurvePoint kFinalPoints[]
    = { { 0, 10 }, { 35, 10 }, { 40, 22 }, { 55, 46 }, { 84, 84 }, { 135, 141 }, { 209, 214 }, { 255, 255 } };

constexpr ToneTable kRed = LinearLevels(16, 239, 225);
constexpr ToneTable kGreen = CurveFromPoints(kGreenPoints);
constexpr ToneTable kBlue = LinearLevels(0, 241, 255);
constexpr ToneTable kFade = CurveFromPoints(kFadePoints);
constexpr ToneTable kFinal = CurveFromPoints(kFinalPoints);

constexpr int32_t kSaturation = 70;
constexpr int32_t kWarmScale[3] = { 255, 227, 185 };
constexpr int32_t kTextureColour[3] = { 176, 166, 156 };
constexpr int32_t kTextureCount = 16;

} // namespace

int32_t FilterAgedTexture(CAMFILTER_SHORT_ARGS)
{
    int32_t n = 0;
    if (p1 >= 1 && p1 <= kTextureCount) {
        n = p1 - 1;
    } else {
        // Other values of p1 pick a texture by the clock. Reseeding on each such call means that
        // calls within the same second get the same one.
        SeedFilterRandomFromClock();
        n = FilterRandom() % kTextureCount;
    }
    FilterImage stored = InitImage(kPaperSize, kPaperSize, 1);
    if (n < 8)
        CopyScratchTexture(stored.pixels, n);
    else
        CopyPaperTexture(stored.pixels, n - 8);
    const FilterImage texture = MaskAtSize(stored.pixels, kPaperSize, kPaperSize, width, height);
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            const int32_t t = texture.Row(y)[x];
            MixSaturation(r, g, b, kSaturation);
            int32_t c[3] = { kFade[kRed[r]], kFade[kGreen[g]], kFade[kBlue[b]] };
            for (int i = 0; i < 3; ++i) {
                // Multiplying by 257 and shifting by 16 stands in for dividing by 255, rounded
                // down, so 255 × 255 gives 254.
                c[i] = kFinal[ClampByte((c[i] * kWarmScale[i] * 257) >> 16)];
                const int32_t tint = ((255 - t) * kTextureColour[i] * 257) >> 16;
                // A screen blend, which leaves light texture areas almost unchanged and brightens
                // under dark ones. With t 0 and red 100 the tint is 175 and the result 207.
                c[i] = 255 - (((255 - tint) * (255 - c[i]) * 257) >> 16);
            }
            r = c[0];
            g = c[1];
            b = c[2];
        });
}

} // namespace camfilter
