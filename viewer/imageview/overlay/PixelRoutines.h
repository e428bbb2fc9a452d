#pragma once

// The overlay controls' pixel routines over 32-bit BGRA buffers whose rows are `stride`
// pixels apart. Blends write 0 into the alpha byte, as the page surface expects.

#include "wintypes.h"

namespace viewer {

namespace overlay {

// Full opacity of an overlay control.
constexpr int kFullOpacity = 179;

struct PixelBuffer {
    DWORD* pixels { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 }; // in pixels
};

struct ConstPixelBuffer {
    const DWORD* pixels { nullptr };
    int width { 0 };
    int height { 0 };
    int stride { 0 };
};

// Copies a w × h block from (sx, sy) of the source to (dx, dy) of the target, clipped to both.
void PixelCopy(PixelBuffer target, int dx, int dy, ConstPixelBuffer source, int sx, int sy, int w, int h);

// The controls' blend: each source pixel weighs with its own alpha scaled by opacity / 179.
// Opacities above 179 count as 179, so no channel can pass its source value.
void PixelBlendOpacity(
    PixelBuffer target, int dx, int dy, ConstPixelBuffer source, int sx, int sy, int w, int h, int opacity);

// Every pixel weighs `alpha` (0–255) whatever its own alpha.
void PixelBlendConstant(
    PixelBuffer target, int dx, int dy, ConstPixelBuffer source, int sx, int sy, int w, int h, int alpha);

// Moves a w × h block toward `colour` (a COLORREF) by amount / 256 (clamped to 0–256).
void PixelTint(PixelBuffer target, int dx, int dy, int w, int h, COLORREF colour, int amount);

// One pixel moved toward another by k / 256, per channel; alpha byte 0.
DWORD BlendPixel(DWORD d, DWORD s, int k);

} // namespace overlay

} // namespace viewer
