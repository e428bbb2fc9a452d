// Image sliders and value balloons.

#include "SkinFixture.h"

#include "popup/CBalloonCtrl.h"
#include "slider/CSkinSlider.h"

using namespace skin;

using namespace skintest;

// Checks pixel-to-value mapping as plain functions, then drives a live slider and the balloons
// attached to it with simulated mouse, clock and window messages. The Slider fixture makes the
// host window the slider's listener, so what the slider posts is recorded there and read back
// after Pump. Input is queued and notifications are posted, so a check made before Pump would see
// the old state. Balloon tests use the slider as anchor and compare window rectangles, tail
// position and painted pixels.
TEST(SliderMapping, PixelsAndValuesMapBothWays)
{
    struct Case {
        int offset, width, minimum, maximum, value;
    };
    // Halves round up: offset 1 of 200 over 0..100 is 0.5 and gives 1, offset 199 is 99.5 and
    // gives 100. Offsets 1 and 2 therefore share the value 1.
    const Case toValue[] = {
        { 0, 200, 0, 100, 0 }, { 1, 200, 0, 100, 1 }, { 2, 200, 0, 100, 1 }, { 199, 200, 0, 100, 100 },
        { 200, 200, 0, 100, 100 }, { 0, 100, -50, 50, -50 }, { 50, 100, -50, 50, 0 },
        { 30, 0, 10, 90, 10 }, // no track: the minimum
        { 30, 200, 10, 10, 10 }, // no range: the minimum
        { 30, 200, 10, 5, 10 }, // a range the wrong way round: the minimum
    };
    for (const Case& c : toValue) {
        SCOPED_TRACE(testing::Message() << c.offset << " of " << c.width << " in " << c.minimum << ".." << c.maximum);
        EXPECT_EQ(SliderPixelToValue(c.offset, c.width, c.minimum, c.maximum), c.value);
    }
    // Sweeps the whole track, both ends included, so that rounding cannot push a value out of the
    // range.
    for (int offset = 0; offset <= 200; ++offset) {
        const int v = SliderPixelToValue(offset, 200, 0, 100);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 100);
    }
    // The same struct read the other way: value is now the input and offset the expected result.
    // Value 1 gives 1 * 200 / 100 = 2, so pixel 1 does not survive a round trip though its value
    // does. An empty or reversed range and a zero width all give offset 0.
    const Case toPixel[] = {
        { 0, 200, 0, 100, 0 },
        { 2, 200, 0, 100, 1 },
        { 100, 200, 0, 100, 50 },
        { 200, 200, 0, 100, 100 },
        { 200, 200, 0, 100, 150 }, // never past the track
        { 0, 200, 5, 5, 5 },
        { 0, 0, 0, 100, 50 },
        { 0, 200, 9, 3, 5 },
    };
    for (const Case& c : toPixel) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SliderValueToPixel(c.value, c.width, c.minimum, c.maximum), c.offset);
    }
}

namespace {

// Builds a slider over 0..100 at position 0, where one value step is two pixels. Client x is the
// 6-pixel margin plus the track offset, which is why the tests write 6 + offset.
class Slider : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        // 212 wide: 200 usable pixels between the 6-pixel margins.
        RECT place { 10, 50, 222, 70 };
        slider.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
        track = Strip(4, 6, 1, { RGB(220, 220, 220) });
        // Four frames of 8 by 20 pixels, one colour per state. Half the width, 4, is the distance
        // from the thumb's centre to either edge in the cursor checks below.
        thumb = Strip(8, 20, 4, kStateColours);
        slider.SetImages(
            track.get(), nullptr, nullptr, nullptr, nullptr, nullptr, thumb.get(), nullptr, nullptr, nullptr);
        slider.SetRange(0, 100);
        slider.SetListener(m_host);
        slider.SetPos(0);
        Pump();
        // Drops whatever creation and the first SetPos left in the record, so a test counts its
        // own messages.
        ClearSeen();
    }
    void TearDown() override
    {
        // The window goes while the host and the images still exist; the base teardown comes after
        // it.
        slider.DestroyWindow();
        SkinTest::TearDown();
    }
    // The slider's messages carry the value in wParam. The result keeps the order of the record,
    // so it can be compared as a sequence.
    std::vector<int> Values(UINT message) const
    {
        std::vector<int> out;
        for (const Seen& s : SeenBetween(message, message))
            out.push_back(static_cast<int>(s.wParam));
        return out;
    }

    CSkinSlider slider;
    std::unique_ptr<CImage> track, thumb;
};

} // namespace

TEST_F(Slider, PressDragAndReleaseReportTheValue)
{
    // SetPos clamps to the range at both ends: 500 becomes 100 and -3 becomes 0.
    slider.SetPos(500);
    EXPECT_EQ(slider.GetPos(), 100);
    EXPECT_EQ(slider.ThumbOffset(), 200);
    slider.SetPos(-3);
    EXPECT_EQ(slider.GetPos(), 0);
    Pump();
    EXPECT_TRUE(SeenBetween(WM_SKINSLIDER_CHANGING, WM_SKINSLIDER_CHANGED).empty()); // SetPos posts nothing

    // Track offset 100 of 200 is value 50, so the press alone moves the thumb there and reports
    // it.
    MouseAt(slider.m_hWnd, 6 + 100, 10);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_EQ(Values(WM_SKINSLIDER_CHANGING), std::vector<int> { 50 });
    EXPECT_EQ(slider.ThumbState(), 2);
    // x 500 lies outside the 212-pixel control; the drag goes on and the offset stops at 200.
    MouseAt(slider.m_hWnd, 500, 10); // past the end
    Pump();
    EXPECT_EQ(slider.ThumbOffset(), 200);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(Values(WM_SKINSLIDER_CHANGING), (std::vector<int> { 50, 100 }));
    EXPECT_EQ(Values(WM_SKINSLIDER_CHANGED), std::vector<int> { 100 });

    // Pressing where the value already is reports no change, the release still does.
    MouseAt(slider.m_hWnd, 6 + 200, 10);
    Pump();
    ClearSeen();
    // Moves past the double-click time, so this press counts as a new single click.
    user::test::AdvanceClock(1000);
    user::test::MouseButton(VK_LBUTTON, true);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_TRUE(Values(WM_SKINSLIDER_CHANGING).empty());
    EXPECT_EQ(Values(WM_SKINSLIDER_CHANGED), std::vector<int> { 100 });
}

TEST_F(Slider, TickPullsTheValueAndMovesTheCursorOncePerEntry)
{
    // Values from 40 to 60 are pulled to 50. On the track that is offsets 80 to 120, with the pull
    // at 100.
    slider.AddTick(SliderTick { 40, 60, 50, 1 });
    MouseAt(slider.m_hWnd, 6 + 20, 10);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    // 84 * 100 / 200 = 42 falls inside the tick, so the position becomes 50 and not 42.
    MouseAt(slider.m_hWnd, 6 + 84, 10); // value 42
    Pump();
    EXPECT_EQ(slider.GetPos(), 50);
    POINT cursor {};
    GetCursorPos(&cursor);
    // Offset 96 maps to 48, still inside 40..60, so the moved cursor does not itself leave the
    // tick.
    POINT expected { 6 + 100 - 4, 0 }; // moving right: the thumb's left edge, past the tick's start
    ClientToScreen(slider.m_hWnd, &expected);
    EXPECT_EQ(cursor.x, expected.x);
    MouseAt(slider.m_hWnd, 6 + 100, 10); // still inside: no second move
    Pump();
    GetCursorPos(&cursor);
    POINT stayed { 6 + 100, 0 };
    ClientToScreen(slider.m_hWnd, &stayed);
    EXPECT_EQ(cursor.x, stayed.x);
    // Leaving the tick ends the entry; without this step the next move inside would not shift the
    // cursor again.
    MouseAt(slider.m_hWnd, 6 + 160, 10); // value 80: out
    Pump();
    EXPECT_EQ(slider.GetPos(), 80);
    MouseAt(slider.m_hWnd, 6 + 118, 10); // value 59, back in from the right
    Pump();
    EXPECT_EQ(slider.GetPos(), 50);
    GetCursorPos(&cursor);
    // Offset 104 maps to 52, again inside the tick.
    POINT right { 6 + 100 + 4, 0 }; // moving left: the thumb's right edge, before the tick's end
    ClientToScreen(slider.m_hWnd, &right);
    EXPECT_EQ(cursor.x, right.x);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    auto changing = Values(WM_SKINSLIDER_CHANGING);
    ASSERT_FALSE(changing.empty());
    EXPECT_EQ(changing.back(), 50);
}

TEST_F(Slider, ThumbFrameFollowsThePointerAndADisabledSliderHasNone)
{
    slider.SetPos(50);
    Pump();
    // Margin, plus offset 100 for value 50, minus half the thumb, plus 2: x 104, inside the
    // thumb's 102..109.
    const int thumbX = 6 + 100 - 4 + 2;
    MouseAt(slider.m_hWnd, thumbX, 5);
    Pump();
    EXPECT_EQ(Pixel(slider.m_hWnd, thumbX, 5), kStateColours[1]);
    MouseAt(slider.m_hWnd, 150, 5);
    Pump();
    EXPECT_EQ(Pixel(slider.m_hWnd, thumbX, 5), kStateColours[0]);
    EnableWindow(slider.m_hWnd, FALSE);
    InvalidateRect(slider.m_hWnd, nullptr, TRUE);
    Pump();
    EXPECT_NE(Pixel(slider.m_hWnd, thumbX, 2), kStateColours[0]);
}

TEST(TextBalloon, LabelFormats)
{
    CTextBalloonCtrl balloon;
    EXPECT_EQ(balloon.Label(), u"0");
    struct Case {
        int format, value;
        const char16_t* label;
    };
    // Format 1 shows half the value with one decimal, so 3 reads 1.5. The last case matters: it
    // leaves the label at "5" for the lock check below.
    for (const Case& c : { Case { 1, 3, u"1.5" }, Case { 1, -1, u"-0.5" }, Case { 1, 0, u"0.0" }, Case { 1, 5, u"2.5" },
             Case { 0, 0, u"0" }, Case { 0, 5, u"5" } }) {
        balloon.SetFormat(c.format);
        balloon.SetValue(c.value);
        EXPECT_EQ(balloon.Label(), c.label);
    }
    balloon.SetFormat(0);
    // A locked text still lets SetValue store the number but keeps the label; FormatValue rewrites
    // the label in spite of the lock.
    balloon.SetTextLocked(true);
    balloon.SetValue(9);
    EXPECT_EQ(balloon.GetValue(), 9);
    EXPECT_EQ(balloon.Label(), u"5");
    balloon.FormatValue(12);
    EXPECT_EQ(balloon.Label(), u"12");
}

TEST_F(Slider, BalloonSitsAboveTheAnchorOverTheOwnersOwnPixels)
{
    // The host's top-left 40 pixels are red; the balloon shows them through its background.
    HDC dc = GetDC(m_host);
    // The slider's top is at host y 50, so a balloon ending 2 pixels above it lies over this red
    // area.
    RECT red { 0, 0, 400, 50 };
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &red, brush);
    DeleteObject(brush);
    ReleaseDC(m_host, dc);

    CTextBalloonCtrl balloon;
    balloon.CreateBalloon(slider.m_hWnd);
    balloon.SetBoxSize(37, 26);
    balloon.m_adjust = -1;
    balloon.Show(true, true);
    RECT r {};
    GetWindowRect(balloon.m_hWnd, &r);
    RECT anchor {};
    GetWindowRect(slider.m_hWnd, &anchor);
    EXPECT_EQ(r.bottom, anchor.top - 2);
    EXPECT_EQ(r.right - r.left, 37);
    balloon.SetPosition(100);
    GetWindowRect(balloon.m_hWnd, &r);
    // 18 is half the box width, 37 / 2 rounded down, and also where the tail sits. With this
    // m_adjust the window lands 5 pixels further right: 100 - 18 + 5 = 87 from the anchor's left.
    EXPECT_EQ(r.left, anchor.left + 100 - 18 + 5);
    EXPECT_EQ(balloon.GetTailX(), 18);
    balloon.SetValue(0);
    Pump();
    // Background: the red of the host under it, even though the balloon is its own window.
    balloon.Show(false, true);
    // The background is captured on showing, and a balloon already shown is not captured again, so
    // it had to be hidden first.
    balloon.Show(true, true);
    InvalidateRect(balloon.m_hWnd, nullptr, FALSE);
    Pump();
    EXPECT_EQ(Pixel(balloon.m_hWnd, 1, 1), RGB(255, 0, 0));

    // Auto-hide: the cursor away from slider and balloon hides it at the next tick.
    user::test::MouseMove(700, 700);
    // The pointer has to be away before the clock moves, because the hide decision is taken when
    // the timer fires.
    user::test::AdvanceClock(CBalloonCtrl::kAutoHideMs);
    Pump();
    EXPECT_FALSE(balloon.IsShown());
    balloon.DestroyWindow();
}

TEST_F(Slider, ABalloonThatStaysMovesItsTailUnderTheValue)
{
    Gdiplus::Bitmap box(37, 20, Gdiplus::PixelFormat32bppARGB), tail(6, 6, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 37; ++x)
            box.SetPixel(x, y, Gdiplus::Color(255, 0, 0, 255));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            tail.SetPixel(x, y, Gdiplus::Color(255, 0, 255, 0));
    CTextBalloonCtrl balloon;
    balloon.CreateBalloon(slider.m_hWnd);
    balloon.SetBoxSize(37, 26);
    balloon.SetImages(&box, &tail);
    balloon.SetBkColor(RGB(255, 255, 255));
    balloon.m_tailMode = 1;
    balloon.Show(true, false);
    RECT before {};
    GetWindowRect(balloon.m_hWnd, &before);
    RECT anchor {};
    GetWindowRect(slider.m_hWnd, &anchor);
    // Positions count from the anchor's left edge, so this one points 25 pixels into the balloon.
    balloon.SetPosition(before.left + 25 - anchor.left);
    RECT after {};
    GetWindowRect(balloon.m_hWnd, &after);
    EXPECT_EQ(after.left, before.left) << "the balloon stays";
    EXPECT_EQ(balloon.GetTailX(), 25);
    Pump();
    // The box at the top-left, the tail at the value from three pixels above the box's bottom.
    EXPECT_EQ(Pixel(balloon.m_hWnd, 1, 1), RGB(0, 0, 255));
    // The 6 by 6 tail covers x 25..30 and y 17..22, as 20 - 3 = 17. The checks take two opposite
    // corners and the pixels just outside them.
    EXPECT_EQ(Pixel(balloon.m_hWnd, 25, 17), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(balloon.m_hWnd, 30, 22), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(balloon.m_hWnd, 24, 17), RGB(0, 0, 255));
    EXPECT_NE(Pixel(balloon.m_hWnd, 31, 22), RGB(0, 255, 0));
    EXPECT_EQ(Pixel(balloon.m_hWnd, 25, 16), RGB(0, 0, 255));
    balloon.DestroyWindow();
}

TEST_F(Slider, AShownBalloonStaysPutAndStaysWhileTheSliderHoldsTheMouse)
{
    CTextBalloonCtrl balloon;
    balloon.CreateBalloon(slider.m_hWnd);
    balloon.SetBoxSize(37, 26);
    balloon.m_adjust = -1;
    balloon.Show(true, true);
    balloon.SetPosition(100);
    RECT before {};
    GetWindowRect(balloon.m_hWnd, &before);
    // Shown again: neither moved back over the middle of the slider nor re-captured.
    balloon.Show(true, true);
    RECT after {};
    GetWindowRect(balloon.m_hWnd, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);

    // A thumb being dragged: the slider has the capture, the cursor is far away.
    SetCapture(slider.m_hWnd);
    user::test::MouseMove(700, 700);
    user::test::AdvanceClock(CBalloonCtrl::kAutoHideMs);
    Pump();
    EXPECT_TRUE(balloon.IsShown());
    ReleaseCapture();
    // Releasing the capture does not hide the balloon at once; another timer period has to pass.
    user::test::AdvanceClock(CBalloonCtrl::kAutoHideMs);
    Pump();
    EXPECT_FALSE(balloon.IsShown());
    balloon.DestroyWindow();
}

TEST_F(Slider, EditBalloonPostsTypedNumbersOnly)
{
    struct Case {
        const char16_t* text;
        int posted; // 0: nothing
    };
    // Leading digits count, so "12a" posts 12. A typed 0 is treated like text without a number and
    // posts nothing.
    for (const Case& c :
        { Case { u"12a", 12 }, Case { u"0", 0 }, Case { u"", 0 }, Case { u"x", 0 }, Case { u"250", 250 } }) {
        CEditBalloonCtrl balloon;
        balloon.CreateBalloon(m_host);
        balloon.SetBoxSize(40, 22);
        balloon.Show(true, false);
        SetWindowTextW(balloon.Edit().m_hWnd, c.text);
        ClearSeen();
        // Sent, so the key is handled before the call returns; the value it leads to is posted and
        // needs the Pump.
        SendMessageW(balloon.m_hWnd, WM_BALLOON_EDIT_KEY, 13, 0);
        Pump();
        auto seen = SeenBetween(WM_BALLOON_VALUE, WM_BALLOON_VALUE);
        if (c.posted) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].wParam, WPARAM(c.posted));
        } else {
            EXPECT_TRUE(seen.empty());
        }
        // The balloon closes whether or not a value was posted.
        EXPECT_FALSE(balloon.IsShown());
        balloon.DestroyWindow();
    }
}
