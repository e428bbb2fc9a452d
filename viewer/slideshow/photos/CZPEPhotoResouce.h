#pragma once

// The photo resource of the live show and the save flow: walks the process-wide photo list,
// decodes photos upright and capped at 1920 pixels, and hands out the theme art of the asset
// package's "/Assets/Images/SlideShowView/" folder.

#include "slideshow/photos/IZPEPhotoResouce.h"

#include <map>
#include <utility>

namespace viewer {

namespace slideshow {

class CZPEPhotoResouce : public IZPEPhotoResouce {
public:
    static constexpr char16_t kArtFolder[] = u"/Assets/Images/SlideShowView/";
    // A decoded photo's longer side is at most this.
    static constexpr int kMaxPhotoSide = 1920;

    CZPEPhotoResouce();
    ~CZPEPhotoResouce() override;

    PhotoItem* GetCurrentPhoto() override;
    PhotoItem* GetNextPhoto() override;
    PhotoItem* MovePhoto(int delta) override;
    PhotoItem* GetRandomPhoto() override;
    int GetCurrentIndex() override;
    int GetPhotoCount() override;
    PhotoItem* GetThemeArt(int artId, int asImage) override;
    int GetArtMetric(int artId) override;
    void GetArtFrameSize(int artId, int* width, int* height) override;
    PhotoItem* LoadCurrentPhoto() override;
    PhotoItem* LoadNextPhoto() override;
    PhotoItem* LoadMovedPhoto(int delta) override;
    Gdiplus::Image* DecodePhoto(const PhotoItem& item) override;
    bool GetPhotoSize(const PhotoItem& item, int* width, int* height) override;
    // DecodeItem works on the item alone (the walk hands out paths).
    bool DecodesOnAnyThread() override { return true; }

    // Both arguments are ignored: GetNextPhoto.
    virtual PhotoItem* GetNextPhotoEx(int, float);
    // The photo at the 0-based index without moving; an empty path outside the list.
    virtual PhotoItem* GetPhotoAt(int index);

    // The decoding of LoadCurrentPhoto for an item of any kind: a new bitmap, upright and
    // capped (the caller owns it), the item's own image for kind 3, null for other kinds.
    static Gdiplus::Image* DecodeItem(const PhotoItem& item);
    // The size DecodeItem gives a file or bytes item, from the header alone; false for other
    // kinds and for a header that does not read.
    static bool ReadItemSize(const PhotoItem& item, int* width, int* height);

protected:
    // The entry at `position` with missing files skipped in order (the position moving on);
    // when no file of the list exists, an empty path after one pass.
    PhotoItem* TakeExisting(int position);
    PhotoItem* Decoded(PhotoItem* item);

    PhotoItem m_item;
    std::map<int, std::u16string> m_artNames;
    std::map<int, int> m_artMetrics;
    std::map<int, std::pair<int, int>> m_artFrameSizes;
};

} // namespace slideshow

} // namespace viewer
