#pragma once

// The collage on its canvas: one tool that covers the whole canvas, owns the cells a template
// gives, takes photos put or dropped on it, draws the background and the cells and renders the
// finished collage into the canvas image.
//
// Drops: the canvas window is a drop target. Files from other programs and photos dragged from
// the layout list arrive as file lists (OnFilesDropped); a photo dragged from one cell to
// another is a drag of the tool's own, recognised by its data object. The two never mix: a
// file list without a usable file does nothing, whatever cell is current.

#include "common/dragdrop/IDropTargetNotify.h"
#include "tools/canvas/CShapeTool.h"
#include "tools/collage/CLayoutCell.h"

#include "oleidl.h"

#include <memory>
#include <string>
#include <vector>

namespace common { class CIDropTarget; }

namespace editor::tools {

// The canvas's cell property bar (zoom slider and rotate buttons of the current cell).
class ICellPropertyBar {
public:
    virtual ~ICellPropertyBar() = default;
    virtual void ShowCellBar(int zoomMin, int zoomMax, int zoomValue) = 0;
    virtual void HideCellBar() = 0;
    // The canvas window the bar floats over, and a new size of it.
    virtual void SetCanvasWindow(HWND /*canvas*/) { }
    virtual void OnCanvasSize() { }
    // Where the current cell's own buttons are (canvas client coordinates; empty for none):
    // the bar keeps clear of them.
    virtual void KeepClearOf(const RECT& /*buttons*/) { }
};

class CLayoutTool : public CShapeTool, public common::IDropTargetNotify, public ILyaoutManager {
public:
    // Starts with the first template for that many photos and puts them in.
    CLayoutTool(CWorkspace* workspace, const std::vector<std::u16string>& photos);
    CLayoutTool(CWorkspace* workspace, const std::u16string& relativeTemplate, const std::vector<std::u16string>& photos);
    ~CLayoutTool() override;

    void SetCellBar(ICellPropertyBar* bar);
    // A bar the tool owns from now on (one per collage canvas); it gets the tool's window.
    void AdoptCellBar(std::unique_ptr<ICellPropertyBar> bar);
    ICellPropertyBar* GetCellBar() const { return m_bar; }
    const std::u16string& GetTemplateName() const { return m_template; }
    const std::vector<std::shared_ptr<CLayoutCell>>& GetCells() const { return m_cells; }
    CLayoutCell* GetCurrentCell() const { return m_current; }

    // False (nothing changed) when the template cannot be read.
    bool ApplyTemplate(const std::u16string& relative);
    void SetCellSpacing(int spacing);
    void SetBorderNone(bool none);
    void SetBorderWidth(float width);
    void SetBorderColor(COLORREF colour);
    void SetBackgroundColor(COLORREF colour);
    void SetBackgroundSkin(const std::u16string& name);
    void PutPhoto(const std::u16string& path);
    void FillEmptyCells(const std::vector<std::u16string>& paths);
    void RemoveAllPhotos();
    void RemovePhotoByPath(const std::u16string& path);
    void RemovePhotoAt(POINT point);
    void ReturnCurrentPhoto();
    void RotateCurrent(int degrees);
    void SetCurrentZoom(int percent);
    int GetCurrentZoom() const;
    bool IsCurrentEmpty() const;
    int CountFilledCells() const;
    void SelectCellAt(POINT point);
    CLayoutCell* CellAtPoint(POINT point) const;
    void ResizeCanvas(int width, int height);

    // Files dropped from another program at a client point; only the first one counts.
    void OnFilesDropped(const std::vector<std::u16string>& files, POINT point);
    // The drag of a cell's photo (started by its move button) while it lasts.
    bool IsMovingCell() const { return m_moving != nullptr; }
    // Whether the canvas window took the tool's drop target.
    bool AcceptsDrops() const { return m_dropTarget != nullptr; }

    // IDropTargetNotify: drags over the canvas window (screen points).
    void OnDragOver(common::DropTargetEvent* event) override;
    void OnDragLeave() override;
    void OnDrop(common::DropTargetEvent* event) override;

    // ILyaoutManager.
    int CountCellsShowing(const std::u16string& path) const override;
    void BeginCellMove(CLayoutCell& cell, POINT point) override;

    // The canvas tool's slots.
    bool HitTest(const POINT&) override { return true; }
    bool TakesEveryClick() const override { return true; }
    bool OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseMove(UINT flags, POINT point) override;
    bool OnLButtonUp(UINT flags, POINT point) override;
    bool OnSetCursor(POINT point) override;
    bool OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void PaintSelection(HDC dc, bool toImage) override;
    void Render(CSurface& surface) override;
    void SetSize(SIZE size) override;
    void OnScaleChanged() override;
    // The cells and the bar share the canvas window.
    void SetWindow(HWND window) override;
    void OnCanvasSize() override;
    // The bar is a child of the canvas window: it goes with the canvas and comes back with it.
    void OnCanvasShown() override;
    void OnCanvasHidden() override;

protected:
    void DrawShape(Gdiplus::Graphics* graphics, bool toImage, const RECT& rect) override;

private:
    bool LoadTemplate(const std::u16string& relative, const std::vector<std::u16string>* photos);
    void SetCell(size_t index, const RECT& rect, const std::u16string& path);
    void MakeCurrent(CLayoutCell* cell);
    void UpdateCellBar();
    void HideCellBar();
    void UpdateDropHover(POINT point);
    void Invalidate();
    void CoverCanvas();
    void RegisterDropTarget(HWND window);
    void RevokeDropTarget();
    POINT ToClient(POINTL screen) const;

    std::u16string m_template;
    std::vector<std::shared_ptr<CLayoutCell>> m_cells;
    std::vector<std::shared_ptr<CLayoutCell>> m_removed;
    CLayoutCell* m_current { nullptr };
    CLayoutCell* m_dropHover { nullptr };
    CLayoutCell* m_moving { nullptr };
    IDataObject* m_moveData { nullptr }; // the cell drag's own data, while it lasts
    bool m_draggingOver { false };
    common::CIDropTarget* m_dropTarget { nullptr };
    HWND m_dropWindow { nullptr };
    // Cleared when the tool goes: a drag's loop may outlive it.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
    ICellPropertyBar* m_bar { nullptr };
    std::unique_ptr<ICellPropertyBar> m_ownBar;
};

} // namespace editor::tools
