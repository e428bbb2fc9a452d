/*
 * Turns image files, CImage objects and GDI+ images into 32-bit premultiplied bitmaps or loaded
 * bitmaps, and draws them whole, stretched or tiled. A list is made by bringing its source to one
 * bitmap and having Cut slice that into equal frames, each owned by an image object of its own. A
 * failed load or cut leaves the image or list empty, not with its former content. Drawing goes
 * through a short-lived Graphics made for the target device context.
 */
#include "Grafolo.h"

#include "atlimage.h"
#include "libloaderapi.h"
#include "shlwapi.h"
#include "winstring.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using Gdiplus::Bitmap;

// Returns null for a null or empty path, a file GDI+ can't read, or a picture without width, so
// callers have one failure value to test.
std::unique_ptr<Bitmap> Load(LPCWSTR path)
{
    if (!path || !*path)
        return nullptr;
    auto bitmap = std::make_unique<Bitmap>(path);
    if (bitmap->GetLastStatus() != Gdiplus::Ok || bitmap->GetWidth() == 0)
        return nullptr;
    return bitmap;
}

// A copy of part of a bitmap, premultiplied pixels as they are.
std::unique_ptr<Bitmap> Crop(const Bitmap& whole, int x, int y, int width, int height)
{
    std::unique_ptr<Bitmap> part(whole.Clone(x, y, width, height, Gdiplus::PixelFormat32bppPARGB));
    if (!part || part->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return part;
}

// Builds the path of a picture kept as a file beside the module: id 132 without a type gives
// PNG/132.png under the module's folder. A null module means the running program, as
// GetModuleFileNameW defines it.
std::u16string ResourcePath(UINT id, LPCWSTR type, HINSTANCE module)
{
    WCHAR file[MAX_PATH] {};
    GetModuleFileNameW(static_cast<HMODULE>(module), file, MAX_PATH);
    PathRemoveFileSpecW(file);
    std::u16string path = file;
    path += u"/";
    path += type && *type ? type : u"PNG";
    path += u"/";
    for (char c : std::to_string(id))
        path += char16_t(c);
    return path + u".png";
}

// The caller's g owns the Graphics, and the returned pointer is good only as long as g holds it.
// Nearest neighbour keeps pixel edges hard when stretching, and the half-pixel offset keeps the
// scaled picture from shifting up and left.
Gdiplus::Graphics* DrawingOn(HDC dc, std::unique_ptr<Gdiplus::Graphics>& g)
{
    g.reset(Gdiplus::Graphics::FromHDC(dc));
    g->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    return g.get();
}

} // namespace

// Gives a new bitmap that shares nothing with the CImage, or null when the image is missing, empty
// or can't be locked.
std::unique_ptr<Gdiplus::Bitmap> BitmapFromCImage(const ATL::CImage* image)
{
    if (!image || image->IsNull() || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return nullptr;
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    auto bitmap = std::make_unique<Bitmap>(w, h, Gdiplus::PixelFormat32bppPARGB);
    Gdiplus::BitmapData data {};
    Gdiplus::Rect all(0, 0, w, h);
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppPARGB, &data) != Gdiplus::Ok)
        return nullptr;
    const bool alpha = image->HasAlphaChannel();
    for (int y = 0; y < h; ++y) {
        // Rows are found through Stride because it may be wider than the pixels. The signed
        // ptrdiff_t matters for the source row below, since a bottom-up CImage has a negative
        // pitch.
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + ptrdiff_t(y) * data.Stride);
        // 32-bit pixels are read straight from memory. Colours with alpha are taken as already
        // premultiplied; without alpha the top byte is forced to 255, or the picture would come
        // out transparent.
        if (image->GetBPP() == 32) {
            const auto* in = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(image->GetBits()) + ptrdiff_t(y) * image->GetPitch());
            for (int x = 0; x < w; ++x)
                out[x] = alpha ? in[x] : (in[x] | 0xFF000000u);
        } else {
            for (int x = 0; x < w; ++x) {
                // COLORREF keeps red in the low byte while the bitmap wants it above green and
                // blue: 0x00332211 becomes 0xFF112233.
                const COLORREF c = image->GetPixel(x, y);
                out[x] = 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
            }
        }
    }
    // The pixels must be unlocked before the bitmap can be drawn or cloned.
    bitmap->UnlockBits(&data);
    return bitmap;
}

// ---- CGDIPImage ---------------------------------------------------------------------------

CGDIPImage::CGDIPImage(std::unique_ptr<Gdiplus::Bitmap> bitmap)
    : m_bitmap(std::move(bitmap))
{
}

CGDIPImage::~CGDIPImage() = default;

BOOL CGDIPImage::Load(const ATL::CImage* image, const GUID&)
{
    m_bitmap = BitmapFromCImage(image);
    return m_bitmap != nullptr;
}

BOOL CGDIPImage::Load(LPCWSTR path)
{
    // The leading :: reaches the file's own helper; without it the name would find the member
    // functions.
    m_bitmap = ::Load(path);
    return m_bitmap != nullptr;
}

void CGDIPImage::Release()
{
    m_bitmap.reset();
}

int CGDIPImage::GetWidth() const
{
    return m_bitmap ? int(m_bitmap->GetWidth()) : 0;
}

int CGDIPImage::GetHeight() const
{
    return m_bitmap ? int(m_bitmap->GetHeight()) : 0;
}

// Passing -1 for both sizes draws at the picture's own size. A single -1 is not a request for
// proportion and returns FALSE, like zero.
BOOL CGDIPImage::Draw(HDC dc, int x, int y, int width, int height) const
{
    if (!m_bitmap || !dc)
        return FALSE;
    if (width == -1 && height == -1) {
        width = GetWidth();
        height = GetHeight();
    }
    if (width <= 0 || height <= 0)
        return FALSE;
    std::unique_ptr<Gdiplus::Graphics> g;
    return DrawingOn(dc, g)->DrawImage(m_bitmap.get(), x, y, width, height) == Gdiplus::Ok;
}

// Tiles along one axis and stretches across the other. An empty rectangle or image is refused
// first, which also keeps the loop step above zero.
BOOL CGDIPImage::RepeatDraw(HDC dc, int left, int top, int right, int bottom, BOOL vertical) const
{
    const int w = GetWidth();
    const int h = GetHeight();
    if (!m_bitmap || !dc || w <= 0 || h <= 0 || right <= left || bottom <= top)
        return FALSE;
    std::unique_ptr<Gdiplus::Graphics> g;
    // The clip trims the last tile: with top 0, bottom 25 and a height of 10, tiles start at 0, 10
    // and 20, and the last shows only 5 rows.
    DrawingOn(dc, g)->SetClip(Gdiplus::Rect(left, top, right - left, bottom - top));
    // Across the bar the picture is stretched to the rectangle; along it, repeated.
    if (vertical) {
        for (int y = top; y < bottom; y += h)
            g->DrawImage(m_bitmap.get(), left, y, right - left, h);
    } else {
        for (int x = left; x < right; x += w)
            g->DrawImage(m_bitmap.get(), x, top, w, bottom - top);
    }
    return TRUE;
}

// ---- CGDIPImageList -----------------------------------------------------------------------

CGDIPImageList::~CGDIPImageList() = default;

void CGDIPImageList::Release()
{
    m_frames.clear();
    m_width = 0;
    m_height = 0;
}

// Slices the leftmost width pixels of the picture into frames, one above another or side by side
// according to m_layout, which therefore has to be set before Create.
BOOL CGDIPImageList::Cut(const Gdiplus::Bitmap& whole, int frames, int width)
{
    Release();
    const int w = std::min(width, int(whole.GetWidth()));
    const int h = int(whole.GetHeight());
    if (frames < 1 || w <= 0 || h <= 0)
        return FALSE;
    const bool stacked = m_layout == FrameLayout::Stacked;
    // Whole division drops the remainder: 100 pixels in 3 frames give 33 each, and the last column
    // is in no frame. More frames than pixels give 0 and are refused.
    const int step = (stacked ? h : w) / frames;
    if (step <= 0)
        return FALSE;
    for (int i = 0; i < frames; ++i) {
        auto part = stacked ? Crop(whole, 0, i * step, w, step) : Crop(whole, i * step, 0, step, h);
        if (!part) {
            // One bad frame empties the list, so it never holds fewer frames than were asked for.
            Release();
            return FALSE;
        }
        m_frames.push_back(std::make_unique<CGDIPImage>(std::move(part)));
    }
    m_width = w;
    m_height = h;
    return TRUE;
}

BOOL CGDIPImageList::Create(const ATL::CImage* image, const GUID&, int frames)
{
    auto bitmap = BitmapFromCImage(image);
    if (!bitmap) {
        Release();
        return FALSE;
    }
    return Cut(*bitmap, frames, int(bitmap->GetWidth()));
}

BOOL CGDIPImageList::Create(LPCWSTR path, int frames)
{
    auto bitmap = ::Load(path);
    if (!bitmap) {
        Release();
        return FALSE;
    }
    return Cut(*bitmap, frames, int(bitmap->GetWidth()));
}

BOOL CGDIPImageList::Create(LPCWSTR path, int width, int frames)
{
    auto bitmap = ::Load(path);
    if (!bitmap) {
        Release();
        return FALSE;
    }
    return Cut(*bitmap, frames, width);
}

BOOL CGDIPImageList::Create(UINT resourceId, int frames, LPCWSTR resourceType, HINSTANCE module)
{
    return Create(ResourcePath(resourceId, resourceType, module).c_str(), frames);
}

BOOL CGDIPImageList::Create(UINT resourceId, int width, int frames, LPCWSTR resourceType, HINSTANCE module)
{
    return Create(ResourcePath(resourceId, resourceType, module).c_str(), width, frames);
}

BOOL CGDIPImageList::Create(Gdiplus::Image* image, int frames)
{
    if (!image || image->GetWidth() == 0) {
        Release();
        return FALSE;
    }
    const int w = int(image->GetWidth());
    const int h = int(image->GetHeight());
    Bitmap copy(w, h, Gdiplus::PixelFormat32bppPARGB);
    {
        // The inner block ends the Graphics before Cut reads the copy. Giving w and h explicitly
        // keeps the image's resolution from scaling it.
        Gdiplus::Graphics g(&copy);
        g.DrawImage(image, 0, 0, w, h);
    }
    return Cut(copy, frames, w);
}

// The list keeps ownership; the pointer dies with the next Create or Release. An index out of
// range gives null.
CGDIPImage* CGDIPImageList::GetGDIPImageAt(int index) const
{
    if (index < 0 || index >= int(m_frames.size()))
        return nullptr;
    return m_frames[size_t(index)].get();
}

// ---- drawing ------------------------------------------------------------------------------

BOOL DrawGdiplusImage(HDC dc, const CGDIPImage* image, int x, int y, int)
{
    return image ? image->Draw(dc, x, y) : FALSE;
}

BOOL DrawGdiplusImage(HDC dc, const CGDIPImage* image, int x, int y, int width, int height, int)
{
    return image ? image->Draw(dc, x, y, width, height) : FALSE;
}
