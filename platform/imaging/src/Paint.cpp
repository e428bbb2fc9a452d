/*
 * Draws bitmaps onto Windows device contexts and converts them to and from device-dependent
 * bitmaps. A paint first narrows the target to pixels whose source may be read, then works out
 * source positions and weights for each axis, resamples into a 32-bit buffer and hands that to
 * GDI. Samplers hide orientation, byte order and palettes from the resampling. The paint mode is
 * shared by the whole process and chooses smoothing and alpha blending; each paint reads it once.
 * Conversion to a device bitmap is itself a paint under a temporarily changed mode, while the way
 * back reads the pixels straight into a new 24-bit bitmap.
 */
#include "ltdis.h"

#include "gdi/DibInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace {

std::atomic<uint32_t> g_paintMode { PAINT_RESIZE_NORMAL };

// Where upright pixel (x, y) is stored, for each view perspective.
struct Sampler {
    // Borrowed: the bitmap and its data must outlive the sampler.
    const LTBITMAP* b;
    int view;
    // Byte offsets of red, green and blue within a stored pixel, then the bytes per pixel.
    // ORDER_RGB puts red at 0 and blue at 2; any other order is read as BGR.
    int ro, go, bo, bpp;

    explicit Sampler(const LTBITMAP* bitmap)
        : b(bitmap)
        , view(bitmap->ViewPerspective < 1 || bitmap->ViewPerspective > 8 ? TOP_LEFT : bitmap->ViewPerspective)
        , ro(bitmap->Order == ORDER_RGB ? 0 : 2)
        , go(1)
        , bo(bitmap->Order == ORDER_RGB ? 2 : 0)
        , bpp(bitmap->BitsPerPixel / 8)
    {
    }

    // BGRA with straight alpha.
    uint32_t At(int32_t x, int32_t y) const
    {
        // These are the stored sizes. In the four views that swap the axes, x runs below h and y
        // below w. With RIGHT_TOP and 4 by 3 stored pixels, the upright picture is 3 by 4: its (0,
        // 0) is read from column 0, row 2, and its (2, 3) from column 3, row 0.
        const int32_t w = b->Width, h = b->Height;
        int32_t sx = x, sy = y;
        switch (view) {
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
        case RIGHT_TOP:
            sx = y;
            sy = h - 1 - x;
            break;
        case RIGHT_BOTTOM:
            sx = w - 1 - y;
            sy = h - 1 - x;
            break;
        case LEFT_BOTTOM:
            sx = w - 1 - y;
            sy = x;
            break;
        default: break;
        }
        // Widened to size_t before multiplying, so offsets into large pictures do not overflow 32
        // bits.
        const uint8_t* p = b->Data + size_t(b->BytesPerLine) * sy + size_t(sx) * bpp;
        // One byte per pixel without a palette is grey: multiplying by 0x010101 copies it into all
        // three colours, so 0x80 becomes 0x808080.
        if (bpp == 1) {
            if (b->Palette.empty())
                return 0xFF000000u | p[0] * 0x010101u;
            // An index beyond the palette takes the last entry instead of reading past the end.
            const LTRGBQUAD& q = b->Palette[std::min<size_t>(p[0], b->Palette.size() - 1)];
            return 0xFF000000u | uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue;
        }
        const uint32_t a = bpp == 4 ? p[3] : 255;
        return a << 24 | uint32_t(p[ro]) << 16 | uint32_t(p[go]) << 8 | p[bo];
    }
};

// The common case of Sampler: an upright picture of 3 or 4 bytes a pixel, read without the
// per-pixel turn of the general one.
struct UprightSampler {
    const LTBITMAP* b;
    int ro, bo, bpp;

    explicit UprightSampler(const Sampler& general)
        : b(general.b)
        , ro(general.ro)
        , bo(general.bo)
        , bpp(general.bpp)
    {
    }

    // Must hold before an UprightSampler is built, because its At neither turns coordinates nor
    // looks at a palette. Both samplers give the same value for such a bitmap.
    static bool Fits(const Sampler& general) { return general.view == TOP_LEFT && general.bpp >= 3; }

    uint32_t At(int32_t x, int32_t y) const
    {
        const uint8_t* p = b->Data + size_t(b->BytesPerLine) * y + size_t(x) * bpp;
        const uint32_t a = bpp == 4 ? p[3] : 255;
        return a << 24 | uint32_t(p[ro]) << 16 | uint32_t(p[1]) << 8 | p[bo];
    }
};

// Source taps of one output position along one axis.
struct Taps {
    // weights[k] belongs to source position first + k. AxisTaps stores at least one weight, and
    // together they come to 1 apart from rounding.
    int32_t first { 0 };
    std::vector<float> weights;
};

// Maps output positions [0, outCount) of a span of outSize onto source span [srcStart,
// srcStart + srcSize), sampling only inside [lo, hi).
std::vector<Taps> AxisTaps(int32_t outOffset, int32_t outCount, int32_t outSize, int32_t srcStart, int32_t srcSize,
    int32_t lo, int32_t hi, bool smooth)
{
    std::vector<Taps> taps(static_cast<size_t>(outCount));
    // Above 1 the picture shrinks. The caller must ensure that outSize is positive and lo is below
    // hi, or the division and the clamps below have no meaning.
    const double scale = double(srcSize) / outSize;
    for (int32_t i = 0; i < outCount; ++i) {
        const int32_t o = outOffset + i;
        Taps& t = taps[size_t(i)];
        if (!smooth) {
            // Takes the source pixel under the centre of the output pixel. From 4 pixels to 2 the
            // scale is 2, so outputs 0 and 1 read pixels 1 and 3.
            t.first = std::clamp(srcStart + int32_t(std::floor((o + 0.5) * scale)), lo, hi - 1);
            t.weights = { 1.0f };
        } else if (scale > 1.0) {
            // Shrinking averages all source pixels under the output pixel, weighted by overlap.
            // From 5 pixels to 2, output 0 covers 0 to 2.5: overlaps 1, 1 and 0.5 become weights
            // 0.4, 0.4 and 0.2.
            const double a = srcStart + o * scale, e = srcStart + (o + 1) * scale;
            const int32_t x0 = std::clamp(int32_t(std::floor(a)), lo, hi - 1);
            // The lower bound x0 + 1 keeps at least one tap; it cannot pass hi because x0 is at
            // most hi - 1.
            const int32_t x1 = std::clamp(int32_t(std::ceil(e)), x0 + 1, hi);
            t.first = x0;
            double sum = 0;
            for (int32_t x = x0; x < x1; ++x) {
                // Clamping to [lo, hi) can leave a pixel with no overlap or a negative one. The
                // tiny minimum keeps every weight positive and the sum fit to divide by.
                const double wgt = std::min<double>(x + 1, e) - std::max<double>(x, a);
                t.weights.push_back(float(std::max(wgt, 1e-6)));
                sum += std::max(wgt, 1e-6);
            }
            for (float& w : t.weights)
                w = float(w / sum);
        } else {
            // Enlarging mixes the two nearest pixel centres; the last 0.5 moves from pixel edges
            // to centres. From 2 pixels to 4, output 1 gives c = 0.25, so pixels 0 and 1 weigh
            // 0.75 and 0.25.
            const double c = srcStart + (o + 0.5) * scale - 0.5;
            const int32_t x0 = int32_t(std::floor(c));
            const float f = float(c - x0);
            // At the border both neighbours clamp to the same pixel, which then becomes a single
            // tap of full weight.
            const int32_t a = std::clamp(x0, lo, hi - 1), b = std::clamp(x0 + 1, lo, hi - 1);
            t.first = a;
            if (b == a)
                t.weights = { 1.0f };
            else
                t.weights = { 1.0f - f, f };
        }
    }
    return taps;
}

// Shrinks r in place and tells whether anything is left. A null rectangle means no limit; right
// and bottom are exclusive, so rectangles that only touch do not overlap.
bool Intersect(RECT& r, const RECT* with)
{
    if (with) {
        r.left = std::max(r.left, with->left);
        r.top = std::max(r.top, with->top);
        r.right = std::min(r.right, with->right);
        r.bottom = std::min(r.bottom, with->bottom);
    }
    return r.left < r.right && r.top < r.bottom;
}

// First and one-past-last output positions whose source centre lies inside [lo, hi).
void OutputRange(
    int32_t outSize, int32_t srcStart, int32_t srcSize, int32_t lo, int32_t hi, int32_t* first, int32_t* last)
{
    // With 8 source pixels on 4 outputs and a readable range of 2 to 6, first is 1 and last is 3:
    // outputs 1 and 2 have centres 3 and 5. When no centre lies inside, first is not below last,
    // and the caller's Intersect rejects the range.
    const double scale = double(srcSize) / outSize;
    // centre(o) = srcStart + (o + 0.5) * scale; keep lo <= centre < hi.
    *first = std::max(0, int32_t(std::ceil((lo - srcStart) / scale - 0.5)));
    *last = std::min(outSize, int32_t(std::ceil((hi - srcStart) / scale - 0.5)));
}

// Fills ow x oh output pixels from the taps; one body for every kind of sampler, so the
// arithmetic is the same whichever reads the source.
template <class S>
void Resample(const S& sampler, const std::vector<Taps>& cols, const std::vector<Taps>& rows, bool blend, int32_t ow,
    int32_t oh, uint32_t* pixels)
{
#pragma omp parallel for schedule(static) if (int64_t(ow) * oh > (1 << 16))
    for (int32_t y = 0; y < oh; ++y) {
        const Taps& ry = rows[size_t(y)];
        // Each row writes only its own line and merely reads the taps and the sampler, so rows can
        // run on several threads in any order.
        uint32_t* line = pixels + size_t(y) * ow;
        for (int32_t x = 0; x < ow; ++x) {
            const Taps& cx = cols[size_t(x)];
            uint32_t p;
            // A single tap on both axes is copied exactly, without a trip through floats. Painting
            // without smoothing always takes this path.
            if (ry.weights.size() == 1 && cx.weights.size() == 1) {
                p = sampler.At(cx.first, ry.first);
            } else {
                float acc[4] = { 0, 0, 0, 0 };
                for (size_t j = 0; j < ry.weights.size(); ++j)
                    for (size_t i = 0; i < cx.weights.size(); ++i) {
                        const uint32_t q = sampler.At(cx.first + int32_t(i), ry.first + int32_t(j));
                        const float w = ry.weights[j] * cx.weights[i];
                        // Weigh colours by alpha so transparent pixels do not bleed their colour.
                        const float a = float(q >> 24) * w;
                        acc[0] += float(q & 0xFF) * a;
                        acc[1] += float((q >> 8) & 0xFF) * a;
                        acc[2] += float((q >> 16) & 0xFF) * a;
                        acc[3] += a;
                    }
                const float a = acc[3];
                // Divides the alpha-weighted sums by the total alpha to get straight colour back.
                // Half opaque red and half transparent blue give pure red with alpha 128, not
                // purple. A fully transparent result gets colour 0, which avoids dividing by zero.
                auto ch = [a](float v) { return a > 0 ? uint32_t(std::clamp(v / a + 0.5f, 0.0f, 255.0f)) : 0u; };
                p = uint32_t(std::clamp(a + 0.5f, 0.0f, 255.0f)) << 24 | ch(acc[2]) << 16 | ch(acc[1]) << 8
                    | ch(acc[0]);
            }
            if (blend) {
                // AlphaBlend expects colours already multiplied by alpha. Adding 127 rounds to
                // nearest: colour 200 at alpha 128 becomes 100.
                const uint32_t a = p >> 24;
                auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
                p = a << 24 | pm((p >> 16) & 0xFF) << 16 | pm((p >> 8) & 0xFF) << 8 | pm(p & 0xFF);
            } else {
                p |= 0xFF000000u;
            }
            line[x] = p;
        }
    }
}

} // namespace

uint32_t LtGetPaintMode()
{
    return g_paintMode.load();
}

uint32_t LtSetPaintMode(uint32_t mask, uint32_t value)
{
    // Replaces only the bits in mask and returns the whole previous mode. If another thread
    // changes the mode in between, the exchange reloads old and tries again, so neither change is
    // lost. Mode 0x12 with mask 0x0F and value 0x05 becomes 0x15.
    uint32_t old = g_paintMode.load();
    while (!g_paintMode.compare_exchange_weak(old, (old & ~mask) | (value & mask))) { }
    return old;
}

HPALETTE LtCreatePaintPalette(HDC, const LTBITMAP*)
{
    return nullptr;
}

int LtPaintBitmap(HDC hdc, const LTBITMAP* bitmap, const RECT* src, const RECT* srcClip, const RECT* dst,
    const RECT* dstClip, DWORD rop)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    // Only a plain copy can be painted; other raster operations are refused.
    if (!hdc || rop != SRCCOPY)
        return LTERR_INV_PARAMETER;
    const int32_t pw = LtDisplayWidth(bitmap), ph = LtDisplayHeight(bitmap);
    const RECT s = src ? *src : RECT { 0, 0, pw, ph };
    // Without a destination the source is painted unscaled at the origin of the device context.
    const RECT d = dst ? *dst : RECT { 0, 0, s.right - s.left, s.bottom - s.top };
    const int32_t sw = s.right - s.left, sh = s.bottom - s.top;
    const int32_t dw = d.right - d.left, dh = d.bottom - d.top;
    // Empty and mirrored rectangles are refused here, which also keeps the scale divisions further
    // down away from zero.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return LTERR_INV_PARAMETER;

    // Source pixels that may be read: the picture, the source rectangle and the source clip.
    RECT readable { 0, 0, pw, ph };
    // Having nothing to paint is not an error.
    if (!Intersect(readable, &s) || !Intersect(readable, srcClip))
        return LT_SUCCESS;
    // Device pixels to write.
    RECT out = d;
    if (!Intersect(out, dstClip))
        return LT_SUCCESS;
    int32_t x0, x1, y0, y1;
    // Output whose source centre falls outside the readable part is left untouched on the device.
    // A source rectangle 20 wide over a picture 10 wide, painted 20 wide, writes only the first 10
    // columns.
    OutputRange(dw, s.left, sw, readable.left, readable.right, &x0, &x1);
    OutputRange(dh, s.top, sh, readable.top, readable.bottom, &y0, &y1);
    const RECT mapped { d.left + x0, d.top + y0, d.left + x1, d.top + y1 };
    if (!Intersect(out, &mapped))
        return LT_SUCCESS;

    const uint32_t mode = g_paintMode.load();
    const bool smooth = (mode & PAINT_RESIZE_MASK) == PAINT_RESIZE_RESAMPLE;
    const bool blend = (mode & PAINT_ALPHA_BLEND) && bitmap->BitsPerPixel == 32;
    const int32_t ow = out.right - out.left, oh = out.bottom - out.top;
    // Offsets are taken from the full destination and the scale from its full size, so a clipped
    // repaint chooses the same source positions as a full one.
    const auto cols = AxisTaps(out.left - d.left, ow, dw, s.left, sw, readable.left, readable.right, smooth);
    const auto rows = AxisTaps(out.top - d.top, oh, dh, s.top, sh, readable.top, readable.bottom, smooth);

    BITMAPINFO info = gdi::TopDownDibInfo(ow, oh);

    std::unique_ptr<uint32_t[]> own;
    uint32_t* pixels = nullptr;
    HDC memDC = nullptr;
    HBITMAP section = nullptr;
    HGDIOBJ old = nullptr;
    // AlphaBlend reads from a device context, so blending draws into a DIB section selected into a
    // memory one. The opaque path needs only an ordinary array for StretchDIBits.
    if (blend) {
        memDC = CreateCompatibleDC(hdc);
        void* bits = nullptr;
        section = memDC ? CreateDIBSection(memDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        if (!section) {
            if (memDC)
                DeleteDC(memDC);
            return LTERR_NO_MEMORY;
        }
        old = SelectObject(memDC, section);
        pixels = static_cast<uint32_t*>(bits);
    } else {
        // Every pixel is written below: no need to clear them first.
        own.reset(new uint32_t[size_t(ow) * size_t(oh)]);
        pixels = own.get();
    }

    const Sampler sampler(bitmap);
    if (UprightSampler::Fits(sampler))
        Resample(UprightSampler(sampler), cols, rows, blend, ow, oh, pixels);
    else
        Resample(sampler, cols, rows, blend, ow, oh, pixels);

    int result = LT_SUCCESS;
    if (blend) {
        const BLENDFUNCTION bf { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
        if (!AlphaBlend(hdc, out.left, out.top, ow, oh, memDC, 0, 0, ow, oh, bf))
            result = LTERR_FAILURE;
        // The section must be deselected before it can be deleted, and its pixels must not be used
        // afterwards.
        SelectObject(memDC, old);
        DeleteObject(section);
        DeleteDC(memDC);
    } else if (StretchDIBits(hdc, out.left, out.top, ow, oh, 0, 0, ow, oh, pixels, &info, DIB_RGB_COLORS, SRCCOPY)
        <= 0) {
        result = LTERR_FAILURE;
    }
    return result;
}

HBITMAP LtConvertToDDB(HDC hdc, const LTBITMAP* bitmap)
{
    if (!LtIsAllocated(bitmap))
        return nullptr;
    const int32_t w = LtDisplayWidth(bitmap), h = LtDisplayHeight(bitmap);
    HDC screen = hdc ? hdc : CreateCompatibleDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, w, h);
    HDC mem = ddb ? CreateCompatibleDC(screen) : nullptr;
    if (mem) {
        HGDIOBJ old = SelectObject(mem, ddb);
        // Painted unblended and unscaled, since the new bitmap has no background worth blending
        // with. The returned mode is put back under the same mask, so other mode bits stay as they
        // are.
        const uint32_t saved = LtSetPaintMode(PAINT_ALPHA_BLEND | PAINT_RESIZE_MASK, PAINT_RESIZE_NORMAL);
        const int res = LtPaintBitmap(mem, bitmap, nullptr, nullptr, nullptr, nullptr, SRCCOPY);
        LtSetPaintMode(PAINT_ALPHA_BLEND | PAINT_RESIZE_MASK, saved);
        SelectObject(mem, old);
        DeleteDC(mem);
        // A failed paint gives null rather than a half-filled bitmap. On success the caller owns
        // the handle and must delete it.
        if (res != LT_SUCCESS) {
            DeleteObject(ddb);
            ddb = nullptr;
        }
    }
    // Deletes only the context made here; the caller's own is left alone.
    if (!hdc)
        DeleteDC(screen);
    return ddb;
}

int LtConvertFromDDB(HDC hdc, LTBITMAP* bitmap, HBITMAP source)
{
    if (!bitmap || !source)
        return LTERR_INV_PARAMETER;
    BITMAP bm {};
    if (!GetObjectW(source, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return LTERR_INV_PARAMETER;
    // Filled separately, so the caller's bitmap keeps its old contents if any step fails.
    LTBITMAP made;
    int res = LtCreateBitmap(&made, TYPE_CONV, bm.bmWidth, bm.bmHeight, 24, ORDER_BGR, nullptr, TOP_LEFT);
    if (res != LT_SUCCESS)
        return res;
    BITMAPINFO info = gdi::TopDownDibInfo(bm.bmWidth, bm.bmHeight, 24);
    HDC screen = hdc ? hdc : CreateCompatibleDC(nullptr);
    // GetDIBits writes 24-bit rows padded to 4 bytes (5 pixels take 16 bytes), so made must use
    // that same row length. It also requires that source is not selected into a device context.
    const int lines = GetDIBits(screen, source, 0, UINT(bm.bmHeight), made.Data, &info, DIB_RGB_COLORS);
    if (!hdc)
        DeleteDC(screen);
    if (lines != bm.bmHeight)
        return LTERR_FAILURE;
    LtFreeBitmap(bitmap);
    *bitmap = std::move(made);
    return LT_SUCCESS;
}
