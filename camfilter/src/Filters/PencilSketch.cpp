/*
 * Turns a colour picture into a hatched grey sketch. HatchedSketch returns one packed byte per
 * pixel, and GrayToRgb then spreads those bytes over the destination's three channels.
 */
#include "FilterCommon.h"
#include "SketchPlanes.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr int64_t kNegativeNoise = 10;
constexpr int64_t kNoisePerStep = 100;
// Beyond this the noise saturates every byte anyway.
constexpr int32_t kMaxNoiseSteps = 1000000;

} // namespace

int32_t FilterPencilSketch(CAMFILTER_LONG_ARGS)
{
    if (!source || !destination)
        return kCameraFilterBadArguments;
    const int32_t steps = std::min(Param(p2), kMaxNoiseSteps);
    // A negative p2 gives 10, 0 gives 0 and 3 gives 300. The 64-bit factor also widens the
    // product.
    const int64_t amount = steps < 0 ? kNegativeNoise : steps * kNoisePerStep;
    const DodgeMode mode = Param(p1) != 0 ? DodgeMode::Colour : DodgeMode::Additive;
    const std::vector<uint8_t> mixed = HatchedSketch(source, width, height, sourceStride, mode, amount, Param(p3) != 0);
    GrayToRgb(mixed.data(), destination, width, height, width, destinationStride);
    return kCameraFilterDone;
}

} // namespace camfilter
