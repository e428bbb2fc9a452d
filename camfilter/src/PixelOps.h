#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

// Image records and stateless pixel operations shared by the camera filters.
// Three-byte pixels are red, green, blue.
namespace camfilter {

struct FilterImage {
    int32_t channels { 0 };
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t stride { 0 };
    uint8_t* pixels { nullptr };
    std::unique_ptr<uint8_t[]> owned;

    uint8_t* Row(int32_t y) const { return pixels + static_cast<int64_t>(y) * stride; }
};

// A packed image (stride = channels × width) that owns its pixels.
FilterImage InitImage(int32_t width, int32_t height, int32_t channels);
// A record over a caller's buffer; the pixels stay the caller's.
FilterImage DescribeImage(uint8_t* pixels, int32_t width, int32_t height, int32_t channels, int32_t stride);
FilterImage DescribeImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, int32_t stride);

// False (nothing copied) when channels, width or height differ or a record has no pixels.
bool CopyImage(const FilterImage& source, FilterImage& destination);
bool ImageContains(const FilterImage& image, int32_t x, int32_t y);

void ResizeImage(const FilterImage& source, FilterImage& destination);
void ResizePixels(const uint8_t* source, int32_t srcW, int32_t srcH, int32_t srcStride, uint8_t* destination,
    int32_t dstW, int32_t dstH, int32_t dstStride, int32_t channels);
void ResizeBilinear8(const uint8_t* source, int32_t srcW, int32_t srcH, int32_t srcStride, uint8_t* destination,
    int32_t dstW, int32_t dstH, int32_t dstStride);
// Strides in pixels of four bytes.
void ResizeBilinear32(const uint8_t* source, int32_t srcW, int32_t srcH, int32_t srcStride, uint8_t* destination,
    int32_t dstW, int32_t dstH, int32_t dstStride);

// Four-byte (blue, green, red, x) rows to three-byte (red, green, blue) rows and back.
// A negative height flips the destination rows.
void PackRgbRows(
    uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride, int32_t srcStride);
void UnpackRgbRows(
    uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride, int32_t srcStride);

// Box blur of a byte plane; the window is size + 1 samples, cut at the plane's edges.
void BoxBlurPlane(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t size);
void BoxBlurRows(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t size);
void BoxBlurColumns(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t size);
// The same window rules on three-byte pixels, each byte on its own.
void BoxBlurRgb(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t k);

uint32_t StackBlurMultiplier(int32_t radius);
uint32_t StackBlurShift(int32_t radius);
constexpr int32_t kStackBlurMaxRadius = 254;
void StackBlurRgb(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t radius);

bool BilateralFilter(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t stride,
    int32_t channels, int32_t verticalRadius, int32_t horizontalRadius, double spatialSigma, double rangeSigma);
void PadImageBorder(const uint8_t* source, int32_t width, int32_t height, int32_t srcStride, uint8_t* destination,
    int32_t paddedWidth, int32_t paddedHeight, int32_t dstStride, int32_t top, int32_t left, int32_t channels,
    int32_t fill);
void CropImageBorder(const uint8_t* source, int32_t paddedWidth, int32_t paddedHeight, int32_t srcStride,
    uint8_t* destination, int32_t width, int32_t height, int32_t dstStride, int32_t top, int32_t left,
    int32_t channels);

enum ColourConversion : int32_t {
    kRgbToYcc = 1,
    kYccToRgb = 2,
    kRgbToGray = 3,
    kGrayToRgb = 4,
};
void ConvertColourSpace(const FilterImage& source, FilterImage& destination, int32_t kind);
// Strides of 0 default to width × 3 (colour) or width (grey), rounded up to a multiple of 4.
void ConvertColourSpacePixels(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t kind,
    int32_t colourStride, int32_t greyStride);
void RgbToYcc(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height);
void YccToRgb(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height);
void RgbToGray(
    const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t srcStride, int32_t dstStride);
void GrayToRgb(
    const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t srcStride, int32_t dstStride);

void ScaleBrightness(const FilterImage& source, FilterImage& destination, float factor);
void ScaleContrast(const FilterImage& source, FilterImage& destination, float factor);

inline int32_t ClampByte(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Blend steps over three int channels: n is the blended value of each channel,
// then channel = clamp(((n - base) * opacity + base * 256) >> 8). Inline: the
// filters call them for every pixel.
namespace detail {

template <typename Blend>
inline void BlendFrame(
    int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity, Blend blend)
{
    const int32_t o = opacity & 0xff;
    int32_t* base[3] = { r, g, b };
    const int32_t colour[3] = { c1 & 0xff, c2 & 0xff, c3 & 0xff };
    for (int i = 0; i < 3; ++i) {
        int32_t v = *base[i];
        int32_t n = blend(v, colour[i]);
        *base[i] = ClampByte(((n - v) * o + v * 256) >> 8);
    }
}

} // namespace detail

inline void BlendNormal(int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity)
{
    detail::BlendFrame(r, g, b, c1, c2, c3, opacity, [](int32_t, int32_t c) { return c; });
}

inline void BlendOverlay(int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity)
{
    detail::BlendFrame(r, g, b, c1, c2, c3, opacity,
        [](int32_t v, int32_t c) { return v < 128 ? (2 * v * c) >> 8 : 255 - ((2 * (255 - v) * (255 - c)) >> 8); });
}

inline void BlendMultiply(int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity)
{
    detail::BlendFrame(r, g, b, c1, c2, c3, opacity, [](int32_t v, int32_t c) { return ((c * v * 257) >> 16) & 255; });
}

inline void BlendAdd(int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity)
{
    detail::BlendFrame(r, g, b, c1, c2, c3, opacity, [](int32_t v, int32_t c) { return v + c >= 255 ? 255 : v + c; });
}

inline void BlendExclusion(int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity)
{
    detail::BlendFrame(r, g, b, c1, c2, c3, opacity,
        [](int32_t v, int32_t c) { return 255 - (((255 - v) * (255 - c) * 257) >> 16) - ((c * v * 257) >> 16); });
}

inline void BlendPinLight(int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity)
{
    detail::BlendFrame(r, g, b, c1, c2, c3, opacity,
        [](int32_t v, int32_t c) { return c < 128 ? std::min(v, 2 * c) : std::max(v, 2 * c - 256); });
}

inline void BlendLinearBurn(int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity)
{
    detail::BlendFrame(
        r, g, b, c1, c2, c3, opacity, [](int32_t v, int32_t c) { return c + v >= 255 ? c + v - 255 : 0; });
}

inline void BlendScreen(int32_t* r, int32_t* g, int32_t* b, int32_t c1, int32_t c2, int32_t c3, int32_t opacity)
{
    detail::BlendFrame(r, g, b, c1, c2, c3, opacity,
        [](int32_t v, int32_t c) { return (255 - (((255 - v) * (255 - c) * 257) >> 16)) & 0xff; });
}

inline void MixSaturation(int32_t& r, int32_t& g, int32_t& b, int32_t percent)
{
    const int32_t mean = ((r + g + b) * 21845) >> 16;
    const int32_t rest = (100 - percent) * mean;
    r = ClampByte(((rest + percent * r) * 655) >> 16);
    g = ClampByte(((rest + percent * g) * 655) >> 16);
    b = ClampByte(((rest + percent * b) * 655) >> 16);
}

// Copies the top-left region of the destination's size from the source at (top, left).
void CropImageAt(const FilterImage& source, FilterImage& destination, int32_t top, int32_t left);

} // namespace camfilter
