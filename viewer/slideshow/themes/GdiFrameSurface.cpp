/*
 * Owns a memory DC, the bitmap selected into it and, on request, a GDI+ drawing object on that DC.
 * Create builds all of them or leaves the surface empty, and Free takes them apart in reverse
 * order. Drawing through the DC and reading the pixel pointer reach the same memory.
 */
#include "slideshow/themes/GdiFrameSurface.h"

#include "gdiplus.h"

namespace viewer {

namespace slideshow {

GdiFrameSurface::GdiFrameSurface() = default;

GdiFrameSurface::~GdiFrameSurface()
{
    Free();
}

bool GdiFrameSurface::Create(int width, int height, bool withGraphics)
{
    Free();
    if (width <= 0 || height <= 0)
        return false;
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom row first, as the exporters take frames
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return false;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        DeleteDC(dc);
        return false;
    }
    m_dc = dc;
    m_dib = dib;
    // The pixels belong to the DIB section, so this pointer is valid only until Free deletes the
    // bitmap.
    m_bits = static_cast<BYTE*>(bits);
    m_previous = SelectObject(dc, dib);
    m_width = width;
    m_height = height;
    if (withGraphics)
        m_graphics = std::make_unique<Gdiplus::Graphics>(dc);
    return true;
}

void GdiFrameSurface::Free()
{
    // The drawing object refers to the DC, so it has to go first.
    m_graphics.reset();
    if (!m_dc)
        return;
    // GDI does not delete a bitmap that is still selected into a DC, so the earlier one is put
    // back before the delete.
    SelectObject(m_dc, m_previous);
    DeleteObject(m_dib);
    DeleteDC(m_dc);
    m_dc = nullptr;
    m_dib = nullptr;
    m_previous = nullptr;
    m_bits = nullptr;
    m_width = m_height = 0;
}

void GdiFrameSurface::FillBlack()
{
    if (!m_dc)
        return;
    RECT all { 0, 0, m_width, m_height };
    FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void GdiFrameSurface::CopyTo(HDC target) const
{
    if (m_dc && target)
        BitBlt(target, 0, 0, m_width, m_height, m_dc, 0, 0, SRCCOPY);
}

} // namespace slideshow

} // namespace viewer
