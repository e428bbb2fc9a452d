// Skin scroll bars: part geometry, hit tests and drags for ranges that do not start at 0, and
// the host that wraps a scrollable window.

#include "SkinFixture.h"

#include "SkinPaint.h"
#include "scroll/CSkinScrollWnd.h"
#include "scroll/SkinScrollGeometry.h"

using namespace skin;

using namespace skintest;

namespace {

// The arrows are as long as the bar is thick, so the default length of 126 leaves a track of 126 -
// 2 * 13 = 100 pixels, which lets the expected numbers below be checked by hand.
SkinScrollState Bar(int minimum, int maximum, int page, int position, int length = 126)
{
    SkinScrollState s;
    s.thickness = 13;
    s.length = length;
    s.minimum = minimum;
    s.maximum = maximum;
    s.page = page;
    s.position = position;
    return s;
}

} // namespace

// The thumb's offset is the position's distance from the minimum, scaled from the scrollable
// positions to the pixels the thumb leaves free. At 145 in 100..199 with page 10, 45 of 90
// positions become 45 * 84 / 90 = 42 pixels, so the thumb starts at 13 + 42 = 55.
TEST(SkinScrollGeometry, ThumbFollowsThePositionFromTheMinimum)
{
    struct Case {
        const char* name;
        SkinScrollState s;
        int thumbStart, thumbEnd; // as drawn
    };
    // A page of 10 out of 100 positions would give a 10-pixel thumb, which is raised to 16 and
    // leaves 84 pixels free. The last position is 199 - 10 + 1 = 190, where the thumb ends at 113,
    // against the lower arrow. A length of 41 leaves a track of 15 pixels, one too few for the
    // smallest thumb, so start and end coincide.
    const Case cases[] = {
        { "at the start, short thumb grows to 16", Bar(0, 99, 10, 0), 13, 29 },
        { "minimum 100, middle", Bar(100, 199, 10, 145), 55, 71 },
        { "minimum 100, last position", Bar(100, 199, 10, 190), 97, 113 },
        { "position before the minimum stays at the start", Bar(100, 199, 10, 50), 13, 29 },
        { "empty range: no thumb", Bar(5, 4, 10, 5), 13, 13 },
        { "page over the whole range: drawn thumb of 0 in the middle", Bar(0, 99, 200, 0), 63, 63 },
        { "track shorter than 16: no thumb", Bar(0, 99, 10, 0, 41), 13, 13 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinScrollGeometry g(c.s);
        int start = 0, end = 0;
        g.PartExtent(SB_THUMBTRACK, start, end);
        EXPECT_EQ(start, c.thumbStart);
        EXPECT_EQ(end, c.thumbEnd);
    }
}

// Parts are half-open: the pixel at a part's end already belongs to the next one. The thumb covers
// 55 up to but not including 71, so 70 hits it and 71 is page down. A point before the bar hits no
// part.
TEST(SkinScrollGeometry, HitTestOnTheEdgesOfEachPart)
{
    const SkinScrollState s = Bar(100, 199, 10, 145);
    SkinScrollGeometry g(s);
    struct Case {
        int along;
        int part;
    };
    for (const Case& c :
        { Case { -1, kPartNone }, Case { 0, SB_LINEUP }, Case { 12, SB_LINEUP }, Case { 13, SB_PAGEUP },
            Case { 54, SB_PAGEUP }, Case { 55, SB_THUMBTRACK }, Case { 70, SB_THUMBTRACK }, Case { 71, SB_PAGEDOWN },
            Case { 112, SB_PAGEDOWN }, Case { 113, SB_LINEDOWN }, Case { 125, SB_LINEDOWN } }) {
        SCOPED_TRACE(c.along);
        EXPECT_EQ(g.HitTest(c.along), c.part);
    }
    // Everything fits: the hit test still sees a thumb over the whole track.
    const SkinScrollState all = Bar(0, 99, 100, 0);
    // 13 and 112 are the first and last pixels of the track, so between them the hit test leaves
    // no room for a page area.
    EXPECT_EQ(SkinScrollGeometry(all).HitTest(13), SB_THUMBTRACK);
    EXPECT_EQ(SkinScrollGeometry(all).HitTest(112), SB_THUMBTRACK);
}

// A drag is computed from the position where it began and the total mouse distance, not from the
// previous step. 28 pixels are 28 * 90 / 84 = 30 positions, so 145 becomes 175. Distances past
// either end stop at 100 or at the last position, 190.
TEST(SkinScrollGeometry, DragStaysWithinTheRange)
{
    const SkinScrollState s = Bar(100, 199, 10, 145);
    SkinScrollGeometry g(s);
    struct Case {
        int delta;
        int position;
    };
    // 84 free pixels for 90 positions.
    for (const Case& c :
        { Case { 0, 145 }, Case { 28, 175 }, Case { -28, 115 }, Case { 1000, 190 }, Case { -1000, 100 } }) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(g.DragPosition(145, c.delta), c.position);
    }
    // With the maximum below the minimum there is nothing to scale by: the drag is refused, and
    // the position it started from comes back unchanged.
    const SkinScrollState empty = Bar(5, 4, 10, 5);
    EXPECT_FALSE(SkinScrollGeometry(empty).CanDrag());
    EXPECT_EQ(SkinScrollGeometry(empty).DragPosition(5, 50), 5);
    // The product of 100000 pixels and almost two billion positions is far beyond 32 bits. The
    // scaling has to be done in a wider type, or the result would not stop at the last position,
    // 1999999991.
    const SkinScrollState huge = Bar(0, 2000000000, 10, 0);
    EXPECT_EQ(SkinScrollGeometry(huge).DragPosition(0, 100000), 2000000000 - 10 + 1);
}

namespace {

// Scroll messages as the wrapped list received them, kept apart from the host window's g_seen.
// SetUp empties it, and so do tests that count the messages of a single step.
std::vector<Seen> g_wrapped;

// A list that scrolls by itself: it takes SB_THUMBTRACK's position from lParam.
LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
        g_wrapped.push_back({ msg, wParam, lParam });
        const int bar = msg == WM_VSCROLL ? SB_VERT : SB_HORZ;
        SCROLLINFO si { sizeof si, SIF_ALL, 0, 0, 0, 0, 0 };
        // The whole state is read, but only the position is written back, so range and page stay
        // as the test set them. Codes other than the two handled here are recorded and leave the
        // position as it was.
        GetScrollInfo(hwnd, bar, &si);
        if (LOWORD(wParam) == SB_THUMBTRACK)
            si.nPos = static_cast<int>(lParam);
        else if (LOWORD(wParam) == SB_LINEDOWN)
            si.nPos += 1;
        si.fMask = SIF_POS;
        SetScrollInfo(hwnd, bar, &si, TRUE);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Fixture with a list that has both scroll bars and a CSkinScrollWnd that is not attached yet, so
// that a test can add images or choose another window before it calls Attach. thumbMiddle owns the
// picture; images only points at it.
class ScrollHost : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        g_wrapped.clear();
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ListProc;
        wc.lpszClassName = u"SkinTestList";
        RegisterClassExW(&wc);
        list = CreateWindowExW(WS_EX_CLIENTEDGE, u"SkinTestList", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
            10, 10, 200, 150, m_host, nullptr, nullptr, nullptr);
        // The range starts at 100000, above the 65535 that the high word of wParam can carry, so a
        // position cut to 16 bits anywhere on the way shows up as a wrong value.
        for (int bar : { SB_VERT, SB_HORZ }) {
            SCROLLINFO si { sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 100000, 2000000, 100, 100000, 0 };
            SetScrollInfo(list, bar, &si, TRUE);
        }
        // The only picture set by default. Its frames are 12 pixels wide, and the 12-pixel bar
        // thickness that the tests expect comes from that.
        thumbMiddle = Strip(12, 6, 4, kStateColours);
        images.images[SkinScrollImages::VThumbMiddle] = thumbMiddle.get();
        images.background = RGB(1, 2, 3);
    }
    void TearDown() override
    {
        // The skin host goes while the list and the main window still exist, so it can detach from
        // a live window; the base class then destroys that window tree.
        host.reset();
        SkinTest::TearDown();
    }
    // Presses on the vertical thumb and moves the mouse down by `dy` pixels in steps.
    void DragVertical(std::vector<int> steps)
    {
        CSkinScrollBar& bar = host->VerticalBar();
        // Read once, before the press. The thumb moves during the drag, but the mouse points below
        // stay relative to where it was at the start.
        const RECT thumb = bar.GetPartRect(SB_THUMBTRACK);
        MouseAt(bar.m_hWnd, 5, thumb.top + 2);
        user::test::AdvanceClock(1000); // never a double click
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        // Each step is a distance from the press point, not from the previous step: { 3, 3, 40 }
        // puts the mouse at 3, again at 3, then at 40 pixels. Pumping after each step lets the bar
        // handle it before the next one.
        for (int dy : steps) {
            MouseAt(bar.m_hWnd, 5, thumb.top + 2 + dy);
            Pump();
        }
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
    }
    // The wrapped list's scroll messages with one code, in order of arrival. Only the low word of
    // wParam is compared, since the high word may hold a position.
    std::vector<Seen> Wrapped(UINT msg, WORD code) const
    {
        std::vector<Seen> out;
        for (const Seen& s : g_wrapped)
            if (s.message == msg && LOWORD(s.wParam) == code)
                out.push_back(s);
        return out;
    }

    HWND list { nullptr };
    std::unique_ptr<CImage> thumbMiddle;
    SkinScrollImages images;
    std::unique_ptr<CSkinScrollWnd> host { std::make_unique<CSkinScrollWnd>() };
};

} // namespace

TEST_F(ScrollHost, WrapsTheWindowAndPlacesTheBarsWhereItsOwnWere)
{
    // A null window is refused, and the same host object can still be attached to a real one
    // afterwards.
    EXPECT_FALSE(host->Attach(nullptr, images));
    ASSERT_TRUE(host->Attach(list, images));
    Pump();
    EXPECT_EQ(host->Thickness(), 12);
    // The sunken edge moves from the list to the host; otherwise it would be drawn inside the skin
    // bars instead of around them.
    EXPECT_EQ(GetWindowLongPtrW(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(GetWindowLongPtrW(host->m_hWnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    // There is a window between host and list. It is smaller than the list where skin bars are
    // shown and cuts off the list's native ones.
    EXPECT_EQ(GetParent(GetParent(list)), host->m_hWnd);
    EXPECT_TRUE(IsWindowVisible(host->VerticalBar().m_hWnd));
    EXPECT_TRUE(IsWindowVisible(host->HorizontalBar().m_hWnd));
    // Corner tells where the square between the two bars lies: 2 for the right, 1 for the left, 0
    // when the bars do not meet.
    EXPECT_EQ(host->Corner(), 2);
    // The host takes the window's place; the window keeps its size less the edge it gave away.
    const RECT placed = RectInParent(host->m_hWnd);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 10);
    EXPECT_EQ(placed.right, 210);
    EXPECT_EQ(placed.bottom, 160);
    RECT wrapped {};
    GetWindowRect(list, &wrapped);
    const int edge = GetSystemMetrics(SM_CXEDGE);
    // The list gives up its edge on both sides: with an edge of 2 pixels it is 196 wide and 146
    // high. Its native bars are still part of that size.
    EXPECT_EQ(wrapped.right - wrapped.left, 200 - 2 * edge);
    EXPECT_EQ(wrapped.bottom - wrapped.top, 150 - 2 * edge);
    RECT client;
    GetClientRect(host->m_hWnd, &client);
    RECT bar = RectInParent(host->VerticalBar().m_hWnd);
    EXPECT_EQ(bar.right, client.right);
    EXPECT_EQ(bar.right - bar.left, 12);
    // The wrapped window's scroll state reaches the skin bar.
    SendMessageW(list, WM_ERASEBKGND, reinterpret_cast<WPARAM>(GetDC(list)), 0);
    EXPECT_EQ(host->VerticalBar().State().minimum, 100000);
    EXPECT_EQ(host->VerticalBar().State().maximum, 2000000);
}

TEST_F(ScrollHost, ALeftScrollBarWindowGetsItsSkinBarAndCornerOnTheLeft)
{
    HWND left = CreateWindowExW(WS_EX_LEFTSCROLLBAR, u"SkinTestList", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
        10, 10, 200, 150, m_host, nullptr, nullptr, nullptr);
    SCROLLINFO si { sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0 };
    SetScrollInfo(left, SB_VERT, &si, TRUE);
    ASSERT_TRUE(host->Attach(left, images));
    Pump();
    // The left scroll bar style of the wrapped window alone decides the side; the images are the
    // same as in the other tests.
    EXPECT_EQ(host->Corner(), 1);
    RECT client;
    GetClientRect(host->m_hWnd, &client);
    RECT bar = RectInParent(host->VerticalBar().m_hWnd);
    EXPECT_EQ(bar.left, client.left);
    EXPECT_EQ(bar.right, client.left + 12);
    RECT horizontal = RectInParent(host->HorizontalBar().m_hWnd);
    // The horizontal bar starts after the 12 pixels of the corner, so the two bars do not overlap.
    EXPECT_EQ(horizontal.left, client.left + 12);
    // The list's own content starts right of the skin bar: its native bar is clipped away.
    POINT listOrigin { 0, 0 }, hostOrigin { 0, 0 };
    ClientToScreen(left, &listOrigin);
    ClientToScreen(host->m_hWnd, &hostOrigin);
    // Client origins are compared on the screen, because the list is not a direct child of the
    // host and its parent-relative position would not show the 12-pixel offset.
    EXPECT_EQ(listOrigin.x, hostOrigin.x + 12);
    // Still so after the host is resized (its own move of the list comes first).
    SetWindowPos(host->m_hWnd, nullptr, 0, 0, 160, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    listOrigin = { 0, 0 };
    ClientToScreen(left, &listOrigin);
    EXPECT_EQ(listOrigin.x, hostOrigin.x + 12);
}

// Without a vertical bar the middle window takes the host's full client width and loses only the
// 12 pixels of the horizontal bar in height. That bar then runs from edge to edge, with no corner
// to leave free.
TEST_F(ScrollHost, AWindowWithOnlyAHorizontalBarGetsNoVerticalBarNorCorner)
{
    HWND wide = CreateWindowExW(
        0, u"SkinTestList", u"", WS_CHILD | WS_VISIBLE | WS_HSCROLL, 10, 10, 200, 150, m_host, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host->Attach(wide, images));
    Pump();
    EXPECT_FALSE(IsWindowVisible(host->VerticalBar().m_hWnd));
    EXPECT_TRUE(IsWindowVisible(host->HorizontalBar().m_hWnd));
    EXPECT_EQ(host->Corner(), 0);
    RECT client;
    GetClientRect(host->m_hWnd, &client);
    RECT middle = RectInParent(GetParent(wide));
    EXPECT_EQ(middle.right - middle.left, client.right - client.left);
    EXPECT_EQ(middle.bottom - middle.top, client.bottom - client.top - 12);
    RECT horizontal = RectInParent(host->HorizontalBar().m_hWnd);
    EXPECT_EQ(horizontal.left, client.left);
    EXPECT_EQ(horizontal.right, client.right);
}

TEST_F(ScrollHost, TheVerticalBarsPiecesLieSideBySideTheHorizontalBarsStacked)
{
    // Shapes that a cut along the long side would get wrong: tall frames side by side, wide
    // frames stacked.
    auto up = Strip(8, 40, 4, kStateColours);
    // Stacked strip: the picture is 40 wide and 4 * 8 = 32 high. Cutting it into columns instead
    // would mix all four state colours in a single frame.
    auto right = Strip(40, 8, 4, kStateColours, true);
    auto horizontalMiddle = Strip(12, 8, 4, kStateColours, true);
    images.images[SkinScrollImages::VUp] = up.get();
    images.images[SkinScrollImages::HLeft] = right.get();
    images.images[SkinScrollImages::HRight] = right.get();
    images.images[SkinScrollImages::HThumbMiddle] = horizontalMiddle.get();
    ASSERT_TRUE(host->Attach(list, images));
    MouseAt(m_host, 395, 295); // over no arrow: each shows its normal frame
    Pump();
    CSkinScrollBar& vertical = host->VerticalBar();
    CSkinScrollBar& horizontal = host->HorizontalBar();
    // The up arrow is one 8 x 40 frame, seen down to the thumb.
    EXPECT_EQ(vertical.GetPartRect(SB_THUMBTRACK).top, 12);
    // The arrow part stays 12 pixels long although its frame is 40 high, so y = 11 is the last
    // arrow row before the thumb.
    EXPECT_EQ(Pixel(vertical.m_hWnd, 4, 11), kStateColours[0]);
    // The right arrow is one 40 x 8 frame at the bar's end, on its bottom edge.
    const RECT arrow = horizontal.GetPartRect(SB_LINEDOWN);
    ASSERT_EQ(arrow.bottom, 12);
    // The frame is 8 high in a bar of 12 and sits on the bottom edge, so it covers rows 4 to 11;
    // the two probes take its first and its last row.
    EXPECT_EQ(Pixel(horizontal.m_hWnd, arrow.left + 2, 4), kStateColours[0]);
    EXPECT_EQ(Pixel(horizontal.m_hWnd, arrow.right - 2, 11), kStateColours[0]);
}

// Checks the whole way of a drag: the mouse moves the skin bar's thumb, the list gets
// SB_THUMBTRACK with the full position in lParam, and ListProc stores it, so the list's own scroll
// position ends at the last value sent.
TEST_F(ScrollHost, ThumbDragSendsFullPositionsInLParamOncePerValue)
{
    ASSERT_TRUE(host->Attach(list, images));
    Pump();
    // An erase message to the list makes the host copy the list's scroll state to the skin bars,
    // so the drag starts from the list's real position.
    SendMessageW(list, WM_ERASEBKGND, 0, 0);
    DragVertical({ 3, 3, 40 });
    auto tracks = Wrapped(WM_VSCROLL, SB_THUMBTRACK);
    ASSERT_EQ(tracks.size(), 2u); // the repeated 3 sends nothing
    for (const Seen& t : tracks) {
        EXPECT_GT(t.lParam, 65535); // beyond 16 bits
        // The high word still carries the low 16 bits of the position, as in an ordinary scroll
        // message; only lParam has all of it.
        EXPECT_EQ(HIWORD(t.wParam), static_cast<WORD>(t.lParam));
    }
    EXPECT_GT(tracks[1].lParam, tracks[0].lParam);
    EXPECT_EQ(Wrapped(WM_VSCROLL, SB_ENDSCROLL).size(), 1u);
    SCROLLINFO si { sizeof si, SIF_POS, 0, 0, 0, 0, 0 };
    GetScrollInfo(list, SB_VERT, &si);
    EXPECT_EQ(si.nPos, tracks[1].lParam);

    // A new drag to the same value is sent again: what was sent last belongs to the old drag.
    SCROLLINFO back { sizeof back, SIF_POS, 0, 0, 0, 100000, 0 };
    // Back at 100000, the same 40 pixels lead to the same position as before. The erase message
    // must follow, or the skin bar would still hold the old drag's end.
    SetScrollInfo(list, SB_VERT, &back, TRUE);
    SendMessageW(list, WM_ERASEBKGND, 0, 0);
    g_wrapped.clear();
    DragVertical({ 40 });
    tracks = Wrapped(WM_VSCROLL, SB_THUMBTRACK);
    ASSERT_EQ(tracks.size(), 1u);
}

// The step comes from the repeat timer, not from the button press, so a press shorter than one
// interval scrolls nothing. With the manual clock, time passes only through AdvanceClock, which
// makes the count of three exact.
TEST_F(ScrollHost, ArrowHeldRepeatsAsScrollRequests)
{
    ASSERT_TRUE(host->Attach(list, images));
    Pump();
    CSkinScrollBar& bar = host->VerticalBar();
    RECT down = bar.GetPartRect(SB_LINEDOWN);
    MouseAt(bar.m_hWnd, 3, down.top + 2);
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_TRUE(Wrapped(WM_VSCROLL, SB_LINEDOWN).empty()); // the press itself sends nothing
    // Pumped after each interval, because several elapsed periods of one timer can merge into a
    // single WM_TIMER.
    for (int i = 0; i < 3; ++i) {
        user::test::AdvanceClock(CSkinScrollBar::kRepeatMs);
        Pump();
    }
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(Wrapped(WM_VSCROLL, SB_LINEDOWN).size(), 3u);
    for (const Seen& s : Wrapped(WM_VSCROLL, SB_LINEDOWN))
        EXPECT_EQ(s.lParam, 0); // as if from its own bar
}

TEST_F(ScrollHost, EachWheelMessageIsOnePageAndNoTurnCountsDownward)
{
    ASSERT_TRUE(host->Attach(list, images));
    Pump();
    struct Case {
        short delta;
        WORD code;
    };
    // Only the sign of the turn matters: 240 is still one page, not two, and 0 falls on the
    // downward side with the negative values.
    const Case cases[] = { { 0, SB_PAGEDOWN }, { 1, SB_PAGEUP }, { 120, SB_PAGEUP }, { 240, SB_PAGEUP },
        { -1, SB_PAGEDOWN }, { -360, SB_PAGEDOWN } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        g_wrapped.clear();
        // The turn travels in the high word as an unsigned 16-bit value: -1 is sent as 0xFFFF and
        // has to be read back as signed, or it would count as upward.
        SendMessageW(host->VerticalBar().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0);
        Pump();
        EXPECT_EQ(Wrapped(WM_VSCROLL, c.code).size(), 1u);
        // The second count covers every code, so an extra message such as SB_ENDSCROLL would fail
        // here.
        EXPECT_EQ(g_wrapped.size(), 1u);
    }
    g_wrapped.clear();
    SendMessageW(host->HorizontalBar().m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    Pump();
    EXPECT_TRUE(g_wrapped.empty()) << "a horizontal bar takes no wheel";
}

// Each arrow goes through normal, hover, pressed and normal again, read from the pixel in its
// middle. The repaint is forced for hovering and leaving; for the press it is not, so the bar has
// to repaint by itself.
TEST_F(ScrollHost, APressedArrowShowsItsPressedFrameAndAHoveredOneItsHoverFrame)
{
    auto up = Strip(12, 12, 4, kStateColours), down = Strip(12, 12, 4, kStateColours);
    images.images[SkinScrollImages::VUp] = up.get();
    images.images[SkinScrollImages::VDown] = down.get();
    ASSERT_TRUE(host->Attach(list, images));
    Pump();
    CSkinScrollBar& bar = host->VerticalBar();
    for (int part : { SB_LINEUP, SB_LINEDOWN }) {
        SCOPED_TRACE(part);
        const RECT r = bar.GetPartRect(part);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        EXPECT_EQ(Pixel(bar.m_hWnd, x, y), kStateColours[0]);
        MouseAt(bar.m_hWnd, x, y);
        InvalidateRect(bar.m_hWnd, nullptr, FALSE);
        Pump();
        EXPECT_EQ(Pixel(bar.m_hWnd, x, y), kStateColours[1]);
        user::test::AdvanceClock(1000); // never a double click
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        EXPECT_EQ(Pixel(bar.m_hWnd, x, y), kStateColours[2]);
        g_wrapped.clear();
        // The arrow is held down at this point, so a bar that took any timer for its own would
        // send a step. The clock has not moved since the press, so the real repeat timer is not
        // due either.
        SendMessageW(bar.m_hWnd, WM_TIMER, 4242, 0); // another timer: no repeat step
        Pump();
        EXPECT_TRUE(g_wrapped.empty());
        user::test::MouseButton(VK_LBUTTON, false);
        // The mouse must leave the bar, or the released arrow would show its hover frame instead
        // of the normal one.
        MouseAt(bar.m_hWnd, x, -50);
        InvalidateRect(bar.m_hWnd, nullptr, FALSE);
        Pump();
        EXPECT_EQ(Pixel(bar.m_hWnd, x, y), kStateColours[0]);
    }
}

// Attaching replaces the list's window procedure, so neither side may keep a reference to the
// other once one is gone. The first half destroys the host and expects the old procedure back; the
// second destroys the wrapped window and expects the host to forget it.
TEST_F(ScrollHost, LetsGoOfTheWindowWhenEitherSideGoesAway)
{
    const LONG_PTR own = GetWindowLongPtrW(list, GWLP_WNDPROC);
    ASSERT_TRUE(host->Attach(list, images));
    EXPECT_NE(GetWindowLongPtrW(list, GWLP_WNDPROC), own);
    host.reset(); // the owner object goes first
    EXPECT_EQ(GetWindowLongPtrW(list, GWLP_WNDPROC), own);
    // The list must handle this through its own procedure alone; a hook left behind would lead to
    // the destroyed host.
    SendMessageW(list, WM_VSCROLL, SB_LINEDOWN, 0); // no host to reach

    host = std::make_unique<CSkinScrollWnd>();
    HWND other = CreateWindowExW(
        0, u"SkinTestList", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 50, 50, m_host, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host->Attach(other, images));
    DestroyWindow(other);
    EXPECT_EQ(host->Wrapped(), nullptr);
    Pump();
    // The host's poll timer outlives the wrapped window, so it has to cope with having nothing to
    // poll.
    user::test::AdvanceClock(CSkinScrollWnd::kPollMs);
    Pump(); // the poll finds nothing to read
}

namespace {

// The host's timer copies the wrapped window's scroll state when any part of it changed, the
// position alone included.
TEST_F(ScrollHost, TheTimerCopiesAChangeOfPositionAlone)
{
    ASSERT_TRUE(host->Attach(list, images));
    Pump();
    // The timer message is sent directly, so the copy happens before the call returns and the test
    // need not advance the clock.
    SendMessageW(host->m_hWnd, WM_TIMER, 1, 0);
    ASSERT_EQ(host->VerticalBar().State().position, 100000);
    // Range and page are left out of the mask, so a host that compared only those would miss the
    // change.
    SCROLLINFO si { sizeof si, SIF_POS, 0, 0, 0, 500000, 0 };
    SetScrollInfo(list, SB_VERT, &si, TRUE);
    SendMessageW(host->m_hWnd, WM_TIMER, 1, 0);
    EXPECT_EQ(host->VerticalBar().State().position, 500000);
    EXPECT_EQ(host->VerticalBar().State().minimum, 100000);
    EXPECT_EQ(host->VerticalBar().State().maximum, 2000000);
}

} // namespace

// A bar without the host: a thumb drag sends its parent the orientation's track message
// (2025 vertical, 2026 horizontal) with the position and the bar, posts it again at the end,
// then the scroll message with SB_ENDSCROLL; the press posts the system command first.
TEST_F(SkinTest, ABareBarsThumbDragTellsItsParentByOrientation)
{
    // For each orientation, other is the track message of the opposite one. It is collected as
    // well, so a bar that reported the wrong orientation, or both, would not pass.
    struct Case {
        const char* name;
        DWORD style;
        RECT place;
        POINT press, moved;
        UINT track, other, scroll;
        WPARAM command;
    };
    const Case cases[] = {
        { "vertical", SBS_VERT, { 10, 10, 23, 210 }, { 5, 20 }, { 5, 30 }, 2025, 2026, WM_VSCROLL, SC_VSCROLL },
        { "horizontal", SBS_HORZ, { 10, 250, 210, 263 }, { 20, 5 }, { 30, 5 }, 2026, 2025, WM_HSCROLL, SC_HSCROLL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSkinScrollBar bar;
        RECT place = c.place;
        bar.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE | c.style);
        // Length 200, thickness 13: track 174, thumb 100 · 174 / 1000 = 17 at offset 0,
        // free 157, scrollable 900; 10 pixels move to 900 · 10 / 157 = 57.
        SCROLLINFO si { sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 0, 0 };
        SendMessageW(bar.m_hWnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
        Pump();
        // Drops what creating and filling the bar may have sent, so that only the drag is counted.
        ClearSeen();
        MouseAt(bar.m_hWnd, c.press.x, c.press.y);
        // The clock stands still otherwise, and the second case's press could pass for a double
        // click after the first.
        user::test::AdvanceClock(1000);
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        MouseAt(bar.m_hWnd, c.moved.x, c.moved.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
        const LPARAM self = reinterpret_cast<LPARAM>(bar.m_hWnd);
        std::vector<Seen> tellings;
        // The host's record also holds other messages; only the four kinds that matter are kept,
        // in the order in which the host handled them.
        for (const Seen& s : SeenBetween(0, 0xFFFF))
            if (s.message == c.track || s.message == c.other || s.message == c.scroll || s.message == WM_SYSCOMMAND)
                tellings.push_back(s);
        ASSERT_EQ(tellings.size(), 4u);
        EXPECT_EQ(tellings[0].message, UINT(WM_SYSCOMMAND));
        EXPECT_EQ(tellings[0].wParam, c.command);
        // The first track message comes from the mouse move, the second from the release. Both
        // carry the position rounded down, 57 from 57.3, and the bar's handle.
        for (size_t i : { size_t(1), size_t(2) }) {
            EXPECT_EQ(tellings[i].message, c.track);
            EXPECT_EQ(tellings[i].wParam, WPARAM(57));
            EXPECT_EQ(tellings[i].lParam, self);
        }
        EXPECT_EQ(tellings[3].message, c.scroll);
        EXPECT_EQ(LOWORD(tellings[3].wParam), SB_ENDSCROLL);
        EXPECT_EQ(tellings[3].lParam, self);
        bar.DestroyWindow();
    }
}

// The host enables a skin bar exactly when the wrapped window's maximum reaches its page.
TEST_F(ScrollHost, ABarIsEnabledWhenTheMaximumReachesThePage)
{
    ASSERT_TRUE(host->Attach(list, images));
    Pump();
    struct Case {
        int maximum, page;
        bool enabled;
    };
    // With a minimum of 0 there are maximum - page + 1 positions to scroll by: 99 with page 100
    // gives 0, so the bar is disabled, while 100 with page 100 gives 1, which is enough to enable
    // it.
    const Case cases[] = { { 99, 100, false }, { 100, 100, true }, { 101, 100, true }, { 0, 1, false }, { 1, 1, true } };
    for (int bar : { SB_VERT, SB_HORZ }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (bar == SB_VERT ? "vertical " : "horizontal ") << c.maximum << "/" << c.page);
            // Kept, not hidden, when everything fits: the host copies only bars the window has.
            SCROLLINFO si { sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, c.maximum,
                UINT(c.page), 0, 0 };
            SetScrollInfo(list, bar, &si, TRUE);
            // Makes the host copy the new state now instead of waiting for its timer; the enabled
            // state of the skin bar follows from that copy.
            SendMessageW(list, WM_ERASEBKGND, 0, 0);
            HWND skin = bar == SB_VERT ? host->VerticalBar().m_hWnd : host->HorizontalBar().m_hWnd;
            EXPECT_EQ(IsWindowEnabled(skin) != 0, c.enabled);
        }
    }
}
