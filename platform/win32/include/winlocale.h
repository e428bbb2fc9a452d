/*
 * Packs and unpacks language and locale identifiers, and declares the calls that look up locale
 * data and turn dates, times and numbers into text. A locale is given either as a numeric LCID or,
 * in the calls ending in Ex, as a name; LCIDToLocaleName and LocaleNameToLCID lead from one form
 * to the other. The formatting calls take a picture or NUMBERFMTW from the caller, or rely on the
 * locale's own conventions when that is null. Text goes into the caller's buffer, whose capacity
 * counts UTF-16 units, not bytes.
 */
#pragma once

// Locale: the user and system locale is Korean (ko-KR, LCID 1042, ANSI code page 949)
// whatever LANG says, because the programs' texts, pictures and file names assume it.
// The invariant locale and English (United States) answer too, for callers that ask for
// them by name.

#include "stringapiset.h"
#include "winerror.h"
#include "wintypes.h"

using LCTYPE = DWORD;
using CALID = DWORD;
using CALTYPE = DWORD;

// Language and locale identifiers.
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_INVARIANT = 0x7F;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_KOREAN = 0x12;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
// The default, US English and Korean sublanguages are all 1: a sublanguage means something only
// together with its primary language.
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_SYS_DEFAULT = 0x02;
constexpr WORD SUBLANG_ENGLISH_US = 0x01;
constexpr WORD SUBLANG_KOREAN = 0x01;
constexpr WORD SORT_DEFAULT = 0x0;

// The sublanguage sits above the ten bits of the primary language: Korean is (0x01 << 10) | 0x12 =
// 0x0412, which is 1042.
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
// Undoes MAKELANGID: 0x0412 & 0x3ff gives 0x12, and SUBLANGID shifts the same value down to 1.
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)
// The sort order goes in the high word and the language in the low one, so with SORT_DEFAULT the
// LCID has the same number as its language identifier.
#define MAKELCID(lgid, srtid)                                                                                          \
    (static_cast<DWORD>(                                                                                               \
        (static_cast<DWORD>(static_cast<WORD>(srtid)) << 16) | static_cast<DWORD>(static_cast<WORD>(lgid))))
// The cast drops the high word, and with it the sort order.
#define LANGIDFROMLCID(lcid) (static_cast<WORD>(lcid))
#define SORTIDFROMLCID(lcid) (static_cast<WORD>((static_cast<DWORD>(lcid) >> 16) & 0xf))

constexpr LCID LOCALE_NEUTRAL = 0x0000;
// The custom values have neutral as primary language, with sublanguages 3, 4 and 5 (3 << 10 is
// 0x0C00). They are placeholders for a choice of locale, not languages of their own.
constexpr LCID LOCALE_CUSTOM_DEFAULT = 0x0C00;
constexpr LCID LOCALE_CUSTOM_UNSPECIFIED = 0x1000;
constexpr LCID LOCALE_CUSTOM_UI_DEFAULT = 0x1400;
constexpr LCID LOCALE_KOREAN = 0x0412; // 1042, ko-KR
constexpr LCID LOCALE_ENGLISH_US = 0x0409; // 1033, en-US

// Counts the terminator, so a buffer of this many characters holds any locale name.
constexpr int LOCALE_NAME_MAX_LENGTH = 85;
// A null name is a request for the user's locale, not a missing argument, so code that passes
// names on must let null through.
#define LOCALE_NAME_USER_DEFAULT nullptr
#define LOCALE_NAME_INVARIANT u""
#define LOCALE_NAME_SYSTEM_DEFAULT u"!x-sys-default-locale"

// Flags combined with an LCTYPE.
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
// These flags use the top five bits while the kinds below stay within the low 16, so a lookup must
// mask the flags off before it compares the kind.
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;
constexpr LCTYPE LOCALE_RETURN_GENITIVE_NAMES = 0x10000000;
constexpr LCTYPE LOCALE_ALLOW_NEUTRAL_NAMES = 0x08000000;

// Locale information kinds.
constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
// Several kinds have an older and a newer name for one value; only one name of each pair can be a
// case label in a switch.
constexpr LCTYPE LOCALE_SLOCALIZEDDISPLAYNAME = 0x0002;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
constexpr LCTYPE LOCALE_SNATIVELANGUAGENAME = 0x0004;
constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;
constexpr LCTYPE LOCALE_SCOUNTRY = 0x0006;
constexpr LCTYPE LOCALE_SLOCALIZEDCOUNTRYNAME = 0x0006;
constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x0007;
constexpr LCTYPE LOCALE_SNATIVECTRYNAME = 0x0008;
constexpr LCTYPE LOCALE_SNATIVECOUNTRYNAME = 0x0008;
constexpr LCTYPE LOCALE_IDEFAULTLANGUAGE = 0x0009;
constexpr LCTYPE LOCALE_IDEFAULTCOUNTRY = 0x000A;
// The OEM code page; the ANSI one is LOCALE_IDEFAULTANSICODEPAGE.
constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;
constexpr LCTYPE LOCALE_SLIST = 0x000C;
constexpr LCTYPE LOCALE_IMEASURE = 0x000D;
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
// Text such as "3;0", which NUMBERFMTW expresses as the number 3. The final 0 has opposite senses
// in the two: here it means the last group repeats.
constexpr LCTYPE LOCALE_SGROUPING = 0x0010;
constexpr LCTYPE LOCALE_IDIGITS = 0x0011;
constexpr LCTYPE LOCALE_ILZERO = 0x0012;
constexpr LCTYPE LOCALE_SNATIVEDIGITS = 0x0013;
constexpr LCTYPE LOCALE_SCURRENCY = 0x0014;
constexpr LCTYPE LOCALE_SINTLSYMBOL = 0x0015;
constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x0016;
constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x0017;
constexpr LCTYPE LOCALE_SMONGROUPING = 0x0018;
constexpr LCTYPE LOCALE_ICURRDIGITS = 0x0019;
constexpr LCTYPE LOCALE_IINTLCURRDIGITS = 0x001A;
constexpr LCTYPE LOCALE_ICURRENCY = 0x001B;
constexpr LCTYPE LOCALE_INEGCURR = 0x001C;
constexpr LCTYPE LOCALE_SDATE = 0x001D;
constexpr LCTYPE LOCALE_STIME = 0x001E;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
constexpr LCTYPE LOCALE_IDATE = 0x0021;
constexpr LCTYPE LOCALE_ILDATE = 0x0022;
constexpr LCTYPE LOCALE_ITIME = 0x0023;
constexpr LCTYPE LOCALE_ICENTURY = 0x0024;
constexpr LCTYPE LOCALE_ITLZERO = 0x0025;
constexpr LCTYPE LOCALE_IDAYLZERO = 0x0026;
constexpr LCTYPE LOCALE_IMONLZERO = 0x0027;
constexpr LCTYPE LOCALE_S1159 = 0x0028;
constexpr LCTYPE LOCALE_S2359 = 0x0029;
// The names start at Monday but SYSTEMTIME counts from Sunday = 0, so the kind for a day d is
// LOCALE_SDAYNAME1 + (d + 6) % 7: Sunday gives 0x0030, Wednesday (3) gives 0x002C.
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A; // Monday; SDAYNAME7 (0x0030) is Sunday
constexpr LCTYPE LOCALE_SDAYNAME2 = 0x002B;
constexpr LCTYPE LOCALE_SDAYNAME3 = 0x002C;
constexpr LCTYPE LOCALE_SDAYNAME4 = 0x002D;
constexpr LCTYPE LOCALE_SDAYNAME5 = 0x002E;
constexpr LCTYPE LOCALE_SDAYNAME6 = 0x002F;
constexpr LCTYPE LOCALE_SDAYNAME7 = 0x0030;
// Follows directly on the full names, so an index one too high there yields a short Monday, not an
// error.
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;
constexpr LCTYPE LOCALE_SABBREVDAYNAME2 = 0x0032;
constexpr LCTYPE LOCALE_SABBREVDAYNAME3 = 0x0033;
constexpr LCTYPE LOCALE_SABBREVDAYNAME4 = 0x0034;
constexpr LCTYPE LOCALE_SABBREVDAYNAME5 = 0x0035;
constexpr LCTYPE LOCALE_SABBREVDAYNAME6 = 0x0036;
constexpr LCTYPE LOCALE_SABBREVDAYNAME7 = 0x0037;
// Months 1 to 12 are consecutive: month m is LOCALE_SMONTHNAME1 + m - 1, so December is 0x0043. A
// thirteenth month cannot be reached this way, as its value lies apart at 0x100E.
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;
constexpr LCTYPE LOCALE_SMONTHNAME2 = 0x0039;
constexpr LCTYPE LOCALE_SMONTHNAME3 = 0x003A;
constexpr LCTYPE LOCALE_SMONTHNAME4 = 0x003B;
constexpr LCTYPE LOCALE_SMONTHNAME5 = 0x003C;
constexpr LCTYPE LOCALE_SMONTHNAME6 = 0x003D;
constexpr LCTYPE LOCALE_SMONTHNAME7 = 0x003E;
constexpr LCTYPE LOCALE_SMONTHNAME8 = 0x003F;
constexpr LCTYPE LOCALE_SMONTHNAME9 = 0x0040;
constexpr LCTYPE LOCALE_SMONTHNAME10 = 0x0041;
constexpr LCTYPE LOCALE_SMONTHNAME11 = 0x0042;
constexpr LCTYPE LOCALE_SMONTHNAME12 = 0x0043;
constexpr LCTYPE LOCALE_SMONTHNAME13 = 0x100E;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME2 = 0x0045;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME3 = 0x0046;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME4 = 0x0047;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME5 = 0x0048;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME6 = 0x0049;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME7 = 0x004A;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME8 = 0x004B;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME9 = 0x004C;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME10 = 0x004D;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME11 = 0x004E;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME12 = 0x004F;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME13 = 0x100F;
constexpr LCTYPE LOCALE_SPOSITIVESIGN = 0x0050;
constexpr LCTYPE LOCALE_SNEGATIVESIGN = 0x0051;
constexpr LCTYPE LOCALE_IPOSSIGNPOSN = 0x0052;
constexpr LCTYPE LOCALE_INEGSIGNPOSN = 0x0053;
constexpr LCTYPE LOCALE_IPOSSYMPRECEDES = 0x0054;
constexpr LCTYPE LOCALE_IPOSSEPBYSPACE = 0x0055;
constexpr LCTYPE LOCALE_INEGSYMPRECEDES = 0x0056;
constexpr LCTYPE LOCALE_INEGSEPBYSPACE = 0x0057;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;
constexpr LCTYPE LOCALE_SNAME = 0x005C;
constexpr LCTYPE LOCALE_SSHORTESTDAYNAME1 = 0x0060;
constexpr LCTYPE LOCALE_SSHORTESTDAYNAME7 = 0x0066;
constexpr LCTYPE LOCALE_SISO639LANGNAME2 = 0x0067;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME2 = 0x0068;
constexpr LCTYPE LOCALE_SENGLISHDISPLAYNAME = 0x0072;
constexpr LCTYPE LOCALE_SNATIVEDISPLAYNAME = 0x0073;
constexpr LCTYPE LOCALE_SMONTHDAY = 0x0078;
constexpr LCTYPE LOCALE_SSHORTTIME = 0x0079;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
constexpr LCTYPE LOCALE_SENGLISHLANGUAGENAME = 0x1001;
constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
constexpr LCTYPE LOCALE_SENGLISHCOUNTRYNAME = 0x1002;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
constexpr LCTYPE LOCALE_ITIMEMARKPOSN = 0x1005;
constexpr LCTYPE LOCALE_SYEARMONTH = 0x1006;
constexpr LCTYPE LOCALE_SENGCURRNAME = 0x1007;
constexpr LCTYPE LOCALE_SNATIVECURRNAME = 0x1008;
constexpr LCTYPE LOCALE_ICALENDARTYPE = 0x1009;
// Counts from 0 = Monday, unlike wDayOfWeek, where 0 is Sunday.
constexpr LCTYPE LOCALE_IFIRSTDAYOFWEEK = 0x100C;
constexpr LCTYPE LOCALE_IFIRSTWEEKOFYEAR = 0x100D;
constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;
constexpr LCTYPE LOCALE_IDEFAULTMACCODEPAGE = 0x1011;

// The LCID calls return 32 bits with a sort order, the LANGID calls only the 16-bit language.
LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();
LCID GetThreadLocale();
// Per thread; only locales this layer knows are accepted.
BOOL SetThreadLocale(LCID locale);
UINT GetACP();
UINT GetOEMCP();

constexpr DWORD LCID_INSTALLED = 0x00000001;
constexpr DWORD LCID_SUPPORTED = 0x00000002;
BOOL IsValidLocale(LCID locale, DWORD flags);

int GetUserDefaultLocaleName(LPWSTR name, int capacity);
int GetSystemDefaultLocaleName(LPWSTR name, int capacity);
int LCIDToLocaleName(LCID locale, LPWSTR name, int capacity, DWORD flags);
// Returns 0 on failure, the same number as LOCALE_NEUTRAL.
LCID LocaleNameToLCID(LPCWSTR name, DWORD flags);

// Size rules as Windows: a capacity of 0 asks for the size (terminator included); a buffer
// too small fails with ERROR_INSUFFICIENT_BUFFER. With LOCALE_RETURN_NUMBER a numeric value
// is written as a DWORD into the first two characters and 2 is returned.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int capacity);
int GetLocaleInfoEx(LPCWSTR localeName, LCTYPE type, LPWSTR data, int capacity);

// Dates and times.
constexpr DWORD DATE_SHORTDATE = 0x00000001;
constexpr DWORD DATE_LONGDATE = 0x00000002;
constexpr DWORD DATE_USE_ALT_CALENDAR = 0x00000004;
constexpr DWORD DATE_YEARMONTH = 0x00000008;
constexpr DWORD DATE_LTRREADING = 0x00000010;
constexpr DWORD DATE_RTLREADING = 0x00000020;
constexpr DWORD DATE_AUTOLAYOUT = 0x00000040;
constexpr DWORD DATE_MONTHDAY = 0x00000080;

// Time flags reuse the bits of the date flags: 0x00000002 is TIME_NOSECONDS here but DATE_LONGDATE
// above, so a flag must go to the matching call.
constexpr DWORD TIME_NOMINUTESORSECONDS = 0x00000001;
constexpr DWORD TIME_NOSECONDS = 0x00000002;
constexpr DWORD TIME_NOTIMEMARKER = 0x00000004;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x00000008;

// A null time means now, in local time. The day of the week is computed from the date;
// wDayOfWeek is not read.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int capacity);
// The calendar argument is reserved on Windows, where callers pass null.
int GetDateFormatEx(LPCWSTR localeName, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out, int capacity,
    LPCWSTR calendar);
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity);
int GetTimeFormatEx(LPCWSTR localeName, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR out, int capacity);

// Numbers.
struct NUMBERFMTW {
    // Decimals shown: with 0, "-2.5" rounds to -3; with 2, "1.005" becomes 1.01.
    UINT NumDigits;
    // Decides between "0.5" (1) and ".5" (0).
    UINT LeadingZero;
    // For 1234567, 3 gives 1,234,567, 32 gives 12,34,567 and 30 gives 1234,567.
    UINT Grouping; // 3 = groups of three; 32 = three, then twos; a trailing 0 stops repeating
    // Both separators are plain pointers that the struct does not own; the text must stay alive
    // until the formatting call returns.
    LPWSTR lpDecimalSep;
    LPWSTR lpThousandSep;
    UINT NegativeOrder; // 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -"
};
using LPNUMBERFMTW = NUMBERFMTW*;

// The value is plain text: an optional "-", digits, an optional "." and digits. It is
// rounded half away from zero to the number of decimals shown.
int GetNumberFormatW(LCID locale, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR out, int capacity);
int GetNumberFormatEx(
    LPCWSTR localeName, DWORD flags, LPCWSTR value, const NUMBERFMTW* format, LPWSTR out, int capacity);
