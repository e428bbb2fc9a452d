/*
 * Turns brush, pen and image-attribute settings into what cairo needs for drawing. Brush setters
 * only store values; MakePattern builds a new cairo pattern from them at each call, so a later
 * change shows in the next pattern and not in one already made, and the caller destroys the
 * pattern it gets. A pen owns a clone of its brush, and ApplyTo writes just the stroke settings
 * into the context, leaving the colour to that brush. Image attributes prepare lookup tables when
 * a colour matrix is set and later recolour premultiplied pixels in place.
 */
#include "BitmapStore.h"
#include "Geometry.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Gdiplus {

namespace {

// cairo takes straight colour components in 0..1 here, so the colour is split but not
// premultiplied. For example 0x80FF0000 becomes red 1.0, green and blue 0, alpha 128/255, about
// 0.5.
void AddStop(cairo_pattern_t* p, double offset, ARGB c)
{
    cairo_pattern_add_color_stop_rgba(
        p, offset, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

// cairo has one reflect mode that mirrors along both axes, so the three flip modes share it. Modes
// not listed, clamp among them, leave everything outside the image transparent.
cairo_extend_t Extend(WrapMode wrap)
{
    switch (wrap) {
    case WrapModeTile: return CAIRO_EXTEND_REPEAT;
    case WrapModeTileFlipX:
    case WrapModeTileFlipY:
    case WrapModeTileFlipXY: return CAIRO_EXTEND_REFLECT;
    default: return CAIRO_EXTEND_NONE;
    }
}

// Pattern matrices map user space to pattern space: the inverse of the brush transform.
void SetPatternTransform(cairo_pattern_t* p, const Matrix& transform)
{
    cairo_matrix_t m = detail::ToCairo(transform);
    // With a brush scaled by 2 the inverse scales by 0.5, so user x = 10 reads pattern x = 5. A
    // matrix with no inverse, such as a scale by 0, is skipped and the pattern keeps its identity
    // matrix.
    if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS)
        cairo_pattern_set_matrix(p, &m);
}

} // namespace

cairo_pattern_t* SolidBrush::MakePattern() const
{
    ARGB c = m_color.GetValue();
    return cairo_pattern_create_rgba(
        ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0);
}

// Draws one 8 by 8 tile in the two colours and lets cairo repeat it. Each style is a test on x and
// y that has to join up with itself across the tile edges, or seams would show.
cairo_pattern_t* HatchBrush::MakePattern() const
{
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(tile));
    // cairo gives the stride in bytes; dividing by 4 turns it into a step in 32-bit pixels for the
    // index below.
    int stride = cairo_image_surface_get_stride(tile) / 4;
    // An ARGB32 surface holds premultiplied pixels, so both colours are converted once before the
    // loop stores them.
    uint32_t fore = detail::Premultiply(m_fore.GetValue());
    uint32_t back = detail::Premultiply(m_back.GetValue());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (m_style) {
            case HatchStyleHorizontal: on = y == 0; break;
            case HatchStyleVertical: on = x == 0; break;
            case HatchStyleForwardDiagonal: on = x == y; break;
            // The mirrored diagonal: row 0 sets x = 7, row 1 sets x = 6, down to x = 0 in row 7.
            case HatchStyleBackwardDiagonal: on = x == 7 - y; break;
            case HatchStyleCross: on = x == 0 || y == 0; break;
            case HatchStyleDiagonalCross: on = x == y || x == 7 - y; break;
            case HatchStyle50Percent: on = (x + y) % 2 == 0; break;
            // The remaining styles share one sparse pattern with a single pixel in each row: x = 0
            // in row 0, x = 5 in row 1 (5 + 3 = 8), x = 2 in row 2 (2 + 6 = 8). That fills one
            // eighth of the tile.
            default: on = (x + y * 3) % 8 == 0; break;
            }
            data[y * stride + x] = on ? fore : back;
        }
    // The pixels were written directly into memory, so cairo must be told before it reads the
    // surface again.
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference, so the tile lives on until the pattern is destroyed.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    // Nearest sampling keeps the hatch pixels sharp; a smoothing filter would mix the two colours
    // when the pattern is scaled.
    cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
    return p;
}

// ---- linear gradients -------------------------------------------------------------------------

LinearGradientBrush::LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2)
    : Brush(BrushTypeLinearGradient)
    , m_p1(p1)
    , m_p2(p2)
    , m_stops { { 0.0f, c1.GetValue() }, { 1.0f, c2.GetValue() } }
{
    // The points may come in any order, so the rectangle takes the smaller coordinates and
    // absolute sizes: (10, 5) and (4, 9) give origin (4, 5), width 6, height 4. The gradient
    // itself keeps the direction from p1 to p2.
    m_rect = RectF(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::abs(p2.X - p1.X), std::abs(p2.Y - p1.Y));
}

LinearGradientBrush::LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2)
    : LinearGradientBrush(PointF(static_cast<REAL>(p1.X), static_cast<REAL>(p1.Y)),
        PointF(static_cast<REAL>(p2.X), static_cast<REAL>(p2.Y)), c1, c2)
{
}

void LinearGradientBrush::FromAngle(const RectF& rect, REAL angle)
{
    // The gradient runs along the angle; its ends lie where lines perpendicular to it touch
    // the rectangle's corners.
    m_rect = rect;
    // Degrees become radians. With y growing downwards, a positive angle turns clockwise on the
    // screen.
    double a = angle * M_PI / 180.0;
    double dx = std::cos(a);
    double dy = std::sin(a);
    double cx = rect.X + rect.Width / 2.0;
    double cy = rect.Y + rect.Height / 2.0;
    // Half the rectangle's extent measured along the gradient direction. A 100 by 50 rectangle
    // gives 50 at 0 degrees, 25 at 90 and about 53 at 45. The absolute values keep it positive, so
    // the signs of dx and dy alone decide which end is the start.
    double half = (std::abs(rect.Width * dx) + std::abs(rect.Height * dy)) / 2.0;
    m_p1 = PointF(static_cast<REAL>(cx - dx * half), static_cast<REAL>(cy - dy * half));
    m_p2 = PointF(static_cast<REAL>(cx + dx * half), static_cast<REAL>(cy + dy * half));
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : Brush(BrushTypeLinearGradient)
    , m_stops { { 0.0f, c1.GetValue() }, { 1.0f, c2.GetValue() } }
{
    // Indexed by the mode's value, so the order must follow the enum: horizontal, vertical,
    // forward diagonal, backward diagonal. The clamp keeps an unknown value inside the table.
    static constexpr REAL angles[] = { 0, 90, 45, 135 };
    FromAngle(rect, angles[std::clamp(static_cast<int>(mode), 0, 3)]);
}

LinearGradientBrush::LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush(RectF(static_cast<REAL>(rect.X), static_cast<REAL>(rect.Y), static_cast<REAL>(rect.Width),
                              static_cast<REAL>(rect.Height)),
        c1, c2, mode)
{
}

LinearGradientBrush::LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, BOOL)
    : Brush(BrushTypeLinearGradient)
    , m_stops { { 0.0f, c1.GetValue() }, { 1.0f, c2.GetValue() } }
{
    FromAngle(rect, angle);
}

Status LinearGradientBrush::SetLinearColors(const Color& c1, const Color& c2)
{
    // Replaces the whole stop list, so colours set earlier through SetInterpolationColors are
    // gone.
    m_stops = { { 0.0f, c1.GetValue() }, { 1.0f, c2.GetValue() } };
    return m_status = Ok;
}

Status LinearGradientBrush::GetLinearColors(Color* colors) const
{
    if (!colors)
        return m_status = InvalidParameter;
    // The list is never empty: the constructors and setters all store at least two stops. With
    // more than two, just the outer colours are reported, and the caller's array needs room for
    // both.
    colors[0] = Color(m_stops.front().second);
    colors[1] = Color(m_stops.back().second);
    return m_status = Ok;
}

Status LinearGradientBrush::SetInterpolationColors(const Color* colors, const REAL* positions, INT count)
{
    // Checked before the list is cleared, so a rejected call leaves the old stops in place.
    if (!colors || !positions || count < 2)
        return m_status = InvalidParameter;
    m_stops.clear();
    for (INT i = 0; i < count; ++i)
        m_stops.emplace_back(positions[i], colors[i].GetValue());
    return m_status = Ok;
}

// Mixes two colours channel by channel on straight values, rounding to the nearest integer: 0 and
// 255 at t = 0.5 give 127.5, stored as 128. t has to stay within 0..1, since a channel above 255
// would run into its neighbour's bits.
static ARGB Lerp(ARGB a, ARGB b, REAL t)
{
    auto ch = [&](int shift) {
        double va = (a >> shift) & 0xFF;
        double vb = (b >> shift) & 0xFF;
        return static_cast<ARGB>(std::lround(va + (vb - va) * t)) << shift;
    };
    return ch(24) | ch(16) | ch(8) | ch(0);
}

// Rises from the first colour to a peak at focus, then falls back to the first colour. scale sets
// how far the peak goes towards the last colour: 1 reaches it, 0.5 stops halfway.
Status LinearGradientBrush::SetBlendTriangularShape(REAL focus, REAL scale)
{
    ARGB c1 = m_stops.front().second;
    ARGB c2 = m_stops.back().second;
    ARGB peak = Lerp(c1, c2, scale);
    m_stops = { { 0.0f, c1 }, { focus, peak }, { 1.0f, c1 } };
    // With the peak at the far end there is no falling half, so the list must end with the peak
    // and not with the first colour.
    if (focus >= 1)
        m_stops = { { 0.0f, c1 }, { 1.0f, peak } };
    return m_status = Ok;
}

Status LinearGradientBrush::SetBlendBellShape(REAL focus, REAL scale)
{
    return SetBlendTriangularShape(focus, scale);
}

Status LinearGradientBrush::SetWrapMode(WrapMode mode)
{
    // GDI+ does not allow clamping for linear gradients; the mode already set stays in force.
    if (mode == WrapModeClamp)
        return m_status = InvalidParameter;
    m_wrap = mode;
    return m_status = Ok;
}

Status LinearGradientBrush::GetRectangle(RectF* rect) const
{
    if (!rect)
        return m_status = InvalidParameter;
    *rect = m_rect;
    return m_status = Ok;
}

Status LinearGradientBrush::SetTransform(const Matrix* matrix)
{
    if (!matrix)
        return m_status = InvalidParameter;
    m_transform = *matrix;
    return m_status = Ok;
}

Status LinearGradientBrush::ResetTransform()
{
    return m_status = m_transform.Reset();
}
Status LinearGradientBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return m_status = m_transform.Translate(dx, dy, order);
}
Status LinearGradientBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return m_status = m_transform.Scale(sx, sy, order);
}
Status LinearGradientBrush::RotateTransform(REAL angle, MatrixOrder order)
{
    return m_status = m_transform.Rotate(angle, order);
}

cairo_pattern_t* LinearGradientBrush::MakePattern() const
{
    cairo_pattern_t* p = cairo_pattern_create_linear(m_p1.X, m_p1.Y, m_p2.X, m_p2.Y);
    for (const auto& [pos, color] : m_stops)
        AddStop(p, std::clamp(pos, 0.0f, 1.0f), color);
    // Repeat starts again at the first colour after each span and so shows an edge; reflect runs
    // back and forth without one. The colour varies along one line only, which is why the flip
    // modes need no separate cases.
    cairo_pattern_set_extend(p, m_wrap == WrapModeTile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_REFLECT);
    SetPatternTransform(p, m_transform);
    return p;
}

// ---- texture ----------------------------------------------------------------------------------

static Image* CropImage(Image* image, const RectF& source)
{
    if (!image)
        return nullptr;
    auto* bitmap = static_cast<Bitmap*>(image);
    // An empty source rectangle means the whole image, not an error. Either way the result is a
    // new image that the brush takes over.
    if (source.Width <= 0 || source.Height <= 0)
        return image->Clone();
    return bitmap->Clone(source, PixelFormat32bppPARGB);
}

// The brush keeps its own clone, so the caller may change or delete its image afterwards.
TextureBrush::TextureBrush(Image* image, WrapMode wrap)
    : Brush(BrushTypeTextureFill)
    , m_image(image ? image->Clone() : nullptr)
    , m_wrap(wrap)
{
    if (!m_image)
        m_status = InvalidParameter;
}

TextureBrush::TextureBrush(Image* image, WrapMode wrap, const RectF& source)
    : Brush(BrushTypeTextureFill)
    , m_image(CropImage(image, source))
    , m_wrap(wrap)
{
    if (!m_image)
        m_status = InvalidParameter;
}

TextureBrush::TextureBrush(Image* image, WrapMode wrap, const Rect& source)
    : TextureBrush(image, wrap,
        RectF(static_cast<REAL>(source.X), static_cast<REAL>(source.Y), static_cast<REAL>(source.Width),
            static_cast<REAL>(source.Height)))
{
}

// Without attributes the brush tiles; with them, the wrap mode is the setting taken over.
TextureBrush::TextureBrush(Image* image, const RectF& source, const ImageAttributes* attributes)
    : TextureBrush(image, attributes ? attributes->GetWrapMode() : WrapModeTile, source)
{
}

TextureBrush::TextureBrush(const TextureBrush& other)
    : Brush(other)
    , m_image(other.m_image ? other.m_image->Clone() : nullptr)
    , m_wrap(other.m_wrap)
    , m_transform(other.m_transform)
{
}

TextureBrush::~TextureBrush() = default;

Image* TextureBrush::GetImage() const
{
    // The caller gets a separate clone and must delete it; changes to it do not reach the brush.
    return m_image ? m_image->Clone() : nullptr;
}

Status TextureBrush::SetTransform(const Matrix* matrix)
{
    if (!matrix)
        return m_status = InvalidParameter;
    m_transform = *matrix;
    return m_status = Ok;
}

Status TextureBrush::ResetTransform()
{
    return m_status = m_transform.Reset();
}
Status TextureBrush::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return m_status = m_transform.Translate(dx, dy, order);
}
Status TextureBrush::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return m_status = m_transform.Scale(sx, sy, order);
}
Status TextureBrush::RotateTransform(REAL angle, MatrixOrder order)
{
    return m_status = m_transform.Rotate(angle, order);
}

Status TextureBrush::SetWrapMode(WrapMode mode)
{
    m_wrap = mode;
    return m_status = Ok;
}

cairo_pattern_t* TextureBrush::MakePattern() const
{
    // A brush without usable pixels yields a transparent pattern instead of null, so the caller
    // can use the result as it is.
    if (!m_image || !m_image->Store())
        return cairo_pattern_create_rgba(0, 0, 0, 0);
    detail::BitmapStore* store = m_image->Store();
    // Must come before the pixels are read: a bitmap over caller memory may have been changed
    // there since its premultiplied copy was last filled.
    store->SyncIn();
    // Copy the pixels so the pattern stays valid whatever happens to the image.
    cairo_surface_t* src = store->Surface();
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, store->width, store->height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(src);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(copy);
    // The pattern's reference keeps the copy alive from here on.
    cairo_surface_destroy(copy);
    cairo_pattern_set_extend(p, Extend(m_wrap));
    SetPatternTransform(p, m_transform);
    return p;
}

// ---- path gradient ------------------------------------------------------------------------------

PathGradientBrush::PathGradientBrush(const GraphicsPath* path)
    : Brush(BrushTypePathGradient)
{
    if (!path) {
        m_status = InvalidParameter;
        return;
    }
    path->GetBounds(&m_bounds);
    // The centre starts in the middle of the bounding box, whatever the shape of the path, until
    // SetCenterPoint moves it.
    m_center = PointF(m_bounds.X + m_bounds.Width / 2, m_bounds.Y + m_bounds.Height / 2);
}

PathGradientBrush::PathGradientBrush(const PointF* points, INT count, WrapMode)
    : Brush(BrushTypePathGradient)
{
    if (!points || count < 2) {
        m_status = InvalidParameter;
        return;
    }
    GraphicsPath path;
    // The path serves only to measure the points' bounds, so it can go when the constructor
    // returns.
    path.AddLines(points, count);
    path.GetBounds(&m_bounds);
    m_center = PointF(m_bounds.X + m_bounds.Width / 2, m_bounds.Y + m_bounds.Height / 2);
}

Status PathGradientBrush::SetCenterColor(const Color& c)
{
    m_centerColor = c;
    return m_status = Ok;
}

Status PathGradientBrush::GetCenterColor(Color* c) const
{
    if (!c)
        return m_status = InvalidParameter;
    *c = m_centerColor;
    return m_status = Ok;
}

Status PathGradientBrush::SetCenterPoint(const PointF& p)
{
    m_center = p;
    return m_status = Ok;
}

Status PathGradientBrush::GetCenterPoint(PointF* p) const
{
    if (!p)
        return m_status = InvalidParameter;
    *p = m_center;
    return m_status = Ok;
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, INT* count)
{
    if (!colors || !count || *count < 1)
        return m_status = InvalidParameter;
    // A single surround colour is kept, the last of the list: with *count at 3 it is colors[2].
    m_surround = colors[*count - 1];
    return m_status = Ok;
}

// An elliptical gradient over the path's bounds, from the centre colour to the surround colour.
cairo_pattern_t* PathGradientBrush::MakePattern() const
{
    // A path with no width or height would give a zero radius and a matrix that cannot be
    // inverted; the floor of 0.5 rules that out.
    double rx = std::max(m_bounds.Width / 2.0, 0.5);
    double ry = std::max(m_bounds.Height / 2.0, 0.5);
    // The gradient is defined on a unit circle, colour centre at radius 0 and surround at 1; the
    // matrix below stretches it into the ellipse.
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    AddStop(p, 0, m_centerColor.GetValue());
    AddStop(p, 1, m_surround.GetValue());
    // Points beyond the ellipse, such as the corners of the bounds, take the surround colour.
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_matrix_t m;
    // Maps the unit circle onto the ellipse, then gets inverted because cairo wants user space to
    // pattern space. With bounds of 100 by 40 and centre (50, 20), the user point (100, 20) lands
    // on (1, 0), right at the surround colour.
    cairo_matrix_init(&m, rx, 0, 0, ry, m_center.X, m_center.Y);
    cairo_matrix_invert(&m);
    cairo_pattern_set_matrix(p, &m);
    return p;
}

// ---- pen ------------------------------------------------------------------------------------

Pen::Pen(const Color& color, REAL width)
    : m_brush(std::make_unique<SolidBrush>(color))
    , m_width(width)
{
}

// A null brush sets the error status but still installs a solid one, because copying the pen and
// GetColor use m_brush without a null test.
Pen::Pen(const Brush* brush, REAL width)
    : m_brush(brush ? brush->Clone() : new SolidBrush(Color()))
    , m_width(width)
{
    if (!brush)
        m_status = InvalidParameter;
}

// The fields are copied by hand, so a new pen setting must be added here too or copies will lose
// it. The brush is cloned so that the two pens stay independent.
Pen::Pen(const Pen& other)
    : m_brush(other.m_brush->Clone())
    , m_width(other.m_width)
    , m_dash(other.m_dash)
    , m_pattern(other.m_pattern)
    , m_dashOffset(other.m_dashOffset)
    , m_startCap(other.m_startCap)
    , m_endCap(other.m_endCap)
    , m_join(other.m_join)
    , m_miterLimit(other.m_miterLimit)
    , m_alignment(other.m_alignment)
{
}

Pen::~Pen() = default;

Status Pen::SetWidth(REAL width)
{
    m_width = width;
    return m_status = Ok;
}

Status Pen::SetColor(const Color& color)
{
    m_brush = std::make_unique<SolidBrush>(color);
    return m_status = Ok;
}

Status Pen::GetColor(Color* color) const
{
    // The type test has to precede the cast below: other brush types have no single colour to
    // report.
    if (!color || m_brush->GetType() != BrushTypeSolidColor)
        return m_status = InvalidParameter;
    return m_status = static_cast<const SolidBrush*>(m_brush.get())->GetColor(color);
}

Status Pen::SetBrush(const Brush* brush)
{
    if (!brush)
        return m_status = InvalidParameter;
    // The clone is made before the old brush is released, so passing in this pen's own brush
    // works.
    m_brush.reset(brush->Clone());
    return m_status = Ok;
}

Status Pen::SetDashStyle(DashStyle style)
{
    m_dash = style;
    // Lengths alternate between drawn and skipped, in multiples of the pen width: { 3, 1 } draws
    // three widths and skips one. A style not listed, such as custom, keeps the pattern already
    // there.
    switch (style) {
    case DashStyleDash: m_pattern = { 3, 1 }; break;
    case DashStyleDot: m_pattern = { 1, 1 }; break;
    case DashStyleDashDot: m_pattern = { 3, 1, 1, 1 }; break;
    case DashStyleDashDotDot: m_pattern = { 3, 1, 1, 1, 1, 1 }; break;
    case DashStyleSolid: m_pattern.clear(); break;
    default: break;
    }
    return m_status = Ok;
}

Status Pen::SetDashPattern(const REAL* pattern, INT count)
{
    if (!pattern || count <= 0)
        return m_status = InvalidParameter;
    // The values are copied, so the caller's array need not outlive the call.
    m_pattern.assign(pattern, pattern + count);
    m_dash = DashStyleCustom;
    return m_status = Ok;
}

Status Pen::SetDashOffset(REAL offset)
{
    m_dashOffset = offset;
    return m_status = Ok;
}

Status Pen::SetLineCap(LineCap start, LineCap end, DashCap)
{
    m_startCap = start;
    m_endCap = end;
    return m_status = Ok;
}

Status Pen::SetStartCap(LineCap cap)
{
    m_startCap = cap;
    return m_status = Ok;
}

Status Pen::SetEndCap(LineCap cap)
{
    m_endCap = cap;
    return m_status = Ok;
}

Status Pen::SetLineJoin(LineJoin join)
{
    m_join = join;
    return m_status = Ok;
}

Status Pen::SetMiterLimit(REAL limit)
{
    m_miterLimit = limit;
    return m_status = Ok;
}

Status Pen::SetAlignment(PenAlignment alignment)
{
    m_alignment = alignment;
    return m_status = Ok;
}

// Call it with the context's final transform in place, since the hairline width is worked out from
// the transform current at that moment.
void Pen::ApplyTo(cairo_t* cr) const
{
    // A width of 0 draws one device pixel, as GDI+ does.
    double width = m_width;
    if (width <= 0) {
        double dx = 1;
        double dy = 0;
        // One device pixel is converted to user units; hypot gives its length even under rotation.
        // At a scale of 2 the width becomes 0.5.
        cairo_device_to_user_distance(cr, &dx, &dy);
        width = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, width);
    // cairo has one cap style for both ends of a line, and the start cap chooses it. Round and
    // square anchors become plain round and square caps, the rest flat ends.
    cairo_set_line_cap(cr,
        m_startCap == LineCapRound || m_startCap == LineCapRoundAnchor         ? CAIRO_LINE_CAP_ROUND
            : m_startCap == LineCapSquare || m_startCap == LineCapSquareAnchor ? CAIRO_LINE_CAP_SQUARE
                                                                               : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr,
        m_join == LineJoinRound       ? CAIRO_LINE_JOIN_ROUND
            : m_join == LineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                      : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, m_miterLimit);
    if (!m_pattern.empty()) {
        // Dash lengths are in multiples of the pen width.
        std::vector<double> dashes;
        // Uses the width worked out above, so dashes also work for a pen of width 0. At width 2.5
        // the pattern { 3, 1 } becomes 7.5 drawn and 2.5 skipped.
        for (REAL d : m_pattern)
            dashes.push_back(d * width);
        cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), m_dashOffset * width);
    } else {
        // Clears dashes that an earlier pen may have left in the same context.
        cairo_set_dash(cr, nullptr, 0, 0);
    }
}

// ---- image attributes ------------------------------------------------------------------------

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags, ColorAdjustType)
{
    if (!matrix)
        return InvalidParameter;
    m_matrix = *matrix;
    m_hasMatrix = true;
    // Must follow the assignment of m_matrix, from which the tables are computed.
    MakeTables();
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType)
{
    m_hasMatrix = false;
    // Apply tests m_diagonal without looking at m_hasMatrix, so leaving it set would keep the old
    // tables in use.
    m_diagonal = false;
    return Ok;
}

void ImageAttributes::MakeTables()
{
    // A matrix that maps each channel on its own (opacity, brightness) becomes tables of the
    // same sums, made once here rather than for every row drawn: the slideshow fades every
    // pixel of every frame through one.
    m_diagonal = true;
    // Any non-zero value off the diagonal of the upper 4 by 4 part ends the search. Row 4 is left
    // out because it only adds a constant to each channel, which a table can hold.
    for (int k = 0; k < 4 && m_diagonal; ++k)
        for (int c = 0; c < 4 && m_diagonal; ++c)
            m_diagonal = k == c || m_matrix.m[k][c] == 0.0f;
    if (!m_diagonal)
        return;
    // Channels run red, green, blue, alpha. With m[3][3] at 0.5 and no offset, alpha 255 maps to
    // 127.5, stored as 128. Clamping before the scaling keeps each entry within a byte.
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v)
            m_table[c][v] = static_cast<uint8_t>(
                std::lround(std::clamp(v / 255.0 * m_matrix.m[c][c] + 1.0 * m_matrix.m[4][c], 0.0, 1.0) * 255));
    // Every opaque pixel ends up with this same alpha, so its colours can be premultiplied ahead
    // of time. The value is placed in the blue byte and read back from there: with alpha 128,
    // colour 255 becomes 128. Using Premultiply keeps the rounding equal to that of the slower
    // path in Apply.
    const uint32_t alpha = m_table[3][255];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            m_opaque[c][v] = static_cast<uint8_t>(detail::Premultiply(alpha << 24 | m_table[c][v]) & 0xFF);
}

Status ImageAttributes::SetColorKey(const Color& low, const Color& high, ColorAdjustType)
{
    m_keyLow = low;
    m_keyHigh = high;
    m_hasKey = true;
    return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType)
{
    m_hasKey = false;
    return Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode wrap, const Color&, BOOL)
{
    m_wrap = wrap;
    return Ok;
}

Status ImageAttributes::Reset(ColorAdjustType)
{
    *this = ImageAttributes();
    return Ok;
}

// Recolours premultiplied pixels in place. The colour key is tested first, on the source colour;
// then either the tables or the full matrix applies, never both.
void ImageAttributes::Apply(uint32_t* pixels, size_t count) const
{
    const bool diagonal = m_diagonal;
    const uint32_t opaqueAlpha = static_cast<uint32_t>(m_table[3][255]) << 24;
    for (size_t i = 0; i < count; ++i) {
        // At full alpha straight and premultiplied values are the same, so no conversion is needed
        // first. A colour key rules this path out because each pixel must then be compared.
        if (diagonal && !m_hasKey && pixels[i] >> 24 == 255) {
            // Photos are opaque: three lookups give the premultiplied result.
            const uint32_t p = pixels[i];
            pixels[i] = opaqueAlpha | static_cast<uint32_t>(m_opaque[0][(p >> 16) & 0xFF]) << 16
                | static_cast<uint32_t>(m_opaque[1][(p >> 8) & 0xFF]) << 8 | m_opaque[2][p & 0xFF];
            continue;
        }
        // The key and the matrix are meant for straight colours. Half-transparent red is stored as
        // 0x80800000 and has to be seen as 0x80FF0000.
        uint32_t p = detail::Unpremultiply(pixels[i]);
        int b = p & 0xFF;
        int g = (p >> 8) & 0xFF;
        int r = (p >> 16) & 0xFF;
        int a = p >> 24;
        if (m_hasKey) {
            auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
            if (within(r, m_keyLow.GetR(), m_keyHigh.GetR()) && within(g, m_keyLow.GetG(), m_keyHigh.GetG())
                && within(b, m_keyLow.GetB(), m_keyHigh.GetB())) {
                // A match on all three channels, limits included and alpha ignored, becomes fully
                // transparent. Skipping the rest keeps a matrix offset from making the pixel
                // visible again.
                pixels[i] = 0;
                continue;
            }
        }
        if (diagonal) {
            r = m_table[0][r];
            g = m_table[1][g];
            b = m_table[2][b];
            a = m_table[3][a];
        } else if (m_hasMatrix) {
            // Row vector [r g b a 1] times the matrix, on values in 0..1.
            double in[5] = { r / 255.0, g / 255.0, b / 255.0, a / 255.0, 1.0 };
            double out[4];
            // Each output channel sums down one column of the matrix; the constant 1 in in[4]
            // brings in row 4 as the offset.
            for (int c = 0; c < 4; ++c) {
                double v = 0;
                for (int k = 0; k < 5; ++k)
                    v += in[k] * m_matrix.m[k][c];
                // A brightening matrix can push a sum past 1; without the clamp the value would
                // spill over into the next channel when packed.
                out[c] = std::clamp(v, 0.0, 1.0);
            }
            r = static_cast<int>(std::lround(out[0] * 255));
            g = static_cast<int>(std::lround(out[1] * 255));
            b = static_cast<int>(std::lround(out[2] * 255));
            a = static_cast<int>(std::lround(out[3] * 255));
        }
        pixels[i] = detail::Premultiply((static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b);
    }
}

} // namespace Gdiplus
