// The skinned tree's layout, clicks and notifications; the tab button's faces and teardown.

#include "SkinFixture.h"

#include "buttons/CSkinTabButton.h"
#include "lists/CSkinTreeCtrl.h"

using namespace skin;

using namespace skintest;

namespace {

class Row : public CTextTreeItem {
public:
    void Draw(HDC) override { }
    int MeasureWidth(HDC) override { return 50; }
};

class Tree : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        RECT place { 0, 0, 200, 100 };
        tree.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL);
        tree.SetNotifyWindow(m_host);
        for (int i = 0; i < 2; ++i) {
            roots[i] = new Row;
            roots[i]->Set(i ? u"second" : u"first", nullptr, 1, 0, u"");
            tree.AddItem(roots[i]);
        }
        child = new Row;
        child->Set(u"child", roots[0], 0, 0, u"");
        tree.AddItem(child);
        tree.RecalcLayout();
        ClearSeen();
    }
    void TearDown() override
    {
        tree.DestroyWindow();
        SkinTest::TearDown();
    }
    // Root rows of 30 pixels after the three of the set-up, laid out.
    void AddRows(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* row = new Row;
            row->Set(u"more", nullptr, 0, 0, u"");
            tree.AddItem(row);
        }
        tree.RecalcLayout();
    }
    void ClickAt(int x, int y) { SendMessageW(tree.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> codes;
        for (const Seen& s : SeenBetween(WM_NOTIFY, WM_NOTIFY))
            codes.push_back(UINT(s.lParam));
        return codes;
    }

    CSkinTreeCtrl tree;
    Row* roots[2] {};
    Row* child { nullptr };
};

} // namespace

TEST(TreeLayout, EmptyTreeHasOnlyItsMargins)
{
    CSkinTreeCtrl tree;
    tree.RecalcLayout();
    EXPECT_EQ(tree.ContentHeight(), 20);
    EXPECT_EQ(tree.ContentWidth(), 0);
    EXPECT_EQ(tree.VerticalOffset(), 0);
}

TEST_F(Tree, ClickExpandsSelectsAndNotifiesInOrder)
{
    EXPECT_EQ(tree.ContentHeight(), 20 + 60);
    EXPECT_EQ(tree.HitTest({ 50, 15 }), roots[0]);
    ClickAt(50, 15); // the first row: expands, then selects
    EXPECT_EQ(Codes(), (std::vector<UINT> { kTvnItemExpanding, kTvnItemExpanded, kTvnSelChanged }));
    // The parents read the common tree control's codes: written down, not taken from the constants.
    EXPECT_EQ(Codes(), (std::vector<UINT> { UINT(-454), UINT(-455), UINT(-451) }));
    EXPECT_EQ(tree.ContentHeight(), 20 + 90);
    EXPECT_EQ(tree.HitTest({ 50, 45 }), child);
    EXPECT_EQ(child->m_level, 1);

    // Collapse by double click: the child keeps its old rectangle but is no longer there.
    SendMessageW(tree.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(50, 15));
    EXPECT_EQ(tree.HitTest({ 50, 45 }), roots[1]);
    ClearSeen();
    ClickAt(50, 45); // the second root's row, where the child was
    EXPECT_EQ(child->m_selected, 0);
    EXPECT_EQ(roots[1]->m_selected, 1);
    EXPECT_EQ(Codes().back(), kTvnSelChanged);
}

TEST_F(Tree, ThumbTrackTakesTheWholePositionAndTheWheelStepsTwenty)
{
    AddRows(10);
    // 20 + 12 × 30 = 380 pixels of content in a 100-pixel view
    SendMessageW(tree.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    EXPECT_EQ(tree.VerticalOffset(), 0);
    SendMessageW(tree.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_EQ(tree.VerticalOffset(), 20);
    SendMessageW(tree.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 150);
    EXPECT_EQ(tree.VerticalOffset(), 150);
    SendMessageW(tree.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 70000); // clamped by the layout
    EXPECT_EQ(tree.VerticalOffset(), 380 - 100);
}

TEST_F(Tree, ASelectedRowOnlyExpandsQuietlyTheMarkFlipsAndARightClickOnlySelects)
{
    roots[0]->m_selected = 1;
    ClickAt(50, 15);
    EXPECT_EQ(roots[0]->m_expanded, 1);
    EXPECT_EQ(tree.ContentHeight(), 20 + 90);
    EXPECT_TRUE(Codes().empty());

    // The expand mark flips the item either way and selects nothing.
    roots[1]->m_expander = RECT { 12, 72, 22, 82 };
    ClickAt(15, 75);
    EXPECT_EQ(roots[1]->m_expanded, 1);
    EXPECT_EQ(roots[1]->m_selected, 0);
    EXPECT_EQ(roots[0]->m_selected, 0);
    ClickAt(15, 75);
    EXPECT_EQ(roots[1]->m_expanded, 0);
    EXPECT_EQ(Codes(), (std::vector<UINT> { kTvnItemExpanding, kTvnItemExpanded, kTvnItemExpanding, kTvnItemExpanded }));

    ClearSeen();
    SendMessageW(tree.m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 45));
    EXPECT_EQ(child->m_selected, 1);
    EXPECT_EQ(roots[1]->m_selected, 0);
    EXPECT_TRUE(Codes().empty());

    // The rows under a resting pointer are hot until it leaves.
    SendMessageW(tree.m_hWnd, WM_MOUSEHOVER, 0, MAKELPARAM(50, 45));
    EXPECT_EQ(child->m_hot, 1);
    EXPECT_EQ(roots[0]->m_hot, 0);
    SendMessageW(tree.m_hWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(child->m_hot, 0);

    tree.SetBkColor(RGB(10, 20, 30));
    InvalidateRect(tree.m_hWnd, nullptr, FALSE);
    Pump();
    EXPECT_EQ(Pixel(tree.m_hWnd, 100, 95), RGB(10, 20, 30));
}

TEST_F(Tree, ScrollRequestsStepByTwentyOrAPageWithinTheContent)
{
    AddRows(10);
    // 380 pixels of content, a page of 100: the last start is 281.
    ExpectScrollSteps(tree.m_hWnd,
        {
            { SB_LINEDOWN, 0, 20 },
            { SB_PAGEDOWN, 0, 120 },
            { SB_PAGEDOWN, 0, 220 },
            { SB_PAGEDOWN, 0, 281 },
            { SB_LINEUP, 0, 261 },
            { SB_PAGEUP, 0, 161 },
            { SB_THUMBPOSITION, 50, 50 },
            { SB_ENDSCROLL, 0, 50 },
            { SB_LINEUP, 0, 30 },
            { SB_PAGEUP, 0, 0 },
            { SB_BOTTOM, 0, 280 }, // the maximum, pulled back to a full view
            { SB_THUMBPOSITION, 281, 281 }, // a row past the full view is still allowed
            { SB_THUMBPOSITION, 282, 280 },
            { SB_TOP, 0, 0 },
        },
        [&] { return tree.VerticalOffset(); });
    ASSERT_FALSE(tree.VisibleItems().empty());
    EXPECT_EQ(tree.VisibleItems().front(), roots[0]); // at the top again
}

TEST_F(SkinTest, TabButtonDrawsItsFaceAndLetsTheTemplateTidyUp)
{
    auto left = Strip(5, 12, 4, kStateColours);
    auto middle = Strip(2, 12, 4, { RGB(9, 9, 9) });
    auto icon = Strip(31, 12, 4, { RGB(250, 250, 0) });
    CSkinTabButton tab;
    RECT place { 10, 10, 70, 22 };
    tab.Create(m_host, &place, u"", WS_CHILD | WS_VISIBLE, 0, 5);
    tab.SetImage(left.get(), Gdiplus::ImageFormatPNG, 4, CSkinTabButton::Left);
    tab.SetImage(middle.get(), Gdiplus::ImageFormatPNG, 4, CSkinTabButton::Middle);
    tab.SetImage(icon.get(), Gdiplus::ImageFormatPNG, 4, CSkinTabButton::Icon);
    InvalidateRect(tab.m_hWnd, nullptr, FALSE);
    Pump();
    EXPECT_EQ(Pixel(tab.m_hWnd, 2, 5), kStateColours[0]);
    EXPECT_EQ(Pixel(tab.m_hWnd, 8, 5), RGB(9, 9, 9));
    EXPECT_EQ(Pixel(tab.m_hWnd, 14, 5), RGB(250, 250, 0)); // (60 − 31) / 2 = 14
    EXPECT_EQ(Pixel(tab.m_hWnd, 13, 5), RGB(9, 9, 9));
    HWND tip = tab.m_tip;
    ASSERT_TRUE(IsWindow(tip));
    tab.DestroyWindow();
    EXPECT_FALSE(IsWindow(tip));
}

TEST_F(SkinTest, TabButtonSwitchesFacesAtOnceAndEveryStripFollowsTheState)
{
    const std::vector<COLORREF> selectedColours { RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(90, 90, 90) };
    auto left = Strip(5, 12, 4, kStateColours);
    auto selectedLeft = Strip(5, 12, 4, selectedColours);
    auto icon = Strip(31, 12, 4, selectedColours);
    CSkinTabButton tab;
    RECT place { 10, 10, 70, 22 };
    tab.Create(m_host, &place, u"", WS_CHILD | WS_VISIBLE, 0, 5);
    tab.SetImage(left.get(), Gdiplus::ImageFormatPNG, 4, CSkinTabButton::Left);
    tab.SetImage(selectedLeft.get(), Gdiplus::ImageFormatPNG, 4, CSkinTabButton::SelectedLeft);
    tab.SetImage(icon.get(), Gdiplus::ImageFormatPNG, 4, CSkinTabButton::Icon);
    InvalidateRect(tab.m_hWnd, nullptr, FALSE);
    Pump();
    EXPECT_EQ(Pixel(tab.m_hWnd, 2, 5), kStateColours[0]);
    tab.SetSelected(1); // no pump: painted at once
    EXPECT_EQ(Pixel(tab.m_hWnd, 2, 5), selectedColours[0]);
    EXPECT_EQ(Pixel(tab.m_hWnd, 20, 5), selectedColours[0]); // the icon, same frame

    // Pressed under the mouse: frame 2 of every strip.
    MouseAt(tab.m_hWnd, 20, 5);
    user::test::AdvanceClock(1000);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_EQ(tab.CurrentFrame(), 2);
    EXPECT_EQ(Pixel(tab.m_hWnd, 2, 5), selectedColours[2]);
    EXPECT_EQ(Pixel(tab.m_hWnd, 20, 5), selectedColours[2]);
    user::test::MouseButton(VK_LBUTTON, false);
    MouseAt(tab.m_hWnd, 200, 200);
    Pump();

    // Disabled and not under the mouse: frame 3.
    EnableWindow(tab.m_hWnd, FALSE);
    Pump();
    EXPECT_EQ(tab.CurrentFrame(), 3);
    EXPECT_EQ(Pixel(tab.m_hWnd, 2, 5), selectedColours[3]);
    tab.SetSelected(0);
    EXPECT_EQ(Pixel(tab.m_hWnd, 2, 5), kStateColours[3]);
    tab.DestroyWindow();
}
