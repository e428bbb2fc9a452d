/*
 * Implements the flat calls as thin wrappers: each checks the pointers it uses itself, forwards to
 * a class method or library function, and turns the outcome into a status. Calls that construct a
 * bitmap all pass through Created, which decides whether the caller receives it. The other calls
 * pass on the method's own status, or derive one from a null result.
 */
#include "gdiplusflat.h"

using namespace Gdiplus;

// Constructors report failure through the object's status, so it is read before the object is
// handed over. On failure the half-made bitmap is deleted and *out set to null, leaving the caller
// nothing to dispose of; on success ownership moves to the caller.
static GpStatus Created(GpBitmap* made, GpBitmap** out)
{
    Status s = made->GetLastStatus();
    if (s != Ok) {
        // The status was saved first because the object is gone after this.
        delete made;
        *out = nullptr;
        return s;
    }
    *out = made;
    return Ok;
}

GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap)
{
    if (!filename || !bitmap)
        return InvalidParameter;
    return Created(new Bitmap(filename), bitmap);
}

GpStatus GdipCreateBitmapFromFileICM(const WCHAR* filename, GpBitmap** bitmap)
{
    return GdipCreateBitmapFromFile(filename, bitmap);
}

GpStatus GdipCreateBitmapFromScan0(
    INT width, INT height, INT stride, PixelFormat format, BYTE* scan0, GpBitmap** bitmap)
{
    if (!bitmap)
        return InvalidParameter;
    // Caller memory is used with the given stride; without it the bitmap is created from size and
    // format, and stride plays no part.
    return Created(
        scan0 ? new Bitmap(width, height, stride, format, scan0) : new Bitmap(width, height, format), bitmap);
}

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE palette, GpBitmap** bitmap)
{
    if (!bitmap)
        return InvalidParameter;
    return Created(new Bitmap(hbm, palette), bitmap);
}

GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, ARGB background)
{
    if (!bitmap)
        return InvalidParameter;
    return bitmap->GetHBITMAP(Color(background), hbm);
}

GpStatus GdipDisposeImage(GpImage* image)
{
    if (!image)
        return InvalidParameter;
    // Ends the object itself, so every other pointer to it, flat or class, is invalid afterwards.
    delete image;
    return Ok;
}

GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const Rect* rect, UINT flags, PixelFormat format, BitmapData* data)
{
    if (!bitmap)
        return InvalidParameter;
    return bitmap->LockBits(rect, flags, format, data);
}

GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data)
{
    if (!bitmap)
        return InvalidParameter;
    return bitmap->UnlockBits(data);
}

GpStatus GdipGetImageThumbnail(
    GpImage* image, UINT width, UINT height, GpImage** thumb, GetThumbnailImageAbort callback, VOID* callbackData)
{
    if (!image || !thumb)
        return InvalidParameter;
    *thumb = image->GetThumbnailImage(width, height, callback, callbackData);
    // The method signals failure only by returning null, which is reported here as OutOfMemory.
    return *thumb ? Ok : OutOfMemory;
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format)
{
    if (!image || !format)
        return InvalidParameter;
    *format = image->GetPixelFormat();
    return Ok;
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width)
{
    if (!image || !width)
        return InvalidParameter;
    *width = image->GetWidth();
    return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height)
{
    if (!image || !height)
        return InvalidParameter;
    *height = image->GetHeight();
    return Ok;
}

GpStatus GdipGetImageRawFormat(GpImage* image, GUID* format)
{
    if (!image)
        return InvalidParameter;
    return image->GetRawFormat(format);
}

GpStatus GdipCloneBitmapAreaI(
    INT x, INT y, INT width, INT height, PixelFormat format, GpBitmap* source, GpBitmap** result)
{
    if (!source || !result)
        return InvalidParameter;
    *result = source->Clone(x, y, width, height, format);
    // A null clone is reported as a bad parameter, for instance when the area does not fit the
    // source.
    return *result ? Ok : InvalidParameter;
}

GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size)
{
    return GetImageEncodersSize(count, size);
}

GpStatus GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders)
{
    return GetImageEncoders(count, size, encoders);
}

GpStatus GdipSaveImageToFile(
    GpImage* image, const WCHAR* filename, const CLSID* encoder, const EncoderParameters* params)
{
    if (!image)
        return InvalidParameter;
    return image->Save(filename, encoder, params);
}

GpStatus GdipGetPropertyCount(GpImage* image, UINT* count)
{
    if (!image || !count)
        return InvalidParameter;
    *count = image->GetPropertyCount();
    return Ok;
}

GpStatus GdipGetPropertyIdList(GpImage* image, UINT count, PROPID* list)
{
    if (!image)
        return InvalidParameter;
    return image->GetPropertyIdList(count, list);
}

GpStatus GdipGetPropertyItemSize(GpImage* image, PROPID id, UINT* size)
{
    if (!image || !size)
        return InvalidParameter;
    *size = image->GetPropertyItemSize(id);
    // The size alone cannot tell why a lookup failed, so the status left by the call just above is
    // returned; no other call on the image may come between the two.
    return image->GetLastStatus();
}

GpStatus GdipGetPropertyItem(GpImage* image, PROPID id, UINT size, PropertyItem* item)
{
    if (!image)
        return InvalidParameter;
    return image->GetPropertyItem(id, size, item);
}
