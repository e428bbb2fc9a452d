#include "gl/GlPresent.h"

#include "gl/GlCalls.h"

#include <algorithm>
#include <cstdint>

namespace gl {

bool SwapBuffers(HDC hdc)
{
    GlCalls& calls = Calls();
    calls.Finish();
    if (!hdc)
        return false;
    HGDIOBJ bitmap = GetCurrentObject(hdc, OBJ_BITMAP);
    DIBSECTION ds {};
    if (!bitmap || GetObjectW(bitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds))
        return false;
    if (ds.dsBm.bmBitsPixel != 32 || !ds.dsBm.bmBits || ds.dsBm.bmWidth <= 0 || ds.dsBm.bmHeight <= 0)
        return false;
    const int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight;
    calls.ReadPixels(0, 0, w, h, ds.dsBm.bmBits);
    // GL gives the bottom row first, as a bottom-up DIB holds it; a top-down one is turned.
    if (ds.dsBmih.biHeight < 0) {
        auto* rows = static_cast<uint8_t*>(ds.dsBm.bmBits);
        const size_t stride = static_cast<size_t>(w) * 4;
        for (int y = 0; y < h / 2; ++y)
            std::swap_ranges(rows + y * stride, rows + (y + 1) * stride, rows + (h - 1 - y) * stride);
    }
    return true;
}

} // namespace gl
