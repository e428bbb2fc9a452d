/*
 * Reads the system's font families once and sorts them into two groups by the first character of
 * the name. The enumeration callback feeds each family to Add, Finish orders the second group, and
 * the result is then kept as a constant, so callers get copies or const references.
 */
#include "lists/font/FontCatalogue.h"

#include "winstring.h"
#include "winuser.h"

#include <algorithm>

namespace editorlists {

namespace {

constexpr char16_t kVerticalMark = u'@';
constexpr char16_t kHangulFirst = 0xAC00;
constexpr char16_t kHangulLast = 0xD7FF;

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    reinterpret_cast<FontCatalogue*>(data)->Add(*font);
    // Any nonzero value keeps the enumeration going.
    return 1;
}

} // namespace

std::u16string FaceName(const LOGFONTW& font)
{
    // Bounded by LF_FACESIZE, so a name that fills the array without a NUL is still read
    // correctly.
    return std::u16string(font.lfFaceName, std::find(font.lfFaceName, font.lfFaceName + LF_FACESIZE, u'\0'));
}

const FontCatalogue& FontCatalogue::GetInstance()
{
    static const FontCatalogue catalogue = [] {
        FontCatalogue fonts;
        HDC screen = GetDC(nullptr);
        EnumFontFamiliesW(screen, nullptr, AddFamily, reinterpret_cast<LPARAM>(&fonts));
        ReleaseDC(nullptr, screen);
        fonts.Finish();
        return fonts;
    }();
    return catalogue;
}

bool FontCatalogue::IsHangulFace(const char16_t* faceName)
{
    return faceName[0] >= kHangulFirst && faceName[0] <= kHangulLast;
}

void FontCatalogue::Add(const LOGFONTW& font)
{
    if (font.lfFaceName[0] == kVerticalMark)
        return;
    (IsHangulFace(font.lfFaceName) ? m_korean : m_others).push_back(font);
}

void FontCatalogue::Finish()
{
    // Only this group is sorted; names that compare equal keep their enumeration order.
    std::stable_sort(m_others.begin(), m_others.end(),
        [](const LOGFONTW& a, const LOGFONTW& b) { return lstrcmpiW(a.lfFaceName, b.lfFaceName) < 0; });
}

std::vector<LOGFONTW> FontCatalogue::Combined() const
{
    std::vector<LOGFONTW> all = m_korean;
    all.insert(all.end(), m_others.begin(), m_others.end());
    return all;
}

} // namespace editorlists
