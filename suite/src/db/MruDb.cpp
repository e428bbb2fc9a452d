/*
 * Keeps a list of recently used photos in SQLite, with the file work done on one writer thread.
 * Enqueue only puts a path in memory and wakes the writer once the queue passes a threshold. Calls
 * that need an answer go through RunOnWriter, which queues a task and waits for it; the list
 * operations flush the queue first so they see recent paths. m_lock guards the queue, the tasks
 * and the two request flags. Close stops the thread after the remaining work is written.
 */
#include "suite/db/MruDb.h"

#include "common/sqlite/SqliteException.h"

#include <memory>
#include <system_error>

namespace suite {

using namespace common;

namespace {

// SQLite gives a NULL idx the largest idx plus one, so a higher idx means a more recent path.
constexpr TableSchema kMruTable { "mrutable",
    "create table mrutable (idx integer primary key, path varchar not null);" };

} // namespace

MruDb::MruDb()
    : m_file(u"zpmru_01.db", { kMruTable })
{
}

// Destroying a std::thread that is still joinable ends the program, so the writer has to be joined
// here.
MruDb::~MruDb()
{
    Close();
}

bool MruDb::StartWriter()
{
    if (m_writer.joinable())
        return true;
    try {
        m_writer = std::thread([this] { WriterLoop(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Blocks until the writer has run the work, which is why callers may capture their arguments by
// reference. Calling it from the writer thread would wait for itself. The fallback is returned
// when the thread or the file cannot be opened.
template <typename Result, typename Work> Result MruDb::RunOnWriter(Result fallback, Work work)
{
    if (!StartWriter())
        return fallback;
    // std::function needs a copyable target and packaged_task can only be moved, so the task is
    // held by a shared_ptr.
    auto task = std::make_shared<std::packaged_task<Result()>>([this, fallback, work]() {
        if (!m_file.EnsureOpen())
            return fallback;
        return work();
    });
    std::future<Result> result = task->get_future();
    {
        std::lock_guard lock(m_lock);
        m_tasks.push_back([task] { (*task)(); });
    }
    m_wake.notify_one();
    return result.get();
}

bool MruDb::Open()
{
    return RunOnWriter(false, [] { return true; });
}

// True means queued, not yet written. If the writer cannot start, the path stays queued for a
// later flush.
bool MruDb::Enqueue(const std::u16string& path)
{
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(path);
        if (m_queue.size() <= kFlushThreshold)
            return true;
        m_flushRequested = true;
    }
    if (!StartWriter())
        return false;
    m_wake.notify_one();
    return true;
}

std::vector<StoredPath> MruDb::GetList()
{
    return RunOnWriter(std::vector<StoredPath>(), [this] {
        Flush();
        std::vector<StoredPath> paths;
        try {
            m_file.ForEachRow(
                "select * from mrutable order by idx desc limit ?;", { kMaxRows }, [&](const SqliteQuery& row) {
                    std::u16string path = FromUtf8(row.fieldValue(1));
                    if (!path.empty())
                        paths.push_back({ path, !FileExists(path) });
                });
        } catch (const SqliteException&) {
        }
        return paths;
    });
}

// The row keeps its idx, so a renamed photo keeps its place in the list. Flushing first lets a
// path that is still queued be found.
bool MruDb::Rename(const std::u16string& oldPath, const std::u16string& newPath)
{
    return RunOnWriter(false, [&] {
        Flush();
        const int idx = FindIdx(oldPath);
        if (idx < 0)
            return false;
        try {
            // The table holds each path once.
            m_file.Exec("delete from mrutable where lower(path)=? and idx<>?;", { LowerAsciiPath(newPath), idx });
            m_file.Exec("update mrutable set path=? where idx=?", { newPath, idx });
            return true;
        } catch (const SqliteException&) {
            return false;
        }
    });
}

bool MruDb::Remove(const std::u16string& path)
{
    return RunOnWriter(false, [&] {
        Flush();
        Trim();
        return DeleteRow(path);
    });
}

void MruDb::RemoveList(const std::vector<std::u16string>& paths)
{
    RunOnWriter(false, [&] {
        Flush();
        Trim();
        for (const std::u16string& path : paths)
            DeleteRow(path);
        return true;
    });
}

bool MruDb::Contains(const std::u16string& path)
{
    return RunOnWriter(false, [&] {
        Flush();
        Trim();
        try {
            return m_file.Scalar("select count(*) from mrutable where lower(path)=?;", { LowerAsciiPath(path) }) >= 1;
        } catch (const SqliteException&) {
            return false;
        }
    });
}

void MruDb::Clear()
{
    RunOnWriter(false, [this] {
        // Without this flush, paths queued before the clear would be written afterwards and show
        // up again.
        Flush();
        try {
            m_file.Recreate(kMruTable.name);
        } catch (const SqliteException&) {
        }
        return true;
    });
}

// Counts stored rows only; paths still waiting are reported by QueuedCount.
int MruDb::Count()
{
    return RunOnWriter(0, [this] { return StoredCount(); });
}

size_t MruDb::QueuedCount() const
{
    std::lock_guard lock(m_lock);
    return m_queue.size();
}

// The lock is held while choosing work and released while doing it, so Enqueue does not wait for
// the disk. A stop request ends the loop only once no batch request or task is left, so waiting
// callers still get their answers.
void MruDb::WriterLoop()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_flushRequested || !m_tasks.empty() || m_stopRequested; });
        // A batch requested before a caller's task is written before that task runs.
        if (m_flushRequested) {
            // Cleared before the lock is released, so a request made during the write stays set
            // and causes another pass.
            m_flushRequested = false;
            lock.unlock();
            if (m_file.EnsureOpen() && Flush())
                Trim();
            lock.lock();
            continue;
        }
        if (!m_tasks.empty()) {
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        break;
    }
    lock.unlock();
    // Stopping: what is queued is written before the connection closes.
    if (m_file.EnsureOpen() && Flush())
        Trim();
    m_file.Close();
}

void MruDb::Close()
{
    if (m_writer.joinable()) {
        {
            std::lock_guard lock(m_lock);
            m_stopRequested = true;
        }
        m_wake.notify_one();
        m_writer.join();
        std::lock_guard lock(m_lock);
        // Resetting the flag lets a later call start a new writer. The lock ends with this block,
        // before QueuedCount takes it again.
        m_stopRequested = false;
    }
    // Paths queued without a writer ever running: the writer is gone, so this thread owns the file.
    if (QueuedCount() > 0 && m_file.EnsureOpen() && Flush())
        Trim();
    m_file.Close();
}

// Takes the whole queue in one swap and writes it without holding the lock. False means the batch
// went back to the queue; an empty queue counts as success.
bool MruDb::Flush()
{
    std::deque<std::u16string> batch;
    {
        std::lock_guard lock(m_lock);
        batch.swap(m_queue);
    }
    if (batch.empty())
        return true;
    if (!m_file.EnsureOpen()) {
        // Not written: back in front of anything queued meanwhile, in their order.
        std::lock_guard lock(m_lock);
        m_queue.insert(m_queue.begin(), batch.begin(), batch.end());
        return false;
    }
    bool inTransaction = false;
    try {
        // One transaction spares a commit per path. If it cannot begin, the loop still runs and
        // each statement commits by itself.
        m_file.Exec("begin immediate;");
        inTransaction = true;
    } catch (const SqliteException&) {
    }
    for (const std::u16string& path : batch) {
        if (path.empty())
            continue;
        try {
            // A path recorded again moves to the newest position, in its newest spelling: a
            // lowered path does not open on a case-sensitive file system. SQLite's lower() folds
            // ASCII letters only, as the lookups do.
            m_file.Exec("delete from mrutable where lower(path)=?;", { LowerAsciiPath(path) });
            m_file.Exec("insert into mrutable values ( NULL, ?);", { path });
        } catch (const SqliteException&) {
        }
    }
    if (inTransaction) {
        try {
            m_file.Exec("commit;");
        } catch (const SqliteException&) {
            try {
                m_file.Exec("rollback;");
            } catch (const SqliteException&) {
            }
            // A failed commit loses the whole batch, so it goes back in front in its old order and
            // newer paths stay newer.
            std::lock_guard lock(m_lock);
            m_queue.insert(m_queue.begin(), batch.begin(), batch.end());
            return false;
        }
    }
    return true;
}

void MruDb::Trim()
{
    try {
        if (StoredCount() <= kMaxRows)
            return;
        // The smallest idx among the newest 200.
        int oldestKept = -1;
        // Rows come newest first, so the last one read has the smallest idx to keep. With idx 1 to
        // 201 and a limit of 200 that is 2, and row 1 is deleted.
        m_file.ForEachRow("select * from mrutable order by idx desc limit ?;", { kMaxRows },
            [&](const SqliteQuery& row) { oldestKept = row.intField(0); });
        if (oldestKept < 0)
            return;
        m_file.Exec("delete from mrutable where idx<?", { oldestKept });
    } catch (const SqliteException&) {
    }
}

int MruDb::StoredCount()
{
    try {
        return m_file.Scalar("select count(*) from mrutable;");
    } catch (const SqliteException&) {
        return 0;
    }
}

// Returns -1 for an unknown path and for a failed query alike.
int MruDb::FindIdx(const std::u16string& path)
{
    try {
        int idx = -1;
        m_file.ForEachRow(
            "select * from mrutable where lower(path)=?;", { LowerAsciiPath(path) }, [&](const SqliteQuery& row) {
                if (idx < 0)
                    idx = row.intField(0);
            });
        return idx;
    } catch (const SqliteException&) {
        return -1;
    }
}

// Deleting a path that is not stored also returns true.
bool MruDb::DeleteRow(const std::u16string& path)
{
    try {
        m_file.Exec("delete from mrutable where lower(path)=?;", { LowerAsciiPath(path) });
        return true;
    } catch (const SqliteException&) {
        return false;
    }
}

} // namespace suite
