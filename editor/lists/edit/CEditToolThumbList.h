#pragma once

// The strip of editable photos in the image box, left of the photo-edit window: the edit set
// (all of it, or the edited photos only) as one column of the shared editing cells
// (`CEditToolThumbView`) over the list framework. A click opens the photo in the edit window, a
// click on a hovered cell's remove button takes the photo out of the set; the strip follows the
// synchroniser and scrolls with the wheel and the keys.

#include "lists/edit/ThumbListInterfaces.h"
#include "lists/framework/CThumbList.h"
#include "lists/sync/CThumbListSyncMgr.h"

#include "PlugInWindows.h"
#include "content/bitmap/BitmapPtr.h"
#include "content/folders/ContentRefPtr.h"
#include "suitelists/CFolderView.h"

#include <map>
#include <string>
#include <vector>

namespace content { class CZPFolder; }

namespace editorlists {

// The strip's cells: one column 10 px inside the strip's edges, square to the column's width,
// 2 px apart.
struct StripLayout {
    static constexpr int kMargin = 10;
    static constexpr int kGap = 2;

    int clientWidth { 0 };

    int ItemSize() const;
};

class CEditToolThumbList : public CThumbList,
                           public editor::IImageBoxList,
                           public editor::IBaseThumbList,
                           public editor::IToolThumbList,
                           public IThumbListSyncListener {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorPhotoStrip", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr COLORREF kBackground = RGB(237, 237, 237);
    static constexpr int kListKind = 7;
    // Posted to itself: remove the first selected photo.
    static constexpr UINT kRemoveSelectedMessage = 2025;
    // The side of the thumbnail a photo is decoded to on first sight.
    static constexpr int kThumbBox = 100;

    BEGIN_MSG_MAP(CEditToolThumbList)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSizeStrip)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnPress)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnRelease)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMoveStrip)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheelStrip)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDownStrip)
    MESSAGE_HANDLER(kRemoveSelectedMessage, OnRemoveSelected)
    CHAIN_MSG_MAP(CThumbList)
    END_MSG_MAP()

    explicit CEditToolThumbList(CThumbListSyncMgr& sync);
    ~CEditToolThumbList() override;

    // IImageBoxList
    HWND Create(HWND parent, const RECT& rect, DWORD style) override;
    HWND GetHwnd() const override { return m_hWnd; }
    void Relayout() override;
    std::vector<std::u16string> GetPaths() const override { return m_itemPaths; }
    editor::IBaseThumbList* GetBaseThumbList() override { return this; }
    editor::IToolThumbList* GetToolThumbList() override { return this; }

    // IBaseThumbList
    void GetSelectedPaths(std::vector<std::u16string>& paths) override;
    void GetSelectedIndexes(std::vector<int>& indexes) override;
    int SelectIndexes(const std::vector<int>& indexes, int clearFirst) override;
    int SelectPaths(const std::vector<std::u16string>& paths, int clearFirst) override;
    int GetSelectedCount() override;
    int GetSelectedModifiedCount() override;
    int GetModifiedCloudCount() override;

    // IToolThumbList
    void RemovePhoto(const std::u16string& path) override;
    void RemovePhotos(const std::vector<std::u16string>& paths) override;
    void RemoveSelectedLater() override;

    // IThumbListSyncListener
    void OnFilesAdded(const std::vector<std::u16string>& paths) override;
    void OnFilesRemoved(const std::vector<std::u16string>&) override { Reload(true); }
    void OnAllRemoved() override { Reload(true); }
    void OnEditedOnlyChanged(int) override;
    void OnStateChanged(const std::u16string& path, int state) override;
    void OnListReloaded() override { Reload(true); }

    // CThumbList
    // Photos seen for the first time are decoded (the embedded thumbnail when the file has one).
    void RequestVisibleThumbnails(int force) override;
    // The greyed scroll bar of a strip without its own, then the cells.
    void DrawContent(HDC dc, const RECT& paint) override;
    int GetListKind() const override { return kListKind; }
    std::u16string ItemPath(int index) const override { return PathAt(index); }

    void Reload(bool keepSelection);
    int GetSelectedIndex() const { return GetFirstSelectedIndex(); }
    int GetScrollOffset() const { return m_position; }
    // The cell under the pointer (-1: none), which shows its remove button.
    int GetHoverIndex() const;
    // The set's path of the photo at `index`; empty when none.
    std::u16string PathAt(int index) const;
    int IndexOfPath(const std::u16string& path) const;
    suitelists::CEditToolThumbView* CellAt(int index) const;
    // The cell whose picture lies under a client point; -1 when none.
    int IndexAt(POINT client) const;

protected:
    // The cells this list shows.
    virtual int CellViewType() const { return suitelists::kViewEditTool; }
    // A release on a cell (away from its remove button) when the press did not become a drag.
    virtual void OnCellReleased(int index);
    void Select(int index, bool open);
    void OpenInEditWindow(const std::u16string& path);

    CThumbListSyncMgr& m_sync;
    suitelists::CEditToolFolderView m_toolView;
    content::ContentRefPtr<content::CZPFolder> m_folder;
    // The set's path and state of each cell, in the cells' order.
    std::vector<std::u16string> m_itemPaths;
    std::vector<int> m_states;
    std::vector<char> m_cloud;

    virtual LRESULT OnMouseMoveStrip(UINT, WPARAM, LPARAM, BOOL&);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSizeStrip(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPress(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRelease(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheelStrip(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDownStrip(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRemoveSelected(UINT, WPARAM, LPARAM, BOOL&);
    void RemoveLast(const std::vector<std::u16string>& paths);
    const content::BitmapPtr& Thumbnail(const std::u16string& path);

    // Decoded thumbnails, kept while their photo is listed (a photo that could not be read
    // keeps an empty slot and is not tried again).
    std::map<std::u16string, content::BitmapPtr> m_thumbnails;
};

} // namespace editorlists
