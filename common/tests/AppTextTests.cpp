/*
 * Checks the shared text helpers with tables of inputs and exact expected results: file sizes, hex
 * output, UTF-8 in both directions, easing values and file times. The table tests loop over local
 * rows, so a new case is a new row. Only the file time test needs a fixture, because its result
 * depends on the process time zone, which is set before the test and put back after it.
 */
#include "common/text/AppText.h"

#include "TempEnv.h"

#include "wintime.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace common;

namespace {

TEST(FileSizeText, FollowsTheUnitRules)
{
    struct Case {
        ULONGLONG bytes;
        BOOL withUnit;
        const char16_t* expected;
    };
    // KB values are cut, not rounded: 1023999 / 1024 is 999.99 and shows 999, yet a size from 1 to
    // 1023 still shows 1. From 1000 KB on the unit is MB, counted as 1024 * 1000 bytes: 1048576 /
    // 1024000 gives 1.02.
    const Case cases[] = {
        { 0, TRUE, u"0 KB" },
        { 1, TRUE, u"1 KB" },
        { 1023, TRUE, u"1 KB" },
        { 2048, TRUE, u"2 KB" },
        { 1023999, TRUE, u"999 KB" },
        { 1024000, TRUE, u"1.00 MB" },
        { 1048576, TRUE, u"1.02 MB" },
        { 1234567890, TRUE, u"1,205.63 MB" },
        { 1234567, FALSE, u"1,234,567" },
        { 3000000000ULL, FALSE, u"3,000,000,000" },
        { 0, FALSE, u"0" },
        { 999, FALSE, u"999" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFileSizeText(c.bytes, c.withUnit), c.expected) << c.bytes;
}

TEST(BytesToHexString, TwoDigitsPerByte)
{
    const BYTE bytes[] = { 0x00, 0xAB, 0x7F, 0x10 };
    EXPECT_EQ(BytesToHexString(bytes, 4), "00ab7f10");
    EXPECT_EQ(BytesToHexString(bytes, 0), "");
    // A count below zero and a null pointer give an empty string, as a count of zero does.
    EXPECT_EQ(BytesToHexString(bytes, -3), "");
    EXPECT_EQ(BytesToHexString(nullptr, 4), "");
}

TEST(Utf8, EncodesWithSurrogatesChecked)
{
    struct Case {
        std::u16string text;
        std::string expected;
    };
    // A lone surrogate becomes U+FFFD (EF BF BD) and the character after it is kept. The literals
    // are split before "A" and "B" because both are hex digits and would be read into the \xBD
    // escape.
    const Case cases[] = {
        { u"A\u00E9\uAE00", "A\xC3\xA9\xEA\xB8\x80" },
        { u"\U0001F600", "\xF0\x9F\x98\x80" },
        // A high surrogate that ends the text, or one not followed by a low one.
        { std::u16string(u"x") + char16_t(0xD83D), "x\xEF\xBF\xBD" },
        { std::u16string(1, char16_t(0xD83D)) + u"A",
            "\xEF\xBF\xBD"
            "A" },
        { std::u16string(1, char16_t(0xDE00)) + u"B",
            "\xEF\xBF\xBD"
            "B" },
        // The text ends at its first NUL.
        { std::u16string(u"ab\0cd", 5), "ab" },
        { u"", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeUtf8(c.text), c.expected);
}

TEST(Utf8, DecodesCheckedInput)
{
    const std::u16string bad(1, char16_t(0xFFFD));
    struct Case {
        std::string text;
        std::u16string expected;
    };
    const Case cases[] = {
        { "A\xC3\xA9\xEA\xB8\x80", u"A\u00E9\uAE00" },
        { "\xF0\x9F\x98\x80", u"\U0001F600" },
        // Truncated at the end: nothing is read past it.
        { "x\xEA\xB8", u"x" + bad },
        { "x\xF0\x9F", u"x" + bad },
        // Overlong forms of "/" and of NUL are refused.
        { "\xC0\xAF", bad + bad },
        { "\xE0\x80\xAF", bad + bad + bad },
        // Encoded surrogates and code points beyond U+10FFFF.
        { "\xED\xA0\x80", bad + bad + bad },
        { "\xF4\x90\x80\x80", bad + bad + bad + bad },
        // A stray continuation byte and an invalid lead byte.
        { "a\x80"
          "b\xFF"
          "c",
            u"a" + bad + u"b" + bad + u"c" },
        { std::string("ab\0cd", 5), u"ab" },
    };
    for (const Case& c : cases) {
        std::u16string decoded = DecodeUtf8(c.text);
        // Whatever the count of replacement characters, no broken input gets through.
        std::u16string squeezed;
        // Runs of U+FFFD shrink to one on both sides, so the number of replacements in a table row
        // does not matter, only their place among the other characters.
        for (char16_t ch : decoded) {
            if (ch != 0xFFFD || squeezed.empty() || squeezed.back() != 0xFFFD)
                squeezed += ch;
        }
        std::u16string expected;
        for (char16_t ch : c.expected) {
            if (ch != 0xFFFD || expected.empty() || expected.back() != 0xFFFD)
                expected += ch;
        }
        EXPECT_EQ(squeezed, expected) << c.text;
    }
}

TEST(Easing, CurvesRunBetweenTheirEnds)
{
    // The value starts at the second argument and moves by the second minus the third. At half
    // time, linear gives 10 + (10 - 0) / 2 = 15 and quint gives 0 + 32 * (1 - 0.5^5) = 31.
    EXPECT_FLOAT_EQ(EaseLinear(0, 10, 0, 4), 10);
    EXPECT_FLOAT_EQ(EaseLinear(2, 10, 0, 4), 15);
    EXPECT_FLOAT_EQ(EaseOutQuint(4, 10, 0, 4), 20);
    EXPECT_FLOAT_EQ(EaseOutQuint(0, 10, 0, 4), 10);
    EXPECT_FLOAT_EQ(EaseOutQuint(2, 0, -32, 4), 31);
}

class FileTimeText : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        const char* zone = getenv("TZ");
        // An unset TZ and an empty one mean different things, so the fact is kept apart from the
        // text.
        m_hadZone = zone != nullptr;
        if (zone)
            m_zone = zone;
        setenv("TZ", "Asia/Seoul", 1);
        // The C library keeps the zone it has read; tzset makes it take up the changed variable.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool m_hadZone { false };
    std::string m_zone;
};

TEST_F(FileTimeText, ShowsLocalTimeCutToTheBuffer)
{
    // 2024-01-31 15:04:05 UTC is 2024-02-01 00:04:05 in Seoul.
    FILETIME time = win32::FileTimeFromUnix(1706713445, 0);
    WCHAR text[32] {};
    EXPECT_TRUE(FormatFileTime(time, text, 32));
    EXPECT_EQ(std::u16string(text), u"2024.02.01 00:04:05");
    // Ten characters and the terminator fit, so the time of day is dropped and the call still
    // succeeds.
    WCHAR small[11] {};
    EXPECT_TRUE(FormatFileTime(time, small, 11));
    EXPECT_EQ(std::u16string(small), u"2024.02.01");
}

} // namespace
