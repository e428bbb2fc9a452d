/*
 * Converts between zoom percent and slider position in whole numbers, clamping whatever comes in.
 */
#include "ZoomSlider.h"

#include <algorithm>

namespace editor {

int ZoomToSliderPos(int percent)
{
    const int z = std::clamp(percent, 10, 400);
    if (z <= 100)
        return (111 * z - 1110) / 100 / 2;
    const int position = 33 * (z - 100) / 100 / 2 + 50;
    // At 400 the truncated halves add up to 99, so the top becomes 100.
    return position >= 99 ? 100 : position;
}

int SliderPosToZoom(int position)
{
    const int p = std::clamp(position, 0, 100);
    const int zoom = p < 50 ? 180 * p / 100 + 10 : int(600.0 * (p - 50) / 100 + 100);
    return std::clamp(zoom, 10, 400);
}

} // namespace editor
