#pragma once

// A connection to one SQLite database. Text in and out is UTF-8. Every failure is raised as
// SqliteException. Not copyable: the connection has one owner.

#include "common/sqlite/SqliteQuery.h"
#include "common/sqlite/SqliteStatement.h"
#include "common/sqlite/SqliteTable.h"

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

namespace common {

class SqliteDB {
public:
    static constexpr int kDefaultBusyTimeout = 60000;

    SqliteDB() = default;
    SqliteDB(const SqliteDB&) = delete;
    SqliteDB& operator=(const SqliteDB&) = delete;
    virtual ~SqliteDB();

    // Opening an object that is already open closes the first connection before.
    void open(const char* fileName);
    void close();

    bool tableExists(const char* table);
    int execDML(const char* sql);
    SqliteQuery execQuery(const char* sql);
    int execScalar(const char* sql, int nullValue = 0);
    SqliteTable getTable(const char* sql);
    SqliteStatement compileStatement(const char* sql);

    int64_t lastRowId();
    void setBusyTimeout(int milliseconds);
    bool isAutoCommit();

private:
    void checkDB() const;
    sqlite3_stmt* compile(const char* sql);

    sqlite3* m_db { nullptr };
    int m_busyTimeout { kDefaultBusyTimeout };
};

} // namespace common
