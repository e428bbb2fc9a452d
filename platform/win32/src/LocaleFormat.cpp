/*
 * Turns dates, times and numbers into text for the Win32 locale calls, either by a picture or
 * format the caller passes or by the ones in the locale's table. Each W/Ex pair differs only in
 * how it finds the table and then shares one function that checks the arguments, picks the layout,
 * builds a string and hands it to CopyResult. Date and time pictures are first cut into tokens,
 * which are then replaced by values. Numbers are parsed to digit strings, rounded, grouped and
 * signed as text, so no floating point is involved. Nothing is kept between calls.
 */
#include "winlocale.h"

#include "LocaleData.h"

#include <ctime>
#include <string>
#include <vector>

// Date, time and number texts by the locale's pictures.

namespace {

using namespace win32::locale_detail;

// Each of these flags chooses one of the locale's own pictures, so DateFormat accepts at most one
// of them and none beside an explicit format.
constexpr DWORD kDateFlagsWithoutPicture = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH | DATE_MONTHDAY;
// A bit outside this mask makes DateFormat fail with ERROR_INVALID_FLAGS.
constexpr DWORD kDateFlags = kDateFlagsWithoutPicture | DATE_USE_ALT_CALENDAR | DATE_LTRREADING | DATE_RTLREADING
    | DATE_AUTOLAYOUT | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
constexpr DWORD kTimeFlags = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT
    | LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;

// A picture split into fields (runs of one letter) and literal text.
struct Token {
    char16_t letter { 0 }; // 0 for literal text
    // Length of the run, which selects the form: "d" and "dd" are numbers, "ddd" and "dddd" names.
    // Stays 0 for literal text.
    int count { 0 };
    std::u16string text;
};

// Only characters in letters become fields, and case counts: 'm' is plain text in a date picture,
// 'M' in a time picture. "yyyy-MM-dd" gives {y,4} "-" {M,2} "-" {d,2}.
std::vector<Token> Tokenize(std::u16string_view picture, std::u16string_view letters)
{
    std::vector<Token> tokens;
    auto literal = [&](char16_t c) {
        // Neighbouring literal characters, quoted or not, join one token, so two literal tokens
        // never stand side by side.
        if (tokens.empty() || tokens.back().letter)
            tokens.push_back({});
        tokens.back().text += c;
    };
    for (size_t i = 0; i < picture.size();) {
        const char16_t c = picture[i];
        if (c == u'\'') {
            // Quoted text is copied; '' stands for one quote, inside quotes or out.
            if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                literal(u'\'');
                i += 2;
                continue;
            }
            // With the time letters, "h 'o''clock'" gives {h,1} and " o'clock". A quote that is
            // never closed runs to the end of the picture.
            for (++i; i < picture.size(); ++i) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        literal(u'\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(picture[i]);
            }
            continue;
        }
        if (letters.find(c) != std::u16string_view::npos) {
            size_t run = i;
            while (run < picture.size() && picture[run] == c)
                ++run;
            tokens.push_back({ c, static_cast<int>(run - i), {} });
            i = run;
            continue;
        }
        literal(c);
        ++i;
    }
    return tokens;
}

// minWidth pads but never cuts: Digits(7, 2) is "07" and Digits(2024, 1) is "2024". The value must
// not be negative, as value % 10 would then fall below zero and yield no digit.
std::u16string Digits(int value, int minWidth)
{
    std::u16string text;
    // The body runs at least once so that 0 gives "0" and not an empty string.
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value);
    while (static_cast<int>(text.size()) < minWidth)
        text.insert(text.begin(), u'0');
    return text;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table directly.
int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday.
int DayOfWeek(int year, int month, int day)
{
    static constexpr int kOffsets[] = { 0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4 };
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 1 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday.
    if (month < 3)
        --year;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

SYSTEMTIME LocalNow()
{
    // A single clock reading supplies both the calendar fields and the milliseconds, so they
    // belong to the same instant.
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    SYSTEMTIME st {};
    // tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and months
    // from 1.
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    st.wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
    return st;
}

// The month test has to come before the day test, because DaysInMonth indexes its table by month.
// wDayOfWeek is not looked at; FormatDate works the weekday out from the date.
bool ValidDate(const SYSTEMTIME& st)
{
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1
        && st.wDay <= DaysInMonth(st.wYear, st.wMonth);
}

bool ValidTime(const SYSTEMTIME& st)
{
    return st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 && st.wMilliseconds < 1000;
}

// A null buffer is fine with capacity 0, which asks for the size. On failure the last error is
// already set, so callers just return 0.
bool CheckOutput(LPWSTR out, int capacity)
{
    if (capacity < 0 || (capacity > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Expects a date that passed ValidDate, since the month is used as an offset into the name
// entries.
std::u16string FormatDate(const LocaleTable& locale, const SYSTEMTIME& st, std::u16string_view picture)
{
    // Windows numbers day names from Monday (SDAYNAME1) to Sunday (SDAYNAME7).
    const int weekday = DayOfWeek(st.wYear, st.wMonth, st.wDay);
    // Moves the week's start from Sunday to Monday: Sunday 0 becomes 6, Monday 1 becomes 0.
    const LCTYPE dayIndex = static_cast<LCTYPE>((weekday + 6) % 7);
    std::u16string text;
    for (const Token& token : Tokenize(picture, u"dMyg")) {
        switch (token.letter) {
        case 0: text += token.text; break;
        case u'd':
            if (token.count <= 2)
                text += Digits(st.wDay, token.count);
            else
                text += Text(locale, (token.count == 3 ? LOCALE_SABBREVDAYNAME1 : LOCALE_SDAYNAME1) + dayIndex);
            break;
        case u'M':
            if (token.count <= 2)
                text += Digits(st.wMonth, token.count);
            else
                text
                    += Text(locale, (token.count == 3 ? LOCALE_SABBREVMONTHNAME1 : LOCALE_SMONTHNAME1) + st.wMonth - 1);
            break;
        case u'y':
            // For 2005, "y" gives "5", "yy" gives "05", and three or more give "2005".
            if (token.count == 1)
                text += Digits(st.wYear % 10, 1);
            else if (token.count == 2)
                text += Digits(st.wYear % 100, 2);
            else
                text += Digits(st.wYear, 1);
            break;
        case u'g': text += locale.lcid == LOCALE_KOREAN ? u"서기" : u"A.D."; break;
        }
    }
    return text;
}

// Works in two passes: the first marks the tokens the flags leave out, the second writes the rest.
// Removal needs the whole token list, because a dropped field also takes a neighbour with it.
std::u16string FormatTime(const LocaleTable& locale, const SYSTEMTIME& st, std::u16string_view picture, DWORD flags)
{
    std::vector<Token> tokens = Tokenize(picture, u"hHmst");
    const bool force24 = flags & TIME_FORCE24HOURFORMAT;
    // Leaving out minutes also leaves out seconds, and a forced 24-hour clock leaves out the AM/PM
    // marker. Hours are never dropped.
    auto dropped = [&](const Token& t) {
        switch (t.letter) {
        case u'm': return (flags & TIME_NOMINUTESORSECONDS) != 0;
        case u's': return (flags & (TIME_NOMINUTESORSECONDS | TIME_NOSECONDS)) != 0;
        case u't': return (flags & TIME_NOTIMEMARKER) || force24;
        default: return false;
        }
    };
    // A field that is left out takes the separator before it along (the one after it when
    // it leads the picture), so "tt h:mm:ss" without seconds reads "tt h:mm".
    std::vector<bool> removed(tokens.size(), false);
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].letter || !dropped(tokens[i]))
            continue;
        removed[i] = true;
        size_t j = i;
        // Steps back over the text before the field. If j reaches 0 no field comes earlier, so the
        // text after is removed instead: "tt h:mm" forced to 24 hours becomes "h:mm" without a
        // leading space.
        while (j > 0 && !tokens[j - 1].letter)
            --j;
        if (j > 0) {
            for (size_t k = j; k < i; ++k)
                removed[k] = true;
        } else {
            for (size_t k = i + 1; k < tokens.size() && !tokens[k].letter; ++k)
                removed[k] = true;
        }
    }

    const std::u16string_view marker = Text(locale, st.wHour < 12 ? LOCALE_S1159 : LOCALE_S2359);
    std::u16string text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (removed[i])
            continue;
        const Token& token = tokens[i];
        const int width = token.count >= 2 ? 2 : 1;
        switch (token.letter) {
        case 0: text += token.text; break;
        case u'h':
            if (!force24) {
                // Midnight and noon both show as 12: hour 0 gives 12, 13 gives 1.
                text += Digits(st.wHour % 12 == 0 ? 12 : st.wHour % 12, width);
                break;
            }
            // With the 24-hour flag "h" is written just like "H".
            [[fallthrough]];
        case u'H': text += Digits(st.wHour, width); break;
        case u'm': text += Digits(st.wMinute, width); break;
        case u's': text += Digits(st.wSecond, width); break;
        // A single "t" takes the first character of the marker; a locale with an empty marker adds
        // nothing.
        case u't': text += token.count == 1 ? marker.substr(0, marker.empty() ? 0 : 1) : marker; break;
        }
    }
    return text;
}

// Null date means the current local time, and null format means a picture from the locale. The
// checks run in a fixed order, which decides the error reported when several arguments are bad.
int DateFormat(const LocaleTable* locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int capacity)
{
    if (!CheckOutput(out, capacity))
        return 0;
    if (!locale)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    // The test pictureFlags & (pictureFlags - 1) is nonzero when more than one bit is set: binary
    // 11 & 10 leaves 10, while 10 & 01 leaves 0.
    const DWORD pictureFlags = flags & kDateFlagsWithoutPicture;
    if ((flags & ~kDateFlags) || (format && (pictureFlags || (flags & LOCALE_NOUSEROVERRIDE)))
        || (pictureFlags & (pictureFlags - 1)) || ((flags & DATE_LTRREADING) && (flags & DATE_RTLREADING)))
        return win32::FailWith(ERROR_INVALID_FLAGS);
    const SYSTEMTIME st = date ? *date : LocalNow();
    if (!ValidDate(st))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    std::u16string_view picture;
    if (format)
        picture = format;
    else if (flags & DATE_LONGDATE)
        picture = Text(*locale, LOCALE_SLONGDATE);
    else if (flags & DATE_YEARMONTH)
        picture = Text(*locale, LOCALE_SYEARMONTH);
    else if (flags & DATE_MONTHDAY)
        picture = Text(*locale, LOCALE_SMONTHDAY);
    else
        picture = Text(*locale, LOCALE_SSHORTDATE);
    return CopyResult(FormatDate(*locale, st, picture), out, capacity);
}

// Unlike the date flags that pick a picture, the flags that drop fields or force 24 hours also
// apply to a format the caller passes.
int TimeFormat(const LocaleTable* locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity)
{
    if (!CheckOutput(out, capacity))
        return 0;
    if (!locale)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    if ((flags & ~kTimeFlags) || (format && (flags & LOCALE_NOUSEROVERRIDE)))
        return win32::FailWith(ERROR_INVALID_FLAGS);
    const SYSTEMTIME st = time ? *time : LocalNow();
    if (!ValidTime(st))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    const std::u16string_view picture = format ? std::u16string_view(format) : Text(*locale, LOCALE_STIMEFORMAT);
    return CopyResult(FormatTime(*locale, st, picture, flags), out, capacity);
}

// Group sizes from the right; the last one repeats unless the picture ends the grouping.
struct Grouping {
    // sizes[0] is the group next to the decimal point. An empty list means no grouping.
    std::vector<int> sizes;
    bool repeatLast { false };
};

// A locale's "3;0" (threes throughout), "3;2;0" or "3" (one group of three).
Grouping GroupingFromLocale(std::u16string_view text)
{
    Grouping g;
    int value = 0;
    bool any = false;
    // Runs one step past the end so that the end of the text closes the last number just as ';'
    // does.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u';') {
            if (any)
                g.sizes.push_back(value);
            value = 0;
            any = false;
        } else if (text[i] >= u'0' && text[i] <= u'9') {
            value = value * 10 + (text[i] - u'0');
            any = true;
        }
    }
    // A closing 0 is no group size but the sign to repeat: "3;2;0" becomes sizes 3, 2 with
    // repeatLast set.
    if (!g.sizes.empty() && g.sizes.back() == 0) {
        g.sizes.pop_back();
        g.repeatLast = true;
    }
    return g;
}

// NUMBERFMTW's number: 3 means "3;0", 32 "3;2;0", 30 "3".
Grouping GroupingFromNumber(UINT value)
{
    Grouping g;
    std::u16string digits = value ? Digits(static_cast<int>(value), 1) : u"";
    for (char16_t c : digits)
        g.sizes.push_back(c - u'0');
    // The closing 0 has the opposite meaning to the one in a locale's text: here it stops the
    // repetition. 32 gives sizes 3, 2 repeating, 30 gives a single 3, and 0 gives no grouping.
    if (!g.sizes.empty() && g.sizes.back() == 0)
        g.sizes.pop_back();
    else
        g.repeatLast = !g.sizes.empty();
    return g;
}

// Builds the result from the right, with end counting the digits not yet placed. "1234567" with
// sizes 3, 2 repeating takes "567", "34", then "12", giving "12,34,567"; with a single 3 it gives
// "1234,567".
std::u16string GroupDigits(const std::u16string& digits, const Grouping& grouping, std::u16string_view separator)
{
    if (grouping.sizes.empty() || separator.empty())
        return digits;
    std::u16string result;
    size_t end = digits.size();
    size_t index = 0;
    int size = grouping.sizes[0];
    while (end > 0) {
        // Using >= keeps a separator from leading the number: "123" in threes stays "123". Size 0
        // means grouping has ended and the rest goes in whole.
        if (size <= 0 || static_cast<size_t>(size) >= end) {
            result.insert(0, digits.substr(0, end));
            break;
        }
        result.insert(0, digits.substr(end - size, size));
        result.insert(0, separator);
        end -= size;
        if (index + 1 < grouping.sizes.size())
            size = grouping.sizes[++index];
        else if (!grouping.repeatLast)
            size = 0;
    }
    return result;
}

// Holds bare digits, with sign and point taken out. Either part may be empty, as the integer is
// for ".5".
struct ParsedNumber {
    bool negative { false };
    std::u16string integer;
    std::u16string fraction;
};

// The input syntax is the same for every locale: an optional leading '-', digits and at most one
// '.'. ".5" and "5." pass, while "+5", "1,000", "-" and an empty string fail.
bool ParseNumber(LPCWSTR value, ParsedNumber& number)
{
    const char16_t* p = value;
    if (*p == u'-') {
        number.negative = true;
        ++p;
    }
    bool point = false;
    for (; *p; ++p) {
        if (*p >= u'0' && *p <= u'9')
            (point ? number.fraction : number.integer) += *p;
        else if (*p == u'.' && !point)
            point = true;
        else
            return false;
    }
    return !number.integer.empty() || !number.fraction.empty();
}

// Rounds half away from zero to the given number of decimals.
void RoundNumber(ParsedNumber& number, UINT decimals)
{
    // The first dropped digit alone decides. The sign is held apart, so raising the digits moves
    // the value away from zero.
    const bool roundUp = number.fraction.size() > decimals && number.fraction[decimals] >= u'5';
    // Cuts surplus digits or pads with zeros, leaving exactly the requested number of decimals.
    number.fraction.resize(decimals, u'0');
    if (!roundUp)
        return;
    // Both parts are joined so a carry can cross the point. "9.995" to two decimals becomes "999",
    // then "000" with a carry left, then "1000", split into "10" and "00".
    std::u16string all = number.integer + number.fraction;
    bool carry = true;
    for (size_t i = all.size(); carry && i > 0; --i) {
        carry = all[i - 1] == u'9';
        all[i - 1] = carry ? u'0' : static_cast<char16_t>(all[i - 1] + 1);
    }
    // Also covers an empty string: ".6" to no decimals has no digits left to raise and becomes
    // "1".
    if (carry)
        all.insert(all.begin(), u'1');
    // Split from the right, because a carry can lengthen only the integer part.
    number.integer = all.substr(0, all.size() - decimals);
    number.fraction = all.substr(all.size() - decimals);
}

// A caller's format replaces the locale's digits, grouping and separators as a whole and allows no
// flags. The order of steps matters: rounding can add a digit or turn the value into zero, so it
// comes before zero stripping, the sign decision and grouping.
int NumberFormat(
    const LocaleTable* locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR out, int capacity)
{
    if (!CheckOutput(out, capacity))
        return 0;
    if (!locale || !value)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    if ((format && flags) || (flags & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP)))
        return win32::FailWith(ERROR_INVALID_FLAGS);

    UINT decimals, leadingZero, negativeOrder;
    Grouping grouping;
    std::u16string_view decimalSep, thousandSep;
    if (format) {
        constexpr UINT kMaxDecimals = 9;
        if (!format->lpDecimalSep || !format->lpThousandSep || format->NegativeOrder > 4
            || format->NumDigits > kMaxDecimals || format->LeadingZero > 1)
            return win32::FailWith(ERROR_INVALID_PARAMETER);
        decimals = format->NumDigits;
        leadingZero = format->LeadingZero;
        negativeOrder = format->NegativeOrder;
        grouping = GroupingFromNumber(format->Grouping);
        // These views point at the caller's strings or the locale table without copying, so they
        // hold only while those do.
        decimalSep = format->lpDecimalSep;
        thousandSep = format->lpThousandSep;
    } else {
        decimals = Number(*locale, LOCALE_IDIGITS);
        leadingZero = Number(*locale, LOCALE_ILZERO);
        negativeOrder = Number(*locale, LOCALE_INEGNUMBER);
        grouping = GroupingFromLocale(Text(*locale, LOCALE_SGROUPING));
        decimalSep = Text(*locale, LOCALE_SDECIMAL);
        thousandSep = Text(*locale, LOCALE_STHOUSAND);
    }

    ParsedNumber number;
    if (!ParseNumber(value, number))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    RoundNumber(number, decimals);
    // Leading zeros go before grouping, or "0001234" would come out as "0,001,234".
    size_t firstDigit = number.integer.find_first_not_of(u'0');
    number.integer.erase(0, firstDigit == std::u16string::npos ? number.integer.size() : firstDigit);
    // A value that rounds to zero loses its sign.
    if (number.integer.empty() && number.fraction.find_first_not_of(u'0') == std::u16string::npos)
        number.negative = false;
    // Without a leading zero 0.5 shows as ".50" at two decimals. With no decimals the zero is put
    // back regardless, since nothing would be left to show.
    if (number.integer.empty() && (leadingZero || decimals == 0))
        number.integer = u"0";

    std::u16string text = GroupDigits(number.integer, grouping, thousandSep);
    if (decimals) {
        text += decimalSep;
        text += number.fraction;
    }
    if (number.negative) {
        // The sign text comes from the locale even when the caller supplies a format, as the
        // format is only asked for the order.
        const std::u16string_view sign = Text(*locale, LOCALE_SNEGATIVESIGN);
        // For 1.5 with "-" as the sign, orders 0 to 4 give "(1.5)", "-1.5", "- 1.5", "1.5-" and
        // "1.5 -".
        switch (negativeOrder) {
        case 0: text = u"(" + text + u")"; break;
        case 1: text = std::u16string(sign) + text; break;
        case 2: text = std::u16string(sign) + u" " + text; break;
        case 3: text += sign; break;
        case 4:
            text += u" ";
            text += sign;
            break;
        }
    }
    return CopyResult(text, out, capacity);
}

} // namespace

// An unknown locale gives a null table, which DateFormat reports as ERROR_INVALID_PARAMETER.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int capacity)
{
    return DateFormat(FindLocale(locale), flags, date, format, out, capacity);
}

// The last parameter is unnamed and has no effect on the result.
int GetDateFormatEx(
    LPCWSTR localeName, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int capacity, LPCWSTR)
{
    return DateFormat(FindLocaleByName(localeName), flags, date, format, out, capacity);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity)
{
    return TimeFormat(FindLocale(locale), flags, time, format, out, capacity);
}

// A null name selects the user default locale, whereas an unknown name fails.
int GetTimeFormatEx(LPCWSTR localeName, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity)
{
    return TimeFormat(FindLocaleByName(localeName), flags, time, format, out, capacity);
}

int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR out, int capacity)
{
    return NumberFormat(FindLocale(locale), flags, value, format, out, capacity);
}

// The value is a string of digits, not a number, and must follow the syntax ParseNumber accepts
// whatever the locale.
int GetNumberFormatEx(
    LPCWSTR localeName, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR out, int capacity)
{
    return NumberFormat(FindLocaleByName(localeName), flags, value, format, out, capacity);
}
