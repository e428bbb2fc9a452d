/*
 * Drives the hue panel with button commands, slider messages and listener calls, then checks the
 * lists of value and kind pairs that reach the photo window, the control positions and the
 * statistics. Slider row 0 is the temperature and reports kind 5; rows 1, 3 and 4 report the kind
 * of their own number.
 */
#include "ContentReviseHue.h"
#include "PanelFixture.h"

namespace editor::panels::test {

using Adjustments = std::vector<HueAdjustment>;

// A change removes the kind's old entry and appends the new one: 15 for kind 1 drops { 10, 1 } and
// lands behind { -20, 3 }. Setting an unchanged value moves its entry as well, and a value of 0 is
// kept as an entry.
TEST(HueAdjustmentTest, OneEntryPerKindInTheOrderOfTheirLastChange)
{
    struct Step {
        int value, kind;
        Adjustments expected;
    } steps[] {
        { 10, 1, { { 10, 1 } } },
        { -20, 3, { { 10, 1 }, { -20, 3 } } },
        { 15, 1, { { -20, 3 }, { 15, 1 } } },
        { 6000, 5, { { -20, 3 }, { 15, 1 }, { 6000, 5 } } },
        { -20, 3, { { 15, 1 }, { 6000, 5 }, { -20, 3 } } },
        { 0, 4, { { 15, 1 }, { 6000, 5 }, { -20, 3 }, { 0, 4 } } },
    };
    Adjustments list;
    for (const Step& s : steps) {
        ContentReviseHue::SetAdjustmentIn(list, s.value, s.kind);
        EXPECT_EQ(list, s.expected) << s.value << " " << s.kind;
    }
}

class ColourPanelTest : public PanelOf<ContentReviseHue> {
protected:
    // The default message stands for the release of the slider; tests of dragging pass
    // WM_SKINSLIDER_CHANGING.
    void Slide(int row, int value, UINT message = skin::WM_SKINSLIDER_CHANGED)
    {
        m_panel.Slider(row).SetPos(value);
        m_panel.SendMessage(message, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(m_panel.Slider(row).m_hWnd));
    }
};

TEST_F(ColourPanelTest, AWhiteBalanceButtonSetsTheTemperatureAndUnchecksAgain)
{
    Open();
    Command(Panel(), 500);
    EXPECT_EQ(m_panel.CheckedBalance(), 500);
    EXPECT_EQ(m_panel.Slider(0).GetPos(), 2000);
    Command(Panel(), 500);
    EXPECT_EQ(m_panel.CheckedBalance(), -1);
    EXPECT_EQ(m_panel.Slider(0).GetPos(), 5000);
    // Button 503 sets the same 5000 that unchecking returns to, yet it stays checked, so the mark
    // cannot be derived from the temperature.
    Command(Panel(), 503);
    EXPECT_EQ(m_panel.CheckedBalance(), 503);
    EXPECT_EQ(m_panel.Slider(0).GetPos(), 5000);
    Command(Panel(), 507);
    EXPECT_EQ(m_panel.CheckedBalance(), 507);
    // Four clicks give four previews but three statistics: unchecking previews 5000 without being
    // counted.
    ASSERT_EQ(m_window.hues.size(), 4u);
    EXPECT_EQ(m_window.hues[0], (Adjustments { { 2000, 5 } }));
    EXPECT_EQ(m_window.hues[1], (Adjustments { { 5000, 5 } }));
    EXPECT_EQ(m_window.hues[3], (Adjustments { { 8000, 5 } }));
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 0 }, { 17, 3 }, { 17, 7 } }));
}

TEST_F(ColourPanelTest, SlidersPreviewTheWholeListInTheOrderOfChange)
{
    Open();
    Slide(1, 10);
    Slide(3, -30);
    Slide(1, 20, skin::WM_SKINSLIDER_CHANGING);
    EXPECT_EQ(m_window.hues.back(), (Adjustments { { -30, 3 }, { 20, 1 } }));
    // Moving sends no statistic; the release does.
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 9 }, { 17, 11 } }));
}

TEST_F(ColourPanelTest, TheTemperatureSliderUnchecksTheWhiteBalance)
{
    Open();
    Command(Panel(), 502);
    Slide(0, 6100, skin::WM_SKINSLIDER_CHANGING);
    EXPECT_EQ(m_panel.CheckedBalance(), -1);
    Command(Panel(), 505);
    // A step button moves the temperature off the value of the checked button, so it clears the
    // mark just as dragging does.
    m_panel.SendMessage(WM_COMMAND, 601, 0);
    EXPECT_EQ(m_panel.CheckedBalance(), -1);
    EXPECT_EQ(m_panel.Slider(0).GetPos(), 6050);
    EXPECT_EQ(m_window.hues.back(), (Adjustments { { 6050, 5 } }));
    EXPECT_EQ(m_stats.sent.back(), (Stat { 17, 8 }));
}

// Step commands run in pairs per row, 600 + 2 * row down and 601 + 2 * row up, so 603 raises row 1
// and 608 lowers row 4. The temperature stops at 2000 and 9300, which is why 2020 steps down to
// 2000 only; the other rows tested stop at -100 and 100.
TEST_F(ColourPanelTest, StepsStopAtTheEndsAndPreviewAgain)
{
    Open();
    m_panel.Slider(0).SetPos(9300);
    m_panel.SendMessage(WM_COMMAND, 601, 0);
    EXPECT_EQ(m_panel.Slider(0).GetPos(), 9300);
    EXPECT_EQ(m_window.hues.back(), (Adjustments { { 9300, 5 } }));
    m_panel.Slider(0).SetPos(2020);
    m_panel.SendMessage(WM_COMMAND, 600, 0);
    EXPECT_EQ(m_panel.Slider(0).GetPos(), 2000);
    m_panel.Slider(1).SetPos(100);
    m_panel.SendMessage(WM_COMMAND, 603, 0);
    // A step that cannot move the slider still enters its value in the list.
    EXPECT_EQ(m_panel.Slider(1).GetPos(), 100);
    EXPECT_EQ(m_window.hues.back(), (Adjustments { { 2000, 5 }, { 100, 1 } }));
    m_panel.Slider(4).SetPos(-100);
    m_panel.SendMessage(WM_COMMAND, 608, 0);
    EXPECT_EQ(m_panel.Slider(4).GetPos(), -100);
    m_panel.SendMessage(WM_COMMAND, 609, 0);
    EXPECT_EQ(m_window.hues.back().back(), (HueAdjustment { -99, 4 }));
}

TEST_F(ColourPanelTest, UndoResetsEveryControlAndEmptiesTheList)
{
    Open();
    Command(Panel(), 501);
    Slide(2, 40);
    for (IImageEditWindowListener* l : m_window.listeners)
        l->OnUndo();
    // The reset after an undo stays inside the panel: neither ApplyHue nor CancelHue may reach the
    // photo window.
    EXPECT_TRUE(m_window.calls.empty());
    EXPECT_TRUE(m_panel.Adjustments().empty());
    EXPECT_EQ(m_panel.CheckedBalance(), -1);
    EXPECT_EQ(m_panel.Slider(0).GetPos(), 5000);
    EXPECT_EQ(m_panel.Slider(2).GetPos(), 0);
    // The next change must bring a list with its own entry alone, without the temperature and the
    // 40 set before the undo.
    Slide(4, 12);
    EXPECT_EQ(m_window.hues.back(), (Adjustments { { 12, 4 } }));
}

TEST_F(ColourPanelTest, OkAppliesAndCancelDropsThePreview)
{
    Open();
    Slide(1, 30);
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "ApplyHue" }));
    EXPECT_TRUE(m_panel.Adjustments().empty());
    EXPECT_EQ(m_panel.Slider(1).GetPos(), 0);
    // Activation cancels on the photo even though OK has already emptied the list, and it adds
    // statistic 21.
    Activate(true, true);
    EXPECT_EQ(m_window.calls.back(), "CancelHue");
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 9 }, { 17, 13 }, { 17, 21 } }));
    PanelHub::SetHost(nullptr);
    m_stats.sent.clear();
    Slide(1, 30);
    Command(Panel(), kIdOk);
    // With no host there is nothing to apply to, so OK leaves the slider at 30, while Cancel
    // resets it all the same.
    EXPECT_EQ(m_panel.Slider(1).GetPos(), 30);
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_panel.Slider(1).GetPos(), 0);
    // Without the photo the buttons still count their clicks.
    EXPECT_EQ(m_stats.sent, (Stats { { 17, 9 }, { 17, 13 }, { 17, 14 } }));
}

} // namespace editor::panels::test
