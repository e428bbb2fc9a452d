#pragma once

// An event as the client's threads use it: set, reset, and a wait bounded in milliseconds.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace webdav {

class WaitEvent {
public:
    explicit WaitEvent(bool manualReset)
        : m_manualReset(manualReset)
    {
    }

    void Set()
    {
        {
            std::lock_guard lock(m_mutex);
            m_signalled = true;
        }
        m_changed.notify_all();
    }

    void Reset()
    {
        std::lock_guard lock(m_mutex);
        m_signalled = false;
    }

    // True when signalled within the time; an auto-reset event is cleared by the wait.
    bool Wait(int64_t milliseconds)
    {
        std::unique_lock lock(m_mutex);
        bool ok = m_changed.wait_for(
            lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds), [this] { return m_signalled; });
        if (ok && !m_manualReset)
            m_signalled = false;
        return ok;
    }

private:
    const bool m_manualReset;
    bool m_signalled { false };
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

} // namespace webdav
