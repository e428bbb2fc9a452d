#pragma once

#include <cstdint>

// The stored masks and textures of the camera filters. They are drawn by code
// on first use (deterministically) to the sizes and profiles the filters expect,
// and kept for the life of the process.
namespace camfilter {

constexpr int32_t kMaskSize = 320;
constexpr int32_t kSpotMaskWidth = 300;
constexpr int32_t kSpotMaskHeight = 400;
constexpr int32_t kAssetSize = 320;
constexpr int32_t kPaperSize = 640;

// Greyscale masks, one byte a pixel, rows packed.
void CopyRadialMask(uint8_t* destination, int32_t invert);
void CopyVignetteMask(uint8_t* destination);
void CopySpotMask(uint8_t* destination);
void CopyCentreGlowMask(uint8_t* destination, int32_t invert);
void CopyVignetteMaskInverted(uint8_t* destination, int32_t invert);
void CopySpotMaskInverted(uint8_t* destination, int32_t invert);

// Writes a square asset of size × size pixels of `channels` bytes in one of the
// eight orientations (0 as stored, 1 mirrored left-right, 2 transposed, 3 quarter
// turn clockwise, 4 mirrored top-bottom, 5 quarter turn anticlockwise, 6 half
// turn, 7 transposed across the other diagonal).
void CopyOriented(const uint8_t* source, int32_t size, int32_t channels, int32_t orientation, uint8_t* destination);

// 320 × 320 colour assets (red, green, blue).
const uint8_t* PastelGradientTexture();
const uint8_t* WarmGreyTexture();
const uint8_t* HeartBokehPattern(int32_t image); // 0..2
const uint8_t* LightLeakTexture();
const uint8_t* NightBlueTexture();
const uint8_t* BokehPattern(int32_t image); // 0..2
// 320 × 320 greyscale.
const uint8_t* CentreMask();
const uint8_t* EdgeMask();
// 640 × 640 greyscale.
const uint8_t* CrumpledPaperTexture(int32_t image); // 0..1
const uint8_t* TornEdgeMask();
void CopyScratchTexture(uint8_t* destination, int32_t orientation);
void CopyPaperTexture(uint8_t* destination, int32_t orientation);

} // namespace camfilter
