#pragma once

// The source of every theme's photos and artwork: a walk over the show's photos with a
// current position (1-based) and the theme art of the asset package.

#include <cstdint>
#include <string>

namespace Gdiplus {
class Image;
}
namespace ATL {
class CImage;
}

namespace viewer {

namespace slideshow {

// What every photo and artwork call returns. A resource holds one item and each call
// overwrites it, so the pointer it gives is good until its next call.
struct PhotoItem {
    static constexpr int kPath = 1; // `path` names a file
    static constexpr int kData = 2; // `data`/`dataSize` hold an encoded image
    static constexpr int kImage = 3; // `image` (or `artImage`) is ready

    std::u16string path;
    const uint8_t* data { nullptr };
    int dataSize { 0 };
    // A decoded photo belongs to whoever asked for it; theme art to the asset package's cache.
    Gdiplus::Image* image { nullptr };
    // Theme art asked for as a CImage (the save flow); also owned by the package's cache.
    ATL::CImage* artImage { nullptr };
    int kind { kPath };
};

class IZPEPhotoResouce {
public:
    virtual ~IZPEPhotoResouce() = default;
    virtual PhotoItem* GetCurrentPhoto() = 0;
    virtual PhotoItem* GetNextPhoto() = 0;
    virtual PhotoItem* MovePhoto(int delta) = 0;
    virtual PhotoItem* GetRandomPhoto() = 0;
    virtual int GetCurrentIndex() = 0;
    virtual int GetPhotoCount() = 0;
    // Null for an id outside the artwork table.
    virtual PhotoItem* GetThemeArt(int artId, int asImage) = 0;
    virtual int GetArtMetric(int artId) = 0;
    // Leaves both outputs untouched for an id without a frame size.
    virtual void GetArtFrameSize(int artId, int* width, int* height) = 0;
    virtual PhotoItem* LoadCurrentPhoto() = 0;
    virtual PhotoItem* LoadNextPhoto() = 0;
    virtual PhotoItem* LoadMovedPhoto(int delta) = 0;
    // The photo an item handed out by the walk names, decoded as the Load calls decode it, for
    // a theme that walks first and decodes when the photo is first shown. A new image the
    // caller owns; null for an item without a photo of its own (an image already made included).
    virtual Gdiplus::Image* DecodePhoto(const PhotoItem& item) = 0;
    // The size DecodePhoto would give the item's photo (upright, capped), read from the file's
    // header without decoding it, for a theme that lays photos out before it decodes them.
    // False, outputs untouched, for an item DecodePhoto gives nothing for or a header that
    // does not read.
    virtual bool GetPhotoSize(const PhotoItem& item, int* width, int* height) = 0;
    // Whether DecodePhoto may run on other threads while the walk goes on, for copies of items
    // the walk handed out (their bytes stay where they are while the resource lives): a theme then
    // decodes photos on worker threads ahead of the frames that show them.
    virtual bool DecodesOnAnyThread() { return false; }
};

} // namespace slideshow

} // namespace viewer
