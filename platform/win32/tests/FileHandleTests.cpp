/*
 * Tests file handles: opening, reading, writing, moving the pointer, times, and what closing does.
 * Each test works on real files made through the fixture, and the Handle wrapper closes what it
 * holds on reset or at the end of its scope. Files are often checked only after a reset, so that
 * the closed state is what gets compared. Many tests plant a value in the last error or an output
 * variable first, to show that the call really wrote it.
 */
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/stat.h>

namespace {

using filetest::FileTest;
using filetest::Handle;

// Stands for a file that does not exist, which an empty string could not, since an empty file is
// one of the expected results.
constexpr const char* kAbsent = "<absent>";

// Adds a reader that tells a missing file from an empty one, so one table column can cover both.
class FileHandle : public FileTest {
protected:
    std::string ContentOr(const std::string& relative) const { return Exists(relative) ? Read(relative) : kAbsent; }
};

// Runs each disposition against a present and a missing file, checking the handle, the last error
// and the content left behind. CREATE_ALWAYS and OPEN_ALWAYS over an existing file succeed and
// still report ERROR_ALREADY_EXISTS, while a refused CREATE_NEW reports ERROR_FILE_EXISTS.
TEST_F(FileHandle, DispositionsGiveWindowsResults)
{
    struct Case {
        const char* what;
        bool exists;
        DWORD disposition;
        DWORD access;
        bool opens;
        DWORD error;
        const char* contentAfter;
    } cases[] = {
        { "create new", false, CREATE_NEW, GENERIC_WRITE, true, ERROR_SUCCESS, "" },
        { "create new over file", true, CREATE_NEW, GENERIC_WRITE, false, ERROR_FILE_EXISTS, "old" },
        { "create always", false, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_SUCCESS, "" },
        { "create always over file", true, CREATE_ALWAYS, GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, "" },
        { "open existing, missing", false, OPEN_EXISTING, GENERIC_READ, false, ERROR_FILE_NOT_FOUND, kAbsent },
        { "open existing", true, OPEN_EXISTING, GENERIC_READ, true, ERROR_SUCCESS, "old" },
        { "open always", false, OPEN_ALWAYS, GENERIC_READ | GENERIC_WRITE, true, ERROR_SUCCESS, "" },
        { "open always over file", true, OPEN_ALWAYS, GENERIC_READ | GENERIC_WRITE, true, ERROR_ALREADY_EXISTS, "old" },
        { "truncate existing, missing", false, TRUNCATE_EXISTING, GENERIC_WRITE, false, ERROR_FILE_NOT_FOUND, kAbsent },
        { "truncate existing", true, TRUNCATE_EXISTING, GENERIC_WRITE, true, ERROR_SUCCESS, "" },
        { "truncate without write access", true, TRUNCATE_EXISTING, GENERIC_READ, false, ERROR_INVALID_PARAMETER,
            "old" },
        { "no disposition", true, 0, GENERIC_READ, false, ERROR_INVALID_PARAMETER, "old" },
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new name for each case, so none sees the file another one left.
        const std::string name = "d" + std::to_string(n++) + ".txt";
        if (c.exists)
            Make(name, "old");
        // A value no case expects: a successful open must set the last error to ERROR_SUCCESS
        // itself, not leave it alone.
        SetLastError(12345);
        Handle h(Open(name, c.access, 0, c.disposition));
        EXPECT_EQ(h.valid(), c.opens) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        // Closes the file, which was opened without sharing, before its content is read.
        h.reset();
        EXPECT_EQ(ContentOr(name), c.contentAfter) << c.what;
    }
}

// A missing folder and a file used as a folder both count as a missing path. A folder opened
// without the backup flag and a read-only file opened for writing are denied.
TEST_F(FileHandle, FailedOpensReportTheCause)
{
    Make("file.txt", "x");
    Make("readonly.txt", "x");
    chmod(Path("readonly.txt").c_str(), 0444);
    std::filesystem::create_directory(Path("folder"));
    struct Case {
        const char* what;
        std::string name;
        DWORD access;
        DWORD disposition;
        DWORD flags;
        DWORD error;
    } cases[] = {
        { "missing folder", "nofolder/a.txt", GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND },
        { "create in missing folder", "nofolder/a.txt", GENERIC_WRITE, CREATE_NEW, 0, ERROR_PATH_NOT_FOUND },
        { "through a file", "file.txt/a.txt", GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND },
        { "folder without backup semantics", "folder", GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED },
        { "write to read-only file", "readonly.txt", GENERIC_WRITE, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED },
        { "replace read-only file", "readonly.txt", GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_ACCESS_DENIED },
    };
    for (const auto& c : cases) {
        SetLastError(0);
        Handle h(Open(c.name, c.access, FILE_SHARE_READ, c.disposition, c.flags));
        EXPECT_FALSE(h.valid()) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // The refused CREATE_ALWAYS must not have emptied the file on its way to failing.
    EXPECT_EQ(Read("readonly.txt"), "x");
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

// Follows one pointer through a file of 11 bytes, so each expected number depends on the calls
// before it.
TEST_F(FileHandle, ReadsWritesAndMovesThePointer)
{
    Handle h(Open("rw.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
    ASSERT_TRUE(h.valid());
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h.get(), "hello world", 11, &done, nullptr));
    EXPECT_EQ(done, 11u);

    // Six skips "hello " and leaves five bytes, fewer than the buffer holds; the read succeeds and
    // reports 5.
    EXPECT_EQ(SetFilePointer(h.get(), 6, nullptr, FILE_BEGIN), 6u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h.get(), buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "world");
    // At the end a read succeeds with nothing.
    ASSERT_TRUE(ReadFile(h.get(), buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u);

    // The pointer stands at 11 after the reads, so five back is 6; two before the end is 9.
    EXPECT_EQ(SetFilePointer(h.get(), -5, nullptr, FILE_CURRENT), 6u);
    EXPECT_EQ(SetFilePointer(h.get(), -2, nullptr, FILE_END), 9u);
    // A negative position is refused and the pointer stays.
    EXPECT_EQ(SetFilePointer(h.get(), -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // Moving by zero from the current place only reads the position: 9 - 20 was refused, so it is
    // still 9.
    LARGE_INTEGER zero {}, position {};
    ASSERT_TRUE(SetFilePointerEx(h.get(), zero, &position, FILE_CURRENT));
    EXPECT_EQ(position.QuadPart, 9);
    // The move methods are 0 to 2, so 7 is refused as a parameter and not as a bad position.
    EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    LARGE_INTEGER huge;
    // Added to the end at 11 this passes the largest signed 64-bit value, and the sum must be
    // refused, not wrap around.
    huge.QuadPart = INT64_MAX;
    EXPECT_FALSE(SetFilePointerEx(h.get(), huge, &position, FILE_END));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Cut the file at the pointer.
    EXPECT_EQ(SetFilePointer(h.get(), 5, nullptr, FILE_BEGIN), 5u);
    ASSERT_TRUE(SetEndOfFile(h.get()));
    // Starts as 7 to show that the high half is written even when it is zero.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h.get(), &high), 5u);
    EXPECT_EQ(high, 0u);
    h.reset();
    EXPECT_EQ(Read("rw.bin"), "hello");
}

// The offset in the structure replaces the file pointer. Writing "ab" at 4 turns the digits into
// 0123ab6789, and four bytes from 3 are "3ab6".
TEST_F(FileHandle, OverlappedOffsetReadsAndWritesInPlace)
{
    Make("o.bin", "0123456789");
    Handle h(Open("o.bin", GENERIC_READ | GENERIC_WRITE, 0));
    ASSERT_TRUE(h.valid());
    // Zeroed, so the high half of the offset is 0 and no event is set.
    OVERLAPPED at {};
    at.Offset = 4;
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(h.get(), "ab", 2, &done, &at));
    char buffer[4] = {};
    at.Offset = 3;
    ASSERT_TRUE(ReadFile(h.get(), buffer, 4, &done, &at));
    EXPECT_EQ(std::string(buffer, done), "3ab6");
    // The pointer follows the last transfer: it began at 3 and moved 4 bytes.
    EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_CURRENT), 7u);
}

// SetFilePointer returns just the low 32 bits, so these cases cover positions that do not fit, and
// one whose low half equals the failure value.
TEST_F(FileHandle, LargePositionsFollowTheInvalidPointerRules)
{
    Handle h(Open("big.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW));
    ASSERT_TRUE(h.valid());
    // 5 GiB: low half 0x40000000, high half 1.
    LONG high = 1;
    SetLastError(99);
    EXPECT_EQ(SetFilePointer(h.get(), 0x40000000, &high, FILE_BEGIN), 0x40000000u);
    EXPECT_EQ(high, 1);
    // Extends the empty file to the pointer without writing data.
    ASSERT_TRUE(SetEndOfFile(h.get()));
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h.get(), &sizeHigh), 0x40000000u);
    EXPECT_EQ(sizeHigh, 1u);
    LARGE_INTEGER size {};
    ASSERT_TRUE(GetFileSizeEx(h.get(), &size));
    EXPECT_EQ(size.QuadPart, 0x140000000LL);

    // Without a high half, a position past 32 bits is an error and the pointer stays.
    EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_BEGIN), 0u);
    // The end lies at 0x140000000, and with no place for the high half the move must fail.
    EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetFilePointer(h.get(), 0, nullptr, FILE_CURRENT), 0u);

    // A real position of 0xFFFFFFFF looks like the failure value; the last error says success.
    high = 0;
    // The planted 99 must be replaced by ERROR_SUCCESS, the one sign that tells this result from a
    // failure.
    SetLastError(99);
    // With the high half given as 0, the low half -1 is read as 0xFFFFFFFF, a large positive
    // position and not one step back.
    EXPECT_EQ(SetFilePointer(h.get(), -1, &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(high, 0);
}

// Two handles on one file have different rights, and each call is judged by the handle it gets.
TEST_F(FileHandle, AccessIsCheckedPerHandle)
{
    Make("a.txt", "abc");
    // Both opens share reading and writing; the second needs that, as the first is still open.
    Handle reader(Open("a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    Handle writer(Open("a.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE));
    ASSERT_TRUE(reader.valid() && writer.valid());
    // Starts as 9 so that the zero below shows a refused write also resets the count.
    DWORD done = 9;
    char buffer[4];
    EXPECT_FALSE(WriteFile(reader.get(), "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(done, 0u);
    EXPECT_FALSE(ReadFile(writer.get(), buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(SetEndOfFile(reader.get()));
    // Flushing counts as writing, so the reader is refused and the writer is not.
    EXPECT_FALSE(FlushFileBuffers(reader.get()));
    EXPECT_TRUE(FlushFileBuffers(writer.get()));
    FILETIME t = win32::MakeFileTime(125963012967890000ULL);
    EXPECT_FALSE(SetFileTime(reader.get(), nullptr, nullptr, &t));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // The bare value is kept because it is used after the wrapper has closed it.
    HANDLE stale = reader.get();
    reader.reset();
    EXPECT_FALSE(ReadFile(stale, buffer, 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(stale, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileType(stale), FILE_TYPE_UNKNOWN);
}

TEST_F(FileHandle, FileTimesRoundTripThroughTheHandle)
{
    Make("t.txt", "x");
    // Opened for writing only, and reading the times through this handle must work as well.
    Handle h(Open("t.txt", GENERIC_WRITE, 0));
    ASSERT_TRUE(h.valid());
    const FILETIME written = win32::MakeFileTime(125963012967890000ULL); // 2000-02-29 12:34:56.789
    const FILETIME accessed = win32::MakeFileTime(125963012967890000ULL + 1234567);
    ASSERT_TRUE(SetFileTime(h.get(), nullptr, &accessed, &written));
    FILETIME c {}, a {}, w {};
    ASSERT_TRUE(GetFileTime(h.get(), &c, &a, &w));
    EXPECT_EQ(CompareFileTime(&w, &written), 0);
    EXPECT_EQ(CompareFileTime(&a, &accessed), 0);

    // A null time leaves that time alone.
    const FILETIME later = win32::MakeFileTime(125963012967890000ULL + 10'000'000);
    ASSERT_TRUE(SetFileTime(h.get(), nullptr, nullptr, &later));
    ASSERT_TRUE(GetFileTime(h.get(), nullptr, &a, &w));
    EXPECT_EQ(CompareFileTime(&a, &accessed), 0);
    EXPECT_EQ(CompareFileTime(&w, &later), 0);
    h.reset();

    // Asks by path after the close, to show that the time went to the file and closing did not
    // touch it.
    WIN32_FILE_ATTRIBUTE_DATA data {};
    ASSERT_TRUE(GetFileAttributesExW(WPath("t.txt").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &later), 0);
}

// A regular file is of the disk type, and /dev/null, a character device, is of the character type.
TEST_F(FileHandle, TypesOfHandles)
{
    Make("f.txt", "x");
    Handle file(Open("f.txt", GENERIC_READ, FILE_SHARE_READ));
    Handle device(CreateFileW(
        u"/dev/null", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.valid() && device.valid());
    EXPECT_EQ(GetFileType(file.get()), FILE_TYPE_DISK);
    EXPECT_EQ(GetFileType(device.get()), FILE_TYPE_CHAR);
}

// The flag makes the open succeed that is denied without it. The handle serves for times, but
// reading and writing bytes fail although both rights were asked for.
TEST_F(FileHandle, FolderOpensWithBackupSemantics)
{
    std::filesystem::create_directory(Path("dir"));
    Handle h(Open("dir", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    ASSERT_TRUE(h.valid());
    FILETIME w = win32::MakeFileTime(125963012967890000ULL);
    EXPECT_TRUE(SetFileTime(h.get(), nullptr, nullptr, &w));
    FILETIME back {};
    EXPECT_TRUE(GetFileTime(h.get(), nullptr, nullptr, &back));
    EXPECT_EQ(CompareFileTime(&back, &w), 0);
    char byte;
    DWORD done;
    EXPECT_FALSE(ReadFile(h.get(), &byte, 1, &done, nullptr));
    EXPECT_FALSE(WriteFile(h.get(), &byte, 1, &done, nullptr));
}

// The file stays visible while the handle is open and goes when the last use of it here, the
// reset, closes it.
TEST_F(FileHandle, DeleteOnCloseRemovesTheFile)
{
    Handle h(Open("temp.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_ALWAYS,
        FILE_FLAG_DELETE_ON_CLOSE));
    ASSERT_TRUE(h.valid());
    DWORD done;
    ASSERT_TRUE(WriteFile(h.get(), "data", 4, &done, nullptr));
    EXPECT_TRUE(Exists("temp.bin"));
    h.reset();
    EXPECT_FALSE(Exists("temp.bin"));
}

// The opened file is deleted and another takes its name before the close. The close must therefore
// not delete by name alone, or it would remove a file it never opened.
TEST_F(FileHandle, DeleteOnCloseSparesANewFileOfTheSameName)
{
    // Sharing for deletion is asked for so that DeleteFileW can remove the file while this handle
    // is open.
    Handle h(Open("temp.bin", GENERIC_WRITE, FILE_SHARE_DELETE | FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS,
        FILE_FLAG_DELETE_ON_CLOSE));
    ASSERT_TRUE(h.valid());
    ASSERT_TRUE(DeleteFileW(WPath("temp.bin").c_str()));
    Make("temp.bin", "someone else's");
    h.reset();
    EXPECT_EQ(Read("temp.bin"), "someone else's");
}

// The copy refers to the same open file: the first handle reads "abc" and moves the shared pointer
// to 3, so the second goes on with "def". A pointer of its own would give "abc" again.
TEST_F(FileHandle, DuplicatedHandlesShareThePointer)
{
    Make("dup.txt", "abcdef");
    Handle h(Open("dup.txt", GENERIC_READ, FILE_SHARE_READ));
    ASSERT_TRUE(h.valid());
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(nullptr, h.get(), nullptr, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS));
    // Takes over the copy, so both handles are closed at the end of the test.
    Handle second(copy);
    char buffer[3];
    DWORD done;
    ASSERT_TRUE(ReadFile(h.get(), buffer, 3, &done, nullptr));
    ASSERT_TRUE(ReadFile(second.get(), buffer, 3, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "def");
}

} // namespace
