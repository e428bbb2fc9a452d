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
int LtTintedGray(LTBITMAP* bitmap, int32_t redWeight, int32_t greenWeight, int32_t blueWeight,
                 int32_t redTint, int32_t greenTint, int32_t blueTint);
// dst = src * mask + dst * (1 - mask) over the rectangle; the mask is an 8-bit grey bitmap.
int LtBlendThroughMask(LTBITMAP* dst, int32_t left, int32_t top, int32_t width, int32_t height,
                       const LTBITMAP* src, int32_t srcLeft, int32_t srcTop, const LTBITMAP* mask,
                       int32_t maskLeft, int32_t maskTop);
