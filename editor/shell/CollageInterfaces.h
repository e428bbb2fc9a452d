#pragma once

// Collage mode of the photo-edit window: switching the side bar and the bottom strip, the
// collage panels' commands for the collage canvas's layout tool, and the collage canvas's size.

#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace editor {

class CResizeLayoutProperty;

class IEditToolWnd {
public:
    // Side-bar modes.
    static constexpr int kEditMode = 0;
    static constexpr int kCollageMode = 1;

    virtual ~IEditToolWnd() = default;
    virtual void SetCollageMode(int on) = 0;
    virtual int GetToolMode() = 0;
    virtual void OpenCollage(const std::vector<std::u16string>& paths) = 0;
};

// The commands act on the shown canvas's layout tool and do nothing without one.
class ILayout {
public:
    virtual ~ILayout() = default;
    virtual void OpenLayout(const std::vector<std::u16string>& paths) = 0;
    virtual void SetCellLineValue(int value) = 0;
    virtual void SetBackgroundColor(COLORREF colour) = 0;
    virtual void SetBackgroundSkin(const std::u16string& imageName) = 0;
    virtual void SetCellLineWidth(int width) = 0;
    virtual void SetCellLineFlag(bool on) = 0;
    virtual void SetCellLineColor(COLORREF colour) = 0;
    virtual void ApplyTemplate(const std::u16string& templatePath) = 0;
    virtual void ClearCells() = 0;
    virtual void PutPhoto(const std::u16string& path) = 0;
    virtual void FillCells(const std::vector<std::u16string>& paths) = 0;
    virtual void RotateSelectedCell(int direction) = 0;
    virtual void SetSelectedCellValue(int value) = 0;
    virtual void ClearCellAt(POINT clientPoint) = 0;
    virtual void RemovePhoto(const std::u16string& path) = 0;
    virtual bool IsSelectedCellEmpty() = 0;
    virtual int GetFilledCellCount() = 0;
    virtual void ExcludeSelectedPhoto() = 0;
    // Burns the cells in and saves the collage where the user chooses.
    virtual void ApplyLayout() = 0;
    // Whether there is unsaved collage work.
    virtual bool IsLayoutModified() = 0;
};

class ILayoutReSize {
public:
    virtual ~ILayoutReSize() = default;
    virtual SIZE GetLayoutSize() = 0;
    virtual SIZE GetDefaultLayoutSize() = 0;
    virtual void ResizeLayout(std::shared_ptr<CResizeLayoutProperty> property) = 0;
};

} // namespace editor
