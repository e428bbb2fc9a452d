// The browsing panes inside the running program: the folder tree and the address bar beside
// the thumbnail list, as the user goes from folder to folder.

#include "ViewerAppDriver.h"

#include "core/control/CViewerControl.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "core/frame/MainFrameRules.h"
#include "TempEnv.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "ViewerWindows.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/app/UiTextTable.h"
#include "common/controls/CZPControlBase.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "thumbs/lists/CBaseList.h"
#include "browse/address/CDirInfoView.h"
#include "suite/db/HistoryDb.h"
#include "browse/panes/CPaneHub.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "winreg.h"

#include <gtest/gtest.h>

using namespace suite;

namespace viewer {

using namespace common;

namespace {

namespace fs = std::filesystem;
using viewertest::ViewerAppDriver;

struct Colours {
    int red { 0 };
    int green { 0 };
    int blue { 0 };
};

class BrowsePanesTest : public glimmora::test::TempEnvTest {
protected:
    // Decoding under the sanitizers on a busy machine can take a while; the list is waited for,
    // never assumed.
    static constexpr int kListWaitMs = 30000;

    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
        InstallBrowserPanes(); // as the program's start does
        // An album with a photo of its own and two sub-folders of photos of other colours.
        m_album = tempDir() / "앨범";
        ASSERT_TRUE(thumbstest::WritePhoto(m_album / "표지.jpg", 400, 300, 40, 60, 220));
        ASSERT_TRUE(thumbstest::WritePhoto(m_album / "바다" / "파도 1.jpg", 400, 300, 220, 40, 40));
        ASSERT_TRUE(thumbstest::WritePhoto(m_album / "바다" / "파도 2.jpg", 300, 400, 220, 40, 40));
        ASSERT_TRUE(thumbstest::WritePhoto(m_album / "산" / "봉우리.jpg", 400, 300, 40, 200, 60));
    }
    void TearDown() override
    {
        m_driver.Stop();
        SetBrowserPanesFactory(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    static CFolderTreeCtrl* Tree() { return CPaneHub::GetInstance().GetFolderTree(); }
    static CDirInfoView* Header() { return CPaneHub::GetInstance().GetDirInfoView(); }

    // The photo colours right of the left pane and below the header: what the list shows.
    Colours ListColours() const
    {
        Colours count;
        RECT header {};
        GetWindowRect(Header()->m_hWnd, &header);
        POINT origin { header.left, header.bottom };
        ScreenToClient(m_driver.FrameHwnd(), &origin);
        RECT client {};
        GetClientRect(m_driver.FrameHwnd(), &client);
        for (int y = origin.y; y < client.bottom; y += 2) {
            for (int x = origin.x; x < client.right; x += 2) {
                const uint32_t p = m_driver.Pixel(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                count.red += r > 180 && g < 90 && b < 90;
                count.green += g > 160 && r < 90 && b < 110;
                count.blue += b > 180 && r < 90 && g < 110;
            }
        }
        return count;
    }
    // Waits until the list shows only the colour that `pick` chooses.
    bool ListShows(int Colours::*colour)
    {
        return m_driver.PumpUntil(
            [&] {
                const Colours c = ListColours();
                const int shown = c.*colour;
                return shown > 500 && c.red + c.green + c.blue - shown < shown / 20;
            },
            kListWaitMs);
    }
    // The album: its own blue photo, which neither sub-folder has (their cells may show their
    // first photos, red and green, once those thumbnails are made).
    bool ListShowsAlbum()
    {
        return m_driver.PumpUntil([&] { return ListColours().blue > 500; }, kListWaitMs);
    }
    // The middle of a tree item's label, in screen coordinates, scrolled into view first (as
    // the user would with the wheel).
    static POINT LabelOnScreen(const FolderTreeItem* item)
    {
        Tree()->EnsureVisible(item);
        const RECT label = Tree()->GetItemTextRect(item);
        RECT client {};
        GetClientRect(Tree()->m_hWnd, &client);
        EXPECT_FALSE(IsRectEmpty(&label));
        EXPECT_GE(label.top, client.top) << "scrolled into view";
        EXPECT_LE(label.bottom, client.bottom) << "scrolled into view";
        POINT at { (label.left + label.right) / 2, (label.top + label.bottom) / 2 };
        ClientToScreen(Tree()->m_hWnd, &at);
        return at;
    }
    void ClickScreen(POINT p)
    {
        user::test::MouseMove(p.x, p.y);
        m_driver.PumpUntilIdle();
        user::test::Click();
        m_driver.PumpUntilIdle();
    }
    void Shot(const char* name)
    {
        ASSERT_TRUE(m_driver.KeptScreenshot(tempDir() / name));
    }
    std::u16string U16(const fs::path& path) const { return path.u16string(); }

    MemorySecretStore m_secrets;
    ViewerAppDriver m_driver;
    fs::path m_album;
};

TEST_F(BrowsePanesTest, TheTreeLeadsTheListAndTheAddressBarFollows)
{
    ASSERT_TRUE(m_driver.StartOn(m_album));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCurrentWndType(), kWndBrowser);
    ASSERT_NE(Tree(), nullptr);
    ASSERT_NE(Header(), nullptr);

    // Started on the album: the tree has it selected, the bar names it, the list shows its photo.
    ASSERT_NE(Tree()->GetSelectedItem(), nullptr);
    EXPECT_EQ(Tree()->GetSelectedItem()->path, U16(m_album));
    EXPECT_EQ(Header()->Bar().GetPath(), U16(m_album));
    EXPECT_TRUE(ListShowsAlbum());
    Shot("panes-album.png");

    // A click on "바다" in the tree: its photos in the list, its path in the bar.
    Tree()->Expand(Tree()->GetSelectedItem());
    m_driver.PumpUntilIdle();
    FolderTreeItem* sea = Tree()->FindItemByPath(U16(m_album / "바다"));
    ASSERT_NE(sea, nullptr);
    ClickScreen(LabelOnScreen(sea));
    EXPECT_EQ(Tree()->GetSelectedItem(), sea);
    EXPECT_TRUE(ListShows(&Colours::red));
    EXPECT_EQ(Header()->Bar().GetPath(), U16(m_album / "바다"));
    Shot("panes-sea.png");

    // The arrow key down in the tree: the next folder, "산".
    ASSERT_EQ(GetFocus(), Tree()->m_hWnd);
    m_driver.SendKey(VK_DOWN);
    EXPECT_EQ(Tree()->GetSelectedItem()->path, U16(m_album / "산"));
    EXPECT_TRUE(ListShows(&Colours::green));
    EXPECT_EQ(Header()->Bar().GetPath(), U16(m_album / "산"));

    // Backspace in the list goes up to the album; the tree and the bar follow.
    RECT header {};
    GetWindowRect(Header()->m_hWnd, &header);
    ClickScreen({ header.right - 20, header.bottom + 300 });
    ASSERT_NE(GetFocus(), Tree()->m_hWnd);
    m_driver.SendKey(VK_BACK);
    EXPECT_TRUE(ListShowsAlbum());
    EXPECT_EQ(Tree()->GetSelectedItem()->path, U16(m_album));
    EXPECT_EQ(Header()->Bar().GetPath(), U16(m_album));

    // Backspace in the tree too.
    sea = Tree()->FindItemByPath(U16(m_album / "바다"));
    ASSERT_NE(sea, nullptr);
    ClickScreen(LabelOnScreen(sea));
    EXPECT_EQ(Tree()->GetSelectedItem(), sea);
    ASSERT_TRUE(ListShows(&Colours::red));
    m_driver.SendKey(VK_BACK);
    EXPECT_TRUE(ListShowsAlbum());
    EXPECT_EQ(Tree()->GetSelectedItem()->path, U16(m_album));
}

// A folder's path typed in the address bar shows the folder; a photo's path opens the photo.
// Both are kept in the typed-address records, newest first.
TEST_F(BrowsePanesTest, APathTypedInTheAddressBarIsGoneToAndKeptInTheHistory)
{
    ASSERT_TRUE(m_driver.StartOn(m_album));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Header(), nullptr);
    VBreadCrumbBar& bar = Header()->Bar();
    auto type = [&bar](const fs::path& path) {
        bar.SetEditMode(true);
        const std::u16string text = path.u16string();
        ::SetWindowTextW(bar.EditWindow(), text.c_str());
        ::SendMessageW(bar.EditWindow(), WM_KEYUP, VK_RETURN, 0);
    };

    type(m_album / "산");
    EXPECT_TRUE(ListShows(&Colours::green));
    EXPECT_EQ(Tree()->GetSelectedItem()->path, U16(m_album / "산"));
    EXPECT_EQ(view->GetCurrentWndType(), kWndBrowser);

    type(m_album / "바다" / "파도 2.jpg");
    EXPECT_TRUE(m_driver.PumpUntil([&] { return view->GetCurrentWndType() == kWndImageView; }));

    HistoryDb typed;
    ASSERT_TRUE(typed.Open());
    const std::vector<StoredPath> kept = typed.GetAll();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].path, U16(m_album / "바다" / "파도 2.jpg"));
    EXPECT_EQ(kept[1].path, U16(m_album / "산"));
    typed.Close();
}

// The header names the list's sort key when a command sorts the list, and again at the next
// start, which restores the stored order.
// Tab takes the keyboard round the tree, the list and the address bar (which turns into its
// edit field), Shift+Tab the other way; a name being edited keeps its Tab.
TEST_F(BrowsePanesTest, TabGoesRoundTheTreeTheListAndTheAddressBar)
{
    ASSERT_TRUE(m_driver.StartOn(m_album));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Tree(), nullptr);
    ASSERT_NE(Header(), nullptr);
    CViewerWndBase* browserWnd = view->GetViewerWnd(kWndBrowser, 0);
    IBrowserWnd* browser = browserWnd ? browserWnd->AsBrowser() : nullptr;
    ASSERT_TRUE(browser && browser->GetListObject());
    const HWND tree = Tree()->m_hWnd, list = browser->GetListObject()->GetHwnd(), bar = Header()->Bar().m_hWnd;
    ASSERT_TRUE(ListShowsAlbum());
    const auto inBar = [&] { return GetFocus() && IsChild(bar, GetFocus()); };
    const auto shiftTab = [&] {
        user::test::Key(VK_SHIFT, true);
        m_driver.SendKey(VK_TAB);
        user::test::Key(VK_SHIFT, false);
        m_driver.PumpUntilIdle();
    };

    SetFocus(tree);
    m_driver.SendKey(VK_TAB);
    EXPECT_EQ(GetFocus(), list);
    m_driver.SendKey(VK_TAB);
    ASSERT_TRUE(inBar()) << "the address bar's edit field has the keyboard";
    EXPECT_TRUE(Header()->Bar().IsEditMode());
    m_driver.SendKey(VK_TAB);
    EXPECT_EQ(GetFocus(), tree);
    EXPECT_FALSE(Header()->Bar().IsEditMode()) << "the bar is a path again";
    shiftTab();
    EXPECT_TRUE(inBar());
    shiftTab();
    EXPECT_EQ(GetFocus(), list);
    shiftTab();
    EXPECT_EQ(GetFocus(), tree);

    // The tree's own name edit keeps Tab.
    m_driver.SendKey(VK_F2);
    ASSERT_TRUE(Tree()->IsRenaming());
    const HWND edit = GetFocus();
    ASSERT_TRUE(IsChild(tree, edit));
    m_driver.SendKey(VK_TAB);
    EXPECT_TRUE(GetFocus() != list && !inBar());
    m_driver.SendKey(VK_ESCAPE);
}

// Ctrl+N in the list makes "새 폴더" and puts it straight into the list's in-place rename,
// selected, once the list shows it.
TEST_F(BrowsePanesTest, ANewFolderInTheListGoesStraightIntoRenaming)
{
    ASSERT_TRUE(m_driver.StartOn(m_album));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    CViewerWndBase* browserWnd = view->GetViewerWnd(kWndBrowser, 0);
    IBrowserWnd* browser = browserWnd ? browserWnd->AsBrowser() : nullptr;
    ASSERT_TRUE(browser);
    auto* list = dynamic_cast<CBaseList*>(browser->GetListObject());
    ASSERT_TRUE(list);
    ASSERT_TRUE(ListShowsAlbum());
    SetFocus(list->GetHwnd());
    user::test::Key(VK_CONTROL, true);
    m_driver.SendKey('N');
    user::test::Key(VK_CONTROL, false);
    EXPECT_TRUE(fs::is_directory(m_album / "새 폴더"));
    ASSERT_TRUE(m_driver.PumpUntil([&] { return list->IsRenaming() != 0; })) << "no rename edit";
    const auto selected = list->GetSelectedContents();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(std::u16string(selected.front()->GetName()), u"새 폴더");
    m_driver.SendKey(VK_ESCAPE);
}

TEST_F(BrowsePanesTest, TheHeaderNamesTheListsSortKeyAfterASortAndAtTheNextStart)
{
    ASSERT_TRUE(m_driver.StartOn(m_album));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(Header(), nullptr);
    EXPECT_EQ(Header()->SortCaption(), u"이름순");
    struct Case {
        int key;
        int ascending;
        const char16_t* caption;
    } const cases[]
        = { { 3, 1, u"날짜순" }, { 2, 0, u"크기순" }, { 1, 1, u"형식순" }, { 0, 1, u"이름순" }, { 3, 0, u"날짜순" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        view->GetViewerControl()->SortExplorerList(c.key, c.ascending);
        EXPECT_EQ(Header()->SortCaption(), c.caption);
    }
    m_driver.Stop();

    ViewerAppDriver again;
    ASSERT_TRUE(again.StartOn(m_album));
    ASSERT_NE(Header(), nullptr);
    EXPECT_EQ(Header()->SortCaption(), u"날짜순");
    again.Stop();
}

// The header's sort button shows the program's sort menu under it, marked from the list; a
// choice sent back to the header sorts the list and names the caption.
TEST_F(BrowsePanesTest, TheHeadersSortButtonShowsTheProgramsSortMenu)
{
    ASSERT_TRUE(m_driver.StartOn(m_album));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    CDirInfoView* header = Header();
    ASSERT_NE(header, nullptr);
    view->GetViewerControl()->SortExplorerList(3, 0);
    std::vector<UINT> ids;
    std::vector<UINT> checked;
    RECT menuRect {};
    const bool shown = m_driver.RunMenu(
        header->m_hWnd,
        [&] { SendMessageW(header->m_hWnd, WM_COMMAND, MAKEWPARAM(CDirInfoView::kIdSort, BN_CLICKED), 0); },
        [&](HWND popup, HMENU menu) {
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                const UINT id = GetMenuItemID(menu, i);
                ids.push_back(id);
                if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED)
                    checked.push_back(id);
            }
            GetWindowRect(popup, &menuRect);
        },
        0);
    ASSERT_TRUE(shown);
    EXPECT_EQ(ids, (std::vector<UINT> { 32830, 32831, 32832, 32835, 0, 32955, 32956 }));
    EXPECT_EQ(checked, (std::vector<UINT> { 32832, 32956 }));
    RECT button {};
    GetWindowRect(header->ButtonWindow(CDirInfoView::kIdSort), &button);
    EXPECT_EQ(menuRect.left, button.left);
    EXPECT_EQ(menuRect.top, button.bottom);

    // Size, in the folder's direction.
    SendMessageW(header->m_hWnd, WM_COMMAND, MAKEWPARAM(32835, 0), 0);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(header->SortCaption(), u"크기순");
    IBrowserWnd* browser = view->GetViewerWnd(kWndBrowser, 0)->AsBrowser();
    ASSERT_NE(browser, nullptr);
    auto folder = browser->GetListObject()->GetCurrentFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetSortKey(), 2);
    EXPECT_FALSE(folder->IsSortAscending());
}

// A collection list shows in the address bar as its name; a folder chosen in the tree while it
// shows brings the folder list back, and the history holds the collection as a step.
TEST_F(BrowsePanesTest, ACollectionIsNamedInTheBarAndATreeFolderBringsTheFolderListBack)
{
    ASSERT_TRUE(m_driver.StartOn(m_album));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    IBrowserWnd* browser = view->GetViewerWnd(kWndBrowser, 0)->AsBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(ListShowsAlbum());
    const std::u16string recent = UiTextTable::GetInstance()->GetText(u"DIRINFOVIEW_RECENT_TEXT");
    ASSERT_FALSE(recent.empty());

    ControlBaseBroadcast(view->GetViewerControl(), kSetViewStyle, kListRecent);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(browser->GetViewStyle(), kListRecent);
    EXPECT_EQ(Header()->Bar().GetPath(), recent);
    EXPECT_FALSE(IsWindowEnabled(Header()->Bar().m_hWnd)) << "a plain item";
    Shot("panes-recent.png");

    Tree()->Expand(Tree()->GetSelectedItem());
    m_driver.PumpUntilIdle();
    FolderTreeItem* sea = Tree()->FindItemByPath(U16(m_album / "바다"));
    ASSERT_NE(sea, nullptr);
    ClickScreen(LabelOnScreen(sea));
    EXPECT_EQ(browser->GetViewStyle(), kListLocal);
    EXPECT_TRUE(ListShows(&Colours::red));
    EXPECT_EQ(Header()->Bar().GetPath(), U16(m_album / "바다"));

    // Back: the collection again, kept as its own list.
    ClickScreen([] {
        RECT r {};
        GetWindowRect(Header()->ButtonWindow(CDirInfoView::kIdBack), &r);
        return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }());
    EXPECT_EQ(browser->GetViewStyle(), kListRecent);
    EXPECT_EQ(Header()->Bar().GetPath(), recent);
}

// The viewer's main window refreshes the basket on every edit-list notice, also while its
// browser has no panes yet or has let them go.
TEST(BrowserPanesRefresh, WithoutPanesTheBasketRefreshMakesAndTouchesNothing)
{
    CFolderTreeCtrl* treeBefore = CPaneHub::GetInstance().GetFolderTree();
    CDirInfoView* headerBefore = CPaneHub::GetInstance().GetDirInfoView();
    std::unique_ptr<IBrowserPanes> panes = MakeBrowserPanes();
    panes->RefreshBasket();
    EXPECT_EQ(panes->GetHeader(), nullptr) << "no panes made by the refresh";
    panes->Destroy();
    panes->RefreshBasket();
    EXPECT_EQ(panes->GetHeader(), nullptr);
    EXPECT_EQ(CPaneHub::GetInstance().GetFolderTree(), treeBefore);
    EXPECT_EQ(CPaneHub::GetInstance().GetDirInfoView(), headerBefore);
}

} // namespace

} // namespace viewer
