// The viewer's login between the suite's programs, against stand-in viewers and editors in
// other processes (copied into a folder of the test's as KelvoViewer and KelvoEditor) and one
// program of the right window class under another name.

#include "core/login/LoginSharing.h"
#include "OwnedDialogTest.h"
#include "SuitePeerProcess.h"

#include "common/settings/CZPRegData.h"
#include "common/windows/SuiteWindows.h"
#include "userchannel.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace viewer;

using namespace common;

namespace {

using glimmora::test::SuitePeerProcess;
using glimmora::test::WindowText;

class FakeLogin : public ILoginManager {
public:
    bool IsSignedIn() override { return signedIn; }
    std::u16string GetSharedLoginText() override { return text; }
    std::u16string GetUserId() override { return signedIn ? u"kim" : u""; }
    int ApplySharedLogin(const std::u16string& shared) override
    {
        applied.push_back(shared);
        signedIn = true;
        text = shared;
        return 1;
    }
    void NotifyListeners(int flag) override { notified.push_back(flag); }
    void Logout(int notify) override
    {
        logouts.push_back(notify);
        signedIn = false;
        // What the account part does on a logout: every program window hears of it, this one too.
        if (notify)
            ProgramBroadcaster::GetInstance().BroadcastLoginState(1, 2, u"", nullptr, 0);
    }

    bool signedIn { false };
    std::u16string text;
    std::vector<std::u16string> applied;
    std::vector<int> notified;
    std::vector<int> logouts;
};

LoginShareHandlers* g_handlers = nullptr;

// The viewer frame as far as the login goes: it hands the login messages on.
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_handlers) {
        switch (message) {
        case WM_COPYDATA: return g_handlers->OnCopyData(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case WM_LOGIN_STATE: return g_handlers->OnLoginStateBroadcast(wParam);
        case WM_LOGOUT_REQUEST: return g_handlers->OnLogoutAnswer(wParam);
        case WM_LOGIN_SHARE_REQUEST: return g_handlers->OnLoginShareRequest(lParam);
        case WM_SHARED_LOGIN_APPLIED: return g_handlers->OnSharedLoginApplied(wParam);
        default: break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindowOfClass(LPCWSTR cls, WNDPROC proc)
{
    // Other tests of this program may have registered the class already.
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = cls;
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(
        0, cls, u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    if (window && proc)
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
    return window;
}

class LoginFanOutTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        OwnedDialogTest::SetUp();
        win32::ResetRegistryForTests();
        ASSERT_TRUE(user::JoinChannel());
        auto login = std::make_unique<FakeLogin>();
        m_login = login.get();
        SetLoginManager(std::move(login));
        m_suite = root() / "suite";
        SetLoginPeerFolder(m_suite.string());
        m_frame = MakeWindowOfClass(kViewerWindowClass, FrameProc);
        ASSERT_NE(m_frame, nullptr);
        m_handlers = std::make_unique<LoginShareHandlers>(m_frame, [this](const std::u16string& id) {
            m_shown.push_back(id);
        });
        g_handlers = m_handlers.get();
    }
    void TearDown() override
    {
        g_handlers = nullptr;
        for (SuitePeerProcess* p : { &m_viewer, &m_editor, &m_impostor })
            p->Stop();
        DestroyWindow(m_frame);
        m_handlers.reset();
        SetLoginPeerFolder("");
        SetLoginManager(nullptr);
        user::LeaveChannel();
        win32::ResetRegistryForTests();
        OwnedDialogTest::TearDown();
    }
    void StartPeers(const std::string& viewerLogin = {})
    {
        ASSERT_TRUE(m_viewer.Start(SUITE_TESTPEER, m_suite, "KelvoViewer", "VeloraGlimmora", viewerLogin));
        ASSERT_TRUE(m_editor.Start(SUITE_TESTPEER, m_suite, "KelvoEditor", "VeloraBrushwell"));
        ASSERT_TRUE(m_impostor.Start(SUITE_TESTPEER, m_suite, "Impostor", "VeloraGlimmora", "SID=planted"));
    }
    static void Pump()
    {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }
    // The report lines of `peer` that start with `prefix`, once `marker` (its last expected
    // line) has come.
    static std::vector<std::string> Lines(SuitePeerProcess& peer, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& line : peer.Seen())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    std::string FrameId() const { return std::to_string(reinterpret_cast<uintptr_t>(m_frame)); }

    FakeLogin* m_login { nullptr };
    std::filesystem::path m_suite;
    HWND m_frame { nullptr };
    std::unique_ptr<LoginShareHandlers> m_handlers;
    std::vector<std::u16string> m_shown;
    SuitePeerProcess m_viewer, m_editor, m_impostor;
};

// A sign-in here hands the login to the other viewer and the editor and tells every program
// window; a logout tells every window, this one included, which signs out too.
TEST_F(LoginFanOutTest, ASignInReachesBothProgramsAndALogoutEveryWindow)
{
    StartPeers();
    m_login->signedIn = true;
    m_login->text = u"SID=abc; UID=kim";
    ProgramBroadcaster::GetInstance().BroadcastLoginState(0, 2, m_login->text, m_frame, 0);
    for (SuitePeerProcess* peer : { &m_viewer, &m_editor }) {
        const auto copy = peer->WaitFor("copy ");
        ASSERT_TRUE(copy.has_value());
        EXPECT_EQ(*copy, FrameId() + " 0 SID=abc; UID=kim");
        // The login first, then the notice.
        EXPECT_EQ(peer->WaitFor("state "), "0 0");
    }
    EXPECT_EQ(m_impostor.WaitFor("state "), "0 0") << "the state is no secret";
    EXPECT_TRUE(Lines(m_impostor, "copy ").empty()) << "the login is";
    Pump();
    EXPECT_TRUE(m_login->logouts.empty());

    m_login->Logout(1);
    Pump();
    for (SuitePeerProcess* peer : { &m_viewer, &m_editor, &m_impostor })
        EXPECT_EQ(peer->WaitFor("state "), "1 0");
    EXPECT_FALSE(m_login->signedIn);
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.back(), u"") << "the frame heard of it and cleared its user";
    EXPECT_EQ(m_login->logouts, std::vector<int> { 1 }) << "no second logout once signed out";
}

// A viewer that starts signed out asks one verified program, which hands its login over while
// the request is being sent; the frame then tells its listeners and shows the user.
TEST_F(LoginFanOutTest, AViewerStartingSignedOutTakesTheLoginOfOneRunningProgram)
{
    ASSERT_TRUE(m_impostor.Start(SUITE_TESTPEER, m_suite, "Impostor", "VeloraGlimmora", "SID=planted"));
    ASSERT_TRUE(m_viewer.Start(SUITE_TESTPEER, m_suite, "KelvoViewer", "VeloraGlimmora", "SID=abc; UID=kim"));
    ProgramBroadcaster::GetInstance().RequestLoginFromOthers(m_frame, 0);
    EXPECT_TRUE(ProgramBroadcaster::GetInstance().RequestSent());
    EXPECT_EQ(m_viewer.WaitFor("asked "), FrameId());
    Pump();
    EXPECT_EQ(m_login->applied, std::vector<std::u16string> { u"SID=abc; UID=kim" });
    EXPECT_EQ(m_login->notified, std::vector<int> { 1 });
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.back(), u"kim");
    EXPECT_TRUE(Lines(m_impostor, "asked ").empty()) << "only verified programs are asked";

    // Signed in now: a second request is answered with the login, and a login handed over
    // meanwhile is not taken.
    m_login->applied.clear();
    PostMessageW(m_viewer.Window(), glimmora::test::kPeerHandLogin, 0, reinterpret_cast<LPARAM>(m_frame));
    for (int i = 0; i < 20000 && !m_viewer.WaitFor("handed ", 0); ++i) {
        Pump();
        usleep(1000);
    }
    Pump();
    EXPECT_TRUE(m_login->applied.empty());
}

// With an editor running, the logout first asks the editors; without one it signs out at once.
TEST_F(LoginFanOutTest, ALogoutAsksTheEditorsFirst)
{
    ASSERT_TRUE(m_viewer.Start(SUITE_TESTPEER, m_suite, "KelvoViewer", "VeloraGlimmora"));
    m_login->signedIn = true;
    LogoutShared(m_frame);
    EXPECT_EQ(m_login->logouts, std::vector<int> { 1 }) << "no editor: signed out at once";

    ASSERT_TRUE(m_editor.Start(SUITE_TESTPEER, m_suite, "KelvoEditor", "VeloraBrushwell"));
    m_login->signedIn = true;
    m_login->logouts.clear();
    LogoutShared(m_frame);
    EXPECT_EQ(m_editor.WaitFor("items "), "0") << "the editor is asked";
    EXPECT_TRUE(m_login->logouts.empty()) << "until it answers";
    EXPECT_TRUE(Lines(m_viewer, "items ").empty()) << "viewers are not asked";
}

// The editor's answer: photos being edited bring the question; yes brings the (minimised)
// editor back and keeps the login, cancel keeps it, no signs out; no photos sign out unasked.
TEST_F(LoginFanOutTest, TheEditorsAnswerDecidesTheLogout)
{
    struct Case {
        const char* name;
        WPARAM editing;
        int button; // 0: no question expected
        bool signedInAfter;
        bool editorRestored;
    };
    const Case cases[] = {
        { "editing, yes: the editor comes back", 1, IDYES, true, true },
        { "editing, cancel", 1, IDCANCEL, true, false },
        { "editing, no", 1, IDNO, false, false },
        { "nothing edited", 0, 0, false, false },
    };
    HWND editor = MakeWindowOfClass(kEditorWindowClass, nullptr);
    ASSERT_NE(editor, nullptr);
    LoginShareHandlers asking(owner, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowWindow(editor, SW_MINIMIZE);
        ASSERT_TRUE(IsIconic(editor));
        m_login->signedIn = true;
        int asked = 0;
        std::u16string caption;
        steps.push_back([&](HWND box) {
            ++asked;
            caption = WindowText(box);
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        });
        asking.OnLogoutAnswer(c.editing);
        EXPECT_EQ(asked, c.button ? 1 : 0);
        if (c.button)
            EXPECT_EQ(caption, u"Velora 로그아웃");
        steps.clear();
        EXPECT_EQ(m_login->signedIn, c.signedInAfter);
        EXPECT_EQ(!IsIconic(editor), c.editorRestored);
    }
    DestroyWindow(editor);
}

// The stored login is taken again while another program of the suite runs; a program of the
// right class that is not one of the suite's does not count, and the cookie is erased.
TEST_F(LoginFanOutTest, TheStoredLoginIsReusedOnlyWhileASuiteProgramRuns)
{
    ASSERT_TRUE(m_impostor.Start(SUITE_TESTPEER, m_suite, "Impostor", "VeloraBrushwell"));
    CZPRegData settings;
    settings.Load();
    settings.SetLoginCookie(u"SID=old");
    m_handlers->OnAutoLogin(settings);
    EXPECT_TRUE(m_login->applied.empty());
    EXPECT_EQ(std::u16string(settings.GetLoginCookie()), u"");

    ASSERT_TRUE(m_editor.Start(SUITE_TESTPEER, m_suite, "KelvoEditor", "VeloraBrushwell"));
    settings.SetLoginCookie(u"SID=old");
    m_handlers->OnAutoLogin(settings);
    EXPECT_EQ(m_login->applied, std::vector<std::u16string> { u"SID=old" });
    EXPECT_EQ(m_login->notified, std::vector<int> { 1 });
    ASSERT_FALSE(m_shown.empty());
    EXPECT_EQ(m_shown.back(), u"kim");
    EXPECT_EQ(std::u16string(settings.GetLoginCookie()), u"SID=old");
}

} // namespace
