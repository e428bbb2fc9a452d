/*
 * Implements the base overlay control: a tree of layers whose rectangles are relative to their
 * parent, blended into 32-bit pixels and fed with mouse input. Painting goes through Draw, which
 * either blends this control over its owner or composes it with its children in m_surface first;
 * RedrawNow uses the former to update the window at once. Mouse handlers offer input to the
 * children first, and only a control without a parent can be dragged. Notifications climb through
 * HandleChildEvent or are posted to the host window. Attach must come first, since it supplies the
 * frame that capture, hover and redrawing depend on.
 */
#include "imageview/overlay/CZPBitmapWindow.h"

#include "core/frame/CVirtualFrame.h"
#include "atlimage.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>
#include <cstring>

namespace viewer {

// Gives direct access to the bitmap's memory without copying, so the result is valid only as long
// as that bitmap lives. Device-dependent bitmaps have no bmBits and yield an empty buffer, as do
// depths other than 32 bits. The stride is counted in pixels, hence the division by 4.
overlay::PixelBuffer PixelsOfDC(HDC dc)
{
    if (!dc)
        return {};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP info {};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != int(sizeof info) || !info.bmBits || info.bmBitsPixel != 32)
        return {};
    return { static_cast<DWORD*>(info.bmBits), int(info.bmWidth), std::abs(int(info.bmHeight)),
        int(info.bmWidthBytes / 4) };
}

CZPBitmapWindow::CZPBitmapWindow(IVirtualBaseLayer* owner)
    : IVirtualBaseLayer(owner)
{
}

CZPBitmapWindow::~CZPBitmapWindow() = default;

// Children are detached and then destroyed here, so a derived class that keeps raw pointers to
// them must drop those before calling this.
void CZPBitmapWindow::OnDetach()
{
    for (auto& child : m_children)
        child->OnDetach();
    m_children.clear();
    ReleaseImage();
}

void CZPBitmapWindow::AddChild(std::unique_ptr<CZPBitmapWindow> child)
{
    if (child)
        m_children.push_back(std::move(child));
}

// Takes edges, not sizes, relative to the parent's corner. A child is made immovable so that a
// drag can only start on the top control.
int CZPBitmapWindow::Attach(
    CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int left, int top, int right, int bottom)
{
    m_frame = frame;
    m_parentControl = parent;
    SetParentLayer(parent);
    m_id = id;
    SetRect(left, top, right, bottom);
    if (parent)
        m_movable = 0;
    return 1;
}

void CZPBitmapWindow::GetRect(RECT* rect)
{
    if (rect)
        *rect = m_rect;
}

void CZPBitmapWindow::GetClientRect(RECT* rect) const
{
    if (rect)
        *rect = { 0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top };
}

// Adds the corner of every ancestor to the own rectangle: a child at (10, 5) in a parent at (100,
// 50) starts at (110, 55) in the host window.
void CZPBitmapWindow::GetFrameRect(RECT* rect)
{
    if (!rect)
        return;
    *rect = m_rect;
    for (CZPBitmapWindow* p = m_parentControl; p; p = p->m_parentControl)
        OffsetRect(rect, p->m_rect.left, p->m_rect.top);
}

HWND CZPBitmapWindow::GetHostWindow()
{
    return m_frame ? m_frame->GetWindow() : nullptr;
}

int CZPBitmapWindow::GetOrigin(POINT* point)
{
    if (point)
        *point = { 0, 0 };
    return 1;
}

int CZPBitmapWindow::HitTest(int x, int y)
{
    return PtInLayer(x, y);
}

int CZPBitmapWindow::PtInLayer(int x, int y)
{
    RECT r {};
    GetFrameRect(&r);
    // PtInRect leaves out the right and bottom edges, so neighbours that share an edge never both
    // claim a point.
    return PtInRect(&r, POINT { x, y }) ? 1 : 0;
}

void CZPBitmapWindow::SetEnabled(int value)
{
    m_enabled = value;
    for (auto& child : m_children)
        child->SetEnabled(value);
}

void CZPBitmapWindow::SetVisible(int value)
{
    m_visible = value;
    for (auto& child : m_children)
        child->SetVisible(value);
}

// Opacity also drives visibility: zero or less hides the control and its children, and a positive
// value shows a hidden one again. The new value is stored before SetVisible runs, so an override
// of that can rely on m_opacity.
void CZPBitmapWindow::SetOpacity(int value)
{
    m_opacity = value;
    for (auto& child : m_children)
        child->SetOpacity(value);
    if (value <= 0)
        SetVisible(0);
    else if (!m_visible)
        SetVisible(1);
}

// A nonzero flag makes BlendSelf fill with the tint, zero makes it use the picture; m_state is set
// to the opposite.
void CZPBitmapWindow::SetColourMode(int flag)
{
    m_colourMode = flag;
    m_state = flag ? 0 : 1;
}

void CZPBitmapWindow::SetTintColour(COLORREF colour)
{
    m_tint = colour;
    m_colourMode = 1;
    m_state = 0;
}

// Children keep their rectangles, which are relative to this one, and so move along with it.
void CZPBitmapWindow::Move(int x, int y, int width, int height, int redraw)
{
    m_rect = { x, y, x + width, y + height };
    if (redraw && m_frame)
        m_frame->InvalidateWindow();
}

// The rectangle is ignored: with erase set the whole window is invalidated, without it nothing
// happens.
void CZPBitmapWindow::Invalidate(const RECT*, int erase)
{
    if (erase && m_frame)
        m_frame->InvalidateWindow();
}

// Copies the pixels into a tightly packed buffer, so the picture need not outlive the call. A
// refused picture leaves the present one in place.
int CZPBitmapWindow::SetImage(const ATL::CImage* picture)
{
    if (!picture || picture->IsNull() || (picture->GetBPP() != 24 && picture->GetBPP() != 32))
        return 0;
    OverlayImage image;
    image.width = picture->GetWidth();
    image.height = picture->GetHeight();
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    const auto* bits = static_cast<const BYTE*>(picture->GetBits());
    for (int y = 0; y < image.height; ++y) {
        // The pitch is negative for a bottom-up bitmap, whose GetBits points at the top row, so
        // the offset has to be signed.
        const BYTE* row = bits + ptrdiff_t(y) * picture->GetPitch();
        DWORD* out = image.pixels.data() + size_t(y) * size_t(image.width);
        for (int x = 0; x < image.width; ++x) {
            if (picture->GetBPP() == 32) {
                std::memcpy(&out[x], row + x * 4, 4);
            } else {
                const BYTE* p = row + x * 3;
                // 24-bit rows hold blue, green, red and no alpha; the bytes 10, 20, 30 (hex)
                // become the opaque pixel FF302010.
                out[x] = 0xFF000000u | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
            }
        }
    }
    m_image = std::move(image);
    m_colourMode = 0;
    SetState(1);
    return 1;
}

void CZPBitmapWindow::ReleaseImage()
{
    m_image = {};
}

// Reads the cursor's present position, not the one in the mouse message; the handlers hit-test
// with this. Without a frame window the result stays in screen coordinates.
POINT CZPBitmapWindow::CursorInClient() const
{
    POINT p {};
    GetCursorPos(&p);
    if (m_frame && m_frame->GetWindow())
        ScreenToClient(m_frame->GetWindow(), &p);
    return p;
}

bool CZPBitmapWindow::CursorInside() const
{
    const POINT p = CursorInClient();
    return const_cast<CZPBitmapWindow*>(this)->PtInLayer(p.x, p.y) != 0;
}

bool CZPBitmapWindow::IsHoverLayer() const
{
    return m_frame && m_frame->GetHoverLayer() == this;
}

bool CZPBitmapWindow::IsCaptureLayer() const
{
    return m_frame && m_frame->GetCaptureLayer() == this;
}

// A parent gets the event synchronously, inside the child's handler, whereas the host window gets
// it later from its message queue.
void CZPBitmapWindow::Notify(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_parentControl)
        m_parentControl->HandleChildEvent(message, wParam, lParam);
    else if (HWND window = GetHostWindow())
        PostMessageW(window, message, wParam, lParam);
}

// Events from children end here unless a derived class overrides this.
void CZPBitmapWindow::HandleChildEvent(UINT, WPARAM, LPARAM)
{
}

// Draws only the overlap of the two rectangles and shifts the source by what was cut off. For a
// control at x 100 to 140 and an area from x 110 to 200, 30 columns are drawn, starting 10 pixels
// into the current state frame.
void CZPBitmapWindow::BlendSelf(overlay::PixelBuffer target, const RECT& at, const RECT& area)
{
    RECT clip {};
    if (!IntersectRect(&clip, &at, &area))
        return;
    const int w = clip.right - clip.left;
    const int h = clip.bottom - clip.top;
    if (!m_colourMode && m_image.width > 0) {
        const int sx = GetImageOffset() + (clip.left - at.left);
        const int sy = clip.top - at.top;
        // The state frame ends where the control does: never blend the next frame in.
        overlay::PixelBlendOpacity(target, clip.left, clip.top, m_image.Buffer(), sx, sy, w, h, m_opacity);
    } else if (m_colourMode) {
        overlay::PixelTint(target, clip.left, clip.top, w, h, m_tint, m_opacity);
    }
}

// With `enable` set, the owner draws first and this control's own picture is then blended straight
// into the DC. Without it, the background is copied into m_surface, the control and its children
// are blended over that, and the result is copied back in one step.
void CZPBitmapWindow::Draw(IDrawDecoration* source, HDC dc, int left, int top, int right, int bottom, int enable)
{
    if (enable) {
        if (IVirtualBaseLayer* owner = GetOwner())
            owner->Draw(source, dc, left, top, right, bottom, enable);
        if (!m_visible)
            return;
        const overlay::PixelBuffer target = PixelsOfDC(dc);
        if (!target.pixels)
            return;
        RECT at = PaintRect();
        RECT area { left, top, right, bottom };
        if (source == this) {
            // The target begins at the control's corner.
            OffsetRect(&area, -at.left, -at.top);
            OffsetRect(&at, -at.left, -at.top);
        }
        BlendSelf(target, at, area);
        return;
    }
    if (!m_visible)
        return;
    const overlay::PixelBuffer target = PixelsOfDC(dc);
    const RECT at { left, top, right, bottom };
    const int w = right - left;
    const int h = bottom - top;
    const RECT bounds { 0, 0, target.width, target.height };
    RECT meet {};
    if (!target.pixels || w < 1 || h < 1 || !IntersectRect(&meet, &at, &bounds))
        return;
    // The surface is kept between paints and recreated only when the size changes.
    if (m_surface.Width() != w || m_surface.Height() != h)
        m_surface.Create(dc, w, h);
    const overlay::PixelBuffer surface = PixelsOfDC(m_surface.GetDC());
    if (!surface.pixels)
        return;
    overlay::PixelCopy(surface, 0, 0, { target.pixels, target.width, target.height, target.stride }, left, top, w, h);
    const RECT own { 0, 0, w, h };
    BlendSelf(surface, own, own);
    for (auto& child : m_children) {
        // m_surface starts at this control's corner, so a child's parent-relative rectangle is
        // already right here; its frame rectangle would add the offset twice.
        RECT r {};
        child->GetRect(&r);
        child->Draw(child.get(), m_surface.GetDC(), r.left, r.top, r.right, r.bottom, 0);
    }
    overlay::PixelCopy(
        target, left, top, { surface.pixels, surface.width, surface.height, surface.stride }, 0, 0, w, h);
}

void CZPBitmapWindow::PaintSelf(HDC dc)
{
    Draw(this, dc, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, 0);
}

RECT CZPBitmapWindow::PaintRect()
{
    RECT r {};
    GetFrameRect(&r);
    return r;
}

void CZPBitmapWindow::BlendInto(DWORD* pixels, int width, int height)
{
    RECT at {};
    GetFrameRect(&at);
    BlendSelf({ pixels, width, height, width }, at, at);
}

// Shows a state change at once instead of waiting for a paint message. It does nothing while the
// control is hidden or below full opacity; callers have stored their new state by then, so a later
// paint picks it up.
void CZPBitmapWindow::RedrawNow()
{
    if (m_opacity != overlay::kFullOpacity || !m_frame || !m_visible)
        return;
    HWND window = m_frame->GetWindow();
    const int w = GetWidth();
    const int h = GetHeight();
    if (!window || w < 1 || h < 1)
        return;
    if (m_surface.Width() != w || m_surface.Height() != h)
        m_surface.Create(nullptr, w, h);
    const overlay::PixelBuffer surface = PixelsOfDC(m_surface.GetDC());
    if (!surface.pixels)
        return;
    const RECT at = PaintRect();
    // What the page shows under the control, then the control over it.
    const DibSurface& page = m_frame->Surface();
    overlay::PixelCopy(
        surface, 0, 0, { page.Pixels(), page.Width(), page.Height(), page.Width() }, at.left, at.top, w, h);
    // Passing itself as the source tells Draw that the surface begins at the control's corner, not
    // at the window's.
    Draw(this, m_surface.GetDC(), at.left, at.top, at.right, at.bottom, 1);
    if (HDC windowDC = ::GetDC(window)) {
        m_surface.BlitTo(windowDC, at.left, at.top, w, h);
        ::ReleaseDC(window, windowDC);
    }
}

int CZPBitmapWindow::OnSetCursor(WPARAM wParam, int hitCode, int mouseMessage)
{
    for (auto& child : m_children) {
        if (int answer = child->OnSetCursor(wParam, hitCode, mouseMessage))
            return answer;
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    return 1;
}

// A visible child under the cursor gets the press first. Otherwise a top control that is movable
// starts a drag and takes the capture, so that moves keep arriving when the cursor runs ahead of
// it.
int CZPBitmapWindow::OnLButtonDown(UINT flags, int x, int y)
{
    for (auto& child : m_children) {
        const POINT p = CursorInClient();
        if (child->IsVisible() && child->HitTest(p.x, p.y) && child->OnLButtonDown(flags, x, y))
            return 1;
    }
    if (m_parentControl || !m_movable || !m_frame)
        return 0;
    const POINT p = CursorInClient();
    // A hit code other than 1 marks a part of the control that has a use of its own.
    if (HitTest(p.x, p.y) != 1)
        return 0;
    RECT at {};
    GetFrameRect(&at);
    // Remembers where the control was grabbed: pressed at (130, 70) with the corner at (100, 50)
    // gives (30, 20), and a move to (150, 90) then puts the corner at (120, 70).
    m_dragOffset = { p.x - at.left, p.y - at.top };
    m_frame->SetCaptureLayer(this);
    m_dragging = 1;
    return 1;
}

int CZPBitmapWindow::OnMouseMove(UINT flags, int x, int y)
{
    for (auto& child : m_children) {
        if (child->OnMouseMove(flags, x, y))
            return 1;
    }
    // The button test keeps a control from following the cursor once the button is up.
    if (m_dragging && (flags & MK_LBUTTON)) {
        const POINT p = CursorInClient();
        Move(p.x - m_dragOffset.x, p.y - m_dragOffset.y, GetWidth(), GetHeight(), 1);
        return 1;
    }
    return 0;
}

int CZPBitmapWindow::OnLButtonUp(UINT flags, int x, int y)
{
    // With no drag under way the release belongs to the children, such as a button waiting for its
    // click.
    if (m_parentControl || !m_dragging) {
        for (auto& child : m_children) {
            if (child->OnLButtonUp(flags, x, y))
                return 1;
        }
        return 0;
    }
    // A release outside the control leaves it where the last move put it.
    if (CursorInside()) {
        const POINT p = CursorInClient();
        Move(p.x - m_dragOffset.x, p.y - m_dragOffset.y, GetWidth(), GetHeight(), 1);
    }
    m_dragOffset = {};
    if (m_frame) {
        m_frame->ReleaseCaptureLayer();
        m_frame->ClearHoverLayer();
    }
    m_dragging = 0;
    return 1;
}

int CZPBitmapWindow::OnRButtonUp(UINT flags, int x, int y)
{
    for (auto& child : m_children) {
        if (int answer = child->OnRButtonUp(flags, x, y))
            return answer;
    }
    return 0;
}

// Stops at the first child that answers; a button or check box does so only if it was the hover
// layer.
int CZPBitmapWindow::OnMouseLeave()
{
    for (auto& child : m_children) {
        if (int answer = child->OnMouseLeave())
            return answer;
    }
    return 0;
}

int CZPBitmapWindow::OnSize(int width, int height)
{
    for (auto& child : m_children) {
        if (int answer = child->OnSize(width, height))
            return answer;
    }
    return 0;
}

} // namespace viewer
