/*
 * Moves, resizes and draws a speech bubble whose tail has its own drag handle. The tail is held
 * twice, as a small rectangle in client pixels and as a point in image pixels, and the two are
 * updated together. OnLButtonDown stores the allowed pointer area and the tail's relation to the
 * bubble, and OnMouseMove relies on them for the rest of the drag.
 */
#include "tools/canvas/CSpeechBubbleTool.h"

#include "Effect/DrawingProperties.h"
#include "tools/canvas/CanvasMapping.h"
#include "tools/draw/SpeechBubbleDrawers.h"
#include "workspace/CWorkspace.h"

#include "wingdi.h"
#include "winuser.h"

#include <algorithm>
#include <climits>

namespace editor::tools {

namespace {

constexpr COLORREF kTailColour = 0x00F2FF;

} // namespace

CSpeechBubbleTool::CSpeechBubbleTool(CWorkspace* workspace, std::shared_ptr<IDrawSpeechBubble> drawer)
    : CShapeTool(workspace, kBaseSize)
    , m_drawer(std::move(drawer))
{
    SIZE size = kInitialSize;
    if (!ResizeFitted(size))
        InitCentered(size);
    // The tail is placed from m_rect, so the final size must be set first. With left 100 and right
    // 400 its point is at x = 100 + 300 / 3 = 200.
    PlaceTail({ m_rect.left + (m_rect.right - m_rect.left) / 3, m_rect.bottom + kTailDrop });
}

POINT CSpeechBubbleTool::GetTailPoint() const
{
    return { (m_tailHandle.left + m_tailHandle.right) / 2, (m_tailHandle.top + m_tailHandle.bottom) / 2 };
}

void CSpeechBubbleTool::PlaceTail(POINT p)
{
    // The handle is 7 pixels wide and high. For p.x = 100 it spans 97 to 104, and GetTailPoint
    // returns (97 + 104) / 2 = 100.
    m_tailHandle = { p.x - 3, p.y - 3, p.x + 4, p.y + 4 };
    UpdateTailImagePoint(GetTailPoint());
}

void CSpeechBubbleTool::UpdateTailImagePoint(POINT p)
{
    const POINT origin = m_workspace ? m_workspace->GetImageOrigin() : POINT {};
    const POINT local { p.x - origin.x, p.y - origin.y };
    m_tailImage = m_workspace ? m_workspace->ScreenToImagePoint(local) : local;
}

bool CSpeechBubbleTool::HitTest(const POINT& point)
{
    return PtInRect(&m_tailHandle, point) || CShapeTool::HitTest(point);
}

bool CSpeechBubbleTool::OnSetCursor(POINT point)
{
    if (PtInRect(&m_tailHandle, point)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return true;
    }
    return CShapeTool::OnSetCursor(point);
}

bool CSpeechBubbleTool::OnLButtonDown(UINT flags, POINT point)
{
    m_allowed = m_workspace ? GetImageScreenRect(*m_workspace) : RECT { INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2 };
    if (PtInRect(&m_tailHandle, point)) {
        m_tailDragging = true;
        m_dragging = true;
        if (m_window)
            SetCapture(m_window);
        return true;
    }
    const bool handled = CShapeTool::OnLButtonDown(flags, point);
    if (!handled)
        return false;
    if (m_zone == kZoneBody) {
        // A pointer kept inside this area keeps the whole bubble on the image.
        m_lastPoint = point;
        // Each side moves in by the pointer's distance from the same side of the bubble. With the
        // image at 0 to 500, the bubble at 100 to 300 and a press at 150, the pointer may go from
        // 50 to 350.
        m_allowed.left += point.x - m_rect.left;
        m_allowed.right -= m_rect.right - point.x;
        m_allowed.top += point.y - m_rect.top;
        m_allowed.bottom -= m_rect.bottom - point.y;
    } else {
        // The tail's place is kept in percent of the bubble's size and may pass 100: a tail 220
        // pixels below the top of a bubble 200 high gives 110. A zero width or height gives 0
        // instead of a division by zero.
        const POINT tail = GetTailPoint();
        const LONG w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
        m_tailPercent = { w > 0 ? (tail.x - m_rect.left) * 100 / w : 0, h > 0 ? (tail.y - m_rect.top) * 100 / h : 0 };
    }
    return true;
}

bool CSpeechBubbleTool::OnMouseMove(UINT flags, POINT point)
{
    if (!m_dragging)
        return false;
    // std::clamp needs a lower bound that is not above the upper one; std::max ensures this when
    // the bubble is larger than the image.
    point.x = std::clamp(point.x, m_allowed.left, std::max(m_allowed.left, m_allowed.right));
    point.y = std::clamp(point.y, m_allowed.top, std::max(m_allowed.top, m_allowed.bottom));
    if (m_tailDragging) {
        PlaceTail(point);
        RequestRepaint();
        return true;
    }
    SuspendRepaint();
    const bool handled = CShapeTool::OnMouseMove(flags, point);
    ResumeRepaint();
    if (m_zone == kZoneBody || m_zone == kZoneNone) {
        OffsetRect(&m_tailHandle, point.x - m_lastPoint.x, point.y - m_lastPoint.y);
        m_lastPoint = point;
    } else {
        const LONG w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
        const LONG left = m_rect.left + w * m_tailPercent.x / 100, top = m_rect.top + h * m_tailPercent.y / 100;
        m_tailHandle = { left, top, left + 7, top + 7 };
    }
    UpdateTailImagePoint(GetTailPoint());
    RequestRepaint();
    return handled;
}

bool CSpeechBubbleTool::OnLButtonUp(UINT flags, POINT point)
{
    m_tailDragging = false;
    return CShapeTool::OnLButtonUp(flags, point);
}

void CSpeechBubbleTool::PaintSelection(HDC dc, bool toImage)
{
    if (!toImage && dc) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HBRUSH brush = CreateSolidBrush(kTailColour);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, m_tailHandle.left, m_tailHandle.top, m_tailHandle.right, m_tailHandle.bottom);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    CShapeTool::PaintSelection(dc, toImage);
}

void CSpeechBubbleTool::SetOrigin(POINT origin)
{
    // The stored image point fixes the tail on the photo while zoom or origin change. PlaceTail
    // converts back with the workspace's own origin, so that must already match the origin passed
    // in.
    const POINT scaled = m_workspace ? m_workspace->ImageToScreenPoint(m_tailImage) : m_tailImage;
    PlaceTail({ scaled.x + origin.x, scaled.y + origin.y });
    CShapeTool::SetOrigin(origin);
}

void CSpeechBubbleTool::DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect)
{
    if (!m_drawer || IsRectEmpty(&rect))
        return;
    // The tail must be in the same space as rect: client pixels on the canvas, image pixels when
    // toImage is set.
    POINT tail = GetTailPoint();
    if (toImage)
        tail = m_tailImage;
    const RECT body { rect.left + 1, rect.top + 1, rect.right - 2, rect.bottom - 2 };
    m_drawer->Draw(graphics, &body, &tail, toImage);
}

// Without a drawer or shape property the change is skipped, but a repaint is still requested. The
// template is defined here, so only this source file can use it.
template <typename Change> void CSpeechBubbleTool::ChangeShape(Change change)
{
    if (m_drawer && m_drawer->GetShapeProperty())
        change(*m_drawer->GetShapeProperty());
    RequestRepaint();
}

void CSpeechBubbleTool::SetAttributes(std::shared_ptr<TextProperty> text, std::shared_ptr<ShapeProperty> shape)
{
    if (m_drawer)
        m_drawer->SetProperties(std::move(text), std::move(shape));
    RequestRepaint();
}

void CSpeechBubbleTool::SetFillOn(bool on)
{
    ChangeShape([&](ShapeProperty& p) { p.SetFillEnabled(on); });
}

void CSpeechBubbleTool::SetFillColor(COLORREF colour)
{
    ChangeShape([&](ShapeProperty& p) { p.SetFillColor(colour); });
}

void CSpeechBubbleTool::SetOutlineOn(bool on)
{
    ChangeShape([&](ShapeProperty& p) { p.SetLineEnabled(on); });
}

void CSpeechBubbleTool::SetOutlineColor(COLORREF colour)
{
    ChangeShape([&](ShapeProperty& p) { p.SetLineColor(colour); });
}

void CSpeechBubbleTool::SetLineWidth(float width)
{
    ChangeShape([&](ShapeProperty& p) { p.SetLineWidth(width); });
}

void CSpeechBubbleTool::SetOpacity(int percent)
{
    // A negative percent becomes 0 before the cast, which would otherwise turn -1 into a huge
    // unsigned value. There is no upper limit here.
    ChangeShape([&](ShapeProperty& p) { p.SetTransparency(unsigned(std::max(percent, 0))); });
}

} // namespace editor::tools
