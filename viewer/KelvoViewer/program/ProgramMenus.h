#pragma once

// The program's menus: the program menu of the main-menu button, the thumbnail list's menu,
// the folder tree's menu, the photo windows' right-click menus, and the keyboard tables of the
// browser and the tree, all from the viewer's dialogs, over the viewer's windows. Items whose action belongs to a part this build does not have are grayed and their
// keys are left to the window they were meant for.

#include "CProgramPhotoMenuHost.h"
#include "core/view/IViewerMenus.h"
#include "core/menus/BrowserMenus.h"
#include "core/menus/HeaderMenus.h"
#include "core/menus/IViewerMenuHost.h"
#include "core/menus/ViewerAccelerators.h"
#include "content/folders/ContentRefPtr.h"

#include <vector>

namespace viewer {

class CFolderTreeCtrl;

} // namespace viewer

namespace content { class CZPFolder; }
namespace viewer {

class IBaseList;
class IBrowserWnd;
struct FolderTreeItem;

class CProgramMenus final : public IViewerMenus, public IViewerMenuHost {
public:
    CProgramMenus();
    ~CProgramMenus() override;
    CProgramMenus(const CProgramMenus&) = delete;
    CProgramMenus& operator=(const CProgramMenus&) = delete;

    // Menu ids whose action this build does not have.
    static bool IsAvailable(int menuId);
    static std::vector<int> MissingIds();
    // The menus the program runs now, or null.
    static CProgramMenus* Installed();

    // The tree's right-click menu, the items it leaves to the viewer and its keys go through
    // the program's folder-tree menu and table; file actions of its items act on the tree's
    // selected folder.
    static void JoinFolderTree(CFolderTreeCtrl& tree);
    // Whether the tree's item may not be added to the bookmarks: no folder, or one there already.
    static bool IsBookmarkAddBlocked(const FolderTreeItem* item);

    // IViewerMenus
    void SelectForWindowType(int type) override;
    bool PopupMainMenu(HWND owner, int x, int y) override;
    bool DispatchMenuCommand(int id) override;
    bool TranslateKey(HWND target, UINT message, WPARAM key, LPARAM keyData) override;
    void PopupListMenu(HWND list, int x, int y) override;
    bool PopupSortMenu(HWND owner, int x, int y, bool cloud) override;
    bool DispatchHeaderCommand(int id, bool cloud) override;
    void SetSortItem(int id, bool cloud) override;
    std::u16string GetSortItemText(bool cloud) override;

    // IViewerMenuHost
    bool HasControl() override;
    void Raise(int commandId, const common::CommandArgs& args) override;
    void SendClick(int area, int code) override;
    bool IsLoggedIn() override;
    void Login() override;
    void Logout() override;
    void OpenHelp() override;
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
    // The header's sort menu of local folders or of the cloud drive's mirror.
    CSortTypeMenu& SortMenu(bool cloud);
    IBaseList* List() const;
    // Selects the first photo of the list's folder (nothing without one).
    void FocusFirstPhoto();
    // The one folder selected in the list and nothing else (class 0), or null.
    content::ContentRefPtr<content::CZPFolder> SelectedOneFolder(bool cloud);
    // The list's photo or folder shown in the file manager, selected in its own folder.
    void ShowListItemInFileManager();
    // The browser shows the cloud-drive list.
    bool IsCloudListShown() const;
    // The key to an accelerator when its row maps it to something this build does.
    bool Translate(CBaseAccelerator& accelerator, UINT message, int key, LPARAM keyData, bool programMenu);

    void PopupTreeMenu(CFolderTreeCtrl& tree, HWND owner, int x, int y);
    bool RunTreeCommand(CFolderTreeCtrl& tree, int id);
    bool TranslateTreeKey(CFolderTreeCtrl& tree, UINT message, int key, LPARAM keyData);
    // The tree's own file actions on its selected folder (the control's act on the list).
    bool RaiseForTree(CFolderTreeCtrl& tree, int commandId, const common::CommandArgs& args);
    void CopyTreeFolder(CFolderTreeCtrl& tree, bool cut);
    void PasteIntoTreeFolder(CFolderTreeCtrl& tree);
    void DeleteTreeFolder(CFolderTreeCtrl& tree);
    static bool IsChangeableTreeFolder(const CFolderTreeCtrl& tree, const FolderTreeItem* item);

    CExplorerMenuSet m_set;
    CImageListMenu m_listMenu;
    CStoviaImageListMenu m_cloudListMenu;
    CImageListAccelerator m_listAccelerator;
    CStoviaListAccelerator m_cloudListAccelerator;
    CFolderTreeMenu m_treeMenu;
    CFolderTreeAccelerator m_treeAccelerator;
    // The folder header's menus.
    CLocalSortTypeMenu m_localSort;
    CStoviaSortTypeMenu m_cloudSort;
    CViewTypeMenu m_viewType;
    // The tree whose menu item or key runs now; its file items act on it.
    CFolderTreeCtrl* m_tree { nullptr };
    CProgramPhotoMenuHost m_photoHost;
    // The menu shown last gets the command the window system posts back.
    CBaseMenu* m_shown { nullptr };
};

} // namespace viewer
