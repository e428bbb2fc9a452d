#pragma once

// The imaging kit's kernel: bitmap records and the whole-bitmap operations (create, copy,
// rectangles, rotate, resize, flip, orientation, rows and pixels, alpha, DIB conversion).
// Every call answers LT_SUCCESS (1) or a negative LTERR_* code.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win32/PixelMemory.h"
#include "wintypes.h"

// Results.
constexpr int LT_SUCCESS = 1;
constexpr int LTERR_FAILURE = -1;
constexpr int LTERR_NO_MEMORY = -2;
constexpr int LTERR_NO_BITMAP = -3;
constexpr int LTERR_INV_PARAMETER = -4;
constexpr int LTERR_FILE_OPEN = -5;
constexpr int LTERR_FILE_READ = -6;
constexpr int LTERR_FILE_WRITE = -7;
constexpr int LTERR_FILE_FORMAT = -8; // not a format the kit knows
constexpr int LTERR_BAD_DATA = -9; // damaged or truncated file
constexpr int LTERR_BPP = -10; // bits per pixel the format cannot store
constexpr int LTERR_PAGE_NOT_FOUND = -11;
constexpr int LTERR_NOT_SUPPORTED = -12;
constexpr int LTERR_USER_ABORT = -13; // a callback asked to stop
constexpr int LTERR_NO_COMMENT = -14;
constexpr int LTERR_TRANSFORM = -15; // lossless transform refused
constexpr int LTERR_IMAGE_TOO_LARGE = -16; // more pixels than LtGetMaxPixels allows
constexpr int LTERR_NO_THUMBNAIL = -65; // no embedded or reduced thumbnail to give

// Colour order of 24- and 32-bit pixels in memory.
constexpr int ORDER_RGB = 0;
constexpr int ORDER_BGR = 1;
constexpr int ORDER_BGRORGRAY = 4; // BGR, or grey (palette-less 8 bits) where it fits

// View perspective: how the stored rows map to the upright picture. The values are the
// EXIF/TIFF orientation values, so a file's orientation can be handed over as it stands.
constexpr int TOP_LEFT = 1;
constexpr int TOP_RIGHT = 2;
constexpr int BOTTOM_RIGHT = 3;
constexpr int BOTTOM_LEFT = 4; // rows stored bottom up, as in a DIB
constexpr int LEFT_TOP = 5;
constexpr int RIGHT_TOP = 6;
constexpr int RIGHT_BOTTOM = 7;
constexpr int LEFT_BOTTOM = 8;

// Who owns the pixel memory.
constexpr int TYPE_CONV = 1; // the kit
constexpr int TYPE_USER = 2; // the caller's buffer

// Flags word of the bitmap record.
constexpr uint32_t BITMAP_ALLOCATED = 0x1;
// The file ended (or broke off) before the picture did: the rows after what could be decoded
// are the decoder's filler. Only decodes asked with ELO_ALLOW_PARTIAL give such a bitmap.
constexpr uint32_t BITMAP_PARTIAL = 0x2;

// Rotation flags.
constexpr uint32_t ROTATE_RESIZE = 0x1; // enlarge the canvas to hold the turned image
constexpr uint32_t ROTATE_RESAMPLE = 0x2; // bilinear instead of nearest for free angles

// Resize flags (the resize quality flags of the callers).
constexpr uint32_t SIZE_NORMAL = 0x0; // nearest pixel
constexpr uint32_t SIZE_FAVORBLACK = 0x1; // nearest pixel
constexpr uint32_t SIZE_RESAMPLE = 0x2; // bilinear / box average when shrinking
constexpr uint32_t SIZE_BICUBIC = 0x4; // bicubic

struct LTRGBQUAD {
    uint8_t rgbBlue { 0 };
    uint8_t rgbGreen { 0 };
    uint8_t rgbRed { 0 };
    uint8_t rgbReserved { 0 };
};

// The bitmap record. Pixels: 8 bits (palette index or grey), 24 (three bytes in Order) or
// 32 (plus alpha in the fourth byte). Rows are 4-byte aligned and stored in the order the
// view perspective says.
struct LTBITMAP {
    uint32_t StructSize { sizeof(LTBITMAP) };
    int32_t Width { 0 };
    int32_t Height { 0 };
    int32_t BitsPerPixel { 0 };
    int32_t BytesPerLine { 0 };
    uint32_t Flags { 0 };
    int32_t Order { ORDER_BGR };
    int32_t ViewPerspective { TOP_LEFT };
    int32_t MemoryType { TYPE_CONV };
    uint8_t* Data { nullptr };
    size_t Size { 0 }; // bytes of pixel data: BytesPerLine * Height
    std::vector<LTRGBQUAD> Palette; // 8-bit images; empty means grey
    // Position and timing of a page of a multi-page file (animation frames).
    int32_t Left { 0 };
    int32_t Top { 0 };
    int32_t DelayMs { 0 };
    int32_t Disposal { 0 }; // 0 none, 1 keep, 2 background, 3 previous
    int32_t Transparency { -1 }; // palette index shown as transparent, or -1
    std::vector<uint8_t, win32::PixelAllocator<uint8_t>> Storage; // the kit's own memory (TYPE_CONV)

    LTBITMAP() = default;
    LTBITMAP(const LTBITMAP&) = delete;
    LTBITMAP& operator=(const LTBITMAP&) = delete;
    LTBITMAP(LTBITMAP&& other) noexcept;
    LTBITMAP& operator=(LTBITMAP&& other) noexcept;
};

inline bool LtIsAllocated(const LTBITMAP* bitmap)
{
    return bitmap && (bitmap->Flags & BITMAP_ALLOCATED) && bitmap->Data;
}

// Bytes per row for a width at given bits, 4-byte aligned; 0 on overflow.
int32_t LtBytesPerLine(int32_t width, int32_t bits);

int LtInitBitmap(LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits);
int LtCreateBitmap(LTBITMAP* bitmap, int memoryType, int32_t width, int32_t height, int32_t bits, int order,
    const LTRGBQUAD* palette, int viewPerspective, uint8_t* buffer = nullptr, size_t size = 0);
int LtAllocateBitmap(LTBITMAP* bitmap, int memoryType);
int LtFreeBitmap(LTBITMAP* bitmap);
int LtCopyBitmap(LTBITMAP* dst, const LTBITMAP* src);
// Copies a rectangle given in stored coordinates.
int LtCopyBitmapRect(LTBITMAP* dst, const LTBITMAP* src, int32_t left, int32_t top, int32_t width, int32_t height);
int LtCropBitmap(LTBITMAP* bitmap, int32_t left, int32_t top, int32_t width, int32_t height);
// Converts a rectangle of the upright (top-left) view into stored coordinates.
int LtRectToBitmap(const LTBITMAP* bitmap, int viewPerspective, RECT* rect);

// Geometric operations first turn the bitmap upright (view perspective TOP_LEFT).
// Turns clockwise by angle/100 degrees. Multiples of 90 degrees move pixels exactly.
int LtRotateBitmap(LTBITMAP* bitmap, int32_t angleHundredths, uint32_t flags, COLORREF fill);
int LtFlipBitmap(LTBITMAP* bitmap); // top to bottom
int LtReverseBitmap(LTBITMAP* bitmap); // left to right
int LtTransposeBitmap(LTBITMAP* bitmap); // swap rows and columns
// Sizes are those of the stored pixels (swap them for view perspectives 5 to 8); the view
// perspective is kept. Resampling an 8-bit palette bitmap makes it 24 bits.
int LtSizeBitmap(LTBITMAP* bitmap, int32_t width, int32_t height, uint32_t flags);
int LtResizeBitmap(const LTBITMAP* src, LTBITMAP* dst, uint32_t flags); // into dst's size

// The one place that knows the eight orientations: turns the stored pixels so that the
// bitmap shows upright with view perspective TOP_LEFT.
int LtApplyOrientation(LTBITMAP* bitmap);
// Rearranges the stored pixels for another view perspective; the picture stays the same.
int LtChangeBitmapViewPerspective(LTBITMAP* bitmap, int viewPerspective);
// Width and height of the upright picture.
int32_t LtDisplayWidth(const LTBITMAP* bitmap);
int32_t LtDisplayHeight(const LTBITMAP* bitmap);

// Converts the pixels to other bits per pixel (8, 24, 32) and order.
int LtColorResBitmap(LTBITMAP* bitmap, int32_t bits, int order);

// Rows and pixels in stored order; results are byte counts (or a negative code).
int LtGetBitmapRow(const LTBITMAP* bitmap, uint8_t* buffer, int32_t row, uint32_t bytes);
int LtPutBitmapRow(LTBITMAP* bitmap, const uint8_t* buffer, int32_t row, uint32_t bytes);
int LtGetBitmapRowCol(const LTBITMAP* bitmap, uint8_t* buffer, int32_t row, int32_t col, uint32_t bytes);
// Pixel as COLORREF (0x00BBGGRR) and its alpha, whatever the depth.
COLORREF LtGetPixelColor(const LTBITMAP* bitmap, int32_t row, int32_t col, uint8_t* alpha = nullptr);

// 8-bit grey mask of a 32-bit bitmap's alpha (255 opaque for bitmaps without alpha).
int LtGetBitmapAlpha(const LTBITMAP* bitmap, LTBITMAP* mask);
// 1 when a 32-bit bitmap has a pixel less than opaque, else 0.
int LtBitmapHasTransparency(const LTBITMAP* bitmap);
int LtFillBitmap(LTBITMAP* bitmap, COLORREF colour, uint8_t alpha = 255);

// Packed DIB (40-byte header, colour table, bottom-up rows) to and from a bitmap.
int LtConvertToDIB(const LTBITMAP* bitmap, std::vector<uint8_t>& dib);
int LtConvertFromDIB(LTBITMAP* bitmap, const uint8_t* dib, size_t size);

// Process-wide status callback: progress of a long operation in percent (0..100). Setting it
// answers the previous callback and its data, for putting back afterwards.
using LTSTATUSCALLBACK = int (*)(int32_t percent, void* user);
int LtSetStatusCallback(LTSTATUSCALLBACK callback, void* user, LTSTATUSCALLBACK* previous, void** previousUser);
int LtGetStatusCallback(LTSTATUSCALLBACK* callback, void** user);

// Largest picture (width × height, in pixels) the kit decodes or allocates, process-wide. A
// load of a larger picture fails at once with LTERR_IMAGE_TOO_LARGE, before any pixel memory
// is taken. The default is kDefaultMaxPixels, or the environment variable GLIMMORA_MAX_PIXELS
// when it holds a positive number; setting 0 or less puts the default back. Setting answers
// the previous limit.
constexpr int64_t kDefaultMaxPixels = int64_t(1) << 28; // 16384 × 16384, 1 GiB at 32 bits
int64_t LtGetMaxPixels();
int64_t LtSetMaxPixels(int64_t pixels);
