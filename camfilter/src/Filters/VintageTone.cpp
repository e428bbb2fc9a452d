/*
 * Gives a faded look by chaining tone tables between two saturation steps and laying a weak blue
 * overlay on top. All the tables are built at compile time, so a pixel costs just lookups and the
 * blends.
 */
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kBasePoints[]
    = { { 0, 0 }, { 43, 41 }, { 78, 85 }, { 143, 178 }, { 173, 211 }, { 205, 234 }, { 254, 255 }, { 255, 255 } };
constexpr CurvePoint kGreenPoints[] = { { 0, 15 }, { 58, 79 }, { 107, 120 }, { 160, 160 }, { 229, 227 }, { 255, 255 } };
constexpr CurvePoint kBluePoints[]
    = { { 0, 32 }, { 46, 83 }, { 79, 111 }, { 174, 166 }, { 204, 192 }, { 232, 224 }, { 255, 255 } };
constexpr CurvePoint kContrastPoints[]
    = { { 0, 0 }, { 42, 24 }, { 68, 48 }, { 103, 94 }, { 159, 176 }, { 184, 205 }, { 211, 229 }, { 255, 255 } };

// round(clamp((i − 13) / 229, 0, 1) × 223), halves up.
constexpr ToneTable MakeRedLevels()
{
    ToneTable table {};
    for (int32_t i = 0; i < 256; ++i) {
        int32_t x = i < 13 ? 0 : (i > 242 ? 229 : i - 13);
        // Adding half the divisor before the integer division does the rounding. For i = 128, x is
        // 115 and (51290 + 229) / 458 gives 112; from i = 242 on the result stays at 223.
        table[i] = static_cast<uint8_t>((2 * x * 223 + 229) / (2 * 229));
    }
    return table;
}

constexpr ToneTable kBase = CurveFromPoints(kBasePoints);
constexpr ToneTable kRedLevels = MakeRedLevels();
constexpr ToneTable kGreen = CurveFromPoints(kGreenPoints);
constexpr ToneTable kBlue = CurveFromPoints(kBluePoints);
constexpr ToneTable kContrast = CurveFromPoints(kContrastPoints);
constexpr ToneTable kRedOutput = LinearLevels(24, 231, 255);
constexpr ToneTable kGreenOutput = LinearLevels(12, 243, 255);

constexpr int32_t kFirstSaturation = 60;
constexpr int32_t kSecondSaturation = 80;
constexpr int32_t kOverlay[3] = { 0, 80, 158 };
constexpr int32_t kOverlayOpacity = 38;

} // namespace

int32_t FilterVintage(CAMFILTER_SHORT_ARGS)
{
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            MixSaturation(r, g, b, kFirstSaturation);
            // The innermost table runs first: the shared base curve, then the channel's own table,
            // then the shared contrast curve. The tables do not commute, so the nesting order
            // matters.
            r = kContrast[kRedLevels[kBase[r]]];
            g = kContrast[kGreen[kBase[g]]];
            b = kContrast[kBlue[kBase[b]]];
            MixSaturation(r, g, b, kSecondSaturation);
            // Blue has no output table and goes into the overlay as the second saturation step
            // left it.
            r = kRedOutput[r];
            g = kGreenOutput[g];
            BlendOverlay(&r, &g, &b, kOverlay[0], kOverlay[1], kOverlay[2], kOverlayOpacity);
        });
}

} // namespace camfilter
