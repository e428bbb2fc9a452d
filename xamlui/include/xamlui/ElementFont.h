#pragma once

// One font an element holds from the shared font cache under its "%d_%d_%d_%s" key; the key
// is given back when the font changes and when the holder goes.

#include "wingdi.h"

#include <string>

namespace XamlUi {

class ElementFont {
public:
    ElementFont() = default;
    ~ElementFont();
    ElementFont(const ElementFont&) = delete;
    ElementFont& operator=(const ElementFont&) = delete;

    // Takes the font of these values unless it is held already; when the cache cannot make
    // it, the font held before stays. `family` is resolved through the font manager.
    void Take(int height, int weight, int underline, const std::u16string& family);
    HFONT Get() const { return m_font; }
    const std::u16string& Key() const { return m_key; }

private:
    std::u16string m_key;
    HFONT m_font { nullptr };
};

} // namespace XamlUi
