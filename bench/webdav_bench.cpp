// The cloud drive client moving a 200 MB file through the loopback fake drive, next to curl
// fetching the same bytes from a plain HTTP file server (python3's http.server) on loopback,
// and the client's peak memory meanwhile.
//
// Both servers run in child processes, so the peak memory reported is the client's alone.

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
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace webdav;

// 200 MiB, a whole number of the 1 MiB blocks the upload benchmark writes. A size that is not a
// multiple would leave that source file shorter than the size set on its item.
constexpr size_t kFileBytes = 200u * 1024 * 1024;

// Content of both servers' file, so that curl and the client fetch identical bytes.
std::string BenchBytes()
{
    std::string data(kFileBytes, '\0');
    // Stamps the first byte of each 4096-byte step with the low eight bits of the step's index:
    // step 3 gets 3, step 257 gets 1, so the pattern repeats every 1 MiB. The other bytes stay
    // zero.
    for (size_t i = 0; i < data.size(); i += 4096)
        data[i] = static_cast<char>(i / 4096);
    return data;
}

// Forks a child that holds the fake drive and sends its port back through a pipe. The child writes
// the port only after the file is in the drive, and the parent's read blocks until then, so a
// constructed object always has a drive with its content in place.
struct DriveProcess {
    pid_t pid { -1 };
    unsigned port { 0 };

    DriveProcess()
    {
        int fds[2];
        if (pipe(fds) != 0)
            std::abort();
        pid = fork();
        // The child leaves this branch only through _exit, so it never runs the benchmarks or the
        // exit handlers it inherited from the parent.
        if (pid == 0) {
            close(fds[0]);
            test::FakeDrive drive;
            drive.PutFile("/bench/file.bin", BenchBytes());
            unsigned p = drive.server().port();
            if (write(fds[1], &p, sizeof p) != sizeof p)
                _exit(1);
            // Keeps the drive object alive until a signal arrives; the destructor sends SIGTERM.
            pause();
            _exit(0);
        }
        // With the parent's copy of the write end closed, a child that dies early makes the read
        // return 0 and the parent abort, instead of waiting forever.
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

// The child is forked on the first call, shared by the download and upload benchmarks, and ended
// when the static is destroyed at exit.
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

// Binds to port 0, left by the zeroed address, so the kernel picks a free port, and getsockname
// reads back which one. The socket is closed again so that the server can bind the number itself.
unsigned FreeLoopbackPort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    close(fd);
    return ntohs(address.sin_port);
}

// Tells whether something listens on the port by opening a connection and closing it at once.
bool Accepts(unsigned port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

// The yardstick: a plain HTTP file server serving the same bytes from a file.
struct PlainFileServer {
    pid_t pid { -1 };
    unsigned port { 0 };
    fs::path folder;

    PlainFileServer()
    {
        folder = fs::temp_directory_path() / ("webdav-bench-plain-" + std::to_string(getpid()));
        fs::create_directories(folder);
        {
            // The inner scope closes the stream, and so flushes it, before the server starts, and
            // frees the 200 MiB string.
            std::ofstream out(folder / "file.bin", std::ios::binary);
            std::string data = BenchBytes();
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
        }
        port = FreeLoopbackPort();
        // Both texts are built before the fork and stay alive across it, since execlp takes
        // pointers into them.
        std::string portText = std::to_string(port);
        std::string folderText = folder.string();
        pid = fork();
        if (pid == 0) {
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(1);
            execlp("python3", "python3", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1", "--directory",
                folderText.c_str(), static_cast<char*>(nullptr));
            // Reached only when python3 could not be started, as a successful exec does not
            // return.
            _exit(127);
        }
        // Polls until the server accepts, at most 200 times with 50 ms between tries, about ten
        // seconds. If it never answers, curl fails later and CurlSeconds returns 0.
        for (int i = 0; i < 200 && !Accepts(port); ++i)
            usleep(50 * 1000);
    }
    ~PlainFileServer()
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        fs::remove_all(folder);
    }
};

PlainFileServer& PlainServer()
{
    static PlainFileServer server;
    return server;
}

// Wall time of a whole curl run, process start included, or 0 when it failed. The -f option turns
// an HTTP error into a nonzero exit code, so an error page is not timed as a download.
double CurlSeconds()
{
    // PlainServer() is called before the clock starts, so launching the server on first use is not
    // counted.
    std::string command
        = "curl -s -f -o /dev/null 'http://127.0.0.1:" + std::to_string(PlainServer().port) + "/file.bin'";
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return rc == 0 ? seconds : 0;
}

void Connect(CSockMgr& manager)
{
    manager.Init(kSockFile);
    // Drive() starts the drive process if this is the first use; a nonzero login result ends the
    // whole run.
    if (manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(Drive().port), u"bench", u"q") != 0)
        std::abort();
}

void BM_CurlDownload200MB(benchmark::State& state)
{
    for (auto _ : state) {
        double seconds = CurlSeconds();
        if (seconds <= 0)
            state.SkipWithError("curl or python3's http.server failed");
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
    // One curl run ahead of the loop is the yardstick for fraction_of_curl.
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
        // The transfer runs inside PeakGrowth, which hands its result out through the captured
        // variable. The largest growth of all iterations is kept, not the mean.
        peak = std::max(peak, glimmora::test::PeakGrowth([&] { result = manager.DownloadFile(&item, 0, code); }));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0)
            state.SkipWithError("download failed");
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
    // Curl's time over the client's mean time: with curl at 0.2 s and three downloads taking 1.2 s
    // together, 0.2 * 3 / 1.2 gives 0.5, half of curl's speed.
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
        // 200 blocks of 1 MiB, written and closed before the first timed upload.
        for (size_t i = 0; i < kFileBytes / block.size(); ++i)
            out << block;
    }
    int64_t peak = 0;
    for (auto _ : state) {
        CTransItem item(false);
        item.sourcePath = Utf8ToUtf16(source.string());
        item.destinationPath = u"/bench/up.bin";
        // The upload item is given its size here; the download item above is not.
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
