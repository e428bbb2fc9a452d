/*
 * Exercises file operations on real files in a temporary folder: shell operations that copy, move,
 * rename and delete, and the clipboard calls that carry a list of files from a copy or cut to a
 * paste. The fixture lays out two small photos and an empty target folder, and empties the
 * clipboard after each test, because a list left there would be seen by the next one. A test acts
 * through the return values first and then looks at the disk, since a paste can return success
 * while a file stayed behind. The rows of the shell test build on each other, so their order
 * counts.
 */
#include "suitelists/CShellFileOp.h"
#include "suitelists/CZPClipboardUtil.h"
#include "ViewerTestSupport.h"
#include "userdropfiles.h"
#include "winuserclip.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace suitelists;

namespace {

using namespace viewer;
using namespace viewertest;
namespace fs = std::filesystem;

class FileActionTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_dir = tempDir() / "photos";
        // The two files differ in content, so a test can tell by reading which of them ended up
        // under a name.
        Make("photos/a.jpg", "a");
        Make("photos/b.jpg", "b");
        fs::create_directories(tempDir() / "target");
    }
    void TearDown() override
    {
        // A list left by this test would name files of its own temporary folder, so it goes before
        // the base class is torn down.
        CZPClipboardUtil::Clear(nullptr);
        ViewerTest::TearDown();
    }
    std::u16string P(const std::string& relative) const { return W(tempDir() / relative); }
    bool Exists(const std::string& relative) const { return fs::exists(tempDir() / relative); }

    fs::path m_dir;
};

TEST_F(FileActionTest, ShellOperationsCopyMoveRenameAndTrash)
{
    // One row is one operation with its expected return value. Paths are relative to the temporary
    // folder, except those starting with "data/", which are looked up in the test's data home,
    // where the trash lies.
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
    // The rows share the folder and must stay in this order. The first copy makes target/a.jpg,
    // with which the second collides and beside which the third puts "a (2).jpg". The moved b.jpg
    // becomes c.jpg, survives two refused renames and is the file sent to the trash near the end.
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
        // Undo and rename on collision are the flags that vary. With undo a delete puts the file
        // in the trash; without it the file must be in neither place afterwards.
        operation.Setup(c.operation, nullptr, false, c.undo, false, false, true, c.renameOnCollision, false);
        for (const auto& source : c.sources)
            operation.AddSource(P(source));
        for (const auto& target : c.targets)
            operation.AddTarget(P(target));
        BOOL executed = FALSE;
        EXPECT_EQ(operation.Execute(&executed), c.result);
        // Lists that do not fit are refused before the shell is asked.
        if (c.sources.empty() || c.targets.size() == 2) {
            // Two rows come here: the one without sources, and the one with three sources for two
            // targets, where sources cannot be paired with targets nor go into a single folder.
            EXPECT_FALSE(executed);
        }
        for (const auto& path : c.present) {
            // The prefix is five characters long: "data/Trash/files/c.jpg" is looked up as
            // Trash/files/c.jpg below the data home.
            const bool underData = path.rfind("data/", 0) == 0;
            EXPECT_TRUE(underData ? fs::exists(m_env.dataHome() / path.substr(5)) : Exists(path)) << path;
        }
        for (const auto& path : c.absent) {
            const bool underData = path.rfind("data/", 0) == 0;
            EXPECT_FALSE(underData ? fs::exists(m_env.dataHome() / path.substr(5)) : Exists(path)) << path;
        }
    }
    // A source alone is not enough: without Setup there is no operation to run, and Execute
    // returns 0.
    CShellFileOp unprepared;
    unprepared.AddSource(P("photos/a.jpg"));
    EXPECT_EQ(unprepared.Execute(), 0);
}

// A copied list stays on the clipboard, so one SetFiles serves both pastes. Beside its source the
// file collides with itself and becomes "a (2).jpg"; in the empty target folder it keeps its name.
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

// The second argument of SetFiles marks the list as cut. The paste takes the list off the
// clipboard, as the old paths no longer exist; the drop effect is then -1, meaning that there is
// no list.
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
    // size() counts UTF-8 bytes. A folder adds 22, a slash and seven syllables of three bytes
    // each, so 27 rounds take the 6 bytes of "photos" to 600.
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
    // Emptying also removes the effect that SetFiles stored above; otherwise the check below would
    // read that one.
    EmptyClipboard();
    // Once this succeeds the clipboard owns the handle, so it is not freed here.
    SetClipboardData(CF_HDROP, user::MakeDropFiles({ P("photos/b.jpg") }));
    CloseClipboard();
    EXPECT_EQ(CZPClipboardUtil::GetDropEffect(nullptr), CZPClipboardUtil::kEffectCopy);
    ASSERT_TRUE(CZPClipboardUtil::Clear(nullptr));
    EXPECT_EQ(CZPClipboardUtil::GetFileCount(nullptr), 0);
}

// A paste that fails says which file and why, and every file stays where it was; a name at the
// 255-byte limit, Korean syllables on the boundary, pastes into its own folder.
TEST_F(FileActionTest, APasteThatFailsIsToldAndLosesNoFile)
{
    std::vector<std::u16string> told;
    // The notice writes into a local list, so it has to be taken away before the test ends.
    CZPClipboardUtil::SetFailureNotice([&](HWND, const std::u16string& text) { told.push_back(text); });
    // Two letters, 83 syllables of three bytes and ".jpg" make 2 + 249 + 4 = 255 bytes.
    std::string name = "ab";
    for (int i = 0; i < 83; ++i)
        name += "가";
    name += ".jpg";
    ASSERT_EQ(name.size(), 255u);
    Make("photos/" + name, "long");
    const std::u16string wide = W(fs::path(name));
    // A folder so deep that the name no longer fits a path below it.
    std::string deep = "deep";
    // Twenty rounds of 201 bytes end at 4024. A slash and the 255-byte name would make 4280,
    // beyond the 4096 that Linux allows for a path, while the folder names of 200 bytes are fine
    // by themselves.
    while (deep.size() < 3900)
        deep += "/" + std::string(200, 'd');
    fs::create_directories(tempDir() / deep);

    CZPClipboardUtil::SetFiles({ P("photos/" + name) }, false);
    // The return value is 1 although no file was copied; the failure shows in the notice.
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P(deep)), 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], wide + u"\n복사할 수 없습니다. 이름이나 경로가 너무 깁니다.");
    EXPECT_EQ(CZPClipboardUtil::GetFileCount(nullptr), 1) << "a copy stays on the clipboard";

    // Into its own folder the copy takes a numbered name within the limit.
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P("photos")), 1);
    EXPECT_EQ(told.size(), 1u);
    // " (2)" and ".jpg" take 8 of the 255 bytes and leave 247 for the stem. 81 syllables make 2 +
    // 243 = 245; one more would make 248, and a syllable must not be cut in half.
    std::string copy = "ab";
    for (int i = 0; i < 81; ++i)
        copy += "가";
    EXPECT_EQ(glimmora::test::ReadFile(m_dir / (copy + " (2).jpg")), "long");

    CZPClipboardUtil::SetFiles({ P("photos/" + name) }, true);
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P(deep)), 1);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1], wide + u"\n옮길 수 없습니다. 이름이나 경로가 너무 깁니다.");
    EXPECT_EQ(glimmora::test::ReadFile(m_dir / name), "long");

    // A cut pasted where the files are changes nothing.
    CZPClipboardUtil::SetFiles({ P("photos/a.jpg") }, true);
    // The trailing slash must not make the folder look like a different one.
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P("photos/")), 1);
    EXPECT_TRUE(Exists("photos/a.jpg"));
    EXPECT_FALSE(Exists("photos/a (2).jpg"));
    EXPECT_EQ(told.size(), 2u);

    // Several files: those before the failure are pasted, the one that fails is named.
    Make("target/b.jpg", "other b");
    CZPClipboardUtil::SetFiles({ P("photos/a.jpg"), P("photos/b.jpg") }, true);
    EXPECT_EQ(CZPClipboardUtil::PasteFiles(nullptr, P("target")), 1);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2], u"b.jpg\n옮길 수 없습니다. 같은 이름의 파일이 이미 존재합니다.");
    // The contents prove where the files lie: a.jpg has moved, and neither b.jpg has replaced the
    // other.
    EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "target/a.jpg"), "a");
    EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "target/b.jpg"), "other b");
    EXPECT_EQ(glimmora::test::ReadFile(m_dir / "b.jpg"), "b");
    CZPClipboardUtil::SetFailureNotice(nullptr);
}

} // namespace
