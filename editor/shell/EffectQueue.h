#pragma once

// The photo-edit window's preview worker: one thread, one waiting job. A new preview cancels the
// one that runs and replaces the one that waits, so only the newest setting is computed. The
// worker only computes (CEffectJob::Compute); the window's thread takes the finished job and
// commits it to the canvas. No thread is ever killed: stopping cancels the running job, whose
// effect stops at its next progress check, and joins.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace editor {

class CEffectJob;

class EffectQueue {
public:
    // `finished` is called on the worker after each job it computed (to wake the window's thread).
    explicit EffectQueue(std::function<void()> finished = {});
    ~EffectQueue();
    EffectQueue(const EffectQueue&) = delete;
    EffectQueue& operator=(const EffectQueue&) = delete;

    void SetFinishedCallback(std::function<void()> finished);
    // False (the job dropped) when the worker is stopped.
    bool Queue(std::shared_ptr<CEffectJob> job);
    // The job computed last, once; null when none is waiting to be committed.
    std::shared_ptr<CEffectJob> TakeFinished();
    // The job being computed, else the one waiting, leaving out cancelled ones; null when none.
    std::shared_ptr<CEffectJob> GetActiveJob() const;
    // Cancels and drops every job: waiting, running and finished.
    void CancelAll();
    // Waits until no job waits or runs (the finished one stays to be taken).
    void WaitIdle();
    void Stop();
    bool IsRunning() const;

private:
    void Run();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::shared_ptr<CEffectJob> m_waiting;
    std::shared_ptr<CEffectJob> m_running;
    std::shared_ptr<CEffectJob> m_finished;
    std::function<void()> m_finishedCallback;
    bool m_stop { false };
    std::thread m_thread;
};

} // namespace editor
