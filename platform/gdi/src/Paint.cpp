/*
 * Turns brushes and pens into a Paint and writes it into the bitmap behind a DC. BrushPaint and
 * PenPaint copy colours, raster operation and brush origin out of the DC state; PaintRegion or
 * PaintMask then walks the clipped pixels and hands them to Apply, which picks a source colour and
 * combines it with the destination. This path works in target coordinates, so callers must have
 * moved their shapes there first. Plain colour copies into a region bypass Apply and fill whole
 * rows.
 */
#include "GdiInternal.h"

#include <algorithm>

namespace gdi {

namespace {

// A raster operation as a truth table over (pattern, destination) bits or
// (pattern, source, destination) bits, evaluated on the colour bits.
uint32_t Rop2(int rop, uint32_t p, uint32_t d)
{
    // Subtracting one turns the operation number into a four-bit table, indexed by pattern bit
    // times 2 plus destination bit. For rop 7 the table is 6, so indexes 1 and 2 are set and the
    // result is p XOR d.
    unsigned table = static_cast<unsigned>(rop - 1) & 0xF;
    uint32_t r = 0;
    for (unsigned idx = 0; idx < 4; ++idx)
        if (table >> idx & 1)
            r |= ((idx & 2) ? p : ~p) & ((idx & 1) ? d : ~d);
    return r;
}

bool Intersect(RECT& out, const RECT& a, const RECT& b)
{
    return IntersectRect(&out, &a, &b) != FALSE;
}

} // namespace

// The index is built from p as 4, s as 2 and d as 1. Code 0x5A sets indexes 1, 3, 4 and 6, which
// adds up to p XOR d whatever s is.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (unsigned idx = 0; idx < 8; ++idx)
        if (code >> idx & 1)
            r |= ((idx & 4) ? p : ~p) & ((idx & 2) ? s : ~s) & ((idx & 1) ? d : ~d);
    return r;
}

// An empty result tells Apply to leave the destination pixel as it is: null brushes, gaps in a
// transparent hatch and patterns without a size.
std::optional<uint32_t> BrushPixel(
    const Brush& brush, int x, int y, POINT org, COLORREF bk, bool bkOpaque, COLORREF dcBrushColor)
{
    switch (brush.style) {
    case BS_NULL: return std::nullopt;
    case BS_HATCHED: {
        // The second modulo keeps the tile position in 0 to 7 left of or above the origin too: a
        // distance of -3 gives -3, then 5.
        int hx = ((x - org.x) % 8 + 8) % 8;
        int hy = ((y - org.y) % 8 + 8) % 8;
        bool horizontal = hy == 4;
        bool vertical = hx == 4;
        bool forward = hx == hy;
        bool backward = hx == 7 - hy;
        bool on = false;
        switch (brush.hatch) {
        case HS_HORIZONTAL: on = horizontal; break;
        case HS_VERTICAL: on = vertical; break;
        case HS_FDIAGONAL: on = forward; break;
        case HS_BDIAGONAL: on = backward; break;
        case HS_CROSS: on = horizontal || vertical; break;
        case HS_DIAGCROSS: on = forward || backward; break;
        }
        if (on)
            return PixelFromColor(brush.color);
        if (bkOpaque)
            return PixelFromColor(bk);
        return std::nullopt;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT: {
        if (brush.patternWidth <= 0 || brush.patternHeight <= 0)
            return std::nullopt;
        int px = ((x - org.x) % brush.patternWidth + brush.patternWidth) % brush.patternWidth;
        int py = ((y - org.y) % brush.patternHeight + brush.patternHeight) % brush.patternHeight;
        return brush.pattern[static_cast<size_t>(py) * brush.patternWidth + px];
    }
    default: return PixelFromColor(brush.dcBrush ? dcBrushColor : brush.color);
    }
}

Paint BrushPaint(const DC& dc, const Brush& brush)
{
    Paint p;
    if (brush.style == BS_SOLID) {
        p.type = Paint::Type::Color;
        p.color = PixelFromColor(brush.dcBrush ? dc.state.dcBrushColor : brush.color);
    } else {
        p.type = Paint::Type::Brush;
        // The Paint holds a bare pointer, so the brush must outlive it.
        p.brush = &brush;
    }
    p.bkColor = dc.state.bkColor;
    p.bkOpaque = dc.state.bkMode == OPAQUE;
    // Apply passes target coordinates to BrushPixel, so the origin has to include the DC's own
    // offset.
    p.brushOrg = { dc.state.brushOrg.x + dc.origin.x, dc.state.brushOrg.y + dc.origin.y };
    p.rop2 = dc.state.rop2;
    return p;
}

Paint PenPaint(const DC& dc, const Pen& pen)
{
    Paint p;
    p.type = Paint::Type::Color;
    p.color = PixelFromColor(pen.dcPen ? dc.state.dcPenColor : pen.color);
    p.rop2 = dc.state.rop2;
    return p;
}

static inline void Apply(uint32_t& d, const Paint& paint, int x, int y, uint8_t coverage, const DC& dc)
{
    uint32_t src;
    if (paint.type == Paint::Type::Invert) {
        // The complement flips alpha as well, so alpha is masked off and set opaque: 0xFF102030
        // becomes 0xFFEFDFCF.
        d = (~d & 0x00FFFFFFu) | 0xFF000000u;
        return;
    }
    if (paint.type == Paint::Type::Brush) {
        auto c = BrushPixel(*paint.brush, x, y, paint.brushOrg, paint.bkColor, paint.bkOpaque, dc.state.dcBrushColor);
        if (!c)
            return;
        src = *c;
    } else {
        src = paint.color;
    }
    // Raster operations ignore coverage, so a partly covered mask pixel gets the full effect.
    if (paint.ropIsRop3) {
        d = (Rop3(paint.rop3, src, 0, d) & 0x00FFFFFFu) | 0xFF000000u;
        return;
    }
    if (paint.rop2 != R2_COPYPEN) {
        d = (Rop2(paint.rop2, src, d) & 0x00FFFFFFu) | 0xFF000000u;
        return;
    }
    if (coverage == 255) {
        d = src;
        return;
    }
    // Premultiplied "over" with the coverage as the source alpha.
    uint32_t inv = 255u - coverage;
    uint32_t a = coverage + Mul255(d >> 24, inv);
    uint32_t r = Mul255((src >> 16) & 0xFF, coverage) + Mul255((d >> 16) & 0xFF, inv);
    uint32_t g = Mul255((src >> 8) & 0xFF, coverage) + Mul255((d >> 8) & 0xFF, inv);
    uint32_t b = Mul255(src & 0xFF, coverage) + Mul255(d & 0xFF, inv);
    // Clamping stops a sum above 255 from carrying into the neighbouring channel.
    d = (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
}

void PaintRegion(DC& dc, const RegionData& area, const Paint& paint)
{
    TargetAccess access(dc, true);
    if (!access)
        return;
    const SurfaceView& v = access.bitmap()->view;
    // Rows are written below without a bounds check, so the effective clip must lie inside the
    // bitmap.
    RegionData target = RegionData::Combine(dc.EffectiveClip(), area, RGN_AND);
    bool fastFill = paint.type == Paint::Type::Color && paint.rop2 == R2_COPYPEN && !paint.ropIsRop3;
    for (const RECT& r : target.rects) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = v.Row(y);
            if (fastFill) {
                std::fill(row + r.left, row + r.right, paint.color);
                continue;
            }
            for (int x = r.left; x < r.right; ++x)
                Apply(row[x], paint, x, y, 255, dc);
        }
    }
}

void PaintMask(DC& dc, const Mask& mask, const Paint& paint)
{
    TargetAccess access(dc, true);
    if (!access)
        return;
    const SurfaceView& v = access.bitmap()->view;
    for (const RECT& clip : dc.EffectiveClip().rects) {
        RECT r;
        if (!Intersect(r, clip, mask.rect))
            continue;
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = v.Row(y);
            for (int x = r.left; x < r.right; ++x) {
                uint8_t c = mask.At(x, y);
                // Apply ignores coverage for inversion and raster operations, so uncovered pixels
                // have to be dropped here.
                if (c)
                    Apply(row[x], paint, x, y, c, dc);
            }
        }
    }
}

} // namespace gdi
