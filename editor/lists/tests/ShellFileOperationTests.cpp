/*
 * Exercises the wrapper around the shell's copy, move and delete against real files in a temporary
 * folder. A run goes through Setup, then AddSource and AddTarget, then Run, which reports through
 * three optional out parameters. The file tests start from three source files whose contents equal
 * their own names, so a check on a target's text shows which source landed there. Runs refused
 * before the shell is called are told apart from runs the shell itself failed by the started flag
 * and by whether the result was written.
 */
#include "lists/fileop/ShellFileOperation.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace editorlists;
using glimmora::test::ReadFile;
using glimmora::test::WriteFile;

namespace {

namespace fs = std::filesystem;

// Takes the path's narrow string as UTF-8, which keeps names outside ASCII intact on the way to
// the UTF-16 the operation expects.
std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

TEST(ShellFileOperationSetupTest, EachChoiceSetsItsFlag)
{
    struct Case {
        const char* name;
        BOOL choices[7];
        FILEOP_FLAGS flags;
    };
    // The seven choices follow the order of Setup's BOOL parameters. Each single-choice row pins
    // one bit, and the last row is their sum: 0x4 + 0x8 + 0x10 + 0x40 + 0x80 + 0x100 + 0x200 =
    // 0x3DC.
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
        ShellFileOperation op;
        const BOOL* b = c.choices;
        op.Setup(FO_COPY, nullptr, b[0], b[1], b[2], b[3], b[4], b[5], b[6]);
        EXPECT_EQ(op.GetOperation().fFlags, c.flags);
        EXPECT_EQ(op.GetOperation().wFunc, FO_COPY);
    }
}

TEST(ShellFileOperationListTest, NamesEndWithANulAndTheListWithAnother)
{
    EXPECT_EQ(DoubleNulList({}), std::u16string(1, u'\0'));
    // The length is spelled out because a plain literal would stop at the first NUL. "a" takes 2
    // units with its NUL, the second name 6 + 1, and the closing NUL makes 10.
    EXPECT_EQ(DoubleNulList({ u"a", u"사진.jpg" }), std::u16string(u"a\0사진.jpg\0\0", 10));
}

class ShellFileOperationTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            WriteFile(src() / name, name);
        fs::create_directories(dst());
    }
    fs::path src() const { return tempDir() / "src"; }
    fs::path dst() const { return tempDir() / "dst"; }

    // Sets the silent, no confirmation and no folder confirmation flags so that a run cannot stop
    // at a dialog. The sources go in as a, b, c, the order in which separate targets are paired
    // with them.
    ShellFileOperation CopyAll()
    {
        ShellFileOperation op;
        op.Setup(FO_COPY, nullptr, 1, 0, 0, 1, 1, 0, 0);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            op.AddSource(W(src() / name).c_str());
        return op;
    }
};

TEST_F(ShellFileOperationTest, ThreeFilesGoIntoOneFolderOrToThreeNames)
{
    {
        ShellFileOperation op = CopyAll();
        op.AddTarget(W(dst()).c_str());
        // Starting at -1 proves that Run wrote each value, since a successful run leaves 1, 0 and
        // 0.
        int started = -1, result = -1, aborted = -1;
        EXPECT_TRUE(op.Run(&started, &result, &aborted));
        EXPECT_EQ(started, 1);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(aborted, 0);
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" })
            EXPECT_EQ(ReadFile(dst() / name), name);
    }
    {
        ShellFileOperation op = CopyAll();
        // With as many targets as sources, pairs are made by position: a.jpg becomes x.jpg, b.jpg
        // y.jpg and c.jpg z.jpg.
        for (const char* name : { "x.jpg", "y.jpg", "z.jpg" })
            op.AddTarget(W(dst() / name).c_str());
        EXPECT_TRUE(op.Run(nullptr, nullptr, nullptr));
        EXPECT_EQ(ReadFile(dst() / "x.jpg"), "a.jpg");
        EXPECT_EQ(ReadFile(dst() / "y.jpg"), "b.jpg");
        EXPECT_EQ(ReadFile(dst() / "z.jpg"), "c.jpg");
    }
    {
        // The second pair fails: the first stays done, the third is not tried.
        WriteFile(dst() / "q.jpg", "q");
        ShellFileOperation op = CopyAll();
        for (const char* name : { "p.jpg", "q.jpg", "r.jpg" })
            op.AddTarget(W(dst() / name).c_str());
        int result = 0;
        EXPECT_FALSE(op.Run(nullptr, &result, nullptr));
        EXPECT_EQ(result, static_cast<int>(ERROR_ALREADY_EXISTS));
        EXPECT_EQ(ReadFile(dst() / "p.jpg"), "a.jpg");
        EXPECT_EQ(ReadFile(dst() / "q.jpg"), "q");
        EXPECT_FALSE(fs::exists(dst() / "r.jpg"));
    }
}

// Run must check the set-up before it calls the shell. A refusal sets started to 0 but leaves
// result at its initial -1, so a caller has to look at started before it trusts result.
TEST_F(ShellFileOperationTest, RefusedSetUpsTouchNothing)
{
    struct Case {
        const char* name;
        bool setUp;
        UINT func;
        int sources;
        int targets;
    };
    // Functions 0 and 5 lie just outside the shell's range, FO_MOVE (1) to FO_RENAME (4). The last
    // two rows have several targets whose number differs from that of the sources, so they can be
    // neither one folder nor a set of pairs.
    const Case cases[] = {
        { "not set up", false, FO_COPY, 1, 1 },
        { "unknown function", true, 5, 1, 1 },
        { "no function", true, 0, 1, 1 },
        { "no source", true, FO_COPY, 0, 1 },
        { "no target", true, FO_MOVE, 1, 0 },
        { "two sources, three targets", true, FO_COPY, 2, 3 },
        { "three sources, two targets", true, FO_COPY, 3, 2 },
    };
    const char* names[] = { "a.jpg", "b.jpg", "c.jpg" };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFileOperation op;
        if (c.setUp)
            op.Setup(c.func, nullptr, 1, 0, 0, 1, 1, 0, 0);
        for (int i = 0; i < c.sources; ++i)
            op.AddSource(W(src() / names[i]).c_str());
        for (int i = 0; i < c.targets; ++i)
            op.AddTarget(W(dst() / ("t" + std::to_string(i) + ".jpg")).c_str());
        int started = -1, result = -1;
        EXPECT_FALSE(op.Run(&started, &result, nullptr));
        EXPECT_EQ(started, 0);
        EXPECT_EQ(result, -1) << "the shell was not called";
        EXPECT_TRUE(fs::is_empty(dst()));
        EXPECT_TRUE(fs::exists(src() / "a.jpg"));
    }
}

// Two targets for one source are neither a single folder nor a pairing, yet the delete runs,
// because targets play no part in it.
TEST_F(ShellFileOperationTest, DeleteIgnoresTargetsAndFailuresReachTheCaller)
{
    ShellFileOperation remove;
    remove.Setup(FO_DELETE, nullptr, 1, 0, 0, 1, 1, 0, 0);
    remove.AddSource(W(src() / "a.jpg").c_str());
    remove.AddTarget(W(dst() / "1.jpg").c_str());
    remove.AddTarget(W(dst() / "2.jpg").c_str());
    EXPECT_EQ(remove.GetSources().size(), 1u);
    EXPECT_TRUE(remove.Run(nullptr, nullptr, nullptr));
    EXPECT_FALSE(fs::exists(src() / "a.jpg"));

    // A move onto a name that exists fails with the shell's code and replaces nothing.
    ShellFileOperation move;
    move.Setup(FO_MOVE, nullptr, 1, 0, 0, 1, 1, 0, 0);
    move.AddSource(W(src() / "b.jpg").c_str());
    move.AddTarget(W(src() / "c.jpg").c_str());
    int started = 0, result = 0, aborted = 0;
    EXPECT_FALSE(move.Run(&started, &result, &aborted));
    // The shell was called here, unlike in the refused set-ups, so started is 1 and result holds
    // its error code.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(result, static_cast<int>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(ReadFile(src() / "c.jpg"), "c.jpg");
}

TEST_F(ShellFileOperationTest, ResetForgetsTheSetUp)
{
    ShellFileOperation op = CopyAll();
    op.AddTarget(W(dst()).c_str());
    op.Reset();
    int started = -1;
    EXPECT_FALSE(op.Run(&started, nullptr, nullptr));
    EXPECT_EQ(started, 0);
    // CopyAll had set 0x214 (0x4 + 0x10 + 0x200), so zero shows that Reset cleared the flags as
    // well as making Run refuse.
    EXPECT_EQ(op.GetOperation().fFlags, 0);
}

} // namespace
