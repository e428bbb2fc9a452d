#pragma once

// "zpeditor_02.db": the photos handed to the editor (table editable, with the time they were
// handed over) and the photos marked by the send check (table sendchk), keyed by MakePathKey.
// Runs on the caller's thread; failures come back as return values.

#include "suite/db/LocalDbFile.h"

#include <string>
#include <vector>

namespace suite {

class EditorDb {
public:
    EditorDb();

    bool Init() { return true; }
    bool Open() { return m_file.Open(); }
    void Close() { m_file.Close(); }

    bool HasEditable(const std::u16string& path);
    bool HasSendCheck(const std::u16string& path);
    // 1 when inserted; 0 when already there (its time stays) or on failure.
    int AddEditable(const std::u16string& path);
    int AddSendCheck(const std::u16string& path);
    int RemoveEditable(const std::u16string& path);
    // Newest first; rows of missing files are kept and marked.
    std::vector<StoredPath> GetEditablePaths();
    // In table order; rows of missing files are kept and marked.
    std::vector<StoredPath> GetSendCheckPaths();
    // Stop at the first path that is not added or removed.
    int AddEditableList(const std::vector<std::u16string>& paths);
    int RemoveEditableList(const std::vector<std::u16string>& paths);
    int ClearEditable();
    int ClearSendCheck();

private:
    bool HasKey(const char* countSql, const std::u16string& path);
    int AddKeyed(const char* countSql, const char* insertSql, const std::u16string& path);
    std::vector<StoredPath> ReadPaths(const char* sql);
    int Clear(const char* table);

    LocalDbFile m_file;
};

} // namespace suite
