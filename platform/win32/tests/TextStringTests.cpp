/*
 * Checks UTF-16 text handling against Windows results: linguistic and ordinal comparison, case
 * mapping, the wide C runtime functions, the StringCch and StringCb families, and the generic-text
 * names. Ordering and parsing are checked through tables of inputs and expected results, while the
 * copying tests reuse small buffers in sequence, so there the order of the calls matters. Two
 * failure styles recur and must not be confused: the _s functions empty the destination when the
 * text is too long, whereas the StrSafe functions keep the part that fits.
 */
#include "stringapiset.h"
#include "strsafe.h"
#include "tchar.h"
#include "winstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tables depend only on its sign and not on its
// size.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(TextCompare, FileNameOrdering)
{
    // Each row holds the expected sign for both functions. They differ where case is the only
    // difference: the case-sensitive one still picks an order, the other gives 0.
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int lstrcmp;
        int lstrcmpi;
    } cases[] = {
        { u"a.jpg", u"B.jpg", -1, -1 },
        { u"B.jpg", u"a.jpg", 1, 1 },
        { u"abc", u"ABC", -1, 0 }, // lower before upper on a tie
        { u"Abc", u"abD", -1, -1 }, // case only breaks ties
        { u"ab", u"a-b", -1, -1 }, // hyphen set aside first, then orders
        { u"a-b", u"ab", 1, 1 },
        { u"a-b", u"ac", -1, -1 }, // near-equal to "ab", so before "ac"
        { u"coop", u"co-op", -1, -1 },
        { u"it's", u"its", 1, 1 },
        { u"file10", u"file9", -1, -1 }, // plain, not numeric
        { u"file_1", u"file1", -1, -1 }, // punctuation before digits
        { u"file1", u"filea", -1, -1 }, // digits before letters
        { u"a b", u"a_b", -1, -1 },
        { u"사진", u"photo", 1, 1 }, // Hangul after Latin letters
        { u"가", u"나", -1, -1 },
        { u"", u"a", -1, -1 },
        { u"same", u"same", 0, 0 },
        { u"ÄBC", u"äbc", 1, 0 },
        { u"ΣΟΦΙΑ", u"σοφια", 1, 0 },
        { u"éa", u"eb", -1, -1 }, // accents only break ties
        { u"é", u"f", -1, -1 },
        { u"résumé", u"resume", 1, 1 },
        { u"Résumé", u"résumé", 1, 0 },
    };
    // The rows have no labels, so the pointer difference gives the row index for the failure
    // message.
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(lstrcmpW(c.a, c.b)), c.lstrcmp) << "lstrcmpW case " << (&c - cases);
        EXPECT_EQ(Sign(lstrcmpiW(c.a, c.b)), c.lstrcmpi) << "lstrcmpiW case " << (&c - cases);
        // The ordering is antisymmetric.
        EXPECT_EQ(Sign(lstrcmpW(c.b, c.a)), -c.lstrcmp) << "reversed case " << (&c - cases);
    }
}

TEST(TextCompare, SortsAFolderListing)
{
    // The expected order exercises several rules together: the underscore precedes digits, "10"
    // precedes "9" because '1' is below '9', and "A-1" sorts next to "a1" because its hyphen is
    // set aside at first.
    std::vector<std::u16string> names
        = { u"b.jpg", u"A-1.jpg", u"a.jpg", u"A.jpg", u"a1.jpg", u"_x.jpg", u"10.jpg", u"9.jpg" };
    // std::sort needs a strict ordering, hence the test for less than zero: equal names must
    // compare false both ways.
    std::sort(
        names.begin(), names.end(), [](const auto& x, const auto& y) { return lstrcmpW(x.c_str(), y.c_str()) < 0; });
    std::vector<std::u16string> want
        = { u"_x.jpg", u"10.jpg", u"9.jpg", u"a.jpg", u"A.jpg", u"a1.jpg", u"A-1.jpg", u"b.jpg" };
    EXPECT_EQ(names, want);
}

TEST(TextCompare, CompareStringFlagsAndResults)
{
    // A length of -1 means that the string is terminated. The results are the CSTR_ constants, not
    // negative, zero and positive, since 0 is reserved for failure.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"a", -1, u"b", -1), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"b", -1, u"a", -1), CSTR_GREATER_THAN);
    EXPECT_EQ(CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, u"Photo", -1, u"PHOTO", -1), CSTR_EQUAL);
    // Counted lengths compare only the given prefix.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"abcX", 3, u"abcY", 3), CSTR_EQUAL);
    // String sort: hyphen is an ordinary symbol, before letters.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, SORT_STRINGSORT, u"a-c", -1, u"ab", -1), CSTR_LESS_THAN);
    // The same pair as above without the flag: the hyphen is set aside, so "ac" is compared with
    // "ab" and the result turns round.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"a-c", -1, u"ab", -1), CSTR_GREATER_THAN);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORESYMBOLS, u"a.b", -1, u"ab", -1), CSTR_EQUAL);
    // The accent counts for nothing with this flag. Without it, as in the next line, the accent
    // breaks the tie and the accented word comes second.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORENONSPACE, u"Café", -1, u"Cafe", -1), CSTR_EQUAL);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"Café", -1, u"Cafe", -1), CSTR_GREATER_THAN);

    // Clearing the error first makes sure that the code checked below comes from this call and not
    // from an earlier one.
    SetLastError(0);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0x40000000, u"a", -1, u"a", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    // No reset is needed here, because the code expected now differs from the one just left
    // behind.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, -1, u"a", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Ordinal comparison goes by code unit: 'B' is 0x42 and 'a' is 0x61, so B comes first, the
    // reverse of the linguistic order. A string that is a prefix of the other one is the lesser.
    EXPECT_EQ(CompareStringOrdinal(u"abc", -1, u"ABC", -1, TRUE), CSTR_EQUAL);
    EXPECT_EQ(CompareStringOrdinal(u"B", -1, u"a", -1, FALSE), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringOrdinal(u"ab", -1, u"abc", -1, FALSE), CSTR_LESS_THAN);
}

TEST(TextCompare, NullPointersOrderFirst)
{
    // Null equals null, and it ranks below even the empty string, so a sort over names with
    // missing entries still has a definite order.
    EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
    EXPECT_LT(lstrcmpW(nullptr, u""), 0);
    EXPECT_GT(lstrcmpiW(u"", nullptr), 0);
}

TEST(TextCase, MapsTheWholeBmp)
{
    // The pairs reach beyond ASCII into accented Latin, Greek, Cyrillic and full-width letters,
    // and each is checked in both directions.
    struct Case {
        char16_t upper;
        char16_t lower;
    } cases[] = {
        { u'A', u'a' },
        { u'Z', u'z' },
        { u'À', u'à' },
        { u'Ω', u'ω' },
        { u'Ж', u'ж' },
        { u'Ａ', u'ａ' },
        { u'Ŝ', u'ŝ' },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(towlower(c.upper), c.lower) << int(c.upper);
        EXPECT_EQ(towupper(c.lower), c.upper) << int(c.lower);
        EXPECT_TRUE(IsCharUpperW(c.upper));
        EXPECT_TRUE(IsCharLowerW(c.lower));
        EXPECT_TRUE(IsCharAlphaW(c.upper));
    }
    // No case: Hangul, digits, punctuation; surrogates stay as they are.
    for (char16_t ch : { u'한', u'1', u'-', char16_t(0xD800), char16_t(0xDC00) }) {
        // Changing one half of a surrogate pair by itself would turn the pair into a different
        // character, so lone halves must come back unchanged.
        EXPECT_EQ(towlower(ch), ch);
        EXPECT_EQ(towupper(ch), ch);
    }
    // Being alphabetic doesn't imply having case: a Hangul syllable counts as a letter although
    // both mappings leave it alone.
    EXPECT_TRUE(IsCharAlphaW(u'한'));
    EXPECT_FALSE(IsCharAlphaW(u'1'));
    EXPECT_TRUE(IsCharAlphaNumericW(u'1'));

    char16_t text[] = u"Ärger MIT Ωmega 사진";
    // The count of 5 covers just the first word, so MIT and the capital omega must survive.
    // CharUpperW below has no count and runs to the terminator. Both change the array in place.
    CharLowerBuffW(text, 5);
    EXPECT_EQ(std::u16string(text), u"ärger MIT Ωmega 사진");
    CharUpperW(text);
    EXPECT_EQ(std::u16string(text), u"ÄRGER MIT ΩMEGA 사진");
    // One character in the pointer's low word.
    auto single = reinterpret_cast<uintptr_t>(CharLowerW(reinterpret_cast<LPWSTR>(uintptr_t(u'Q'))));
    EXPECT_EQ(single, uintptr_t(u'q'));

    EXPECT_EQ(_wcsicmp(u"ÄBC", u"äbc"), 0);
    // The underscore is 0x5F, between 'A' (0x41) and 'a' (0x61). Folding to upper case would put
    // it after the letter instead.
    EXPECT_LT(_wcsicmp(u"_", u"A"), 0); // compared as lower case, as the C runtime does
    // Three units match apart from case. The fourth, X against Y, differs, so raising the count to
    // 4 changes the answer.
    EXPECT_EQ(_wcsnicmp(u"abcX", u"ABCY", 3), 0);
    EXPECT_NE(_wcsnicmp(u"abcX", u"ABCY", 4), 0);

    // Four letters fill the array and leave no terminator, which is what the call has to detect
    // from the array size.
    char16_t small[4] = { u'A', u'B', u'C', u'D' };
    EXPECT_EQ(_wcslwr_s(small), EINVAL); // not terminated within its size
    char16_t fine[] = u"MiXeD";
    EXPECT_EQ(_wcsupr_s(fine), 0);
    EXPECT_EQ(std::u16string(fine), u"MIXED");
}

TEST(TextCrt, LengthsSearchesAndCompares)
{
    // The Hangul syllables take one unit each, so the backslashes are at 2 and 5, the file name
    // starts at 6, and the terminator is at 15.
    const char16_t* path = u"C:\\사진\\photo.jpg";
    EXPECT_EQ(wcslen(path), 15u);
    // The count stops the scan before the terminator is reached, so the result is the count
    // itself.
    EXPECT_EQ(wcsnlen(path, 4), 4u);
    EXPECT_EQ(wcschr(path, u'\\'), path + 2);
    EXPECT_EQ(wcsrchr(path, u'\\'), path + 5);
    EXPECT_EQ(wcsrchr(path, u'/'), nullptr);
    // The terminator counts as part of the string in this search, so looking for it gives the end
    // and not null.
    EXPECT_EQ(wcschr(path, u'\0'), path + 15);
    EXPECT_EQ(wcsstr(path, u"photo"), path + 6);
    EXPECT_EQ(wcsstr(path, u"Photo"), nullptr);
    // Finds the first unit that belongs to the set, whatever the order within the set: the
    // backslash at 2 comes before the dot.
    EXPECT_EQ(wcspbrk(path, u".\\"), path + 2);
    EXPECT_EQ(wcsspn(u"  \tx", u" \t"), 3u);
    EXPECT_EQ(wcscspn(u"abc,d", u",;"), 3u);
    EXPECT_LT(wcscmp(u"B", u"a"), 0); // code unit order
    EXPECT_GT(wcscmp(u"ab", u"a"), 0);
    EXPECT_EQ(wcsncmp(u"abX", u"abY", 2), 0);

    // Must be a writable array, because the tokenizer puts terminators over the separators it
    // finds.
    char16_t buf[] = u"a,b;;c";
    char16_t* ctx = nullptr;
    std::vector<std::u16string> tokens;
    // Only the first call passes the buffer. Later calls pass null and go on from ctx. The two
    // adjacent semicolons act as one separator, so no empty token appears.
    for (char16_t* t = wcstok_s(buf, u",;", &ctx); t; t = wcstok_s(nullptr, u",;", &ctx))
        tokens.emplace_back(t);
    EXPECT_EQ(tokens, (std::vector<std::u16string> { u"a", u"b", u"c" }));

    char16_t* dup = _wcsdup(u"copy");
    EXPECT_EQ(std::u16string(dup), u"copy");
    // The copy belongs to the caller and comes from the C heap, so free is what releases it.
    std::free(dup);
}

TEST(TextCrt, CharacterClassesAtTheirEdges)
{
    // Rows sit on both sides of each range limit: '/' and ':' enclose the digits, '@' comes just
    // before 'A', and G is the first letter that is no hex digit.
    const struct {
        char16_t ch;
        bool digit, xdigit, alpha, space;
    } cases[] = {
        { u'/', false, false, false, false },
        { u'0', true, true, false, false },
        { u'9', true, true, false, false },
        { u':', false, false, false, false },
        { u'@', false, false, false, false },
        { u'A', false, true, true, false },
        { u'F', false, true, true, false },
        { u'G', false, false, true, false },
        { u'f', false, true, true, false },
        { u'g', false, false, true, false },
        { u' ', false, false, false, true },
        { u'\t', false, false, false, true },
        { u'가', false, false, true, false },
    };
    for (const auto& c : cases) {
        // The classifiers promise only a non-zero value for true, so the result is turned into a
        // bool before it is compared.
        EXPECT_EQ(iswdigit(c.ch) != 0, c.digit) << static_cast<int>(c.ch);
        EXPECT_EQ(iswxdigit(c.ch) != 0, c.xdigit) << static_cast<int>(c.ch);
        EXPECT_EQ(iswalpha(c.ch) != 0, c.alpha) << static_cast<int>(c.ch);
        EXPECT_EQ(iswspace(c.ch) != 0, c.space) << static_cast<int>(c.ch);
        EXPECT_EQ(iswalnum(c.ch) != 0, c.digit || c.alpha) << static_cast<int>(c.ch);
    }
}

TEST(TextCrt, BoundedCopies)
{
    char16_t buf[6];
    EXPECT_EQ(wcscpy_s(buf, u"abcde"), 0);
    EXPECT_EQ(std::u16string(buf), u"abcde");
    // Six letters need seven units with the terminator. The failed copy leaves an empty string and
    // not the five letters that would fit.
    EXPECT_EQ(wcscpy_s(buf, u"abcdef"), ERANGE);
    EXPECT_EQ(buf[0], 0);

    // Stopping at a requested count is success even though the source is longer. With _TRUNCATE
    // below, the cut is reported as STRUNCATE, which is neither 0 nor ERANGE.
    EXPECT_EQ(wcsncpy_s(buf, u"abcdefgh", 3), 0);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(wcsncpy_s(buf, u"abcdefgh", _TRUNCATE), STRUNCATE);
    EXPECT_EQ(std::u16string(buf), u"abcde");

    EXPECT_EQ(wcscpy_s(buf, u"ab"), 0);
    EXPECT_EQ(wcscat_s(buf, u"cd"), 0);
    EXPECT_EQ(std::u16string(buf), u"abcd");
    // The buffer holds "abcd", so two more letters would need seven units. The failure also wipes
    // the text that was there before.
    EXPECT_EQ(wcscat_s(buf, u"ef"), ERANGE);
    EXPECT_EQ(buf[0], 0);
    // The failed append emptied the buffer, so the starting text has to be set again.
    EXPECT_EQ(wcscpy_s(buf, u"ab"), 0);
    EXPECT_EQ(wcsncat_s(buf, u"cdefgh", _TRUNCATE), STRUNCATE);
    EXPECT_EQ(std::u16string(buf), u"abcde");

    // The last unit lies outside the count of 4 used below, and its 'x' shows whether a call
    // writes past that count.
    char16_t field[5] = { u'x', u'x', u'x', u'x', u'x' };
    wcsncpy(field, u"ab", 4);
    EXPECT_EQ(std::u16string(field, 5), std::u16string(u"ab\0\0x", 5)); // padded to count
    wcsncpy(field, u"abcdef", 4);
    EXPECT_EQ(field[3], u'd'); // and not terminated when the source fills the count
    EXPECT_EQ(field[4], u'x');

    char16_t dest[4];
    // The limit includes the terminator, so 4 leaves room for three letters. Success is shown by
    // the destination pointer being returned.
    EXPECT_EQ(lstrcpynW(dest, u"abcdef", 4), dest);
    EXPECT_EQ(std::u16string(dest), u"abc");
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenW(u"한글"), 2);
    char16_t joined[16];
    lstrcpyW(joined, u"ab");
    lstrcatW(joined, u"cd");
    EXPECT_EQ(std::u16string(joined), u"abcd");
    // Copies up to the terminator and no further.
    const char16_t source[] = u"ab\0Z";
    // The filler shows where the copy stops: the units after the terminator must still be 'x', and
    // the 'Z' hidden behind it in the source must not arrive.
    char16_t copy[] = u"xxxxx";
    EXPECT_EQ(lstrcpyW(copy, source), copy);
    EXPECT_EQ(std::u16string(copy, 5), std::u16string(u"ab\0xx", 5));
}

TEST(TextCrt, ParsesNumbersWithWindowsSizes)
{
    // The consumed count includes leading blanks and the sign, so "  42xyz" gives 4. When no
    // number is found it is 0, because the end pointer goes back to the start of the text. The
    // ideographic space counts as a blank too.
    struct Case {
        const char16_t* text;
        long long want;
        size_t consumed;
    } longCases[] = {
        { u"  42xyz", 42, 4 },
        { u"-17", -17, 3 },
        { u"+8", 8, 2 },
        { u"2147483648", 2147483647, 10 }, // LONG is 32-bit: clamps
        { u"-2147483649", -2147483647LL - 1, 11 },
        { u"abc", 0, 0 },
        { u"", 0, 0 },
        { u"\u3000 7", 7, 3 },
    };
    for (const auto& c : longCases) {
        char16_t* end = nullptr;
        EXPECT_EQ(wcstol(c.text, &end, 10), c.want) << (&c - longCases);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.consumed) << (&c - longCases);
    }
    char16_t* end = nullptr;
    EXPECT_EQ(wcstol(u"0x1F", &end, 16), 31);
    // Base 0 takes the base from the prefix: 0x means hex and a leading 0 means octal, so "017" is
    // 8 + 7 = 15.
    EXPECT_EQ(wcstol(u"0x1F", &end, 0), 31);
    EXPECT_EQ(wcstol(u"017", &end, 0), 15);
    // In base 36 the letter z is worth 35, the highest digit there is.
    EXPECT_EQ(wcstol(u"zz", &end, 36), 35 * 36 + 35);
    EXPECT_EQ(wcstoul(u"4294967295", &end, 10), 4294967295u);
    // A successful call doesn't reset errno, so it has to be cleared before a check that looks for
    // ERANGE.
    errno = 0;
    EXPECT_EQ(wcstoul(u"4294967296", &end, 10), 4294967295u);
    EXPECT_EQ(errno, ERANGE);
    // A minus sign is accepted and the value is negated in 32 unsigned bits, which makes -1 the
    // largest value.
    EXPECT_EQ(wcstoul(u"-1", &end, 10), 4294967295u);

    EXPECT_EQ(_wtoi(u" -123abc"), -123);
    // Too large a number stops at the limit of the type instead of wrapping round.
    EXPECT_EQ(_wtoi(u"99999999999"), INT_MAX);
    EXPECT_EQ(_wtol(u"12"), 12);
    EXPECT_EQ(_wtoi64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(_wtoi64(u"9223372036854775808"), INT64_MAX);
    EXPECT_EQ(_wcstoui64(u"18446744073709551615", nullptr, 10), UINT64_MAX);

    // Parsing includes the exponent, 3.25 times 100, and leaves the end pointer at the first
    // letter that can't belong to the number.
    EXPECT_DOUBLE_EQ(wcstod(u" 3.25e2rest", &end), 325.0);
    EXPECT_EQ(std::u16string(end), u"rest");
    EXPECT_DOUBLE_EQ(_wtof(u"-0.5"), -0.5);
    EXPECT_EQ(wcstod(u"x", &end), 0.0);
}

TEST(TextCrt, NumbersToText)
{
    // Enough for 32 binary digits, a sign and the terminator.
    char16_t buf[34];
    EXPECT_EQ(_itow_s(-123, buf, 10), 0);
    EXPECT_EQ(std::u16string(buf), u"-123");
    // A minus sign appears only in base 10. In other bases the 32 bits are taken as unsigned, so
    // -1 becomes eight f digits.
    EXPECT_EQ(_itow_s(-1, buf, 16), 0);
    EXPECT_EQ(std::u16string(buf), u"ffffffff");
    EXPECT_EQ(_ultow_s(255, buf, 2), 0);
    EXPECT_EQ(std::u16string(buf), u"11111111");
    EXPECT_EQ(_i64tow_s(INT64_MIN, buf, 10), 0);
    EXPECT_EQ(std::u16string(buf), u"-9223372036854775808");
    EXPECT_EQ(_ui64tow_s(UINT64_MAX, buf, 34, 36), 0);
    EXPECT_EQ(std::u16string(buf), u"3w5e11264sgsf");

    // Holds three digits and the terminator: 1234 is refused and the buffer emptied, while 123
    // fits exactly.
    char16_t small[4];
    EXPECT_EQ(_itow_s(1234, small, 10), ERANGE);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(_itow_s(123, small, 10), 0);
    // A radix of 1 is outside the range from 2 to 36, and that is a different error from lack of
    // room.
    EXPECT_EQ(_itow_s(1, small, 1), EINVAL);
}

TEST(TextStrSafe, CutsTerminatesAndReports)
{
    // The order of the members matters. Braced initializers are evaluated from left to right, so
    // the call that gives got has filled the buffer before the same row copies it into text.
    struct Case {
        const char* what;
        HRESULT got;
        HRESULT want;
        std::u16string text;
        std::u16string wantText;
    };
    char16_t a[6], b[6], c[6], d[6], e[6], f[6], g[6], h[6], i[6];
    // The copy member of std::u16string adds no terminator, hence the explicit zero after it. Both
    // append rows need an existing string to start from.
    std::u16string(u"abc").copy(d, 3);
    d[3] = 0;
    std::u16string(u"abcd").copy(e, 4);
    e[4] = 0;
    Case cases[] = {
        { "copy fits", StringCchCopyW(a, 6, u"abcde"), S_OK, a, u"abcde" },
        { "copy cut", StringCchCopyW(b, 6, u"abcdefgh"), STRSAFE_E_INSUFFICIENT_BUFFER, b, u"abcde" },
        { "copy null source", StringCchCopyW(c, 6, nullptr), S_OK, c, u"" },
        { "cat cut", StringCchCatW(d, 6, u"xyz"), STRSAFE_E_INSUFFICIENT_BUFFER, d, u"abcxy" },
        { "cat fits", StringCchCatW(e, 6, u"x"), S_OK, e, u"abcdx" },
        { "copy n", StringCchCopyNW(f, 6, u"abcdef", 2), S_OK, f, u"ab" },
        { "printf cut", StringCchPrintfW(g, 6, u"%s-%d", u"사진", 12345), STRSAFE_E_INSUFFICIENT_BUFFER, g,
            u"사진-12" },
        { "copy one too many", StringCchCopyW(h, 6, u"abcdef"), STRSAFE_E_INSUFFICIENT_BUFFER, h, u"abcde" },
        { "printf fits exactly", StringCchPrintfW(i, 6, u"%s-%d", u"사진", 12), S_OK, i, u"사진-12" },
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.got, k.want) << k.what;
        EXPECT_EQ(k.text, k.wantText) << k.what;
    }
    // Callers may store or compare the number itself, so it is pinned here. The cast is needed
    // because the literal has its top bit set and doesn't fit a signed 32-bit value.
    EXPECT_EQ(STRSAFE_E_INSUFFICIENT_BUFFER, static_cast<HRESULT>(0x8007007A));

    char16_t exact[6];
    EXPECT_EQ(StringCchPrintfW(exact, 6, u"%05d", 7), S_OK);
    EXPECT_EQ(std::u16string(exact), u"00007");
    // Six digits and a terminator need seven units, so the final 7 is cut off and five zeros
    // remain.
    EXPECT_EQ(StringCchPrintfW(exact, 6, u"%06d", 7), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(exact), u"00000");
}

TEST(TextStrSafe, RefusesBadCapacities)
{
    char16_t buf[4] = { u'x', u'x', u'x', 0 };
    EXPECT_EQ(StringCchCopyW(buf, 0, u"a"), E_INVALIDARG);
    EXPECT_EQ(buf[0], u'x'); // nothing written with no room at all
    // The largest accepted capacity is STRSAFE_MAX_CCH. Anything above it is refused as a bad
    // argument, however short the text.
    EXPECT_EQ(StringCchCopyW(buf, STRSAFE_MAX_CCH + 1, u"a"), E_INVALIDARG);
    EXPECT_EQ(StringCchCatW(buf, 0, u"a"), E_INVALIDARG);
    EXPECT_EQ(StringCchPrintfW(buf, 0, u"a"), E_INVALIDARG);
    EXPECT_EQ(StringCchPrintfW(buf, size_t(1) << 40, u"a"), E_INVALIDARG);

    // With no terminator within the capacity there is no end to append to, so this is a bad
    // argument and not a lack of room.
    char16_t unterminated[3] = { u'a', u'b', u'c' };
    EXPECT_EQ(StringCchCatW(unterminated, 3, u"d"), E_INVALIDARG);

    // A value that no call here returns, so the check below proves that the length was written.
    size_t length = 99;
    EXPECT_EQ(StringCchLengthW(u"abc", 10, &length), S_OK);
    EXPECT_EQ(length, 3u);
    // The limit has to cover the terminator as well: three letters need 4. On failure the length
    // is set to 0 and doesn't keep the 3 from before.
    EXPECT_EQ(StringCchLengthW(u"abc", 3, &length), E_INVALIDARG);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(StringCchLengthW(nullptr, 3, &length), E_INVALIDARG);
    EXPECT_EQ(StringCchLengthW(u"abc", STRSAFE_MAX_CCH + 1, &length), E_INVALIDARG);
}

TEST(TextStrSafe, NarrowAndByteForms)
{
    char narrow[5];
    EXPECT_EQ(StringCchCopyA(narrow, 5, "abcdef"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(narrow, "abcd");
    EXPECT_EQ(StringCchPrintfA(narrow, 5, "%S", u"ok"), S_OK);
    EXPECT_STREQ(narrow, "ok");
    // Five units hold four characters, so after "ok" two of the three marks fit and are kept.
    EXPECT_EQ(StringCchCatA(narrow, 5, "!!!"), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(narrow, "ok!!");
    size_t length = 0;
    EXPECT_EQ(StringCchLengthA("abc", 4, &length), S_OK);
    EXPECT_EQ(length, 3u);

    char16_t path[MAX_PATH];
    // The Cb forms take sizes in bytes, so sizeof is right here, whereas it would claim twice the
    // room in a Cch call.
    EXPECT_EQ(StringCbCopyW(path, sizeof(path), u"/photos"), S_OK);
    EXPECT_EQ(StringCbCatW(path, sizeof(path), u"/a.jpg"), S_OK);
    EXPECT_EQ(std::u16string(path), u"/photos/a.jpg");
    EXPECT_EQ(StringCbLengthW(path, sizeof(path), &length), S_OK);
    // Thirteen characters of two bytes each, and the terminator isn't included.
    EXPECT_EQ(length, 26u);
    // Six bytes make three units, which leaves room for two of the four digits.
    char16_t tiny[3];
    EXPECT_EQ(StringCbPrintfW(tiny, sizeof(tiny), u"%d", 1234), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(tiny), u"12");
}

} // namespace

namespace {

// Shows that the generic names resolve to the UTF-16 functions: the buffer can be read back as a
// std::u16string. Unlike the tables above, the lstrcmp check expects exactly -1 and not just a
// negative value.
TEST(TextGenericNames, MapToTheWideFunctions)
{
    TCHAR buf[16];
    EXPECT_EQ(_tcscpy_s(buf, _T("Photo")), 0);
    EXPECT_EQ(_tcslen(buf), 5u);
    EXPECT_EQ(_tcsicmp(buf, _T("PHOTO")), 0);
    EXPECT_EQ(_ttoi(_T("42")), 42);
    EXPECT_EQ(_stprintf_s(buf, _T("%s-%d"), _T("a"), 1), 3);
    EXPECT_EQ(lstrcmp(_T("a.jpg"), _T("B.jpg")), -1);
    EXPECT_EQ(lstrlen(buf), 3);
    // The capacity passed is 4 although the array holds 16, and the passed value decides where the
    // text is cut.
    EXPECT_EQ(StringCchPrintf(buf, 4, _T("%d"), 12345), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buf), u"123");
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, _T("x"), -1, _T("X"), -1), CSTR_EQUAL);
}

} // namespace
