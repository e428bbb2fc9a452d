#pragma once

// A prepared statement with parameter binding; parameters are numbered from 1. Move-only:
// the statement is finalised exactly once, by its last holder.

#include "common/sqlite/SqliteQuery.h"

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace common {

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, sqlite3_stmt* statement);
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    virtual ~SqliteStatement();

    int execDML();
    // The cursor reads this statement's current execution; it does not own the statement and
    // must not outlive it.
    SqliteQuery execQuery();

    void bind(int param, const char* value);
    void bind(int param, int value);
    void bind(int param, double value);
    void bind(int param, const uint8_t* blob, int length);
    void bindNull(int param);

    void bind(const char* param, const char* value);
    void bind(const char* param, int value);
    void bind(const char* param, double value);
    void bind(const char* param, const uint8_t* blob, int length);
    void bindNull(const char* param);

    // The name as the statement writes it, with its ':', '@' or '$'.
    int parameterIndex(const char* param) const;

    void reset();
    void finalize();

private:
    void checkDB() const;
    void checkStatement() const;
    [[noreturn]] void raiseAfterReset();
    void release() noexcept;

    sqlite3* m_db { nullptr };
    sqlite3_stmt* m_statement { nullptr };
};

} // namespace common
