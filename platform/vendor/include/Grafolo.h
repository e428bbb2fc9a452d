#pragma once

// Skin image strips: a picture cut into equal frames, side by side unless the strip says
// stacked, each frame drawn with its alpha channel. Stands in for the maker's closed graphics library.

#include "gdiplus.h"
#include "wingdi.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ATL {
class CImage;
}

// One picture: a frame of a strip, or a whole picture.
class CGDIPImage {
public:
    CGDIPImage() = default;
    explicit CGDIPImage(std::unique_ptr<Gdiplus::Bitmap> bitmap);
    virtual ~CGDIPImage();
    CGDIPImage(const CGDIPImage&) = delete;
    CGDIPImage& operator=(const CGDIPImage&) = delete;

    // From an ATL picture (its alpha kept when it has one); the format names what the bytes were
    // and changes nothing here.
    BOOL Load(const ATL::CImage* image, const GUID& format);
    BOOL Load(LPCWSTR path);
    void Release();
    bool IsLoaded() const { return m_bitmap != nullptr; }

    int GetWidth() const;
    int GetHeight() const;
    Gdiplus::Bitmap* GetBitmap() const { return m_bitmap.get(); }

    // Stretched into the box; a width and height of -1 draw the natural size.
    BOOL Draw(HDC dc, int x, int y, int width = -1, int height = -1) const;
    BOOL Draw2(HDC dc, int x, int y, int width = -1, int height = -1) const { return Draw(dc, x, y, width, height); }
    // Tiled over the rectangle along the bar: downwards when vertical, else to the right.
    BOOL RepeatDraw(HDC dc, int left, int top, int right, int bottom, BOOL vertical) const;

private:
    std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

// How a strip's frames lie in its picture.
enum class FrameLayout : uint8_t {
    SideBySide, // every strip but the horizontal skin scroll bars'
    Stacked, // the horizontal skin scroll bars' pieces
};

// A strip of equal frames of one picture.
class CGDIPImageList {
public:
    explicit CGDIPImageList(FrameLayout layout = FrameLayout::SideBySide)
        : m_layout(layout)
    {
    }
    virtual ~CGDIPImageList();
    // Frees the frames; the list is empty afterwards.
    virtual void Release();
    CGDIPImageList(const CGDIPImageList&) = delete;
    CGDIPImageList& operator=(const CGDIPImageList&) = delete;

    // The frames are cut as the list's layout says, whatever the picture's shape (a strip of
    // tall frames side by side is higher than wide). A null image or a count below 1 leaves the
    // list empty.
    BOOL Create(const ATL::CImage* image, const GUID& format, int frames);
    BOOL Create(LPCWSTR path, int frames);
    // `width` is the whole strip's width; only that much of the picture is cut.
    BOOL Create(LPCWSTR path, int width, int frames);
    // Module resources are PNG files under "<type>/<id>.png" in the module's folder.
    BOOL Create(UINT resourceId, int frames, LPCWSTR resourceType, HINSTANCE module);
    BOOL Create(UINT resourceId, int width, int frames, LPCWSTR resourceType, HINSTANCE module);
    // From a picture already decoded (the list keeps a copy).
    BOOL Create(Gdiplus::Image* image, int frames);

    bool HasImages() const { return !m_frames.empty(); }
    int GetCount() const { return static_cast<int>(m_frames.size()); }
    // The whole strip.
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Null when the index has no frame.
    CGDIPImage* GetGDIPImageAt(int index) const;
    CGDIPImage* operator[](int index) const { return GetGDIPImageAt(index); }

private:
    BOOL Cut(const Gdiplus::Bitmap& whole, int frames, int width);

    FrameLayout m_layout;
    std::vector<std::unique_ptr<CGDIPImage>> m_frames;
    int m_width { 0 };
    int m_height { 0 };
};

// The picture with its alpha channel at (x, y) in its natural size, or stretched into the box.
BOOL DrawGdiplusImage(HDC dc, const CGDIPImage* image, int x, int y, int flags = 0);
BOOL DrawGdiplusImage(HDC dc, const CGDIPImage* image, int x, int y, int width, int height, int flags);

// A copy of an ATL picture as a GDI+ bitmap, with its alpha when it has one; null for none.
std::unique_ptr<Gdiplus::Bitmap> BitmapFromCImage(const ATL::CImage* image);
