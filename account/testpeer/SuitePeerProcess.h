#pragma once

// Runs the suite stand-in (SuitePeer.cpp) for a test: the program is copied into a folder under
// the name it is to have (the peer check reads the program's path), started with the window
// class and login it is to show, and its report lines are read with a bounded wait.

#include "winuser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace glimmora::test {

constexpr UINT kPeerHandLogin = WM_APP + 20;
constexpr UINT kPeerAskLogin = WM_APP + 21;
constexpr UINT kPeerSignedOut = WM_APP + 22;

class SuitePeerProcess {
public:
    SuitePeerProcess() = default;
    SuitePeerProcess(const SuitePeerProcess&) = delete;
    SuitePeerProcess& operator=(const SuitePeerProcess&) = delete;
    ~SuitePeerProcess() { Stop(); }

    // `program` is the built stand-in; it runs as `folder`/`name`. True once its window stands.
    bool Start(const std::string& program, const std::filesystem::path& folder, const std::string& name,
        const std::string& windowClass, const std::string& login = {})
    {
        std::filesystem::create_directories(folder);
        const std::filesystem::path copy = folder / name;
        std::error_code error;
        std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return false;
        int fromChild[2];
        if (pipe(fromChild) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::string path = copy.string(), cls = windowClass, text = login;
        char* argv[] = { path.data(), cls.data(), login.empty() ? nullptr : text.data(), nullptr };
        const int spawned = posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fromChild[1]);
        m_out = fromChild[0];
        if (spawned != 0) {
            m_pid = -1;
            return false;
        }
        const std::optional<std::string> ready = WaitFor("ready ");
        if (!ready)
            return false;
        m_window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(*ready)));
        return true;
    }

    HWND Window() const { return m_window; }

    // The rest of the first report line that starts with `prefix`, reading on until it comes or
    // `timeoutMs` passed; lines before it are kept in Seen().
    std::optional<std::string> WaitFor(const std::string& prefix, int timeoutMs = 20000)
    {
        for (;;) {
            for (size_t i = m_scanned; i < m_lines.size(); ++i) {
                if (m_lines[i].rfind(prefix, 0) == 0) {
                    m_scanned = i + 1;
                    return m_lines[i].substr(prefix.size());
                }
            }
            m_scanned = m_lines.size();
            if (!ReadLines(timeoutMs))
                return std::nullopt;
        }
    }

    // Every report line so far, after waiting up to `settleMs` for more.
    const std::vector<std::string>& Seen(int settleMs = 0)
    {
        while (ReadLines(settleMs)) { }
        return m_lines;
    }

    void Stop()
    {
        if (m_pid > 0) {
            // A display backend may turn SIGTERM into a quit request the stand-in never reads:
            // it gets two seconds, then SIGKILL.
            kill(m_pid, SIGTERM);
            int status = 0;
            bool ended = false;
            for (int i = 0; i < 200 && !ended; ++i) {
                ended = waitpid(m_pid, &status, WNOHANG) == m_pid;
                if (!ended)
                    usleep(10000);
            }
            if (!ended) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        if (m_out >= 0) {
            close(m_out);
            m_out = -1;
        }
    }

private:
    // False when nothing came within the time.
    bool ReadLines(int timeoutMs)
    {
        if (m_out < 0)
            return false;
        pollfd p { m_out, POLLIN, 0 };
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
            m_lines.push_back(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
        return true;
    }

    pid_t m_pid { -1 };
    int m_out { -1 };
    HWND m_window { nullptr };
    std::string m_pending;
    std::vector<std::string> m_lines;
    size_t m_scanned { 0 };
};

} // namespace glimmora::test
