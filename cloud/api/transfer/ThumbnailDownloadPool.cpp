/*
 * Downloads thumbnails on a set of worker threads that take item ids from a shared queue. A worker
 * copies the address and path out of the registry, downloads without holding the lock, marks the
 * item done on success and then reports the id to the file transfer manager. Start creates one
 * worker per logical processor, and Stop ends them by queueing one stop notice for each. The
 * workers share the pool's m_lock.
 */
#include "api/transfer/ThumbnailDownloadPool.h"

#include "api/framework/Communicator.h"
#include "api/framework/TransferRegistry.h"
#include "api/filemgr/CStoviaFileMgr.h"
#include "api/http/CPocoHttp.h"
#include "api/transfer/FileTransferMgr.h"
#include "api/transfer/TransferItems.h"

#include "winutf.h"

#include <Poco/Exception.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/ThreadPool.h>

#include <thread>

namespace cloud {

namespace {

// Reserved to end a worker, so a thumbnail queued under id 0 would not be downloaded.
constexpr int kStopId = 0;

std::u16string ThreadName(int number)
{
    return u"Thumbnail Download Thread (" + win32::FromUtf8(std::to_string(number)) + u")";
}

} // namespace

void HttpThumbnailDownloaderThread::run()
{
    for (;;) {
        // Blocks until something is queued. Poco returns null when the queue's waiting threads are
        // woken without a notification, and the worker then ends.
        Poco::AutoPtr<Poco::Notification> notification(m_queue.waitDequeueNotification());
        if (!notification)
            return;
        auto* send = dynamic_cast<SendNotification*>(notification.get());
        if (!send)
            continue;
        const int id = send->GetId();
        if (id == kStopId)
            return;

        std::string url;
        std::string localPath;
        bool found = false;
        {
            // The strings are copied inside the callback because the item may be gone once the
            // lock is released. An id that is unknown or belongs to another kind of item leaves
            // found false.
            Poco::ScopedReadRWLock read(m_lock);
            TransferRegistry::GetInstance()->With(id, [&](FileDownloadItem* item) {
                if (auto* thumbnail = dynamic_cast<ThumbnailDownloadItem*>(item)) {
                    url = thumbnail->url;
                    localPath = win32::ToUtf8(thumbnail->localPath);
                    found = true;
                }
            });
        }
        if (found) {
            Poco::Net::NameValueCollection cookies;
            // The login cookies never go out in the clear (thumbnail addresses are plain HTTP).
            if (url.rfind("https://", 0) == 0) {
                Poco::ScopedWriteRWLock write(m_lock);
                if (Communicator* communicator = Communicator::Existing())
                    communicator->AddCookies(cookies);
            }
            CPocoHttp http;
            // Inside the drive's mirror no link on the way is followed.
            http.SetFileRoot(win32::ToUtf8(CStoviaFileMgr::WriteRootFor(win32::FromUtf8(localPath))));
            if (http.Download(url, localPath, &cookies)) {
                Poco::ScopedWriteRWLock write(m_lock);
                // Looked up again: the item may have gone while the file came in.
                TransferRegistry::GetInstance()->With(id, [](FileDownloadItem* item) {
                    if (item)
                        item->done = 1;
                });
            }
        }
        // Reached for missing items and failed downloads too, so the manager hears of each
        // thumbnail id taken from the queue. The earlier locks have gone out of scope by now, as a
        // Poco RWLock must not be locked again by the thread holding it.
        Poco::ScopedWriteRWLock write(m_lock);
        FileTransferMgr::GetInstance()->OnThumbnailDone(id);
    }
}

// The queue is held by reference and has to outlive the pool, whose destructor still uses it
// through Stop.
ThumbnailDownloadPool::ThumbnailDownloadPool(Poco::NotificationQueue& queue)
    : m_queue(queue)
{
}

ThumbnailDownloadPool::~ThumbnailDownloadPool()
{
    Stop();
}

bool ThumbnailDownloadPool::GetProcessorCount(unsigned& logicalProcessors)
{
    // The standard lets this return 0 when the count cannot be determined; Start then keeps the
    // thread count it already had, raised to at least 1.
    logicalProcessors = std::thread::hardware_concurrency();
    return logicalProcessors > 0;
}

bool ThumbnailDownloadPool::Start()
{
    unsigned logical = 0;
    if (GetProcessorCount(logical))
        m_threadCount = static_cast<int>(logical);
    if (m_threadCount < 1)
        m_threadCount = 1;
    if (m_pool)
        return true;
    try {
        // With 8 logical processors the pool starts with 8 threads, may grow to 16, and runs 8
        // workers.
        m_pool
            = std::make_unique<Poco::ThreadPool>("Thumbnail Download", m_threadCount, 2 * m_threadCount, kIdleSeconds);
        for (int n = 1; n <= m_threadCount; ++n) {
            // Poco's pool does not own its runnables, so m_runnables keeps them alive until Stop
            // has joined the threads.
            m_runnables.push_back(std::make_unique<HttpThumbnailDownloaderThread>(ThreadName(n), m_lock, m_queue));
            m_pool->start(*m_runnables.back());
        }
    } catch (const Poco::Exception&) {
        Stop();
        return false;
    }
    return true;
}

void ThumbnailDownloadPool::Stop()
{
    if (!m_pool)
        return;
    try {
        // Waiting downloads are dropped first so the stop notices come next. Each worker takes one
        // notice and ends, after finishing any download in progress, which joinAll waits for; a
        // worker calling Stop would thus wait for itself. The second clear removes notices left
        // over when Start failed with fewer workers running.
        m_queue.clear();
        for (int i = 0; i < m_threadCount; ++i)
            m_queue.enqueueNotification(new SendNotification(kStopId));
        m_pool->joinAll();
        m_pool->stopAll();
        m_pool.reset();
        m_queue.clear();
        m_runnables.clear();
    } catch (const Poco::Exception&) {
    }
}

} // namespace cloud
