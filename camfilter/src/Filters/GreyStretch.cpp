/*
 * Converts a photo to grey and stretches it around 128.
 */
#include "FilterCommon.h"

#include "GreyLevels.h"

namespace camfilter {

int32_t FilterGreyStretch(CAMFILTER_LONG_ARGS)
{
    // Amounts above 100 give a negative factor and invert the greys: 200 gives -1, so grey 100
    // becomes 156.
    const double factor = GreyContrastFactor(Param(p1));
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, false,
        [factor](int32_t& r, int32_t& g, int32_t& b, int32_t, int32_t) {
            r = g = b = StretchGrey(WeightedGrey(r, g, b), factor);
        });
}

} // namespace camfilter
