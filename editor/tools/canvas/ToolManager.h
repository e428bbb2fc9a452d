#pragma once

// Routes the canvas window's input, paint and render to the tools on a canvas. The canvas owns
// the tools (CWorkspace's tool shapes: their order is the z-order, the last on top); the manager
// picks the current one on a click, handles Delete and paints the current tool last, the only
// one with a selection frame. It follows the canvas's zoom and scroll position on every call.

#include "wintypes.h"

namespace editor {
class CSurface;
class CWorkspace;
class IToolShape;
} // namespace editor

namespace editor::tools {

class CBaseTool;

class ToolManager {
public:
    static constexpr UINT kCloseButtonId = 1000;

    ToolManager(CWorkspace& workspace, HWND window);
    ~ToolManager();
    ToolManager(const ToolManager&) = delete;
    ToolManager& operator=(const ToolManager&) = delete;

    // Takes the tool over; it goes on top and becomes current.
    void AddTool(IToolShape* tool);
    void RemoveTool(IToolShape* tool);
    void RemoveAll();
    CBaseTool* GetCurrent() const;
    bool Contains(const IToolShape* tool) const;
    int GetCount() const;

    bool OnLButtonDown(UINT flags, POINT point);
    bool OnMouseMove(UINT flags, POINT point);
    bool OnLButtonUp(UINT flags, POINT point);
    bool OnLButtonDblClk(UINT flags, POINT point);
    bool OnSetCursor(POINT point);
    bool OnKeyDown(UINT key, UINT repeat, UINT flags);
    bool OnKeyUp(UINT key, UINT repeat, UINT flags);
    bool OnChar(UINT code, UINT repeat, UINT flags);
    // One of WM_IME_SETCONTEXT, WM_IME_KEYUP, WM_IME_STARTCOMPOSITION, WM_IME_ENDCOMPOSITION,
    // WM_IME_COMPOSITION; others are not handled.
    bool OnImeMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled);
    // The canvas's close button (id 1000): removes the current tool.
    void OnCloseButton();
    // Over the canvas's paint buffer, after the composed photo.
    void Paint(HDC dc);
    void Render(CSurface& surface);
    int SetOrigin(POINT origin);
    int OnScaleChanged();

private:
    // Tells the tools of a zoom or scroll change the canvas made since the last call.
    void Follow();
    void Invalidate();

    CWorkspace& m_workspace;
    HWND m_window;
    int m_numerator { 0 };
    int m_denominator { 0 };
    POINT m_origin {};
    SIZE m_client {};
    bool m_followed { false };
};

} // namespace editor::tools
