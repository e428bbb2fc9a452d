/*
 * Answers the Win32 locale queries from fixed tables for Korean, US English and the invariant
 * locale. A caller's LCID or name is first resolved to a table, then the requested type is looked
 * up in it and, if absent, in the table it falls back to. The result is copied out under the Win32
 * size rules, where a capacity of 0 asks for the needed length. The default locales all resolve to
 * Korean, whatever the host system is set to. The only state that changes is the locale each
 * thread has set for itself.
 */
#include "winlocale.h"

#include "LocaleData.h"
#include "winutf.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace win32::locale_detail {
namespace {

// Text-only entry: its number is 0 and it is marked non-numeric, so LocaleInfo refuses to return
// it as a number.
constexpr LocaleEntry S(LCTYPE type, const char16_t* text)
{
    return { type, text, false, 0 };
}

// Entry that can be read either way. The two forms are written out separately and must agree: a
// language id has hexadecimal text ("0412" for 0x0412), while a country code or code page is
// decimal ("949" for 949).
constexpr LocaleEntry N(LCTYPE type, const char16_t* text, DWORD number)
{
    return { type, text, true, number };
}

// Windows' values for Korean (Korea).
constexpr LocaleEntry kKorean[] = {
    N(LOCALE_ILANGUAGE, u"0412", 0x0412),
    S(LOCALE_SLANGUAGE, u"한국어(대한민국)"),
    S(LOCALE_SENGLISHDISPLAYNAME, u"Korean (Korea)"),
    S(LOCALE_SNATIVEDISPLAYNAME, u"한국어(대한민국)"),
    S(LOCALE_SENGLANGUAGE, u"Korean"),
    S(LOCALE_SABBREVLANGNAME, u"KOR"),
    S(LOCALE_SNATIVELANGNAME, u"한국어"),
    N(LOCALE_ICOUNTRY, u"82", 82),
    S(LOCALE_SCOUNTRY, u"대한민국"),
    S(LOCALE_SENGCOUNTRY, u"Korea"),
    S(LOCALE_SABBREVCTRYNAME, u"KOR"),
    S(LOCALE_SNATIVECTRYNAME, u"대한민국"),
    N(LOCALE_IDEFAULTLANGUAGE, u"0412", 0x0412),
    N(LOCALE_IDEFAULTCOUNTRY, u"82", 82),
    N(LOCALE_IDEFAULTCODEPAGE, u"949", 949),
    N(LOCALE_IDEFAULTANSICODEPAGE, u"949", 949),
    N(LOCALE_IDEFAULTMACCODEPAGE, u"10003", 10003),
    S(LOCALE_SLIST, u","),
    N(LOCALE_IMEASURE, u"0", 0),
    S(LOCALE_SDECIMAL, u"."),
    S(LOCALE_STHOUSAND, u","),
    S(LOCALE_SGROUPING, u"3;0"),
    N(LOCALE_IDIGITS, u"2", 2),
    N(LOCALE_ILZERO, u"1", 1),
    N(LOCALE_INEGNUMBER, u"1", 1),
    S(LOCALE_SNATIVEDIGITS, u"0123456789"),
    S(LOCALE_SCURRENCY, u"₩"),
    S(LOCALE_SINTLSYMBOL, u"KRW"),
    S(LOCALE_SMONDECIMALSEP, u"."),
    S(LOCALE_SMONTHOUSANDSEP, u","),
    S(LOCALE_SMONGROUPING, u"3;0"),
    N(LOCALE_ICURRDIGITS, u"0", 0),
    N(LOCALE_IINTLCURRDIGITS, u"0", 0),
    N(LOCALE_ICURRENCY, u"0", 0),
    N(LOCALE_INEGCURR, u"1", 1),
    S(LOCALE_SENGCURRNAME, u"Korean Won"),
    S(LOCALE_SNATIVECURRNAME, u"대한민국 원"),
    S(LOCALE_SDATE, u"-"),
    S(LOCALE_STIME, u":"),
    S(LOCALE_SSHORTDATE, u"yyyy-MM-dd"),
    S(LOCALE_SLONGDATE, u"yyyy'년' M'월' d'일' dddd"),
    S(LOCALE_STIMEFORMAT, u"tt h:mm:ss"),
    S(LOCALE_SSHORTTIME, u"tt h:mm"),
    S(LOCALE_SYEARMONTH, u"yyyy'년' M'월'"),
    S(LOCALE_SMONTHDAY, u"M'월' d'일'"),
    N(LOCALE_IDATE, u"2", 2),
    N(LOCALE_ILDATE, u"2", 2),
    N(LOCALE_ITIME, u"0", 0),
    N(LOCALE_ITIMEMARKPOSN, u"1", 1),
    N(LOCALE_ICENTURY, u"1", 1),
    N(LOCALE_ITLZERO, u"0", 0),
    N(LOCALE_IDAYLZERO, u"1", 1),
    N(LOCALE_IMONLZERO, u"1", 1),
    S(LOCALE_S1159, u"오전"),
    S(LOCALE_S2359, u"오후"),
    N(LOCALE_ICALENDARTYPE, u"1", 1),
    N(LOCALE_IFIRSTDAYOFWEEK, u"6", 6),
    N(LOCALE_IFIRSTWEEKOFYEAR, u"0", 0),
    S(LOCALE_SDAYNAME1, u"월요일"),
    S(LOCALE_SDAYNAME2, u"화요일"),
    S(LOCALE_SDAYNAME3, u"수요일"),
    S(LOCALE_SDAYNAME4, u"목요일"),
    S(LOCALE_SDAYNAME5, u"금요일"),
    S(LOCALE_SDAYNAME6, u"토요일"),
    S(LOCALE_SDAYNAME7, u"일요일"),
    S(LOCALE_SABBREVDAYNAME1, u"월"),
    S(LOCALE_SABBREVDAYNAME2, u"화"),
    S(LOCALE_SABBREVDAYNAME3, u"수"),
    S(LOCALE_SABBREVDAYNAME4, u"목"),
    S(LOCALE_SABBREVDAYNAME5, u"금"),
    S(LOCALE_SABBREVDAYNAME6, u"토"),
    S(LOCALE_SABBREVDAYNAME7, u"일"),
    S(LOCALE_SSHORTESTDAYNAME1 + 0, u"월"),
    S(LOCALE_SSHORTESTDAYNAME1 + 1, u"화"),
    S(LOCALE_SSHORTESTDAYNAME1 + 2, u"수"),
    S(LOCALE_SSHORTESTDAYNAME1 + 3, u"목"),
    S(LOCALE_SSHORTESTDAYNAME1 + 4, u"금"),
    S(LOCALE_SSHORTESTDAYNAME1 + 5, u"토"),
    S(LOCALE_SSHORTESTDAYNAME1 + 6, u"일"),
    S(LOCALE_SMONTHNAME1, u"1월"),
    S(LOCALE_SMONTHNAME2, u"2월"),
    S(LOCALE_SMONTHNAME3, u"3월"),
    S(LOCALE_SMONTHNAME4, u"4월"),
    S(LOCALE_SMONTHNAME5, u"5월"),
    S(LOCALE_SMONTHNAME6, u"6월"),
    S(LOCALE_SMONTHNAME7, u"7월"),
    S(LOCALE_SMONTHNAME8, u"8월"),
    S(LOCALE_SMONTHNAME9, u"9월"),
    S(LOCALE_SMONTHNAME10, u"10월"),
    S(LOCALE_SMONTHNAME11, u"11월"),
    S(LOCALE_SMONTHNAME12, u"12월"),
    S(LOCALE_SMONTHNAME13, u""),
    S(LOCALE_SABBREVMONTHNAME1, u"1월"),
    S(LOCALE_SABBREVMONTHNAME2, u"2월"),
    S(LOCALE_SABBREVMONTHNAME3, u"3월"),
    S(LOCALE_SABBREVMONTHNAME4, u"4월"),
    S(LOCALE_SABBREVMONTHNAME5, u"5월"),
    S(LOCALE_SABBREVMONTHNAME6, u"6월"),
    S(LOCALE_SABBREVMONTHNAME7, u"7월"),
    S(LOCALE_SABBREVMONTHNAME8, u"8월"),
    S(LOCALE_SABBREVMONTHNAME9, u"9월"),
    S(LOCALE_SABBREVMONTHNAME10, u"10월"),
    S(LOCALE_SABBREVMONTHNAME11, u"11월"),
    S(LOCALE_SABBREVMONTHNAME12, u"12월"),
    S(LOCALE_SABBREVMONTHNAME13, u""),
    S(LOCALE_SPOSITIVESIGN, u""),
    S(LOCALE_SNEGATIVESIGN, u"-"),
    N(LOCALE_IPOSSIGNPOSN, u"3", 3),
    N(LOCALE_INEGSIGNPOSN, u"3", 3),
    N(LOCALE_IPOSSYMPRECEDES, u"1", 1),
    N(LOCALE_IPOSSEPBYSPACE, u"0", 0),
    N(LOCALE_INEGSYMPRECEDES, u"1", 1),
    N(LOCALE_INEGSEPBYSPACE, u"0", 0),
    S(LOCALE_SISO639LANGNAME, u"ko"),
    S(LOCALE_SISO3166CTRYNAME, u"KR"),
    S(LOCALE_SISO639LANGNAME2, u"kor"),
    S(LOCALE_SISO3166CTRYNAME2, u"KOR"),
    S(LOCALE_SNAME, u"ko-KR"),
};

// The invariant locale: English names, fixed pictures.
constexpr LocaleEntry kInvariant[] = {
    N(LOCALE_ILANGUAGE, u"007f", 0x007F),
    S(LOCALE_SLANGUAGE, u"Invariant Language (Invariant Country)"),
    S(LOCALE_SENGLISHDISPLAYNAME, u"Invariant Language (Invariant Country)"),
    S(LOCALE_SNATIVEDISPLAYNAME, u"Invariant Language (Invariant Country)"),
    S(LOCALE_SENGLANGUAGE, u"Invariant Language"),
    S(LOCALE_SABBREVLANGNAME, u"IVL"),
    S(LOCALE_SNATIVELANGNAME, u"Invariant Language"),
    N(LOCALE_ICOUNTRY, u"1", 1),
    S(LOCALE_SCOUNTRY, u"Invariant Country"),
    S(LOCALE_SENGCOUNTRY, u"Invariant Country"),
    S(LOCALE_SABBREVCTRYNAME, u"IVC"),
    S(LOCALE_SNATIVECTRYNAME, u"Invariant Country"),
    N(LOCALE_IDEFAULTLANGUAGE, u"0409", 0x0409),
    N(LOCALE_IDEFAULTCOUNTRY, u"1", 1),
    N(LOCALE_IDEFAULTCODEPAGE, u"437", 437),
    N(LOCALE_IDEFAULTANSICODEPAGE, u"1252", 1252),
    N(LOCALE_IDEFAULTMACCODEPAGE, u"10000", 10000),
    S(LOCALE_SLIST, u","),
    N(LOCALE_IMEASURE, u"0", 0),
    S(LOCALE_SDECIMAL, u"."),
    S(LOCALE_STHOUSAND, u","),
    S(LOCALE_SGROUPING, u"3;0"),
    N(LOCALE_IDIGITS, u"2", 2),
    N(LOCALE_ILZERO, u"1", 1),
    N(LOCALE_INEGNUMBER, u"1", 1),
    S(LOCALE_SNATIVEDIGITS, u"0123456789"),
    S(LOCALE_SCURRENCY, u"¤"),
    S(LOCALE_SINTLSYMBOL, u"XDR"),
    S(LOCALE_SMONDECIMALSEP, u"."),
    S(LOCALE_SMONTHOUSANDSEP, u","),
    S(LOCALE_SMONGROUPING, u"3;0"),
    N(LOCALE_ICURRDIGITS, u"2", 2),
    N(LOCALE_IINTLCURRDIGITS, u"2", 2),
    N(LOCALE_ICURRENCY, u"0", 0),
    N(LOCALE_INEGCURR, u"0", 0),
    S(LOCALE_SENGCURRNAME, u"International Monetary Fund"),
    S(LOCALE_SNATIVECURRNAME, u"International Monetary Fund"),
    S(LOCALE_SDATE, u"/"),
    S(LOCALE_STIME, u":"),
    S(LOCALE_SSHORTDATE, u"MM/dd/yyyy"),
    S(LOCALE_SLONGDATE, u"dddd, dd MMMM yyyy"),
    S(LOCALE_STIMEFORMAT, u"HH:mm:ss"),
    S(LOCALE_SSHORTTIME, u"HH:mm"),
    S(LOCALE_SYEARMONTH, u"yyyy MMMM"),
    S(LOCALE_SMONTHDAY, u"MMMM dd"),
    N(LOCALE_IDATE, u"0", 0),
    N(LOCALE_ILDATE, u"1", 1),
    N(LOCALE_ITIME, u"1", 1),
    N(LOCALE_ITIMEMARKPOSN, u"0", 0),
    N(LOCALE_ICENTURY, u"1", 1),
    N(LOCALE_ITLZERO, u"1", 1),
    N(LOCALE_IDAYLZERO, u"1", 1),
    N(LOCALE_IMONLZERO, u"1", 1),
    S(LOCALE_S1159, u"AM"),
    S(LOCALE_S2359, u"PM"),
    N(LOCALE_ICALENDARTYPE, u"1", 1),
    N(LOCALE_IFIRSTDAYOFWEEK, u"6", 6),
    N(LOCALE_IFIRSTWEEKOFYEAR, u"0", 0),
    S(LOCALE_SDAYNAME1, u"Monday"),
    S(LOCALE_SDAYNAME2, u"Tuesday"),
    S(LOCALE_SDAYNAME3, u"Wednesday"),
    S(LOCALE_SDAYNAME4, u"Thursday"),
    S(LOCALE_SDAYNAME5, u"Friday"),
    S(LOCALE_SDAYNAME6, u"Saturday"),
    S(LOCALE_SDAYNAME7, u"Sunday"),
    S(LOCALE_SABBREVDAYNAME1, u"Mon"),
    S(LOCALE_SABBREVDAYNAME2, u"Tue"),
    S(LOCALE_SABBREVDAYNAME3, u"Wed"),
    S(LOCALE_SABBREVDAYNAME4, u"Thu"),
    S(LOCALE_SABBREVDAYNAME5, u"Fri"),
    S(LOCALE_SABBREVDAYNAME6, u"Sat"),
    S(LOCALE_SABBREVDAYNAME7, u"Sun"),
    S(LOCALE_SSHORTESTDAYNAME1 + 0, u"Mo"),
    S(LOCALE_SSHORTESTDAYNAME1 + 1, u"Tu"),
    S(LOCALE_SSHORTESTDAYNAME1 + 2, u"We"),
    S(LOCALE_SSHORTESTDAYNAME1 + 3, u"Th"),
    S(LOCALE_SSHORTESTDAYNAME1 + 4, u"Fr"),
    S(LOCALE_SSHORTESTDAYNAME1 + 5, u"Sa"),
    S(LOCALE_SSHORTESTDAYNAME1 + 6, u"Su"),
    S(LOCALE_SMONTHNAME1, u"January"),
    S(LOCALE_SMONTHNAME2, u"February"),
    S(LOCALE_SMONTHNAME3, u"March"),
    S(LOCALE_SMONTHNAME4, u"April"),
    S(LOCALE_SMONTHNAME5, u"May"),
    S(LOCALE_SMONTHNAME6, u"June"),
    S(LOCALE_SMONTHNAME7, u"July"),
    S(LOCALE_SMONTHNAME8, u"August"),
    S(LOCALE_SMONTHNAME9, u"September"),
    S(LOCALE_SMONTHNAME10, u"October"),
    S(LOCALE_SMONTHNAME11, u"November"),
    S(LOCALE_SMONTHNAME12, u"December"),
    S(LOCALE_SMONTHNAME13, u""),
    S(LOCALE_SABBREVMONTHNAME1, u"Jan"),
    S(LOCALE_SABBREVMONTHNAME2, u"Feb"),
    S(LOCALE_SABBREVMONTHNAME3, u"Mar"),
    S(LOCALE_SABBREVMONTHNAME4, u"Apr"),
    S(LOCALE_SABBREVMONTHNAME5, u"May"),
    S(LOCALE_SABBREVMONTHNAME6, u"Jun"),
    S(LOCALE_SABBREVMONTHNAME7, u"Jul"),
    S(LOCALE_SABBREVMONTHNAME8, u"Aug"),
    S(LOCALE_SABBREVMONTHNAME9, u"Sep"),
    S(LOCALE_SABBREVMONTHNAME10, u"Oct"),
    S(LOCALE_SABBREVMONTHNAME11, u"Nov"),
    S(LOCALE_SABBREVMONTHNAME12, u"Dec"),
    S(LOCALE_SABBREVMONTHNAME13, u""),
    S(LOCALE_SPOSITIVESIGN, u"+"),
    S(LOCALE_SNEGATIVESIGN, u"-"),
    N(LOCALE_IPOSSIGNPOSN, u"3", 3),
    N(LOCALE_INEGSIGNPOSN, u"0", 0),
    N(LOCALE_IPOSSYMPRECEDES, u"1", 1),
    N(LOCALE_IPOSSEPBYSPACE, u"0", 0),
    N(LOCALE_INEGSYMPRECEDES, u"1", 1),
    N(LOCALE_INEGSEPBYSPACE, u"0", 0),
    S(LOCALE_SISO639LANGNAME, u"iv"),
    S(LOCALE_SISO3166CTRYNAME, u"IV"),
    S(LOCALE_SISO639LANGNAME2, u"ivl"),
    S(LOCALE_SISO3166CTRYNAME2, u"ivc"),
    S(LOCALE_SNAME, u""),
};

// English (United States): what differs from the invariant locale; the rest is shared.
constexpr LocaleEntry kEnglishUs[] = {
    N(LOCALE_ILANGUAGE, u"0409", 0x0409),
    S(LOCALE_SLANGUAGE, u"영어(미국)"),
    S(LOCALE_SENGLISHDISPLAYNAME, u"English (United States)"),
    S(LOCALE_SNATIVEDISPLAYNAME, u"English (United States)"),
    S(LOCALE_SENGLANGUAGE, u"English"),
    S(LOCALE_SABBREVLANGNAME, u"ENU"),
    S(LOCALE_SNATIVELANGNAME, u"English"),
    S(LOCALE_SCOUNTRY, u"미국"),
    S(LOCALE_SENGCOUNTRY, u"United States"),
    S(LOCALE_SABBREVCTRYNAME, u"USA"),
    S(LOCALE_SNATIVECTRYNAME, u"United States"),
    N(LOCALE_IMEASURE, u"1", 1),
    S(LOCALE_SCURRENCY, u"$"),
    S(LOCALE_SINTLSYMBOL, u"USD"),
    S(LOCALE_SENGCURRNAME, u"US Dollar"),
    S(LOCALE_SNATIVECURRNAME, u"US Dollar"),
    S(LOCALE_SSHORTDATE, u"M/d/yyyy"),
    S(LOCALE_SLONGDATE, u"dddd, MMMM d, yyyy"),
    S(LOCALE_STIMEFORMAT, u"h:mm:ss tt"),
    S(LOCALE_SSHORTTIME, u"h:mm tt"),
    S(LOCALE_SYEARMONTH, u"MMMM yyyy"),
    S(LOCALE_SMONTHDAY, u"MMMM d"),
    N(LOCALE_ILDATE, u"0", 0),
    N(LOCALE_ITIME, u"0", 0),
    N(LOCALE_ITLZERO, u"0", 0),
    N(LOCALE_IDAYLZERO, u"0", 0),
    N(LOCALE_IMONLZERO, u"0", 0),
    S(LOCALE_SPOSITIVESIGN, u""),
    S(LOCALE_SISO639LANGNAME, u"en"),
    S(LOCALE_SISO3166CTRYNAME, u"US"),
    S(LOCALE_SISO639LANGNAME2, u"eng"),
    S(LOCALE_SISO3166CTRYNAME2, u"USA"),
    S(LOCALE_SNAME, u"en-US"),
};

// No fallback, so a type missing from this table is unknown to the locale. That also holds for
// English, whose chain ends here.
constexpr LocaleTable kInvariantTable { LOCALE_INVARIANT, u"", kInvariant, std::size(kInvariant), nullptr };
// Stands alone: a type left out of the Korean list isn't borrowed from the invariant one, and the
// query fails.
constexpr LocaleTable kKoreanTable { LOCALE_KOREAN, u"ko-KR", kKorean, std::size(kKorean), nullptr };
// Entries here hide the invariant ones of the same type. The currency symbol is "$" from its own
// list, while the decimal separator "." comes from the fallback.
constexpr LocaleTable kEnglishUsTable { LOCALE_ENGLISH_US, u"en-US", kEnglishUs, std::size(kEnglishUs),
    &kInvariantTable };

// The Korean neutral locale ("ko", LCID 0x12) answers with the Korean values.
constexpr LCID kKoreanNeutral = LANG_KOREAN;
// Resolves to the US English table, though LCIDToLocaleName still answers it with the neutral
// name.
constexpr LCID kEnglishNeutral = LANG_ENGLISH;

// Ignores case for ASCII letters only, which is enough for locale names. The first name is
// zero-terminated and must not be null; the second carries its own length.
bool NameEquals(LPCWSTR a, std::u16string_view b)
{
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = x - u'A' + u'a';
        if (y >= u'A' && y <= u'Z')
            y = y - u'A' + u'a';
        if (x != y)
            return false;
    }
    // Both names must end together. "ko" against "ko-KR" leaves the loop at i = 2 with three
    // characters still to come, so a prefix isn't taken for a match.
    return !a[i] && i == b.size();
}

} // namespace

// Null means the locale isn't supported, and callers turn that into an error. The returned tables
// are constants that live as long as the program, so nobody has to free them.
const LocaleTable* FindLocale(LCID locale)
{
    switch (locale) {
    // The user, system and custom defaults share the Korean table, which must stay in step with
    // the constants returned by the GetUserDefault and GetSystemDefault functions below.
    case LOCALE_NEUTRAL:
    case LOCALE_USER_DEFAULT:
    case LOCALE_SYSTEM_DEFAULT:
    case LOCALE_CUSTOM_DEFAULT:
    case LOCALE_CUSTOM_UI_DEFAULT:
    case LOCALE_KOREAN:
    case kKoreanNeutral: return &kKoreanTable;
    case LOCALE_ENGLISH_US:
    case kEnglishNeutral: return &kEnglishUsTable;
    case LOCALE_INVARIANT: return &kInvariantTable;
    default: return nullptr;
    }
}

const LocaleTable* FindLocaleByName(LPCWSTR name)
{
    // Null stands for the user default. It has to be tested first, because NameEquals reads the
    // string at once.
    if (!name || NameEquals(name, LOCALE_NAME_SYSTEM_DEFAULT))
        return &kKoreanTable;
    // An empty name is the invariant locale, unlike a null one.
    if (!*name)
        return &kInvariantTable;
    if (NameEquals(name, u"ko-KR") || NameEquals(name, u"ko"))
        return &kKoreanTable;
    if (NameEquals(name, u"en-US") || NameEquals(name, u"en"))
        return &kEnglishUsTable;
    return nullptr;
}

// Searches the table itself and then its fallbacks, and the first hit wins, so a more specific
// table overrides the one behind it. The type must come without modifier flags, since it is
// compared for equality.
const LocaleEntry* FindEntry(const LocaleTable& table, LCTYPE type)
{
    for (const LocaleTable* t = &table; t; t = t->fallback) {
        for (size_t i = 0; i < t->count; ++i) {
            if (t->entries[i].type == type)
                return &t->entries[i];
        }
    }
    return nullptr;
}

// An empty result can mean either an unknown type or an entry whose text is empty, such as the
// thirteenth month name. Use FindEntry where the difference matters.
std::u16string_view Text(const LocaleTable& table, LCTYPE type)
{
    const LocaleEntry* entry = FindEntry(table, type);
    return entry ? std::u16string_view(entry->text) : std::u16string_view();
}

// Returns 0 for an unknown type and for a text-only entry as well as for a real 0, so ask only for
// types built with N().
DWORD Number(const LocaleTable& table, LCTYPE type)
{
    const LocaleEntry* entry = FindEntry(table, type);
    return entry ? entry->number : 0;
}

// Lengths count the terminator. "ko-KR" needs 6: a capacity of 0 returns 6 and writes nothing, 5
// fails with ERROR_INSUFFICIENT_BUFFER, and 6 stores the text and returns 6. Callers must refuse
// negative capacities and a null buffer beforehand.
int CopyResult(std::u16string_view text, LPWSTR out, int capacity)
{
    const int needed = static_cast<int>(text.size()) + 1;
    if (capacity == 0)
        return needed;
    // The length is checked before anything is written, so a buffer that is too small is left as
    // it was and never receives a cut text.
    if (capacity < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy_n(text.data(), text.size(), out);
    out[text.size()] = 0;
    return needed;
}

} // namespace win32::locale_detail

namespace {

using namespace win32::locale_detail;

// Each thread starts with Korean, whatever the thread that created it had set. Only
// GetThreadLocale and SetThreadLocale use this value; the queries below don't consult it.
thread_local LCID t_threadLocale = LOCALE_KOREAN;

// Common part of both GetLocaleInfo calls. A null table means the caller's locale wasn't found,
// which is reported here so that neither caller has to check.
int LocaleInfo(const LocaleTable* table, LCTYPE type, LPWSTR data, int capacity)
{
    // A null buffer is allowed only with capacity 0, the request for the needed size.
    if (capacity < 0 || (capacity > 0 && !data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool asNumber = type & LOCALE_RETURN_NUMBER;
    // The modifier flags are stripped so that the bare type can match a table entry. Apart from
    // LOCALE_RETURN_NUMBER they have no effect: there are no user overrides to skip, and month
    // names come back in their plain form.
    const LCTYPE kind
        = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER | LOCALE_RETURN_GENITIVE_NAMES);
    const LocaleEntry* entry = FindEntry(*table, kind);
    // An unknown type and a number wanted from a text entry fail alike. Asking for LOCALE_SDECIMAL
    // as a number ends here, while LOCALE_IDIGITS gives 2.
    if (!entry || (asNumber && !entry->numeric)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (!asNumber)
        return CopyResult(entry->text, data, capacity);
    // The size is counted in WCHARs even for a number: 4 bytes over 2 bytes each gives 2.
    constexpr int kNumberChars = sizeof(DWORD) / sizeof(WCHAR);
    if (capacity == 0)
        return kNumberChars;
    if (capacity < kNumberChars) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The buffer is only sure to be aligned for WCHAR, so the DWORD is copied bytewise rather than
    // stored through a cast pointer. No terminator follows it.
    std::memcpy(data, &entry->number, sizeof(DWORD));
    return kNumberChars;
}

} // namespace

// Fixed, and independent of SetThreadLocale, which affects only the calling thread's own value.
LCID GetUserDefaultLCID()
{
    return LOCALE_KOREAN;
}

LCID GetSystemDefaultLCID()
{
    return LOCALE_KOREAN;
}

// The language id is the low 16 bits of the LCID, 0x0412 for Korean.
LANGID GetUserDefaultLangID()
{
    return LANGIDFROMLCID(LOCALE_KOREAN);
}

LANGID GetSystemDefaultLangID()
{
    return LANGIDFROMLCID(LOCALE_KOREAN);
}

LANGID GetUserDefaultUILanguage()
{
    return LANGIDFROMLCID(LOCALE_KOREAN);
}

LANGID GetSystemDefaultUILanguage()
{
    return LANGIDFROMLCID(LOCALE_KOREAN);
}

LCID GetThreadLocale()
{
    return t_threadLocale;
}

// Stores the table's own LCID rather than the argument, so a default or neutral value reads back
// as a specific locale: LANG_KOREAN (0x12) returns as 0x0412. An unsupported locale leaves the
// previous setting in place.
BOOL SetThreadLocale(LCID locale)
{
    const LocaleTable* table = FindLocale(locale);
    if (!table)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    t_threadLocale = table->lcid;
    return TRUE;
}

// Must agree with LOCALE_IDEFAULTANSICODEPAGE in the Korean table, or callers get two different
// answers for the same default.
UINT GetACP()
{
    return 949;
}

// Matches LOCALE_IDEFAULTCODEPAGE in the Korean table. For Korean, the ANSI and OEM code pages are
// the same.
UINT GetOEMCP()
{
    return 949;
}

// A locale is valid exactly when it has a table, which includes the default and neutral values.
// The flags argument is ignored, so installed and supported locales aren't told apart.
BOOL IsValidLocale(LCID locale, DWORD)
{
    return FindLocale(locale) ? TRUE : FALSE;
}

// Follows the size rules of CopyResult: "ko-KR" takes 6 characters with its terminator, and a
// failure returns 0.
int GetUserDefaultLocaleName(LPWSTR name, int capacity)
{
    return LCIDToLocaleName(LOCALE_KOREAN, name, capacity, 0);
}

int GetSystemDefaultLocaleName(LPWSTR name, int capacity)
{
    return LCIDToLocaleName(LOCALE_KOREAN, name, capacity, 0);
}

int LCIDToLocaleName(LCID locale, LPWSTR name, int capacity, DWORD)
{
    const LocaleTable* table = FindLocale(locale);
    // Checked before copying, because CopyResult would report a negative capacity as a buffer that
    // is too small and would write through a null pointer.
    if (!table || capacity < 0 || (capacity > 0 && !name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Neutral ids share the table of their specific locale, whose name is "ko-KR", so their short
    // names have to be answered before the table is used.
    if (locale == LANG_KOREAN)
        return CopyResult(u"ko", name, capacity);
    if (locale == LANG_ENGLISH)
        return CopyResult(u"en", name, capacity);
    // Default values give the resolved name, so LOCALE_USER_DEFAULT yields "ko-KR". The invariant
    // locale has an empty name and returns 1, for the terminator alone, which still differs from
    // the 0 of a failure.
    return CopyResult(table->name, name, capacity);
}

LCID LocaleNameToLCID(LPCWSTR name, DWORD flags)
{
    const LocaleTable* table = FindLocaleByName(name);
    if (!table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Without the flag "ko" gives the specific 0x0412, and with it the neutral 0x12. The null test
    // is needed because a null name gets this far as the user default, and NameEquals would read
    // through it.
    if (name && (flags & LOCALE_ALLOW_NEUTRAL_NAMES)) {
        if (NameEquals(name, u"ko"))
            return LANG_KOREAN;
        if (NameEquals(name, u"en"))
            return LANG_ENGLISH;
    }
    return table->lcid;
}

// An unsupported LCID arrives in LocaleInfo as a null table and fails there with
// ERROR_INVALID_PARAMETER.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int capacity)
{
    return LocaleInfo(FindLocale(locale), type, data, capacity);
}

// A null name asks for the Korean default and an empty one for the invariant locale, so the two
// must not be treated as the same.
int GetLocaleInfoEx(LPCWSTR localeName, LCTYPE type, LPWSTR data, int capacity)
{
    return LocaleInfo(FindLocaleByName(localeName), type, data, capacity);
}
