/*
 * Parses the feature text of a popup window and percent-encodes the value part of a query. Both
 * walk the UTF-16 text once and build their result without shared state, apart from a character
 * locale made on first use. Malformed input is never reported: it turns into zeros, defaults or
 * encoded characters.
 */
#include "core/app/BrowserWindowUtils.h"

#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace viewer {

namespace {

std::u16string Trim(std::u16string text)
{
    while (!text.empty() && text.front() == u' ')
        text.erase(text.begin());
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    return text;
}

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

int Number(const std::u16string& text)
{
    // "640" builds up as 6, 64, 640. A single non-digit makes the whole result 0, so "12px" and
    // "-5" both give 0, as does an empty text.
    int value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Unicode letters and digits count, whatever the program's locale.
locale_t UnicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

bool IsAlnum(char16_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const locale_t locale = UnicodeLocale();
    // When the locale could not be created, characters from 0x80 up count as neither letter nor
    // digit, so the encoder escapes them.
    return locale && iswalnum_l(static_cast<wint_t>(c), locale) != 0;
}

} // namespace

PopupFeatures ParsePopupFeatures(const std::u16string& text, int frame, int caption)
{
    PopupFeatures features;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u',', start);
        // The last item has no comma after it; its end is the text's end, which puts start past
        // the size and stops the loop.
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string item = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = item.find(u'=');
        // Without "=", equals is npos and substr takes the whole item as the name. The value is
        // then empty, so a bare "status" switches nothing on.
        const std::u16string name = Lower(Trim(item.substr(0, equals)));
        const std::u16string value
            = equals == std::u16string::npos ? std::u16string() : Lower(Trim(item.substr(equals + 1)));
        const bool on = value == u"1" || value == u"yes";
        const int number = Number(value);
        // The page gives the inner size and the result holds the outer one: with frame 4 and
        // caption 20, width=400 gives 408 and height=300 gives 328.
        if (name == u"width")
            features.width = number + 2 * frame;
        else if (name == u"height")
            features.height = number + 2 * frame + caption;
        else if (name == u"left")
            features.left = number;
        else if (name == u"top")
            features.top = number;
        else if (on && name == u"location")
            features.addressBar = true;
        else if (on && name == u"menubar")
            features.menuBar = true;
        else if (on && name == u"resizable")
            features.resizable = true;
        else if (on && name == u"status")
            features.statusBar = true;
        else if (on && name == u"toolbar")
            features.toolBar = true;
    }
    return features;
}

std::u16string UrlEncodeQueryValue(const std::u16string& text, bool spaceAsPlus)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const size_t equals = text.find(u'=');
    // For "q=a b" the first two characters are kept and the rest becomes "a+b" or "a%20b". Without
    // "=" the whole text is encoded.
    const size_t keep = equals == std::u16string::npos ? 0 : equals + 1;
    std::u16string out = text.substr(0, keep);
    for (size_t i = keep; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsAlnum(c)) {
            out += c;
        } else if (spaceAsPlus && (c == u' ' || c == u'\t')) {
            out += u'+';
        } else {
            const unsigned low = c & 0xFF;
            out += u'%';
            out += static_cast<char16_t>(kHex[low >> 4]);
            out += static_cast<char16_t>(kHex[low & 0xF]);
        }
    }
    return out;
}

} // namespace viewer
