#pragma once

// Uploads queued transfer items to the cloud drive on a worker thread of its own, one item per
// StartTransfer, keeps file and byte counters for the whole batch, measures the rate and
// estimates the time, and tells its listener when each item ended. Folders are made through
// the owner's session; file data goes through a session of the manager's own, logged in as the
// owner's.

#include "webdav/session/CSockMgr.h"
#include "webdav/tree/CTransItem.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace webdav {

// How an item ended, for the listener.
constexpr int32_t kEndDone = 0;
constexpr int32_t kEndSkipped = 1;
constexpr int32_t kEndCancelled = 2;
constexpr int32_t kEndFailed = -1;

// Results of an item beyond the session's own (TransferResult).
constexpr int32_t kTransferCancelAll = 12;
constexpr int32_t kTransferSkipped = 13;
constexpr int32_t kTransferRelogin = 20;
constexpr int32_t kTransferSourceMissing = 21;
constexpr int32_t kTransferClosing = 22;

// Item states.
constexpr int32_t kItemRunning = 1;
constexpr int32_t kItemDone = 2;
constexpr int32_t kItemFailed = 4;

class IFileTransListener {
public:
    virtual ~IFileTransListener() = default;
    // On the worker: the item's source path (its original name when cancelled) and how it ended.
    virtual void OnTransferEnd(const std::u16string& path, int32_t code) = 0;
    // On the worker, after each chunk the drive took: the file's source path, its size and the
    // bytes sent so far.
    virtual void OnTransferProgress(const std::u16string& path, int64_t total, int64_t sent)
    {
        (void)path, (void)total, (void)sent;
    }
};

struct FileTransStats {
    int32_t totalFiles { 0 };
    int32_t succeededFiles { 0 };
    int32_t failedFiles { 0 };
    int64_t totalBytes { 0 };
    int64_t transferredBytes { 0 };
    int64_t skippedBytes { 0 };
    int64_t movedBytes { 0 };
    int64_t rate { 0 }; // bytes per second over the last samples
    uint32_t elapsedMs { 0 };
    uint32_t estimateSec { 0 }; // elapsed plus remaining
};

class CFileTransMgr : public CFileTransCallback {
public:
    // Manager states.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kRunning = 1;
    static constexpr int32_t kCancelling = 2;

    CFileTransMgr() = default;
    ~CFileTransMgr() override;
    CFileTransMgr(const CFileTransMgr&) = delete;
    CFileTransMgr& operator=(const CFileTransMgr&) = delete;

    // `main` (not owned) makes folders and is the login the file session copies; `listener` may
    // be null. Starts the worker and the statistics thread.
    void Init(CSockMgr* main, IFileTransListener* listener);
    // Takes the item (and its subtree); its key, from 1 on.
    int32_t AddItem(std::unique_ptr<CTransItem> item);
    // Transfers the item of `key` on the worker. The owner waits until IsBusy() is false before
    // it starts the next one; after a cancel it sets the state back with ResetState.
    void StartTransfer(int32_t key);
    // A start is pending or an item is in flight (a cancel shows in State() before the item ends).
    bool IsBusy() const;
    // Ends the item in flight at its next chunk and refuses what follows until ResetState.
    void Cancel();
    void ResetState();
    int32_t State() const { return m_state; }
    // Stops the threads (the item in flight is cancelled) and drops the queue.
    void CloseFTM();

    FileTransStats Stats() const;
    // The conflict choices that apply to every existing file or folder (0: the item's own).
    void SetStoredChoices(int32_t files, int32_t folders);

    void OnProgress(CTransItem* item, int64_t bytes, uint32_t milliseconds) override;
    void OnSessionClosed(int32_t sockType) override;

    // Rate samples: one every kSampleMs, the rate spanning the last kSamples.
    static constexpr int kSamples = 20;
    static constexpr int kSampleMs = 200;

private:
    void Work();
    void Measure();
    int32_t UploadItem(CTransItem* item);
    int32_t CreateRemoteFolder(CTransItem* item);
    int32_t ResolveConflict(CTransItem* item, int32_t serverCode);
    int32_t UploadOneFile(CTransItem* item);
    void Completed(CTransItem* item, int32_t result);

    CSockMgr* m_main { nullptr };
    std::unique_ptr<CSockMgr> m_file;
    IFileTransListener* m_listener { nullptr };

    mutable std::mutex m_lock; // queue, wake-ups and counters
    std::condition_variable m_wake;
    std::map<int32_t, std::unique_ptr<CTransItem>> m_queue;
    int32_t m_lastKey { 0 };
    int32_t m_currentKey { 0 };
    bool m_startPending { false };
    bool m_measuring { false };
    bool m_quit { false };
    CTransItem* m_current { nullptr };
    std::atomic<int32_t> m_state { kIdle };
    int32_t m_fileChoice { 0 };
    int32_t m_folderChoice { 0 };

    FileTransStats m_stats;
    uint32_t m_sampleMs[kSamples] {};
    int64_t m_sampleBytes[kSamples] {};
    int m_sampleIndex { -1 };

    std::thread m_worker;
    std::thread m_measurer;
};

} // namespace webdav
