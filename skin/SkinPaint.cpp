/*
 * Gives skinned controls their drawing surface, a saved piece of a parent's background and the
 * region cut from a mask. CSkinPaint picks its target when constructed and finishes the paint when
 * destroyed, so its lifetime spans the drawing. CBackgroundCopy owns its DC and bitmap from
 * Capture until Reset.
 */
#include "SkinPaint.h"

namespace skin {

CSkinPaint::CSkinPaint(HWND hwnd, HDC given, bool buffered)
    : m_hwnd(hwnd)
{
    ::GetClientRect(hwnd, &m_client);
    if (given) {
        m_target = given;
        // No update region comes with a given DC, so the whole client area counts as dirty.
        m_paint.rcPaint = m_client;
    } else {
        m_target = BeginPaint(hwnd, &m_paint);
        m_began = true;
    }
    if (buffered && m_target)
        m_buffer.emplace(m_target, m_client);
}

CSkinPaint::~CSkinPaint()
{
    // Must come before EndPaint, which gives up the DC the buffer is copied to.
    m_buffer.reset(); // copies the buffer out
    if (m_began)
        EndPaint(m_hwnd, &m_paint);
}

HDC CSkinPaint::dc() const
{
    return m_buffer ? m_buffer->m_hDC : m_target;
}

void CBackgroundCopy::Capture(HDC source, int x, int y, int width, int height)
{
    Reset();
    m_dc = CreateCompatibleDC(source);
    m_bitmap = CreateCompatibleBitmap(source, width, height);
    m_old = SelectObject(m_dc, m_bitmap);
    BitBlt(m_dc, 0, 0, width, height, source, x, y, SRCCOPY);
}

void CBackgroundCopy::Reset()
{
    if (!m_dc)
        return;
    // A bitmap still selected into a DC can't be deleted, so the old one goes back first.
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_old = nullptr;
}

void CBackgroundCopy::Draw(HDC dc, int width, int height) const
{
    if (m_dc)
        BitBlt(dc, 0, 0, width, height, m_dc, 0, 0, SRCCOPY);
}

RECT RectInParent(HWND child)
{
    RECT r {};
    ::GetWindowRect(child, &r);
    // Both corners are converted as two points; without a parent the rectangle stays in screen
    // coordinates.
    if (HWND parent = ::GetParent(child))
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HRGN MaskRegion(const ATL::CImage* mask)
{
    if (!mask || mask->IsNull())
        return nullptr;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region)
        return nullptr;
    for (int y = 0; y < mask->GetHeight(); ++y) {
        for (int x = 0; x < mask->GetWidth(); ++x) {
            if (mask->GetPixel(x, y) != RGB(255, 0, 255))
                continue;
            // Right and bottom are exclusive: pixel (3, 0) becomes the rectangle (3, 0, 4, 1).
            HRGN pixel = CreateRectRgn(x, y, x + 1, y + 1);
            const bool added = pixel && CombineRgn(region, region, pixel, RGN_OR) != ERROR;
            if (pixel)
                DeleteObject(pixel);
            if (!added) {
                DeleteObject(region);
                return nullptr;
            }
        }
    }
    return region;
}

} // namespace skin
