/*
 * Checks the menu rules as plain functions and the menu resources as loaded menus. A selection is
 * first reduced to a class number, and that class together with a state struct of flags decides
 * which command ids are grayed; other rules pick the sort item, the sort direction and the popup.
 * Expected ids are compared as sets, since the order of the graying lists doesn't matter. The
 * resource tests register the menus, load them by number and compare ids and texts exactly, in
 * order.
 */
#include "core/menus/MenuIds.h"
#include "core/menus/MenuRules.h"
#include "core/menus/ViewerMenuResources.h"

#include "libloaderapi.h"
#include "winuser.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace viewer {

namespace {

using namespace MenuId;

// Turns a list of ids into a set for comparison: unique only drops neighbours, so the sort has to
// come first. As a result a rule may list an id twice, or in another order, and still match.
std::vector<int> Sorted(std::vector<int> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

TEST(MenuRules, SelectionsClassifyByTheKindsTheyHold)
{
    struct Case {
        std::vector<int> kinds;
        int expected;
    };
    // The class depends on which kinds occur and on whether there is one item or more: one 2 gives
    // class 2, three give 3, and 0 with 2 gives the mixed class 4. A 7 beside a 2 leaves the class
    // at 2, while a 7 beside a 1 gives 7, the same as an empty selection.
    const Case cases[] = {
        { { 0 }, 0 },
        { { 0, 0 }, 1 },
        { { 2 }, 2 },
        { { 2, 2, 2 }, 3 },
        { { 0, 2 }, 4 },
        { { 3, 4 }, 4 },
        { { 3 }, 5 },
        { { 3, 3 }, 5 },
        { { 4, 4 }, 6 },
        { {}, 7 },
        { { 7, 1 }, 7 },
        { { 2, 7 }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.kinds));
        EXPECT_EQ(ClassifySelection(CountSelection(c.kinds)), c.expected);
    }
}

TEST(MenuRules, TheListMenuGraysByClassThenByItemTests)
{
    // The starting point has its conditions met, so an id grayed in a row comes either from the
    // class alone or from the one flag that row changes.
    ListMenuState ready;
    ready.clipboardHasFiles = true;
    ready.hasFirstSelected = true;
    ready.firstCanMove = ready.firstCanDelete = ready.firstCanRename = true;
    ready.selectedFolderHasPhotos = true;
    ready.shownFolderHasPhotos = true;

    struct Case {
        const char* name;
        int selectionClass;
        void (*change)(ListMenuState&);
        std::vector<int> expected;
    };
    // The change functions capture nothing, which lets them convert to plain function pointers. A
    // null pointer means the row uses the ready state as it is, so its grayed ids come from the
    // selection class alone.
    const Case cases[] = {
        { "one photo grays nothing", 2, nullptr, {} },
        { "a photo that cannot be renamed", 2, [](ListMenuState& s) { s.firstCanRename = false; }, { Rename } },
        { "two photos", 3, nullptr, { Rename, SaveAs } },
        { "one folder with photos", 0, nullptr,
            { Wallpaper, RotateLeft, RotateRight, SendBlog, SendVeloraMail, MarkImportant, UnmarkImportant, SaveAs } },
        { "one folder without photos", 0, [](ListMenuState& s) { s.selectedFolderHasPhotos = false; },
            { Wallpaper, RotateLeft, RotateRight, SendBlog, SendVeloraMail, MarkImportant, UnmarkImportant, SaveAs,
                ImageView, ChangeAll, ChangeAllFormat, ChangeAllSize, FullScreen, SlideShow } },
        { "a folder and a photo", 4, nullptr,
            { ImageView, Rename, Wallpaper, RotateLeft, RotateRight, ChangeAll, ChangeAllFormat, ChangeAllSize,
                SendBlog, SendVeloraMail, Information, FullScreen, SlideShow, MarkImportant, UnmarkImportant,
                SaveAs } },
        { "nothing selected in a folder with photos", 7, [](ListMenuState& s) { s.hasFirstSelected = false; },
            { Cut, Delete, Rename } },
        { "nothing selected, no photos, empty clipboard, pane shown", 7,
            [](ListMenuState& s) {
                s.hasFirstSelected = false;
                s.shownFolderHasPhotos = false;
                s.clipboardHasFiles = false;
                s.infoPaneVisible = true;
            },
            { EmptyImageView, EmptyFullScreen, EmptySlideShow, Paste, Information, Cut, Delete, Rename } },
        { "no list", 8, nullptr, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row changes its own copy, so a flag cleared in one row can't leak into the next.
        ListMenuState state = ready;
        if (c.change)
            c.change(state);
        EXPECT_EQ(Sorted(ListDisabledIds(c.selectionClass, state)), Sorted(c.expected));
    }

    // The cloud list is checked only for membership: the ids below must be grayed and ImageView
    // must not. Other ids in the result go unnoticed here, unlike in the exact comparisons above.
    const std::vector<int> cloud = CloudListDisabledIds(2, ready);
    for (int id : { NewFolder, Rename, Delete, Wallpaper, Cut, Copy, CopyTarget, RotateLeft, RotateRight, ChangeAll,
             SlideShow, SaveAs })
        EXPECT_TRUE(Contains(cloud, id)) << id;
    EXPECT_FALSE(Contains(cloud, ImageView));
}

TEST(MenuRules, ProgramAndTreeMenusGrayWhatCannotRun)
{
    // The braces fill the state's members in order, so reordering them would change these tests.
    // The first flag grays NewFolder and Print; clearing the second grays Wallpaper and SaveAs.
    // With false and true neither pair is grayed.
    EXPECT_EQ(Sorted(ProgramMenuDisabledIds({ true, true })), Sorted({ NewFolder, Print }));
    EXPECT_EQ(Sorted(ProgramMenuDisabledIds({ false, false })), Sorted({ Wallpaper, SaveAs }));
    EXPECT_TRUE(ProgramMenuDisabledIds({ false, true }).empty());
    struct ImageViewCase {
        const char* name;
        ProgramMenuState state;
        std::vector<int> expected;
    };
    // Here NewFolder is grayed in every row, and Print joins it when the first flag is set or the
    // third is clear. The second flag is false in two rows without graying Wallpaper, which is
    // where this rule differs from the one above.
    const ImageViewCase imageViewCases[] = {
        { "archive, photo shown", { true, true, true }, { NewFolder, Print } },
        { "photo shown", { false, false, true }, { NewFolder } },
        { "no photo shown", { false, true, false }, { NewFolder, Print } },
        { "archive, no photo", { true, false, false }, { NewFolder, Print } },
    };
    for (const auto& c : imageViewCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Sorted(ImageViewProgramMenuDisabledIds(c.state)), Sorted(c.expected));
    }

    FolderTreeMenuState tree;
    tree.currentFolderHasPhotos = true;
    tree.clipboardHasFiles = true;
    tree.hasSelected = tree.canMove = tree.canDelete = tree.canRename = true;
    EXPECT_TRUE(FolderTreeDisabledIds(tree).empty());
    // The state is built up step by step, so these two flags are the only difference from the
    // empty result above.
    tree.selectedIsRoot = true;
    tree.bookmarkAddBlocked = true;
    EXPECT_EQ(Sorted(FolderTreeDisabledIds(tree)), Sorted({ Rename, MoveTarget, Delete, AddBookmark }));
    // The root and bookmark flags are still set, yet nothing is grayed: a missing thumb window
    // overrides the other tests.
    tree.hasThumbWindow = false;
    EXPECT_TRUE(FolderTreeDisabledIds(tree).empty());
}

TEST(MenuRules, SortItemsAndPopups)
{
    // Each pair is a sort kind and its menu id. Kinds 5 and -1 have no item of their own here and
    // fall back to 32830, the item of kind 0.
    const int kinds[][2] = { { 0, 32830 }, { 1, 32831 }, { 2, 32835 }, { 3, 32832 }, { 5, 32830 }, { 6, 32833 },
        { 7, 32834 }, { -1, 32830 } };
    for (const auto& row : kinds)
        EXPECT_EQ(SortKindToMenuId(row[0]), row[1]) << row[0];
    // When the second and fourth arguments match, the third flips: 1 becomes 0 and 0 becomes 1.
    // When they differ, as with 1 and 0, the third is passed through unchanged.
    EXPECT_EQ(NextSortAscending(true, 0, 1, 0), 0) << "the active key again reverses";
    EXPECT_EQ(NextSortAscending(true, 0, 0, 0), 1);
    EXPECT_EQ(NextSortAscending(true, 1, 0, 0), 0) << "another key keeps the direction";
    EXPECT_EQ(NextSortAscending(false, 0, 0, 0), 1);

    // Class 7 has a popup of its own only in the StyleThumbs view or when the last argument is
    // true, and the two cases use different popups, 1 and 3. A result of -1 means no menu at all.
    EXPECT_EQ(ListPopupIndex(7, StyleThumbs, false), 1);
    EXPECT_EQ(ListPopupIndex(7, StyleThumbsNames, false), -1) << "no menu in another view style";
    EXPECT_EQ(ListPopupIndex(8, StyleThumbsNames, false), 0);
    EXPECT_EQ(ListPopupIndex(7, 0, true), 3);
    EXPECT_EQ(ListPopupIndex(2, 0, true), 2);
}

struct Item {
    UINT id; // 0 separator, -1 popup
    const char16_t* text;
};

std::vector<Item> Items(HMENU menu)
{
    std::vector<Item> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // GetSubMenu is asked first so that an entry opening a popup is marked with -1 whatever
        // its id; a separator comes back from GetMenuItemID as 0.
        const UINT id = GetSubMenu(menu, i) ? static_cast<UINT>(-1) : GetMenuItemID(menu, i);
        items.push_back({ id, nullptr });
    }
    return items;
}

std::u16string TextOf(HMENU menu, UINT id)
{
    // The zeroed buffer makes an id that isn't found read as an empty string. Texts are cut at 127
    // characters plus the terminator.
    char16_t text[128] {};
    GetMenuStringW(menu, id, text, 128, MF_BYCOMMAND);
    return text;
}

TEST(MenuResources, PopupsLoadWithTheirItemsInResourceOrder)
{
    // The registration has to come before the first LoadMenuW, which looks the menus up by number.
    RegisterViewerMenus();
    struct Case {
        int resource;
        int popup;
        std::vector<UINT> ids; // 0 separator, -1 sub-popup
    };
    const UINT sub = static_cast<UINT>(-1);
    const Case cases[] = {
        { 200, 0, { 32783, 32954, 32775, 0, 32780, 32967, 0, 32976, 0, 32781, 0, 32814, 32816, 0, 32813, 0, 32784 } },
        { 201, 0, { 32775, 32820, 32798, 0, 32777, 32779, 0, 32787, 32788, 32789, 0, 32968 } },
        { 202, 1, { 32775, 32798, 0, 32950, 32951, 32952, 0, sub, sub, 0, 32789, 0, 32968 } },
        { 202, 2,
            { 32776, 32818, 32819, 0, 32817, 32777, 32779, 0, 32787, 32788, 32790, 32967, 32780, 0, 32977, 0, 32792,
                32791, 0, 32795 } },
        { 202, 3, { 32775, 32798, 0, sub, sub, 0, 32789 } },
        { 205, 1, { 32881, 32880 } },
        { 264, 2, { 32830, 32833, 32834, 0, 32955, 32956 } },
        { 265, 1, { 32965, 32966 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.resource) + "/" + std::to_string(c.popup));
        HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.resource));
        ASSERT_NE(bar, nullptr);
        // The popup belongs to the bar and goes away with it in DestroyMenu, so its ids are copied
        // out before that and it is never destroyed by itself.
        HMENU popup = GetSubMenu(bar, c.popup);
        ASSERT_NE(popup, nullptr);
        std::vector<UINT> ids;
        for (const Item& item : Items(popup))
            ids.push_back(item.id);
        EXPECT_EQ(ids, c.ids);
        DestroyMenu(bar);
    }

    HMENU list = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(202));
    HMENU empty = GetSubMenu(list, 1);
    // Neither 32936 nor 32835 is a direct entry of this popup in the table above; the lookup by
    // command finds them inside its sub-popups. A doubled ampersand is drawn as one, a single one
    // marks the access key, and tabs precede the shortcut text.
    EXPECT_EQ(TextOf(empty, 32936), u"섬네일 && 이름보기(&J)");
    EXPECT_EQ(TextOf(empty, 32835), u"크기순(&G)");
    EXPECT_EQ(TextOf(empty, 32798), u"새로 고침(&E)\t\tF5");
    EXPECT_EQ(TextOf(GetSubMenu(list, 3), 32833), u"촬영일순으로 정렬(&G)");
    DestroyMenu(list);
    HMENU image = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(204));
    // The count covers positions, so separators and sub-popups are included in the 31.
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(image, 0)), 31);
    EXPECT_EQ(TextOf(GetSubMenu(image, 0), 32858), u"픽셀정보보기(&P)\tAlt+I");
    DestroyMenu(image);
}

} // namespace

} // namespace viewer
