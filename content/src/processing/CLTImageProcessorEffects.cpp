// The photo effects with arithmetic of their own. They work on the picture as a bottom-up DIB
// (row 0 is the bottom row) and write it back. Every pixel is computed from its own inputs
// only, so the result does not depend on how rows are shared between threads.

#include "content/processing/CLTImageProcessor.h"

#include "ltefx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace content {

namespace {

// Loops share their work between threads only above 65536 items, the size of a 256 x 256 picture,
// since small ones would not repay the cost. TintBlend counts bytes instead of pixels.
constexpr int64_t kParallelPixels = 1 << 16;

// The fraction is cut off, not rounded: 99.9 becomes 99. Clamping comes first because converting
// an out-of-range double to a byte is undefined.
uint8_t ClampByte(double v)
{
    return uint8_t(std::clamp(v, 0.0, 255.0));
}

// Screen of a channel with a value: 255 - (255 - c)(255 - s) / 255, rounded by the shift rule.
uint8_t Screen(int c, int s)
{
    // The shifts divide by 255 without a division. For 128 with 128, t is 127 * 127 + 128 = 16257,
    // then (16257 + 63) >> 8 is 63, and the result is 192.
    const int t = (255 - c) * (255 - s) + 128;
    return uint8_t(255 - ((t + (t >> 8)) >> 8));
}

} // namespace

BOOL CLTImageProcessor::RedBoost()
{
    Dib dib;
    if (!ReadDib(&dib))
        return 0;
    for (int32_t row = 0; row < dib.height; ++row) {
        for (int32_t col = 0; col < dib.width; ++col) {
            uint8_t* p = dib.Pixel(row, col);
            // Bytes lie in blue, green, red order, so index 2 is red. The sum is an int and is
            // capped before it is narrowed: 230 + 50 gives 255, not a wrapped 24.
            p[2] = uint8_t(std::min(p[2] + 50, 255));
        }
        if (row % 16 == 0)
            Progress(int(int64_t(row) * 100 / dib.height));
    }
    const BOOL ok = WriteDib(dib);
    EndProgress();
    return ok;
}

BOOL CLTImageProcessor::BrightGlow()
{
    Dib dib;
    if (!ReadDib(&dib))
        return 0;
    for (int32_t row = 0; row < dib.height; ++row) {
        for (int32_t col = 0; col < dib.width; ++col) {
            uint8_t* p = dib.Pixel(row, col);
            // Screening a channel with itself lifts the middle tones most: 128 becomes 192, while
            // 0 and 255 stay as they are.
            for (int c = 0; c < 3; ++c)
                p[c] = Screen(p[c], p[c]);
        }
        if (row % 16 == 0)
            Progress(int(int64_t(row) * 100 / dib.height));
    }
    // The blur works on the bitmap, not on the DIB, so the brightened pixels must be written back
    // first.
    BOOL ok = WriteDib(dib) && LtBlurBitmap(m_bitmap, 3) == LT_SUCCESS;
    Reserved13(20);
    EndProgress();
    return ok;
}

// Builds a mask from each pixel's lightness, pushes it through an S-shaped curve, blurs it and
// screens the picture with it, so light areas spill over their surroundings. The bitmap gets the
// result only at the end.
BOOL CLTImageProcessor::SoftGlow(double blurSize, double brightness, double contrast)
{
    Dib dib;
    if (!ReadDib(&dib))
        return 0;
    LTBITMAP mask;
    if (LtCreateBitmap(&mask, TYPE_CONV, dib.width, dib.height, 8, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
        return 0;
    // Contrast sets how steep the curve is: 0 gives -2, a gentle slope, and 1 gives -22, close to
    // a threshold.
    const double slope = -(20 * contrast + 2);
#pragma omp parallel for schedule(static) if (int64_t(dib.width) * dib.height > kParallelPixels)
    for (int32_t row = 0; row < dib.height; ++row) {
        uint8_t* m = mask.Data + size_t(mask.BytesPerLine) * row;
        for (int32_t col = 0; col < dib.width; ++col) {
            const uint8_t* p = dib.Pixel(row, col);
            const int v = Lightness(p[2], p[1], p[0]);
            // Middle lightness gives half of 255 times the brightness. With contrast 0 and
            // brightness 1, a lightness of 255 gives 186 and 0 gives 68.
            const double level = 255.0 / (1.0 + std::exp(slope * (v / 255.0 - 0.5))) * brightness;
            m[col] = level < 0 ? 0 : level > 255 ? 255 : uint8_t(level);
        }
    }
    const double size = std::fabs(blurSize) + 1;
    // Picks the sigma at which the bell curve has fallen to 1/255 at distance size. A blurSize of
    // 9 gives size 10 and a sigma of about 3. The added 1 keeps sigma above zero when blurSize is
    // 0.
    const double sigma = std::sqrt(-(size * size) / (2 * std::log(1.0 / 255)));
    if (LtRecursiveGaussian(&mask, sigma) != LT_SUCCESS)
        return 0;
#pragma omp parallel for schedule(static) if (int64_t(dib.width) * dib.height > kParallelPixels)
    for (int32_t row = 0; row < dib.height; ++row) {
        // Mask rows were filled in the DIB's row order, so the same row and column address the
        // same pixel in both.
        const uint8_t* m = mask.Data + size_t(mask.BytesPerLine) * row;
        for (int32_t col = 0; col < dib.width; ++col) {
            uint8_t* p = dib.Pixel(row, col);
            for (int c = 0; c < 3; ++c)
                p[c] = Screen(p[c], m[col]);
        }
    }
    return WriteDib(dib);
}

// Works in two passes: the first marks reddish pixels in the rectangle and sums their colours, the
// second corrects the marked ones using the averages. The averages need the complete first pass,
// so the loops cannot be merged.
BOOL CLTImageProcessor::RemoveRedEye(const RECT& rect)
{
    Dib dib;
    if (!ReadDib(&dib))
        return 0;
    // Top-down rectangle to bottom-up rows, kept inside the picture.
    const int32_t left = std::clamp<int32_t>(rect.left, 0, dib.width);
    const int32_t right = std::clamp<int32_t>(rect.right, left, dib.width);
    // With a height of 100, a rectangle from top 10 to bottom 30 covers DIB rows 70 up to, but not
    // including, 90.
    const int32_t rowStart = std::clamp<int32_t>(dib.height - rect.bottom, 0, dib.height);
    const int32_t rowEnd = std::clamp<int32_t>(dib.height - rect.top, rowStart, dib.height);
    // A rectangle outside the picture is no error: the picture is written back with its pixels
    // unchanged.
    if (right <= left || rowEnd <= rowStart)
        return WriteDib(dib);
    const int32_t w = right - left;
    std::vector<uint8_t> marked(size_t(w) * size_t(rowEnd - rowStart), 0);
    int64_t markedCount = 0, markedSum = 0, redCount = 0, sumR = 0, sumG = 0, sumB = 0;
    for (int32_t row = rowStart; row < rowEnd; ++row)
        for (int32_t col = left; col < right; ++col) {
            const uint8_t* p = dib.Pixel(row, col);
            const int r = p[2], g = p[1], b = p[0];
            const int sum = r + g + b;
            if (r <= 50 || sum == 0)
                continue;
            const double fr = double(r) / sum, fg = double(g) / sum, fb = double(b) / sum;
            // Tests shares of the sum rather than raw values, so brightness matters little. A
            // pixel of 150, 60, 60 has shares of 0.56, 0.22 and 0.22 and is marked.
            if (fr > 0.4 && fg < 0.31 && fb < 0.36) {
                marked[size_t(row - rowStart) * w + size_t(col - left)] = 1;
                ++markedCount;
                markedSum += sum;
                if (fr > 0.35) {
                    ++redCount;
                    sumR += r;
                    sumG += g;
                    sumB += b;
                }
            }
        }
    // Also keeps the averages below from dividing by zero.
    if (markedCount == 0 || redCount == 0)
        return WriteDib(dib);
    const double lightness = double(markedSum) / (3.0 * double(markedCount));
    const double avgR = double(sumR) / redCount, avgG = double(sumG) / redCount, avgB = double(sumB) / redCount;
    // Measures how far red stands above the stronger of the other two. Averages of 150, 60, 60
    // give 90 / 816, about 0.11.
    const float x = float((avgR - std::max(avgG, avgB)) / 816.0);
    auto shift = [](double v, double y) { return std::clamp(v + y * 0.4 * 255, 0.0, 255.0); };
    auto pull = [&](double v) { return ClampByte(v - (v - lightness) / 10); };
    for (int32_t row = rowStart; row < rowEnd; ++row)
        for (int32_t col = left; col < right; ++col) {
            if (!marked[size_t(row - rowStart) * w + size_t(col - left)])
                continue;
            uint8_t* p = dib.Pixel(row, col);
            // The factors work out to lowering red by half that gap, about 45 in the example, and
            // raising green and blue by less than 1. Then pull moves each channel a tenth of the
            // way towards the mean lightness, 90 here.
            p[2] = pull(uint8_t(shift(p[2], -4.0 * x)));
            p[1] = pull(uint8_t(shift(p[1], x / 12.0)));
            p[0] = pull(uint8_t(shift(p[0], x / 12.0)));
        }
    return WriteDib(dib);
}

// Blurs the bitmap itself and mixes the kept sharp copy back in around the centre, fading out to
// the radius.
BOOL CLTImageProcessor::FocusBlur(double amount, double radius, int centreX, int centreY)
{
    Dib kept;
    if (!ReadDib(&kept))
        return 0;
    Dib blurred;
    // Both copies must agree in size and pixel step, because the loop addresses them with the same
    // row and column.
    if (LtBlurBitmap(m_bitmap, int32_t(amount)) != LT_SUCCESS || !ReadDib(&blurred) || blurred.width != kept.width
        || blurred.height != kept.height || blurred.step != kept.step)
        return 0;
    // The centre is given from the top, while row 0 is the bottom row.
    const int32_t fromTop = blurred.height - centreY;
    for (int32_t row = 0; row < blurred.height; ++row) {
        const double dy = double(fromTop - row);
        for (int32_t col = 0; col < blurred.width; ++col) {
            const double dx = double(col - centreX);
            // The box test spares most distant pixels the square root. A radius of 0 or less
            // leaves the whole picture blurred and keeps d / radius from dividing by zero.
            if (radius <= 0 || std::fabs(dx) > radius || std::fabs(dy) > radius)
                continue;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > radius)
                continue;
            // The blurred share grows from 0 at the centre to 1 at the radius: at distance 25 of
            // 100, a quarter is blurred and three quarters are sharp.
            const double t = d / radius;
            uint8_t* b = blurred.Pixel(row, col);
            const uint8_t* k = kept.Pixel(row, col);
            for (int c = 0; c < 3; ++c)
                b[c] = ClampByte(b[c] * t + k[c] * (1 - t));
        }
        if (row % 16 == 0)
            Progress(int(int64_t(row) * 100 / blurred.height));
    }
    const BOOL ok = WriteDib(blurred);
    EndProgress();
    return ok;
}

BOOL CLTImageProcessor::ColourSpot(double radius, double feather, int centreX, int centreY)
{
    Dib kept;
    if (!ReadDib(&kept))
        return 0;
    Dib grey;
    if (!GreyScale(333, 333, 334) || !ReadDib(&grey) || grey.width != kept.width || grey.height != kept.height
        || grey.step != kept.step)
        return 0;
    // Half the width of the soft edge. Radius 100 with feather 50 gives 25: full colour up to 75,
    // a mix up to 125, grey beyond.
    const double overlap = radius * feather / 200;
    const int32_t fromTop = grey.height - centreY;
    for (int32_t row = 0; row < grey.height; ++row) {
        const double dy = double(fromTop - row);
        for (int32_t col = 0; col < grey.width; ++col) {
            const double dx = double(col - centreX);
            // At feather 100 the soft edge ends at exactly 1.5 times the radius, so this box cuts
            // nothing off for feathers up to 100.
            if (std::fabs(dx) >= 1.5 * radius || std::fabs(dy) >= 1.5 * radius)
                continue;
            const double d = std::sqrt(dx * dx + dy * dy);
            uint8_t* g = grey.Pixel(row, col);
            const uint8_t* k = kept.Pixel(row, col);
            // A hard edge needs its own branch, as the weight below divides by the overlap.
            if (overlap == 0) {
                if (d <= radius)
                    std::memcpy(g, k, 3);
            } else if (d <= radius - overlap) {
                std::memcpy(g, k, 3);
            } else if (d < radius + overlap) {
                // In the example above, a pixel at distance 100 gets (125 - 100) / 50 = 0.5, half
                // colour and half grey.
                const double w = (radius + overlap - d) / (2 * overlap);
                for (int c = 0; c < 3; ++c)
                    g[c] = ClampByte(g[c] * (1 - w) + k[c] * w);
            }
        }
        if (row % 16 == 0)
            Progress(int(int64_t(row) * 100 / grey.height));
    }
    const BOOL ok = WriteDib(grey);
    EndProgress();
    return ok;
}

BOOL CLTImageProcessor::TintBlend(int red, int green, int blue, int amount)
{
    Dib kept;
    if (!ReadDib(&kept))
        return 0;
    // Channel values are centred on 128 and scaled to thousandths: 128 gives 0, 0 gives -1000 and
    // 255 gives 992.
    if (!TintedGrey((red - 128) * 1000 / 128, (green - 128) * 1000 / 128, (blue - 128) * 1000 / 128))
        return 0;
    Dib tinted;
    if (!ReadDib(&tinted) || tinted.bytes.size() != kept.bytes.size())
        return 0;
    // The amount is the share of the original, not of the tint: 30 keeps 30 percent of it and
    // takes 70 percent from the tinted copy.
    const double a = amount / 100.0;
    // Blending starts behind the header and colour table, which must keep their bytes. Equal
    // buffer sizes let one index serve both copies.
    const size_t offset = size_t(tinted.bits - tinted.bytes.data());
    const size_t n = tinted.bytes.size();
#pragma omp parallel for schedule(static) if (int64_t(n) > kParallelPixels)
    for (size_t i = offset; i < n; ++i)
        tinted.bytes[i] = ClampByte(a * kept.bytes[i] + tinted.bytes[i] * (1 - a));
    return WriteDib(tinted);
}

} // namespace content
