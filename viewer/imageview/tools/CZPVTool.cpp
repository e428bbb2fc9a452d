/*
 * Turns mouse presses, moves and releases over an image layer into a selection rectangle, a zoom
 * to that rectangle or a pan. Free functions do the geometry and the drawing; the base tool keeps
 * the drag state, a mode and an anchor, which a press sets, drag steps update and a release
 * clears. The selection lives in the tool manager in photo pixels, while its handles are tested
 * and drawn in view pixels, with the layer converting between the two. Where no selection part is
 * hit, the select tool starts a new rubber band and the panning tool moves the photo.
 */
#include "imageview/tools/CZPVTool.h"

#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/tools/ToolCursors.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>
#include <array>

namespace viewer {

namespace {

struct Handle {
    int code;
    POINT centre;
};

// The order matters for hit testing: when a small selection makes the squares overlap, the first
// match in this list wins.
std::array<Handle, 8> HandlesOf(const RECT& r)
{
    const LONG mx = (r.left + r.right) / 2;
    const LONG my = (r.top + r.bottom) / 2;
    return { {
        { toolhit::kLeft, { r.left, my } },
        { toolhit::kRight, { r.right, my } },
        { toolhit::kTop, { mx, r.top } },
        { toolhit::kTopLeft, { r.left, r.top } },
        { toolhit::kTopRight, { r.right, r.top } },
        { toolhit::kBottom, { mx, r.bottom } },
        { toolhit::kBottomLeft, { r.left, r.bottom } },
        { toolhit::kBottomRight, { r.right, r.bottom } },
    } };
}

RECT Normalised(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// The right and bottom edges are outside, as with GDI rectangles, so an empty rectangle contains
// no point.
bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// Handles are tried before the inside and the border. Whatever is left over counts as border, even
// a point far outside the rectangle, so callers first check that the point is near the selection.
int HitTestHandles(const RECT& rect, POINT point)
{
    constexpr int reach = kHandleHalf + kHandleSlack;
    for (const Handle& h : HandlesOf(rect)) {
        const RECT square { h.centre.x - reach, h.centre.y - reach, h.centre.x + reach, h.centre.y + reach };
        if (Contains(square, point))
            return h.code;
    }
    const RECT inner { rect.left + kHandleHalf, rect.top + kHandleHalf, rect.right - kHandleHalf,
        rect.bottom - kHandleHalf };
    return Contains(inner, point) ? toolhit::kInside : toolhit::kBorder;
}

// Picks the drag mode and its anchor, in the same coordinates as the selection and mouse passed
// in. Hits that start no drag, such as the inside, return false and leave both outputs untouched.
bool DragForHit(int hit, const RECT& s, POINT mouse, int* mode, POINT* anchor)
{
    switch (hit) {
    case toolhit::kBorder:
        *mode = dragmode::kMove;
        *anchor = mouse;
        return true;
    case toolhit::kLeft:
        *mode = dragmode::kLeftEdge;
        *anchor = mouse;
        return true;
    case toolhit::kRight:
        *mode = dragmode::kRightEdge;
        *anchor = mouse;
        return true;
    case toolhit::kTop:
        *mode = dragmode::kTopEdge;
        *anchor = mouse;
        return true;
    case toolhit::kBottom:
        *mode = dragmode::kBottomEdge;
        *anchor = { s.right, s.bottom };
        return true;
    // A corner drag is a rubber band from the opposite corner, which stays fixed. Grabbing the top
    // left of (10,20)-(110,80) anchors at (110,80); moving to (30,40) gives (30,40)-(110,80).
    case toolhit::kTopLeft:
        *mode = dragmode::kRubberBand;
        *anchor = { s.right, s.bottom };
        return true;
    case toolhit::kTopRight:
        *mode = dragmode::kRubberBand;
        *anchor = { s.left, s.bottom };
        return true;
    case toolhit::kBottomLeft:
        *mode = dragmode::kRubberBand;
        *anchor = { s.right, s.top };
        return true;
    case toolhit::kBottomRight:
        *mode = dragmode::kRubberBand;
        *anchor = { s.left, s.top };
        return true;
    default: return false;
    }
}

// Computes one drag step without touching any tool state. An edge may cross its opposite: with
// left 100, right 200 and the mouse going from 100 to 230, left becomes 230 and normalising gives
// 200 to 230.
RECT DragSelection(int mode, const RECT& s, POINT anchor, POINT p)
{
    RECT r = s;
    switch (mode) {
    // An edge moves by the mouse's way since the last step, so a grab beside it keeps its distance.
    case dragmode::kMove: OffsetRect(&r, p.x - anchor.x, p.y - anchor.y); break;
    case dragmode::kLeftEdge: r.left += p.x - anchor.x; break;
    case dragmode::kRightEdge: r.right += p.x - anchor.x; break;
    case dragmode::kTopEdge: r.top += p.y - anchor.y; break;
    case dragmode::kBottomEdge: r.bottom += p.y - anchor.y; break;
    case dragmode::kRubberBand: r = { anchor.x, anchor.y, p.x, p.y }; break;
    default: break;
    }
    r = Normalised(r);
    // A step that would leave no width or no height keeps the selection as it was.
    return r.right > r.left && r.bottom > r.top ? r : s;
}

// Once an edge has crossed its opposite, normalising swaps their roles, so the drag must go on
// with the other edge. In the 100 to 200 example, 100 + 130 is past 200 and the left-edge drag
// becomes a right-edge drag. It needs the selection and anchor from before the step.
int EdgeModeAfter(int mode, const RECT& s, POINT anchor, POINT p)
{
    switch (mode) {
    case dragmode::kLeftEdge: return s.left + (p.x - anchor.x) > s.right ? dragmode::kRightEdge : mode;
    case dragmode::kRightEdge: return s.right + (p.x - anchor.x) < s.left ? dragmode::kLeftEdge : mode;
    case dragmode::kTopEdge: return s.top + (p.y - anchor.y) > s.bottom ? dragmode::kBottomEdge : mode;
    case dragmode::kBottomEdge: return s.bottom + (p.y - anchor.y) < s.top ? dragmode::kTopEdge : mode;
    default: return mode;
    }
}

// Shifts the rectangle without resizing it. One larger than the bound ends flush with the right or
// bottom and sticks out at the left or top, because those sides are corrected last.
RECT KeepInside(RECT r, const RECT& bound)
{
    if (r.top < bound.top)
        OffsetRect(&r, 0, bound.top - r.top);
    if (r.bottom > bound.bottom)
        OffsetRect(&r, 0, bound.bottom - r.bottom);
    if (r.left < bound.left)
        OffsetRect(&r, bound.left - r.left, 0);
    if (r.right > bound.right)
        OffsetRect(&r, bound.right - r.right, 0);
    return r;
}

// The upper limits are inclusive, so a selection can take in the last pixel column and row, its
// right and bottom being exclusive. The visible part is applied last and wins over the photo's
// limits.
POINT ClampToPhoto(POINT p, SIZE photo, const RECT& visible)
{
    p.x = std::min(std::max(p.x, LONG(0)), photo.cx);
    p.y = std::min(std::max(p.y, LONG(0)), photo.cy);
    p.x = std::min(std::max(p.x, visible.left), visible.right);
    p.y = std::min(std::max(p.y, visible.top), visible.bottom);
    return p;
}

// While drawing, the label follows the mouse, and the limits keep its right and bottom at least 5
// pixels inside the layer. Otherwise it sits 2 pixels inside the selection's bottom right corner:
// a 60 by 14 text with the corner at (300,200) gives (228,178)-(298,198).
RECT SizeLabelRect(const RECT& selection, SIZE text, bool drawing, POINT mouse, const RECT& layer)
{
    const LONG width = text.cx + 10;
    const LONG height = text.cy + 6;
    if (!drawing)
        return { selection.right - 2 - width, selection.bottom - 2 - height, selection.right - 2, selection.bottom - 2 };
    const LONG x = std::min(std::max(mouse.x, layer.left), layer.right - text.cx - 20) + 5;
    const LONG y = std::min(std::max(mouse.y, layer.top), layer.bottom - text.cy - 16) + 5;
    return { x, y, x + width, y + height };
}

void DrawSelectionFrame(HDC dc, const RECT& r)
{
    if (r.right == r.left && r.bottom == r.top)
        return;
    // Dots that invert what lies under them show on any photo, and drawing again erases them.
    LOGPEN pen { PS_SOLID, { 1, 0 }, RGB(0, 0, 0) };
    // The dotted pen takes width and colour from the pen now in the DC; the black default stands
    // if that cannot be read.
    GetObjectW(GetCurrentObject(dc, OBJ_PEN), sizeof pen, &pen);
    pen.lopnStyle = PS_DOT;
    HPEN dotted = CreatePenIndirect(&pen);
    const int saved = SaveDC(dc);
    SetROP2(dc, R2_NOTXORPEN);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, dotted);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // Restoring the DC deselects the dotted pen, which must happen before it is deleted.
    RestoreDC(dc, saved);
    DeleteObject(dotted);
}

void DrawSelectionHandles(HDC dc, const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    for (const Handle& h : HandlesOf(r)) {
        const RECT square { h.centre.x - kHandleHalf, h.centre.y - kHandleHalf, h.centre.x + kHandleHalf,
            h.centre.y + kHandleHalf };
        Rectangle(dc, square.left, square.top, square.right, square.bottom);
        RECT inside = square;
        // Filling one pixel in from each side leaves the outline that Rectangle drew with the DC's
        // own pen.
        InflateRect(&inside, -1, -1);
        FillRect(dc, &inside, white);
    }
    DeleteObject(white);
}

void CZPVTool::Reset()
{
    m_anchor = { -1, -1 };
    m_mode = dragmode::kRubberBand;
}

// Leaves the output untouched when there is no selection, so callers must check the result first.
bool CZPVTool::SelectionInView(CVirtualImageViewLayer* layer, RECT* view) const
{
    if (!m_manager->HasSelection())
        return false;
    *view = layer->PhotoToView(m_manager->GetSelection());
    return true;
}

// The selection is tested first, with some slack, so its edges can be grabbed even just off the
// image. During a drag any other point counts as client, also outside the image.
int CZPVTool::HitTest(CVirtualImageViewLayer* layer, int x, int y)
{
    RECT view {};
    if (SelectionInView(layer, &view)) {
        RECT grown = view;
        InflateRect(&grown, kHandleSlack, kHandleSlack);
        if (Contains(grown, { x, y }))
            return HitTestHandles(view, { x, y });
    }
    if (IsDragging())
        return toolhit::kClient;
    return Contains(layer->GetImageRect(), { x, y }) ? toolhit::kClient : toolhit::kNowhere;
}

// Starts a drag if the press falls on a part of the selection that can be dragged. Hits are judged
// in view pixels, so handles keep their grab size at any zoom, but the drag itself runs in photo
// pixels. On false, the hit still tells the caller why: inside means a press within the selection,
// which the tools answer by zooming.
bool CZPVTool::BeginDragOnHit(CVirtualImageViewLayer* layer, POINT photo, POINT view, int* hit)
{
    *hit = toolhit::kNowhere;
    RECT inView {};
    if (!SelectionInView(layer, &inView))
        return false;
    RECT grown = inView;
    InflateRect(&grown, kHandleSlack, kHandleSlack);
    if (!Contains(m_manager->GetSelection(), photo) && !Contains(grown, view))
        return false;
    *hit = HitTestHandles(inView, view);
    int mode = 0;
    POINT anchor {};
    if (!DragForHit(*hit, m_manager->GetSelection(), photo, &mode, &anchor))
        return false;
    m_mode = mode;
    m_anchor = anchor;
    // With the mouse captured, moves and the release still arrive when the pointer leaves the
    // window.
    layer->CaptureMouse(true);
    return true;
}

POINT CZPVTool::ClampToLayerPhoto(CVirtualImageViewLayer* layer, POINT photo) const
{
    CZPVImageObj* image = layer->GetImageObject();
    if (!image || layer->GetScale() <= 0)
        return photo;
    // The client area's two corners, mapped to the photo, bound the part now in view.
    const POINT first = layer->ViewToPhoto({ 0, 0 });
    const POINT last = layer->ViewToPhoto({ layer->ClientWidth(), layer->ClientHeight() });
    return ClampToPhoto(photo, { image->PhotoWidth(), image->PhotoHeight() }, { first.x, first.y, last.x, last.y });
}

void CZPVTool::DragSelectionTo(CVirtualImageViewLayer* layer, POINT photo)
{
    // The selection never reaches past the photo: the mouse is kept on it, and a moved
    // selection is put back inside it.
    const POINT p = ClampToLayerPhoto(layer, photo);
    const RECT before = m_manager->GetSelection();
    RECT r = DragSelection(m_mode, before, m_anchor, p);
    CZPVImageObj* image = layer->GetImageObject();
    if (image) {
        const RECT bound { 0, 0, image->PhotoWidth(), image->PhotoHeight() };
        // A move keeps its size and is pushed back, while a resize is cut to the photo. If nothing
        // of the result lies on the photo, the old selection stays.
        if (m_mode == dragmode::kMove)
            r = KeepInside(r, bound);
        else if (RECT onPhoto {}; IntersectRect(&onPhoto, &r, &bound))
            r = onPhoto; // a grab beside an edge would otherwise carry it past the photo
        else
            r = before;
    }
    const bool changed = !EqualRect(&r, &before);
    // A rubber band keeps its anchor, the fixed corner. An edge step that changed nothing keeps it
    // too, so the refused distance is not lost: with edges 100 and 200, a step from 100 to 200 is
    // refused, and the next to 210 still counts 110 and gives 200 to 210. The mode must be worked
    // out before the anchor moves.
    if (m_mode == dragmode::kMove || (changed && m_mode != dragmode::kRubberBand)) {
        m_mode = EdgeModeAfter(m_mode, before, m_anchor, p);
        m_anchor = p;
    }
    m_manager->SetSelection(r);
    layer->Repaint();
}

void CZPVTool::EndDrag(CVirtualImageViewLayer* layer)
{
    m_anchor = { -1, -1 };
    m_mode = dragmode::kRubberBand;
    layer->CaptureMouse(false);
}

// Handles go on last so that they cover the frame's dots.
void CZPVTool::DrawSelection(CVirtualImageViewLayer* layer, HDC dc)
{
    RECT view {};
    if (!SelectionInView(layer, &view))
        return;
    DrawSelectionFrame(dc, view);
    DrawSelectionHandles(dc, view);
}

// Null means the hit has no cursor of its own; the select and panning tools then supply theirs.
HCURSOR CZPVTool::CursorFor(int hit) const
{
    switch (hit) {
    case toolhit::kBorder: return LoadCursorW(nullptr, IDC_SIZEALL);
    case toolhit::kLeft:
    case toolhit::kRight: return LoadCursorW(nullptr, IDC_SIZEWE);
    case toolhit::kTop:
    case toolhit::kBottom: return LoadCursorW(nullptr, IDC_SIZENS);
    case toolhit::kTopLeft:
    case toolhit::kBottomRight: return LoadCursorW(nullptr, IDC_SIZENWSE);
    case toolhit::kTopRight:
    case toolhit::kBottomLeft: return LoadCursorW(nullptr, IDC_SIZENESW);
    case toolhit::kInside: return toolcursor::Zoom();
    default: return nullptr;
    }
}

// Without a cursor for the hit the present one stays, yet the call still returns 1.
int CZPVTool::OnSetCursor(CVirtualImageViewLayer*, int hit, int)
{
    if (HCURSOR cursor = CursorFor(hit))
        SetCursor(cursor);
    return 1;
}

HCURSOR CZPVNormalTool::CursorFor(int) const
{
    return LoadCursorW(nullptr, IDC_ARROW);
}

HCURSOR CZPVSelectTool::CursorFor(int hit) const
{
    if (HCURSOR cursor = CZPVTool::CursorFor(hit))
        return cursor;
    return LoadCursorW(nullptr, IDC_CROSS);
}

namespace {

// A layer whose photo has not come (or could not be read) has nothing to select or pan.
bool HoldsPhoto(CVirtualImageViewLayer* layer)
{
    CZPVImageObj* image = layer->GetImageObject();
    return image && image->HasPhoto();
}

} // namespace

void CZPVSelectTool::ZoomToSelection(CVirtualImageViewLayer* layer)
{
    if (m_manager->HasSelection() && HoldsPhoto(layer))
        layer->ZoomToPhotoRect(m_manager->GetSelection());
}

// Ends the drag but keeps the selection reached so far; does nothing when no drag is running.
void CZPVSelectTool::CancelDrag(CVirtualImageViewLayer* layer)
{
    if (!IsDragging())
        return;
    EndDrag(layer);
    if (CZPVImageObj* image = layer->GetImageObject())
        image->SetSelecting(0, 1);
}

// Tries the existing selection first: a handle or border starts a drag, the inside zooms, and
// anything else drops it for a new one. Returns 0 only when there is no photo.
int CZPVSelectTool::OnLButtonDown(CVirtualImageViewLayer* layer, UINT, POINT photo, POINT view)
{
    m_mouse = view;
    if (!HoldsPhoto(layer))
        return 0;
    int hit = 0;
    if (BeginDragOnHit(layer, photo, view, &hit))
        return 1;
    if (hit == toolhit::kInside) {
        ZoomToSelection(layer);
        return 1;
    }
    // A new rubber band from the clicked photo point; an animation holds its frame meanwhile.
    m_manager->SetSelection({});
    m_mode = dragmode::kRubberBand;
    // The clamp keeps the band's fixed corner on the visible photo even if the press was beside
    // it.
    m_anchor = ClampToLayerPhoto(layer, photo);
    if (CZPVImageObj* image = layer->GetImageObject())
        image->SetSelecting(1, 1);
    layer->CaptureMouse(true);
    layer->Repaint();
    return 1;
}

int CZPVSelectTool::OnMouseDrag(CVirtualImageViewLayer* layer, UINT, POINT photo, POINT view)
{
    if (!IsDragging())
        return 0;
    m_mouse = view;
    DragSelectionTo(layer, photo);
    return 1;
}

int CZPVSelectTool::OnLButtonUp(CVirtualImageViewLayer* layer, UINT, POINT)
{
    if (!IsDragging())
        return 0;
    EndDrag(layer);
    // A click without a selection lets the animation go on; a selection keeps its frame.
    if (CZPVImageObj* image = layer->GetImageObject())
        image->SetSelecting(0, m_manager->HasSelection() ? 0 : 1);
    layer->Repaint();
    return 1;
}

// The base cursors for the selection's parts come first; elsewhere the hand shows whether a drag
// is running.
HCURSOR CZPVPanningTool::CursorFor(int hit) const
{
    if (HCURSOR cursor = CZPVTool::CursorFor(hit))
        return cursor;
    return IsDragging() ? toolcursor::ClosedHand() : toolcursor::OpenHand();
}

void CZPVPanningTool::ZoomToSelection(CVirtualImageViewLayer* layer)
{
    if (m_manager->HasSelection())
        layer->ZoomToPhotoRect(m_manager->GetSelection());
}

int CZPVPanningTool::OnLButtonDown(CVirtualImageViewLayer* layer, UINT, POINT photo, POINT view)
{
    m_mouse = view;
    if (!HoldsPhoto(layer))
        return 0;
    int hit = 0;
    if (BeginDragOnHit(layer, photo, view, &hit))
        return 1;
    if (hit == toolhit::kInside) {
        ZoomToSelection(layer);
        return 1;
    }
    // Panning measures in view pixels, unlike selection drags, because the photo itself shifts
    // under the mouse.
    m_mode = dragmode::kPanning;
    m_anchor = view;
    m_viewAnchor = view;
    layer->CaptureMouse(true);
    if (CZPVImageObj* image = layer->GetImageObject())
        image->SetPanning(1);
    return 1;
}

int CZPVPanningTool::OnMouseDrag(CVirtualImageViewLayer* layer, UINT, POINT photo, POINT view)
{
    if (!IsDragging())
        return 0;
    m_mouse = view;
    // A drag begun on the selection's border or handles has another mode and changes the selection
    // instead of panning.
    if (m_mode != dragmode::kPanning) {
        DragSelectionTo(layer, photo);
        return 1;
    }
    // The photo follows the mouse.
    layer->Pan(m_viewAnchor.x - view.x, m_viewAnchor.y - view.y);
    // Each step pans by the way since the last one: from (300,200) to (280,210) the call is
    // Pan(20, -10).
    m_viewAnchor = view;
    m_anchor = view;
    return 1;
}

// Ends both kinds of drag, so panning is switched off even after a selection drag that did not
// switch it on.
int CZPVPanningTool::OnLButtonUp(CVirtualImageViewLayer* layer, UINT, POINT)
{
    if (!IsDragging())
        return 0;
    EndDrag(layer);
    m_viewAnchor = { -1, -1 };
    if (CZPVImageObj* image = layer->GetImageObject())
        image->SetPanning(0);
    layer->Repaint();
    return 1;
}

} // namespace viewer
