/*
 * Wraps one SQLite connection and turns its error codes into SqliteException. Queries and prepared
 * statements go through compile(), while execDML() and getTable() pass their text straight to
 * SQLite. Calls that need the connection run checkDB() first, and open() closes an earlier
 * connection before making a new one. The busy timeout is remembered in the object and applied
 * again at each open.
 */
#include "common/sqlite/SqliteDB.h"

#include "common/sqlite/SqliteException.h"

#include <sqlite3.h>

#include <utility>

namespace common {

SqliteDB::~SqliteDB()
{
    try {
        close();
    } catch (const SqliteException&) {
        // Statements still alive: SQLite releases the connection after the last of them.
        sqlite3_close_v2(std::exchange(m_db, nullptr));
    }
}

void SqliteDB::checkDB() const
{
    if (!m_db)
        throw SqliteException(SQLWRAP_ERROR, "Database not open");
}

void SqliteDB::open(const char* fileName)
{
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open(fileName ? fileName : "", &db);
    if (rc != SQLITE_OK) {
        // The failed handle is released at once, so the object reads as not open.
        SqliteException error(rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // The message text belongs to the handle, so the exception is built before the handle is
        // closed.
        sqlite3_close(db);
        throw error;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, m_busyTimeout);
}

void SqliteDB::close()
{
    if (m_db) {
        // SQLite refuses to close while statements are unfinished. m_db then stays set, so the
        // caller can finish them and call close() again.
        if (sqlite3_close(m_db) != SQLITE_OK)
            throw SqliteException(SQLWRAP_ERROR, "Unable to close database");
        m_db = nullptr;
    }
}

bool SqliteDB::tableExists(const char* table)
{
    // Quoted, so that a name with an apostrophe is looked up rather than breaking the query.
    char* sql
        = sqlite3_mprintf("select count(*) from sqlite_master where type='table' and name=%Q", table ? table : "");
    if (!sql)
        throw SqliteException(SQLITE_NOMEM, "out of memory");
    int count = 0;
    try {
        count = execScalar(sql, 0);
    } catch (...) {
        // The query text comes from SQLite's allocator and must be freed on the failing path too,
        // before the exception goes on.
        sqlite3_free(sql);
        throw;
    }
    sqlite3_free(sql);
    return count > 0;
}

int SqliteDB::execDML(const char* sql)
{
    checkDB();
    char* error = nullptr;
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    // A text from sqlite3_exec must be freed by the receiver, but the one from sqlite3_errmsg
    // belongs to the connection; the last argument tells the exception which it has.
    if (rc != SQLITE_OK)
        throw SqliteException(rc, error ? error : sqlite3_errmsg(m_db), error != nullptr);
    return sqlite3_changes(m_db);
}

SqliteQuery SqliteDB::execQuery(const char* sql)
{
    checkDB();
    sqlite3_stmt* statement = compile(sql);
    // The first step is taken here, so the returned cursor already stands on the first row, or is
    // at its end for a statement without rows.
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE)
        return SqliteQuery(m_db, statement, true, true);
    if (rc == SQLITE_ROW)
        return SqliteQuery(m_db, statement, false, true);
    // Finalising returns the error of the failed step and also frees the statement, which no
    // cursor owns yet.
    rc = sqlite3_finalize(statement);
    throw SqliteException(rc, sqlite3_errmsg(m_db));
}

int SqliteDB::execScalar(const char* sql, int nullValue)
{
    SqliteQuery query = execQuery(sql);
    // No row at all is an error, whereas a row holding NULL gives nullValue.
    if (query.eof() || query.fieldCount() < 1)
        throw SqliteException(SQLWRAP_ERROR, "Invalid scalar query");
    return query.fieldIsNull(0) ? nullValue : query.intField(0);
}

SqliteTable SqliteDB::getTable(const char* sql)
{
    checkDB();
    char** results = nullptr;
    int rows = 0;
    int columns = 0;
    char* error = nullptr;
    int rc = sqlite3_get_table(m_db, sql, &results, &rows, &columns, &error);
    if (rc != SQLITE_OK) {
        // The error text is a separate allocation, so it is still valid for the exception after
        // the table is freed.
        sqlite3_free_table(results);
        throw SqliteException(rc, error ? error : sqlite3_errmsg(m_db), error != nullptr);
    }
    return SqliteTable(results, rows, columns);
}

SqliteStatement SqliteDB::compileStatement(const char* sql)
{
    checkDB();
    return SqliteStatement(m_db, compile(sql));
}

int64_t SqliteDB::lastRowId()
{
    checkDB();
    return sqlite3_last_insert_rowid(m_db);
}

void SqliteDB::setBusyTimeout(int milliseconds)
{
    // Stored even without a connection, so it can be set before open().
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeout);
}

bool SqliteDB::isAutoCommit()
{
    checkDB();
    return sqlite3_get_autocommit(m_db) != 0;
}

sqlite3_stmt* SqliteDB::compile(const char* sql)
{
    checkDB();
    sqlite3_stmt* statement = nullptr;
    // The tail pointer is not requested, so just the first statement of the text is compiled and
    // the rest is ignored, unlike in execDML(), which runs them all.
    int rc = sqlite3_prepare_v2(m_db, sql ? sql : "", -1, &statement, nullptr);
    if (rc != SQLITE_OK)
        throw SqliteException(rc, sqlite3_errmsg(m_db));
    // A text with no statement in it (empty, or only a comment) compiles to nothing.
    if (!statement)
        throw SqliteException(SQLWRAP_ERROR, "Null Virtual Machine pointer");
    return statement;
}

} // namespace common
