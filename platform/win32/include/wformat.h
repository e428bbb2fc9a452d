#pragma once

// printf-style formatting with the Windows C runtime's rules, for UTF-16 and narrow text.
//
// In a wide format %s and %c take wide text, %S and %C narrow text; in a narrow format the
// other way round. %hs/%hc are always narrow, %ls/%lc/%ws/%wc always wide; narrow text meets
// wide text through the ANSI code page. Sizes are Windows': %ld and %lu are 32-bit (LONG),
// %lld, %I64d and %I64u 64-bit, %I32d 32-bit, %Iu/%zu/%Id size_t, %Lf a double (long double
// is double there). %p prints the pointer as
// 16 upper-case hex digits. A null %s prints "(null)". %n is refused (its argument is
// consumed, nothing is written). An unknown conversion is copied to the output as it stands.

#include "wintypes.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace win32 {

// Append the formatted text to out; returns the number of characters appended.
size_t AppendFormatV(std::u16string& out, const char16_t* format, va_list args);
size_t AppendFormatV(std::string& out, const char* format, va_list args);

std::u16string FormatW(const char16_t* format, ...);
std::string FormatA(const char* format, ...);

} // namespace win32

// The C runtime's bounded forms. swprintf_s/sprintf_s: a result that does not fit leaves ""
// and returns -1. _snwprintf_s/_snprintf_s: count _TRUNCATE cuts to the buffer and returns -1
// when cut; otherwise at most count characters are taken, and a result longer than that, or
// than the buffer, is an error as for swprintf_s. The count of characters written is
// returned on success.
int vswprintf_s(char16_t* buffer, size_t size, const char16_t* format, va_list args);
int swprintf_s(char16_t* buffer, size_t size, const char16_t* format, ...);
int _vsnwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, va_list args);
int _snwprintf_s(char16_t* buffer, size_t size, size_t count, const char16_t* format, ...);
int vsprintf_s(char* buffer, size_t size, const char* format, va_list args);
int sprintf_s(char* buffer, size_t size, const char* format, ...);
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args);
int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...);
// Length the formatted text would have, without its terminator.
int _vscwprintf(const char16_t* format, va_list args);
int _scwprintf(const char16_t* format, ...);
int _vscprintf(const char* format, va_list args);
int _scprintf(const char* format, ...);

template <size_t N> int swprintf_s(char16_t (&buffer)[N], const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vswprintf_s(buffer, N, format, args);
    va_end(args);
    return result;
}

template <size_t N> int _snwprintf_s(char16_t (&buffer)[N], size_t count, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vsnwprintf_s(buffer, N, count, format, args);
    va_end(args);
    return result;
}

template <size_t N> int sprintf_s(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vsprintf_s(buffer, N, format, args);
    va_end(args);
    return result;
}

template <size_t N> int _snprintf_s(char (&buffer)[N], size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = _vsnprintf_s(buffer, N, count, format, args);
    va_end(args);
    return result;
}
