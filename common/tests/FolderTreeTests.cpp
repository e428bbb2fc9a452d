/*
 * Checks building and removing whole folder trees on real temporary folders. The creation tests
 * cover missing levels, obstacles and the variant that shortens its buffer; the deletion tests
 * cover what goes, what is deliberately kept, and which paths are refused outright. Deletion
 * results are checked on disk too, because FALSE can mean that part of the tree is already gone.
 */
#include "common/files/FolderTree.h"

#include "TempEnv.h"

#include "fileapi.h"
#include "handleapi.h"
#include "shlwapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace common;

namespace fs = std::filesystem;
using glimmora::test::WriteFile;

namespace {

class FolderTree : public glimmora::test::TempEnvTest {
protected:
    static std::u16string Wide(const fs::path& path) { return win32::FromUtf8(path.string()); }
};

TEST_F(FolderTree, CreatesEveryMissingLevel)
{
    fs::path deep = tempDir() / "a" / "b" / "c";
    EXPECT_TRUE(CreateFolderTree(Wide(deep).c_str()));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(CreateFolderTree(Wide(deep).c_str())); // already there

    // Backslashes separate too.
    std::u16string mixed = Wide(tempDir()) + u"\\x\\y";
    EXPECT_TRUE(CreateFolderTree(mixed.c_str()));
    EXPECT_TRUE(fs::is_directory(tempDir() / "x" / "y"));
}

// The failure has to end instead of climbing for ever: a plain file blocks the way, and an empty
// path or null leaves nothing to climb to.
TEST_F(FolderTree, StopsWhereItCannotGoFurther)
{
    // A file in the way: no folder below it, and the climb ends.
    WriteFile(tempDir() / "file", "x");
    EXPECT_FALSE(CreateFolderTree(Wide(tempDir() / "file" / "sub" / "deeper").c_str()));
    EXPECT_FALSE(CreateFolderTree(Wide(tempDir() / "file").c_str()));
    // A bare name that cannot be made has nothing above it to try.
    EXPECT_FALSE(CreateFolderTree(u""));
    EXPECT_FALSE(CreateFolderTree(nullptr));
}

// The buffer is both input and output. In the second half "leaf" cannot be made because its parent
// is missing, so the buffer is cut back to "missing" and the call still returns TRUE. TRUE
// therefore does not promise the folder that was asked for; read the buffer afterwards.
TEST_F(FolderTree, CreateOrTrimCutsTheLastComponentOnFailure)
{
    fs::path made = tempDir() / "made";
    WCHAR buffer[MAX_PATH] {};
    std::u16string path = Wide(made);
    std::copy(path.begin(), path.end(), buffer);
    EXPECT_TRUE(CreateFolderOrTrim(buffer));
    EXPECT_TRUE(fs::is_directory(made));

    path = Wide(tempDir() / "missing" / "leaf");
    // std::copy writes no terminator, so the zeros behind the text have to supply it.
    std::fill(std::begin(buffer), std::end(buffer), 0);
    std::copy(path.begin(), path.end(), buffer);
    EXPECT_TRUE(CreateFolderOrTrim(buffer));
    EXPECT_EQ(std::u16string(buffer), Wide(tempDir() / "missing"));
}

TEST_F(FolderTree, DeletesTheTreeWithReadOnlyAndHiddenFiles)
{
    fs::path top = tempDir() / "tree";
    WriteFile(top / "a.txt", "a");
    WriteFile(top / ".hidden", "h");
    WriteFile(top / "sub" / "deeper" / "b.jpg", "b");
    WriteFile(top / "sub" / "locked.txt", "l");
    // A read-only file must not stop the deletion, nor must the hidden file beside it.
    ASSERT_TRUE(SetFileAttributesW(Wide(top / "sub" / "locked.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_TRUE(DeleteFolderTree(Wide(top).c_str()));
    EXPECT_FALSE(fs::exists(top));
}

// A folder whose name starts with a dot is not entered, unlike a dot file, which is deleted. As it
// stays, the top folder cannot be removed and the result is FALSE, although a.txt is gone.
TEST_F(FolderTree, KeepsDotFoldersAndReportsThatTheTreeStayed)
{
    fs::path top = tempDir() / "tree";
    WriteFile(top / "a.txt", "a");
    WriteFile(top / ".cache" / "kept", "k");
    EXPECT_FALSE(DeleteFolderTree(Wide(top).c_str()));
    EXPECT_FALSE(fs::exists(top / "a.txt"));
    EXPECT_TRUE(fs::exists(top / ".cache" / "kept"));
}

TEST_F(FolderTree, NeverFollowsLinksOutOfTheTree)
{
    fs::path outside = tempDir() / "outside";
    WriteFile(outside / "precious.jpg", "p");
    WriteFile(outside / "inner" / "also.jpg", "p");
    fs::path top = tempDir() / "tree";
    WriteFile(top / "a.txt", "a");
    // One link leads to a folder and one to a file. Walking into the first would delete the files
    // outside, so links have to be removed as entries in their own right.
    fs::create_directory_symlink(outside, top / "linked-folder");
    fs::create_symlink(outside / "precious.jpg", top / "linked-file.jpg");

    EXPECT_TRUE(DeleteFolderTree(Wide(top).c_str()));
    // symlink_status looks at the entry itself, so even a dangling link left at this path would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(top)));
    EXPECT_TRUE(fs::exists(outside / "precious.jpg"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "also.jpg"));

    // The tree given as a link: the link goes, its target stays.
    fs::create_directory_symlink(outside, tempDir() / "alias");
    EXPECT_TRUE(DeleteFolderTree(Wide(tempDir() / "alias").c_str()));
    EXPECT_TRUE(fs::exists(outside / "precious.jpg"));
}

TEST_F(FolderTree, ReportsAPartialFailure)
{
    fs::path top = tempDir() / "tree";
    WriteFile(top / "held" / "busy.txt", "x");
    WriteFile(top / "other.txt", "x");
    // Held without delete sharing: the delete is retried a few times, then given up.
    HANDLE held = CreateFileW(Wide(top / "held" / "busy.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFolderTree(Wide(top).c_str()));
    EXPECT_TRUE(fs::exists(top / "held" / "busy.txt"));
    // One busy file does not end the walk; its neighbours are still deleted.
    EXPECT_FALSE(fs::exists(top / "other.txt"));
    // With the handle closed, a second call finishes what the first left behind, so repeating the
    // deletion is a valid way to recover.
    CloseHandle(held);
    EXPECT_TRUE(DeleteFolderTree(Wide(top).c_str()));
}

// Length alone is no protection: "////////" and "/././" are longer than "/tmp" yet still name the
// root. These are real paths on the machine running the tests, so take care when changing the
// guard in either function, since a lost refusal would delete real files.
TEST_F(FolderTree, RefusesRootsAndShortPaths)
{
    for (const char16_t* path : { u"/", u"C:\\", u"D:", u"/tmp", u"////////", u"/././", u"" }) {
        EXPECT_FALSE(DeleteFolderTree(path)) << win32::ToUtf8(path);
        EXPECT_FALSE(DeleteFilesExcept(path, nullptr)) << win32::ToUtf8(path);
    }
    EXPECT_FALSE(DeleteFolderTree(nullptr));
    // A missing tree counts as a failure here, unlike CZPFileUtil::DeleteFilesInFolder, which
    // accepts a missing folder.
    EXPECT_FALSE(DeleteFolderTree(Wide(tempDir() / "missing").c_str()));
    EXPECT_FALSE(DeleteFilesExcept(Wide(tempDir() / "missing").c_str(), nullptr));
}

// The ending \*.* stands for the folder's whole content; it is cut off, and the folder itself goes
// as well.
TEST_F(FolderTree, AcceptsTheAllFilesPattern)
{
    fs::path top = tempDir() / "tree";
    WriteFile(top / "a.txt", "a");
    EXPECT_TRUE(DeleteFolderTree((Wide(top) + u"\\*.*").c_str()));
    EXPECT_FALSE(fs::exists(top));
}

// The kept name is compared without regard to case, so ZP_CACHE.IDX survives in the subfolder.
// Folders stay even when files inside them are deleted, and a dot folder is not entered, which
// leaves 3.dat alone without making the result FALSE.
TEST_F(FolderTree, DeleteFilesExceptKeepsTheNamedFileInEveryFolder)
{
    fs::path top = tempDir() / "cache";
    WriteFile(top / "zp_cache.idx", "i");
    WriteFile(top / "1.dat", "d");
    WriteFile(top / "sub" / "ZP_CACHE.IDX", "i");
    WriteFile(top / "sub" / "2.dat", "d");
    WriteFile(top / ".skip" / "3.dat", "d");

    EXPECT_TRUE(DeleteFilesExcept(Wide(top).c_str(), u"zp_cache.idx"));
    EXPECT_TRUE(fs::exists(top / "zp_cache.idx"));
    EXPECT_TRUE(fs::exists(top / "sub" / "ZP_CACHE.IDX"));
    EXPECT_FALSE(fs::exists(top / "1.dat"));
    EXPECT_FALSE(fs::exists(top / "sub" / "2.dat"));
    EXPECT_TRUE(fs::is_directory(top / "sub"));
    EXPECT_TRUE(fs::exists(top / ".skip" / "3.dat"));

    // A null name keeps nothing, so the file spared a moment ago is now deleted.
    EXPECT_TRUE(DeleteFilesExcept(Wide(top).c_str(), nullptr));
    EXPECT_FALSE(fs::exists(top / "zp_cache.idx"));
}

} // namespace
