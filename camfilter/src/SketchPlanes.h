#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Plane operations of the pencil and ink sketches.
namespace camfilter {

struct PlaneBounds {
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t minX { 0 };
    int32_t minY { 0 };
};

PlaneBounds RotatedBounds(int32_t width, int32_t height, double degrees);
void AddPlaneNoise(uint8_t* plane, int32_t width, int32_t height, int64_t amount);
void InvertPlane(const uint8_t* source, uint8_t* destination, std::size_t count);
// Positions no source pixel covers are left as they were.
void RotatePlane(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, double degrees);
// Running mean over −radius..+radius along each of `count` rows of `size` bytes,
// written transposed (row i, column k to k × count + i).
std::vector<uint8_t> BlurRowsTransposed(const uint8_t* plane, int32_t count, int32_t size, int32_t radius);

enum class DodgeMode { Additive, Colour };

// The common sketch of both filters: the dodge sketch of the grey source mixed
// with slanted hatching. Returns the mixed plane (width × height, packed).
std::vector<uint8_t> HatchedSketch(const uint8_t* source, int32_t width, int32_t height, int32_t sourceStride,
    DodgeMode mode, int64_t noiseAmount, bool keepWhite);

} // namespace camfilter
