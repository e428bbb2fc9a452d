/*
 * Signs the user in and out and tells the rest of the program about it. A login gets its cookie
 * from the saved password, a dialog or the caller, and each way ends in Complete, which confirms
 * the cookie with the portal, stores the state and then opens the drive. State and listeners have
 * separate locks that are not held together, and dialogs, network calls and listener callbacks run
 * with neither held.
 */
#include "account/CLoginManager.h"

#include "account/PortalQueries.h"
#include "account/SavedLogin.h"

#include "common/settings/CZPRegData.h"
#include "winutf.h"

#include <algorithm>

using namespace common;

namespace account {

namespace {


} // namespace

bool IsCookieText(const std::string& text)
{
    if (text.empty() || text.size() > CLoginManager::kMaxCookieBytes)
        return false;
    // Compared as unsigned: where char is signed, byte 0xEC would read as -20 and fail the < 0x20
    // test. Line breaks and other control bytes are refused, while bytes from 0x80 up pass.
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

CLoginManager::CLoginManager(LoginManagerOptions options, CZPRegData& settings, std::u16string installFolder,
    std::unique_ptr<ILoginServices> services, ISecretStore* secrets)
    : m_options(options)
    , m_settings(settings)
    , m_installFolder(std::move(installFolder))
    , m_services(services ? std::move(services) : std::make_unique<ILoginServices>())
    , m_secrets(secrets)
{
}

CLoginManager::~CLoginManager() = default;

void CLoginManager::AddLoginListener(ILoginEventListener* listener)
{
    std::lock_guard lock(m_listenerLock);
    m_listeners.push_back(listener);
}

// Drops each copy of the pointer, so a listener that was added twice, and is called twice per
// event, is gone after one call.
void CLoginManager::RemoveLoginListener(ILoginEventListener* listener)
{
    std::lock_guard lock(m_listenerLock);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CLoginManager::NotifyListeners(int result, bool isLogout)
{
    // Applies to login events only; a logout is reported even with no owner window set.
    if (!isLogout && m_options.eventsNeedOwner) {
        std::lock_guard lock(m_stateLock);
        if (!m_owner)
            return;
    }
    // Called outside the lock, so a listener may add or remove listeners.
    std::vector<ILoginEventListener*> listeners;
    {
        std::lock_guard lock(m_listenerLock);
        listeners = m_listeners;
    }
    // The copy fixes who is considered, and the fresh lookup skips a listener that an earlier
    // callback removed, whose pointer may no longer be valid. One added during the round waits for
    // the next event.
    for (ILoginEventListener* listener : listeners) {
        {
            std::lock_guard lock(m_listenerLock);
            if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
                continue;
        }
        listener->OnLoginEvent(result);
    }
}

bool CLoginManager::IsLoggedIn() const
{
    std::lock_guard lock(m_stateLock);
    return m_loggedIn;
}

std::string CLoginManager::GetCookie() const
{
    std::lock_guard lock(m_stateLock);
    return m_cookie;
}

std::u16string CLoginManager::GetUserId() const
{
    std::lock_guard lock(m_stateLock);
    return m_userId;
}

int CLoginManager::GetStoviaState() const
{
    std::lock_guard lock(m_stateLock);
    return m_driveState;
}

std::u16string CLoginManager::GetLoginId() const
{
    {
        std::lock_guard lock(m_stateLock);
        if (!m_userId.empty())
            return m_userId;
    }
    return SavedLogin::DecodeId(m_settings.GetOptLoginId());
}

void CLoginManager::SetOwnerWindow(HWND owner)
{
    std::lock_guard lock(m_stateLock);
    m_owner = owner;
}

// Returns Complete's result, so 0 does not prove that the user is signed out: the portal login may
// stand while the drive login failed.
int CLoginManager::Login(HWND parent)
{
    const int flags = m_settings.GetOptLoginInfo();
    const std::u16string savedId = SavedLogin::DecodeId(m_settings.GetOptLoginId());
    int pending = 0;
    bool silent = false;
    if (flags & kAutoLogin) {
        SavedLogin saved(m_secrets);
        const std::u16string password = saved.LoadPassword(m_installFolder);
        if (!savedId.empty() && !password.empty()) {
            const int code = m_protocol.Login(
                win32::ToUtf8(savedId), win32::ToUtf8(password), "", SavedLogin::OtpToken(m_settings));
            silent = SavedLogin::CheckLoginResult(m_settings, code);
            // The code of the failed silent attempt goes on to the dialog; it stays 0 when no
            // saved login was tried.
            if (!silent)
                pending = code;
        }
    }
    if (!silent) {
        // A true result ends the login here, before a second dialog is run.
        if (m_services->RaiseOpenDialog({}))
            return 0;
        if (!m_services->RunLoginDialog(parent, (flags & kSaveId) ? savedId : std::u16string(), pending, m_protocol))
            return 0;
    }
    return Complete(m_protocol.GetCookie(), false);
}

int CLoginManager::LoginAs(const std::u16string& id, HWND parent)
{
    if (m_services->RaiseOpenDialog(id))
        return 0;
    if (!m_services->RunLoginDialog(parent, id, 0, m_protocol))
        return 0;
    return Complete(m_protocol.GetCookie(), false);
}

int CLoginManager::LoginWithCookie(const std::string& cookie)
{
    if (!IsCookieText(cookie))
        return 0;
    return Complete(cookie, true);
}

int CLoginManager::Complete(const std::string& cookie, bool handedOver)
{
    std::string id;
    // Returning here leaves the state of an earlier login as it was.
    if (!IsCookieText(cookie) || !QueryPortalUserId(cookie, id))
        return 0; // no confirmed user: not signed in
    const std::u16string userId = win32::FromUtf8(id);
    {
        std::lock_guard lock(m_stateLock);
        m_loggedIn = true;
        m_cookie = cookie;
        m_userId = userId;
    }
    int detail = 0;
    const int result = DriveLogin(userId, cookie, detail);
    if (!handedOver || m_options.handedOverLoginNotifies)
        NotifyListeners(result, false);
    // Neither a handed-over cookie nor a login whose result is not 1 is broadcast.
    if (!handedOver && result == 1)
        m_services->BroadcastLoginState(true, cookie);
    // Last: the notice may start another login, whose events must come after this one's.
    if (detail == kDriveCodeRefused || detail == kDriveCodeNotUsed) {
        // Copied out so that the notice is shown without m_stateLock, which a login started from
        // it has to take.
        HWND owner = nullptr;
        {
            std::lock_guard lock(m_stateLock);
            owner = m_owner;
        }
        m_services->ShowDriveRefusal(detail, userId, owner);
    }
    return result;
}

int CLoginManager::DriveLogin(const std::u16string& userId, const std::string& cookie, int& detail)
{
    const DriveLoginResult drive = m_services->DriveLogin(userId, cookie);
    detail = drive.success ? 0 : drive.detail;
    std::lock_guard lock(m_stateLock);
    if (drive.success) {
        m_driveState = kDriveOpen;
        // Nothing of the drive can be shown without its local folder.
        return drive.noLocalFolder ? 0 : 1;
    }
    // Other failure codes leave m_driveState unchanged.
    if (drive.detail == kDriveCodeNotUsed)
        m_driveState = kDriveNotUsed;
    else if (drive.detail == kDriveCodeRefused)
        m_driveState = kDriveRefused;
    return 0;
}

void CLoginManager::Wipe()
{
    std::lock_guard lock(m_stateLock);
    m_loggedIn = false;
    // clear() only resets the length, so the characters are overwritten first.
    std::fill(m_cookie.begin(), m_cookie.end(), '\0');
    m_cookie.clear();
    m_userId.clear();
    m_driveState = kDriveSignedOut;
}

int CLoginManager::Logout(bool notify)
{
    m_services->DriveLogout();
    m_protocol.Logout();
    // Wiped before the listeners run, so one that asks IsLoggedIn during the event gets false.
    Wipe();
    m_settings.SetLoginCookie(u"");
    m_settings.Save(0);
    if (notify)
        NotifyListeners(0, true);
    m_services->BroadcastLoginState(false, {});
    return 1;
}

} // namespace account
