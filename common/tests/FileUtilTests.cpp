/*
 * Exercises the file helpers against real files in a temporary folder: long path forms,
 * attributes, moves and copies, sizes, waiting for access, listing, and deletion with or without
 * the trash. Paths are built with std::filesystem, turned into UTF-16 for the call, and the
 * outcome is then checked on disk as well as in the return value. Where an error code matters, the
 * last error is cleared first, so a leftover value cannot pass for a fresh one. HeldFile supplies
 * the locked file for the sharing cases.
 */
#include "common/files/CZPFileUtil.h"
#include "common/files/FileFinder.h"

#include "TempEnv.h"

#include "fileapi.h"
#include "handleapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

using namespace common;

namespace fs = std::filesystem;
using glimmora::test::ReadFile;
using glimmora::test::TempEnvTest;
using glimmora::test::WriteFile;

namespace {

// The result is usually a temporary whose c_str() is passed straight on. That pointer lasts until
// the end of the full expression, so a path needed across statements is kept in a named string
// instead.
std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

class FileUtilTest : public TempEnvTest {
protected:
    fs::path Dir() const { return tempDir(); }
};

// Holds a file open for reading without sharing anything, as another program would.
struct HeldFile {
    // INVALID_HANDLE_VALUE when the open failed, so tests assert it before relying on the lock.
    // The struct owns the handle and must not be copied, or it would be closed twice.
    HANDLE handle;
    explicit HeldFile(const fs::path& path)
        : handle(CreateFileW(W(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldFile() { Release(); }
    void Release()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        // Marks the handle as given up, so the destructor closes nothing after an early Release.
        handle = INVALID_HANDLE_VALUE;
    }
};

TEST(CZPFileUtilPaths, LongPathForms)
{
    struct Case {
        const char16_t* path;
        BOOL result;
        const char16_t* longPath;
    } cases[] = {
        { u"C:", TRUE, u"\\\\?\\C:" },
        { u"C:\\Photos", TRUE, u"\\\\?\\C:\\Photos" },
        { u"\\\\nas\\photos", TRUE, u"\\\\?\\UNC\\nas\\photos" },
        { u"\\\\server\\share\\a.jpg", TRUE, u"\\\\?\\UNC\\server\\share\\a.jpg" },
        { u"/home/user/a.jpg", TRUE, u"\\\\?\\/home/user/a.jpg" },
        { u"\\home\\user", TRUE, u"\\\\?\\\\home\\user" },
        // Relative paths have no long form (they once became "\\?\UNChotos\a.jpg").
        { u"Photos\\a.jpg", FALSE, u"" },
        { u"photos/a.jpg", FALSE, u"" },
        { u"", FALSE, u"" },
    };
    for (const auto& c : cases) {
        // Starts with other text to show that a refused path empties the output instead of leaving
        // the old value behind.
        CString longPath(u"stale");
        EXPECT_EQ(CZPFileUtil::ToLongPath(c.path, longPath), c.result) << win32::ToUtf8(c.path);
        EXPECT_EQ(longPath.Std(), std::u16string(c.longPath)) << win32::ToUtf8(c.path);
    }
}

// Both separators become a slash and trailing ones are dropped, however many there are. The root
// is the exception: "//" shrinks to "/" and not to an empty string, which would make it equal to
// no folder at all.
TEST(CZPFileUtilPaths, FoldersCompareWithOneSeparatorAndNoneAtTheEnd)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        { u"/photos/trip", u"/photos/trip" },
        { u"\\photos\\trip\\", u"/photos/trip" },
        { u"/photos/trip//", u"/photos/trip" },
        { u"/", u"/" },
        { u"//", u"/" },
        { u"", u"" },
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(CZPFileUtil::ComparableFolderPath(path), expected) << win32::ToUtf8(path);
}

// Without the backslash, "D:" is not a root, and a forward slash does not stand in for it.
TEST(CZPFileUtilPaths, DriveRootIsExactlyLetterColonBackslash)
{
    struct Case {
        const char16_t* path;
        BOOL root;
    } cases[] = { { u"D:\\", TRUE }, { u"D:", FALSE }, { u"D:\\x", FALSE }, { u"/", FALSE }, { u"D:/", FALSE } };
    for (const auto& c : cases)
        EXPECT_EQ(CZPFileUtil::IsDriveRoot(c.path), c.root) << win32::ToUtf8(c.path);
}

TEST_F(FileUtilTest, RelativePathsAreRefusedNotSentToTheNetwork)
{
    WriteFile(Dir() / "Photos" / "a.jpg", "x");
    // Makes the relative paths below point at a file that really exists. The refusals therefore
    // come from the form of the path, not from a missing file.
    ASSERT_EQ(chdir(Dir().c_str()), 0);

    SetLastError(0);
    EXPECT_FALSE(CZPFileUtil::LongPathExists(u"Photos\\a.jpg"));
    EXPECT_EQ(GetLastError(), ERROR_BAD_PATHNAME);
    EXPECT_EQ(CZPFileUtil::GetLongPathAttributes(u"Photos\\a.jpg"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(CZPFileUtil::MoveLongPath(u"Photos\\a.jpg", W(Dir() / "b.jpg").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_BAD_PATHNAME);
    // One relative side is enough to refuse: here the source is absolute and only the destination
    // is not.
    EXPECT_FALSE(CZPFileUtil::CopyLongPath(W(Dir() / "Photos" / "a.jpg").c_str(), u"Photos\\copy.jpg"));
    EXPECT_FALSE(CZPFileUtil::WaitForFileAccess(u"Photos\\a.jpg", 0, 1));
    EXPECT_EQ(GetLastError(), ERROR_BAD_PATHNAME);
    EXPECT_TRUE(fs::exists(Dir() / "Photos" / "a.jpg"));
    EXPECT_FALSE(fs::exists(Dir() / "Photos" / "copy.jpg"));
    // The working directory belongs to the whole process, so it is moved off the temporary folder
    // before that is cleaned up.
    ASSERT_EQ(chdir("/"), 0);
}

// On this platform the attributes come from the file system: a leading dot means hidden, and a
// folder without write permission means read-only. The three folder checks answer FALSE for a
// plain file.
TEST_F(FileUtilTest, FolderAttributeTests)
{
    fs::create_directories(Dir() / "plain");
    fs::create_directories(Dir() / ".hidden");
    fs::create_directories(Dir() / "locked");
    WriteFile(Dir() / "file.jpg", "x");
    // Takes the write bit from owner, group and others, leaving read and search permission as they
    // were.
    fs::permissions(Dir() / "locked", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
        fs::perm_options::remove);

    struct Case {
        const char* name;
        BOOL directory, hidden, readOnly;
    } cases[] = {
        { "plain", TRUE, FALSE, FALSE },
        { ".hidden", TRUE, TRUE, FALSE },
        { "locked", TRUE, FALSE, TRUE },
        { "file.jpg", FALSE, FALSE, FALSE },
        { "missing", FALSE, FALSE, FALSE },
    };
    for (const auto& c : cases) {
        const std::u16string path = W(Dir() / c.name);
        EXPECT_EQ(CZPFileUtil::IsDirectoryPath(path.c_str()), c.directory) << c.name;
        EXPECT_EQ(CZPFileUtil::IsHiddenFolder(path.c_str()), c.hidden) << c.name;
        // The "missing" row matters in these checks: INVALID_FILE_ATTRIBUTES has its bits all set,
        // so testing a flag without ruling that value out first would report a missing path as a
        // hidden, read-only system folder.
        EXPECT_EQ(CZPFileUtil::IsReadOnlyFolder(path.c_str()), c.readOnly) << c.name;
        EXPECT_FALSE(CZPFileUtil::IsSystemFolder(path.c_str())) << c.name;
    }
    EXPECT_NE(CZPFileUtil::GetLongPathAttributes(W(Dir() / "plain").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(CZPFileUtil::GetLongPathAttributes(W(Dir() / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
    fs::permissions(Dir() / "locked", fs::perms::owner_all);
}

// Success means the folder is there afterwards, not that it was newly made, so a repeated call
// passes. Separators may be mixed within one path, and one at the end adds no empty level.
TEST_F(FileUtilTest, CreateDirectoryRecursiveMakesEveryLevel)
{
    const fs::path deep = Dir() / "a" / "b" / "c";
    EXPECT_TRUE(CZPFileUtil::CreateDirectoryRecursive(W(deep).c_str()));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(CZPFileUtil::CreateDirectoryRecursive(W(deep).c_str())) << "existing levels are fine";
    EXPECT_TRUE(CZPFileUtil::CreateDirectoryRecursive((W(Dir() / "x" / "y") + u"\\").c_str())) << "trailing separator";
    EXPECT_TRUE(fs::is_directory(Dir() / "x" / "y"));
    EXPECT_TRUE(CZPFileUtil::CreateDirectoryRecursive((W(Dir()) + u"\\mixed\\levels").c_str()));
    EXPECT_TRUE(fs::is_directory(Dir() / "mixed" / "levels"));

    // A plain file where a folder is needed cannot be passed through, so the call fails.
    WriteFile(Dir() / "blocker", "x");
    EXPECT_FALSE(CZPFileUtil::CreateDirectoryRecursive(W(Dir() / "blocker" / "sub").c_str()));
}

// The steps share their files, so their order matters. b.jpg holds "second" until the replacing
// move makes it "first" and the copy makes it "third"; a.jpg is gone after the first successful
// move, and c.jpg after the replacing one.
TEST_F(FileUtilTest, MovesAndCopies)
{
    WriteFile(Dir() / "a.jpg", "first");
    WriteFile(Dir() / "b.jpg", "second");
    const auto a = W(Dir() / "a.jpg"), b = W(Dir() / "b.jpg"), c = W(Dir() / "c.jpg");

    EXPECT_FALSE(CZPFileUtil::MoveLongPath(a.c_str(), b.c_str())) << "a plain move never replaces";
    EXPECT_EQ(ReadFile(Dir() / "b.jpg"), "second");
    EXPECT_TRUE(CZPFileUtil::MoveLongPath(a.c_str(), c.c_str()));
    EXPECT_FALSE(fs::exists(Dir() / "a.jpg"));
    EXPECT_EQ(ReadFile(Dir() / "c.jpg"), "first");

    EXPECT_TRUE(CZPFileUtil::MoveReplaceLongPath(c.c_str(), b.c_str()));
    EXPECT_EQ(ReadFile(Dir() / "b.jpg"), "first");

    WriteFile(Dir() / "d.jpg", "third");
    EXPECT_TRUE(CZPFileUtil::CopyLongPath(W(Dir() / "d.jpg").c_str(), b.c_str())) << "copy overwrites";
    EXPECT_EQ(ReadFile(Dir() / "b.jpg"), "third");
    EXPECT_EQ(ReadFile(Dir() / "d.jpg"), "third");

    // Counts progress callbacks. The routine is static because the copy function takes a plain
    // function pointer; the object travels through the untyped data argument and is cast back.
    struct Progress {
        int calls = 0;
        static DWORD Routine(
            LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE, LPVOID data)
        {
            ++static_cast<Progress*>(data)->calls;
            // Another return value could cancel the copy or silence later callbacks.
            return PROGRESS_CONTINUE;
        }
    } progress;
    BOOL cancel = FALSE;
    SetLastError(0);
    // b.jpg exists, so the flag turns the overwrite that CopyLongPath allows into a failure with
    // ERROR_FILE_EXISTS.
    EXPECT_FALSE(CZPFileUtil::CopyLongPathEx(
        W(Dir() / "d.jpg").c_str(), b.c_str(), &Progress::Routine, &progress, &cancel, COPY_FILE_FAIL_IF_EXISTS));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_TRUE(CZPFileUtil::CopyLongPathEx(W(Dir() / "d.jpg").c_str(), W(Dir() / "e.jpg").c_str(), &Progress::Routine,
        &progress, &cancel, COPY_FILE_FAIL_IF_EXISTS));
    // Shows that both the routine and its data pointer were passed through, even for a file of
    // five bytes.
    EXPECT_GT(progress.calls, 0);
    EXPECT_EQ(ReadFile(Dir() / "e.jpg"), "third");
}

// Eight levels of 40 characters plus a separator each add 8 * 41 = 328 characters to the temporary
// folder's path. That is past MAX_PATH, while each single name stays well below the 255-byte limit
// of common file systems.
TEST_F(FileUtilTest, PathsBeyond260CharactersWork)
{
    fs::path deep = Dir();
    for (int i = 0; i < 8; ++i)
        deep /= std::string(40, char('a' + i));
    const auto folder = W(deep);
    // Guards the test itself: with a shorter path the calls below would pass without trying the
    // long form.
    ASSERT_GT(folder.size(), 300u);
    ASSERT_TRUE(CZPFileUtil::CreateDirectoryRecursive(folder.c_str()));
    WriteFile(deep / "photo.jpg", "12345");
    const auto photo = folder + u"/photo.jpg";
    EXPECT_TRUE(CZPFileUtil::LongPathExists(photo.c_str()));
    EXPECT_EQ(CZPFileUtil::GetLongPathFileSize(photo.c_str()), 5u);
    EXPECT_TRUE(CZPFileUtil::CopyLongPath(photo.c_str(), (folder + u"/copy.jpg").c_str()));
    EXPECT_EQ(ReadFile(deep / "copy.jpg"), "12345");
    EXPECT_TRUE(CZPFileUtil::WaitForFileAccess(photo.c_str(), 0, 1));
}

TEST_F(FileUtilTest, FileSizesAndEmptiness)
{
    WriteFile(Dir() / "empty", "");
    WriteFile(Dir() / "five", "12345");
    {
        // Sparse, so it costs no disk space.
        WriteFile(Dir() / "big", "");
        // 5 * 2^30 + 7 does not fit in 32 bits. If the high half of the size were lost, the answer
        // would be 1073741831 instead of 5368709127.
        fs::resize_file(Dir() / "big", (ULONGLONG(5) << 30) + 7);
    }
    EXPECT_EQ(CZPFileUtil::GetLongPathFileSize(W(Dir() / "big").c_str()), (ULONGLONG(5) << 30) + 7);
    EXPECT_EQ(CZPFileUtil::GetLongPathFileSize(W(Dir() / "five").c_str()), 5u);
    // A missing file reports size 0, the same as an empty one, and IsEmptyFile says TRUE for both.
    // A caller that has to tell them apart needs LongPathExists.
    EXPECT_EQ(CZPFileUtil::GetLongPathFileSize(W(Dir() / "missing").c_str()), 0u);
    EXPECT_TRUE(CZPFileUtil::IsEmptyFile(W(Dir() / "missing").c_str()));
    EXPECT_TRUE(CZPFileUtil::IsEmptyFile(W(Dir() / "empty").c_str()));
    EXPECT_FALSE(CZPFileUtil::IsEmptyFile(W(Dir() / "five").c_str()));
    EXPECT_TRUE(CZPFileUtil::LongPathExists(W(Dir() / "five").c_str()));
    EXPECT_FALSE(CZPFileUtil::LongPathExists(W(Dir() / "missing").c_str()));
}

// The return value and the output have to be read together. Zero signals failure, yet the output
// may then hold the original path or be left untouched, depending on the input.
TEST_F(FileUtilTest, ShortPathOfLongPath)
{
    WriteFile(Dir() / "a.jpg", "x");
    WCHAR output[MAX_PATH];

    const auto existing = W(Dir() / "a.jpg");
    EXPECT_NE(CZPFileUtil::GetShortPathOfLongPath(existing.c_str(), output, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(output), existing) << "no prefix left in the output";

    const auto missing = W(Dir() / "missing.jpg");
    EXPECT_EQ(CZPFileUtil::GetShortPathOfLongPath(missing.c_str(), output, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(output), missing) << "the path itself stands in";

    const std::u16string network = u"\\\\nas\\photos\\a.jpg";
    // A network path that cannot be looked up is copied as it is and reported with its own length
    // of 18, so a nonzero result does not prove that the file exists.
    EXPECT_EQ(CZPFileUtil::GetShortPathOfLongPath(network.c_str(), output, MAX_PATH), network.size());
    EXPECT_EQ(std::u16string(output), network);

    std::u16string_view untouched = u"keep";
    // The view's text is copied without a terminator, so the next line adds one.
    std::copy(untouched.begin(), untouched.end(), output);
    output[untouched.size()] = 0;
    EXPECT_EQ(CZPFileUtil::GetShortPathOfLongPath(u"Q:", output, MAX_PATH), 0u);
    EXPECT_EQ(std::u16string(output), u"keep") << "a short text that fails leaves the output alone";

    WCHAR small[8];
    // Eight units leave room for seven characters and the terminator. The text is cut to \\nas\p
    // and the count is of what was written, not of what would have been needed.
    EXPECT_EQ(CZPFileUtil::GetShortPathOfLongPath(network.c_str(), small, 8), 7u);
    EXPECT_EQ(std::u16string(small), network.substr(0, 7));
}

// The last argument is the number of attempts. A sharing violation is worth another try because
// the holder may let go; the other error tried here, a missing file, is not.
TEST_F(FileUtilTest, WaitForFileAccessIsBounded)
{
    WriteFile(Dir() / "held.jpg", "x");
    const auto path = W(Dir() / "held.jpg");
    EXPECT_TRUE(CZPFileUtil::WaitForFileAccess(path.c_str(), 0, 3));

    // Opened with share mode 0, so a second open fails for as long as this handle lives, even from
    // the same process.
    HeldFile held(Dir() / "held.jpg");
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    SetLastError(0);
    EXPECT_FALSE(CZPFileUtil::WaitForFileAccess(path.c_str(), 1, 3));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Zero attempts used to mean "until it opens": with the file held for good, that hung.
    EXPECT_FALSE(CZPFileUtil::WaitForFileAccess(path.c_str(), 1, 0));

    // The same path opens again, which shows that the held handle alone caused the failures above.
    held.Release();
    EXPECT_TRUE(CZPFileUtil::WaitForFileAccess(path.c_str(), 1, 3));

    SetLastError(0);
    // The huge count makes a wrong retry visible: if a missing file were tried again, the test
    // would run for a very long time instead of returning directly.
    EXPECT_FALSE(CZPFileUtil::WaitForFileAccess(W(Dir() / "missing.jpg").c_str(), 1, 1000000));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << "a hard error ends at once";
}

// The names mix Korean, a space, a character outside the BMP and upper case, so lost surrogates or
// changed case would show. Sets are compared because a directory listing has no promised order.
TEST_F(FileUtilTest, FileFinderListsEveryEntryWithItsExactName)
{
    const char* files[] = { "a.jpg", "사진 1.png", "emoji 😀.gif", "UPPER.JPG" };
    for (const char* name : files)
        WriteFile(Dir() / "album" / name, "x");
    fs::create_directories(Dir() / "album" / "sub");

    std::set<std::string> seen, folders, dots;
    FileFinder finder;
    FileFinderInit(&finder);
    ASSERT_TRUE(FileFinderFirst(&finder, W(Dir() / "album").c_str()));
    // FileFinderFirst already stands on an entry, so the body runs before the first
    // FileFinderNext. Starting with Next would skip that entry.
    do {
        const std::string name = win32::ToUtf8(FileFinderGetName(&finder));
        // Tested before the directory check, since "." and ".." are directories too and would
        // otherwise land among the folders.
        if (FileFinderIsDots(&finder))
            dots.insert(name);
        else if (FileFinderIsDirectory(&finder))
            folders.insert(name);
        else
            seen.insert(name);
    } while (FileFinderNext(&finder));
    FileFinderClose(&finder);
    // After closing, the finder is spent but can still be asked: it reports no further entry.
    // FileFinderFirst may be called on it again, as below.
    EXPECT_FALSE(FileFinderNext(&finder));

    EXPECT_EQ(seen, std::set<std::string>(std::begin(files), std::end(files)));
    EXPECT_EQ(folders, std::set<std::string> { "sub" });
    EXPECT_EQ(dots, (std::set<std::string> { ".", ".." }));

    EXPECT_FALSE(FileFinderFirst(&finder, W(Dir() / "missing").c_str()));
    // A relative folder is refused here too.
    EXPECT_FALSE(FileFinderFirst(&finder, u"album"));
}

// Only files directly in the folder go; the subfolder and what it holds are not touched.
TEST_F(FileUtilTest, DeleteFilesInFolderKeepsSubFolders)
{
    WriteFile(Dir() / "box" / "a.jpg", "x");
    WriteFile(Dir() / "box" / "b.jpg", "x");
    WriteFile(Dir() / "box" / "sub" / "inner.jpg", "x");
    EXPECT_TRUE(CZPFileUtil::DeleteFilesInFolder(W(Dir() / "box").c_str()));
    EXPECT_FALSE(fs::exists(Dir() / "box" / "a.jpg"));
    EXPECT_FALSE(fs::exists(Dir() / "box" / "b.jpg"));
    EXPECT_TRUE(fs::exists(Dir() / "box" / "sub" / "inner.jpg"));

    EXPECT_TRUE(CZPFileUtil::DeleteFilesInFolder(W(Dir() / "missing").c_str())) << "nothing to list is no failure";

    WriteFile(Dir() / "box" / "held.jpg", "x");
    WriteFile(Dir() / "box" / "free.jpg", "x");
    // Held without delete sharing, so this one file cannot be removed while its neighbour can.
    HeldFile held(Dir() / "box" / "held.jpg");
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    // FALSE means that at least one file stayed, not that nothing was deleted.
    EXPECT_FALSE(CZPFileUtil::DeleteFilesInFolder(W(Dir() / "box").c_str()));
    EXPECT_TRUE(fs::exists(Dir() / "box" / "held.jpg"));
    EXPECT_FALSE(fs::exists(Dir() / "box" / "free.jpg")) << "the walk goes on after a failure";
}

TEST_F(FileUtilTest, DeleteToRecycleBinMovesIntoTheTrash)
{
    // The two files share a name but live in different folders, so they collide only once they are
    // in the trash.
    WriteFile(Dir() / "one" / "a.jpg", "first");
    WriteFile(Dir() / "two" / "a.jpg", "second");
    const fs::path trash = m_env.dataHome() / "Trash";

    EXPECT_TRUE(CZPFileUtil::DeleteToRecycleBin(W(Dir() / "one" / "a.jpg").c_str()));
    EXPECT_TRUE(CZPFileUtil::DeleteToRecycleBin(W(Dir() / "two" / "a.jpg").c_str()));
    EXPECT_FALSE(fs::exists(Dir() / "one" / "a.jpg"));
    EXPECT_EQ(ReadFile(trash / "files" / "a.jpg"), "first");
    // The second arrival gets a numbered name instead of replacing the first, whose content was
    // checked just above.
    EXPECT_EQ(ReadFile(trash / "files" / "a.jpg.2"), "second");
    const std::string info = ReadFile(trash / "info" / "a.jpg.trashinfo");
    // Searching backwards from position 0 can match only at the start, so this compares a prefix.
    // The date after it changes from run to run and is left open.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + (Dir() / "one" / "a.jpg").string() + "\nDeletionDate=", 0), 0u)
        << info;

    // A folder is moved as a whole, with its inner folder still in place.
    fs::create_directories(Dir() / "folder" / "inner");
    EXPECT_TRUE(CZPFileUtil::DeleteToRecycleBin(W(Dir() / "folder").c_str()));
    EXPECT_TRUE(fs::is_directory(trash / "files" / "folder" / "inner"));

    EXPECT_FALSE(CZPFileUtil::DeleteToRecycleBin(W(Dir() / "missing.jpg").c_str()));
}

} // namespace
