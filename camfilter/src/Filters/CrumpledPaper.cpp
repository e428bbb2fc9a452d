/*
 * Mutes a photo's colours, tints it and lightens it with a paper texture or a torn-edge mask.
 * PrepareCrumpledPaper settles the variant, turns and fits the stored image, and passes both on to
 * FilterCrumpledPaper. The variant number decides which image is loaded and also how the filter
 * applies it, so the two functions have to agree on its numbering. The texture is one packed byte
 * per pixel.
 */
#include "Assets.h"
#include "FilterCommon.h"
#include "camfilter/FilterRandom.h"

namespace camfilter {

namespace {

constexpr CurvePoint kRedPoints[] = { { 0, 10 }, { 74, 104 }, { 110, 141 }, { 154, 179 }, { 216, 220 }, { 255, 242 } };
constexpr CurvePoint kGreenPoints[] = { { 0, 10 }, { 94, 116 }, { 145, 164 }, { 205, 210 }, { 255, 242 } };
constexpr CurvePoint kBluePoints[] = { { 0, 10 }, { 47, 48 }, { 92, 94 }, { 134, 140 }, { 190, 192 }, { 255, 242 } };

constexpr ToneTable kRed = CurveFromPoints(kRedPoints);
constexpr ToneTable kGreen = CurveFromPoints(kGreenPoints);
constexpr ToneTable kBlue = CurveFromPoints(kBluePoints);

constexpr int32_t kVariantCount = 24;
constexpr int32_t kOrientations = 8;
constexpr int32_t kFirstTornVariant = 16;
constexpr int32_t kTint[3] = { 29, 45, 95 };
constexpr int32_t kTintOpacity = 77;

} // namespace

int32_t FilterCrumpledPaper(CAMFILTER_LONG_ARGS)
{
    if (!buffer1)
        return kCameraFilterBadArguments;
    // Zero-based, so variants 16 to 23 are the torn ones.
    const bool torn = Param(p1) >= kFirstTornVariant;
    const uint8_t* texture = buffer1;
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, false,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            const int32_t t = texture[static_cast<size_t>(y) * width + x];
            // 21845 / 65536 is just under one third, so the mean truncates low: three channels of
            // 100 give 99.
            const int32_t mean = ((r + g + b) * 21845) >> 16;
            // Mixes 36% of the mean with 64% of the channel, 655 / 65536 replacing 1 / 100: r =
            // 200 with a mean of 99 gives 163 before the curve.
            r = kRed[ClampByte(((36 * mean + 64 * r) * 655) >> 16)];
            g = kGreen[ClampByte(((36 * mean + 64 * g) * 655) >> 16)];
            b = kBlue[ClampByte(((36 * mean + 64 * b) * 655) >> 16)];
            BlendExclusion(&r, &g, &b, kTint[0], kTint[1], kTint[2], kTintOpacity);
            // A torn mask sets how strongly white is added; a crumpled texture is itself the grey
            // that is added.
            if (torn)
                BlendAdd(&r, &g, &b, 255, 255, 255, t);
            else
                BlendAdd(&r, &g, &b, t, t, t, 255);
        });
}

int32_t PrepareCrumpledPaper(CAMFILTER_SHORT_ARGS)
{
    int32_t variant = 0;
    if (p1 >= 1 && p1 <= kVariantCount) {
        variant = p1 - 1;
    } else {
        SeedFilterRandomFromClock();
        variant = FilterRandom() % kVariantCount;
    }
    // Variant 19 (p1 = 20) gives image 2 in orientation 3. Images 0 and 1 are paper textures and
    // image 2 is the torn mask.
    const int32_t image = variant / kOrientations;
    const uint8_t* stored = image < 2 ? CrumpledPaperTexture(image) : TornEdgeMask();
    FilterImage oriented = InitImage(kPaperSize, kPaperSize, 1);
    CopyOriented(stored, kPaperSize, 1, variant % kOrientations, oriented.pixels);
    // Here p2 = 0 stretches and any other value keeps the proportions.
    FilterImage texture = FitSquareAsset(oriented.pixels, kPaperSize, 1, width, height, p2 != 0);
    // The resolved variant goes in place of p1, because a random choice would otherwise be lost
    // and p1 counts from 1.
    return FilterCrumpledPaper(destination, source, width, height, destinationStride, sourceStride, &variant, &p2, &p3,
        texture.pixels, nullptr, nullptr, nullptr, nullptr, 0, 0);
}

} // namespace camfilter
