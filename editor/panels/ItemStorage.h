#pragma once

// Items in insertion order, found by an int id; owns them.

#include <map>
#include <memory>
#include <vector>

namespace editor::panels {

template <typename Item>
class ItemStorage {
public:
    // False for a null item or an id already present; the storage is then unchanged and the
    // refused item is freed.
    bool Add(int id, std::unique_ptr<Item> item)
    {
        if (!item || m_byId.count(id))
            return false;
        m_byId.emplace(id, item.get());
        m_items.push_back(std::move(item));
        return true;
    }
    Item* GetAt(int index) const
    {
        return index < 0 || index >= Count() ? nullptr : m_items[static_cast<size_t>(index)].get();
    }
    Item* Find(int id) const
    {
        auto it = m_byId.find(id);
        return it == m_byId.end() ? nullptr : it->second;
    }
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Contains(int id) const { return m_byId.count(id) != 0; }
    void Clear()
    {
        m_byId.clear();
        m_items.clear();
    }

private:
    std::vector<std::unique_ptr<Item>> m_items;
    std::map<int, Item*> m_byId;
};

} // namespace editor::panels
