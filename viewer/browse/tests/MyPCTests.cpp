#include "browse/panes/CBrowserPaneSet.h"
#include "browse/panes/CMyPCWnd.h"
#include "browse/panes/CPaneHub.h"
#include "browse/panes/CBrowsePanes.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "browse/panes/MyPCLayout.h"
#include "browse/tests/fakes/MirrorDrive.h"
#include "BrowseFixture.h"
#include "core/login/LoginSharing.h"

#include "core/app/ViewerStartup.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/input/ViewerInputHandlers.h"
#include "common/controls/CZPControlBase.h"
#include "common/controls/ICommandHandler.h"
#include "common/settings/CZPRegData.h"
#include "fileapi.h"
#include "shlobj.h"
#include "winutf.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace common;

using namespace content;

namespace fs = std::filesystem;
using browsetest::U16;

namespace {

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

TEST(MyPCLayout, SectionsShareTheMiddle)
{
    MyPCLayoutInput in;
    in.client = { 0, 0, 250, 801 };
    in.bookmarkContentHeight = 60;
    in.toolsWantedHeight = 56;
    in.loginShown = false;
    MyPCLayoutResult out = LayoutMyPC(in);
    ASSERT_TRUE(out.placed);
    EXPECT_EQ(out.bookmarkFold.bottom, 33);
    EXPECT_EQ(out.bookmarks.top, 33);
    EXPECT_EQ(out.bookmarks.bottom, 93);
    EXPECT_EQ(out.myPCFold.top, 93);
    EXPECT_TRUE(out.myPCTopLine);
    EXPECT_EQ(out.basket.bottom, 800);
    EXPECT_EQ(Height(out.basket), 112);
    EXPECT_EQ(out.toolButtons.bottom, 688);
    EXPECT_EQ(Height(out.toolButtons), 56);
    EXPECT_EQ(out.toolsFold.bottom, 632);
    EXPECT_EQ(Height(out.toolsFold), 9);
    EXPECT_EQ(out.folderTree.top, 126);
    // a = 623 − 33 = 590, h = (590 − 126) / 2 = 232
    EXPECT_EQ(Height(out.folderTree), 232);
    EXPECT_EQ(out.stoviaPane.bottom, 623);
    EXPECT_EQ(out.folderTree.right, 249) << "the last column stays for the edge line";

    in.loginShown = true; // the sign-in pane keeps 130 pixels
    out = LayoutMyPC(in);
    EXPECT_EQ(Height(out.stoviaPane), 130);
}

TEST(MyPCLayout, FoldedSections)
{
    MyPCLayoutInput in;
    in.client = { 0, 0, 250, 801 };
    in.bookmarkContentHeight = 60;
    in.toolsWantedHeight = 56;
    in.bookmarksFolded = true;
    in.toolsFolded = true;
    MyPCLayoutResult out = LayoutMyPC(in);
    EXPECT_EQ(out.myPCFold.top, 33);
    EXPECT_FALSE(out.myPCTopLine);
    EXPECT_EQ(Height(out.bookmarks), 0);
    EXPECT_EQ(Height(out.toolButtons), 0);
    EXPECT_EQ(out.toolsFold.bottom, out.basket.top) << "only the thin tools title above the basket";

    in.myPCFolded = true;
    in.stoviaFolded = true;
    out = LayoutMyPC(in);
    EXPECT_EQ(out.stoviaFold.top, 66);
    EXPECT_FALSE(out.stoviaTopLine);
    EXPECT_EQ(Height(out.folderTree), 0);

    in.myPCFolded = false;
    out = LayoutMyPC(in);
    EXPECT_EQ(out.stoviaFold.bottom, out.toolsFold.top);
    EXPECT_EQ(out.folderTree.bottom, out.stoviaFold.top);

    in.client = { 0, 0, 250, 1 };
    EXPECT_FALSE(LayoutMyPC(in).placed);
}

struct CommandLog : ICommandHandler {
    std::vector<std::pair<int, int>> commands;
    BOOL Handle(int id, const CommandArgs& args) override
    {
        commands.push_back({ id, args.Get<int>(0) });
        return TRUE;
    }
};

struct LogControl : CZPControlBase {
    void Init() override { }
    void Exit() override { }
};

class MyPCTest : public browsetest::BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        m_control.GetCommandCenter().AddHandler(&m_log);
        fs::create_directories(m_env->home() / "Pictures" / "여행");
    }
    void TearDown() override
    {
        if (m_pane.IsWindow())
            m_pane.DestroyWindow();
        CPaneHub::GetInstance().Reset();
        BrowseTest::TearDown();
    }
    void Create(CZPRegData* settings)
    {
        m_pane.SetModelParts(&m_manager, &m_control, settings);
        m_pane.SetAsk([this](const std::u16string&, const std::u16string&, UINT) {
            ++m_asked;
            return m_answer;
        });
        RECT area { 0, 0, 260, 720 };
        ASSERT_TRUE(m_pane.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        Pump();
    }

    // A drive whose mirror holds the folder "사진", opened in a My PC pane. The mirror lies under
    // a hidden folder, as the user's data folder does.
    fs::path OpenMirrorDrive(HWND myPC)
    {
        const fs::path mirror = m_env->root() / ".data" / "Stovia";
        fs::create_directories(mirror / "사진");
        SetStoviaDrive(std::make_unique<MirrorDrive>(U16(mirror)));
        ::SendMessageW(myPC, CMyPCWnd::kMsgRefreshStovia, 0, 0);
        Pump();
        return mirror;
    }
    // The folder the content manager shows.
    std::u16string Shown()
    {
        ContentManager::FolderHolder folder = m_manager.GetCurrentFolder();
        return folder && folder->GetPath() ? win32::FromUtf8(win32::NativePath(folder->GetPath())) : std::u16string();
    }

    ContentManager m_manager;
    LogControl m_control;
    CommandLog m_log;
    CMyPCWnd m_pane;
    int m_asked { 0 };
    int m_answer { IDNO };
};

// A click anywhere in the basket, also on an empty one and on its add button, hands the basket
// to the editor: the open-editor command with both arguments 1, once per click.
TEST_F(MyPCTest, AClickAnywhereOnTheBasketOpensTheEditorWithIt)
{
    // The control keeps its handlers until it goes, after this test's body.
    static struct EditorLog : ICommandHandler {
        std::vector<std::pair<int, int>> opened;
        BOOL Handle(int id, const CommandArgs& args) override
        {
            if (id == kOpenEditor)
                opened.emplace_back(args.Get<int>(0, -1), args.Get<int>(1, -1));
            return TRUE;
        }
    } editor;
    m_control.GetCommandCenter().AddHandler(&editor);
    Create(nullptr);
    CBasketWnd& basket = m_pane.Basket();
    basket.StopLoader();
    RECT area {};
    ::GetClientRect(basket, &area);
    ASSERT_GT(area.bottom, 20);
    for (const POINT at : { POINT { area.right / 2, area.bottom / 2 }, POINT { 1, 1 }, POINT { area.right - 1, area.bottom - 1 } }) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        editor.opened.clear();
        ::SendMessageW(basket, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        EXPECT_EQ(editor.opened, (std::vector<std::pair<int, int>> { { 1, 1 } }));
    }
    editor.opened.clear();
}

TEST_F(MyPCTest, BookmarksBeyondSixSurviveAClose)
{
    {
        CZPRegData settings;
        RegBookmarkList saved;
        for (int i = 1; i <= 8; ++i) {
            const std::u16string n(1, char16_t(u'0' + i));
            saved.push_back({ u"name" + n, u"/p/" + n });
        }
        settings.SetBookmarks(0, saved);
        settings.SaveBookmarks();
    }
    CZPRegData settings;
    settings.Load();
    ASSERT_EQ(settings.GetBookmarks().size(), 8u);
    Create(&settings);
    EXPECT_EQ(m_pane.Bookmarks().GetCount(), 6);
    EXPECT_EQ(CPaneHub::GetInstance().GetBookmarkList(), &m_pane.Bookmarks());
    m_pane.Bookmarks().Model().RemoveAt(0);
    m_pane.DestroyWindow();
    CZPRegData reread;
    reread.Load();
    const RegBookmarkList& kept = reread.GetBookmarks();
    ASSERT_EQ(kept.size(), 7u);
    EXPECT_EQ(kept.front().path, u"/p/2");
    EXPECT_EQ(kept.back().path, u"/p/8");
}

TEST_F(MyPCTest, FoldStatesComeFromAndGoBackToTheSettings)
{
    CZPRegData settings;
    settings.SetTreeFoldBookmark(0, 1);
    Create(&settings);
    EXPECT_EQ(m_pane.LastLayout().myPCFold.top, 33);
    m_pane.Fold(CMyPCWnd::kCmdFoldTools).SetFolded(1);
    m_pane.DestroyWindow();
    EXPECT_EQ(settings.GetTreeFoldBookmark(), 1);
    EXPECT_EQ(settings.GetTreeFoldBtnTools(), 1);
    EXPECT_EQ(settings.GetTreeFoldMyPC(), 0);
}

TEST_F(MyPCTest, CollectionButtonsAndTheRecentDeleteQuestion)
{
    Create(nullptr);
    ::SendMessageW(m_pane, WM_COMMAND, CMyPCWnd::kCmdImportant, 0);
    ASSERT_EQ(m_log.commands.size(), 1u);
    EXPECT_EQ(m_log.commands[0], std::make_pair(int(kSetViewStyle), 32938));
    ::SendMessageW(m_pane, CTreeButtonsWnd::kMsgCellButton, CMyPCWnd::kCmdDeleteRecent, 0);
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(m_log.commands.size(), 1u) << "No: nothing deleted";
    m_answer = IDYES;
    ::SendMessageW(m_pane, CTreeButtonsWnd::kMsgCellButton, CMyPCWnd::kCmdDeleteRecent, 0);
    EXPECT_EQ(m_log.commands.back().first, int(kDeleteAllRecentThumb));
}

TEST_F(MyPCTest, OpeningABookmarkSelectsItInTheTree)
{
    Create(nullptr);
    const std::u16string trip = U16(m_env->home() / "Pictures" / "여행");
    ::SendMessageW(m_pane, CBookMarkView::kMsgOpenBookmark, reinterpret_cast<WPARAM>(trip.c_str()), 0);
    Pump();
    ASSERT_NE(m_pane.FolderTree().Tree().GetSelectedItem(), nullptr);
    EXPECT_EQ(m_pane.FolderTree().Tree().GetSelectedItem()->path, trip);
    EXPECT_EQ(m_log.commands.back(), std::make_pair(int(kSetViewStyle), 32935));
}

TEST_F(MyPCTest, DrawsThePane)
{
    ::MoveWindow(m_host, 100, 100, 270, 760, TRUE);
    Create(nullptr);
    m_pane.Bookmarks().AddBookmarkPath(U16(m_env->home() / "Pictures" / "여행"));
    m_pane.FolderTree().Tree().SelectPathText(U16(m_env->home() / "Pictures" / "여행"), 1);
    Pump();
    KeepPicture("my-pc");
    EXPECT_FALSE(m_pane.StoviaPane().Tree().IsWindow()) << "signed out: only the invitation";
}

// A login event reaches the pane as message 2025: the cloud section shows the drive's tree
// while the drive is open, and the invitation again once it is not.
TEST_F(MyPCTest, TheCloudSectionFollowsTheLoginMessage)
{
    Create(nullptr);
    EXPECT_FALSE(m_pane.StoviaPane().Tree().IsWindow());
    const fs::path mirror = m_env->root() / "mirror" / "Stovia";
    SetStoviaDrive(std::make_unique<MirrorDrive>(U16(mirror)));
    ::SendMessageW(m_pane, CMyPCWnd::kMsgRefreshStovia, 0, 0);
    Pump();
    ASSERT_TRUE(m_pane.StoviaPane().Tree().IsWindow());
    EXPECT_TRUE(m_pane.StoviaPane().Tree().IsWindowVisible());
    EXPECT_TRUE(fs::is_directory(mirror)) << "the drive's root was built";
    SetStoviaDrive(nullptr);
    ::SendMessageW(m_pane, CMyPCWnd::kMsgRefreshStovia, 0, 0);
    Pump();
    EXPECT_FALSE(m_pane.StoviaPane().Tree().IsWindowVisible());
}

namespace {
HWND g_loginOwner = nullptr;
struct OwnerRecorder : SignedOutLoginManager {
    void SetOwnerWindow(HWND o) override { g_loginOwner = o; }
};
struct LoginManagerRestorer {
    ~LoginManagerRestorer() { SetLoginManager(nullptr); }
};
} // namespace

TEST_F(MyPCTest, ThePaneOwnsTheLoginNoticesOnceMade)
{
    g_loginOwner = nullptr;
    LoginManagerRestorer restore;
    SetLoginManager(std::make_unique<OwnerRecorder>());
    Create(nullptr);
    EXPECT_EQ(g_loginOwner, m_pane.m_hWnd);
}

TEST_F(MyPCTest, DrawsThePackagePictures)
{
    UsePackage();
    ::MoveWindow(m_host, 100, 100, 270, 760, TRUE);
    Create(nullptr);
    m_pane.Bookmarks().AddBookmarkPath(U16(m_env->home() / "Pictures" / "여행"));
    m_pane.FolderTree().Tree().SelectPathText(U16(m_env->home() / "Pictures" / "여행"), 1);
    Pump();
    KeepPicture("my-pc-package");
    // The section titles are the title band's picture, not the drawn stand-in.
    const HWND title = m_pane.Fold(CMyPCWnd::kCmdFoldMyPC).m_hWnd;
    EXPECT_EQ(user::test::SurfacePixel(title, 150, 10) & 0xFFFFFF, 0xDEDDDDu);
    // The collection buttons show the clock and the star in the accent colour.
    bool accent = false;
    const HWND buttons = m_pane.TreeButtons().m_hWnd;
    for (int x = 13; x < 29 && !accent; ++x)
        for (int y = 5; y < 28 && !accent; ++y)
            accent = (user::test::SurfacePixel(buttons, x, y) & 0xFFFFFF) == 0x2F80EDu;
    EXPECT_TRUE(accent);
}

TEST_F(MyPCTest, ClicksAreCountedThroughTheStatisticsSenderOnly)
{
    ::MoveWindow(m_host, 100, 100, 480, 760, TRUE); // the whole pane on screen
    Create(nullptr);
    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });
    // The tool buttons count their first two entries (recent and important photos) only.
    CTreeButtonsWnd& buttons = m_pane.TreeButtons();
    ASSERT_GE(buttons.GetItemCount(), 2);
    for (int i = 0; i < buttons.GetItemCount(); ++i) {
        const RECT r = buttons.Items()[static_cast<size_t>(i)].rect;
        ClickAt(buttons, r.left + 4, (r.top + r.bottom) / 2);
    }
    ::SendMessageW(m_pane, WM_COMMAND, CMyPCWnd::kCmdFoldStovia, 0);
    ::SendMessageW(m_pane, CTreeButtonsWnd::kMsgCellButton, CMyPCWnd::kCmdDeleteRecent, 0); // answered no
    RECT basket {};
    ::GetClientRect(m_pane.Basket(), &basket);
    ClickAt(m_pane.Basket(), basket.right / 2, basket.bottom / 2);
    CFolderTreeCtrl& tree = m_pane.FolderTree().Tree();
    tree.SelectPathText(U16(m_env->home() / "Pictures" / "여행"), 1);
    Pump();
    ASSERT_NE(tree.GetSelectedItem(), nullptr);
    const RECT label = tree.GetItemTextRect(tree.GetSelectedItem());
    ClickAt(tree, (label.left + label.right) / 2, (label.top + label.bottom) / 2);
    const std::vector<std::pair<int, int>> expected { { 0, 6 }, { 0, 7 }, { 23, 3 }, { 0, 11 }, { 0, 15 }, { 0, 10 } };
    EXPECT_EQ(clicks, expected);
    // Without a sender the same clicks work and nothing is kept anywhere.
    SetClickCodeSender(nullptr);
    m_answer = IDYES;
    ::SendMessageW(m_pane, CTreeButtonsWnd::kMsgCellButton, CMyPCWnd::kCmdDeleteRecent, 0);
    EXPECT_EQ(m_log.commands.back().first, int(kDeleteAllRecentThumb));
    EXPECT_EQ(clicks, expected);
}

} // namespace

// A click on a folder of either tree makes that tree the current one (the frame's keys and the
// tree commands go to it), asks the browser for that tree's list (the local folders' or the
// drive's) and dims the other tree's selection.
TEST_F(MyPCTest, AClickOnATreeMakesItCurrentAsksForItsListAndDimsTheOther)
{
    Create(nullptr);
    OpenMirrorDrive(m_pane);
    CFolderTreeCtrl& local = m_pane.FolderTree().Tree();
    CFolderTreeCtrl& drive = m_pane.StoviaPane().Tree();
    ASSERT_TRUE(drive.IsWindow());
    ASSERT_EQ(local.SelectPathText(U16(m_env->home() / "Pictures" / "여행"), 1), 1);
    Pump();
    CPaneHub& hub = CPaneHub::GetInstance();

    auto click = [&](CFolderTreeCtrl& tree, const FolderTreeItem* item) {
        m_log.commands.clear();
        const RECT label = tree.GetItemTextRect(item);
        const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
        ::SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(tree, WM_LBUTTONUP, 0, at);
        Pump();
    };
    struct Case {
        const char* name;
        CFolderTreeCtrl* clicked;
        CFolderTreeCtrl* other;
        int style;
    };
    const Case cases[] = {
        { "the drive's tree", &drive, &local, CMyPCWnd::kListStovia },
        { "the local tree", &local, &drive, CMyPCWnd::kListLocal },
        { "the drive's tree again", &drive, &local, CMyPCWnd::kListStovia },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.clicked->GetSelectedItem(), nullptr);
        click(*c.clicked, c.clicked->GetSelectedItem());
        EXPECT_EQ(hub.GetCurrentTree(), c.clicked);
        ASSERT_FALSE(m_log.commands.empty());
        EXPECT_EQ(m_log.commands.front(), std::make_pair(int(kSetViewStyle), c.style));
        EXPECT_TRUE(c.clicked->IsActive());
        EXPECT_FALSE(c.other->IsActive());
    }
    // A click on empty space below the rows changes nothing.
    RECT client {};
    local.GetClientRect(&client);
    m_log.commands.clear();
    ::SendMessageW(local, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, client.bottom - 2));
    ::SendMessageW(local, WM_LBUTTONUP, 0, MAKELPARAM(5, client.bottom - 2));
    EXPECT_EQ(hub.GetCurrentTree(), &drive);
    EXPECT_TRUE(m_log.commands.empty());

    // A tree that goes takes itself out of its peer: the focus moving later tells it nothing.
    {
        CFolderTreeCtrl gone;
        local.AddPeer(&gone);
        ::SetFocus(drive);
        ::SetFocus(local);
        EXPECT_FALSE(gone.IsActive());
        EXPECT_FALSE(drive.IsActive());
    }
    ::SetFocus(drive);
    ::SetFocus(local);
    EXPECT_TRUE(local.IsActive());
    SetStoviaDrive(nullptr);
}

// A move through the history goes to the tree that shows the folder, whichever tree was
// current: a local folder to the local tree, a folder of the drive's mirror to the drive's
// tree (the local tree never walks into the mirror, which lies in a hidden folder, and opens
// nothing of its own then).
TEST_F(MyPCTest, AHistoryMoveGoesToTheTreeOfItsFolder)
{
    Create(nullptr);
    const fs::path mirror = OpenMirrorDrive(m_pane);
    CFolderTreeCtrl& local = m_pane.FolderTree().Tree();
    CFolderTreeCtrl& drive = m_pane.StoviaPane().Tree();
    CPaneHub& hub = CPaneHub::GetInstance();
    ASSERT_EQ(hub.GetCurrentTree(), &drive) << "the sign-in made the drive's tree current";
    CBrowsePanes& panes = CBrowsePanes::GetInstance();
    panes.Install(&m_manager, &m_control);
    struct Uninstall {
        ~Uninstall()
        {
            CBrowsePanes::GetInstance().History().Clear();
            CBrowsePanes::GetInstance().Uninstall();
        }
    } uninstall;
    const std::u16string trip = U16(m_env->home() / "Pictures" / "여행");
    const std::u16string photos = U16(mirror / "사진");
    // The history as the user left it: `from` current, `back` one step back.
    auto history = [&](const std::u16string& from, const std::u16string& back) {
        NavHistory& h = panes.History();
        h.Clear();
        for (const std::u16string& path : { trip, photos }) {
            LPITEMIDLIST list = ILCreateFromPathW(path.c_str());
            ASSERT_NE(list, nullptr);
            h.RememberItemIdList(path, list);
            ILFree(list);
        }
        h.SetCurrent(back);
        h.Record(back);
        h.SetCurrent(from);
    };

    // Back to a local folder while the drive's tree is current.
    history(U16(mirror), trip);
    panes.PrevAddresPath();
    Pump();
    EXPECT_EQ(hub.GetCurrentTree(), &local);
    ASSERT_NE(local.GetSelectedItem(), nullptr);
    EXPECT_EQ(local.GetSelectedItem()->path, trip);
    EXPECT_EQ(Shown(), trip);

    // Back to a drive folder while the local tree is current.
    history(trip, photos);
    panes.PrevAddresPath();
    Pump();
    EXPECT_EQ(hub.GetCurrentTree(), &drive);
    ASSERT_NE(drive.GetSelectedItem(), nullptr);
    EXPECT_EQ(drive.GetSelectedItem()->path, photos);
    EXPECT_EQ(Shown(), photos);
    ASSERT_NE(local.GetSelectedItem(), nullptr);
    EXPECT_EQ(local.GetSelectedItem()->path, trip) << "the local tree stays where it was";
    SetStoviaDrive(nullptr);
}

// A folder the list opens goes to the tree of its path, whichever tree is current.
TEST_F(MyPCTest, AFolderTheListOpensGoesToTheTreeOfItsPath)
{
    CBrowserPaneSet set(&m_manager, &m_control, nullptr);
    ASSERT_NE(set.CreateLeftPane(m_host), nullptr);
    ASSERT_NE(set.CreateHeader(m_host), nullptr);
    const fs::path mirror = OpenMirrorDrive(set.MyPC());
    CFolderTreeCtrl& local = set.Tree();
    CFolderTreeCtrl& drive = set.MyPC().StoviaPane().Tree();
    ASSERT_TRUE(drive.IsWindow());
    CPaneHub& hub = CPaneHub::GetInstance();
    const std::u16string trip = U16(m_env->home() / "Pictures" / "여행");
    const std::u16string photos = U16(mirror / "사진");
    auto open = [&](const std::u16string& path) {
        ContentManager::FolderHolder folder = ContentManager::FolderHolder::Adopt(m_manager.CreateFolderForPath(path.c_str()));
        EXPECT_TRUE(set.OpenFolder(folder.Get()));
        Pump();
    };

    hub.SetCurrentTree(&drive);
    open(trip);
    EXPECT_EQ(hub.GetCurrentTree(), &local);
    ASSERT_NE(local.GetSelectedItem(), nullptr);
    EXPECT_EQ(local.GetSelectedItem()->path, trip);
    EXPECT_EQ(Shown(), trip);

    open(photos);
    EXPECT_EQ(hub.GetCurrentTree(), &drive);
    ASSERT_NE(drive.GetSelectedItem(), nullptr);
    EXPECT_EQ(drive.GetSelectedItem()->path, photos);
    EXPECT_EQ(Shown(), photos);
    EXPECT_EQ(local.GetSelectedItem()->path, trip) << "the local tree opened nothing of its own";

    // Without a folder, or without the panes, the browser opens the folder itself.
    EXPECT_FALSE(set.OpenFolder(nullptr));
    CBrowserPaneSet bare(&m_manager, &m_control, nullptr);
    ContentManager::FolderHolder folder = ContentManager::FolderHolder::Adopt(m_manager.CreateFolderForPath(trip.c_str()));
    EXPECT_FALSE(bare.OpenFolder(folder.Get()));

    set.Destroy();
    SetStoviaDrive(nullptr);
}

// A path chosen in the address bar: a photo opens in the image view and the tree stays where it
// is; a folder goes to the tree and is shown; an empty choice does nothing.
TEST_F(MyPCTest, APathChosenInTheAddressBarOpensAPhotoOrShowsAFolder)
{
    LoadFormatSettings();
    static struct ViewLog : ICommandHandler {
        std::vector<std::u16string> opened;
        BOOL Handle(int id, const CommandArgs& args) override
        {
            if (id == kImageView)
                opened.push_back(args.Get<std::u16string>(0));
            return TRUE;
        }
    } views;
    views.opened.clear();
    m_control.GetCommandCenter().AddHandler(&views);
    CBrowserPaneSet set(&m_manager, &m_control, nullptr);
    ASSERT_NE(set.CreateLeftPane(m_host), nullptr);
    ASSERT_NE(set.CreateHeader(m_host), nullptr);
    CFolderTreeCtrl& local = set.Tree();
    const fs::path pictures = m_env->home() / "Pictures";
    MakeFile(pictures / "바다.jpg");
    const std::u16string trip = U16(pictures / "여행");
    ASSERT_EQ(local.SelectPathText(trip, 1), 1);
    Pump();
    ASSERT_EQ(Shown(), trip);

    struct Case {
        const char* name;
        std::u16string chosen;
        std::vector<std::u16string> opened;
        std::u16string shown;
    };
    const Case cases[] = {
        { "nothing", u"", {}, trip },
        { "a photo", U16(pictures / "바다.jpg"), { U16(pictures / "바다.jpg") }, trip },
        { "a folder", U16(pictures), {}, U16(pictures) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        views.opened.clear();
        set.Header().OnBreadCrumbPathSelected(c.chosen);
        Pump();
        EXPECT_EQ(views.opened, c.opened);
        EXPECT_EQ(Shown(), c.shown);
        ASSERT_NE(local.GetSelectedItem(), nullptr);
        EXPECT_EQ(local.GetSelectedItem()->path, c.shown);
    }
    set.Destroy();
}

// Signing out while the drive's list shows takes the browser back to the folder list and the
// local tree, which opens its folder again, and forgets the history; other lists stay as they are.
TEST_F(MyPCTest, SigningOutWhileTheDriveShowsReturnsToTheLocalFolders)
{
    Create(nullptr);
    const fs::path pictures = m_env->home() / "Pictures";
    CFolderTreeCtrl& local = m_pane.FolderTree().Tree();
    ASSERT_EQ(CPaneHub::GetInstance().GetFolderTree(), &local);
    ASSERT_EQ(local.SelectPathText(U16(pictures / "여행"), 1), 1);
    CFolderTreeCtrl other;
    CPaneHub& hub = CPaneHub::GetInstance();
    hub.SetStoviaTree(&other);
    CBrowsePanes& panes = CBrowsePanes::GetInstance();
    panes.History().SetCurrent(u"/drive/a");
    panes.History().Record(u"/drive/b");

    struct Case {
        const char* name;
        int style;
        int code;
        bool back;
    };
    const Case cases[] = {
        { "signed in with the drive's list", CMyPCWnd::kListStovia, 1, false },
        { "signed out with the recent list", CMyPCWnd::kCmdRecent, 0, false },
        { "signed out with the drive's list", CMyPCWnd::kListStovia, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.commands.clear();
        hub.SetCurrentTree(&other);
        m_manager.OpenFolder(U16(pictures).c_str(), 0, 0);
        m_pane.OnViewStyleChanged(c.style);
        m_pane.OnLoginEvent(c.code);
        if (c.back) {
            EXPECT_EQ(m_log.commands, (std::vector<std::pair<int, int>> { { kSetViewStyle, CMyPCWnd::kListLocal } }));
            EXPECT_EQ(hub.GetCurrentTree(), &local);
            EXPECT_EQ(panes.History().GetBackCount(), 0u);
            ContentManager::FolderHolder shown = m_manager.GetCurrentFolder();
            ASSERT_TRUE(shown);
            EXPECT_EQ(std::u16string(shown->GetPath()).substr(std::u16string(shown->GetPath()).size() - 2), u"여행");
        } else {
            EXPECT_TRUE(m_log.commands.empty());
            EXPECT_EQ(hub.GetCurrentTree(), &other);
            EXPECT_EQ(panes.History().GetBackCount(), 1u);
        }
    }
    hub.SetStoviaTree(nullptr);
    panes.History().Clear();
}

} // namespace viewer
