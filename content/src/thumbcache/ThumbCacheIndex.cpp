#include "content/thumbcache/ThumbCacheIndex.h"

#include "common/files/AppFolders.h"
#include "common/log/CLogEntry.h"
#include "thumbcache/ThumbCacheFileIo.h"

#include "fileapi.h"
#include "shellfileop.h"
#include "wintime.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

using namespace common;

namespace content {

namespace {

constexpr FILEOP_FLAGS kWipeFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO; // 0x54

// The index's folder with "cache" and a separator; empty when the path has no folder.
std::u16string CacheDirOf(std::u16string_view indexPath)
{
    const size_t slash = indexPath.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos)
        return {};
    return std::u16string(indexPath.substr(0, slash + 1)) + kThumbCacheFolderName + u"/";
}

bool FolderOfExists(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"\\/");
    const std::u16string folder = slash == std::u16string_view::npos ? u"." : std::u16string(path.substr(0, slash + 1));
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void NewAppendix(ThumbCacheIndex& index)
{
    index.appendix = std::make_unique<CAppendixDataObj>();
    index.appendix->SetKey(kAppendixKey);
    index.appendix->SetPath(index.indexPath);
}

// One spelling per folder: "/a\\b/" and "/a/b" are the same folder, so separators are one
// '/', never doubled or trailing.
std::u16string KeyOf(std::u16string_view path)
{
    std::u16string key;
    key.reserve(path.size());
    for (char16_t c : path) {
        const bool separator = c == u'\\' || c == u'/';
        if (separator && !key.empty() && key.back() == u'/')
            continue;
        key.push_back(separator ? u'/' : c);
    }
    if (key.size() > 1 && key.back() == u'/')
        key.pop_back();
    return key;
}

// Folder records read in one go.
constexpr int64_t kFolderRecordsPerRead = 64;

// Reads the index into the map; false when the file is damaged (records read before the
// damage stay in the map). Only the folder records the appendix lists are read, a few at a
// time: whatever lies beyond them is dropped when the index is next saved.
bool ReadIndex(ThumbCacheIndex& index, ThumbCacheFileReader& file)
{
    const int64_t size = file.Size();
    if (size < kAppendixRecordSize || (size - kAppendixRecordSize) % kFolderRecordSize != 0)
        return false;
    std::vector<BYTE> buffer(kAppendixRecordSize);
    auto appendix = std::make_unique<CAppendixDataObj>();
    if (!file.Read(buffer.data(), buffer.size()) || appendix->Read(buffer.data(), buffer.size()) != kAppendixRecordSize)
        return false;
    const int32_t listed = appendix->GetFolderCount();
    if (listed < 0)
        return false;
    index.appendix = std::move(appendix);
    int64_t left = std::min<int64_t>(listed, (size - kAppendixRecordSize) / kFolderRecordSize);
    // Kept for the save, when the file is exactly the records it lists.
    const bool exact = left == listed && size == kAppendixRecordSize + left * kFolderRecordSize;
    std::vector<BYTE> opened;
    if (exact)
        opened = buffer;
    while (left > 0) {
        const int64_t batch = std::min(left, kFolderRecordsPerRead);
        buffer.resize(static_cast<size_t>(batch * kFolderRecordSize));
        if (!file.Read(buffer.data(), buffer.size()))
            return false;
        left -= batch;
        if (exact)
            opened.insert(opened.end(), buffer.begin(), buffer.end());
        for (size_t offset = 0; offset < buffer.size(); offset += kFolderRecordSize) {
            auto record = std::make_unique<CFolderDataObj>();
            if (record->Read(buffer.data() + offset, buffer.size() - offset) != kFolderRecordSize)
                return false;
            const std::u16string path = KeyOf(record->GetPath());
            if (path.empty())
                continue;
            auto folder = std::make_unique<ThumbCacheFolder>(std::move(record));
            folder->SetCacheDir(index.cacheDir);
            auto& slot = index.folders[path];
            // A second spelling of a folder read before: its files are reachable from nowhere.
            if (slot) {
                folder->DeleteFiles();
                continue;
            }
            folder->Record().SetPath(path);
            slot = std::move(folder);
        }
    }
    index.opened = std::move(opened);
    return true;
}

// Whether `now` differs from `before` in the use times of folder records alone.
bool OnlyUseTimesDiffer(const std::vector<BYTE>& before, const BYTE* now, size_t size)
{
    if (before.size() != size || size < static_cast<size_t>(kAppendixRecordSize))
        return false;
    if (std::memcmp(before.data(), now, kAppendixRecordSize) != 0)
        return false;
    for (size_t at = kAppendixRecordSize; at < size; at += kFolderRecordSize) {
        const size_t useTime = at + kThumbRecordUseTimeOffset;
        const size_t afterUseTime = useTime + kThumbRecordUseTimeSize;
        const size_t end = std::min(size, at + kFolderRecordSize);
        if (std::memcmp(before.data() + at, now + at, useTime - at) != 0
            || std::memcmp(before.data() + afterUseTime, now + afterUseTime, end - afterUseTime) != 0)
            return false;
    }
    return true;
}

ThumbCacheFolder* Lookup(const ThumbCacheIndex& index, LPCWSTR folderPath)
{
    if (!folderPath)
        return nullptr;
    auto found = index.folders.find(KeyOf(folderPath));
    return found == index.folders.end() ? nullptr : found->second.get();
}

BOOL DeleteWithShell(const std::u16string& path)
{
    if (path.empty())
        return FALSE;
    std::u16string list = path;
    list.push_back(u'\0'); // the list ends in an empty name
    SHFILEOPSTRUCTW operation {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = list.c_str();
    operation.fFlags = kWipeFlags;
    return SHFileOperationW(&operation) == 0 ? TRUE : FALSE;
}

} // namespace

std::u16string ThumbCacheIndexDefaultPath()
{
    const std::u16string folder = GetUserDataFolder();
    return folder.empty() ? folder : folder + kThumbCacheIndexName;
}

void ThumbCacheIndexInit(ThumbCacheIndex& index)
{
    index.indexPath.clear();
    index.cacheDir.clear();
    index.appendix.reset();
    index.folders.clear();
    index.opened.clear();
}

void ThumbCacheIndexFree(ThumbCacheIndex& index)
{
    ThumbCacheIndexInit(index);
}

BOOL ThumbCacheIndexOpen(ThumbCacheIndex& index, LPCWSTR indexPath)
{
    index.appendix.reset();
    index.folders.clear();
    index.opened.clear();
    index.indexPath = indexPath ? indexPath : u"";
    if (index.indexPath.empty())
        return FALSE;
    const std::u16string cacheDir = CacheDirOf(index.indexPath);
    if (!cacheDir.empty())
        index.cacheDir = cacheDir;

    DWORD attributes = GetFileAttributesW(index.indexPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // A folder in the index's place would refuse every save: it goes to the trash, where
        // whatever it holds can still be found, and the index starts again.
        ZP_LOG() << u"thumbnail cache: a folder stands where the index belongs, moved to the trash: "
                 << index.indexPath;
        if (!DeleteWithShell(index.indexPath))
            return FALSE;
        attributes = GetFileAttributesW(index.indexPath.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return FALSE;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        ThumbCacheFileReader file(index.indexPath);
        if (!file.Opened())
            return FALSE;
        if (ReadIndex(index, file))
            return TRUE;
    } else if (!FolderOfExists(index.indexPath)) {
        return FALSE;
    }
    // Missing or damaged: start empty. The file itself is replaced at the next save.
    NewAppendix(index);
    return TRUE;
}

BOOL ThumbCacheIndexSave(ThumbCacheIndex& index)
{
    if (!index.appendix)
        return FALSE;
    int32_t thumbCount = 0;
    int64_t totalBytes = 0;
    for (auto it = index.folders.begin(); it != index.folders.end();) {
        const CFolderDataObj& record = it->second->Record();
        const bool noThumbnails = record.GetLargeCount() < 1 && record.GetSmallCount() < 1;
        const bool noBytes = record.GetLargeBytes() <= 0 && record.GetSmallBytes() <= 0;
        // Whatever the folder's files still hold is reachable from nowhere once it is gone.
        if (noThumbnails || noBytes || it->first.size() >= static_cast<size_t>(kThumbRecordPathChars)) {
            it->second->DeleteFiles();
            it = index.folders.erase(it);
            continue;
        }
        thumbCount += record.GetLargeCount() + record.GetSmallCount();
        totalBytes += record.GetLargeBytes() + record.GetSmallBytes();
        ++it;
    }
    index.appendix->SetFolderCount(static_cast<int32_t>(index.folders.size()));
    index.appendix->SetThumbCount(thumbCount);
    index.appendix->SetTotalBytes(totalBytes);

    // In the order of their paths, so that an index written again unchanged has the same bytes.
    std::vector<std::pair<const std::u16string*, ThumbCacheFolder*>> ordered;
    ordered.reserve(index.folders.size());
    for (auto& [path, folder] : index.folders)
        ordered.emplace_back(&path, folder.get());
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
    std::vector<BYTE> buffer(kAppendixRecordSize + index.folders.size() * kFolderRecordSize);
    size_t offset = static_cast<size_t>(index.appendix->Write(buffer.data()));
    for (const auto& [path, folder] : ordered)
        offset += static_cast<size_t>(folder->Record().Write(buffer.data() + offset));
    // A reopen that only marks its folder used needs neither a new file nor a flush; a file
    // changed by another process since the open is replaced, as any other change.
    const bool rewritten = OnlyUseTimesDiffer(index.opened, buffer.data(), offset)
        && RewriteThumbCacheFile(index.indexPath, index.opened, buffer.data(), offset);
    if (!rewritten && !ReplaceThumbCacheFile(index.indexPath, buffer.data(), offset))
        return FALSE;
    index.appendix.reset();
    index.folders.clear();
    index.opened.clear();
    return TRUE;
}

BOOL ThumbCacheIndexHasFolder(const ThumbCacheIndex& index, LPCWSTR folderPath)
{
    return Lookup(index, folderPath) ? TRUE : FALSE;
}

ThumbCacheFolder* ThumbCacheIndexGetFolder(ThumbCacheIndex& index, LPCWSTR folderPath)
{
    if (!folderPath)
        return nullptr;
    const std::u16string key = KeyOf(folderPath);
    auto& slot = index.folders[key];
    if (!slot) {
        slot = std::make_unique<ThumbCacheFolder>();
        slot->SetPath(key);
    }
    slot->SetCacheDir(index.cacheDir);
    return slot.get();
}

ThumbCacheFolder* ThumbCacheIndexFindFolder(ThumbCacheIndex& index, LPCWSTR folderPath)
{
    ThumbCacheFolder* folder = Lookup(index, folderPath);
    if (folder)
        folder->SetCacheDir(index.cacheDir);
    return folder;
}

BOOL ThumbCacheIndexRenameFolder(ThumbCacheIndex& index, LPCWSTR oldPath, LPCWSTR newPath)
{
    if (!oldPath || !newPath)
        return FALSE;
    auto found = index.folders.find(KeyOf(oldPath));
    if (found == index.folders.end())
        return FALSE;
    std::unique_ptr<ThumbCacheFolder> folder = std::move(found->second);
    index.folders.erase(found);
    const std::u16string target = KeyOf(newPath);
    if (target.size() >= static_cast<size_t>(kThumbRecordPathChars)) {
        // The record could not name the folder: its thumbnails are of no further use.
        folder->DeleteFiles();
        return FALSE;
    }
    folder->Record().SetPath(target);
    auto& slot = index.folders[target];
    if (slot)
        slot->DeleteFiles();
    slot = std::move(folder);
    return TRUE;
}

BOOL ThumbCacheIndexRemoveFolder(ThumbCacheIndex& index, LPCWSTR folderPath)
{
    if (!folderPath)
        return TRUE;
    auto found = index.folders.find(KeyOf(folderPath));
    if (found != index.folders.end()) {
        found->second->DeleteFiles();
        index.folders.erase(found);
    }
    return TRUE;
}

BOOL ThumbCacheIndexDropFolder(ThumbCacheIndex& index, LPCWSTR folderPath)
{
    return ThumbCacheIndexRemoveFolder(index, folderPath);
}

int64_t ThumbCacheIndexGetTotalBytes(const ThumbCacheIndex& index)
{
    return index.appendix ? index.appendix->GetTotalBytes() : 0;
}

int ThumbCacheIndexEvictOldest(ThumbCacheIndex& index)
{
    if (index.folders.empty())
        return -1;
    auto oldest = index.folders.begin();
    for (auto it = std::next(oldest); it != index.folders.end(); ++it) {
        const FILETIME a = it->second->Record().GetUseTime();
        const FILETIME b = oldest->second->Record().GetUseTime();
        if (CompareFileTime(&a, &b) < 0)
            oldest = it;
    }
    const CFolderDataObj& record = oldest->second->Record();
    for (const std::u16string& file : { record.GetLargeFile(), record.GetSmallFile() })
        if (!file.empty())
            DeleteFileW(file.c_str());
    index.folders.erase(oldest);
    return 0;
}

BOOL ThumbCacheIndexTrim(ThumbCacheIndex& index, int64_t limit)
{
    if (ThumbCacheIndexGetTotalBytes(index) <= limit)
        return FALSE;
    return ThumbCacheIndexEvictOldest(index) == 0 ? TRUE : FALSE;
}

int ThumbCacheIndexGetFolderCount(const ThumbCacheIndex& index)
{
    return static_cast<int>(index.folders.size());
}

ThumbCacheIndex::Position ThumbCacheIndexFirstFolder(ThumbCacheIndex& index)
{
    return index.folders.begin();
}

ThumbCacheFolder* ThumbCacheIndexNextFolder(ThumbCacheIndex& index, ThumbCacheIndex::Position& position)
{
    if (position == index.folders.end())
        return nullptr;
    ThumbCacheFolder* folder = position->second.get();
    ++position;
    return folder;
}

BOOL ThumbCacheIndexWipe(ThumbCacheIndex& index)
{
    index.folders.clear();
    std::u16string cacheDir = CacheDirOf(index.indexPath);
    if (!cacheDir.empty())
        cacheDir.pop_back();
    DeleteWithShell(cacheDir);
    return DeleteWithShell(index.indexPath);
}

} // namespace content
