#pragma once

// The slideshow page's photo layer: it shows the loader's photo while no theme draws over it,
// draws nothing while that photo is still loading (the page keeps what it shows), puts a page
// left in two-photo mode back to one photo, and opens the slideshow's popup menu on a right click.

#include "imageview/layers/CVirtualViewLayer.h"

namespace viewer {

namespace slideshow {

class CVirtualSlideShowViewLayer : public CVirtualViewLayer {
public:
    using CVirtualViewLayer::CVirtualViewLayer;

    // The popup menu in use (the slideshow's, with the show in front) at the point, in screen
    // coordinates of the layer's window; the layer's offset is not added.
    int OnRButtonUp(UINT flags, int x, int y) override;
    void OnDraw(HDC dc) override;
};

} // namespace slideshow

} // namespace viewer
