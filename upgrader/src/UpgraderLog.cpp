/*
 * Formats printf-style messages, stamps them with the local time and writes them to a log file
 * that is opened and closed again for each line. The path is picked on first use, beside the
 * program if that folder can be written, else in the user's state folder, and then kept. One mutex
 * guards the path and the flag that tells the first line from later ones.
 */
#include "upgrader/UpgraderLog.h"

#include "libloaderapi.h"
#include "winutf.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace upgrader {
namespace {

constexpr char kLogName[] = "Glimmora_update.log";
constexpr size_t kMessageBytes = 2048;

struct LogState {
    std::mutex lock;
    std::string path;
    bool started { false };
};

LogState& State()
{
    static LogState* state = new LogState; // written by the UI and worker threads until exit
    return *state;
}

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules ask; with HOME=/home/a
    // the base is then /home/a/.local/state.
    std::string base = state && *state == '/' ? state : std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.local/state";
    return base + "/Velora/Glimmora";
}

std::string ChoosePath()
{
    WCHAR module[4096] {};
    std::string folder;
    if (GetModuleFileNameW(nullptr, module, 4096))
        folder = fs::path(win32::ToUtf8(module)).parent_path().string();
    if (!folder.empty() && access(folder.c_str(), W_OK) == 0)
        return folder + "/" + kLogName;
    const std::string state = StateFolder();
    std::error_code error;
    fs::create_directories(state, error);
    return state + "/" + kLogName;
}

} // namespace

std::string LogFilePath()
{
    LogState& s = State();
    std::lock_guard g(s.lock);
    if (s.path.empty())
        s.path = ChoosePath();
    return s.path;
}

std::string LogLine(const std::string& message, const std::tm& local)
{
    char prefix[64];
    std::strftime(prefix, sizeof prefix, "[%m/%d %H:%M:%S] ", &local);
    return prefix + message + "\n";
}

void WriteLog(const char* format, ...)
{
    char message[kMessageBytes] = "(null)";
    if (format) {
        va_list args;
        va_start(args, format);
        // Longer messages are cut to 2047 bytes plus the terminating null.
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    // Fetched before the guard below: LogFilePath takes the same non-recursive mutex, so calling
    // it with the lock held would deadlock.
    const std::string path = LogFilePath();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    const std::string line = LogLine(message, local);
    LogState& s = State();
    std::lock_guard g(s.lock);
    // The first line of a run starts the file afresh.
    FILE* file = std::fopen(path.c_str(), s.started ? "ae" : "we");
    s.started = true;
    if (!file)
        return;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

void UseLogFolderForTests(const std::string& folder)
{
    LogState& s = State();
    std::lock_guard g(s.lock);
    s.path = folder + "/" + kLogName;
    s.started = false;
}

} // namespace upgrader
