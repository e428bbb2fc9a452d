/*
 * Shifts the colours of a photo with a separate curve for each channel, then a shared curve and a
 * contrast step, and blends the original back in. Everything depends on the one pixel being
 * processed, so no buffers or extra passes are needed.
 */
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kRedPoints[]
    = { { 0, 0 }, { 49, 1 }, { 108, 49 }, { 152, 95 }, { 187, 143 }, { 233, 217 }, { 255, 255 } };
constexpr CurvePoint kGreenPoints[] = { { 0, 0 }, { 121, 115 }, { 211, 207 }, { 255, 255 } };
constexpr CurvePoint kBluePoints[] = { { 0, 0 }, { 36, 100 }, { 59, 156 }, { 76, 190 }, { 94, 217 }, { 114, 237 },
    { 142, 251 }, { 184, 255 }, { 255, 255 } };
constexpr CurvePoint kCommonPoints[] = { { 0, 0 }, { 18, 0 }, { 19, 4 }, { 20, 13 }, { 23, 24 }, { 24, 32 }, { 29, 53 },
    { 34, 73 }, { 42, 94 }, { 62, 125 }, { 95, 163 }, { 139, 202 }, { 204, 248 }, { 218, 255 }, { 255, 255 } };

constexpr ToneTable kRed = CurveFromPoints(kRedPoints);
constexpr ToneTable kGreen = CurveFromPoints(kGreenPoints);
constexpr ToneTable kBlue = CurveFromPoints(kBluePoints);
constexpr ToneTable kCommon = CurveFromPoints(kCommonPoints);

constexpr float kContrastGain = 1.25f;
constexpr float kContrastOffset = -32.0f;
constexpr int32_t kSourceOpacity = 140;

// Computes 1.25 * v - 32: 100 becomes 93, values up to 26 become 0 and values from 230 up become
// 255. The limits are applied before the conversion, which truncates.
int32_t Contrast(int32_t v)
{
    float c = v * kContrastGain + kContrastOffset;
    return c <= 0 ? 0 : (c >= 255 ? 255 : static_cast<int32_t>(c));
}

} // namespace

int32_t FilterCrossProcess(CAMFILTER_LONG_ARGS)
{
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            // The original channels are kept because the next three lines overwrite them and the
            // final blend needs them.
            const int32_t r0 = r, g0 = g, b0 = b;
            r = Contrast(kCommon[kRed[r]]);
            g = Contrast(kCommon[kGreen[g]]);
            b = Contrast(kCommon[kBlue[b]]);
            BlendNormal(&r, &g, &b, r0, g0, b0, kSourceOpacity);
        });
}

} // namespace camfilter
