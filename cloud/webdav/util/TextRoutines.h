#pragma once

// Text conversions, percent-encoding, the two path forms and the trace routine shared by the
// cloud drive's client. Stateless; no locks.

#include <string>
#include <string_view>

namespace webdav {

// Empty for empty input and for input that is not valid UTF-8 (never a partial string).
std::u16string Utf8ToUtf16(std::string_view text);
std::u16string Utf8ToUtf16(const char* text);
std::string Utf16ToUtf8(std::u16string_view text);
// The ANSI code page (949); characters without a mapping become "?".
std::string Utf16ToAnsi(std::u16string_view text);
std::u16string AnsiToUtf16(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);

// Bytes needed for the encoded text with its terminator (0 for empty text); writes the encoded
// text and a zero to output when given. Letters, digits, "|" and "?" stay; every other byte is
// "%XX" with upper-case digits.
size_t PercentEncode(std::string_view text, char* output);
// UTF-8, then PercentEncode. False (last error 87) and output untouched for empty text.
bool UrlEncodeUtf8(std::u16string_view text, std::string& output);

std::u16string EnsureTrailingChar(std::u16string text, char16_t c);
// "/" in front unless present.
std::u16string ItemForm(std::u16string text);
// "/" at both ends unless present.
std::u16string FolderForm(std::u16string text);

// The folder form when folder is set, else the item form.
std::u16string PathForm(std::u16string text, bool folder);

// Replaces left to right; the search goes on after each inserted replacement.
std::string ReplaceAll(std::string text, std::string_view searched, std::string_view replacement);
std::u16string ReplaceAll(std::u16string text, std::u16string_view searched, std::u16string_view replacement);

// Cuts the text to capacity - 1 characters (the room of a fixed field with its terminator).
std::u16string Truncated(std::u16string_view text, size_t capacity);

// The client's trace lines: formatted by nobody and written nowhere, so they cost nothing.
inline void Trace(const char*)
{
}

} // namespace webdav
