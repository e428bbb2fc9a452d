/*
 * Makes a photo look like an old grey print with a worn white border. FilterOldPhotoFrame shrinks
 * the grey picture inside a white margin, blends a texture in towards the edges, adjusts
 * brightness and contrast, and converts the result to colour in the destination. RoughWhiteBorder
 * then paints uneven near-white bands there and scatters their pixels. The random helpers share
 * one generator, seeded from the clock, so the border differs between runs and depends on the
 * order of the draws.
 */
#include "FilterCommon.h"
#include "camfilter/FilterRandom.h"

#include <algorithm>

namespace camfilter {

namespace {

constexpr float kPadFactor = 1.25f;
constexpr int32_t kSoftenSize = 3;
constexpr float kCentreWeight = 0.1f;
constexpr float kBorderWeight = 1.0f;
constexpr float kBlendReach = 0.6f;
constexpr float kMaxFactor = 3.0f;
constexpr float kBandShare = 0.07f;
constexpr float kScatterReach = 1.2f;

// Gives a shade from 240 to 255 for draws of 0..32767; 16384 gives 240 + 7 = 247, and 255 needs
// the highest draw. The first draw is thrown away, so each shade uses up two numbers.
int32_t RandomShade()
{
    FilterRandom();
    return 240 + static_cast<int32_t>(FilterRandom() / 32767.0 * 15);
}

struct Colour {
    uint8_t c[3];
};

Colour RandomColour()
{
    Colour colour;
    for (uint8_t& v : colour.c)
        v = static_cast<uint8_t>(RandomShade());
    return colour;
}

// Paints the pixels from up to but not including to. Rows outside the picture are ignored and the
// ends are cut to its width, so callers may pass positions that the drift has pushed out of range.
void FillRow(FilterImage& picture, int32_t y, int32_t from, int32_t to, Colour colour)
{
    if (y < 0 || y >= picture.height)
        return;
    from = std::max(from, 0);
    to = std::min(to, picture.width);
    uint8_t* row = picture.Row(y);
    for (int32_t x = from; x < to; ++x)
        std::copy_n(colour.c, 3, row + x * 3);
}

// Truncation toward zero makes 0 the result for about half of the draws and -1 or 1 for nearly all
// the rest; 2 and -2 need the extreme draws.
int32_t RandomDrift()
{
    return static_cast<int32_t>((FilterRandom() / 32767.0 - 0.5) * 4);
}

// A spread of -2.5 to 2.5 cut toward zero, so a shift is at most 2 pixels either way.
int32_t RandomJitter()
{
    return static_cast<int32_t>((FilterRandom() / 32767.0 - 0.5) * 5);
}

} // namespace

void PadImage(const FilterImage& picture, FilterImage& padded, int32_t top, int32_t left, int32_t fill)
{
    PadImageBorder(picture.pixels, picture.width, picture.height, picture.stride, padded.pixels, padded.width,
        padded.height, padded.stride, top, left, picture.channels, fill);
}

void RadialTextureBlend(
    const FilterImage& a, const FilterImage& b, FilterImage& output, float low, float high, float reach)
{
    // 64-bit because the products below are cubic in size: half sides of 2000 already give 8000000
    // * 2000, too large for 32 bits.
    const int64_t cx = output.width / 2;
    const int64_t cy = output.height / 2;
    for (int32_t y = 0; y < output.height; ++y) {
        const int64_t q = (y - cy) * (y - cy);
        // Sets how fast the weight of b grows along this row. For 200 x 200 and reach 0.6 the
        // middle row gives 0.6 * 20000 * 100 / 200 = 6000; with weights 0.1 to 1.0, t is 0.1 at
        // the centre and 0.1 + 0.45 * 10000 / 6000 = 0.85 at the left edge.
        float o;
        if (cy > cx)
            o = reach * static_cast<float>((q + cx * cx) * cx) / static_cast<float>(2 * cy);
        else
            o = reach * static_cast<float>((cx * cx + cy * cy - q) * cy) / static_cast<float>(2 * cx);
        // The remainders repeat an input that is smaller than the output, so neither has to match
        // its size.
        const uint8_t* pa = a.Row(y % a.height);
        const uint8_t* pb = b.Row(y % b.height);
        uint8_t* out = output.Row(y);
        for (int32_t x = 0; x < output.width; ++x) {
            // A picture with no centre distance to speak of (a side of 1) keeps itself.
            float t = low;
            if (o > 0)
                t = std::clamp(low + (high - low) / 2 * static_cast<float>((cx - x) * (cx - x) + q) / o, low, high);
            const float v = pa[x % a.width] * (1 - t) + pb[x % b.width] * t;
            out[x] = static_cast<uint8_t>(v >= 255 ? 255 : (v <= 0 ? 0 : static_cast<int32_t>(v)));
        }
    }
}

// Paints the top and bottom bands, then the two sides, and last roughens the inner edges. The
// bounds picture is used just to test whether a scattered pixel lands inside; a null argument
// returns false before anything is drawn.
bool RoughWhiteBorder(const FilterImage* bounds, FilterImage* picture, int32_t band, int32_t bandWidth)
{
    if (!bounds || !picture)
        return false;
    const int32_t w = picture->width;
    const int32_t h = picture->height;
    SeedFilterRandomFromClock();
    for (int32_t y = 0; y < band; ++y)
        FillRow(*picture, y, 0, w, RandomColour());
    for (int32_t y = h - band; y < h; ++y)
        FillRow(*picture, y, 0, w, RandomColour());
    int32_t drift = 0;
    for (int32_t y = band; y < h - band; ++y) {
        const Colour colour = RandomColour();
        // The edge wanders by small steps from row to row and stays within 5 pixels of its nominal
        // place, so it looks torn and not like noise.
        drift = std::clamp(drift + RandomDrift(), -5, 5);
        FillRow(*picture, y, 0, bandWidth + drift, colour);
    }
    // The right side starts its own walk from the nominal width.
    drift = 0;
    for (int32_t y = band; y < h - band; ++y) {
        const Colour colour = RandomColour();
        drift = std::clamp(drift + RandomDrift(), -5, 5);
        FillRow(*picture, y, w + drift - bandWidth, w, colour);
    }

    // Reaching 20% past the painted band, 84 rows for a band of 70, lets photo pixels mix into the
    // white and the white into the photo.
    const int32_t band2 = static_cast<int32_t>(band * kScatterReach);
    const int32_t width2 = static_cast<int32_t>(bandWidth * kScatterReach);
    // Copies each pixel of the area onto a neighbour up to 2 pixels away. It works in place, so a
    // pixel that has been overwritten is passed on with its new colour. A target outside the
    // bounds falls back to the pixel itself.
    auto scatter = [&](int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
        y0 = std::max(y0, 0);
        y1 = std::min(y1, h);
        x0 = std::max(x0, 0);
        x1 = std::min(x1, w);
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                const int32_t dx = RandomJitter();
                const int32_t dy = RandomJitter();
                int32_t tx = x + dx, ty = y + dy;
                if (!ImageContains(*bounds, tx, ty)) {
                    tx = x;
                    ty = y;
                }
                std::copy_n(picture->Row(y) + x * 3, 3, picture->Row(ty) + tx * 3);
            }
        }
    };
    scatter(0, band2, 0, w);
    scatter(h - band2, h, 0, w);
    scatter(band, h - band, 0, width2);
    scatter(band, h - band, w - width2, w);
    return true;
}

int32_t FilterOldPhotoFrame(CAMFILTER_LONG_ARGS)
{
    if (!buffer1)
        return kCameraFilterBadArguments;
    FilterImage grey = InitImage(width, height, 1);
    RgbToGray(source, grey.pixels, width, height, sourceStride, grey.stride);
    {
        FilterImage padded
            = InitImage(static_cast<int32_t>(width * kPadFactor), static_cast<int32_t>(height * kPadFactor), 1);
        // Centres the picture on white: a height of 1000 is padded to 1250 with 125 rows above.
        // Resizing back leaves the photo 800 high with margins of 100.
        PadImage(grey, padded, (padded.height - height) / 2, (padded.width - width) / 2, 255);
        ResizeImage(padded, grey);
    }
    BoxBlurPlane(grey.pixels, grey.pixels, width, height, grey.stride, grey.stride, kSoftenSize);
    const FilterImage texture = DescribeImage(buffer1, width, height, 1, width);
    FilterImage blended = InitImage(width, height, 1);
    // The texture has a weight of 0.1 at the centre and up to 1.0 towards the border, where it
    // replaces the photo.
    RadialTextureBlend(grey, texture, blended, kCentreWeight, kBorderWeight, kBlendReach);

    // p1 = 5 gives 1.5, and the limit of 3.0 is reached at p1 = 20. Zero and negative values skip
    // the step.
    const float brightness = std::min(static_cast<float>(Param(p1)) / 10.0f + 1.0f, kMaxFactor);
    if (brightness > 1.0f)
        ScaleBrightness(blended, blended, brightness);
    // p2 = 5 gives 0.5 and 30 or more gives 3.0; zero or less leaves the contrast alone.
    const float contrast = std::min(static_cast<float>(Param(p2)) / 10.0f, kMaxFactor);
    if (contrast > 0.0f)
        ScaleContrast(blended, blended, contrast);

    FilterImage out = DescribeImage(destination, width, height, 3, destinationStride);
    ConvertColourSpace(blended, out, kGrayToRgb);
    // This has to follow the conversion, since the border code writes three bytes per pixel. A
    // height of 1000 gives bands of 70 rows.
    RoughWhiteBorder(&out, &out, static_cast<int32_t>(height * kBandShare), static_cast<int32_t>(width * kBandShare));
    return kCameraFilterDone;
}

} // namespace camfilter
