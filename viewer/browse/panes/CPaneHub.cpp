/*
 * Looks panes up and removes them for the registry; an unknown style reads as null, and lookups
 * add no entry to the maps.
 */
#include "browse/panes/CPaneHub.h"

namespace viewer {

CPaneHub& CPaneHub::GetInstance()
{
    static CPaneHub hub;
    return hub;
}

CBaseList* CPaneHub::GetList(int style) const
{
    auto it = m_lists.find(style);
    return it == m_lists.end() ? nullptr : it->second;
}

CBaseListEvent* CPaneHub::GetListEvent(int style) const
{
    auto it = m_listEvents.find(style);
    return it == m_listEvents.end() ? nullptr : it->second;
}

// Searches by pointer, not by style, because one list may be registered under several styles; a
// list that is not present changes nothing.
void CPaneHub::UnregisterList(const CBaseList* list)
{
    std::erase_if(m_lists, [list](const auto& entry) { return entry.second == list; });
}

void CPaneHub::UnregisterListEvent(const CBaseListEvent* listener)
{
    std::erase_if(m_listEvents, [listener](const auto& entry) { return entry.second == listener; });
}

CZPFolderTreeCtrlEvent* CPaneHub::GetCurrentTreeCompanion() const
{
    // Both tree pointers start as null and would compare equal, so a current tree must be set
    // before the cloud-drive companion is chosen.
    if (m_currentTree && m_currentTree == m_stoviaTree)
        return m_stoviaTreeCompanion;
    return m_folderTreeCompanion;
}

void CPaneHub::Reset()
{
    m_lists.clear();
    m_listEvents.clear();
    m_folderTree = m_currentTree = m_stoviaTree = nullptr;
    m_folderTreeCompanion = m_stoviaTreeCompanion = nullptr;
    m_bookmarkList = nullptr;
    m_dirInfoView = nullptr;
}

} // namespace viewer
