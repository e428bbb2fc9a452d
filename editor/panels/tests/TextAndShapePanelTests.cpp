/*
 * Checks the text-and-shape panel: its static tables for figures, widths and sizes, and the live
 * panel driven by commands, colour notifications and slider messages. The tests turn on one
 * distinction: a changed setting reaches the window only while m_window.figureSelected is set,
 * while the next figure added from a tile takes the settings the panel holds. Results are read
 * from the ordered calls in m_window, so the order of a pair such as on/off and colour is checked
 * too.
 */
#include "ContentTextAndShape.h"
#include "PanelFixture.h"

using namespace skin;

namespace editor::panels::test {

TEST(FigureTableTest, KindsEightAndNineShowEachOthersPictures)
{
    // The picture number is the kind plus one, except that 8 shows picture 10 and 9 shows picture
    // 09.
    struct Case {
        int kind;
        const char16_t* picture;
    } cases[] {
        { 0, u"/Assets/Images/editor/sidebar/figure/img_right_figure_01.png" },
        { 7, u"/Assets/Images/editor/sidebar/figure/img_right_figure_08.png" },
        { 8, u"/Assets/Images/editor/sidebar/figure/img_right_figure_10.png" },
        { 9, u"/Assets/Images/editor/sidebar/figure/img_right_figure_09.png" },
        { 10, u"/Assets/Images/editor/sidebar/figure/img_right_figure_11.png" },
        { 17, u"/Assets/Images/editor/sidebar/figure/img_right_figure_18.png" },
    };
    for (const Case& c : cases) {
        const ImageItemInfo info = ContentTextAndShape::FigureInfo(c.kind);
        EXPECT_EQ(info.id, c.kind);
        EXPECT_EQ(info.kind, kItemFigure);
        EXPECT_EQ(info.picture, c.picture) << c.kind;
    }
    // The width is the command id less 799: 800 gives 1, 803 gives 4 and 805 gives 6.
    EXPECT_EQ(ContentTextAndShape::WidthOf(800), 1.0f);
    EXPECT_EQ(ContentTextAndShape::WidthOf(805), 6.0f);
    EXPECT_EQ(ContentTextAndShape::WidthLabel(803), u"4pt");
    EXPECT_EQ(ContentTextAndShape::SizeLabel(615), u"44");
}

using TextAndShapePanelTest = PanelOf<ContentTextAndShape>;

TEST_F(TextAndShapePanelTest, ATileAddsAFigureWithTheDefaultsShownAndKept)
{
    Open();
    EXPECT_EQ(m_panel.FontText(), u"굴림");
    EXPECT_EQ(m_panel.SizeText(), u"20");
    // The tile passes on its kind, 8, and not the number in its picture's name, which is 10.
    m_panel.OnImageSelected(*m_panel.Grid().GetItemAt(8));
    EXPECT_EQ(m_window.calls, (Calls { "AddFigure 8" }));
    EXPECT_EQ(m_window.figureHeight, 20);
    EXPECT_EQ(m_window.figureAlpha, 255);
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 19 } }));
}

TEST_F(TextAndShapePanelTest, ChangesReachTheFigureOnlyWhileOneIsSelected)
{
    Open();
    m_panel.SendMessage(WM_COMMAND, 612, 0);
    Command(Panel(), ContentTextAndShape::kBold);
    // The size and the bold setting were changed with no figure selected, so the window has heard
    // nothing yet.
    EXPECT_TRUE(m_window.calls.empty());
    m_window.figureSelected = true;
    m_panel.SendMessage(WM_COMMAND, 605, 0);
    Command(Panel(), ContentTextAndShape::kItalic);
    m_panel.SendMessage(WM_COMMAND, 803, 0);
    EXPECT_EQ(m_window.calls, (Calls { "SetFontSize 14", "SetItalic 1", "SetLineWidth 4" }));
    // The new figure takes the 14 chosen last through command 605, so a change to a selected
    // figure is also the panel's setting for later ones.
    m_panel.OnImageSelected(*m_panel.Grid().GetItemAt(0));
    EXPECT_EQ(m_window.figureHeight, 14);
}

TEST_F(TextAndShapePanelTest, TheNoColourChoiceTurnsTheOutlineOff)
{
    Open();
    m_window.figureSelected = true;
    // The notification is built by hand as the colour button would send it; the panel reads the
    // colour from the button, so each SetColor has to come before its message.
    NMHDR chosen { m_panel.ColourButton(ContentTextAndShape::kLineColour).m_hWnd, ContentTextAndShape::kLineColour,
        CLRBN_SELENDOK };
    m_panel.ColourButton(ContentTextAndShape::kLineColour).SetColor(ContentTextAndShape::kNoColour);
    m_panel.SendMessage(WM_NOTIFY, chosen.idFrom, reinterpret_cast<LPARAM>(&chosen));
    m_panel.ColourButton(ContentTextAndShape::kLineColour).SetColor(RGB(1, 2, 3));
    m_panel.SendMessage(WM_NOTIFY, chosen.idFrom, reinterpret_cast<LPARAM>(&chosen));
    // A cancelled choice adds no call, though the button still holds a colour.
    chosen.code = CLRBN_SELENDCANCEL;
    m_panel.SendMessage(WM_NOTIFY, chosen.idFrom, reinterpret_cast<LPARAM>(&chosen));
    // RGB(1, 2, 3) is 1 + 2 × 256 + 3 × 65536 = 197121. The colour is sent after the on/off call
    // even when the outline is turned off.
    EXPECT_EQ(m_window.calls, (Calls { "SetOutlineOn 0", "SetOutlineColor 4278190080", "SetOutlineOn 1",
                                  "SetOutlineColor 197121" }));
}

TEST_F(TextAndShapePanelTest, TransparencyStepsAreClampedToTheSlider)
{
    Open();
    m_window.figureSelected = true;
    // At the lower end a step down still reports 0, and at the upper end a step up reports 100;
    // neither step is dropped.
    m_panel.Slider().SetPos(0);
    m_panel.SendMessage(WM_COMMAND, ContentTextAndShape::kMinus, 0);
    m_panel.Slider().SetPos(200);
    m_panel.SendMessage(WM_COMMAND, ContentTextAndShape::kPlus, 0);
    m_panel.SendMessage(WM_SKINSLIDER_CHANGING, 51, reinterpret_cast<LPARAM>(m_panel.Slider().m_hWnd));
    EXPECT_EQ(m_window.calls, (Calls { "SetOpacity 0", "SetOpacity 100", "SetOpacity 25" }));
    m_panel.OnImageSelected(*m_panel.Grid().GetItemAt(1));
    // 25 % transparent: alpha 255 − 25 × 2.55, truncated.
    EXPECT_EQ(m_window.figureAlpha, 191);
}

TEST_F(TextAndShapePanelTest, OkAppliesCancelRemovesAndHidingDropsTheFigures)
{
    Open();
    Command(Panel(), kIdOk);
    Command(Panel(), kIdCancel, false);
    Activate(false, true);
    Activate(true, true);
    // Hiding after Cancel adds ClearTools but no second CancelFigure.
    EXPECT_EQ(m_window.calls, (Calls { "ApplyFigure", "CancelFigure", "ClearTools" }));
    EXPECT_EQ(m_stats.sent, (Stats { { 19, 31 }, { 19, 18 } }));
}

} // namespace editor::panels::test

namespace editor::panels::test {

TEST_F(TextAndShapePanelTest, TheFillButtonIsControl314AndItsChoiceFillsTheFigure)
{
    Open();
    m_window.figureSelected = true;
    HWND fill = m_panel.ColourButton(ContentTextAndShape::kFillColour).m_hWnd;
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(::GetDlgCtrlID(fill), 314);
    m_panel.ColourButton(ContentTextAndShape::kFillColour).SetColor(RGB(1, 2, 3));
    // The id is written as a number here, so that a renumbered constant cannot carry this test
    // along with it.
    NMHDR chosen { fill, 314, CLRBN_SELENDOK };
    m_panel.SendMessage(WM_NOTIFY, chosen.idFrom, reinterpret_cast<LPARAM>(&chosen));
    EXPECT_EQ(m_window.calls, (Calls { "SetFillOn 1", "SetFillColor 197121" }));
}

} // namespace editor::panels::test
