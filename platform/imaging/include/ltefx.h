#pragma once

// The imaging kit's effects and colour operations. Amounts are in thousandths where the
// callers pass them so (-1000..1000); weights of grey conversions sum to 1000. Every operation
// works on 24- and 32-bit bitmaps (alpha is left alone) and turns an 8-bit one into 24 bits
// first. Results are the same whatever the number of threads.

#include <cstdint>

#include "ltkrn.h"

// Box blur over (2 * size + 1) pixels square.
int LtBlurBitmap(LTBITMAP* bitmap, int32_t size);
// Unsharp mask against a 3 x 3 blur; 1000 adds the full difference again, negative softens.
int LtSharpenBitmap(LTBITMAP* bitmap, int32_t strength);
// -1000 gives grey, 0 leaves the colours, 1000 doubles their distance from grey.
int LtChangeSaturation(LTBITMAP* bitmap, int32_t amount);
int LtChangeBrightness(LTBITMAP* bitmap, int32_t amount);
int LtChangeContrast(LTBITMAP* bitmap, int32_t amount);
// Grey = (red * r + green * g + blue * b) / 1000, written to all three channels.
int LtGrayScaleWeighted(LTBITMAP* bitmap, int32_t redWeight, int32_t greenWeight, int32_t blueWeight);
// Grey by the weights, then each channel scaled by (1000 + tint) / 1000.
int LtTintedGray(LTBITMAP* bitmap, int32_t redWeight, int32_t greenWeight, int32_t blueWeight, int32_t redTint,
    int32_t greenTint, int32_t blueTint);
// dst = src * mask + dst * (1 - mask) over the rectangle; the mask is an 8-bit grey bitmap.
int LtBlendThroughMask(LTBITMAP* dst, int32_t left, int32_t top, int32_t width, int32_t height, const LTBITMAP* src,
    int32_t srcLeft, int32_t srcTop, const LTBITMAP* mask, int32_t maskLeft, int32_t maskTop);

// Gamma correction; gamma in hundredths (100 leaves the picture, above 100 brightens).
int LtGammaCorrect(LTBITMAP* bitmap, int32_t gammaHundredths);
// Turns the bitmap into grey (weights 299/587/114); bits 8 gives a palette-less 8-bit
// bitmap, 24 or 32 keep the layout with equal channels.
int LtGrayScaleBitmap(LTBITMAP* bitmap, int32_t bits);
// Turns every hue by the angle in degrees (-360..360), keeping lightness and saturation.
int LtChangeHue(LTBITMAP* bitmap, int32_t degrees, uint32_t flags);
// Stretches each channel so that lowClip and highClip (hundredths of a percent of the pixels)
// become 0 and 255. flags AUTOLEVEL_LINKED stretches all channels alike (keeps the colours).
constexpr uint32_t AUTOLEVEL_LINKED = 0x1;
int LtAutoLevels(LTBITMAP* bitmap, int32_t reserved, int32_t lowClip, int32_t highClip, uint32_t flags);
// Colour temperature: red and blue gains in ten-thousandths (positive warms red, b blue).
int LtChangeColorTemperature(LTBITMAP* bitmap, int32_t redShift, int32_t blueShift, uint32_t flags);

// Levels: input range, output range and gamma (hundredths, 100 = linear) per channel.
struct LTLEVELCHANNEL {
    int32_t InLow { 0 };
    int32_t InHigh { 255 };
    int32_t OutLow { 0 };
    int32_t OutHigh { 255 };
    int32_t Gamma { 100 };
};
struct LTLEVELS {
    uint32_t StructSize { sizeof(uint32_t) + 4 * sizeof(LTLEVELCHANNEL) };
    LTLEVELCHANNEL Master, Red, Green, Blue;
};
constexpr uint32_t LEVELS_RED = 0x1;
constexpr uint32_t LEVELS_GREEN = 0x10;
constexpr uint32_t LEVELS_BLUE = 0x100;
constexpr uint32_t LEVELS_MASTER = 0x1000; // the master curve on all three, before the others
int LtApplyLevels(LTBITMAP* bitmap, const LTLEVELS* levels, uint32_t flags);

// Channel mixing: each output channel = (r * Red + g * Green + b * Blue) / 100 + Offset.
struct LTMIXCHANNEL {
    int32_t StructSize { sizeof(LTMIXCHANNEL) };
    int32_t Red { 0 };
    int32_t Green { 0 };
    int32_t Blue { 0 };
    int32_t Offset { 0 };
};
int LtMixChannels(
    LTBITMAP* bitmap, const LTMIXCHANNEL* red, const LTMIXCHANNEL* green, const LTMIXCHANNEL* blue, uint32_t flags);
int LtInvertBitmap(LTBITMAP* bitmap, uint32_t flags);
// Red-eye: pixels whose red exceeds threshold (0..255) and twice their green and blue become
// colour plus their green/blue lightness scaled by lightness (percent).
int LtRemoveRedEye(LTBITMAP* bitmap, COLORREF colour, int32_t threshold, int32_t lightness, uint32_t flags);

// Median of the (2 * radius + 1) square around each pixel, per channel.
int LtMedianFilter(LTBITMAP* bitmap, int32_t radius, uint32_t flags);
// Tiles of tileSize x tileSize filled with their average.
int LtMosaicBitmap(LTBITMAP* bitmap, int32_t tileSize, uint32_t flags);
// Adds noise of up to +-amount/1000 * 255 (amount 0..1000); channel 0 all (same per pixel),
// 1 red, 2 green, 3 blue. The noise depends only on the position, so runs repeat exactly.
int LtAddNoise(LTBITMAP* bitmap, int32_t amount, int32_t channel, uint32_t flags);

// Fourth-order recursive Gaussian (Deriche) of an 8-bit bitmap (a mask), first along each
// column, then along each row; the ends repeat the edge value. Each pass is clamped to 0..255
// and truncated. Every line is independent, so the thread count does not change the result.
int LtRecursiveGaussian(LTBITMAP* mask, double sigma);
