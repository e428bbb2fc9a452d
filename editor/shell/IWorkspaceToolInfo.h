#pragma once

// The top toolbar's read-outs that canvases, tools and actions feed
// (UIInterfaceMgr::GetCanvasSizeListener).

#include "wintypes.h"

namespace editor {

class IWorkspaceToolInfo {
public:
    virtual ~IWorkspaceToolInfo() = default;
    // Image pixels.
    virtual void SetCursorPos(POINT point) = 0;
    virtual void ShowCursorPos(bool show) = 0;
    // (0, 0) hides the selection size.
    virtual void SetSelectionSize(int width, int height) = 0;
    virtual void ShowSelectionSize(bool show) = 0;
    virtual void ClearResizeTarget() = 0;
    // Shown after the image size.
    virtual void SetResizeTarget(int width, int height) = 0;
};

} // namespace editor
