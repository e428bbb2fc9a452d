#pragma once

// The state every theme shares (the init copy, parameter 1, the frame counters, the theme
// art's textures and frame sizes) and the operations they share: the theme art, fitting a
// photo into the output and turning a photo item into an image.

#include "slideshow/themes/IZPESlideTheme.h"

#include "gdiplus.h"

namespace viewer {

namespace slideshow {

struct PhotoItem;

// Art width and height, four 18-pixel insets, the padded size the themes draw frames with.
struct ThemeFrameRecord {
    int32_t artWidth { 0 };
    int32_t artHeight { 0 };
    int32_t insets[4] {};
    int32_t paddedWidth { 0 };
    int32_t paddedHeight { 0 };
};

class CZPESlideTheme : public IZPESlideTheme {
public:
    static constexpr int kArtTextureCount = 8;
    static constexpr int kFrameRecordCount = 11;
    // The edge pieces of the photo frames are art ids 7..14, the frame sizes ids 15..25.
    static constexpr int kFirstEdgeArt = 7;
    static constexpr int kFirstFrameArt = 15;
    static constexpr int kFrameInset = 18;
    static constexpr int kFramePadding = 32;

    CZPESlideTheme();
    ~CZPESlideTheme() override;
    CZPESlideTheme(const CZPESlideTheme&) = delete;
    CZPESlideTheme& operator=(const CZPESlideTheme&) = delete;

    int SetParam(const SlideThemeParam* param) override;
    int GetParams(std::vector<SlideThemeParam*>* params) override;
    virtual int LoadThemeArt();
    virtual void FreeThemeArt();
    // The photo fitted into the output, centred, shrunk but never enlarged.
    virtual Gdiplus::Rect FitRect(int32_t imageWidth, int32_t imageHeight);

    // The item's image: loaded from its file (kind 1) or bytes (kind 2), owned by the caller;
    // the image it holds (kind 3) as it is; null otherwise.
    static Gdiplus::Image* LoadImageFromItem(const PhotoItem* item);

    const SlideThemeInit& InitRecord() const { return m_init; }
    int FramesPerPhoto() const { return m_framesPerPhoto; }
    const ThemeFrameRecord& FrameRecord(int i) const { return m_frameRecords[i]; }

protected:
    int32_t m_firstPhoto { 1 };
    int32_t m_hold { 0 };
    int32_t m_holdFrames { 0 };
    int32_t m_transitionFrames { 0 };
    int32_t m_framesPerPhoto { kDefaultFramesPerPhoto };
    int32_t m_percentDone { 0 };
    int32_t m_pendingPercent { 0 };
    SlideThemeParam m_param1 { kParamFramesPerPhoto, sizeof(int32_t), &m_framesPerPhoto };
    std::vector<SlideThemeParam*> m_params;
    // Frame pixels for the export sink; GL themes own theirs, GDI+ themes point into their DIB.
    BYTE* m_pixels { nullptr };
    bool m_ownsPixels { false };
    SlideThemeInit m_init;
    unsigned int m_artTextures[kArtTextureCount] {};
    ThemeFrameRecord m_frameRecords[kFrameRecordCount];
};

} // namespace slideshow

} // namespace viewer
