#pragma once

// Thin wrappers over the GDI+ image calls the GDI+ bitmap object uses. Each answers what its
// call answers; the image records the status as its last status.

#include "gdiplus.h"

namespace content {

Gdiplus::Status GdiplusBitmapLockBits(Gdiplus::Bitmap* bitmap, const Gdiplus::Rect* rect, UINT flags,
    Gdiplus::PixelFormat format, Gdiplus::BitmapData* data);
Gdiplus::Status GdiplusBitmapUnlockBits(Gdiplus::Bitmap* bitmap, Gdiplus::BitmapData* data);
// New image holding the thumbnail at that size, or null.
Gdiplus::Image* GdiplusGetThumbnailImage(Gdiplus::Image* image, UINT width, UINT height,
    Gdiplus::GetThumbnailImageAbort callback = nullptr, void* callbackData = nullptr);
Gdiplus::PixelFormat GdiplusGetPixelFormat(Gdiplus::Image* image);
// New bitmap with a copy of the area in the format, or null when GDI+ fails.
Gdiplus::Bitmap* GdiplusCloneBitmapArea(
    Gdiplus::Bitmap* bitmap, int x, int y, int width, int height, Gdiplus::PixelFormat format);
// Bitmap from a file; never null (check its status).
Gdiplus::Bitmap* GdiplusBitmapFromFile(const WCHAR* path, BOOL useIcm);

} // namespace content
