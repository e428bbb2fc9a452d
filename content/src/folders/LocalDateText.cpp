// Date and time texts by the user's short-date and time pictures.

#include "content/folders/CZPContentBase.h"

#include "wformat.h"
#include "winlocale.h"
#include "winutf.h"

#include <ctime>

namespace content {

namespace {

// Asking for 499 characters of a zeroed buffer of 500 keeps a null at the end. A failed query
// gives an empty text, which the callers take as a missing picture.
std::u16string LocaleText(LCTYPE type)
{
    WCHAR buffer[500] {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 499) <= 0)
        return {};
    return buffer;
}

std::u16string Number(int value, bool twoDigits)
{
    return win32::FromUtf8(std::to_string(value).insert(0, twoDigits && value < 10 ? "0" : ""));
}

// The fallback when a picture yields no text. The C structure counts years from 1900 and months
// from 0, so March 2024 is stored as 124 and 2.
std::u16string CalendarText(const SYSTEMTIME& time, const char* format)
{
    std::tm tm {};
    tm.tm_year = time.wYear - 1900;
    tm.tm_mon = time.wMonth - 1;
    tm.tm_mday = time.wDay;
    tm.tm_hour = time.wHour;
    tm.tm_min = time.wMinute;
    tm.tm_sec = time.wSecond;
    tm.tm_wday = time.wDayOfWeek;
    char text[64];
    // The result is 0 if the text does not fit, which gives an empty string and not a partial one.
    const size_t length = std::strftime(text, sizeof text, format, &tm);
    return win32::FromUtf8(std::string(text, length));
}

// Length of the run of `c` starting at `i`.
size_t Run(const std::u16string& picture, size_t i)
{
    size_t n = 1;
    while (i + n < picture.size() && picture[i + n] == picture[i])
        ++n;
    return n;
}

} // namespace

// Walks the picture one run of equal characters at a time, the length of the run choosing the
// form. For 5 March 2024, "dd.MM.yyyy" gives "05.03.2024" and "M/d/yy" gives "3/5/24".
std::u16string FormatLocalDate(const SYSTEMTIME& time)
{
    // SYSTEMTIME counts the week from Sunday as 0, whereas the locale constants start with Monday
    // as 1 and end with Sunday as 7, so the seventh comes first.
    static constexpr LCTYPE kAbbrevDays[]
        = { LOCALE_SABBREVDAYNAME7, LOCALE_SABBREVDAYNAME1, LOCALE_SABBREVDAYNAME1 + 1, LOCALE_SABBREVDAYNAME1 + 2,
              LOCALE_SABBREVDAYNAME1 + 3, LOCALE_SABBREVDAYNAME1 + 4, LOCALE_SABBREVDAYNAME1 + 5 };
    static constexpr LCTYPE kDays[] = { LOCALE_SDAYNAME7, LOCALE_SDAYNAME1, LOCALE_SDAYNAME1 + 1, LOCALE_SDAYNAME1 + 2,
        LOCALE_SDAYNAME1 + 3, LOCALE_SDAYNAME1 + 4, LOCALE_SDAYNAME1 + 5 };
    const std::u16string picture = LocaleText(LOCALE_SSHORTDATE);
    std::u16string text;
    for (size_t i = 0; i < picture.size();) {
        const char16_t c = picture[i];
        const size_t n = Run(picture, i);
        // The remainder keeps the index inside the seven-entry tables even for a day number out of
        // range.
        const int weekday = time.wDayOfWeek % 7;
        if (c == u'M') {
            if (n <= 2)
                text += Number(time.wMonth, n == 2);
            else if (n == 3)
                text += LocaleText(LOCALE_SABBREVMONTHNAME1 + time.wMonth - 1);
            else if (n == 4)
                text += LocaleText(LOCALE_SMONTHNAME1 + time.wMonth - 1);
        } else if (c == u'd') {
            if (n <= 2)
                text += Number(time.wDay, n == 2);
            else if (n == 3)
                text += LocaleText(kAbbrevDays[weekday]);
            else if (n == 4)
                text += LocaleText(kDays[weekday]);
        } else if (c == u'y') {
            // The year 2005 gives "5", "05" or "2005" for one, two or four letters; other lengths
            // add nothing.
            if (n == 1)
                text += Number(time.wYear % 10, false);
            else if (n == 2)
                text += Number(time.wYear % 100, true);
            else if (n == 4)
                text += Number(time.wYear, false);
        } else {
            text.append(n, c);
        }
        i += n;
    }
    return text.empty() ? CalendarText(time, "%x") : text;
}

// Works like FormatLocalDate but leaves the seconds out. With ":" as separator, 14:05:30 in
// "h:mm:ss tt" grows to "2:05:", loses the last colon at "ss" and ends as "2:05" followed by a
// space and the afternoon designator.
std::u16string FormatLocalTime(const SYSTEMTIME& time)
{
    const std::u16string picture = LocaleText(LOCALE_STIMEFORMAT);
    const std::u16string separator = LocaleText(LOCALE_STIME);
    std::u16string text;
    for (size_t i = 0; i < picture.size();) {
        const char16_t c = picture[i];
        const size_t n = Run(picture, i);
        if (c == u'H') {
            if (n <= 2)
                text += Number(time.wHour, n == 2);
        } else if (c == u'h') {
            // The twelve-hour clock has no zero: hours 0 and 12 both show 12, and 13 shows 1.
            const int hour = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
            if (n <= 2)
                text += Number(hour, n == 2);
        } else if (c == u'm') {
            if (n <= 2)
                text += Number(time.wMinute, n == 2);
        } else if (c == u's') {
            // Seconds are never shown; the separator before them goes too.
            for (size_t k = 0; k < n; ++k) {
                // Only a separator of one character is removed. The second "s" of a pair normally
                // finds a digit at the end and removes nothing.
                if (!text.empty() && separator.size() == 1 && text.back() == separator[0])
                    text.pop_back();
            }
        } else if (c == u't') {
            // Noon already belongs to the second half: hour 11 takes the first designator and hour
            // 12 the second.
            const std::u16string designator = LocaleText(time.wHour < 12 ? LOCALE_S1159 : LOCALE_S2359);
            if (n == 1)
                text += designator.substr(0, 1);
            else if (n == 2)
                text += designator;
        } else {
            text.append(n, c);
        }
        i += n;
    }
    return text.empty() ? CalendarText(time, "%X") : text;
}

} // namespace content
