/*
 * Copies, stretches, blends and keys pixels between DCs, and fills areas with patterns, DIBs and
 * gradients. A blit with a source reads it into a private Image, scales that if the sizes differ,
 * and lets Draw combine it with the destination inside the clip. Because the source is copied
 * first, a blit within one surface does not read pixels it has already written. Raster operations
 * that ignore the source go to PatBlt instead. DX and DY turn a DC's coordinates into target
 * coordinates, in which ReadTarget and Draw work.
 */
#include "CairoHandles.h"
#include "GdiInternal.h"

#include <algorithm>
#include <cstring>

namespace gdi {

uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d);

namespace {

// Rows run from the top without padding. At and Valid do no range check, so callers keep x and y
// inside. An empty valid vector also lets Draw take its whole-row paths.
struct Image {
    int width { 0 };
    int height { 0 };
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> valid; // empty when every pixel is valid
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Valid(int x, int y) const { return valid.empty() || valid[static_cast<size_t>(y) * width + x]; }
};

// Copies a rectangle of the DC's target (target coordinates); pixels outside the target
// are marked invalid and never drawn.
bool ReadTarget(DC& dc, int x, int y, int w, int h, Image& out)
{
    // Opened for reading; Draw opens with true because it writes. The access ends with this
    // function, before Draw opens its own, possibly on the same DC. valid is not cleared, so out
    // should be a fresh Image.
    TargetAccess access(dc, false);
    if (!access || w <= 0 || h <= 0)
        return false;
    const SurfaceView& v = access.bitmap()->view;
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<size_t>(w) * h, 0);
    // The mask is allocated only when the rectangle sticks out of the target, which leaves the
    // common case without per-pixel tests.
    bool partial = x < 0 || y < 0 || x + w > v.width || y + h > v.height;
    if (partial)
        out.valid.assign(static_cast<size_t>(w) * h, 0);
    for (int row = 0; row < h; ++row) {
        int sy = y + row;
        if (sy < 0 || sy >= v.height)
            continue;
        int x0 = std::max(x, 0);
        int x1 = std::min(x + w, v.width);
        if (x1 <= x0)
            continue;
        // x0 - x skips the columns left of the target: with x = -2, w = 5 and a wide target, x0 is
        // 0 and x1 is 3, so three pixels go to columns 2 to 4.
        std::memcpy(
            &out.pixels[static_cast<size_t>(row) * w + (x0 - x)], v.Row(sy) + x0, static_cast<size_t>(x1 - x0) * 4);
        if (partial)
            std::fill_n(&out.valid[static_cast<size_t>(row) * w + (x0 - x)], x1 - x0, 1);
    }
    return true;
}

Image FromPixels(std::vector<uint32_t> pixels, int w, int h)
{
    Image img;
    img.width = w;
    img.height = h;
    img.pixels = std::move(pixels);
    return img;
}

// Parts of the rectangle outside src stay invalid and are not drawn. The mask is filled even when
// everything lies inside, so a cropped image takes Draw's per-pixel path.
Image Crop(const Image& src, int x, int y, int w, int h)
{
    Image out;
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<size_t>(w) * h, 0);
    out.valid.assign(static_cast<size_t>(w) * h, 0);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            int sx = x + col;
            int sy = y + row;
            if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height || !src.Valid(sx, sy))
                continue;
            out.pixels[static_cast<size_t>(row) * w + col] = src.At(sx, sy);
            out.valid[static_cast<size_t>(row) * w + col] = 1;
        }
    return out;
}

// Nearest-neighbour scaling by pixel centres; a negative size mirrors.
Image ScaleNearest(const Image& src, int dw, int dh, bool flipX, bool flipY)
{
    Image out;
    out.width = dw;
    out.height = dh;
    out.pixels.resize(static_cast<size_t>(dw) * dh);
    if (!src.valid.empty())
        out.valid.resize(static_cast<size_t>(dw) * dh);
    for (int y = 0; y < dh; ++y) {
        // Centre of the destination pixel mapped to the source: shrinking 4 rows to 2 gives (1 *
        // 4) / 4 = 1 and (3 * 4) / 4 = 3. Since 2 * y + 1 is less than 2 * dh, the result stays
        // below src.height. The 64-bit product keeps large sizes from overflowing.
        int sy = static_cast<int>((static_cast<int64_t>(2 * y + 1) * src.height) / (2 * dh));
        if (flipY)
            sy = src.height - 1 - sy;
        for (int x = 0; x < dw; ++x) {
            int sx = static_cast<int>((static_cast<int64_t>(2 * x + 1) * src.width) / (2 * dw));
            if (flipX)
                sx = src.width - 1 - sx;
            out.pixels[static_cast<size_t>(y) * dw + x] = src.At(sx, sy);
            if (!src.valid.empty())
                out.valid[static_cast<size_t>(y) * dw + x] = src.Valid(sx, sy);
        }
    }
    return out;
}

// Smooth scaling (box filter when shrinking, bilinear when growing) through cairo.
Image ScaleSmooth(const Image& src, int dw, int dh, bool flipX, bool flipY)
{
    Image out;
    out.width = dw;
    out.height = dh;
    out.pixels.assign(static_cast<size_t>(dw) * dh, 0);
    // cairo takes a non-const pointer, but this surface serves only as a source and is not
    // written.
    auto* in = const_cast<uint32_t*>(src.pixels.data());
    CairoSurface source(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(in), CAIRO_FORMAT_ARGB32, src.width, src.height, src.width * 4));
    CairoSurface target(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(out.pixels.data()), CAIRO_FORMAT_ARGB32, dw, dh, dw * 4));
    CairoContext context(cairo_create(target.Get()));
    cairo_t* cr = context.Get();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The mirror is set before the scale, so cairo applies it after: with 2 columns stretched to
    // 4, source x 0.5 becomes 1, then 4 - 1 = 3.
    if (flipX) {
        cairo_translate(cr, dw, 0);
        cairo_scale(cr, -1, 1);
    }
    if (flipY) {
        cairo_translate(cr, 0, dh);
        cairo_scale(cr, 1, -1);
    }
    cairo_scale(cr, static_cast<double>(dw) / src.width, static_cast<double>(dh) / src.height);
    cairo_set_source_surface(cr, source.Get(), 0, 0);
    // Repeats the edge pixels outwards; otherwise the filter would mix transparent black into the
    // border.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    context.Reset();
    // Drawing must be finished before out.pixels is read, since the surface only wraps that
    // memory.
    cairo_surface_flush(target.Get());
    return out;
}

enum class Mode { Rop, Alpha, Transparent };

// How Draw combines source and destination. The defaults describe a plain copy; blend counts only
// in Alpha mode and key, a colour in the low 24 bits, only in Transparent mode.
struct Compose {
    Mode mode { Mode::Rop };
    uint8_t rop { 0xCC };
    BLENDFUNCTION blend {};
    uint32_t key { 0 };
};

// The code is a truth table indexed by pattern * 4 + source * 2 + destination, so entries two
// apart differ in the source bit alone. For 0xCC the halves are 0x33 and 0x00: the source matters.
// For 0xF0 both are 0x30: it does not.
bool UsesSource(uint8_t rop)
{
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}
// Same test for the pattern bit, four entries apart: 0xF0 gives 0x0F against 0x00, 0xCC gives 0x0C
// twice.
bool UsesPattern(uint8_t rop)
{
    return ((rop >> 4) & 0x0F) != (rop & 0x0F);
}

uint32_t BlendPixel(uint32_t s, uint32_t d, const BLENDFUNCTION& bf)
{
    // At full strength an opaque source pixel comes through as it is and an empty one leaves the
    // destination: most of a skin picture, and the arithmetic below gives exactly that.
    if (bf.SourceConstantAlpha == 255 && (bf.AlphaFormat & AC_SRC_ALPHA)) {
        if ((s >> 24) == 255)
            return s;
        if (s == 0)
            return d;
    }
    uint32_t sca = bf.SourceConstantAlpha;
    uint32_t sa = (bf.AlphaFormat & AC_SRC_ALPHA) ? (s >> 24) : 255u;
    // Source channels scaled by the constant alpha; destination kept by 1 - effective alpha.
    uint32_t ea = Mul255(sa, sca);
    // Weight left for the destination: full coverage gives 0, no coverage 255.
    uint32_t inv = 255u - ea;
    auto channel = [&](int shift) {
        uint32_t sc = (s >> shift) & 0xFF;
        uint32_t dc = (d >> shift) & 0xFF;
        // With AC_SRC_ALPHA the source colours are already premultiplied, so they are scaled by
        // the constant alpha alone; multiplying by the pixel's alpha again would darken them.
        uint32_t v = (bf.AlphaFormat & AC_SRC_ALPHA) ? Mul255(sc, sca) + Mul255(dc, inv)
                                                     : Mul255(sc, sca) + Mul255(dc, 255u - sca);
        // The two products are rounded separately, and their sum must not spill into the next
        // channel.
        return std::min(v, 255u);
    };
    uint32_t a = (bf.AlphaFormat & AC_SRC_ALPHA) ? std::min(ea + Mul255(d >> 24, inv), 255u)
                                                 : std::min(sca + Mul255(d >> 24, 255u - sca), 255u);
    return (a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// Puts `img` at target position (x, y) of the DC through its clip.
void Draw(DC& dc, int x, int y, const Image& img, const Compose& c)
{
    TargetAccess access(dc, true);
    if (!access)
        return;
    const SurfaceView& v = access.bitmap()->view;
    RECT area { x, y, x + img.width, y + img.height };
    const Brush* brush = dc.state.brush.get();
    // The brush origin is moved into target coordinates, as tx and ty are, so the pattern stays
    // aligned with the DC.
    POINT org { dc.state.brushOrg.x + dc.origin.x, dc.state.brushOrg.y + dc.origin.y };
    // The clip has to keep the rows and columns inside the surface: the loops below index them
    // without a further check. Intersecting with area does the same for the image.
    for (const RECT& clip : dc.EffectiveClip().rects) {
        RECT r;
        if (!IntersectRect(&r, &clip, &area))
            continue;
        for (int ty = r.top; ty < r.bottom; ++ty) {
            uint32_t* row = v.Row(ty);
            int iy = ty - y;
            // A plain copy without invalid pixels moves whole rows, alpha byte included; r.left -
            // x is the first image column that the clip lets through.
            if (c.mode == Mode::Rop && c.rop == 0xCC && img.valid.empty()) {
                std::memcpy(row + r.left, &img.pixels[static_cast<size_t>(iy) * img.width + (r.left - x)],
                    static_cast<size_t>(r.right - r.left) * 4);
                continue;
            }
            if (c.mode == Mode::Alpha && img.valid.empty()) {
                // The blend of every cell's rounding and shadow: one row without per-pixel tests.
                const uint32_t* source = &img.pixels[static_cast<size_t>(iy) * img.width + (r.left - x)];
                for (int tx = r.left; tx < r.right; ++tx)
                    row[tx] = BlendPixel(*source++, row[tx], c.blend);
                continue;
            }
            for (int tx = r.left; tx < r.right; ++tx) {
                int ix = tx - x;
                if (!img.Valid(ix, iy))
                    continue;
                uint32_t s = img.At(ix, iy);
                uint32_t& d = row[tx];
                switch (c.mode) {
                case Mode::Rop: {
                    if (c.rop == 0xCC) {
                        d = s;
                        break;
                    }
                    // Without a selected brush the pattern counts as 0.
                    uint32_t p = 0;
                    if (UsesPattern(c.rop) && brush) {
                        auto bp = BrushPixel(
                            *brush, tx, ty, org, dc.state.bkColor, dc.state.bkMode == OPAQUE, dc.state.dcBrushColor);
                        if (!bp)
                            break; // a hollow brush paints nothing
                        p = *bp;
                    }
                    // The operation runs over the alpha byte as well: XOR of two opaque pixels
                    // would leave alpha 0. So the result is made opaque.
                    d = (Rop3(c.rop, p, s, d) & 0x00FFFFFFu) | 0xFF000000u;
                    break;
                }
                case Mode::Alpha: d = BlendPixel(s, d, c.blend); break;
                case Mode::Transparent:
                    // Alpha is left out of the comparison, so a key pixel is skipped whatever its
                    // fourth byte holds.
                    if ((s & 0x00FFFFFFu) != c.key)
                        d = s | 0xFF000000u;
                    break;
                }
            }
        }
    }
}

// Source rectangle of `src` in target coordinates, read, cropped and scaled to |w| x |h|.
bool Prepare(DC& src, int sx, int sy, int sw, int sh, int w, int h, bool smooth, Image& out)
{
    // Only differing signs mirror: with source and destination widths both negative the two flips
    // cancel.
    bool flipX = (w < 0) != (sw < 0);
    bool flipY = (h < 0) != (sh < 0);
    // A start of 10 with an extent of -4 covers 7 to 10, so reading begins at 10 - 4 + 1 = 7.
    int ax = sw < 0 ? sx + sw + 1 : sx;
    int ay = sh < 0 ? sy + sh + 1 : sy;
    int aw = std::abs(sw);
    int ah = std::abs(sh);
    Image img;
    if (!ReadTarget(src, src.DX(ax), src.DY(ay), aw, ah, img))
        return false;
    int dw = std::abs(w);
    int dh = std::abs(h);
    if (dw == aw && dh == ah && !flipX && !flipY)
        out = std::move(img);
    else if (smooth)
        out = ScaleSmooth(img, dw, dh, flipX, flipY);
    else
        out = ScaleNearest(img, dw, dh, flipX, flipY);
    return true;
}

// A negative extent runs leftwards (upwards) from x, x itself included.
bool Normalize(int& x, int& w)
{
    // x = 10 and w = -4 become x = 7 and w = 4. A zero extent is left alone and gives false.
    if (w < 0) {
        x += w + 1;
        w = -w;
    }
    return w > 0;
}

} // namespace

// Used by the DIB paths, CImage and GDI+: draws top-down premultiplied pixels through a DC.
// Takes the pixels over: a whole picture drawn as it is is not copied again.
void DrawPixels(DC& dc, int x, int y, int w, int h, std::vector<uint32_t> pixels, int pw, int ph, int sx, int sy,
    int sw, int sh, DWORD rop, bool smooth)
{
    Image whole = FromPixels(std::move(pixels), pw, ph);
    // A picture used whole keeps its buffer and an empty mask, so an unscaled copy reaches Draw's
    // row path.
    Image part = (sx == 0 && sy == 0 && sw == pw && sh == ph) ? std::move(whole) : Crop(whole, sx, sy, sw, sh);
    bool flipX = w < 0;
    bool flipY = h < 0;
    int dx = dc.DX(x);
    int dy = dc.DY(y);
    // The image is mirrored while scaling, so here only its left edge moves: dx = 20 with w = -5
    // starts at 16.
    if (flipX)
        dx += w + 1;
    if (flipY)
        dy += h + 1;
    int dw = std::abs(w);
    int dh = std::abs(h);
    if (dw == 0 || dh == 0 || sw <= 0 || sh <= 0)
        return;
    Image scaled = (dw == sw && dh == sh && !flipX && !flipY) ? std::move(part)
        : smooth                                              ? ScaleSmooth(part, dw, dh, flipX, flipY)
                                                              : ScaleNearest(part, dw, dh, flipX, flipY);
    Compose c;
    // The operation code is in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
    c.rop = static_cast<uint8_t>(rop >> 16);
    Draw(dc, dx, dy, scaled, c);
}

} // namespace gdi

using namespace gdi;

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    uint8_t code = static_cast<uint8_t>(rop >> 16);
    // There is no source DC here, so a code that depends on one is refused.
    if (UsesSource(code))
        return FALSE;
    if (!Normalize(x, width) || !Normalize(y, height))
        return TRUE;
    RECT r { dc->DX(x), dc->DY(y), dc->DX(x) + width, dc->DY(y) + height };
    Paint p;
    if (dc->state.brush)
        p = BrushPaint(*dc, *dc->state.brush);
    // Copying a hollow brush paints nothing, which still counts as success.
    if (code == 0xF0 && dc->state.brush && dc->state.brush->style == BS_NULL)
        return TRUE;
    if (code != 0xF0) {
        p.ropIsRop3 = true;
        p.rop3 = code;
        // Codes such as 0x55, which inverts the destination, do not look at the brush. A plain
        // colour replaces it, so a hollow or missing brush does not affect them.
        if (!UsesPattern(code)) {
            p.type = Paint::Type::Color;
            p.color = 0;
        }
    }
    p.rop2 = R2_COPYPEN;
    PaintRegion(*dc, RegionData::FromRect(r), p);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    uint8_t code = static_cast<uint8_t>(rop >> 16);
    // This comes before the DC lookups, so a null src is accepted for fills such as BLACKNESS.
    if (!UsesSource(code))
        return PatBlt(dest, x, y, width, height, rop);
    auto d = LookupDC(dest);
    auto s = LookupDC(src);
    if (!d || !s)
        return FALSE;
    // An empty size is a success here; ReadTarget would report it as a failure.
    if (width <= 0 || height <= 0)
        return TRUE;
    Image img;
    if (!ReadTarget(*s, s->DX(xSrc), s->DY(ySrc), width, height, img))
        return FALSE;
    Compose c;
    c.rop = code;
    Draw(*d, d->DX(x), d->DY(y), img, c);
    return TRUE;
}

BOOL StretchBlt(
    HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight, DWORD rop)
{
    uint8_t code = static_cast<uint8_t>(rop >> 16);
    if (!UsesSource(code))
        return PatBlt(dest, x, y, width, height, rop);
    auto d = LookupDC(dest);
    auto s = LookupDC(src);
    if (!d || !s)
        return FALSE;
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return FALSE;
    Image img;
    // The destination DC's stretch mode picks the filter, and HALFTONE asks for the smooth one.
    // Signed sizes go in because Prepare works out the mirroring from them.
    if (!Prepare(*s, xSrc, ySrc, srcWidth, srcHeight, width, height, d->state.stretchMode == HALFTONE, img))
        return FALSE;
    int dx = x;
    int dw = width;
    int dy = y;
    int dh = height;
    // The image is already mirrored, so only its top-left corner is needed: x = 10 with width -4
    // is drawn from 7.
    Normalize(dx, dw);
    Normalize(dy, dh);
    Compose c;
    c.rop = code;
    Draw(*d, d->DX(dx), d->DY(dy), img, c);
    return TRUE;
}

BOOL MaskBlt(
    HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, HBITMAP mask, int, int, DWORD rop)
{
    if (mask)
        return win32::FailWith(ERROR_NOT_SUPPORTED);
    // Without a mask only the foreground operation applies; the top byte, which holds the
    // background one, is cut off.
    return BitBlt(dest, x, y, width, height, src, xSrc, ySrc, rop & 0x00FFFFFF);
}

BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth, int srcHeight,
    BLENDFUNCTION blend)
{
    auto d = LookupDC(dest);
    auto s = LookupDC(src);
    if (!d || !s || blend.BlendOp != AC_SRC_OVER)
        return FALSE;
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    // The source rectangle must lie wholly inside the bitmap, measured in target coordinates.
    // BitBlt and StretchBlt skip the outside pixels instead.
    Bitmap* sb = s->Target();
    if (!sb || s->DX(xSrc) < 0 || s->DY(ySrc) < 0 || s->DX(xSrc) + srcWidth > sb->width
        || s->DY(ySrc) + srcHeight > sb->height)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    Image img;
    // Stretching uses nearest pixels whatever the stretch mode, as Windows does here.
    if (!Prepare(*s, xSrc, ySrc, srcWidth, srcHeight, width, height, false, img))
        return FALSE;
    Compose c;
    c.mode = Mode::Alpha;
    c.blend = blend;
    Draw(*d, d->DX(x), d->DY(y), img, c);
    return TRUE;
}

BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
    int srcHeight, UINT transparent)
{
    auto d = LookupDC(dest);
    auto s = LookupDC(src);
    if (!d || !s)
        return FALSE;
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    Image img;
    // Never smooth: a filter would mix the key colour with its neighbours, and the mixed pixels
    // would no longer match it.
    if (!Prepare(*s, xSrc, ySrc, srcWidth, srcHeight, width, height, false, img))
        return FALSE;
    Compose c;
    c.mode = Mode::Transparent;
    // A COLORREF has red in its low byte, so it is converted to the pixel order before Draw
    // compares.
    c.key = PixelFromColor(transparent) & 0x00FFFFFFu;
    Draw(*d, d->DX(x), d->DY(y), img, c);
    return TRUE;
}

namespace gdi {
bool DecodeDIB(const BITMAPINFO* info, const void* bits, std::vector<uint32_t>& out, int& width, int& height);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
    int srcHeight, const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
    auto dc = LookupDC(hdc);
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (!dc || !DecodeDIB(info, bits, pixels, w, h))
        return 0;
    // DIB source coordinates start at the lower-left corner for bottom-up DIBs.
    int top = info->bmiHeader.biHeight > 0 ? h - ySrc - srcHeight : ySrc;
    // For a bottom-up DIB with h = 100, ySrc = 10 and srcHeight = 30, top is 60: rows 60 to 89
    // counted from the top, as in the decoded pixels.
    DrawPixels(*dc, xDest, yDest, destWidth, destHeight, std::move(pixels), w, h, xSrc, top, srcWidth, srcHeight, rop,
        dc->state.stretchMode == HALFTONE);
    return std::abs(srcHeight);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
    UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    auto dc = LookupDC(hdc);
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (!dc || !info)
        return 0;
    // Only whole images: the bands of older callers start at scan 0 and cover every line.
    int fullHeight = std::abs(info->bmiHeader.biHeight);
    if (startScan != 0 || static_cast<int>(lines) < fullHeight)
        return 0;
    // Decoding follows the scan check, so a refused band costs no work.
    if (!DecodeDIB(info, bits, pixels, w, h))
        return 0;
    // Bottom-up with h = 50, ySrc = 10 and height = 20 gives top = 20. Source and destination
    // sizes are equal, so nothing is scaled.
    int top = info->bmiHeader.biHeight > 0 ? h - ySrc - static_cast<int>(height) : ySrc;
    DrawPixels(*dc, xDest, yDest, static_cast<int>(width), static_cast<int>(height), std::move(pixels), w, h, xSrc, top,
        static_cast<int>(width), static_cast<int>(height), SRCCOPY, false);
    return static_cast<int>(lines);
}

BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG vertexCount, void* mesh, ULONG meshCount, ULONG mode)
{
    auto dc = LookupDC(hdc);
    // Rectangle modes only; triangles are refused before anything is drawn.
    if (!dc || !vertices || !mesh || mode == GRADIENT_FILL_TRIANGLE || mode > GRADIENT_FILL_TRIANGLE)
        return FALSE;
    auto* rects = static_cast<GRADIENT_RECT*>(mesh);
    TargetAccess access(*dc, true);
    if (!access)
        return TRUE;
    const SurfaceView& v = access.bitmap()->view;
    RegionData clip = dc->EffectiveClip();
    for (ULONG i = 0; i < meshCount; ++i) {
        // Checked for each rectangle as it comes up, so those before a bad index are already
        // painted when FALSE is returned.
        if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount)
            return FALSE;
        TRIVERTEX a = vertices[rects[i].UpperLeft];
        TRIVERTEX b = vertices[rects[i].LowerRight];
        if (a.x > b.x)
            std::swap(a.x, b.x);
        if (a.y > b.y)
            std::swap(a.y, b.y);
        RECT area { dc->DX(a.x), dc->DY(a.y), dc->DX(b.x), dc->DY(b.y) };
        bool horizontal = mode == GRADIENT_FILL_RECT_H;
        int span = horizontal ? area.right - area.left : area.bottom - area.top;
        // An empty rectangle is skipped, which also keeps the division by span in color from
        // dividing by zero.
        if (span <= 0)
            continue;
        auto color = [&](int pos) {
            auto lerp = [&](USHORT from, USHORT to) {
                // Channels have 16 bits and the shift keeps the high byte: from 0 to 0xFF00 over a
                // span of 256, position 128 gives 32640, then 127. The signed 64-bit product
                // allows falling gradients and long spans.
                return static_cast<uint32_t>((from + (static_cast<int64_t>(to) - from) * pos / span) >> 8) & 0xFF;
            };
            return (lerp(a.Alpha, b.Alpha) << 24) | (lerp(a.Red, b.Red) << 16) | (lerp(a.Green, b.Green) << 8)
                | lerp(a.Blue, b.Blue);
        };
        for (const RECT& c : clip.rects) {
            RECT r;
            if (!IntersectRect(&r, &c, &area))
                continue;
            for (int y = r.top; y < r.bottom; ++y) {
                uint32_t* row = v.Row(y);
                // Positions count from the edge of the whole rectangle, not of the clipped part,
                // so the colours do not shift when only a piece is repainted.
                for (int x = r.left; x < r.right; ++x)
                    row[x] = color(horizontal ? x - area.left : y - area.top);
            }
        }
    }
    return TRUE;
}
