/*
 * Pins down the text helpers: conversion between UTF-8, UTF-16 and the Korean code page, hex
 * output, replacement, packing of numbers into a DWORD, and path handling. Most tests call a
 * helper on literal input and compare the whole result, with tables where edge cases matter.
 * Output arguments often start with leftover content, so a helper that fails to overwrite them is
 * noticed. The path queries at the end need real files and therefore use a temporary folder.
 */
#include "common/text/StringUtil.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace common;

namespace {

TEST(WideUtf8, RoundTripsHangulAndEmptyText)
{
    std::string narrow = "stale";
    // An empty input must clear the target, not leave the old text in it.
    WideToUtf8(u"", narrow);
    EXPECT_EQ(narrow, "");

    std::u16string wide = u"stale";
    Utf8ToWide("\xEA\xB8\x80\xEC\x9E\x90", wide); // 글자
    EXPECT_EQ(wide, u"\uAE00\uC790");

    WideToUtf8(u"a\uAE00", narrow);
    EXPECT_EQ(narrow, "a\xEA\xB8\x80");

    // A null source counts as empty text; wide still holds the two syllables from above, so the
    // call has to clear it.
    Utf8ToWide(nullptr, wide);
    EXPECT_EQ(wide, u"");
}

TEST(WideToNarrow, KeepsLengthAndMarksNonAscii)
{
    // One character comes out per UTF-16 unit, with an underscore for whatever is not ASCII, so
    // positions in the result match those in the source.
    EXPECT_EQ(WideToNarrow(u"a\uAE00b"), "a_b");
    EXPECT_EQ(WideToNarrow(u"\u00E9t\u00E9"), "_t_");
    EXPECT_EQ(WideToNarrow(u""), "");
}

TEST(AnsiStreams, ConvertThroughTheKoreanCodePage)
{
    std::ostringstream stream;
    stream << u"\uAC00x";
    EXPECT_EQ(stream.str(), "\xB0\xA1x"); // 가 in code page 949

    // The leading character shows that AppendAnsi adds to the text and does not replace it; a null
    // source adds nothing.
    std::u16string wide = u">";
    AppendAnsi(wide, "\xB0\xA1");
    AppendAnsi(wide, nullptr);
    EXPECT_EQ(wide, u">\uAC00");
}

TEST(DigestToHex, GivesLowerCaseDigitsHighNibbleFirst)
{
    unsigned char zeros[16] {};
    EXPECT_EQ(DigestToHex(zeros), std::string(32, '0'));
    // 0x01 must give "01", since a dropped leading zero would shift all later digits. The last
    // byte, 0x7E, lands at characters 30 and 31.
    unsigned char bytes[16] = { 0xAB, 0x01, 0xFF, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7E };
    std::string hex = DigestToHex(bytes);
    EXPECT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.substr(0, 8), "ab01ff10");
    EXPECT_EQ(hex.substr(30), "7e");
}

TEST(ReplaceAll, ReplacesEveryOccurrence)
{
    struct Case {
        std::u16string text, search, replacement, expected;
    };
    // The search goes from left to right and continues after the text just inserted. So "aaa" with
    // "aa" to "b" gives "ba", as the remaining single a no longer matches, and "xx" with "x" to
    // "xyx" does not grow without end. An empty search text changes nothing.
    const Case cases[] = {
        { u"C:\\Program Files\\x", u"\\", u"/", u"C:/Program Files/x" },
        { u"no match here", u"\\", u"/", u"no match here" },
        { u"%MAIN% and %MAIN%", u"%MAIN%", u"KelvoViewer", u"KelvoViewer and KelvoViewer" },
        // The replacement holds the search text: each occurrence is replaced once.
        { u"a.b.c", u".", u"..", u"a..b..c" },
        { u"xx", u"x", u"xyx", u"xyxxyx" },
        { u"aaa", u"aa", u"b", u"ba" },
        { u"abc", u"", u"z", u"abc" },
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        ReplaceAllW(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
    std::string narrow = "a/b/c";
    ReplaceAllA(narrow, "/", "//");
    EXPECT_EQ(narrow, "a//b//c");
}

TEST(ParseCommaBytes, PacksUpToFourBytes)
{
    struct Case {
        const char16_t* text;
        DWORD expected;
    };
    // The first number goes to the highest byte, and missing or unreadable ones leave 0. Each
    // keeps its low 8 bits: 300 is 0x12C, so "300,1" gives 0x2C in the top byte and 0x01 in the
    // next. A fifth number is ignored.
    const Case cases[] = {
        { u"1,2,3,4", 0x01020304 },
        { u" 1, 2 ,3", 0x01020300 },
        { u"300,1", 0x2C010000 },
        { u"", 0 },
        { u"7", 0x07000000 },
        { u"1,2,3,4,5", 0x01020304 },
        { u"\t9\r\n,x,255", 0x0900FF00 },
        { u",,,1", 0x00000001 },
        // High bits: every byte may be 255 (and a negative number keeps its low byte).
        { u"255,255,255,255", 0xFFFFFFFF },
        { u"128,0,0,128", 0x80000080 },
        { u"-1,256,-256,511", 0xFF0000FF },
        // Exactly 31 characters: the last digit still counts.
        { u"10,20,30,0000000000000000000045", 0x0A141E2D },
        // Only the first 31 characters are read: the fourth number is cut to "12".
        { u"1,2,3,"
          u"                       "
          u"1234567",
            0x0102030C },
    };
    for (const Case& c : cases) {
        // A nonzero start value shows whether the output is really written, also where the
        // expected result is 0; return value and output must agree.
        DWORD output = 0xDEADBEEF;
        EXPECT_EQ(ParseCommaBytes(output, c.text), c.expected) << win32::ToUtf8(c.text);
        EXPECT_EQ(output, c.expected);
    }
    DWORD output = 0xDEADBEEF;
    ParseCommaBytes(output, nullptr);
    EXPECT_EQ(output, 0u);
}

TEST(PathText, ParentFolderAndTrailingSlash)
{
    EXPECT_EQ(GetParentFolderPath(u"C:\\a\\b"), u"C:\\a");
    EXPECT_EQ(GetParentFolderPath(u"a/b/c"), u"a/b");
    // Without a separator the text comes back unchanged, not empty, so a caller can't take an
    // empty result as the sign of a missing folder.
    EXPECT_EQ(GetParentFolderPath(u"file.txt"), u"file.txt");
    // A backslash wins over a later slash.
    EXPECT_EQ(GetParentFolderPath(u"a\\b/c"), u"a");

    std::u16string wide = u"C:/dir/";
    EnsureTrailingSlashW(wide);
    EXPECT_EQ(wide, u"C:/dir/");
    // Empty text also gets a slash and so becomes "/", which a caller must expect when the folder
    // may be empty.
    wide.clear();
    EnsureTrailingSlashW(wide);
    EXPECT_EQ(wide, u"/");
    std::string narrow = "dir";
    EnsureTrailingSlashA(narrow);
    EXPECT_EQ(narrow, "dir/");
}

class PathParts : public glimmora::test::TempEnvTest { };

TEST_F(PathParts, ForwardToTheShellPathFunctions)
{
    glimmora::test::WriteFile(tempDir() / "dir" / "photo.jpg", "x");
    std::u16string folder = win32::FromUtf8((tempDir() / "dir").string());
    std::u16string file = folder + u"/photo.jpg";
    EXPECT_TRUE(PathFileExists(file.c_str()));
    EXPECT_TRUE(PathFileExists(folder.c_str()));
    EXPECT_FALSE(PathFileExists((folder + u"/none.jpg").c_str()));
    EXPECT_TRUE(PathIsDirectory(folder.c_str()));
    EXPECT_FALSE(PathIsDirectory(file.c_str()));
    // The results are wrapped in strings because comparing the raw pointers would compare
    // addresses, not characters.
    EXPECT_EQ(std::u16string(PathFindFileName(file.c_str())), u"photo.jpg");
    EXPECT_EQ(std::u16string(PathFindExtension(file.c_str())), u".jpg");
}

} // namespace
