// KelvoEditor as a whole process, headless: from its start to the first frame showing a 24 MP
// photo (warm: the runs ahead fill the file cache), against a full decode of that photo in this
// process with TurboJPEG; and its own start-up work without a photo against the viewer's.

#include "PhotoCorpus.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Environment {
    Environment()
    {
        setenv("EDITOR_PROGRAM_BENCH_SIZE", getenv("EDITOR_PROGRAM_BENCH_SIZE") ? getenv("EDITOR_PROGRAM_BENCH_SIZE") : "6000x4000", 1);
        const benchcorpus::BenchFolder made
            = benchcorpus::MakeBenchFolder("/tmp/editor-program-bench-XXXXXX", "EDITOR_PROGRAM_BENCH_SIZE", 1);
        root = made.root;
        photo = made.photos / "IMG_0000.jpg";
        // The viewer paints its first frame once the thumbnails it shows are ready, so its start-up
        // is timed on a folder of one tiny photo (nothing to speak of to decode).
        tiny = root / "tiny";
        benchcorpus::WriteJpegFolder(tiny, root, 64, 48, 1);
    }
    ~Environment() { fs::remove_all(root); }
    fs::path root, photo, tiny;
};

Environment& Env()
{
    static Environment env;
    return env;
}

double g_decodeMs = 0;
double g_viewerStartMs = 0;

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The program on `argument` (none when empty), headless, until it prints "first frame": the time
// of that line (ms), or -1 when it failed.
double RunToFirstFrame(const char* program, const std::string& argument)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    setenv("GLIMMORA_DISPLAY", "null", 1);
    setenv("GLIMMORA_FIRST_FRAME", "exit", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = { const_cast<char*>(program), argument.empty() ? nullptr : const_cast<char*>(argument.c_str()),
        nullptr };
    const auto start = Clock::now();
    pid_t child = 0;
    const bool spawned = posix_spawn(&child, program, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("GLIMMORA_FIRST_FRAME");
    close(out[1]);
    if (!spawned) {
        close(out[0]);
        return -1;
    }
    std::string text;
    double firstFrame = -1;
    char buffer[256];
    for (;;) {
        // A program that never gets to its first frame is ended after a minute.
        pollfd wait { out[0], POLLIN, 0 };
        if (poll(&wait, 1, 60000) <= 0) {
            kill(child, SIGKILL);
            break;
        }
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
        if (firstFrame < 0 && text.find("first frame\n") != std::string::npos)
            firstFrame = MsSince(start);
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? firstFrame : -1;
}

// The floor: the whole photo decoded to 32-bit pixels in this process, file read included.
void BM_DecodeInProcess(benchmark::State& state)
{
    Environment& env = Env();
    tjhandle decoder = tjInitDecompress();
    std::vector<double> runs;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::ifstream file(env.photo, std::ios::binary);
        const std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        int width = 0, height = 0, subsampling = 0, colours = 0;
        tjDecompressHeader3(decoder, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colours);
        std::vector<unsigned char> pixels(size_t(width) * height * 4);
        if (tjDecompress2(decoder, jpeg.data(), jpeg.size(), pixels.data(), width, 0, height, TJPF_BGRA, 0) != 0) {
            state.SkipWithError("the photo did not decode");
            break;
        }
        runs.push_back(MsSince(start));
    }
    tjDestroy(decoder);
    g_decodeMs = Median(runs);
}

template <typename Run> bool Measure(benchmark::State& state, const char* what, Run run, std::vector<double>& runs)
{
    // Two runs ahead make it warm.
    for (int i = 0; i < 2; ++i)
        if (run() < 0) {
            state.SkipWithError(what);
            return false;
        }
    for (auto _ : state) {
        const double ms = run();
        if (ms < 0) {
            state.SkipWithError(what);
            return false;
        }
        runs.push_back(ms);
    }
    return true;
}

// Goal: at most 2 × the in-process decode.
void BM_EditorFirstFrameWithPhoto(benchmark::State& state)
{
    Environment& env = Env();
    std::vector<double> runs;
    if (!Measure(state, "KelvoEditor did not show the photo",
            [&] { return RunToFirstFrame(KELVOEDITOR_PROGRAM, env.photo.string()); }, runs))
        return;
    const double firstFrame = Median(runs);
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["decode_ms"] = g_decodeMs;
    state.counters["ratio"] = g_decodeMs > 0 ? firstFrame / g_decodeMs : 0;
}

// The viewer's own start-up, on the folder of one tiny photo.
void BM_ViewerStartNoPhoto(benchmark::State& state)
{
    Environment& env = Env();
    std::vector<double> runs;
    if (!Measure(state, "KelvoViewer did not paint its first frame",
            [&] { return RunToFirstFrame(KELVOVIEWER_PROGRAM, env.tiny.string()); }, runs))
        return;
    g_viewerStartMs = Median(runs);
    state.counters["first_frame_ms"] = g_viewerStartMs;
}

// Goal: at most the viewer's.
void BM_EditorStartNoPhoto(benchmark::State& state)
{
    std::vector<double> runs;
    if (!Measure(state, "KelvoEditor did not paint its first frame",
            [&] { return RunToFirstFrame(KELVOEDITOR_PROGRAM, {}); }, runs))
        return;
    const double firstFrame = Median(runs);
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["viewer_ms"] = g_viewerStartMs;
    state.counters["ratio"] = g_viewerStartMs > 0 ? firstFrame / g_viewerStartMs : 0;
}

} // namespace

BENCHMARK(BM_DecodeInProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EditorFirstFrameWithPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ViewerStartNoPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EditorStartNoPhoto)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
