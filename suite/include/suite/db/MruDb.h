#pragma once

// "zpmru_01.db": the recently used photo paths, one row for paths that differ only in the case
// of ASCII letters (the newest spelling), newest with the largest idx. Recording a path only queues it; one writer thread owns the connection
// and does every statement: it writes the queue in batches once more than 50 paths wait, and
// runs the other operations for their callers, who wait for the answer. Close stops the writer
// cooperatively after it has written what is queued.
//
// Every operation, Close included, is called from the owner's thread (the UI thread).

#include "suite/db/LocalDbFile.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace suite {

class MruDb {
public:
    static constexpr size_t kFlushThreshold = 50;
    static constexpr int kMaxRows = 200;

    MruDb();
    ~MruDb();
    MruDb(const MruDb&) = delete;
    MruDb& operator=(const MruDb&) = delete;

    bool Init() { return true; }
    // Starts the writer and opens the file; false when either fails.
    bool Open();
    // Queues the path; above 50 queued paths wakes the writer. False when the writer cannot
    // start (the path stays queued).
    bool Enqueue(const std::u16string& path);
    // Writes the queue first. At most 200 paths, newest first; rows of missing files are kept
    // and marked.
    std::vector<StoredPath> GetList();
    bool Rename(const std::u16string& oldPath, const std::u16string& newPath);
    bool Remove(const std::u16string& path);
    void RemoveList(const std::vector<std::u16string>& paths);
    bool Contains(const std::u16string& path);
    void Clear();
    // Rows in the table now, without writing the queue first; 0 on error.
    int Count();
    size_t QueuedCount() const;
    // Stops the writer after it has written the queue, and closes the file. Paths that cannot
    // be written because the file cannot be opened stay queued for the next open.
    void Close();

private:
    bool StartWriter();
    // Runs work on the writer (started when needed) and waits for its result; fallback when
    // the writer cannot start.
    template <typename Result, typename Work> Result RunOnWriter(Result fallback, Work work);
    void WriterLoop();

    // Writer thread only (or the closing thread once the writer has ended).
    bool Flush();
    void Trim();
    int StoredCount();
    int FindIdx(const std::u16string& path);
    bool DeleteRow(const std::u16string& path);

    LocalDbFile m_file;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::u16string> m_queue;
    std::deque<std::function<void()>> m_tasks;
    bool m_flushRequested { false };
    bool m_stopRequested { false };
    std::thread m_writer;
};

} // namespace suite
