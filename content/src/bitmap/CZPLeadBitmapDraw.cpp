#include "content/bitmap/CZPLeadBitmap.h"

#include "ltdis.h"

#include "wingdi.h"

#include <algorithm>
#include <mutex>

// Painting goes through the kit's painter, which draws the picture as shown (any
// orientation) with the source and destination rectangles and clips. Transparent pictures
// are blended over what the DC holds, or painted from the matte copy when one was made.

namespace content {

namespace {

// The painter's mode is process-wide: one Draw at a time sets, uses and restores it.
std::mutex& PaintModeLock()
{
    static std::mutex lock;
    return lock;
}

// A cheap stamp of the pixels: sizes, memory and a spread of sampled bytes. It changes when
// the picture is replaced or edited, so a matte copy of an older picture is not shown.
uint64_t PixelStamp(const LTBITMAP& b)
{
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * kPrime; };
    mix(uint64_t(b.Width));
    mix(uint64_t(b.Height));
    mix(uint64_t(b.BitsPerPixel));
    mix(uint64_t(b.Order));
    mix(uint64_t(reinterpret_cast<uintptr_t>(b.Data)));
    if (b.Data && b.Size > 0) {
        constexpr size_t kSamples = 1024;
        for (size_t i = 0; i < kSamples; ++i)
            mix(b.Data[(b.Size - 1) * i / (kSamples - 1)]);
    }
    return h;
}

// Flattens a pixel with straight alpha over colour c (both 0xAARRGGBB / 0x00RRGGBB).
uint32_t OverColour(uint32_t p, uint32_t c)
{
    const uint32_t a = p >> 24;
    if (a == 0)
        return c;
    const uint32_t redBlue = ((c & 0xFF00FF) + ((a * ((p & 0xFF00FF) - (c & 0xFF00FF))) >> 8)) & 0xFF00FF;
    const uint32_t green = ((c & 0xFF00) + ((((p & 0xFF00) - (c & 0xFF00)) * a) >> 8)) & 0xFF00;
    return redBlue + green;
}

bool SourceOnPicture(const RECT* source, int width, int height)
{
    return !source
        || (source->left >= 0 && source->top >= 0 && source->right <= width && source->bottom <= height
            && source->right > source->left && source->bottom > source->top);
}

} // namespace

HPALETTE CZPLeadBitmap::CreatePaintPalette(HDC dc)
{
    if (!IsAllocated())
        return nullptr;
    if (!m_palette)
        m_palette = LtCreatePaintPalette(dc, &m_bitmap);
    return m_palette;
}

bool CZPLeadBitmap::MatteIsCurrent() const
{
    return !m_matte.empty() && m_matteStamp == PixelStamp(m_bitmap)
        && m_matte.size() == size_t(m_bitmap.Width) * size_t(m_bitmap.Height);
}

bool CZPLeadBitmap::BuildMatte(DWORD rgb)
{
    LTBITMAP pixels;
    if (LtCopyBitmap(&pixels, &m_bitmap) != LT_SUCCESS || LtColorResBitmap(&pixels, 32, ORDER_BGR) != LT_SUCCESS)
        return false;
    // Stored order, like the picture: Draw gives it the orientation in use.
    const size_t w = size_t(pixels.Width), h = size_t(pixels.Height);
    m_matte.resize(w * h);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = pixels.Data + size_t(pixels.BytesPerLine) * y;
        uint32_t* out = m_matte.data() + w * y;
        for (size_t x = 0; x < w; ++x) {
            const uint8_t* p = row + x * 4;
            const uint32_t argb = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            out[x] = OverColour(argb, rgb & 0xFFFFFF);
        }
    }
    m_matteColour = rgb;
    m_matteStamp = PixelStamp(m_bitmap);
    return true;
}

void CZPLeadBitmap::SetMatteColour(DWORD rgb)
{
    if (!m_hasAlpha || !IsAllocated())
        return;
    if (!BuildMatte(rgb))
        m_matte.clear();
}

BOOL CZPLeadBitmap::HasMatteCopy()
{
    return m_matte.empty() ? 0 : 1;
}

BOOL CZPLeadBitmap::Draw(
    HDC dc, const RECT* source, const RECT* sourceClip, const RECT* dest, const RECT* destClip, int quality)
{
    if (!dc || !dest || !IsAllocated() || !SourceOnPicture(source, GetWidth(), GetHeight()))
        return 0;
    // The matte copy follows the picture: a replaced or edited one gets a fresh copy.
    const bool composite = m_hasAlpha && m_info.Format != FILE_BMP;
    if (composite && !m_matte.empty() && !MatteIsCurrent() && !BuildMatte(m_matteColour))
        m_matte.clear();

    std::lock_guard<std::mutex> paintLock(PaintModeLock());
    const uint32_t savedMode = LtGetPaintMode();
    SetStretchBltMode(dc, COLORONCOLOR);
    LtSetPaintMode(PAINT_RESIZE_MASK | PAINT_ALPHA_BLEND, uint32_t(quality) & PAINT_RESIZE_MASK);
    // Surfaces here are true colour, so the kit makes no palette; one made elsewhere is used.
    HPALETTE oldPalette = nullptr;
    if (!m_palette) {
        CreatePaintPalette(dc);
    } else {
        oldPalette = SelectPalette(dc, m_palette, FALSE);
        RealizePalette(dc);
    }

    int r;
    if (composite && !m_matte.empty()) {
        LTBITMAP matte;
        r = LtCreateBitmap(&matte, TYPE_USER, m_bitmap.Width, m_bitmap.Height, 32, ORDER_BGR, nullptr,
            m_bitmap.ViewPerspective, reinterpret_cast<uint8_t*>(m_matte.data()), m_matte.size() * 4);
        if (r == LT_SUCCESS)
            r = LtPaintBitmap(dc, &matte, source, sourceClip, dest, destClip, SRCCOPY);
    } else {
        if (composite)
            LtSetPaintMode(PAINT_ALPHA_BLEND, PAINT_ALPHA_BLEND);
        r = LtPaintBitmap(dc, &m_bitmap, source, sourceClip, dest, destClip, SRCCOPY);
    }
    if (oldPalette)
        SelectPalette(dc, oldPalette, FALSE);
    LtSetPaintMode(~0u, savedMode);
    return r == LT_SUCCESS ? 1 : 0;
}

} // namespace content
