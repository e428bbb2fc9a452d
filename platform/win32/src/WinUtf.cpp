/*
 * Converts between UTF-8 and UTF-16 and checks UTF-8 for validity. Both directions go through
 * whole code points: one is read from the source, then an append helper encodes it for the target.
 * Conversion does not fail; broken input turns into U+FFFD. FromUtf8 and IsValidUtf8 share one
 * decoding step, so they agree on what is broken.
 */
#include "winutf.h"

namespace win32 {

namespace {

// Each continuation byte carries six bits, highest first: U+20AC becomes E2 82 AC.
void AppendUtf8Unit(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // The remaining 20 bits are split in halves: U+1F600 leaves 0xF600, which gives D83D and
        // DE00.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

} // namespace

std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    // An upper bound: a single unit needs at most three bytes, and a surrogate pair four for its
    // two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8Unit(out, c);
    }
    return out;
}

namespace {

// Decodes the sequence starting at text[i] and returns the index after it. A broken
// sequence (bad lead byte, cut short, overlong, a surrogate, above U+10FFFF) sets ok to
// false and covers its lead byte and the continuation bytes that followed it.
size_t DecodeUtf8Step(std::string_view text, size_t i, char32_t& cp, bool& ok)
{
    const auto b = static_cast<unsigned char>(text[i]);
    ok = true;
    if (b < 0x80) {
        cp = b;
        return i + 1;
    }
    int extra = 0;
    char32_t min = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        cp = b & 0x1F;
        // The smallest value that needs this length. It rejects overlong forms such as C0 80,
        // which decodes to 0.
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        cp = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        ok = false;
        return i + 1;
    }
    size_t j = i + 1;
    int taken = 0;
    // Stops at the first byte that is no continuation, leaving it for the next step: F0 9F 41
    // gives one U+FFFD and then 'A'.
    while (taken < extra && j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
        ++j;
        ++taken;
    }
    ok = taken == extra && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    return j;
}

} // namespace

std::u16string FromUtf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        bool ok = false;
        i = DecodeUtf8Step(text, i, cp, ok);
        if (ok)
            AppendUtf16(out, cp);
        else
            out += u'\uFFFD';
    }
    return out;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        bool ok = false;
        i = DecodeUtf8Step(text, i, cp, ok);
        if (!ok)
            return false;
    }
    return true;
}

// The value is encoded as given, so the caller must pass a valid code point; a surrogate would
// yield bytes that IsValidUtf8 rejects.
void AppendUtf8(std::string& out, char32_t codePoint)
{
    AppendUtf8Unit(out, codePoint);
}

size_t WideLength(const char16_t* text)
{
    if (!text)
        return 0;
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace win32
