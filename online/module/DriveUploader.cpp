// The drive's upload session: the drive's session manager of socket kind "File" makes the
// folders and asks for a name that exists unless it is to be replaced; the files go up through
// the file transfer manager (a session of its own, chunked, 2xx on the last chunk).

#include "online/OnlineModule.h"

#include "webdav/session/CFileTransMgr.h"
#include "webdav/session/CSockMgr.h"
#include "webdav/tree/CTransItem.h"
#include "webdav/tree/CTransItemTree.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Reply codes with which the drive says that a folder is there already.
constexpr int kFolderExistsCodes[] { 6, 8 };
constexpr int32_t kCreateRefused = 10;
constexpr int32_t kOverwrite = 2;
// The states of IDriveUploadProgress.
constexpr int kUploadGoing = 0;
constexpr int kUploadStopped = 1;
constexpr int kUploadDone = 2;

class SessionUploader final : public online::IDriveUploader, private webdav::IFileTransListener {
public:
    SessionUploader() { m_session.Init(webdav::kSockFile); }
    ~SessionUploader() override { Close(); }

    void SetProgressListener(online::IDriveUploadProgress* listener) override { m_progress = listener; }

    int Login(const std::u16string& userId, const std::u16string& cookie) override
    {
        {
            std::lock_guard lock(m_lock);
            m_cancelled = false;
        }
        const int result = m_session.Connect(userId, cookie, -1);
        if (result == 0 && !m_started) {
            m_transfers.Init(&m_session, this);
            m_started = true;
        }
        return result;
    }

    bool EnsureFolder(const std::u16string& remoteFolder) override
    {
        webdav::CTransItem folder(true);
        folder.destinationPath = remoteFolder;
        for (int attempt = 0; attempt < 2; ++attempt) {
            int32_t serverCode = -1;
            const int32_t result = m_session.CreateFolder(&folder, 0, serverCode);
            if (result == 0)
                return true;
            if (result == kCreateRefused)
                for (int code : kFolderExistsCodes)
                    if (serverCode == code)
                        return true;
        }
        return false;
    }

    online::DriveUpload Upload(const std::u16string& localPath, const std::u16string& remotePath, bool overwrite) override
    {
        auto item = std::make_unique<webdav::CTransItem>(false);
        item->sourcePath = localPath;
        if (!m_started || !webdav::GetLocalFileTimeAndSize(localPath, item->size, item->lastWrite))
            return online::DriveUpload::Failed;
        item->destinationPath = remotePath;
        item->choice = overwrite ? kOverwrite : 0;
        // The drive's own limits decide, read now; without them nothing is sent.
        webdav::CTransItemTree limits(&m_session);
        if (!limits.GetDiskSpace())
            return online::DriveUpload::SpaceUnknown;
        // Nothing else is promised yet: the add counts the file's own size once.
        limits.SetCounters(0, item->size);
        const size_t slash = remotePath.rfind(u'/');
        const std::u16string folder = slash == std::u16string::npos ? std::u16string() : remotePath.substr(0, slash);
        switch (limits.AddLocalPath(localPath, folder, nullptr, nullptr)) {
        case 0: break;
        case 4:
        case 5: return online::DriveUpload::NoRoom;
        default: return online::DriveUpload::Refused;
        }
        if (!overwrite) {
            webdav::TransPropertyQuery query;
            query.path = remotePath;
            if (m_session.RequestProperty(query))
                return online::DriveUpload::Exists;
        }
        std::unique_lock lock(m_lock);
        // Under the lock, so a cancel is either seen here or reaches the item in flight.
        if (m_cancelled)
            return online::DriveUpload::Cancelled;
        const int64_t size = item->size;
        m_ended = false;
        m_sent = 0;
        m_transfers.ResetState();
        m_transfers.StartTransfer(m_transfers.AddItem(std::move(item)));
        // The manager tells every item's end; one it could not end (it is closing) only stops.
        while (!WaitForEnd(lock)) { }
        online::DriveUpload result = online::DriveUpload::Cancelled;
        if (m_ended) {
            switch (m_end) {
            case webdav::kEndDone: result = online::DriveUpload::Done; break;
            case webdav::kEndSkipped: result = online::DriveUpload::Exists; break;
            case webdav::kEndCancelled: result = online::DriveUpload::Cancelled; break;
            default: result = online::DriveUpload::Failed; break;
            }
        }
        const int64_t sent = m_sent;
        lock.unlock();
        // Whoever shows the progress hears the end too, also of an upload that stopped short.
        if (online::IDriveUploadProgress* listener = m_progress)
            listener->OnUploadProgress(result == online::DriveUpload::Done ? kUploadDone : kUploadStopped, localPath,
                size, result == online::DriveUpload::Done ? size : sent);
        return result;
    }

    void Cancel() override
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
        if (m_started)
            m_transfers.Cancel();
    }

    void Close() override
    {
        m_transfers.CloseFTM();
        m_session.CloseConnection();
    }

private:
    void OnTransferProgress(const std::u16string& path, int64_t total, int64_t sent) override
    {
        {
            std::lock_guard lock(m_lock);
            m_sent = sent;
        }
        if (online::IDriveUploadProgress* listener = m_progress)
            listener->OnUploadProgress(kUploadGoing, path, total, sent);
    }

    void OnTransferEnd(const std::u16string&, int32_t code) override
    {
        {
            std::lock_guard lock(m_lock);
            m_end = code;
            m_ended = true;
        }
        m_endChanged.notify_all();
    }

    // Waits a little for the end; true when it came or the manager is no longer busy.
    bool WaitForEnd(std::unique_lock<std::mutex>& lock)
    {
        if (m_endChanged.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_ended; }))
            return true;
        lock.unlock();
        const bool busy = m_transfers.IsBusy();
        lock.lock();
        return m_ended || !busy;
    }

    webdav::CSockMgr m_session;
    webdav::CFileTransMgr m_transfers;
    std::atomic<bool> m_started { false };
    std::mutex m_lock;
    std::condition_variable m_endChanged;
    bool m_cancelled { false };
    bool m_ended { false };
    int32_t m_end { webdav::kEndFailed };
    int64_t m_sent { 0 }; // of the file in flight
    std::atomic<online::IDriveUploadProgress*> m_progress { nullptr };
};

} // namespace

namespace online::module {

IDriveUploader* CreateDriveUploader()
{
    try {
        return new SessionUploader();
    } catch (...) {
        return nullptr;
    }
}

} // namespace online::module
