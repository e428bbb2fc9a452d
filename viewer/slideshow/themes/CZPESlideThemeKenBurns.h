#pragma once

// The "KenBurns" theme (id 9): one photo at a time at the output's full height, zooming slowly
// toward an edge chosen at random; each new photo fades in over 20 frames while the previous one
// fades out and keeps zooming. A photo lasts 60 frames whatever the frames-per-photo parameter.

#include "slideshow/themes/GlSlideTheme.h"

namespace viewer {

namespace slideshow {

class CZPESlideThemeKenBurns : public GlSlideTheme {
public:
    static constexpr int kThemeId = 9;
    static constexpr int kCycleFrames = 60;
    static constexpr int kFadeFrames = 20;

    CZPESlideThemeKenBurns();
    int Init(const SlideThemeInit& init) override;
    int Release() override;
    int RenderFrame() override;
    int GetThemeId() override { return kThemeId; }
    // The theme takes no parameter.
    int SetParam(const SlideThemeParam*) override { return 1; }
    int GetParams(std::vector<SlideThemeParam*>*) override { return 1; }

    // The texture window of a photo `p` output pixels wide at full height, `L` frames into its zoom.
    static TexRect ZoomWindow(int direction, int p, int outputHeight, float L);

    int Frame() const { return m_transitionFrames; }
    int Direction() const { return m_direction; }
    int PreviousDirection() const { return m_previousDirection; }
    bool FirstPhoto() const { return m_firstPhoto != 0; }

private:
    void LoadPhotos();
    void DrawFrame();
    void DrawPhoto(bool current);

    float m_unit { 0 };
    float m_viewWidth { 0 };
    float m_viewHeight { 0 };
    GLuint m_textures[2] {};
    TextureParam m_currentSize;
    TextureParam m_previousSize;
    int m_direction { 0 };
    int m_previousDirection { 0 };
};

} // namespace slideshow

} // namespace viewer
