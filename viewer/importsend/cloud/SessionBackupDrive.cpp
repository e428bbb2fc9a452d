#include "importsend/engine/IBackupDrive.h"

#include "webdav/session/CSockMgr.h"
#include "webdav/tree/CTransItem.h"

#include <atomic>
#include <mutex>

namespace importsend {

namespace {

// Reply codes with which the drive says that a folder is there already.
constexpr int kFolderExistsCodes[] { 6, 8 };
constexpr int32_t kCreateRefused = 10;

class SessionBackupDrive final : public IBackupDrive {
public:
    SessionBackupDrive() { m_session.Init(webdav::kSockFile); }
    ~SessionBackupDrive() override { Close(); }

    int Login(const std::u16string& userId, const std::u16string& cookie, int& replyCode) override
    {
        replyCode = 0;
        m_cancelled = false;
        return m_session.Connect(userId, cookie, -1);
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

    BackupUpload Upload(const std::u16string& localPath, const std::u16string& remotePath, bool overwrite) override
    {
        webdav::CTransItem item(false);
        item.sourcePath = localPath;
        if (!webdav::GetLocalFileTimeAndSize(localPath, item.size, item.lastWrite))
            return BackupUpload::Failed;
        item.destinationPath = remotePath;
        if (!overwrite) {
            webdav::TransPropertyQuery query;
            query.path = remotePath;
            if (m_session.RequestProperty(query))
                return BackupUpload::Exists;
        }
        {
            std::lock_guard lock(m_itemLock);
            if (m_cancelled)
                return BackupUpload::Cancelled;
            m_inFlight = &item;
        }
        int32_t serverCode = -1;
        const int32_t result = m_session.UploadFile(&item, overwrite ? 1 : 0, serverCode);
        {
            std::lock_guard lock(m_itemLock);
            m_inFlight = nullptr;
        }
        if (result == webdav::kTransferDone)
            return BackupUpload::Done;
        return result == webdav::kTransferCancelled ? BackupUpload::Cancelled : BackupUpload::Failed;
    }

    void Cancel() override
    {
        std::lock_guard lock(m_itemLock);
        m_cancelled = true;
        if (m_inFlight)
            m_inFlight->state = webdav::kItemCancelled;
    }

    void Close() override { m_session.CloseConnection(); }

private:
    webdav::CSockMgr m_session;
    std::mutex m_itemLock;
    webdav::CTransItem* m_inFlight { nullptr };
    bool m_cancelled { false };
};

} // namespace

std::unique_ptr<IBackupDrive> MakeSessionBackupDrive()
{
    return std::make_unique<SessionBackupDrive>();
}

} // namespace importsend
