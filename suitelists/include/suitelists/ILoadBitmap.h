#pragma once

// How the cache manager decodes one picture content: a plain image file, an entry of an
// archive or a page of a multi-page TIFF. A loader is made per item and used by one thread.

#include "content/bitmap/BitmapPtr.h"
#include "content/bitmap/IZPBitmap.h"
#include "wintypes.h"

#include <memory>
#include <string>

namespace content { class IZPContentBase; }

namespace suitelists {

// How a thumbnail is made.
struct ThumbnailOptions {
    // The photo file; the archive and TIFF page loaders find theirs from the content.
    LPCWSTR path { nullptr };
    int width { 0 }; // the box the thumbnail is fitted into
    int height { 0 };
    COLORREF background { 0 };
    int resample { 0 }; // passed to the bitmap's thumbnail load
    UINT resizeFlags { 0 };
    bool autoRotate { false };
    // The file's own embedded thumbnail asked for first.
    bool embeddedFirst { false };
};

enum class LoadOutcome {
    Loaded,
    NothingToLoad, // no bitmap, file or content of the loader's kind
    NotFound, // the content names no archive, or the archive has no such entry
    Locked, // an encrypted archive without its password
    DecodeFailed, // the file or archive could not be opened, read or decoded
    Stopped, // called off before it finished (the folder changed, or the manager stops)
};

// How a full-size picture, a fitted one or a TIFF page is decoded.
struct DecodeOptions {
    // Called while decoding with `user` (may be null); answering anything but 1 stops the
    // decode, which then comes back DecodeFailed: the caller, who answered, knows it stopped it.
    content::ZPLoadCallback progress { nullptr };
    void* user { nullptr };
    int autoRotate { 0 };
    // LoadFitted's box: the picture is decoded no larger than it needs (never enlarged).
    int boxWidth { 0 };
    int boxHeight { 0 };
};

struct ThumbnailResult {
    LoadOutcome outcome { LoadOutcome::NothingToLoad };
    // The file was found to have no embedded thumbnail, so the picture itself was decoded.
    bool noEmbedded { false };

    bool Loaded() const { return outcome == LoadOutcome::Loaded; }
};

class ILoadBitmap {
public:
    virtual ~ILoadBitmap() = default;
    // A thumbnail fitted into options.width × options.height.
    virtual ThumbnailResult LoadThumbnail(content::IZPContentBase* content, const content::BitmapPtr& bitmap, const ThumbnailOptions& options)
        = 0;
    // The full-size picture.
    virtual LoadOutcome LoadFull(content::IZPContentBase* content, const content::BitmapPtr& bitmap, const DecodeOptions& options) = 0;
    // The page of a multi-page file a page content names.
    virtual LoadOutcome LoadPage(content::IZPContentBase* content, const content::BitmapPtr& bitmap, const DecodeOptions& options) = 0;
    // The picture for a view of options' box. Loaders without a cheaper way decode the full size.
    virtual LoadOutcome LoadFitted(content::IZPContentBase* content, const content::BitmapPtr& bitmap, const DecodeOptions& options)
    {
        return LoadFull(content, bitmap, options);
    }
    virtual int IsArchive() = 0;
    virtual int NeedsReopen(content::IZPContentBase* content) = 0;
    virtual int IsReady() = 0;
};

// The loader for the content's kind: archive photo, photo or TIFF page; null for any other.
std::unique_ptr<ILoadBitmap> MakeLoader(content::IZPContentBase* content, const std::u16string& password);

} // namespace suitelists
