#pragma once

// Test probes of painting: pixels as 0xAARRGGBB (premultiplied, as the surfaces keep them).

#include "usertest.h"

#include <cstdint>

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

} // namespace user::test

namespace user::detail {
// The virtual key for an SDL scancode, 0 when there is none.
int VirtualKeyFromScancode(int scancode);
// The SDL_SystemCursor shown for a stock cursor's LoadCursorW id; -1 for another id.
int SdlSystemCursorFor(int stockId);
} // namespace user::detail
