#pragma once

// The strip of editable photos in the image box, left of the photo-edit window: the edit set
// (all of it, or the edited photos only) as one column of thumbnails. A click opens the photo in
// the edit window; the strip follows the synchroniser and scrolls with the wheel and the keys.

#include "lists/edit/ThumbListInterfaces.h"
#include "lists/sync/CThumbListSyncMgr.h"

#include "PlugInWindows.h"
#include "atlwin.h"
#include "content/bitmap/BitmapPtr.h"

#include <map>
#include <string>
#include <vector>

namespace editorlists {

// Where the strip's cells lie: one column inside margins, cells square to the column's width.
struct StripLayout {
    static constexpr int kMargin = 10;
    static constexpr int kGap = 2;

    int clientWidth { 0 };

    int ItemSize() const;
    RECT CellRect(int index) const; // in content coordinates
    int ContentHeight(int count) const;
    // The cell under a content point; -1 between cells, in the margins or past the last cell.
    int HitTest(int x, int contentY, int count) const;
};

// The remove button a hovered cell shows at its top right: one frame of a strip of four button
// states `frameWidth` wide, 2 px in from the picture's right and 3 px down from its top.
RECT StripCloseButtonRect(const RECT& picture, int frameWidth, int imageHeight);
// The mark of an edited photo at the picture's top left, 3 px in.
POINT StripEditMarkOrigin(const RECT& picture);
// The part of a `width` x `height` thumbnail that fills a `areaWidth` x `areaHeight` drag area
// without distortion, cut about the thumbnail's middle.
RECT StripDragCrop(int width, int height, int areaWidth, int areaHeight);

class CEditToolThumbList : public CWindowImpl<CEditToolThumbList>,
                           public editor::IImageBoxList,
                           public editor::IBaseThumbList,
                           public editor::IToolThumbList,
                           public IThumbListSyncListener {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorPhotoStrip", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr COLORREF kBackground = RGB(237, 237, 237);
    static constexpr COLORREF kSelection = RGB(38, 132, 214);
    // Posted to itself: remove the first selected photo.
    static constexpr UINT kRemoveSelectedMessage = 2025;

    BEGIN_MSG_MAP(CEditToolThumbList)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(kRemoveSelectedMessage, OnRemoveSelected)
    END_MSG_MAP()

    explicit CEditToolThumbList(CThumbListSyncMgr& sync);
    ~CEditToolThumbList() override;

    // IImageBoxList
    HWND Create(HWND parent, const RECT& rect, DWORD style) override;
    HWND GetHwnd() const override { return m_hWnd; }
    void Relayout() override;
    std::vector<std::u16string> GetPaths() const override;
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

    void Reload(bool keepSelection);
    int GetSelectedIndex() const { return m_selected; }
    int GetScrollOffset() const { return m_offset; }
    // The cell under the mouse (-1: none), which shows its remove button.
    int GetHoverIndex() const { return m_hover; }
    // The remove button of a listed cell in client coordinates; empty without the button's picture.
    RECT CloseButtonOf(int index) const;
    // The drag picture of a listed photo: its thumbnail filling the drag area on the see-through
    // colour; null when the photo has no thumbnail.
    HBITMAP DragImageOf(int index);

protected:
    // A press on a cell away from its remove button: the strip selects and opens the photo.
    virtual void OnCellPressed(int index);
    // A release on the cell the press was on, when the press did not become a drag.
    virtual void OnCellReleased(int) { }
    // Framed in blue: the selected photo in the strip.
    virtual bool IsFramed(int index) const { return index == m_selected; }
    // The cell under a client point; -1 when none.
    int CellAt(POINT client) const;
    RECT ClientCellRect(int index) const;

    CThumbListSyncMgr& m_sync;
    std::vector<EditEntry> m_listed;
    int m_selected { -1 };
    int m_pressed { -1 };
    POINT m_pressPoint {};

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRemoveSelected(UINT, WPARAM, LPARAM, BOOL&);
    void RemoveLast(const std::vector<std::u16string>& paths);

protected:
    // The hover and, in subclasses, a drag from the pressed cell.
    virtual LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    void Select(int index, bool open);
    void EnsureVisible(int index);
    void OpenInEditWindow(const std::u16string& path);
    const content::BitmapPtr& Thumbnail(const std::u16string& path);

private:
    void SetHover(int index, POINT point);
    int ClientHeight() const;

    std::map<std::u16string, content::BitmapPtr> m_thumbnails;
    int m_offset { 0 };
    int m_hover { -1 };
    POINT m_mouse { -1, -1 };
};

} // namespace editorlists
