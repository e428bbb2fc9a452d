// Decode, resample and effect speed of the imaging kit on 12 MP and 24 MP JPEGs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "ImagingWork.h"

using namespace imaging_bench;

namespace {

// Times the kit's thumbnail, decode, resize and effect calls, mostly through the helpers of
// ImagingWork.h. TestFile writes a JPEG per size into the temporary folder and remembers it, and
// Decoded24 keeps one decoded picture that the resample row reads and the effect rows copy. Check
// turns a failed call into a skipped row, so an error does not pass for a fast run.
struct Picture {
    std::u16string path;
    int32_t w, h;
};

const Picture& TestFile(int mp)
{
    // Callers keep references into this map, which stay valid when another size is added because
    // std::map does not move its elements.
    static std::map<int, Picture> files;
    auto it = files.find(mp);
    if (it != files.end())
        return it->second;
    // 24 selects 6000 × 4000; any other number gets 4000 × 3000, which is 12 MP.
    const int32_t w = mp == 24 ? 6000 : 4000, h = mp == 24 ? 4000 : 3000;
    const auto dir = std::filesystem::temp_directory_path() / "imaging_bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("photo" + std::to_string(mp) + ".jpg")).string();
    // A file left by an earlier run is used again, so after a change to WriteTestJpeg the
    // imaging_bench folder has to be deleted to see its effect.
    if (!std::filesystem::exists(path))
        WriteTestJpeg(path, w, h);
    return files[mp] = Picture { win32::FromUtf8(path), w, h };
}

const LTBITMAP& Decoded24()
{
    // Decoded once, on first use, and shared by several rows, so it must stay unmodified.
    static LTBITMAP b = [] {
        LTBITMAP d;
        LtLoadFile(TestFile(24).path.c_str(), &d, 24, ORDER_BGR, nullptr, nullptr);
        return d;
    }();
    return b;
}

void Check(benchmark::State& state, int res)
{
    if (res != LT_SUCCESS)
        state.SkipWithError("imaging call failed");
}

void BM_ThumbEmbedded(benchmark::State& state)
{
    const auto& f = TestFile(int(state.range(0)));
    for (auto _ : state)
        Check(state, ThumbEmbedded(f.path));
}

void BM_ThumbScaled(benchmark::State& state)
{
    const auto& f = TestFile(int(state.range(0)));
    for (auto _ : state)
        Check(state, ThumbScaled(f.path, int32_t(state.range(1))));
}

void BM_FullDecode(benchmark::State& state)
{
    const auto& f = TestFile(int(state.range(0)));
    for (auto _ : state)
        Check(state, FullDecode(f.path));
    // Items are source pixels, which makes the 12 MP and 24 MP rows comparable as pixels per
    // second.
    state.SetItemsProcessed(state.iterations() * int64_t(f.w) * f.h);
}

void BM_Resample24To1000x729(benchmark::State& state)
{
    const LTBITMAP& src = Decoded24();
    for (auto _ : state)
        Check(state, Resample(src, 1000, 729));
}

// Bicubic resize of a picture already in memory: thumbnail-list cells from a camera preview or a
// small decode, and a photo brought to screen size on several threads.
void BM_ResizeBicubic(benchmark::State& state)
{
    const int32_t iw = int32_t(state.range(0)), ih = int32_t(state.range(1));
    const int32_t ow = int32_t(state.range(2)), oh = int32_t(state.range(3)), bits = int32_t(state.range(4));
    LTBITMAP src = MakePicture(iw, ih);
    // Source and destination get the same depth ahead of the loop, so the colour conversion is not
    // timed.
    if (bits != 24)
        LtColorResBitmap(&src, bits, ORDER_BGR);
    LTBITMAP dst;
    LtCreateBitmap(&dst, TYPE_CONV, ow, oh, bits, ORDER_BGR, nullptr, TOP_LEFT);
    for (auto _ : state)
        Check(state, LtResizeBitmap(&src, &dst, SIZE_BICUBIC));
    state.SetItemsProcessed(state.iterations() * int64_t(ow) * oh);
}

template <int (*Effect)(LTBITMAP&)> void BM_Effect24(benchmark::State& state)
{
    LTBITMAP work;
    for (auto _ : state) {
        state.PauseTiming();
        // The effect works on the picture in place. Without a fresh copy each iteration would
        // process the result of the one before; the pause keeps the copy out of the time.
        LtCopyBitmap(&work, &Decoded24());
        state.ResumeTiming();
        Check(state, Effect(work));
    }
}

} // namespace

BENCHMARK(BM_ThumbEmbedded)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbScaled)
    ->Args({ 12, 340 })
    ->Args({ 12, 100 })
    ->Args({ 24, 340 })
    ->Args({ 24, 100 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecode)->Arg(12)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample24To1000x729)->Unit(benchmark::kMillisecond);
// Wall time is used because work done on other threads does not show in the main thread's CPU
// time. The first two cases enlarge and shrink to the same 109 × 76 cell.
BENCHMARK(BM_ResizeBicubic)
    ->ArgNames({ "iw", "ih", "ow", "oh", "bits" })
    ->Args({ 100, 69, 109, 76, 24 })
    ->Args({ 170, 118, 109, 76, 24 })
    ->Args({ 4000, 3000, 1600, 1200, 24 })
    ->Args({ 4000, 3000, 1600, 1200, 32 })
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Effect24<Blur>)->Name("BM_Blur24")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect24<Sharpen>)->Name("BM_Sharpen24")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect24<Saturate>)->Name("BM_Saturation24")->Unit(benchmark::kMillisecond);
