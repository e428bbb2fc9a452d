/*
 * Flat functions that act on the same objects as the classes: each Gp name is a plain alias, so a
 * pointer can pass between the two styles without conversion. Results come back through out
 * pointers, and the return value carries only the status. A bitmap or image handed out by a
 * create, clone or thumbnail call belongs to the caller, who ends it with GdipDisposeImage.
 */
#pragma once

// The flat GDI+ calls some callers make directly, over the same objects as the classes.

#include "gdiplus.h"

using GpStatus = Gdiplus::Status;
using GpImage = Gdiplus::Image;
using GpBitmap = Gdiplus::Bitmap;
using GpGraphics = Gdiplus::Graphics;

GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromFileICM(const WCHAR* filename, GpBitmap** bitmap);
// stride matters only when scan0 is given; with a null scan0 the bitmap is made from the size and
// format alone.
GpStatus GdipCreateBitmapFromScan0(
    INT width, INT height, INT stride, Gdiplus::PixelFormat format, BYTE* scan0, GpBitmap** bitmap);
GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE palette, GpBitmap** bitmap);
GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, Gdiplus::ARGB background);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipBitmapLockBits(
    GpBitmap* bitmap, const Gdiplus::Rect* rect, UINT flags, Gdiplus::PixelFormat format, Gdiplus::BitmapData* data);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, Gdiplus::BitmapData* data);
GpStatus GdipGetImageThumbnail(GpImage* image, UINT width, UINT height, GpImage** thumb,
    Gdiplus::GetThumbnailImageAbort callback, VOID* callbackData);
GpStatus GdipGetImagePixelFormat(GpImage* image, Gdiplus::PixelFormat* format);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipGetImageRawFormat(GpImage* image, GUID* format);
GpStatus GdipCloneBitmapAreaI(
    INT x, INT y, INT width, INT height, Gdiplus::PixelFormat format, GpBitmap* source, GpBitmap** result);
GpStatus GdipGetImageEncodersSize(UINT* count, UINT* size);
GpStatus GdipGetImageEncoders(UINT count, UINT size, Gdiplus::ImageCodecInfo* encoders);
GpStatus GdipSaveImageToFile(
    GpImage* image, const WCHAR* filename, const CLSID* encoder, const Gdiplus::EncoderParameters* params);
GpStatus GdipGetPropertyCount(GpImage* image, UINT* count);
GpStatus GdipGetPropertyIdList(GpImage* image, UINT count, Gdiplus::PROPID* list);
// Ask for the size here first, then pass it with a buffer that large to GdipGetPropertyItem.
GpStatus GdipGetPropertyItemSize(GpImage* image, Gdiplus::PROPID id, UINT* size);
GpStatus GdipGetPropertyItem(GpImage* image, Gdiplus::PROPID id, UINT size, Gdiplus::PropertyItem* item);
