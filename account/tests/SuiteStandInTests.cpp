// The suite stand-in (testpeer/) that the programs' login-sharing tests run: each report line
// and each message it takes from a test, checked here once, so that a fault in it cannot make
// those tests pass or fail for the wrong reason.

#include "SuitePeerProcess.h"
#include "TempEnv.h"
#include "common/windows/WindowUtil.h"
#include "userchannel.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using glimmora::test::SuitePeerProcess;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string text; // of a WM_COPYDATA, up to its NUL
    DWORD bytes; // of a WM_COPYDATA
};
std::vector<Received> g_received;

constexpr UINT kListChanged = 37768;
constexpr UINT kLoginChanged = 37769;
constexpr UINT kEditorItems = 37770;
constexpr UINT kLoginRequest = 37771;
constexpr LRESULT kCopyAnswer = 7;

LRESULT CALLBACK StandInTestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* chars = static_cast<const char16_t*>(data->lpData);
        const size_t units = data->cbData / sizeof(char16_t);
        g_received.push_back(
            { message, static_cast<WPARAM>(data->dwData), 0, std::u16string(chars, std::find(chars, chars + units, u'\0')),
                data->cbData });
        return kCopyAnswer;
    }
    case kLoginChanged:
    case kLoginRequest: g_received.push_back({ message, wParam, lParam, {}, 0 }); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

class SuiteStandIn : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        static const bool registered = [] {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = StandInTestProc;
            wc.lpszClassName = u"SuiteStandInTest";
            return RegisterClassExW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        g_received.clear();
        ASSERT_TRUE(user::JoinChannel());
        own = CreateWindowExW(
            0, u"SuiteStandInTest", u"own", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(own, nullptr);
        ownId = std::to_string(reinterpret_cast<uintptr_t>(own));
    }
    void TearDown() override
    {
        peer.Stop();
        DestroyWindow(own);
        user::LeaveChannel();
    }
    // Runs this window's messages until `done` or about `rounds` milliseconds.
    static void PumpUntil(const std::function<bool()>& done, int rounds = 5000)
    {
        for (int i = 0; i < rounds && !done(); ++i) {
            common::PumpMessages();
            usleep(1000);
        }
    }

    HWND own { nullptr };
    std::string ownId;
    SuitePeerProcess peer;
};

// Every message the stand-in reports comes as one line, in the order it came; each WaitFor takes
// the next line with its prefix, and Seen gives them all.
TEST_F(SuiteStandIn, ReportsEachMessageOnItsOwnLineInOrder)
{
    ASSERT_TRUE(peer.Start(SUITE_TESTPEER, root() / "suite", "KelvoViewer", "VeloraGlimmora"));
    HWND window = peer.Window();
    ASSERT_NE(window, nullptr);
    const std::string peerId = std::to_string(reinterpret_cast<uintptr_t>(window));
    std::u16string text = u"SID=a; UID=kim";
    text.push_back(u'\0');
    text += u"after the end";
    COPYDATASTRUCT data { 3, static_cast<DWORD>(text.size() * sizeof(char16_t)), text.data() };
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&data)), 1);
    // Each handler reports before it returns: the lines are written once the sends are back.
    SendMessageW(window, kLoginChanged, 1, 2);
    SendMessageW(window, kEditorItems, 1, 0);
    SendMessageW(window, kListChanged, 5, 6);
    SendMessageW(window, kLoginChanged, 0, 0);
    EXPECT_EQ(peer.WaitFor("copy ", 2000), ownId + " 3 SID=a; UID=kim");
    EXPECT_EQ(peer.WaitFor("state ", 2000), "1 2");
    EXPECT_EQ(peer.WaitFor("items ", 2000), "1");
    EXPECT_EQ(peer.WaitFor("list ", 2000), "5 6");
    EXPECT_EQ(peer.WaitFor("state ", 2000), "0 0") << "the second notice, after the first was taken";
    EXPECT_FALSE(peer.WaitFor("state ", 100)) << "no third one";
    EXPECT_EQ(peer.Seen(100), (std::vector<std::string> { "ready " + peerId, "copy " + ownId + " 3 SID=a; UID=kim",
                                   "state 1 2", "items 1", "list 5 6", "state 0 0" }));
}

// The three requests of a test: hand the login over, ask for this window's login, tell that
// the login ended.
TEST_F(SuiteStandIn, HandsItsLoginOverAsksAndTellsASignOut)
{
    ASSERT_TRUE(peer.Start(SUITE_TESTPEER, root() / "suite", "KelvoEditor", "VeloraBrushwell", "SID=abc; UID=kim"));
    HWND window = peer.Window();
    const LPARAM peerParam = reinterpret_cast<LPARAM>(window);

    PostMessageW(window, glimmora::test::kPeerHandLogin, 0, reinterpret_cast<LPARAM>(own));
    PumpUntil([&] { return !g_received.empty(); });
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_COPYDATA));
    EXPECT_EQ(g_received[0].wParam, 0u) << "kind 0";
    EXPECT_EQ(g_received[0].text, u"SID=abc; UID=kim");
    EXPECT_EQ(g_received[0].bytes, 8192u);
    EXPECT_EQ(peer.WaitFor("handed ", 2000), std::to_string(kCopyAnswer));

    PostMessageW(window, glimmora::test::kPeerAskLogin, 0, reinterpret_cast<LPARAM>(own));
    ASSERT_TRUE(peer.WaitFor("posted", 2000));
    PumpUntil([&] { return g_received.size() == 2; });
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[1].message, kLoginRequest);
    EXPECT_EQ(g_received[1].lParam, peerParam);

    PostMessageW(window, glimmora::test::kPeerSignedOut, 0, reinterpret_cast<LPARAM>(own));
    ASSERT_TRUE(peer.WaitFor("posted", 2000));
    PumpUntil([&] { return g_received.size() == 3; });
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[2].message, kLoginChanged);
    EXPECT_EQ(g_received[2].wParam, 1u) << "signed out";
    EXPECT_EQ(g_received[2].lParam, 0);

    // Asked for its login, it reports the asker and sends the login there.
    PostMessageW(window, kLoginRequest, 0, reinterpret_cast<LPARAM>(own));
    EXPECT_EQ(peer.WaitFor("asked ", 2000), ownId);
    PumpUntil([&] { return g_received.size() == 4; });
    ASSERT_EQ(g_received.size(), 4u);
    EXPECT_EQ(g_received[3].text, u"SID=abc; UID=kim");
    // Every line, in order.
    EXPECT_EQ(peer.Seen(100), (std::vector<std::string> { "ready " + std::to_string(uintptr_t(peerParam)),
                                   "handed " + std::to_string(kCopyAnswer), "posted", "posted", "asked " + ownId }));
}

// Without a login of its own, an ask is reported but answered with nothing.
TEST_F(SuiteStandIn, WithoutALoginAnAskIsOnlyReported)
{
    ASSERT_TRUE(peer.Start(SUITE_TESTPEER, root() / "suite", "KelvoViewer", "VeloraGlimmora"));
    PostMessageW(peer.Window(), kLoginRequest, 0, reinterpret_cast<LPARAM>(own));
    EXPECT_EQ(peer.WaitFor("asked ", 2000), ownId);
    // A login would be sent right after the line, and wait for this window to take it.
    PumpUntil([] { return !g_received.empty(); }, 300);
    EXPECT_TRUE(g_received.empty());
}

// A start that cannot work says so: no program to copy, or a copy the system cannot run.
TEST_F(SuiteStandIn, AStartThatCannotRunIsRefused)
{
    EXPECT_FALSE(peer.Start((root() / "missing").string(), root() / "suite", "KelvoViewer", "VeloraGlimmora"));
    EXPECT_EQ(peer.Window(), nullptr);
    const std::filesystem::path text = root() / "notes.txt";
    std::ofstream(text) << "not a program\n";
    std::filesystem::permissions(text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(peer.Start(text.string(), root() / "suite", "KelvoViewer", "VeloraGlimmora"));
    EXPECT_EQ(peer.Window(), nullptr);
    // After those, a real start still works.
    EXPECT_TRUE(peer.Start(SUITE_TESTPEER, root() / "suite", "KelvoViewer", "VeloraGlimmora"));
    EXPECT_NE(peer.Window(), nullptr);
}

} // namespace
