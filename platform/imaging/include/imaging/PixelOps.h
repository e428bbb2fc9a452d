#pragma once

// Colour, filter and geometry operations over 32-bit pixel buffers (0xAARRGGBB words, bytes
// B, G, R, A in memory), as the editor's effects use them. Every call takes its own progress
// sink: there is no process-wide callback, so two calls on two threads never see each other's
// progress or cancel. Results are LT_SUCCESS (1), LTERR_USER_ABORT when the sink asked to
// stop (the buffer may then be partly processed: callers run on a copy), or another negative
// LTERR_* code. Alpha bytes are left as they are unless a call says otherwise. Large buffers
// are split across threads; the result does not depend on the thread count.
// The formula of each operation is written in docs/imaging.md.

#include <cstdint>
#include <functional>
#include <memory>

#include "wintypes.h"

namespace imaging {

// A view over 32-bit pixels owned by someone else. stride is in bytes.
struct PixelBuffer {
    uint32_t* bits { nullptr };
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t stride { 0 };

    uint32_t* Row(int32_t y) const
    {
        return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(y) * stride);
    }
    bool IsValid() const { return bits && width > 0 && height > 0 && stride >= width * 4; }
};

// An owned, tightly packed 32-bit image: the result of operations that change the size.
struct PixelImage {
    std::unique_ptr<uint32_t[]> pixels;
    int32_t width { 0 };
    int32_t height { 0 };

    PixelBuffer View() const { return { pixels.get(), width, height, width * 4 }; }
    static PixelImage Make(int32_t width, int32_t height); // empty on a bad size or no memory
};

// Progress of one call, reported on the calling thread with 0..100. The function answers
// false to stop the operation. An empty sink never stops.
class Progress {
public:
    using Fn = std::function<bool(int32_t percent)>;
    Progress() = default;
    explicit Progress(Fn fn)
        : m_fn(std::move(fn))
    {
    }
    // False when the operation is to stop; once stopped it stays stopped.
    bool Report(int32_t percent) const;
    bool Stopped() const { return m_stopped; }

private:
    Fn m_fn;
    mutable bool m_stopped { false };
};

// Colour operations. Amounts are in thousandths (-1000..1000) unless said otherwise.
int ChangeBrightness(const PixelBuffer& image, int32_t amount, const Progress& progress);
int ChangeContrast(const PixelBuffer& image, int32_t amount, const Progress& progress);
int ChangeSaturation(const PixelBuffer& image, int32_t amount, const Progress& progress);
// Gamma in hundredths on all three channels (100 leaves the picture).
int ApplyGamma(const PixelBuffer& image, int32_t gammaHundredths, const Progress& progress);
// Red and blue gains in ten-thousandths: red × (10000 + redShift) / 10000, blue likewise.
int ChangeColorTemperature(const PixelBuffer& image, int32_t redShift, int32_t blueShift, const Progress& progress);
// One output channel = (r × red + g × green + b × blue) / 100 + offset.
struct MixChannel {
    int32_t red { 0 };
    int32_t green { 0 };
    int32_t blue { 0 };
    int32_t offset { 0 };
};
int MixChannels(const PixelBuffer& image, const MixChannel& red, const MixChannel& green, const MixChannel& blue,
    const Progress& progress);
// Grey = (r × rw + g × gw + b × bw) / (rw + gw + bw) on all three channels; weights summing to
// 0 take 299, 587, 114.
int WeightedGrey(const PixelBuffer& image, int32_t redWeight, int32_t greenWeight, int32_t blueWeight,
    const Progress& progress);
// Grey by the weights (in thousandths), then each channel × (1000 + tint) / 1000.
int TintedGrey(const PixelBuffer& image, int32_t redWeight, int32_t greenWeight, int32_t blueWeight, int32_t redTint,
    int32_t greenTint, int32_t blueTint, const Progress& progress);
int Invert(const PixelBuffer& image, const Progress& progress);
// Each channel to `levels` evenly spaced values (2..256; below 2 counts as 2).
int Posterize(const PixelBuffer& image, int32_t levels, const Progress& progress);
// Within the rectangle: pixels whose red exceeds threshold and both other channels get
// `colour` (COLORREF) lightened by their own green/blue mean × lightness / 100.
int RemoveRedEye(const PixelBuffer& image, const RECT& area, COLORREF colour, int32_t threshold, int32_t lightness,
    const Progress& progress);

// Filters.
// Box blur over a (2 × radius + 1) square, edges repeated.
int BoxBlur(const PixelBuffer& image, int32_t radius, const Progress& progress);
// Unsharp mask against a blur of the radius: c + (c − blur) × amount / 1000.
int Sharpen(const PixelBuffer& image, int32_t amount, int32_t radius, const Progress& progress);
// Tiles of tileSize × tileSize (from the top-left corner) filled with their mean.
int Mosaic(const PixelBuffer& image, int32_t tileSize, const Progress& progress);
// Adds ±amount / 1000 × 255 of noise that depends on the position only; channel 0 adds the
// same to all three, 1 red, 2 green, 3 blue.
int AddNoise(const PixelBuffer& image, int32_t amount, int32_t channel, const Progress& progress);
// Averages 4 + 2 × strength points (at most 64) along the line from each pixel towards the
// centre, reaching size % (1..100) of the way.
int ZoomBlur(const PixelBuffer& image, int32_t size, int32_t strength, POINT centre, const Progress& progress);
// Darkens towards the corners: × (1 − strength / 100 × (d / dmax)²), d from the centre.
int Vignette(const PixelBuffer& image, int32_t strength, POINT centre, const Progress& progress);
// Pencil drawing: grey, then 255 − edge strength (Sobel) × strength / 25, on all channels.
int PencilSketch(const PixelBuffer& image, int32_t strength, const Progress& progress);

// Geometry: new images.
// The rectangle (clipped to the image); empty result for an empty rectangle.
PixelImage Crop(const PixelBuffer& image, const RECT& area, const Progress& progress, int* result);
// Bilinear when enlarging, box average when shrinking.
PixelImage Resize(const PixelBuffer& image, int32_t width, int32_t height, const Progress& progress, int* result);
// Quarter turns clockwise (1..3) and flips.
enum class QuarterTurn { Clockwise90 = 1, Half = 2, Clockwise270 = 3, FlipHorizontal = 4, FlipVertical = 5 };
PixelImage Turn(const PixelBuffer& image, QuarterTurn turn, const Progress& progress, int* result);
// Free rotation of the picture about its centre, clockwise by degrees, then scaled by
// (scaleX, scaleY) about the centre; the result keeps the image's size, bilinear, with `fill`
// where no source pixel lands.
PixelImage RotateScaled(const PixelBuffer& image, double degrees, double scaleX, double scaleY, uint32_t fill,
    const Progress& progress, int* result);

} // namespace imaging
