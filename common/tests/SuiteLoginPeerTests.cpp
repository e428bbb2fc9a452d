// The login between programs of the suite, against stand-in programs in other processes: the
// login goes to and is taken from verified suite windows only (the right program name in the
// suite's folder), never from a window that only has the right class.

#include "common/windows/SuiteWindows.h"
#include "common/windows/WindowUtil.h"
#include "SuitePeerProcess.h"
#include "TempEnv.h"
#include "userchannel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace common;

namespace {

using glimmora::test::SuitePeerProcess;

std::string g_peerSuiteFolder;
std::vector<std::u16string> g_peerLogins; // what ReceiveSuiteLogin gave, per WM_COPYDATA

LRESULT CALLBACK PeerTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        g_peerLogins.push_back(ReceiveSuiteLogin(wParam, reinterpret_cast<const COPYDATASTRUCT*>(lParam), g_peerSuiteFolder));
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class SuiteLoginPeers : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = PeerTestProc;
            wc.lpszClassName = u"SuiteLoginPeerTest";
            ASSERT_NE(RegisterClassExW(&wc), 0);
            registered = true;
        }
        g_peerLogins.clear();
        suite = root() / "suite";
        g_peerSuiteFolder = suite.string();
        ASSERT_TRUE(user::JoinChannel());
        own = CreateWindowExW(0, u"SuiteLoginPeerTest", u"own", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
            nullptr, nullptr);
        ASSERT_NE(own, nullptr);
        ASSERT_TRUE(viewer.Start(SUITE_TESTPEER, suite, "KelvoViewer", "VeloraGlimmora", "SID=abc; UID=kim"));
        ASSERT_TRUE(editor.Start(SUITE_TESTPEER, suite, "KelvoEditor", "VeloraBrushwell", "not a cookie"));
        // The right class, but another program in the suite's folder, and the viewer elsewhere.
        ASSERT_TRUE(impostor.Start(SUITE_TESTPEER, suite, "Impostor", "VeloraGlimmora", "SID=planted"));
        ASSERT_TRUE(elsewhere.Start(SUITE_TESTPEER, root() / "other", "KelvoViewer", "VeloraGlimmora", "SID=planted"));
    }
    void TearDown() override
    {
        for (SuitePeerProcess* p : { &viewer, &editor, &impostor, &elsewhere })
            p->Stop();
        DestroyWindow(own);
        user::LeaveChannel();
    }
    // Runs this window's messages until `count` logins came or the peers' lines say no more will.
    void PumpUntilLogins(size_t count)
    {
        for (int i = 0; i < 2000 && g_peerLogins.size() < count; ++i) {
            PumpMessages();
            usleep(1000);
        }
    }
    static bool GotCopy(SuitePeerProcess& peer)
    {
        for (const std::string& line : peer.Seen())
            if (line.rfind("copy ", 0) == 0)
                return true;
        return false;
    }

    std::filesystem::path suite;
    HWND own { nullptr };
    SuitePeerProcess viewer, editor, impostor, elsewhere;
};

TEST_F(SuiteLoginPeers, ABroadcastHandsTheLoginOnlyToVerifiedPrograms)
{
    const std::string ownId = std::to_string(reinterpret_cast<uintptr_t>(own));
    BroadcastLoginChange(0, SuiteTargetBoth, u"SID=secret; UID=kim", own, 0, suite.string());
    // The login is sent (and handled) before the notice is posted, so a window's notice line
    // comes after any login it was given.
    EXPECT_EQ(viewer.WaitFor("copy "), ownId + " 0 SID=secret; UID=kim");
    EXPECT_EQ(viewer.WaitFor("state "), "0 0");
    EXPECT_EQ(editor.WaitFor("copy "), ownId + " 0 SID=secret; UID=kim");
    EXPECT_EQ(editor.WaitFor("state "), "0 0");
    for (SuitePeerProcess* p : { &impostor, &elsewhere }) {
        EXPECT_EQ(p->WaitFor("state "), "0 0") << "the notice carries nothing";
        EXPECT_FALSE(GotCopy(*p));
    }

    // A text that is not a login goes nowhere; the notice still does.
    BroadcastLoginChange(0, SuiteTargetViewer, u"SID=a\r\nSet-Cookie: x=y", own, 0, suite.string());
    EXPECT_EQ(viewer.WaitFor("state "), "0 0");
    EXPECT_FALSE(editor.WaitFor("state ", 200)) << "an editor is not in the viewers' target";
    size_t copies = 0;
    for (const std::string& line : viewer.Seen())
        copies += line.rfind("copy ", 0) == 0;
    EXPECT_EQ(copies, 1u);
}

TEST_F(SuiteLoginPeers, ALoginRequestIsAnsweredOnlyToAVerifiedAsker)
{
    EXPECT_TRUE(SendLoginToSuiteWindow(editor.Window(), own, u"SID=secret", suite.string()));
    EXPECT_EQ(editor.WaitFor("copy "), std::to_string(reinterpret_cast<uintptr_t>(own)) + " 0 SID=secret");
    EXPECT_FALSE(SendLoginToSuiteWindow(impostor.Window(), own, u"SID=secret", suite.string()));
    EXPECT_FALSE(SendLoginToSuiteWindow(elsewhere.Window(), own, u"SID=secret", suite.string()));
    EXPECT_FALSE(SendLoginToSuiteWindow(viewer.Window(), own, u"SID=a\nb=c", suite.string()));
    EXPECT_FALSE(SendLoginToSuiteWindow(nullptr, own, u"SID=secret", suite.string()));
    // Nothing reached the refused ones: a later login to the viewer is its first.
    EXPECT_TRUE(SendLoginToSuiteWindow(viewer.Window(), own, u"SID=second", suite.string()));
    EXPECT_EQ(viewer.WaitFor("copy "), std::to_string(reinterpret_cast<uintptr_t>(own)) + " 0 SID=second");
    EXPECT_FALSE(GotCopy(impostor));
    EXPECT_FALSE(GotCopy(elsewhere));

    // The request itself goes only to a verified window; both verified peers count.
    EXPECT_TRUE(RequestLoginFromSuite(own, 1, suite.string()));
    bool asked = false;
    for (SuitePeerProcess* p : { &viewer, &editor })
        asked = asked || p->WaitFor("asked ", 500).has_value();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(impostor.WaitFor("asked ", 0));
    EXPECT_FALSE(elsewhere.WaitFor("asked ", 0));
}

TEST_F(SuiteLoginPeers, OnlyALoginFromAVerifiedProgramIsTaken)
{
    struct Case {
        SuitePeerProcess* peer;
        std::u16string taken;
    };
    const Case cases[] = {
        { &viewer, u"SID=abc; UID=kim" },
        { &editor, u"" }, // verified, but its text is no login
        { &impostor, u"" },
        { &elsewhere, u"" },
    };
    for (const Case& c : cases) {
        g_peerLogins.clear();
        PostMessageW(c.peer->Window(), glimmora::test::kPeerHandLogin, 0, reinterpret_cast<LPARAM>(own));
        PumpUntilLogins(1);
        ASSERT_EQ(g_peerLogins.size(), 1u);
        EXPECT_EQ(g_peerLogins[0], c.taken);
    }
}

} // namespace
