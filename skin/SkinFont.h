#pragma once

// The controls' Gothic face from the fonts archive of the asset package, taken from the font
// cache by key and given back when the holder lets go of it.

#include "wingdi.h"

#include <string>

namespace skin {

// The family reference of the fonts archive's Gothic face.
inline constexpr char16_t kSkinFontReference[] = u"Assets/Fonts/Fonts.zip#MiruvoGothic";

class CSkinFont {
public:
    CSkinFont() = default;
    ~CSkinFont() { Release(); }
    CSkinFont(const CSkinFont&) = delete;
    CSkinFont& operator=(const CSkinFont&) = delete;

    // Gives back what it held, then takes the font of `points` at the screen's resolution.
    // Keeps font and key only when the font was made.
    HFONT Acquire(int points, int weight, int underline);
    void Release();
    HFONT Get() const { return m_font; }
    const std::u16string& Key() const { return m_key; }

private:
    HFONT m_font { nullptr };
    std::u16string m_key;
};

} // namespace skin
