/*
 * Wraps one SQLite file for the small stores built on it, along with the path and text helpers
 * they share. Open finds or makes the database folder, connects and creates the tables that are
 * missing; the statement helpers then compile, bind and run SQL on that connection. Open reports
 * failure as false, while Exec, Scalar and Recreate let SqliteException through for the store to
 * handle.
 */
#include "suite/db/LocalDbFile.h"

#include "common/crypto/Md5.h"
#include "common/files/AppFolders.h"
#include "common/files/CZPFileUtil.h"
#include "common/sqlite/SqliteException.h"
#include "common/text/StringUtil.h"

#include <cstring>

namespace suite {

using namespace common;

SqlValue::SqlValue(const std::u16string& text)
{
    WideToUtf8(text.c_str(), m_text);
}

void SqlValue::BindTo(SqliteStatement& statement, int param) const
{
    if (m_isNumber)
        statement.bind(param, m_number);
    else
        statement.bind(param, m_text.c_str());
}

// Folds A to Z only, as SQLite's built-in lower() does, so a value lowered here matches
// lower(path) in a query. Other letters keep their case.
std::u16string LowerAsciiPath(const std::u16string& path)
{
    std::u16string lowered = path;
    for (char16_t& unit : lowered) {
        if (unit >= u'A' && unit <= u'Z')
            unit = char16_t(unit - u'A' + u'a');
    }
    return lowered;
}

// "/P/A.jpg" and "/p/a.JPG" are both hashed as "/p/a.jpg" and share a key. Changing the folding,
// encoding or hash would leave stored rows unreachable under their old keys.
std::string MakePathKey(const std::u16string& path)
{
    std::string utf8;
    WideToUtf8(LowerAsciiPath(path).c_str(), utf8);
    uint8_t digest[16];
    BufferMd5(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), digest);
    return DigestToHex(digest);
}

// The result ends in a slash because Open appends the file name directly. Empty means there is no
// usable folder.
std::u16string DatabaseFolder()
{
    std::u16string dataFolder = GetUserDataFolder();
    if (dataFolder.empty())
        return {};
    std::u16string folder = dataFolder + u"database/";
    if (!CZPFileUtil::IsDirectoryPath(folder.c_str()) && !CZPFileUtil::CreateDirectoryRecursive(folder.c_str()))
        return {};
    return folder;
}

bool FileExists(const std::u16string& path)
{
    return !path.empty() && PathFileExists(path.c_str());
}

std::u16string FromUtf8(const char* text)
{
    std::u16string wide;
    if (text)
        Utf8ToWide(text, wide);
    return wide;
}

LocalDbFile::LocalDbFile(const char16_t* fileName, std::initializer_list<TableSchema> tables)
    : m_fileName(fileName)
    , m_tables(tables)
{
}

bool LocalDbFile::Open()
{
    std::u16string folder = DatabaseFolder();
    if (folder.empty())
        return false;
    std::string path;
    WideToUtf8((folder + m_fileName).c_str(), path);
    try {
        m_db.open(path.c_str());
        for (const TableSchema& table : m_tables) {
            if (!m_db.tableExists(table.name))
                m_db.execDML(table.createStatement);
        }
    } catch (const SqliteException&) {
        // Closing can throw as well; that must not escape, since Open promises a plain false.
        try {
            m_db.close();
        } catch (const SqliteException&) {
        }
        m_opened = false;
        return false;
    }
    m_opened = true;
    return true;
}

void LocalDbFile::Close()
{
    if (!m_opened)
        return;
    try {
        m_db.close();
    } catch (const SqliteException&) {
    }
    m_opened = false;
}

SqliteStatement LocalDbFile::Prepare(const char* sql, std::initializer_list<SqlValue> values)
{
    SqliteStatement statement = m_db.compileStatement(sql);
    // SQLite numbers parameters from 1, so the values must come in the order of the question
    // marks.
    int param = 1;
    for (const SqlValue& value : values)
        value.BindTo(statement, param++);
    return statement;
}

int LocalDbFile::Exec(const char* sql, std::initializer_list<SqlValue> values)
{
    SqliteStatement statement = Prepare(sql, values);
    return statement.execDML();
}

int LocalDbFile::Scalar(const char* sql, std::initializer_list<SqlValue> values)
{
    SqliteStatement statement = Prepare(sql, values);
    SqliteQuery query = statement.execQuery();
    // A query without rows counts as 0.
    return query.eof() ? 0 : query.intField(0);
}

const TableSchema& LocalDbFile::Schema(const char* table) const
{
    for (const TableSchema& schema : m_tables) {
        if (std::strcmp(schema.name, table) == 0)
            return schema;
    }
    throw SqliteException(SQLWRAP_ERROR, "Unknown table");
}

void LocalDbFile::Recreate(const char* table)
{
    // The lookup comes before the transaction, so an unknown table name throws with nothing to
    // roll back.
    const TableSchema& schema = Schema(table);
    // Drop and create together, so a failure cannot leave the file without the table.
    m_db.execDML("begin immediate;");
    try {
        m_db.execDML((std::string("drop table if exists ") + schema.name + ";").c_str());
        m_db.execDML(schema.createStatement);
        m_db.execDML("commit;");
    } catch (const SqliteException&) {
        try {
            m_db.execDML("rollback;");
        } catch (const SqliteException&) {
        }
        // Passes on the error that stopped the rebuild, even if the rollback failed too.
        throw;
    }
}

} // namespace suite
