#pragma once

// The cloud drive's connection and login manager: finds the server, connects, logs the portal
// user in, and runs the file operations and transfers the editor's transfer manager needs.

#include "webdav/controller/CWebDAVController.h"
#include "webdav/tree/DriveMirror.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace webdav {

class CTransItem;
class CTransItemTree;

// Progress of a transfer, told on the thread that runs it.
class CFileTransCallback {
public:
    virtual ~CFileTransCallback() = default;
    // Bytes moved by the chunk just finished (or the last one, on cancel) and the milliseconds
    // since the previous notice of this item.
    virtual void OnProgress(CTransItem* item, int64_t bytes, uint32_t milliseconds) = 0;
    virtual void OnSessionClosed(int32_t sockType) = 0;
};

struct TransPropertyQuery {
    std::u16string path;
    int64_t size { 0 };
    std::u16string modified;
    int32_t reserved { 0 };
};

// Connection states.
constexpr int32_t kStateDisconnected = 0;
constexpr int32_t kStateConnecting = 1;
constexpr int32_t kStateConnected = 2;

// Socket kinds.
constexpr int32_t kSockMain = 0;
constexpr int32_t kSockFile = 1;

constexpr uint32_t kTransferChunkBytes = 327680;
constexpr int32_t kClientType = 7;

// Result codes of the transfers.
enum TransferResult : int32_t {
    kTransferDone = 0,
    kTransferLocalOpen = 1,
    kTransferSharedCancelled = 2,
    kTransferCancelled = 3,
    kTransferReadFailed = 4,
    kTransferReadShort = 5,
    kTransferWriteFailed = 6,
    kTransferConnectionLost = 7,
    kTransferControllerFailed = 8,
    kTransferRefused = 10,
    kTransferSizeChanged = 11,
    kTransferItemError = 16,
    kTransferDiskFull = 18,
    kTransferEmpty = 19,
    kTransferUnexpected = 23,
};

// "오전"/"오후" and a 12-hour clock, at most 31 characters.
std::u16string FormatTransDate(const SYSTEMTIME& time);

class CSockMgr : public IWebDAVCallback {
public:
    CSockMgr();
    ~CSockMgr() override;

    void Init(int32_t sockType);
    int32_t Connect(const std::u16string& userId, const std::u16string& cookie, int32_t connectValue);
    int32_t LoginToServer(
        const std::string& address, uint16_t port, const std::u16string& userId, const std::u16string& cookie);
    int32_t Reconnect();
    void ResetSession();
    int32_t ReqeustCMSInfo(const std::u16string& cookie);
    int32_t ConnectCMS(const std::string& address, uint16_t port);
    int32_t DisconnectCMS(int32_t caller);
    int32_t CMSLogin(const std::u16string& userId, const std::u16string& cookie);
    int32_t CloseConnection();
    void SetTransCallback(CFileTransCallback* callback, int32_t upload);
    int32_t GetConnectState() const { return m_state; }
    void SetConnectState(int32_t state);
    virtual void OnCloseWebDAV(uint32_t key);

    int32_t RequestUserInfo();
    int32_t RequestRegister(const std::u16string& userId, const std::u16string& cookie);
    int32_t RegisterCurrentUser() { return RequestRegister(m_userId, m_cookie); }
    int32_t GetDiskSpace(int64_t& total, int64_t& used, int64_t& largestFile);
    int32_t RequestProperty(TransPropertyQuery& query);
    int32_t GetFileList(CTransItem* folder, CTransItemTree& tree);
    int32_t CreateFolder(CTransItem* item, int32_t overwrite, int32_t& serverCode);
    int32_t DeleteServerFile(CTransItem* item);
    int32_t ChangeWriteTime(CTransItem* item);
    int32_t ChangeProtectMode(CTransItem* item, int32_t mode);
    static int32_t LogRequestError(
        int32_t result, const char* operation, int32_t httpStatus, int32_t resultCode, bool ignoreHttpStatus);
    static void ParseShareDescriptor(const std::u16string& descriptor, WebDAVShareFileParam& out);

    int32_t UploadFile(CTransItem* item, int32_t overwrite, int32_t& serverCode);
    int32_t UploadShareFile(CTransItem* item, int32_t overwrite, int32_t& serverCode);
    int32_t DownloadFile(CTransItem* item, int32_t unused, int32_t& serverCode);

    // Uploads are taken only from inside the mirror, and downloads land only inside it, once one
    // is set (the drive's local folder). May change between transfers, from any thread.
    void SetMirror(const std::filesystem::path& root);
    // False when a mirror is set and the local path lies outside it.
    bool InMirror(const std::u16string& localPath) const;
    // The download's local file, created anew without following links (DriveMirror).
    MirrorFile OpenForDownload(const std::filesystem::path& localPath) const;
    CWebDAVController& controller() { return m_controller; }
    const std::u16string& userId() const { return m_userId; }
    // Where and as whom the session logged in (a second session logs in the same way).
    const std::string& serverAddress() const { return m_serverAddress; }
    uint16_t serverPort() const { return static_cast<uint16_t>(m_serverPort); }
    const std::u16string& cookie() const { return m_cookie; }

protected:
    void OnConnectionClosed(uint32_t, int32_t) override { }
    int32_t OnServerNotice(uint32_t, const WebDAVNotifyRecord&) override { return 0; }

private:
    CFileTransCallback* Callback(bool upload) const;
    int32_t MapClass(int32_t resultClass, int32_t replyCode, int32_t& serverCode, bool upload) const;

    std::u16string m_userId;
    std::u16string m_cookie;
    int32_t m_connectValue { 0 };
    std::string m_serverAddress;
    int32_t m_serverPort { 0 };
    int32_t m_initialised { 0 };
    int32_t m_nSockType { kSockMain };
    std::mutex m_stateLock;
    std::condition_variable m_stateChanged;
    std::atomic<int32_t> m_state { kStateDisconnected };
    CWebDAVController m_controller;
    mutable std::mutex m_callbackLock;
    CFileTransCallback* m_uploadCallback { nullptr };
    CFileTransCallback* m_downloadCallback { nullptr };
    mutable std::mutex m_mirrorLock;
    std::optional<DriveMirror> m_mirror;
};

} // namespace webdav
