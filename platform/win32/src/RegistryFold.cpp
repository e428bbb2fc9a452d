#include "RegistryStore.h"

#include "winstring.h"

namespace win32::reg {

namespace {

// Upper case, like Windows' registry, so that the sorted order of subkeys matches it too
// ("A_" after "AB"). Surrogates stay as they are.
char16_t FoldUnit(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return towupper(c);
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
