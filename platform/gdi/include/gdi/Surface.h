#pragma once

// The seams of the GDI layer towards the window system, GDI+ and tests.

#include "wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct LOGFONTW;

namespace gdi {

// A 32-bit BGRA pixel area, premultiplied as cairo keeps it. `top` is the first byte of the
// visual top row; `stride` is negative for bottom-up storage.
struct SurfaceView {
    uint8_t* top { nullptr };
    int stride { 0 };
    int width { 0 };
    int height { 0 };
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(top + static_cast<ptrdiff_t>(y) * stride); }
};

// A device context over a 32-bit BGRA surface owned by the caller (a window's back buffer).
// The memory must outlive the DC; DeleteDC releases the context but never the memory.
HDC CreateSurfaceDC(void* top, int width, int height, int stride);

// Where a child window sits on its top-level surface: drawing is moved by `origin` and
// clipped to `visible` (surface coordinates, null for the whole surface). Callers' own clip
// regions and origins stay relative to the child.
void SetSurfaceDCOrigin(HDC hdc, POINT origin, const RECT* visible);
// Narrows what SetSurfaceDCOrigin made visible to a region (surface coordinates): the
// update region less clipped children and siblings. Null takes the narrowing away.
void SetSurfaceDCVisibleRgn(HDC hdc, HRGN region);
// Puts back the defaults a fresh window DC has (objects, colours, modes, clip, origins).
void ResetDC(HDC hdc);

// System colours (COLOR_* indexes) for colour-index brushes, DrawEdge and DrawFrameControl:
// a built-in light palette until the window system supplies its own GetSysColor.
using SysColorSource = COLORREF (*)(int index);
void SetSysColorSource(SysColorSource source);
COLORREF SysColor(int index);

// The screen the display DC reports (HORZRES, VERTRES); 1920 x 1080 until told.
void SetDisplaySize(int width, int height);

// For GDI+ drawing on a DC: the DC's target pixels (null top when the DC has none), the
// device offset of its logical origin and the clip in target coordinates (empty vector and
// `clipped` false when unclipped). Call BeginDirectAccess before touching the pixels and
// EndDirectAccess after, so bitmaps kept in another layout are brought in and written back.
struct DirectAccess {
    SurfaceView view;
    POINT offset {};
    bool clipped { false };
    std::vector<RECT> clip;
};
bool BeginDirectAccess(HDC hdc, DirectAccess& access);
void EndDirectAccess(HDC hdc);
// The same for a bitmap not selected anywhere.
bool BeginBitmapAccess(HBITMAP bitmap, SurfaceView& view);
void EndBitmapAccess(HBITMAP bitmap);

// Reads a DC's font as LOGFONTW (the one selected, or the default).
bool GetDCFont(HDC hdc, LOGFONTW* font);

// Writes the bitmap as an RGBA PNG (colours un-premultiplied). For tests and debugging.
bool WriteBitmapPng(HBITMAP bitmap, const std::string& path);
// Writes what the DC's selected bitmap or surface holds.
bool WriteDCPng(HDC hdc, const std::string& path);
bool WriteSurfacePng(const SurfaceView& view, const std::string& path);

// Family name fontconfig and pango settle on for the font, and for one character drawn in
// it (fallback fonts included): lets callers and tests see what a face name became.
std::string ResolvedFontFamily(HFONT font, char32_t sample = U'A');

} // namespace gdi
