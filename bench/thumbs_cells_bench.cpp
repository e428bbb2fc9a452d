// Painting the thumbnail list while scrolling a folder whose thumbnails are all cached: one
// 1600 × 1000 screenful of 154-pixel cells (picture, rounded corners, shadow frame, label) per
// iteration, the screenful moving down the folder by one wheel notch of the list (100 pixels)
// or by three rows at once (a fling). The rows report the median and the 95th percentile of
// one paint, in wall time and in the painting thread's CPU time (the machine may be loaded).
// THUMBS_BENCH_PHOTOS (default 5000) sets the folder's size.
// The sort rows list a folder of THUMBS_BENCH_FILES (default 20000) files and sort it by name
// (the shell's order), by date and by size, against `ls -l | sort` over the same folder.
#include "suitelists/CCellSnapshotCache.h"
#include "cells/CThumbCellLayout.h"
#include "suitelists/CThumbImageCache.h"
#include "scroll/ListScroll.h"
#include "suitelists/CFolderView.h"

#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <time.h>
#include <vector>

using namespace skin;

using namespace content;

using namespace suitelists;

namespace {

namespace fs = std::filesystem;

// Measures two things on made folders under one temporary root: repainting a scrolled thumbnail
// view into an off-screen bitmap, and loading and sorting a folder. Both rest on a process-wide
// environment, built on first use, which redirects the user folders, registers the file formats
// and gives each photo a ready thumbnail. The paint rows keep their own samples per iteration,
// because percentiles can't be had from the library's mean. The sort rows set their median against
// a shell pipeline that is timed once and reused.
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

// A variable that is set but isn't a number gives 0 through atoi, not the fallback.
int EnvInt(const char* name, int fallback)
{
    const char* text = getenv(name);
    return text ? std::atoi(text) : fallback;
}

// Member order matters: `folder` is declared after `contents`, so it is also destroyed before the
// manager that created it.
struct Environment {
    fs::path root;
    ContentManager contents;
    ContentRefPtr<CZPFolder> folder;
    int count = EnvInt("THUMBS_BENCH_PHOTOS", 5000);

    Environment()
    {
        char pattern[] = "/tmp/thumbs-bench-XXXXXX";
        root = mkdtemp(pattern);
        // Each variable gets a folder of its own under the root, so code that looks them up works
        // in the scratch tree and not in the user's real folders. This comes first so that the
        // set-up calls below already see the new values.
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR" }) {
            fs::create_directories(root / name);
            setenv(name, (root / name).c_str(), 1);
        }
        for (const DefaultFormat& format : kDefaultFormats)
            GetSupportFileFormat().AddFormat(format.extension, format.value);
        InstallBitmapThumbnailOps();
        const fs::path package = fs::path(GLIMMORA_PACKAGE_DIR) / "GlimmoraApp.zip";
        if (fs::exists(package))
            XamlUi::ZipManager::GetInstance()->OpenPackage(win32::FromUtf8(package.string()));
        CThumbImageCache::GetInstance().Load();

        const fs::path photos = root / "사진";
        fs::create_directories(photos);
        // One byte a file is enough, since the thumbnails and picture sizes are set by hand below.
        // Adding 100000 and dropping the first digit pads the number: 42 becomes 100042, then
        // "00042". Names stay distinct up to 100000 files.
        for (int i = 0; i < count; ++i)
            std::ofstream(photos / ("여행 사진 " + std::to_string(100000 + i).substr(1) + ".jpg")) << 'x';
        folder
            = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(win32::FromUtf8(photos.string()).c_str()));
        int32_t hidden = 0;
        folder->Load(hidden);
        folder->Sort(CZPFolder::kSortByName, 1);
        // Cached large thumbnails as the loader leaves them: 340 on the long side.
        std::vector<BitmapPtr> thumbs;
        for (COLORREF colour : { RGB(40, 120, 200), RGB(60, 170, 90), RGB(200, 80, 80), RGB(230, 180, 60) }) {
            // Landscape, then portrait, for each of the four colours: eight bitmaps, with the
            // landscape ones at even positions. The loop below relies on that order.
            for (auto [w, h] : { std::pair { 340, 255 }, std::pair { 255, 340 } }) {
                auto bitmap = std::make_shared<CZPLeadBitmap>();
                bitmap->CreateBlank(w, h, 24);
                HDC dc = bitmap->GetImageDC();
                HBRUSH brush = CreateSolidBrush(colour);
                RECT all { 0, 0, w, h };
                FillRect(dc, &all, brush);
                DeleteObject(brush);
                bitmap->ReleaseImageDC(dc);
                thumbs.push_back(bitmap);
            }
        }
        for (int i = 0; i < folder->GetCount(); ++i) {
            auto content = folder->GetAt(i);
            int32_t large = 1, ignored = 0, state = 1;
            // The items share the eight bitmaps in turn. Eight is even, so an odd `i` always gets
            // a portrait thumbnail, which matches the 3000 x 4000 size set for it below; item 9
            // takes bitmap 1, 255 x 340.
            content->SetThumbnail(thumbs[static_cast<size_t>(i) % thumbs.size()], large, ignored, state);
            int32_t w = i % 2 ? 3000 : 4000, h = i % 2 ? 4000 : 3000, bits = 24;
            // The cast is unchecked and holds because the folder was filled with .jpg files alone.
            static_cast<CZPPhotoContent*>(content.Get())->SetImageInfo(w, h, bits, 1);
        }
    }
    ~Environment()
    {
        folder = nullptr;
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// Built on the first call and kept until the process exits, so both benchmarks share one set-up.
// Its destructor also removes the files of the sort rows, which lie under the same root.
Environment& Env()
{
    static Environment env;
    return env;
}

// A 32-bit off-screen surface of one screen.
struct Screen {
    HDC dc {};
    HBITMAP bitmap {};
    HGDIOBJ old {};
    Screen()
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kScreenWidth;
        // A negative height makes the bitmap top-down, with row 0 at the top of the screen.
        info.bmiHeader.biHeight = -kScreenHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Screen()
    {
        // The bitmap must be out of the DC before it is deleted, so the DC's original one goes
        // back in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

// Counts the calling thread alone: time spent waiting, or work done on other threads, doesn't show
// here.
double ThreadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Takes a copy, so sorting leaves the caller's samples in order. With 200 samples, 95 picks index
// 190, the 191st smallest; the min keeps 100 percent inside the vector.
double Percentile(std::vector<double> values, int percent)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * static_cast<size_t>(percent) / 100)];
}

void BM_PaintScreenful(benchmark::State& state)
{
    const int step = static_cast<int>(state.range(0));
    Environment& env = Env();
    CLocalFolderView view;
    view.SetItemSize(154, 154);
    view.SetNameHeight(28);
    view.SetShowName(1);
    view.SetGaps(1, 1);
    view.SetMargins(10, 10, 10, 10);
    view.SetFolder(env.folder.Get());
    view.Rebuild();
    view.SetClientRect({ 0, 0, kScreenWidth, kScreenHeight });
    const int total = view.GetTotalHeight();
    Screen screen;
    HBRUSH background = CreateSolidBrush(RGB(44, 46, 52));
    const RECT all { 0, 0, kScreenWidth, kScreenHeight };
    std::vector<double> paints, cpu;
    int scroll = 0;
    // The first screenful, as the list shows it when the folder opens.
    view.SetViewRect({ 0, 0, kScreenWidth, total });
    view.Layout();
    FillRect(screen.dc, &all, background);
    view.Draw(screen.dc, all);
    // The paint above was untimed and has already touched the snapshot cache, so its hits and
    // misses are subtracted from the counters below.
    const int hitsBefore = view.GetSnapshots().Hits(), missesBefore = view.GetSnapshots().Misses();
    for (auto _ : state) {
        // One step down, back to the top at the end.
        scroll += step;
        // With a total height of 10000 the last allowed position is 9000. A folder shorter than
        // the screen stays at 0.
        if (scroll > total - kScreenHeight)
            scroll = 0;
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        // The view rectangle keeps the full height of the list and slides up past the fixed
        // screen: a scroll of 100 puts its top at -100.
        view.SetViewRect({ 0, -scroll, kScreenWidth, total - scroll });
        view.Layout();
        FillRect(screen.dc, &all, background);
        view.Draw(screen.dc, all);
        // GDI may batch drawing calls; flushing makes the pending ones count in this paint's time.
        GdiFlush();
        cpu.push_back(ThreadCpuMs() - cpuStart);
        paints.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    DeleteObject(background);
    if (!paints.empty()) {
        state.counters["median_ms"] = Percentile(paints, 50);
        state.counters["p95_ms"] = Percentile(paints, 95);
        state.counters["cpu_median_ms"] = Percentile(cpu, 50);
        state.counters["cpu_p95_ms"] = Percentile(cpu, 95);
        // The cell range is that of the last paint, while the copied and drawn counts below add up
        // all the timed paints.
        state.counters["cells"] = view.GetLastVisible() - view.GetFirstVisible();
        state.counters["copied_cells"] = view.GetSnapshots().Hits() - hitsBefore;
        state.counters["drawn_cells"] = view.GetSnapshots().Misses() - missesBefore;
    }
    state.counters["photos"] = env.count;
}
// The 183 is one row of the view set up above: 154 of cell, 28 of name and 1 of gap. Changing
// those sizes means changing it too, or the fling no longer moves by whole rows.
BENCHMARK(BM_PaintScreenful)
    ->ArgName("step_px")
    ->Arg(ListScroll::kWheelStep)
    ->Arg(3 * 183)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

// A folder of files with varied names (numbers inside, Korean and Latin), sizes and dates.
const fs::path& ListFolder()
{
    static const fs::path folder = [] {
        const fs::path path = Env().root / "목록";
        fs::create_directories(path);
        const int count = EnvInt("THUMBS_BENCH_FILES", 20000);
        for (int i = 0; i < count; ++i) {
            // Multiplying by a prime scatters the numbers, so creation order isn't name order:
            // with 20000 files, 1 gives "IMG_7919.jpg" and 3 gives 23757 % 20000 = 3757. The
            // numbers don't repeat unless the count is a multiple of 7919.
            const std::string name = (i % 3 == 0          ? "사진 "
                                             : i % 3 == 1 ? "IMG_"
                                                          : "scan(")
                + std::to_string((i * 7919) % count) + ".jpg";
            // Sizes run from 0 to 1999 bytes and repeat every 2000 files, so sorting by size meets
            // many ties. The temporary stream closes at the end of this statement, before the date
            // is set; a later write would replace that date.
            std::ofstream(path / name) << std::string(static_cast<size_t>((i * 37) % 2000), 'x');
            const auto when = fs::file_time_type::clock::now() - std::chrono::hours((i * 13) % 5000);
            fs::last_write_time(path / name, when);
        }
        return path;
    }();
    return folder;
}

// For an even count this is the upper of the two middle values: the sixth smallest of ten. No
// samples give 0.
double MedianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// `ls -l` and `sort` over the same folder: the yardstick of the sort rows.
double ShellListingMs()
{
    // Runs once and is shared by the three sort keys. A failing command gives 0, which the caller
    // takes as no yardstick.
    static const double ms = [] {
        const std::string command = "ls -l '" + ListFolder().string() + "' | sort > /dev/null";
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (std::system(command.c_str()) != 0)
                return 0.0;
            runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return MedianMs(runs);
    }();
    return ms;
}

void BM_ListAndSort(benchmark::State& state)
{
    const int key = static_cast<int>(state.range(0));
    const std::u16string path = win32::FromUtf8(ListFolder().string());
    // Fetched before the loop, so that making the files and running the shell stay out of the
    // timed part.
    const double shell = ShellListingMs();
    ContentManager contents;
    std::vector<double> runs;
    int count = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(path.c_str()));
        int32_t hidden = 0;
        folder->Load(hidden);
        folder->Sort(key, 1);
        count = folder->GetCount();
        // Read before `folder` goes out of scope, so these samples leave out the cost of releasing
        // it; the library's own time includes it.
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double median = MedianMs(runs);
    state.counters["median_ms"] = median;
    state.counters["ls_sort_ms"] = shell;
    // Below 1 means faster than the shell; 0 means the shell command failed.
    state.counters["ratio"] = shell > 0 ? median / shell : 0;
    state.counters["files"] = count;
}
BENCHMARK(BM_ListAndSort)
    ->ArgName("key")
    ->Arg(CZPFolder::kSortByName)
    ->Arg(CZPFolder::kSortByModified)
    ->Arg(CZPFolder::kSortBySize)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
