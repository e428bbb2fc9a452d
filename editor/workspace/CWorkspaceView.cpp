// The canvas's view: placement of the image in the client area, zoom, scrolling, composing
// the layers into the back buffer, and what mouse and keyboard input do to them.

#include "workspace/CWorkspace.h"
#include "workspace/CanvasColours.h"

#include "winuser.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr int kFitMargin = 10;
constexpr int kMaxCoordinate = 32767;
constexpr int kLineStep = 20;

// Where the image starts along one axis of the client area: centred when it is smaller, else at 0,
// then moved back by the scroll. Client 800 and scaled 600 give 100; scaled 1000 with scroll 150
// gives -150.
int OriginFor(int client, int scaled, int scroll)
{
    return std::max((client - scaled) / 2, 0) - scroll;
}

} // namespace

// Rounds up so that a partly covered pixel still counts: 100 image pixels at 1/3 take 34 on
// screen.
SIZE CWorkspace::ImageToScreenSize(SIZE s) const
{
    return { LONG(std::ceil(double(s.cx) * m_scale.Numerator() / m_scale.Denominator())),
        LONG(std::ceil(double(s.cy) * m_scale.Numerator() / m_scale.Denominator())) };
}

SIZE CWorkspace::ScreenToImageSize(SIZE s) const
{
    if (m_scale.Numerator() == 0)
        return s;
    return { LONG(std::ceil(double(s.cx) * m_scale.Denominator() / m_scale.Numerator())),
        LONG(std::ceil(double(s.cy) * m_scale.Denominator() / m_scale.Numerator())) };
}

SIZE CWorkspace::GetImageSize() const
{
    // Without layers the size is worked back from m_scaled, the scaled size RenderLayers last
    // recorded; with layers the first one sets it for the whole canvas.
    if (m_layers.empty())
        return m_scale.UnscaleSize(m_scaled);
    return m_layers.front() ? m_layers.front()->GetSize() : SIZE {};
}

SIZE CWorkspace::GetScaledImageSize() const
{
    if (m_layers.empty())
        return m_scaled;
    return m_scale.ScaleSize(m_layers.front() ? m_layers.front()->GetSize() : SIZE {});
}

POINT CWorkspace::GetImageOrigin() const
{
    const SIZE scaled = GetScaledImageSize();
    return { OriginFor(m_client.cx, scaled.cx, m_scroll.x), OriginFor(m_client.cy, scaled.cy, m_scroll.y) };
}

void CWorkspace::SetClientSize(int width, int height)
{
    if (width <= 0 && height <= 0)
        return;
    if (m_fitMode == kFitWindow) {
        m_client = { width, height };
        FitToWindow();
        return;
    }
    // Taken while the old size still applies, so the same image point returns to the middle after
    // the resize, as far as the scroll limits allow.
    const POINT centre = GetVisibleCenter();
    m_client = { width, height };
    RecreateCanvas();
    ScrollToCenter(centre, true);
}

// The cap follows the client size, not the image: a 1000 by 800 client allows min(32.767, 40.96) =
// 32.767.
CScaleFactor CWorkspace::GetMaxScale() const
{
    if (m_client.cx <= 0 || m_client.cy <= 0)
        return CScaleFactor::Maximum();
    return CScaleFactor::FromDecimal(
        std::min(double(kMaxCoordinate) / m_client.cx, double(kMaxCoordinate) / m_client.cy));
}

void CWorkspace::SetScale(const CScaleFactor& ratio)
{
    // Never below the smallest step, never so large that a coordinate overflows.
    CScaleFactor r = CScaleFactor::Min(ratio, GetMaxScale());
    if (r.Less(CScaleFactor::Minimum()))
        r = CScaleFactor::Minimum();
    // Only staying at 1:1 skips the scroll step; the zoom notification goes out in every case.
    const bool unchanged = r.Equals(m_scale) && m_scale.Equals(CScaleFactor());
    if (!unchanged) {
        m_scale = r;
        // m_scale is already the new ratio here. Callers that must hold the old centre read it
        // before SetScale and scroll to it afterwards, which also refreshes the bars left alone
        // here.
        const POINT centre = GetVisibleCenter();
        ScrollToCenter(centre, false);
    }
    NotifyZoomChanged();
}

int CWorkspace::SetFitMode(int mode)
{
    const int previous = m_fitMode;
    if (mode == m_fitMode)
        return previous;
    // Stored before the switch because ZoomActualSize calls back into SetFitMode; the nested call
    // then finds the mode equal and returns instead of recursing.
    m_fitMode = mode;
    switch (mode) {
    case kFitWindow: FitToWindow(); break;
    case kFitWidth:
    case kFitHeight: FitWidthOrHeight(mode); break;
    case kActualSize: ZoomActualSize(); break;
    default: break;
    }
    return previous;
}

void CWorkspace::FitToWindow()
{
    const POINT centre = GetVisibleCenter();
    const SIZE image = GetImageSize();
    const int w = m_client.cx - 2 * kFitMargin, h = m_client.cy - 2 * kFitMargin;
    CScaleFactor ratio = MakeFitScaleFactor(w - 1, image.cx, h - 1, image.cy, CScaleFactor::Minimum());
    SetScale(CScaleFactor::Min(ratio, CScaleFactor()));
    ScrollToCenter(centre, true);
}

void CWorkspace::FitWidthOrHeight(int mode)
{
    if (mode != kFitWidth && mode != kFitHeight)
        return;
    const POINT centre = GetVisibleCenter();
    const SIZE image = GetImageSize();
    const int w = m_client.cx - 2 * kFitMargin, h = m_client.cy - 2 * kFitMargin;
    // Passing the same axis in both pairs keeps the other one from limiting the ratio. There is no
    // 1:1 cap as in FitToWindow, so a small photo is enlarged and the other axis may need
    // scrolling.
    const CScaleFactor ratio = mode == kFitHeight ? MakeFitScaleFactor(h - 1, image.cy, h - 1, image.cy, CScaleFactor::Minimum())
                                                  : MakeFitScaleFactor(w - 1, image.cx, w - 1, image.cx, CScaleFactor::Minimum());
    SetScale(ratio);
    ScrollToCenter(centre, true);
}

void CWorkspace::ZoomActualSize()
{
    // Read first, since both SetFitMode and SetScale can move the scroll position.
    const POINT centre = GetVisibleCenter();
    SetFitMode(kActualSize);
    SetScale(CScaleFactor());
    ScrollToCenter(centre, true);
}

void CWorkspace::ZoomIn()
{
    const POINT centre = GetVisibleCenter();
    SetFitMode(kFreeZoom);
    SetScale(m_scale.NextStepUp());
    ScrollToCenter(centre, true);
}

void CWorkspace::ZoomOut()
{
    const POINT centre = GetVisibleCenter();
    SetFitMode(kFreeZoom);
    SetScale(m_scale.NextStepDown());
    ScrollToCenter(centre, true);
}

void CWorkspace::SetZoom(double ratio)
{
    const POINT centre = GetVisibleCenter();
    SetFitMode(ratio == 1.0 ? kActualSize : kFreeZoom);
    SetScale(CScaleFactor::FromDecimal(ratio));
    ScrollToCenter(centre, true);
}

void CWorkspace::ScrollToCenter(POINT imagePoint, bool updateBars)
{
    // Taking off half the visible area turns a centre into a top-left corner: with 400 by 300
    // visible, (1000, 700) becomes (800, 550). SetScrollPos clamps corners that are out of range.
    const RECT r = GetVisibleImageRect();
    ScrollToImagePoint(
        { imagePoint.x - (r.right - r.left) / 2, imagePoint.y - (r.bottom - r.top) / 2 }, updateBars);
}

void CWorkspace::ScrollToImagePoint(POINT imagePoint, bool updateBars)
{
    SetScrollPos(GetScaledImageSize(), ImageToScreenPoint(imagePoint), updateBars);
    if (updateBars) {
        RecreateCanvas();
        SetModified(true);
    }
}

void CWorkspace::SetScrollPos(SIZE scaledSize, POINT position, bool updateBars)
{
    // The upper limit comes first and the floor of 0 last, because an image smaller than the
    // client gives a negative limit. In client 800, scaled 1000 turns position 350 into 200, and
    // scaled 600 turns any position into 0.
    if (scaledSize.cx < m_client.cx + position.x)
        position.x = scaledSize.cx - m_client.cx;
    if (scaledSize.cy < m_client.cy + position.y)
        position.y = scaledSize.cy - m_client.cy;
    m_scroll = { std::max<LONG>(position.x, 0), std::max<LONG>(position.y, 0) };
    if (updateBars) {
        // A page of client + 1 makes nMax - nPage + 1 the largest scroll position, as OnScroll
        // expects: 1000 - 801 + 1 = 200 for scaled 1000 in client 800.
        m_hbar = { 0, scaledSize.cx, m_client.cx + 1, m_scroll.x };
        m_vbar = { 0, scaledSize.cy, m_client.cy + 1, m_scroll.y };
    }
}

// Clamps m_scroll again and brings the bars in line; OnScroll and OnMouseMove write m_scroll
// unchecked and depend on this call next.
void CWorkspace::UpdateScrollBars()
{
    SetScrollPos(GetScaledImageSize(), m_scroll, true);
}

RECT CWorkspace::GetVisibleImageRect()
{
    if (m_client.cx <= 1 && m_client.cy <= 1)
        return {};
    const POINT origin = GetImageOrigin();
    const SIZE scaled = GetScaledImageSize();
    RECT v = Intersection({ origin.x, origin.y, origin.x + scaled.cx, origin.y + scaled.cy },
        { 0, 0, m_client.cx, m_client.cy });
    if (v.right <= v.left)
        return {};
    m_visible = ScreenToImageRect({ v.left - origin.x, v.top - origin.y, v.right - origin.x, v.bottom - origin.y });
    return m_visible;
}

POINT CWorkspace::GetVisibleCenter()
{
    const RECT r = GetVisibleImageRect();
    return { r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2 };
}

RECT CWorkspace::ClientToImageRect(const RECT& client) const
{
    const POINT scroll = GetScrollOffset();
    // A centred image has a positive origin, which is taken off: origin 100 and scroll 0 turn
    // client x 150 into 50. A scrolled one has a negative origin, counted as 0, and the scroll is
    // added instead.
    const LONG dx = scroll.x - std::max<LONG>(m_origin.x, 0), dy = scroll.y - std::max<LONG>(m_origin.y, 0);
    return ScreenToImageRect({ client.left + dx, client.top + dy, client.right + dx, client.bottom + dy });
}

// Measured from the scaled image's corner, with no origin or scroll added. At 1/2, {3, 3, 6, 6}
// gives corner (1, 1) and size 2 by 2, so {1, 1, 3, 3}.
RECT CWorkspace::ImageToScreenRect(const RECT& r) const
{
    const POINT p = ImageToScreenPoint({ r.left, r.top });
    const SIZE s = ImageToScreenSize({ r.right - r.left, r.bottom - r.top });
    return { p.x, p.y, p.x + s.cx, p.y + s.cy };
}

RECT CWorkspace::ScreenToImageRect(const RECT& r) const
{
    const POINT p = ScreenToImagePoint({ r.left, r.top });
    const SIZE s = ScreenToImageSize({ r.right - r.left, r.bottom - r.top });
    return { p.x, p.y, p.x + s.cx, p.y + s.cy };
}

namespace {

// The ratio as a float factor one way or the other; an unset ratio leaves the values.
Gdiplus::REAL Factor(const CScaleFactor& scale, bool toScreen)
{
    if (scale.Numerator() == 0 || scale.Denominator() == 0)
        return 1;
    return toScreen ? Gdiplus::REAL(double(scale.Numerator()) / scale.Denominator())
                    : Gdiplus::REAL(double(scale.Denominator()) / scale.Numerator());
}

} // namespace

// Like the float conversions below, this only multiplies, without rounding, origin or scroll: at
// 1/2, (3, 5) becomes (1.5, 2.5).
Gdiplus::PointF CWorkspace::ImageToScreenPointF(const Gdiplus::PointF& p) const
{
    const Gdiplus::REAL f = Factor(m_scale, true);
    return { p.X * f, p.Y * f };
}

Gdiplus::PointF CWorkspace::ScreenToImagePointF(const Gdiplus::PointF& p) const
{
    const Gdiplus::REAL f = Factor(m_scale, false);
    return { p.X * f, p.Y * f };
}

Gdiplus::SizeF CWorkspace::ImageToScreenSizeF(const Gdiplus::SizeF& s) const
{
    const Gdiplus::REAL f = Factor(m_scale, true);
    return { s.Width * f, s.Height * f };
}

Gdiplus::SizeF CWorkspace::ScreenToImageSizeF(const Gdiplus::SizeF& s) const
{
    const Gdiplus::REAL f = Factor(m_scale, false);
    return { s.Width * f, s.Height * f };
}

Gdiplus::RectF CWorkspace::ImageToScreenRectF(const Gdiplus::RectF& r) const
{
    const Gdiplus::REAL f = Factor(m_scale, true);
    return { r.X * f, r.Y * f, r.Width * f, r.Height * f };
}

Gdiplus::RectF CWorkspace::ScreenToImageRectF(const Gdiplus::RectF& r) const
{
    const Gdiplus::REAL f = Factor(m_scale, false);
    return { r.X * f, r.Y * f, r.Width * f, r.Height * f };
}

POINT CWorkspace::GetScrollOffset() const
{
    return { std::max<LONG>(m_scroll.x, 0), std::max<LONG>(m_scroll.y, 0) };
}

RECT CWorkspace::GetScrolledClientRect() const
{
    return { m_scroll.x, m_scroll.y, m_scroll.x + m_client.cx, m_scroll.y + m_client.cy };
}

POINT CWorkspace::GetVisibleTopLeft()
{
    const RECT r = GetVisibleImageRect();
    return { r.left, r.top };
}

POINT CWorkspace::CursorImagePoint(POINT client) const
{
    // m_origin, set by the last RenderLayers call, already contains the scroll, so the scroll is
    // not added again.
    return ScreenToImagePoint({ client.x - m_origin.x, client.y - m_origin.y });
}

void CWorkspace::RecreateCanvas()
{
    if (m_client.cx <= 0 || m_client.cy <= 0)
        return;
    if (!m_backBuffer || m_backBuffer->GetWidth() != m_client.cx || m_backBuffer->GetHeight() != m_client.cy)
        m_backBuffer = std::make_unique<CSurface>(m_client.cx, m_client.cy);
    m_recompose = true;
}

void CWorkspace::RenderLayers(CSurface& backBuffer)
{
    if (m_layers.empty() || !m_layers.front())
        return;
    const SIZE scaled = m_scale.ScaleSize(m_layers.front()->GetSize());
    // Kept for DrawFrameLines, CursorImagePoint and ClientToImageRect, which work from the
    // placement drawn here.
    m_origin = { OriginFor(backBuffer.GetWidth(), scaled.cx, m_scroll.x),
        OriginFor(backBuffer.GetHeight(), scaled.cy, m_scroll.y) };
    m_scaled = scaled;
    const RECT image { m_origin.x, m_origin.y, m_origin.x + scaled.cx, m_origin.y + scaled.cy };
    backBuffer.DrawCheckerboard(image);
    // Only the visible part is drawn. At 1/2 with scaled width 1000, client 800 and scroll 100,
    // the image spans -100 to 900, the destination 0 to 800 and the source 200 to 1800.
    const RECT destination = Intersection(image, backBuffer.GetRect());
    const POINT sourceTopLeft = ScreenToImagePoint(GetScrollOffset());
    const SIZE sourceSize
        = ScreenToImageSize({ destination.right - destination.left, destination.bottom - destination.top });
    const RECT source { sourceTopLeft.x, sourceTopLeft.y, sourceTopLeft.x + sourceSize.cx,
        sourceTopLeft.y + sourceSize.cy };
    for (size_t i = 0; i < m_layers.size(); ++i) {
        const auto& layer = m_layers[i];
        if (!layer || !layer->IsVisible())
            continue;
        if (m_previewPicture && int(i) == m_currentIndex) {
            // The picture stands for the whole layer at its own (smaller) size.
            const SIZE full = layer->GetSize(), small = m_previewPicture->GetSize();
            // Maps a layer coordinate to the preview's size, rounding left and top down and right
            // and bottom up so the whole source area is covered. From 2000 to 500, 201 gives 50
            // and 1803 gives 451. The 64-bit product avoids overflow on large images.
            auto along = [](LONG v, LONG from, LONG to, bool up) {
                const int64_t n = int64_t(v) * to;
                return LONG(up ? (n + from - 1) / from : n / from);
            };
            const RECT picture { along(source.left, full.cx, small.cx, false),
                along(source.top, full.cy, small.cy, false), along(source.right, full.cx, small.cx, true),
                along(source.bottom, full.cy, small.cy, true) };
            backBuffer.StretchBlendRegion(*m_previewPicture, picture, destination);
        } else {
            layer->DrawInto(backBuffer, destination, source);
        }
    }
}

void CWorkspace::DrawFrameLines(CSurface& backBuffer)
{
    auto put = [&](LONG x, LONG y) {
        if (uint32_t* p = (y >= 0 && y < backBuffer.GetHeight()) ? backBuffer.GetPixelChecked(x, y) : nullptr)
            *p = kImageFrame;
    };
    // The lines lie one pixel outside the image and appear per axis only where background shows
    // beside it. They need the m_origin and m_scaled that RenderLayers has just set.
    if (m_scroll.x == 0 && m_origin.x > 0)
        for (LONG y = m_origin.y - 1; y <= m_origin.y + m_scaled.cy; ++y) {
            put(m_origin.x - 1, y);
            put(m_origin.x + m_scaled.cx, y);
        }
    if (m_scroll.y == 0 && m_origin.y > 0)
        for (LONG x = m_origin.x - 1; x <= m_origin.x + m_scaled.cx; ++x) {
            put(x, m_origin.y - 1);
            put(x, m_origin.y + m_scaled.cy);
        }
}

CSurface* CWorkspace::Compose()
{
    RecreateCanvas();
    if (!m_backBuffer || m_backBuffer->IsEmpty())
        return nullptr;
    // While m_progress is anything but -1, nothing is redrawn and the buffer is returned as it is.
    if (m_progress == -1 && m_recompose) {
        m_backBuffer->Fill(kCanvasBackground);
        RenderLayers(*m_backBuffer);
        DrawFrameLines(*m_backBuffer);
    }
    m_recompose = true;
    return m_backBuffer.get();
}

void CWorkspace::OnScroll(bool vertical, int request, int thumbPosition)
{
    const ScrollBar& bar = vertical ? m_vbar : m_hbar;
    int pos = bar.nPos;
    switch (request) {
    case SB_LINEUP: pos = std::max(bar.nMin, bar.nPos - kLineStep); break;
    case SB_LINEDOWN: pos = std::min(bar.nPos + kLineStep, bar.nMax - bar.nPage + 1); break;
    case SB_PAGEUP: pos = std::max(bar.nMin, bar.nPos - bar.nPage); break;
    case SB_PAGEDOWN: pos = std::min(bar.nPos + bar.nPage, bar.nMax - bar.nPage + 1); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = thumbPosition & 0xFFFF; break;
    case SB_TOP: pos = 0; break;
    // nMax lies beyond the last valid position; UpdateScrollBars clamps it, for example from 1000
    // to 200 with client 800.
    case SB_BOTTOM: pos = bar.nMax; break;
    default: break;
    }
    (vertical ? m_scroll.y : m_scroll.x) = pos;
    UpdateScrollBars();
    SetModified(true);
}

bool CWorkspace::OnKeyDown(UINT key)
{
    // nPage is client + 1, so this holds when the scaled image is wider than the client.
    const bool canScrollAcross = m_hbar.nPage <= m_hbar.nMax;
    switch (key) {
    case VK_PRIOR: OnScroll(true, SB_PAGEUP, 0); return true;
    case VK_NEXT: OnScroll(true, SB_PAGEDOWN, 0); return true;
    case VK_END:
        // The first argument is the vertical flag: End goes to the right edge first and, once
        // there or when nothing can scroll across, to the bottom. Home does the same with left and
        // top.
        OnScroll(!(canScrollAcross && m_hbar.nPos + m_hbar.nPage <= m_hbar.nMax), SB_BOTTOM, 0);
        return true;
    case VK_HOME: OnScroll(!(canScrollAcross && m_hbar.nPos != m_hbar.nMin), SB_TOP, 0); return true;
    case VK_LEFT: OnScroll(false, SB_LINEUP, 0); return true;
    case VK_UP: OnScroll(true, SB_LINEUP, 0); return true;
    case VK_RIGHT: OnScroll(false, SB_LINEDOWN, 0); return true;
    case VK_DOWN: OnScroll(true, SB_LINEDOWN, 0); return true;
    case VK_MULTIPLY: FitToWindow(); return true;
    case VK_ADD: ZoomIn(); return true;
    case VK_SUBTRACT: ZoomOut(); return true;
    case VK_DIVIDE: ZoomActualSize(); return true;
    default: return false;
    }
}

// Each message is one zoom step or one page, whatever the size of delta; a delta of 0 counts as
// down.
void CWorkspace::OnMouseWheel(int delta, bool control)
{
    if (control)
        delta < 1 ? ZoomOut() : ZoomIn();
    else
        OnScroll(true, delta < 1 ? SB_PAGEDOWN : SB_PAGEUP, 0);
}

void CWorkspace::OnLButtonDown(POINT client)
{
    m_panning = true;
    m_lastMouse = client;
}

void CWorkspace::OnMouseMove(POINT client, bool leftButton)
{
    if (!m_panning)
        return;
    // The button may be released where no button-up message reaches the canvas, so a move without
    // it ends the pan.
    if (!leftButton) {
        OnLButtonUp();
        return;
    }
    // Moving the mouse right by 30 lowers the scroll by 30, so the image follows the cursor.
    m_scroll.x -= client.x - m_lastMouse.x;
    m_scroll.y -= client.y - m_lastMouse.y;
    m_lastMouse = client;
    UpdateScrollBars();
    SetModified(true);
}

void CWorkspace::OnLButtonUp()
{
    m_panning = false;
    m_lastMouse = { -1, -1 };
}

void CWorkspace::OnLButtonDblClk(bool control)
{
    if (m_layoutMode)
        return;
    control ? ZoomOut() : ZoomIn();
}

} // namespace editor
