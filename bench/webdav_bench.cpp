// The cloud drive client moving a 200 MB file through the loopback fake drive, next to curl
// fetching the same bytes from the same server, and the client's peak memory meanwhile.
//
// The fake drive runs in a child process, so the peak memory reported is the client's alone.

#include "FakeDrive.h"
#include "PeakMemory.h"

#include "webdav/session/CSockMgr.h"
#include "webdav/tree/CTransItem.h"
#include "webdav/util/TextRoutines.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace webdav;

constexpr size_t kFileBytes = 200u * 1024 * 1024;

struct DriveProcess {
    pid_t pid { -1 };
    unsigned port { 0 };

    DriveProcess()
    {
        int fds[2];
        if (pipe(fds) != 0)
            std::abort();
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            test::FakeDrive drive;
            std::string data(kFileBytes, '\0');
            for (size_t i = 0; i < data.size(); i += 4096)
                data[i] = static_cast<char>(i / 4096);
            drive.PutFile("/bench/file.bin", std::move(data));
            unsigned p = drive.server().port();
            if (write(fds[1], &p, sizeof p) != sizeof p)
                _exit(1);
            pause();
            _exit(0);
        }
        close(fds[1]);
        if (read(fds[0], &port, sizeof port) != sizeof port)
            std::abort();
        close(fds[0]);
    }
    ~DriveProcess()
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

DriveProcess& Drive()
{
    static DriveProcess drive;
    return drive;
}

fs::path WorkDir()
{
    fs::path dir = fs::temp_directory_path() / ("webdav-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

double CurlSeconds()
{
    std::string command = "curl -s -o /dev/null 'http://127.0.0.1:" + std::to_string(Drive().port)
        + "/bench/file.bin?userid=x&useridx=1&attachment=1' -H 'Range: 0-" + std::to_string(kFileBytes - 1) + "'";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : 0;
}

void Connect(CSockMgr& manager)
{
    manager.Init(kSockFile);
    if (manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(Drive().port), u"bench", u"q") != 0)
        std::abort();
}

void BM_CurlDownload200MB(benchmark::State& state)
{
    for (auto _ : state) {
        double seconds = CurlSeconds();
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}
BENCHMARK(BM_CurlDownload200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DriveDownload200MB(benchmark::State& state)
{
    CSockMgr manager;
    Connect(manager);
    fs::path target = WorkDir() / "down.bin";
    double curl = CurlSeconds();
    double total = 0;
    int64_t peak = 0;
    for (auto _ : state) {
        CTransItem item(false);
        item.sourcePath = u"/bench/file.bin";
        item.destinationPath = Utf8ToUtf16(target.string());
        int32_t code = 0;
        int32_t result = 0;
        auto start = std::chrono::steady_clock::now();
        peak = std::max(peak, glimmora::test::PeakGrowth([&] { result = manager.DownloadFile(&item, 0, code); }));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0)
            state.SkipWithError("download failed");
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
    state.counters["fraction_of_curl"] = total > 0 ? curl * static_cast<double>(state.iterations()) / total : 0;
    state.counters["peak_growth_MiB"] = static_cast<double>(peak) / (1024 * 1024);
    fs::remove(target);
}
BENCHMARK(BM_DriveDownload200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DriveUpload200MB(benchmark::State& state)
{
    CSockMgr manager;
    Connect(manager);
    fs::path source = WorkDir() / "up.bin";
    {
        std::ofstream out(source, std::ios::binary);
        std::string block(1 << 20, 'u');
        for (size_t i = 0; i < kFileBytes / block.size(); ++i)
            out << block;
    }
    int64_t peak = 0;
    for (auto _ : state) {
        CTransItem item(false);
        item.sourcePath = Utf8ToUtf16(source.string());
        item.destinationPath = u"/bench/up.bin";
        item.size = static_cast<int64_t>(kFileBytes);
        int32_t code = 0;
        int32_t result = 0;
        auto start = std::chrono::steady_clock::now();
        peak = std::max(peak, glimmora::test::PeakGrowth([&] { result = manager.UploadFile(&item, 1, code); }));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (result != 0)
            state.SkipWithError("upload failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
    state.counters["peak_growth_MiB"] = static_cast<double>(peak) / (1024 * 1024);
    fs::remove(source);
}
BENCHMARK(BM_DriveUpload200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
