/*
 * Computes effect jobs one at a time on a worker thread, where a newly queued job displaces the
 * older ones. A job moves from m_waiting through m_running to m_finished, and m_lock guards these
 * slots. The finished callback runs on the worker, after which TakeFinished hands over the result.
 */
#include "EffectQueue.h"

#include "Effect/CEffectJob.h"

namespace editor {

EffectQueue::EffectQueue(std::function<void()> finished)
    : m_finishedCallback(std::move(finished))
    , m_thread([this] { Run(); })
{
}

EffectQueue::~EffectQueue()
{
    Stop();
}

void EffectQueue::SetFinishedCallback(std::function<void()> finished)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_finishedCallback = std::move(finished);
}

bool EffectQueue::IsRunning() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return !m_stop;
}

bool EffectQueue::Queue(std::shared_ptr<CEffectJob> job)
{
    if (!job)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_stop) {
        job->Cancel();
        return false;
    }
    if (m_running)
        m_running->Cancel();
    // With A running and B waiting, queueing C cancels both; B is never computed, and C starts
    // once A's Compute returns.
    if (m_waiting)
        m_waiting->Cancel();
    // A newer job makes an uncommitted older result stale.
    if (m_finished) {
        m_finished->Cancel();
        m_finished.reset();
    }
    m_waiting = std::move(job);
    m_wake.notify_one();
    return true;
}

std::shared_ptr<CEffectJob> EffectQueue::TakeFinished()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The move empties the slot, so a second call gets null until another job finishes.
    return std::move(m_finished);
}

std::shared_ptr<CEffectJob> EffectQueue::GetActiveJob() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A cancelled job still runs until its effect's next progress check, but nobody waits for it.
    if (m_running && !m_running->IsCancelled())
        return m_running;
    return m_waiting && !m_waiting->IsCancelled() ? m_waiting : nullptr;
}

void EffectQueue::CancelAll()
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto* job : { &m_waiting, &m_running, &m_finished })
        if (*job)
            (*job)->Cancel();
    // m_running stays set because the worker is still using it; Run clears it after Compute
    // returns.
    m_waiting.reset();
    m_finished.reset();
}

void EffectQueue::WaitIdle()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_idle.wait(hold, [this] { return m_stop || (!m_waiting && !m_running); });
}

void EffectQueue::Stop()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
        for (auto* job : { &m_waiting, &m_running })
            if (*job)
                (*job)->Cancel();
        m_waiting.reset();
        m_wake.notify_one();
        m_idle.notify_all();
    }
    // A finished callback that calls Stop is on the worker thread, which cannot join itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void EffectQueue::Run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        m_wake.wait(hold, [this] { return m_stop || m_waiting; });
        if (m_stop)
            break;
        m_running = std::move(m_waiting);
        hold.unlock();
        // Runs unlocked so that other threads can queue or cancel meanwhile; only this thread
        // reassigns m_running.
        const bool done = m_running->Compute();
        hold.lock();
        std::function<void()> tell;
        if (done && !m_running->IsCancelled()) {
            m_finished = std::move(m_running);
            tell = m_finishedCallback;
        }
        m_running.reset();
        m_idle.notify_all();
        // The lock is released first because the callback may call TakeFinished or Queue, which
        // lock the non-recursive m_lock.
        if (tell) {
            hold.unlock();
            tell();
            hold.lock();
        }
    }
    m_running.reset();
    m_idle.notify_all();
}

} // namespace editor
