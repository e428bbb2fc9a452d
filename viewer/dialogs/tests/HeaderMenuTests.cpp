// The folder header's sort and view-type menus over a recording host.

#include "MenuTestSupport.h"

#include "core/menus/HeaderMenus.h"
#include "core/menus/MenuIds.h"
#include "core/menus/ViewerMenuResources.h"

#include "core/commands/ViewerCommandIds.h"
#include "libloaderapi.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewer {

namespace {

using namespace MenuId;
using Log = std::vector<std::string>;

// Builds the log line expected from the recording host for one sort request, with the key first
// and the direction last. Sort(3, 1) gives the command number followed by "3 1", so a swapped pair
// of arguments fails the comparison.
std::string Sort(int kind, int ascending)
{
    return "raise " + std::to_string(kSortExplorerList) + " " + std::to_string(kind) + " " + std::to_string(ascending);
}

// GetMenuState answers -1 for an id the menu does not hold. That value has every bit set,
// MF_CHECKED included, so it is ruled out first; otherwise an absent item would count as checked.
bool Checked(HMENU menu, int id)
{
    const UINT state = GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

// A key item replaces the kind and takes the direction from the host, so SortName gives 0 with 0.
// A direction item does the reverse: Ascending keeps kind 3 and gives 3 with 1. An empty log means
// the menu does not act on that id, as with SortShotDate on the local menu and SortSize on the
// cloud one.
TEST(HeaderMenus, AKeySortsInTheFoldersDirectionAndADirectionKeepsItsKey)
{
    struct Case {
        const char* name;
        bool cloud;
        int id;
        Log log;
    };
    // The folder is sorted by date (3), descending.
    const Case cases[] = {
        { "name", false, SortName, { Sort(0, 0) } },
        { "type", false, SortType, { Sort(1, 0) } },
        { "date", false, SortDate, { Sort(3, 0) } },
        { "size", false, SortSize, { Sort(2, 0) } },
        { "ascending", false, Ascending, { Sort(3, 1) } },
        { "descending", false, Descending, { Sort(3, 0) } },
        { "a key of the other menu", false, SortShotDate, {} },
        { "a view style", false, StyleImportance, {} },
        { "cloud: name", true, SortName, { Sort(0, 0) } },
        { "cloud: shot date", true, SortShotDate, { Sort(6, 0) } },
        { "cloud: upload order", true, SortUpload, { Sort(7, 0) } },
        { "cloud: ascending", true, Ascending, { Sort(3, 1) } },
        { "cloud: a key of the local menu", true, SortSize, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host and new menus for each case keep the log and the remembered id of one row out
        // of the next.
        RecordingMenuHost host;
        host.sortKind = 3;
        host.sortAscending = 0;
        CLocalSortTypeMenu local(&host);
        CStoviaSortTypeMenu cloud(&host);
        // The cast gives both arms of the conditional the base type, so the reference binds to one
        // of the two menus themselves and not to a copy.
        CSortTypeMenu& menu = c.cloud ? static_cast<CSortTypeMenu&>(cloud) : local;
        menu.DispatchCommand(c.id);
        EXPECT_EQ(host.log, c.log);
        // Every item is remembered, whether it sorted or not.
        EXPECT_EQ(menu.GetCurrentId(), c.id);
    }
}

// Each row takes away one of the three things a sort needs and leaves the other two, so each
// condition is shown to stop the request by itself.
TEST(HeaderMenus, NothingIsSortedWithoutTheControlTheListOrAFolder)
{
    struct Case {
        const char* name;
        bool control;
        bool list;
        bool folder;
    } const cases[] = {
        { "no control", false, true, true },
        { "no list", true, false, true },
        { "no folder", true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMenuHost host;
        host.control = c.control;
        // The host comes with a list window of its own, which is kept unless the row asks for
        // none.
        host.listWindow = c.list ? host.listWindow : nullptr;
        host.hasFolder = c.folder;
        CLocalSortTypeMenu menu(&host);
        menu.DispatchCommand(SortDate);
        EXPECT_TRUE(host.log.empty());
        // The id is remembered even though no request went out, so the remembered item does not
        // prove that a sort took place.
        EXPECT_EQ(menu.GetCurrentId(), SortDate);
    }
}

TEST(HeaderMenus, TheRememberedItemsTextComesFromItsOwnPopup)
{
    // The item texts come from the popups, so the menu resources have to be registered before the
    // first text is asked for.
    RegisterViewerMenus();
    RecordingMenuHost host;
    CLocalSortTypeMenu local(&host);
    CStoviaSortTypeMenu cloud(&host);
    // The menus start differently: the local one remembers nothing, which reads as id 0 with an
    // empty text, while the cloud one starts on the upload order and has a text at once.
    EXPECT_EQ(local.GetCurrentId(), 0);
    EXPECT_EQ(cloud.GetCurrentId(), SortUpload);
    EXPECT_EQ(local.GetCurrentItemText(), u"");
    EXPECT_EQ(cloud.GetCurrentItemText(), u"업로드");
    // An empty text is expected for a key that belongs to the other menu and for ids that are not
    // sort keys. The two directions are such ids, although the sort popups do hold them as items.
    struct Case {
        int id;
        std::u16string local, cloud;
    } const cases[] = {
        { SortName, u"이름", u"이름" },
        { SortType, u"형식", u"" },
        { SortDate, u"날짜", u"" },
        { SortSize, u"크기", u"" },
        { SortShotDate, u"", u"촬영일" },
        { Ascending, u"", u"" },
        { Descending, u"", u"" },
        { StyleImportance, u"", u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        local.SetCurrentId(c.id);
        cloud.SetCurrentId(c.id);
        EXPECT_EQ(local.GetCurrentItemText(), c.local);
        EXPECT_EQ(cloud.GetCurrentItemText(), c.cloud);
    }
}

// The key and the direction are marked independently. Without a folder the direction is left
// unmarked even though the host says ascending, and list kind -1 still marks SortName.
TEST(HeaderMenus, TheSortMenusMarkTheListsKeyAndTheFoldersDirection)
{
    RegisterViewerMenus();
    struct Case {
        const char* name;
        bool cloud;
        int listKind;
        bool folder;
        int ascending;
        int key;
        int direction;
    } const cases[] = {
        { "by size, ascending", false, 2, true, 1, SortSize, Ascending },
        { "by date, descending", false, 3, true, 0, SortDate, Descending },
        { "no folder: the key only", false, -1, false, 1, SortName, 0 },
        { "cloud: by shot date", true, 6, true, 0, SortShotDate, Descending },
        { "cloud: by upload order", true, 7, true, 1, SortUpload, Ascending },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMenuHost host;
        host.list.sortKind = c.listKind;
        host.sortKind = c.listKind;
        host.hasFolder = c.folder;
        host.sortAscending = c.ascending;
        CLocalSortTypeMenu local(&host);
        CStoviaSortTypeMenu cloud(&host);
        CSortTypeMenu& menu = c.cloud ? static_cast<CSortTypeMenu&>(cloud) : local;
        // The menu is loaded anew for each case, so marks from an earlier case cannot remain.
        // DestroyMenu on the bar also destroys its popups, so popup is not to be used after it.
        HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(MenuResource::ViewSort));
        HMENU popup = GetSubMenu(bar, menu.GetSubMenuIndex());
        ASSERT_NE(popup, nullptr);
        menu.PrepareMenu(popup);
        // The keys of both menus are tried on each popup. A key the popup lacks reads as
        // unchecked, which is what its row expects.
        for (int id : { SortName, SortType, SortDate, SortShotDate, SortUpload, SortSize })
            EXPECT_EQ(Checked(popup, id), id == c.key) << id;
        // The row without a folder has direction 0, which equals neither id, so both comparisons
        // then expect no mark.
        EXPECT_EQ(Checked(popup, Ascending), c.direction == Ascending);
        EXPECT_EQ(Checked(popup, Descending), c.direction == Descending);
        // Nothing is greyed.
        for (int i = 0; i < GetMenuItemCount(popup); ++i)
            EXPECT_FALSE(GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) << i;
        DestroyMenu(bar);
    }
}

// A style that raises sends its own id as the argument. The two thumbnail styles with raises set
// to false and the sort key must leave the log empty.
TEST(HeaderMenus, TheViewTypeMenuSwitchesStylesAndMarksItsGroup)
{
    RegisterViewerMenus();
    struct Case {
        int id;
        bool raises;
    } const cases[] = {
        { StyleThumbs, true }, { StyleThumbsNames, false }, { Style32937, true }, { StyleImportance, true },
        { StyleCloudThumbs, false }, { Style32940, true }, { Style32941, true }, { Style32942, true },
        { Style32960, true }, { SortName, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RecordingMenuHost host;
        CViewTypeMenu menu(&host);
        menu.DispatchCommand(c.id);
        EXPECT_EQ(host.log, c.raises ? Log { "raise " + std::to_string(kSetViewStyle) + " " + std::to_string(c.id) } : Log {});
        host.log.clear();
        // The same menu is asked again with the control gone, so a style that has just raised its
        // command must now stay silent.
        host.control = false;
        menu.DispatchCommand(c.id);
        EXPECT_TRUE(host.log.empty());
    }

    // Its popup holds only the importance item, which the marking rule never names: it stays
    // unmarked whatever the list's style.
    for (const int style : { StyleImportance, StyleThumbs, Style32960 }) {
        SCOPED_TRACE(style);
        RecordingMenuHost host;
        host.list.viewStyle = style;
        CViewTypeMenu menu(&host);
        HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(MenuResource::ViewSort));
        // The view type popup is the first one of the same resource that holds the sort popups.
        HMENU popup = GetSubMenu(bar, 0);
        ASSERT_NE(popup, nullptr);
        menu.PrepareMenu(popup);
        EXPECT_FALSE(Checked(popup, StyleImportance));
        DestroyMenu(bar);
    }
}

} // namespace

} // namespace viewer
