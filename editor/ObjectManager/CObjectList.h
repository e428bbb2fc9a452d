/*
 * Keeps items in the order they were added and refuses duplicates. A vector holds the order and a
 * map, sorted by the item's own less-than, answers membership without a scan; each change updates
 * both, so they hold the same items.
 */
#pragma once

// An ordered list of shared objects, each held once.

#include <algorithm>
#include <map>
#include <vector>

namespace editor::ObjectManager {

template <typename T> class CObjectList {
public:
    virtual ~CObjectList() = default;

    bool Add(const T& item)
    {
        if (m_members.count(item))
            return false;
        m_items.push_back(item);
        m_members[item] = true;
        return true;
    }
    bool Contains(const T& item) const { return m_members.count(item) != 0; }
    bool Remove(const T& item)
    {
        auto member = m_members.find(item);
        if (member == m_members.end())
            return false;
        m_members.erase(member);
        // The map lookup above proved the item is here, so find cannot return end.
        m_items.erase(std::find(m_items.begin(), m_items.end(), item));
        return true;
    }
    void Clear()
    {
        m_items.clear();
        m_members.clear();
    }
    const std::vector<T>& Items() const { return m_items; }
    size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }

private:
    std::vector<T> m_items;
    std::map<T, bool> m_members;
};

} // namespace editor::ObjectManager
