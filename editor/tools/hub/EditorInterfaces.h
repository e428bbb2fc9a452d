#pragma once

// The interfaces of the editor program's windows that the canvas tools call. The windows
// implement them; the tools reach them only through UIInterfaceMgr, at the moment of use.

namespace editor::tools {

// The edit window's top toolbar: the size read-out of the current tool.
class IWorkspaceToolInfo {
public:
    virtual ~IWorkspaceToolInfo() = default;
    // Image pixels; (0, 0) hides the read-out.
    virtual void SetSelectionSize(int width, int height) = 0;
};

// From the canvas to the crop panel.
class IWorkspaceToCutUiInterface {
public:
    virtual ~IWorkspaceToCutUiInterface() = default;
    virtual void NotifyCutSize(int width, int height) = 0;
};

// The edit window's red-eye feature.
class IRemoveRedEye {
public:
    virtual ~IRemoveRedEye() = default;
    virtual void StartRedEye(int radius) = 0;
    virtual void StopRedEye() = 0;
    virtual void SetRedEyeSize(int radius) = 0;
    virtual void ApplyRedEye() = 0;
    // An unrecorded red-eye pass inside the current red-eye circle.
    virtual void PreviewRedEye() = 0;
    virtual void CancelRedEye() = 0;
};

} // namespace editor::tools
