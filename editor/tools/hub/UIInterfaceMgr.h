#pragma once

// The one way panels, canvas tools and lists reach the live windows of the editor's main area.
// Nothing is cached: every call asks the program's window directory afresh and answers the
// live window's interface, or null when that window is not there. Callers use the answer for
// the current message only.

#include "wintypes.h"

namespace editor {
class IImageEditWindow;
class ILayout;
class ILayoutReSize;
class IRemoveRedEye;
class IWorkspaceToCutUiInterface;
class IWorkspaceToolInfo;
// Interfaces of the photo lists; they are declared by their windows.
class IBaseThumbList;
class IEditThumbList;
class IToolThumbList;
class ILayoutThumbList;
} // namespace editor

namespace editor::tools {

// The collage side bar's layout-type panel, declared by its window.
class ILayoutType;

// What the photo-edit window hands out (each null while its part is not there).
class IEditWindowInterfaces {
public:
    virtual ~IEditWindowInterfaces() = default;
    virtual IImageEditWindow* GetImageEditWindow() { return nullptr; }
    // The top toolbar's window and its size read-out.
    virtual HWND GetTopToolbarWindow() { return nullptr; }
    virtual IWorkspaceToolInfo* GetTopToolbar() { return nullptr; }
    virtual IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() { return nullptr; }
    virtual IRemoveRedEye* GetRemoveRedEye() { return nullptr; }
    // The edit-tool window manager: whether it is there, and the id of the tool window shown
    // (0 the edit-tool side bar, 1 the collage side bar).
    virtual bool HasEditToolWnd() { return false; }
    virtual int GetCurrentToolId() { return 0; }
    // The image box's two lists.
    virtual IToolThumbList* GetLayoutToolList() { return nullptr; }
    virtual IToolThumbList* GetEditToolList() { return nullptr; }
    virtual IBaseThumbList* GetLayoutBaseList() { return nullptr; }
    virtual IBaseThumbList* GetEditToolBaseList() { return nullptr; }
    virtual ILayoutThumbList* GetLayoutThumbList() { return nullptr; }
    // The collage side bar's layout-type panel; null until the side bar (tool window 1) exists.
    virtual ILayoutType* FindLayoutType() { return nullptr; }
    // The collage commands and the collage canvas's size (shell/CollageInterfaces.h).
    virtual ILayout* GetLayout() { return nullptr; }
    virtual ILayoutReSize* GetLayoutReSize() { return nullptr; }
};

// What the photo-basket window hands out.
class IBasketWindowInterfaces {
public:
    virtual ~IBasketWindowInterfaces() = default;
    virtual IBaseThumbList* GetPhotoList() { return nullptr; }
    virtual IEditThumbList* GetEditThumbList() { return nullptr; }
};

// The main-area window switcher of the program.
class IMainAreaWindows {
public:
    static constexpr int kBasketWindowId = 0;
    static constexpr int kEditWindowId = 1;
    virtual ~IMainAreaWindows() = default;
    virtual int GetShownWindowId() = 0;
    // The window registered under the id, or null.
    virtual IEditWindowInterfaces* FindEditWindow() = 0;
    virtual IBasketWindowInterfaces* FindBasketWindow() = 0;
};

class UIInterfaceMgr {
public:
    static UIInterfaceMgr& GetInstance();

    bool Initialize() { return true; }
    void Finalize() { }
    // The program's switcher (null when it goes away).
    void SetMainAreaWindows(IMainAreaWindows* windows) { m_windows = windows; }
    IMainAreaWindows* GetMainAreaWindows() const { return m_windows; }

    IImageEditWindow* GetImageEditWindow() const;
    // Only while the top toolbar is a live window.
    IWorkspaceToolInfo* GetCanvasSizeListener() const;
    IWorkspaceToCutUiInterface* GetWorkspaceToCutUi() const;
    IRemoveRedEye* GetRemoveRedEye() const;
    IEditThumbList* GetEditThumbList() const;
    ILayoutThumbList* GetLayoutThumbList() const;
    // The layout list while the collage side bar is current, else the edit-tool list.
    IToolThumbList* GetToolThumbList() const;
    // The basket's list while the basket is in front, else as GetToolThumbList.
    IBaseThumbList* GetBaseThumbList() const;
    ILayoutType* GetLayoutType() const;
    ILayout* GetLayout() const;
    ILayoutReSize* GetLayoutReSize() const;

private:
    UIInterfaceMgr() = default;
    IEditWindowInterfaces* EditWindow() const;

    IMainAreaWindows* m_windows { nullptr };
};

} // namespace editor::tools
