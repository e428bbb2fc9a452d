/*
 * Runs the client side of one server connection: a Request method builds a command, sends it and
 * usually waits for the reply, which OnReadHandling parses into the caller's record. Run holds
 * m_requestLock for the whole exchange, so one request runs at a time. m_readLock guards the
 * command, the reply pointer and the parser state that both sides use, and m_hTransaction wakes
 * the waiting request. InitWebDAV comes first, then ConnectServer, then the requests; an optional
 * ping thread keeps an idle connection in use.
 */
#include "webdav/controller/CWebDAVController.h"

#include "webdav/commands/AccountCommands.h"
#include "webdav/commands/FileCommands.h"
#include "webdav/commands/FolderCommands.h"
#include "webdav/commands/ShareFileCommands.h"
#include "webdav/commands/SyncCommands.h"
#include "webdav/lookup/CloudDriveSettings.h"
#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

#include <algorithm>

namespace webdav {

namespace {

// Returned on every way out of the ping loop, so the code does not tell a requested stop from a
// lost connection.
constexpr uint32_t kPingExitCode = 241;
constexpr int64_t kFailedSendWaitMs = 2000;
constexpr auto kLockStep = std::chrono::milliseconds(100);

// An initializer_list does not own its elements. The rows below work because the table is
// initialised in place with static storage, which keeps the lists' backing arrays alive; a row
// assembled at run time would not have that.
struct ResultMapping {
    int32_t win32Error;
    std::initializer_list<int32_t> codes;
};

// No server code stands in two rows, so the order of the rows does not matter. Keep it that way
// when adding codes, since the first match wins.
const ResultMapping kResultMappings[] = {
    { 0, { 0 } },
    { 3, { 1, 11, 12, 36, 37, 46, 47, 57, 102, 202 } },
    { 112, { 3, 22, 23 } },
    { 183, { 6, 7, 8, 9, 15, 101, 200 } },
    { 206, { 10, 42, 63 } },
    { 161, { 16 } },
    { 87, { 20, 21 } },
    { 123, { 38, 67 } },
    { 33, { 58, 59, 60, 61, 62, 68 } },
    { 1, { 213 } },
};

constexpr int32_t kAccessDenied = 5;

} // namespace

int32_t MapWebdavResultToWin32Error(int32_t resultCode)
{
    // Result code 23 is found in the third row and gives 112; code 2 is in no row and ends as
    // kAccessDenied. An unknown code is therefore reported as a failure and not as success.
    for (const auto& row : kResultMappings)
        if (std::find(row.codes.begin(), row.codes.end(), resultCode) != row.codes.end())
            return row.win32Error;
    return kAccessDenied;
}

CWebDAVController::CWebDAVController() = default;

CWebDAVController::~CWebDAVController()
{
    UninitWebDAV();
}

int32_t CWebDAVController::InitWebDAV(IWebDAVCallback* callback, uint32_t key, int32_t mode)
{
    Lock lock(m_requestLock);
    // A second call without UninitWebDAV in between returns 0 and leaves the running objects, the
    // callback and the key as they are.
    if (m_pWebDAVProtocol || m_pWebDAVSocket)
        return 0;
    // The settings are read only while no host is known, so a host found once is kept through
    // later rounds of uninit and init.
    if (m_serviceHost.empty())
        m_serviceHost = Utf16ToUtf8(CloudDriveSettings::Load().lookupHost);
    m_pWebDAVProtocol = std::make_unique<CWebDAVProtocol>();
    m_clientMode = mode;
    if (!m_pWebDAVProtocol->Init(mode, m_serviceHost)) {
        // _UninitWebDAV copes with a half-built state, because it tests each object before using
        // it. Both failure paths use it, so the next InitWebDAV finds no objects and can try
        // again.
        _UninitWebDAV();
        return 0;
    }
    m_pWebDAVSocket = std::make_unique<CWebDAVSocket>();
    // Timeouts given to SetSocketTimeouts before the socket existed were only stored; here they
    // take effect.
    m_pWebDAVSocket->SetTimeouts(m_connectTimeoutMs, m_sendTimeoutMs);
    if (!m_pWebDAVSocket->InitSocket(this, mode)) {
        _UninitWebDAV();
        return 0;
    }
    m_hTransaction = std::make_unique<WaitEvent>(false);
    m_replyEvent = std::make_unique<WaitEvent>(true);
    {
        // The callback is registered after the steps that can fail. NotifyClosed reads it from
        // other threads under the same lock.
        std::lock_guard callbackLock(m_callbackLock);
        m_callback = callback;
        m_closeNotified = false;
    }
    m_key = key;
    m_pWebDAVProtocol->AppendSvcType(GetClientInstanceId());
    return 1;
}

void CWebDAVController::SetSocketTimeouts(int connectMs, int sendMs)
{
    Lock lock(m_requestLock);
    m_connectTimeoutMs = connectMs;
    m_sendTimeoutMs = sendMs;
    // The values are stored in any case, so a call before InitWebDAV is not lost, and a socket
    // that already exists gets them at once.
    if (m_pWebDAVSocket)
        m_pWebDAVSocket->SetTimeouts(connectMs, sendMs);
}

void CWebDAVController::UninitWebDAV()
{
    Lock lock(m_requestLock);
    _UninitWebDAV();
}

void CWebDAVController::_UninitWebDAV()
{
    // Threads first, so that nothing reads the objects while they go.
    _CloseConnection();
    // The read lock is taken only after _CloseConnection, which takes and releases it itself.
    // While it is held here, OnReadHandling cannot be in the middle of parsing into the objects
    // that are being freed.
    std::lock_guard readLock(m_readLock);
    if (m_hTransaction)
        m_hTransaction->Set();
    m_pWebDAVSocket.reset();
    m_pWebDAVProtocol.reset();
    m_pWebDavCommand.reset();
    m_pReply = nullptr;
    // From here on there is no owner to call, and the next InitWebDAV has to name one again.
    std::lock_guard callbackLock(m_callbackLock);
    m_callback = nullptr;
}

int32_t CWebDAVController::ConnectServer(const std::string& host, const uint16_t* ports, int32_t portCount,
    int32_t startPing, int32_t useDns, uint32_t dnsOptions, int32_t ssl)
{
    Lock lock(m_requestLock);
    if (host.empty() || !ports)
        return 0;
    if (!m_pWebDAVSocket) {
        _CloseConnection();
        return 0;
    }
    // A live connection is left alone and the call reports 0, so a caller that wants another
    // server must call DisconnectServer first.
    if (m_pWebDAVSocket->IsAlive())
        return 0;
    // Clears what a dead connection left behind: the ping thread, the parser state and the count
    // of open replies.
    _CloseConnection();
    // Ports are tried in the given order and the first that connects wins: with 443 and 80 in the
    // list, 80 is tried only when 443 has failed. An empty list gives 0.
    for (int32_t i = 0; i < portCount; ++i) {
        if (!m_pWebDAVSocket->Connect(host, ports[i], useDns, dnsOptions, ssl))
            continue;
        {
            // The flag is lowered for the new connection, since otherwise NotifyClosed would stay
            // silent about its loss.
            std::lock_guard callbackLock(m_callbackLock);
            m_closeNotified = false;
        }
        if (startPing == 1) {
            if (!StartThread())
                return 0;
            // Besides recording that the thread runs, this lets _ProcessProtocol skip pings while
            // the connection is busy.
            m_autoPing = 1;
        }
        return 1;
    }
    return 0;
}

void CWebDAVController::DisconnectServer()
{
    Lock lock(m_requestLock);
    _CloseConnection();
}

void CWebDAVController::_CloseConnection()
{
    // The ping thread watches its stop flag while it waits for the request lock, so the join
    // is bounded even when it is queued behind the caller.
    StopThread();
    if (m_pWebDAVSocket)
        m_pWebDAVSocket->Shutdown();
    if (m_pWebDAVProtocol) {
        // The parser is reset under the read lock, because OnReadHandling uses it under that lock.
        std::lock_guard readLock(m_readLock);
        m_pWebDAVProtocol->Reset();
    }
    m_autoPing = 0;
    // Replies still owed by the old connection will not come, so counting starts again at 0; a
    // leftover value would make OnReadHandling refuse the first reply of the next connection.
    m_lReqRespPair = 0;
}

int32_t CWebDAVController::IsConnected()
{
    // Waits for the request lock, so the answer may come only after a synchronous request on
    // another thread has ended.
    Lock lock(m_requestLock);
    return m_pWebDAVSocket && m_pWebDAVSocket->IsAlive() ? 1 : 0;
}

int32_t CWebDAVController::GetLastSocketError()
{
    Lock lock(m_requestLock);
    return m_pWebDAVSocket ? m_pWebDAVSocket->GetSocketError() : 0;
}

void CWebDAVController::GetWebdavLastError(int32_t& result, int32_t& httpStatus, int32_t& serverCode) const
{
    // These are the values stored when the last request finished. Any later request replaces them,
    // including a ping from the ping thread, which passes no status record and so sets the HTTP
    // status to 0.
    result = m_lastResult;
    httpStatus = m_lastHttpStatus;
    serverCode = m_lastServerCode;
}

int32_t CWebDAVController::AppendSvcType(const std::string& tag)
{
    Lock lock(m_requestLock);
    return m_pWebDAVProtocol ? m_pWebDAVProtocol->AppendSvcType(tag) : 0;
}

// Ping thread.

int32_t CWebDAVController::CreateThreadEvent()
{
    // Both stop marks are cleared, because one left over from an earlier SignalStop would end a
    // new thread on its first pass.
    m_pingStop.Reset();
    m_pingStopping = false;
    return 1;
}

void CWebDAVController::SignalStop()
{
    // Two marks are needed: the event ends the long wait between pings, and the flag is what the
    // thread polls while it queues for the request lock. The flag is set first, so a thread woken
    // by the event already sees it.
    m_pingStopping = true;
    m_pingStop.Set();
}

uint32_t CWebDAVController::DoWorkThreadBody()
{
    for (;;) {
        // A wait that runs out without a signal is the normal case and means that it is time for
        // the next ping.
        if (m_pingStop.Wait(kPingWakeMs) || m_pingStopping)
            return kPingExitCode;
        if (!m_pWebDAVSocket || !m_pWebDAVSocket->IsAlive())
            return kPingExitCode;
        Lock lock(m_requestLock, std::defer_lock);
        // A plain lock would deadlock here: _CloseConnection joins this thread while its caller
        // holds m_requestLock. Trying in steps of 100 ms lets the thread see the stop flag and
        // leave, so the join can finish.
        while (!lock.try_lock_for(kLockStep))
            if (m_pingStopping)
                return kPingExitCode;
        // The stop may have been signalled just as the lock was won, so the flag is tested once
        // more before anything is sent.
        if (m_pingStopping)
            return kPingExitCode;
        // The result is not used: if the ping finds the connection dead, the IsAlive test on the
        // next pass ends the thread. RequestPing takes m_requestLock again on this thread, so that
        // mutex has to be recursive.
        RequestPing(nullptr, kRequestTimeoutMs);
    }
}

// Requests.

template <typename Command, typename Reply, typename... Args>
int32_t CWebDAVController::Run(
    Reply* reply, WebDAVHttpStatus* status, int32_t timeout, int32_t bSync, const void* upload, Args&&... args)
{
    // The lock comes before the command is built. Arguments such as m_loginUser arrive as
    // references and are copied by the command's constructor, so a login on another thread cannot
    // change them during the copy.
    Lock lock(m_requestLock);
    auto command = std::make_shared<Command>(std::forward<Args>(args)...);
    return _ProcessProtocol(command, upload, reply, status, timeout, bSync);
}

int32_t CWebDAVController::_ProcessProtocol(const std::shared_ptr<HttpCommandGenerator>& command, const void* upload,
    void* reply, WebDAVHttpStatus* status, int32_t timeout, int32_t bSync)
{
    // Shared exit of the paths below: it stores the codes for GetWebdavLastError and then cuts the
    // link between the socket thread and the caller's record. It takes m_readLock itself, so the
    // paths call it after their own guard has ended.
    auto finish = [&](int32_t result) {
        m_lastResult = result;
        m_lastHttpStatus = status ? status->statusCode : 0;
        m_lastServerCode = reply ? command->ResultHeader(reply)->resultCode : 0;
        // The record belongs to the caller again: no later reply may be written into it.
        std::lock_guard readLock(m_readLock);
        m_pReply = nullptr;
        m_pWebDavCommand.reset();
        return result;
    };

    // With the ping thread running, a ping on a connection that was used within kPingIdleMs counts
    // as done and sends nothing. This also holds for pings the caller asks for.
    if (command->type() == cmdPing && m_autoPing == 1 && m_pWebDAVSocket && !m_pWebDAVSocket->IsIdleFor(kPingIdleMs))
        return finish(kWdOk);
    {
        // Everything OnReadHandling needs is put in place before the first byte goes out, because
        // the reply can arrive before _RequestProtocol returns. Resetting the event afterwards
        // could wipe out the signal of that reply.
        std::lock_guard readLock(m_readLock);
        m_pWebDavCommand = command;
        m_pReply = reply;
        m_replyHandled = false;
        m_status = {};
        if (m_hTransaction)
            m_hTransaction->Reset();
    }
    int32_t sent = _RequestProtocol(*command, upload);
    // The error from sending is returned even if a reply arrives during the wait. Waiting keeps
    // the caller's record attached for up to two seconds, so that a server's refusal can still be
    // written into it; a dead socket is not waited for.
    if (sent != 0) {
        // A reply may still come for a request that went out in part.
        if (m_replyEvent && m_pWebDAVSocket && m_pWebDAVSocket->IsAlive())
            m_replyEvent->Wait(kFailedSendWaitMs);
        return finish(sent);
    }
    // Without bSync the call ends once the bytes are sent. The reply counter is not raised, and
    // finish detaches the record, so the caller may free it on return.
    if (!bSync)
        return finish(kWdOk);

    // Raised after sending, so the socket thread may get there first. Normally the count goes 0,
    // 1, 0; if the reply is quicker it goes 0, -1, 0. Both orders end at 0, which is why
    // OnReadHandling accepts 0 and -1 after its own decrement.
    ++m_lReqRespPair;
    bool handled = false;
    for (;;) {
        // The event also fires for a closed socket or a reply that could not be read, so waking up
        // proves nothing by itself. The counter and m_replyHandled decide; without a handled reply
        // a live socket means waiting again with the full timeout.
        if (m_hTransaction->Wait(timeout)) {
            std::lock_guard readLock(m_readLock);
            if (m_lReqRespPair <= 0 && m_replyHandled) {
                handled = true;
                if (status)
                    *status = m_status;
                // Kept for the owner's OnConnectionClosed, which passes on the Win32 form of the
                // last result.
                m_mappedError = reply ? MapWebdavResultToWin32Error(command->ResultHeader(reply)->resultCode) : 0;
                break;
            }
            if (m_pWebDAVSocket->IsAlive())
                continue;
            break;
        }
        bool timedOut = false;
        {
            // Decided under the read lock, so a reply cannot be handed over half-way.
            std::lock_guard readLock(m_readLock);
            // The reply may have been handled between the end of the wait and taking the lock; it
            // then counts as a normal success.
            if (m_replyHandled) {
                handled = true;
                if (status)
                    *status = m_status;
                break;
            }
            // Replies are matched to requests by order alone, so a late one on this connection
            // would be taken for the answer to the next request. The record is detached, the
            // connection dropped and the half-read message forgotten.
            m_pReply = nullptr;
            m_pWebDAVSocket->Disconnect();
            m_pWebDAVProtocol->ResetParser();
            timedOut = true;
        }
        // Done after the read lock is released, so the owner's callback does not run under it. The
        // flag in NotifyClosed keeps the owner from hearing twice if the socket reports the same
        // close.
        if (timedOut)
            OnSocketClose(kWdNotConnected);
        break;
    }
    // A handled reply is a success even if the socket has closed since, as happens when the server
    // ends the connection with its answer. The server's own verdict is in the reply record, not in
    // this value.
    if (handled)
        return finish(kWdOk);
    return finish(m_pWebDAVSocket->IsAlive() ? kWdOk : kWdNotConnected);
}

int32_t CWebDAVController::SendAll(const char* data, int32_t count)
{
    // Two kinds of failure are told apart: -1 gives the socket's error code, and a short count,
    // say 900 of 1000 bytes, gives kWdNotConnected.
    int32_t n = m_pWebDAVSocket->Send(data, count);
    if (n == -1)
        return m_pWebDAVSocket->GetSocketError();
    return n == count ? kWdOk : kWdNotConnected;
}

int32_t CWebDAVController::_RequestProtocol(HttpCommandGenerator& command, const void* upload)
{
    // Cleared before the early returns as well, so the wait after a failed send in
    // _ProcessProtocol cannot be ended by the signal of an earlier reply.
    if (m_replyEvent)
        m_replyEvent->Reset();
    if (!m_pWebDAVProtocol || !m_pWebDAVSocket)
        return kWdNoObjects;
    if (!m_pWebDAVSocket->IsAlive())
        return kWdNotConnected;
    if (!m_pWebDAVProtocol->MakeProtocol(command))
        return kWdCannotBuild;
    int32_t used = m_pWebDAVProtocol->usedLength();
    int32_t type = command.type();
    // An empty buffer is an error except for the two upload commands, whose later chunks go out
    // without a head.
    if (used == 0 && type != cmdUpload && type != cmdShareTakerDoUpload)
        return kWdCannotBuild;
    int32_t result = kWdOk;
    if (type == cmdUpload && upload) {
        // The upload pointer has lost its type on the way, so the command type alone selects the
        // cast: cmdUpload must come with a WebDAVFileParam and cmdShareTakerDoUpload with a
        // WebDAVShareFileParam.
        const auto* r = static_cast<const WebDAVFileParam*>(upload);
        if (used > 0 && m_pWebDAVSocket->Send(m_pWebDAVProtocol->sendBuffer(), used) != used)
            return kWdHeadNotSent;
        // The data follows directly from the caller's memory without passing through the send
        // buffer. The length is narrowed to int32_t, so one chunk must stay below 2 GiB.
        if (r->dwChunkLength > 0)
            result = SendAll(reinterpret_cast<const char*>(r->pChunkData), static_cast<int32_t>(r->dwChunkLength));
    } else if (type == cmdShareTakerDoUpload && upload) {
        const auto* r = static_cast<const WebDAVShareFileParam*>(upload);
        if (used > 0 && m_pWebDAVSocket->Send(m_pWebDAVProtocol->sendBuffer(), used) != used)
            return kWdHeadNotSent;
        if (r->chunkLength != 0)
            result = SendAll(reinterpret_cast<const char*>(r->chunkData), static_cast<int32_t>(r->chunkLength));
        // The closing delimiter ends the multipart body, so it goes out once, after the last
        // chunk, and only if that chunk was sent in full. Its bytes are already counted in the
        // Content-Length of the head.
        if (result == kWdOk && r->bEndOfFile) {
            std::string closing = MultipartClosingDelimiter();
            result = SendAll(closing.data(), static_cast<int32_t>(closing.size()));
        }
    } else {
        // Commands without upload data end up here, as does an upload command whose data pointer
        // is null; only the built bytes are sent.
        result = SendAll(m_pWebDAVProtocol->sendBuffer(), used);
    }
    m_pWebDAVProtocol->ClearSendBuffer();
    return result;
}

// Socket thread.

int32_t CWebDAVController::OnReadHandling(const char* data, int32_t length)
{
    if (!m_pWebDAVProtocol)
        return -1;
    std::lock_guard readLock(m_readLock);
    int32_t offset = 0;
    // One read may hold several messages or end inside one, and a result of 0 or more is the
    // number of bytes used up. With 300 bytes that hold a 200-byte reply and half a head, the
    // first pass moves offset to 200 and the second returns 200, leaving 100 bytes to be offered
    // again.
    while (offset < length) {
        int32_t used = 0;
        int32_t r = m_pWebDAVProtocol->Parse(data + offset, length - offset, used);
        if (r == kParseHeadIncomplete)
            return offset;
        // Unlike an unfinished head, the part of the body that was parsed counts as used, so it
        // must not be offered a second time.
        if (r == kParseBodyIncomplete)
            return offset + used;
        if (r == kParseNotHttp)
            return kParseNotHttp;
        if (r != kParseReplyComplete) {
            Trace("CWebDAVController::OnReadHandling: Raise Error 2");
            return -1;
        }
        // A complete message must use at least one byte and no more than are there; otherwise the
        // loop would stand still or run past the data.
        if (used <= 0 || used > length - offset) {
            Trace("CWebDAVController::OnReadHandling: Raise Error 1 (fatal)");
            return -1;
        }
        // A notice is sent by the server on its own and answers no request, so it leaves the reply
        // counter and the waiting command alone. The callback runs with m_callbackLock released
        // but m_readLock still held, so request bookkeeping waits until it returns.
        if (const WebDAVNotifyRecord* notify = m_pWebDAVProtocol->GetNotify()) {
            IWebDAVCallback* callback = nullptr;
            {
                std::lock_guard callbackLock(m_callbackLock);
                callback = m_callback;
            }
            if (callback)
                callback->OnServerNotice(m_key, *notify);
        } else {
            // A reply needs a command that knows how to read it; finish removes the command, so
            // one that comes after the request has ended is refused.
            if (!m_pWebDavCommand)
                return -1;
            // The count may be 0 or, when the reply overtakes the sender's increment, -1. Any
            // other value means that replies and requests no longer match.
            int32_t pair = --m_lReqRespPair;
            if (pair != 0 && pair != -1)
                return -1;
            int32_t g = m_pWebDAVProtocol->GetProtocol(m_pWebDavCommand.get(), m_pReply, &m_status);
            if (g == 0) {
                // The flag is set before the events, so the thread they wake finds the reply
                // marked as handled. m_replyEvent serves the wait after a failed send,
                // m_hTransaction the normal wait.
                m_replyHandled = true;
                if (m_pReply)
                    m_mappedError = MapWebdavResultToWin32Error(m_pWebDavCommand->ResultHeader(m_pReply)->resultCode);
                m_replyEvent->Set();
                m_hTransaction->Set();
                // The server has announced the end of the connection, so the rest of the buffer is
                // not parsed. The waiting request still succeeds, because its reply is already
                // marked as handled.
                if (m_pWebDAVProtocol->IsConnectionClose()) {
                    m_pWebDAVProtocol->ResetParser();
                    m_pWebDAVSocket->Disconnect();
                    return kWdNotConnected;
                }
            } else if (g == -985) {
                // Wakes the request without marking the reply as handled, so it goes on waiting if
                // the socket is alive and otherwise ends with kWdNotConnected.
                m_hTransaction->Set();
                return -1;
            } else if (g == -984) {
                // Counts as handled, so the request ends with kWdOk and the connection goes on
                // with the next message.
                m_replyHandled = true;
                m_hTransaction->Set();
            }
        }
        // The parser must start afresh for each message, as the next one may follow in the same
        // buffer.
        m_pWebDAVProtocol->ResetParser();
        offset += used;
    }
    return offset;
}

void CWebDAVController::OnSocketClose(int32_t)
{
    // The owner first: a request woken here returns knowing its owner has heard.
    NotifyClosed();
    // The waiting request finds no handled reply and, with the socket dead, ends with
    // kWdNotConnected instead of sitting out its timeout.
    if (m_hTransaction)
        m_hTransaction->Set();
}

// The owner hears of each lost connection once; it stays the owner for the next connection.
void CWebDAVController::NotifyClosed()
{
    IWebDAVCallback* callback = nullptr;
    {
        std::lock_guard callbackLock(m_callbackLock);
        // Both a timeout and the socket itself can report the same loss, and the first report
        // raises the flag. ConnectServer and InitWebDAV lower it again.
        if (m_closeNotified)
            return;
        m_closeNotified = true;
        callback = m_callback;
    }
    // Called with m_callbackLock released, so the owner's code does not run under it. The error
    // passed is the mapped result of the last reply, not the reason for the close.
    if (callback)
        callback->OnConnectionClosed(m_key, m_mappedError);
}

// Entries.

int32_t CWebDAVController::RequestCMSInfo(
    const WebDAVUserInfoParam* request, WebDAVCmsInfoResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // The 1 asks for waiting until the reply is in, and nullptr says that no upload data follows
    // the built request. Most entries below use the same pair; what comes after it goes to the
    // command's constructor.
    return Run<WdCmsInfo>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestClientVersion(WebDAVTextResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdClientVersion>(reply, status, timeout, 1, nullptr);
}

int32_t CWebDAVController::RequestClientInfo(WebDAVTextResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdClientInfo>(reply, status, timeout, 1, nullptr);
}

int32_t CWebDAVController::RequestUserInfo(
    const WebDAVUserInfoParam* request, WebDAVUserInfoResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdUserInfo>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestRegister(
    const WebDAVRegisterParam* request, WebDAVUserInfoResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdRegister>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestLogin(
    const WebDAVLoginParam* request, WebDAVLoginResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // Held across the request and the update below, so no other request can copy a half-written
    // m_loginUser. Run locks the same mutex again inside.
    Lock lock(m_requestLock);
    int32_t result = Run<WdLogin>(reply, status, timeout, 1, nullptr, request);
    // Both levels must agree: the exchange worked and the server's code is 0. A refused login
    // therefore leaves the earlier identity in place. The stored user is copied into later
    // commands, and the set id goes to the shared copy and move.
    if (result == kWdOk && reply && reply->header.resultCode == 0) {
        m_loginUser.userId = Utf16ToUtf8(reply->userId);
        m_loginUser.userIdx = reply->userIdx;
        m_loginSetId = reply->setIdc;
    }
    return result;
}

int32_t CWebDAVController::RequestLogout(const std::u16string& userId)
{
    Lock lock(m_requestLock);
    // Sent without waiting and without a reply record, since the connection is closed right after
    // it. The record type must be written out because it cannot be deduced from nullptr. The
    // result of sending is dropped and 0 returned.
    Run<WdLogout, WebDAVResultHeader>(nullptr, nullptr, 0, 0, nullptr, userId);
    _CloseConnection();
    return 0;
}

int32_t CWebDAVController::RequestDiskSpace(
    const int32_t* kind, WebDAVDiskSpaceResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetDiskSpace>(reply, status, timeout, 1, nullptr, kind, m_loginUser);
}

int32_t CWebDAVController::RequestList(
    const WebDAVListParam* request, WebDAVListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetList>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestRecursiveList(
    const WebDAVListParam* request, WebDAVListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetRecursiveList>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestProperty(
    const WebDAVPropertyParam* request, WebDAVPropertyResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetProperty>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestChangeProperty(
    const WebDAVChangePropertyParam* request, WebDAVPropertyResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdChangeProperty>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestCreateFolder(
    const WebDAVCreateFolderParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdCreateFolder>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestCreateFile(
    WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    Lock lock(m_requestLock);
    // Asks the server first and creates the file only if the code in the reply is 0. Both commands
    // write to the same record; on a refusal the call returns 0 and the reason is in
    // reply->header.
    Run<WdCheckUpload>(reply, status, timeout, 1, nullptr, request, m_loginUser);
    if (!reply || reply->header.resultCode != 0)
        return 0;
    return Run<WdCreateFile>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestMove(
    const WebDAVFileParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdMove>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestCopy(
    const WebDAVFileParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdCopy>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestDelete(
    const WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdDelete>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestCheckUpload(
    const WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdCheckUpload>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestUpload(
    WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t bSync, int32_t timeout)
{
    Lock lock(m_requestLock);
    // The server is asked before the first chunk and before an append. With a total of 5000, a
    // chunk starting at 0 is checked and one starting at 4096 goes straight out; a file of total
    // size 0 is checked only when appending.
    bool firstChunk = request->ullRangeStart == 0 && request->ullTotalFileSize != 0;
    if (firstChunk || request->bAppendFile == 1) {
        // Changes the caller's record: an append is also marked as an overwrite, so the command
        // built from this record afterwards carries both flags.
        if (request->bAppendFile == 1)
            request->bOverwrite = 1;
        int32_t check = Run<WdCheckUpload>(reply, status, timeout, 1, nullptr, request, m_loginUser);
        if (check != kWdOk)
            return check;
        // The check reads through reply, so it must not be null here. A refusal gives 0, and the
        // caller has to look at the result code to notice that nothing was uploaded.
        if (reply->header.resultCode != 0)
            return 0;
        // A nonzero offset stops the upload unless the caller chose to append or overwrite, so no
        // data goes out without that choice.
        if (reply->uploadOffset != 0 && !request->bAppendFile && !request->bOverwrite)
            return kWdUploadExists;
    }
    // The request is passed twice: once as the source of the chunk bytes for _RequestProtocol and
    // once for the command that builds the head.
    return Run<WdUpload>(reply, status, timeout, bSync, request, request);
}

int32_t CWebDAVController::RequestUploadEx(
    const WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // The record itself decides whether to wait. Without waiting the call returns after sending,
    // and the reply record is not filled in later.
    return Run<WdUploadEx>(reply, status, timeout, request->bWaitReply != 0, request, request);
}

int32_t CWebDAVController::RequestDownload(
    const WebDAVFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdDownload>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestLock(
    const WebDAVLockParam* request, WebDAVLockResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdLock>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestUnlock(
    const WebDAVLockParam* request, WebDAVLockResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdUnlock>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestPing(WebDAVHttpStatus* status, int32_t timeout)
{
    // Gives the parser somewhere to write, as the caller passes no record. The local can go out of
    // scope on return because finish has detached it under the read lock by then.
    WebDAVResultHeader header;
    return Run<WdPing>(&header, status, timeout, 1, nullptr);
}

int32_t CWebDAVController::RequestGetWasteCount(WebDAVCountResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetWasteCount>(reply, status, timeout, 1, nullptr, m_loginUser);
}

int32_t CWebDAVController::RequestSetWasteInfo(
    const int32_t* cycle, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdSetWasteInfo>(reply, status, timeout, 1, nullptr, m_loginUser, cycle);
}

int32_t CWebDAVController::RequestGetWasteInfo(WebDAVWasteInfoResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetWasteInfo>(reply, status, timeout, 1, nullptr, m_loginUser);
}

int32_t CWebDAVController::RequestGetLoginList(
    const WebDAVLoginListParam* request, WebDAVLoginListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetLoginList>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestDoKickout(
    const WebDAVLoginListParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdDoKickout>(reply, status, timeout, 1, nullptr, request);
}

int32_t CWebDAVController::RequestSetSyncHost(
    const WebDAVSyncHostParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdSetSyncHost>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestChangeSyncHost(
    const WebDAVSyncHostParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdChangeSyncHost>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestAddSyncPath(
    const WebDAVSyncPathParam* request, WebDAVCountResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdAddSyncPath>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestRemoveSyncPath(
    const int32_t* syncNo, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdRemoveSyncPath>(reply, status, timeout, 1, nullptr, syncNo, m_loginUser);
}

int32_t CWebDAVController::RequestClearSyncPath(
    const int32_t* clientKey, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdClearSyncPath>(reply, status, timeout, 1, nullptr, clientKey, m_loginUser);
}

int32_t CWebDAVController::RequestGetSyncPathList(
    const int32_t* clientKey, WebDAVSyncPathListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetSyncPathList>(reply, status, timeout, 1, nullptr, clientKey, m_loginUser);
}

int32_t CWebDAVController::RequestSetAutoSync(
    const WebDAVAutoSyncParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdSetAutoSync>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestGetSyncUpdateList(
    const WebDAVSyncUpdateParam* request, WebDAVSyncUpdateListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetSyncUpdateList>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestGetSyncUpdateListShared(
    const WebDAVSyncUpdateParam* request, WebDAVSyncUpdateListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetSyncUpdateListShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestGetFolderProperty(const WebDAVFolderPropertyParam* request,
    WebDAVFolderPropertyResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetFolderProperty>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestGetSharedFolderProperty(const WebDAVFolderPropertyParam* request,
    WebDAVFolderPropertyResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetSharedFolderProperty>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestGetServerTime(
    int32_t argument, WebDAVServerTimeResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // The argument is handed on only to fit the constructor; WdGetServerTime does not use it.
    return Run<WdGetServerTime>(reply, status, timeout, 1, nullptr, argument, m_loginUser);
}

int32_t CWebDAVController::RequestSendNoti(
    const WebDAVNotiParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdSendNoti>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareGiverGetSharingFolder(
    WebDAVSharingFolderListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareGiverGetSharingFolder>(reply, status, timeout, 1, nullptr, m_loginUser);
}

int32_t CWebDAVController::RequestShareGiverGetSharingUrl(
    WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareGiverGetSharingUrl>(reply, status, timeout, 1, nullptr, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerGetGiverList(
    WebDAVGiverListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareTakerGetGiverList>(reply, status, timeout, 1, nullptr, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerGetFolderList(
    int32_t argument, WebDAVSharedFolderListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetFolderListShared>(reply, status, timeout, 1, nullptr, argument, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerGetFileList(
    const WebDAVShareListParam* request, WebDAVListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetFileListShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerCreateFolder(
    const WebDAVShareCreateFolderParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdCreateFolderShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerDeleteFile(
    const WebDAVShareDeleteParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdDeleteFileShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerCopyFile(
    const WebDAVShareCopyMoveParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // Copy and move share one command class, and the last argument tells them apart: 1 here and 0
    // in the move below. The set id is the one stored by RequestLogin.
    return Run<WdCopyMoveFileShared>(reply, status, timeout, 1, nullptr, request, m_loginUser, m_loginSetId, 1);
}

int32_t CWebDAVController::RequestShareTakerMoveFile(
    const WebDAVShareCopyMoveParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdCopyMoveFileShared>(reply, status, timeout, 1, nullptr, request, m_loginUser, m_loginSetId, 0);
}

int32_t CWebDAVController::RequestShareTakerCheckUpload(
    const WebDAVShareFileParam* request, WebDAVFileResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdCheckUploadShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerUpload(
    const WebDAVShareFileParam* request, WebDAVUploadSharedResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // Only the call with the last chunk waits, because the body is complete only after the closing
    // delimiter that goes out with it. Earlier calls return once their bytes are sent, so the
    // reply record of the last call is the one that counts.
    return Run<WdUploadShared>(reply, status, timeout, request->bEndOfFile != 0, request, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerDownload(
    const WebDAVShareFileParam* request, WebDAVDownloadSharedResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // The command's constructor looks into the request to choose between album and folder
    // download, so the request must not be null.
    return Run<WdDownloadShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerGetProperty(
    const WebDAVSharePropertyParam* request, WebDAVPropertyResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetPropertyShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerSetProperty(
    const WebDAVSharePropertyParam* request, WebDAVPropertyResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdSetPropertyShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerGetDiskSpace(
    const WebDAVShareOwnerParam* request, WebDAVDiskSpaceResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdGetDiskSpaceShared>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerGetRootLength(
    const WebDAVShareOwnerParam* request, WebDAVCountResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareTakerGetRootLength>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerLockFile(
    const WebDAVShareLockParam* request, WebDAVLockResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareTakerLockFile>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerUnlockFile(
    const WebDAVShareLockParam* request, WebDAVLockResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // The reply has the same record type as that of the lock, so a caller can use one record for
    // both steps.
    return Run<WdShareTakerUnlockFile>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerSendNotify(
    const WebDAVShareNotifyParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareTakerSendNotify>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerGetInvitedList(
    int32_t argument, WebDAVSharedFolderListResult* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareTakerGetInvitedList>(reply, status, timeout, 1, nullptr, argument, m_loginUser);
}

int32_t CWebDAVController::RequestShareTakerRenameSharedRoot(
    const WebDAVShareRenameParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareTakerRenameSharedRoot>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestTruncateFile(
    const WebDAVTruncateParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdTruncateFile>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestShareTruncateFile(
    const WebDAVShareTruncateParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    return Run<WdShareTruncateFile>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

int32_t CWebDAVController::RequestMakeVerFile(
    const WebDAVVersionFileParam* request, WebDAVResultHeader* reply, WebDAVHttpStatus* status, int32_t timeout)
{
    // The compiler checks the trailing arguments against the command's constructor, but not the
    // reply: it travels on as void*, so its type must be the record that the command's parser
    // fills in.
    return Run<WdMakeVersionFile>(reply, status, timeout, 1, nullptr, request, m_loginUser);
}

} // namespace webdav
