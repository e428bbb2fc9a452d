/*
 * Keeps the editor's portal login in step with the suite's other programs. EditorLogin has a login
 * manager do the signing in and out and wraps the dialog and drive services in Services, so that a
 * change of state is broadcast from here. Messages from other windows come in through the On...
 * methods, which take over, hand out or end the login. m_main is set between Attach and Detach;
 * the process-wide instance sits behind GetEditorLogin and can be swapped.
 */
#include "EditorLogin.h"

#include "account/CLoginDlg.h"
#include "account/CloudDriveLogin.h"
#include "common/files/AppFolders.h"
#include "suite/db/EditorDb.h"
#include "lists/basket/BasketRules.h"
#include "lists/sync/CThumbListSyncMgr.h"
#include "common/windows/SuiteWindows.h"
#include "winutf.h"

#include <algorithm>
#include <filesystem>

using namespace suite;

using namespace common;

using namespace cloud;

namespace editor {

// The given dialog and drive, with the editor's broadcast: after a login the login goes to the
// other verified suite windows; after a logout the viewers hear of it (editors are not told).
class EditorLogin::Services : public account::ILoginServices {
public:
    Services(EditorLogin& owner, std::unique_ptr<account::ILoginServices> inner)
        : m_owner(owner)
        , m_inner(std::move(inner))
    {
    }
    int RunLoginDialog(HWND parent, const std::u16string& id, int pendingCode, account::CLoginProtocol& protocol) override
    {
        return m_inner->RunLoginDialog(parent, id, pendingCode, protocol);
    }
    bool RaiseOpenDialog(const std::u16string& id) override { return m_inner->RaiseOpenDialog(id); }
    account::DriveLoginResult DriveLogin(const std::u16string& userId, const std::string& cookie) override
    {
        return m_inner->DriveLogin(userId, cookie);
    }
    void DriveLogout() override { m_inner->DriveLogout(); }
    void ShowDriveRefusal(int detail, const std::u16string& userId, HWND owner) override
    {
        m_inner->ShowDriveRefusal(detail, userId, owner);
    }
    void BroadcastLoginState(bool signedIn, const std::string& cookie) override
    {
        // Folder and main window are read from the owner at the time of the broadcast, not when
        // the wrapper is built, because Attach sets the window later.
        const std::string& folder = m_owner.m_options.suiteFolder;
        if (signedIn)
            BroadcastLoginChange(0, SuiteTargetBoth, win32::FromUtf8(cookie), m_owner.m_main, 0, folder);
        else
            BroadcastLoginChange(1, SuiteTargetViewer, u"", nullptr, 0, folder);
    }

private:
    EditorLogin& m_owner;
    std::unique_ptr<account::ILoginServices> m_inner;
};

EditorLogin::EditorLogin(Options options)
    : m_options(std::move(options))
{
    m_settings.Load();
    if (!m_options.services)
        m_options.services = std::make_unique<account::DialogLoginServices>(m_settings, GetAppFolder());
    // The wrapper takes the services over, so m_options.services is empty from here on.
    m_manager = std::make_unique<account::CLoginManager>(account::LoginManagerOptions::Editor(), m_settings,
        GetAppFolder(), std::make_unique<Services>(*this, std::move(m_options.services)));
    m_manager->AddLoginListener(this);
}

EditorLogin::~EditorLogin()
{
    m_manager->RemoveLoginListener(this);
}

bool EditorLogin::IsLoggedIn()
{
    return m_manager->IsLoggedIn();
}

std::u16string EditorLogin::UserId()
{
    return m_manager->IsLoggedIn() ? m_manager->GetUserId() : std::u16string();
}

int EditorLogin::Login(HWND owner)
{
    m_settings.Load();
    const int result = m_manager->Login(owner);
    // UserId is empty unless signed in, so an attempt that ends signed out also clears the shown
    // user.
    ShowUser(UserId());
    return result;
}

int EditorLogin::LoginAs(const std::u16string& id, HWND owner)
{
    m_settings.Load();
    const int result = m_manager->LoginAs(id, owner);
    ShowUser(UserId());
    return result;
}

std::u16string EditorLogin::LoginId()
{
    m_settings.Load();
    return m_manager->GetLoginId();
}

int EditorLogin::SavedLoginFlags()
{
    m_settings.Load();
    return m_settings.GetOptLoginInfo();
}

void EditorLogin::Logout()
{
    SignOut(true);
    ShowUser({});
}

// The common end of a login for Logout, Detach and OnLoginChanged: the cloud photos leave the edit
// set after the manager has logged out. Updating the shown user is left to the callers.
void EditorLogin::SignOut(bool notify)
{
    m_manager->Logout(notify);
    if (m_options.forgetCloudPhotos)
        m_options.forgetCloudPhotos();
    else
        ForgetCloudPhotos();
}

void EditorLogin::Attach(HWND main)
{
    m_main = main;
    m_manager->SetOwnerWindow(main);
    // Cloud photos left from a login that ended with the last program cannot be opened now.
    if (!m_manager->IsLoggedIn() && !HasOtherSuiteWindows())
        m_options.forgetCloudPhotos ? m_options.forgetCloudPhotos() : ForgetCloudPhotos();
}

// The logout comes before m_main is cleared, and a second call finds it null and signs nothing
// out.
void EditorLogin::Detach()
{
    // The login ends with the suite's last program.
    if (m_main && m_manager->IsLoggedIn() && !HasOtherSuiteWindows())
        SignOut(false);
    m_main = nullptr;
    m_manager->SetOwnerWindow(nullptr);
}

bool EditorLogin::OnCopyData(WPARAM sender, const COPYDATASTRUCT* data)
{
    if (!data || data->dwData != kSuiteLoginCopyKind)
        return false;
    // A login already held is kept; the message still counts as handled.
    if (m_manager->IsLoggedIn())
        return true;
    std::u16string text = ReceiveSuiteLogin(sender, data, m_options.suiteFolder);
    // No login text came out of the message, yet the answer is true, since its kind was that of a
    // login.
    if (text.empty())
        return true;
    std::string cookie = win32::ToUtf8(text);
    std::fill(text.begin(), text.end(), u'\0');
    m_manager->LoginWithCookie(cookie);
    std::fill(cookie.begin(), cookie.end(), '\0');
    ShowUser(UserId());
    return true;
}

void EditorLogin::OnLoginChanged(WPARAM state)
{
    // State 0 only refreshes the shown user; a login is taken over in OnCopyData.
    if (state == 0) {
        ShowUser(UserId());
        return;
    }
    ShowUser({});
    // Without the test, a logout notice that arrives while signed out would log out again and
    // clear the cloud photos once more.
    if (m_manager->IsLoggedIn())
        SignOut(true);
}

void EditorLogin::OnLoginRequest(LPARAM asker)
{
    if (!m_manager->IsLoggedIn())
        return;
    std::u16string text = win32::FromUtf8(m_manager->GetCookie());
    SendLoginToSuiteWindow(reinterpret_cast<HWND>(asker), m_main, text, m_options.suiteFolder);
    std::fill(text.begin(), text.end(), u'\0');
}

void EditorLogin::OnEventNotice()
{
    if (!m_manager->IsLoggedIn() || m_settings.GetInstallEvent() == 0)
        return;
    m_notice.CheckAndOpen(m_options.eventPossible ? m_options.eventPossible : account::CloudDriveEventPossible);
}

void EditorLogin::OnLoginEvent(int)
{
    // Posted, not sent, so the callback returns to the manager without waiting for the notice
    // check.
    if (m_main && m_manager->IsLoggedIn() && m_manager->GetStoviaState() == account::kDriveOpen)
        PostMessageW(m_main, WM_EDITOR_EVENT_NOTICE, 0, 0);
}

void EditorLogin::ShowUser(const std::u16string& id)
{
    if (m_options.showUser)
        m_options.showUser(id);
}

bool IsInCloudCache(const std::u16string& path)
{
    return editorlists::IsInCloudDriveCache(path);
}

void ForgetCloudPhotos()
{
    EditorDb db;
    if (!db.Open())
        return;
    std::vector<std::u16string> cloud;
    for (const StoredPath& stored : db.GetEditablePaths())
        if (IsInCloudCache(stored.path))
            cloud.push_back(stored.path);
    // The paths were copied out first, so the database can be closed before the list manager
    // removes the files.
    db.Close();
    if (!cloud.empty())
        editorlists::CThumbListSyncMgr::GetInstance()->RemoveFiles(cloud);
}

namespace {

std::unique_ptr<IEditorLogin>& Installed()
{
    static std::unique_ptr<IEditorLogin> login = std::make_unique<IEditorLogin>();
    return login;
}

} // namespace

// The reference is good until the next InstallEditorLogin or RemoveEditorLogin, which destroy the
// object behind it, so fetch it anew for each use.
IEditorLogin& GetEditorLogin()
{
    return *Installed();
}

// The swap calls neither Attach nor Detach; those belong to the main window's life.
void InstallEditorLogin(std::unique_ptr<IEditorLogin> login)
{
    Installed() = login ? std::move(login) : std::make_unique<EditorLogin>(EditorLogin::Options {});
}

void RemoveEditorLogin()
{
    Installed() = std::make_unique<IEditorLogin>();
}

} // namespace editor
