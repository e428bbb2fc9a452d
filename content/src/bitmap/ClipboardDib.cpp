/*
 * Turns a bitmap handle into one movable global block that holds the header, the colour table if
 * there is one, and the pixel rows. The sizes are worked out first in 64 bits, then the block is
 * allocated and locked, and GetDIBits writes straight into it through a temporary memory DC. A
 * failure after the allocation frees the block, so the caller gets a complete DIB or null.
 */
#include "bitmap/ClipboardDib.h"

#include "wingdi.h"
#include "winmem.h"

#include <cstring>

namespace content {

namespace {

// Largest block handed to the clipboard.
constexpr uint64_t kMaxDibBytes = uint64_t(1) << 31;

// Holds a memory DC for one call and deletes it on each way out; copying is off so that it is not
// deleted twice.
class ScreenDC {
public:
    ScreenDC()
        : m_dc(CreateCompatibleDC(nullptr))
    {
    }
    ~ScreenDC()
    {
        if (m_dc)
            DeleteDC(m_dc);
    }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

} // namespace

HGLOBAL CreatePackedDIB(HBITMAP bitmap, DWORD compression)
{
    if (!bitmap || compression == BI_BITFIELDS)
        return nullptr;
    BITMAP bm {};
    if (GetObjectW(bitmap, sizeof(bm), &bm) != int(sizeof(bm)) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;

    BITMAPINFOHEADER header {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight; // bottom-up rows
    header.biPlanes = 1;
    header.biBitCount = WORD(bm.bmPlanes * bm.bmBitsPixel);
    header.biCompression = compression;
    const uint64_t colours = header.biBitCount <= 8 ? (uint64_t(1) << header.biBitCount) : 0;
    // Rows are padded to whole 32-bit units: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 units, so 32 bytes.
    const uint64_t line = ((uint64_t(bm.bmWidth) * header.biBitCount + 31) / 32) * 4;
    uint64_t image = line * uint64_t(bm.bmHeight);
    // Compressed rows can come out longer than plain ones, so half as much again is reserved.
    if (compression != BI_RGB)
        image = image * 3 / 2;
    const uint64_t total = sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD) + image;
    if (header.biBitCount == 0 || image == 0 || total > kMaxDibBytes)
        return nullptr;
    header.biSizeImage = DWORD(image);

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(total));
    if (!block)
        return nullptr;
    auto* base = static_cast<uint8_t*>(GlobalLock(block));
    if (!base) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(base, &header, sizeof(header));
    ScreenDC screen;
    // GetDIBits fills the header (and the colour table behind it) as it reads the rows.
    auto* info = reinterpret_cast<BITMAPINFO*>(base);
    uint8_t* bits = base + sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD);
    const int lines
        = screen.get() ? GetDIBits(screen.get(), bitmap, 0, UINT(bm.bmHeight), bits, info, DIB_RGB_COLORS) : 0;
    // The system may leave the size 0, and must not claim more than the block holds.
    if (info->bmiHeader.biSizeImage == 0 || info->bmiHeader.biSizeImage > image)
        info->bmiHeader.biSizeImage = DWORD(image);
    GlobalUnlock(block);
    // A missing DC counts as 0 lines, so it ends here as well.
    if (lines != bm.bmHeight) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

} // namespace content
