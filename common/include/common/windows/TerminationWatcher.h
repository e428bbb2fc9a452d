#pragma once

// SIGINT, SIGTERM and SIGHUP close a program's main frame, so that a run ended from outside (Ctrl+C,
// `timeout`, the session ending) still saves its placement and settings. The signals are
// taken by a thread of ours with sigwait; the rest of the program never sees them. A signal
// before the frame exists closes the windows the start shows on its thread (a question asked
// before the frame, closed as if cancelled), and the frame as soon as it is set.

#include "winuser.h"

#include <atomic>
#include <csignal>
#include <thread>

namespace common {

class TerminationWatcher {
public:
    // Blocks the signals in the calling thread (the program's main thread, before it starts
    // others) and takes them from then on.
    TerminationWatcher();
    ~TerminationWatcher();
    TerminationWatcher(const TerminationWatcher&) = delete;
    TerminationWatcher& operator=(const TerminationWatcher&) = delete;

    void SetFrame(HWND frame);

private:
    void Watch();

    sigset_t m_signals {};
    DWORD m_mainThread { 0 };
    std::atomic<HWND> m_frame { nullptr };
    std::atomic<bool> m_pending { false };
    std::atomic<bool> m_done { false };
    std::thread m_thread;
};

} // namespace common
