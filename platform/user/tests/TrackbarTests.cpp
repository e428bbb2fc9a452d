/*
 * Moves a trackbar by keyboard and mouse and checks its position together with the WM_HSCROLL
 * codes its parent records. The fixture sets up one bar in a popup. A test clears the log, acts,
 * pumps and compares the codes, where TB_ENDTRACK closes each key press or mouse gesture. The bar
 * answers in client coordinates while mouse input takes screen ones, so points are converted in
 * between.
 */
#include "UserFixture.h"
#include "commctrl.h"

using namespace usertest;
namespace t = user::test;

namespace {

class Trackbar : public UserTest {
protected:
    HWND parent {};
    HWND bar {};
    void SetUp() override
    {
        UserTest::SetUp();
        parent = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        // As the quality slider is made: no ticks, 0 to 100, at 90, pages of 5.
        bar = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE | TBS_NOTICKS, 118, 88, 133, 20, parent,
            nullptr, nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
        SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        SendMessageW(bar, TBM_SETPOS, TRUE, 90);
        SendMessageW(bar, TBM_SETPAGESIZE, 0, 5);
        Pump();
    }
    std::vector<std::pair<WORD, int>> Scrolls()
    {
        std::vector<std::pair<WORD, int>> out;
        // The position in each pair is read during this call, so it is the bar's present one and
        // not the one it had when the message was sent.
        for (auto& l : rec.Of(WM_HSCROLL))
            if (reinterpret_cast<HWND>(l.lParam) == bar)
                out.push_back({ LOWORD(l.wParam), static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0)) });
        return out;
    }
    POINT ThumbCentre()
    {
        RECT r {};
        SendMessageW(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        POINT pt { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        ClientToScreen(bar, &pt);
        return pt;
    }
};

TEST_F(Trackbar, KeysMoveItThenNotify)
{
    struct Case {
        int vk;
        WORD code;
        int pos;
    };
    // The cases share one bar and each starts where the one before ended: 90, 91, 90, 95, 90, 100,
    // 0. Changing their order changes the expected positions.
    const Case cases[] = {
        { VK_RIGHT, TB_LINEDOWN, 91 },
        { VK_LEFT, TB_LINEUP, 90 },
        { VK_NEXT, TB_PAGEDOWN, 95 },
        { VK_PRIOR, TB_PAGEUP, 90 },
        { VK_END, TB_BOTTOM, 100 },
        { VK_HOME, TB_TOP, 0 },
    };
    SetFocus(bar);
    for (auto& c : cases) {
        rec.Clear();
        // The press moves the bar and sends the case's code; the release adds TB_ENDTRACK.
        t::Key(c.vk, true);
        t::Key(c.vk, false);
        Pump();
        std::vector<WORD> codes;
        for (auto& l : rec.Of(WM_HSCROLL))
            codes.push_back(LOWORD(l.wParam));
        EXPECT_EQ(codes, (std::vector<WORD> { c.code, TB_ENDTRACK })) << c.vk;
        EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), c.pos) << c.vk;
    }
}

TEST_F(Trackbar, DraggingAndPagingWithTheMouse)
{
    rec.Clear();
    POINT at = ThumbCentre();
    t::MouseMove(at.x, at.y);
    t::MouseButton(VK_LBUTTON, true);
    RECT ch {};
    SendMessageW(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
    POINT half { (ch.left + ch.right) / 2, at.y };
    ClientToScreen(bar, &half);
    // ClientToScreen has shifted y too, although it already was a screen coordinate, so it is put
    // back.
    half.y = at.y;
    t::MouseMove(half.x, at.y);
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    auto got = Scrolls();
    // The single move gives one TB_THUMBTRACK, and the release gives the other two.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, TB_THUMBTRACK);
    EXPECT_EQ(got[1].first, TB_THUMBPOSITION);
    EXPECT_EQ(got[2].first, TB_ENDTRACK);
    // The middle of the channel stands for 50. The bar is 133 pixels wide for 100 steps, so
    // rounding to whole pixels may shift the result by one.
    EXPECT_NEAR(SendMessageW(bar, TBM_GETPOS, 0, 0), 50, 1);

    // A press on the channel to the right pages toward the pointer while held.
    SendMessageW(bar, TBM_SETPOS, TRUE, 50);
    rec.Clear();
    // The right edge of a RECT is exclusive, so 2 pixels less is still on the channel, well to the
    // right of the thumb at 50.
    POINT right { ch.right - 2, (ch.top + ch.bottom) / 2 };
    ClientToScreen(bar, &right);
    t::AdvanceClock(1000);
    t::MouseMove(right.x, right.y);
    t::MouseButton(VK_LBUTTON, true);
    Pump();
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 55);
    // The press itself paged from 50 to 55. Holding the button for 400 ms gives exactly one more
    // page, to 60.
    t::AdvanceClock(400);
    Pump();
    EXPECT_EQ(SendMessageW(bar, TBM_GETPOS, 0, 0), 60);
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    std::vector<WORD> codes;
    for (auto& s : Scrolls())
        codes.push_back(s.first);
    EXPECT_EQ(codes, (std::vector<WORD> { TB_PAGEDOWN, TB_PAGEDOWN, TB_ENDTRACK }));
}

} // namespace

namespace {

// A new trackbar before anything is set: 0 to 100 at 0, lines of 1 and pages of 20.
TEST_F(Trackbar, ANewBarStartsWithTheDefaultRangeAndSteps)
{
    // A second bar is needed because SetUp has already changed the range, position and page size
    // of the fixture's own.
    HWND fresh = CreateWindowExW(0, TRACKBAR_CLASSW, u"", WS_CHILD | WS_VISIBLE, 10, 10, 133, 20, parent, nullptr,
        nullptr, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(SendMessageW(fresh, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(fresh, TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(SendMessageW(fresh, TBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessageW(fresh, TBM_GETLINESIZE, 0, 0), 1);
    EXPECT_EQ(SendMessageW(fresh, TBM_GETPAGESIZE, 0, 0), 20);
    SetFocus(fresh);
    t::Key(VK_NEXT, true);
    t::Key(VK_NEXT, false);
    Pump();
    // One page from 0 lands on 20, which shows that the reported page size is also the one used.
    EXPECT_EQ(SendMessageW(fresh, TBM_GETPOS, 0, 0), 20);
    DestroyWindow(fresh);
}

} // namespace
