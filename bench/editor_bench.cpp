// The editing core on a 24 MP photo: the effects against GraphicsMagick's same operations on the
// same pixels (in process, all cores on both sides), undo and redo of one step against reading
// that step's image file back, and the resident set after 20 recorded steps.

#include "Action/EditActions.h"
#include "Effect/CEffectJob.h"
#include "Effect/Correction/ColorCorrection.h"
#include "ObjectManager/CHistoryMemento.h"
#include "common/files/AppFolders.h"
#include "imaging/PixelOps.h"
#include "winutf.h"
#include "workspace/CWorkspace.h"

#include <benchmark/benchmark.h>
#include <magick/api.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace common;

namespace {

// 24,000,000 pixels, or 96,000,000 bytes at four bytes each.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// The source picture, computed once and shared. The reference is writable, but callers must only
// copy from it, since each benchmark relies on the same starting pixels.
std::vector<uint32_t>& Photo()
{
    static std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(size_t(kWidth) * kHeight);
        // Pixels are opaque, with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. At x
        // = 10, y = 3 red is 73, green is 9 + 2 = 11 and blue is 10 ^ 3 = 9.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                p[size_t(y) * kWidth + x] = 0xFF000000u | uint32_t((x * 7 + y) & 0xFF) << 16
                    | uint32_t((y * 3 + x / 5) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
        return p;
    }();
    return pixels;
}

// Times an operation that changes a pixel buffer in place. The photo is copied back untimed before
// each iteration, because otherwise an effect would be applied on top of its own earlier results.
template <typename Op> void Ours(benchmark::State& state, Op op)
{
    std::vector<uint32_t> work(Photo().size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), Photo().data(), work.size() * 4);
        state.ResumeTiming();
        // The buffer only points into work; its last value is the row length in bytes, 24,000.
        op(imaging::PixelBuffer { work.data(), kWidth, kHeight, kWidth * 4 });
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// Makes a GraphicsMagick image from the photo; the caller must destroy it. The static makes sure
// that the library is initialised once, before its first use.
Image* GmImage()
{
    static bool started = [] {
        InitializeMagick(nullptr);
        return true;
    }();
    (void)started;
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    // On a little-endian machine the photo's 32-bit values lie in memory as blue, green, red,
    // alpha, hence the channel order.
    Image* image = ConstituteImage(kWidth, kHeight, "BGRA", CharPixel, Photo().data(), &exception);
    DestroyExceptionInfo(&exception);
    return image;
}

// Times an operation on a GraphicsMagick image, with creation and destruction left out. The
// operation may change the image and return it, or return a new one.
template <typename Op> void Theirs(benchmark::State& state, Op op)
{
    for (auto _ : state) {
        state.PauseTiming();
        Image* image = GmImage();
        state.ResumeTiming();
        Image* result = op(image);
        state.PauseTiming();
        // An in-place operation returns the image it was given, so destroying both without this
        // test would free it twice. A null result has nothing to free.
        if (result && result != image)
            DestroyImage(result);
        DestroyImage(image);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

// ModulateImage changes the image itself. The text holds percentages for brightness, saturation
// and hue, in that order, and a part left out stays at 100.
Image* Modulate(Image* image, const char* what)
{
    ModulateImage(image, what);
    return image;
}

// Adapts functions that take a radius and a sigma and return a new image. The source stays with
// the caller, and a failure comes back as null.
Image* WithException(Image* (*fn)(const Image*, double, double, ExceptionInfo*), Image* image, double r, double s)
{
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* out = fn(image, r, s, &exception);
    DestroyExceptionInfo(&exception);
    return out;
}

// In each pair the two sides take amounts in their own form, 200 here and "120" there, so the pair
// compares time and not resulting pixels.
void BM_Ours_Brightness(benchmark::State& s)
{
    Ours(s, [](const imaging::PixelBuffer& b) { imaging::ChangeBrightness(b, 200, {}); });
}
void BM_Gm_Brightness(benchmark::State& s)
{
    Theirs(s, [](Image* i) { return Modulate(i, "120"); });
}
void BM_Ours_Contrast(benchmark::State& s)
{
    Ours(s, [](const imaging::PixelBuffer& b) { imaging::ChangeContrast(b, 300, {}); });
}
// ContrastImage works in place and a nonzero second argument raises the contrast. The lambda
// returns the same image, so Theirs destroys it once.
void BM_Gm_Contrast(benchmark::State& s)
{
    Theirs(s, [](Image* i) {
        ContrastImage(i, 1);
        return i;
    });
}
void BM_Ours_Saturation(benchmark::State& s)
{
    Ours(s, [](const imaging::PixelBuffer& b) { imaging::ChangeSaturation(b, 300, {}); });
}
// "100,130" keeps the brightness and raises the saturation to 130 percent.
void BM_Gm_Saturation(benchmark::State& s)
{
    Theirs(s, [](Image* i) { return Modulate(i, "100,130"); });
}
void BM_Ours_Sharpen(benchmark::State& s)
{
    Ours(s, [](const imaging::PixelBuffer& b) { imaging::Sharpen(b, 500, 1, {}); });
}
// Radius 1 gives a kernel 3 pixels wide, with sigma 0.5.
void BM_Gm_Sharpen(benchmark::State& s)
{
    Theirs(s, [](Image* i) { return WithException(&SharpenImage, i, 1, 0.5); });
}
void BM_Ours_Blur(benchmark::State& s)
{
    Ours(s, [](const imaging::PixelBuffer& b) { imaging::BoxBlur(b, 2, {}); });
}
// Radius 2 gives a kernel 5 pixels wide, weighted by a Gaussian of sigma 1.0.
void BM_Gm_Blur(benchmark::State& s)
{
    Theirs(s, [](Image* i) { return WithException(&BlurImage, i, 2, 1.0); });
}

// Wall-clock time is used because the work may be spread over several threads, which the main
// thread's CPU time would not show.
BENCHMARK(BM_Ours_Brightness)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gm_Brightness)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_Contrast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gm_Contrast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_Saturation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gm_Saturation)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gm_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ours_Blur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Gm_Blur)->Unit(benchmark::kMillisecond)->UseRealTime();

// A canvas in a data folder of its own, showing the photo.
struct Canvas {
    Canvas()
    {
        // The process id in the name keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("editor_bench." + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        // The variable is set first and the reset follows, so that the next lookup of the data
        // folder can pick up the new value. Both come before the photo is opened.
        glimmora::detail::ResetUserDataFolderForTests();
        auto surface = std::make_unique<editor::CSurface>(kWidth, kHeight);
        // Copies the photo as one block, which requires the surface's rows to be exactly 24,000
        // bytes with no padding.
        std::memcpy(surface->GetBits(), Photo().data(), Photo().size() * 4);
        canvas.OpenImage(u"/photo.jpg", std::move(surface));
    }
    ~Canvas() { std::filesystem::remove_all(folder); }
    // Applies one brightness change through the canvas's history. The flags are passed by address,
    // and these locals live just until PushHistory returns.
    void Step(int brightness)
    {
        auto property = std::make_shared<editor::CBrightnessProperty>();
        property->SetValue(brightness);
        const bool record = true, redraw = true;
        canvas.PushHistory(std::make_shared<editor::CBrightnessEffect>(&canvas, property), &record, &redraw);
    }
    std::filesystem::path folder;
    editor::CWorkspace canvas;
};

void BM_UndoRedoOneStep(benchmark::State& state)
{
    Canvas c;
    c.Step(10);
    const bool record = true, redraw = true;
    // One iteration makes two moves, an undo and then a redo, so it ends in the state it began in
    // and the next has a step to undo again.
    for (auto _ : state) {
        editor::CHistoryUndoAction undo;
        c.canvas.RunAction(undo, &record, &redraw);
        editor::CHistoryRedoAction redo;
        c.canvas.RunAction(redo, &record, &redraw);
    }
    state.counters["per_move_ms"] = benchmark::Counter(
        double(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ReadStepImage(benchmark::State& state)
{
    Canvas c;
    c.Step(10);
    // The newest history entry is the step just made; its file path is taken before the loop so
    // that only reading the image is timed.
    auto* record = dynamic_cast<editor::CHistoryMemento*>(c.canvas.GetRecordHistory()->GetNewest().get());
    const std::string path = win32::ToUtf8(record->GetPath());
    for (auto _ : state)
        benchmark::DoNotOptimize(editor::CHistoryImageFile::ReadBmp(path));
}

// Reads the process's resident memory from the Linux status file; 0 means that the line was not
// found.
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

void BM_TwentyStepsResident(benchmark::State& state)
{
    for (auto _ : state) {
        Canvas c;
        // The values alternate between -5 and 5, so each step differs from the one before it.
        for (int i = 0; i < 20; ++i)
            c.Step(i % 2 ? 5 : -5);
        // Resident bytes over the 96,000,000 of one bitmap: 187,500 KiB is 192,000,000 bytes and
        // gives 2.0. The figure is for the whole process, so it includes the shared photo and
        // whatever earlier benchmarks left behind.
        state.counters["rss_over_bitmap"] = double(ResidentKiB()) * 1024 / (double(kWidth) * kHeight * 4);
    }
}

// A slider preview as the photo-edit window runs it, up to its first result: the job taken from
// the canvas and the sharpen step computed (the worker's part before the window commits the
// result), against the same operation on the size the canvas shows in a 1000 × 700 client area.
// The goal is the first at most 2 × the second. BM_PreviewSharpenWhole goes on to the whole
// photo's result, which apply and save record.
constexpr int kClientWidth = 1000;
constexpr int kClientHeight = 700;

// `first`: the first preview after opening or after a step, when the canvas has no working
// copy yet.
void RunPreview(benchmark::State& state, bool whole, bool first = false)
{
    Canvas c;
    c.canvas.SetClientSize(kClientWidth, kClientHeight);
    // The job wants a shared pointer, but the canvas is a member of c. The empty deleter keeps the
    // pointer from freeing it, and no copy may be used after c is gone.
    const std::shared_ptr<editor::CWorkspace> shared(&c.canvas, [](editor::CWorkspace*) {});
    const bool redraw = false;
    for (auto _ : state) {
        // Dropping the working copy outside the measured time makes each iteration pay for making
        // it anew, not just the first.
        if (first) {
            state.PauseTiming();
            c.canvas.DiscardWorkingLayer();
            state.ResumeTiming();
        }
        auto property = std::make_shared<editor::CSharpenProperty>();
        property->SetValue(50);
        auto job = editor::CEffectJob::Prepare(shared, std::make_shared<editor::CSharpenEffect>(&c.canvas, property));
        if (!job || !job->Compute()) {
            state.SkipWithError("the preview job did not run");
            return;
        }
        // The conditions run from left to right and stop at the first failure: the first commit
        // must answer Shown, then a second Compute follows, and its commit must answer Done. With
        // whole false nothing is committed.
        if (whole && (job->Commit(&c.canvas, &redraw) != editor::CEffectJob::CommitResult::Shown
                || !job->Compute() || job->Commit(&c.canvas, &redraw) != editor::CEffectJob::CommitResult::Done)) {
            state.SkipWithError("the whole photo was not computed after the shown size");
            return;
        }
    }
    const SIZE shown = c.canvas.GetScaledImageSize();
    // The size is reported so that a job's time can be set against BM_SharpenShownSize at the same
    // dimensions.
    state.counters["shown_width"] = shown.cx;
    state.counters["shown_height"] = shown.cy;
}

void BM_PreviewSharpenJob(benchmark::State& state)
{
    RunPreview(state, false);
}

void BM_PreviewSharpenWhole(benchmark::State& state)
{
    RunPreview(state, true);
}

void BM_PreviewSharpenFirstJob(benchmark::State& state)
{
    RunPreview(state, false, true);
}

// The baseline for the preview: a plain sharpen of the photo at the size the canvas shows. The
// canvas is there just to supply that size.
void BM_SharpenShownSize(benchmark::State& state)
{
    Canvas c;
    c.canvas.SetClientSize(kClientWidth, kClientHeight);
    const SIZE shown = c.canvas.GetScaledImageSize();
    std::vector<uint32_t> pixels(size_t(shown.cx) * shown.cy);
    // Shrinks the photo by taking the nearest earlier pixel, without averaging. If 500 rows are
    // shown, row 250 reads source row 250 * 4000 / 500 = 2000; since y stays below the shown
    // height, the source row stays below 4000.
    for (int y = 0; y < shown.cy; ++y)
        for (int x = 0; x < shown.cx; ++x)
            pixels[size_t(y) * shown.cx + x] = Photo()[size_t(y * kHeight / shown.cy) * kWidth + x * kWidth / shown.cx];
    std::vector<uint32_t> work(pixels.size());
    for (auto _ : state) {
        state.PauseTiming();
        // Sharpening works in place, so the small picture is restored before each iteration; the
        // sizes match, so the assignment needs no new memory.
        work = pixels;
        state.ResumeTiming();
        imaging::Sharpen(imaging::PixelBuffer { work.data(), int(shown.cx), int(shown.cy), int(shown.cx) * 4 }, 500, 1, {});
    }
    state.counters["shown_width"] = shown.cx;
    state.counters["shown_height"] = shown.cy;
}

BENCHMARK(BM_PreviewSharpenJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewSharpenWhole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewSharpenFirstJob)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SharpenShownSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoRedoOneStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadStepImage)->Unit(benchmark::kMillisecond)->UseRealTime();
// A single iteration is enough, because the result is the memory reading and not the time.
BENCHMARK(BM_TwentyStepsResident)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
