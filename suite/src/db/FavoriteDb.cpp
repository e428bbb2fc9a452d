/*
 * Stores importance, tag and memo for favorite photos, one row per path key. Path-based calls turn
 * the path into a key with MakePathKey, and the ByKey variants do the SQL work. Database
 * exceptions are caught here, so callers see false, an empty record or the rows read so far.
 * Whether a photo still exists on disk is checked on reading and is not saved.
 */
#include "suite/db/FavoriteDb.h"

#include "common/sqlite/SqliteException.h"

#include <algorithm>
#include <cstdlib>

namespace suite {

using namespace common;

namespace {

// The insert names no columns and ReadRecord reads by index, so both depend on this column order.
constexpr TableSchema kFavoriteTable { "favtable",
    "create table favtable(key varchar primary key, path varchar, important integer, tag varchar, memo varchar);" };

// Columns: key, path, important, tag, memo.
FavoriteRecord ReadRecord(const SqliteQuery& row)
{
    FavoriteRecord record;
    record.path = FromUtf8(row.fieldValue(1));
    const char* important = row.fieldValue(2);
    // A NULL column counts as importance 0, and so does text that does not start with a number.
    record.important = important ? int32_t(std::strtol(important, nullptr, 10)) : 0;
    record.tag = FromUtf8(row.fieldValue(3));
    record.memo = FromUtf8(row.fieldValue(4));
    record.missing = !FileExists(record.path);
    return record;
}

} // namespace

FavoriteDb::FavoriteDb()
    : m_file(u"zpfavor_01.db", { kFavoriteTable })
{
}

bool FavoriteDb::ExistsKey(const std::string& key)
{
    if (!m_file.EnsureOpen())
        return false;
    try {
        return m_file.Scalar("select count(*) from favtable where key=?", { key }) > 0;
    } catch (const SqliteException&) {
        return false;
    }
}

bool FavoriteDb::Exists(const std::u16string& path)
{
    return ExistsKey(MakePathKey(path));
}

// A path without a row gives a default record. The key is the primary key, so the callback runs at
// most once.
FavoriteRecord FavoriteDb::Get(const std::u16string& path)
{
    FavoriteRecord record;
    if (!m_file.EnsureOpen())
        return record;
    try {
        m_file.ForEachRow("select * from favtable where key=?", { MakePathKey(path) },
            [&](const SqliteQuery& row) { record = ReadRecord(row); });
    } catch (const SqliteException&) {
    }
    return record;
}

bool FavoriteDb::Save(const FavoriteRecord& record)
{
    return SaveByKey(MakePathKey(record.path), record);
}

// Updates the row with this key or inserts a new one. An update stores record.path but leaves the
// key as it is, even if that path would hash to another key.
bool FavoriteDb::SaveByKey(const std::string& key, const FavoriteRecord& record)
{
    if (!m_file.EnsureOpen())
        return false;
    // Only the upper end is limited; a negative importance is stored unchanged.
    const int important = std::min(record.important, kMaxImportance);
    try {
        if (ExistsKey(key)) {
            m_file.Exec("update favtable set path=?, important=?, tag=?, memo=? where key=?",
                { record.path, important, record.tag, record.memo, key });
        } else {
            m_file.Exec("insert into favtable values ( ?, ?, ?, ?, ?);",
                { key, record.path, important, record.tag, record.memo });
        }
        return true;
    } catch (const SqliteException&) {
        return false;
    }
}

// Rewrites key and path in place, so importance, tag and memo move along. If another row already
// has the new key, the primary key rejects the update, false is returned and both rows stay. A
// change of ASCII case alone keeps the same key and passes.
bool FavoriteDb::Rename(const std::u16string& oldPath, const std::u16string& newPath)
{
    const std::string oldKey = MakePathKey(oldPath);
    if (!ExistsKey(oldKey))
        return false;
    try {
        m_file.Exec("update favtable set key=?, path=? where key=?", { MakePathKey(newPath), newPath, oldKey });
        return true;
    } catch (const SqliteException&) {
        return false;
    }
}

bool FavoriteDb::Remove(const std::u16string& path)
{
    return RemoveByKey(MakePathKey(path));
}

// True means that the statement ran, even when no row had the key.
bool FavoriteDb::RemoveByKey(const std::string& key)
{
    if (!m_file.EnsureOpen())
        return false;
    try {
        m_file.Exec("delete from favtable where key=?", { key });
        return true;
    } catch (const SqliteException&) {
        return false;
    }
}

void FavoriteDb::RemoveList(const std::vector<std::u16string>& paths)
{
    for (const std::u16string& path : paths)
        RemoveByKey(MakePathKey(path));
}

std::vector<FavoriteRecord> FavoriteDb::GetAll()
{
    std::vector<FavoriteRecord> records;
    if (!m_file.EnsureOpen())
        return records;
    try {
        m_file.ForEachRow(
            "select * from favtable;", {}, [&](const SqliteQuery& row) { records.push_back(ReadRecord(row)); });
    } catch (const SqliteException&) {
    }
    return records;
}

void FavoriteDb::Clear()
{
    if (!m_file.EnsureOpen())
        return;
    try {
        m_file.Recreate(kFavoriteTable.name);
    } catch (const SqliteException&) {
    }
}

} // namespace suite
