#pragma once

// Counted-string functions. They never write past the stated capacity and always leave the
// destination terminated: text that does not fit is cut and STRSAFE_E_INSUFFICIENT_BUFFER
// returned. A capacity of 0 or above STRSAFE_MAX_CCH is refused with
// STRSAFE_E_INVALID_PARAMETER (E_INVALIDARG). A null source counts as "".

#include "wintypes.h"

#include <cstdarg>
#include <cstddef>

constexpr size_t STRSAFE_MAX_CCH = 2147483647;
constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007A);
constexpr HRESULT STRSAFE_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057);
constexpr HRESULT STRSAFE_E_END_OF_FILE = static_cast<HRESULT>(0x80070026);

HRESULT StringCchCopyW(LPWSTR dest, size_t cchDest, LPCWSTR src);
HRESULT StringCchCopyNW(LPWSTR dest, size_t cchDest, LPCWSTR src, size_t cchToCopy);
HRESULT StringCchCatW(LPWSTR dest, size_t cchDest, LPCWSTR src);
HRESULT StringCchCatNW(LPWSTR dest, size_t cchDest, LPCWSTR src, size_t cchToAppend);
HRESULT StringCchVPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, va_list args);
HRESULT StringCchPrintfW(LPWSTR dest, size_t cchDest, LPCWSTR format, ...);
// The length of a string terminated within cchMax characters; E_INVALIDARG (and 0) otherwise.
HRESULT StringCchLengthW(LPCWSTR text, size_t cchMax, size_t* length);

HRESULT StringCchCopyA(LPSTR dest, size_t cchDest, LPCSTR src);
HRESULT StringCchCopyNA(LPSTR dest, size_t cchDest, LPCSTR src, size_t cchToCopy);
HRESULT StringCchCatA(LPSTR dest, size_t cchDest, LPCSTR src);
HRESULT StringCchCatNA(LPSTR dest, size_t cchDest, LPCSTR src, size_t cchToAppend);
HRESULT StringCchVPrintfA(LPSTR dest, size_t cchDest, LPCSTR format, va_list args);
HRESULT StringCchPrintfA(LPSTR dest, size_t cchDest, LPCSTR format, ...);
HRESULT StringCchLengthA(LPCSTR text, size_t cchMax, size_t* length);

// Byte-counted forms of the wide functions (cbDest / sizeof(WCHAR) characters).
HRESULT StringCbCopyW(LPWSTR dest, size_t cbDest, LPCWSTR src);
HRESULT StringCbCatW(LPWSTR dest, size_t cbDest, LPCWSTR src);
HRESULT StringCbPrintfW(LPWSTR dest, size_t cbDest, LPCWSTR format, ...);
HRESULT StringCbLengthW(LPCWSTR text, size_t cbMax, size_t* lengthInBytes);

// The generic names, as a Unicode build sees them.
inline constexpr auto& StringCchCopy = StringCchCopyW;
inline constexpr auto& StringCchCopyN = StringCchCopyNW;
inline constexpr auto& StringCchCat = StringCchCatW;
inline constexpr auto& StringCchCatN = StringCchCatNW;
inline constexpr auto& StringCchVPrintf = StringCchVPrintfW;
inline constexpr auto& StringCchPrintf = StringCchPrintfW;
inline constexpr auto& StringCchLength = StringCchLengthW;
inline constexpr auto& StringCbCopy = StringCbCopyW;
inline constexpr auto& StringCbCat = StringCbCatW;
inline constexpr auto& StringCbPrintf = StringCbPrintfW;
inline constexpr auto& StringCbLength = StringCbLengthW;
