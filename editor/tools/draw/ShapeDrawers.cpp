/*
 * Turns a rectangle and up to two option values into the outline of a figure and paints it.
 * MakeShapeDrawer picks the drawer; its CreateOption and UpdateOption lay a guide along the
 * rectangle, and the pixel offset of the handle on that guide is the value Draw later expects.
 * Guide and BuildPath of a shape must therefore measure from the same corner and in the same
 * direction. The ellipse and plain rectangle paint directly, while the others rebuild their own
 * path and pass it to the base class.
 */
#include "tools/draw/ShapeDrawers.h"

#include "Effect/DrawingProperties.h"
#include "workspace/ToolShapes.h"

#include "winuser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace editor::tools {

namespace {

using Gdiplus::PointF;

// Replaces the path's content with one closed figure. Each point is joined to the one before it,
// so the order of the list is the order of the outline, and a list that ends on its first point
// already returns to the start before CloseFigure.
void AddPolygon(Gdiplus::GraphicsPath& path, std::initializer_list<POINT> points)
{
    path.Reset();
    const POINT* previous = nullptr;
    for (const POINT& p : points) {
        if (previous)
            path.AddLine(INT(previous->x), INT(previous->y), INT(p.x), INT(p.y));
        previous = &p;
    }
    path.CloseFigure();
}

OptionPtr MakeOption(const RECT& guide, float percent)
{
    return std::make_shared<OptionData>(guide, percent);
}

} // namespace

// ---- ellipse and rectangle -----------------------------------------------------------------

void CElipse::Draw(Gdiplus::Graphics* graphics, RECT rect, int, int, bool)
{
    // IsRectEmpty is also true for a reversed rectangle, so width and height are positive from
    // here on.
    if (IsRectEmpty(&rect) || !graphics || !m_shape)
        return;
    graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const INT w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (auto brush = m_shape->MakeFillBrush())
        graphics->FillEllipse(brush.get(), INT(rect.left), INT(rect.top), w, h);
    if (auto pen = m_shape->MakeLinePen())
        graphics->DrawEllipse(pen.get(), INT(rect.left), INT(rect.top), w, h);
}

void CRectangle::Draw(Gdiplus::Graphics* graphics, RECT rect, int, int, bool)
{
    if (IsRectEmpty(&rect) || !graphics || !m_shape)
        return;
    graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const INT w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (auto brush = m_shape->MakeFillBrush())
        graphics->FillRectangle(brush.get(), INT(rect.left), INT(rect.top), w, h);
    if (auto pen = m_shape->MakeLinePen())
        graphics->DrawRectangle(pen.get(), INT(rect.left), INT(rect.top), w, h);
}

// ---- rounded rectangle ---------------------------------------------------------------------

RECT CRoundRectangle::Guide(const RECT& r)
{
    // The guide ends at half the shorter side, the largest radius at which opposite corner arcs do
    // not overlap. A 200 by 100 rectangle gets a 50 pixel guide, and the default 33 percent puts
    // the radius at 16.
    const LONG shortSide = std::min(r.right - r.left, r.bottom - r.top);
    return { r.left, r.top, r.left + (shortSide >> 1), r.top };
}

OptionPtr CRoundRectangle::CreateOption(int which, const RECT& rect)
{
    return which == 0 ? MakeOption(Guide(rect), kDefaultPercent) : nullptr;
}

void CRoundRectangle::UpdateOption(int which, const RECT& rect, OptionPtr option)
{
    if (which == 0 && option)
        option->SetGuide(Guide(rect));
}

void CRoundRectangle::BuildPath(const RECT& r, int a)
{
    m_path.Reset();
    const INT L = r.left, T = r.top, R = r.right, B = r.bottom;
    if (a != 0) {
        // AddArc takes the box of the full circle, hence the diameter. The arcs run clockwise from
        // the top-right corner, and GDI+ joins each to the next with a straight line, which gives
        // the four sides.
        const INT d = 2 * a;
        m_path.AddArc(R - d, T, d, d, 270, 90);
        m_path.AddArc(R - d, B - d, d, d, 0, 90);
        m_path.AddArc(L, B - d, d, d, 90, 90);
        m_path.AddArc(L, T, d, d, 180, 90);
    } else {
        // A radius of 0 would give arcs without size, so the corners are left square.
        m_path.AddRectangle(Gdiplus::Rect(L, T, R - L, B - T));
    }
    m_path.CloseFigure();
}

void CRoundRectangle::Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int, bool)
{
    if (IsRectEmpty(&rect))
        return;
    // The -1 that stands for no option becomes radius 0.
    BuildPath(rect, std::max(value0, 0));
    DrawPath(graphics, m_path);
}

// ---- triangle ------------------------------------------------------------------------------

CTriangle::CTriangle(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape, bool rightAngle)
    : IDrawShape(std::move(text), std::move(shape))
    , m_rightAngle(rightAngle)
{
}

OptionPtr CTriangle::CreateOption(int which, const RECT& rect)
{
    if (which != 0 || m_rightAngle)
        return nullptr;
    // The guide is the whole top edge, so the handle sits on the apex itself: 50 percent of a 200
    // pixel width is an apex offset of 100.
    return MakeOption({ rect.left, rect.top, rect.right, rect.top }, kDefaultPercent);
}

void CTriangle::UpdateOption(int which, const RECT& rect, OptionPtr option)
{
    if (which == 0 && option && !m_rightAngle)
        option->SetGuide({ rect.left, rect.top, rect.right, rect.top });
}

void CTriangle::BuildPath(const RECT& r, int apex)
{
    // The right triangle ignores the offset and keeps its apex above the bottom-left corner, where
    // the right angle is.
    const LONG a = m_rightAngle ? 0 : apex;
    AddPolygon(m_path, { { r.left, r.bottom }, { r.right, r.bottom }, { r.left + a, r.top }, { r.left, r.bottom } });
}

void CTriangle::Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int, bool)
{
    if (IsRectEmpty(&rect))
        return;
    BuildPath(rect, std::max(value0, 0));
    DrawPath(graphics, m_path);
}

// ---- arrows --------------------------------------------------------------------------------

OptionPtr IArrowDirection::CreateOption(int which, const RECT& rect) const
{
    return which == 0 || which == 1 ? MakeOption(Guide(which, rect), kDefaultPercent) : nullptr;
}

void IArrowDirection::UpdateOption(int which, const RECT& rect, const OptionPtr& option) const
{
    if ((which == 0 || which == 1) && option)
        option->SetGuide(Guide(which, rect));
}

// Option 0 runs along the full top edge and sets how far from the left tip the head ends. Option 1
// runs down the upper half of the right edge and sets the shaft's inset, which is taken from top
// and bottom alike; half the height is the limit at which the shaft has no thickness left.
RECT ArrowLeft::Guide(int which, const RECT& r) const
{
    const LONG H = r.bottom - r.top;
    return which == 0 ? RECT { r.left, r.top, r.right, r.top } : RECT { r.right, r.top, r.right, r.top + (H >> 1) };
}

void ArrowLeft::BuildPath(Gdiplus::GraphicsPath& path, const RECT& r, int a, int b)
{
    // For a 200 by 100 rectangle at the origin with both options at 50 percent, a is 100 and b is
    // 25: the head ends at x = 100 and the shaft fills y = 25 to 75.
    const LONG my = r.top + (r.bottom - r.top) / 2, x = r.left + a, yT = r.top + b, yB = r.bottom - b;
    AddPolygon(path,
        { { r.left, my }, { x, r.bottom }, { x, yB }, { r.right, yB }, { r.right, yT }, { x, yT }, { x, r.top },
            { r.left, my } });
}

// Option 0 is again measured from the left edge, so here it is the length of the shaft and a
// larger value makes the head shorter.
RECT ArrowRight::Guide(int which, const RECT& r) const
{
    const LONG H = r.bottom - r.top;
    return which == 0 ? RECT { r.left, r.top, r.right, r.top } : RECT { r.left, r.top, r.left, r.top + (H >> 1) };
}

void ArrowRight::BuildPath(Gdiplus::GraphicsPath& path, const RECT& r, int a, int b)
{
    const LONG my = r.top + (r.bottom - r.top) / 2, x = r.left + a, yT = r.top + b, yB = r.bottom - b;
    AddPolygon(path,
        { { r.left, yT }, { r.left, yB }, { x, yB }, { x, r.bottom }, { r.right, my }, { x, r.top }, { x, yT },
            { r.left, yT } });
}

// The options trade roles in the vertical arrows: option 0 is the shaft's inset from left and
// right, limited to half the width, and option 1 is the distance from the top edge to the line
// where head and shaft meet.
RECT ArrowTop::Guide(int which, const RECT& r) const
{
    const LONG W = r.right - r.left;
    return which == 0 ? RECT { r.left, r.bottom, r.left + (W >> 1), r.bottom } : RECT { r.left, r.top, r.left, r.bottom };
}

void ArrowTop::BuildPath(Gdiplus::GraphicsPath& path, const RECT& r, int a, int b)
{
    const LONG mx = r.left + (r.right - r.left) / 2, xL = r.left + a, xR = r.right - a, yH = r.top + b;
    AddPolygon(path,
        { { r.left, yH }, { xL, yH }, { xL, r.bottom }, { xR, r.bottom }, { xR, yH }, { r.right, yH }, { mx, r.top },
            { r.left, yH } });
}

// Option 1 is measured from the top as in ArrowTop, but the tip is at the bottom, so it gives the
// shaft's length and not the head's.
RECT ArrowBottom::Guide(int which, const RECT& r) const
{
    const LONG W = r.right - r.left;
    return which == 0 ? RECT { r.left, r.top, r.left + (W >> 1), r.top } : RECT { r.left, r.top, r.left, r.bottom };
}

void ArrowBottom::BuildPath(Gdiplus::GraphicsPath& path, const RECT& r, int a, int b)
{
    const LONG mx = r.left + (r.right - r.left) / 2, xL = r.left + a, xR = r.right - a, yH = r.top + b;
    AddPolygon(path,
        { { r.left, yH }, { mx, r.bottom }, { r.right, yH }, { xR, yH }, { xR, r.top }, { xL, r.top }, { xL, yH },
            { r.left, yH } });
}

CArrow::CArrow(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape, int direction)
    : IDrawShape(std::move(text), std::move(shape))
{
    switch (direction) {
    case FigureKind::kArrowRight: m_direction = std::make_shared<ArrowRight>(); break;
    case FigureKind::kArrowTop: m_direction = std::make_shared<ArrowTop>(); break;
    case FigureKind::kArrowBottom: m_direction = std::make_shared<ArrowBottom>(); break;
    // The default keeps m_direction from being null, which the other methods rely on when they
    // call through it unchecked.
    default: m_direction = std::make_shared<ArrowLeft>(); break;
    }
}

OptionPtr CArrow::CreateOption(int which, const RECT& rect)
{
    return m_direction->CreateOption(which, rect);
}

void CArrow::UpdateOption(int which, const RECT& rect, OptionPtr option)
{
    m_direction->UpdateOption(which, rect, option);
}

void CArrow::BuildPath(const RECT& rect, int value0, int value1)
{
    // The clamp sits here and not in Draw, so direct callers of BuildPath may pass -1 as well.
    m_direction->BuildPath(m_path, rect, std::max(value0, 0), std::max(value1, 0));
}

void CArrow::Draw(Gdiplus::Graphics* graphics, RECT rect, int value0, int value1, bool)
{
    if (IsRectEmpty(&rect))
        return;
    BuildPath(rect, value0, value1);
    DrawPath(graphics, m_path);
}

// ---- star and polygon ----------------------------------------------------------------------

PointF EllipsePoint(const RECT& bounds, double degrees)
{
    const double a = (bounds.right - bounds.left) / 2.0;
    const double b = (bounds.bottom - bounds.top) / 2.0;
    const double cx = bounds.left + a, cy = bounds.top + b;
    const double t = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    // This is the polar form of the ellipse, radius = ab / sqrt((b cos)^2 + (a sin)^2), so the
    // angle is the true direction from the centre. Since y grows downwards, 270 degrees is the
    // top: in a 200 by 100 box at the origin the radius is 100 * 50 / 100 = 50 and the point is
    // (100, 0).
    const double denominator = std::hypot(b * c, a * s);
    // A flat ellipse has no points off its centre line.
    const double radius = denominator > 0 ? a * b / denominator : 0.0;
    return { float(cx + radius * c), float(cy + radius * s) };
}

PointF ProjectOntoRect(const RECT& r, PointF q)
{
    const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const LONG qx = LONG(q.X), qy = LONG(q.Y);
    const double distance = double(cx) - double(q.X);
    // A ray less than a pixel off the vertical goes straight to the top or bottom edge, which also
    // keeps the slope's divisor below from being 0.
    if (cx == qx || (distance > -1.0 && distance < 1.0))
        return { float(cx), float(cy <= qy ? r.bottom : r.top) };
    // The line y = mx + k is first cut with the left or right side, and with the top or bottom
    // only if that y falls outside. In a 200 by 100 rectangle at the origin, (120, 90) gives m = 2
    // and k = -150; x = 200 would need y = 250, so the result is (125, 100).
    const double m = double(qy - cy) / double(qx - cx);
    const double k = cy - m * cx;
    double x = q.X <= cx ? r.left : r.right;
    double y = m * x + k;
    if (y < r.top || y > r.bottom) {
        y = cy <= qy ? r.bottom : r.top;
        // m is not 0 here: a horizontal ray never leaves through the top or bottom.
        x = (y - k) / m;
    }
    return { float(x), float(y) };
}

CStar::CStar(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape, int points, int optionPercent,
    bool inner)
    : IDrawShape(std::move(text), std::move(shape))
    , m_points(points)
    , m_optionPercent(optionPercent)
    , m_inner(inner)
{
}

// The handle slides down the vertical centre line. In a tall rectangle the start drops by half the
// excess height, so that the travel follows the shorter side: 100 by 200 gives a guide from 50 to
// 84, and 40 percent of those 34 pixels is an inset of 13.
RECT CStar::Guide(const RECT& r)
{
    const LONG W = r.right - r.left, H = r.bottom - r.top;
    const LONG x = r.left + (W >> 1);
    const LONG top = r.top + (W < H ? (H - W) >> 1 : 0);
    return { x, top, x, r.top + 7 * (H >> 4) };
}

OptionPtr CStar::CreateOption(int which, const RECT& rect)
{
    // A star answers to option 1 and not 0, matching Draw, which reads value1. A polygon has no
    // option.
    return which == 1 && m_inner ? MakeOption(Guide(rect), float(m_optionPercent)) : nullptr;
}

void CStar::UpdateOption(int which, const RECT& rect, OptionPtr option)
{
    if (which == 1 && option && m_inner)
        option->SetGuide(Guide(rect));
}

void CStar::BuildPath(const RECT& r, int inset)
{
    m_path.Reset();
    const LONG W = r.right - r.left, H = r.bottom - r.top;
    // A star of no points has no step to take.
    if (m_points <= 0)
        return;
    const int step = 360 / m_points;
    int outer = 270;
    // Starts one step early because the loop adds the step before use. With 5 points the step is
    // 72 and this is 234, so the first inner point is at 306 and the first outer one at 342; the
    // fifth outer point comes back to 270, the top.
    int innerAngle = 270 + (step >> 1) - step;
    const RECT innerBounds { r.left + inset, r.top + inset, r.left + inset + (W - 2 * inset),
        r.top + inset + (H - 2 * inset) };
    PointF last { float(r.left + W / 2), float(r.top) };
    auto lineTo = [&](PointF p) {
        m_path.AddLine(last, p);
        last = p;
    };
    auto wrap = [](int angle) { return angle > 359 ? angle - 360 : angle; };
    for (int i = 0; i < m_points; ++i) {
        if (m_inner) {
            lineTo(EllipsePoint(innerBounds, innerAngle + step));
            innerAngle = wrap(innerAngle + step);
        }
        // Outer points are pushed from the ellipse out to the rectangle's edge so that the figure
        // fills its frame; inner points stay on the inset ellipse.
        lineTo(ProjectOntoRect(r, EllipsePoint(r, outer + step)));
        outer = wrap(outer + step);
    }
    m_path.CloseFigure();
}

void CStar::Draw(Gdiplus::Graphics* graphics, RECT rect, int, int value1, bool)
{
    BuildPath(rect, std::max(value1, 0));
    DrawPath(graphics, m_path);
}

std::shared_ptr<IDrawShape> MakeShapeDrawer(
    const FigureKind& kind, std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    using Drawer = FigureKind::Drawer;
    // For stars, adjustment becomes the option's starting percentage and adjustable decides
    // between a star and a polygon. Callers have to handle the null result for other kinds.
    switch (kind.drawer) {
    case Drawer::Ellipse: return std::make_shared<CElipse>(std::move(text), std::move(shape));
    case Drawer::Rectangle: return std::make_shared<CRectangle>(std::move(text), std::move(shape));
    case Drawer::RoundRectangle: return std::make_shared<CRoundRectangle>(std::move(text), std::move(shape));
    case Drawer::Triangle: return std::make_shared<CTriangle>(std::move(text), std::move(shape), kind.rightAngle);
    case Drawer::Arrow: return std::make_shared<CArrow>(std::move(text), std::move(shape), kind.direction);
    case Drawer::Star:
        return std::make_shared<CStar>(std::move(text), std::move(shape), kind.points, kind.adjustment, kind.adjustable);
    default: return nullptr;
    }
}

} // namespace editor::tools
