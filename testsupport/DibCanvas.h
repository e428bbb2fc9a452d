#pragma once

// A top-down 32-bit DIB section selected into a memory DC (default black pen, white brush),
// filled with one colour, for checking by pixel what a routine draws through a DC.

#include "wingdi.h"

#include <algorithm>
#include <cstdint>

namespace glimmora::test {

class DibCanvas {
public:
    DibCanvas(int width, int height, uint32_t fill = 0xFFFFFFFFu)
        : m_width(width)
        , m_height(height)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        std::fill(m_bits, m_bits + width * height, fill);
    }
    ~DibCanvas()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    HDC dc() const { return m_dc; }
    uint32_t& At(int x, int y) { return m_bits[y * m_width + x]; }
    // 0xRRGGBB, without the alpha byte.
    uint32_t Colour(int x, int y) const { return m_bits[y * m_width + x] & 0xFFFFFFu; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width;
    int m_height;
    uint32_t* m_bits { nullptr };
    HBITMAP m_bitmap {};
    HDC m_dc {};
    HGDIOBJ m_old {};
};

} // namespace glimmora::test
