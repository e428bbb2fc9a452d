#pragma once

// Text conversion, digests as text, in-place rewriting and path parts. Stateless; any thread.

#include "wintypes.h"

#include <iosfwd>
#include <string>

namespace common {

// UTF-16 <-> UTF-8. Text that cannot be converted gives an empty output.
void WideToUtf8(const WCHAR* text, std::string& output);
void Utf8ToWide(const char* text, std::u16string& output);

// One byte per UTF-16 unit: ASCII stays, everything else becomes "_".
std::string WideToNarrow(const std::u16string& text);

// Wide text written to a narrow stream in the ANSI code page (949).
std::ostream& WriteAnsi(std::ostream& stream, const WCHAR* text);
// Narrow ANSI text appended to wide text; null or unconvertible text appends nothing.
std::u16string& AppendAnsi(std::u16string& output, const char* text);

// 16 digest bytes as 32 lower-case hexadecimal digits.
std::string DigestToHex(const unsigned char digest[16]);

// Replaces every occurrence, scanning on after each inserted replacement, so a replacement
// that contains the search text is not searched again. An empty search text changes nothing.
void ReplaceAllA(std::string& text, const std::string& search, const std::string& replacement);
void ReplaceAllW(std::u16string& text, const std::u16string& search, const std::u16string& replacement);

// "a,b,c,d" → a << 24 | b << 16 | c << 8 | d, each the low 8 bits of its decimal number;
// missing parts are 0. The output is always written.
DWORD ParseCommaBytes(DWORD& output, const WCHAR* text);

// The path cut before its last "\" (or, without one, its last "/"); unchanged without either.
std::u16string GetParentFolderPath(const std::u16string& path);

void EnsureTrailingSlashA(std::string& text);
void EnsureTrailingSlashW(std::u16string& text);

bool PathFileExists(const WCHAR* path);
const WCHAR* PathFindFileName(const WCHAR* path);
bool PathIsDirectory(const WCHAR* path);
const WCHAR* PathFindExtension(const WCHAR* path);

// Stream forms of the conversions above.
std::ostream& operator<<(std::ostream& stream, const char16_t* text);

} // namespace common
