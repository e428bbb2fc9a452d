/*
 * Sends mouse messages to a real window of stacked, collapsible items and checks where the items
 * lie, which one opens and which panels hear of it. Probe panels of known height write the
 * activations made by the user into one log. Most group tests call Build, which empties the log
 * and creates the group, then click at points worked out from the layout and read the log and the
 * items. The last test creates the decorate tab instead and checks its first open item.
 */
#include "ContentBaseWnd.h"
#include "PanelFixture.h"
#include "PanelGroupCtrl.h"
#include "SideBarTabs.h"

namespace editor::panels::test {

namespace {

// Holds a panel's tag with 1 for opened or 0 for closed, in the order the panels were told. It
// outlives a test, so it has to be emptied before the next one.
std::vector<std::pair<int, WPARAM>> g_activations;

class ProbePanel : public ContentBaseWnd {
public:
    explicit ProbePanel(int tag, int height) : m_tag(tag), m_height(height) { }
    int PanelHeight() const override { return m_height; }

protected:
    void OnActivate(bool opened, bool byUser) override
    {
        if (byUser)
            g_activations.push_back({ m_tag, opened ? 1 : 0 });
    }

private:
    int m_tag;
    int m_height;
};

class ProbeGroup : public PanelGroupCtrl {
public:
    ProbePanel a { 0, 110 }, b { 1, 172 }, c { 2, 176 };
    // CreateItems compares this with the ids, so it must be set before Create. A value that
    // matches no id, such as -1, asks for nothing to be open.
    int openAtStart { 0 };

protected:
    void CreateItems() override
    {
        AddPanel(0, u"/Assets/Images/editor/sidebar/group/img_right_size_title_01.png", a, openAtStart == 0);
        AddPanel(1, u"/Assets/Images/editor/sidebar/group/btn_right_size_title_02.png", b, openAtStart == 1);
        AddPanel(2, u"/Assets/Images/editor/sidebar/group/btn_right_size_title_03.png", c, openAtStart == 2);
    }
};

} // namespace

class PanelGroupTest : public PanelTest {
protected:
    // The editable state and the item to open are set before Create, so that the group has both
    // when it adds its items. The 230-pixel width then gives items from 9 to 221.
    void Build(int editable, int open = 0)
    {
        g_activations.clear();
        m_group.SetEditable(editable);
        m_group.openAtStart = open;
        ASSERT_TRUE(m_group.Create(Host()));
        m_group.SetWindowPos(nullptr, 0, 0, 230, 560, SWP_NOZORDER);
        Pump();
    }
    void TearDown() override
    {
        m_group.DestroyWindow();
        PanelTest::TearDown();
    }
    void ClickAt(int x, int y)
    {
        m_group.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        m_group.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Pump();
    }

    ProbeGroup m_group;
};

// The moving edge travels 145 - 28 = 117 pixels in 15 steps, cut to whole pixels: frame 1 gives
// 117 / 15 = 7, frame 7 gives 819 / 15 = 54 and frame 14 gives 1638 / 15 = 109. The opening item
// gains what the closing one loses, so the two bottoms add up to 191 in all five cases.
TEST(PanelGroupRulesTest, AnimationHeightsOfTheClosingAndOpeningItems)
{
    // An item of 145 (a 110-pixel panel) at y 9, over the 16 frames.
    struct Case {
        int frame, closing, opening;
    } cases[] {
        { 0, 9 + 145, 9 + 28 },
        { 1, 9 + 145 - 7, 9 + 7 + 28 },
        { 7, 9 + 145 - 54, 9 + 54 + 28 },
        { 14, 9 + 145 - 109, 9 + 109 + 28 },
        { 15, 9 + 28, 9 + 145 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PanelGroupCtrl::ClosingBottom(9, 145, c.frame), c.closing) << c.frame;
        EXPECT_EQ(PanelGroupCtrl::OpeningBottom(9, 145, c.frame), c.opening) << c.frame;
    }
}

// The first item is 110 + 35 = 145 high and ends at 154. The second starts 4 below, at 158, and
// ends at 186, so the third starts at 190.
TEST_F(PanelGroupTest, ItemsStackFromTheMarginWithTheOpenOneAtItsPanelHeight)
{
    Build(1);
    ASSERT_EQ(m_group.GetItemCount(), 3);
    const RECT& first = m_group.GetItemAt(0)->Bounds();
    const RECT& second = m_group.GetItemAt(1)->Bounds();
    const RECT& third = m_group.GetItemAt(2)->Bounds();
    EXPECT_EQ(first.left, 9);
    EXPECT_EQ(first.right, 221);
    EXPECT_EQ(first.top, 9);
    EXPECT_EQ(first.bottom - first.top, 145);
    EXPECT_EQ(second.top, 9 + 145 + 4);
    EXPECT_EQ(second.bottom - second.top, 28);
    EXPECT_EQ(third.top, second.bottom + 4);
    EXPECT_EQ(m_group.GetExpandedItem()->GetId(), 0);
    EXPECT_TRUE(IsWindowVisible(m_group.a.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(m_group.b.m_hWnd));
    // The panel sits under the title, one pixel in.
    EXPECT_EQ(m_group.a.IsEditable(), 1);
    // GetWindowRect answers in screen coordinates, so both corners are mapped into the group. The
    // width is the item's 212 less one pixel on either side.
    RECT panel {};
    GetWindowRect(m_group.a.m_hWnd, &panel);
    MapWindowPoints(nullptr, m_group.m_hWnd, reinterpret_cast<POINT*>(&panel), 2);
    EXPECT_EQ(panel.left, 10);
    EXPECT_EQ(panel.top, 9 + 28);
    EXPECT_EQ(panel.right - panel.left, 210);
}

TEST_F(PanelGroupTest, TitlesShowTheirPictures)
{
    Build(1);
    m_group.Invalidate();
    Pump();
    // The title picture at (9 + 15, 9 + 7): its words ("크기 조정") in dark ink from 3 pixels
    // into its 60 × 14 frame, the frame's light face right of them.
    auto at = [&](int x, int y) { return Pixel(m_group.m_hWnd, 9 + 15 + x, 9 + 7 + y) & 0xFFFFFF; };
    EXPECT_EQ(at(7, 9), 0x555555u) << "the first letter's lower stroke";
    int ink = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 46; ++x)
            ink += (at(x, y) & 0xFF) < 0x80 ? 1 : 0;
    EXPECT_GT(ink, 40);
    for (int y = 0; y < 14; ++y)
        for (int x = 48; x < 60; ++x)
            EXPECT_EQ(at(x, y), 0xF3F3F3u) << x << ", " << y;
}

// The third title starts at 190, so the click lands at 200. The closing must be logged before the
// opening.
TEST_F(PanelGroupTest, OpeningAnotherItemAnimatesThenTellsTheOldPanelFirst)
{
    Build(1);
    const RECT third = m_group.GetItemAt(2)->Bounds();
    ClickAt(50, third.top + 10);
    ASSERT_EQ(g_activations.size(), 2u);
    EXPECT_EQ(g_activations[0], std::make_pair(0, WPARAM(0)));
    EXPECT_EQ(g_activations[1], std::make_pair(2, WPARAM(1)));
    EXPECT_EQ(m_group.GetExpandedItem()->GetId(), 2);
    EXPECT_FALSE(IsWindowVisible(m_group.a.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(m_group.c.m_hWnd));
    EXPECT_TRUE(m_group.GetItemAt(0)->HasSnapshot());
    EXPECT_EQ(m_group.GetItemAt(2)->Bounds().bottom - m_group.GetItemAt(2)->Bounds().top, 176 + 35);
}

// The three points lie on the open title (9 to 37), on the panel under it and in the outer margin.
TEST_F(PanelGroupTest, ClicksOnTheOpenTitleTheContentOrOutsideDoNothing)
{
    Build(1);
    ClickAt(50, 9 + 10);
    ClickAt(50, 9 + 60);
    ClickAt(3, 3);
    EXPECT_TRUE(g_activations.empty());
    EXPECT_EQ(m_group.GetExpandedItem()->GetId(), 0);
}

TEST_F(PanelGroupTest, WithoutAnOpenItemOnlyTheNewPanelIsTold)
{
    Build(1, -1);
    EXPECT_EQ(m_group.GetExpandedItem(), nullptr);
    // With nothing open the first item is just 28 high, so the second title starts at 41 and this
    // click lands at 51.
    ClickAt(50, 9 + 28 + 4 + 10);
    ASSERT_EQ(g_activations.size(), 1u);
    EXPECT_EQ(g_activations[0], std::make_pair(1, WPARAM(1)));
}

// Build asks for item 0 to be open, yet none opens. TitleState answers 3 for the arguments that
// give 2 on an enabled item.
TEST_F(PanelGroupTest, AGroupThatIsNotEditableDisablesEveryItem)
{
    Build(0);
    EXPECT_EQ(m_group.GetExpandedItem(), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(m_group.GetItemAt(i)->IsEnabled()) << i;
        EXPECT_EQ(m_group.GetItemAt(i)->TitleState(true, true), 3) << i;
    }
    EXPECT_EQ(m_group.a.IsEditable(), 0);
    ClickAt(50, 9 + 10);
    EXPECT_TRUE(g_activations.empty());
    EXPECT_EQ(m_group.GetExpandedItem(), nullptr);
}

// A group never told whether the photo can be edited passes that on as unknown (-1): its panels
// are neither editable (1) nor marked not editable (0), and its items stay shut.
TEST_F(PanelGroupTest, AGroupNeverToldPassesOnThatItsStateIsUnknown)
{
    // Build would call SetEditable, so its other steps are written out here. openAtStart is still
    // 0, so an item is asked to open and stays shut.
    g_activations.clear();
    ASSERT_TRUE(m_group.Create(Host()));
    m_group.SetWindowPos(nullptr, 0, 0, 230, 560, SWP_NOZORDER);
    Pump();
    EXPECT_EQ(m_group.IsEditable(), -1);
    EXPECT_EQ(m_group.a.IsEditable(), -1);
    EXPECT_EQ(m_group.b.IsEditable(), -1);
    EXPECT_EQ(m_group.c.IsEditable(), -1);
    EXPECT_EQ(m_group.GetExpandedItem(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(m_group.GetItemAt(i)->IsEnabled()) << i;
    ClickAt(50, 9 + 10);
    EXPECT_TRUE(g_activations.empty());
}

TEST_F(PanelGroupTest, HoverFollowsTheTitlesAndLeavesWithTheMouse)
{
    Build(1);
    m_group.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 9 + 145 + 4 + 5));
    ASSERT_NE(m_group.HoveredItem(), nullptr);
    EXPECT_EQ(m_group.HoveredItem()->GetId(), 1);
    EXPECT_EQ(m_group.HoveredItem()->TitleState(true, false), 1);
    EXPECT_EQ(m_group.HoveredItem()->TitleState(true, true), 2);
    m_group.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 9 + 60));
    EXPECT_EQ(m_group.HoveredItem(), nullptr);
    // The title is hovered again first, or the leave message would have nothing to clear.
    m_group.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(50, 9 + 145 + 4 + 5));
    m_group.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(m_group.HoveredItem(), nullptr);
}

} // namespace editor::panels::test

namespace editor::panels::test {

// The decorate tab opens the sticker item, or when started from the tool bar the item at the
// given position among frame, text and shape and signature.
TEST_F(PanelTest, TheDecorateTabOpensTheStickerOrTheToolbarsItem)
{
    // Starts 0 to 2 open 501 to 503, while -1 and 3 lie outside that range and fall back to 500.
    struct Case {
        int start;
        int opened;
    } cases[] { { -1, 500 }, { 0, 501 }, { 1, 502 }, { 2, 503 }, { 3, 500 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        TabDecorate tab;
        tab.SetEditable(1);
        tab.SetStartItem(c.start);
        ASSERT_TRUE(tab.Create(Host()));
        ASSERT_NE(tab.GetExpandedItem(), nullptr);
        EXPECT_EQ(tab.GetExpandedItem()->GetId(), c.opened);
        // GetExpandedItem gives one item, so the open flags are counted to rule out a second.
        int open = 0;
        for (int i = 0; i < 4; ++i)
            open += tab.GetItemAt(i)->IsOpen() ? 1 : 0;
        EXPECT_EQ(open, 1);
    }
}

} // namespace editor::panels::test
