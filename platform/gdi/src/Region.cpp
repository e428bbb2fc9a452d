/*
 * Keeps regions as lists of disjoint rectangles in bands, ordered top to bottom and left to right
 * within a band, and builds the region, region painting and clipping calls on them. Shapes are
 * first turned into x spans per pixel row, which FromSpans packs into bands; Combine does the set
 * operations by cutting both inputs into common bands. The handle functions look up their objects,
 * work on this data and store or register the result. Painting shifts a region from logical to
 * target coordinates before PaintRegion, while the DC's clip is stored relative to the DC origin.
 */
#include "GdiInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gdi {

namespace {

using Spans = std::vector<std::pair<int, int>>;

// The x spans of the band [y0, y1) of a banded region.
Spans SpansAt(const std::vector<RECT>& rects, int y0, int y1)
{
    Spans spans;
    for (const RECT& r : rects) {
        // Testing for full cover is enough because Combine cuts at the top and bottom of the
        // rectangles in both inputs, so none of them ends partway through a band.
        if (r.top <= y0 && r.bottom >= y1)
            spans.emplace_back(r.left, r.right);
    }
    return spans;
}

bool Inside(const Spans& spans, int x)
{
    for (auto& s : spans)
        if (x >= s.first && x < s.second)
            return true;
    return false;
}

// Between two neighbouring edges membership in a and b can't change, so testing the left end
// settles the whole interval. For a = [0,10), b = [4,6) and RGN_DIFF the edges are 0, 4, 6, 10 and
// the result is [0,4) and [6,10).
Spans CombineSpans(const Spans& a, const Spans& b, int mode)
{
    std::vector<int> xs;
    for (auto& s : a) {
        xs.push_back(s.first);
        xs.push_back(s.second);
    }
    for (auto& s : b) {
        xs.push_back(s.first);
        xs.push_back(s.second);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    Spans out;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        bool ia = Inside(a, xs[i]);
        bool ib = Inside(b, xs[i]);
        bool in = false;
        switch (mode) {
        case RGN_AND: in = ia && ib; break;
        case RGN_OR: in = ia || ib; break;
        case RGN_XOR: in = ia != ib; break;
        case RGN_DIFF: in = ia && !ib; break;
        default: in = ia; break;
        }
        if (!in)
            continue;
        // Joining touching intervals keeps the spans minimal; with RGN_OR the same two inputs give
        // the single span [0,10) instead of three pieces.
        if (!out.empty() && out.back().second == xs[i])
            out.back().second = xs[i + 1];
        else
            out.emplace_back(xs[i], xs[i + 1]);
    }
    return out;
}

// Appends a band, merging it into the previous one when it continues it unchanged.
void AppendBand(std::vector<RECT>& out, size_t& lastBandStart, int y0, int y1, const Spans& spans)
{
    // An empty band leaves a vertical gap. The next band then can't merge across it, because the
    // stored bottom differs from its y0.
    if (spans.empty())
        return;
    // Merging needs a previous band that ends exactly at y0 and has the same number of spans.
    // Callers start lastBandStart at the largest size_t, so this test fails for the first band.
    // Rows y 0 and y 1 with the span [0,5) end up as one rectangle two pixels high.
    if (lastBandStart < out.size() && out[lastBandStart].bottom == y0 && out.size() - lastBandStart == spans.size()) {
        bool same = true;
        for (size_t i = 0; i < spans.size(); ++i) {
            const RECT& r = out[lastBandStart + i];
            if (r.left != spans[i].first || r.right != spans[i].second) {
                same = false;
                break;
            }
        }
        if (same) {
            for (size_t i = lastBandStart; i < out.size(); ++i)
                out[i].bottom = y1;
            return;
        }
    }
    lastBandStart = out.size();
    for (auto& s : spans)
        out.push_back({ s.first, y0, s.second, y1 });
}

} // namespace

RECT RegionData::Bounds() const
{
    if (rects.empty())
        return {};
    // Starting from a real rectangle rather than zeros keeps (0, 0) out of the bounds of a region
    // that lies elsewhere.
    RECT b = rects.front();
    for (const RECT& r : rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool RegionData::Contains(int x, int y) const
{
    for (const RECT& r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

void RegionData::Offset(int dx, int dy)
{
    for (RECT& r : rects)
        OffsetRect(&r, dx, dy);
}

// An empty or inverted rectangle becomes a region without rectangles, so the list holds no empty
// entries.
RegionData RegionData::FromRect(const RECT& r)
{
    RegionData d;
    if (!IsRectEmpty(&r))
        d.rects.push_back(r);
    return d;
}

// Row i covers the pixel line top + i. Its spans may come unsorted, empty or overlapping: [3,6),
// [0,3), [5,9) are sorted and joined into [0,9) before AppendBand sees them, since that function
// compares spans one by one in order.
RegionData RegionData::FromSpans(int top, const std::vector<Spans>& rows)
{
    RegionData d;
    size_t lastBand = static_cast<size_t>(-1);
    for (size_t i = 0; i < rows.size(); ++i) {
        Spans row = rows[i];
        std::sort(row.begin(), row.end());
        Spans merged;
        for (auto& s : row) {
            if (s.second <= s.first)
                continue;
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        int y = top + static_cast<int>(i);
        AppendBand(d.rects, lastBand, y, y + 1, merged);
    }
    return d;
}

// Taking y 4 to 6 out of a region spanning y 0 to 10 at the same width gives the cuts 0, 4, 6, 10.
// The middle band has no spans left and vanishes, leaving two rectangles. The result is built in a
// new object, so the inputs stay unchanged.
RegionData RegionData::Combine(const RegionData& a, const RegionData& b, int mode)
{
    if (mode == RGN_COPY)
        return a;
    std::vector<int> ys;
    for (const RECT& r : a.rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    for (const RECT& r : b.rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    RegionData out;
    size_t lastBand = static_cast<size_t>(-1);
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        Spans sa = SpansAt(a.rects, ys[i], ys[i + 1]);
        Spans sb = SpansAt(b.rects, ys[i], ys[i + 1]);
        std::sort(sa.begin(), sa.end());
        std::sort(sb.begin(), sb.end());
        AppendBand(out.rects, lastBand, ys[i], ys[i + 1], CombineSpans(sa, sb, mode));
    }
    return out;
}

// Comparing the lists in order is enough because Combine and FromSpans join touching spans and
// repeated bands, so equal areas end up with equal lists.
bool RegionData::operator==(const RegionData& other) const
{
    if (rects.size() != other.rects.size())
        return false;
    for (size_t i = 0; i < rects.size(); ++i)
        if (!EqualRect(&rects[i], &other.rects[i]))
            return false;
    return true;
}

} // namespace gdi

using namespace gdi;

static HRGN NewRegion(RegionData data)
{
    auto r = std::make_shared<Region>();
    r->data = std::move(data);
    return static_cast<HRGN>(Register(r));
}

static std::shared_ptr<Region> LookupRegion(HRGN region)
{
    return LookupAs<Region>(region, Kind::Region);
}

// Corners may be given in either order; (10, 10, 0, 0) becomes (0, 0, 10, 10) rather than counting
// as empty.
static RECT Ordered(int left, int top, int right, int bottom)
{
    return { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return NewRegion(RegionData::FromRect(Ordered(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect)
        return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// Ellipse spans, sampled at pixel centres, for the box [l, r) x [t, b).
static RegionData EllipseSpans(const RECT& box, double rx, double ry)
{
    std::vector<std::vector<std::pair<int, int>>> rows;
    int w = box.right - box.left;
    int h = box.bottom - box.top;
    if (w <= 0 || h <= 0)
        return {};
    // Radii beyond half the box would make opposite corner arcs overlap, so they're limited here.
    rx = std::min(rx, w / 2.0);
    ry = std::min(ry, h / 2.0);
    for (int y = box.top; y < box.bottom; ++y) {
        double cy = y + 0.5;
        // The vertical distance into the top or bottom arc stays 0 for rows between the arcs,
        // which therefore get the full width.
        double dy = 0;
        if (cy < box.top + ry)
            dy = box.top + ry - cy;
        else if (cy > box.bottom - ry)
            dy = cy - (box.bottom - ry);
        double inset = 0;
        if (dy > 0 && ry > 0) {
            double t = dy / ry;
            // The ellipse equation gives the half width at this height, and the inset is what is
            // missing from rx. For a 10 by 10 circle the first row has dy 4.5 and t 0.9, so the
            // inset is about 2.82, rounds to 3, and the row is [3,7). The max guards the square
            // root against a slightly negative argument.
            inset = rx - rx * std::sqrt(std::max(0.0, 1 - t * t));
        }
        int left = box.left + static_cast<int>(std::lround(inset));
        int right = box.right - static_cast<int>(std::lround(inset));
        std::vector<std::pair<int, int>> row;
        if (right > left)
            row.emplace_back(left, right);
        // Empty rows are pushed too, because FromSpans derives y from the row's index.
        rows.push_back(row);
    }
    return RegionData::FromSpans(box.top, rows);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    RECT box = Ordered(left, top, right, bottom);
    // With radii of half the box the arcs meet in the middle, leaving no straight sides.
    return NewRegion(EllipseSpans(box, (box.right - box.left) / 2.0, (box.bottom - box.top) / 2.0));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    if (!rect)
        return nullptr;
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
{
    // The region excludes the right and bottom edge, as Windows' round-rect regions do.
    RECT box = Ordered(left, top, right, bottom);
    // A box one pixel wide or high becomes empty here and yields a valid handle to an empty
    // region.
    box.right -= 1;
    box.bottom -= 1;
    // Width and height are the full axes of the corner ellipse, hence the halving, and their sign
    // doesn't matter.
    return NewRegion(EllipseSpans(box, std::abs(width) / 2.0, std::abs(height) / 2.0));
}

namespace gdi {

// Scan-converts polygons at pixel centres.
RegionData PolygonSpans(const std::vector<std::vector<POINT>>& polygons, int fillMode)
{
    // These start values leave top above bottom when there are no points, so the check below
    // returns an empty region. It also catches polygons whose points share one y.
    int top = INT32_MAX;
    int bottom = INT32_MIN;
    for (auto& poly : polygons)
        for (auto& p : poly) {
            top = std::min(top, static_cast<int>(p.y));
            bottom = std::max(bottom, static_cast<int>(p.y));
        }
    if (top >= bottom)
        return {};
    std::vector<std::vector<std::pair<int, int>>> rows;
    for (int y = top; y < bottom; ++y) {
        // Vertices have integer coordinates, so a scan line through the pixel centres never hits
        // one, and a corner can't be counted twice.
        double cy = y + 0.5;
        std::vector<std::pair<double, int>> crossings;
        for (auto& poly : polygons) {
            size_t n = poly.size();
            for (size_t i = 0; i < n; ++i) {
                POINT a = poly[i];
                // The modulo joins the last point back to the first, so callers needn't close the
                // polygon.
                POINT b = poly[(i + 1) % n];
                if (a.y == b.y)
                    continue;
                int dir = b.y > a.y ? 1 : -1;
                double y0 = std::min(a.y, b.y);
                double y1 = std::max(a.y, b.y);
                if (cy < y0 || cy >= y1)
                    continue;
                // Linear interpolation along the edge; horizontal edges were skipped above, so the
                // divisor isn't zero.
                double x = a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
                crossings.emplace_back(x, dir);
            }
        }
        std::sort(crossings.begin(), crossings.end());
        std::vector<std::pair<int, int>> row;
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].second;
            // The gap after crossing i is filled when the winding sum isn't zero or, in the other
            // mode, when i is even. Two nested squares drawn in the same direction give sums 1, 2,
            // 1: WINDING fills all three gaps, while the alternate rule leaves the middle one
            // open.
            bool in = fillMode == WINDING ? winding != 0 : (i % 2 == 0);
            if (in) {
                // A pixel belongs to the span when its centre is at or right of the first crossing
                // and left of the second. Crossings 1.5 and 4.0 give 1 and 4, so pixels 1, 2 and 3
                // are filled, and shapes sharing an edge don't both claim a pixel.
                int x0 = static_cast<int>(std::ceil(crossings[i].first - 0.5));
                int x1 = static_cast<int>(std::ceil(crossings[i + 1].first - 0.5));
                if (x1 > x0)
                    row.emplace_back(x0, x1);
            }
        }
        rows.push_back(row);
    }
    return RegionData::FromSpans(top, rows);
}

} // namespace gdi

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 3)
        return nullptr;
    return NewRegion(PolygonSpans({ std::vector<POINT>(points, points + count) }, fillMode));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode)
{
    if (!points || !counts || polygons <= 0)
        return nullptr;
    std::vector<std::vector<POINT>> list;
    // The points of all polygons lie back to back, and counts tells where one stops. They're
    // scanned together, so the fill mode also decides what happens where polygons overlap.
    for (int i = 0; i < polygons; ++i) {
        list.emplace_back(points, points + counts[i]);
        points += counts[i];
    }
    return NewRegion(PolygonSpans(list, fillMode));
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data)
{
    if (!data || count < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES)
        return nullptr;
    int dx = 0;
    int dy = 0;
    if (xform) {
        // Scaling or rotation can't be applied to this rectangle list, so a transform is accepted
        // only if it's a pure translation, which is rounded to whole pixels.
        if (xform->eM11 != 1.0f || xform->eM22 != 1.0f || xform->eM12 != 0.0f || xform->eM21 != 0.0f)
            return nullptr;
        dx = static_cast<int>(std::lround(xform->eDx));
        dy = static_cast<int>(std::lround(xform->eDy));
    }
    // The rectangles begin after the header size the caller states, but never inside the fixed
    // header.
    DWORD headerSize = std::max<DWORD>(data->rdh.dwSize, sizeof(RGNDATAHEADER));
    // The sum is done in 64 bits so that a huge nCount can't wrap around and pass the size check.
    if (static_cast<uint64_t>(headerSize) + static_cast<uint64_t>(data->rdh.nCount) * sizeof(RECT) > count)
        return nullptr;
    const auto* rects = reinterpret_cast<const RECT*>(reinterpret_cast<const uint8_t*>(data) + headerSize);
    // Rectangles may come in any order and overlap: build per-row spans over their union.
    std::vector<RECT> list(rects, rects + data->rdh.nCount);
    RegionData result;
    // Group rectangles by identical vertical extent to keep the union cheap.
    std::sort(list.begin(), list.end(),
        [](const RECT& a, const RECT& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    RegionData band;
    for (size_t i = 0; i < list.size();) {
        size_t j = i;
        RegionData group;
        // Sorting looks at top and left but not bottom, so rectangles of equal extent may be split
        // over several groups when another height lies between them. The result is the same, since
        // RGN_OR joins the groups again.
        while (j < list.size() && list[j].top == list[i].top && list[j].bottom == list[i].bottom) {
            RECT r = list[j];
            OffsetRect(&r, dx, dy);
            if (!IsRectEmpty(&r)) {
                // Lefts ascend within the group, so comparing with the last rectangle suffices:
                // [0,5) followed by [3,8) becomes [0,8). This gives Combine a proper band without
                // overlaps.
                if (!group.rects.empty() && group.rects.back().right >= r.left)
                    group.rects.back().right = std::max(group.rects.back().right, r.right);
                else
                    group.rects.push_back(r);
            }
            ++j;
        }
        result = RegionData::Combine(result, group, RGN_OR);
        i = j;
    }
    return NewRegion(std::move(result));
}

// Callers can pass null data first to learn the size and then call again with a buffer; a buffer
// that is too small gives 0 and stays untouched.
DWORD GetRegionData(HRGN region, DWORD count, LPRGNDATA data)
{
    auto r = LookupRegion(region);
    if (!r)
        return 0;
    DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + r->data.rects.size() * sizeof(RECT));
    if (!data)
        return needed;
    if (count < needed)
        return 0;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(r->data.rects.size());
    data->rdh.nRgnSize = static_cast<DWORD>(r->data.rects.size() * sizeof(RECT));
    data->rdh.rcBound = r->data.Bounds();
    if (!r->data.rects.empty())
        std::memcpy(data->Buffer, r->data.rects.data(), r->data.rects.size() * sizeof(RECT));
    return needed;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    auto d = LookupRegion(dest);
    auto a = LookupRegion(src1);
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // A copy reads only src1, so src2 may be null or invalid in this mode.
    if (mode == RGN_COPY) {
        d->data = a->data;
        return d->data.Type();
    }
    auto b = LookupRegion(src2);
    if (!b)
        return ERROR;
    // Combine returns a new region before the assignment, so dest may be the same handle as either
    // source.
    d->data = RegionData::Combine(a->data, b->data, mode);
    return d->data.Type();
}

BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom)
{
    auto r = LookupRegion(region);
    if (!r)
        return FALSE;
    // The contents are replaced within the existing object, so the handle stays valid.
    r->data = RegionData::FromRect(Ordered(left, top, right, bottom));
    return TRUE;
}

int OffsetRgn(HRGN region, int dx, int dy)
{
    auto r = LookupRegion(region);
    if (!r)
        return ERROR;
    r->data.Offset(dx, dy);
    return r->data.Type();
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = LookupRegion(a);
    auto rb = LookupRegion(b);
    if (!ra || !rb)
        return static_cast<BOOL>(ERROR);
    return ra->data == rb->data ? TRUE : FALSE;
}

int GetRgnBox(HRGN region, RECT* box)
{
    auto r = LookupRegion(region);
    if (!r || !box)
        return ERROR;
    *box = r->data.Bounds();
    return r->data.Type();
}

BOOL PtInRegion(HRGN region, int x, int y)
{
    auto r = LookupRegion(region);
    return r && r->data.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN region, const RECT* rect)
{
    auto r = LookupRegion(region);
    if (!r || !rect)
        return FALSE;
    RECT probe = Ordered(rect->left, rect->top, rect->right, rect->bottom);
    for (const RECT& part : r->data.rects) {
        RECT hit;
        // Rectangles are half-open, so a probe that only touches the region's edge doesn't count
        // as a hit.
        if (IntersectRect(&hit, &part, &probe))
            return TRUE;
    }
    return FALSE;
}

// Region in logical coordinates -> target coordinates of the DC.
static RegionData ToTarget(const DC& dc, RegionData data)
{
    // The shift is the place where logical (0, 0) lands. The data arrives by value, so the
    // caller's region object isn't moved.
    data.Offset(dc.DX(0), dc.DY(0));
    return data;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush)
{
    auto dc = LookupDC(hdc);
    auto r = LookupRegion(region);
    auto b = BrushFromHandle(brush);
    if (!dc || !r || !b)
        return FALSE;
    PaintRegion(*dc, ToTarget(*dc, r->data), BrushPaint(*dc, *b));
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN region)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // Going through the handle of the selected brush lets FillRgn do the remaining checks and the
    // painting.
    return FillRgn(hdc, region, static_cast<HBRUSH>(HandleOf(dc->state.brush.get())));
}

BOOL InvertRgn(HDC hdc, HRGN region)
{
    auto dc = LookupDC(hdc);
    auto r = LookupRegion(region);
    if (!dc || !r)
        return FALSE;
    Paint p;
    // Inversion uses neither colour nor brush, so the other Paint fields keep their defaults.
    p.type = Paint::Type::Invert;
    PaintRegion(*dc, ToTarget(*dc, r->data), p);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height)
{
    auto dc = LookupDC(hdc);
    auto r = LookupRegion(region);
    auto b = BrushFromHandle(brush);
    if (!dc || !r || !b || width <= 0 || height <= 0)
        return FALSE;
    // The frame is what an erosion by (width, height) takes off the region.
    RegionData inner = r->data;
    // The copies are moved from the original region rather than from inner, so the shifts don't
    // add up. For a 10 by 10 square with width 2 and height 1, the overlap left is x 2 to 8, y 1
    // to 9, and the frame is the ring around it. A square no more than twice the width across has
    // no overlap and is painted whole.
    for (auto [dx, dy] : { std::pair { width, 0 }, { -width, 0 }, { 0, height }, { 0, -height } }) {
        RegionData moved = r->data;
        moved.Offset(dx, dy);
        inner = RegionData::Combine(inner, moved, RGN_AND);
    }
    RegionData frame = RegionData::Combine(r->data, inner, RGN_DIFF);
    PaintRegion(*dc, ToTarget(*dc, frame), BrushPaint(*dc, *b));
    return TRUE;
}

// ---- clipping -------------------------------------------------------------------------------

static int ClipType(const DC& dc)
{
    RegionData clip = dc.EffectiveClip();
    return clip.Type();
}

int SelectClipRgn(HDC hdc, HRGN region)
{
    return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    auto r = LookupRegion(region);
    if (!r) {
        // A null handle with RGN_COPY removes the clip. Null with another mode, or a handle that
        // isn't a region, is an error and leaves the clip as it was.
        if (mode != RGN_COPY || region)
            return ERROR;
        dc->state.clip.reset();
        return ClipType(*dc);
    }
    if (mode == RGN_COPY) {
        // The clip gets its own copy, so later changes to the region object don't affect it.
        dc->state.clip = r->data;
    } else {
        // Without a clip region the whole target counts as the current clip. Its bounds are
        // shifted by the negative origin because the stored clip is relative to the DC origin.
        RECT b = dc->TargetBounds();
        OffsetRect(&b, -dc->origin.x, -dc->origin.y);
        RegionData current = dc->state.clip ? *dc->state.clip : RegionData::FromRect(b);
        dc->state.clip = RegionData::Combine(current, r->data, mode);
    }
    return ClipType(*dc);
}

static int ClipWithRect(HDC hdc, int left, int top, int right, int bottom, int mode)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    RECT rect = Ordered(left, top, right, bottom);
    // The rectangle is logical, unlike the region given to ExtSelectClipRgn, so the logical offset
    // is added; the origin is taken off again to match the stored clip.
    OffsetRect(&rect, dc->DX(0) - dc->origin.x, dc->DY(0) - dc->origin.y);
    RECT b = dc->TargetBounds();
    OffsetRect(&b, -dc->origin.x, -dc->origin.y);
    RegionData current = dc->state.clip ? *dc->state.clip : RegionData::FromRect(b);
    dc->state.clip = RegionData::Combine(current, RegionData::FromRect(rect), mode);
    return ClipType(*dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ClipWithRect(hdc, left, top, right, bottom, RGN_AND);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ClipWithRect(hdc, left, top, right, bottom, RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return ERROR;
    // With no clip region set there is nothing to move, and the call just reports the effective
    // clip.
    if (dc->state.clip)
        dc->state.clip->Offset(dx, dy);
    return ClipType(*dc);
}

int GetClipBox(HDC hdc, RECT* rect)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect)
        return ERROR;
    RegionData clip = dc->EffectiveClip();
    RECT b = clip.Bounds();
    // Display DCs report the full screen size from the device capabilities in place of their clip
    // bounds.
    if (dc->dcKind == DCKind::Display)
        b = { 0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES) };
    // Undoes the logical-to-target shift, so callers get the box in their own coordinates.
    OffsetRect(&b, -dc->DX(0), -dc->DY(0));
    *rect = b;
    return dc->dcKind == DCKind::Display ? SIMPLEREGION : clip.Type();
}

int GetClipRgn(HDC hdc, HRGN region)
{
    auto dc = LookupDC(hdc);
    auto r = LookupRegion(region);
    if (!dc || !r)
        return -1;
    // Returning 0 means no clip region is set, and the caller's region is left untouched; 1 means
    // it received a copy, and -1 an invalid handle.
    if (!dc->state.clip)
        return 0;
    r->data = *dc->state.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    auto dc = LookupDC(hdc);
    if (!dc)
        return FALSE;
    // The effective clip is in target coordinates, so the logical point has to be converted first.
    return dc->EffectiveClip().Contains(dc->DX(x), dc->DY(y)) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect)
        return FALSE;
    // Corners are put in order before the test because IntersectRect treats an inverted rectangle
    // as empty and would never report a hit.
    RECT probe = Ordered(rect->left, rect->top, rect->right, rect->bottom);
    OffsetRect(&probe, dc->DX(0), dc->DY(0));
    for (const RECT& part : dc->EffectiveClip().rects) {
        RECT hit;
        if (IntersectRect(&hit, &part, &probe))
            return TRUE;
    }
    return FALSE;
}
