/*
 * Raises contrast and saturation, then brightens the middle of the picture and darkens it towards
 * the edges. The contrast table is shared with the vivid contrast filter.
 */
#include "ContrastTable.h"
#include "FilterCommon.h"

#include <algorithm>
#include <cmath>

namespace camfilter {

namespace {

constexpr int32_t kSaturation = 110;
constexpr float kCentreWeight = 1.2f;
constexpr float kEdgeWeight = 0.6f;

// About c × (c + (255 − c) × w / 255) / 255: w = 255 keeps c, 0 squares it.
int32_t SelfBlend(int32_t c, int32_t w)
{
    // Adding 128 and folding in the high byte divides by 255 with rounding, without a real
    // division. A weight above 255 brightens: c = 128 with w = 510 gives 192.
    int32_t t = (255 - c) * w + 128;
    int32_t k = ((t >> 8) + t) >> 8;
    int32_t s = (c + k) * c + 128;
    return ClampByte(((s >> 8) + s) >> 8);
}

} // namespace

int32_t FilterSpotlightVignette(CAMFILTER_LONG_ARGS)
{
    const ToneTable& table = VividContrastTable();
    const int32_t cx = width >> 1;
    const int32_t cy = height >> 1;
    const float reach = width > height ? static_cast<float>(width - cx) : static_cast<float>(height - cy);
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            r = table[r];
            g = table[g];
            b = table[b];
            MixSaturation(r, g, b, kSaturation);
            const float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
            const float u = std::sqrt(dx * dx + dy * dy) / reach * 255;
            // The float is capped before the cast because converting one that does not fit an
            // int32_t is undefined.
            const int32_t a = std::clamp(static_cast<int32_t>(std::min(u, 1e6f)), 0, 255);
            const int32_t bw = std::clamp(static_cast<int32_t>(std::max(255 - u, -1e6f)), 0, 255);
            // At the centre w1 is 612 and w2 is 0, which takes 128 to 217 and then 185. Where u
            // reaches 255, w1 is 0 and w2 is 306, which takes 128 to 64 and then 74.
            const int32_t w1 = static_cast<int32_t>(2 * bw * kCentreWeight);
            const int32_t w2 = static_cast<int32_t>(2 * a * kEdgeWeight);
            r = SelfBlend(SelfBlend(r, w1), w2);
            g = SelfBlend(SelfBlend(g, w1), w2);
            b = SelfBlend(SelfBlend(b, w1), w2);
        });
}

} // namespace camfilter
