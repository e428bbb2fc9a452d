#pragma once

// Nearest-neighbour scaling of a 32-bit frame to the output size; the fourth byte becomes 0.

#include <cstdint>

namespace viewer {

namespace slideshow {

void ScaleFrame(const uint8_t* src, int srcWidth, int srcHeight, uint8_t* dst, int dstWidth, int dstHeight);

// The source index for a destination index: the exact quotient rounded to nearest, a half
// rounding down, clamped to the last index.
int ScaleSourceIndex(int dstIndex, int srcCount, int dstCount);

} // namespace slideshow

} // namespace viewer
