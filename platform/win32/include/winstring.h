#pragma once

// Wide-string functions for UTF-16 text (WCHAR is char16_t).
//
// The C library names (wcslen, wcschr, _wcsicmp, wcstol, ...) are overloads on char16_t, so
// they sit beside the C library's wchar_t functions without clashing. They follow the Windows
// C runtime: `long` results are 32-bit (LONG), the *_s forms take a capacity in characters
// and return an errno_t, case mapping covers the whole BMP.
//
// lstrcmpW/lstrcmpiW order text as the user's locale does for file names (see
// CompareStringW in stringapiset.h): case-insensitive first, lower case before upper case on
// a tie, hyphen and apostrophe ignored in the first pass.

#include "wintypes.h"

#include <cstddef>
#include <string_view>

using errno_t = int;

#ifndef _TRUNCATE
#define _TRUNCATE (static_cast<size_t>(-1))
#endif
#ifndef STRUNCATE
#define STRUNCATE 80
#endif

// Lengths.
size_t wcslen(const char16_t* text);
size_t wcsnlen(const char16_t* text, size_t maxCount);

// Bounded copies. On a destination too small: the destination becomes "" and ERANGE is
// returned; count _TRUNCATE cuts instead and returns STRUNCATE.
errno_t wcscpy_s(char16_t* dest, size_t destSize, const char16_t* src);
errno_t wcsncpy_s(char16_t* dest, size_t destSize, const char16_t* src, size_t count);
errno_t wcscat_s(char16_t* dest, size_t destSize, const char16_t* src);
errno_t wcsncat_s(char16_t* dest, size_t destSize, const char16_t* src, size_t count);

// The C library's fixed-field copy: exactly count units are written, zero-padded; when src
// has count units or more the result is NOT terminated.
char16_t* wcsncpy(char16_t* dest, const char16_t* src, size_t count);

template <size_t N> errno_t wcscpy_s(char16_t (&dest)[N], const char16_t* src)
{
    return wcscpy_s(dest, N, src);
}
template <size_t N> errno_t wcsncpy_s(char16_t (&dest)[N], const char16_t* src, size_t count)
{
    return wcsncpy_s(dest, N, src, count);
}
template <size_t N> errno_t wcscat_s(char16_t (&dest)[N], const char16_t* src)
{
    return wcscat_s(dest, N, src);
}
template <size_t N> errno_t wcsncat_s(char16_t (&dest)[N], const char16_t* src, size_t count)
{
    return wcsncat_s(dest, N, src, count);
}

// Searches; const and non-const overloads as the C++ library gives them.
const char16_t* wcschr(const char16_t* text, char16_t ch);
char16_t* wcschr(char16_t* text, char16_t ch);
const char16_t* wcsrchr(const char16_t* text, char16_t ch);
char16_t* wcsrchr(char16_t* text, char16_t ch);
const char16_t* wcsstr(const char16_t* text, const char16_t* search);
char16_t* wcsstr(char16_t* text, const char16_t* search);
const char16_t* wcspbrk(const char16_t* text, const char16_t* set);
char16_t* wcspbrk(char16_t* text, const char16_t* set);
size_t wcsspn(const char16_t* text, const char16_t* set);
size_t wcscspn(const char16_t* text, const char16_t* set);
char16_t* wcstok_s(char16_t* text, const char16_t* delimiters, char16_t** context);
// A copy from malloc, for callers that free() it.
char16_t* _wcsdup(const char16_t* text);

// Ordinal comparisons (code unit order); the *i* forms compare lower-cased units.
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, size_t count);
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t count);

// Case mapping, in place. The _s forms fail with EINVAL when the text is not terminated
// within the given size.
errno_t _wcslwr_s(char16_t* text, size_t size);
errno_t _wcsupr_s(char16_t* text, size_t size);
char16_t* _wcslwr(char16_t* text);
char16_t* _wcsupr(char16_t* text);
template <size_t N> errno_t _wcslwr_s(char16_t (&text)[N])
{
    return _wcslwr_s(text, N);
}
template <size_t N> errno_t _wcsupr_s(char16_t (&text)[N])
{
    return _wcsupr_s(text, N);
}

// Character classes and case of one UTF-16 unit.
char16_t towlower(char16_t ch);
char16_t towupper(char16_t ch);
int iswspace(char16_t ch);
int iswdigit(char16_t ch);
int iswxdigit(char16_t ch);
int iswalpha(char16_t ch);
int iswalnum(char16_t ch);
int iswupper(char16_t ch);
int iswlower(char16_t ch);

// Number parsing: leading white space, an optional sign, digits. Out-of-range values clamp
// to the type's limits and set errno to ERANGE, as the C runtime does.
int _wtoi(const char16_t* text);
LONG _wtol(const char16_t* text);
LONGLONG _wtoi64(const char16_t* text);
double _wtof(const char16_t* text);
LONG wcstol(const char16_t* text, char16_t** end, int base);
ULONG wcstoul(const char16_t* text, char16_t** end, int base);
LONGLONG _wcstoi64(const char16_t* text, char16_t** end, int base);
ULONGLONG _wcstoui64(const char16_t* text, char16_t** end, int base);
LONGLONG wcstoll(const char16_t* text, char16_t** end, int base);
ULONGLONG wcstoull(const char16_t* text, char16_t** end, int base);
double wcstod(const char16_t* text, char16_t** end);

// Number to text. Radix 2..36; a negative value gets a sign in radix 10 only (as unsigned
// otherwise). ERANGE (and "") when the buffer is too small.
errno_t _itow_s(int value, char16_t* buffer, size_t size, int radix);
errno_t _ltow_s(LONG value, char16_t* buffer, size_t size, int radix);
errno_t _ultow_s(ULONG value, char16_t* buffer, size_t size, int radix);
errno_t _i64tow_s(LONGLONG value, char16_t* buffer, size_t size, int radix);
errno_t _ui64tow_s(ULONGLONG value, char16_t* buffer, size_t size, int radix);
template <size_t N> errno_t _itow_s(int value, char16_t (&buffer)[N], int radix)
{
    return _itow_s(value, buffer, N, radix);
}
template <size_t N> errno_t _ltow_s(LONG value, char16_t (&buffer)[N], int radix)
{
    return _ltow_s(value, buffer, N, radix);
}
template <size_t N> errno_t _ultow_s(ULONG value, char16_t (&buffer)[N], int radix)
{
    return _ultow_s(value, buffer, N, radix);
}
template <size_t N> errno_t _i64tow_s(LONGLONG value, char16_t (&buffer)[N], int radix)
{
    return _i64tow_s(value, buffer, N, radix);
}

// The kernel's string functions. Null pointers are tolerated as Windows does.
int lstrlenW(LPCWSTR text);
int lstrlenA(LPCSTR text);
// Unbounded, as on Windows; prefer StringCchCopyW.
LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src);
// Copies at most maxLength - 1 characters and always terminates.
LPWSTR lstrcpynW(LPWSTR dest, LPCWSTR src, int maxLength);
LPWSTR lstrcatW(LPWSTR dest, LPCWSTR src);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);

// User32 case functions. CharLowerW/CharUpperW take a string, or one character in the low
// word of the pointer value (high word zero) and then return that character.
LPWSTR CharLowerW(LPWSTR text);
LPWSTR CharUpperW(LPWSTR text);
DWORD CharLowerBuffW(LPWSTR text, DWORD length);
DWORD CharUpperBuffW(LPWSTR text, DWORD length);
BOOL IsCharAlphaW(WCHAR ch);
BOOL IsCharAlphaNumericW(WCHAR ch);
BOOL IsCharUpperW(WCHAR ch);
BOOL IsCharLowerW(WCHAR ch);
LPWSTR CharNextW(LPCWSTR text);
LPWSTR CharPrevW(LPCWSTR start, LPCWSTR current);

// The generic names, as a Unicode build sees them.
inline constexpr auto& lstrlen = lstrlenW;
inline constexpr auto& lstrcpy = lstrcpyW;
inline constexpr auto& lstrcpyn = lstrcpynW;
inline constexpr auto& lstrcat = lstrcatW;
inline constexpr auto& lstrcmp = lstrcmpW;
inline constexpr auto& lstrcmpi = lstrcmpiW;
inline constexpr auto& CharLower = CharLowerW;
inline constexpr auto& CharUpper = CharUpperW;
inline constexpr auto& CharLowerBuff = CharLowerBuffW;
inline constexpr auto& CharUpperBuff = CharUpperBuffW;
inline constexpr auto& IsCharAlpha = IsCharAlphaW;
inline constexpr auto& IsCharAlphaNumeric = IsCharAlphaNumericW;
inline constexpr auto& IsCharUpper = IsCharUpperW;
inline constexpr auto& IsCharLower = IsCharLowerW;
inline constexpr auto& CharNext = CharNextW;
inline constexpr auto& CharPrev = CharPrevW;

namespace win32 {

// The one case table of the layer (simple Unicode case mapping over the BMP).
char16_t ToLowerChar(char16_t ch);
char16_t ToUpperChar(char16_t ch);
bool IsAlphaChar(char16_t ch);
bool IsSpaceChar(char16_t ch);

// The locale ordering behind CompareStringW and lstrcmpW: <0, 0 or >0. Flags are the
// NORM_* / SORT_* flags of CompareStringW.
int CollateText(std::u16string_view a, std::u16string_view b, DWORD flags);

} // namespace win32

// Windows code gets swprintf_s and friends from the C runtime headers it includes anyway.
#include "wformat.h"
