#pragma once

// The crop frame: darkens the photo outside it, reports its size to the crop panel and, while
// it exists, takes every click on the canvas (a click outside starts a new frame there).

#include "tools/canvas/CShapeTool.h"

namespace editor::tools {

class CCropShapeTool : public CShapeTool, public ICropShapeTool {
public:
    // Black at this alpha over the photo outside the frame.
    static constexpr int kShadeAlpha = 68;

    CCropShapeTool(CWorkspace* workspace, SIZE size);

    bool TakesEveryClick() const override { return true; }
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseMove(UINT flags, POINT point) override;
    void Paint(Gdiplus::Graphics* graphics, bool toImage) override;
    // The frame is never burnt into the photo.
    void Render(CSurface&) override { }

protected:
    void NotifySize(SIZE size) override;
    int FramePenStyle() const override;
};

} // namespace editor::tools
