/*
 * Checks path helpers, colour conversion and the natural ordering of names, mostly with tables of
 * inputs and expected results. Path functions edit a caller's buffer in place or return a pointer
 * into it, so the tests copy text into MAX_PATH arrays first. Colours are converted in each
 * direction and then round trip. Name ordering is tested first by example and then as a
 * mathematical order over pairs and triples.
 */
#include "shlwapi.h"

#include "TempEnv.h"
#include "winstring.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs an in-place path operation on a copy of the text. The buffer starts zeroed and the copy
// adds no terminator, so the text must be shorter than MAX_PATH.
std::u16string Apply(BOOL (*operation)(LPWSTR), std::u16string text, BOOL& result)
{
    WCHAR buffer[MAX_PATH] {};
    std::copy(text.begin(), text.end(), buffer);
    result = operation(buffer);
    return buffer;
}

TEST(ShellPaths, FindFileNameAndExtension)
{
    struct Case {
        const char16_t* path;
        const char16_t* name;
        const char16_t* extension;
    };
    // Only the last dot of the last component starts an extension, so the dot in "/a.b/noext" does
    // not count, while ".profile" is all extension. When there is none, the result is an empty
    // string, not null.
    const Case cases[] = {
        { u"/a/b/photo.jpg", u"photo.jpg", u".jpg" },
        { u"C:\\a\\b.TIF", u"b.TIF", u".TIF" },
        { u"archive.tar.gz", u"archive.tar.gz", u".gz" },
        { u"/a.b/noext", u"noext", u"" },
        { u"/a/.profile", u".profile", u".profile" },
        { u"", u"", u"" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(PathFindFileNameW(c.path)), c.name) << win32::ToUtf8(c.path);
        EXPECT_EQ(std::u16string(PathFindExtensionW(c.path)), c.extension) << win32::ToUtf8(c.path);
    }
}

TEST(ShellPaths, AppendJoinsWithOneSeparator)
{
    struct Case {
        const char16_t* path;
        const char16_t* more;
        const char16_t* expected;
    };
    // The separator follows the style already in the path: a backslash after "C:\Program Files", a
    // slash otherwise. Separators on both sides collapse into one, and an empty path gets none.
    const Case cases[] = {
        { u"/usr/share", u"Velora/Glimmora", u"/usr/share/Velora/Glimmora" },
        { u"/usr/share/", u"/x", u"/usr/share/x" },
        { u"C:\\Program Files", u"velora", u"C:\\Program Files\\velora" },
        { u"name", u"x", u"name/x" },
        { u"", u"x", u"x" },
    };
    for (const Case& c : cases) {
        WCHAR buffer[MAX_PATH] {};
        std::u16string path = c.path;
        std::copy(path.begin(), path.end(), buffer);
        EXPECT_TRUE(PathAppendW(buffer, c.more));
        EXPECT_EQ(std::u16string(buffer), c.expected);
    }
    // 250 characters, a separator and 10 more make 261, which does not fit in MAX_PATH. The failed
    // call must leave the buffer unchanged.
    WCHAR full[MAX_PATH] {};
    std::fill(full, full + 250, u'a');
    EXPECT_FALSE(PathAppendW(full, u"0123456789"));
    EXPECT_EQ(std::u16string(full), std::u16string(250, u'a'));
}

TEST(ShellPaths, RemoveFileSpecKeepsRoots)
{
    struct Case {
        const char16_t* path;
        const char16_t* expected;
        BOOL result;
    };
    // The result tells whether anything was removed, so only the bare root gives FALSE. "/a" keeps
    // its root slash, and "dir//file" loses both separators.
    const Case cases[] = {
        { u"/a/b/c.txt", u"/a/b", TRUE },
        { u"/a", u"/", TRUE },
        { u"/", u"/", FALSE },
        { u"C:\\dir\\file", u"C:\\dir", TRUE },
        { u"dir//file", u"dir", TRUE },
        { u"file", u"", TRUE },
    };
    for (const Case& c : cases) {
        BOOL result = FALSE;
        EXPECT_EQ(Apply(PathRemoveFileSpecW, c.path, result), c.expected) << win32::ToUtf8(c.path);
        EXPECT_EQ(result, c.result) << win32::ToUtf8(c.path);
    }
    // Despite its name, the function adds a slash to a path that uses slashes.
    WCHAR text[MAX_PATH] = u"/a";
    EXPECT_NE(PathAddBackslashW(text), nullptr);
    EXPECT_EQ(std::u16string(text), u"/a/");
}

class ShellPathFiles : public glimmora::test::TempEnvTest { };

TEST_F(ShellPathFiles, ExistenceAndFolders)
{
    glimmora::test::WriteFile(tempDir() / "f.txt", "x");
    std::u16string folder = win32::FromUtf8(tempDir().string());
    EXPECT_TRUE(PathFileExistsW(folder.c_str()));
    EXPECT_TRUE(PathIsDirectoryW(folder.c_str()));
    // A backslash in front of the file name must still find the file on a file system that
    // separates with slashes.
    EXPECT_TRUE(PathFileExistsW((folder + u"\\f.txt").c_str()));
    EXPECT_FALSE(PathIsDirectoryW((folder + u"/f.txt").c_str()));
    EXPECT_FALSE(PathFileExistsW((folder + u"/none").c_str()));
    EXPECT_FALSE(PathFileExistsW(u""));
    EXPECT_FALSE(PathFileExistsW(nullptr));
}

} // namespace

// Hue, lightness and saturation use a scale of 240 steps instead of degrees and percent, so a
// sixth of the colour circle is 40.
struct HlsCase {
    COLORREF rgb;
    WORD h, l, s;
};

TEST(ShellColours, RgbToHlsOnTheDialogScale)
{
    // Primary hues lie 80 apart: red 0, green 80, blue 160. Greys have no hue and report 160 with
    // saturation 0. Lightness comes from the largest plus the smallest channel: for RGB(128, 0, 0)
    // that is (128 * 240 + 255) / 510 = 60.7, cut to 60.
    const HlsCase cases[] = {
        { RGB(255, 0, 0), 0, 120, 240 }, { RGB(0, 255, 0), 80, 120, 240 }, { RGB(0, 0, 255), 160, 120, 240 },
        { RGB(255, 255, 0), 40, 120, 240 }, { RGB(0, 0, 0), 160, 0, 0 }, { RGB(255, 255, 255), 160, 240, 0 },
        { RGB(128, 128, 128), 160, 120, 0 }, // (256 * 240 + 255) / 510 = 120.97 rounds down
        { RGB(128, 0, 0), 0, 60, 240 }, { RGB(255, 128, 128), 0, 180, 240 },
        { RGB(255, 0, 8), 239, 120, 240 }, // a hue below 0 wraps to the top of the scale
        { RGB(255, 0, 1), 0, 120, 240 }, // too little blue to move the hue
    };
    for (const auto& c : cases) {
        // 999 lies outside the scale, so an output that was never written cannot pass for a
        // result.
        WORD h = 999, l = 999, s = 999;
        ColorRGBToHLS(c.rgb, &h, &l, &s);
        EXPECT_EQ(h, c.h) << std::hex << c.rgb;
        EXPECT_EQ(l, c.l) << std::hex << c.rgb;
        EXPECT_EQ(s, c.s) << std::hex << c.rgb;
    }
}

TEST(ShellColours, HlsToRgbAndBack)
{
    // Lightness 0 is black and 240 is white whatever the saturation, and with saturation 0 the hue
    // is ignored. A lightness of 500 counts as 240.
    const HlsCase cases[] = {
        { RGB(255, 0, 0), 0, 120, 240 }, { RGB(255, 255, 0), 40, 120, 240 }, { RGB(0, 255, 255), 120, 120, 240 },
        { RGB(128, 0, 0), 0, 60, 240 }, { RGB(255, 0, 0), 240, 120, 240 }, // 240 is the same hue as 0
        { RGB(0, 0, 0), 80, 0, 240 }, { RGB(255, 255, 255), 80, 240, 100 }, { RGB(128, 128, 128), 10, 120, 0 },
        { RGB(255, 255, 255), 0, 500, 0 }, // out-of-range levels are clamped
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorHLSToRGB(c.h, c.l, c.s), c.rgb) << c.h << " " << c.l << " " << c.s;

    // Every basic colour of the dialog survives the trip both ways.
    for (COLORREF rgb : { RGB(0, 128, 128), RGB(128, 0, 128), RGB(192, 192, 192), RGB(255, 0, 255), RGB(0, 128, 0) }) {
        // The scale has fewer combinations than there are 24-bit colours, so an exact round trip
        // cannot hold for every colour and is asked only of these.
        WORD h = 0, l = 0, s = 0;
        ColorRGBToHLS(rgb, &h, &l, &s);
        EXPECT_EQ(ColorHLSToRGB(h, l, s), rgb) << std::hex << rgb;
    }
}

std::u16string Lowered(std::u16string_view text)
{
    std::u16string lowered;
    for (char16_t unit : text)
        lowered += win32::ToLowerChar(unit);
    return lowered;
}

TEST(ShellNames, LogicalOrderReadsDigitRunsAsNumbers)
{
    struct Case {
        const char* name;
        const char16_t* a;
        const char16_t* b;
        int sign; // of StrCmpLogicalW(a, b)
    };
    // Differences count in layers: first the text without case, with digit runs as numbers, then
    // leading zeros, then case. So "a01b" follows "a1a" because b follows a, although the zeros
    // differ earlier. "a01" follows "a1" only because nothing else differs. The 30-digit runs
    // exceed 64-bit integers. In the last case, reading the Arabic digits as 9 and 10 would give
    // -1, but comparing code units gives 1.
    const Case cases[] = {
        { "both empty", u"", u"", 0 },
        { "empty first", u"", u"0", -1 },
        { "empty before a letter", u"", u"a", -1 },
        { "same name", u"IMG_10.jpg", u"IMG_10.jpg", 0 },
        { "one digit before two", u"IMG_9.jpg", u"IMG_10.jpg", -1 },
        { "digits at the start", u"9 a", u"10 a", -1 },
        { "digits at the end", u"a10", u"a9", 1 },
        { "prefix ends inside a run", u"IMG_19", u"IMG_1000", -1 },
        { "shared digits then longer", u"a12", u"a123", -1 },
        { "same length digit by digit", u"a129", u"a130", -1 },
        { "leading zeros do not count", u"IMG_010", u"IMG_9", 1 },
        { "equal numbers go on", u"a01b", u"a1c", -1 },
        { "equal numbers: fewer zeros first", u"a01", u"a1", 1 },
        { "zeros break ties only after the rest", u"a01b", u"a1a", 1 },
        { "first differing zeros decide", u"a1b002", u"a01b2", -1 },
        { "all zeros equal zero", u"a000", u"a0", 1 },
        { "zero before one", u"a000", u"a1", -1 },
        { "case only: upper first by unit", u"A", u"a", -1 },
        { "without case first", u"a", u"B", -1 },
        { "without case before zeros", u"IMG_10", u"img_010", -1 },
        { "case decides last", u"img_10", u"IMG_10", 1 },
        { "digit before letter", u"a1", u"aa", -1 },
        { "digit after punctuation", u"a1", u"a-", 1 },
        { "number against a letter at the start", u"10", u"a", -1 },
        { "runs inside words", u"a1b2", u"a1b10", -1 },
        { "run after a run", u"a2b1", u"a1b10", 1 },
        { "30-digit runs", u"x123456789012345678901234567890", u"x123456789012345678901234567891", -1 },
        { "30 digits beyond 64 bits over 19", u"x999999999999999999", u"x100000000000000000000000000000", -1 },
        { "30 digits with zeros in front", u"x000000000000000000000000000001", u"x2", -1 },
        { "Korean then number", u"사진 2", u"사진 10", -1 },
        { "Korean after Latin", u"사진", u"photo", 1 },
        { "non-ASCII digits are not numbers", u"a\u0669", u"a\u0661\u0660", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Results are exactly -1, 0 or 1, and swapping the names must flip the sign.
        EXPECT_EQ(StrCmpLogicalW(c.a, c.b), c.sign);
        EXPECT_EQ(StrCmpLogicalW(c.b, c.a), -c.sign);
        // The lowered form agrees, leaving case-only differences to the caller.
        const int folded = win32::CompareLogicalFolded(Lowered(c.a), Lowered(c.b));
        // Leading zeros still count in the folded comparison, so a result of 0 is allowed only
        // when the lowered names are identical.
        if (folded != 0)
            EXPECT_EQ(folded, c.sign);
        else
            EXPECT_EQ(Lowered(c.a), Lowered(c.b));
    }
    // A null name is ordered like an empty one.
    EXPECT_EQ(StrCmpLogicalW(nullptr, u""), 0);
    EXPECT_EQ(StrCmpLogicalW(nullptr, u"a"), -1);
}

// A sort needs a total order: every pair answers consistently and no three names go round.
TEST(ShellNames, LogicalOrderIsATotalOrder)
{
    // The list mixes names that differ only in zeros, only in case or in both, where the
    // tie-breaking layers could contradict each other.
    const std::u16string names[] = { u"", u"0", u"00", u"1", u"01", u"a", u"A", u"a0", u"a00", u"a1", u"a01", u"A01",
        u"a1b", u"a01a", u"a1a", u"a10", u"a9", u"a-", u"b", u"10a", u"9z", u"사진 2", u"사진 010" };
    for (const auto& a : names)
        for (const auto& b : names) {
            const int ab = StrCmpLogicalW(a.c_str(), b.c_str());
            EXPECT_EQ(ab, -StrCmpLogicalW(b.c_str(), a.c_str()));
            // Only identical names may compare equal, so the sorted order of distinct names does
            // not depend on their starting order.
            EXPECT_EQ(ab == 0, a == b);
            for (const auto& c : names) {
                // If a comes before b and b before c, then a must come before c.
                if (ab < 0 && StrCmpLogicalW(b.c_str(), c.c_str()) < 0) {
                    EXPECT_LT(StrCmpLogicalW(a.c_str(), c.c_str()), 0)
                        << win32::ToUtf8(a) << " " << win32::ToUtf8(b) << " " << win32::ToUtf8(c);
                }
            }
        }
}
