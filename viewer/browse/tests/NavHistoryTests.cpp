/*
 * Exercises the folder history behind the browser's back and forward moves: two lists ordered
 * nearest first, with one current path between them. The tests drive it as its callers must:
 * Record puts the path being left on the back list, SetCurrent names the new one, and GoBack or
 * GoForward returns a path that the caller then makes current. The menu tests replace the popup
 * with a callback that reads the entries and returns a chosen command id. The remaining tests
 * cover short names, remembered item id lists and selected file names.
 */
#include "browse/history/NavHistory.h"

#include "shlobj.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace viewer {

namespace {

using Paths = std::vector<std::u16string>;

// The history hands out deques; copying one into a vector lets a whole list be compared with a
// Paths literal, order included.
Paths ToVector(const std::deque<std::u16string>& list)
{
    return Paths(list.begin(), list.end());
}

std::u16string Folder(int i)
{
    return u"/photos/f" + std::u16string(1, char16_t(u'a' + i));
}

// Visits the folders in order, as the folder information view records them.
void Visit(NavHistory& history, const std::u16string& path)
{
    // The path being left is recorded before the new one replaces it. The first visit has nothing
    // to record, and visiting the current folder again adds no entry.
    if (!history.GetCurrent().empty() && history.GetCurrent() != path)
        history.Record(history.GetCurrent());
    history.SetCurrent(path);
}

TEST(NavHistory, ElevenVisitsKeepTenBackEntries)
{
    NavHistory history;
    for (int i = 0; i < 12; ++i)
        Visit(history, Folder(i));
    // Twelve visits record eleven departures, Folder(0) to Folder(10), while Folder(11) is
    // current. The limit of ten drops the oldest.
    EXPECT_EQ(history.GetBackCount(), 10u);
    EXPECT_EQ(history.BackList().front(), Folder(10));
    EXPECT_EQ(history.BackList().back(), Folder(1)); // the first folder is gone
}

TEST(NavHistory, GoingBackThenVisitingEmptiesForward)
{
    NavHistory history;
    for (int i = 0; i < 4; ++i)
        Visit(history, Folder(i));
    // GoBack puts the current path at the front of the forward list, so each result has to become
    // current before the next call. Here fd and then fc move over, leaving fb current.
    history.SetCurrent(history.GoBack());
    history.SetCurrent(history.GoBack());
    EXPECT_EQ(history.GetCurrent(), Folder(1));
    EXPECT_EQ(ToVector(history.ForwardList()), (Paths { Folder(2), Folder(3) }));
    Visit(history, u"/new");
    EXPECT_EQ(history.GetForwardCount(), 0u);
    EXPECT_EQ(history.BackList().front(), Folder(1));
}

TEST(NavHistory, BackAndForwardAtTheirLimits)
{
    NavHistory history;
    EXPECT_EQ(history.GoBack(), u"");
    EXPECT_EQ(history.GoForward(), u"");
    EXPECT_EQ(history.PeekBackName(), u"");
    for (int i = 0; i < 12; ++i)
        Visit(history, Folder(i));
    // Going back ten times fills the forward list to exactly ten, never more.
    for (int i = 0; i < 10; ++i)
        history.SetCurrent(history.GoBack());
    EXPECT_EQ(history.GetBackCount(), 0u);
    EXPECT_EQ(history.GetForwardCount(), 10u);
    EXPECT_EQ(history.GetCurrent(), Folder(1));
    // With nothing behind, GoBack returns an empty path and must not push the current one forward,
    // or the count would become eleven.
    EXPECT_EQ(history.GoBack(), u"");
    EXPECT_EQ(history.GetForwardCount(), 10u);
    history.SetCurrent(history.GoForward());
    EXPECT_EQ(history.GetCurrent(), Folder(2));
    EXPECT_EQ(history.PeekBackName(), u"fb");
    EXPECT_EQ(history.PeekForwardName(), u"fd");
}

TEST(NavHistory, CurrentIsNeverInAListButCaseIsKept)
{
    NavHistory history;
    Visit(history, u"/A/Photos");
    Visit(history, u"/A/Other");
    Visit(history, u"/A/photos");
    // A path differing only in case is another path: it stays.
    EXPECT_EQ(ToVector(history.BackList()), (Paths { u"/A/Other", u"/A/Photos" }));
    // Leaving /A/photos puts it in front, and /A/Other drops out of the back list as it becomes
    // current.
    Visit(history, u"/A/Other");
    EXPECT_EQ(ToVector(history.BackList()), (Paths { u"/A/photos", u"/A/Photos" }));
    EXPECT_EQ(history.GetCurrent(), u"/A/Other");
}

// Paths of up to three characters come back whole, which is why "/" keeps its name while a longer
// path ending in a separator gives an empty one.
TEST(NavHistory, ShortNameTable)
{
    struct Case {
        const char16_t* path;
        const char16_t* expected;
    };
    const Case cases[] = {
        { u"", u"" },
        { u"/", u"/" },
        { u"/home", u"home" },
        { u"/home/ann/Pictures", u"Pictures" },
        { u"/home/ann/Pictures/", u"" }, // ends in a separator
        { u"C:\\Users\\Photos", u"Photos" },
        { u"C:\\", u"C:\\" }, // a three-character root stays whole
        { u"\\\\server\\share", u"share" },
        { u"최근 사진", u"최근 사진" }, // a virtual list's name
        { u"a/b", u"a/b" }, // shorter than four characters
        { u"ab/c", u"c" },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(NavHistory::ShortName(c.path), c.expected);
    }
}

// Two forward and three back entries: the current one sits at 1006.
class HistoryMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i)
            Visit(history, Folder(i));
        history.SetCurrent(history.GoBack());
        history.SetCurrent(history.GoBack());
        // back: fc fb fa, current fd, forward: fe ff
    }
    void Choose(UINT id)
    {
        // The tracker stands in for the user: it notes the text and check mark of each entry while
        // the menu is open, then returns the id as the choice. An id of 0 means the menu was
        // dismissed.
        history.SetMenuTracker([this, id](HMENU menu, POINT, HWND) {
            const int count = GetMenuItemCount(menu);
            for (int i = 0; i < count; ++i) {
                wchar16_buf text {};
                // Entries are looked up by command id, so this also relies on the ids running
                // without gaps from kFirstMenuId.
                GetMenuStringW(menu, NavHistory::kFirstMenuId + i, text.data(), int(text.size()), MF_BYCOMMAND);
                shown.push_back(text.data());
                checked.push_back((GetMenuState(menu, NavHistory::kFirstMenuId + i, MF_BYCOMMAND) & MF_CHECKED) != 0);
            }
            return id;
        });
    }
    using wchar16_buf = std::array<char16_t, 520>;
    NavHistory history;
    std::vector<std::u16string> shown;
    std::vector<bool> checked;
};

TEST_F(HistoryMenuTest, CombinedMenuListsFarthestForwardFirstAndChecksCurrent)
{
    Choose(0);
    EXPECT_EQ(history.ShowHistoryMenu(nullptr, { 0, 0 }), u"");
    EXPECT_EQ(shown, (std::vector<std::u16string> { u"ff", u"fe", u"fd", u"fc", u"fb", u"fa" }));
    EXPECT_EQ(checked, (std::vector<bool> { false, false, true, false, false, false }));
    EXPECT_EQ(history.GetForwardCount(), 2u); // dismissed: nothing moved
}

TEST_F(HistoryMenuTest, ChoosingTwoBackMovesTheLists)
{
    // The ids run 1004 ff, 1005 fe, 1006 fd, 1007 fc, 1008 fb, 1009 fa. Choosing fb carries both
    // fd and the skipped fc to the forward list.
    Choose(1008);
    EXPECT_EQ(history.ShowHistoryMenu(nullptr, { 0, 0 }), Folder(1));
    EXPECT_EQ(ToVector(history.ForwardList()), (Paths { Folder(2), Folder(3), Folder(4), Folder(5) }));
    EXPECT_EQ(ToVector(history.BackList()), (Paths { Folder(0) }));
}

TEST_F(HistoryMenuTest, ChoosingTheFarthestForwardMovesTheLists)
{
    Choose(1004);
    EXPECT_EQ(history.ShowHistoryMenu(nullptr, { 0, 0 }), Folder(5));
    EXPECT_EQ(ToVector(history.BackList()), (Paths { Folder(4), Folder(3), Folder(2), Folder(1), Folder(0) }));
    EXPECT_EQ(history.GetForwardCount(), 0u);
}

TEST_F(HistoryMenuTest, ChoosingTheCurrentChangesNothing)
{
    Choose(1006);
    EXPECT_EQ(history.ShowHistoryMenu(nullptr, { 0, 0 }), u"");
    EXPECT_EQ(history.GetBackCount(), 3u);
    EXPECT_EQ(history.GetForwardCount(), 2u);
}

TEST_F(HistoryMenuTest, ForwardMenuShowsFullPathsNearestFirst)
{
    // This menu has no row for the current folder, so 1004 is fe and 1005 is ff.
    Choose(1005);
    EXPECT_EQ(history.ShowForwardMenu(nullptr, { 0, 0 }), Folder(5));
    EXPECT_EQ(shown, (std::vector<std::u16string> { Folder(4), Folder(5) }));
    EXPECT_EQ(ToVector(history.BackList()), (Paths { Folder(4), Folder(3), Folder(2), Folder(1), Folder(0) }));
    EXPECT_EQ(history.GetForwardCount(), 0u);
}

TEST_F(HistoryMenuTest, BackMenuIsTheMirror)
{
    // The first id is now the nearest back entry, fc, and only fd moves forward.
    Choose(1004);
    EXPECT_EQ(history.ShowBackMenu(nullptr, { 0, 0 }), Folder(2));
    EXPECT_EQ(ToVector(history.ForwardList()), (Paths { Folder(3), Folder(4), Folder(5) }));
}

TEST(NavHistory, EmptyListsShowNoMenu)
{
    NavHistory history;
    history.SetCurrent(u"/a");
    bool asked = false;
    // The tracker would pick the first entry if it were called, so the empty results and the unset
    // flag together show that a lone current path opens no menu.
    history.SetMenuTracker([&](HMENU, POINT, HWND) {
        asked = true;
        return NavHistory::kFirstMenuId;
    });
    EXPECT_EQ(history.ShowHistoryMenu(nullptr, { 0, 0 }), u"");
    EXPECT_EQ(history.ShowForwardMenu(nullptr, { 0, 0 }), u"");
    EXPECT_FALSE(asked);
}

TEST(NavHistory, ItemIdListsAndSelectedNames)
{
    NavHistory history;
    LPITEMIDLIST list = ILCreateFromPathW(u"/");
    ASSERT_NE(list, nullptr);
    history.RememberItemIdList(u"/", list);
    history.RememberItemIdList(u"/virtual", nullptr);
    // The caller frees its list before the lookup, so the history has to hold a copy of its own.
    ILFree(list);
    ASSERT_NE(history.FindItemIdList(u"/"), nullptr);
    EXPECT_EQ(shell::PathOfIdList(history.FindItemIdList(u"/")), "/");
    // A path remembered with a null list looks the same as one never remembered.
    EXPECT_EQ(history.FindItemIdList(u"/virtual"), nullptr);
    EXPECT_EQ(history.FindItemIdList(u"/unknown"), nullptr);

    history.SetSelectedName(u"/a", u"one.jpg");
    history.SetSelectedName(u"/a", u"two.jpg");
    EXPECT_EQ(history.GetSelectedName(u"/a"), u"two.jpg");
    EXPECT_EQ(history.GetSelectedName(u"/A"), u"");

    history.SetCurrent(u"/a");
    history.Record(u"/b");
    // Clear forgets the current path, the id lists and the selected names as well as the back
    // entries.
    EXPECT_EQ(history.Clear(), 1);
    EXPECT_EQ(history.GetCurrent(), u"");
    EXPECT_EQ(history.GetBackCount(), 0u);
    EXPECT_EQ(history.FindItemIdList(u"/"), nullptr);
    EXPECT_EQ(history.GetSelectedName(u"/a"), u"");
}

} // namespace

} // namespace viewer
