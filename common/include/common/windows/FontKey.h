#pragma once

// The cache key of a font: "height_weight_underline_face".

#include "atlstr.h"
#include "wintypes.h"

namespace common {

CString FormatFontKey(int height, int weight, int underline, LPCWSTR faceName);

} // namespace common
