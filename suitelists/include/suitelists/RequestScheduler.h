#pragma once

// What the user-interface thread asks of the thumbnail loader's worker, and when the worker
// must drop what it does: the folder in view (and the one asked for next), per queue the
// range of indexes requested and the one the worker works on, which walks are done, and the
// stop, abort and wake signals. Every call is safe from either thread.

#include "content/folders/ContentRefPtr.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace content { class CZPFolder; }

namespace suitelists {

// {range first, range last, visible first, visible last, extra}; -1 first: not in use. A
// range whose last comes before its first wraps round the folder's end.
struct QueueRange {
    int first { -1 };
    int last { -1 };
    int visibleFirst { -1 };
    int visibleLast { -1 };
    int extra { 0 };
    // The extra value is handed on, not compared: it does not make a request new.
    bool SameAs(const QueueRange& other) const
    {
        return first == other.first && last == other.last && visibleFirst == other.visibleFirst
            && visibleLast == other.visibleLast;
    }
};

class RequestScheduler {
public:
    static constexpr int kQueueCount = 5;
    using FolderRef = content::ContentRefPtr<content::CZPFolder>;

    RequestScheduler() = default;
    RequestScheduler(const RequestScheduler&) = delete;
    RequestScheduler& operator=(const RequestScheduler&) = delete;

    // ---- the user-interface thread ----

    // Records the queue's range for the folder; answers whether the worker was woken (a new
    // folder, a new range, a walk not done, or `force`). Nothing after Close().
    bool Request(content::CZPFolder* folder, int queue, const QueueRange& range, bool force);
    // Asks the worker to read a folder's records ahead; false while a folder is in view or
    // asked for, and after Close().
    bool Prepare(const std::u16string& path);
    // Every queue back to no range.
    void ResetRequests();
    QueueRange Requested(int queue) const;
    // The folder asked for next when there is one, else the one in view.
    FolderRef ShownFolder() const;
    // Waits until the worker has nothing left to do; false after the time-out.
    bool WaitUntilIdle(int timeoutMs);

    // ---- the worker ----

    // Marks the worker running; false when it already is.
    bool Start();
    // Tells the worker to stop and wakes it; false when it was not running.
    bool Stop();
    bool Stopping() const { return m_stop.load() != 0; }
    // No more requests, and a stopped worker is not woken again.
    void Close();
    bool IsClosed() const;

    struct Round {
        bool switching { false }; // a folder is waiting to be taken
        std::u16string prepare; // records to read ahead
    };
    // The start of a round of work: takes the wake-up and what it asked for.
    Round BeginRound();
    // Makes the folder asked for the one in view; every walk starts over.
    void SwitchFolder();
    bool HasNext() const;
    FolderRef CurrentFolder() const;
    QueueRange CurrentRange(int queue) const;
    bool RequestChanged(int queue) const;
    // The worker takes the queue's requested range; a new one starts its walks over.
    void TakeRequest(int queue);
    // The worker drops the item it is on: it stops, or the folder, the queue's range or the
    // settings changed.
    bool Interrupted(int queue) const;
    bool IsVisible(int queue, int index) const;
    // Idle until woken or stopped.
    void WaitForWork();
    // The worker ended: anyone waiting for it to be idle goes on.
    void Ended();
    // Lets go of the folders (at shut-down).
    void ReleaseFolders();

    // Whether a queue's walk of the visible items (pass 0) or of the whole range (pass 1) is done.
    bool IsDone(int queue, int pass) const;
    void SetDone(int queue, int pass, bool done);
    void ClearDoneFlags();
    void ClearQueueDoneFlags(int queue);
    // Wakes the worker.
    void Wake();
    // The settings changed: the walks start over and the item at hand is dropped.
    void AbortAndWake();
    // The worker starts a walk with the settings as they are now.
    void ClearAbort() { m_abort = 0; }

private:
    static bool ValidQueue(int queue) { return queue >= 0 && queue < kQueueCount; }
    void WakeLocked();

    mutable std::mutex m_lock;
    std::condition_variable m_wakeSignal;
    std::condition_variable m_idleSignal;
    bool m_wake { false };
    bool m_idle { true };
    bool m_closed { false };
    std::array<QueueRange, kQueueCount> m_requested {};
    // Written under the lock (the worker reads its own writes without it).
    std::array<QueueRange, kQueueCount> m_currentRange {};
    FolderRef m_next;
    bool m_hasNext { false };
    FolderRef m_current;
    std::u16string m_preparePath;
    std::atomic<int> m_stop { 1 };
    std::atomic<int> m_abort { 0 };
    std::array<std::array<std::atomic<int>, 2>, kQueueCount> m_done {};
};

} // namespace suitelists
