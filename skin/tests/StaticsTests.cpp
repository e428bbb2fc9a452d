// The static controls, the windowless image item and the tracking tooltip.

#include "SkinFixture.h"

#include "DibCanvas.h"

#include "commctrl.h"
#include "gdiplus.h"
#include "items/CStateImageItem.h"
#include "popup/CTrackToolTip.h"
#include "statics/CLineStatic.h"
#include "statics/CMultiFontStatic.h"
#include "statics/CStaticImage.h"
#include "statics/CStaticNoFlicker.h"

using namespace skin;

using namespace skintest;

namespace {

// Runs the static controls, the windowless image item and the tracking tooltip against real
// windows and bitmaps. The fixture supplies plain STATIC children of the host, which a test
// subclasses with the control under test and destroys before it ends. Clicks reach the host as
// posted messages, so the tests clear the record, act, call Pump and then read it. Painting is
// checked by reading pixels back, from a window or, for the windowless item, from a memory canvas.
// The tooltip is queried through the common control's own messages.
class Statics : public SkinTest {
protected:
    // SS_NOTIFY is needed for mouse input, since a STATIC without it lets the mouse through to its
    // parent. For a child window the menu argument is the control id, which comes back as wParam
    // in the image's click message.
    HWND Static(RECT r, int id = 7)
    {
        return CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, r.left, r.top, r.right - r.left,
            r.bottom - r.top, m_host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
};

} // namespace

TEST_F(Statics, LineSitsAtHalfTheHeightButNeverAtTheTop)
{
    struct Case {
        int height;
        int lineY;
    };
    // The line's row is half the height, rounded down, but at least 1: height 1 gives 1, height 3
    // gives 1, height 10 gives 5.
    for (const Case& c : { Case { 1, 1 }, Case { 3, 1 }, Case { 10, 5 } }) {
        SCOPED_TRACE(c.height);
        CLineStatic line;
        // height 1 puts the line below the control; make the control 2 high then, to see it.
        const int h = std::max(c.height, c.lineY + 1);
        ASSERT_TRUE(line.SubclassWindow(Static({ 10, 10, 60, 10 + h })));
        line.SetColor(RGB(255, 0, 0));
        if (c.height < h)
            SetWindowPos(line.m_hWnd, nullptr, 10, 10, 50, c.height, SWP_NOZORDER);
        InvalidateRect(line.m_hWnd, nullptr, TRUE);
        Pump();
        // At height 1 the line's row 1 lies outside the client area, so there is no pixel to read.
        if (c.height >= 2) {
            EXPECT_EQ(Pixel(line.m_hWnd, 20, c.lineY), RGB(255, 0, 0));
            EXPECT_NE(Pixel(line.m_hWnd, 20, c.lineY - 1), RGB(255, 0, 0));
        }
        DestroyWindow(line.m_hWnd);
    }
}

TEST_F(Statics, ImageInToggleModeReportsEachPressAndPushModeTheRelease)
{
    auto strip = Strip(10, 8, 4, kStateColours);
    CStaticImage image;
    ASSERT_TRUE(image.SubclassWindow(Static({ 20, 20, 30, 28 }, 42)));
    // A null image is refused with false, and the control still accepts a strip afterwards.
    EXPECT_FALSE(image.SetImage(nullptr, 4));
    ASSERT_TRUE(image.SetImage(strip.get(), 4));
    // The strip is 40 pixels wide, and 40 / 4 frames makes 10.
    EXPECT_EQ(image.GetFrameWidth(), 10);
    image.SetToggle(true);
    MouseAt(image.m_hWnd, 3, 3);
    Pump();
    EXPECT_EQ(Pixel(image.m_hWnd, 3, 3), kStateColours[1]);
    // The first press latches the image and reports 1, the second releases it and reports 0. After
    // the second the normal frame shows, not the hover frame, although the pointer is still on the
    // image.
    for (LPARAM expected : { 1, 0 }) {
        ClearSeen();
        user::test::AdvanceClock(1000); // no double click
        user::test::MouseButton(VK_LBUTTON, true);
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
        auto seen = SeenBetween(WM_STATICIMAGE_CLICK, WM_STATICIMAGE_CLICK);
        // A press and a release together give one message, so in toggle mode the release adds
        // none.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].wParam, 42u);
        EXPECT_EQ(seen[0].lParam, expected);
        EXPECT_EQ(Pixel(image.m_hWnd, 3, 3), expected ? kStateColours[2] : kStateColours[0]);
    }

    // In push mode the press only changes the frame; the message comes with the release and its
    // lParam is 0.
    image.SetToggle(false);
    ClearSeen();
    user::test::AdvanceClock(1000);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_TRUE(SeenBetween(WM_STATICIMAGE_CLICK, WM_STATICIMAGE_CLICK).empty());
    EXPECT_EQ(Pixel(image.m_hWnd, 3, 3), kStateColours[2]);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    auto seen = SeenBetween(WM_STATICIMAGE_CLICK, WM_STATICIMAGE_CLICK);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].lParam, 0);

    // The pointer moving on the image between press and release still makes a click.
    ClearSeen();
    user::test::AdvanceClock(1000);
    user::test::MouseButton(VK_LBUTTON, true);
    // The new point is still inside the 10 by 8 image. The move must not turn the pressed frame
    // back into the hover frame or drop the pending click.
    MouseAt(image.m_hWnd, 5, 4);
    Pump();
    EXPECT_EQ(Pixel(image.m_hWnd, 3, 3), kStateColours[2]);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(SeenBetween(WM_STATICIMAGE_CLICK, WM_STATICIMAGE_CLICK).size(), 1u);

    // A disabled image shows the fourth frame, even under the pointer, and reports no clicks.
    image.SetDisabled(true);
    ClearSeen();
    user::test::AdvanceClock(1000);
    user::test::Click();
    Pump();
    EXPECT_TRUE(SeenBetween(WM_STATICIMAGE_CLICK, WM_STATICIMAGE_CLICK).empty());
    EXPECT_EQ(Pixel(image.m_hWnd, 3, 3), kStateColours[3]);
    DestroyWindow(image.m_hWnd);
}

TEST_F(Statics, NoFlickerFreesItsEarlierBoldFont)
{
    CStaticNoFlicker label;
    ASSERT_TRUE(label.SubclassWindow(Static({ 0, 0, 100, 20 })));
    label.SetBold();
    HFONT first = label.GetFont();
    LOGFONTW lf {};
    // Shows that the handle is live now, so that the 0 from the same call further down can only
    // come from its deletion.
    ASSERT_NE(GetObjectW(first, sizeof lf, &lf), 0);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // Bolding again makes a new font and frees the one before. A handle taken from GetFont earlier
    // is dead after this call and has to be fetched again.
    label.SetBold();
    EXPECT_NE(label.GetFont(), first);
    EXPECT_EQ(GetObjectW(first, sizeof lf, &lf), 0); // deleted
    // Lets the label handle a text change and its messages with the second font, after the first
    // is gone.
    label.SetText(u"12 / 40");
    Pump();
    DestroyWindow(label.m_hWnd);
}

TEST_F(Statics, MultiFontRunsWrapAtTheFirstCharacterThatDoesNotFit)
{
    CMultiFontStatic text;
    ASSERT_TRUE(text.SubclassWindow(Static({ 0, 0, 300, 40 })));
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    text.AddText(u"abc", font, RGB(255, 0, 0));
    text.AddText(u"def", font, RGB(0, 0, 255));
    HDC dc = GetDC(text.m_hWnd);
    // The expected widths are measured in the same DC and font that the layout uses; another font
    // would make them meaningless.
    SelectObject(dc, font);
    SIZE six {};
    GetTextExtentPoint32W(dc, u"abcdef", 6, &six);
    const RECT wide { 0, 0, 300, 40 };
    // LayOut returns the x where the last line ends. The tolerance of 2 allows for a run laid out
    // in pieces not adding up exactly to the extent of the whole string.
    EXPECT_NEAR(text.LayOut(dc, wide), six.cx, 2); // one line
    SIZE abc {}, three {};
    GetTextExtentPoint32W(dc, u"abc", 3, &abc);
    GetTextExtentPoint32W(dc, u"def", 3, &three);
    // "abc" fits, the second run wraps before its first character and "def" fills the next line.
    const RECT narrow { 0, 0, std::max(abc.cx, three.cx) + 1, 40 };
    // Had the second run stayed on the first line, the end would be near the width of all six
    // characters instead of three.
    const int end = text.LayOut(dc, narrow);
    EXPECT_NEAR(end, three.cx, 2);
    ReleaseDC(text.m_hWnd, dc);
    DestroyWindow(text.m_hWnd);
}

TEST_F(Statics, MultiFontRunsAreDrawnInTheirColoursCentredAndAnOversizedCharacterTakesTheNextLine)
{
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HDC screen = GetDC(m_host);
    HGDIOBJ oldFont = SelectObject(screen, font);
    SIZE w {};
    GetTextExtentPoint32W(screen, u"W", 1, &w);
    SelectObject(screen, oldFont);
    ReleaseDC(m_host, screen);
    // The ink leaning to a colour (text is smoothed): its extent (left, top, right, bottom), or none.
    auto ink = [&](HWND hwnd, int width, int height, COLORREF colour) {
        // Each channel may be off by less than 120. Half-smoothed red on white, about (255, 128,
        // 128), is already too far off, and red and blue never match each other.
        auto near = [](COLORREF a, COLORREF b) {
            return std::abs(GetRValue(a) - GetRValue(b)) < 120 && std::abs(GetGValue(a) - GetGValue(b)) < 120
                && std::abs(GetBValue(a) - GetBValue(b)) < 120;
        };
        // Starts inside out, so the first matching pixel sets all four sides. If none matches,
        // right stays -1, which is what the checks for right >= 0 detect.
        RECT r { width, height, -1, -1 };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (near(Pixel(hwnd, x, y), colour)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x);
                    r.bottom = std::max<LONG>(r.bottom, y);
                }
        return r;
    };

    CMultiFontStatic wide;
    ASSERT_TRUE(wide.SubclassWindow(Static({ 0, 0, 200, 40 })));
    wide.AddText(u"WWW", font, RGB(255, 0, 0));
    wide.AddText(u"WWW", font, RGB(0, 0, 255));
    Pump();
    const RECT red = ink(wide.m_hWnd, 200, 40, RGB(255, 0, 0)), blue = ink(wide.m_hWnd, 200, 40, RGB(0, 0, 255));
    EXPECT_GE(red.right, 0);
    EXPECT_GE(blue.right, 0);
    EXPECT_LT(red.right, blue.left) << "the second run follows the first on its line";
    // Six characters of width w.cx, with 2 pixels to spare, so no gap is left between the runs.
    EXPECT_LT(blue.right, 2 * 3 * w.cx + 2);
    // One line, in the middle of the control's height.
    EXPECT_GE(red.top, (40 - w.cy) / 2 - 1);
    // With a line height of 16, for example, the line would take rows 12 to 28 of the 40.
    EXPECT_LE(red.bottom, (40 + w.cy) / 2 + 1);
    EXPECT_EQ(blue.top, red.top);
    DestroyWindow(wide.m_hWnd);

    // A character wider than the control: an empty first line, the character alone on the next.
    CMultiFontStatic narrow;
    // Room for three lines. With a line height of 16 the control is 48 high, the first line starts
    // at (48 - 16) / 2 = 16 and the next at 32, so the wrapped character still fits.
    const int height = 3 * w.cy;
    ASSERT_TRUE(narrow.SubclassWindow(Static({ 0, 50, 4, 50 + height })));
    narrow.AddText(u"W", font, RGB(0, 0, 255));
    Pump();
    const RECT alone = ink(narrow.m_hWnd, 4, height, RGB(0, 0, 255));
    // Even clipped to 4 pixels the character is drawn, so the wrap neither drops it nor goes on
    // for ever.
    EXPECT_GE(alone.right, 0);
    EXPECT_GE(alone.top, (height - w.cy) / 2 + w.cy - 1);
    EXPECT_LE(alone.bottom, (height + w.cy) / 2 + w.cy + 1);
    DestroyWindow(narrow.m_hWnd);
}

TEST(StateImageItem, StatesFollowHoverClicksAndLatching)
{
    Gdiplus::Bitmap strip(10, 4, Gdiplus::PixelFormat32bppARGB);
    CStateImageItem item;
    EXPECT_EQ(item.GetFrameWidth(), 0);
    EXPECT_EQ(item.HasImage(), 0);
    item.SetImage(&strip);
    // 10 / 4 rounds down to 2; the two pixels left over belong to no frame. Before an image is set
    // the width is 0.
    EXPECT_EQ(item.GetFrameWidth(), 2);
    EXPECT_EQ(item.GetImageHeight(), 4);
    item.SetItemRect(10, 10, 20, 20);
    // The item's rectangle takes in its left and top edges but not its right and bottom ones, so x
    // 20 and y 20 already miss.
    const POINT in { 15, 15 }, out { 30, 30 }, rightEdge { 20, 15 }, bottomEdge { 15, 20 };
    EXPECT_EQ(item.HitTest(rightEdge), 0);
    EXPECT_EQ(item.HitTest(bottomEdge), 0);
    EXPECT_EQ(item.HitTest({ 10, 10 }), 1);

    item.UpdateHover(in);
    EXPECT_EQ(item.GetState(), 1);
    item.Click(in);
    EXPECT_EQ(item.GetState(), 2);
    // Moving within the item keeps the pressed state; leaving drops it, because a click alone does
    // not latch.
    item.UpdateHover(in);
    EXPECT_EQ(item.GetState(), 2);
    item.UpdateHover(out);
    EXPECT_EQ(item.GetState(), 0); // not latched

    // 1 latches the item, so it stays pressed with the pointer outside. 2 unlatches it and brings
    // the state back to 0.
    item.SetChecked(1);
    item.UpdateHover(out);
    EXPECT_EQ(item.GetState(), 2);
    item.SetChecked(2);
    EXPECT_EQ(item.GetChecked(), 2);
    EXPECT_EQ(item.GetState(), 0);

    // State 3 holds against hovering, clicking and SetChecked. The last also leaves the checked
    // value at 2, so a latch asked for while disabled is lost.
    item.SetState(3);
    item.UpdateHover(in);
    item.Click(in);
    item.SetChecked(1);
    EXPECT_EQ(item.GetState(), 3);
    EXPECT_EQ(item.GetChecked(), 2);
}

TEST(StateImageItem, DrawsTheFrameOfItsStateAndNothingForAStateBeyondDisabled)
{
    // Four 2-pixel frames: red, green, blue, grey.
    Gdiplus::Bitmap strip(8, 2, Gdiplus::PixelFormat32bppARGB);
    const Gdiplus::Color colours[] = { { 255, 255, 0, 0 }, { 255, 0, 255, 0 }, { 255, 0, 0, 255 }, { 255, 90, 90, 90 } };
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 2; ++y)
            strip.SetPixel(x, y, colours[x / 2]);
    CStateImageItem item;
    item.SetImage(&strip);
    item.SetItemRect(1, 1, 3, 3);
    struct Case {
        int state;
        uint32_t shown;
    };
    // 0x5A is 90, the grey of the fourth frame. States 5 and -1 have no frame and leave the canvas
    // white.
    for (const Case& c : { Case { 0, 0xFF0000u }, Case { 3, 0x5A5A5Au }, Case { 5, 0xFFFFFFu }, Case { -1, 0xFFFFFFu } }) {
        SCOPED_TRACE(c.state);
        // A fresh canvas for each case, so that a state which draws nothing cannot pass on the
        // pixels of the one before.
        glimmora::test::DibCanvas canvas(4, 4);
        item.SetState(c.state);
        item.Draw(canvas.dc());
        EXPECT_EQ(canvas.Colour(1, 1), c.shown);
        EXPECT_EQ(canvas.Colour(0, 0), 0xFFFFFFu);
    }
}

TEST_F(Statics, ItemClicksPostTheStateAfterEachClick)
{
    CStateImageItem item;
    item.SetNotifyWindow(m_host);
    item.SetId(9);
    item.SetItemRect(0, 0, 10, 10);
    // A second click on a pressed item sets it back to normal, so the messages carry 2 and then 0.
    // The item has no image here; clicks need only the rectangle.
    item.Click({ 5, 5 });
    item.Click({ 5, 5 });
    item.Click({ 10, 5 }); // the right edge misses
    Pump();
    auto seen = SeenBetween(WM_STATEITEM_CLICKED, WM_STATEITEM_CLICKED);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].wParam, 9u);
    EXPECT_EQ(seen[0].lParam, 2);
    EXPECT_EQ(seen[1].lParam, 0);
}

TEST_F(Statics, TrackingTooltipKeepsItsOwnCopyOfTheText)
{
    CTrackToolTip tip;
    // Both calls must be harmless without a window, and neither may create one.
    tip.Activate(true); // nothing yet
    tip.TrackPosition(1, 2);
    EXPECT_FALSE(tip.IsValid());
    std::u16string text = u"최소화";
    ASSERT_TRUE(tip.Create(m_host, text.c_str(), 200, false, true, true));
    HWND first = tip.GetSafeHwnd();
    // Changes the caller's buffer after Create. The control and GetText must still give the old
    // text, so callers may pass a temporary string.
    text = u"changed";
    WCHAR got[64] {};
    TOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    // The control finds a tool by its hwnd and uId together. Both are the host here and must match
    // what Create registered, or the query finds nothing.
    tool.hwnd = m_host;
    tool.uId = reinterpret_cast<UINT_PTR>(m_host);
    tool.lpszText = got;
    SendMessageW(first, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::u16string(got), u"최소화");
    EXPECT_EQ(tip.GetText(), u"최소화");
    EXPECT_EQ(SendMessageW(first, TTM_GETMAXTIPWIDTH, 0, 0), 200);
    EXPECT_EQ(LOWORD(SendMessageW(first, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0)), 1000);
    EXPECT_EQ(GetWindowLongPtrW(first, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);

    const int balloon = 1;
    // This overload takes its options by pointer, with null for those not given. Creating again
    // destroys the earlier window, so a handle from GetSafeHwnd does not outlive the next Create.
    ASSERT_TRUE(tip.Create(m_host, u"again", nullptr, &balloon, nullptr, nullptr));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetWindowLongPtrW(tip.GetSafeHwnd(), GWL_STYLE) & TTS_BALLOON, TTS_BALLOON);
    tip.Destroy();
    EXPECT_FALSE(tip.IsValid());
}

// The tracking tooltip's window style, tool flags, delays and width follow its four options.
TEST_F(Statics, TrackingTooltipOptionsSetStyleFlagsDelaysAndWidth)
{
    struct Case {
        const char* name;
        bool balloon, centred, shortDelays;
        int maxWidth;
    };
    const Case cases[] = {
        { "plain", false, false, false, 0 },
        { "balloon, centred", true, true, false, 0 },
        { "short delays and a width", false, false, true, 150 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrackToolTip tip;
        ASSERT_TRUE(tip.Create(m_host, u"팁", c.maxWidth, c.balloon, c.centred, c.shortDelays));
        HWND window = tip.GetSafeHwnd();
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        EXPECT_EQ((style & TTS_BALLOON) != 0, c.balloon);
        // The always-tip style is set exactly when the balloon style is not.
        EXPECT_EQ((style & TTS_ALWAYSTIP) != 0, !c.balloon);
        TOOLINFOW tool {};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_host;
        tool.uId = reinterpret_cast<UINT_PTR>(m_host);
        ASSERT_TRUE(SendMessageW(window, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)));
        // Absolute tracking is expected with every set of options, as it makes the tip appear at
        // the very coordinates it is given.
        EXPECT_TRUE(tool.uFlags & TTF_ABSOLUTE);
        EXPECT_EQ((tool.uFlags & TTF_CENTERTIP) != 0, c.centred);
        const LRESULT autoPop = SendMessageW(window, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0);
        const LRESULT initial = SendMessageW(window, TTM_GETDELAYTIME, TTDT_INITIAL, 0);
        // Short delays mean 1000 ms shown and 100 ms before appearing. Without the option the pair
        // must differ from that in at least one value.
        EXPECT_EQ(autoPop == 1000 && initial == 100, c.shortDelays) << autoPop << " " << initial;
        // A maximum width of 0 means that none is set.
        if (c.maxWidth)
            EXPECT_EQ(SendMessageW(window, TTM_GETMAXTIPWIDTH, 0, 0), c.maxWidth);
        else
            EXPECT_EQ(SendMessageW(window, TTM_GETMAXTIPWIDTH, 0, 0), -1) << "left as the control has it";
    }
}
