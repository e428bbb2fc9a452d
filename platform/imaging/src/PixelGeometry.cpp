// Operations over 32-bit buffers that make an image of another size: crop, resize, quarter
// turns and flips, free rotation. Alpha is carried like a colour channel.

#include "PixelBands.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace imaging {

using namespace detail;

namespace {

// The code is optional: a caller that passes null for result can still tell failure by the empty
// image.
PixelImage Fail(int* result, int code)
{
    if (result)
        *result = code;
    return {};
}

// Takes ownership of the finished image and gives it back only if the work ran to the end and the
// last report is accepted. A callback that refuses at 100 percent therefore discards a complete
// picture.
PixelImage Done(PixelImage image, bool go, const Progress& progress, int* result)
{
    if (!go || !progress.Report(100))
        return Fail(result, LTERR_USER_ABORT);
    if (result)
        *result = LT_SUCCESS;
    return image;
}

// Taps of one destination sample along an axis: first source index and weights (sum 256).
struct Taps {
    int32_t first { 0 };
    std::vector<int32_t> weights;
};

// Box average when shrinking, bilinear when enlarging or keeping the size.
std::vector<Taps> MakeTaps(int32_t src, int32_t dst)
{
    std::vector<Taps> taps(static_cast<size_t>(dst));
    for (int32_t j = 0; j < dst; ++j) {
        Taps& t = taps[size_t(j)];
        if (dst < src) {
            // Neighbouring ranges meet without gap or overlap, so each source sample belongs to
            // one destination sample. From 10 to 4 the ranges are 0-1, 2-4, 5-6 and 7-9. The
            // 64-bit product keeps large sizes from overflowing.
            const int32_t a = int32_t(int64_t(j) * src / dst);
            const int32_t b = std::max(a + 1, int32_t(int64_t(j + 1) * src / dst));
            t.first = a;
            const int32_t n = b - a;
            t.weights.assign(size_t(n), 256 / n);
            // The first tap takes what the division left over, because Mix relies on a sum of 256:
            // three taps get 86, 85, 85.
            t.weights[0] += 256 - (256 / n) * n;
        } else {
            // Sample centres are aligned, hence the two halves. Enlarging 2 to 4 puts sample 1 at
            // 0.25, which gives weights 192 and 64, while sample 0 falls at -0.25 and is clamped
            // to the edge. At equal sizes pos is j itself and the pixel is copied.
            const double pos = std::clamp((j + 0.5) * src / dst - 0.5, 0.0, double(src - 1));
            const int32_t a = std::min(int32_t(pos), src - 1);
            const int32_t f = int32_t(std::lround((pos - a) * 256));
            t.first = a;
            // A single tap here keeps Mix from reading past the last source sample.
            if (f == 0 || a + 1 >= src)
                t.weights = { 256 };
            else
                t.weights = { 256 - f, f };
        }
    }
    return taps;
}

// Step is the distance in pixels between taps: 1 along a row, the row width down a column. With
// weights adding up to 256, a channel sum is at most 65280, so the rounded result fits a byte and
// cannot spill into its neighbour when the four are packed.
uint32_t Mix(const uint32_t* p, ptrdiff_t step, const Taps& t)
{
    uint32_t sum[4] {};
    for (size_t k = 0; k < t.weights.size(); ++k) {
        const uint32_t v = p[(t.first + ptrdiff_t(k)) * step];
        const uint32_t w = uint32_t(t.weights[k]);
        sum[0] += (v & 0xFF) * w, sum[1] += ((v >> 8) & 0xFF) * w, sum[2] += ((v >> 16) & 0xFF) * w;
        sum[3] += (v >> 24) * w;
    }
    return ((sum[3] + 128) >> 8) << 24 | ((sum[2] + 128) >> 8) << 16 | ((sum[1] + 128) >> 8) << 8 | ((sum[0] + 128) >> 8);
}

uint32_t Bilinear(const PixelBuffer& src, double x, double y, uint32_t fill)
{
    // Whole coordinates are pixel centres, so the picture reaches half a pixel beyond the first
    // and last. Points in that margin take the edge pixel after clamping and are not blended with
    // fill.
    if (x < -0.5 || y < -0.5 || x > src.width - 0.5 || y > src.height - 0.5)
        return fill;
    x = std::clamp(x, 0.0, double(src.width - 1));
    y = std::clamp(y, 0.0, double(src.height - 1));
    const int32_t x0 = int32_t(x), y0 = int32_t(y);
    // On the last column or row the second neighbour is the pixel itself, which avoids a read
    // outside the buffer.
    const int32_t x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
    const uint32_t fx = uint32_t(std::lround((x - x0) * 256)), fy = uint32_t(std::lround((y - y0) * 256));
    const uint32_t p[4] = { src.Row(y0)[x0], src.Row(y0)[x1], src.Row(y1)[x0], src.Row(y1)[x1] };
    // The four weights add up to 65536, so each channel sum fits 32 bits and the shift by 16 below
    // brings it back to 0..255.
    const uint32_t w[4] = { (256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy };
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        uint32_t s = 0;
        for (int32_t k = 0; k < 4; ++k)
            s += ((p[k] >> shift) & 0xFF) * w[k];
        out |= ((s + 32768) >> 16) << shift;
    }
    return out;
}

} // namespace

PixelImage Crop(const PixelBuffer& image, const RECT& area, const Progress& progress, int* result)
{
    if (!image.IsValid())
        return Fail(result, LTERR_INV_PARAMETER);
    const int32_t left = std::max<int32_t>(area.left, 0), right = std::min<int32_t>(area.right, image.width);
    const int32_t top = std::max<int32_t>(area.top, 0), bottom = std::min<int32_t>(area.bottom, image.height);
    // The area has already been cut to the picture, so a partial overlap gives a smaller image
    // than asked for; no overlap is an error.
    if (left >= right || top >= bottom)
        return Fail(result, LTERR_INV_PARAMETER);
    PixelImage out = PixelImage::Make(right - left, bottom - top);
    if (!out.pixels)
        return Fail(result, LTERR_NO_MEMORY);
    const PixelBuffer view = out.View();
    const bool go = ForEachIndex(out.height, out.width, progress, 0, 100,
        [&](int32_t y) { std::memcpy(view.Row(y), image.Row(top + y) + left, size_t(out.width) * 4); });
    return Done(std::move(out), go, progress, result);
}

PixelImage Resize(const PixelBuffer& image, int32_t width, int32_t height, const Progress& progress, int* result)
{
    if (!image.IsValid() || width <= 0 || height <= 0)
        return Fail(result, LTERR_INV_PARAMETER);
    PixelImage out = PixelImage::Make(width, height);
    // Holds the result of the horizontal pass: new width, old height. It counts against the pixel
    // limit separately from out, and a refusal by Make for either reason is reported as lack of
    // memory.
    PixelImage temp = PixelImage::Make(width, image.height);
    if (!out.pixels || !temp.pixels)
        return Fail(result, LTERR_NO_MEMORY);
    // Taps depend only on the position along one axis, so one set serves every row and the other
    // every column.
    const std::vector<Taps> across = MakeTaps(image.width, width), down = MakeTaps(image.height, height);
    const PixelBuffer mid = temp.View(), view = out.View();
    bool go = ForEachIndex(image.height, width, progress, 0, 50, [&](int32_t y) {
        const uint32_t* in = image.Row(y);
        uint32_t* row = mid.Row(y);
        for (int32_t x = 0; x < width; ++x)
            row[x] = Mix(in, 1, across[size_t(x)]);
    });
    // Must wait for the whole first pass, since a destination row may draw on several rows of mid.
    // It is skipped if the first pass was stopped.
    go = go && ForEachIndex(height, width, progress, 50, 100, [&](int32_t y) {
        uint32_t* row = view.Row(y);
        // Going down a column in steps of width relies on the rows of temp lying directly one
        // after another, as Make allocates them.
        for (int32_t x = 0; x < width; ++x)
            row[x] = Mix(mid.Row(0) + x, width, down[size_t(y)]);
    });
    return Done(std::move(out), go, progress, result);
}

PixelImage Turn(const PixelBuffer& image, QuarterTurn turn, const Progress& progress, int* result)
{
    if (!image.IsValid())
        return Fail(result, LTERR_INV_PARAMETER);
    // Only the quarter turns exchange width and height; the half turn and the flips keep them.
    const bool swap = turn == QuarterTurn::Clockwise90 || turn == QuarterTurn::Clockwise270;
    const int32_t w = swap ? image.height : image.width, h = swap ? image.width : image.height;
    PixelImage out = PixelImage::Make(w, h);
    if (!out.pixels)
        return Fail(result, LTERR_NO_MEMORY);
    const PixelBuffer view = out.View();
    const bool go = ForEachIndex(h, w, progress, 0, 100, [&](int32_t y) {
        uint32_t* row = view.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            // Works from the destination back to the source, so every output pixel is written
            // once. The starting values matter: a flip replaces just one of them.
            int32_t sx = x, sy = y;
            switch (turn) {
            // The top-left output pixel comes from the bottom-left of the source, and the source's
            // top-left pixel ends up at the top right.
            case QuarterTurn::Clockwise90: sx = y, sy = image.height - 1 - x; break;
            case QuarterTurn::Half: sx = image.width - 1 - x, sy = image.height - 1 - y; break;
            case QuarterTurn::Clockwise270: sx = image.width - 1 - y, sy = x; break;
            case QuarterTurn::FlipHorizontal: sx = image.width - 1 - x; break;
            case QuarterTurn::FlipVertical: sy = image.height - 1 - y; break;
            }
            row[x] = image.Row(sy)[sx];
        }
    });
    return Done(std::move(out), go, progress, result);
}

PixelImage RotateScaled(const PixelBuffer& image, double degrees, double scaleX, double scaleY, uint32_t fill,
    const Progress& progress, int* result)
{
    // Written as !(scale > 0) so that NaN is rejected too; a test for scale <= 0 would let it
    // through.
    if (!image.IsValid() || !std::isfinite(degrees) || !(scaleX > 0) || !(scaleY > 0))
        return Fail(result, LTERR_INV_PARAMETER);
    const double rad = degrees * std::acos(-1.0) / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    // The result keeps the source size: corners turned outside it are cut off, and places the
    // source does not reach get fill.
    PixelImage out = PixelImage::Make(image.width, image.height);
    if (!out.pixels)
        return Fail(result, LTERR_NO_MEMORY);
    const PixelBuffer view = out.View();
    const double cx = image.width / 2.0, cy = image.height / 2.0;
    const bool go = ForEachIndex(out.height, out.width * 4, progress, 0, 100, [&](int32_t y) {
        uint32_t* row = view.Row(y);
        for (int32_t x = 0; x < out.width; ++x) {
            // Back from the pixel centre: unscale, then turn back (clockwise with y down).
            const double qx = (x + 0.5 - cx) / scaleX, qy = (y + 0.5 - cy) / scaleY;
            // The inverse rotation. At 90 degrees a pixel one step right of the centre reads from
            // one step above it, so the top of the picture moves to the right.
            const double u = qx * c + qy * s, v = -qx * s + qy * c;
            // Taking off 0.5 returns to the centre-based coordinates Bilinear expects; at 0
            // degrees and scale 1 each pixel then reads exactly itself.
            row[x] = Bilinear(image, u + cx - 0.5, v + cy - 0.5, fill);
        }
    });
    return Done(std::move(out), go, progress, result);
}

} // namespace imaging
