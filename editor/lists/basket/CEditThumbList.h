#pragma once

// The list of the photo-basket screen: the edit set (all of it, or the edited photos only) as a
// grid of named thumbnails over the shared folder view and cells. It follows the synchroniser,
// reports the selection to the basket's toolbars, zooms with Ctrl+wheel and opens the selected
// photos for editing on a double click.

#include "lists/edit/EditFolderContents.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "lists/framework/CThumbList.h"
#include "lists/sync/CThumbListSyncMgr.h"

#include "common/dragdrop/CIDropTarget.h"
#include "content/folders/ContentRefPtr.h"
#include "suitelists/CFolderView.h"
#include "suitelists/CListRenameEdit.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace content { class CZPFolder; }
namespace suitelists { class CZPCacheManager; }
namespace content { class CZPPhotoContent; }

namespace editorlists {

// The two lines the basket's bottom toolbar shows for a selection.
struct SelectionInfoTexts {
    std::u16string first;
    std::u16string second;
};
SelectionInfoTexts FormatSelectionInfo(
    const std::u16string& name, int width, int height, uint64_t bytes, int bitsPerPixel, int count);

class CEditThumbList : public CThumbList,
                       public editor::IBaseThumbList,
                       public editor::IEditThumbList,
                       public IThumbListSyncListener {
public:
    static constexpr int kListKind = 6;
    static constexpr COLORREF kBackground = RGB(0xBA, 0xBA, 0xBA);
    static constexpr int kNameHeight = 22;
    // Posted by the content observer's thumbnail event (any thread): a thumbnail arrived.
    static constexpr UINT kThumbnailReadyMessage = WM_APP + 0x3B1;
    // "개별사진 편집하기": edit the selected photos.
    static constexpr int kEditEachCommand = 32776;
    // "이름 바꾸기": sent to the command sink by a slow second click on a photo's name.
    static constexpr int kRenameCommand = 32777;

    BEGIN_MSG_MAP(CEditThumbList)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMoveDrag)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDownRename)
    MESSAGE_HANDLER(kThumbnailReadyMessage, OnThumbnailReady)
    MESSAGE_HANDLER(common::WM_DROPTARGET_DRAGENTER, OnDragEnter)
    MESSAGE_HANDLER(common::WM_DROPTARGET_DRAGOVER, OnDragOver)
    MESSAGE_HANDLER(common::WM_DROPTARGET_DROP, OnDrop)
    CHAIN_MSG_MAP(CThumbList)
    END_MSG_MAP()

    explicit CEditThumbList(CThumbListSyncMgr& sync);
    ~CEditThumbList() override;

    HWND CreateList(HWND parent, const RECT& rect, UINT id);
    // What a double click or the edit button runs (the command 32776); none: nothing happens.
    void SetCommandSink(std::function<void(int)> sink) { m_commandSink = std::move(sink); }

    // Chooses from the right-click menu at a screen point: the chosen id, 0 for none. Unset: the
    // menu is tracked on the screen.
    using MenuChooser = std::function<UINT(HMENU menu, POINT screen)>;
    void SetMenuChooser(MenuChooser chooser) { m_menuChooser = std::move(chooser); }

    // Opens the name edit over the first selected photo's name (the name without its extension).
    void RenameSelected();
    bool IsRenaming() const;
    // Commits an open name edit.
    void EndRename() override;
    void OnSlowClick() override;
    // Renames the photo at `index` on disk to `newName` (one name in the same folder, never over
    // another file) and moves its place in the set; false when nothing was renamed.
    bool RenamePhoto(int index, const std::u16string& newName);

    // The background thumbnail loader (not owned); none: the cells show what their photos have.
    void SetLoader(suitelists::CZPCacheManager* loader) { m_loader = loader; }

    // Fills the list from the synchroniser's entries.
    void LoadFolder();
    content::CZPFolder* GetCurrentFolder() const { return m_folder.Get(); }
    std::u16string PathAt(int index) const;
    int IndexOfPath(const std::u16string& path) const;

    // CThumbList
    void NotifySelectionChanged() override;
    void RequestVisibleThumbnails(int force) override;
    void OnItemSizeChanged() override;
    // The cells, the empty basket's picture when there is no photo, and the shadows along the
    // top and bottom edges.
    void DrawContent(HDC dc, const RECT& paint) override;
    int GetListKind() const override { return kListKind; }
    // The set's path of the photo (the one the synchroniser knows).
    std::u16string ItemPath(int index) const override { return PathAt(index); }

    // IBaseThumbList
    void GetSelectedPaths(std::vector<std::u16string>& paths) override;
    void GetSelectedIndexes(std::vector<int>& indexes) override;
    int SelectIndexes(const std::vector<int>& indexes, int clearFirst) override;
    int SelectPaths(const std::vector<std::u16string>& paths, int clearFirst) override;
    int GetSelectedCount() override { return m_view ? CThumbList::GetSelectedCount() : -1; }
    int GetSelectedModifiedCount() override;
    int GetModifiedCloudCount() override;

    // IEditThumbList
    void AddThumbListListener(editor::IEidtThumbListListener* listener) override;
    void RemoveThumbListListener(editor::IEidtThumbListListener* listener) override;
    void AddFileChangeListener(editor::IEditListFileChangeListener* listener) override;
    void RemoveFileChangeListener(editor::IEditListFileChangeListener* listener) override;
    void SetItemSize(int width, int height) override { CThumbList::SetItemSize(width, height); }

    // IThumbListSyncListener
    void OnFilesRemoved(const std::vector<std::u16string>&) override { LoadFolder(); }
    void OnAllRemoved() override;
    void OnEditedOnlyChanged(int flag) override;
    void OnStateChanged(const std::u16string& path, int state) override;
    void OnListReloaded() override { ReloadKeepingSelection(); }
    void OnFilesAdded(const std::vector<std::u16string>&) override { ReloadKeepingSelection(); }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnThumbnailReady(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    // Files dragged from other programs: taken as a copy when one of them is an editable photo.
    LRESULT OnDragEnter(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragOver(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDrop(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMoveDrag(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDownRename(UINT, WPARAM, LPARAM, BOOL&);

    void ReloadKeepingSelection();
    // The selection told to the listeners: the photo at `index` (-1: none).
    void TellSelection(int index);
    void TellNoSelection();

    CThumbListSyncMgr& m_sync;
    suitelists::CEditFolderView m_editView;
    content::ContentRefPtr<content::CZPFolder> m_folder;
    // The set's path of each item, as the synchroniser knows it (items are in the folder's order).
    std::vector<std::u16string> m_itemPaths;
    // Per item: lies in the cloud drive's cache (as read at the last load).
    std::vector<char> m_cloud;
    std::function<void(int)> m_commandSink;
    std::vector<editor::IEidtThumbListListener*> m_listListeners;
    std::vector<editor::IEditListFileChangeListener*> m_fileListeners;
    std::mutex m_listenerLock;
    int m_thumbnailCookie { 0 };
    MenuChooser m_menuChooser;
    common::CIDropTarget* m_dropTarget { nullptr };
    bool m_dropAccepted { false };
    std::unique_ptr<suitelists::CListRenameEdit> m_renameEdit;
    suitelists::CZPCacheManager* m_loader { nullptr };
};

} // namespace editorlists
