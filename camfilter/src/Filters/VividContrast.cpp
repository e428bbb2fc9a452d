/*
 * Boosts saturation and then contrast. The contrast table built here also serves the spotlight
 * vignette, which applies it before its saturation step.
 */
#include "ContrastTable.h"
#include "FilterCommon.h"

#include <cmath>
#include <numbers>

namespace camfilter {

namespace {

constexpr int32_t kSaturation = 125;
constexpr float kContrast = 20.0f;

} // namespace

float BrightnessContrastValue(float brightness, float contrast, float x)
{
    float shifted = brightness < 0 ? x * (1 + brightness) : x + brightness * (1 - x);
    // The line pivots on 0.5, and contrast 0 gives tan(π / 4) = 1, no change. The 20 / 127 used
    // here gives a slope of about 1.28, so inputs below about 28 end at 0 and those above about
    // 227 at 255.
    return (shifted - 0.5f) * std::tan((contrast + 1) * std::numbers::pi_v<float> / 4) + 0.5f;
}

const ToneTable& VividContrastTable()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const ToneTable table = [] {
        ToneTable t {};
        const float brightness = 0.0f / 127.0f / 2.0f;
        const float contrast = kContrast / 127.0f;
        const float step = 1.0f / 255.0f;
        float x = 0.0f;
        for (int32_t i = 0; i < 256; ++i) {
            float v = BrightnessContrastValue(brightness, contrast, x) * 255 + 0.5f;
            t[i] = static_cast<uint8_t>(v <= 0 ? 0 : (v >= 255 ? 255 : static_cast<int32_t>(v)));
            // x is accumulated in float, so computing i / 255 instead could shift an entry that
            // lies close to a rounding edge.
            x += step;
        }
        return t;
    }();
    return table;
}

int32_t FilterVividContrast(CAMFILTER_LONG_ARGS)
{
    const ToneTable& table = VividContrastTable();
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, false,
        [&table](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            MixSaturation(r, g, b, kSaturation);
            r = table[r];
            g = table[g];
            b = table[b];
        });
}

} // namespace camfilter
