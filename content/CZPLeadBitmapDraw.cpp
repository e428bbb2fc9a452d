/*
 * Paints part of the loaded picture into a rectangle of a device context, working on a copy that
 * is turned and converted for GDI. Opaque pictures are stretched straight from the copy's rows,
 * and blended ones pass through a temporary DIB section. Both paths run between SaveDC and
 * RestoreDC, so the clip and stretch mode set here do not stay with the caller.
 */
#include "CZPLeadBitmap.h"

#include "wingdi.h"

#include <cstring>

// Painting goes through GDI: the picture is turned upright by the kit, made 32 bits, and
// stretched into the DC; images with transparency are composited with AlphaBlend.
BOOL CZPLeadBitmap::Draw(HDC dc, const RECT* source, const RECT* /*sourceClip*/, const RECT* dest,
    const RECT* destClip, int quality)
{
    if (!dc || !dest || !IsAllocated())
        return 0;
    LTBITMAP upright;
    if (LtCopyBitmap(&upright, &m_bitmap) != LT_SUCCESS || LtApplyOrientation(&upright) != LT_SUCCESS)
        return 0;
    if ((upright.BitsPerPixel != 32 || upright.Order != ORDER_BGR)
        && LtColorResBitmap(&upright, 32, ORDER_BGR) != LT_SUCCESS)
        return 0;
    const int w = upright.Width, h = upright.Height;
    RECT from = source ? *source : RECT { 0, 0, w, h };
    // The source rectangle is measured in the upright picture and is refused, not trimmed, when it
    // is empty or reaches outside: right = 101 on a width of 100 returns 0.
    if (from.left < 0 || from.top < 0 || from.right > w || from.bottom > h || from.right <= from.left
        || from.bottom <= from.top)
        return 0;
    // The depth is read from m_bitmap because the copy has 32 bits by now whatever the picture
    // had.
    const bool blend = m_hasAlpha && m_info.Format != FILE_BMP && m_bitmap.BitsPerPixel == 32;
    if (!blend) {
        // Without transparency the fourth byte is meaningless: paint the picture opaque.
        for (int y = 0; y < h; ++y) {
            uint8_t* row = upright.Data + size_t(upright.BytesPerLine) * y;
            for (int x = 0; x < w; ++x)
                row[x * 4 + 3] = 255;
        }
    }

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down rows, as the kit holds them upright
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    const int saved = SaveDC(dc);
    // Intersecting can only narrow a clip the caller already set.
    if (destClip)
        IntersectClipRect(dc, destClip->left, destClip->top, destClip->right, destClip->bottom);
    SetStretchBltMode(dc, (quality & kZPDrawQualityMask) ? HALFTONE : COLORONCOLOR);
    const int destW = dest->right - dest->left, destH = dest->bottom - dest->top;
    BOOL ok = 0;
    if (!blend) {
        ok = StretchDIBits(dc, dest->left, dest->top, destW, destH, from.left, from.top, from.right - from.left,
                 from.bottom - from.top, upright.Data, &info, DIB_RGB_COLORS, SRCCOPY)
            != 0;
    } else {
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HDC memory = section ? CreateCompatibleDC(dc) : nullptr;
        if (section && memory && bits) {
            // AlphaBlend takes premultiplied pixels.
            auto* out = static_cast<uint8_t*>(bits);
            for (int y = 0; y < h; ++y) {
                // Source rows advance by the kit's BytesPerLine, while a 32-bit section row is
                // exactly w * 4 bytes.
                const uint8_t* in = upright.Data + size_t(upright.BytesPerLine) * y;
                uint8_t* o = out + size_t(w) * 4 * y;
                for (int x = 0; x < w; ++x) {
                    const unsigned a = in[x * 4 + 3];
                    // Adding 127 rounds to the nearest value: 201 at alpha 128 is 100.9 and
                    // becomes 101, not 100.
                    for (int ch = 0; ch < 3; ++ch)
                        o[x * 4 + ch] = uint8_t((in[x * 4 + ch] * a + 127) / 255);
                    o[x * 4 + 3] = uint8_t(a);
                }
            }
            HGDIOBJ old = SelectObject(memory, section);
            // The constant alpha of 255 leaves the per-pixel alpha alone to decide.
            const BLENDFUNCTION fn { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
            ok = AlphaBlend(dc, dest->left, dest->top, destW, destH, memory, from.left, from.top,
                from.right - from.left, from.bottom - from.top, fn);
            // The section must leave the memory DC before it can be deleted.
            SelectObject(memory, old);
        }
        if (memory)
            DeleteDC(memory);
        if (section)
            DeleteObject(section);
    }
    RestoreDC(dc, saved);
    return ok ? 1 : 0;
}
