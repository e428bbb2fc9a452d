/*
 * Declares the controller that turns typed drive requests into commands and hands back filled
 * reply records. The public request methods share a private path: a template takes the typed
 * reply, a common routine takes the command with the reply as an untyped pointer, and a lower step
 * deals with sending. Incoming bytes and closes arrive through the socket callbacks, while the
 * thread hooks serve the ping worker. Caller, socket and ping threads therefore meet in the same
 * fields, which is why locks, events and atomics sit beside the connection state. A controller has
 * to be initialised and connected before it can exchange requests with a server.
 */
#pragma once

// One connection to the cloud drive: runs one request at a time on a kept-alive socket,
// waits (bounded) for its reply on the caller's thread while the socket thread parses it into
// the caller's reply record, and keeps an idle connection alive with a ping thread.

#include "webdav/controller/IWebDAVCallback.h"
#include "webdav/records/WebDAVReplies.h"
#include "webdav/records/WebDAVRequests.h"
#include "webdav/transport/CThreadBody.h"
#include "webdav/transport/CWebDAVSocket.h"
#include "webdav/transport/WaitEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace webdav {

// These two stay incomplete here. A unique_ptr member needs the full type where it is destroyed,
// so the constructor and destructor must be defined in a source file that includes the protocol's
// definition; making them inline here would not compile.
class CWebDAVProtocol;
class HttpCommandGenerator;

// Controller results.
constexpr int32_t kWdOk = 0;
// Failures below are negative and success is zero, so comparing with kWdOk is enough to tell them
// apart.
constexpr int32_t kWdNoObjects = -1;
constexpr int32_t kWdUploadExists = -983;
constexpr int32_t kWdCannotBuild = -986;
constexpr int32_t kWdHeadNotSent = -993;
constexpr int32_t kWdNotConnected = -995;

constexpr int32_t kRequestTimeoutMs = 20000;
constexpr uint32_t kPingIdleMs = 50000;
// Ten wakes of 5000 ms fit into the 50000 ms idle period. An idle check made only on waking can
// notice the limit almost one wake late, just under 55000 ms, so raising this value also delays
// pings.
constexpr int64_t kPingWakeMs = 5000;

// The Win32 error a server result code stands for.
int32_t MapWebdavResultToWin32Error(int32_t resultCode);

// Both bases are called from threads other than the requester's. Derived members are destroyed
// before the base destructors run, so the worker and socket threads must have stopped using this
// object before the destructor body ends.
class CWebDAVController final : public CSocketCallback, public CThreadBody {
public:
    CWebDAVController();
    ~CWebDAVController() override;

    int32_t InitWebDAV(IWebDAVCallback* callback, uint32_t key, int32_t mode);
    void UninitWebDAV();
    // The ports pointer carries no length, so portCount must not exceed the number of readable
    // entries. The startPing, useDns and ssl flags are plain integers, so swapping them, or mixing
    // them with portCount, still compiles.
    int32_t ConnectServer(const std::string& host, const uint16_t* ports, int32_t portCount, int32_t startPing,
        int32_t useDns, uint32_t dnsOptions, int32_t ssl);
    void DisconnectServer();
    int32_t IsConnected();
    int32_t GetLastSocketError();
    // Being const while the mutexes are not mutable, this cannot take the request lock. Read it
    // after the request has returned and before another one starts, or the three values may belong
    // to different requests.
    void GetWebdavLastError(int32_t& result, int32_t& httpStatus, int32_t& serverCode) const;
    int32_t AppendSvcType(const std::string& tag);
    // The Host header every request carries (the drive service's host name).
    void SetServiceHost(const std::string& host) { m_serviceHost = host; }
    void SetSocketTimeouts(int connectMs, int sendMs);
    // Returns a reference into the controller, not a snapshot. Copy the record if it must survive
    // the controller or stay unchanged across a later login.
    const WebDAVLoginUser& loginUser() const { return m_loginUser; }
    int32_t loginSetId() const { return m_loginSetId; }

    // The return value gives the outcome, while reply and status are output records owned by the
    // caller. The reply is filled on the socket thread, so it must stay alive and untouched by
    // other threads until the call returns. The methods below that take these parameters follow
    // the same pattern.
    int32_t RequestCMSInfo(
        const WebDAVUserInfoParam* request, WebDAVCmsInfoResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestClientVersion(WebDAVTextResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestClientInfo(WebDAVTextResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestUserInfo(
        const WebDAVUserInfoParam* request, WebDAVUserInfoResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestRegister(
        const WebDAVRegisterParam* request, WebDAVUserInfoResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestLogin(
        const WebDAVLoginParam* request, WebDAVLoginResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    // With no reply, status or timeout parameter, the return value is the only outcome handed
    // directly to the caller.
    int32_t RequestLogout(const std::u16string& userId);
    // The single integer is passed by address, as are cycle, syncNo and clientKey further down.
    // Passing the number itself does not compile, except a literal 0, which becomes a null
    // pointer.
    int32_t RequestDiskSpace(
        const int32_t* kind, WebDAVDiskSpaceResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestList(
        const WebDAVListParam* request, WebDAVListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestRecursiveList(
        const WebDAVListParam* request, WebDAVListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestProperty(
        const WebDAVPropertyParam* request, WebDAVPropertyResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestChangeProperty(const WebDAVChangePropertyParam* request, WebDAVPropertyResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestCreateFolder(
        const WebDAVCreateFolderParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    // The request is not const, unlike in most neighbouring calls, so its contents may change.
    // Don't pass a record that another request is using, or assume it still holds the original
    // values afterwards.
    int32_t RequestCreateFile(
        WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestMove(
        const WebDAVFileParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestCopy(
        const WebDAVFileParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    // Delete fills a file result, whereas move and copy fill only a result header, although all
    // three take the same request type.
    int32_t RequestDelete(
        const WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestCheckUpload(
        const WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    // Here bSync comes before timeout and both are integers. For example, ending the call with 1,
    // 20000 means bSync 1 and timeout 20000; reversed, it still compiles but leaves a timeout of
    // 1.
    int32_t RequestUpload(
        WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t bSync, int32_t timeout);
    int32_t RequestUploadEx(
        const WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestDownload(
        const WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestLock(
        const WebDAVLockParam* request, WebDAVLockResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestUnlock(
        const WebDAVLockParam* request, WebDAVLockResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestPing(WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestGetWasteCount(WebDAVCountResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestSetWasteInfo(
        const int32_t* cycle, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestGetWasteInfo(WebDAVWasteInfoResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestGetLoginList(
        const WebDAVLoginListParam* request, WebDAVLoginListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestDoKickout(
        const WebDAVLoginListParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestSetSyncHost(
        const WebDAVSyncHostParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestChangeSyncHost(
        const WebDAVSyncHostParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestAddSyncPath(
        const WebDAVSyncPathParam* request, WebDAVCountResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestRemoveSyncPath(
        const int32_t* syncNo, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestClearSyncPath(
        const int32_t* clientKey, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestGetSyncPathList(
        const int32_t* clientKey, WebDAVSyncPathListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestSetAutoSync(
        const WebDAVAutoSyncParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestGetSyncUpdateList(const WebDAVSyncUpdateParam* request, WebDAVSyncUpdateListResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    // Request and reply types match the non-shared variant exactly, so the compiler cannot catch a
    // call to the wrong one.
    int32_t RequestGetSyncUpdateListShared(const WebDAVSyncUpdateParam* request, WebDAVSyncUpdateListResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestGetFolderProperty(const WebDAVFolderPropertyParam* request, WebDAVFolderPropertyResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestGetSharedFolderProperty(const WebDAVFolderPropertyParam* request, WebDAVFolderPropertyResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestGetServerTime(
        int32_t argument, WebDAVServerTimeResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestSendNoti(
        const WebDAVNotiParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareGiverGetSharingFolder(
        WebDAVSharingFolderListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareGiverGetSharingUrl(WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerGetGiverList(WebDAVGiverListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerGetFolderList(
        int32_t argument, WebDAVSharedFolderListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    // The reply type is the one RequestList uses, so code that walks a listing can serve both;
    // only the request record differs.
    int32_t RequestShareTakerGetFileList(
        const WebDAVShareListParam* request, WebDAVListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerCreateFolder(const WebDAVShareCreateFolderParam* request, WebDAVResultHeader* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerDeleteFile(
        const WebDAVShareDeleteParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerCopyFile(
        const WebDAVShareCopyMoveParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    // Copy and move take identical parameter types, so picking the wrong one compiles and changes
    // what happens to the source.
    int32_t RequestShareTakerMoveFile(
        const WebDAVShareCopyMoveParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerCheckUpload(
        const WebDAVShareFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    // This reply type differs from the one RequestShareTakerCheckUpload fills, so the two steps
    // need separate reply records.
    int32_t RequestShareTakerUpload(const WebDAVShareFileParam* request, WebDAVUploadSharedResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerDownload(const WebDAVShareFileParam* request, WebDAVDownloadSharedResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerGetProperty(const WebDAVSharePropertyParam* request, WebDAVPropertyResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    // The same request type serves reading and writing shared properties, unlike the pair for the
    // user's own files, which has a separate record for changes.
    int32_t RequestShareTakerSetProperty(const WebDAVSharePropertyParam* request, WebDAVPropertyResult* reply,
        WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerGetDiskSpace(
        const WebDAVShareOwnerParam* request, WebDAVDiskSpaceResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerGetRootLength(
        const WebDAVShareOwnerParam* request, WebDAVCountResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerLockFile(
        const WebDAVShareLockParam* request, WebDAVLockResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerUnlockFile(
        const WebDAVShareLockParam* request, WebDAVLockResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerSendNotify(
        const WebDAVShareNotifyParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerGetInvitedList(
        int32_t argument, WebDAVSharedFolderListResult* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTakerRenameSharedRoot(
        const WebDAVShareRenameParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestTruncateFile(
        const WebDAVTruncateParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestShareTruncateFile(
        const WebDAVShareTruncateParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);
    int32_t RequestMakeVerFile(
        const WebDAVVersionFileParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout);

    // CSocketCallback (socket thread).
    void OnSocketClose(int32_t error) override;
    // The data is bounded by length, not by a terminating zero. A stream connection keeps no
    // message boundaries, so one call may bring just part of a reply and parsing state has to last
    // between calls.
    int32_t OnReadHandling(const char* data, int32_t length) override;

protected:
    int32_t CreateThreadEvent() override;
    void SignalStop() override;
    // Runs on the worker thread, so whatever it shares with requesters needs a lock or an atomic.
    uint32_t DoWorkThreadBody() override;

private:
    using Lock = std::unique_lock<std::recursive_timed_mutex>;

    // Command cannot be deduced and must be named at the call. Reply is deduced from the pointer,
    // so a call passing a literal nullptr must name that type too. Only the declaration is here,
    // so the definition must be visible in the source file that uses it.
    template <typename Command, typename Reply, typename... Args>
    int32_t Run(
        Reply* reply, WebDAVHttpStatus* status, int32_t timeout, int32_t bSync, const void* upload, Args&&... args);
    // The reply's type is lost at this point: it arrives as void*, so the command must match the
    // record supplied. A mismatch would compile and write through the wrong layout.
    int32_t _ProcessProtocol(const std::shared_ptr<HttpCommandGenerator>& command, const void* upload, void* reply,
        WebDAVHttpStatus* status, int32_t timeout, int32_t bSync);
    // Takes the command by plain reference and so does not extend its life; the caller must keep
    // it alive. The upload pointer comes without a size, which has to be known from elsewhere.
    int32_t _RequestProtocol(HttpCommandGenerator& command, const void* upload);
    // The count is a signed 32-bit value, so one call can cover at most 2147483647 bytes; a larger
    // body has to be sent in pieces.
    int32_t SendAll(const char* data, int32_t count);
    void _UninitWebDAV();
    void _CloseConnection();
    void NotifyClosed();

    std::unique_ptr<CWebDAVProtocol> m_pWebDAVProtocol;
    // Members are destroyed in reverse order, so the events and locks below go before the socket.
    // Shut the connection down explicitly first, or a late callback could reach members that no
    // longer exist.
    std::unique_ptr<CWebDAVSocket> m_pWebDAVSocket;
    // Not recursive: a thread already holding it must not lock it again, which matters if outside
    // code is called while it is held.
    std::mutex m_callbackLock;
    // A raw pointer that does not own its target, so the callback object must outlive the
    // controller's use of it.
    IWebDAVCallback* m_callback { nullptr };
    bool m_closeNotified { false };
    // Shared ownership lets the command stay alive while one thread still uses it after another
    // has dropped its own pointer.
    std::shared_ptr<HttpCommandGenerator> m_pWebDavCommand;
    // This event and the next are null until created, so code that waits on or signals them
    // depends on that having happened.
    std::unique_ptr<WaitEvent> m_hTransaction;
    std::unique_ptr<WaitEvent> m_replyEvent;
    uint32_t m_key { 0 };
    WebDAVLoginUser m_loginUser;
    int32_t m_loginSetId { 0 };
    // Starts at -1 rather than kWdOk, so asking for the last error before any request does not
    // look like a success.
    int32_t m_lastResult { -1 };
    int32_t m_lastHttpStatus { 0 };
    int32_t m_lastServerCode { 0 };
    std::atomic<int32_t> m_mappedError { 0 };
    // Timed, so a requester can give up waiting for its turn, and recursive, so a thread holding
    // it can enter another locking method. Each successful lock needs its own unlock before other
    // threads get in.
    std::recursive_timed_mutex m_requestLock;
    std::mutex m_readLock;
    // Held by value, so it exists as long as the controller and needs no null check, unlike the
    // two events above.
    WaitEvent m_pingStop { true };
    std::atomic<bool> m_pingStopping { false };
    std::atomic<int32_t> m_lReqRespPair { 0 };
    // Points into the caller's record. It must not be used once that request has returned, even
    // after a timeout, because a late reply would then be written to memory the caller may have
    // released.
    void* m_pReply { nullptr };
    bool m_replyHandled { false };
    // A full record held by value, unlike the reply pointer, so filling it does not depend on the
    // caller's memory.
    WebDAVHttpStatus m_status;
    std::atomic<int32_t> m_autoPing { 0 };
    int32_t m_clientMode { 0 };
    std::string m_serviceHost;
    // Both timeouts start at the socket's default, so calling SetSocketTimeouts is optional.
    int m_connectTimeoutMs { CWebDAVSocket::kDefaultTimeoutMs };
    int m_sendTimeoutMs { CWebDAVSocket::kDefaultTimeoutMs };
};

} // namespace webdav
