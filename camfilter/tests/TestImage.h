#pragma once

#include "camfilter/CameraFilter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace camfilter::test {

// A three-byte picture whose buffer ends right after the last pixel, so the
// sanitizer sees any read or write past it.
struct Picture {
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t stride { 0 };
    std::vector<uint8_t> bytes;

    Picture(int32_t w, int32_t h, int32_t padding = 0)
        : width(w)
        , height(h)
        , stride(w * 3 + padding)
        , bytes(static_cast<std::size_t>(h - 1) * (w * 3 + padding) + static_cast<std::size_t>(w) * 3)
    {
    }

    uint8_t* Pixel(int32_t x, int32_t y) { return bytes.data() + static_cast<std::size_t>(y) * stride + x * 3; }
    const uint8_t* Pixel(int32_t x, int32_t y) const
    {
        return bytes.data() + static_cast<std::size_t>(y) * stride + x * 3;
    }

    void Fill(uint8_t r, uint8_t g, uint8_t b)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = Pixel(x, y);
                p[0] = r;
                p[1] = g;
                p[2] = b;
            }
    }

    // A varied picture: gradients with a hard edge, so no filter sees only flat input.
    void FillPattern(uint32_t seed = 1)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                uint8_t* p = Pixel(x, y);
                seed = seed * 1103515245u + 12345u;
                p[0] = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1));
                p[1] = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1));
                p[2] = static_cast<uint8_t>(x < width / 2 ? 30 + (seed >> 28) : 220 - (seed >> 28));
            }
    }
};

inline CameraFilterParams ParamsFor(
    int32_t index, const Picture& in, Picture& out, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0)
{
    CameraFilterParams params;
    params.index = index;
    params.source = const_cast<uint8_t*>(in.bytes.data());
    params.destination = out.bytes.data();
    params.width = in.width;
    params.height = in.height;
    params.sourceStride = in.stride;
    params.destinationStride = out.stride;
    params.p1 = p1;
    params.p2 = p2;
    params.p3 = p3;
    return params;
}

// Runs a short-form filter on a uniform picture and returns its first pixel.
inline std::vector<int> RunOnColour(int32_t index, int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b,
    int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t x = 0, int32_t y = 0)
{
    Picture in(w, h);
    Picture out(w, h);
    in.Fill(r, g, b);
    CameraFilterParams params = ParamsFor(index, in, out, p1, p2, p3);
    if (RunCameraFilter(&params) != kCameraFilterDone)
        return {};
    const uint8_t* p = out.Pixel(x, y);
    return { p[0], p[1], p[2] };
}

// Records every progress report; answers `stopAt` with 3 when reached.
struct ProgressLog {
    std::vector<int32_t> reports;
    int32_t stopAt { -1 };

    static int32_t Callback(int32_t percent, void* user)
    {
        auto* log = static_cast<ProgressLog*>(user);
        log->reports.push_back(percent);
        return percent == log->stopAt ? kCameraFilterStopped : 0;
    }
};

// Installs a progress log for the scope of a test.
class ScopedProgress {
public:
    explicit ScopedProgress(ProgressLog& log) { SetCameraFilterProgress(&ProgressLog::Callback, &log); }
    ~ScopedProgress() { SetCameraFilterProgress(nullptr, nullptr); }
};

} // namespace camfilter::test
