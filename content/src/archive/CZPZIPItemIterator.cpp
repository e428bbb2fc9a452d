/*
 * Walks the direct children of one zip folder by index. The accessors get their item through
 * GetItem and give a neutral answer when it is null. The folder is only pointed to, so it must
 * outlive the attachment or be detached first.
 */
#include "content/archive/CZPZIPItemIterator.h"

namespace content {

void CZPZIPItemIterator::Attach(CZPZIPFolderItem* folder)
{
    m_folder = folder;
    m_position = 0;
}

void CZPZIPItemIterator::Detach()
{
    m_folder = nullptr;
    m_position = 0;
}

void CZPZIPItemIterator::Next()
{
    // Wraps from the end back to 0, so a loop that never tests IsEnd starts over.
    m_position = IsEnd() ? 0 : m_position + 1;
}

void CZPZIPItemIterator::Prev()
{
    // From the first position this goes to GetCount(), not GetCount() - 1.
    m_position = IsFirst() ? GetCount() : m_position - 1;
}

bool CZPZIPItemIterator::Find(LPCWSTR name)
{
    if (!m_folder || !name)
        return false;
    const std::u16string_view wanted(name);
    for (int i = 0; i < m_folder->GetChildCount(); ++i) {
        if (m_folder->GetChild(i)->Name() == wanted) {
            // The position moves on a hit alone, to the first child whose name matches exactly,
            // case included.
            m_position = i;
            return true;
        }
    }
    return false;
}

CZPZIPBaseItem* CZPZIPItemIterator::GetItem() const
{
    return m_folder && !IsEnd() ? m_folder->GetChild(m_position) : nullptr;
}

int32_t CZPZIPItemIterator::GetKind() const
{
    const CZPZIPBaseItem* item = GetItem();
    return item ? item->GetKind() : 0;
}

BOOL CZPZIPItemIterator::GetName(LPWSTR buffer, int capacity) const
{
    const CZPZIPBaseItem* item = GetItem();
    return item ? item->GetName(buffer, capacity) : FALSE;
}

BOOL CZPZIPItemIterator::GetStoredName(LPWSTR buffer, int capacity) const
{
    const CZPZIPBaseItem* item = GetItem();
    return item ? item->GetStoredName(buffer, capacity) : FALSE;
}

int32_t CZPZIPItemIterator::GetKey() const
{
    const CZPZIPBaseItem* item = GetItem();
    // An item without entry info also reports -1.
    return item ? item->GetKey() : -1;
}

BOOL CZPZIPItemIterator::GetSizes(uint32_t& compressed, uint32_t& uncompressed) const
{
    const CZPZIPBaseItem* item = GetItem();
    // Both outputs are left untouched when there is no item.
    if (!item)
        return FALSE;
    item->GetSizes(compressed, uncompressed);
    return TRUE;
}

} // namespace content
