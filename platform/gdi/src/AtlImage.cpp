/*
 * Holds one bitmap per CImage and loads, saves and draws it through GDI. Load reads a file and
 * hands its bytes to LoadFromMemory, which decodes them to 32-bit rows from the top, creates a DIB
 * section and copies the rows in. The address of the top row and a signed pitch hide whether the
 * section is stored top-down or bottom-up. Drawing goes through one counted memory DC, so each
 * GetDC needs its ReleaseDC.
 */
#include "atlimage.h"

#include "gdi/Surface.h"
#include "winutf.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace gdi {

bool DecodeDIB(const BITMAPINFO* info, const void* bits, std::vector<uint32_t>& out, int& width, int& height);

namespace {

// Guards the loader list. LoadFromMemory keeps it locked while loaders run, so a loader must not
// call RegisterImageLoader: the mutex is not recursive.
std::mutex g_loadersLock;
std::vector<ImageLoader>& Loaders()
{
    // Built on the first call, so static initialisers elsewhere can register loaders whatever the
    // initialisation order. Callers hold g_loadersLock while they use the reference.
    static std::vector<ImageLoader> loaders;
    return loaders;
}

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos { 0 };
};

cairo_status_t ReadChunk(void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<Reader*>(closure);
    // A chunk is delivered whole or not at all: with 10 bytes left, a request for 16 fails and pos
    // does not move.
    if (r->pos + length > r->size)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

bool LoadPng(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, int& width, int& height, bool& hasAlpha)
{
    static constexpr uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (size < sizeof(signature) || std::memcmp(data, signature, sizeof(signature)) != 0)
        return false;
    Reader reader { data, size };
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadChunk, &reader);
    // On failure cairo returns an error surface, not null, so the status query and the destroy at
    // the end work either way.
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_surface_flush(s);
        width = cairo_image_surface_get_width(s);
        height = cairo_image_surface_get_height(s);
        hasAlpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
        int stride = cairo_image_surface_get_stride(s);
        const uint8_t* bits = cairo_image_surface_get_data(s);
        pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<ptrdiff_t>(y) * stride);
            // In cairo's RGB24 format the top byte is undefined, so it is set to 255 here.
            for (int x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = hasAlpha ? row[x] : (row[x] | 0xFF000000u);
        }
    }
    cairo_surface_destroy(s);
    return ok;
}

bool LoadBmp(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, int& width, int& height, bool& hasAlpha)
{
    if (size < 14 + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M')
        return false;
    // Little-endian file offset of the pixels: hex bytes 36 00 00 00 give 54, the two headers
    // without a palette.
    uint32_t offBits = data[10] | (data[11] << 8) | (data[12] << 16) | (static_cast<uint32_t>(data[13]) << 24);
    if (offBits < 14 + sizeof(BITMAPINFOHEADER) || offBits >= size)
        return false;
    // The info header starts at byte 14 and may be misaligned, so it is copied, with any palette,
    // into 32-bit words. Offset 54 leaves 40 bytes: 43 / 4 + 1 = 11 words, the last one zero.
    std::vector<uint32_t> info((offBits - 14 + 3) / 4 + 1, 0);
    std::memcpy(info.data(), data + 14, offBits - 14);
    const auto* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, 12
    // bytes.
    uint64_t stride
        = ((static_cast<uint64_t>(std::max<LONG>(bi->bmiHeader.biWidth, 0)) * bi->bmiHeader.biBitCount + 31) / 32) * 4;
    // DecodeDIB is given no buffer length, so the rows must be known to fit in the file before it
    // runs.
    if (offBits + stride * static_cast<uint64_t>(std::abs(bi->bmiHeader.biHeight)) > size)
        return false;
    std::vector<uint8_t> bits(data + offBits, data + size);
    if (!DecodeDIB(bi, bits.data(), pixels, width, height))
        return false;
    hasAlpha = false;
    for (auto& p : pixels)
        p |= 0xFF000000u;
    return true;
}

} // namespace

void RegisterImageLoader(ImageLoader loader)
{
    std::lock_guard guard(g_loadersLock);
    Loaders().push_back(loader);
}

} // namespace gdi

namespace ATL {

CImage::~CImage()
{
    Destroy();
}

// Accepts DIB sections; for other bitmaps GetObjectW returns a smaller size and the members stay
// as they were. m_bitmap is overwritten without being deleted, so callers run Destroy first.
bool CImage::Adopt(HBITMAP bitmap)
{
    DIBSECTION ds {};
    if (!bitmap || GetObjectW(bitmap, sizeof(ds), &ds) != sizeof(DIBSECTION))
        return false;
    m_bitmap = bitmap;
    m_width = ds.dsBm.bmWidth;
    m_height = ds.dsBm.bmHeight;
    m_bpp = ds.dsBm.bmBitsPixel;
    int stride = ds.dsBm.bmWidthBytes;
    bool topDown = ds.dsBmih.biHeight < 0;
    auto* base = static_cast<uint8_t*>(ds.dsBm.bmBits);
    m_pitch = topDown ? stride : -stride;
    // Row y is at m_top + y * m_pitch in both layouts. Bottom-up with 3 rows of 8 bytes, the top
    // row is at base + 16 and the pitch is -8.
    m_top = topDown ? base : base + static_cast<size_t>(m_height - 1) * stride;
    return true;
}

BOOL CImage::Create(int width, int height, int bpp, DWORD flags)
{
    Destroy();
    if (width <= 0 || height == 0 || (bpp != 24 && bpp != 32))
        return FALSE;
    BITMAPINFO bi {};
    // A negative height asks for a top-down picture, as with a BITMAPINFOHEADER.
    bi.bmiHeader = { sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm)
        return FALSE;
    Adopt(bm);
    // From here on the height is a row count; the sign that asked for top-down is dropped.
    m_height = std::abs(height);
    m_hasAlpha = bpp == 32 && (flags & createAlphaChannel);
    return TRUE;
}

// Leaves an empty image that can be filled again. The transparent colour is cleared too, so it has
// to be set after a load, not before.
void CImage::Destroy()
{
    // GDI does not delete a bitmap that is selected into a DC, so the DC goes first.
    if (m_dc) {
        SelectObject(m_dc, m_oldBitmap);
        DeleteDC(m_dc);
        m_dc = nullptr;
        m_dcUses = 0;
    }
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_width = m_height = m_bpp = m_pitch = 0;
    m_top = nullptr;
    m_hasAlpha = false;
    m_transparent = CLR_INVALID;
}

// The image owns the handle afterwards and Destroy deletes it. m_hasAlpha stays false, so Draw
// ignores the fourth byte of an attached bitmap.
void CImage::Attach(HBITMAP bitmap)
{
    Destroy();
    if (!Adopt(bitmap)) {
        // A device bitmap: keep the handle; there are no bits to hand out.
        BITMAP bm {};
        if (bitmap && GetObjectW(bitmap, sizeof(bm), &bm)) {
            m_bitmap = bitmap;
            m_width = bm.bmWidth;
            m_height = bm.bmHeight;
            m_bpp = bm.bmBitsPixel;
        }
    }
}

// Hands the bitmap to the caller, who must delete it. An HDC still held from GetDC is invalid
// afterwards, whatever its use count.
HBITMAP CImage::Detach()
{
    if (m_dc) {
        SelectObject(m_dc, m_oldBitmap);
        DeleteDC(m_dc);
        m_dc = nullptr;
        m_dcUses = 0;
    }
    HBITMAP bm = m_bitmap;
    m_bitmap = nullptr;
    m_width = m_height = m_bpp = m_pitch = 0;
    m_top = nullptr;
    return bm;
}

// The present picture is dropped before decoding, so a failed load leaves the image empty, and
// data must not point into this image's own bits.
HRESULT CImage::LoadFromMemory(const void* data, size_t size)
{
    Destroy();
    if (!data || size == 0)
        return E_FAIL;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    bool alpha = false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool ok = gdi::LoadPng(bytes, size, pixels, width, height, alpha)
        || gdi::LoadBmp(bytes, size, pixels, width, height, alpha);
    if (!ok) {
        std::lock_guard guard(gdi::g_loadersLock);
        for (auto loader : gdi::Loaders())
            if (loader(bytes, size, pixels, width, height, alpha)) {
                ok = true;
                break;
            }
    }
    // Registered loaders are held to this too: the copy below reads width * 4 bytes for each row.
    if (!ok || width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height)
        return E_FAIL;
    if (!Create(width, height, 32, alpha ? createAlphaChannel : 0))
        return E_OUTOFMEMORY;
    // Create got a positive height, which means bottom-up storage, so the rows are placed one at a
    // time with the signed pitch.
    for (int y = 0; y < height; ++y)
        std::memcpy(m_top + static_cast<ptrdiff_t>(y) * m_pitch, &pixels[static_cast<size_t>(y) * width],
            static_cast<size_t>(width) * 4);
    return S_OK;
}

// A null name keeps the present picture; a file that cannot be opened clears it, and so does an
// empty one, through LoadFromMemory.
HRESULT CImage::Load(LPCWSTR fileName)
{
    if (!fileName)
        return E_POINTER;
    std::string path = win32::ToUtf8(fileName);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Destroy();
        return E_FAIL;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromMemory(bytes.data(), bytes.size());
}

HRESULT CImage::Save(LPCWSTR fileName) const
{
    if (!fileName || IsNull())
        return E_FAIL;
    std::string path = win32::ToUtf8(fileName);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (m_bpp == 32 && !m_hasAlpha) {
        // Without an alpha channel the fourth byte means nothing: write the picture opaque.
        std::vector<uint32_t> opaque(static_cast<size_t>(m_width) * m_height);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                opaque[static_cast<size_t>(y) * m_width + x]
                    = reinterpret_cast<const uint32_t*>(m_top + static_cast<ptrdiff_t>(y) * m_pitch)[x] | 0xFF000000u;
        gdi::SurfaceView view { reinterpret_cast<uint8_t*>(opaque.data()), m_width * 4, m_width, m_height };
        return gdi::WriteSurfacePng(view, path) ? S_OK : E_FAIL;
    }
    return gdi::WriteBitmapPng(m_bitmap, path) ? S_OK : E_FAIL;
}

COLORREF CImage::SetTransparentColor(COLORREF color)
{
    COLORREF old = m_transparent;
    m_transparent = color;
    return old;
}

// Builds and deletes a DC for each call unless one is already held; a GetDC kept around a loop
// avoids that.
COLORREF CImage::GetPixel(int x, int y) const
{
    HDC dc = GetDC();
    COLORREF c = ::GetPixel(dc, x, y);
    ReleaseDC();
    return c;
}

void CImage::SetPixel(int x, int y, COLORREF color)
{
    HDC dc = GetDC();
    ::SetPixel(dc, x, y, color);
    ReleaseDC();
}

HDC CImage::GetDC() const
{
    if (!m_bitmap)
        return nullptr;
    if (!m_dc) {
        m_dc = CreateCompatibleDC(nullptr);
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
    }
    ++m_dcUses;
    return m_dc;
}

// After two GetDC calls the first release only lowers the count to 1; the second reaches 0 and
// deletes the DC.
void CImage::ReleaseDC() const
{
    if (!m_dc || --m_dcUses > 0)
        return;
    SelectObject(m_dc, m_oldBitmap);
    DeleteDC(m_dc);
    m_dc = nullptr;
    m_dcUses = 0;
}

BOOL CImage::Draw(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc) const
{
    if (IsNull() || !dest)
        return FALSE;
    // Per-pixel alpha wins over a transparent colour; the colour counts only for pictures without
    // alpha.
    if (m_hasAlpha)
        return AlphaBlend(dest, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, 0xFF, AC_SRC_OVER);
    if (m_transparent != CLR_INVALID)
        return TransparentBlt(dest, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, m_transparent);
    return StretchBlt(dest, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, SRCCOPY);
}

BOOL CImage::Draw(HDC dest, int x, int y) const
{
    return Draw(dest, x, y, m_width, m_height, 0, 0, m_width, m_height);
}

BOOL CImage::Draw(HDC dest, int x, int y, int width, int height) const
{
    return Draw(dest, x, y, width, height, 0, 0, m_width, m_height);
}

BOOL CImage::Draw(HDC dest, const RECT& r) const
{
    return Draw(dest, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, m_width, m_height);
}

// Swapped edges give negative sizes: StretchBlt mirrors the picture, while AlphaBlend and
// TransparentBlt refuse it.
BOOL CImage::Draw(HDC dest, const RECT& d, const RECT& s) const
{
    return Draw(
        dest, d.left, d.top, d.right - d.left, d.bottom - d.top, s.left, s.top, s.right - s.left, s.bottom - s.top);
}

BOOL CImage::AlphaBlend(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
    BYTE alpha, BYTE op) const
{
    if (IsNull())
        return FALSE;
    // Without AC_SRC_ALPHA the fourth byte is ignored and the constant alpha alone sets the
    // strength.
    BLENDFUNCTION bf { op, 0, alpha, static_cast<BYTE>(m_hasAlpha ? AC_SRC_ALPHA : 0) };
    HDC src = GetDC();
    BOOL ok = ::AlphaBlend(dest, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, bf);
    ReleaseDC();
    return ok;
}

BOOL CImage::AlphaBlend(HDC dest, int x, int y, BYTE alpha, BYTE op) const
{
    return AlphaBlend(dest, x, y, m_width, m_height, 0, 0, m_width, m_height, alpha, op);
}

BOOL CImage::BitBlt(HDC dest, int xDest, int yDest, int width, int height, int xSrc, int ySrc, DWORD rop) const
{
    if (IsNull())
        return FALSE;
    HDC src = GetDC();
    BOOL ok = ::BitBlt(dest, xDest, yDest, width, height, src, xSrc, ySrc, rop);
    ReleaseDC();
    return ok;
}

BOOL CImage::BitBlt(HDC dest, int x, int y, DWORD rop) const
{
    return BitBlt(dest, x, y, m_width, m_height, 0, 0, rop);
}

BOOL CImage::StretchBlt(
    HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop) const
{
    if (IsNull())
        return FALSE;
    HDC src = GetDC();
    BOOL ok = ::StretchBlt(dest, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, rop);
    ReleaseDC();
    return ok;
}

BOOL CImage::StretchBlt(HDC dest, int x, int y, int width, int height, DWORD rop) const
{
    return StretchBlt(dest, x, y, width, height, 0, 0, m_width, m_height, rop);
}

BOOL CImage::TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
    int hSrc, UINT transparent) const
{
    if (IsNull())
        return FALSE;
    // CLR_INVALID as an argument selects the colour from SetTransparentColor.
    if (transparent == CLR_INVALID)
        transparent = m_transparent;
    HDC src = GetDC();
    BOOL ok = ::TransparentBlt(dest, xDest, yDest, wDest, hDest, src, xSrc, ySrc, wSrc, hSrc, transparent);
    ReleaseDC();
    return ok;
}

BOOL CImage::TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, UINT transparent) const
{
    return TransparentBlt(dest, xDest, yDest, wDest, hDest, 0, 0, m_width, m_height, transparent);
}

} // namespace ATL
