#include "CShellFileOp.h"
#include "CZPClipboardUtil.h"
#include "ViewerTestSupport.h"
#include "userdropfiles.h"
#include "winuserclip.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace viewertest;
namespace fs = std::filesystem;

class FileActionTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_dir = tempDir() / "photos";
        Make("photos/a.jpg", "a");
        Make("photos/b.jpg", "b");
        fs::create_directories(tempDir() / "target");
    }
    void TearDown() override
    {
        CZPClipboardUtil::Clear(nullptr);
        ViewerTest::TearDown();
    }
    std::u16string P(const std::string& relative) const { return W(tempDir() / relative); }
    bool Exists(const std::string& relative) const { return fs::exists(tempDir() / relative); }

    fs::path m_dir;
};

TEST_F(FileActionTest, ShellOperationsCopyMoveRenameAndTrash)
{
    struct Case {
        const char* name;
        UINT operation;
        std::vector<std::string> sources;
        std::vector<std::string> targets;
        bool undo;
        bool renameOnCollision;
        int result;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::vector<Case> cases = {
        { "copy", FO_COPY, { "photos/a.jpg" }, { "target" }, false, false, 1, { "photos/a.jpg", "target/a.jpg" }, {} },
        { "copy onto an existing name fails", FO_COPY, { "photos/a.jpg" }, { "target" }, false, false, 0,
            { "target/a.jpg" }, { "target/a (2).jpg" } },
        { "copy with a new name on collision", FO_COPY, { "photos/a.jpg" }, { "target" }, false, true, 1,
            { "target/a (2).jpg" }, {} },
        { "move", FO_MOVE, { "photos/b.jpg" }, { "target" }, false, false, 1, { "target/b.jpg" }, { "photos/b.jpg" } },
        { "rename", FO_RENAME, { "target/b.jpg" }, { "target/c.jpg" }, false, false, 1, { "target/c.jpg" },
            { "target/b.jpg" } },
        { "rename into a missing folder", FO_RENAME, { "target/c.jpg" }, { "target/no/d.jpg" }, false, false, 0,
            { "target/c.jpg" }, {} },
        { "rename onto an existing name", FO_RENAME, { "target/c.jpg" }, { "target/a.jpg" }, false, false, 0,
            { "target/c.jpg", "target/a.jpg" }, {} },
        { "three sources, two targets", FO_COPY, { "photos/a.jpg", "target/a.jpg", "target/c.jpg" }, { "x", "y" },
            false, false, 0, {}, { "x", "y" } },
        { "no sources", FO_DELETE, {}, {}, true, false, 0, {}, {} },
        { "delete to the trash", FO_DELETE, { "target/c.jpg" }, {}, true, false, 1, { "data/Trash/files/c.jpg" },
            { "target/c.jpg" } },
        { "delete for good", FO_DELETE, { "target/a (2).jpg" }, {}, false, false, 1, {},
            { "target/a (2).jpg", "data/Trash/files/a (2).jpg" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShellFileOp operation;
        operation.Setup(c.operation, nullptr, false, c.undo, false, false, true, c.renameOnCollision, false);
        for (const auto& source : c.sources)
            operation.AddSource(P(source));
        for (const auto& target : c.targets)
            operation.AddTarget(P(target));
        BOOL executed = FALSE;
        EXPECT_EQ(operation.Execute(&executed), c.result);
        // Lists that do not fit are refused before the shell is asked.
        if (c.sources.empty() || c.targets.size() == 2) {
            EXPECT_FALSE(executed);
        }
        for (const auto& path : c.present) {
            const bool underData = path.rfind("data/", 0) == 0;
            EXPECT_TRUE(underData ? fs::exists(m_env.dataHome() / path.substr(5)) : Exists(path)) << path;
        }
        for (const auto& path : c.absent) {
            const bool underData = path.rfind("data/", 0) == 0;
            EXPECT_FALSE(underData ? fs::exists(m_env.dataHome() / path.substr(5)) : Exists(path)) << path;
        }
    }
    CShellFileOp unprepared;
    unprepared.AddSource(P("photos/a.jpg"));
    EXPECT_EQ(unprepared.Execute(), 0);
}

TEST_F(FileActionTest, CopyAndPasteIntoTheSameFolderMakesACopyUnderANewName)
{
    CZPClipboardUtil::SetFiles({ P("photos/a.jpg") }, false);
    EXPECT_EQ(CZPClipboardUtil::GetFileCount(nullptr), 1);
    EXPECT_EQ(CZPClipboardUtil::GetDropEffect(nullptr), CZPClipboardUtil::kEffectCopy);
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P("photos")), 1);
    EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "photos/a (2).jpg"), "a");
    // A copy can be pasted again.
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P("target")), 1);
    EXPECT_TRUE(Exists("target/a.jpg"));
    EXPECT_EQ(CZPClipboardUtil::GetFileCount(nullptr), 1);
}

TEST_F(FileActionTest, CutAndPasteMovesOnceAndEmptiesTheClipboard)
{
    CZPClipboardUtil::SetFiles({ P("photos/a.jpg"), P("photos/b.jpg") }, true);
    EXPECT_EQ(CZPClipboardUtil::GetDropEffect(nullptr), CZPClipboardUtil::kEffectMove);
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P("target")), 1);
    EXPECT_TRUE(Exists("target/a.jpg"));
    EXPECT_TRUE(Exists("target/b.jpg"));
    EXPECT_FALSE(Exists("photos/a.jpg"));
    EXPECT_EQ(CZPClipboardUtil::GetFileCount(nullptr), 0);
    EXPECT_EQ(CZPClipboardUtil::GetDropEffect(nullptr), -1);
}

TEST_F(FileActionTest, LongPathsStayWholeAndAListWithoutEffectIsACopy)
{
    // A path of more than 600 characters survives the clipboard untouched.
    std::string deep = "photos";
    while (deep.size() < 600)
        deep += "/아주긴폴더이름";
    Make(deep + "/사진.jpg", "z");
    const std::u16string path = P(deep + "/사진.jpg");
    CZPClipboardUtil::SetFiles({ path }, false);
    std::vector<std::u16string> paths;
    CZPClipboardUtil::GetFiles(nullptr, paths);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], path);

    // Files put there by someone else, without the effect format, paste as a copy.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, user::MakeDropFiles({ P("photos/b.jpg") }));
    CloseClipboard();
    EXPECT_EQ(CZPClipboardUtil::GetDropEffect(nullptr), CZPClipboardUtil::kEffectCopy);
    ASSERT_TRUE(CZPClipboardUtil::Clear(nullptr));
    EXPECT_EQ(CZPClipboardUtil::GetFileCount(nullptr), 0);
}

} // namespace
