/*
 * Checks the Win32-style locale calls: default ids, locale values, name and id conversion, and the
 * formatting of dates, times and numbers. Expected results are fixed texts, mainly Korean with
 * some US English and invariant ones, held in tables that loops run through small wrappers. The
 * size and error tests call the API directly because they need its return value and last error.
 * One test changes the thread locale and sets it back before it ends.
 */
#include "winlocale.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>

namespace {

// The returned count includes the terminator, so n - 1 is the text length. An empty value comes
// back with n = 1 and stays distinct from a failure, which gives "<failed>".
std::u16string LocaleText(LCID locale, LCTYPE type)
{
    WCHAR buffer[128] = {};
    int n = GetLocaleInfoW(locale, type, buffer, 128);
    return n > 0 ? std::u16string(buffer, n - 1) : u"<failed>";
}

// Nothing is range-checked, so the refusal tests can build dates such as 2013-02-29 and times such
// as 24:00:00.
SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME st {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    st.wDayOfWeek = 3; // deliberately wrong: the functions compute the weekday themselves
    return st;
}

// A null picture lets the locale and flags choose the format. Failure gives "<failed>", so a table
// row reports it as a plain mismatch.
std::u16string FormatDate(LCID locale, DWORD flags, const SYSTEMTIME& st, const char16_t* picture)
{
    WCHAR buffer[128];
    int n = GetDateFormatW(locale, flags, &st, picture, buffer, 128);
    return n > 0 ? std::u16string(buffer, n - 1) : u"<failed>";
}

std::u16string FormatTime(LCID locale, DWORD flags, const SYSTEMTIME& st, const char16_t* picture)
{
    WCHAR buffer[128];
    int n = GetTimeFormatW(locale, flags, &st, picture, buffer, 128);
    return n > 0 ? std::u16string(buffer, n - 1) : u"<failed>";
}

TEST(LocaleDefaults, AreKorean)
{
    // 1042 is 0x0412: the primary language 0x12 in the low ten bits plus sublanguage 1 shifted
    // left by ten, 0x400. A sort id of 0 adds nothing above them, so the locale id and the
    // language id are the same number.
    EXPECT_EQ(GetUserDefaultLCID(), 1042u);
    EXPECT_EQ(GetSystemDefaultLCID(), 1042u);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0412);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0412);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0412);
    EXPECT_EQ(GetThreadLocale(), 1042u);
    EXPECT_EQ(GetACP(), 949u);
    EXPECT_EQ(GetOEMCP(), 949u);
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_KOREAN);
    EXPECT_EQ(MAKELCID(MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), SORT_DEFAULT), 1042u);
}

TEST(LocaleInfo, KoreanValues)
{
    struct Case {
        LCTYPE type;
        const char16_t* value;
    } cases[] = {
        { LOCALE_SSHORTDATE, u"yyyy-MM-dd" },
        { LOCALE_SLONGDATE, u"yyyy'년' M'월' d'일' dddd" },
        { LOCALE_STIMEFORMAT, u"tt h:mm:ss" },
        { LOCALE_STIME, u":" },
        { LOCALE_SDATE, u"-" },
        { LOCALE_S1159, u"오전" },
        { LOCALE_S2359, u"오후" },
        { LOCALE_SDECIMAL, u"." },
        { LOCALE_STHOUSAND, u"," },
        { LOCALE_SGROUPING, u"3;0" },
        { LOCALE_IDATE, u"2" },
        { LOCALE_ITIME, u"0" },
        { LOCALE_ILANGUAGE, u"0412" },
        { LOCALE_SNAME, u"ko-KR" },
        { LOCALE_SENGLANGUAGE, u"Korean" },
        { LOCALE_SISO639LANGNAME, u"ko" },
        { LOCALE_SISO3166CTRYNAME, u"KR" },
        { LOCALE_IDEFAULTANSICODEPAGE, u"949" },
        { LOCALE_SMONTHNAME1, u"1월" },
        { LOCALE_SMONTHNAME12, u"12월" },
        { LOCALE_SABBREVMONTHNAME3, u"3월" },
        { LOCALE_SDAYNAME1, u"월요일" }, // Windows counts from Monday
        { LOCALE_SDAYNAME6, u"토요일" },
        { LOCALE_SDAYNAME7, u"일요일" },
        { LOCALE_SABBREVDAYNAME1, u"월" },
        { LOCALE_SABBREVDAYNAME7, u"일" },
        { LOCALE_SSHORTDATE | LOCALE_NOUSEROVERRIDE, u"yyyy-MM-dd" },
        { LOCALE_SPOSITIVESIGN, u"" },
        { LOCALE_SNEGATIVESIGN, u"-" },
        { LOCALE_IPOSSIGNPOSN, u"3" },
        { LOCALE_INEGSIGNPOSN, u"3" },
        { LOCALE_IPOSSYMPRECEDES, u"1" },
        { LOCALE_IPOSSEPBYSPACE, u"0" },
        { LOCALE_INEGSYMPRECEDES, u"1" },
        { LOCALE_INEGSEPBYSPACE, u"0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, c.type), c.value) << std::hex << c.type;
}

TEST(LocaleInfo, EveryNameOfTheUserLocaleAnswersTheSame)
{
    // The neutral id 0, both default ids, the full id and the bare language id all have to resolve
    // to the Korean locale.
    for (LCID locale : { LOCALE_NEUTRAL, LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, LCID(1042), LCID(LANG_KOREAN) })
        EXPECT_EQ(LocaleText(locale, LOCALE_SSHORTDATE), u"yyyy-MM-dd") << locale;
    EXPECT_EQ(LocaleText(LOCALE_ENGLISH_US, LOCALE_SSHORTDATE), u"M/d/yyyy");
    EXPECT_EQ(LocaleText(LOCALE_ENGLISH_US, LOCALE_SDAYNAME7), u"Sunday"); // shared with invariant
    EXPECT_EQ(LocaleText(LOCALE_INVARIANT, LOCALE_SSHORTDATE), u"MM/dd/yyyy");

    WCHAR buffer[32];
    // Locale names match regardless of case.
    ASSERT_GT(GetLocaleInfoEx(u"KO-kr", LOCALE_S2359, buffer, 32), 0);
    EXPECT_EQ(std::u16string(buffer), u"오후");
    // LOCALE_NAME_USER_DEFAULT is a null pointer, so null is a valid name here and not an error.
    ASSERT_GT(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SNAME, buffer, 32), 0);
    EXPECT_EQ(std::u16string(buffer), u"ko-KR");
    EXPECT_EQ(GetLocaleInfoEx(u"xx-YY", LOCALE_SNAME, buffer, 32), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(LocaleInfo, BufferSizeRules)
{
    // "오전" is two characters: three with the terminator.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, nullptr, 0), 3);

    WCHAR buffer[8] = { u'x', u'x', u'x', u'x' };
    SetLastError(0);
    // The two characters of text would fit, but the terminator wouldn't.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, buffer, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, buffer, 3), 3);
    EXPECT_EQ(std::u16string(buffer), u"오전");

    // A null buffer is accepted only with size 0, which asks for the length.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, nullptr, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_S1159, buffer, -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // An unknown type is reported as bad flags, an unsupported locale as a bad parameter.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x0FFF, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_EQ(GetLocaleInfoW(0x0419, LOCALE_S1159, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// With LOCALE_RETURN_NUMBER the buffer receives a DWORD and no terminator, but its size is still
// counted in WCHARs: 4 bytes / 2 = 2, which is also the return value. The text "0412" of
// LOCALE_ILANGUAGE is hexadecimal and gives 0x0412, or 1042, while the code page text "949" is
// decimal.
TEST(LocaleInfo, ReturnNumberWritesADword)
{
    struct Case {
        LCTYPE type;
        DWORD value;
    } cases[] = {
        { LOCALE_IDATE, 2 },
        { LOCALE_ITIME, 0 },
        { LOCALE_ILANGUAGE, 0x0412 },
        { LOCALE_IDEFAULTANSICODEPAGE, 949 },
        { LOCALE_IFIRSTDAYOFWEEK, 6 },
        { LOCALE_IDIGITS, 2 },
        { LOCALE_INEGSIGNPOSN, 3 },
        { LOCALE_IPOSSYMPRECEDES, 1 },
        { LOCALE_INEGSYMPRECEDES, 1 },
        { LOCALE_INEGSEPBYSPACE, 0 },
    };
    for (const auto& c : cases) {
        // Starts with all bits set, so that an expected 0 has to be written and a half-written
        // DWORD shows up as well.
        DWORD value = 0xFFFFFFFF;
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value),
                      sizeof(value) / sizeof(WCHAR)),
            2)
            << c.type;
        EXPECT_EQ(value, c.value) << c.type;
    }
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE | LOCALE_RETURN_NUMBER, nullptr, 0), 2);
    WCHAR one[1];
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE | LOCALE_RETURN_NUMBER, one, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    DWORD value;
    // A date picture has no numeric form, so the flag itself is refused.
    EXPECT_EQ(GetLocaleInfoW(
                  LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2),
        0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST(LocaleNames, ConvertBothWays)
{
    struct Case {
        LCID lcid;
        const char16_t* name;
    } cases[] = {
        { 1042, u"ko-KR" },
        { 1033, u"en-US" },
        { LOCALE_INVARIANT, u"" },
        { LOCALE_USER_DEFAULT, u"ko-KR" },
    };
    for (const auto& c : cases) {
        WCHAR name[LOCALE_NAME_MAX_LENGTH];
        int n = LCIDToLocaleName(c.lcid, name, LOCALE_NAME_MAX_LENGTH, 0);
        // The count includes the terminator, so the invariant locale's empty name gives 1 and
        // "ko-KR" gives 6.
        EXPECT_EQ(n, static_cast<int>(std::u16string(c.name).size() + 1)) << c.lcid;
        EXPECT_EQ(std::u16string(name), c.name) << c.lcid;
    }
    EXPECT_EQ(LocaleNameToLCID(u"ko-KR", 0), 1042u);
    EXPECT_EQ(LocaleNameToLCID(u"ko-kr", 0), 1042u);
    // A bare language name becomes the full locale 1042 by default; with
    // LOCALE_ALLOW_NEUTRAL_NAMES it keeps the language-only id, 0x12.
    EXPECT_EQ(LocaleNameToLCID(u"ko", 0), 1042u);
    EXPECT_EQ(LocaleNameToLCID(u"ko", LOCALE_ALLOW_NEUTRAL_NAMES), LCID(LANG_KOREAN));
    EXPECT_EQ(LocaleNameToLCID(LOCALE_NAME_USER_DEFAULT, 0), 1042u);
    EXPECT_EQ(LocaleNameToLCID(LOCALE_NAME_SYSTEM_DEFAULT, 0), 1042u);
    EXPECT_EQ(LocaleNameToLCID(u"fr-FR", 0), 0u);

    WCHAR small[3];
    EXPECT_EQ(LCIDToLocaleName(1042, small, 3, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetUserDefaultLocaleName(nullptr, 0), 6);
}

TEST(LocaleThread, ThreadLocaleIsPerThread)
{
    // The change is made before the thread starts, so the thread would show it if the setting were
    // process-wide or inherited.
    ASSERT_TRUE(SetThreadLocale(LOCALE_ENGLISH_US));
    LCID other = 0;
    std::thread([&] { other = GetThreadLocale(); }).join();
    EXPECT_EQ(other, 1042u);
    EXPECT_EQ(GetThreadLocale(), 1033u);
    // Puts back the value that LocaleDefaults expects. The default id is resolved on the way: 1042
    // is read back, not the constant passed in.
    ASSERT_TRUE(SetThreadLocale(LOCALE_SYSTEM_DEFAULT));
    EXPECT_EQ(GetThreadLocale(), 1042u);
    EXPECT_FALSE(SetThreadLocale(0x0419));
    EXPECT_EQ(GetThreadLocale(), 1042u);
}

TEST(DateFormat, Pictures)
{
    const SYSTEMTIME monday = Date(2012, 3, 5);
    // Sunday is the edge case of the weekday names: SYSTEMTIME numbers it 0, but the locale's list
    // starts with Monday, so it needs LOCALE_SDAYNAME7, the last name.
    const SYSTEMTIME sunday = Date(2024, 2, 25);
    const SYSTEMTIME saturday = Date(2024, 2, 24);
    // Letter runs select the width: for 2012, y gives the last digit 2, yy gives 12 and yyyy the
    // full year. Quotes enclose literal text, a doubled quote stands for one quote character, and
    // an unclosed quote runs to the end of the picture. 29 February 2000 exists because a century
    // year divisible by 400 is a leap year.
    struct Case {
        SYSTEMTIME date;
        const char16_t* picture;
        const char16_t* expected;
    } cases[] = {
        { monday, u"yyyy-MM-dd", u"2012-03-05" },
        { monday, u"d/M/y", u"5/3/2" },
        { monday, u"dd.MM.yy", u"05.03.12" },
        { monday, u"ddd dddd", u"월 월요일" },
        { monday, u"MMM MMMM", u"3월 3월" },
        { monday, u"yyyy'년' M'월' d'일' dddd", u"2012년 3월 5일 월요일" },
        { monday, u"'It''s' yyyy", u"It's 2012" },
        { monday, u"''yy''", u"'12'" },
        { monday, u"'dd MM' dd", u"dd MM 05" },
        { monday, u"g yyyy", u"서기 2012" },
        { monday, u"hh:mm yyyy", u"hh:mm 2012" }, // time letters are text in a date picture
        { monday, u"'open", u"open" },
        { sunday, u"ddd", u"일" },
        { sunday, u"dddd", u"일요일" },
        { saturday, u"ddd", u"토" },
        { Date(2000, 2, 29), u"yyyy-MM-dd dddd", u"2000-02-29 화요일" },
        { Date(2009, 12, 31), u"yy y", u"09 9" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDate(LOCALE_USER_DEFAULT, 0, c.date, c.picture), c.expected) << win32::ToUtf8(c.picture);
}

TEST(DateFormat, LocalePicturesByFlag)
{
    const SYSTEMTIME monday = Date(2012, 3, 5);
    // With no picture, flags 0 means the short date. The long form shows that padding belongs to
    // each locale's picture: the day is "5" in US English and "05" in the invariant locale.
    struct Case {
        LCID locale;
        DWORD flags;
        const char16_t* expected;
    } cases[] = {
        { LOCALE_USER_DEFAULT, 0, u"2012-03-05" },
        { LOCALE_USER_DEFAULT, DATE_SHORTDATE, u"2012-03-05" },
        { LOCALE_USER_DEFAULT, DATE_LONGDATE, u"2012년 3월 5일 월요일" },
        { LOCALE_USER_DEFAULT, DATE_YEARMONTH, u"2012년 3월" },
        { LOCALE_USER_DEFAULT, DATE_MONTHDAY, u"3월 5일" },
        { LOCALE_USER_DEFAULT, DATE_SHORTDATE | LOCALE_NOUSEROVERRIDE, u"2012-03-05" },
        { LOCALE_ENGLISH_US, DATE_SHORTDATE, u"3/5/2012" },
        { LOCALE_ENGLISH_US, DATE_LONGDATE, u"Monday, March 5, 2012" },
        { LOCALE_INVARIANT, DATE_LONGDATE, u"Monday, 05 March 2012" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDate(c.locale, c.flags, monday, nullptr), c.expected) << c.locale << " " << c.flags;

    WCHAR buffer[64];
    ASSERT_GT(GetDateFormatEx(u"ko-KR", DATE_LONGDATE, &monday, nullptr, buffer, 64, nullptr), 0);
    EXPECT_EQ(std::u16string(buffer), u"2012년 3월 5일 월요일");
}

TEST(DateFormat, RefusesBadArguments)
{
    const SYSTEMTIME good = Date(2012, 3, 5);
    WCHAR buffer[64];
    // Refused dates include 29 February 2013, which doesn't exist, and a year before 1601, where
    // the supported range begins. A flag such as DATE_SHORTDATE chooses the locale's picture, so
    // it can't be combined with an explicit picture or with a second choice.
    struct Case {
        SYSTEMTIME date;
        DWORD flags;
        const char16_t* picture;
        DWORD error;
    } cases[] = {
        { Date(2013, 2, 29), 0, nullptr, ERROR_INVALID_PARAMETER },
        { Date(2012, 13, 1), 0, nullptr, ERROR_INVALID_PARAMETER },
        { Date(2012, 4, 0), 0, nullptr, ERROR_INVALID_PARAMETER },
        { Date(1600, 1, 1), 0, nullptr, ERROR_INVALID_PARAMETER },
        { good, DATE_SHORTDATE, u"yyyy", ERROR_INVALID_FLAGS },
        { good, DATE_SHORTDATE | DATE_LONGDATE, nullptr, ERROR_INVALID_FLAGS },
        { good, 0x10000, nullptr, ERROR_INVALID_FLAGS },
    };
    for (const auto& c : cases) {
        // Neighbouring rows expect the same error, so clearing it makes each call set its own.
        SetLastError(0);
        EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &c.date, c.picture, buffer, 64), 0);
        EXPECT_EQ(GetLastError(), c.error)
            << c.date.wYear << "-" << c.date.wMonth << "-" << c.date.wDay << " " << c.flags;
    }
}

TEST(DateFormat, BufferSizeRules)
{
    const SYSTEMTIME monday = Date(2012, 3, 5);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &monday, nullptr, nullptr, 0), 11);
    WCHAR buffer[11];
    // The ten characters of "2012-03-05" would fit, but not the terminator, and the call has to
    // fail instead of cutting the text short.
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &monday, nullptr, buffer, 10), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &monday, nullptr, buffer, 11), 11);
    EXPECT_EQ(std::u16string(buffer), u"2012-03-05");
}

TEST(DateFormat, NullDateIsToday)
{
    auto today = [] {
        time_t now = time(nullptr);
        tm local {};
        localtime_r(&now, &local);
        // tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and
        // counts months from 1.
        return Date(WORD(local.tm_year + 1900), WORD(local.tm_mon + 1), WORD(local.tm_mday));
    };
    // The day may change at midnight between the calls, so the result may match the date taken
    // before or the one taken after.
    const std::u16string before = FormatDate(LOCALE_USER_DEFAULT, 0, today(), nullptr);
    WCHAR buffer[32];
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, buffer, 32), 0);
    const std::u16string after = FormatDate(LOCALE_USER_DEFAULT, 0, today(), nullptr);
    EXPECT_TRUE(buffer == before || buffer == after) << win32::ToUtf8(buffer);
}

TEST(TimeFormat, PicturesAndFlags)
{
    const SYSTEMTIME afternoon = Date(2012, 3, 5, 15, 7, 9);
    // The flags also remove what belongs to the dropped part: TIME_NOSECONDS turns "hh:mm:ss tt"
    // into "03:07 오후", without the colon before the seconds, and TIME_NOTIMEMARKER drops the space
    // beside the marker. On the 12-hour clock 15 becomes 15 - 12 = 3, and both 0 and 12 are
    // written as 12 with different markers. hhh and mmm act as hh and mm, and date letters are
    // copied as text.
    struct Case {
        LCID locale;
        SYSTEMTIME time;
        DWORD flags;
        const char16_t* picture;
        const char16_t* expected;
    } cases[] = {
        { LOCALE_USER_DEFAULT, afternoon, 0, nullptr, u"오후 3:07:09" },
        { LOCALE_USER_DEFAULT, afternoon, TIME_NOSECONDS, nullptr, u"오후 3:07" },
        { LOCALE_USER_DEFAULT, afternoon, TIME_NOMINUTESORSECONDS, nullptr, u"오후 3" },
        { LOCALE_USER_DEFAULT, afternoon, TIME_NOTIMEMARKER, nullptr, u"3:07:09" },
        { LOCALE_USER_DEFAULT, afternoon, TIME_FORCE24HOURFORMAT, nullptr, u"15:07:09" },
        { LOCALE_USER_DEFAULT, afternoon, TIME_NOSECONDS, u"hh:mm:ss tt", u"03:07 오후" },
        { LOCALE_USER_DEFAULT, afternoon, TIME_NOTIMEMARKER, u"hh:mm:ss tt", u"03:07:09" },
        { LOCALE_USER_DEFAULT, afternoon, 0, u"HH'시' mm'분' ss'초'", u"15시 07분 09초" },
        { LOCALE_USER_DEFAULT, afternoon, 0, u"t", u"오" },
        { LOCALE_USER_DEFAULT, afternoon, 0, u"hhh:mmm", u"03:07" },
        { LOCALE_USER_DEFAULT, afternoon, 0, u"HH:mm yyyy", u"15:07 yyyy" },
        { LOCALE_USER_DEFAULT, Date(2012, 3, 5, 5, 4, 3), 0, u"H:m:s", u"5:4:3" },
        { LOCALE_USER_DEFAULT, Date(2012, 3, 5, 0, 0, 0), 0, u"h tt", u"12 오전" },
        { LOCALE_USER_DEFAULT, Date(2012, 3, 5, 12, 0, 0), 0, u"h tt", u"12 오후" },
        { LOCALE_USER_DEFAULT, Date(2012, 3, 5, 11, 59, 59), 0, nullptr, u"오전 11:59:59" },
        { LOCALE_ENGLISH_US, afternoon, 0, nullptr, u"3:07:09 PM" },
        { LOCALE_ENGLISH_US, afternoon, TIME_NOSECONDS, nullptr, u"3:07 PM" },
        { LOCALE_INVARIANT, afternoon, 0, nullptr, u"15:07:09" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTime(c.locale, c.flags, c.time, c.picture), c.expected)
            << (c.picture ? win32::ToUtf8(c.picture) : "(locale)") << " " << c.flags;
}

TEST(TimeFormat, RefusesBadTimesAndSizes)
{
    WCHAR buffer[32];
    for (SYSTEMTIME st : { Date(2012, 1, 1, 24, 0, 0), Date(2012, 1, 1, 0, 60, 0), Date(2012, 1, 1, 0, 0, 60) }) {
        EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, 32), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The date part is not looked at.
    SYSTEMTIME noDate {};
    noDate.wHour = 9;
    EXPECT_EQ(FormatTime(LOCALE_USER_DEFAULT, 0, noDate, nullptr), u"오전 9:00:00");

    const SYSTEMTIME st = Date(2012, 3, 5, 15, 7, 9);
    // "오후 3:07:09" has ten characters, eleven with the terminator, so a size of 10 is one short.
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, nullptr, 0), 11);
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, 10), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The flag concerns the locale's own format, which an explicit picture replaces, so the two
    // are refused together.
    EXPECT_EQ(GetTimeFormatW(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &st, u"HH", buffer, 32), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    ASSERT_GT(GetTimeFormatEx(u"ko-KR", TIME_NOSECONDS, &st, nullptr, buffer, 32), 0);
    EXPECT_EQ(std::u16string(buffer), u"오후 3:07");
}

// The number goes in as decimal text, and a null format means the user locale's own digits,
// grouping and separators.
std::u16string FormatNumber(const char16_t* value, const NUMBERFMTW* format)
{
    WCHAR buffer[64];
    int n = GetNumberFormatW(LOCALE_USER_DEFAULT, 0, value, format, buffer, 64);
    return n > 0 ? std::u16string(buffer, n - 1) : u"<failed>";
}

// NUMBERFMTW only points to its separators. The arrays are static so that the pointers stay valid
// after the return, and all styles made here share them, so they mustn't be changed through a
// style.
NUMBERFMTW Style(UINT digits, UINT leadingZero, UINT grouping, UINT negativeOrder)
{
    static WCHAR decimal[] = u".";
    static WCHAR thousand[] = u",";
    return { digits, leadingZero, grouping, decimal, thousand, negativeOrder };
}

TEST(NumberFormat, LocaleDefaults)
{
    // A half rounds up: 0.005 becomes 0.01, but 0.004 becomes 0.00. A carry may add a digit and
    // with it a group, as 999.995 becomes 1,000.00. A negative value that rounds to zero loses its
    // minus sign, and extra leading zeros are dropped.
    struct Case {
        const char16_t* value;
        const char16_t* expected;
    } cases[] = {
        { u"1234567.891", u"1,234,567.89" },
        { u"-1234.5", u"-1,234.50" },
        { u"0.005", u"0.01" },
        { u"0.004", u"0.00" },
        { u"-0.001", u"0.00" },
        { u"999.995", u"1,000.00" },
        { u"100", u"100.00" },
        { u".5", u"0.50" },
        { u"000123", u"123.00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, nullptr), c.expected) << win32::ToUtf8(c.value);
}

TEST(NumberFormat, ExplicitStyles)
{
    const NUMBERFMTW fileSize = Style(0, 0, 3, 0); // the style of file-size texts
    // Grouping lists group sizes from the right as decimal digits. 3 repeats groups of three; 32
    // takes three once and then repeats two, giving 12,34,56,789; 30 ends in zero, so one group of
    // three is split off and the rest stays whole; 0 means no groups. Negative orders 0 to 4 give
    // (1.5), -1.5, - 1.5, 1.5- and 1.5 -. Without a leading zero 0.5 becomes .50, but a plain 0 is
    // still written as 0.
    struct Case {
        NUMBERFMTW style;
        const char16_t* value;
        const char16_t* expected;
    } cases[] = {
        { fileSize, u"1234567890", u"1,234,567,890" },
        { fileSize, u"3000000000", u"3,000,000,000" },
        { fileSize, u"0", u"0" },
        { fileSize, u"999", u"999" },
        { fileSize, u"1205", u"1,205" },
        { fileSize, u"1205.63", u"1,206" },
        { Style(0, 0, 32, 1), u"123456789", u"12,34,56,789" },
        { Style(0, 0, 30, 1), u"123456789", u"123456,789" },
        { Style(0, 0, 0, 1), u"123456789", u"123456789" },
        { Style(2, 0, 3, 1), u"0.5", u".50" },
        { Style(2, 1, 3, 1), u"0.5", u"0.50" },
        { Style(1, 1, 3, 0), u"-1.5", u"(1.5)" },
        { Style(1, 1, 3, 1), u"-1.5", u"-1.5" },
        { Style(1, 1, 3, 2), u"-1.5", u"- 1.5" },
        { Style(1, 1, 3, 3), u"-1.5", u"1.5-" },
        { Style(1, 1, 3, 4), u"-1234.5", u"1,234.5 -" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, &c.style), c.expected)
            << win32::ToUtf8(c.value) << " grouping " << c.style.Grouping;

    WCHAR separator[] = u" ";
    NUMBERFMTW spaced = Style(0, 0, 3, 1);
    // Replaces the pointer in this copy; the shared static array stays as it is.
    spaced.lpThousandSep = separator;
    EXPECT_EQ(FormatNumber(u"1234567", &spaced), u"1 234 567");
}

TEST(NumberFormat, RefusesMalformedInput)
{
    WCHAR buffer[32];
    // Digits with an optional leading minus and one decimal point are accepted. Spaces, a plus
    // sign, an exponent and grouping commas are refused, and so is text without a digit.
    for (const char16_t* value : { u"", u"-", u"1e5", u" 12", u"12 ", u"+1", u"1.2.3", u"1,000", u"abc" }) {
        SetLastError(0);
        EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, value, nullptr, buffer, 32), 0) << win32::ToUtf8(value);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << win32::ToUtf8(value);
    }
    NUMBERFMTW style = Style(0, 0, 3, 1);
    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, u"1", &style, buffer, 32), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    style.NegativeOrder = 5;
    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, u"1", &style, buffer, 32), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Starts again from a valid style, so that the null separator is the sole cause of the next
    // refusal.
    style = Style(0, 0, 3, 1);
    style.lpDecimalSep = nullptr;
    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, u"1", &style, buffer, 32), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, u"1234", nullptr, nullptr, 0), 9); // "1,234.00"
    EXPECT_EQ(GetNumberFormatW(LOCALE_USER_DEFAULT, 0, u"1234", nullptr, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_EQ(GetNumberFormatEx(u"ko-KR", 0, u"1234", nullptr, buffer, 9), 9);
    EXPECT_EQ(std::u16string(buffer), u"1,234.00");
}

} // namespace
