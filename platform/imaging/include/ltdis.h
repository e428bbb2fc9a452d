#pragma once

// The imaging kit's painter: draws a bitmap into a device context of the drawing layer, with
// source and destination rectangles and clips, nearest or smooth scaling, and optional
// blending of 32-bit pixels by their alpha.

#include <cstdint>

#include "ltkrn.h"
#include "wingdi.h"

// Painter mode bits (process-wide). The resize bits choose how a stretched bitmap is sampled.
constexpr uint32_t PAINT_RESIZE_MASK = 0x600;
constexpr uint32_t PAINT_RESIZE_NORMAL = 0x000; // nearest pixel (fast)
constexpr uint32_t PAINT_RESIZE_RESAMPLE = 0x200; // area average when shrinking, bilinear when enlarging
constexpr uint32_t PAINT_RESIZE_FAVORBLACK = 0x400; // nearest pixel
// 32-bit bitmaps are blended over the destination by their alpha (straight alpha) instead of
// replacing it.
constexpr uint32_t PAINT_ALPHA_BLEND = 0x10000;

uint32_t LtGetPaintMode();
// Sets the bits of mask to value; answers the previous mode.
uint32_t LtSetPaintMode(uint32_t mask, uint32_t value);

// Paints the part src (upright picture coordinates; null = the whole picture) of the bitmap
// stretched onto dst (device coordinates; null = src's size at 0, 0). Only what lies inside
// srcClip (picture coordinates) and dstClip (device coordinates) is touched; null clips
// clip nothing. The DC's own clip also applies. rop must be SRCCOPY.
int LtPaintBitmap(HDC hdc, const LTBITMAP* bitmap, const RECT* src, const RECT* srcClip, const RECT* dst,
    const RECT* dstClip, DWORD rop);

// Surfaces here are true colour: no palette is needed, the answer is null.
HPALETTE LtCreatePaintPalette(HDC hdc, const LTBITMAP* bitmap);

// Device-dependent bitmap (32 bits, upright) made from the bitmap, and back.
HBITMAP LtConvertToDDB(HDC hdc, const LTBITMAP* bitmap);
int LtConvertFromDDB(HDC hdc, LTBITMAP* bitmap, HBITMAP source);

// Paints the rows firstRow .. firstRow + |rowCount| - 1 (stored order) of a bitmap that a row
// callback has just filled, as LtPaintBitmap would paint them; nothing outside those rows is
// touched. A negative rowCount says the callback's buffer ran bottom up; the rows are read
// from the bitmap, where the decoder stored them, so `rows` only has to be given.
int LtPaintBitmapRows(HDC hdc, const LTBITMAP* bitmap, const RECT* src, const RECT* srcClip, const RECT* dst,
    const RECT* dstClip, DWORD rop, const uint8_t* rows, int32_t firstRow, int32_t rowCount);
