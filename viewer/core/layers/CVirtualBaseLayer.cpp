/*
 * Draws, places and repaints a layer by way of one rectangle, kept in the host window's
 * coordinates. Draw copies the layer's surface after its owner's; Paint lets a derived class draw
 * through OnDraw.
 */
#include "core/layers/CVirtualBaseLayer.h"

#include "wingdi.h"
#include "winuser.h"

#include <algorithm>

namespace viewer {

void SetDirty(IVirtualBaseLayer* layer, int value, int propagate)
{
    if (!layer)
        return;
    layer->SetRedrawFlag(value);
    // Only marking climbs: clearing with 0 leaves the parents alone, as other children may still
    // need them redrawn.
    if (!propagate || value != 1)
        return;
    for (IVirtualBaseLayer* parent = layer->GetParentLayer(); parent; parent = parent->GetParentLayer())
        parent->SetRedrawFlag(1);
}

void CVirtualBaseLayer::Draw(IDrawDecoration* source, HDC dc, int left, int top, int right, int bottom, int enable)
{
    if (!enable)
        return;
    // The owner goes first, so this layer's pixels end up on top.
    if (IVirtualBaseLayer* owner = GetOwner())
        owner->Draw(source, dc, left, top, right, bottom, enable);
    if (!m_visible || !m_surface.IsValid())
        return;
    const RECT given { left, top, right, bottom };
    RECT part {};
    if (!IntersectRect(&part, &given, &m_rect))
        return;
    // The target starts at the given corner: with left 100 and the layer at 130, the copy lands at
    // x 30. A layer that is itself the source draws at 0.
    const int x = source == this ? 0 : part.left - left;
    const int y = source == this ? 0 : part.top - top;
    BitBlt(dc, x, y, part.right - part.left, part.bottom - part.top, m_surface.GetDC(), part.left - m_rect.left,
        part.top - m_rect.top, SRCCOPY);
}

void CVirtualBaseLayer::SetVisible(int visible)
{
    m_visible = visible;
    if (m_host && IsWindow(m_host) && IsWindowVisible(m_host))
        InvalidateRect(m_host, &m_rect, TRUE);
}

void CVirtualBaseLayer::Move(int x, int y, int width, int height, int redraw)
{
    m_rect = { x, y, x + width, y + height };
    if (redraw && m_host)
        InvalidateRect(m_host, &m_rect, TRUE);
    // Called after m_rect is set, so an override sees the new place.
    OnSize(width, height);
}

int CVirtualBaseLayer::ContainsPoint(int x, int y)
{
    POINT origin {};
    GetOrigin(&origin);
    RECT shifted = m_rect;
    OffsetRect(&shifted, origin.x, origin.y);
    const POINT point { x, y };
    return PtInRect(&shifted, point) ? 1 : 0;
}

void CVirtualBaseLayer::Invalidate(const RECT* rect, int erase)
{
    if (!m_host)
        return;
    m_invalidated = 1;
    InvalidateRect(m_host, rect, erase);
}

void CVirtualBaseLayer::SetState(int value)
{
    m_state = value;
    if (m_host)
        InvalidateRect(m_host, &m_rect, TRUE);
}

void CVirtualBaseLayer::Paint(HDC dc)
{
    if (!m_visible || m_rect.right - m_rect.left <= 0 || m_rect.bottom - m_rect.top <= 0)
        return;
    if (!m_viewportShift) {
        OnDraw(dc);
        return;
    }
    POINT previous {};
    // The old origin is kept and put back, so shifts by callers survive.
    OffsetViewportOrgEx(dc, m_rect.left, m_rect.top, &previous);
    OnDraw(dc);
    SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

int CVirtualBaseLayer::GetOrigin(POINT* point)
{
    if (point)
        *point = { 0, 0 };
    return 1;
}

void CVirtualBaseLayer::SetHostWindow(HWND window)
{
    if (!window)
        OnHostWindowLost();
    m_host = window;
}

} // namespace viewer
