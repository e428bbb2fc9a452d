/*
 * Builds, clears and frees a bitmap with directly addressable pixels and the memory DC it is
 * selected into; Create starts with Release, so a failed Create leaves no surface at all.
 */
#include "core/frame/DibSurface.h"

#include "gdi/DibInfo.h"

#include <cstdlib>
#include <cstring>

namespace viewer {

bool DibSurface::Create(HDC reference, int width, int height, int bitsPerPixel)
{
    Release();
    width = std::abs(width);
    height = std::abs(height);
    // Depths below 16 bits would need a colour table.
    if (width < 1 || height < 1 || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return false;
    BITMAPINFO info = gdi::TopDownDibInfo(width, height, static_cast<WORD>(bitsPerPixel));
    // Rows are padded to 4 bytes: 3 pixels of 24 bits need 9 bytes and take (72 + 31) / 32 * 4 =
    // 12.
    info.bmiHeader.biSizeImage = static_cast<DWORD>((width * bitsPerPixel + 31) / 32 * 4 * height);
    m_dc = CreateCompatibleDC(reference);
    if (!m_dc)
        return false;
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    // A section can fail for want of memory a moment earlier: one more attempt.
    if (!m_bitmap)
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    // IsValid looks at the DC alone, so the DC has to go too when the bitmap fails.
    if (!m_bitmap || !m_bits) {
        Release();
        return false;
    }
    m_old = SelectObject(m_dc, m_bitmap);
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    Clear();
    return true;
}

bool DibSurface::Release()
{
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    if (m_dc && m_old)
        SelectObject(m_dc, m_old);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    const bool deleted = m_dc && DeleteDC(m_dc);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_old = nullptr;
    m_bits = nullptr;
    m_width = m_height = m_bitsPerPixel = 0;
    return deleted;
}

void DibSurface::Clear()
{
    if (m_bits)
        std::memset(m_bits, 0, ByteLength());
}

bool DibSurface::BlitTo(HDC target, int x, int y, int width, int height) const
{
    return m_dc && target && BitBlt(target, x, y, width, height, m_dc, 0, 0, SRCCOPY);
}

} // namespace viewer
