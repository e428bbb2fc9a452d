#pragma once

// The window of the current canvas, in the photo-edit window's canvas area. It hands its size
// and the user's wheel, keys and drags first to the canvas's tools (a tool manager per shown
// canvas), then to the canvas, and paints what the canvas composes with the tools and the
// sticker's close button over it.

#include "atlwin.h"
#include "workspace/CWorkspaceCompare.h"

#include <functional>
#include <memory>

namespace editor {

class CSurface;
class CWorkspace;
namespace tools {
class ToolManager;
}

class CanvasWindow : public CWindowImpl<CanvasWindow> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorCanvas", CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CanvasWindow)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_IME_SETCONTEXT, OnIme)
    MESSAGE_HANDLER(WM_IME_KEYUP, OnIme)
    MESSAGE_HANDLER(WM_IME_STARTCOMPOSITION, OnIme)
    MESSAGE_HANDLER(WM_IME_ENDCOMPOSITION, OnIme)
    MESSAGE_HANDLER(WM_IME_COMPOSITION, OnIme)
    MESSAGE_HANDLER(WM_HSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_VSCROLL, OnScroll)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    CanvasWindow();
    ~CanvasWindow() override;

    // The canvas's context menu, at a screen point.
    void SetContextMenuHandler(std::function<void(POINT screen)> handler) { m_contextMenu = std::move(handler); }

    // The canvas shown; null shows the empty box. The box does not own it.
    void SetWorkspace(CWorkspace* workspace);
    // The edited canvas beside the original photo (view mode 2); input is not handed on.
    void SetComparison(CWorkspace* edited, CWorkspace* original);
    bool IsComparing() const { return m_compare != nullptr; }
    CWorkspace* GetWorkspace() const { return m_workspace; }
    // The shown canvas's tool manager (null without a canvas, or while comparing).
    tools::ToolManager* GetToolManager() const { return m_tools.get(); }
    // Sets the window's scroll bars to the shown canvas's (hidden without one, or while
    // comparing); a bar shows while the scaled photo is larger than the client area on its axis.
    void SyncScrollBars();

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetCursor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnIme(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnScroll(UINT, WPARAM, LPARAM, BOOL&);
    void MakeToolManager();
    void DrawCompareCaptions(HDC dc) const;

    CWorkspace* m_workspace { nullptr };
    CWorkspace* m_original { nullptr };
    std::unique_ptr<CWorkspaceCompare> m_compare;
    std::unique_ptr<tools::ToolManager> m_tools;
    // The frame as shown: the composed canvas with the tools painted over it.
    std::unique_ptr<CSurface> m_buffer;
    // The bars as last set (nMin, nMax, nPage, nPos per axis), and whether a change is under way.
    int m_bars[2][4] { { 0, 0, 1, 0 }, { 0, 0, 1, 0 } };
    bool m_syncing { false };
    // Whether a WM_MOUSELEAVE was asked for since the mouse came in.
    bool m_trackingLeave { false };
    std::function<void(POINT)> m_contextMenu;
};

} // namespace editor
