// Every camera filter on a 12-megapixel picture (4000 × 3000), in megapixels per second.
#include "camfilter/CameraFilter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace camfilter;

// The width is cast to double before multiplying, so kMegapixels is exactly 12.0, the amount of
// work in one full-size run.
constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;
constexpr double kMegapixels = kWidth * static_cast<double>(kHeight) / 1e6;

// Seven buffers of equal size, three bytes per pixel: 4000 × 3000 × 3 = 36,000,000 bytes each,
// about 252 MB in all. They are sized for the full picture, so a smaller run uses just the front
// of each.
struct Pictures {
    std::vector<uint8_t> source;
    std::vector<uint8_t> destination;
    std::vector<uint8_t> aux[5];

    // destination takes its size from source, which works because source is declared first and so
    // is initialised first.
    Pictures()
        : source(static_cast<size_t>(kWidth) * kHeight * 3)
        , destination(source.size())
    {
        // The seed is fixed, so the same picture is filtered in every run and timings can be
        // compared.
        uint32_t seed = 1;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = &source[(static_cast<size_t>(y) * kWidth + x) * 3];
                seed = seed * 1103515245u + 12345u;
                // Red rises from left to right and green from top to bottom: x = 2000 gives 2000 *
                // 255 / 4000 = 127, and the last column gives 254.
                p[0] = static_cast<uint8_t>(x * 255 / kWidth);
                p[1] = static_cast<uint8_t>(y * 255 / kHeight);
                // Blue is a checkerboard of 64-pixel squares, 200 or 40, plus noise from the
                // seed's top three bits (0 to 7). The largest sum is 207, so the byte cannot wrap.
                p[2] = static_cast<uint8_t>((x / 64 + y / 64) % 2 ? 200 : 40) + (seed >> 29);
            }
        // All five buffers get the same bytes, bits 24 to 31 of the product: i = 0 gives 0 and i =
        // 1 gives 158.
        for (auto& a : aux) {
            a.resize(source.size());
            for (size_t i = 0; i < a.size(); ++i)
                a[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
        }
    }
};

// The pictures are built on the first call and then kept until exit, so the filters share one set.
// Each run overwrites destination, and source has to stay unchanged for the next filter to start
// from the same pixels.
Pictures& Shared()
{
    static Pictures pictures;
    return pictures;
}

// A plain aggregate, so the table can be constexpr and an entry can be copied into its benchmark.
struct Entry {
    const char* name;
    int32_t index;
    int32_t p1, p2, p3;
    bool longForm; // reached only through RunCameraFilterEx
};

// The number at the front of a name repeats the index, so --benchmark_filter can pick a filter by
// number. The indices have gaps, so a position in this table is not a filter index.
constexpr Entry kEntries[] = {
    { "00_TileMosaic", 0, 15, 0, 0, false },
    { "01_SpotlightVignette", 1, 0, 0, 0, false },
    { "02_SoftGlow", 2, 8, 0, 0, false },
    { "03_GreyStretch", 3, 30, 0, 0, false },
    { "04_VividContrast", 4, 0, 0, 0, false },
    { "05_BlueInversion", 5, 128, 0, 0, false },
    { "06_HatchSketch", 6, 2, 2, 0, true },
    { "07_TexturedPainting", 7, 5, 0, 0, true },
    { "08_CartoonEdges", 8, 3, 0, 0, false },
    { "09_VanillaTone", 9, 0, 0, 0, false },
    { "11_OldPhotoFrame", 11, 5, 10, 0, true },
    { "12_ClearVignette", 12, 0, 0, 0, false },
    { "13_BlingGlow", 13, 0, 0, 0, false },
    { "15_BluesyVignette", 15, 0, 0, 0, false },
    { "16_AntiqueTone", 16, 0, 0, 0, false },
    { "18_GreyContrast", 18, 20, 0, 0, false },
    { "19_ToyCamera", 19, 0, 0, 0, false },
    { "21_ScreenTint", 21, 0, 0, 0, false },
    { "23_AgedTexture", 23, 3, 0, 0, false },
    { "24_Scatter", 24, 5, 0, 0, false },
    { "25_BokehLights", 25, 3, 0, 0, false },
    { "26_HeartBokeh", 26, 3, 0, 0, false },
    { "31_PencilSketch", 31, 1, 1, 0, false },
    { "32_InkSketch", 32, 1, 0, 0, false },
    { "33_GoldenTone", 33, 0, 0, 0, false },
    { "34_WashedWarm", 34, 0, 0, 0, false },
    { "35_VividFocus", 35, 0, 0, 0, false },
    { "36_Vintage", 36, 0, 0, 0, false },
    { "37_Chic", 37, 0, 0, 0, false },
    { "38_Copy", 38, 0, 0, 0, false },
    { "40_Invert", 40, 0, 0, 0, false },
    { "41_MaskedSoftFocus", 41, 0, 0, 0, true },
    { "42_CrumpledPaper", 42, 3, 0, 0, false },
    { "44_CrossProcess", 44, 0, 0, 0, false },
    { "45_TonedMono", 45, 0, 0, 0, false },
    { "47_AdjustRegionLevels", 47, 0, 0, 0, false },
};

// Runs one filter over the top-left of the buffers taken as a width × height picture and returns
// the filter's result code. Rows are packed without padding: the stride is 12,000 bytes at full
// width and 192 at 64 pixels.
int32_t Run(const Entry& entry, Pictures& pictures, int32_t width, int32_t height)
{
    if (entry.longForm) {
        // The long form takes its parameters by address. These local copies give it writable
        // integers that live until the call returns, and leave the entry as it was.
        int32_t p1 = entry.p1, p2 = entry.p2, p3 = entry.p3;
        CameraFilterParamsEx params;
        params.index = entry.index;
        params.source = pictures.source.data();
        params.destination = pictures.destination.data();
        params.width = width;
        params.height = height;
        params.sourceStride = params.destinationStride = width * 3;
        params.p1 = &p1;
        params.p2 = &p2;
        params.p3 = &p3;
        params.buffer1 = pictures.aux[0].data();
        params.buffer2 = pictures.aux[1].data();
        params.buffer3 = pictures.aux[2].data();
        params.buffer4 = pictures.aux[3].data();
        params.buffer5 = pictures.aux[4].data();
        return RunCameraFilterEx(&params);
    }
    CameraFilterParams params;
    params.index = entry.index;
    params.source = pictures.source.data();
    params.destination = pictures.destination.data();
    params.width = width;
    params.height = height;
    params.sourceStride = params.destinationStride = width * 3;
    params.p1 = entry.p1;
    params.p2 = entry.p2;
    params.p3 = entry.p3;
    return RunCameraFilter(&params);
}

void RunFilter(benchmark::State& state, Entry entry)
{
    // Fetching the pictures before the loop keeps their construction out of the measured time.
    Pictures& pictures = Shared();
    // The stored assets are drawn on first use; a small run draws them before timing.
    Run(entry, pictures, 64, 48);
    for (auto _ : state) {
        // A filter that returns another code is reported as an error, so its time is not taken for
        // a valid result.
        if (Run(entry, pictures, kWidth, kHeight) != kCameraFilterDone)
            state.SkipWithError("filter failed");
        benchmark::DoNotOptimize(pictures.destination.data());
    }
    // The library multiplies this by the iteration count and divides by the elapsed time: 12
    // megapixels in 40 ms each comes out as 300 MP/s.
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

// The packed entry the editor uses: pack, filter, unpack.
void RunPacked(benchmark::State& state)
{
    std::vector<uint8_t> surface(static_cast<size_t>(kWidth) * kHeight * 4, 128);
    for (auto _ : state) {
        CameraFilterParams params;
        params.index = 40;
        // The filter works in place, so each pass after the first starts from the result of the
        // one before.
        params.source = params.destination = surface.data();
        params.width = kWidth;
        params.height = kHeight;
        params.sourceStride = params.destinationStride = kWidth * 4;
        RunCameraFilterPacked(&params);
        benchmark::DoNotOptimize(surface.data());
    }
    state.counters["MP/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
}

// The initialiser runs before main, which puts the benchmarks in the library's list before it is
// asked to run them. Each registration holds its own copy of the entry.
const bool kRegistered = [] {
    for (const Entry& entry : kEntries)
        benchmark::RegisterBenchmark(entry.name, RunFilter, entry)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
    benchmark::RegisterBenchmark("Packed_40_Invert", RunPacked)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
    return true;
}();

} // namespace
