// The folder tree in its frame: the skin scroll bar that moves it, the cut look, and what the
// viewer's frame asks of the current tree for Backspace and Escape.

#include "browse/bookmarks/CBookMarkView.h"
#include "browse/panes/CBrowsePanes.h"
#include "browse/panes/CPaneHub.h"
#include "browse/tree/CFolderTreeWnd.h"
#include "BrowseFixture.h"
#include "SkinPaint.h"
#include "ZipWriter.h"
#include "content/folders/IZPContentBase.h"

#include <gtest/gtest.h>

namespace viewer {

using namespace skin;

using namespace content;

namespace fs = std::filesystem;
using browsetest::U16;

namespace {

class TreeFrameTest : public browsetest::BrowseTest {
protected:
    void SetUp() override
    {
        BrowseTest::SetUp();
        m_pictures = m_env->home() / "Pictures";
        for (int i = 0; i < 30; ++i)
            fs::create_directories(m_pictures / "여행" / ("폴더 " + std::to_string(100 + i)));
        fs::create_directories(m_pictures / "가족");
    }
    void TearDown() override
    {
        if (m_frame.IsWindow())
            m_frame.DestroyWindow();
        if (m_bookmarks.IsWindow())
            m_bookmarks.DestroyWindow();
        CPaneHub::GetInstance().Reset();
        BrowseTest::TearDown();
    }
    void Create(int height = 200)
    {
        m_frame.SetContext(&m_manager);
        RECT area { 0, 0, 220, height };
        ASSERT_TRUE(m_frame.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        Pump();
    }
    CFolderTreeCtrl& Tree() { return m_frame.Tree(); }
    int Client() const
    {
        RECT r {};
        ::GetClientRect(const_cast<CFolderTreeWnd&>(m_frame).Tree().m_hWnd, &r);
        return r.bottom;
    }
    // Opens the long folder so the tree is taller than its window.
    void OpenLongFolder()
    {
        ASSERT_EQ(Tree().SelectPathText(U16(m_pictures / "여행"), 1), 1);
        Tree().Expand(Tree().GetSelectedItem());
        Pump();
    }

    fs::path m_pictures;
    ContentManager m_manager;
    CFolderTreeWnd m_frame;
    CBookMarkView m_bookmarks;
};

TEST_F(TreeFrameTest, SkinBarShowsOnlyWhenTheTreeOverflowsAndMirrorsIt)
{
    UsePackage();
    Create();
    CSkinScrollBar& bar = m_frame.ScrollWnd().VerticalBar();
    Tree().Collapse(Tree().Roots().front().get());
    Pump();
    ASSERT_EQ(m_frame.ScrollWnd().Wrapped(), Tree().m_hWnd);
    OpenLongFolder();
    user::test::AdvanceClock(CSkinScrollWnd::kPollMs);
    Pump();
    ASSERT_TRUE(::IsWindowVisible(bar.m_hWnd));
    const SkinScrollState& state = bar.State();
    SCROLLINFO own { sizeof own, SIF_ALL, 0, 0, 0, 0, 0 };
    ::GetScrollInfo(Tree().m_hWnd, SB_VERT, &own);
    EXPECT_EQ(state.maximum, own.nMax);
    EXPECT_EQ(state.page, static_cast<int>(own.nPage));
    EXPECT_EQ(static_cast<int>(own.nPage), Client());
    EXPECT_EQ(state.position, Tree().GetScrollOffset());
    // The bar is the pane's skin: as thick as a quarter of its thumb picture, and the tree's
    // window leaves room for it.
    EXPECT_EQ(bar.GetThickness(), m_frame.ScrollWnd().Thickness());
    RECT tree {};
    Tree().GetClientRect(&tree);
    EXPECT_EQ(tree.right, 220 - bar.GetThickness());
    KeepPicture("folder-tree-skin-bar");

    // Holding the down arrow for one repeat scrolls one row; the bar follows.
    const int before = Tree().GetScrollOffset();
    const RECT down = bar.GetPartRect(SB_LINEDOWN);
    POINT p { (down.left + down.right) / 2, (down.top + down.bottom) / 2 };
    ::ClientToScreen(bar.m_hWnd, &p);
    user::test::MouseMove(p.x, p.y);
    Pump();
    user::test::MouseButton(VK_LBUTTON, true);
    Pump();
    user::test::AdvanceClock(CSkinScrollBar::kRepeatMs);
    Pump();
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(Tree().GetScrollOffset(), std::min(before + Tree().GetRowHeight(), own.nMax + 1 - Client()));
    EXPECT_EQ(bar.State().position, Tree().GetScrollOffset());

    // Folded again, everything fits: the bar goes and the tree takes the whole width.
    Tree().Collapse(Tree().FindItemByPath(U16(m_pictures / "여행")));
    Tree().Collapse(Tree().FindItemByPath(U16(m_pictures)));
    Pump();
    EXPECT_FALSE(::IsWindowVisible(bar.m_hWnd));
    Tree().GetClientRect(&tree);
    EXPECT_EQ(tree.right, 220);
}

TEST_F(TreeFrameTest, ScrollRequestsStayWithinTheTree)
{
    Create();
    OpenLongFolder();
    SCROLLINFO info { sizeof info, SIF_ALL, 0, 0, 0, 0, 0 };
    ::GetScrollInfo(Tree().m_hWnd, SB_VERT, &info);
    const int height = Client();
    const int last = info.nMax + 1 - height;
    ASSERT_GT(last, 3 * Tree().GetRowHeight());
    const int row = Tree().GetRowHeight();
    struct Case {
        const char* name;
        int from;
        WPARAM request;
        LPARAM position;
        int expected;
    };
    const Case cases[] = {
        { "line up at the top stays", 0, SB_LINEUP, 0, 0 },
        { "line down", 0, SB_LINEDOWN, 0, row },
        { "line down one short of the end stops at the end", last - 1, SB_LINEDOWN, 0, last },
        { "line down at the end stays", last, SB_LINEDOWN, 0, last },
        { "page down is the window's height", 0, SB_PAGEDOWN, 0, std::min(height, last) },
        { "page up from the end", last, SB_PAGEUP, 0, std::max(0, last - height) },
        { "bottom", 0, SB_BOTTOM, 0, last },
        { "top", last, SB_TOP, 0, 0 },
        { "thumb position in the high word", 0, MAKEWPARAM(SB_THUMBPOSITION, 30), 0, 30 },
        { "a skin bar's track position in lParam", 0, MAKEWPARAM(SB_THUMBTRACK, 7), 40, 40 },
        { "own bar's track position in the high word", 0, MAKEWPARAM(SB_THUMBTRACK, 25), 0, 25 },
        { "track beyond the end is the end", 0, SB_THUMBTRACK, last + 1, last },
        { "end of scrolling moves nothing", 20, SB_ENDSCROLL, 0, 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c.from), 0);
        ASSERT_EQ(Tree().GetScrollOffset(), c.from);
        Tree().SendMessage(WM_VSCROLL, c.request, c.position);
        EXPECT_EQ(Tree().GetScrollOffset(), c.expected);
        ::GetScrollInfo(Tree().m_hWnd, SB_VERT, &info);
        EXPECT_EQ(info.nPos, c.expected);
    }
}

TEST_F(TreeFrameTest, CutLookFollowsTheFolderAndEscapeClearsIt)
{
    Create();
    CBrowsePanes& panes = CBrowsePanes::GetInstance();
    panes.ClearCurrentTreeCutMark(); // nothing marked: nothing happens
    ASSERT_EQ(Tree().SelectPathText(U16(m_pictures / "가족"), 1), 1);
    Tree().MarkCut();
    ASSERT_NE(Tree().GetCutItem(), nullptr);
    EXPECT_EQ(Tree().GetCutItem()->path, U16(m_pictures / "가족"));
    panes.ClearCurrentTreeCutMark();
    EXPECT_EQ(Tree().GetCutItem(), nullptr);

    // A folder gone from disk takes no cut look; one removed while marked lets go of it.
    Tree().MarkCut();
    fs::remove(m_pictures / "가족");
    Tree().MarkCut();
    EXPECT_EQ(Tree().GetCutItem(), nullptr);
    fs::create_directories(m_pictures / "가족");
    Tree().RefreshItem(Tree().FindItemByPath(U16(m_pictures)));
    ASSERT_EQ(Tree().SelectPathText(U16(m_pictures / "가족"), 1), 1);
    Tree().MarkCut();
    ASSERT_NE(Tree().GetCutItem(), nullptr);
    fs::remove(m_pictures / "가족");
    Tree().ProcessChanges(0);
    Tree().RefreshItem(Tree().FindItemByPath(U16(m_pictures)));
    EXPECT_EQ(Tree().GetCutItem(), nullptr);
}

TEST_F(TreeFrameTest, FrameKeysGoToTheCurrentTreeOnlyWhenItCanTakeThem)
{
    CBrowsePanes& panes = CBrowsePanes::GetInstance();
    EXPECT_EQ(panes.GetCurrentTreeWindow(), nullptr);
    EXPECT_FALSE(panes.TakesViewerKey(m_host)) << "no tree yet";
    EXPECT_FALSE(panes.CurrentTreeToParent());

    Create();
    RECT area { 0, 200, 220, 300 };
    ASSERT_TRUE(m_bookmarks.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
    CPaneHub::GetInstance().SetBookmarkList(&m_bookmarks);
    EXPECT_EQ(panes.GetCurrentTreeWindow(), Tree().m_hWnd);
    EXPECT_TRUE(panes.TakesViewerKey(Tree().m_hWnd));
    EXPECT_TRUE(panes.TakesViewerKey(m_host));
    EXPECT_FALSE(panes.TakesViewerKey(m_bookmarks.m_hWnd)) << "the bookmark list keeps its keys";

    // Backspace: up one folder, and never above a root.
    ASSERT_EQ(Tree().SelectPathText(U16(m_pictures / "여행" / "폴더 101"), 1), 1);
    EXPECT_TRUE(panes.CurrentTreeToParent());
    EXPECT_EQ(Tree().GetSelectedItem()->path, U16(m_pictures / "여행"));
    EXPECT_TRUE(panes.CurrentTreeToParent());
    EXPECT_EQ(Tree().GetSelectedItem()->path, U16(m_pictures));
    EXPECT_FALSE(panes.CurrentTreeToParent());
    EXPECT_EQ(Tree().GetSelectedItem()->path, U16(m_pictures));

    // While a folder's name is edited the frame keeps its hands off.
    ASSERT_EQ(Tree().SelectPathText(U16(m_pictures / "가족"), 1), 1);
    Tree().BeginRename(Tree().GetSelectedItem());
    ASSERT_TRUE(Tree().IsRenaming());
    EXPECT_FALSE(panes.TakesViewerKey(Tree().m_hWnd));
    Tree().EndLabelEdit(nullptr);
    EXPECT_TRUE(panes.TakesViewerKey(Tree().m_hWnd));

    m_frame.DestroyWindow();
    EXPECT_EQ(panes.GetCurrentTreeWindow(), nullptr);
    EXPECT_FALSE(panes.TakesViewerKey(m_host));
}

// The refresh command reads the selected folder again, but only while the list shows the
// local or cloud-drive list (a collection list has no folder in the tree).
TEST_F(TreeFrameTest, RefreshReadsTheSelectedFolderOnlyForAFolderList)
{
    CBrowsePanes& panes = CBrowsePanes::GetInstance();
    panes.RefreshCurrentTree(); // no tree: nothing
    Create();
    struct Case {
        const char* name;
        int style;
        bool read;
    };
    const Case cases[] = {
        { "local list", CBrowsePanes::kListStyleLocal, true },
        { "cloud-drive list", CBrowsePanes::kListStyleStovia, true },
        { "recent photos", CBrowsePanes::kListStyleRecent, false },
        { "important photos", CBrowsePanes::kListStyleImportant, false },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Tree().SelectPathText(U16(m_pictures / "가족"), 1), 1);
        Tree().Expand(Tree().GetSelectedItem());
        const fs::path added = m_pictures / "가족" / ("새 폴더 " + std::to_string(n++));
        fs::create_directories(added);
        Tree().SetListStyle(c.style);
        panes.RefreshCurrentTree();
        EXPECT_EQ(Tree().FindItemByPath(U16(added)) != nullptr, c.read);
    }
    Tree().SetListStyle(CBrowsePanes::kListStyleLocal);

    // A list showing the inside of an archive has no folder of the tree to read again.
    ziptest::WriteZip(m_pictures / "trip.zip", { { "in/a.jpg", "a" } });
    panes.Install(&m_manager, nullptr);
    ASSERT_EQ(Tree().SelectPathText(U16(m_pictures / "가족"), 1), 1);
    const fs::path unseen = m_pictures / "가족" / "새 폴더 안 보임";
    fs::create_directories(unseen);
    // The list shows the archive while the tree's selection stays.
    ASSERT_TRUE(m_manager.OpenFolder(U16(m_pictures / "trip.zip").c_str(), 0, 0));
    ASSERT_EQ(m_manager.GetCurrentFolder()->GetKind(), kKindArchive);
    panes.RefreshCurrentTree();
    EXPECT_EQ(Tree().FindItemByPath(U16(unseen)), nullptr);
    ASSERT_TRUE(m_manager.OpenFolder(U16(m_pictures).c_str(), 0, 0));
    panes.RefreshCurrentTree();
    EXPECT_NE(Tree().FindItemByPath(U16(unseen)), nullptr);
    panes.Uninstall();
}

// The viewer's rename command with the focus on the tree: the caret folder's name goes into
// editing, refused where the tree's own F2 refuses (a root, the cloud drive's mirror).
TEST_F(TreeFrameTest, RenameCommandEditsTheCaretFolderUnlessTheTreeRefusesIt)
{
    CBrowsePanes& panes = CBrowsePanes::GetInstance();
    EXPECT_FALSE(panes.RenameCurrentTreeItem()) << "no tree yet";
    Create();
    struct Case {
        const char* name;
        fs::path folder;
        bool mirror;
        bool edits;
    };
    const Case cases[] = {
        { "a folder", m_pictures / "가족", false, true },
        { "a folder deeper down", m_pictures / "여행" / "폴더 101", false, true },
        { "a root", m_pictures, false, false },
        { "the cloud drive's mirror", m_pictures / "가족", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Tree().SelectPathText(U16(c.folder), 1), 1);
        ASSERT_EQ(Tree().GetSelectedItem()->path, U16(c.folder));
        Tree().SetMenuEnabled(!c.mirror);
        EXPECT_EQ(panes.RenameCurrentTreeItem(), c.edits);
        EXPECT_EQ(Tree().IsRenaming(), c.edits);
        if (c.edits) {
            EXPECT_EQ(::GetFocus(), Tree().EditWindow());
            Tree().EndLabelEdit(nullptr);
        }
        Tree().SetMenuEnabled(true);
    }
    EXPECT_TRUE(fs::exists(m_pictures / "가족")) << "a cancelled edit renames nothing";
}

} // namespace

namespace {

TEST_F(TreeFrameTest, TheFrameGivesTheTreeItsEightPointFaceAndTwentyFivePixelRows)
{
    Create();
    EXPECT_EQ(Tree().GetRowHeight(), 25);
    EXPECT_EQ(Tree().SendMessage(kTreeGetItemHeight, 0, 0), 25);
    OpenLongFolder();
    const FolderTreeItem* first = Tree().FindItemByPath(U16(m_pictures / "여행" / "폴더 100"));
    const FolderTreeItem* second = Tree().FindItemByPath(U16(m_pictures / "여행" / "폴더 101"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->row.top - first->row.top, 25);
    EXPECT_EQ(first->row.bottom - first->row.top, 25);

    // The face is the frame's 8-point one.
    const auto font = reinterpret_cast<HFONT>(Tree().SendMessage(WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW face {};
    ASSERT_GT(GetObjectW(font, sizeof face, &face), 0);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(face.lfHeight, -MulDiv(8, dpi, 72));

    // A height below 1 is the tree's own default again.
    EXPECT_EQ(Tree().SendMessage(kTreeSetItemHeight, 0, 0), 25);
    EXPECT_EQ(Tree().GetRowHeight(), CFolderTreeCtrl::kRowHeight);
}

// The content manager lives as long as the program; a tree frame that goes takes its folder
// listener back, so opening and closing the panes does not pile listeners up.
TEST_F(TreeFrameTest, AClosedFrameGivesItsFolderListenerBack)
{
    const size_t before = m_manager.ListenerCount();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Create();
        EXPECT_EQ(m_manager.ListenerCount(), before + 1);
        m_frame.DestroyWindow();
        Pump();
        EXPECT_EQ(m_manager.ListenerCount(), before);
    }
    // A folder opened after the frame went reaches no one.
    EXPECT_TRUE(m_manager.OpenFolder(U16(m_pictures).c_str(), 0, 1));
}

} // namespace

} // namespace viewer
