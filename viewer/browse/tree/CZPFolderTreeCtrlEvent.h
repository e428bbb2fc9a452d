#pragma once

// The tree's companion: it makes the tree follow folders that other panes open (the list going
// into a sub-folder, the address bar) and keeps the tree's items in step with folders the
// lists add, remove and rename.

#include "content/folders/ContentManager.h"

#include <string>

class CFolderTreeCtrl;

class CZPFolderTreeCtrlEvent {
public:
    explicit CZPFolderTreeCtrlEvent(CFolderTreeCtrl* tree)
        : m_tree(tree)
    {
    }
    virtual ~CZPFolderTreeCtrlEvent() = default;

    // Listens to the content manager's folder changes.
    void Hook(ContentManager& manager);
    virtual void OnCurrentFolderChanged(CZPFolder* folder, intptr_t value);
    virtual void OnContentAdded(const std::u16string& parentPath, const std::u16string& name);
    virtual void OnContentRemoved(const std::u16string& parentPath, const std::u16string& name);
    virtual void OnContentRenamed(
        const std::u16string& parentPath, const std::u16string& oldName, const std::u16string& newName);
    void OnMoveParent();

private:
    CFolderTreeCtrl* m_tree;
    // The last folder opened was an archive's, which the tree does not show.
    bool m_inArchive { false };
};
