/*
 * Formats file times, sizes and byte arrays as text, converts text to and from UTF-8, and computes
 * values that change over time. Size texts are built from plain digits that are then grouped by
 * thousands. The functions share no state and can be called in any order.
 */
#include "common/text/AppText.h"

#include "strsafe.h"
#include "winlocale.h"
#include "wintime.h"
#include "winutf.h"
#include "wformat.h"

#include <cmath>

namespace common {

namespace {

constexpr ULONGLONG kKilobyte = 1024;
constexpr ULONGLONG kKilobytesBeforeMegabytes = 1000;
constexpr int kGroupedCapacity = 32;

// Digits grouped by three with ",", as the size texts show them.
std::u16string Grouped(const std::u16string& digits)
{
    WCHAR decimal[] = u".";
    WCHAR thousand[] = u",";
    NUMBERFMTW style { 0, 0, 3, decimal, thousand, 0 };
    WCHAR out[kGroupedCapacity] {};
    // The largest 64-bit value has 20 digits and 6 commas, which with the terminator makes 27 of
    // the 32 places. If formatting fails, the ungrouped digits are used.
    if (GetNumberFormatW(0, 0, digits.c_str(), &style, out, kGroupedCapacity) <= 0)
        return digits;
    return out;
}

std::u16string Decimal(ULONGLONG value)
{
    return win32::FormatW(u"%I64u", value);
}

std::u16string UpToNul(const std::u16string& text)
{
    // Without a NUL, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find(u'\0'));
}

} // namespace

BOOL FormatFileTime(const FILETIME& fileTime, LPWSTR buffer, DWORD capacity)
{
    FILETIME local {};
    SYSTEMTIME time {};
    // A time that cannot be converted is shown as "0000.00.00 00:00:00", and the call still
    // returns TRUE.
    if (!FileTimeToLocalFileTime(&fileTime, &local) || !FileTimeToSystemTime(&local, &time))
        time = SYSTEMTIME {};
    StringCchPrintfW(buffer, capacity, u"%04d.%02d.%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
        time.wMinute, time.wSecond);
    return TRUE;
}

// Without a unit the exact byte count is shown, grouped. With one, sizes below 1000 KB are whole
// kilobytes rounded down, except that 1 to 1023 bytes show as "1 KB"; only an empty file shows "0
// KB".
std::u16string FormatFileSizeText(ULONGLONG bytes, BOOL withUnit)
{
    if (!withUnit)
        return Grouped(Decimal(bytes));
    ULONGLONG kilobytes = bytes / kKilobyte;
    if (kilobytes < kKilobytesBeforeMegabytes) {
        if (kilobytes == 0 && bytes != 0)
            kilobytes = 1;
        return Grouped(Decimal(kilobytes)) + u" KB";
    }
    // A megabyte counts as 1000 KB here, to agree with the switch above: 1,024,000 bytes is the
    // first size shown in MB and reads "1.00 MB".
    float megabytes = static_cast<float>(static_cast<double>(bytes) / 1024.0 / 1000.0);
    std::u16string text = win32::FormatW(u"%.2f", static_cast<double>(megabytes));
    // Grouped formats with no decimals, so only the whole part goes through it: "1234.50" is split
    // and becomes "1,234.50 MB".
    size_t point = text.find(u'.');
    std::u16string whole = point == std::u16string::npos ? text : text.substr(0, point);
    std::u16string decimals = point == std::u16string::npos ? u"00" : text.substr(point + 1);
    return win32::FormatW(u"%s.%s MB", Grouped(whole).c_str(), decimals.c_str());
}

std::string BytesToHexString(const BYTE* bytes, int length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string result;
    if (!bytes || length <= 0)
        return result;
    result.reserve(static_cast<size_t>(length) * 2);
    for (int i = 0; i < length; ++i) {
        // High half first, so 0xAF becomes "af".
        result += kDigits[bytes[i] >> 4];
        result += kDigits[bytes[i] & 0x0F];
    }
    return result;
}

std::string EncodeUtf8(const std::u16string& text)
{
    return win32::ToUtf8(UpToNul(text));
}

std::u16string DecodeUtf8(const std::string& text)
{
    return win32::FromUtf8(std::string_view(text).substr(0, text.find('\0')));
}

float EaseOutQuint(float time, float start, float end, float duration)
{
    float change = start - end;
    float t = time / duration - 1.0f;
    return start + change * (t * t * t * t * t + 1.0f);
}

float EaseLinear(float time, float start, float end, float duration)
{
    float change = start - end;
    return start + change * time / duration;
}

} // namespace common
