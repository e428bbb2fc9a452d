#pragma once

// The photo import: finds the supported photos of a source folder, copies them into a target
// folder (optionally one folder per date), asks before it replaces a file, keeps a result for
// every photo that was not copied, and hands every copy that succeeded to the cloud-drive
// backup. One engine per process; the import dialogs drive it on their thread, the backup's
// worker reads its queue and writes its backup results.

#include "importsend/dialogs/CImportExistFileDlg.h"
#include "importsend/engine/CBackUpImageCtrl.h"
#include "importsend/engine/ImportRecords.h"

#include "winuser.h"

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace viewer {

namespace importsend {

// Copies one photo and tells the copy listener.
class ImportFileCopier {
public:
    void SetListener(IShowProgressLocal* listener) { m_listener = listener; }
    IShowProgressLocal* Listener() const { return m_listener; }
    // 0 copied, 1 failed, 2 skipped (the name exists and `skip`), 3 cancelled. `i` is the
    // 0-based position among `count`.
    int CopyOne(const std::u16string& source, const std::u16string& target, int skip, int i, int count, int cancelled);
    void ReportOnly(const std::u16string& source, int i, int count);

private:
    // The copy of one file, replacing a file at the target: ERROR_SUCCESS or the error.
    static DWORD ShellCopy(const std::u16string& source, const std::u16string& target);
    static DWORD ShellCopyTo(const std::u16string& source, const std::u16string& target);

    IShowProgressLocal* m_listener { nullptr };
};

class CImportEngine {
public:
    // Date sources of the date folders.
    static constexpr int kDateExif = 0;
    static constexpr int kDateToday = 1;

    static CImportEngine& GetInstance();
    CImportEngine();
    ~CImportEngine();

    void SetSourceFolder(std::u16string folder) { m_source = std::move(folder); }
    void SetTargetFolder(std::u16string folder) { m_target = std::move(folder); }
    void SetSkipExisting(int skip) { m_skipExisting = skip; }
    void SetSubFolder(int on) { m_subFolder = on; }
    void SetDateSource(int source) { m_dateSource = source; }
    void SetSearchListener(IShowSearchItem* listener) { m_searchListener = listener; }
    void SetCopyListener(IShowProgressLocal* listener) { m_copier.SetListener(listener); }
    void SetBackupListener(IShowProgressStovia* listener) { m_backup.SetListener(listener); }
    // Owner of the overwrite questions; the engine asks them on this window's thread.
    void SetOwnerWindow(HWND owner);
    // The clock of the date folders (tests fix it).
    void SetClock(std::function<std::time_t()> clock) { m_clock = std::move(clock); }
    CBackUpImageCtrl& Backup() { return m_backup; }

    int Search();
    void CancelSearch() { m_searchCancel = 1; }
    int FileCount() const { return static_cast<int>(m_files.size()); }
    const std::vector<std::u16string>& Files() const { return m_files; }
    int Run();
    void CancelCopy();
    // Login (over the owner) and start of the backup; 1 when it runs.
    int StartBackup(HWND owner);
    void CancelBackup();

    int CopyResultCount() const;
    int BackupResultCount() const;
    void CollectCopyResults(int code, std::vector<ImportResult>& out) const;
    void CollectBackupResults(int code, std::vector<ImportResult>& out) const;

    // The backup worker's side. WaitBackupItem waits until an item is queued (true) or no more
    // will come or `stop` is set (false).
    int HasBackupWork() const;
    bool WaitBackupItem(const std::atomic<bool>& stop, BackupQueueItem& item);
    void WakeBackupWaiters();
    void RequeueForOverwrite(const std::u16string& source, const std::u16string& target);
    // Asked by the backup worker: 1 replace the file on the drive, 0 keep it. The question is
    // shown on the owner window's thread.
    int AskBackupOverwrite(const std::u16string& target);
    void SetBackupResult(const std::u16string& path, int code, int detail);
    int MergeCopyResults();
    void CloseBackupOverwriteDialog();
    std::vector<BackupQueueItem> QueuedItems() const;

    // The folder a photo goes into.
    std::u16string MakeDateFolderPath(const std::u16string& source) const;

private:
    void ScanFolder(const std::u16string& folder);
    int AskOverwrite(const std::u16string& source, const std::u16string& target);
    void RecordCopyResult(int result, const std::u16string& source, const std::u16string& target, int error);
    static void SetImportResult(
        std::vector<ImportResult>& list, const std::u16string& path, int code, int detail);
    int AskBackupOverwriteHere(const std::u16string& target);
    static LRESULT CALLBACK RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<int> m_searchCancel { 1 };
    IShowSearchItem* m_searchListener { nullptr };
    ImportFileCopier m_copier;
    std::vector<std::u16string> m_files;
    std::deque<BackupQueueItem> m_queue;
    std::atomic<int> m_copyFinished { 1 };
    std::vector<ImportResult> m_backupResults;
    std::vector<ImportResult> m_copyResults;
    std::u16string m_target;
    int m_skipExisting { 0 };
    mutable std::mutex m_lock; // the queue and the backup results
    std::condition_variable m_queueChanged;
    std::u16string m_source;
    int m_subFolder { 0 };
    int m_dateSource { 0 };
    std::atomic<int> m_copyCancel { 1 };
    CImportExistFileDlg m_backupQuestion;
    CImportExistFileDlg m_copyQuestion;
    HWND m_owner { nullptr };
    HWND m_relay { nullptr }; // on the owner's thread: the worker's questions go through it
    std::function<std::time_t()> m_clock;
    CBackUpImageCtrl m_backup { *this }; // last: its worker uses the members above
};

} // namespace importsend

} // namespace viewer
