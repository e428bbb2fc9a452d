/*
 * Converts between the page's scroll ranges and the rectangles of the minimap.
 * ComputeMiniMapGeometry goes from scroll units to pixels, MoveViewInside and CentreViewOn shift
 * the view within the map, and ScrollPositionsFor goes back using the same scale. The functions
 * keep no state, and the map and view they return are relative to the panel.
 */
#include "imageview/minimap/MiniMapGeometry.h"

#include <algorithm>

namespace viewer {

RECT MiniMapInnerRect(int width, int height)
{
    return { 7, 20, width - 7, height - 20 };
}

bool ComputeMiniMapGeometry(int width, int height, const ScrollRange& h, const ScrollRange& v, MiniMapGeometry& out)
{
    const int rw = h.maximum - h.minimum;
    const int rh = v.maximum - v.minimum;
    if (rw == 0 || rh == 0)
        return false;
    RECT map = MiniMapInnerRect(width, height);
    const int mw = map.right - map.left;
    const int mh = map.bottom - map.top;
    double scale = 1.0;
    // The tighter axis sets the scale and the other is centred. A 214 by 190 panel leaves 200 by
    // 150; a photo of 4000 by 2000 gets scale 0.05, a map 100 high and a top of 20 + 25 = 45.
    if (mh != 0 && double(mw) / double(mh) < double(rw) / double(rh)) {
        scale = double(mw) / double(rw);
        map.top += int((mh - rh * scale) / 2);
    } else {
        scale = double(mh) / double(rh);
        map.left += int((mw - rw * scale) / 2);
    }
    // At least one pixel is kept, so a very long or narrow photo still has a map.
    map.right = map.left + std::max(int(rw * scale), 1);
    map.bottom = map.top + std::max(int(rh * scale), 1);
    RECT view {};
    view.left = int((h.position - h.minimum) * scale);
    view.top = int((v.position - v.minimum) * scale);
    view.right = view.left + std::max(int(h.page * scale), 1);
    view.bottom = view.top + std::max(int(v.page * scale), 1);
    OffsetRect(&view, map.left, map.top);
    out = { map, view, scale };
    return true;
}

namespace {

// One axis of a move: a negative step moves the low edge no further than the map's, a positive
// one the high edge no further than the map's.
void MoveAxis(LONG& low, LONG& high, LONG mapLow, LONG mapHigh, int d)
{
    // The size is taken before either edge moves, so stopping at the map's edge shifts the view
    // without shrinking it.
    const LONG size = high - low;
    if (d < 0) {
        low = std::max<LONG>(mapLow, low + d);
        high = low + size;
    } else if (d > 0) {
        high = std::min<LONG>(mapHigh, high + d);
        low = high - size;
    }
}

} // namespace

RECT MoveViewInside(const RECT& view, const RECT& map, int dx, int dy)
{
    RECT r = view;
    MoveAxis(r.left, r.right, map.left, map.right, dx);
    MoveAxis(r.top, r.bottom, map.top, map.bottom, dy);
    return r;
}

RECT CentreViewOn(const RECT& view, const RECT& map, int x, int y)
{
    return MoveViewInside(view, map, x - (view.left + view.right) / 2, y - (view.top + view.bottom) / 2);
}

POINT ScrollPositionsFor(const MiniMapGeometry& g, const ScrollRange& h, const ScrollRange& v)
{
    if (g.scale <= 0)
        return { h.position, v.position };
    // At scale 0.25, a view 60 pixels into the map means position 240 above the minimum. The cap
    // at maximum less page stops rounding from scrolling beyond the last page.
    const int x = std::min(int((g.view.left - g.map.left) / g.scale) + h.minimum, h.maximum - h.page);
    const int y = std::min(int((g.view.top - g.map.top) / g.scale) + v.minimum, v.maximum - v.page);
    return { x, y };
}

POINT SnapMiniMapPosition(int x, int y, int width, int height, int hostWidth, int hostHeight, int snap)
{
    if (hostWidth > 0 && hostHeight > 0) {
        // With a host 1000 wide, a panel of 200 and a snap of 12, x = 790 reaches 1002 and becomes
        // 800. The left and top tests run last, so a panel larger than its host ends at 0.
        if (x + snap + width >= hostWidth)
            x = hostWidth - width;
        if (y + snap + height >= hostHeight)
            y = hostHeight - height;
    }
    if (x <= snap)
        x = 0;
    if (y <= snap)
        y = 0;
    return { x, y };
}

} // namespace viewer
