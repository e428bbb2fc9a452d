#pragma once

// A 32-bit top-down pixel buffer (0xAARRGGBB words, bytes B, G, R, A), owned, or a view onto a
// rectangle of another surface's pixels. Everything the editor edits lives in one.

#include "imaging/PixelOps.h"
#include "win32/PixelMemory.h"
#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct LTBITMAP;
class IStream;
namespace Gdiplus {
class Bitmap;
class Image;
}

namespace editor {

// The overlap of two rectangles; empty (all zero) when they do not overlap.
RECT Intersection(const RECT& a, const RECT& b);

class CSurface {
public:
    using Storage = std::vector<uint8_t, win32::PixelAllocator<uint8_t>>;

    CSurface() = default;
    // Owned surface, zero-filled; empty (no pixels) when it cannot be allocated.
    CSurface(int width, int height);
    // View over foreign pixels; owns nothing and must not outlive them.
    CSurface(int width, int height, int stride, int byteLength, uint8_t* firstPixel);
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;
    virtual ~CSurface();

    bool Create(int width, int height);
    void Release();
    // Exchanges everything, pixels and device context included.
    void Swap(CSurface& other) noexcept;
    // Takes over a tightly packed pixel block (width × 4 bytes a row).
    static std::unique_ptr<CSurface> Adopt(Storage storage, int width, int height);
    static std::unique_ptr<CSurface> Adopt(imaging::PixelImage image);

    bool IsEmpty() const { return m_bits == nullptr; }
    bool IsView() const { return m_view; }
    // A device context over the pixels, made when first asked for.
    HDC GetDC();
    uint8_t* GetBits() const { return m_bits; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }
    int GetByteLength() const { return m_byteLength; }
    RECT GetRect() const { return { 0, 0, m_width, m_height }; }
    SIZE GetSize() const { return { m_width, m_height }; }
    imaging::PixelBuffer GetBuffer() const
    {
        return { reinterpret_cast<uint32_t*>(m_bits), m_width, m_height, m_stride };
    }

    uint32_t* GetRow(int y) const { return reinterpret_cast<uint32_t*>(m_bits + ptrdiff_t(y) * m_stride); }
    uint32_t* GetPixel(int x, int y) const { return GetRow(y) + x; }
    // A row outside the surface gives row 0.
    uint32_t* GetRowChecked(int y) const;
    // Null when x lies outside the surface.
    uint32_t* GetPixelChecked(int x, int y) const;

    void Fill(uint32_t value);
    void DrawCheckerboard(const RECT& rect);
    void DrawCheckerboard();

    static void BlendPixel(uint32_t* destination, uint32_t source);
    static uint32_t BlendSamples(
        uint32_t p1, uint32_t w1, uint32_t p2, uint32_t w2, uint32_t p3, uint32_t w3, uint32_t p4, uint32_t w4);
    uint32_t SampleBilinear(float x, float y) const;

    void StretchBlendBilinear(const CSurface& source, const RECT& rect);
    void StretchBlendNearest(const CSurface& source, const RECT& rect);
    void StretchBlend(const CSurface& source, const RECT& rect);
    void StretchBlendRegion(const CSurface& source, const RECT& sourceRect, const RECT& destinationRect);
    void BlendOver(const CSurface& source);
    // Copies the pixels onto a device context, stretched when the rectangle's size differs.
    void Draw(HDC dc, const RECT& rect);

    std::unique_ptr<CSurface> Clone() const;
    void CopyFrom(const CSurface& source);
    void CopyRectFrom(const CSurface& source, const RECT& rect);
    void PasteAt(const CSurface& source, POINT point);
    std::unique_ptr<CSurface> SubView(const RECT& rect) const;

    // The kit's bitmap record over a copy of the pixels (32 bits, BGR order, top-left).
    bool CopyToLeadBitmap(LTBITMAP* bitmap) const;

private:
    Storage m_storage;
    std::unique_ptr<uint32_t[]> m_image;
    uint8_t* m_bits { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    int m_stride { 0 };
    int m_byteLength { 0 };
    bool m_view { false };
    HDC m_dc { nullptr };
};

// A new surface of the kit bitmap's upright picture, or null. The bitmap's pixels are taken
// over without a copy when it is a 32-bit top-left bitmap of its own memory.
std::unique_ptr<CSurface> CreateSurfaceFromLeadBitmap(LTBITMAP* bitmap);
// Decodes an image file (the file's orientation applied; opaque where the file has no alpha).
std::unique_ptr<CSurface> CreateSurfaceFromFile(const std::u16string& path);
// A surface that takes over an image's pixels; null for an empty image.
std::unique_ptr<CSurface> CreateSurfaceFromImage(imaging::PixelImage image);
// A copy of a GDI+ image's pixels as 32-bit ARGB; null for a null or empty image or when its
// pixels cannot be read.
std::unique_ptr<CSurface> CreateSurfaceFromImage(Gdiplus::Image* image);
// Decodes the picture a stream holds; null when it holds none.
std::unique_ptr<CSurface> CreateSurfaceFromStream(IStream* stream);
// A 32-bit ARGB GDI+ bitmap with a copy of the pixels; null when it cannot be made.
std::unique_ptr<Gdiplus::Bitmap> ToGdiplusBitmap(const CSurface& surface);
// The pixels of an image of the asset package (non-premultiplied), or null when the entry is
// missing or no picture.
std::unique_ptr<CSurface> CreateSurfaceFromPackageImage(const std::u16string& path);

} // namespace editor
