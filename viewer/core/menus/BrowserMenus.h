#pragma once

// The browser's menus: the program menu (browser and image view), the folder tree's menu, the
// thumbnail lists' menus (local and cloud drive) and the set the main window routes to.

#include "core/menus/CBaseMenu.h"
#include "core/menus/ViewerAccelerators.h"

namespace viewer {

class CMainMenu : public CBaseGlimmoraMenu {
public:
    using CBaseGlimmoraMenu::CBaseGlimmoraMenu;
    void DispatchCommand(int id) override;
    void UpdateDisabledIds() override;
    void Popup(HWND owner, int x, int y) override;
    // The log-in item shows only while logged out, the log-out item only while logged in.
    void RemoveItems(HMENU menu) override;
};

class CExplorerMenu : public CMainMenu {
public:
    using CMainMenu::CMainMenu;
};

class CImageViewMenu : public CMainMenu {
public:
    using CMainMenu::CMainMenu;
    void UpdateDisabledIds() override;
};

class CFolderTreeMenu : public CBaseGlimmoraMenu {
public:
    using CBaseGlimmoraMenu::CBaseGlimmoraMenu;
    void DispatchCommand(int id) override;
    void UpdateDisabledIds() override;
    void Popup(HWND owner, int x, int y) override;
    // Whether the id is one of the commands the menu carries out, with an item or without
    // (moving to a chosen folder has none).
    static bool Dispatches(int id);
};

class CImageListMenu : public CBaseGlimmoraMenu {
public:
    using CBaseGlimmoraMenu::CBaseGlimmoraMenu;
    void DispatchCommand(int id) override;
    void UpdateDisabledIds() override;
    void Popup(HWND owner, int x, int y) override;
    // Exactly one of the two importance items stays.
    void RemoveItems(HMENU menu) override;
    // The no-selection menu marks the list's view style and sort key.
    void UpdateChecks(HMENU menu) override;
    virtual void DispatchListCommand(int id);
    virtual int GetViewStyleId() const;

protected:
    virtual bool IsCloud() const { return false; }
};

class CStoviaImageListMenu : public CImageListMenu {
public:
    using CImageListMenu::CImageListMenu;
    void DispatchListCommand(int id) override;
    int GetViewStyleId() const override;

protected:
    bool IsCloud() const override { return true; }
};

// The program menu and its accelerator for the window type in front: 0 browser, 1 image view.
class CExplorerMenuSet {
public:
    explicit CExplorerMenuSet(IViewerMenuHost* host);
    ~CExplorerMenuSet();

    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    CBaseMenu* GetTarget() const { return m_current; }
    // Null in image-view mode (the image view has its own keys).
    CBaseAccelerator* GetAccelerator() const;

private:
    CExplorerMenu m_explorerMenu;
    CImageViewMenu m_imageViewMenu;
    CExplorerAccelerator m_explorerAccelerator;
    CImageViewAccelerator m_imageViewAccelerator;
    CBaseMenu* m_current { nullptr };
    int m_mode { 0 };
    CBaseAccelerator* m_accelerator { nullptr };
};

} // namespace viewer
