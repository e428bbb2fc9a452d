/*
 * Tests the folder views' grid arithmetic, selection, scrolling, sorting, empty picture and
 * thumbnail requests. Most geometry tests share one setup: Fill gives a view a 500 × 300 client
 * and 154 × 120 cells, which makes three columns, and Relayout places them at a scroll position,
 * so the expected numbers can be worked out by hand. Input is simulated and notifications are
 * counted from the message queue of a hidden owner window. FolderBoundViewTest adds a real folder
 * on disk for the views that build their cells from contents. The empty-picture tests switch the
 * process-wide asset package and put the former one back at the end.
 */
#include "suitelists/CFolderView.h"
#include "suitelists/ThumbCellServices.h"

#include "CellTestSupport.h"
#include "gdiplus.h"

#include "suitelists/CThumbImageCache.h"
#include "suitelists/CZPCacheManager.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/PidlUtil.h"
#include "winutf.h"

#include "TempEnv.h"
#include "ZipWriter.h"
#include "atlimage.h"
#include "xamlui/ZipManager.h"
#include "usertest.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace viewer {

using namespace content;

using namespace suitelists;

using namespace cloud;

namespace {

HWND MakeOwner(int width = 500, int height = 300)
{
    // Registered once for the process, as a second registration under the same name would fail.
    static const ATOM atom = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"FolderViewOwner";
        return RegisterClassExW(&wc);
    }();
    (void)atom;
    // Without WS_VISIBLE the window stays hidden. It serves as the target of the view's posted
    // messages, which wait in the queue until Posted or PeekMessageW takes them out.
    return CreateWindowExW(
        0, u"FolderViewOwner", u"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

// Gives each test its own temporary environment and owner window. Views are created inside the
// tests, so they are gone before TearDown destroys the window they were given.
class FolderViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env = std::make_unique<glimmora::test::ScopedTempEnv>();
        user::test::ResetInputState();
        m_owner = MakeOwner();
    }
    void TearDown() override
    {
        // Input state is shared by the process, so it is reset on both sides of a test; a key left
        // down by a failed assertion would otherwise change how the next test's clicks select.
        user::test::ResetInputState();
        DestroyWindow(m_owner);
        m_env.reset();
    }

    // A view of `count` bare cells, 154 × 100 (+ 20 name), in a 500 × 300 client, laid out at
    // scroll 0, each cell's picture rectangle its whole cell.
    void Fill(CFolderView& view, int count, int scroll = 0)
    {
        view.SetWindow(m_owner);
        view.SetItemSize(154, 100);
        view.SetNameHeight(20);
        view.SetGaps(1, 1);
        view.SetMargins(10, 10, 10, 10);
        // With margins of 10 the cells have 480 pixels across, enough for three of 154 with gaps
        // of 1. A row takes 100 + 20 + 1 = 121 pixels.
        view.SetClientRect({ 0, 0, 500, 300 });
        for (int i = 0; i < count; ++i) {
            auto cell = CThumbViewFactory::GetInstance().CreateView(kViewLocalPhoto);
            // The cells carry no content, so the tests that use Fill alone depend on geometry and
            // cell state and not on files.
            cell->SetIndex(i);
            view.AddItem(std::move(cell));
        }
        Relayout(view, scroll);
    }
    static void Relayout(CFolderView& view, int scroll)
    {
        // The view rectangle is the whole grid moved up by the scroll. For 30 cells the total
        // height is 10 * 121 + 20 - 1 = 1229, so a scroll of 121 gives top -121 and bottom 1108.
        view.SetViewRect({ 0, -scroll, 500, view.GetTotalHeight() - scroll });
        view.Layout();
        // Layout decides which cells are visible, so it has to run before this loop.
        // GetLastVisible is one past the last visible cell, and cells outside the range keep the
        // picture rectangle they had.
        for (int i = view.GetFirstVisible(); i < view.GetLastVisible(); ++i)
            view.GetItem(i)->SetPictureRect(view.GetItem(i)->GetRect());
    }
    static std::vector<int> Selected(const CFolderView& view)
    {
        // GetNextSelected returns -1 after the last selected cell, which ends the walk; the
        // indices come out in ascending order.
        std::vector<int> out;
        for (int i = view.GetFirstSelected(); i >= 0; i = view.GetNextSelected(i))
            out.push_back(i);
        return out;
    }
    // Counts the waiting messages of one kind and removes them, leaving other kinds queued. Tests
    // also call it without using the result, to drop earlier notifications before the step they
    // measure.
    int Posted(UINT message)
    {
        int n = 0;
        MSG msg;
        while (PeekMessageW(&msg, m_owner, message, message, PM_REMOVE))
            ++n;
        return n;
    }
    // Uses the rectangle set by the last layout, so the cell must be in the visible range at that
    // time.
    static POINT Centre(const CFolderView& view, int index)
    {
        const RECT r = view.GetItem(index)->GetRect();
        return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }

    std::unique_ptr<glimmora::test::ScopedTempEnv> m_env;
    HWND m_owner { nullptr };
};

// The expected columns equal (client - margins + gap) / (cell + gap), rounded down and at least 1:
// a client of 483 gives 464 / 155 = 2, and 484 gives 465 / 155 = 3. The total height counts one
// gap fewer than there are rows, hence the -1, which stays even when there are no rows and leaves
// 19.
TEST_F(FolderViewTest, ColumnsAndHeightsFollowTheGrid)
{
    struct Case {
        const char* name;
        int clientWidth, cellWidth, gap, marginLeft, marginRight, count;
        int columns, rows, totalHeight;
    };
    // Row height 120 (100 + 20), vertical gap 1, top and bottom margins 10.
    const Case cases[] = {
        { "three of 155 in 481", 500, 154, 1, 10, 10, 7, 3, 3, 3 * 121 + 20 - 1 },
        { "one pixel short of three", 483, 154, 1, 10, 10, 7, 2, 4, 4 * 121 + 20 - 1 },
        { "exactly three", 484, 154, 1, 10, 10, 6, 3, 2, 2 * 121 + 20 - 1 },
        { "narrower than a cell keeps one column", 50, 154, 1, 10, 10, 2, 1, 2, 2 * 121 + 20 - 1 },
        { "no items", 500, 154, 1, 10, 10, 0, 3, 0, 20 - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No layout or window is needed here, since columns, rows and height come from the sizes
        // and the item count alone.
        CFolderView view;
        view.SetItemSize(c.cellWidth, 100);
        view.SetNameHeight(20);
        view.SetGaps(c.gap, 1);
        view.SetMargins(c.marginLeft, 10, c.marginRight, 10);
        view.SetClientRect({ 0, 0, c.clientWidth, 300 });
        for (int i = 0; i < c.count; ++i)
            view.AddItem(CThumbViewFactory::GetInstance().CreateView(kViewLocalPhoto));
        EXPECT_EQ(view.GetColumnCount(), c.columns);
        EXPECT_EQ(view.GetTotalRowCount(), c.rows);
        EXPECT_EQ(view.GetTotalHeight(), c.totalHeight);
    }
}

TEST_F(FolderViewTest, LayoutSpreadsSpareWidthIntoTheGapsAndWraps)
{
    CFolderView view;
    Fill(view, 7);
    ASSERT_EQ(view.GetFirstVisible(), 0);
    ASSERT_EQ(view.GetLastVisible(), 7);
    // Packed cells would start at 10, 165 and 320. The spread leaves 171 - 164 = 7 pixels after
    // the first column and 331 - 325 = 6 after the second. The lone cell of the last row keeps the
    // first column's place.
    const int lefts[] = { 10, 171, 331, 10, 171, 331, 10 };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view.GetItem(i)->GetRect().left, lefts[i]);
        EXPECT_EQ(view.GetItem(i)->GetRect().top, 10 + (i / 3) * 121);
        EXPECT_EQ(view.GetItem(i)->GetIndex(), i);
    }
    // The grid rectangle does not spread.
    EXPECT_EQ(view.GetItemRect(1).left, 165);
    EXPECT_EQ(view.GetItemRect(4).top, 10 + 121);
}

// The end of the range is exclusive. At scroll 122 the client reaches down to 422, so row 3 at 363
// still shows and row 4 at 484 does not, giving cells 3 up to 12. At 1089 the range ends at the
// item count.
TEST_F(FolderViewTest, VisibleRangeFollowsTheScrollPosition)
{
    struct Case {
        int scroll, first, end;
    };
    // 30 cells, 3 columns, 10 rows of 121; client 300 high.
    const Case cases[] = {
        { 0, 0, 9 }, // rows 0..2 meet (row 2 starts at 242)
        { 121, 3, 12 }, // row 1 now at the top
        { 122, 3, 12 }, // row 1 one pixel above the top; the rows are tested without the top margin
        { 1089, 27, 30 }, // the last row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scroll);
        CFolderView view;
        Fill(view, 30, c.scroll);
        EXPECT_EQ(view.GetFirstVisible(), c.first);
        EXPECT_EQ(view.GetLastVisible(), c.end);
    }
}

TEST_F(FolderViewTest, ClickShiftAndCtrlSelect)
{
    CFolderView view;
    Fill(view, 9);
    const RECT list { 0, 0, 500, 300 };
    EXPECT_EQ(view.OnLButtonDown(Centre(view, 2), 0, list), 1);
    // The release is sent as well, as selection work is split between press and release.
    view.OnLButtonUp(Centre(view, 2));
    EXPECT_EQ(Selected(view), (std::vector<int> { 2 }));
    EXPECT_EQ(view.GetAnchor(), 2);

    // The simulated key stays down until it is released explicitly, so it covers the following
    // clicks too.
    user::test::Key(VK_SHIFT, true);
    EXPECT_EQ(view.OnLButtonDown(Centre(view, 7), 0, list), 1);
    view.OnLButtonUp(Centre(view, 7));
    EXPECT_EQ(Selected(view), (std::vector<int> { 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(view.GetAnchor(), 2);
    EXPECT_EQ(view.GetFocus(), 7);
    // Shift again adds the new range to what is selected.
    view.OnLButtonDown(Centre(view, 4), 0, list);
    // The anchor is still 2, so this click spans 2 to 4, which is already selected; the cells
    // beyond 4 are not dropped.
    view.OnLButtonUp(Centre(view, 4));
    EXPECT_EQ(Selected(view), (std::vector<int> { 2, 3, 4, 5, 6, 7 }));
    user::test::Key(VK_SHIFT, false);

    // Ctrl: nothing on the press, the toggle on release.
    user::test::Key(VK_CONTROL, true);
    // Drops the notifications of the clicks so far, so that the count below covers just the two
    // Ctrl toggles.
    Posted(CFolderView::kSelectionChangedMessage);
    EXPECT_EQ(view.OnLButtonDown(Centre(view, 8), 0, list), 0);
    EXPECT_EQ(Selected(view), (std::vector<int> { 2, 3, 4, 5, 6, 7 }));
    view.OnLButtonUp(Centre(view, 8));
    EXPECT_EQ(Selected(view), (std::vector<int> { 2, 3, 4, 5, 6, 7, 8 }));
    view.OnLButtonDown(Centre(view, 3), 0, list);
    view.OnLButtonUp(Centre(view, 3));
    EXPECT_EQ(Selected(view), (std::vector<int> { 2, 4, 5, 6, 7, 8 }));
    // A Ctrl click moves the anchor to its cell even when it deselects that cell.
    EXPECT_EQ(view.GetAnchor(), 3);
    EXPECT_EQ(Posted(CFolderView::kSelectionChangedMessage), 2);
    user::test::Key(VK_CONTROL, false);

    // A plain click on a selected cell keeps the group until release, then selects only it.
    view.OnLButtonDown(Centre(view, 5), 0, list);
    // The selection is already down to cell 5 after the press, and the release leaves it so.
    EXPECT_EQ(Selected(view), (std::vector<int> { 5 }));
    view.OnLButtonUp(Centre(view, 5));
    EXPECT_EQ(Selected(view), (std::vector<int> { 5 }));
}

TEST_F(FolderViewTest, PressOnEmptySpaceClearsAndStartsTheRubberBand)
{
    CFolderView view;
    Fill(view, 9);
    const RECT list { 0, 0, 500, 300 };
    view.SelectAll();
    // SelectAll may have left notifications; they are dropped so that the later counts start from
    // zero.
    Posted(CFolderView::kSelectionChangedMessage);
    // Outside the list: nothing.
    EXPECT_EQ(view.OnLButtonDown({ 600, 5 }, 0, list), 0);
    EXPECT_EQ(view.GetSelectedCount(1), 9);
    // The margin left of the first column.
    EXPECT_EQ(view.OnLButtonDown({ 5, 5 }, 40, list), 1);
    EXPECT_EQ(view.GetSelectedCount(1), 0);
    EXPECT_TRUE(view.IsRubberBandActive());
    // The press records the scroll position it was given, here 40, in the drag state.
    EXPECT_EQ(view.GetDragState().scrollAtPress, 40);
    EXPECT_EQ(Posted(CFolderView::kSelectionChangedMessage), 1);

    // Dragging over cells 0, 1, 3 and 4 selects them; back over 0 only deselects the others.
    view.OnMouseMove(200, 150, 1);
    EXPECT_EQ(Selected(view), (std::vector<int> { 0, 1, 3, 4 }));
    EXPECT_EQ(Posted(CFolderView::kSelectionChangedMessage), 1);
    view.OnMouseMove(200, 150, 1);
    // A move that leaves the same cells selected posts nothing; notifications follow changes in
    // the selection, not mouse movement.
    EXPECT_EQ(Posted(CFolderView::kSelectionChangedMessage), 0) << "nothing changed";
    view.OnMouseMove(100, 100, 1);
    EXPECT_EQ(Selected(view), (std::vector<int> { 0 }));
    // A band touching a cell's edge only does not take it.
    view.OnMouseMove(171, 100, 1);
    EXPECT_EQ(Selected(view), (std::vector<int> { 0 }));
    view.OnMouseMove(172, 100, 1);
    EXPECT_EQ(Selected(view), (std::vector<int> { 0, 1 }));
    view.OnLButtonUp({ 172, 100 });
    EXPECT_FALSE(view.IsRubberBandActive());
    EXPECT_EQ(view.GetDragState().multiSelect, 1);
}

TEST_F(FolderViewTest, SelectIndexCountsTheUpFolderCell)
{
    CFolderView view;
    Fill(view, 5);
    view.SetHasUpItem(1);
    // With the up-folder item flagged, the given index counts that entry first, so 3 means cell 2.
    view.SelectIndex(3, 1);
    EXPECT_EQ(Selected(view), (std::vector<int> { 2 }));
    EXPECT_EQ(view.GetFocus(), 2);
    // The return value tells whether there was something to clear: 1 the first time, 0 once
    // nothing is selected. The selection and both clears together post one message.
    EXPECT_EQ(view.ClearSelection(0), 1);
    EXPECT_EQ(view.ClearSelection(1), 0);
    EXPECT_EQ(Posted(CFolderView::kSelectionChangedMessage), 1);
    // Searching on from the last cell, and asking for an item outside 0 to 4, give -1 and null
    // instead of failing.
    EXPECT_EQ(view.GetNextSelected(4), -1);
    EXPECT_EQ(view.GetItem(5), nullptr);
    EXPECT_EQ(view.GetItem(-1), nullptr);
}

// A page is the visible rows less one, so from cell 1 page down goes to 1 + 2 * 3 = 7. Moves
// beyond the ends are clamped: page up from 4 would be -2 and gives 0, down from 18 would be 21
// and gives 19. With Shift the range runs between the anchor and the new focus, in either
// direction.
TEST_F(FolderViewTest, KeysMoveTheFocusAndSelectIt)
{
    struct Case {
        const char* name;
        UINT key;
        int focus;
        bool shift;
        int expected;
        std::vector<int> selected;
    };
    // 20 cells, 3 columns; at scroll 0 rows 0..2 are visible (9 cells): page rows 2.
    const Case cases[] = {
        { "right", VK_RIGHT, 4, false, 5, { 5 } },
        { "left at the start stays", VK_LEFT, 0, false, 0, { 0 } },
        { "down a row", VK_DOWN, 4, false, 7, { 7 } },
        { "down past the end clamps", VK_DOWN, 18, false, 19, { 19 } },
        { "up a row", VK_UP, 4, false, 1, { 1 } },
        { "page down is two rows", VK_NEXT, 1, false, 7, { 7 } },
        { "page up clamps", VK_PRIOR, 4, false, 0, { 0 } },
        { "end", VK_END, 4, false, 19, { 19 } },
        { "home", VK_HOME, 4, false, 0, { 0 } },
        { "shift extends from the anchor", VK_RIGHT, 4, true, 5, { 4, 5 } },
        { "shift backwards", VK_UP, 4, true, 1, { 1, 2, 3, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFolderView view;
        Fill(view, 20);
        // SelectIndex sets the focus and also the anchor from which the Shift cases extend.
        view.SelectIndex(c.focus, 1);
        user::test::Key(VK_SHIFT, c.shift);
        int scroll = 0;
        EXPECT_EQ(view.OnKeyDown(c.key, scroll), 0);
        user::test::Key(VK_SHIFT, false);
        EXPECT_EQ(view.GetFocus(), c.expected);
        EXPECT_EQ(Selected(view), c.selected);
    }
    CFolderView view;
    Fill(view, 20);
    view.SelectIndex(4, 1);
    Posted(CFolderView::kSelectionChangedMessage);
    int scroll = 0;
    // The earlier notifications were dropped above, so the zero count proves that an unhandled key
    // neither moves the focus nor reports a change.
    view.OnKeyDown('A', scroll);
    EXPECT_EQ(view.GetFocus(), 4) << "other keys change nothing";
    EXPECT_EQ(Posted(CFolderView::kSelectionChangedMessage), 0);
}

TEST_F(FolderViewTest, PageKeysMoveOneRowWhenOneRowIsVisible)
{
    CFolderView view;
    Fill(view, 20);
    // A client of one row.
    view.SetClientRect({ 0, 0, 500, 100 });
    Relayout(view, 0);
    ASSERT_EQ(view.GetLastVisible() - view.GetFirstVisible(), 3);
    view.SelectIndex(10, 1);
    int scroll = 0;
    view.OnKeyDown(VK_PRIOR, scroll);
    EXPECT_EQ(view.GetFocus(), 7);
}

// A cell crossing the bottom edge is scrolled until its bottom meets the client's: 10 + 242 + 120
// - 300 = 72. One crossing the top is scrolled until its top is at 0: at scroll 20 cell 0 lies at
// -10, so the result is 10. With the top already at 0 that sum gives the old position back, 131.
TEST_F(FolderViewTest, EnsureVisibleScrollsOnlyWhenTheCellCrossesAnEdge)
{
    struct Case {
        const char* name;
        int scroll;
        int index;
        int expected;
    };
    // Client 300 high; cell i's row r = i / 3 lies at 10 + 121 r - scroll, 120 high.
    const Case cases[] = {
        { "fully inside", 0, 4, 0 },
        { "crosses the bottom edge", 0, 6, 10 + 2 * 121 + 120 - 300 },
        { "bottom exactly on the edge stays", 0 + 2, 4, 2 },
        { "crosses the top edge", 20, 0, 20 + 10 - 20 },
        { "top exactly at zero scrolls to its top", 131, 3, 131 + 10 + 121 - 131 },
        { "one below zero is inside", 130, 3, 130 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFolderView view;
        Fill(view, 30, c.scroll);
        int scroll = c.scroll;
        view.EnsureVisible(c.index, scroll);
        EXPECT_EQ(scroll, c.expected);
    }
    CFolderView view;
    Fill(view, 30);
    int scroll = 0;
    // Indices just past the end and before the start must leave the caller's scroll untouched.
    view.EnsureVisible(30, scroll);
    view.EnsureVisible(-1, scroll);
    EXPECT_EQ(scroll, 0) << "no cell";
}

TEST_F(FolderViewTest, EnsureVisibleBringsAFarCellIntoTheClient)
{
    CFolderView view;
    Fill(view, 60);
    int scroll = 0;
    // EnsureVisible changes the scroll variable; the new position reaches the view through
    // Relayout. Cell 40 is in row 13, with its bottom at 10 + 13 * 121 + 120 = 1703, so the scroll
    // becomes 1403 and the cell then lies at 180 to 300.
    view.EnsureVisible(40, scroll);
    Relayout(view, scroll);
    const RECT cell = view.GetItemRect(40);
    EXPECT_GE(cell.top, 0);
    EXPECT_LE(cell.bottom, 300);
}

TEST_F(FolderViewTest, CloudOrderPutsTheUpFolderThenFoldersThenPhotos)
{
    CFolderView view;
    auto record = [](const char16_t* name, const char16_t* photoDate, const char16_t* uploadDate, const char* key) {
        StoviaItemInfo item;
        item.name = name;
        item.photoDate = photoDate;
        item.uploadDate = uploadDate;
        item.fileKey = key;
        return item;
    };
    // The cells are given pointers into this vector, so it must neither be resized nor go away
    // while the view is in use. The later change to records[0] relies on the cells seeing it.
    std::vector<StoviaItemInfo> records {
        record(u"b", u"2020", u"2", "k1"),
        record(u"a", u"2019", u"3", "k2"),
        record(u"c", u"2019", u"1", "k3"),
        record(u"d", u"2021", u"9", "k4"),
    };
    // Matches the records by position: b and c are photos, a and d are folders.
    const int types[] = { kViewCloudPhoto, kViewCloudFolder, kViewCloudPhoto, kViewCloudFolder };
    for (int i = 0; i < 4; ++i) {
        auto cell = CThumbViewFactory::GetInstance().CreateView(types[i]);
        cell->SetCloudItem(&records[static_cast<size_t>(i)]);
        view.AddItem(std::move(cell));
    }
    // The up-folder cell is added last on purpose of the check: sorting must bring it to the
    // front.
    view.AddItem(CThumbViewFactory::GetInstance().CreateView(kViewUpFolder));
    auto order = [&] {
        std::vector<std::u16string> names;
        for (int i = 0; i < view.GetItemCount(); ++i)
            names.push_back(view.GetItem(i)->GetCloudItem() ? view.GetItem(i)->GetCloudItem()->name : u"up");
        return names;
    };
    // The groups stay apart whatever the key, and sorting happens within them: folders a and d,
    // then photos b and c.
    view.SortItems(0, 1);
    EXPECT_EQ(order(), (std::vector<std::u16string> { u"up", u"a", u"d", u"b", u"c" }));
    // Key 6 with a second argument of 0 puts later photo dates first, so d of 2021 precedes a of
    // 2019, and b of 2020 precedes c of 2019. With 1 the dates ascend.
    view.SortItems(6, 0);
    EXPECT_EQ(order(), (std::vector<std::u16string> { u"up", u"d", u"a", u"b", u"c" }));
    // Equal dates: the greater thumbnail key first.
    records[0].photoDate = u"2019";
    view.SortItems(6, 1);
    EXPECT_EQ(order(), (std::vector<std::u16string> { u"up", u"a", u"d", u"c", u"b" }));
    view.SortItems(3, 1);
    EXPECT_EQ(order(), (std::vector<std::u16string> { u"up", u"a", u"d", u"c", u"b" })) << "other keys keep the order";
}

TEST_F(FolderViewTest, TheEmptyPictureIsCentredOnlyWhenNoCellIsShown)
{
    // A 40 × 20 red picture in a 300 × 200 view: its corner at (130, 90).
    Gdiplus::Bitmap picture(40, 20, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.SetPixel(x, y, Gdiplus::Color(255, 200, 0, 0));
    const RECT all { 0, 0, 300, 200 };
    CFolderView empty;
    empty.SetEmptyImage(&picture);
    empty.SetViewRect(all);
    celltest::Surface s(300, 200);
    empty.Draw(s.dc, all);
    // The picture covers x 130 to 169 and y 90 to 109. Two opposite corners are sampled along with
    // pixels just outside them, so a shift or size error of one pixel shows up.
    EXPECT_TRUE(celltest::Near(s.At(130, 90), RGB(200, 0, 0)));
    EXPECT_TRUE(celltest::Near(s.At(169, 109), RGB(200, 0, 0)));
    EXPECT_TRUE(celltest::Near(s.At(129, 90), RGB(255, 255, 255)));
    EXPECT_TRUE(celltest::Near(s.At(170, 109), RGB(255, 255, 255)));
    EXPECT_TRUE(celltest::Near(s.At(169, 110), RGB(255, 255, 255)));

    // With cells, even ones the update misses, the picture is not drawn.
    CFolderView full;
    Fill(full, 1);
    full.SetEmptyImage(&picture);
    full.SetViewRect(all);
    celltest::Surface t(300, 200);
    // The update rectangle begins at x = 200, to the right of the single cell, which ends at 164.
    // The sampled point (150, 100) is where the centred picture would have been.
    full.Draw(t.dc, { 200, 150, 300, 200 });
    EXPECT_TRUE(celltest::Near(t.At(150, 100), RGB(255, 255, 255)));
}

// A picture given is copied: the view still draws it after the caller let it go.
TEST_F(FolderViewTest, TheEmptyPictureGivenIsTheViewsOwnCopy)
{
    // Held by a pointer so that the source can be destroyed between handing it over and drawing.
    auto picture = std::make_unique<Gdiplus::Bitmap>(40, 20, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture->SetPixel(x, y, Gdiplus::Color(255, 0, 160, 0));
    const RECT all { 0, 0, 300, 200 };
    CFolderView view;
    view.SetViewRect(all);
    view.SetEmptyImage(picture.get());
    EXPECT_NE(view.GetEmptyImage(), picture.get());
    picture.reset();
    celltest::Surface s(300, 200);
    view.Draw(s.dc, all);
    EXPECT_TRUE(celltest::Near(s.At(130, 90), RGB(0, 160, 0)));
    EXPECT_TRUE(celltest::Near(s.At(169, 109), RGB(0, 160, 0)));

    // None given: nothing drawn.
    view.SetEmptyImage(nullptr);
    EXPECT_EQ(view.GetEmptyImage(), nullptr);
    celltest::Surface t(300, 200);
    view.Draw(t.dc, all);
    EXPECT_TRUE(celltest::Near(t.At(150, 100), RGB(255, 255, 255)));
}

// The empty picture named by its cache index follows the asset package: another package shows
// its own picture at the next drawing, and a package let go leaves no picture (nor a read of
// freed memory) behind.
TEST_F(FolderViewTest, TheEmptyPictureFollowsThePackageItCameFrom)
{
    constexpr int kImportantEmpty = 9;
    // Writes an opaque 40 × 20 picture and zips it as the single entry that index 9 shows. Each
    // package has a directory of its own, so the red and blue files do not overwrite each other.
    const auto package = [&](uint32_t rgb, const char* name) {
        ATL::CImage image;
        image.Create(40, 20, 32, ATL::CImage::createAlphaChannel);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t argb = 0xFF000000u | rgb;
                // Copying the 32-bit value sets colour and alpha together, which leaves the pixel
                // fully opaque.
                std::memcpy(static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch() + x * 4, &argb, 4);
            }
        const std::filesystem::path dir = m_env->root() / name;
        std::filesystem::create_directories(dir);
        image.Save((dir / "picture.png").u16string().c_str());
        std::ifstream in(dir / "picture.png", std::ios::binary);
        const std::filesystem::path zip = dir / "package.zip";
        ziptest::WriteZip(zip,
            { { "Assets/Images/Main/ThumnailList/img_Important_Noimage.png",
                std::string(std::istreambuf_iterator<char>(in), {}) } });
        return zip.u16string();
    };
    // The package manager is shared by the process. The path open before the test is kept here so
    // that it can be opened again at the end for later tests.
    const std::u16string before = XamlUi::ZipManager::GetInstance()->GetPackagePath();
    const std::u16string red = package(0xC02020, "red"), blue = package(0x2020C0, "blue");
    const RECT all { 0, 0, 300, 200 };
    CFolderView view;
    view.SetViewRect(all);
    // Draws on a fresh white surface each time, so a picture left from an earlier drawing cannot
    // satisfy the check.
    const auto paint = [&](COLORREF expected) {
        celltest::Surface s(300, 200);
        view.Draw(s.dc, all);
        // A failure prints the COLORREF in hex, which has blue first: the red picture's colour
        // appears as 2020c0.
        EXPECT_TRUE(celltest::Near(s.At(130, 90), expected)) << std::hex << s.At(130, 90);
        EXPECT_TRUE(celltest::Near(s.At(169, 109), expected)) << std::hex << s.At(169, 109);
        EXPECT_TRUE(celltest::Near(s.At(129, 90), RGB(255, 255, 255)));
    };

    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(red));
    view.SetEmptyImageIndex(kImportantEmpty);
    {
        SCOPED_TRACE("first package");
        paint(RGB(0xC0, 0x20, 0x20));
    }
    // The index is not set again: the next Draw by itself has to notice that the package changed
    // and fetch the new picture.
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(blue));
    {
        SCOPED_TRACE("another package opened");
        paint(RGB(0x20, 0x20, 0xC0));
    }
    XamlUi::ZipManager::ReleaseInstance();
    {
        SCOPED_TRACE("package let go");
        paint(RGB(255, 255, 255));
        // The view must also drop its copy, not just leave it undrawn.
        EXPECT_EQ(view.GetEmptyImage(), nullptr);
    }
    // The index outlives the missing package, so the picture comes back as soon as a package is
    // open again.
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(red));
    {
        SCOPED_TRACE("a package again");
        paint(RGB(0xC0, 0x20, 0x20));
    }
    // Index -1: no picture, whatever the package has.
    view.SetEmptyImageIndex(-1);
    paint(RGB(255, 255, 255));

    XamlUi::ZipManager::ReleaseInstance();
    if (!before.empty())
        XamlUi::ZipManager::GetInstance()->OpenPackage(before);
}

// Each index shows its own picture, index 0 included; the same index again, or another
// drawing of the same package, keeps the copy made.
TEST_F(FolderViewTest, TheEmptyPictureIndexChoosesThePictureAndKeepsItsCopy)
{
    // Saves an opaque 40 × 20 picture and returns the file's bytes, ready to become a zip entry.
    const auto png = [&](uint32_t rgb, const char* name) {
        ATL::CImage image;
        image.Create(40, 20, 32, ATL::CImage::createAlphaChannel);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t argb = 0xFF000000u | rgb;
                std::memcpy(static_cast<uint8_t*>(image.GetBits()) + y * image.GetPitch() + x * 4, &argb, 4);
            }
        const std::filesystem::path file = m_env->root() / name;
        image.Save(file.u16string().c_str());
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::filesystem::path zip = m_env->root() / "pictures.zip";
    ziptest::WriteZip(zip,
        { { "Assets/Images/Main/ThumnailList/Folder_Top_Left.png", png(0x20A020, "first.png") },
            { "Assets/Images/Main/ThumnailList/img_Important_Noimage.png", png(0xC02020, "important.png") },
            { "Assets/Images/Main/ThumnailList/img_Recent_Noimage.png", png(0x2020C0, "recent.png") } });
    const std::u16string before = XamlUi::ZipManager::GetInstance()->GetPackagePath();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(zip.u16string()));

    const RECT all { 0, 0, 300, 200 };
    CFolderView view;
    view.SetViewRect(all);
    // One point inside the centred picture is enough here, as the cases differ in colour and not
    // in position.
    const auto shown = [&] {
        celltest::Surface s(300, 200);
        view.Draw(s.dc, all);
        return s.At(150, 100);
    };
    // Nothing named, nothing drawn, whatever the package holds.
    EXPECT_TRUE(celltest::Near(shown(), RGB(255, 255, 255))) << std::hex << shown();
    struct Case {
        const char* name;
        int index;
        COLORREF colour;
    };
    // Index 0 is a real picture, so it cannot stand for none. Coming back to 9 after the others
    // checks that a changed index replaces the copy made for the previous one.
    const Case cases[] = {
        { "important", 9, RGB(0xC0, 0x20, 0x20) },
        { "recent", 15, RGB(0x20, 0x20, 0xC0) },
        { "index 0", 0, RGB(0x20, 0xA0, 0x20) },
        { "important again", 9, RGB(0xC0, 0x20, 0x20) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetEmptyImageIndex(c.index);
        EXPECT_TRUE(celltest::Near(shown(), c.colour)) << std::hex << shown();
        // The copy is compared by address: a second drawing and setting the same index must both
        // keep this very object, while its picture data has been checked by colour above.
        const Gdiplus::Image* copy = view.GetEmptyImage();
        ASSERT_NE(copy, nullptr);
        shown();
        EXPECT_EQ(view.GetEmptyImage(), copy) << "another drawing keeps the copy";
        view.SetEmptyImageIndex(c.index);
        EXPECT_EQ(view.GetEmptyImage(), copy) << "the same index keeps the copy";
    }

    // A picture given after an index stays when the package changes: it follows no package.
    Gdiplus::Bitmap given(40, 20, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            given.SetPixel(x, y, Gdiplus::Color(255, 200, 200, 0));
    // Giving a picture directly replaces the index, so reopening the package below must not bring
    // index 0, 9 or 15 back.
    view.SetEmptyImage(&given);
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(zip.u16string()));
    EXPECT_TRUE(celltest::Near(shown(), RGB(200, 200, 0))) << std::hex << shown();

    XamlUi::ZipManager::ReleaseInstance();
    if (!before.empty())
        XamlUi::ZipManager::GetInstance()->OpenPackage(before);
}

// Up and down move by a row of three, from 4 to 1 and 7, while Home and End go to the first and
// last page. The paging and sideways keys leave the focus alone, yet they are still reported to
// the owner with the key and the focus page.
TEST_F(FolderViewTest, TheTiffStripMovesByRowsAndTellsThePageKey)
{
    // 10 pages, 3 columns, the focus on page 4.
    struct Case {
        const char* name;
        UINT key;
        int focus;
    };
    const Case cases[] = {
        { "end", VK_END, 9 },
        { "home", VK_HOME, 0 },
        { "up", VK_UP, 1 },
        { "down", VK_DOWN, 7 },
        { "page up stays", VK_PRIOR, 4 },
        { "page down stays", VK_NEXT, 4 },
        { "left stays", VK_LEFT, 4 },
        { "right stays", VK_RIGHT, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTifFolderView view;
        Fill(view, 10);
        view.SelectIndex(4, 1);
        // A second selected page shows that each handled key reduces the selection to the focus
        // page, even when the focus does not move.
        view.GetItem(8)->SetSelected(1);
        Posted(CFolderView::kSelectionChangedMessage);
        int scroll = 0;
        EXPECT_EQ(view.OnKeyDown(c.key, scroll), 0);
        MSG msg {};
        // An ASSERT is used because the message fields checked next mean nothing if no message was
        // waiting.
        ASSERT_TRUE(PeekMessageW(&msg, m_owner, CFolderView::kTifPageKeyMessage, CFolderView::kTifPageKeyMessage,
            PM_REMOVE));
        EXPECT_EQ(msg.wParam, c.key);
        EXPECT_EQ(msg.lParam, c.focus);
        EXPECT_EQ(Selected(view), (std::vector<int> { c.focus }));
        EXPECT_EQ(view.GetAnchor(), c.focus);
        EXPECT_EQ(Posted(CFolderView::kSelectionChangedMessage), 1);
    }
    // Other keys do nothing.
    CTifFolderView view;
    Fill(view, 10);
    int scroll = 0;
    EXPECT_EQ(view.OnKeyDown(VK_SPACE, scroll), 0);
    EXPECT_EQ(Posted(CFolderView::kTifPageKeyMessage), 0);

    // A press beside the pages keeps the selection and starts the band.
    view.SelectIndex(2, 1);
    // The point lies in the margin, left of the first page. In a plain folder view the same press
    // clears the selection.
    EXPECT_EQ(view.OnLButtonDown({ 5, 5 }, 0, { 0, 0, 500, 300 }), 1);
    EXPECT_EQ(Selected(view), (std::vector<int> { 2 }));
    EXPECT_TRUE(view.IsRubberBandActive());
    EXPECT_EQ(view.OnLButtonDown({ 600, 5 }, 0, { 0, 0, 500, 300 }), 0);
}

// A folder view over a real folder: a subfolder, a folder the shell shows as a namespace item,
// an archive file, 30 photos and a text file.
class FolderBoundViewTest : public FolderViewTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the folder is created inside its temporary environment and
        // the views use its owner window.
        FolderViewTest::SetUp();
        // The extensions are registered before the folder is loaded, so that the .jpg files are
        // taken as photos.
        for (const auto* ext : { u"jpg", u"png" })
            GetSupportFileFormat().AddFormat(ext, 0);
        InitDesktopGlobals();
        m_dir = std::filesystem::path(m_env->root()) / "photos";
        std::filesystem::create_directories(m_dir / "a_sub");
        std::filesystem::create_directories(m_dir / "b_places");
        // Numbering from 100 gives every name three digits, so sorting by name also sorts by
        // number. The files hold a single byte, as these tests never need a decoded picture.
        for (int i = 0; i < 30; ++i)
            glimmora::test::WriteFile(m_dir / ("p" + std::to_string(100 + i) + ".jpg"), "x");
        glimmora::test::WriteFile(m_dir / "c_box.zip", "x");
        glimmora::test::WriteFile(m_dir / "notes.txt", "x");
        LPITEMIDLIST absolute = nullptr;
        ASSERT_TRUE(ParsePathFromDesktop(win32::FromUtf8(m_dir.string()).c_str(), &absolute));
        int32_t id = NextContentId();
        m_folder = ContentRefPtr<CZPFolder>::Adopt(new CZPFolder(id, absolute, PidlFindLast(absolute),
            win32::FromUtf8(m_dir.parent_path().string()).c_str(), u"photos"));
        PidlFree(absolute);
        int32_t hidden = 0;
        ASSERT_TRUE(m_folder->Load(hidden));
        // The virtual mark is set after loading, because the contents do not exist before it. The
        // cast holds since b_places was created as a directory.
        for (int i = 0; i < m_folder->GetCount(); ++i)
            if (auto content = m_folder->GetAt(i); std::u16string(content->GetName()) == u"b_places")
                static_cast<CZPFolder*>(content.Get())->SetVirtualFolder(1);
    }
    void TearDown() override
    {
        // The folder is released while the shell allocator and desktop globals are still there;
        // the teardown runs in the reverse order of the setup.
        m_folder = nullptr;
        ReleaseShellAllocator();
        FreeDesktopGlobals();
        FolderViewTest::TearDown();
    }
    void Bind(CBaseLocalFolderView& view, int up)
    {
        view.SetWindow(m_owner);
        // The up-folder flag and the folder have to be set before Rebuild, which creates the cells
        // from them.
        view.SetHasUpItem(up);
        view.SetFolder(m_folder.Get());
        view.Rebuild();
    }
    // Each cell's view type and index, and the name of its content ("" for none).
    static std::vector<std::string> Cells(const CFolderView& view)
    {
        std::vector<std::string> out;
        for (int i = 0; i < view.GetItemCount(); ++i) {
            CBaseLocalView* cell = view.GetItem(i);
            IZPContentBase* content = cell->GetContent();
            out.push_back(std::to_string(cell->GetViewType()) + "@" + std::to_string(cell->GetIndex()) + " "
                + (content ? win32::ToUtf8(content->GetName()) : std::string()));
        }
        return out;
    }

    std::filesystem::path m_dir;
    ContentRefPtr<CZPFolder> m_folder;
};

TEST_F(FolderBoundViewTest, CellsFollowTheContentKindsBehindTheUpFolderCell)
{
    // Even when sorted by name the kinds stay grouped: folders, photos, then the archive, which is
    // why c_box.zip comes after p129.jpg.
    m_folder->Sort(CZPFolder::kSortByName, 1);
    ASSERT_EQ(m_folder->GetCount(), 33) << "the text file is no content";
    CLocalFolderView local;
    Bind(local, 1);
    CStoviaFolderView cloud;
    Bind(cloud, 1);
    // Cells as "type@index name"; the cloud list has no cell for an archive.
    struct Case {
        const char* name;
        const CFolderView& view;
        size_t count;
        std::vector<std::pair<size_t, std::string>> cells;
    };
    // The local list has 33 contents plus the up-folder cell, 34 in all; the cloud list drops the
    // archive and has 33. A virtual folder gets type 5 in the local list, but in the cloud list it
    // has the same type 11 as a plain folder.
    const Case cases[] = {
        { "local", local, 34,
            { { 0, "4@0 " }, { 1, "1@1 a_sub" }, { 2, "5@2 b_places" }, { 3, "0@3 p100.jpg" },
                { 33, "2@33 c_box.zip" } } },
        { "cloud", cloud, 33,
            { { 0, "4@0 " }, { 1, "11@1 a_sub" }, { 2, "11@2 b_places" }, { 3, "10@3 p100.jpg" },
                { 32, "10@32 p129.jpg" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> cells = Cells(c.view);
        ASSERT_EQ(cells.size(), c.count);
        for (const auto& [at, text] : c.cells)
            EXPECT_EQ(cells[at], text);
    }
    // The up-folder cell shifts contents by one, so content 3 is cell 4.
    EXPECT_EQ(local.IndexOfContent(m_folder->GetAt(3).Get()), 4);

    // Without the up-folder cell every content keeps its own index; one view type for all.
    CLocalFolderView plain;
    plain.SetWindow(m_owner);
    plain.SetFolder(m_folder.Get());
    plain.RebuildAs(kViewTifPage);
    const std::vector<std::string> cells = Cells(plain);
    ASSERT_EQ(cells.size(), 33u);
    // Without the shift, contents 0 and 1 are the folders and the 30 photos are 2 to 31, so
    // p129.jpg is cell 31. Every cell now has type 9.
    EXPECT_EQ(cells[0], "9@0 a_sub");
    EXPECT_EQ(cells[31], "9@31 p129.jpg");
}

TEST_F(FolderBoundViewTest, ThumbnailsAreAskedForInFiveQueuesAroundTheVisibleCells)
{
    struct Request {
        int first, last, visibleFirst, visibleLast, queue, wake, enable;
        // Lets whole request lists be compared, so the number and order of the requests are
        // checked along with their values.
        bool operator==(const Request&) const = default;
    };
    std::vector<Request> requests;
    auto record = [&](CZPFolder* folder, int first, int last, int vf, int vl, int queue, int wake, int enable) {
        EXPECT_EQ(folder, m_folder.Get());
        requests.push_back({ first, last, vf, vl, queue, wake, enable });
    };
    CLocalFolderView local;
    // Fill with no cells sets the geometry, Bind then creates the cells, and the later Relayout
    // places them.
    Fill(local, 0);
    Bind(local, 1);
    local.SetRequester(record);
    // Scrolled to rows 8 to 10 of three columns: cells 24 to 33, contents 23 to 32.
    Relayout(local, 8 * 121);
    ASSERT_EQ(local.GetFirstVisible(), 24);
    ASSERT_EQ(local.GetLastVisible(), 33);
    local.RequestThumbnails(1);
    // Twice the nine visible is below 20: 20 on each side, within the folder's 33.
    const std::vector<Request> five {
        { 0, 32, 23, 32, CZPCacheManager::kQueueSmallThumbs, 1, 1 },
        { 3, 32, 23, 32, CZPCacheManager::kQueueLargeThumbs, 1, 1 },
        { -1, -1, -1, -1, CZPCacheManager::kQueueBitmaps, 1, 0 },
        { 0, 32, 23, 32, CZPCacheManager::kQueueSmallPreviews, 1, 1 },
        { 3, 32, 23, 32, CZPCacheManager::kQueueLargePreviews, 1, 1 },
    };
    EXPECT_EQ(requests, five);

    requests.clear();
    CTifFolderView pages;
    Fill(pages, 0);
    Bind(pages, 0);
    pages.SetRequester(record);
    Relayout(pages, 0);
    pages.RequestThumbnails(0);
    // The page view uses two queues only. Nine cells are visible without an up-folder shift, so
    // the large range is 0 to 9 + 20 = 29, and the argument 0 becomes the wake value.
    const std::vector<Request> two {
        { 0, 32, 0, 9, CZPCacheManager::kQueueSmallThumbs, 0, 1 },
        { 0, 29, 0, 9, CZPCacheManager::kQueueLargeThumbs, 0, 1 },
    };
    EXPECT_EQ(requests, two);

    // An empty view asks for nothing.
    requests.clear();
    // The folder is set but Rebuild is not called, so there are no cells to ask for.
    CLocalFolderView empty;
    empty.SetFolder(m_folder.Get());
    empty.SetRequester(record);
    empty.RequestThumbnails(1);
    EXPECT_TRUE(requests.empty());
}

} // namespace

namespace {

// Large thumbnails are asked for the visible items and twice as many on each side, at least
// 20, within the folder.
TEST(LargeThumbnailSpanTest, CoversTwiceTheVisibleItemsOnEachSide)
{
    // The margin is twice end - first, at least 20. The span runs from first - margin, not below
    // 0, to end + margin, not above count - 1. For 200 to 259 the margin is 118, giving 82 to 377;
    // for 30 to 35 twice the difference is 10, so 20 applies and gives 10 to 55.
    struct Case {
        int first, end, count, from, to;
    };
    const Case cases[] = {
        { 0, 59, 500, 0, 177 }, // a first screenful of 60 at the top
        { 200, 259, 500, 82, 377 },
        { 440, 499, 500, 322, 499 }, // the last screenful
        { 30, 35, 500, 10, 55 }, // few visible: 20 on each side
        { 30, 40, 500, 10, 60 }, // exactly 20
        { 30, 41, 500, 8, 63 }, // 22
        { 0, 3, 4, 0, 3 },
    };
    for (const Case& c : cases) {
        const ThumbnailSpan span = LargeThumbnailSpan(c.first, c.end, c.count);
        EXPECT_EQ(span.from, c.from) << c.first << ".." << c.end;
        EXPECT_EQ(span.to, c.to) << c.first << ".." << c.end;
    }
}

} // namespace

} // namespace viewer
