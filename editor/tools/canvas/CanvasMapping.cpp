/*
 * Converts rectangles between the canvas window's client pixels and image pixels, and works out
 * where a new tool goes and how large it may be. The functions keep no state: each reads origin,
 * scale and sizes from the workspace at the time of the call, so a result is stale after a zoom or
 * scroll.
 */
#include "tools/canvas/CanvasMapping.h"

#include "workspace/CScaleFactor.h"
#include "workspace/CWorkspace.h"

#include <algorithm>

namespace editor::tools {

namespace {

constexpr int kUnchangedFitShrink = 5;

} // namespace

RECT NormalizedRect(const RECT& r)
{
    return { std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
        std::max(r.top, r.bottom) };
}

RECT GetImageScreenRect(const CWorkspace& workspace)
{
    const POINT origin = workspace.GetImageOrigin();
    const SIZE scaled = workspace.GetScaledImageSize();
    return { origin.x, origin.y, origin.x + scaled.cx, origin.y + scaled.cy };
}

RECT ScreenToImageRect(const CWorkspace& workspace, const RECT& rect)
{
    // The workspace's conversion gets coordinates relative to the image's corner: with the origin
    // at 40, a client x of 100 goes in as 60.
    const POINT origin = workspace.GetImageOrigin();
    return NormalizedRect(workspace.ScreenToImageRect(
        { rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y }));
}

RECT GetCenteredScreenRect(const CWorkspace& workspace, SIZE size)
{
    const RECT image = GetImageScreenRect(workspace);
    const SIZE client = workspace.GetClientSize();
    RECT visible = Intersection(image, { 0, 0, client.cx, client.cy });
    // Without a client area (or with the image scrolled away) the image's own centre.
    if (visible.right <= visible.left || visible.bottom <= visible.top)
        visible = image;
    const POINT centre { visible.left + (visible.right - visible.left) / 2,
        visible.top + (visible.bottom - visible.top) / 2 };
    const SIZE scaled = workspace.ImageToScreenSize(size);
    // The right and bottom edges are built from this corner, so halving an odd size loses no
    // pixel: centre 200 and width 51 give 175 to 226.
    const LONG left = centre.x - scaled.cx / 2;
    const LONG top = centre.y - scaled.cy / 2;
    return { left, top, left + scaled.cx, top + scaled.cy };
}

SIZE FitSizeToImage(const CWorkspace& workspace, SIZE size, bool& fitted)
{
    const SIZE image = workspace.GetImageSize();
    fitted = false;
    // Strictly smaller: a size equal to the image's in one direction is fitted too.
    if (size.cx < image.cx && size.cy < image.cy)
        return size;
    const CScaleFactor ratio = MakeFitScaleFactor(image.cx - 1, size.cx, image.cy - 1, size.cy, CScaleFactor {});
    SIZE result = ratio.ScaleSize(size);
    // Rounding can leave the size as it was; a fixed cut then makes sure it changes.
    if (result.cx == size.cx && result.cy == size.cy)
        result = { size.cx - kUnchangedFitShrink, size.cy - kUnchangedFitShrink };
    // A photo of a pixel or two must not give an empty or negative tool.
    result = { std::max<LONG>(result.cx, 1), std::max<LONG>(result.cy, 1) };
    fitted = true;
    return result;
}

} // namespace editor::tools
