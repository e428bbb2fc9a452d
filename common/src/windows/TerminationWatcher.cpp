/*
 * Turns SIGINT, SIGTERM and SIGHUP into WM_CLOSE messages from a thread that waits in sigwait.
 * They go to the frame once SetFrame has named it, and before that to the main thread's visible
 * windows.
 */
#include "common/windows/TerminationWatcher.h"

#include "processthreadsapi.h"

#include <pthread.h>

namespace common {

TerminationWatcher::TerminationWatcher()
    : m_mainThread(GetCurrentThreadId())
{
    sigemptyset(&m_signals);
    sigaddset(&m_signals, SIGINT);
    sigaddset(&m_signals, SIGTERM);
    sigaddset(&m_signals, SIGHUP);
    // Blocked before the thread starts, because a new thread inherits the mask and sigwait needs
    // the signals blocked.
    pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
    m_thread = std::thread([this] { Watch(); });
}

TerminationWatcher::~TerminationWatcher()
{
    // Set before the signal that wakes sigwait, so Watch returns instead of posting a close.
    m_done = true;
    pthread_kill(m_thread.native_handle(), SIGTERM);
    m_thread.join();
}

void TerminationWatcher::SetFrame(HWND frame)
{
    // Stored before m_pending is read, while Watch sets m_pending before it reads m_frame;
    // otherwise a signal in between could be missed.
    m_frame = frame;
    if (m_pending && frame)
        PostMessageW(frame, WM_CLOSE, 0, 0);
}

void TerminationWatcher::Watch()
{
    for (;;) {
        int signal = 0;
        if (sigwait(&m_signals, &signal) != 0 || m_done)
            return;
        m_pending = true;
        if (HWND frame = m_frame) {
            PostMessageW(frame, WM_CLOSE, 0, 0);
            continue;
        }
        // A question the start asks before the frame exists would keep the run waiting for
        // an answer.
        EnumThreadWindows(
            m_mainThread,
            [](HWND window, LPARAM) {
                if (IsWindowVisible(window))
                    PostMessageW(window, WM_CLOSE, 0, 0);
                return TRUE;
            },
            0);
    }
}

} // namespace common
