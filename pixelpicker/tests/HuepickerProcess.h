#pragma once

// The Huepicker program started by a test, and its end awaited.

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace pixelpicker::test {

#ifdef HUEPICKER_PROGRAM
// Starts the program with this process's environment; -1 when it could not be started.
inline pid_t StartHuepicker()
{
    // The program's libraries (fontconfig through the display) keep memory to the end: the
    // leak check is for the tests' own code.
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0)
            variables.push_back(*e);
    variables.push_back("ASAN_OPTIONS=detect_leaks=0");
    std::vector<char*> envp;
    for (auto& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    char* argv[] = { const_cast<char*>(HUEPICKER_PROGRAM), nullptr };
    return posix_spawn(&pid, HUEPICKER_PROGRAM, nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}
#endif

// The exit code once the process has ended (-1 for a signal); nullopt when it is still running
// at the deadline, and then it is killed. `whileWaiting` runs between looks (a test's message
// pump, for the windows the program talks to).
inline std::optional<int> AwaitExit(pid_t pid, std::chrono::seconds deadline,
    const std::function<void()>& whileWaiting = [] {})
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0)
            return -1;
        if (std::chrono::steady_clock::now() >= until)
            break;
        whileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return std::nullopt;
}

} // namespace pixelpicker::test
