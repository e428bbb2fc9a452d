#pragma once

// A short list of recently used texts (oldest first), kept in the registry as numbered
// string values "<base>1", "<base>2"... under one key (a stored value of any type is read as text). It writes itself back when destroyed,
// only when it changed; numbered values above the new count are removed, whatever their number.

#include "wintypes.h"

#include <list>
#include <string>

namespace viewer {

class CZPRecentList {
public:
    // Longest entry kept (a value is read with a 1024-byte buffer).
    static constexpr size_t kMaxEntryLength = 511;

    CZPRecentList() = default;
    virtual ~CZPRecentList();
    CZPRecentList(const CZPRecentList&) = delete;
    CZPRecentList& operator=(const CZPRecentList&) = delete;

    // Adds what root\subKey holds to the list; FALSE when the key cannot be opened (the
    // arguments are kept, so a later save creates it).
    BOOL Load(HKEY root, const std::u16string& subKey, const std::u16string& baseName, UINT limit);
    UINT GetCount() const { return static_cast<UINT>(m_entries.size()); }
    // Counted from the oldest; null past the end. Valid until the next change.
    LPCWSTR GetAt(UINT index) const;
    // A new text goes to the back (the oldest goes when the list is full); a known one moves
    // to the back when `move` is 1, else nothing changes.
    void Add(const std::u16string& text, int move);
    void Clear();

private:
    void Save();

    std::list<std::u16string> m_entries;
    UINT m_limit { 0 };
    int m_dirty { 0 };
    HKEY m_root { nullptr };
    std::u16string m_subKey;
    std::u16string m_baseName;
};

} // namespace viewer
