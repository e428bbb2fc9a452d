/*
 * Checks calendar, time zone and DOS date conversions against fixed instants. Parse and Format
 * turn readable text into SYSTEMTIME and back, and ToFileTime and FormatFileTime add the step
 * through FILETIME, so the tables can be written as plain dates. The helpers use the conversions
 * under test, so a fault there shows up in many tests at once; the FileTimeCalendar tests pin the
 * raw numbers. Zone tests set a zone for the duration of a scope and compare local readings with
 * the UTC instants they come from and go back to.
 */
#include "wintime.h"

#include "winutf.h"

#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>

namespace {

// Reads a date and time with an optional fraction and doesn't check the ranges, so the tests can
// build impossible dates on purpose. The digits after the dot are taken as a whole number of
// milliseconds: ".789" is 789, but ".5" would be 5 and not 500. The day of the week stays 0.
SYSTEMTIME Parse(const std::string& text)
{
    SYSTEMTIME st {};
    int y, mo, d, h, mi, s, ms = 0;
    const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d.%d", &y, &mo, &d, &h, &mi, &s, &ms);
    // Six fields are enough; the seventh, the milliseconds, keeps its starting value of 0 when it
    // is absent.
    EXPECT_GE(n, 6) << text;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    return st;
}

// Writes the fraction only when it isn't zero, which matches how the tables spell their dates and
// lets them be compared as plain strings.
std::string Format(const SYSTEMTIME& st)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
        st.wMinute, st.wSecond);
    std::string out = text;
    if (st.wMilliseconds) {
        std::snprintf(text, sizeof text, ".%03d", st.wMilliseconds);
        out += text;
    }
    return out;
}

// A failed conversion is recorded but doesn't stop the test, and the caller then goes on with a
// zero file time.
FILETIME ToFileTime(const std::string& text)
{
    const SYSTEMTIME st = Parse(text);
    FILETIME ft {};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft)) << text;
    return ft;
}

std::string FormatFileTime(const FILETIME& ft)
{
    SYSTEMTIME st {};
    EXPECT_TRUE(FileTimeToSystemTime(&ft, &st));
    return Format(st);
}

using glimmora::test::ScopedTimeZone;

TEST(FileTimeCalendar, ConvertsBothWays)
{
    // The value counts 100-nanosecond ticks from the start of 1601, and the weekday counts from
    // Sunday as 0. The rows include the zero point, the day after the February of 1900, which had
    // no leap day, and the leap day of 2000.
    struct Case {
        const char* text;
        uint64_t value;
        WORD dayOfWeek;
    } cases[] = {
        { "1601-01-01 00:00:00", 0, 1 },
        { "1900-03-01 00:00:00", 94405824000000000ULL, 4 },
        { "1970-01-01 00:00:00", 116444736000000000ULL, 4 },
        { "2000-02-29 12:34:56.789", 125963012967890000ULL, 2 },
        { "9999-12-31 23:59:59", 2650467743990000000ULL, 5 },
    };
    for (const auto& c : cases) {
        const FILETIME ft = ToFileTime(c.text);
        EXPECT_EQ(win32::FileTimeValue(ft), c.value) << c.text;
        SYSTEMTIME st {};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.text;
        EXPECT_EQ(Format(st), c.text);
        // Parse never sets the weekday, so this value has to come from the conversion itself.
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek) << c.text;
    }
    // Sub-millisecond ticks are dropped, not rounded.
    const FILETIME almost = win32::MakeFileTime(125963012967890000ULL + 9999);
    // 9999 ticks are one short of a whole millisecond, so rounding would have shown .790.
    EXPECT_EQ(FormatFileTime(almost), "2000-02-29 12:34:56.789");
}

TEST(FileTimeCalendar, RefusesInvalidValues)
{
    for (const char* text :
        { "2001-02-29 00:00:00", "1900-02-29 00:00:00", "2024-13-01 00:00:00", "2024-00-10 00:00:00",
            "2024-01-00 00:00:00", "2024-01-01 24:00:00", "2024-01-01 00:60:00", "1600-12-31 23:59:59" }) {
        // The list covers one bad field at a time, and the last entry is a valid date that lies
        // one second before the first file time. 1900 had no leap day, because a century year
        // needs to be divisible by 400.
        SYSTEMTIME st = Parse(text);
        FILETIME ft {};
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << text;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << text;
    }
    // The top bit is set, which makes the value negative when read as signed; such file times are
    // refused.
    const FILETIME tooLarge = win32::MakeFileTime(0x8000000000000000ULL);
    SYSTEMTIME st {};
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileTimeCalendar, CompareOrdersByFullValue)
{
    // The fourth row has neighbouring values on either side of the 32-bit boundary. Looking at the
    // low halves alone, 0 against 0xFFFFFFFF, would give the opposite answer.
    struct Case {
        uint64_t a, b;
        LONG result;
    } cases[] = {
        { 1, 2, -1 },
        { 2, 1, 1 },
        { 5, 5, 0 },
        { 0x100000000ULL, 0xFFFFFFFFULL, 1 }, // the high half decides
        { 0x1FFFFFFFFULL, 0x200000000ULL, -1 },
    };
    for (const auto& c : cases) {
        const FILETIME a = win32::MakeFileTime(c.a), b = win32::MakeFileTime(c.b);
        EXPECT_EQ(CompareFileTime(&a, &b), c.result) << c.a << " " << c.b;
    }
}

TEST(FileTimeCalendar, UnixConversionKeepsFractions)
{
    // One tick is 100 nanoseconds, so 789'123'400 nanoseconds are 7891234 ticks, the last seven
    // digits of the value below.
    const FILETIME ft = win32::FileTimeFromUnix(951827696, 789'123'400);
    EXPECT_EQ(win32::FileTimeValue(ft), 125963012967891234ULL);
    int64_t seconds;
    long nanoseconds;
    win32::UnixFromFileTime(ft, seconds, nanoseconds);
    EXPECT_EQ(seconds, 951827696);
    EXPECT_EQ(nanoseconds, 789'123'400);
    // The zero file time lies 11644473600 seconds before 1970, so the seconds must be able to go
    // negative.
    win32::UnixFromFileTime(win32::MakeFileTime(0), seconds, nanoseconds);
    EXPECT_EQ(seconds, -11644473600LL);
    // One second before the first file time can't be represented, and the result stops at 0
    // instead of wrapping to a huge value.
    EXPECT_EQ(win32::FileTimeValue(win32::FileTimeFromUnix(-11644473601LL, 0)), 0u);
}

// UTC instants around daylight-saving changes, their local readings, and the UTC instant a
// local reading gives back (the earlier one when the reading occurs twice).
struct ZoneCase {
    const char* utc;
    const char* local;
    const char* back;
};

// An initializer_list only refers to its rows. They live as long as kZones because they are
// written in place there, and copying a table wouldn't copy them.
struct ZoneTable {
    const char* zone;
    std::initializer_list<ZoneCase> cases;
};

// Each zone has rows on both sides of its changes. In Berlin 00:59:59 UTC reads 01:59:59 and one
// second later it reads 03:00:00. In October both 00:30 and 01:30 UTC read 02:30, and both go back
// to 00:30. Sydney has its summer in January, so its daylight period runs across the end of the
// year.
const ZoneTable kZones[] = {
    { "Europe/Berlin",
        {
            { "2024-01-15 12:00:00", "2024-01-15 13:00:00", "2024-01-15 12:00:00" },
            { "2024-03-31 00:59:59", "2024-03-31 01:59:59", "2024-03-31 00:59:59" },
            { "2024-03-31 01:00:00", "2024-03-31 03:00:00", "2024-03-31 01:00:00" },
            { "2024-07-01 12:00:00", "2024-07-01 14:00:00", "2024-07-01 12:00:00" },
            { "2024-10-27 00:30:00", "2024-10-27 02:30:00", "2024-10-27 00:30:00" },
            { "2024-10-27 01:30:00", "2024-10-27 02:30:00", "2024-10-27 00:30:00" },
            { "2024-10-27 02:00:00", "2024-10-27 03:00:00", "2024-10-27 02:00:00" },
        } },
    { "America/New_York",
        {
            { "2024-03-10 06:59:59", "2024-03-10 01:59:59", "2024-03-10 06:59:59" },
            { "2024-03-10 07:00:00", "2024-03-10 03:00:00", "2024-03-10 07:00:00" },
            { "2024-11-03 05:30:00", "2024-11-03 01:30:00", "2024-11-03 05:30:00" },
            { "2024-11-03 06:30:00", "2024-11-03 01:30:00", "2024-11-03 05:30:00" },
            { "2024-12-25 17:00:00", "2024-12-25 12:00:00", "2024-12-25 17:00:00" },
        } },
    { "Australia/Sydney",
        {
            { "2024-01-15 00:00:00", "2024-01-15 11:00:00", "2024-01-15 00:00:00" },
            { "2024-04-06 15:59:59", "2024-04-07 02:59:59", "2024-04-06 15:59:59" },
            { "2024-04-06 16:00:00", "2024-04-07 02:00:00", "2024-04-06 15:00:00" },
            { "2024-07-01 00:00:00", "2024-07-01 10:00:00", "2024-07-01 00:00:00" },
            { "2024-10-05 16:00:00", "2024-10-06 03:00:00", "2024-10-05 16:00:00" },
        } },
};

// Sends each row through the FILETIME pair and the SYSTEMTIME pair, which must agree with each
// other. The null zone argument selects the zone currently set.
TEST(LocalTime, FollowsDaylightSavingOfTheDate)
{
    for (const auto& table : kZones) {
        ScopedTimeZone zone(table.zone);
        for (const auto& c : table.cases) {
            const std::string where = std::string(table.zone) + " " + c.utc;
            const FILETIME utc = ToFileTime(c.utc);
            FILETIME local {}, back {};
            ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local)) << where;
            EXPECT_EQ(FormatFileTime(local), c.local) << where;
            ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back)) << where;
            EXPECT_EQ(FormatFileTime(back), c.back) << where;

            const SYSTEMTIME utcSt = Parse(c.utc);
            SYSTEMTIME localSt {}, backSt {};
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utcSt, &localSt)) << where;
            EXPECT_EQ(Format(localSt), c.local) << where;
            ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &localSt, &backSt)) << where;
            EXPECT_EQ(Format(backSt), c.back) << where;
        }
    }
}

// Same rows, but the zone is now passed as a rule structure read from the system. This shows that
// the month, weekday and hour rules describe the changes as well as the zone data does.
TEST(LocalTime, ZoneRulesAgreeWithTheDatabase)
{
    for (const auto& table : kZones) {
        ScopedTimeZone zone(table.zone);
        TIME_ZONE_INFORMATION tzi {};
        // An unknown result would mean a zone without daylight time, and the summer rows could not
        // come out right.
        ASSERT_NE(GetTimeZoneInformation(&tzi), TIME_ZONE_ID_UNKNOWN) << table.zone;
        for (const auto& c : table.cases) {
            const std::string where = std::string(table.zone) + " " + c.utc;
            const SYSTEMTIME utcSt = Parse(c.utc);
            SYSTEMTIME localSt {}, backSt {};
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&tzi, &utcSt, &localSt)) << where;
            EXPECT_EQ(Format(localSt), c.local) << where;
            ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&tzi, &localSt, &backSt)) << where;
            EXPECT_EQ(Format(backSt), c.back) << where;
        }
    }
}

TEST(LocalTime, SkippedHourReadsWithTheEarlierOffset)
{
    // These readings never appear on a clock, because it jumps over them. They are converted with
    // the offset from before the change: 02:30 in Berlin less one hour is 01:30 UTC, and 02:30 in
    // New York plus five hours is 07:30.
    struct Case {
        const char* zone;
        const char* local;
        const char* utc;
    } cases[] = {
        { "Europe/Berlin", "2024-03-31 02:30:00", "2024-03-31 01:30:00" },
        { "America/New_York", "2024-03-10 02:30:00", "2024-03-10 07:30:00" },
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        const FILETIME local = ToFileTime(c.local);
        FILETIME utc {};
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
        EXPECT_EQ(FormatFileTime(utc), c.utc) << c.zone;
    }
}

TEST(LocalTime, LocalTimesWhoseInstantLeavesTheCalendarFail)
{
    // Midnight of the first day in a zone east of Greenwich falls before the first file time
    // once moved to universal time, whether the zone comes from the system or is given.
    SYSTEMTIME first {};
    first.wYear = 1601;
    first.wMonth = 1;
    first.wDay = 1;
    TIME_ZONE_INFORMATION seoul {};
    // The bias is the number of minutes to add to local time to get UTC, so a zone nine hours
    // ahead has -540. Midnight on the first day then becomes 15:00 on the last day of 1600.
    seoul.Bias = -540;
    // The second row sets the system to UTC, where the same reading would be valid, so its failure
    // can come only from the zone that is given.
    const struct {
        const char* zone;
        const TIME_ZONE_INFORMATION* given;
    } cases[] = {
        { "Asia/Seoul", nullptr },
        { "UTC", &seoul },
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        SYSTEMTIME utc { 1, 1, 1, 1, 1, 1, 1, 1 };
        SetLastError(0);
        EXPECT_FALSE(TzSpecificLocalTimeToSystemTime(c.given, &first, &utc)) << c.zone;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.zone;
    }
    // One zone-hour inside the range converts.
    ScopedTimeZone zone("Asia/Seoul");
    SYSTEMTIME later = first;
    // Ten o'clock less nine hours is 01:00 on the first day, just inside the range.
    later.wHour = 10;
    SYSTEMTIME utc {};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&seoul, &later, &utc));
    EXPECT_EQ(Format(utc), "1601-01-01 01:00:00");
}

TEST(LocalTime, ZoneRuleTimesPastTheClockAreTheLastMinuteOfTheHour)
{
    // Daylight from the last Sunday of March at "1:99", read as 1:59.
    TIME_ZONE_INFORMATION zone {};
    zone.DaylightBias = -60;
    zone.DaylightDate.wMonth = 3;
    // While the year is 0, the day field means which week of the month, and 5 stands for the last
    // one. The weekday field is left at 0, Sunday.
    zone.DaylightDate.wDay = 5;
    zone.DaylightDate.wHour = 1;
    zone.DaylightDate.wMinute = 99;
    zone.StandardDate.wMonth = 10;
    zone.StandardDate.wDay = 5;
    zone.StandardDate.wHour = 2;
    // The rows sit on both sides of 01:59:00: one second earlier the clock is unchanged, and from
    // that minute on it is an hour ahead.
    const struct {
        const char* utc;
        const char* local;
    } cases[] = {
        { "2024-03-31 01:58:59", "2024-03-31 01:58:59" },
        { "2024-03-31 01:59:00", "2024-03-31 02:59:00" },
        { "2024-03-31 01:59:30", "2024-03-31 02:59:30" },
    };
    for (const auto& c : cases) {
        const SYSTEMTIME utc = Parse(c.utc);
        SYSTEMTIME local {};
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) << c.utc;
        EXPECT_EQ(Format(local), c.local) << c.utc;
    }
}

TEST(LocalTime, KeepsTicksBelowASecond)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The added ticks are 0.1234567 seconds, finer than the milliseconds a SYSTEMTIME holds. They
    // would be lost if the value went through the calendar form and back.
    const uint64_t value = win32::FileTimeValue(ToFileTime("2024-07-01 12:00:00")) + 1234567;
    const FILETIME utc = win32::MakeFileTime(value);
    FILETIME local {}, back {};
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    // Berlin is two hours ahead in July, and the difference has to be exactly that, down to the
    // tick.
    EXPECT_EQ(win32::FileTimeValue(local) - value, 2ULL * 3600 * 10'000'000);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(win32::FileTimeValue(back), value);
}

TEST(LocalTime, GivenZoneWithoutDaylightIsAFixedBias)
{
    TIME_ZONE_INFORMATION seoul {};
    seoul.Bias = -540;
    // A daylight bias is given on purpose. If it were applied, the local time below would read
    // 06:30 and not 05:30.
    seoul.DaylightBias = -60;
    seoul.DaylightDate.wMonth = 13; // not a month: no daylight time
    seoul.StandardDate.wMonth = 10;
    const SYSTEMTIME utc = Parse("2024-07-01 20:30:00");
    SYSTEMTIME local {}, back {};
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&seoul, &utc, &local));
    EXPECT_EQ(Format(local), "2024-07-02 05:30:00");
    // Local time has passed midnight, so the weekday must be worked out for the new date, a
    // Tuesday.
    EXPECT_EQ(local.wDayOfWeek, 2);
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&seoul, &local, &back));
    EXPECT_EQ(Format(back), "2024-07-01 20:30:00");
}

TEST(LocalTime, TimeZoneInformationStatesTheRules)
{
    // The occurrence is the week within the month, with 5 for the last. New York is { 3, 0, 2, 2
    // }: the second Sunday of March at two o'clock.
    struct Rule {
        WORD month, dayOfWeek, occurrence, hour;
    };
    // The hours are read on the clock in force before each change. Berlin therefore starts
    // daylight time at 2 and ends it at 3, although both fall at 01:00 UTC. Zones without daylight
    // time expect empty rules.
    struct Case {
        const char* zone;
        DWORD id; // TIME_ZONE_ID_UNKNOWN, or 0xFF for "standard or daylight"
        LONG bias;
        LONG daylightBias;
        Rule daylight;
        Rule standard;
        const char* standardName;
        const char* daylightName;
    } cases[] = {
        { "Europe/Berlin", 0xFF, -60, -60, { 3, 0, 5, 2 }, { 10, 0, 5, 3 }, "CET", "CEST" },
        { "America/New_York", 0xFF, 300, -60, { 3, 0, 2, 2 }, { 11, 0, 1, 2 }, "EST", "EDT" },
        { "Australia/Sydney", 0xFF, -600, -60, { 10, 0, 1, 2 }, { 4, 0, 1, 3 }, "AEST", "AEDT" },
        { "Asia/Seoul", TIME_ZONE_ID_UNKNOWN, -540, 0, {}, {}, "KST", nullptr },
        { "UTC", TIME_ZONE_ID_UNKNOWN, 0, 0, {}, {}, "UTC", nullptr },
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        TIME_ZONE_INFORMATION tzi {};
        const DWORD id = GetTimeZoneInformation(&tzi);
        // Which of the two applies depends on the day the test is run, so either one is accepted.
        if (c.id == 0xFF)
            EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT) << c.zone;
        else
            EXPECT_EQ(id, c.id) << c.zone;
        EXPECT_EQ(tzi.Bias, c.bias) << c.zone;
        EXPECT_EQ(tzi.StandardBias, 0) << c.zone;
        EXPECT_EQ(tzi.DaylightBias, c.daylightBias) << c.zone;
        EXPECT_EQ(win32::ToUtf8(tzi.StandardName), c.standardName) << c.zone;
        // Zones without daylight time have no expected name here, and what the field then holds is
        // not checked.
        if (c.daylightName) {
            EXPECT_EQ(win32::ToUtf8(tzi.DaylightName), c.daylightName) << c.zone;
        }
        const Rule daylight { tzi.DaylightDate.wMonth, tzi.DaylightDate.wDayOfWeek, tzi.DaylightDate.wDay,
            tzi.DaylightDate.wHour };
        const Rule standard { tzi.StandardDate.wMonth, tzi.StandardDate.wDayOfWeek, tzi.StandardDate.wDay,
            tzi.StandardDate.wHour };
        // Runs the same four checks on both rules, with the third element naming the rule in a
        // failure message.
        for (const auto& [got, want, which] :
            { std::tuple { daylight, c.daylight, "daylight" }, std::tuple { standard, c.standard, "standard" } }) {
            EXPECT_EQ(got.month, want.month) << c.zone << " " << which;
            EXPECT_EQ(got.dayOfWeek, want.dayOfWeek) << c.zone << " " << which;
            EXPECT_EQ(got.occurrence, want.occurrence) << c.zone << " " << which;
            EXPECT_EQ(got.hour, want.hour) << c.zone << " " << which;
        }
        // A zero year marks a rule that recurs every year; any other value would make it a single
        // fixed date.
        EXPECT_EQ(tzi.DaylightDate.wYear, 0) << c.zone;
    }
}

TEST(SystemClock, AgreesWithTheCClock)
{
    ScopedTimeZone zone("Asia/Seoul");
    // The C clock is read before and after, so the file time has to fall between the two without
    // any guessed tolerance.
    const time_t before = time(nullptr);
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    const time_t after = time(nullptr);
    int64_t seconds;
    long nanoseconds;
    win32::UnixFromFileTime(now, seconds, nanoseconds);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    SYSTEMTIME utc {}, local {};
    GetSystemTime(&utc);
    GetLocalTime(&local);
    FILETIME utcFt {}, localFt {};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &utcFt));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &localFt));
    // The subtraction is done unsigned and then read as signed, so a local time behind UTC would
    // give a negative number and not a huge one. Dividing by ten million turns ticks into seconds.
    const int64_t difference
        = static_cast<int64_t>(win32::FileTimeValue(localFt) - win32::FileTimeValue(utcFt)) / 10'000'000;
    // Nine hours are 32400 seconds. The two clocks are read one after the other, so a small
    // difference is allowed.
    EXPECT_NEAR(static_cast<double>(difference), 9 * 3600.0, 2.0);
    // Nowhere to write is no crash.
    GetSystemTimeAsFileTime(nullptr);
    GetSystemTime(nullptr);
    GetLocalTime(nullptr);
}

TEST(DosTime, RoundTripsAtTwoSecondSteps)
{
    // The date packs the years since 1980 above bit 9, the month above bit 5 and the day below.
    // The clock packs hours above bit 11, minutes above bit 5 and half the seconds. 1980-01-01 is
    // therefore (1 << 5) | 1 = 0x0021, and 31.999 seconds are stored as 15 and come back as 30.
    struct Case {
        const char* time;
        WORD date;
        WORD clock;
        const char* back;
    } cases[] = {
        { "1980-01-01 00:00:00", 0x0021, 0x0000, "1980-01-01 00:00:00" },
        { "2107-12-31 23:59:58", 0xFF9F, 0xBF7D, "2107-12-31 23:59:58" },
        { "2024-02-29 13:45:31.999", static_cast<WORD>((44 << 9) | (2 << 5) | 29),
            static_cast<WORD>((13 << 11) | (45 << 5) | 15), "2024-02-29 13:45:30" },
    };
    for (const auto& c : cases) {
        const FILETIME ft = ToFileTime(c.time);
        WORD date = 0, clock = 0;
        ASSERT_TRUE(FileTimeToDosDateTime(&ft, &date, &clock)) << c.time;
        EXPECT_EQ(date, c.date) << c.time;
        EXPECT_EQ(clock, c.clock) << c.time;
        FILETIME back {};
        ASSERT_TRUE(DosDateTimeToFileTime(date, clock, &back)) << c.time;
        EXPECT_EQ(FormatFileTime(back), c.back) << c.time;
    }
}

TEST(DosTime, RefusesWhatDoesNotFit)
{
    WORD date, clock;
    // Seven bits for the year reach from 1980 to 1980 + 127 = 2107, and these are the nearest
    // seconds outside that span.
    for (const char* text : { "1979-12-31 23:59:59", "2108-01-01 00:00:00" }) {
        const FILETIME ft = ToFileTime(text);
        EXPECT_FALSE(FileTimeToDosDateTime(&ft, &date, &clock)) << text;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << text;
    }
    FILETIME ft;
    EXPECT_FALSE(DosDateTimeToFileTime(0x0001, 0, &ft)); // month 0
    // 0xC000 is 24 << 11. Five bits can hold hours up to 31, so the range has to be checked when
    // the fields are unpacked.
    EXPECT_FALSE(DosDateTimeToFileTime(0x0021, 0xC000, &ft)); // hour 24
}

} // namespace
