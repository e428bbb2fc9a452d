/*
 * Holds the folder tree as items that own their children, and keeps it in step with the disk.
 * Populate reads a folder's children, Expand calls it on first opening and watches the folder, and
 * ReadChanges turns the watch's reports into FolderAppeared and FolderVanished. Code that deletes
 * items also unwatches them, tells the m_forgetting callback and moves or clears m_selected, so
 * that no stale pointer remains. Sorting and adding siblings move the owning pointers, not the
 * items, so an item's address holds until it is removed.
 */
#include "browse/tree/FolderTreeModel.h"

#include "browse/address/BreadCrumbRules.h"
#include "browse/panes/PaneHelpers.h"
#include "common/files/FileNameRules.h"
#include "core/control/NewFolderName.h"
#include "fileapi.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "winstring.h"
#include "winutf.h"

#include <algorithm>

using namespace common;

namespace viewer {
namespace {

constexpr DWORD kFolderAttributes = 0x60000000; // SFGAO_FOLDER | SFGAO_FILESYSTEM

// Copies the shell's list, terminator included, into a vector and frees the original. The result
// is empty when the shell makes no list for the path.
std::vector<BYTE> IdListOf(const std::u16string& path)
{
    std::vector<BYTE> bytes;
    if (LPITEMIDLIST list = ILCreateFromPathW(path.c_str())) {
        const BYTE* data = reinterpret_cast<const BYTE*>(list);
        bytes.assign(data, data + ILGetSize(list));
        ILFree(list);
    }
    return bytes;
}

void SetItemIds(FolderTreeItem& item)
{
    item.data.absolute = IdListOf(item.path);
    item.data.relative.clear();
    if (!item.data.absolute.empty()) {
        // The relative list is the last id of the absolute one with its terminator, so it names
        // the folder within its parent.
        auto* last
            = reinterpret_cast<const BYTE*>(ILFindLastID(reinterpret_cast<LPCITEMIDLIST>(item.data.absolute.data())));
        const UINT size = ILGetSize(reinterpret_cast<LPCITEMIDLIST>(last));
        item.data.relative.assign(last, last + size);
    }
    item.data.attributes = kFolderAttributes;
}

bool IsVisibleFolderName(const std::u16string& name)
{
    return !name.empty() && name[0] != u'.';
}

std::u16string DisplayName(const std::u16string& path)
{
    SHFILEINFOW info {};
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_DISPLAYNAME) && info.szDisplayName[0])
        return info.szDisplayName;
    return LastComponent(path);
}

// Empty when the folder is not set or is not on disk; InsertRoots then leaves that root out.
std::u16string KnownFolder(int csidl)
{
    char16_t path[MAX_PATH] {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, path)) || !PathIsDirectoryW(path))
        return {};
    return path;
}

// An item counts as within itself, and a null item is within nothing, so callers can pass
// m_selected unchecked.
bool IsWithin(const FolderTreeItem* item, const FolderTreeItem* ancestor)
{
    for (const FolderTreeItem* p = item; p; p = p->parent)
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

void FolderTreeModel::Forget(const FolderTreeItem* gone) const
{
    if (m_forgetting)
        m_forgetting(gone);
}

FolderTreeItem* FolderTreeModel::AddRoot(const std::u16string& text, const std::u16string& path, bool computer)
{
    auto item = std::make_unique<FolderTreeItem>();
    item->text = text;
    item->path = path;
    item->computer = computer;
    // Assumed without a look at the disk; a first Populate that finds no subfolder corrects it.
    item->SetHasChildren(true);
    if (!computer)
        SetItemIds(*item);
    m_roots.push_back(std::move(item));
    return m_roots.back().get();
}

void FolderTreeModel::ClearRoots()
{
    for (auto& root : m_roots)
        Unwatch(root.get());
    // Null stands for every item. The call comes before the items are deleted, so the callback's
    // holder can let go of them in time.
    Forget(nullptr);
    m_roots.clear();
    m_selected = nullptr;
    m_computer = nullptr;
}

void FolderTreeModel::InsertRoots()
{
    ClearRoots();
    const std::u16string desktop = KnownFolder(CSIDL_DESKTOPDIRECTORY);
    if (!desktop.empty())
        AddRoot(PaneText(u"TREE_DESKTOP", u"바탕 화면"), desktop, false);
    const std::u16string pictures = KnownFolder(CSIDL_MYPICTURES);
    if (!pictures.empty())
        AddRoot(DisplayName(pictures), pictures, false);
    m_computer = AddRoot(PaneText(u"TREE_COMPUTER", u"컴퓨터"), u"", true);
    // Remembered as the state RefreshDriveRoots compares against later.
    m_volumes = VolumePaths();
}

void FolderTreeModel::InsertSingleRoot(const std::u16string& text, const std::u16string& path)
{
    ClearRoots();
    if (!path.empty())
        AddRoot(text, path, false);
}

std::vector<std::u16string> FolderTreeModel::VolumePaths()
{
    std::vector<std::u16string> paths { u"/" };
    for (const shell::Volume& volume : shell::MountedVolumes())
        paths.push_back(win32::FromUtf8(volume.mountPoint));
    return paths;
}

FolderTreeItem* FolderTreeModel::InsertChild(
    FolderTreeItem* parent, const std::u16string& name, const std::u16string& path)
{
    auto item = std::make_unique<FolderTreeItem>();
    item->text = name;
    item->path = path;
    item->parent = parent;
    // Whether the new folder has subfolders is left open, so reading a long list does not look
    // into each entry; HasChildren finds out when first asked.
    item->ForgetHasChildren();
    SetItemIds(*item);
    parent->children.push_back(std::move(item));
    parent->SetHasChildren(true);
    return parent->children.back().get();
}

void FolderTreeModel::SortChildren(FolderTreeItem* item) const
{
    if (item->computer)
        return; // the root first, then the volumes in mount order
    // Case is ignored, and the stable sort keeps names that compare equal in the order they had.
    std::stable_sort(item->children.begin(), item->children.end(),
        [](const auto& a, const auto& b) { return lstrcmpiW(a->text.c_str(), b->text.c_str()) < 0; });
}

// Reads the subfolders of an item, or the volumes for the computer root. With skipExisting it adds
// what is missing and keeps the present items with their state; it removes nothing. A path that is
// no directory gives false and leaves the enumerated mark as it was.
bool FolderTreeModel::Populate(FolderTreeItem* item, bool skipExisting)
{
    if (!item)
        return false;
    auto has = [item](const std::u16string& text) {
        return std::any_of(item->children.begin(), item->children.end(),
            [&](const auto& c) { return lstrcmpiW(c->text.c_str(), text.c_str()) == 0; });
    };
    int inserted = 0;
    if (item->computer) {
        for (const std::u16string& volume : VolumePaths()) {
            const std::u16string text = volume == u"/" ? std::u16string(u"/") : DisplayName(volume);
            if (skipExisting && has(text))
                continue;
            InsertChild(item, text, volume);
            ++inserted;
        }
    } else {
        if (!PathIsDirectoryW(item->path.c_str()))
            return false;
        for (const breadcrumb::Component& child : breadcrumb::VisibleSubfolders(item->path)) {
            if (!skipExisting || !has(child.name)) {
                InsertChild(item, child.name, JoinPath(item->path, child.name));
                ++inserted;
            }
        }
    }
    // When existing items are skipped, 0 inserted can just mean nothing new, so those callers set
    // the flag from the child list themselves.
    if (!skipExisting && inserted == 0)
        item->SetHasChildren(false);
    item->data.enumerated = 1;
    if (inserted)
        SortChildren(item);
    return true;
}

void FolderTreeModel::Refresh(FolderTreeItem* item)
{
    if (!item)
        return;
    Populate(item, true);
    item->SetHasChildren(!item->children.empty());
}

bool FolderTreeModel::Expand(FolderTreeItem* item)
{
    if (!item)
        return false;
    if (!item->data.enumerated)
        Populate(item, false);
    item->expanded = true;
    if (!item->computer)
        m_watch.Watch(item->path);
    // False when the folder could not be read, since Populate then leaves the mark at 0 and the
    // next Expand tries again.
    return item->data.enumerated != 0;
}

void FolderTreeModel::Collapse(FolderTreeItem* item)
{
    if (!item)
        return;
    // Expanded folders further down keep their flag and their watch, so they show open again when
    // this one is expanded.
    item->expanded = false;
    if (!item->computer)
        m_watch.Unwatch(item->path);
}

void FolderTreeModel::Unwatch(FolderTreeItem* item)
{
    if (!item->computer)
        m_watch.Unwatch(item->path);
    // Goes through the whole subtree, because a folder below a collapsed one can still be watched.
    for (auto& child : item->children)
        Unwatch(child.get());
}

void FolderTreeModel::RemoveChild(FolderTreeItem* parent, const std::u16string& name)
{
    auto& children = parent->children;
    for (auto it = children.begin(); it != children.end(); ++it) {
        if ((*it)->text != name)
            continue;
        FolderTreeItem* gone = it->get();
        // Watch, callback and selection are settled while the item is alive. With /a/b/c selected,
        // removing b moves the selection to /a.
        Unwatch(gone);
        Forget(gone);
        if (IsWithin(m_selected, gone))
            m_selected = parent;
        children.erase(it);
        break;
    }
    if (children.empty())
        parent->SetHasChildren(false);
}

void FolderTreeModel::Reread(FolderTreeItem* item)
{
    if (!item)
        return;
    for (auto& child : item->children) {
        Unwatch(child.get());
        Forget(child.get());
    }
    // The selection is moved up before the children go, as it may point at one of them.
    if (m_selected != item && IsWithin(m_selected, item))
        m_selected = item;
    item->children.clear();
    item->data.enumerated = 0;
    // The list is empty here, so skipping existing items leaves out none that were read before;
    // the flag is then set from the result, also when the read fails.
    Populate(item, true);
    item->SetHasChildren(!item->children.empty());
}

// Brings an item in line with the disk and answers the item to go on with, since the one passed
// may be deleted. If /a/b/c and /a/b are both gone, it climbs to /a; a root has no parent and ends
// the climb.
FolderTreeItem* FolderTreeModel::SyncChildren(FolderTreeItem* item)
{
    while (item->parent && !PathIsDirectoryW(item->path.c_str())) {
        FolderTreeItem* parent = item->parent;
        // The name is copied because RemoveChild deletes the item that owns the text.
        RemoveChild(parent, std::u16string(item->text));
        item = parent;
    }
    // Collected first, because RemoveChild erases from the list being walked.
    std::vector<std::u16string> gone;
    for (const auto& child : item->children)
        if (!PathIsDirectoryW(child->path.c_str()))
            gone.push_back(child->text);
    for (const std::u16string& name : gone)
        RemoveChild(item, name);
    if (item->data.enumerated) {
        Populate(item, true);
        item->SetHasChildren(!item->children.empty());
    } else {
        item->ForgetHasChildren();
    }
    return item;
}

// Searches depth first in root order and returns the first match. The desktop's path thus finds
// the desktop root even if the same folder is also listed under the computer.
FolderTreeItem* FolderTreeModel::FindByPath(const std::u16string& path) const
{
    std::function<FolderTreeItem*(const Items&)> search = [&](const Items& items) -> FolderTreeItem* {
        for (const auto& item : items) {
            if (!item->computer && item->path == path)
                return item.get();
            if (FolderTreeItem* found = search(item->children))
                return found;
        }
        return nullptr;
    };
    return search(m_roots);
}

// Lists the rows from top to bottom, a parent ahead of its children; whatever lies below a
// collapsed item is left out, even if expanded itself.
std::vector<FolderTreeItem*> FolderTreeModel::VisibleItems() const
{
    std::vector<FolderTreeItem*> items;
    std::function<void(FolderTreeItem*)> walk = [&](FolderTreeItem* item) {
        items.push_back(item);
        if (item->expanded)
            for (auto& child : item->children)
                walk(child.get());
    };
    for (const auto& root : m_roots)
        walk(root.get());
    return items;
}

// A root, like null, gives 0, and a root's child gives 1.
int FolderTreeModel::DepthOf(const FolderTreeItem* item)
{
    int depth = 0;
    for (const FolderTreeItem* p = item ? item->parent : nullptr; p; p = p->parent)
        ++depth;
    return depth;
}

bool FolderTreeModel::RefreshDriveRoots()
{
    const std::vector<std::u16string> volumes = VolumePaths();
    if (volumes == m_volumes || !m_computer)
        return false;
    m_volumes = volumes;
    // If the computer was not opened yet there is nothing to mend: its first Expand reads the
    // current volumes.
    if (m_computer->data.enumerated) {
        auto& children = m_computer->children;
        for (auto it = children.begin(); it != children.end();) {
            if (std::find(volumes.begin(), volumes.end(), (*it)->path) == volumes.end()) {
                Unwatch(it->get());
                // The control may hold the volume's items (its cut mark, a drop, the edit).
                Forget(it->get());
                if (IsWithin(m_selected, it->get()))
                    m_selected = nullptr;
                it = children.erase(it);
            } else {
                ++it;
            }
        }
        Populate(m_computer, true);
    }
    return true;
}

bool FolderTreeModel::FolderAppeared(const std::u16string& folderPath, const std::u16string& name)
{
    FolderTreeItem* folder = FindByPath(folderPath);
    // A folder whose children were not read yet is left alone, as Populate will find the newcomer
    // later.
    if (!folder || !folder->data.enumerated || !IsVisibleFolderName(name))
        return false;
    const std::u16string path = JoinPath(folder->path, name);
    const bool present
        = std::any_of(folder->children.begin(), folder->children.end(), [&](const auto& c) { return c->path == path; });
    // The watch may report a folder that CreateFolder or Rename has already put in the tree, and a
    // reported name may be a plain file; neither gets an item.
    if (present || !PathIsDirectoryW(path.c_str()))
        return false;
    InsertChild(folder, name, path);
    SortChildren(folder);
    return true;
}

bool FolderTreeModel::FolderVanished(const std::u16string& folderPath, const std::u16string& name)
{
    FolderTreeItem* folder = FindByPath(folderPath);
    // A folder that is on disk again by the time the report is handled keeps its item.
    if (!folder || !folder->data.enumerated || PathIsDirectoryW(JoinPath(folder->path, name).c_str()))
        return false;
    RemoveChild(folder, name);
    return true;
}

bool FolderTreeModel::FolderRenamed(
    const std::u16string& folderPath, const std::u16string& oldName, const std::u16string& newName)
{
    FolderTreeItem* folder = FindByPath(folderPath);
    if (!folder)
        return false;
    for (auto& child : folder->children) {
        // Names on Linux differ by case, so the old name is matched exactly.
        if (child->text != oldName)
            continue;
        // A copy, because the first step of the rebase overwrites child->path.
        const std::u16string old = child->path;
        const std::u16string target = JoinPath(folder->path, newName);
        std::function<void(FolderTreeItem*)> rebase = [&](FolderTreeItem* node) {
            // Watches go by path, so a watched folder is released under its old path and taken up
            // under the new one.
            const bool watched = m_watch.IsWatching(node->path);
            if (watched)
                m_watch.Unwatch(node->path);
            // Renaming /a/old to new turns /a/old/x into /a/new/x: the first 6 characters are cut
            // and /x is put after the target. For the renamed folder itself the rest is empty.
            node->path = target + node->path.substr(old.size());
            SetItemIds(*node);
            if (watched)
                m_watch.Watch(node->path);
            for (auto& grandChild : node->children)
                rebase(grandChild.get());
        };
        rebase(child.get());
        child->text = newName;
        // Sorting reorders the list this loop walks, so the method returns straight after it.
        SortChildren(folder);
        return true;
    }
    return false;
}

void FolderTreeModel::ReadChanges(int timeoutMs)
{
    for (const FolderWatch::Change& change : m_watch.Read(timeoutMs)) {
        if (change.added)
            FolderAppeared(change.folder, change.name);
        else
            FolderVanished(change.folder, change.name);
    }
    RefreshDriveRoots();
}

FolderTreeModel::NewFolder FolderTreeModel::CreateFolder(FolderTreeItem* parent, const std::u16string& name)
{
    NewFolder made;
    if (!parent || parent->computer)
        return made;
    made.path = NextNewFolderPath(
        parent->path, name, [](const std::u16string& candidate) { return PathFileExistsW(candidate.c_str()) != FALSE; },
        kMaxNewFolderSuffix);
    if (made.path.empty()) {
        made.outcome = NewFolder::Outcome::NoFreeName;
        return made;
    }
    // Made with the user's own rights.
    if (!CreateDirectoryW(made.path.c_str(), nullptr)) {
        made.outcome = NewFolder::Outcome::CreateFailed;
        return made;
    }
    made.outcome = NewFolder::Outcome::Made;
    // An item is added only if the children were read. Otherwise the first Expand, which does not
    // skip existing items, would insert the folder a second time; made.item then stays unset.
    if (parent->data.enumerated) {
        made.item = InsertChild(parent, LastComponent(made.path), made.path);
        SortChildren(parent);
    } else {
        parent->SetHasChildren(true);
    }
    return made;
}

FolderTreeModel::RenameOutcome FolderTreeModel::Rename(FolderTreeItem* item, const std::u16string& newName)
{
    // Roots have no parent and volumes hang under the computer; neither can be renamed here.
    if (!item || !item->parent || item->parent->computer)
        return RenameOutcome::NotRenamable;
    if (!common::IsValidFileName(newName))
        return RenameOutcome::InvalidName;
    const std::u16string target = JoinPath(item->parent->path, newName);
    // An unchanged name also ends here, since the folder itself already holds the target path.
    if (PathFileExistsW(target.c_str()))
        return RenameOutcome::NameTaken;
    if (!MoveFileW(item->path.c_str(), target.c_str()))
        return RenameOutcome::MoveFailed;
    // The tree changes after the move has succeeded, so a failed rename leaves items and watches
    // as they were.
    FolderRenamed(item->parent->path, item->text, newName);
    return RenameOutcome::Renamed;
}

bool FolderTreeItem::HasChildren() const
{
    // The disk is asked once and the answer kept until ForgetHasChildren or SetHasChildren changes
    // it.
    if (childrenKnown == Known::kUnknown)
        childrenKnown = breadcrumb::HasVisibleSubfolder(path) ? Known::kYes : Known::kNo;
    return childrenKnown == Known::kYes;
}

} // namespace viewer
