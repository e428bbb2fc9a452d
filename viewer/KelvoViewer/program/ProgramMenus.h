#pragma once

// The program's menus: the program menu of the main-menu button, the thumbnail list's menu,
// and the keyboard tables of the browser, all from the viewer's dialogs, over the viewer's
// windows. Items whose action belongs to a part this build does not have are grayed and their
// keys are left to the window they were meant for.

#include "IViewerMenus.h"
#include "dialogs/menus/BrowserMenus.h"
#include "dialogs/menus/IViewerMenuHost.h"
#include "dialogs/menus/ViewerAccelerators.h"

#include <vector>

class IBaseList;
class IBrowserWnd;

class CProgramMenus final : public IViewerMenus, public IViewerMenuHost {
public:
    CProgramMenus();
    ~CProgramMenus() override;
    CProgramMenus(const CProgramMenus&) = delete;
    CProgramMenus& operator=(const CProgramMenus&) = delete;

    // Menu ids and commands whose action this build does not have.
    static bool IsAvailable(int menuId);
    static bool IsCommandAvailable(int command);

    // IViewerMenus
    void SelectForWindowType(int type) override;
    bool PopupMainMenu(HWND owner, int x, int y) override;
    bool DispatchMenuCommand(int id) override;
    bool TranslateKey(HWND target, UINT message, WPARAM key, LPARAM keyData) override;
    void PopupListMenu(HWND list, int x, int y) override;

    // IViewerMenuHost
    bool HasControl() override;
    void Raise(int commandId, const CommandArgs& args) override;
    void SendClick(int area, int code) override;
    bool IsLoggedIn() override;
    void Login() override { }
    void Logout() override { }
    void OpenHelp() override { }
    void ShowAbout(HWND owner) override;
    ProgramMenuState GetProgramMenuState() override;
    int GetSelectionClass(bool cloud) override;
    ListMenuState GetListMenuState(bool cloud) override;
    FolderTreeMenuState GetFolderTreeMenuState() override;
    HWND GetListWindow() override;
    bool GetListSort(bool cloud, int& kind, int& ascending) override;
    void RunInPlace(int menuId, bool fromTree) override;
    std::vector<int> UnavailableIds() override;

private:
    IBrowserWnd* Browser() const;
    IBaseList* List() const;
    // The key to an accelerator when its row maps it to something this build does.
    bool Translate(CBaseAccelerator& accelerator, UINT message, int key, LPARAM keyData, bool programMenu);

    CExplorerMenuSet m_set;
    CImageListMenu m_listMenu;
    CImageListAccelerator m_listAccelerator;
    // The menu shown last gets the command the window system posts back.
    CBaseMenu* m_shown { nullptr };
};
