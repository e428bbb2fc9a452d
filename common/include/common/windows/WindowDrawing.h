#pragma once

// Drawing helpers of the skinned windows: one state of a skin strip, runs of coloured text,
// fonts from the markup framework's cache, and window shapes cut from a bitmap by a colour key.

#include "gdi/GdiObject.h"
#include "gdiplus.h"
#include "wingdi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace common {

// A GDI+ image the viewer's controls make from image bytes.
class CImageWapper : public Gdiplus::Image {
public:
    CImageWapper() = default;
    explicit CImageWapper(const std::vector<uint8_t>& bytes) { LoadBytes(bytes); }
    ~CImageWapper() override = default;
    Gdiplus::Image* Clone() const override { return Gdiplus::Image::Clone(); }
};

// A skin strip holds four state frames of equal width side by side: normal, hover, pressed,
// disabled. The frame width is the image width ÷ 4; 0 for an empty image (or none).
int SkinImageStateWidth(Gdiplus::Image* image);
void DrawSkinImageState(Gdiplus::Image* image, HDC hdc, int state, int x, int y);

struct TextItem {
    HFONT font { nullptr }; // an item without a font is not drawn
    std::u16string text;
    UINT format { 0 }; // DrawText flags
    COLORREF colour { 0 };
};

// Draws the item in the rectangle and returns the width of its whole text; 0 without a font.
int DrawTextItem(HDC hdc, const TextItem& item, const RECT& rect);
// Draws the items one after the other from left; returns the left edge after the last one.
int DrawTextItems(HDC hdc, const std::vector<TextItem>& items, int left, int top, int right, int bottom);

// The cached font for a face reference (resolved by the markup framework's font manager).
// The cache owns the font.
HFONT CreateUiFont(LPCWSTR faceReference, int height, int weight, int underline);

// A region of the bitmap's pixels that differ from the key colour, one rectangle per run of
// such pixels in a row. Bitmaps of 8, 16, 24 and 32 bits; others are refused (null). For
// 32-bit pixels the alpha byte is not compared.
GdiObject<HRGN> CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent);

} // namespace common
