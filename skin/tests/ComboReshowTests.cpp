// Showing an open combo list again leaves it as it is: where it was scrolled to included.

#include "SkinFixture.h"

#include "lists/CSkinComboBox.h"

using namespace skin;

using namespace skintest;

namespace combo_reshow {

struct Row : CSkinComboItem { };

TEST_F(SkinTest, ShowingAnOpenComboListAgainKeepsItsScroll)
{
    CSkinComboBox combo;
    RECT place { 20, 20, 120, 40 };
    combo.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    std::vector<Row> rows(10); // 400 pixels of items
    for (Row& row : rows)
        combo.AddItem(&row);
    combo.SetDropHeight(120);
    SendMessageW(combo.m_hWnd, WM_LBUTTONUP, 0, 0);
    Pump();
    ASSERT_TRUE(combo.Panel().IsShown());
    ASSERT_EQ(combo.Panel().Offset(), 0);
    SendMessageW(combo.Panel().m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    SendMessageW(combo.Panel().m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    Pump();
    ASSERT_EQ(combo.Panel().Offset(), 40);
    combo.Panel().ShowDropDown(true);
    Pump();
    EXPECT_TRUE(combo.Panel().IsShown());
    EXPECT_EQ(combo.Panel().Offset(), 40);
    combo.DestroyWindow();
}

} // namespace combo_reshow
