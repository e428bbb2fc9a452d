/*
 * Converts between the text of document attributes and the values the controls use: colours,
 * rectangles, times, numbers and paths. The parsers report no errors; text they cannot use becomes
 * zero or a fixed default. Lists and times are first cut into tokens, and the number of tokens
 * decides how they are read. The functions keep no state between calls.
 */
#include "xamlui/ValueText.h"

#include "libloaderapi.h"
#include "shlwapi.h"
#include "winstring.h"

#include <cstdio>
#include <vector>

namespace XamlUi {

namespace {

// Empty tokens are dropped, so "1, 2" and "1,,2" both give two. A missing value therefore shifts
// the ones after it.
std::vector<std::u16string> Tokens(std::u16string_view text, std::u16string_view separators)
{
    std::vector<std::u16string> out;
    std::u16string current;
    for (char16_t ch : text) {
        if (separators.find(ch) != std::u16string_view::npos) {
            if (!current.empty())
                out.push_back(std::move(current));
            // A moved-from string has unspecified content, so it is emptied before the next token
            // starts.
            current.clear();
        } else {
            current.push_back(ch);
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

} // namespace

// A character that is not a hex digit counts as 0, just like '0' itself, so callers cannot tell
// the two apart.
int HexDigitValue(char16_t ch)
{
    if (ch >= u'1' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    return 0;
}

// The arithmetic is unsigned and wraps, so with more than eight digits the last eight remain.
uint32_t ParseHex(std::u16string_view text)
{
    uint32_t value = 0;
    for (char16_t ch : text)
        value = value * 16 + static_cast<uint32_t>(HexDigitValue(ch));
    return value;
}

// Seven characters are red, green and blue with full alpha: "#FF8000" gives 0xFFFF8000. Nine carry
// alpha first: "#80FF0000" gives 0x80FF0000. Other lengths, or text without '#', give white with
// alpha 0.
Color ParseColor(std::u16string_view text)
{
    if (text.find(u'#') == std::u16string_view::npos)
        return 0x00FFFFFFu;
    auto byteAt = [&](size_t pos) { return ParseHex(text.substr(pos, 2)) & 0xFFu; };
    if (text.size() == 7)
        return 0xFF000000u | byteAt(1) << 16 | byteAt(3) << 8 | byteAt(5);
    if (text.size() == 9)
        return byteAt(1) << 24 | byteAt(3) << 16 | byteAt(5) << 8 | byteAt(7);
    return 0x00FFFFFFu;
}

std::u16string FormatColor(Color color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%08x", color);
    // Nine characters are '#' and eight digits, which leaves out the terminator. The bytes are
    // ASCII, so widening them one by one is enough.
    return std::u16string(buffer, buffer + 9);
}

Gdiplus::RectF RectToRectF(const RECT& rect)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
        static_cast<Gdiplus::REAL>(rect.right - rect.left), static_cast<Gdiplus::REAL>(rect.bottom - rect.top));
}

// The far edges are cut after the sum, not before: X 0.6 with width 1.6 gives left 0 and right 2.
RECT RectFToRect(const Gdiplus::RectF& rect)
{
    return { static_cast<LONG>(rect.X), static_cast<LONG>(rect.Y), static_cast<LONG>(rect.X + rect.Width),
        static_cast<LONG>(rect.Y + rect.Height) };
}

std::u16string ResolveProgramPath(std::u16string_view path)
{
    // A leading slash or a drive colon, as in "C:", marks a path that is returned unchanged.
    // Others are joined to the folder of the running program.
    const bool rooted = (!path.empty() && (path[0] == u'/' || path[0] == u'\\'))
        || (path.size() >= 2 && path[1] == u':');
    if (rooted)
        return std::u16string(path);
    WCHAR folder[MAX_PATH] {};
    const DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
    // A length equal to the buffer size means the name was cut off, so the folder cannot be used.
    if (length == 0 || length >= MAX_PATH)
        return std::u16string(path);
    PathRemoveFileSpecW(folder);
    const std::u16string relative(path);
    if (!PathAppendW(folder, relative.c_str()))
        return std::u16string(path);
    return folder;
}

// COLORREF keeps red in the low byte, so red and blue change places and alpha is dropped:
// 0xFFFF8000 becomes 0x000080FF.
COLORREF ToColorRef(Color color)
{
    return ((color >> 16) & 0xFFu) | (color & 0xFF00u) | ((color & 0xFFu) << 16);
}

// One number serves all four sides. Two are horizontal then vertical: "4,2" gives 4, 2, 4, 2.
// Other counts except four give zeros.
RECT ParseThickness(std::u16string_view text)
{
    auto tokens = Tokens(text, u", ");
    std::vector<int> v;
    for (auto& t : tokens)
        v.push_back(_wtoi(t.c_str()));
    switch (v.size()) {
    case 4: return RECT { v[0], v[1], v[2], v[3] };
    case 2: return RECT { v[0], v[1], v[0], v[1] };
    case 1: return RECT { v[0], v[0], v[0], v[0] };
    default: return RECT {};
    }
}

namespace {

// The digits after the point are a fraction of a second: "5" is 500 ms, "05" 50 ms, "2505" 250 ms.
uint32_t FractionMilliseconds(const std::u16string& digits)
{
    uint32_t ms = 0;
    for (size_t i = 0; i < 3; ++i) {
        const char16_t c = i < digits.size() ? digits[i] : u'0';
        ms = ms * 10u + (c >= u'0' && c <= u'9' ? static_cast<uint32_t>(c - u'0') : 0u);
    }
    return ms;
}

} // namespace

// One token is whole seconds: "2" gives 2000. Three are hours, minutes and seconds, and a fourth
// is the fraction: "0:0:1.5" gives 1500. Other counts give 0.
uint32_t ParseKeyTime(std::u16string_view text)
{
    auto tokens = Tokens(text, u":.");
    std::vector<uint32_t> v;
    for (auto& t : tokens)
        v.push_back(static_cast<uint32_t>(_wtoi(t.c_str())));
    switch (v.size()) {
    case 1: return v[0] * 1000u;
    case 3: return ((v[0] * 60u + v[1]) * 60u + v[2]) * 1000u;
    case 4: return ((v[0] * 60u + v[1]) * 60u + v[2]) * 1000u + FractionMilliseconds(tokens[3]);
    default: return 0;
    }
}

int ReadInt(std::u16string_view text)
{
    return _wtoi(std::u16string(text).c_str());
}

double ReadReal(std::u16string_view text)
{
    return _wtof(std::u16string(text).c_str());
}

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to)
{
    // An empty pattern is found at every position, and the loop would not end.
    if (from.empty())
        return text;
    // The search goes on behind the inserted text, so a replacement containing the pattern is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (size_t pos = text.find(from); pos != std::u16string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

} // namespace XamlUi
