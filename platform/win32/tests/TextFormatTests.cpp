/*
 * Runs the wide and narrow printf-style formatters and compares their output with strings written
 * by hand, mainly where the Windows rules differ from the usual C ones, such as %s being wide in a
 * wide format and %ld reading 32 bits. The conversion rules are kept in tables that are formatted
 * in full first and compared row by row afterwards. Separate tests cover pointers, %n and results
 * of several thousand characters. The last test turns to fixed buffers, where both the return
 * value and what is left in the buffer matter.
 */
#include "winstring.h"
#include "wformat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

using win32::FormatA;
using win32::FormatW;

// The result is already formatted when a row is built, so the label in what helps only with a
// wrong result, not with a crash while the table is being filled.
struct WideCase {
    const char* what;
    std::u16string got;
    std::u16string want;
};

struct NarrowCase {
    const char* what;
    std::string got;
    std::string want;
};

TEST(TextFormat, WideFormatsFollowWindowsRules)
{
    const char16_t wide[] = u"사진";
    const char narrow[] = "photo";
    const char hangulCp949[] = "\xBB\xE7\xC1\xF8"; // 사진 in the ANSI code page
    // The narrowing rows follow from keeping the low bits: 70000 - 65536 = 4464 for %hd, 32768
    // wraps to -32768, and 0x12345 keeps 0x2345 for %hx. With %hhx, 0x1234 keeps only 0x34.
    const WideCase cases[] = {
        { "%s is wide in a wide format", FormatW(u"[%s]", wide), u"[사진]" },
        { "%S is narrow in a wide format", FormatW(u"[%S]", narrow), u"[photo]" },
        { "%S converts through the ANSI code page", FormatW(u"[%S]", hangulCp949), u"[사진]" },
        { "%hs is always narrow", FormatW(u"[%hs]", narrow), u"[photo]" },
        { "%ls is always wide", FormatW(u"[%ls]", wide), u"[사진]" },
        { "%ws is always wide", FormatW(u"[%ws]", wide), u"[사진]" },
        { "%c is a wide character", FormatW(u"[%c]", u'한'), u"[한]" },
        { "%C is a narrow character", FormatW(u"[%C]", 'x'), u"[x]" },
        { "%hc is narrow", FormatW(u"[%hc]", 'y'), u"[y]" },
        { "%lc is wide", FormatW(u"[%lc]", u'글'), u"[글]" },
        { "null string", FormatW(u"[%s]", static_cast<const char16_t*>(nullptr)), u"[(null)]" },
        { "null narrow string", FormatW(u"[%S]", static_cast<const char*>(nullptr)), u"[(null)]" },
        { "string precision", FormatW(u"[%.1s]", wide), u"[사]" },
        { "string width", FormatW(u"[%5s|%-5s]", u"ab", u"cd"), u"[   ab|cd   ]" },
        { "narrow string precision reads no further", FormatW(u"[%.3S]", "abcdef"), u"[abc]" },
        { "integers", FormatW(u"%d %i %u %x %X %o", -5, 7, 3000000000u, 255, 255, 8), u"-5 7 3000000000 ff FF 10" },
        { "flags", FormatW(u"[%+d][% d][%05d][%-4d][%#x][%#o]", 5, 5, -42, 3, 255, 8),
            u"[+5][ 5][-0042][3   ][0xff][010]" },
        { "width and precision from arguments", FormatW(u"[%*d][%-*d][%.*f]", 4, 1, 3, 2, 2, 3.14159),
            u"[   1][2  ][3.14]" },
        { "negative width from an argument means left", FormatW(u"[%*d]", -3, 9), u"[9  ]" },
        { "integer precision", FormatW(u"[%.3d]", 7), u"[007]" },
        { "%ld is 32-bit", FormatW(u"%ld %lu", LONG(-1), ULONG(4294967295u)), u"-1 4294967295" },
        { "%I64d is 64-bit", FormatW(u"%I64d %I64u %I64x", INT64_MIN, UINT64_MAX, 0x123456789ABCull),
            u"-9223372036854775808 18446744073709551615 123456789abc" },
        { "%lld is 64-bit", FormatW(u"%lld", 1LL << 40), u"1099511627776" },
        { "%I32d is 32-bit", FormatW(u"%I32d|%d", -7, 8), u"-7|8" },
        { "%zu and %Iu are size_t", FormatW(u"%zu %Iu", size_t(1) << 33, size_t(5)), u"8589934592 5" },
        { "%hd and %hu narrow the value", FormatW(u"%hd %hu", 70000, -1), u"4464 65535" },
        { "%h at the edge of a short", FormatW(u"%hd %hd %hx %hu", 32767, 32768, 0x12345, 65536),
            u"32767 -32768 2345 0" },
        { "%hh narrows to a byte", FormatW(u"%hhd %hhd %hhu %hhx %hhu", 127, 128, 0x1FF, 0x1234, 256),
            u"127 -128 255 34 0" },
        // The upper halves of the next rows are there to be cut off: these sizes read 32 bits.
        { "%l reads 32 bits", FormatW(u"%lx %lu %ld", 0x100000001ull, 0x1FFFFFFFFull, 0x180000000ull),
            u"1 4294967295 -2147483648" },
        { "%I32 reads 32 bits", FormatW(u"%I32u %I32x", 0x100000002ull, 0x1FFFFFFFFull), u"2 ffffffff" },
        { "%ll and %I64 read 64 bits",
            FormatW(u"%llx %I64x %lld %I64d", 1ull << 32, 1ull << 32, -(1LL << 32), -(1LL << 32)),
            u"100000000 100000000 -4294967296 -4294967296" },
        { "%z, %I, %t and %j read 64 bits",
            FormatW(u"%zd %Id %td %jd %zx", -(1LL << 33), -(1LL << 33), -(1LL << 33), -(1LL << 33), size_t(1) << 32),
            u"-8589934592 -8589934592 -8589934592 -8589934592 100000000" },
        { "floats", FormatW(u"%f %.2f %e %E %g %G", 1.5, 2.346, 12345.678, 0.00012, 0.0001, 1e20),
            u"1.500000 2.35 1.234568e+04 1.200000E-04 0.0001 1E+20" },
        { "float width and flags", FormatW(u"[%8.3f][%-8.1f][%+.0f]", 3.14159, 2.5, 2.0), u"[   3.142][2.5     ][+2]" },
        { "%Lf takes a double", FormatW(u"%Lf|%lf", 1.5, 2.5), u"1.500000|2.500000" },
        { "percent", FormatW(u"100%% sure"), u"100% sure" },
        { "unknown conversion stays as it is", FormatW(u"a%yb"), u"a%yb" },
        { "lone percent at the end", FormatW(u"50%"), u"50%" },
        { "Korean literal text is copied", FormatW(u"파일 %d개", 3), u"파일 3개" },
        { "surrogate pairs pass through", FormatW(u"%s!", u"\U0001F600"), u"\U0001F600!" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(TextFormat, NarrowFormatsMirrorTheRules)
{
    const char16_t wide[] = u"사진";
    // In the unmappable row the Thai letter gives one question mark and the surrogate pair gives
    // one more, so a pair counts as a single character and not as two code units.
    const NarrowCase cases[] = {
        { "%s is narrow", FormatA("[%s]", "abc"), "[abc]" },
        { "%S is wide, through the ANSI code page", FormatA("[%S]", wide), "[\xBB\xE7\xC1\xF8]" },
        { "%ls is wide", FormatA("[%ls]", u"ab"), "[ab]" },
        { "%hs is narrow", FormatA("[%hs]", "cd"), "[cd]" },
        { "%c narrow, %C wide", FormatA("[%c%C]", 'a', u'b'), "[ab]" },
        { "unmappable wide text becomes ?", FormatA("[%S]", u"\u0E01\U0001F600"), "[??]" },
        { "%I64d", FormatA("%I64d", -3LL), "-3" },
        { "%ld is 32-bit", FormatA("%ld", LONG(INT32_MIN)), "-2147483648" },
        { "%05.1f", FormatA("%05.1f", 3.14), "003.1" },
        { "%hh and %h narrow", FormatA("%hhd %hhu %hd %hu", 128, 0x1FF, 32768, 65536), "-128 255 -32768 0" },
        { "%l reads 32 bits, %ll, %I64 and %z 64",
            FormatA("%lu %llu %I64u %zu", 0x100000001ull, 1ull << 32, 1ull << 32, size_t(1) << 32),
            "1 4294967296 4294967296 4294967296" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(TextFormat, PointerIsSixteenUpperHexDigits)
{
    // The value has eight hex digits, so the expected text shows eight leading zeros. A width of
    // 20 then adds four spaces in front of the sixteen digits.
    void* p = reinterpret_cast<void*>(uintptr_t(0xABCDEF12));
    EXPECT_EQ(FormatW(u"%p", p), u"00000000ABCDEF12");
    EXPECT_EQ(FormatW(u"[%20p]", p), u"[    00000000ABCDEF12]");
    // Null gets the same sixteen digits as other pointers, with no special word for it.
    EXPECT_EQ(FormatA("%p", nullptr), "0000000000000000");
}

TEST(TextFormat, PercentNWritesNothing)
{
    // Starting at -1 makes a store visible even if the count written were zero. The %n must still
    // consume its argument, or %d would print the pointer instead of 5.
    int written = -1;
    EXPECT_EQ(FormatW(u"ab%ncd%d", &written, 5), u"abcd5");
    EXPECT_EQ(written, -1);
}

TEST(TextFormat, LongResultsAreNotCut)
{
    // Far longer than a typical stack buffer. The expected size is 5000 letters plus the two
    // brackets, then the number 1 padded to 300 columns.
    std::u16string big(5000, u'x');
    std::u16string got = FormatW(u"<%s>%300d", big.c_str(), 1);
    EXPECT_EQ(got.size(), 5002u + 300u);
    EXPECT_EQ(got.substr(0, 3), u"<xx");
}

TEST(TextFormat, BoundedFormsTruncateOrFail)
{
    // Eight units hold seven characters and the terminator, which is the limit the cases below
    // work against.
    char16_t buf[8];

    EXPECT_EQ(swprintf_s(buf, u"%d-%s", 12, u"ab"), 5);
    EXPECT_EQ(std::u16string(buf), u"12-ab");

    // Too long for swprintf_s: the buffer is emptied and -1 returned.
    EXPECT_EQ(swprintf_s(buf, u"%s", u"0123456789"), -1);
    EXPECT_EQ(buf[0], 0);

    // With _TRUNCATE the cut text stays in the buffer, yet the result is still -1, so a caller
    // can't take -1 to mean that the buffer is empty.
    EXPECT_EQ(_snwprintf_s(buf, _TRUNCATE, u"%s", u"0123456789"), -1);
    EXPECT_EQ(std::u16string(buf), u"0123456");

    // The count of 3 is the limit here, not the array size. The terminator comes on top of the
    // count, so four units are written.
    EXPECT_EQ(_snwprintf_s(buf, 3, u"%s", u"0123456789"), -1);
    EXPECT_EQ(std::u16string(buf), u"012");

    // A source shorter than the count is no truncation, so the length 2 is returned.
    EXPECT_EQ(_snwprintf_s(buf, 8, 3, u"%s", u"01"), 2);
    EXPECT_EQ(std::u16string(buf), u"01");

    // The tightest fit: seven characters plus the terminator fill the eight units exactly.
    EXPECT_EQ(_snwprintf_s(buf, 8, 7, u"%s", u"0123456"), 7);
    EXPECT_EQ(std::u16string(buf), u"0123456");

    // Room for five characters, so "abcde" fits and one more letter empties the buffer.
    char narrow[6];
    EXPECT_EQ(sprintf_s(narrow, "%s", "abcde"), 5);
    EXPECT_EQ(sprintf_s(narrow, "%s", "abcdef"), -1);
    EXPECT_EQ(narrow[0], 0);
    EXPECT_EQ(_snprintf_s(narrow, _TRUNCATE, "%d", 1234567), -1);
    EXPECT_STREQ(narrow, "12345");

    // These only measure, and the terminator isn't counted: three digits, the bar and two Hangul
    // characters make 6.
    EXPECT_EQ(_scwprintf(u"%d|%s", 123, u"한글"), 6);
    EXPECT_EQ(_scprintf("%05d", 1), 5);
}

} // namespace
