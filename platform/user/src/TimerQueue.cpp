/*
 * Runs timer callbacks on background threads, one thread for each queue. The API functions turn a
 * queue handle into a shared pointer under the registry lock and then call the queue, which guards
 * its timers with its own lock. The queue's thread picks a due timer, runs the callback with that
 * lock released, and otherwise sleeps until the next deadline or a notification. Callbacks of one
 * queue therefore run one after another, and a slow one delays the others. Deleting a queue takes
 * it out of the registry first, then drops its timers, then stops the thread.
 */
#include "timerqueueapi.h"

#include "WindowManager.h"
#include "synchapi.h"

#include <algorithm>
#include <condition_variable>
#include <thread>

using namespace user::detail;

namespace {

// Held by shared pointer, so a timer erased from the list stays valid for the thread running its
// callback and for a caller waiting on it. `due` is an absolute time on the Now() clock, and
// `running` counts callbacks in progress.
struct QueueTimer {
    HANDLE handle { nullptr };
    WAITORTIMERCALLBACK callback { nullptr };
    PVOID parameter { nullptr };
    ULONGLONG due { 0 };
    DWORD period { 0 };
    bool once { false };
    bool deleted { false };
    int running { 0 };
};

// One thread per queue; timers are kept under the queue's lock.
class TimerQueue {
public:
    TimerQueue()
        : m_thread([this] { Run(); })
    {
    }
    ~TimerQueue() { Stop(); }

    // Can be called again, as the destructor does after DeleteTimerQueueEx: once joined, the
    // thread is no longer joinable.
    void Stop()
    {
        {
            std::lock_guard lock(m_lock);
            m_stop = true;
        }
        m_cv.notify_all();
        // A callback may end up here on the queue's own thread, which cannot join itself and is
        // detached instead.
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
        else if (m_thread.joinable())
            m_thread.detach();
    }

    // Turns the relative delay into a deadline: at Now() = 1000 a delay of 250 is due at 1250. A
    // period of 0 makes the timer fire once even without the flag.
    HANDLE Add(WAITORTIMERCALLBACK cb, PVOID param, DWORD due, DWORD period, ULONG flags)
    {
        auto t = std::make_shared<QueueTimer>();
        t->handle = reinterpret_cast<HANDLE>(NextId());
        t->callback = cb;
        t->parameter = param;
        t->due = Now() + due;
        t->period = period;
        t->once = (flags & WT_EXECUTEONLYONCE) || period == 0;
        {
            std::lock_guard lock(m_lock);
            m_timers.push_back(t);
        }
        // The thread may be asleep until a later deadline than this one, so it has to look again.
        m_cv.notify_all();
        return t->handle;
    }

    // Restarts the delay from now. A one-shot timer that has begun firing is no longer in the
    // list, so changing it returns false.
    bool Change(HANDLE h, DWORD due, DWORD period)
    {
        std::lock_guard lock(m_lock);
        auto t = FindLocked(h);
        if (!t)
            return false;
        t->due = Now() + due;
        t->period = period;
        t->once = period == 0;
        m_cv.notify_all();
        return true;
    }

    // Returns false (ERROR_IO_PENDING) when a callback still ran and nobody waited for it.
    bool Remove(HANDLE h, HANDLE completion, bool* found)
    {
        std::unique_lock lock(m_lock);
        auto t = FindLocked(h);
        *found = t != nullptr;
        if (!t)
            return false;
        t->deleted = true;
        m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), t), m_timers.end());
        // A callback that deletes its own timer must not wait for itself to finish, so the
        // blocking branch is skipped on the queue's thread.
        bool self = std::this_thread::get_id() == m_thread.get_id();
        if (completion == INVALID_HANDLE_VALUE && !self) {
            // Waiting releases the lock, which lets Run finish the callback, lower `running` and
            // notify.
            m_cv.wait(lock, [&] { return t->running == 0; });
            return true;
        }
        if (t->running == 0) {
            lock.unlock();
            if (completion && completion != INVALID_HANDLE_VALUE)
                SetEvent(completion);
            return true;
        }
        // The callback is still running, so the event is left for Run to signal when it ends.
        if (completion && completion != INVALID_HANDLE_VALUE)
            m_pendingEvents.emplace_back(t, completion);
        return false;
    }

    // Handles are gathered first because Remove takes the same non-recursive lock and changes the
    // list. A real event is not passed on; DeleteTimerQueueEx signals it once for the whole queue.
    void RemoveAll(HANDLE completion)
    {
        std::vector<HANDLE> handles;
        {
            std::lock_guard lock(m_lock);
            for (auto& t : m_timers)
                handles.push_back(t->handle);
        }
        bool found;
        for (HANDLE h : handles)
            Remove(h, completion == INVALID_HANDLE_VALUE ? INVALID_HANDLE_VALUE : nullptr, &found);
    }

    // The empty locked block matters: Run holds the lock from reading the clock until it sleeps,
    // so passing through it ensures the notification cannot fall between the two and be lost.
    void Notify()
    {
        {
            std::lock_guard lock(m_lock);
        }
        m_cv.notify_all();
    }

private:
    // Shared by all queues, so timer handles are unique across them. The first is 0x50004, as the
    // increment happens before the value is returned.
    static uintptr_t NextId()
    {
        static std::atomic<uintptr_t> next { 0x50000 };
        return next += 4;
    }

    // The caller must hold `m_lock`.
    std::shared_ptr<QueueTimer> FindLocked(HANDLE h)
    {
        for (auto& t : m_timers)
            if (t->handle == h)
                return t;
        return nullptr;
    }

    void Run()
    {
        std::unique_lock lock(m_lock);
        while (!m_stop) {
            ULONGLONG now = Now();
            std::shared_ptr<QueueTimer> due;
            ULONGLONG next = ~0ull;
            // Takes the first due timer in list order, not the most overdue. `next` is then
            // incomplete, but it is used only when nothing is due.
            for (auto& t : m_timers) {
                if (t->due <= now) {
                    due = t;
                    break;
                }
                next = std::min(next, t->due);
            }
            if (due) {
                // Raised before the lock is dropped, so Remove can see that a callback is under
                // way.
                due->running++;
                // One-shot timers leave the list before they run. Periodic ones count from the
                // current time, not the missed deadline: due at 1000, run at 1007 with period 100,
                // next at 1107.
                if (due->once)
                    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), due), m_timers.end());
                else
                    due->due = now + due->period;
                // Unlocked so that the callback can add, change or delete timers on this same
                // queue.
                lock.unlock();
                due->callback(due->parameter, TRUE);
                lock.lock();
                due->running--;
                for (auto it = m_pendingEvents.begin(); it != m_pendingEvents.end();) {
                    if (it->first->running == 0) {
                        SetEvent(it->second);
                        it = m_pendingEvents.erase(it);
                    } else {
                        ++it;
                    }
                }
                m_cv.notify_all();
                // Time has passed and the list may have changed, so start over with a new clock
                // reading.
                continue;
            }
            // The manual clock wakes us through Notify; the real one by the deadline.
            auto wait = std::chrono::milliseconds(next == ~0ull ? 3600000 : ManualClock() ? 3600000 : next - now);
            // An early or spurious wake-up does no harm, as the loop merely scans again.
            m_cv.wait_for(lock, wait);
        }
    }

    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<QueueTimer>> m_timers;
    std::vector<std::pair<std::shared_ptr<QueueTimer>, HANDLE>> m_pendingEvents;
    bool m_stop { false };
    // Declared last, so the lock, condition and lists exist before the thread starts using them.
    std::thread m_thread;
};

// The default queue is kept outside the map, so DeleteTimerQueueEx cannot find it by handle.
struct Queues {
    std::mutex lock;
    std::map<HANDLE, std::shared_ptr<TimerQueue>> queues;
    uintptr_t next { 0x60000 };
    std::shared_ptr<TimerQueue> defaultQueue;
};

// Never freed, so program exit does not run queue destructors that would join their threads.
Queues& All()
{
    static auto* q = new Queues;
    return *q;
}

// A null handle means the default queue, created on first use. The returned pointer keeps the
// queue alive even if another thread deletes it meanwhile; an unknown handle gives null.
std::shared_ptr<TimerQueue> Resolve(HANDLE queue)
{
    auto& a = All();
    std::lock_guard lock(a.lock);
    if (!queue) {
        if (!a.defaultQueue)
            a.defaultQueue = std::make_shared<TimerQueue>();
        return a.defaultQueue;
    }
    auto it = a.queues.find(queue);
    return it == a.queues.end() ? nullptr : it->second;
}

} // namespace

namespace user::detail {
// Wakes queue threads when the manual clock moves.
void NotifyTimerQueues()
{
    auto& a = All();
    std::lock_guard lock(a.lock);
    for (auto& [h, q] : a.queues)
        q->Notify();
    if (a.defaultQueue)
        a.defaultQueue->Notify();
}
} // namespace user::detail

HANDLE CreateTimerQueue()
{
    auto& a = All();
    std::lock_guard lock(a.lock);
    HANDLE h = reinterpret_cast<HANDLE>(a.next);
    a.next += 4;
    a.queues[h] = std::make_shared<TimerQueue>();
    return h;
}

BOOL DeleteTimerQueueEx(HANDLE queue, HANDLE completionEvent)
{
    // The registry lock is released before stopping the queue: a running callback may itself call
    // Resolve, and joining its thread while holding that lock would deadlock.
    std::shared_ptr<TimerQueue> q;
    {
        auto& a = All();
        std::lock_guard lock(a.lock);
        auto it = a.queues.find(queue);
        if (it == a.queues.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        q = it->second;
        a.queues.erase(it);
    }
    q->RemoveAll(completionEvent);
    q->Stop();
    // Signalled last, after Stop has joined the thread, unless the call came from that thread
    // itself.
    if (completionEvent && completionEvent != INVALID_HANDLE_VALUE)
        SetEvent(completionEvent);
    return TRUE;
}

BOOL DeleteTimerQueue(HANDLE queue)
{
    return DeleteTimerQueueEx(queue, nullptr);
}

BOOL CreateTimerQueueTimer(PHANDLE newTimer, HANDLE queue, WAITORTIMERCALLBACK callback, PVOID parameter, DWORD dueTime,
    DWORD period, ULONG flags)
{
    if (!newTimer || !callback) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto q = Resolve(queue);
    if (!q) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *newTimer = q->Add(callback, parameter, dueTime, period, flags);
    return TRUE;
}

BOOL ChangeTimerQueueTimer(HANDLE queue, HANDLE timer, ULONG dueTime, ULONG period)
{
    auto q = Resolve(queue);
    if (!q || !q->Change(timer, dueTime, period)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteTimerQueueTimer(HANDLE queue, HANDLE timer, HANDLE completionEvent)
{
    auto q = Resolve(queue);
    if (!q) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool found = false;
    if (q->Remove(timer, completionEvent, &found))
        return TRUE;
    // `found` separates a timer whose callback is still running from a handle the queue does not
    // know.
    SetLastError(found ? ERROR_IO_PENDING : ERROR_INVALID_HANDLE);
    return FALSE;
}
