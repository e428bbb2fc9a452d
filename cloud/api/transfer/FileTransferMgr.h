#pragma once

// Carries out the transfers the image cache loader queues: thumbnails on the download pool,
// cloud files on one download worker and one upload worker over the drive's transfer session.
// Items travel as registry ids; ends and progress reach the user-interface thread through the
// notifier window, where they go to the response listeners and to each item's own listener.

#include "api/transfer/ThumbnailDownloadPool.h"
#include "api/transfer/TransferItems.h"
#include "api/transfer/TransferSession.h"

#include <Poco/NotificationQueue.h>
#include <Poco/Runnable.h>
#include <Poco/Thread.h>

#include <functional>
#include <memory>
#include <mutex>

namespace cloud {

class IResponseEvent;
class ResponseNotifier;

// One direction's worker: takes ids from its queue and moves the item through the session.
class HttpFileWorker : public Poco::Runnable, public ITransferProgressSink {
public:
    HttpFileWorker(int direction, Poco::NotificationQueue& queue)
        : m_direction(direction)
        , m_queue(queue)
    {
    }
    void run() override;
    void OnProgress(TransferRecord& record, int64_t chunkBytes, uint32_t elapsedMs) override;
    void OnConnectionClosed(int) override { }

private:
    void Download(int id);
    void Upload(int id);

    const int m_direction;
    Poco::NotificationQueue& m_queue;
    IFileTransferSendListener* m_listener { nullptr };
    int64_t m_transferred { 0 };
};

class FileTransferMgr {
public:
    // When no transfer session can be had (the drive client is not installed).
    static constexpr int kSessionUnavailable = 3;
    // Remote folder and file name together, a '/' between them counted.
    static constexpr size_t kMaxRemotePathLength = 253;

    // The session each Init asks for: over the drive client's session manager unless replaced
    // (SockMgrSession::DefaultFactory); an empty factory leaves the manager without one.
    using SessionFactory = std::function<std::shared_ptr<ITransferSession>()>;
    static void SetSessionFactory(SessionFactory factory);

    static FileTransferMgr* GetInstance();

    bool Init(IResponseEvent* responseEvent, ResponseNotifier* notifier);
    int Uninit();

    // A refused item is dropped (ticket id 0).
    TransferTicket AddThumbnail(std::unique_ptr<ThumbnailDownloadItem> item);
    TransferTicket AddDownload(std::unique_ptr<StoviaDownloadItem> item);
    TransferTicket AddUpload(std::unique_ptr<StoviaUploadItem> item);
    void CancelDownload(int id);
    void CancelUpload(int id);
    int ClearThumbnails();

    // Worker side.
    void OnThumbnailDone(int id);
    void OnDownloadDone(int id);
    void OnUploadDone(int id);
    void PostDownloadProgress(std::unique_ptr<TransferProgress> record);
    void PostUploadProgress(std::unique_ptr<TransferProgress> record);

    // User-interface side (the notifier window).
    void DispatchThumbnailDone(int id);
    void DispatchDownloadDone(int id);
    void DispatchUploadDone(int id);
    void DispatchDownloadProgress(std::unique_ptr<TransferProgress> record);
    void DispatchUploadProgress(std::unique_ptr<TransferProgress> record);

    std::shared_ptr<ITransferSession> Session() const;
    // Checks the upload and readies its record; false with the item's result set.
    bool PrepareUpload(StoviaUploadItem& item);

private:
    FileTransferMgr();

    TransferTicket AddTransfer(std::unique_ptr<FileDownloadItem> item, Poco::NotificationQueue& queue);
    // Takes every waiting id off the queue and announces each as stopped.
    void DropWaiting(Poco::NotificationQueue& queue, bool download);

    Poco::NotificationQueue m_uploadQueue;
    HttpFileWorker m_uploader { ITransferSession::Upload, m_uploadQueue };
    Poco::Thread m_uploadThread;
    Poco::NotificationQueue m_downloadQueue;
    HttpFileWorker m_downloader { ITransferSession::Download, m_downloadQueue };
    Poco::Thread m_downloadThread;
    Poco::NotificationQueue m_thumbnailQueue;
    ThumbnailDownloadPool m_thumbnailPool { m_thumbnailQueue };
    mutable std::mutex m_lock; // notifier, event and session
    ResponseNotifier* m_notifier { nullptr };
    IResponseEvent* m_responseEvent { nullptr };
    std::shared_ptr<ITransferSession> m_session;
};

} // namespace cloud
