/*
 * Wraps a canvas with its update rectangle, and a run of image rows, so that each can be painted
 * to a DC through the toolkit's painter. Both types keep the pointers they are given, so canvas,
 * bitmap and rows must still exist when a paint call comes.
 */
#include "content/bitmap/ZPImageEvents.h"

#include "ltdis.h"
#include "wingdi.h"

namespace content {

CAniGifData::CAniGifData(
    int frameIndex, LTBITMAP* canvas, LONG left, LONG top, LONG right, LONG bottom, HPALETTE palette, int firstFrame)
    : m_canvas(canvas)
    , m_update { left, top, right, bottom }
    , m_palette(palette)
    , m_firstFrame(firstFrame)
    , m_frameIndex(frameIndex)
{
}

int CAniGifData::Draw(HDC dc, const RECT* source, const RECT* dest, const RECT* destClip, DWORD rop)
{
    if (!m_canvas)
        return LTERR_NO_BITMAP;
    SetStretchBltMode(dc, COLORONCOLOR);
    // Smooth scaling, and the canvas's transparent parts show what is already there. The
    // painter's modes are process-wide, so they are put back afterwards.
    const uint32_t old
        = LtSetPaintMode(PAINT_RESIZE_MASK | PAINT_ALPHA_BLEND, PAINT_RESIZE_RESAMPLE | PAINT_ALPHA_BLEND);
    HPALETTE oldPalette = nullptr;
    if (m_palette) {
        // SelectPalette returns null on failure, and then there is nothing to put back.
        oldPalette = SelectPalette(dc, m_palette, TRUE);
        RealizePalette(dc);
    }
    const int r = LtPaintBitmap(dc, m_canvas, source, &m_update, dest, destClip, rop);
    if (oldPalette)
        SelectPalette(dc, oldPalette, TRUE);
    // Only the two settings changed above are restored; the rest of `old` is masked off.
    LtSetPaintMode(PAINT_RESIZE_MASK | PAINT_ALPHA_BLEND, old & (PAINT_RESIZE_MASK | PAINT_ALPHA_BLEND));
    return r;
}

RECT* CAniGifData::GetUpdateRect(RECT* out)
{
    if (out)
        *out = m_update;
    return out;
}

// -1 stands for no canvas, here and in GetHeight.
int CAniGifData::GetWidth()
{
    return m_canvas ? m_canvas->Width : -1;
}
int CAniGifData::GetHeight()
{
    return m_canvas ? m_canvas->Height : -1;
}

CFileReadCBData::CFileReadCBData(
    LTFILEINFO* info, LTBITMAP* bitmap, uint8_t* rows, uint32_t flags, int32_t firstRow, int32_t rowCount, void* user)
    : m_info(info)
    , m_bitmap(bitmap)
    , m_rows(rows)
    , m_flags(flags)
    , m_firstRow(firstRow)
    , m_rowCount(rowCount)
    , m_user(user)
{
}

int CFileReadCBData::PaintRows(
    HDC dc, const RECT* source, const RECT* sourceClip, const RECT* dest, const RECT* destClip, DWORD rop)
{
    // A negative count tells the painter that the rows run bottom up: 8 rows go in as -8.
    const int32_t count = (m_flags & FILEREAD_BOTTOMUP) ? -m_rowCount : m_rowCount;
    return LtPaintBitmapRows(dc, m_bitmap, source, sourceClip, dest, destClip, rop, m_rows, m_firstRow, count);
}

} // namespace content
