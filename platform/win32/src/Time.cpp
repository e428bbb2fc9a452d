/*
 * Converts between FILETIME, SYSTEMTIME, Unix and DOS times and between UTC and local time. Nearly
 * everything passes through one form, signed 100-nanosecond ticks since 1601: public functions
 * check their arguments, convert to ticks, shift them and convert back. Local time comes either
 * from the process's TZ zone through localtime_r or from the rules in a caller's
 * TIME_ZONE_INFORMATION, and the two paths use offsets of opposite sign. GetTimeZoneInformation
 * links them by deriving such rules from the transitions of the TZ zone.
 */
#include "wintime.h"

#include "winutf.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <vector>

using namespace win32;

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysFrom1601To1970 = 134'774;
// The largest FILETIME Windows converts (30828-09-14).
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;

// Proleptic Gregorian calendar, days counted from 1970-01-01.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its very end.
    y -= m <= 2;
    // Splits off blocks of 400 years, each exactly 146097 days long. Negative years are adjusted
    // first because division truncates towards zero.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 1 March of year 0 to 1970-01-01. For that date the sum is
    // 4 * 146097 + 135080 = 719468, so the result is 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based year and 400-year blocks; change the two
// only together.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days from the day count before dividing by 365, so that the last day of a
    // leap year does not spill over into the next year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Month index 0 is March, so 10 and 11 become January and February, for which the year is
    // moved forward again below.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool IsLeapYear(int64_t y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table directly.
unsigned DaysInMonth(int64_t y, unsigned m)
{
    static constexpr unsigned kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Sunday = 0, as SYSTEMTIME counts.
unsigned WeekdayFromUnixDays(int64_t days)
{
    // Adding 7 makes the remainder of negative days positive: day -1 gives (-1 + 7 + 4) % 7 = 3, a
    // Wednesday.
    return static_cast<unsigned>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
}

// wDayOfWeek is not checked, since the date determines it. The last year is 30827 because the tick
// range ends partway through 30828. The month test must come before DaysInMonth is called.
bool IsValidSystemTime(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1
        && st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60
        && st.wMilliseconds < 1000;
}

// Ticks since 1601; the caller has checked the fields.
int64_t TicksFromSystemTime(const SYSTEMTIME& st)
{
    // For 1601-01-01 the two terms cancel out, giving tick 0.
    const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysFrom1601To1970;
    const int64_t seconds = days * kSecondsPerDay + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    return seconds * kTicksPerSecond + st.wMilliseconds * kTicksPerMillisecond;
}

// Expects ticks of 0 or more, because plain division and remainder truncate towards zero. Anything
// finer than a millisecond is dropped.
SYSTEMTIME SystemTimeFromTicks(int64_t ticks)
{
    const int64_t seconds = ticks / kTicksPerSecond;
    const int64_t days1601 = seconds / kSecondsPerDay;
    const int64_t secondOfDay = seconds % kSecondsPerDay;
    const int64_t unixDays = days1601 - kDaysFrom1601To1970;
    int64_t y;
    unsigned m, d;
    CivilFromDays(unixDays, y, m, d);
    SYSTEMTIME st {};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>(WeekdayFromUnixDays(unixDays));
    st.wHour = static_cast<WORD>(secondOfDay / 3600);
    st.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    st.wSecond = static_cast<WORD>(secondOfDay % 60);
    st.wMilliseconds = static_cast<WORD>(ticks / kTicksPerMillisecond % 1000);
    return st;
}

// Rounds towards negative infinity, where C++ division rounds towards zero: -1 divided by 10 gives
// -1, not 0. Times before 1970 need this.
int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// UTC offset in seconds of the current TZ zone at the given instant.
std::optional<long> OffsetAt(int64_t unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm local { };
    if (!localtime_r(&t, &local))
        return std::nullopt;
    // Seconds east of UTC with daylight time included, so adding it to UTC gives local time.
    return local.tm_gmtoff;
}

std::optional<struct tm> LocalTm(int64_t unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm local { };
    if (!localtime_r(&t, &local))
        return std::nullopt;
    return local;
}

// UTC instant of a local wall-clock reading (both as seconds on the Unix scale). Ambiguous
// readings take the earlier instant; readings in a skipped hour use the earlier offset.
std::optional<int64_t> LocalToUtcSeconds(int64_t local)
{
    // localtime_r is not required to look at TZ again, so a changed setting is picked up here.
    tzset();
    std::optional<int64_t> best;
    std::optional<long> earliestOffset;
    // A day to either side finds the offsets on both sides of a nearby transition, and each gives
    // one candidate. When clocks go back from +2 h to +1 h at 01:00 UTC, a reading of 02:30 yields
    // 00:30 and 01:30 UTC; both are consistent and the earlier one wins.
    for (int64_t probe : { local - kSecondsPerDay, local, local + kSecondsPerDay }) {
        auto offset = OffsetAt(probe);
        if (!offset)
            return std::nullopt;
        if (!earliestOffset)
            earliestOffset = offset;
        const int64_t candidate = local - *offset;
        auto actual = OffsetAt(candidate);
        // A candidate counts only if the offset used to compute it is really in force at that
        // instant.
        if (actual && *actual == *offset && (!best || candidate < *best))
            best = candidate;
    }
    // No candidate fits a reading that the clock skipped. When clocks go from +1 h to +2 h at
    // 01:00 UTC, 02:30 is taken with the old +1 h and becomes 01:30 UTC, which the local clock
    // shows as 03:30.
    if (!best)
        best = local - *earliestOffset;
    return best;
}

// Converts ticks since 1601 by a signed offset in seconds, refusing to leave the valid range.
bool ShiftTicks(int64_t ticks, int64_t offsetSeconds, int64_t& out)
{
    const int64_t shifted = ticks + offsetSeconds * kTicksPerSecond;
    if (shifted < 0 || static_cast<uint64_t>(shifted) > kMaxFileTime)
        return false;
    out = shifted;
    return true;
}

int64_t UnixSecondsFromTicks(int64_t ticks)
{
    // Rounds down so that instants before 1970 fall in the right second.
    return FloorDiv(ticks - kUnixEpochInFileTime, kTicksPerSecond);
}

// Local time from UTC ticks with the TZ database.
bool UtcTicksToLocal(int64_t ticks, int64_t& local)
{
    tzset();
    auto offset = OffsetAt(UnixSecondsFromTicks(ticks));
    // Only the offset passes through whole seconds; it is added to the original ticks, so the
    // fraction of a second survives.
    return offset && ShiftTicks(ticks, *offset, local);
}

bool LocalTicksToUtc(int64_t local, int64_t& ticks)
{
    const int64_t localSeconds = UnixSecondsFromTicks(local);
    auto utcSeconds = LocalToUtcSeconds(localSeconds);
    // The difference is the negated UTC offset, applied to the full ticks for the same reason as
    // in UtcTicksToLocal.
    return utcSeconds && ShiftTicks(local, *utcSeconds - localSeconds, ticks);
}

// --- Windows-style zone rules ---

// The instant (ticks on the zone's local clock) a rule names in the given year. A rule with a
// year is a fixed date; without one, wDay is the occurrence (5 = last) of wDayOfWeek.
int64_t RuleTicks(const SYSTEMTIME& rule, int64_t year)
{
    SYSTEMTIME st = rule;
    if (rule.wYear == 0) {
        st.wYear = static_cast<WORD>(year);
        const int64_t first = DaysFromCivil(year, rule.wMonth, 1);
        const unsigned firstWeekday = WeekdayFromUnixDays(first);
        // Finds the first matching weekday and adds whole weeks; an occurrence of 0 counts as 1.
        // For the last Sunday of April 2024, the 1st is a Monday, so the first Sunday is the 7th
        // and four more weeks give 35. The loop below brings that back to 28.
        unsigned day = 1 + (rule.wDayOfWeek + 7 - firstWeekday) % 7 + 7 * (std::max<WORD>(rule.wDay, 1) - 1);
        while (day > DaysInMonth(year, rule.wMonth))
            day -= 7;
        st.wDay = static_cast<WORD>(day);
    }
    // Clock fields beyond their range are capped, because TicksFromSystemTime relies on checked
    // values.
    st.wHour = std::min<WORD>(st.wHour, 23);
    st.wMinute = std::min<WORD>(st.wMinute, 59);
    st.wSecond = std::min<WORD>(st.wSecond, 59);
    st.wMilliseconds = std::min<WORD>(st.wMilliseconds, 999);
    return TicksFromSystemTime(st);
}

// A month of 0 marks a zone without daylight time. Checking both months also keeps RuleTicks from
// indexing the month table out of range.
bool ZoneHasDaylight(const TIME_ZONE_INFORMATION& tz)
{
    const auto valid = [](const SYSTEMTIME& rule) { return rule.wMonth >= 1 && rule.wMonth <= 12; };
    return valid(tz.DaylightDate) && valid(tz.StandardDate);
}

// Is the UTC instant in daylight time under the zone's rules?
bool ZoneInDaylight(const TIME_ZONE_INFORMATION& tz, int64_t utcTicks)
{
    if (!ZoneHasDaylight(tz))
        return false;
    const int64_t year = SystemTimeFromTicks(utcTicks).wYear;
    const int64_t minute = 60 * kTicksPerSecond;
    // Daylight starts on the standard clock and ends on the daylight clock.
    const int64_t start = RuleTicks(tz.DaylightDate, year) + (tz.Bias + tz.StandardBias) * minute;
    // A bias is added to local time to get UTC. With a Bias of -60 and a DaylightBias of -60, an
    // end at 03:00 on the daylight clock is 01:00 UTC.
    const int64_t end = RuleTicks(tz.StandardDate, year) + (tz.Bias + tz.DaylightBias) * minute;
    // The first tick of daylight time is included, the tick at which it ends is not.
    if (start < end)
        return utcTicks >= start && utcTicks < end;
    return !(utcTicks >= end && utcTicks < start); // southern hemisphere: daylight spans the new year
}

// Minutes to add to local time to reach UTC, the opposite sign of the offset from OffsetAt.
LONG ZoneBias(const TIME_ZONE_INFORMATION& tz, bool daylight)
{
    return tz.Bias + (daylight ? tz.DaylightBias : tz.StandardBias);
}

// The rule form of a transition at the given local reading: month, weekday and occurrence,
// 5 for the last one in its month.
SYSTEMTIME RuleFromLocalTicks(int64_t localTicks)
{
    SYSTEMTIME st = SystemTimeFromTicks(localTicks);
    // The year stays 0, which is how RuleTicks recognises a rule that recurs every year.
    SYSTEMTIME rule {};
    rule.wMonth = st.wMonth;
    rule.wDayOfWeek = st.wDayOfWeek;
    // If a week later would fall outside the month, this is the last such weekday. In a month of
    // 31 days the 25th gives 5, while the 24th gives 23 / 7 + 1 = 4.
    rule.wDay = static_cast<WORD>(
        static_cast<unsigned>(st.wDay) + 7 > DaysInMonth(st.wYear, st.wMonth) ? 5 : (st.wDay - 1) / 7 + 1);
    rule.wHour = st.wHour;
    rule.wMinute = st.wMinute;
    rule.wSecond = st.wSecond;
    return rule;
}

void CopyName(WCHAR (&out)[32], const char* name)
{
    std::u16string wide = FromUtf8(name ? name : "");
    // Longer names are cut to 31 units so that the terminator fits into the array.
    const size_t n = std::min<size_t>(wide.size(), 31);
    std::copy_n(wide.begin(), n, out);
    out[n] = 0;
}

} // namespace

namespace win32 {

FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds)
{
    // Outside 1601..30828 there is no FILETIME; clamp rather than wrap.
    const int64_t minSeconds = -kUnixEpochInFileTime / kTicksPerSecond;
    // Stops one second short of the limit, which leaves room for the nanoseconds that are added to
    // the last accepted second.
    const int64_t maxSeconds
        = static_cast<int64_t>(kMaxFileTime / kTicksPerSecond) - kUnixEpochInFileTime / kTicksPerSecond - 1;
    if (seconds < minSeconds)
        return MakeFileTime(0);
    if (seconds > maxSeconds)
        return MakeFileTime(kMaxFileTime);
    return MakeFileTime(static_cast<uint64_t>(seconds * kTicksPerSecond + kUnixEpochInFileTime + nanoseconds / 100));
}

void UnixFromFileTime(const FILETIME& ft, int64_t& seconds, long& nanoseconds)
{
    // Values above the signed range are capped first, or the cast would make them negative.
    const int64_t ticks = static_cast<int64_t>(std::min(FileTimeValue(ft), kMaxFileTime)) - kUnixEpochInFileTime;
    // Rounding down keeps the nanoseconds from going negative: one tick before 1970 becomes second
    // -1 with 999999900 nanoseconds.
    seconds = FloorDiv(ticks, kTicksPerSecond);
    nanoseconds = static_cast<long>((ticks - seconds * kTicksPerSecond) * 100);
}

} // namespace win32

void GetSystemTimeAsFileTime(LPFILETIME systemTimeAsFileTime)
{
    if (!systemTimeAsFileTime)
        return;
    struct timespec now { };
    clock_gettime(CLOCK_REALTIME, &now);
    *systemTimeAsFileTime = FileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME systemTime)
{
    if (!systemTime)
        return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    *systemTime = SystemTimeFromTicks(static_cast<int64_t>(FileTimeValue(now)));
}

void GetLocalTime(LPSYSTEMTIME systemTime)
{
    if (!systemTime)
        return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    int64_t local = 0;
    // Falls back to UTC when the zone gives no usable offset, since this call cannot report an
    // error.
    if (!UtcTicksToLocal(static_cast<int64_t>(FileTimeValue(now)), local))
        local = static_cast<int64_t>(FileTimeValue(now));
    *systemTime = SystemTimeFromTicks(local);
}

LONG CompareFileTime(const FILETIME* fileTime1, const FILETIME* fileTime2)
{
    // The comparison is made on the joined 64-bit values and is unsigned. Both pointers must be
    // valid, as they are not tested.
    const uint64_t a = FileTimeValue(*fileTime1);
    const uint64_t b = FileTimeValue(*fileTime2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime)
{
    // The upper limit also ensures that the cast to signed ticks below cannot turn negative.
    if (!fileTime || !systemTime || FileTimeValue(*fileTime) > kMaxFileTime)
        return FailWith(ERROR_INVALID_PARAMETER);
    *systemTime = SystemTimeFromTicks(static_cast<int64_t>(FileTimeValue(*fileTime)));
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime)
{
    if (!systemTime || !fileTime || !IsValidSystemTime(*systemTime))
        return FailWith(ERROR_INVALID_PARAMETER);
    *fileTime = MakeFileTime(static_cast<uint64_t>(TicksFromSystemTime(*systemTime)));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime)
{
    if (!fileTime || !localFileTime || FileTimeValue(*fileTime) > kMaxFileTime)
        return FailWith(ERROR_INVALID_PARAMETER);
    int64_t local = 0;
    if (!UtcTicksToLocal(static_cast<int64_t>(FileTimeValue(*fileTime)), local))
        return FailWith(ERROR_INVALID_PARAMETER);
    *localFileTime = MakeFileTime(static_cast<uint64_t>(local));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime)
{
    if (!localFileTime || !fileTime || FileTimeValue(*localFileTime) > kMaxFileTime)
        return FailWith(ERROR_INVALID_PARAMETER);
    int64_t utc = 0;
    if (!LocalTicksToUtc(static_cast<int64_t>(FileTimeValue(*localFileTime)), utc))
        return FailWith(ERROR_INVALID_PARAMETER);
    *fileTime = MakeFileTime(static_cast<uint64_t>(utc));
    return TRUE;
}

BOOL SystemTimeToTzSpecificLocalTime(
    const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* universalTime, LPSYSTEMTIME localTime)
{
    if (!universalTime || !localTime || !IsValidSystemTime(*universalTime))
        return FailWith(ERROR_INVALID_PARAMETER);
    const int64_t utc = TicksFromSystemTime(*universalTime);
    int64_t local = 0;
    if (!timeZone) {
        if (!UtcTicksToLocal(utc, local))
            return FailWith(ERROR_INVALID_PARAMETER);
    } else {
        // The bias must be chosen from the UTC instant, and it is subtracted here because it
        // counts from local time to UTC.
        const LONG bias = ZoneBias(*timeZone, ZoneInDaylight(*timeZone, utc));
        if (!ShiftTicks(utc, -static_cast<int64_t>(bias) * 60, local))
            return FailWith(ERROR_INVALID_PARAMETER);
    }
    *localTime = SystemTimeFromTicks(local);
    return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(
    const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* localTime, LPSYSTEMTIME universalTime)
{
    if (!localTime || !universalTime || !IsValidSystemTime(*localTime))
        return FailWith(ERROR_INVALID_PARAMETER);
    const int64_t local = TicksFromSystemTime(*localTime);
    int64_t utc = 0;
    if (!timeZone) {
        if (!LocalTicksToUtc(local, utc))
            return FailWith(ERROR_INVALID_PARAMETER);
    } else {
        // Try daylight first so that the repeated hour gives the earlier instant, as above.
        std::optional<int64_t> chosen;
        for (bool daylight : { true, false }) {
            int64_t candidate = 0;
            // A candidate is accepted only if the zone is in the assumed state at the resulting
            // instant. Without daylight rules the daylight attempt never matches, so the standard
            // one is used.
            if (ShiftTicks(local, static_cast<int64_t>(ZoneBias(*timeZone, daylight)) * 60, candidate)
                && ZoneInDaylight(*timeZone, candidate) == daylight) {
                chosen = candidate;
                break;
            }
        }
        // Neither state fits a reading in the skipped hour, so the standard bias is used. With a
        // Bias of -60 and daylight starting at 02:00, 02:30 becomes 01:30 UTC, which is 03:30 on
        // the daylight clock.
        if (!chosen) {
            int64_t candidate = 0;
            if (!ShiftTicks(local, static_cast<int64_t>(ZoneBias(*timeZone, false)) * 60, candidate))
                return FailWith(ERROR_INVALID_PARAMETER);
            chosen = candidate;
        }
        utc = *chosen;
    }
    *universalTime = SystemTimeFromTicks(utc);
    return TRUE;
}

// Derives Windows-style rules by searching the current local year of the TZ zone for offset
// changes. The return value tells whether standard or daylight time is in force now, or that no
// pair of transitions was found.
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi)
{
    if (!tzi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    tzset();
    *tzi = {};
    const int64_t now = time(nullptr);
    auto nowTm = LocalTm(now);
    if (!nowTm) {
        SetLastError(ERROR_GEN_FAILURE);
        return TIME_ZONE_ID_INVALID;
    }
    const int64_t year = nowTm->tm_year + 1900LL;

    // This year's transitions, found day by day and narrowed to the second.
    struct Transition {
        int64_t at; // first second of the new offset
        long before;
        long after;
        bool toDaylight;
    };
    std::vector<Transition> transitions;
    const int64_t from = DaysFromCivil(year, 1, 1) * kSecondsPerDay;
    const int64_t to = DaysFromCivil(year + 1, 1, 1) * kSecondsPerDay;
    auto previous = LocalTm(from);
    // Samples the zone once a day and compares both offset and daylight flag, since either can
    // change without the other. A failed lookup ends the search with what was found so far.
    for (int64_t t = from + kSecondsPerDay; previous && t <= to; t += kSecondsPerDay) {
        auto current = LocalTm(t);
        if (!current)
            break;
        if (current->tm_gmtoff != previous->tm_gmtoff || current->tm_isdst != previous->tm_isdst) {
            // Bisects the day between two samples: lo keeps the old state and hi the new one. When
            // they are a second apart, hi is the first second of the new state.
            int64_t lo = t - kSecondsPerDay, hi = t;
            while (hi - lo > 1) {
                const int64_t mid = lo + (hi - lo) / 2;
                auto m = LocalTm(mid);
                if (m && m->tm_gmtoff == previous->tm_gmtoff && m->tm_isdst == previous->tm_isdst)
                    lo = mid;
                else
                    hi = mid;
            }
            transitions.push_back({ hi, previous->tm_gmtoff, current->tm_gmtoff, current->tm_isdst > 0 });
        }
        previous = current;
    }

    // A provisional guess that daylight time adds one hour; the measured offsets replace it below
    // when both transitions are known.
    long standardOffset = nowTm->tm_isdst > 0 ? nowTm->tm_gmtoff - 3600 : nowTm->tm_gmtoff;
    long daylightOffset = standardOffset;
    const Transition* toDaylight = nullptr;
    const Transition* toStandard = nullptr;
    // Takes the first transition in each direction, so further changes in the same year are
    // ignored.
    for (const auto& t : transitions) {
        if (t.toDaylight && !toDaylight)
            toDaylight = &t;
        if (!t.toDaylight && !toStandard)
            toStandard = &t;
    }
    if (toDaylight && toStandard) {
        standardOffset = toDaylight->before;
        daylightOffset = toDaylight->after;
    }
    // Windows counts minutes west of UTC, hence the sign change: offsets of 3600 and 7200 seconds
    // give a Bias of -60 and a DaylightBias of -60.
    tzi->Bias = -standardOffset / 60;
    tzi->StandardBias = 0;
    tzi->DaylightBias = -(daylightOffset - standardOffset) / 60;
    // tzset has filled tzname, with the standard name first and the daylight name second.
    CopyName(tzi->StandardName, tzname[0]);
    CopyName(tzi->DaylightName, tzname[1]);
    // The rule dates stay zeroed here, and ZoneHasDaylight reads their month of 0 as a zone
    // without daylight time.
    if (!toDaylight || !toStandard)
        return TIME_ZONE_ID_UNKNOWN;

    // Each transition is stated on the clock in force just before it.
    const int64_t epochTicks = kUnixEpochInFileTime;
    // A change at 01:00 UTC from +1 h to +2 h is stated as 02:00, and the change back at 01:00 UTC
    // as 03:00.
    tzi->DaylightDate = RuleFromLocalTicks((toDaylight->at + toDaylight->before) * kTicksPerSecond + epochTicks);
    tzi->StandardDate = RuleFromLocalTicks((toStandard->at + toStandard->before) * kTicksPerSecond + epochTicks);
    return nowTm->tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL FileTimeToDosDateTime(const FILETIME* fileTime, LPWORD fatDate, LPWORD fatTime)
{
    SYSTEMTIME st;
    // The DOS year has 7 bits counted from 1980, so it ends at 2107. 2024-03-31 packs to (44 << 9)
    // | (3 << 5) | 31 = 0x587F. Seconds are stored halved, so 59 comes back as 58.
    if (!fatDate || !fatTime || !FileTimeToSystemTime(fileTime, &st) || st.wYear < 1980 || st.wYear > 2107)
        return FailWith(ERROR_INVALID_PARAMETER);
    *fatDate = static_cast<WORD>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
    *fatTime = static_cast<WORD>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
    return TRUE;
}

BOOL DosDateTimeToFileTime(WORD fatDate, WORD fatTime, LPFILETIME fileTime)
{
    SYSTEMTIME st {};
    st.wYear = static_cast<WORD>(1980 + (fatDate >> 9));
    st.wMonth = static_cast<WORD>((fatDate >> 5) & 0x0F);
    st.wDay = static_cast<WORD>(fatDate & 0x1F);
    st.wHour = static_cast<WORD>(fatTime >> 11);
    st.wMinute = static_cast<WORD>((fatTime >> 5) & 0x3F);
    st.wSecond = static_cast<WORD>((fatTime & 0x1F) * 2);
    // The bit fields can hold impossible values such as month 0 or 15 or hour 31; this call
    // rejects them, along with a null output pointer.
    return SystemTimeToFileTime(&st, fileTime);
}
