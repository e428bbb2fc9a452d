/*
 * Reduces a photo to white, black and one dark grey, like an ink drawing. HatchedSketch supplies a
 * packed sketch plane that decides where ink goes, and a smoothed copy of the photo decides which
 * of the two dark shades is used. Both are finished before the destination is written.
 */
#include "FilterCommon.h"
#include "SketchPlanes.h"

namespace camfilter {

namespace {

constexpr int64_t kNoiseAmount = 100;
constexpr int32_t kWhiteFrom = 245;
constexpr int32_t kInkStep = 128;
constexpr uint8_t kInk = 32;

} // namespace

int32_t FilterInkSketch(CAMFILTER_LONG_ARGS)
{
    if (!source || !destination)
        return kCameraFilterBadArguments;
    const DodgeMode mode = Param(p1) != 0 ? DodgeMode::Colour : DodgeMode::Additive;
    const std::vector<uint8_t> mixed = HatchedSketch(source, width, height, sourceStride, mode, kNoiseAmount, false);

    FilterImage smooth = InitImage(width, height, 3);
    CopyImage(DescribeImage(source, width, height, 3, sourceStride), smooth);
    BilateralFilter(smooth.pixels, smooth.pixels, width, height, smooth.stride, 3, 6, 6, 12.0, 3.0);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = destination + static_cast<int64_t>(y) * destinationStride;
        const uint8_t* colour = smooth.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t v = mixed[static_cast<size_t>(y) * width + x];
            uint8_t k = 255;
            if (v < kWhiteFrom)
                k = colour[x * 3] - v > kInkStep ? kInk : 0;
            out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = k;
        }
    }
    return kCameraFilterDone;
}

} // namespace camfilter
