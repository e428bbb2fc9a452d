/*
 * Runs uploads on two threads: a worker that takes one started item at a time and walks its
 * subtree depth first, and a sampler that turns the byte counters into a rate and an estimate. A
 * start hands its key over through m_currentKey and m_wake; each finished item goes through
 * Completed, which updates the counters and then tells the listener. m_lock guards the queue, the
 * flags and the counters and is released before network and listener calls. Init has to come
 * before a start, and CloseFTM joins both threads before it drops the file session.
 */
#include "webdav/session/CFileTransMgr.h"

#include "webdav/records/FileSize.h"
#include "webdav/util/TextRoutines.h"

#include <chrono>
#include <filesystem>

namespace webdav {

namespace {

// Reply codes with which the drive says the folder is there already.
bool FolderExists(int32_t serverCode)
{
    // Code 15 is in both sets: for a folder it counts as already there, for a file as skipped.
    // Which function is asked depends on the kind of item.
    return serverCode == 6 || serverCode == 8 || serverCode == 15;
}

// Reply codes with which the drive turns a file down that the user would rather skip.
bool SkippedByServer(int32_t serverCode)
{
    return serverCode == 7 || serverCode == 9 || serverCode == 15;
}

constexpr int32_t kChoiceCancelAll = 1;
constexpr int32_t kChoiceOverwrite = 2;
constexpr int32_t kChoiceSkip = 3;
constexpr int32_t kServerCodeFolder = 6;
constexpr int32_t kItemErrorDiskFull = 4;

// Backslashes become slashes so that the path also splits into folders where a backslash is an
// ordinary character. With the error_code overload a failed check gives false instead of throwing,
// so a source that can't be examined ends as kTransferSourceMissing.
bool SourceExists(const std::u16string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(Utf16ToUtf8(ReplaceAll(path, u"\\", u"/"))), error);
}

} // namespace

CFileTransMgr::~CFileTransMgr()
{
    CloseFTM();
}

// A repeated call keeps the file session and the threads that still run. After CloseFTM it builds
// them anew, with keys starting from 1 again.
void CFileTransMgr::Init(CSockMgr* main, IFileTransListener* listener)
{
    m_main = main;
    m_listener = listener;
    {
        std::lock_guard lock(m_lock);
        m_lastKey = 0;
        // Has to be cleared before the threads start below, since both return as soon as they see
        // it set.
        m_quit = false;
    }
    if (!m_file) {
        m_file = std::make_unique<CSockMgr>();
        m_file->Init(kSockFile);
    }
    m_file->SetTransCallback(this, 1);
    if (m_main)
        m_main->SetTransCallback(this, 1);
    if (!m_worker.joinable())
        m_worker = std::thread([this] { Work(); });
    if (!m_measurer.joinable())
        m_measurer = std::thread([this] { Measure(); });
}

// The item must not be null. Its files and bytes join the batch totals now, not when it starts, so
// the estimate covers what is still queued. Items stay in the queue after they end, until
// CloseFTM, which keeps m_current valid while the worker uses it.
int32_t CFileTransMgr::AddItem(std::unique_ptr<CTransItem> item)
{
    std::lock_guard lock(m_lock);
    const int32_t key = ++m_lastKey;
    item->key = key;
    m_stats.totalFiles += item->isFolder() ? item->fileCount : 1;
    m_stats.totalBytes = AddSizes(m_stats.totalBytes, item->size);
    m_queue[key] = std::move(item);
    return key;
}

void CFileTransMgr::StartTransfer(int32_t key)
{
    {
        std::lock_guard lock(m_lock);
        // There is a single slot for the key: a second start before the worker takes the first
        // would replace it, hence the wait for IsBusy() between starts.
        m_currentKey = key;
        m_startPending = true;
        m_measuring = true;
        m_state = kRunning;
    }
    // Worker and sampler wait on the same condition. Waking just one could pick the sampler, which
    // goes back to sleep, and the start would be missed.
    m_wake.notify_all();
}

bool CFileTransMgr::IsBusy() const
{
    std::lock_guard lock(m_lock);
    return m_startPending || m_current;
}

void CFileTransMgr::Cancel()
{
    std::lock_guard lock(m_lock);
    // m_current is the queued item, possibly a folder. Its children that have not begun are
    // stopped by the kCancelling check in UploadItem.
    if (m_current)
        m_current->state = kItemCancelled;
    m_state = kCancelling;
}

void CFileTransMgr::ResetState()
{
    int32_t cancelling = kCancelling;
    // Changes the state only if it is kCancelling, so a call during a normal run leaves kRunning
    // alone.
    m_state.compare_exchange_strong(cancelling, kIdle);
}

void CFileTransMgr::SetStoredChoices(int32_t files, int32_t folders)
{
    std::lock_guard lock(m_lock);
    m_fileChoice = files;
    m_folderChoice = folders;
}

// Must not be called from a listener method on the worker, which would then join itself. m_main is
// kept afterwards and used again when the destructor repeats the close, so the main session has to
// outlive the manager.
void CFileTransMgr::CloseFTM()
{
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
    }
    // Takes m_lock itself, so it runs after the block above has released it.
    Cancel();
    m_wake.notify_all();
    // The item in flight stops at its next chunk; nothing is killed.
    if (m_worker.joinable())
        m_worker.join();
    if (m_measurer.joinable())
        m_measurer.join();
    // Only after the joins, because the worker uses m_file without a lock.
    if (m_file) {
        m_file->CloseConnection();
        m_file.reset();
    }
    if (m_main)
        m_main->SetTransCallback(nullptr, 1);
    std::lock_guard lock(m_lock);
    m_lastKey = 0;
    m_queue.clear();
}

FileTransStats CFileTransMgr::Stats() const
{
    std::lock_guard lock(m_lock);
    return m_stats;
}

void CFileTransMgr::OnProgress(CTransItem* item, int64_t bytes, uint32_t)
{
    {
        std::lock_guard lock(m_lock);
        // A cancelled item repeats its last chunk; those bytes did not move again.
        if (m_quit || !item || item->state == kItemCancelled)
            return;
        // movedBytes feeds the rate and is not lowered when a file fails; transferredBytes feeds
        // the remaining size, and Completed takes a failed file's bytes out of it again.
        m_stats.movedBytes = AddSizes(m_stats.movedBytes, bytes);
        if (item->failedBytes == 0)
            m_stats.transferredBytes = AddSizes(m_stats.transferredBytes, bytes);
    }
    // Unlocked: the listener may ask the manager how it stands.
    if (m_listener)
        m_listener->OnTransferProgress(item->sourcePath, item->size, item->bytesDone);
}

void CFileTransMgr::OnSessionClosed(int32_t sockType)
{
    // The next file logs in again.
    if (sockType == kSockFile && m_file)
        m_file->SetConnectState(kStateDisconnected);
}

void CFileTransMgr::Work()
{
    for (;;) {
        CTransItem* item = nullptr;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait(lock, [this] { return m_quit || m_startPending; });
            if (m_quit)
                return;
            // Cleared under the same lock that sets m_current, so IsBusy() shows no gap between
            // the two. A cancel that came in before this point stays in force, and UploadItem then
            // refuses the item. An unknown key ends the round without telling the listener.
            m_startPending = false;
            if (m_state != kCancelling)
                m_state = kRunning;
            auto found = m_queue.find(m_currentKey);
            if (found != m_queue.end())
                item = m_current = found->second.get();
        }
        if (item)
            UploadItem(item);
        std::lock_guard lock(m_lock);
        m_current = nullptr;
        if (m_state != kCancelling)
            m_state = kIdle;
    }
}

void CFileTransMgr::Measure()
{
    auto last = std::chrono::steady_clock::now();
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait_for(lock, std::chrono::milliseconds(kSampleMs), [this] { return m_quit; });
        if (m_quit)
            return;
        const auto now = std::chrono::steady_clock::now();
        // The time that really passed, since a wait may last longer than kSampleMs. Ticks before
        // the first start move `last` on without being counted.
        const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        last = now;
        if (!m_measuring)
            continue;
        m_stats.elapsedMs += static_cast<uint32_t>(passed);
        // A ring: the slot about to be overwritten holds the sample from 20 ticks ago, about 4000
        // ms, or zeros until the ring has filled. With 8,000,000 bytes moved over 4000 ms the rate
        // is 8,000,000 * 1000 / 4000 = 2,000,000 bytes per second.
        m_sampleIndex = (m_sampleIndex + 1) % kSamples;
        const uint32_t oldMs = m_sampleMs[m_sampleIndex];
        const int64_t oldBytes = m_sampleBytes[m_sampleIndex];
        if (m_stats.movedBytes == oldBytes)
            m_stats.rate = 0;
        else if (m_stats.elapsedMs != oldMs)
            m_stats.rate = (m_stats.movedBytes - oldBytes) * 1000 / static_cast<int64_t>(m_stats.elapsedMs - oldMs);
        m_sampleMs[m_sampleIndex] = m_stats.elapsedMs;
        m_sampleBytes[m_sampleIndex] = m_stats.movedBytes;
        const int64_t remaining = m_stats.totalBytes - m_stats.skippedBytes - m_stats.transferredBytes;
        // With 6,000,000 bytes left at 2,000,000 per second this gives 3000 ms; after 4000 ms
        // elapsed the estimate is 7 s. At rate 0 the division is avoided and the estimate is just
        // the elapsed time.
        const int64_t remainingMs = remaining > 0 && m_stats.rate > 0 ? remaining * 1000 / m_stats.rate : 0;
        m_stats.estimateSec = static_cast<uint32_t>((m_stats.elapsedMs + remainingMs) / 1000);
    }
}

// Calls itself for each child of a folder. A kTransferClosing result skips Completed, so the
// listener hears nothing of that item; the other ways out report it once.
int32_t CFileTransMgr::UploadItem(CTransItem* item)
{
    {
        std::lock_guard lock(m_lock);
        if (m_quit)
            return kTransferClosing;
    }
    if (!item->IsTransferable() || m_state == kCancelling) {
        item->state = kItemCancelled;
        Completed(item, kTransferSharedCancelled);
        return kTransferSharedCancelled;
    }
    item->state = kItemRunning;
    int32_t result = kTransferDone;
    if (!SourceExists(item->sourcePath)) {
        result = kTransferSourceMissing;
    } else if (item->isFolder()) {
        result = CreateRemoteFolder(item);
        if (result == kTransferDone) {
            // 1 while the children run, 2 when each of them returned kTransferDone, 3 or 4
            // otherwise, as set by the last child that did not. A subfolder that was made returns
            // kTransferDone whatever became of its files.
            item->folderOutcome = 1;
            auto children = [&](std::vector<std::unique_ptr<CTransItem>>& list) {
                for (auto& child : list) {
                    const int32_t r = UploadItem(child.get());
                    {
                        std::lock_guard lock(m_lock);
                        if (m_quit)
                            return false;
                    }
                    if (r != kTransferDone)
                        item->folderOutcome = child->state == kItemCancelled ? 3 : 4;
                }
                return true;
            };
            if (!children(item->folders) || !children(item->files))
                return kTransferClosing;
            if (item->folderOutcome == 3 || item->folderOutcome == 4)
                item->MarkFailed();
            else
                item->folderOutcome = 2;
            item->state = kItemDone;
            Completed(item, kTransferDone);
            return kTransferDone;
        }
    } else {
        result = UploadOneFile(item);
    }
    if (result == kTransferDone) {
        item->state = kItemDone;
        Completed(item, kTransferDone);
        return kTransferDone;
    }
    if (result == kTransferCancelAll)
        Cancel();
    if (result == kTransferSharedCancelled || result == kTransferCancelAll || result == kTransferSkipped
        || result == kTransferCancelled)
        item->state = kItemCancelled;
    else
        item->state = kItemFailed;
    if (result == kTransferDiskFull)
        item->errorCode = kItemErrorDiskFull;
    Completed(item, result);
    return result;
}

int32_t CFileTransMgr::CreateRemoteFolder(CTransItem* item)
{
    if (!m_main)
        return kTransferUnexpected;
    int32_t serverCode = -1;
    const int32_t result = m_main->CreateFolder(item, 0, serverCode);
    if (result != kTransferRefused)
        return result;
    // The drive answered but refused: only the codes for an existing folder lead to a conflict
    // choice, the others fail the item.
    if (!FolderExists(serverCode))
        return kTransferRefused;
    return ResolveConflict(item, serverCode);
}

int32_t CFileTransMgr::ResolveConflict(CTransItem* item, int32_t serverCode)
{
    int32_t choice;
    {
        std::lock_guard lock(m_lock);
        // Code 6 asks the folder choice, 8 and 15 the file choice. A stored choice wins over the
        // item's own: with 0 stored and 3 on the item, the folder is skipped.
        choice = serverCode == kServerCodeFolder ? m_folderChoice : m_fileChoice;
    }
    if (choice == 0)
        choice = item->choice;
    switch (choice) {
    case kChoiceCancelAll: return kTransferCancelAll;
    case kChoiceSkip: return kTransferSkipped;
    case kChoiceOverwrite:
        item->SetChoice(kChoiceOverwrite);
        m_main->ChangeProtectMode(item, 0);
        // The existing folder is used as it is, so the caller goes on with the children.
        return kTransferDone;
    default: {
        // No choice (renaming has no source of a new name here): the item fails.
        std::lock_guard lock(m_lock);
        m_fileChoice = m_folderChoice = 0;
        return kTransferUnexpected;
    }
    }
}

int32_t CFileTransMgr::UploadOneFile(CTransItem* item)
{
    if (!m_main || !m_file)
        return kTransferRelogin;
    // The file session belongs to the main session's user; another user's login is dropped,
    // and the next file logs in again.
    if (m_file->GetConnectState() == kStateConnected && m_file->userId() != m_main->userId())
        m_file->DisconnectCMS(2);
    if (m_file->GetConnectState() != kStateConnected
        && m_file->LoginToServer(m_main->serverAddress(), m_main->serverPort(), m_main->userId(), m_main->cookie()) != 0)
        return kTransferRelogin;
    int32_t serverCode = -1;
    const int32_t overwrite = item->choice == kChoiceOverwrite ? 1 : 0;
    const int32_t result = item->shareDescriptor.empty() ? m_file->UploadFile(item, overwrite, serverCode)
                                                         : m_file->UploadShareFile(item, overwrite, serverCode);
    if (result == kTransferRefused && SkippedByServer(serverCode))
        return kTransferSkipped;
    return result;
}

void CFileTransMgr::Completed(CTransItem* item, int32_t result)
{
    std::u16string path;
    int32_t code;
    {
        std::lock_guard lock(m_lock);
        if (item->isFolder()) {
            if (!item->parent()) {
                // A top folder books the files that never got their own result: with fileCount 10,
                // completed 2 and succeeded 5 it adds 3. A subfolder leaves this to its top
                // folder, so nothing is counted twice.
                m_stats.failedFiles += item->fileCount - item->completed - item->succeeded;
                m_stats.skippedBytes = AddSizes(
                    m_stats.skippedBytes, SubtractSizes(SubtractSizes(item->size, item->failedBytes), item->bytesDone));
            }
            if (result != kTransferDone)
                item->MarkCompleted();
        } else if (result != kTransferDone) {
            ++m_stats.failedFiles;
            m_stats.transferredBytes = SubtractSizes(m_stats.transferredBytes, item->bytesDone);
            m_stats.skippedBytes = AddSizes(m_stats.skippedBytes, item->size);
            item->MarkCompleted();
        } else {
            ++m_stats.succeededFiles;
            // Starts at the file itself and climbs to the top folder, whose sum above relies on
            // this count.
            for (CTransItem* p = item; p; p = p->parent())
                ++p->succeeded;
        }
        if (result == kTransferDone)
            code = kEndDone;
        else if (result == kTransferSkipped)
            code = kEndSkipped;
        else if (result == kTransferSharedCancelled || result == kTransferCancelled || result == kTransferCancelAll)
            code = kEndCancelled;
        else
            code = kEndFailed;
        path = code == kEndCancelled ? item->originalName : item->sourcePath;
    }
    // Called without m_lock, so the listener may call Stats(). IsBusy() is still true here, since
    // the worker clears m_current only after UploadItem returns; waiting for it inside the
    // listener would not end.
    if (m_listener)
        m_listener->OnTransferEnd(path, code);
}

} // namespace webdav
