/*
 * Holds one login to the drive and turns each operation into a controller request, whose outcome
 * LogRequestError sorts into a class. Connect looks the server up by cookie, connects and logs in;
 * LoginToServer does the same with an address it is given, which is how the file session follows
 * the main one. The connect state, under its own lock and condition, lets one thread connect while
 * others wait in Connect. Operations need a session that has logged in; closing it clears the
 * callbacks first and makes a later Connect initialise again.
 */
#include "webdav/session/CSockMgr.h"

#include "webdav/lookup/CmsInfoLookup.h"
#include "webdav/records/FileSize.h"
#include "webdav/transport/CDnsQuery.h"
#include "webdav/tree/CTransItemTree.h"
#include "webdav/util/TextRoutines.h"

#include "wintime.h"

#include <chrono>
#include <cstdio>

namespace webdav {

namespace {

constexpr size_t kUserIdChars = 31;
constexpr auto kConnectWait = std::chrono::milliseconds(5000);
constexpr uint32_t kProtectFlag = 0x200;

// Result classes of a request.
constexpr int32_t kClassOk = 0;
constexpr int32_t kClassConnection = 1;
constexpr int32_t kClassController = 2;
constexpr int32_t kClassHttp = 3;
constexpr int32_t kClassServer = 4;

// Brings two spellings of a path to one form: "/docs//" and "/docs" both enter ItemForm as
// "/docs". The size check keeps the root "/" from becoming empty.
std::u16string SameItem(std::u16string path)
{
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return ItemForm(std::move(path));
}

} // namespace

// Writes a 12-hour clock with the Korean half-day marker: hour 0 becomes 오전12, hour 12 오후12 and
// hour 15 오후03. With a four-digit year the text has 18 characters, well within the limit of 32.
std::u16string FormatTransDate(const SYSTEMTIME& time)
{
    int hour = time.wHour;
    const char* marker = hour < 12 ? "오전" : "오후";
    int shown = (hour == 0 || hour == 12) ? 12 : hour > 12 ? hour - 12 : hour;
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %s%02u:%02u", time.wYear, time.wMonth, time.wDay, marker,
        static_cast<unsigned>(shown), static_cast<unsigned>(time.wMinute));
    return Truncated(Utf8ToUtf16(text), 32);
}

CSockMgr::CSockMgr() = default;

CSockMgr::~CSockMgr()
{
    // Runs even after CloseConnection has done the same, so UninitWebDAV gets called twice on a
    // session that was closed first.
    m_controller.UninitWebDAV();
}

// If this fails, m_initialised stays 0 and Connect tries again, then with the type kSockMain.
void CSockMgr::Init(int32_t sockType)
{
    if (m_controller.InitWebDAV(this, 0, kClientType)) {
        m_nSockType = sockType;
        m_initialised = 1;
    }
}

void CSockMgr::SetConnectState(int32_t state)
{
    {
        std::lock_guard lock(m_stateLock);
        m_state = state;
    }
    // Wakes the threads that wait in Connect for another thread's outcome. The function takes
    // m_stateLock itself, so call it without holding that lock.
    m_stateChanged.notify_all();
}

// Returns 0 when connected, 1 when connected under another id, 2 when the wait for another thread
// ran out, 3 when the controller did not start, 5 when the lookup failed, 6 when the server was
// not reached, 7 when the login failed and 8 when the other thread's attempt failed.
int32_t CSockMgr::Connect(const std::u16string& userId, const std::u16string& cookie, int32_t connectValue)
{
    {
        std::unique_lock lock(m_stateLock);
        if (m_state == kStateConnected)
            return userId == m_userId ? 0 : 1;
        if (m_state == kStateConnecting) {
            // Another thread is connecting: wait for its outcome, bounded.
            if (!m_stateChanged.wait_for(lock, kConnectWait, [this] { return m_state != kStateConnecting; }))
                return 2;
            return m_state == kStateConnected ? 0 : 8;
        }
        // Set under the same lock as the checks above, so of two threads that arrive together only
        // one goes on to connect.
        m_state = kStateConnecting;
    }
    // Each failure from here on must leave kStateConnecting, or later callers would wait the full
    // 5 seconds for an attempt that is already over.
    auto fail = [this](int32_t code) {
        SetConnectState(kStateDisconnected);
        return code;
    };
    if (!m_initialised) {
        if (!m_controller.InitWebDAV(this, 0, kClientType))
            return fail(3);
        m_nSockType = kSockMain;
        m_initialised = 1;
    }
    if (!ReqeustCMSInfo(cookie))
        return fail(5);
    // The controller can still be connected although the state says otherwise, for example after
    // ResetSession, which changes only the stored values. DisconnectCMS sets the state to
    // disconnected, so kStateConnecting is put back for the attempt that goes on.
    if (m_controller.IsConnected()) {
        DisconnectCMS(1);
        SetConnectState(kStateConnecting);
    }
    if (!ConnectCMS(m_serverAddress, static_cast<uint16_t>(m_serverPort)))
        return fail(6);
    if (!CMSLogin(userId, cookie)) {
        DisconnectCMS(2);
        return fail(7);
    }
    // Stored only after the login succeeded. The login used the full id; the session keeps its
    // first 31 characters.
    m_userId = userId.substr(0, kUserIdChars);
    m_cookie = cookie;
    m_connectValue = connectValue;
    SetConnectState(kStateConnected);
    return 0;
}

// Unlike Connect it doesn't wait for another thread or keep an existing connection: it closes that
// one and logs in afresh. Returns 0, 6 for no connection or 7 for a refused login, the same
// numbers as Connect.
int32_t CSockMgr::LoginToServer(
    const std::string& address, uint16_t port, const std::u16string& userId, const std::u16string& cookie)
{
    if (!m_initialised && m_controller.InitWebDAV(this, 0, kClientType))
        m_initialised = 1;
    if (m_controller.IsConnected())
        DisconnectCMS(3);
    SetConnectState(kStateConnecting);
    if (!ConnectCMS(address, port)) {
        SetConnectState(kStateDisconnected);
        return 6;
    }
    if (!CMSLogin(userId, cookie)) {
        DisconnectCMS(4);
        return 7;
    }
    m_userId = userId.substr(0, kUserIdChars);
    m_cookie = cookie;
    m_serverAddress = address;
    m_serverPort = port;
    SetConnectState(kStateConnected);
    return 0;
}

// Repeats the last login with the stored values. On a connected session the id equals itself, so
// Connect returns 0 and sends nothing.
int32_t CSockMgr::Reconnect()
{
    return Connect(m_userId, m_cookie, m_connectValue);
}

// Forgets the login but does not close the connection; DisconnectCMS does that.
void CSockMgr::ResetSession()
{
    m_userId.clear();
    m_cookie.clear();
    m_serverAddress.clear();
    m_connectValue = 0;
    m_serverPort = 0;
    SetConnectState(kStateDisconnected);
}

// Replaces address and port only when the lookup succeeds; a failed one leaves the former values
// in place.
int32_t CSockMgr::ReqeustCMSInfo(const std::u16string& cookie)
{
    WebDAVCmsInfoResult info;
    if (SVAPI_GetCmsInfoFromEms(kClientType, cookie, &info) != kLookupOk)
        return 0;
    m_serverAddress = Utf16ToUtf8(info.serverIp);
    m_serverPort = info.serverPort;
    return 1;
}

int32_t CSockMgr::ConnectCMS(const std::string& address, uint16_t port)
{
    // The controller takes a list of ports; this one has a single entry. The last argument is 1
    // when ServerWantsTls says so for that port.
    uint16_t ports[1] = { port };
    return m_controller.ConnectServer(address, ports, 1, 1, 1, kDnsQueryStandard, ServerWantsTls(port) ? 1 : 0);
}

// The number passed in is not read. The state becomes disconnected even if the controller had no
// connection, and the result is 1 either way.
int32_t CSockMgr::DisconnectCMS(int32_t)
{
    if (m_controller.IsConnected())
        m_controller.DisconnectServer();
    SetConnectState(kStateDisconnected);
    return 1;
}

int32_t CSockMgr::CMSLogin(const std::u16string& userId, const std::u16string& cookie)
{
    WebDAVLoginParam param { 0, userId, cookie };
    WebDAVLoginResult reply;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestLogin(&param, &reply, &status, kRequestTimeoutMs);
    return LogRequestError(r, "CMSLogin", status.statusCode, reply.header.resultCode, false) == kClassOk ? 1 : 0;
}

int32_t CSockMgr::CloseConnection()
{
    {
        // Cleared before the controller shuts down, so a close event raised by the shutdown finds
        // no callback to tell.
        std::lock_guard lock(m_callbackLock);
        m_uploadCallback = nullptr;
        m_downloadCallback = nullptr;
    }
    m_initialised = 0;
    SetConnectState(kStateDisconnected);
    m_controller.UninitWebDAV();
    return 1;
}

void CSockMgr::SetMirror(const std::filesystem::path& root)
{
    // Built before the lock is taken, so InMirror waits only for the move.
    DriveMirror mirror(root);
    std::lock_guard lock(m_mirrorLock);
    m_mirror.emplace(std::move(mirror));
}

bool CSockMgr::InMirror(const std::u16string& localPath) const
{
    std::optional<DriveMirror> mirror;
    {
        std::lock_guard lock(m_mirrorLock);
        mirror = m_mirror;
    }
    // Without a mirror every path counts as inside. The check works on a copy, so the lock isn't
    // held while it runs.
    return !mirror || mirror->Contains(localPath);
}

void CSockMgr::SetTransCallback(CFileTransCallback* callback, int32_t upload)
{
    std::lock_guard lock(m_callbackLock);
    (upload ? m_uploadCallback : m_downloadCallback) = callback;
}

// The pointer is copied out and the lock released before the caller uses it, so a callback may
// itself call SetTransCallback. Clearing a slot therefore affects later lookups, not a call
// already under way.
CFileTransCallback* CSockMgr::Callback(bool upload) const
{
    std::lock_guard lock(m_callbackLock);
    return upload ? m_uploadCallback : m_downloadCallback;
}

void CSockMgr::OnCloseWebDAV(uint32_t key)
{
    // Only key 0 is passed on. An object registered in both slots is told twice.
    if (key != 0)
        return;
    if (CFileTransCallback* c = Callback(false))
        c->OnSessionClosed(m_nSockType);
    if (CFileTransCallback* c = Callback(true))
        c->OnSessionClosed(m_nSockType);
}

// Checks from the outside in: controller result, HTTP status, then the drive's own code, as each
// later value counts only when the earlier step went well. Result 0 with status 404 gives
// kClassHttp whatever resultCode holds; status 200 with resultCode 6 gives kClassServer. The text
// argument is not read.
int32_t CSockMgr::LogRequestError(int32_t result, const char*, int32_t httpStatus, int32_t resultCode, bool ignoreHttp)
{
    if (result == kWdNotConnected)
        return kClassConnection;
    if (result != 0)
        return kClassController;
    if (!ignoreHttp && httpStatus != 200)
        return kClassHttp;
    if (resultCode != 0)
        return kClassServer;
    return kClassOk;
}

int32_t CSockMgr::RequestUserInfo()
{
    WebDAVUserInfoParam param { m_userId.substr(0, 63), 0 };
    WebDAVUserInfoResult reply;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestUserInfo(&param, &reply, &status, kRequestTimeoutMs);
    // A reply without a user id or with index 0 counts as failed even when the request itself went
    // through.
    return LogRequestError(r, "RequestUserInfo", status.statusCode, reply.header.resultCode, false) == kClassOk
            && !reply.userId.empty() && reply.userIdx != 0
        ? 1
        : 0;
}

int32_t CSockMgr::RequestRegister(const std::u16string& userId, const std::u16string& cookie)
{
    // The cookie goes first in this record. It is cut to 4095 characters and the id to 63.
    WebDAVRegisterParam param { cookie.substr(0, 4095), userId.substr(0, 63) };
    WebDAVUserInfoResult reply;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestRegister(&param, &reply, &status, kRequestTimeoutMs);
    return LogRequestError(r, "RequestRegister", status.statusCode, reply.header.resultCode, false) == kClassOk
            && !reply.userId.empty() && reply.userIdx != 0
        ? 1
        : 0;
}

int32_t CSockMgr::GetDiskSpace(int64_t& total, int64_t& used, int64_t& largestFile)
{
    int32_t kind = 0;
    WebDAVDiskSpaceResult reply;
    // largestFile works both ways: the caller's value is preset in the reply, so it survives if
    // the request doesn't fill that field. On failure the three outputs stay untouched.
    reply.fileMaxSize = largestFile;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestDiskSpace(&kind, &reply, &status, kRequestTimeoutMs);
    if (LogRequestError(r, "GetDiskSpace", status.statusCode, reply.header.resultCode, false) != kClassOk)
        return 0;
    total = reply.totalSpace;
    used = reply.usedSpace;
    largestFile = reply.fileMaxSize;
    return 1;
}

int32_t CSockMgr::RequestProperty(TransPropertyQuery& query)
{
    WebDAVPropertyParam param { kAllPropertyFlags, 0, query.path };
    WebDAVPropertyResult reply;
    // Preset so that a reply that brings no size is told apart from a size of 0.
    reply.item.contentLength = kUnknownSize;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestProperty(&param, &reply, &status, kRequestTimeoutMs);
    if (LogRequestError(r, "RequestProperty", status.statusCode, reply.header.resultCode, false) != kClassOk)
        return 0;
    // An unknown size is a failed query, not an empty file.
    if (!IsKnownSize(reply.item.contentLength))
        return 0;
    query.size = reply.item.contentLength;
    FILETIME local {};
    SYSTEMTIME st {};
    // The time is shown in local time. If either conversion fails, query.modified keeps its former
    // text and the query still succeeds.
    if (FileTimeToLocalFileTime(&reply.item.lastModified, &local) && FileTimeToSystemTime(&local, &st))
        query.modified = FormatTransDate(st);
    query.reserved = 0;
    return 1;
}

int32_t CSockMgr::GetFileList(CTransItem* folder, CTransItemTree& tree)
{
    WebDAVListParam param { 0, folder->sourcePath, 0, 0, u"" };
    WebDAVListResult reply;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestList(&param, &reply, &status, kRequestTimeoutMs);
    if (LogRequestError(r, "GetFileList", status.statusCode, reply.header.resultCode, false) != kClassOk)
        return 0;
    std::u16string self = SameItem(folder->sourcePath);
    for (const auto& item : reply.items) {
        // A listing may name the folder itself; it is not its own child.
        if (SameItem(item.href) == self)
            continue;
        // Only the type "collection" makes an entry a folder; the flag passed is true for
        // everything else.
        tree.AddDownItemFromList(item.href, item.contentLength, item.resourceType != u"collection", folder);
    }
    return 1;
}

// Returns 16 for an item that already has an error and 2 for one that is not transferable, both
// before a request is sent. serverCode stays -1 unless the drive itself answered with a code,
// which comes with result 10.
int32_t CSockMgr::CreateFolder(CTransItem* item, int32_t, int32_t& serverCode)
{
    serverCode = -1;
    if (item->errorCode != 0)
        return 16;
    if (!item->IsTransferable())
        return 2;
    WebDAVResultHeader reply;
    WebDAVHttpStatus status;
    int32_t r;
    if (item->shareDescriptor.empty()) {
        WebDAVCreateFolderParam param { 0, item->destinationPath };
        r = m_controller.RequestCreateFolder(&param, &reply, &status, kRequestTimeoutMs);
    } else {
        // A shared folder is made at the path inside the descriptor, with the owner's numbers from
        // there; destinationPath is not used.
        WebDAVShareFileParam share;
        ParseShareDescriptor(item->shareDescriptor, share);
        WebDAVShareCreateFolderParam param { 0, share.ownerIdcNum, share.shareNo, share.ownerIdx, share.ownerId,
            share.path };
        r = m_controller.RequestShareTakerCreateFolder(&param, &reply, &status, kRequestTimeoutMs);
    }
    switch (LogRequestError(r, "CreateFolder", status.statusCode, reply.resultCode, false)) {
    case kClassOk: return 0;
    case kClassConnection: return 7;
    case kClassController: return 8;
    case kClassHttp: return 9;
    case kClassServer: serverCode = reply.resultCode; return 10;
    default: return 23;
    }
}

// Example: "12|34|x|/docs/a|owner|7" gives ownerIdx 12, shareNo 34, path "/docs/a", ownerId
// "owner" and ownerIdcNum 7. Text that does not start with a number reads as 0.
void CSockMgr::ParseShareDescriptor(const std::u16string& descriptor, WebDAVShareFileParam& out)
{
    std::vector<std::u16string> fields;
    size_t at = 0;
    for (;;) {
        size_t bar = descriptor.find(u'|', at);
        fields.push_back(descriptor.substr(at, bar == std::u16string::npos ? std::u16string::npos : bar - at));
        if (bar == std::u16string::npos)
            break;
        at = bar + 1;
    }
    auto number = [](const std::u16string& t) {
        return static_cast<int32_t>(std::strtol(Utf16ToUtf8(t).c_str(), nullptr, 10));
    };
    out.ownerIdx = fields.size() > 0 ? number(fields[0]) : 0;
    out.shareNo = fields.size() > 1 ? number(fields[1]) : 0;
    // The path is found by its first slash, not by counting fields, so fields between the share
    // number and the path are passed over and none before the path may hold a slash. Without a
    // slash the path is empty, and ownerId and ownerIdcNum keep what `out` held.
    size_t slash = descriptor.find(u'/');
    out.path.clear();
    if (slash != std::u16string::npos) {
        size_t bar = descriptor.find(u'|', slash);
        out.path = descriptor.substr(slash, bar == std::u16string::npos ? std::u16string::npos : bar - slash);
        // The fields after the sub-path: owner id, then owner IDC number.
        if (bar != std::u16string::npos) {
            size_t next = descriptor.find(u'|', bar + 1);
            out.ownerId
                = descriptor.substr(bar + 1, next == std::u16string::npos ? std::u16string::npos : next - bar - 1);
            if (next != std::u16string::npos) {
                size_t end = descriptor.find(u'|', next + 1);
                out.ownerIdcNum = number(
                    descriptor.substr(next + 1, end == std::u16string::npos ? std::u16string::npos : end - next - 1));
            }
        }
    }
}

int32_t CSockMgr::DeleteServerFile(CTransItem* item)
{
    WebDAVFileParam param;
    param.bForceDelete = 1;
    // What was the destination of the upload is the source for a delete, so it goes into
    // szSourcePath.
    param.szSourcePath = item->destinationPath.substr(0, 259);
    WebDAVFileResult reply;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestDelete(&param, &reply, &status, kRequestTimeoutMs);
    return LogRequestError(r, "DeleteServerFile", status.statusCode, reply.header.resultCode, false) == kClassOk ? 1
                                                                                                                 : 0;
}

int32_t CSockMgr::ChangeWriteTime(CTransItem* item)
{
    // Filled by position: flags, folder, access time, modify time, path, lock token. The access
    // time stays zero, and the flags name the modified date alone.
    WebDAVChangePropertyParam param { PROPERTY_FLAG_MODIFIED_DATE, 0, {}, item->lastWrite, item->destinationPath, u"" };
    WebDAVPropertyResult reply;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestChangeProperty(&param, &reply, &status, kRequestTimeoutMs);
    return LogRequestError(r, "ChangeWriteTime", status.statusCode, reply.header.resultCode, false) == kClassOk ? 1 : 0;
}

int32_t CSockMgr::ChangeProtectMode(CTransItem* item, int32_t)
{
    WebDAVChangePropertyParam param { kProtectFlag, 0, {}, {}, item->destinationPath.substr(0, 259), u"" };
    if (item->isFolder()) {
        // Added after the cut to 259 characters, so a folder's path can end up with 260.
        EnsureTrailingSlash(param.path);
        param.folder = 1;
    }
    WebDAVPropertyResult reply;
    WebDAVHttpStatus status;
    int32_t r = m_controller.RequestChangeProperty(&param, &reply, &status, kRequestTimeoutMs);
    return LogRequestError(r, "ChangeProtectMode", status.statusCode, reply.header.resultCode, false) == kClassOk ? 1
                                                                                                                  : 0;
}

} // namespace webdav
