#include "AccountServices.h"

#include "account/CLoginDlg.h"
#include "account/CLoginManager.h"
#include "account/CTallyoManager.h"
#include "account/CUpdateCheck.h"
#include "account/SavedLogin.h"

#include "common/files/AppFolders.h"
#include "common/settings/CZPRegData.h"
#include "dialogs/pages/SettingsServices.h"
#include "input/ViewerInputHandlers.h"
#include "login/LoginSharing.h"
#include "ViewerStartup.h"
#include "winutf.h"

#include <memory>

namespace {

// The sign-in dialog, and a login handed to the other suite windows.
class ViewerLoginServices : public account::DialogLoginServices {
public:
    using DialogLoginServices::DialogLoginServices;
    void BroadcastLoginState(bool signedIn, const std::string& cookie) override
    {
        ProgramBroadcaster::GetInstance().BroadcastLoginState(
            signedIn ? 0 : 1, 2, signedIn ? win32::FromUtf8(cookie) : std::u16string(), nullptr, 0);
    }
};

// The viewer's login interface over the account's login manager. The manager keeps its own
// view of the saved-login values, read when a login starts.
class ViewerLoginManager : public ILoginManager {
public:
    ViewerLoginManager()
    {
        m_settings.Load();
        m_manager = std::make_unique<account::CLoginManager>(account::LoginManagerOptions::Viewer(), m_settings,
            GetAppFolder(), std::make_unique<ViewerLoginServices>(m_settings, GetAppFolder()));
    }
    bool IsSignedIn() override { return m_manager->IsLoggedIn(); }
    std::u16string GetSharedLoginText() override { return win32::FromUtf8(m_manager->GetCookie()); }
    std::u16string GetUserId() override { return m_manager->GetUserId(); }
    // Taken over once the user-id service confirms it, whether or not the cloud drive opens.
    int ApplySharedLogin(const std::u16string& text) override
    {
        m_manager->LoginWithCookie(win32::ToUtf8(text));
        return m_manager->IsLoggedIn() ? 1 : 0;
    }
    void NotifyListeners(int flag) override { m_manager->ForwardLoginEvent(flag); }
    void Logout(int notify) override { m_manager->Logout(notify != 0); }
    bool CanLogin() override { return true; }
    int Login(HWND owner) override
    {
        m_manager->SetOwnerWindow(owner);
        m_settings.Load();
        m_manager->Login(owner);
        return m_manager->IsLoggedIn() ? 1 : 0;
    }

private:
    CZPRegData m_settings;
    std::unique_ptr<account::CLoginManager> m_manager;
};

class AccountSavedLoginStore : public ISavedLoginStore {
public:
    bool WritePassword(const std::u16string& folder, const std::u16string& password) override
    {
        return m_saved.SavePassword(folder, password);
    }
    std::u16string ReadPassword(const std::u16string& folder) override { return m_saved.LoadPassword(folder); }
    std::u16string Scramble(const std::u16string& text) override { return account::SavedLogin::EncodeId(text); }
    std::u16string Unscramble(const std::u16string& text) override { return account::SavedLogin::DecodeId(text); }

private:
    account::SavedLogin m_saved;
};

// The check itself; the six-hour throttle before it is the viewer's (ThrottledUpdateCheck).
class AccountUpdateService : public IUpdateCheck {
public:
    int IsCheckDue() override { return 1; }
    int QueryUpdateRemoteInfo(int& available, int& kind) override
    {
        bool needed = false;
        kind = 0;
        const int result = m_check.CheckForUpdate(needed, kind, true);
        available = result == account::CUpdateCheck::kOk && needed ? 1 : 0;
        return result;
    }
    int StartUpgrade(int mode) override { return m_check.StartUpgrade(mode); }

private:
    account::CUpdateCheck m_check;
};

AccountSavedLoginStore& SavedStore()
{
    static AccountSavedLoginStore store;
    return store;
}

} // namespace

std::unique_ptr<IUpdateCheck> MakeAccountUpdateService()
{
    return std::make_unique<AccountUpdateService>();
}

void InstallAccountServices()
{
    SetLoginManager(std::make_unique<ViewerLoginManager>());
    SetSavedLoginStore(&SavedStore());
    SetClickCodeSender([](int kind, int entry) { account::CTallyoManager::GetInstance().Send(kind, entry); });
}

void RemoveAccountServices()
{
    SetClickCodeSender({});
    SetSavedLoginStore(nullptr);
    SetLoginManager(nullptr);
}
