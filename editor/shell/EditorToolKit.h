#pragma once

// The canvas tools the photo-edit window drives besides the crop frame, figures and stickers of
// the editing core's IToolFactory: the red-eye marker, the collage's layout tool and the
// signature stamp. The tool layer registers its kit with UIInterfaceMgr::SetToolKit; without a
// kit these tools do not exist and the operations that need them do nothing.

#include "Action/IWorkspaceAction.h"
#include "workspace/ToolShapes.h"
#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace editor {

class CSurface;
class CWorkspace;

// Marks an eye: a square of 2 × radius; a mark calls IRemoveRedEye::PreviewRedEye.
class IRedEyeTool : public virtual IShapeTool { };

// The zoom range of a collage cell: valid when minimum < maximum.
struct CellZoomRange {
    int32_t minimum { 0 };
    int32_t maximum { 0 };
    int32_t value { 0 };
};

// The collage canvas's tool: template cells, each holding a photo.
class ILayoutTool : public virtual ILayoutShape {
public:
    virtual void SetCellLineValue(int value) = 0;
    virtual void SetCellLineWidth(float width) = 0;
    virtual void SetCellLineFlag(bool on) = 0;
    virtual void SetCellLineColor(COLORREF colour) = 0;
    virtual void DrawBackgroundColor(COLORREF colour) = 0;
    virtual void DrawBackgroundSkin(const std::u16string& imageName) = 0;
    virtual void ApplyTemplate(const std::u16string& templatePath) = 0;
    virtual void ClearCells() = 0;
    // Into the selected cell, or the first empty one when none is selected.
    virtual void PutPhoto(const std::u16string& path) = 0;
    // In order, into the empty cells.
    virtual void FillCells(const std::vector<std::u16string>& paths) = 0;
    virtual void RotateSelectedCell(int direction) = 0;
    virtual void SetSelectedCellValue(int value) = 0;
    virtual void ClearCellAt(POINT clientPoint) = 0;
    virtual void RemovePhoto(const std::u16string& path) = 0;
    // True when no cell is selected.
    virtual bool IsSelectedCellEmpty() const = 0;
    virtual int GetFilledCellCount() const = 0;
    // Empties the selected cell; when its photo owner does not take the path back, the photo
    // leaves the edit list.
    virtual void ExcludeSelectedPhoto() = 0;
    // Lays the collage out for a canvas of that size.
    virtual void Resize(SIZE size) = 0;
    // Selects the cell under the canvas point; false (nothing selected) on the background.
    virtual bool SelectCellAt(POINT clientPoint)
    {
        (void)clientPoint;
        return false;
    }
};

// A signature stamp's content: text, rich text or image.
struct SignatureData {
    std::u16string text;
    std::string richText;
    std::shared_ptr<CSurface> image;
};

class ISigningTool : public virtual IToolShape { };

class IEditorToolKit {
public:
    virtual ~IEditorToolKit() = default;
    virtual std::unique_ptr<IRedEyeTool> MakeRedEyeTool(CWorkspace& canvas, int radius) = 0;
    // The collage tool for the photos and a template path ("n\layout_0.json").
    virtual std::unique_ptr<ILayoutTool> MakeLayoutTool(CWorkspace& canvas,
        const std::vector<std::u16string>& paths, const std::u16string& templatePath)
        = 0;
    // The signature actions run through CWorkspace::RunAction. The add action puts a new stamp
    // on the canvas; `added` receives the tool it made.
    virtual std::unique_ptr<IWorkspaceAction> MakeSigningAddAction(
        int kind, std::shared_ptr<SignatureData> data, ISigningTool** added)
        = 0;
    // Kind 0 content (data), 1 font face (text), 2 font size, 3-6 bold, underline, italic,
    // strike-through, 7 text colour, 8 placement (number).
    virtual std::unique_ptr<IWorkspaceAction> MakeSigningEditAction(
        int kind, int number, const std::u16string& text, std::shared_ptr<SignatureData> data)
        = 0;
    virtual std::unique_ptr<IWorkspaceAction> MakeSigningApplyAction(int kind, int placement) = 0;
};

} // namespace editor
