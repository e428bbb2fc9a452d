#pragma once

#include "PixelOps.h"

#include <cstdint>

// Plane and picture operations shared by the drawing filters (sketches, cartoon edges, painting).
namespace camfilter {

void EqualizeHistogram(const FilterImage& source, FilterImage& destination);
// output = min(255, a + b) byte by byte; nothing unless a and b match in layout.
void AddImages(const FilterImage& a, const FilterImage& b, FilterImage& output);
// output = max(0, a − b) byte by byte; nothing unless a and b match in size.
void SubtractImages(const FilterImage& a, const FilterImage& b, FilterImage& output);

// 255 on edges, 0 elsewhere; the edge plane is packed (stride = width).
void CannyEdgeMap(const uint8_t* grey, uint8_t* edges, int32_t width, int32_t height, int32_t low, int32_t high);
void AddShiftedPlane(
    const FilterImage& accumulator, const FilterImage& layer, FilterImage& output, int32_t dx, int32_t dy);
// Edge maps at widening thresholds, each shifted by one pixel, added up.
FilterImage EdgeLayers(const FilterImage& grey, int32_t layers, int32_t base);

} // namespace camfilter
