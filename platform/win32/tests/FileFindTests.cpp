/*
 * Tests folder listing through FindFirstFile and its companions against a real folder on disk. The
 * fixture fills "photos" with a known set of files, and its helper runs one whole search and
 * returns the sorted names, so most tests compare lists. Others step through a search by hand to
 * check attributes, order, odd bytes in names and changes made during the listing. The last one
 * compares lookups relative to an open folder descriptor with lookups by path.
 */
#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using filetest::FileTest;

// The layout must have no padding: the times are pairs of 32-bit halves and so start at 4, right
// after the attributes, and three of them end at 28. The name at 44 holds 260 units of two bytes,
// which puts the short name at 564.
static_assert(offsetof(WIN32_FIND_DATAW, ftCreationTime) == 4);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeLow) == 32);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 564);

// Provides the folder "photos" with seven files and one subfolder. With "." and ".." a full
// listing has ten entries, a number that several tests below rely on.
class FileFind : public FileTest {
protected:
    void SetUp() override
    {
        // Each file holds its own name, so its size is the length of the name in UTF-8 bytes: 10
        // for "사진.jpg", three for each syllable and four for the ending.
        for (const char* name : { "a.jpg", "B.JPG", "c.png", "ab.jpeg", "noext", "사진.jpg", ".hidden" })
            Make(std::string("photos/") + name, name);
        std::filesystem::create_directory(Path("photos/sub"));
    }

    // Every name a search yields, sorted; the error when it yields none.
    std::vector<std::string> Names(const std::u16string& pattern, DWORD* error = nullptr,
        FINDEX_SEARCH_OPS op = FindExSearchNameMatch, DWORD flags = 0) const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, op, nullptr, flags);
        // The error is taken at once, before another call can replace it. A caller that passes no
        // pointer just sees an empty list.
        if (h == INVALID_HANDLE_VALUE) {
            if (error)
                *error = GetLastError();
            return names;
        }
        // The first call has already delivered an entry, so it is stored before the next one is
        // asked for.
        do
            names.push_back(win32::ToUtf8(data.cFileName));
        while (FindNextFileW(h, &data));
        // Checked before FindClose, which might change the last error. It proves that the search
        // ran to its end and did not break off.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(h));
        // Sorting makes the result independent of the order on disk. It goes by bytes, which is
        // why the expected lists have "B.JPG" before "a.jpg" and the Korean name last.
        std::sort(names.begin(), names.end());
        return names;
    }
    using Names_ = std::vector<std::string>;
};

// Wildcards ignore case, so "*.jpg" finds "B.JPG". "*.*" also takes names without a dot, and
// "noext.*" finds "noext". A "?" stands for one character, which leaves "사진.jpg" out of "?.jpg".
TEST_F(FileFind, PatternsMatchLikeWindows)
{
    const Names_ everything { ".", "..", ".hidden", "B.JPG", "a.jpg", "ab.jpeg", "c.png", "noext", "sub", "사진.jpg" };
    struct Case {
        std::string pattern;
        Names_ names;
    } cases[] = {
        { "*", everything },
        { "*.*", everything },
        { "*.jpg", { "B.JPG", "a.jpg", "사진.jpg" } },
        { "?.jpg", { "B.JPG", "a.jpg" } },
        { "A*", { "a.jpg", "ab.jpeg" } },
        { "*.JPEG", { "ab.jpeg" } },
        { "noext.*", { "noext" } },
        { "?b.j?eg", { "ab.jpeg" } },
        { "사진*", { "사진.jpg" } },
        { ".*", { ".", "..", ".hidden" } },
        { "sub", { "sub" } },
        { "a.jpg", { "a.jpg" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(WPath("photos/" + c.pattern)), c.names) << c.pattern;
}

// A missing last part gives ERROR_FILE_NOT_FOUND, while a folder that is missing, or is really a
// file, gives ERROR_PATH_NOT_FOUND.
TEST_F(FileFind, FailuresSayWhatWasMissing)
{
    struct Case {
        std::u16string pattern;
        DWORD error;
    } cases[] = {
        { WPath("photos/*.gif"), ERROR_FILE_NOT_FOUND },
        { WPath("photos/missing.txt"), ERROR_FILE_NOT_FOUND },
        { WPath("nofolder/*"), ERROR_PATH_NOT_FOUND },
        { WPath("nofolder/a.jpg"), ERROR_PATH_NOT_FOUND },
        { WPath("photos/a.jpg/*"), ERROR_PATH_NOT_FOUND },
        // Names without wildcards are exact, as the file system sees them.
        { WPath("photos/A.JPG"), ERROR_FILE_NOT_FOUND },
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that a search which wrongly succeeds cannot pass with the
        // error of the case before.
        DWORD error = 0;
        EXPECT_TRUE(Names(c.pattern, &error).empty()) << win32::ToUtf8(c.pattern);
        EXPECT_EQ(error, c.error) << win32::ToUtf8(c.pattern);
    }
}

// Walks the whole listing and compares each file with what a direct lookup of its path reports.
TEST_F(FileFind, EntriesCarryAttributesSizesAndTimes)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(WPath("photos/*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int seen = 0;
    do {
        const std::string name = win32::ToUtf8(data.cFileName);
        EXPECT_EQ(data.cAlternateFileName[0], 0);
        if (name == "." || name == ".." || name == "sub") {
            EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY) << name;
            EXPECT_EQ(data.nFileSizeLow, 0u) << name;
            // In a do loop this jumps to the condition, so the next entry is still fetched.
            continue;
        }
        ++seen;
        // Hidden comes from the leading dot in the name; the archive bit is expected on every
        // regular file here.
        const DWORD expected = FILE_ATTRIBUTE_ARCHIVE | (name == ".hidden" ? FILE_ATTRIBUTE_HIDDEN : 0);
        EXPECT_EQ(data.dwFileAttributes, expected) << name;
        EXPECT_EQ(data.nFileSizeLow, name.size()) << name; // each file holds its own name
        EXPECT_EQ(data.nFileSizeHigh, 0u);
        WIN32_FILE_ATTRIBUTE_DATA direct {};
        ASSERT_TRUE(GetFileAttributesExW(WPath("photos/" + name).c_str(), GetFileExInfoStandard, &direct));
        EXPECT_EQ(CompareFileTime(&direct.ftLastWriteTime, &data.ftLastWriteTime), 0) << name;
    } while (FindNextFileW(h, &data));
    // The seven files of the fixture; the dots and "sub" left the loop body before the count.
    EXPECT_EQ(seen, 7);
    // Asking again after the end gives the same answer, and the handle stays open until FindClose.
    EXPECT_FALSE(FindNextFileW(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Order matters to callers that skip the first two entries, so this test looks at the raw
// sequence, which the sorted helper would hide.
TEST_F(FileFind, DotsComeFirst)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(WPath("photos/*.*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(data.cFileName), u".");
    ASSERT_TRUE(FindNextFileW(h, &data));
    EXPECT_EQ(std::u16string(data.cFileName), u"..");
    FindClose(h);
}

// With a folder \t\photos the patterns are \\?\\t\photos\*.* and \\?\UNCt\photos\*.*, and both
// must list the same entries as the plain path.
TEST_F(FileFind, LongPathFormsList)
{
    const Names_ expected { ".", "..", ".hidden", "B.JPG", "a.jpg", "ab.jpeg", "c.png", "noext", "sub", "사진.jpg" };
    std::u16string folder = WPath("photos");
    // The prefixed forms are written with backslashes throughout, so the separators of the path
    // are turned first.
    std::replace(folder.begin(), folder.end(), u'/', u'\\');
    EXPECT_EQ(Names(u"\\\\?\\" + folder + u"\\*.*"), expected);
    // The network form of a path whose leading separator was dropped.
    EXPECT_EQ(Names(u"\\\\?\\UNC" + folder.substr(1) + u"\\*.*"), expected);
}

TEST_F(FileFind, ExtendedOptions)
{
    EXPECT_EQ(Names(WPath("photos/*"), nullptr, FindExSearchLimitToDirectories), (Names_ { ".", "..", "sub" }));
    // The flag turns case folding off, so "B.JPG" drops out of the result that "*.jpg" gives
    // elsewhere.
    EXPECT_EQ(Names(WPath("photos/*.jpg"), nullptr, FindExSearchNameMatch, FIND_FIRST_EX_CASE_SENSITIVE),
        (Names_ { "a.jpg", "사진.jpg" }));
    // Entries that are not folders by their type are passed over unread; links are followed,
    // so a link to a folder is one and a link to a file or to nothing is not.
    std::filesystem::create_directory_symlink(Path("photos/sub"), Path("photos/to-sub"));
    std::filesystem::create_symlink(Path("photos/a.jpg"), Path("photos/to-file"));
    std::filesystem::create_symlink(Path("photos/gone"), Path("photos/to-nothing"));
    EXPECT_EQ(
        Names(WPath("photos/*"), nullptr, FindExSearchLimitToDirectories), (Names_ { ".", "..", "sub", "to-sub" }));
    WIN32_FIND_DATAW data;
    // A search for devices is refused outright, even though the folder exists and has entries.
    EXPECT_EQ(
        FindFirstFileExW(WPath("photos/*").c_str(), FindExInfoStandard, &data, FindExSearchLimitToDevices, nullptr, 0),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

// Bytes B0 and A1 do not form UTF-8 here, so they are listed as DCB0 and DCA1. NativePath turns
// them back, and deleting by the listed name must hit the file itself.
TEST_F(FileFind, NamesThatAreNotUtf8CanBeOpenedAsListed)
{
    // Linux allows any bytes in names; a listed name must lead back to the same file.
    const std::string raw = "old\xB0\xA1name.jpg"; // a legacy code page name
    glimmora::test::WriteFile(Path("legacy") / raw, "bytes");
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(WPath("legacy/*.jpg").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    const std::u16string name = data.cFileName;
    EXPECT_EQ(name, std::u16string(u"old") + char16_t(0xDCB0) + char16_t(0xDCA1) + u"name.jpg");
    EXPECT_EQ(win32::NativePath(name), raw);
    const std::u16string full = WPath("legacy/") + name;
    EXPECT_EQ(GetFileAttributesW(full.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFileW(full.c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path("legacy") / raw));
}

// Bytes that are not UTF-8 come out one each as U+DC00 + byte, and only those: the shortest
// form of each length and the largest code point are characters, one step past them is not.
TEST_F(FileFind, MalformedUtf8NamesListByteForByte)
{
    // The cases come in pairs around each limit: E0 9F BF would be 0x7FF, too small for three
    // bytes, while E0 A0 80 is 0x800 and just fits. F4 90 80 80 would be 0x110000, one past the
    // last code point.
    struct Case {
        const char* name;
        std::string raw;
        std::u16string listed;
    } cases[] = {
        { "overlong slash", "a\xC0\xAF", u"a\xDCC0\xDCAF" },
        { "largest overlong of two bytes", "\xC1\xBF", u"\xDCC1\xDCBF" },
        { "smallest of two bytes", "\xC2\x80", u"\x0080" },
        { "largest overlong of three bytes", "\xE0\x9F\xBF", u"\xDCE0\xDC9F\xDCBF" },
        { "smallest of three bytes", "\xE0\xA0\x80", u"\x0800" },
        { "largest overlong of four bytes", "\xF0\x8F\xBF\xBF", u"\xDCF0\xDC8F\xDCBF\xDCBF" },
        { "smallest of four bytes", "\xF0\x90\x80\x80", u"\xD800\xDC00" },
        { "largest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF" },
        { "past the largest code point", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80" },
        { "encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80" },
        { "stray continuation bytes", "\x80x\xBF", u"\xDC80x\xDCBF" },
        { "cut short", "x\xE4\xB8", u"x\xDCE4\xDCB8" },
        { "five-byte lead", "\xF8\x88", u"\xDCF8\xDC88" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that the search below can find one file only.
        const std::string folder = "raw" + std::to_string(n++);
        // The ending lets "*.jpg" match, and its dot is no continuation byte, so a sequence cut
        // short stays cut short.
        glimmora::test::WriteFile(Path(folder) / (c.raw + ".jpg"), "bytes");
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileW(WPath(folder + "/*.jpg").c_str(), &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Copied before the next call, which is handed the same structure.
        const std::u16string name = data.cFileName;
        EXPECT_FALSE(FindNextFileW(h, &data)) << "one file";
        FindClose(h);
        EXPECT_EQ(name, c.listed + u".jpg");
        // The way back must restore the exact bytes, both for names that decoded and for those
        // listed byte by byte.
        EXPECT_EQ(win32::NativePath(name), c.raw + ".jpg");
        const std::u16string full = WPath(folder + "/") + name;
        EXPECT_EQ(GetFileAttributesW(full.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    }
}

// The folder changes after the search has begun. Whether the new or the removed file shows up is
// left open; the search must still end normally.
TEST_F(FileFind, EntriesAddedWhileListingDoNotBreakIt)
{
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(WPath("photos/*").c_str(), &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int count = 1;
    Make("photos/late.txt", "x");
    std::filesystem::remove(Path("photos/c.png"));
    while (FindNextFileW(h, &data))
        ++count;
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    // Ten entries at the start less the removed one makes nine, whether or not "late.txt" is seen.
    EXPECT_GE(count, 9);
    FindClose(h);
}

} // namespace

namespace {

// An entry looked up in its open folder answers as its path does.
TEST_F(FileFind, EntriesOfAnOpenFolderAnswerAsTheirPaths)
{
    // The link leads nowhere, yet both ways of asking must succeed for it and agree.
    std::filesystem::create_symlink(Path("photos/nowhere"), Path("photos/dangling"));
    // O_PATH gives a descriptor that serves only as a starting point for lookups; the folder is
    // not read through it.
    const int folder = ::open(Path("photos").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (const char* name : { "a.jpg", "사진.jpg", ".hidden", "sub", "dangling" }) {
        SCOPED_TRACE(name);
        WIN32_FILE_ATTRIBUTE_DATA at {}, direct {};
        ASSERT_TRUE(win32::GetFileAttributesAt(folder, name, &at));
        ASSERT_TRUE(GetFileAttributesExW(WPath(std::string("photos/") + name).c_str(), GetFileExInfoStandard, &direct));
        EXPECT_EQ(at.dwFileAttributes, direct.dwFileAttributes);
        EXPECT_EQ(at.nFileSizeLow, direct.nFileSizeLow);
        EXPECT_EQ(CompareFileTime(&at.ftLastWriteTime, &direct.ftLastWriteTime), 0);
        EXPECT_EQ(CompareFileTime(&at.ftCreationTime, &direct.ftCreationTime), 0);
    }
    struct Failure {
        const char* name;
        DWORD error;
    };
    // An empty name is an invalid parameter, not a missing file, and it does not stand for the
    // folder itself.
    for (const Failure& f :
        std::vector<Failure> { { "gone.jpg", ERROR_FILE_NOT_FOUND }, { "", ERROR_INVALID_PARAMETER } }) {
        WIN32_FILE_ATTRIBUTE_DATA data {};
        EXPECT_FALSE(win32::GetFileAttributesAt(folder, f.name, &data)) << f.name;
        EXPECT_EQ(GetLastError(), f.error) << f.name;
    }
    // A path from the working folder, as an `at` call takes it.
    WIN32_FILE_ATTRIBUTE_DATA data {};
    EXPECT_TRUE(win32::GetFileAttributesAt(AT_FDCWD, Path("photos/a.jpg").c_str(), &data));
    // The content of the file is "a.jpg", five bytes.
    EXPECT_EQ(data.nFileSizeLow, 5u);
    ::close(folder);
}

} // namespace
