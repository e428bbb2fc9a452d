/*
 * Draws GDI's lines, outlines, filled shapes, single pixels and control decorations onto the
 * target of a device context. The public calls look up their DC, turn logical coordinates into
 * target ones and paint through PaintMask or PaintRegion, while the pixel calls touch the bitmap
 * row directly. Straight one-pixel lines are plotted by Bresenham's method, wide or curved ones by
 * cairo; both collect coverage in a MaskCanvas that is then painted in one go. Filling comes
 * before outlining, so the pen lies on top. Pen, brush, background mode and current position live
 * in the DC's state and carry over between calls, so DrawFrameControl puts back the objects it
 * replaces.
 */
#include "CairoHandles.h"
#include "GdiInternal.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace gdi {

namespace {

// An 8-bit coverage canvas over a part of the target; shapes are rasterised into it
// without anti-aliasing (GDI's pixels) and then painted through the clip.
class MaskCanvas {
public:
    // The canvas covers just the overlap of the requested bounds with the clip's bounding box,
    // which keeps the buffer small. If the two do not meet, no context is made and the canvas
    // tests false, so callers check it before they draw.
    MaskCanvas(const DC& dc, RECT bounds)
    {
        RECT clipBox = dc.EffectiveClip().Bounds();
        if (!IntersectRect(&m_mask.rect, &bounds, &clipBox))
            return;
        int w = m_mask.rect.right - m_mask.rect.left;
        int h = m_mask.rect.bottom - m_mask.rect.top;
        m_mask.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
        // The vector must have its final size before cairo gets the pointer: the surface writes
        // straight into this memory, and a later reallocation would leave it dangling. Zero means
        // not covered.
        m_mask.data.assign(static_cast<size_t>(m_mask.stride) * h, 0);
        m_surface.Reset(cairo_image_surface_create_for_data(m_mask.data.data(), CAIRO_FORMAT_A8, w, h, m_mask.stride));
        m_cr.Reset(cairo_create(m_surface.Get()));
        // After this shift callers draw in target coordinates. With a canvas that starts at (100,
        // 50), target pixel (103, 52) lands in column 3 of row 2.
        cairo_translate(m_cr.Get(), -m_mask.rect.left, -m_mask.rect.top);
        cairo_set_antialias(m_cr.Get(), CAIRO_ANTIALIAS_NONE);
        // An A8 surface keeps alpha alone, so an opaque source writes full coverage whatever its
        // colour.
        cairo_set_source_rgba(m_cr.Get(), 0, 0, 0, 1);
    }

    cairo_t* cr() const { return m_cr.Get(); }
    explicit operator bool() const { return static_cast<bool>(m_cr); }
    // Marks one pixel as covered without going through cairo. The range test is needed because
    // lines are plotted in full, even where they leave the clipped canvas.
    void Set(int x, int y)
    {
        if (x >= m_mask.rect.left && x < m_mask.rect.right && y >= m_mask.rect.top && y < m_mask.rect.bottom)
            m_mask.data[static_cast<size_t>(y - m_mask.rect.top) * m_mask.stride + (x - m_mask.rect.left)] = 255;
    }
    // The flush completes cairo's pending drawing before the bytes are read directly. The returned
    // reference points into this canvas and must not outlive it.
    const Mask& Finish()
    {
        cairo_surface_flush(m_surface.Get());
        return m_mask;
    }

private:
    // Declared before the surface and so destroyed after it, because the surface draws into this
    // mask's buffer.
    Mask m_mask;
    // The context goes first: it holds the surface.
    CairoSurface m_surface;
    CairoContext m_cr;
};

// A DC without a pen counts as one with PS_NULL, so once this returns false the pen can be
// dereferenced.
bool IsNullPen(const DC& dc)
{
    return !dc.state.pen || dc.state.pen->Kind() == PS_NULL;
}

// The same rule as for pens: a false result means there is a brush to dereference.
bool IsNullBrush(const DC& dc)
{
    return !dc.state.brush || dc.state.brush->style == BS_NULL;
}

int PenWidth(const DC& dc)
{
    // Width 0 is raised to 1, as GDI draws such a pen one pixel wide.
    return dc.state.pen ? std::max(dc.state.pen->width, 1) : 1;
}

// Dash pattern of a cosmetic pen, in pixels on/off.
std::vector<int> DashPattern(int style)
{
    // Entries alternate between drawn and skipped pixels, starting with drawn, so a list needs an
    // even number of them to repeat properly. PS_DASHDOT draws 9, skips 6, draws 3, skips 6 and
    // starts again after 24. An empty list means an unbroken line.
    switch (style) {
    case PS_DASH: return { 18, 6 };
    case PS_DOT: return { 3, 3 };
    case PS_DASHDOT: return { 9, 6, 3, 6 };
    case PS_DASHDOTDOT: return { 9, 3, 3, 3, 3, 3 };
    default: return {};
    }
}

// Bresenham from (x0, y0) towards (x1, y1), the last pixel left out as GDI does.
void ForEachLinePixel(int x0, int y0, int x1, int y1, const std::function<void(int, int)>& plot)
{
    // dx is never negative and dy never positive, so one error term serves all directions. From
    // (0, 0) to (3, 1) err starts at 2 and the plotted pixels are (0, 0), (1, 0) and (2, 1).
    int dx = std::abs(x1 - x0);
    int dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1;
    int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // Equal end points plot nothing at all, which Rectangle has to make up for.
    while (x0 != x1 || y0 != y1) {
        plot(x0, y0);
        // Taken before either step, so both tests see the same error and a diagonal move can
        // change x and y in one round.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Lines in target coordinates with the DC's pen. `closed` joins the last point to the first.
void StrokePolyline(DC& dc, const std::vector<POINT>& pts, bool closed)
{
    if (IsNullPen(dc) || pts.size() < 2)
        return;
    const Pen& pen = *dc.state.pen;
    int width = PenWidth(dc);
    // The right and bottom of a RECT are exclusive, hence the + 1: a point at x = 5 needs the
    // range 5 to 6.
    RECT bounds { pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1 };
    for (auto& p : pts) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x + 1);
        bounds.bottom = std::max(bounds.bottom, p.y + 1);
    }
    InflateRect(&bounds, width, width);
    // Wide pens are stroked by cairo as an unbroken line; the dash patterns belong to the
    // one-pixel branch further down.
    if (width > 1) {
        MaskCanvas canvas(dc, bounds);
        if (!canvas)
            return;
        cairo_t* cr = canvas.cr();
        cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
        for (size_t i = 1; i < pts.size(); ++i)
            cairo_line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
        if (closed)
            cairo_close_path(cr);
        cairo_set_line_width(cr, width);
        int cap = pen.style & PS_ENDCAP_MASK;
        int join = pen.style & PS_JOIN_MASK;
        // Round is the fallback for caps and joins, which matches GDI, where zero style bits mean
        // round.
        cairo_set_line_cap(cr,
            cap == PS_ENDCAP_FLAT         ? CAIRO_LINE_CAP_BUTT
                : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                          : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr,
            join == PS_JOIN_MITER       ? CAIRO_LINE_JOIN_MITER
                : join == PS_JOIN_BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                        : CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        PaintMask(dc, canvas.Finish(), PenPaint(dc, pen));
        return;
    }
    std::vector<int> dashes = DashPattern(pen.Kind());
    // The line's pixels are split over two masks because they get different paints: `on` takes the
    // pen, `off` the background colour of the gaps.
    MaskCanvas on(dc, bounds);
    if (!on)
        return;
    bool gaps = !dashes.empty() && dc.state.bkMode == OPAQUE;
    // Without gaps the empty rectangle gives a canvas with no buffer, and plot then leaves it
    // alone.
    MaskCanvas off(dc, gaps ? bounds : RECT {});
    int period = 0;
    for (int d : dashes)
        period += d;
    // Counts pixels over all segments, so the dash pattern runs on round corners instead of
    // starting again at each point.
    int step = 0;
    auto plot = [&](int x, int y) {
        bool draw = true;
        if (period) {
            int pos = step % period;
            // Takes whole entries off pos until it falls inside one; even indexes are drawn. For
            // PS_DASHDOT at step 40 pos is 16, then 7 after the 9, then 1 after the 6, so it lies
            // in the third entry and is drawn.
            for (size_t i = 0; i < dashes.size(); ++i) {
                if (pos < dashes[i]) {
                    draw = i % 2 == 0;
                    break;
                }
                pos -= dashes[i];
            }
        }
        ++step;
        if (draw)
            on.Set(x, y);
        else if (gaps)
            off.Set(x, y);
    };
    // A segment leaves out its last pixel and the next one begins with it, so a joint advances the
    // dash count once. An open line therefore ends just before its final point.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        ForEachLinePixel(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, plot);
    // Stops short of the first point, which the first segment has already plotted.
    if (closed)
        ForEachLinePixel(pts.back().x, pts.back().y, pts[0].x, pts[0].y, plot);
    PaintMask(dc, on.Finish(), PenPaint(dc, pen));
    if (gaps) {
        // Gaps are combined with the target by the DC's raster operation rather than simply
        // copied.
        Paint bk;
        bk.color = PixelFromColor(dc.state.bkColor);
        bk.rop2 = dc.state.rop2;
        PaintMask(dc, off.Finish(), bk);
    }
}

// Fills and outlines a closed path given in target coordinates (pixel-centre convention).
void FillAndStroke(DC& dc, RECT bounds, const std::function<void(cairo_t*)>& path, bool fill, bool stroke,
    cairo_fill_rule_t rule = CAIRO_FILL_RULE_EVEN_ODD)
{
    // Half of the pen's width lies outside the path, so the canvas has to be larger than the
    // shape.
    InflateRect(&bounds, PenWidth(dc) + 1, PenWidth(dc) + 1);
    // The path callback can run twice, once for each canvas, since fill and outline take different
    // paints. It must build the same path both times, in target coordinates.
    if (fill && !IsNullBrush(dc)) {
        MaskCanvas canvas(dc, bounds);
        if (canvas) {
            path(canvas.cr());
            cairo_set_fill_rule(canvas.cr(), rule);
            cairo_fill(canvas.cr());
            PaintMask(dc, canvas.Finish(), BrushPaint(dc, *dc.state.brush));
        }
    }
    if (stroke && !IsNullPen(dc)) {
        MaskCanvas canvas(dc, bounds);
        if (canvas) {
            path(canvas.cr());
            // The line is stroked after the callback has undone its own scaling; otherwise a flat
            // ellipse would get a pen of uneven thickness.
            cairo_set_line_width(canvas.cr(), PenWidth(dc));
            cairo_stroke(canvas.cr());
            PaintMask(dc, canvas.Finish(), PenPaint(dc, *dc.state.pen));
        }
    }
}

RECT TargetRect(const DC& dc, int left, int top, int right, int bottom)
{
    // Corners may come in any order: left 10 and right 2 become 2 and 10. Callers for whom a
    // reversed rectangle means an empty one must test it themselves.
    RECT r { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
    // The shift is taken from where logical 0 lands, so the mapping is treated as a pure
    // translation without scaling.
    OffsetRect(&r, dc.DX(0), dc.DY(0));
    return r;
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // Draws a unit circle in a coordinate system scaled to the radii. The path keeps its shape
    // after the restore, while later strokes see the unscaled system. The lower limit of 0.01 is
    // there because a zero scale cannot be inverted and would put the cairo context into an error
    // state.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    // Without a fresh sub-path cairo would join the arc to an earlier current point with a
    // straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Angle of a radial point on the ellipse, in cairo's y-down convention.
double RadialAngle(double cx, double cy, double rx, double ry, int x, int y)
{
    // Dividing by the radii gives the angle on the unit circle that is later scaled into the
    // ellipse, not the angle seen on screen. With radii 20 and 10, a point 20 right of and 10
    // below the centre gives 45 degrees, not about 27.
    return std::atan2((y - cy) / std::max(ry, 0.01), (x - cx) / std::max(rx, 0.01));
}

// Arc stays open and is not filled, Pie is closed through the centre, and Chord by a straight line
// between its ends.
enum class ArcKind { Arc, Pie, Chord };

BOOL DrawArc(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2, ArcKind kind)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    RECT r = TargetRect(*dc, left, top, right, bottom);
    double cx = (r.left + r.right) / 2.0;
    double cy = (r.top + r.bottom) / 2.0;
    // One less than the size, so that the curve runs through pixel centres: for 0 to 10 the centre
    // is 5 and the radius 4.5, reaching from 0.5 to 9.5, the middles of pixels 0 and 9.
    double rx = (r.right - r.left - 1) / 2.0;
    double ry = (r.bottom - r.top - 1) / 2.0;
    double a1 = RadialAngle(cx, cy, rx, ry, dc->DX(xr1), dc->DY(yr1));
    double a2 = RadialAngle(cx, cy, rx, ry, dc->DX(xr2), dc->DY(yr2));
    // Counter-clockwise on screen is decreasing angles with y pointing down.
    auto path = [&](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
        cairo_new_sub_path(cr);
        // Starting at the centre makes cairo add the first radius on its way to the arc; closing
        // the path adds the second.
        if (kind == ArcKind::Pie)
            cairo_move_to(cr, 0, 0);
        // The end angle must lie below the start. From 0 to 90 degrees the end becomes -270, a
        // sweep of three quarters. Equal angles lose a full turn as well and give the whole
        // ellipse; the tiny tolerance makes nearly equal ones behave the same.
        cairo_arc_negative(cr, 0, 0, 1, a1, a2 <= a1 - 1e-9 ? a2 : a2 - 2 * M_PI);
        if (kind != ArcKind::Arc)
            cairo_close_path(cr);
        cairo_restore(cr);
    };
    FillAndStroke(*dc, r, path, kind != ArcKind::Arc, true);
    return TRUE;
}

// 3-D edge colours by system colour index.
constexpr int kColor3DLight = 22;
constexpr int kColor3DDarkShadow = 21;
constexpr int kColorBtnHighlight = 20;
constexpr int kColorBtnShadow = 16;
constexpr int kColorBtnFace = 15;
constexpr int kColorWindow = 5;
constexpr int kColorWindowFrame = 6;
constexpr int kColorBtnText = 18;

void FillTarget(DC& dc, const RECT& r, COLORREF color)
{
    // Takes just the colour; the DC's brush and raster operation are not consulted.
    Paint p;
    p.color = PixelFromColor(color);
    PaintRegion(dc, RegionData::FromRect(r), p);
}

} // namespace

} // namespace gdi

using namespace gdi;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // The position is kept in logical coordinates and converted when a line is drawn. The old one
    // must be read before it is overwritten.
    if (old)
        *old = dc->state.position;
    dc->state.position = { x, y };
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pos)
{
    auto dc = LookupDC(hdc);
    if (!dc || !pos)
        return FALSE;
    *pos = dc->state.position;
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    POINT from = dc->state.position;
    // The end pixel is left to the next LineTo, which starts there, so a chain of calls has no
    // doubled joints. Dashes do start afresh with each call. The position moves even when the pen
    // is null and nothing shows.
    StrokePolyline(*dc, { { dc->DX(from.x), dc->DY(from.y) }, { dc->DX(x), dc->DY(y) } }, false);
    dc->state.position = { x, y };
    return TRUE;
}

static std::vector<POINT> ToTarget(const DC& dc, const POINT* points, size_t count)
{
    std::vector<POINT> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = { dc.DX(points[i].x), dc.DY(points[i].y) };
    return out;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    auto dc = LookupDC(hdc);
    if (!dc || !points || count < 2)
        return FALSE;
    // Unlike PolylineTo, this neither reads nor moves the current position.
    StrokePolyline(*dc, ToTarget(*dc, points, static_cast<size_t>(count)), false);
    return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count)
{
    auto dc = LookupDC(hdc);
    if (!dc || !points || count == 0)
        return FALSE;
    // The current position becomes the first vertex, so a single given point already makes a line.
    // It is logical like the others and is added before the conversion.
    std::vector<POINT> all { dc->state.position };
    all.insert(all.end(), points, points + count);
    StrokePolyline(*dc, ToTarget(*dc, all.data(), all.size()), false);
    dc->state.position = points[count - 1];
    return TRUE;
}

static BOOL FillPolygons(HDC hdc, const std::vector<std::vector<POINT>>& polygons)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // Starts inside out so that the first point replaces all four sides. If no point was seen it
    // stays that way, and the test below returns before any drawing.
    RECT bounds { INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN };
    std::vector<std::vector<POINT>> target;
    for (auto& poly : polygons) {
        target.push_back(ToTarget(*dc, poly.data(), poly.size()));
        for (auto& p : target.back()) {
            bounds.left = std::min(bounds.left, p.x);
            bounds.top = std::min(bounds.top, p.y);
            bounds.right = std::max(bounds.right, p.x + 1);
            bounds.bottom = std::max(bounds.bottom, p.y + 1);
        }
    }
    if (bounds.left > bounds.right)
        return TRUE;
    // All polygons go into one path, so the fill rule works across them: under even-odd, a square
    // inside another leaves a hole. The callers have made sure that poly[0] exists.
    auto path = [&](cairo_t* cr) {
        for (auto& poly : target) {
            cairo_move_to(cr, poly[0].x + 0.5, poly[0].y + 0.5);
            for (size_t i = 1; i < poly.size(); ++i)
                cairo_line_to(cr, poly[i].x + 0.5, poly[i].y + 0.5);
            cairo_close_path(cr);
        }
    };
    FillAndStroke(*dc, bounds, path, true, false,
        dc->state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // Outlines are drawn here rather than by FillAndStroke because StrokePolyline knows the
    // dashes, caps and joins.
    for (auto& poly : target)
        StrokePolyline(*dc, poly, true);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    return FillPolygons(hdc, { std::vector<POINT>(points, points + count) });
}

BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons)
{
    if (!points || !counts || polygons <= 0)
        return FALSE;
    // `points` is one flat array: counts of 3 and 4 use points 0 to 2 and 3 to 6. The list is
    // completed before anything is drawn, so a bad count leaves the target untouched.
    std::vector<std::vector<POINT>> list;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 2)
            return FALSE;
        list.emplace_back(points, points + counts[i]);
        points += counts[i];
    }
    return FillPolygons(hdc, list);
}

BOOL PolyBezier(HDC hdc, const POINT* points, DWORD count)
{
    auto dc = LookupDC(hdc);
    // One start point plus three per curve: 4, 7, 10 and so on. Testing for less than 4 first also
    // keeps the unsigned count - 1 from wrapping at zero.
    if (!dc || !points || count < 4 || (count - 1) % 3 != 0)
        return FALSE;
    auto pts = ToTarget(*dc, points, count);
    // A Bezier curve stays within the hull of its control points, so their bounding box is enough.
    RECT bounds { pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1 };
    for (auto& p : pts) {
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x + 1);
        bounds.bottom = std::max(bounds.bottom, p.y + 1);
    }
    auto path = [&](cairo_t* cr) {
        cairo_move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
        // Each curve starts where the last one ended; with 7 points i takes the values 1 and 4.
        for (size_t i = 1; i + 2 < pts.size(); i += 3)
            cairo_curve_to(cr, pts[i].x + 0.5, pts[i].y + 0.5, pts[i + 1].x + 0.5, pts[i + 1].y + 0.5,
                pts[i + 2].x + 0.5, pts[i + 2].y + 0.5);
    };
    FillAndStroke(*dc, bounds, path, false, true);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    RECT r = TargetRect(*dc, left, top, right, bottom);
    if (IsRectEmpty(&r))
        return TRUE;
    bool nullPen = IsNullPen(*dc);
    if (!IsNullBrush(*dc)) {
        // Without a pen the filled area is one pixel smaller on the right and bottom.
        RECT fill = nullPen ? RECT { r.left, r.top, r.right - 1, r.bottom - 1 } : r;
        // Painted as a region, which gives exact pixel edges without a mask. It has to come before
        // the outline, which overlaps its border.
        PaintRegion(*dc, RegionData::FromRect(fill), BrushPaint(*dc, *dc->state.brush));
    }
    if (nullPen)
        return TRUE;
    int width = PenWidth(*dc);
    if (width == 1) {
        // Corners name the last pixels inside the rectangle, so the exclusive right and bottom are
        // reduced by one.
        POINT corners[]
            = { { r.left, r.top }, { r.right - 1, r.top }, { r.right - 1, r.bottom - 1 }, { r.left, r.bottom - 1 } };
        StrokePolyline(*dc, std::vector<POINT>(std::begin(corners), std::end(corners)), true);
        // In a 1 by 1 rectangle all four corners coincide and the closed line plots nothing. This
        // segment, with its end pixel dropped, marks the one pixel at the corner.
        if (r.right - r.left == 1 || r.bottom - r.top == 1)
            StrokePolyline(*dc, { corners[2], { corners[2].x + 1, corners[2].y } }, false);
        return TRUE;
    }
    auto path = [&](cairo_t* cr) {
        // Runs through the centres of the border pixels, so a wide pen spreads evenly to both
        // sides. Filling is already done, hence the outline alone below.
        cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
    };
    FillAndStroke(*dc, r, path, false, true);
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    RECT r = TargetRect(*dc, left, top, right, bottom);
    double x0 = r.left + 0.5;
    double y0 = r.top + 0.5;
    double x1 = r.right - 0.5;
    double y1 = r.bottom - 0.5;
    // width and height are full diameters of the corner ellipse, so they are halved, then limited
    // to half the box. A box 20 wide spans 19 between pixel centres, and a width of 30 gives 9.5
    // instead of 15, so opposite corners meet without crossing.
    double rx = std::min(std::abs(width) / 2.0, (x1 - x0) / 2);
    double ry = std::min(std::abs(height) / 2.0, (y1 - y0) / 2);
    auto path = [&](cairo_t* cr) {
        auto corner = [&](double cx, double cy, double a0, double a1) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
            cairo_arc(cr, 0, 0, 1, a0, a1);
            cairo_restore(cr);
        };
        cairo_new_sub_path(cr);
        // The corners run clockwise on screen from the top right. cairo_arc joins the current
        // point to the start of the next arc, and those joins are the straight sides, so the order
        // matters.
        corner(x1 - rx, y0 + ry, -M_PI / 2, 0);
        corner(x1 - rx, y1 - ry, 0, M_PI / 2);
        corner(x0 + rx, y1 - ry, M_PI / 2, M_PI);
        corner(x0 + rx, y0 + ry, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    };
    FillAndStroke(*dc, r, path, true, true);
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    RECT r = TargetRect(*dc, left, top, right, bottom);
    auto path = [&](cairo_t* cr) {
        EllipsePath(cr, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, (r.right - r.left - 1) / 2.0,
            (r.bottom - r.top - 1) / 2.0);
    };
    FillAndStroke(*dc, r, path, true, true);
    return TRUE;
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    return DrawArc(hdc, left, top, right, bottom, xr1, yr1, xr2, yr2, ArcKind::Pie);
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    return DrawArc(hdc, left, top, right, bottom, xr1, yr1, xr2, yr2, ArcKind::Arc);
}

BOOL Chord(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    return DrawArc(hdc, left, top, right, bottom, xr1, yr1, xr2, yr2, ArcKind::Chord);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    int tx = dc->DX(x);
    int ty = dc->DY(y);
    // Tested on target coordinates before the bitmap is opened, so a clipped pixel costs no access
    // to the surface.
    if (!dc->EffectiveClip().Contains(tx, ty))
        return CLR_INVALID;
    // The flag is true here, where the pixel is written, and false in GetPixel, which just reads.
    TargetAccess access(*dc, true);
    if (!access)
        return CLR_INVALID;
    access.bitmap()->view.Row(ty)[tx] = PixelFromColor(color);
    // Clearing the top byte keeps the result apart from CLR_INVALID, which has all bits set;
    // SetPixelV relies on that difference.
    return color & 0x00FFFFFF;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color)
{
    return SetPixel(hdc, x, y, color) != CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return CLR_INVALID;
    int tx = dc->DX(x);
    int ty = dc->DY(y);
    if (!dc->EffectiveClip().Contains(tx, ty))
        return CLR_INVALID;
    TargetAccess access(*dc, false);
    if (!access)
        return CLR_INVALID;
    return ColorFromPixel(access.bitmap()->view.Row(ty)[tx]);
}

// ---- user-side helpers --------------------------------------------------------------------------

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    auto dc = LookupDC(hdc);
    auto b = BrushFromHandle(brush);
    if (!dc || !rect || !b)
        return FALSE;
    RECT r = TargetRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // Tests the caller's rectangle because TargetRect has already put reversed corners in order. A
    // reversed rectangle counts as empty and succeeds without painting.
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    Paint p = BrushPaint(*dc, *b);
    // Replaces the operation that came with the brush paint, so an R2_XORPEN set on the DC has no
    // effect on this fill.
    p.rop2 = R2_COPYPEN;
    PaintRegion(*dc, RegionData::FromRect(r), p);
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    auto dc = LookupDC(hdc);
    auto b = BrushFromHandle(brush);
    if (!dc || !rect || !b)
        return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    RECT r = TargetRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // The frame is one pixel wide whatever the pen. For a 10 by 10 rectangle, 100 pixels less the
    // inner 64 leave 36, and being one region they are painted once, corners included.
    RECT inner { r.left + 1, r.top + 1, r.right - 1, r.bottom - 1 };
    RegionData frame = RegionData::Combine(RegionData::FromRect(r), RegionData::FromRect(inner), RGN_DIFF);
    Paint p = BrushPaint(*dc, *b);
    p.rop2 = R2_COPYPEN;
    PaintRegion(*dc, frame, p);
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect)
        return FALSE;
    Paint p;
    p.type = Paint::Type::Invert;
    // Reversed corners are put in order by TargetRect here and the area is inverted, whereas
    // FillRect would skip it.
    PaintRegion(*dc, RegionData::FromRect(TargetRect(*dc, rect->left, rect->top, rect->right, rect->bottom)), p);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = TargetRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    if (IsRectEmpty(&r))
        return TRUE;
    // Every other pixel of the border inverted, so a second call takes it away again.
    RECT bounds = r;
    // The dots are gathered in one mask and painted together, so a corner shared by two sides is
    // inverted once, not back again.
    MaskCanvas canvas(*dc, bounds);
    if (!canvas)
        return TRUE;
    for (int x = r.left; x < r.right; ++x) {
        // A pixel is set where x + y is even, in target coordinates, so the dots keep their rhythm
        // round the corners. A rectangle from (0, 0) to (4, 3) gets (0, 0), (2, 0), (0, 2), (2, 2)
        // and (3, 1).
        if ((x + r.top) % 2 == 0)
            canvas.Set(x, r.top);
        if ((x + r.bottom - 1) % 2 == 0 && r.bottom - 1 > r.top)
            canvas.Set(x, r.bottom - 1);
    }
    // The first and last rows are left out because the loop above has done them.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        if ((r.left + y) % 2 == 0)
            canvas.Set(r.left, y);
        if ((r.right - 1 + y) % 2 == 0 && r.right - 1 > r.left)
            canvas.Set(r.right - 1, y);
    }
    Paint p;
    p.type = Paint::Type::Invert;
    PaintMask(*dc, canvas.Finish(), p);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = TargetRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    // Paints one ring, a pixel wide, on the sides named in flags and then shrinks r by those
    // sides, so the next call draws inside it. Bottom and right come last and win the corners they
    // share with top and left.
    auto band = [&](COLORREF topLeft, COLORREF bottomRight) {
        if (IsRectEmpty(&r))
            return;
        if (flags & BF_TOP)
            FillTarget(*dc, { r.left, r.top, r.right, r.top + 1 }, topLeft);
        if (flags & BF_LEFT)
            FillTarget(*dc, { r.left, r.top, r.left + 1, r.bottom }, topLeft);
        if (flags & BF_BOTTOM)
            FillTarget(*dc, { r.left, r.bottom - 1, r.right, r.bottom }, bottomRight);
        if (flags & BF_RIGHT)
            FillTarget(*dc, { r.right - 1, r.top, r.right, r.bottom }, bottomRight);
        // Shrinking waits until all sides are painted, as each of them needs the full rectangle.
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    };
    if (flags & (BF_FLAT | BF_MONO)) {
        COLORREF c = SysColor((flags & BF_MONO) ? kColorWindowFrame : kColorBtnShadow);
        if (edge & BDR_OUTER)
            band(c, c);
        if (edge & BDR_INNER)
            band((flags & BF_MONO) ? SysColor(kColorWindow) : SysColor(kColorBtnFace),
                (flags & BF_MONO) ? SysColor(kColorWindow) : SysColor(kColorBtnFace));
    } else {
        // The outer and inner rings are chosen separately, so mixed edges work too: EDGE_ETCHED is
        // a sunken outer ring around a raised inner one.
        if (edge & BDR_RAISEDOUTER)
            band(SysColor(kColor3DLight), SysColor(kColor3DDarkShadow));
        else if (edge & BDR_SUNKENOUTER)
            band(SysColor(kColorBtnShadow), SysColor(kColorBtnHighlight));
        if (edge & BDR_RAISEDINNER)
            band(SysColor(kColorBtnHighlight), SysColor(kColorBtnShadow));
        else if (edge & BDR_SUNKENINNER)
            band(SysColor(kColor3DDarkShadow), SysColor(kColor3DLight));
    }
    // By now r is what the rings left over, so the middle does not paint over them.
    if ((flags & BF_MIDDLE) && !IsRectEmpty(&r))
        FillTarget(*dc, r, SysColor((flags & BF_MONO) ? kColorWindow : kColorBtnFace));
    if (flags & BF_ADJUST) {
        // r is in target coordinates and must be shifted back for the caller. A 20 by 20 rectangle
        // at the origin with EDGE_RAISED and BF_RECT returns as 2, 2, 18, 18.
        OffsetRect(&r, -dc->DX(0), -dc->DY(0));
        *rect = r;
    }
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect)
        return FALSE;
    // Works on a copy, so the caller's rectangle stays as it is.
    RECT r = *rect;
    COLORREF ink = SysColor((state & DFCS_INACTIVE) ? 17 : kColorBtnText);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    // The helpers below draw with whatever the DC has selected, so the ink pen goes in here and
    // the old one is put back at the end.
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    int cx = (r.left + r.right) / 2;
    int cy = (r.top + r.bottom) / 2;
    switch (type) {
    case DFC_BUTTON:
        // Comparing the low five bits as a whole keeps state flags above them, such as
        // DFCS_PUSHED, out of the choice.
        if ((state & 0x1F) == DFCS_BUTTONPUSH) {
            DrawEdge(hdc, &r, (state & (DFCS_PUSHED | DFCS_CHECKED)) ? EDGE_SUNKEN : EDGE_RAISED,
                BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
        } else if (state & DFCS_BUTTONRADIO) {
            HBRUSH face = CreateSolidBrush(SysColor(kColorWindow));
            HGDIOBJ oldBrush = SelectObject(hdc, face);
            // The smaller side sets the diameter, so the button stays round and centred in an
            // oblong rectangle.
            int s = std::min(w, h);
            Ellipse(hdc, cx - s / 2, cy - s / 2, cx - s / 2 + s, cy - s / 2 + s);
            if (state & DFCS_CHECKED) {
                HBRUSH dot = CreateSolidBrush(ink);
                SelectObject(hdc, dot);
                // The extra 1 makes the width odd and so centred on cx: for a size of 13 the dot
                // reaches from cx - 3 to cx + 3.
                Ellipse(hdc, cx - s / 4, cy - s / 4, cx + s / 4 + 1, cy + s / 4 + 1);
                // A brush must not be deleted while it is selected, so the face goes back in
                // first.
                SelectObject(hdc, face);
                DeleteObject(dot);
            }
            SelectObject(hdc, oldBrush);
            DeleteObject(face);
        } else {
            RECT box = r;
            // BF_ADJUST turns box into the area inside the edge, which is then filled and used to
            // place the tick.
            DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
            HBRUSH face = CreateSolidBrush(SysColor(kColorWindow));
            FillRect(hdc, &box, face);
            DeleteObject(face);
            if (state & DFCS_CHECKED) {
                int bw = box.right - box.left;
                int bh = box.bottom - box.top;
                // The same tick three times, each one pixel lower, gives a stroke three pixels
                // high. In a 13 by 13 control box is 9 by 9 from (2, 2), and the first pass goes
                // through (4, 5), (5, 7) and (10, 3).
                for (int i = 0; i < 3; ++i) {
                    MoveToEx(hdc, box.left + bw / 4, box.top + bh / 2 - 1 + i, nullptr);
                    LineTo(hdc, box.left + bw / 2 - 1, box.top + bh * 3 / 4 - 1 + i);
                    LineTo(hdc, box.right - bw / 5, box.top + bh / 4 - 1 + i);
                }
            }
        }
        break;
    case DFC_CAPTION: {
        DrawEdge(hdc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        int m = std::min(w, h) / 4;
        switch (state & 0xF) {
        case DFCS_CAPTIONCLOSE:
            MoveToEx(hdc, r.left + m, r.top + m, nullptr);
            LineTo(hdc, r.right - m, r.bottom - m);
            // LineTo leaves out its end pixel, hence the shifts by one. At 20 by 20 m is 5: the
            // first diagonal covers x 5 to 14, and this one 14 down to 5.
            MoveToEx(hdc, r.right - m - 1, r.top + m, nullptr);
            LineTo(hdc, r.left + m - 1, r.bottom - m);
            break;
        case DFCS_CAPTIONMIN:
            MoveToEx(hdc, r.left + m, r.bottom - m - 1, nullptr);
            LineTo(hdc, r.right - m, r.bottom - m - 1);
            break;
        default: {
            RECT box { r.left + m, r.top + m, r.right - m, r.bottom - m };
            HBRUSH b = CreateSolidBrush(ink);
            FrameRect(hdc, &box, b);
            DeleteObject(b);
            break;
        }
        }
        break;
    }
    case DFC_SCROLL:
    case DFC_MENU: {
        if (type == DFC_SCROLL)
            DrawEdge(hdc, &r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
        // At least 2, so that s / 2 is not zero and the triangle keeps some height. A 16 by 16
        // button gives 4: a base 8 across and a height of 4.
        int s = std::max(2, std::min(w, h) / 4);
        POINT tri[3];
        UINT kind = state & 0xF;
        // Menu and scroll codes reuse the same small numbers, so the menu arrow is translated
        // before the switch; untranslated it would be taken for the up arrow.
        if (type == DFC_MENU)
            kind = (kind == DFCS_MENUARROW) ? DFCS_SCROLLRIGHT : 0xF;
        switch (kind) {
        case DFCS_SCROLLUP:
            tri[0] = { cx - s, cy + s / 2 };
            tri[1] = { cx + s, cy + s / 2 };
            tri[2] = { cx, cy - s / 2 };
            break;
        case DFCS_SCROLLDOWN:
            tri[0] = { cx - s, cy - s / 2 };
            tri[1] = { cx + s, cy - s / 2 };
            tri[2] = { cx, cy + s / 2 };
            break;
        case DFCS_SCROLLLEFT:
            tri[0] = { cx + s / 2, cy - s };
            tri[1] = { cx + s / 2, cy + s };
            tri[2] = { cx - s / 2, cy };
            break;
        case DFCS_SCROLLRIGHT:
            tri[0] = { cx - s / 2, cy - s };
            tri[1] = { cx - s / 2, cy + s };
            tri[2] = { cx + s / 2, cy };
            break;
        default: tri[0] = tri[1] = tri[2] = { cx, cy }; break;
        }
        HBRUSH b = CreateSolidBrush(ink);
        HGDIOBJ oldBrush = SelectObject(hdc, b);
        // Filled with the ink brush and outlined with the ink pen, so the border pixels have the
        // same colour.
        Polygon(hdc, tri, 3);
        SelectObject(hdc, oldBrush);
        DeleteObject(b);
        break;
    }
    default: break;
    }
    // Deselect first, then delete: the DC must not be left holding a deleted pen.
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
    return TRUE;
}
