/*
 * Gives a photo a warm golden cast. Each pixel passes through a contrast curve, a saturation
 * change and a lifting curve, is multiplied with a gold colour, and ends in separate tone curves
 * for red and for green and blue. Later steps use the channels as table indexes, so the blends
 * between them must keep 0..255.
 */
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kContrastPoints[] = { { 0, 0 }, { 38, 14 }, { 61, 32 }, { 81, 56 }, { 111, 104 }, { 154, 179 },
    { 178, 212 }, { 202, 234 }, { 233, 249 }, { 255, 255 } };
constexpr CurvePoint kLiftPoints[] = { { 0, 0 }, { 73, 101 }, { 123, 161 }, { 166, 202 }, { 210, 232 }, { 255, 255 } };
// Red is lowered in the midtones (131 to 121) while the other curve raises green and blue (100 to
// 113), which takes back part of the gold cast.
constexpr CurvePoint kRedTonePoints[] = { { 0, 0 }, { 75, 65 }, { 131, 121 }, { 223, 223 }, { 255, 255 } };
constexpr CurvePoint kGreenBlueTonePoints[] = { { 0, 0 }, { 100, 113 }, { 180, 193 }, { 255, 255 } };

constexpr CurvePoint kContrastRows[] = { { 64, 35 }, { 128, 134 }, { 192, 226 } };
constexpr ToneTable kContrast = PinRows(CurveFromPoints(kContrastPoints), kContrastRows);
constexpr CurvePoint kLiftRows[] = { { 128, 166 } };
constexpr ToneTable kLift = PinRows(CurveFromPoints(kLiftPoints), kLiftRows);
constexpr ToneTable kRedTone = CurveFromPoints(kRedTonePoints);
constexpr ToneTable kGreenBlueTone = CurveFromPoints(kGreenBlueTonePoints);

constexpr int32_t kSaturation = 65;
constexpr int32_t kGold[3] = { 255, 211, 158 };
constexpr int32_t kGoldOpacity = 127;

} // namespace

int32_t FilterGoldenTone(CAMFILTER_SHORT_ARGS)
{
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            // One table for all three channels keeps a neutral grey neutral at this step.
            r = kContrast[r];
            g = kContrast[g];
            b = kContrast[b];
            MixSaturation(r, g, b, kSaturation);
            r = kLift[r];
            g = kLift[g];
            b = kLift[b];
            BlendMultiply(&r, &g, &b, kGold[0], kGold[1], kGold[2], kGoldOpacity);
            BlendNormal(&r, &g, &b, kRedTone[r], kGreenBlueTone[g], kGreenBlueTone[b], 255);
        });
}

} // namespace camfilter
