#pragma once

// The local folder tree: Desktop, Pictures and Computer (the file-system root and the mounted
// volumes) at the top, folders only below, enumerated when first expanded. Selecting a folder
// makes it the content manager's current folder and tells the other panes. It follows folders
// made and removed on disk (inotify on the expanded folders) and volumes coming and going.

#include "browse/panes/FolderDrag.h"
#include "browse/tree/FolderRenameEdit.h"
#include "browse/tree/FolderTreeModel.h"

#include "SkinFont.h"
#include "atlwin.h"
#include "content/folders/ContentManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace common { class IZPControlBase; }
namespace viewer {

class NavHistory;

// The tree view messages the tree answers: its frame sets the row height through them.
constexpr UINT kTreeSetItemHeight = 0x1100 + 27; // TVM_SETITEMHEIGHT
constexpr UINT kTreeGetItemHeight = 0x1100 + 28; // TVM_GETITEMHEIGHT

class CFolderTreeCtrl : public CWindowImpl<CFolderTreeCtrl> {
public:
    DECLARE_WND_CLASS_EX(u"GlimmoraFolderTree", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kListStyleLocal = 32935;
    // The row height until the frame sets one.
    static constexpr int kRowHeight = 22;
    static constexpr int kIndent = 16;
    static constexpr int kMaxNewFolderSuffix = viewer::FolderTreeModel::kMaxNewFolderSuffix;
    static constexpr UINT_PTR kWatchTimer = 1;
    static constexpr UINT_PTR kEditTimer = 2;
    static constexpr int kDragDistance = 10;
    // The folder-tree menu's items the tree carries out itself.
    static constexpr int kCmdNewFolder = 32775;
    static constexpr int kCmdRename = 32777;
    static constexpr int kCmdRefresh = 32798;
    static constexpr int kCmdAddBookmark = 32820;
    static constexpr int kCmdAskBookmark = 1001;
    static constexpr int kFolderTreeMenuId = 201;

    // (folder, flag, value handed on)
    using FolderEvent = std::function<void(content::CZPFolder*, int, void*)>;
    // Asks for an archive's password; false when the user cancels. `wrong` after a refusal.
    using PasswordPrompt = std::function<bool(const std::u16string& archiveName, bool wrong, std::u16string& password)>;
    // Tells the user something (text, caption); the default is a message box over the tree.
    using Notice = std::function<void(const std::u16string& text, const std::u16string& caption)>;
    // Asks the user (text, caption, MB_ buttons) and answers the button pressed.
    using Ask = std::function<int(const std::u16string& text, const std::u16string& caption, UINT type)>;
    // Shows the folder-tree menu at a screen point; its choice comes back as WM_COMMAND.
    using ContextMenu = std::function<void(HWND owner, int x, int y)>;
    // Brings a folder on disk in step with where its contents live before the tree reads it:
    // the cloud drive's tree lists the drive folder into its mirror.
    using FolderLister = std::function<void(const std::u16string& folder)>;
    // Menu items and keys the tree does not carry out itself; true when taken.
    using CommandSink = std::function<bool(int id)>;
    using KeySink = std::function<bool(UINT message, WPARAM key, LPARAM keyData)>;

    BEGIN_MSG_MAP(CFolderTreeCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
    MESSAGE_HANDLER(WM_CONTEXTMENU, OnContextMenu)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_SYSKEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_SETFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnFocus)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
    MESSAGE_HANDLER(WM_GETFONT, OnGetFont)
    MESSAGE_HANDLER(kTreeSetItemHeight, OnSetItemHeight)
    MESSAGE_HANDLER(kTreeGetItemHeight, OnGetItemHeight)
    MESSAGE_HANDLER(1055, OnDragEnter)
    MESSAGE_HANDLER(1056, OnDragOver)
    MESSAGE_HANDLER(1057, OnDragLeave)
    MESSAGE_HANDLER(1058, OnDrop)
    END_MSG_MAP()

    CFolderTreeCtrl();
    ~CFolderTreeCtrl() override;

    void Init(content::ContentManager* manager);
    void InsertRoots();
    // Replaces every root by one folder (the cloud drive's mirror); none for an empty path.
    void InsertSingleRoot(const std::u16string& text, const std::u16string& path);
    int GetListStyle() const { return m_listStyle; }
    void SetListStyle(int style) { m_listStyle = style; }

    // Selects the folder of a path, expanding on the way: the deepest existing folder when
    // `selectDeepest`, else the selection stays. Enters archives (with the password loop).
    int SelectPathText(const std::u16string& path, int selectDeepest);
    int SelectPath(const std::u16string& folder, int selectDeepest);
    // Selects a folder another pane made current, listing it first through the lister: the
    // folders on the way that the listing brought are added, and a folder gone lands on the
    // nearest one left, which is opened.
    int SelectListedPath(const std::u16string& folder);
    void SelectDefaultFolder();
    void SelectItem(FolderTreeItem* item);
    // Scrolls the item's row into the window when its folders are unfolded.
    void EnsureVisible(const FolderTreeItem* item);
    void OnItemSelected(FolderTreeItem* item, int keepIfCurrent);
    void MoveToParent();

    bool Expand(FolderTreeItem* item);
    void Collapse(FolderTreeItem* item);
    int PopulateChildren(FolderTreeItem* item, int skipExisting);
    void RefreshItem(FolderTreeItem* item);
    void RebuildChildren(FolderTreeItem* item, int reopen);
    void RefreshSelected();
    void RefreshDriveRoots();
    // Reads the changes of the watched folders and mount table and brings the items in step.
    void ProcessChanges(int timeoutMs = 0);

    // A child folder made, removed or renamed in a folder the tree has read (from the lists'
    // content events or from the watch on disk).
    void FolderAppeared(const std::u16string& folder, const std::u16string& name);
    void FolderVanished(const std::u16string& folder, const std::u16string& name);
    void FolderRenamed(const std::u16string& folder, const std::u16string& oldName, const std::u16string& newName);

    FolderTreeItem* CreateNewFolder(FolderTreeItem* parent);
    int NewFolderAtSelection();
    int RenameItem(FolderTreeItem* item, const std::u16string& newName);
    // Puts the selected folder's label into editing when its folder may be renamed (not a
    // root, the holding folder writable).
    void BeginRename(FolderTreeItem* item);
    // Ends the label edit: with a text, renames the folder (one name, never over an existing
    // one) and answers 1 when the label keeps the new text; without one it is cancelled.
    int EndLabelEdit(const std::u16string* text);
    bool IsRenaming() const { return m_rename.IsOpen(); }
    HWND EditWindow() const { return m_rename.Window(); }
    // Asks and adds the selected folder to the bookmark list.
    void AddBookmark();
    // The menu items of the folder-tree menu: the tree's own, the rest to the command sink.
    bool RunCommand(int id);
    // Selects the visible item `step` rows away (clamped), or the first / last one.
    void SelectVisible(int step);
    void SelectEdge(bool last);
    // The label's rectangle of an item (client coordinates), empty when it is not shown.
    RECT GetItemTextRect(const FolderTreeItem* item) const;
    // A picture of the item for the drag: its label framed in the selection blue on white.
    GdiObject<HBITMAP> CreateDragImage(const FolderTreeItem* item, RECT& rect) const;

    FolderTreeItem* FindItemByPath(const std::u16string& path) const;
    FolderTreeItem* GetSelectedItem() const { return m_model.Selected(); }
    const std::vector<std::unique_ptr<FolderTreeItem>>& Roots() const { return m_model.Roots(); }
    bool IsRootItem(const FolderTreeItem* item) const { return item && !item->parent; }
    std::u16string GetItemPath(const FolderTreeItem* item) const { return item ? item->path : std::u16string(); }
    int GetScrollOffset() const { return m_scroll; }
    int GetRowHeight() const { return m_rowHeight; }
    bool IsActive() const { return m_active; }
    void SetActive(bool active);
    // Makes this tree the panes' current tree (their keys and commands go to it): a click on
    // one of its folders does so.
    void Activate();
    // Trees that show their selection as inactive while this one has the keyboard (the local
    // tree and the cloud drive's register each other); each takes itself out when it goes.
    void AddPeer(CFolderTreeCtrl* peer);
    void RemovePeer(CFolderTreeCtrl* peer);
    // The viewer control: a click on a folder, or a folder selected by path, asks it for the
    // browser list of this tree's folders (the local list, the cloud drive's).
    void SetControl(common::IZPControlBase* control) { m_control = control; }

    void AddFolderChangedForDirInfoView(FolderEvent handler) { m_onDirInfo.push_back(std::move(handler)); }
    void AddFolderChanged(FolderEvent handler) { m_onFolderChanged.push_back(std::move(handler)); }
    // Told just before the tree makes another folder current, while the list still shows the
    // folder being left.
    void AddFolderLeaving(std::function<void()> handler) { m_onLeaving.push_back(std::move(handler)); }
    // The history hands itself on with the next folder events (a move through the history).
    void SetValueToHandOn(void* value) { m_handOn = value; }
    void SetPasswordPrompt(PasswordPrompt prompt) { m_passwordPrompt = std::move(prompt); }
    // Told the accepted password of an archive (the thumbnail loader reads its entries), and
    // the empty text when the tree leaves the archive, so no copy outlives it.
    void SetArchivePasswordSink(std::function<void(const std::u16string&)> sink) { m_passwordSink = std::move(sink); }
    void SetNotice(Notice notice) { m_notice = std::move(notice); }
    void SetAsk(Ask ask) { m_ask = std::move(ask); }
    void SetContextMenu(ContextMenu menu) { m_contextMenu = std::move(menu); }
    void SetCommandSink(CommandSink sink) { m_commandSink = std::move(sink); }
    void SetKeySink(KeySink sink) { m_keySink = std::move(sink); }
    // Called for a folder clicked, refreshed or moved up to, before its children are brought in
    // step with the disk; without one (the local tree) the disk is read as it is.
    void SetFolderLister(FolderLister lister) { m_lister = std::move(lister); }

    // The pictures of the package drawn for the top items in place of the folder mark, one
    // while unselected and one while selected (the cloud drive's own pair); a plain drive
    // mark of the same size without the package.
    void SetRootIcons(std::u16string normal, std::u16string selected)
    {
        m_rootIcons = { std::move(normal), std::move(selected) };
    }
    enum class ItemIcon { kFolder, kRoot, kRootSelected };
    // The icon an item is drawn with.
    ItemIcon IconOf(const FolderTreeItem* item) const;
    static constexpr int kIconSize = 16;

    // Moves or copies dropped files into the highlighted folder; 1 when the operation ran.
    int DropFiles(const std::vector<std::u16string>& paths, DWORD effect);
    FolderTreeItem* GetDropHighlight() const { return m_dropItem; }
    // The cut look on the selected folder while it waits on the clipboard (when its folder
    // still exists), and off again (Escape, a paste).
    void MarkCut();
    void ClearCutMark();
    FolderTreeItem* GetCutItem() const { return m_cutItem; }
    // Drops are taken (the cloud drive's tree takes none).
    void SetDragDropEnabled(bool enabled);
    bool IsDragDropEnabled() const { return m_dropEnabled; }
    // Off: the tree has no context menu, takes no menu commands, runs none of its command
    // keys (F2, F5, Ctrl+N, the menu key and the keys it hands to the viewer) and renames
    // nothing: the cloud drive's tree, whose folders only the drive changes.
    void SetMenuEnabled(bool enabled) { m_menuEnabled = enabled; }
    bool IsMenuEnabled() const { return m_menuEnabled; }
    // Whether a click on a folder counts in the click statistics (the cloud drive's does not).
    void SetCountsClicks(bool counts) { m_countsClicks = counts; }
    bool IsDropTargetRegistered() const { return m_dropTarget.IsRegistered(); }
    // The path of the folder being dragged in or out.
    const std::u16string& GetDraggedPath() const { return m_draggedPath; }
    // Asked when a drag enters: whether one of the bookmark list's own rows is being dragged.
    void SetBookmarkDragQuery(std::function<bool()> query) { m_bookmarkDragging = std::move(query); }

    // The characters that cannot appear in a folder name (typed into the tree: swallowed); only
    // the nine printable ones, as Backspace, Enter and Escape must still reach the tree.
    static bool IsForbiddenNameChar(char16_t c);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnContextMenu(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    void BeginDrag();
    // Lets go of every pointer into `gone` and its subtree (null: into the whole tree) before
    // those items are destroyed.
    void Forget(const FolderTreeItem* gone);
    void ShowContextMenu(int x, int y);
    std::vector<FolderTreeItem*> VisibleItems() const { return m_model.VisibleItems(); }
    static int DepthOf(const FolderTreeItem* item) { return viewer::FolderTreeModel::DepthOf(item); }
    // Where a row of this depth starts, as drawn.
    int RowX(int depth) const;
    LRESULT OnChar(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFont(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetFont(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(Font()); }
    LRESULT OnSetItemHeight(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnGetItemHeight(UINT, WPARAM, LPARAM, BOOL&) { return m_rowHeight; }
    HFONT Font() const { return m_givenFont ? m_givenFont : m_font.Get(); }
    // The window's own vertical bar follows the scroll in pixels (a skin host draws it).
    void UpdateScrollBar();
    LRESULT OnDragEnter(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragOver(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDragLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDrop(UINT, WPARAM, LPARAM, BOOL&);
    DWORD DropEffectFor(const FolderTreeItem* item, DWORD keyState) const;

    // Lists the item's folder through the lister, then brings its children in step with the
    // disk; a folder gone from the disk takes its item along, up to the nearest one left,
    // which is answered. Without a lister the item itself.
    FolderTreeItem* ListAndSync(FolderTreeItem* item);
    FolderTreeItem* SyncChildren(FolderTreeItem* item);
    void RaiseFolderChanged(content::CZPFolder* folder, void* value);
    void RaiseFolderLeaving();
    bool EnsureArchivePassword(const std::u16string& archiveName);
    void Layout();
    void LayoutItem(FolderTreeItem* item, int depth, int& y);
    void DrawItem(HDC dc, const FolderTreeItem& item, int depth) const;
    FolderTreeItem* HitTest(POINT p, int* depth = nullptr) const;
    void Notify(const std::u16string& key, const std::u16string& fallback);

    void AskForListStyle();

    content::ContentManager* m_manager { nullptr };
    common::IZPControlBase* m_control { nullptr };
    std::vector<CFolderTreeCtrl*> m_peers;
    // The folders themselves; the control keeps where they are drawn and what the pointer does.
    viewer::FolderTreeModel m_model;
    std::vector<FolderEvent> m_onDirInfo;
    std::vector<FolderEvent> m_onFolderChanged;
    std::vector<std::function<void()>> m_onLeaving;
    void* m_handOn { nullptr };
    PasswordPrompt m_passwordPrompt;
    std::function<void(const std::u16string&)> m_passwordSink;
    bool m_passwordHanded { false };
    Notice m_notice;
    bool m_active { true };
    int m_listStyle { kListStyleLocal };
    bool m_dropEnabled { true };
    bool m_menuEnabled { true };
    bool m_countsClicks { true };
    FolderTreeItem* m_dropItem { nullptr };
    FolderTreeItem* m_cutItem { nullptr };
    std::u16string m_draggedPath;
    std::function<bool()> m_bookmarkDragging;
    PaneDropTarget m_dropTarget;
    bool m_dragArmed { false };
    POINT m_pressPoint {};
    FolderTreeItem* m_dragSource { nullptr };
    FolderTreeItem* m_slowClickItem { nullptr };
    viewer::FolderRenameEdit m_rename { [this](const std::u16string* text) { EndLabelEdit(text); } };
    Ask m_ask;
    ContextMenu m_contextMenu;
    CommandSink m_commandSink;
    KeySink m_keySink;
    FolderLister m_lister;
    std::pair<std::u16string, std::u16string> m_rootIcons;
    int m_scroll { 0 };
    // How far the rows are drawn to the left, so that a deep selected folder stays in view.
    int m_xScroll { 0 };
    int m_contentHeight { 0 };
    bool m_updatingBar { false };
    skin::CSkinFont m_font;
    // The frame's font (not owned), drawn with instead of the tree's own.
    HFONT m_givenFont { nullptr };
    int m_rowHeight { kRowHeight };
};

} // namespace viewer
