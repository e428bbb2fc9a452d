/*
 * Checks that a login text is handed to and taken from verified programs of the suite only. The
 * fixture installs a fake login manager and opens a second window in the test's own process that
 * has the viewer's window class but does not pass as a peer. The tests push login messages through
 * LoginShareHandlers and ProgramBroadcaster in both directions. A text that leaks out shows in the
 * WM_COPYDATA count of PeerProc, one wrongly taken in shows in the fake's applied list.
 */
#include "common/settings/CZPRegData.h"
#include "core/login/LoginSharing.h"
#include "ViewerTestSupport.h"
#include "winusermsg.h"

#include <gtest/gtest.h>

using namespace viewer;

using namespace common;

namespace {

using namespace viewertest;

// A signed-in login, as the account part would keep it.
class FakeLogin : public ILoginManager {
public:
    bool IsSignedIn() override { return signedIn; }
    std::u16string GetSharedLoginText() override { return u"SID=secret"; }
    std::u16string GetUserId() override { return u"kim"; }
    // Only records the text and leaves signedIn as it was, so a test tells an accepted login by
    // the applied list alone.
    int ApplySharedLogin(const std::u16string& text) override
    {
        applied.push_back(text);
        return 1;
    }
    void NotifyListeners(int) override { }
    void Logout(int) override { signedIn = false; }

    // Starts signed in, so there is a login to leak. Tests of the receiving side set it to false
    // first, because a viewer that is signed in takes no login anyway and an empty applied list
    // would prove nothing.
    bool signedIn { true };
    std::vector<std::u16string> applied;
};

// Global because a window procedure is a plain function without access to the fixture; SetUp sets
// it back to zero for each test.
int g_copyDataSeen = 0;

LRESULT CALLBACK PeerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA)
        ++g_copyDataSeen;
    return DefWindowProcW(window, message, wParam, lParam);
}

class LoginSharingTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        auto login = std::make_unique<FakeLogin>();
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        m_login = login.get();
        SetLoginManager(std::move(login));
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PeerProc;
        wc.lpszClassName = u"VeloraGlimmora";
        RegisterClassExW(&wc);
        m_frame = MakeTestWindow();
        // A window of the viewer's class in a program that is not one of the suite's.
        m_foreign
            = CreateWindowExW(0, u"VeloraGlimmora", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        g_copyDataSeen = 0;
    }
    void TearDown() override
    {
        DestroyWindow(m_foreign);
        DestroyWindow(m_frame);
        SetLoginManager(nullptr);
        ViewerTest::TearDown();
    }

    FakeLogin* m_login { nullptr };
    HWND m_frame { nullptr };
    HWND m_foreign { nullptr };
};

TEST_F(LoginSharingTest, AWindowOfTheRightClassInAnotherProgramIsNoPeer)
{
    // The window class alone satisfies the plain check; the same window fails once the second
    // argument is true.
    EXPECT_TRUE(IsSuiteMainWindow(m_foreign));
    EXPECT_FALSE(IsSuiteMainWindow(m_foreign, true));
    EXPECT_FALSE(IsVerifiedSuitePeer(m_foreign));
    EXPECT_FALSE(IsVerifiedSuitePeer(m_frame));
}

TEST_F(LoginSharingTest, TheLoginGoesOnlyToVerifiedPeers)
{
    LoginShareHandlers handlers(m_frame, nullptr);
    // The lParam names the window that wants the login. WM_COPYDATA is sent and not posted, so the
    // count is final when the call returns and no message loop is needed.
    handlers.OnLoginShareRequest(reinterpret_cast<LPARAM>(m_foreign));
    EXPECT_EQ(g_copyDataSeen, 0);
    ProgramBroadcaster::GetInstance().BroadcastLoginState(0, 2, u"SID=secret", m_frame, 0);
    EXPECT_EQ(g_copyDataSeen, 0);
    // The state change itself is no secret: the window still hears of it.
    MSG message {};
    ASSERT_TRUE(PeekMessageW(&message, m_foreign, WM_LOGIN_STATE, WM_LOGIN_STATE, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
    // Nobody verified to ask for a login.
    ProgramBroadcaster::GetInstance().RequestLoginFromOthers(m_frame, 1);
    EXPECT_FALSE(ProgramBroadcaster::GetInstance().RequestSent());
}

TEST_F(LoginSharingTest, ALoginTextFromANonPeerIsRefused)
{
    m_login->signedIn = false;
    LoginShareHandlers handlers(m_frame, nullptr);
    std::u16string buffer = u"SID=stolen";
    buffer.resize(kLoginTextChars, u'\0');
    // cbData counts bytes, two for each char16_t, and covers the zeros that pad the text to
    // kLoginTextChars.
    COPYDATASTRUCT data { 0, static_cast<DWORD>(buffer.size() * 2), buffer.data() };
    handlers.OnCopyData(reinterpret_cast<WPARAM>(m_foreign), &data);
    EXPECT_TRUE(m_login->applied.empty());
    MSG message {};
    // A login that was taken in would also leave this notice in the frame's queue.
    EXPECT_FALSE(PeekMessageW(&message, m_frame, WM_SHARED_LOGIN_APPLIED, WM_SHARED_LOGIN_APPLIED, PM_REMOVE));
}

// The foreign window is open during this test too, so it does not count as a running program.
TEST_F(LoginSharingTest, AStoredCookieIsErasedWhenNoOtherProgramRuns)
{
    m_login->signedIn = false;
    CZPRegData settings;
    settings.Load();
    settings.SetLoginCookie(u"SID=old");
    LoginShareHandlers handlers(m_frame, nullptr);
    handlers.OnAutoLogin(settings);
    EXPECT_TRUE(m_login->applied.empty());
    EXPECT_EQ(std::u16string(settings.GetLoginCookie()), u"");
    // A second settings object reads the store afresh, which shows that the cookie is gone there
    // and not just in the first object.
    CZPRegData reread;
    reread.Load();
    EXPECT_EQ(std::u16string(reread.GetLoginCookie()), u"");
}

} // namespace
