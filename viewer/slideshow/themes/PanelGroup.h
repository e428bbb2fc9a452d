#pragma once

// Flat textured rectangles that move together: the Origami theme cuts its photos into such
// groups and folds, flips and slides them one step per frame. The operations draw at once on
// the current model-view matrix; only the step and, while zooming, the texture rectangles change.

#include "slideshow/themes/GlTextureUtils.h"

#include <vector>

namespace viewer {

namespace slideshow {

struct Panel {
    float x0 { 0 }, x1 { 0 }, y0 { 0 }, y1 { 0 };
    // t counts from the bottom of the picture.
    float s0 { 0 }, s1 { 0 }, t0 { 0 }, t1 { 0 };
    GLuint texture { 0 };
};

struct PanelGroup {
    int step { 0 };
    float axisX { 0 }, axisY { 0 }, axisZ { 0 };
    float slideX { 0 }, slideY { 0 }, slideZ { 0 };
    float slideZOffset { 0 };
    float pivotX0 { 0 };
    float pivotX1 { 0 };
    float pivotY3 { 0 };
    float pivotY2 { 0 };
    std::vector<Panel> panels;
};

constexpr int kFoldTableSize = 40;
// Fold angle in degrees, 0 to 90 with a slow start and end.
extern const float kEaseTable[kFoldTableSize];
// A damped swing that settles at 1.
extern const float kBounceTable[kFoldTableSize];

// The angle each step function turns a group at `step`.
float EasedAngle(int step);
float BounceAngle(int step);
float LinearAngle(int step);

void DrawPanels(const PanelGroup& group);
void DrawPanelsZooming(PanelGroup& group);
void FoldPanels(int foldType, const PanelGroup& group, float angle, float axisX, float axisY, float axisZ);
void FoldStepEased(PanelGroup& group);
void FoldStepBounce(PanelGroup& group);
void FoldStepLinear(int foldType, PanelGroup& group);
void SlidePanels(PanelGroup& group);
// An index past the end leaves the rectangle (or the panel) as it is.
void GetPanelTexRect(const PanelGroup& group, size_t index, TexRect& out);
void SetPanelTexRect(PanelGroup& group, size_t index, const TexRect& rect);

} // namespace slideshow

} // namespace viewer
