#pragma once

// "zpbchist_01.db": a short history of paths, one row for paths that differ only in the case
// of ASCII letters, newest with the largest idx. Runs on the caller's thread; failures come back as return values.

#include "suite/db/LocalDbFile.h"

#include <string>
#include <vector>

namespace suite {

class HistoryDb {
public:
    static constexpr int kListLimit = 15;
    static constexpr int kTrimFrom = 30;
    static constexpr int kAddsBetweenTrims = 50;

    HistoryDb();

    bool Init() { return true; }
    bool Open() { return m_file.Open(); }
    void Close() { m_file.Close(); }

    bool Add(const std::u16string& path);
    // At most 15 paths, newest first; rows of missing files are kept and marked.
    std::vector<StoredPath> GetAll();
    void Clear();
    // With 30 rows or more, keeps the newest 15.
    void Trim();

private:
    LocalDbFile m_file;
};

} // namespace suite
