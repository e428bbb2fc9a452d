#pragma once

// The editor's portal login: the account part's login manager with the editor's options, and
// the login messages the suite's main windows exchange (37769, 37771 and the login by
// WM_COPYDATA of kind 0), answered for the editor's main window.
//
// The login text is a credential: it is handed only to verified suite windows and taken only
// from them (common/windows/SuiteWindows.h), never by window class alone.
//
// The menus reach the login through GetEditorLogin(): IsLoggedIn, UserId, CanLogin, Login and
// Logout. The main window hands it its messages (the On... calls) and its life (Attach, Detach).

#include "account/CLoginManager.h"
#include "account/EventNotice.h"
#include "account/PhotoAlbumDownloader.h"
#include "common/settings/CZPRegData.h"

#include "winuser.h"

#include <functional>
#include <memory>
#include <string>

namespace editor {

// Posted to the main window after a login that opened the cloud drive: check the event notice.
constexpr UINT WM_EDITOR_EVENT_NOTICE = 2026;

// The album downloader signs in through it too.
class IEditorLogin : public account::IAlbumLogin {
public:
    virtual ~IEditorLogin() = default;

    // For the menus: the log-in and log-out items are enabled while CanLogin.
    virtual bool CanLogin() { return false; }
    bool IsLoggedIn() override { return false; }
    virtual std::u16string UserId() { return {}; }
    // The silent login when automatic login is on, else the login dialog over `owner`. 1 when
    // signed in and the cloud drive opened.
    int Login(HWND owner) override
    {
        (void)owner;
        return 0;
    }
    // The login dialog preset with `id`; 1 when signed in and the cloud drive opened.
    int LoginAs(const std::u16string& id, HWND owner) override
    {
        (void)id, (void)owner;
        return 0;
    }
    // The signed-in user, else the saved id.
    std::u16string LoginId() override { return {}; }
    int SavedLoginFlags() override { return 0; }
    // Signs out (the caller has asked about cloud photos being edited); always completes here.
    void Logout() override { }

    // The main window's life: Attach when it is created, Detach before it is destroyed.
    virtual void Attach(HWND main) { (void)main; }
    virtual void Detach() { }
    // WM_COPYDATA: true when it was a login (kind 0), taken or refused.
    virtual bool OnCopyData(WPARAM sender, const COPYDATASTRUCT* data)
    {
        (void)sender, (void)data;
        return false;
    }
    // 37769: another suite program signed in (0) or out (not 0).
    virtual void OnLoginChanged(WPARAM state) { (void)state; }
    // 37771: a suite window (lParam) asks for the login.
    virtual void OnLoginRequest(LPARAM asker) { (void)asker; }
    // 2026: the event notice's page, in the user's browser.
    virtual void OnEventNotice() { }
};

class EditorLogin : public IEditorLogin, private account::ILoginEventListener {
public:
    struct Options {
        // The folder the suite's programs run from; this program's when empty.
        std::string suiteFolder;
        // The dialog and the cloud drive (the account part's DialogLoginServices over the
        // process's cloud drive when null); their broadcast is replaced by the editor's own.
        std::unique_ptr<account::ILoginServices> services;
        // Shows the signed-in user (empty: signed out).
        std::function<void(const std::u16string& userId)> showUser;
        // Whether the user may take part in the event notice (the open cloud drive's answer
        // when empty).
        std::function<bool()> eventPossible;
        // Takes the cloud drive's photos out of the edit set (ForgetCloudPhotos when empty):
        // after every logout, and at start while signed out and alone.
        std::function<void()> forgetCloudPhotos;
    };

    explicit EditorLogin(Options options);
    ~EditorLogin() override;

    bool CanLogin() override { return true; }
    bool IsLoggedIn() override;
    std::u16string UserId() override;
    int Login(HWND owner) override;
    int LoginAs(const std::u16string& id, HWND owner) override;
    std::u16string LoginId() override;
    int SavedLoginFlags() override;
    void Logout() override;

    void Attach(HWND main) override;
    void Detach() override;
    bool OnCopyData(WPARAM sender, const COPYDATASTRUCT* data) override;
    void OnLoginChanged(WPARAM state) override;
    void OnLoginRequest(LPARAM asker) override;
    void OnEventNotice() override;

    account::CLoginManager& Manager() { return *m_manager; }

private:
    class Services;
    void OnLoginEvent(int result) override;
    void ShowUser(const std::u16string& id);
    void SignOut(bool notify);

    Options m_options;
    common::CZPRegData m_settings;
    HWND m_main { nullptr };
    std::unique_ptr<account::CLoginManager> m_manager;
    account::EventNotice m_notice;
};

// Takes every photo of the edit set that lies in the cloud drive's local cache (the data
// folder's "Stovia", compared on canonical paths) out of it and out of the lists.
void ForgetCloudPhotos();
// Whether `path` lies inside the cloud drive's local cache.
bool IsInCloudCache(const std::u16string& path);

// The process's login (a signed-out one that cannot log in until installed).
IEditorLogin& GetEditorLogin();
// Installs `login` (null: the real one, EditorLogin with default options); Remove goes back
// to the signed-out one.
void InstallEditorLogin(std::unique_ptr<IEditorLogin> login = nullptr);
void RemoveEditorLogin();

} // namespace editor
