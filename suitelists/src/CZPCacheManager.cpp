/*
 * Keeps the thumbnails and full bitmaps of the current folder ready around what is on view.
 * Callers hand ranges to m_scheduler; one worker thread takes them and walks the queues, visible
 * items in pass 0 and their surroundings in pass 1, with helper threads joining in for the two
 * thumbnail queues. LoadItem tries the stored thumbnail records first, then decodes through a
 * loader and gives the result to m_maker. The worker and its callers share the bitmap map, the
 * index and the folder record under m_lock. SetCacheFolder writes the index path without that
 * lock, so it belongs before StartThread.
 */
#include "suitelists/CZPCacheManager.h"

#include "CacheContent.h"

#include "common/files/AppFolders.h"
#include "suitelists/BitmapLoaders.h"
#include "content/processing/CLTImageProcessor.h"
#include "common/files/CZPFileUtil.h"
#include "suitelists/ContentPath.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/HelperThreads.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "common/sync/CZPLock.h"
#include "content/bitmap/IZPBitmap.h"
#include "content/folders/PidlUtil.h"
#include "content/thumbcache/ThumbCacheRecords.h"
#include "content/bitmap/ZPImageEvents.h"
#include "fileapi.h"
#include "winstring.h"
#include "wintime.h"
#include "winuser.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>
#include <vector>

#include <omp.h>

using namespace common;

using namespace content;

namespace suitelists {

using namespace cache;

namespace {

constexpr COLORREF kThumbBackground = 0xFFFFFF;
constexpr int kArchiveEffectValue = 900;

BitmapPtr NewBitmap()
{
    return std::make_shared<CZPLeadBitmap>();
}

// What the decode-progress callback sees: whether the manager wants the decode stopped.
struct DecodeRecord {
    CZPCacheManager* manager;
    std::function<bool()> interrupted;
};

// Answers 0 to stop the decode and 1 to go on; a call without user data goes on.
int DecodeProgress(IFileReadCBData* rows)
{
    auto* record = rows ? static_cast<DecodeRecord*>(rows->GetUserData()) : nullptr;
    return record && record->interrupted() ? 0 : 1;
}

} // namespace

CZPCacheManager::CZPCacheManager()
    : CZPCacheManager(Options {})
{
}

// The maker gets a callback rather than a folder, so it asks for the current one each time and
// follows a folder switch by itself.
CZPCacheManager::CZPCacheManager(Options options)
    : m_maker(m_lock, [this] { return m_scheduler.CurrentFolder(); })
    , m_options(options)
{
    ThumbCacheIndexInit(m_index);
    // LoadFolderPreview makes previews just for folders whose small icon index is in this list.
    m_previewIcons = { GetFolderIconIndex(), -2, -2, 1 };
    // The factory is a member so that it can be replaced. The namespace must be spelled out, since
    // a plain MakeLoader here would find the member function, which calls this factory.
    m_loaderFactory
        = [](IZPContentBase* content, const std::u16string& password) { return suitelists::MakeLoader(content, password); };
}

CZPCacheManager::~CZPCacheManager()
{
    Shutdown();
}

// On failure m_indexPath keeps its earlier value. While it is empty, PrepareRecord and
// SwitchFolder open no index and thumbnails are made without stored records. A user folder
// "C:\Data" with the name "Cache" becomes "C:\Data/Cache", and the index name is added to that.
bool CZPCacheManager::SetCacheFolder(LPCWSTR name)
{
    std::u16string folder = GetUserDataFolder();
    if (folder.empty())
        return false;
    if (folder.back() != u'/' && folder.back() != u'\\')
        folder += u'/';
    folder += name ? name : u"";
    if (!CZPFileUtil::IsDirectoryPath(folder.c_str()) && !CZPFileUtil::CreateDirectoryRecursive(folder.c_str()))
        return false;
    // Tested again after creating, so the index path is set just for a directory that is really
    // there.
    if (!CZPFileUtil::IsDirectoryPath(folder.c_str()))
        return false;
    m_indexPath = folder + u"/" + kThumbCacheIndexName;
    return true;
}

// One thumbnail list shared by the worker and the helpers: each takes the next item when it is
// free (no fixed shares, so a slow photo holds up nobody), and two items of one folder index
// never run at once (a small thumbnail's second round waits for its first).
struct CZPCacheManager::HandOut {
    struct Work {
        int index;
        // 1 asks for the picture's embedded thumbnail first, 0 for a decoded one that goes into
        // the records.
        int stamp;
        int extra;
        // 1 if the item was on view when the list was built; LoadItem passes it on to
        // MakeAndStore.
        int visible;
    };
    std::vector<Work> work;
    // One flag per folder index, not per list item: two items with the same index share a flag,
    // which is what keeps them apart.
    std::unique_ptr<std::atomic<uint8_t>[]> busy;
    int queue { 0 };
    int pass { 0 };
    // The record and folder pointers are borrowed; RunQueueParallel holds its FolderRef until the
    // run is over.
    ThumbCacheFolder* record { nullptr };
    CZPFolder* folder { nullptr };
};

// Does nothing once Shutdown has run or when the scheduler refuses to start. The helpers are made
// before the worker, because the worker reads m_helpers without a lock.
void CZPCacheManager::StartThread()
{
    if (m_shutDown || !m_scheduler.Start())
        return;
    StartHelpers();
    m_thread = std::thread([this] { WorkerThread(); });
}

void CZPCacheManager::StartHelpers()
{
    // OMP_NUM_THREADS (or omp_set_num_threads) still sets how many cores thumbnails use.
    const int threads = std::max(1, omp_get_max_threads());
    // The worker takes items too, so it counts as one of the threads: 8 threads mean 7 helpers,
    // and 1 means none. The lower bound of 1 keeps the subtraction from going below zero and
    // wrapping when made unsigned.
    m_helpers = std::make_unique<HelperThreads>(static_cast<unsigned>(threads - 1));
}

void CZPCacheManager::StopHelpers()
{
    m_helpers.reset();
}

// The worker and the helpers take the list's items one at a time; it returns once every item
// taken has finished, so nothing of the list is used after it is gone.
void CZPCacheManager::RunHandOutTogether(HandOut& job)
{
    // The test comes before each item, so after an interruption the rest of the list runs through
    // quickly without loading anything.
    const auto run = [this, &job](size_t at) {
        if (Interrupted(job.queue))
            return;
        const HandOut::Work& item = job.work[at];
        std::atomic<uint8_t>& busy = job.busy[static_cast<size_t>(item.index)];
        // exchange returns the old value: 0 means this thread now owns the index, 1 means another
        // one has it. After waking the loop tries again, since another waiting thread may have
        // been quicker.
        while (busy.exchange(1, std::memory_order_acquire))
            busy.wait(1, std::memory_order_relaxed);
        LoadItem(job.pass, job.record, job.folder, item.index, job.queue, item.stamp, item.extra, item.visible);
        // The release store pairs with the acquire above, so the next thread on this index sees
        // the thumbnail just set and can skip its own work.
        busy.store(0, std::memory_order_release);
        busy.notify_all();
    };
    if (m_helpers) {
        m_helpers->ForEach(job.work.size(), run, 1);
        return;
    }
    // Without helpers the calling thread works through the list in order.
    for (size_t at = 0; at < job.work.size(); ++at)
        run(at);
}

void CZPCacheManager::StopThread()
{
    if (!m_scheduler.Stop())
        return;
    // The worker tests the stop flag before every item and its decodes stop on it, so the
    // wait is short; it is never abandoned, since the worker uses this object.
    if (m_thread.joinable())
        m_thread.join();
    // The helpers go after the join, because until then the worker may still be handing them
    // items.
    StopHelpers();
}

// Can be called more than once: later calls, including the destructor's, return at the first test.
// The order matters: thread, folder record, index, then what is held in memory.
void CZPCacheManager::Shutdown()
{
    if (m_shutDown)
        return;
    // Must come before m_lock is taken. The worker takes that lock while loading, so joining it
    // with the lock held could wait forever.
    StopThread();
    m_shutDown = true;
    m_scheduler.Close();
    CZPLock lock(&m_lock);
    if (m_recordLoaded && m_record) {
        FILETIME now {};
        GetSystemTimeAsFileTime(&now);
        // The use time is set before saving so that it is written with the record.
        m_record->SetUseTime(now.dwLowDateTime, now.dwHighDateTime);
        m_record->Save();
        m_recordLoaded = false;
    }
    // The record was obtained from m_index, so the pointer is dropped before the index is freed.
    m_record = nullptr;
    if (m_indexOpen) {
        // The limit itself is still allowed: with a limit of 100, a total of 100 is saved and 101
        // is wiped. EvictOldest instead trims to the limit and then saves.
        const bool wipe = m_options.overLimit == Options::OverLimit::WipeAll
            && ThumbCacheIndexGetTotalBytes(m_index) > m_options.sizeLimit;
        if (wipe) {
            ThumbCacheIndexWipe(m_index);
        } else {
            if (m_options.overLimit == Options::OverLimit::EvictOldest)
                ThumbCacheIndexTrim(m_index, m_options.sizeLimit);
            ThumbCacheIndexSave(m_index);
        }
        m_indexOpen = false;
    }
    ThumbCacheIndexFree(m_index);
    m_bitmaps.clear();
    m_mailbox.Clear();
    m_scheduler.ReleaseFolders();
}

// True needs at least one thumbnail queue with a usable visible range, and a thumbnail of the
// matching size on each picture in it. With no folder or no request the answer is false. Empty
// slots and items that are not pictures hold nothing up.
bool CZPCacheManager::VisibleThumbnailsReady()
{
    const FolderRef folder = m_scheduler.ShownFolder();
    if (!folder)
        return false;
    const int count = folder->GetCount();
    bool asked = false;
    for (int queue : { kQueueSmallThumbs, kQueueLargeThumbs }) {
        const Range range = m_scheduler.Requested(queue);
        if (range.visibleFirst < 0 || range.visibleLast < range.visibleFirst || count <= 0)
            continue;
        asked = true;
        // The range may reach past the end of a folder that has shrunk, so it is cut at count - 1.
        for (int index = range.visibleFirst; index <= std::min(range.visibleLast, count - 1); ++index) {
            ContentRef item = folder->GetAt(index);
            if (item && IsPictureContent(item.Get()) && !HasThumbnailOf(item.Get(), queue == kQueueLargeThumbs ? 1 : 0))
                return false;
        }
    }
    return asked;
}

// Just records the wish; the worker picks it up through RequestChanged and TakeRequest. A force
// value other than 1 counts as not forced.
void CZPCacheManager::RequestContent(
    CZPFolder* folder, int first, int last, int visibleFirst, int visibleLast, int queue, int force, int extra)
{
    m_scheduler.Request(folder, queue, { first, last, visibleFirst, visibleLast, extra }, force == 1);
}

// The path comes back to the worker in BeginRound's result, and PrepareRecord then loads its
// records there. Null is ignored.
void CZPCacheManager::PrepareFolder(LPCWSTR path)
{
    if (path)
        m_scheduler.Prepare(path);
}

// Loads a folder's records before the switch to it. The path is remembered so that SwitchFolder
// can recognise the folder and keep the records instead of closing and reopening the index.
void CZPCacheManager::PrepareRecord(const std::u16string& path)
{
    CZPLock lock(&m_lock);
    // Only while nothing is in use: the records of a folder in view stay where they are.
    if (m_indexOpen || m_record || m_indexPath.empty() || !ThumbCacheIndexOpen(m_index, m_indexPath.c_str()))
        return;
    m_indexOpen = true;
    m_record = ThumbCacheIndexGetFolder(m_index, path.c_str());
    m_recordLoaded = m_record && m_record->Load();
    m_preparedPath = path;
}

// Goes one level down as well, because LoadFolderPreview puts thumbnails on the photos inside
// subfolders. Size 0 is the small thumbnail, 1 the large one.
void CZPCacheManager::ReleasePictureThumbnails(bool small, bool large)
{
    FolderRef folder = m_scheduler.CurrentFolder();
    if (!folder)
        return;
    const int count = folder->GetCount();
    for (int i = 0; i < count; ++i) {
        ContentRef item = folder->GetAt(i);
        if (!item)
            continue;
        if (IsPictureContent(item.Get())) {
            if (small)
                ReleaseThumbnailOf(item.Get(), 0);
            if (large)
                ReleaseThumbnailOf(item.Get(), 1);
        } else if (IsFolderContent(item.Get())) {
            auto* sub = static_cast<CZPFolder*>(item.Get());
            const int subCount = sub->GetCount();
            for (int j = 0; j < subCount; ++j) {
                ContentRef photo = sub->GetAt(j);
                if (photo && IsPictureContent(photo.Get())) {
                    if (small)
                        ReleaseThumbnailOf(photo.Get(), 0);
                    if (large)
                        ReleaseThumbnailOf(photo.Get(), 1);
                }
            }
        }
    }
}

// Bitmaps and both thumbnail sizes are made with the rotation setting, so a change drops them all
// and wakes the worker to make them again. Setting the same value returns early and keeps
// everything.
void CZPCacheManager::SetAutoRotate(int value)
{
    CZPLock lock(&m_lock);
    if (value == m_maker.AutoRotate())
        return;
    m_maker.SetAutoRotate(value);
    m_bitmaps.clear();
    ReleasePictureThumbnails(true, true);
    m_scheduler.AbortAndWake();
}

// Drops what is held in memory; the stored records are left alone, so thumbnails can come back
// from them without a decode.
void CZPCacheManager::ReloadAll()
{
    CZPLock lock(&m_lock);
    m_bitmaps.clear();
    ReleasePictureThumbnails(true, true);
    m_scheduler.AbortAndWake();
}

// Just the large thumbnails are dropped for a new cell size; small ones and full bitmaps stay.
void CZPCacheManager::SetCellSize(int width, int height)
{
    if (!m_maker.SetCellSize(width, height))
        return;
    ReleasePictureThumbnails(false, true);
    m_scheduler.AbortAndWake();
}

// Large thumbnails are released both when the list appears and when it goes away.
void CZPCacheManager::SetListShown(int shown)
{
    if (!m_maker.SetListShown(shown))
        return;
    ReleasePictureThumbnails(false, true);
    // What was released while the list was away is made again when it comes back: the
    // queues' walks start over instead of counting as done.
    if (shown)
        m_scheduler.ClearDoneFlags();
    m_scheduler.AbortAndWake();
}

// The password has its own lock, so setting it does not wait for work done under m_lock. Null
// clears it.
void CZPCacheManager::SetArchivePassword(LPCWSTR password)
{
    std::lock_guard guard(m_passwordLock);
    m_password = password ? password : u"";
}

std::u16string CZPCacheManager::GetArchivePassword()
{
    std::lock_guard guard(m_passwordLock);
    return m_password;
}

bool CZPCacheManager::HasBitmap(int index)
{
    CZPLock lock(&m_lock);
    return m_bitmaps.count(index) != 0;
}

// The caller gets a shared pointer, so the bitmap stays alive even if another thread empties the
// map right after. An index without a bitmap gives an empty pointer.
BitmapPtr CZPCacheManager::GetBitmap(int index)
{
    CZPLock lock(&m_lock);
    const auto found = m_bitmaps.find(index);
    return found == m_bitmaps.end() ? BitmapPtr() : found->second;
}

void CZPCacheManager::ClearBitmaps()
{
    CZPLock lock(&m_lock);
    m_bitmaps.clear();
}

// The password is read afresh for each loader, so a new one applies from the next item on. Callers
// must test the result, which is null without a factory.
std::unique_ptr<ILoadBitmap> CZPCacheManager::MakeLoader(IZPContentBase* content)
{
    const std::u16string password = GetArchivePassword();
    return m_loaderFactory ? m_loaderFactory(content, password) : nullptr;
}

// Runs on the worker. It closes the old folder's records and opens the new one's; if the index
// cannot be opened or has no record for the folder, m_recordLoaded stays false and loading goes on
// without records.
void CZPCacheManager::SwitchFolder()
{
    // Bitmaps are keyed by position in the folder, so those of the old folder would pass for
    // pictures of the new one.
    ClearBitmaps();
    m_scheduler.SwitchFolder();
    CZPLock lock(&m_lock);
    FolderRef current = m_scheduler.CurrentFolder();
    // The exchange empties m_preparedPath, so a prepared folder counts for one switch; if another
    // folder was chosen, its records are closed below like those of an ordinary old folder.
    const std::u16string prepared = std::exchange(m_preparedPath, std::u16string());
    if (!prepared.empty() && current && current->GetPath() && prepared == current->GetPath())
        return; // its records were loaded while it was listed
    // The old record is saved first, then the index, and the index is reopened after that; the
    // pointer from the old index must be gone by then.
    if (m_recordLoaded && m_record) {
        FILETIME now {};
        GetSystemTimeAsFileTime(&now);
        m_record->SetUseTime(now.dwLowDateTime, now.dwHighDateTime);
        m_record->Save();
    }
    m_recordLoaded = false;
    m_record = nullptr;
    if (m_indexOpen) {
        ThumbCacheIndexSave(m_index);
        m_indexOpen = false;
    }
    if (m_indexPath.empty() || !ThumbCacheIndexOpen(m_index, m_indexPath.c_str()))
        return;
    m_indexOpen = true;
    if (!current || !current->GetPath())
        return;
    m_record = ThumbCacheIndexGetFolder(m_index, current->GetPath());
    m_recordLoaded = m_record && m_record->Load();
}

// Each turn of the outer loop is one round: prepare or switch folder, load by pass and queue,
// release what lies outside the ranges, then sleep until the scheduler has work. The stop flag is
// tested between these steps so that StopThread's join ends soon.
void CZPCacheManager::WorkerThread()
{
    while (!m_scheduler.Stopping()) {
        const suitelists::RequestScheduler::Round round = m_scheduler.BeginRound();
        // A switch in the same round makes the preparing pointless, so it is skipped.
        if (!round.prepare.empty() && !round.switching)
            PrepareRecord(round.prepare);
        if (round.switching)
            SwitchFolder();
        FolderRef current = m_scheduler.CurrentFolder();
        // A folder whose records could not be had (no cache folder, an index that cannot be
        // read, names too long for a record) still gets its pictures, made afresh each time.
        if (current) {
            bool interrupted = false;
            for (int pass = 0; pass < 2 && !m_scheduler.Stopping(); ++pass) {
                for (int queue = 0; queue < kQueueCount; ++queue) {
                    // A new request starts the walk over, so its visible items come before any
                    // surroundings still open. If queue 2 changes during pass 1, pass goes back to
                    // 0 and queue to -1, which the loop step turns into 0; queues already done are
                    // then skipped by IsDone.
                    if (m_scheduler.RequestChanged(queue)) {
                        m_scheduler.TakeRequest(queue);
                        pass = 0;
                        queue = -1;
                        continue;
                    }
                    // After an interruption nothing more is loaded in this round; the loops run
                    // out and the next round starts from the scheduler's new state.
                    if (interrupted)
                        break;
                    if (!m_scheduler.HasNext() && !m_scheduler.IsDone(queue, pass)) {
                        const Walk walk = queue == kQueueSmallThumbs || queue == kQueueLargeThumbs
                            ? RunQueueParallel(queue, pass)
                            : RunQueueInOrder(queue, pass);
                        if (walk == Walk::Interrupted)
                            interrupted = true;
                    }
                    std::this_thread::yield();
                }
            }
            // Skipped while another folder waits, since the switch drops the current bitmaps
            // anyway.
            if (!m_scheduler.HasNext() && !m_scheduler.Stopping())
                ReleaseOutsideRanges();
        }
        if (m_scheduler.Stopping())
            break;
        m_scheduler.WaitForWork();
    }
    m_scheduler.Ended();
}

// Loads one queue's items on the worker alone. Pass 0 covers the visible range; pass 1 goes
// forward from the first visible item to the range's end, then backward to its start, so the next
// pictures are ready before the previous ones.
CZPCacheManager::Walk CZPCacheManager::RunQueueInOrder(int queue, int pass)
{
    const Range range = m_scheduler.CurrentRange(queue);
    FolderRef folder = m_scheduler.CurrentFolder();
    if (range.first < 0 || range.visibleFirst < 0 || !folder) {
        // With nothing to walk both passes count as done, or the worker would come back to this
        // queue each round.
        m_scheduler.SetDone(queue, 0, true);
        m_scheduler.SetDone(queue, 1, true);
        return Walk::Finished;
    }
    m_scheduler.ClearAbort();
    const int count = folder->GetCount();
    if (count <= 0) {
        m_scheduler.SetDone(queue, 0, true);
        m_scheduler.SetDone(queue, 1, true);
        return Walk::Finished;
    }
    // Brings any index into 0 to count - 1, negative ones included: with count 10, -1 becomes 9
    // and 12 becomes 2.
    auto wrap = [count](int index) { return ((index % count) + count) % count; };
    if (pass == 0) {
        // A range may run over the folder's end. With count 10, visible 8 to 1 gives 1 - 8 + 1 =
        // -6, plus 10 is 4 steps: 8, 9, 0, 1.
        int length = range.visibleLast - range.visibleFirst + 1;
        if (length < 0)
            length += count;
        for (int step = 0; step < length; ++step) {
            if (Interrupted(queue))
                return Walk::Interrupted;
            const int index = wrap(range.visibleFirst + step);
            LoadItem(pass, LoadedRecord(), folder.Get(), index, queue, 0, range.extra, m_scheduler.IsVisible(queue, index));
        }
    } else {
        // With first 2, visibleFirst 4 and last 8, this takes 5, 6, 7, 8 and the loop below takes
        // 3, 2. Visible items met again cost little, since LoadItem returns at once for what is
        // already there.
        int forward = range.last - range.visibleFirst;
        if (forward < 0)
            forward += count;
        for (int step = 1; step <= forward; ++step) {
            if (Interrupted(queue))
                return Walk::Interrupted;
            LoadItem(pass, LoadedRecord(), folder.Get(), wrap(range.visibleFirst + step), queue, 0, 0, 0);
        }
        int backward = range.visibleFirst - range.first;
        if (backward < 0)
            backward += count;
        for (int step = 1; step <= backward; ++step) {
            if (Interrupted(queue))
                return Walk::Interrupted;
            LoadItem(pass, LoadedRecord(), folder.Get(), wrap(range.visibleFirst - step), queue, 0, 0, 0);
        }
    }
    auto allHaveBitmaps = [&](int from, int to) {
        int length = to - from + 1;
        if (length < 0)
            length += count;
        for (int step = 0; step < length; ++step) {
            if (!HasBitmap(wrap(from + step)))
                return false;
        }
        return true;
    };
    if (queue == kQueueBitmaps) {
        // A bitmap pass is done when each index in its range holds a bitmap, so a stopped or
        // failed decode leaves it open for a later round. The other queues count as done once
        // walked.
        m_scheduler.SetDone(queue, 0, allHaveBitmaps(range.visibleFirst, range.visibleLast));
        if (pass == 1)
            m_scheduler.SetDone(queue, 1, allHaveBitmaps(range.first, range.last));
    } else {
        m_scheduler.SetDone(queue, 0, true);
        if (pass == 1)
            m_scheduler.SetDone(queue, 1, true);
    }
    return Walk::Finished;
}

// Builds the whole list for one pass first, in the same order as RunQueueInOrder, and then lets
// the worker and helpers share it.
CZPCacheManager::Walk CZPCacheManager::RunQueueParallel(int queue, int pass)
{
    const Range range = m_scheduler.CurrentRange(queue);
    FolderRef folder = m_scheduler.CurrentFolder();
    if (range.first < 0 || range.visibleFirst < 0 || !folder) {
        m_scheduler.SetDone(queue, 0, true);
        m_scheduler.SetDone(queue, 1, true);
        return Walk::Finished;
    }
    m_scheduler.ClearAbort();
    const int count = folder->GetCount();
    if (count <= 0) {
        m_scheduler.SetDone(queue, 0, true);
        return Walk::Finished;
    }
    auto wrap = [count](int index) { return ((index % count) + count) % count; };
    // The small-thumbnail queue's two rounds (embedded thumbnails first, then decoded ones) are
    // one list: the second round starts on free threads while the first one ends.
    HandOut job;
    job.queue = queue;
    job.pass = pass;
    job.record = LoadedRecord();
    job.folder = folder.Get();
    // Sized by the folder's count, which wrap keeps each index below; make_unique sets the flags
    // to 0, meaning free.
    job.busy = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(count));
    const int rounds = queue == kQueueSmallThumbs ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        // For visible items 3 and 4 the small queue's list is 3 and 4 with stamp 1, then 3 and 4
        // with stamp 0. If the first round gave item 3 a thumbnail, NeedsLoad ends its second turn
        // at once.
        const int stamp = queue == kQueueSmallThumbs && round == 0 ? 1 : 0;
        if (pass == 0) {
            int length = range.visibleLast - range.visibleFirst + 1;
            if (length < 0)
                length += count;
            for (int step = 0; step < length; ++step) {
                const int index = wrap(range.visibleFirst + step);
                job.work.push_back({ index, stamp, range.extra, m_scheduler.IsVisible(queue, index) ? 1 : 0 });
            }
        } else {
            int forward = range.last - range.visibleFirst;
            if (forward < 0)
                forward += count;
            for (int step = 1; step <= forward; ++step)
                job.work.push_back({ wrap(range.visibleFirst + step), stamp, 0, 0 });
            int backward = range.visibleFirst - range.first;
            if (backward < 0)
                backward += count;
            for (int step = 1; step <= backward; ++step)
                job.work.push_back({ wrap(range.visibleFirst - step), stamp, 0, 0 });
        }
    }
    RunHandOutTogether(job);
    // An interrupted visible pass is not marked done, so it is walked again later.
    if (pass == 0 && Interrupted(queue))
        return Walk::Interrupted;
    if (pass == 0)
        m_scheduler.SetDone(queue, 0, true);
    return Walk::Finished;
}

// The preview queues get true here because their items are folders; the check for missing
// thumbnails is made photo by photo when LoadFolderPreview calls LoadItem on them.
bool CZPCacheManager::NeedsLoad(int queue, int index, IZPContentBase* item)
{
    switch (queue) {
    case kQueueBitmaps: return !HasBitmap(index) && IsPictureContent(item);
    case kQueueSmallThumbs: return !HasThumbnailOf(item, 0) && IsPictureContent(item);
    case kQueueLargeThumbs: return !HasThumbnailOf(item, 1) && IsPictureContent(item);
    default: return true;
    }
}

// Does one item of any queue. It leaves early if the picture is there already, sends previews to
// LoadFolderPreview, tries the stored thumbnail, and decodes as the last resort. It runs on
// several threads at once for the thumbnail queues.
void CZPCacheManager::LoadItem(
    int pass, ThumbCacheFolder* record, CZPFolder* folder, int index, int queue, int stamp, int extra, int visible)
{
    if (Interrupted(queue) || index < 0 || !folder)
        return;
    ContentRef item = folder->GetAt(index);
    if (!item)
        return;
    if (NeedsLoad(queue, index, item.Get())) {
        if (queue == kQueueSmallPreviews || queue == kQueueLargePreviews) {
            LoadFolderPreview(queue, pass, extra, folder, index);
            return;
        }
    } else {
        // A bitmap already held is posted again when it is visible (pass 0). Pass 1 just loads
        // ahead, so there is nothing left to do.
        if (queue != kQueueBitmaps || pass == 1)
            return;
        if (IsPictureContent(item.Get())) {
            if (BitmapPtr bitmap = GetBitmap(index)) {
                PostBitmap(index, bitmap);
                return;
            }
        } else {
            return;
        }
    }
    if (item->GetKind() == kKindArchive)
        return;
    const std::u16string path = ContentFullPath(item.Get());
    BitmapPtr bitmap = NewBitmap();
    bool decoded = false;
    if (queue == kQueueBitmaps) {
        const FullLoad full = LoadFullBitmap(record, index, item.Get(), bitmap);
        decoded = full.outcome == LoadOutcome::Loaded;
        // The folder record already has a valid thumbnail for this picture. Otherwise the code
        // goes on, and the full bitmap just decoded also yields the thumbnail, saving a second
        // decode.
        if (full.hasRecord)
            return;
    } else if (queue == kQueueSmallThumbs || queue == kQueueLargeThumbs) {
        const bool small = queue == kQueueSmallThumbs;
        // Any answer but NoRecord ends the work without a decode. The small thumbnail is then
        // filled from the same record if it is still missing.
        if (m_maker.SetFromCache(record, item.Get(), small, 1) != suitelists::ThumbnailMaker::FromCache::NoRecord) {
            if (!HasThumbnailOf(item.Get(), 0))
                m_maker.SetFromCache(record, item.Get(), true, 0);
            return;
        }
        if (!IsPictureContent(item.Get()))
            return;
        if (auto loader = MakeLoader(item.Get())) {
            ThumbnailOptions options;
            options.path = path.c_str();
            options.width = kCellSize;
            options.height = kCellSize;
            options.background = kThumbBackground;
            options.resample = 1;
            options.autoRotate = m_maker.AutoRotate() != 0;
            options.embeddedFirst = stamp == 1;
            const ThumbnailResult thumb = loader->LoadThumbnail(item.Get(), bitmap, options);
            decoded = thumb.Loaded();
            // There was no embedded thumbnail, so the result does not come from one; with stamp 0
            // it is stored below like any decoded picture.
            if (thumb.noEmbedded)
                stamp = 0;
        }
    }
    if (!decoded || Interrupted(queue))
        return;
    // An embedded thumbnail goes to the item alone: MakeDirect is not given the record. Decoded
    // ones go through MakeAndStore, which is.
    if (stamp == 1)
        m_maker.MakeDirect(item.Get(), bitmap, queue == kQueueLargeThumbs);
    else
        m_maker.MakeAndStore(record, item.Get(), bitmap, visible == 1);
}

// Decodes the whole picture, keeps it in m_bitmaps and posts it. The result also tells LoadItem
// whether a valid thumbnail record exists, so it knows if one must still be made.
CZPCacheManager::FullLoad CZPCacheManager::LoadFullBitmap(
    ThumbCacheFolder* record, int index, IZPContentBase* item, const BitmapPtr& bitmap)
{
    const int kind = item->GetKind();
    const PhotoRecord photo(item);
    // The size is read from the file before decoding if it is not known yet, so it can be recorded
    // even when the decode is stopped.
    if (kind == kKindPhoto && photo && (photo.Width() < 1 || photo.Height() < 1)) {
        int bits = 0, width = 0, height = 0, format = 0;
        const std::u16string path = ContentFullPath(item);
        if (bitmap->GetFileInfo(path.c_str(), &bits, &width, &height, &format))
            RecordImageInfo(item, width, height, bits, photo.Value());
    }
    // Lives on the stack and is reached through options.user, so it must outlast the load call. It
    // is asked during the decode and once more afterwards, to tell a stopped load from a failed
    // one.
    DecodeRecord decode { this, [this] { return m_scheduler.Stopping() || Interrupted(kQueueBitmaps); } };
    auto loader = MakeLoader(item);
    LoadOutcome outcome = LoadOutcome::NothingToLoad;
    if (loader) {
        DecodeOptions options;
        options.progress = DecodeProgress;
        options.user = &decode;
        options.autoRotate = m_maker.AutoRotate();
        // The kind picks the load: TIF pages by page, photos fitted to the box once both its sides
        // are above 0, and the rest in full.
        if (kind == kKindTifPage) {
            outcome = loader->LoadPage(item, bitmap, options);
        } else if (kind == kKindPhoto && m_boxWidth > 0 && m_boxHeight > 0) {
            options.boxWidth = m_boxWidth;
            options.boxHeight = m_boxHeight;
            outcome = loader->LoadFitted(item, bitmap, options);
        } else {
            // Without a progress callback these decodes cannot be stopped midway, so a folder
            // switch or StopThread waits for them to end.
            if (kind != kKindPhoto)
                options.progress = nullptr;
            outcome = loader->LoadFull(item, bitmap, options);
        }
    }
    const bool result = outcome == LoadOutcome::Loaded;
    if (result && kind == kKindArchivePhoto) {
        if (m_archiveEffect) {
            if (CLTImageProcessor* processor = bitmap->GetProcessor())
                processor->ApplyEffectValueOp(kArchiveEffectValue);
        }
        // An archive photo's size is taken from the decoded bitmap, and just when none was
        // recorded before.
        if (photo && (photo.Width() < 1 || photo.Height() < 1))
            RecordImageInfo(
                item, bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetBitsPerPixel(), bitmap->GetUserValue());
    } else if (result && kind == kKindPhoto) {
        // The file's size is recorded rather than the bitmap's, which may have been fitted to the
        // box.
        RecordImageInfo(
            item, bitmap->GetFileWidth(), bitmap->GetFileHeight(), bitmap->GetFileBits(), bitmap->GetUserValue());
    }
    FullLoad load;
    if (!result) {
        // Failure is posted too, as a null bitmap for this index.
        PostBitmap(index, nullptr);
        // A decode our progress answer stopped comes back failed.
        load.outcome = loader && decode.interrupted() ? LoadOutcome::Stopped : outcome;
        return load;
    }
    {
        // Stored before it is posted, so whoever reacts to the post finds it through GetBitmap.
        // The lock is let go before posting.
        CZPLock lock(&m_lock);
        m_bitmaps[index] = bitmap;
    }
    PostBitmap(index, bitmap);
    load.outcome = LoadOutcome::Loaded;
    load.hasRecord = m_maker.FindValidRecord(record, item, false) != nullptr;
    return load;
}

// Gives the first few photos of a subfolder their thumbnails, using the subfolder's own record. It
// calls LoadItem with a thumbnail queue, so it goes one level down and no further.
void CZPCacheManager::LoadFolderPreview(int queue, int pass, int extra, CZPFolder* folder, int index)
{
    ContentRef item = folder->GetAt(index);
    if (!item || !IsFolderContent(item.Get()))
        return;
    IZPFileTypeInfo* type = item->GetFileTypeInfo();
    // An item without type information gets -1, which has to be in m_previewIcons to pass the test
    // below.
    const int icon = type ? type->GetSmallIconIndex() : -1;
    if (std::find(m_previewIcons.begin(), m_previewIcons.end(), icon) == m_previewIcons.end())
        return;
    if (Interrupted(kQueueBitmaps))
        return;
    auto* sub = static_cast<CZPFolder*>(item.Get());
    const std::u16string path = ContentFullPath(sub);
    ThumbCacheFolder* subRecord = nullptr;
    {
        // The lock covers just the fetching of the record; listing the folder and decoding its
        // photos would otherwise hold up all other users of m_lock.
        CZPLock lock(&m_lock);
        if (!m_indexOpen)
            return;
        subRecord = ThumbCacheIndexGetFolder(m_index, path.c_str());
        if (!subRecord || !subRecord->Load())
            return;
    }
    if (!sub->IsLoaded()) {
        if (sub->GetKind() == kKindArchive)
            sub->LoadKind(kKindArchivePhoto, kPreviewCount);
        else
            sub->LoadKind(kKindPhoto, 0);
    }
    // A folder with 2 photos gives 2 turns when kPreviewCount is larger; an empty one gives none.
    const int count = std::min(kPreviewCount, sub->GetCount());
    const int itemQueue = queue == kQueueSmallPreviews ? kQueueSmallThumbs : kQueueLargeThumbs;
    // The loop watches the preview queue, while each LoadItem watches the thumbnail queue it is
    // given, so a change in either cuts the work short.
    for (int i = 0; i < count && !Interrupted(queue); ++i)
        LoadItem(
            pass, subRecord, sub, i, itemQueue, queue == kQueueSmallPreviews ? 1 : 0, extra, m_scheduler.IsVisible(queue, index));
    CZPLock lock(&m_lock);
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    subRecord->SetUseTime(now.dwLowDateTime, now.dwHighDateTime);
    // Saved here because SwitchFolder and Shutdown save m_record, the current folder's record, and
    // not those of subfolders.
    subRecord->Save();
}

// Undoes what the queue loaded for one index: the bitmap, the thumbnail of that queue's size, or,
// for the preview queues, both sizes on the photos inside the subfolder.
void CZPCacheManager::ReleaseIndex(int queue, int index)
{
    if (queue == kQueueBitmaps) {
        CZPLock lock(&m_lock);
        m_bitmaps.erase(index);
        return;
    }
    FolderRef folder = m_scheduler.CurrentFolder();
    if (!folder)
        return;
    ContentRef item = folder->GetAt(index);
    if (!item)
        return;
    if (queue == kQueueSmallThumbs || queue == kQueueLargeThumbs) {
        if (IsPictureContent(item.Get()))
            ReleaseThumbnailOf(item.Get(), queue == kQueueSmallThumbs ? 0 : 1);
        return;
    }
    if (!IsFolderContent(item.Get()))
        return;
    auto* sub = static_cast<CZPFolder*>(item.Get());
    const int count = sub->GetCount();
    for (int i = 0; i < count; ++i) {
        ContentRef photo = sub->GetAt(i);
        if (photo && IsPictureContent(photo.Get())) {
            ReleaseThumbnailOf(photo.Get(), 0);
            ReleaseThumbnailOf(photo.Get(), 1);
        }
    }
}

// Frees what lies outside each queue's range, so memory follows the view. The first queue is
// released to the end; later ones stop when interrupted, and a later round can release the rest.
void CZPCacheManager::ReleaseOutsideRanges()
{
    FolderRef folder = m_scheduler.CurrentFolder();
    const int count = folder ? folder->GetCount() : 0;
    for (int queue = 0; queue < kQueueCount; ++queue) {
        if (queue > 0 && Interrupted(queue))
            break;
        const Range range = m_scheduler.CurrentRange(queue);
        if (range.first < 0 || range.last < 0) {
            // An unset bitmap range means no bitmap is wanted, so all go. Thumbnails of a queue
            // without a range are kept.
            if (queue == kQueueBitmaps)
                ClearBitmaps();
            continue;
        }
        auto release = [&](int from, int to) {
            for (int index = from; index <= to; ++index) {
                if (queue > 0 && Interrupted(queue))
                    return;
                ReleaseIndex(queue, index);
            }
        };
        // A range that runs over the folder's end has one gap in the middle: 8 to 1 releases 2 to
        // 7. An ordinary range such as 3 to 5 of 10 items releases 0 to 2 and 6 to 9.
        if (range.last < range.first) {
            release(range.last + 1, range.first - 1);
        } else {
            release(0, range.first - 1);
            release(range.last + 1, count - 1);
        }
    }
}

// Removing a file moves the later ones to other positions, so the whole map, keyed by position, is
// dropped. For a removed folder its stored records go instead.
void CZPCacheManager::OnContentRemoved(CZPFolder*, IZPContentBase* content)
{
    if (!content)
        return;
    if (!IsFolderContent(content)) {
        ClearBitmaps();
    } else {
        CZPLock lock(&m_lock);
        if (m_indexOpen)
            ThumbCacheIndexDropFolder(m_index, ContentFullPath(content).c_str());
    }
    m_scheduler.AbortAndWake();
}

// Expects the item to carry its new name already; the old one comes as an argument. A file's
// stored record is renamed along with it, so its thumbnail need not be made again.
void CZPCacheManager::OnContentRenamed(CZPFolder* folder, IZPContentBase* content, LPCWSTR oldName)
{
    if (!content || !oldName)
        return;
    CZPLock lock(&m_lock);
    if (!IsFolderContent(content)) {
        for (auto entry = m_bitmaps.begin(); entry != m_bitmaps.end(); ++entry) {
            const std::u16string name = entry->second ? entry->second->GetRecordedFileName() : std::u16string();
            const size_t slash = name.find_last_of(u"\\/");
            // "C:\pics\a.jpg" becomes "a.jpg". The bitmap is looked up by the name recorded in it,
            // because the map's keys are positions; the comparison ignores case.
            const std::u16string file = slash == std::u16string::npos ? name : name.substr(slash + 1);
            if (lstrcmpiW(file.c_str(), oldName) == 0) {
                m_bitmaps.erase(entry);
                // erase makes the iterator invalid, so the loop must end here.
                break;
            }
        }
        if (m_record)
            m_record->RenameEntry(oldName, content->GetName());
        return;
    }
    if (!m_indexOpen || !folder)
        return;
    // Built from the parent folder and the old name, since the item itself now yields the new
    // path.
    const std::u16string oldPath = ContentFullPath(folder) + u"\\" + oldName;
    ThumbCacheIndexRenameFolder(m_index, oldPath.c_str(), ContentFullPath(content).c_str());
}

// The file's contents changed, so its thumbnails, stored records and bitmap are all dropped; a
// record left behind would bring the old picture back through SetFromCache.
void CZPCacheManager::OnContentModified(CZPFolder*, IZPContentBase* content)
{
    if (!content)
        return;
    {
        CZPLock lock(&m_lock);
        ReleaseThumbnailOf(content, 0);
        ReleaseThumbnailOf(content, 1);
        if (m_record) {
            m_record->RemoveSmall(content->GetName());
            m_record->RemoveLarge(content->GetName());
        }
        for (auto entry = m_bitmaps.begin(); entry != m_bitmaps.end(); ++entry) {
            const std::u16string name = entry->second ? entry->second->GetRecordedFileName() : std::u16string();
            // Compares the end of the recorded path with the item's name: "C:\pics\a.jpg" has 13
            // characters and "a.jpg" 5, so it starts at 8. The length test keeps the pointer from
            // landing before the string's start.
            if (name.size() >= std::char_traits<char16_t>::length(content->GetName())
                && lstrcmpiW(name.c_str() + name.size() - std::char_traits<char16_t>::length(content->GetName()),
                       content->GetName())
                    == 0) {
                m_bitmaps.erase(entry);
                break;
            }
        }
    }
    // Wakes the worker after the lock is released, so it can take m_lock at once to load the
    // picture again.
    m_scheduler.AbortAndWake();
}

} // namespace suitelists
