#pragma once

// The layer host of a photo window: keeps the window's drawable layers in the order they
// were added, composes them (oldest first) into one off-screen 32-bit surface on every paint,
// routes the window's mouse messages to them (newest first), and owns one tooltip window
// whose tools the layers register by rectangle. The frame never deletes a layer.

#include "core/frame/DibSurface.h"
#include "wintypes.h"

#include <list>

namespace viewer {

class IVirtualBaseLayer;

class CVirtualFrame {
public:
    static constexpr COLORREF kDefaultBackground = 0xB1B1B1; // RGB(177, 177, 177)

    CVirtualFrame() = default;
    virtual ~CVirtualFrame();
    CVirtualFrame(const CVirtualFrame&) = delete;
    CVirtualFrame& operator=(const CVirtualFrame&) = delete;

    virtual void SetCaptureLayer(IVirtualBaseLayer* layer);
    virtual IVirtualBaseLayer* GetCaptureLayer() const { return m_capture; }
    virtual int ReleaseCaptureLayer();
    virtual void SetHoverLayer(IVirtualBaseLayer* layer) { m_hover = layer; }
    virtual void ClearHoverLayer() { m_hover = nullptr; }
    virtual IVirtualBaseLayer* GetHoverLayer() const { return m_hover; }
    virtual void Paint(HDC dc, const RECT* update);
    virtual HWND GetWindow() const { return m_window; }
    virtual void InvalidateWindow();
    virtual void SetAllDirty(int value);
    virtual int OnMouseLeave();

    // Binds the frame to its page window (null unbinds).
    void AttachWindow(HWND window);
    // The page window's messages it did not handle itself; 0 lets the window go on.
    int RouteMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void AddLayer(IVirtualBaseLayer* layer);
    void RemoveLayer(IVirtualBaseLayer* layer);
    void InvalidateAll();
    void PaintIfVisible(HDC dc, const RECT* update);
    void SetBackgroundColour(COLORREF colour) { m_background = colour; }
    COLORREF GetBackgroundColour() const { return m_background; }

    void ToolTipSetText(int id, const RECT& rect, LPCWSTR text);
    void ToolTipSetRect(int id, const RECT& rect);
    void ToolTipDelete(int id);
    void ToolTipUpdateText(int id, LPCWSTR text);
    HWND GetToolTipWindow() const { return m_toolTip; }

    const DibSurface& Surface() const { return m_surface; }
    size_t LayerCount() const { return m_layers.size(); }

private:
    int RouteMouseMove(UINT flags, int x, int y);
    int RouteLButtonDown(UINT flags, int x, int y);
    int RouteLButtonUp(UINT flags, int x, int y);
    int RouteClick(UINT message, UINT flags, int x, int y);
    int RouteSetCursor(WPARAM wParam, LPARAM lParam);
    static POINT ToLayer(IVirtualBaseLayer* layer, int x, int y);
    bool ToolTipReady() const;

    std::list<IVirtualBaseLayer*> m_layers;
    IVirtualBaseLayer* m_hover { nullptr };
    IVirtualBaseLayer* m_capture { nullptr };
    HWND m_window { nullptr };
    bool m_tracking { false };
    bool m_buttonDown { false };
    COLORREF m_background { kDefaultBackground };
    HWND m_toolTip { nullptr };
    DibSurface m_surface;
};

} // namespace viewer
