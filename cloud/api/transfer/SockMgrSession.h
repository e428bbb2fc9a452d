#pragma once

// The file transfer manager's session over the drive client's session manager (the "File"
// connection): login through the server look-up, chunked downloads and uploads whose progress
// and cancels pass between the manager's records and the drive's transfer items, and folder
// creation. Downloads land, and uploads are taken, only inside the local mirror.

#include "api/transfer/FileTransferMgr.h"
#include "api/transfer/TransferSession.h"

#include "webdav/session/CSockMgr.h"

#include <functional>
#include <mutex>

namespace cloud {

class SockMgrSession final : public ITransferSession, private webdav::CFileTransCallback {
public:
    // The mirror's root, asked before every transfer (the user may change between them);
    // "" leaves the mirror as it was.
    using MirrorRoot = std::function<std::u16string()>;

    explicit SockMgrSession(MirrorRoot mirrorRoot);
    ~SockMgrSession() override;

    // Sessions whose mirror is the Org drive tree of the cloud-drive file manager.
    static FileTransferMgr::SessionFactory DefaultFactory();

    void Init(int socketKind) override;
    int GetLoginState() override;
    int Login(const std::u16string& userId, const std::u16string& cookie, int userIndex) override;
    void SetTransCallback(ITransferProgressSink* sink, int direction) override;
    int DownloadFile(TransferRecord& record, int& serverCode) override;
    int UploadFile(TransferRecord& record, bool overwrite, int& serverCode) override;
    int CreateFolder(const std::u16string& remoteFolder, int& serverCode) override;
    int AddLocalPath(const std::u16string& localPath, const std::u16string& remoteFolder, int64_t size) override;
    int CloseConnection() override;

    webdav::CSockMgr& manager() { return m_manager; }

private:
    // The transfer running in one direction, so that the drive's notices find their record.
    struct Running {
        webdav::CTransItem* item { nullptr };
        TransferRecord* record { nullptr };
        ITransferProgressSink* sink { nullptr };
    };

    void Begin(int direction, webdav::CTransItem& item, TransferRecord& record);
    void End(int direction, webdav::CTransItem& item, TransferRecord& record);
    void RefreshMirror();
    int AfterTransfer(int result);
    void OnProgress(webdav::CTransItem* item, int64_t bytes, uint32_t milliseconds) override;
    void OnSessionClosed(int32_t sockType) override;

    MirrorRoot m_mirrorRoot;
    std::mutex m_lock; // m_running
    Running m_running[2];
    webdav::CSockMgr m_manager;
};

} // namespace cloud
