#include "content/folders/HelperThreads.h"

#include <algorithm>
#include <system_error>

HelperThreads::HelperThreads(unsigned count)
    : m_threads(count)
{
    std::lock_guard lock(m_lock);
    if (count > 0)
        StartLocked(0);
}

HelperThreads::~HelperThreads()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    // A slot is final once the helper before it has ended: no helper starts another after the
    // stop.
    for (std::thread& slot : m_threads) {
        std::thread thread;
        {
            std::lock_guard lock(m_lock);
            thread = std::move(slot);
        }
        if (thread.joinable())
            thread.join();
    }
}

void HelperThreads::StartLocked(size_t slot)
{
    try {
        m_threads[slot] = std::thread([this, slot] { Run(slot); });
    } catch (const std::system_error&) {
        // the threads started and the caller share the work
    }
}

void HelperThreads::Run(size_t slot)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_stop && slot + 1 < m_threads.size())
            StartLocked(slot + 1);
    }
    Serve();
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
    for (size_t start = m_next.fetch_add(perTake); start < count; start = m_next.fetch_add(perTake)) {
        for (size_t i = start; i < std::min(count, start + perTake); ++i)
            work(i);
    }
}
