/*
 * Copies, blends and tints rectangles of 32-bit pixels in plain memory. Each block routine first
 * cuts its rectangle down with Clip and then walks the rows that remain, so a block partly or
 * wholly outside a buffer is trimmed rather than refused. The two blends share the Blend template
 * and differ only in the weight they give a source pixel, while BlendPixel does the arithmetic for
 * one pixel.
 */
#include "imageview/overlay/PixelRoutines.h"

#include <algorithm>

namespace viewer {

namespace overlay {

namespace {

// The part of a w × h block at (dx, dy) / (sx, sy) that lies inside both buffers.
struct Span {
    int dx, dy, sx, sy, w, h;
};

// A start below zero moves the other buffer's start by the same amount, which keeps source and
// target pixels paired: dx -3, sx 0, w 10 become dx 0, sx 3, w 7. A size that falls below zero
// comes back as 0, so the callers' loops do nothing.
Span Clip(int tw, int th, int dx, int dy, int sw, int sh, int sx, int sy, int w, int h)
{
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min({ w, tw - dx, sw - sx });
    h = std::min({ h, th - dy, sh - sy });
    return { dx, dy, sx, sy, std::max(w, 0), std::max(h, 0) };
}

// The shift rounds down, also for negative differences: from 200 to 100 with k 128 gives 200 - 50
// = 150, and k 256 lands exactly on the source value.
int Channel(DWORD d, DWORD s, int shift, int k)
{
    const int dc = int((d >> shift) & 0xFF);
    const int sc = int((s >> shift) & 0xFF);
    return dc + ((k * (sc - dc)) >> 8);
}

template <typename Weight>
void Blend(PixelBuffer target, int dx, int dy, ConstPixelBuffer source, int sx, int sy, int w, int h, Weight weight)
{
    if (!target.pixels || !source.pixels)
        return;
    const Span s = Clip(target.width, target.height, dx, dy, source.width, source.height, sx, sy, w, h);
    for (int y = 0; y < s.h; ++y) {
        DWORD* out = target.pixels + size_t(s.dy + y) * size_t(target.stride) + s.dx;
        const DWORD* in = source.pixels + size_t(s.sy + y) * size_t(source.stride) + s.sx;
        for (int x = 0; x < s.w; ++x) {
            const int k = weight(in[x]);
            // A negative weight leaves the target pixel alone, alpha byte included; weight 0 still
            // rewrites it with alpha 0.
            if (k >= 0)
                out[x] = BlendPixel(out[x], in[x], k);
        }
    }
}

} // namespace

DWORD BlendPixel(DWORD d, DWORD s, int k)
{
    k = std::clamp(k, 0, 256);
    return DWORD(Channel(d, s, 16, k)) << 16 | DWORD(Channel(d, s, 8, k)) << 8 | DWORD(Channel(d, s, 0, k));
}

void PixelCopy(PixelBuffer target, int dx, int dy, ConstPixelBuffer source, int sx, int sy, int w, int h)
{
    if (!target.pixels || !source.pixels)
        return;
    const Span s = Clip(target.width, target.height, dx, dy, source.width, source.height, sx, sy, w, h);
    for (int y = 0; y < s.h; ++y)
        std::copy_n(source.pixels + size_t(s.sy + y) * size_t(source.stride) + s.sx, s.w,
            target.pixels + size_t(s.dy + y) * size_t(target.stride) + s.dx);
}

void PixelBlendOpacity(
    PixelBuffer target, int dx, int dy, ConstPixelBuffer source, int sx, int sy, int w, int h, int opacity)
{
    if (opacity <= 0)
        return;
    // Opacity as a 16.16 fraction: 179 gives 65536, so a pixel of alpha 255 weighs 255; opacity 90
    // gives 32950 and weight 128.
    const unsigned factor = unsigned(std::min(opacity, kFullOpacity)) * 65536u / kFullOpacity;
    Blend(target, dx, dy, source, sx, sy, w, h, [factor](DWORD pixel) {
        const unsigned a = factor * (pixel >> 24);
        return a > 0xFFFF ? int(a >> 16) : -1;
    });
}

void PixelBlendConstant(
    PixelBuffer target, int dx, int dy, ConstPixelBuffer source, int sx, int sy, int w, int h, int alpha)
{
    const int k = std::clamp(alpha, 0, 255);
    Blend(target, dx, dy, source, sx, sy, w, h, [k](DWORD) { return k; });
}

void PixelTint(PixelBuffer target, int dx, int dy, int w, int h, COLORREF colour, int amount)
{
    if (!target.pixels)
        return;
    const int k = std::clamp(amount, 0, 256);
    // COLORREF is 0x00BBGGRR; the pixels are 0xAARRGGBB.
    const int tint[3] = { int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF) };
    // The target stands in as its own source, so Clip only cuts the block to the buffer.
    const Span s = Clip(target.width, target.height, dx, dy, target.width, target.height, dx, dy, w, h);
    for (int y = 0; y < s.h; ++y) {
        DWORD* out = target.pixels + size_t(s.dy + y) * size_t(target.stride) + s.dx;
        for (int x = 0; x < s.w; ++x) {
            const DWORD d = out[x];
            DWORD result = 0;
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const int dc = int((d >> shift) & 0xFF);
                // Division truncates toward zero, unlike the shift in Channel: a difference of -1
                // at k 1 gives 0 here but -1 there.
                result |= DWORD(dc + k * (tint[c] - dc) / 256) << shift;
            }
            out[x] = result;
        }
    }
}

} // namespace overlay

} // namespace viewer
