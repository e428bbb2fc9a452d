// The image view on the null display with camera-sized photos: opening one fitted into a
// 1000 × 729 page against a full decode of the same file (djpeg, and the imaging kit's own),
// stepping to the next photo of a folder whose neighbours were prefetched, and the resident
// memory an open photo costs. IMAGEVIEW_BENCH_SIZE ("6000x4000") and IMAGEVIEW_BENCH_PHOTOS
// (8) change the folder.
#include "suitelists/CZPCacheManager.h"
#include "common/settings/CZPRegData.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/ContentManager.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVImagePageView.h"

#include "ltfil.h"
#include "ltkrn.h"
#include "winuser.h"
#include "winutf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace viewer;

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

namespace fs = std::filesystem;

// Measures how fast a page view on a null display opens and steps through large JPEGs, and how
// much memory that takes, next to plain decodes of the same file. Env() generates the photo folder
// once, on its first call, and a Page joins a window, a cache and a view on top of it. WaitShown
// pumps the page's messages until the wanted photo is painted, which ends a timed open or step.
// The djpeg row leaves its mean in DjpegMs() and ReportRatio divides by it, so that row must run
// before the ones that report a ratio.
std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// Text that does not start with a number gives 0, not the fallback, which is used only when the
// variable is unset.
int EnvInt(const char* name, int fallback)
{
    const char* text = getenv(name);
    return text ? std::atoi(text) : fallback;
}

double ResidentMB()
{
    // The second field of statm is the resident size in pages; the first is read only to get past
    // it. With 4096-byte pages, 25600 of them come out as 100 MB.
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Environment {
    fs::path root;
    fs::path photos;
    int count = EnvInt("IMAGEVIEW_BENCH_PHOTOS", 8);
    int width = 6000;
    int height = 4000;

    Environment()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/imageview-bench-XXXXXX";
        root = mkdtemp(pattern);
        // Whatever looks these folders up in the environment from here on lands inside the
        // temporary root, which the destructor removes as a whole.
        for (const char* name : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR" }) {
            fs::create_directories(root / name);
            setenv(name, (root / name).c_str(), 1);
        }
        // The benchmarks that build a Page call Env() first, so the null display is chosen before
        // their window is created.
        setenv("GLIMMORA_DISPLAY", "null", 1);
        for (const DefaultFormat& format : kDefaultFormats)
            GetSupportFileFormat().AddFormat(format.extension, format.value);
        // A value that does not match leaves the defaults in place; "3000" alone changes the width
        // and keeps the height of 4000.
        if (const char* size = getenv("IMAGEVIEW_BENCH_SIZE"))
            std::sscanf(size, "%dx%d", &width, &height);
        photos = root / "photos";
        fs::create_directories(photos);
        // Gradients with a little noise: about the entropy of a camera photo.
        LTBITMAP b;
        LtCreateBitmap(&b, TYPE_CONV, width, height, 24, ORDER_BGR, nullptr, TOP_LEFT);
        // A fixed seed gives the same pixels in each run, so timings of different runs compare the
        // same photo.
        uint32_t seed = 12345;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = b.Data + size_t(b.BytesPerLine) * size_t(y);
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Five bits of the seed give 0 to 31, shifted to -16 to 15.
                const int noise = int((seed >> 16) & 31) - 16;
                // Blue rises from left to right, green from top to bottom and red along the
                // diagonal. The clamp stops the noise from wrapping round: 0 - 16 would otherwise
                // be stored as 240.
                row[x * 3] = uint8_t(std::clamp(x * 255 / width + noise, 0, 255));
                row[x * 3 + 1] = uint8_t(std::clamp(y * 255 / height + noise, 0, 255));
                row[x * 3 + 2] = uint8_t(std::clamp((x + y) * 255 / (width + height) + noise, 0, 255));
            }
        }
        const fs::path first = photos / "IMG_0000.jpg";
        LtSaveFile(W(first).c_str(), &b, FILE_JPEG, 24, 20, nullptr);
        LtFreeBitmap(&b);
        // Adding 10000 and dropping the first digit pads the number to four places: 7 becomes
        // "10007", then "0007". The copies hold identical data, so each step has the same amount
        // to decode.
        for (int i = 1; i < count; ++i)
            fs::copy_file(first, photos / ("IMG_" + std::to_string(10000 + i).substr(1) + ".jpg"));
    }
    ~Environment()
    {
        // The overload with an error code reports a failed removal through it instead of throwing
        // out of the destructor.
        std::error_code error;
        fs::remove_all(root, error);
    }
    fs::path First() const { return photos / "IMG_0000.jpg"; }
};

Environment& Env()
{
    // Built on the first call, which the benchmarks make before their timing loop, so generating
    // the photos is not in any row's time.
    static Environment environment;
    return environment;
}

// A docked page of 1000 × 729 on the null display, with its own cache manager.
struct Page {
    ContentManager contents;
    CZPCacheManager cache;
    CZPRegData settings;
    HWND top { nullptr };
    std::unique_ptr<CZPVImagePageView> page;

    Page()
    {
        cache.SetCacheFolder(u"Thumbnail");
        cache.StartThread();
        top = CreateWindowExW(
            0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 729, nullptr, nullptr, nullptr, nullptr);
        // The view gets the addresses of this struct's own members and of the cache whose thread
        // already runs, so they have to outlive it.
        page = std::make_unique<CZPVImagePageView>(nullptr, &contents, &cache, nullptr, &settings);
        page->CreatePage(top, { 0, 0, 1000, 729 });
        page->CreateLayers();
        page->ShowWindow(SW_SHOW);
    }
    ~Page()
    {
        // The view goes first, while the cache and the parent window it was given still exist; the
        // window goes last.
        page.reset();
        cache.Shutdown();
        DestroyWindow(top);
    }
    bool Shows(int index) const
    {
        CZPVImageObj* image = page->MainLayer()->GetImageObject();
        // The index is compared as well because, after a step, the layer may still hold the photo
        // before.
        return image && image->HasPhoto() && image->GetIndex() == index;
    }
    // Runs messages until the main layer shows the index, painted; false after a minute. The
    // test follows every message: the worker keeps posting the neighbours it prefetches.
    bool WaitShown(int index)
    {
        const DWORD start = GetTickCount();
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
        // is 0x200, or 512 ms.
        while (GetTickCount() - start < 60000) {
            MSG message {};
            while (!Shows(index) && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (Shows(index)) {
                // Paints what is pending before returning, so the callers' times include the
                // paint.
                page->UpdateWindow();
                return true;
            }
            // The queue is empty and the photo is not there yet: wait briefly on the cache instead
            // of spinning, then look at the messages again.
            cache.WaitUntilIdle(5);
        }
        return false;
    }
};

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The mean time of a full djpeg decode in this run: the rows below print their ratio to it.
double& DjpegMs()
{
    static double ms = 0;
    return ms;
}

void ReportRatio(benchmark::State& state, double totalMs, int runs)
{
    // For example 300 ms over 5 runs against a djpeg mean of 120 ms gives 60 / 120 = 0.5. Without
    // a djpeg time the counter is left out, as there is nothing to divide by.
    if (runs > 0 && DjpegMs() > 0)
        state.counters["ratio_to_djpeg"] = totalMs / runs / DjpegMs();
}

void BM_DjpegFullDecode(benchmark::State& state)
{
    // The time covers starting the shell and the djpeg process as well as the decode; the pixels
    // go to /dev/null.
    const std::string command = "djpeg -outfile /dev/null '" + Env().First().string() + "'";
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("djpeg not found");
            break;
        }
        total += Ms(Clock::now() - start);
        ++runs;
    }
    if (runs > 0)
        DjpegMs() = total / runs;
}

void BM_KitFullDecode(benchmark::State& state)
{
    const std::u16string path = W(Env().First());
    for (auto _ : state) {
        CZPLeadBitmap bitmap;
        benchmark::DoNotOptimize(bitmap.LoadFile(path.c_str(), 1));
    }
}

// The decode the fitted open makes, alone: DCT-scaled, then resampled to the fitted size.
void BM_KitFittedDecode(benchmark::State& state)
{
    const std::u16string path = W(Env().First());
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Constructed and destroyed inside the timed span of the loop, so the row includes the
        // bitmap's allocation; the total taken below stops before it is destroyed.
        CZPLeadBitmap bitmap;
        benchmark::DoNotOptimize(bitmap.LoadFileFitted(path.c_str(), 1, 1000, 729, SIZE_RESAMPLE));
        total += Ms(Clock::now() - start);
        ++runs;
    }
    ReportRatio(state, total, runs);
}

// From asking a fresh page to open the photo to the photo painted in it.
void BM_OpenFitted1000x729(benchmark::State& state)
{
    Environment& env = Env();
    const std::u16string path = W(env.First());
    double growth = 0;
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Taken before the page exists, so the growth counts the window, the view and the cache
        // along with the photo.
        const double before = ResidentMB();
        auto page = std::make_unique<Page>();
        state.ResumeTiming();
        const auto start = Clock::now();
        page->page->OpenPath(path);
        if (!page->WaitShown(0)) {
            state.SkipWithError("photo not shown");
            break;
        }
        total += Ms(Clock::now() - start);
        ++runs;
        state.PauseTiming();
        // Memory is read only once the cache has no work left, so what it loaded in the background
        // is counted too. Each iteration overwrites the growth, and the counter shows the last
        // one.
        page->cache.WaitUntilIdle(600000);
        growth = ResidentMB() - before;
        page.reset();
        state.ResumeTiming();
    }
    state.counters["rss_growth_MB"] = growth;
    // The yardstick for the growth: 6000 × 4000 × 4 bytes is about 91.6 MB.
    state.counters["bitmap32_MB"] = double(env.width) * env.height * 4 / (1024.0 * 1024.0);
    ReportRatio(state, total, runs);
}

// The resident cost of one photo shown at 100 % (full resolution decoded).
void BM_OpenAtFullSize(benchmark::State& state)
{
    Environment& env = Env();
    double growth = 0;
    for (auto _ : state) {
        // Nothing is paused here, so the row's time also covers building and destroying the page;
        // the memory counters are the result to read.
        const double before = ResidentMB();
        Page page;
        page.page->OpenPath(W(env.First()));
        if (!page.WaitShown(0)) {
            state.SkipWithError("photo not shown");
            break;
        }
        // The fitted photo is shown first and then zoomed, so the growth includes whatever the
        // page keeps from the fitted open.
        page.page->SetZoomPercent(100);
        page.page->UpdateWindow();
        page.cache.WaitUntilIdle(600000);
        growth = ResidentMB() - before;
    }
    state.counters["rss_growth_MB"] = growth;
    state.counters["bitmap32_MB"] = double(env.width) * env.height * 4 / (1024.0 * 1024.0);
}

// One step forward, the neighbours decoded ahead while the user looked at the photo before.
void BM_StepNextWithPrefetch(benchmark::State& state)
{
    Environment& env = Env();
    Page page;
    page.page->OpenPath(W(env.First()));
    if (!page.WaitShown(0)) {
        state.SkipWithError("photo not shown");
        return;
    }
    page.page->OnFirstLoadDone();
    // Lets the background work finish, so that the first timed step starts from an idle cache like
    // the later ones.
    page.cache.WaitUntilIdle(600000);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Asked before the step, while the left index is still that of the current photo.
        const int next = page.page->NextShowable(page.page->GetLeftIndex());
        page.page->ShowNext(1);
        if (!page.WaitShown(next)) {
            state.SkipWithError("next photo not shown");
            break;
        }
        total += Ms(Clock::now() - start);
        ++runs;
        // The next neighbours load outside the timing; otherwise a step would compete with the
        // prefetch that the step before it set off.
        state.PauseTiming();
        page.cache.WaitUntilIdle(600000);
        state.ResumeTiming();
    }
    state.counters["photos"] = env.count;
    ReportRatio(state, total, runs);
}

} // namespace

BENCHMARK(BM_DjpegFullDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_KitFullDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_KitFittedDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenFitted1000x729)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Five steps from the first photo stay short of the end of the default folder of 8; a smaller
// IMAGEVIEW_BENCH_PHOTOS may not leave room for them.
BENCHMARK(BM_StepNextWithPrefetch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenAtFullSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
