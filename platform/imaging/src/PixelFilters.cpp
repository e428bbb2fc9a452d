// Neighbourhood filters over 32-bit buffers: blurs, sharpening, mosaic, noise, zoom blur,
// vignette and pencil sketch. Filters that read neighbours work from a copy of the source.

#include "PixelBands.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace imaging {

using namespace detail;

namespace {

constexpr int32_t kBandRows = 32;

// Exact division of a window sum (at most 255 × window) by the window: a multiplication while
// the rounding of the reciprocal cannot show (255 × window² below 2^32), a division beyond.
class WindowDivider {
public:
    explicit WindowDivider(int32_t window)
        : m_window(uint32_t(window))
        , m_factor((uint64_t(1) << 32) / m_window + 1)
        , m_multiply(uint64_t(255) * m_window * m_window < (uint64_t(1) << 32))
    {
    }
    uint32_t operator()(int32_t sum) const
    {
        return m_multiply ? uint32_t((uint64_t(uint32_t(sum)) * m_factor) >> 32) : uint32_t(sum) / m_window;
    }

private:
    uint32_t m_window;
    uint64_t m_factor;
    bool m_multiply;
};

// Box blur of the three colour channels of `src`, in bands of rows shared out among the threads.
// A band blurs each of its rows horizontally into a ring of 2 × radius + 2 rows just before the
// vertical running sums need it, so the whole image is never copied. `emit(y, row)` receives each
// blurred row (alpha taken from `src`) and may write `src`'s row y: the rows a band reads from its
// neighbours, which they may already have written, are blurred horizontally before any band starts.
template <typename Emit>
bool BoxBlurRows(const PixelBuffer& src, int32_t radius, const Progress& progress, Emit emit)
{
    const int32_t w = src.width, h = src.height;
    const int32_t window = 2 * radius + 1;
    const WindowDivider divide(window);
    auto blurRow = [&](int32_t y, uint32_t* out) {
        const uint32_t* in = src.Row(std::clamp(y, 0, h - 1));
        int32_t r = 0, g = 0, b = 0;
        for (int32_t i = -radius; i <= radius; ++i) {
            const uint32_t p = in[std::clamp(i, 0, w - 1)];
            r += Red(p), g += Green(p), b += Blue(p);
        }
        for (int32_t x = 0; x < w; ++x) {
            out[x] = (divide(r) << 16) | (divide(g) << 8) | divide(b);
            const uint32_t add = in[std::min(x + radius + 1, w - 1)];
            const uint32_t sub = in[std::max(x - radius, 0)];
            r += Red(add) - Red(sub), g += Green(add) - Green(sub), b += Blue(add) - Blue(sub);
        }
    };
    // Bands at least twice as tall as the rows they borrow, so the borrowed rows stay a small part.
    const int32_t bandRows = std::max(kBandRows, 4 * radius);
    const int32_t bands = (h + bandRows - 1) / bandRows;
    // Per band: the radius rows above it, then the radius + 1 rows below it (edge rows repeated;
    // the last is added to the column sums after the band's last row, unused, so that the row
    // loop has no special last row).
    const int32_t perBand = 2 * radius + 1;
    std::vector<uint32_t> borrowed(size_t(bands) * perBand * w);
    auto borrowedRow = [&](int32_t band, int32_t i) { return borrowed.data() + (size_t(band) * perBand + i) * w; };
    ForEachIndex(bands, int64_t(w) * perBand, Progress(), 0, 0, [&](int32_t band) {
        const int32_t y0 = band * bandRows, y1 = std::min(h, y0 + bandRows);
        for (int32_t i = 0; i < radius; ++i)
            blurRow(y0 - radius + i, borrowedRow(band, i));
        for (int32_t i = 0; i <= radius; ++i)
            blurRow(y1 + i, borrowedRow(band, radius + i));
    });
    return ForEachIndex(bands, int64_t(w) * bandRows, progress, 0, 100, [&](int32_t band) {
        const int32_t y0 = band * bandRows, y1 = std::min(h, y0 + bandRows);
        const int32_t ringRows = window + 1;
        std::vector<uint32_t> ring(size_t(ringRows) * w);
        // Column sums per channel, each channel's apart so that the loops vectorise.
        std::vector<int32_t> sums(size_t(w) * 3, 0);
        int32_t* const sr = sums.data();
        int32_t* const sg = sr + w;
        int32_t* const sb = sg + w;
        std::vector<uint32_t> line(static_cast<size_t>(w));
        auto slot = [&](int32_t y) { return ring.data() + size_t((y - y0 + radius) % ringRows) * w; };
        auto fill = [&](int32_t y) {
            uint32_t* out = slot(y);
            if (y < y0)
                std::memcpy(out, borrowedRow(band, y - y0 + radius), size_t(w) * 4);
            else if (y >= y1)
                std::memcpy(out, borrowedRow(band, radius + y - y1), size_t(w) * 4);
            else
                blurRow(y, out);
        };
        for (int32_t i = y0 - radius; i <= y0 + radius; ++i) {
            fill(i);
            const uint32_t* t = slot(i);
            for (int32_t x = 0; x < w; ++x)
                sr[x] += Red(t[x]), sg[x] += Green(t[x]), sb[x] += Blue(t[x]);
        }
        for (int32_t y = y0; y < y1; ++y) {
            const uint32_t* alpha = src.Row(y);
            fill(y + radius + 1);
            const uint32_t* add = slot(y + radius + 1);
            const uint32_t* sub = slot(y - radius);
            for (int32_t x = 0; x < w; ++x) {
                line[size_t(x)] = (alpha[x] & 0xFF000000u) | (divide(sr[x]) << 16) | (divide(sg[x]) << 8) | divide(sb[x]);
                sr[x] += Red(add[x]) - Red(sub[x]), sg[x] += Green(add[x]) - Green(sub[x]);
                sb[x] += Blue(add[x]) - Blue(sub[x]);
            }
            emit(y, line.data());
        }
    });
}

int Finish(bool go, const Progress& progress)
{
    if (!go)
        return LTERR_USER_ABORT;
    return progress.Report(100) ? LT_SUCCESS : LTERR_USER_ABORT;
}

std::vector<uint32_t> CopyPixels(const PixelBuffer& image)
{
    std::vector<uint32_t> copy(size_t(image.width) * size_t(image.height));
    for (int32_t y = 0; y < image.height; ++y)
        std::memcpy(copy.data() + size_t(y) * image.width, image.Row(y), size_t(image.width) * 4);
    return copy;
}

// A value in -1..1 that depends only on the position and the channel.
double NoiseAt(uint32_t x, uint32_t y, uint32_t channel)
{
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ (channel + 1) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFF) / 32767.5 - 1.0;
}

} // namespace

int BoxBlur(const PixelBuffer& image, int32_t radius, const Progress& progress)
{
    if (!image.IsValid() || radius < 0)
        return LTERR_INV_PARAMETER;
    if (radius == 0)
        return progress.Report(100) ? LT_SUCCESS : LTERR_USER_ABORT;
    try {
        const size_t rowBytes = size_t(image.width) * 4;
        return Finish(BoxBlurRows(image, radius, progress,
                          [&](int32_t y, const uint32_t* blurred) { std::memcpy(image.Row(y), blurred, rowBytes); }),
            progress);
    } catch (const std::bad_alloc&) {
        return LTERR_NO_MEMORY;
    }
}

int Sharpen(const PixelBuffer& image, int32_t amount, int32_t radius, const Progress& progress)
{
    if (!image.IsValid() || radius < 1)
        return LTERR_INV_PARAMETER;
    if (amount == 0)
        return progress.Report(100) ? LT_SUCCESS : LTERR_USER_ABORT;
    try {
        // The lift of a channel depends only on its difference from the blur (-255..255): a table
        // instead of a division per channel.
        int32_t lift[511];
        for (int32_t d = -255; d <= 255; ++d)
            lift[d + 255] = d * amount / 1000;
        // The sharpened row is written as soon as its blurred row is known: no second buffer.
        const bool go = BoxBlurRows(image, radius, progress, [&](int32_t y, const uint32_t* soft) {
            uint32_t* row = image.Row(y);
            for (int32_t x = 0; x < image.width; ++x) {
                const uint32_t p = row[x], q = soft[x];
                row[x] = Pack(p, Red(p) + lift[Red(p) - Red(q) + 255], Green(p) + lift[Green(p) - Green(q) + 255],
                    Blue(p) + lift[Blue(p) - Blue(q) + 255]);
            }
        });
        return Finish(go, progress);
    } catch (const std::bad_alloc&) {
        return LTERR_NO_MEMORY;
    }
}

int Mosaic(const PixelBuffer& image, int32_t tileSize, const Progress& progress)
{
    if (!image.IsValid() || tileSize < 1)
        return LTERR_INV_PARAMETER;
    const int32_t tileRows = (image.height + tileSize - 1) / tileSize;
    const bool go = ForEachIndex(tileRows, int64_t(image.width) * tileSize, progress, 0, 100, [&](int32_t ty) {
        const int32_t y0 = ty * tileSize, y1 = std::min(image.height, y0 + tileSize);
        for (int32_t x0 = 0; x0 < image.width; x0 += tileSize) {
            const int32_t x1 = std::min(image.width, x0 + tileSize);
            int64_t r = 0, g = 0, b = 0;
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) {
                    const uint32_t p = image.Row(y)[x];
                    r += Red(p), g += Green(p), b += Blue(p);
                }
            const int64_t n = int64_t(y1 - y0) * (x1 - x0);
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x) {
                    uint32_t& p = image.Row(y)[x];
                    p = Pack(p, int32_t((r + n / 2) / n), int32_t((g + n / 2) / n), int32_t((b + n / 2) / n));
                }
        }
    });
    return Finish(go, progress);
}

int AddNoise(const PixelBuffer& image, int32_t amount, int32_t channel, const Progress& progress)
{
    if (!image.IsValid() || amount < 0 || amount > 1000 || channel < 0 || channel > 3)
        return LTERR_INV_PARAMETER;
    const double scale = amount * 255.0 / 1000.0;
    return ForEachRow(image, progress, [&](uint32_t* row, int32_t y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            const int32_t n = int32_t(std::lround(NoiseAt(uint32_t(x), uint32_t(y), 0) * scale));
            row[x] = Pack(p, Red(p) + (channel == 0 || channel == 1 ? n : 0),
                Green(p) + (channel == 0 || channel == 2 ? n : 0), Blue(p) + (channel == 0 || channel == 3 ? n : 0));
        }
    });
}

int ZoomBlur(const PixelBuffer& image, int32_t size, int32_t strength, POINT centre, const Progress& progress)
{
    if (!image.IsValid() || size < 1 || size > 100 || strength < 0)
        return LTERR_INV_PARAMETER;
    try {
        const std::vector<uint32_t> src = CopyPixels(image);
        const int32_t samples = 4 + 2 * std::min(strength, 30); // at most 64
        const double reach = size / 100.0;
        return ForEachRow(image, progress, [&](uint32_t* row, int32_t y) {
            for (int32_t x = 0; x < image.width; ++x) {
                int32_t r = 0, g = 0, b = 0;
                for (int32_t k = 0; k < samples; ++k) {
                    const double t = reach * k / samples;
                    const int32_t sx = std::clamp(int32_t(std::lround(x + (centre.x - x) * t)), 0, image.width - 1);
                    const int32_t sy = std::clamp(int32_t(std::lround(y + (centre.y - y) * t)), 0, image.height - 1);
                    const uint32_t p = src[size_t(sy) * image.width + size_t(sx)];
                    r += Red(p), g += Green(p), b += Blue(p);
                }
                row[x] = Pack(row[x], (r + samples / 2) / samples, (g + samples / 2) / samples,
                    (b + samples / 2) / samples);
            }
        });
    } catch (const std::bad_alloc&) {
        return LTERR_NO_MEMORY;
    }
}

int Vignette(const PixelBuffer& image, int32_t strength, POINT centre, const Progress& progress)
{
    if (!image.IsValid() || strength < 0 || strength > 100)
        return LTERR_INV_PARAMETER;
    const double dx = std::max<double>(centre.x, image.width - 1 - centre.x);
    const double dy = std::max<double>(centre.y, image.height - 1 - centre.y);
    const double farthest = std::max(1.0, dx * dx + dy * dy);
    return ForEachRow(image, progress, [&](uint32_t* row, int32_t y) {
        const double ry = double(y - centre.y) * (y - centre.y);
        for (int32_t x = 0; x < image.width; ++x) {
            const double d = (double(x - centre.x) * (x - centre.x) + ry) / farthest;
            const int32_t f = int32_t(std::lround(1024.0 * (1.0 - strength / 100.0 * d)));
            const uint32_t p = row[x];
            row[x] = Pack(p, Red(p) * f / 1024, Green(p) * f / 1024, Blue(p) * f / 1024);
        }
    });
}

int PencilSketch(const PixelBuffer& image, int32_t strength, const Progress& progress)
{
    if (!image.IsValid() || strength < 0)
        return LTERR_INV_PARAMETER;
    try {
        const int32_t w = image.width, h = image.height;
        std::vector<uint8_t> grey(size_t(w) * size_t(h));
        bool go = ForEachIndex(h, w, progress, 0, 30, [&](int32_t y) {
            const uint32_t* row = image.Row(y);
            for (int32_t x = 0; x < w; ++x)
                grey[size_t(y) * w + x] = uint8_t((299 * Red(row[x]) + 587 * Green(row[x]) + 114 * Blue(row[x])) / 1000);
        });
        if (!go)
            return LTERR_USER_ABORT;
        auto at = [&](int32_t x, int32_t y) {
            return int32_t(grey[size_t(std::clamp(y, 0, h - 1)) * w + size_t(std::clamp(x, 0, w - 1))]);
        };
        go = ForEachIndex(h, w, progress, 30, 100, [&](int32_t y) {
            uint32_t* row = image.Row(y);
            for (int32_t x = 0; x < w; ++x) {
                const int32_t gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1)
                    - 2 * at(x - 1, y) - at(x - 1, y + 1);
                const int32_t gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1)
                    - 2 * at(x, y - 1) - at(x + 1, y - 1);
                const int32_t v = 255 - std::min(255, (std::abs(gx) + std::abs(gy)) * strength / 25);
                row[x] = Pack(row[x], v, v, v);
            }
        });
        return Finish(go, progress);
    } catch (const std::bad_alloc&) {
        return LTERR_NO_MEMORY;
    }
}

} // namespace imaging
