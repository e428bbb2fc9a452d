/*
 * Checks the folder tree's model against real directories in a temporary folder, with no window
 * involved. The fixture builds a small directory tree, shows it as the single root and records
 * each path the model reports through its forgetting callback. After an operation a test can
 * therefore compare the disk, the items, the watches and the forgotten paths. Children are looked
 * up by path after their parent has been expanded, because expanding is what reads them.
 */
#include "browse/tree/FolderTreeModel.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace viewer {

namespace {

namespace fs = std::filesystem;
using viewer::FolderTreeModel;

std::u16string PathText(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// Keeps the order of the model's own list, so comparing the result checks the sorting as well as
// the content.
std::vector<std::u16string> ChildNames(const FolderTreeItem& item)
{
    std::vector<std::u16string> texts;
    for (const auto& child : item.children)
        texts.push_back(child->text);
    return texts;
}

// A root folder with a, B, c/deep and a hidden one, shown as the tree's only root.
class FolderTreeModelTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        m_root = tempDir() / "root";
        fs::create_directories(m_root / "a");
        fs::create_directories(m_root / "B");
        fs::create_directories(m_root / "c" / "deep");
        fs::create_directories(m_root / ".hidden");
        // A null item means the whole tree is dropped at once and is recorded as "<all>". For a
        // single item the path is copied, since the item itself may be gone soon after the call.
        m_model.SetForgetting([this](const FolderTreeItem* gone) {
            m_forgotten.push_back(gone ? gone->path : std::u16string(u"<all>"));
        });
        m_model.InsertSingleRoot(u"Root", PathText(m_root));
        // Root() takes the front of this list, which must not be empty; a failure here keeps the
        // test body from running.
        ASSERT_EQ(m_model.Roots().size(), 1u);
    }
    FolderTreeItem* Root() { return m_model.Roots().front().get(); }
    FolderTreeItem* Item(const fs::path& path) { return m_model.FindByPath(PathText(path)); }

    fs::path m_root;
    FolderTreeModel m_model;
    std::vector<std::u16string> m_forgotten;
};

TEST_F(FolderTreeModelTest, RenameSaysWhyItRefused)
{
    m_model.Expand(Root());
    // A plain comparison of character codes would put "B" before "a", so this order shows that
    // case is ignored. The hidden folder is left out.
    EXPECT_EQ(ChildNames(*Root()), (std::vector<std::u16string> { u"a", u"B", u"c" }));
    FolderTreeItem* c = Item(m_root / "c");
    ASSERT_NE(c, nullptr);
    m_model.Expand(c);
    ASSERT_TRUE(m_model.IsWatching(PathText(m_root / "c")));

    using Outcome = FolderTreeModel::RenameOutcome;
    struct Case {
        const char* name;
        FolderTreeItem* item;
        std::u16string newName;
        Outcome outcome;
    };
    // The cases can share c because each one is refused and leaves it as it was. ".hidden" has no
    // item in the tree, so that clash has to be found on the disk.
    const Case cases[] = {
        { "no item", nullptr, u"x", Outcome::NotRenamable },
        { "the root", Root(), u"x", Outcome::NotRenamable },
        { "emptied", c, u"", Outcome::InvalidName },
        { "a slash", c, u"x/y", Outcome::InvalidName },
        { "a sibling's name", c, u"B", Outcome::NameTaken },
        { "a hidden sibling's name", c, u".hidden", Outcome::NameTaken },
    };
    for (const Case& k : cases)
        EXPECT_EQ(m_model.Rename(k.item, k.newName), k.outcome) << k.name;
    EXPECT_TRUE(fs::is_directory(m_root / "c" / "deep")) << "nothing moved";

    // The tree has not been told of the removal, so the lookup still finds the item and the
    // refusal comes from the move itself. A null item would give NotRenamable instead.
    fs::remove_all(m_root / "a");
    EXPECT_EQ(m_model.Rename(Item(m_root / "a"), u"z"), Outcome::MoveFailed) << "gone from the disk";

    ASSERT_EQ(m_model.Rename(c, u"d"), Outcome::Renamed);
    EXPECT_TRUE(fs::is_directory(m_root / "d" / "deep"));
    // The same item object lives through the rename: its label changes in place and the paths
    // below it are rewritten from c/deep to d/deep.
    EXPECT_EQ(c->text, u"d");
    ASSERT_EQ(c->children.size(), 1u);
    EXPECT_EQ(c->children[0]->path, PathText(m_root / "d" / "deep"));
    EXPECT_TRUE(m_model.IsWatching(PathText(m_root / "d"))) << "the watch follows the folder";
    EXPECT_FALSE(m_model.IsWatching(PathText(m_root / "c")));
    EXPECT_EQ(ChildNames(*Root()), (std::vector<std::u16string> { u"a", u"B", u"d" }));
}

TEST_F(FolderTreeModelTest, NewFolderTakesTheFirstFreeNameUpToTheLast)
{
    using Outcome = FolderTreeModel::NewFolder::Outcome;
    EXPECT_EQ(m_model.CreateFolder(nullptr, u"New").outcome, Outcome::NotAFolder);

    // Not read yet: made on disk, and the root learns it has children.
    FolderTreeModel::NewFolder made = m_model.CreateFolder(Root(), u"New");
    EXPECT_EQ(made.outcome, Outcome::Made);
    // The root has not been expanded, so there is no child list to put an item in; the caller gets
    // the path alone.
    EXPECT_EQ(made.item, nullptr);
    EXPECT_EQ(made.path, PathText(m_root / "New"));
    EXPECT_TRUE(fs::is_directory(m_root / "New"));

    m_model.Expand(Root());
    made = m_model.CreateFolder(Root(), u"New");
    ASSERT_EQ(made.outcome, Outcome::Made);
    ASSERT_NE(made.item, nullptr);
    EXPECT_EQ(made.item->text, u"New (2)");
    EXPECT_EQ(made.item->parent, Root());
    EXPECT_EQ(ChildNames(*Root()), (std::vector<std::u16string> { u"a", u"B", u"c", u"New", u"New (2)" }));

    fs::create_directories(m_root / "Full");
    // With the limit at 1000 this makes "Full (2)" to "Full (999)". Together with the plain "Full"
    // that leaves one free name, which the next call takes, and the call after it finds none.
    for (int i = 2; i < FolderTreeModel::kMaxNewFolderSuffix; ++i)
        fs::create_directories(m_root / ("Full (" + std::to_string(i) + ")"));
    made = m_model.CreateFolder(Root(), u"Full");
    EXPECT_EQ(made.outcome, Outcome::Made);
    EXPECT_EQ(made.path, PathText(m_root / "Full (1000)")) << "the last number is still taken";
    made = m_model.CreateFolder(Root(), u"Full");
    EXPECT_EQ(made.outcome, Outcome::NoFreeName);
    EXPECT_EQ(made.item, nullptr);

    // The item is fetched before its directory is removed, so CreateFolder gets a real item and
    // fails on the disk.
    FolderTreeItem* b = Item(m_root / "B");
    fs::remove_all(m_root / "B");
    EXPECT_EQ(m_model.CreateFolder(b, u"New").outcome, Outcome::CreateFailed);
}

TEST_F(FolderTreeModelTest, ItemsAreForgottenBeforeTheyGoAndTheSelectionMovesUp)
{
    m_model.Expand(Root());
    FolderTreeItem* c = Item(m_root / "c");
    m_model.Expand(c);
    FolderTreeItem* deep = Item(m_root / "c" / "deep");
    ASSERT_NE(deep, nullptr);
    m_model.Select(deep);
    m_forgotten.clear();

    // The folder and its subfolder went behind the tree's back: the nearest one left is answered.
    fs::remove_all(m_root / "c");
    EXPECT_EQ(m_model.SyncChildren(deep), Root());
    // The deeper item is reported first, so whoever listens can let go of a child before its
    // parent.
    EXPECT_EQ(m_forgotten, (std::vector<std::u16string> { PathText(m_root / "c" / "deep"), PathText(m_root / "c") }));
    EXPECT_EQ(m_model.Selected(), Root());
    EXPECT_FALSE(m_model.IsWatching(PathText(m_root / "c")));
    EXPECT_EQ(ChildNames(*Root()), (std::vector<std::u16string> { u"a", u"B" }));

    // Read again: each child goes, and a selection below comes up to the folder read.
    m_model.Select(Item(m_root / "a"));
    m_forgotten.clear();
    fs::create_directories(m_root / "e");
    m_model.Reread(Root());
    // Folder a is still on the disk, yet its item is forgotten too: reading again replaces the
    // child items instead of matching them with the old ones. Pointers to children do not outlive
    // this call.
    EXPECT_EQ(m_forgotten, (std::vector<std::u16string> { PathText(m_root / "a"), PathText(m_root / "B") }));
    EXPECT_EQ(m_model.Selected(), Root());
    EXPECT_EQ(ChildNames(*Root()), (std::vector<std::u16string> { u"a", u"B", u"e" }));

    m_forgotten.clear();
    m_model.InsertSingleRoot(u"None", u"");
    EXPECT_EQ(m_forgotten, std::vector<std::u16string> { u"<all>" });
    EXPECT_TRUE(m_model.Roots().empty());
    EXPECT_EQ(m_model.Selected(), nullptr);
}

TEST_F(FolderTreeModelTest, VisibleItemsAreTheUnfoldedOnesInOrder)
{
    EXPECT_EQ(m_model.VisibleItems().size(), 1u);
    m_model.Expand(Root());
    FolderTreeItem* c = Item(m_root / "c");
    m_model.Expand(c);
    std::vector<std::u16string> shown;
    // Writes the depth as one digit after the label, such as "deep@2", so a single comparison
    // covers both order and nesting. This works for depths up to 9.
    for (const FolderTreeItem* item : m_model.VisibleItems())
        shown.push_back(item->text + u"@" + std::u16string(1, char16_t(u'0' + FolderTreeModel::DepthOf(item))));
    EXPECT_EQ(shown, (std::vector<std::u16string> { u"Root@0", u"a@1", u"B@1", u"c@1", u"deep@2" }));
    m_model.Collapse(c);
    // Five rows were shown; folding c hides "deep" and leaves four. The watch on c ends with it,
    // while the root's stays.
    EXPECT_EQ(m_model.VisibleItems().size(), 4u);
    EXPECT_FALSE(m_model.IsWatching(PathText(m_root / "c")));
    EXPECT_TRUE(m_model.IsWatching(PathText(m_root)));
}

} // namespace

} // namespace viewer
