// The collection buttons of the My PC pane: the height they want, where inserted entries go,
// which click sends which command, what the keys and the pointer leaving do to the selection,
// and an entry that is selected while partly above the window asks to be scrolled into view.

#include "BrowseFixture.h"
#include "browse/panes/CTreeButtonsWnd.h"

#include "usertest_paint.h"

#include <gtest/gtest.h>

#include <utility>

namespace viewer {

namespace {

// File-wide because a window procedure is a plain function and cannot carry test state. It keeps
// the wParam of each WM_VSCROLL in order of arrival, and the tests clear it before they count.
std::vector<WPARAM> g_scrolls;
// The procedure the button window had before CountScrolls took its place. It is null until the
// swap, and CountScrolls needs it for every message.
WNDPROC g_previous = nullptr;

// Records scroll requests and passes every message on unchanged, so the control behaves as it
// would without the counter.
LRESULT CALLBACK CountScrolls(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL)
        g_scrolls.push_back(wParam);
    return CallWindowProcW(g_previous, hwnd, message, wParam, lParam);
}

class TreeButtonsTest : public browsetest::BrowseTest { };

TEST_F(TreeButtonsTest, SelectingAnEntryAboveTheWindowAsksForALineUp)
{
    CTreeButtonsWnd buttons;
    buttons.SetMargins(0, -10, 0, 0); // the first entry starts 10 pixels above the window
    buttons.AddItem({ u"최근 본 사진", 1 }, false);
    buttons.AddItem({ u"중요 사진", 2 }, false);
    RECT area { 0, 0, 200, 60 };
    ASSERT_TRUE(buttons.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
    buttons.Layout(false);
    // Creating and laying out the window may scroll too, so the list is emptied before counting
    // starts.
    g_scrolls.clear();
    g_previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(buttons.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountScrolls)));

    // Rows are 23 pixels high. With a top margin of -10 the first entry spans y -10 to 12 and the
    // second 13 to 35, so y 5 hits the cut-off entry and y 30 hits one that lies fully inside the
    // 60-pixel window.
    struct Case {
        const char* name;
        POINT at;
        std::vector<WPARAM> scrolls;
    };
    const Case cases[] = {
        { "the first entry, its top outside and a row below inside", { 50, 5 }, { SB_LINEUP } },
        { "the second entry, wholly inside", { 50, 30 }, {} },
    };
    // The cases share one window, so the second starts with the first entry still selected.
    // Clearing the list each time keeps the earlier line-up out of its count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_scrolls.clear();
        EXPECT_TRUE(buttons.SelectAt(c.at));
        EXPECT_EQ(g_scrolls, c.scrolls);
    }
    // The window gets its own procedure back before it is destroyed, so teardown does not run
    // through the file-wide pointer.
    SetWindowLongPtrW(buttons.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
    buttons.DestroyWindow();
}


// The owner: every command and delete-mark message it receives, in order.
std::vector<std::pair<UINT, WPARAM>> g_owned;

// Stores the whole wParam, so expecting 11 for a WM_COMMAND also demands a zero high word. Other
// messages are not recorded, and all of them get default handling.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND || message == CTreeButtonsWnd::kMsgCellButton)
        g_owned.emplace_back(message, wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST(TreeButtonsHeight, EntriesAndMarginsWithAFloorWhenEmpty)
{
    struct Case {
        const char* name;
        int entries;
        RECT margins; // left, top, right, bottom
        int wanted;
    };
    // An empty list wants top plus bottom margin but at least 46: 20 + 25 = 45 is raised to 46,
    // while 30 + 17 = 47 stands. With entries the floor does not apply, so one entry wants just
    // 23. Two want 2 * 23 + 5 + 4 = 55, and the side margins of 9 add nothing.
    const Case cases[] = {
        { "empty, no margins", 0, { 0, 0, 0, 0 }, 46 },
        { "empty, margins just under the floor", 0, { 0, 20, 0, 25 }, 46 },
        { "empty, margins over the floor", 0, { 0, 30, 0, 17 }, 47 },
        { "one entry", 1, { 0, 0, 0, 0 }, 23 },
        { "two entries and margins", 2, { 9, 5, 9, 4 }, 55 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No window is created here: the height comes from the entries and margins alone.
        CTreeButtonsWnd buttons;
        buttons.SetMargins(c.margins.left, c.margins.top, c.margins.right, c.margins.bottom);
        for (int i = 0; i < c.entries; ++i)
            buttons.AddItem({ u"x", i + 1 }, false);
        EXPECT_EQ(buttons.GetWantedHeight(), c.wanted);
    }
}

TEST(TreeButtonsInsert, PlacesAndTheSixEntryLimit)
{
    CTreeButtonsWnd buttons;
    // Reads the list afresh at each call and returns the command numbers in display order.
    auto commands = [&] {
        std::vector<int> out;
        for (const auto& item : buttons.Items())
            out.push_back(item.command);
        return out;
    };
    // InsertItem returns the index the entry really got, which differs from the requested one when
    // that is out of range.
    EXPECT_EQ(buttons.InsertItem({ u"a", 1 }, 0, false), 0) << "into an empty list";
    EXPECT_EQ(buttons.InsertItem({ u"b", 2 }, 1, false), 1) << "the index just past the end appends";
    EXPECT_EQ(buttons.InsertItem({ u"c", 3 }, 0, false), 0) << "before the first";
    EXPECT_EQ(buttons.InsertItem({ u"d", 4 }, 99, false), 3) << "far outside appends";
    EXPECT_EQ(buttons.InsertItem({ u"e", 5 }, -1, false), 4) << "negative appends";
    EXPECT_EQ(buttons.InsertItem({ u"f", 6 }, 1, false), 1);
    // The list grows as 1; 1 2; 3 1 2; 3 1 2 4; 3 1 2 4 5; and the last insert at index 1 puts 6
    // behind 3.
    EXPECT_EQ(commands(), (std::vector<int> { 3, 6, 1, 2, 4, 5 }));
    // A full list refuses even a valid index, and the count below shows that nothing was pushed
    // out to make room.
    EXPECT_EQ(buttons.InsertItem({ u"g", 7 }, 0, false), -1) << "six entries are the most";
    EXPECT_EQ(buttons.GetItemCount(), 6);
}

// Three entries with commands 11, 12 and 13 in a real window. The owner that receives their
// messages is a separate window from the parent, so g_owned shows what was sent through
// SetOwnerWindow.
class TreeButtonsClickTest : public browsetest::BrowseTest {
protected:
    void SetUp() override
    {
        browsetest::BrowseTest::SetUp();
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"TreeButtonsOwner";
        // The result is not checked here; the assertion on the created window stops the setup if
        // the class cannot be used.
        RegisterClassExW(&wc);
        m_owner = CreateWindowExW(0, u"TreeButtonsOwner", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
            nullptr, nullptr);
        ASSERT_NE(m_owner, nullptr);
        m_buttons.AddItem({ u"최근 본 사진", 11 }, false);
        m_buttons.AddItem({ u"중요 사진", 12 }, false);
        m_buttons.AddItem({ u"기록", 13, 99 }, false); // with a delete mark
        RECT area { 0, 0, 200, 100 };
        ASSERT_TRUE(m_buttons.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        m_buttons.SetOwnerWindow(m_owner);
        m_buttons.Layout(false);
        // Each test starts with an empty record, whatever setup or an earlier test left behind.
        g_owned.clear();
    }
    void TearDown() override
    {
        // The buttons go before the owner they send to, and the base fixture is torn down last.
        m_buttons.DestroyWindow();
        DestroyWindow(m_owner);
        browsetest::BrowseTest::TearDown();
    }
    // Row i spans y 23 i .. 23 i + 22.
    static LPARAM Row(int i, int x = 40) { return MAKELPARAM(x, 23 * i + 11); }
    void Press(LPARAM at) { m_buttons.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at); }
    // Pumps after the release so that messages posted to the owner have arrived before a test
    // reads g_owned.
    void Release(LPARAM at)
    {
        m_buttons.SendMessage(WM_LBUTTONUP, 0, at);
        Pump();
    }
    // Returns the raw state bits of each entry. Selected and hovered are separate bits, so one
    // entry can carry both.
    std::vector<int> States() const
    {
        std::vector<int> out;
        for (const auto& item : m_buttons.Items())
            out.push_back(item.state);
        return out;
    }

    CTreeButtonsWnd m_buttons;
    HWND m_owner { nullptr };
};

using Owned = std::vector<std::pair<UINT, WPARAM>>;
constexpr int kN = CTreeButtonsWnd::kNormal;
constexpr int kSel = CTreeButtonsWnd::kSelected;
constexpr int kHov = CTreeButtonsWnd::kHovered;

TEST_F(TreeButtonsClickTest, AClickSelectsAndSendsOnlyWhenPressAndReleaseShareAnEntry)
{
    Press(Row(0));
    Release(Row(0));
    EXPECT_EQ(g_owned, (Owned { { WM_COMMAND, 11 } }));
    EXPECT_EQ(States(), (std::vector<int> { kSel | kHov, kN, kN }));

    // Pressed on the second, released on the third: neither is selected, the first is sent again.
    g_owned.clear();
    Press(Row(1));
    Release(Row(2));
    EXPECT_EQ(g_owned, (Owned { { WM_COMMAND, 11 } }));
    // Only the selected bit is tested, because the pointer has passed over these rows and their
    // hover state is not the point here.
    EXPECT_EQ(States()[1] & kSel, 0);
    EXPECT_EQ(States()[2] & kSel, 0);
    EXPECT_NE(States()[0] & kSel, 0);

    // A release below every entry sends the selected one's command again too.
    g_owned.clear();
    Press(Row(1));
    // The three rows end at y 68, so y 90 is below them yet still inside the 100-pixel window.
    Release(MAKELPARAM(40, 90));
    EXPECT_EQ(g_owned, (Owned { { WM_COMMAND, 11 } }));
}

TEST_F(TreeButtonsClickTest, TheDeleteMarkPostsItsOwnCommandAndLeavesTheEntry)
{
    const RECT mark = m_buttons.MarkRect(2);
    const LPARAM onMark = MAKELPARAM((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2);
    Press(onMark);
    Release(onMark);
    // The mark sends its own message with 99, and the entry's command 13 is not sent.
    EXPECT_EQ(g_owned, (Owned { { CTreeButtonsWnd::kMsgCellButton, 99 } }));
    EXPECT_EQ(States(), (std::vector<int> { kN, kN, kN }));

    // The same row beside its mark is an ordinary click.
    g_owned.clear();
    // Two pixels left of the mark, at the same row height, is enough to count as the entry itself.
    Press(Row(2, mark.left - 2));
    Release(Row(2, mark.left - 2));
    EXPECT_EQ(g_owned, (Owned { { WM_COMMAND, 13 } }));
}

TEST_F(TreeButtonsClickTest, KeysMoveTheSelectionWithoutSendingAndMarkCommandSelectsByCommand)
{
    struct Step {
        const char* name;
        WPARAM key;
        std::vector<int> states;
    };
    // The steps build on each other, so their order matters. A missing selection counts as index 0
    // before the move: down lands on 1, up lands on -1 and selects nothing. The selection runs
    // none, 1, 2, none, none, 1, 0.
    const Step steps[] = {
        { "down without a selection goes one row below the first", VK_DOWN, { kN, kN | kSel, kN } },
        { "down to the last", VK_DOWN, { kN, kN, kN | kSel } },
        { "down past the last selects nothing", VK_DOWN, { kN, kN, kN } },
        { "up without a selection goes above the first: nothing", VK_UP, { kN, kN, kN } },
        { "down again", VK_DOWN, { kN, kN | kSel, kN } },
        { "up", VK_UP, { kN | kSel, kN, kN } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_buttons.SendMessage(WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(States(), s.states);
    }
    EXPECT_TRUE(g_owned.empty());

    m_buttons.MarkCommand(12);
    EXPECT_EQ(States(), (std::vector<int> { kN, kN | kSel, kN }));
    // No entry has command 0, so this clears the selection.
    m_buttons.MarkCommand(0);
    EXPECT_EQ(States(), (std::vector<int> { kN, kN, kN }));
}

TEST_F(TreeButtonsClickTest, ThePointerLeavingKeepsTheSelectedEntryLit)
{
    Press(Row(0));
    Release(Row(0));
    // The hover moves to the second entry while the first keeps its selection, which gives the
    // leave message below one bit to clear and one to keep.
    m_buttons.SendMessage(WM_MOUSEMOVE, 0, Row(1));
    EXPECT_EQ(States(), (std::vector<int> { kN | kSel, kN | kHov, kN }));
    m_buttons.SendMessage(WM_MOUSELEAVE, 0, 0);
    Pump();
    EXPECT_EQ(States(), (std::vector<int> { kN | kSel, kN, kN }));
    // Painted: the selected row lit, the one left behind in the background grey.
    const uint32_t lit = user::test::SurfacePixel(m_buttons, 5, 11) & 0xFFFFFF;
    // Samples the middle of the second row near its left edge; the mask drops the top byte so only
    // the colour is compared.
    const uint32_t plain = user::test::SurfacePixel(m_buttons, 5, 23 + 11) & 0xFFFFFF;
    EXPECT_EQ(lit, 0x4495E6u);
    EXPECT_EQ(plain, 0xEAE9E9u);
}

} // namespace

} // namespace viewer
