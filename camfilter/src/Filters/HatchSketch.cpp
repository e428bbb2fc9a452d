/*
 * Draws a photo as a hatched grey sketch by filling four tone bands with four supplied textures.
 * Edges are taken from the plain grey picture first; the grey is then smoothed and equalized,
 * split into bands and summed. The outline is subtracted from that sum, and softening and
 * brightening follow. The destination is written last, so the source is read in full before it
 * changes.
 */
#include "FilterCommon.h"
#include "PlaneOps.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr int32_t kMaxLayers = 8;
constexpr int32_t kEdgeBase = 127;
constexpr int32_t kSmoothRadius = 12;
constexpr double kSmoothSigma = 12.0;
constexpr int32_t kSoftenWindow = 2;

struct ToneBand {
    int32_t low;
    int32_t high;
    int32_t texture; // 0-based auxiliary buffer
};

// Darkest to lightest; each grey level lies in exactly one band.
constexpr ToneBand kBands[] = { { 0, 15, 2 }, { 16, 127, 3 }, { 128, 239, 1 }, { 240, 255, 0 } };

} // namespace

void TextureToneBand(
    const FilterImage& grey, const FilterImage& texture, FilterImage& output, int32_t low, int32_t high)
{
    for (int32_t y = 0; y < grey.height; ++y) {
        const uint8_t* g = grey.Row(y);
        const uint8_t* t = texture.Row(y);
        uint8_t* out = output.Row(y);
        // Inside the band, three quarters of the grey plus about 40% of the texture: grey 100 and
        // texture 200 give 75 + 79 = 154. Outside it the output is 0, so bands can be added
        // together. Two bright inputs reach 191 + 101, hence the limit.
        for (int32_t x = 0; x < grey.width; ++x)
            out[x] = g[x] < low || g[x] > high
                ? 0
                : static_cast<uint8_t>(ClampByte(((g[x] * 192) >> 8) + ((t[x] * 102) >> 8)));
    }
}

int32_t FilterHatchSketch(CAMFILTER_LONG_ARGS)
{
    uint8_t* textures[4] = { buffer1, buffer2, buffer3, buffer4 };
    for (uint8_t* t : textures)
        if (!t)
            return kCameraFilterBadArguments;
    const FilterImage in = DescribeImage(source, width, height, 3, sourceStride);
    FilterImage colour = InitImage(width, height, 3);
    CopyImage(in, colour);
    FilterImage grey = InitImage(width, height, 1);
    ConvertColourSpace(colour, grey, kRgbToGray);

    // There is no lower limit here; a zero or negative count skips both outline steps below.
    const int32_t layers = std::min(Param(p2), kMaxLayers);
    FilterImage outline;
    if (layers > 0) {
        // This has to come before the smoothing, which overwrites the grey plane in place.
        const FilterImage edges = EdgeLayers(grey, layers, kEdgeBase);
        outline = InitImage(width, height, 3);
        ConvertColourSpacePixels(edges.pixels, outline.pixels, width, height, kGrayToRgb, outline.stride, edges.stride);
    }
    BilateralFilter(grey.pixels, grey.pixels, width, height, grey.stride, 1, kSmoothRadius, kSmoothRadius, kSmoothSigma,
        kSmoothSigma);
    EqualizeHistogram(grey, grey);

    FilterImage sum = InitImage(width, height, 1);
    FilterImage band = InitImage(width, height, 1);
    for (size_t i = 0; i < std::size(kBands); ++i) {
        const FilterImage texture = DescribeImage(textures[kBands[i].texture], width, height, 1, width);
        // The first band is written straight into the sum, which sets all its pixels, so the sum
        // needs no clearing. Since the bands do not overlap, the additions after it cannot exceed
        // 255.
        TextureToneBand(grey, texture, i == 0 ? sum : band, kBands[i].low, kBands[i].high);
        if (i > 0)
            AddImages(sum, band, sum);
    }
    ConvertColourSpace(sum, colour, kGrayToRgb);
    if (layers > 0)
        SubtractImages(colour, outline, colour);
    BoxBlurRgb(colour.pixels, colour.pixels, width, height, colour.stride, colour.stride, kSoftenWindow);
    // p1 from 0 to 10 gives 1.0 to 2.0. The test below sits just under 1.1, so p1 = 1 still
    // brightens despite float rounding and p1 = 0 skips the step.
    const float factor = static_cast<float>(std::clamp(Param(p1), 0, 10) + 10) / 10.0f;
    if (factor > 1.099f)
        ScaleBrightness(colour, colour, factor);
    FilterImage out = DescribeImage(destination, width, height, 3, destinationStride);
    CopyImage(colour, out);
    return kCameraFilterDone;
}

} // namespace camfilter
