/*
 * Gives read access to a complete query result held in memory as one flat array of strings, in the
 * layout of sqlite3_get_table: first the column names, then the values row by row. The object owns
 * that array and frees it once. After setRow has picked a row, the field readers fetch its text by
 * number or name and convert it on demand. Text pointers handed out from the array are valid only
 * until it is freed.
 */
#include "common/sqlite/SqliteTable.h"

#include "common/sqlite/SqliteException.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace common {

SqliteTable::SqliteTable(char** results, int rows, int columns)
    : m_columns(columns)
    , m_rows(rows)
    , m_results(results)
{
}

SqliteTable::SqliteTable(SqliteTable&& other) noexcept
    : m_columns(other.m_columns)
    , m_rows(other.m_rows)
    , m_currentRow(other.m_currentRow)
    , m_results(std::exchange(other.m_results, nullptr))
{
}

// The moved-from table keeps its counts but has a null array, which checkResults then rejects.
SqliteTable& SqliteTable::operator=(SqliteTable&& other) noexcept
{
    if (this != &other) {
        finalize();
        m_columns = other.m_columns;
        m_rows = other.m_rows;
        m_currentRow = other.m_currentRow;
        m_results = std::exchange(other.m_results, nullptr);
    }
    return *this;
}

SqliteTable::~SqliteTable()
{
    finalize();
}

// The array must go back through sqlite3_free_table, not free. Clearing the pointer makes a second
// call, such as the destructor's, do nothing.
void SqliteTable::finalize()
{
    if (m_results)
        sqlite3_free_table(std::exchange(m_results, nullptr));
}

void SqliteTable::checkResults() const
{
    if (!m_results)
        throw SqliteException(SQLWRAP_ERROR, "Null Results pointer");
}

void SqliteTable::checkIndex(int field) const
{
    if (field < 0 || field > m_columns - 1)
        throw SqliteException(SQLWRAP_ERROR, "Invalid field index requested");
}

int SqliteTable::fieldCount() const
{
    checkResults();
    return m_columns;
}

int SqliteTable::rowCount() const
{
    checkResults();
    return m_rows;
}

void SqliteTable::setRow(int row)
{
    checkResults();
    // With no rows the upper limit is -1, so even row 0 is refused.
    if (row < 0 || row > m_rows - 1)
        throw SqliteException(SQLWRAP_ERROR, "Invalid row index requested");
    m_currentRow = row;
}

// The comparison is case sensitive and the first of several equal names wins. Callers run
// checkResults beforehand, since the array is read here without a test.
int SqliteTable::fieldIndex(const char* field) const
{
    if (field) {
        for (int i = 0; i < m_columns; ++i) {
            if (m_results[i] && std::strcmp(m_results[i], field) == 0)
                return i;
        }
    }
    throw SqliteException(SQLWRAP_ERROR, "Invalid field name requested");
}

// A table without rows holds only its name row: there is no current row to read.
const char* SqliteTable::entry(int field) const
{
    if (m_currentRow < 0 || m_currentRow > m_rows - 1)
        throw SqliteException(SQLWRAP_ERROR, "Invalid row index requested");
    // The name row fills the first m_columns slots, hence the + 1: with 3 columns, row 1 and field
    // 2 give (1 + 1) * 3 + 2 = 8.
    return m_results[(m_currentRow + 1) * m_columns + field];
}

const char* SqliteTable::fieldValue(int field) const
{
    checkResults();
    checkIndex(field);
    return entry(field);
}

const char* SqliteTable::fieldValue(const char* field) const
{
    checkResults();
    return entry(fieldIndex(field));
}

const char* SqliteTable::fieldName(int field) const
{
    checkResults();
    checkIndex(field);
    // Names sit in front of the rows, so this works for a table without rows too.
    return m_results[field];
}

bool SqliteTable::fieldIsNull(int field) const
{
    // SQL NULL is stored as a null pointer, while an empty string is a real value.
    return fieldValue(field) == nullptr;
}
bool SqliteTable::fieldIsNull(const char* field) const
{
    return fieldValue(field) == nullptr;
}

int SqliteTable::intField(int field, int nullValue) const
{
    const char* value = fieldValue(field);
    // The default replaces SQL NULL only: text that is not a number gives 0, and "12abc" gives 12.
    return value ? std::atoi(value) : nullValue;
}

int SqliteTable::intField(const char* field, int nullValue) const
{
    const char* value = fieldValue(field);
    return value ? std::atoi(value) : nullValue;
}

double SqliteTable::floatField(int field, double nullValue) const
{
    const char* value = fieldValue(field);
    return value ? std::atof(value) : nullValue;
}

double SqliteTable::floatField(const char* field, double nullValue) const
{
    const char* value = fieldValue(field);
    return value ? std::atof(value) : nullValue;
}

const char* SqliteTable::stringField(int field, const char* nullValue) const
{
    const char* value = fieldValue(field);
    return value ? value : nullValue;
}

const char* SqliteTable::stringField(const char* field, const char* nullValue) const
{
    const char* value = fieldValue(field);
    return value ? value : nullValue;
}

} // namespace common
