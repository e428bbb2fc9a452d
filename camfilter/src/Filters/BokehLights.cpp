/*
 * Brightens a photo through a light-leak texture, runs it through two masked curves and lays a
 * pattern of lights on top. PrepareBokehLights chooses and turns the pattern, brings the layers to
 * the picture's size and hands them to FilterBokehLights, which works pixel by pixel. The five
 * buffers carry no stride: pixel (x, y) lies at y * width + x, times three for colour, so they
 * have to be packed and as wide as the picture.
 */
#include "Assets.h"
#include "FilterCommon.h"
#include "camfilter/FilterRandom.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr CurvePoint kLiftPoints[]
    = { { 0, 0 }, { 25, 20 }, { 48, 47 }, { 118, 152 }, { 146, 184 }, { 180, 212 }, { 245, 250 }, { 255, 255 } };
constexpr CurvePoint kShadePoints[]
    = { { 0, 0 }, { 71, 35 }, { 113, 65 }, { 147, 97 }, { 183, 142 }, { 232, 217 }, { 255, 255 } };

constexpr ToneTable kLift = CurveFromPoints(kLiftPoints);
constexpr ToneTable kShade = CurveFromPoints(kShadePoints);

constexpr int32_t kPatternCount = 24;
constexpr int32_t kOrientations = 8;

} // namespace

int32_t FilterBokehLights(CAMFILTER_LONG_ARGS)
{
    if (!buffer1 || !buffer2 || !buffer3 || !buffer4 || !buffer5)
        return kCameraFilterBadArguments;
    const uint8_t* leak = buffer1;
    const uint8_t* night = buffer2;
    const uint8_t* lights = buffer3;
    const uint8_t* centreMask = buffer4;
    const uint8_t* edgeMask = buffer5;
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            const size_t at = static_cast<size_t>(y) * width + x;
            const int32_t centre = centreMask[at];
            const int32_t edge = edgeMask[at];
            int32_t c[3] = { r, g, b };
            for (int i = 0; i < 3; ++i) {
                // Dividing by the leak brightens: 255 leaves the value alone and 127 doubles it,
                // so 100 becomes 100 * 256 / 128 = 200. The + 1 avoids a division by zero, and the
                // limit keeps v a valid index for kLift.
                int32_t v = std::min(255, (c[i] * 256) / (leak[at * 3 + i] + 1));
                v = ClampByte(MaskMix(255 - centre, v, kLift[v]));
                v = ClampByte(MaskMix(255 - edge, v, kShade[v]));
                // Screen blend, with 257 / 65536 in place of 1 / 255: v = 100 and night = 50 give
                // 155 * 205 = 31775, scaled to 124, so 131.
                v = ClampByte(255 - (((255 - v) * (255 - night[at * 3 + i]) * 257) >> 16));
                c[i] = v;
            }
            const uint8_t* light = lights + at * 3;
            BlendAdd(&c[0], &c[1], &c[2], light[0], light[1], light[2], 255);
            r = c[0];
            g = c[1];
            b = c[2];
        });
}

int32_t PrepareBokehLights(CAMFILTER_SHORT_ARGS)
{
    int32_t n = 0;
    if (p1 >= 1 && p1 <= kPatternCount) {
        n = p1 - 1;
    } else {
        SeedFilterRandomFromClock();
        n = FilterRandom() % kPatternCount;
    }
    FilterImage pattern = InitImage(kAssetSize, kAssetSize, 3);
    // Each stored image serves eight values of n: p1 = 13 gives n = 12, which is image 1 in
    // orientation 4.
    CopyOriented(BokehPattern(n / kOrientations), kAssetSize, 3, n % kOrientations, pattern.pixels);

    FilterImage leak = ColourAtSize(LightLeakTexture(), kAssetSize, width, height);
    FilterImage night = ColourAtSize(NightBlueTexture(), kAssetSize, width, height);
    FilterImage lights = FitSquareAsset(pattern.pixels, kAssetSize, 3, width, height, p2 == 0);
    FilterImage centre = MaskAtSize(CentreMask(), kAssetSize, kAssetSize, width, height);
    FilterImage edge = MaskAtSize(EdgeMask(), kAssetSize, kAssetSize, width, height);
    return FilterBokehLights(destination, source, width, height, destinationStride, sourceStride, &p1, &p2, &p3,
        leak.pixels, night.pixels, lights.pixels, centre.pixels, edge.pixels, 0, 0);
}

} // namespace camfilter
