#pragma once

// The red-eye circle: follows the mouse over the photo; a click asks the edit window for a
// red-eye preview inside it. It shows only on the canvas.

#include "tools/canvas/CShapeTool.h"

namespace editor::tools {

class COutfocusShapeTool : public CShapeTool {
public:
    COutfocusShapeTool(CWorkspace* workspace, int radius);

    bool HitTest(const POINT&) override { return true; }
    bool OnMouseMove(UINT flags, POINT point) override;
    bool OnLButtonDown(UINT, POINT) override { return true; }
    bool OnLButtonUp(UINT flags, POINT point) override;
    void Render(CSurface&) override { }

protected:
    void DrawFrame(HDC dc, bool toImage, const RECT& rect) override;
};

} // namespace editor::tools
