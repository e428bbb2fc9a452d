#include "browse/tree/ArchivePath.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "BrowseFixture.h"
#include "ZipWriter.h"

#include "content/archive/IZPUnzipper.h"
#include "content/folders/IZPContentBase.h"

#include "fileapi.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using browsetest::U16;

namespace {

// The content model's paths, as the file system reads them.
std::string Native(LPCWSTR path)
{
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
        BrowseTest::SetUp();
        m_pictures = m_env->home() / "Pictures";
        fs::create_directories(m_pictures / "여행" / "바다");
        fs::create_directories(m_pictures / "여행" / ".thumbs");
        fs::create_directories(m_pictures / "가족");
        fs::create_directories(m_pictures / "hidden-only" / ".cache");
        fs::create_directories(m_pictures / ".secret");
        fs::create_directories(m_pictures / "Alpha");
        MakeFile(m_pictures / "note.txt");
        ziptest::WriteZip(m_pictures / "여행" / "trip.zip",
            { { "a.jpg", "plain" }, { "b.jpg", "locked", false, 0, 0x3C8F'6000, "right" } });
        ziptest::WriteZip(m_pictures / "Alpha" / "Open.ZIP", { { "in/c.jpg", "c" } });
        fs::create_directories(m_pictures / "Alpha" / "fake.zip"); // a folder named like an archive
        RECT area { 0, 0, 300, 340 };
        ASSERT_TRUE(m_tree.Create(m_host, area, nullptr, WS_CHILD | WS_VISIBLE));
        m_tree.SetNotice([this](const std::u16string& text, const std::u16string&) { m_notices.push_back(text); });
        m_tree.AddFolderChanged([this](CZPFolder* folder, int, void* value) {
            m_opened.push_back({ folder ? folder->GetPath() : u"", folder ? folder->GetKind() : -1 });
            m_values.push_back(value);
        });
        m_tree.Init(&m_manager);
    }
    void TearDown() override
    {
        if (m_tree.IsWindow())
            m_tree.DestroyWindow();
        BrowseTest::TearDown();
    }
    FolderTreeItem* Pictures()
    {
        return m_tree.FindItemByPath(U16(m_pictures));
    }

    fs::path m_pictures;
    ContentManager m_manager;
    CFolderTreeCtrl m_tree;
    std::vector<std::u16string> m_notices;
    std::vector<std::pair<std::u16string, int>> m_opened;
    std::vector<void*> m_values;
};

TEST_F(FolderTreeTest, RootsAndLazyChildren)
{
    ASSERT_GE(m_tree.Roots().size(), 2u);
    EXPECT_TRUE(m_tree.Roots().back()->computer);
    FolderTreeItem* pictures = Pictures();
    ASSERT_NE(pictures, nullptr);
    EXPECT_TRUE(m_tree.IsRootItem(pictures));
    EXPECT_TRUE(pictures->hasChildren);
    EXPECT_EQ(pictures->data.enumerated, 0);
    EXPECT_TRUE(pictures->children.empty()) << "nothing is read before the first expansion";
    ASSERT_TRUE(m_tree.Expand(pictures));
    // Folders only, hidden ones left out, sorted without case; archives are files and stay out.
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"가족", u"여행" }));
    FolderTreeItem* hiddenOnly = m_tree.FindItemByPath(U16(m_pictures / "hidden-only"));
    ASSERT_NE(hiddenOnly, nullptr);
    EXPECT_FALSE(hiddenOnly->hasChildren) << "only hidden sub-folders: no expand button";
    FolderTreeItem* trip = m_tree.FindItemByPath(U16(m_pictures / "여행"));
    ASSERT_NE(trip, nullptr);
    EXPECT_TRUE(trip->hasChildren);
    EXPECT_TRUE(trip->children.empty());
    ASSERT_TRUE(m_tree.Expand(trip));
    EXPECT_EQ(Texts(*trip), (std::vector<std::u16string> { u"바다" }));
    EXPECT_EQ(shell::PathOfIdList(reinterpret_cast<LPCITEMIDLIST>(trip->data.absolute.data())),
        (m_pictures / "여행").string());
}

TEST_F(FolderTreeTest, ComputerListsTheRootAndMountedVolumes)
{
    const fs::path mountinfo = m_env->root() / "mountinfo";
    std::ofstream(mountinfo) << "36 35 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                "40 36 8:17 / " << (m_env->tempDir() / "usb").string() << " rw - vfat /dev/sdb1 rw\n";
    fs::create_directories(m_env->tempDir() / "usb");
    shell::SetMountInfoPath(mountinfo.string());
    FolderTreeItem* computer = m_tree.Roots().back().get();
    m_tree.Expand(computer);
    const size_t before = computer->children.size();
    ASSERT_GE(before, 1u);
    EXPECT_EQ(computer->children.front()->path, u"/");
    // The volume goes away: its item goes with it.
    std::ofstream(mountinfo) << "36 35 8:1 / / rw - ext4 /dev/sda1 rw\n";
    m_tree.RefreshDriveRoots();
    EXPECT_EQ(computer->children.size(), 1u);
    shell::SetMountInfoPath("/proc/self/mountinfo");
}

TEST_F(FolderTreeTest, SelectPathExpandsAncestorsAndKeepsOrGoesDeepest)
{
    const fs::path sea = m_pictures / "여행" / "바다";
    ASSERT_EQ(m_tree.SelectPathText(U16(sea), 1), 1);
    ASSERT_NE(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(sea));
    ASSERT_FALSE(m_opened.empty());
    EXPECT_EQ(Native(m_opened.back().first.c_str()), sea.string());
    EXPECT_EQ(Native(m_manager.GetCurrentFolder()->GetPath()), sea.string());

    // A missing last folder: the deepest existing one with select-deepest, else nothing moves.
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족" / "없음"), 0), 1);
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
    const Case cases[] = {
        { m_pictures / "여행" / "trip.zip", m_pictures / "여행" / "trip.zip" },
        { m_pictures / "여행" / "trip.zip" / "inner" / "x.jpg", m_pictures / "여행" / "trip.zip" },
        { m_pictures / "Alpha" / "Open.ZIP" / "in", m_pictures / "Alpha" / "Open.ZIP" }, // any case
        { m_pictures / "Alpha" / "fake.zip" / "x", {} },                                // a folder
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
        if (answers.empty())
            return false;
        password = answers.front();
        answers.erase(answers.begin());
        return true;
    });
    const fs::path zip = m_pictures / "여행" / "trip.zip";
    ASSERT_EQ(m_tree.SelectPathText(U16(zip), 1), 1);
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
    EXPECT_EQ(handed, (std::vector<std::u16string> { u"right" }));
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    EXPECT_EQ(handed, (std::vector<std::u16string> { u"right", u"" }));
}

TEST_F(FolderTreeTest, CancelledPasswordGoesBackToTheHoldingFolder)
{
    int asked = 0;
    m_tree.SetPasswordPrompt([&](const std::u16string&, bool, std::u16string& password) {
        if (++asked > 1)
            return false;
        password = u"wrong";
        return true;
    });
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "여행" / "trip.zip"), 1), 1);
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(m_manager.GetCurrentFolder());
    EXPECT_EQ(m_manager.GetCurrentFolder()->GetKind(), kKindFolder);
    EXPECT_EQ(Native(m_manager.GetCurrentFolder()->GetPath()), (m_pictures / "여행").string());
}

TEST_F(FolderTreeTest, RenameMovesTheFolderAndRebasesItsItems)
{
    FolderTreeItem* pictures = Pictures();
    m_tree.Expand(pictures);
    FolderTreeItem* trip = m_tree.FindItemByPath(U16(m_pictures / "여행"));
    m_tree.Expand(trip);
    for (const char16_t* bad : { u"", u".", u"..", u"a/b", u"a:b", u"a?b", u"가족" })
        EXPECT_EQ(m_tree.RenameItem(trip, bad), 0);
    EXPECT_EQ(m_tree.RenameItem(pictures, u"Other"), 0) << "roots are not renamed";
    ASSERT_EQ(m_tree.RenameItem(trip, u"휴가"), 1);
    EXPECT_TRUE(fs::is_directory(m_pictures / "휴가" / "바다"));
    EXPECT_FALSE(fs::exists(m_pictures / "여행"));
    EXPECT_EQ(trip->text, u"휴가");
    ASSERT_EQ(trip->children.size(), 1u);
    EXPECT_EQ(trip->children[0]->path, U16(m_pictures / "휴가" / "바다"));
    EXPECT_EQ(shell::PathOfIdList(reinterpret_cast<LPCITEMIDLIST>(trip->children[0]->data.absolute.data())),
        (m_pictures / "휴가" / "바다").string());
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"가족", u"휴가" }));
}

TEST_F(FolderTreeTest, NewFolderTakesTheFirstFreeNumber)
{
    fs::create_directories(m_pictures / "가족" / "새 폴더");
    fs::create_directories(m_pictures / "가족" / "새 폴더 (2)");
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    ASSERT_EQ(m_tree.NewFolderAtSelection(), 1);
    EXPECT_TRUE(fs::is_directory(m_pictures / "가족" / "새 폴더 (3)"));
    EXPECT_EQ(m_tree.GetSelectedItem()->path, U16(m_pictures / "가족" / "새 폴더 (3)"));
    EXPECT_EQ(Native(m_manager.GetCurrentFolder()->GetPath()), (m_pictures / "가족" / "새 폴더 (3)").string());
    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    EXPECT_EQ(Texts(*family), (std::vector<std::u16string> { u"새 폴더", u"새 폴더 (2)", u"새 폴더 (3)" }));
    struct stat st {};
    ASSERT_EQ(stat((m_pictures / "가족" / "새 폴더 (3)").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, getuid()) << "made with the user's own rights";
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(FolderTreeTest, NewFolderFailureIsTold)
{
    ASSERT_EQ(m_tree.SelectPathText(U16(m_pictures / "가족"), 1), 1);
    fs::remove_all(m_pictures / "가족");
    EXPECT_EQ(m_tree.NewFolderAtSelection(), 0);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_FALSE(m_notices[0].empty());
}

TEST_F(FolderTreeTest, FoldersMadeAndRemovedBehindItsBack)
{
    FolderTreeItem* pictures = Pictures();
    m_tree.Expand(pictures);
    fs::create_directories(m_pictures / "새로 생김");
    fs::create_directories(m_pictures / ".hidden-new");
    m_tree.ProcessChanges(2000);
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"가족", u"새로 생김", u"여행" }));
    fs::remove_all(m_pictures / "가족");
    m_tree.ProcessChanges(2000);
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"새로 생김", u"여행" }));
}

TEST(FolderTreeChars, NineForbiddenCharactersAreSwallowed)
{
    int forbidden = 0;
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
    Pump();
    KeepPicture("folder-tree");
    // The selected row is marked in the accent colour when the tree is active.
    const RECT row = m_tree.GetSelectedItem()->row;
    HDC dc = ::GetDC(m_tree);
    bool marked = false;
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
    struct Case {
        const char16_t* target;
        const char16_t* dragged;
        DWORD keys;
        bool sameVolume;
        DWORD effect;
    };
    const Case cases[] = {
        { u"/a/b", u"/a", 0, true, DROPEFFECT_NONE },        // into its own subtree
        { u"/a", u"/a", 0, true, DROPEFFECT_NONE },          // onto itself
        { u"/", u"/a", 0, true, DROPEFFECT_NONE },           // onto the folder it is in
        { u"/x", u"/a/f.jpg", 0, true, DROPEFFECT_MOVE },    // same volume: move
        { u"/x", u"/a/f.jpg", MK_CONTROL, true, DROPEFFECT_COPY },
        { u"/x", u"/a/f.jpg", 0, false, DROPEFFECT_COPY },   // another volume: copy
        { u"/x", u"/a/f.jpg", MK_SHIFT, false, DROPEFFECT_MOVE },
        { u"/ab", u"/a", 0, true, DROPEFFECT_MOVE },         // a longer name is not inside
        { u"/a/", u"/a/b/", 0, true, DROPEFFECT_NONE },      // separators at the end
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(TreeDropEffect(c.target, c.dragged, c.keys, c.sameVolume, false), c.effect);
    }
    EXPECT_EQ(TreeDropEffect(u"/x", u"/a/f.jpg", 0, true, true), DROPEFFECT_NONE);
}

TEST_F(FolderTreeTest, DroppedFilesMoveIntoTheFolderUnderThePointer)
{
    m_tree.Expand(Pictures());
    Pump();
    MakeFile(m_env->home() / "photo.jpg");
    browsetest::FileDropObject files({ U16(m_env->home() / "photo.jpg") });
    FolderTreeItem* family = m_tree.FindItemByPath(U16(m_pictures / "가족"));
    ASSERT_NE(family, nullptr);
    POINT p { 80, (family->row.top + family->row.bottom) / 2 };
    ClientToScreen(m_tree, &p);
    DWORD effect = 0;
    DropRecord record { &files, 0, p.x, p.y, &effect };
    ::SendMessageW(m_tree, kMsgDragEnter, reinterpret_cast<WPARAM>(&record), 0);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    DropRecord over { nullptr, 0, p.x, p.y, &effect };
    ::SendMessageW(m_tree, kMsgDragOver, reinterpret_cast<WPARAM>(&over), 0);
    EXPECT_EQ(m_tree.GetDropHighlight(), family);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    ::SendMessageW(m_tree, kMsgDrop, reinterpret_cast<WPARAM>(&record), 0);
    EXPECT_TRUE(fs::exists(m_pictures / "가족" / "photo.jpg"));
    EXPECT_FALSE(fs::exists(m_env->home() / "photo.jpg"));
    EXPECT_EQ(m_tree.GetDropHighlight(), nullptr);
}

} // namespace

#include "browse/tree/CZPFolderTreeCtrlEvent.h"

namespace {

TEST_F(FolderTreeTest, TreeFollowsFoldersOpenedElsewhere)
{
    CZPFolderTreeCtrlEvent companion(&m_tree);
    companion.Hook(m_manager);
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

    // A rename and a removal in the list reach the tree.
    FolderTreeItem* pictures = Pictures();
    fs::rename(m_pictures / "가족", m_pictures / "Family");
    companion.OnContentRenamed(U16(m_pictures), u"가족", u"Family");
    EXPECT_NE(m_tree.FindItemByPath(U16(m_pictures / "Family")), nullptr);
    fs::remove_all(m_pictures / "Family");
    companion.OnContentRemoved(U16(m_pictures), u"Family");
    EXPECT_EQ(m_tree.FindItemByPath(U16(m_pictures / "Family")), nullptr);
    EXPECT_EQ(Texts(*pictures), (std::vector<std::u16string> { u"Alpha", u"hidden-only", u"여행" }));
}

} // namespace
