// The collection buttons of the My PC pane: an entry that is selected while partly above the
// window asks to be scrolled into view.

#include "BrowseFixture.h"
#include "browse/panes/CTreeButtonsWnd.h"

#include <gtest/gtest.h>

namespace {

std::vector<WPARAM> g_scrolls;
WNDPROC g_previous = nullptr;

LRESULT CALLBACK CountScrolls(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL)
        g_scrolls.push_back(wParam);
    return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

class TreeButtonsTest : public browsetest::BrowseTest { };

TEST_F(TreeButtonsTest, SelectingAnEntryAboveTheWindowAsksForALineUp)
{
    CTreeButtonsWnd buttons;
    buttons.SetMargins(0, -10, 0, 0); // the first entry starts 10 pixels above the window
    buttons.AddItem({ u"최근 본 사진", 1 }, false);
    buttons.AddItem({ u"중요 사진", 2 }, false);
    RECT area { 0, 0, 200, 60 };
    ASSERT_TRUE(buttons.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
    buttons.Layout(false);
    g_scrolls.clear();
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(buttons.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountScrolls)));

    struct Case {
        const char* name;
        POINT at;
        std::vector<WPARAM> scrolls;
    };
    const Case cases[] = {
        { "the first entry, its top outside and a row below inside", { 50, 5 }, { SB_LINEUP } },
        { "the second entry, wholly inside", { 50, 30 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_scrolls.clear();
        EXPECT_TRUE(buttons.SelectAt(c.at));
        EXPECT_EQ(g_scrolls, c.scrolls);
    }
    SetWindowLongPtrW(buttons.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    buttons.DestroyWindow();
}

} // namespace
