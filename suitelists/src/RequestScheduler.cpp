/*
 * Hands folder and range requests from callers to a worker, with one lock over folders, ranges and
 * wake state. Request and Prepare store what is wanted and wake the worker. A round begins with
 * BeginRound, moves to a pending folder with SwitchFolder, takes a range for each queue with
 * TakeRequest, and can poll Interrupted to drop work that is out of date; WaitForWork then sleeps
 * until the next wake. Stop has to come before Close, because Wake no longer signals once both are
 * set.
 */
#include "suitelists/RequestScheduler.h"

#include "content/folders/CZPFolder.h"

#include <chrono>

using namespace content;

namespace suitelists {

// The caller must hold m_lock. Idle is cleared here and not when the worker gets going, so
// WaitUntilIdle cannot report idle between a request and its start.
void RequestScheduler::WakeLocked()
{
    m_wake = true;
    m_idle = false;
    m_wakeSignal.notify_all();
}

// Returns whether the worker was woken. Repeating the current range for the current folder, with
// both passes done and no force, returns false and costs nothing.
bool RequestScheduler::Request(CZPFolder* folder, int queue, const QueueRange& range, bool force)
{
    if (!ValidQueue(queue))
        return false;
    std::lock_guard guard(m_lock);
    if (m_closed)
        return false;
    bool wake = false;
    if (m_current && folder) {
        // Thumbnails are stored on the folder's content objects and bitmaps by its indexes:
        // another object of the same path (the photo window opens its own) is another folder.
        if (m_current.Get() != folder) {
            m_next = folder;
            m_hasNext = true;
            wake = true;
        }
    } else if (!m_hasNext || m_next != folder) {
        // Also reached with a null folder while one is current. That queues a switch to no folder,
        // which is why m_hasNext exists beside m_next: a null m_next can be a real request.
        m_next = folder;
        m_hasNext = true;
        wake = true;
    }
    const auto at = static_cast<size_t>(queue);
    m_requested[at] = range;
    if (force || !range.SameAs(m_currentRange[at]) || m_done[at][0] == 0 || m_done[at][1] == 0)
        wake = true;
    if (wake)
        WakeLocked();
    return wake;
}

// Accepted only while no folder is current or pending. A second path replaces one that BeginRound
// has not yet taken.
bool RequestScheduler::Prepare(const std::u16string& path)
{
    if (path.empty())
        return false;
    std::lock_guard guard(m_lock);
    if (m_closed || m_current || m_hasNext)
        return false;
    m_preparePath = path;
    WakeLocked();
    return true;
}

void RequestScheduler::ResetRequests()
{
    std::lock_guard guard(m_lock);
    for (auto& range : m_requested)
        range = QueueRange {};
}

QueueRange RequestScheduler::Requested(int queue) const
{
    if (!ValidQueue(queue))
        return {};
    std::lock_guard guard(m_lock);
    return m_requested[static_cast<size_t>(queue)];
}

// A pending folder goes before the current one, so callers see the latest switch before the worker
// has made it. The result can be null.
RequestScheduler::FolderRef RequestScheduler::ShownFolder() const
{
    std::lock_guard guard(m_lock);
    return m_hasNext ? m_next : m_current;
}

bool RequestScheduler::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock guard(m_lock);
    return m_idleSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_idle && !m_wake; });
}

// Swaps 1 for 0 atomically, so of several callers only one gets true; Stop does the reverse in the
// same way.
bool RequestScheduler::Start()
{
    int stopped = 1;
    return m_stop.compare_exchange_strong(stopped, 0);
}

bool RequestScheduler::Stop()
{
    int running = 0;
    if (!m_stop.compare_exchange_strong(running, 1))
        return false;
    Wake();
    return true;
}

void RequestScheduler::Close()
{
    std::lock_guard guard(m_lock);
    m_closed = true;
}

bool RequestScheduler::IsClosed() const
{
    std::lock_guard guard(m_lock);
    return m_closed;
}

RequestScheduler::Round RequestScheduler::BeginRound()
{
    std::lock_guard guard(m_lock);
    // Cleared in the same locked step that reads the state. A request arriving later sets it
    // again, and WaitForWork then returns at once instead of missing it.
    m_wake = false;
    Round round;
    round.switching = m_hasNext;
    round.prepare.swap(m_preparePath);
    return round;
}

void RequestScheduler::SwitchFolder()
{
    // The flags describe the old folder. Left set, they would let a request with an unchanged
    // range pass as finished for the new one.
    ClearDoneFlags();
    std::lock_guard guard(m_lock);
    m_current = m_next;
    m_next.Release();
    m_hasNext = false;
}

bool RequestScheduler::HasNext() const
{
    std::lock_guard guard(m_lock);
    return m_hasNext;
}

RequestScheduler::FolderRef RequestScheduler::CurrentFolder() const
{
    std::lock_guard guard(m_lock);
    return m_current;
}

QueueRange RequestScheduler::CurrentRange(int queue) const
{
    if (!ValidQueue(queue))
        return {};
    std::lock_guard guard(m_lock);
    return m_currentRange[static_cast<size_t>(queue)];
}

bool RequestScheduler::RequestChanged(int queue) const
{
    if (!ValidQueue(queue))
        return false;
    std::lock_guard guard(m_lock);
    return !m_requested[static_cast<size_t>(queue)].SameAs(m_currentRange[static_cast<size_t>(queue)]);
}

void RequestScheduler::TakeRequest(int queue)
{
    if (!ValidQueue(queue))
        return;
    // The current range is written under the lock: requests compare against it.
    std::lock_guard guard(m_lock);
    // An unchanged range keeps its done flags, so finished passes are not repeated; a changed one,
    // say 0 to 99 becoming 0 to 149, starts both again.
    const QueueRange requested = m_requested[static_cast<size_t>(queue)];
    if (!requested.SameAs(m_currentRange[static_cast<size_t>(queue)]))
        ClearQueueDoneFlags(queue);
    m_currentRange[static_cast<size_t>(queue)] = requested;
}

bool RequestScheduler::Interrupted(int queue) const
{
    // Stop and abort count even for an invalid queue, so they are tested before the queue number.
    if (m_stop == 1 || m_abort == 1)
        return true;
    if (!ValidQueue(queue))
        return false;
    std::lock_guard guard(m_lock);
    return m_hasNext || !m_requested[static_cast<size_t>(queue)].SameAs(m_currentRange[static_cast<size_t>(queue)]);
}

bool RequestScheduler::IsVisible(int queue, int index) const
{
    // Both ends are included: with 10 to 19 visible, 19 is visible and 20 is not. A negative end
    // means nothing is visible.
    const QueueRange range = CurrentRange(queue);
    return range.visibleFirst >= 0 && range.visibleLast >= 0 && range.visibleFirst <= index
        && index <= range.visibleLast;
}

void RequestScheduler::WaitForWork()
{
    std::unique_lock guard(m_lock);
    // Idle is announced only if no wake is pending, otherwise WaitUntilIdle could return with work
    // still queued. The wait below also returns on a stop, so the caller has to check for that.
    if (!m_wake) {
        m_idle = true;
        m_idleSignal.notify_all();
    }
    m_wakeSignal.wait(guard, [this] { return m_wake || m_stop != 0; });
    m_idle = false;
}

// Drops a wake left over from Stop. With it still set, WaitUntilIdle would run into its timeout
// although the work has ended.
void RequestScheduler::Ended()
{
    std::lock_guard guard(m_lock);
    m_wake = false;
    m_idle = true;
    m_idleSignal.notify_all();
}

void RequestScheduler::ReleaseFolders()
{
    std::lock_guard guard(m_lock);
    m_current.Release();
    m_next.Release();
    m_hasNext = false;
}

bool RequestScheduler::IsDone(int queue, int pass) const
{
    if (!ValidQueue(queue) || pass < 0 || pass > 1)
        return false;
    return m_done[static_cast<size_t>(queue)][static_cast<size_t>(pass)] != 0;
}

void RequestScheduler::SetDone(int queue, int pass, bool done)
{
    if (!ValidQueue(queue) || pass < 0 || pass > 1)
        return;
    m_done[static_cast<size_t>(queue)][static_cast<size_t>(pass)] = done ? 1 : 0;
}

void RequestScheduler::ClearDoneFlags()
{
    for (auto& queue : m_done) {
        queue[0] = 0;
        queue[1] = 0;
    }
}

// Takes no lock itself, because TakeRequest calls it while holding m_lock.
void RequestScheduler::ClearQueueDoneFlags(int queue)
{
    if (!ValidQueue(queue))
        return;
    m_done[static_cast<size_t>(queue)][0] = 0;
    m_done[static_cast<size_t>(queue)][1] = 0;
}

void RequestScheduler::Wake()
{
    std::lock_guard guard(m_lock);
    // After close and stop a wake would only clear the idle state set by Ended.
    if (m_closed && m_stop == 1)
        return;
    WakeLocked();
}

// The abort flag makes Interrupted return true for each queue while it is 1. With the done flags
// cleared, even a repeated request wakes the worker again.
void RequestScheduler::AbortAndWake()
{
    m_abort = 1;
    ClearDoneFlags();
    Wake();
}

} // namespace suitelists
