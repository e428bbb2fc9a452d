/*
 * Replaces each channel by 255 minus its value, so 200 becomes 55 and a second pass restores the
 * picture.
 */
#include "FilterCommon.h"

namespace camfilter {

int32_t FilterInvert(CAMFILTER_LONG_ARGS)
{
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            r = 255 - r;
            g = 255 - g;
            b = 255 - b;
        });
}

} // namespace camfilter
