/*
 * Gives tests a drawing surface whose memory they can inspect directly. Canvas ties a DIB section
 * to a memory DC, fills it, and takes both down again; drawing goes through dc(), while At and
 * CountDiffering read the same bits through RowBytes. Colours are 0xAARRGGBB, unlike the COLORREF
 * values passed to GDI, which keep red in the low byte.
 */
#pragma once

#include "gdi/Surface.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace gdi::test {

// A memory DC with a 32-bit DIB section selected, filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, bool topDown = true, uint32_t fill = 0xFFFFFFFF, int bpp = 32)
        : m_width(width)
        , m_height(height)
        , m_bpp(bpp)
        , m_topDown(topDown)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = topDown ? -height : height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, fill);
    }
    ~Canvas()
    {
        // The bitmap must leave the DC before it is deleted, so the old one goes back first.
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    uint8_t* bits() const { return m_bits; }
    // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, giving (72 + 31) / 32 = 3
    // DWORDs, 12 bytes.
    int Stride() const { return ((m_width * m_bpp + 31) / 32) * 4; }
    uint8_t* RowBytes(int y) const { return m_bits + static_cast<size_t>(m_topDown ? y : m_height - 1 - y) * Stride(); }
    uint32_t At(int x, int y) const
    {
        // A 24-bit pixel has no alpha and is reported as opaque, so it compares with kWhite and
        // the rest; other depths take the four-byte access, so bpp must be 24 or 32.
        uint8_t* p = RowBytes(y) + x * (m_bpp / 8);
        if (m_bpp == 24)
            return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
        return *reinterpret_cast<uint32_t*>(p);
    }
    void Set(int x, int y, uint32_t v)
    {
        uint8_t* p = RowBytes(y) + x * (m_bpp / 8);
        if (m_bpp == 24) {
            p[0] = v & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            p[2] = (v >> 16) & 0xFF;
        } else {
            *reinterpret_cast<uint32_t*>(p) = v;
        }
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels differing from `background` inside/outside a rectangle.
    int CountDiffering(uint32_t background, const RECT& area, bool inside) const
    {
        int n = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                // Right and bottom are exclusive, as in GDI.
                bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                if (in == inside && At(x, y) != background)
                    ++n;
            }
        return n;
    }

private:
    int m_width;
    int m_height;
    int m_bpp;
    bool m_topDown;
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
    HDC m_dc { nullptr };
    uint8_t* m_bits { nullptr };
};

// Address of a temporary rectangle, for calls in one expression.
inline const RECT* Rp(const RECT& r)
{
    // The temporary lives until the end of the full expression, so the pointer must not be stored.
    return &r;
}

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

} // namespace gdi::test
