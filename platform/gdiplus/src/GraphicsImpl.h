#pragma once

#include "BitmapStore.h"
#include "Geometry.h"

#include <cairo.h>

#include <optional>
#include <vector>

namespace Gdiplus::detail {

enum class Op { Fill, Stroke, Image, Text, Clear };

struct GraphicsState {
    Matrix world;
    Unit pageUnit { UnitDisplay };
    REAL pageScale { 1 };
    SmoothingMode smoothing { SmoothingModeDefault };
    InterpolationMode interpolation { InterpolationModeDefault };
    PixelOffsetMode pixelOffset { PixelOffsetModeDefault };
    CompositingMode compositing { CompositingModeSourceOver };
    CompositingQuality compositingQuality { CompositingQualityDefault };
    TextRenderingHint textHint { TextRenderingHintSystemDefault };
    std::optional<Region> clip; // device space
};

struct GraphicsImpl {
    ~GraphicsImpl();

    HDC hdc { nullptr };
    Image* image { nullptr };
    HDC imageDC { nullptr }; // handed out by GetHDC for image targets
    cairo_surface_t* surface { nullptr };
    cairo_t* cr { nullptr };
    int width { 0 };
    int height { 0 };
    double baseX { 0 };
    double baseY { 0 };
    std::vector<RECT> hdcClip;
    bool hdcClipped { false };
    GraphicsState state;
    std::vector<GraphicsState> saved;
    cairo_surface_t* clipMask { nullptr }; // for clips that are not one rectangle
    Status last { Ok };
    bool grouped { false };

    bool Valid() const { return cr != nullptr; }
    // Sets up clip, transform and quality for one drawing call; End finishes it.
    void Begin(Op op);
    void End();
    void RebuildClipMask();
    double PageToPixels() const;
    // World -> device matrix (without the pixel-offset shift).
    cairo_matrix_t DeviceMatrix() const;
};

} // namespace Gdiplus::detail
