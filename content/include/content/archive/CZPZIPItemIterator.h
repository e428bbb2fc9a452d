#pragma once

// A cursor over the children of an archive folder item. The end position lies after the last
// child; Next and Prev wrap around through it.

#include "content/archive/ZipItems.h"

namespace content {

class CZPZIPItemIterator {
public:
    CZPZIPItemIterator() = default;
    explicit CZPZIPItemIterator(CZPZIPFolderItem* folder) { Attach(folder); }

    // Takes the folder (not owned) and positions at its first child.
    void Attach(CZPZIPFolderItem* folder);
    void Detach();
    void First() { m_position = 0; }
    // At the end: back to the first child.
    void Next();
    // At the first child: to the end.
    void Prev();
    bool IsFirst() const { return m_position == 0; }
    bool IsEnd() const { return m_position >= GetCount(); }
    // Positions at the first child of exactly this name; unchanged when there is none.
    bool Find(LPCWSTR name);

    // The item operations on the item at the position; at the end they answer like an item
    // without entry information and nothing is written.
    CZPZIPBaseItem* GetItem() const;
    int32_t GetKind() const;
    BOOL GetName(LPWSTR buffer, int capacity) const;
    BOOL GetStoredName(LPWSTR buffer, int capacity) const;
    int32_t GetKey() const;
    BOOL GetSizes(uint32_t& compressed, uint32_t& uncompressed) const;
    int GetCount() const { return m_folder ? m_folder->GetChildCount() : 0; }

private:
    int m_position { 0 };
    CZPZIPFolderItem* m_folder { nullptr };
};

} // namespace content
