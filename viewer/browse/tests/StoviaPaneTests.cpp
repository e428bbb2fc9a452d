#include "browse/cloud/CStoviaLoginWnd.h"
#include "browse/cloud/CStoviaTreeWnd.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/cloud/StoviaCache.h"
#include "browse/panes/CPaneHub.h"
#include "browse/panes/PaneHelpers.h"
#include "browse/tree/CZPFolderTreeCtrlEvent.h"
#include "BrowseFixture.h"
#include "ZipWriter.h"
#include "core/input/ViewerInputHandlers.h"

#include "atlimage.h"
#include "fileapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <map>

namespace viewer {

using namespace content;

namespace fs = std::filesystem;

namespace {

struct FakeDrive : IStoviaPaneDrive {
    int state { kLoggedOut };
    bool signedIn { false };
    int logins { 0 };
    int logouts { 0 };
    int pages { 0 };
    std::u16string root;
    std::vector<StoviaRemoteEntry> listing;
    // Listings by folder (the others answer `listing`), and the folders asked for in order.
    std::map<std::u16string, std::vector<StoviaRemoteEntry>> folders;
    std::vector<std::u16string> asked;
    int GetStoviaState() override { return state; }
    bool IsSignedIn() override { return signedIn; }
    void Login(HWND) override { ++logins; }
    void Logout() override { ++logouts; }
    std::u16string GetDriveRootPath() override { return root; }
    bool RequestList(const std::u16string& folder, std::vector<StoviaRemoteEntry>& entries) override
    {
        asked.push_back(folder);
        const auto found = folders.find(folder);
        entries = found == folders.end() ? listing : found->second;
        return true;
    }
    void OpenDrivePage() override { ++pages; }
};

class StoviaPaneTest : public browsetest::BrowseTest {
protected:
    void TearDown() override
    {
        if (m_login.IsWindow())
            m_login.DestroyWindow();
        if (m_pane.IsWindow())
            m_pane.DestroyWindow();
        SetStoviaDrive(nullptr);
        BrowseTest::TearDown();
    }
    FakeDrive& Install()
    {
        auto drive = std::make_unique<FakeDrive>();
        FakeDrive& ref = *drive;
        SetStoviaDrive(std::move(drive));
        return ref;
    }
    // The pane with its drive tree made, the drive open and holding one folder.
    FakeDrive& OpenDrivePane()
    {
        FakeDrive& drive = Install();
        drive.state = IStoviaPaneDrive::kOpen;
        drive.root = (m_env->dataHome() / "Thumb" / "Stovia").u16string();
        drive.listing = { { u"여행", true } };
        RECT area { 0, 0, 240, 300 };
        m_pane.SetContext(&m_manager, true);
        EXPECT_TRUE(m_pane.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        m_pane.ShowLoginPane(false);
        return drive;
    }
    void CreateLogin(int height)
    {
        RECT area { 0, 0, 240, height };
        ASSERT_TRUE(m_login.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        Pump();
    }
    CStoviaLoginWnd m_login;
    CStoviaTreeWnd m_pane;
    ContentManager m_manager;
};

TEST_F(StoviaPaneTest, WithoutAClientTheInvitationToSignInShows)
{
    EXPECT_EQ(CurrentStoviaState(), IStoviaPaneDrive::kLoggedOut);
    CreateLogin(200);
    EXPECT_EQ(m_login.CurrentIndex(), 2);
    EXPECT_TRUE(::IsWindowVisible(m_login.Button(2)));
    EXPECT_FALSE(::IsWindowVisible(m_login.Button(0)));
    EXPECT_EQ(m_login.TextTop(), 30);
    // The button does nothing without a client: no fake sign-in.
    ::SendMessageW(m_login, WM_COMMAND, MAKEWPARAM(CStoviaLoginWnd::kButtonId, BN_CLICKED), 0);
    EXPECT_EQ(CurrentStoviaState(), IStoviaPaneDrive::kLoggedOut);
    KeepPicture("stovia-login");
}

TEST_F(StoviaPaneTest, SignedOutInvitationDrawsItsPictureButton)
{
    UsePackage();
    CreateLogin(200);
    // One state of the four-state picture, centred under the text.
    const SIZE size = m_login.ButtonSize(2);
    EXPECT_EQ(size.cx, 140);
    EXPECT_EQ(size.cy, 30);
    RECT button {};
    ::GetWindowRect(m_login.Button(2), &button);
    ::MapWindowPoints(nullptr, m_login, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.right - button.left, 140);
    EXPECT_EQ(button.left, (240 - 140) / 2);
    // The picture's frame line at the button's left edge, white paper around it.
    const uint32_t edge = user::test::SurfacePixel(m_login, button.left, (button.top + button.bottom) / 2) & 0xFFFFFF;
    EXPECT_NE(edge, 0xFFFFFFu);
    EXPECT_EQ(
        user::test::SurfacePixel(m_login, button.left - 2, (button.top + button.bottom) / 2) & 0xFFFFFF, 0xFFFFFFu);
    KeepPicture("stovia-login-picture");

    // The text block and the button fit exactly: the text goes to the top all the same.
    const int block = button.top - m_login.TextTop();
    m_login.DestroyWindow();
    struct Case {
        int height;
        int textTop;
    };
    for (const Case& c : { Case { block + size.cy, 1 }, Case { block + size.cy + 1, 30 } }) {
        SCOPED_TRACE(c.height);
        CreateLogin(c.height);
        EXPECT_EQ(m_login.TextTop(), c.textTop);
        m_login.DestroyWindow();
    }
}

TEST_F(StoviaPaneTest, ShortWindowPutsTheTextAtTheTop)
{
    CreateLogin(40);
    EXPECT_EQ(m_login.TextTop(), 1);
}

TEST_F(StoviaPaneTest, NextPaintFollowsTheDriveState)
{
    FakeDrive& drive = Install();
    CreateLogin(200);
    drive.state = IStoviaPaneDrive::kNotUsed;
    drive.signedIn = true;
    m_login.Invalidate();
    Pump();
    EXPECT_EQ(m_login.CurrentIndex(), 1);
    EXPECT_TRUE(::IsWindowVisible(m_login.Button(1)));
    EXPECT_FALSE(::IsWindowVisible(m_login.Button(2)));
    ::SendMessageW(m_login, WM_COMMAND, MAKEWPARAM(CStoviaLoginWnd::kButtonId, BN_CLICKED), 0);
    EXPECT_EQ(drive.pages, 1);
    EXPECT_EQ(drive.logins, 0);

    drive.state = IStoviaPaneDrive::kRefused;
    m_login.Invalidate();
    Pump();
    EXPECT_EQ(m_login.CurrentIndex(), 0);
    ::SendMessageW(m_login, WM_COMMAND, MAKEWPARAM(CStoviaLoginWnd::kButtonId, BN_CLICKED), 0);
    EXPECT_EQ(drive.logouts, 1);
    EXPECT_EQ(drive.logins, 1);
}

TEST_F(StoviaPaneTest, OpenDriveShowsTheMirrorAsATree)
{
    FakeDrive& drive = Install();
    drive.state = IStoviaPaneDrive::kOpen;
    drive.root = (m_env->dataHome() / "Thumb" / "Stovia").u16string();
    drive.listing = { { u"여행", true }, { u"..", true }, { u"a.jpg", false } };
    RECT area { 0, 0, 240, 300 };
    m_pane.SetContext(&m_manager, true);
    ASSERT_TRUE(m_pane.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
    m_pane.ShowLoginPane(false);
    m_pane.OnLoginEvent(1);
    ASSERT_EQ(m_pane.Tree().Roots().size(), 1u);
    FolderTreeItem* root = m_pane.Tree().Roots().front().get();
    EXPECT_EQ(root->text, u"Stovia");
    EXPECT_TRUE(fs::is_directory(fs::path(drive.root) / "여행"));
    // ".." made nothing beside the mirror.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(drive.root).parent_path()), fs::directory_iterator()), 1);
    EXPECT_EQ(m_pane.Tree().GetSelectedItem(), root);
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0]->text, u"여행");
    EXPECT_EQ(m_pane.Tree().GetListStyle(), CStoviaTreeWnd::kListStyleStovia);

    // The registry finds the drive's tree while the pane lives, and forgets it (and only it)
    // when the pane goes.
    CPaneHub& hub = CPaneHub::GetInstance();
    CFolderTreeCtrl local;
    hub.SetFolderTree(&local);
    EXPECT_EQ(hub.GetStoviaTree(), &m_pane.Tree());
    EXPECT_EQ(hub.GetCurrentTree(), &m_pane.Tree());
    // Its companion listens to the content manager only while the pane lives.
    const size_t listening = m_manager.ListenerCount();
    m_pane.DestroyWindow();
    EXPECT_EQ(m_manager.ListenerCount(), listening - 1);
    EXPECT_EQ(hub.GetStoviaTree(), nullptr);
    EXPECT_EQ(hub.GetCurrentTree(), nullptr);
    EXPECT_EQ(hub.GetFolderTree(), &local);
    hub.SetFolderTree(nullptr);
}

// A sign-in while the invitation covers the tree builds the drive's root without selecting it
// (nothing is opened behind the user's back); with the tree shown the root is selected and
// opened. A sign-in event of another kind builds nothing.
TEST_F(StoviaPaneTest, SigningInSelectsTheRootOnlyWhileTheTreeShows)
{
    struct Case {
        const char* name;
        bool treeShown;
        int code;
        bool built;
        bool selected;
    };
    const Case cases[] = {
        { "tree shown", true, 1, true, true },
        { "invitation shown", false, 1, true, false },
        { "another event", true, 2, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDrive& drive = OpenDrivePane();
        m_pane.ShowLoginPane(!c.treeShown);
        m_pane.OnLoginEvent(c.code);
        Pump();
        const auto& roots = m_pane.Tree().Roots();
        const bool built = roots.size() == 1 && roots.front()->path == drive.root;
        EXPECT_EQ(built, c.built);
        if (c.built) {
            EXPECT_EQ(m_pane.Tree().GetSelectedItem() == roots.front().get(), c.selected);
        }
        m_pane.DestroyWindow();
    }
}

TEST_F(StoviaPaneTest, DriveTreeHasNoMenuNoCommandKeysAndTakesNoDrops)
{
    FakeDrive& drive = OpenDrivePane();
    m_pane.OnLoginEvent(1);
    Pump();
    CFolderTreeCtrl& tree = m_pane.Tree();
    EXPECT_FALSE(tree.IsDragDropEnabled());
    EXPECT_FALSE(tree.IsMenuEnabled());
    // The program joins its menu and keys to every tree; this one never calls them.
    int menus = 0;
    std::vector<int> commands;
    std::vector<WPARAM> keys;
    tree.SetContextMenu([&](HWND, int, int) { ++menus; });
    tree.SetCommandSink([&](int id) {
        commands.push_back(id);
        return true;
    });
    tree.SetKeySink([&](UINT, WPARAM key, LPARAM) {
        keys.push_back(key);
        return true;
    });
    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });

    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    const RECT label = tree.GetItemTextRect(tree.GetSelectedItem());
    POINT at { (label.left + label.right) / 2, (label.top + label.bottom) / 2 };
    ::ClientToScreen(tree, &at);
    user::test::MouseMove(at.x, at.y);
    Pump();
    user::test::Click(VK_RBUTTON);
    Pump();
    user::test::Click();
    Pump();
    ::SetFocus(tree);
    for (int vk : { VK_APPS, VK_DELETE, VK_F2, VK_F5 })
        ::SendMessageW(tree, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
    for (int id : { CFolderTreeCtrl::kCmdNewFolder, CFolderTreeCtrl::kCmdRename, 32779 })
        ::SendMessageW(tree, WM_COMMAND, static_cast<WPARAM>(id), 0);
    Pump();
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(clicks.empty()) << "a click on the drive's tree is not counted";
    EXPECT_FALSE(tree.IsRenaming());
    // Nothing was made in the mirror: its only folder is the drive's.
    EXPECT_EQ(std::distance(fs::directory_iterator(drive.root), fs::directory_iterator()), 1);
    // The keys that move through the tree still work.
    ::SendMessageW(tree, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem()->text, u"여행");
    SetClickCodeSender(nullptr);
}

// The drive's folders come down as the user reaches them: a click lists the folder clicked
// (also the selected one, which opens again), Backspace the parent, a refresh the selected
// folder; the tree then follows the mirror, new folders in, folders gone out. A folder gone
// from the mirror takes the click to the nearest one left.
TEST_F(StoviaPaneTest, TheDriveTreeListsAFolderWhenClickedRefreshedOrMovedUpTo)
{
    FakeDrive& drive = OpenDrivePane();
    const std::u16string root = drive.root;
    const std::u16string trip = root + u"/여행";
    drive.folders[root] = { { u"여행", true } };
    drive.folders[trip] = { { u"바다", true }, { u"a.jpg", false } };
    m_pane.OnLoginEvent(1);
    Pump();
    CFolderTreeCtrl& tree = m_pane.Tree();
    EXPECT_EQ(drive.asked, std::vector<std::u16string> { root }) << "the sign-in lists the root only";
    FolderTreeItem* tripItem = tree.FindItemByPath(trip);
    ASSERT_NE(tripItem, nullptr);
    EXPECT_FALSE(tripItem->HasChildren()) << "not listed yet: nothing in its mirror folder";

    auto click = [&](const std::u16string& path) {
        const FolderTreeItem* item = tree.FindItemByPath(path);
        if (!item)
            return false;
        const RECT label = tree.GetItemTextRect(item);
        const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
        ::SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(tree, WM_LBUTTONUP, 0, at);
        Pump();
        return true;
    };
    drive.asked.clear();
    ASSERT_TRUE(click(trip));
    EXPECT_EQ(drive.asked, std::vector<std::u16string> { trip });
    EXPECT_TRUE(fs::is_directory(fs::path(trip) / "바다"));
    EXPECT_TRUE(fs::exists(fs::path(trip) / "a.jpg"));
    ASSERT_EQ(tree.GetSelectedItem(), tree.FindItemByPath(trip));
    EXPECT_TRUE(tree.GetSelectedItem()->HasChildren());
    tree.Expand(tree.GetSelectedItem());
    ASSERT_EQ(tree.GetSelectedItem()->children.size(), 1u);
    EXPECT_EQ(tree.GetSelectedItem()->children[0]->text, u"바다");
    // Clicked again while selected: listed and opened again, never renamed.
    drive.folders[trip] = { { u"바다", true }, { u"숲", true } };
    ASSERT_TRUE(click(trip));
    EXPECT_EQ(drive.asked, (std::vector<std::u16string> { trip, trip }));
    EXPECT_FALSE(tree.IsRenaming());
    EXPECT_NE(tree.FindItemByPath(trip + u"/숲"), nullptr) << "an expanded folder takes its new folder";
    EXPECT_TRUE(tree.FindItemByPath(trip)->HasChildren());

    // The trip went from the drive; Backspace lists the root and the trip's item goes.
    drive.folders[root] = { { u"산", true } };
    ::SendMessageW(tree, WM_KEYDOWN, VK_BACK, 0);
    Pump();
    EXPECT_EQ(drive.asked.back(), root);
    EXPECT_EQ(tree.GetSelectedItem(), tree.Roots().front().get());
    EXPECT_EQ(tree.FindItemByPath(trip), nullptr);
    EXPECT_FALSE(fs::exists(fs::path(trip)));
    EXPECT_NE(tree.FindItemByPath(root + u"/산"), nullptr);

    // A refresh lists the selected folder again.
    drive.folders[root] = { { u"산", true }, { u"강", true } };
    const size_t before = drive.asked.size();
    tree.RefreshSelected();
    ASSERT_EQ(drive.asked.size(), before + 1);
    EXPECT_EQ(drive.asked.back(), root);
    EXPECT_NE(tree.FindItemByPath(root + u"/강"), nullptr);

    // A folder the listing does not bring back (it went while the click was on its way).
    drive.folders[root + u"/강"] = {};
    drive.folders[root] = { { u"산", true } };
    tree.SetFolderLister([&](const std::u16string& folder) {
        drive.asked.push_back(folder);
        fs::remove_all(fs::path(root) / "강");
    });
    ASSERT_TRUE(click(root + u"/강"));
    EXPECT_EQ(tree.FindItemByPath(root + u"/강"), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), tree.Roots().front().get()) << "the nearest folder left";

    // Every folder gone: the root keeps no expand mark.
    tree.SetFolderLister([&](const std::u16string& folder) {
        drive.asked.push_back(folder);
        fs::remove_all(fs::path(root) / "산");
    });
    ASSERT_TRUE(click(root));
    EXPECT_TRUE(tree.Roots().front()->children.empty());
    EXPECT_FALSE(tree.Roots().front()->HasChildren());
}

// A drive folder another pane makes current (the list going into it, the address bar, the
// history) is listed from the drive and selected in the drive's tree; the local tree, hooked
// to the same content manager, leaves it alone and never opens a folder of its own instead.
// The mirror lies under a hidden folder, as the user's data folder does.
TEST_F(StoviaPaneTest, ADriveFolderOtherPanesOpenIsListedAndSelectedInTheDriveTree)
{
    CFolderTreeCtrl local;
    local.Init(&m_manager);
    CZPFolderTreeCtrlEvent localCompanion(&local);
    localCompanion.Hook(m_manager);
    const fs::path localFolder = Root() / "local";
    fs::create_directories(localFolder);

    FakeDrive& drive = OpenDrivePane();
    drive.root = (m_env->root() / ".data" / "Thumb" / "Stovia").u16string();
    const std::u16string root = drive.root;
    const std::u16string trip = root + u"/여행";
    drive.folders[root] = { { u"여행", true } };
    drive.folders[trip] = { { u"바다", true }, { u"a.jpg", false } };
    m_pane.OnLoginEvent(1);
    Pump();
    CFolderTreeCtrl& tree = m_pane.Tree();
    ASSERT_EQ(tree.GetSelectedItem(), tree.Roots().front().get());
    EXPECT_EQ(CPaneHub::GetInstance().GetStoviaTreeCompanion(), m_pane.Companion());
    const FolderTreeItem* localSelected = local.GetSelectedItem();
    auto shown = [&] {
        ContentManager::FolderHolder folder = m_manager.GetCurrentFolder();
        return folder && folder->GetPath() ? win32::FromUtf8(win32::NativePath(folder->GetPath())) : std::u16string();
    };
    auto open = [&](const std::u16string& path) {
        drive.asked.clear();
        ASSERT_TRUE(m_manager.OpenFolder(path.c_str(), 0, 1));
        Pump();
    };

    // A child of the selected folder, not listed before.
    open(trip);
    EXPECT_EQ(drive.asked, std::vector<std::u16string> { trip });
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem()->path, trip);
    EXPECT_TRUE(tree.GetSelectedItem()->HasChildren()) << "the listing brought 바다";
    EXPECT_EQ(shown(), trip) << "the folder opened stays open";
    EXPECT_EQ(local.GetSelectedItem(), localSelected) << "the drive's folder is not the local tree's";

    // A folder the list's own listing brought after the tree had read its parent.
    tree.Expand(tree.GetSelectedItem());
    drive.folders[trip] = { { u"바다", true }, { u"숲", true } };
    stovia::ApplyListing(root, trip, drive.folders[trip]);
    open(trip + u"/숲");
    EXPECT_EQ(drive.asked, std::vector<std::u16string> { trip + u"/숲" });
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem()->path, trip + u"/숲");
    EXPECT_EQ(shown(), trip + u"/숲");

    // Back up two levels (the history): the root is selected again, nothing else opened.
    open(root);
    EXPECT_EQ(drive.asked, std::vector<std::u16string> { root });
    EXPECT_EQ(tree.GetSelectedItem(), tree.Roots().front().get());
    EXPECT_EQ(shown(), root);

    // A folder gone from the drive by the time it is listed: its item goes and the nearest
    // folder left is selected and opened.
    const std::u16string sea = trip + u"/바다";
    tree.SetFolderLister([&](const std::u16string& folder) {
        drive.asked.push_back(folder);
        fs::remove_all(fs::path(sea));
    });
    open(sea);
    EXPECT_EQ(drive.asked, std::vector<std::u16string> { sea });
    EXPECT_EQ(tree.FindItemByPath(sea), nullptr);
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem()->path, trip);
    EXPECT_EQ(shown(), trip);

    // A folder the list's listing brought that is gone again when the tree lists it, and that the
    // tree never had: the tree stays on its holding folder.
    const std::u16string pine = trip + u"/소나무";
    fs::create_directories(fs::path(pine));
    tree.SetFolderLister([&](const std::u16string& folder) {
        drive.asked.push_back(folder);
        fs::remove_all(fs::path(pine));
    });
    open(pine);
    EXPECT_EQ(drive.asked, std::vector<std::u16string> { pine });
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem()->path, trip);
    EXPECT_EQ(tree.FindItemByPath(pine), nullptr);

    // Neither an archive in the mirror (the lists show it, the tree keeps its folder) nor the
    // mirror reached through a link from outside moves the drive's tree or lists anything.
    const FolderTreeItem* driveSelected = tree.GetSelectedItem();
    ziptest::WriteZip(fs::path(trip) / "묶음.zip", { { "a.jpg", "a" } });
    const fs::path link = Root() / "link";
    fs::create_directory_symlink(fs::path(trip), link);
    for (const std::u16string& path : { trip + u"/묶음.zip", (link / "소").u16string() }) {
        SCOPED_TRACE(win32::ToUtf8(path));
        fs::create_directories(link / "소");
        open(path);
        EXPECT_TRUE(drive.asked.empty());
        EXPECT_EQ(tree.GetSelectedItem(), driveSelected);
    }
    fs::remove(link);

    // A local folder: the drive's tree neither lists nor moves; the local tree follows it.
    open(localFolder.u16string());
    EXPECT_TRUE(drive.asked.empty());
    EXPECT_EQ(tree.GetSelectedItem(), driveSelected);
    ASSERT_NE(local.GetSelectedItem(), nullptr);
    EXPECT_EQ(local.GetSelectedItem()->path, localFolder.u16string());

    // The pane gone, the manager's later folders reach no companion of it.
    m_pane.DestroyWindow();
    EXPECT_EQ(CPaneHub::GetInstance().GetStoviaTreeCompanion(), nullptr);
    open(trip);
    EXPECT_TRUE(drive.asked.empty());
}

// The drive's top folder draws the drive's own icon pair (the selected one while it is
// selected), its folders the folder mark; with the package the pictures, without it a plain
// drive mark of the same place and size.
TEST_F(StoviaPaneTest, TheDriveRootDrawsTheDriveIconsAndItsFoldersTheFolderMark)
{
    for (const bool package : { false, true }) {
        SCOPED_TRACE(package ? "package" : "plain");
        if (package)
            UsePackage();
        OpenDrivePane();
        m_pane.OnLoginEvent(1);
        Pump();
        CFolderTreeCtrl& tree = m_pane.Tree();
        EXPECT_EQ(::GetDlgCtrlID(tree), CStoviaTreeWnd::kTreeId);
        EXPECT_EQ(tree.GetRowHeight(), CStoviaTreeWnd::kRowHeight);
        FolderTreeItem* root = tree.Roots().front().get();
        ASSERT_EQ(root->children.size(), 1u);
        FolderTreeItem* trip = root->children[0].get();
        // A pixel of the icon's box (the label starts 18 pixels right of it), by default its middle.
        auto iconPixel = [&](const FolderTreeItem* item, int x = CFolderTreeCtrl::kIconSize / 2, int dy = 0) {
            const RECT label = tree.GetItemTextRect(item);
            const int left = label.left + 2 - 20;
            return user::test::SurfacePixel(tree, left + x, (label.top + label.bottom) / 2 + dy) & 0xFFFFFF;
        };
        auto expected = [&](const char16_t* entry, COLORREF plain) {
            if (!package)
                return static_cast<uint32_t>(GetRValue(plain)) << 16 | GetGValue(plain) << 8 | GetBValue(plain);
            ATL::CImage* picture = PanePicture(entry);
            EXPECT_NE(picture, nullptr);
            const COLORREF c = picture ? picture->GetPixel(picture->GetWidth() / 2, picture->GetHeight() / 2) : 0;
            return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
        };
        ASSERT_EQ(tree.GetSelectedItem(), root);
        EXPECT_EQ(tree.IconOf(root), CFolderTreeCtrl::ItemIcon::kRootSelected);
        EXPECT_EQ(tree.IconOf(trip), CFolderTreeCtrl::ItemIcon::kFolder);
        EXPECT_EQ(iconPixel(root), expected(CStoviaTreeWnd::kDriveIconSelected, kDriveMarkSelected));
        if (!package) {
            // The plain mark: a box of rows -4 to 3 around the middle, one column in from each
            // side, with a row more above and below from the second column in (cut corners),
            // and a light slot along the middle row of its left half.
            struct Probe {
                int x, dy;
                bool filled;
            };
            const Probe probes[] = {
                { 1, -4, true }, { 1, 3, true }, { 1, -5, false }, { 1, 4, false }, { 0, 2, false },
                { 14, 2, true }, { 15, 2, false }, { 2, -5, true }, { 2, 4, true }, { 2, -6, false },
                { 2, 5, false }, { 13, -5, true }, { 14, -5, false }, { 4, 1, true }, { 4, -1, true },
                { 4, 0, false },
            };
            for (const Probe& probe : probes) {
                SCOPED_TRACE(testing::Message() << probe.x << "," << probe.dy);
                EXPECT_EQ(iconPixel(root, probe.x, probe.dy), probe.filled ? iconPixel(root) : 0xFFFFFFu);
            }
        }
        const uint32_t folderPixel = iconPixel(trip);
        // The folder mark is drawn unscaled one pixel right of the box and 5 above the middle.
        uint32_t folderMark = 0xF0C45Cu;
        if (ATL::CImage* mark = package ? PanePicture(u"/Assets/Images/Main/Tree/icon_layer_folder_01.png") : nullptr) {
            const COLORREF c = mark->GetPixel(CFolderTreeCtrl::kIconSize / 2 - 1, 5);
            folderMark = static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
        }
        EXPECT_EQ(folderPixel, folderMark) << "the folder mark";

        tree.SelectItem(trip);
        Pump();
        EXPECT_EQ(tree.IconOf(root), CFolderTreeCtrl::ItemIcon::kRoot);
        EXPECT_EQ(iconPixel(root), expected(CStoviaTreeWnd::kDriveIcon, kDriveMark));
        EXPECT_EQ(iconPixel(trip), folderPixel) << "a selected folder keeps the folder mark";
        KeepPicture(package ? "stovia-tree-icons-package" : "stovia-tree-icons-plain");
        m_pane.DestroyWindow();
    }
}

// With the drive open the window paints white paper only; the button of the state shown before
// stays as it was and a click does nothing.
TEST_F(StoviaPaneTest, WithTheDriveOpenOnlyWhiteIsPaintedAndTheButtonDoesNothing)
{
    FakeDrive& drive = Install();
    drive.state = IStoviaPaneDrive::kNotUsed;
    drive.signedIn = true;
    CreateLogin(200);
    // Dark text pixels in the text block, counted along its rows.
    auto darkInText = [&] {
        int dark = 0;
        for (int y = m_login.TextTop(); y < m_login.TextTop() + 40; ++y)
            for (int x = 0; x < 240; ++x)
                if ((user::test::SurfacePixel(m_login, x, y) & 0xFF) < 0x80)
                    ++dark;
        return dark;
    };
    ASSERT_EQ(m_login.CurrentIndex(), 1);
    EXPECT_GT(darkInText(), 20) << "the notice is written";

    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });
    drive.state = IStoviaPaneDrive::kOpen;
    m_login.Invalidate();
    Pump();
    EXPECT_EQ(darkInText(), 0);
    EXPECT_EQ(m_login.CurrentIndex(), 1);
    EXPECT_TRUE(::IsWindowVisible(m_login.Button(1)));
    EXPECT_FALSE(::IsWindowVisible(m_login.Button(2)));
    ::SendMessageW(m_login, WM_COMMAND, MAKEWPARAM(CStoviaLoginWnd::kButtonId, BN_CLICKED), 0);
    EXPECT_EQ(drive.pages, 0);
    EXPECT_EQ(drive.logins, 0);
    EXPECT_EQ(drive.logouts, 0);
    EXPECT_TRUE(clicks.empty());
    SetClickCodeSender(nullptr);
}

TEST_F(StoviaPaneTest, InvitationClicksAreCountedByState)
{
    FakeDrive& drive = Install();
    CreateLogin(200);
    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });
    for (int state : { IStoviaPaneDrive::kLoggedOut, IStoviaPaneDrive::kNotUsed, IStoviaPaneDrive::kRefused }) {
        drive.state = state;
        ::SendMessageW(m_login, WM_COMMAND, MAKEWPARAM(CStoviaLoginWnd::kButtonId, BN_CLICKED), 0);
    }
    const std::vector<std::pair<int, int>> expected { { 23, 0 }, { 23, 1 }, { 23, 2 } };
    EXPECT_EQ(clicks, expected);
    SetClickCodeSender(nullptr);
}

} // namespace

} // namespace viewer
