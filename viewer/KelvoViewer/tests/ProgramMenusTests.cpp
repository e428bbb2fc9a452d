// The right-click menus of the photo view and the folder tree inside the program, as a user
// opens them with the mouse and chooses with a key, and the tree's keys.

#include "ViewerAppDriver.h"
#include "FakeFileManager.h"
#include "FakeXdgOpen.h"
#include "PrivateSessionBus.h"
#include "PhotoRecords.h"
#include "ProgramMenus.h"
#include "winutf.h"
#include "account/AccountSettings.h"
#include "browse/basket/BasketStore.h"
#include "common/registry/CRegistry.h"
#include "core/frame/CMainFrame.h"
#include "core/control/CViewerControl.h"
#include "core/view/CViewerView.h"
#include "core/view/IImageViewContent.h"
#include "suitelists/CZPClipboardUtil.h"
#include "core/view/IBrowserWnd.h"
#include "TempEnv.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/menus/MenuIds.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "ViewerWindows.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "userscreen.h"
#include "atlimage.h"
#include "browse/bookmarks/CBookMarkView.h"
#include "browse/panes/CPaneHub.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "common/settings/CZPRegData.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/window/CImageViewWnd.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "shbrowse.h"
#include "shlwapi.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "winreg.h"
#include "winusermenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace viewer {

using namespace common;

using namespace suitelists;

namespace {

namespace fs = std::filesystem;

class ProgramMenusTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
        InstallBrowserPanes(); // as the program's start does
        SetClickCodeSender([this](int kind, int entry) { m_clicks.emplace_back(kind, entry); });
    }
    void TearDown() override
    {
        m_driver.Stop();
        SetClickCodeSender({});
        SetBrowserPanesFactory(nullptr);
        SetUpdateCheck(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    // The menu shown is kept as a picture when GLIMMORA_SHOT_KEEP names a folder.
    bool RunMenu(HWND owner, const std::function<void()>& open, const std::function<void(HMENU)>& look, int key,
        const char* shot = nullptr)
    {
        return m_driver.RunMenu(
            owner, open,
            [&](HWND popup, HMENU menu) {
                look(menu);
                if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"); keep && shot)
                    user::WriteWindowPng(popup, (fs::path(keep) / shot).string());
            },
            key);
    }

    void RightClickAt(HWND window, POINT at)
    {
        ClientToScreen(window, &at);
        user::test::MouseMove(at.x, at.y);
        user::test::MouseButton(VK_RBUTTON, true);
        user::test::MouseButton(VK_RBUTTON, false);
    }

    // The photo of the image view opened from the list's first cell.
    CImageViewWnd* OpenFirstPhoto()
    {
        CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
        m_driver.SendKey(VK_HOME);
        m_driver.SendKey(VK_RETURN);
        auto* window = dynamic_cast<CImageViewWnd*>(view->GetViewerWnd(kWndImageView, 0));
        if (!window)
            return nullptr;
        const bool shown = m_driver.PumpUntil([&] {
            CZPVImagePageView* page = window->GetPageView();
            CZPVImageObj* image = page && page->MainLayer() ? page->MainLayer()->GetImageObject() : nullptr;
            return image && image->HasPhoto();
        });
        m_driver.PumpUntilIdle();
        return shown && view->GetCurrentWndType() == kWndImageView ? window : nullptr;
    }

    bool Clicked(int kind, int entry) const
    {
        return std::find(m_clicks.begin(), m_clicks.end(), std::make_pair(kind, entry)) != m_clicks.end();
    }

    IBaseList* Items() const
    {
        CViewerWndBase* window = CViewerApplication::GetInstance()->GetViewerView()->GetViewerWnd(kWndBrowser, 0);
        IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
        return browser ? browser->GetListObject() : nullptr;
    }
    // The list's menu at a point of its client area; `key` chooses in it.
    bool ListMenu(POINT at, int key, std::vector<UINT>* states = nullptr, std::vector<UINT> ids = {})
    {
        IBaseList* items = Items();
        if (!items)
            return false;
        // The list's menu belongs to the frame, which hands the choice back to it.
        return RunMenu(
            m_driver.FrameHwnd(), [&] { RightClickAt(items->GetHwnd(), at); },
            [&](HMENU menu) {
                for (UINT id : ids)
                    if (states)
                        states->push_back(GetMenuState(menu, id, MF_BYCOMMAND));
            },
            key, "list-menu.png");
    }

    viewertest::ViewerAppDriver m_driver;
    MemorySecretStore m_secrets;
    std::vector<std::pair<int, int>> m_clicks;
};

// The photo the image view holds, as it shows it.
SIZE ShownSize(CImageViewWnd* window)
{
    CZPVImagePageView* page = window ? window->GetPageView() : nullptr;
    CZPVImageObj* image = page && page->MainLayer() ? page->MainLayer()->GetImageObject() : nullptr;
    return image ? SIZE { image->PhotoWidth(), image->PhotoHeight() } : SIZE {};
}

// `pixel` is a COLORREF (red in the low byte).
bool Near(uint32_t pixel, int r, int g, int b, int tolerance)
{
    return std::abs(static_cast<int>(GetRValue(pixel)) - r) < tolerance
        && std::abs(static_cast<int>(GetGValue(pixel)) - g) < tolerance
        && std::abs(static_cast<int>(GetBValue(pixel)) - b) < tolerance;
}

// Along the page's middle row: how many pixels of the photo's colour, and how many of its
// dark stripe right after them.
std::pair<int, int> MiddleRow(HWND page, const fs::path& png, int r, int g, int b)
{
    CImage shot;
    if (!user::WriteWindowPng(page, png.string()) || shot.Load(win32::FromUtf8(png.string()).c_str()) != S_OK)
        return {};
    const int y = shot.GetHeight() / 2;
    int x = 0;
    while (x < shot.GetWidth() && !Near(shot.GetPixel(x, y), r, g, b, 24))
        ++x;
    int colour = 0;
    for (; x < shot.GetWidth() && Near(shot.GetPixel(x, y), r, g, b, 24); ++x)
        ++colour;
    // The page around the photo (30, 32, 38) is a lighter grey than the stripe.
    auto dark = [](uint32_t pixel) { return GetRValue(pixel) < 28 && GetGValue(pixel) < 28 && GetBValue(pixel) < 28; };
    int stripe = 0;
    for (; x < shot.GetWidth() && dark(shot.GetPixel(x, y)); ++x)
        ++stripe;
    return { colour, stripe };
}

TEST_F(ProgramMenusTest, ARightClickOnThePhotoShowsItsMenuAndRotateTurnsThePhoto)
{
    const fs::path folder = tempDir() / "회전 사진";
    const fs::path photo = folder / "가로 사진.jpg";
    ASSERT_TRUE(thumbstest::WritePhoto(photo, 240, 160, 220, 40, 40));
    ASSERT_TRUE(m_driver.StartOn(folder));
    CImageViewWnd* window = OpenFirstPhoto();
    ASSERT_NE(window, nullptr);
    CZPVImagePageView* page = window->GetPageView();
    RECT client {};
    ::GetClientRect(page->m_hWnd, &client);

    // Before: the stripe lies along the top, the middle row is the photo's colour only.
    EXPECT_EQ(MiddleRow(page->m_hWnd, tempDir() / "before.png", 220, 40, 40).second, 0);
    std::vector<UINT> states;
    const bool shown = RunMenu(
        page->m_hWnd,
        [&] {
            RightClickAt(page->m_hWnd, { client.right / 2, client.bottom / 2 });
        },
        [&](HMENU menu) {
            for (UINT id : { 32792u, 32791u, 32777u, 32787u, 32871u, 32873u })
                states.push_back(GetMenuState(menu, id, MF_BYCOMMAND));
        },
        'R', "photo-menu.png");
    ASSERT_TRUE(shown) << "the photo menu at the click";
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states[0] & MF_GRAYED, 0u) << "rotate right";
    EXPECT_EQ(states[1] & MF_GRAYED, 0u) << "rotate left";
    EXPECT_NE(states[2] & MF_GRAYED, 0u) << "rename: no rename dialog in this build";
    EXPECT_NE(states[3] & MF_GRAYED, 0u) << "cut: the image view grays it";
    EXPECT_NE(states[4] & MF_GRAYED, 0u) << "the view the window already is";
    EXPECT_EQ(states[5] & MF_GRAYED, 0u) << "full screen";

    // "오른쪽으로 회전(&R)" turned the photo: upright now, its dark top on the right; the
    // click was counted.
    ASSERT_TRUE(m_driver.PumpUntil([&] { return ShownSize(window).cx == 160; }));
    m_driver.PumpUntilIdle();
    EXPECT_EQ(ShownSize(window).cy, 240);
    const auto [red, stripe] = MiddleRow(page->m_hWnd, tempDir() / "turned.png", 220, 40, 40);
    EXPECT_GT(red, 100);
    EXPECT_GE(stripe, 15) << "the stripe of the top stands right of the photo";
    EXPECT_LE(stripe, 25);
    EXPECT_TRUE(Clicked(6, 11));
    if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
        fs::copy_file(
            tempDir() / "turned.png", fs::path(keep) / "photo-turned.png", fs::copy_options::overwrite_existing);
}

TEST_F(ProgramMenusTest, AGrayedPhotoMenuItemDoesNothingAndAChosenOneActs)
{
    const fs::path folder = tempDir() / "메뉴";
    const fs::path photo = folder / "사진.jpg";
    ASSERT_TRUE(thumbstest::WritePhoto(photo, 240, 160, 40, 200, 60));
    ASSERT_TRUE(m_driver.StartOn(folder));
    CImageViewWnd* window = OpenFirstPhoto();
    ASSERT_NE(window, nullptr);
    HWND page = window->GetPageView()->m_hWnd;
    CZPRegData& settings = CViewerApplication::GetInstance()->GetViewerView()->GetViewerModel()->GetSettings();

    // Commands of grayed items sent straight to the page (as a stale menu or a key would).
    struct Case {
        const char* name;
        int id;
        std::pair<int, int> click; // counted when the item runs
    };
    const Case grayed[] = {
        { "rename", 32777, { 6, 3 } },
        { "batch format", 32796, { 6, 14 } },
        { "slideshow", 32872, { 6, 1 } },
    };
    for (const Case& c : grayed) {
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        m_driver.PumpUntilIdle();
        EXPECT_FALSE(Clicked(c.click.first, c.click.second)) << c.name;
    }
    // Cut is grayed by the image view itself; the file stays where it is and uncut.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(32787, 0), 0);
    m_driver.PumpUntilIdle();
    EXPECT_TRUE(fs::exists(photo));
    EXPECT_EQ(ShownSize(window).cx, 240);

    // An enabled item acts: "화면높이에 맞춤(&H)" chosen in the menu stores fit rule 3.
    settings.SetHowToFitShowingPhoto(0, 1);
    RECT client {};
    ::GetClientRect(page, &client);
    ASSERT_TRUE(RunMenu(
        page,
        [&] {
            RightClickAt(page, { client.right / 3, client.bottom / 3 });
        },
        [](HMENU) {}, 'H'));
    EXPECT_EQ(settings.GetHowToFitShowingPhoto(), 3);
    // Escape closes the menu and nothing runs.
    m_clicks.clear();
    ASSERT_TRUE(RunMenu(
        page,
        [&] {
            RightClickAt(page, { client.right / 3, client.bottom / 3 });
        },
        [](HMENU) {}, 0));
    EXPECT_TRUE(m_clicks.empty());
    EXPECT_EQ(ShownSize(window).cx, 240);
}

// Help and the basket are the program menu's and the list's own items, with their keys.
TEST_F(ProgramMenusTest, F1OpensTheHelpPageAndCtrl1PutsTheSelectedPhotoInTheBasket)
{
    const fs::path folder = tempDir() / "도움말";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "사진.jpg", 120, 90, 40, 200, 60));
    ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER)
                    .WriteString(account::settings::kSettingsKey, account::settings::kIdServiceValue,
                        u"https://help.test:8443"));
    FakeXdgOpen browser(tempDir());
    InstallPhotoRecords(); // as the program's services do
    struct Records {
        viewertest::ViewerAppDriver& driver;
        ~Records()
        {
            driver.Stop();
            RemovePhotoRecords();
        }
    } records { m_driver };
    ASSERT_TRUE(m_driver.StartOn(folder));

    m_driver.SendKey(VK_F1);
    EXPECT_EQ(browser.Opened(), "https://help.test:8443/ops/step2/faq.tessaly?parentId=13069&depth=2\n");

    IBasketStore* basket = GetBasketStore();
    ASSERT_NE(basket, nullptr);
    ASSERT_TRUE(basket->GetEditablePaths().empty());
    m_driver.SendKey(VK_HOME);
    user::test::Key(VK_CONTROL, true);
    m_driver.SendKey('1');
    user::test::Key(VK_CONTROL, false);
    m_driver.PumpUntilIdle();
    const std::vector<std::u16string> kept = basket->GetEditablePaths();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(fs::path(win32::ToUtf8(kept[0])).filename(), fs::path("사진.jpg"));

    // Both items are offered in their menus.
    EXPECT_TRUE(CProgramMenus::IsAvailable(32814));
    EXPECT_TRUE(CProgramMenus::IsAvailable(32977));
    EXPECT_TRUE(CProgramMenus::IsAvailable(32798));
}

// On a real display the keys of Ctrl+C may all be typed before the program reads the first of
// them: Ctrl counts as it was when C went down, not as it is when the message is read.
TEST_F(ProgramMenusTest, CtrlCountsAsItWasWhenTheKeyWentDown)
{
    const fs::path folder = tempDir() / "빠른 키";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "사진.jpg", 120, 90, 220, 40, 40));
    ASSERT_TRUE(m_driver.StartOn(folder));
    m_driver.SendKey(VK_HOME);
    const auto typedAtOnce = [&](int key) {
        user::test::Key(VK_CONTROL, true);
        user::test::Key(key, true);
        user::test::Key(key, false);
        user::test::Key(VK_CONTROL, false);
        m_driver.PumpUntilIdle();
    };
    typedAtOnce('C');
    std::vector<std::u16string> copied;
    CZPClipboardUtil::GetFiles(nullptr, copied);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(win32::NativePath(copied[0]), (folder / "사진.jpg").string());
    CZPClipboardUtil::Clear(nullptr); // the clipboard is the process's: the next test finds it empty
}

class ProgramTreeMenuTest : public ProgramMenusTest {
protected:
    CFolderTreeCtrl* Tree() { return CPaneHub::GetInstance().GetFolderTree(); }
    HWND ListWindow()
    {
        CViewerWndBase* window = CViewerApplication::GetInstance()->GetViewerView()->GetViewerWnd(kWndBrowser, 0);
        IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
        IBaseList* list = browser ? browser->GetListObject() : nullptr;
        return list ? list->GetHwnd() : nullptr;
    }

    // Selects the folder in the tree and right-clicks its label; `key` chooses in the menu.
    bool TreeMenu(const fs::path& folder, int key, std::vector<UINT>* states = nullptr,
        std::vector<UINT> ids = { 32779u, 32787u, 32788u, 32789u, 32777u, 32798u })
    {
        CFolderTreeCtrl* tree = Tree();
        if (!tree || !tree->SelectPath(win32::FromUtf8(folder.string()), 1))
            return false;
        m_driver.PumpUntilIdle();
        const FolderTreeItem* item = tree->FindItemByPath(win32::FromUtf8(folder.string()));
        if (!item || tree->GetSelectedItem() != item)
            return false;
        tree->EnsureVisible(item);
        const RECT label = tree->GetItemTextRect(item);
        const POINT at { (label.left + label.right) / 2, (label.top + label.bottom) / 2 };
        return RunMenu(
            tree->m_hWnd, [&] { RightClickAt(tree->m_hWnd, at); },
            [&](HMENU menu) {
                if (states) {
                    for (UINT id : ids)
                        states->push_back(GetMenuState(menu, id, MF_BYCOMMAND));
                }
            },
            key, "tree-menu.png");
    }
};

TEST_F(ProgramTreeMenuTest, CopyAFolderFromTheTreeMenuAndPasteItIntoAnother)
{
    const fs::path root = tempDir() / "나무";
    ASSERT_TRUE(thumbstest::WritePhoto(root / "여행" / "첫째.jpg", 120, 90, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(root / "여행" / "둘째.jpg", 120, 90, 40, 60, 220));
    fs::create_directories(root / "보관");
    ASSERT_TRUE(m_driver.StartOn(root / "여행"));
    ASSERT_NE(Tree(), nullptr);

    std::vector<UINT> states;
    ASSERT_TRUE(TreeMenu(root / "여행", 'C', &states)) << "the tree's menu at its folder";
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states[0] & MF_GRAYED, 0u) << "delete";
    EXPECT_EQ(states[1] & MF_GRAYED, 0u) << "cut";
    EXPECT_EQ(states[2] & MF_GRAYED, 0u) << "copy";
    EXPECT_NE(states[3] & MF_GRAYED, 0u) << "paste with an empty clipboard";
    EXPECT_EQ(states[4] & MF_GRAYED, 0u) << "rename: the tree's own";
    EXPECT_EQ(states[5] & MF_GRAYED, 0u) << "refresh: the tree's own";

    states.clear();
    ASSERT_TRUE(TreeMenu(root / "보관", 'P', &states));
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states[3] & MF_GRAYED, 0u) << "paste once a folder was copied";
    EXPECT_TRUE(fs::exists(root / "보관" / "여행" / "첫째.jpg"));
    EXPECT_TRUE(fs::exists(root / "보관" / "여행" / "둘째.jpg"));
    EXPECT_TRUE(fs::exists(root / "여행" / "첫째.jpg")) << "a copy leaves the source";
    // The tree shows the pasted folder under its new parent.
    EXPECT_NE(Tree()->FindItemByPath(win32::FromUtf8((root / "보관" / "여행").string())), nullptr);
}

TEST_F(ProgramTreeMenuTest, AFolderIsOfferedAsABookmarkOnlyUntilItIsOne)
{
    const fs::path root = tempDir() / "책갈피";
    ASSERT_TRUE(thumbstest::WritePhoto(root / "바다" / "사진.jpg", 120, 90, 220, 40, 40));
    ASSERT_TRUE(m_driver.StartOn(root / "바다"));
    CBookMarkView* bookmarks = CPaneHub::GetInstance().GetBookmarkList();
    ASSERT_NE(bookmarks, nullptr);
    const std::u16string path = win32::FromUtf8((root / "바다").string());
    ASSERT_FALSE(bookmarks->HasPath(path));

    std::vector<UINT> states;
    ASSERT_TRUE(TreeMenu(root / "바다", 'B', &states, { 32820u }));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0] & MF_GRAYED, 0u) << "not a bookmark yet";
    EXPECT_TRUE(bookmarks->HasPath(path)) << "chosen: added";

    states.clear();
    ASSERT_TRUE(TreeMenu(root / "바다", 0, &states, { 32820u }));
    ASSERT_EQ(states.size(), 1u);
    EXPECT_NE(states[0] & MF_GRAYED, 0u) << "a bookmark already";
}

// Only a folder is offered; a file, a missing path, Computer (no path) and no item are not.
TEST(ProgramTreeMenuRules, OnlyAFolderMayBecomeABookmark)
{
    glimmora::test::ScopedTempEnv env;
    const fs::path folder = env.tempDir() / "책갈피";
    glimmora::test::WriteFile(folder / "a.jpg", "jpg");
    struct Case {
        const char* name;
        std::u16string path;
        bool blocked;
    };
    const Case cases[] = {
        { "a folder", win32::FromUtf8(folder.string()), false },
        { "a file", win32::FromUtf8((folder / "a.jpg").string()), true },
        { "a missing path", win32::FromUtf8((folder / "gone").string()), true },
        { "no path", u"", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FolderTreeItem item;
        item.path = c.path;
        EXPECT_EQ(CProgramMenus::IsBookmarkAddBlocked(&item), c.blocked);
    }
    EXPECT_TRUE(CProgramMenus::IsBookmarkAddBlocked(nullptr));
}

TEST_F(ProgramTreeMenuTest, CutAndPasteMovesTheFolderAndTheTreeKeysAct)
{
    const fs::path root = tempDir() / "옮김";
    ASSERT_TRUE(thumbstest::WritePhoto(root / "원래" / "사진.jpg", 120, 90, 220, 40, 40));
    fs::create_directories(root / "새 자리");
    fs::create_directories(root / "지울 것");
    fs::create_directories(fs::path(std::getenv("HOME")) / "Desktop");
    ASSERT_TRUE(m_driver.StartOn(root / "원래"));
    CFolderTreeCtrl* tree = Tree();
    ASSERT_NE(tree, nullptr);

    ASSERT_TRUE(TreeMenu(root / "원래", 'T'));
    ASSERT_TRUE(TreeMenu(root / "새 자리", 'P'));
    EXPECT_TRUE(fs::exists(root / "새 자리" / "원래" / "사진.jpg"));
    EXPECT_FALSE(fs::exists(root / "원래")) << "a cut moves";

    // Delete on the tree sends its own selected folder to the trash, not the list's photos.
    ASSERT_TRUE(tree->SelectPath(win32::FromUtf8((root / "지울 것").string()), 1));
    m_driver.PumpUntilIdle();
    tree->SetFocus();
    m_driver.SendKey(VK_DELETE);
    EXPECT_FALSE(fs::exists(root / "지울 것"));
    EXPECT_TRUE(fs::exists(root / "새 자리" / "원래" / "사진.jpg"));
    ASSERT_NE(tree->GetSelectedItem(), nullptr);
    EXPECT_EQ(tree->GetSelectedItem()->path, win32::FromUtf8(root.string())) << "its parent is selected";

    // Ctrl+C and Ctrl+V on the tree copy its folder.
    ASSERT_TRUE(tree->SelectPath(win32::FromUtf8((root / "새 자리" / "원래").string()), 1));
    m_driver.PumpUntilIdle();
    tree->SetFocus();
    user::test::Key(VK_CONTROL, true);
    m_driver.SendKey('C');
    user::test::Key(VK_CONTROL, false);
    ASSERT_TRUE(tree->SelectPath(win32::FromUtf8(root.string()), 1));
    m_driver.PumpUntilIdle();
    tree->SetFocus();
    user::test::Key(VK_CONTROL, true);
    m_driver.SendKey('V');
    user::test::Key(VK_CONTROL, false);
    EXPECT_TRUE(fs::exists(root / "원래" / "사진.jpg"));

    // The tree's tops are never deleted (the home's Desktop is one).
    FolderTreeItem* top = nullptr;
    for (const auto& item : tree->Roots()) {
        if (!top && !item->path.empty() && PathIsDirectoryW(item->path.c_str()))
            top = item.get();
    }
    ASSERT_NE(top, nullptr);
    tree->SelectItem(top);
    tree->SetFocus();
    m_driver.SendKey(VK_DELETE);
    EXPECT_TRUE(PathIsDirectoryW(top->path.c_str()));
}

// "Move to a chosen folder" has no item of its own; sent to the tree it moves the tree's folder
// into the folder chosen, unless the tree's folder is one of its tops.
TEST_F(ProgramTreeMenuTest, MoveToAChosenFolderMovesTheTreesFolder)
{
    const fs::path root = tempDir() / "이동";
    ASSERT_TRUE(thumbstest::WritePhoto(root / "옮길" / "사진.jpg", 120, 90, 220, 40, 40));
    fs::create_directories(root / "받을");
    fs::create_directories(fs::path(std::getenv("HOME")) / "Desktop");
    ASSERT_TRUE(m_driver.StartOn(root / "옮길"));
    CFolderTreeCtrl* tree = Tree();
    ASSERT_NE(tree, nullptr);
    // The tree's commands, with an item of its menu or without one; others are not its own.
    struct Case {
        int id;
        bool dispatched;
    };
    for (const Case& c : { Case { 32778, true }, Case { 32788, true }, Case { MenuId::Login, true },
             Case { MenuId::Logout, true }, Case { MenuId::Print, false }, Case { 0, false } }) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(CFolderTreeMenu::Dispatches(c.id), c.dispatched);
    }
    EXPECT_TRUE(CProgramMenus::IsAvailable(32778));
    const std::vector<int> missing = CProgramMenus::MissingIds();
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 32778), 0);

    // The folder chooser is owned by the frame: it is answered with the target folder.
    static fs::path s_target;
    static WNDPROC s_frameProc = nullptr;
    static int s_asked = 0;
    s_target = root / "받을";
    s_asked = 0;
    const HWND frame = m_driver.FrameHwnd();
    s_frameProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(frame, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
                ++s_asked;
                const HWND dialog = reinterpret_cast<HWND>(lParam);
                SetDlgItemTextW(dialog, IDC_BROWSE_EDIT, win32::FromUtf8(s_target.string()).c_str());
                SendMessageW(dialog, WM_COMMAND, IDOK, 0);
                return 0;
            }
            return CallWindowProcW(s_frameProc, hwnd, msg, wParam, lParam);
        })));
    auto sendMove = [&](const fs::path& folder) {
        if (!folder.empty())
            tree->SelectPath(win32::FromUtf8(folder.string()), 1);
        m_driver.PumpUntilIdle();
        tree->SetFocus();
        SendMessageW(tree->m_hWnd, WM_COMMAND, 32778, 0);
        m_driver.PumpUntilIdle();
    };
    sendMove(root / "옮길");
    EXPECT_EQ(s_asked, 1);
    EXPECT_TRUE(fs::exists(root / "받을" / "옮길" / "사진.jpg"));
    EXPECT_FALSE(fs::exists(root / "옮길"));

    // A top of the tree is never moved: nothing is asked.
    FolderTreeItem* top = nullptr;
    for (const auto& item : tree->Roots())
        if (!top && !item->path.empty() && PathIsDirectoryW(item->path.c_str()))
            top = item.get();
    ASSERT_NE(top, nullptr);
    tree->SelectItem(top);
    sendMove({});
    EXPECT_EQ(s_asked, 1);
    EXPECT_TRUE(PathIsDirectoryW(top->path.c_str()));
    SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_frameProc));
}

TEST_F(ProgramTreeMenuTest, BackspaceAndEscapeActOnTheCurrentTreeThroughTheFrame)
{
    const fs::path root = tempDir() / "키";
    ASSERT_TRUE(thumbstest::WritePhoto(root / "아래" / "사진.jpg", 120, 90, 220, 40, 40));
    ASSERT_TRUE(m_driver.StartOn(root / "아래"));
    CFolderTreeCtrl* tree = Tree();
    ASSERT_NE(tree, nullptr);
    CMainFrame* frame = m_driver.Frame();
    auto press = [&](HWND target, int vk) {
        MSG message { target, WM_KEYDOWN, static_cast<WPARAM>(vk), 0, 0, {} };
        const BOOL taken = frame->PreTranslateMessage(&message);
        m_driver.PumpUntilIdle();
        return taken != FALSE;
    };
    auto selected = [&] { return tree->GetSelectedItem() ? tree->GetSelectedItem()->path : std::u16string(); };
    ASSERT_EQ(selected(), win32::FromUtf8((root / "아래").string()));

    // Escape after a cut from the tree: the cut look and the clipboard go, the key goes on to
    // the window.
    ASSERT_TRUE(TreeMenu(root / "아래", 'T'));
    ASSERT_NE(tree->GetCutItem(), nullptr);
    ASSERT_GT(CZPClipboardUtil::GetFileCount(tree->m_hWnd), 0);
    EXPECT_FALSE(press(tree->m_hWnd, VK_ESCAPE));
    EXPECT_EQ(tree->GetCutItem(), nullptr);
    EXPECT_EQ(CZPClipboardUtil::GetFileCount(tree->m_hWnd), 0);
    EXPECT_TRUE(fs::exists(root / "아래" / "사진.jpg")) << "nothing was moved";

    // Backspace on the list is the list's own; on the tree the frame takes the tree up.
    EXPECT_FALSE(press(ListWindow(), VK_BACK));
    EXPECT_TRUE(press(tree->m_hWnd, VK_BACK));
    EXPECT_EQ(selected(), win32::FromUtf8(root.string()));
    // Other keys stay with their windows (Tab is the frame's: it moves between the panes).
    EXPECT_FALSE(press(tree->m_hWnd, VK_HOME));
}

// With one folder selected in the list, "개별사진 보기", "전체화면으로 보기" and "슬라이드 쇼로 보기"
// show that folder's photos, from its first one; the list's own photo is not shown.
TEST_F(ProgramMenusTest, EachPhotoViewOfTheListMenuShowsTheSelectedFolder)
{
    const fs::path root = tempDir() / "상위";
    ASSERT_TRUE(thumbstest::WritePhoto(root / "바깥.jpg", 120, 90, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(root / "가 안쪽" / "안.jpg", 200, 100, 40, 60, 220));
    ASSERT_TRUE(thumbstest::WritePhoto(root / "가 안쪽" / "안2.jpg", 200, 100, 60, 220, 40));
    fs::create_directories(root / "가 안쪽" / "더 안");
    fs::create_directories(root / "나 빈 폴더");
    ASSERT_TRUE(m_driver.StartOn(root));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    CViewerControl* control = CViewerApplication::GetInstance()->GetViewerControl();
    IBaseList* items = Items();
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return items->GetItemCount() >= 3; }));

    struct Case {
        const char* name;
        int key;
        int window;
        int clickEntry; // counted as the list menu's (kind 2)
    };
    const Case cases[] = {
        { "개별사진 보기", 'I', kWndImageView, 2 },
        { "전체화면으로 보기", 'X', kWndFullScreen, 3 },
        { "슬라이드 쇼로 보기", 'S', kWndSlideShow, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(view->GetCurrentWndType(), kWndBrowser);
        items->ClearSelection(1);
        m_driver.PumpUntilIdle();
        // The first cell is the folder; the right click selects it.
        std::vector<UINT> states;
        // The running show paints without end: its item is run once the menu has closed, and
        // the show is looked at before anything is pumped.
        const bool show = c.window == kWndSlideShow;
        m_clicks.clear();
        ASSERT_TRUE(ListMenu({ 100, 80 }, show ? 0 : c.key, &states, { 32776u, 32818u, 32819u }));
        ASSERT_EQ(states.size(), 3u);
        for (UINT state : states)
            EXPECT_EQ(state & MF_GRAYED, 0u) << "the folder holds a photo";
        ASSERT_EQ(items->GetSelectedContents().size(), 1u);
        if (show)
            CProgramMenus::Installed()->RunInPlace(32819, false);
        else
            ASSERT_TRUE(m_driver.PumpUntil([&] { return view->GetCurrentWndType() == c.window; }));
        // Run in place, the show's item did not come through the menu: nothing is counted.
        EXPECT_EQ(Clicked(2, c.clickEntry), !show);
        ASSERT_EQ(view->GetCurrentWndType(), c.window);
        CViewerWndBase* window = view->GetViewerWnd(c.window, 0);
        IImageViewContent* content = window ? window->GetImageViewContent() : nullptr;
        ASSERT_NE(content, nullptr);
        ASSERT_NE(content->GetFirstFolder(), nullptr);
        EXPECT_EQ(win32::NativePath(content->GetFirstFolder()->GetPath()), (root / "가 안쪽").string());
        if (!show) {
            ASSERT_TRUE(m_driver.PumpUntil([&] { return content->GetCurrentFilePath().size() > 0; }));
            EXPECT_EQ(win32::NativePath(content->GetCurrentFilePath()), (root / "가 안쪽" / "안.jpg").string())
                << "its first photo, past the folder inside it";
        }
        if (c.window == kWndImageView) {
            // On to the chosen folder's second photo: its place there is past every item of
            // the list's folder but the chosen one.
            content->ShowNext(1);
            ASSERT_TRUE(m_driver.PumpUntil([&] {
                return win32::NativePath(content->GetCurrentFilePath()) == (root / "가 안쪽" / "안2.jpg").string();
            }));
            ASSERT_GE(window->GetStripIndex(), 1);
        }

        if (c.window == kWndImageView)
            control->ListView();
        else if (c.window == kWndFullScreen)
            control->CloseFullScreenImageView();
        else
            control->SlideClose();
        ASSERT_TRUE(m_driver.PumpUntil([&] { return view->GetCurrentWndType() == kWndBrowser; }));
        m_driver.PumpUntilIdle();
        // Back in the list: its own folder, with the chosen folder still the one selected (the
        // shown photo's place counts in the chosen folder, where it is the empty folder's).
        ASSERT_NE(items->GetCurrentFolder(), nullptr);
        EXPECT_EQ(win32::NativePath(items->GetCurrentFolder()->GetPath()), root.string());
        const auto selected = items->GetSelectedContents();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_EQ(std::u16string(selected[0]->GetName()), u"가 안쪽");
    }

    // A folder without a photo: the three are grayed.
    items->ClearSelection(1);
    auto folder = items->GetCurrentFolder();
    ASSERT_TRUE(folder);
    const int empty = folder->IndexOfName(u"나 빈 폴더");
    ASSERT_GE(empty, 0);
    items->SelectIndexInFolder(folder.Get(), empty, 1);
    m_driver.PumpUntilIdle();
    ASSERT_EQ(items->GetSelectedContents().size(), 1u);
    const ListMenuState state = CProgramMenus::Installed()->GetListMenuState(false);
    EXPECT_FALSE(state.selectedFolderHasPhotos);
    items->ClearSelection(1);
    items->SelectIndexInFolder(folder.Get(), folder->IndexOfName(u"가 안쪽"), 1);
    EXPECT_TRUE(CProgramMenus::Installed()->GetListMenuState(false).selectedFolderHasPhotos);
}

// "탐색기로 보기" shows the selected photo selected in its folder, or with nothing selected the
// list's folder selected in its parent; from the tree, the tree's folder selected.
TEST_F(ProgramTreeMenuTest, ShowInTheFileManagerSelectsTheItemOrTheFolder)
{
    glimmora::test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Started());
    glimmora::test::FakeFileManager manager(bus.Address(), false);
    FakeXdgOpen opener(tempDir()); // never reached while the file manager answers
    const fs::path root = tempDir() / "show it";
    ASSERT_TRUE(thumbstest::WritePhoto(root / "a b.jpg", 120, 90, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(root / "c.jpg", 120, 90, 40, 220, 40));
    ASSERT_EQ(root.string().find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-_. "),
        std::string::npos)
        << "the expected URIs escape only the blank";
    const std::string escaped = "file://" + root.parent_path().string() + "/show%20it";
    ASSERT_TRUE(m_driver.StartOn(root));
    IBaseList* items = Items();
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return items->GetItemCount() >= 2; }));

    // The first cell's photo, right-clicked.
    items->ClearSelection(1);
    ASSERT_TRUE(ListMenu({ 100, 80 }, 'Z'));
    // Nothing selected: the empty space's menu.
    items->ClearSelection(1);
    m_driver.PumpUntilIdle();
    RECT client {};
    GetClientRect(items->GetHwnd(), &client);
    ASSERT_TRUE(ListMenu({ client.right - 30, client.bottom - 30 }, 'Z'));
    // The tree's folder.
    ASSERT_TRUE(TreeMenu(root, 'Z'));

    const auto calls = manager.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::vector<std::string> { escaped + "/a%20b.jpg" });
    EXPECT_EQ(calls[1], std::vector<std::string> { escaped });
    EXPECT_EQ(calls[2], std::vector<std::string> { escaped });
}

} // namespace

} // namespace viewer
