/*
 * Checks how three edit panels (resize, crop, rotate) turn commands, keys, mouse clicks and slider
 * moves into requests to the edit window. The fixture's fake window holds the photo's size and
 * path and records requests as text in m_window.calls or as step lists in m_window.rotations;
 * m_stats.sent collects the usage counts. A panel test sets the photo first, opens the panel,
 * sends it input, then compares the fields with those records. The preset, file-size and
 * rotate-step rules are also called directly, without a panel.
 */
#include "ContentCompoCut.h"
#include "ContentCompoRotate.h"
#include "ContentCompoSize.h"
#include "PanelFixture.h"

using namespace skin;

namespace editor::panels::test {

// Resize

class ResizePresetTest : public ::testing::Test {
protected:
    // Supplies the photo's size, the one thing these tests set on it. No panel is opened here,
    // because GetPresetLabel takes the window as an argument.
    FakeEditWindow m_window;
};

// A long-side preset gives its number to the longer side, a width preset to the width, and the
// other side follows the photo's ratio with its fraction dropped: width 550 of 4000 × 3000 is 550
// · 3000 / 4000 = 412.5, so 412. Small photos are enlarged as well. There is no floor of one
// pixel: 800 long from 60000 × 1 gives a height of 0, and it is the OK step that refuses such a
// size.
TEST_F(ResizePresetTest, PresetSizesForPortraitLandscapeTinyAndHugePhotos)
{
    struct Case {
        const char* name;
        SIZE photo;
        int id;
        SIZE expected;
    } cases[] {
        { "free keeps a landscape photo's size", { 4000, 3000 }, 602, { 4000, 3000 } },
        { "free keeps a portrait photo's size", { 3000, 4000 }, 602, { 3000, 4000 } },
        { "free keeps a one-pixel photo", { 1, 1 }, 602, { 1, 1 } },
        { "an unknown id is free", { 3000, 4000 }, 617, { 3000, 4000 } },
        { "601 is free", { 3000, 4000 }, 601, { 3000, 4000 } },
        { "desktop long side, landscape", { 4000, 3000 }, 603, { 1366, 1024 } },
        { "desktop long side, portrait", { 3000, 4000 }, 603, { 1024, 1366 } },
        { "800 long, landscape", { 4000, 3000 }, 604, { 800, 600 } },
        { "1024 long, portrait", { 3000, 4000 }, 605, { 768, 1024 } },
        { "2048 long, square", { 500, 500 }, 611, { 2048, 2048 } },
        { "800 long from one pixel", { 1, 1 }, 604, { 800, 800 } },
        { "800 long from a very wide photo", { 60000, 1 }, 604, { 800, 0 } },
        { "1920 long from a very tall photo", { 2, 50000 }, 610, { 0, 1920 } },
        { "width 500", { 4000, 3000 }, 612, { 500, 375 } },
        { "width 550", { 4000, 3000 }, 613, { 550, 412 } },
        { "width 740 of a portrait", { 3000, 4000 }, 614, { 740, 986 } },
        { "width 1024 of a one-pixel photo", { 1, 1 }, 615, { 1024, 1024 } },
        { "width 1280 of a portrait", { 3000, 4000 }, 616, { 1280, 1706 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window.imageSize = c.photo;
        // The last argument is the desktop's long side, which shows up in the 603 rows: 1366 ·
        // 3000 / 4000 = 1024.5, cut to 1024.
        const ContentCompoSize::Preset p = ContentCompoSize::GetPresetLabel(c.id, &m_window, 1366);
        EXPECT_EQ(p.size.cx, c.expected.cx);
        EXPECT_EQ(p.size.cy, c.expected.cy);
    }
}

TEST_F(ResizePresetTest, LabelsOfTheMenuAndNoneWithoutTheResizeInterface)
{
    m_window.imageSize = { 640, 480 };
    EXPECT_EQ(ContentCompoSize::GetPresetLabel(602, &m_window, 1366).label, u"자유롭게 크기 조절");
    EXPECT_EQ(ContentCompoSize::GetPresetLabel(603, &m_window, 1366).label, u"긴축을 내 PC 바탕화면 크기로 조절");
    EXPECT_EQ(ContentCompoSize::GetPresetLabel(611, &m_window, 1366).label, u"긴축을 2048px로 조절");
    EXPECT_EQ(ContentCompoSize::GetPresetLabel(613, &m_window, 1366).label, u"Velora 카페 사진 (가로 550)");
    EXPECT_EQ(ContentCompoSize::GetPresetLabel(616, &m_window, 1366).label, u"가로 1280");
    // With a null window the result is an empty label and a size of 0 × 0, though 605 is a valid
    // preset. Callers can take the empty label as "no preset".
    const ContentCompoSize::Preset none = ContentCompoSize::GetPresetLabel(605, nullptr, 1366);
    EXPECT_TRUE(none.label.empty());
    EXPECT_EQ(none.size.cx, 0);
    EXPECT_EQ(none.size.cy, 0);
}

using ResizePanelTest = PanelOf<ContentCompoSize>;

// A preset fills both fields. A key in one of them then recomputes the other from the photo's
// ratio and puts the preset back to 602, the free one.
TEST_F(ResizePanelTest, TypingAWidthKeepsTheRatioAndFreesThePreset)
{
    m_window.imageSize = { 4000, 3000 };
    Open();
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kFirstPresetCommand + 12, 0); // 613
    EXPECT_EQ(m_panel.WidthField().Text(), u"550");
    EXPECT_EQ(m_panel.HeightField().Text(), u"412");
    EXPECT_EQ(m_panel.PresetText(), u"Velora 카페 사진 (가로 550)");
    EXPECT_EQ(m_panel.GetPreset(), 613);
    // Setting the text alone does not bring the height along; the key message after it does. The
    // tests therefore set the text first and send the key second.
    m_panel.WidthField().SetText(u"800");
    // The message goes to the panel, with the field's handle in lParam to tell which field the key
    // belongs to. The height becomes 800 · 3000 / 4000 = 600.
    m_panel.SendMessage(WM_KEYDOWN, '0', reinterpret_cast<LPARAM>(m_panel.WidthField().m_hWnd));
    EXPECT_EQ(m_panel.HeightField().Text(), u"600");
    EXPECT_EQ(m_panel.PresetText(), u"자유롭게 크기 조절");
    EXPECT_EQ(m_panel.GetPreset(), 602);
    // A key that changes nothing still frees the preset and is counted.
    m_panel.SendMessage(WM_KEYDOWN, VK_LEFT, reinterpret_cast<LPARAM>(m_panel.WidthField().m_hWnd));
    // One entry for each of the two keys. The preset command, sent directly to the panel, added
    // none.
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 5 }, { 16, 5 } }));
}

TEST_F(ResizePanelTest, TurningKeepRatioBackOnRecomputesFromTheFieldEditedLast)
{
    m_window.imageSize = { 4000, 3000 };
    Open();
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kFirstPresetCommand + 3, 0); // 604: 800 × 600
    // With the ratio kept, a typed height drives the width: 300 · 4000 / 3000 = 400.
    m_panel.HeightField().SetText(u"300");
    m_panel.SendMessage(WM_KEYDOWN, '0', reinterpret_cast<LPARAM>(m_panel.HeightField().m_hWnd));
    EXPECT_EQ(m_panel.WidthField().Text(), u"400");
    // This point lies on the keep-ratio check, so the click turns it off.
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(170, 120));
    EXPECT_FALSE(m_panel.KeepsRatio());
    // With the ratio off the two fields are independent: the width goes to 1000 and the height
    // stays at 300.
    m_panel.WidthField().SetText(u"1000");
    m_panel.SendMessage(WM_KEYDOWN, '0', reinterpret_cast<LPARAM>(m_panel.WidthField().m_hWnd));
    EXPECT_EQ(m_panel.HeightField().Text(), u"300");
    m_panel.HeightField().SetText(u"150");
    m_panel.SendMessage(WM_KEYDOWN, '0', reinterpret_cast<LPARAM>(m_panel.HeightField().m_hWnd));
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(170, 120));
    EXPECT_TRUE(m_panel.KeepsRatio());
    // The width was typed last: the height follows it.
    EXPECT_EQ(m_panel.WidthField().Text(), u"1000");
    EXPECT_EQ(m_panel.HeightField().Text(), u"750");
    EXPECT_EQ(m_stats.sent.back(), (Stat { 16, 2 }));
}

TEST_F(ResizePanelTest, TurningKeepRatioBackOnAfterTheHeightRecomputesTheWidth)
{
    m_window.imageSize = { 4000, 3000 };
    Open();
    // The same command as kFirstPresetCommand + 3, since the first preset is 601.
    m_panel.SendMessage(WM_COMMAND, 604, 0); // 800 × 600
    m_panel.HeightField().SetText(u"300");
    m_panel.SendMessage(WM_KEYDOWN, '0', reinterpret_cast<LPARAM>(m_panel.HeightField().m_hWnd));
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(170, 120));
    ASSERT_FALSE(m_panel.KeepsRatio());
    // A width that no key reported: the height, typed last, still decides.
    m_panel.WidthField().SetText(u"1000");
    // Turning the check on recomputes at once, without another key. The height of 300 gives 300 ·
    // 4000 / 3000 = 400 and overwrites the 1000 in the width field.
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(170, 120));
    EXPECT_TRUE(m_panel.KeepsRatio());
    // The height was typed last: the width follows it.
    EXPECT_EQ(m_panel.WidthField().Text(), u"400");
    EXPECT_EQ(m_panel.HeightField().Text(), u"300");
}

// The check is a hit area tested on mouse-up, not a child window that would be hidden with its
// mode, so the panel itself has to ignore the click while another mode is shown.
TEST_F(ResizePanelTest, TheRatioCheckAnswersOnlyInSizeMode)
{
    m_window.imageSize = { 400, 300 };
    Open();
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kPercentMode, 0);
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(170, 120));
    EXPECT_TRUE(m_panel.KeepsRatio());
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kSizeMode, 0);
    // One pixel left of the area: x = 157 misses and x = 158 hits.
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(157, 120));
    EXPECT_TRUE(m_panel.KeepsRatio());
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(158, 116));
    EXPECT_FALSE(m_panel.KeepsRatio());
    // A single entry, for the click that toggled the check. The click in percent mode and the one
    // that missed are not counted.
    EXPECT_TRUE(m_stats.sent == (Stats { { 16, 2 } }));
}

// OK asks for a resize if both sides are above zero and at least one differs from the photo's. An
// empty field counts as zero. The last number in the recorded call is the preset, here 602.
TEST_F(ResizePanelTest, OkResizesOnlyToAnotherSizeWithPixelsOnBothSides)
{
    m_window.imageSize = { 4000, 3000 };
    Open();
    struct Case {
        const char16_t* width;
        const char16_t* height;
        Calls calls;
    } cases[] {
        { u"4000", u"3000", {} },
        { u"0", u"600", {} },
        { u"", u"600", {} },
        { u"800", u"600", { "ResizeTo 800x600 602" } },
        { u"4000", u"2999", { "ResizeTo 4000x2999 602" } },
    };
    for (const Case& c : cases) {
        m_window.calls.clear();
        // No key message follows these texts, so the ratio is not applied. That is what lets 4000
        // × 2999 reach the OK step as typed.
        m_panel.WidthField().SetText(c.width);
        m_panel.HeightField().SetText(c.height);
        Command(Panel(), kIdOk);
        EXPECT_EQ(m_window.calls, c.calls);
    }
    EXPECT_EQ(m_stats.sent.back(), (Stat { 16, 9 }));
}

// The preset has to be handed over before it is cleared: ResizeTo still gets 604, and afterwards
// the panel is back at 602.
TEST_F(ResizePanelTest, APresetIsKeptByTheResizeStep)
{
    m_window.imageSize = { 4000, 3000 };
    Open();
    m_panel.SendMessage(WM_COMMAND, 604, 0);
    // With false as its last argument the helper's click leaves the statistics empty, unlike the
    // plain calls in the test above.
    Command(Panel(), kIdOk, false);
    EXPECT_EQ(m_window.calls, (Calls { "ResizeTo 800x600 604" }));
    EXPECT_EQ(m_panel.GetPreset(), 602);
    EXPECT_TRUE(m_stats.sent.empty());
}

// OK brings the percent into 10 … 200 before using it: 5 becomes 10, 999 becomes 200, and an empty
// field counts as too small and becomes 10. At 100 no request is made.
TEST_F(ResizePanelTest, PercentIsBroughtIntoItsRangeAndOneHundredChangesNothing)
{
    m_window.imageSize = { 400, 300 };
    Open();
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kPercentMode, 0);
    struct Case {
        const char16_t* typed;
        Calls calls;
    } cases[] {
        { u"5", { "ResizeByPercent 10" } },
        { u"10", { "ResizeByPercent 10" } },
        { u"100", {} },
        { u"200", { "ResizeByPercent 200" } },
        { u"999", { "ResizeByPercent 200" } },
        { u"", { "ResizeByPercent 10" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)).size());
        m_window.calls.clear();
        m_panel.PercentField().SetText(c.typed);
        Command(Panel(), kIdOk);
        EXPECT_EQ(m_window.calls, c.calls);
        // The field and the slider go back to 100 after each OK, also when nothing was resized.
        // Percent is relative to the current photo, so a leftover 200 would apply again on the
        // next OK.
        EXPECT_EQ(m_panel.PercentField().Text(), u"100");
        EXPECT_EQ(m_panel.PercentSlider().GetPos(), 100);
    }
}

TEST_F(ResizePanelTest, PercentStepsStopAtTheEndsOfTheSlider)
{
    Open();
    // Already at the lower end, so the minus step must leave the position at 10 and still write a
    // matching field.
    m_panel.PercentSlider().SetPos(10);
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kPercentMinus, 0);
    EXPECT_EQ(m_panel.PercentSlider().GetPos(), 10);
    EXPECT_EQ(m_panel.PercentField().Text(), u"10");
    m_panel.PercentSlider().SetPos(199);
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kPercentPlus, 0);
    // The first plus goes from 199 to 200; the second finds the slider at its top and must not
    // pass it.
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kPercentPlus, 0);
    EXPECT_EQ(m_panel.PercentSlider().GetPos(), 200);
    EXPECT_EQ(m_panel.PercentField().Text(), u"200");
    // The moving slider writes the field; nothing is resized.
    m_panel.SendMessage(WM_SKINSLIDER_CHANGING, 57, reinterpret_cast<LPARAM>(m_panel.PercentSlider().m_hWnd));
    EXPECT_EQ(m_panel.PercentField().Text(), u"57");
    EXPECT_TRUE(m_window.calls.empty());
}

// The first argument of Activate opens or closes the panel, the second says whether the user did
// it. Fitting the photo in the window does not depend on the second; the count does.
TEST_F(ResizePanelTest, OpeningFitsThePhotoAndCountsOnlyTheUsersClick)
{
    m_window.imageSize = { 640, 480 };
    Open();
    Activate(true, false);
    EXPECT_EQ(m_window.calls, (Calls { "ZoomFitWindow" }));
    EXPECT_TRUE(m_stats.sent.empty());
    EXPECT_EQ(m_panel.WidthField().Text(), u"640");
    EXPECT_EQ(m_panel.HeightField().Text(), u"480");
    Activate(true, true);
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 11 } }));
    m_window.imageSize = { 320, 240 };
    // Closing reads the photo's size again, so the width follows the change to 320, but it adds no
    // entry even though the user did it.
    Activate(false, true);
    EXPECT_EQ(m_stats.sent.size(), 1u);
    EXPECT_EQ(m_panel.WidthField().Text(), u"320");
}

TEST_F(ResizePanelTest, ModesShowTheirOwnControls)
{
    Open();
    EXPECT_EQ(m_panel.GetMode(), ContentCompoSize::kSizeMode);
    EXPECT_TRUE(IsWindowVisible(m_panel.WidthField().m_hWnd));
    EXPECT_FALSE(IsWindowVisible(m_panel.PercentField().m_hWnd));
    Command(Panel(), ContentCompoSize::kPercentMode);
    EXPECT_FALSE(IsWindowVisible(m_panel.WidthField().m_hWnd));
    EXPECT_TRUE(IsWindowVisible(m_panel.PercentField().m_hWnd));
    EXPECT_TRUE(IsWindowVisible(m_panel.PercentSlider().m_hWnd));
    // No photo file was loaded, so there are no bytes to estimate from and the file-size mode
    // cannot be chosen.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(Panel(), ContentCompoSize::kFileSizeMode)));
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 3 } }));
}

// The steps are 1000 wide and end at 10 and 99999. Going down from 1009 would give 9, so it stops
// at 10; going up from 99000 would give 100000, so it stops at 99999.
TEST_F(ResizePanelTest, TheFileSizeGroupStepsByAThousandWithinItsRangeAndResizesNothing)
{
    m_window.imageSize = { 4000, 3000 };
    Open();
    // Its button stays disabled: only the panel's own step enters the mode.
    m_panel.SetMode(ContentCompoSize::kFileSizeMode, false);
    PostFixEdit& field = m_panel.FileSizeField();
    CSkinSliderEx& slider = m_panel.FileSizeRow().slider;
    EXPECT_TRUE(IsWindowVisible(field.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(slider.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(m_panel.PercentField().m_hWnd));
    EXPECT_FALSE(IsWindowVisible(m_panel.WidthField().m_hWnd));
    EXPECT_EQ(field.Text(), u"10");
    EXPECT_EQ(slider.GetPos(), 10);
    EXPECT_EQ(slider.GetRangeMax(), 99999);

    struct Case {
        const char* name;
        int from;
        int command;
        int expected;
    } cases[] {
        { "minus at the bottom", 10, ContentCompoSize::kFileSizeMinus, 10 },
        { "minus just above a step", 1010, ContentCompoSize::kFileSizeMinus, 10 },
        { "minus below a step", 1009, ContentCompoSize::kFileSizeMinus, 10 },
        { "plus from the bottom", 10, ContentCompoSize::kFileSizePlus, 1010 },
        { "plus one step under the top", 98999, ContentCompoSize::kFileSizePlus, 99999 },
        { "plus near the top", 99000, ContentCompoSize::kFileSizePlus, 99999 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        slider.SetPos(c.from);
        m_panel.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(slider.GetPos(), c.expected);
        EXPECT_EQ(field.Text(), IntText(c.expected));
    }
    // The percent row is not moved by the file-size steps, nor the other way round.
    EXPECT_EQ(m_panel.PercentSlider().GetPos(), 100);
    // The percent goes from 100 to 101 while the file-size field keeps the 99999 of the last case.
    // Each row has to act on its own slider and field.
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kPercentPlus, 0);
    EXPECT_EQ(field.Text(), u"99999");

    m_panel.SendMessage(WM_SKINSLIDER_CHANGING, 52000, reinterpret_cast<LPARAM>(slider.m_hWnd));
    EXPECT_EQ(field.Text(), u"52000");
    EXPECT_EQ(m_panel.PercentField().Text(), u"101");

    // No photo file was loaded: its size can't be estimated, and the user is told so.
    std::vector<std::u16string> boxes;
    // Replaces the real message box, which would wait for a user and stall the test, and collects
    // the texts shown.
    m_panel.SetMessageBox([&](HWND, const std::u16string& text, const std::u16string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    });
    Command(Panel(), kIdOk);
    EXPECT_TRUE(m_window.calls.empty());
    EXPECT_EQ(boxes.size(), 1u);
    // OK is counted although it ended in a message and resized nothing.
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 9 } }));
}

// The two groups share one place on the panel, so showing both at once would draw them over each
// other. The expected rectangles are in client coordinates with right and bottom exclusive: the
// slider from 36 to 141 is 105 pixels wide.
TEST_F(ResizePanelTest, TheFileSizeGroupSitsWhereThePercentGroupDoes)
{
    Open();
    SliderRow& row = m_panel.FileSizeRow();
    // Converts a child window's place into the panel's client coordinates, the same system as the
    // rectangle kept in the row, so that both can be compared with one expected value.
    const auto place = [this](HWND child) { return m_panel.GetChildRectInClient(child); };
    struct Case {
        const char* name;
        RECT actual;
        RECT expected;
    } cases[] {
        { "minus", place(row.minus.m_hWnd), { 17, 64, 31, 79 } },
        { "slider", place(row.slider.m_hWnd), { 36, 65, 141, 77 } },
        { "plus", place(row.plus.m_hWnd), { 146, 64, 160, 79 } },
        { "field", place(m_panel.FileSizeField().m_hWnd), { 165, 61, 213, 81 } },
        { "slider as kept", row.rect, { 36, 65, 141, 77 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual.left, c.expected.left);
        EXPECT_EQ(c.actual.top, c.expected.top);
        EXPECT_EQ(c.actual.right, c.expected.right);
        EXPECT_EQ(c.actual.bottom, c.expected.bottom);
    }
    // Five digits, so that the top of its range can be typed.
    EXPECT_EQ(m_panel.FileSizeField().SendMessage(EM_GETLIMITTEXT), 5);
    // Three digits are enough here, as the percent ends at 200.
    EXPECT_EQ(m_panel.PercentField().SendMessage(EM_GETLIMITTEXT), 3);

    // Its balloon is the wide one: 6 pixels wider than the percent's, as high.
    m_panel.SetMode(ContentCompoSize::kFileSizeMode, false);
    // A step is sent in each mode, while its own row is shown, so that both balloons have windows
    // to be measured.
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kFileSizePlus, 0);
    m_panel.SetMode(ContentCompoSize::kPercentMode, false);
    m_panel.SendMessage(WM_COMMAND, ContentCompoSize::kPercentPlus, 0);
    Pump();
    RECT wide {}, narrow {};
    // Needed before measuring: GetWindowRect fails on a null handle, and the rectangles would stay
    // all zero.
    ASSERT_TRUE(row.balloon.m_hWnd && m_panel.PercentRow().balloon.m_hWnd);
    ::GetWindowRect(row.balloon.m_hWnd, &wide);
    ::GetWindowRect(m_panel.PercentRow().balloon.m_hWnd, &narrow);
    EXPECT_EQ((wide.right - wide.left) - (narrow.right - narrow.left), 43 - 37);
    EXPECT_EQ(wide.bottom - wide.top, narrow.bottom - narrow.top);
}

// Samples single pixels: 0x555555 is a label's ink and 0xE0E0E0 the panel's background. The labels
// are painted by the panel and are no child windows, so each mode change has to repaint them away.
TEST_F(ResizePanelTest, EachModeDrawsOnlyItsOwnRangeLabels)
{
    Open();
    // The slider's row: the left label sits at its left edge, the right one ends near its right edge;
    // the file size's right label is wider and starts further left than the percent's.
    const RECT row = m_panel.FileSizeRow().rect;
    // With the row at { 36, 65, 141, 77 } this is y = 84, a line through the digits. The sampled
    // columns are 44 in the left label, 106 in the wide right label only, which starts at 99, and
    // 128 in both right labels, as the percent's starts at 116.
    const int y = row.bottom + 2 + 5;
    const int leftX = row.left + 8;
    const int wideOnlyX = row.right - 42 + 7;
    const int percentRightX = row.right - 25 + 12;
    struct Case {
        const char* name;
        int mode;
        uint32_t left, wideOnly, percentRight;
    } cases[] {
        { "size", ContentCompoSize::kSizeMode, 0xE0E0E0, 0xE0E0E0, 0xE0E0E0 },
        { "percent", ContentCompoSize::kPercentMode, 0x555555, 0xE0E0E0, 0x555555 },
        { "file size", ContentCompoSize::kFileSizeMode, 0x555555, 0x555555, 0x555555 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_panel.SetMode(c.mode, false);
        Pump();
        // The mask drops the top byte, which is no part of the colour.
        EXPECT_EQ(Pixel(Panel(), leftX, y) & 0xFFFFFF, c.left);
        EXPECT_EQ(Pixel(Panel(), wideOnlyX, y) & 0xFFFFFF, c.wideOnly);
        EXPECT_EQ(Pixel(Panel(), percentRightX, y) & 0xFFFFFF, c.percentRight);
    }
    // Edges of the file size's labels: each label's ink spans its picture's rows 1 … 7, 2 pixels
    // under the slider; the right one's ink starts 4.6 pixels into the picture.
    m_panel.SetMode(ContentCompoSize::kFileSizeMode, false);
    Pump();
    // The picture's top is at 77 + 2 = 79, so the ink takes rows 80 … 86. Row 80 must be ink and
    // row 87 background, which fixes the label's height as well as its place.
    const int labelTop = row.bottom + 2;
    EXPECT_EQ(Pixel(Panel(), leftX, labelTop + 1) & 0xFFFFFF, 0x555555u);
    EXPECT_EQ(Pixel(Panel(), leftX, labelTop + 8) & 0xFFFFFF, 0xE0E0E0u);
    // Column 3 of the picture lies before the ink's start at 4.6 and must still be background;
    // column 34 is well inside the ink.
    EXPECT_EQ(Pixel(Panel(), row.right - 42 + 3, y) & 0xFFFFFF, 0xE0E0E0u);
    EXPECT_EQ(Pixel(Panel(), row.right - 42 + 34, y) & 0xFFFFFF, 0x555555u);
}

// The estimate takes the file's bytes per pixel times the canvas's pixels, rounded up to whole KB.
// If that is above the target, both sides are scaled by the square root of target / estimated
// size, because bytes grow with the area, and fractions are dropped. Target 750 for 3000 KB gives
// a factor of 0.5: 4000 × 3000 becomes 2000 × 1500.
TEST(FileSizeRuleTest, EstimatesAndTargetsAtTheirBoundaries)
{
    using File = ContentCompoSize::PhotoFile;
    // 1000 × 1000 pixels in 1 024 000 bytes: 1.024 bytes a pixel, 1000 KB.
    const File kilo { u"a.jpg", 1024000, { 1000, 1000 } };
    // Estimate and size fail separately. A zero in the bytes, in a side of the file or in a side
    // of the canvas leaves no estimate and so no size; a target of 0 has an estimate but no size.
    // In the huge row, 8 000 000 000 bytes times 3 600 000 000 pixels is more than an unsigned
    // 64-bit integer holds, so a plain integer product would give a wrong result.
    struct Case {
        const char* name;
        File file;
        SIZE canvas;
        int target;
        std::optional<int> estimate;
        std::optional<SIZE> expected;
    } cases[] {
        { "exactly at the target it fits", kilo, { 1000, 1000 }, 1000, 1000, SIZE { 1000, 1000 } },
        { "one KB under it shrinks", kilo, { 1000, 1000 }, 999, 1000, SIZE { 999, 999 } },
        { "one byte over a KB rounds the estimate up", { u"a.jpg", 1024001, { 1000, 1000 } }, { 1000, 1000 }, 1000,
            1001, SIZE { 999, 999 } },
        { "far under the target it fits", kilo, { 1000, 1000 }, 99999, 1000, SIZE { 1000, 1000 } },
        { "a tiny file at its rounded-up estimate is not enlarged", { u"h.png", 1, { 10, 10 } }, { 10, 10 }, 1, 1,
            SIZE { 10, 10 } },
        { "one byte past a whole KB counts a KB more", { u"i.bmp", 1025, { 1, 1 } }, { 1, 1 }, 2, 2, SIZE { 1, 1 } },
        { "a canvas already halved counts its own pixels", kilo, { 500, 500 }, 250, 250, SIZE { 500, 500 } },
        { "a halved canvas one KB over", kilo, { 500, 500 }, 249, 250, SIZE { 498, 498 } },
        { "a quarter of the bytes halves both sides", { u"b.jpg", 3072000, { 4000, 3000 } }, { 4000, 3000 }, 750, 3000,
            SIZE { 2000, 1500 } },
        { "a portrait keeps its ratio", { u"c.png", 3072000, { 3000, 4000 } }, { 3000, 4000 }, 750, 3000,
            SIZE { 1500, 2000 } },
        { "a thin side keeps one pixel", { u"d.bmp", 10240000, { 10000, 1 } }, { 10000, 1 }, 10, 10000,
            SIZE { 316, 1 } },
        { "a tiny target keeps a pixel on each side", { u"e.bmp", 20480000, { 100, 100 } }, { 100, 100 }, 1, 20000,
            SIZE { 1, 1 } },
        { "a huge photo does not overflow", { u"f.tif", 8000000000, { 60000, 60000 } }, { 60000, 60000 }, 7812500,
            7812500, SIZE { 60000, 60000 } },
        { "no bytes, no estimate", { u"g.jpg", 0, { 100, 100 } }, { 100, 100 }, 10, std::nullopt, std::nullopt },
        { "no file width", { u"g.jpg", 1000, { 0, 100 } }, { 100, 100 }, 10, std::nullopt, std::nullopt },
        { "no file height", { u"g.jpg", 1000, { 100, 0 } }, { 100, 100 }, 10, std::nullopt, std::nullopt },
        { "an empty canvas", kilo, { 0, 1000 }, 10, std::nullopt, std::nullopt },
        { "a canvas without height", kilo, { 1000, 0 }, 10, std::nullopt, std::nullopt },
        { "no target", kilo, { 1000, 1000 }, 0, 1000, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContentCompoSize::EstimatedKB(c.canvas, c.file), c.estimate);
        const std::optional<SIZE> size = ContentCompoSize::SizeForFileSize(c.canvas, c.file, c.target);
        // Must stop the test on a mismatch: the lines below read both optionals, and a missing
        // value there would be undefined behaviour.
        ASSERT_EQ(size.has_value(), c.expected.has_value());
        if (!size)
            continue;
        EXPECT_EQ(size->cx, c.expected->cx);
        EXPECT_EQ(size->cy, c.expected->cy);
        // What the target gives never takes more than it, unless a side is down to one pixel.
        if (size->cx > 1 && size->cy > 1) {
            // Estimates the result once more, which shows why fractions are dropped. For 500 × 500
            // at 249 KB the side comes to about 498.999: 498 × 498 estimates to 249 KB, while 499
            // × 499 would give 250 and miss the target.
            EXPECT_LE(*ContentCompoSize::EstimatedKB(*size, c.file), c.target);
        }
    }
}

// Adds a loaded photo file to the resize tests. With 3 072 000 bytes over 12 000 000 pixels it has
// 0.256 bytes a pixel, from which the expected sizes below follow.
class ResizeFileSizeTest : public ResizePanelTest {
protected:
    // A 4000 × 3000 photo of 3 072 000 bytes (3000 KB) loaded and shown.
    void Load(uint64_t bytes = 3072000)
    {
        m_window.imageSize = { 4000, 3000 };
        // Has to be the same path as in the info handed over below: the panel gives estimates only
        // while the window shows the file that was loaded.
        m_window.photoPath = u"/photos/a.jpg";
        ImageFileInfo info;
        info.path = m_window.photoPath;
        info.width = 4000;
        info.height = 3000;
        info.fileSize = bytes;
        // Comes after the window's size and path are set, so that the panel finds the photo it is
        // told about already shown.
        m_panel.OnImageLoaded(info);
        m_panel.SetMessageBox([this](HWND, const std::u16string& text, const std::u16string& caption, UINT type) {
            m_boxes.push_back(text);
            EXPECT_TRUE(caption.empty());
            // The low four bits of the type select the buttons. Masking them leaves the icon free
            // while still requiring a lone OK button.
            EXPECT_EQ(type & 0xF, UINT(MB_OK));
            return IDOK;
        });
    }
    HWND ModeButton() const { return GetDlgItem(Panel(), ContentCompoSize::kFileSizeMode); }

    // The texts of the messages shown, in order. Load does not clear it, so a test that loads
    // twice sees the messages of both photos.
    std::vector<std::u16string> m_boxes;
};

TEST_F(ResizeFileSizeTest, ATargetShrinksThePhotoToWhatItsBytesPerPixelAllow)
{
    Open();
    EXPECT_FALSE(IsWindowEnabled(ModeButton()));
    Load();
    EXPECT_TRUE(IsWindowEnabled(ModeButton()));
    // The group starts at what the photo takes now.
    EXPECT_EQ(m_panel.FileSizeField().Text(), u"3000");
    EXPECT_EQ(m_panel.FileSizeRow().slider.GetPos(), 3000);
    Command(Panel(), ContentCompoSize::kFileSizeMode);
    EXPECT_EQ(m_panel.GetMode(), ContentCompoSize::kFileSizeMode);
    // Unlike the click on the percent mode, which is counted, this one adds no entry.
    EXPECT_TRUE(m_stats.sent.empty());

    // Typed KB, the request it leads to and the text left in the field. A target of 2999 scales by
    // √(2999 / 3000) to 3999.3 × 2999.5, cut to 3999 × 2999. Both 5 and an empty field are raised
    // to 10, where √(10 / 3000) gives 230 × 173. Targets of 3000 and above already fit and ask for
    // nothing.
    struct Case {
        const char16_t* typed;
        Calls calls;
        const char16_t* shown;
    } cases[] {
        { u"3000", {}, u"3000" },
        { u"2999", { "ResizeTo 3999x2999 602" }, u"3000" },
        { u"750", { "ResizeTo 2000x1500 602" }, u"3000" },
        { u"5", { "ResizeTo 230x173 602" }, u"3000" },
        { u"", { "ResizeTo 230x173 602" }, u"3000" },
        { u"99999", {}, u"3000" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)).size());
        m_window.calls.clear();
        m_panel.FileSizeField().SetText(c.typed);
        Command(Panel(), kIdOk);
        EXPECT_EQ(m_window.calls, c.calls);
        // Afterwards the fields show the photo as it is (the fake keeps its size).
        EXPECT_EQ(m_panel.FileSizeField().Text(), c.shown);
        EXPECT_EQ(m_panel.WidthField().Text(), u"4000");
    }
    // A photo that already fits is no failure: OK then does nothing and shows no message.
    EXPECT_TRUE(m_boxes.empty());
}

// Enter only tidies the input: it limits the number to 10 … 99999, writes it back and moves the
// slider to match. The resize itself is left to OK.
TEST_F(ResizeFileSizeTest, EnterBringsTheTypedSizeIntoItsRange)
{
    Open();
    Load();
    Command(Panel(), ContentCompoSize::kFileSizeMode);
    struct Case {
        const char16_t* typed;
        const char16_t* field;
        int position;
    } cases[] {
        { u"9", u"10", 10 },
        { u"10", u"10", 10 },
        { u"4500", u"4500", 4500 },
        { u"99999", u"99999", 99999 },
        { u"100000", u"99999", 99999 },
    };
    for (const Case& c : cases) {
        // Text set by the program is not held to the field's five-digit typing limit, so 100000
        // can get in and has to be limited by the panel.
        m_panel.FileSizeField().SetText(c.typed);
        // Selects the whole text first; otherwise the check for an empty selection below could
        // pass without the panel doing anything.
        m_panel.FileSizeField().SendMessage(EM_SETSEL, 0, -1);
        m_panel.SendMessage(WM_KEYDOWN, VK_RETURN, reinterpret_cast<LPARAM>(m_panel.FileSizeField().m_hWnd));
        EXPECT_EQ(m_panel.FileSizeField().Text(), c.field);
        EXPECT_EQ(m_panel.FileSizeRow().slider.GetPos(), c.position);
        // Nothing is left selected in the field.
        DWORD start = 0, end = 0;
        m_panel.FileSizeField().SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, end);
    }
    EXPECT_TRUE(m_window.calls.empty());
}

TEST_F(ResizeFileSizeTest, AnotherPhotoShownOrNoFileSizeResizesNothing)
{
    Open();
    Load();
    Command(Panel(), ContentCompoSize::kFileSizeMode);
    // The shown photo is no longer the file loaded (a collage, say): nothing to estimate from.
    m_window.photoPath = u"/photos/collage";
    m_panel.FileSizeField().SetText(u"100");
    Command(Panel(), kIdOk);
    EXPECT_TRUE(m_window.calls.empty());
    // The user is told once that there was nothing to estimate from, as when no file was loaded at
    // all.
    EXPECT_EQ(m_boxes.size(), 1u);
    // Nor does a cancel show an estimate then.
    m_panel.FileSizeField().SetText(u"77");
    // Cancel normally puts the photo's values back. With no estimate it has to leave the typed 77
    // rather than write a number for the wrong photo.
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_panel.FileSizeField().Text(), u"77");

    // A photo loaded without a file size turns the mode off.
    Load(0);
    // The mode was still the file-size one before this load. Disabling the button alone would
    // leave the user in a mode that cannot work, so the panel goes back to the size mode too.
    EXPECT_FALSE(IsWindowEnabled(ModeButton()));
    EXPECT_EQ(m_panel.GetMode(), ContentCompoSize::kSizeMode);
}

// The numbers are written in all four cases. The ratio check and the preset are reset too, except
// when the panel is both shown and not editable.
TEST_F(ResizePanelTest, SetSizeFieldsWritesBothAndFreesThePresetUnlessShownAndNotEditable)
{
    struct Case {
        const char* name;
        int editable;
        bool shown;
        bool freed;
    } cases[] {
        { "editable and shown", 1, true, true },
        { "editable and hidden", 1, false, true },
        { "not editable and hidden", 0, false, true },
        { "not editable and shown", 0, true, false },
    };
    m_window.imageSize = { 4000, 3000 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether the panel is editable is given to Open, so each case needs a new window and the
        // one from the round before has to go first.
        if (m_panel.m_hWnd)
            m_panel.DestroyWindow();
        Open(c.editable);
        m_panel.ShowWindow(c.shown ? SW_SHOW : SW_HIDE);
        // Preset 604 and a switched-off ratio are both different from the reset state, so the
        // checks below can tell a reset from values left alone.
        m_panel.SelectPreset(604);
        m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(170, 120));
        ASSERT_FALSE(m_panel.KeepsRatio());
        m_panel.SetSizeFields(0, 640, 480, 0, 0);
        EXPECT_EQ(m_panel.WidthField().Text(), u"640");
        EXPECT_EQ(m_panel.HeightField().Text(), u"480");
        EXPECT_EQ(m_panel.KeepsRatio(), c.freed);
        EXPECT_EQ(m_panel.GetPreset(), c.freed ? 602 : 604);
        // The last texts follow the fields: a key that changes nothing recomputes nothing.
        m_panel.SendMessage(WM_KEYDOWN, VK_LEFT, reinterpret_cast<LPARAM>(m_panel.WidthField().m_hWnd));
        EXPECT_EQ(m_panel.HeightField().Text(), u"480");
    }
    // Without a window only the record changes.
    m_panel.DestroyWindow();
    m_panel.SetSizeFields(0, 1, 2, 0, 0);
    EXPECT_TRUE(m_panel.KeepsRatio());
    EXPECT_EQ(m_panel.GetPreset(), 602);
}

// Crop

TEST(CropPresetTest, LabelsOfTheRatioPresets)
{
    // The rows 601 and 611 stand just outside the labelled presets 602 … 610 and must give an
    // empty text.
    struct Case {
        int id;
        const char16_t* label;
    } cases[] {
        { 601, u"" },
        { 602, u"자유롭게 자르기" },
        { 603, u"원본 비율" },
        { 604, u"1 : 1 정사각형" },
        { 605, u"2 : 3 iPhone" },
        { 606, u"4 : 3 표준화면 (800*600)" },
        { 607, u"5 : 4 바탕화면 (1280*1024)" },
        { 608, u"8 : 5 바탕화면 (1440*900)" },
        { 609, u"16 : 9 HDTV" },
        { 610, u"16 : 10 와이드 스크린 모니터" },
        { 611, u"" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentCompoCut::PresetLabel(c.id), c.label) << c.id;
}

using CropPanelTest = PanelOf<ContentCompoCut>;

// The field's suffix is shown while it is not focused and hidden while the user types. Enter is
// handled by moving the focus to the OK button, and losing the focus is what brings the suffix
// back.
TEST_F(CropPanelTest, AFocusedFieldShowsItsBareNumberSelectedAndEnterHandsTheFocusToOk)
{
    Open();
    PostFixEdit& field = m_panel.WidthField();
    // Emptied first, because characters are added to the text already there and would run into the
    // four-digit limit too early.
    field.SetText(u"");
    for (char16_t c : std::u16string(u"12345"))
        field.SendMessage(WM_CHAR, c, 0);
    EXPECT_EQ(field.Text(), u"1234") << "four digits at most";

    EXPECT_TRUE(field.SuffixShown());
    field.SetFocus();
    Pump();
    EXPECT_FALSE(field.SuffixShown()) << "the bare number while focused";
    // Starts at a value other than the expected 0, so that a message that fills in nothing cannot
    // pass the check.
    DWORD from = 1;
    DWORD to = 0;
    field.SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 4u) << "everything selected";

    field.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_TRUE(field.SuffixShown());
    EXPECT_EQ(::GetFocus(), m_panel.OkButton().m_hWnd);
}

TEST_F(CropPanelTest, APresetSetsTheRatioAndTheButtonText)
{
    Open();
    m_panel.SendMessage(WM_COMMAND, 609, 0);
    EXPECT_EQ(m_window.calls, (Calls { "SetCropRatio 609" }));
    EXPECT_EQ(m_panel.RatioText(), u"16 : 9 HDTV");
}

// The commands 601 … 611 are passed on, while 599 and 612 are ignored. The range is one wider at
// each end than the labelled presets, so after 611 the button's text is empty.
TEST_F(CropPanelTest, OnlyThePresetCommandsSetARatio)
{
    Open();
    m_panel.SendMessage(WM_COMMAND, 601, 0);
    m_panel.SendMessage(WM_COMMAND, 611, 0);
    m_panel.SendMessage(WM_COMMAND, 612, 0);
    m_panel.SendMessage(WM_COMMAND, 599, 0);
    EXPECT_EQ(m_window.calls, (Calls { "SetCropRatio 601", "SetCropRatio 611" }));
    EXPECT_EQ(m_panel.RatioText(), u"");
}

TEST_F(CropPanelTest, TheMultiplicationSignIsDrawnAtItsOwnSize)
{
    Open();
    // The 9 × 9 sign at (110, 42): its mark runs down to its seventh row.
    EXPECT_EQ(Pixel(Panel(), 114, 48) & 0xFFFFFF, 0x555555u);
    // Row 52 lies below the sign's nine rows, 42 … 50. A picture stretched in height could put ink
    // here.
    EXPECT_EQ(Pixel(Panel(), 114, 52) & 0xFFFFFF, 0xE0E0E0u);
}

// Changes to the fields are passed to the frame, and the frame's sizes are shown in the same
// fields. ShowCropSize must not set off the field's own notifications, or its numbers would come
// back as SetCropWidth and SetCropHeight.
TEST_F(CropPanelTest, TypedSizesGoToTheFrameButTheFramesOwnSizesDoNot)
{
    Open();
    m_panel.WidthField().SetText(u"320");
    // Text that is no number is sent as 0 and not held back.
    m_panel.HeightField().SetText(u"abc");
    EXPECT_EQ(m_window.calls, (Calls { "SetCropWidth 320", "SetCropHeight 0" }));
    m_window.calls.clear();
    m_panel.ShowCropSize(500, 400);
    EXPECT_EQ(m_panel.WidthField().Text(), u"500");
    EXPECT_EQ(m_panel.HeightField().Text(), u"400");
    // One request with both sides and no separate one for the width or the height: the fields were
    // written without reporting back.
    EXPECT_EQ(m_window.calls, (Calls { "SetCropSize 500x400" }));
    // The same numbers again leave the fields as they are.
    m_panel.WidthField().SendMessage(EM_SETSEL, 0, 1);
    m_window.calls.clear();
    m_panel.ShowCropSize(500, 400);
    DWORD start = 0, end = 0;
    m_panel.WidthField().SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 1u);
    // The size is still passed on when the numbers are the same; only the writing of the fields is
    // skipped.
    EXPECT_EQ(m_window.calls, (Calls { "SetCropSize 500x400" }));
}

// OK crops first and then places a new frame over the whole photo, 100 percent. Cancel fits the
// photo in the window and places a frame of 70 percent instead. Both go back to the free ratio,
// 602, before the percent is set.
TEST_F(CropPanelTest, OkCropsAndPlacesAWholeFrame)
{
    Open();
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "ApplyCrop", "SetCropRatio 602", "SetCropPercent 100" }));
    EXPECT_EQ(m_panel.WidthField().Text(), u"0");
    Command(Panel(), kIdOk, false);
    // Two OK clicks but one entry: the second was sent with false and is not counted.
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 15 } }));
    m_window.calls.clear();
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_window.calls, (Calls { "ZoomFitWindow", "SetCropRatio 602", "SetCropPercent 70" }));
    EXPECT_EQ(m_stats.sent.back(), (Stat { 16, 16 }));
}

// Opening leads to the same three requests as Cancel, whoever opened the panel. Closing has to
// clear the tools, or the crop frame would stay on the photo.
TEST_F(CropPanelTest, ActivationPlacesAFrameAndClosingClearsIt)
{
    Open();
    Activate(true, false);
    EXPECT_EQ(m_window.calls, (Calls { "ZoomFitWindow", "SetCropRatio 602", "SetCropPercent 70" }));
    EXPECT_TRUE(m_stats.sent.empty());
    Activate(true, true);
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 12 } }));
    m_window.calls.clear();
    Activate(false, true);
    EXPECT_EQ(m_window.calls, (Calls { "ClearTools" }));
}

TEST_F(CropPanelTest, AfterUndoTheFieldsShowThePhotoAndASeventyPercentFrame)
{
    m_window.imageSize = { 1000, 800 };
    Open();
    // The panel is reached through the window's listener list, so this also checks that opening
    // registered it there.
    for (IImageEditWindowListener* l : m_window.listeners)
        l->OnUndo();
    // The fields show the whole photo's size although the frame placed is 70 percent. The writing
    // is not sent back either: the calls below hold no crop width or height.
    EXPECT_EQ(m_panel.WidthField().Text(), u"1000");
    EXPECT_EQ(m_panel.HeightField().Text(), u"800");
    EXPECT_EQ(m_window.calls, (Calls { "SetCropRatio 602", "SetCropPercent 70" }));
}

TEST_F(CropPanelTest, TheCropControllerForgetsThePanelWithItsWindow)
{
    Open();
    // The cast is needed for the comparison: the controller holds a pointer to the interface part
    // of the panel, whose address may differ from that of the panel object.
    EXPECT_EQ(m_window.cutUi, static_cast<IWorkspaceToCutUi*>(&m_panel));
    // The controller holds a bare pointer, so the panel has to take it back while its window goes
    // away; otherwise later crop changes would be sent to a dead panel.
    m_panel.DestroyWindow();
    EXPECT_EQ(m_window.cutUi, nullptr);
}

TEST_F(CropPanelTest, APanelThatIsNotEditableDoesNotRegisterWithTheController)
{
    // Opened with 0 the panel is not editable. It leaves the controller free for another panel,
    // and activating it asks nothing of the window.
    Open(0);
    EXPECT_EQ(m_window.cutUi, nullptr);
    Activate(true, true);
    EXPECT_TRUE(m_window.calls.empty());
}

// Rotate

TEST(RotateStepTest, PlainStepsAppendAndTheFineAngleStaysLastAndSingle)
{
    // The list holds the steps in the order they are applied. A plain step has angle 0 and a white
    // background, and its kind tells what it does: 1 turns right, 2 turns left, 3 mirrors. Kind 5
    // is the fine angle, present at most once and kept last.
    std::vector<RotateStep> steps;
    ContentCompoRotate::AppendStep(steps, ContentCompoRotate::kTurnLeft);
    ContentCompoRotate::AppendStep(steps, ContentCompoRotate::kTurnLeft);
    EXPECT_EQ(steps, (std::vector<RotateStep> { { 0, RGB(255, 255, 255), 0, 2 }, { 0, RGB(255, 255, 255), 0, 2 } }));
    steps.clear();
    ContentCompoRotate::AppendStep(steps, ContentCompoRotate::kMirrorX);
    // The position is in half degrees: 31 gives 15.5°.
    ContentCompoRotate::SetFineAngle(steps, 31, 0, RGB(1, 2, 3));
    EXPECT_EQ(steps, (std::vector<RotateStep> { { 0, RGB(255, 255, 255), 0, 3 }, { 15.5, RGB(1, 2, 3), 0, 5 } }));
    // Replaces the angle, the flag and the colour of the fine step already there; adding a second
    // one would turn the photo by both angles.
    ContentCompoRotate::SetFineAngle(steps, -20, 1, RGB(4, 5, 6));
    EXPECT_EQ(steps, (std::vector<RotateStep> { { 0, RGB(255, 255, 255), 0, 3 }, { -10, RGB(4, 5, 6), 1, 5 } }));
    // The new plain step goes in before the fine angle, so the right turn ends up at index 1 and
    // the fine step at index 2.
    ContentCompoRotate::AppendStep(steps, ContentCompoRotate::kTurnRight);
    ContentCompoRotate::SetFineAngle(steps, -90, 0, RGB(4, 5, 6));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].kind, 1);
    EXPECT_EQ(steps[2].angle, -45.0);
}

using RotatePanelTest = PanelOf<ContentCompoRotate>;

// The window gets the full list with each change rather than the one new step, so it can build the
// preview from the original photo each time.
TEST_F(RotatePanelTest, EveryChangeHandsTheWholeListOver)
{
    Open();
    Command(Panel(), ContentCompoRotate::kRotateLeft);
    Command(Panel(), ContentCompoRotate::kRotateLeft);
    ASSERT_EQ(m_window.rotations.size(), 2u);
    EXPECT_EQ(m_window.rotations[1].size(), 2u);
    // Position 31 adds a third step of 15.5° behind the two turns. Slider moves are not counted,
    // so the statistics hold the two button clicks alone.
    m_panel.SendMessage(WM_SKINSLIDER_CHANGING, 31, reinterpret_cast<LPARAM>(m_panel.Slider().m_hWnd));
    ASSERT_EQ(m_window.rotations.back().size(), 3u);
    EXPECT_EQ(m_window.rotations.back()[2].angle, 15.5);
    // The fill is off: the uncovered corners stay white.
    EXPECT_EQ(m_window.rotations.back()[2].background, RGB(255, 255, 255));
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 17 }, { 16, 17 } }));
}

TEST_F(RotatePanelTest, TheMinusButtonStopsAtMinusNinety)
{
    Open();
    m_panel.Slider().SetPos(-90);
    m_panel.SendMessage(WM_COMMAND, ContentCompoRotate::kMinus, 0);
    EXPECT_EQ(m_panel.Slider().GetPos(), -90);
    // The list is handed over even though the slider could not move.
    ASSERT_EQ(m_window.rotations.size(), 1u);
    EXPECT_EQ(m_window.rotations[0].back().angle, -45.0);
    // From 89 the first plus reaches the top at 90 and the second stays there, giving 45°, half
    // the position.
    m_panel.Slider().SetPos(89);
    m_panel.SendMessage(WM_COMMAND, ContentCompoRotate::kPlus, 0);
    m_panel.SendMessage(WM_COMMAND, ContentCompoRotate::kPlus, 0);
    EXPECT_EQ(m_panel.Slider().GetPos(), 90);
    EXPECT_EQ(m_window.rotations.back().back().angle, 45.0);
}

TEST_F(RotatePanelTest, TheFillCheckTogglesFillAndTheColourButton)
{
    Open();
    // Upper left corner of the check's hit area, which runs to (210, 71) inclusive. The click at
    // (211, 72) further down is just outside and changes nothing.
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(136, 60));
    EXPECT_EQ(m_panel.Fill(), 1);
    EXPECT_TRUE(IsWindowEnabled(m_panel.ColourWindow()));
    ASSERT_EQ(m_window.rotations.size(), 1u);
    // Turning the fill on creates a fine step even at 0°, because the colour and the keep-size
    // flag travel to the window in that step.
    ASSERT_EQ(m_window.rotations[0].size(), 1u);
    // The fill is on: the corners take the colour.
    const RotationStep& step = m_window.rotations[0][0];
    EXPECT_EQ(step.angle, 0.0);
    EXPECT_EQ(step.background, RGB(87, 88, 108));
    EXPECT_TRUE(step.keepSize);
    EXPECT_EQ(step.kind, 5);
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 21 } }));
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(211, 72));
    EXPECT_EQ(m_panel.Fill(), 1);
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(210, 71));
    EXPECT_EQ(m_panel.Fill(), 0);
    EXPECT_FALSE(IsWindowEnabled(m_panel.ColourWindow()));
}

// OK empties the steps and centres the slider, since the rotation is now part of the photo, but
// keeps the fill and its colour for the next one. Cancel also turns the fill off and brings the
// default colour back.
TEST_F(RotatePanelTest, OkKeepsFillAndColourAndCancelResetsThem)
{
    Open();
    m_panel.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(140, 65));
    m_panel.ColourButton().SetColor(RGB(10, 20, 30));
    m_panel.Slider().SetPos(12);
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "ApplyRotate" }));
    EXPECT_EQ(m_panel.Fill(), 1);
    EXPECT_EQ(m_panel.ColourButton().GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(m_panel.Slider().GetPos(), 0);
    EXPECT_TRUE(m_panel.Steps().empty());
    Command(Panel(), kIdCancel);
    EXPECT_EQ(m_window.calls.back(), "CancelRotate");
    EXPECT_EQ(m_panel.Fill(), 0);
    EXPECT_EQ(m_panel.ColourButton().GetColor(), RGB(87, 88, 108));
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 21 }, { 16, 24 }, { 16, 25 } }));
}

// Opening drops a preview that may be left over. Closing by the user is counted with the same
// entry as the Cancel button; closing by the program adds none.
TEST_F(RotatePanelTest, OpeningAndClosingDropThePreview)
{
    Open();
    Activate(true, true);
    EXPECT_EQ(m_window.calls, (Calls { "ZoomFitWindow", "CancelRotate" }));
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 13 } }));
    Activate(false, true);
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 13 }, { 16, 25 } }));
    Activate(false, false);
    EXPECT_EQ(m_stats.sent.size(), 2u);
}

TEST_F(RotatePanelTest, NotEditableOnlyCountsTheButtons)
{
    Open(0);
    Command(Panel(), ContentCompoRotate::kRotateRight);
    Command(Panel(), kIdOk);
    Activate(true, true);
    EXPECT_TRUE(m_window.rotations.empty());
    EXPECT_TRUE(m_window.calls.empty());
    // The single entry comes from the turn button. Neither OK nor the activation is counted on a
    // panel that is not editable.
    EXPECT_EQ(m_stats.sent, (Stats { { 16, 18 } }));
}

} // namespace editor::panels::test
