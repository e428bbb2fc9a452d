#pragma once

// Uploads the photos of an import into the backup folder of the cloud drive while the copy
// runs: a worker thread takes the copies the engine queues and sends them up one at a time;
// results go into the engine's backup results and progress to the listener.

#include "importsend/engine/IBackupDrive.h"
#include "importsend/engine/ImportRecords.h"

#include "winuser.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace viewer {

namespace importsend {

class CImportEngine;

// Why an upload could not be started: the detail of its result.
enum BackupDetail : int {
    kDetailSpaceUnknown = 1,
    kDetailFileUnreadable = 2,
    kDetailFolderRefused = 3,
    kDetailRefused = 5,
    kDetailNoRoom = 6,
};

class CBackUpImageCtrl {
public:
    using DriveFactory = BackupDriveFactory;

    explicit CBackUpImageCtrl(CImportEngine& engine);
    ~CBackUpImageCtrl();
    CBackUpImageCtrl(const CBackUpImageCtrl&) = delete;
    CBackUpImageCtrl& operator=(const CBackUpImageCtrl&) = delete;

    // The drive this controller's backups use; the default is the installed one.
    void SetDriveFactory(DriveFactory factory);
    // Whether a backup can be had at all.
    bool HasDrive() const;

    void Reset();
    void SetTotal(int total) { m_total = total; }
    // Signs the drive session in and starts the worker: 1 when it runs. Tells the user why
    // when the drive cannot be reached or refused the login.
    int Start(const std::u16string& userId, const std::u16string& cookie);
    void SetListener(IShowProgressStovia* listener);
    // Stops the worker, ends an upload in flight, and returns when the worker has ended.
    // Messages of the calling thread are handled meanwhile (the worker may be asking it).
    void StopAndWait();
    bool Stopping() const { return m_stop; }
    bool IsRunning() const { return m_worker.joinable() && !m_finished; }

    // A photo of the import that will not go up (its copy did not succeed): it counts as done.
    void CountNotQueued(const std::u16string& source);
    void SetOverwriteAll(int answer) { m_overwriteAll = answer; }

    // The folder on the drive ("/<name>"); empty when the configured name is not one safe name.
    static std::u16string BackupFolder();

private:
    void WorkerLoop();
    void UploadOne(const BackupQueueItem& item);
    void OnTransferEnd(const std::u16string& target, const std::u16string& source, BackupUpload result, int detail);
    void Report(const std::u16string& source);
    void Finish();

    CImportEngine& m_engine;
    DriveFactory m_factory;
    std::unique_ptr<IBackupDrive> m_drive;
    std::thread m_worker;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_finished { true };
    std::mutex m_finishLock;
    std::condition_variable m_finishedSignal;
    std::mutex m_listenerLock;
    IShowProgressStovia* m_listener { nullptr };
    std::atomic<int> m_total { 0 };
    std::atomic<int> m_done { 0 };
    std::atomic<int> m_overwriteAll { 0 };
    bool m_folderReady { false };
};

} // namespace importsend

} // namespace viewer
