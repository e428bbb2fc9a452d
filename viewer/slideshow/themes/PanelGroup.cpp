/*
 * Each step function turns the group's frame counter into an angle or an offset, puts that on the
 * current matrix and draws the panels through DrawPanels. The counter is the only animation clock,
 * so one call per frame sets the speed, and resetting it to 0 replays the move. No function here
 * saves or restores the matrix, so a caller drawing several groups must do that around each call.
 */
#include "slideshow/themes/PanelGroup.h"

namespace viewer {

namespace slideshow {

const float kEaseTable[kFoldTableSize] = { 0.0f, 0.64059f, 1.811929f, 3.329055f, 5.126404f, 7.166649f, 9.425289f,
    11.885131f, 14.533759f, 17.362198f, 20.364153f, 23.535568f, 26.874371f, 30.380394f, 34.055069f, 37.902092f,
    41.926758f, 46.13699f, 50.542965f, 55.158279f, 60.00005f, 64.615791f, 68.623245f, 72.117798f, 75.167213f,
    77.8228f, 80.125023f, 82.107735f, 83.800034f, 85.228294f, 86.416748f, 87.388657f, 88.166298f, 88.771729f,
    89.226563f, 89.552475f, 89.770889f, 89.903419f, 89.971428f, 89.996521f };

const float kBounceTable[kFoldTableSize] = { 0.0f, 0.271762f, 0.646447f, 1.0f, 1.25f, 1.36412f, 1.35355f, 1.25747f,
    1.125f, 1.0f, 0.911612f, 0.871265f, 0.875f, 0.90897f, 0.955806f, 1.0f, 1.03125f, 1.04551f, 1.04419f, 1.03218f,
    1.01562f, 1.0f, 0.988951f, 0.983908f, 0.984375f, 0.988621f, 0.994476f, 1.0f, 1.00391f, 1.00569f, 1.00552f,
    1.00402f, 1.00195f, 1.0f, 0.998619f, 0.997989f, 0.998047f, 0.998578f, 0.999309f, 1.0f };

// The table ends just short of the quarter turn at 89.9965; a step outside it gives exactly 90, so
// a finished fold lies flat.
float EasedAngle(int step)
{
    return step >= 0 && step < kFoldTableSize ? kEaseTable[step] : 90.0f;
}

// Steps 0 to 6 rise evenly to 90, and step 7 holds 90 because the bounce table starts at 0. Step
// 12 then swings past the end to 90 + 90 x 1.36412, about 212.8, before settling at 180 from step
// 46.
float BounceAngle(int step)
{
    if (step < 7)
        return static_cast<float>(step * 15);
    const int k = step - 7;
    return k < kFoldTableSize ? 90.0f + 90.0f * kBounceTable[k] : 180.0f;
}

// 90 occurs at both step 6 and step 7, and 180 is reached at step 13.
float LinearAngle(int step)
{
    if (step < 7)
        return static_cast<float>(step * 15);
    if (step < 14)
        return static_cast<float>((step - 7) * 15 + 90);
    return 180.0f;
}

void DrawPanels(const PanelGroup& group)
{
    gl::GlCalls& gl = gl::Calls();
    for (const Panel& p : group.panels) {
        gl.BindTexture(GL_TEXTURE_2D, p.texture);
        DrawTexturedQuad(p.s0, p.s1, p.t0, p.t1, p.x0, p.x1, p.y0, p.y1, 0.0f, 0.0f);
    }
}

void DrawPanelsZooming(PanelGroup& group)
{
    gl::GlCalls& gl = gl::Calls();
    for (Panel& p : group.panels) {
        // Both edges move in by 1/3000 of the current span, so the centre stays put and the span
        // shrinks by the factor 2998/3000 per call without ever crossing over.
        const float c = (p.s1 - p.s0) / 3000.0f;
        p.s0 += c;
        p.s1 -= c;
        const float d = (p.t1 - p.t0) / 3000.0f;
        p.t0 += d;
        p.t1 -= d;
        gl.BindTexture(GL_TEXTURE_2D, p.texture);
        DrawTexturedQuad(p.s0, p.s1, p.t0, p.t1, p.x0, p.x1, p.y0, p.y1, 0.0f, 0.0f);
    }
}

// Moving the pivot to the origin, turning and moving back rotates about a line through the pivot.
// Types 0 and 1 take a pivot in x, 2 and 3 one in y, and any other type turns about the origin.
void FoldPanels(int foldType, const PanelGroup& group, float angle, float axisX, float axisY, float axisZ)
{
    float px = 0.0f, py = 0.0f;
    switch (foldType) {
    case 0: px = group.pivotX0; break;
    case 1: px = group.pivotX1; break;
    case 2: py = group.pivotY2; break;
    case 3: py = group.pivotY3; break;
    default: break;
    }
    gl::GlCalls& gl = gl::Calls();
    gl.Translatef(px, py, 0.0f);
    gl.Rotatef(angle, axisX, axisY, axisZ);
    gl.Translatef(-px, -py, 0.0f);
    DrawPanels(group);
}

void FoldStepEased(PanelGroup& group)
{
    // The angle is read before the step advances, so the first frame shows the group unturned.
    FoldPanels(1, group, EasedAngle(group.step), group.axisX, group.axisY, group.axisZ);
    ++group.step;
}

void FoldStepBounce(PanelGroup& group)
{
    FoldPanels(3, group, BounceAngle(group.step), group.axisX, group.axisY, group.axisZ);
    ++group.step;
}

void FoldStepLinear(int foldType, PanelGroup& group)
{
    FoldPanels(foldType, group, LinearAngle(group.step), group.axisX, group.axisY, group.axisZ);
    ++group.step;
}

void SlidePanels(PanelGroup& group)
{
    // Here the step advances first, so the first frame is already one slide away from the start;
    // slideZOffset is added once, not per step.
    ++group.step;
    const float n = static_cast<float>(group.step);
    gl::Calls().Translatef(n * group.slideX, n * group.slideY, n * group.slideZ + group.slideZOffset);
    DrawPanels(group);
}

void GetPanelTexRect(const PanelGroup& group, size_t index, TexRect& out)
{
    if (index >= group.panels.size())
        return;
    const Panel& p = group.panels[index];
    out = { p.s0, p.s1, p.t0, p.t1 };
}

void SetPanelTexRect(PanelGroup& group, size_t index, const TexRect& rect)
{
    if (index >= group.panels.size())
        return;
    Panel& p = group.panels[index];
    p.s0 = rect.s0;
    p.s1 = rect.s1;
    p.t0 = rect.t0;
    p.t1 = rect.t1;
}

} // namespace slideshow

} // namespace viewer
