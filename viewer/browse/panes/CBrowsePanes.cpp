/*
 * Carries out the viewer's navigation commands on whichever folder tree CPaneHub names as current.
 * The four history commands take a path from m_history and pass it to Go, which selects it in a
 * tree or, for a collection list, broadcasts a view style. The other commands look up the tree,
 * the bookmark list or the header anew on each call, so a missing pane turns a command into a
 * no-op. Install has to run first for the steps that need the manager or the control.
 */
#include "browse/panes/CBrowsePanes.h"

#include "browse/address/CDirInfoView.h"
#include "browse/bookmarks/CBookMarkView.h"
#include "browse/panes/BrowserList.h"
#include "browse/panes/CPaneHub.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/cloud/StoviaCache.h"
#include "suitelists/ContentPath.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"

#include "core/app/UiTextTable.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "content/folders/ContentManager.h"
#include "fileapi.h"
#include "winutf.h"

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

CBrowsePanes& CBrowsePanes::GetInstance()
{
    static CBrowsePanes panes;
    return panes;
}

// Both pointers are borrowed: they must stay valid until Uninstall, which sets them to null.
void CBrowsePanes::Install(ContentManager* manager, IZPControlBase* control)
{
    m_manager = manager;
    m_control = control;
    SetBrowsePanes(this);
}

void CBrowsePanes::Uninstall()
{
    // The registration is withdrawn only while it is still this object's, so panes registered
    // later stay in place.
    if (GetBrowsePanes() == this)
        SetBrowsePanes(nullptr);
    m_history.Clear();
    m_manager = nullptr;
    m_control = nullptr;
}

// An empty path, as when the history has nothing to offer, returns before the move flag is
// touched.
void CBrowsePanes::Go(const std::u16string& path, int move)
{
    if (path.empty())
        return;
    // The direction is recorded before anything is selected, so whatever the selection sets off
    // already finds it.
    m_history.SetMoveFlag(move);
    CPaneHub& hub = CPaneHub::GetInstance();
    // The drive's folders are the drive tree's, every other folder the local tree's.
    MakeTreeCurrentFor(path);
    // MakeTreeCurrentFor keeps the present tree when the wanted one does not exist; the local tree
    // steps in here only when the hub has no current tree at all.
    CFolderTreeCtrl* tree = hub.GetCurrentTree() ? hub.GetCurrentTree() : hub.GetFolderTree();
    if (m_history.FindItemIdList(path) && tree) {
        tree->SetValueToHandOn(&m_history);
        tree->SelectPathText(path, 1);
        // Reselecting comes after SelectPathText because it works on the manager's current folder,
        // which follows the tree's selection.
        if (m_manager)
            if (ContentManager::FolderHolder shown = m_manager->GetCurrentFolder())
                ReselectInBrowserList(shown.Get(), m_history.GetSelectedName(path));
        return;
    }
    // A location without an item-id list is one of the collection lists.
    UiTextTable* texts = UiTextTable::GetInstance();
    // Style 0 means that no collection list matched, and then nothing is broadcast. The match is
    // on the display text, so the location must equal what the text table returns now.
    int style = 0;
    if (path == texts->GetText(u"DIRINFOVIEW_RECENT_TEXT"))
        style = kListStyleRecent;
    else if (path == texts->GetText(u"DIRINFOVIEW_IMPORTANT_TEXT"))
        style = kListStyleImportant;
    if (style && m_control)
        ControlBaseBroadcast(m_control, kSetViewStyle, style);
}

void CBrowsePanes::PrevAddresPath()
{
    Go(m_history.GoBack(), NavHistory::kMoveBack);
}

void CBrowsePanes::NextAddresPath()
{
    Go(m_history.GoForward(), NavHistory::kMoveForward);
}

void CBrowsePanes::PrevAddresMenu(HWND owner, int x, int y)
{
    Go(m_history.ShowHistoryMenu(owner, { x, y }), NavHistory::kMoveBack);
}

void CBrowsePanes::NextAddresMenu(HWND owner, int x, int y)
{
    Go(m_history.ShowForwardMenu(owner, { x, y }), NavHistory::kMoveForward);
}

// The folder under the tree's caret, from the tree's own menu (the tree has the focus). A
// folder that is a bookmark already is told, not added twice.
void CBrowsePanes::BookmarkAdd()
{
    CPaneHub& hub = CPaneHub::GetInstance();
    CFolderTreeCtrl* tree = hub.GetCurrentTree();
    CBookMarkView* bookmarks = hub.GetBookmarkList();
    if (!tree || !tree->IsWindow() || !bookmarks || ::GetFocus() != tree->m_hWnd)
        return;
    const std::u16string path = tree->GetItemPath(tree->GetSelectedItem());
    if (path.empty())
        return;
    if (bookmarks->HasPath(path)) {
        UiTextTable* texts = UiTextTable::GetInstance();
        bookmarks->AskUser(texts->GetText(u"EXIST_BOOKMARK"), texts->GetText(u"ADD_BOOKMARK_TITLE"), MB_OK);
        return;
    }
    bookmarks->AddBookmarkPath(path);
}

// True means that the focus was in the current tree, even if it had no caret item or the folder no
// photo; false means the command was not for the tree.
bool CBrowsePanes::OpenFromCurrentTree()
{
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree();
    if (!tree || !tree->IsWindow() || ::GetFocus() != tree->m_hWnd)
        return false;
    FolderTreeItem* caret = tree->GetSelectedItem();
    if (!caret)
        return true;
    tree->Expand(caret);
    if (!m_manager || !m_control)
        return true;
    ContentManager::FolderHolder folder = m_manager->GetCurrentFolder();
    if (folder && !folder->IsLoaded()) {
        // The list has not read the folder yet.
        int32_t hidden = 0;
        folder->Load(hidden);
    }
    // Only the first photo is opened: with a subfolder at index 0 and photos at 1 and 2, the path
    // of item 1 is broadcast and the loop stops. A null folder ends the loop at once.
    for (int i = 0; folder && i < folder->GetCount(); ++i) {
        ContentRefPtr<IZPContentBase> content = folder->GetAt(i);
        if (content && content->GetKind() == kKindPhoto) {
            ControlBaseBroadcast(m_control, kImageView, ContentFullPath(content.Get()));
            break;
        }
    }
    return true;
}

// When the tree that the path calls for does not exist, the hub keeps the one it has.
void CBrowsePanes::MakeTreeCurrentFor(const std::u16string& path)
{
    CPaneHub& hub = CPaneHub::GetInstance();
    CFolderTreeCtrl* tree = IsCloudDrivePath(path) ? hub.GetStoviaTree() : hub.GetFolderTree();
    if (tree)
        hub.SetCurrentTree(tree);
}

// Without a drive no path counts as the drive's, so MakeTreeCurrentFor picks the local tree.
bool CBrowsePanes::IsCloudDrivePath(const std::u16string& path) const
{
    IStoviaPaneDrive* drive = GetStoviaDrive();
    return drive && stovia::IsInCacheFolder(drive->GetDriveRootPath(), path);
}

std::u16string CBrowsePanes::GetCurrentTreeCaretPath() const
{
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree();
    return tree ? tree->GetItemPath(tree->GetSelectedItem()) : std::u16string();
}

HWND CBrowsePanes::GetCurrentTreeWindow() const
{
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree();
    return tree && tree->IsWindow() ? tree->m_hWnd : nullptr;
}

void CBrowsePanes::RefreshCurrentTree()
{
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree();
    if (!tree || !tree->IsWindow())
        return;
    // What the list shows: the header follows it (a collection list has no folder to read).
    const CDirInfoView* header = CPaneHub::GetInstance().GetDirInfoView();
    // The header's style has priority; the tree's own is asked only when there is no header.
    const int style = header ? header->GetListStyle() : tree->GetListStyle();
    if (style != kListStyleLocal && style != kListStyleStovia)
        return;
    // A current folder of either archive kind also stops the refresh, because what is refreshed is
    // the tree's selected item.
    if (m_manager) {
        const ContentManager::FolderHolder folder = m_manager->GetCurrentFolder();
        if (folder && (folder->GetKind() == kKindArchive || folder->GetKind() == kKindArchivePhoto))
            return;
    }
    tree->RefreshSelected();
}

HWND CBrowsePanes::GetAddressBarWindow() const
{
    CDirInfoView* header = CPaneHub::GetInstance().GetDirInfoView();
    return header && header->Bar().IsWindow() ? header->Bar().m_hWnd : nullptr;
}

void CBrowsePanes::EditAddress()
{
    if (HWND bar = GetAddressBarWindow())
        ::SendMessageW(bar, WM_COMMAND, VBreadCrumbBar::kCmdEditMode, 0);
}

// False during a rename, so those keystrokes stay with the edit, and when the target is the
// bookmark list. A null target passes as long as the tree has a window.
bool CBrowsePanes::TakesViewerKey(HWND target) const
{
    CPaneHub& hub = CPaneHub::GetInstance();
    CFolderTreeCtrl* tree = hub.GetCurrentTree();
    if (!tree || !tree->IsWindow() || tree->IsRenaming())
        return false;
    CBookMarkView* bookmarks = hub.GetBookmarkList();
    return !(target && bookmarks && bookmarks->m_hWnd == target);
}

void CBrowsePanes::ClearCurrentTreeCutMark()
{
    if (CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree())
        tree->ClearCutMark();
}

bool CBrowsePanes::CurrentTreeToParent()
{
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree();
    if (!tree || !tree->IsWindow())
        return false;
    // A top-level item has no parent, and false tells the caller that nothing moved.
    FolderTreeItem* selected = tree->GetSelectedItem();
    if (!selected || !selected->parent)
        return false;
    tree->MoveToParent();
    return true;
}

bool CBrowsePanes::RenameCurrentTreeItem()
{
    CFolderTreeCtrl* tree = CPaneHub::GetInstance().GetCurrentTree();
    if (!tree || !tree->IsWindow())
        return false;
    tree->BeginRename(tree->GetSelectedItem());
    // The answer is read back from the tree, so a rename that did not start, for example for want
    // of a selected item, gives false.
    return tree->IsRenaming();
}

} // namespace viewer
