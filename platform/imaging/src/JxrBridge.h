#pragma once

// jxrlib's headers clash with the platform's base types, so they live behind this seam.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging::jxr {

constexpr int kOk = 0, kBadData = -1, kNoMemory = -2, kNotSupported = -3;

struct Picture {
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t bitsPerPixel { 0 };
    bool alpha { false };
    int channels { 0 }; // 3 BGR or 4 BGRA after Decode
    std::vector<uint8_t> pixels; // top-down, tightly packed
};

int Probe(const uint8_t* data, size_t size, Picture* picture);
int Decode(const uint8_t* data, size_t size, int64_t maxPixels, Picture* picture);

} // namespace imaging::jxr
