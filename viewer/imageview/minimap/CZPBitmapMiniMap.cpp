/*
 * Draws the navigator panel and turns mouse input in it into page scrolling. Refresh converts the
 * page's two scroll ranges into a map and a view rectangle; a press or drag moves the view
 * rectangle, and ScrollPageFromView converts it back into positions and pans the page.
 * RebuildThumbnail has the page draw itself at map size, Compose blends the panel over a copy of
 * the background, and Draw reuses that result until the redraw flag or a geometry change asks for
 * a new one. The map and view rectangles are relative to the panel, while m_rect and m_closeRect
 * are in client coordinates.
 */
#include "imageview/minimap/CZPBitmapMiniMap.h"

#include "core/app/CViewerApplication.h"
#include "core/frame/CVirtualFrame.h"
#include "core/control/CViewerControl.h"
#include "common/controls/CZPControlBase.h"
#include "core/commands/ViewerCommandIds.h"
#include "atlimage.h"
#include "common/settings/CZPRegData.h"
#include "gdiplus.h"
#include "imageview/minimap/IMiniMapPage.h"
#include "imageview/overlay/AppSettings.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace viewer {

using namespace common;

namespace {

constexpr char16_t kCloseImage[] = u"/Assets/Images/Main/NaviLayer/btn_layer_close_01.png";
constexpr int kCloseFrames = 4;
constexpr int kCloseMargin = 6;
constexpr int kCloseTop = 7;
constexpr int kPanelAlpha = 229;
constexpr DWORD kPanelFill = 0x00202026; // RGB(32, 32, 38)
constexpr int kFrameAlpha = 7;
constexpr int kThumbnailAlpha = 127;
constexpr COLORREF kViewOutline = RGB(27, 144, 255);
constexpr int kLabelFontPoints = 8;
constexpr int kFitWholePhoto = -2;

// Fills a 1-pixel frame of `r` with `colour` (0xRRGGBB).
void FrameRect(overlay::PixelBuffer b, const RECT& r, DWORD colour)
{
    // Checking each pixel against the buffer clips a rectangle that lies partly outside, such as a
    // view frame at the panel's edge.
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < b.width && y < b.height)
            b.pixels[size_t(y) * size_t(b.stride) + size_t(x)] = colour;
    };
    for (int x = r.left; x < r.right; ++x) {
        put(x, r.top);
        // The right and bottom edges are exclusive, so a rectangle from 0 to 100 has its last line
        // at 99.
        put(x, r.bottom - 1);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        put(r.left, y);
        put(r.right - 1, y);
    }
}

} // namespace

CZPBitmapMiniMap::CZPBitmapMiniMap(IVirtualBaseLayer* owner, IMiniMapPage* page)
    : CZPBitmapWindow(owner)
    , m_page(page)
{
    m_font.Acquire(kLabelFontPoints, FW_NORMAL, 0);
    // Without a usable picture the button size stays 0, which makes m_closeRect empty; PtInRect
    // then never reports a hit on it.
    if (const ATL::CImage* picture = XamlUi::ZipManager::GetInstance()->GetCImage(kCloseImage)) {
        if (m_close.Create(picture, Gdiplus::ImageFormatPNG, kCloseFrames)) {
            m_closeWidth = m_close.GetWidth() / kCloseFrames;
            m_closeHeight = m_close.GetHeight();
        }
    }
}

CZPBitmapMiniMap::~CZPBitmapMiniMap() = default;

void CZPBitmapMiniMap::OnAttach()
{
    // Settings already given through SetSettings are kept.
    if (!m_settings)
        m_settings = AppSettings();
}

int CZPBitmapMiniMap::Attach(
    CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int left, int top, int right, int bottom)
{
    CZPBitmapWindow::Attach(frame, parent, id, left, top, right, bottom);
    PlaceCloseButton();
    return 1;
}

// The rectangle is in client coordinates, so it must be worked out again after each move or
// resize. With the panel's right edge at 300, its top at 50 and a 20 by 20 button, it becomes 274,
// 57, 294, 77.
void CZPBitmapMiniMap::PlaceCloseButton()
{
    RECT r {};
    GetFrameRect(&r);
    m_closeRect = { r.right - m_closeWidth - kCloseMargin, r.top + kCloseTop, r.right - kCloseMargin,
        r.top + kCloseTop + m_closeHeight };
}

POINT CZPBitmapMiniMap::ToMiniMap(POINT client) const
{
    RECT r {};
    const_cast<CZPBitmapMiniMap*>(this)->GetFrameRect(&r);
    return { client.x - r.left, client.y - r.top };
}

void CZPBitmapMiniMap::Move(int x, int y, int width, int height, int redraw)
{
    m_geometryChanged = 1;
    SetRedrawFlag(1);
    // Edges attract the panel only while it holds the mouse capture. Other moves pass 0, which
    // still keeps the panel from running past the host's edges.
    const int snap = IsCaptureLayer() ? kSnapDistance : 0;
    RECT client {};
    if (HWND host = GetHostWindow())
        ::GetClientRect(host, &client);
    const POINT at
        = SnapMiniMapPosition(x, y, width, height, client.right - client.left, client.bottom - client.top, snap);
    m_rect = { at.x, at.y, at.x + width, at.y + height };
    PlaceCloseButton();
    if (redraw && m_frame)
        m_frame->InvalidateWindow();
}

int CZPBitmapMiniMap::OnSize(int, int)
{
    // The whole inner area serves as the map until Refresh fits it to the photo, so there is a
    // usable map even when the page has no scroll range.
    m_geometry.map = MiniMapInnerRect(GetWidth(), GetHeight());
    PlaceCloseButton();
    Refresh();
    return 0;
}

void CZPBitmapMiniMap::SetVisible(int value)
{
    CZPBitmapWindow::SetVisible(value);
    if (m_visible && !(m_settings && m_settings->GetHideMinimapAtPlus())) {
        // Refresh comes first because RebuildThumbnail takes the bitmap size from the map
        // rectangle it computes.
        Refresh();
        RebuildThumbnail(1);
    }
}

int CZPBitmapMiniMap::HitTest(int x, int y)
{
    if (!PtInLayer(x, y))
        return 0;
    const POINT p { x, y };
    const POINT local = ToMiniMap(p);
    // The button is tested with the client point and the map with the panel point; mixing the two
    // would shift the hit areas by the panel's position. The rest of the panel answers 1.
    if (PtInRect(&m_closeRect, p) || PtInRect(&m_geometry.map, local))
        return kHitMap;
    return 1;
}

void CZPBitmapMiniMap::Refresh()
{
    if (!m_page)
        return;
    // Both axes are read into locals first, so a failure on either one leaves the stored pair and
    // the geometry as they were.
    ScrollRange h;
    ScrollRange v;
    if (!m_page->GetScrollRange(0, h) || !m_page->GetScrollRange(1, v))
        return;
    m_h = h;
    m_v = v;
    if (ComputeMiniMapGeometry(GetWidth(), GetHeight(), h, v, m_geometry)) {
        m_geometryChanged = 1;
        SetRedrawFlag(1);
    }
}

void CZPBitmapMiniMap::ScrollPageFromView()
{
    if (!m_page)
        return;
    // The page pans by a distance, not to a position, so its current ranges are read again to get
    // the difference: going from position 120 to 200 pans by 80. The stored ranges must take the
    // new positions before they are written back to the page.
    const POINT to = ScrollPositionsFor(m_geometry, m_h, m_v);
    ScrollRange h;
    ScrollRange v;
    m_page->GetScrollRange(0, h);
    m_page->GetScrollRange(1, v);
    m_h.position = to.x;
    m_v.position = to.y;
    m_page->SetScrollRange(0, m_h);
    m_page->SetScrollRange(1, m_v);
    m_page->PanSelected(to.x - h.position, to.y - v.position);
    SetRedrawFlag(1);
    m_page->Repaint();
}

int CZPBitmapMiniMap::OnLButtonDown(UINT flags, int x, int y)
{
    if (CZPBitmapWindow::OnLButtonDown(flags, x, y))
        return 1;
    const POINT p = ToMiniMap(CursorInClient());
    if (!PtInRect(&m_geometry.map, p))
        return 1;
    // The press centres the view on the pointer, as far as the map's edges allow, and scrolls at
    // once; the capture taken afterwards lets the drag go on outside the panel.
    m_geometry.view = CentreViewOn(m_geometry.view, m_geometry.map, p.x, p.y);
    ScrollPageFromView();
    m_lastDrag = p;
    if (m_frame)
        m_frame->SetCaptureLayer(this);
    m_mapDragging = 1;
    return 1;
}

int CZPBitmapMiniMap::OnMouseMove(UINT flags, int x, int y)
{
    if (CZPBitmapWindow::OnMouseMove(flags, x, y))
        return 1;
    const POINT client = CursorInClient();
    if ((flags & MK_LBUTTON) && m_mapDragging) {
        POINT p = ToMiniMap(client);
        // The pointer may leave the panel during a captured drag, so it is held to the map before
        // the distance is taken.
        p.x = std::clamp<LONG>(p.x, m_geometry.map.left, m_geometry.map.right);
        p.y = std::clamp<LONG>(p.y, m_geometry.map.top, m_geometry.map.bottom);
        if (m_page)
            m_page->SetDragRunning(true);
        m_geometry.view = MoveViewInside(m_geometry.view, m_geometry.map, p.x - m_lastDrag.x, p.y - m_lastDrag.y);
        // The next step is measured from the view's real centre, not from the pointer. If the view
        // is stopped at the right edge with its centre at 90 while the pointer is at 100, moving
        // back to 95 does not move it; it follows again once the pointer passes 90.
        m_lastDrag = { (m_geometry.view.left + m_geometry.view.right) / 2,
            (m_geometry.view.top + m_geometry.view.bottom) / 2 };
        ScrollPageFromView();
        return 1;
    }
    const int over = PtInRect(&m_closeRect, client) ? 1 : 0;
    // Work is done only when the pointer crosses the button's border. An animated page gets no
    // repaint request here, but the redraw flag makes the next Draw pick the other button frame.
    if (over != m_hot) {
        if (over && m_frame)
            m_frame->SetHoverLayer(this);
        m_hot = over;
        SetRedrawFlag(1);
        if (m_page && !m_page->IsAnimated())
            m_page->RepaintRect(m_closeRect);
    }
    return 0;
}

int CZPBitmapMiniMap::OnLButtonUp(UINT flags, int x, int y)
{
    if (CZPBitmapWindow::OnLButtonUp(flags, x, y))
        return 1;
    if (m_frame)
        m_frame->ReleaseCaptureLayer();
    m_lastDrag = {};
    // The drag flag is saved before it is cleared, so the page is told of a drag's end only when
    // the press had started in the map.
    const bool wasDragging = m_mapDragging;
    m_mapDragging = 0;
    if (wasDragging && m_page)
        m_page->SetDragRunning(false);
    const POINT client = CursorInClient();
    if (PtInRect(&m_closeRect, client)) {
        // Closing the map fits the photo and lets go of a locked ratio.
        ControlBaseBroadcast(GetAppViewerControl(), ViewerCommandId::kSetZoom, kFitWholePhoto, 0, 0);
        if (CZPRegData* settings = m_settings ? m_settings : AppSettings()) {
            settings->SetLockShowingPhoto(0, 0);
            settings->SetHowToFitShowingPhoto(1, 1);
        }
    }
    return 1;
}

int CZPBitmapMiniMap::OnMouseLeave()
{
    if (!IsHoverLayer())
        return 0;
    m_frame->ClearHoverLayer();
    m_hot = 0;
    SetDirty(this, 1, 1);
    m_frame->InvalidateWindow();
    return 1;
}

void CZPBitmapMiniMap::SetLabel(const std::u16string& text)
{
    m_label = text;
    SetRedrawFlag(1);
}

void CZPBitmapMiniMap::RebuildThumbnail(int enable)
{
    const int mw = m_geometry.map.right - m_geometry.map.left;
    const int mh = m_geometry.map.bottom - m_geometry.map.top;
    if (!m_visible || !enable || !m_page || mw < 1 || mh < 1)
        return;
    // The photo is drawn at exactly the map's size, so a thumbnail pixel matches one panel pixel
    // and Compose needs no scaling. If the surface cannot be made, the previous thumbnail stays.
    DibSurface drawing;
    if (!drawing.Create(nullptr, mw, mh))
        return;
    m_page->DrawPhotoInto(drawing.GetDC(), 0, 0, mw, mh);
    OverlayImage thumbnail;
    thumbnail.width = mw;
    thumbnail.height = mh;
    thumbnail.pixels.assign(drawing.Pixels(), drawing.Pixels() + size_t(mw) * size_t(mh));
    // GDI drawing commonly leaves the alpha byte at zero, so each pixel is made opaque here.
    for (DWORD& p : thumbnail.pixels)
        p |= 0xFF000000u;
    m_thumbnail = std::move(thumbnail);
    SetRedrawFlag(1);
    if (!m_page->IsAnimated())
        m_page->Repaint();
}

void CZPBitmapMiniMap::PaintSelf(HDC dc)
{
    Draw(this, dc, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom, 0);
}

// Expects m_composed to hold the background already, since the panel is blended over it. Without a
// thumbnail it returns with the background alone, and RebuildThumbnail later sets the redraw flag
// so that the full panel gets drawn.
void CZPBitmapMiniMap::Compose(HDC reference)
{
    const int w = GetWidth();
    const int h = GetHeight();
    // Draw has already made the surface at this size; creating it again at this point would lose
    // the copied background.
    if (m_composed.Width() != w || m_composed.Height() != h)
        m_composed.Create(reference, w, h);
    m_geometryChanged = 0;
    const overlay::PixelBuffer surface = PixelsOfDC(m_composed.GetDC());
    if (!surface.pixels || !HasThumbnail())
        return;
    std::vector<DWORD> panel(size_t(w) * size_t(h), kPanelFill);
    overlay::PixelBuffer panelBuffer { panel.data(), w, h, w };
    FrameRect(panelBuffer, { 0, 0, w, h }, 0);
    overlay::PixelBlendConstant(surface, 0, 0, { panel.data(), w, h, w }, 0, 0, w, h, kPanelAlpha);
    std::vector<DWORD> white(size_t(w) * size_t(h), 0x00FFFFFF);
    // The frame is marked in a mask first because FrameRect writes the corner pixels twice;
    // blending through the mask lightens each of them once.
    std::vector<DWORD> frameMask(size_t(w) * size_t(h), 0);
    FrameRect({ frameMask.data(), w, h, w }, { 1, 1, w - 1, h - 1 }, 1);
    // The mask has no padding but the surface may have, so the index is split into row and column:
    // with a width of 200, index 405 is row 2, column 5.
    for (size_t i = 0; i < frameMask.size(); ++i) {
        if (frameMask[i])
            surface.pixels[(i / size_t(w)) * size_t(surface.stride) + i % size_t(w)] = overlay::BlendPixel(
                surface.pixels[(i / size_t(w)) * size_t(surface.stride) + i % size_t(w)], 0xFFFFFF, kFrameAlpha);
    }
    const RECT& map = m_geometry.map;
    const RECT& view = m_geometry.view;
    // The whole thumbnail goes in at partial strength, then the visible part is copied over it at
    // full strength, which makes it stand out. Subtracting the map's corner turns the view's panel
    // coordinates into thumbnail coordinates.
    overlay::PixelBlendConstant(
        surface, map.left, map.top, m_thumbnail.Buffer(), 0, 0, m_thumbnail.width, m_thumbnail.height, kThumbnailAlpha);
    overlay::PixelCopy(surface, view.left, view.top, m_thumbnail.Buffer(), view.left - map.left, view.top - map.top,
        view.right - view.left, view.bottom - view.top);
    // A COLORREF keeps red in its low byte while the pixels are 0xRRGGBB, so the channels are
    // reordered: RGB(27, 144, 255) becomes 0x1B90FF.
    FrameRect(surface, view,
        DWORD(GetRValue(kViewOutline)) << 16 | DWORD(GetGValue(kViewOutline)) << 8 | GetBValue(kViewOutline));
    HDC dc = m_composed.GetDC();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, RGB(255, 255, 255));
    HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    RECT label { 7, h - 16, w - 7, h - 5 };
    DrawTextW(dc, m_label.c_str(), int(m_label.size()), &label, DT_VCENTER | DT_CENTER | DT_SINGLELINE);
    // The DC belongs to m_composed and lives on after this call, so its font, colour and mode are
    // put back.
    if (oldFont)
        SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (CGDIPImage* image = m_close[m_hot ? 1 : 0])
        image->Draw(dc, w - m_closeWidth - kCloseMargin, kCloseTop, image->GetWidth(), image->GetHeight());
}

// A nonzero enable copies just the part of the finished panel that meets the given area and
// composes nothing. With zero, the panel is composed again if needed and then copied whole to
// left, top.
void CZPBitmapMiniMap::Draw(IDrawDecoration*, HDC dc, int left, int top, int right, int bottom, int enable)
{
    if (!m_visible)
        return;
    const overlay::PixelBuffer target = PixelsOfDC(dc);
    const int w = GetWidth();
    const int h = GetHeight();
    if (!target.pixels || w < 1 || h < 1)
        return;
    RECT at {};
    GetFrameRect(&at);
    if (enable) {
        RECT meet {};
        const RECT area { left, top, right, bottom };
        if (m_composed.IsValid() && IntersectRect(&meet, &area, &at))
            overlay::PixelCopy(target, meet.left, meet.top, { m_composed.Pixels(), w, h, w }, meet.left - at.left,
                meet.top - at.top, meet.right - meet.left, meet.bottom - meet.top);
        return;
    }
    if (GetRedraw() || !m_composed.IsValid() || m_geometryChanged) {
        if (m_composed.Width() != w || m_composed.Height() != h)
            m_composed.Create(dc, w, h);
        const overlay::PixelBuffer surface = PixelsOfDC(m_composed.GetDC());
        if (!surface.pixels)
            return;
        // The background is taken from the target before the panel is drawn on it and becomes part
        // of the cached picture. Whatever changes beneath the panel therefore shows through only
        // after the redraw flag is set again.
        overlay::PixelCopy(
            surface, 0, 0, { target.pixels, target.width, target.height, target.stride }, left, top, w, h);
        Compose(dc);
        SetRedrawFlag(0);
    }
    overlay::PixelCopy(target, left, top, { m_composed.Pixels(), w, h, w }, 0, 0, w, h);
}

} // namespace viewer
