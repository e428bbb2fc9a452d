/*
 * Checks the message pump, foreground and tray helpers with a real window whose procedure counts
 * the WM_APP messages it receives. Tests post messages, run a pump and compare g_dispatched, which
 * the fixture resets for each test.
 */
#include "common/windows/WindowUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace common;

namespace {

int g_dispatched = 0;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        // Counted before the throw, so a failing message is included in the total.
        ++g_dispatched;
        if (wParam == 99)
            throw std::runtime_error("handler failed");
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class WindowUtil : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A window class stays registered for the process, while SetUp runs for every test.
        static bool registered = false;
        if (!registered) {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = u"PumpTest";
            RegisterClassExW(&wc);
            registered = true;
        }
        hwnd = CreateWindowExW(0, u"PumpTest", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        g_dispatched = 0;
    }
    void TearDown() override
    {
        DestroyWindow(hwnd);
        MSG m;
        // Empties the thread's queue so that no message, a quit included, reaches the next test.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) { }
    }
    HWND hwnd {};
};

TEST_F(WindowUtil, PumpStopsAtTheCountAndAtQuit)
{
    for (int i = 0; i < 5; ++i)
        PostMessageW(hwnd, WM_APP, 0, 0);
    EXPECT_TRUE(PumpMessagesUpTo(3));
    EXPECT_EQ(g_dispatched, 3);
    // Zero means no limit: the two messages left over from the five are handled.
    EXPECT_TRUE(PumpMessagesUpTo(0));
    EXPECT_EQ(g_dispatched, 5);

    PostMessageW(hwnd, WM_APP, 0, 0);
    PostQuitMessage(7);
    // The message posted before the quit is still dispatched, then the quit ends the pump with
    // FALSE.
    EXPECT_FALSE(PumpMessagesUpTo(0));
    EXPECT_EQ(g_dispatched, 6);
    MSG m {};
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "the quit stays for the real loop";
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7u);
}

TEST_F(WindowUtil, PumpMessagesSwallowsAFailingHandler)
{
    PostMessageW(hwnd, WM_APP, 99, 0);
    PostMessageW(hwnd, WM_APP, 0, 0);
    EXPECT_NO_THROW(PumpMessages());
    EXPECT_EQ(g_dispatched, 1) << "the failure ends the pump";
    PumpMessages();
    EXPECT_EQ(g_dispatched, 2);
}

TEST_F(WindowUtil, ForceForegroundKeepsTheLockTimeOut)
{
    HWND other
        = CreateWindowExW(0, u"PumpTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    // Different starting values make the comparison fail if neither query fills its variable.
    DWORD before = 0, after = 1;
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &before, 0);
    // Shown without activation, so the foreground change must come from the call below.
    ShowWindow(hwnd, SW_SHOWNA);
    ForceForegroundWindow(hwnd);
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &after, 0);
    EXPECT_EQ(after, before);
    ForceForegroundWindow(nullptr);
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    DestroyWindow(other);
}

TEST_F(WindowUtil, ThereIsNoTrayToRefresh)
{
    EXPECT_EQ(FindTrayToolbar(), nullptr);
    RefreshTrayIcons(); // finds nothing and does nothing
}

} // namespace
