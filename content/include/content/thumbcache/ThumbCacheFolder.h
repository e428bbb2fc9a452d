#pragma once

// One folder's thumbnails in the on-disk cache: a large and a small data file in the cache
// folder, each a plain run of thumbnail records, loaded whole into a map keyed by file name.
// The folder record (kept in the index) names the two files and holds their counts and sizes.

#include "content/thumbcache/ThumbCacheRecords.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace content {

// The loaders' two thumbnail boxes.
constexpr int32_t kThumbCacheLargeBox = 340;
constexpr int32_t kThumbCacheSmallBox = 100;
// From this many large thumbnails listed, Load parses the large data file on a thread of its own.
constexpr int32_t kThumbCacheApartParseRecords = 256;

class ThumbCacheFolder {
public:
    using RecordMap = std::unordered_map<std::u16string, std::unique_ptr<CThumbnailDataObj>>;

    ThumbCacheFolder();
    // A folder read from the index; its record is taken over.
    explicit ThumbCacheFolder(std::unique_ptr<CFolderDataObj> record);
    ~ThumbCacheFolder();
    ThumbCacheFolder(const ThumbCacheFolder&) = delete;
    ThumbCacheFolder& operator=(const ThumbCacheFolder&) = delete;

    void Init();
    void Free();
    void SetPath(std::u16string_view folderPath);
    // Also forgets data-file names that are not files of this cache folder: only those may be
    // read, rewritten or deleted.
    void SetCacheDir(std::u16string_view cacheDir);
    const std::u16string& GetCacheDir() const { return m_cacheDir; }
    std::u16string GetPath() const { return m_record->GetPath(); }

    // Reads both data files. FALSE when the cache folder cannot be made or the paths do not
    // fit the records; the folder is then not to be used.
    BOOL Load();
    // Writes the data files that changed and empties both maps. TRUE when every file that had
    // to be written was written.
    BOOL Save();

    // On FALSE (name already present) the record stays with the caller. A null record is TRUE.
    BOOL AddLarge(std::unique_ptr<CThumbnailDataObj>& record);
    BOOL AddSmall(std::unique_ptr<CThumbnailDataObj>& record);
    CThumbnailDataObj* FindLarge(std::u16string_view name) const;
    CThumbnailDataObj* FindSmall(std::u16string_view name) const;
    BOOL RemoveLarge(std::u16string_view name);
    BOOL RemoveSmall(std::u16string_view name);
    BOOL RenameEntry(std::u16string_view oldName, std::u16string_view newName);
    void SetUseTime(DWORD low, DWORD high);

    void NewDataFiles();
    BOOL EnsureDir();
    void DeleteFiles();

    CFolderDataObj& Record() { return *m_record; }
    const CFolderDataObj& Record() const { return *m_record; }
    const RecordMap& LargeMap() const { return m_large.map; }
    const RecordMap& SmallMap() const { return m_small.map; }
    bool IsLargeDirty() const { return m_large.dirty; }
    bool IsSmallDirty() const { return m_small.dirty; }

    // Whether this validation of a cached thumbnail passes: same source time and, when the
    // record remembers an orientation choice, the loader's current one.
    static bool IsUsable(const CThumbnailDataObj& record, const FILETIME& sourceTime, bool applyOrientation);
    // Whether Load parses a large side of that many listed records beside the small one.
    static bool ParsesLargeSideApart(int32_t largeCount);

private:
    struct Side {
        RecordMap map;
        bool dirty { false };
        bool large { false };
    };

    BOOL Add(Side& side, std::unique_ptr<CThumbnailDataObj>& record);
    BOOL Remove(Side& side, std::u16string_view name);
    void LoadSide(Side& side);
    BOOL SaveSide(Side& side);
    // Empties both maps after a save; answers `result`.
    BOOL ClearSides(BOOL result);
    std::u16string FileOf(const Side& side) const;
    int64_t BytesOf(const Side& side) const;
    void SetTotals(const Side& side, int32_t count, int32_t bytes);

    std::unique_ptr<CFolderDataObj> m_record;
    std::u16string m_cacheDir;
    // False when SetPath was given more than the record holds: such a folder is not cached.
    bool m_pathFits { true };
    Side m_small;
    Side m_large { {}, false, true };
};

} // namespace content
