/*
 * Converts text between UTF-16, UTF-8 and the ANSI code page, and offers small helpers for
 * replacing, parsing and path handling. The UTF-8 conversions first measure, then convert into a
 * temporary buffer, and leave the output empty on failure. The narrow and wide replace functions
 * share one template, and the path functions pass straight to the shell's own.
 */
#include "common/text/StringUtil.h"

#include "shlwapi.h"
#include "stringapiset.h"
#include "winstring.h"

#include <ostream>
#include <vector>

namespace common {

void WideToUtf8(const WCHAR* text, std::string& output)
{
    output.clear();
    if (!text)
        return;
    // Length -1 makes the count include the terminator: "é" needs 3, two bytes and the zero.
    int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return;
    std::vector<char> buffer(static_cast<size_t>(needed) + 1, 0);
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer.data(), needed, nullptr, nullptr) <= 0)
        return;
    // Assigned as a C string, so the terminator and the spare zero stay out of the result.
    output.assign(buffer.data());
}

void Utf8ToWide(const char* text, std::u16string& output)
{
    output.clear();
    if (!text)
        return;
    int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (needed <= 0)
        return;
    std::vector<WCHAR> buffer(static_cast<size_t>(needed) + 1, 0);
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer.data(), needed) <= 0)
        return;
    output.assign(buffer.data());
}

// The result has one character for each UTF-16 unit, so positions still line up: "é1" becomes
// "_1", and a surrogate pair becomes two underscores.
std::string WideToNarrow(const std::u16string& text)
{
    std::string result(text.size(), '_');
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0x80)
            result[i] = static_cast<char>(text[i]);
    }
    return result;
}

std::ostream& WriteAnsi(std::ostream& stream, const WCHAR* text)
{
    if (text)
        stream << win32::WideToAnsi(text);
    return stream;
}

std::u16string& AppendAnsi(std::u16string& output, const char* text)
{
    if (text)
        output += win32::AnsiToWide(text);
    return output;
}

// Reads exactly 16 bytes and gives 32 lowercase digits, high half of each byte first.
std::string DigestToHex(const unsigned char digest[16])
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string result;
    result.reserve(32);
    for (int i = 0; i < 16; ++i) {
        result += kDigits[digest[i] >> 4];
        result += kDigits[digest[i] & 0x0F];
    }
    return result;
}

namespace {

template <class String> void ReplaceAll(String& text, const String& search, const String& replacement)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (search.empty())
        return;
    size_t position = text.find(search);
    while (position != String::npos) {
        text.replace(position, search.size(), replacement);
        // The search goes on behind the inserted text. Replacing "a" with "aa" would otherwise
        // keep finding its own output.
        position = text.find(search, position + replacement.size());
    }
}

} // namespace

void ReplaceAllA(std::string& text, const std::string& search, const std::string& replacement)
{
    ReplaceAll(text, search, replacement);
}

void ReplaceAllW(std::u16string& text, const std::u16string& search, const std::u16string& replacement)
{
    ReplaceAll(text, search, replacement);
}

// Packs up to four comma-separated numbers into one value, the first in the highest byte:
// "1,2,3,4" gives 0x01020304. Missing parts stay zero, so "1,2" gives 0x01020000, and a null text
// gives 0.
DWORD ParseCommaBytes(DWORD& output, const WCHAR* text)
{
    constexpr size_t kMaxCopy = 31;
    constexpr int kMaxTokens = 4;
    std::u16string copy;
    if (text)
        copy.assign(text, wcsnlen(text, kMaxCopy));

    DWORD result = 0;
    size_t start = 0;
    // start may equal the size after a trailing comma; substr accepts that and yields an empty
    // token, which counts as 0.
    for (int index = 0; index < kMaxTokens && start <= copy.size(); ++index) {
        size_t comma = copy.find(u',', start);
        size_t end = comma == std::u16string::npos ? copy.size() : comma;
        std::u16string token = copy.substr(start, end - start);
        static constexpr char16_t kBlanks[] = u" \t\r\n";
        size_t first = token.find_first_not_of(kBlanks);
        size_t last = token.find_last_not_of(kBlanks);
        token = first == std::u16string::npos ? std::u16string() : token.substr(first, last - first + 1);
        // Only the low eight bits are kept, so 256 becomes 0 and cannot spill into the
        // neighbouring byte.
        DWORD byte = static_cast<DWORD>(_wtoi(token.c_str())) & 0xFF;
        result |= byte << (8 * (3 - index));
        if (comma == std::u16string::npos)
            break;
        start = comma + 1;
    }
    output = result;
    return output;
}

// A forward slash is looked for only when the path has no backslash. The separator itself is
// dropped, so "a/b/c.txt" gives "a/b", and a path without one comes back unchanged.
std::u16string GetParentFolderPath(const std::u16string& path)
{
    size_t separator = path.rfind(u'\\');
    if (separator == std::u16string::npos)
        separator = path.rfind(u'/');
    if (separator == std::u16string::npos)
        return path;
    return path.substr(0, separator);
}

void EnsureTrailingSlashA(std::string& text)
{
    // An empty text also gets the slash and becomes "/".
    if (text.empty() || text.back() != '/')
        text += '/';
}

void EnsureTrailingSlashW(std::u16string& text)
{
    if (text.empty() || text.back() != u'/')
        text += u'/';
}

bool PathFileExists(const WCHAR* path)
{
    return PathFileExistsW(path);
}

// The result points into the caller's path and is valid only as long as that text is.
const WCHAR* PathFindFileName(const WCHAR* path)
{
    return PathFindFileNameW(path);
}

// The shell reports a folder with a nonzero value that need not be 1, so compare the bool, not the
// raw result.
bool PathIsDirectory(const WCHAR* path)
{
    return PathIsDirectoryW(path);
}

// Without an extension the result points at the path's terminator, not at null.
const WCHAR* PathFindExtension(const WCHAR* path)
{
    return PathFindExtensionW(path);
}

// A null pointer writes nothing, because WriteAnsi skips it.
std::ostream& operator<<(std::ostream& stream, const char16_t* text)
{
    return WriteAnsi(stream, text);
}

} // namespace common
