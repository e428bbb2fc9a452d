#pragma once

// The crop panel and the photo-edit window do not know each other: two controllers of the window
// carry the panel's settings to the canvas and the crop frame's size back to the panel.

namespace editor {

// What the crop panel sets (UIInterfaceMgr::GetCutUiToWorkspace).
class ICutUiToWorkspaceInterface {
public:
    virtual ~ICutUiToWorkspaceInterface() = default;
    virtual void SetCropPercent(int percent) = 0;
    // 602 free, 603 the photo's own ratio, 604 to 610 fixed ratios.
    virtual void SetCropRatio(int preset) = 0;
    // Records a size that came from the canvas; the frame does not move.
    virtual void SetCropSize(int width, int height) = 0;
    // An unchanged width or height is dropped.
    virtual void SetCropWidth(int width) = 0;
    virtual void SetCropHeight(int height) = 0;
    virtual void ApplyCrop() = 0;
};

// The crop panel's side: shows the size the user dragged the frame to.
class IWorkspaceToCutUi {
public:
    virtual ~IWorkspaceToCutUi() = default;
    virtual void ShowCropSize(int width, int height) = 0;
};

// What the crop frame reports (UIInterfaceMgr::GetWorkspaceToCutUi).
class IWorkspaceToCutUiInterface {
public:
    virtual ~IWorkspaceToCutUiInterface() = default;
    virtual void OnCropSizeChanged(int width, int height) = 0;
    // The crop panel registers itself when it builds its controls.
    virtual void SetTarget(IWorkspaceToCutUi* panel) = 0;
};

} // namespace editor
