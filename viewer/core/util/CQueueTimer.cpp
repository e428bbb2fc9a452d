/*
 * Runs periodic callbacks on the shared queue of CTimerQueue. Start fills the timer's state under
 * m_lock, OnQueueTimer copies listener and id out of it, and Stop empties it before deleting the
 * timer. The running count and thread id tell the destructor and Stop whether a callback is active
 * and whether they are inside it.
 */
#include "core/util/CQueueTimer.h"

#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include "timerqueueapi.h"
#include "winerror.h"

#include <memory>

namespace viewer {

using namespace common;

namespace {

CZPCriticalSection& QueueLock()
{
    static CZPCriticalSection lock;
    return lock;
}

std::unique_ptr<CTimerQueue>& QueueInstance()
{
    static std::unique_ptr<CTimerQueue> instance;
    return instance;
}

} // namespace

CTimerQueue::CTimerQueue()
    : m_queue(CreateTimerQueue())
{
}

CTimerQueue::~CTimerQueue()
{
    // INVALID_HANDLE_VALUE makes the delete wait for callbacks still running.
    if (m_queue)
        DeleteTimerQueueEx(m_queue, INVALID_HANDLE_VALUE);
}

HANDLE CTimerQueue::GetQueue()
{
    // Taken before QueueInstance is first called, so the lock's static is built earlier and
    // outlives the queue at exit.
    CZPLock lock(&QueueLock());
    auto& instance = QueueInstance();
    if (!instance)
        instance = std::make_unique<CTimerQueue>();
    return instance->m_queue;
}

CQueueTimer::~CQueueTimer()
{
    Stop();
    std::unique_lock guard(m_lock);
    if (m_callbackThread.load() != std::this_thread::get_id())
        m_callbacksDone.wait(guard, [this] { return m_callbacksRunning == 0; });
}

bool CQueueTimer::IsRunning() const
{
    std::lock_guard guard(m_lock);
    return m_timer != nullptr;
}

int CQueueTimer::Start(int dueTime, int period, int timerId, IZPTimerHandler* listener)
{
    std::lock_guard guard(m_lock);
    if (m_timer)
        return 1;
    m_period = period;
    m_timerId = timerId;
    m_listener = listener;
    HANDLE timer = nullptr;
    // m_lock is still held, so a callback that fires at once waits until m_timer is stored.
    if (!CreateTimerQueueTimer(&timer, CTimerQueue::GetQueue(), &CQueueTimer::OnQueueTimer, this,
            static_cast<DWORD>(dueTime), static_cast<DWORD>(period), WT_EXECUTEDEFAULT)) {
        m_period = 0;
        m_timerId = 0;
        m_listener = nullptr;
        return 0;
    }
    m_timer = timer;
    return 1;
}

int CQueueTimer::Stop()
{
    HANDLE timer = nullptr;
    {
        // The lock ends before the delete: a callback needs m_lock to finish, so waiting for it
        // with the lock held would hang.
        std::lock_guard guard(m_lock);
        if (!m_timer)
            return 1;
        timer = m_timer;
        m_timer = nullptr;
        m_period = 0;
        m_timerId = 0;
        m_listener = nullptr;
    }
    // Waiting for our own callback from inside it would never end.
    const bool insideCallback = m_callbackThread.load() == std::this_thread::get_id();
    const BOOL deleted
        = DeleteTimerQueueTimer(CTimerQueue::GetQueue(), timer, insideCallback ? nullptr : INVALID_HANDLE_VALUE);
    // Without a wait, a delete during a callback reports ERROR_IO_PENDING; the timer still goes,
    // so this counts as success.
    return deleted || (insideCallback && GetLastError() == ERROR_IO_PENDING) ? 1 : 0;
}

void CALLBACK CQueueTimer::OnQueueTimer(PVOID parameter, BOOLEAN)
{
    auto* self = static_cast<CQueueTimer*>(parameter);
    int timerId = 0;
    IZPTimerHandler* listener = nullptr;
    {
        std::lock_guard guard(self->m_lock);
        listener = self->m_listener;
        timerId = self->m_timerId;
        if (!listener)
            return;
        ++self->m_callbacksRunning;
        self->m_callbackThread = std::this_thread::get_id();
    }
    // Called without m_lock, so the listener may itself call Stop or IsRunning.
    listener->OnTimer(timerId);
    // Held through notify_all, so a waiting destructor cannot go on before the notification is
    // done.
    std::lock_guard guard(self->m_lock);
    self->m_callbackThread = std::thread::id();
    --self->m_callbacksRunning;
    self->m_callbacksDone.notify_all();
}

} // namespace viewer
