/*
 * Spreads a counted loop over a set of waiting threads and the calling thread. ForEach publishes
 * the work under the lock, wakes the helpers, takes items itself and returns once no helper is
 * active. The fields describe a single round, so calls to ForEach must not overlap.
 */
#include "content/folders/HelperThreads.h"

#include <algorithm>
#include <system_error>

namespace content {

HelperThreads::HelperThreads(unsigned count)
{
    m_threads.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        try {
            m_threads.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            break; // the threads started and the caller share the work
        }
        ++m_helpers;
    }
}

HelperThreads::~HelperThreads()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void HelperThreads::ForEach(size_t count, const std::function<void(size_t)>& work, size_t perTake)
{
    {
        std::lock_guard lock(m_lock);
        m_work = &work;
        m_count = count;
        m_perTake = std::max<size_t>(1, perTake);
        m_next = 0;
        m_open = true;
        ++m_round;
    }
    m_wake.notify_all();
    Take();
    std::unique_lock lock(m_lock);
    // A helper that wakes late finds the round closed and goes back to waiting. Otherwise it could
    // use the caller's function after ForEach has returned.
    m_open = false;
    m_done.wait(lock, [this] { return m_active == 0; });
    m_work = nullptr;
}

void HelperThreads::Serve()
{
    unsigned long seen = 0;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
        if (m_stop)
            return;
        seen = m_round;
        if (!m_open)
            continue;
        ++m_active;
        lock.unlock();
        Take();
        lock.lock();
        if (--m_active == 0)
            m_done.notify_one();
    }
}

void HelperThreads::Take()
{
    const std::function<void(size_t)>& work = *m_work;
    const size_t count = m_count;
    const size_t perTake = m_perTake;
    // The atomic counter gives each thread its own range: 10 items taken 4 at a time start at 0, 4
    // and 8, and the last range stops at 10.
    for (size_t start = m_next.fetch_add(perTake); start < count; start = m_next.fetch_add(perTake)) {
        for (size_t i = start; i < std::min(count, start + perTake); ++i)
            work(i);
    }
}

} // namespace content
