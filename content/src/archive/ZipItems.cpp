/*
 * Holds a zip's contents as a tree: items with a name, a kind and optional entry info, and folders
 * that own their children. Pointers returned by lookups are borrowed and live no longer than the
 * folder that owns the child. An item without info answers with key -1, zero sizes and a zero
 * time.
 */
#include "content/archive/ZipItems.h"

#include "winstring.h"

#include <algorithm>

namespace content {

namespace {

BOOL CopyText(const std::u16string& text, LPWSTR buffer, int capacity)
{
    // The terminator needs room too, so a name of 4 characters takes a capacity of 5. A name that
    // does not fit is refused, not cut, and the buffer stays untouched.
    if (!buffer || capacity <= 0 || text.size() + 1 > static_cast<size_t>(capacity))
        return FALSE;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = u'\0';
    return TRUE;
}

} // namespace

CZPZIPBaseItem::CZPZIPBaseItem(
    CZPZIPBaseItem* parent, std::u16string name, int32_t kind, std::unique_ptr<CZPZIPEntryInfo> info)
    : m_parent(parent)
    , m_name(std::move(name))
    , m_kind(kind)
    , m_info(std::move(info))
{
}

CZPZIPBaseItem::~CZPZIPBaseItem() = default;

BOOL CZPZIPBaseItem::GetName(LPWSTR buffer, int capacity) const
{
    return CopyText(m_name, buffer, capacity);
}

BOOL CZPZIPBaseItem::GetStoredName(LPWSTR buffer, int capacity) const
{
    return m_info ? CopyText(m_info->storedName, buffer, capacity) : FALSE;
}

int32_t CZPZIPBaseItem::GetKey() const
{
    return m_info ? m_info->key : -1;
}

void CZPZIPBaseItem::GetSizes(uint32_t& compressed, uint32_t& uncompressed) const
{
    compressed = m_info ? m_info->compressedSize : 0;
    uncompressed = m_info ? m_info->uncompressedSize : 0;
}

FILETIME CZPZIPBaseItem::GetFileTime() const
{
    return m_info ? m_info->modificationTime : FILETIME {};
}

CZPZIPFileItem::CZPZIPFileItem(
    CZPZIPBaseItem* parent, std::u16string name, int32_t kind, std::unique_ptr<CZPZIPEntryInfo> info)
    : CZPZIPBaseItem(parent, std::move(name), kind, std::move(info))
{
}

CZPZIPFolderItem::CZPZIPFolderItem()
    : CZPZIPBaseItem(nullptr, u"\\", kZipItemRoot, nullptr)
{
}

CZPZIPFolderItem::CZPZIPFolderItem(CZPZIPBaseItem* parent, std::u16string name, std::unique_ptr<CZPZIPEntryInfo> info)
    : CZPZIPBaseItem(parent, std::move(name), parent ? kZipItemFolder : kZipItemRoot, std::move(info))
{
}

CZPZIPFolderItem::~CZPZIPFolderItem() = default;

CZPZIPBaseItem* CZPZIPFolderItem::AddChild(std::unique_ptr<CZPZIPBaseItem> item)
{
    if (!item)
        return nullptr;
    // Copied before the move, after which `item` is null.
    std::u16string name = item->Name();
    m_children.push_back(std::move(item));
    // Found by name, so if an earlier child has the same name, that one is returned.
    return FindChild(name);
}

CZPZIPBaseItem* CZPZIPFolderItem::FindChild(std::u16string_view name) const
{
    for (const auto& child : m_children)
        if (child->Name() == name)
            return child.get();
    return nullptr;
}

// Passes over files and nested archives of the same name, at which FindChild could stop.
CZPZIPFolderItem* CZPZIPFolderItem::FindChildFolder(std::u16string_view name) const
{
    for (const auto& child : m_children)
        if (child->GetKind() == kZipItemFolder && child->Name() == name)
            return static_cast<CZPZIPFolderItem*>(child.get());
    return nullptr;
}

CZPZIPBaseItem* CZPZIPFolderItem::GetChild(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_children.size())
        return nullptr;
    return m_children[index].get();
}

void CZPZIPFolderItem::SortChildren()
{
    // Stable, so children that compare equal keep the order in which they were added.
    std::stable_sort(
        m_children.begin(), m_children.end(), [](const auto& a, const auto& b) { return CompareZipItems(*a, *b); });
}

// Folders come first; a nested archive is sorted among the files. Shorter names then precede
// longer ones, which puts "img2.jpg" before "img10.jpg" but also "b.jpg" before "aa.jpg". Text
// order decides between names of equal length.
bool CompareZipItems(const CZPZIPBaseItem& a, const CZPZIPBaseItem& b)
{
    bool aFolder = a.GetKind() == kZipItemFolder;
    bool bFolder = b.GetKind() == kZipItemFolder;
    if (aFolder != bFolder)
        return aFolder;
    if (a.Name().size() != b.Name().size())
        return a.Name().size() < b.Name().size();
    return lstrcmpW(a.Name().c_str(), b.Name().c_str()) < 0;
}

} // namespace content
