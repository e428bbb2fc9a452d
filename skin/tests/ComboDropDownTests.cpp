// The combo's drop-down list on screen: under the combo each time it opens, gone when it closes,
// its scroll host included.

#include "SkinFixture.h"

#include "lists/CSkinComboBox.h"

using namespace skin;

using namespace skintest;

namespace {

struct Line : CSkinComboItem { };

// The top-level window that shows the list: the list itself or the scroll host around it.
HWND ShownListWindow(CSkinComboBox& combo)
{
    HWND at = combo.Panel().m_hWnd;
    while (at && (GetWindowLongPtrW(at, GWL_STYLE) & WS_CHILD))
        at = GetParent(at);
    return at;
}

} // namespace

TEST_F(SkinTest, ComboListOpensUnderTheComboEachTimeAndClosesWithItsScrollHost)
{
    CSkinComboBox combo;
    RECT place { 20, 30, 140, 52 };
    combo.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    std::vector<Line> lines(3);
    for (Line& line : lines)
        combo.AddItem(&line);
    RECT face {};
    GetWindowRect(combo.m_hWnd, &face);
    ASSERT_EQ(face.left, 120); // the host is at (100, 100)

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SendMessageW(combo.m_hWnd, WM_LBUTTONUP, 0, 0);
        Pump();
        ASSERT_TRUE(combo.Panel().IsShown());
        HWND shown = ShownListWindow(combo);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(IsWindowVisible(shown));
        EXPECT_TRUE(IsWindowVisible(combo.Panel().m_hWnd));
        RECT list {};
        GetWindowRect(combo.Panel().m_hWnd, &list);
        EXPECT_EQ(list.left, face.left);
        EXPECT_EQ(list.top, face.bottom);
        RECT outer {};
        GetWindowRect(shown, &outer);
        EXPECT_EQ(outer.left, face.left);
        EXPECT_EQ(outer.top, face.bottom);
        EXPECT_EQ(outer.right - outer.left, face.right - face.left);
        EXPECT_EQ(outer.bottom - outer.top, 120);
        // A drop-down to the display: no window manager places or frames it.
        EXPECT_TRUE(GetWindowLongPtrW(shown, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);

        SendMessageW(combo.m_hWnd, WM_LBUTTONUP, 0, 0);
        Pump();
        EXPECT_FALSE(combo.Panel().IsShown());
        EXPECT_FALSE(IsWindowVisible(shown));
        if (HWND host = combo.ScrollHost().m_hWnd) {
            EXPECT_FALSE(IsWindowVisible(host));
        }
    }
    combo.DestroyWindow();
}
