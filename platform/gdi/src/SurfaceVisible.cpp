/*
 * Sets a DC's visible region from a handle: null clears it, and a handle that is no region gives a
 * default-constructed one.
 */
#include "GdiInternal.h"
#include "gdi/Surface.h"

namespace gdi {

void SetSurfaceDCVisibleRgn(HDC hdc, HRGN region)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return;
    if (!region) {
        dc->visibleRgn.reset();
        return;
    }
    if (auto rgn = LookupAs<Region>(region, Kind::Region))
        dc->visibleRgn = rgn->data;
    else
        dc->visibleRgn = RegionData {};
}

} // namespace gdi
