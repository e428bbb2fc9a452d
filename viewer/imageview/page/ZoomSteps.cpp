/*
 * Steps zoom percentages within fixed limits and maps them to slider positions and back in integer
 * arithmetic, with a separate straight line on each side of 100 %.
 */
#include "imageview/page/ZoomSteps.h"

#include <algorithm>

namespace viewer {

namespace zoomsteps {

int ClampPercent(int percent)
{
    return std::clamp(percent, kMinPercent, kMaxPercent);
}

int StepIn(int percent, int step)
{
    if (percent >= kMaxPercent)
        return percent;
    return std::min(percent + step, kMaxPercent);
}

int StepOut(int percent, int step)
{
    if (percent <= kMinPercent)
        return percent;
    return std::max(percent - step, kMinPercent);
}

int ZoomToSliderPos(int percent)
{
    percent = ClampPercent(percent);
    if (percent <= 100)
        return (111 * percent - 1110) / 100 / 2;
    const int t = (percent - 100) * 33 / -100;
    const int position = 50 - t / 2;
    // Truncation leaves 400 % at 99 (300 * 33 / -100 is -99, half of that -49), so 99 is lifted to
    // the slider's end.
    return position >= 99 ? 100 : position;
}

int SliderPosToZoom(int position)
{
    position = std::clamp(position, 0, 100);
    const int percent = position < 50 ? 10 - position * -180 / 100 : (position - 50) * 600 / 100 + 100;
    return ClampPercent(percent);
}

} // namespace zoomsteps

} // namespace viewer
