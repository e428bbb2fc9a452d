/*
 * Gives a frosted look by replacing each pixel with one picked at random from a small square
 * around it. FilterScatter turns the strength into a reach and wraps the raw buffers as images,
 * and ScatterPixels makes the picks. The generator is reseeded from the clock on each run.
 */
#include "FilterCommon.h"
#include "camfilter/FilterRandom.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr int32_t kMaxStrength = 10;
constexpr int32_t kBaseReach = 3;

} // namespace

bool ScatterPixels(const FilterImage* source, FilterImage* destination, int32_t reach)
{
    if (!source || !destination)
        return false;
    SeedFilterRandomFromClock();
    const int32_t channels = source->channels;
    for (int32_t i = 0; i < destination->height; ++i) {
        uint8_t* out = destination->Row(i);
        for (int32_t j = 0; j < destination->width; ++j) {
            const int32_t r1 = FilterRandom();
            const int32_t r2 = FilterRandom();
            // A draw of 0 gives -reach and 32767 gives +reach. The cast truncates toward zero, so
            // with reach 3 the full 3 comes only from those end values.
            int32_t x = j + static_cast<int32_t>((r1 / 32767.0 - 0.5) * 2 * reach);
            int32_t y = i + static_cast<int32_t>((r2 / 32767.0 - 0.5) * 2 * reach);
            // A pick outside the source falls back to the pixel's own position, so the source must
            // be at least as large as the destination.
            if (!ImageContains(*source, x, y)) {
                x = j;
                y = i;
            }
            std::copy_n(
                source->Row(y) + static_cast<size_t>(x) * channels, channels, out + static_cast<size_t>(j) * channels);
        }
    }
    return true;
}

int32_t FilterScatter(CAMFILTER_LONG_ARGS)
{
    const int32_t reach = std::clamp(Param(p1), 0, kMaxStrength) + kBaseReach;
    const FilterImage in = DescribeImage(source, width, height, 3, sourceStride);
    FilterImage out = DescribeImage(destination, width, height, 3, destinationStride);
    if (source == destination) {
        // Each pixel draws from its neighbours, so an in-place call works from a copy.
        FilterImage copy = InitImage(width, height, 3);
        CopyImage(in, copy);
        ScatterPixels(&copy, &out, reach);
    } else {
        ScatterPixels(&in, &out, reach);
    }
    return kCameraFilterDone;
}

} // namespace camfilter
