/*
 * Blends a blurred and a sharpened version of a photo through a mask, then changes the saturation.
 * The blur is computed once and used twice, as the soft picture and as the input of UnsharpMask,
 * whose result gets extra contrast and brightness. Source pixels are read before the destination
 * is touched; the last loop reads just the two working copies and the mask.
 */
#include "FilterCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace camfilter {

namespace {

constexpr int32_t kBlurRadius = 5;
constexpr float kSharpenAmount = 0.5f;
constexpr float kContrast = 0.3f;
constexpr float kBrightness = 1.3f;
constexpr int32_t kSoftBelow = 9;
constexpr int32_t kCrispFrom = 245;
constexpr int32_t kSaturation = 150;

} // namespace

// Leaves source + amount × (source − blur) in `work` over the rectangle.
bool UnsharpMask(const FilterImage& source, FilterImage& work, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
    float radius, float amount, int32_t threshold, int32_t blurDone)
{
    // Just the low byte of blurDone counts. When it is not zero, the work picture must already
    // hold the blur of the source.
    if ((blurDone & 0xff) == 0)
        StackBlurRgb(work.pixels, source.pixels, source.width, source.height, work.stride, source.stride,
            static_cast<int32_t>(radius));
    // An empty rectangle returns false, but the blur above may already have been written to the
    // work picture.
    if (x0 >= x1 || y0 >= y1)
        return false;
    const int32_t channels = source.channels;
    for (int32_t y = y0; y < y1; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = work.Row(y);
        for (int32_t i = x0 * channels; i < x1 * channels; ++i) {
            // The output still holds the blur at this point and is then overwritten with the
            // result, so each byte can be processed just once.
            const int32_t d = in[i] - out[i];
            if (std::abs(d) >= threshold) {
                // With amount 0.5, a source of 100 over a blur of 80 gives 110. The fraction is
                // cut off before the limit is applied.
                const float v = std::trunc(in[i] + d * amount);
                out[i] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
            } else {
                // Without this the blur would remain wherever the difference is below the
                // threshold.
                out[i] = in[i];
            }
        }
    }
    return true;
}

int32_t FilterMaskedSoftFocus(CAMFILTER_LONG_ARGS)
{
    if (!buffer1)
        return kCameraFilterBadArguments;
    const FilterImage in = DescribeImage(source, width, height, 3, sourceStride);
    FilterImage processed = InitImage(width, height, 3);
    FilterImage blurred = InitImage(width, height, 3);
    CopyImage(in, processed);
    StackBlurRgb(blurred.pixels, processed.pixels, width, height, blurred.stride, processed.stride, kBlurRadius);
    // Puts the blur where UnsharpMask expects it, since it is called with blurDone = 1.
    CopyImage(blurred, processed);
    UnsharpMask(in, processed, 0, 0, width, height, kBlurRadius, kSharpenAmount, 0, 1);
    ScaleContrast(processed, processed, kContrast);
    ScaleBrightness(processed, processed, kBrightness);

    for (int32_t y = 0; y < height; ++y) {
        // The mask is laid out like the destination, with the same stride and three bytes per
        // pixel, of which the first is read.
        const uint8_t* mask = buffer1 + static_cast<int64_t>(y) * destinationStride;
        const uint8_t* q = blurred.Row(y);
        const uint8_t* p = processed.Row(y);
        uint8_t* out = destination + static_cast<int64_t>(y) * destinationStride;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t m = mask[x * 3];
            int32_t c[3];
            for (int i = 0; i < 3; ++i) {
                const int32_t soft = q[x * 3 + i], crisp = p[x * 3 + i];
                // The weights sum to 255 but the shift divides by 256, so a mix comes out slightly
                // dark: m = 128 with crisp 200 and soft 100 gives 149. Near both ends of the mask
                // one picture is taken unchanged.
                c[i] = m <= kSoftBelow ? soft : (m >= kCrispFrom ? crisp : (m * crisp + (255 - m) * soft) >> 8);
            }
            MixSaturation(c[0], c[1], c[2], kSaturation);
            for (int i = 0; i < 3; ++i)
                out[x * 3 + i] = static_cast<uint8_t>(c[i]);
        }
    }
    return kCameraFilterDone;
}

} // namespace camfilter
