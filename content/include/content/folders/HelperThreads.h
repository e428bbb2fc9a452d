#pragma once

// Threads that share an indexed piece of work with the thread that asks for it, kept for a run
// of such pieces (the batches of a folder listing, the thumbnail lists of the cache manager) so
// that each piece costs no thread start. They sleep between pieces.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace content {

class HelperThreads {
public:
    // Starts up to `count` threads (fewer when the system gives fewer).
    explicit HelperThreads(unsigned count);
    ~HelperThreads();
    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    // Calls work(i) once for every i below count, on the helpers and the calling thread, and
    // returns when all calls are done. Each i is given to one thread only; a thread takes
    // `perTake` indices at a time (one for long items, so the threads end together).
    void ForEach(size_t count, const std::function<void(size_t)>& work, size_t perTake = 4);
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
    size_t m_perTake { 1 };
    std::atomic<size_t> m_next { 0 };
    unsigned long m_round { 0 };
    // A helper that wakes after the caller closed the round skips it, so the caller never
    // waits for a thread the system has not run yet (the machine may be busy).
    bool m_open { false };
    unsigned m_active { 0 }; // helpers inside the open round
    bool m_stop { false };
};

} // namespace content
