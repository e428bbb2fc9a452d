/*
 * Flattens a photo with a bilateral filter and subtracts outlines found in its grey version, which
 * gives a cartoon look. Smoothing and edge finding run on separate copies and meet in the final
 * subtraction; with no layers requested, just the smoothed picture is written.
 */
#include "FilterCommon.h"
#include "PlaneOps.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr int32_t kSmoothRadius = 12;
constexpr double kSmoothSigma = 15.0;
constexpr int32_t kMaxLayers = 9;

} // namespace

int32_t FilterCartoonEdges(CAMFILTER_LONG_ARGS)
{
    const FilterImage in = DescribeImage(source, width, height, 3, sourceStride);
    FilterImage out = DescribeImage(destination, width, height, 3, destinationStride);
    // Smoothed in a packed copy, so each picture keeps its own stride.
    FilterImage smooth = InitImage(width, height, 3);
    CopyImage(in, smooth);
    const int32_t layers = std::clamp(Param(p1), 0, kMaxLayers);
    FilterImage grey;
    if (layers > 0) {
        grey = InitImage(width, height, 1);
        // Grey has to be taken before anything is written to the destination, which may be the
        // same memory as the source.
        RgbToGray(source, grey.pixels, width, height, sourceStride, grey.stride);
    }
    BilateralFilter(smooth.pixels, smooth.pixels, width, height, smooth.stride, 3, kSmoothRadius, kSmoothRadius,
        kSmoothSigma, kSmoothSigma);
    CopyImage(smooth, out);
    if (layers > 0) {
        BoxBlurPlane(grey.pixels, grey.pixels, width, height, grey.stride, grey.stride, 1);
        // p2 = 3 gives 127 - 24 = 103. The inner limit keeps the product with 8 from overflowing
        // for huge p2.
        const int32_t base = std::clamp(127 - 8 * std::clamp(Param(p2), -1000, 1000), 16, 240);
        const FilterImage edges = EdgeLayers(grey, layers, base);
        FilterImage outline = InitImage(width, height, 3);
        GrayToRgb(edges.pixels, outline.pixels, width, height, edges.stride, outline.stride);
        SubtractImages(out, outline, out);
    }
    return kCameraFilterDone;
}

} // namespace camfilter
