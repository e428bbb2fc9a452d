// The cache manager on a folder of camera-sized photos: cold thumbnails (nothing cached, all
// cores; also when the first screenful is complete), a warm reopen (every thumbnail from the
// cache), and the floor they are measured against, each photo decoded once at 1/8 scale
// spread over all cores. Rows are whole-folder times; VIEWER_BENCH_PHOTOS and
// VIEWER_BENCH_SIZE ("4000x3000") change the folder. The last row times the whole program,
// from its start to its first frame painted with thumbnails, on the same folder with a warm
// cache.
#include "content/folders/CSupportFileFormat.h"
#include "suitelists/CZPCacheManager.h"
#include "ThumbListSetup.h"
#include "content/folders/CZPFolder.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/ContentManager.h"

#include "PhotoCorpus.h"
#include "winutf.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <fstream>
#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <chrono>
#include <omp.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace content;

using namespace suitelists;

extern char** environ;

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

struct Environment {
    fs::path root;
    fs::path photos;
    int count = EnvInt("VIEWER_BENCH_PHOTOS", 100);

    Environment()
    {
        const benchcorpus::BenchFolder made = benchcorpus::MakeBenchFolder("/tmp/viewer-bench-XXXXXX", "VIEWER_BENCH_SIZE", count);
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

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A thumbnail list's first screenful: 1600 × 1000 of 154-pixel cells, ten by six.
constexpr int kScreenful = 60;

// The warm reopen's time (whole process), for the program row's ratio, and the floor's and the
// cold run's, for the ratios of the rows after them (rows run in registration order).
double g_warmReopenMs = 0;
double g_floorMs = 0;
double g_coldMs = 0;

// One pass of the cache manager over the folder: large thumbnails of every photo, the first
// screenful visible as a list shows it. Returns when that screenful was complete and when the
// whole folder was (ms from the request).
// The photo folder, listed.
ContentRefPtr<CZPFolder> ListedFolder(Environment& env, ContentManager& contents)
{
    auto folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(W(env.photos).c_str()));
    int32_t hidden = 0;
    folder->Load(hidden);
    return folder;
}

std::pair<double, double> OnePass(Environment& env, ContentManager& contents, benchmark::State* timed)
{
    auto folder = ListedFolder(env, contents);
    CZPCacheManager manager;
    StartAsThumbnailList(manager);
    if (timed)
        timed->ResumeTiming();
    const auto start = Clock::now();
    const int last = folder->GetCount() - 1;
    manager.RequestContent(
        folder.Get(), 0, last, 0, std::min(last, kScreenful - 1), CZPCacheManager::kQueueLargeThumbs, 1, 1);
    while (!manager.VisibleThumbnailsReady() && !manager.WaitUntilIdle(1)) { }
    const double firstScreen = MsSince(start);
    manager.WaitUntilIdle(600000);
    manager.Shutdown();
    const double whole = MsSince(start);
    if (timed)
        timed->PauseTiming();
    return { firstScreen, whole };
}

// The warm reopen inside this process: what the list asks for when it opens the folder with
// its first screenful visible, in ms.
double ListReopenPass(Environment& env, ContentManager& contents)
{
    auto folder = ListedFolder(env, contents);
    CZPCacheManager manager;
    StartAsThumbnailList(manager);
    const auto start = Clock::now();
    RequestAsThumbnailList(manager, folder.Get(), kScreenful);
    manager.WaitUntilIdle(600000);
    manager.Shutdown();
    return HasListThumbnails(folder.Get(), kScreenful) ? MsSince(start) : -1;
}

void BM_ColdThumbnails(benchmark::State& state)
{
    Environment& env = Env();
    ContentManager contents;
    std::vector<double> firstScreens, wholes;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(env.root / "XDG_DATA_HOME" / "Velora");
        const auto [firstScreen, whole] = OnePass(env, contents, &state);
        firstScreens.push_back(firstScreen);
        wholes.push_back(whole);
        state.ResumeTiming();
    }
    std::sort(firstScreens.begin(), firstScreens.end());
    std::sort(wholes.begin(), wholes.end());
    if (!firstScreens.empty()) {
        state.counters["first_screen_ms"] = firstScreens[firstScreens.size() / 2];
        g_coldMs = wholes[wholes.size() / 2];
        if (g_floorMs > 0)
            state.counters["ratio_to_floor"] = g_coldMs / g_floorMs;
    }
    state.counters["photos"] = env.count;
}

// Starts `program <folder> [option]` with the given file actions: the child's id, or 0 when it
// did not start.
pid_t SpawnOnFolder(const char* program, const fs::path& folder, const posix_spawn_file_actions_t* actions,
    const char* option = nullptr)
{
    const std::string target = folder.string();
    char* argv[]
        = { const_cast<char*>(program), const_cast<char*>(target.c_str()), const_cast<char*>(option), nullptr };
    pid_t child = 0;
    return posix_spawn(&child, program, actions, nullptr, argv, environ) == 0 ? child : 0;
}

// A process that opens the folder with a warm cache and ends (viewer_warm_open, with the option
// given); its time from spawn to exit (ms), or -1 when it failed or found a thumbnail missing.
double RunWarmOpenProcess(const fs::path& folder, const char* option = nullptr)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    const pid_t child = SpawnOnFolder(VIEWER_WARM_OPEN_PROGRAM, folder, &actions, option);
    posix_spawn_file_actions_destroy(&actions);
    if (child == 0)
        return -1;
    int status = 0;
    waitpid(child, &status, 0);
    const double whole = MsSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? whole : -1;
}

// The warm reopen as the goal counts it: a whole process (start, cache opened, what the list asks
// for when it opens the folder loaded, exit). The same pass inside this process is kept as
// `in_process_ms`, and the whole process loading every photo's large thumbnail instead (more
// than the list asks for) as `every_large_ms`.
void BM_WarmReopen(benchmark::State& state)
{
    Environment& env = Env();
    ContentManager contents;
    fs::remove_all(env.root / "XDG_DATA_HOME" / "Velora");
    OnePass(env, contents, nullptr);
    std::vector<double> runs;
    for (auto _ : state) {
        const double whole = RunWarmOpenProcess(env.photos);
        if (whole < 0) {
            state.SkipWithError("the warm open process failed");
            return;
        }
        runs.push_back(whole);
    }
    std::vector<double> inProcess, everyLarge;
    for (int i = 0; i < 3; ++i) {
        inProcess.push_back(ListReopenPass(env, contents));
        everyLarge.push_back(RunWarmOpenProcess(env.photos, "--every-large"));
    }
    std::sort(runs.begin(), runs.end());
    std::sort(inProcess.begin(), inProcess.end());
    std::sort(everyLarge.begin(), everyLarge.end());
    state.counters["every_large_ms"] = everyLarge[everyLarge.size() / 2];
    g_warmReopenMs = runs.empty() ? 0 : runs[runs.size() / 2];
    state.counters["in_process_ms"] = inProcess[inProcess.size() / 2];
    if (g_coldMs > 0)
        state.counters["ratio_to_cold"] = g_warmReopenMs / g_coldMs;
    state.counters["photos"] = env.count;
}

// KelvoViewer on the folder, headless, until it says its first frame with thumbnails is
// painted; the time of that line and of the whole run (ms), or -1 when it failed.
std::pair<double, double> RunProgramToFirstFrame(const fs::path& folder)
{
    int out[2];
    if (pipe(out) != 0)
        return { -1, -1 };
    setenv("GLIMMORA_DISPLAY", "null", 1);
    setenv("GLIMMORA_FIRST_FRAME", "exit", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    const pid_t child = SpawnOnFolder(KELVOVIEWER_PROGRAM, folder, &actions);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("GLIMMORA_FIRST_FRAME");
    close(out[1]);
    if (child == 0) {
        close(out[0]);
        return { -1, -1 };
    }
    std::string text;
    double firstFrame = -1;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(got));
        if (firstFrame < 0 && text.find("first frame\n") != std::string::npos)
            firstFrame = MsSince(start);
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const double whole = MsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return { -1, -1 };
    return { firstFrame, whole };
}

// The program from its start (window system, fonts, asset package) to its first frame with
// the first screenful of thumbnails, every thumbnail in the cache already.
void BM_ProgramFirstFrameWarm(benchmark::State& state)
{
    Environment& env = Env();
    // Two runs ahead fill the program's own cache records of what it shows first.
    for (int i = 0; i < 2; ++i) {
        if (RunProgramToFirstFrame(env.photos).first < 0) {
            state.SkipWithError("KelvoViewer did not paint its first frame");
            return;
        }
    }
    std::vector<double> firstFrames, wholes;
    for (auto _ : state) {
        const auto [firstFrame, whole] = RunProgramToFirstFrame(env.photos);
        if (firstFrame < 0) {
            state.SkipWithError("KelvoViewer did not paint its first frame");
            return;
        }
        firstFrames.push_back(firstFrame);
        wholes.push_back(whole);
    }
    std::sort(firstFrames.begin(), firstFrames.end());
    std::sort(wholes.begin(), wholes.end());
    const double firstFrame = firstFrames[firstFrames.size() / 2];
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["whole_run_ms"] = wholes[wholes.size() / 2];
    state.counters["warm_reopen_ms"] = g_warmReopenMs;
    state.counters["ratio"] = g_warmReopenMs > 0 ? firstFrame / g_warmReopenMs : 0;
    state.counters["photos"] = env.count;
}

// The floor: every photo decoded at 1/8 scale, the folder spread evenly over all cores.
void BM_DecodeFloor(benchmark::State& state)
{
    Environment& env = Env();
    std::vector<std::u16string> paths;
    for (const auto& entry : fs::directory_iterator(env.photos))
        paths.push_back(W(entry.path()));
    std::vector<double> runs;
    for (auto _ : state) {
        const auto start = Clock::now();
#pragma omp parallel for schedule(static)
        for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
            CZPLeadBitmap bitmap;
            int stamp = 0;
            bitmap.LoadFileAsThumbnail(paths[static_cast<size_t>(i)].c_str(), &stamp, 0, 340, 340, 0xFFFFFF, 1, 0, 1);
        }
        runs.push_back(MsSince(start));
    }
    std::sort(runs.begin(), runs.end());
    g_floorMs = runs.empty() ? 0 : runs[runs.size() / 2];
    state.counters["photos"] = env.count;
}

} // namespace

BENCHMARK(BM_DecodeFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ColdThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_WarmReopen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ProgramFirstFrameWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
