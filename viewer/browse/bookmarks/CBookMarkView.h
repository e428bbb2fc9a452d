#pragma once

// The bookmark section of the My PC pane: up to six folders, one row each. A click opens the
// folder (through the owner), a second click on the selected row renames it in place, the
// close mark of a hovered row deletes it; rows are reordered by dragging and folders dropped
// on the list become bookmarks where they land.

#include "browse/bookmarks/BookmarkList.h"
#include "browse/panes/FolderDrag.h"

#include "SkinFont.h"
#include "atlwin.h"

#include <functional>

namespace viewer {

class CBookMarkView : public CWindowImpl<CBookMarkView> {
public:
    DECLARE_WND_CLASS_EX(u"BookMarkView", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kRowHeight = 26;
    static constexpr int kEmptyHeight = 60;
    static constexpr UINT kMsgListChanged = 7821;
    static constexpr UINT kMsgOpenBookmark = 7822;
    static constexpr UINT kCmdUnfold = 388;
    static constexpr int kDragDistance = 10;

    enum RowState : int { kPlain = 32, kSelected = 1, kHovered = 16 };

    // Asks the user (text, caption, MB_ type) and answers the button.
    using Ask = std::function<int(const std::u16string&, const std::u16string&, UINT)>;

    BEGIN_MSG_MAP(CBookMarkView)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_CTLCOLOREDIT, OnCtlColorEdit)
    MESSAGE_HANDLER(1055, OnDragEnter)
    MESSAGE_HANDLER(1056, OnDragOver)
    MESSAGE_HANDLER(1057, OnDragLeave)
    MESSAGE_HANDLER(1058, OnDrop)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnEditKillFocus)
    MESSAGE_HANDLER(WM_KEYDOWN, OnEditKeyDown)
    MESSAGE_HANDLER(WM_CHAR, OnEditChar)
    END_MSG_MAP()

    CBookMarkView();
    ~CBookMarkView() override;

    void SetOwnerWindow(HWND owner) { m_owner = owner; }
    void SetAsk(Ask ask) { m_ask = std::move(ask); }
    // Asks through the installed asker, else with a message box over the list.
    int AskUser(const std::u16string& text, const std::u16string& caption, UINT type);

    BookmarkList& Model() { return m_list; }
    const BookmarkList& Model() const { return m_list; }
    int GetCount() const { return static_cast<int>(m_list.GetCount()); }
    int GetContentHeight() const;
    bool HasPath(const std::u16string& path) const { return m_list.HasPath(path); }
    // Adds a folder with the checks of the list (known, full: told to the user).
    void AddBookmarkPath(const std::u16string& path);
    void SetSelectedPath(const std::u16string* path);
    bool IsDraggingBookmark() const { return m_draggingBookmark; }
    bool IsDropTargetRegistered() const { return m_dropTarget.IsRegistered(); }
    // The row's folder offered to other windows; a drop on this list moves the row. The
    // effect of the drop (the list itself never changes on a drop elsewhere).
    DWORD StartDrag();
    // The tooltip shows each row's full path.
    HWND ToolTipWindow() const { return m_toolTip; }
    void Relayout(bool notify);

    // A folder, or a symbolic link to one (the path is then replaced by the link's target).
    static bool IsFolderOrFolderLink(std::u16string& path);
    // Where a drop at a client point would insert.
    int InsertionIndexAt(POINT p) const;
    int IndexAt(POINT p) const;
    // Adds the dropped folders before `index`, in drop order; true when one was added.
    bool AddDroppedFolders(const std::vector<std::u16string>& paths, int index);

    int StateOf(int index) const { return m_states.at(static_cast<size_t>(index)); }
    RECT RowRect(int index) const;
    RECT CloseRect(int index) const;
    bool IsRenaming() const { return m_editIndex >= 0; }
    HWND EditWindow() const { return m_edit.m_hWnd; }
    void BeginRename(int index);
    void CommitRename();
    int CancelRename();

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    void DrawCloseMark(HDC dc, const RECT& close) const;
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColorEdit(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragEnter(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragOver(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDrop(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEditChar(UINT, WPARAM, LPARAM, BOOL&);

    int AddBookmark(const std::u16string& path, int index, bool notify);
    void SyncStates();
    void MarkPath(const std::u16string& path);
    void UpdateHover(POINT p, bool clear);
    void OpenSelected();
    void DeleteAt(POINT p);
    void SelectAt(POINT p);
    int SelectedIndex() const;
    int AcceptsDrop(const std::vector<std::u16string>& paths) const;
    void DrawEmptyText(HDC dc, const RECT& client) const;
    void UpdateToolTips();
    void RelayToToolTip(UINT message, WPARAM wParam, LPARAM lParam);

    BookmarkList m_list;
    std::vector<int> m_states;
    HWND m_owner { nullptr };
    Ask m_ask;
    std::u16string m_currentPath;
    int m_scroll { 0 };
    int m_editIndex { -1 };
    int m_pressEditIndex { -1 };
    RECT m_renameFrame {};
    bool m_commitGuard { false };
    bool m_draggingBookmark { false };
    bool m_dragOver { false };
    int m_insertIndex { -1 };
    DWORD m_dropEffect { 0 };
    int m_mouseState { 0 }; // 0 idle, 1 pressed on a row, 2 dragging
    POINT m_pressed {};
    POINT m_mouse { -1, -1 };
    CContainedWindow m_edit { this, 1 };
    HBRUSH m_editBrush { nullptr };
    skin::CSkinFont m_font;
    PaneDropTarget m_dropTarget;
    HWND m_toolTip { nullptr };
    int m_toolCount { 0 };
};

} // namespace viewer
