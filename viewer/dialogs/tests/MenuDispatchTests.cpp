/*
 * Dispatches menu items against recording hosts and compares the whole log, so a missing, extra or
 * misplaced call fails. The host plays both sides: the menus ask it for the state of the
 * selection, folder and window, and it writes down each command, click or other action they ask
 * for. Tests of prepared menus load real popups, which needs RegisterViewerMenus first, and read
 * their marks and grayed items back. The photo tests add a settings object whose change events are
 * collected, since some items alter settings and leave the log alone.
 */
#include "DialogsTestSupport.h"
#include "MenuTestSupport.h"

#include "core/menus/BrowserMenus.h"
#include "core/menus/ImageViewPopupMenus.h"
#include "core/menus/MenuIds.h"
#include "core/menus/ViewerMenuResources.h"

#include "core/commands/ViewerCommandIds.h"
#include "libloaderapi.h"
#include "winuser.h"

#include <algorithm>
#include <string>
#include <vector>

namespace viewer {

using namespace common;

namespace {

using namespace MenuId;
using Log = std::vector<std::string>;

// Builds the expected log line of a raised command. A command without arguments gets no trailing
// space, so it differs from one raised with arguments: "2 1" is set off from the command number by
// one space.
std::string RaiseOf(int command, const std::string& args = "")
{
    return "raise " + std::to_string(command) + (args.empty() ? "" : " " + args);
}

// Dispatch drops an item that is grayed, so the host first has to allow pasting and the moving,
// deleting and renaming of the first selected item.
TEST(MenuDispatch, ListCommandsCarryTheirArguments)
{
    RecordingMenuHost host;
    host.list.clipboardHasFiles = true;
    host.list.hasFirstSelected = true;
    host.list.firstCanMove = host.list.firstCanDelete = host.list.firstCanRename = true;
    CImageListMenu menu(&host);
    struct Case {
        int id;
        Log expected;
    };
    // Two rows of this table deserve care. StyleThumbsNames raises two commands, the name setting
    // before the style, and the log checks that order. Id 12345 belongs to no item and must leave
    // the log empty.
    const Case cases[] = {
        { NewFolder, { RaiseOf(kMakeNewFolder) } },
        { Cut, { RaiseOf(kCopyFiles, "1") } },
        { Copy, { RaiseOf(kCopyFiles, "0") } },
        { RotateLeft, { RaiseOf(kRotateImage, "1") } },
        { MarkImportant, { RaiseOf(kSetImportant, "1") } },
        { AddToBasket, { RaiseOf(kAddBasket, "list") } },
        { StyleThumbsNames, { RaiseOf(kShowName, "1"), RaiseOf(kSetViewStyle, "32935") } },
        { Paste, { RaiseOf(kPasteFiles) } },
        { ImageView, { "in place 32776" } },
        { EmptySlideShow, { "in place 32952" } },
        { Style32960, { RaiseOf(kSetViewStyle, "32960") } },
        { SortSize, { RaiseOf(kSortExplorerList, "2 1") } },
        { SortName, { RaiseOf(kSortExplorerList, "0 0") } },
        { 12345, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        host.log.clear();
        menu.DispatchCommand(c.id);
        EXPECT_EQ(host.log, c.expected);
    }

    // The cloud list shares the item ids but turns a thumbnail item into its own style number,
    // 32939, where the local list sends 32935.
    CStoviaImageListMenu cloud(&host);
    host.log.clear();
    cloud.DispatchCommand(StyleThumbs);
    EXPECT_EQ(host.log, (Log { RaiseOf(kShowName, "0"), RaiseOf(kSetViewStyle, "32939") }));
    host.log.clear();
    // The upload order has kind 7.
    cloud.DispatchCommand(SortUpload);
    EXPECT_EQ(host.log, Log { RaiseOf(kSortExplorerList, "7 1") });
}

// Every item of the program, tree and list menus with nothing grayed: the command and its
// arguments, then the click the item counts.
TEST(MenuDispatch, EveryItemRunsItsOwnRow)
{
    RecordingMenuHost host;
    host.AllowEverything();
    // The folder starts sorted by name, ascending, and the sort rows depend on it. Choosing the
    // name again gives "0 0", turned to descending, while another key such as the date gives "3
    // 1", ascending.
    host.sortKind = 0;
    host.sortAscending = 1;
    CExplorerMenu program(&host);
    CFolderTreeMenu tree(&host);
    CImageListMenu list(&host);
    CStoviaImageListMenu cloud(&host);
    // The menu is held through its base class, so one loop can dispatch to all four kinds.
    struct Case {
        CBaseMenu* menu;
        const char* name;
        int id;
        Log expected;
    };
    // The same id can differ from menu to menu. NewFolder counts a click from the tree but not
    // from the program menu, and Login counts one from both but none from the list. Where these
    // rows have a click, it comes after the action. An empty log marks an id that the menu does
    // not run even with everything allowed.
    const Case cases[] = {
        { &program, "program", NewFolder, { RaiseOf(kMakeNewFolder) } },
        { &program, "program", Wallpaper, { RaiseOf(kAppCreateWPaper) } },
        { &program, "program", Print, { RaiseOf(kPhotoPrint) } },
        { &program, "program", Login, { "login", "click 0 12" } },
        { &program, "program", Logout, { "logout", "click 0 13" } },
        { &program, "program", Settings, { RaiseOf(kAppEnvironment) } },
        { &program, "program", Help, { "help" } },
        { &program, "program", About, { "about" } },
        { &program, "program", MaximizeOn, { RaiseOf(kThumbMaximize, "1") } },
        { &program, "program", MaximizeOff, { RaiseOf(kThumbMaximize, "0") } },
        { &program, "program", SaveAs, { RaiseOf(kAppSaveAs) } },
        { &program, "program", ImportPhotos, { RaiseOf(kImportPhoto), "click 0 14" } },
        { &program, "program", Refresh, {} },
        { &program, "program", Copy, {} },
        { &tree, "tree", NewFolder, { RaiseOf(kMakeNewFolder), "click 3 0" } },
        { &tree, "tree", ImageView, { RaiseOf(kOpenSelectedContent) } },
        { &tree, "tree", Rename, { RaiseOf(kRename), "click 3 3" } },
        { &tree, "tree", MoveTarget, { RaiseOf(kMoveTarget) } },
        { &tree, "tree", Delete, { RaiseOf(kDeleteContent), "click 3 4" } },
        { &tree, "tree", Login, { "login", "click 0 12" } },
        { &tree, "tree", Logout, { "logout", "click 0 13" } },
        { &tree, "tree", Cut, { RaiseOf(kCopyFiles, "1") } },
        { &tree, "tree", Copy, { RaiseOf(kCopyFiles, "0") } },
        { &tree, "tree", Paste, { RaiseOf(kPasteFiles) } },
        { &tree, "tree", Refresh, { RaiseOf(kAppRefreshView), "click 3 2" } },
        { &tree, "tree", SendBlog, { RaiseOf(kAppSendBlog) } },
        { &tree, "tree", SendVeloraMail, { RaiseOf(kAppSendVeloraMail) } },
        { &tree, "tree", Information, { RaiseOf(kShowInfoDir) } },
        { &tree, "tree", FullScreen, { RaiseOf(kShowFullScreenImageView) } },
        { &tree, "tree", SlideShow, { RaiseOf(kSlideShow) } },
        { &tree, "tree", AddBookmark, { RaiseOf(kBookmarkAdd), "click 3 1" } },
        { &tree, "tree", ShowInExplorer, { "tree 32968", "click 3 5" } },
        { &tree, "tree", Wallpaper, {} },
        { &list, "list", Rename, { RaiseOf(kRename) } },
        { &list, "list", Delete, { RaiseOf(kDeleteContent) } },
        { &list, "list", Wallpaper, { RaiseOf(kAppCreateWPaper) } },
        { &list, "list", Login, { "login" } },
        { &list, "list", Logout, { "logout" } },
        { &list, "list", SelectAll, { RaiseOf(kSelectAll) } },
        { &list, "list", CopyTarget, { RaiseOf(kCopyTarget, "1") } },
        { &list, "list", RotateRight, { RaiseOf(kRotateImage, "0") } },
        { &list, "list", ChangeAll, { RaiseOf(kAppChangeAll) } },
        { &list, "list", ChangeAllFormat, { RaiseOf(kAppChangeAllFormat) } },
        { &list, "list", ChangeAllSize, { RaiseOf(kAppChangeAllSize) } },
        { &list, "list", Refresh, { RaiseOf(kAppRefreshView) } },
        { &list, "list", SendBlog, { RaiseOf(kAppSendBlog) } },
        { &list, "list", SendVeloraMail, { RaiseOf(kAppSendVeloraMail) } },
        { &list, "list", Information, { RaiseOf(kShowInfoDir) } },
        { &list, "list", FullScreen, { "in place 32818" } },
        { &list, "list", SlideShow, { "in place 32819" } },
        { &list, "list", StyleThumbs, { RaiseOf(kShowName, "0"), RaiseOf(kSetViewStyle, "32935") } },
        { &list, "list", Style32940, { RaiseOf(kSetViewStyle, "32940") } },
        { &list, "list", Style32941, { RaiseOf(kSetViewStyle, "32941") } },
        { &list, "list", Style32942, { RaiseOf(kSetViewStyle, "32942") } },
        { &list, "list", UnmarkImportant, { RaiseOf(kSetImportant, "0") } },
        { &list, "list", SaveAs, { RaiseOf(kAppSaveAs) } },
        { &list, "list", ShowInExplorer, { "in place 32968" } },
        { &list, "list", EmptyImageView, { "in place 32950" } },
        { &list, "list", EmptyFullScreen, { "in place 32951" } },
        { &list, "list", SortType, { RaiseOf(kSortExplorerList, "1 1") } },
        { &list, "list", SortDate, { RaiseOf(kSortExplorerList, "3 1") } },
        { &list, "list", SortShotDate, {} },
        { &list, "list", MoveTarget, {} },
        { &cloud, "cloud", StyleThumbsNames, { RaiseOf(kShowName, "1"), RaiseOf(kSetViewStyle, "32939") } },
        { &cloud, "cloud", SortName, { RaiseOf(kSortExplorerList, "0 0") } },
        { &cloud, "cloud", SortShotDate, { RaiseOf(kSortExplorerList, "6 1") } },
        { &cloud, "cloud", ImageView, { "in place 32776" } },
        { &cloud, "cloud", SelectAll, { RaiseOf(kSelectAll) } },
        { &cloud, "cloud", AddToBasket, { RaiseOf(kAddBasket, "list") } },
        { &cloud, "cloud", SortType, {} },
        { &cloud, "cloud", SortSize, {} },
        { &cloud, "cloud", Paste, {} },
        { &cloud, "cloud", Style32940, {} },
        { &cloud, "cloud", EmptyImageView, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.id);
        // The four menus share one host, so the log is emptied before each row; otherwise the
        // calls of earlier rows would pile up in the comparison.
        host.log.clear();
        c.menu->DispatchCommand(c.id);
        EXPECT_EQ(host.log, c.expected);
    }
}

// The graying rules hold on dispatch as well as on display: a command that reaches the menu
// without its popup being shown is still refused.
TEST(MenuDispatch, GrayedCommandsDoNotRun)
{
    RecordingMenuHost host;
    host.selectionClass = 4; // a folder and a photo
    host.list.hasFirstSelected = true;
    host.list.firstCanMove = host.list.firstCanDelete = host.list.firstCanRename = true;
    CImageListMenu menu(&host);
    // With a folder and a photo selected together, viewing and renaming are refused although the
    // flags above allow renaming. One check after the loop is enough, since a call from any of the
    // four ids would stay in the log.
    for (int id : { ImageView, FullScreen, SlideShow, Rename })
        menu.DispatchCommand(id);
    EXPECT_TRUE(host.log.empty());
    // Delete still runs for the same mixed selection, which shows that the silence above came from
    // those items and not from the host.
    menu.DispatchCommand(Delete);
    EXPECT_EQ(host.log, Log { RaiseOf(kDeleteContent) });

    // The cloud list never renames.
    host.selectionClass = 2;
    // The rename flag is still set on the host here, so the refusal comes from the cloud menu
    // itself.
    host.log.clear();
    CStoviaImageListMenu cloud(&host);
    cloud.DispatchCommand(Rename);
    EXPECT_TRUE(host.log.empty());

    // Without the viewer control nothing runs.
    host.control = false;
    menu.DispatchCommand(Delete);
    EXPECT_TRUE(host.log.empty());
}

TEST(MenuDispatch, TheProgramMenu)
{
    RecordingMenuHost host;
    host.program.firstSelectedIsPhoto = true;
    CExplorerMenu menu(&host);
    menu.DispatchCommand(Login);
    menu.DispatchCommand(ImportPhotos);
    menu.DispatchCommand(MaximizeOff);
    menu.DispatchCommand(Help);
    menu.DispatchCommand(Rename); // not the program menu's
    // The log is compared as a whole after five dispatches, so it also proves the order and that
    // Rename added nothing. Login and ImportPhotos are each followed by their click; the other two
    // leave a single line.
    EXPECT_EQ(host.log,
        (Log { "login", "click 0 12", RaiseOf(kImportPhoto), "click 0 14", RaiseOf(kThumbMaximize, "0"), "help" }));

    host.log.clear();
    // The same menu object sees the change at its next dispatch, because it asks the host for the
    // state each time.
    host.program.shownFolderIsArchive = true;
    menu.DispatchCommand(NewFolder);
    menu.DispatchCommand(Print);
    EXPECT_TRUE(host.log.empty()) << "an archive has no new folder and no printing";

    CImageViewMenu imageMenu(&host);
    host.program.shownFolderIsArchive = false;
    // The image view's menu refuses a new folder even though the shown folder is no longer an
    // archive.
    imageMenu.DispatchCommand(NewFolder);
    imageMenu.DispatchCommand(Print);
    EXPECT_TRUE(host.log.empty()) << "an empty image view has nothing to print";
    // Printing depends here on what the image view shows. The first selected item was a photo all
    // along, and that did not allow it.
    host.program.imageViewShowsPhoto = true;
    imageMenu.DispatchCommand(Print);
    EXPECT_EQ(host.log, Log { RaiseOf(kPhotoPrint) });
}

// The popup is loaded with both Login and Logout, and preparing it removes the one that does not
// fit the login state.
TEST(MenuDispatch, PreparedMenusShowOneLoginItemAndGrayTheDisabledIds)
{
    RegisterViewerMenus();
    RecordingMenuHost host;
    host.program.shownFolderIsArchive = true;
    CExplorerMenu menu(&host);
    for (const bool loggedIn : { false, true }) {
        SCOPED_TRACE(loggedIn);
        host.loggedIn = loggedIn;
        // Preparing takes an item out of the popup, so each pass needs a newly loaded menu; with
        // the old one, the second pass could not find Logout.
        HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200));
        HMENU popup = GetSubMenu(bar, 0);
        menu.PrepareMenu(popup);
        // A state of -1 means that the item is absent, so this tests removal and not graying.
        EXPECT_EQ(GetMenuState(popup, Login, MF_BYCOMMAND) != static_cast<UINT>(-1), !loggedIn);
        EXPECT_EQ(GetMenuState(popup, Logout, MF_BYCOMMAND) != static_cast<UINT>(-1), loggedIn);
        // The shown folder is an archive, which grays the same two items that dispatch refuses for
        // an archive. Settings does not depend on the folder and stays enabled.
        EXPECT_TRUE(GetMenuState(popup, NewFolder, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_TRUE(GetMenuState(popup, Print, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_FALSE(GetMenuState(popup, Settings, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(bar);
    }
}

// GetMenuState gives -1 for an id the menu does not hold, while an item that is merely grayed
// still counts as present.
bool Present(HMENU menu, int id)
{
    return GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) != static_cast<UINT>(-1);
}

// The absent case has to be excluded first, because -1 also has the MF_CHECKED bit set. An item
// that is not in the popup therefore reads as unchecked.
bool Checked(HMENU menu, int id)
{
    const UINT state = GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED);
}

TEST(MenuDispatch, TheSelectionMenuKeepsOneImportanceItem)
{
    RegisterViewerMenus();
    RecordingMenuHost host;
    CImageListMenu menu(&host);
    // Some selected photo unmarked: it can be marked. All marked, or nothing selected: unmarked.
    for (const bool unmarked : { true, false }) {
        SCOPED_TRACE(unmarked);
        host.list.anySelectedUnmarked = unmarked;
        HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(202));
        HMENU popup = GetSubMenu(bar, 0);
        menu.PrepareMenu(popup);
        EXPECT_EQ(Present(popup, MarkImportant), unmarked);
        EXPECT_EQ(Present(popup, UnmarkImportant), !unmarked);
        // Exactly one of the two importance items goes, so the count drops by one whichever of
        // them it is. Separators are included in the count.
        EXPECT_EQ(GetMenuItemCount(popup), 23); // 24 items in the resource
        DestroyMenu(bar);
    }
}

// The view mark comes from two values: StyleThumbs with names shown marks StyleThumbsNames, and
// without names StyleThumbs. The sort mark comes from the list's kind, so 2 marks SortSize. A
// style or kind that the menu has no item for leaves its group unmarked and does not affect the
// other group.
TEST(MenuDispatch, TheEmptySpaceMenuMarksTheViewStyleAndSortKey)
{
    RegisterViewerMenus();
    struct Case {
        bool cloud;
        int viewStyle;
        bool showNames;
        int sortKind;
        std::vector<int> checked;
    };
    const Case cases[] = {
        { false, StyleThumbs, false, 0, { StyleThumbs, SortName } },
        { false, StyleThumbs, true, 2, { StyleThumbsNames, SortSize } },
        { false, StyleThumbs, true, 3, { StyleThumbsNames, SortDate } },
        { false, StyleThumbs, false, 1, { StyleThumbs, SortType } },
        { false, StyleThumbs, false, 6, { StyleThumbs } }, // not a key of the local menu
        { false, StyleImportance, false, -1, {} }, // no folder, a style without an item
        { true, StyleCloudThumbs, true, 6, { StyleThumbsNames, SortShotDate } },
        { true, StyleCloudThumbs, false, 7, { StyleThumbs, SortUpload } },
        { true, StyleCloudThumbs, false, 2, { StyleThumbs } },
        { true, StyleThumbs, false, 0, { SortName } }, // the local list's style is not the cloud's
    };
    // The list covers both menus, so each row also checks that the items it does not name are
    // unmarked. An item missing from the popup passes as unmarked.
    const int items[] = { StyleThumbs, StyleThumbsNames, SortName, SortType, SortDate, SortSize, SortShotDate,
        SortUpload };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cloud << " " << c.viewStyle << " " << c.sortKind);
        RecordingMenuHost host;
        // The marks are made for the empty-space menu, which this selection class brings up. With
        // class 2, used at the end of the test, the same popup stays unmarked.
        host.selectionClass = 7;
        host.list.viewStyle = c.viewStyle;
        host.list.showNames = c.showNames;
        host.list.sortKind = c.sortKind;
        CImageListMenu local(&host);
        CStoviaImageListMenu cloud(&host);
        HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(202));
        // The local and the cloud menu have separate empty-space popups in one resource, at
        // positions 1 and 3.
        HMENU popup = GetSubMenu(bar, c.cloud ? 3 : 1);
        (c.cloud ? static_cast<CImageListMenu&>(cloud) : local).PrepareMenu(popup);
        for (const int id : items) {
            const bool expected = std::find(c.checked.begin(), c.checked.end(), id) != c.checked.end();
            EXPECT_EQ(Checked(popup, id), expected) << id;
        }
        DestroyMenu(bar);
    }
    // With a selection the selection menu is shown: nothing is marked.
    RecordingMenuHost host;
    // The style and the sort key are ones that were marked above; the selection class is what
    // makes the difference.
    host.selectionClass = 2;
    host.list.viewStyle = StyleThumbs;
    host.list.sortKind = 0;
    CImageListMenu menu(&host);
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(202));
    // This is still the local empty-space popup, so both items are there to be marked, and the
    // checks do not pass merely because they are absent.
    HMENU popup = GetSubMenu(bar, 1);
    menu.PrepareMenu(popup);
    EXPECT_FALSE(Checked(popup, StyleThumbs));
    EXPECT_FALSE(Checked(popup, SortName));
    DestroyMenu(bar);
}

// No menu is chosen until the first SetMode. Mode 0 has an accelerator and mode 1 has none, and
// they use different menus. Mode 5 is stored as the mode but leaves a menu in place.
TEST(MenuDispatch, TheMenuSetFollowsTheWindowInFront)
{
    RecordingMenuHost host;
    CExplorerMenuSet set(&host);
    EXPECT_EQ(set.GetTarget(), nullptr);
    set.SetMode(0);
    ASSERT_NE(set.GetAccelerator(), nullptr);
    // Keyboard shortcuts have to reach the same menu object as the mouse, so both targets are
    // compared as pointers.
    EXPECT_EQ(set.GetAccelerator()->GetTarget(), set.GetTarget());
    // Kept to show that the next mode switches to a different object.
    CBaseMenu* browser = set.GetTarget();
    set.SetMode(1);
    EXPECT_NE(set.GetTarget(), browser);
    EXPECT_EQ(set.GetAccelerator(), nullptr);
    set.SetMode(5);
    EXPECT_EQ(set.GetMode(), 5);
    EXPECT_NE(set.GetTarget(), nullptr) << "other modes keep the menu";
}

// Joins a settings object, a host that points to it and a list of change events. The tests can
// then tell what an item did to the settings from what it asked of the host.
class PhotoMenuTest : public DialogsRegistryTest {
protected:
    void SetUp() override
    {
        DialogsRegistryTest::SetUp();
        m_settings.Load();
        m_host.settings = &m_settings;
        // Hooked after Load, so the list holds only changes made by the test and nothing that
        // loading might report.
        m_settings.OnRegDataChanged.Hook([this](int id) { m_events.push_back(id); });
    }

    CZPRegData m_settings;
    RecordingPhotoHost m_host;
    std::vector<int> m_events;
};

// Choosing a fit rule while the zoom is locked releases the lock and stores the rule, 3 for
// FitHeight, as both the current and the last one. The one event is 26, so neither setting the
// lock beforehand nor clearing it is reported.
TEST_F(PhotoMenuTest, FitRulesClearTheZoomLockQuietly)
{
    CImageViewPopupMenuSet set(&m_host);
    m_settings.SetLockShowingPhoto(0, 1);
    set.DispatchCommand(FitHeight);
    EXPECT_EQ(m_settings.GetLockShowingPhoto(), 0);
    EXPECT_EQ(m_settings.GetHowToFitShowingPhoto(), 3);
    EXPECT_EQ(m_settings.GetLastHowToFitShowingPhoto(), 3);
    EXPECT_EQ(m_events, std::vector<int> { 26 });
}

// ZoomLock is a toggle. Locking stores the present zoom and sets both modes to -6, and releasing
// puts back the modes that the host reports, 2 and 3.
TEST_F(PhotoMenuTest, LockingAndReleasingTheZoom)
{
    // These are the mode and factor of the left photo, then those of the right. Factors are stored
    // as whole percentages: 1.5 becomes 150, and 0.755 gives 75.5, which is cut to 75.
    m_host.zoom = { 2, 1.5, 3, 0.755 };
    CImageViewPopupMenu menu(&m_host);
    menu.DispatchCommand(ZoomLock);
    EXPECT_EQ(m_settings.GetLockShowingPhoto(), 1);
    EXPECT_EQ(m_settings.GetZoomModeLeftPhoto(), -6);
    EXPECT_EQ(m_settings.GetZoomLeftPhoto(), 150);
    EXPECT_EQ(m_settings.GetZoomModeRightPhoto(), -6);
    EXPECT_EQ(m_settings.GetZoomRightPhoto(), 75) << "truncated";
    // Checked before the second dispatch, because releasing the lock may add events of its own.
    EXPECT_EQ(m_events, (std::vector<int> { 27, 26 }));
    menu.DispatchCommand(ZoomLock);
    EXPECT_EQ(m_settings.GetLockShowingPhoto(), 0);
    EXPECT_EQ(m_settings.GetZoomModeLeftPhoto(), 2);
    EXPECT_EQ(m_settings.GetZoomModeRightPhoto(), 3);
    // One line comes from each dispatch, and both carry the left photo's 150.
    EXPECT_EQ(m_host.log, (Log { "zoom 150", "zoom 150" }));
}

// The set passes an item to the menu of the window in front, so the same id can act in one window
// and do nothing in another. Window type 0, the browser, has no photo menu and leaves the log
// empty.
TEST_F(PhotoMenuTest, EachWindowHandlesItsOwnCommands)
{
    m_host.photo.layerPath = u"/p/a.jpg";
    CImageViewPopupMenuSet set(&m_host);
    struct Case {
        const char* name;
        int wndType;
        int id;
        Log expected;
    };
    // Quotes in the expected arguments show a path. The slideshow gets the photo's path, while
    // going back from full screen to the image view passes an empty one. In the two rows that
    // leave a window for another task, such as full screen to the image view, the closing command
    // comes first.
    const Case cases[] = {
        { "image view: copy carries its size", 1, Copy, { RaiseOf(kCopyImage, "0") } },
        { "image view: original size", 1, CopyOriginalSize, { RaiseOf(kCopyImage, "1") } },
        { "image view: save current size", 1, SaveCurrentSize, { RaiseOf(kSaveAsImage, "0 0") } },
        { "image view: slideshow of the photo", 1, PhotoSlideShow, { "click 6 1", RaiseOf(kSlideShow, "'/p/a.jpg'") } },
        { "image view: rename sends its click", 1, Rename, { "click 6 3", RaiseOf(kRename) } },
        { "full screen: no save sizes", 3, SaveOriginalSize, {} },
        { "full screen: back to the image view", 3, PhotoView,
            { RaiseOf(kCloseFullScreenImageView), RaiseOf(kImageView, "''") } },
        { "full screen: information", 3, Information, { "info 3" } },
        { "slideshow: end", 2, EndShow, { RaiseOf(kSlideClose) } },
        { "slideshow: settings", 2, Settings, { RaiseOf(kAppEnvironment), "focus" } },
        { "browser in front: nothing", 0, Copy, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.wndType = c.wndType;
        m_host.log.clear();
        set.DispatchCommand(c.id);
        EXPECT_EQ(m_host.log, c.expected);
    }
    m_host.wndType = 1;
    // TwoPhotos changes a setting and is checked there, not in the log. Only the last event is
    // compared, as the rows above may have left others.
    set.DispatchCommand(TwoPhotos);
    EXPECT_EQ(m_settings.GetShowTwoPhoto(), 1);
    EXPECT_EQ(m_events.back(), 48);
}

// Every item of the three photo menus, each with its own window in front: the image view's
// click goes before the action, the full screen and the slideshow have their own rows.
TEST_F(PhotoMenuTest, EveryPhotoMenuItemRunsItsRow)
{
    // The photo on show and the current item have different paths, so the log tells which one an
    // item uses: ShowInExplorer takes b.jpg, while the slideshow and full screen take a.jpg.
    m_host.photo.layerPath = u"/p/a.jpg";
    m_host.photo.hasCurrentItem = true;
    m_host.photo.itemPath = u"/p/b.jpg";
    CImageViewPopupMenuSet set(&m_host);
    struct Case {
        int wndType;
        int id;
        Log expected;
    };
    // Moving from one window to another closes the old one first. From the slideshow, PhotoView
    // logs its click, then the closing, then the opening with the path. The image view's PhotoInfo
    // shows the same information as Information but counts no click. Window type 4 has no menu
    // here, so its row stays empty.
    const Case cases[] = {
        { 1, Delete, { "click 6 4", RaiseOf(kDeleteContent) } },
        { 1, Wallpaper, { "click 6 8", RaiseOf(kAppCreateWPaper) } },
        { 1, CopyTarget, { "click 6 6", RaiseOf(kCopyTarget) } },
        { 1, RotateLeft, { "click 6 12", RaiseOf(kRotateImage, "1") } },
        { 1, RotateRight, { "click 6 11", RaiseOf(kRotateImage, "0") } },
        { 1, ChangeAll, { "click 6 17", RaiseOf(kAppChangeAll) } },
        { 1, ChangeAllFormat, { "click 6 14", RaiseOf(kAppChangeAllFormat) } },
        { 1, ChangeAllSize, { "click 6 15", RaiseOf(kAppChangeAllSize) } },
        { 1, SendBlog, { RaiseOf(kAppSendBlog) } },
        { 1, SendVeloraMail, { RaiseOf(kAppSendVeloraMail) } },
        { 1, SendDefaultMail, { RaiseOf(kAppSendDefaultMail) } },
        { 1, Settings, { RaiseOf(kAppEnvironment) } },
        { 1, Information, { "click 6 2", "info 1" } },
        { 1, PhotoInfo, { "info 1" } },
        { 1, PixelInfo, { "click 6 5", RaiseOf(kAppPixelPicker) } },
        { 1, ListView, { RaiseOf(kListView) } },
        { 1, PhotoFullScreen, { "click 6 0", RaiseOf(kShowFullScreenImageView, "'/p/a.jpg'") } },
        { 1, MarkImportant, { "click 6 9", RaiseOf(kSetImportant, "1") } },
        { 1, UnmarkImportant, { "click 6 10", RaiseOf(kSetImportant, "0") } },
        { 1, SaveOriginalSize, { RaiseOf(kSaveAsImage, "0 1") } },
        { 1, CopyCurrentSize, { RaiseOf(kCopyImage, "0") } },
        { 1, SaveAs, { "click 6 7", RaiseOf(kAppSaveAs) } },
        { 1, ShowInExplorer, { "click 6 16", "show /p/b.jpg" } },
        { 1, PhotoView, {} },
        { 1, EndShow, {} },
        { 3, PhotoSlideShow, { RaiseOf(kCloseFullScreenImageView), RaiseOf(kSlideShow, "'/p/a.jpg'") } },
        { 3, Rename, { RaiseOf(kRename) } },
        { 3, RotateLeft, { RaiseOf(kRotateImage, "1") } },
        { 3, ShowInExplorer, { "show /p/b.jpg" } },
        { 3, PhotoInfo, {} },
        { 3, PhotoFullScreen, {} },
        { 3, CopyCurrentSize, {} },
        { 3, SaveCurrentSize, {} },
        { 2, PhotoView, { "click 8 16", RaiseOf(kSlideClose), RaiseOf(kImageView, "'/p/a.jpg'") } },
        { 2, PhotoFullScreen, { "click 8 17", RaiseOf(kSlideClose), RaiseOf(kShowFullScreenImageView, "'/p/a.jpg'") } },
        { 2, MusicRepeat, {} },
        { 2, MusicChoose, {} },
        { 2, Rename, {} },
        { 4, Rename, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wndType << " " << c.id);
        m_host.wndType = c.wndType;
        m_host.log.clear();
        set.DispatchCommand(c.id);
        EXPECT_EQ(m_host.log, c.expected);
    }

    // A menu whose window is not in front sends its click and does nothing else.
    m_host.wndType = 3;
    // Dispatched to directly, because the set would choose the full screen's menu for this window
    // type and the case would not arise.
    CImageViewPopupMenu imageView(&m_host);
    for (const int id : { Information, PhotoSlideShow, ShowInExplorer }) {
        m_host.log.clear();
        imageView.DispatchCommand(id);
        // Comparing the size is enough: each of these items logs a click and an action when its
        // window is in front, so a single line means that the action was left out.
        EXPECT_EQ(m_host.log.size(), 1U) << id;
    }
    // Without the photo the slideshow's items send only their click.
    m_host.wndType = 2;
    // The click is counted before the photo is looked for, so it remains, but the slideshow is
    // neither closed nor replaced by the image view.
    m_host.hasPhoto = false;
    m_host.log.clear();
    set.DispatchCommand(PhotoView);
    EXPECT_EQ(m_host.log, Log { "click 8 16" });
}

// Preparing draws on several separate states: the window in front, the fit rule, where the photo
// lies and how the current item is marked. The first part sets them all at once and checks each
// effect on one popup.
TEST_F(PhotoMenuTest, PreparedPhotoMenusShowTheWindowsState)
{
    RegisterViewerMenus();
    m_host.wndType = 1;
    // The host names the fit item to mark, and the other fit items must stay clear, as FitAll
    // shows.
    m_host.fitItem = FitWidth;
    m_host.photo.inCloudCache = true;
    m_host.photo.hasCurrentItem = true;
    // An item that is already important can only be unmarked, so preparing removes MarkImportant
    // and keeps UnmarkImportant.
    m_host.photo.itemImportant = true;
    CImageViewPopupMenu menu(&m_host);
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(204));
    HMENU popup = GetSubMenu(bar, 0);
    menu.Prepare(popup);
    // The photo view item is grayed while the image view is itself in front.
    EXPECT_TRUE(GetMenuState(popup, PhotoView, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(popup, FitWidth, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(popup, FitAll, MF_BYCOMMAND) & MF_CHECKED);
    // These ten items are grayed because the shown photo is in the cloud cache, and that includes
    // copying and saving as well as the ones that change the file.
    for (int id :
        { ShowInExplorer, Rename, Delete, Copy, CopyTarget, SaveAs, Wallpaper, RotateRight, RotateLeft, ChangeAll })
        EXPECT_TRUE(GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    EXPECT_EQ(GetMenuState(popup, MarkImportant, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(popup, UnmarkImportant, MF_BYCOMMAND), static_cast<UINT>(-1));
    DestroyMenu(bar);

    // The current item in the cloud cache grays the slideshow item, not the full screen.
    for (const bool itemCached : { false, true }) {
        SCOPED_TRACE(itemCached);
        m_host.photo.itemInCloudCache = itemCached;
        // Loaded again for each pass, since the earlier popup was changed by preparing it and then
        // destroyed with its bar.
        bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(204));
        popup = GetSubMenu(bar, 0);
        menu.Prepare(popup);
        // The shown photo stays in the cloud cache in both passes and only the current item's flag
        // changes, so that flag alone decides the slideshow item. Masking and comparing with zero
        // turns the bit into a bool that can be compared with the flag.
        EXPECT_EQ((GetMenuState(popup, PhotoSlideShow, MF_BYCOMMAND) & MF_GRAYED) != 0, itemCached);
        EXPECT_FALSE(GetMenuState(popup, PhotoFullScreen, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(bar);
    }

    // The slideshow's menu is prepared while the host still reports the image view in front, so
    // its checked slideshow item does not depend on the window type.
    CSlideViewPopupMenu slide(&m_host);
    bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(205));
    popup = GetSubMenu(bar, 0);
    slide.Prepare(popup);
    EXPECT_TRUE(GetMenuState(popup, PhotoSlideShow, MF_BYCOMMAND) & MF_CHECKED);
    DestroyMenu(bar);
}

} // namespace

} // namespace viewer
