/*
 * Tests the history drop-down and the row list inside it against a real CHistoryAllManager. The
 * window asks a callback for the history when it is shown, fills its rows with the original and
 * the recorded steps, and turns a click on a row into a move of the history position. Closing it
 * reports a command to the side bar, which the fixture collects in m_commands. Further tests read
 * back painted pixels and follow the scroll bar, and the last two exercise the scroll arithmetic
 * and a list without the window around it.
 */
#include "CHistoryWnd.h"

#include "Effect/CBaseEffectFunction.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "PanelFixture.h"
#include "QuickEditRows.h"

#include <gtest/gtest.h>

#include <vector>

using namespace skin;

namespace editor::panels::test {

namespace {

using ObjectManager::CHistoryAllManager;
using ObjectManager::FunctionPtr;

// A recorded step of the given name and values, needing no canvas.
class NamedStep : public CBaseEffectFunction {
public:
    NamedStep(const std::u16string& name, const std::u16string& text)
        : CBaseEffectFunction(nullptr, name)
        , m_text(text)
    {
    }
    std::u16string GetText() const override { return m_text; }
    // The result is a new, non-null history object, so the manager has something to record while
    // the workspace pointer stays unused.
    HistoryPtr Execute(CWorkspace*, const bool*, const bool*) override { return std::make_shared<CBitmapHistory>(); }

private:
    std::u16string m_text;
};

class HistoryWndTest : public DropDownTest {
protected:
    void SetUp() override
    {
        DropDownTest::SetUp();
        // A fatal failure here skips the test body but not TearDown, which therefore checks for a
        // window before destroying it.
        ASSERT_TRUE(m_wnd.Create(m_anchor));
        m_wnd.SetNotifyWindow(m_sideBar);
        // The lambda is asked anew at each filling, so a test can take the history away later by
        // clearing m_hasHistory.
        m_wnd.SetHistorySource([this] { return m_hasHistory ? &m_history : nullptr; });
        Pump();
    }
    void TearDown() override
    {
        if (m_wnd.m_hWnd)
            m_wnd.DestroyWindow();
        DropDownTest::TearDown();
    }
    void AddSteps(std::initializer_list<const char16_t*> names)
    {
        // The step is to be recorded but not redrawn. AddFunction takes both flags by address, so
        // they need to be variables.
        const bool record = true;
        const bool redraw = false;
        for (const char16_t* name : names)
            m_history.AddFunction(std::make_shared<NamedStep>(name, u"50"), &record, &redraw);
    }
    std::vector<std::u16string> Titles()
    {
        std::vector<std::u16string> titles;
        for (const auto& row : m_wnd.GetList().GetRows())
            titles.push_back(row.title);
        return titles;
    }
    std::vector<bool> Applied()
    {
        std::vector<bool> applied;
        for (const auto& row : m_wnd.GetList().GetRows())
            applied.push_back(row.applied);
        return applied;
    }
    void ClickRow(int row)
    {
        // The point is five pixels into the row as seen in the view. Once the list is scrolled,
        // row 0 here means the topmost visible row and not the first row of the list.
        const int y = row * m_wnd.GetList().GetRowHeight() + 5;
        m_wnd.GetList().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y));
        Pump();
    }

    // Declared before m_wnd and so destroyed after it: the window's history source points to this
    // object.
    CHistoryAllManager m_history;
    bool m_hasHistory { true };
    CHistoryWnd m_wnd;
};

TEST_F(HistoryWndTest, WithoutStepsOnlyTheOriginalAndNoMaking)
{
    m_wnd.Show();
    Pump();
    EXPECT_TRUE(m_wnd.IsShown());
    EXPECT_EQ(Titles(), std::vector<std::u16string> { u"원본 보기" });
    // The row for the original is no step, so there is nothing to make a quick edit from.
    EXPECT_FALSE(m_wnd.GetMakeButton().IsWindowEnabled());
    RECT placed {};
    m_wnd.GetWindowRect(&placed);
    RECT anchor {};
    ::GetWindowRect(m_anchor, &anchor);
    // The window hangs one pixel below the anchor and is aligned to its right edge. The 232 pixels
    // across are 230 inside plus a border of one on either side.
    EXPECT_EQ(placed.right, anchor.right);
    EXPECT_EQ(placed.top, anchor.bottom + 1);
    EXPECT_EQ(placed.right - placed.left, 232);
    EXPECT_EQ(placed.bottom - placed.top, 228);
    // The make button says what it is for; its tip wraps at 500 pixels.
    const CTrackToolTip& tip = m_wnd.GetMakeButton().TrackingToolTip();
    EXPECT_EQ(tip.GetText(), u"히스토리에 있는 편집 항목을 선택하여\n빠른편집을 만들 수 있습니다.");
    ASSERT_NE(tip.GetSafeHwnd(), nullptr);
    EXPECT_EQ(::SendMessageW(tip.GetSafeHwnd(), TTM_GETMAXTIPWIDTH, 0, 0), 500);
}

TEST_F(HistoryWndTest, ClickingRowsRollsTheHistoryAndKeepsTheWindowOpen)
{
    AddSteps({ u"스케치", u"흑백", u"반전" });
    m_wnd.Show();
    Pump();
    EXPECT_EQ(Titles(), (std::vector<std::u16string> { u"원본 보기", u"스케치", u"흑백", u"반전" }));
    // Row numbers match history positions as long as no step has been dropped: three steps applied
    // means row 3.
    EXPECT_EQ(m_wnd.GetList().GetFirstSelected(), 3);
    EXPECT_TRUE(m_wnd.GetMakeButton().IsWindowEnabled());

    ClickRow(0);
    EXPECT_EQ(m_history.GetPosition(), 0);
    // Rows up to the current position count as applied, and the original stays applied even at
    // position 0.
    EXPECT_EQ(Applied(), (std::vector<bool> { true, false, false, false }));
    ClickRow(2);
    EXPECT_EQ(m_history.GetPosition(), 2);
    EXPECT_EQ(Applied(), (std::vector<bool> { true, true, true, false }));
    ClickRow(3);
    EXPECT_EQ(m_history.GetPosition(), 3);
    EXPECT_TRUE(m_wnd.IsShown());
    // Rolling the history is not a way of closing, so the side bar gets no command.
    EXPECT_TRUE(m_commands.empty());

    // Below the last row: nothing moves.
    m_wnd.GetList().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 4 * 27 + 1));
    // Four rows of 27 fill y 0 to 107; the press at 109 is past them.
    EXPECT_EQ(m_history.GetPosition(), 3);
}

TEST_F(HistoryWndTest, PastTheBoundTheRowsFollowTheStepsTheListHolds)
{
    // 301 steps: the oldest was dropped, the position counted on.
    const bool record = true, redraw = false;
    // The loop includes the bound itself, so it adds one step more than the list can hold.
    for (int i = 0; i <= CHistoryAllManager::kDefaultDepth; ++i)
        m_history.AddFunction(std::make_shared<NamedStep>(u"스케치", u"50"), &record, &redraw);
    m_history.Undo(false);
    // 301 steps recorded and one undone leave position 300, although the list holds 300 steps.
    // With the original that makes 301 rows. The dropped step has to be taken off the position, so
    // the current row is 299 and row 300 is the undone step.
    ASSERT_EQ(m_history.GetPosition(), 300);
    m_wnd.Show();
    Pump();
    ASSERT_EQ(Titles().size(), 301u);
    EXPECT_EQ(m_wnd.GetList().GetFirstSelected(), 299);
    EXPECT_TRUE(Applied()[299]);
    EXPECT_FALSE(Applied()[300]);
}

TEST_F(HistoryWndTest, ShowingAgainWhileOpenDoesNotRefill)
{
    AddSteps({ u"스케치" });
    m_wnd.Show();
    AddSteps({ u"반전" });
    m_wnd.Show();
    // Still the original and the first step: the second Show found the window open and left the
    // rows as they were.
    EXPECT_EQ(Titles().size(), 2u);
    m_wnd.Hide();
    m_wnd.Show();
    EXPECT_EQ(Titles().size(), 3u);
    // Without a history the rows of the last filling stay and clicks do nothing.
    m_wnd.Hide();
    m_hasHistory = false;
    m_wnd.Show();
    EXPECT_EQ(Titles().size(), 3u);
    ClickRow(0);
    // Both steps are still applied; with no history to be had, the click on the original could not
    // roll anything back.
    EXPECT_EQ(m_history.GetPosition(), 2);
}

TEST_F(HistoryWndTest, EveryWayOfClosingTellsTheSideBar)
{
    // A plain close reports 503, while the make button reports 500 instead. Statistics come from
    // the two buttons alone, so Esc and a lost focus leave none.
    struct Case {
        const char* name;
        std::function<void(CHistoryWnd&)> close;
        std::vector<WPARAM> commands;
        std::vector<Stat> stats;
    };
    const Case cases[] = {
        { "Esc", [](CHistoryWnd& w) { w.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); }, { 503 }, {} },
        { "close button",
            [](CHistoryWnd& w) {
                // Carries the id, the notification code and the handle, just as a real button
                // click would.
                w.SendMessage(WM_COMMAND, MAKEWPARAM(354, BN_CLICKED), reinterpret_cast<LPARAM>(w.GetCloseButton().m_hWnd));
            },
            { 503 }, { { 20, 7 } } },
        { "make button",
            [](CHistoryWnd& w) {
                w.SendMessage(WM_COMMAND, MAKEWPARAM(349, BN_CLICKED), reinterpret_cast<LPARAM>(w.GetMakeButton().m_hWnd));
            },
            { 500 }, { { 20, 6 } } },
        { "focus gone",
            [this](CHistoryWnd& w) {
                ::SetFocus(Host());
                // Sending the timer message runs the focus check at once, without waiting for the
                // timer.
                w.SendMessage(WM_TIMER, CHistoryWnd::kFocusTimer, 0);
            },
            { 503 }, {} },
    };
    AddSteps({ u"스케치" });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same window serves the cases in turn, so what the previous one recorded has to go
        // first.
        m_commands.clear();
        m_stats.sent.clear();
        m_wnd.Show();
        Pump();
        c.close(m_wnd);
        // Queued messages are worked off before the recorded commands are compared.
        Pump();
        EXPECT_FALSE(m_wnd.IsShown());
        EXPECT_FALSE(m_wnd.IsWindowVisible());
        EXPECT_EQ(m_commands, c.commands);
        EXPECT_EQ(m_stats.sent, c.stats);
    }
    // The focus still on one of its own windows: the check comes again and the window stays.
    m_commands.clear();
    m_wnd.Show();
    m_wnd.GetList().SetFocus();
    m_wnd.SendMessage(WM_TIMER, CHistoryWnd::kFocusTimer, 0);
    Pump();
    EXPECT_TRUE(m_wnd.IsShown());
    EXPECT_TRUE(m_commands.empty());
}

TEST_F(HistoryWndTest, PaintsItsBorderRowsAndTheLinesUnderTheList)
{
    AddSteps({ u"스케치", u"반전" });
    // Leaves one row of each kind: the original applied, row 1 current and row 2 undone.
    m_history.Rollback(1);
    m_wnd.Show();
    Pump();
    const HWND w = m_wnd.m_hWnd;
    EXPECT_EQ(Pixel(w, 0, 0) & 0xFFFFFF, 0x777777u);
    // The last column of a window 232 wide.
    EXPECT_EQ(Pixel(w, 231, 100) & 0xFFFFFF, 0x777777u);
    // The 1 is the top border. The list takes the next 185 rows, so the two lines fall at y 186
    // and 187.
    EXPECT_EQ(Pixel(w, 5, 1 + 185) & 0xFFFFFF, 0xB8B8B8u);
    EXPECT_EQ(Pixel(w, 5, 1 + 186) & 0xFFFFFF, 0xF9F9F9u);
    EXPECT_EQ(Pixel(w, 2, 226) & 0xFFFFFF, 0xF3F3F3u);
    // The buttons (90 and 40 wide, 3 apart) centred in the 230-pixel inner width, 9 below the list.
    const auto placed = [&](CImageButton& b) {
        RECT r {};
        // This gives screen coordinates; mapping both corners makes them relative to the
        // drop-down, as the numbers below are.
        b.GetWindowRect(&r);
        ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const RECT make = placed(m_wnd.GetMakeButton());
    const RECT close = placed(m_wnd.GetCloseButton());
    // The buttons and their gap take 90 + 3 + 40 = 133 pixels. Half of the remaining 97, rounded
    // down, is 48, and the border makes it 49. The close button follows at 49 + 90 + 3 = 142. The
    // top is 1 + 185 + 9 = 195.
    EXPECT_EQ(make.left, 49);
    EXPECT_EQ(make.top, 195);
    EXPECT_EQ(make.right, 139);
    EXPECT_EQ(close.left, 142);
    EXPECT_EQ(close.right, 182);
    EXPECT_EQ(close.top, 195);

    // The list: row 1 (the current step) selected, a line under every row, text of applied rows
    // dark and of the undone row grey.
    const HWND list = m_wnd.GetList().m_hWnd;
    EXPECT_EQ(Pixel(list, 2, 2) & 0xFFFFFF, 0xF3F3F3u);
    EXPECT_NE(Pixel(list, 2, 27 + 2) & 0xFFFFFF, 0xF3F3F3u) << "the selected row's overlay";
    // y 26 is the last pixel line of row 0, where the separator is drawn.
    EXPECT_EQ(Pixel(list, 2, 26) & 0xFFFFFF, 0xDEDEDEu);
    EXPECT_EQ(Pixel(list, 2, 3 * 27 + 2) & 0xFFFFFF, 0xF3F3F3u) << "no row there";
    // Returns the lowest value of the low colour byte in the text area of a row. The margins of 4
    // pixels keep the separator out, which would otherwise pass for text.
    const auto darkest = [&](int row) {
        int best = 255;
        for (int y = row * 27 + 4; y < row * 27 + 23; ++y)
            for (int x = 10; x < 80; ++x)
                best = std::min(best, int(Pixel(list, x, y) & 0xFF));
        return best;
    };
    EXPECT_LT(darkest(0), 110) << "applied";
    // The two bounds bracket the grey: no darker than 0x88, so it differs from applied text, but
    // below 0xC0, so something darker than the background 0xF3 was drawn.
    EXPECT_GE(darkest(2), 0x88) << "undone";
    EXPECT_LT(darkest(2), 0xC0) << "undone text is drawn";
    bool white = false;
    // Stops at the first white pixel; one is enough, since the row's background is not white.
    for (int y = 27 + 4; y < 27 + 23 && !white; ++y)
        for (int x = 10; x < 80 && !white; ++x)
            white = (Pixel(list, x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_TRUE(white) << "the selected row's text is white";
}

TEST_F(HistoryWndTest, ManyStepsScrollInTheListsFrameByWholeRows)
{
    for (int i = 0; i < 11; ++i)
        AddSteps({ u"스케치" });
    m_wnd.Show();
    Pump();
    CHistoryRows& list = m_wnd.GetList();
    ASSERT_NE(m_wnd.GetListFrame().m_hWnd, nullptr);
    EXPECT_EQ(m_wnd.GetListFrame().Wrapped(), list.m_hWnd);
    EXPECT_TRUE(m_wnd.GetListFrame().IsWindowVisible());
    RECT client {};
    list.GetClientRect(&client);
    // "원본 보기" and 11 steps; the current (last) step is selected, the rows start at the top.
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_ALL };
    ASSERT_TRUE(GetScrollInfo(list.m_hWnd, SB_VERT, &info));
    // The range of a scroll bar is inclusive, so 12 rows of 27, 324 pixels, end at 323.
    EXPECT_EQ(info.nMax, 12 * 27 - 1);
    EXPECT_EQ(int(info.nPage), client.bottom);
    // The largest offset is where the last row meets the bottom of the view; it need not be a
    // multiple of 27.
    const int last = 12 * 27 - client.bottom;
    // The cases build on one another, each starting from the offset the last one left. Targets are
    // rounded to the nearest row by adding 13, half a row, before dividing: 41 gives 54 / 27 = 2
    // and so offset 54, 13 gives row 0, and 14 gives row 1. The end of the list takes precedence
    // over the rounding.
    struct Case {
        WPARAM code;
        int expected;
    } cases[] { { SB_LINEUP, 0 }, { SB_LINEDOWN, 27 }, { SB_PAGEDOWN, std::min(last, 27 + (int(client.bottom) + 13) / 27 * 27) },
        { SB_BOTTOM, last }, { SB_LINEDOWN, last }, { SB_TOP, 0 },
        // The thumb at 40 is a row and a half down: the nearest whole row is 2 (54), at 13 row 0.
        { MAKEWPARAM(SB_THUMBTRACK, 41), 54 }, { MAKEWPARAM(SB_THUMBTRACK, 13), 0 },
        { MAKEWPARAM(SB_THUMBPOSITION, 14), 27 }, { SB_ENDSCROLL, 27 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        list.SendMessage(WM_VSCROLL, c.code, 0);
        EXPECT_EQ(list.GetScrollOffset(), c.expected);
        // The bar keeps its own position, so it is read back separately from the list's offset.
        GetScrollInfo(list.m_hWnd, SB_VERT, &info);
        EXPECT_EQ(info.nPos, c.expected);
    }
    // The wheel moves the bar too.
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
    GetScrollInfo(list.m_hWnd, SB_VERT, &info);
    // Two notches down move two rows, from 27 to 81.
    EXPECT_EQ(info.nPos, 81);
    // A click lands on the row under it after scrolling: 81 + 5 is row 3.
    ClickRow(0);
    EXPECT_EQ(m_history.GetPosition(), 3);
    // Refilled with fewer rows: the bar's range follows and the offset is clamped.
    m_wnd.Hide();
    m_history.ClearAll();
    m_wnd.Show();
    Pump();
    GetScrollInfo(list.m_hWnd, SB_VERT, &info);
    // Just the original is left, one row of 27 pixels, and the old offset of 81 no longer fits.
    EXPECT_EQ(info.nMax, 27 - 1);
    EXPECT_EQ(info.nPos, 0);
}

TEST(HistoryRowsTest, ScrollCodesMoveByTheirStepsFromTheOffset)
{
    // Rows of 27 in a 100-pixel window over 300 pixels, from offset 54.
    struct Case {
        WPARAM code;
        int target;
    } cases[] { { SB_LINEUP, 27 }, { SB_LINEDOWN, 81 }, { SB_PAGEUP, -46 }, { SB_PAGEDOWN, 154 },
        { MAKEWPARAM(SB_THUMBTRACK, 99), 99 }, { MAKEWPARAM(SB_THUMBPOSITION, 7), 7 }, { SB_TOP, 0 },
        { SB_BOTTOM, 300 }, { SB_ENDSCROLL, 54 } };
    // The targets are raw, neither rounded nor clamped: a page up from 54 gives 54 - 100 = -46,
    // and the bottom gives the full 300 although a 100-pixel view can go no further than 200. The
    // caller has to bring them into range.
    for (const Case& c : cases)
        EXPECT_EQ(RowScrollTarget(c.code, 54, 27, 100, 300), c.target) << c.code;
    // A window lower than a row pages by a row.
    EXPECT_EQ(RowScrollTarget(SB_PAGEDOWN, 54, 27, 10, 300), 81);
}

TEST_F(HistoryWndTest, TheWheelScrollsARowANotchWithinTheRows)
{
    editorlists::CHistoryList list;
    RECT rect { 0, 0, 200, 100 };
    ASSERT_TRUE(list.Create(Host(), rect, u"", WS_CHILD | WS_VISIBLE, 0, 7));
    // Empty rows will do, since scrolling and hit testing depend on their number and height.
    std::vector<editorlists::HistoryRow> rows(6);
    list.SetRows(rows, 0);
    // 6 rows of 27: 162 high in a 100-pixel window, so at most 62 down.
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    EXPECT_EQ(list.GetScrollOffset(), 27);
    EXPECT_EQ(list.RowAt(0), 1);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-360)), 0);
    // Three notches would lead to 27 + 81 = 108, so the offset stops at 62.
    EXPECT_EQ(list.GetScrollOffset(), 62);
    // Hit testing adds the offset: 99 + 62 = 161, which is in row 5.
    EXPECT_EQ(list.RowAt(99), 5);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    // Two notches up from 62 are 62 - 54 = 8. The wheel does not snap to whole rows, unlike the
    // thumb.
    EXPECT_EQ(list.GetScrollOffset(), 8);
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);
    EXPECT_EQ(list.GetScrollOffset(), 0);
    EXPECT_EQ(list.RowAt(26), 0);
    EXPECT_EQ(list.RowAt(27), 1);
    // The requested selection 3 does not exist in an empty list, so it becomes -1, and hit testing
    // finds no row either.
    list.SetRows({}, 3);
    EXPECT_EQ(list.GetFirstSelected(), -1);
    EXPECT_EQ(list.RowAt(0), -1);
    list.DestroyWindow();
}

} // namespace

} // namespace editor::panels::test
