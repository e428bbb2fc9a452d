#pragma once

// How the cache manager decodes one picture content: a plain image file, an entry of an
// archive or a page of a multi-page TIFF. A loader is made per item and used by one thread.

#include "content/bitmap/BitmapPtr.h"
#include "content/bitmap/IZPBitmap.h"
#include "wintypes.h"

#include <memory>
#include <string>

class IZPContentBase;

class ILoadBitmap {
public:
    virtual ~ILoadBitmap() = default;
    // A thumbnail fitted into width × height. `*useEmbedded` 1 asks for the file's own embedded
    // thumbnail first; the load sets it to 0 when the file has none.
    virtual int LoadThumbnail(IZPContentBase* content, const BitmapPtr& bitmap, LPCWSTR path, int* useEmbedded,
        int width, int height, COLORREF background, int flags1, int flags2, int autoRotate)
        = 0;
    // The full-size picture. `progress` (may be null) is called while decoding with `user`;
    // answering anything but 1 stops the decode.
    virtual int LoadFull(
        IZPContentBase* content, const BitmapPtr& bitmap, ZPLoadCallback progress, void* user, int autoRotate)
        = 0;
    virtual int LoadPage(
        const BitmapPtr& bitmap, IZPContentBase* content, ZPLoadCallback progress, void* user, int autoRotate)
        = 0;
    // The picture for a view of box width × height: decoded no larger than the box needs (never
    // enlarged). Loaders without a cheaper way decode the full size.
    virtual int LoadFitted(IZPContentBase* content, const BitmapPtr& bitmap, ZPLoadCallback progress, void* user,
        int autoRotate, int /*boxWidth*/, int /*boxHeight*/)
    {
        return LoadFull(content, bitmap, progress, user, autoRotate);
    }
    virtual int IsArchive() = 0;
    virtual int NeedsReopen(IZPContentBase* content) = 0;
    virtual int IsReady() = 0;
};

// The loader for the content's kind: archive photo, photo or TIFF page; null for any other.
std::unique_ptr<ILoadBitmap> MakeLoader(IZPContentBase* content, const std::u16string& password);
