#pragma once

// The minimap's arithmetic: where the thumbnail of the whole photo lies in the panel, which
// part of it the page shows, and the scroll positions a moved view rectangle asks for.

#include "winuser.h"
#include "wintypes.h"

namespace viewer {

struct ScrollRange {
    int minimum { 0 };
    int maximum { 0 };
    int page { 0 };
    int position { 0 };
};

struct MiniMapGeometry {
    RECT map {}; // the thumbnail, in minimap coordinates
    RECT view {}; // the part the page shows
    double scale { 1.0 }; // minimap pixels per photo pixel
};

// The panel's inner area for the thumbnail: 7 pixels in at the sides, 20 at top and bottom.
RECT MiniMapInnerRect(int width, int height);

// Fits the photo's scroll ranges into a `width` × `height` minimap. False (and `out`
// untouched) when a range is empty.
bool ComputeMiniMapGeometry(int width, int height, const ScrollRange& h, const ScrollRange& v, MiniMapGeometry& out);

// Moves `view` by (dx, dy), each edge held inside `map`, its size kept.
RECT MoveViewInside(const RECT& view, const RECT& map, int dx, int dy);

// Centres `view` on (x, y), held inside `map`.
RECT CentreViewOn(const RECT& view, const RECT& map, int x, int y);

// The page's scroll positions that show the part under `view`, never past maximum − page.
POINT ScrollPositionsFor(const MiniMapGeometry& geometry, const ScrollRange& h, const ScrollRange& v);

// Where a minimap dragged to (x, y) lands in a W × H host: within `snap` pixels of an edge it
// sticks to that edge, and it never leaves the host.
POINT SnapMiniMapPosition(int x, int y, int width, int height, int hostWidth, int hostHeight, int snap);

} // namespace viewer
