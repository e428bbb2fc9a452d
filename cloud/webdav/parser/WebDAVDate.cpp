/*
 * Converts between date texts and FILETIME values, doing the arithmetic in signed 64-bit seconds
 * and ticks. Reading cuts fixed columns, clamps them and takes the zone off; writing prints the
 * calendar fields as they are, so a UTC time has to pass through KoreanWallClock before its
 * printed +09:00 is true.
 */
#include "webdav/parser/WebDAVDate.h"

#include "wintime.h"

#include <cstdio>
#include <ctime>

namespace webdav {

namespace {

constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kDriveZoneSeconds = 9 * 3600;

int64_t Ticks(const FILETIME& t)
{
    // The high half is widened before the shift; shifting a 32-bit value by 32 would be undefined.
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FILETIME FromTicks(int64_t ticks)
{
    auto u = static_cast<uint64_t>(ticks);
    return FILETIME { static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32) };
}

// _wtoi over a fixed slice: leading digits count, anything else ends the number.
int Digits(std::u16string_view text, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count && i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

FILETIME FileTimeFromUnix(int64_t seconds)
{
    return FromTicks((seconds + kUnixEpochInFileTimeSeconds) * kTicksPerSecond);
}

FILETIME KoreanWallClock(const FILETIME& utc)
{
    return FromTicks(Ticks(utc) + kDriveZoneSeconds * kTicksPerSecond);
}

bool WriteGetDateFormatString(const FILETIME& time, std::string& out)
{
    SYSTEMTIME st {};
    if (!FileTimeToSystemTime(&time, &st))
        return false;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d+09:00", st.wYear, st.wMonth, st.wDay, st.wHour,
        st.wMinute, st.wSecond);
    out = buffer;
    return true;
}

bool ReadDateFormatString(std::u16string_view text, FILETIME& out)
{
    if (text.empty())
        return false;
    // Columns are fixed and separators are not checked; missing digits read as 0, so a text
    // without a zone is taken as UTC.
    int year = Digits(text, 0, 4);
    int month = Digits(text, 5, 2);
    int day = Digits(text, 8, 2);
    int hour = Digits(text, 11, 2);
    int minute = Digits(text, 14, 2);
    int second = Digits(text, 17, 2);
    int zoneHours = Digits(text, 20, 2);
    int zoneMinutes = Digits(text, 23, 2);
    int zoneSign = (text.size() > 19 && text[19] == u'-') ? -1 : 1;
    if (year < 1971)
        year = 1971;
    if (year > 2999)
        year = 2999;
    if (month <= 1)
        month = 1;
    if (day <= 1)
        day = 1;
    std::tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // timegm ignores the machine's zone and carries excess days over: 31 February 2023 becomes 3
    // March.
    int64_t wall = static_cast<int64_t>(timegm(&fields));
    // 2024-03-01T08:30:00+09:00 loses 32400 seconds and becomes 23:30 UTC on 29 February.
    out = FileTimeFromUnix(wall - zoneSign * (zoneHours * 3600 + zoneMinutes * 60));
    return true;
}

} // namespace webdav
