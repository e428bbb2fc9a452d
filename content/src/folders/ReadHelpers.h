#pragma once

// Threads that share an indexed piece of work with the thread that asks for it, kept for a run
// of such pieces (the batches of one folder listing) so that each piece costs no thread start.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class ReadHelpers {
public:
    // Starts up to `count` threads (fewer when the system gives fewer).
    explicit ReadHelpers(unsigned count);
    ~ReadHelpers();
    ReadHelpers(const ReadHelpers&) = delete;
    ReadHelpers& operator=(const ReadHelpers&) = delete;

    // Calls work(i) once for every i below count, on the helpers and the calling thread, and
    // returns when all calls are done. Each i is given to one thread only.
    void ForEach(size_t count, const std::function<void(size_t)>& work);
    unsigned Count() const { return m_helpers; }

private:
    void Serve();
    void Take();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::vector<std::thread> m_threads;
    unsigned m_helpers { 0 }; // threads started
    // The piece of the current round; written under the lock before the round starts and
    // left alone until every helper has finished it.
    const std::function<void(size_t)>* m_work { nullptr };
    size_t m_count { 0 };
    std::atomic<size_t> m_next { 0 };
    unsigned long m_round { 0 };
    // A helper that wakes after the caller closed the round skips it, so the caller never
    // waits for a thread the system has not run yet (the machine may be busy).
    bool m_open { false };
    unsigned m_active { 0 }; // helpers inside the open round
    bool m_stop { false };
};
