/*
 * Runs CShellFileOp on real files in a temporary directory. An operation is set up with a function
 * and seven choices, given its sources and targets, and then executed; the tests read the files
 * left behind together with the result, the failed source and the failure text. One target that is
 * a folder receives all sources, while as many targets as sources are paired by position. Work
 * stops at the first failure and what was done before it stays done.
 */
#include "suitelists/CShellFileOp.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace suitelists;

using glimmora::test::ReadFile;
using glimmora::test::WriteFile;

namespace {

namespace fs = std::filesystem;

// Goes through UTF-8 to the UTF-16 strings that the operation takes, which keeps the Korean file
// names intact.
std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

TEST(ShellFileOpSetupTest, EachChoiceSetsItsFlag)
{
    struct Case {
        const char* name;
        // In the order of Setup's last seven parameters.
        bool choices[7];
        FILEOP_FLAGS flags;
    };
    const Case cases[] = {
        { "none", { 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { "silent", { 1, 0, 0, 0, 0, 0, 0 }, 0x4 },
        { "undo", { 0, 1, 0, 0, 0, 0, 0 }, 0x40 },
        { "files only", { 0, 0, 1, 0, 0, 0, 0 }, 0x80 },
        { "no confirmation", { 0, 0, 0, 1, 0, 0, 0 }, 0x10 },
        { "no folder confirmation", { 0, 0, 0, 0, 1, 0, 0 }, 0x200 },
        { "rename on collision", { 0, 0, 0, 0, 0, 1, 0 }, 0x8 },
        { "simple progress", { 0, 0, 0, 0, 0, 0, 1 }, 0x100 },
        { "all", { 1, 1, 1, 1, 1, 1, 1 }, 0x3DC },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no flag carries over from the case before.
        CShellFileOp op;
        const bool* b = c.choices;
        op.Setup(FO_COPY, nullptr, b[0], b[1], b[2], b[3], b[4], b[5], b[6]);
        // The flags are separate bits, so all seven together are their sum: 0x4 + 0x8 + 0x10 +
        // 0x40 + 0x80 + 0x100 + 0x200 = 0x3DC.
        EXPECT_EQ(op.GetFlags(), c.flags);
        EXPECT_EQ(op.GetOperation(), FO_COPY);
    }
}

class ShellFileOpTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // Each file contains its own name, so reading a target shows which source it came from.
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            WriteFile(src() / name, name);
        // Created empty: a single target must be an existing folder to take several files, and the
        // refusal test checks that it stays empty.
        fs::create_directories(dst());
    }
    fs::path src() const { return tempDir() / "src"; }
    fs::path dst() const { return tempDir() / "dst"; }

    CShellFileOp CopyAll()
    {
        CShellFileOp op;
        // Silent, without confirmation and without folder confirmation, so that no dialog should
        // hold up a test run.
        op.Setup(FO_COPY, nullptr, true, false, false, true, true, false, false);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            op.AddSource(W(src() / name));
        return op;
    }
};

TEST_F(ShellFileOpTest, ThreeFilesGoIntoOneFolderOrToThreeNames)
{
    {
        CShellFileOp op = CopyAll();
        op.AddTarget(W(dst()));
        // The three results start at the opposite of what is expected, so the checks pass only if
        // Execute writes them.
        BOOL executed = FALSE;
        int result = -1;
        BOOL aborted = TRUE;
        EXPECT_EQ(op.Execute(&executed, &result, &aborted), 1);
        EXPECT_TRUE(executed);
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(aborted);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            EXPECT_EQ(ReadFile(dst() / name), name);
    }
    {
        CShellFileOp op = CopyAll();
        // Three names for three sources: the first source goes to the first name, and so on.
        for (const char* name : { "x.jpg", "y.jpg", "z.jpg" })
            op.AddTarget(W(dst() / name));
        EXPECT_EQ(op.Execute(), 1);
        EXPECT_EQ(ReadFile(dst() / "x.jpg"), "a.jpg");
        EXPECT_EQ(ReadFile(dst() / "y.jpg"), "b.jpg");
        EXPECT_EQ(ReadFile(dst() / "z.jpg"), "c.jpg");
    }
    {
        // The second pair fails: the first stays done, the third is not tried.
        WriteFile(dst() / "q.jpg", "q");
        CShellFileOp op = CopyAll();
        for (const char* name : { "p.jpg", "q.jpg", "r.jpg" })
            op.AddTarget(W(dst() / name));
        int result = 0;
        BOOL aborted = FALSE;
        // The executed result is not wanted here, and null may be passed for it.
        EXPECT_EQ(op.Execute(nullptr, &result, &aborted), 0);
        EXPECT_EQ(result, static_cast<int>(ERROR_ALREADY_EXISTS));
        EXPECT_TRUE(aborted);
        EXPECT_EQ(ReadFile(dst() / "p.jpg"), "a.jpg");
        EXPECT_EQ(ReadFile(dst() / "q.jpg"), "q");
        EXPECT_FALSE(fs::exists(dst() / "r.jpg"));
        // The failed source is kept as the full path that was added, not just as a file name.
        EXPECT_EQ(op.FailedSource(), W(src() / "b.jpg"));
        EXPECT_EQ(op.FailedError(), DWORD(ERROR_ALREADY_EXISTS));
    }
}

TEST_F(ShellFileOpTest, AFailureNamesTheFileItStoppedAtAndWhy)
{
    // Into a folder: each file on its own, so the one that fails is known.
    WriteFile(dst() / "b.jpg", "old");
    // The sources run in the order they were added: a.jpg is copied, b.jpg meets the existing file
    // and c.jpg is never reached.
    CShellFileOp op = CopyAll();
    op.AddTarget(W(dst()));
    EXPECT_EQ(op.Execute(), 0);
    EXPECT_EQ(ReadFile(dst() / "a.jpg"), "a.jpg");
    EXPECT_EQ(ReadFile(dst() / "b.jpg"), "old");
    EXPECT_FALSE(fs::exists(dst() / "c.jpg"));
    EXPECT_EQ(op.FailedSource(), W(src() / "b.jpg"));
    // The text is the bare file name, a line break, then one sentence for the operation and one
    // for the reason.
    EXPECT_EQ(op.FailureText(), u"b.jpg\n복사할 수 없습니다. 같은 이름의 파일이 이미 존재합니다.");
    // A run that succeeds forgets the failure before it.
    fs::remove(dst() / "b.jpg");
    // The first run copied a.jpg before it failed, so this copy would now be the one in the way.
    fs::remove(dst() / "a.jpg");
    // The same object runs again: its sources and targets survive a failed run.
    EXPECT_EQ(op.Execute(), 1);
    EXPECT_EQ(op.FailedSource(), u"");
    EXPECT_EQ(op.FailureText(), u"");

    // Several files for one name that is no folder: refused whole, nothing copied.
    CShellFileOp several = CopyAll();
    several.AddTarget(W(dst() / "one.jpg"));
    EXPECT_EQ(several.Execute(), 0);
    EXPECT_FALSE(fs::exists(dst() / "one.jpg"));
    // With the whole set refused, the first source stands as the one that failed.
    EXPECT_EQ(several.FailedSource(), W(src() / "a.jpg"));

    struct Case {
        const char* name;
        UINT operation;
        // Runs just before its own case, and what it creates remains for the cases after it.
        std::function<void()> arrange;
        std::u16string source;
        std::u16string target;
        std::u16string text;
    };
    // 300 characters exceed the 255 that common file systems allow for one name.
    const std::string longName(300, 'n');
    const Case cases[] = {
        { "a name too long", FO_COPY, [] {}, W(src() / "a.jpg"), W(dst() / longName),
            u"a.jpg\n복사할 수 없습니다. 이름이나 경로가 너무 깁니다." },
        { "a missing file", FO_MOVE, [] {}, W(src() / "없는 사진.jpg"), W(dst()),
            u"없는 사진.jpg\n옮길 수 없습니다. 파일이나 폴더를 찾을 수 없습니다." },
        { "a folder into itself", FO_COPY, [&] { fs::create_directories(src() / "inner"); }, W(src()),
            W(src() / "inner"), u"src\n복사할 수 없습니다. 폴더를 그 안으로 옮기거나 복사할 수 없습니다." },
        { "a taken name", FO_RENAME, [&] { WriteFile(dst() / "x.jpg", "x"); }, W(src() / "c.jpg"),
            W(dst() / "x.jpg"), u"c.jpg\n이름을 바꿀 수 없습니다. 같은 이름의 파일이 이미 존재합니다." },
        { "a missing file to delete", FO_DELETE, [] {}, W(src() / "gone.jpg"), u"",
            u"gone.jpg\n삭제할 수 없습니다. 파일이나 폴더를 찾을 수 없습니다." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        CShellFileOp one;
        one.Setup(c.operation, nullptr, true, false, false, true, true, false, false);
        one.AddSource(c.source);
        // An empty target stands for none at all, as in the delete case, rather than for an empty
        // path.
        if (!c.target.empty())
            one.AddTarget(c.target);
        EXPECT_EQ(one.Execute(), 0);
        EXPECT_EQ(one.FailureText(), c.text);
    }
}

TEST_F(ShellFileOpTest, MovingPairsMovesEachToItsName)
{
    CShellFileOp op;
    op.Setup(FO_MOVE, nullptr, true, false, false, true, true, false, false);
    op.AddSource(W(src() / "a.jpg"));
    op.AddSource(W(src() / "b.jpg"));
    op.AddTarget(W(dst() / "1.jpg"));
    op.AddTarget(W(dst() / "2.jpg"));
    // Two sources and two targets are paired like a copy, but the sources must be gone afterwards.
    EXPECT_EQ(op.Execute(), 1);
    EXPECT_EQ(ReadFile(dst() / "1.jpg"), "a.jpg");
    EXPECT_EQ(ReadFile(dst() / "2.jpg"), "b.jpg");
    EXPECT_FALSE(fs::exists(src() / "a.jpg"));
    EXPECT_FALSE(fs::exists(src() / "b.jpg"));
}

TEST_F(ShellFileOpTest, RefusedSetUpsTouchNothing)
{
    struct Case {
        const char* name;
        bool setUp;
        UINT func;
        int sources;
        int targets;
    };
    // The known functions run from 1 to 4, so 0 and 5 lie just outside them. Two sources with
    // three targets fit neither rule, being neither one folder nor one name each.
    const Case cases[] = {
        { "not set up", false, FO_COPY, 1, 1 },
        { "unknown function", true, 5, 1, 1 },
        { "no function", true, 0, 1, 1 },
        { "no source", true, FO_COPY, 0, 1 },
        { "no target", true, FO_MOVE, 1, 0 },
        { "two sources, three targets", true, FO_COPY, 2, 3 },
    };
    const char* names[] = { "a.jpg", "b.jpg", "c.jpg" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShellFileOp op;
        if (c.setUp)
            op.Setup(c.func, nullptr, true, false, false, true, true, false, false);
        for (int i = 0; i < c.sources; ++i)
            op.AddSource(W(src() / names[i]));
        for (int i = 0; i < c.targets; ++i)
            op.AddTarget(W(dst() / ("t" + std::to_string(i) + ".jpg")));
        // Starts as TRUE so that a refusal has to clear it.
        BOOL executed = TRUE;
        EXPECT_EQ(op.Execute(&executed), 0);
        EXPECT_FALSE(executed);
        // Nothing may be copied before the refusal, so the folder is as empty as SetUp left it.
        EXPECT_TRUE(fs::is_empty(dst()));
        EXPECT_TRUE(fs::exists(src() / "a.jpg"));
    }
}

TEST_F(ShellFileOpTest, DeleteIgnoresTargets)
{
    CShellFileOp remove;
    remove.Setup(FO_DELETE, nullptr, true, false, false, true, true, false, false);
    remove.AddSource(W(src() / "a.jpg"));
    remove.AddTarget(W(dst() / "1.jpg"));
    remove.AddTarget(W(dst() / "2.jpg"));
    EXPECT_EQ(remove.Sources().size(), 1u);
    // Two targets for one source do not stop a delete, which works from its sources alone and
    // leaves b.jpg in place.
    EXPECT_EQ(remove.Execute(), 1);
    EXPECT_FALSE(fs::exists(src() / "a.jpg"));
    EXPECT_TRUE(fs::exists(src() / "b.jpg"));
}

} // namespace
