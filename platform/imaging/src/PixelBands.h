#pragma once

// How the 32-bit pixel operations walk a buffer: in chunks of rows (or columns) shared out among
// the threads, with the call's progress reported on the calling thread as chunks complete, so
// that a stop request ends the work within one chunk per thread.

#include "imaging/PixelOps.h"
#include "ltkrn.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>
#include <cstdint>

namespace imaging::detail {

constexpr int64_t kParallelPixels = 1 << 16;
constexpr int32_t kBands = 16;
// Chunks of a parallel call: several per thread, so that the threads even out.
constexpr int32_t kParallelChunks = 256;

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

// Calls fn(i) for i in 0..count-1 in chunks that the threads take in turn, so a thread held up
// elsewhere delays the others by one chunk, not by a band; one team for the whole call. The
// calling thread (the team's first) reports progress from `from` to `to` percent between its
// chunks, once per band of 1/kBands of the work; the others run at most two bands ahead of its
// last report, so a stop request still ends the work early. False when the sink asked to stop.
template <typename Fn>
bool ForEachIndex(int32_t count, int64_t workPerIndex, const Progress& progress, int32_t from, int32_t to, Fn fn)
{
    if (!progress.Report(from))
        return false;
    if (count <= 0)
        return true;
    const bool parallel = int64_t(count) * workPerIndex > kParallelPixels;
    const int32_t perChunk = std::max<int32_t>(1, (count + kParallelChunks - 1) / kParallelChunks);
    const int32_t chunk = parallel ? perChunk : std::max<int32_t>(1, (count + kBands - 1) / kBands);
    const int32_t chunks = (count + chunk - 1) / chunk;
    // Progress is reported once per band (1/kBands of the work); the others may start chunks at
    // most two bands beyond the last report.
    const int32_t lead = 2 * std::max<int32_t>(1, chunks / kBands);
    std::atomic<int32_t> next { 0 }, done { 0 }, allowed { lead };
    std::atomic<bool> stop { false };
#pragma omp parallel if (parallel)
    {
        const bool reporter = omp_get_thread_num() == 0;
        int32_t reportedBand = 0;
        for (;;) {
            if (reporter) {
                const int32_t finished = done.load();
                const int32_t band = int32_t(int64_t(finished) * kBands / count);
                if (band > reportedBand && finished < count) {
                    reportedBand = band;
                    if (!progress.Report(from + int32_t(int64_t(to - from) * finished / count)))
                        stop.store(true);
                    allowed.store(finished / chunk + lead);
                }
            }
            if (stop.load())
                break;
            const int32_t c = next.fetch_add(1);
            if (c >= chunks)
                break;
            while (!reporter && c >= allowed.load() && !stop.load())
                std::this_thread::yield();
            if (stop.load())
                break;
            const int32_t i0 = c * chunk, i1 = std::min(count, i0 + chunk);
            for (int32_t i = i0; i < i1; ++i)
                fn(i);
            done.fetch_add(i1 - i0);
        }
        // Nobody waits for reports the calling thread no longer makes.
        if (reporter)
            allowed.store(INT32_MAX);
    }
    return !stop.load();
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
