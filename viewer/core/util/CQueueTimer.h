#pragma once

// A periodic timer on the process-wide timer queue. Its listener is called on the queue's
// thread, not on the UI thread. Stop waits until a callback that is running has returned, so
// the listener can be destroyed right after Stop (a Stop from inside the callback itself
// cannot wait for it and returns at once; no further call follows).

#include "wintypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace viewer {

class IZPTimerHandler {
public:
    virtual ~IZPTimerHandler() = default;
    virtual void OnTimer(int timerId) = 0;
};

// Holds the process's timer queue, made on first use and kept until exit.
class CTimerQueue {
public:
    CTimerQueue();
    virtual ~CTimerQueue();
    CTimerQueue(const CTimerQueue&) = delete;
    CTimerQueue& operator=(const CTimerQueue&) = delete;

    static HANDLE GetQueue();

private:
    HANDLE m_queue { nullptr };
};

class CQueueTimer {
public:
    CQueueTimer() = default;
    ~CQueueTimer();
    CQueueTimer(const CQueueTimer&) = delete;
    CQueueTimer& operator=(const CQueueTimer&) = delete;

    // 1 when running afterwards (a running timer is kept as it is), 0 when no timer was made.
    int Start(int dueTime, int period, int timerId, IZPTimerHandler* listener);
    // 1 when no timer runs or it was deleted; 0 when the delete failed.
    int Stop();
    bool IsRunning() const;

private:
    static void CALLBACK OnQueueTimer(PVOID parameter, BOOLEAN fired);

    mutable std::mutex m_lock;
    int m_period { 0 };
    HANDLE m_timer { nullptr };
    int m_timerId { 0 };
    std::atomic<IZPTimerHandler*> m_listener { nullptr };
    // The queue thread while it is inside this timer's callback.
    std::atomic<std::thread::id> m_callbackThread {};
    // Callbacks between their listener call and their last touch of this object: the
    // destructor waits for them even when the timer was already stopped from inside one.
    int m_callbacksRunning { 0 };
    std::condition_variable m_callbacksDone;
};

} // namespace viewer
