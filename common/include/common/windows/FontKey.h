#pragma once

// The cache key of a font: "height_weight_underline_face".

#include "atlstr.h"
#include "wintypes.h"

CString FormatFontKey(int height, int weight, int underline, LPCWSTR faceName);
