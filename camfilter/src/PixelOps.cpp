/*
 * Provides the byte-level image work behind the filters: allocation, copying, cropping, padding,
 * resizing, blurring, colour conversion and brightness or contrast scaling. FilterImage records
 * describe pixels, while the heavier routines take raw pointers with separate strides. The
 * two-dimensional blurs and the bilateral filter run a horizontal pass first and feed its result
 * to a vertical one, through a scratch buffer or the destination itself. Tables and scratch memory
 * are built per call, so no state is carried from one call to the next.
 */
#include "PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace camfilter {

FilterImage InitImage(int32_t width, int32_t height, int32_t channels)
{
    FilterImage image;
    image.channels = channels;
    image.width = width;
    image.height = height;
    // Rows are packed without alignment: a three-channel row 5 pixels wide takes 15 bytes, not 16.
    image.stride = channels * width;
    // The four spare bytes let word-wise readers run past the last pixel. The
    // contents start undefined: every user writes the whole image first.
    size_t bytes = static_cast<size_t>(std::max(image.stride, 0)) * static_cast<size_t>(std::max(height, 0)) + 4;
    image.owned = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    // The pixels pointer only borrows the block held by owned, so it is valid just as long as that
    // block lives.
    image.pixels = image.owned.get();
    return image;
}

// Wraps memory that belongs to the caller. The owned member is not set, so the caller must keep
// the pixels alive while the record is in use and release them itself.
FilterImage DescribeImage(uint8_t* pixels, int32_t width, int32_t height, int32_t channels, int32_t stride)
{
    FilterImage image;
    image.channels = channels;
    image.width = width;
    image.height = height;
    image.stride = stride;
    image.pixels = pixels;
    return image;
}

FilterImage DescribeImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, int32_t stride)
{
    // Records over a source are only ever read.
    return DescribeImage(const_cast<uint8_t*>(pixels), width, height, channels, stride);
}

// Both images must agree in size and channel count, but their strides may differ because each row
// is located through its own image. On a false result the destination has not been touched.
bool CopyImage(const FilterImage& source, FilterImage& destination)
{
    if (source.channels != destination.channels || source.width != destination.width
        || source.height != destination.height || !source.pixels || !destination.pixels)
        return false;
    // Only the visible bytes are copied, so any padding at the end of destination rows keeps its
    // old content.
    size_t rowBytes = static_cast<size_t>(source.width) * source.channels;
    for (int32_t y = 0; y < source.height; ++y)
        std::memmove(destination.Row(y), source.Row(y), rowBytes);
    return true;
}

bool ImageContains(const FilterImage& image, int32_t x, int32_t y)
{
    return x >= 0 && x < image.width && y >= 0 && y < image.height;
}

// The channel count comes from the destination alone, so the source must have the same pixel
// layout.
void ResizeImage(const FilterImage& source, FilterImage& destination)
{
    ResizePixels(source.pixels, source.width, source.height, source.stride, destination.pixels, destination.width,
        destination.height, destination.stride, destination.channels);
}

// Chooses the resizer by channel count; a null pointer, an empty size or another channel count
// leaves the destination unwritten. Rows with one or four channels must be packed, since the width
// is passed as their stride. The byte strides matter only for three channels, which take a detour
// through four-byte pixels.
void ResizePixels(const uint8_t* source, int32_t srcW, int32_t srcH, int32_t srcStride, uint8_t* destination,
    int32_t dstW, int32_t dstH, int32_t dstStride, int32_t channels)
{
    if (!source || !destination || srcW < 1 || srcH < 1 || dstW < 1 || dstH < 1)
        return;
    switch (channels) {
    case 1: ResizeBilinear8(source, srcW, srcH, srcW, destination, dstW, dstH, dstW); break;
    case 4: ResizeBilinear32(source, srcW, srcH, srcW, destination, dstW, dstH, dstW); break;
    case 3: {
        FilterImage from = InitImage(srcW, srcH, 4);
        FilterImage to = InitImage(dstW, dstH, 4);
        // UnpackRgbRows writes three of every four bytes and InitImage leaves memory undefined, so
        // the fourth byte is cleared before the resizer reads it.
        std::memset(from.pixels, 0, static_cast<size_t>(from.stride) * srcH);
        UnpackRgbRows(from.pixels, source, srcW, srcH, from.stride, srcStride);
        ResizeBilinear32(from.pixels, srcW, srcH, srcW, to.pixels, dstW, dstH, dstW);
        // Unpacking swapped the first and third channel; packing swaps them back, so the channel
        // order survives the detour.
        PackRgbRows(destination, to.pixels, dstW, dstH, dstStride, to.stride);
        break;
    }
    default: break;
    }
}

// Strides here count pixels, not bytes. Positions are fixed point with 15 fraction bits, of which
// 4 are kept as the blend weight. Going from 4 to 8 columns, xstep is 16384; at x = 3 the product
// 49152 >> 11 is 24, meaning column 1 with weight 8 of 16, halfway to column 2.
void ResizeBilinear32(const uint8_t* source, int32_t srcW, int32_t srcH, int32_t srcStride, uint8_t* destination,
    int32_t dstW, int32_t dstH, int32_t dstStride)
{
    // At equal sizes each weight would come out as 0, so copying the rows gives the same bytes for
    // less work.
    if (srcW == dstW && srcH == dstH) {
        for (int32_t y = 0; y < dstH; ++y)
            std::memmove(destination + static_cast<size_t>(y) * dstStride * 4,
                source + static_cast<size_t>(y) * srcStride * 4, static_cast<size_t>(dstW) * 4);
        return;
    }
    const uint32_t xstep = static_cast<uint32_t>((static_cast<uint64_t>(srcW) * 32768) / dstW);
    const uint32_t ystep = static_cast<uint32_t>((static_cast<uint64_t>(srcH) * 32768) / dstH);
    // Column positions and weights do not depend on the row, so they are worked out once and
    // reused for each output row.
    std::vector<int32_t> column(dstW), right(dstW), wxs(dstW);
    for (int32_t x = 0; x < dstW; ++x) {
        uint32_t fx = static_cast<uint32_t>((static_cast<uint64_t>(xstep) * x) >> 11);
        int32_t cx = std::min<int32_t>(static_cast<int32_t>(fx >> 4), srcW - 1);
        column[x] = cx;
        // The last column serves as its own right neighbour, which keeps the read inside the row.
        right[x] = cx + 1 < srcW ? cx + 1 : cx;
        wxs[x] = static_cast<int32_t>(fx & 15);
    }
    for (int32_t y = 0; y < dstH; ++y) {
        uint32_t fy = static_cast<uint32_t>((static_cast<uint64_t>(ystep) * y) >> 11);
        int32_t sy = std::min<int32_t>(static_cast<int32_t>(fy >> 4), srcH - 1);
        int32_t sy2 = sy + 1 < srcH ? sy + 1 : sy;
        int32_t wy = static_cast<int32_t>(fy & 15);
        const uint8_t* top = source + static_cast<size_t>(sy) * srcStride * 4;
        const uint8_t* bottom = source + static_cast<size_t>(sy2) * srcStride * 4;
        uint8_t* out = destination + static_cast<size_t>(y) * dstStride * 4;
        for (int32_t x = 0; x < dstW; ++x) {
            int32_t wx = wxs[x];
            const uint8_t* a = top + column[x] * 4;
            const uint8_t* b = top + right[x] * 4;
            const uint8_t* c = bottom + column[x] * 4;
            const uint8_t* d = bottom + right[x] * 4;
            // The four weights add up to 16 * 16 = 256, so the shift by 8 brings the sum back to
            // 0..255 without a clamp. Fractions are dropped.
            for (int i = 0; i < 4; ++i)
                out[x * 4 + i] = static_cast<uint8_t>(
                    (a[i] * (16 - wx) * (16 - wy) + b[i] * wx * (16 - wy) + c[i] * (16 - wx) * wy + d[i] * wx * wy)
                    >> 8);
        }
    }
}

// Strides are in bytes, and sizes must be at least 1, as ResizePixels ensures. The step spreads
// srcW - 1, not srcW, over the output with 12 fraction bits. From 5 to 8 columns it is 2048, so x
// = 7 lands at 14336, halfway between columns 3 and 4.
void ResizeBilinear8(const uint8_t* source, int32_t srcW, int32_t srcH, int32_t srcStride, uint8_t* destination,
    int32_t dstW, int32_t dstH, int32_t dstStride)
{
    const uint32_t xstep = static_cast<uint32_t>((static_cast<uint64_t>(srcW - 1) << 12) / dstW);
    const uint32_t ystep = static_cast<uint32_t>((static_cast<uint64_t>(srcH - 1) << 12) / dstH);
    uint64_t yPos = 0;
    for (int32_t y = 0; y < dstH; ++y, yPos += ystep) {
        int32_t iy = static_cast<int32_t>(yPos >> 12);
        uint64_t fy = yPos & 4095;
        // A one-row source has no lower neighbour; its weight is 0 then anyway.
        int32_t iy2 = iy + 1 < srcH ? iy + 1 : iy;
        const uint8_t* top = source + static_cast<size_t>(iy) * srcStride;
        const uint8_t* bottom = source + static_cast<size_t>(iy2) * srcStride;
        uint8_t* out = destination + static_cast<size_t>(y) * dstStride;
        uint64_t xPos = 0;
        for (int32_t x = 0; x < dstW; ++x, xPos += xstep) {
            int32_t ix = static_cast<int32_t>(xPos >> 12);
            uint64_t fx = xPos & 4095;
            int32_t ix2 = ix + 1 < srcW ? ix + 1 : ix;
            // The weights sum to 4096 * 4096, which is 2 to the power 24, hence the shift by 24
            // below. With samples of 255 the total no longer fits a signed 32-bit integer, so the
            // arithmetic is done in 64 bits.
            uint64_t v = top[ix] * (4096 - fx) * (4096 - fy) + top[ix2] * fx * (4096 - fy)
                + bottom[ix] * (4096 - fx) * fy + bottom[ix2] * fx * fy;
            out[x] = static_cast<uint8_t>(v >> 24);
        }
    }
}

// Turns four-byte pixels into three-byte ones, reversing the order of the first three bytes and
// dropping the fourth. A negative height flips the picture: with -3, source row 0 is written to
// output row 2.
void PackRgbRows(
    uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride, int32_t srcStride)
{
    const int32_t rows = height < 0 ? -height : height;
    for (int32_t k = 0; k < rows; ++k) {
        const uint8_t* in = source + static_cast<size_t>(k) * srcStride;
        int32_t outRow = height < 0 ? rows - 1 - k : k;
        uint8_t* out = destination + static_cast<size_t>(outRow) * dstStride;
        for (int32_t x = 0; x < width; ++x) {
            out[x * 3 + 0] = in[x * 4 + 2];
            out[x * 3 + 1] = in[x * 4 + 1];
            out[x * 3 + 2] = in[x * 4 + 0];
        }
    }
}

// Counterpart of PackRgbRows with the same flip for a negative height. The fourth byte of each
// output pixel is not written, so callers that read it must fill it themselves.
void UnpackRgbRows(
    uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride, int32_t srcStride)
{
    const int32_t rows = height < 0 ? -height : height;
    for (int32_t k = 0; k < rows; ++k) {
        const uint8_t* in = source + static_cast<size_t>(k) * srcStride;
        int32_t outRow = height < 0 ? rows - 1 - k : k;
        uint8_t* out = destination + static_cast<size_t>(outRow) * dstStride;
        for (int32_t x = 0; x < width; ++x) {
            out[x * 4 + 0] = in[x * 3 + 2];
            out[x * 4 + 1] = in[x * 3 + 1];
            out[x * 4 + 2] = in[x * 3 + 0];
        }
    }
}

namespace {

// A window wider than twice the line covers the whole line from every position,
// like any wider one; limiting it keeps the size arithmetic in range.
int32_t LimitWindow(int32_t size, int32_t width, int32_t height)
{
    // A negative size becomes 0, which leaves a window of one sample and so copies the input. For
    // a 10 by 4 picture the cap is 22, making each half 11, longer than either side.
    return std::clamp(size, 0, 2 * std::max(width, height) + 2);
}

// Reciprocals 65536 / n for every window count that can occur; the window is
// cut to the samples inside the line, so short lines never read outside it.
std::vector<uint32_t> Reciprocals(int32_t window)
{
    // Entry 0 is just a filler, because a window always contains its own centre. The quotients are
    // rounded down, so means can fall slightly low: for n = 3 the entry is 21845, and three
    // samples of 255 give 254.
    std::vector<uint32_t> recip(static_cast<size_t>(window) + 1, 0);
    for (int32_t n = 1; n <= window; ++n)
        recip[n] = 65536u / static_cast<uint32_t>(n);
    return recip;
}

// Box blur along each row of `lanes`-byte pixels; window p - before .. p + after.
void BoxBlurAlongRows(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t lanes, int32_t before, int32_t after)
{
    if (width < 1 || height < 1)
        return;
    const int32_t window = std::min(before + after + 1, width);
    const std::vector<uint32_t> recip = Reciprocals(window);
    // Before the first output the sum holds samples 0 .. after - 1, and the loop then adds one
    // more per position. With width 5, before 1 and after 2, position 0 averages samples 0..2 and
    // position 4 averages only 3 and 4.
    const int32_t primed = std::min(after, width);
    std::vector<uint32_t> sum(lanes);
    std::vector<uint8_t> line(static_cast<size_t>(width) * lanes);
    for (int32_t y = 0; y < height; ++y) {
        // Copy the row first so source and destination may be the same buffer.
        std::memcpy(line.data(), source + static_cast<size_t>(y) * srcStride, line.size());
        const uint8_t* in = line.data();
        uint8_t* out = destination + static_cast<size_t>(y) * dstStride;
        std::fill(sum.begin(), sum.end(), 0u);
        for (int32_t i = 0; i < primed; ++i)
            for (int32_t l = 0; l < lanes; ++l)
                sum[l] += in[i * lanes + l];
        for (int32_t p = 0; p < width; ++p) {
            int32_t add = p + after;
            if (add < width)
                for (int32_t l = 0; l < lanes; ++l)
                    sum[l] += in[add * lanes + l];
            int32_t count = std::min(p + after, width - 1) - std::max(p - before, 0) + 1;
            // The sum is at most 255 * count and r at most 65536 / count, so their product stays
            // within 32 bits.
            uint32_t r = recip[count];
            for (int32_t l = 0; l < lanes; ++l)
                out[p * lanes + l] = static_cast<uint8_t>((sum[l] * r) >> 16);
            // The oldest sample is taken out only after the output is written, since it still
            // belongs to the window of p.
            int32_t remove = p - before;
            if (remove >= 0)
                for (int32_t l = 0; l < lanes; ++l)
                    sum[l] -= in[remove * lanes + l];
        }
    }
}

// The same along columns, kept row-wise (one running sum per byte of a row) for the cache.
void BoxBlurAlongColumns(uint8_t* destination, const uint8_t* source, int32_t rowBytes, int32_t height,
    int32_t dstStride, int32_t srcStride, int32_t before, int32_t after)
{
    if (rowBytes < 1 || height < 1)
        return;
    const int32_t window = std::min(before + after + 1, height);
    const std::vector<uint32_t> recip = Reciprocals(window);
    const int32_t primed = std::min(after, height);
    std::vector<uint32_t> sum(rowBytes, 0);
    // Rows still needed for subtraction are kept aside, as the destination may be the source.
    // A window reaching past the whole column never subtracts, so one row suffices then.
    const int32_t ringRows = std::min(before, height) + 1;
    // Row y sits in slot y % ringRows. With before = 2 there are 3 slots: at p = 5 they hold rows
    // 3, 4 and 5, and row 3, the one to subtract, is found in slot 0.
    std::vector<uint8_t> ring(static_cast<size_t>(ringRows) * rowBytes);
    auto row = [&](int32_t y) { return source + static_cast<size_t>(y) * srcStride; };
    for (int32_t i = 0; i < primed; ++i)
        for (int32_t x = 0; x < rowBytes; ++x)
            sum[x] += row(i)[x];
    for (int32_t p = 0; p < height; ++p) {
        // The incoming row lies at or below p, so when blurring in place it has not been
        // overwritten yet.
        int32_t add = p + after;
        if (add < height) {
            const uint8_t* in = row(add);
            for (int32_t x = 0; x < rowBytes; ++x)
                sum[x] += in[x];
        }
        // Keep row p before it can be overwritten; it leaves the window `before` rows later.
        std::memcpy(ring.data() + static_cast<size_t>(p % ringRows) * rowBytes, row(p), rowBytes);
        int32_t count = std::min(p + after, height - 1) - std::max(p - before, 0) + 1;
        uint32_t r = recip[count];
        uint8_t* out = destination + static_cast<size_t>(p) * dstStride;
        int32_t remove = p - before;
        const uint8_t* old = remove >= 0 ? ring.data() + static_cast<size_t>(remove % ringRows) * rowBytes : nullptr;
        for (int32_t x = 0; x < rowBytes; ++x) {
            out[x] = static_cast<uint8_t>((sum[x] * r) >> 16);
            if (old)
                sum[x] -= old[x];
        }
    }
}

} // namespace

// Expects one byte per pixel. The window holds size + 1 samples: a size of 4 takes 2 before and 2
// after the pixel, while 5 takes 2 before and 3 after, so odd sizes lean to the right.
void BoxBlurRows(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t size)
{
    size = LimitWindow(size, width, height);
    BoxBlurAlongRows(destination, source, width, height, dstStride, srcStride, 1, size / 2, (size + 1) / 2);
}

// Splits the size as BoxBlurRows does, so odd sizes lean downwards here.
void BoxBlurColumns(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t size)
{
    size = LimitWindow(size, width, height);
    BoxBlurAlongColumns(destination, source, width, height, dstStride, srcStride, size / 2, (size + 1) / 2);
}

void BoxBlurPlane(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t size)
{
    if (width < 1 || height < 1)
        return;
    // The scratch plane uses the source stride, which must therefore be at least the width. As the
    // source is fully consumed before the destination is written, both may be the same buffer.
    std::vector<uint8_t> work(static_cast<size_t>(srcStride) * height);
    BoxBlurRows(work.data(), source, width, height, srcStride, srcStride, size);
    BoxBlurColumns(destination, work.data(), width, height, dstStride, srcStride, size);
}

void BoxBlurRgb(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t k)
{
    if (width < 1 || height < 1)
        return;
    k = LimitWindow(k, width, height);
    const int32_t half = k / 2;
    const int32_t ahead = (k + 1) / 2;
    FilterImage temp = InitImage(width, height, 3);
    BoxBlurAlongRows(temp.pixels, source, width, height, temp.stride, srcStride, 3, half, ahead);
    // Going down a column, the byte one row below belongs to the same channel, so the vertical
    // pass can treat the row as width * 3 independent bytes.
    BoxBlurAlongColumns(destination, temp.pixels, width * 3, height, dstStride, temp.stride, half, ahead);
}

// The shift pairs with StackBlurMultiplier to replace a division by (radius + 1) squared. Radius 2
// has divisor 9, whose highest set bit is bit 3, so the shift is 12.
uint32_t StackBlurShift(int32_t radius)
{
    // The shift makes the multiplier land in 257..512; it stops growing at 24.
    uint32_t divisor = static_cast<uint32_t>((radius + 1) * (radius + 1));
    uint32_t log2 = 0;
    while ((divisor >> (log2 + 1)) != 0)
        ++log2;
    return std::min<uint32_t>(log2 + 9, 24);
}

// Rounds up so that a flat area keeps its value. For radius 2 the result is 456: a flat 255 sums
// to 2295, and 2295 * 456 >> 12 is 255, whereas the rounded-down 455 would yield 254.
uint32_t StackBlurMultiplier(int32_t radius)
{
    uint64_t divisor = static_cast<uint64_t>(radius + 1) * (radius + 1);
    uint64_t scale = uint64_t { 1 } << StackBlurShift(radius);
    return static_cast<uint32_t>((scale + divisor - 1) / divisor);
}

namespace {

// One Stack Blur pass over `count` elements of `lanes` bytes each, element i read
// from in(i) and written to out(i). Every lane is independent.
template <typename In, typename Out>
void StackBlurLine(In in, Out out, int32_t count, int32_t lanes, int32_t radius, uint32_t mul, uint32_t shift,
    std::vector<uint8_t>& stack, std::vector<uint64_t>& sums)
{
    // The weights form a triangle that rises to radius + 1 at the centre and falls again, (radius
    // + 1) squared in total. For radius 1 they are 1, 2, 1.
    const int32_t div = 2 * radius + 1;
    // Adds up the weights 1 .. radius + 1 of the centre and everything before it. At position 0
    // all those entries equal the first element, which is thereby repeated beyond the start of the
    // line.
    const uint64_t sumFactor = static_cast<uint64_t>(radius + 2) * (radius + 1) / 2;
    // One buffer holds three blocks of `lanes` values: the weighted sum, the plain sum of entries
    // after the centre, and the plain sum of the centre with those before it. The caller must size
    // it for 3 * lanes, and stack for div * lanes.
    uint64_t* sum = sums.data();
    uint64_t* inSum = sum + lanes;
    uint64_t* outSum = inSum + lanes;
    const uint8_t* first = in(0);
    for (int32_t l = 0; l < lanes; ++l) {
        outSum[l] = static_cast<uint64_t>(radius + 1) * first[l];
        sum[l] = sumFactor * first[l];
        inSum[l] = 0;
    }
    auto entry = [&](int32_t i) { return stack.data() + static_cast<size_t>(i) * lanes; };
    for (int32_t i = 0; i <= radius; ++i)
        std::memcpy(entry(i), first, lanes);
    for (int32_t i = 1; i <= radius; ++i) {
        // Beyond the end the last element is repeated, which also covers lines shorter than the
        // radius.
        const uint8_t* p = in(std::min(i, count - 1));
        std::memcpy(entry(i + radius), p, lanes);
        for (int32_t l = 0; l < lanes; ++l) {
            sum[l] += static_cast<uint64_t>(p[l]) * (radius + 1 - i);
            inSum[l] += p[l];
        }
    }
    // The stack is used as a ring: inPos marks the oldest entry, which the next element replaces,
    // and outPos the entry that becomes the next centre.
    int32_t inPos = 0;
    int32_t outPos = radius + 1;
    for (int32_t x = 0; x < count; ++x) {
        uint8_t* o = out(x);
        for (int32_t l = 0; l < lanes; ++l)
            o[l] = static_cast<uint8_t>((sum[l] * mul) >> shift);
        uint8_t* e = entry(inPos);
        // For all but the last x this element lies after x, so it is still unmodified when input
        // and output are the same memory. At the last x it may be overwritten already, but no
        // further output depends on it.
        const uint8_t* p = in(std::min(x + radius + 1, count - 1));
        // Moving on by one lowers each weight up to the centre by 1 and raises each later one by
        // 1, which is what the two running sums do at once. For 10, 20, 30 with radius 1 the sum
        // goes from 50 to 50 - 20 + (20 + 30) = 80, which equals 10 + 2 * 20 + 30.
        for (int32_t l = 0; l < lanes; ++l) {
            sum[l] -= outSum[l];
            outSum[l] -= e[l];
            e[l] = p[l];
            inSum[l] += p[l];
            sum[l] += inSum[l];
        }
        inPos = inPos + 1 == div ? 0 : inPos + 1;
        // The new centre changes sides, so that the next step starts lowering its weight.
        const uint8_t* q = entry(outPos);
        for (int32_t l = 0; l < lanes; ++l) {
            outSum[l] += q[l];
            inSum[l] -= q[l];
        }
        outPos = outPos + 1 == div ? 0 : outPos + 1;
    }
}

} // namespace

// The horizontal pass writes into the destination and the vertical pass then works there in place,
// so their order is fixed. With a radius below 1 nothing is written, not even a copy of the
// source.
void StackBlurRgb(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height, int32_t dstStride,
    int32_t srcStride, int32_t radius)
{
    if (radius < 1 || width < 1 || height < 1)
        return;
    radius = std::min(radius, kStackBlurMaxRadius);
    const uint32_t mul = StackBlurMultiplier(radius);
    const uint32_t shift = StackBlurShift(radius);
    const int32_t div = 2 * radius + 1;
    {
        std::vector<uint8_t> stack(static_cast<size_t>(div) * 3);
        std::vector<uint64_t> sums(9);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* in = source + static_cast<size_t>(y) * srcStride;
            uint8_t* out = destination + static_cast<size_t>(y) * dstStride;
            StackBlurLine([&](int32_t i) { return in + i * 3; }, [&](int32_t i) { return out + i * 3; }, width, 3,
                radius, mul, shift, stack, sums);
        }
    }
    // The vertical pass runs every column at once, row by row, for the cache.
    const int32_t lanes = width * 3;
    // Each stack entry is a whole row here, so memory grows with radius times width: radius 10 at
    // 1000 pixels needs 21 * 3000 bytes.
    std::vector<uint8_t> stack(static_cast<size_t>(div) * lanes);
    std::vector<uint64_t> sums(static_cast<size_t>(lanes) * 3);
    auto row = [&](int32_t y) { return destination + static_cast<size_t>(y) * dstStride; };
    StackBlurLine(row, row, height, lanes, radius, mul, shift, stack, sums);
}

// The sign of fill selects the mode. A negative value paints the margin with its low byte, so -1
// gives 255 and -256 gives 0; zero or more repeats the nearest edge pixel and the value itself is
// ignored.
void PadImageBorder(const uint8_t* source, int32_t width, int32_t height, int32_t srcStride, uint8_t* destination,
    int32_t paddedWidth, int32_t paddedHeight, int32_t dstStride, int32_t top, int32_t left, int32_t channels,
    int32_t fill)
{
    if (width < 1 || height < 1)
        return;
    // The right margin is whatever the padded width leaves over. Destination rows need room for at
    // least left + width pixels, since those are written in any case.
    const int32_t right = std::max(paddedWidth - width - left, 0);
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    const uint8_t fillByte = static_cast<uint8_t>(fill & 0xff);
    for (int32_t dy = 0; dy < paddedHeight; ++dy) {
        uint8_t* out = destination + static_cast<size_t>(dy) * dstStride;
        int32_t sy = dy - top;
        bool marginRow = sy < 0 || sy >= height;
        if (marginRow && fill < 0) {
            std::memset(out, fillByte, static_cast<size_t>(left + width + right) * channels);
            continue;
        }
        // Margin rows that get here take the first or last source row, so the corners are filled
        // with the corner pixels.
        const uint8_t* in = source + static_cast<size_t>(std::clamp(sy, 0, height - 1)) * srcStride;
        for (int32_t x = 0; x < left; ++x)
            for (int32_t c = 0; c < channels; ++c)
                out[x * channels + c] = fill < 0 ? fillByte : in[c];
        std::memcpy(out + static_cast<size_t>(left) * channels, in, rowBytes);
        uint8_t* tail = out + static_cast<size_t>(left + width) * channels;
        const uint8_t* last = in + rowBytes - channels;
        for (int32_t x = 0; x < right; ++x)
            for (int32_t c = 0; c < channels; ++c)
                tail[x * channels + c] = fill < 0 ? fillByte : last[c];
    }
}

// The two unnamed parameters are not consulted, so the caller must choose a rectangle that lies
// inside the source.
void CropImageBorder(const uint8_t* source, int32_t, int32_t, int32_t srcStride, uint8_t* destination, int32_t width,
    int32_t height, int32_t dstStride, int32_t top, int32_t left, int32_t channels)
{
    for (int32_t y = 0; y < height; ++y)
        std::memmove(destination + static_cast<size_t>(y) * dstStride,
            source + static_cast<size_t>(y + top) * srcStride + static_cast<size_t>(left) * channels,
            static_cast<size_t>(width) * channels);
}

namespace {

// Holds precomputed Gaussian weights, indexed by sample distance and by the difference of two byte
// values. Both indexes must stay within 0..255, which is why BilateralFilter limits its radii to
// 255. With a sigma of 10, entry 10 is about 0.61 and entry 20 about 0.14.
struct GaussTables {
    double spatial[256];
    double range[256];
    GaussTables(double spatialSigma, double rangeSigma)
    {
        for (int i = 0; i < 256; ++i) {
            spatial[i] = std::exp(-0.5 * (i / spatialSigma) * (i / spatialSigma));
            range[i] = std::exp(-0.5 * (i / rangeSigma) * (i / rangeSigma));
        }
    }
};

// One bilateral pass along a line of samples `step` bytes apart: out at s is the
// weighted mean over s - radius .. s + radius - 1.
void BilateralLine(
    const uint8_t* in, uint8_t* out, ptrdiff_t step, int32_t from, int32_t to, int32_t radius, const GaussTables& g)
{
    for (int32_t s = from; s < to; ++s) {
        int32_t centre = in[s * step];
        double weights = 0;
        double values = 0;
        // The window leaves out its upper end: radius 2 at s = 10 reads samples 8 to 11. The line
        // must have readable samples for this on both sides of from .. to.
        for (int32_t t = s - radius; t < s + radius; ++t) {
            int32_t v = in[t * step];
            // A neighbour counts less the further away it is and the more its value differs, so
            // strong edges are hardly smeared.
            double w = g.spatial[std::abs(t - s)] * g.range[std::abs(v - centre)];
            weights += w;
            values += w * v;
        }
        // If the weights add up to zero or to NaN, as a sigma of 0 causes through 0 / 0 in entry
        // 0, the comparison fails and the sample stays as it was.
        out[s * step] = weights > 0 ? static_cast<uint8_t>(values / weights) : static_cast<uint8_t>(centre);
    }
}

} // namespace

// Pads the picture, filters rows into work, filters columns into output and crops the margin away.
// Other channel counts than 1 and 3 return false; an empty picture returns true with nothing
// written. Source and destination share one stride.
bool BilateralFilter(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t stride,
    int32_t channels, int32_t verticalRadius, int32_t horizontalRadius, double spatialSigma, double rangeSigma)
{
    if (channels != 1 && channels != 3)
        return false;
    if (width < 1 || height < 1)
        return true;
    verticalRadius = std::clamp(verticalRadius, 0, 255);
    horizontalRadius = std::clamp(horizontalRadius, 0, 255);
    // Both passes use the same padded layout, so the margin has to cover the larger radius.
    const int32_t margin = std::max(verticalRadius, horizontalRadius);
    const int32_t paddedW = width + 2 * margin;
    const int32_t paddedH = height + 2 * margin;
    const int32_t paddedStride = paddedW * channels;
    const size_t bytes = static_cast<size_t>(paddedStride) * paddedH;
    std::vector<uint8_t> padded(bytes), output(bytes), work(bytes);
    // The fill of -1 surrounds the picture with 255, so bright pixels near the edge blend with the
    // margin more than dark ones do.
    PadImageBorder(
        source, width, height, stride, padded.data(), paddedW, paddedH, paddedStride, margin, margin, channels, -1);
    const GaussTables tables(spatialSigma, rangeSigma);
    // Only the columns and rows that survive the crop are computed; the rest of
    // the passes' results is never read.
    const int32_t hr = horizontalRadius;
    const int32_t vr = verticalRadius;
    // Margin rows are processed too, because the vertical pass reads up to vr rows above and below
    // the picture.
    for (int32_t y = 0; y < paddedH; ++y) {
        const uint8_t* in = padded.data() + static_cast<size_t>(y) * paddedStride;
        uint8_t* out = work.data() + static_cast<size_t>(y) * paddedStride;
        for (int32_t c = 0; c < channels; ++c) {
            if (hr == 0) {
                for (int32_t s = margin; s < margin + width; ++s)
                    out[s * channels + c] = in[s * channels + c];
            } else {
                BilateralLine(in + c, out + c, channels, margin, margin + width, hr, tables);
            }
        }
    }
    // The vertical pass walks output rows so it reads whole rows of the work buffer;
    // every sample is still summed in the same order.
    for (int32_t y = margin; y < margin + height; ++y) {
        uint8_t* out = output.data() + static_cast<size_t>(y) * paddedStride;
        // The index counts bytes, so each channel is weighted by its own differences, independent
        // of the others.
        for (int32_t i = margin * channels; i < (margin + width) * channels; ++i) {
            const uint8_t* in = work.data() + i;
            if (vr == 0) {
                out[i] = in[static_cast<size_t>(y) * paddedStride];
                continue;
            }
            const int32_t centre = in[static_cast<size_t>(y) * paddedStride];
            double weights = 0;
            double values = 0;
            for (int32_t t = y - vr; t < y + vr; ++t) {
                const int32_t v = in[static_cast<size_t>(t) * paddedStride];
                const double w = tables.spatial[std::abs(t - y)] * tables.range[std::abs(v - centre)];
                weights += w;
                values += w * v;
            }
            out[i] = weights > 0 ? static_cast<uint8_t>(values / weights) : static_cast<uint8_t>(centre);
        }
    }
    CropImageBorder(
        output.data(), paddedW, paddedH, paddedStride, destination, width, height, stride, margin, margin, channels);
    return true;
}

// Works on packed rows and stores the result as Cr, Cb, Y. The luma weights 77, 150 and 29 add up
// to 256, so white stays 255. Pure red gives Y 76, Cb 85 and Cr 255. Each pixel is read completely
// before it is written, so converting in place works.
void RgbToYcc(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height)
{
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        int32_t r = source[i * 3], g = source[i * 3 + 1], b = source[i * 3 + 2];
        int32_t y = ClampByte((77 * r + 150 * g + 29 * b) >> 8);
        int32_t cb = ClampByte(((128 * b - 43 * r - 84 * g) >> 8) + 128);
        int32_t cr = ClampByte(((128 * r - 107 * g - 21 * b) >> 8) + 128);
        destination[i * 3 + 2] = static_cast<uint8_t>(y);
        destination[i * 3 + 1] = static_cast<uint8_t>(cb);
        destination[i * 3 + 0] = static_cast<uint8_t>(cr);
    }
}

// Expects the Cr, Cb, Y order of RgbToYcc. The constants remove the chroma offset of 128 in one
// go: 46080 is 360 * 128, 34816 is (88 + 184) * 128 and 58240 is 455 * 128. Y 76, Cb 85, Cr 255
// returns 254, 0, 0, so a round trip is close but not exact.
void YccToRgb(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height)
{
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
        int32_t cr = source[i * 3], cb = source[i * 3 + 1], y = source[i * 3 + 2];
        destination[i * 3 + 0] = static_cast<uint8_t>(ClampByte((256 * y + 360 * cr - 46080) >> 8));
        destination[i * 3 + 1] = static_cast<uint8_t>(ClampByte((256 * y - 88 * cb - 184 * cr + 34816) >> 8));
        destination[i * 3 + 2] = static_cast<uint8_t>(ClampByte((256 * y + 455 * cb - 58240) >> 8));
    }
}

// The weights add up to 220, not 256, which maps black to 16 and white to 235. No clamp is needed
// as the result cannot leave that range.
void RgbToGray(
    const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t srcStride, int32_t dstStride)
{
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<size_t>(y) * srcStride;
        uint8_t* out = destination + static_cast<size_t>(y) * dstStride;
        for (int32_t x = 0; x < width; ++x)
            out[x]
                = static_cast<uint8_t>(((66 * in[x * 3] + 129 * in[x * 3 + 1] + 25 * in[x * 3 + 2] + 128) >> 8) + 16);
    }
}

// Repeats the grey value in all three channels without stretching it, so the 16 that RgbToGray
// gives for black remains 16.
void GrayToRgb(
    const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t srcStride, int32_t dstStride)
{
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + static_cast<size_t>(y) * srcStride;
        uint8_t* out = destination + static_cast<size_t>(y) * dstStride;
        for (int32_t x = 0; x < width; ++x)
            out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = in[x];
    }
}

// The size is taken from the source. The two Ycc conversions receive no stride and so need packed
// rows in both images; an unknown kind changes nothing.
void ConvertColourSpace(const FilterImage& source, FilterImage& destination, int32_t kind)
{
    switch (kind) {
    case kRgbToYcc: RgbToYcc(source.pixels, destination.pixels, source.width, source.height); break;
    case kYccToRgb: YccToRgb(source.pixels, destination.pixels, source.width, source.height); break;
    case kRgbToGray:
        RgbToGray(source.pixels, destination.pixels, source.width, source.height, source.stride, destination.stride);
        break;
    case kGrayToRgb:
        GrayToRgb(source.pixels, destination.pixels, source.width, source.height, source.stride, destination.stride);
        break;
    default: break;
    }
}

void ConvertColourSpacePixels(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int32_t kind,
    int32_t colourStride, int32_t greyStride)
{
    // A stride of 0 stands for rows rounded up to a multiple of 4 bytes: at width 5 that is 16 for
    // colour and 8 for grey. The Ycc conversions ignore both strides.
    if (colourStride == 0)
        colourStride = (width * 3 + 3) & ~3;
    if (greyStride == 0)
        greyStride = (width + 3) & ~3;
    switch (kind) {
    case kRgbToYcc: RgbToYcc(source, destination, width, height); break;
    case kYccToRgb: YccToRgb(source, destination, width, height); break;
    case kRgbToGray: RgbToGray(source, destination, width, height, colourStride, greyStride); break;
    case kGrayToRgb: GrayToRgb(source, destination, width, height, greyStride, colourStride); break;
    default: break;
    }
}

void ScaleBrightness(const FilterImage& source, FilterImage& destination, float factor)
{
    if (source.channels != destination.channels || source.width != destination.width
        || source.height != destination.height || !source.pixels || !destination.pixels)
        return;
    // The factor becomes fixed point with 8 fraction bits: 1.5 turns into 384, which takes 100 to
    // 150, while 200 gives 76800, beyond 65535, and is held at 255. Negative products become 0.
    const int32_t k = static_cast<int32_t>(factor * 256);
    const int32_t rowBytes = source.width * source.channels;
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (int32_t i = 0; i < rowBytes; ++i) {
            int32_t kv = k * in[i];
            out[i] = static_cast<uint8_t>(kv < 0 ? 0 : (kv < 65536 ? kv >> 8 : 255));
        }
    }
}

// The factor is a change added to the original, not a plain multiplier: 0 keeps the picture, and
// -1 turns everything into 128. With 0.5 the distance from 128 grows by half, so 200 becomes 236
// and 100 becomes 86. Unlike ScaleBrightness, it also requires equal strides.
void ScaleContrast(const FilterImage& source, FilterImage& destination, float factor)
{
    if (source.channels != destination.channels || source.width != destination.width
        || source.height != destination.height || source.stride != destination.stride || !source.pixels
        || !destination.pixels)
        return;
    const int32_t k = static_cast<int32_t>(factor * 256);
    const int32_t rowBytes = source.width * source.channels;
    for (int32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = destination.Row(y);
        for (int32_t i = 0; i < rowBytes; ++i)
            out[i] = static_cast<uint8_t>(ClampByte(in[i] + ((k * (in[i] - 128)) >> 8)));
    }
}

void CropImageAt(const FilterImage& source, FilterImage& destination, int32_t top, int32_t left)
{
    if (source.channels != destination.channels || !source.pixels || !destination.pixels)
        return;
    // The copy is cut to what the source can supply: from a source 100 wide, left = 80 yields 20
    // columns even if the destination has 50. The remaining destination pixels are not written.
    const int32_t rows = std::min(destination.height, source.height - top);
    const int32_t columns = std::min(destination.width, source.width - left);
    if (top < 0 || left < 0 || rows <= 0 || columns <= 0)
        return;
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(destination.Row(y), source.Row(y + top) + static_cast<size_t>(left) * source.channels,
            static_cast<size_t>(columns) * source.channels);
}

} // namespace camfilter
