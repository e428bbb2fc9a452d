#pragma once

// Everything that floats over the photo on the canvas is a canvas tool: it owns a rectangle in
// the canvas window's client coordinates, can be hit, selected, dragged and typed into, is
// painted on the canvas and finally rendered into the image. Input reaches a tool only through
// the ToolManager. Every handler answers whether the tool consumed the event.

#include "workspace/ToolShapes.h"

#include "wintypes.h"

namespace Gdiplus {
class Graphics;
}

namespace editor {
class CSurface;
class CWorkspace;
} // namespace editor

namespace editor::tools {

class CBaseTool : public virtual IToolShape {
public:
    explicit CBaseTool(CWorkspace* workspace)
        : m_workspace(workspace)
    {
    }
    ~CBaseTool() override = default;
    CBaseTool(const CBaseTool&) = delete;
    CBaseTool& operator=(const CBaseTool&) = delete;

    RECT GetRect() const override { return m_rect; }
    // Left and top inclusive, right and bottom exclusive.
    virtual bool HitTest(const POINT& point);
    void Activate() override { m_selected = true; }
    void Deactivate() override { m_selected = false; }
    virtual bool OnMouseMove(UINT /*flags*/, POINT /*point*/) { return false; }
    virtual bool OnLButtonDown(UINT /*flags*/, POINT /*point*/) { return false; }
    virtual bool OnLButtonUp(UINT /*flags*/, POINT /*point*/) { return false; }
    virtual bool OnLButtonDblClk(UINT /*flags*/, POINT /*point*/) { return false; }
    // Whether the tool set the cursor for the point.
    virtual bool OnSetCursor(POINT /*point*/) { return false; }
    virtual bool OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return false; }
    virtual bool OnKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) { return false; }
    virtual bool OnChar(UINT /*code*/, UINT /*repeat*/, UINT /*flags*/) { return false; }
    // The raw input-method messages; *handled is the message's handled flag.
    virtual bool OnImeSetContext(UINT, WPARAM, LPARAM, BOOL* /*handled*/) { return false; }
    virtual bool OnImeKeyUp(UINT, WPARAM, LPARAM, BOOL* /*handled*/) { return false; }
    virtual bool OnImeStartComposition(UINT, WPARAM, LPARAM, BOOL* /*handled*/) { return false; }
    virtual bool OnImeEndComposition(UINT, WPARAM, LPARAM, BOOL* /*handled*/) { return false; }
    virtual bool OnImeComposition(UINT, WPARAM, LPARAM, BOOL* /*handled*/) { return false; }
    // Into an image surface, in image pixels (IToolShape::Render).
    void Render(CSurface& /*surface*/) override { }
    // On the canvas window; toImage is false there.
    virtual void Paint(Gdiplus::Graphics* /*graphics*/, bool /*toImage*/) { }
    virtual void PaintSelection(HDC /*dc*/, bool /*toImage*/) { }
    // Image pixels.
    virtual void SetSize(SIZE /*size*/) { }
    // Where the image's top-left corner is now shown on the canvas.
    virtual void SetOrigin(POINT /*origin*/) { }
    virtual void OnScaleChanged() { }
    // The canvas window got a new, non-empty client size.
    virtual void OnCanvasSize() { }
    // The window shows this canvas again / shows another canvas now (the tools stay on theirs).
    virtual void OnCanvasShown() { }
    virtual void OnCanvasHidden() { }

    // The crop frame and the collage get every click while they are current, on them or not.
    virtual bool TakesEveryClick() const { return false; }
    // Figures, bubbles, stickers and text boxes not being typed into go with the Delete key.
    virtual bool IsDeletedByKey() const { return false; }

    // A repaint of the tools over the photo as composed (the layers are not composed again).
    void RequestRepaint();
    void SuspendRepaint() { m_repaintOnChange = false; }
    void ResumeRepaint() { m_repaintOnChange = true; }
    bool IsSelected() const { return m_selected; }
    CWorkspace* GetWorkspace() const { return m_workspace; }
    // The canvas window, for the mouse capture during drags and the close button.
    virtual void SetWindow(HWND window) { m_window = window; }
    HWND GetWindow() const { return m_window; }

protected:
    // Gives the canvas window the keyboard, now and once more when the message being handled is
    // done: a tool made from a panel's click gets it back from the control that was clicked.
    void TakeKeyboard();

    CWorkspace* m_workspace;
    RECT m_rect {};
    bool m_selected { false };
    bool m_repaintOnChange { true };
    HWND m_window { nullptr };
};

} // namespace editor::tools
