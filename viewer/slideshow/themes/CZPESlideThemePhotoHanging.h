#pragma once

// The "PhotoHangings" theme (id 7): groups of ten photos hung as small framed prints on two
// clothes lines across a wall; the prints swing until they settle, then each is shown large in
// front of the dimmed wall, the upper line first. Then the next ten photos are hung.

#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/themes/GlSlideTheme.h"
#include "slideshow/themes/PhotoPrefetch.h"

namespace viewer {

namespace slideshow {

class CZPESlideThemePhotoHanging : public GlSlideTheme {
public:
    static constexpr int kThemeId = 7;
    static constexpr int kPrints = 10;
    static constexpr int kPrintsPerLine = 5;
    static constexpr int kArtCount = 7;
    static constexpr int kFirstArt = 26;
    static constexpr int kGroupFrames = 710;
    static constexpr int kTurnFrames = 60;
    static constexpr int kSwingFrames = 30;
    // The settling swing, indexed by frame.
    static const float kSwingTable[kSwingFrames];

    int Init(const SlideThemeInit& init) override;
    int Release() override;
    int RenderFrame() override;
    int GetThemeId() override { return kThemeId; }

    // A print's random pose from the two values drawn for it.
    static int SwingFor(int r1) { return (r1 % 8) * 300 - 1200 == 0 ? 1200 : (r1 % 8) * 300 - 1200; }
    static int TiltFor(int r2) { return r2 % 6 - 2; }
    static float ClampPlaceFor(int r2) { return static_cast<float>(r2 % 6) * 0.1f + 0.3f; }

    int Frame() const { return m_transitionFrames; }
    int HoldCount() const { return m_holdCounter; }
    int Swing(int i) const { return m_swing[i]; }
    int Tilt(int i) const { return m_tilt[i]; }
    float ClampPlace(int i) const { return m_clamp[i]; }
    GLuint PhotoTexture(int i) const { return m_photos[i]; }
    // Whether print i's photo has been decoded into its texture (it is, once it comes into view).
    bool PrintDecoded(int i) const { return m_decoded[i]; }
    // Whether the large frames' art has been uploaded (at the first large print).
    bool LargeFramesLoaded() const { return m_largeFramesLoaded; }
    // Whether a print hanging from a clamp at x (units from the middle), of width w and height h
    // below the clamp's line, can reach into an output half `halfWidth` units wide, whatever it
    // swings or tilts.
    static bool MayShow(float clampX, float left, float right, float height, float halfWidth);
    // The order a group's prints are made ready in: as they slide in, the upper line from the
    // left, the lower from the right, one of each in turn.
    static constexpr int kReadyOrder[kPrints] = { 0, 9, 1, 8, 2, 7, 3, 6, 4, 5 };

private:
    void HangGroup();
    void DecodePrint(int i);
    int PrintCap() const;
    void LoadArt(int k);
    void DrawScene();
    void DrawWall();
    void DrawSmallPrint(int i);
    void DrawLargePrint(int i, float scale, float offsetX);
    void DrawLarge(bool upper, int e, int k);

    float m_screenWidth { 0 };
    float m_screenHeight { 10 };
    float m_unit { 0 };
    int m_perLine { kPrintsPerLine };
    GLuint m_photos[kPrints] {};
    // Each print's photo as the walk handed it out; decoded when the print first comes into view,
    // so a group's decodes spread over the frames in which its prints slide in.
    PhotoItem m_items[kPrints];
    bool m_decoded[kPrints] {};
    // With a resource that decodes on any thread, the group's photos are made ready on workers
    // from the group's start; the frame that first shows a print only uploads it.
    PhotoPrefetch m_prefetch;
    bool m_largeFramesLoaded { false };
    TextureParam m_sizes[kPrints];
    int m_tilt[kPrints] {};
    int m_swing[kPrints] {};
    float m_clamp[kPrints] {};
    GLuint m_art[kArtCount] {};
    TextureParam m_artSize[kArtCount];
    int m_smallBorder { 0 };
    int m_bigBorder { 0 };
    int m_holdCounter { 0 };
    int m_firstGroup { 1 };
};

} // namespace slideshow

} // namespace viewer
