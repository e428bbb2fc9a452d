/*
 * Keeps the totals of a tree of transfer items and builds the paths they use. Byte and file counts
 * are added along the m_parent chain, so a folder's figures can be read without walking its
 * children, whereas choices, transfer modes and new base paths are passed down through folders and
 * files. The free functions work on UTF-16 paths, accept both slash and backslash as separators,
 * and check or cut lengths against fixed limits.
 */
#include "webdav/tree/CTransItem.h"

#include "webdav/parser/WebDAVDate.h"
#include "webdav/records/FileSize.h"
#include "webdav/util/TextRoutines.h"

#include <filesystem>
#include <sys/stat.h>

namespace webdav {

namespace fs = std::filesystem;

// Sums of sizes are held at the limits: a hostile size must not overflow a folder's total.
void CTransItem::SetFileSize(int64_t value)
{
    size = value;
    // Ancestors receive the whole value, not the change from the old size, so this is for an item
    // whose size has not been counted yet.
    for (CTransItem* p = m_parent; p; p = p->m_parent)
        p->size = AddSizes(p->size, value);
}

void CTransItem::AddSizeToAncestors(int64_t value)
{
    for (CTransItem* p = this; p; p = p->m_parent)
        p->size = AddSizes(p->size, value);
}

void CTransItem::SetBytesDone(int64_t value)
{
    // Going from 300 to 500 adds 200 here and to each ancestor; a smaller value gives a negative
    // difference and takes bytes back.
    int64_t difference = SubtractSizes(value, bytesDone);
    for (CTransItem* p = this; p; p = p->m_parent)
        p->bytesDone = AddSizes(p->bytesDone, difference);
}

void CTransItem::SetBytesTotal(int64_t value)
{
    int64_t difference = SubtractSizes(value, countedTotal);
    for (CTransItem* p = this; p; p = p->m_parent)
        p->countedTotal = AddSizes(p->countedTotal, difference);
}

void CTransItem::SetFailedBytes(int64_t value)
{
    int64_t difference = SubtractSizes(value, failedBytes);
    for (CTransItem* p = this; p; p = p->m_parent)
        p->failedBytes = AddSizes(p->failedBytes, difference);
}

void CTransItem::MarkCompleted()
{
    if (!isFolder()) {
        // The file's bytes leave bytesDone and enter failedBytes, here and up the chain, so no
        // total holds them in both.
        SetBytesDone(0);
        SetFailedBytes(size);
        for (CTransItem* p = this; p; p = p->m_parent)
            ++p->completed;
        return;
    }
    // A folder adds only what is not counted yet: with 10 files, 4 of them completed, and 700 of
    // 1000 bytes already in failedBytes, the chain gets 6 files and 300 bytes. Both are worked out
    // before the loop, which changes this folder's own counters first. The children are left as
    // they are.
    const int32_t files = fileCount - completed;
    const int64_t bytes = SubtractSizes(size, failedBytes);
    for (CTransItem* p = this; p; p = p->m_parent) {
        p->completed += files;
        p->failedBytes = AddSizes(p->failedBytes, bytes);
    }
}

void CTransItem::SetChoice(int32_t value)
{
    choice = value;
    for (auto& f : folders)
        f->SetChoice(value);
    for (auto& f : files)
        f->choice = value;
}

void CTransItem::MarkFailed()
{
    for (CTransItem* p = this; p; p = p->m_parent)
        p->hasFailures = 1;
}

void CTransItem::IncrementFileCount()
{
    for (CTransItem* p = this; p; p = p->m_parent)
        ++p->fileCount;
}

void CTransItem::AddToParentTotals()
{
    if (isFolder()) {
        // The folder's own totals are assigned while the ancestors' are added to: 3 files and 900
        // bytes raise each ancestor by 3 and 900 in one pass, without visiting the files.
        itemCount = fileCount;
        countedTotal = size;
        for (CTransItem* p = m_parent; p; p = p->m_parent) {
            p->itemCount += fileCount;
            p->countedTotal = AddSizes(p->countedTotal, size);
        }
        return;
    }
    // Takes any progress already counted for this file back out of the ancestors as well.
    SetBytesDone(0);
    SetBytesTotal(size);
    for (CTransItem* p = this; p; p = p->m_parent)
        ++p->itemCount;
}

void CTransItem::SetFlagRecursive(int32_t mode)
{
    transferMode = mode;
    for (auto& f : folders)
        f->SetFlagRecursive(mode);
    for (auto& f : files)
        f->transferMode = mode;
}

void CTransItem::MarkPathExpanded()
{
    for (CTransItem* p = this; p; p = p->m_parent)
        p->expanded = 1;
}

void CTransItem::FreeChildren()
{
    folders.clear();
    files.clear();
}

int32_t CTransItem::GetRootState() const
{
    const CTransItem* p = this;
    while (p->m_parent)
        p = p->m_parent;
    return p->state;
}

int32_t CTransItem::IsTransferable() const
{
    // Looks at the item and the root only, so setting the root's state to kItemCancelled is enough
    // for the whole tree.
    return (state == kItemCancelled || GetRootState() == kItemCancelled) ? 0 : 1;
}

int32_t CTransItem::RebaseTree(std::u16string_view oldBase, std::u16string_view newBase)
{
    // The children's paths still begin with the old path, which is needed to cut them after this
    // folder's own has changed.
    std::u16string before = destinationPath;
    if (!RebaseDestination(oldBase, destinationPath, newBase))
        return 0;
    for (auto& f : folders)
        if (!f->RebaseTree(before, destinationPath))
            f->errorCode = kItemPathTooLong;
    for (auto& f : files)
        if (!RebaseDestination(before, f->destinationPath, destinationPath))
            f->errorCode = kItemPathTooLong;
    return 1;
}

namespace {

bool EndsWithSeparator(std::u16string_view s)
{
    return !s.empty() && (s.back() == u'/' || s.back() == u'\\');
}

std::u16string Cut(std::u16string text)
{
    if (text.size() > kPathFieldChars)
        text.resize(kPathFieldChars);
    return text;
}

} // namespace

std::u16string GetLastPathComponent(std::u16string_view path)
{
    std::u16string_view p = path;
    // Drops one trailing separator, so "/docs/photos/" gives "photos" just as "/docs/photos" does.
    if (EndsWithSeparator(p))
        p.remove_suffix(1);
    size_t at = p.find_last_of(u"/\\");
    return std::u16string(at == std::u16string_view::npos ? p : p.substr(at + 1));
}

bool BuildTransferPath(std::u16string_view folder, std::u16string_view source, std::u16string& output)
{
    // Folder "/a" and source "/x/y.txt" give "/a/y.txt". When the result would be too long, the
    // output is still written, holding the folder part alone, and the call returns false.
    std::u16string name = GetLastPathComponent(source);
    if (EndsWithSeparator(folder)) {
        if (folder.size() + name.size() <= kMaxDestinationChars) {
            output = Cut(std::u16string(folder) + name);
            return true;
        }
        output = Cut(std::u16string(folder));
        return false;
    }
    if (folder.size() + 1 + name.size() <= kMaxDestinationChars) {
        output = Cut(std::u16string(folder) + u"/" + name);
        return true;
    }
    output = Cut(std::u16string(folder) + u"/");
    return false;
}

bool BuildLocalFolderPath(std::u16string_view parent, std::u16string_view source, std::u16string& output)
{
    // The name is put straight behind the parent, which must therefore end with a separator:
    // "/home/" and "/docs/photos/" give "/home/photos/".
    std::u16string name = GetLastPathComponent(source);
    if (EndsWithSeparator(source))
        name += source.back();
    if (parent.size() + name.size() > kMaxDestinationChars) {
        output = Cut(std::u16string(parent));
        return false;
    }
    output = std::u16string(parent) + name;
    EnsureTrailingSlash(output);
    output = Cut(output);
    return true;
}

bool IsNameLengthValid(std::u16string_view path)
{
    return GetLastPathComponent(path.substr(0, std::min(path.size(), kPathFieldChars))).size() <= kMaxNameChars;
}

void EnsureTrailingSlash(std::u16string& path)
{
    // At the field limit the path stays without its slash rather than growing past it.
    if (!EndsWithSeparator(path) && path.size() < kPathFieldChars)
        path += u'/';
}

void GetParentPath(std::u16string& path, bool keepSeparator)
{
    // "/a/b" becomes "/a/" with keepSeparator and "/a" without. A trailing separator is itself the
    // last one: "/a/b/" stays whole with keepSeparator and otherwise becomes "/a/b".
    size_t at = path.find_last_of(u"/\\");
    if (at == std::u16string::npos)
        return;
    if (!keepSeparator)
        path.resize(at);
    else if (at + 1 < path.size())
        path.resize(at + 1);
}

bool CreateLocalFolderPath(std::u16string_view path)
{
    std::error_code error;
    // A backslash is an ordinary name character on POSIX, so separators are made slashes first.
    fs::path p(Utf16ToUtf8(ReplaceAll(std::u16string(path), u"\\", u"/")));
    if (fs::exists(p, error))
        return fs::is_directory(p, error);
    // create_directories also returns false when it had nothing to create, for instance because
    // another thread was quicker; the second check accepts that.
    return fs::create_directories(p, error) || fs::is_directory(p, error);
}

bool RebaseDestination(std::u16string_view oldBase, std::u16string& destination, std::u16string_view newBase)
{
    // Only the length of oldBase is used and its text is not compared, so the destination must
    // begin with it. For "/a/b/" the length 5 drops to 4, so "/a/b/c.txt" leaves "/c.txt", and the
    // new base "/x" gives "/x/c.txt". On failure the destination is unchanged.
    size_t n = oldBase.size();
    if (EndsWithSeparator(oldBase))
        --n;
    std::u16string_view d(destination);
    d = d.substr(0, std::min(d.size(), kMaxDestinationChars));
    std::u16string part(d.substr(std::min(n, d.size())));
    if (part.size() + newBase.size() > kMaxDestinationChars)
        return false;
    destination = std::u16string(newBase) + part;
    return true;
}

bool GetLocalFileTimeAndSize(std::u16string_view path, int64_t& size, FILETIME& lastWrite)
{
    struct stat st { };
    if (stat(Utf16ToUtf8(path).c_str(), &st) != 0)
        return false;
    size = static_cast<int64_t>(st.st_size);
    // Only whole seconds of the modification time are used.
    lastWrite = KoreanWallClock(FileTimeFromUnix(static_cast<int64_t>(st.st_mtim.tv_sec)));
    return true;
}

} // namespace webdav
