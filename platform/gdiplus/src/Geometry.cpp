/*
 * Supplies affine matrices, vector paths and regions, leaning on cairo for curve geometry and on
 * GDI for pixel-level region arithmetic. A path is two parallel arrays, points and type bytes,
 * which AppendTo replays into a cairo context for bounds, hit tests and masks. A region is a tree
 * of RegionNode objects whose leaves are shapes and whose inner nodes hold a set operation. Copied
 * regions share nodes, so changes build new nodes or clone old ones. Questions about points and
 * bounds walk the tree directly, while emptiness and equality first turn it into an HRGN.
 */
#include "Geometry.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

namespace Gdiplus {

// ---- Matrix ----------------------------------------------------------------------------------

Matrix::Matrix() = default;

Matrix::Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
    : m_m { m11, m12, m21, m22, dx, dy }
{
}

// Solves for the one affine map that takes three rectangle corners to three given points; the
// fourth corner then lands on p[1] + p[2] - p[0]. For a rectangle (0, 0, 10, 20) and points (5,
// 5), (25, 5), (5, 45), both scales come out as 2 and the offset as (5, 5), so corner (10, 20)
// goes to (25, 45).
Matrix::Matrix(const RectF& rect, const PointF* p)
{
    // Width and height are divisors below, so a flat rectangle has no solution and is refused
    // first.
    if (!p || rect.Width == 0 || rect.Height == 0) {
        m_status = InvalidParameter;
        return;
    }
    // Maps the rectangle's corners to p[0] (top-left), p[1] (top-right), p[2] (bottom-left).
    REAL m11 = (p[1].X - p[0].X) / rect.Width;
    REAL m12 = (p[1].Y - p[0].Y) / rect.Width;
    REAL m21 = (p[2].X - p[0].X) / rect.Height;
    REAL m22 = (p[2].Y - p[0].Y) / rect.Height;
    // The offset is what remains once the linear part has moved the rectangle's own origin, so
    // that (rect.X, rect.Y) lands exactly on p[0].
    REAL dx = p[0].X - m11 * rect.X - m21 * rect.Y;
    REAL dy = p[0].Y - m12 * rect.X - m22 * rect.Y;
    SetElements(m11, m12, m21, m22, dx, dy);
}

// The caller's array must have room for six values, written in the order m11, m12, m21, m22, dx,
// dy. Const methods also record their outcome in m_status, so it tells of the latest call that set
// it.
Status Matrix::GetElements(REAL* m) const
{
    if (!m)
        return m_status = InvalidParameter;
    std::copy(m_m, m_m + 6, m);
    return m_status = Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy)
{
    REAL v[6] = { m11, m12, m21, m22, dx, dy };
    std::copy(v, v + 6, m_m);
    return m_status = Ok;
}

Status Matrix::Reset()
{
    return SetElements(1, 0, 0, 1, 0, 0);
}

// Row-vector convention: a point is transformed as [x y 1] * M.
static void Mul(const REAL* a, const REAL* b, REAL* r)
{
    // The product is built in a temporary because Combine passes m_m as both an input and the
    // result; writing straight to r would spoil elements still to be read.
    REAL t[6];
    t[0] = a[0] * b[0] + a[1] * b[2];
    t[1] = a[0] * b[1] + a[1] * b[3];
    t[2] = a[2] * b[0] + a[3] * b[2];
    t[3] = a[2] * b[1] + a[3] * b[3];
    t[4] = a[4] * b[0] + a[5] * b[2] + b[4];
    t[5] = a[4] * b[1] + a[5] * b[3] + b[5];
    std::copy(t, t + 6, r);
}

// Under the row-vector convention the left factor acts on a point first. With a matrix that
// doubles, prepending a translation by 10 takes x = 1 to (1 + 10) * 2 = 22, while appending it
// gives 1 * 2 + 10 = 12.
Status Matrix::Combine(const REAL* other, MatrixOrder order)
{
    if (order == MatrixOrderPrepend)
        Mul(other, m_m, m_m);
    else
        Mul(m_m, other, m_m);
    return m_status = Ok;
}

Status Matrix::Multiply(const Matrix* other, MatrixOrder order)
{
    if (!other)
        return m_status = InvalidParameter;
    return Combine(other->m_m, order);
}

Status Matrix::Translate(REAL dx, REAL dy, MatrixOrder order)
{
    REAL t[6] = { 1, 0, 0, 1, dx, dy };
    return Combine(t, order);
}

Status Matrix::Scale(REAL sx, REAL sy, MatrixOrder order)
{
    REAL t[6] = { sx, 0, 0, sy, 0, 0 };
    return Combine(t, order);
}

// The angle is in degrees. A positive one turns the x axis towards the y axis, which is clockwise
// on a screen with y pointing down: at 90 degrees (1, 0) becomes (0, 1).
Status Matrix::Rotate(REAL angle, MatrixOrder order)
{
    double r = angle * M_PI / 180.0;
    REAL c = static_cast<REAL>(std::cos(r));
    REAL s = static_cast<REAL>(std::sin(r));
    REAL t[6] = { c, s, -s, c, 0, 0 };
    return Combine(t, order);
}

// A point must be moved so that the centre is at the origin, then rotated, then moved back. Each
// prepended step acts before those already there, so the prepend branch issues the three steps in
// reverse.
Status Matrix::RotateAt(REAL angle, const PointF& center, MatrixOrder order)
{
    if (order == MatrixOrderPrepend) {
        Translate(center.X, center.Y, order);
        Rotate(angle, order);
        return Translate(-center.X, -center.Y, order);
    }
    Translate(-center.X, -center.Y, order);
    Rotate(angle, order);
    return Translate(center.X, center.Y, order);
}

// Here sx shifts x in proportion to y and sy shifts y in proportion to x: x' = x + sx * y and y' =
// sy * x + y.
Status Matrix::Shear(REAL sx, REAL sy, MatrixOrder order)
{
    REAL t[6] = { 1, sy, sx, 1, 0, 0 };
    return Combine(t, order);
}

// On a near-zero determinant the elements stay as they were and only the status reports it. The
// determinant is taken in double so that the products of two floats lose no digits before the
// subtraction.
Status Matrix::Invert()
{
    double det = static_cast<double>(m_m[0]) * m_m[3] - static_cast<double>(m_m[1]) * m_m[2];
    if (std::abs(det) < 1e-12)
        return m_status = InvalidParameter;
    REAL a = static_cast<REAL>(m_m[3] / det);
    REAL b = static_cast<REAL>(-m_m[1] / det);
    REAL c = static_cast<REAL>(-m_m[2] / det);
    REAL d = static_cast<REAL>(m_m[0] / det);
    // The inverse offset is the old offset, negated and sent through the inverted linear part. For
    // a scale of 2 with dx = 10, a is 0.5 and the new dx is -5, so 3 goes to 16 and back to 16 *
    // 0.5 - 5 = 3.
    REAL dx = -(m_m[4] * a + m_m[5] * c);
    REAL dy = -(m_m[4] * b + m_m[5] * d);
    return SetElements(a, b, c, d, dx, dy);
}

Status Matrix::TransformPoints(PointF* points, INT count) const
{
    if (!points || count < 0)
        return m_status = InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        // Both coordinates are saved first, since the new Y needs the old X after points[i].X has
        // been overwritten.
        REAL x = points[i].X;
        REAL y = points[i].Y;
        points[i].X = x * m_m[0] + y * m_m[2] + m_m[4];
        points[i].Y = x * m_m[1] + y * m_m[3] + m_m[5];
    }
    return m_status = Ok;
}

Status Matrix::TransformPoints(Point* points, INT count) const
{
    if (!points || count < 0)
        return m_status = InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        PointF p(static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y));
        TransformPoints(&p, 1);
        // Results round to the nearest integer with halves going away from zero, so 2.5 gives 3
        // and -2.5 gives -3.
        points[i] = Point(static_cast<INT>(std::lround(p.X)), static_cast<INT>(std::lround(p.Y)));
    }
    return m_status = Ok;
}

// Vectors are differences between points, so the translation in m_m[4] and m_m[5] is left out;
// only scale, rotation and shear act on them.
Status Matrix::TransformVectors(PointF* points, INT count) const
{
    if (!points || count < 0)
        return m_status = InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        REAL x = points[i].X;
        REAL y = points[i].Y;
        points[i].X = x * m_m[0] + y * m_m[2];
        points[i].Y = x * m_m[1] + y * m_m[3];
    }
    return m_status = Ok;
}

// Uses the same determinant and threshold as Invert, so the two agree on which matrices can be
// inverted. Change them together.
BOOL Matrix::IsInvertible() const
{
    return std::abs(static_cast<double>(m_m[0]) * m_m[3] - static_cast<double>(m_m[1]) * m_m[2]) >= 1e-12;
}

// The comparison is exact. A matrix rotated by 360 degrees can fail it, because the computed sine
// is a tiny number and not zero.
BOOL Matrix::IsIdentity() const
{
    return m_m[0] == 1 && m_m[1] == 0 && m_m[2] == 0 && m_m[3] == 1 && m_m[4] == 0 && m_m[5] == 0;
}

BOOL Matrix::Equals(const Matrix* other) const
{
    return other && std::equal(m_m, m_m + 6, other->m_m);
}

namespace detail {

// The elements can be passed straight through, as cairo's xx, yx, xy, yy, x0, y0 have the same
// meaning and order as the six stored here.
cairo_matrix_t ToCairo(const Matrix& m)
{
    REAL e[6];
    m.GetElements(e);
    cairo_matrix_t c;
    cairo_matrix_init(&c, e[0], e[1], e[2], e[3], e[4], e[5]);
    return c;
}

// Bézier points of an elliptical arc; angles in degrees, clockwise on screen, measured as
// the direction of the ray from the centre (the way GDI+ gives them).
std::vector<PointF> ArcBeziers(REAL x, REAL y, REAL w, REAL h, REAL start, REAL sweep)
{
    // The result holds one start point followed by three points per segment (two control points
    // and an end point), and at least one segment is produced. AddArc and AddPie depend on this
    // layout and on pts[0] being the start of the arc.
    std::vector<PointF> pts;
    double rx = w / 2.0;
    double ry = h / 2.0;
    double cx = x + rx;
    double cy = y + ry;
    // On an ellipse that is not a circle the ray angle and the parametric angle differ. With rx =
    // 2 and ry = 1, a ray at 45 degrees gives atan2(2, 1), about 63.4 degrees, and the point there
    // is (0.894, 0.894), which does lie on the 45 degree ray.
    auto param = [&](double degrees) {
        double r = degrees * M_PI / 180.0;
        // The ray angle becomes the ellipse's parametric angle, keeping the turn count.
        double t = std::atan2(std::sin(r) * rx, std::cos(r) * ry);
        double turns = std::floor(r / (2 * M_PI) + 0.5);
        double candidate = t + turns * 2 * M_PI;
        // atan2 answers within half a turn of zero, and rounding the turn count can overshoot at
        // the seam. For 180 degrees t is 180 and turns is 1, giving 540; this loop brings it back
        // to 180, within half a turn of the input.
        while (candidate - r > M_PI)
            candidate -= 2 * M_PI;
        while (r - candidate > M_PI)
            candidate += 2 * M_PI;
        return candidate;
    };
    sweep = std::clamp(sweep, -360.0f, 360.0f);
    double a0 = param(start);
    // A full turn is built from a0 directly, so rounding in start + sweep cannot make the ellipse
    // fall short or collapse to nothing.
    double a1 = std::abs(sweep) >= 360 ? a0 + (sweep > 0 ? 2 * M_PI : -2 * M_PI) : param(start + sweep);
    if (sweep > 0 && a1 < a0)
        a1 += 2 * M_PI;
    if (sweep < 0 && a1 > a0)
        a1 -= 2 * M_PI;
    // No segment spans more than a quarter turn, which keeps the cubic close to the true curve:
    // 100 degrees becomes two pieces of 50. The small subtraction stops rounding noise from
    // splitting an exact 90 degrees in two, and the minimum of 1 keeps the division below valid
    // for a zero sweep.
    int segments = std::max(1, static_cast<int>(std::ceil(std::abs(a1 - a0) / (M_PI / 2) - 1e-9)));
    double step = (a1 - a0) / segments;
    // This is the handle length, relative to the radius, for a cubic that follows a circular arc;
    // a quarter turn gives about 0.5523. It takes the sign of step, so for a negative sweep the
    // handles point the other way without a separate case.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double a) {
        return PointF(static_cast<REAL>(cx + rx * std::cos(a)), static_cast<REAL>(cy + ry * std::sin(a)));
    };
    pts.push_back(at(a0));
    for (int i = 0; i < segments; ++i) {
        double s = a0 + i * step;
        double e = s + step;
        PointF p0 = at(s);
        PointF p3 = at(e);
        // The handles lie along the tangent (-rx sin, ry cos): forwards from the segment's start
        // for p1 and backwards from its end for p2, so neighbouring segments join smoothly.
        PointF p1(static_cast<REAL>(p0.X - k * rx * std::sin(s)), static_cast<REAL>(p0.Y + k * ry * std::cos(s)));
        PointF p2(static_cast<REAL>(p3.X + k * rx * std::sin(e)), static_cast<REAL>(p3.Y - k * ry * std::cos(e)));
        pts.push_back(p1);
        pts.push_back(p2);
        pts.push_back(p3);
    }
    return pts;
}

} // namespace detail

// ---- GraphicsPath -------------------------------------------------------------------------------

GraphicsPath::GraphicsPath(FillMode fillMode)
    : m_fillMode(fillMode)
{
}

// Copies both arrays, which must each hold count entries. The type bytes are taken as given and
// not checked for a valid sequence.
GraphicsPath::GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode fillMode)
    : m_fillMode(fillMode)
{
    if (!points || !types || count < 0) {
        m_status = InvalidParameter;
        return;
    }
    m_points.assign(points, points + count);
    m_types.assign(types, types + count);
    // If the last point closes its figure, the next addition starts a new one; otherwise it
    // continues the open figure.
    m_newFigure = count == 0 || (types[count - 1] & PathPointTypeCloseSubpath);
}

Status GraphicsPath::Reset()
{
    m_points.clear();
    m_types.clear();
    m_newFigure = true;
    m_fillMode = FillModeAlternate;
    return m_status = Ok;
}

Status GraphicsPath::SetFillMode(FillMode mode)
{
    m_fillMode = mode;
    return m_status = Ok;
}

Status GraphicsPath::StartFigure()
{
    m_newFigure = true;
    return m_status = Ok;
}

// Sets the close flag on the last point without disturbing its type bits. No closing point is
// stored; the edge back to the start is drawn when AppendTo meets the flag.
Status GraphicsPath::CloseFigure()
{
    if (!m_types.empty())
        m_types.back() |= PathPointTypeCloseSubpath;
    m_newFigure = true;
    return m_status = Ok;
}

// The end of a figure is recognised as a point that is last in the path or is followed by a Start
// point.
Status GraphicsPath::CloseAllFigures()
{
    for (size_t i = 0; i < m_types.size(); ++i)
        if (i + 1 == m_types.size() || (m_types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart)
            m_types[i] |= PathPointTypeCloseSubpath;
    m_newFigure = true;
    return m_status = Ok;
}

// Keeps m_points and m_types the same length, which the rest of the class relies on when it
// indexes both with one counter. It does not touch m_newFigure; callers that bypass Continue must
// handle that themselves.
void GraphicsPath::AppendPoint(const PointF& p, BYTE type)
{
    m_points.push_back(p);
    m_types.push_back(type);
}

// Gives each added piece its first point. An open figure is bridged to it with a line, unless the
// figure already ends there: adding (0,0)-(10,0) and then (10,0)-(10,10) stores three points, not
// four. When m_newFigure is false the path must hold a point, as back() is read.
void GraphicsPath::Continue(const PointF& p)
{
    if (m_newFigure) {
        AppendPoint(p, PathPointTypeStart);
        m_newFigure = false;
    } else if (!m_points.back().Equals(p)) {
        AppendPoint(p, PathPointTypeLine);
    }
}

Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    Continue(PointF(x1, y1));
    AppendPoint(PointF(x2, y2), PathPointTypeLine);
    return m_status = Ok;
}

Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2)
{
    return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status GraphicsPath::AddLines(const PointF* points, INT count)
{
    if (!points || count < 1)
        return m_status = InvalidParameter;
    Continue(points[0]);
    for (INT i = 1; i < count; ++i)
        AppendPoint(points[i], PathPointTypeLine);
    return m_status = Ok;
}

Status GraphicsPath::AddLines(const Point* points, INT count)
{
    if (!points || count < 1)
        return m_status = InvalidParameter;
    std::vector<PointF> f;
    for (INT i = 0; i < count; ++i)
        f.emplace_back(static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y));
    return AddLines(f.data(), count);
}

// The arc's start goes through Continue, so an open figure gains a connecting line to it. The
// remaining points come in threes, as the Bezier type needs. Empty or negative sizes are refused.
Status GraphicsPath::AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    if (width <= 0 || height <= 0)
        return m_status = InvalidParameter;
    auto pts = detail::ArcBeziers(x, y, width, height, startAngle, sweepAngle);
    Continue(pts[0]);
    for (size_t i = 1; i < pts.size(); ++i)
        AppendPoint(pts[i], PathPointTypeBezier);
    return m_status = Ok;
}

Status GraphicsPath::AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
{
    return AddArc(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height),
        startAngle, sweepAngle);
}

Status GraphicsPath::AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    Continue(PointF(x1, y1));
    AppendPoint(PointF(x2, y2), PathPointTypeBezier);
    AppendPoint(PointF(x3, y3), PathPointTypeBezier);
    AppendPoint(PointF(x4, y4), PathPointTypeBezier);
    return m_status = Ok;
}

// A chain needs one start point plus three per curve, so valid counts are 4, 7, 10 and so on; each
// curve starts where the one before it ended.
Status GraphicsPath::AddBeziers(const PointF* points, INT count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return m_status = InvalidParameter;
    Continue(points[0]);
    for (INT i = 1; i < count; ++i)
        AppendPoint(points[i], PathPointTypeBezier);
    return m_status = Ok;
}

// Always forms a figure of its own: the corners bypass Continue, so no line joins it to an open
// figure. Four points are enough, because the close flag on the last one supplies the left edge.
Status GraphicsPath::AddRectangle(const RectF& r)
{
    StartFigure();
    AppendPoint(PointF(r.X, r.Y), PathPointTypeStart);
    AppendPoint(PointF(r.X + r.Width, r.Y), PathPointTypeLine);
    AppendPoint(PointF(r.X + r.Width, r.Y + r.Height), PathPointTypeLine);
    AppendPoint(PointF(r.X, r.Y + r.Height), PathPointTypeLine | PathPointTypeCloseSubpath);
    m_newFigure = true;
    return m_status = Ok;
}

Status GraphicsPath::AddRectangle(const Rect& r)
{
    return AddRectangle(
        RectF(static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width), static_cast<REAL>(r.Height)));
}

Status GraphicsPath::AddRectangles(const RectF* rects, INT count)
{
    if (!rects || count < 0)
        return m_status = InvalidParameter;
    for (INT i = 0; i < count; ++i)
        AddRectangle(rects[i]);
    return m_status = Ok;
}

// For positive sizes the full sweep yields four segments, so 13 points are stored, the last one
// back at the rightmost point. StartFigure comes first so that no line links the ellipse to an
// earlier figure.
Status GraphicsPath::AddEllipse(REAL x, REAL y, REAL width, REAL height)
{
    StartFigure();
    Status s = AddArc(x, y, width, height, 0, 360);
    CloseFigure();
    return s;
}

Status GraphicsPath::AddEllipse(INT x, INT y, INT width, INT height)
{
    return AddEllipse(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

// The figure runs from the centre along a line to the start of the arc, then along the arc;
// closing it draws the second radius back to the centre.
Status GraphicsPath::AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    StartFigure();
    AppendPoint(PointF(x + width / 2, y + height / 2), PathPointTypeStart);
    m_newFigure = false;
    auto pts = detail::ArcBeziers(x, y, width, height, startAngle, sweepAngle);
    AppendPoint(pts[0], PathPointTypeLine);
    for (size_t i = 1; i < pts.size(); ++i)
        AppendPoint(pts[i], PathPointTypeBezier);
    return CloseFigure();
}

// StartFigure must come before AddLines, whose Continue then stores points[0] as a Start point.
// Fewer than three points enclose no area and are refused.
Status GraphicsPath::AddPolygon(const PointF* points, INT count)
{
    if (!points || count < 3)
        return m_status = InvalidParameter;
    StartFigure();
    AddLines(points, count);
    return CloseFigure();
}

Status GraphicsPath::AddPolygon(const Point* points, INT count)
{
    if (!points || count < 3)
        return m_status = InvalidParameter;
    StartFigure();
    AddLines(points, count);
    return CloseFigure();
}

Status GraphicsPath::AddPath(const GraphicsPath* path, BOOL connect)
{
    if (!path)
        return m_status = InvalidParameter;
    for (size_t i = 0; i < path->m_points.size(); ++i) {
        BYTE type = path->m_types[i];
        if (i == 0) {
            // Joining turns the first Start into a Line and keeps its flag bits, so the added path
            // carries on the open figure. With no open figure the Start has to stay, since there
            // is nothing to join.
            if (connect && !m_newFigure)
                type = (type & ~PathPointTypePathTypeMask) | PathPointTypeLine;
        }
        AppendPoint(path->m_points[i], type);
    }
    m_newFigure = path->m_types.empty() || (path->m_types.back() & PathPointTypeCloseSubpath);
    return m_status = Ok;
}

// A null matrix counts as no transform and succeeds, unlike in Region::Transform.
Status GraphicsPath::Transform(const Matrix* matrix)
{
    if (!matrix)
        return m_status = Ok;
    // TransformPoints rejects a null pointer, and data() of an empty vector may be null, so an
    // empty path skips the call.
    if (!m_points.empty())
        matrix->TransformPoints(m_points.data(), static_cast<INT>(m_points.size()));
    return m_status = Ok;
}

// Adds to whatever path the context already holds; a caller reusing a context must clear it first,
// as RegionNode::Render does. Coordinates pass through the context's current matrix.
void GraphicsPath::AppendTo(cairo_t* cr) const
{
    size_t n = m_points.size();
    for (size_t i = 0; i < n; ++i) {
        BYTE type = m_types[i] & PathPointTypePathTypeMask;
        const PointF& p = m_points[i];
        if (type == PathPointTypeStart) {
            cairo_move_to(cr, p.X, p.Y);
        } else if (type == PathPointTypeBezier && i + 2 < n) {
            cairo_curve_to(cr, p.X, p.Y, m_points[i + 1].X, m_points[i + 1].Y, m_points[i + 2].X, m_points[i + 2].Y);
            // A curve uses three entries. Moving on to its end point here lets the close test
            // below look at that entry, where the flag is stored. If fewer than three entries
            // remain, they are drawn as lines.
            i += 2;
        } else {
            cairo_line_to(cr, p.X, p.Y);
        }
        if (m_types[i] & PathPointTypeCloseSubpath)
            cairo_close_path(cr);
    }
}

namespace detail {

// A scratch cairo context for geometry questions (bounds, hit tests).
struct Scratch {
    // The tiny surface is enough because cairo's path extents and fill or stroke tests ignore
    // surface size and clip. The object owns both handles, so keep it as a local and do not copy
    // it.
    Scratch()
    {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(surface);
    }
    ~Scratch()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

} // namespace detail

Status GraphicsPath::GetBounds(RectF* bounds, const Matrix* matrix, const Pen* pen) const
{
    if (!bounds)
        return m_status = InvalidParameter;
    if (m_points.empty()) {
        *bounds = RectF();
        return m_status = Ok;
    }
    detail::Scratch s;
    if (matrix) {
        cairo_matrix_t m = detail::ToCairo(*matrix);
        cairo_set_matrix(s.cr, &m);
    }
    // The path is added while the matrix is set, as cairo transforms points when they enter the
    // path. In the branch without a pen, switching to the identity afterwards makes the extents
    // come back in transformed coordinates.
    AppendTo(s.cr);
    double x0, y0, x1, y1;
    if (pen) {
        pen->ApplyTo(s.cr);
        cairo_stroke_extents(s.cr, &x0, &y0, &x1, &y1);
    } else {
        // Tight bounds of the curves, not of their control points.
        cairo_identity_matrix(s.cr);
        cairo_path_extents(s.cr, &x0, &y0, &x1, &y1);
    }
    *bounds
        = RectF(static_cast<REAL>(x0), static_cast<REAL>(y0), static_cast<REAL>(x1 - x0), static_cast<REAL>(y1 - y0));
    return m_status = Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const Matrix* matrix, const Pen* pen) const
{
    if (!bounds)
        return m_status = InvalidParameter;
    RectF f;
    Status s = GetBounds(&f, matrix, pen);
    // Edges are rounded outwards and the size is taken from the rounded edges. A span from 0.6 to
    // 2.4 becomes 0 to 3; rounding up its width of 1.8 would give only 2 and miss part of it.
    int left = static_cast<int>(std::floor(f.X));
    int top = static_cast<int>(std::floor(f.Y));
    *bounds = Rect(
        left, top, static_cast<int>(std::ceil(f.GetRight())) - left, static_cast<int>(std::ceil(f.GetBottom())) - top);
    return s;
}

// The fill mode decides points covered more than once: inside two nested rectangles drawn in the
// same direction, Winding counts the inner one as filled and Alternate as a hole. The Graphics
// argument is not used.
BOOL GraphicsPath::IsVisible(REAL x, REAL y, const Graphics*) const
{
    detail::Scratch s;
    AppendTo(s.cr);
    cairo_set_fill_rule(s.cr, m_fillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    return cairo_in_fill(s.cr, x, y) ? TRUE : FALSE;
}

BOOL GraphicsPath::IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics*) const
{
    if (!pen)
        return FALSE;
    detail::Scratch s;
    AppendTo(s.cr);
    // cairo_in_stroke goes by the context's line width, caps, joins and dashes, so the pen has to
    // be applied before the test.
    pen->ApplyTo(s.cr);
    return cairo_in_stroke(s.cr, x, y) ? TRUE : FALSE;
}

// Here count is the capacity of the caller's array. If it is smaller than the number of points,
// nothing is copied.
Status GraphicsPath::GetPathPoints(PointF* points, INT count) const
{
    if (!points || count < static_cast<INT>(m_points.size()))
        return m_status = InvalidParameter;
    std::copy(m_points.begin(), m_points.end(), points);
    return m_status = Ok;
}

Status GraphicsPath::GetPathTypes(BYTE* types, INT count) const
{
    if (!types || count < static_cast<INT>(m_types.size()))
        return m_status = InvalidParameter;
    std::copy(m_types.begin(), m_types.end(), types);
    return m_status = Ok;
}

Status GraphicsPath::GetLastPoint(PointF* point) const
{
    if (!point || m_points.empty())
        return m_status = InvalidParameter;
    *point = m_points.back();
    return m_status = Ok;
}

// ---- Region ------------------------------------------------------------------------------------

namespace detail {

std::shared_ptr<RegionNode> RegionNode::MakePath(GraphicsPath path)
{
    auto n = std::make_shared<RegionNode>();
    n->kind = Kind::Path;
    n->path = std::move(path);
    return n;
}

// Stores the shape twice: as a path for drawing and as a plain rectangle for quick, exact answers.
// Code that changes one must change the other, or clear isRect.
std::shared_ptr<RegionNode> RegionNode::MakeRect(const RectF& r)
{
    GraphicsPath p;
    p.AddRectangle(r);
    auto n = MakePath(std::move(p));
    n->isRect = true;
    n->rect = r;
    return n;
}

std::shared_ptr<RegionNode> RegionNode::Make(Kind kind)
{
    auto n = std::make_shared<RegionNode>();
    n->kind = kind;
    return n;
}

bool RegionNode::Contains(double x, double y) const
{
    switch (kind) {
    case Kind::Empty: return false;
    case Kind::Infinite: return true;
    case Kind::Path:
        // Left and top edges are inside, right and bottom edges outside. A rectangle from 0 to 10
        // holds 0 but not 10, so two that touch never both claim a point.
        if (isRect)
            return x >= rect.X && x < rect.GetRight() && y >= rect.Y && y < rect.GetBottom();
        return path.IsVisible(static_cast<REAL>(x), static_cast<REAL>(y));
    case Kind::Combine: {
        bool a = left->Contains(x, y);
        bool b = right->Contains(x, y);
        switch (mode) {
        case CombineModeIntersect: return a && b;
        case CombineModeUnion: return a || b;
        case CombineModeXor: return a != b;
        case CombineModeExclude: return a && !b;
        case CombineModeComplement: return b && !a;
        default: return b;
        }
    }
    }
    return false;
}

// Bounds that hold the region (exact for rectangles and their intersections).
bool RegionNode::Bounds(RectF& out) const
{
    // A false result means there is no area, and then out should not be used; Region::GetBounds
    // puts an empty rectangle there instead.
    switch (kind) {
    case Kind::Empty: return false;
    // Covers the same square as kFar below, as 4194304 is 1 << 22.
    case Kind::Infinite: out = RectF(-4194304.0f, -4194304.0f, 8388608.0f, 8388608.0f); return true;
    case Kind::Path:
        if (isRect) {
            out = rect;
            return !rect.IsEmptyArea();
        }
        path.GetBounds(&out);
        return !out.IsEmptyArea();
    case Kind::Combine: {
        RectF a;
        RectF b;
        bool ha = left->Bounds(a);
        bool hb = right->Bounds(b);
        switch (mode) {
        case CombineModeIntersect: return ha && hb && RectF::Intersect(out, a, b);
        // Taking something away can only shrink the left side, so its whole box still holds the
        // result. It may be larger than what is left.
        case CombineModeExclude: out = a; return ha;
        case CombineModeComplement: out = b; return hb;
        default:
            if (ha && hb)
                return RectF::Union(out, a, b);
            out = ha ? a : b;
            return ha || hb;
        }
    }
    }
    return false;
}

// Changes this node in place, so the caller must own it alone; Region::Transform makes a copy
// first.
void RegionNode::Transform(const Matrix& m)
{
    if (kind == Kind::Path) {
        path.Transform(&m);
        REAL e[6];
        m.GetElements(e);
        // With no rotation or shear the rectangle stays parallel to the axes and can remain one.
        // Anything else, even a quarter turn, relies on the path transformed above.
        if (isRect && e[1] == 0 && e[2] == 0) {
            PointF corners[2] = { PointF(rect.X, rect.Y), PointF(rect.GetRight(), rect.GetBottom()) };
            m.TransformPoints(corners, 2);
            // A negative scale swaps the corners, hence the minimum and absolute values. Mirroring
            // x = 10 to 15 with a scale of -1 gives -10 and -15, so X becomes -15 and the width
            // stays 5.
            rect = RectF(std::min(corners[0].X, corners[1].X), std::min(corners[0].Y, corners[1].Y),
                std::abs(corners[1].X - corners[0].X), std::abs(corners[1].Y - corners[0].Y));
        } else {
            isRect = false;
        }
    } else if (kind == Kind::Combine) {
        // Children may also belong to other regions, so each is cloned before it changes. The
        // recursion repeats this at every level, leaving the other trees untouched.
        left = std::make_shared<RegionNode>(*left);
        right = std::make_shared<RegionNode>(*right);
        left->Transform(m);
        right->Transform(m);
    }
}

// Paints the region's coverage into an A8 group (cairo operators do the set logic).
void RegionNode::Render(cairo_t* cr) const
{
    switch (kind) {
    case Kind::Empty: return;
    case Kind::Infinite: cairo_paint(cr); return;
    case Kind::Path:
        // AppendTo only adds to the current path, so leftovers from an earlier shape have to be
        // dropped first.
        cairo_new_path(cr);
        path.AppendTo(cr);
        cairo_set_fill_rule(
            cr, path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        return;
    case Kind::Combine: {
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        left->Render(cr);
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        right->Render(cr);
        cairo_pattern_t* b = cairo_pop_group(cr);
        cairo_save(cr);
        switch (mode) {
        // The left side is the destination already in the group and the right side is the source.
        // IN therefore multiplies the two coverages, DEST_OUT keeps left where right is absent,
        // and OUT keeps right where left is absent.
        case CombineModeIntersect: cairo_set_operator(cr, CAIRO_OPERATOR_IN); break;
        case CombineModeUnion: cairo_set_operator(cr, CAIRO_OPERATOR_OVER); break;
        case CombineModeXor: cairo_set_operator(cr, CAIRO_OPERATOR_XOR); break;
        case CombineModeExclude: cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT); break;
        case CombineModeComplement: cairo_set_operator(cr, CAIRO_OPERATOR_OUT); break;
        default: cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE); break;
        }
        cairo_set_source(cr, b);
        cairo_paint(cr);
        cairo_restore(cr);
        // cairo_set_source took its own reference, so the one received from cairo_pop_group is
        // released here.
        cairo_pattern_destroy(b);
        cairo_pop_group_to_source(cr);
        cairo_paint(cr);
        return;
    }
    }
}

} // namespace detail

using detail::RegionNode;

Region::Region()
    : m_root(RegionNode::Make(RegionNode::Kind::Infinite))
{
}

Region::Region(const RectF& rect)
    : m_root(RegionNode::MakeRect(rect))
{
}

Region::Region(const Rect& rect)
    : m_root(RegionNode::MakeRect(RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y),
        static_cast<REAL>(rect.Width), static_cast<REAL>(rect.Height))))
{
}

Region::Region(const GraphicsPath* path)
    : m_root(path ? RegionNode::MakePath(*path) : RegionNode::Make(RegionNode::Kind::Empty))
{
}

Region::Region(HRGN hrgn)
    : m_root(RegionNode::Make(RegionNode::Kind::Empty))
{
    // The first call, without a buffer, only asks for the size; zero means the handle gave no
    // data, and the region stays empty with an error status.
    DWORD size = GetRegionData(hrgn, 0, nullptr);
    if (!size) {
        m_status = InvalidParameter;
        return;
    }
    std::vector<uint8_t> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    GetRegionData(hrgn, size, data);
    const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
    // Each rectangle adds one Combine node on top of the last, so the tree, and the recursion that
    // walks it, is as deep as the HRGN has rectangles.
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        Union(Rect(rects[i].left, rects[i].top, rects[i].right - rects[i].left, rects[i].bottom - rects[i].top));
}

// Copying duplicates only the pointer to the root, which makes it cheap. It also means a node
// reachable from m_root must never be edited in place without cloning it first.
Region::Region(const Region& other) = default;
Region& Region::operator=(const Region& other) = default;
Region::~Region() = default;

Status Region::MakeInfinite()
{
    m_root = RegionNode::Make(RegionNode::Kind::Infinite);
    return m_status = Ok;
}

Status Region::MakeEmpty()
{
    m_root = RegionNode::Make(RegionNode::Kind::Empty);
    return m_status = Ok;
}

// Never alters existing nodes: the old root becomes the left child of a new one. That also makes
// it fine to combine a region with itself, since both sides can point to the same node.
Status Region::Combine(std::shared_ptr<RegionNode> other, CombineMode mode)
{
    if (mode == CombineModeReplace) {
        m_root = std::move(other);
        return m_status = Ok;
    }
    // Shortcuts keep plain rectangles plain.
    if (mode == CombineModeIntersect && m_root->kind == RegionNode::Kind::Infinite) {
        m_root = std::move(other);
        return m_status = Ok;
    }
    // Two rectangles intersect to one rectangle, so repeated clipping does not grow the tree: (0,
    // 0, 10, 10) with (5, 5, 10, 10) becomes the single node (5, 5, 5, 5). If they do not overlap,
    // the result is Empty.
    if (mode == CombineModeIntersect && m_root->isRect && other->isRect) {
        RectF r;
        if (!RectF::Intersect(r, m_root->rect, other->rect))
            m_root = RegionNode::Make(RegionNode::Kind::Empty);
        else
            m_root = RegionNode::MakeRect(r);
        return m_status = Ok;
    }
    auto n = RegionNode::Make(RegionNode::Kind::Combine);
    n->mode = mode;
    n->left = m_root;
    n->right = std::move(other);
    m_root = n;
    return m_status = Ok;
}

static std::shared_ptr<RegionNode> RectNode(const Rect& r)
{
    return RegionNode::MakeRect(
        RectF(static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width), static_cast<REAL>(r.Height)));
}

Status Region::Intersect(const RectF& r)
{
    return Combine(RegionNode::MakeRect(r), CombineModeIntersect);
}
Status Region::Intersect(const Rect& r)
{
    return Combine(RectNode(r), CombineModeIntersect);
}
// The path is copied into the node, so later edits to the caller's path do not reach the region. A
// null argument leaves the region as it was and reports InvalidParameter, as in the other pointer
// overloads.
Status Region::Intersect(const GraphicsPath* p)
{
    return p ? Combine(RegionNode::MakePath(*p), CombineModeIntersect) : m_status = InvalidParameter;
}
Status Region::Intersect(const Region* r)
{
    return r ? Combine(r->m_root, CombineModeIntersect) : m_status = InvalidParameter;
}
Status Region::Union(const RectF& r)
{
    return Combine(RegionNode::MakeRect(r), CombineModeUnion);
}
Status Region::Union(const Rect& r)
{
    return Combine(RectNode(r), CombineModeUnion);
}
Status Region::Union(const GraphicsPath* p)
{
    return p ? Combine(RegionNode::MakePath(*p), CombineModeUnion) : m_status = InvalidParameter;
}
Status Region::Union(const Region* r)
{
    return r ? Combine(r->m_root, CombineModeUnion) : m_status = InvalidParameter;
}
Status Region::Xor(const RectF& r)
{
    return Combine(RegionNode::MakeRect(r), CombineModeXor);
}
Status Region::Xor(const GraphicsPath* p)
{
    return p ? Combine(RegionNode::MakePath(*p), CombineModeXor) : m_status = InvalidParameter;
}
Status Region::Xor(const Region* r)
{
    return r ? Combine(r->m_root, CombineModeXor) : m_status = InvalidParameter;
}
Status Region::Exclude(const RectF& r)
{
    return Combine(RegionNode::MakeRect(r), CombineModeExclude);
}
Status Region::Exclude(const Rect& r)
{
    return Combine(RectNode(r), CombineModeExclude);
}
Status Region::Exclude(const GraphicsPath* p)
{
    return p ? Combine(RegionNode::MakePath(*p), CombineModeExclude) : m_status = InvalidParameter;
}
Status Region::Exclude(const Region* r)
{
    return r ? Combine(r->m_root, CombineModeExclude) : m_status = InvalidParameter;
}
// Complement is Exclude with the sides swapped: it keeps what lies in the argument but not in this
// region.
Status Region::Complement(const RectF& r)
{
    return Combine(RegionNode::MakeRect(r), CombineModeComplement);
}
Status Region::Complement(const Region* r)
{
    return r ? Combine(r->m_root, CombineModeComplement) : m_status = InvalidParameter;
}

Status Region::Translate(REAL dx, REAL dy)
{
    Matrix m;
    m.Translate(dx, dy);
    return Transform(&m);
}

Status Region::Transform(const Matrix* matrix)
{
    if (!matrix)
        return m_status = InvalidParameter;
    // Empty and Infinite have no coordinates to move. For the other kinds the root is copied
    // before it changes, because copies of this region may still point to it.
    if (m_root->kind == RegionNode::Kind::Path || m_root->kind == RegionNode::Kind::Combine) {
        m_root = std::make_shared<RegionNode>(*m_root);
        m_root->Transform(*matrix);
    }
    return m_status = Ok;
}

Status Region::GetBounds(RectF* rect, const Graphics*) const
{
    if (!rect)
        return m_status = InvalidParameter;
    if (!m_root->Bounds(*rect))
        *rect = RectF();
    return m_status = Ok;
}

Status Region::GetBounds(Rect* rect, const Graphics* g) const
{
    if (!rect)
        return m_status = InvalidParameter;
    RectF f;
    GetBounds(&f, g);
    int left = static_cast<int>(std::floor(f.X));
    int top = static_cast<int>(std::floor(f.Y));
    *rect = Rect(
        left, top, static_cast<int>(std::ceil(f.GetRight())) - left, static_cast<int>(std::ceil(f.GetBottom())) - top);
    return m_status = Ok;
}

namespace {

constexpr int kFar = 1 << 22; // stands for the plane in GDI region arithmetic

// A shape's pixels (centres inside) as a GDI region, through a non-anti-aliased mask.
HRGN PathRegion(const GraphicsPath& path)
{
    RectF b;
    path.GetBounds(&b);
    int left = std::max(static_cast<int>(std::floor(b.X)), -kFar);
    int top = std::max(static_cast<int>(std::floor(b.Y)), -kFar);
    int right = std::min(static_cast<int>(std::ceil(b.GetRight())), kFar);
    int bottom = std::min(static_cast<int>(std::ceil(b.GetBottom())), kFar);
    // The area is computed in 64 bits because each side can reach 8388608, whose square overflows
    // an int. A box of 8192 by 8192 is exactly at the limit and still allowed; a larger area gives
    // an empty region.
    if (right <= left || bottom <= top || static_cast<int64_t>(right - left) * (bottom - top) > (1 << 26))
        return CreateRectRgn(0, 0, 0, 0);
    int w = right - left;
    int h = bottom - top;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Moves the box's top-left corner to the mask's origin; left and top are added back when the
    // rectangles are recorded.
    cairo_translate(cr, -left, -top);
    path.AppendTo(cr);
    cairo_set_fill_rule(cr, path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(cr);
    cairo_destroy(cr);
    // cairo requires a flush before its pixels are read directly, and the pointer obtained next is
    // valid only until the surface is destroyed.
    cairo_surface_flush(mask);
    const uint8_t* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    std::vector<RECT> rects;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + static_cast<ptrdiff_t>(y) * stride;
        int run = -1;
        // The loop runs one step past the row so that a run touching the right edge is closed too;
        // x < w is tested first, so that step reads no pixel. With left = 10, the row 0 1 1 0 1
        // gives spans 11 to 13 and 14 to 15.
        for (int x = 0; x <= w; ++x) {
            bool in = x < w && row[x];
            if (in && run < 0)
                run = x;
            if (!in && run >= 0) {
                rects.push_back({ left + run, top + y, left + x, top + y + 1 });
                run = -1;
            }
        }
    }
    cairo_surface_destroy(mask);
    std::vector<uint8_t> buffer(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* rd = reinterpret_cast<RGNDATA*>(buffer.data());
    rd->rdh = { sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()), 0, {} };
    if (!rects.empty())
        std::memcpy(rd->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), rd);
}

// Returns a new handle that the caller must delete. At a Combine node the first child's handle is
// reused for the result, which CombineRgn permits, and the second is deleted.
HRGN NodeRegion(const RegionNode& node)
{
    switch (node.kind) {
    case RegionNode::Kind::Empty: return CreateRectRgn(0, 0, 0, 0);
    case RegionNode::Kind::Infinite: return CreateRectRgn(-kFar, -kFar, kFar, kFar);
    case RegionNode::Kind::Path:
        // Rounding the edges picks the pixels whose centres lie inside: 0.4 to 2.6 becomes 0 to 3,
        // covering centres 0.5, 1.5 and 2.5.
        if (node.isRect)
            return CreateRectRgn(static_cast<int>(std::lround(node.rect.X)), static_cast<int>(std::lround(node.rect.Y)),
                static_cast<int>(std::lround(node.rect.GetRight())),
                static_cast<int>(std::lround(node.rect.GetBottom())));
        return PathRegion(node.path);
    case RegionNode::Kind::Combine: {
        HRGN a = NodeRegion(*node.left);
        HRGN b = NodeRegion(*node.right);
        switch (node.mode) {
        case CombineModeIntersect: CombineRgn(a, a, b, RGN_AND); break;
        case CombineModeUnion: CombineRgn(a, a, b, RGN_OR); break;
        case CombineModeXor: CombineRgn(a, a, b, RGN_XOR); break;
        case CombineModeExclude: CombineRgn(a, a, b, RGN_DIFF); break;
        case CombineModeComplement: CombineRgn(a, b, a, RGN_DIFF); break;
        default: CombineRgn(a, b, nullptr, RGN_COPY); break;
        }
        DeleteObject(b);
        return a;
    }
    }
    return CreateRectRgn(0, 0, 0, 0);
}

} // namespace

BOOL Region::IsEmpty(const Graphics*) const
{
    if (m_root->kind == RegionNode::Kind::Empty)
        return TRUE;
    if (m_root->kind == RegionNode::Kind::Infinite)
        return FALSE;
    // Emptiness is judged on whole pixels, so a rectangle from 0.1 to 0.4 rounds to no width and
    // counts as empty.
    HRGN r = NodeRegion(*m_root);
    RECT box;
    bool empty = GetRgnBox(r, &box) == NULLREGION;
    DeleteObject(r);
    return empty ? TRUE : FALSE;
}

BOOL Region::IsInfinite(const Graphics*) const
{
    return m_root->kind == RegionNode::Kind::Infinite;
}

BOOL Region::IsVisible(REAL x, REAL y, const Graphics*) const
{
    return m_root->Contains(x, y) ? TRUE : FALSE;
}

// Compared at pixel level, as GDI+ compares its scan-converted regions.
BOOL Region::Equals(const Region* other, const Graphics*) const
{
    if (!other)
        return FALSE;
    // Comparing pixels lets differently built trees match, for example one rectangle and the union
    // of its two halves. Both temporary handles are deleted before returning.
    HRGN a = NodeRegion(*m_root);
    HRGN b = NodeRegion(*other->m_root);
    BOOL same = EqualRgn(a, b);
    DeleteObject(a);
    DeleteObject(b);
    return same;
}

// The caller must delete the handle. A null result stands for an infinite region, so test for it
// before passing the handle on.
HRGN Region::GetHRGN(const Graphics*) const
{
    if (m_root->kind == RegionNode::Kind::Infinite)
        return nullptr; // as GDI+ does: an infinite region has no HRGN
    return NodeRegion(*m_root);
}

} // namespace Gdiplus
