#pragma once

// One SQLite file of the local databases in the database folder, with the tables it must hold,
// and the helpers every database class uses to run statements with bound values. The helpers
// raise SqliteException; the database classes catch it at their own boundary.

#include "common/sqlite/SqliteDB.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace suite {

// A path as stored, and whether its file was missing when it was read. Rows of missing files
// stay in their table: a file on an unplugged drive or a slow share comes back.
struct StoredPath {
    std::u16string path;
    bool missing { false };
};

struct TableSchema {
    const char* name;
    const char* createStatement;
};

// A value bound to a statement parameter: UTF-16 text (stored as UTF-8), UTF-8 text or an integer.
class SqlValue {
public:
    SqlValue(const std::u16string& text);
    SqlValue(const std::string& utf8)
        : m_text(utf8)
    {
    }
    SqlValue(int number)
        : m_isNumber(true)
        , m_number(number)
    {
    }

    void BindTo(common::SqliteStatement& statement, int param) const;

private:
    std::string m_text;
    bool m_isNumber { false };
    int m_number { 0 };
};

// The path with "A" to "Z" lowered; no other character changes.
std::u16string LowerAsciiPath(const std::u16string& path);
// The 32 lower-case hexadecimal digits of the MD5 of the ASCII-lowered path in UTF-8.
std::string MakePathKey(const std::u16string& path);
// "database/" in the user's data folder, created level by level; empty when it cannot be had.
std::u16string DatabaseFolder();
bool FileExists(const std::u16string& path);
std::u16string FromUtf8(const char* text);

class LocalDbFile {
public:
    LocalDbFile(const char16_t* fileName, std::initializer_list<TableSchema> tables);
    LocalDbFile(const LocalDbFile&) = delete;
    LocalDbFile& operator=(const LocalDbFile&) = delete;

    // Opens the file and creates the tables it lacks; false (and closed) on any failure.
    bool Open();
    bool EnsureOpen() { return m_opened || Open(); }
    void Close();
    bool IsOpen() const { return m_opened; }

    // These raise SqliteException.
    int Exec(const char* sql, std::initializer_list<SqlValue> values = {});
    // The first column of the first row as an integer; 0 when there is no row.
    int Scalar(const char* sql, std::initializer_list<SqlValue> values = {});
    // Calls rowFn(const SqliteQuery&) for each row.
    template <typename RowFn> void ForEachRow(const char* sql, std::initializer_list<SqlValue> values, RowFn rowFn)
    {
        common::SqliteStatement statement = Prepare(sql, values);
        for (common::SqliteQuery query = statement.execQuery(); !query.eof(); query.nextRow())
            rowFn(query);
    }
    // Drops the table and creates it again empty.
    void Recreate(const char* table);

private:
    common::SqliteStatement Prepare(const char* sql, std::initializer_list<SqlValue> values);
    const TableSchema& Schema(const char* table) const;

    std::u16string m_fileName;
    std::vector<TableSchema> m_tables;
    common::SqliteDB m_db;
    bool m_opened { false };
};

} // namespace suite
