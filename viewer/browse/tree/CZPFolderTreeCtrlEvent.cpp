/*
 * Turns folder changes from the content manager into selections in the tree, and hands added,
 * removed and renamed folders on to it. The listener set by Hook calls OnCurrentFolderChanged,
 * which drops paths the tree does not follow, notes when an archive is entered, and otherwise
 * selects a matching child or searches by path.
 */
#include "browse/tree/CZPFolderTreeCtrlEvent.h"

#include "browse/cloud/IStoviaPaneDrive.h"
#include "browse/cloud/StoviaCache.h"
#include "browse/tree/CFolderTreeCtrl.h"

#include "content/folders/IZPContentBase.h"
#include "fileapi.h"
#include "winutf.h"

#include <utility>

namespace viewer {

using namespace content;

void CZPFolderTreeCtrlEvent::Hook(ContentManager& manager)
{
    // Hooking again replaces the earlier listener, so one change is not handled twice.
    Unhook();
    m_manager = &manager;
    // The weak pointer expires with this object and is tested before any member is used.
    m_listener = manager.AddListener(
        [this, alive = std::weak_ptr<int>(m_alive)](const ContentManager::FolderHolder& folder, int32_t value) {
            if (folder && !alive.expired())
                OnCurrentFolderChanged(folder.Get(), value);
        });
}

void CZPFolderTreeCtrlEvent::Unhook()
{
    if (m_manager)
        m_manager->RemoveListener(m_listener);
    m_manager = nullptr;
    m_listener = 0;
}

bool CZPFolderTreeCtrlEvent::Follows(const std::u16string& path) const
{
    IStoviaPaneDrive* drive = GetStoviaDrive();
    // Without a cloud drive every path is followed.
    return !(drive && stovia::IsInCacheFolder(drive->GetDriveRootPath(), path));
}

void CZPFolderTreeCtrlEvent::OnCurrentFolderChanged(CZPFolder* folder, intptr_t value)
{
    if (!m_tree || !folder || !folder->GetPath())
        return;
    const std::u16string path = win32::FromUtf8(win32::NativePath(folder->GetPath()));
    if (!Follows(path))
        return;
    FolderTreeItem* selected = m_tree->GetSelectedItem();
    if (folder->GetKind() != kKindFolder) {
        m_inArchive = true;
        return; // archive folders are shown by the lists; the tree keeps the folder that holds them
    }
    // Reads and clears the flag in one step, so leaving an archive is announced once.
    const bool leftArchive = std::exchange(m_inArchive, false);
    if (selected && selected->path == path) {
        // Back from an archive to the folder that holds it: the tree has not moved, but those
        // that follow it (the address bar) still show the archive.
        if (leftArchive) {
            m_tree->SetValueToHandOn(reinterpret_cast<void*>(value));
            m_tree->OnItemSelected(selected, 1);
        }
        return;
    }
    // Set ahead of both ways of selecting below, so each runs with the value in place.
    m_tree->SetValueToHandOn(reinterpret_cast<void*>(value));
    if (selected) {
        // Going one level down is matched here without a path search: with /a selected, opening
        // /a/b finds the child b, whose own children are read first if they were not yet.
        for (const auto& child : selected->children) {
            if (child->path != path)
                continue;
            if (!child->data.enumerated)
                m_tree->PopulateChildren(child.get(), 0);
            m_tree->SelectItem(child.get());
            m_tree->OnItemSelected(child.get(), 1);
            return;
        }
    }
    m_tree->SelectPath(path, 1);
}

void CZPFolderTreeCtrlEvent::OnContentAdded(const std::u16string& parentPath, const std::u16string& name)
{
    m_tree->FolderAppeared(parentPath, name);
}

void CZPFolderTreeCtrlEvent::OnContentRemoved(const std::u16string& parentPath, const std::u16string& name)
{
    m_tree->FolderVanished(parentPath, name);
}

void CZPFolderTreeCtrlEvent::OnContentRenamed(
    const std::u16string& parentPath, const std::u16string& oldName, const std::u16string& newName)
{
    m_tree->FolderRenamed(parentPath, oldName, newName);
}

void CZPFolderTreeCtrlEvent::OnMoveParent()
{
    m_tree->MoveToParent();
}

} // namespace viewer
