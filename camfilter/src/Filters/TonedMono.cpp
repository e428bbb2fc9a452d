/*
 * Reduces the picture to grey, tones it with one curve per channel and blends in a darker version
 * through a mask. FilterTonedMono expects a ready mask in buffer1, while PrepareTonedMono builds
 * one at the picture's size and passes it on.
 */
#include "Assets.h"
#include "FilterCommon.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr CurvePoint kRedPoints[]
    = { { 0, 30 }, { 65, 106 }, { 120, 162 }, { 168, 205 }, { 236, 253 }, { 252, 255 }, { 255, 255 } };
constexpr CurvePoint kGreenPoints[]
    = { { 0, 0 }, { 16, 1 }, { 93, 106 }, { 145, 168 }, { 192, 215 }, { 243, 255 }, { 255, 255 } };
constexpr CurvePoint kBluePoints[]
    = { { 0, 0 }, { 36, 1 }, { 41, 10 }, { 90, 81 }, { 117, 117 }, { 159, 164 }, { 209, 206 }, { 255, 235 } };
constexpr CurvePoint kVignettePoints[] = { { 0, 0 }, { 23, 10 }, { 64, 40 }, { 119, 92 }, { 186, 167 }, { 255, 255 } };

constexpr ToneTable kRed = CurveFromPoints(kRedPoints);
constexpr ToneTable kGreen = CurveFromPoints(kGreenPoints);
constexpr ToneTable kBlue = CurveFromPoints(kBluePoints);
constexpr ToneTable kVignette = CurveFromPoints(kVignettePoints);

constexpr int32_t kBrighten = 15;

} // namespace

int32_t FilterTonedMono(CAMFILTER_LONG_ARGS)
{
    if (!buffer1)
        return kCameraFilterBadArguments;
    const uint8_t* mask = buffer1;
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, false,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            // The mask has no stride of its own: its rows must be packed at width bytes.
            const int32_t m = mask[static_cast<size_t>(y) * width + x];
            const int32_t mean = ((r + g + b) * 21845) >> 16;
            // Both fixed-point steps round down, so white has a mean of 254 and a grey of 253.
            const int32_t grey = ClampByte((100 * mean * 655) >> 16);
            // The cap keeps the lifted value a valid index for the vignette table below.
            r = std::min(255, kRed[grey] + kBrighten);
            g = std::min(255, kGreen[grey] + kBrighten);
            b = std::min(255, kBlue[grey] + kBrighten);
            // The untoned grey is the pin-light layer over the toned colour, so it must be kept
            // apart from r, g and b.
            BlendPinLight(&r, &g, &b, grey, grey, grey, 255);
            BlendNormal(&r, &g, &b, kVignette[r], kVignette[g], kVignette[b], m);
        });
}

int32_t PrepareTonedMono(CAMFILTER_SHORT_ARGS)
{
    FilterImage stored = InitImage(kMaskSize, kMaskSize, 1);
    CopyVignetteMask(stored.pixels);
    // The scaled mask is a local that has to outlive the filter call, which reads it through a
    // bare pointer.
    FilterImage mask = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    return FilterTonedMono(destination, source, width, height, destinationStride, sourceStride, &p1, &p2, &p3,
        mask.pixels, nullptr, nullptr, nullptr, nullptr, 0, 0);
}

} // namespace camfilter
