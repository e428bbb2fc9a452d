/*
 * Makes a painted look: bilateral smoothing flattens the picture, each colour plane is equalised
 * on its own, a texture is mixed into the dark tones, and the merged result is brightened.
 * SplitChannels and MergeChannels convert between interleaved pixels and the three planes that
 * BlendTexturePlane works on. The three caller buffers hold one texture per channel and are needed
 * only when the strength is above 0.
 */
#include "FilterCommon.h"
#include "PlaneOps.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr int32_t kMaxStrength = 10;
constexpr int32_t kMaxSmoothing = 2;
constexpr int32_t kSmoothRadius = 6;
constexpr float kBrightness = 1.2f;

void Smooth(const FilterImage& from, FilterImage& to, double sigma)
{
    // Both pictures are packed, so one stride serves both.
    BilateralFilter(
        from.pixels, to.pixels, from.width, from.height, from.stride, 3, kSmoothRadius, kSmoothRadius, sigma, sigma);
}

} // namespace

void SplitChannels(const FilterImage& colour, FilterImage* planes[3])
{
    for (int32_t y = 0; y < colour.height; ++y) {
        const uint8_t* in = colour.Row(y);
        for (int c = 0; c < 3; ++c) {
            // The stride of the first plane is used for all three, so the planes must share one
            // layout.
            uint8_t* out = planes[c]->pixels + static_cast<int64_t>(y) * planes[0]->stride;
            for (int32_t x = 0; x < colour.width; ++x)
                out[x] = in[x * 3 + c];
        }
    }
}

void MergeChannels(FilterImage* planes[3], FilterImage& colour)
{
    for (int32_t y = 0; y < colour.height; ++y) {
        uint8_t* out = colour.Row(y);
        for (int c = 0; c < 3; ++c) {
            const uint8_t* in = planes[c]->Row(y);
            for (int32_t x = 0; x < colour.width; ++x)
                out[x * 3 + c] = in[x];
        }
    }
}

void BlendTexturePlane(const FilterImage& plane, float a, const FilterImage& texture, float b, FilterImage& output,
    int32_t low, int32_t high)
{
    const int32_t m = static_cast<int32_t>(a * 256);
    const int32_t l = static_cast<int32_t>(b * 256);
    for (int32_t y = 0; y < output.height; ++y) {
        // The modulo repeats a plane or texture that is smaller than the output.
        const uint8_t* in = plane.Row(y % plane.height);
        const uint8_t* tex = texture.Row(y % texture.height);
        uint8_t* out = output.Row(y);
        for (int32_t x = 0; x < output.width; ++x) {
            // Values outside low to high take no texture. Their factor is a whole number after the
            // shift: for the weights used below, m + l is about 268, so it is 1 and they pass
            // unchanged. Inside the range, with m = 115 and l = 153, a value of 100 under texture
            // 200 becomes 44 + 119 = 163.
            const int32_t o = in[x % plane.width];
            const int32_t v
                = o < low || o > high ? o * ((m + l) >> 8) : ((m * o) >> 8) + ((l * tex[x % texture.width]) >> 8);
            out[x] = static_cast<uint8_t>(ClampByte(v));
        }
    }
}

int32_t FilterTexturedPainting(CAMFILTER_LONG_ARGS)
{
    const int32_t strength = std::clamp(Param(p1), 0, kMaxStrength);
    const int32_t smoothing = std::clamp(Param(p2), 0, kMaxSmoothing);
    uint8_t* textures[3] = { buffer1, buffer2, buffer3 };
    if (strength > 0)
        for (uint8_t* t : textures)
            if (!t)
                return kCameraFilterBadArguments;
    // From strength 1 to 10 keep falls from 0.9 to 0.45 while texture rises from 0.15 to 0.6, so
    // the two sum to 1.05.
    const float keep = strength == 0 ? 1.0f : static_cast<float>(19 - strength) / 20.0f;
    const float texture = strength == 0 ? 0.0f : 1.05f - keep;

    FilterImage r = InitImage(width, height, 3);
    FilterImage f = InitImage(width, height, 3);
    CopyImage(DescribeImage(source, width, height, 3, sourceStride), r);
    Smooth(r, f, 12.0);
    // The passes swap r and f as input and output. Each branch must leave the newest picture in f,
    // because the copy below takes it from there.
    if (smoothing >= 1) {
        Smooth(f, r, 15.0);
        if (smoothing == 1)
            CopyImage(r, f);
        else
            Smooth(r, f, 18.0);
    }
    CopyImage(f, r);

    FilterImage p0 = InitImage(width, height, 1), p1Plane = InitImage(width, height, 1),
                p2Plane = InitImage(width, height, 1);
    FilterImage* planes[3] = { &p0, &p1Plane, &p2Plane };
    SplitChannels(r, planes);
    FilterImage work = InitImage(width, height, 1);
    for (int k = 0; k < 3; ++k) {
        if (strength > 0) {
            EqualizeHistogram(*planes[k], work);
            // The texture is read as packed rows of width bytes, so each buffer must hold width ×
            // height bytes.
            const FilterImage tex = DescribeImage(textures[k], width, height, 1, width);
            BlendTexturePlane(work, keep, tex, texture, *planes[k], 0, 127);
        } else {
            EqualizeHistogram(*planes[k], *planes[k]);
        }
    }
    MergeChannels(planes, r);
    FilterImage out = DescribeImage(destination, width, height, 3, destinationStride);
    ScaleBrightness(r, out, kBrightness);
    return kCameraFilterDone;
}

} // namespace camfilter
