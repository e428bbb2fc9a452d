/*
 * Drives scroll bars with simulated mouse, keys and clock, and checks the scroll messages, stored
 * state and pixels that result. Input goes in through the t:: helpers, Pump lets the windows
 * handle it, and the recorder rec then holds the messages, which Scrolls and Codes reduce to what
 * a test compares. The usual order is therefore to clear rec, act, pump and then read. Two forms
 * of bar are covered: a control that reports to its parent, and the bars in a window's non-client
 * area that report to that window.
 */
#include "UserFixture.h"
#include "usertest_paint.h"

using namespace usertest;
namespace t = user::test;

namespace {

// COLORREF keeps red in its low byte, while the pixels compared here are 0xAARRGGBB, so red and
// blue change places and the alpha is set to opaque. RGB(255, 0, 0) is 0x000000FF as a COLORREF
// and becomes 0xFFFF0000.
uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// One WM_VSCROLL or WM_HSCROLL taken apart: code is the low word of wParam, pos the high word, and
// from is lParam, which is the control's handle for a control and 0 for a window's own bar.
struct Scroll {
    WORD code;
    int pos;
    LPARAM from;
};

class ScrollBar : public UserTest {
protected:
    HWND parent {};
    void SetUp() override
    {
        UserTest::SetUp();
        // A popup without a frame at the screen's origin, so its client coordinates are also
        // screen coordinates: a bar placed at 100, 50 has its client point 8, 5 at screen point
        // 108, 55.
        parent = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        Pump();
    }
    // Makes a bar as a child of parent, so SetUp must have run. The right and bottom of r are
    // exclusive: the default gives a vertical bar 17 wide and 200 high, the size that the rows
    // used in the tests are worked out from.
    HWND Bar(DWORD style = SBS_VERT, RECT r = { 100, 50, 117, 250 })
    {
        return CreateWindowExW(0, u"ScrollBar", u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(3)), nullptr, nullptr);
    }
    std::vector<Scroll> Scrolls(HWND to, UINT message = WM_VSCROLL)
    {
        std::vector<Scroll> out;
        // The position is a signed 16-bit value in the high word; without the cast to short a
        // position of -1 would read as 65535.
        for (auto& l : rec.Of(message))
            if (l.hwnd == to)
                out.push_back({ LOWORD(l.wParam), static_cast<short>(HIWORD(l.wParam)), l.lParam });
        return out;
    }
    std::vector<WORD> Codes(HWND to, UINT message = WM_VSCROLL)
    {
        std::vector<WORD> out;
        for (auto& s : Scrolls(to, message))
            out.push_back(s.code);
        return out;
    }
    // Takes client coordinates of h, since the simulated pointer moves in screen coordinates. The
    // point may lie outside h, which the drag test uses to pull the thumb past the end.
    void MoveTo(HWND h, int x, int y)
    {
        POINT pt { x, y };
        ClientToScreen(h, &pt);
        t::MouseMove(pt.x, pt.y);
    }
};

// The highest position is max - page + 1 when there is a page, and max when there is none. With 0
// to 100 and a page of 10 that is 91, so 95 comes back as 91. A page is cut to the number of
// positions: 0 to 9 holds ten, so a page of 20 becomes 10 and leaves 0 as the one position.
TEST_F(ScrollBar, SetScrollInfoClampsPageAndPosition)
{
    struct Case {
        const char* name;
        int min, max;
        UINT page;
        int pos;
        UINT wantPage;
        int wantPos;
    };
    const Case cases[] = {
        { "inside", 0, 100, 10, 50, 10, 50 },
        { "past the last page", 0, 100, 10, 95, 10, 91 },
        { "below the minimum", 10, 20, 0, 3, 0, 10 },
        { "page larger than the range", 0, 9, 20, 5, 10, 0 },
        { "no page", 0, 100, 0, 100, 0, 100 },
    };
    HWND bar = Bar();
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SCROLLINFO si { sizeof si, SIF_ALL, c.min, c.max, c.page, c.pos, 0 };
        // SetScrollInfo returns the position after clamping, not the one asked for.
        EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), c.wantPos);
        SCROLLINFO got { sizeof got, SIF_ALL, 0, 0, 0, 0, 0 };
        EXPECT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
        EXPECT_EQ(got.nMin, c.min);
        EXPECT_EQ(got.nMax, c.max);
        EXPECT_EQ(got.nPage, c.wantPage);
        EXPECT_EQ(got.nPos, c.wantPos);
        // With no drag under way the track position is the same as the position.
        EXPECT_EQ(got.nTrackPos, c.wantPos);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), c.wantPos);
    }
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 1, FALSE), 100); // the old position
    // The position 1 set just before lies below the new minimum, so changing the range must also
    // move it up to 5.
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 5, 50, FALSE));
    int lo = 0, hi = 0;
    GetScrollRange(bar, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 50);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 5);
}

// A superclass that keeps its own copy of the scroll state sees SetScrollInfo(SB_CTL).
TEST_F(ScrollBar, ControlCallsGoThroughMessages)
{
    HWND bar = Bar();
    rec.Clear();
    WNDPROC inner = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(bar, GWLP_WNDPROC));
    // Statics, because a lambda that becomes a plain window procedure can't capture anything. The
    // count is set back to 0 by hand since a static outlives one run of the test.
    static WNDPROC s_inner;
    static int s_seen;
    s_inner = inner;
    s_seen = 0;
    SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == SBM_SETSCROLLINFO || m == SBM_GETSCROLLINFO)
            ++s_seen;
        // Everything is passed on to the bar's own procedure, so the bar goes on working while the
        // messages are counted: one for the set and one for the get below.
        return CallWindowProcW(s_inner, h, m, w, l);
    }));
    SCROLLINFO si { sizeof si, SIF_POS, 0, 0, 0, 7, 0 };
    SetScrollInfo(bar, SB_CTL, &si, FALSE);
    GetScrollInfo(bar, SB_CTL, &si);
    EXPECT_EQ(s_seen, 2);
}

// A press sends the code for the part under the pointer and the release sends SB_ENDSCROLL, which
// makes two messages a click. Rows 20 and 178 are near the ends of the track, rows 17 to 182, and
// so are clear of the thumb.
TEST_F(ScrollBar, ControlSendsEveryCodeFromMouseAndKeys)
{
    HWND bar = Bar(SBS_VERT | WS_TABSTOP);
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 100, 20, 40, 0 };
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    Pump();
    struct Case {
        const char* name;
        int y;
        WORD code;
    };
    // 200 high: arrows 0-16 and 183-199; the thumb sits around the middle.
    const Case cases[] = {
        { "up arrow", 5, SB_LINEUP },
        { "down arrow", 195, SB_LINEDOWN },
        { "page above the thumb", 20, SB_PAGEUP },
        { "page below the thumb", 178, SB_PAGEDOWN },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.Clear();
        // A second passes between clicks, longer than the default Windows double-click time of 500
        // ms.
        t::AdvanceClock(1000);
        MoveTo(bar, 8, c.y);
        t::Click();
        Pump();
        auto got = Scrolls(parent);
        // Stops the test here on a wrong count, as got[0] and got[1] are read next.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].code, c.code);
        EXPECT_EQ(got[0].from, reinterpret_cast<LPARAM>(bar));
        EXPECT_EQ(got[1].code, SB_ENDSCROLL);
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 40); // the parent moves the bar, not the bar itself
    }

    rec.Clear();
    // Keys go to the window with the focus, so without this the bar would get none of them. Each
    // key down gives a code and each key up an SB_ENDSCROLL: six keys, twelve codes.
    SetFocus(bar);
    for (int vk : { VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END }) {
        t::Key(vk, true);
        t::Key(vk, false);
    }
    Pump();
    EXPECT_EQ(Codes(parent),
        (std::vector<WORD> { SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEUP, SB_ENDSCROLL, SB_PAGEDOWN,
            SB_ENDSCROLL, SB_TOP, SB_ENDSCROLL, SB_BOTTOM, SB_ENDSCROLL }));
}

// The press scrolls at once, the first repeat comes after 200 ms and later ones 50 ms apart. The
// count goes 1 at the press, still 1 at 199 ms, 2 at 200, 3 at 250 and 4 at 300; the release adds
// the fifth.
TEST_F(ScrollBar, HeldArrowRepeatsWithTimersUntilReleased)
{
    HWND bar = Bar();
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 100, 20, 40, 0 };
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    rec.Clear();
    MoveTo(bar, 8, 195);
    t::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_EQ(Codes(parent).size(), 1u);
    t::AdvanceClock(199);
    Pump();
    EXPECT_EQ(Codes(parent).size(), 1u);
    t::AdvanceClock(1);
    Pump();
    EXPECT_EQ(Codes(parent).size(), 2u);
    // Pumping after each 50 ms step lets one repeat be handled before the next falls due.
    t::AdvanceClock(50);
    Pump();
    t::AdvanceClock(50);
    Pump();
    EXPECT_EQ(Codes(parent).size(), 4u);
    // Off the arrow the repeat pauses.
    MoveTo(bar, 8, 100);
    Pump();
    t::AdvanceClock(50);
    Pump();
    EXPECT_EQ(Codes(parent).size(), 4u);
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(Codes(parent).back(), SB_ENDSCROLL);
    // Half a second would be room for several repeats, so a count that stays at 5 shows that the
    // release ended them.
    t::AdvanceClock(500);
    Pump();
    EXPECT_EQ(Codes(parent).size(), 5u);
    EXPECT_EQ(GetCapture(), nullptr);
}

// With no page the thumb is 17 px and covers rows 17 to 33 at position 0, so row 25 grabs it.
// Moving 74 of the 149 px gives 74 × 100 / 149, about 49.7, hence 50 with a tolerance of 1.
TEST_F(ScrollBar, DraggingTheThumbTracksThenSetsThePosition)
{
    HWND bar = Bar();
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 100, 0, 0, 0 };
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    rec.Clear();
    // Track 166 px, thumb 17 px: 149 px of travel for positions 0-100.
    MoveTo(bar, 8, 25);
    t::MouseButton(VK_LBUTTON, true);
    Pump();
    // Pressing on the thumb sends nothing by itself; tracking starts with the first move.
    EXPECT_TRUE(Codes(parent).empty());
    MoveTo(bar, 8, 25 + 149 / 2);
    Pump();
    si.fMask = SIF_TRACKPOS | SIF_POS;
    GetScrollInfo(bar, SB_CTL, &si);
    // The drag changes the track position alone. The position stays 0 because the parent doesn't
    // answer the messages by setting it.
    EXPECT_EQ(si.nPos, 0);
    EXPECT_NEAR(si.nTrackPos, 50, 1);
    // Row 500 is outside both the bar and its parent, so the move counts only because the bar
    // holds the capture, and the position stops at the maximum, 100.
    MoveTo(bar, 8, 500); // far below: the end
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    auto got = Scrolls(parent);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].code, SB_THUMBTRACK);
    EXPECT_NEAR(got[0].pos, 50, 1);
    EXPECT_EQ(got[1].code, SB_THUMBTRACK);
    EXPECT_EQ(got[1].pos, 100);
    EXPECT_EQ(got[2].code, SB_THUMBPOSITION);
    EXPECT_EQ(got[2].pos, 100);
    EXPECT_EQ(got[3].code, SB_ENDSCROLL);
}

TEST_F(ScrollBar, DisabledBarIgnoresTheMouse)
{
    HWND bar = Bar(SBS_HORZ, { 50, 50, 250, 67 });
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 100, 10, 0, 0 };
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    EnableScrollBar(bar, SB_CTL, ESB_DISABLE_BOTH);
    rec.Clear();
    // The bar is 200 wide, so x 195 falls in its right arrow. The pointer stays there for the
    // second click, leaving the enabled state as the difference between the two.
    MoveTo(bar, 195, 8);
    t::Click();
    Pump();
    EXPECT_TRUE(Codes(parent, WM_HSCROLL).empty());
    EnableScrollBar(bar, SB_CTL, ESB_ENABLE_BOTH);
    t::AdvanceClock(1000);
    t::Click();
    Pump();
    EXPECT_EQ(Codes(parent, WM_HSCROLL), (std::vector<WORD> { SB_LINERIGHT, SB_ENDSCROLL }));
}

TEST_F(ScrollBar, ControlPixels)
{
    HWND bar = Bar();
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 100, 0, 0, 0 };
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    Pump();
    uint32_t face = Argb(GetSysColor(COLOR_BTNFACE));
    // The three points fall in the up arrow (rows 0 to 16), the thumb at position 0 (rows 17 to
    // 33) and the bare track below it.
    EXPECT_EQ(t::SurfacePixel(bar, 8, 3), face); // up arrow (away from its glyph)
    EXPECT_EQ(t::SurfacePixel(bar, 8, 25), face); // thumb at the top
    EXPECT_EQ(t::SurfacePixel(bar, 8, 100), Argb(GetSysColor(COLOR_SCROLLBAR)));
}

// Adds nothing to the fixture; it groups the tests of bars that belong to a window under their own
// name and reuses the helpers.
class WindowScrollBars : public ScrollBar { };

TEST_F(WindowScrollBars, RangeShowsAndHidesTheBar)
{
    HWND w = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 150 });
    RECT c {};
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 200);
    SCROLLINFO si { sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0 };
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 200 - GetSystemMetrics(SM_CXVSCROLL));

    // The range 0 to 99 has 100 positions, so a page of 100 leaves nowhere to scroll and the bar
    // goes away.
    si.nPage = 100; // everything fits
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);

    // With this flag a bar that has nothing to scroll stays in place, so the style bit comes back
    // though range and page are unchanged.
    si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VSCROLL);

    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
    EXPECT_FALSE(GetWindowLongPtrW(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    ShowScrollBar(w, SB_HORZ, TRUE);
    GetClientRect(w, &c);
    EXPECT_EQ(c.bottom, 150 - GetSystemMetrics(SM_CYHSCROLL));
}

TEST_F(WindowScrollBars, NonClientBarSendsToItsWindowAndPaints)
{
    HWND w = Top(WS_POPUP | WS_VISIBLE | WS_VSCROLL, { 0, 0, 200, 150 });
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 99, 10, 0, 0 };
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    Pump();
    // Down arrow at the bottom of the bar, in the non-client area.
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(190, 140)), HTVSCROLL);
    rec.Clear();
    t::MouseMove(190, 140);
    t::MouseButton(VK_LBUTTON, true);
    Pump();
    t::AdvanceClock(200);
    Pump();
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    auto got = Scrolls(w);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].code, SB_LINEDOWN);
    // A window's own bar sends 0 in lParam, where a control sends its handle.
    EXPECT_EQ(got[0].from, 0);
    EXPECT_EQ(got[1].code, SB_LINEDOWN);
    EXPECT_EQ(got[2].code, SB_ENDSCROLL);
    EXPECT_TRUE(rec.Of(WM_LBUTTONUP).empty()); // the bar took the release
    EXPECT_EQ(GetCapture(), nullptr);

    // The thumb drags with SB_THUMBTRACK and reports the track position.
    rec.Clear();
    t::MouseMove(190, 25);
    t::MouseButton(VK_LBUTTON, true);
    t::MouseMove(190, 60);
    Pump();
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(w, SB_VERT, &si);
    EXPECT_GT(si.nTrackPos, 0);
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    auto codes = Codes(w);
    // The number of track messages isn't fixed, so the test asks for at least three codes and
    // checks the first and the last two. The index size() - 2 also relies on this.
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), SB_THUMBTRACK);
    EXPECT_EQ(codes[codes.size() - 2], SB_THUMBPOSITION);
    EXPECT_EQ(codes.back(), SB_ENDSCROLL);

    // Painted: the bar's arrow face in the non-client area.
    uint32_t face = Argb(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(t::ShownPixel(w, 184 + 2, 2), face);
    EXPECT_EQ(t::ShownPixel(w, 190, 80), Argb(GetSysColor(COLOR_SCROLLBAR)));
}

TEST_F(WindowScrollBars, ALeftScrollBarWindowKeepsItsBarOnTheLeft)
{
    HWND w = Top(WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, { 0, 0, 200, 150 }, WS_EX_LEFTSCROLLBAR);
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    RECT c {};
    GetClientRect(w, &c);
    EXPECT_EQ(c.right, 200 - cx);
    POINT origin { 0, 0 };
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.x, cx);
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 99, 10, 0, 0 };
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    Pump();

    // The points sit on both sides of each edge: cx - 1 is the bar's last column and cx the
    // client's first, while column 199 is client because nothing is taken from the right.
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {
        { 0, 60, HTVSCROLL },
        { cx - 1, 60, HTVSCROLL },
        { cx, 60, HTCLIENT },
        { 199, 60, HTCLIENT },
        { 100, 149, HTHSCROLL },
    };
    for (const auto& k : cases)
        EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(k.x, k.y)), k.hit) << k.x << "," << k.y;

    // The down arrow at the bottom of the left bar scrolls the window.
    rec.Clear();
    // The vertical bar ends where the horizontal one begins, so the arrow is looked for 4 px above
    // that edge. With a horizontal bar 17 high that is row 129.
    const int arrowY = 150 - GetSystemMetrics(SM_CYHSCROLL) - 4;
    t::MouseMove(cx / 2, arrowY);
    t::MouseButton(VK_LBUTTON, true);
    Pump();
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    auto codes = Codes(w);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), SB_LINEDOWN);

    // Painted on the left: the arrow face there, the client's own colour on the right edge.
    uint32_t face = Argb(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(t::ShownPixel(w, 2, 2), face);
    EXPECT_NE(t::ShownPixel(w, 199, 60), Argb(GetSysColor(COLOR_SCROLLBAR)));
    EXPECT_EQ(t::ShownPixel(w, cx / 2, 80), Argb(GetSysColor(COLOR_SCROLLBAR)));
}

} // namespace

namespace {

// The arrow held down looks pressed (sunken: button shadow 160 then dark shadow 105 at its top
// left) while the pointer is over it; the other arrow stays raised (3D light 227, then 255).
TEST_F(ScrollBar, OnlyTheHeldArrowLooksPressedWhileThePointerIsOnIt)
{
    HWND bar = Bar(); // 17 x 200: up arrow rows 0-16, down arrow rows 183-199
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 100, 20, 40, 0 };
    SetScrollInfo(bar, SB_CTL, &si, TRUE);
    Pump();
    const uint32_t sunkenOuter = 0xFFA0A0A0u, sunkenInner = 0xFF696969u;
    const uint32_t raisedOuter = 0xFFE3E3E3u, raisedInner = 0xFFFFFFFFu;
    struct Arrow {
        const char* name;
        int y; // a row inside it
        int top; // its first row
        int otherTop;
    };
    const Arrow arrows[] = { { "up", 8, 0, 183 }, { "down", 191, 183, 0 } };
    for (const auto& a : arrows) {
        // The arrow is checked raised before the press as well, so the sunken colours below can
        // only come from holding it.
        EXPECT_EQ(t::SurfacePixel(bar, 0, a.top), raisedOuter) << a.name;
        MoveTo(bar, 8, a.y);
        t::MouseButton(VK_LBUTTON, true);
        Pump();
        EXPECT_EQ(t::SurfacePixel(bar, 0, a.top), sunkenOuter) << a.name;
        EXPECT_EQ(t::SurfacePixel(bar, 1, a.top + 1), sunkenInner) << a.name;
        EXPECT_EQ(t::SurfacePixel(bar, 0, a.otherTop), raisedOuter) << a.name;
        EXPECT_EQ(t::SurfacePixel(bar, 1, a.otherTop + 1), raisedInner) << a.name;
        MoveTo(bar, 8, 100); // off the arrow, still held
        Pump();
        EXPECT_EQ(t::SurfacePixel(bar, 0, a.top), raisedOuter) << a.name;
        t::MouseButton(VK_LBUTTON, false);
        Pump();
        EXPECT_EQ(t::SurfacePixel(bar, 0, a.top), raisedOuter) << a.name;
        t::AdvanceClock(1000);
        Pump();
    }
}

// The bar numbers are the platform's: 0 across, 1 down, 2 a control, 3 both; others are refused.
TEST_F(WindowScrollBars, BarNumbersAreThePlatforms)
{
    EXPECT_EQ(SB_HORZ, 0);
    EXPECT_EQ(SB_VERT, 1);
    EXPECT_EQ(SB_CTL, 2);
    EXPECT_EQ(SB_BOTH, 3);
    HWND w = Top(WS_POPUP | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, { 0, 0, 200, 150 });
    auto bars = [&] { return GetWindowLongPtrW(w, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    // The calls use bare numbers so that the values themselves are tested, not just the names. A
    // refused number returns FALSE and must leave both style bits as they were.
    EXPECT_FALSE(ShowScrollBar(w, 4, FALSE));
    EXPECT_EQ(bars(), WS_HSCROLL | WS_VSCROLL);
    EXPECT_TRUE(ShowScrollBar(w, 3, FALSE));
    EXPECT_EQ(bars(), 0);
    EXPECT_TRUE(ShowScrollBar(w, 1, TRUE));
    EXPECT_EQ(bars(), WS_VSCROLL);
    EXPECT_TRUE(ShowScrollBar(w, 0, TRUE));
    EXPECT_EQ(bars(), WS_HSCROLL | WS_VSCROLL);
}

} // namespace
