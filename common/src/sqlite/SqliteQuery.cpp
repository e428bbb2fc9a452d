/*
 * Steps through the rows of a prepared statement and reads their columns. The cursor starts on the
 * row its creator has already stepped to, so callers test eof(), read the fields, then call
 * nextRow(). The statement is either owned, and finalised here, or lent by another object that
 * finalises it. Accessors check the handle first, so a cursor that was moved from, finalised or
 * stopped by an error throws rather than passing null to SQLite.
 */
#include "common/sqlite/SqliteQuery.h"

#include "common/sqlite/SqliteException.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace common {

// The column count is read once and kept as the bound for checkIndex(); a statement that returns
// no columns makes every index invalid.
SqliteQuery::SqliteQuery(sqlite3* db, sqlite3_stmt* statement, bool eof, bool ownsStatement)
    : m_db(db)
    , m_statement(statement)
    , m_eof(eof)
    , m_columns(statement ? sqlite3_column_count(statement) : 0)
    , m_ownsStatement(ownsStatement)
{
}

SqliteQuery::SqliteQuery(SqliteQuery&& other) noexcept
    : m_db(other.m_db)
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_eof(other.m_eof)
    , m_columns(other.m_columns)
    , m_ownsStatement(other.m_ownsStatement)
{
}

SqliteQuery& SqliteQuery::operator=(SqliteQuery&& other) noexcept
{
    if (this != &other) {
        // The statement held so far is given up first, otherwise its handle would be lost and
        // would keep the connection from closing.
        release();
        m_db = other.m_db;
        m_statement = std::exchange(other.m_statement, nullptr);
        m_eof = other.m_eof;
        m_columns = other.m_columns;
        m_ownsStatement = other.m_ownsStatement;
    }
    return *this;
}

SqliteQuery::~SqliteQuery()
{
    release();
}

void SqliteQuery::release() noexcept
{
    try {
        // Finalising reports the error of an earlier failed step again. It is dropped here because
        // this runs in the destructor and in noexcept moves, where a throw would end the program.
        finalize();
    } catch (const SqliteException&) {
    }
    // Needed for a lent statement, which finalize() leaves in place.
    m_statement = nullptr;
}

void SqliteQuery::checkStatement() const
{
    if (!m_statement)
        throw SqliteException(SQLWRAP_ERROR, "Null Virtual Machine pointer");
}

void SqliteQuery::checkIndex(int field) const
{
    // With three columns, indexes 0 to 2 pass and 3 throws.
    if (field < 0 || field > m_columns - 1)
        throw SqliteException(SQLWRAP_ERROR, "Invalid field index requested");
}

int SqliteQuery::fieldCount() const
{
    checkStatement();
    return m_columns;
}

bool SqliteQuery::eof() const
{
    checkStatement();
    return m_eof;
}

void SqliteQuery::nextRow()
{
    checkStatement();
    // Call this while eof() is false: stepping a finished statement would make SQLite start it
    // again.
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        m_eof = true;
        return;
    }
    if (rc == SQLITE_ROW)
        return;

    // A statement lent by SqliteStatement is reset, not finalised: its owner finalises it.
    sqlite3_stmt* statement = std::exchange(m_statement, nullptr);
    // The handle is already cleared, so after a failed step even eof() throws instead of returning
    // this value.
    m_eof = true;
    // Either call returns the error code of the failed step, which goes into the exception.
    rc = m_ownsStatement ? sqlite3_finalize(statement) : sqlite3_reset(statement);
    throw SqliteException(rc, sqlite3_errmsg(m_db));
}

int SqliteQuery::fieldIndex(const char* field) const
{
    checkStatement();
    if (field) {
        for (int i = 0; i < m_columns; ++i) {
            const char* name = sqlite3_column_name(m_statement, i);
            // The comparison is case-sensitive, and the first of several columns with the same
            // name wins.
            if (name && std::strcmp(name, field) == 0)
                return i;
        }
    }
    throw SqliteException(SQLWRAP_ERROR, "Invalid field name requested");
}

const char* SqliteQuery::fieldName(int field) const
{
    checkStatement();
    checkIndex(field);
    return sqlite3_column_name(m_statement, field);
}

const char* SqliteQuery::fieldDeclType(int field) const
{
    checkStatement();
    checkIndex(field);
    // SQLite returns null for a column that is an expression, such as count(*), since it has no
    // declared type.
    return sqlite3_column_decltype(m_statement, field);
}

int SqliteQuery::fieldType(int field) const
{
    checkStatement();
    checkIndex(field);
    return sqlite3_column_type(m_statement, field);
}

bool SqliteQuery::fieldIsNull(int field) const
{
    return fieldType(field) == SQLITE_NULL;
}
bool SqliteQuery::fieldIsNull(const char* field) const
{
    return fieldType(fieldIndex(field)) == SQLITE_NULL;
}

const char* SqliteQuery::fieldValue(int field) const
{
    checkStatement();
    checkIndex(field);
    // The text belongs to SQLite and lasts at most until the next step, reset or finalisation, so
    // callers copy what they want to keep. A NULL column gives a null pointer.
    return reinterpret_cast<const char*>(sqlite3_column_text(m_statement, field));
}

const char* SqliteQuery::fieldValue(const char* field) const
{
    return fieldValue(fieldIndex(field));
}

// The typed readers check the handle and index too: a moved-from cursor or a stray index
// raises instead of reading nothing.
int SqliteQuery::intField(int field) const
{
    checkStatement();
    checkIndex(field);
    return sqlite3_column_int(m_statement, field);
}

int SqliteQuery::intField(const char* field, int nullValue) const
{
    int index = fieldIndex(field);
    // NULL is tested before reading, since SQLite would convert it to 0 and hide the difference
    // from a stored zero.
    return fieldIsNull(index) ? nullValue : intField(index);
}

int64_t SqliteQuery::int64Field(int field) const
{
    checkStatement();
    checkIndex(field);
    return sqlite3_column_int64(m_statement, field);
}

int64_t SqliteQuery::int64Field(const char* field, int64_t nullValue) const
{
    int index = fieldIndex(field);
    return fieldIsNull(index) ? nullValue : int64Field(index);
}

double SqliteQuery::floatField(int field) const
{
    checkStatement();
    checkIndex(field);
    return sqlite3_column_double(m_statement, field);
}

double SqliteQuery::floatField(const char* field, double nullValue) const
{
    int index = fieldIndex(field);
    return fieldIsNull(index) ? nullValue : floatField(index);
}

const char* SqliteQuery::stringField(int field) const
{
    checkStatement();
    checkIndex(field);
    return reinterpret_cast<const char*>(sqlite3_column_text(m_statement, field));
}

const char* SqliteQuery::stringField(const char* field, const char* nullValue) const
{
    int index = fieldIndex(field);
    // For NULL the caller's own pointer comes back, so its lifetime is the caller's concern,
    // unlike that of a column text.
    return fieldIsNull(index) ? nullValue : stringField(index);
}

const uint8_t* SqliteQuery::blobField(int field, int& length) const
{
    checkStatement();
    checkIndex(field);
    // The blob pointer first: column_bytes then reports the length of that same form.
    auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(m_statement, field));
    // A blob of zero length has a null pointer, so length is what describes it.
    length = sqlite3_column_bytes(m_statement, field);
    return bytes;
}

const uint8_t* SqliteQuery::blobField(const char* field, int& length) const
{
    return blobField(fieldIndex(field), length);
}

void SqliteQuery::finalize()
{
    if (m_statement && m_ownsStatement) {
        // The handle is cleared before the result is checked, so a throw leaves nothing to
        // finalise again and a second call does nothing.
        int rc = sqlite3_finalize(std::exchange(m_statement, nullptr));
        if (rc != SQLITE_OK)
            throw SqliteException(rc, sqlite3_errmsg(m_db));
    }
}

} // namespace common
