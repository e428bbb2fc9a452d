#pragma once

// The user's quick edits: named lists of effect steps, kept in "quickedit.json" in the data
// folder. The file is rewritten (through a temporary file and a rename) after every add and
// delete; a file that cannot be loaded is kept aside as "quickedit.json.bak", never overwritten.

#include "Effect/CEffectItem.h"

#include <map>
#include <string>
#include <vector>

namespace editor::ObjectManager {

class CQuickEditMgr {
public:
    using ItemList = std::vector<CEffectItem>;
    using Store = std::map<std::u16string, ItemList>;
    static constexpr long kMaxFileBytes = 0x100000;

    // The store of the per-user data folder, loaded on first use.
    static CQuickEditMgr& GetInstance();
    // A store over a file of its own (empty path: in memory only).
    explicit CQuickEditMgr(std::u16string path);

    bool Add(const std::u16string& name, const ItemList& items);
    bool Delete(const std::u16string& name);
    bool Exists(const std::u16string& name) const { return m_store.count(name) != 0; }
    const Store& GetAll() const { return m_store; }
    std::u16string Describe(const std::u16string& name) const;
    // Writes the whole store; false when the file could not be written whole.
    bool Save() const;
    void Clear() { m_store.clear(); }
    const std::u16string& GetFilePath() const { return m_path; }

private:
    void Load();
    void SaveOrLog() const;

    std::u16string m_path;
    Store m_store;
};

} // namespace editor::ObjectManager
