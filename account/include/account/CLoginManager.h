#pragma once

// The program's one record of the portal login: whether the user is signed in, the login
// cookie (UTF-8, as the ID service sent it) and the user id, and the cloud drive's state after
// the sign-in. It runs the silent login from the saved login, the login dialog, a login handed
// over by another program window, and the logout, and tells its listeners.
//
// One implementation for both programs; their differences are LoginManagerOptions. The
// dialog, the cloud drive and the other program windows are reached through
// ILoginServices; a service that is not there behaves as "unavailable" (no dialog: an
// interactive login ends as cancelled; no drive: the drive refuses; no peers: nobody is told).

#include "account/CLoginProtocol.h"

#include "wintypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace common { class CZPRegData; }
class ISecretStore;

namespace account {

class ILoginEventListener {
public:
    virtual ~ILoginEventListener() = default;
    // 1 or 0: the cloud drive's sign-in after a login; 0 after a logout.
    virtual void OnLoginEvent(int result) = 0;
};

// The drive service's codes of a refused sign-in that the user is told about.
constexpr int kDriveCodeRefused = 1;
constexpr int kDriveCodeNotUsed = 5;

// Cloud-drive states.
constexpr int kDriveOpen = 0;
constexpr int kDriveRefused = 1;
constexpr int kDriveNotUsed = 2;
constexpr int kDriveSignedOut = 3;

struct DriveLoginResult {
    bool success { false };
    // The service's own code when refused: 1 the id may not use the drive, 5 not in use.
    int detail { 0 };
    // Signed in, but the drive's local folder could be neither found nor made.
    bool noLocalFolder { false };
};

class ILoginServices {
public:
    virtual ~ILoginServices() = default;
    // Runs the login dialog modally over `parent`, preset with `id` and showing `pendingCode`
    // (0 none); it drives `protocol`. 1 when it ended signed in, 0 cancelled.
    virtual int RunLoginDialog(HWND parent, const std::u16string& id, int pendingCode, CLoginProtocol& protocol)
    {
        (void)parent, (void)id, (void)pendingCode, (void)protocol;
        return 0;
    }
    // A login dialog is open: it is brought to the front (and preset with `id` when given).
    virtual bool RaiseOpenDialog(const std::u16string& id)
    {
        (void)id;
        return false;
    }
    virtual DriveLoginResult DriveLogin(const std::u16string& userId, const std::string& cookie)
    {
        (void)userId, (void)cookie;
        return {};
    }
    virtual void DriveLogout() { }
    // The drive refused the sign-in with kDriveCodeRefused or kDriveCodeNotUsed: the user is
    // told (and may sign in again over `owner`, the manager's owner window). Called last, once
    // the login's listeners have heard of it.
    virtual void ShowDriveRefusal(int detail, const std::u16string& userId, HWND owner)
    {
        (void)detail, (void)userId, (void)owner;
    }
    // Hands the login to the other program windows (signed in: the cookie; signed out: "").
    virtual void BroadcastLoginState(bool signedIn, const std::string& cookie) { (void)signedIn, (void)cookie; }
};

struct LoginManagerOptions {
    // The viewer's sign-in events wait until its owner window is set (SetOwnerWindow).
    bool eventsNeedOwner { false };
    // The editor tells its listeners about a login handed over by another window.
    bool handedOverLoginNotifies { true };

    static LoginManagerOptions Viewer() { return { true, false }; }
    static LoginManagerOptions Editor() { return { false, true }; }
};

class CLoginManager {
public:
    static constexpr size_t kMaxCookieBytes = 4095;

    // `settings` holds the saved-login flags and id; `installFolder` keys the saved password;
    // `secrets` null means the user's keyring.
    CLoginManager(LoginManagerOptions options, common::CZPRegData& settings, std::u16string installFolder,
        std::unique_ptr<ILoginServices> services = nullptr, ISecretStore* secrets = nullptr);
    ~CLoginManager();
    CLoginManager(const CLoginManager&) = delete;
    CLoginManager& operator=(const CLoginManager&) = delete;

    void AddLoginListener(ILoginEventListener* listener);
    // Removes every entry of it.
    void RemoveLoginListener(ILoginEventListener* listener);

    bool IsLoggedIn() const;
    std::string GetCookie() const;
    std::u16string GetUserId() const;
    int GetStoviaState() const;
    // The user id, or the saved id while there is none.
    std::u16string GetLoginId() const;
    void SetOwnerWindow(HWND owner);

    // The silent login with the saved login when automatic login is on, else (or when it
    // was refused) the login dialog. 1 when signed in and the cloud drive opened.
    int Login(HWND parent);
    // The login dialog preset with `id`; no silent login.
    int LoginAs(const std::u16string& id, HWND parent);
    // A login another program window handed over: a cookie text (1 to 4095 bytes, no control
    // characters) whose user id the id service confirms. Nobody else is told.
    int LoginWithCookie(const std::string& cookie);
    // Ends the login: the service is asked to end it, but the cookie and user id are wiped
    // here whatever it answers. Listeners hear 0 when `notify` is set. Always 1.
    int Logout(bool notify = true);

    // A login event for the listeners (the viewer's frame forwards the outcome of a login it
    // took over); held back like a login's while the owner window is not set.
    void ForwardLoginEvent(int result) { NotifyListeners(result, false); }

    CLoginProtocol& Protocol() { return m_protocol; }

private:
    int Complete(const std::string& cookie, bool handedOver);
    // 1 when the drive opened with its local folder; `detail` gets the refusal's code.
    int DriveLogin(const std::u16string& userId, const std::string& cookie, int& detail);
    void NotifyListeners(int result, bool isLogout);
    void Wipe();

    LoginManagerOptions m_options;
    common::CZPRegData& m_settings;
    std::u16string m_installFolder;
    std::unique_ptr<ILoginServices> m_services;
    ISecretStore* m_secrets;
    CLoginProtocol m_protocol;

    mutable std::mutex m_stateLock;
    bool m_loggedIn { false };
    std::string m_cookie;
    std::u16string m_userId;
    int m_driveState { kDriveSignedOut };
    HWND m_owner { nullptr };

    std::mutex m_listenerLock;
    std::vector<ILoginEventListener*> m_listeners;
};

// Cookie text that can go into a header: 1 to kMaxCookieBytes bytes, no control characters.
bool IsCookieText(const std::string& text);

} // namespace account
