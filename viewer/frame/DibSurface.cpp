/*
 * Owns a memory DC with a DIB section selected into it. Create first releases the earlier surface,
 * so a failed call leaves the object empty, and Release may be called repeatedly.
 */
#include "DibSurface.h"

#include "gdi/DibInfo.h"

bool DibSurface::Create(HDC reference, int width, int height)
{
    Release();
    if (width < 1 || height < 1)
        return false;
    const BITMAPINFO info = gdi::TopDownDibInfo(width, height);
    m_dc = CreateCompatibleDC(reference);
    if (!m_dc)
        return false;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    if (!m_bitmap) {
        Release();
        return false;
    }
    m_old = SelectObject(m_dc, m_bitmap);
    m_width = width;
    m_height = height;
    return true;
}

void DibSurface::Release()
{
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    if (m_dc && m_old)
        SelectObject(m_dc, m_old);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_old = nullptr;
    m_bits = nullptr;
    m_width = m_height = 0;
}
