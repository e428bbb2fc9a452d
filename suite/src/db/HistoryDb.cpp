#include "suite/db/HistoryDb.h"

#include "common/sqlite/SqliteException.h"

#include <atomic>

namespace suite {

using namespace common;

namespace {

constexpr TableSchema kHistoryTable { "history",
    "create table history (idx integer primary key, path varchar not null);" };

// One counter for the whole process, whichever object adds.
std::atomic<int> s_addCount { 0 };

} // namespace

HistoryDb::HistoryDb()
    : m_file(u"zpbchist_01.db", { kHistoryTable })
{
}

bool HistoryDb::Add(const std::u16string& path)
{
    if (!m_file.EnsureOpen())
        return false;
    bool inserted = false;
    try {
        // Paths differing only in ASCII case are one entry; the newest spelling is kept, since
        // a lowered path does not open on a case-sensitive file system.
        m_file.Exec("delete from history where lower(path)=?;", { LowerAsciiPath(path) });
        m_file.Exec("insert into history values ( NULL, ?);", { path });
        inserted = true;
    } catch (const SqliteException&) {
    }
    if (++s_addCount > kAddsBetweenTrims) {
        s_addCount = 0;
        Trim();
    }
    return inserted;
}

std::vector<StoredPath> HistoryDb::GetAll()
{
    std::vector<StoredPath> paths;
    if (!m_file.EnsureOpen())
        return paths;
    try {
        m_file.ForEachRow(
            "select * from history order by idx desc limit ?;", { kListLimit }, [&](const SqliteQuery& row) {
                std::u16string path = FromUtf8(row.fieldValue(1));
                paths.push_back({ path, !FileExists(path) });
            });
    } catch (const SqliteException&) {
    }
    Trim();
    return paths;
}

void HistoryDb::Clear()
{
    if (!m_file.EnsureOpen())
        return;
    try {
        m_file.Recreate(kHistoryTable.name);
    } catch (const SqliteException&) {
    }
}

void HistoryDb::Trim()
{
    if (!m_file.EnsureOpen())
        return;
    try {
        if (m_file.Scalar("select count(*) from history;") < kTrimFrom)
            return;
        // The smallest idx among the newest 15.
        int oldestKept = 0;
        m_file.ForEachRow("select * from history order by idx desc limit ?;", { kListLimit },
            [&](const SqliteQuery& row) { oldestKept = row.intField(0); });
        m_file.Exec("delete from history where idx<?", { oldestKept });
    } catch (const SqliteException&) {
    }
}

} // namespace suite
