/*
 * Checks how Win32 style names become native ones, and how the calls that build, resolve, open and
 * map files behave with them. The translation is tested first on plain strings; the tests after it
 * use real files in the fixture's temporary folder. A backslash belonging to a native name is
 * carried as win32::kNameBackslash, so it can't be mistaken for a separator. The working folder
 * and TMPDIR belong to the whole process, so changes to them go through scoped objects that put
 * them back.
 */
#include "FileTestSupport.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using filetest::FileTest;
using filetest::Handle;
using filetest::Wide;

// The `\\?\` prefix is dropped. "UNC" after it, in either case, becomes a single leading slash,
// with or without a backslash behind it. Without the prefix nothing is taken off, so
// `\\server\share` keeps both slashes, and a trailing separator stays too.
TEST(NativePath, TakesOffPrefixesAndTurnsSeparators)
{
    // Two rows hold surrogates that stand alone. 0xDCFF gives back the single byte 0xFF, its low
    // half, so a name that isn't valid UTF-8 can still be reached; 0xD800 becomes EF BF BD, the
    // UTF-8 form of the replacement character.
    struct Case {
        std::u16string wide;
        // The expected bytes. Some literals are split after a hex escape, because a "b" directly
        // behind it would be read as one more hex digit.
        std::string native;
    } cases[] = {
        { u"\\\\?\\/home/u/a.jpg", "/home/u/a.jpg" },
        { u"\\\\?\\UNC\\nas\\photos\\a.jpg", "/nas/photos/a.jpg" },
        { u"\\\\?\\unc\\nas\\a.jpg", "/nas/a.jpg" },
        { u"\\\\?\\UNChome/u/a.jpg", "/home/u/a.jpg" },
        { u"/data\\Velora\\Glimmora\\", "/data/Velora/Glimmora/" },
        { u"사진\\여름.jpg", "사진/여름.jpg" },
        { u"\\\\server\\share", "//server/share" },
        { u"", "" },
        { std::u16string(u"a") + char16_t(0xDCFF) + u"b",
            "a\xFF"
            "b" }, // an escaped byte
        { std::u16string(u"a") + char16_t(0xD800) + u"b",
            "a\xEF\xBF\xBD"
            "b" }, // a lone surrogate
        { u"📷", "📷" },
        { std::u16string(u"/a") + win32::kNameBackslash + u"b.jpg", "/a\\b.jpg" }, // a `\` of a name
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::NativePath(c.wide), c.native) << c.native;
    // The cast makes this a null string pointer, which must give an empty name.
    EXPECT_EQ(win32::NativePath(static_cast<LPCWSTR>(nullptr)), "");
}

class FilePath : public FileTest { };

// A `\` in a native name is a name character (listed, opened, given on the command line),
// while a `\` the code writes is a separator, also after a name that holds one.
TEST_F(FilePath, ABackslashOfANameStaysInTheNameWhileWrittenOnesSeparate)
{
    // Make takes native names, so these backslashes are characters of the names "in\side" and
    // "a\b.jpg".
    Make("in\\side/a\\b.jpg", "photo");
    Make("in\\side/Velora/Glimmora/settings.ini", "kept");
    const std::u16string folder = win32::WidePath(Path("in\\side").string());
    EXPECT_EQ(folder, WPath("") + u"in" + win32::kNameBackslash + u"side");

    WIN32_FIND_DATAW found {};
    // The search joins both kinds: the marker inside folder belongs to the name, the backslash
    // before "a*" separates.
    HANDLE find = FindFirstFileW((folder + u"\\a*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    const std::u16string name = found.cFileName;
    EXPECT_EQ(name, std::u16string(u"a") + win32::kNameBackslash + u"b.jpg");

    // The listed name goes back in unchanged, as a program walking a folder would do. It works
    // only because the listing returned the marker and not a plain backslash.
    Handle h(CreateFileW((folder + u"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
        nullptr));
    ASSERT_TRUE(h.valid()) << "the listed name opens";
    char bytes[8] {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(h.get(), bytes, sizeof bytes, &got, nullptr));
    EXPECT_EQ(std::string(bytes, got), "photo");
    EXPECT_NE(GetFileAttributesW((folder + u"\\Velora\\Glimmora\\settings.ini").c_str()), INVALID_FILE_ATTRIBUTES)
        << "a written suffix still lands in the folder";
    EXPECT_EQ(GetFileAttributesW((WPath("") + u"in\\side").c_str()), INVALID_FILE_ATTRIBUTES)
        << "a plain backslash separates: in/side";
}

TEST_F(FilePath, LongPrefixedPathsReachTheFile)
{
    std::u16string windowsStyle = WPath("folder");
    // Turns the leading slash as well, so /tmp/x/folder is passed on as `\\?\\tmp\x\folder`.
    std::replace(windowsStyle.begin(), windowsStyle.end(), u'/', u'\\');
    ASSERT_TRUE(CreateDirectoryW((u"\\\\?\\" + windowsStyle).c_str(), nullptr));
    Handle h(CreateFileW(
        (u"\\\\?\\" + windowsStyle + u"\\사진.jpg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    ASSERT_TRUE(h.valid());
    h.reset();
    EXPECT_TRUE(Exists("folder/사진.jpg"));
}

TEST_F(FilePath, PathsLongerThanMaxPathWork)
{
    std::string relative;
    // Twelve names of 30 letters and 11 slashes make 371 characters, well past the 260 of
    // MAX_PATH. CreateDirectoryW makes one level at a time, hence the loop. By the ninth round the
    // path is too long for MAX_PATH without having the prefix, so long names must work either way.
    for (int i = 0; i < 12; ++i) {
        relative += (i ? "/" : "") + std::string(30, static_cast<char>('a' + i));
        ASSERT_TRUE(CreateDirectoryW(WPath(relative).c_str(), nullptr)) << relative;
    }
    const std::u16string file = u"\\\\?\\" + WPath(relative + "/photo.jpg");
    ASSERT_GT(file.size(), MAX_PATH);
    Handle h(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    EXPECT_TRUE(h.valid());
    h.reset();
    EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(DeleteFileW(file.c_str()));
}

// Changes the working folder for one test.
class ScopedWorkingFolder {
public:
    // The old folder is saved in the initializer, before the body changes it; the destructor needs
    // it to go back.
    explicit ScopedWorkingFolder(const std::filesystem::path& path)
        : m_saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~ScopedWorkingFolder() { std::filesystem::current_path(m_saved); }

private:
    std::filesystem::path m_saved;
};

TEST_F(FilePath, FullPathsAreAbsoluteAndResolved)
{
    ScopedWorkingFolder cwd(tempDir());
    // Read back from the system rather than taken from tempDir(), since the two can differ if a
    // symbolic link is on the way.
    const std::string base = std::filesystem::current_path().string();
    // The paths needn't exist, as only the text is resolved. In `a\..\b\.\c.txt` the ".." takes
    // "a" away and the "." drops out, leaving b/c.txt below the working folder. A ".." at the root
    // stays at the root, and doubled slashes become one.
    struct Case {
        std::u16string input;
        std::string full;
        std::string filePart; // empty for none
    } cases[] = {
        { u"a\\..\\b\\.\\c.txt", base + "/b/c.txt", "c.txt" },
        { u"/x/./y/../z.jpg", "/x/z.jpg", "z.jpg" },
        { u"/x/y/", "/x/y/", "" },
        { u"/..", "/", "" },
        { u"\\\\?\\/p//q.txt", "/p/q.txt", "q.txt" },
    };
    for (const auto& c : cases) {
        WCHAR buffer[512];
        LPWSTR part = nullptr;
        const DWORD n = GetFullPathNameW(c.input.c_str(), 512, buffer, &part);
        EXPECT_EQ(win32::ToUtf8(std::u16string(buffer, n)), c.full) << c.full;
        // A path ending in a separator has no file part, and the pointer is then null.
        EXPECT_EQ(part ? win32::ToUtf8(part) : std::string(), c.filePart) << c.full;
    }
    // Too small: the size needed, terminator included, and the buffer untouched.
    WCHAR small[4] = { u'#', 0 };
    // "/abcdef" has 7 characters, and the terminator makes 8. A successful call returns the length
    // without the terminator, so a result above the buffer size means it didn't fit.
    EXPECT_EQ(GetFullPathNameW(u"/abcdef", 4, small, nullptr), 8u);
    EXPECT_EQ(small[0], u'#');
    EXPECT_EQ(GetFullPathNameW(u"", 4, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

// Both calls return the name as given, prefix included, but only for a file that exists. They
// share one signature, so one loop covers them.
TEST_F(FilePath, ShortAndLongNamesAreTheTextItself)
{
    Make("Long Name Photo.jpeg", "x");
    const std::u16string prefixed = u"\\\\?\\" + WPath("Long Name Photo.jpeg");
    for (auto call : { GetShortPathNameW, GetLongPathNameW }) {
        WCHAR buffer[MAX_PATH];
        const DWORD n = call(prefixed.c_str(), buffer, MAX_PATH);
        EXPECT_EQ(n, prefixed.size());
        EXPECT_EQ(std::u16string(buffer, n), prefixed);
        EXPECT_EQ(call(prefixed.c_str(), buffer, 3), prefixed.size() + 1);
        EXPECT_EQ(call(WPath("missing.jpg").c_str(), buffer, MAX_PATH), 0u);
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
}

using glimmora::test::ScopedEnv;

// The first and last checks count on TMPDIR naming the fixture's folder. In between it is removed,
// which falls back to /tmp/, and set with a slash at its end, which must not be doubled.
TEST_F(FilePath, TempPathFollowsTmpdir)
{
    WCHAR buffer[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, buffer);
    EXPECT_EQ(win32::ToUtf8(std::u16string(buffer, n)), tempDir().string() + "/");
    {
        ScopedEnv none("TMPDIR", nullptr);
        n = GetTempPathW(MAX_PATH, buffer);
        EXPECT_EQ(std::u16string(buffer, n), u"/tmp/");
    }
    {
        ScopedEnv slash("TMPDIR", "/var/tmp/");
        n = GetTempPathW(MAX_PATH, buffer);
        EXPECT_EQ(std::u16string(buffer, n), u"/var/tmp/");
    }
    // The block above has ended, so TMPDIR is back. The size needed is the folder plus 2, for the
    // added slash and the terminator.
    EXPECT_EQ(GetTempPathW(2, buffer), tempDir().string().size() + 2);
}

TEST_F(FilePath, TempFileNamesAreUniqueAndCreated)
{
    const std::u16string folder = Wide(tempDir());
    WCHAR first[MAX_PATH], second[MAX_PATH];
    // With 0 as the number the call picks a free one, creates the file to reserve the name, and
    // returns the number.
    const UINT a = GetTempFileNameW(folder.c_str(), u"glimmora", 0, first);
    const UINT b = GetTempFileNameW(folder.c_str(), u"glimmora", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    char expected[32];
    // Only the first three letters of the prefix are used, so "glimmora" becomes "gli", followed
    // by the number in upper case hex.
    std::snprintf(expected, sizeof expected, "/gli%X.tmp", a);
    EXPECT_EQ(win32::ToUtf8(first), tempDir().string() + expected);
    EXPECT_TRUE(std::filesystem::exists(win32::ToUtf8(first)));
    EXPECT_TRUE(std::filesystem::exists(win32::ToUtf8(second)));
    EXPECT_EQ(std::filesystem::file_size(win32::ToUtf8(first)), 0u);

    // A given number only makes the name.
    EXPECT_EQ(GetTempFileNameW((folder + u"/").c_str(), u"ab", 0x1A2B, first), 0x1A2Bu);
    // The folder was given with a slash at its end, and the result still has just one. A prefix
    // shorter than three letters is used as it is.
    EXPECT_EQ(win32::ToUtf8(first), tempDir().string() + "/ab1A2B.tmp");
    EXPECT_FALSE(std::filesystem::exists(win32::ToUtf8(first)));

    EXPECT_EQ(GetTempFileNameW(WPath("nofolder").c_str(), u"x", 0, first), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

TEST_F(FilePath, PrivateFoldersAreNewAndTheUsersOwn)
{
    const std::u16string a = win32::CreatePrivateFolder(Wide(tempDir()).c_str(), u"kelvo-");
    // The same parent with a separator at its end must work alike; the check of parent_path covers
    // both.
    const std::u16string b = win32::CreatePrivateFolder((Wide(tempDir()) + u"\\").c_str(), u"kelvo-");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    for (const std::u16string& folder : { a, b }) {
        const std::filesystem::path p = win32::ToUtf8(folder);
        EXPECT_EQ(p.parent_path(), tempDir());
        EXPECT_EQ(p.filename().string().rfind("kelvo-", 0), 0u);
        EXPECT_TRUE(std::filesystem::is_empty(p));
        // Exactly read, write and enter for the owner, and nothing for group or others.
        EXPECT_EQ(
            std::filesystem::status(p).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    }
    EXPECT_TRUE(win32::CreatePrivateFolder(WPath("nofolder").c_str(), u"x").empty());
}

// The limit is inclusive and never shortens: 12 bytes pass a limit of 12, while a limit of 11
// refuses the file and leaves the result empty.
TEST_F(FilePath, ReadRegularFileReadsOnlyWholeRegularFiles)
{
    Make("pics/a.bin", "twelve bytes");
    std::filesystem::create_directories(Path("pics/folder.bin"));
    // Opening a pipe for reading normally waits until someone opens it for writing. No one does
    // here, so a plain open would hang the test.
    ASSERT_EQ(mkfifo(Path("pics/pipe.bin").c_str(), 0600), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(win32::ReadRegularFile(WPath("pics\\a.bin").c_str(), bytes, 12)) << "backslashes, at the limit";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "twelve bytes");
    EXPECT_FALSE(win32::ReadRegularFile(WPath("pics/a.bin").c_str(), bytes, 11));
    EXPECT_TRUE(bytes.empty());
    for (const char* refused : { "pics/folder.bin", "pics/pipe.bin", "pics/missing.bin" }) {
        // Puts old bytes in first, so an empty result shows that a refusal clears the vector.
        bytes.assign(3, 1);
        EXPECT_FALSE(win32::ReadRegularFile(WPath(refused).c_str(), bytes, 1 << 20)) << refused;
        EXPECT_TRUE(bytes.empty()) << refused;
    }
    EXPECT_FALSE(win32::ReadRegularFile(nullptr, bytes, 1));
}

// Unlike ReadRegularFile, a limit below the file size shortens the view instead of refusing: 11 of
// the 12 bytes give "twelve byte", while fileSize() still says 12. A limit of 0 and an empty file
// both give a valid mapping without bytes, which must be told apart from a failure.
TEST_F(FilePath, MapRegularFileMapsTheFirstBytesOfRegularFiles)
{
    Make("pics/a.bin", "twelve bytes");
    Make("pics/empty.bin", "");
    std::filesystem::create_directories(Path("pics/folder.bin"));
    ASSERT_EQ(mkfifo(Path("pics/pipe.bin").c_str(), 0600), 0);
    struct Case {
        const char* path;
        uint64_t most;
        const char* bytes;
    };
    const Case cases[] = { { "pics\\a.bin", 12, "twelve bytes" }, { "pics/a.bin", 13, "twelve bytes" },
        { "pics/a.bin", 11, "twelve byte" }, { "pics/a.bin", 0, "" }, { "pics/empty.bin", 12, "" } };
    for (const Case& c : cases) {
        // The way of reading must not change the result, so each case runs with both.
        for (const auto reading : { win32::FileReading::kSparse, win32::FileReading::kWhole }) {
            auto mapped = win32::MapRegularFile(WPath(c.path).c_str(), c.most, reading);
            ASSERT_TRUE(mapped) << c.path << " " << c.most;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped->data()), mapped->size()), c.bytes)
                << c.path << " " << c.most;
            EXPECT_EQ(mapped->fileSize(), std::string(c.path).find("empty") == std::string::npos ? 12u : 0u) << c.path;
        }
    }
    for (const char* refused : { "pics/folder.bin", "pics/pipe.bin", "pics/missing.bin" })
        EXPECT_FALSE(win32::MapRegularFile(WPath(refused).c_str(), 1 << 20)) << refused;
    EXPECT_FALSE(win32::MapRegularFile(nullptr, 1));
}

// The mapping holds on to the old file, not to its name. The rename puts another file under that
// name, and the old one lives on without a name for as long as it is mapped.
TEST_F(FilePath, MappedFileKeepsItsBytesWhenReplacedOrDeleted)
{
    // How the suite rewrites its files: a new file renamed over the old one.
    Make("data.bin", "old bytes");
    auto mapped = win32::MapRegularFile(WPath("data.bin").c_str(), 1 << 20);
    ASSERT_TRUE(mapped);
    Make("data.new", "new bytes, longer");
    std::filesystem::rename(Path("data.new"), Path("data.bin"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped->data()), mapped->size()), "old bytes");
    std::filesystem::remove(Path("data.bin"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped->data()), mapped->size()), "old bytes");
}

TEST_F(FilePath, CurrentDirectory)
{
    // Changes nothing at first; its destructor undoes the SetCurrentDirectoryW below.
    ScopedWorkingFolder restore(std::filesystem::current_path());
    Make("file.txt", "x");
    ASSERT_TRUE(SetCurrentDirectoryW(Wide(tempDir()).c_str()));
    WCHAR buffer[MAX_PATH];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH, buffer);
    EXPECT_EQ(win32::ToUtf8(std::u16string(buffer, n)), std::filesystem::canonical(tempDir()).string());
    // n doesn't count the terminator: a buffer of n is one too small and returns the size needed,
    // n + 1, while a buffer of n + 1 fits and returns n.
    EXPECT_EQ(GetCurrentDirectoryW(1, buffer), n + 1);
    EXPECT_EQ(GetCurrentDirectoryW(n, buffer), n + 1) << "one less than needed";
    EXPECT_EQ(GetCurrentDirectoryW(n + 1, buffer), n) << "exactly the size needed";
    // The two refused changes must leave the working folder alone, as the relative name at the end
    // depends on it.
    EXPECT_FALSE(SetCurrentDirectoryW(WPath("missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectoryW(WPath("file.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // Relative names now resolve against it.
    EXPECT_EQ(GetFileAttributesW(u"file.txt"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FilePath, DiskSpaceAndDriveType)
{
    ULARGE_INTEGER available {}, total {}, free {};
    ASSERT_TRUE(GetDiskFreeSpaceExW(Wide(tempDir()).c_str(), &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    // The space free to the user can be less than the free space, as some may be reserved, but
    // neither may exceed the next larger figure.
    EXPECT_LE(free.QuadPart, total.QuadPart);
    EXPECT_LE(available.QuadPart, free.QuadPart);
    // Outputs that aren't wanted may be null.
    EXPECT_FALSE(GetDiskFreeSpaceExW(WPath("missing/deeper").c_str(), &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    EXPECT_EQ(GetDriveTypeW(Wide(tempDir()).c_str()), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeW(WPath("missing").c_str()), DRIVE_NO_ROOT_DIR);
}

} // namespace
