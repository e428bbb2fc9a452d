#pragma once

// Theme 10, "Dissolve", the default: a 20-frame cross-fade over black, photos fitted and
// never enlarged.

#include "slideshow/themes/GdiSlideTheme.h"

#include <memory>

namespace slideshow {

class CZPESlideDissolve : public GdiPairTheme {
public:
    static constexpr int kThemeId = 10;
    static constexpr int kTransitionLength = 20;

    int GetThemeId() override { return kThemeId; }

protected:
    int LastTransitionFrame() const override { return kTransitionLength - 1; }
    void DrawTransitionFrame(int k) override;
    void LoadNextPhotos() override;
    void ReleaseContent() override;

private:
    // The photo drawn once at its fitted size, so each frame of the fade only mixes it in
    // rather than scaling the whole photo again; the photo itself when that fails.
    Gdiplus::Image* Fitted(Gdiplus::Image* photo, const Gdiplus::Rect& at, std::unique_ptr<Gdiplus::Bitmap>& copy);

    std::unique_ptr<Gdiplus::Bitmap> m_nextFitted;
    std::unique_ptr<Gdiplus::Bitmap> m_currentFitted;
};

} // namespace slideshow
