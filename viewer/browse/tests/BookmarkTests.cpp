/*
 * Tests bookmarks in two layers: the list model by itself, and the window that shows it. The model
 * tests use made-up paths and check names, places and limits. The window tests run on real
 * folders, work the view with mouse, keys and drop messages, then compare the model, the row
 * states or single pixels. Questions the view would ask are caught by a callback that records the
 * text and gives a set answer, so no box waits for a user. Drags run their own message loop, so
 * their moves and releases are queued together.
 */
#include "browse/bookmarks/BookmarkList.h"
#include "browse/bookmarks/CBookMarkView.h"
#include "browse/panes/DropRecord.h"
#include "browse/panes/FolderDrag.h"
#include "commctrl.h"
#include "oleidl.h"
#include "BrowseFixture.h"
#include "FileDropObject.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
namespace viewer {

using browsetest::U16;

namespace {

// Copies the names in list order, so a test can compare names and places in one check.
std::vector<std::u16string> Names(const BookmarkList& list)
{
    std::vector<std::u16string> names;
    for (const BookmarkEntry& e : list.Items())
        names.push_back(e.name);
    return names;
}

// The picture of a dragged row: white from the origin to the box's right edge and two rows
// below it, the box framed one pixel wide in blue and filled light blue inside.
TEST(FolderDragImage, TheBoxIsFramedOnePixelWideOnWhite)
{
    const RECT box { 10, 4, 60, 24 };
    // The second rectangle is the text's place and the text is empty, so no letters touch the
    // pixels tested below.
    const GdiObject<HBITMAP> image = MakeFolderDragImage(nullptr, box, { 34, 4, 58, 24 }, u"");
    ASSERT_NE(image.Get(), nullptr);
    BITMAP info {};
    GetObjectW(image.Get(), sizeof info, &info);
    // The picture starts at the origin and not at the box: its width is the box's right edge, 60,
    // and its height the bottom edge plus two rows, 26.
    EXPECT_EQ(info.bmWidth, 60);
    EXPECT_EQ(info.bmHeight, 26);
    const COLORREF white = RGB(255, 255, 255), frame = RGB(68, 149, 230), inside = RGB(236, 244, 252);
    struct Case {
        const char* name;
        int x, y;
        COLORREF colour;
    };
    // The folder mark stands at (15, 8); these points keep clear of it.
    const Case cases[] = {
        { "left of the box", 9, 6, white },
        { "the left edge", 10, 6, frame },
        { "inside the left edge", 11, 6, inside },
        { "inside the right edge", 58, 6, inside },
        { "the right edge", 59, 6, frame },
        { "above the box", 45, 3, white },
        { "the top edge", 45, 4, frame },
        { "inside the top edge", 45, 5, inside },
        { "inside the bottom edge", 45, 22, inside },
        { "the bottom edge", 45, 23, frame },
        { "below the box", 45, 24, white },
        { "the last row", 45, 25, white },
    };
    // A memory device context is enough to read the pixels back; the bitmap is never shown in a
    // window.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image.Get());
    for (const Case& c : cases)
        EXPECT_EQ(GetPixel(dc, c.x, c.y), c.colour) << c.name;
    // The bitmap is taken out of the device context first, since GdiObject deletes it at the end
    // of the test and GDI does not delete a selected bitmap.
    SelectObject(dc, old);
    DeleteDC(dc);

    // An empty box, or one left or above the origin, has no picture.
    const RECT none[] = { { 10, 4, 10, 24 }, { 10, 4, 60, 4 }, { -1, 4, 60, 24 }, { 10, -1, 60, 24 } };
    // The four cases are no width, no height, a negative left and a negative top. Each is passed
    // for the text as well.
    for (const RECT& r : none)
        EXPECT_EQ(MakeFolderDragImage(nullptr, r, r, u"x").Get(), nullptr) << r.left << "," << r.top;
}

// The name is the last component with a trailing separator dropped. Names are compared without
// regard to case, so "photos" clashes with "Photos" and gets the next free number, but keeps its
// own spelling.
TEST(BookmarkList, UniqueNamesCountFromOne)
{
    BookmarkList list;
    EXPECT_EQ(list.AddBookmark(u"/a/Photos", -1), 0);
    EXPECT_EQ(list.AddBookmark(u"/d/Photos", -1), 1);
    EXPECT_EQ(list.AddBookmark(u"/e/photos/", -1), 2);
    EXPECT_EQ(Names(list), (std::vector<std::u16string> { u"Photos", u"Photos (1)", u"photos (2)" }));
}

TEST(BookmarkList, KnownPathsAndTheSixShown)
{
    BookmarkList list;
    // Starts as kFull, so the check for kAdded shows that the result was really written.
    BookmarkList::AddResult result = BookmarkList::kFull;
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(list.AddBookmark(u"/p/f" + std::u16string(1, char16_t(u'0' + i)), -1, &result), i);
    EXPECT_EQ(result, BookmarkList::kAdded);
    // The list already has six entries here, yet the answer is kKnown: a known path is reported
    // before a full list.
    EXPECT_EQ(list.AddBookmark(u"/P/F1", -1, &result), -1); // another case is the same folder
    EXPECT_EQ(result, BookmarkList::kKnown);
    EXPECT_EQ(list.AddBookmark(u"/p/seventh", -1, &result), -1);
    EXPECT_EQ(result, BookmarkList::kFull);
    ASSERT_TRUE(list.RemoveAt(0));
    // One removal makes room for one more, which is appended at index 5.
    EXPECT_EQ(list.AddBookmark(u"/p/seventh", -1, &result), 5);
}

TEST(BookmarkList, InsertionPlaces)
{
    struct Case {
        int index;
        int expected;
        std::vector<std::u16string> names;
    };
    // An index of -1 or one beyond the end appends, and the returned index is the place the entry
    // really got: 7 gives 2.
    const Case cases[] = {
        { -1, 2, { u"a", u"b", u"new" } },
        { 0, 0, { u"new", u"a", u"b" } },
        { 1, 1, { u"a", u"new", u"b" } },
        { 2, 2, { u"a", u"b", u"new" } },
        { 7, 2, { u"a", u"b", u"new" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        BookmarkList list;
        list.AddBookmark(u"/x/a", -1);
        list.AddBookmark(u"/x/b", -1);
        EXPECT_EQ(list.AddBookmark(u"/x/new", c.index), c.expected);
        EXPECT_EQ(Names(list), c.names);
    }
}

// The target is a gap between rows, counted before the row is taken out. Moving row 0 to gap 3
// therefore leaves it at index 2, and the gaps just above and below a row, from and from + 1, move
// nothing.
TEST(BookmarkList, MovesAndNonMoves)
{
    struct Case {
        int from;
        int to;
        bool moved;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        { 0, 3, true, { u"b", u"c", u"a" } }, // first below the last
        { 0, 1, false, { u"a", u"b", u"c" } }, // just below itself
        { 0, 0, false, { u"a", u"b", u"c" } },
        { 2, 0, true, { u"c", u"a", u"b" } },
        { 1, 3, true, { u"a", u"c", u"b" } },
        { -1, 2, false, { u"a", u"b", u"c" } },
    };
    for (const Case& c : cases) {
        // Puts both numbers into one trace: 1 to 3 shows as 13, and -1 to 2 as -8.
        SCOPED_TRACE(c.from * 10 + c.to);
        BookmarkList list;
        for (const char16_t* p : { u"/x/a", u"/x/b", u"/x/c" })
            list.AddBookmark(p, -1);
        EXPECT_EQ(list.MoveBookmark(c.from, c.to), c.moved);
        EXPECT_EQ(Names(list), c.names);
    }
}

// A taken name leads to a question and, on yes, to the same name with " (2)" added, which is
// tested again. No ends the rename and keeps the old name.
TEST(BookmarkList, RenameLoop)
{
    BookmarkList list;
    for (const char16_t* p : { u"/x/N", u"/x/N (2)", u"/x/other" })
        list.AddBookmark(p, -1);
    int asked = 0;
    auto yes = [&](const std::u16string&) {
        ++asked;
        return true;
    };
    auto no = [&](const std::u16string&) {
        ++asked;
        return false;
    };
    EXPECT_FALSE(list.Rename(2, u"N", no));
    EXPECT_EQ(list.Items()[2].name, u"other");
    EXPECT_TRUE(list.Rename(2, u"N", yes));
    // "N" is taken, and so is "N (2)", so the suffix is added twice.
    EXPECT_EQ(list.Items()[2].name, u"N (2) (2)");
    // One question for the refused rename, and two for the accepted one: for "N" and for "N (2)".
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(list.Rename(0, u"", yes)); // an empty name keeps the old one
    // The row's present name is "N", and a change of case alone counts as the same name, so
    // nothing is renamed.
    EXPECT_FALSE(list.Rename(0, u"n", yes)); // its own name
    EXPECT_TRUE(list.Rename(0, u"새 이름", yes));
    EXPECT_EQ(list.Items()[0].name, u"새 이름");
}

TEST(BookmarkList, BookmarksBeyondSixAreKeptForTheNextSave)
{
    std::vector<BookmarkEntry> saved;
    for (int i = 0; i < 8; ++i)
        saved.push_back(
            { u"n" + std::u16string(1, char16_t(u'0' + i)), u"/p/" + std::u16string(1, char16_t(u'0' + i)) });
    // The entry without a name is dropped on loading; otherwise nine would be saved below.
    saved.push_back({ u"", u"/p/empty-name" });
    BookmarkList list;
    list.Load(saved);
    EXPECT_EQ(list.GetCount(), 6u);
    list.RemoveAt(0);
    // The freed place goes to the new bookmark, not to one of the kept ones. Five shown entries,
    // the new one and the two kept ones make the eight that are saved, with the kept ones last.
    list.AddBookmark(u"/p/new", -1);
    const std::vector<BookmarkEntry> out = list.ToSave();
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[5].path, u"/p/new");
    EXPECT_EQ(out[6].path, u"/p/6");
    EXPECT_EQ(out[7].path, u"/p/7");
}

class BookmarkViewTest : public browsetest::BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        for (const char* name : { "사진", "문서", "여행" })
            fs::create_directories(Root() / name);
        m_view.SetOwnerWindow(m_host);
        // The callback is set before the first bookmark is added, so no question can open a real
        // box. It reads m_answer at the time of the call, so a test may change the answer later.
        m_view.SetAsk([this](const std::u16string& text, const std::u16string&, UINT) {
            m_asked.push_back(text);
            return m_answer;
        });
        RECT area { 10, 10, 250, 200 };
        ASSERT_TRUE(m_view.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        for (const char* name : { "사진", "문서", "여행" })
            m_view.AddBookmarkPath(U16(Root() / name));
        Pump();
        // Questions from setting up do not count; a test sees just its own.
        m_asked.clear();
    }
    void TearDown() override
    {
        if (m_view.IsWindow())
            m_view.DestroyWindow();
        BrowseTest::TearDown();
    }
    // The point is in the view's coordinates. ClickAt takes it as it is, but the mouse functions
    // need it converted with ClientToScreen.
    POINT RowPoint(int index) const
    {
        const RECT r = m_view.RowRect(index);
        return { (r.left + r.right) / 2 - 40, (r.top + r.bottom) / 2 };
    }
    void ClickRow(int index)
    {
        const POINT p = RowPoint(index);
        ClickAt(m_view, p.x, p.y);
    }

    CBookMarkView m_view;
    std::vector<std::u16string> m_asked;
    int m_answer { IDYES };
};

TEST_F(BookmarkViewTest, ClickSelectsThenSecondClickRenames)
{
    // The first click on an unselected row selects it and must not open the edit box.
    ClickRow(1);
    EXPECT_NE(m_view.StateOf(1) & CBookMarkView::kSelected, 0);
    EXPECT_FALSE(m_view.IsRenaming());
    user::test::AdvanceClock(1000); // not a double click
    ClickRow(1);
    EXPECT_TRUE(m_view.IsRenaming());
    ::SetWindowTextW(m_view.EditWindow(), u"여행");
    m_view.CommitRename();
    ASSERT_EQ(m_asked.size(), 1u); // the name is taken: asked
    // Row 2 already has the typed name, and the preset answer is yes, so the suffix is added. A
    // rename starts with (2), unlike a new bookmark, which starts with (1).
    EXPECT_EQ(m_view.Model().Items()[1].name, u"여행 (2)");
    EXPECT_FALSE(m_view.IsRenaming());
}

// No row is selected beforehand: the mark acts on the row under the pointer. The second folder
// then moves up to index 0.
TEST_F(BookmarkViewTest, CloseMarkDeletesTheHoveredRow)
{
    const RECT close = m_view.CloseRect(0);
    ClickAt(m_view, (close.left + close.right) / 2, (close.top + close.bottom) / 2);
    ASSERT_EQ(m_view.GetCount(), 2);
    EXPECT_EQ(m_view.Model().Items()[0].name, u"문서");
}

TEST_F(BookmarkViewTest, KeysSelectWithoutOpeningAndDeleteNeedsASelection)
{
    // Keys go to the window with the focus, so the view takes it first.
    m_view.SetFocus();
    user::test::Key(VK_DELETE, true);
    user::test::Key(VK_DELETE, false);
    Pump();
    EXPECT_EQ(m_view.GetCount(), 3);
    // With nothing selected, Down begins at row 0; the next press moves the selection on and
    // leaves one row selected.
    user::test::Key(VK_DOWN, true);
    user::test::Key(VK_DOWN, false);
    Pump();
    EXPECT_NE(m_view.StateOf(0) & CBookMarkView::kSelected, 0);
    user::test::Key(VK_DOWN, true);
    user::test::Key(VK_DOWN, false);
    Pump();
    EXPECT_EQ(m_view.StateOf(0) & CBookMarkView::kSelected, 0);
    EXPECT_NE(m_view.StateOf(1) & CBookMarkView::kSelected, 0);
    user::test::Key(VK_DELETE, true);
    user::test::Key(VK_DELETE, false);
    Pump();
    ASSERT_EQ(m_view.GetCount(), 2);
    // The middle row was deleted, so the third folder now stands at index 1.
    EXPECT_EQ(m_view.Model().Items()[1].name, u"여행");
}

TEST_F(BookmarkViewTest, TypedForbiddenCharactersDoNotReachTheName)
{
    ClickRow(0);
    // Moves the clock on, so the second click counts as a slow one and starts the rename instead
    // of making a double click.
    user::test::AdvanceClock(1000);
    ClickRow(0);
    ASSERT_TRUE(m_view.IsRenaming());
    ::SendMessageW(m_view.EditWindow(), EM_SETSEL, 0, -1);
    // The characters are typed one at a time, so each passes through the edit box's own input
    // handling. The old name was selected before, so the first letter replaces it.
    for (char16_t c : std::u16string(u"a\\/:*?\"<>|b"))
        user::test::TypeChar(c);
    Pump();
    char16_t text[64] {};
    ::GetWindowTextW(m_view.EditWindow(), text, 64);
    EXPECT_EQ(std::u16string(text), u"ab");
}

TEST_F(BookmarkViewTest, DraggingARowMovesIt)
{
    const POINT from = RowPoint(0);
    const RECT last = m_view.RowRect(2);
    POINT a = from;
    ClientToScreen(m_view, &a);
    // Three pixels above the last row's bottom is its lower half, so the drop lands in the gap
    // below that row and the first folder ends up last.
    POINT b { from.x, last.bottom - 3 };
    ClientToScreen(m_view, &b);
    user::test::MouseMove(a.x, a.y);
    Pump();
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    // The drag runs its own loop from the first move on; the release reaches it there.
    user::test::MouseMove(b.x, b.y);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_FALSE(m_view.IsDraggingBookmark());
    std::vector<std::u16string> names;
    for (const BookmarkEntry& e : m_view.Model().Items())
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::u16string> { u"문서", u"여행", u"사진" }));
}

TEST_F(BookmarkViewTest, DroppedFoldersAndLinksLandWhereDropped)
{
    // The link and its target are both real, so the view can follow the link on disk. The text
    // file serves for the refused drag.
    fs::create_directories(Root() / "target folder");
    fs::create_directory_symlink(Root() / "target folder", Root() / "link");
    MakeFile(Root() / "file.txt");
    browsetest::FileDropObject files({ U16(Root() / "file.txt") });
    browsetest::FileDropObject folders({ U16(Root() / "link"), U16(Root() / "사진") });

    // The value 7 is neither of the answers expected below, so a handler that leaves effect alone
    // would be noticed.
    DWORD effect = 7;
    DropRecord refused { &files, 0, 0, 0, &effect };
    ::SendMessageW(m_view, kMsgDragEnter, reinterpret_cast<WPARAM>(&refused), 0);
    EXPECT_EQ(effect, 0u);
    ::SendMessageW(m_view, kMsgDragLeave, 0, 0);

    const RECT between = m_view.RowRect(1);
    // Two pixels into row 1 is its upper half, so the drop goes in front of that row, at index 1.
    POINT p { 50, between.top + 2 };
    ClientToScreen(m_view, &p);
    effect = 7;
    DropRecord enter { &folders, 0, p.x, p.y, &effect };
    ::SendMessageW(m_view, kMsgDragEnter, reinterpret_cast<WPARAM>(&enter), 0);
    // The effect 2 is DROPEFFECT_MOVE; the basket answers a drop with copy instead.
    EXPECT_EQ(effect, 2u);
    // This record carries no data object, so the view has to go by what it was given when the drag
    // entered.
    DropRecord over { nullptr, 0, p.x, p.y, &effect };
    ::SendMessageW(m_view, kMsgDragOver, reinterpret_cast<WPARAM>(&over), 0);
    ::SendMessageW(m_view, kMsgDrop, reinterpret_cast<WPARAM>(&enter), 0);
    std::vector<std::u16string> paths;
    for (const BookmarkEntry& e : m_view.Model().Items())
        paths.push_back(e.path);
    // The link is bookmarked as its target; the known folder is told and skipped.
    EXPECT_EQ(paths,
        (std::vector<std::u16string> { U16(Root() / "사진"), U16(fs::canonical(Root() / "target folder")),
            U16(Root() / "문서"), U16(Root() / "여행") }));
    // The question is for the folder that was already in the list; the link was added without one.
    ASSERT_EQ(m_asked.size(), 1u);
}

TEST_F(BookmarkViewTest, EmptyListIsSixtyHighAndDrawsItsTexts)
{
    // The model is emptied directly, without the view being told, so Relayout is called by hand
    // before the height is read.
    m_view.Model().Load({});
    m_view.Relayout(false);
    EXPECT_EQ(m_view.GetContentHeight(), 60);
    Pump();
    KeepPicture("bookmarks-empty");
}

// A press followed by a move of ten pixels is still a click (the row is selected on release);
// one pixel more starts a drag, whose loop takes the release.
TEST_F(BookmarkViewTest, ADragStartsOnlyBeyondTenPixels)
{
    struct Case {
        int row;
        int dx;
        int dy;
        bool clicked;
    };
    // Each case presses a row no earlier case selected. A drag that ends on its own row moves
    // nothing.
    for (const Case& c : { Case { 0, 10, 0, true }, Case { 1, 0, 10, true }, Case { 2, 11, 0, false },
             Case { 2, 0, -11, false } }) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        // A row that is already selected would make the check after the release prove nothing. Row
        // 2 can be used twice because its first case starts a drag and does not select it.
        ASSERT_EQ(m_view.StateOf(c.row) & CBookMarkView::kSelected, 0);
        // Keeps the presses of two cases from joining into a double click.
        user::test::AdvanceClock(1000);
        POINT a = RowPoint(c.row);
        ClientToScreen(m_view, &a);
        user::test::MouseMove(a.x, a.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        // No Pump between the move and the release: once a drag has started, its loop must find
        // the release waiting. With 10 pixels there is no drag, and the next Pump handles both as
        // a click.
        user::test::MouseMove(a.x + c.dx, a.y + c.dy);
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
        // Both sides are plain booleans: at 10 pixels the row must be selected, at 11 it must not.
        EXPECT_EQ((m_view.StateOf(c.row) & CBookMarkView::kSelected) != 0, c.clicked);
        EXPECT_FALSE(m_view.IsDraggingBookmark());
        std::vector<std::u16string> names;
        for (const BookmarkEntry& e : m_view.Model().Items())
            names.push_back(e.name);
        EXPECT_EQ(names, (std::vector<std::u16string> { u"사진", u"문서", u"여행" }));
    }
}

// While folders are dragged over the list, a dark line with arrow bars at both ends marks where
// they would land: the top of the row under the pointer's upper half, or the last row's bottom.
TEST_F(BookmarkViewTest, TheInsertionMarkerShowsWhereADropLands)
{
    fs::create_directories(Root() / "new");
    browsetest::FileDropObject folders({ U16(Root() / "new") });
    const COLORREF marker = RGB(45, 57, 82);
    // Takes the device context anew for each pixel and gives it back at once, so it can be called
    // after any repaint.
    auto pixel = [this](int x, int y) {
        HDC dc = ::GetDC(m_view);
        const COLORREF c = GetPixel(dc, x, y);
        ::ReleaseDC(m_view, dc);
        return c;
    };
    struct Case {
        const char* name;
        int row;      // the row whose upper (or lower) part the pointer is over
        bool lower;   // the lower half
        int markRow;  // the row whose edge carries the line
        bool atBottom;
    };
    // The lower half of row 0 and the upper half of row 1 are the same gap, and both are marked at
    // the top of row 1. Below the last row there is no next one, so its own bottom edge is used.
    const Case cases[] = {
        { "upper half of the second row", 1, false, 1, false },
        { "lower half of the first row", 0, true, 1, false },
        { "lower half of the last row", 2, true, 2, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT over = m_view.RowRect(c.row);
        POINT p { (over.left + over.right) / 2, c.lower ? over.bottom - 2 : over.top + 2 };
        ClientToScreen(m_view, &p);
        DWORD effect = 0;
        DropRecord enter { &folders, 0, p.x, p.y, &effect };
        ::SendMessageW(m_view, kMsgDragEnter, reinterpret_cast<WPARAM>(&enter), 0);
        ASSERT_EQ(effect, 2u);
        ::SendMessageW(m_view, kMsgDragOver, reinterpret_cast<WPARAM>(&enter), 0);
        Pump();
        const RECT row = m_view.RowRect(c.markRow);
        // The bottom of a RECT lies outside it, so the last row's line is at bottom - 1.
        const int y = c.atBottom ? row.bottom - 1 : row.top;
        const int middle = (row.left + row.right) / 2;
        EXPECT_EQ(pixel(middle, y), marker);
        // The pixels just above and below differ, so the line is one pixel thick.
        EXPECT_NE(pixel(middle, y + 1), marker);
        EXPECT_NE(pixel(middle, y - 1), marker);
        // The bars: 7, 5 and 3 pixels tall at each end, centred on the line.
        const int halves[3][2] = { { 3, 3 }, { 2, 2 }, { 1, 1 } };
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // The two ends mirror each other. The right edge is exclusive, so its columns begin at
            // right - 1 and count back.
            for (const int x : { static_cast<int>(row.left) + k, static_cast<int>(row.right) - 1 - k }) {
                EXPECT_EQ(pixel(x, y - halves[k][0]), marker);
                EXPECT_EQ(pixel(x, y + halves[k][1]), marker);
                EXPECT_NE(pixel(x, y - halves[k][0] - 1), marker);
                EXPECT_NE(pixel(x, y + halves[k][1] + 1), marker);
            }
        }
        // The fourth column from the left holds the line alone, with nothing above it.
        EXPECT_NE(pixel(row.left + 3, y - 1), marker) << "three bars only";
        // Leaving takes the marker away.
        ::SendMessageW(m_view, kMsgDragLeave, 0, 0);
        Pump();
        EXPECT_NE(pixel(middle, y), marker);
        EXPECT_NE(pixel(row.left, y - 3), marker);
    }
    // The drags entered and left without a drop, so no bookmark may have been added.
    EXPECT_EQ(m_view.GetCount(), 3);
}

TEST_F(BookmarkViewTest, DrawsRows)
{
    ClickRow(0);
    Pump();
    KeepPicture("bookmarks");
    HDC dc = ::GetDC(m_view);
    const POINT p = RowPoint(0);
    // Column 5 is close to the left edge, where the row's background is read; row 0 was clicked
    // and has the selected colour, row 2 the plain one.
    EXPECT_EQ(GetPixel(dc, 5, p.y), RGB(68, 149, 230)); // the selected row
    const POINT q = RowPoint(2);
    EXPECT_EQ(GetPixel(dc, 5, q.y), RGB(216, 215, 215));
    ::ReleaseDC(m_view, dc);
}

} // namespace

namespace {

// Another window that takes file drops and keeps what it got.
std::vector<std::u16string> g_received;

// Accepts each drag with copy and keeps the paths when it is dropped. The three messages are
// answered here with 0, others go to DefWindowProcW.
LRESULT CALLBACK ReceiverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgDragEnter || msg == kMsgDragOver || msg == kMsgDrop) {
        auto* record = reinterpret_cast<DropRecord*>(wParam);
        // The effect pointer is checked before it is written, as the record may come without one.
        if (record && record->effect)
            *record->effect = DROPEFFECT_COPY;
        if (msg == kMsgDrop)
            g_received = DroppedPaths(record->data);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(BookmarkViewTest, ARowDraggedOutOffersItsFolderAndTheListStays)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ReceiverProc;
    wc.lpszClassName = u"BookmarkDropReceiver";
    RegisterClassExW(&wc);
    HWND receiver = CreateWindowExW(
        0, u"BookmarkDropReceiver", u"", WS_CHILD | WS_VISIBLE, 300, 10, 160, 200, m_host, nullptr, nullptr, nullptr);
    PaneDropTarget target;
    // Both windows have to be registered as targets, since the drag starts over the list, which
    // could otherwise not take part in it.
    ASSERT_TRUE(target.Register(receiver));
    ASSERT_TRUE(m_view.IsDropTargetRegistered());
    // The received paths outlive a test, so they are cleared before the drag.
    g_received.clear();

    POINT a = RowPoint(1);
    ClientToScreen(m_view, &a);
    // The point is in the host's coordinates and lies inside the receiver, which covers x 300 to
    // 460 and y 10 to 210.
    POINT b { 380, 80 };
    ClientToScreen(m_host, &b);
    user::test::MouseMove(a.x, a.y);
    Pump();
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    // The first move goes 11 pixels, just past the 10 that still count as a click, so the drag
    // begins on the row itself. The second takes it to the receiver.
    user::test::MouseMove(a.x + 11, a.y);
    user::test::MouseMove(b.x, b.y);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    // Row 1 was dragged, so its folder arrives alone. Below, the list must still have its three
    // rows in the old order, as the drop landed elsewhere.
    EXPECT_EQ(g_received, (std::vector<std::u16string> { U16(Root() / "문서") }));
    EXPECT_FALSE(m_view.IsDraggingBookmark());
    std::vector<std::u16string> names;
    for (const BookmarkEntry& e : m_view.Model().Items())
        names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::u16string> { u"사진", u"문서", u"여행" }));
    // The target is revoked while its window still exists, then the window is destroyed.
    target.Revoke();
    DestroyWindow(receiver);
}

TEST_F(BookmarkViewTest, EachRowHasATooltipWithItsPath)
{
    ASSERT_NE(m_view.ToolTipWindow(), nullptr);
    // Asks the tooltip control anew at each call, so it can be used before and after a row is
    // added.
    auto count = [this] { return ::SendMessageW(m_view.ToolTipWindow(), TTM_GETTOOLCOUNT, 0, 0); };
    EXPECT_EQ(count(), 3);
    TOOLINFOW tool {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = m_view;
    // Tool ids count from 1, so 2 is the row at index 1.
    tool.uId = 2;
    char16_t text[520] {};
    // The control writes the text into this buffer, whose 520 characters are also the limit given
    // in the message below.
    tool.lpszText = text;
    ::SendMessageW(m_view.ToolTipWindow(), TTM_GETTEXTW, 520, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::u16string(text), U16(Root() / "문서"));
    fs::create_directories(Root() / "넷째");
    m_view.AddBookmarkPath(U16(Root() / "넷째"));
    // A row added later gets its own tool, so the count follows the list.
    EXPECT_EQ(count(), 4);
}

} // namespace

} // namespace viewer
