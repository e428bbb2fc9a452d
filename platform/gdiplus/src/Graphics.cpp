/*
 * Draws shapes and images through cairo onto the pixels of a device context or a bitmap. A drawing
 * call checks its arguments, then constructs a Drawing, whose Begin and End bracket the cairo
 * calls: Begin takes up the pixels, sets the clip and loads the matrix, and End composites and
 * hands the pixels back. Integer overloads convert and forward to the float ones. Transform, clip
 * and modes live together in state, which Save and Restore copy. The clip is held in device
 * pixels, and a change to it must be followed by RebuildClipMask before the next drawing.
 */
#include "GraphicsImpl.h"

#include "gdi/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Gdiplus {

using detail::GraphicsImpl;
using detail::Op;

namespace detail {

// A constructor may have stopped early, so each handle is tested before release. Lowering the
// store's graphics count matches the increment in the Image constructor, which means the image
// must still exist when its Graphics is destroyed.
GraphicsImpl::~GraphicsImpl()
{
    if (imageDC)
        DeleteDC(imageDC);
    if (image && image->Store())
        --image->Store()->graphics;
    if (clipMask)
        cairo_surface_destroy(clipMask);
    if (cr)
        cairo_destroy(cr);
    if (surface)
        cairo_surface_destroy(surface);
}

// Gives the pixels per page unit on a fixed 96 per inch, times the page scale. At scale 1, 72
// points, 300 document units and 25.4 millimetres each come to 96 pixels. Units without a case use
// the scale alone.
double GraphicsImpl::PageToPixels() const
{
    switch (state.pageUnit) {
    case UnitPoint: return state.pageScale * 96.0 / 72.0;
    case UnitInch: return state.pageScale * 96.0;
    case UnitDocument: return state.pageScale * 96.0 / 300.0;
    case UnitMillimeter: return state.pageScale * 96.0 / 25.4;
    default: return state.pageScale;
    }
}

// cairo_matrix_multiply applies its first operand first, so points go through the world transform,
// then the page scale, then the base offset. The offset is in pixels and is not scaled: x 10 at
// page scale 2 with baseX 5 lands on 25.
cairo_matrix_t GraphicsImpl::DeviceMatrix() const
{
    cairo_matrix_t world = ToCairo(state.world);
    cairo_matrix_t page;
    double s = PageToPixels();
    cairo_matrix_init(&page, s, 0, 0, s, baseX, baseY);
    cairo_matrix_t result;
    cairo_matrix_multiply(&result, &world, &page);
    return result;
}

// Keeps clipMask in step with state.clip. A mask is needed just for shapes cairo_clip cannot take
// as one rectangle; no clip, a rectangular one or an infinite one leaves it null. The mask is as
// large as the target, so its pixel 0,0 is the target's pixel 0,0.
void GraphicsImpl::RebuildClipMask()
{
    if (clipMask) {
        cairo_surface_destroy(clipMask);
        clipMask = nullptr;
    }
    if (!state.clip || state.clip->Root()->isRect || state.clip->IsInfinite(nullptr))
        return;
    clipMask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* m = cairo_create(clipMask);
    state.clip->Root()->Render(m);
    cairo_destroy(m);
    cairo_surface_flush(clipMask);
}

// Prepares cr for one drawing; End must follow, as it undoes the cairo_save, the group and the
// pixel access opened here. The clips are set under the identity matrix because they are in
// pixels, and the device matrix is loaded after them.
void GraphicsImpl::Begin(Op op)
{
    if (hdc) {
        gdi::DirectAccess access;
        gdi::BeginDirectAccess(hdc, access);
    } else if (image && image->Store()) {
        image->Store()->SyncIn();
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    // These rectangles form one path and so one clip, the union of their areas. If hdcClipped is
    // set and the list is empty, the empty path clips everything away. The region clip below then
    // narrows this further, since cairo_clip intersects.
    if (hdcClipped) {
        for (const RECT& r : hdcClip)
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_clip(cr);
    }
    grouped = false;
    if (state.clip && !state.clip->IsInfinite(nullptr)) {
        const RegionNode* root = state.clip->Root();
        // An empty clip must block all drawing, so a rectangle of no area is clipped to. Skipping
        // the clip would leave drawing unlimited instead.
        if (root->kind == RegionNode::Kind::Empty) {
            cairo_rectangle(cr, 0, 0, 0, 0);
            cairo_clip(cr);
        } else if (root->isRect) {
            cairo_rectangle(cr, root->rect.X, root->rect.Y, root->rect.Width, root->rect.Height);
            cairo_clip(cr);
        } else if (clipMask) {
            RectF b;
            if (root->Bounds(b)) {
                // Width is rounded up separately from X, so one extra pixel is needed: X 2.9 and
                // width 3 end at 5.9, but 2 + 3 stops at 5, and the added 1 brings it to 6.
                cairo_rectangle(cr, std::floor(b.X), std::floor(b.Y), std::ceil(b.Width) + 1, std::ceil(b.Height) + 1);
                cairo_clip(cr);
            }
            // Drawing goes to a temporary group that End later lays down through clipMask.
            // Clipping to the bounds first keeps that group small, because cairo sizes it by the
            // current clip.
            cairo_push_group(cr);
            grouped = true;
        }
    }
    bool antialias = state.smoothing == SmoothingModeAntiAlias || state.smoothing == SmoothingModeAntiAlias8x8
        || state.smoothing == SmoothingModeHighQuality;
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // GDI+ puts pixel centres on whole coordinates unless asked for half-pixel offsets.
    bool centred = state.pixelOffset == PixelOffsetModeHalf || state.pixelOffset == PixelOffsetModeHighQuality;
    // The shift comes before the device matrix, so it is half a device pixel at any scale. A
    // stroke of width 1 at x 10 would cover 9.5 to 10.5; shifted it covers 10 to 11, exactly one
    // pixel column. Images, text, clears and fills without antialiasing are not shifted.
    bool shift = !centred && (op == Op::Stroke || (op == Op::Fill && antialias));
    if (shift)
        cairo_translate(cr, 0.5, 0.5);
    cairo_matrix_t m = DeviceMatrix();
    cairo_transform(cr, &m);
    // Text keeps OVER even in source-copy mode, because SOURCE would not blend the glyphs with
    // what is beneath them.
    cairo_set_operator(cr,
        state.compositing == CompositingModeSourceCopy && op != Op::Text ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    // Clearing ignores the compositing mode: under OVER a transparent colour would change nothing.
    if (op == Op::Clear)
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
}

// Closes what Begin opened, in reverse: the group, the saved cairo state, then the access to the
// pixels.
void GraphicsImpl::End()
{
    if (grouped) {
        // Popping the group also brings back the state from when it was pushed, before the
        // half-pixel shift and the device matrix, so the mask is laid at 0,0 in device pixels.
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_mask_surface(cr, clipMask, 0, 0);
        grouped = false;
    }
    cairo_restore(cr);
    // Pending cairo work has to reach memory before the pixels are handed back to GDI or copied
    // out by the store.
    cairo_surface_flush(surface);
    if (hdc)
        gdi::EndDirectAccess(hdc);
    else if (image && image->Store())
        image->Store()->SyncOut();
}

} // namespace detail

// ---- construction ------------------------------------------------------------------------------

Graphics::Graphics(HDC hdc)
    : m_impl(std::make_unique<GraphicsImpl>())
{
    gdi::DirectAccess access;
    // On failure cr and surface are left as they were, and the drawing methods turn such an object
    // away through Valid().
    if (!hdc || !gdi::BeginDirectAccess(hdc, access) || !access.view.top) {
        m_impl->last = InvalidParameter;
        return;
    }
    m_impl->hdc = hdc;
    m_impl->width = access.view.width;
    m_impl->height = access.view.height;
    // The offset, size and clip are read once here and reused by each later Begin. The offset
    // enters DeviceMatrix, so user coordinates start at the DC's origin and not at the corner of
    // the surface.
    m_impl->baseX = access.offset.x;
    m_impl->baseY = access.offset.y;
    m_impl->hdcClipped = access.clipped;
    m_impl->hdcClip = access.clip;
    // The surface wraps the DC's own pixels without copying them, so that memory must stay in
    // place as long as this object draws.
    m_impl->surface = cairo_image_surface_create_for_data(
        access.view.top, CAIRO_FORMAT_ARGB32, access.view.width, access.view.height, access.view.stride);
    m_impl->cr = cairo_create(m_impl->surface);
    gdi::EndDirectAccess(hdc);
}

// Draws into the store's pixels. The image is kept as a plain pointer, so the caller must keep it
// alive; the store's graphics count goes up here and down again in the destructor.
Graphics::Graphics(Image* image)
    : m_impl(std::make_unique<GraphicsImpl>())
{
    if (!image || !image->Store()) {
        m_impl->last = InvalidParameter;
        return;
    }
    detail::BitmapStore* store = image->Store();
    store->SyncIn();
    m_impl->image = image;
    ++store->graphics;
    m_impl->width = store->width;
    m_impl->height = store->height;
    m_impl->surface = store->Surface();
    m_impl->cr = cairo_create(m_impl->surface);
}

Graphics::~Graphics() = default;

// Records the status and returns it, so a method can end with one statement. It can be const
// because the status lies behind the m_impl pointer.
Status Graphics::SetStatus(Status s) const
{
    m_impl->last = s;
    return s;
}

// Reading resets the status to Ok, so an error is reported once; a second call straight after
// returns Ok.
Status Graphics::GetLastStatus() const
{
    Status s = m_impl->last;
    m_impl->last = Ok;
    return s;
}

// For a DC target this is the caller's own handle. For an image it is a DC over the store's
// pixels, made on the first call and returned again until ReleaseHDC, with SyncIn run first so
// that GDI starts from current pixels.
HDC Graphics::GetHDC()
{
    if (m_impl->hdc)
        return m_impl->hdc;
    if (!m_impl->image || !m_impl->image->Store())
        return nullptr;
    if (!m_impl->imageDC) {
        detail::BitmapStore* store = m_impl->image->Store();
        store->SyncIn();
        m_impl->imageDC = gdi::CreateSurfaceDC(store->top, store->width, store->height, store->stride);
    }
    return m_impl->imageDC;
}

// Acts just on the DC that GetHDC made for an image; the caller's own DC, null or a foreign handle
// is ignored. The DC is deleted before SyncOut passes on what GDI drew.
void Graphics::ReleaseHDC(HDC hdc)
{
    if (hdc && hdc == m_impl->imageDC) {
        DeleteDC(m_impl->imageDC);
        m_impl->imageDC = nullptr;
        if (m_impl->image && m_impl->image->Store())
            m_impl->image->Store()->SyncOut();
    }
}

void Graphics::Flush(INT)
{
    if (m_impl->surface)
        cairo_surface_flush(m_impl->surface);
}

// ---- modes -------------------------------------------------------------------------------------

#define GDIPLUS_MODE(Name, Type, member)                                                                               \
    Status Graphics::Set##Name(Type value)                                                                             \
    {                                                                                                                  \
        m_impl->state.member = value;                                                                                  \
        return SetStatus(Ok);                                                                                          \
    }                                                                                                                  \
    Type Graphics::Get##Name() const                                                                                   \
    {                                                                                                                  \
        return m_impl->state.member;                                                                                   \
    }

// The setters store a value without touching cairo; Begin and DrawImage look at the modes when
// they draw. Changing the page unit or scale does not move a clip already set, because that is
// held in pixels.
GDIPLUS_MODE(SmoothingMode, SmoothingMode, smoothing)
GDIPLUS_MODE(InterpolationMode, InterpolationMode, interpolation)
GDIPLUS_MODE(PixelOffsetMode, PixelOffsetMode, pixelOffset)
GDIPLUS_MODE(CompositingMode, CompositingMode, compositing)
GDIPLUS_MODE(CompositingQuality, CompositingQuality, compositingQuality)
GDIPLUS_MODE(TextRenderingHint, TextRenderingHint, textHint)
GDIPLUS_MODE(PageUnit, Unit, pageUnit)
GDIPLUS_MODE(PageScale, REAL, pageScale)
#undef GDIPLUS_MODE

// ---- transforms ----------------------------------------------------------------------------------

Status Graphics::SetTransform(const Matrix* matrix)
{
    if (!matrix)
        return SetStatus(InvalidParameter);
    // Later drawings use the new matrix, while an existing clip stays where it was on the device.
    m_impl->state.world = *matrix;
    return SetStatus(Ok);
}

Status Graphics::GetTransform(Matrix* matrix) const
{
    if (!matrix)
        return SetStatus(InvalidParameter);
    *matrix = m_impl->state.world;
    return SetStatus(Ok);
}

Status Graphics::ResetTransform()
{
    return SetStatus(m_impl->state.world.Reset());
}
// The order says on which side the new matrix is multiplied. With prepend it acts on points before
// the present transform, with append after it, and the same holds for the three methods below.
Status Graphics::MultiplyTransform(const Matrix* m, MatrixOrder order)
{
    return SetStatus(m_impl->state.world.Multiply(m, order));
}
Status Graphics::TranslateTransform(REAL dx, REAL dy, MatrixOrder order)
{
    return SetStatus(m_impl->state.world.Translate(dx, dy, order));
}
Status Graphics::ScaleTransform(REAL sx, REAL sy, MatrixOrder order)
{
    return SetStatus(m_impl->state.world.Scale(sx, sy, order));
}
Status Graphics::RotateTransform(REAL angle, MatrixOrder order)
{
    return SetStatus(m_impl->state.world.Rotate(angle, order));
}

// ---- clipping -------------------------------------------------------------------------------------

static Matrix ToMatrix(const cairo_matrix_t& m)
{
    // The second and third arguments are yx and xy, in that order: GDI+ lists the x axis's image
    // first, then the y axis's. Swapping them would reverse rotations. Values are narrowed from
    // double to REAL.
    return Matrix(static_cast<REAL>(m.xx), static_cast<REAL>(m.yx), static_cast<REAL>(m.xy), static_cast<REAL>(m.yy),
        static_cast<REAL>(m.x0), static_cast<REAL>(m.y0));
}

// The other clip setters wrap their shape in a Region and end up here. The region is taken in
// world coordinates and copied, so the caller's object is not changed.
Status Graphics::SetClip(const Region* region, CombineMode mode)
{
    if (!region)
        return SetStatus(InvalidParameter);
    // Clips are kept in device space, as the transform was when they were set.
    Region device(*region);
    // Page scale 2 turns a rectangle at 10,10 sized 20 by 20 into one at 20,20 sized 40 by 40, and
    // later transforms leave it there.
    cairo_matrix_t m = m_impl->DeviceMatrix();
    Matrix matrix = ToMatrix(m);
    if (!matrix.IsIdentity())
        device.Transform(&matrix);
    // An absent clip means unlimited drawing. Replacing it or intersecting with it therefore gives
    // the new region itself.
    if (mode == CombineModeReplace || !m_impl->state.clip) {
        if (mode == CombineModeReplace || mode == CombineModeIntersect)
            m_impl->state.clip = device;
        else if (mode != CombineModeUnion) { // adding to no clip leaves drawing unlimited
            // A default Region is infinite, which stands in for the missing clip so that these
            // modes have something to work on. Excluding a rectangle from it leaves everything
            // outside that rectangle.
            Region all;
            m_impl->state.clip = all;
            switch (mode) {
            case CombineModeExclude: m_impl->state.clip->Exclude(&device); break;
            case CombineModeXor: m_impl->state.clip->Xor(&device); break;
            case CombineModeComplement: m_impl->state.clip->Complement(&device); break;
            default: break;
            }
        }
    } else {
        Region& clip = *m_impl->state.clip;
        switch (mode) {
        case CombineModeIntersect: clip.Intersect(&device); break;
        case CombineModeUnion: clip.Union(&device); break;
        case CombineModeXor: clip.Xor(&device); break;
        case CombineModeExclude: clip.Exclude(&device); break;
        // Complement keeps the part of the new region that lies outside the old clip, the reverse
        // of Exclude.
        case CombineModeComplement: clip.Complement(&device); break;
        default: break;
        }
    }
    // Without this, Begin would go on using the mask of the previous clip.
    m_impl->RebuildClipMask();
    return SetStatus(Ok);
}

Status Graphics::SetClip(const Graphics* g, CombineMode mode)
{
    if (!g)
        return SetStatus(InvalidParameter);
    if (!g->m_impl->state.clip)
        return mode == CombineModeReplace ? ResetClip() : SetStatus(Ok);
    // The other clip is already in device space: add it without our transform.
    Matrix saved = m_impl->state.world;
    Region other = *g->m_impl->state.clip;
    // SetClip below multiplies by DeviceMatrix(), so the inverse is applied first and the two
    // cancel. At scale 2, device x 40 becomes 20 here and 40 again there. The matrix has to be
    // invertible for this.
    cairo_matrix_t m = m_impl->DeviceMatrix();
    Matrix inverse = ToMatrix(m);
    inverse.Invert();
    other.Transform(&inverse);
    Status s = SetClip(&other, mode);
    m_impl->state.world = saved;
    return s;
}

Status Graphics::SetClip(const RectF& rect, CombineMode mode)
{
    Region r(rect);
    return SetClip(&r, mode);
}

Status Graphics::SetClip(const Rect& rect, CombineMode mode)
{
    Region r(rect);
    return SetClip(&r, mode);
}

Status Graphics::SetClip(const GraphicsPath* path, CombineMode mode)
{
    if (!path)
        return SetStatus(InvalidParameter);
    Region r(path);
    return SetClip(&r, mode);
}

Status Graphics::SetClip(HRGN hrgn, CombineMode mode)
{
    Region r(hrgn);
    // A GDI region is in device units already.
    Matrix inverse = ToMatrix(m_impl->DeviceMatrix());
    inverse.Invert();
    r.Transform(&inverse);
    return SetClip(&r, mode);
}

Status Graphics::IntersectClip(const RectF& rect)
{
    return SetClip(rect, CombineModeIntersect);
}
Status Graphics::IntersectClip(const Rect& rect)
{
    return SetClip(rect, CombineModeIntersect);
}
Status Graphics::IntersectClip(const Region* region)
{
    return SetClip(region, CombineModeIntersect);
}
// With no clip set, this cuts the rectangle out of an unlimited area, so drawing continues
// everywhere else.
Status Graphics::ExcludeClip(const RectF& rect)
{
    return SetClip(rect, CombineModeExclude);
}
Status Graphics::ExcludeClip(const Region* region)
{
    return SetClip(region, CombineModeExclude);
}

// Dropping the clip makes drawing unlimited again, and the rebuild then just frees the mask. The
// DC's own clip rectangles are separate and still apply in Begin.
Status Graphics::ResetClip()
{
    m_impl->state.clip.reset();
    m_impl->RebuildClipMask();
    return SetStatus(Ok);
}

// The offset is in world units, but the clip is in pixels. Converting it as a distance leaves out
// the matrix's translation: at scale 2, a dx of 5 moves the clip 10 pixels wherever the origin is.
// An unlimited clip has nothing to move.
Status Graphics::TranslateClip(REAL dx, REAL dy)
{
    if (m_impl->state.clip) {
        double x = dx;
        double y = dy;
        cairo_matrix_t m = m_impl->DeviceMatrix();
        cairo_matrix_transform_distance(&m, &x, &y);
        m_impl->state.clip->Translate(static_cast<REAL>(x), static_cast<REAL>(y));
        m_impl->RebuildClipMask();
    }
    return SetStatus(Ok);
}

// Returns the clip in the world coordinates in force now, which may differ from those it was set
// with. An absent clip comes back as an infinite region.
Status Graphics::GetClip(Region* region) const
{
    if (!region)
        return SetStatus(InvalidParameter);
    if (!m_impl->state.clip) {
        region->MakeInfinite();
        return SetStatus(Ok);
    }
    *region = *m_impl->state.clip;
    Matrix inverse = ToMatrix(m_impl->DeviceMatrix());
    inverse.Invert();
    region->Transform(&inverse);
    return SetStatus(Ok);
}

// Starts from the whole surface in pixels, replaces that with the clip's bounds if the clip is
// finite, and maps the result back to world units.
Status Graphics::GetClipBounds(RectF* rect) const
{
    if (!rect)
        return SetStatus(InvalidParameter);
    RectF device(0, 0, static_cast<REAL>(m_impl->width), static_cast<REAL>(m_impl->height));
    if (m_impl->state.clip) {
        RectF b;
        m_impl->state.clip->GetBounds(&b, this);
        if (!m_impl->state.clip->IsInfinite(this))
            device = b;
    }
    // Back to world space.
    cairo_matrix_t m = m_impl->DeviceMatrix();
    // A matrix that flattens the plane, such as a scale of 0, has no inverse; rect is then left
    // untouched.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
        return SetStatus(GenericError);
    // All four corners are mapped because rotation changes which one is the extreme. With a 90
    // degree rotation, a 100 by 50 surface becomes x 0 to 50 and y -100 to 0 in world units.
    double xs[4] = { device.X, device.GetRight(), device.X, device.GetRight() };
    double ys[4] = { device.Y, device.Y, device.GetBottom(), device.GetBottom() };
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (int i = 0; i < 4; ++i) {
        cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
        x0 = std::min(x0, xs[i]);
        y0 = std::min(y0, ys[i]);
        x1 = std::max(x1, xs[i]);
        y1 = std::max(y1, ys[i]);
    }
    *rect = RectF(static_cast<REAL>(x0), static_cast<REAL>(y0), static_cast<REAL>(x1 - x0), static_cast<REAL>(y1 - y0));
    return SetStatus(Ok);
}

Status Graphics::GetClipBounds(Rect* rect) const
{
    if (!rect)
        return SetStatus(InvalidParameter);
    RectF f;
    Status s = GetClipBounds(&f);
    *rect = Rect(static_cast<INT>(std::floor(f.X)), static_cast<INT>(std::floor(f.Y)),
        static_cast<INT>(std::ceil(f.Width)), static_cast<INT>(std::ceil(f.Height)));
    return s;
}

Status Graphics::GetVisibleClipBounds(RectF* rect) const
{
    return GetClipBounds(rect);
}

// No clip counts as not empty, since drawing is then unlimited.
BOOL Graphics::IsClipEmpty() const
{
    return m_impl->state.clip && m_impl->state.clip->IsEmpty(this);
}

// Maps the point to pixels, then tests it against the surface and the clip. The right and bottom
// edges are outside: on a surface 100 wide, 99.9 can be visible and 100 cannot.
BOOL Graphics::IsVisible(REAL x, REAL y) const
{
    double dx = x;
    double dy = y;
    cairo_matrix_t m = m_impl->DeviceMatrix();
    cairo_matrix_transform_point(&m, &dx, &dy);
    if (dx < 0 || dy < 0 || dx >= m_impl->width || dy >= m_impl->height)
        return FALSE;
    return !m_impl->state.clip || m_impl->state.clip->IsVisible(static_cast<REAL>(dx), static_cast<REAL>(dy));
}

// Compares against the clip's bounding box, so a rectangle lying in a hole of the clip still
// counts as visible.
BOOL Graphics::IsVisible(const RectF& rect) const
{
    RectF clip;
    GetClipBounds(&clip);
    return clip.IntersectsWith(rect);
}

// The handle is the stack depth after the push. The first Save returns 1, which leaves 0 free to
// be rejected by Restore.
GraphicsState Graphics::Save()
{
    m_impl->saved.push_back(m_impl->state);
    return static_cast<GraphicsState>(m_impl->saved.size());
}

Status Graphics::Restore(GraphicsState state)
{
    if (state == 0 || state > m_impl->saved.size())
        return SetStatus(InvalidParameter);
    // Restoring also drops the saves made after this one. After three saves, Restore(2) brings
    // back saved[1] and leaves one entry, so handles 2 and 3 are refused until new saves reach
    // that depth. The copy must come before the resize, which destroys the entry.
    m_impl->state = m_impl->saved[state - 1];
    m_impl->saved.resize(state - 1);
    // The restored state may carry another clip, and the mask is not part of the state.
    m_impl->RebuildClipMask();
    return SetStatus(Ok);
}

// ---- drawing -----------------------------------------------------------------------------------

namespace {

// Ties Begin and End to a scope, so End runs on every way out of a drawing method. Arguments are
// checked before one is constructed, because Begin needs a usable cr.
class Drawing {
public:
    Drawing(GraphicsImpl& g, Op op)
        : m_g(g)
    {
        m_g.Begin(op);
    }
    ~Drawing() { m_g.End(); }
    // A copy would call End a second time for a single Begin.
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    cairo_t* cr() const { return m_g.cr; }

private:
    GraphicsImpl& m_g;
};

// Call this after Begin: cairo fixes a pattern to the matrix in force when it becomes the source.
// cairo_set_source takes its own reference, so the one from MakePattern is dropped here. The brush
// must not be null.
void SetBrush(cairo_t* cr, const Brush* brush)
{
    cairo_pattern_t* p = brush->MakePattern();
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

PointF ToF(const Point& p)
{
    return PointF(static_cast<REAL>(p.X), static_cast<REAL>(p.Y));
}

// A count of zero or less yields an empty vector and does not read points.
std::vector<PointF> ToF(const Point* points, INT count)
{
    std::vector<PointF> out;
    for (INT i = 0; i < count; ++i)
        out.push_back(ToF(points[i]));
    return out;
}

} // namespace

Status Graphics::Clear(const Color& color)
{
    if (!m_impl->Valid())
        return SetStatus(InvalidParameter);
    Drawing d(*m_impl, Op::Clear);
    SolidBrush b(color);
    SetBrush(d.cr(), &b);
    // Paint has no shape of its own, so it covers whatever the clips set in Begin leave open,
    // regardless of the transform.
    cairo_paint(d.cr());
    return SetStatus(Ok);
}

// Ellipses, polygons and pies are filled through here, so their methods leave the brush and target
// checks to this one.
Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!m_impl->Valid() || !brush || !path)
        return SetStatus(InvalidParameter);
    Drawing d(*m_impl, Op::Fill);
    // cairo transforms points as they are added, so the path has to be appended after Begin has
    // loaded the matrix.
    path->AppendTo(d.cr());
    // The rule matters where outlines overlap. For two nested squares drawn in the same direction,
    // winding fills both and even-odd leaves the inner one as a hole.
    cairo_set_fill_rule(
        d.cr(), path->GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    SetBrush(d.cr(), brush);
    cairo_fill(d.cr());
    return SetStatus(Ok);
}

// The outline methods build a GraphicsPath and finish here, which is where the pen and the target
// are checked.
Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!m_impl->Valid() || !pen || !path)
        return SetStatus(InvalidParameter);
    Drawing d(*m_impl, Op::Stroke);
    path->AppendTo(d.cr());
    pen->ApplyTo(d.cr());
    SetBrush(d.cr(), pen->GetBrush());
    cairo_stroke(d.cr());
    return SetStatus(Ok);
}

Status Graphics::FillRegion(const Brush* brush, const Region* region)
{
    if (!m_impl->Valid() || !brush || !region)
        return SetStatus(InvalidParameter);
    Drawing d(*m_impl, Op::Fill);
    SetBrush(d.cr(), brush);
    if (region->Root()->kind == detail::RegionNode::Kind::Combine) {
        // A combined region is first rendered as opaque coverage into an alpha-only group, so its
        // set operations work on the group and not on the target's pixels. The brush is then
        // painted once through that coverage.
        cairo_push_group_with_content(d.cr(), CAIRO_CONTENT_ALPHA);
        cairo_set_source_rgba(d.cr(), 0, 0, 0, 1);
        region->Root()->Render(d.cr());
        cairo_pattern_t* mask = cairo_pop_group(d.cr());
        SetBrush(d.cr(), brush);
        cairo_mask(d.cr(), mask);
        cairo_pattern_destroy(mask);
    } else if (region->Root()->kind == detail::RegionNode::Kind::Infinite) {
        cairo_paint(d.cr());
    } else if (region->Root()->kind == detail::RegionNode::Kind::Path) {
        region->Root()->path.AppendTo(d.cr());
        cairo_fill(d.cr());
    }
    // An empty region matches none of the branches: nothing is drawn and the result is still Ok.
    return SetStatus(Ok);
}

Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    if (!m_impl->Valid() || !brush)
        return SetStatus(InvalidParameter);
    Drawing d(*m_impl, Op::Fill);
    cairo_rectangle(d.cr(), x, y, width, height);
    SetBrush(d.cr(), brush);
    cairo_fill(d.cr());
    return SetStatus(Ok);
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(
        brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

Status Graphics::FillRectangles(const Brush* brush, const RectF* rects, INT count)
{
    if (!rects || count < 0)
        return SetStatus(InvalidParameter);
    // Each rectangle gets its own Begin and End, and the returned status is the one the last of
    // them left behind.
    for (INT i = 0; i < count; ++i)
        FillRectangle(brush, rects[i]);
    return m_impl->last;
}

Status Graphics::DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    GraphicsPath p;
    // The pen is centred on the outline, so a rectangle of width 10 drawn with a pen of width 1
    // covers 11 pixel columns, 0 to 10, under the identity transform.
    p.AddRectangle(RectF(x, y, width, height));
    return DrawPath(pen, &p);
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(
        pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    GraphicsPath p;
    p.AddLine(x1, y1, x2, y2);
    return DrawPath(pen, &p);
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, INT count)
{
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    GraphicsPath p;
    p.AddLines(points, count);
    return DrawPath(pen, &p);
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, INT count)
{
    // Checked here as well as in the float overload, because ToF reads the points before that one
    // is reached.
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    auto f = ToF(points, count);
    return DrawLines(pen, f.data(), count);
}

Status Graphics::DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height)
{
    GraphicsPath p;
    p.AddEllipse(x, y, width, height);
    return DrawPath(pen, &p);
}

Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawEllipse(
        pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

Status Graphics::FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height)
{
    GraphicsPath p;
    p.AddEllipse(x, y, width, height);
    return FillPath(brush, &p);
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillEllipse(
        brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

Status Graphics::DrawPolygon(const Pen* pen, const PointF* points, INT count)
{
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    GraphicsPath p;
    p.AddLines(points, count);
    // Closing joins the last point to the first, so callers need not repeat the first point. Two
    // points are enough for an outline, while a fill needs three.
    p.CloseFigure();
    return DrawPath(pen, &p);
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count)
{
    if (!points || count < 2)
        return SetStatus(InvalidParameter);
    auto f = ToF(points, count);
    return DrawPolygon(pen, f.data(), count);
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode)
{
    if (!points || count < 3)
        return SetStatus(InvalidParameter);
    // The fill mode travels inside the path, and FillPath picks the cairo rule from it.
    GraphicsPath p(mode);
    p.AddPolygon(points, count);
    return FillPath(brush, &p);
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode)
{
    if (!points || count < 3)
        return SetStatus(InvalidParameter);
    auto f = ToF(points, count);
    return FillPolygon(brush, f.data(), count, mode);
}

Status Graphics::DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    GraphicsPath p;
    // A refused arc ends the call here, before the target is touched.
    if (p.AddArc(x, y, width, height, startAngle, sweepAngle) != Ok)
        return SetStatus(InvalidParameter);
    return DrawPath(pen, &p);
}

Status Graphics::DrawArc(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
{
    return DrawArc(pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height),
        startAngle, sweepAngle);
}

Status Graphics::DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    GraphicsPath p;
    p.AddPie(x, y, width, height, startAngle, sweepAngle);
    return DrawPath(pen, &p);
}

Status Graphics::FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle)
{
    GraphicsPath p;
    p.AddPie(x, y, width, height, startAngle, sweepAngle);
    return FillPath(brush, &p);
}

Status Graphics::FillPie(const Brush* brush, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle)
{
    return FillPie(brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
        static_cast<REAL>(height), startAngle, sweepAngle);
}

Status Graphics::DrawBezier(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4)
{
    GraphicsPath p;
    p.AddBezier(x1, y1, x2, y2, x3, y3, x4, y4);
    return DrawPath(pen, &p);
}

Status Graphics::DrawBeziers(const Pen* pen, const PointF* points, INT count)
{
    GraphicsPath p;
    // The path checks the points and the count itself. GDI+ chains curves by sharing end points,
    // so valid counts are 4, 7, 10 and so on.
    if (p.AddBeziers(points, count) != Ok)
        return SetStatus(InvalidParameter);
    return DrawPath(pen, &p);
}

// ---- images ---------------------------------------------------------------------------------------

static cairo_filter_t Filter(InterpolationMode mode)
{
    // Nearest keeps hard pixel edges; the bicubic and high-quality modes share cairo's GOOD
    // filter, and the remaining modes get bilinear.
    switch (mode) {
    case InterpolationModeNearestNeighbor: return CAIRO_FILTER_NEAREST;
    case InterpolationModeHighQuality:
    case InterpolationModeHighQualityBilinear:
    case InterpolationModeHighQualityBicubic:
    case InterpolationModeBicubic: return CAIRO_FILTER_GOOD;
    default: return CAIRO_FILTER_BILINEAR;
    }
}

// The bytes from the first row's start to the last row's end, whichever way the rows run.
static std::pair<const uint8_t*, const uint8_t*> Span(const uint8_t* top, int stride, int width, int height)
{
    // The stride may be negative, in which case the last row has the lowest address. With top at
    // 1000, stride -40, width 10 and height 3, the last row starts at 920 and the span is 920 to
    // 1040.
    const uint8_t* last = top + static_cast<ptrdiff_t>(height - 1) * stride;
    return { std::min(top, last), std::max(top, last) + static_cast<ptrdiff_t>(width) * 4 };
}

// Whether the image's pixels overlap the target's (a picture drawn onto itself, or over the
// memory the target surface wraps); a target that is no image surface counts as shared.
static bool SharesMemory(const detail::BitmapStore& store, cairo_surface_t* target)
{
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return true;
    const uint8_t* data = cairo_image_surface_get_data(target);
    if (!data || !store.top)
        return true;
    const auto [a0, a1] = Span(store.top, store.stride, store.width, store.height);
    const auto [b0, b1] = Span(data, cairo_image_surface_get_stride(target), cairo_image_surface_get_width(target),
        cairo_image_surface_get_height(target));
    // The ends are exclusive, so spans that merely touch do not overlap. The test is on whole
    // spans: separate column ranges of one bitmap count as shared, which costs a copy but does not
    // change the result.
    return a0 < b1 && b0 < a1;
}

// The other DrawImage overloads lead here. dest holds where the source rectangle's top-left,
// top-right and bottom-left corners go, so the image can be scaled, skewed or mirrored. The source
// rectangle is measured in pixels.
Status Graphics::DrawImage(Image* image, const PointF* dest, INT count, REAL srcx, REAL srcy, REAL srcwidth,
    REAL srcheight, Unit, const ImageAttributes* attributes, DrawImageAbort, VOID*)
{
    if (!m_impl->Valid() || !image || !image->Store() || !dest || (count != 3 && count != 4))
        return SetStatus(InvalidParameter);
    // A source without width or height cannot be mapped onto dest. Negative sizes are allowed:
    // srcx 10 with width -4 covers pixels 6 to 10, which is why the lines below take the minimum
    // and maximum.
    if (srcwidth == 0 || srcheight == 0)
        return SetStatus(InvalidParameter);
    detail::BitmapStore* store = image->Store();
    store->SyncIn();
    // Whole-pixel source area; sampling never reaches past it (frames of a strip stay apart).
    int sx = static_cast<int>(std::floor(std::min(srcx, srcx + srcwidth)));
    int sy = static_cast<int>(std::floor(std::min(srcy, srcy + srcheight)));
    int ex = static_cast<int>(std::ceil(std::max(srcx, srcx + srcwidth)));
    int ey = static_cast<int>(std::ceil(std::max(srcy, srcy + srcheight)));
    // On an image 100 pixels wide, a source of 90 to 110 is cut to 90 to 100. A source wholly
    // outside ends up with no area, and the call returns Ok without drawing.
    sx = std::clamp(sx, 0, store->width);
    sy = std::clamp(sy, 0, store->height);
    ex = std::clamp(ex, 0, store->width);
    ey = std::clamp(ey, 0, store->height);
    if (ex <= sx || ey <= sy)
        return SetStatus(Ok);
    int w = ex - sx;
    int h = ey - sy;
    // Attributes change the pixels and a source sharing the target's memory would read what
    // the drawing writes: those take a private copy; any other source is drawn in place.
    const bool colorWork = attributes && attributes->HasColorWork();
    cairo_surface_t* part = nullptr;
    if (!colorWork && !SharesMemory(*store, m_impl->surface))
        part = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(store->Row(sy) + sx),
            CAIRO_FORMAT_ARGB32, w, h, store->stride);
    // cairo reports failure through an error surface and not a null pointer, so the status is
    // checked and the error surface released before falling back to a copy.
    if (!part || cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
        if (part)
            cairo_surface_destroy(part);
        part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        auto* dst = cairo_image_surface_get_data(part);
        int stride = cairo_image_surface_get_stride(part);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(dst + static_cast<ptrdiff_t>(y) * stride);
            // Copied row by row because the two strides can differ and the store's rows may run
            // upwards. Any colour change is made on the copied row, so the image itself keeps its
            // pixels.
            std::memcpy(row, store->Row(sy + y) + sx, static_cast<size_t>(w) * 4);
            if (colorWork)
                attributes->Apply(row, static_cast<size_t>(w));
        }
        // The pixels were written behind cairo's back, so it must be told before it uses the
        // surface.
        cairo_surface_mark_dirty(part);
    }
    Matrix map(RectF(srcx, srcy, srcwidth, srcheight), dest);
    {
        // The inner scope makes End run, and with it the flush, before part is released.
        Drawing d(*m_impl, Op::Image);
        cairo_t* cr = d.cr();
        cairo_matrix_t m = detail::ToCairo(map);
        cairo_transform(cr, &m);
        // part begins at source pixel sx,sy, and placing it there lets the rest of the code use
        // coordinates of the full image. This follows cairo_transform so that the pattern takes
        // the mapping too.
        cairo_set_source_surface(cr, part, sx, sy);
        // This pattern is borrowed from cr and must not be destroyed here.
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_filter(pattern, Filter(m_impl->state.interpolation));
        bool tile = attributes && attributes->GetWrapMode() != WrapModeClamp;
        // PAD repeats the edge pixels, so smoothing at the border does not mix in transparency.
        // Any wrap mode other than clamp repeats the cropped source area.
        cairo_pattern_set_extend(pattern, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_rectangle(cr, srcx, srcy, srcwidth, srcheight);
        cairo_fill(cr);
    }
    // If part wraps the store's pixels, this frees the wrapper and leaves the pixels alone.
    cairo_surface_destroy(part);
    return SetStatus(Ok);
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
    Unit unit, const ImageAttributes* attributes, DrawImageAbort callback, VOID* data)
{
    // The order is top-left, top-right, bottom-left, and the fourth corner follows from these. A
    // negative width or height swaps sides and so mirrors the image.
    PointF pts[3]
        = { PointF(dest.X, dest.Y), PointF(dest.X + dest.Width, dest.Y), PointF(dest.X, dest.Y + dest.Height) };
    return DrawImage(image, pts, 3, srcx, srcy, srcwidth, srcheight, unit, attributes, callback, data);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit unit,
    const ImageAttributes* attributes, DrawImageAbort callback, VOID* data)
{
    return DrawImage(image,
        RectF(static_cast<REAL>(dest.X), static_cast<REAL>(dest.Y), static_cast<REAL>(dest.Width),
            static_cast<REAL>(dest.Height)),
        static_cast<REAL>(srcx), static_cast<REAL>(srcy), static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight),
        unit, attributes, callback, data);
}

Status Graphics::DrawImage(Image* image, const Point* dest, INT count, INT srcx, INT srcy, INT srcwidth, INT srcheight,
    Unit unit, const ImageAttributes* attributes, DrawImageAbort callback, VOID* data)
{
    // ToF reads dest before the float overload can check it, while a wrong count is left for that
    // overload to refuse.
    if (!dest)
        return SetStatus(InvalidParameter);
    auto f = ToF(dest, count);
    return DrawImage(image, f.data(), count, static_cast<REAL>(srcx), static_cast<REAL>(srcy),
        static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight), unit, attributes, callback, data);
}

Status Graphics::DrawImage(
    Image* image, const RectF& dest, const RectF& source, Unit unit, const ImageAttributes* attributes)
{
    return DrawImage(image, dest, source.X, source.Y, source.Width, source.Height, unit, attributes);
}

Status Graphics::DrawImage(Image* image, const PointF* dest, INT count)
{
    // The image's size is read below, so null has to be caught before forwarding.
    if (!image)
        return SetStatus(InvalidParameter);
    return DrawImage(image, dest, count, 0, 0, static_cast<REAL>(image->GetWidth()),
        static_cast<REAL>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, const Point* dest, INT count)
{
    if (!image || !dest)
        return SetStatus(InvalidParameter);
    auto f = ToF(dest, count);
    return DrawImage(image, f.data(), count);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height)
{
    if (!image)
        return SetStatus(InvalidParameter);
    return DrawImage(image, RectF(x, y, width, height), 0, 0, static_cast<REAL>(image->GetWidth()),
        static_cast<REAL>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    return DrawImage(
        image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width), static_cast<REAL>(height));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y)
{
    if (!image)
        return SetStatus(InvalidParameter);
    // One image pixel becomes one page unit, without regard to the image's resolution. At page
    // scale 2 an image of 40 by 30 covers 80 by 60 device pixels.
    return DrawImage(image, x, y, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight()));
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y));
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit unit)
{
    // The source size doubles as the destination size, so the chosen part is drawn unscaled apart
    // from the current transform.
    return DrawImage(image, RectF(x, y, srcwidth, srcheight), srcx, srcy, srcwidth, srcheight, unit);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit unit)
{
    return DrawImage(image, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(srcx),
        static_cast<REAL>(srcy), static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight), unit);
}

} // namespace Gdiplus
