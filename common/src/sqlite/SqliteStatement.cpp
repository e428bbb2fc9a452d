/*
 * Wraps one prepared SQLite statement: values are bound to its parameters, then it is stepped
 * either to completion for a change count or to its first row for a query object. The wrapper owns
 * the statement handle and finalises it once, while the database handle serves only for error
 * texts, change counts and queries and is never closed here. Failures surface as SqliteException,
 * except during destruction and move assignment, where they are swallowed. Binds by name look up
 * the number first and then use the binds by number.
 */
#include "common/sqlite/SqliteStatement.h"

#include "common/sqlite/SqliteException.h"

#include <sqlite3.h>

#include <utility>

namespace common {

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* statement)
    : m_db(db)
    , m_statement(statement)
{
}

// The source is left with a null statement, so just one of the two objects finalises it.
SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : m_db(other.m_db)
    , m_statement(std::exchange(other.m_statement, nullptr))
{
}

// The statement held before is finalised, so none is left behind unowned.
SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept
{
    // Without this test, assigning an object to itself would finalise its statement and leave it
    // empty.
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_statement = std::exchange(other.m_statement, nullptr);
    }
    return *this;
}

SqliteStatement::~SqliteStatement()
{
    release();
}

// Runs in the destructor and in the noexcept move assignment; a SqliteException leaving either
// would end the program.
void SqliteStatement::release() noexcept
{
    try {
        finalize();
    } catch (const SqliteException&) {
    }
    m_statement = nullptr;
}

void SqliteStatement::checkDB() const
{
    if (!m_db)
        throw SqliteException(SQLWRAP_ERROR, "Database not open");
}

void SqliteStatement::checkStatement() const
{
    if (!m_statement)
        throw SqliteException(SQLWRAP_ERROR, "Null Virtual Machine pointer");
}

// The reset makes the statement usable again and returns the error code of the failed step. This
// method ends in a throw, so execQuery can finish with it and return nothing.
void SqliteStatement::raiseAfterReset()
{
    int rc = sqlite3_reset(m_statement);
    throw SqliteException(rc, sqlite3_errmsg(m_db));
}

int SqliteStatement::execDML()
{
    checkDB();
    checkStatement();
    int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE)
        raiseAfterReset();
    // The count belongs to the connection: after a statement like CREATE TABLE it still holds the
    // number from the last INSERT, UPDATE or DELETE.
    int changes = sqlite3_changes(m_db);
    rc = sqlite3_reset(m_statement);
    if (rc != SQLITE_OK)
        throw SqliteException(rc, sqlite3_errmsg(m_db));
    return changes;
}

SqliteQuery SqliteStatement::execQuery()
{
    checkDB();
    checkStatement();
    int rc = sqlite3_step(m_statement);
    // The first step is already taken when the query object is built, and its third argument is
    // true when that step found no row.
    if (rc == SQLITE_DONE)
        return SqliteQuery(m_db, m_statement, true, false);
    if (rc == SQLITE_ROW)
        return SqliteQuery(m_db, m_statement, false, false);
    raiseAfterReset();
}

void SqliteStatement::bind(int param, const char* value)
{
    checkStatement();
    // Length -1 reads up to the terminator, and SQLITE_TRANSIENT makes SQLite copy the text, so
    // the caller's buffer may go away afterwards. A null pointer binds SQL NULL, not an empty
    // string.
    int rc = value ? sqlite3_bind_text(m_statement, param, value, -1, SQLITE_TRANSIENT)
                   : sqlite3_bind_null(m_statement, param);
    if (rc != SQLITE_OK)
        throw SqliteException(rc, "Error binding string param");
}

void SqliteStatement::bind(int param, int value)
{
    checkStatement();
    int rc = sqlite3_bind_int64(m_statement, param, static_cast<sqlite3_int64>(value));
    if (rc != SQLITE_OK)
        throw SqliteException(rc, "Error binding int param");
}

void SqliteStatement::bind(int param, double value)
{
    checkStatement();
    int rc = sqlite3_bind_double(m_statement, param, value);
    if (rc != SQLITE_OK)
        throw SqliteException(rc, "Error binding double param");
}

void SqliteStatement::bind(int param, const uint8_t* blob, int length)
{
    checkStatement();
    // SQLite leaves a negative blob length undefined.
    if (blob && length < 0)
        throw SqliteException(SQLITE_MISUSE, "Error binding blob param");
    int rc = blob ? sqlite3_bind_blob(m_statement, param, blob, length, SQLITE_TRANSIENT)
                  : sqlite3_bind_null(m_statement, param);
    if (rc != SQLITE_OK)
        throw SqliteException(rc, "Error binding blob param");
}

void SqliteStatement::bindNull(int param)
{
    checkStatement();
    int rc = sqlite3_bind_null(m_statement, param);
    if (rc != SQLITE_OK)
        throw SqliteException(rc, "Error binding NULL param");
}

void SqliteStatement::bind(const char* param, const char* value)
{
    bind(parameterIndex(param), value);
}
void SqliteStatement::bind(const char* param, int value)
{
    bind(parameterIndex(param), value);
}
void SqliteStatement::bind(const char* param, double value)
{
    bind(parameterIndex(param), value);
}
void SqliteStatement::bind(const char* param, const uint8_t* blob, int length)
{
    bind(parameterIndex(param), blob, length);
}
void SqliteStatement::bindNull(const char* param)
{
    bindNull(parameterIndex(param));
}

int SqliteStatement::parameterIndex(const char* param) const
{
    checkStatement();
    // SQLite numbers parameters from 1 and answers 0 for an unknown name, so 0 can also stand for
    // a null name.
    int index = param ? sqlite3_bind_parameter_index(m_statement, param) : 0;
    if (index == 0) {
        char* text = sqlite3_mprintf("Parameter '%s' is not valid for this statement", param ? param : "");
        throw SqliteException(SQLWRAP_ERROR, text, true);
    }
    return index;
}

void SqliteStatement::reset()
{
    if (m_statement) {
        // sqlite3_reset repeats the error of a failed last step, so this can throw although the
        // reset itself was done.
        int rc = sqlite3_reset(m_statement);
        if (rc != SQLITE_OK)
            throw SqliteException(rc, sqlite3_errmsg(m_db));
    }
}

void SqliteStatement::finalize()
{
    if (m_statement) {
        // The handle is cleared before the result is checked, because SQLite destroys the
        // statement even when it returns an error. Keeping it would lead to a second finalise.
        int rc = sqlite3_finalize(std::exchange(m_statement, nullptr));
        if (rc != SQLITE_OK)
            throw SqliteException(rc, sqlite3_errmsg(m_db));
    }
}

} // namespace common
