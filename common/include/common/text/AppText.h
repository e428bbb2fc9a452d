#pragma once

// Texts shown for dates and sizes, hex and UTF-8 conversions, and small easing curves.

#include "wintypes.h"

#include <string>

namespace common {

// "yyyy.MM.dd HH:mm:ss" of the UTC file time in local time, cut to the capacity. TRUE.
BOOL FormatFileTime(const FILETIME& fileTime, LPWSTR buffer, DWORD capacity);
// Grouped bytes ("1,234,567"), or with the unit: kilobytes up to 999 KB (at least 1 KB for a
// non-zero size), then megabytes of 1000 KB with two decimals ("1,205.63 MB").
std::u16string FormatFileSizeText(ULONGLONG bytes, BOOL withUnit);
// Two lower-case hex digits per byte; empty for null bytes or a length not above 0.
std::string BytesToHexString(const BYTE* bytes, int length);

// UTF-16 <-> UTF-8 up to the first NUL. Broken input (an unpaired surrogate, a truncated,
// overlong or out-of-range UTF-8 sequence) becomes U+FFFD; nothing is read past the end.
std::string EncodeUtf8(const std::u16string& text);
std::u16string DecodeUtf8(const std::string& text);

// Arguments: time, start, other end, duration; change = start - other end.
float EaseOutQuint(float time, float start, float end, float duration);
float EaseLinear(float time, float start, float end, float duration);

} // namespace common
