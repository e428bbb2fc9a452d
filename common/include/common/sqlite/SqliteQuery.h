/*
 * Lets a caller walk a result row by row: test eof, read the current row's columns by index or by
 * name, then call nextRow. SqliteDB::execQuery and SqliteStatement::execQuery both hand out such a
 * cursor, the second over a statement that stays with its SqliteStatement.
 */
#pragma once

// Forward-only cursor over a prepared statement. Move-only: exactly one cursor finalises a
// statement it owns.

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace common {

class SqliteQuery {
public:
    SqliteQuery() = default;
    // Pass false for ownsStatement when another object finalises the statement; two owners would
    // finalise it twice.
    SqliteQuery(sqlite3* db, sqlite3_stmt* statement, bool eof, bool ownsStatement = true);
    SqliteQuery(SqliteQuery&& other) noexcept;
    SqliteQuery& operator=(SqliteQuery&& other) noexcept;
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;
    virtual ~SqliteQuery();

    int fieldCount() const;
    bool eof() const;
    void nextRow();

    int fieldIndex(const char* field) const;
    const char* fieldName(int field) const;
    const char* fieldDeclType(int field) const;
    int fieldType(int field) const;
    bool fieldIsNull(int field) const;
    bool fieldIsNull(const char* field) const;
    // The class keeps no buffer of its own, so text and blob pointers stay SQLite's and must not
    // be used after nextRow or finalize.
    const char* fieldValue(int field) const;
    const char* fieldValue(const char* field) const;

    int intField(int field) const;
    // Only the overloads by name take a substitute for NULL; by index, fieldIsNull tells NULL from
    // a stored 0.
    int intField(const char* field, int nullValue = 0) const;
    int64_t int64Field(int field) const;
    int64_t int64Field(const char* field, int64_t nullValue = 0) const;
    double floatField(int field) const;
    double floatField(const char* field, double nullValue = 0.0) const;
    const char* stringField(int field) const;
    const char* stringField(const char* field, const char* nullValue = "") const;
    const uint8_t* blobField(int field, int& length) const;
    const uint8_t* blobField(const char* field, int& length) const;

    void finalize();

private:
    void checkStatement() const;
    void checkIndex(int field) const;
    void release() noexcept;

    sqlite3* m_db { nullptr };
    sqlite3_stmt* m_statement { nullptr };
    bool m_eof { true };
    int m_columns { 0 };
    bool m_ownsStatement { false };
};

} // namespace common
