#pragma once

// The "PhotoFly" theme (id 6): batches of up to seven photos laid out as a collage of framed
// prints on a background; the batch flies in, each print in turn is enlarged to the middle and
// slowly zoomed, and the batch flies out. Each batch comes from 15 degrees further round.

#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/themes/GlSlideTheme.h"
#include "slideshow/themes/PhotoPrefetch.h"

#include <vector>

namespace viewer {

namespace slideshow {

struct FlyPrint {
    float x { 0 }, y { 0 }, z { 0 };
    float inset { 0 };
    int frame { -1 };
    // The photo's size as the layout took it (from its header; 0 x 0 when that does not read).
    TextureParam size;
    bool Landscape() const { return size.width >= size.height; }
};

// One collage arrangement: where each slot lies against an earlier one.
enum FlyPlace { kOrigin, kRightTop, kLeftTop, kRightBottom, kLeftBottom, kAboveLeft, kBelowLeft, kAboveRight,
    kBelowRight };
struct FlySlot {
    bool landscape;
    int frame;
    FlyPlace place;
    int anchor;
};
struct FlyLayoutRow {
    int photos;
    bool firstLandscape;
    int landscapePhotos;
    std::vector<FlySlot> slots;
};

class CZPESlideThemePhotoFly : public GlSlideTheme {
public:
    static constexpr int kThemeId = 6;
    static constexpr int kMaxPrints = 7;
    static constexpr int kTurnFrames = 110;
    static constexpr int kFlyFrames = 20;
    static constexpr int kBackgroundArt = 6;

    int Init(const SlideThemeInit& init) override;
    int Release() override;
    int RenderFrame() override;
    int GetThemeId() override { return kThemeId; }

    static const std::vector<FlyLayoutRow>& LayoutTable();
    // The row for a key; null when there is none.
    static const FlyLayoutRow* FindLayout(int photos, bool firstLandscape, int landscapePhotos);
    // Places the prints of a batch on the collage (pixel size `s` world units); the layout's
    // extent in pixels comes back in `width` and `height`. False when no row fits the batch.
    static bool Layout(FlyPrint* prints, int count, const ThemeFrameRecord* frames, float s, int& width, int& height);
    // The order the prints fly in for the angle: the one farthest ahead first.
    static std::vector<int> FlyOrder(const FlyPrint* prints, int count, int angle);
    static int FlyAngle();
    // Whether a picture of w x h pixels centred (cx, cy) pixels from the output's middle covers
    // any pixel of a width x height output, one pixel to spare.
    static bool PictureInView(float cx, float cy, int w, int h, int width, int height);

    int BatchSize() const { return m_batch; }
    const FlyPrint& Print(int i) const { return m_prints[i]; }
    bool PrintDecoded(int i) const { return m_decoded[i]; }
    GLuint PhotoTexture(int i) const { return m_photoTextures[i]; }
    int Frame() const { return m_transitionFrames; }
    int LayoutWidth() const { return m_layoutWidth; }
    int LayoutHeight() const { return m_layoutHeight; }
    float PixelSize() const { return m_pixelSize; }
    int BatchFrames() const { return m_batch * kTurnFrames + 41; }

private:
    void LoadBatch();
    void StartBatchDecodes();
    void DecodePrint(int i);
    void DrawFrame();
    void DrawBackground();
    void DrawPrint(int i, float ox, float oy, float oz, float alpha, int pw, int ph);
    void DrawFly(bool in);
    void DrawShow();

    float m_pixelSize { 0 };
    int m_layoutWidth { 0 };
    int m_layoutHeight { 0 };
    GLuint m_photoTextures[kMaxPrints] {};
    GLuint m_background { 0 };
    FlyPrint m_prints[kMaxPrints];
    // The walk's items of the batch, decoded when their print first comes into view.
    PhotoItem m_items[kMaxPrints];
    bool m_decoded[kMaxPrints] {};
    // With a resource that decodes on any thread, the batch's photos are made ready on workers
    // from the batch's start, in the order the prints fly in.
    PhotoPrefetch m_prefetch;
    int m_batch { 0 };
    int m_landscapeCursor { 0 };
    int m_portraitCursor { 0 };
    int m_firstBatch { 1 };
};

} // namespace slideshow

} // namespace viewer
