#pragma once

// One portal login between the running viewer and editor windows: the messages the suite's
// main windows exchange, the process-wide sender, and the viewer frame's handlers.
//
// The login text is a credential. It goes only to verified suite peers: main windows of the
// two programs' classes, in processes of the same user (the window channel checks the peer's
// uid) that run one of the suite's programs from this installation. Text received is taken
// only from such a peer and only when it reads as a cookie header value (no line breaks).

#include "wintypes.h"
#include "winuser.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace common { class CZPRegData; }

namespace viewer {

constexpr UINT WM_VIEWER_REFRESH = 37768;
constexpr UINT WM_LOGIN_STATE = 37769;
constexpr UINT WM_LOGOUT_REQUEST = 37770;
constexpr UINT WM_LOGIN_SHARE_REQUEST = 37771;
constexpr UINT WM_SHARED_LOGIN_APPLIED = 37774;
constexpr UINT WM_AUTO_LOGIN = 4026;
constexpr int kLoginTextChars = 4096;

// The folder whose KelvoViewer and KelvoEditor count as verified peers; empty (the default):
// this program's own folder. The login tests run their stand-in peers from a folder of theirs.
void SetLoginPeerFolder(const std::string& folder);

// A main window of the viewer ("VeloraGlimmora") or the editor ("VeloraBrushwell").
bool IsSuiteMainWindow(HWND window, bool editorOnly = false);
// A suite main window whose process runs KelvoViewer or KelvoEditor from this program's folder.
bool IsVerifiedSuitePeer(HWND window, bool editorOnly = false);

// The portal login as the account part keeps it. Until the program installs that part, the
// viewer has none: signed out, and a shared login cannot be taken over.
class ILoginManager {
public:
    virtual ~ILoginManager() = default;
    virtual bool IsSignedIn() = 0;
    virtual std::u16string GetSharedLoginText() = 0;
    virtual std::u16string GetUserId() = 0;
    // 1 when the login was taken over.
    virtual int ApplySharedLogin(const std::u16string& text) = 0;
    virtual void NotifyListeners(int flag) = 0;
    virtual void Logout(int notify) = 0;
    // Runs a login over `owner` (the login dialog); 1 when signed in. Without the account
    // part there is no login to run.
    virtual int Login(HWND owner)
    {
        (void)owner;
        return 0;
    }
    // A login can be run (the menus' log-in and log-out items are enabled).
    virtual bool CanLogin() { return false; }
    // The event notice after a login opened the cloud drive: its page opened in the user's
    // browser when one is running and this user may take part. Without the account part
    // there is no notice.
    virtual void ShowEventNotice() { }
    // The window that owns the cloud-drive notices (the local-computer pane); until one is set
    // sign-in events do not reach the listeners.
    virtual void SetOwnerWindow(HWND owner) { (void)owner; }
};
// No account part: never signed in, nothing can be taken over.
class SignedOutLoginManager : public ILoginManager {
public:
    bool IsSignedIn() override { return false; }
    std::u16string GetSharedLoginText() override { return {}; }
    std::u16string GetUserId() override { return {}; }
    int ApplySharedLogin(const std::u16string&) override { return 0; }
    void NotifyListeners(int) override { }
    void Logout(int) override { }
};

ILoginManager& GetLoginManager();
// Signs out; while an editor window runs, asks the editors first: each answers whether it
// holds photos being edited, and the frame asks the user before signing out when one does.
void LogoutShared(HWND frame);
void SetLoginManager(std::unique_ptr<ILoginManager> manager);

class ProgramBroadcaster {
public:
    static ProgramBroadcaster& GetInstance();

    // Asks the first other verified suite window for its login (mode 1 posts, else sends).
    void RequestLoginFromOthers(HWND requester, int mode);
    void PostLogoutRequestToEditors(HWND requester);
    // BroadcastLoginChange: state 0 (signed in) first hands `text` by WM_COPYDATA to every
    // verified peer but `skip`; then every suite window of the target kind (0 viewers, 1
    // editors, 2 both) is posted 37769 with the state, `skip` only when `includeSender` is set.
    void BroadcastLoginState(int state, int kind, const std::u16string& text, HWND skip, int includeSender);

    bool RequestSent() const { return m_requestSent; }

private:
    bool m_requestSent { false };
};

// The login messages as the viewer's main frame answers them.
class LoginShareHandlers {
public:
    using UserTextSink = std::function<void(const std::u16string& userId)>;

    LoginShareHandlers(HWND frame, UserTextSink showUser);

    // 37771: a signed-in viewer sends its login to the asking window, when it is a verified peer.
    LRESULT OnLoginShareRequest(LPARAM requester);
    // WM_COPYDATA: taken only while signed out, from a verified peer, when it reads as a cookie.
    LRESULT OnCopyData(WPARAM sender, const COPYDATASTRUCT* data);
    LRESULT OnSharedLoginApplied(WPARAM applied);
    LRESULT OnLoginStateBroadcast(WPARAM state);
    // 37770, an editor's answer to the logout request: with photos being edited (1) the user is
    // asked first; yes brings the editor forward and keeps the login, cancel keeps it, no signs
    // out. Any other answer signs out.
    LRESULT OnLogoutAnswer(WPARAM editing);
    // 4026: the stored cookie is reused only while another suite program runs; otherwise it
    // is erased (the login it came from ended with the last program).
    LRESULT OnAutoLogin(common::CZPRegData& settings);
    // 2026: the event notice, unless the user turned it off ("InstallEvent" 0).
    LRESULT OnEventNotice(const common::CZPRegData& settings);

    const std::u16string& LastAccepted() const { return m_accepted; }

private:
    HWND m_frame;
    UserTextSink m_showUser;
    std::u16string m_accepted;
};

} // namespace viewer
