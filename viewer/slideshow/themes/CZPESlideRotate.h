#pragma once

// Theme 15, "Rotate": each photo spins in over the previous one, growing from 5 % to its full
// size about the output's centre while turning once, 18 degrees a frame, over 20 frames.

#include "slideshow/themes/GdiSlideTheme.h"

namespace viewer {

namespace slideshow {

class CZPESlideRotate : public GdiSlideTheme {
public:
    static constexpr int kThemeId = 15;
    static constexpr int kTransitionLength = 20;

    int GetThemeId() override { return kThemeId; }
    const GdiFrameSurface& Background() const { return m_background; }

protected:
    int LastTransitionFrame() const override { return kTransitionLength - 1; }
    void DrawTransitionFrame(int k) override;
    void LoadNextPhotos() override;
    bool CreateExtraSurfaces() override;
    void ReleaseContent() override;
    void ReleaseExtraSurfaces() override;
    void AfterTransition() override;

private:
    std::unique_ptr<Gdiplus::Image> m_image;
    // The last frame of the previous transition; black at the start.
    GdiFrameSurface m_background;
};

} // namespace slideshow

} // namespace viewer
