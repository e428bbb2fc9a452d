/*
 * Works on byte planes for drawn looks: it spreads grey levels, adds and subtracts pictures with
 * saturation, and finds outlines. EdgeLayers runs CannyEdgeMap on one grey plane with a wider
 * threshold pair each time and merges the maps through AddShiftedPlane, so lines grow thicker.
 * Nothing is kept between calls. Output records passed in must already have room for the area
 * written.
 */
#include "PlaneOps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace camfilter {

// Maps each level to the share of pixels at or below it. With four pixels 10, 10, 20, 30 the
// factor is 63.75, so 10 becomes 128 (127.5, tie to even), 20 becomes 191 and 30 becomes 255.
// Counting ends before writing begins, so both records may share one buffer.
void EqualizeHistogram(const FilterImage& source, FilterImage& destination)
{
    std::array<int64_t, 256> counts {};
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        for (int32_t x = 0; x < source.width; ++x)
            ++counts[in[x]];
    }
    const float factor = 255.0f / static_cast<float>(static_cast<int64_t>(source.width) * source.height);
    std::array<uint8_t, 256> map {};
    int64_t running = 0;
    for (int32_t k = 0; k < 256; ++k) {
        running += counts[k];
        // Nearest integer with ties to even, as the default rounding mode gives.
        const float v = std::nearbyint(static_cast<float>(running) * factor);
        map[k] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
    // Keeps black black: if half the pixels were 0, the running count would otherwise lift them to
    // 128.
    map[0] = 0;
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (int32_t x = 0; x < source.width; ++x)
            out[x] = map[in[x]];
    }
}

void AddImages(const FilterImage& a, const FilterImage& b, FilterImage& output)
{
    if (a.channels != b.channels || a.width != b.width || a.height != b.height || a.stride != b.stride || !a.pixels
        || !b.pixels)
        return;
    const int32_t rowBytes = a.width * a.channels;
    for (int32_t y = 0; y < a.height; ++y) {
        const uint8_t* pa = a.Row(y);
        const uint8_t* pb = b.Row(y);
        uint8_t* out = output.Row(y);
        for (int32_t i = 0; i < rowBytes; ++i)
            out[i] = static_cast<uint8_t>(std::min(255, pa[i] + pb[i]));
    }
}

void SubtractImages(const FilterImage& a, const FilterImage& b, FilterImage& output)
{
    if (a.channels != b.channels || a.width != b.width || a.height != b.height || !a.pixels || !b.pixels)
        return;
    const int32_t rowBytes = a.width * a.channels;
    for (int32_t y = 0; y < a.height; ++y) {
        const uint8_t* pa = a.Row(y);
        const uint8_t* pb = b.Row(y);
        uint8_t* out = output.Row(y);
        for (int32_t i = 0; i < rowBytes; ++i)
            out[i] = static_cast<uint8_t>(std::max(0, pa[i] - pb[i]));
    }
}

namespace {

constexpr uint8_t kEdge = 255;
// Marks a candidate until the flood fill decides it; the value must differ from 0 and from kEdge.
constexpr uint8_t kWeakEdge = 100;

// Sorts a gradient into one of the four kAlong steps by its slope gy / gx in 1/1024 units. The
// limits are close to 1024 times the tangents of 22.5 and 67.5 degrees. For gx = 100, gy = 50 the
// slope is 512 and the class 1; gy = -50 gives class 3.
int32_t DirectionClass(int32_t gx, int32_t gy)
{
    // Also keeps the division below from meeting a zero divisor.
    if (gx == 0)
        return 2;
    const int32_t e = (gy * 1024) / gx;
    if (e > 0)
        return e < 424 ? 0 : (e < 2472 ? 1 : 2);
    if (-e > 2472)
        return 2;
    if (-e > 424)
        return 3;
    return 0;
}

} // namespace

// Takes a Sobel gradient, thins it along its direction, then joins two thresholds by a flood fill.
// grey must be packed like edges and must not share its memory, because edges is cleared before
// grey is read. Border pixels lack a full neighbourhood and stay 0.
void CannyEdgeMap(const uint8_t* grey, uint8_t* edges, int32_t width, int32_t height, int32_t low, int32_t high)
{
    const size_t count = static_cast<size_t>(width) * height;
    std::memset(edges, 0, count);
    if (width < 3 || height < 3)
        return;
    std::vector<int32_t> magnitude(count, 0), gxs(count, 0), gys(count, 0);
    auto at = [width](int32_t x, int32_t y) { return static_cast<size_t>(y) * width + x; };
    for (int32_t y = 1; y < height - 1; ++y) {
        for (int32_t x = 1; x < width - 1; ++x) {
            const int32_t tl = grey[at(x - 1, y - 1)], t = grey[at(x, y - 1)], tr = grey[at(x + 1, y - 1)];
            const int32_t l = grey[at(x - 1, y)], r = grey[at(x + 1, y)];
            const int32_t bl = grey[at(x - 1, y + 1)], b = grey[at(x, y + 1)], br = grey[at(x + 1, y + 1)];
            const int32_t gx = (tr + 2 * r + br) - (tl + 2 * l + bl);
            const int32_t gy = (bl + 2 * b + br) - (tl + 2 * t + tr);
            gxs[at(x, y)] = gx;
            gys[at(x, y)] = gy;
            magnitude[at(x, y)] = std::abs(gx) + std::abs(gy);
        }
    }
    // Neighbours along each direction class: (dx, dy) of one side; the other is opposite.
    static constexpr int32_t kAlong[4][2] = { { 1, 0 }, { 1, 1 }, { 0, 1 }, { -1, 1 } };
    std::vector<size_t> stack;
    for (int32_t y = 1; y < height - 1; ++y) {
        for (int32_t x = 1; x < width - 1; ++x) {
            const int32_t m = magnitude[at(x, y)];
            if (m <= low)
                continue;
            const int32_t c = DirectionClass(gxs[at(x, y)], gys[at(x, y)]);
            const int32_t dx = kAlong[c][0], dy = kAlong[c][1];
            // Equal neighbours do not suppress each other, so a flat ridge two pixels wide
            // survives whole.
            if (m < magnitude[at(x + dx, y + dy)] || m < magnitude[at(x - dx, y - dy)])
                continue;
            if (m > high) {
                edges[at(x, y)] = kEdge;
                stack.push_back(at(x, y));
            } else {
                edges[at(x, y)] = kWeakEdge;
            }
        }
    }
    static constexpr int32_t kNeighbours[8][2]
        = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
    while (!stack.empty()) {
        const size_t p = stack.back();
        stack.pop_back();
        const int32_t x = static_cast<int32_t>(p % width), y = static_cast<int32_t>(p / width);
        for (const auto& n : kNeighbours) {
            const int32_t nx = x + n[0], ny = y + n[1];
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            uint8_t& v = edges[at(nx, ny)];
            if (v == kWeakEdge) {
                // Promoted before it is pushed, so no pixel enters the stack twice and the loop
                // ends.
                v = kEdge;
                stack.push_back(at(nx, ny));
            }
        }
    }
    for (size_t i = 0; i < count; ++i)
        if (edges[i] != kEdge)
            edges[i] = 0;
}

// The output may be the accumulator when it is the same record, since each pixel is then read
// before it is overwritten. The layer needs its own memory, as shifted reads could meet pixels
// already written.
void AddShiftedPlane(
    const FilterImage& accumulator, const FilterImage& layer, FilterImage& output, int32_t dx, int32_t dy)
{
    for (int32_t y = 0; y < output.height; ++y) {
        uint8_t* out = output.Row(y);
        const uint8_t* acc = accumulator.Row(y % accumulator.height);
        for (int32_t x = 0; x < output.width; ++x) {
            const int32_t a = acc[x % accumulator.width];
            // The remainder keeps the dividend's sign: a shift past the right or
            // bottom edge wraps, one past the left or top takes the unshifted pixel.
            int32_t lx = (x + dx) % layer.width;
            int32_t ly = (y + dy) % layer.height;
            // One negative coordinate drops both shifts: with (1, -1) the top row reads column x,
            // not x + 1.
            if (lx < 0 || ly < 0) {
                lx = x % layer.width;
                ly = y % layer.height;
            }
            out[x] = static_cast<uint8_t>(std::min(255, a + layer.Row(ly)[lx]));
        }
    }
}

// The maps hold only 0 and 255, so the saturating sum is their union. grey must be packed, as its
// stride is not passed on.
FilterImage EdgeLayers(const FilterImage& grey, int32_t layers, int32_t base)
{
    static constexpr int32_t kShifts[8][2]
        = { { 1, 1 }, { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
    FilterImage accumulator = InitImage(grey.width, grey.height, 1);
    FilterImage edges = InitImage(grey.width, grey.height, 1);
    for (int32_t i = 0; i < layers; ++i) {
        // A base of 120 gives the pairs 112/136, then 104/144: weaker pixels may join a line, but
        // its seeds must be stronger.
        CannyEdgeMap(grey.pixels, edges.pixels, grey.width, grey.height, base - 8 * (i + 1), 136 + 8 * i);
        if (i == 0) {
            CopyImage(edges, accumulator);
        } else {
            const auto& shift = kShifts[(i - 1) % 8];
            AddShiftedPlane(accumulator, edges, accumulator, shift[0], shift[1]);
        }
    }
    return accumulator;
}

} // namespace camfilter
