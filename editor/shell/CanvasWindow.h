#pragma once

// The window of the current canvas, in the photo-edit window's canvas area. It hands its size
// and the user's wheel, keys and drags to the canvas and paints what the canvas composes.

#include "atlwin.h"
#include "workspace/CWorkspaceCompare.h"

#include <memory>

namespace editor {

class CWorkspace;

class CanvasWindow : public CWindowImpl<CanvasWindow> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorCanvas", CS_DBLCLKS, COLOR_WINDOW)

    BEGIN_MSG_MAP(CanvasWindow)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    END_MSG_MAP()

    // The canvas shown; null shows the empty box. The box does not own it.
    void SetWorkspace(CWorkspace* workspace);
    // The edited canvas beside the original photo (view mode 2); input is not handed on.
    void SetComparison(CWorkspace* edited, CWorkspace* original);
    bool IsComparing() const { return m_compare != nullptr; }
    CWorkspace* GetWorkspace() const { return m_workspace; }

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);

    CWorkspace* m_workspace { nullptr };
    CWorkspace* m_original { nullptr };
    std::unique_ptr<CWorkspaceCompare> m_compare;
};

} // namespace editor
