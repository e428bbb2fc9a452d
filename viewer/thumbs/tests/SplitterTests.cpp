/*
 * Tests a splitter at two levels. The SplitterRules tests drive CSplitterCore without a window:
 * they give it a rectangle, a minimum and a position, then read back the clamped position, the
 * stored share and the pane rectangles. The SplitterWindows tests create real splitter windows
 * under a recording host and check hit testing, nested layout and the way WM_COMMAND travels
 * upward through g_commands, which the fixture clears before each test.
 */
#include "thumbs/widgets/CNCSplitterWindow.h"

#include "TempEnv.h"
#include "usertest.h"

#include <gtest/gtest.h>

#include <vector>

namespace viewer {

namespace {

// The result points at one static rectangle that the next call overwrites, so it is good for a
// single Create call; two calls within one expression would both see the last values.
RECT* Rect(int l, int t, int r, int b)
{
    static RECT rect;
    rect = { l, t, r, b };
    return &rect;
}

TEST(SplitterRules, PositionsAreClampedAndMinusOneIsTheMiddle)
{
    struct Case {
        const char* name;
        int size, bar, minimum, asked, expected;
    };
    // With size 400, bar 4 and minimum 34, the position runs from 34 to 400 - 4 - 34 = 362. Asking
    // for -1 gives half of what the bar leaves: (400 - 4) / 2 = 198.
    const Case cases[] = {
        { "middle of a 0-pixel bar", 400, 0, 0, -1, 200 },
        { "middle leaves the bar out", 400, 4, 0, -1, 198 },
        { "below the minimum", 400, 0, 34, 10, 34 },
        { "at the minimum", 400, 0, 34, 34, 34 },
        { "at the maximum", 400, 0, 34, 366, 366 },
        { "past the maximum", 400, 0, 34, 367, 366 },
        { "maximum keeps the bar", 400, 4, 34, 390, 362 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSplitterCore core(true);
        core.SetBarWidth(c.bar);
        core.SetMinPaneSize(c.minimum);
        const RECT r { 0, 0, c.size, 100 };
        // The size has to be known first, because both the middle and the upper limit are worked
        // out from it.
        core.SetRect(&r, false);
        core.SetPosition(c.asked, false);
        EXPECT_EQ(core.GetPosition(), c.expected);
    }
}

TEST(SplitterRules, RightAlignedStripsKeepTheirSizeWhenTheWindowChanges)
{
    // The browser's root: a 61-pixel toolbar below, set up before the window has a size.
    CSplitterCore root(false);
    root.SetMinPaneSize(61);
    root.SetExtendedStyle(CSplitterCore::kRightAligned);
    // Without a rectangle there is nothing to take a share of, so the stored proportion stays 0
    // and the lower pane gets its size from the minimum of 61, not from 539. At height 122 both
    // panes stand exactly at that minimum.
    root.SetPosition(600 - 61, false);
    EXPECT_EQ(root.GetStoredProportion(), 0);
    for (int height : { 600, 400, 123, 122 }) {
        SCOPED_TRACE(height);
        const RECT r { 0, 0, 800, height };
        root.SetRect(&r, false);
        EXPECT_EQ(height - root.GetPosition(), 61);
        EXPECT_EQ(root.GetPaneRect(1).bottom - root.GetPaneRect(1).top, 61);
    }
}

TEST(SplitterRules, ProportionalPanesFollowTheStoredShare)
{
    // The header: a stored share of 0 keeps it at its minimum of 34.
    CSplitterCore header(false);
    header.SetMinPaneSize(34);
    header.SetPosition(34, false);
    for (int height : { 500, 300 }) {
        const RECT r { 0, 0, 800, height };
        header.SetRect(&r, false);
        EXPECT_EQ(header.GetPosition(), 34);
    }
    // The side pane: once the owner sets a width on a sized splitter, the share is kept.
    CSplitterCore side(true);
    side.SetMinPaneSize(222);
    const RECT wide { 0, 0, 1000, 600 };
    side.SetRect(&wide, false);
    // The share is kept in ten-thousandths: 300 of 1000 is 3000. It then gives 600 of 2000, but
    // only 150 of 500, which the minimum raises to 222.
    side.SetPosition(300, false);
    EXPECT_EQ(side.GetStoredProportion(), 3000);
    const RECT wider { 0, 0, 2000, 600 };
    side.SetRect(&wider, false);
    EXPECT_EQ(side.GetPosition(), 600);
    const RECT narrow { 0, 0, 500, 600 };
    side.SetRect(&narrow, false);
    EXPECT_EQ(side.GetPosition(), 222) << "never below the minimum";
    EXPECT_EQ(side.GetStoredProportion(), 3000) << "applying the share does not store a new one";
}

TEST(SplitterRules, SinglePaneModeShowsOnePaneOverTheWholeRectangle)
{
    CSplitterCore core(true);
    const RECT r { 0, 0, 400, 100 };
    core.SetRect(&r, false);
    core.SetPosition(150, false);
    EXPECT_EQ(core.GetPaneRect(1).left, 150);
    // Pane 2 does not exist and is refused. Pane 0 or 1 can stand alone, and -1 brings both back
    // at the position kept meanwhile, 150.
    EXPECT_FALSE(core.SetSinglePaneMode(2));
    EXPECT_TRUE(core.SetSinglePaneMode(0));
    EXPECT_EQ(core.GetDefaultActivePane(), 0);
    EXPECT_EQ(core.GetPaneRect(0).right, 400);
    const RECT hidden = core.GetPaneRect(1);
    EXPECT_TRUE(IsRectEmpty(&hidden));
    EXPECT_TRUE(core.SetSinglePaneMode(-1));
    EXPECT_EQ(core.GetPaneRect(0).right, 150);
}

// A top-level window that records the commands reaching it.
std::vector<WPARAM> g_commands;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        g_commands.push_back(wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class SplitterWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env = std::make_unique<glimmora::test::ScopedTempEnv>();
        user::test::ResetInputState();
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = u"SplitterTestHost";
        // The result is not checked: the class outlives the first test, so registering the same
        // name again fails and the earlier registration serves.
        RegisterClassExW(&wc);
        m_host = CreateWindowExW(0, u"SplitterTestHost", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 600, 400,
            nullptr, nullptr, nullptr, nullptr);
        g_commands.clear();
    }
    void TearDown() override
    {
        DestroyWindow(m_host);
        m_env.reset();
    }
    std::unique_ptr<glimmora::test::ScopedTempEnv> m_env;
    HWND m_host { nullptr };
};

TEST_F(SplitterWindows, TheMouseGoesThroughAndDoubleClicksKeepTheBar)
{
    CNCHorizontalSplitter plain;
    CMySplitterWindow side;
    ASSERT_TRUE(plain.Create(m_host, Rect(0, 0, 600, 200)));
    ASSERT_TRUE(side.Create(m_host, Rect(0, 200, 600, 400)));
    EXPECT_EQ(plain.GetStyle() & (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS),
        DWORD(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS));
    EXPECT_EQ(SendMessageW(plain.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(10, 10)), HTTRANSPARENT);
    // WM_NCHITTEST carries screen coordinates. The host stands at 0, 0 and this splitter starts at
    // y 200, so 210 lies inside it.
    EXPECT_NE(SendMessageW(side.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(10, 210)), HTTRANSPARENT);
    side.SetBarWidth(0);
    side.SetPosition(250, false);
    // The double click lands right on the bar. Centring it would move it to 300, half of the
    // 600-pixel width, so an unchanged 250 shows that it was left alone.
    SendMessageW(side.m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(250, 10));
    EXPECT_EQ(side.GetPosition(), 250);
    plain.DestroyWindow();
    side.DestroyWindow();
}

TEST_F(SplitterWindows, SizingLaysOutThePanesAndCommandsClimbToTheFirstNonSplitter)
{
    // root (horizontal) > side (vertical) > strip (horizontal) > a pane window.
    CNCHorizontalSplitter root;
    CMySplitterWindow side;
    CNCHorizontalSplitter strip;
    ASSERT_TRUE(root.Create(m_host, Rect(0, 0, 0, 0)));
    ASSERT_TRUE(side.Create(root.m_hWnd, Rect(0, 0, 0, 0)));
    ASSERT_TRUE(strip.Create(side.m_hWnd, Rect(0, 0, 0, 0)));
    HWND toolbar
        = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, root.m_hWnd, nullptr, nullptr, nullptr);
    HWND tree
        = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, side.m_hWnd, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExW(
        0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, strip.m_hWnd, nullptr, nullptr, nullptr);
    HWND tools = CreateWindowExW(
        0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, strip.m_hWnd, nullptr, nullptr, nullptr);
    // Bars of no width let the pane sizes add up exactly to the window's size in the sums below.
    for (CSplitterCore* s : std::initializer_list<CSplitterCore*> { &root, &side, &strip })
        s->SetBarWidth(0);
    root.SetPanes(side.m_hWnd, toolbar, false);
    root.SetMinPaneSize(61);
    root.SetExtendedStyle(CSplitterCore::kRightAligned);
    root.SetPosition(400 - 61, false);
    side.SetPanes(tree, strip.m_hWnd, false);
    side.SetMinPaneSize(222);
    side.SetPosition(222, false);
    strip.SetPanes(list, tools, false);
    strip.SetMinPaneSize(34);
    strip.SetExtendedStyle(CSplitterCore::kRightAligned);
    strip.SetPosition(34, false);
    // Everything was set up at size zero; this one resize has to reach all three levels. The
    // strip's tools get 34 from the minimum, and the list takes the remaining 305.
    MoveWindow(root.m_hWnd, 0, 0, 600, 400, TRUE);

    RECT r {};
    GetWindowRect(toolbar, &r);
    EXPECT_EQ(r.bottom - r.top, 61);
    GetWindowRect(tree, &r);
    EXPECT_EQ(r.right - r.left, 222);
    GetWindowRect(tools, &r);
    EXPECT_EQ(r.bottom - r.top, 34);
    GetWindowRect(list, &r);
    EXPECT_EQ(r.bottom - r.top, 400 - 61 - 34);
    MoveWindow(root.m_hWnd, 0, 0, 700, 300, TRUE);
    GetWindowRect(toolbar, &r);
    EXPECT_EQ(r.bottom - r.top, 61);
    GetWindowRect(tools, &r);
    EXPECT_EQ(r.bottom - r.top, 34);

    // A command sent to the plain control itself stays there. The one sent to the strip passes the
    // side and root splitters and reaches the host once, so 346 alone is recorded.
    SendMessageW(tools, WM_COMMAND, MAKEWPARAM(399, 0), 0);
    SendMessageW(strip.m_hWnd, WM_COMMAND, MAKEWPARAM(346, 0), reinterpret_cast<LPARAM>(tools));
    EXPECT_EQ(g_commands, (std::vector<WPARAM> { MAKEWPARAM(346, 0) }));
    root.DestroyWindow();
}

} // namespace

} // namespace viewer
