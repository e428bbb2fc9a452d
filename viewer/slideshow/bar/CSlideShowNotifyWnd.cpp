/*
 * Shows a short picture notice in the middle of a slideshow page, as a layer written by hand into
 * the frame's pixels. Create loads the picture and joins the frame; Show sets the time, and
 * repeated Tick calls drive m_alpha up, hold it and take it down, asking for a repaint after a
 * step. Draw reads that alpha, composes picture and text on m_plate and mixes the plate over the
 * page. Create must succeed before Draw has something to show.
 */
#include "slideshow/bar/CSlideShowNotifyWnd.h"

#include "core/frame/CVirtualFrame.h"
#include "atlimage.h"
#include "common/windows/WindowDrawing.h"
#include "imageview/overlay/PixelRoutines.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

namespace viewer {

using namespace common;

namespace slideshow {

namespace {

constexpr char16_t kFontFace[] = u"/GlimmoraApp;component/Assets/Fonts/#MiruvoGothic";

// The window region of the notice: a rectangle whose corner pixels are cut (4 × 4 round corners).
bool InRegion(int x, int y, int w, int h)
{
    return !((x == 0 || x == w - 1) && (y == 0 || y == h - 1));
}

BYTE Channel(DWORD p, int shift)
{
    return BYTE((p >> shift) & 0xFF);
}

} // namespace

CSlideShowNotifyWnd::~CSlideShowNotifyWnd()
{
    // The frame was given a pointer to this layer, so the layer must leave it before the object
    // goes.
    Destroy();
    if (m_font)
        ::DeleteObject(m_font);
}

bool CSlideShowNotifyWnd::Create(CVirtualFrame* hostFrame)
{
    if (!hostFrame || m_host)
        return false;
    const ATL::CImage* picture = XamlUi::ZipManager::GetInstance()->GetCImage(kImage);
    if (!picture || picture->IsNull() || !SetImage(picture))
        return false;
    // Set once the picture is loaded, so a failed Create leaves m_host null and can be tried
    // again.
    m_host = hostFrame;
    Attach(hostFrame, nullptr, kLayerId, 0, 0, m_image.width, m_image.height);
    hostFrame->AddLayer(this);
    m_alpha = 0;
    m_time = 0;
    return true;
}

void CSlideShowNotifyWnd::Destroy()
{
    if (!m_host)
        return;
    m_host->RemoveLayer(this);
    OnDetach();
    m_host = nullptr;
}

void CSlideShowNotifyWnd::Show(int milliseconds)
{
    m_time = milliseconds;
    if (m_host)
        m_host->InvalidateWindow();
}

// With Show(2000) from alpha 0, nine ticks climb 30, 60 … 240, 250; nineteen hold while m_time
// falls from 2000 to 100; nine more drop 220 … 10, -20, and the last returns false. A negative
// alpha marks the end: later ticks do nothing until Create sets it to 0 again.
bool CSlideShowNotifyWnd::Tick()
{
    if (m_alpha < 0)
        return false;
    if (m_time > 0 && m_alpha < kHoldAlpha) {
        m_alpha = std::min(m_alpha + kAlphaStep, kHoldAlpha);
    } else if (m_alpha == kHoldAlpha && m_time > kTickMs) {
        m_time -= kTickMs;
    } else {
        m_time = 0;
        m_alpha -= kAlphaStep;
    }
    if (m_host)
        m_host->InvalidateWindow();
    return m_alpha >= 0;
}

void CSlideShowNotifyWnd::Place(int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    Move((cx - m_image.width) / 2, (cy - m_image.height) / 2, m_image.width, m_image.height, 0);
}

void CSlideShowNotifyWnd::Draw(IDrawDecoration*, HDC dc, int left, int top, int right, int bottom, int enable)
{
    // A nonzero enable is a request to repaint the frame; nothing is drawn into dc for it.
    if (enable) {
        if (m_frame)
            m_frame->InvalidateWindow();
        return;
    }
    const int alpha = GetAlpha();
    const int w = m_image.width, h = m_image.height;
    if (!m_host || alpha <= 0 || w < 1 || h < 1 || right - left < 1 || bottom - top < 1)
        return;
    const overlay::PixelBuffer target = PixelsOfDC(dc);
    if (!target.pixels)
        return;
    // The plate: the picture over black by its own alpha (what the layered window held), then the text.
    if (m_plate.Width() != w || m_plate.Height() != h)
        m_plate.Create(dc, w, h);
    const overlay::PixelBuffer plate = PixelsOfDC(m_plate.GetDC());
    if (!plate.pixels)
        return;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const DWORD p = m_image.pixels[size_t(y) * size_t(w) + size_t(x)];
            const int a = Channel(p, 24);
            // Rounded to nearest: a channel of 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            plate.pixels[size_t(y) * size_t(plate.stride) + size_t(x)] = DWORD((Channel(p, 16) * a + 127) / 255) << 16
                | DWORD((Channel(p, 8) * a + 127) / 255) << 8 | DWORD((Channel(p, 0) * a + 127) / 255);
        }
    }
    if (!m_text.empty()) {
        if (!m_font)
            m_font = CreateUiFont(kFontFace, -13, FW_BOLD, 0);
        HGDIOBJ old = m_font ? ::SelectObject(m_plate.GetDC(), m_font) : nullptr;
        ::SetTextColor(m_plate.GetDC(), RGB(255, 255, 255));
        ::SetBkMode(m_plate.GetDC(), TRANSPARENT);
        RECT box { 0, 0, w, h };
        ::DrawTextW(m_plate.GetDC(), m_text.c_str(), int(m_text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        // The font must be out of the DC before the destructor deletes it.
        if (old)
            ::SelectObject(m_plate.GetDC(), old);
    }
    // The whole plate with the window's alpha over what lies under it.
    for (int y = 0; y < h; ++y) {
        const int ty = top + y;
        // Pixels go straight to memory, where GDI does no clipping, so rows and columns off the
        // target are skipped here.
        if (ty < 0 || ty >= target.height)
            continue;
        for (int x = 0; x < w; ++x) {
            const int tx = left + x;
            if (tx < 0 || tx >= target.width || !InRegion(x, y, w, h))
                continue;
            DWORD& under = target.pixels[size_t(ty) * size_t(target.stride) + size_t(tx)];
            const DWORD over = plate.pixels[size_t(y) * size_t(plate.stride) + size_t(x)];
            auto mix = [&](int shift) {
                return DWORD((Channel(under, shift) * (255 - alpha) + Channel(over, shift) * alpha + 127) / 255) << shift;
            };
            under = (under & 0xFF000000u) | mix(16) | mix(8) | mix(0);
        }
    }
}

} // namespace slideshow

} // namespace viewer
