#pragma once

// Threads that take thumbnail ids from the manager's queue and download each item's URL into
// its local file, one thread per logical processor (at least one).

#include <Poco/NotificationQueue.h>
#include <Poco/RWLock.h>
#include <Poco/Runnable.h>

#include <memory>
#include <string>
#include <vector>

namespace Poco {
class ThreadPool;
}

namespace cloud {

class HttpThumbnailDownloaderThread : public Poco::Runnable {
public:
    HttpThumbnailDownloaderThread(std::u16string name, Poco::RWLock& lock, Poco::NotificationQueue& queue)
        : m_lock(lock)
        , m_queue(queue)
        , m_name(std::move(name))
    {
    }
    void run() override;
    const std::u16string& Name() const { return m_name; }

private:
    Poco::RWLock& m_lock;
    Poco::NotificationQueue& m_queue;
    std::u16string m_name;
};

class ThumbnailDownloadPool {
public:
    static constexpr int kIdleSeconds = 60;

    explicit ThumbnailDownloadPool(Poco::NotificationQueue& queue);
    ~ThumbnailDownloadPool();

    bool Start();
    // Drops the ids no thread has taken and waits for every thread to end its item.
    void Stop();
    bool IsRunning() const { return m_pool != nullptr; }
    int ThreadCount() const { return m_threadCount; }

    // The machine's logical processors; false when the count is unknown.
    static bool GetProcessorCount(unsigned& logicalProcessors);

private:
    Poco::NotificationQueue& m_queue;
    std::unique_ptr<Poco::ThreadPool> m_pool;
    Poco::RWLock m_lock;
    int m_threadCount { 2 };
    std::vector<std::unique_ptr<HttpThumbnailDownloaderThread>> m_runnables;
};

} // namespace cloud
