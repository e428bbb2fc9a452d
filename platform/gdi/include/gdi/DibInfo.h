#pragma once

// The header of an uncompressed top-down DIB (negative height), as CreateDIBSection,
// GetDIBits and SetDIBits take it.

#include "wingdi.h"

namespace gdi {

inline BITMAPINFO TopDownDibInfo(int width, int height, WORD bitCount = 32)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

} // namespace gdi
