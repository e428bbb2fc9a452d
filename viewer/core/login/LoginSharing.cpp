/*
 * Passes one login between the suite's main windows and holds the process-wide login manager that
 * everything here works through. Windows are found by their class names; calls that carry login
 * text also pass the peer folder to the shared channel functions. A login arriving by WM_COPYDATA
 * is applied first and announced afterwards by a posted message, which OnSharedLoginApplied turns
 * into listener calls and the displayed user id. A logout with an editor running takes two steps:
 * LogoutShared posts the question, and OnLogoutAnswer signs out later.
 */
#include "core/login/LoginSharing.h"

#include "common/settings/CZPRegData.h"
#include "common/windows/SuiteWindows.h"
#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "winuserdlg.h"
#include "winusermsg.h"
#include "winutf.h"

#include <vector>

namespace viewer {

using namespace common;

namespace {

constexpr LPCWSTR kViewerClass = u"VeloraGlimmora";
constexpr LPCWSTR kEditorClass = u"VeloraBrushwell";

std::vector<HWND> SuiteWindows(bool editorOnly)
{
    std::vector<HWND> windows;
    struct Context {
        std::vector<HWND>* windows;
        bool editorOnly;
    } context { &windows, editorOnly };
    // EnumWindows calls back before it returns, so the context can live on the stack and point to
    // the local vector. The callback has no captures, which lets it convert to a plain function
    // pointer; its data travels through the LPARAM.
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Context*>(param);
            if (IsSuiteMainWindow(window, c->editorOnly))
                c->windows->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
    return windows;
}

std::unique_ptr<ILoginManager>& Manager();

std::string& PeerFolder()
{
    // Stays empty until SetLoginPeerFolder is called; it is read afresh for each call to the
    // channel, so a change takes effect at once.
    static std::string folder;
    return folder;
}

void BringEditorForward()
{
    HWND editor = FindWindowW(kEditorClass, nullptr);
    if (!editor)
        return;
    if (::IsIconic(editor))
        ::ShowWindow(editor, SW_RESTORE);
    else
        ::SetForegroundWindow(editor);
}

// With a photo open in the editor the user may keep it (the editor comes forward), log out
// anyway, or cancel; true to go on with the logout.
bool ConfirmLogoutWhileEditing(HWND owner)
{
    const int answer = MessageBoxW(owner,
        u"편집 중인 Stovia 사진이 있습니다.\n로그아웃 하시면 편집 중인 사진이 저장되지 않습니다.\n편집기에서 "
        u"사진을 저장하시고 로그아웃 하시겠습니까?",
        u"Velora 로그아웃", MB_ICONQUESTION | MB_YESNOCANCEL);
    if (answer == IDYES)
        BringEditorForward();
    return answer == IDNO;
}

std::unique_ptr<ILoginManager>& Manager()
{
    // Starts with the signed-out manager, and SetLoginManager replaces null with another one, so
    // the pointer is never null and GetLoginManager can dereference it unchecked.
    static std::unique_ptr<ILoginManager> manager = std::make_unique<SignedOutLoginManager>();
    return manager;
}

} // namespace

ILoginManager& GetLoginManager()
{
    return *Manager();
}

void LogoutShared(HWND frame)
{
    // An editor answers the request with whether it holds photos being edited; the frame then
    // asks before signing out (CMainFrame::OnLogoutRequest), so edits are not lost unasked.
    if (SuiteWindows(true).empty())
        GetLoginManager().Logout(1);
    else
        ProgramBroadcaster::GetInstance().PostLogoutRequestToEditors(frame);
}

void SetLoginManager(std::unique_ptr<ILoginManager> manager)
{
    // The assignment destroys the previous manager. A reference obtained earlier from
    // GetLoginManager must not be used after this.
    Manager() = manager ? std::move(manager) : std::make_unique<SignedOutLoginManager>();
}

void SetLoginPeerFolder(const std::string& folder)
{
    PeerFolder() = folder;
}

bool IsSuiteMainWindow(HWND window, bool editorOnly)
{
    WCHAR name[260] {};
    if (!window || GetClassNameW(window, name, 260) <= 0)
        return false;
    // The whole class name is compared, so a class that merely begins with one of the names does
    // not match.
    const std::u16string_view text(name);
    return text == kEditorClass || (!editorOnly && text == kViewerClass);
}

bool IsVerifiedSuitePeer(HWND window, bool editorOnly)
{
    return IsVerifiedSuiteWindow(window, editorOnly, PeerFolder());
}

ProgramBroadcaster& ProgramBroadcaster::GetInstance()
{
    static ProgramBroadcaster instance;
    return instance;
}

void ProgramBroadcaster::RequestLoginFromOthers(HWND requester, int mode)
{
    // Overwritten on each call, so RequestSent reports the latest request only.
    m_requestSent = RequestLoginFromSuite(requester, mode, PeerFolder());
}

void ProgramBroadcaster::PostLogoutRequestToEditors(HWND requester)
{
    // Posting does not wait for the editors. The requester travels in the LPARAM so that an editor
    // knows which window to answer.
    for (HWND window : SuiteWindows(true))
        PostMessageW(window, WM_LOGOUT_REQUEST, 0, reinterpret_cast<LPARAM>(requester));
}

void ProgramBroadcaster::BroadcastLoginState(
    int state, int kind, const std::u16string& text, HWND skip, int includeSender)
{
    BroadcastLoginChange(state, kind, text, skip, includeSender, PeerFolder());
}

LoginShareHandlers::LoginShareHandlers(HWND frame, UserTextSink showUser)
    : m_frame(frame)
    , m_showUser(std::move(showUser))
{
}

LRESULT LoginShareHandlers::OnLoginShareRequest(LPARAM requester)
{
    ILoginManager& login = GetLoginManager();
    if (login.IsSignedIn())
        SendLoginToSuiteWindow(reinterpret_cast<HWND>(requester), m_frame, login.GetSharedLoginText(), PeerFolder());
    return 0;
}

LRESULT LoginShareHandlers::OnCopyData(WPARAM sender, const COPYDATASTRUCT* data)
{
    ILoginManager& login = GetLoginManager();
    if (login.IsSignedIn())
        return 0;
    std::u16string text = ReceiveSuiteLogin(sender, data, PeerFolder());
    if (text.empty())
        return 0;
    const int applied = login.ApplySharedLogin(text);
    // The copy for LastAccepted has to be taken before the next step overwrites the text with
    // zeros.
    if (applied)
        m_accepted = text;
    std::fill(text.begin(), text.end(), u'\0');
    // Posted, not called directly: the sender of WM_COPYDATA is blocked until this handler
    // returns, so listeners and display are updated afterwards. A failed takeover is posted too,
    // with 0.
    PostMessageW(m_frame, WM_SHARED_LOGIN_APPLIED, applied ? 1 : 0, 0);
    return 0;
}

LRESULT LoginShareHandlers::OnSharedLoginApplied(WPARAM applied)
{
    ILoginManager& login = GetLoginManager();
    // After a failed takeover the viewer is normally still signed out, and nothing is announced.
    if (!login.IsSignedIn())
        return 0;
    login.NotifyListeners(applied != 0 ? 1 : 0);
    if (m_showUser)
        m_showUser(login.GetUserId());
    return 0;
}

LRESULT LoginShareHandlers::OnLoginStateBroadcast(WPARAM state)
{
    ILoginManager& login = GetLoginManager();
    if (state != 0) {
        if (m_showUser)
            m_showUser(u"");
        // A repeated signed-out broadcast clears the displayed user again but does not log out
        // twice.
        if (login.IsSignedIn())
            login.Logout(1);
        return 0;
    }
    if (m_showUser)
        m_showUser(login.GetUserId());
    return 0;
}

LRESULT LoginShareHandlers::OnLogoutAnswer(WPARAM editing)
{
    if (editing == 1 && !ConfirmLogoutWhileEditing(m_frame))
        return 0;
    ILoginManager& login = GetLoginManager();
    // Several editors may answer one request; once an answer has signed out, later ones find
    // nothing to do here.
    if (login.IsSignedIn())
        login.Logout(1);
    return 0;
}

LRESULT LoginShareHandlers::OnEventNotice(const CZPRegData& settings)
{
    if (settings.GetInstallEvent() != 0)
        GetLoginManager().ShowEventNotice();
    return 0;
}

LRESULT LoginShareHandlers::OnAutoLogin(CZPRegData& settings)
{
    ILoginManager& login = GetLoginManager();
    const std::u16string cookie = settings.GetLoginCookie();
    // Leaves the stored cookie as it is, because it is erased only further down.
    if (cookie.empty() || login.IsSignedIn())
        return 0;
    bool others = false;
    for (HWND window : SuiteWindows(false)) {
        // The enumeration also finds this viewer's own frame, which must not count as another
        // running program.
        if (window != m_frame && IsVerifiedSuitePeer(window))
            others = true;
    }
    if (others && IsSuiteLoginText(cookie)) {
        login.ApplySharedLogin(cookie);
        login.NotifyListeners(1);
        if (m_showUser)
            m_showUser(login.GetUserId());
        return 0;
    }
    settings.SetLoginCookie(u"");
    settings.Save(0);
    return 0;
}

} // namespace viewer
