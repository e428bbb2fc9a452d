/*
 * Answers the cloud-drive requests by turning them into calls on the drive client and the outcomes
 * into replies. OnRequest checks the kind and record types, gets the client ready, calls it under
 * m_driveLock and sorts the returned DriveCall with Classify; Fail writes a failure into the
 * reply. SVLogin goes through EnsureLogin, which lets one thread do the work in LoginNow while
 * others wait on m_loginChanged. m_driveLock covers the client and m_webDavReady, m_lock the login
 * state and texts. Where both are held, m_driveLock is taken first, and neither may be locked
 * twice by one thread.
 */
#include "api/stovia/StoviaApi.h"

#include "api/records/Requests.h"
#include "api/records/Responses.h"
#include "api/stovia/WebDavDrive.h"
#include "api/util/CloudStrings.h"

#include "common/text/StringUtil.h"

#include <chrono>

using namespace common;

namespace cloud {

namespace {

// Classify accepts this status alone, so even another 2xx such as 201 becomes HttpFailure.
constexpr int kHttpOk = 200;

// Guards g_factory, which constructors read while SetDriveFactory may be replacing it.
std::mutex g_factoryLock;
StoviaApi::DriveFactory g_factory = StoviaApi::WebDavDriveFactory();

} // namespace

StoviaApi::DriveFactory StoviaApi::WebDavDriveFactory()
{
    return [] { return std::make_unique<WebDavDrive>(); };
}

void StoviaApi::SetDriveFactory(DriveFactory factory)
{
    std::lock_guard lock(g_factoryLock);
    g_factory = std::move(factory);
}

StoviaApi::StoviaApi()
{
    // The factory runs with the lock held, so it must not call SetDriveFactory or create another
    // StoviaApi: the mutex is not recursive.
    std::lock_guard lock(g_factoryLock);
    if (g_factory)
        m_drive = g_factory();
}

StoviaApi::~StoviaApi()
{
    // Waits for a drive call still in progress, then closes the connection only if Init had
    // succeeded. m_drive itself is destroyed after this body.
    std::lock_guard lock(m_driveLock);
    if (m_drive && m_webDavReady)
        m_drive->Disconnect();
}

void StoviaApi::SetCookieText(const std::u16string& text)
{
    std::lock_guard lock(m_lock);
    m_cookieText = text;
}

std::u16string StoviaApi::GetCookieText() const
{
    std::lock_guard lock(m_lock);
    return m_cookieText;
}

int StoviaApi::GetLoginState() const
{
    std::lock_guard lock(m_lock);
    return m_loginState;
}

namespace {

// The drive's answers to a login that say why it refused: the login manager shows them.
constexpr int32_t kDriveRefusedId = 1;
// Also the value of LookupFailed. OnRequest reports a failed look-up with detail 0, so a 5 in a
// login reply comes from the drive's refusal.
constexpr int32_t kDriveNotUsed = 5;

} // namespace

// Tests from the outside in, because each layer means something only when the one before it
// worked. With returnValue 0 and httpStatus 404 the answer is HttpFailure, whatever resultCode
// holds.
StoviaApi::Outcome StoviaApi::Classify(const DriveCall& call)
{
    if (call.returnValue != 0)
        return call.returnValue == DriveCall::kTimedOut ? TimedOut : NotSent;
    if (call.httpStatus != kHttpOk)
        return HttpFailure;
    if (call.resultCode != 0)
        return ServerFailure;
    return Success;
}

// Copies field by field; the four times change form, from 64-bit tick counts to text, and href
// becomes path.
void StoviaApi::ConvertItem(const DriveItemProperty& from, StoviaItemInfo& to)
{
    to.uploadStatus = from.uploadStatus;
    to.ownership = from.ownership;
    to.sharedInfo = from.sharedInfo;
    to.flags = from.flags;
    to.extraValue = from.extraValue;
    to.shareNo = from.shareNo;
    to.subfolderCount = from.subfolderCount;
    to.extraCount = from.extraCount;
    to.contentLength = from.contentLength;
    to.creationDate = FileTimeToText(from.creationTime);
    to.lastAccessDate = FileTimeToText(from.lastAccessTime);
    to.lastModified = FileTimeToText(from.lastModifiedTime);
    to.extraDate = FileTimeToText(from.extraTime);
    to.path = from.href;
    to.resourceType = from.resourceType;
    to.extraText = from.extraText;
    to.lastModifiedUser = from.lastModifiedUser;
}

// The reply's code is -1 for every kind of failure; the drive's own code and message go in beside
// it. Returning false lets callers end with `return Fail(...)`.
bool StoviaApi::Fail(DataObject* reply, const DriveCall& call)
{
    reply->SetResult({ -1, call.resultCode, call.message });
    return false;
}

// Initialises the client once and remembers success; a failed Init is tried again on the next
// call. True also means m_drive is not null, which callers rely on when they use it unchecked. It
// takes m_driveLock itself, so call it before locking that mutex.
bool StoviaApi::EnsureDriveReady()
{
    std::lock_guard lock(m_driveLock);
    if (m_webDavReady)
        return true;
    if (m_drive && m_drive->Init())
        m_webDavReady = true;
    return m_webDavReady;
}

void StoviaApi::NoteLostConnection(const DriveCall& call)
{
    // HttpFailure and ServerFailure mean that an answer arrived, so the login stands; only the
    // other two failures raise doubt about the connection.
    const Outcome outcome = Classify(call);
    if (outcome == TimedOut || outcome == NotSent)
        EndLoginIfDisconnected();
}

void StoviaApi::EndLoginIfDisconnected()
{
    if (!m_drive || m_drive->IsConnected())
        return;
    {
        std::lock_guard lock(m_lock);
        // Only a finished login is ended. LoggingIn belongs to the thread inside EnsureLogin,
        // which sets the final state itself.
        if (m_loginState != LoginState::LoggedIn)
            return;
        m_loginState = LoginState::NotLoggedIn;
    }
    // Notified after m_lock is released, so a woken thread can take it at once.
    m_loginChanged.notify_all();
}

void StoviaApi::SetLoginState(int state)
{
    {
        std::lock_guard lock(m_lock);
        m_loginState = state;
    }
    m_loginChanged.notify_all();
}

// Decides under m_lock whether to wait, answer from the current state or log in. The thread that
// moves the state to LoggingIn owns the attempt and must end it with SetLoginState, or later
// callers would wait out their time and get StillConnecting.
int StoviaApi::EnsureLogin(const std::u16string& userId, const std::u16string& cookie, int32_t& refusal)
{
    refusal = 0;
    std::unique_lock lock(m_lock);
    if (m_loginState == LoginState::LoggingIn) {
        // Another thread is logging in: wait for it, at most ten rounds of half a second.
        const auto deadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoginWaitRounds * kLoginWaitMs);
        // The limit is 10 * 500 = 5000 ms in total. The predicate is checked at each wake-up, so a
        // spurious one does not end the wait early.
        m_loginChanged.wait_until(lock, deadline, [this] { return m_loginState != LoginState::LoggingIn; });
        if (m_loginState == LoginState::LoggingIn)
            return StillConnecting;
        // The waiter reports the other thread's failure and does not start an attempt of its own.
        if (m_loginState == LoginState::NotLoggedIn)
            return ParallelLoginFailed;
    }
    // No exchange takes place here: the same user gets LoginOk, another user gets OtherUser and
    // the existing login stays.
    if (m_loginState == LoginState::LoggedIn)
        return userId == m_loggedInUserId ? LoginOk : OtherUser;
    m_loginState = LoginState::LoggingIn;
    // LoginNow takes m_driveLock and then m_lock; keeping m_lock here would lock it twice and
    // reverse the order.
    lock.unlock();

    const int code = LoginNow(userId, cookie, refusal);
    if (code == LoginOk) {
        // Stored before the state becomes LoggedIn, so a thread woken by SetLoginState compares
        // against the new id.
        std::lock_guard guard(m_lock);
        m_loggedInUserId = userId.substr(0, kMaxUserIdLength);
    }
    SetLoginState(code == LoginOk ? LoginState::LoggedIn : LoginState::NotLoggedIn);
    return code;
}

// Looks up the server, replaces any open connection and logs in, stopping at the first step that
// fails with that step's code. `refusal` is written only for the two reasons above; other refusals
// leave it at the 0 set by EnsureLogin.
int StoviaApi::LoginNow(const std::u16string& userId, const std::u16string& cookie, int32_t& refusal)
{
    if (!EnsureDriveReady())
        return DriveUnavailable;
    std::lock_guard lock(m_driveLock);
    std::u16string address;
    uint16_t port = 0;
    if (m_drive->LookupServer(cookie, address, port) != 0)
        return LookupFailed;
    {
        std::lock_guard guard(m_lock);
        m_serverAddress = address;
        m_serverPort = port;
    }
    if (m_drive->IsConnected())
        m_drive->Disconnect();
    if (!m_drive->Connect(address, port))
        return ConnectFailed;
    const DriveCall call = m_drive->Login(userId, cookie);
    if (Classify(call) != Success) {
        // A refused login leaves no open connection behind; `call` is a local copy, so it can
        // still be read afterwards.
        m_drive->Disconnect();
        if (Classify(call) == ServerFailure && (call.resultCode == kDriveRefusedId || call.resultCode == kDriveNotUsed))
            refusal = call.resultCode;
        return LoginRefused;
    }
    return LoginOk;
}

// Returns true only when the request succeeded. An unsupported kind, a null reply or a request of
// the wrong type returns false without touching the reply; later failures also set its result.
// Only SVLogin performs a login; the other kinds use the connection as it is.
bool StoviaApi::OnRequest(int kind, DataObject* request, DataObject* reply)
{
    if (kind < RequestKind::SVLogin || kind > RequestKind::SVCreateFolder)
        return false;
    if (!reply)
        return false;

    if (kind == RequestKind::SVLogin) {
        auto* login = dynamic_cast<SVLoginRequest*>(request);
        if (!login)
            return false;
        auto* answer = dynamic_cast<SVLoginResponse*>(reply);
        // EnsureDriveReady locks and releases m_driveLock itself, so the lock for the connection
        // check is taken after it.
        if (EnsureDriveReady()) {
            // A connection that went away since the last login is not trusted: log in again.
            std::lock_guard lock(m_driveLock);
            EndLoginIfDisconnected();
        }
        int32_t refusal = 0;
        const int code = EnsureLogin(login->userId, login->cookie, refusal);
        if (answer)
            answer->success = code == LoginOk ? 1 : 0;
        // StillConnecting gives detail 2 and DriveUnavailable 3; ConnectFailed (6) gives 0, and
        // LoginRefused gives the drive's reason, 1, 5 or 0.
        const bool detailed = code == StillConnecting || code == DriveUnavailable || code == 4;
        const int32_t detail = code == LoginRefused ? refusal : detailed ? code : 0;
        reply->SetResult(code == LoginOk ? RequestResult {} : RequestResult { -1, detail, {} });
        return code == LoginOk;
    }

    // Stands for a request that never reached the client; -1 keeps it from looking like a
    // completed call.
    DriveCall notSent;
    notSent.returnValue = -1;
    switch (kind) {
    case RequestKind::SVUserInfo: {
        auto* ask = dynamic_cast<SVUserInfoRequest*>(request);
        if (!ask)
            return false;
        if (!EnsureDriveReady())
            return Fail(reply, notSent);
        DriveUserInfo info;
        DriveCall call;
        {
            // The call and the check for a lost connection share one lock, so no other request or
            // login can change the connection between them. Building the reply needs no lock.
            std::lock_guard lock(m_driveLock);
            call = m_drive->UserInfo(ask->userId.substr(0, 63), info);
            NoteLostConnection(call);
        }
        if (Classify(call) != Success)
            return Fail(reply, call);
        // The answer is filled only for a user without an id or with index 0; otherwise its fields
        // stay as the caller passed them.
        if (auto* answer = dynamic_cast<SVUserInfoResponse*>(reply);
            answer && (info.userId.empty() || info.userIdx == 0)) {
            answer->isRegistered = false;
            answer->registeredUserId = info.registeredUserId;
        }
        return true;
    }
    case RequestKind::SVList: {
        auto* ask = dynamic_cast<SVListRequest*>(request);
        if (!ask)
            return false;
        if (!EnsureDriveReady())
            return Fail(reply, notSent);
        std::vector<DriveItemProperty> items;
        DriveCall call;
        {
            std::lock_guard lock(m_driveLock);
            call = m_drive->List(ask->folderPath, items);
            NoteLostConnection(call);
        }
        if (Classify(call) != Success)
            return Fail(reply, call);
        if (auto* answer = dynamic_cast<SVListResponse*>(reply)) {
            for (const DriveItemProperty& property : items) {
                StoviaItemInfo item;
                ConvertItem(property, item);
                answer->items.push_back(std::move(item));
            }
            // Runs once after the loop, when all items are in place.
            answer->RebuildIndexByPath();
        }
        return true;
    }
    case RequestKind::SVProperty: {
        auto* ask = dynamic_cast<SVPropertyRequest*>(request);
        if (!ask)
            return false;
        if (!EnsureDriveReady())
            return Fail(reply, notSent);
        // A copy, so the slash added for a folder does not alter the caller's request.
        std::u16string path = ask->path;
        if (ask->isFolder == 1)
            EnsureTrailingSlashW(path);
        DriveItemProperty property;
        DriveCall call;
        {
            std::lock_guard lock(m_driveLock);
            call = m_drive->Property(path, property);
            NoteLostConnection(call);
        }
        if (Classify(call) != Success)
            return Fail(reply, call);
        if (auto* answer = dynamic_cast<SVPropertyResponse*>(reply))
            ConvertItem(property, answer->item);
        return true;
    }
    case RequestKind::SVDiskSpace: {
        auto* ask = dynamic_cast<SVDiskSpaceRequest*>(request);
        if (!ask)
            return false;
        if (!EnsureDriveReady())
            return Fail(reply, notSent);
        DiskSpaceInfo space;
        DriveCall call;
        {
            std::lock_guard lock(m_driveLock);
            call = m_drive->DiskSpace(ask->word, space);
            NoteLostConnection(call);
        }
        if (Classify(call) != Success)
            return Fail(reply, call);
        if (auto* answer = dynamic_cast<SVDiskSpaceResponse*>(reply))
            answer->space = space;
        return true;
    }
    case RequestKind::SVCreateFolder: {
        // The folder is made on the drive, or the request fails: never a success it did not have.
        auto* ask = dynamic_cast<SVCreateFolderRequest*>(request);
        if (!ask)
            return false;
        // An empty path fails before the client is even initialised.
        if (ask->folderPath.empty() || !EnsureDriveReady())
            return Fail(reply, notSent);
        DriveCall call;
        {
            std::lock_guard lock(m_driveLock);
            call = m_drive->CreateFolder(ask->folderPath);
            NoteLostConnection(call);
        }
        if (Classify(call) != Success)
            return Fail(reply, call);
        return true;
    }
    default: return false;
    }
}

} // namespace cloud
