#pragma once

// How the 32-bit pixel operations walk a buffer: in bands of rows (or columns), each band
// split across threads, with the call's progress reported on the calling thread between bands
// so that a stop request ends the work within one band.

#include "imaging/PixelOps.h"
#include "ltkrn.h"

#include <algorithm>
#include <cstdint>

namespace imaging::detail {

constexpr int64_t kParallelPixels = 1 << 16;
constexpr int32_t kBands = 16;

inline uint8_t Clamp8(int32_t v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

inline uint32_t Pack(uint32_t alpha, int32_t r, int32_t g, int32_t b)
{
    return (alpha & 0xFF000000u) | (uint32_t(Clamp8(r)) << 16) | (uint32_t(Clamp8(g)) << 8) | Clamp8(b);
}

inline int32_t Red(uint32_t p) { return int32_t((p >> 16) & 0xFF); }
inline int32_t Green(uint32_t p) { return int32_t((p >> 8) & 0xFF); }
inline int32_t Blue(uint32_t p) { return int32_t(p & 0xFF); }

// Calls fn(i) for i in 0..count-1, in kBands bands; progress runs from `from` to `to`
// percent over the bands. False when the progress sink asked to stop.
template <typename Fn>
bool ForEachIndex(int32_t count, int64_t workPerIndex, const Progress& progress, int32_t from, int32_t to, Fn fn)
{
    const int32_t bands = std::max(1, std::min(kBands, count));
    const bool parallel = int64_t(count) * workPerIndex > kParallelPixels;
    for (int32_t band = 0; band < bands; ++band) {
        if (!progress.Report(from + (to - from) * band / bands))
            return false;
        const int32_t i0 = int32_t(int64_t(count) * band / bands);
        const int32_t i1 = int32_t(int64_t(count) * (band + 1) / bands);
#pragma omp parallel for schedule(static) if (parallel)
        for (int32_t i = i0; i < i1; ++i)
            fn(i);
    }
    return true;
}

// Row by row over the whole image; reports 100 at the end.
template <typename Fn> int ForEachRow(const PixelBuffer& image, const Progress& progress, Fn fn)
{
    if (!image.IsValid())
        return LTERR_INV_PARAMETER;
    if (!ForEachIndex(image.height, image.width, progress, 0, 100, [&](int32_t y) { fn(image.Row(y), y); }))
        return LTERR_USER_ABORT;
    return progress.Report(100) ? LT_SUCCESS : LTERR_USER_ABORT;
}

} // namespace imaging::detail
