/*
 * Darkens a photo by a radial mask, tones and brightens it, and adds a heart pattern and a warm
 * texture. PrepareHeartBokeh picks the pattern, scales the layers and calls FilterHeartBokeh,
 * which combines them for each pixel. The buffers are packed at the picture's width, three bytes
 * per pixel for colour and one for the mask, and their order in the call has to match the order in
 * which the filter reads them.
 */
#include "Assets.h"
#include "FilterCommon.h"
#include "camfilter/FilterRandom.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr CurvePoint kCornerPoints[]
    = { { 0, 0 }, { 81, 31 }, { 132, 59 }, { 162, 83 }, { 186, 110 }, { 207, 143 }, { 229, 189 }, { 255, 255 } };
constexpr CurvePoint kTonePoints[] = { { 0, 0 }, { 22, 0 }, { 31, 19 }, { 53, 49 }, { 89, 89 }, { 148, 147 },
    { 244, 230 }, { 253, 236 }, { 255, 238 } };

constexpr ToneTable kCorner = CurveFromPoints(kCornerPoints);
constexpr ToneTable kTone = CurveFromPoints(kTonePoints);

constexpr int32_t kPatternCount = 6;
constexpr int32_t kCornerOpacity = 179;

} // namespace

int32_t FilterHeartBokeh(CAMFILTER_LONG_ARGS)
{
    if (!buffer1 || !buffer2 || !buffer3 || !buffer4)
        return kCameraFilterBadArguments;
    const uint8_t* gradient = buffer1;
    const uint8_t* hearts = buffer2;
    const uint8_t* texture = buffer3;
    const uint8_t* mask = buffer4;
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            const size_t at = static_cast<size_t>(y) * width + x;
            const int32_t m = mask[at];
            const uint8_t* grad = gradient + at * 3;
            const uint8_t* heart = hearts + at * 3;
            const uint8_t* warm = texture + at * 3;
            // The corner curve fades out as the mask rises: m = 255 gives opacity 0 and m = 0
            // gives 45645 >> 8 = 178.
            BlendNormal(&r, &g, &b, kCorner[r], kCorner[g], kCorner[b], ((255 - m) * kCornerOpacity) >> 8);
            // The tone curve ends at 238, so white is dulled before the gradient brightens it
            // again.
            int32_t c[3] = { kTone[r], kTone[g], kTone[b] };
            // Dividing by the gradient brightens: 255 leaves a channel unchanged, while 127 turns
            // 120 into 240. The + 1 guards against a gradient value of 0.
            for (int i = 0; i < 3; ++i)
                c[i] = ClampByte((c[i] * 256) / (grad[i] + 1));
            BlendAdd(&c[0], &c[1], &c[2], heart[0], heart[1], heart[2], 255);
            BlendOverlay(&c[0], &c[1], &c[2], warm[0], warm[1], warm[2], 255);
            r = c[0];
            g = c[1];
            b = c[2];
        });
}

int32_t PrepareHeartBokeh(CAMFILTER_SHORT_ARGS)
{
    int32_t n = 0;
    // Choices 1 to 6 map to n = 0 to 5, and any other value picks at random. p1 = 4 gives n = 3,
    // which is stored image 1 mirrored.
    if (p1 >= 1 && p1 <= kPatternCount) {
        n = p1 - 1;
    } else {
        SeedFilterRandomFromClock();
        n = FilterRandom() % kPatternCount;
    }
    FilterImage pattern = InitImage(kAssetSize, kAssetSize, 3);
    // Odd patterns are the stored image mirrored left to right.
    CopyOriented(HeartBokehPattern(n / 2), kAssetSize, 3, n % 2, pattern.pixels);

    FilterImage gradient = ColourAtSize(PastelGradientTexture(), kAssetSize, width, height);
    // p2 = 0 keeps the pattern's proportions and other values stretch it, the reverse of the paper
    // filter.
    FilterImage hearts = FitSquareAsset(pattern.pixels, kAssetSize, 3, width, height, p2 == 0);
    FilterImage warm = ColourAtSize(WarmGreyTexture(), kAssetSize, width, height);
    FilterImage stored = InitImage(kMaskSize, kMaskSize, 1);
    CopyRadialMask(stored.pixels, 1);
    FilterImage mask = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    return FilterHeartBokeh(destination, source, width, height, destinationStride, sourceStride, &p1, &p2, &p3,
        gradient.pixels, hearts.pixels, warm.pixels, mask.pixels, nullptr, 0, 0);
}

} // namespace camfilter
