/*
 * Gives the picture a blue tone whose strength of contrast varies by position.
 * PrepareBluesyVignette builds the masks at the picture's size and passes them to
 * FilterBluesyVignette, which can also be called directly with masks of the caller's own. Each
 * pixel goes through fixed curves and a saturation change first; two masks then decide how far two
 * further curves apply, and the second mask also controls a closing overlay with black.
 */
#include "Assets.h"
#include "FilterCommon.h"

namespace camfilter {

namespace {

constexpr CurvePoint kCommonPoints[]
    = { { 0, 30 }, { 8, 49 }, { 28, 79 }, { 74, 129 }, { 141, 190 }, { 225, 255 }, { 255, 255 } };
constexpr CurvePoint kFirstRedGreenPoints[]
    = { { 0, 0 }, { 19, 1 }, { 107, 120 }, { 153, 174 }, { 192, 212 }, { 248, 251 }, { 255, 255 } };
constexpr CurvePoint kFirstBluePoints[]
    = { { 0, 82 }, { 79, 119 }, { 130, 152 }, { 168, 186 }, { 212, 236 }, { 227, 255 }, { 255, 255 } };
constexpr CurvePoint kFinishRedPoints[]
    = { { 0, 0 }, { 70, 0 }, { 120, 97 }, { 154, 154 }, { 182, 192 }, { 215, 225 }, { 255, 255 } };
constexpr CurvePoint kFinishBluePoints[] = { { 0, 50 }, { 94, 108 }, { 153, 153 }, { 206, 203 }, { 255, 255 } };
constexpr CurvePoint kCentre1Points[] = { { 0, 30 }, { 255, 255 } };
constexpr CurvePoint kCentre2Points[] = { { 0, 0 }, { 43, 15 }, { 70, 33 }, { 97, 62 }, { 138, 120 }, { 181, 183 },
    { 208, 214 }, { 242, 245 }, { 255, 255 } };

constexpr ToneTable kCommon = CurveFromPoints(kCommonPoints);
constexpr ToneTable kFirstRedGreen = CurveFromPoints(kFirstRedGreenPoints);
constexpr ToneTable kFirstBlue = CurveFromPoints(kFirstBluePoints);
constexpr ToneTable kFinishRed = CurveFromPoints(kFinishRedPoints);
constexpr ToneTable kFinishBlue = CurveFromPoints(kFinishBluePoints);
constexpr ToneTable kCentre1 = CurveFromPoints(kCentre1Points);
constexpr ToneTable kCentre2 = CurveFromPoints(kCentre2Points);

constexpr int32_t kSaturation = 76;

} // namespace

int32_t FilterBluesyVignette(CAMFILTER_LONG_ARGS)
{
    // The caller supplies the two masks through the long form; without them there is nothing to weigh by.
    if (!buffer1 || !buffer3)
        return kCameraFilterBadArguments;
    const uint8_t* centreMask = buffer1;
    const uint8_t* edgeMask = buffer3;
    return ForEachPixel(destination, source, width, height, destinationStride, sourceStride, true,
        [&](int32_t& r, int32_t& g, int32_t& b, int32_t x, int32_t y) {
            // Masks hold one byte per pixel with rows exactly width bytes long, so the image
            // strides play no part in this index.
            const size_t at = static_cast<size_t>(y) * width + x;
            const int32_t m1 = centreMask[at];
            const int32_t m3 = edgeMask[at];
            // The innermost table is applied first. Green shares red's first curve but has no
            // finishing curve of its own.
            r = kFinishRed[kCommon[kFirstRedGreen[r]]];
            g = kCommon[kFirstRedGreen[g]];
            b = kFinishBlue[kCommon[kFirstBlue[b]]];
            MixSaturation(r, g, b, kSaturation);
            int32_t c[3] = { r, g, b };
            for (int32_t& v : c) {
                // A high mask value keeps v and a low one takes the curve's value. Mask 128 with v
                // 100 and a curve value of 60 gives 80; at 255 a nonzero v comes back one lower,
                // because the shift rounds down.
                v = ClampByte(MaskMix(m1, v, kCentre1[v]));
                // Starts from the result of the first mix, so the order of the two lines matters.
                // The clamp above keeps that result a valid table index.
                v = ClampByte(MaskMix(m3, v, kCentre2[v]));
            }
            BlendOverlay(&c[0], &c[1], &c[2], 0, 0, 0, m3);
            r = c[0];
            g = c[1];
            b = c[2];
        });
}

int32_t PrepareBluesyVignette(CAMFILTER_SHORT_ARGS)
{
    FilterImage stored = InitImage(kMaskSize, kMaskSize, 1);
    CopyVignetteMaskInverted(stored.pixels, 1);
    // Both copies must be made before the stored image is refilled with the spot mask below. They
    // have the same content, so buffer1 and buffer3 weigh each pixel equally on this path.
    FilterImage first = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    FilterImage third = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    CopySpotMaskInverted(stored.pixels, 1);
    FilterImage second = MaskAtSize(stored.pixels, kMaskSize, kMaskSize, width, height);
    // The call only borrows the pixels of the three local images, which stay alive until it
    // returns.
    return FilterBluesyVignette(destination, source, width, height, destinationStride, sourceStride, &p1, &p2, &p3,
        first.pixels, second.pixels, third.pixels, nullptr, nullptr, 0, 0);
}

} // namespace camfilter
