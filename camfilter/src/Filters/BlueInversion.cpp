#include "FilterCommon.h"

#include <algorithm>

namespace camfilter {

constexpr int32_t kFullNegative = 256;

int32_t FilterBlueInversion(CAMFILTER_LONG_ARGS)
{
    // Amounts outside 0..256 would leave 0..255; they are limited to the full range.
    const int32_t amount = std::clamp(Param(p1), 0, kFullNegative);
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, false,
        [amount](int32_t&, int32_t&, int32_t& b, int32_t, int32_t) { b = (256 * b + amount * (255 - 2 * b)) >> 8; });
}

} // namespace camfilter
