/*
 * Implements the bitmap record and the operations on whole bitmaps: memory, copies, orientation,
 * rotation, resizing, depth changes and DIB output. The operations that change size, orientation
 * or depth build a new bitmap in a local record, mostly through MakeLike, and move it over the old
 * one when it is complete, so a failure leaves usable pixels behind. All turns and mirrors by
 * quarter steps end in Reorient, and flips, reversals, transposes and rotations first bring the
 * bitmap upright. Smooth resizing works out weight tables with ComputeTaps and feeds source rows
 * through a Band, which filters across and then down; LtResizeBitmap runs several bands on
 * threads, RowResampler a single one as rows arrive. Both use buffers kept per thread, so the
 * tables of one resize must stay untouched until it is done.
 */
#include "ltkrn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>
#include <thread>

#include <gif_lib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Raster.h"

// The members have their defaults by now, so the assignment finds nothing to release.
LTBITMAP::LTBITMAP(LTBITMAP&& other) noexcept
{
    *this = std::move(other);
}

// Takes over the pixels and leaves the source unallocated: no data, no flags, size 0. The source
// keeps its width, height and depth. For a caller's buffer just the pointer moves, since Storage
// is empty.
LTBITMAP& LTBITMAP::operator=(LTBITMAP&& other) noexcept
{
    // Without this test a self-move would go on to clear the pointer and storage it had just
    // assigned to itself.
    if (this == &other)
        return *this;
    StructSize = other.StructSize;
    Width = other.Width;
    Height = other.Height;
    BitsPerPixel = other.BitsPerPixel;
    BytesPerLine = other.BytesPerLine;
    Flags = other.Flags;
    Order = other.Order;
    ViewPerspective = other.ViewPerspective;
    MemoryType = other.MemoryType;
    Size = other.Size;
    Palette = std::move(other.Palette);
    Left = other.Left;
    Top = other.Top;
    DelayMs = other.DelayMs;
    Disposal = other.Disposal;
    Transparency = other.Transparency;
    // A vector's heap block survives the move, so Data stays valid for the kit's own memory.
    Storage = std::move(other.Storage);
    Data = other.Data;
    other.Data = nullptr;
    other.Flags = 0;
    other.Size = 0;
    // A moved-from vector is not sure to be empty in general; clearing it makes the source's state
    // definite.
    other.Storage.clear();
    return *this;
}

// Works in 64 bits so that a wide row cannot overflow before the range test. For width 5 at 24
// bits: (120 + 31) / 32 * 4 = 16 bytes, of which 15 hold pixels and 1 is padding.
int32_t LtBytesPerLine(int32_t width, int32_t bits)
{
    if (width <= 0 || bits <= 0)
        return 0;
    int64_t bytes = (int64_t(width) * bits + 31) / 32 * 4;
    return bytes > std::numeric_limits<int32_t>::max() ? 0 : int32_t(bytes);
}

namespace {

bool ValidBits(int32_t bits)
{
    return bits == 8 || bits == 24 || bits == 32;
}

int BytesPerPixel(const LTBITMAP* b)
{
    return b->BitsPerPixel / 8;
}

uint8_t* RowPtr(LTBITMAP* b, int32_t y)
{
    // The cast comes before the multiplication, so the offset is worked out in size_t and not in
    // 32 bits.
    return b->Data + size_t(b->BytesPerLine) * y;
}
const uint8_t* RowPtr(const LTBITMAP* b, int32_t y)
{
    return b->Data + size_t(b->BytesPerLine) * y;
}

// Same layout fields, no pixels.
void CopyLayout(LTBITMAP* dst, const LTBITMAP* src)
{
    dst->Order = src->Order;
    dst->ViewPerspective = src->ViewPerspective;
    dst->Palette = src->Palette;
    dst->Left = src->Left;
    dst->Top = src->Top;
    dst->DelayMs = src->DelayMs;
    dst->Disposal = src->Disposal;
    dst->Transparency = src->Transparency;
}

// Every caller writes all the pixels of the bitmap it makes.
int MakeLike(LTBITMAP* dst, const LTBITMAP* like, int32_t width, int32_t height, int32_t bits)
{
    // Built in a local record, so `dst` stays as it was on failure, and `like` is read to the end
    // before `dst` is replaced. The new bitmap owns its memory even when `like` describes a
    // caller's buffer.
    LTBITMAP made;
    int r = imaging::AllocateBitmapUncleared(&made, width, height, bits, like->Order, like->ViewPerspective);
    if (r != LT_SUCCESS)
        return r;
    int vp = made.ViewPerspective;
    CopyLayout(&made, like);
    made.ViewPerspective = vp;
    *dst = std::move(made);
    return LT_SUCCESS;
}

bool IsTransposing(int orientation)
{
    // The values 5 to 8 exchange rows and columns, so the upright width is the stored height.
    return orientation >= LEFT_TOP && orientation <= LEFT_BOTTOM;
}

// The two quarter turns undo each other; mirrors, flips, the half turn and both transposes are
// their own inverse.
int InverseOrientation(int orientation)
{
    if (orientation == RIGHT_TOP)
        return LEFT_BOTTOM;
    if (orientation == LEFT_BOTTOM)
        return RIGHT_TOP;
    return orientation;
}

// Upright picture of the stored pixels for a view perspective: out(x, y) = in(source).
// 6 turns clockwise by a quarter, 8 anticlockwise; 2 mirrors, 4 flips, 5 transposes.
int Reorient(LTBITMAP* bitmap, int orientation)
{
    // The result still carries the view perspective of the input, because MakeLike copies it.
    // Callers set it afterwards where the turn has changed its meaning.
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (orientation < TOP_LEFT || orientation > LEFT_BOTTOM)
        return LTERR_INV_PARAMETER;
    if (orientation == TOP_LEFT)
        return LT_SUCCESS;
    const int32_t w = bitmap->Width, h = bitmap->Height;
    const int32_t ow = IsTransposing(orientation) ? h : w;
    const int32_t oh = IsTransposing(orientation) ? w : h;
    LTBITMAP out;
    int r = MakeLike(&out, bitmap, ow, oh, bitmap->BitsPerPixel);
    if (r != LT_SUCCESS)
        return r;
    const int bpp = BytesPerPixel(bitmap);
    const LTBITMAP* in = bitmap;
#pragma omp parallel for schedule(static) if (int64_t(ow) * oh > (1 << 18))
    // Walks the target and looks up the source pixel for each place, so every target pixel is
    // written once, as the uncleared memory of MakeLike demands. Rows do not depend on each other
    // and can run in parallel.
    for (int32_t y = 0; y < oh; ++y) {
        uint8_t* dst = RowPtr(&out, y);
        for (int32_t x = 0; x < ow; ++x) {
            int32_t sx = x, sy = y;
            switch (orientation) {
            case TOP_RIGHT: sx = w - 1 - x; break;
            case BOTTOM_RIGHT:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case BOTTOM_LEFT: sy = h - 1 - y; break;
            case LEFT_TOP:
                sx = y;
                sy = x;
                break;
            // Clockwise quarter turn. With w = 3 and h = 2 the result is 2 x 3: out(0, 0) comes
            // from in(0, 1), the lower left pixel, and out(1, 0) from in(0, 0).
            case RIGHT_TOP:
                sx = y;
                sy = h - 1 - x;
                break;
            case RIGHT_BOTTOM:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            // Anticlockwise quarter turn: out(0, 0) comes from in(w - 1, 0), the upper right
            // pixel.
            case LEFT_BOTTOM:
                sx = w - 1 - y;
                sy = x;
                break;
            default: break;
            }
            std::memcpy(dst + size_t(x) * bpp, RowPtr(in, sy) + size_t(sx) * bpp, bpp);
        }
    }
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

} // namespace

// Fills in the description without taking pixel memory. Whatever the record held is dropped first,
// even when the parameters are then refused. Zero sizes and 0 bits are accepted here, though
// LtAllocateBitmap refuses them.
int LtInitBitmap(LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits)
{
    if (!bitmap)
        return LTERR_INV_PARAMETER;
    *bitmap = LTBITMAP();
    if (width < 0 || height < 0 || (bits != 0 && !ValidBits(bits)))
        return LTERR_INV_PARAMETER;
    bitmap->Width = width;
    bitmap->Height = height;
    bitmap->BitsPerPixel = bits;
    bitmap->BytesPerLine = LtBytesPerLine(width, bits);
    bitmap->Size = size_t(bitmap->BytesPerLine) * size_t(height);
    return LT_SUCCESS;
}

// Gives memory to a record whose width, height and bits are already set; row length and size are
// worked out again from these. The limit on pixels is tested before memory is taken.
int LtAllocateBitmap(LTBITMAP* bitmap, int memoryType)
{
    if (!bitmap || bitmap->Width <= 0 || bitmap->Height <= 0 || !ValidBits(bitmap->BitsPerPixel))
        return LTERR_INV_PARAMETER;
    if (imaging::TooManyPixels(bitmap->Width, bitmap->Height))
        return LTERR_IMAGE_TOO_LARGE;
    bitmap->BytesPerLine = LtBytesPerLine(bitmap->Width, bitmap->BitsPerPixel);
    bitmap->Size = size_t(bitmap->BytesPerLine) * size_t(bitmap->Height);
    imaging::CountPixelBytes(bitmap->Size);
    try {
        // A new vector is sized and then moved in. Resizing the old one could copy its pixels into
        // the new block, only for them to be cleared below.
        decltype(bitmap->Storage) fresh;
        fresh.resize(bitmap->Size);
        bitmap->Storage = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return LTERR_NO_MEMORY;
    }
    bitmap->Data = bitmap->Storage.data();
    // A new bitmap is blank; freshly mapped memory is so already.
    if (!win32::PixelsComeCleared(bitmap->Size))
        std::memset(bitmap->Data, 0, bitmap->Size);
    // The memory has just come from Storage, so the record must not claim that it is the caller's.
    bitmap->MemoryType = memoryType == TYPE_USER ? TYPE_CONV : memoryType;
    bitmap->Flags |= BITMAP_ALLOCATED;
    return LT_SUCCESS;
}

// With TYPE_USER the record points into the caller's buffer without copying it, so the buffer must
// outlive the bitmap and have rows padded to 4 bytes. Any other memory type gets cleared memory of
// the kit's own.
int LtCreateBitmap(LTBITMAP* bitmap, int memoryType, int32_t width, int32_t height, int32_t bits, int order,
    const LTRGBQUAD* palette, int viewPerspective, uint8_t* buffer, size_t size)
{
    if (!bitmap || width <= 0 || height <= 0 || !ValidBits(bits))
        return LTERR_INV_PARAMETER;
    if (viewPerspective < TOP_LEFT || viewPerspective > LEFT_BOTTOM)
        return LTERR_INV_PARAMETER;
    int r = LtInitBitmap(bitmap, width, height, bits);
    if (r != LT_SUCCESS)
        return r;
    bitmap->Order = order;
    bitmap->ViewPerspective = viewPerspective;
    // A palette passed in must have 256 entries, since that many are read. It is ignored for 24
    // and 32 bits.
    if (bits == 8 && palette)
        bitmap->Palette.assign(palette, palette + 256);
    if (memoryType == TYPE_USER) {
        // The size needed is known only after LtInitBitmap. On this failure the record keeps its
        // description but has no pixels, so LtIsAllocated answers false.
        if (!buffer || size < bitmap->Size)
            return LTERR_INV_PARAMETER;
        bitmap->Data = buffer;
        bitmap->MemoryType = TYPE_USER;
        bitmap->Flags |= BITMAP_ALLOCATED;
        return LT_SUCCESS;
    }
    return LtAllocateBitmap(bitmap, TYPE_CONV);
}

namespace imaging {

// As LtCreateBitmap with the kit's memory, but the pixels may hold leftovers: the caller has to
// write all of them. `bitmap` is replaced only on success, so it may go on holding its old picture
// after an error.
int AllocateBitmapUncleared(
    LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits, int order, int viewPerspective)
{
    if (!bitmap || width <= 0 || height <= 0 || !ValidBits(bits))
        return LTERR_INV_PARAMETER;
    if (viewPerspective < TOP_LEFT || viewPerspective > LEFT_BOTTOM)
        return LTERR_INV_PARAMETER;
    if (TooManyPixels(width, height))
        return LTERR_IMAGE_TOO_LARGE;
    LTBITMAP made;
    int r = LtInitBitmap(&made, width, height, bits);
    if (r != LT_SUCCESS)
        return r;
    made.Order = order;
    made.ViewPerspective = viewPerspective;
    CountPixelBytes(made.Size);
    try {
        made.Storage.resize(made.Size);
    } catch (const std::bad_alloc&) {
        return LTERR_NO_MEMORY;
    }
    made.Data = made.Storage.data();
    made.MemoryType = TYPE_CONV;
    made.Flags |= BITMAP_ALLOCATED;
    // The bytes that pad each row are never written by a decoder; keep them defined.
    const size_t used = size_t(width) * size_t(bits / 8);
    if (size_t(made.BytesPerLine) > used && !win32::PixelsComeCleared(made.Size))
        for (int32_t y = 0; y < height; ++y)
            std::memset(made.Data + size_t(made.BytesPerLine) * y + used, 0, size_t(made.BytesPerLine) - used);
    *bitmap = std::move(made);
    return LT_SUCCESS;
}

} // namespace imaging

// Assigning an empty record releases the kit's own storage. A caller's buffer is merely forgotten;
// freeing it stays the caller's task.
int LtFreeBitmap(LTBITMAP* bitmap)
{
    if (!bitmap)
        return LTERR_INV_PARAMETER;
    *bitmap = LTBITMAP();
    return LT_SUCCESS;
}

// The copy owns its memory whatever the source's memory type was. It is complete before `dst` is
// replaced, so a failed copy leaves `dst` alone.
int LtCopyBitmap(LTBITMAP* dst, const LTBITMAP* src)
{
    if (!dst || !LtIsAllocated(src))
        return LTERR_NO_BITMAP;
    if (dst == src)
        return LT_SUCCESS;
    LTBITMAP copy;
    int r = MakeLike(&copy, src, src->Width, src->Height, src->BitsPerPixel);
    if (r != LT_SUCCESS)
        return r;
    // One block copy is enough because both bitmaps have the same width and depth, and so the same
    // row length.
    std::memcpy(copy.Data, src->Data, src->Size);
    *dst = std::move(copy);
    return LT_SUCCESS;
}

// The part may be smaller than asked for: left -10 with width 30 on a bitmap 100 wide gives
// columns 0 to 19. The frame position in Left and Top is copied as it stands, not shifted by the
// rectangle.
int LtCopyBitmapRect(LTBITMAP* dst, const LTBITMAP* src, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!dst || !LtIsAllocated(src))
        return LTERR_NO_BITMAP;
    // Clip the rectangle to the bitmap.
    int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    // The sums are made in 64 bits, as left + width can pass the range of int32_t. A rectangle
    // wholly outside ends with r <= l or b <= t and is refused.
    int64_t r = std::min<int64_t>(int64_t(left) + width, src->Width);
    int64_t b = std::min<int64_t>(int64_t(top) + height, src->Height);
    if (width <= 0 || height <= 0 || r <= l || b <= t)
        return LTERR_INV_PARAMETER;
    LTBITMAP part;
    int res = MakeLike(&part, src, int32_t(r - l), int32_t(b - t), src->BitsPerPixel);
    if (res != LT_SUCCESS)
        return res;
    const int bpp = BytesPerPixel(src);
    for (int32_t y = 0; y < part.Height; ++y)
        std::memcpy(RowPtr(&part, y), RowPtr(src, int32_t(t) + y) + size_t(l) * bpp, size_t(part.Width) * bpp);
    *dst = std::move(part);
    return LT_SUCCESS;
}

// The part is built first, so a refused rectangle leaves the bitmap whole. After a crop the pixels
// are in the kit's memory, even if they were in a caller's buffer before.
int LtCropBitmap(LTBITMAP* bitmap, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    LTBITMAP part;
    int r = LtCopyBitmapRect(&part, bitmap, left, top, width, height);
    if (r == LT_SUCCESS)
        *bitmap = std::move(part);
    return r;
}

// Needs just the size and view perspective, so it works on a record without pixels. The rectangle
// is not clipped to the bitmap.
int LtRectToBitmap(const LTBITMAP* bitmap, int viewPerspective, RECT* rect)
{
    if (!bitmap || !rect)
        return LTERR_INV_PARAMETER;
    if (viewPerspective != TOP_LEFT)
        return LTERR_NOT_SUPPORTED;
    // Map the corners of the upright rectangle back through the bitmap's orientation.
    const int32_t w = bitmap->Width, h = bitmap->Height;
    // Maps edges, not pixels: right and bottom lie one past the last pixel, so a mirror is w - x
    // here, where Reorient uses w - 1 - x.
    auto map = [&](int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
        switch (bitmap->ViewPerspective) {
        case TOP_RIGHT:
            *sx = w - x;
            *sy = y;
            break;
        case BOTTOM_RIGHT:
            *sx = w - x;
            *sy = h - y;
            break;
        case BOTTOM_LEFT:
            *sx = x;
            *sy = h - y;
            break;
        case LEFT_TOP:
            *sx = y;
            *sy = x;
            break;
        case RIGHT_TOP:
            *sx = y;
            *sy = h - x;
            break;
        case RIGHT_BOTTOM:
            *sx = w - y;
            *sy = h - x;
            break;
        case LEFT_BOTTOM:
            *sx = w - y;
            *sy = x;
            break;
        default:
            *sx = x;
            *sy = y;
            break;
        }
    };
    int32_t x1, y1, x2, y2;
    map(rect->left, rect->top, &x1, &y1);
    map(rect->right, rect->bottom, &x2, &y2);
    // A mirror swaps the corners, so they are sorted again. With TOP_RIGHT and w = 100, left 10
    // and right 30 map to 90 and 70, and the result is 70 to 90.
    rect->left = std::min(x1, x2);
    rect->right = std::max(x1, x2);
    rect->top = std::min(y1, y2);
    rect->bottom = std::max(y1, y2);
    return LT_SUCCESS;
}

// Moves the pixels and then resets the view perspective, so a second call finds TOP_LEFT and
// changes nothing. On failure both stay as they were.
int LtApplyOrientation(LTBITMAP* bitmap)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    int r = Reorient(bitmap, bitmap->ViewPerspective);
    if (r == LT_SUCCESS)
        bitmap->ViewPerspective = TOP_LEFT;
    return r;
}

// Goes by way of the upright picture, so one inverse serves every pair of orientations. If the
// second step fails, the bitmap is left upright with TOP_LEFT, which still shows the same picture.
int LtChangeBitmapViewPerspective(LTBITMAP* bitmap, int viewPerspective)
{
    if (viewPerspective < TOP_LEFT || viewPerspective > LEFT_BOTTOM)
        return LTERR_INV_PARAMETER;
    int r = LtApplyOrientation(bitmap);
    if (r != LT_SUCCESS)
        return r;
    // The pixels must be stored so that applying `viewPerspective` brings them upright. For
    // RIGHT_TOP, which is undone by a clockwise turn, they are therefore turned anticlockwise.
    r = Reorient(bitmap, InverseOrientation(viewPerspective));
    if (r == LT_SUCCESS)
        bitmap->ViewPerspective = viewPerspective;
    return r;
}

int32_t LtDisplayWidth(const LTBITMAP* bitmap)
{
    return IsTransposing(bitmap->ViewPerspective) ? bitmap->Height : bitmap->Width;
}

int32_t LtDisplayHeight(const LTBITMAP* bitmap)
{
    return IsTransposing(bitmap->ViewPerspective) ? bitmap->Width : bitmap->Height;
}

// The value BOTTOM_LEFT is used here as an operation, not as a description: the rows are really
// reversed, and the view perspective stays TOP_LEFT. LtReverseBitmap and LtTransposeBitmap work in
// the same way.
int LtFlipBitmap(LTBITMAP* bitmap)
{
    int r = LtApplyOrientation(bitmap);
    return r == LT_SUCCESS ? Reorient(bitmap, BOTTOM_LEFT) : r;
}

int LtReverseBitmap(LTBITMAP* bitmap)
{
    int r = LtApplyOrientation(bitmap);
    return r == LT_SUCCESS ? Reorient(bitmap, TOP_RIGHT) : r;
}

int LtTransposeBitmap(LTBITMAP* bitmap)
{
    int r = LtApplyOrientation(bitmap);
    return r == LT_SUCCESS ? Reorient(bitmap, LEFT_TOP) : r;
}

// Quarter turns with ROTATE_RESIZE go through Reorient and copy pixels exactly. Everything else is
// sampled, including quarter turns that must keep the canvas size, where the parts that fall
// outside are cut off.
int LtRotateBitmap(LTBITMAP* bitmap, int32_t angleHundredths, uint32_t flags, COLORREF fill)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    int r = LtApplyOrientation(bitmap);
    if (r != LT_SUCCESS)
        return r;
    // Brings the angle into 0 to 35999. The remainder takes the sign of the angle, so -9000
    // becomes 27000, a quarter turn anticlockwise.
    int32_t angle = angleHundredths % 36000;
    if (angle < 0)
        angle += 36000;
    if (angle == 0)
        return LT_SUCCESS;
    if (angle % 9000 == 0 && (flags & ROTATE_RESIZE))
        return Reorient(bitmap, angle == 9000 ? RIGHT_TOP : angle == 18000 ? BOTTOM_RIGHT : LEFT_BOTTOM);

    // Free angle: each target pixel looks back into the source (clockwise on screen).
    const double rad = angle / 100.0 * M_PI / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const int32_t w = bitmap->Width, h = bitmap->Height;
    int32_t ow = w, oh = h;
    if (flags & ROTATE_RESIZE) {
        // The size of the box around the turned picture: 100 x 100 at 45 degrees gives 70.71 +
        // 70.71, rounded up to 142. The small subtraction keeps rounding noise just above a whole
        // number from adding a row or column.
        ow = int32_t(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-6));
        oh = int32_t(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-6));
    }
    LTBITMAP out;
    r = MakeLike(&out, bitmap, std::max(ow, 1), std::max(oh, 1), bitmap->BitsPerPixel);
    if (r != LT_SUCCESS)
        return r;
    const int bpp = BytesPerPixel(bitmap);
    // Blue first, as in ORDER_BGR; the swap below serves ORDER_RGB. The alpha of 255 makes the
    // uncovered corners opaque in a 32-bit bitmap.
    uint8_t fillPixel[4] = { GetBValue(fill), GetGValue(fill), GetRValue(fill), 255 };
    if (bitmap->Order == ORDER_RGB)
        std::swap(fillPixel[0], fillPixel[2]);
    if (bpp == 1) {
        // Nearest palette entry (or grey level) for the fill.
        int best = 0, bestDist = std::numeric_limits<int>::max();
        // The distance is the sum of the differences in red, green and blue, and the first of
        // equal entries wins. The index wraps round for a palette of fewer than 256 entries, which
        // just repeats colours already tried.
        for (int i = 0; i < 256; ++i) {
            LTRGBQUAD q = bitmap->Palette.empty() ? LTRGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 }
                                                  : bitmap->Palette[size_t(i) % bitmap->Palette.size()];
            int d = std::abs(q.rgbRed - GetRValue(fill)) + std::abs(q.rgbGreen - GetGValue(fill))
                + std::abs(q.rgbBlue - GetBValue(fill));
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        fillPixel[0] = uint8_t(best);
    }
    // An 8-bit pixel may be a palette index, and a blend of two indices would be an unrelated
    // colour, so 8-bit bitmaps take the nearest pixel.
    const bool bilinear = (flags & ROTATE_RESAMPLE) && bpp > 1;
    const double cx = w / 2.0, cy = h / 2.0, ocx = ow / 2.0, ocy = oh / 2.0;
    const LTBITMAP* in = bitmap;
#pragma omp parallel for schedule(static) if (int64_t(ow) * oh > (1 << 18))
    for (int32_t y = 0; y < out.Height; ++y) {
        uint8_t* dst = RowPtr(&out, y);
        for (int32_t x = 0; x < out.Width; ++x) {
            // Distances run between pixel centres, hence the 0.5. On a 4 x 4 bitmap at 90 degrees,
            // target (0, 0) has dx = dy = -1.5, which gives sx = 0 and sy = 3: the lower left
            // pixel moves to the upper left.
            const double dx = x + 0.5 - ocx, dy = y + 0.5 - ocy;
            const double sx = c * dx + s * dy + cx - 0.5, sy = -s * dx + c * dy + cy - 0.5;
            uint8_t* p = dst + size_t(x) * bpp;
            if (bilinear) {
                const int32_t x0 = int32_t(std::floor(sx)), y0 = int32_t(std::floor(sy));
                // Here all four neighbours lie outside. Index -1 is let through, because its other
                // neighbour is pixel 0; mixing that with the fill gives a soft edge.
                if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
                    std::memcpy(p, fillPixel, bpp);
                    continue;
                }
                const double fx = sx - x0, fy = sy - y0;
                for (int ch = 0; ch < bpp; ++ch) {
                    auto at = [&](int32_t xx, int32_t yy) -> double {
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                            return fillPixel[ch];
                        return RowPtr(in, yy)[size_t(xx) * bpp + ch];
                    };
                    double v = at(x0, y0) * (1 - fx) * (1 - fy) + at(x0 + 1, y0) * fx * (1 - fy)
                        + at(x0, y0 + 1) * (1 - fx) * fy + at(x0 + 1, y0 + 1) * fx * fy;
                    p[ch] = uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
                }
            } else {
                const int32_t ix = int32_t(std::lround(sx)), iy = int32_t(std::lround(sy));
                if (ix < 0 || iy < 0 || ix >= w || iy >= h)
                    std::memcpy(p, fillPixel, bpp);
                else
                    std::memcpy(p, RowPtr(in, iy) + size_t(ix) * bpp, bpp);
            }
        }
    }
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

namespace {

// Filter weights in fixed point: 14 fractional bits, each sample's weights summing to exactly
// 1 << 14, so a flat colour stays exactly that colour.
constexpr int kWeightBits = 14;
// Half of one unit, added before the shift by kWeightBits, so that the shift rounds to the nearest
// value and does not cut off the fraction.
constexpr int32_t kHalf = 1 << (kWeightBits - 1);

#if defined(__SSE2__)
// A vector as an element of std::vector, which would drop the attributes of the bare type.
struct Vec128 {
    __m128i v;
};
#endif

// Tap table of one axis: for each output sample its first source pixel, its number of taps and
// its weights. Each sample's weights take `stride` entries, zero past its taps, so the vector
// paths may run the whole stride.
struct Taps {
    // The first source index of each sample. Together with `count` it gives the window that Band
    // goes by when it decides which rows it needs.
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<int16_t> weights;
    // The widest window of any sample; for the table of rows it is also the number of rows the
    // ring must hold.
    int32_t maxTaps { 1 };
    int32_t stride { 1 };
    // What the table was worked out for: a thumbnail list asks for the same one again and again.
    int32_t in { 0 }, out { 0 }, align { 0 }, samples { 0 };
    // Belongs to the key above, as the same sizes give other weights with the other kernel.
    bool cubic { false };
#if defined(__SSE2__)
    // Each two weights repeated across a vector, the other operand of a multiply-add taking two
    // taps; stride / 2 of them per sample.
    std::vector<Vec128> pairs;
    const Vec128* Pairs(int32_t i) const
    {
        return pairs.data() + size_t(i) * (stride / 2);
    }
#endif
    const int16_t* Weights(int32_t i) const
    {
        return weights.data() + size_t(i) * stride;
    }
};

double CubicKernel(double x)
{
    // The kernel is 1 at distance 0 and 0 at distances 1 and 2, so an unscaled picture keeps its
    // pixels. Between 1 and 2 it is negative, for instance -0.0625 at 1.5, which is why filtered
    // sums can leave 0 to 255 and are clamped.
    x = std::abs(x);
    const double a = -0.5;
    if (x < 1)
        return (a + 2) * x * x * x - (a + 3) * x * x + 1;
    if (x < 2)
        return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
    return 0;
}

// std::lround of a float, without the library call: in double the half is added exactly.
inline int32_t RoundHalfAway(float f)
{
    const double d = f;
    return int32_t(d < 0 ? d - 0.5 : d + 0.5);
}

// The support widens when shrinking so every source pixel counts. The weights are worked out in
// double, normalised as floats and rounded to fixed point, the largest taking the rounding
// error. `align` rounds the stride up, `samples` the number of samples (the extra ones have no
// taps), for the vector paths.
void ComputeTaps(
    int32_t in, int32_t out, uint32_t flags, int32_t align, int32_t samples, Taps& t, std::vector<float>& unrounded)
{
    const bool cubic = flags & SIZE_BICUBIC;
    if (t.in == in && t.out == out && t.align == align && t.samples == samples && t.cubic == cubic)
        return;
    // If an allocation below throws, the half-filled table must not pass for a finished one. The
    // key is written back as the last step.
    t.in = t.out = 0; // matches nothing until it is whole
    const double scale = double(out) / in;
    // Half the width of the window in source pixels. Shrinking 400 to 100 has scale 0.25, so the
    // support is 4 for the linear kernel and 8 for the cubic one.
    const double support = (cubic ? 2.0 : 1.0) * (scale < 1 ? 1 / scale : 1);
    // With 10 samples taken 4 at a time the tables get 12 entries. The last two keep a count and
    // weights of zero, so a vector path can work them out without harm.
    const size_t padded = (size_t(out) + samples - 1) / samples * samples;
    t.first.assign(padded, 0);
    t.count.assign(padded, 0);
    // The extent of every sample first, so one table of the widest stride holds them all.
    t.maxTaps = 1;
    for (int32_t i = 0; i < out; ++i) {
        // The place of the sample's centre in source pixels. For 400 to 100, sample 10 has its
        // centre at 41.5 and, with support 4, takes pixels 38 to 45, which is 8 taps. Sample 0
        // would begin at -2 and is cut to pixels 0 to 5.
        const double centre = (i + 0.5) / scale - 0.5;
        int32_t lo = int32_t(std::floor(centre - support)) + 1, hi = int32_t(std::ceil(centre + support)) - 1;
        lo = std::max(lo, 0);
        hi = std::min(hi, in - 1);
        if (hi < lo)
            hi = lo = std::clamp(int32_t(std::lround(centre)), 0, in - 1);
        t.first[size_t(i)] = lo;
        t.count[size_t(i)] = hi - lo + 1;
        t.maxTaps = std::max(t.maxTaps, hi - lo + 1);
    }
    // Rounds the widest window up to a multiple of `align`: 7 taps with align 2 take 8 entries.
    t.stride = (t.maxTaps + align - 1) / align * align;
    t.weights.assign(padded * size_t(t.stride), 0);
    unrounded.resize(size_t(t.maxTaps));
    for (int32_t i = 0; i < out; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        int32_t& first = t.first[size_t(i)];
        int32_t& n = t.count[size_t(i)];
        double sum = 0;
        for (int32_t k = 0; k < n; ++k) {
            // When shrinking, the distance is scaled down to the kernel's own units, matching the
            // widened support.
            double d = (first + k - centre) * (scale < 1 ? scale : 1);
            double wgt = cubic ? CubicKernel(d) : std::max(0.0, 1 - std::abs(d));
            unrounded[size_t(k)] = float(wgt);
            sum += wgt;
        }
        // If the kernel gives nothing to divide by, the sample takes the nearest source pixel with
        // full weight.
        if (sum == 0) {
            unrounded[0] = 1.0f;
            first = std::clamp(int32_t(std::lround(centre)), 0, in - 1);
            n = 1;
            sum = 1;
        }
        // Windows cut off at the picture's edge have lost part of their weight; without this
        // division the borders would come out darker.
        for (int32_t k = 0; k < n; ++k)
            unrounded[size_t(k)] = float(unrounded[size_t(k)] / sum);
        int16_t* w = t.weights.data() + size_t(i) * t.stride;
        int32_t total = 0;
        int32_t largest = 0;
        float most = std::abs(unrounded[0]);
        for (int32_t k = 0; k < n; ++k) {
            const float f = unrounded[size_t(k)];
            w[k] = int16_t(RoundHalfAway(f * (1 << kWeightBits)));
            total += w[k];
            if (std::abs(f) > most) {
                largest = k;
                most = std::abs(f);
            }
        }
        // Three weights of one third round to 5461 each, 16383 in all; the missing 1 goes to the
        // largest, where it shows least. Without this a flat area could change its value.
        w[largest] = int16_t(w[largest] + ((1 << kWeightBits) - total));
    }
#if defined(__SSE2__)
    t.pairs.resize(t.weights.size() / 2);
    // A multiply-add takes 16-bit values two by two, so both weights are moved as one 32-bit unit
    // and repeated in all four lanes. This relies on an even stride, which the vector paths'
    // alignments of 2 and 8 give.
    for (size_t k = 0; k < t.pairs.size(); ++k) {
        int32_t two;
        std::memcpy(&two, t.weights.data() + 2 * k, 4);
        t.pairs[k].v = _mm_set1_epi32(two);
    }
#endif
    t.in = in;
    t.out = out;
    t.align = align;
    t.samples = samples;
    t.cubic = cubic;
}

inline uint8_t ClampByte(int32_t v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Buffers of one thread's resizes, kept for its next one: a thumbnail list resizes hundreds of
// small pictures in a row, and fresh allocations would cost as much as the filtering. The
// calling thread's tables are read by every band; each band has its own rows.
struct TapScratch {
    // `cols` holds the weights for filtering across, `rows` those for filtering down. Both are
    // kept after a resize, so the next one of the same sizes finds its tables ready.
    Taps cols, rows;
    std::vector<float> unrounded;
    // Counts the large arrays only; the result is for the comparison in Trim, not an exact total.
    size_t Bytes() const
    {
        size_t bytes = (cols.weights.capacity() + rows.weights.capacity()) * sizeof(int16_t);
#if defined(__SSE2__)
        bytes += (cols.pairs.capacity() + rows.pairs.capacity()) * sizeof(Vec128);
#endif
        return bytes;
    }
};

struct BandScratch {
    // The rows already filtered across, addressed by source row modulo the ring's size.
    std::vector<uint8_t> ring;
    std::vector<const uint8_t*> lines;
#if defined(__SSE2__)
    std::vector<Vec128> pairs;
    std::vector<int16_t> grey;
    size_t Bytes() const
    {
        return ring.capacity() + pairs.capacity() * sizeof(Vec128) + grey.capacity() * 2;
    }
#else
    std::vector<int32_t> acc;
    size_t Bytes() const
    {
        return ring.capacity() + acc.capacity() * sizeof(int32_t);
    }
#endif
};

// A huge picture's buffers are not worth keeping.
constexpr size_t kKeptScratchBytes = size_t(1) << 20;

template <typename Scratch> void Trim(Scratch& s)
{
    // Assigning a fresh object gives the memory back and drops the stored key as well. Pointers
    // into the buffers end here, so this may run only after the work that uses them.
    if (s.Bytes() > kKeptScratchBytes)
        s = Scratch();
}

// Column taps are rounded up for the vector paths: pairs of taps for colour, eight taps and
// four samples at a time for grey.
#if defined(__SSE2__)
constexpr int32_t ColumnAlign(int bpp)
{
    return bpp == 1 ? 8 : 2;
}
constexpr int32_t ColumnSamples(int bpp)
{
    return bpp == 1 ? 4 : 1;
}
#else
constexpr int32_t ColumnAlign(int)
{
    return 1;
}
constexpr int32_t ColumnSamples(int)
{
    return 1;
}
#endif

#if defined(__SSE2__)
// All the sums below are exactly the scalar ones: 16-bit products added in 32 bits, an
// arithmetic shift, and two packs that clamp to 0..255 as ClampByte does.

// One pixel read within its bytes (the last of a row may end the bitmap).
template <int kBpp> inline __m128i LoadPixel(const uint8_t* at)
{
    uint32_t v;
    if constexpr (kBpp == 4) {
        std::memcpy(&v, at, 4);
    } else {
        uint16_t low;
        std::memcpy(&low, at, 2);
        v = uint32_t(low) | (uint32_t(at[2]) << 16);
    }
    return _mm_cvtsi32_si128(int32_t(v));
}

// A colour row widened once, so each tap pair is one load: entry j holds pixels j and j + 1
// interleaved channel by channel as 16-bit values (c0 c0' c1 c1' c2 c2' c3 c3'), for one
// multiply-add per two taps of every channel. The last pixel is paired with zero; a three-byte
// row's fourth channel is left over from the neighbours and never stored.
template <int kBpp> void WidenColourRow(const uint8_t* in, int32_t iw, Vec128* wide)
{
    const __m128i zero = _mm_setzero_si128();
    int32_t j = 0;
    if constexpr (kBpp == 4) {
        // The two loads of 16 bytes begin at pixels j and j + 1 and reach to the end of pixel j +
        // 4, so five pixels must be left in the row.
        for (; j + 5 <= iw; j += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(j) * 4));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(j) * 4 + 4));
            const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
            wide[j].v = _mm_unpacklo_epi8(lo, zero);
            wide[j + 1].v = _mm_unpackhi_epi8(lo, zero);
            wide[j + 2].v = _mm_unpacklo_epi8(hi, zero);
            wide[j + 3].v = _mm_unpackhi_epi8(hi, zero);
        }
    } else {
        // One load of 16 bytes covers five pixels of three bytes and one byte of the sixth, so six
        // pixels must be left. The shifts by 3, 6, 9 and 12 bytes bring the following pixels to
        // the front.
        for (; j + 6 <= iw; j += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(j) * 3));
            const __m128i b = _mm_srli_si128(a, 3), c = _mm_srli_si128(a, 6), d = _mm_srli_si128(a, 9);
            wide[j].v = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
            wide[j + 1].v = _mm_unpacklo_epi8(_mm_unpacklo_epi8(b, c), zero);
            wide[j + 2].v = _mm_unpacklo_epi8(_mm_unpacklo_epi8(c, d), zero);
            wide[j + 3].v = _mm_unpacklo_epi8(_mm_unpacklo_epi8(d, _mm_srli_si128(a, 12)), zero);
        }
    }
    // The pixels too close to the end for a full load are read one by one, within their own bytes.
    for (; j < iw; ++j) {
        const __m128i a = LoadPixel<kBpp>(in + size_t(j) * kBpp);
        const __m128i b = j + 1 < iw ? LoadPixel<kBpp>(in + size_t(j + 1) * kBpp) : zero;
        wide[j].v = _mm_unpacklo_epi8(_mm_unpacklo_epi8(a, b), zero);
    }
}

// One widened colour row filtered across. Each sample is stored as four bytes; for three-byte
// pixels the next sample overwrites the fourth, and the row's buffer has room for the last one.
// The common tap counts are unrolled (kPairs), any other runs the stride.
template <int kBpp, int kPairs> void FilterColourRow(const Vec128* wide, uint8_t* out, int32_t ow, const Taps& cols)
{
    // The sum starts at one half for rounding. A flat channel of 200 gives 200 * 16384 + 8192, and
    // the shift by 14 brings back 200.
    const __m128i half = _mm_set1_epi32(kHalf);
    const int32_t pairs = kPairs ? kPairs : cols.stride / 2;
    const int32_t* first = cols.first.data();
    const Vec128* t = cols.pairs.data();
    for (int32_t x = 0; x < ow; ++x, t += pairs) {
        // Entry j already holds pixels j and j + 1, so the loop steps through `wide` by two for
        // each pair of weights. Entries past the last tap have weight zero, and past the row's end
        // they are the zeros Band put there.
        const Vec128* p = wide + first[x];
        __m128i a = half;
#pragma GCC unroll 4
        for (int32_t k = 0; k < pairs; ++k)
            a = _mm_add_epi32(a, _mm_madd_epi16(p[2 * k].v, t[k].v));
        a = _mm_srai_epi32(a, kWeightBits);
        const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(a, a), a));
        std::memcpy(out + size_t(x) * kBpp, &packed, 4);
    }
}

template <int kBpp> void FilterColourRow(const Vec128* wide, uint8_t* out, int32_t ow, const Taps& cols)
{
    // Strides for colour are even, so halving loses nothing. The value 0 stands for a pair count
    // read at run time.
    switch (cols.stride / 2) {
    case 1: FilterColourRow<kBpp, 1>(wide, out, ow, cols); break;
    case 2: FilterColourRow<kBpp, 2>(wide, out, ow, cols); break;
    case 3: FilterColourRow<kBpp, 3>(wide, out, ow, cols); break;
    case 4: FilterColourRow<kBpp, 4>(wide, out, ow, cols); break;
    default: FilterColourRow<kBpp, 0>(wide, out, ow, cols); break;
    }
}

// A grey row widened to 16-bit values, eight taps of a sample to a multiply-add.
void WidenGreyRow(const uint8_t* in, int32_t iw, int16_t* wide)
{
    const __m128i zero = _mm_setzero_si128();
    int32_t j = 0;
    for (; j + 16 <= iw; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + j), _mm_unpacklo_epi8(a, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(wide + j + 8), _mm_unpackhi_epi8(a, zero));
    }
    for (; j < iw; ++j)
        wide[j] = in[j];
}

// Four samples at a time, the four vectors of products summed across together; the row's buffer
// has room for the samples past its end. Up to sixteen taps are unrolled (kChunks).
template <int kChunks> void FilterGreyRow(const int16_t* wide, uint8_t* out, int32_t ow, const Taps& cols)
{
    // The grey stride is a multiple of 8, so whole chunks cover it; `kChunks` of 0 means the
    // number is read at run time.
    const int32_t stride = cols.stride, chunks = kChunks ? kChunks : stride / 8;
    const int32_t* first = cols.first.data();
    const int16_t* weights = cols.weights.data();
    auto sum = [&](int32_t x) {
        const int16_t* p = wide + first[x];
        const int16_t* w = weights + size_t(x) * stride;
        __m128i a = _mm_setzero_si128();
#pragma GCC unroll 2
        for (int32_t k = 0; k < chunks; ++k)
            a = _mm_add_epi32(a,
                _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * k)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8 * k))));
        return a;
    };
    const __m128i half = _mm_set1_epi32(kHalf);
    // When `ow` is not a multiple of four, the last round works out up to three samples too many.
    // Their table entries exist because ComputeTaps padded them, and their bytes land in the spare
    // room of the ring row.
    for (int32_t x = 0; x < ow; x += 4) {
        const __m128i m0 = sum(x), m1 = sum(x + 1), m2 = sum(x + 2), m3 = sum(x + 3);
        // Adds the four lanes of each sum without going through memory. After t0 and t1 every
        // sample is down to two partial sums; the 64-bit unpacks then bring them together, leaving
        // the totals of m0 to m3 in order.
        const __m128i t0 = _mm_add_epi32(_mm_unpacklo_epi32(m0, m1), _mm_unpackhi_epi32(m0, m1));
        const __m128i t1 = _mm_add_epi32(_mm_unpacklo_epi32(m2, m3), _mm_unpackhi_epi32(m2, m3));
        __m128i a = _mm_add_epi32(half, _mm_add_epi32(_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1)));
        a = _mm_srai_epi32(a, kWeightBits);
        const int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(a, a), a));
        std::memcpy(out + x, &packed, 4);
    }
}

void FilterGreyRow(const int16_t* wide, uint8_t* out, int32_t ow, const Taps& cols)
{
    switch (cols.stride / 8) {
    case 1: FilterGreyRow<1>(wide, out, ow, cols); break;
    case 2: FilterGreyRow<2>(wide, out, ow, cols); break;
    default: FilterGreyRow<0>(wide, out, ow, cols); break;
    }
}

// Filtered rows down into one output row, sixteen bytes at a time: the bytes of two rows
// interleaved, for one multiply-add per two taps. Every output row takes the same number of
// rows (stride), the ones past its taps at weight zero; the common numbers are unrolled.
template <int kPairs>
void FilterColumns(const uint8_t* const* lines, const Vec128* pairs, int32_t stride, uint8_t* out, size_t bytes)
{
    // Keeps the local arrays from having length zero in the run-time variant, which reads `lines`
    // and `pairs` directly.
    constexpr int32_t kMost = kPairs ? kPairs : 1;
    const int32_t n = kPairs ? kPairs : stride / 2;
    // Kept in locals, which the stores cannot touch, so they stay in registers.
    const uint8_t* line[2 * kMost];
    __m128i weight[kMost];
    if constexpr (kPairs != 0) {
        for (int32_t k = 0; k < 2 * kPairs; ++k)
            line[k] = lines[k];
        for (int32_t k = 0; k < kPairs; ++k)
            weight[k] = pairs[k].v;
    }
    auto chunk = [&](size_t i) {
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(kHalf);
        // Sixteen bytes become sixteen 32-bit sums, four to a vector, each starting at one half
        // for rounding. The packs at the end put them back in byte order.
        __m128i a0 = half, a1 = half, a2 = half, a3 = half;
#pragma GCC unroll 4
        for (int32_t k = 0; k < n; ++k) {
            const uint8_t* top = kPairs ? line[2 * k] : lines[2 * k];
            const uint8_t* bottom = kPairs ? line[2 * k + 1] : lines[2 * k + 1];
            const __m128i t = kPairs ? weight[k] : pairs[k].v;
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
            const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), t));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), t));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), t));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), t));
        }
        return _mm_packus_epi16(_mm_packs_epi32(_mm_srai_epi32(a0, kWeightBits), _mm_srai_epi32(a1, kWeightBits)),
            _mm_packs_epi32(_mm_srai_epi32(a2, kWeightBits), _mm_srai_epi32(a3, kWeightBits)));
    };
    // Nothing is stored past the row: a short row goes through a buffer, a longer one ends with
    // a vector overlapping the one before.
    if (bytes < 16) {
        // The load may read past a short row because a ring row has at least 16 spare bytes; the
        // output row has no such room, so just `bytes` of the result are copied.
        alignas(16) uint8_t last[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(last), chunk(0));
        std::memcpy(out, last, bytes);
        return;
    }
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), chunk(i));
    // With 20 bytes the loop covers 0 to 15 and this store covers 4 to 19. The bytes written twice
    // get the same values both times.
    if (i < bytes)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + bytes - 16), chunk(bytes - 16));
}

void FilterColumns(const uint8_t* const* lines, const Vec128* pairs, int32_t stride, uint8_t* out, size_t bytes)
{
    switch (stride / 2) {
    case 1: FilterColumns<1>(lines, pairs, stride, out, bytes); break;
    case 2: FilterColumns<2>(lines, pairs, stride, out, bytes); break;
    case 3: FilterColumns<3>(lines, pairs, stride, out, bytes); break;
    case 4: FilterColumns<4>(lines, pairs, stride, out, bytes); break;
    default: FilterColumns<0>(lines, pairs, stride, out, bytes); break;
    }
}
#else
// One source row filtered across into ow samples of bpp bytes.
void FilterRow(const uint8_t* in, uint8_t* out, int32_t ow, int bpp, const Taps& cols)
{
    for (int32_t x = 0; x < ow; ++x) {
        const int16_t* w = cols.Weights(x);
        const int32_t n = cols.count[size_t(x)];
        const uint8_t* p = in + size_t(cols.first[size_t(x)]) * bpp;
        uint8_t* d = out + size_t(x) * bpp;
        for (int c = 0; c < bpp; ++c) {
            int32_t a = kHalf;
            for (int32_t k = 0; k < n; ++k)
                a += w[k] * p[size_t(k) * bpp + c];
            d[c] = ClampByte(a >> kWeightBits);
        }
    }
}

void FilterColumns(
    const uint8_t* const* lines, const int16_t* w, int32_t count, uint8_t* out, size_t bytes, int32_t* acc)
{
    // Each sum starts at one half for rounding. Whole source rows are added one after the other,
    // so memory is read in order and not down the columns.
    std::fill(acc, acc + bytes, kHalf);
    for (int32_t k = 0; k < count; ++k)
        for (size_t i = 0; i < bytes; ++i)
            acc[i] += w[k] * lines[k][i];
    for (size_t i = 0; i < bytes; ++i)
        out[i] = ClampByte(acc[i] >> kWeightBits);
}
#endif

// One band of output rows, fed the source rows it needs in order, top to bottom: each is
// filtered across into a ring of a few rows (never a picture-sized buffer), and an output row is
// filtered down as soon as its last source row is in.
class Band {
public:
    // The band writes output rows y0 to y1 - 1 and starts at the first source row that y0 needs.
    // It keeps references to the tables, the bitmap and the scratch, so all of them must outlive
    // it and stay unchanged while it works.
    Band(const Taps& cols, const Taps& rows, int bpp, int32_t iw, LTBITMAP* dst, int32_t y0, int32_t y1,
        BandScratch& mine)
        : m_cols(cols)
        , m_rows(rows)
        , m_bpp(bpp)
        , m_iw(iw)
        , m_dst(dst)
        , m_y(y0)
        , m_y1(y1)
        , m_rowBytes(size_t(dst->Width) * size_t(bpp))
        // A ring row has room for the vector stores past its end.
        , m_ringStride((m_rowBytes + 31) / 16 * 16)
        , m_ring(rows.maxTaps)
        , m_next(y0 < y1 ? rows.first[size_t(y0)] : 0)
        , m_mine(mine)
    {
        // A buffer from an earlier resize may still hold old rows. That does no harm, as each slot
        // is filled by Push before Down gives it any weight.
        mine.ring.resize(size_t(m_ring) * m_ringStride);
        mine.lines.resize(size_t(rows.stride));
#if defined(__SSE2__)
        // Zero past the row, where the padded taps read.
        if (bpp == 1)
            mine.grey.assign(size_t(iw) + cols.stride, 0);
        else
            mine.pairs.assign(size_t(iw) + cols.stride, Vec128 { _mm_setzero_si128() });
#else
        mine.acc.resize(m_rowBytes);
#endif
    }

    // The source row wanted next; INT32_MAX once every output row is written.
    int32_t Wanted() const
    {
        // Rows that lie before the window of the next output row are skipped; those already in the
        // ring are not asked for again.
        return m_y < m_y1 ? std::max(m_next, m_rows.first[size_t(m_y)]) : INT32_MAX;
    }

    // Takes source row Wanted().
    void Push(const uint8_t* in)
    {
        const int32_t r = Wanted();
        // The slot may be reused because no window is longer than the ring. With a ring of 3, row
        // 3 replaces row 0, which an output row still waiting for row 3 cannot need.
        Across(in, m_mine.ring.data() + size_t(r % m_ring) * m_ringStride);
        m_next = r + 1;
        // When enlarging, one source row can complete several output rows; when shrinking, many
        // source rows pass before one is complete.
        for (; m_y < m_y1 && m_rows.first[size_t(m_y)] + m_rows.count[size_t(m_y)] <= m_next; ++m_y)
            Down(m_y);
    }

private:
    void Across(const uint8_t* in, uint8_t* out)
    {
        // Filters one source row to the output width in two steps on the vector path: widen to 16
        // bits once, then apply the weights of each sample. Grey has its own pair of functions
        // because its taps lie next to each other in memory.
        const int32_t ow = m_dst->Width;
#if defined(__SSE2__)
        if (m_bpp == 1) {
            WidenGreyRow(in, m_iw, m_mine.grey.data());
            FilterGreyRow(m_mine.grey.data(), out, ow, m_cols);
        } else if (m_bpp == 3) {
            WidenColourRow<3>(in, m_iw, m_mine.pairs.data());
            FilterColourRow<3>(m_mine.pairs.data(), out, ow, m_cols);
        } else {
            WidenColourRow<4>(in, m_iw, m_mine.pairs.data());
            FilterColourRow<4>(m_mine.pairs.data(), out, ow, m_cols);
        }
#else
        FilterRow(in, out, ow, m_bpp, m_cols);
#endif
    }

    void Down(int32_t y)
    {
        const int32_t first = m_rows.first[size_t(y)], count = m_rows.count[size_t(y)];
        std::vector<const uint8_t*>& lines = m_mine.lines;
        // Entries past the real taps point at the last one again. Their weight is zero, but the
        // vector path still reads them, so they must name a valid ring row.
        for (int32_t k = 0; k < m_rows.stride; ++k)
            lines[size_t(k)] = m_mine.ring.data() + size_t((first + std::min(k, count - 1)) % m_ring) * m_ringStride;
#if defined(__SSE2__)
        FilterColumns(lines.data(), m_rows.Pairs(y), m_rows.stride, RowPtr(m_dst, y), m_rowBytes);
#else
        FilterColumns(lines.data(), m_rows.Weights(y), count, RowPtr(m_dst, y), m_rowBytes, m_mine.acc.data());
#endif
    }

    const Taps& m_cols;
    const Taps& m_rows;
    const int m_bpp;
    const int32_t m_iw;
    LTBITMAP* const m_dst;
    int32_t m_y; // next output row
    const int32_t m_y1;
    // Bytes of pixels without the row's padding, which the filters leave untouched in the output.
    const size_t m_rowBytes;
    const size_t m_ringStride;
    const int32_t m_ring;
    int32_t m_next; // first source row not yet in the ring
    BandScratch& m_mine;
};

// One set per thread. A resize on the same thread writes to the same tables, so two cannot be
// under way there at once.
thread_local TapScratch t_taps;
thread_local BandScratch t_band;

} // namespace

// Both bitmaps must be allocated beforehand, have the same bits per pixel and hold separate
// pixels. The channels are not reordered, so `dst` should have the Order of `src`.
int LtResizeBitmap(const LTBITMAP* src, LTBITMAP* dst, uint32_t flags)
{
    if (!LtIsAllocated(src) || !LtIsAllocated(dst))
        return LTERR_NO_BITMAP;
    if (src->BitsPerPixel != dst->BitsPerPixel)
        return LTERR_BPP;
    const int bpp = BytesPerPixel(src);
    const int32_t iw = src->Width, ih = src->Height, ow = dst->Width, oh = dst->Height;
    // Palette indices cannot be averaged, so an 8-bit palette bitmap gets the nearest pixel even
    // when resampling is asked for. LtSizeBitmap avoids this by converting to 24 bits first.
    if (!(flags & (SIZE_RESAMPLE | SIZE_BICUBIC)) || (bpp == 1 && !src->Palette.empty())) {
#pragma omp parallel for schedule(static) if (int64_t(ow) * oh > (1 << 18))
        for (int32_t y = 0; y < oh; ++y) {
            // For 100 rows to 40, output row 1 takes source row 1 * 100 / 40 = 2. The product is
            // made in 64 bits, as two large sizes would overflow 32.
            const int32_t sy = int32_t(int64_t(y) * ih / oh);
            uint8_t* d = RowPtr(dst, y);
            for (int32_t x = 0; x < ow; ++x) {
                const int32_t sx = int32_t(int64_t(x) * iw / ow);
                std::memcpy(d + size_t(x) * bpp, RowPtr(src, sy) + size_t(sx) * bpp, bpp);
            }
        }
        dst->Palette = src->Palette;
        return LT_SUCCESS;
    }
    TapScratch& taps = t_taps;
    ComputeTaps(iw, ow, flags, ColumnAlign(bpp), ColumnSamples(bpp), taps.cols, taps.unrounded);
    // Rows are combined in pairs whatever the depth, so the stride is rounded up to 2, and output
    // rows come one at a time.
    ComputeTaps(ih, oh, flags, 2, 1, taps.rows, taps.unrounded);
    // Plain threads, one band each: they block rather than spin, so a busy machine loses no
    // time to threads waiting for a late one.
    auto band = [&](int me, int threads) {
        // Neighbouring bands share their limits, so no row is left out or done twice: 1000 rows on
        // 3 threads give 0 to 332, 333 to 665 and 666 to 999.
        const int32_t y0 = int32_t(int64_t(oh) * me / threads), y1 = int32_t(int64_t(oh) * (me + 1) / threads);
        // `taps` is a reference to the calling thread's tables, so all bands read the same ones.
        // `t_band` is looked up on the thread that runs this, so each has a ring of its own.
        Band rows(taps.cols, taps.rows, bpp, iw, dst, y0, y1, t_band);
        for (int32_t r; (r = rows.Wanted()) != INT32_MAX;)
            rows.Push(RowPtr(src, r));
        Trim(t_band);
    };
    // Asked once: the system answers by reading a file, which a thumbnail's resize would notice.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Up to 262144 output pixels, for instance 512 x 512, a single thread does the work. The
    // number of threads is held to the number of rows, so no band is empty.
    const int threads = int64_t(ow) * oh > (1 << 18) ? int(std::min<int64_t>(cores, oh)) : 1;
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(band, t, threads);
        } catch (const std::system_error&) {
            band(t, threads); // no thread to be had: this one does the band
        }
    }
    // The calling thread does the first band itself, after the helpers have started.
    band(0, threads);
    // The helpers read this thread's tables and write into `dst`, so they must be finished before
    // the tables are trimmed and the result is handed back.
    for (std::thread& t : helpers)
        t.join();
    Trim(taps);
    dst->Palette = src->Palette;
    return LT_SUCCESS;
}

namespace imaging {

// A named type in this namespace, so that the class can refer to it by pointer while Band stays
// local here.
struct RowResampler::Impl : Band {
    using Band::Band;
};

RowResampler::RowResampler() = default;

RowResampler::~RowResampler()
{
    if (m_impl) {
        // The band refers to the thread's buffers, so it has to go before they are trimmed.
        m_impl.reset();
        Trim(t_band);
        Trim(t_taps);
    }
}

// Answers false where rows cannot be blended as they arrive: nearest-pixel flags, a palette
// bitmap, bad sizes, or an object already started. After true, the caller asks Wanted and gives
// that row to Push until INT32_MAX comes back. Until then it must stay on this thread and run no
// other smooth resize on it, since the tables are the thread's own.
bool RowResampler::Start(int32_t width, int32_t height, LTBITMAP* dst, uint32_t flags)
{
    if (m_impl || !(flags & (SIZE_RESAMPLE | SIZE_BICUBIC)) || !LtIsAllocated(dst) || width <= 0 || height <= 0)
        return false;
    const int bpp = BytesPerPixel(dst);
    if (bpp == 1 && !dst->Palette.empty())
        return false;
    ComputeTaps(width, dst->Width, flags, ColumnAlign(bpp), ColumnSamples(bpp), t_taps.cols, t_taps.unrounded);
    ComputeTaps(height, dst->Height, flags, 2, 1, t_taps.rows, t_taps.unrounded);
    m_impl = std::make_unique<Impl>(t_taps.cols, t_taps.rows, bpp, width, dst, 0, dst->Height, t_band);
    return true;
}

int32_t RowResampler::Wanted() const
{
    // INT32_MAX also before a successful Start, so a loop that asks for rows ends at once.
    return m_impl ? m_impl->Wanted() : INT32_MAX;
}

// `row` must be the source row Wanted names, with the width given to Start and the pixel layout of
// the target. Rows that come after the last output row is written are ignored.
void RowResampler::Push(const uint8_t* row)
{
    if (m_impl && m_impl->Wanted() != INT32_MAX)
        m_impl->Push(row);
}

} // namespace imaging

int LtSizeBitmap(LTBITMAP* bitmap, int32_t width, int32_t height, uint32_t flags)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (width <= 0 || height <= 0)
        return LTERR_INV_PARAMETER;
    if (width == bitmap->Width && height == bitmap->Height)
        return LT_SUCCESS;
    // Blending needs real colours, so a palette bitmap is converted first and ends up at 24 bits.
    // If a later step fails, the bitmap keeps its old size but stays converted.
    if ((flags & (SIZE_RESAMPLE | SIZE_BICUBIC)) && bitmap->BitsPerPixel == 8 && !bitmap->Palette.empty()) {
        int r = LtColorResBitmap(bitmap, 24, bitmap->Order);
        if (r != LT_SUCCESS)
            return r;
    }
    LTBITMAP out;
    int r = MakeLike(&out, bitmap, width, height, bitmap->BitsPerPixel);
    if (r == LT_SUCCESS)
        r = LtResizeBitmap(bitmap, &out, flags);
    if (r == LT_SUCCESS)
        *bitmap = std::move(out);
    return r;
}

// Coordinates are those of the stored pixels. Outside the bitmap, or without pixels, the answer is
// black with alpha 255, so a caller cannot tell this from a black pixel.
COLORREF LtGetPixelColor(const LTBITMAP* bitmap, int32_t row, int32_t col, uint8_t* alpha)
{
    if (alpha)
        *alpha = 255;
    if (!LtIsAllocated(bitmap) || row < 0 || col < 0 || row >= bitmap->Height || col >= bitmap->Width)
        return 0;
    const uint8_t* p = RowPtr(bitmap, row) + size_t(col) * BytesPerPixel(bitmap);
    if (bitmap->BitsPerPixel == 8) {
        if (bitmap->Palette.empty())
            return RGB(p[0], p[0], p[0]);
        // The index wraps round, so a palette with fewer than 256 entries is not read past its
        // end.
        const LTRGBQUAD& q = bitmap->Palette[p[0] % bitmap->Palette.size()];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (alpha && bitmap->BitsPerPixel == 32)
        *alpha = p[3];
    return bitmap->Order == ORDER_RGB ? RGB(p[0], p[1], p[2]) : RGB(p[2], p[1], p[0]);
}

int LtGetBitmapRow(const LTBITMAP* bitmap, uint8_t* buffer, int32_t row, uint32_t bytes)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!buffer || row < 0 || row >= bitmap->Height)
        return LTERR_INV_PARAMETER;
    // The limit is the full row length, so a caller asking for enough bytes gets the padding too.
    // The count returned tells how much was copied.
    uint32_t n = std::min<uint32_t>(bytes, uint32_t(bitmap->BytesPerLine));
    std::memcpy(buffer, RowPtr(bitmap, row), n);
    return int(n);
}

int LtPutBitmapRow(LTBITMAP* bitmap, const uint8_t* buffer, int32_t row, uint32_t bytes)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!buffer || row < 0 || row >= bitmap->Height)
        return LTERR_INV_PARAMETER;
    // Longer input is cut at the row's end, so it cannot run into the next row; shorter input
    // leaves the rest of the row as it was.
    uint32_t n = std::min<uint32_t>(bytes, uint32_t(bitmap->BytesPerLine));
    std::memcpy(RowPtr(bitmap, row), buffer, n);
    return int(n);
}

int LtGetBitmapRowCol(const LTBITMAP* bitmap, uint8_t* buffer, int32_t row, int32_t col, uint32_t bytes)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!buffer || row < 0 || row >= bitmap->Height || col < 0 || col >= bitmap->Width)
        return LTERR_INV_PARAMETER;
    const size_t offset = size_t(col) * BytesPerPixel(bitmap);
    // Limited to what is left of the row, padding included. For width 5 at 24 bits and column 4
    // the offset is 12, so at most 4 of the 16 bytes are copied.
    uint32_t n = std::min<uint32_t>(bytes, uint32_t(bitmap->BytesPerLine - offset));
    std::memcpy(buffer, RowPtr(bitmap, row) + offset, n);
    return int(n);
}

int LtGetBitmapAlpha(const LTBITMAP* bitmap, LTBITMAP* mask)
{
    if (!LtIsAllocated(bitmap) || !mask)
        return LTERR_NO_BITMAP;
    LTBITMAP m;
    // The mask takes over the view perspective, so its stored pixels line up one to one with those
    // of the bitmap.
    int r
        = LtCreateBitmap(&m, TYPE_CONV, bitmap->Width, bitmap->Height, 8, ORDER_BGR, nullptr, bitmap->ViewPerspective);
    if (r != LT_SUCCESS)
        return r;
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        uint8_t* d = RowPtr(&m, y);
        const uint8_t* s = RowPtr(bitmap, y);
        for (int32_t x = 0; x < bitmap->Width; ++x)
            d[x] = bitmap->BitsPerPixel == 32 ? s[size_t(x) * 4 + 3] : 255;
    }
    *mask = std::move(m);
    return LT_SUCCESS;
}

// Stops at the first pixel that is not opaque, so a fully opaque bitmap is the slowest case. A
// missing bitmap or another depth answers 0, not an error code.
int LtBitmapHasTransparency(const LTBITMAP* bitmap)
{
    if (!LtIsAllocated(bitmap) || bitmap->BitsPerPixel != 32)
        return 0;
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        const uint8_t* s = RowPtr(bitmap, y);
        for (int32_t x = 0; x < bitmap->Width; ++x)
            if (s[size_t(x) * 4 + 3] != 255)
                return 1;
    }
    return 0;
}

int LtFillBitmap(LTBITMAP* bitmap, COLORREF colour, uint8_t alpha)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    uint8_t px[4] = { GetBValue(colour), GetGValue(colour), GetRValue(colour), alpha };
    if (bitmap->Order == ORDER_RGB)
        std::swap(px[0], px[2]);
    // An 8-bit pixel gets the weighted brightness of the colour: pure red gives 255 * 299 / 1000 =
    // 76.
    if (bitmap->BitsPerPixel == 8)
        px[0] = uint8_t((GetRValue(colour) * 299 + GetGValue(colour) * 587 + GetBValue(colour) * 114) / 1000);
    const int bpp = BytesPerPixel(bitmap);
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        uint8_t* d = RowPtr(bitmap, y);
        for (int32_t x = 0; x < bitmap->Width; ++x)
            std::memcpy(d + size_t(x) * bpp, px, bpp);
    }
    return LT_SUCCESS;
}

// Converts by way of a Raster and back. The bitmap is replaced at the very end, so it keeps its
// pixels and view perspective if a step fails.
int LtColorResBitmap(LTBITMAP* bitmap, int32_t bits, int order)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!ValidBits(bits))
        return LTERR_BPP;
    if (order == ORDER_BGRORGRAY)
        order = ORDER_BGR;
    // Order has no meaning for 8-bit pixels, so a different order alone does not start a
    // conversion there.
    if (bits == bitmap->BitsPerPixel && (bits == 8 || order == bitmap->Order))
        return LT_SUCCESS;
    const int vp = bitmap->ViewPerspective;
    // Work on the stored picture: lie about the view perspective for the conversion.
    bitmap->ViewPerspective = TOP_LEFT;
    imaging::Raster raster;
    const bool ok = imaging::BitmapToRaster(bitmap, &raster);
    // Put back before the result is tested, so that the failure path does not leave the bitmap
    // marked TOP_LEFT.
    bitmap->ViewPerspective = vp;
    if (!ok)
        return LTERR_NO_MEMORY;
    LTBITMAP out;
    int r = imaging::RasterToBitmap(std::move(raster), bits, order, &out);
    if (r != LT_SUCCESS)
        return r;
    // CopyLayout below overwrites palette and order with those of the old bitmap. The new palette
    // is set aside first and put back after it, along with the new order.
    std::vector<LTRGBQUAD> palette = std::move(out.Palette);
    CopyLayout(&out, bitmap);
    out.Order = order;
    out.Palette = std::move(palette);
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

// Works on a copy, because the DIB needs BGR order and bottom-up rows while the caller's bitmap
// must not change. Rows in both are padded to 4 bytes, so the pixels can go over as one block.
int LtConvertToDIB(const LTBITMAP* bitmap, std::vector<uint8_t>& dib)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    LTBITMAP copy;
    int r = LtCopyBitmap(&copy, bitmap);
    if (r == LT_SUCCESS)
        r = LtColorResBitmap(&copy, bitmap->BitsPerPixel, ORDER_BGR);
    if (r == LT_SUCCESS)
        r = LtChangeBitmapViewPerspective(&copy, BOTTOM_LEFT);
    if (r != LT_SUCCESS)
        return r;
    const uint32_t colours = copy.BitsPerPixel == 8 ? 256 : 0;
    // An 8-bit picture takes 40 + 1024 bytes before its pixels, the other depths 40. Zero filling
    // also sets the header fields not written below, among them the compression field, where 0
    // means uncompressed.
    dib.assign(40 + colours * 4 + copy.Size, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(dib.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(dib.data() + at, &v, 2); };
    put32(0, 40);
    put32(4, uint32_t(copy.Width));
    // A positive height says that the rows run bottom up, which fits the BOTTOM_LEFT copy made
    // above.
    put32(8, uint32_t(copy.Height));
    put16(12, 1);
    put16(14, uint16_t(copy.BitsPerPixel));
    put32(20, uint32_t(copy.Size));
    put32(32, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        // The table always has 256 entries: a grey ramp when there is no palette, and black for
        // the entries a short palette lacks.
        LTRGBQUAD q = copy.Palette.empty() ? LTRGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 }
                                           : (i < copy.Palette.size() ? copy.Palette[i] : LTRGBQUAD {});
        std::memcpy(dib.data() + 40 + i * 4, &q, 4);
    }
    std::memcpy(dib.data() + 40 + colours * 4, copy.Data, copy.Size);
    return LT_SUCCESS;
}
