/*
 * Changes the colours of a bitmap in place, blurs or sharpens it, and blends one bitmap into
 * another through a mask. The per-pixel effects hand a small function to ForEachPixel, which has
 * Prepare widen 8-bit bitmaps to 24 bits, finds the channels and runs over the rows. Blur and
 * sharpen call Prepare themselves and walk the rows on their own; sharpen builds on a blurred
 * copy. Large bitmaps are split among threads by rows or bands of columns. A fourth byte per pixel
 * is left alone, except in the mask blend, which converts nothing and blends each byte.
 */
#include "ltefx.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// 262144 pixels. A bitmap of 512 x 512 still runs on one thread; starting threads pays off only
// above that.
constexpr int64_t kParallelPixels = 1 << 18;

uint8_t Clamp(int32_t v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Colour work needs three channels.
int Prepare(LTBITMAP* bitmap)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (bitmap->BitsPerPixel == 8)
        return LtColorResBitmap(bitmap, 24, bitmap->Order);
    return LT_SUCCESS;
}

// Offsets of red, green and blue in a pixel.
void ChannelOffsets(const LTBITMAP* b, int* r, int* g, int* bl)
{
    *r = b->Order == ORDER_RGB ? 0 : 2;
    *g = 1;
    *bl = b->Order == ORDER_RGB ? 2 : 0;
}

// fn gets references into the pixel and writes its result there. It may run for several rows at
// once, so it must not change anything shared.
template <typename Fn> int ForEachPixel(LTBITMAP* bitmap, Fn fn)
{
    int res = Prepare(bitmap);
    if (res != LT_SUCCESS)
        return res;
    int ro, go, bo;
    ChannelOffsets(bitmap, &ro, &go, &bo);
    // Read after Prepare, which may have changed the depth from 8 to 24 bits.
    const int bpp = bitmap->BitsPerPixel / 8;
    const int32_t w = bitmap->Width, h = bitmap->Height;
#pragma omp parallel for schedule(static) if (int64_t(w) * h > kParallelPixels)
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = bitmap->Data + size_t(bitmap->BytesPerLine) * y;
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = row + size_t(x) * bpp;
            fn(p[ro], p[go], p[bo]);
        }
    }
    return LT_SUCCESS;
}

// Sliding-window box filter over one line of samples (step apart), clamped at the ends.
void BoxLine(const uint8_t* in, uint8_t* out, int32_t count, size_t step, int32_t radius)
{
    // The sum always covers 2 * radius + 1 samples, with the end samples repeated outside the
    // line. For 10, 20, 60 and radius 1 it starts at 10 + 10 + 20 = 40 and gives 13; then 60
    // enters and 10 leaves, 90 gives 30; then 140 gives 47. Samples are read again when they leave
    // the window, so in and out must not be the same line.
    const int32_t window = 2 * radius + 1;
    int32_t sum = 0;
    for (int32_t i = -radius; i <= radius; ++i)
        sum += in[size_t(std::clamp(i, 0, count - 1)) * step];
    for (int32_t i = 0; i < count; ++i) {
        out[size_t(i) * step] = uint8_t((sum + window / 2) / window);
        sum += in[size_t(std::min(i + radius + 1, count - 1)) * step];
        sum -= in[size_t(std::max(i - radius, 0)) * step];
    }
}

} // namespace

int LtBlurBitmap(LTBITMAP* bitmap, int32_t size)
{
    int res = Prepare(bitmap);
    if (res != LT_SUCCESS)
        return res;
    // The depth has already been raised for an 8-bit bitmap, even though its picture is not
    // blurred.
    if (size <= 0)
        return LT_SUCCESS;
    const int bpp = bitmap->BitsPerPixel / 8;
    const int channels = std::min(bpp, 3);
    const int32_t w = bitmap->Width, h = bitmap->Height;
    // size is a radius, not a width. Capping it at the longer side limits the work and keeps 2 *
    // radius + 1 from overflowing for a huge size.
    const int32_t radius = std::min(size, std::max(w, h));
    std::vector<uint8_t> tmp(bitmap->Size);
    // Rows into tmp, then columns back.
#pragma omp parallel for schedule(static) if (int64_t(w) * h > kParallelPixels)
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* in = bitmap->Data + size_t(bitmap->BytesPerLine) * y;
        uint8_t* out = tmp.data() + size_t(bitmap->BytesPerLine) * y;
        std::memcpy(out, in, size_t(bitmap->BytesPerLine));
        for (int c = 0; c < channels; ++c)
            BoxLine(in + c, out + c, w, size_t(bpp), radius);
    }
    // Columns: running sums for a band of columns, moved down row by row, so memory is read
    // along rows. Same sums and rounding as BoxLine.
    constexpr int32_t kBand = 256;
    // Rounded up: a width of 600 makes 3 bands, the last one 88 columns wide. Threads write
    // separate columns and read just tmp, so bands do not disturb each other.
    const int32_t bands = (w + kBand - 1) / kBand;
    const int32_t window = 2 * radius + 1;
    const size_t stride = size_t(bitmap->BytesPerLine);
#pragma omp parallel for schedule(static) if (int64_t(w) * h > kParallelPixels)
    for (int32_t band = 0; band < bands; ++band) {
        const size_t first = size_t(band) * kBand * bpp;
        // Counted in bytes, not pixels, since each byte position has its own running sum.
        const size_t count = size_t(std::min(kBand, w - band * kBand)) * bpp;
        std::vector<int32_t> sum(count, 0);
        for (int32_t i = -radius; i <= radius; ++i) {
            const uint8_t* in = tmp.data() + stride * size_t(std::clamp(i, 0, h - 1)) + first;
            for (size_t k = 0; k < count; ++k)
                sum[k] += in[k];
        }
        for (int32_t y = 0; y < h; ++y) {
            uint8_t* out = bitmap->Data + stride * y + first;
            // With three bytes per pixel each byte is colour and a plain loop does. With four, the
            // last byte keeps what the bitmap already holds.
            if (channels == bpp) {
                for (size_t k = 0; k < count; ++k)
                    out[k] = uint8_t((sum[k] + window / 2) / window);
            } else {
                for (size_t k = 0; k < count; k += size_t(bpp))
                    for (int c = 0; c < channels; ++c)
                        out[k + size_t(c)] = uint8_t((sum[k + size_t(c)] + window / 2) / window);
            }
            // The sum moves on after the row is written. Clamping the row numbers repeats the
            // first and last rows beyond the edges.
            const uint8_t* add = tmp.data() + stride * size_t(std::min(y + radius + 1, h - 1)) + first;
            const uint8_t* sub = tmp.data() + stride * size_t(std::max(y - radius, 0)) + first;
            for (size_t k = 0; k < count; ++k)
                sum[k] += int32_t(add[k]) - sub[k];
        }
    }
    return LT_SUCCESS;
}

int LtSharpenBitmap(LTBITMAP* bitmap, int32_t strength)
{
    int res = Prepare(bitmap);
    if (res != LT_SUCCESS)
        return res;
    if (strength == 0)
        return LT_SUCCESS;
    // The copy is needed because the blur must see the original neighbours, not pixels already
    // sharpened.
    LTBITMAP blurred;
    res = LtCopyBitmap(&blurred, bitmap);
    if (res == LT_SUCCESS)
        res = LtBlurBitmap(&blurred, 1);
    if (res != LT_SUCCESS)
        return res;
    const int bpp = bitmap->BitsPerPixel / 8;
    const int channels = std::min(bpp, 3);
    const int32_t w = bitmap->Width, h = bitmap->Height;
#pragma omp parallel for schedule(static) if (int64_t(w) * h > kParallelPixels)
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* p = bitmap->Data + size_t(bitmap->BytesPerLine) * y;
        const uint8_t* q = blurred.Data + size_t(blurred.BytesPerLine) * y;
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const size_t i = size_t(x) * bpp + c;
                // Pushes a sample away from the mean of its 3 x 3 surroundings: 100 with a mean of
                // 90 and strength 500 becomes 105. A negative strength pulls towards the mean, and
                // -1000 gives the blurred picture.
                p[i] = Clamp(p[i] + (int32_t(p[i]) - q[i]) * strength / 1000);
            }
    }
    return LT_SUCCESS;
}

int LtChangeSaturation(LTBITMAP* bitmap, int32_t amount)
{
    amount = std::clamp(amount, -1000, 1000);
    return ForEachPixel(bitmap, [amount](uint8_t& r, uint8_t& g, uint8_t& b) {
        // Luminance, rounded, taken before a channel is overwritten. Channels then move away from
        // it or towards it: -1000 leaves grey, 0 changes nothing, 1000 doubles the distance. For
        // 200, 100, 50 it is 124, and an amount of 500 gives 238, 88, 13.
        const int32_t l = (r * 299 + g * 587 + b * 114 + 500) / 1000;
        r = Clamp(l + (r - l) * (1000 + amount) / 1000);
        g = Clamp(l + (g - l) * (1000 + amount) / 1000);
        b = Clamp(l + (b - l) * (1000 + amount) / 1000);
    });
}

int LtChangeBrightness(LTBITMAP* bitmap, int32_t amount)
{
    // Thousandths of the full range: 100 adds 25. The division drops the fraction, so amounts from
    // -3 to 3 add nothing.
    const int32_t add = std::clamp(amount, -1000, 1000) * 255 / 1000;
    return ForEachPixel(bitmap, [add](uint8_t& r, uint8_t& g, uint8_t& b) {
        r = Clamp(r + add);
        g = Clamp(g + add);
        b = Clamp(b + add);
    });
}

int LtChangeContrast(LTBITMAP* bitmap, int32_t amount)
{
    // The factor runs from 0 to 2000 around the fixed point 128: 0 turns the picture into flat
    // 128, 1000 keeps it. With 1500 a value of 28 would reach -22 and is cut to 0.
    const int32_t k = 1000 + std::clamp(amount, -1000, 1000);
    return ForEachPixel(bitmap, [k](uint8_t& r, uint8_t& g, uint8_t& b) {
        r = Clamp(128 + (r - 128) * k / 1000);
        g = Clamp(128 + (g - 128) * k / 1000);
        b = Clamp(128 + (b - 128) * k / 1000);
    });
}

int LtGrayScaleWeighted(LTBITMAP* bitmap, int32_t redWeight, int32_t greenWeight, int32_t blueWeight)
{
    // Zero tints give the three channels the same grey.
    return LtTintedGray(bitmap, redWeight, greenWeight, blueWeight, 0, 0, 0);
}

int LtTintedGray(LTBITMAP* bitmap, int32_t redWeight, int32_t greenWeight, int32_t blueWeight, int32_t redTint,
    int32_t greenTint, int32_t blueTint)
{
    return ForEachPixel(bitmap, [=](uint8_t& r, uint8_t& g, uint8_t& b) {
        // Weights are thousandths; a sum of 1000 keeps white at 255. The grey is limited before
        // the tint is applied, so a grey of 100 with a red tint of 200 gives a red of 120.
        const int32_t grey = std::clamp((r * redWeight + g * greenWeight + b * blueWeight + 500) / 1000, 0, 255);
        r = Clamp(grey * (1000 + redTint) / 1000);
        g = Clamp(grey * (1000 + greenTint) / 1000);
        b = Clamp(grey * (1000 + blueTint) / 1000);
    });
}

int LtBlendThroughMask(LTBITMAP* dst, int32_t left, int32_t top, int32_t width, int32_t height, const LTBITMAP* src,
    int32_t srcLeft, int32_t srcTop, const LTBITMAP* mask, int32_t maskLeft, int32_t maskTop)
{
    if (!LtIsAllocated(dst) || !LtIsAllocated(src) || !LtIsAllocated(mask))
        return LTERR_NO_BITMAP;
    // The blend works byte by byte without converting, so depth and channel order of the two
    // pictures must agree.
    if (mask->BitsPerPixel != 8 || src->BitsPerPixel != dst->BitsPerPixel || src->Order != dst->Order)
        return LTERR_BPP;
    // Clip every rectangle to its bitmap.
    const int32_t x0 = std::max({ 0, -left, -srcLeft, -maskLeft });
    const int32_t y0 = std::max({ 0, -top, -srcTop, -maskTop });
    // x and y count from the corner of the requested rectangle, not of a bitmap, so one range
    // serves the three bitmaps and keeps them aligned. With left = -10 and width = 50 in a large
    // enough bitmap, x runs from 10 to 49.
    const int32_t x1 = std::min({ width, dst->Width - left, src->Width - srcLeft, mask->Width - maskLeft });
    const int32_t y1 = std::min({ height, dst->Height - top, src->Height - srcTop, mask->Height - maskTop });
    // No common area is a success with nothing to do.
    if (x1 <= x0 || y1 <= y0)
        return LT_SUCCESS;
    const int bpp = dst->BitsPerPixel / 8;
#pragma omp parallel for schedule(static) if (int64_t(x1 - x0) * (y1 - y0) > kParallelPixels)
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* d = dst->Data + size_t(dst->BytesPerLine) * (top + y);
        const uint8_t* s = src->Data + size_t(src->BytesPerLine) * (srcTop + y);
        const uint8_t* m = mask->Data + size_t(mask->BytesPerLine) * (maskTop + y);
        for (int32_t x = x0; x < x1; ++x) {
            // 255 takes the source, 0 keeps the destination. A source of 200 over 100 with a mask
            // of 128 gives (25600 + 12700 + 127) / 255 = 150.
            const int32_t a = m[maskLeft + x];
            uint8_t* pd = d + size_t(left + x) * bpp;
            const uint8_t* ps = s + size_t(srcLeft + x) * bpp;
            for (int c = 0; c < bpp; ++c)
                pd[c] = uint8_t((ps[c] * a + pd[c] * (255 - a) + 127) / 255);
        }
    }
    return LT_SUCCESS;
}
