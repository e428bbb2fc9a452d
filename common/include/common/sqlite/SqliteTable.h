/*
 * Gives access in any order to a result fetched in full: setRow chooses the current row and the
 * field getters read from it, by column index or name. SQLite delivers such a table as text, so
 * the numeric getters have to convert.
 */
#pragma once

// A whole query result held in memory (sqlite3_get_table). Move-only.

namespace common {

class SqliteTable {
public:
    SqliteTable() = default;
    SqliteTable(char** results, int rows, int columns);
    SqliteTable(SqliteTable&& other) noexcept;
    SqliteTable& operator=(SqliteTable&& other) noexcept;
    SqliteTable(const SqliteTable&) = delete;
    SqliteTable& operator=(const SqliteTable&) = delete;
    virtual ~SqliteTable();

    int fieldCount() const;
    int rowCount() const;
    void setRow(int row);

    const char* fieldValue(int field) const;
    const char* fieldValue(const char* field) const;
    const char* fieldName(int field) const;
    bool fieldIsNull(int field) const;
    bool fieldIsNull(const char* field) const;
    int intField(int field, int nullValue = 0) const;
    int intField(const char* field, int nullValue = 0) const;
    double floatField(int field, double nullValue = 0.0) const;
    double floatField(const char* field, double nullValue = 0.0) const;
    const char* stringField(int field, const char* nullValue = "") const;
    const char* stringField(const char* field, const char* nullValue = "") const;

    void finalize();

private:
    void checkResults() const;
    void checkIndex(int field) const;
    int fieldIndex(const char* field) const;
    const char* entry(int field) const;

    int m_columns { 0 };
    int m_rows { 0 };
    int m_currentRow { 0 };
    // One flat array with the column names first, then the rows: with 3 columns, field 1 of row 0
    // is element 3 + 1 = 4. It must be released with sqlite3_free_table, not delete.
    char** m_results { nullptr };
};

} // namespace common
