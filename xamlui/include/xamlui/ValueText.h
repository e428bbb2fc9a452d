#pragma once

// The value texts of markup attributes: colours ("#rrggbb", "#aarrggbb"), thicknesses
// ("l,t,r,b" and the short forms), key times ("h:m:s.ms") and the C runtime's lenient numbers.

#include "gdiplus.h"
#include "wintypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace XamlUi {

// 0xAARRGGBB.
using Color = uint32_t;

// '1'..'9' → 1..9, 'A'..'F'/'a'..'f' → 10..15, anything else ('0' included) → 0.
int HexDigitValue(char16_t ch);
// Each character multiplies the value so far by 16 and adds its digit value.
uint32_t ParseHex(std::u16string_view text);
// Seven characters: opaque RGB from positions 1-2, 3-4, 5-6; nine: ARGB from 1-2 … 7-8.
// The positions are fixed wherever the "#" stands; no "#" or another length gives 0x00FFFFFF.
Color ParseColor(std::u16string_view text);
// "#" and eight lower-case digits, alpha first.
std::u16string FormatColor(Color color);
// The GDI colour 0x00BBGGRR (alpha dropped).
COLORREF ToColorRef(Color color);

// Split at every "," and blank, empty tokens dropped, each read as an integer: four tokens
// give left, top, right, bottom; two give (a, b, a, b); one gives all sides; any other count 0s.
RECT ParseThickness(std::u16string_view text);

// Split at ":" and ".", empty tokens dropped: "s" → s s; "h:m:s" and "h:m:s.f" (f a decimal
// fraction of a second, read to the millisecond); any other count → 0.
uint32_t ParseKeyTime(std::u16string_view text);

// `_wtoi` / `_wtof` of a text (leading blanks and a sign allowed, reading stops at the first
// character that does not fit, no number → 0).
int ReadInt(std::u16string_view text);
double ReadReal(std::u16string_view text);

// The presenters' float rectangle: X and Y from the left and top, Width and Height from the
// extents; back to a RECT with each edge (X, Y, X + Width, Y + Height) truncated toward zero.
Gdiplus::RectF RectToRectF(const RECT& rect);
RECT RectFToRect(const Gdiplus::RectF& rect);

// A relative path joined to the folder of the program's executable; a rooted path (a
// separator or a drive letter first) comes back as given.
std::u16string ResolveProgramPath(std::u16string_view path);

// Replaces every occurrence of `from` in `text` by `to`.
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to);

} // namespace XamlUi
