/*
 * Adds a glow by screening the picture with its own blur. The source is read again after the blur
 * is written, so the two buffers must not overlap.
 */
#include "FilterCommon.h"

namespace camfilter {

int32_t FilterSoftGlow(CAMFILTER_LONG_ARGS)
{
    BoxBlurRgb(destination, source, width, height, destinationStride, sourceStride, Param(p1));
    TenthsProgress progress(height);
    for (int32_t y = 0; y < height; ++y) {
        if (!progress.BeforeRow(y))
            return kCameraFilterStopped;
        const uint8_t* in = source + static_cast<int64_t>(y) * sourceStride;
        uint8_t* out = destination + static_cast<int64_t>(y) * destinationStride;
        // Two zeros give 255 - (65025 >> 8) = 1, so black comes out as 1.
        for (int32_t i = 0; i < width * 3; ++i)
            out[i] = static_cast<uint8_t>(255 - (((255 - in[i]) * (255 - out[i])) >> 8));
    }
    return kCameraFilterDone;
}

} // namespace camfilter
