// The drive's upload session: the drive's session manager of socket kind "File", one folder
// made at a time, a property query for a name that exists unless it is to be replaced, then
// the chunked upload (2xx on the last chunk).

#include "online/OnlineModule.h"

#include "webdav/session/CSockMgr.h"
#include "webdav/tree/CTransItem.h"

#include <mutex>

namespace {

// Reply codes with which the drive says that a folder is there already.
constexpr int kFolderExistsCodes[] { 6, 8 };
constexpr int32_t kCreateRefused = 10;

class SessionUploader final : public online::IDriveUploader {
public:
    SessionUploader() { m_session.Init(webdav::kSockFile); }
    ~SessionUploader() override { Close(); }

    int Login(const std::u16string& userId, const std::u16string& cookie) override
    {
        {
            std::lock_guard lock(m_itemLock);
            m_cancelled = false;
        }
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

    online::DriveUpload Upload(const std::u16string& localPath, const std::u16string& remotePath, bool overwrite) override
    {
        webdav::CTransItem item(false);
        item.sourcePath = localPath;
        if (!webdav::GetLocalFileTimeAndSize(localPath, item.size, item.lastWrite))
            return online::DriveUpload::Failed;
        item.destinationPath = remotePath;
        if (!overwrite) {
            webdav::TransPropertyQuery query;
            query.path = remotePath;
            if (m_session.RequestProperty(query))
                return online::DriveUpload::Exists;
        }
        {
            std::lock_guard lock(m_itemLock);
            if (m_cancelled)
                return online::DriveUpload::Cancelled;
            m_inFlight = &item;
        }
        int32_t serverCode = -1;
        const int32_t result = m_session.UploadFile(&item, overwrite ? 1 : 0, serverCode);
        {
            std::lock_guard lock(m_itemLock);
            m_inFlight = nullptr;
        }
        if (result == webdav::kTransferDone)
            return online::DriveUpload::Done;
        return result == webdav::kTransferCancelled ? online::DriveUpload::Cancelled : online::DriveUpload::Failed;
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
