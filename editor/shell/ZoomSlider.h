#pragma once

// The zoom sliders' scale: positions 0 to 49 cover 10 % to 98 %, 50 to 100 cover 100 % to 400 %.

namespace editor {

int ZoomToSliderPos(int percent);
int SliderPosToZoom(int position);

} // namespace editor
