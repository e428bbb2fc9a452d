/*
 * Moves, resizes and draws a rectangle over the photo. It is held in three forms that must agree:
 * m_rect in canvas pixels, m_offset from the image's top-left corner in canvas pixels, and
 * m_imageRect in image pixels. A press picks a zone and an anchor, mouse moves go through the
 * strategy to MoveAndSize or MoveBody, and ApplyRect stores the result and asks for a repaint.
 * SetOrigin and OnScaleChanged work the other way, placing the canvas rectangle again from the
 * stored offset and image size.
 */
#include "tools/canvas/CShapeTool.h"

#include "tools/canvas/CanvasMapping.h"
#include "tools/hub/EditorInterfaces.h"
#include "tools/hub/UIInterfaceMgr.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"
#include "wingdi.h"
#include "winuser.h"

#include <cmath>
#include <cstdlib>

namespace editor::tools {

namespace {

// The cursor of each zone, in zone order.
const LPCWSTR kZoneCursors[CShapeTool::kZoneCount] = {
    IDC_SIZENWSE,
    IDC_SIZENESW,
    IDC_SIZENWSE,
    IDC_SIZENESW,
    IDC_SIZENS,
    IDC_SIZEWE,
    IDC_SIZEWE,
    IDC_SIZENS,
    IDC_SIZEALL,
};

// The outline covers 6 by 6 pixels and the white fill 4 by 4, which leaves a black border one
// pixel wide.
constexpr int kHandleHalf = 3;
constexpr int kHandleFillHalf = 2;

void SetZoneCursor(int zone)
{
    SetCursor(LoadCursorW(nullptr, kZoneCursors[zone]));
}

RECT Grown(const RECT& r, int by)
{
    return { r.left - by, r.top - by, r.right + by, r.bottom + by };
}

LONG Trunc(double value)
{
    return LONG(std::trunc(value));
}

} // namespace

bool CEnableMouseMoveSize::SetCursor(int zone)
{
    // The zone indexes kZoneCursors, so a value outside the table, such as that of a point in no
    // zone, must stop here.
    if (zone < 0 || zone >= CShapeTool::kZoneCount)
        return false;
    SetZoneCursor(zone);
    return true;
}

bool CEnableMouseMoveSize::OnMouseMove(UINT, POINT point)
{
    return m_tool.MoveAndSize(point);
}

bool CDisableMouseMoveSize::SetCursor(int zone)
{
    // A tool of fixed size shows the move cursor only; its edges and corners must not promise a
    // resize.
    if (zone != CShapeTool::kZoneBody)
        return false;
    SetZoneCursor(zone);
    return true;
}

bool CDisableMouseMoveSize::OnMouseMove(UINT, POINT point)
{
    if (!m_tool.m_dragging || m_tool.m_zone == CShapeTool::kZoneNone)
        return false;
    // A press on an edge or corner uses up the mouse moves but leaves the rectangle alone, because
    // only the body can be dragged.
    if (m_tool.m_zone != CShapeTool::kZoneBody)
        return true;
    return m_tool.MoveBody(point);
}

CShapeTool::CShapeTool(CWorkspace* workspace, SIZE size)
    : CBaseTool(workspace)
    , m_strategy(std::make_shared<CEnableMouseMoveSize>(*this))
{
    // During construction virtual calls reach this class's versions, not those of a derived class.
    // A derived tool that needs its own SetRectAndHandles or NotifySize to run must set the
    // rectangle again in its own constructor, as CFigureTool does.
    InitCentered(size);
}

CShapeTool::~CShapeTool() = default;

void CShapeTool::SetRect(const RECT& rect)
{
    SetRectAndHandles(rect.left, rect.top, rect.right, rect.bottom);
    OnRectChanged(m_rect);
    // Measured from m_rect and not from the argument, because SetRectAndHandles has put swapped
    // edges in order.
    m_offset = { m_rect.left - m_origin.x, m_rect.top - m_origin.y };
    SIZE topLeft = m_offset;
    SIZE size { m_rect.right - m_rect.left, m_rect.bottom - m_rect.top };
    if (m_workspace) {
        topLeft = m_workspace->ScreenToImageSize(topLeft);
        size = m_workspace->ScreenToImageSize(size);
    }
    m_imageRect = NormalizedRect({ topLeft.cx, topLeft.cy, topLeft.cx + size.cx, topLeft.cy + size.cy });
    NotifySize({ m_imageRect.right - m_imageRect.left, m_imageRect.bottom - m_imageRect.top });
}

void CShapeTool::InitCentered(SIZE size)
{
    if (m_workspace) {
        // Read before SetRect, which subtracts it to get the offset.
        m_origin = m_workspace->GetImageOrigin();
        SetRect(GetCenteredScreenRect(*m_workspace, size));
    } else {
        SetRect({ 0, 0, size.cx, size.cy });
    }
}

void CShapeTool::SetSizeKeepCenter(SIZE size)
{
    // The centre comes from the image rectangle, so it is in the same units as the size and both
    // are scaled alike.
    const SIZE centre { (m_imageRect.left + m_imageRect.right) / 2, (m_imageRect.top + m_imageRect.bottom) / 2 };
    SIZE scaledCentre = centre;
    SIZE scaled = size;
    if (m_workspace) {
        scaledCentre = m_workspace->ImageToScreenSize(centre);
        scaled = m_workspace->ImageToScreenSize(size);
    }
    const POINT c { m_origin.x + scaledCentre.cx, m_origin.y + scaledCentre.cy };
    // Halving drops a remainder: a width of 111 gives 55 on each side of the centre, 110 in all.
    SetRect({ c.x - scaled.cx / 2, c.y - scaled.cy / 2, c.x + scaled.cx / 2, c.y + scaled.cy / 2 });
}

void CShapeTool::SetResizable(bool resizable)
{
    m_resizable = resizable;
    if (resizable)
        m_strategy = std::make_shared<CEnableMouseMoveSize>(*this);
    else
        m_strategy = std::make_shared<CDisableMouseMoveSize>(*this);
}

int CShapeTool::HitZone(POINT point) const
{
    // Zones overlap and the first match wins. Corners come first, then edges, and the body last,
    // so a point on a corner is not taken for the edge or the body that also contains it.
    for (int zone = 0; zone < kZoneCount; ++zone)
        if (PtInRect(&m_handles[zone], point))
            return zone;
    return kZoneNone;
}

void CShapeTool::SetRectAndHandles(LONG left, LONG top, LONG right, LONG bottom)
{
    const RECT r = NormalizedRect({ left, top, right, bottom });
    m_rect = r;
    const LONG L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Handles are seven pixels wide, centred on the rectangle's first or last pixel. With L = 100
    // and R = 200 the left ones cover 97 to 103 and the right ones 196 to 202, around 100 and 199,
    // as the right edge itself is exclusive.
    m_handles[kZoneBottomRight] = { R - 4, B - 4, R + 3, B + 3 };
    m_handles[kZoneBottomLeft] = { L - 3, B - 4, L + 4, B + 3 };
    m_handles[kZoneTopLeft] = { L - 3, T - 3, L + 4, T + 4 };
    m_handles[kZoneTopRight] = { R - 4, T - 3, R + 3, T + 4 };
    m_handles[kZoneBottom] = { L, B - 4, R, B + 3 };
    m_handles[kZoneRight] = { R - 4, T, R + 3, B };
    m_handles[kZoneLeft] = { L - 3, T, L + 4, B };
    m_handles[kZoneTop] = { L, T - 3, R, T + 4 };
    m_handles[kZoneBody] = r;
}

void CShapeTool::NotifySize(SIZE size)
{
    if (IWorkspaceToolInfo* info = UIInterfaceMgr::GetInstance().GetCanvasSizeListener())
        info->SetSelectionSize(size.cx, size.cy);
}

bool CShapeTool::HitTest(const POINT& point)
{
    // The grown area makes the outer halves of the handles clickable, which lie outside m_rect.
    if (m_resizable) {
        const RECT grown = Grown(m_rect, kHandleReach);
        if (PtInRect(&grown, point))
            return true;
    }
    return CBaseTool::HitTest(point);
}

void CShapeTool::Activate()
{
    CBaseTool::Activate();
    NotifySize({ m_imageRect.right - m_imageRect.left, m_imageRect.bottom - m_imageRect.top });
}

void CShapeTool::Deactivate()
{
    CBaseTool::Deactivate();
    // When the selection passes from one tool to another, the old one must be deactivated first,
    // or this zero size replaces the one the new tool has reported.
    NotifySize({ 0, 0 });
}

bool CShapeTool::OnMouseMove(UINT flags, POINT point)
{
    return m_strategy->OnMouseMove(flags, point);
}

bool CShapeTool::OnLButtonDown(UINT, POINT point)
{
    const RECT area = m_resizable ? Grown(m_rect, kHandleReach) : m_rect;
    if (!PtInRect(&area, point))
        return false;
    m_dragging = true;
    m_anchor = point;
    // Moving the body subtracts this offset so that the rectangle does not jump to the pointer:
    // pressed at 130 with the left edge at 100 it is 30, and a move to 150 puts the left edge at
    // 120.
    m_grabOffset = { point.x - m_rect.left, point.y - m_rect.top };
    m_zone = HitZone(point);
    const LONG L = m_rect.left, T = m_rect.top, R = m_rect.right, B = m_rect.bottom;
    // The corner or edge opposite the handle stays where it is.
    switch (m_zone) {
    case kZoneBottomRight: m_anchor = { L, T }; break;
    case kZoneBottomLeft: m_anchor = { R, T }; break;
    case kZoneTopLeft: m_anchor = { R, B }; break;
    case kZoneTopRight: m_anchor = { L, B }; break;
    case kZoneBottom: m_anchor = { L, T }; break;
    case kZoneRight: m_anchor = { L, T }; break;
    case kZoneLeft: m_anchor = { R, T }; break;
    case kZoneTop: m_anchor = { L, B }; break;
    default: break;
    }
    // With the capture the moves and the release still arrive when the mouse leaves the window.
    if (m_window)
        SetCapture(m_window);
    return true;
}

bool CShapeTool::OnLButtonUp(UINT, POINT)
{
    if (m_dragging) {
        ReleaseCapture();
        m_dragging = false;
    }
    // Answers false even when a drag has just ended, so the caller sees the release as not
    // consumed.
    return false;
}

bool CShapeTool::OnSetCursor(POINT point)
{
    if (m_resizable) {
        const RECT grown = Grown(m_rect, kHandleReach);
        if (!PtInRect(&grown, point))
            return false;
    } else if (!HitTest(point)) {
        return false;
    }
    // During a drag the cursor stays that of the zone pressed, even when the pointer crosses
    // another handle.
    const int zone = m_dragging ? m_zone : HitZone(point);
    if (zone < kZoneNone)
        m_strategy->SetCursor(zone);
    return true;
}

bool CShapeTool::OnKeyDown(UINT key, UINT, UINT)
{
    // One canvas pixel, whatever the zoom, so the step in image pixels depends on the scale.
    POINT step {};
    switch (key) {
    case VK_LEFT: step = { -1, 0 }; break;
    case VK_UP: step = { 0, -1 }; break;
    case VK_RIGHT: step = { 1, 0 }; break;
    case VK_DOWN: step = { 0, 1 }; break;
    default: return false;
    }
    // Arrow keys may move a tool off the image.
    SetRect({ m_rect.left + step.x, m_rect.top + step.y, m_rect.right + step.x, m_rect.bottom + step.y });
    RequestRepaint();
    return true;
}

void CShapeTool::ApplyRect(const RECT& rect)
{
    SetRect(rect);
    RequestRepaint();
}

bool CShapeTool::MoveBody(POINT point)
{
    RECT r = m_rect;
    OffsetRect(&r, point.x - m_grabOffset.cx - r.left, point.y - m_grabOffset.cy - r.top);
    // At the image's edge the rectangle is pushed back whole, so a move does not shrink it.
    ClampToImage(r);
    ApplyRect(r);
    return true;
}

bool CShapeTool::MoveAndSize(POINT p)
{
    if (!m_dragging)
        return false;
    if (m_workspace) {
        const RECT image = GetImageScreenRect(*m_workspace);
        // A pointer outside the image counts as being on its nearest edge. The right and bottom
        // limits themselves are allowed, since those edges are exclusive and the rectangle can
        // then reach the full size of the image.
        if (!PtInRect(&image, p)) {
            if (p.x < image.left)
                p.x = image.left;
            if (p.y < image.top)
                p.y = image.top;
            if (p.x > image.right)
                p.x = image.right;
            if (p.y > image.bottom)
                p.y = image.bottom;
        }
    }
    if (m_zone == kZoneNone)
        return false;
    const POINT a = m_anchor;
    const int dx = p.x - a.x;
    const int dy = p.y - a.y;
    const LONG cx = m_rect.right - m_rect.left;
    const LONG cy = m_rect.bottom - m_rect.top;
    RECT r {};
    switch (m_zone) {
    case kZoneBottomRight:
    case kZoneBottomLeft:
    case kZoneTopLeft:
    // Edges may come out swapped here: anchor 100 and pointer 60 give left 100 and right 60. They
    // stay so until the ratio has been applied.
    case kZoneTopRight: r = { a.x, a.y, p.x, p.y }; break;
    case kZoneRight:
    case kZoneLeft:
        // A side handle keeps the height and spans the width from the anchor to the pointer. With
        // the anchor at 100 and the pointer at 70, dx is -30 and the result runs from 70 to 100.
        r.top = m_rect.top;
        r.bottom = r.top + cy;
        if (dx < 0) {
            r.right = a.x;
            r.left = r.right - std::abs(dx);
        } else {
            r.left = a.x;
            r.right = r.left + std::abs(dx);
        }
        break;
    case kZoneBottom:
    case kZoneTop:
        r.left = m_rect.left;
        r.right = r.left + cx;
        r.top = a.y;
        r.bottom = dy < 0 ? r.top - std::abs(dy) : r.top + std::abs(dy);
        break;
    default:
        r = m_rect;
        OffsetRect(&r, p.x - m_grabOffset.cx - r.left, p.y - m_grabOffset.cy - r.top);
        break;
    }
    if (m_keepRatio)
        ApplyRatioWhileDragging(r, dx, dy);
    // Put in order only after the ratio step, which uses the signs of dx and dy to tell which edge
    // is the anchor, and before ClampToImage, which expects left before right.
    r = NormalizedRect(r);
    ClampToImage(r);
    ApplyRect(r);
    return true;
}

void CShapeTool::ApplyRatioWhileDragging(RECT& r, int dx, int dy) const
{
    // The proportions are measured on a clamped copy, so they come from what fits in the image; r
    // itself is changed only below.
    RECT n = NormalizedRect(r);
    ClampToImage(n);
    const LONG w = n.right - n.left;
    const LONG h = n.bottom - n.top;
    // Nothing left of the rectangle, or no usable ratio: nothing to keep.
    if (w <= 0 || h <= 0 || !(m_ratio > 0.0))
        return;
    const double q = double(w) / double(h);
    // The ratio fits either orientation, and the drag decides which. At 1.5, a 300 by 250
    // rectangle is wide, keeps its width and becomes 300 by 200; a 200 by 250 one is tall, keeps
    // its height and becomes 166 by 250. A ratio of 1 or less swaps the two cases.
    const bool keepWidth = m_ratio > 1.0 ? q > 1.0 : q <= 1.0;
    const LONG hk = Trunc(w / m_ratio);
    const LONG wk = Trunc(h / m_ratio);
    auto norm = [&r] { r = NormalizedRect(r); };
    LONG& L = r.left;
    LONG& T = r.top;
    LONG& R = r.right;
    LONG& B = r.bottom;
    switch (m_zone) {
    case kZoneBottomRight:
        if (keepWidth) {
            if (dx > 0 && dy > 0) {
                B = T + hk;
            } else {
                // The pointer has crossed the anchor, so the edges are ordered first and the one
                // away from the anchor moves. Anchor (100, 300), pointer (400, 250) and ratio 1.5
                // give hk = 200; the bottom stays at 300 and the top goes to 100.
                norm();
                if (dy < 0)
                    T = B - hk;
                if (dx < 0)
                    B = T + hk;
            }
        } else if (dx > 0 && dy > 0) {
            R = L + wk;
        } else {
            norm();
            if (dx < 0)
                L = R - wk;
            if (dy < 0)
                R = L + wk;
        }
        break;
    case kZoneBottomLeft:
        if (keepWidth) {
            if (dx < 0 && dy > 0) {
                // Only the height changes, so left and right may stay swapped until the caller
                // orders them.
                B = T + hk;
            } else {
                norm();
                if (dy < 0)
                    T = B - hk;
                if (dx > 0)
                    B = T + hk;
            }
        } else {
            norm();
            if (dx < 0 && dy > 0) {
                L = R - wk;
            } else {
                if (dx > 0)
                    R = L + wk;
                if (dy < 0)
                    L = R - wk;
            }
        }
        break;
    case kZoneTopLeft:
        // In a plain drag both pairs of edges arrive swapped, as the anchor is the bottom-right
        // corner and was stored as left and top.
        norm();
        if (keepWidth) {
            if (dx < 0 && dy < 0) {
                T = B - hk;
            } else {
                if (dy > 0)
                    B = T + hk;
                if (dx > 0)
                    T = B - hk;
            }
        } else if (dx < 0 && dy < 0) {
            L = R - wk;
        } else {
            if (dx > 0)
                R = L + wk;
            if (dy > 0)
                L = R - wk;
        }
        break;
    case kZoneTopRight:
        if (keepWidth) {
            norm();
            if (dx > 0 && dy < 0) {
                T = B - hk;
            } else {
                if (dy > 0)
                    B = T + hk;
                if (dx < 0)
                    T = B - hk;
            }
        } else if (dx > 0 && dy < 0) {
            R = L + wk;
        } else {
            norm();
            if (dx < 0 && dy > 0) {
                L = R - wk;
            } else {
                if (dy > 0)
                    R = L + wk;
                if (dx < 0)
                    L = R - wk;
            }
        }
        break;
    case kZoneBottom:
    // The height follows the mouse and the width is derived from it, with the left edge fixed. At
    // ratio 1.5 and height 100, a wide rectangle becomes 150 across and a tall one 66.
    case kZoneTop: R = keepWidth ? L + Trunc(h * m_ratio) : L + wk; break;
    case kZoneRight:
        if (keepWidth) {
            if (dx < 0)
                norm();
            // The right handle keeps the bottom edge and moves the top; the left handle below
            // keeps the top edge and moves the bottom.
            T = B - hk;
        } else if (dx < 0) {
            norm();
            L = R - wk;
        } else {
            // The height is unchanged by a side drag, so the width stays put until the drag makes
            // the rectangle wide. At ratio 1.5 and height 90 it stays 60 up to a drag of 90; a
            // drag to 93 gives 93 by 62.
            R = L + wk;
        }
        break;
    case kZoneLeft:
        if (keepWidth) {
            B = T + hk;
        } else if (dx > 0) {
            norm();
            R = L + wk;
        } else {
            L = R - wk;
        }
        break;
    default: break;
    }
}

void CShapeTool::ApplyAspectRatio(double ratio)
{
    const LONG w = m_rect.right - m_rect.left;
    const LONG h = m_rect.bottom - m_rect.top;
    const bool wide = h > 0 ? double(w) / double(h) > 1.0 : w > 0;
    // The same choice as during a drag, so the rectangle keeps its orientation: at 1.5, a 240 by
    // 300 one keeps its height and becomes 200 by 300.
    SetAspectRatio(ratio, ratio > 1.0 ? wide : !wide);
}

void CShapeTool::SetAspectRatio(double ratio, bool keepWidth)
{
    // Written as a negated test so that NaN is refused along with zero and negative ratios.
    if (!(ratio > 0.0))
        return;
    m_keepRatio = 1;
    m_ratio = ratio;
    RECT r = m_rect;
    if (keepWidth)
        r.bottom = r.top + Trunc((r.right - r.left) / ratio);
    else
        r.right = r.left + Trunc((r.bottom - r.top) / ratio);
    ClampToImage(r);
    ApplyRect(r);
}

void CShapeTool::SetSizeWithRatio(SIZE size, double ratio, bool keepWidth)
{
    if (!(ratio > 0.0))
        return;
    m_keepRatio = 1;
    m_ratio = ratio;
    if (keepWidth)
        size.cy = Trunc(size.cx / ratio);
    else
        size.cx = Trunc(size.cy / ratio);
    const SIZE scaled = m_workspace ? m_workspace->ImageToScreenSize(size) : size;
    RECT r { m_rect.left, m_rect.top, m_rect.left + scaled.cx, m_rect.top + scaled.cy };
    ClampToImage(r);
    SetRectAndHandles(r.left, r.top, r.right, r.bottom);
    OnRectChanged(m_rect);
    m_offset = { m_rect.left - m_origin.x, m_rect.top - m_origin.y };
    const SIZE topLeft = m_workspace ? m_workspace->ScreenToImageSize(m_offset) : m_offset;
    // Taken from the size asked for and not converted back from canvas pixels, where rounding
    // could change the number reported.
    m_imageRect = { topLeft.cx, topLeft.cy, topLeft.cx + size.cx, topLeft.cy + size.cy };
    NotifySize(size);
    RequestRepaint();
}

void CShapeTool::SetSize(SIZE size)
{
    const SIZE scaled = m_workspace ? m_workspace->ImageToScreenSize(size) : size;
    // The top-left corner stays and nothing is clamped, so the rectangle may reach past the image.
    SetRectAndHandles(m_rect.left, m_rect.top, m_rect.left + scaled.cx, m_rect.top + scaled.cy);
    OnRectChanged(m_rect);
    m_offset = { m_rect.left - m_origin.x, m_rect.top - m_origin.y };
    const SIZE topLeft = m_workspace ? m_workspace->ScreenToImageSize(m_offset) : m_offset;
    m_imageRect = { topLeft.cx, topLeft.cy, topLeft.cx + size.cx, topLeft.cy + size.cy };
    NotifySize(size);
    RequestRepaint();
}

void CShapeTool::SetOrigin(POINT origin)
{
    m_origin = origin;
    const LONG w = m_rect.right - m_rect.left;
    const LONG h = m_rect.bottom - m_rect.top;
    const LONG left = origin.x + m_offset.cx;
    const LONG top = origin.y + m_offset.cy;
    // Scrolling changes neither the size nor the place within the image, so m_offset and
    // m_imageRect stay and no size is reported.
    SetRectAndHandles(left, top, left + w, top + h);
    OnRectChanged(m_rect);
}

void CShapeTool::OnScaleChanged()
{
    if (!m_workspace)
        return;
    const SIZE s = m_workspace->ImageToScreenSize(
        { m_imageRect.right - m_imageRect.left, m_imageRect.bottom - m_imageRect.top });
    // A rectangle that would shrink to a pixel or less keeps its canvas size, as the factor below
    // cannot be worked out from a width or height of zero.
    if (s.cx <= 1 || s.cy <= 1)
        return;
    const LONG w = m_rect.right - m_rect.left;
    const LONG h = m_rect.bottom - m_rect.top;
    // The offset from the image origin grows by the same factor as the size.
    if (w > 0)
        m_offset.cx = Trunc(m_offset.cx * (100.0 + (s.cx - w) / (w / 100.0)) / 100.0);
    if (h > 0)
        m_offset.cy = Trunc(m_offset.cy * (100.0 + (s.cy - h) / (h / 100.0)) / 100.0);
    // Left and top are still the old ones; the new offset takes effect at the next SetOrigin, so a
    // zoom needs this call first. From width 100 to 150 the factor is 1.5, and an offset of 40
    // becomes 60.
    SetRectAndHandles(m_rect.left, m_rect.top, m_rect.left + s.cx, m_rect.top + s.cy);
}

bool CShapeTool::ClampToImage(RECT& r) const
{
    if (!m_workspace)
        return r.right > r.left && r.bottom > r.top;
    const RECT image = GetImageScreenRect(*m_workspace);
    // Shifting comes before cutting, so the size is kept where it fits. In an image from 0 to 500,
    // a rectangle from 450 to 550 moves to 400 to 500, while one from -50 to 550 is cut to 0 to
    // 500. The answer is false when nothing is left.
    if (r.left < image.left)
        OffsetRect(&r, image.left - r.left, 0);
    if (r.top < image.top)
        OffsetRect(&r, 0, image.top - r.top);
    if (r.right > image.right)
        OffsetRect(&r, image.right - r.right, 0);
    if (r.bottom > image.bottom)
        OffsetRect(&r, 0, image.bottom - r.bottom);
    r = Intersection(r, image);
    return r.right > r.left && r.bottom > r.top;
}

int CShapeTool::FramePenStyle() const
{
    return PS_DOT;
}

void CShapeTool::DrawFrame(HDC dc, bool toImage, const RECT& rect)
{
    if (toImage || !m_selected || !dc)
        return;
    // In this mode a black pen inverts the pixels beneath it, so the frame shows on light and dark
    // photos alike.
    const int oldRop = SetROP2(dc, R2_NOTXORPEN);
    const int oldBk = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    LOGPEN current {};
    GetObjectW(GetCurrentObject(dc, OBJ_PEN), sizeof(current), &current);
    // Width and colour come from the pen already in the device context; only the style is
    // replaced.
    LOGPEN framed = current;
    framed.lopnStyle = UINT(FramePenStyle());
    HPEN framePen = CreatePenIndirect(&framed);
    HGDIOBJ oldPen = SelectObject(dc, framePen);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    HPEN handlePen = nullptr;
    if (m_resizable) {
        LOGPEN solid = current;
        solid.lopnStyle = PS_SOLID;
        handlePen = CreatePenIndirect(&solid);
        SelectObject(dc, handlePen);
        const LONG midX = (rect.left + rect.right) / 2;
        const LONG midY = (rect.top + rect.bottom) / 2;
        const POINT points[] = { { rect.left, rect.top }, { midX, rect.top }, { rect.right, rect.top },
            { rect.left, midY }, { rect.right, midY }, { rect.left, rect.bottom }, { midX, rect.bottom },
            { rect.right, rect.bottom } };
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        for (const POINT& p : points) {
            // Draws the outline black whatever the pen's colour. The mode is set for each handle
            // because the fill changes it.
            SetROP2(dc, R2_BLACK);
            Rectangle(dc, p.x - kHandleHalf, p.y - kHandleHalf, p.x + kHandleHalf, p.y + kHandleHalf);
            SetROP2(dc, R2_COPYPEN);
            const RECT fill { p.x - kHandleFillHalf, p.y - kHandleFillHalf, p.x + kHandleFillHalf,
                p.y + kHandleFillHalf };
            FillRect(dc, &fill, white);
        }
        DeleteObject(white);
    }
    SetROP2(dc, oldRop);
    SetBkMode(dc, oldBk);
    // The old pen must be back in the device context before the two created here are deleted,
    // since GDI does not delete a selected one.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(framePen);
    if (handlePen)
        DeleteObject(handlePen);
}

void CShapeTool::Render(CSurface& surface)
{
    if (!m_workspace || surface.IsEmpty())
        return;
    HDC dc = surface.GetDC();
    if (!dc)
        return;
    Gdiplus::Graphics graphics(dc);
    // The rectangle is converted to image pixels, so the shape is drawn at the photo's resolution
    // and not the canvas's. DrawFrame is not called, which keeps the selection marks out of the
    // image.
    DrawShape(&graphics, true, ScreenToImageRect(*m_workspace, m_rect));
}

void CShapeTool::Paint(Gdiplus::Graphics* graphics, bool toImage)
{
    DrawShape(graphics, toImage, m_rect);
}

void CShapeTool::PaintSelection(HDC dc, bool toImage)
{
    DrawFrame(dc, toImage, m_rect);
}

} // namespace editor::tools
