/*
 * Finds and removes open canvases by pointer, position or path. Each removal ends in Remove, which
 * looks the canvas up by address and drops the list's share in it, so a raw pointer may be dead
 * afterwards.
 */
#include "ObjectManager/CWorkspaceList.h"

#include "workspace/CWorkspace.h"

namespace editor {

bool CWorkspaceList::Remove(const CWorkspace* workspace)
{
    const int index = IndexOf(workspace);
    if (index < 0)
        return false;
    m_items.erase(m_items.begin() + index);
    return true;
}

bool CWorkspaceList::RemoveAt(int index)
{
    if (index < 0 || index >= Count())
        return false;
    return Remove(m_items[size_t(index)].get());
}

bool CWorkspaceList::RemoveByPath(const std::u16string& path)
{
    CWorkspace* found = FindByPath(path);
    // Only the first canvas that shows the file is removed.
    return found ? Remove(found) : true;
}

CWorkspace* CWorkspaceList::FindByPath(const std::u16string& path) const
{
    for (const auto& item : m_items)
        if (item && item->IsSameFile(path))
            return item.get();
    return nullptr;
}

int CWorkspaceList::IndexOf(const CWorkspace* workspace) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == workspace)
            return int(i);
    return -1;
}

} // namespace editor
