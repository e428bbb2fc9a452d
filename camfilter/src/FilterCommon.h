#pragma once

#include "Filters.h"
#include "PixelOps.h"
#include "Progress.h"
#include "ToneCurve.h"
#include "camfilter/CameraFilter.h"

namespace camfilter {

// Long-form parameters are read through their pointers; a missing one counts as 0.
inline int32_t Param(const int32_t* p)
{
    return p ? *p : 0;
}

// Runs `pixel(r, g, b, x, y)` over every pixel, source to destination, with the
// usual tenths progress. Each pixel is read before it is written, so the two
// buffers may be the same.
template <typename PixelFn>
int32_t ForEachPixel(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
    int32_t destinationStride, int32_t sourceStride, bool reportProgress, PixelFn pixel)
{
    TenthsProgress progress(height);
    for (int32_t y = 0; y < height; ++y) {
        if (reportProgress && !progress.BeforeRow(y))
            return kCameraFilterStopped;
        const uint8_t* in = source + static_cast<int64_t>(y) * sourceStride;
        uint8_t* out = destination + static_cast<int64_t>(y) * destinationStride;
        for (int32_t x = 0; x < width; ++x) {
            int32_t r = in[x * 3], g = in[x * 3 + 1], b = in[x * 3 + 2];
            pixel(r, g, b, x, y);
            out[x * 3] = static_cast<uint8_t>(ClampByte(r));
            out[x * 3 + 1] = static_cast<uint8_t>(ClampByte(g));
            out[x * 3 + 2] = static_cast<uint8_t>(ClampByte(b));
        }
    }
    return kCameraFilterDone;
}

// A one-byte mask brought to the picture's size: copied when the sizes match,
// else stretched bilinearly.
FilterImage MaskAtSize(const uint8_t* stored, int32_t storedWidth, int32_t storedHeight, int32_t width, int32_t height);
// A colour asset brought to the picture's size the same way.
FilterImage ColourAtSize(const uint8_t* stored, int32_t storedSize, int32_t width, int32_t height);
// A square asset fitted either by stretching, or by scaling to the square of the
// longer side and cutting out the middle.
FilterImage FitSquareAsset(
    const uint8_t* stored, int32_t storedSize, int32_t channels, int32_t width, int32_t height, bool keepProportions);

// mask × 257 × a + (255 − mask) × 257 × b, >> 16: the weighted mix the filters share.
inline int32_t MaskMix(int32_t mask, int32_t a, int32_t b)
{
    return (mask * 257 * a + (255 - mask) * 257 * b) >> 16;
}

} // namespace camfilter
