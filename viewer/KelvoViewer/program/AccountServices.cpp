/*
 * Connects the viewer's login, cloud-drive, settings, update and image-view interfaces to the
 * account module. InstallAccountServices builds one login manager, lets the drive panes refer to
 * it and hands small adapters and callbacks to the viewer; RemoveAccountServices takes them back.
 * Login events travel from the account's manager to two listeners, which reach the frame and the
 * panes by window message. Drive access is looked up anew on each call, so what is installed at
 * start follows later sign-ins and sign-outs.
 */
#include "AccountServices.h"

#include "account/CLoginDlg.h"
#include "account/CloudDriveLogin.h"
#include "account/CLoginManager.h"
#include "account/CTallyoManager.h"
#include "account/CUpdateCheck.h"
#include "account/EventNotice.h"
#include "account/SavedLogin.h"

#include "common/files/AppFolders.h"
#include "common/settings/CZPRegData.h"
#include "dialogs/pages/SettingsServices.h"
#include "importsend/cloud/CloudBackup.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/login/LoginSharing.h"
#include "core/app/ViewerStartup.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "imageview/info/CItemInfoView.h"
#include "imageview/layers/CloudPhotoSource.h"
#include "thumbs/widgets/CThumbViewToolWnd.h"
#include "core/login/StoviaNotices.h"
#include "winuser.h"
#include "winutf.h"

#include <map>
#include <memory>

namespace viewer {

using namespace common;

namespace {

// The sign-in dialog, and a login handed to the other suite windows.
class ViewerLoginServices : public account::DialogLoginServices {
public:
    using DialogLoginServices::DialogLoginServices;
    void BroadcastLoginState(bool signedIn, const std::string& cookie) override
    {
        // The first argument runs opposite to the bool: a sign-in sends 0 with the cookie widened
        // to UTF-16, a sign-out sends 1 with an empty text.
        ProgramBroadcaster::GetInstance().BroadcastLoginState(
            signedIn ? 0 : 1, 2, signedIn ? win32::FromUtf8(cookie) : std::u16string(), nullptr, 0);
    }
    void ShowDriveRefusal(int detail, const std::u16string& userId, HWND owner) override
    {
        ShowDriveRefusalNotice(detail, userId, owner);
    }
};

// After a login that opened the cloud drive the frame is asked (2026) to check the event notice.
class EventNoticeListener : public account::ILoginEventListener {
public:
    static constexpr UINT kMsgEventNotice = 2026;
    explicit EventNoticeListener(account::CLoginManager& manager)
        : m_manager(manager)
    {
    }
    void OnLoginEvent(int) override
    {
        // A login whose drive did not open posts nothing. Only windows of the calling thread are
        // searched, so the event has to arrive on the frame's thread.
        if (m_manager.IsLoggedIn() && m_manager.GetStoviaState() == account::kDriveOpen)
            EnumThreadWindows(GetCurrentThreadId(), PostIfFrame, 0);
    }

private:
    static BOOL CALLBACK PostIfFrame(HWND top, LPARAM)
    {
        // The buffer holds 31 characters and the terminator, and a longer class name is cut off. A
        // return of 0 means the name could not be read, and the window is passed over.
        char16_t name[32] {};
        if (GetClassNameW(top, name, 32) > 0 && std::u16string_view(name) == u"VeloraGlimmora")
            PostMessageW(top, kMsgEventNotice, 0, 0);
        // TRUE keeps the enumeration going, so a second frame on this thread gets the message as
        // well.
        return TRUE;
    }

    account::CLoginManager& m_manager;
};

// The viewer's login interface over the account's login manager. The manager keeps its own
// view of the saved-login values, read when a login starts.
class ViewerLoginManager : public ILoginManager {
public:
    ViewerLoginManager()
    {
        // Loaded before the login manager and its dialog services are built, since both are
        // constructed from these settings.
        m_settings.Load();
        m_manager = std::make_unique<account::CLoginManager>(account::LoginManagerOptions::Viewer(), m_settings,
            GetAppFolder(), std::make_unique<ViewerLoginServices>(m_settings, GetAppFolder()));
        m_eventListener = std::make_unique<EventNoticeListener>(*m_manager);
        // The manager gets a bare pointer; ownership stays with m_eventListener.
        m_manager->AddLoginListener(m_eventListener.get());
    }
    account::CLoginManager& Manager() { return *m_manager; }
    bool IsSignedIn() override { return m_manager->IsLoggedIn(); }
    // The cookie is UTF-8 inside the account module and UTF-16 in the viewer's interface.
    // ApplySharedLogin converts the other way, so a text taken here can be handed to it in another
    // window.
    std::u16string GetSharedLoginText() override { return win32::FromUtf8(m_manager->GetCookie()); }
    std::u16string GetUserId() override { return m_manager->GetUserId(); }
    // Taken over once the user-id service confirms it, whether or not the cloud drive opens.
    int ApplySharedLogin(const std::u16string& text) override
    {
        // The answer is read from the login state afterwards, not from what this call returns.
        m_manager->LoginWithCookie(win32::ToUtf8(text));
        return m_manager->IsLoggedIn() ? 1 : 0;
    }
    void NotifyListeners(int flag) override { m_manager->ForwardLoginEvent(flag); }
    void Logout(int notify) override { m_manager->Logout(notify != 0); }
    bool CanLogin() override { return true; }
    void SetOwnerWindow(HWND owner) override { m_manager->SetOwnerWindow(owner); }
    // The page opens in the user's browser, signed out: no cookie goes with it.
    void ShowEventNotice() override { m_notice.CheckAndOpen(account::CloudDriveEventPossible); }
    int Login(HWND owner) override
    {
        m_manager->SetOwnerWindow(owner);
        // Read again on each login, so that values saved since the constructor ran are picked up.
        m_settings.Load();
        m_manager->Login(owner);
        return m_manager->IsLoggedIn() ? 1 : 0;
    }

private:
    // Declared first and so destroyed last, after the login manager that was constructed from it.
    CZPRegData m_settings;
    std::unique_ptr<account::CLoginManager> m_manager;
    std::unique_ptr<EventNoticeListener> m_eventListener;
    account::EventNotice m_notice;
};

// The cloud-drive panes over the login manager's drive state and the process's cloud drive.
// Nothing of the online module is opened until a login opens the drive.
class ViewerStoviaDrive : public IStoviaPaneDrive {
public:
    explicit ViewerStoviaDrive(account::CLoginManager& manager)
        : m_manager(manager)
    {
    }
    int GetStoviaState() override
    {
        // While signed out the manager's own drive state is not consulted. Otherwise its number
        // passes through unchanged, so the account's drive states and those of IStoviaPaneDrive
        // must keep equal values; OpenDrive compares the result with kOpen.
        return m_manager.IsLoggedIn() ? m_manager.GetStoviaState() : IStoviaPaneDrive::kLoggedOut;
    }
    // Asks about the drive, not the account: a user who is logged in while the drive is closed
    // counts as not signed in here.
    bool IsSignedIn() override { return OpenDrive() != nullptr; }
    // Goes through the viewer's login interface instead of m_manager, so that the owner window is
    // set and the settings are reloaded as for any other login.
    void Login(HWND owner) override { GetLoginManager().Login(owner); }
    void Logout() override { GetLoginManager().Logout(1); }
    std::u16string GetDriveRootPath() override
    {
        online::ICloudDrive* drive = OpenDrive();
        return drive ? drive->DriveRoot() : std::u16string();
    }
    bool RequestList(const std::u16string& mirrorFolder, std::vector<StoviaRemoteEntry>& entries) override
    {
        // Cleared before anything can fail, so a false answer comes with an empty list. True with
        // an empty list means the folder was synchronised and holds nothing.
        entries.clear();
        online::ICloudDrive* drive = OpenDrive();
        std::vector<online::DriveEntry> listed;
        if (!drive || !drive->SyncFolder(mirrorFolder, listed))
            return false;
        for (const online::DriveEntry& entry : listed)
            entries.push_back({ entry.name, entry.folder });
        return true;
    }
    void OpenDrivePage() override { OpenWebPage(StoviaAlbumPageAddress()); }

private:
    // The drive, while the login manager has it open.
    online::ICloudDrive* OpenDrive()
    {
        // Three things must hold: the login state says open, the process has a drive object, and
        // that object itself reports open. Callers therefore need only a null test.
        if (GetStoviaState() != IStoviaPaneDrive::kOpen)
            return nullptr;
        online::ICloudDrive* drive = account::OpenedCloudDrive();
        return drive && drive->IsOpen() ? drive : nullptr;
    }

    account::CLoginManager& m_manager;
};

// The browsing pane follows every sign-in and sign-out: its cloud-drive section shows the
// drive or the invitation.
class StoviaPaneListener : public account::ILoginEventListener {
public:
    static constexpr UINT kMsgRefreshStovia = 2025;
    void OnLoginEvent(int) override
    {
        EnumThreadWindows(GetCurrentThreadId(), RefreshPanesOf, 0);
    }

private:
    static BOOL CALLBACK RefreshPanesOf(HWND top, LPARAM)
    {
        RefreshIfPane(top, 0);
        // The enumeration of thread windows yields no child windows, so the top window is tested
        // by itself first and its descendants, at whatever depth, are tested here.
        EnumChildWindows(top, RefreshIfPane, 0);
        return TRUE;
    }
    static BOOL CALLBACK RefreshIfPane(HWND window, LPARAM)
    {
        char16_t name[32] {};
        // Sent, not posted as the event notice is: each pane has handled the refresh before
        // OnLoginEvent returns.
        if (GetClassNameW(window, name, 32) > 0 && std::u16string_view(name) == u"MyPCWnd")
            SendMessageW(window, kMsgRefreshStovia, 0, 0);
        return TRUE;
    }
};

StoviaPaneListener& PaneListener()
{
    // Lives until the process ends, so the bare pointer registered with the login manager stays
    // valid for as long as the manager exists.
    static StoviaPaneListener listener;
    return listener;
}

// Passwords are kept per folder through m_saved. Scramble and Unscramble call static functions and
// depend on no state of this object.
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
        // An update counts as available only if the check itself succeeded: needed set together
        // with a failed result still gives 0. The result is returned as well, so a caller can tell
        // a failure from being up to date.
        available = result == account::CUpdateCheck::kOk && needed ? 1 : 0;
        return result;
    }
    int StartUpgrade(int mode) override { return m_check.StartUpgrade(mode); }

private:
    account::CUpdateCheck m_check;
};

// The image view's cloud photos: full-size files of the open drive's mirror, one download
// listener per view layer.
class DownloadProgress : public online::IDriveDownloadListener {
public:
    void OnDownloadProgress(int state, const std::u16string&, int64_t total, int64_t done) override
    {
        // A new listener starts with an empty function, and calling an empty std::function throws.
        if (progress)
            progress(state, total, done);
    }
    CloudPhotoSource::Progress progress;
};

// Keyed by the address of the view layer, which is only compared and never dereferenced. The map
// owns the listeners while the drive is given bare pointers to them, so an entry may go only
// through the forget callback below.
std::map<const void*, std::unique_ptr<DownloadProgress>>& DownloadListeners()
{
    static std::map<const void*, std::unique_ptr<DownloadProgress>> listeners;
    return listeners;
}

// Tests the drive alone, without the login state that ViewerStoviaDrive::OpenDrive also asks for.
online::ICloudDrive* OpenDriveForPhotos()
{
    online::ICloudDrive* drive = account::OpenedCloudDrive();
    return drive && drive->IsOpen() ? drive : nullptr;
}

CloudPhotoSource ImageViewCloudSource()
{
    CloudPhotoSource source;
    source.fullSizePath = [](const std::u16string& path) {
        online::ICloudDrive* drive = OpenDriveForPhotos();
        return drive ? drive->FullSizePath(path) : std::u16string();
    };
    source.download = [](const std::u16string& thumb, const void* owner, CloudPhotoSource::Progress progress) {
        online::ICloudDrive* drive = OpenDriveForPhotos();
        if (!drive)
            return false;
        // Indexing adds an empty entry for a new owner, which is filled below; a known owner keeps
        // its listener.
        std::unique_ptr<DownloadProgress>& listener = DownloadListeners()[owner];
        if (!listener)
            listener = std::make_unique<DownloadProgress>();
        // Set before the download starts so that its first report finds the callback. A second
        // download by the same owner replaces it, and later reports of the first then reach the
        // new callback too.
        listener->progress = std::move(progress);
        return drive->DownloadFullSize(thumb, listener.get());
    };
    source.forget = [](const void* owner) {
        auto found = DownloadListeners().find(owner);
        if (found == DownloadListeners().end())
            return;
        // IsOpen is not asked here, since a drive that has closed may still hold the pointer. The
        // drive must drop it before the erase below destroys the listener.
        if (online::ICloudDrive* drive = account::OpenedCloudDrive())
            drive->ForgetDownloadListener(found->second.get());
        DownloadListeners().erase(found);
    };
    return source;
}

// Whether a path lies in the open drive's mirror: the module's one rule, for every window that
// asks (the list's toolbar, the information view).
bool IsOnOpenDrive(const std::u16string& path)
{
    online::ICloudDrive* drive = OpenDriveForPhotos();
    return drive && drive->IsInCacheFolder(path);
}

CloudPathRules InfoViewCloudRules()
{
    CloudPathRules rules;
    rules.isInCacheFolder = IsOnOpenDrive;
    rules.toDisplayPath = [](const std::u16string& path) {
        online::ICloudDrive* drive = OpenDriveForPhotos();
        // With no open drive the path is shown as it is.
        return drive ? drive->ToDisplayPath(path) : path;
    };
    return rules;
}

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
    auto manager = std::make_unique<ViewerLoginManager>();
    manager->Manager().AddLoginListener(&PaneListener());
    // Must come before the move below, which leaves `manager` null. Moving the unique_ptr does not
    // move the object, so the reference kept by the drive stays good.
    SetStoviaDrive(std::make_unique<ViewerStoviaDrive>(manager->Manager()));
    SetLoginManager(std::move(manager));
    SetSavedLoginStore(&SavedStore());
    SetClickCodeSender([](int kind, int entry) { account::CTallyoManager::GetInstance().Send(kind, entry); });
    importsend::InstallCloudBackup();
    SetCloudPhotoSource(ImageViewCloudSource());
    SetCloudCacheFolderTest(IsOnOpenDrive);
    SetCloudPathRules(InfoViewCloudRules());
}

// Undoes the installation with the users of the drive first and the drive itself last.
void RemoveAccountServices()
{
    SetCloudPathRules({});
    SetCloudCacheFolderTest({});
    SetCloudPhotoSource({});
    importsend::RemoveCloudBackup();
    SetClickCodeSender({});
    SetSavedLoginStore(nullptr);
    // Dropped before the login manager, to which it holds a reference.
    SetStoviaDrive(nullptr);
    SetLoginManager(nullptr);
    account::CloseProcessCloudDrive();
}

} // namespace viewer
