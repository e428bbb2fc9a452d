#pragma once

// System time, file times and time zones. FILETIME counts 100 ns steps since 1601-01-01 UTC.
//
// Local time comes from the TZ database (TZ, /etc/localtime). Unlike Windows, which shifts
// every FILETIME by the bias in force now, FileTimeToLocalFileTime and LocalFileTimeToFileTime
// use the offset in force at the time being converted, so a summer photo shows its summer
// clock time all year. In the hour repeated when clocks go back, local-to-UTC takes the
// earlier instant (still daylight time); a local time that falls into the skipped hour is
// read with the offset from before the change.

#include "winerror.h"
#include "wintypes.h"

#include <cstdint>

struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
using PTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;
using LPTIME_ZONE_INFORMATION = TIME_ZONE_INFORMATION*;

constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

void GetSystemTimeAsFileTime(LPFILETIME systemTimeAsFileTime);
void GetSystemTime(LPSYSTEMTIME systemTime);
void GetLocalTime(LPSYSTEMTIME systemTime);

// -1, 0 or 1 as the first time is earlier, equal or later.
LONG CompareFileTime(const FILETIME* fileTime1, const FILETIME* fileTime2);

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime);

// A null zone means the current zone of the TZ database; a given zone is evaluated by its
// own Windows-style rules (biases in minutes, transition dates as "n-th weekday of month").
BOOL SystemTimeToTzSpecificLocalTime(
    const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* universalTime, LPSYSTEMTIME localTime);
BOOL TzSpecificLocalTimeToSystemTime(
    const TIME_ZONE_INFORMATION* timeZone, const SYSTEMTIME* localTime, LPSYSTEMTIME universalTime);

// The current zone in Windows terms: biases from the TZ database and this year's transitions
// expressed as rules. Names are the zone abbreviations ("CET", "CEST").
DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION timeZoneInformation);

// MS-DOS date and time as in FAT directories and zip headers: 2-second resolution, 1980-2107.
// No zone conversion: pass local file times, as Windows callers do.
BOOL FileTimeToDosDateTime(const FILETIME* fileTime, LPWORD fatDate, LPWORD fatTime);
BOOL DosDateTimeToFileTime(WORD fatDate, WORD fatTime, LPFILETIME fileTime);

namespace win32 {

// 100 ns steps between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;

constexpr uint64_t FileTimeValue(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

constexpr FILETIME MakeFileTime(uint64_t value)
{
    return FILETIME { static_cast<DWORD>(value), static_cast<DWORD>(value >> 32) };
}

// Unix seconds and nanoseconds (seconds may be negative) to FILETIME and back; times before
// 1601 become 0.
FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds);
void UnixFromFileTime(const FILETIME& ft, int64_t& seconds, long& nanoseconds);

} // namespace win32
