#pragma once

// The browser window (folder panes, thumbnail list) as the control drives it.

#include "content/folders/CZPFolder.h"
#include "content/folders/ContentRefPtr.h"
#include "wintypes.h"

#include <string>
#include <vector>

namespace content { class CZPFolder; }
namespace content { class IZPContentBase; }

namespace viewer {

// The list object of the browser.
class IBaseList {
public:
    virtual ~IBaseList() = default;
    virtual HWND GetHwnd() = 0;
    virtual int GetItemCount() = 0;
    virtual int GetSelectedCount() = 0;
    virtual std::vector<content::ContentRefPtr<content::IZPContentBase>> GetSelectedContents() = 0;
    virtual int GetFocusIndex() = 0;
    virtual void SetFocusIndex(int index) = 0;
    virtual content::ContentRefPtr<content::CZPFolder> GetCurrentFolder() = 0;
    virtual void SelectAll() = 0;
    virtual void ClearSelection(int repaint) = 0;
    virtual void SelectIndexInFolder(content::CZPFolder* folder, int index, int show) = 0;
    virtual void Refresh(int relayout, int erase) = 0;
    virtual int IndexOfName(LPCWSTR name) = 0;
    virtual void Sort(int key, int order) = 0;
    virtual void SetThumbSize(int width, int height) = 0;
    virtual void ApplyThumbSize() = 0;
    virtual void SetHideNames(int hide) = 0;
    // 1 when the cells show their names.
    virtual int IsNameShown() { return 1; }
    virtual void OpenFocusedItem() = 0;
    virtual void ClearCutMarks() = 0;
    virtual void MarkCut(content::IZPContentBase* content) = 0;
    // Rounded thumbnail corners on or off; the list repaints. Lists without them ignore it.
    virtual void SetThumbRound(int /*round*/) { }
    // Starts renaming the focused item in place; lists that rename nothing ignore it.
    virtual void BeginRename() { }
    // Selects the item of this name and starts renaming it once the list shows it (a folder
    // just made, which the list learns of later); lists that rename nothing ignore it.
    virtual void RenameWhenListed(const std::u16string& /*name*/) { }
    // Lists of a stored collection (important, recent photos) read their rows again and keep
    // the selected rows that are still there; folder lists ignore it.
    virtual void ReloadCollection() { }
    // The content of a list item; null for none and for the cell that leads up a folder.
    virtual content::ContentRefPtr<content::IZPContentBase> GetContentAt(int /*index*/) { return nullptr; }
    // A list index as the index of its content in the list's folder, and back; -1 for none.
    // Lists whose items are their folder's contents in order answer the index itself.
    virtual int ListToFolderIndex(int index) { return index; }
    virtual int FolderToListIndex(int index) { return index; }
};

// What the control asks the browser to show when the user comes back to it: a folder, with the
// photo at a folder index focused (-1 none). The tree selects the folder by path when the tree
// mode is 1 (an archive), else by its item id list.
struct BrowserFolderRequest {
    content::ContentRefPtr<content::CZPFolder> folder;
    int treeMode { 0 };
    int index { -1 };
};

class IBrowserWnd {
public:
    virtual ~IBrowserWnd() = default;
    // False keeps the browser in front (it is busy and refuses to be left).
    virtual bool CanLeave() = 0;
    virtual bool IsBusy() = 0;
    virtual int GetViewStyle() = 0;
    virtual IBaseList* GetListObject() = 0;
    virtual void SetThumbMaximize(int on) = 0;
    virtual void SetViewStyle(int style) = 0;
    virtual void SortList(int key, int order) = 0;
    virtual void MoveUpDir() = 0;
    virtual void ToggleItemInfoView() = 0;
    virtual void RotateSelection(int direction) = 0;
    virtual void FlipSelection(int direction) = 0;
    virtual void GrowThumbnails() = 0;
    virtual void ShrinkThumbnails() = 0;
    // The folder request of the main frame (message 33068 of the browser): shows the folder
    // of `path`, selecting its tree item by path (tree mode 1) or by item id list (0), the
    // photo `index` focused (-1 none). A browser that takes no requests ignores it.
    virtual void RequestFolder(const std::u16string& path, int treeMode, int index)
    {
        (void)path;
        (void)treeMode;
        (void)index;
    }
    // The control's folder request. A posted one acts after the caller returns (the browser was
    // just made and lays out first); otherwise at once. A browser that takes none ignores it.
    virtual void RequestFolderAt(const BrowserFolderRequest& /*request*/, bool /*post*/) { }
    // The left pane's splitter position (0 without panes), and putting it back.
    virtual int GetSplitterPos() { return 0; }
    virtual void SetSplitterPos(int /*position*/) { }
    // The folder of the tree item in focus while the current folder tree has the keyboard
    // focus; null otherwise.
    virtual content::ContentRefPtr<content::CZPFolder> GetFocusedTreeFolder() { return nullptr; }
    // The edit set changed in another suite program: the photo basket reads it again.
    virtual void RefreshBasket() { }
};

} // namespace viewer
