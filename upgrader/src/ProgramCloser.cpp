/*
 * Finds this user's running copies of the installed programs through /proc and ends them in steps:
 * WM_CLOSE to their windows, then SIGTERM, then SIGKILL, each followed by its own waiting time.
 * FindInstalledPrograms matches by executable path, and CloseInstalledPrograms holds each process
 * through a PidFd while it waits and signals. A program without a window that took the request
 * gets no signal, and makes the result false if it is still running.
 */
#include "upgrader/ProgramCloser.h"

#include "upgrader/UpgraderLog.h"

#include "userchannel.h"
#include "winuser.h"

#include <dirent.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace upgrader {
namespace {

// A process handle that stays with the process it was opened for, so that a signal can never
// reach another process that reused the id.
class PidFd {
public:
    explicit PidFd(pid_t pid)
        : m_fd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)))
    {
    }
    ~PidFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    PidFd(const PidFd&) = delete;
    PidFd& operator=(const PidFd&) = delete;
    bool Valid() const { return m_fd >= 0; }
    // True when the process ended within the time.
    bool WaitEnd(unsigned ms) const
    {
        // A pidfd becomes readable when its process ends, so a wait of 0 ms is a plain test
        // whether it has ended.
        pollfd p { m_fd, POLLIN, 0 };
        return poll(&p, 1, static_cast<int>(ms)) > 0;
    }
    bool Signal(int signal) const { return syscall(SYS_pidfd_send_signal, m_fd, signal, nullptr, 0) == 0; }

private:
    int m_fd;
};

struct AskState {
    DWORD pid;
    int asked;
};

// Runs once per top-level window. It returns TRUE each time because a process can own several, and
// counts only the windows whose message was posted.
BOOL CALLBACK AskWindow(HWND hwnd, LPARAM lParam)
{
    auto* state = reinterpret_cast<AskState*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == state->pid && PostMessageW(hwnd, WM_CLOSE, 0, 0))
        ++state->asked;
    return TRUE;
}

} // namespace

std::vector<pid_t> FindInstalledPrograms(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> wanted;
    for (const auto& name : names) {
        std::error_code error;
        // Links are resolved because the exe link in /proc gives the resolved path as well; the
        // weak form also accepts a file that does not exist.
        const fs::path canonical = fs::weakly_canonical(fs::path(folder) / name, error);
        if (!error)
            wanted.push_back(canonical.string());
    }
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    const uid_t me = getuid();
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Entries such as "self" are not whole numbers and are skipped, as is the upgrader's own
        // process.
        if (*end || pid <= 0 || pid == getpid())
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        struct stat info {};
        if (stat(base.c_str(), &info) != 0 || info.st_uid != me)
            continue;
        char exe[4096];
        // readlink adds no terminator, so one byte is kept free for it. It fails when the process
        // has just ended; such entries are passed over.
        const ssize_t n = readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
        if (n <= 0)
            continue;
        exe[n] = '\0';
        for (const auto& w : wanted)
            if (w == exe)
                found.push_back(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return found;
}

// True means that none of the programs found is still running, which includes finding none.
bool CloseInstalledPrograms(const std::string& folder, const std::vector<std::string>& names, const CloseBounds& bounds)
{
    const std::vector<pid_t> pids = FindInstalledPrograms(folder, names);
    if (pids.empty())
        return true;
    user::JoinChannel();
    bool allGone = true;
    for (pid_t pid : pids) {
        PidFd process(pid);
        if (!process.Valid())
            continue; // already gone
        AskState state { static_cast<DWORD>(pid), 0 };
        EnumWindows(AskWindow, reinterpret_cast<LPARAM>(&state));
        WriteLog("\tasked process %d to close (%d windows)", int(pid), state.asked);
        if (state.asked == 0) {
            // It could not be asked, so it is not ended.
            allGone = allGone && process.WaitEnd(0);
            continue;
        }
        // A harder step follows only when the wait before it ran out.
        if (process.WaitEnd(bounds.askMs))
            continue;
        WriteLog("\tprocess %d did not close: ending it", int(pid));
        if (process.Signal(SIGTERM) && process.WaitEnd(bounds.terminateMs))
            continue;
        if (process.Signal(SIGKILL) && process.WaitEnd(bounds.killMs))
            continue;
        // A last look, in case the process ended after the final wait. Once allGone is false it
        // stays false for the whole run.
        allGone = allGone && process.WaitEnd(0);
    }
    return allGone;
}

} // namespace upgrader
