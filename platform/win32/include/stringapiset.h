#pragma once

// Code page conversion and locale string comparison.
//
// The ANSI code page, the OEM code page and the thread code page are all 949 (Korean), as on
// the Windows the programs were written for; 949 and other numbered code pages go through
// iconv ("CP949"), UTF-8 through the layer's own converter.

#include "winerror.h"
#include "wintypes.h"

#include <string>
#include <string_view>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_COMPOSITE = 0x00000002;
constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_DISCARDNS = 0x00000010;
constexpr DWORD WC_SEPCHARS = 0x00000020;
constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

UINT GetACP();
UINT GetOEMCP();

// Lengths are in characters of each side; -1 means "zero-terminated, terminator included".
// A zero-sized target asks for the size. Failures return 0 and set the last error:
// ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER (nothing written),
// ERROR_NO_UNICODE_TRANSLATION (invalid input with MB_ERR_INVALID_CHARS or
// WC_ERR_INVALID_CHARS).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR target, int targetLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength, LPSTR target, int targetLength,
    LPCSTR defaultChar, LPBOOL usedDefaultChar);

// Locales. Every locale compares the same way here (see CompareStringW).
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_INVARIANT = 0x007F;

constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
constexpr DWORD NORM_IGNORESYMBOLS = 0x00000004;
constexpr DWORD LINGUISTIC_IGNORECASE = 0x00000010;
constexpr DWORD LINGUISTIC_IGNOREDIACRITIC = 0x00000020;
constexpr DWORD NORM_IGNOREKANATYPE = 0x00010000;
constexpr DWORD NORM_IGNOREWIDTH = 0x00020000;
constexpr DWORD NORM_LINGUISTIC_CASING = 0x08000000;
constexpr DWORD SORT_STRINGSORT = 0x00001000;

constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// Word sort unless SORT_STRINGSORT: hyphen and apostrophe weigh nothing in the first pass and
// only break ties. Punctuation sorts before digits, digits before letters; letters compare
// without case first, then lower case before upper case (unless NORM_IGNORECASE).
// Returns 0 on failure (null text: ERROR_INVALID_PARAMETER, unknown flags:
// ERROR_INVALID_FLAGS).
int CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int lengthA, LPCWSTR b, int lengthB);
// Code unit order; with ignoreCase both sides are upper-cased first.
int CompareStringOrdinal(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, BOOL ignoreCase);

inline constexpr auto& CompareString = CompareStringW;

namespace win32 {

// The ANSI code page conversions used by the layer itself (CString, %S in formats).
// Never fail: unmappable characters and invalid bytes become '?', as the API does without
// error flags.
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);

} // namespace win32
