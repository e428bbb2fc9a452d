#include "suitelists/CZPCacheManager.h"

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

namespace {

constexpr COLORREF kThumbBackground = 0xFFFFFF;
constexpr UINT kResizeThumbnail = 2;
constexpr UINT kResizeCell = 4;
constexpr int kArchiveEffectValue = 900;

bool IsPictureContent(IZPContentBase* item)
{
    const int kind = item ? item->GetKind() : -1;
    return kind == kKindPhoto || kind == kKindArchivePhoto || kind == kKindTifPage;
}

bool IsFolderContent(IZPContentBase* item)
{
    const int kind = item ? item->GetKind() : -1;
    return kind == kKindFolder || kind == kKindArchive;
}

BitmapPtr NewBitmap()
{
    return std::make_shared<CZPLeadBitmap>();
}

void SetThumbnailOn(IZPContentBase* item, const BitmapPtr& bitmap, int size, int state)
{
    int32_t large = size;
    int32_t ignored = 0;
    int32_t value = state;
    item->SetThumbnail(bitmap, large, ignored, value);
}

bool HasThumbnailOf(IZPContentBase* item, int size)
{
    int32_t large = size;
    return item->HasThumbnail(large);
}

void ReleaseThumbnailOf(IZPContentBase* item, int size)
{
    int32_t large = size;
    item->ReleaseThumbnail(large);
}

// Photos in folders, TIFF pages and archive entries each keep their image size, but an archive
// entry is not a CZPPhotoContent: each is reached as what it is.
struct PhotoRecord {
    CZPPhotoContent* file { nullptr };
    CZPZipPhotoContent* archive { nullptr };

    explicit PhotoRecord(IZPContentBase* item)
    {
        const int kind = item ? item->GetKind() : -1;
        if (kind == kKindPhoto || kind == kKindTifPage)
            file = dynamic_cast<CZPPhotoContent*>(item);
        else if (kind == kKindArchivePhoto)
            archive = dynamic_cast<CZPZipPhotoContent*>(item);
    }
    explicit operator bool() const { return file || archive; }
    int Width() const { return file ? file->GetImageWidth() : archive ? archive->GetImageWidth() : -1; }
    int Height() const { return file ? file->GetImageHeight() : archive ? archive->GetImageHeight() : -1; }
    int Value() const { return file ? file->GetImageValue() : archive ? archive->GetImageValue() : 1; }
};

void RecordImageInfo(IZPContentBase* item, int width, int height, int bits, int value)
{
    const PhotoRecord photo(item);
    if (photo.file) {
        int32_t w = width;
        int32_t h = height;
        int32_t b = bits;
        photo.file->SetImageInfo(w, h, b, value);
    } else if (photo.archive) {
        photo.archive->SetImageInfo(width, height, bits, value);
    }
}

// What the decode-progress callback sees: whether the manager wants the decode stopped.
struct DecodeRecord {
    CZPCacheManager* manager;
    std::function<bool()> interrupted;
};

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

CZPCacheManager::CZPCacheManager(Options options)
    : m_options(options)
{
    ResetRequests();
    ThumbCacheIndexInit(m_index);
    m_previewIcons = { GetFolderIconIndex(), -2, -2, 1 };
    m_loaderFactory
        = [](IZPContentBase* content, const std::u16string& password) { return ::MakeLoader(content, password); };
}

CZPCacheManager::~CZPCacheManager()
{
    Shutdown();
}

SIZE CZPCacheManager::FitThumbnail(int width, int height, int boxWidth, int boxHeight)
{
    if (width < 1 || height < 1)
        return { 1, 1 };
    const SIZE fitted = CZPLeadBitmap::FitInto(width, height, boxWidth, boxHeight);
    // Thumbnails never grow: a smaller source keeps its size.
    if (width < fitted.cx && height < fitted.cy)
        return { width, height };
    return fitted;
}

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
        int stamp;
        int extra;
        int visible;
    };
    std::vector<Work> work;
    std::unique_ptr<std::atomic<uint8_t>[]> busy;
    int queue { 0 };
    int pass { 0 };
    ThumbCacheFolder* record { nullptr };
    CZPFolder* folder { nullptr };
};

void CZPCacheManager::StartThread()
{
    if (m_stop != 1 || m_shutDown)
        return;
    m_stop = 0;
    StartHelpers();
    m_thread = std::thread([this] { WorkerThread(); });
}

void CZPCacheManager::StartHelpers()
{
    // OMP_NUM_THREADS (or omp_set_num_threads) still sets how many cores thumbnails use.
    const int threads = std::max(1, omp_get_max_threads());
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
    const auto run = [this, &job](size_t at) {
        if (Interrupted(job.queue))
            return;
        const HandOut::Work& item = job.work[at];
        std::atomic<uint8_t>& busy = job.busy[static_cast<size_t>(item.index)];
        while (busy.exchange(1, std::memory_order_acquire))
            busy.wait(1, std::memory_order_relaxed);
        LoadItem(job.pass, job.record, job.folder, item.index, job.queue, item.stamp, item.extra, item.visible);
        busy.store(0, std::memory_order_release);
        busy.notify_all();
    };
    if (m_helpers) {
        m_helpers->ForEach(job.work.size(), run, 1);
        return;
    }
    for (size_t at = 0; at < job.work.size(); ++at)
        run(at);
}

void CZPCacheManager::StopThread()
{
    if (m_stop == 1)
        return;
    m_stop = 1;
    Wake();
    // The worker tests the stop flag before every item and its decodes stop on it, so the
    // wait is short; it is never abandoned, since the worker uses this object.
    if (m_thread.joinable())
        m_thread.join();
    StopHelpers();
}

void CZPCacheManager::Shutdown()
{
    if (m_shutDown)
        return;
    StopThread();
    m_shutDown = true;
    CZPLock lock(&m_lock);
    if (m_recordLoaded && m_record) {
        FILETIME now {};
        GetSystemTimeAsFileTime(&now);
        m_record->SetUseTime(now.dwLowDateTime, now.dwHighDateTime);
        m_record->Save();
        m_recordLoaded = false;
    }
    m_record = nullptr;
    if (m_indexOpen) {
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
    std::lock_guard guard(m_requestLock);
    m_posted.clear();
    m_current.Release();
    m_next.Release();
    m_hasNext = false;
}

void CZPCacheManager::Wake()
{
    std::lock_guard guard(m_requestLock);
    if (m_shutDown && m_stop == 1)
        return;
    m_wake = true;
    m_idle = false;
    m_wakeSignal.notify_all();
}

void CZPCacheManager::AbortAndWake()
{
    m_abort = 1;
    ClearDoneFlags();
    Wake();
}

CZPCacheManager::Range CZPCacheManager::Requested(int queue)
{
    std::lock_guard guard(m_requestLock);
    return m_requested[static_cast<size_t>(queue)];
}

CZPCacheManager::Range CZPCacheManager::CurrentRange(int queue)
{
    std::lock_guard guard(m_requestLock);
    return m_currentRange[static_cast<size_t>(queue)];
}

bool CZPCacheManager::RequestChanged(int queue)
{
    std::lock_guard guard(m_requestLock);
    return !m_requested[static_cast<size_t>(queue)].SameAs(m_currentRange[static_cast<size_t>(queue)]);
}

CZPCacheManager::FolderRef CZPCacheManager::CurrentFolder()
{
    std::lock_guard guard(m_requestLock);
    return m_current;
}

bool CZPCacheManager::VisibleThumbnailsReady()
{
    FolderRef folder;
    {
        std::lock_guard guard(m_requestLock);
        folder = m_hasNext ? m_next : m_current;
    }
    if (!folder)
        return false;
    const int count = folder->GetCount();
    bool asked = false;
    for (int queue : { kQueueSmallThumbs, kQueueLargeThumbs }) {
        const Range range = Requested(queue);
        if (range.visibleFirst < 0 || range.visibleLast < range.visibleFirst || count <= 0)
            continue;
        asked = true;
        for (int index = range.visibleFirst; index <= std::min(range.visibleLast, count - 1); ++index) {
            ContentRef item = folder->GetAt(index);
            if (item && IsPictureContent(item.Get()) && !HasThumbnailOf(item.Get(), queue == kQueueLargeThumbs ? 1 : 0))
                return false;
        }
    }
    return asked;
}

void CZPCacheManager::RequestContent(
    CZPFolder* folder, int first, int last, int visibleFirst, int visibleLast, int queue, int force, int extra)
{
    if (queue < 0 || queue >= kQueueCount || m_shutDown)
        return;
    bool wake = false;
    {
        std::lock_guard guard(m_requestLock);
        if (m_current && folder) {
            // Thumbnails are stored on the folder's content objects and bitmaps by its indexes:
            // another object of the same path (the photo window opens its own) is another folder.
            if (m_current.Get() != folder) {
                m_next = folder;
                m_hasNext = true;
                wake = true;
            }
        } else if (!m_hasNext || m_next != folder) {
            m_next = folder;
            m_hasNext = true;
            wake = true;
        }
        Range& requested = m_requested[static_cast<size_t>(queue)];
        requested = { first, last, visibleFirst, visibleLast, extra };
        if (force == 1 || !requested.SameAs(m_currentRange[static_cast<size_t>(queue)])
            || m_done[static_cast<size_t>(queue)][0] == 0 || m_done[static_cast<size_t>(queue)][1] == 0)
            wake = true;
        if (wake) {
            m_wake = true;
            m_idle = false;
            m_wakeSignal.notify_all();
        }
    }
}

void CZPCacheManager::PrepareFolder(LPCWSTR path)
{
    if (!path || !*path || m_shutDown)
        return;
    std::lock_guard guard(m_requestLock);
    if (m_current || m_hasNext)
        return;
    m_preparePath = path;
    m_wake = true;
    m_idle = false;
    m_wakeSignal.notify_all();
}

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

void CZPCacheManager::ReleasePictureThumbnails(bool small, bool large)
{
    FolderRef folder = CurrentFolder();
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

void CZPCacheManager::SetAutoRotate(int value)
{
    CZPLock lock(&m_lock);
    if (value == m_autoRotate)
        return;
    m_autoRotate = value;
    m_bitmaps.clear();
    ReleasePictureThumbnails(true, true);
    AbortAndWake();
}

void CZPCacheManager::ReloadAll()
{
    CZPLock lock(&m_lock);
    m_bitmaps.clear();
    ReleasePictureThumbnails(true, true);
    AbortAndWake();
}

void CZPCacheManager::SetCellSize(int width, int height)
{
    if (width == m_cellWidth && height == m_cellHeight)
        return;
    m_cellWidth = width;
    m_cellHeight = height;
    ReleasePictureThumbnails(false, true);
    AbortAndWake();
}

void CZPCacheManager::SetListShown(int shown)
{
    if (shown == m_listShown)
        return;
    m_listShown = shown;
    ReleasePictureThumbnails(false, true);
    // What was released while the list was away is made again when it comes back: the
    // queues' walks start over instead of counting as done.
    if (shown)
        ClearDoneFlags();
    AbortAndWake();
}

void CZPCacheManager::SetArchivePassword(LPCWSTR password)
{
    std::lock_guard guard(m_requestLock);
    m_password = password ? password : u"";
}

std::u16string CZPCacheManager::GetArchivePassword()
{
    std::lock_guard guard(m_requestLock);
    return m_password;
}

bool CZPCacheManager::HasBitmap(int index)
{
    CZPLock lock(&m_lock);
    return m_bitmaps.count(index) != 0;
}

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

void CZPCacheManager::ClearDoneFlags()
{
    for (auto& queue : m_done) {
        queue[0] = 0;
        queue[1] = 0;
    }
}

void CZPCacheManager::ClearQueueDoneFlags(int queue)
{
    if (queue < 0 || queue >= kQueueCount)
        return;
    m_done[static_cast<size_t>(queue)][0] = 0;
    m_done[static_cast<size_t>(queue)][1] = 0;
}

void CZPCacheManager::ResetRequests()
{
    std::lock_guard guard(m_requestLock);
    for (auto& range : m_requested)
        range = Range {};
}

void CZPCacheManager::TakeRequest(int queue)
{
    if (queue < 0 || queue >= kQueueCount)
        return;
    // The current range is written under the request lock: requests compare against it.
    std::lock_guard guard(m_requestLock);
    const Range requested = m_requested[static_cast<size_t>(queue)];
    if (!requested.SameAs(m_currentRange[static_cast<size_t>(queue)]))
        ClearQueueDoneFlags(queue);
    m_currentRange[static_cast<size_t>(queue)] = requested;
}

void CZPCacheManager::SetNotifyWindow(int slot, HWND window)
{
    if (slot < 0 || slot >= kNotifyWindowCount)
        return;
    std::lock_guard guard(m_requestLock);
    m_notify[static_cast<size_t>(slot)] = window;
}

BitmapPtr CZPCacheManager::TakePostedBitmap(LPARAM ticket)
{
    std::lock_guard guard(m_requestLock);
    const auto found = m_posted.find(ticket);
    if (found == m_posted.end())
        return {};
    BitmapPtr bitmap = std::move(found->second);
    m_posted.erase(found);
    return bitmap;
}

void CZPCacheManager::PostBitmap(int index, const BitmapPtr& bitmap)
{
    std::lock_guard guard(m_requestLock);
    for (HWND window : m_notify) {
        if (!window)
            continue;
        LPARAM ticket = 0;
        if (bitmap) {
            ticket = m_nextTicket++;
            m_posted.emplace(ticket, bitmap);
        }
        // A window that is gone leaves its ticket behind, freed at shut-down.
        if (!PostMessageW(window, kBitmapReadyMessage, static_cast<WPARAM>(index), ticket) && ticket)
            m_posted.erase(ticket);
    }
}

bool CZPCacheManager::WaitUntilIdle(int timeoutMs)
{
    std::unique_lock guard(m_requestLock);
    return m_idleSignal.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_idle && !m_wake; });
}

bool CZPCacheManager::Interrupted(int queue)
{
    if (m_stop == 1 || m_abort == 1)
        return true;
    std::lock_guard guard(m_requestLock);
    return m_hasNext || !m_requested[static_cast<size_t>(queue)].SameAs(m_currentRange[static_cast<size_t>(queue)]);
}

bool CZPCacheManager::IsVisible(int queue, int index)
{
    const Range range = CurrentRange(queue);
    return range.visibleFirst >= 0 && range.visibleLast >= 0 && range.visibleFirst <= index
        && index <= range.visibleLast;
}

std::unique_ptr<ILoadBitmap> CZPCacheManager::MakeLoader(IZPContentBase* content)
{
    std::u16string password;
    {
        std::lock_guard guard(m_requestLock);
        password = m_password;
    }
    return m_loaderFactory ? m_loaderFactory(content, password) : nullptr;
}

void CZPCacheManager::SwitchFolder()
{
    ClearDoneFlags();
    ClearBitmaps();
    {
        std::lock_guard guard(m_requestLock);
        m_current = m_next;
        m_next.Release();
        m_hasNext = false;
    }
    CZPLock lock(&m_lock);
    FolderRef current = CurrentFolder();
    const std::u16string prepared = std::exchange(m_preparedPath, std::u16string());
    if (!prepared.empty() && current && current->GetPath() && prepared == current->GetPath())
        return; // its records were loaded while it was listed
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

void CZPCacheManager::WorkerThread()
{
    while (m_stop == 0) {
        bool switching = false;
        std::u16string prepare;
        {
            std::lock_guard guard(m_requestLock);
            m_wake = false;
            switching = m_hasNext;
            prepare.swap(m_preparePath);
        }
        if (!prepare.empty() && !switching)
            PrepareRecord(prepare);
        if (switching)
            SwitchFolder();
        FolderRef current = CurrentFolder();
        // A folder whose records could not be had (no cache folder, an index that cannot be
        // read, names too long for a record) still gets its pictures, made afresh each time.
        if (current) {
            bool interrupted = false;
            for (int pass = 0; pass < 2 && m_stop == 0; ++pass) {
                for (int queue = 0; queue < kQueueCount; ++queue) {
                    if (RequestChanged(queue)) {
                        TakeRequest(queue);
                        pass = 0;
                        queue = -1;
                        continue;
                    }
                    if (interrupted)
                        break;
                    bool pending = false;
                    {
                        std::lock_guard guard(m_requestLock);
                        pending = m_hasNext;
                    }
                    if (!pending && m_done[static_cast<size_t>(queue)][static_cast<size_t>(pass)] == 0) {
                        const int result = queue == kQueueSmallThumbs || queue == kQueueLargeThumbs
                            ? RunQueueParallel(queue, pass)
                            : RunQueueInOrder(queue, pass);
                        if (result == 0)
                            interrupted = true;
                    }
                    std::this_thread::yield();
                }
            }
            bool pending = false;
            {
                std::lock_guard guard(m_requestLock);
                pending = m_hasNext;
            }
            if (!pending && m_stop == 0)
                ReleaseOutsideRanges();
        }
        if (m_stop != 0)
            break;
        std::unique_lock guard(m_requestLock);
        if (!m_wake) {
            m_idle = true;
            m_idleSignal.notify_all();
        }
        m_wakeSignal.wait(guard, [this] { return m_wake || m_stop != 0; });
        m_idle = false;
    }
    std::lock_guard guard(m_requestLock);
    m_wake = false;
    m_idle = true;
    m_idleSignal.notify_all();
}

int CZPCacheManager::RunQueueInOrder(int queue, int pass)
{
    const Range range = CurrentRange(queue);
    FolderRef folder = CurrentFolder();
    auto& done = m_done[static_cast<size_t>(queue)];
    if (range.first < 0 || range.visibleFirst < 0 || !folder) {
        done[0] = 1;
        done[1] = 1;
        return 1;
    }
    m_abort = 0;
    const int count = folder->GetCount();
    if (count <= 0) {
        done[0] = 1;
        done[1] = 1;
        return 1;
    }
    auto wrap = [count](int index) { return ((index % count) + count) % count; };
    if (pass == 0) {
        int length = range.visibleLast - range.visibleFirst + 1;
        if (length < 0)
            length += count;
        for (int step = 0; step < length; ++step) {
            if (Interrupted(queue))
                return 0;
            const int index = wrap(range.visibleFirst + step);
            LoadItem(pass, LoadedRecord(), folder.Get(), index, queue, 0, range.extra, IsVisible(queue, index));
        }
    } else {
        int forward = range.last - range.visibleFirst;
        if (forward < 0)
            forward += count;
        for (int step = 1; step <= forward; ++step) {
            if (Interrupted(queue))
                return 0;
            LoadItem(pass, LoadedRecord(), folder.Get(), wrap(range.visibleFirst + step), queue, 0, 0, 0);
        }
        int backward = range.visibleFirst - range.first;
        if (backward < 0)
            backward += count;
        for (int step = 1; step <= backward; ++step) {
            if (Interrupted(queue))
                return 0;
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
        done[0] = allHaveBitmaps(range.visibleFirst, range.visibleLast) ? 1 : 0;
        if (pass == 1)
            done[1] = allHaveBitmaps(range.first, range.last) ? 1 : 0;
    } else {
        done[0] = 1;
        if (pass == 1)
            done[1] = 1;
    }
    return 1;
}

int CZPCacheManager::RunQueueParallel(int queue, int pass)
{
    const Range range = CurrentRange(queue);
    FolderRef folder = CurrentFolder();
    auto& done = m_done[static_cast<size_t>(queue)];
    if (range.first < 0 || range.visibleFirst < 0 || !folder) {
        done[0] = 1;
        done[1] = 1;
        return 1;
    }
    m_abort = 0;
    const int count = folder->GetCount();
    if (count <= 0) {
        done[0] = 1;
        return 1;
    }
    auto wrap = [count](int index) { return ((index % count) + count) % count; };
    // The small-thumbnail queue's two rounds (embedded thumbnails first, then decoded ones) are
    // one list: the second round starts on free threads while the first one ends.
    HandOut job;
    job.queue = queue;
    job.pass = pass;
    job.record = LoadedRecord();
    job.folder = folder.Get();
    job.busy = std::make_unique<std::atomic<uint8_t>[]>(static_cast<size_t>(count));
    const int rounds = queue == kQueueSmallThumbs ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        const int stamp = queue == kQueueSmallThumbs && round == 0 ? 1 : 0;
        if (pass == 0) {
            int length = range.visibleLast - range.visibleFirst + 1;
            if (length < 0)
                length += count;
            for (int step = 0; step < length; ++step) {
                const int index = wrap(range.visibleFirst + step);
                job.work.push_back({ index, stamp, range.extra, IsVisible(queue, index) ? 1 : 0 });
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
    if (pass == 0 && Interrupted(queue))
        return 0;
    if (pass == 0)
        done[0] = 1;
    return 1;
}

bool CZPCacheManager::NeedsLoad(int queue, int index, IZPContentBase* item)
{
    switch (queue) {
    case kQueueBitmaps: return !HasBitmap(index) && IsPictureContent(item);
    case kQueueSmallThumbs: return !HasThumbnailOf(item, 0) && IsPictureContent(item);
    case kQueueLargeThumbs: return !HasThumbnailOf(item, 1) && IsPictureContent(item);
    default: return true;
    }
}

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
        if (full.hasRecord)
            return;
    } else if (queue == kQueueSmallThumbs || queue == kQueueLargeThumbs) {
        if (SetFromCache(record, item.Get(), queue, 1)) {
            if (!HasThumbnailOf(item.Get(), 0))
                SetFromCache(record, item.Get(), kQueueSmallThumbs, 0);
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
            options.autoRotate = m_autoRotate != 0;
            options.embeddedFirst = stamp == 1;
            const ThumbnailResult thumb = loader->LoadThumbnail(item.Get(), bitmap, options);
            decoded = thumb.Loaded();
            if (thumb.noEmbedded)
                stamp = 0;
        }
    }
    if (!decoded || Interrupted(queue))
        return;
    if (stamp == 1)
        MakeThumbnailDirect(item.Get(), bitmap, queue);
    else
        MakeAndStoreThumbnails(record, item.Get(), bitmap, visible);
}

CZPCacheManager::FullLoad CZPCacheManager::LoadFullBitmap(
    ThumbCacheFolder* record, int index, IZPContentBase* item, const BitmapPtr& bitmap)
{
    const int kind = item->GetKind();
    const PhotoRecord photo(item);
    if (kind == kKindPhoto && photo && (photo.Width() < 1 || photo.Height() < 1)) {
        int bits = 0, width = 0, height = 0, format = 0;
        const std::u16string path = ContentFullPath(item);
        if (bitmap->GetFileInfo(path.c_str(), &bits, &width, &height, &format))
            RecordImageInfo(item, width, height, bits, photo.Value());
    }
    DecodeRecord decode { this, [this] { return m_stop == 1 || Interrupted(kQueueBitmaps); } };
    auto loader = MakeLoader(item);
    LoadOutcome outcome = LoadOutcome::NothingToLoad;
    if (loader) {
        DecodeOptions options;
        options.progress = DecodeProgress;
        options.user = &decode;
        options.autoRotate = m_autoRotate;
        if (kind == kKindTifPage) {
            outcome = loader->LoadPage(item, bitmap, options);
        } else if (kind == kKindPhoto && m_boxWidth > 0 && m_boxHeight > 0) {
            options.boxWidth = m_boxWidth;
            options.boxHeight = m_boxHeight;
            outcome = loader->LoadFitted(item, bitmap, options);
        } else {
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
        if (photo && (photo.Width() < 1 || photo.Height() < 1))
            RecordImageInfo(
                item, bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetBitsPerPixel(), bitmap->GetUserValue());
    } else if (result && kind == kKindPhoto) {
        RecordImageInfo(
            item, bitmap->GetFileWidth(), bitmap->GetFileHeight(), bitmap->GetFileBits(), bitmap->GetUserValue());
    }
    FullLoad load;
    if (!result) {
        PostBitmap(index, nullptr);
        // A decode our progress answer stopped comes back failed.
        load.outcome = loader && decode.interrupted() ? LoadOutcome::Stopped : outcome;
        return load;
    }
    {
        CZPLock lock(&m_lock);
        m_bitmaps[index] = bitmap;
    }
    PostBitmap(index, bitmap);
    load.outcome = LoadOutcome::Loaded;
    load.hasRecord = FindValidRecord(record, item, false) != nullptr;
    return load;
}

CThumbnailDataObj* CZPCacheManager::FindValidRecord(ThumbCacheFolder* record, IZPContentBase* item, bool small)
{
    if (!record)
        return nullptr;
    CZPLock lock(&m_lock);
    CThumbnailDataObj* found = small ? record->FindSmall(item->GetName()) : record->FindLarge(item->GetName());
    if (!found)
        return nullptr;
    if (ThumbCacheFolder::IsUsable(*found, item->GetLastWriteTime(), m_autoRotate != 0))
        return found;
    // Stale: the file changed since, or it was made for the other orientation choice.
    ReleaseThumbnailOf(item, small ? 0 : 1);
    if (small)
        record->RemoveSmall(item->GetName());
    else
        record->RemoveLarge(item->GetName());
    return nullptr;
}

int CZPCacheManager::SetFromCache(ThumbCacheFolder* record, IZPContentBase* item, int queue, int state)
{
    const bool small = queue == kQueueSmallThumbs;
    // Bytes viewed in a loaded data file are decoded where they are, kept alive by their
    // keeper after the lock is let go; a record's own bytes are copied, as the record may go.
    std::shared_ptr<const void> keeper;
    std::vector<BYTE> owned;
    const BYTE* image = nullptr;
    int count = 0;
    int width = 0, height = 0, bits = 0, value = 0;
    {
        CZPLock lock(&m_lock);
        CThumbnailDataObj* found = FindValidRecord(record, item, small);
        if (!found)
            return 0;
        keeper = found->GetImageKeeper();
        if (keeper) {
            image = found->GetImageBytes();
            count = found->GetImageByteCount();
        } else {
            owned.assign(found->GetImageBytes(), found->GetImageBytes() + found->GetImageByteCount());
            image = owned.data();
            count = static_cast<int>(owned.size());
        }
        width = found->GetInfo1();
        height = found->GetInfo2();
        bits = found->GetSourceBits();
        value = found->GetUserValue();
    }
    // A large thumbnail the list shows smaller decodes reduced: fewer pixels to decode and to
    // resample for the cell.
    auto lead = std::make_shared<CZPLeadBitmap>();
    const int minSide = small ? 0 : CellFitMinSide(item, width, height);
    SIZE stored {};
    const BOOL loaded = minSide > 0 ? lead->LoadFromMemoryAtLeast(image, count, minSide, &stored)
                                    : lead->LoadFromMemory(image, count, 0, 0);
    if (loaded) {
        BitmapPtr bitmap = lead;
        bitmap->SetUserValue(value);
        SetLargeThumbnail(bitmap, item, width, height, bits, queue == kQueueLargeThumbs ? 1 : 0, state, stored);
    }
    return 1;
}

int CZPCacheManager::EncodeCapacity(int width, int height)
{
    const int64_t w = std::max(width, 1);
    const int64_t h = std::max(height, 1);
    // JPEG at 4:4:4: at most 6 bytes a pixel over whole 8 × 8 blocks, plus 2048 for the headers.
    // It also bounds PNG of four 8-bit channels (a filter byte a row, deflate's stored blocks
    // adding under a seventh, 12 bytes an IDAT chunk, under 1 KB of other chunks): under 5 bytes
    // a pixel plus a row's filter byte.
    const int64_t jpeg = (w + 7) / 8 * 8 * ((h + 7) / 8 * 8) * 6 + 2048;
    return static_cast<int>(std::min<int64_t>(jpeg, INT_MAX));
}

void CZPCacheManager::MakeAndStoreThumbnails(
    ThumbCacheFolder* record, IZPContentBase* item, const BitmapPtr& bitmap, int visible)
{
    // Read before the decoded bitmap may become the large thumbnail itself.
    const FILETIME time = item->GetLastWriteTime();
    const int orientation = bitmap->GetOrientation() == 1 ? 0 : (m_autoRotate ? 1 : 2);
    const int fileWidth = bitmap->GetFileWidth();
    const int fileHeight = bitmap->GetFileHeight();
    const int fileBits = bitmap->GetFileBits();
    const int userValue = bitmap->GetUserValue();
    std::vector<BYTE> largeBytes;
    const SIZE large = FitThumbnail(bitmap->GetWidth(), bitmap->GetHeight(), kCellSize, kCellSize);
    BitmapPtr largeThumb = MakeCacheThumbnail(
        bitmap, large.cx, large.cy, kResizeThumbnail, m_autoRotate, EncodeCapacity(large.cx, large.cy), true, largeBytes);
    if (!largeThumb)
        return;
    auto makeRecord = [&](const std::vector<BYTE>& bytes) {
        auto data = std::make_unique<CThumbnailDataObj>(item->GetName(), bytes.data(), static_cast<int>(bytes.size()));
        data->SetSourceBits(fileBits);
        data->SetInfo1(fileWidth);
        data->SetInfo2(fileHeight);
        data->SetSourceTime(time.dwLowDateTime, time.dwHighDateTime);
        data->SetOrientationFlag(orientation);
        data->SetUserValue(userValue);
        return data;
    };
    std::unique_ptr<CThumbnailDataObj> largeRecord;
    if (!FindValidRecord(record, item, false))
        largeRecord = makeRecord(largeBytes);

    std::vector<BYTE> smallBytes;
    const SIZE smallFit = FitThumbnail(largeThumb->GetWidth(), largeThumb->GetHeight(), kSmallBox, kSmallBox);
    BitmapPtr smallThumb = MakeCacheThumbnail(largeThumb, smallFit.cx, smallFit.cy, kResizeThumbnail, 0,
        EncodeCapacity(smallFit.cx, smallFit.cy), false, smallBytes);
    if (smallThumb) {
        CZPLock lock(&m_lock);
        SetThumbnailOn(item, smallThumb, 0, 1);
    }
    if (visible == 1)
        SetLargeThumbnail(largeThumb, item, fileWidth, fileHeight, fileBits, 1, 1);
    std::unique_ptr<CThumbnailDataObj> smallRecord;
    if (smallThumb && !FindValidRecord(record, item, true))
        smallRecord = makeRecord(smallBytes);
    if (!record)
        return;
    CZPLock lock(&m_lock);
    record->AddLarge(largeRecord);
    record->AddSmall(smallRecord);
}

void CZPCacheManager::MakeThumbnailDirect(IZPContentBase* item, const BitmapPtr& bitmap, int queue)
{
    RecordImageInfo(
        item, bitmap->GetFileWidth(), bitmap->GetFileHeight(), bitmap->GetFileBits(), bitmap->GetUserValue());
    const int box = queue == kQueueLargeThumbs ? kCellSize : kSmallBox;
    const SIZE fit = FitThumbnail(bitmap->GetWidth(), bitmap->GetHeight(), box, box);
    int size = EncodeCapacity(fit.cx, fit.cy);
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    BitmapPtr thumb = bitmap->MakeThumbnail(fit.cx, fit.cy, buffer.data(), &size, kResizeThumbnail, m_autoRotate);
    if (!thumb)
        return;
    CZPLock lock(&m_lock);
    SetThumbnailOn(item, thumb, queue == kQueueLargeThumbs ? 1 : 0, 1);
}

CZPCacheManager::CellArea CZPCacheManager::CellAreaFor(IZPContentBase* item)
{
    CellArea area;
    CZPFolder* parent = item->GetParentFolder();
    FolderRef current = CurrentFolder();
    const bool inCurrent = parent && current && parent->GetPath() && current->GetPath()
        && std::u16string_view(parent->GetPath()) == std::u16string_view(current->GetPath());
    if (!inCurrent || !m_cellLayout)
        return area;
    const int cellHeight = m_cellHeight;
    const CellLayout layout = m_cellLayout(m_cellWidth);
    const int boxTop = cellHeight / 2 - layout.boxHeight / 2;
    area.inCells = true;
    area.width = layout.boxWidth - 2 * layout.insetX;
    area.height = cellHeight - cellHeight / 4 - (boxTop + layout.insetY);
    return area;
}

int CZPCacheManager::CellFitMinSide(IZPContentBase* item, int width, int height)
{
    if (m_listShown != 1)
        return 0;
    const CellArea area = CellAreaFor(item);
    if (!area.inCells)
        return std::max({ m_cellWidth - 8, m_cellHeight - 8, 1 });
    // Only a thumbnail cut and resampled to the cell's picture area may come smaller.
    const bool resampled = area.width < width && area.height < height && area.width > 0 && area.height > 0;
    return resampled ? std::max(area.width, area.height) : 0;
}

void CZPCacheManager::SetLargeThumbnail(
    const BitmapPtr& bitmap, IZPContentBase* item, int width, int height, int bits, int size, int state, SIZE stored)
{
    // The bitmap is still the caller's alone: it is fitted to the cell before the lock is
    // taken, so threads setting other thumbnails do not wait for this resize.
    if (m_listShown == 1) {
        const int cellWidth = m_cellWidth;
        const int cellHeight = m_cellHeight;
        // Whether the thumbnail is smaller than the cell is a question about it as stored, even
        // when it was decoded reduced.
        if (stored.cx < 1 || stored.cy < 1)
            stored = { bitmap->GetWidth(), bitmap->GetHeight() };
        const SIZE fitted = FitThumbnail(stored.cx, stored.cy, cellWidth, cellHeight);
        CLTImageProcessor* processor = bitmap->GetProcessor();
        const bool smaller = stored.cx < fitted.cx && stored.cy < fitted.cy;
        if (processor && !smaller) {
            const CellArea area = CellAreaFor(item);
            if (area.inCells) {
                const int areaWidth = area.width;
                const int areaHeight = area.height;
                const bool narrower = areaWidth < width;
                const bool lower = areaHeight < height;
                if (narrower && lower && areaWidth > 0 && areaHeight > 0) {
                    const SIZE shown = FitThumbnail(bitmap->GetWidth(), bitmap->GetHeight(), kCellSize, kCellSize);
                    RECT crop {};
                    const double areaAspect = static_cast<double>(areaWidth) / areaHeight;
                    const double shownAspect = static_cast<double>(shown.cx) / shown.cy;
                    if (shown.cx > shown.cy && (areaWidth <= areaHeight || shownAspect > areaAspect)) {
                        const int w = static_cast<int>(shown.cy * areaAspect);
                        crop = { (shown.cx - w) / 2, 0, (shown.cx - w) / 2 + w, shown.cy };
                    } else {
                        const int h = static_cast<int>(shown.cx / areaAspect);
                        crop = { 0, (shown.cy - h) / 2, shown.cx, (shown.cy - h) / 2 + h };
                    }
                    processor->Crop(crop);
                    processor->Resize(areaWidth, areaHeight, kResizeCell);
                } else if (narrower != lower) {
                    // The cut is centred on the thumbnail as it is here, not on the file: a
                    // rectangle in file pixels lies off a 340-pixel thumbnail.
                    const int shownWidth = bitmap->GetWidth();
                    const int shownHeight = bitmap->GetHeight();
                    RECT crop { (shownWidth - areaWidth) / 2, (shownHeight - areaHeight) / 2, 0, 0 };
                    crop.right = crop.left + areaWidth;
                    crop.bottom = crop.top + areaHeight;
                    if (crop.left < 0 || crop.right > shownWidth) {
                        crop.left = 0;
                        crop.right = shownWidth;
                    }
                    if (crop.top < 0 || crop.bottom > shownHeight) {
                        crop.top = 0;
                        crop.bottom = shownHeight;
                    }
                    processor->Crop(crop);
                }
            } else {
                const SIZE plain = FitThumbnail(bitmap->GetWidth(), bitmap->GetHeight(), cellWidth, cellHeight);
                const int innerWidth = std::max(cellWidth - 8, 1);
                const int innerHeight = std::max(cellHeight - 8, 1);
                const double byHeight = static_cast<double>(innerHeight) / plain.cy;
                const double byWidth = static_cast<double>(innerWidth) / plain.cx;
                const double scale = std::min(byHeight, byWidth);
                processor->Resize(std::max(1, static_cast<int>(plain.cx * scale)),
                    std::max(1, static_cast<int>(plain.cy * scale)), kResizeCell);
            }
        }
    }
    CZPLock lock(&m_lock);
    const int kind = item->GetKind();
    if (kind == kKindPhoto || kind == kKindArchivePhoto || kind == kKindTifPage)
        RecordImageInfo(item, width, height, bits, bitmap->GetUserValue());
    if (IsPictureContent(item))
        SetThumbnailOn(item, bitmap, size, state);
}

void CZPCacheManager::LoadFolderPreview(int queue, int pass, int extra, CZPFolder* folder, int index)
{
    ContentRef item = folder->GetAt(index);
    if (!item || !IsFolderContent(item.Get()))
        return;
    IZPFileTypeInfo* type = item->GetFileTypeInfo();
    const int icon = type ? type->GetSmallIconIndex() : -1;
    if (std::find(m_previewIcons.begin(), m_previewIcons.end(), icon) == m_previewIcons.end())
        return;
    if (Interrupted(kQueueBitmaps))
        return;
    auto* sub = static_cast<CZPFolder*>(item.Get());
    const std::u16string path = ContentFullPath(sub);
    ThumbCacheFolder* subRecord = nullptr;
    {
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
    const int count = std::min(kPreviewCount, sub->GetCount());
    const int itemQueue = queue == kQueueSmallPreviews ? kQueueSmallThumbs : kQueueLargeThumbs;
    for (int i = 0; i < count && !Interrupted(queue); ++i)
        LoadItem(
            pass, subRecord, sub, i, itemQueue, queue == kQueueSmallPreviews ? 1 : 0, extra, IsVisible(queue, index));
    CZPLock lock(&m_lock);
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    subRecord->SetUseTime(now.dwLowDateTime, now.dwHighDateTime);
    subRecord->Save();
}

void CZPCacheManager::ReleaseIndex(int queue, int index)
{
    if (queue == kQueueBitmaps) {
        CZPLock lock(&m_lock);
        m_bitmaps.erase(index);
        return;
    }
    FolderRef folder = CurrentFolder();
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

void CZPCacheManager::ReleaseOutsideRanges()
{
    FolderRef folder = CurrentFolder();
    const int count = folder ? folder->GetCount() : 0;
    for (int queue = 0; queue < kQueueCount; ++queue) {
        if (queue > 0 && Interrupted(queue))
            break;
        const Range range = CurrentRange(queue);
        if (range.first < 0 || range.last < 0) {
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
        if (range.last < range.first) {
            release(range.last + 1, range.first - 1);
        } else {
            release(0, range.first - 1);
            release(range.last + 1, count - 1);
        }
    }
}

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
    AbortAndWake();
}

void CZPCacheManager::OnContentRenamed(CZPFolder* folder, IZPContentBase* content, LPCWSTR oldName)
{
    if (!content || !oldName)
        return;
    CZPLock lock(&m_lock);
    if (!IsFolderContent(content)) {
        for (auto entry = m_bitmaps.begin(); entry != m_bitmaps.end(); ++entry) {
            const std::u16string name = entry->second ? entry->second->GetRecordedFileName() : std::u16string();
            const size_t slash = name.find_last_of(u"\\/");
            const std::u16string file = slash == std::u16string::npos ? name : name.substr(slash + 1);
            if (lstrcmpiW(file.c_str(), oldName) == 0) {
                m_bitmaps.erase(entry);
                break;
            }
        }
        if (m_record)
            m_record->RenameEntry(oldName, content->GetName());
        return;
    }
    if (!m_indexOpen || !folder)
        return;
    const std::u16string oldPath = ContentFullPath(folder) + u"\\" + oldName;
    ThumbCacheIndexRenameFolder(m_index, oldPath.c_str(), ContentFullPath(content).c_str());
}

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
            if (name.size() >= std::char_traits<char16_t>::length(content->GetName())
                && lstrcmpiW(name.c_str() + name.size() - std::char_traits<char16_t>::length(content->GetName()),
                       content->GetName())
                    == 0) {
                m_bitmaps.erase(entry);
                break;
            }
        }
    }
    AbortAndWake();
}
