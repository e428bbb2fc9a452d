#pragma once

// The list interface the browser, the commands and the panes call on the current thumbnail
// list without knowing its kind, and the listener base through which a list follows the
// folder tree and the content events. Item indices count the up-folder cell as 0 when the
// shown folder has one; -1 means none.

#include "core/view/IBrowserWnd.h"
#include "content/folders/CZPContentObserver.h"
#include "content/folders/CZPFolder.h"
#include "thumbs/browser/EventHandlerList.h"

#include <cstdint>
#include <string>

namespace content { class CZPFolder; }
namespace content { class IZPContentBase; }

namespace viewer {

// List ids, also the browser's list styles and the keys of the lists in the pane registry.
constexpr int kListLocal = 32935;
constexpr int kListRecent = 32937;
constexpr int kListImportant = 32938;
constexpr int kListCloud = 32939;
constexpr int kListStyleNone = 32934;

class CBaseList : public IBaseList {
public:
    ~CBaseList() override = default;

    // Selection and items.
    virtual int GetNextSelected(int after) = 0;
    virtual void EnsureVisible(int index) = 0;
    virtual int GetFirstSelected() = 0;
    virtual void UnselectAll(int notify) = 0;
    virtual content::ContentRef GetContentAt(int index) = 0;
    // Walks the selected contents: start with *cursor = -1; the up-folder cell is skipped.
    content::ContentRef GetNextSelectedContent(int* cursor);
    virtual void SelectContentIndex(content::CZPFolder* folder, int index, int state) = 0;
    virtual int64_t GetSelectedBytes() = 0;

    virtual void FireSelectContentChanged();
    virtual content::FolderRef GetShownFolder() { return GetCurrentFolder(); }
    virtual void OpenFolder(content::CZPFolder* folder) = 0;
    virtual void OpenSelectedItem() { }
    virtual void Relayout() { }
    void BeginRename() override { }
    virtual int IsRenaming() { return 0; }
    virtual int EndRename() { return 1; }
    virtual void SetThumbnailSize(int cellWidth, int pictureHeight) = 0;
    virtual void SetShowName(int show) = 0;
    virtual int IsNameShown() = 0;
    virtual void SetItemShadow(int) { }
    virtual int FindItemByPath(LPCWSTR name) = 0;
    // Renames through the file system and the shown folder; 1 on success.
    virtual int RenameContent(content::IZPContentBase* content, const std::u16string& newName);
    virtual void RestartThumbnailLoading() { }

    void SetSortOrder(int key, int ascending)
    {
        m_sortKey = key;
        m_sortAscending = ascending;
    }
    int GetSortKey() const { return m_sortKey; }
    int IsSortAscending() const { return m_sortAscending; }
    void SetListId(int id) { m_listId = id; }
    int GetListId() const { return m_listId; }
    int GetUpItemFlag() const { return m_upItem; }
    void SetUpItemFlag(int flag) { m_upItem = flag; }
    // Direction 1: item index to content index; any other: content index to item index.
    int AdjustIndexForUpItem(int direction, int index) const
    {
        if (!m_upItem)
            return index;
        return direction == 1 ? index - 1 : index + 1;
    }

    // Events: selection changed (folder, first selected content, its index, selected count,
    // 0, item count, selected bytes); a folder item was opened (folder, 0); move to parent.
    EventHandlerList<content::CZPFolder*, content::IZPContentBase*, int, int, int, int, int64_t> OnSelectContentChanged;
    EventHandlerList<content::CZPFolder*, int> OnCurrentFolderChanged;
    EventHandlerList<> OnMoveParent;

protected:
    int m_listId { kListLocal };
    int m_sortKey { 0 };
    int m_sortAscending { 1 };
    int m_upItem { 0 };
};

// A list's listener: the browser hooks it to the tree's folder change and to the content
// observer's events.
class CBaseListEvent {
public:
    explicit CBaseListEvent(CBaseList* list)
        : m_list(list)
    {
    }
    virtual ~CBaseListEvent() = default;
    virtual void OnFolderChanged(content::CZPFolder*, int, int) { }
    virtual void OnContentAdded(content::CZPFolder*, content::IZPContentBase*) { }
    virtual void OnContentRemoved(content::CZPFolder*, content::IZPContentBase*) { }
    virtual void OnContentRenamed(content::CZPFolder*, content::IZPContentBase*, LPCWSTR) { }
    virtual void OnContentModified(content::CZPFolder*, content::IZPContentBase*) { }
    virtual void OnThumbNailUpdated(content::CZPFolder*, content::IZPContentBase*, int) { }
    CBaseList* GetList() const { return m_list; }

protected:
    CBaseList* m_list;
};

} // namespace viewer
