// Image buttons and toggle buttons: frames chosen by state, clicks and their notifications.

#include "SkinFixture.h"

#include "buttons/CImageButton.h"
#include "buttons/CToggleButton.h"

using namespace skin;

using namespace skintest;

namespace {

// A 20 × 10 button on the host window with a strip of four frames, each in its own colour from
// kStateColours. One pixel from the middle therefore tells which frame is shown, and so which
// state the button believes it is in.
class Buttons : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        strip = Strip(20, 10, 4, kStateColours);
        RECT place { 30, 30, 50, 40 };
        button.Create(m_host, &place, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 601);
        button.SetImage(strip.get(), Gdiplus::ImageFormatPNG, 4);
        Pump();
        // Messages caused by creating the button are dropped, so counts start from the test's own
        // actions.
        ClearSeen();
    }
    void TearDown() override
    {
        button.DestroyWindow();
        SkinTest::TearDown();
    }
    COLORREF Shown() { return Pixel(button.m_hWnd, 10, 5); }
    // Counts only BN_CLICKED commands that carry both this button's id and its window handle, so a
    // command from another control or with another code does not add to the result.
    size_t Clicks() const
    {
        size_t n = 0;
        for (const Seen& s : SeenBetween(WM_COMMAND, WM_COMMAND))
            if (s.wParam == MAKEWPARAM(601, BN_CLICKED) && s.lParam == reinterpret_cast<LPARAM>(button.m_hWnd))
                ++n;
        return n;
    }

    std::unique_ptr<CImage> strip;
    CImageButton button;
};

} // namespace

// Walks one press through its whole life: hover shows the second frame, the press the third,
// dragging off takes the pressed look away and coming back restores it. The release then gives
// exactly one click. Each Pump lets the queued mouse messages and repaints happen before a pixel
// is read.
TEST_F(Buttons, StripFramesFollowTheState)
{
    EXPECT_EQ(button.GetStateWidth(), 20);
    EXPECT_EQ(button.GetImageHeight(), 10);
    EXPECT_EQ(Shown(), kStateColours[0]);
    MouseAt(button.m_hWnd, 10, 5);
    Pump();
    EXPECT_EQ(Shown(), kStateColours[1]);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_EQ(Shown(), kStateColours[2]);
    MouseAt(button.m_hWnd, 100, 100); // dragged out
    Pump();
    EXPECT_NE(Shown(), kStateColours[2]);
    MouseAt(button.m_hWnd, 10, 5); // and back
    Pump();
    EXPECT_EQ(Shown(), kStateColours[2]);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(Clicks(), 1u);

    button.SetCheckState(1); // repaints at once
    EXPECT_EQ(Shown(), kStateColours[2]);
    // Disabling wins over the check set just before: the fourth frame replaces the third.
    EnableWindow(button.m_hWnd, FALSE);
    Pump();
    EXPECT_EQ(Shown(), kStateColours[3]);
}

TEST_F(Buttons, ReleaseOutsideDoesNotClickAndSpaceNeverDoes)
{
    MouseAt(button.m_hWnd, 10, 5);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    MouseAt(button.m_hWnd, 100, 100);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    // The press began on the button but ended at (100, 100), beyond its 20 × 10 area, so no
    // command was sent.
    EXPECT_EQ(Clicks(), 0u);
    SetFocus(button.m_hWnd);
    user::test::Key(VK_SPACE, true);
    user::test::Key(VK_SPACE, false);
    Pump();
    EXPECT_EQ(Clicks(), 0u);
    // A double click is two presses: two clicks.
    MouseAt(button.m_hWnd, 10, 5);
    user::test::Click();
    user::test::Click();
    Pump();
    EXPECT_EQ(Clicks(), 2u);
}

// The text given to Create is the button's text and is drawn over its picture, as a text set
// later is.
TEST_F(Buttons, TheTextGivenAtCreationIsDrawn)
{
    const auto plain = Strip(100, 20, 4, kStateColours);
    CImageButton labelled;
    RECT place { 30, 50, 130, 70 };
    labelled.Create(m_host, &place, u"슬라이드 쇼", WS_CHILD | WS_VISIBLE, 0, 602);
    labelled.SetImage(plain.get(), Gdiplus::ImageFormatPNG, 4);
    Pump();
    EXPECT_EQ(labelled.Text(), u"슬라이드 쇼");
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            ink += Pixel(labelled.m_hWnd, x, y) != kStateColours[0];
    // Every pixel that differs from the flat first frame counts as text; asking for more than 20
    // avoids depending on the font's exact glyph shapes.
    EXPECT_GT(ink, 20) << "no text drawn";
    labelled.DestroyWindow();
}

// The button keeps the face WM_SETFONT gives it, answers it to WM_GETFONT and writes its text
// in it; the redraw flag decides whether the change shows at once.
TEST_F(Buttons, TheTextIsWrittenInTheFontTheButtonWasGiven)
{
    const auto plain = Strip(120, 40, 4, kStateColours);
    CImageButton labelled;
    RECT place { 30, 50, 150, 90 };
    labelled.Create(m_host, &place, u"WWWW", WS_CHILD | WS_VISIBLE, 0, 603);
    labelled.SetImage(plain.get(), Gdiplus::ImageFormatPNG, 4);
    Pump();
    const HWND button = labelled.m_hWnd;
    // Rows with ink: the first and one past the last.
    const auto inkRows = [&] {
        // Both start at -1, so a button with no ink gives 0 and fails the check for more than 0.
        // Ink on rows 12 to 24 gives 25 - 12 = 13.
        int top = -1, bottom = -1;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (Pixel(button, x, y) != kStateColours[0]) {
                    top = top < 0 ? y : top;
                    bottom = y + 1;
                }
        return bottom - top;
    };
    // No font has been set yet, so the answer is null and the text is in the DC's own face.
    EXPECT_EQ(SendMessageW(button, WM_GETFONT, 0, 0), 0);
    const int plainHeight = inkRows();
    EXPECT_GT(plainHeight, 0);
    // The default face must stay under 16 rows and the large one reach at least 20, so the two
    // results cannot be confused.
    EXPECT_LT(plainHeight, 16);

    // A negative height asks for a 30 pixel character height, not cell height.
    HFONT large = CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Sans");
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(large), FALSE);
    EXPECT_EQ(SendMessageW(button, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(large));
    Pump();
    EXPECT_EQ(inkRows(), plainHeight) << "redrawn without being asked to";
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
    Pump();
    EXPECT_GE(inkRows(), 20);

    // Taken back: the DC's own face again.
    SendMessageW(button, WM_SETFONT, 0, TRUE);
    Pump();
    EXPECT_EQ(inkRows(), plainHeight);
    labelled.DestroyWindow();
    // The button answers with this very handle rather than a copy, so the font has to outlive its
    // use there; the window is destroyed first.
    DeleteObject(large);
}

TEST_F(Buttons, TextAndTooltipAreTheButtonsOwnCopies)
{
    std::u16string text = u"정렬";
    SetWindowTextW(button.m_hWnd, text.c_str());
    text = u"changed";
    EXPECT_EQ(button.Text(), u"정렬");
    std::u16string tip = u"MAIN_TOOLTIP_MINIMIZE";
    button.SetToolTip(tip.c_str(), 0, 0, 0, 1);
    // Overwritten at the same length, so the characters change in place and a button that had kept
    // only the pointer would now return x's.
    tip.assign(tip.size(), u'x');
    EXPECT_EQ(button.TrackingToolTip().GetText(), u"MAIN_TOOLTIP_MINIMIZE");
    button.ShowToolTip();
    button.HideToolTip();
    CImage wide;
    wide.Create(190, 10, 32);
    button.SetImage(&wide, Gdiplus::ImageFormatPNG, 4);
    // 190 / 4 is 47.5 and rounds down.
    EXPECT_EQ(button.GetStateWidth(), 47);
}

TEST_F(Buttons, ToggleFlipsOnEachPressAndReportsEvenWhenDisabled)
{
    auto toggleStrip = Strip(12, 12, 4, kStateColours);
    CToggleButton toggle;
    RECT place { 100, 100, 112, 112 };
    toggle.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    Pump();
    user::test::AdvanceClock(1000);
    MouseAt(toggle.m_hWnd, 3, 3);
    user::test::Click(); // no image yet: still toggles
    Pump();
    EXPECT_EQ(toggle.GetCheck(), 1);
    toggle.SetImage(toggleStrip.get(), Gdiplus::ImageFormatPNG);
    InvalidateRect(toggle.m_hWnd, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Pixel(toggle.m_hWnd, 3, 3), kStateColours[2]); // checked under the mouse: not the hover frame
    toggle.SetEnabled(false);
    toggle.SetCheck(false);
    EXPECT_EQ(toggle.Frame(), 3);
    ClearSeen();
    user::test::AdvanceClock(1000);
    user::test::Click();
    Pump();
    // A disabled toggle still tells its parent of the press, exactly once, but its check stays 0.
    EXPECT_EQ(SeenBetween(WM_TOGGLE_CLICKED, WM_TOGGLE_CLICKED).size(), 1u);
    EXPECT_EQ(toggle.GetCheck(), 0);
    toggle.SetEnabled(true);
    EXPECT_EQ(toggle.Frame(), 0);
    toggle.DestroyWindow();
}

// A login button without a strip is a white box framed in (170, 187, 204); with a strip its
// frames are normal, pressed, over, disabled (the other buttons' are normal, over, pressed).
TEST_F(SkinTest, ALoginButtonFramesItsCaptionOrTakesItsOwnFrameOrder)
{
    CImageButton box;
    box.SetLoginStyle(true);
    RECT place { 10, 10, 50, 30 };
    box.Create(m_host, &place, u"", WS_CHILD | WS_VISIBLE, 0, 602);
    Pump();
    const COLORREF edge = RGB(170, 187, 204), white = RGB(255, 255, 255);
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    // The box is 40 × 20, so its corners are (0, 0) and (39, 19). The probes one pixel further in,
    // (1, 1) and (38, 18), are already white, which fixes the frame at one pixel thick.
    for (const Probe& p : { Probe { 0, 0, edge }, Probe { 39, 0, edge }, Probe { 0, 19, edge }, Probe { 39, 19, edge },
             Probe { 20, 0, edge }, Probe { 0, 10, edge }, Probe { 1, 1, white }, Probe { 38, 18, white },
             Probe { 2, 10, white } }) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(Pixel(box.m_hWnd, p.x, p.y), p.colour);
    }
    box.DestroyWindow();

    std::unique_ptr<CImage> strip = Strip(20, 10, 4, kStateColours);
    CImageButton login;
    login.SetLoginStyle(true);
    RECT at { 30, 30, 50, 40 };
    login.Create(m_host, &at, u"", WS_CHILD | WS_VISIBLE, 0, 603);
    login.SetImage(strip.get(), Gdiplus::ImageFormatPNG, 4);
    Pump();
    EXPECT_EQ(Pixel(login.m_hWnd, 10, 5), kStateColours[0]);
    MouseAt(login.m_hWnd, 10, 5);
    Pump();
    EXPECT_EQ(Pixel(login.m_hWnd, 10, 5), kStateColours[2]) << "over: the third frame";
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_EQ(Pixel(login.m_hWnd, 10, 5), kStateColours[1]) << "pressed: the second frame";
    // Lets go of the simulated button before the window is destroyed.
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    login.DestroyWindow();
}

// The check reads back as 1 or 0 whatever the caller passed; a disabled toggle reads 0 and
// keeps its check for when it is enabled again.
TEST_F(Buttons, ToggleCheckReadsBackAsOneOrZero)
{
    CToggleButton toggle;
    RECT place { 100, 100, 112, 112 };
    toggle.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    toggle.SetCheck(true);
    EXPECT_EQ(toggle.GetCheck(), 1);
    EXPECT_EQ(toggle.Frame(), 2);
    toggle.SetCheck(false);
    EXPECT_EQ(toggle.GetCheck(), 0);
    EXPECT_EQ(toggle.Frame(), 0);
    toggle.SetEnabled(false);
    // The check is stored although the button is disabled: it reads 0 with the disabled frame now,
    // and enabling alone brings back 1 and the third frame.
    toggle.SetCheck(true);
    EXPECT_EQ(toggle.GetCheck(), 0);
    EXPECT_EQ(toggle.Frame(), 3);
    toggle.SetEnabled(true);
    EXPECT_EQ(toggle.GetCheck(), 1);
    EXPECT_EQ(toggle.Frame(), 2);
    toggle.DestroyWindow();
}
