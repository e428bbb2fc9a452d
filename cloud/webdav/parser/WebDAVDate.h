#pragma once

// The drive's date texts, "%04d-%02d-%02dT%02d:%02d:%02d+09:00".

#include "wintypes.h"

#include <string>

namespace webdav {

// Prints the FILETIME's own calendar fields with the +09:00 zone; false for a FILETIME that
// has no calendar form. Callers hand in Korean wall-clock times (see KoreanWallClock).
bool WriteGetDateFormatString(const FILETIME& time, std::string& out);

// Reads a date text as the instant it names (its zone applied) into a UTC FILETIME. Years are
// held to 1971..2999 and a month or day of 0 counts as 1. False for empty text.
bool ReadDateFormatString(std::u16string_view text, FILETIME& out);

// The UTC FILETIME as the wall clock of the drive's zone (UTC+9), whatever the machine's zone.
FILETIME KoreanWallClock(const FILETIME& utc);
FILETIME FileTimeFromUnix(int64_t seconds);

} // namespace webdav
