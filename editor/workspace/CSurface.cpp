/*
 * Stores 32-bit pixels with alpha in the top byte and fills, blends, scales, copies and converts
 * them. m_bits points at the pixels, which live in m_storage, in m_image or, for a view, in memory
 * owned elsewhere; null means an empty surface. Drawing code goes row by row through GetRow, since
 * a view's stride can be larger than its width. Scaling a region makes a view of each rectangle
 * and runs the whole-surface routines on those. The free functions exchange pixels with LEADTOOLS
 * bitmaps, GDI+ images, files and streams.
 */
#include "workspace/CSurface.h"

#include "gdi/Surface.h"
#include "gdiplus.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "objidl.h"
#include "wingdi.h"
#include "winrect.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace editor {

namespace {

constexpr uint32_t kCheckerLight = 0xFFFFFFFFu;
constexpr uint32_t kCheckerDark = 0xFFBFBFBFu;

bool IsEmptyRect(const RECT& r)
{
    return IsRectEmpty(&r);
}

} // namespace

RECT Intersection(const RECT& a, const RECT& b)
{
    // IntersectRect sets the result to all zeros when the rectangles don't overlap.
    RECT r {};
    IntersectRect(&r, &a, &b);
    return r;
}

CSurface::CSurface(int width, int height)
{
    Create(width, height);
}

// Makes a view: it uses the given pixels without owning them, so that memory must outlive it.
CSurface::CSurface(int width, int height, int stride, int byteLength, uint8_t* firstPixel)
    : m_bits(firstPixel)
    , m_width(std::abs(width))
    , m_height(std::abs(height))
    , m_stride(stride)
    , m_byteLength(byteLength)
    , m_view(true)
{
}

CSurface::~CSurface()
{
    if (m_dc)
        DeleteDC(m_dc);
}

bool CSurface::Create(int width, int height)
{
    Release();
    width = std::abs(width);
    height = std::abs(height);
    // Computed in 64 bits: 40000 × 40000 pixels need 6.4 billion bytes, more than an int can hold.
    const int64_t bytes = int64_t(width) * height * 4;
    if (width == 0 || height == 0 || int64_t(width) * height > LtGetMaxPixels())
        return false;
    try {
        // The members are set only after this succeeds, so a failed allocation leaves no size
        // without pixels.
        m_storage.resize(size_t(bytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!win32::PixelsComeCleared(size_t(bytes)))
        std::memset(m_storage.data(), 0, size_t(bytes));
    m_bits = m_storage.data();
    m_width = width;
    m_height = height;
    m_stride = width * 4;
    // Capped at INT32_MAX, so for larger surfaces this is less than the real size.
    m_byteLength = int(std::min<int64_t>(bytes, INT32_MAX));
    m_view = false;
    return true;
}

void CSurface::Release()
{
    // A view has no pixels of its own to free and keeps pointing where it did.
    if (m_view)
        return;
    // The DC draws into these pixels, so it goes before they do.
    if (m_dc) {
        DeleteDC(m_dc);
        m_dc = nullptr;
    }
    // The old memory moves into the temporary, which frees it at the end of this statement.
    Storage().swap(m_storage);
    m_image.reset();
    m_bits = nullptr;
    m_width = m_height = m_stride = m_byteLength = 0;
}

// The DC moves along with the pixels it was created for, and m_bits stays valid because the
// buffers change owner without moving.
void CSurface::Swap(CSurface& other) noexcept
{
    std::swap(m_storage, other.m_storage);
    std::swap(m_image, other.m_image);
    std::swap(m_bits, other.m_bits);
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_stride, other.m_stride);
    std::swap(m_byteLength, other.m_byteLength);
    std::swap(m_view, other.m_view);
    std::swap(m_dc, other.m_dc);
}

// Takes over tightly packed rows without copying. Storage smaller than width × height × 4 bytes is
// refused; a larger one is accepted.
std::unique_ptr<CSurface> CSurface::Adopt(Storage storage, int width, int height)
{
    if (width <= 0 || height <= 0 || storage.size() < size_t(width) * size_t(height) * 4)
        return nullptr;
    auto surface = std::make_unique<CSurface>();
    surface->m_storage = std::move(storage);
    surface->m_bits = surface->m_storage.data();
    surface->m_width = width;
    surface->m_height = height;
    surface->m_stride = width * 4;
    surface->m_byteLength = int(std::min<int64_t>(int64_t(width) * height * 4, INT32_MAX));
    return surface;
}

// Takes over the image's pixel buffer in the same way. Its length can't be checked here, so the
// buffer must hold width × height pixels.
std::unique_ptr<CSurface> CSurface::Adopt(imaging::PixelImage image)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0)
        return nullptr;
    auto surface = std::make_unique<CSurface>();
    surface->m_width = image.width;
    surface->m_height = image.height;
    surface->m_stride = image.width * 4;
    surface->m_byteLength = int(std::min<int64_t>(int64_t(image.width) * image.height * 4, INT32_MAX));
    surface->m_image = std::move(image.pixels);
    surface->m_bits = reinterpret_cast<uint8_t*>(surface->m_image.get());
    return surface;
}

// Created on first use and kept. The surface owns it and deletes it, so callers must not.
HDC CSurface::GetDC()
{
    if (!m_dc && m_bits)
        m_dc = gdi::CreateSurfaceDC(m_bits, m_width, m_height, m_stride);
    return m_dc;
}

// A row outside the surface falls back to row 0. The surface must have pixels.
uint32_t* CSurface::GetRowChecked(int y) const
{
    if (y < 0 || y >= m_height)
        y = 0;
    return GetRow(y);
}

// The two coordinates are treated differently: x out of range gives null, while y out of range
// gives the pixel in row 0. So (5, -1) returns the pixel at (5, 0).
uint32_t* CSurface::GetPixelChecked(int x, int y) const
{
    if (!m_bits || x < 0 || x >= m_width)
        return nullptr;
    return GetRowChecked(y) + x;
}

void CSurface::Fill(uint32_t value)
{
    if (!m_bits)
        return;
    for (int y = 0; y < m_height; ++y)
        std::fill_n(GetRow(y), m_width, value);
}

// Draws squares of 8 × 8 pixels. The pattern is counted from the surface's corner, not the
// rectangle's, so areas drawn separately join up. Pixel (0, 0) is dark and (8, 0) light.
void CSurface::DrawCheckerboard(const RECT& rect)
{
    if (!m_bits)
        return;
    const RECT r = Intersection(rect, GetRect());
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = GetRow(y);
        for (int x = r.left; x < r.right; ++x)
            row[x] = ((x >> 3) & 1) != ((y >> 3) & 1) ? kCheckerLight : kCheckerDark;
    }
}

void CSurface::DrawCheckerboard()
{
    DrawCheckerboard(GetRect());
}

// Blends one source pixel with straight, not premultiplied, alpha over the destination. An opaque
// source simply replaces it.
void CSurface::BlendPixel(uint32_t* destination, uint32_t source)
{
    const uint32_t a = source >> 24;
    if (a == 255) {
        *destination = source;
        return;
    }
    const uint32_t dst = *destination;
    const uint32_t dstAlpha = dst >> 24;
    if (dstAlpha == 255) {
        // Over an opaque pixel the colours mix by the source's alpha and the pixel stays opaque.
        const uint32_t dstRB = dst & 0x00FF00FFu, srcRB = source & 0x00FF00FFu;
        const uint32_t dstG = dst & 0x0000FF00u, srcG = source & 0x0000FF00u;
        // Red and blue are mixed in one multiplication, as they sit 16 bits apart. Negative
        // differences wrap around in unsigned arithmetic, and the mask removes what spills between
        // the channels. 255 over 0 at alpha 128 gives 255 × 128 >> 8 = 127.
        const uint32_t rb = (dstRB + (((srcRB - dstRB) * a) >> 8)) & 0x00FF00FFu;
        const uint32_t g = (dstG + (((srcG - dstG) * a) >> 8)) & 0x0000FF00u;
        *destination = 0xFF000000u | rb | g;
        return;
    }
    // Over a pixel that is itself see-through (a flattened canvas starts fully transparent), each
    // colour counts by how much of it shows, and the result is as opaque as both together.
    const uint32_t srcWeight = a * 255, dstWeight = dstAlpha * (255 - a);
    // With both alphas at 128 the weights are 32640 and 16256, together 48896, so the resulting
    // alpha is 192. A source channel of 255 over 0 becomes 170.
    const uint32_t total = srcWeight + dstWeight; // the result's alpha × 255
    // Both pixels are fully transparent; leaving here also avoids dividing by 0 below.
    if (total == 0)
        return;
    auto mix = [&](int shift) {
        const uint32_t s = (source >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        return ((s * srcWeight + d * dstWeight + total / 2) / total) << shift;
    };
    *destination = ((total + 127) / 255) << 24 | mix(16) | mix(8) | mix(0);
}

// Averages four pixels whose weights add up to 65536. Colours are also weighted by alpha, so
// transparent neighbours don't tint the result: an opaque red pixel at weight 32768 among
// transparent ones gives alpha 128 with red still 255.
uint32_t CSurface::BlendSamples(
    uint32_t p1, uint32_t w1, uint32_t p2, uint32_t w2, uint32_t p3, uint32_t w3, uint32_t p4, uint32_t w4)
{
    const uint32_t p[4] = { p1, p2, p3, p4 };
    const uint32_t w[4] = { w1, w2, w3, w4 };
    uint32_t t = 0;
    for (int i = 0; i < 4; ++i)
        t += w[i] * (p[i] >> 24);
    const uint32_t alpha = (t + 0x8000) >> 16;
    // Nothing visible remains. Past this point t is above 0, so the division below is valid.
    if (alpha == 0)
        return 0x00FFFFFFu;
    uint32_t out = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sum = 0;
        // With weights adding up to 65536 the sum is at most 65536 × 255 × 255 = 4261478400, which
        // just fits in 32 bits. Larger weights would overflow.
        for (int i = 0; i < 4; ++i)
            sum += w[i] * (p[i] >> 24) * ((p[i] >> shift) & 0xFF);
        out |= (sum / t) << shift;
    }
    return out;
}

// Treats the surface as a repeating tile and mixes the four pixels around the position. The
// fractions are in 1/256: x = 2.25 gives fx = 64, so column 2 weighs 192 and column 3 weighs 64.
uint32_t CSurface::SampleBilinear(float x, float y) const
{
    if (!m_bits)
        return 0;
    int xi = int(std::floor(x)), yi = int(std::floor(y));
    const uint32_t fx = uint32_t(int((x - float(xi)) * 256)), fy = uint32_t(int((y - float(yi)) * 256));
    // Maps an index outside the tile back into it: for n = 4, -1 becomes 3 and 4 becomes 0.
    auto wrap = [](int i, int n) {
        if (i < 0)
            return n + (i + 1) % n - 1;
        if (i > n - 1)
            return i % n;
        return i;
    };
    xi = wrap(xi, m_width);
    yi = wrap(yi, m_height);
    // The neighbour of the last column is the first one, and likewise for rows.
    const int xn = xi + 1 == m_width ? 0 : xi + 1;
    const int yn = yi + 1 == m_height ? 0 : yi + 1;
    return BlendSamples(*GetPixel(xi, yi), (256 - fx) * (256 - fy), *GetPixel(xn, yi), fx * (256 - fy),
        *GetPixel(xi, yn), (256 - fx) * fy, *GetPixel(xn, yn), fx * fy);
}

void CSurface::StretchBlendBilinear(const CSurface& source, const RECT& rect)
{
    if (!m_bits || !source.m_bits)
        return;
    // Only the area drawn is clipped. The scale still comes from the full sizes, so a partial
    // redraw matches a complete one.
    const RECT r = Intersection(rect, GetRect());
    // A destination one pixel wide (or high) samples the source's first column (row).
    const double sx = m_width > 1 ? double(source.m_width - 1) / (m_width - 1) : 0.0;
    // Dividing by size minus one maps the last row onto the source's last row: from 100 rows to 50
    // the factor is 99 / 49, and row 49 samples row 99.
    const double sy = m_height > 1 ? double(source.m_height - 1) / (m_height - 1) : 0.0;
    for (int i = r.top; i < r.bottom; ++i) {
        uint32_t* row = GetRow(i);
        for (int j = r.left; j < r.right; ++j)
            BlendPixel(row + j, source.SampleBilinear(float(sx * j), float(sy * i)));
    }
}

void CSurface::StretchBlendNearest(const CSurface& source, const RECT& rect)
{
    if (!m_bits || !source.m_bits)
        return;
    const RECT r = Intersection(rect, GetRect());
    for (int i = r.top; i < r.bottom; ++i) {
        uint32_t* row = GetRow(i);
        // Rounds down, so the index stays below the source height: from 4 rows to 8, row 5 reads
        // row 2. The product is 64-bit so that large sizes can't overflow.
        const uint32_t* src = source.GetRow(int(int64_t(i) * source.m_height / m_height));
        for (int j = r.left; j < r.right; ++j)
            BlendPixel(row + j, src[int64_t(j) * source.m_width / m_width]);
    }
}

void CSurface::StretchBlend(const CSurface& source, const RECT& rect)
{
    // Averages only when both dimensions shrink. At equal size the nearest method maps pixels one
    // to one, and when enlarging it repeats them unblurred.
    if (m_width < source.m_width && m_height < source.m_height)
        StretchBlendBilinear(source, rect);
    else
        StretchBlendNearest(source, rect);
}

// Clips each rectangle to its own surface, then stretches what is left of the source over what is
// left of the destination.
void CSurface::StretchBlendRegion(const CSurface& source, const RECT& sourceRect, const RECT& destinationRect)
{
    const RECT s = Intersection(sourceRect, source.GetRect());
    if (IsEmptyRect(s))
        return;
    const RECT d = Intersection(destinationRect, GetRect());
    if (IsEmptyRect(d))
        return;
    // The target view shares this surface's pixels, so blending into it changes them directly. The
    // views make the region sizes the full sizes on which StretchBlend bases its scale.
    std::unique_ptr<CSurface> target = SubView(d);
    std::unique_ptr<CSurface> from = source.SubView(s);
    if (!target || !from)
        return;
    target->StretchBlend(*from, { 0, 0, d.right - d.left, d.bottom - d.top });
}

void CSurface::BlendOver(const CSurface& source)
{
    if (!m_bits || !source.m_bits)
        return;
    // Aligned at the top-left corner and limited to the area both surfaces cover.
    const int h = std::min(m_height, source.m_height), w = std::min(m_width, source.m_width);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = GetRow(y);
        const uint32_t* src = source.GetRow(y);
        for (int x = 0; x < w; ++x)
            BlendPixel(row + x, src[x]);
    }
}

// Copies with SRCCOPY, so alpha isn't blended; what was in the rectangle is replaced. It isn't
// const because GetDC may have to create the DC.
void CSurface::Draw(HDC dc, const RECT& rect)
{
    HDC source = GetDC();
    if (!dc || !source)
        return;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w == m_width && h == m_height)
        BitBlt(dc, rect.left, rect.top, w, h, source, 0, 0, SRCCOPY);
    else
        StretchBlt(dc, rect.left, rect.top, w, h, source, 0, 0, m_width, m_height, SRCCOPY);
}

// The copy owns its pixels and has packed rows, even when this is a view with a wider stride.
std::unique_ptr<CSurface> CSurface::Clone() const
{
    auto copy = std::make_unique<CSurface>();
    if (!m_bits || !copy->Create(m_width, m_height))
        return nullptr;
    copy->CopyFrom(*this);
    return copy;
}

void CSurface::CopyFrom(const CSurface& source)
{
    if (!m_bits || !source.m_bits)
        return;
    // When both surfaces are packed and equal in size, their rows form one block and a single copy
    // will do. Otherwise the common area is copied row by row.
    if (m_stride == source.m_stride && m_stride == m_width * 4 && m_width == source.m_width
        && m_height == source.m_height) {
        std::memcpy(m_bits, source.m_bits, size_t(m_height - 1) * size_t(m_stride) + size_t(m_width) * 4);
        return;
    }
    const int h = std::min(m_height, source.m_height), w = std::min(m_width, source.m_width);
    for (int y = 0; y < h; ++y)
        std::memcpy(GetRow(y), source.GetRow(y), size_t(w) * 4);
}

// Places the chosen part at this surface's top-left corner: a rectangle from (10, 10) to (30, 30)
// fills 0 to 20 here.
void CSurface::CopyRectFrom(const CSurface& source, const RECT& rect)
{
    if (!m_bits || !source.m_bits || rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0)
        return;
    const RECT r = Intersection(rect, source.GetRect());
    if (IsEmptyRect(r))
        return;
    // Only what fits in this surface is copied.
    const int h = std::min<int>(r.bottom - r.top, m_height), w = std::min<int>(r.right - r.left, m_width);
    for (int i = 0; i < h; ++i)
        std::memcpy(GetRow(i), source.GetRow(r.top + i) + r.left, size_t(w) * 4);
}

// Copies without blending. A negative position is refused, while overhang to the right or below is
// cut off: on a surface 100 wide, a source 50 wide placed at x = 80 supplies 20 columns.
void CSurface::PasteAt(const CSurface& source, POINT point)
{
    if (!m_bits || !source.m_bits || point.x < 0 || point.y < 0 || point.x > m_width || point.y > m_height)
        return;
    const int right = std::min<int>(point.x + source.m_width, m_width);
    const int bottom = std::min<int>(point.y + source.m_height, m_height);
    for (int y = point.y; y < bottom; ++y)
        std::memcpy(GetRow(y) + point.x, source.GetRow(y - point.y), size_t(right - point.x) * 4);
}

// The view keeps the parent's stride, so stepping one row down lands on the same column of the
// parent. Its pixels belong to the parent, which must outlive it. The rectangle is used as given,
// which is why StretchBlendRegion clips first.
std::unique_ptr<CSurface> CSurface::SubView(const RECT& rect) const
{
    if (!m_bits || rect.bottom - rect.top == 0 || IsEmptyRect(Intersection(rect, GetRect())))
        return nullptr;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    return std::make_unique<CSurface>(w, h, m_stride, (h - 1) * m_stride + w * 4,
        m_bits + ptrdiff_t(rect.top) * m_stride + ptrdiff_t(rect.left) * 4);
}

bool CSurface::CopyToLeadBitmap(LTBITMAP* bitmap) const
{
    if (!bitmap || !m_bits)
        return false;
    // Filled separately, so the caller's bitmap is untouched when the allocation fails.
    LTBITMAP out;
    if (LtCreateBitmap(&out, TYPE_CONV, m_width, m_height, 32, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
        return false;
    // The bitmap's rows can be longer than width × 4 bytes, so each is copied to its own start.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(out.Data + size_t(out.BytesPerLine) * size_t(y), GetRow(y), size_t(m_width) * 4);
    *bitmap = std::move(out);
    return true;
}

// Changes the bitmap it is given: it may be converted to 32 bits and turned upright, and when its
// memory can be taken over it is freed as well.
std::unique_ptr<CSurface> CreateSurfaceFromLeadBitmap(LTBITMAP* bitmap)
{
    if (!bitmap || !LtIsAllocated(bitmap))
        return nullptr;
    if (bitmap->BitsPerPixel != 32 || (bitmap->Order != ORDER_BGR && bitmap->Order != ORDER_BGRORGRAY)) {
        if (LtColorResBitmap(bitmap, 32, ORDER_BGR) != LT_SUCCESS)
            return nullptr;
    }
    if (bitmap->ViewPerspective != TOP_LEFT && LtApplyOrientation(bitmap) != LT_SUCCESS)
        return nullptr;
    // Read only after the orientation step, since turning an image can exchange width and height.
    const int w = bitmap->Width, h = bitmap->Height;
    // The memory can be taken over only if it is ordinary storage with packed rows starting at its
    // first byte. The storage is moved out before the bitmap is freed, so the pixels survive.
    if (bitmap->MemoryType == TYPE_CONV && bitmap->BytesPerLine == w * 4 && bitmap->Data == bitmap->Storage.data()) {
        CSurface::Storage storage = std::move(bitmap->Storage);
        LtFreeBitmap(bitmap);
        return CSurface::Adopt(std::move(storage), w, h);
    }
    auto surface = std::make_unique<CSurface>();
    if (!surface->Create(w, h))
        return nullptr;
    for (int y = 0; y < h; ++y)
        std::memcpy(surface->GetRow(y), bitmap->Data + size_t(bitmap->BytesPerLine) * size_t(y), size_t(w) * 4);
    return surface;
}

std::unique_ptr<CSurface> CreateSurfaceFromFile(const std::u16string& path)
{
    LTBITMAP bitmap;
    LTFILEINFO info {};
    if (LtLoadFile(path.c_str(), &bitmap, 32, ORDER_BGR, nullptr, &info) != LT_SUCCESS)
        return nullptr;
    std::unique_ptr<CSurface> surface = CreateSurfaceFromLeadBitmap(&bitmap);
    // Without an alpha channel in the file the top byte carries no meaning, and BlendPixel would
    // read a 0 there as transparent. Each pixel is made opaque: 0x00123456 becomes 0xFF123456.
    if (surface && !(info.Flags & FILEINFO_HAS_ALPHA)) {
        const imaging::PixelBuffer view = surface->GetBuffer();
        for (int y = 0; y < view.height; ++y) {
            uint32_t* row = view.Row(y);
            for (int x = 0; x < view.width; ++x)
                row[x] |= 0xFF000000u;
        }
    }
    return surface;
}

std::unique_ptr<CSurface> CreateSurfaceFromImage(imaging::PixelImage image)
{
    return CSurface::Adopt(std::move(image));
}

std::unique_ptr<Gdiplus::Bitmap> ToGdiplusBitmap(const CSurface& surface)
{
    if (surface.IsEmpty())
        return nullptr;
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(surface.GetWidth(), surface.GetHeight(), Gdiplus::PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::BitmapData data {};
    data.Scan0 = surface.GetBits();
    data.Stride = surface.GetStride();
    const Gdiplus::Rect all(0, 0, surface.GetWidth(), surface.GetHeight());
    // With a user buffer in write mode GDI+ reads our pixels when UnlockBits is called, so that
    // call does the copy and its status decides the result.
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite | Gdiplus::ImageLockModeUserInputBuf,
            Gdiplus::PixelFormat32bppARGB, &data)
        != Gdiplus::Ok)
        return nullptr;
    return bitmap->UnlockBits(&data) == Gdiplus::Ok ? std::move(bitmap) : nullptr;
}

std::unique_ptr<CSurface> CreateSurfaceFromImage(Gdiplus::Image* image)
{
    // Gives null for a null image and for other kinds such as metafiles, which have no pixels to
    // lock. The image stays the caller's.
    auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(image);
    if (!bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return nullptr;
    auto surface = std::make_unique<CSurface>(int(bitmap->GetWidth()), int(bitmap->GetHeight()));
    if (surface->IsEmpty())
        return nullptr;
    Gdiplus::BitmapData data {};
    data.Scan0 = surface->GetBits();
    data.Stride = surface->GetStride();
    const Gdiplus::Rect all(0, 0, surface->GetWidth(), surface->GetHeight());
    // In read mode LockBits itself fills the surface's own memory, converting to 32-bit ARGB where
    // needed.
    if (bitmap->LockBits(
            &all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, Gdiplus::PixelFormat32bppARGB, &data)
        != Gdiplus::Ok)
        return nullptr;
    bitmap->UnlockBits(&data);
    return surface;
}

std::unique_ptr<CSurface> CreateSurfaceFromStream(IStream* stream)
{
    if (!stream)
        return nullptr;
    // The decoded bitmap is owned here and freed on return; the surface has its own copy of the
    // pixels.
    const std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream, FALSE));
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return CreateSurfaceFromImage(decoded.get());
}

std::unique_ptr<CSurface> CreateSurfaceFromPackageImage(const std::u16string& path)
{
    // The package's images are shared: one reader of their pixels at a time.
    static std::mutex lock;
    // Held until the return value is complete, so the lookup and the pixel copy both happen under
    // the lock.
    std::lock_guard<std::mutex> hold(lock);
    return CreateSurfaceFromImage(XamlUi::ZipManager::GetInstance()->GetImage(path));
}

} // namespace editor
