#pragma once

// The browser window (folder panes, thumbnail list) as the control drives it.

#include "content/folders/ContentRefPtr.h"
#include "wintypes.h"

#include <string>
#include <vector>

class CZPFolder;
class IZPContentBase;

// The list object of the browser.
class IBaseList {
public:
    virtual ~IBaseList() = default;
    virtual HWND GetHwnd() = 0;
    virtual int GetItemCount() = 0;
    virtual int GetSelectedCount() = 0;
    virtual std::vector<ContentRefPtr<IZPContentBase>> GetSelectedContents() = 0;
    virtual int GetFocusIndex() = 0;
    virtual void SetFocusIndex(int index) = 0;
    virtual ContentRefPtr<CZPFolder> GetCurrentFolder() = 0;
    virtual void SelectAll() = 0;
    virtual void ClearSelection(int repaint) = 0;
    virtual void SelectIndexInFolder(CZPFolder* folder, int index, int show) = 0;
    virtual void Refresh(int relayout, int erase) = 0;
    virtual int IndexOfName(LPCWSTR name) = 0;
    virtual void Sort(int key, int order) = 0;
    virtual void SetThumbSize(int width, int height) = 0;
    virtual void ApplyThumbSize() = 0;
    virtual void SetHideNames(int hide) = 0;
    virtual void OpenFocusedItem() = 0;
    virtual void ClearCutMarks() = 0;
    virtual void MarkCut(IZPContentBase* content) = 0;
    // Rounded thumbnail corners on or off; the list repaints. Lists without them ignore it.
    virtual void SetThumbRound(int /*round*/) { }
    // Starts renaming the focused item in place; lists that rename nothing ignore it.
    virtual void BeginRename() { }
    // Lists of a stored collection (important, recent photos) read their rows again and keep
    // the selected rows that are still there; folder lists ignore it.
    virtual void ReloadCollection() { }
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
};
