// The editor's image box and the viewer's thumbnail list on one folder of camera-size photos,
// in the same run: both run the shared thumbnail loader, the editor with its options (cache
// "Edit", thumbnails composed into the basket's cells at their default 150 pixels, small ones
// for the folder and large ones around the visible items), the viewer as its list sets it up. Cold: no cache; warm: the same
// pass again with the cache each wrote. Each row reports the editor's time over the viewer's.
// EDITOR_LISTS_BENCH_PHOTOS (500) and EDITOR_LISTS_BENCH_SIZE ("4000x3000") change the folder.
#include "ThumbListSetup.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "lists/loader/ThumbnailLoader.h"
#include "suitelists/CZPCacheManager.h"
#include "PhotoCorpus.h"
#include "winutf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace content;

using namespace suitelists;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The image box's strip shows about eight photos at once.
constexpr int kStripVisible = 8;
// The viewer list's first screenful.
constexpr int kScreenful = 60;

std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Environment {
    fs::path root;
    fs::path photos;
    int count { 500 };

    Environment()
    {
        if (const char* text = getenv("EDITOR_LISTS_BENCH_PHOTOS"))
            count = std::max(1, std::atoi(text));
        const benchcorpus::BenchFolder made = benchcorpus::MakeBenchFolder("/tmp/editor-lists-bench-XXXXXX", "EDITOR_LISTS_BENCH_SIZE", count);
        root = made.root;
        photos = made.photos;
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

ContentRefPtr<CZPFolder> ListedFolder(ContentManager& contents)
{
    auto folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(W(Env().photos).c_str()));
    int32_t hidden = 0;
    folder->Load(hidden);
    folder->Sort(0, 1);
    return folder;
}

// One pass until the loader has nothing left to do, in ms from the request.
double ViewerPass()
{
    ContentManager contents;
    auto folder = ListedFolder(contents);
    CZPCacheManager manager;
    StartAsThumbnailList(manager);
    const auto start = Clock::now();
    RequestAsThumbnailList(manager, folder.Get(), kScreenful);
    manager.WaitUntilIdle(600000);
    const double ms = MsSince(start);
    manager.Shutdown();
    return ms;
}

double EditorPass()
{
    ContentManager contents;
    auto folder = ListedFolder(contents);
    CZPCacheManager manager(editorlists::EditorLoaderOptions());
    manager.SetCacheFolder(editorlists::kEditCacheFolder);
    manager.StartThread();
    manager.SetListShown(1);
    // The basket list sets its cells' size on the loader at once, "DrawThumbnailSize" unset.
    manager.SetCellSize(kListCellSize, kListCellSize);
    const auto start = Clock::now();
    editorlists::RequestVisible(manager, folder.Get(), folder->GetCount(), 0, kStripVisible - 1, 1);
    manager.WaitUntilIdle(600000);
    const double ms = MsSince(start);
    manager.Shutdown();
    return ms;
}

void DropCaches()
{
    fs::remove_all(Env().root / "XDG_DATA_HOME" / "Velora");
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Cold and warm passes of both programs, alternated so that both see the same machine.
void BM_ImageBoxAgainstViewerList(benchmark::State& state)
{
    Env();
    std::vector<double> viewerCold, editorCold, viewerWarm, editorWarm;
    for (auto _ : state) {
        DropCaches();
        viewerCold.push_back(ViewerPass());
        viewerWarm.push_back(ViewerPass());
        DropCaches();
        editorCold.push_back(EditorPass());
        editorWarm.push_back(EditorPass());
    }
    state.counters["photos"] = Env().count;
    state.counters["viewer_cold_ms"] = Median(viewerCold);
    state.counters["editor_cold_ms"] = Median(editorCold);
    state.counters["viewer_warm_ms"] = Median(viewerWarm);
    state.counters["editor_warm_ms"] = Median(editorWarm);
    state.counters["cold_ratio"] = Median(editorCold) / std::max(Median(viewerCold), 1e-3);
    state.counters["warm_ratio"] = Median(editorWarm) / std::max(Median(viewerWarm), 1e-3);
}

} // namespace

BENCHMARK(BM_ImageBoxAgainstViewerList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
