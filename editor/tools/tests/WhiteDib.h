#pragma once

// A white top-down 32-bit DIB section with its memory DC (whose pen is the default black one),
// for what the tools and the text panel draw through a DC.

#include "wingdi.h"

#include <algorithm>
#include <cstdint>

namespace editor::tools::test {

struct WhiteDib {
    WhiteDib(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        std::fill(bits, bits + width * height, 0xFFFFFFFFu);
    }
    ~WhiteDib()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    WhiteDib(const WhiteDib&) = delete;
    WhiteDib& operator=(const WhiteDib&) = delete;
    uint32_t At(int x, int y) const { return bits[y * width + x]; }
    // Without the alpha byte.
    uint32_t Colour(int x, int y) const { return At(x, y) & 0xFFFFFF; }
    // Pixels that are no longer white inside a rectangle, and the right-most one's x.
    int Changed(const RECT& r, int* right = nullptr) const
    {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < std::min<LONG>(height, r.bottom); ++y)
            for (int x = std::max<LONG>(0, r.left); x < std::min<LONG>(width, r.right); ++x)
                if (At(x, y) != 0xFFFFFFFFu) {
                    ++n;
                    if (right)
                        *right = std::max(*right, x);
                }
        return n;
    }
    int width;
    int height;
    HBITMAP bitmap {};
    HDC dc {};
    HGDIOBJ old {};
    uint32_t* bits {};
};

} // namespace editor::tools::test
