#pragma once

// UTF-16 <-> UTF-8 conversion for the layer's own edges (file names, environment, SQLite).
// Invalid input never stops a conversion: a lone surrogate or a bad UTF-8 sequence becomes
// U+FFFD, as Windows does when no error flag is asked for.

#include <string>
#include <string_view>

namespace win32 {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Strict UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF, nothing cut short.
bool IsValidUtf8(std::string_view text);

// Appends one code point (at most U+10FFFF) in UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// Length of a zero-terminated UTF-16 string; 0 for a null pointer.
size_t WideLength(const char16_t* text);

} // namespace win32
