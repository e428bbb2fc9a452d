/*
 * Makes "YYYY-MM-DD" folder names, either from the current local time or from the date text of a
 * photo. A photo's text is checked for its shape, its digits and a real calendar date before the
 * numbers are formatted again, so no character of the input reaches the name directly.
 */
#include "importsend/engine/ImportDates.h"

#include <cstdio>

namespace viewer {

namespace importsend {

namespace {

// Does no bounds check: the caller must know that `from + count` lies within the text, as the
// length test against kDateLength ensures.
bool Digits(const std::u16string& text, size_t from, size_t count, int& value)
{
    value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        value = value * 10 + (text[i] - u'0');
    }
    return true;
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysIn(int year, int month)
{
    static constexpr int kDays[] { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // `month` must be 1 to 12, because it indexes the table. The caller's chain of || tests the
    // month first and stops before this call otherwise.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

std::u16string DateText(int year, int month, int day)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

} // namespace

std::u16string TodayText(std::time_t now)
{
    std::tm local {};
    if (!localtime_r(&now, &local))
        return DateText(-1, -1, -1);
    return DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::optional<std::u16string> ExifDateToFolderName(const std::u16string& text)
{
    constexpr size_t kDateLength = 10; // YYYY:MM:DD
    if (text.size() < kDateLength || text[4] != u':' || text[7] != u':')
        return std::nullopt;
    if (text.size() > kDateLength && text[kDateLength] != u' ')
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day))
        return std::nullopt;
    // Cameras without a set clock write "0000:00:00 00:00:00".
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month))
        return std::nullopt;
    return DateText(year, month, day);
}

} // namespace importsend

} // namespace viewer
