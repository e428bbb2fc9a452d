#pragma once

// What the minimap needs of the page view it navigates; the page views implement it.

#include "imageview/minimap/MiniMapGeometry.h"
#include "wintypes.h"

namespace viewer {

class IMiniMapPage {
public:
    virtual ~IMiniMapPage() = default;

    // Axis 0 horizontal, 1 vertical; false when the page has no range.
    virtual bool GetScrollRange(int axis, ScrollRange& out) = 0;
    virtual void SetScrollRange(int axis, const ScrollRange& range) = 0;
    // Pans the selected layer by the distance in photo pixels.
    virtual void PanSelected(int dx, int dy) = 0;
    virtual void Repaint() = 0;
    virtual void RepaintRect(const RECT& rect) = 0;
    // Draws the whole photo scaled into the box.
    virtual void DrawPhotoInto(HDC dc, int x, int y, int width, int height) = 0;
    virtual bool IsAnimated() = 0;
    // Tells the page image object that a drag runs (it may draw faster meanwhile) or ended.
    virtual void SetDragRunning(bool running) = 0;
};

} // namespace viewer
