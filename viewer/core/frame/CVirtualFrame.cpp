/*
 * Passes the messages and paint calls of one attached window on to a list of layers held by plain
 * pointer. AttachWindow has to come first, since routing, painting and tips do nothing without a
 * window. RouteMessage unpacks a mouse message into client coordinates; moves and left releases go
 * to the capture layer if there is one, and otherwise the list is walked from its newest end.
 * Hover, capture and button-down state link one message to the next, so RemoveLayer and
 * OnMouseLeave reset their share of it. The tooltip sees the mouse only through what RouteMessage
 * relays.
 */
#include "core/frame/CVirtualFrame.h"

#include "core/layers/CVirtualBaseLayer.h"
#include "commctrl.h"
#include "winuser.h"

#include <algorithm>

namespace viewer {

namespace {

constexpr UINT kToolTipInitialDelay = 100;
constexpr UINT kToolTipTextDelay = 500;
constexpr UINT kToolTipAutoPop = 6000;
constexpr LPARAM kToolTipMaxWidth = 500;

// Window and id together identify a tool, so later messages find the one that ToolTipSetText
// added. The flags stay 0: uId is a plain number and the tooltip does not subclass the window.
TOOLINFOW ToolOf(HWND owner, int id)
{
    TOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.hwnd = owner;
    tool.uId = static_cast<UINT_PTR>(id);
    return tool;
}

} // namespace

CVirtualFrame::~CVirtualFrame()
{
    // The tooltip is owned by the attached window and is destroyed with it, so the handle may
    // already be dead here.
    if (m_toolTip && IsWindow(m_toolTip))
        DestroyWindow(m_toolTip);
}

void CVirtualFrame::SetCaptureLayer(IVirtualBaseLayer* layer)
{
    if (!m_window)
        return;
    SetCapture(m_window);
    m_capture = layer;
}

int CVirtualFrame::ReleaseCaptureLayer()
{
    if (!m_capture)
        return 0;
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it returns, and code
    // reached from there then finds no capture layer.
    m_capture = nullptr;
    return ReleaseCapture();
}

void CVirtualFrame::InvalidateWindow()
{
    if (m_window)
        InvalidateRect(m_window, nullptr, FALSE);
}

void CVirtualFrame::SetAllDirty(int value)
{
    for (IVirtualBaseLayer* layer : m_layers)
        SetDirty(layer, value, 1);
}

void CVirtualFrame::InvalidateAll()
{
    for (IVirtualBaseLayer* layer : m_layers)
        SetDirty(layer, 1, 0);
}

int CVirtualFrame::OnMouseLeave()
{
    m_tracking = false;
    // Forgets the press, so a left release arriving after the pointer has left is dropped by
    // RouteLButtonUp unless a layer holds the capture.
    m_buttonDown = false;
    if (m_hover)
        m_hover->OnMouseLeave();
    m_hover = nullptr;
    return 1;
}

void CVirtualFrame::AttachWindow(HWND window)
{
    // Attaching the same window again keeps the tooltip and its tools; another value destroys
    // them, and the tools must be registered anew.
    if (window == m_window)
        return;
    if (m_toolTip && IsWindow(m_toolTip))
        DestroyWindow(m_toolTip);
    m_toolTip = nullptr;
    if (window) {
        m_toolTip = CreateWindowExW(
            0, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, window, nullptr, nullptr, nullptr);
        if (m_toolTip) {
            SendMessageW(m_toolTip, TTM_ACTIVATE, TRUE, 0);
            SendMessageW(m_toolTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, kToolTipAutoPop);
            SendMessageW(m_toolTip, TTM_SETDELAYTIME, TTDT_INITIAL, kToolTipInitialDelay);
            SendMessageW(m_toolTip, TTM_SETDELAYTIME, TTDT_RESHOW, kToolTipInitialDelay);
            SendMessageW(m_toolTip, TTM_SETMAXTIPWIDTH, 0, kToolTipMaxWidth);
        }
    }
    m_window = window;
    for (IVirtualBaseLayer* layer : m_layers)
        layer->SetHostWindow(window);
}

void CVirtualFrame::AddLayer(IVirtualBaseLayer* layer)
{
    if (!layer)
        return;
    // Set before OnAttach so that the layer can use the window there. It is null when no window is
    // attached yet, and AttachWindow then hands it over later.
    layer->SetHostWindow(m_window);
    layer->OnAttach();
    m_layers.push_back(layer);
}

void CVirtualFrame::RemoveLayer(IVirtualBaseLayer* layer)
{
    const auto found = std::find(m_layers.begin(), m_layers.end(), layer);
    if (found != m_layers.end()) {
        layer->SetHostWindow(nullptr);
        layer->OnDetach();
        m_layers.erase(found);
    }
    if (m_hover == layer)
        m_hover = nullptr;
    if (m_capture == layer)
        m_capture = nullptr;
}

void CVirtualFrame::Paint(HDC dc, const RECT* update)
{
    if (!m_window || !IsWindowVisible(m_window))
        return;
    RECT client {};
    GetClientRect(m_window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // The surface is kept between paints and rebuilt when the client size changes. An empty client
    // area, as in a minimised window, makes Create fail and ends the paint below.
    if (!m_surface.IsValid() || m_surface.Width() != width || m_surface.Height() != height)
        m_surface.Create(dc, width, height);
    if (!m_surface.IsValid())
        return;
    for (IVirtualBaseLayer* layer : m_layers) {
        if (layer->IsVisible())
            layer->Paint(m_surface.GetDC());
    }
    // The update rectangle limits only the copy, not the layers' drawing: {10, 20, 110, 70} copies
    // 100 × 50 pixels from (10, 20) to the same place.
    const RECT area = update ? *update : client;
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, m_surface.GetDC(), area.left,
        area.top, SRCCOPY);
}

void CVirtualFrame::PaintIfVisible(HDC dc, const RECT* update)
{
    if (m_window && IsWindowVisible(m_window))
        Paint(dc, update);
}

POINT CVirtualFrame::ToLayer(IVirtualBaseLayer* layer, int x, int y)
{
    RECT rect {};
    layer->GetRect(&rect);
    POINT origin {};
    layer->GetOrigin(&origin);
    // With rect.left 100 and origin.x 20, a client x of 150 becomes 150 - 20 - 100 = 30.
    return { x - origin.x - rect.left, y - origin.y - rect.top };
}

int CVirtualFrame::RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window || window != m_window)
        return 0;
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK && message != WM_LBUTTONDBLCLK
        && message != WM_RBUTTONDBLCLK && ToolTipReady()) {
        MSG record { window, message, wParam, lParam, 0, {} };
        SendMessageW(m_toolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&record));
    }
    // The words are signed: with the mouse captured, a pointer left of the client area can give
    // 0xFFFB, which must read as -5, not 65531.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_SETCURSOR: return RouteSetCursor(wParam, lParam);
    case WM_MOUSEMOVE: RouteMouseMove(flags, x, y); return 0;
    case WM_LBUTTONDOWN: RouteLButtonDown(flags, x, y); return 0;
    case WM_LBUTTONUP: RouteLButtonUp(flags, x, y); return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP: return RouteClick(message, flags, x, y);
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    default: return 0;
    }
}

int CVirtualFrame::RouteMouseMove(UINT flags, int x, int y)
{
    // A leave request is used up by the WM_MOUSELEAVE it produces, so it is renewed on every move.
    TRACKMOUSEEVENT track {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_window;
    if (TrackMouseEvent(&track))
        m_tracking = true;
    if (m_capture) {
        const POINT p = ToLayer(m_capture, x, y);
        m_capture->OnMouseMove(flags, p.x, p.y);
        return 1;
    }
    // This move only ends the old hover; a layer now under the pointer can get its OnMouseEnter on
    // the next one.
    if (m_hover && !m_hover->PtInLayer(x, y)) {
        m_hover->OnMouseLeave();
        m_hover = nullptr;
        return 1;
    }
    // A copy: a handler may add or remove layers.
    const std::list<IVirtualBaseLayer*> layers = m_layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        IVirtualBaseLayer* layer = *it;
        if (!layer->PtInLayer(x, y) || (!layer->IsVisible() && layer->GetOpacity() == 0))
            continue;
        // An owner does not take the hover from the layer it owns: that layer gets the move and
        // the walk ends.
        if (m_hover && m_hover->GetOwner() == layer) {
            m_hover->OnMouseMove(flags, x, y);
            return 1;
        }
        if (layer != m_hover) {
            if (m_hover)
                m_hover->OnMouseLeave();
            SetHoverLayer(layer);
            layer->OnMouseEnter();
        }
        const POINT p = ToLayer(layer, x, y);
        if (layer->OnMouseMove(flags, p.x, p.y))
            return 1;
    }
    return 0;
}

int CVirtualFrame::RouteLButtonDown(UINT flags, int x, int y)
{
    const std::list<IVirtualBaseLayer*> layers = m_layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        IVirtualBaseLayer* layer = *it;
        if (!layer->IsVisible() || !layer->PtInLayer(x, y))
            continue;
        const POINT p = ToLayer(layer, x, y);
        // Set whatever the handler answers, because RouteLButtonUp passes an uncaptured release on
        // only after a press that reached a layer.
        m_buttonDown = true;
        if (layer->OnLButtonDown(flags, p.x, p.y))
            return 1;
    }
    return 0;
}

int CVirtualFrame::RouteLButtonUp(UINT flags, int x, int y)
{
    if (m_capture) {
        const POINT p = ToLayer(m_capture, x, y);
        m_capture->OnLButtonUp(flags, p.x, p.y);
        m_buttonDown = false;
        return 1;
    }
    if (!m_buttonDown)
        return 0;
    int answer = 0;
    const std::list<IVirtualBaseLayer*> layers = m_layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        IVirtualBaseLayer* layer = *it;
        if (!layer->IsVisible() || !layer->PtInLayer(x, y))
            continue;
        const POINT p = ToLayer(layer, x, y);
        // Unlike a press, the release goes to every visible layer under the pointer, and the
        // answer returned is that of the last one visited, the oldest.
        answer = layer->OnLButtonUp(flags, p.x, p.y);
        m_buttonDown = false;
    }
    return answer;
}

int CVirtualFrame::RouteClick(UINT message, UINT flags, int x, int y)
{
    const std::list<IVirtualBaseLayer*> layers = m_layers;
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        IVirtualBaseLayer* layer = *it;
        if (!layer->IsVisible() || !layer->PtInLayer(x, y))
            continue;
        const POINT p = ToLayer(layer, x, y);
        const int answer = message == WM_LBUTTONDBLCLK ? layer->OnLButtonDblClk(flags, p.x, p.y)
                                                       : layer->OnRButtonUp(flags, p.x, p.y);
        if (answer)
            return 1;
    }
    return 0;
}

int CVirtualFrame::RouteSetCursor(WPARAM wParam, LPARAM lParam)
{
    POINT point {};
    GetCursorPos(&point);
    ScreenToClient(m_window, &point);
    // This walks m_layers itself and not a copy, so HitTest and OnSetCursor must not remove
    // layers.
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        IVirtualBaseLayer* layer = *it;
        if (!layer->IsVisible())
            continue;
        const int hit = layer->HitTest(point.x, point.y);
        if (hit && layer->OnSetCursor(wParam, hit, HIWORD(lParam)))
            return 1;
    }
    return 0;
}

bool CVirtualFrame::ToolTipReady() const
{
    return m_window && m_toolTip && IsWindow(m_toolTip);
}

void CVirtualFrame::ToolTipSetText(int id, const RECT& rect, LPCWSTR text)
{
    if (!ToolTipReady())
        return;
    TOOLINFOW tool = ToolOf(m_window, id);
    SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.rect = rect;
    tool.lpszText = const_cast<LPWSTR>(text);
    SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The delay belongs to the whole tooltip, so once a text has been set all tools wait 500 ms
    // instead of the 100 ms from AttachWindow.
    SendMessageW(m_toolTip, TTM_SETDELAYTIME, TTDT_INITIAL, kToolTipTextDelay);
}

void CVirtualFrame::ToolTipSetRect(int id, const RECT& rect)
{
    if (!ToolTipReady())
        return;
    TOOLINFOW tool = ToolOf(m_window, id);
    tool.rect = rect;
    SendMessageW(m_toolTip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CVirtualFrame::ToolTipDelete(int id)
{
    if (!ToolTipReady())
        return;
    TOOLINFOW tool = ToolOf(m_window, id);
    SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CVirtualFrame::ToolTipUpdateText(int id, LPCWSTR text)
{
    if (!ToolTipReady())
        return;
    TOOLINFOW tool = ToolOf(m_window, id);
    tool.lpszText = const_cast<LPWSTR>(text);
    SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace viewer
