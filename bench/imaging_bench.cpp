// Decode, resample and effect speed of the imaging kit on 12 MP and 24 MP JPEGs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>

#include "ImagingWork.h"

using namespace imaging_bench;

namespace {

struct Picture {
    std::u16string path;
    int32_t w, h;
};

const Picture& TestFile(int mp)
{
    static std::map<int, Picture> files;
    auto it = files.find(mp);
    if (it != files.end())
        return it->second;
    const int32_t w = mp == 24 ? 6000 : 4000, h = mp == 24 ? 4000 : 3000;
    const auto dir = std::filesystem::temp_directory_path() / "imaging_bench";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("photo" + std::to_string(mp) + ".jpg")).string();
    if (!std::filesystem::exists(path))
        WriteTestJpeg(path, w, h);
    return files[mp] = Picture { win32::FromUtf8(path), w, h };
}

const LTBITMAP& Decoded24()
{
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
    state.SetItemsProcessed(state.iterations() * int64_t(f.w) * f.h);
}

void BM_Resample24To1000x729(benchmark::State& state)
{
    const LTBITMAP& src = Decoded24();
    for (auto _ : state)
        Check(state, Resample(src, 1000, 729));
}

template <int (*Effect)(LTBITMAP&)> void BM_Effect24(benchmark::State& state)
{
    LTBITMAP work;
    for (auto _ : state) {
        state.PauseTiming();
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
BENCHMARK(BM_Effect24<Blur>)->Name("BM_Blur24")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect24<Sharpen>)->Name("BM_Sharpen24")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Effect24<Saturate>)->Name("BM_Saturation24")->Unit(benchmark::kMillisecond);
