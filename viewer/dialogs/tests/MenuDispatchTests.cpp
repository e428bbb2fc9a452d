#include "DialogsTestSupport.h"
#include "MenuTestSupport.h"

#include "dialogs/menus/BrowserMenus.h"
#include "dialogs/menus/ImageViewPopupMenus.h"
#include "dialogs/menus/MenuIds.h"
#include "dialogs/menus/ViewerMenuResources.h"

#include "core/commands/ViewerCommandIds.h"
#include "libloaderapi.h"
#include "winuser.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace MenuId;
using Log = std::vector<std::string>;

std::string RaiseOf(int command, const std::string& args = "")
{
    return "raise " + std::to_string(command) + (args.empty() ? "" : " " + args);
}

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

    CStoviaImageListMenu cloud(&host);
    host.log.clear();
    cloud.DispatchCommand(StyleThumbs);
    EXPECT_EQ(host.log, (Log { RaiseOf(kShowName, "0"), RaiseOf(kSetViewStyle, "32939") }));
    host.log.clear();
    cloud.DispatchCommand(SortUpload);
    EXPECT_EQ(host.log, Log { RaiseOf(kSortExplorerList, "7 1") });
}

TEST(MenuDispatch, GrayedCommandsDoNotRun)
{
    RecordingMenuHost host;
    host.selectionClass = 4; // a folder and a photo
    host.list.hasFirstSelected = true;
    host.list.firstCanMove = host.list.firstCanDelete = host.list.firstCanRename = true;
    CImageListMenu menu(&host);
    for (int id : { ImageView, FullScreen, SlideShow, Rename })
        menu.DispatchCommand(id);
    EXPECT_TRUE(host.log.empty());
    menu.DispatchCommand(Delete);
    EXPECT_EQ(host.log, Log { RaiseOf(kDeleteContent) });

    // The cloud list never renames.
    host.selectionClass = 2;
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
    EXPECT_EQ(host.log,
        (Log { "login", "click 0 12", RaiseOf(kImportPhoto), "click 0 14", RaiseOf(kThumbMaximize, "0"), "help" }));

    host.log.clear();
    host.program.shownFolderIsArchive = true;
    menu.DispatchCommand(NewFolder);
    menu.DispatchCommand(Print);
    EXPECT_TRUE(host.log.empty()) << "an archive has no new folder and no printing";

    CImageViewMenu imageMenu(&host);
    host.program.shownFolderIsArchive = false;
    imageMenu.DispatchCommand(NewFolder);
    EXPECT_TRUE(host.log.empty());
}

TEST(MenuDispatch, PreparedMenusShowOneLoginItemAndGrayTheDisabledIds)
{
    RegisterViewerMenus();
    RecordingMenuHost host;
    host.program.shownFolderIsArchive = true;
    CExplorerMenu menu(&host);
    for (const bool loggedIn : { false, true }) {
        SCOPED_TRACE(loggedIn);
        host.loggedIn = loggedIn;
        HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(200));
        HMENU popup = GetSubMenu(bar, 0);
        menu.PrepareMenu(popup);
        EXPECT_EQ(GetMenuState(popup, Login, MF_BYCOMMAND) != static_cast<UINT>(-1), !loggedIn);
        EXPECT_EQ(GetMenuState(popup, Logout, MF_BYCOMMAND) != static_cast<UINT>(-1), loggedIn);
        EXPECT_TRUE(GetMenuState(popup, NewFolder, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_TRUE(GetMenuState(popup, Print, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_FALSE(GetMenuState(popup, Settings, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(bar);
    }
}

bool Present(HMENU menu, int id)
{
    return GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) != static_cast<UINT>(-1);
}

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
        EXPECT_EQ(GetMenuItemCount(popup), 23); // 24 items in the resource
        DestroyMenu(bar);
    }
}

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
    const int items[] = { StyleThumbs, StyleThumbsNames, SortName, SortType, SortDate, SortSize, SortShotDate,
        SortUpload };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cloud << " " << c.viewStyle << " " << c.sortKind);
        RecordingMenuHost host;
        host.selectionClass = 7;
        host.list.viewStyle = c.viewStyle;
        host.list.showNames = c.showNames;
        host.list.sortKind = c.sortKind;
        CImageListMenu local(&host);
        CStoviaImageListMenu cloud(&host);
        HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(202));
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
    host.selectionClass = 2;
    host.list.viewStyle = StyleThumbs;
    host.list.sortKind = 0;
    CImageListMenu menu(&host);
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(202));
    HMENU popup = GetSubMenu(bar, 1);
    menu.PrepareMenu(popup);
    EXPECT_FALSE(Checked(popup, StyleThumbs));
    EXPECT_FALSE(Checked(popup, SortName));
    DestroyMenu(bar);
}

TEST(MenuDispatch, TheMenuSetFollowsTheWindowInFront)
{
    RecordingMenuHost host;
    CExplorerMenuSet set(&host);
    EXPECT_EQ(set.GetTarget(), nullptr);
    set.SetMode(0);
    ASSERT_NE(set.GetAccelerator(), nullptr);
    EXPECT_EQ(set.GetAccelerator()->GetTarget(), set.GetTarget());
    CBaseMenu* browser = set.GetTarget();
    set.SetMode(1);
    EXPECT_NE(set.GetTarget(), browser);
    EXPECT_EQ(set.GetAccelerator(), nullptr);
    set.SetMode(5);
    EXPECT_EQ(set.GetMode(), 5);
    EXPECT_NE(set.GetTarget(), nullptr) << "other modes keep the menu";
}

class PhotoMenuTest : public DialogsRegistryTest {
protected:
    void SetUp() override
    {
        DialogsRegistryTest::SetUp();
        m_settings.Load();
        m_host.settings = &m_settings;
        m_settings.OnRegDataChanged.Hook([this](int id) { m_events.push_back(id); });
    }

    CZPRegData m_settings;
    RecordingPhotoHost m_host;
    std::vector<int> m_events;
};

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

TEST_F(PhotoMenuTest, LockingAndReleasingTheZoom)
{
    m_host.zoom = { 2, 1.5, 3, 0.755 };
    CImageViewPopupMenu menu(&m_host);
    menu.DispatchCommand(ZoomLock);
    EXPECT_EQ(m_settings.GetLockShowingPhoto(), 1);
    EXPECT_EQ(m_settings.GetZoomModeLeftPhoto(), -6);
    EXPECT_EQ(m_settings.GetZoomLeftPhoto(), 150);
    EXPECT_EQ(m_settings.GetZoomModeRightPhoto(), -6);
    EXPECT_EQ(m_settings.GetZoomRightPhoto(), 75) << "truncated";
    EXPECT_EQ(m_events, (std::vector<int> { 27, 26 }));
    menu.DispatchCommand(ZoomLock);
    EXPECT_EQ(m_settings.GetLockShowingPhoto(), 0);
    EXPECT_EQ(m_settings.GetZoomModeLeftPhoto(), 2);
    EXPECT_EQ(m_settings.GetZoomModeRightPhoto(), 3);
    EXPECT_EQ(m_host.log, (Log { "zoom 150", "zoom 150" }));
}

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
    set.DispatchCommand(TwoPhotos);
    EXPECT_EQ(m_settings.GetShowTwoPhoto(), 1);
    EXPECT_EQ(m_events.back(), 48);
}

TEST_F(PhotoMenuTest, PreparedPhotoMenusShowTheWindowsState)
{
    RegisterViewerMenus();
    m_host.wndType = 1;
    m_host.fitItem = FitWidth;
    m_host.photo.inCloudCache = true;
    m_host.photo.hasCurrentItem = true;
    m_host.photo.itemImportant = true;
    CImageViewPopupMenu menu(&m_host);
    HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(204));
    HMENU popup = GetSubMenu(bar, 0);
    menu.Prepare(popup);
    EXPECT_TRUE(GetMenuState(popup, PhotoView, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(popup, FitWidth, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(popup, FitAll, MF_BYCOMMAND) & MF_CHECKED);
    for (int id :
        { ShowInExplorer, Rename, Delete, Copy, CopyTarget, SaveAs, Wallpaper, RotateRight, RotateLeft, ChangeAll })
        EXPECT_TRUE(GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) << id;
    EXPECT_EQ(GetMenuState(popup, MarkImportant, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_NE(GetMenuState(popup, UnmarkImportant, MF_BYCOMMAND), static_cast<UINT>(-1));
    DestroyMenu(bar);

    CSlideViewPopupMenu slide(&m_host);
    bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(205));
    popup = GetSubMenu(bar, 0);
    slide.Prepare(popup);
    EXPECT_TRUE(GetMenuState(popup, PhotoSlideShow, MF_BYCOMMAND) & MF_CHECKED);
    DestroyMenu(bar);
}

} // namespace
