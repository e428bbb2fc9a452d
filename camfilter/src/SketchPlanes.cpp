/*
 * Turns a colour picture into a grey sketch with slanted strokes. HatchedSketch makes a dodge
 * sketch, adds noise to a copy, rotates that copy, blurs it along its rows and rotates it back, so
 * the noise becomes streaks at an angle, then mixes both. Planes here are packed, and each
 * rotation needs a destination sized by RotatedBounds with the same arguments.
 */
#include "SketchPlanes.h"

#include "camfilter/FilterRandom.h"
#include "PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace camfilter {

namespace {

constexpr int32_t kSketchBlur = 49;
constexpr double kHatchAngle = 30.0;
constexpr int32_t kHatchRadius = 7;
// Together with kSketchWeight this makes 256, so the mix fits a byte. Each product is cut
// separately, so white on white gives 101 + 153 = 254.
constexpr int32_t kHatchWeight = 102;
constexpr int32_t kSketchWeight = 154;

struct Corners {
    double c, s;
    int32_t minX, maxX, minY, maxY;
};

// Turns the four corners about (0, 0) and rounds them, halves up. The extremes may start at 0
// because the first corner stays at the origin. A 100 × 50 plane at 30 degrees spans x from -25 to
// 87 and y from 0 to 93, a box of 112 × 93.
Corners CornerExtremes(int32_t w, int32_t h, double degrees)
{
    const double pi = std::acos(-1.0);
    Corners k {};
    k.c = std::cos(degrees * pi / 180);
    k.s = std::sin(degrees * pi / 180);
    const double xs[4] = { 0, w * k.c, -h * k.s, w * k.c - h * k.s };
    const double ys[4] = { 0, w * k.s, h * k.c, w * k.s + h * k.c };
    k.minX = k.maxX = 0;
    k.minY = k.maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t x = static_cast<int32_t>(std::floor(xs[i] + 0.5));
        const int32_t y = static_cast<int32_t>(std::floor(ys[i] + 0.5));
        k.minX = std::min(k.minX, x);
        k.maxX = std::max(k.maxX, x);
        k.minY = std::min(k.minY, y);
        k.maxY = std::max(k.maxY, y);
    }
    return k;
}

} // namespace

PlaneBounds RotatedBounds(int32_t width, int32_t height, double degrees)
{
    const Corners k = CornerExtremes(width, height, degrees);
    return { k.maxX - k.minX, k.maxY - k.minY, k.minX, k.minY };
}

// Draws one random number per pixel, in row order, even for an amount of 0. A draw of 16384
// changes nothing; 24576 with an amount of 40 adds 10.
void AddPlaneNoise(uint8_t* plane, int32_t width, int32_t height, int64_t amount)
{
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        const int64_t r = FilterRandom();
        // Wider than 32 bits so large amounts stay exact (they saturate the plane).
        const int64_t n = ((r * 512 - 8388608) * amount) >> 24;
        plane[i] = static_cast<uint8_t>(std::clamp<int64_t>(plane[i] + n, 0, 255));
    }
}

void InvertPlane(const uint8_t* source, uint8_t* destination, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        destination[i] = static_cast<uint8_t>(255 - source[i]);
}

// Walks the box and maps each position back into the source, so the result has no holes. Positions
// are in 1/1024 pixel, and the four bilinear weights sum to 1024 × 1024, hence the shift by 20.
// Source and destination must be separate.
void RotatePlane(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, double degrees)
{
    const Corners k = CornerExtremes(width, height, degrees);
    const int32_t boxW = k.maxX - k.minX;
    const int32_t boxH = k.maxY - k.minY;
    const int64_t cosF = static_cast<int64_t>(1024 * k.c);
    const int64_t sinF = static_cast<int64_t>(1024 * k.s);
    for (int32_t i = k.minY; i < k.minY + boxH; ++i) {
        uint8_t* out = destination + static_cast<size_t>(i - k.minY) * boxW;
        for (int32_t j = k.minX; j < k.minX + boxW; ++j) {
            const int64_t kk = j * cosF + i * sinF;
            const int64_t m = -j * sinF + i * cosF;
            // Shifting rounds down, so a position just before the first column gives -1 and is
            // skipped instead of landing in column 0.
            const int64_t x = kk >> 10;
            const int64_t y = m >> 10;
            if (x < 0 || x >= width || y < 0 || y >= height)
                continue;
            const int64_t fx = kk - 1024 * x, fy = m - 1024 * y;
            const int64_t x1 = x + 1 < width ? x + 1 : x;
            const int64_t y1 = y + 1 < height ? y + 1 : y;
            const uint8_t* row0 = source + y * width;
            const uint8_t* row1 = source + y1 * width;
            const int64_t v = (row0[x] * (1024 - fx) * (1024 - fy) + row0[x1] * fx * (1024 - fy)
                                  + row1[x] * (1024 - fx) * fy + row1[x1] * fx * fy)
                >> 20;
            out[j - k.minX] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
        }
    }
}

// Slides a sum along each row, repeating the end samples past the edges. The reciprocal is cut to
// an integer: radius 7 gives 4369, so an all-white row comes out as 254. Radius 0 gives 65536,
// which keeps values exact and leaves a pure transpose.
std::vector<uint8_t> BlurRowsTransposed(const uint8_t* plane, int32_t count, int32_t size, int32_t radius)
{
    std::vector<uint8_t> out(static_cast<size_t>(count) * size);
    const uint32_t recip = 65536u / static_cast<uint32_t>(2 * radius + 1);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* row = plane + static_cast<size_t>(i) * size;
        auto sample = [&](int32_t k) { return static_cast<uint32_t>(row[std::clamp(k, 0, size - 1)]); };
        uint32_t sum = 0;
        for (int32_t k = -radius; k <= radius; ++k)
            sum += sample(k);
        for (int32_t k = 0; k < size; ++k) {
            out[static_cast<size_t>(k) * count + i] = static_cast<uint8_t>((recip * sum) >> 16);
            sum += sample(k + radius + 1);
            sum -= sample(k - radius);
        }
    }
    return out;
}

std::vector<uint8_t> HatchedSketch(const uint8_t* source, int32_t width, int32_t height, int32_t sourceStride,
    DodgeMode mode, int64_t noiseAmount, bool keepWhite)
{
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<uint8_t> grey(count), sketch(count);
    RgbToGray(source, grey.data(), width, height, sourceStride, width);
    InvertPlane(grey.data(), sketch.data(), count);
    BoxBlurPlane(sketch.data(), sketch.data(), width, height, width, width, kSketchBlur);
    for (size_t i = 0; i < count; ++i) {
        const int32_t b = sketch[i], g = grey[i];
        int32_t v;
        // Flat areas go white, because there b is near 255 - g. With b = 155, g = 100 gives 255,
        // while a darker g = 80 gives 204, or 235 in additive mode. The test for 255 avoids
        // dividing by zero.
        if (mode == DodgeMode::Colour)
            v = b == 255 ? 255 : std::min((g * 256) / (255 - b), 255);
        else
            v = std::min(b + g, 255);
        // grey keeps the clean sketch for the final mix, while sketch goes on to be noised and
        // hatched.
        sketch[i] = grey[i] = static_cast<uint8_t>(v);
    }

    AddPlaneNoise(sketch.data(), width, height, noiseAmount);
    const PlaneBounds turned = RotatedBounds(width, height, kHatchAngle);
    // Corners no source pixel reaches stay white, like the paper.
    std::vector<uint8_t> rotated(static_cast<size_t>(turned.width) * turned.height, 255);
    RotatePlane(sketch.data(), width, height, rotated.data(), kHatchAngle);
    std::vector<uint8_t> across = BlurRowsTransposed(rotated.data(), turned.height, turned.width, kHatchRadius);
    // Transposes back without blurring, so the smear runs in one direction only.
    std::vector<uint8_t> blurred = BlurRowsTransposed(across.data(), turned.width, turned.height, 0);
    const PlaneBounds back = RotatedBounds(turned.width, turned.height, -kHatchAngle);
    std::vector<uint8_t> unrotated(static_cast<size_t>(back.width) * back.height, 255);
    RotatePlane(blurred.data(), turned.width, turned.height, unrotated.data(), -kHatchAngle);

    std::fill(sketch.begin(), sketch.end(), 255);
    // The second rotation grows the box again, so the picture is cut from its middle: 100 × 50
    // turns into 112 × 93, then 143 × 137, giving top 43 and left 21.
    const int32_t top = (back.height - height) / 2;
    const int32_t left = (back.width - width) / 2;
    for (int32_t y = 0; y < height; ++y) {
        const int32_t sy = y + top;
        if (sy < 0 || sy >= back.height)
            continue;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = x + left;
            if (sx >= 0 && sx < back.width)
                sketch[static_cast<size_t>(y) * width + x] = unrotated[static_cast<size_t>(sy) * back.width + sx];
        }
    }

    for (size_t i = 0; i < count; ++i) {
        const int32_t s = grey[i];
        // Leaves paper white free of hatching; otherwise even a white pixel would drop to 254 or
        // less.
        if (keepWhite && s == 255)
            continue;
        grey[i] = static_cast<uint8_t>(((sketch[i] * kHatchWeight) >> 8) + ((s * kSketchWeight) >> 8));
    }
    return grey;
}

} // namespace camfilter
