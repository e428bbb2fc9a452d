#pragma once

// The index of the on-disk thumbnail cache: one appendix record with the totals, then one
// folder record per cached folder. Read whole at open, written whole (to a temporary name,
// then renamed over the old one) at save. The folders' data files lie in the "cache" folder
// beside the index.

#include "content/thumbcache/ThumbCacheFolder.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace content {

// File and folder names the loaders use, in the user data folder.
inline constexpr char16_t kThumbCacheIndexName[] = u"zp_cache.idx";
inline constexpr char16_t kThumbCacheFolderName[] = u"cache";
// Above this total, a stopping loader evicts the folder used longest ago.
constexpr int64_t kThumbCacheSizeLimit = 150000000;

struct ThumbCacheIndex {
    using FolderMap = std::unordered_map<std::u16string, std::unique_ptr<ThumbCacheFolder>>;
    using Position = FolderMap::iterator;

    std::u16string indexPath;
    std::u16string cacheDir; // ends with a separator
    std::unique_ptr<CAppendixDataObj> appendix; // present between open and save
    FolderMap folders; // by full folder path, one '/' between names and none at the end, exact case
    // The index file's bytes as opened, when they were read whole and held nothing else.
    std::vector<BYTE> opened;
};

// "zp_cache.idx" in the user data folder; empty while that folder cannot be had.
std::u16string ThumbCacheIndexDefaultPath();

void ThumbCacheIndexInit(ThumbCacheIndex& index);
void ThumbCacheIndexFree(ThumbCacheIndex& index);
// Reads the index, or starts an empty one when it is missing or damaged. FALSE when the file
// exists but cannot be read, or its folder does not exist.
BOOL ThumbCacheIndexOpen(ThumbCacheIndex& index, LPCWSTR indexPath);
// Writes the index and empties it. The folders' data files must have been saved before. On
// FALSE everything stays in memory. Folder records go in the order of their paths. When the
// file is as it was opened and only folders' use times changed, they are written where they
// stand, unflushed (a use time only orders evictions); nothing is written when nothing changed.
BOOL ThumbCacheIndexSave(ThumbCacheIndex& index);
BOOL ThumbCacheIndexHasFolder(const ThumbCacheIndex& index, LPCWSTR folderPath);
// The folder's entry, made (empty) when missing.
ThumbCacheFolder* ThumbCacheIndexGetFolder(ThumbCacheIndex& index, LPCWSTR folderPath);
ThumbCacheFolder* ThumbCacheIndexFindFolder(ThumbCacheIndex& index, LPCWSTR folderPath);
BOOL ThumbCacheIndexRenameFolder(ThumbCacheIndex& index, LPCWSTR oldPath, LPCWSTR newPath);
// Both remove the entry and delete its data files; Drop is for a folder that was deleted.
BOOL ThumbCacheIndexRemoveFolder(ThumbCacheIndex& index, LPCWSTR folderPath);
BOOL ThumbCacheIndexDropFolder(ThumbCacheIndex& index, LPCWSTR folderPath);
// The total recorded in the index when it was opened.
int64_t ThumbCacheIndexGetTotalBytes(const ThumbCacheIndex& index);
// Evicts the folder with the oldest use time: 0, or -1 when there is none.
int ThumbCacheIndexEvictOldest(ThumbCacheIndex& index);
// The loaders' size check: one eviction when the recorded total is above the limit. TRUE when
// a folder was evicted.
BOOL ThumbCacheIndexTrim(ThumbCacheIndex& index, int64_t limit = kThumbCacheSizeLimit);
int ThumbCacheIndexGetFolderCount(const ThumbCacheIndex& index);
ThumbCacheIndex::Position ThumbCacheIndexFirstFolder(ThumbCacheIndex& index);
// The folder at the position, which moves on; null at the end.
ThumbCacheFolder* ThumbCacheIndexNextFolder(ThumbCacheIndex& index, ThumbCacheIndex::Position& position);
// Forgets every folder and deletes the cache folder and the index file (to the trash).
// TRUE when the index file was deleted.
BOOL ThumbCacheIndexWipe(ThumbCacheIndex& index);

} // namespace content
