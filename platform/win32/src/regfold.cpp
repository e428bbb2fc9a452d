#include "regstore.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace win32::reg {

namespace {

// Upper case, like Windows' registry, so that the sorted order of subkeys matches it too
// ("A_" after "AB"). Code units outside the BMP letters stay as they are.
locale_t FoldLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char16_t FoldUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    locale_t locale = FoldLocale();
    if (!locale)
        return c;
    wint_t upper = towupper_l(static_cast<wint_t>(c), locale);
    // Only one-to-one mappings inside the BMP keep names of the same length.
    return upper < 0x10000 && !(upper >= 0xD800 && upper <= 0xDFFF) ? static_cast<char16_t>(upper) : c;
}

} // namespace

uint32_t FoldSignature()
{
    static const uint32_t signature = [] {
        // FNV-1a over the mapping of every BMP code unit.
        uint32_t hash = 2166136261u;
        for (uint32_t c = 0; c < 0x10000; ++c) {
            char16_t folded = FoldUnit(static_cast<char16_t>(c));
            hash = (hash ^ (folded & 0xFF)) * 16777619u;
            hash = (hash ^ (folded >> 8)) * 16777619u;
        }
        return hash;
    }();
    return signature;
}

std::u16string FoldName(std::u16string_view name)
{
    std::u16string folded(name);
    for (auto& c : folded)
        c = FoldUnit(c);
    return folded;
}

} // namespace win32::reg
