#pragma once

// The window of a thumbnail list: scrolls vertically over its cells, paints them off-screen,
// turns mouse, wheel and keys into selection and scrolling, starts drags of the selected files
// and accepts dropped files. The local folder list derives from it.

#include "atlwin.h"
#include "thumbs/lists/CBaseList.h"
#include "suitelists/DragOut.h"
#include "SkinFont.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace suitelists { class CZPCacheManager; }
namespace viewer {

class CViewerControl;

} // namespace viewer

namespace suitelists { class CBaseLocalFolderView; }
namespace suitelists { class CBaseLocalView; }
namespace common { class CIDropTarget; }

namespace viewer {

class CThumbList : public CWindowImpl<CThumbList, CWindow, CControlWinTraits>, public CBaseList {
public:
    DECLARE_WND_CLASS_EX(u"Glimmora_ThumbList", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT kSelectionChangedMessage = 3024;
    static constexpr UINT kThumbnailReadyMessage = WM_APP + 0x3A1;
    // Contents were added, removed or renamed: the cells are rebuilt on the list's thread.
    static constexpr UINT kContentsChangedMessage = WM_APP + 0x3A2;
    static constexpr UINT_PTR kAutoScrollTimer = 8000;
    static constexpr UINT kAutoScrollMs = 50;
    static constexpr int kDragDistance = 10;
    static constexpr COLORREF kBackground = RGB(221, 224, 230);

    static constexpr UINT kDragEnterMessage = 1055;
    static constexpr UINT kDragOverMessage = 1056;
    static constexpr UINT kDragLeaveMessage = 1057;
    static constexpr UINT kDropMessage = 1058;
    // A button of a cell (the star) was clicked: wParam its command id.
    static constexpr UINT kCellButtonMessage = 6025;
    static constexpr int kNameHeight = 22;
    static constexpr int kFontPoints = 8;
    static constexpr COLORREF kDragImageKey = suitelists::kDragImageKey;

    CThumbList();
    ~CThumbList() override;

    HWND CreateList(HWND parent, const RECT& rect);
    void SetLoader(suitelists::CZPCacheManager* loader) { m_loader = loader; }
    void SetControl(CViewerControl* control) { m_control = control; }

    // IBaseList (what the control asks).
    HWND GetHwnd() override { return m_hWnd; }
    int GetItemCount() override;
    int GetSelectedCount() override;
    std::vector<content::ContentRefPtr<content::IZPContentBase>> GetSelectedContents() override;
    int GetFocusIndex() override;
    void SetFocusIndex(int index) override;
    content::ContentRefPtr<content::CZPFolder> GetCurrentFolder() override { return m_folder; }
    void SelectAll() override;
    void ClearSelection(int repaint) override;
    void SelectIndexInFolder(content::CZPFolder* folder, int index, int show) override;
    void Refresh(int relayout, int erase) override;
    int IndexOfName(LPCWSTR name) override { return FindItemByPath(name); }
    void Sort(int key, int order) override;
    void SetThumbSize(int width, int height) override { SetThumbnailSize(width, height); }
    void ApplyThumbSize() override { Relayout(); }
    // The control hands over the value it keeps as "HideFilenameInListview": the show flag.
    void SetHideNames(int show) override { SetShowName(show ? 1 : 0); }
    void OpenFocusedItem() override { OpenSelectedItem(); }
    // The list's items leave out files that are not shown: indexes are mapped by content.
    int ListToFolderIndex(int index) override;
    int FolderToListIndex(int index) override;

    // What the list does itself with a key (Ctrl down or not); Navigate leaves the key to the
    // folder view's moves. Each kind of list answers from its own table.
    enum class ListKey { Navigate, Open, Rename, UpFolder, SelectAll, Refused };
    virtual ListKey KeyFor(int key, bool control) const;
    void ClearCutMarks() override;
    void MarkCut(content::IZPContentBase* content) override;

    // CBaseList.
    int GetNextSelected(int after) override;
    void EnsureVisible(int index) override;
    int GetFirstSelected() override;
    void UnselectAll(int notify) override;
    content::ContentRef GetContentAt(int index) override;
    void SelectContentIndex(content::CZPFolder* folder, int index, int state) override;
    int64_t GetSelectedBytes() override;
    void OpenFolder(content::CZPFolder* folder) override;
    void Relayout() override;
    void SetThumbnailSize(int cellWidth, int pictureHeight) override;
    void SetShowName(int show) override;
    int IsNameShown() override { return m_showName; }
    // Rounded, shadowed cells ("ThumbRound") or plain ones; repaints.
    void SetItemShadow(int shadow) override;
    void SetThumbRound(int round) override { SetItemShadow(round); }
    int FindItemByPath(LPCWSTR name) override;
    void RestartThumbnailLoading() override { RequestThumbnails(); }
    void BeginRename() override;
    void RenameWhenListed(const std::u16string& name) override;
    int IsRenaming() override { return m_renameEdit && ::IsWindowVisible(m_renameEdit) ? 1 : 0; }
    // The rename dialog, asked while names are hidden: shows `oldName` and answers true with
    // the new name when confirmed. The program installs it; without one the inline edit opens
    // over the bottom of the cell.
    using RenameDialog = std::function<bool(HWND owner, const std::u16string& oldName, std::u16string& newName)>;
    static void SetRenameDialog(RenameDialog dialog);
    // How a refused rename is told; a message box over the list unless one is installed.
    using RenameNotice = std::function<void(HWND owner, const std::u16string& text)>;
    static void SetRenameNotice(RenameNotice notice);
    int EndRename() override;
    void OpenSelectedItem() override;

    // The list window's geometry (tests and the browser).
    int GetScrollOffset() const { return m_offset; }
    void SetScrollOffset(int offset);
    int GetContentHeight() const { return m_contentHeight; }
    suitelists::CBaseLocalFolderView* GetFolderView() const { return m_view.get(); }
    int GetCellWidth() const { return m_cellWidth; }
    int GetPictureHeight() const { return m_pictureHeight; }
    // Item rectangle in client coordinates (laid-out items only; empty otherwise).
    RECT ClientItemRect(int index) const;
    // The drag image of the selection: up to four pictures stacked, with the count badge
    // from two items on; empty without a selection.
    GdiObject<HBITMAP> CreateDragImage(int* drawnCount = nullptr);
    // Makes the cells again from the folder's contents; the selected contents stay selected.
    void RebuildKeepingSelection();
    // Repaints the cell of a content whose thumbnail arrived (UI thread).
    void OnThumbnailReady(int contentId);
    // The effect a drop of these files at a client point would have (none, copy, move).
    DWORD DropEffectAt(POINT client, const std::vector<std::u16string>& files, DWORD keyState);
    // Copies or moves dropped files into the folder under the point; the effect done.
    DWORD DropFiles(POINT client, const std::vector<std::u16string>& files, DWORD keyState);
    // Draws the list into a device context of the client size (paint and tests).
    virtual void DrawList(HDC dc, const RECT& client);
    // The soft shadows along the top and bottom edges over the cells. The bottom one has two
    // looks: 1 the second (the browser's folder and collection lists), 0 the first.
    void SetBottomShadowVariant(int variant);
    int GetBottomShadowVariant() const { return m_bottomShadowVariant; }
    void SetBackgroundColor(COLORREF colour) { m_background = colour; }
    // The tiled ground picture the list paints instead of its colour; made when the window is
    // (from the package open then), none when the package has no such picture.
    HBRUSH GetGroundBrush() const { return m_groundBrush; }
    DWORD GetReadError() const { return m_readError; }
    // Before creation: 0 registers no drop target (nothing can be dropped on the list).
    void SetDropTargetEnabled(int enabled) { m_dropEnabled = enabled != 0; }
    bool IsDropTargetRegistered() const { return m_dropTarget != nullptr; }
    // Hooks the content observer's events for a list window: arriving thumbnails repaint their
    // cell, added, removed and renamed contents (and modified ones, when asked) rebuild the
    // cells. Events may come from a loader's thread, so they only post to the window. The
    // cookies unhook them.
    static std::vector<int> FollowContentEvents(HWND list, bool modifiedToo);
    static void StopFollowing(std::vector<int>& cookies);

    BEGIN_MSG_MAP(CThumbList)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(kDragEnterMessage, OnDragEnter)
    MESSAGE_HANDLER(kDragOverMessage, OnDragOver)
    MESSAGE_HANDLER(kDragLeaveMessage, OnDragLeave)
    MESSAGE_HANDLER(kDropMessage, OnDrop)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(kSelectionChangedMessage, OnSelectionChanged)
    MESSAGE_HANDLER(kThumbnailReadyMessage, OnThumbnailReadyMessage)
    MESSAGE_HANDLER(kContentsChangedMessage, OnContentsChanged)
    MESSAGE_HANDLER(kCellButtonMessage, OnCellButton)
    END_MSG_MAP()

protected:
    static constexpr char16_t kTopShadowImage[] = u"/Assets/Images/Main/Background/bg_Top_shadow_01.png";
    static constexpr char16_t kBottomShadowImage1[] = u"/Assets/Images/Main/Background/br_btm_shadow_01.png";
    static constexpr char16_t kBottomShadowImage2[] = u"/Assets/Images/Main/Background/br_btm_shadow_02.png";
    static constexpr char16_t kGroundImage[] = u"/Assets/Images/Main/Background/bg_body_01.png";

    virtual void RequestThumbnails();
    void DrawEdgeShadows(HDC dc, const RECT& client) const;
    void PostSelectionChanged();
    void UpdateLayout();
    void RebuildItems();
    int IndexAt(POINT client) const;
    suitelists::CBaseLocalView* DropFolderItemAt(POINT client);
    void ClearDropMark();
    // Marks the folder cell under the point as the drop's target, unmarks the others.
    void MarkDropFolderAt(POINT client);
    std::u16string FolderPathForDrop(POINT client);
    void BeginDrag();
    bool CommitRename(const std::u16string& typed);
    void RenameWithDialog(const content::ContentRef& content);
    // Renames `target` to `name` and says why when that fails.
    void RenameOrTell(content::IZPContentBase* target, const std::u16string& name);
    // The first selected item and its content, for opening; null without one or without a control.
    suitelists::CBaseLocalView* ItemToOpen(content::ContentRef& content);
    // Opens a photo of the list: full screen while the list is maximised, else the photo window
    // on `path` (empty: the browser's focused photo).
    void OpenPhoto(const std::u16string& path);

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragEnter(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragOver(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDrop(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSelectionChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnThumbnailReadyMessage(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnContentsChanged(UINT, WPARAM, LPARAM, BOOL&)
    {
        RebuildKeepingSelection();
        RenamePending();
        return 0;
    }
    void RenamePending();
    LRESULT OnCellButton(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        OnCellButtonClicked(static_cast<int>(wParam));
        return 0;
    }
    // What the list does after a cell's button changed its photo (the star: the favourites).
    virtual void OnCellButtonClicked(int) { }

    std::unique_ptr<suitelists::CBaseLocalFolderView> m_view;
    content::FolderRef m_folder;
    int m_cellWidth { 90 };
    int m_pictureHeight { 90 };
    int m_showName { 1 };
    common::CIDropTarget* m_dropTarget { nullptr };
    bool m_dropEnabled { true };
    // Lists beside a photo (the TIFF page strip) have no edge shadows.
    bool m_edgeShadows { true };
    // Lists beside a photo keep their plain colour: no ground picture.
    bool m_groundPicture { true };
    HBRUSH m_groundBrush { nullptr };
    int m_bottomShadowVariant { 0 };
    // The window the list was made in (the list host): a scroll wrapper may stand between them.
    HWND m_host { nullptr };
    std::vector<std::u16string> m_dragFiles;
    std::vector<int> m_cutIds;
    suitelists::CZPCacheManager* m_loader { nullptr };
    CViewerControl* m_control { nullptr };
    int m_offset { 0 };
    int m_contentHeight { 0 };
    int m_pressState { 0 };
    POINT m_pressPoint {};
    HWND m_renameEdit { nullptr };
    int m_renameIndex { -1 };
    std::u16string m_pendingRename;
    bool m_rebuildAfterRename { false };
    skin::CSkinFont m_font;
    // Why the folder shown could not be listed, 0 when it could: its empty list says so.
    DWORD m_readError { 0 };
    COLORREF m_background { kBackground };
};

} // namespace viewer
