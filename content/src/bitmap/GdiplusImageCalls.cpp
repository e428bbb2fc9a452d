/*
 * Passes calls on to GDI+ image objects and answers a null object itself, with InvalidParameter,
 * null or a pixel format of 0.
 */
#include "bitmap/GdiplusImageCalls.h"

#include <new>

namespace content {

using namespace Gdiplus;

Status GdiplusBitmapLockBits(Bitmap* bitmap, const Rect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    if (!bitmap)
        return InvalidParameter;
    return bitmap->LockBits(rect, flags, format, data);
}

Status GdiplusBitmapUnlockBits(Bitmap* bitmap, BitmapData* data)
{
    if (!bitmap)
        return InvalidParameter;
    return bitmap->UnlockBits(data);
}

Image* GdiplusGetThumbnailImage(
    Image* image, UINT width, UINT height, GetThumbnailImageAbort callback, void* callbackData)
{
    if (!image)
        return nullptr;
    return image->GetThumbnailImage(width, height, callback, callbackData);
}

PixelFormat GdiplusGetPixelFormat(Image* image)
{
    return image ? image->GetPixelFormat() : 0;
}

Bitmap* GdiplusCloneBitmapArea(Bitmap* bitmap, int x, int y, int width, int height, PixelFormat format)
{
    if (!bitmap)
        return nullptr;
    Bitmap* clone = bitmap->Clone(x, y, width, height, format);
    // Clone can hand back an object whose own status is a failure. That one is deleted here, so a
    // non-null result has status Ok and is the caller's to delete.
    if (clone && clone->GetLastStatus() != Ok) {
        delete clone;
        return nullptr;
    }
    return clone;
}

Bitmap* GdiplusBitmapFromFile(const WCHAR* path, BOOL useIcm)
{
    return Bitmap::FromFile(path, useIcm);
}

} // namespace content
