/*
 * GetImageDC builds the copy and hands out its DC, and ReleaseImageDC turns the drawing back to
 * the stored layout and overwrites the pixels. Both share m_imageDC, which holds at most one open
 * copy. Since the whole buffer is written back, changes made to the picture's pixels while the DC
 * is open are lost on release.
 */
#include "content/bitmap/CZPLeadBitmap.h"

#include "wingdi.h"
#include "gdi/DibInfo.h"

#include <algorithm>
#include <cstring>

// A device context over the picture: GDI draws into a 32-bit copy of the picture as shown,
// and releasing the DC writes the copy back into the stored pixels (orientation, bits and
// buffer kept).

namespace content {

struct CZPLeadBitmap::ImageDC {
    HDC dc { nullptr };
    HBITMAP section { nullptr };
    HGDIOBJ old { nullptr };
    uint8_t* bits { nullptr };
    int32_t width { 0 };
    int32_t height { 0 };
    bool alpha { false }; // the picture's fourth byte is alpha, kept across the round trip
};

// Copes with a half-built state, so GetImageDC can return early at any step. The old object goes
// back into the DC first, because GDI cannot delete a bitmap that is still selected.
void CZPLeadBitmap::ImageDCDeleter::operator()(ImageDC* state) const
{
    if (state->dc) {
        SelectObject(state->dc, state->old);
        DeleteDC(state->dc);
    }
    if (state->section)
        DeleteObject(state->section);
    delete state;
}

HDC CZPLeadBitmap::GetImageDC()
{
    if (!IsAllocated())
        return nullptr;
    // A second call gets the same DC without a new copy, and the first release closes it for both
    // callers.
    if (m_imageDC)
        return m_imageDC->dc;
    LTBITMAP upright;
    if (LtCopyBitmap(&upright, &m_bitmap) != LT_SUCCESS || LtApplyOrientation(&upright) != LT_SUCCESS
        || LtColorResBitmap(&upright, 32, ORDER_BGR) != LT_SUCCESS)
        return nullptr;

    std::unique_ptr<ImageDC, ImageDCDeleter> state(new ImageDC);
    state->width = upright.Width;
    state->height = upright.Height;
    state->alpha = m_bitmap.BitsPerPixel == 32;
    BITMAPINFO info = gdi::TopDownDibInfo(upright.Width, upright.Height);
    void* bits = nullptr;
    state->section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!state->section || !bits)
        return nullptr;
    state->bits = static_cast<uint8_t*>(bits);
    // Sections hold premultiplied pixels; the picture keeps straight alpha.
    const size_t line = size_t(upright.Width) * 4;
    for (int32_t y = 0; y < upright.Height; ++y) {
        const uint8_t* in = upright.Data + size_t(upright.BytesPerLine) * y;
        uint8_t* out = state->bits + line * y;
        for (int32_t x = 0; x < upright.Width; ++x) {
            const unsigned a = state->alpha ? in[x * 4 + 3] : 255;
            // Rounded division: colour 200 at alpha 128 gives 25727 / 255 = 100, and the way back
            // gives 25564 / 128 = 199. At alpha 255 the value is unchanged.
            for (int ch = 0; ch < 3; ++ch)
                out[x * 4 + ch] = uint8_t((in[x * 4 + ch] * a + 127) / 255);
            out[x * 4 + 3] = uint8_t(a);
        }
    }
    state->dc = CreateCompatibleDC(nullptr);
    if (!state->dc)
        return nullptr;
    state->old = SelectObject(state->dc, state->section);
    m_imageDC = std::move(state);
    return m_imageDC->dc;
}

void CZPLeadBitmap::ReleaseImageDC(HDC dc)
{
    if (!m_imageDC || !dc || dc != m_imageDC->dc)
        return;
    // Taking the state out of the member frees the DC and section on every return below, even when
    // nothing is written back.
    std::unique_ptr<ImageDC, ImageDCDeleter> state = std::move(m_imageDC);
    // GDI may batch drawing calls, so they must finish before the section's memory is read
    // directly.
    GdiFlush();
    if (!IsAllocated())
        return;
    LTBITMAP drawn;
    if (LtCreateBitmap(&drawn, TYPE_CONV, state->width, state->height, 32, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
        return;
    const size_t line = size_t(state->width) * 4;
    for (int32_t y = 0; y < state->height; ++y) {
        const uint8_t* in = state->bits + line * y;
        uint8_t* out = drawn.Data + size_t(drawn.BytesPerLine) * y;
        for (int32_t x = 0; x < state->width; ++x) {
            const unsigned a = in[x * 4 + 3];
            for (int ch = 0; ch < 3; ++ch) {
                const unsigned c = in[x * 4 + ch];
                out[x * 4 + ch] = uint8_t(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a));
            }
            out[x * 4 + 3] = uint8_t(state->alpha ? a : 255);
        }
    }
    if (LtChangeBitmapViewPerspective(&drawn, m_bitmap.ViewPerspective) != LT_SUCCESS
        || LtColorResBitmap(&drawn, m_bitmap.BitsPerPixel, m_bitmap.Order) != LT_SUCCESS)
        return;
    // The stored layout is unchanged, so the drawing goes back into the same memory.
    if (drawn.Width != m_bitmap.Width || drawn.Height != m_bitmap.Height || drawn.Size != m_bitmap.Size
        || drawn.BytesPerLine != m_bitmap.BytesPerLine)
        return;
    // The copy takes Size bytes, so it relies on the layout comparison above.
    std::memcpy(m_bitmap.Data, drawn.Data, m_bitmap.Size);
    // The new 8-bit pixels are indexes into the palette made by the conversion, so the two must
    // move together.
    if (m_bitmap.BitsPerPixel == 8)
        m_bitmap.Palette = std::move(drawn.Palette);
}

} // namespace content
