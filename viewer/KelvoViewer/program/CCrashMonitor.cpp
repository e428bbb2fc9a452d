/*
 * Turns a fatal signal into a text report on disk. Starting prepares the report's path, its header
 * and a separate stack in one state shared by the whole process, since a signal handler gets no
 * object to work on, and installs the handler last. When a signal comes, the handler writes the
 * prepared header, the signal's number and a backtrace, then lets the signal end the process.
 */
#include "CCrashMonitor.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace viewer {

namespace {

constexpr std::array kFatalSignals { SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL };
constexpr size_t kAltStackBytes = 64 * 1024;

// Everything the handler needs is prepared beforehand: a signal handler may only make
// async-signal-safe calls.
struct CrashState {
    char path[4096] {};
    char header[1024] {};
    struct sigaction previous[kFatalSignals.size()] {};
    stack_t oldStack {};
    void* altStack { nullptr };
};
CrashState g_crash;

void WriteAll(int fd, const char* text, size_t length)
{
    // write may take only part of the text, so the loop goes on behind what was taken. An
    // interrupted call is tried again; any other failure gives up the rest.
    while (length > 0) {
        const ssize_t written = write(fd, text, length);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void WriteNumber(int fd, int value)
{
    char digits[16];
    int at = sizeof digits;
    // Negating as unsigned also holds for the smallest int, whose positive value does not fit an
    // int.
    unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    // Digits are filled in from the end: 11 puts '1' at index 15 and at 14, and two bytes are
    // written from there. The do loop lets 0 come out as "0".
    do {
        digits[--at] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && at > 0);
    if (value < 0 && at > 0)
        digits[--at] = '-';
    WriteAll(fd, digits + at, sizeof digits - static_cast<size_t>(at));
}

void OnFatalSignal(int signal)
{
    const int fd = open(g_crash.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        WriteAll(fd, g_crash.header, strlen(g_crash.header));
        WriteAll(fd, "signal: ", 8);
        WriteNumber(fd, signal);
        WriteAll(fd, "\nbacktrace:\n", 12);
        void* frames[64];
        const int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    // End as the signal would have ended the program.
    struct sigaction plain { };
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    // The signal is blocked while its own handler runs, so the one raised here takes effect on
    // return, by then with the default action.
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

} // namespace

CCrashMonitor::~CCrashMonitor()
{
    Stop();
}

std::string CCrashMonitor::ReportFolder()
{
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        state = std::string(home) + "/.local/state";
    else
        return {};
    return state + "/Velora/Glimmora/crash";
}

bool CCrashMonitor::StartA(const char* project, const char* version, const char* displayName)
{
    if (!project || !version || !displayName || m_running)
        return false;
    const std::string folder = ReportFolder();
    std::error_code error;
    // create_directories also answers false for a folder that already exists, so only a set error
    // counts as failure.
    if (folder.empty() || (!std::filesystem::create_directories(folder, error) && error))
        return false;
    const int written = std::snprintf(g_crash.path, sizeof g_crash.path, "%s/%s-%ld-%d.txt", folder.c_str(), project,
        static_cast<long>(std::time(nullptr)), static_cast<int>(getpid()));
    // A cut path would name a different file, so it is refused; a header that is too long is
    // merely cut.
    if (written <= 0 || static_cast<size_t>(written) >= sizeof g_crash.path)
        return false;
    std::snprintf(g_crash.header, sizeof g_crash.header, "program: %s\nname: %s\nversion: %s\npid: %d\n", project,
        displayName, *version ? version : "(none)", static_cast<int>(getpid()));
    // A stack of its own, so that a stack overflow can still be reported.
    g_crash.altStack = std::malloc(kAltStackBytes);
    if (g_crash.altStack) {
        stack_t stack {};
        stack.ss_sp = g_crash.altStack;
        stack.ss_size = kAltStackBytes;
        // The alternate stack holds for the calling thread only, so Stop belongs on the same
        // thread.
        sigaltstack(&stack, &g_crash.oldStack);
    }
    struct sigaction action { };
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (size_t i = 0; i < kFatalSignals.size(); ++i)
        sigaction(kFatalSignals[i], &action, &g_crash.previous[i]);
    m_running = true;
    return true;
}

void CCrashMonitor::Stop()
{
    if (!m_running)
        return;
    // The handlers go back before the stack is freed; otherwise a signal in between would run on
    // freed memory.
    for (size_t i = 0; i < kFatalSignals.size(); ++i)
        sigaction(kFatalSignals[i], &g_crash.previous[i], nullptr);
    if (g_crash.altStack) {
        sigaltstack(&g_crash.oldStack, nullptr);
        std::free(g_crash.altStack);
        g_crash.altStack = nullptr;
    }
    m_running = false;
}

} // namespace viewer
