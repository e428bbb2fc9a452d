/*
 * Keeps two path lists, editable and sendchk, as tables of one SQLite file. Rows are found by the
 * key MakePathKey derives from the path, so spellings that differ only in ASCII case are one
 * entry. Adding checks for the key first and then inserts. SQLite exceptions end inside this class
 * and reach callers as 0, false or a shorter list.
 */
#include "suite/db/EditorDb.h"

#include "common/sqlite/SqliteException.h"

namespace suite {

using namespace common;

namespace {

constexpr TableSchema kEditableTable { "editable",
    "create table editable(key varchar primary key, path varchar, intime datetime);" };
constexpr TableSchema kSendCheckTable { "sendchk", "create table sendchk(key varchar primary key, path varchar);" };
constexpr const char* kEditableCount = "select count(*) from editable where key=?";
constexpr const char* kSendCheckCount = "select count(*) from sendchk where key=?";

} // namespace

EditorDb::EditorDb()
    : m_file(u"zpeditor_02.db", { kEditableTable, kSendCheckTable })
{
}

// False also covers a file that cannot be opened and a failed query, so it does not prove that the
// path is absent.
bool EditorDb::HasKey(const char* countSql, const std::u16string& path)
{
    if (!m_file.EnsureOpen())
        return false;
    try {
        return m_file.Scalar(countSql, { MakePathKey(path) }) > 0;
    } catch (const SqliteException&) {
        return false;
    }
}

bool EditorDb::HasEditable(const std::u16string& path)
{
    return HasKey(kEditableCount, path);
}

bool EditorDb::HasSendCheck(const std::u16string& path)
{
    return HasKey(kSendCheckCount, path);
}

// Returns 1 only when a new row was written; a path already stored gives 0, just as a failure
// does.
int EditorDb::AddKeyed(const char* countSql, const char* insertSql, const std::u16string& path)
{
    // An existing row stays as it is, with its time.
    if (!m_file.EnsureOpen() || HasKey(countSql, path))
        return 0;
    try {
        m_file.Exec(insertSql, { MakePathKey(path), path });
        return 1;
    } catch (const SqliteException&) {
        return 0;
    }
}

int EditorDb::AddEditable(const std::u16string& path)
{
    return AddKeyed(kEditableCount, "insert into editable values ( ?, ?, current_timestamp );", path);
}

int EditorDb::AddSendCheck(const std::u16string& path)
{
    return AddKeyed(kSendCheckCount, "insert into sendchk values ( ?, ? );", path);
}

int EditorDb::RemoveEditable(const std::u16string& path)
{
    if (!m_file.EnsureOpen() || !HasEditable(path))
        return 0;
    try {
        return m_file.Exec("delete from editable where key=?", { MakePathKey(path) }) > 0 ? 1 : 0;
    } catch (const SqliteException&) {
        return 0;
    }
}

// Both tables have the path in column 1, which is why one reader serves them. The missing flag is
// taken from the disk at read time and is not stored. If the query fails midway, the rows read so
// far are returned.
std::vector<StoredPath> EditorDb::ReadPaths(const char* sql)
{
    std::vector<StoredPath> paths;
    if (!m_file.EnsureOpen())
        return paths;
    try {
        m_file.ForEachRow(sql, {}, [&](const SqliteQuery& row) {
            std::u16string path = FromUtf8(row.fieldValue(1));
            paths.push_back({ path, !FileExists(path) });
        });
    } catch (const SqliteException&) {
    }
    return paths;
}

std::vector<StoredPath> EditorDb::GetEditablePaths()
{
    // intime has whole seconds; the row id keeps photos handed over in one second in order.
    return ReadPaths("select * from editable order by intime desc, rowid desc;");
}

std::vector<StoredPath> EditorDb::GetSendCheckPaths()
{
    return ReadPaths("select * from sendchk");
}

// Stops at the first path that adds no row, and earlier ones stay stored. With B already present,
// the list A, B, C adds A, returns 0 and does not reach C. An empty list returns 1.
int EditorDb::AddEditableList(const std::vector<std::u16string>& paths)
{
    for (const std::u16string& path : paths) {
        if (!AddEditable(path))
            return 0;
    }
    return 1;
}

// Also stops at the first path that is not removed, including one that was not stored; removals
// before it are kept.
int EditorDb::RemoveEditableList(const std::vector<std::u16string>& paths)
{
    for (const std::u16string& path : paths) {
        if (!RemoveEditable(path))
            return 0;
    }
    return 1;
}

int EditorDb::Clear(const char* table)
{
    if (!m_file.EnsureOpen())
        return 0;
    try {
        m_file.Recreate(table);
        return 1;
    } catch (const SqliteException&) {
        return 0;
    }
}

int EditorDb::ClearEditable()
{
    return Clear(kEditableTable.name);
}

int EditorDb::ClearSendCheck()
{
    return Clear(kSendCheckTable.name);
}

} // namespace suite
