#pragma once

#include "ToneCurve.h"

namespace camfilter {

// Brightness and contrast on a 0..1 scale, in single precision.
float BrightnessContrastValue(float brightness, float contrast, float x);
// The fixed table of brightness 0 and contrast 20, built once.
const ToneTable& VividContrastTable();

} // namespace camfilter
