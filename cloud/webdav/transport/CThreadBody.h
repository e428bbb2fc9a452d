#pragma once

// A worker thread with one owner that starts and stops it. Stopping signals the body and joins
// it: bodies wait only in bounded steps and watch their stop signal, so no thread is ever
// killed.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace webdav {

class CThreadBody {
public:
    virtual ~CThreadBody();

    // 1 when started; 0 when a thread is already running or its stop signal cannot be made.
    int32_t StartThread();
    // Signals the body and waits for it to end (from the thread itself it only signals).
    void StopThread();
    bool IsThreadRunning() const { return m_running; }

protected:
    CThreadBody() = default;
    virtual int32_t CreateThreadEvent() = 0;
    virtual void SignalStop() = 0;
    virtual uint32_t DoWorkThreadBody() = 0;
    // Joins an ended thread; derived destructors call StopThread before their members go.
    void JoinEnded();

private:
    std::mutex m_threadLock;
    std::thread m_thread;
    std::atomic<bool> m_running { false };
};

} // namespace webdav
