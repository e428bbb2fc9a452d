/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, and builds percent-encoded text,
 * path forms and replacements. UTF-16 is the hub: Utf8ToAnsi passes through it, and UrlEncodeUtf8
 * leaves it for UTF-8 before encoding bytes. The sized conversions run twice, first to measure and
 * then to fill a buffer of that size. Failed conversions come back as empty text, so a caller
 * cannot tell them from empty input.
 */
#include "webdav/util/TextRoutines.h"

#include "stringapiset.h"
#include "winerror.h"
#include "winutf.h"

#include <vector>

namespace webdav {

std::u16string Utf8ToUtf16(std::string_view text)
{
    if (text.empty() || !win32::IsValidUtf8(text))
        return {};
    return win32::FromUtf8(text);
}

std::u16string Utf8ToUtf16(const char* text)
{
    // A string_view must not be built from a null pointer, so null becomes empty text here.
    return text ? Utf8ToUtf16(std::string_view(text)) : std::u16string();
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    return text.empty() ? std::string() : win32::ToUtf8(text);
}

std::string Utf16ToAnsi(std::u16string_view text)
{
    if (text.empty())
        return {};
    // The explicit length means no terminator is counted, so size is exactly the length of the
    // result.
    int size = WideCharToMultiByte(
        CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), nullptr, 0, "?", nullptr);
    if (size <= 0)
        return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), out.data(),
        size, "?", nullptr);
    return out;
}

std::u16string AnsiToUtf16(std::string_view text)
{
    if (text.empty())
        return {};
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return {};
    std::u16string out(static_cast<size_t>(size), u'\0');
    MultiByteToWideChar(
        CP_ACP, 0, text.data(), static_cast<int>(text.size()), reinterpret_cast<LPWSTR>(out.data()), size);
    return out;
}

std::string Utf8ToAnsi(std::string_view text)
{
    return Utf16ToAnsi(Utf8ToUtf16(text));
}

size_t PercentEncode(std::string_view text, char* output)
{
    if (text.empty())
        return 0;
    static constexpr char kHex[] = "0123456789ABCDEF";
    size_t needed = 1;
    // Unsigned bytes keep c >> 4 within 0 to 15: 0xE9 gives digits 14 and 9, "%E9".
    for (unsigned char c : text) {
        bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '|' || c == '?';
        if (output) {
            if (plain) {
                *output++ = static_cast<char>(c);
            } else {
                *output++ = '%';
                *output++ = kHex[c >> 4];
                *output++ = kHex[c & 15];
            }
        }
        // Counted with or without output, so a measuring call and a writing call agree: "a b"
        // needs 1 + 1 + 3 + 1 = 6 bytes.
        needed += plain ? 1 : 3;
    }
    if (output)
        *output = '\0';
    return needed;
}

bool UrlEncodeUtf8(std::u16string_view text, std::string& output)
{
    std::string utf8 = Utf16ToUtf8(text);
    if (utf8.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::vector<char> buffer(PercentEncode(utf8, nullptr));
    PercentEncode(utf8, buffer.data());
    // Assigning from the pointer stops at the terminator, keeping it out of output; a zero byte
    // inside the text was already turned into "%00".
    output.assign(buffer.data());
    return true;
}

std::u16string EnsureTrailingChar(std::u16string text, char16_t c)
{
    if (text.empty() || text.back() != c)
        text.push_back(c);
    return text;
}

std::u16string ItemForm(std::u16string text)
{
    if (text.empty() || text.front() != u'/')
        text.insert(text.begin(), u'/');
    return text;
}

std::u16string FolderForm(std::u16string text)
{
    // The end comes first, so empty text becomes "/" and ItemForm then adds nothing; "a" becomes
    // "/a/".
    return ItemForm(EnsureTrailingChar(std::move(text), u'/'));
}

std::u16string PathForm(std::u16string text, bool folder)
{
    return folder ? FolderForm(std::move(text)) : ItemForm(std::move(text));
}

namespace {

template <typename String, typename View> String ReplaceAllImpl(String text, View searched, View replacement)
{
    // An empty search text matches at every position, so the loop would never end.
    if (searched.empty())
        return text;
    size_t at = 0;
    while ((at = text.find(searched, at)) != String::npos) {
        text.replace(at, searched.size(), replacement);
        // Stepping over the inserted text lets "a" be replaced by "aa" without matching its own
        // output again.
        at += replacement.size();
    }
    return text;
}

} // namespace

std::string ReplaceAll(std::string text, std::string_view searched, std::string_view replacement)
{
    return ReplaceAllImpl(std::move(text), searched, replacement);
}

std::u16string ReplaceAll(std::u16string text, std::u16string_view searched, std::u16string_view replacement)
{
    return ReplaceAllImpl(std::move(text), searched, replacement);
}

std::u16string Truncated(std::u16string_view text, size_t capacity)
{
    // Without this test capacity - 1 would wrap round and return the whole text.
    if (capacity == 0)
        return {};
    return std::u16string(text.substr(0, capacity - 1));
}

} // namespace webdav
