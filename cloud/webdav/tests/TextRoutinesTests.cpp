// The drive client's text routines: how request paths and form values are percent-encoded,
// the two path forms commands write, and conversions that refuse bad input instead of
// handing on part of it.

#include "webdav/util/TextRoutines.h"

#include "winerror.h"

#include <gtest/gtest.h>

namespace webdav {
namespace {

TEST(TextRoutines, PercentEncodingKeepsOnlyLettersDigitsBarAndQuestionMark)
{
    struct Case {
        const char* name;
        std::u16string text;
        std::string encoded;
    };
    // The Korean character is three bytes in UTF-8 and so becomes nine characters. The last row
    // takes the neighbours of the kept ranges: @ and [ around A to Z, the backquote and { around a
    // to z, / and : around 0 to 9. A range check that is off by one fails there.
    const Case cases[] = {
        { "a single slash", u"/", "%2F" },
        { "a path with a blank and a dot", u"/My Photos/a.jpg", "%2FMy%20Photos%2Fa%2Ejpg" },
        { "bar and question mark stay", u"1|x?y", "1|x?y" },
        { "hyphen, underscore, tilde and percent are escaped", u"a-b_c~%", "a%2Db%5Fc%7E%25" },
        { "each byte of a Korean character on its own", u"사", "%EC%82%AC" },
        { "letters at both ends of the ranges", u"AZaz09", "AZaz09" },
        { "the bytes just outside the ranges", u"@[`{/:", "%40%5B%60%7B%2F%3A" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with other text to show that the output is replaced and not appended to.
        std::string out = "old";
        ASSERT_TRUE(UrlEncodeUtf8(c.text, out));
        EXPECT_EQ(out, c.encoded);
    }
}

TEST(TextRoutines, EncodingAnEmptyTextFailsAndLeavesTheOutput)
{
    std::string out = "kept";
    // Cleared first, so the code read afterwards must come from this call.
    SetLastError(0);
    EXPECT_FALSE(UrlEncodeUtf8(u"", out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(out, "kept");
}

TEST(TextRoutines, PercentEncodeAnswersTheSizeWithItsTerminator)
{
    // Eight plain bytes: written unchanged, nine bytes needed.
    char buffer[16] = "xxxxxxxxxxxxxxx";
    // A null buffer only asks for the size. The second call gives the same answer and writes the
    // text.
    EXPECT_EQ(PercentEncode("ab12|?Zz", nullptr), 9u);
    EXPECT_EQ(PercentEncode("ab12|?Zz", buffer), 9u);
    EXPECT_STREQ(buffer, "ab12|?Zz");
    // Each escaped byte takes two more.
    EXPECT_EQ(PercentEncode("a b", nullptr), 6u);
    // Three bytes, two more for the escaped blank and one for the terminator make six.
    EXPECT_EQ(PercentEncode("a b", buffer), 6u);
    EXPECT_STREQ(buffer, "a%20b");
    // Nothing to encode: nothing needed, nothing written.
    buffer[0] = 'q';
    // The size is 0 here and not 1: an empty text does not even get a terminator, as the untouched
    // q shows.
    EXPECT_EQ(PercentEncode("", buffer), 0u);
    EXPECT_EQ(buffer[0], 'q');
}

TEST(TextRoutines, ItemAndFolderForms)
{
    struct Case {
        std::u16string text;
        std::u16string item;
        std::u16string folder;
    };
    // The item form adds a missing leading slash and leaves the end alone. The folder form also
    // makes sure of a trailing slash. An empty text gives a single slash in both, not two.
    const Case cases[] = {
        { u"", u"/", u"/" },
        { u"a", u"/a", u"/a/" },
        { u"photos", u"/photos", u"/photos/" },
        { u"/photos/", u"/photos/", u"/photos/" },
        { u"photos/a.jpg", u"/photos/a.jpg", u"/photos/a.jpg/" },
        { u"/x", u"/x", u"/x/" },
    };
    for (const Case& c : cases) {
        // Narrowing each char16_t to a char is good enough for the trace because these texts are
        // all ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(ItemForm(c.text), c.item);
        EXPECT_EQ(FolderForm(c.text), c.folder);
        EXPECT_EQ(PathForm(c.text, false), c.item);
        EXPECT_EQ(PathForm(c.text, true), c.folder);
    }
    EXPECT_EQ(EnsureTrailingChar(u"", u'\\'), u"\\");
    EXPECT_EQ(EnsureTrailingChar(u"a\\", u'\\'), u"a\\");
}

TEST(TextRoutines, BadUtf8GivesNothingRatherThanAPart)
{
    // 0x80 is a continuation byte with no lead byte before it. The good "ab" ahead of it is
    // dropped too. The literal is split because a hex escape would otherwise take the c and d as
    // further digits.
    EXPECT_EQ(Utf8ToUtf16("ab\x80" "cd"), u"");
    EXPECT_EQ(Utf8ToUtf16(static_cast<const char*>(nullptr)), u"");
    EXPECT_EQ(Utf8ToUtf16(""), u"");
    EXPECT_EQ(Utf8ToUtf16("\xEC\x82\xAC" "a"), u"사a");
    EXPECT_EQ(Utf16ToUtf8(u"사a"), "\xEC\x82\xAC" "a");
    EXPECT_EQ(Utf16ToUtf8(u""), "");
}

TEST(TextRoutines, TheSystemCodePageTextsGoBothWays)
{
    // Each Korean character is two bytes in the expected text and the a is one. The literal is
    // split so that the a does not become part of the escape before it.
    EXPECT_EQ(Utf16ToAnsi(u"사진a"), "\xBB\xE7\xC1\xF8" "a");
    EXPECT_EQ(AnsiToUtf16("\xBB\xE7\xC1\xF8" "a"), u"사진a");
    EXPECT_EQ(Utf16ToAnsi(u"xก"), "x?") << "a character the code page lacks";
    EXPECT_EQ(Utf8ToAnsi("\xEC\x82\xAC"), "\xBB\xE7");
    EXPECT_EQ(Utf16ToAnsi(u""), "");
    EXPECT_EQ(AnsiToUtf16(""), u"");
}

// The search resumes behind the inserted text. With x replaced by xx, two characters become four,
// while searching the inserted text again would find a new x each time and not end.
TEST(TextRoutines, ReplaceAllGoesOnAfterWhatItInserted)
{
    EXPECT_EQ(ReplaceAll(std::string("a/b/c"), "/", "\\"), "a\\b\\c");
    // A replacement holding the searched text is not replaced again.
    EXPECT_EQ(ReplaceAll(std::string("xx"), "x", "xx"), "xxxx");
    EXPECT_EQ(ReplaceAll(std::u16string(u"a.b.c"), u".", u"%2E"), u"a%2Eb%2Ec");
    // Nothing searched: the text stays.
    EXPECT_EQ(ReplaceAll(std::string("abc"), "", "z"), "abc");
}

TEST(TextRoutines, TruncatedKeepsRoomForTheTerminator)
{
    // The limit counts the terminator, so 4 leaves room for three characters: "abc" just fits and
    // "abcd" loses its last one. A limit of 0 gives an empty text.
    EXPECT_EQ(Truncated(u"abcdef", 4), u"abc");
    EXPECT_EQ(Truncated(u"abc", 4), u"abc");
    EXPECT_EQ(Truncated(u"abcd", 4), u"abc");
    EXPECT_EQ(Truncated(u"abc", 0), u"");
}

} // namespace
} // namespace webdav
