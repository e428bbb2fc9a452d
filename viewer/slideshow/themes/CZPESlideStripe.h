#pragma once

// Theme 13, "Stripe": the new photo opens through vertical blinds, one strip every 30 pixels
// widening by 2 pixels a frame for 15 frames. Both photos are drawn once per change into
// surfaces of their own, fitted to the output's height.

#include "slideshow/themes/GdiSlideTheme.h"

namespace viewer {

namespace slideshow {

class CZPESlideStripe : public GdiPairTheme {
public:
    static constexpr int kThemeId = 13;
    static constexpr int kTransitionLength = 15;
    static constexpr int kBand = 30;

    int GetThemeId() override { return kThemeId; }
    // Where a photo of w x h lands on its surface: fitted to the output's height, never
    // enlarged, centred (a wide photo is cut at both sides).
    static Gdiplus::Rect HeightFit(int w, int h, int width, int height);

protected:
    int LastTransitionFrame() const override { return kTransitionLength - 1; }
    void DrawTransitionFrame(int k) override;
    void LoadNextPhotos() override;
    void ReleaseContent() override;

private:
    // False when the surface's DIB section cannot be made.
    bool DrawOnSurface(Gdiplus::Image* image, GdiFrameSurface& surface);

    GdiFrameSurface m_currentSurface;
    GdiFrameSurface m_nextSurface;
};

} // namespace slideshow

} // namespace viewer
