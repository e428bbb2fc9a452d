/*
 * Shows the item tree of a zip as folder and file contents. A CZPZipFolder owns a loader built on
 * the same entry: Begin queues the child names, Next or NextNotIn turns them one by one into
 * folder or photo contents, and End drops the rest. Contents keep a raw pointer to their zip item
 * and copy its time and size, so the item tree must outlive any refresh.
 */
#include "content/archive/CZPZipFolder.h"

#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPContentObserver.h"
#include "common/sync/CZPLock.h"
#include "content/folders/ContentId.h"
#include "content/archive/ZipItems.h"

#include "fileapi.h"
#include "winstring.h"
#include "wintime.h"

#include <algorithm>

using namespace common;

namespace content {

namespace {

// Three-way compare that needs just operator<. It gives -1, 0 or 1, the same sign convention as
// lstrcmpW and CompareFileTime, so Sort can treat their results alike.
template <typename T> int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

CZPZipFolder::CZPZipFolder(int32_t& id, LPCITEMIDLIST relative, CZPFolder* parent, LPCWSTR parentPath, LPCWSTR name,
    CZPZIPBaseItem* entry, int32_t createFlag)
    : CZPFolder(NoShell {}, id, parent, name)
    , m_createFlag(createFlag)
{
    SetPidl(relative);
    m_kind = kKindArchive;
    // Without an entry the folder counts as loaded from the start; the loader's Begin would return
    // FALSE for it.
    m_loaded = entry ? 0 : 1;
    m_archiveEntry = entry;
    m_loader = std::make_unique<CZPZipContentLoader>(entry);
    m_parentPath = parentPath ? parentPath : u"";
    // One trailing separator is dropped so that the join below does not double it: "C:\a\" and "b"
    // give "C:\a\b". The empty test comes first because back() on an empty string is undefined.
    if (!m_parentPath.empty() && (m_parentPath.back() == u'\\' || m_parentPath.back() == u'/'))
        m_parentPath.pop_back();
    m_fullPath = m_parentPath + u"\\" + m_name;
    CZPZipFolder::CreateFileTypeInfo();
    int32_t notify = 0;
    // With notify at 0 the entry branch raises no event for an object whose constructor is still
    // running.
    CZPZipFolder::RefreshFileInfo(notify);
}

BOOL CZPZipFolder::RefreshFileInfo(int32_t& notify)
{
    // What exists on disk under this path, such as the archive file itself, is described from
    // disk. A path inside an archive is normally not found there and falls through to the zip
    // item.
    if (GetFileAttributesW(m_fullPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        m_ownSize = true;
        return RefreshFromDisk(m_fullPath.c_str(), true, notify);
    }
    if (!m_archiveEntry)
        return FALSE;
    // The entry of this folder: its own, or its child of this name.
    CZPZIPBaseItem* item = m_archiveEntry->Name() == m_name ? m_archiveEntry : nullptr;
    if (!item && m_archiveEntry->IsFolder())
        item = static_cast<CZPZIPFolderItem*>(m_archiveEntry)->FindChild(m_name);
    if (!item)
        return FALSE;
    bool changed = false;
    const FILETIME time = item->GetFileTime();
    if (CompareFileTime(&time, &m_lastWriteTime) != 0) {
        m_lastWriteTime = time;
        changed = true;
    }
    // A folder item has no size of its own, so m_size is left alone for it.
    m_ownSize = !item->IsFolder();
    uint32_t compressed = 0, uncompressed = 0;
    item->GetSizes(compressed, uncompressed);
    // The compressed size is the one shown here, while CZPZipFileContent shows the uncompressed
    // one.
    if (m_ownSize && static_cast<int64_t>(compressed) != m_size) {
        m_size = compressed;
        changed = true;
    }
    if (changed && notify == 1)
        CZPContentObserver::Instance().RaiseContentModified(m_parent, this);
    // TRUE means that an item was found, whether or not anything changed.
    return TRUE;
}

IZPFileTypeInfo* CZPZipFolder::CreateFileTypeInfo()
{
    const bool archive = GetSupportFileFormat().IsArchiveFile(m_name.c_str(), FALSE);
    // SHGFI_USEFILEATTRIBUTES makes the shell answer from name and attributes without looking for
    // the file, which a path inside a zip needs. The attribute therefore decides between a file
    // type's icon and a folder's.
    const DWORD attributes = archive ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DIRECTORY;
    SHFILEINFOW large {};
    SHFILEINFOW small {};
    SHGetFileInfoW(
        m_name.c_str(), attributes, &large, sizeof large, SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_USEFILEATTRIBUTES);
    SHGetFileInfoW(m_name.c_str(), attributes, &small, sizeof small,
        SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    m_typeInfo = std::make_unique<CZPFileTypeInfo>(large.iIcon, small.iIcon, small.szTypeName);
    // The pointer stays owned by m_typeInfo and is invalid after the next call.
    return m_typeInfo.get();
}

// Key 0 sorts by name, 1 by type, 2 and 5 by size, 3 by write time and 4 by creation time. Type
// alone falls back to the name on a tie; equal sizes or times give 0.
int CZPZipFolder::CompareContents(IZPContentBase* a, IZPContentBase* b, int32_t key, IShellFolder*)
{
    switch (key) {
    case 0: return lstrcmpW(a->GetName(), b->GetName());
    case 1: {
        const int order = lstrcmpW(a->GetFileTypeInfo()->GetTypeName(), b->GetFileTypeInfo()->GetTypeName());
        return order ? order : lstrcmpW(a->GetName(), b->GetName());
    }
    case 2:
    case 5: return Order(a->GetFileSize(), b->GetFileSize());
    case 3: {
        const FILETIME ta = a->GetLastWriteTime(), tb = b->GetLastWriteTime();
        return CompareFileTime(&ta, &tb);
    }
    case 4: {
        const FILETIME ta = a->GetCreationTime(), tb = b->GetCreationTime();
        return CompareFileTime(&ta, &tb);
    }
    default: return 0;
    }
}

void CZPZipFolder::Sort(int32_t key, int32_t ascending)
{
    CZPLock lock(&m_lock);
    if (IsSortKey(key)) {
        std::sort(m_contents.begin(), m_contents.end(), [&](const Holder& a, const Holder& b) {
            // Kind outranks the key, so the key decides only among contents of one kind.
            const int kinds = Order(a->GetKind(), b->GetKind());
            const int order = kinds ? kinds : CompareContents(a.Get(), b.Get(), key, nullptr);
            // Descending reverses the whole order, kinds included. It tests order > 0 rather than
            // negating the ascending test, because std::sort requires that equal elements compare
            // false both ways.
            return ascending == 1 ? order < 0 : order > 0;
        });
    }
    // Remembered even when the key is no sort key and the contents were left as they stood.
    m_sortKey = key;
    m_sortAscending = ascending;
}

// --- archive entries ---

CZPZipFileContent::CZPZipFileContent(int32_t& id, CZPFolder* parent, LPCWSTR name, CZPZIPBaseItem* entry)
    : CZPFileContent(id, nullptr, parent, name)
{
    // Must be set before the refresh, which gives up on a null entry and would leave time and size
    // unset.
    m_archiveEntry = entry;
    int32_t notify = 0;
    CZPZipFileContent::RefreshFileInfo(notify);
    CZPZipFileContent::SetShellIcon(nullptr, name);
}

BOOL CZPZipFileContent::RefreshFileInfo(int32_t& notify)
{
    if (!m_archiveEntry)
        return FALSE;
    bool changed = false;
    const FILETIME time = m_archiveEntry->GetFileTime();
    if (CompareFileTime(&time, &m_lastWriteTime) != 0) {
        m_lastWriteTime = time;
        changed = true;
    }
    uint32_t compressed = 0, uncompressed = 0;
    m_archiveEntry->GetSizes(compressed, uncompressed);
    if (static_cast<int64_t>(uncompressed) != m_size) {
        m_size = uncompressed;
        changed = true;
    }
    if (changed && notify == 1)
        CZPContentObserver::Instance().RaiseContentModified(m_parent, this);
    return TRUE;
}

// Type info is shared by extension: the shell is asked once, and later names with an extension
// already in the cache return early.
void CZPZipFileContent::SetShellIcon(LPCITEMIDLIST, LPCWSTR name)
{
    const std::u16string extension = ExtensionOf(name);
    FileTypeInfoCache& cache = FileTypeInfoCache::Instance();
    if (!name || cache.Find(extension.c_str()))
        return;
    SHFILEINFOW large {};
    SHFILEINFOW small {};
    SHGetFileInfoW(name, FILE_ATTRIBUTE_NORMAL, &large, sizeof large, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES);
    SHGetFileInfoW(
        name, FILE_ATTRIBUTE_NORMAL, &small, sizeof small, SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON);
    cache.Insert(extension.c_str(), std::make_unique<CZPFileTypeInfo>(large.iIcon, small.iIcon, small.szTypeName));
}

CZPZipPhotoContent::CZPZipPhotoContent(int32_t& id, CZPFolder* parent, LPCWSTR name, CZPZIPBaseItem* entry)
    : CZPZipFileContent(id, parent, name, entry)
{
    // Set after the base constructor has run, so it replaces the kind given there.
    m_kind = kKindArchivePhoto;
}

// --- loader ---

BOOL CZPZipContentLoader::Begin(CZPFolder* folder, int32_t, int32_t)
{
    // Folders this loader makes keep their own entry, so there is nothing to step down to:
    // the children listed are always those of the folder's entry.
    m_folder = folder;
    m_names.clear();
    // A missing entry is a failure; an entry that is not a folder succeeds with nothing to list.
    if (!m_entry || !m_entry->IsFolder())
        return m_entry == nullptr ? FALSE : TRUE;
    auto* entry = static_cast<CZPZIPFolderItem*>(m_entry);
    for (int i = 0; i < entry->GetChildCount(); ++i)
        m_names.push_back(entry->GetChild(i)->Name().substr(0, MAX_PATH - 1));
    return TRUE;
}

IZPContentBase* CZPZipContentLoader::Next(int32_t)
{
    if (!m_entry || !m_entry->IsFolder())
        return nullptr;
    auto* entry = static_cast<CZPZIPFolderItem*>(m_entry);
    while (!m_names.empty()) {
        const std::u16string name = m_names.front();
        // Taken off before the lookup, so a name that is passed over cannot come up again and the
        // loop ends.
        m_names.erase(m_names.begin());
        CZPZIPBaseItem* child = entry->FindChild(name);
        if (!child)
            continue;
        int32_t id = NextContentId();
        // Folders and nested archives both become a CZPZipFolder, told apart by the last argument:
        // 1 for a folder, 0 for an archive. They get no parent pointer, just the path of the
        // folder being loaded, so Begin must have set m_folder.
        if (child->GetKind() == kZipItemFolder || child->GetKind() == kZipItemArchive)
            return new CZPZipFolder(id, nullptr, nullptr, m_folder->GetPath(), name.c_str(), child,
                child->GetKind() == kZipItemFolder ? 1 : 0);
        // Other files are passed over, so null means that the queue is used up, not that one entry
        // was unsuitable.
        if (GetSupportFileFormat().IsSupportedImage(name.c_str()))
            return new CZPZipPhotoContent(id, m_folder, name.c_str(), child);
    }
    return nullptr;
}

// Matches are struck from `existing`, so when this returns null, what remains there is no longer
// in the archive. With a and b existing and b and c in the zip, b is struck, c is returned, and
// the next call returns null with a left over.
IZPContentBase* CZPZipContentLoader::NextNotIn(std::vector<IZPContentBase*>& existing)
{
    // Entries already listed are found again by name and skipped.
    while (IZPContentBase* content = Next(0)) {
        const auto known = std::find_if(existing.begin(), existing.end(),
            [&](IZPContentBase* c) { return std::u16string_view(c->GetName()) == content->GetName(); });
        if (known == existing.end())
            return content;
        existing.erase(known);
        // Next made a second content for an entry that is already listed; it has to be released
        // here.
        content->Release();
    }
    return nullptr;
}

void CZPZipContentLoader::End()
{
    m_names.clear();
}

} // namespace content
