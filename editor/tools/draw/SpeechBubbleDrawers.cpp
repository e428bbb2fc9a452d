/*
 * Draws speech bubbles as a single closed outline of body and tail, so that fill and line run
 * through the join without a seam. The rectangular bubbles find which half of which side faces the
 * tail with ClassifyTail, get the tail's foot on that edge from TailBase, and walk the edges in
 * BuildRectangleOutline. The elliptical one leaves a gap in an arc facing the tail instead. Each
 * Draw rebuilds m_path before FillAndOutline paints it.
 */
#include "tools/draw/SpeechBubbleDrawers.h"

#include "tools/draw/IDrawShape.h"
#include "workspace/ToolShapes.h"

#include "winuser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace editor::tools {

namespace {

// The y of the line through c and p at x, truncated; false when the line is vertical.
bool LineY(POINT c, POINT p, LONG x, LONG& y)
{
    if (p.x == c.x)
        return false;
    // For c = (100, 50), p = (0, 0) and x = -50 the slope is 0.5 and y is 50 - 75 = -25.
    const double m = double(p.y - c.y) / double(p.x - c.x);
    y = LONG(std::trunc(c.y + m * (x - c.x)));
    return true;
}

} // namespace

IDrawSpeechBubble::IDrawSpeechBubble(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
    : m_shape(std::move(shape))
    , m_text(std::move(text))
{
}

IDrawSpeechBubble::~IDrawSpeechBubble() = default;

void IDrawSpeechBubble::FillAndOutline(Gdiplus::Graphics* graphics) const
{
    // The qualifier is needed because the member of the same name hides the free function.
    tools::FillAndOutline(graphics, m_path, m_shape.get());
}

void IDrawSpeechBubble::SetProperties(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    m_text = std::move(text);
    m_shape = std::move(shape);
}

// Splits the area around the rectangle into eight sectors with its diagonals and centre lines: 0
// and 1 are the left and right half of the top, 2 and 3 the upper and lower half of the left side,
// 4 and 5 the same on the right, 6 and 7 the left and right half of the bottom. For a 200 by 100
// rectangle at the origin, a tail at (250, 60) lies between the centre line y = 50 and the
// diagonal's y = 125, so it is side 5.
int IDrawSpeechBubble::ClassifyTail(const RECT& r, POINT t)
{
    if (PtInRect(&r, t))
        return kNoTail;
    const POINT c { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    LONG yTL = 0, yTR = 0, yBR = 0, yBL = 0;
    const bool hasTL = LineY(c, { r.left, r.top }, t.x, yTL);
    const bool hasTR = LineY(c, { r.right, r.top }, t.x, yTR);
    const bool hasBR = LineY(c, { r.right, r.bottom }, t.x, yBR);
    const bool hasBL = LineY(c, { r.left, r.bottom }, t.x, yBL);
    if (hasTL && t.y < yTL && t.x <= c.x)
        return 0;
    if (hasTR && t.y < yTR && t.x > c.x)
        return 1;
    // No x test is needed here: left of the centre this diagonal lies below c.y, so both
    // conditions cannot hold there. The tests for 5 and 3 rest on the same fact.
    if (hasTR && yTR <= t.y && t.y < c.y)
        return 4;
    if (hasBR && t.y < yBR && t.y >= c.y)
        return 5;
    if (hasBR && yBR <= t.y && t.x > c.x)
        return 7;
    if (hasBL && yBL < t.y && t.x <= c.x)
        return 6;
    if (hasBL && t.y <= yBL && t.y > c.y)
        return 3;
    // What remains is the upper left side, including a tail level with the centre.
    return 2;
}

// Gives the tail's foot in the order the outline meets it, a before b. The walk is
// counter-clockwise, so a > b on the top and right edges and a < b on the left and bottom. The
// foot is two tenths of the edge wide: on a 200 pixel top edge from x = 0, side 0 gives 80 and 40,
// side 1 gives 160 and 120.
void IDrawSpeechBubble::TailBase(const RECT& r, int side, LONG& a, LONG& b)
{
    const LONG W = r.right - r.left, H = r.bottom - r.top;
    const LONG length = side == 0 || side == 1 || side == 6 || side == 7 ? W : H;
    const LONG e = length / 10, half = length >> 1;
    switch (side) {
    case 0: a = r.right - half - e; b = a - 2 * e; break;
    case 1: a = r.right - half + e + 2 * e; b = r.right - half + e; break;
    case 6: a = r.left + 2 * e; b = r.left + 4 * e; break;
    case 7: a = r.left + half + e; b = a + 2 * e; break;
    case 2: a = r.top + 2 * e; b = r.top + 4 * e; break;
    case 3: a = r.top + half + e; b = a + 2 * e; break;
    case 4: a = r.bottom - half - e; b = a - 2 * e; break;
    default: a = r.bottom - 2 * e; b = r.bottom - 4 * e; break;
    }
}

void IDrawSpeechBubble::BuildRectangleOutline(const RECT& r, POINT t, int radius)
{
    m_path.Reset();
    const int side = ClassifyTail(r, t);
    const LONG L = r.left, T = r.top, R = r.right, B = r.bottom, d = 2 * radius;
    LONG a = 0, b = 0;
    if (side != kNoTail)
        TailBase(r, side, a, b);
    auto edge = [&](POINT from, POINT to, bool tail, bool horizontal) {
        if (!tail) {
            m_path.AddLine(INT(from.x), INT(from.y), INT(to.x), INT(to.y));
            return;
        }
        const POINT pa = horizontal ? POINT { a, from.y } : POINT { from.x, a };
        const POINT pb = horizontal ? POINT { b, from.y } : POINT { from.x, b };
        // The edge detours from a to the tail's tip and back to b, leaving the side open between
        // them.
        const Gdiplus::Point points[] = { { INT(from.x), INT(from.y) }, { INT(pa.x), INT(pa.y) },
            { INT(t.x), INT(t.y) }, { INT(pb.x), INT(pb.y) }, { INT(to.x), INT(to.y) } };
        m_path.AddLines(points, 5);
    };
    // Counter-clockwise from the top-right corner; corner arcs after each edge when rounded.
    edge({ R - radius, T }, { L + radius, T }, side == 0 || side == 1, true);
    if (radius > 0)
        m_path.AddArc(INT(L), INT(T), INT(d), INT(d), 270, -90);
    edge({ L, T + radius }, { L, B - radius }, side == 2 || side == 3, false);
    if (radius > 0)
        m_path.AddArc(INT(L), INT(B - d), INT(d), INT(d), 180, -90);
    edge({ L + radius, B }, { R - radius, B }, side == 6 || side == 7, true);
    if (radius > 0)
        m_path.AddArc(INT(R - d), INT(B - d), INT(d), INT(d), 90, -90);
    edge({ R, B - radius }, { R, T + radius }, side == 4 || side == 5, false);
    if (radius > 0)
        m_path.AddArc(INT(R - d), INT(T), INT(d), INT(d), 0, -90);
    m_path.CloseFigure();
}

void CRectangleSpeechBubble::Draw(Gdiplus::Graphics* graphics, const RECT* rect, const POINT* tail, bool)
{
    if (!rect || !tail || IsRectEmpty(rect))
        return;
    BuildRectangleOutline(*rect, *tail, 0);
    FillAndOutline(graphics);
}

void CRoungRectAngleSpeechBubble::Draw(Gdiplus::Graphics* graphics, const RECT* rect, const POINT* tail, bool)
{
    if (!rect || !tail || IsRectEmpty(rect))
        return;
    // A sixth of the shorter side stays below the two tenths of an edge that TailBase keeps free
    // next to each corner, so the foot does not run into an arc. For 200 by 120 the radius is 20
    // and the nearest foot is 24 from a corner.
    const LONG radius = std::min(rect->right - rect->left, rect->bottom - rect->top) / 6;
    BuildRectangleOutline(*rect, *tail, int(radius));
    FillAndOutline(graphics);
}

void CElipseSpeechBubble::Draw(Gdiplus::Graphics* graphics, const RECT* rect, const POINT* tail, bool)
{
    if (!rect || !tail || IsRectEmpty(rect))
        return;
    const RECT& r = *rect;
    const POINT t = *tail;
    const INT w = r.right - r.left, h = r.bottom - r.top;
    Gdiplus::GraphicsPath ellipse;
    ellipse.AddEllipse(INT(r.left), INT(r.top), w, h);
    float gap = 0;
    float start = 0;
    if (!ellipse.IsVisible(INT(t.x), INT(t.y))) {
        const POINT c { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        // Measured counter-clockwise from straight up, whereas GDI+ counts clockwise from the
        // right; 270 - angle converts. A tail directly to the right gives -90, then 270, and a
        // start of 0.
        float angle = float(std::atan2(float(c.x - t.x), float(c.y - t.y)) * 180.0f / std::numbers::pi_v<float>);
        if (angle < 0)
            angle += 360;
        gap = kGapDegrees;
        start = 270 - angle;
    }
    m_path.Reset();
    // The opening of twice the gap is centred on the tail's direction. The line from the arc's end
    // to the tip is one flank of the tail, and CloseFigure draws the other back to the arc's
    // start.
    m_path.AddArc(INT(r.left), INT(r.top), w, h, start + gap, 360 - 2 * gap);
    Gdiplus::PointF last {};
    m_path.GetLastPoint(&last);
    m_path.AddLine(last.X, last.Y, float(t.x), float(t.y));
    m_path.CloseFigure();
    FillAndOutline(graphics);
}

std::shared_ptr<IDrawSpeechBubble> MakeSpeechBubbleDrawer(
    const FigureKind& kind, std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    using Drawer = FigureKind::Drawer;
    switch (kind.drawer) {
    case Drawer::RectangleBubble: return std::make_shared<CRectangleSpeechBubble>(std::move(text), std::move(shape));
    case Drawer::RoundRectangleBubble:
        return std::make_shared<CRoungRectAngleSpeechBubble>(std::move(text), std::move(shape));
    case Drawer::EllipseBubble: return std::make_shared<CElipseSpeechBubble>(std::move(text), std::move(shape));
    // Plain figures end up here; MakeShapeDrawer is the counterpart that handles them.
    default: return nullptr;
    }
}

} // namespace editor::tools
