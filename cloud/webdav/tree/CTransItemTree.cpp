/*
 * Builds the tree of files and folders that one upload or download job will move, checking each
 * entry before it is inserted. Local paths go from AddLocalPath to a file or folder add, and
 * folders recurse over the disk. Drive paths start at AddDownPath, which sets the mirror root, and
 * folders are then filled from listings that come back through AddDownItemFromList. Refused
 * entries mostly end in m_failed through Fail, while accepted ones are owned by their parent's
 * sorted lists. Quota figures and the extension filter are read during local adds, so they must be
 * set before them.
 */
#include "webdav/tree/CTransItemTree.h"

#include "webdav/records/FileSize.h"
#include "webdav/session/CSockMgr.h"
#include "webdav/util/TextRoutines.h"

#include <algorithm>
#include <filesystem>

namespace webdav {

namespace fs = std::filesystem;

CTransItemTree::CTransItemTree(CSockMgr* manager)
    : m_manager(manager)
    , m_root(std::make_unique<CTransItem>(true))
{
}

CTransItemTree::~CTransItemTree()
{
    // Failed items hold a raw pointer to a parent in the tree, so they go while that tree still
    // exists.
    m_failed.clear();
    m_root.reset();
}

void CTransItemTree::SetCounters(int64_t c1, int64_t c2)
{
    counter1 = c1;
    counter2 = c2;
}

int32_t CTransItemTree::GetDiskSpace()
{
    if (!m_manager)
        return 0;
    return m_manager->GetDiskSpace(quotaTotal, quotaUsed, largestFile);
}

// An entry runs from a dot to the next ';' and counts only if that ';' is there: ".txt;.pdf;"
// gives "txt" and "pdf". The search resumes just after the dot, so ".tar.gz;" yields both "tar.gz"
// and "gz". Text past 511 characters is ignored.
void CTransItemTree::SetExtensionFilter(std::u16string_view list)
{
    std::u16string text(list.substr(0, 511));
    m_extensions.clear();
    for (size_t dot = text.find(u'.'); dot != std::u16string::npos; dot = text.find(u'.', dot + 1)) {
        size_t end = text.find(u';', dot);
        if (end == std::u16string::npos)
            break;
        m_extensions[text.substr(dot + 1, end - dot - 1)] = 1;
    }
}

int32_t CTransItemTree::IsExtensionAccepted(std::u16string_view path) const
{
    if (m_extensions.empty())
        return 1;
    std::u16string name = GetLastPathComponent(path);
    size_t dot = name.rfind(u'.');
    // A name without a dot has the empty extension, which passes only if the filter holds an empty
    // entry. The lookup is exact, so upper and lower case differ.
    std::u16string extension = dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
    return m_extensions.count(extension) ? 1 : 0;
}

std::vector<std::unique_ptr<CTransItem>> CTransItemTree::DetachRootChildren()
{
    // The items leave the tree but not the memory's ownership: the caller gets them.
    std::vector<std::unique_ptr<CTransItem>> detached;
    for (auto* list : { &m_root->folders, &m_root->files }) {
        for (auto& item : *list) {
            // The parent is cleared because the items may outlive the root they point at.
            item->m_parent = nullptr;
            detached.push_back(std::move(item));
        }
        list->clear();
    }
    return detached;
}

CTransItem* CTransItemTree::FindChildFolder(CTransItem* parent, std::u16string_view name) const
{
    CTransItem* p = parent ? parent : m_root.get();
    for (auto& f : p->folders)
        if (GetLastPathComponent(f->destinationPath) == name)
            return f.get();
    return nullptr;
}

CTransItem* CTransItemTree::AddRootFolder(std::u16string_view a, std::u16string_view b)
{
    // Both parts are measured together before anything is built, so a refused folder leaves no
    // trace, not even in the failed list.
    if (a.size() + b.size() > kMaxDestinationChars)
        return nullptr;
    auto item = std::make_unique<CTransItem>(true, m_root.get());
    item->destinationPath = std::u16string(a) + std::u16string(b);
    CTransItem* raw = item.get();
    // The source path is still empty here, and an empty string sorts before or level with any
    // other, so the new folder lands at the front of the root's list.
    InsertItemWithSort(false, std::move(item));
    return raw;
}

CTransItem* CTransItemTree::At(const std::vector<std::unique_ptr<CTransItem>>& list, size_t index)
{
    return index < list.size() ? list[index].get() : nullptr;
}

CTransItem* CTransItemTree::FirstFile(CTransItem* start)
{
    // The cursor stores an index, not an iterator, so it survives growth of the list, but an
    // insertion before the position shifts what the next call returns.
    m_fileCursor = { start ? start : m_root.get(), 0 };
    return At(m_fileCursor.parent->files, 0);
}

CTransItem* CTransItemTree::NextFile()
{
    // A null parent means the matching First call has not been made yet.
    if (!m_fileCursor.parent)
        return nullptr;
    return At(m_fileCursor.parent->files, ++m_fileCursor.index);
}

CTransItem* CTransItemTree::FirstFolder(CTransItem* start)
{
    m_folderCursor = { start ? start : m_root.get(), 0 };
    return At(m_folderCursor.parent->folders, 0);
}

CTransItem* CTransItemTree::NextFolder()
{
    if (!m_folderCursor.parent)
        return nullptr;
    return At(m_folderCursor.parent->folders, ++m_folderCursor.index);
}

// One index spans both lists: with 2 folders, index 1 is the second folder and index 3 is
// files[1]. Past the last file the result is null.
CTransItem* CTransItemTree::ChildAt(const Cursor& cursor) const
{
    const CTransItem* p = cursor.parent;
    if (cursor.index < p->folders.size())
        return p->folders[cursor.index].get();
    return At(p->files, cursor.index - p->folders.size());
}

CTransItem* CTransItemTree::FirstChild(CTransItem* start)
{
    m_childCursor = { start ? start : m_root.get(), 0 };
    return ChildAt(m_childCursor);
}

CTransItem* CTransItemTree::NextChild()
{
    if (!m_childCursor.parent)
        return nullptr;
    ++m_childCursor.index;
    return ChildAt(m_childCursor);
}

// Takes ownership of a refused item and puts it at the front, so the newest failure comes first.
// The error is handed back to let callers return it directly. The item keeps its parent pointer
// but is in none of the parent's lists.
int32_t CTransItemTree::Fail(std::unique_ptr<CTransItem> item, int32_t error)
{
    item->errorCode = error;
    m_failed.insert(m_failed.begin(), std::move(item));
    return error;
}

// Searches backwards from the end, which is short when entries arrive in order. With a, c, d
// present, b moves past d and c, stops at a and goes in before c. An item with an equal path goes
// before the existing one. An item without a parent is destroyed on return.
void CTransItemTree::InsertItemWithSort(bool file, std::unique_ptr<CTransItem> item)
{
    CTransItem* parent = item->m_parent;
    if (!parent)
        return;
    auto& list = file ? parent->files : parent->folders;
    if (file)
        parent->IncrementFileCount();
    auto at = list.end();
    while (at != list.begin()) {
        auto previous = std::prev(at);
        if ((*previous)->sourcePath < item->sourcePath)
            break;
        at = previous;
    }
    list.insert(at, std::move(item));
}

int32_t CTransItemTree::AddLocalPath(std::u16string_view localPath, std::u16string_view destinationFolder,
    const std::u16string* shareDescriptor, CTransItem* parent)
{
    std::error_code error;
    fs::path p(Utf16ToUtf8(localPath));
    if (!fs::exists(p, error))
        return kAddMissing;
    if (fs::is_directory(p, error))
        return AddLocalFolderItem(parent, localPath, destinationFolder);
    // The share descriptor only applies to a single file; the folder branch above does not pass it
    // on.
    return AddLocalFile(localPath, destinationFolder, shareDescriptor, parent);
}

int32_t CTransItemTree::AddLocalFile(std::u16string_view localPath, std::u16string_view destinationFolder,
    const std::u16string* shareDescriptor, CTransItem* parent)
{
    if (!parent)
        parent = m_root.get();
    if (!IsExtensionAccepted(localPath))
        return kAddFilteredOut;
    auto item = std::make_unique<CTransItem>(false, parent);
    // Set before the checks so that an entry in the failed list can be identified.
    item->sourcePath = std::u16string(localPath);
    // A cut path would name another file (or none): a path that does not fit is refused.
    if (localPath.size() > kPathFieldChars)
        return Fail(std::move(item), kAddPathTooLong);
    int64_t size = 0;
    if (!GetLocalFileTimeAndSize(localPath, size, item->lastWrite))
        return kAddNotFound;
    if (!IsNameLengthValid(localPath))
        return Fail(std::move(item), kAddNameTooLong);
    if (!BuildTransferPath(destinationFolder, localPath, item->destinationPath))
        return Fail(std::move(item), kAddPathTooLong);
    // The descriptor replaces the destination built above. Its folder is the text from the first
    // '/' up to the following '|': "x/docs|y" gives "/docs". If either mark is missing, the folder
    // part stays empty.
    if (shareDescriptor && !shareDescriptor->empty()) {
        item->shareDescriptor = *shareDescriptor;
        std::u16string subPath;
        size_t slash = shareDescriptor->find(u'/');
        size_t bar = slash == std::u16string::npos ? std::u16string::npos : shareDescriptor->find(u'|', slash);
        if (bar != std::u16string::npos)
            subPath = shareDescriptor->substr(slash, bar - slash);
        if (!BuildTransferPath(subPath, localPath, item->destinationPath))
            return Fail(std::move(item), kAddPathTooLong);
    }
    if (size > largestFile) {
        // Stored directly so the failed entry shows its size; SetFileSize is kept for accepted
        // files.
        item->size = size;
        return Fail(std::move(item), kAddTooLarge);
    }
    // With the default total of 5368709120, 5368000000 used, counter1 at 0 and 700000 already
    // added, a file of 9120 bytes just fits and one of 9121 is refused. The refused item is
    // dropped, not listed as failed.
    if (counter1 + quotaUsed + bytesAdded + size > quotaTotal)
        return kAddQuotaExceeded;
    item->SetFileSize(size);
    // Grows only for accepted files, so each later file is measured against what the job already
    // holds.
    bytesAdded += size;
    InsertItemWithSort(true, std::move(item));
    return kAddOk;
}

int32_t CTransItemTree::AddLocalFolderItem(
    CTransItem* parent, std::u16string_view localPath, std::u16string_view destinationFolder)
{
    if (!parent)
        parent = m_root.get();
    auto item = std::make_unique<CTransItem>(true, parent);
    item->sourcePath = std::u16string(localPath);
    if (localPath.size() > kPathFieldChars)
        return Fail(std::move(item), kAddPathTooLong);
    if (!IsNameLengthValid(localPath))
        return Fail(std::move(item), kAddNameTooLong);
    if (!BuildTransferPath(destinationFolder, localPath, item->destinationPath))
        return Fail(std::move(item), kAddPathTooLong);
    // Taken before the move; the object stays where it is when ownership passes to the parent's
    // list. The folder has to be in the tree before its contents are read, because they are added
    // under it.
    CTransItem* raw = item.get();
    InsertItemWithSort(false, std::move(item));
    return AddLocalFolder(localPath, raw->destinationPath + u"/", raw);
}

int32_t CTransItemTree::AddLocalFolder(
    std::u16string_view folderPath, std::u16string_view destinationFolder, CTransItem* folder)
{
    std::error_code error;
    fs::directory_iterator it(fs::path(Utf16ToUtf8(folderPath)), error);
    int32_t code = kAddOk;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::u16string name = Utf8ToUtf16(it->path().filename().string());
        std::u16string entry = std::u16string(folderPath) + u"/" + name;
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            // Folders whose name starts with a dot are left out together with their contents;
            // files with such names are still considered.
            if (!name.empty() && name[0] == u'.')
                continue;
            code = AddLocalFolderItem(folder, entry, destinationFolder);
        } else {
            code = AddLocalFile(entry, destinationFolder, nullptr, folder);
        }
        // The code is also the return value, so a full quota passes up through AddLocalFolderItem
        // and ends the loop of every enclosing folder too.
        if (code == kAddQuotaExceeded || code == 5)
            break;
    }
    return code;
}

bool CTransItemTree::DownDestination(
    std::u16string_view parentFolder, std::u16string_view drivePath, bool folder, std::u16string& out) const
{
    std::u16string name = GetLastPathComponent(drivePath);
    if (!m_mirror || !DriveMirror::IsSafeName(name))
        return false;
    if (!m_mirror->ChildPath(parentFolder, name, out))
        return false;
    // The slash is added before the length test, so a folder path of 253 characters becomes 254
    // and is refused, while a file path of 253 passes.
    if (folder)
        EnsureTrailingSlash(out);
    return out.size() <= kMaxDestinationChars;
}

int32_t CTransItemTree::AddDownPath(
    CTransItem* parent, std::u16string_view drivePath, std::u16string_view localFolder, bool file, int64_t size)
{
    // A call without a parent starts a job at the root and replaces the mirror. Calls with a
    // parent depend on such an earlier call, as DownDestination refuses everything until a mirror
    // exists.
    if (!parent) {
        parent = m_root.get();
        m_root->destinationPath = std::u16string(localFolder);
        m_mirror.emplace(fs::path(Utf16ToUtf8(localFolder)));
    }
    // A size of 0 is taken as unknown and makes AddDownFile ask the server.
    if (file)
        return AddDownFile(drivePath, parent, size == 0, size);
    return AddDownFolder(drivePath, parent, true);
}

int32_t CTransItemTree::AddDownFile(std::u16string_view drivePath, CTransItem* parent, bool querySize, int64_t size)
{
    if (!parent)
        return kAddNoParent;
    auto item = std::make_unique<CTransItem>(false, parent);
    item->sourcePath = std::u16string(drivePath);
    // Tested ahead of the destination so that a bad name gets its own code; any refusal by
    // DownDestination is reported as a path that is too long.
    if (!DriveMirror::IsSafeDrivePath(drivePath))
        return Fail(std::move(item), kAddUnsafeName);
    if (!DownDestination(parent->destinationPath, drivePath, false, item->destinationPath))
        return Fail(std::move(item), kAddPathTooLong);
    if (querySize) {
        TransPropertyQuery query;
        query.path = std::u16string(drivePath);
        if (!m_manager || !m_manager->RequestProperty(query))
            return Fail(std::move(item), kAddNoListing);
        size = query.size;
    }
    item->SetFileSize(size);
    InsertItemWithSort(true, std::move(item));
    return kAddOk;
}

int32_t CTransItemTree::AddDownFolder(std::u16string_view drivePath, CTransItem* parent, bool list)
{
    if (!parent)
        return kAddNoParent;
    auto item = std::make_unique<CTransItem>(true, parent);
    // The trailing slash makes this path usable as the prefix that listing entries are compared
    // with, and as a uniform key in m_walkedFolders.
    item->sourcePath = EnsureTrailingChar(std::u16string(drivePath), u'/');
    if (!DriveMirror::IsSafeDrivePath(drivePath))
        return Fail(std::move(item), kAddUnsafeName);
    if (!DownDestination(parent->destinationPath, drivePath, true, item->destinationPath))
        return Fail(std::move(item), kAddPathTooLong);
    CTransItem* raw = item.get();
    InsertItemWithSort(false, std::move(item));
    if (list)
        InsertDownSubDirItem(raw);
    // A walk cut short by its limits is no complete folder.
    return m_walkStopped ? kAddNoListing : kAddOk;
}

int32_t CTransItemTree::InsertDownSubDirItem(CTransItem* folder)
{
    return WalkDownFolder(folder, 0);
}

// Goes depth first: the listing fills the folder's own lists, then each child folder is walked. A
// child that cannot be listed does not end the walk over its siblings; only a reached limit does.
int32_t CTransItemTree::WalkDownFolder(CTransItem* folder, int depth)
{
    if (!m_manager)
        return kAddNoListing;
    // A folder listed twice (named twice by its parent) is listed once.
    if (!m_walkedFolders.insert(EnsureTrailingChar(folder->sourcePath, u'/')).second)
        return kAddOk;
    // Depths 0 to 63 are listed. The folder is already in the set at this point, so the 20001st
    // distinct one trips the limit. The flag is not reset, so later folder adds report it as well.
    if (depth >= kMaxWalkDepth || m_walkedFolders.size() > kMaxWalkFolders || m_walkStopped) {
        m_walkStopped = true;
        return kAddNoListing;
    }
    if (!m_manager->GetFileList(folder, *this))
        return kAddNoListing;
    // This loop relies on the list not growing while deeper folders are being listed.
    for (auto& child : folder->folders) {
        WalkDownFolder(child.get(), depth + 1);
        if (m_walkStopped)
            return kAddNoListing;
    }
    return kAddOk;
}

int32_t CTransItemTree::AddDownItemFromList(std::u16string_view href, int64_t size, bool file, CTransItem* parent)
{
    if (!parent)
        return kAddNoParent;
    if (++m_listedItems > kMaxWalkItems) {
        m_walkStopped = true;
        return kAddNoListing;
    }
    // A listing names the listed folder's own children: "<folder>/<name>", a folder with or
    // without its trailing "/". Anything else (the parent, the root, another branch) is refused.
    const std::u16string folder = EnsureTrailingChar(parent->sourcePath, u'/');
    std::u16string_view name = href;
    // For the folder "/a/", "/a/b/" leaves "b/" and then "b", which is taken; "/a/b/c" leaves
    // "b/c" and is refused, as is "/a/" itself. The strict length test also guarantees that back()
    // below has a character to read.
    if (name.size() <= folder.size() || name.substr(0, folder.size()) != folder) {
        auto item = std::make_unique<CTransItem>(!file, parent);
        item->sourcePath = std::u16string(href);
        return Fail(std::move(item), kAddUnsafeName);
    }
    name.remove_prefix(folder.size());
    if (!file && name.back() == u'/')
        name.remove_suffix(1);
    if (name.empty() || name.find(u'/') != std::u16string_view::npos) {
        auto item = std::make_unique<CTransItem>(!file, parent);
        item->sourcePath = std::u16string(href);
        return Fail(std::move(item), kAddUnsafeName);
    }
    // Folders are added without listing them because WalkDownFolder descends afterwards. The
    // results are not passed on: a refused entry is in the failed list and the listing may
    // continue.
    if (file)
        AddDownFile(href, parent, !IsKnownSize(size), size);
    else
        AddDownFolder(href, parent, false);
    return kAddOk;
}

} // namespace webdav
