#pragma once

// What a font list tells the panel that opened it: the face chosen.

#include <string>

namespace editorlists {

class IFontListNotify {
public:
    virtual ~IFontListNotify() = default;
    virtual void OnFontSelected(const std::u16string& faceName) = 0;
};

} // namespace editorlists
