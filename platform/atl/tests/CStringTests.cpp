/*
 * Checks the wide and narrow string classes through construction, comparison, slicing, searching,
 * editing, formatting, tokenizing and direct buffer access. Wide results are mostly turned into
 * std::u16string by S before they are compared. Where many inputs share one call pattern, a table
 * holds the cases and a loop compares them. Tests that edit one string run in order, each step
 * starting from the text the previous one left.
 */
#include "atlstr.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Copies by GetLength, not up to the terminator, so a wrong stored length shows up as a mismatch.
std::u16string S(const CString& s)
{
    return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

TEST(CString, ConstructsFromBothWidths)
{
    CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(CString(static_cast<LPCWSTR>(nullptr)).GetLength(), 0);

    CString wide(u"사진");
    EXPECT_EQ(wide.GetLength(), 2);

    // Narrow text is in the ANSI code page.
    CString fromNarrow("\xBB\xE7\xC1\xF8 ok");
    // The four high bytes become two syllables, so the expected text is five characters long.
    EXPECT_EQ(S(fromNarrow), u"사진 ok");
    CStringA narrow(u"한글");
    EXPECT_EQ(std::string(narrow.GetString()), "\xC7\xD1\xB1\xDB");
    CString back(narrow);
    EXPECT_EQ(S(back), u"한글");

    EXPECT_EQ(S(CString(u'x', 3)), u"xxx");
    std::u16string standard = u"std";
    CString fromStd = standard;
    EXPECT_EQ(S(fromStd), u"std");
    EXPECT_EQ(S(CString(u"abcdef", 3)), u"abc");

    CString assigned;
    assigned = "abc";
    EXPECT_EQ(S(assigned), u"abc");
    assigned = u'z';
    EXPECT_EQ(S(assigned), u"z");
}

TEST(CString, ConcatenatesAndCompares)
{
    CString a(u"Photo");
    CString b = a + u"_" + CString(u"01") + u'.' + u"jpg";
    EXPECT_EQ(b, u"Photo_01.jpg");
    EXPECT_TRUE(u"Photo_01.jpg" == b);
    b += u"!";
    b += CString(u"?");
    b += u'#';
    EXPECT_EQ(S(b), u"Photo_01.jpg!?#");

    EXPECT_TRUE(CString(u"B") < CString(u"a")); // code unit order, as ATL
    EXPECT_TRUE(CString(u"a") < u"b");
    EXPECT_TRUE(CString(u"a") != u"A");
    EXPECT_EQ(CString(u"abc").Compare(u"abd"), -1);
    EXPECT_EQ(CString(u"Abc").CompareNoCase(u"aBC"), 0);
    // Collation follows language order: 'B' is 0x42 and 'a' is 0x61, so code unit order would put
    // B.jpg first.
    EXPECT_LT(CString(u"a.jpg").Collate(u"B.jpg"), 0);
    EXPECT_EQ(CString(u"ÄB").CollateNoCase(u"äb"), 0);

    std::set<CString> ordered = { u"b", u"a", u"c" };
    EXPECT_EQ(S(*ordered.begin()), u"a");
    std::unordered_set<CString> hashed = { u"x", u"y", u"x" };
    EXPECT_EQ(hashed.size(), 2u);
    EXPECT_EQ(std::hash<CString>()(CString(u"k")), std::hash<CString>()(CString(u"k")));
}

TEST(CString, ConvertsToPointer)
{
    CString s(u"path");
    LPCWSTR p = s;
    EXPECT_EQ(std::u16string(p), u"path");
    EXPECT_EQ(wcslen(s), 4u);
    // A size_t index and an int index must both resolve, although the string also converts to a
    // pointer that could be subscripted.
    size_t i = 1;
    EXPECT_EQ(s[i], u'a');
    EXPECT_EQ(s[2], u't');
    EXPECT_EQ(s.GetAt(3), u'h');
    s.SetAt(0, u'b');
    EXPECT_EQ(S(s), u"bath");
}

TEST(CString, Substrings)
{
    CString s(u"0123456789");
    // Out-of-range arguments are clamped, not rejected: Mid(8, 5) has two characters left and
    // gives 89, Mid(-2, 3) starts at 0 and still takes 3, and a negative count takes none. The
    // Span calls stop at the first character outside or inside the set.
    struct Case {
        CString got;
        std::u16string want;
    } cases[] = {
        { s.Mid(3), u"3456789" },
        { s.Mid(3, 2), u"34" },
        { s.Mid(8, 5), u"89" },
        { s.Mid(12, 2), u"" },
        { s.Mid(-2, 3), u"012" },
        { s.Mid(2, -1), u"" },
        { s.Left(3), u"012" },
        { s.Left(20), u"0123456789" },
        { s.Left(-1), u"" },
        { s.Right(3), u"789" },
        { s.Right(20), u"0123456789" },
        { CString(u"aabbcc").SpanIncluding(u"ab"), u"aabb" },
        { CString(u"abc;def").SpanExcluding(u";,"), u"abc" },
        { CString(u"abc").SpanExcluding(u";"), u"abc" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.got), c.want) << (&c - cases);
}

TEST(CString, Finds)
{
    // Backslashes are at 2 and 5 and dots at 7 and 9, counting each Hangul syllable as one
    // character.
    CString s(u"C:\\사진\\a.b.jpg");
    EXPECT_EQ(s.Find(u'\\'), 2);
    EXPECT_EQ(s.Find(u'\\', 3), 5);
    EXPECT_EQ(s.Find(u'\\', 100), -1);
    EXPECT_EQ(s.Find(u"사진"), 3);
    EXPECT_EQ(s.Find(u".", 8), 9);
    EXPECT_EQ(s.Find(u"zz"), -1);
    EXPECT_EQ(s.ReverseFind(u'.'), 9);
    EXPECT_EQ(s.ReverseFind(u'/'), -1);
    EXPECT_EQ(s.FindOneOf(u"./"), 7);
    EXPECT_EQ(s.FindOneOf(u"xyz"), -1);
}

TEST(CString, Replaces)
{
    // Replace returns the number of replacements and goes on after the inserted text: aXa with a
    // to aa gives aaXaa and 2, where searching the new text again would not end. An empty search
    // text matches nothing.
    struct Case {
        std::u16string text;
        std::u16string from;
        std::u16string to;
        int count;
        std::u16string want;
    } cases[] = {
        { u"C:\\a\\b", u"\\", u"/", 2, u"C:/a/b" },
        { u"aaa", u"aa", u"b", 1, u"ba" }, // overlapping matches: left to right, no overlap
        { u"aaaa", u"aa", u"b", 2, u"bb" },
        { u"aXa", u"a", u"aa", 2, u"aaXaa" }, // replacement holding the search text
        { u"%MAIN%/x/%MAIN%", u"%MAIN%", u"", 2, u"/x/" },
        { u"none", u"zz", u"y", 0, u"none" },
        { u"abc", u"", u"y", 0, u"abc" },
    };
    for (const auto& c : cases) {
        CString s(c.text.c_str());
        EXPECT_EQ(s.Replace(c.from.c_str(), c.to.c_str()), c.count) << S(s).size();
        EXPECT_EQ(S(s), c.want);
    }
    CString s(u"a-b-c");
    EXPECT_EQ(s.Replace(u'-', u'+'), 2);
    EXPECT_EQ(S(s), u"a+b+c");
    EXPECT_EQ(s.Replace(u'+', u'+'), 0);
    // Search text taken from the string itself.
    CString self(u"abab");
    EXPECT_EQ(self.Replace(self.Mid(0, 2), u"x"), 2);
    EXPECT_EQ(S(self), u"xx");
}

TEST(CString, EditsInPlace)
{
    CString s(u"a,b,,c");
    EXPECT_EQ(s.Remove(u','), 3);
    EXPECT_EQ(S(s), u"abc");
    EXPECT_EQ(s.Insert(1, u'X'), 4);
    // Insert clamps its index: 100 appends at the end and -5 puts the text in front. Insert and
    // Delete both return the new length.
    EXPECT_EQ(s.Insert(100, u"END"), 7);
    EXPECT_EQ(s.Insert(-5, u"<"), 8);
    EXPECT_EQ(S(s), u"<aXbcEND");
    EXPECT_EQ(s.Delete(2), 7);
    // From index 4 only END is left, so a count of 100 removes just that; index 10 is past the end
    // and changes nothing.
    EXPECT_EQ(s.Delete(4, 100), 4);
    EXPECT_EQ(s.Delete(10, 1), 4);
    EXPECT_EQ(S(s), u"<abc");

    CString mixed(u"Ärger Ω 사진 ABC");
    EXPECT_EQ(S(mixed.MakeLower()), u"ärger ω 사진 abc");
    EXPECT_EQ(S(mixed.MakeUpper()), u"ÄRGER Ω 사진 ABC");
    EXPECT_EQ(S(CString(u"abc").MakeReverse()), u"cba");

    // Narrow: second bytes of double-byte characters are left alone (0x5A is 'Z').
    CStringA ansi("AB\xB0\x5A");
    ansi.MakeLower();
    EXPECT_EQ(std::string(ansi.GetString()), "ab\xB0\x5A");
}

TEST(CString, Trims)
{
    // Without an argument, trimming takes white space, which includes the ideographic space
    // U+3000. A string argument is a set of characters, not a word to match.
    struct Case {
        CString got;
        std::u16string want;
    } cases[] = {
        { CString(u" \t x y \r\n").Trim(), u"x y" },
        { CString(u"\u3000전각\u3000").Trim(), u"전각" },
        { CString(u"  x ").TrimLeft(), u"x " },
        { CString(u"  x ").TrimRight(), u"  x" },
        { CString(u"xxaxx").Trim(u'x'), u"a" },
        { CString(u"\\path\\/").TrimRight(u"\\/"), u"\\path" },
        { CString(u"--a-").TrimLeft(u'-'), u"a-" },
        { CString(u"    ").Trim(), u"" },
        { CString(u"xxx").Trim(u'x'), u"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.got), c.want) << (&c - cases);
}

TEST(CString, TokenizeLoop)
{
    struct Case {
        const char16_t* text;
        const char16_t* delimiters;
        std::vector<std::u16string> want;
    } cases[] = {
        { u"a;b;;c;", u";", { u"a", u"b", u"c" } }, { u";;lead", u";", { u"lead" } },
        { u"x, y,z", u", ", { u"x", u"y", u"z" } }, { u";;;", u";", {} }, { u"", u";", {} },
        { u"whole", u"", { u"whole" } }, // no delimiters: one token, and the loop ends
    };
    for (const auto& c : cases) {
        CString s(c.text);
        std::vector<std::u16string> got;
        int pos = 0;
        CString token = s.Tokenize(c.delimiters, pos);
        // Tokenize reports the end by setting pos to -1, not by an empty token, so the loop tests
        // pos before keeping a token. The guard stops it after 100 rounds if pos never gets there.
        int guard = 0;
        while (pos != -1 && guard++ < 100) {
            got.push_back(S(token));
            token = s.Tokenize(c.delimiters, pos);
        }
        EXPECT_EQ(got, c.want) << std::u16string(c.text).size();
    }
}

TEST(CString, BufferAccess)
{
    CString s;
    LPWSTR buf = s.GetBuffer(MAX_PATH);
    const char16_t text[] = u"/home/사진";
    // std::end of the array includes its terminator, which ReleaseBuffer without an argument needs
    // to find the length.
    std::copy(std::begin(text), std::end(text), buf);
    s.ReleaseBuffer();
    EXPECT_EQ(S(s), u"/home/사진");
    EXPECT_EQ(s.GetLength(), 8);

    buf = s.GetBuffer();
    buf[1] = u'H';
    s.ReleaseBuffer(3);
    EXPECT_EQ(S(s), u"/Ho");

    // Sets the length to 5 first; the two writes then fill indexes 3 and 4 after /Ho.
    buf = s.GetBufferSetLength(5);
    buf[3] = u'm';
    buf[4] = u'e';
    s.ReleaseBuffer();
    EXPECT_EQ(S(s), u"/Home");

    // A buffer written to its last slot without a terminator keeps its full length.
    buf = s.GetBuffer(4);
    EXPECT_EQ(s.GetLength(), 5);
    s.ReleaseBuffer(-1);
    EXPECT_EQ(S(s), u"/Home");

    // Growing keeps the text.
    buf = s.GetBuffer(64);
    EXPECT_EQ(std::u16string(buf), u"/Home");
    s.ReleaseBuffer();
    EXPECT_EQ(S(s), u"/Home");
}

TEST(CString, Formats)
{
    CString name(u"사진.jpg");
    CString s;
    s.Format(u"%s (%d)", static_cast<LPCWSTR>(name), 3);
    EXPECT_EQ(S(s), u"사진.jpg (3)");
    // Without the cast the string is passed as its text too.
    s.Format(u"[%s|%5s]", name, CString(u"ab"));
    EXPECT_EQ(S(s), u"[사진.jpg|   ab]");
    // 1LL << 40 does not fit in 32 bits, so it needs the 64-bit %I64d. In a wide format %S takes
    // narrow text; in the narrow format further down it takes wide text.
    s.AppendFormat(u" %I64d %S", 1LL << 40, "narrow");
    EXPECT_EQ(S(s), u"[사진.jpg|   ab] 1099511627776 narrow");
    // The string may format itself.
    s.Format(u"<%s>", s.GetString());
    // The argument points at the very text being replaced, so the result has to be complete before
    // the old text goes.
    EXPECT_EQ(S(s), u"<[사진.jpg|   ab] 1099511627776 narrow>");

    char16_t buffer[8] = u"buf";
    s.Format(u"%s/%s", buffer, u"lit");
    EXPECT_EQ(S(s), u"buf/lit");

    CStringA a;
    a.Format("%s=%S", "key", u"한");
    EXPECT_EQ(std::string(a.GetString()), "key=\xC7\xD1");
}

void FormatThroughVaList(CString& out, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    out.FormatV(format, args);
    va_end(args);
}

TEST(CString, FormatV)
{
    CString s(u"old");
    FormatThroughVaList(s, u"%d-%s", 7, u"x");
    EXPECT_EQ(S(s), u"7-x");
}

TEST(CString, EmptyTruncateAppend)
{
    CString s(u"abcdef");
    s.Truncate(3);
    EXPECT_EQ(S(s), u"abc");
    s.Append(u"xyz", 2);
    s.AppendChar(u'!');
    EXPECT_EQ(S(s), u"abcxy!");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    // An empty string still gives a pointer to a terminator, not null.
    EXPECT_EQ(s.GetString()[0], 0);
}

// No set of characters, or an empty one, trims nothing; no delimiters make the rest one token
// and leave the position at the end.
TEST(CString, NoCharactersToTrimOrSplitOn)
{
    EXPECT_EQ(S(CString(u"  x  ").TrimLeft(static_cast<LPCWSTR>(nullptr))), u"  x  ");
    EXPECT_EQ(S(CString(u"  x  ").TrimRight(static_cast<LPCWSTR>(nullptr))), u"  x  ");
    EXPECT_EQ(S(CString(u"--x--").TrimLeft(u"")), u"--x--");
    EXPECT_EQ(S(CString(u"--x--").TrimRight(u"")), u"--x--");
    for (LPCWSTR delimiters : { static_cast<LPCWSTR>(nullptr), u"" }) {
        const CString s(u"whole");
        // From index 2 the rest of whole is ole, and pos lands on 5, the length. Only the next
        // call, with nothing left, returns an empty token and sets pos to -1.
        int pos = 2;
        EXPECT_EQ(S(s.Tokenize(delimiters, pos)), u"ole");
        EXPECT_EQ(pos, 5);
        EXPECT_EQ(S(s.Tokenize(delimiters, pos)), u"");
        EXPECT_EQ(pos, -1);
    }
}

} // namespace
