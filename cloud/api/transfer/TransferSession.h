#pragma once

// What the file transfer manager needs of the cloud drive's transfer session (the drive
// client's session manager in cloud/webdav): a login, chunked downloads and uploads with a
// progress sink, folder creation. The program installs an adapter with
// FileTransferMgr::SetSessionFactory; without one, cloud transfers fail with
// kSessionUnavailable and nothing is queued.

#include <atomic>
#include <cstdint>
#include <string>

namespace cloud {

// One transfer as the session sees it.
struct TransferRecord {
    static constexpr int kStopped = 3;

    std::u16string sourcePath;
    std::u16string destinationPath;
    std::atomic<int> state { 0 };
    int64_t size { 0 };
    int transMode { 0 }; // 2: the upload may replace the remote file
    uint64_t fileTime { 0 }; // local last-write time of an upload's file
};

class ITransferProgressSink {
public:
    virtual ~ITransferProgressSink() = default;
    virtual void OnProgress(TransferRecord& record, int64_t chunkBytes, uint32_t elapsedMs) = 0;
    virtual void OnConnectionClosed(int socketKind) = 0;
};

class ITransferSession {
public:
    enum LoginState { NoSession = 0, Connecting = 1, LoggedIn = 2 };
    enum Direction { Download = 0, Upload = 1 };
    static constexpr int kFileSocket = 1;
    static constexpr int kStopped = 3;

    virtual ~ITransferSession() = default;
    virtual void Init(int socketKind) = 0;
    virtual int GetLoginState() = 0;
    // 0 logged in; 3, 5, 6, 7 and 8 the failures of the drive client.
    virtual int Login(const std::u16string& userId, const std::u16string& cookie, int userIndex) = 0;
    virtual void SetTransCallback(ITransferProgressSink* sink, int direction) = 0;
    // 0 success; 3 stopped (the record's state became 3); other values failures, with the
    // server's code in `serverCode` where there is one.
    virtual int DownloadFile(TransferRecord& record, int& serverCode) = 0;
    virtual int UploadFile(TransferRecord& record, bool overwrite, int& serverCode) = 0;
    virtual int CreateFolder(const std::u16string& remoteFolder, int& serverCode) = 0;
    // Whether the session takes the local file for the remote folder: 0 (and 4, 5) yes; 1, 2,
    // 3, 6 (the local file is missing) and kDiskSpaceUnknown no.
    static constexpr int kDiskSpaceUnknown = 11;
    virtual int AddLocalPath(const std::u16string& localPath, const std::u16string& remoteFolder, int64_t size) = 0;
    virtual int CloseConnection() = 0;
};

} // namespace cloud
