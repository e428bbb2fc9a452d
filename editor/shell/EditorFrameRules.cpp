/*
 * Holds the frame window's geometry as pure functions of their arguments: which part of the frame
 * a point hits, and where a window rectangle fits on the work area.
 */
#include "EditorFrameRules.h"

#include <algorithm>

namespace editor {

int EditorFrameHitTest(POINT p, int w, int h, bool maximized)
{
    const int x = p.x, y = p.y, b = kFrameBorder;
    // A maximized window offers no sizing edges, only its caption.
    if (maximized)
        return y < kCaptionHeight ? HTCAPTION : HTNOWHERE;
    if (x < b && y >= b && y < h - b)
        return HTLEFT;
    // The right edge ends at the size grip, which is tested further down as the bottom-right
    // corner.
    if (x >= w - b && y >= b && y < h - kSizeGrip)
        return HTRIGHT;
    if (x >= b && x < w - b && y < b)
        return HTTOP;
    if (x < b && y < b)
        return HTTOPLEFT;
    if (x >= w - b && y < b)
        return HTTOPRIGHT;
    if (x < b && y >= h - b)
        return HTBOTTOMLEFT;
    if (x >= w - kSizeGrip && y >= h - kSizeGrip)
        return HTBOTTOMRIGHT;
    if (x >= b && x < w - kSizeGrip && y >= h - b)
        return HTBOTTOM;
    if (x >= b && x < w - b && y >= b && y < kCaptionHeight)
        return HTCAPTION;
    if (x >= b && x < w - b && y >= h - kBottomDragBand && y < h - b)
        return HTCAPTION;
    return HTNOWHERE;
}

RECT ClampToWorkArea(const RECT& normal, const RECT& work)
{
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    // The work area is applied after the minimum, so it wins when smaller.
    int width = std::min<int>(std::max<int>(normal.right - normal.left, kMinTrackWidth), workWidth);
    int height = std::min<int>(std::max<int>(normal.bottom - normal.top, kMinTrackHeight), workHeight);
    width = std::max(width, 1);
    height = std::max(height, 1);
    // With work from 0 to 1920, a 1000 wide window at 1800 moves to 920.
    const int left = std::clamp<int>(normal.left, work.left, work.right - width);
    const int top = std::clamp<int>(normal.top, work.top, work.bottom - height);
    return { left, top, left + width, top + height };
}

} // namespace editor
