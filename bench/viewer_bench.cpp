// The cache manager on a folder of camera-sized photos: cold thumbnails (nothing cached, all
// cores), a warm reopen (every thumbnail from the cache), and the floor they are measured
// against, each photo decoded once at 1/8 scale spread over all cores. Rows are whole-folder
// times; VIEWER_BENCH_PHOTOS and VIEWER_BENCH_SIZE ("4000x3000") change the folder.
#include "content/folders/CSupportFileFormat.h"
#include "CZPCacheManager.h"
#include "content/folders/CZPFolder.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/ContentManager.h"

#include "winutf.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <fstream>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <omp.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

int EnvInt(const char* name, int fallback)
{
    const char* text = getenv(name);
    return text ? std::atoi(text) : fallback;
}

// A 24-bit bottom-up BMP of gradients with noise of a few levels.
void WriteNoisyBmp(const fs::path& path, int width, int height)
{
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(height);
    std::vector<uint8_t> file(54 + imageBytes);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i)); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, imageBytes);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = file.data() + 54 + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>((seed >> 24) & 15) - 8;
            const int base[3] = { 40 + 150 * x / width, 60 + 120 * y / height, 200 - 100 * (x + y) / (width + height) };
            for (int c = 0; c < 3; ++c)
                row[x * 3 + c] = static_cast<uint8_t>(std::clamp(base[c] + noise, 0, 255));
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

struct Environment {
    fs::path root;
    fs::path photos;
    int count = EnvInt("VIEWER_BENCH_PHOTOS", 100);

    Environment()
    {
        char pattern[] = "/tmp/viewer-bench-XXXXXX";
        root = mkdtemp(pattern);
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR" }) {
            fs::create_directories(root / name);
            setenv(name, (root / name).c_str(), 1);
        }
        for (const DefaultFormat& format : kDefaultFormats)
            GetSupportFileFormat().AddFormat(format.extension, format.value);
        photos = root / "photos";
        fs::create_directories(photos);
        int width = 4000, height = 3000;
        if (const char* size = getenv("VIEWER_BENCH_SIZE"))
            std::sscanf(size, "%dx%d", &width, &height);
        // One noisy picture saved under many names: camera-like size and entropy (smooth
        // gradients under a little sensor noise), written as a BMP and saved as a JPEG.
        const fs::path raw = root / "noise.bmp";
        WriteNoisyBmp(raw, width, height);
        CZPLeadBitmap bitmap;
        bitmap.LoadFile(W(raw).c_str(), 0);
        fs::remove(raw);
        const fs::path first = photos / "IMG_0000.jpg";
        bitmap.SaveFile(W(first).c_str(), 10, 24, 90);
        for (int i = 1; i < count; ++i)
            fs::copy_file(first, photos / ("IMG_" + std::to_string(10000 + i).substr(1) + ".jpg"));
    }
    ~Environment()
    {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

Environment& Env()
{
    static Environment environment;
    return environment;
}

// One pass of the cache manager over the folder: large thumbnails of every photo, all visible.
void OnePass(Environment& env, ContentManager& contents, benchmark::State* timed)
{
    auto folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(W(env.photos).c_str()));
    int32_t hidden = 0;
    folder->Load(hidden);
    CZPCacheManager manager;
    manager.SetCacheFolder(u"Thumbnail");
    manager.StartThread();
    if (timed)
        timed->ResumeTiming();
    const int last = folder->GetCount() - 1;
    manager.RequestContent(folder.Get(), 0, last, 0, last, CZPCacheManager::kQueueLargeThumbs, 1, 1);
    manager.WaitUntilIdle(600000);
    manager.Shutdown();
    if (timed)
        timed->PauseTiming();
}

void BM_ColdThumbnails(benchmark::State& state)
{
    Environment& env = Env();
    ContentManager contents;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(env.root / "XDG_DATA_HOME" / "Velora");
        OnePass(env, contents, &state);
        state.ResumeTiming();
    }
    state.counters["photos"] = env.count;
}

void BM_WarmReopen(benchmark::State& state)
{
    Environment& env = Env();
    ContentManager contents;
    fs::remove_all(env.root / "XDG_DATA_HOME" / "Velora");
    OnePass(env, contents, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        OnePass(env, contents, &state);
        state.ResumeTiming();
    }
    state.counters["photos"] = env.count;
}

// The floor: every photo decoded at 1/8 scale, the folder spread evenly over all cores.
void BM_DecodeFloor(benchmark::State& state)
{
    Environment& env = Env();
    std::vector<std::u16string> paths;
    for (const auto& entry : fs::directory_iterator(env.photos))
        paths.push_back(W(entry.path()));
    for (auto _ : state) {
#pragma omp parallel for schedule(static)
        for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
            CZPLeadBitmap bitmap;
            int stamp = 0;
            bitmap.LoadFileAsThumbnail(paths[static_cast<size_t>(i)].c_str(), &stamp, 0, 340, 340, 0xFFFFFF, 1, 0, 1);
        }
    }
    state.counters["photos"] = env.count;
}

} // namespace

BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ColdThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WarmReopen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
