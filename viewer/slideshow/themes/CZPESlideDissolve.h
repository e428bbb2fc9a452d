#pragma once

// Theme 10, "Dissolve", the default: a 20-frame cross-fade over black, photos fitted and
// never enlarged.

#include "slideshow/themes/GdiSlideTheme.h"

namespace viewer {

namespace slideshow {

class CZPESlideDissolve : public GdiPairTheme {
public:
    static constexpr int kThemeId = 10;
    static constexpr int kTransitionLength = 20;

    int GetThemeId() override { return kThemeId; }

protected:
    int LastTransitionFrame() const override { return kTransitionLength - 1; }
    void DrawTransitionFrame(int k) override;
};

} // namespace slideshow

} // namespace viewer
