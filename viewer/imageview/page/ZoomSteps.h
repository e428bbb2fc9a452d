#pragma once

// The image page's zoom percentage: steps between 10 % and 400 %, and the mapping between a
// percentage and the zoom slider's position (0 to 100; 100 % sits at 49 and 50).

namespace viewer {

namespace zoomsteps {
constexpr int kMinPercent = 10;
constexpr int kMaxPercent = 400;
constexpr int kStep = 10;

int ClampPercent(int percent);
// The next percentage one step in or out; the same percentage at the limit.
int StepIn(int percent, int step = kStep);
int StepOut(int percent, int step = kStep);
int ZoomToSliderPos(int percent);
int SliderPosToZoom(int position);
} // namespace zoomsteps

} // namespace viewer
