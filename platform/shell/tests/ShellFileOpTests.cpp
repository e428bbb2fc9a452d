/*
 * Runs SHFileOperationW on real files in a temporary directory and checks the returned code, the
 * aborted flag and what is left on disk. Source and target names travel as lists of
 * null-terminated names closed by one more null. The operation struct only points into those
 * strings, so they have to stay alive until the call returns. Undoable deletes are followed into
 * the trash under the data home, with its "files" and "info" folders; copies and moves are checked
 * for name collisions, for a second file system and for names at the length limit.
 */
#include "FileTestSupport.h"

#include "shellfileop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using filetest::FileTest;

class ShellFileOp : public FileTest {
protected:
    // A list of names ended by an empty one.
    static std::u16string List(std::initializer_list<std::u16string> names)
    {
        std::u16string list;
        for (const auto& name : names) {
            list += name;
            list += u'\0';
        }
        // This extra null ends the list: the names a and b become a, null, b, null, null. Without
        // it the reader would have to stop at the string's own terminator.
        list += u'\0';
        return list;
    }

    // Returns the operation's own error code, 0 on success. The aborted flag is copied out only
    // for callers that pass a place for it.
    int Delete(const std::u16string& list, FILEOP_FLAGS flags, BOOL* aborted = nullptr)
    {
        SHFILEOPSTRUCTW op {};
        op.wFunc = FO_DELETE;
        op.pFrom = list.c_str();
        op.fFlags = flags;
        const int result = SHFileOperationW(&op);
        if (aborted)
            *aborted = op.fAnyOperationsAborted;
        return result;
    }

    std::filesystem::path Trash() const { return m_env.dataHome() / "Trash"; }
};

TEST_F(ShellFileOp, UndoableDeleteGoesToTheTrashWithItsOrigin)
{
    Make("photos/사진 1.jpg", "a");
    Make("photos/b.jpg", "b");
    ASSERT_EQ(Delete(List({ WPath("photos/사진 1.jpg"), WPath("photos/b.jpg") }), FOF_ALLOWUNDO | FOF_SILENT), 0);
    EXPECT_FALSE(Exists("photos/사진 1.jpg"));
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "files" / "사진 1.jpg"), "a");
    EXPECT_EQ(glimmora::test::ReadFile(Trash() / "files" / "b.jpg"), "b");

    const std::string info = glimmora::test::ReadFile(Trash() / "info" / "사진 1.jpg.trashinfo");
    // The path in the record is percent-escaped byte by byte in UTF-8: the two syllables are EC 82
    // AC and EC A7 84, and the space is 20. Slashes stay as they are.
    const std::string expectedPath = Path("photos").string() + "/%EC%82%AC%EC%A7%84%201.jpg";
    // The newlines on both sides pin the match to a whole line, so neither a longer key nor a
    // longer path can pass.
    EXPECT_NE(info.find("\nPath=" + expectedPath + "\n"), std::string::npos) << info;
    // The time of the delete varies, so only the start of the year is compared.
    EXPECT_NE(info.find("\nDeletionDate=20"), std::string::npos) << info;

    struct stat st { };
    ASSERT_EQ(stat(Trash().c_str(), &st), 0);
    // The mask leaves the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the trash is private";
}

TEST_F(ShellFileOp, PlainDeleteRemovesForGood)
{
    Make("gone/inner/a.jpg", "a");
    ASSERT_EQ(Delete(List({ WPath("gone") }), FOF_NOCONFIRMATION), 0);
    EXPECT_FALSE(Exists("gone"));
    EXPECT_FALSE(std::filesystem::exists(Trash() / "files" / "gone"));
}

TEST_F(ShellFileOp, AMissingNameEndsTheOperation)
{
    Make("first.jpg", "a");
    Make("third.jpg", "c");
    BOOL aborted = FALSE;
    // The names are handled in order and the work stops at the first failure. What was done before
    // it stays done: the first file is gone, and the third is not touched.
    EXPECT_EQ(Delete(List({ WPath("first.jpg"), WPath("second.jpg"), WPath("third.jpg") }), FOF_ALLOWUNDO, &aborted),
        static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(Exists("first.jpg"));
    EXPECT_TRUE(Exists("third.jpg"));

    // Deleting for good stops at a missing name the same way.
    Make("fourth.jpg", "d");
    aborted = FALSE;
    EXPECT_EQ(Delete(List({ WPath("second.jpg"), WPath("fourth.jpg") }), 0, &aborted),
        static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(Exists("fourth.jpg"));
}

TEST_F(ShellFileOp, CopyMoveAndRenameWithoutReplacing)
{
    // Names are relative to the folder "t". After the call each name in present must exist and
    // each name in absent must not, which tells a copy from a move.
    struct Case {
        UINT function;
        std::vector<std::string> sources;
        std::string target;
        int result;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // An existing folder as target receives the sources under their own names; any other target is
    // itself the new name. Several sources therefore need an existing folder, and "nowhere" gives
    // ERROR_PATH_NOT_FOUND without being created. Renaming onto an existing file is refused, as is
    // copying a folder to a place inside itself.
    const std::vector<Case> cases = {
        { FO_COPY, { "a.jpg" }, "dest", 0, { "a.jpg", "dest/a.jpg" }, {} },
        { FO_COPY, { "a.jpg", "b.jpg" }, "dest", 0, { "a.jpg", "b.jpg", "dest/a.jpg", "dest/b.jpg" }, {} },
        { FO_COPY, { "a.jpg" }, "c.jpg", 0, { "a.jpg", "c.jpg" }, {} },
        { FO_COPY, { "sub" }, "dest", 0, { "sub/x.jpg", "dest/sub/x.jpg" }, {} },
        { FO_MOVE, { "a.jpg", "sub" }, "dest", 0, { "dest/a.jpg", "dest/sub/x.jpg" }, { "a.jpg", "sub" } },
        { FO_RENAME, { "a.jpg" }, "z.jpg", 0, { "z.jpg" }, { "a.jpg" } },
        { FO_RENAME, { "a.jpg" }, "b.jpg", static_cast<int>(ERROR_ALREADY_EXISTS), { "a.jpg", "b.jpg" }, {} },
        { FO_COPY, { "a.jpg", "b.jpg" }, "nowhere", static_cast<int>(ERROR_PATH_NOT_FOUND), { "a.jpg" },
            { "nowhere" } },
        { FO_MOVE, { "missing.jpg" }, "dest", static_cast<int>(ERROR_FILE_NOT_FOUND), {}, { "dest/missing.jpg" } },
        { FO_COPY, { "sub" }, "sub/inner", static_cast<int>(ERROR_INVALID_PARAMETER), { "sub/x.jpg" },
            { "sub/inner" } },
    };
    for (const auto& c : cases) {
        // The tree is rebuilt for each case because moves and renames use up their sources.
        std::filesystem::remove_all(tempDir() / "t");
        std::filesystem::create_directories(Path("t/dest"));
        Make("t/a.jpg", "a");
        Make("t/b.jpg", "b");
        Make("t/sub/x.jpg", "x");
        // Built by hand since List takes an initializer list, while the sources of a case come in
        // a vector.
        std::u16string from;
        for (const auto& source : c.sources)
            from += WPath("t/" + source) + u'\0';
        from += u'\0';
        const std::u16string to = List({ WPath("t/" + c.target) });
        SHFILEOPSTRUCTW op {};
        op.wFunc = c.function;
        op.pFrom = from.c_str();
        op.pTo = to.c_str();
        op.fFlags = FOF_ALLOWUNDO;
        SCOPED_TRACE(c.function);
        SCOPED_TRACE(c.target);
        EXPECT_EQ(SHFileOperationW(&op), c.result);
        EXPECT_EQ(op.fAnyOperationsAborted, c.result != 0 ? TRUE : FALSE);
        for (const auto& name : c.present)
            EXPECT_TRUE(Exists("t/" + name)) << name;
        for (const auto& name : c.absent)
            EXPECT_FALSE(Exists("t/" + name)) << name;
    }
    EXPECT_EQ(Read("t/b.jpg"), "b");
    // A null operation is answered with an error code and is not dereferenced.
    EXPECT_EQ(SHFileOperationW(nullptr), static_cast<int>(ERROR_INVALID_PARAMETER));
}

// A move to another file system cannot rename: the files are copied there and removed here.
TEST_F(ShellFileOp, AMoveToAnotherFileSystemCopiesAndRemoves)
{
    namespace fs = std::filesystem;
    Make("t/a.jpg", "a");
    Make("t/sub/x.jpg", "x");
    struct stat here { }, there { };
    // Different device numbers prove that the two directories are on separate file systems. Where
    // /dev/shm is absent or shares the device, the test has nothing to show.
    if (stat("/dev/shm", &there) != 0 || stat(Path("t").c_str(), &here) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system";
    // The process id keeps test runs that happen side by side out of each other's folder.
    const fs::path away = fs::path("/dev/shm") / ("shellfileop-" + std::to_string(getpid()));
    fs::create_directories(away);
    std::u16string from = WPath("t/a.jpg") + u'\0' + WPath("t/sub") + u'\0' + u'\0';
    const std::u16string to = List({ win32::FromUtf8(away.string()) });
    SHFILEOPSTRUCTW op {};
    op.wFunc = FO_MOVE;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    EXPECT_EQ(SHFileOperationW(&op), 0);
    EXPECT_TRUE(fs::exists(away / "a.jpg"));
    EXPECT_TRUE(fs::exists(away / "sub" / "x.jpg"));
    EXPECT_FALSE(Exists("t/a.jpg"));
    EXPECT_FALSE(Exists("t/sub"));
    // This folder lies outside the fixture's temporary directory, so the test removes it itself.
    fs::remove_all(away);
}

TEST_F(ShellFileOp, RenameOnCollisionTakesTheFirstFreeNumberedName)
{
    std::filesystem::create_directories(Path("r/dest"));
    Make("r/a.jpg", "a");
    Make("r/dest/a.jpg", "old");
    // With the plain name and number 2 both taken, the copy must become "a (3).jpg"; numbering
    // starts at 2.
    Make("r/dest/a (2).jpg", "old2");
    const std::u16string from = List({ WPath("r/a.jpg") });
    const std::u16string to = List({ WPath("r/dest") });
    SHFILEOPSTRUCTW op {};
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = FOF_RENAMEONCOLLISION;
    EXPECT_EQ(SHFileOperationW(&op), 0);
    EXPECT_EQ(Read("r/dest/a (3).jpg"), "a");
    EXPECT_EQ(Read("r/dest/a.jpg"), "old");
    // Copying into its own folder makes a copy beside it.
    const std::u16string own = List({ WPath("r") });
    // Only the target changes; the source list and the flags are reused. The folder "r" holds the
    // source itself and has no numbered copy yet, so the result is number 2.
    op.pTo = own.c_str();
    EXPECT_EQ(SHFileOperationW(&op), 0);
    EXPECT_EQ(Read("r/a (2).jpg"), "a");
    EXPECT_EQ(Read("r/a.jpg"), "a");
}

TEST_F(ShellFileOp, ACopyBesideALongNameStaysAValidName)
{
    struct Case {
        const char* name;
        std::string original; // 255 bytes or less
        std::string copy;
    };
    std::string hangul;
    for (int i = 0; i < 83; ++i)
        hangul += "가"; // 3 bytes each: 249 bytes, 253 with ".jpg"
    const std::string a247(247, 'a');
    // A file name may hold 255 bytes. " (2)" and ".jpg" take 4 each, which leaves 247 for the
    // stem: 251 letters are cut to 247, while a stem of 247 fits uncut. In "Korean at 255 bytes",
    // "ab" leaves 245 bytes, so 81 syllables (243) remain. In "a long extension", "a." and 83
    // syllables make exactly 251, so only "bcd" goes. With "ab." in front 248 bytes are left,
    // which hold 82 syllables (246).
    const Case cases[] = {
        { "ASCII at the limit", std::string(251, 'a') + ".jpg", a247 + " (2).jpg" },
        { "one byte short of the limit", std::string(250, 'a') + ".jpg", a247 + " (2).jpg" },
        { "room without a cut", a247 + ".jpg", a247 + " (2).jpg" },
        { "short enough", std::string(100, 'b') + ".jpg", std::string(100, 'b') + " (2).jpg" },
        // 255 - 4 - 4 = 247 bytes for the stem: 82 whole syllables (246 bytes), none cut apart.
        { "Korean is cut between syllables", hangul + ".jpg", hangul.substr(0, 246) + " (2).jpg" },
        { "Korean at 255 bytes", "ab" + hangul + ".jpg", "ab" + hangul.substr(0, 243) + " (2).jpg" },
        // Everything after the dot is the "extension" and leaves no room for the number: the whole
        // name gives way, 255 - 4 = 251 bytes of it, the last syllable not cut apart.
        { "a long extension", "a." + hangul + "bcd", "a." + hangul + " (2)" },
        { "a long Korean extension", "ab." + hangul + "c", "ab." + hangul.substr(0, 246) + " (2)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the test's own data: a name above the limit could not be created, and the case
        // would fail for the wrong reason.
        ASSERT_LE(c.original.size(), 255u);
        ASSERT_LE(c.copy.size(), 255u);
        // Each case has its own folder, so no earlier copy takes number 2.
        const std::string folder = std::string("long/") + c.name;
        std::filesystem::create_directories(Path(folder));
        Make(folder + "/" + c.original, "photo");
        const std::u16string from = List({ WPath(folder + "/" + c.original) });
        const std::u16string to = List({ WPath(folder) });
        SHFILEOPSTRUCTW op {};
        op.wFunc = FO_COPY;
        op.pFrom = from.c_str();
        op.pTo = to.c_str();
        op.fFlags = FOF_RENAMEONCOLLISION;
        EXPECT_EQ(SHFileOperationW(&op), 0);
        EXPECT_EQ(Read(folder + "/" + c.copy), "photo");
        EXPECT_EQ(Read(folder + "/" + c.original), "photo");
    }
}

// A move into the trash that the system refuses (here: a folder that holds the trash itself)
// reports the refusal and leaves neither the folder moved nor a record behind.
TEST_F(ShellFileOp, ARefusedMoveIntoTheTrashReportsItsOwnError)
{
    glimmora::test::WriteFile(m_env.dataHome() / "keep.txt", "k");
    const std::u16string home = win32::FromUtf8(m_env.dataHome().string());
    // The trash lies inside the folder being deleted, so the move would put a folder into itself,
    // which a rename refuses as an invalid argument.
    EXPECT_EQ(Delete(List({ home }), FOF_ALLOWUNDO | FOF_SILENT | FOF_NOCONFIRMATION),
        static_cast<int>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(glimmora::test::ReadFile(m_env.dataHome() / "keep.txt"), "k");
    // The folder has to exist before is_empty can look into it, hence an assertion that ends the
    // test.
    ASSERT_TRUE(std::filesystem::is_directory(Trash() / "info"));
    EXPECT_TRUE(std::filesystem::is_empty(Trash() / "info"));
    EXPECT_TRUE(std::filesystem::is_empty(Trash() / "files"));
}

} // namespace
