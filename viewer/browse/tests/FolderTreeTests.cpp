/*
 * Drives the folder tree control, inside a host window and with a content manager, over folders
 * and zip files made in a temporary home. The fixture collects what the tree tells the outside:
 * notices in m_notices, folder changes in m_opened as path and kind. Tests act through the
 * control's methods or through simulated keys, mouse and clock, pump messages so that the effects
 * arrive, then compare the disk, the items and the manager's current folder. Some also read row
 * rectangles and pixels, so they depend on the window size set here and on fixed colours.
 */
#include "browse/tree/ArchivePath.h"
#include "browse/bookmarks/CBookMarkView.h"
#include "browse/panes/CPaneHub.h"
#include "browse/panes/DropRecord.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "BrowseFixture.h"
#include "ZipWriter.h"

#include "content/archive/IZPUnzipper.h"
#include "content/folders/IZPContentBase.h"

#include "fileapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstdio>
#include <iterator>
#include <string>

using namespace viewer;

using namespace content;

namespace fs = std::filesystem;
using browsetest::U16;

namespace {

// The content model's paths, as the file system reads them.
std::string Native(LPCWSTR path)
{
    // Folder paths reported by the manager go through this before they are compared with a
    // std::filesystem string, which holds native bytes.
    return win32::NativePath(path);
}

std::vector<std::u16string> Texts(const FolderTreeItem& item)
{
    std::vector<std::u16string> texts;
    for (const auto& child : item.children)
        texts.push_back(child->text);
    return texts;
}

class FolderTreeTest : public browsetest::BrowseTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the lines below use its m_env and m_host.
        BrowseTest::SetUp();
        m_pictures = m_env->home() / "Pictures";
        fs::create_directories(m_pictures / "여행" / "바다");
        fs::create_directories(m_pictures / "여행" / ".thumbs");
        fs::create_directories(m_pictures / "가족");
        // A folder whose one sub-folder is hidden: it must look like a folder with nothing to
        // unfold.
        fs::create_directories(m_pictures / "hidden-only" / ".cache");
        fs::create_directories(m_pictures / ".secret");
        fs::create_directories(m_pictures / "Alpha");
        MakeFile(m_pictures / "note.txt");
        // The second entry is locked with the password "right", which is what makes opening this
        // archive ask in the password tests. The first entry needs none.
        ziptest::WriteZip(m_pictures / "여행" / "trip.zip",
            { { "a.jpg", "plain" }, { "b.jpg", "locked", false, 0, 0x3C8F'6000, "right" } });
        // The extension is in capitals, so that finding archives without regard to case can be
        // checked.
        ziptest::WriteZip(m_pictures / "Alpha" / "Open.ZIP", { { "in/c.jpg", "c" } });
        fs::create_directories(m_pictures / "Alpha" / "fake.zip"); // a folder named like an archive
        RECT area { 0, 0, 300, 340 };
        ASSERT_TRUE(m_tree.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        // Both callbacks are in place before Init, so whatever the tree reports while it starts is
        // recorded too.
        m_tree.SetNotice([this](const std::u16string& text, const std::u16string&) { m_notices.push_back(text); });
        // The folder may be null; that is recorded as an empty path with kind -1, so m_opened gets
        // one entry for each call.
        m_tree.AddFolderChanged([this](CZPFolder* folder, int, void* value) {
            m_opened.push_back({ folder ? folder->GetPath() : u"", folder ? folder->GetKind() : -1 });
            m_values.push_back(value);
        });
        m_tree.Init(&m_manager);
    }
    void TearDown() override
    {
        // The tree's window goes before the base fixture is torn down. The check covers a SetUp
        // that stopped before the window was made.
        if (m_tree.IsWindow())
            m_tree.DestroyWindow();
        BrowseTest::TearDown();
    }
    // Pictures is one of the tree's roots, so this finds it even before anything has been
    // expanded.
    FolderTreeItem* Pictures() { return m_tree.FindItemByPath(U16(m_pictures)); }

    fs::path m_pictures;
    ContentManager m_manager;
    CFolderTreeCtrl m_tree;
    std::vector<std::u16string> m_notices;
    std::vector<std::pair<std::u16string, int>> m_opened;
    std::vector<void*> m_values;
};

// Follows one branch from unread to read, checking at each level that the expand button is right
// before the children are listed. The items found along the way stay usable because nothing folds
// or rereads their parents.
TEST_F(FolderTreeTest, RootsAndLazyChildren)
{
    ASSERT_GE(m_tree.Roots().size(), 2u);
    EXPECT_TRUE(m_tree.Roots().back()->computer);
    FolderTreeItem* pictures = Pictures();
    ASSERT_NE(pictures, nullptr);
    EXPECT_TRUE(m_tree.IsRootItem(pictures));
    EXPECT_TRUE(pictures->HasChildren());
    // HasChildren has just answered true, yet nothing is marked as enumerated: the expand button
    // must not cost a full listing.
    EXPECT_EQ(pictures->data.enumerated, 0);
    EXPECT_TRUE(pictures->children.empty()) << "nothing is read before the first expansion";
    ASSERT_TRUE(m_tree.Expand(pictures));
    // Folders only, hidden ones left out, sorted without case; archives are files and stay out.
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"가족", u"여행" }));
    // A child is looked into for sub-folders when first asked, not when it is listed: one
    // made in "가족" since shows its expand button.
    fs::create_directory(m_pictures / "가족" / "later");
    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    ASSERT_NE(family, nullptr);
    EXPECT_TRUE(family->HasChildren());
    FolderTreeItem* hiddenOnly = m_tree.FindItemByPath(U16(m_pictures / "hidden-only"));
    ASSERT_NE(hiddenOnly, nullptr);
    EXPECT_FALSE(hiddenOnly->HasChildren()) << "only hidden sub-folders: no expand button";
    FolderTreeItem* trip = m_tree.FindItemByPath(U16(m_pictures / "여행"));
    ASSERT_NE(trip, nullptr);
    EXPECT_TRUE(trip->HasChildren());
    EXPECT_TRUE(trip->children.empty());
    ASSERT_TRUE(m_tree.Expand(trip));
    EXPECT_EQ(Texts(*trip), (std::vector<std::u16string> { u"바다" }));
    // Besides its path an item carries an absolute ID list, kept as raw bytes. Both must name the
    // same folder, so the list is turned back into a path and compared.
    EXPECT_EQ(shell::PathOfIdList(reinterpret_cast<LPCITEMIDLIST>(trip->data.absolute.data())),
        (m_pictures / "여행").string());
}

TEST_F(FolderTreeTest, ComputerListsTheRootAndMountedVolumes)
{
    const fs::path mountinfo = m_env->root() / "mountinfo";
    // The fifth field of a mountinfo line is the mount point: "/" in the first line, the usb
    // folder in the second. The stream is a temporary, so the file is flushed and closed at the
    // end of this statement, before the tree reads it.
    std::ofstream(mountinfo) << "36 35 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                "40 36 8:17 / "
                             << (m_env->tempDir() / "usb").string() << " rw - vfat /dev/sdb1 rw\n";
    fs::create_directories(m_env->tempDir() / "usb");
    shell::SetMountInfoPath(mountinfo.string());
    FolderTreeItem* computer = m_tree.Roots().back().get();
    m_tree.Expand(computer);
    const size_t before = computer->children.size();
    ASSERT_GE(before, 1u);
    EXPECT_EQ(computer->children.front()->path, u"/");
    // The volume goes away: its item goes with it.
    std::ofstream(mountinfo) << "36 35 8:1 / / rw - ext4 /dev/sda1 rw\n";
    // The file was rewritten from the start and now has the "/" line alone, so reading it again
    // leaves one child under Computer.
    m_tree.RefreshDriveRoots();
    EXPECT_EQ(computer->children.size(), 1u);
    // This setting lives outside the fixture, so it is pointed back at the system's own table for
    // the tests that follow.
    shell::SetMountInfoPath("/proc/self/mountinfo");
}

TEST_F(FolderTreeTest, SelectPathExpandsAncestorsAndKeepsOrGoesDeepest)
{
    const fs::path sea = m_pictures / "여행" / "바다";
    // Nothing has been expanded yet, so reaching 바다 means unfolding Pictures and then 여행 on the
    // way.
    ASSERT_EQ(m_tree.SelectPathText(U16(sea), 1), 1);
    ASSERT_NE(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(sea));
    ASSERT_FALSE(m_opened.empty());
    EXPECT_EQ(Native(m_opened.back().first.c_str()), sea.string());
    EXPECT_EQ(Native(m_manager.GetCurrentFolder()->GetPath()), sea.string());

    // A missing last folder: the deepest existing one with select-deepest, else nothing moves.
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족" / "없음"), 0), 1);
    // The call returns 1 whether it stays put or goes to the deepest folder, so the selection has
    // to be checked to tell the two apart.
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(sea));
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족" / "없음"), 1), 1);
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "가족"));
}

TEST_F(FolderTreeTest, ArchivesAreFoundByComponentNotByText)
{
    struct Case {
        fs::path path;
        fs::path archive;
    };
    // A text search for ".zip" would also hit "fake.zip" and "Alpha.zip.d". The expected answers
    // need a whole component that ends in the extension and is a file on the disk; the answer is
    // then the path up to that component, without what follows it.
    const Case cases[] = {
        { m_pictures / "여행" / "trip.zip", m_pictures / "여행" / "trip.zip" },
        { m_pictures / "여행" / "trip.zip" / "inner" / "x.jpg", m_pictures / "여행" / "trip.zip" },
        { m_pictures / "Alpha" / "Open.ZIP" / "in", m_pictures / "Alpha" / "Open.ZIP" }, // any case
        { m_pictures / "Alpha" / "fake.zip" / "x", {} }, // a folder
        { m_pictures / "Alpha.zip.d" / "x", {} },
        { m_pictures / "Alpha", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(FindArchiveInPath(U16(c.path)), U16(c.archive));
    }
}

TEST_F(FolderTreeTest, ArchiveWithWrongThenRightPassword)
{
    std::vector<bool> wrongFlags;
    std::vector<std::u16string> answers { u"wrong", u"right" };
    m_tree.SetPasswordPrompt([&](const std::u16string& name, bool wrong, std::u16string& password) {
        EXPECT_EQ(name, u"trip.zip");
        wrongFlags.push_back(wrong);
        // Returning false cancels the prompt. It also keeps a third question from reading an
        // answer that is no longer there.
        if (answers.empty())
            return false;
        password = answers.front();
        answers.erase(answers.begin());
        return true;
    });
    const fs::path zip = m_pictures / "여행" / "trip.zip";
    ASSERT_EQ(m_tree.SelectPathText(U16(zip), 1), 1);
    // The flag tells the prompt whether the previous answer was refused: false on the first
    // question, true after "wrong". Two entries also show that "right" ended the asking.
    EXPECT_EQ(wrongFlags, (std::vector<bool> { false, true }));
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "여행")) << "the tree shows the holding folder";
    ASSERT_FALSE(m_opened.empty());
    EXPECT_EQ(m_opened.back().second, kKindArchive);
    ASSERT_NE(m_manager.GetOpenUnzipper(), nullptr);
    EXPECT_TRUE(m_manager.GetOpenUnzipper()->HasPassword());
}

TEST_F(FolderTreeTest, OnlyTheAcceptedPasswordIsHandedOnAndItIsTakenBackOnLeaving)
{
    std::vector<std::u16string> handed;
    m_tree.SetArchivePasswordSink([&](const std::u16string& password) { handed.push_back(password); });
    std::vector<std::u16string> answers { u"wrong", u"right" };
    m_tree.SetPasswordPrompt([&](const std::u16string&, bool, std::u16string& password) {
        password = answers.front();
        answers.erase(answers.begin());
        return true;
    });
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "여행" / "trip.zip"), 1), 1);
    // Two passwords were typed but one call arrived: the refused one must not reach the sink.
    // Leaving the archive for 가족 below then adds a second call, which takes the password back.
    EXPECT_EQ(handed, (std::vector<std::u16string> { u"right" }));
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    EXPECT_EQ(handed, (std::vector<std::u16string> { u"right", u"" }));
}

TEST_F(FolderTreeTest, CancelledPasswordGoesBackToTheHoldingFolder)
{
    int asked = 0;
    m_tree.SetPasswordPrompt([&](const std::u16string&, bool, std::u16string& password) {
        // The first question is answered wrongly and the second is cancelled, so the count must
        // end at 2.
        if (++asked > 1)
            return false;
        password = u"wrong";
        return true;
    });
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "여행" / "trip.zip"), 1), 1);
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(m_manager.GetCurrentFolder());
    // Giving up on the password still counts as a successful selection, but what is open
    // afterwards is the plain folder around the archive, not the archive.
    EXPECT_EQ(m_manager.GetCurrentFolder()->GetKind(), kKindFolder);
    EXPECT_EQ(Native(m_manager.GetCurrentFolder()->GetPath()), (m_pictures / "여행").string());
}

TEST_F(FolderTreeTest, RenameMovesTheFolderAndRebasesItsItems)
{
    FolderTreeItem* pictures = Pictures();
    m_tree.Expand(pictures);
    FolderTreeItem* trip = m_tree.FindItemByPath(U16(m_pictures / "여행"));
    m_tree.Expand(trip);
    // The last name is legal in itself but belongs to a sibling; the others are not usable as
    // folder names. Every refusal must leave the item unchanged, since the rename below uses the
    // same one.
    for (const char16_t* bad : { u"", u".", u"..", u"a/b", u"a:b", u"a?b", u"가족" })
        EXPECT_EQ(m_tree.RenameItem(trip, bad), 0);
    EXPECT_EQ(m_tree.RenameItem(pictures, u"Other"), 0) << "roots are not renamed";
    ASSERT_EQ(m_tree.RenameItem(trip, u"휴가"), 1);
    EXPECT_TRUE(fs::is_directory(m_pictures / "휴가" / "바다"));
    EXPECT_FALSE(fs::exists(m_pictures / "여행"));
    EXPECT_EQ(trip->text, u"휴가");
    // The child was listed before the rename and is not read again. Its path and its ID list must
    // both take the new parent name, or later lookups would go to a folder that no longer exists.
    ASSERT_EQ(trip->children.size(), 1u);
    EXPECT_EQ(trip->children[0]->path, U16(m_pictures / "휴가" / "바다"));
    EXPECT_EQ(shell::PathOfIdList(reinterpret_cast<LPCITEMIDLIST>(trip->children[0]->data.absolute.data())),
        (m_pictures / "휴가" / "바다").string());
    // 휴가 sorts after 가족, so the renamed folder ends up in the last place, where 여행 was.
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"가족", u"휴가" }));
}

TEST_F(FolderTreeTest, NewFolderTakesTheFirstFreeNumber)
{
    // The plain name and number 2 are taken on the disk before the tree has read 가족, so the first
    // free name is the one with 3.
    fs::create_directories(m_pictures / "가족" / "새 폴더");
    fs::create_directories(m_pictures / "가족" / "새 폴더 (2)");
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    ASSERT_EQ(m_tree.NewFolderAtSelection(), 1);
    EXPECT_TRUE(fs::is_directory(m_pictures / "가족" / "새 폴더 (3)"));
    // The new folder is also selected and opened, so later commands act on it and not on its
    // parent.
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "가족" / "새 폴더 (3)"));
    EXPECT_EQ(Native(m_manager.GetCurrentFolder()->GetPath()), (m_pictures / "가족" / "새 폴더 (3)").string());
    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    EXPECT_EQ(Texts(*family), (std::vector<std::u16string> { u"새 폴더", u"새 폴더 (2)", u"새 폴더 (3)" }));
    struct stat st { };
    ASSERT_EQ(stat((m_pictures / "가족" / "새 폴더 (3)").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, getuid()) << "made with the user's own rights";
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(FolderTreeTest, NewFolderFailureIsTold)
{
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    // The parent goes after it was selected. The tree still has its item, so the command runs and
    // fails when it tries to make the directory.
    fs::remove_all(m_pictures / "가족");
    EXPECT_EQ(m_tree.NewFolderAtSelection(), 0);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_FALSE(m_notices[0].empty());
}

TEST_F(FolderTreeTest, FoldersMadeAndRemovedBehindItsBack)
{
    FolderTreeItem* pictures = Pictures();
    // Pictures must be expanded first: changes are followed for folders whose children are shown.
    m_tree.Expand(pictures);
    fs::create_directories(m_pictures / "새로 생김");
    fs::create_directories(m_pictures / ".hidden-new");
    m_tree.ProcessChanges(2000);
    // The new folder appears at its sorted place, between 가족 and 여행, and not at the end. The
    // hidden one made at the same time is left out.
    EXPECT_EQ(
        Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"가족", u"새로 생김", u"여행" }));
    fs::remove_all(m_pictures / "가족");
    m_tree.ProcessChanges(2000);
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"새로 생김", u"여행" }));
}

// Another program makes or removes a folder while the user aims at a row: rows in view stay
// where they are unless the change is among them.
TEST_F(FolderTreeTest, FoldersChangingAboveTheViewLeaveTheRowsInViewInPlace)
{
    // A null name means that step is skipped. In the third case one folder is made and one is
    // removed, both above the view, so the two shifts cancel out.
    struct Case {
        const char* made;
        const char* removed;
        const char* watched; // a row in view
        int movedBy; // in rows
    } const cases[] = {
        { "m19a", nullptr, "m22", 0 }, // just above the first row in view
        { nullptr, "m05", "m22", 0 },
        { "m00a", "m03", "m20", 0 },
        { "m21a", nullptr, "m20", 0 }, // in view, below the first row: only rows under it move
        { "m21a", nullptr, "m22", 1 },
        { nullptr, "m20", "m22", -1 }, // the first row in view itself
    };
    const int count = static_cast<int>(std::size(cases));
    // Each case gets its own folder with forty children, m00 to m39, so a change made for one case
    // cannot disturb the rows of the next.
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < 40; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "m%02d", i);
            fs::create_directories(m_pictures / ("many" + std::to_string(k)) / name);
        }
    m_tree.Expand(Pictures());
    for (int k = 0; k < count; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(k);
        const fs::path many = m_pictures / ("many" + std::to_string(k));
        FolderTreeItem* folder = m_tree.FindItemByPath(U16(many));
        ASSERT_NE(folder, nullptr);
        m_tree.Expand(folder);
        // Takes in changes that are already waiting, so that leftovers do not shift rows between
        // the measurement and the check.
        m_tree.ProcessChanges(0);
        // "m20" first in view, "m19" just out of it.
        const FolderTreeItem* first = m_tree.FindItemByPath(U16(many / "m20"));
        ASSERT_NE(first, nullptr);
        // Row rectangles are relative to the window. Going to the top first makes the row's top
        // equal to its distance from the start of the content, which is the thumb position the
        // next line needs.
        m_tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        m_tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, first->row.top), 0);
        ASSERT_EQ(first->row.top, 0);
        const int rowHeight = first->row.bottom - first->row.top;
        const FolderTreeItem* watched = m_tree.FindItemByPath(U16(many / c.watched));
        ASSERT_NE(watched, nullptr);
        // Must be read before the disk changes, as the item's rectangle moves along with the
        // layout.
        const LONG top = watched->row.top;

        if (c.made)
            fs::create_directories(many / c.made);
        if (c.removed)
            fs::remove_all(many / c.removed);
        // Decides by the tree's items, not the disk: the made folder must have an item and the
        // removed one must have lost its own. A null name counts as done.
        const auto seen = [&] {
            return (!c.made || m_tree.FindItemByPath(U16(many / c.made)))
                && (!c.removed || !m_tree.FindItemByPath(U16(many / c.removed)));
        };
        // The notifications may arrive in more than one batch, so this tries up to ten times and
        // stops as soon as the tree shows the whole change.
        for (int i = 0; i < 10 && !seen(); ++i)
            m_tree.ProcessChanges(2000);
        ASSERT_TRUE(seen());
        // With m20 at the top, m22 starts two row heights down. Making m21a pushes it to three,
        // and removing m20 brings it to one; a change above m20 leaves it at two.
        EXPECT_EQ(watched->row.top, top + c.movedBy * rowHeight);
        m_tree.Collapse(folder);
    }
}

TEST(FolderTreeChars, NineForbiddenCharactersAreSwallowed)
{
    int forbidden = 0;
    // Counting over a wide range shows that nothing beyond the nine listed below is refused. The
    // range stops short of the Hangul syllables, so 가 is tested by itself further down.
    for (char16_t c = 1; c < 0x3000; ++c)
        forbidden += CFolderTreeCtrl::IsForbiddenNameChar(c) ? 1 : 0;
    EXPECT_EQ(forbidden, 9);
    for (char16_t c : std::u16string(u"\"*/:<>?\\|"))
        EXPECT_TRUE(CFolderTreeCtrl::IsForbiddenNameChar(c));
    for (char16_t c : std::u16string(u"aZ09 .-_가("))
        EXPECT_FALSE(CFolderTreeCtrl::IsForbiddenNameChar(c));
}

TEST_F(FolderTreeTest, DrawsTheTreeWithKoreanNames)
{
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "여행" / "바다"), 1), 1);
    // The window has to paint before its pixels can be read.
    Pump();
    KeepPicture("folder-tree");
    // The selected row is marked in the accent colour when the tree is active.
    const RECT row = m_tree.GetSelectedItem()->row;
    HDC dc = ::GetDC(m_tree);
    bool marked = false;
    // Looks along the middle of the selected row, over the window's width of 300. One pixel in the
    // accent colour is enough, because the icon and the letters cover part of the row.
    for (int x = 0; x < 300 && !marked; ++x)
        marked = GetPixel(dc, x, (row.top + row.bottom) / 2) == RGB(68, 149, 230);
    ::ReleaseDC(m_tree, dc);
    EXPECT_TRUE(marked);
}

} // namespace

#include "browse/panes/DropRecord.h"
#include "browse/tree/TreeDrop.h"
#include "FileDropObject.h"
#include "oleidl.h"

namespace {

TEST(TreeDrop, EffectTable)
{
    // Paths are compared by component. "/ab" starts with the text "/a" but is not inside it, so
    // that drop is a move. "/a/" and "/a/b/" count as "/a" and "/a/b", so the dragged folder is
    // already in the target and nothing happens.
    struct Case {
        const char16_t* target;
        const char16_t* dragged;
        DWORD keys;
        bool sameVolume;
        DWORD effect;
    };
    const Case cases[] = {
        { u"/a/b", u"/a", 0, true, DROPEFFECT_NONE }, // into its own subtree
        { u"/a", u"/a", 0, true, DROPEFFECT_NONE }, // onto itself
        { u"/", u"/a", 0, true, DROPEFFECT_NONE }, // onto the folder it is in
        { u"/x", u"/a/f.jpg", 0, true, DROPEFFECT_MOVE }, // same volume: move
        { u"/x", u"/a/f.jpg", MK_CONTROL, true, DROPEFFECT_COPY },
        { u"/x", u"/a/f.jpg", 0, false, DROPEFFECT_COPY }, // another volume: copy
        { u"/x", u"/a/f.jpg", MK_SHIFT, false, DROPEFFECT_MOVE },
        { u"/ab", u"/a", 0, true, DROPEFFECT_MOVE }, // a longer name is not inside
        { u"/a/", u"/a/b/", 0, true, DROPEFFECT_NONE }, // separators at the end
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(TreeDropEffect(c.target, c.dragged, c.keys, c.sameVolume, false), c.effect);
    }
    // Same target, file, keys and volume as the fourth case, which is a move; the last argument
    // alone turns it into no drop.
    EXPECT_EQ(TreeDropEffect(u"/x", u"/a/f.jpg", 0, true, true), DROPEFFECT_NONE);
}

TEST_F(FolderTreeTest, DroppedFilesMoveIntoTheFolderUnderThePointer)
{
    m_tree.Expand(Pictures());
    Pump();
    MakeFile(m_env->home() / "photo.jpg");
    // The records below hold a plain pointer to this object, so it has to outlive all the messages
    // sent with it.
    browsetest::FileDropObject files({ U16(m_env->home() / "photo.jpg") });
    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    ASSERT_NE(family, nullptr);
    // The middle of the folder's row, turned into screen coordinates because that is what a drop
    // record carries.
    POINT p { 80, (family->row.top + family->row.bottom) / 2 };
    ClientToScreen(m_tree, &p);
    DWORD effect = 0;
    DropRecord record { &files, 0, p.x, p.y, &effect };
    ::SendMessageW(m_tree, kMsgDragEnter, reinterpret_cast<WPARAM>(&record), 0);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    // This record brings no data object. The tree still has to answer with a move, so it must
    // remember the files from the enter message.
    DropRecord over { nullptr, 0, p.x, p.y, &effect };
    ::SendMessageW(m_tree, kMsgDragOver, reinterpret_cast<WPARAM>(&over), 0);
    EXPECT_EQ(m_tree.GetDropHighlight(), family);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    ::SendMessageW(m_tree, kMsgDrop, reinterpret_cast<WPARAM>(&record), 0);
    EXPECT_TRUE(fs::exists(m_pictures / "가족" / "photo.jpg"));
    // File and target are both under the temporary home and no key is held, so the drop moves the
    // file instead of copying it.
    EXPECT_FALSE(fs::exists(m_env->home() / "photo.jpg"));
    EXPECT_EQ(m_tree.GetDropHighlight(), nullptr);
}

} // namespace

#include "browse/tree/CZPFolderTreeCtrlEvent.h"

using namespace content;

namespace {

TEST_F(FolderTreeTest, TreeFollowsFoldersOpenedElsewhere)
{
    CZPFolderTreeCtrlEvent companion(&m_tree);
    // From here on folders are opened on the manager itself, as another pane would do; the
    // companion is what passes them on to the tree.
    companion.Hook(m_manager);
    // A listed child of the selected folder that is not its first: that very child is selected.
    m_tree.Expand(Pictures());
    Pump();
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures), 1), 1);
    // 가족 is the third child, after Alpha and hidden-only, so a tree that simply went to the first
    // child would fail the next check.
    ASSERT_GE(Pictures()->children.size(), 3u);
    ASSERT_TRUE(m_manager.OpenFolder(U16(m_pictures / "가족").c_str(), 0, 1));
    ASSERT_NE(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "가족"));
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "여행"), 1), 1);
    // The list goes into a sub-folder: the tree selects its item.
    ASSERT_TRUE(m_manager.OpenFolder(U16(m_pictures / "여행" / "바다").c_str(), 0, 1));
    ASSERT_NE(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "여행" / "바다"));
    // The address bar jumps elsewhere: found by path.
    ASSERT_TRUE(m_manager.OpenFolder(U16(m_pictures / "Alpha").c_str(), 0, 1));
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "Alpha"));
    // An archive opened by the list leaves the tree on the folder that holds it.
    m_manager.OpenFolder(U16(m_pictures / "Alpha" / "Open.ZIP").c_str(), 0, 1);
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "Alpha"));
    // Back up from it (Backspace in the list): the tree stays, and tells that folder again so
    // the address bar leaves the archive; the folder opened once more tells nothing new.
    const size_t told = m_opened.size();
    ASSERT_TRUE(m_manager.OpenFolder(U16(m_pictures / "Alpha").c_str(), 0, 1));
    // Exactly one more report: the selected item did not change, but the folder shown went from
    // the archive back to Alpha. Opening Alpha a second time changes neither, so the count stays
    // the same.
    ASSERT_EQ(m_opened.size(), told + 1);
    EXPECT_EQ(win32::FromUtf8(Native(m_opened.back().first.c_str())), U16(m_pictures / "Alpha"));
    EXPECT_EQ(m_opened.back().second, kKindFolder);
    ASSERT_TRUE(m_manager.OpenFolder(U16(m_pictures / "Alpha").c_str(), 0, 1));
    EXPECT_EQ(m_opened.size(), told + 1);

    // A rename and a removal in the list reach the tree.
    FolderTreeItem* pictures = Pictures();
    fs::rename(m_pictures / "가족", m_pictures / "Family");
    // The disk is changed first and the companion told afterwards, with the parent's path and the
    // bare names, as the list reports its own work.
    companion.OnContentRenamed(U16(m_pictures), u"가족", u"Family");
    EXPECT_NE(m_tree.FindItemByPath(U16(m_pictures / "Family")), nullptr);
    fs::remove_all(m_pictures / "Family");
    companion.OnContentRemoved(U16(m_pictures), u"Family");
    EXPECT_EQ(m_tree.FindItemByPath(U16(m_pictures / "Family")), nullptr);
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"여행" }));
}

} // namespace

// ---- label edit, keys, menu and dragging out ----

namespace {

// Gives the middle of the label in client coordinates. Callers that move the simulated mouse must
// convert it to screen coordinates first.
POINT LabelPoint(const CFolderTreeCtrl& tree, const FolderTreeItem* item)
{
    const RECT r = tree.GetItemTextRect(item);
    return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

// Sends the press and the release; callers pump messages before they check what the key did.
void Press(int vk)
{
    user::test::Key(vk, true);
    user::test::Key(vk, false);
}

std::u16string CurrentFolder(ContentManager& manager)
{
    // The holder keeps the folder alive while its path is read. With no folder open the result is
    // an empty string, so callers can compare without a null check.
    ContentManager::FolderHolder folder = manager.GetCurrentFolder();
    return folder ? win32::FromUtf8(Native(folder->GetPath())) : std::u16string();
}

TEST_F(FolderTreeTest, KeysWalkTheShownFolders)
{
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "Alpha"), 1), 1);
    m_tree.SetFocus();
    Pump();
    struct Step {
        const char* name;
        int key;
        fs::path selected; // empty: the Computer item
        fs::path current;
    };
    // Each step starts where the one before it ended, so the order matters. Left and the first
    // Right leave the selection on Pictures and just fold and unfold it; the second Right finds it
    // unfolded and moves to Alpha.
    const Step steps[] = {
        { "down to the next folder", VK_DOWN, m_pictures / "hidden-only", m_pictures / "hidden-only" },
        { "down again", VK_DOWN, m_pictures / "가족", m_pictures / "가족" },
        { "up", VK_UP, m_pictures / "hidden-only", m_pictures / "hidden-only" },
        { "backspace goes to the parent", VK_BACK, m_pictures, m_pictures },
        { "left folds", VK_LEFT, m_pictures, m_pictures },
        { "right unfolds", VK_RIGHT, m_pictures, m_pictures },
        { "right again goes to the first child", VK_RIGHT, m_pictures / "Alpha", m_pictures / "Alpha" },
        { "end: Computer, which opens nothing", VK_END, {}, m_pictures / "Alpha" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Press(step.key);
        Pump();
        ASSERT_NE(m_tree.GetSelectedItem(), nullptr);
        if (step.selected.empty()) {
            EXPECT_TRUE(m_tree.GetSelectedItem()->computer);
        } else {
            EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(step.selected));
        }
        // Checked apart from the selection because the two can differ: on the Computer item the
        // manager stays with the folder opened last.
        EXPECT_EQ(CurrentFolder(m_manager), U16(step.current));
    }
    Press(VK_HOME);
    Pump();
    EXPECT_EQ(m_tree.GetSelectedItem(), m_tree.Roots().front().get());
}

TEST_F(FolderTreeTest, LabelEditRenamesToOneFreeNameOnly)
{
    struct Case {
        const char* name;
        std::u16string typed;
        int endKey;
        std::u16string result; // empty: the folder keeps its name
        bool told;
    };
    const Case cases[] = {
        { "a free name", u"휴일", VK_RETURN, u"휴일", false },
        { "an existing folder is never replaced", u"가족", VK_RETURN, u"", true },
        { "the parent's name", u"..", VK_RETURN, u"", true },
        { "forbidden characters never reach the name", u"a:b*c/d", VK_RETURN, u"abcd", false },
        { "escape cancels", u"버린 이름", VK_ESCAPE, u"", false },
        { "an empty name cancels", u"", VK_RETURN, u"", false },
    };
    // One folder for each case, so a rename in one does not affect another. The sub-folder 안 marks
    // the original, which tells a real rename from a new folder under the same name.
    for (size_t i = 0; i < std::size(cases); ++i)
        fs::create_directories(m_pictures / ("원본" + std::to_string(i)) / "안");
    // Marks the folder that the second case tries to take over; the end of the test checks that it
    // still holds this and nothing of the other's.
    fs::create_directories(m_pictures / "가족" / "그대로");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::u16string original = win32::FromUtf8("원본" + std::to_string(i));
        m_notices.clear();
        ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures) + u"/" + original, 1), 1);
        m_tree.SetFocus();
        Pump();
        Press(VK_F2);
        Pump();
        ASSERT_TRUE(m_tree.IsRenaming());
        ASSERT_EQ(::GetFocus(), m_tree.EditWindow());
        ::SendMessageW(m_tree.EditWindow(), EM_SETSEL, 0, -1);
        // The whole text was selected just before, so this empties the edit box and what is typed
        // next becomes the entire name.
        Press(VK_DELETE);
        for (char16_t ch : c.typed)
            user::test::TypeChar(ch);
        Pump();
        if (i == 0)
            KeepPicture("tree-label-edit");
        Press(c.endKey);
        Pump();
        EXPECT_FALSE(m_tree.IsRenaming());
        FolderTreeItem* selected = m_tree.GetSelectedItem();
        ASSERT_NE(selected, nullptr);
        const std::u16string name = c.result.empty() ? original : c.result;
        // Holds for refused and cancelled edits too: the selected item must then show its original
        // name again.
        EXPECT_EQ(selected->text, name);
        EXPECT_EQ(selected->path, U16(m_pictures) + u"/" + name);
        EXPECT_TRUE(fs::is_directory(fs::path(selected->path) / "안")) << "the folder, with what it holds";
        EXPECT_EQ(CurrentFolder(m_manager), selected->path);
        if (!c.result.empty()) {
            EXPECT_FALSE(fs::exists(m_pictures / fs::path(original)));
        }
        // Only the two names that are refused on Return lead to a notice. Cancelling is silent,
        // and so is typing characters that get swallowed.
        EXPECT_EQ(m_notices.size(), c.told ? 1u : 0u);
    }
    EXPECT_TRUE(fs::is_directory(m_pictures / "가족" / "그대로"));
    EXPECT_FALSE(fs::exists(m_pictures / "가족" / "안"));
}

// A click on a folder's label selects and opens it and unfolds it when it has sub-folders; a
// click on an unfolded folder's label leaves it unfolded, only its expand mark folds it.
TEST_F(FolderTreeTest, AClickOnAFoldersLabelUnfoldsIt)
{
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures), 1), 1);
    m_tree.Expand(Pictures());
    Pump();
    FolderTreeItem* trip = m_tree.FindItemByPath(U16(m_pictures / "여행"));
    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    ASSERT_NE(trip, nullptr);
    ASSERT_NE(family, nullptr);
    ASSERT_FALSE(trip->expanded);
    // A negative x stands for the middle of the label. Moving the clock past the double-click time
    // makes the next click count as a fresh single one.
    auto click = [&](FolderTreeItem* item, int x) {
        const RECT label = m_tree.GetItemTextRect(item);
        const LPARAM at = MAKELPARAM(x < 0 ? (label.left + label.right) / 2 : x, (label.top + label.bottom) / 2);
        ::SendMessageW(m_tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        ::SendMessageW(m_tree, WM_LBUTTONUP, 0, at);
        user::test::AdvanceClock(GetDoubleClickTime() + 50);
        Pump();
    };
    click(trip, -1);
    EXPECT_EQ(m_tree.GetSelectedItem(), trip);
    EXPECT_TRUE(trip->expanded);
    EXPECT_EQ(Texts(*trip), std::vector<std::u16string> { u"바다" });
    ASSERT_FALSE(m_opened.empty());
    EXPECT_EQ(Native(m_opened.back().first.c_str()), (m_pictures / "여행").string());

    click(trip, -1);
    EXPECT_TRUE(trip->expanded) << "a label click never folds";
    click(family, -1);
    EXPECT_EQ(m_tree.GetSelectedItem(), family);
    // 가족 has no sub-folders, so a click selects it without marking it as expanded.
    EXPECT_FALSE(family->expanded) << "nothing to unfold";
    // The expand mark, left of the icon, folds the folder again without selecting it.
    const RECT label = m_tree.GetItemTextRect(trip);
    // The point lies 25 pixels left of the label: with the label at 60 the click is at 35. It has
    // to stay at zero or above, because click() takes a negative x for the label's middle.
    click(trip, label.left + 2 - 20 - 7);
    EXPECT_FALSE(trip->expanded);
    EXPECT_EQ(m_tree.GetSelectedItem(), family);
}

TEST_F(FolderTreeTest, ASlowSecondClickEditsTheLabelADoubleClickDoesNot)
{
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    FolderTreeItem* family = m_tree.GetSelectedItem();
    m_tree.SetFocus();
    Pump();
    const POINT at = LabelPoint(m_tree, family);
    // Two clicks with no clock movement in between make a double click, so even after the waiting
    // time no label edit may open.
    ClickAt(m_tree, at.x, at.y);
    ClickAt(m_tree, at.x, at.y);
    user::test::AdvanceClock(GetDoubleClickTime() + 50);
    Pump();
    EXPECT_FALSE(m_tree.IsRenaming()) << "a double click";
    ClickAt(m_tree, at.x, at.y);
    // Stops one millisecond short of the double-click time. The two milliseconds added later pass
    // it by one, which brackets the moment the edit opens.
    user::test::AdvanceClock(GetDoubleClickTime() - 1);
    Pump();
    EXPECT_FALSE(m_tree.IsRenaming()) << "a double click may still come";
    user::test::AdvanceClock(2);
    Pump();
    EXPECT_TRUE(m_tree.IsRenaming());
    // A click on a folder that was not selected only selects it.
    Press(VK_ESCAPE);
    Pump();
    // Without this wait the click on Alpha could still be taken together with the earlier one.
    user::test::AdvanceClock(GetDoubleClickTime() + 50);
    FolderTreeItem* alpha = m_tree.FindItemByPath(U16(m_pictures / "Alpha"));
    const POINT other = LabelPoint(m_tree, alpha);
    ClickAt(m_tree, other.x, other.y);
    user::test::AdvanceClock(GetDoubleClickTime() + 50);
    Pump();
    EXPECT_EQ(m_tree.GetSelectedItem(), alpha);
    EXPECT_FALSE(m_tree.IsRenaming());
}

TEST_F(FolderTreeTest, NewFolderOpensItsLabelForEditing)
{
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    m_tree.SetFocus();
    Pump();
    // Control must be down before N and released after it, or the tree would get a plain letter.
    user::test::Key(VK_CONTROL, true);
    Press('N');
    user::test::Key(VK_CONTROL, false);
    Pump();
    ASSERT_TRUE(m_tree.IsRenaming());
    // Typed without clearing the box first. The folder ends up with exactly this name, so the edit
    // has to open with the suggested name selected.
    for (char16_t ch : std::u16string(u"봄 소풍"))
        user::test::TypeChar(ch);
    Press(VK_RETURN);
    Pump();
    EXPECT_TRUE(fs::is_directory(m_pictures / "가족" / "봄 소풍"));
    EXPECT_FALSE(fs::exists(m_pictures / "가족" / "새 폴더"));
    EXPECT_EQ(CurrentFolder(m_manager), U16(m_pictures / "가족" / "봄 소풍"));
}

TEST_F(FolderTreeTest, ContextMenuSelectsTheFolderAndItsItemsRun)
{
    CBookMarkView bookmarks;
    RECT area { 300, 0, 480, 200 };
    ASSERT_TRUE(bookmarks.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
    // The hub is shared by the whole process and now refers to a local view, so it must be reset
    // before that view goes away.
    CPaneHub::GetInstance().SetBookmarkList(&bookmarks);
    m_tree.Expand(Pictures());
    Pump();
    std::vector<POINT> menus;
    m_tree.SetContextMenu([&](HWND owner, int x, int y) {
        EXPECT_EQ(owner, m_tree.m_hWnd);
        menus.push_back({ x, y });
    });
    std::vector<int> passed;
    m_tree.SetCommandSink([&](int id) {
        passed.push_back(id);
        return true;
    });
    std::vector<WPARAM> keys;
    m_tree.SetKeySink([&](UINT, WPARAM key, LPARAM) {
        keys.push_back(key);
        return true;
    });
    int asked = 0;
    // Answers No to the first question and Yes to the second, so the same command can be checked
    // both ways.
    m_tree.SetAsk([&](const std::u16string&, const std::u16string&, UINT type) {
        EXPECT_EQ(type, static_cast<UINT>(MB_YESNO));
        return ++asked == 1 ? IDNO : IDYES;
    });

    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    POINT at = LabelPoint(m_tree, family);
    ClientToScreen(m_tree, &at);
    user::test::MouseMove(at.x, at.y);
    Pump();
    user::test::Click(VK_RBUTTON);
    Pump();
    EXPECT_EQ(m_tree.GetSelectedItem(), family);
    EXPECT_EQ(CurrentFolder(m_manager), U16(m_pictures / "가족"));
    ASSERT_EQ(menus.size(), 1u);
    // The menu opens at the pointer, in screen coordinates; the mouse was moved there before the
    // right click.
    EXPECT_EQ(menus[0].x, at.x);
    EXPECT_EQ(menus[0].y, at.y);

    // The menu's choices come back to the tree as commands.
    ::SendMessageW(m_tree, WM_COMMAND, CFolderTreeCtrl::kCmdAskBookmark, 0);
    EXPECT_FALSE(bookmarks.HasPath(U16(m_pictures / "가족"))) << "answered no";
    ::SendMessageW(m_tree, WM_COMMAND, CFolderTreeCtrl::kCmdAskBookmark, 0);
    EXPECT_TRUE(bookmarks.HasPath(U16(m_pictures / "가족")));
    m_tree.SelectPathText(U16(m_pictures / "Alpha"), 1);
    ::SendMessageW(m_tree, WM_COMMAND, CFolderTreeCtrl::kCmdAddBookmark, 0);
    EXPECT_TRUE(bookmarks.HasPath(U16(m_pictures / "Alpha"))) << "the menu's own item does not ask";
    // Still two: both questions came from the asking command, and adding directly did not raise
    // the count.
    EXPECT_EQ(asked, 2);
    ::SendMessageW(m_tree, WM_COMMAND, 32779, 0); // delete: the viewer's
    ::SendMessageW(m_tree, WM_COMMAND, 32968, 0); // show in the file manager: the viewer's
    // The bookmark commands are missing from this list because the tree carries them out itself.
    EXPECT_EQ(passed, (std::vector<int> { 32779, 32968 }));
    ::SendMessageW(m_tree, WM_COMMAND, CFolderTreeCtrl::kCmdRename, 0);
    EXPECT_TRUE(m_tree.IsRenaming());
    Press(VK_ESCAPE);
    Pump();

    // Keys: the tree's own, the rest to the viewer; the menu key opens the menu under the label.
    m_tree.SetFocus();
    Press(VK_DELETE);
    user::test::Key(VK_CONTROL, true);
    Press('C');
    user::test::Key(VK_CONTROL, false);
    Press(VK_F5);
    Pump();
    // F5 is missing because the tree uses it itself. Control appears once, for its press, so
    // releases are not passed on. The Escape pressed earlier went to the label edit.
    EXPECT_EQ(keys, (std::vector<WPARAM> { VK_DELETE, VK_CONTROL, 'C' }));
    Press(VK_APPS);
    Pump();
    ASSERT_EQ(menus.size(), 2u);
    // With the keyboard there is no pointer position to use, so the expected place is the label's
    // lower left corner on the screen.
    const RECT label = m_tree.GetItemTextRect(m_tree.GetSelectedItem());
    POINT below { label.left, label.bottom };
    ClientToScreen(m_tree, &below);
    EXPECT_EQ(menus[1].x, below.x);
    EXPECT_EQ(menus[1].y, below.y);
    CPaneHub::GetInstance().Reset();
    bookmarks.DestroyWindow();
}

TEST_F(FolderTreeTest, DraggingAFolderOutOffersItAsAFileDrop)
{
    ASSERT_TRUE(m_tree.IsDropTargetRegistered());
    m_tree.Expand(Pictures());
    Pump();
    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    POINT from = LabelPoint(m_tree, family);
    ClientToScreen(m_tree, &from);
    // The pump after the button press makes sure the tree has taken the starting point before the
    // moves that are measured from it.
    auto press = [&] {
        user::test::MouseMove(from.x, from.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
    };
    // Ten pixels are a shaky click, not a drag.
    press();
    // Both moves are ten pixels from the press, one down and one to the right, so neither axis
    // goes past the limit.
    user::test::MouseMove(from.x, from.y + 10);
    user::test::MouseMove(from.x + 10, from.y);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_TRUE(m_tree.GetDraggedPath().empty());

    // Eleven are a drag; released over Alpha (of this same tree), the folder moves there.
    FolderTreeItem* alpha = m_tree.FindItemByPath(U16(m_pictures / "Alpha"));
    POINT onto = LabelPoint(m_tree, alpha);
    ClientToScreen(m_tree, &onto);
    // Keeps this press from being paired with the short click above as a double click.
    user::test::AdvanceClock(GetDoubleClickTime() + 50);
    press();
    // The first move crosses the limit and starts the drag; the second carries it to Alpha, where
    // the button is released.
    user::test::MouseMove(from.x, from.y - 11);
    user::test::MouseMove(onto.x, onto.y);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(m_tree.GetDraggedPath(), U16(m_pictures / "가족"));
    EXPECT_TRUE(fs::is_directory(m_pictures / "Alpha" / "가족"));
    EXPECT_FALSE(fs::exists(m_pictures / "가족"));
    EXPECT_FALSE(m_tree.IsRenaming()) << "a drag is no slow click";

    // Onto its own parent nothing happens.
    m_tree.ProcessChanges(0);
    // The changes have just been taken in, so unfolding Alpha now lists the folder that was moved
    // into it.
    m_tree.Expand(alpha);
    Pump();
    FolderTreeItem* moved = m_tree.FindItemByPath(U16(m_pictures / "Alpha" / "가족"));
    ASSERT_NE(moved, nullptr);
    from = LabelPoint(m_tree, moved);
    ClientToScreen(m_tree, &from);
    user::test::AdvanceClock(GetDoubleClickTime() + 50);
    press();
    user::test::MouseMove(from.x, from.y + 11);
    // The earlier point is still right: Alpha is the first child, so rows that come and go below
    // it do not move its label.
    user::test::MouseMove(onto.x, onto.y);
    user::test::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_TRUE(fs::is_directory(m_pictures / "Alpha" / "가족"));
}

TEST_F(FolderTreeTest, DragImageIsTheFramedLabelWhereItStands)
{
    m_tree.Expand(Pictures());
    Pump();
    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    RECT label {};
    // Fills label with the place of the text inside the picture; the checks below are all measured
    // from it. The returned object owns the bitmap.
    const GdiObject<HBITMAP> owned = m_tree.CreateDragImage(family, label);
    HBITMAP image = owned.Get();
    ASSERT_NE(image, nullptr);
    BITMAP info {};
    GetObjectW(image, sizeof(info), &info);
    // The picture starts at the pane's left edge, not at the label: a label that ends at 120 gives
    // a width of 122.
    EXPECT_EQ(info.bmWidth, label.right + 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, image);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255)) << "white: left out of the drag picture";
    EXPECT_EQ(GetPixel(dc, label.left - 26, label.top + 4), RGB(68, 149, 230)) << "the frame";
    EXPECT_EQ(GetPixel(dc, label.right - 1, label.top + 3), RGB(236, 244, 252)) << "inside the frame";
    int dark = 0;
    // Counts pixels whose red part is below 128. The background inside the frame has 236 there, so
    // it is the strokes of the name that add up.
    for (int x = label.left; x < label.right; ++x)
        for (int y = label.top; y < label.bottom; ++y)
            dark += GetRValue(GetPixel(dc, x, y)) < 128;
    EXPECT_GT(dark, 10) << "the name is written";
    // A bitmap cannot be deleted while a device context has it selected, so it is taken out before
    // its owner frees it at the end of the test.
    SelectObject(dc, old);
    DeleteDC(dc);
}

} // namespace

namespace {

TEST_F(FolderTreeTest, TheSelectedFolderIsScrolledIntoView)
{
    // Makes 폴더 100 to 폴더 139, more rows than the window can show. Three digits throughout keep the
    // text order the same as the number order.
    for (int i = 0; i < 40; ++i)
        fs::create_directories(m_pictures / "여행" / ("폴더 " + std::to_string(100 + i)));
    RECT client {};
    m_tree.GetClientRect(&client);
    struct Case {
        const char* name;
        std::string folder;
    };
    // The order makes the tree scroll both ways: down to the end, back up to the start, then to a
    // row in between.
    const Case cases[] = {
        { "far below", "폴더 139" },
        { "back above", "폴더 100" },
        { "the middle", "폴더 120" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "여행" / fs::path(c.folder)), 1), 1);
        Pump();
        const FolderTreeItem* item = m_tree.GetSelectedItem();
        ASSERT_EQ(item->path, U16(m_pictures / "여행" / fs::path(c.folder)));
        // Checking both edges means the row must be fully in view, not just touched by the window.
        EXPECT_GE(item->row.top, client.top);
        EXPECT_LE(item->row.bottom, client.bottom);
    }
    // A smaller window keeps the selection in view.
    m_tree.MoveWindow(0, 0, 300, 100);
    Pump();
    EXPECT_GE(m_tree.GetSelectedItem()->row.top, 0);
    EXPECT_LE(m_tree.GetSelectedItem()->row.bottom, 100);
}

} // namespace

namespace {

// A folder nearly as deep as Linux allows: the tree still shows the way to it, selected and in
// view, and the list is told.
TEST_F(FolderTreeTest, AFolderAboutFourKilobytesDeepIsShownAndSelected)
{
    fs::path deep = m_pictures;
    int levels = 0;
    // Each level adds 201 bytes, a separator and a name of 200. Starting from a path of 40 bytes,
    // 19 levels give 3859; one more would be 4060 and pass the 4000 allowed here. Each name stays
    // under the 255 bytes Linux accepts.
    while (deep.string().size() + 1 + 200 <= 4000) {
        deep /= std::string(199, static_cast<char>('a' + levels % 26)) + std::to_string(levels % 10);
        ++levels;
    }
    fs::create_directories(deep);
    ASSERT_GT(deep.string().size(), 3800u);
    ASSERT_EQ(m_tree.SelectPathText(U16(deep), 1), 1);
    Pump();
    const FolderTreeItem* item = m_tree.GetSelectedItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->path, U16(deep));
    ASSERT_FALSE(m_opened.empty());
    EXPECT_EQ(Native(m_opened.back().first.c_str()), deep.string());
    RECT client {};
    m_tree.GetClientRect(&client);
    EXPECT_GE(item->row.top, client.top);
    EXPECT_LE(item->row.bottom, client.bottom);
    // Its label is in view, marked in the accent colour, though its depth indents past the pane.
    const RECT label = m_tree.GetItemTextRect(item);
    EXPECT_GE(label.left, client.left);
    EXPECT_GE(label.right - label.left, 60);
    // In a client area 300 wide the label would start at 234. Scrolling further than needed would
    // hide more of the way to the folder.
    EXPECT_EQ(client.right - label.left, 64 + 2) << "shifted just far enough for 64 px of the label";
    HDC dc = ::GetDC(m_tree);
    int marked = 0;
    for (int x = 0; x < client.right; ++x)
        marked += GetPixel(dc, x, (item->row.top + item->row.bottom) / 2) == RGB(68, 149, 230);
    ::ReleaseDC(m_tree, dc);
    EXPECT_GE(marked, 10);

    // A shallow folder selected again is drawn from the left edge as before.
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    Pump();
    const RECT shallow = m_tree.GetItemTextRect(m_tree.GetSelectedItem());
    // One level apart must mean one indent apart. The limit on the next line shows that the
    // sideways shift made for the deep folder is gone, which the difference alone would not show.
    EXPECT_EQ(shallow.left, m_tree.GetItemTextRect(Pictures()).left + CFolderTreeCtrl::kIndent);
    EXPECT_LT(m_tree.GetItemTextRect(Pictures()).left, 100);
}

} // namespace
