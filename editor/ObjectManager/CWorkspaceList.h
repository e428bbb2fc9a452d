#pragma once

// The photo-edit window's open canvases, in the order they were opened.

#include <memory>
#include <string>
#include <vector>

namespace editor {

class CWorkspace;

class CWorkspaceList {
public:
    void Add(const std::shared_ptr<CWorkspace>& workspace) { m_items.push_back(workspace); }
    bool Remove(const CWorkspace* workspace);
    bool RemoveAt(int index);
    // True also when no canvas shows the file.
    bool RemoveByPath(const std::u16string& path);
    CWorkspace* FindByPath(const std::u16string& path) const;
    bool Contains(const CWorkspace* workspace) const { return IndexOf(workspace) >= 0; }
    int IndexOf(const CWorkspace* workspace) const;
    int Count() const { return int(m_items.size()); }
    std::shared_ptr<CWorkspace> At(int index) const { return m_items.at(size_t(index)); }
    void Clear() { m_items.clear(); }

private:
    std::vector<std::shared_ptr<CWorkspace>> m_items;
};

} // namespace editor
