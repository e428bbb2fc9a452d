#pragma once

// The tree's companion: it makes the tree follow folders that other panes open (the list going
// into a sub-folder, the address bar) and keeps the tree's items in step with folders the
// lists add, remove and rename.

#include "content/folders/ContentManager.h"

#include <memory>
#include <string>

namespace viewer {

class CFolderTreeCtrl;

class CZPFolderTreeCtrlEvent {
public:
    explicit CZPFolderTreeCtrlEvent(CFolderTreeCtrl* tree)
        : m_tree(tree)
    {
    }
    virtual ~CZPFolderTreeCtrlEvent() = default;

    // Listens to the content manager's folder changes until Unhook; the manager outlives the
    // panes, so their window takes the listener back when it is destroyed.
    void Hook(content::ContentManager& manager);
    void Unhook();
    virtual void OnCurrentFolderChanged(content::CZPFolder* folder, intptr_t value);
    virtual void OnContentAdded(const std::u16string& parentPath, const std::u16string& name);
    virtual void OnContentRemoved(const std::u16string& parentPath, const std::u16string& name);
    virtual void OnContentRenamed(
        const std::u16string& parentPath, const std::u16string& oldName, const std::u16string& newName);
    void OnMoveParent();

protected:
    // Whether the folder is one this companion's tree shows: the local tree leaves the cloud
    // drive's mirror to the drive's tree.
    virtual bool Follows(const std::u16string& path) const;

    CFolderTreeCtrl* m_tree;

private:
    std::shared_ptr<int> m_alive { std::make_shared<int>(0) };
    content::ContentManager* m_manager { nullptr };
    content::ContentManager::ListenerId m_listener { 0 };
    // The last folder opened was an archive's, which the tree does not show.
    bool m_inArchive { false };
};

} // namespace viewer
