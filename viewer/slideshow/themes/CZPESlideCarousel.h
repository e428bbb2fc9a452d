#pragma once

// Themes 11 "Carousel" and 12 "CarouselRandom": the old photo is pushed out while the new
// one slides in from the opposite edge, eased and cross-faded over 40 frames. Carousel always
// moves to the left; CarouselRandom picks one of four directions per change.

#include "slideshow/themes/GdiSlideTheme.h"

namespace viewer {

namespace slideshow {

class CZPESlideCarousel : public GdiPairTheme {
public:
    static constexpr int kThemeId = 11;
    static constexpr int kTransitionLength = 40;
    // Photos larger than this in either side are drawn at 80 %.
    static constexpr int kShrinkAbove = 300;
    enum Direction { kLeft = 1, kRight = 2, kUp = 3, kDown = 4 };

    // E[k] = 1 - (1 - k/40)^5, rounded to 6 decimals.
    static const double kEase[kTransitionLength];

    int GetThemeId() override { return kThemeId; }
    Gdiplus::Rect FitRect(int32_t imageWidth, int32_t imageHeight) override;
    int CurrentDirection() const { return m_direction; }

    struct Offsets {
        int nextX, nextY, currentX, currentY;
    };
    // Where the two photos are moved in frame k for a direction and an output size.
    static Offsets FrameOffsets(int direction, int k, int width, int height);

protected:
    int LastTransitionFrame() const override { return kTransitionLength - 1; }
    void DrawTransitionFrame(int k) override;
    void LoadNextPhotos() override;

    int m_direction { kLeft };
};

class CZPESlideCarouselRandom : public CZPESlideCarousel {
public:
    static constexpr int kThemeId = 12;
    int GetThemeId() override { return kThemeId; }

protected:
    void LoadNextPhotos() override;
};

} // namespace slideshow

} // namespace viewer
