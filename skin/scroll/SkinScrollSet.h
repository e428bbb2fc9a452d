#pragma once

// A vertical skin scroll set read from one folder of the asset package. Every caller names its
// seven pictures in slot order, so the arrows cannot trade places between lists.

#include "scroll/SkinScrollImages.h"

#include <string_view>

namespace skin {

struct VerticalScrollNames {
    const char16_t* up;
    const char16_t* down;
    const char16_t* track;
    const char16_t* thumbTop;
    const char16_t* thumbMiddle;
    const char16_t* thumbBottom;
    const char16_t* grip;
};

// Without a package the picture slots stay empty and the bar draws plain.
SkinScrollImages LoadVerticalScrollSet(std::u16string_view folder, const VerticalScrollNames& names,
    COLORREF background);

} // namespace skin
