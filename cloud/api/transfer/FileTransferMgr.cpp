/*
 * Runs queued transfers from request to announced end. An add registers the item and queues its
 * id; a worker looks the item up, moves it through the session, writes done or result into it and
 * posts the id to the notifier. The matching Dispatch method then tells the listeners and removes
 * the item from the registry. m_lock guards the notifier, event and session pointers, while the
 * items themselves are reached through the registry. Init must come before adds, and Uninit joins
 * the workers before it destroys the registry they use.
 */
#include "api/transfer/FileTransferMgr.h"

#include "api/framework/Communicator.h"
#include "api/framework/ResponseEventImpl.h"
#include "api/framework/ResponseNotifier.h"
#include "api/framework/TransferRegistry.h"
#include "api/transfer/IFileTransferSendListener.h"
#include "api/transfer/SockMgrSession.h"

#include "winutf.h"

#include <Poco/Exception.h>

#include <filesystem>
#include <sys/stat.h>

namespace cloud {

namespace {

// Zero is free to mean "stop" because the add methods treat a registered id of 0 as a refusal and
// never queue it.
constexpr int kStopId = 0;
constexpr int kNoSessionUserIndex = -1;
// Codes of a folder creation that mean the folder is there already.
constexpr int kFolderExistsCodes[] = { 6, 8 };

// Result codes of a failed transfer (code, detail).
constexpr int32_t kDownloadStopped = 1;
constexpr int32_t kDownloadFailed = 0;
constexpr int32_t kUploadRefused = 2;
constexpr int32_t kMissingLocalFile = 6;
constexpr int32_t kFolderNotMade = 14;

// Init takes this lock while holding m_lock, so code holding this one must not go on to take
// m_lock. The factory runs under both and must not call back into the manager's Session or
// SetSessionFactory.
std::mutex g_factoryLock;
FileTransferMgr::SessionFactory g_factory = SockMgrSession::DefaultFactory();

bool FolderExistsCode(int code)
{
    for (int known : kFolderExistsCodes) {
        if (code == known)
            return true;
    }
    return false;
}

std::filesystem::path LocalPath(const std::u16string& path)
{
    return std::filesystem::path(win32::ToUtf8(path));
}

} // namespace

// A new factory matters only to an Init that finds no session; one already made stays in use until
// Uninit.
void FileTransferMgr::SetSessionFactory(SessionFactory factory)
{
    std::lock_guard lock(g_factoryLock);
    g_factory = std::move(factory);
}

// The instance is never deleted, so its queues and threads are not torn down during static
// destruction at exit.
FileTransferMgr* FileTransferMgr::GetInstance()
{
    static FileTransferMgr* instance = new FileTransferMgr();
    return instance;
}

FileTransferMgr::FileTransferMgr() = default;

// Returns a shared owner, so a transfer under way keeps its session alive even if Uninit lets go
// of the member.
std::shared_ptr<ITransferSession> FileTransferMgr::Session() const
{
    std::lock_guard lock(m_lock);
    return m_session;
}

// May be called again: the event and notifier are replaced, while an existing session and running
// threads are kept. Having no session is not a failure here; later cloud transfers are then
// refused with kSessionUnavailable, and thumbnails still work.
bool FileTransferMgr::Init(IResponseEvent* responseEvent, ResponseNotifier* notifier)
{
    if (!responseEvent || !notifier)
        return false;
    std::shared_ptr<ITransferSession> session;
    {
        std::lock_guard lock(m_lock);
        m_responseEvent = responseEvent;
        m_notifier = notifier;
        if (!m_session) {
            std::lock_guard factoryLock(g_factoryLock);
            if (g_factory)
                m_session = g_factory();
        }
        session = m_session;
    }
    if (session)
        session->Init(ITransferSession::kFileSocket);
    if (!TransferRegistry::GetInstance()->Init())
        return false;
    m_thumbnailPool.Start();
    if (!m_uploadThread.isRunning())
        m_uploadThread.start(m_uploader);
    if (!m_downloadThread.isRunning())
        m_downloadThread.start(m_downloader);
    return true;
}

// Waiting ids are discarded without an announcement, but a transfer already running is not
// stopped, so the join lasts until it ends. The joins happen before m_lock is taken, because a
// finishing worker needs that lock to post its end. Returns the session's closing answer, or 1 if
// there was no session.
int FileTransferMgr::Uninit()
{
    m_thumbnailPool.Stop();
    for (auto [queue, thread] :
        { std::pair { &m_uploadQueue, &m_uploadThread }, std::pair { &m_downloadQueue, &m_downloadThread } }) {
        try {
            queue->clear();
            queue->enqueueNotification(new SendNotification(kStopId));
            if (thread->isRunning())
                thread->join();
            // If the thread was not running, nobody consumed the stop id; left in the queue, it
            // would end the worker as soon as the next Init started it.
            queue->clear();
        } catch (const Poco::Exception&) {
        }
    }
    TransferRegistry::GetInstance()->Clear();
    TransferRegistry::Destroy();
    std::shared_ptr<ITransferSession> session;
    {
        std::lock_guard lock(m_lock);
        m_responseEvent = nullptr;
        m_notifier = nullptr;
        // The session is closed for good; the next Init asks for a new one.
        session = std::move(m_session);
    }
    return session ? session->CloseConnection() : 1;
}

// Needs neither session nor login, unlike AddTransfer.
TransferTicket FileTransferMgr::AddThumbnail(std::unique_ptr<ThumbnailDownloadItem> item)
{
    const int id = TransferRegistry::GetInstance()->Register(std::move(item));
    if (id == 0)
        return {};
    m_thumbnailQueue.enqueueNotification(new SendNotification(id));
    return { id, 0 };
}

// Logs in on the caller's thread when the session has no login yet, so the first add may take as
// long as Login does. A refusal carries id 0 and either the login's code or the login state, and
// the item is destroyed with the parameter.
TransferTicket FileTransferMgr::AddTransfer(std::unique_ptr<FileDownloadItem> item, Poco::NotificationQueue& queue)
{
    const std::shared_ptr<ITransferSession> session = Session();
    if (!session)
        return { 0, kSessionUnavailable };
    if (session->GetLoginState() == ITransferSession::NoSession) {
        Communicator* communicator = Communicator::Existing();
        const std::u16string userId = communicator ? communicator->GetUserId() : std::u16string();
        const std::u16string cookie = communicator ? communicator->GetStoviaCookie() : std::u16string();
        if (const int code = session->Login(userId, cookie, kNoSessionUserIndex); code != 0)
            return { 0, code };
    }
    // Asked again because a Login that answers 0 need not have reached LoggedIn; states other than
    // NoSession also come here without a login attempt.
    if (const int state = session->GetLoginState(); state != ITransferSession::LoggedIn)
        return { 0, state };
    const int id = TransferRegistry::GetInstance()->Register(std::move(item));
    if (id == 0)
        return {};
    try {
        queue.enqueueNotification(new SendNotification(id));
    } catch (const Poco::Exception&) {
    }
    return { id, 0 };
}

TransferTicket FileTransferMgr::AddDownload(std::unique_ptr<StoviaDownloadItem> item)
{
    return AddTransfer(std::move(item), m_downloadQueue);
}

TransferTicket FileTransferMgr::AddUpload(std::unique_ptr<StoviaUploadItem> item)
{
    return AddTransfer(std::move(item), m_uploadQueue);
}

void FileTransferMgr::DropWaiting(Poco::NotificationQueue& queue, bool download)
{
    for (;;) {
        // dequeueNotification does not wait: it gives null once the queue is empty, which ends the
        // loop.
        Poco::AutoPtr<Poco::Notification> notification(queue.dequeueNotification());
        if (!notification)
            return;
        auto* send = dynamic_cast<SendNotification*>(notification.get());
        if (!send || send->GetId() == kStopId)
            continue;
        TransferRegistry::GetInstance()->With(send->GetId(), [](FileDownloadItem* item) {
            if (item) {
                item->cancelled = 1;
                item->result = { kDownloadStopped, ITransferSession::kStopped, {} };
            }
        });
        // Announced like any end, so its requester hears of it and the item goes.
        if (download)
            OnDownloadDone(send->GetId());
        else
            OnUploadDone(send->GetId());
    }
}

// Reaches beyond the given id: with 7 running and 8 and 9 waiting, CancelDownload(7) flags 7 and
// announces 8 and 9 as stopped. The id's own transfer ends later, when the session notices the
// record's state. An id that is unknown or belongs to another kind of item fails the cast and
// flags nothing, but the queue is emptied all the same.
void FileTransferMgr::CancelDownload(int id)
{
    TransferRegistry::GetInstance()->With(id, [](FileDownloadItem* item) {
        if (auto* download = dynamic_cast<StoviaDownloadItem*>(item)) {
            download->cancelled = 1;
            if (download->transferItem)
                download->transferItem->state = TransferRecord::kStopped;
        }
    });
    DropWaiting(m_downloadQueue, true);
}

// Works like CancelDownload, for the upload queue: the other waiting uploads end as well.
void FileTransferMgr::CancelUpload(int id)
{
    TransferRegistry::GetInstance()->With(id, [](FileDownloadItem* item) {
        if (auto* upload = dynamic_cast<StoviaUploadItem*>(item)) {
            upload->cancelled = 1;
            if (upload->transferItem)
                upload->transferItem->state = TransferRecord::kStopped;
        }
    });
    DropWaiting(m_uploadQueue, false);
}

int FileTransferMgr::ClearThumbnails()
{
    // Dropped requests are never announced, so their items go at once.
    for (;;) {
        // Only ids still in the queue are dropped; a thumbnail already taken from it runs on to
        // its normal end.
        Poco::AutoPtr<Poco::Notification> notification(m_thumbnailQueue.dequeueNotification());
        if (!notification)
            return 0;
        if (auto* send = dynamic_cast<SendNotification*>(notification.get()); send && send->GetId() != kStopId)
            TransferRegistry::GetInstance()->Remove(send->GetId());
    }
}

// Decides who removes the item. After a successful post it must stay registered until
// DispatchThumbnailDone has run; if the post fails, or Uninit has cleared the notifier, no
// dispatch will follow and it is removed here. The lock is held across the post so the notifier
// cannot be swapped between check and call.
void FileTransferMgr::OnThumbnailDone(int id)
{
    std::lock_guard lock(m_lock);
    if (!m_notifier || !m_notifier->PostThumbnailDispatched(id))
        TransferRegistry::GetInstance()->Remove(id);
}

// Follows the same removal rule as OnThumbnailDone. Besides the worker, DropWaiting calls this on
// the cancelling thread, so m_lock must not be held by the caller.
void FileTransferMgr::OnDownloadDone(int id)
{
    std::lock_guard lock(m_lock);
    if (!m_notifier || !m_notifier->PostDownloadDone(id))
        TransferRegistry::GetInstance()->Remove(id);
}

void FileTransferMgr::OnUploadDone(int id)
{
    std::lock_guard lock(m_lock);
    if (!m_notifier || !m_notifier->PostUploadDone(id))
        TransferRegistry::GetInstance()->Remove(id);
}

// Progress is expendable: without a notifier the record is simply freed.
void FileTransferMgr::PostDownloadProgress(std::unique_ptr<TransferProgress> record)
{
    std::lock_guard lock(m_lock);
    if (m_notifier)
        m_notifier->PostDownloadProgress(std::move(record));
}

void FileTransferMgr::PostUploadProgress(std::unique_ptr<TransferProgress> record)
{
    std::lock_guard lock(m_lock);
    if (m_notifier)
        m_notifier->PostUploadProgress(std::move(record));
}

// The event pointer is copied under the lock but called outside it, so a listener may add or
// cancel transfers, which take m_lock themselves. Listeners get only the id, hence the item is
// removed after they return. The removal also happens when there is no event to notify.
void FileTransferMgr::DispatchThumbnailDone(int id)
{
    IResponseEvent* event = nullptr;
    {
        std::lock_guard lock(m_lock);
        event = m_responseEvent;
    }
    if (auto* hub = dynamic_cast<ResponseEventImpl*>(event))
        hub->NotifyThumbnailDownloaded(id);
    TransferRegistry::GetInstance()->Remove(id);
}

void FileTransferMgr::DispatchDownloadDone(int id)
{
    IResponseEvent* event = nullptr;
    {
        std::lock_guard lock(m_lock);
        event = m_responseEvent;
    }
    if (auto* hub = dynamic_cast<ResponseEventImpl*>(event))
        hub->NotifyStoviaDownloaded(id);
    TransferRegistry::GetInstance()->Remove(id);
}

void FileTransferMgr::DispatchUploadDone(int id)
{
    IResponseEvent* event = nullptr;
    {
        std::lock_guard lock(m_lock);
        event = m_responseEvent;
    }
    if (auto* hub = dynamic_cast<ResponseEventImpl*>(event))
        hub->NotifyStoviaUploaded(id);
    TransferRegistry::GetInstance()->Remove(id);
}

void FileTransferMgr::DispatchDownloadProgress(std::unique_ptr<TransferProgress> record)
{
    if (record && record->listener)
        record->listener->OnTransferProgress(record->state, record->path, record->total, record->transferred);
}

void FileTransferMgr::DispatchUploadProgress(std::unique_ptr<TransferProgress> record)
{
    DispatchDownloadProgress(std::move(record));
}

// The caller must have checked that item.transferItem is set, as Upload does. The local file is
// checked first, then the remote folder, the path length and the session's own verdict, and the
// first refusal fills item.result. The root folder "/" is never created.
bool FileTransferMgr::PrepareUpload(StoviaUploadItem& item)
{
    const std::shared_ptr<ITransferSession> session = Session();
    struct stat info { };
    if (!session || stat(win32::ToUtf8(item.localPath).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        item.result = { kUploadRefused, kMissingLocalFile, {} };
        return false;
    }
    TransferRecord& record = *item.transferItem;
    record.size = static_cast<int64_t>(info.st_size);

    if (item.remoteFolder != u"/") {
        int serverCode = 0;
        bool made = false;
        for (int attempt = 0; attempt < 2 && !made; ++attempt) {
            // Reset for each try, so a code left by the first cannot make the second look
            // successful. A failing answer still counts as made when the server code is 6 or 8.
            serverCode = 0;
            const int answer = session->CreateFolder(item.remoteFolder, serverCode);
            made = answer == 0 || FolderExistsCode(serverCode);
        }
        if (!made) {
            item.result = { kUploadRefused, kFolderNotMade, {} };
            return false;
        }
    }

    // Counted in UTF-16 units: "/album" and "a.jpg" give 6 + 5 + 1 = 12, while "/" already ends in
    // a separator and gives 1 + 5 = 6. A total of 253 still passes.
    size_t length = item.remoteFolder.size() + item.fileName.size();
    if (!item.remoteFolder.empty() && item.remoteFolder.back() != u'/' && item.remoteFolder.back() != u'\\')
        ++length;
    if (length > kMaxRemotePathLength) {
        item.result = { kUploadRefused, 0, {} };
        return false;
    }
    // Answers 0, 4 and 5 let the upload go on. The other listed ones are passed on as the result's
    // detail, and an unlisted one is reported as 0.
    switch (const int answer = session->AddLocalPath(item.localPath, item.remoteFolder, record.size)) {
    case 0:
    case 4:
    case 5: break;
    case 1:
    case 2:
    case 3:
    case 6:
    case ITransferSession::kDiskSpaceUnknown: item.result = { kUploadRefused, answer, {} }; return false;
    default: item.result = { kUploadRefused, 0, {} }; return false;
    }

    // The whole 64-bit size: files of 4 GiB and more keep theirs.
    record.size = static_cast<int64_t>(info.st_size);
    // File times count 100-nanosecond ticks from 1601, so the Unix time is scaled and shifted: 1 s
    // and 500 ns after 1970 becomes 10000000 + 5 + the offset = 116444736010000005.
    constexpr uint64_t kUnixEpochTicks = 116444736000000000ull;
    record.fileTime = static_cast<uint64_t>(info.st_mtim.tv_sec) * 10000000ull
        + static_cast<uint64_t>(info.st_mtim.tv_nsec / 100) + kUnixEpochTicks;
    if (item.overwrite)
        record.transMode = 2;
    return true;
}

// Handles one id at a time, so transfers of one direction never overlap and the listener and byte
// count can be plain members. A null from the wait means the thread was woken without a
// notification, and it waits again.
void HttpFileWorker::run()
{
    for (;;) {
        Poco::AutoPtr<Poco::Notification> notification(m_queue.waitDequeueNotification());
        if (!notification)
            continue;
        auto* send = dynamic_cast<SendNotification*>(notification.get());
        if (!send)
            continue;
        if (send->GetId() == kStopId)
            return;
        if (m_direction == ITransferSession::Download)
            Download(send->GetId());
        else
            Upload(send->GetId());
    }
}

void HttpFileWorker::Download(int id)
{
    FileTransferMgr& manager = *FileTransferMgr::GetInstance();
    StoviaDownloadItem* item = nullptr;
    TransferRegistry::GetInstance()->With(
        id, [&](FileDownloadItem* found) { item = dynamic_cast<StoviaDownloadItem*>(found); });
    // Until its end is posted, only this worker (and a cancel's flag stores) touch the item.
    const std::shared_ptr<ITransferSession> session = manager.Session();
    // Catches a cancel that came after the id left the queue, where DropWaiting could no longer
    // find it.
    if (item && item->cancelled) {
        item->result = { kDownloadStopped, ITransferSession::kStopped, {} };
    } else if (item && item->transferItem && session) {
        // Set before the session starts, since OnProgress reads both during DownloadFile, and the
        // listener is cleared afterwards so that a late callback is ignored.
        m_listener = item->listener;
        m_transferred = 0;
        session->SetTransCallback(this, ITransferSession::Download);
        std::error_code ignored;
        // Any file already at the destination is deleted before the download starts. The
        // error_code overload keeps a missing file from throwing.
        std::filesystem::remove(LocalPath(item->localPath), ignored);
        int serverCode = 0;
        const int answer = session->DownloadFile(*item->transferItem, serverCode);
        if (answer == 0)
            item->done = 1;
        else if (answer == ITransferSession::kStopped)
            item->result = { kDownloadStopped, ITransferSession::kStopped, {} };
        else
            item->result = { kDownloadFailed, answer, {} };
        m_listener = nullptr;
    }
    // Posted even when the item or session was missing, so each id taken from the queue gets its
    // end.
    manager.OnDownloadDone(id);
}

void HttpFileWorker::Upload(int id)
{
    FileTransferMgr& manager = *FileTransferMgr::GetInstance();
    StoviaUploadItem* item = nullptr;
    TransferRegistry::GetInstance()->With(
        id, [&](FileDownloadItem* found) { item = dynamic_cast<StoviaUploadItem*>(found); });
    const std::shared_ptr<ITransferSession> session = manager.Session();
    if (item && item->transferItem && session) {
        m_listener = item->listener;
        m_transferred = 0;
        session->SetTransCallback(this, ITransferSession::Upload);
        // On a refusal PrepareUpload has already written the result, so nothing is sent and that
        // result stands.
        if (manager.PrepareUpload(*item)) {
            int serverCode = 0;
            const int answer = session->UploadFile(*item->transferItem, item->overwrite != 0, serverCode);
            if (answer == 0)
                item->done = 1;
            else
                item->result = { kDownloadFailed, answer, {} };
        }
        m_listener = nullptr;
    }
    manager.OnUploadDone(id);
}

// Called by the session during a transfer, with the bytes of this chunk rather than a running
// total, so the total is summed here. State 0 means moving, 1 stopped and 2 complete: a size of
// 655460 sent as 327680, 327680 and 100 reports 327680 and 655360 with state 0, then 655460 with
// state 2. A stop is tested first and wins over completion. The record keeps the total reached,
// because it is filled before m_transferred goes back to 0.
void HttpFileWorker::OnProgress(TransferRecord& record, int64_t chunkBytes, uint32_t)
{
    if (!m_listener)
        return;
    m_transferred += chunkBytes;
    auto progress = std::make_unique<TransferProgress>(
        TransferProgress { m_listener, 0, record.destinationPath, record.size, m_transferred });
    if (record.state == TransferRecord::kStopped) {
        progress->state = 1;
        m_transferred = 0;
    } else if (m_transferred == record.size) {
        progress->state = 2;
        m_transferred = 0;
    }
    if (m_direction == ITransferSession::Download)
        FileTransferMgr::GetInstance()->PostDownloadProgress(std::move(progress));
    else
        FileTransferMgr::GetInstance()->PostUploadProgress(std::move(progress));
}

} // namespace cloud
