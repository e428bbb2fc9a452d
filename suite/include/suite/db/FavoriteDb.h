#pragma once

// "zpfavor_01.db": the favourites record of each photo (importance, tag, memo), keyed by
// MakePathKey. Runs on the caller's thread; failures come back as return values.

#include "suite/db/LocalDbFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace suite {

struct FavoriteRecord {
    std::u16string path;
    int32_t important { 0 };
    std::u16string tag;
    std::u16string memo;
    // The file was not there when the record was read; the row is kept.
    bool missing { false };
};

class FavoriteDb {
public:
    static constexpr int32_t kMaxImportance = 5;

    FavoriteDb();

    bool Init() { return true; }
    bool Open() { return m_file.Open(); }
    void Close() { m_file.Close(); }

    bool ExistsKey(const std::string& key);
    bool Exists(const std::u16string& path);
    // The empty record when there is no row; a row whose file is missing comes back marked.
    FavoriteRecord Get(const std::u16string& path);
    bool Save(const FavoriteRecord& record);
    // Importance is stored as min(important, 5).
    bool SaveByKey(const std::string& key, const FavoriteRecord& record);
    // False and nothing changed when the old path has no row.
    bool Rename(const std::u16string& oldPath, const std::u16string& newPath);
    // True once the file is open, also when no row existed.
    bool Remove(const std::u16string& path);
    bool RemoveByKey(const std::string& key);
    void RemoveList(const std::vector<std::u16string>& paths);
    // In table order; records of missing files are kept and marked.
    std::vector<FavoriteRecord> GetAll();
    void Clear();

private:
    LocalDbFile m_file;
};

} // namespace suite
