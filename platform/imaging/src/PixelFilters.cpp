// Neighbourhood filters over 32-bit buffers: blurs, sharpening, mosaic, noise, zoom blur,
// vignette and pencil sketch. Filters that read neighbours work from a copy of the source.

#include "PixelBands.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace imaging {

using namespace detail;

namespace {

constexpr int32_t kColumnChunk = 64;

// Box blur of the three colour channels of `src` into `dst` (both image-sized, may be the same
// buffer for the vertical pass only through the temporary): horizontal then vertical.
bool BoxBlurInto(const PixelBuffer& src, const PixelBuffer& dst, int32_t radius, const Progress& progress,
    int32_t from, int32_t to)
{
    const int32_t w = src.width, h = src.height;
    const int32_t window = 2 * radius + 1;
    std::vector<uint32_t> temp(size_t(w) * size_t(h));
    const int32_t mid = (from + to) / 2;
    bool go = ForEachIndex(h, w, progress, from, mid, [&](int32_t y) {
        const uint32_t* in = src.Row(y);
        uint32_t* out = temp.data() + size_t(y) * w;
        int32_t r = 0, g = 0, b = 0;
        for (int32_t i = -radius; i <= radius; ++i) {
            const uint32_t p = in[std::clamp(i, 0, w - 1)];
            r += Red(p), g += Green(p), b += Blue(p);
        }
        for (int32_t x = 0; x < w; ++x) {
            out[x] = (in[x] & 0xFF000000u) | (uint32_t(r / window) << 16) | (uint32_t(g / window) << 8)
                | uint32_t(b / window);
            const uint32_t add = in[std::min(x + radius + 1, w - 1)];
            const uint32_t sub = in[std::max(x - radius, 0)];
            r += Red(add) - Red(sub), g += Green(add) - Green(sub), b += Blue(add) - Blue(sub);
        }
    });
    if (!go)
        return false;
    const int32_t chunks = (w + kColumnChunk - 1) / kColumnChunk;
    go = ForEachIndex(chunks, int64_t(h) * kColumnChunk, progress, mid, to, [&](int32_t chunk) {
        const int32_t x0 = chunk * kColumnChunk, x1 = std::min(w, x0 + kColumnChunk);
        int32_t sums[kColumnChunk][3] {};
        for (int32_t i = -radius; i <= radius; ++i) {
            const uint32_t* row = temp.data() + size_t(std::clamp(i, 0, h - 1)) * w;
            for (int32_t x = x0; x < x1; ++x) {
                sums[x - x0][0] += Red(row[x]), sums[x - x0][1] += Green(row[x]), sums[x - x0][2] += Blue(row[x]);
            }
        }
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* out = dst.Row(y);
            const uint32_t* add = temp.data() + size_t(std::min(y + radius + 1, h - 1)) * w;
            const uint32_t* sub = temp.data() + size_t(std::max(y - radius, 0)) * w;
            for (int32_t x = x0; x < x1; ++x) {
                int32_t* s = sums[x - x0];
                out[x] = (src.Row(y)[x] & 0xFF000000u) | (uint32_t(s[0] / window) << 16)
                    | (uint32_t(s[1] / window) << 8) | uint32_t(s[2] / window);
                s[0] += Red(add[x]) - Red(sub[x]), s[1] += Green(add[x]) - Green(sub[x]);
                s[2] += Blue(add[x]) - Blue(sub[x]);
            }
        }
    });
    return go;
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
        return Finish(BoxBlurInto(image, image, radius, progress, 0, 100), progress);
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
        std::vector<uint32_t> blurred(size_t(image.width) * size_t(image.height));
        const PixelBuffer blur { blurred.data(), image.width, image.height, image.width * 4 };
        if (!BoxBlurInto(image, blur, radius, progress, 0, 60))
            return LTERR_USER_ABORT;
        const bool go = ForEachIndex(image.height, image.width, progress, 60, 100, [&](int32_t y) {
            uint32_t* row = image.Row(y);
            const uint32_t* soft = blur.Row(y);
            for (int32_t x = 0; x < image.width; ++x) {
                const uint32_t p = row[x], q = soft[x];
                row[x] = Pack(p, Red(p) + (Red(p) - Red(q)) * amount / 1000,
                    Green(p) + (Green(p) - Green(q)) * amount / 1000, Blue(p) + (Blue(p) - Blue(q)) * amount / 1000);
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
        const int32_t samples = std::min(64, 4 + 2 * strength);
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
