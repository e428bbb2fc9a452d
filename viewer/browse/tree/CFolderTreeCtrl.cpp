/*
 * Shows a folder tree in a window and turns clicks, keys, timer ticks and drops into changes of
 * one folder model and calls to the content manager. The model owns the items; the raw pointers
 * kept here for renaming, dragging, dropping, cutting and slow clicks are cleared by Forget when
 * an item goes. Layout derives row positions from the scroll offset, and painting, hit testing and
 * scrolling read those rows, so a change in the tree's shape needs a Layout before they are used.
 * Selecting takes two steps: SelectItem moves the highlight, then OnItemSelected opens the folder
 * and tells the handlers.
 */
#include "browse/tree/CFolderTreeCtrl.h"
#include "browse/panes/PaneHelpers.h"
#include "menu/CSkinMenu.h"
#include "core/input/ViewerInputHandlers.h"

#include "browse/tree/ArchivePath.h"
#include "browse/tree/TreeDrop.h"
#include "common/dragdrop/DropVolume.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/cloud/StoviaCache.h"
#include "browse/panes/DropRecord.h"
#include "browse/bookmarks/CBookMarkView.h"
#include "browse/panes/CPaneHub.h"

#include "suitelists/CShellFileOp.h"

#include "common/controls/CZPControlBase.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/files/FileNameRules.h"
#include "SkinPaint.h"
#include "content/archive/IZPUnzipper.h"
#include "content/folders/IZPContentBase.h"
#include "fileapi.h"
#include "oleidl.h"
#include "shellfileop.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "wingdi.h"
#include "winstring.h"
#include "winuser.h"
#include "winutf.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace viewer {

using namespace common;

using namespace skin;

using namespace content;

using namespace suitelists;

namespace {

constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(46, 48, 54);
constexpr COLORREF kSelectedBack = RGB(68, 149, 230);
constexpr COLORREF kExpander = RGB(120, 122, 128);
constexpr COLORREF kCutText = RGB(160, 162, 166);
constexpr int kLeftMargin = 4;
constexpr int kExpanderWidth = 14;
constexpr int kIconWidth = 20;
// The least of a deep selected folder's label kept in view.
constexpr int kLabelRoom = 64;
constexpr UINT kWatchIntervalMs = 500;

// The content model joins its paths with "\"; the tree's are native.
bool SamePath(LPCWSTR a, const std::u16string& b)
{
    return a && win32::NativePath(a) == win32::NativePath(b);
}

} // namespace

CFolderTreeCtrl::CFolderTreeCtrl()
{
    m_model.SetForgetting([this](const FolderTreeItem* gone) { Forget(gone); });
}

CFolderTreeCtrl::~CFolderTreeCtrl()
{
    // The items go with the model; nothing is left to point into them.
    m_model.SetForgetting(nullptr);
    // Each peer's RemovePeer calls back into this tree and erases from m_peers, so the loop has to
    // run over a copy.
    for (CFolderTreeCtrl* peer : std::vector<CFolderTreeCtrl*>(m_peers))
        peer->RemovePeer(this);
}

// Links both trees with one call. The entry is stored before the peer is called: A.AddPeer(B)
// stores B, B.AddPeer(A) stores A, and the call that comes back to A finds B in the list and stops
// there.
void CFolderTreeCtrl::AddPeer(CFolderTreeCtrl* peer)
{
    if (!peer || peer == this || std::find(m_peers.begin(), m_peers.end(), peer) != m_peers.end())
        return;
    m_peers.push_back(peer);
    peer->AddPeer(this);
}

void CFolderTreeCtrl::RemovePeer(CFolderTreeCtrl* peer)
{
    const auto found = std::find(m_peers.begin(), m_peers.end(), peer);
    if (found == m_peers.end())
        return;
    // Erased before the peer is told, so that the peer's call back finds nothing and the mutual
    // recursion ends.
    m_peers.erase(found);
    peer->RemovePeer(this);
}

void CFolderTreeCtrl::Activate()
{
    CPaneHub::GetInstance().SetCurrentTree(this);
}

void CFolderTreeCtrl::AskForListStyle()
{
    if (m_control)
        ControlBaseBroadcast(m_control, kSetViewStyle, m_listStyle);
}

bool CFolderTreeCtrl::IsForbiddenNameChar(char16_t c)
{
    return common::IsRefusedTypedChar(c);
}

// The watch timer is started here and nowhere else in the class's code below, and only when the
// window already exists. A tree initialised before its window gets its roots but does not poll for
// disk changes.
void CFolderTreeCtrl::Init(ContentManager* manager)
{
    m_manager = manager;
    InsertRoots();
    if (m_hWnd) {
        SetTimer(kWatchTimer, kWatchIntervalMs);
        Layout();
    }
}

void CFolderTreeCtrl::InsertRoots()
{
    m_model.InsertRoots();
}

void CFolderTreeCtrl::InsertSingleRoot(const std::u16string& text, const std::u16string& path)
{
    m_model.InsertSingleRoot(text, path);
    Layout();
}

// Reads children without placing them: unlike RefreshItem and Expand it runs no Layout, so new
// children of an open folder have no valid rows until one follows.
int CFolderTreeCtrl::PopulateChildren(FolderTreeItem* item, int skipExisting)
{
    return m_model.Populate(item, skipExisting != 0) ? 1 : 0;
}

void CFolderTreeCtrl::RefreshItem(FolderTreeItem* item)
{
    if (!item)
        return;
    m_model.Refresh(item);
    Layout();
}

bool CFolderTreeCtrl::Expand(FolderTreeItem* item)
{
    if (!item)
        return false;
    const bool read = m_model.Expand(item);
    Layout();
    return read;
}

void CFolderTreeCtrl::Collapse(FolderTreeItem* item)
{
    if (!item)
        return;
    m_model.Collapse(item);
    Layout();
}

// Rereads the folder's children. With `reopen`, OnItemSelected gets 0 for keepIfCurrent, so the
// folder is opened again even when it is the current one; passing 1 would only repeat the
// notification and leave the lists as they were.
void CFolderTreeCtrl::RebuildChildren(FolderTreeItem* item, int reopen)
{
    if (!item)
        return;
    m_model.Reread(item);
    Layout();
    if (reopen)
        OnItemSelected(item, 0);
}

void CFolderTreeCtrl::RefreshSelected()
{
    RebuildChildren(ListAndSync(m_model.Selected()), 1);
}

// Lets the lister bring the folder's content first and then matches the children to it; the other
// order would sync against the old state. The returned item replaces the one passed in, since a
// folder that is gone gives way to another item, and callers must go on with the result. Without a
// lister, or for null and the computer node, the item comes back untouched.
FolderTreeItem* CFolderTreeCtrl::ListAndSync(FolderTreeItem* item)
{
    if (!m_lister || !item || item->computer)
        return item;
    m_lister(item->path);
    return SyncChildren(item);
}

FolderTreeItem* CFolderTreeCtrl::SyncChildren(FolderTreeItem* item)
{
    item = m_model.SyncChildren(item);
    Layout();
    if (m_hWnd)
        Invalidate();
    return item;
}

FolderTreeItem* CFolderTreeCtrl::FindItemByPath(const std::u16string& path) const
{
    return m_model.FindByPath(path);
}

// Moves the highlight only: no folder is opened and no handler is told, so callers that want that
// follow with OnItemSelected. Layout runs before EnsureVisible because the latter reads the item's
// row.
void CFolderTreeCtrl::SelectItem(FolderTreeItem* item)
{
    m_model.Select(item);
    if (m_hWnd) {
        Layout();
        EnsureVisible(item);
        Invalidate();
    }
}

void CFolderTreeCtrl::EnsureVisible(const FolderTreeItem* item)
{
    if (!item || !m_hWnd)
        return;
    // A folder under a closed ancestor was not placed by the last Layout, so its row is stale and
    // cannot be scrolled to.
    for (const FolderTreeItem* p = item->parent; p; p = p->parent)
        if (!p->expanded)
            return;
    RECT client {};
    GetClientRect(&client);
    const int height = client.bottom - client.top;
    const int top = item->row.top + m_scroll; // in content coordinates
    int scroll = m_scroll;
    // Scrolls by the least amount that shows the whole row. With rows of 20, a height of 100 and a
    // scroll of 40, a row at 150 ends at 170, past 140, so the scroll becomes 70 and the row ends
    // at the bottom edge.
    if (top < scroll)
        scroll = top;
    else if (top + m_rowHeight > scroll + height)
        scroll = top + m_rowHeight - height;
    scroll = std::clamp(scroll, 0, std::max(0, m_contentHeight - height));
    // Deep folders indent past the pane: the rows shift left until the folder's label shows.
    const int start = kLeftMargin + DepthOf(item) * kIndent;
    // With start 200 and a client width of 250, 200 + 14 + 20 + 64 is 298, so the rows shift left
    // by 48. Selecting a root afterwards has start 4, and the second test brings the shift back to
    // 0. That test runs last, so in a very narrow pane the start of the row wins over its label.
    int xScroll = m_xScroll;
    if (start + kExpanderWidth + kIconWidth + kLabelRoom - xScroll > client.right)
        xScroll = start + kExpanderWidth + kIconWidth + kLabelRoom - client.right;
    if (start - xScroll < kLeftMargin)
        xScroll = start - kLeftMargin;
    xScroll = std::max(0, xScroll);
    // A sideways shift needs only a repaint, since RowX applies it while drawing. The vertical
    // scroll is built into each row's top and needs a Layout.
    if (xScroll != m_xScroll) {
        m_xScroll = xScroll;
        Invalidate();
    }
    if (scroll != m_scroll) {
        m_scroll = scroll;
        Layout();
    }
}

// Drawing, the expander's click area and the label rectangle all take their left edge from here,
// which keeps them together when the rows are shifted sideways.
int CFolderTreeCtrl::RowX(int depth) const
{
    return kLeftMargin + depth * kIndent - m_xScroll;
}

// Walks down from the closest root to `folder` and selects it. The answer is 0 only when no root
// or volume holds the path. If /d/a exists but /d/a/b does not, asking for /d/a/b selects /d/a
// with selectDeepest; without it the selection stays, and the answer is still 1.
int CFolderTreeCtrl::SelectPath(const std::u16string& folder, int selectDeepest)
{
    // The root that holds the path most closely (Pictures before the whole file system).
    FolderTreeItem* start = nullptr;
    for (const auto& root : m_model.Roots())
        if (!root->computer && IsSameOrUnder(folder, root->path) && (!start || root->path.size() > start->path.size()))
            start = root.get();
    // The volumes are tried only when no plain root holds the path. The computer node is expanded
    // first so that its children have been read.
    if (!start && m_model.Computer()) {
        Expand(m_model.Computer());
        for (const auto& volume : m_model.Computer()->children)
            if (IsSameOrUnder(folder, volume->path) && (!start || volume->path.size() > start->path.size()))
                start = volume.get();
    }
    if (!start)
        return 0;
    // The current tree's list already shows: asking again while the user works in it reset
    // the list under the keys typed into it.
    if (CPaneHub::GetInstance().GetCurrentTree() != this)
        AskForListStyle();
    FolderTreeItem* reached = start;
    bool complete = reached->path == folder;
    // One level per pass. The folder is expanded before its children are searched, because they
    // may not have been read yet, and the walk ends at the wanted path or where no child leads on.
    while (!complete) {
        Expand(reached);
        FolderTreeItem* next = nullptr;
        for (const auto& child : reached->children)
            if (IsSameOrUnder(folder, child->path)) {
                next = child.get();
                break;
            }
        if (!next)
            break;
        reached = next;
        complete = reached->path == folder;
    }
    if (!complete && !selectDeepest)
        return 1; // the selection stays
    SelectItem(reached);
    OnItemSelected(reached, 1);
    return 1;
}

// Like SelectPath, but for paths the lister can bring into being. It does not try the computer's
// volumes, and when the path cannot be followed to its end it selects the deepest folder reached
// and still answers 1.
int CFolderTreeCtrl::SelectListedPath(const std::u16string& folder)
{
    // Only a folder under one of the tree's own folders, as written, is listed: a way in
    // through a link is not the drive's.
    FolderTreeItem* reached = nullptr;
    for (const auto& root : m_model.Roots())
        if (!root->computer && IsSameOrUnder(folder, root->path))
            reached = root.get();
    if (!reached)
        return 0;
    // Called before the walk, so that folders made by the listing are there when the tree reads
    // them.
    if (m_lister)
        m_lister(folder);
    auto next = [&folder](const FolderTreeItem* item) -> FolderTreeItem* {
        for (const auto& child : item->children)
            if (IsSameOrUnder(folder, child->path))
                return child.get();
        return nullptr;
    };
    // A missing child gets a second chance: the children are synced and searched once more, and
    // only a second miss ends the walk. SyncChildren may answer another item, so `reached` is
    // replaced each time.
    while (reached->path != folder) {
        Expand(reached);
        FolderTreeItem* child = next(reached);
        if (!child) {
            // Read before the listing made the folder.
            reached = SyncChildren(reached);
            child = next(reached);
        }
        if (!child)
            break;
        reached = child;
    }
    // The folder reached may have had its children read before the listing, so it is synced as
    // well before it is selected.
    reached = SyncChildren(reached);
    SelectItem(reached);
    OnItemSelected(reached, 1);
    return 1;
}

// Selects a path that may lead into an archive. For /d/a.zip/x the archive is /d/a.zip, the tree
// selects /d, and the content manager then opens the full path. The answer is 0 only when the tree
// cannot place the folder; a failed open or a cancelled password still answers 1.
int CFolderTreeCtrl::SelectPathText(const std::u16string& path, int selectDeepest)
{
    const std::u16string archive = FindArchiveInPath(path);
    if (archive.empty())
        return SelectPath(path, selectDeepest);
    // The tree shows the folder that holds the archive; the archive opens in the lists.
    const std::u16string holder = ParentFolder(archive);
    if (!SelectPath(holder, selectDeepest))
        return 0;
    if (!m_manager)
        return 1;
    RaiseFolderLeaving();
    ContentManager::FolderHolder opened = m_manager->OpenFolder(path.c_str(), 0, 1);
    if (!opened)
        return 1;
    // EnsureArchivePassword also answers false when there is no open unzipper at all. The second
    // test tells the two apart, so only a password that was not given sends the lists back to the
    // holding folder.
    if (opened->GetKind() == kKindArchive && !EnsureArchivePassword(LastComponent(archive))
        && m_manager->GetOpenUnzipper()) {
        OnItemSelected(m_model.Selected(), 0); // back to the folder that holds the archive
        return 1;
    }
    RaiseFolderChanged(opened.Get(), nullptr);
    return 1;
}

// Answers true when the archive can be shown: nothing in it is encrypted, it already has a
// password, or the user gave one that was accepted. It answers false when there is no unzipper, no
// prompt is set or the prompt is cancelled.
bool CFolderTreeCtrl::EnsureArchivePassword(const std::u16string& archiveName)
{
    IZPUnzipper* unzipper = m_manager ? m_manager->GetOpenUnzipper() : nullptr;
    if (!unzipper)
        return false;
    if (!unzipper->IsOpen())
        return true;
    if (!unzipper->HasEncryptedEntries()) {
        unzipper->SetPassword(u"");
        return true;
    }
    if (unzipper->HasPassword())
        return true;
    // The accepted password stays with the open archive only; nothing else keeps a copy.
    bool wrong = false;
    // Asks until a password is accepted or the prompt answers false. `wrong` is false for the
    // first question and true for later ones, so the prompt can tell the user that the last entry
    // was refused.
    for (;;) {
        std::u16string password;
        if (!m_passwordPrompt || !m_passwordPrompt(archiveName, wrong, password))
            return false;
        const bool accepted = unzipper->SetPassword(password.c_str());
        // The sink receives the accepted password, and the flag remembers it, so that
        // OnItemSelected can hand the sink an empty one when another folder is opened.
        if (accepted && m_passwordSink) {
            m_passwordSink(password);
            m_passwordHanded = true;
        }
        // Overwrites this local buffer after each try, accepted or not. It has to come after the
        // sink, which reads the same string.
        std::fill(password.begin(), password.end(), u'\0');
        if (accepted)
            return true;
        wrong = true;
    }
}

// Opens the first plain folder after the first root; the first root is passed over even when it is
// a plain folder itself. With no such folder the computer node is highlighted but not opened, and
// with neither the selection stays.
void CFolderTreeCtrl::SelectDefaultFolder()
{
    for (const auto& root : m_model.Roots())
        if (!root->computer && root.get() != m_model.Roots().front().get()) {
            SelectItem(root.get());
            OnItemSelected(root.get(), 1);
            return;
        }
    if (m_model.Computer())
        SelectItem(m_model.Computer());
}

// Opens the item's folder in the content manager and tells the handlers. It does not move the
// highlight, so SelectItem comes first where the selection changes. The computer node and items
// without an absolute ID list open nothing.
void CFolderTreeCtrl::OnItemSelected(FolderTreeItem* item, int keepIfCurrent)
{
    // Taken and cleared before the first return, so that a value meant for this selection cannot
    // travel with a later one.
    void* value = m_handOn;
    m_handOn = nullptr;
    if (!m_manager || !item || item->computer || item->data.absolute.empty())
        return;
    ContentManager::FolderHolder current = m_manager->GetCurrentFolder();
    // The folder is already open: the handlers hear of it again, but it is not reopened and no
    // leaving is raised.
    if (keepIfCurrent && current && SamePath(current->GetPath(), item->path)) {
        RaiseFolderChanged(current.Get(), value);
        return;
    }
    // The password handed out belonged to the archive being left, so the sink is given an empty
    // one before the next folder opens.
    if (m_passwordHanded && m_passwordSink) {
        m_passwordSink(u"");
        m_passwordHanded = false;
    }
    // Raised while the old folder is still the manager's current one. If the open below fails no
    // change is raised, so a handler cannot count on one following.
    RaiseFolderLeaving();
    // Both ID list pointers point into the item's own buffer, the second at its last ID, so the
    // item has to stay alive and unchanged during the call.
    auto absolute = reinterpret_cast<LPCITEMIDLIST>(item->data.absolute.data());
    ContentManager::FolderHolder opened
        = m_manager->OpenFolderFromPidl(absolute, ILFindLastID(absolute), item->path.c_str());
    if (opened)
        RaiseFolderChanged(opened.Get(), value);
}

void CFolderTreeCtrl::RaiseFolderLeaving()
{
    for (const auto& handler : m_onLeaving)
        handler();
}

// Tells the directory info handlers first, then the folder changed handlers. hasParent speaks of
// the tree's selection only. flagB is also 1 when a root is selected and the shown folder lies
// directly in it: with root /d selected, /d/a.zip gives hasParent 0 and flagB 1, while /d/a.zip/x
// gives 0 for both.
void CFolderTreeCtrl::RaiseFolderChanged(CZPFolder* folder, void* value)
{
    const int hasParent = m_model.Selected() && m_model.Selected()->parent ? 1 : 0;
    int flagB = hasParent;
    if (!flagB && m_model.Selected() && folder)
        flagB = SamePath(ParentFolder(folder->GetPath()).c_str(), m_model.Selected()->path) ? 1 : 0;
    for (auto& handler : m_onDirInfo)
        handler(folder, hasParent, value);
    for (auto& handler : m_onFolderChanged)
        handler(folder, flagB, value);
}

// Goes one level up, in the archive when one is open, otherwise in the tree. At a root nothing
// happens, as there is no parent to select.
void CFolderTreeCtrl::MoveToParent()
{
    if (m_manager) {
        ContentManager::FolderHolder current = m_manager->GetCurrentFolder();
        if (current && current->GetKind() == kKindArchive) {
            const std::u16string parent = ParentFolder(current->GetPath());
            // Inside an archive the tree's selection is the folder that holds it. From /d/a.zip/x
            // the parent /d/a.zip still contains an archive and is opened through the manager;
            // from /d/a.zip the parent /d does not, so the selected folder is opened again.
            if (!FindArchiveInPath(parent).empty()) {
                RaiseFolderLeaving();
                if (ContentManager::FolderHolder opened = m_manager->OpenFolder(parent.c_str(), 0, 1))
                    RaiseFolderChanged(opened.Get(), nullptr);
            } else {
                OnItemSelected(m_model.Selected(), 0);
            }
            return;
        }
    }
    if (m_model.Selected() && m_model.Selected()->parent) {
        SelectItem(ListAndSync(m_model.Selected()->parent));
        OnItemSelected(m_model.Selected(), 1);
    }
}

void CFolderTreeCtrl::Notify(const std::u16string& key, const std::u16string& fallback)
{
    const std::u16string text = PaneText(key.c_str(), fallback.c_str());
    const std::u16string caption = PaneText(u"TITLE", u"Kelvo Viewer");
    if (m_notice)
        m_notice(text, caption);
    else
        MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), MB_OK);
}

FolderTreeItem* CFolderTreeCtrl::CreateNewFolder(FolderTreeItem* parent)
{
    using Outcome = viewer::FolderTreeModel::NewFolder::Outcome;
    const viewer::FolderTreeModel::NewFolder made
        = m_model.CreateFolder(parent, PaneText(u"NEWFOLDER", u"새 폴더"));
    // The one refusal without a message: the parent is not a folder that could take a new one.
    if (made.outcome == Outcome::NotAFolder)
        return nullptr;
    // Every failure is told, the thousandth taken name too.
    if (made.outcome != Outcome::Made) {
        Notify(u"FAIL_CREATING_NEW_FOLDER", u"새 폴더를 만들 수 없습니다.");
        return nullptr;
    }
    Expand(parent);
    // The model may have no item for the new folder yet. The lookup by path comes after Expand
    // because that is what reads the parent's children.
    return made.item ? made.item : FindItemByPath(made.path);
}

// Makes a folder in the selected one and starts its label edit. BeginRename accepts only the
// selected item with a visible label, so the selection has to move first. The answer is 1 once the
// folder exists, even if the edit does not open.
int CFolderTreeCtrl::NewFolderAtSelection()
{
    FolderTreeItem* item = CreateNewFolder(m_model.Selected());
    if (!item)
        return 0;
    SelectItem(item);
    if (m_hWnd)
        SetFocus();
    OnItemSelected(item, 1);
    BeginRename(item);
    return 1;
}

// Changes the name through the model only. Messages, the reread of subfolders, sorting and layout
// are left to EndLabelEdit.
int CFolderTreeCtrl::RenameItem(FolderTreeItem* item, const std::u16string& newName)
{
    return m_model.Rename(item, newName) == viewer::FolderTreeModel::RenameOutcome::Renamed ? 1 : 0;
}

// The model answers whether anything changed, so an unchanged tree is neither laid out nor
// repainted; the three change handlers below work the same way.
void CFolderTreeCtrl::RefreshDriveRoots()
{
    if (m_model.RefreshDriveRoots())
        Layout();
}

void CFolderTreeCtrl::FolderAppeared(const std::u16string& folderPath, const std::u16string& name)
{
    if (m_model.FolderAppeared(folderPath, name))
        Layout();
}

void CFolderTreeCtrl::FolderVanished(const std::u16string& folderPath, const std::u16string& name)
{
    if (m_model.FolderVanished(folderPath, name))
        Layout();
}

void CFolderTreeCtrl::FolderRenamed(
    const std::u16string& folderPath, const std::u16string& oldName, const std::u16string& newName)
{
    if (m_model.FolderRenamed(folderPath, oldName, newName))
        Layout();
}

// Folders that appear or vanish above the view leave the rows in view where they stand: a
// click aimed at a folder while another program changes a folder above it still lands there.
void CFolderTreeCtrl::ProcessChanges(int timeoutMs)
{
    const std::vector<FolderTreeItem*> before = VisibleItems();
    // Takes the first row that is at least partly in view, which may have its top above the
    // window.
    const auto firstInView = std::find_if(before.begin(), before.end(), [](const FolderTreeItem* item) {
        return item->row.bottom > 0;
    });
    // The pointer is only compared: the folder it named may be gone.
    const FolderTreeItem* anchor = firstInView != before.end() ? *firstInView : nullptr;
    const std::u16string anchorPath = anchor ? anchor->path : std::u16string();
    const LONG anchorTop = anchor ? anchor->row.top : 0;
    // May free items, so the pointers in `before` must not be followed from here on; what is
    // needed of the anchor was copied above.
    m_model.ReadChanges(timeoutMs);
    Layout();
    const std::vector<FolderTreeItem*> after = VisibleItems();
    const auto kept = std::find(after.begin(), after.end(), anchor);
    // The path is compared as well as the pointer, because a new item may have been given the
    // address of one that was freed.
    if (!anchor || kept == after.end() || (*kept)->path != anchorPath || (*kept)->row.top == anchorTop)
        return;
    RECT client {};
    if (m_hWnd)
        GetClientRect(&client);
    const int last = std::max(0, m_contentHeight - static_cast<int>(client.bottom - client.top));
    // Moves the scroll by as much as the anchor moved. With rows of 20, an anchor at -5 and three
    // folders appearing above it, its top becomes 55, so a scroll of 100 becomes 160 and the row
    // is back at -5.
    const int scroll = std::clamp(m_scroll + static_cast<int>((*kept)->row.top - anchorTop), 0, last);
    if (scroll != m_scroll) {
        m_scroll = scroll;
        Layout();
    }
}

void CFolderTreeCtrl::SetActive(bool active)
{
    m_active = active;
    if (m_hWnd)
        Invalidate();
}

// ---- window ----

LRESULT CFolderTreeCtrl::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Popup menus shown while this window is in front are skinned.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    m_font.Acquire(9, FW_NORMAL, 0);
    m_rename.Create(m_hWnd, Font());
    if (m_dropEnabled)
        m_dropTarget.Register(m_hWnd);
    return 0;
}

LRESULT CFolderTreeCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    m_givenFont = reinterpret_cast<HFONT>(wParam);
    m_rename.SetFont(Font());
    if (lParam && m_hWnd)
        Invalidate();
    return 0;
}

// Answers the previous height; a height below 1 goes back to the default.
LRESULT CFolderTreeCtrl::OnSetItemHeight(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int previous = m_rowHeight;
    // The cast through short keeps the sign of the low word: 0xFFFF becomes -1 and so selects the
    // default height rather than 65535.
    const int height = static_cast<int>(static_cast<short>(LOWORD(wParam)));
    m_rowHeight = height < 1 ? kRowHeight : height;
    if (m_rowHeight != previous && m_hWnd)
        Layout();
    return previous;
}

// May be called before the window exists: the flag is kept and OnCreate registers the target. The
// IsRegistered test keeps a repeated enable from registering the window twice.
void CFolderTreeCtrl::SetDragDropEnabled(bool enabled)
{
    m_dropEnabled = enabled;
    if (!enabled)
        m_dropTarget.Revoke();
    else if (m_hWnd && !m_dropTarget.IsRegistered())
        m_dropTarget.Register(m_hWnd);
}

LRESULT CFolderTreeCtrl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    // The timers and the drop target belong to the window handle, so they are given up while it
    // still exists.
    KillTimer(kWatchTimer);
    KillTimer(kEditTimer);
    m_dropTarget.Revoke();
    m_font.Release();
    handled = FALSE;
    return 0;
}

LRESULT CFolderTreeCtrl::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam == kEditTimer) {
        // A second click on the selected folder that did not become a double click.
        KillTimer(kEditTimer);
        // Taken out and cleared before use, so one slow click starts at most one edit. The edit is
        // dropped if the selection moved during the wait, by a key for example, or if the button
        // is down on a folder again.
        FolderTreeItem* item = m_slowClickItem;
        m_slowClickItem = nullptr;
        if (item && item == m_model.Selected() && !m_dragSource)
            BeginRename(item);
        return 0;
    }
    if (wParam != kWatchTimer) {
        handled = FALSE;
        return 0;
    }
    ProcessChanges(0);
    return 0;
}

// A new height keeps the selected folder in view, and no empty space under the last row.
LRESULT CFolderTreeCtrl::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const int height = HIWORD(lParam);
    const int scroll = std::clamp(m_scroll, 0, std::max(0, m_contentHeight - height));
    if (scroll != m_scroll) {
        m_scroll = scroll;
        Layout();
    }
    EnsureVisible(m_model.Selected());
    return 0;
}

// Gives each visible row its place in window coordinates; rows scrolled off the top get negative
// ones. With ten rows of 20 and a scroll of 50 the first row lies at -50 to -30, y ends at 150,
// and adding the scroll back gives a content height of 200. It works without a window too, leaving
// out the bar and the repaint.
void CFolderTreeCtrl::Layout()
{
    int y = -m_scroll;
    for (auto& root : m_model.Roots())
        LayoutItem(root.get(), 0, y);
    m_contentHeight = y + m_scroll;
    if (m_hWnd) {
        UpdateScrollBar();
        Invalidate();
    }
}

void CFolderTreeCtrl::UpdateScrollBar()
{
    // Showing or hiding the bar sizes the window again, which lays it out again.
    if (m_updatingBar)
        return;
    m_updatingBar = true;
    RECT client {};
    GetClientRect(&client);
    // The range is inclusive, hence the 1 taken off. For a content of 200 and a page of 100 the
    // maximum is 199, and the bar's furthest position is 199 - 100 + 1 = 100, the same limit
    // OnVScroll computes.
    SCROLLINFO info { sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, m_contentHeight - 1),
        static_cast<UINT>(std::max<LONG>(0, client.bottom - client.top)), m_scroll, 0 };
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    m_updatingBar = false;
}

LRESULT CFolderTreeCtrl::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    const int height = client.bottom - client.top;
    // The scroll at which the last row ends at the bottom edge, or 0 when everything fits.
    const int last = std::max(0, m_contentHeight - height);
    int scroll = m_scroll;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: scroll -= m_rowHeight; break;
    case SB_LINEDOWN: scroll += m_rowHeight; break;
    case SB_PAGEUP: scroll -= std::max(1, height); break;
    case SB_PAGEDOWN: scroll += std::max(1, height); break;
    case SB_THUMBPOSITION: scroll = HIWORD(wParam); break;
    // A skin bar sends the whole position in lParam; the window's own bar sends none there.
    case SB_THUMBTRACK: scroll = lParam ? static_cast<int>(lParam) : HIWORD(wParam); break;
    case SB_TOP: scroll = 0; break;
    case SB_BOTTOM: scroll = last; break;
    default: return 0;
    }
    // The steps above may overshoot at both ends; this one clamp holds the range for all of them.
    scroll = std::clamp(scroll, 0, last);
    if (scroll != m_scroll) {
        m_scroll = scroll;
        Layout();
    }
    return 0;
}

void CFolderTreeCtrl::LayoutItem(FolderTreeItem* item, int depth, int& y)
{
    // Only top and bottom carry meaning. The left edge depends on depth and sideways shift and
    // comes from RowX when it is needed.
    item->row = { 0, y, 0, y + m_rowHeight };
    y += m_rowHeight;
    (void)depth;
    // Children of a closed folder keep the rows of an earlier layout, so code that reads rows has
    // to check that the ancestors are open, as HitTest and EnsureVisible do.
    if (!item->expanded)
        return;
    for (auto& child : item->children)
        LayoutItem(child.get(), depth + 1, y);
}

// Root icons are used only for items without a parent, and only when the name of the normal root
// icon is set; otherwise a root looks like any folder.
CFolderTreeCtrl::ItemIcon CFolderTreeCtrl::IconOf(const FolderTreeItem* item) const
{
    if (!item || item->parent || m_rootIcons.first.empty())
        return ItemIcon::kFolder;
    return item == m_model.Selected() ? ItemIcon::kRootSelected : ItemIcon::kRoot;
}

void CFolderTreeCtrl::DrawItem(HDC dc, const FolderTreeItem& item, int depth) const
{
    RECT client {};
    GetClientRect(&client);
    const int x = RowX(depth);
    const RECT row { client.left, item.row.top, client.right, item.row.bottom };
    const int mid = (row.top + row.bottom) / 2;
    if (item.HasChildren())
        DrawTriangle(dc, { x, row.top, x + kExpanderWidth, row.bottom }, kExpander, item.expanded);
    const int iconX = x + kExpanderWidth;
    const ItemIcon icon = IconOf(&item);
    if (icon == ItemIcon::kFolder) {
        DrawFolderMark(dc, iconX + 1, mid - 5);
    } else {
        const bool selected = icon == ItemIcon::kRootSelected;
        const RECT box { iconX, mid - kIconSize / 2, iconX + kIconSize, mid + kIconSize / 2 };
        const std::u16string& entry = selected ? m_rootIcons.second : m_rootIcons.first;
        // When the picture cannot be drawn, a painted drive mark takes its place, so a root is not
        // left without an icon.
        if (!DrawPicture(dc, entry.c_str(), box))
            DrawDriveMark(dc, box, selected);
    }

    RECT text { iconX + kIconWidth, row.top, row.right - 2, row.bottom };
    SIZE extent {};
    GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &extent);
    // The same arithmetic as in GetItemTextRect. Keep the two equal, or the highlight will no
    // longer match the area that takes clicks on the label.
    RECT label { text.left - 2, row.top + 1, std::min<LONG>(text.left + extent.cx + 3, row.right), row.bottom - 1 };
    const bool selected = &item == m_model.Selected();
    COLORREF colour = kText;
    // The first case that fits wins: selection, then drop target, then cut. MarkCut marks the
    // selected folder, so its grey text shows only once the selection has moved on.
    if (selected && m_active) {
        FillSolid(dc, label, kSelectedBack);
        colour = RGB(255, 255, 255);
    } else if (selected) {
        colour = RGB(0, 0, 0);
    } else if (&item == m_dropItem) {
        FillSolid(dc, label, RGB(236, 244, 252));
        colour = RGB(0, 0, 0);
    } else if (&item == m_cutItem) {
        colour = kCutText;
    }
    SetTextColor(dc, colour);
    DrawTextW(dc, item.text.c_str(), -1, &text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
}

LRESULT CFolderTreeCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    FillSolid(dc, paint.client(), kBack);
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = Font() ? SelectObject(dc, Font()) : nullptr;
    std::function<void(const FolderTreeItem&, int)> draw = [&](const FolderTreeItem& item, int depth) {
        // Only the drawing is skipped for rows out of view. The children are still visited,
        // because an open folder above the window can have children inside it.
        if (item.row.bottom > 0 && item.row.top < paint.client().bottom)
            DrawItem(dc, item, depth);
        if (item.expanded)
            for (const auto& child : item.children)
                draw(*child, depth + 1);
    };
    for (const auto& root : m_model.Roots())
        draw(*root, 0);
    // The font is put back before `paint` ends its work on the device context.
    if (old)
        SelectObject(dc, old);
    return 0;
}

// Compares the height only, so a point anywhere across a row finds its folder, beyond the label
// too. depthOut is written only on a hit, and closed folders are not searched because their
// children's rows are stale.
FolderTreeItem* CFolderTreeCtrl::HitTest(POINT p, int* depthOut) const
{
    FolderTreeItem* found = nullptr;
    std::function<void(FolderTreeItem*, int)> search = [&](FolderTreeItem* item, int depth) {
        if (found)
            return;
        if (p.y >= item->row.top && p.y < item->row.bottom) {
            found = item;
            if (depthOut)
                *depthOut = depth;
            return;
        }
        if (item->expanded)
            for (auto& child : item->children)
                search(child.get(), depth + 1);
    };
    for (const auto& root : m_model.Roots())
        search(root.get(), 0);
    return found;
}

LRESULT CFolderTreeCtrl::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // Read before SetFocus changes it: the click that brings the focus to the tree must not count
    // as a second click on the selected label.
    const bool hadFocus = ::GetFocus() == m_hWnd;
    SetFocus();
    KillTimer(kEditTimer);
    m_slowClickItem = nullptr;
    m_dragArmed = false;
    m_dragSource = nullptr;
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    int depth = 0;
    FolderTreeItem* item = HitTest(p, &depth);
    if (!item)
        return 0;
    Activate();
    AskForListStyle();
    if (m_countsClicks)
        SendClickCode(0, 10);
    if (m_lister) {
        // Listing may replace the item. When the same one comes back, the click goes on with its
        // synced children.
        FolderTreeItem* listed = ListAndSync(item);
        if (listed != item) {
            // The folder is gone from where it lives: the nearest one left opens instead.
            SelectItem(listed);
            OnItemSelected(listed, 0);
            return 0;
        }
    }
    const int x = RowX(depth);
    // A click on the triangle only folds or unfolds. It returns before the drag is armed and the
    // selection moves. With RowX at 20 the area is 20 to 33.
    if (p.x >= x && p.x < x + kExpanderWidth && item->HasChildren()) {
        if (item->expanded)
            Collapse(item);
        else
            Expand(item);
        return 0;
    }
    // Arms a drag without starting it; OnMouseMove starts it once the pointer has moved far
    // enough. The computer node cannot be dragged.
    if (!item->computer) {
        m_dragArmed = true;
        m_pressPoint = p;
        m_dragSource = item;
    }
    // A click anywhere else on a folder's row unfolds it too (never folds it).
    if (item->HasChildren() && !item->expanded)
        Expand(item);
    // A click on the label of the folder already selected starts its label edit, unless a
    // double click follows.
    const RECT label = GetItemTextRect(item);
    if (hadFocus && item == m_model.Selected() && PtInRect(&label, p)) {
        // A listed tree opens the folder again with what the listing brought.
        if (m_lister)
            OnItemSelected(item, 0);
        else
            m_slowClickItem = item;
        return 0;
    }
    SelectItem(item);
    // Passes 0, so a click on a folder opens it again even when it is the manager's current one,
    // for example after an archive in it was shown.
    OnItemSelected(item, 0);
    return 0;
}

LRESULT CFolderTreeCtrl::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&)
{
    m_dragArmed = false;
    m_dragSource = nullptr;
    // The wait starts at the release, not at the press, so holding the button down does not open
    // the edit. A drag clears m_slowClickItem before this point and leaves nothing to wait for.
    if (m_slowClickItem)
        SetTimer(kEditTimer, GetDoubleClickTime());
    return 0;
}

LRESULT CFolderTreeCtrl::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // The second press of a double click arrives here and not in OnLButtonDown, so the pending
    // label edit has to be cancelled here as well.
    KillTimer(kEditTimer);
    m_slowClickItem = nullptr;
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (FolderTreeItem* item = HitTest(p); item && item->HasChildren()) {
        if (item->expanded)
            Collapse(item);
        else
            Expand(item);
    }
    return 0;
}

LRESULT CFolderTreeCtrl::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // The test is for equality: with Ctrl, Shift or another mouse button also held the state
    // differs from MK_LBUTTON and no drag starts. Moving past the distance in one direction is
    // enough.
    if (m_dragArmed && wParam == MK_LBUTTON
        && (std::abs(p.x - m_pressPoint.x) > kDragDistance || std::abs(p.y - m_pressPoint.y) > kDragDistance))
        BeginDrag();
    return 0;
}

void CFolderTreeCtrl::BeginDrag()
{
    // Disarmed first, so that mouse moves arriving during the drag cannot start a second one.
    m_dragArmed = false;
    KillTimer(kEditTimer);
    m_slowClickItem = nullptr;
    FolderTreeItem* item = m_dragSource;
    if (!item)
        return;
    // Kept for DropEffectFor, which needs the source path when the pointer is over this tree.
    m_draggedPath = item->path;
    RECT rect {};
    const GdiObject<HBITMAP> image = CreateDragImage(item, rect);
    const POINT offset { (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 };
    // The target moves or copies; the tree learns of it from the disk like of any change.
    DragFolderOut(item->path, image.Get(), offset);
    m_dragSource = nullptr;
}

// Gives the label's rectangle in window coordinates, cut off at the right edge of the pane. It is
// empty for null, without a window, or when a closed ancestor hides the item, and callers use that
// to tell that there is no label to work on.
RECT CFolderTreeCtrl::GetItemTextRect(const FolderTreeItem* item) const
{
    if (!item || !m_hWnd)
        return {};
    for (const FolderTreeItem* v : VisibleItems()) {
        if (v != item)
            continue;
        RECT client {};
        GetClientRect(&client);
        const int left = RowX(DepthOf(item)) + kExpanderWidth + kIconWidth;
        SIZE extent {};
        HDC dc = ::GetDC(m_hWnd);
        // Measured with the font that OnPaint draws with; another font would give a width that
        // does not fit the text shown.
        HGDIOBJ old = Font() ? SelectObject(dc, Font()) : nullptr;
        GetTextExtentPoint32W(dc, item->text.c_str(), static_cast<int>(item->text.size()), &extent);
        if (old)
            SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        return { left - 2, item->row.top + 1, std::min<LONG>(left + extent.cx + 3, client.right),
            item->row.bottom - 1 };
    }
    return {};
}

GdiObject<HBITMAP> CFolderTreeCtrl::CreateDragImage(const FolderTreeItem* item, RECT& rect) const
{
    rect = GetItemTextRect(item);
    if (IsRectEmpty(&rect))
        return {};
    // Widened to the left to take in the icon, but not past the pane's edge. For a root without a
    // sideways shift the text starts at 4 + 14 + 20 = 38 and the label at 36, so the box starts at
    // 10; adding 2 below puts the text back at 38.
    const RECT box { std::max<LONG>(rect.left - 26, 0), rect.top + 1, rect.right + 2, rect.bottom - 2 };
    RECT text = rect;
    text.left += 2;
    return MakeFolderDragImage(Font(), box, text, item->text);
}

// Moves the selection by `step` visible rows and opens the folder. A selection that is not visible
// goes to the first row, whatever the step.
void CFolderTreeCtrl::SelectVisible(int step)
{
    const std::vector<FolderTreeItem*> items = VisibleItems();
    if (items.empty())
        return;
    const auto at = std::find(items.begin(), items.end(), m_model.Selected());
    const int index = at == items.end() ? 0 : static_cast<int>(at - items.begin()) + step;
    // Stops at the ends: from index 3 of 8 rows a step of 10 gives 13, held to 7. At the last row
    // the same folder comes out again, and the test below keeps it from being reopened.
    FolderTreeItem* item = items[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(items.size()) - 1))];
    if (item == m_model.Selected())
        return;
    SelectItem(item);
    OnItemSelected(item, 0);
}

void CFolderTreeCtrl::SelectEdge(bool last)
{
    const std::vector<FolderTreeItem*> items = VisibleItems();
    // Already at the edge: returning here keeps a repeated Home or End from opening the folder
    // again.
    if (items.empty() || (last ? items.back() : items.front()) == m_model.Selected())
        return;
    SelectItem(last ? items.back() : items.front());
    OnItemSelected(m_model.Selected(), 0);
}

// Called by the model when an item goes, null standing for all items. Held pointers are cleared
// when they name the item or anything below it, since its subtree goes with it. The walk follows
// parent pointers, so the items have to be still alive during this call.
void CFolderTreeCtrl::Forget(const FolderTreeItem* gone)
{
    auto within = [gone](const FolderTreeItem* item) {
        if (!gone)
            return item != nullptr;
        for (const FolderTreeItem* p = item; p; p = p->parent)
            if (p == gone)
                return true;
        return false;
    };
    // Null text closes the edit as a cancel, so nothing is renamed while the item is going away.
    if (within(m_rename.Item()))
        EndLabelEdit(nullptr);
    if (within(m_dragSource)) {
        m_dragSource = nullptr;
        m_dragArmed = false;
    }
    if (within(m_slowClickItem))
        m_slowClickItem = nullptr;
    if (within(m_dropItem))
        m_dropItem = nullptr;
    if (within(m_cutItem))
        m_cutItem = nullptr;
}

void CFolderTreeCtrl::MarkCut()
{
    // The old mark goes first, so at most one folder is marked, and none when the new one is
    // refused.
    ClearCutMark();
    if (!m_model.Selected() || m_model.Selected()->path.empty() || !PathIsDirectoryW(m_model.Selected()->path.c_str()))
        return;
    m_cutItem = m_model.Selected();
    if (m_hWnd)
        Invalidate();
}

void CFolderTreeCtrl::ClearCutMark()
{
    if (!m_cutItem)
        return;
    m_cutItem = nullptr;
    if (m_hWnd)
        Invalidate();
}

// ---- label edit ----

void CFolderTreeCtrl::BeginRename(FolderTreeItem* item)
{
    // Roots have no parent and volumes have the computer node as theirs; neither can be renamed.
    // Only one edit may be open at a time.
    if (!item || item != m_model.Selected() || !item->parent || item->parent->computer || !m_rename.Window()
        || m_rename.IsOpen())
        return;
    // A tree without its menu mirrors folders kept elsewhere: a name changed here would not be
    // changed there.
    if (!m_menuEnabled)
        return;
    // Renaming needs the right to change the holding folder.
    if (access(win32::NativePath(item->parent->path).c_str(), W_OK | X_OK) != 0)
        return;
    // An empty rectangle means that the row is hidden under a closed folder, so there is no place
    // to put the edit.
    const RECT label = GetItemTextRect(item);
    if (IsRectEmpty(&label))
        return;
    RECT client {};
    GetClientRect(&client);
    m_rename.Open(item, item->text, label, client.right);
}

// Closes the label edit and applies `text`; null means cancel. The answer is 1 only when the
// folder was really renamed. An unchanged name changes nothing and shows no message.
int CFolderTreeCtrl::EndLabelEdit(const std::u16string* text)
{
    FolderTreeItem* item = m_rename.Close();
    if (!item)
        return 0;
    // An emptied name is a change of mind, as Escape.
    if (text && text->empty())
        text = nullptr;
    int kept = 0;
    // The rename is the last operand, so it is tried only for a changed name on the folder still
    // selected. If it fails, or the selection has moved, the next branch tells the user.
    if (text && *text != item->text && item == m_model.Selected() && RenameItem(item, *text)) {
        kept = 1;
        // Its subfolders are read again under the new name and the folder reopened there.
        RebuildChildren(item, 1);
        // The new name may belong at another place among its siblings; the Layout after the sort
        // gives the moved rows their positions.
        if (item->parent)
            m_model.SortChildren(item->parent);
        Layout();
    } else if (text && *text != item->text) {
        Notify(u"FAIL_RENAME_FOLDER", u"폴더 이름을 바꿀 수 없습니다.");
    }
    m_rename.Closed();
    Invalidate();
    return kept;
}

// ---- menu and keys ----

void CFolderTreeCtrl::AddBookmark()
{
    CBookMarkView* bookmarks = CPaneHub::GetInstance().GetBookmarkList();
    if (bookmarks && m_model.Selected() && !m_model.Selected()->computer) {
        const std::u16string text = PaneText(u"ADD_BOOKMARK", u"이 폴더를 즐겨찾기에 추가할까요?");
        const std::u16string caption = PaneText(u"ADD_BOOKMARK_TITLE", u"즐겨찾기 추가");
        const int answer
            = m_ask ? m_ask(text, caption, MB_YESNO) : MessageBoxW(m_hWnd, text.c_str(), caption.c_str(), MB_YESNO);
        if (answer == IDYES)
            bookmarks->AddBookmarkPath(m_model.Selected()->path);
    }
    if (m_hWnd)
        Invalidate();
}

// Answers true for the tree's own commands even when they had nothing to do, such as renaming a
// root. Other ids go to the sink, and without one the answer is false, so the message stays
// unhandled.
bool CFolderTreeCtrl::RunCommand(int id)
{
    switch (id) {
    case kCmdNewFolder: NewFolderAtSelection(); return true;
    case kCmdRename: BeginRename(m_model.Selected()); return true;
    case kCmdRefresh: RefreshSelected(); return true;
    case kCmdAskBookmark: AddBookmark(); return true;
    case kCmdAddBookmark:
        // The menu's item adds without asking.
        if (CBookMarkView* bookmarks = CPaneHub::GetInstance().GetBookmarkList();
            bookmarks && m_model.Selected() && !m_model.Selected()->computer)
            bookmarks->AddBookmarkPath(m_model.Selected()->path);
        return true;
    default: return m_commandSink && m_commandSink(id);
    }
}

LRESULT CFolderTreeCtrl::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Menu items carry 0 in the high word; accelerators and most control notifications carry
    // something else and are left alone.
    if (!m_menuEnabled || HIWORD(wParam) != 0 || !RunCommand(LOWORD(wParam)))
        handled = FALSE;
    return 0;
}

LRESULT CFolderTreeCtrl::OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    SetFocus();
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // The menu that follows acts on the selection, so the folder under the pointer is selected
    // first. One already selected is not opened again.
    if (FolderTreeItem* item = HitTest(p); item && item != m_model.Selected()) {
        SelectItem(item);
        OnItemSelected(item, 0);
    }
    return 0;
}

LRESULT CFolderTreeCtrl::OnContextMenu(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (p.x == -1 && p.y == -1) {
        // From the keyboard: under the selected folder's label.
        const RECT label = GetItemTextRect(m_model.Selected());
        // When the selected row is hidden the label is empty, and the menu opens at the window's
        // top left corner.
        p = { label.left, label.bottom };
        ClientToScreen(&p);
    }
    ShowContextMenu(p.x, p.y);
    return 0;
}

void CFolderTreeCtrl::ShowContextMenu(int x, int y)
{
    if (!m_menuEnabled || !m_model.Selected() || m_model.Selected()->computer)
        return;
    if (m_contextMenu) {
        m_contextMenu(m_hWnd, x, y);
        return;
    }
    // Without the viewer's menu object: the menu resource, run by the tree itself.
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(kFolderTreeMenuId));
    if (!menu)
        return;
    // The chosen command comes back to this window as WM_COMMAND and is run by OnCommand.
    // Destroying the menu afterwards takes the popup with it.
    if (HMENU popup = GetSubMenu(menu, 0))
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

LRESULT CFolderTreeCtrl::OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    const bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    if (!m_menuEnabled) {
        // Without the menu only the keys that move through the tree work.
        switch (wParam) {
        case VK_RIGHT:
        case VK_LEFT:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
        case VK_BACK:
            // The same keys with Alt held arrive as WM_SYSKEYDOWN; they fall through and stay
            // unhandled.
            if (message == WM_KEYDOWN)
                break;
            [[fallthrough]];
        default: handled = FALSE; return 0;
        }
    }
    if (message == WM_SYSKEYDOWN) {
        if (!m_keySink || !m_keySink(message, wParam, lParam))
            handled = FALSE;
        return 0;
    }
    switch (wParam) {
    case VK_F5: RefreshSelected(); break;
    case VK_F2: BeginRename(m_model.Selected()); break;
    case VK_RIGHT:
        // On an open folder the next visible row is its first child, so one step down goes into
        // it. Otherwise the key unfolds the folder and the selection stays.
        if (m_model.Selected() && m_model.Selected()->expanded && !m_model.Selected()->children.empty())
            SelectVisible(1);
        else
            Expand(m_model.Selected());
        break;
    case VK_LEFT:
        // An open folder is closed first; only a closed one moves on to the parent, or a level up
        // inside an open archive.
        if (m_model.Selected() && m_model.Selected()->expanded)
            Collapse(m_model.Selected());
        else
            MoveToParent();
        break;
    case VK_UP: SelectVisible(-1); break;
    case VK_DOWN: SelectVisible(1); break;
    case VK_PRIOR:
    case VK_NEXT: {
        RECT client {};
        GetClientRect(&client);
        // One row less than fits, so a row of the old page stays in view: a height of 200 with
        // rows of 20 gives 9. At least 1, so the key still moves in a very low window.
        const int page = std::max<int>(1, (client.bottom - client.top) / m_rowHeight - 1);
        SelectVisible(wParam == VK_PRIOR ? -page : page);
        break;
    }
    case VK_HOME: SelectEdge(false); break;
    case VK_END: SelectEdge(true); break;
    case VK_BACK: MoveToParent(); break;
    case VK_APPS: ::SendMessageW(m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(-1, -1)); break;
    default:
        if (wParam == 'N' && ctrl) {
            RunCommand(kCmdNewFolder);
            break;
        }
        if (wParam == VK_F10 && shift) {
            ::SendMessageW(m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(-1, -1));
            break;
        }
        // Delete, cut, copy, paste and the rest of the tree's keys belong to the viewer.
        if (!m_keySink || !m_keySink(message, wParam, lParam))
            handled = FALSE;
        break;
    }
    return 0;
}

// Characters that cannot be part of a folder name never reach the tree's type-ahead or
// label edit; everything else passes.
LRESULT CFolderTreeCtrl::OnChar(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (IsForbiddenNameChar(static_cast<char16_t>(wParam)))
        return 0;
    handled = FALSE;
    return 0;
}

LRESULT CFolderTreeCtrl::OnFocus(UINT msg, WPARAM, LPARAM, BOOL& handled)
{
    // Losing the focus changes nothing: the tree keeps its active look while another kind of
    // window has the focus, until one of its peers is focused.
    if (msg == WM_SETFOCUS) {
        SetActive(true);
        for (CFolderTreeCtrl* peer : m_peers)
            peer->SetActive(false);
    }
    handled = FALSE;
    return 0;
}

LRESULT CFolderTreeCtrl::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    // Only the sign of the wheel movement counts; each message scrolls three rows, 60 pixels with
    // rows of 20.
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -3 * m_rowHeight : 3 * m_rowHeight;
    const int maxScroll = std::max(0, m_contentHeight - static_cast<int>(client.bottom));
    m_scroll = std::clamp(m_scroll + delta, 0, maxScroll);
    Layout();
    return 0;
}

// ---- drops ----

DWORD CFolderTreeCtrl::DropEffectFor(const FolderTreeItem* item, DWORD keyState) const
{
    // Judged by the first dragged path only, which OnDragEnter or BeginDrag has stored; without
    // one nothing can be dropped.
    if (!item || item->computer || m_draggedPath.empty())
        return DROPEFFECT_NONE;
    IStoviaPaneDrive* drive = GetStoviaDrive();
    const bool fromCloud = drive && stovia::IsInCacheFolder(drive->GetDriveRootPath(), m_draggedPath);
    return TreeDropEffect(
        item->path, m_draggedPath, keyState, CompareVolumes(item->path, m_draggedPath) == VolumeMatch::Same, fromCloud);
}

LRESULT CFolderTreeCtrl::OnDragEnter(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    if (!record || !record->effect)
        return 0;
    if (!m_dropEnabled || (m_bookmarkDragging && m_bookmarkDragging())) {
        *record->effect = DROPEFFECT_NONE;
        return 0;
    }
    const std::vector<std::u16string> paths = DroppedPaths(record->data);
    m_draggedPath = paths.empty() ? std::u16string() : paths.front();
    IStoviaPaneDrive* drive = GetStoviaDrive();
    // A first answer, before a folder is under the pointer: move, or copy with Ctrl, and none for
    // a source in the drive's cache folder. OnDragOver replaces it once a row is hit.
    if (m_draggedPath.empty() || (drive && stovia::IsInCacheFolder(drive->GetDriveRootPath(), m_draggedPath)))
        *record->effect = DROPEFFECT_NONE;
    else
        *record->effect = (record->keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return 0;
}

LRESULT CFolderTreeCtrl::OnDragOver(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    if (!record || !record->effect || !m_dropEnabled)
        return 0;
    POINT p { record->x, record->y };
    ScreenToClient(&p);
    m_dropItem = HitTest(p);
    // Over empty space the effect stays as it came in; only a row gives a new answer.
    if (m_dropItem)
        *record->effect = DropEffectFor(m_dropItem, record->keyState);
    Invalidate();
    return 0;
}

LRESULT CFolderTreeCtrl::OnDragLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_dropItem = nullptr;
    Invalidate();
    return 0;
}

LRESULT CFolderTreeCtrl::OnDrop(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* record = reinterpret_cast<DropRecord*>(wParam);
    if (record && !m_dropItem && m_dropEnabled) {
        // Released before any drag over (a quick drop): the folder under the pointer.
        POINT p { record->x, record->y };
        ScreenToClient(&p);
        m_dropItem = HitTest(p);
    }
    if (record && m_dropItem && m_dropEnabled) {
        // Worked out again from the keys held at the release, which may differ from those at the
        // last drag over, and written back so that the source learns what was done.
        const DWORD effect = DropEffectFor(m_dropItem, record->keyState);
        if (record->effect)
            *record->effect = effect;
        DropFiles(DroppedPaths(record->data), effect);
    }
    m_dropItem = nullptr;
    Invalidate();
    return 0;
}

// Copies or moves the paths into m_dropItem, which OnDrop therefore clears only afterwards. The
// answer is 0 when there is no target, no path or another effect, otherwise what the file
// operation answers. The tree itself is not changed here; the watch timer's ProcessChanges reads
// disk changes.
int CFolderTreeCtrl::DropFiles(const std::vector<std::u16string>& paths, DWORD effect)
{
    if (!m_dropItem || paths.empty() || (effect != DROPEFFECT_COPY && effect != DROPEFFECT_MOVE))
        return 0;
    CShellFileOp operation;
    operation.Setup(
        effect == DROPEFFECT_COPY ? FO_COPY : FO_MOVE, m_hWnd, false, false, false, false, true, false, false);
    for (const std::u16string& path : paths)
        operation.AddSource(path);
    operation.AddTarget(m_dropItem->path);
    return operation.Execute();
}

} // namespace viewer
