/*
 * Keeps one bitmap per content id and owns it, up to m_capacity entries. m_entries finds a bitmap
 * by id, while m_uses orders the ids from newest to oldest use, and each entry holds its place in
 * that list. The two must change together.
 */
#include "suitelists/CScaledThumbCache.h"

#include "wingdi.h"

namespace suitelists {

CScaledThumbCache::~CScaledThumbCache()
{
    Clear();
}

HBITMAP CScaledThumbCache::Find(int contentId, const Key& key)
{
    const auto found = m_entries.find(contentId);
    if (found == m_entries.end() || !(found->second.key == key))
        return nullptr;
    // splice moves the node without invalidating the iterator stored in the entry.
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return found->second.bitmap;
}

void CScaledThumbCache::Put(int contentId, const Key& key, HBITMAP bitmap)
{
    Forget(contentId);
    if (!bitmap)
        return;
    // Put has taken ownership even when nothing can be stored, so the bitmap is deleted here.
    if (m_capacity == 0) {
        DeleteObject(bitmap);
        return;
    }
    while (m_entries.size() >= m_capacity && !m_uses.empty())
        Forget(m_uses.back());
    m_uses.push_front(contentId);
    m_entries[contentId] = Entry { key, bitmap, m_uses.begin() };
}

void CScaledThumbCache::Forget(int contentId)
{
    const auto found = m_entries.find(contentId);
    if (found == m_entries.end())
        return;
    DeleteObject(found->second.bitmap);
    m_uses.erase(found->second.use);
    m_entries.erase(found);
}

void CScaledThumbCache::Clear()
{
    for (auto& [id, entry] : m_entries)
        DeleteObject(entry.bitmap);
    m_entries.clear();
    m_uses.clear();
}

void CScaledThumbCache::SetGround(COLORREF ground)
{
    if (ground == m_ground)
        return;
    m_ground = ground;
    Clear();
}

} // namespace suitelists
