#pragma once

// Test probes of painting: pixels as 0xAARRGGBB (premultiplied, as the surfaces keep them).

#include "usertest.h"

#include <cstdint>
#include <vector>

namespace user::test {

// The pixel of the top-level surface under a point given in `hwnd`'s client coordinates,
// as drawn (before layering and window regions).
uint32_t SurfacePixel(HWND hwnd, int x, int y);
// The pixel a top-level window shows at a point in its window coordinates.
uint32_t ShownPixel(HWND topLevel, int x, int y);
// The screen: visible top-level windows composed back to front over a black desktop.
uint32_t ScreenPixel(int x, int y);
// Delivers every WM_PAINT waiting for this thread's windows.
void PaintPending();

} // namespace user::test

namespace user::test {

// What the native window of the `sdl` backend shows at a point (false for `null`).
bool BackendPixel(HWND topLevel, int x, int y, uint32_t& out);

// Whether the null backend blends layered windows (it does unless told otherwise here).
void SetLayeredBlending(bool blends);

} // namespace user::test

namespace user::detail {
// The virtual key for an SDL scancode, 0 when there is none.
int VirtualKeyFromScancode(int scancode);
// The SDL_SystemCursor shown for a stock cursor's LoadCursorW id; -1 for another id.
int SdlSystemCursorFor(int stockId);
// A row's run of pixels that a layered click-through window shows on a display without a
// compositor: those at least half opaque. The rest is cut out of the window's shape.
struct DrawnRun {
    int x;
    int y;
    int width;
};
std::vector<DrawnRun> DrawnRuns(const std::vector<uint32_t>& argb, int width, int height);
// A shown pixel's colour without its premultiplied alpha (0xFFRRGGBB).
uint32_t UnpremultipliedColour(uint32_t argb);
// A window region's rectangles as the X Shape extension takes them: clipped to its 16-bit
// coordinates, empty ones left out.
std::vector<RECT> ShapeRectangles(const std::vector<RECT>& region);
} // namespace user::detail
