#pragma once

// Loads, on one worker thread, everything pictorial the viewer shows for the folder in view:
// full-size bitmaps of the photos around the one shown (queue 0), small and large thumbnails
// of a list's items (queues 1 and 3) and previews of the first photos of its subfolders
// (queues 2 and 4). Callers hand it the folder and, per queue, the range of indexes that
// matters and the part of it that is visible; the worker does visible items first and starts
// over as soon as a range changes. Thumbnails are kept in the on-disk thumbnail cache.
//
// Threads: the request and setter calls come from the user-interface thread; the worker and
// the threads of the parallel thumbnail loops share state only under the manager's locks.
// Decoded full-size bitmaps reach the page windows by a posted message 9024 whose lParam is a
// ticket for TakePostedBitmap (0 when the decode failed); the worker never waits for a window.

#include "content/bitmap/BitmapPtr.h"
#include "content/folders/ContentRefPtr.h"
#include "common/sync/CZPCriticalSection.h"
#include "content/thumbcache/ThumbCacheIndex.h"
#include "suitelists/ILoadBitmap.h"
#include "wintypes.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace content { class HelperThreads; }
namespace content { class CZPFolder; }
namespace content { class IZPContentBase; }

class CZPCacheManager {
public:
    static constexpr int kQueueCount = 5;
    static constexpr UINT kBitmapReadyMessage = 9024;
    static constexpr int kNotifyWindowCount = 3;
    static constexpr int kCellSize = 340;
    static constexpr int kSmallBox = 100;
    // Bytes a thumbnail of width × height may take when encoded, JPEG or PNG: the JPEG encoder's
    // worst case without chroma subsampling, which bounds PNG of four 8-bit channels too. Noise
    // does not compress, so a smaller buffer would drop such a photo's thumbnail.
    static int EncodeCapacity(int width, int height);
    static constexpr int kPreviewCount = 4;

    enum Queue : int {
        kQueueBitmaps = 0,
        kQueueSmallThumbs = 1,
        kQueueSmallPreviews = 2,
        kQueueLargeThumbs = 3,
        kQueueLargePreviews = 4,
    };

    // {range first, range last, visible first, visible last, extra}; -1 first: not in use.
    struct Range {
        int first { -1 };
        int last { -1 };
        int visibleFirst { -1 };
        int visibleLast { -1 };
        int extra { 0 };
        bool SameAs(const Range& other) const
        {
            return first == other.first && last == other.last && visibleFirst == other.visibleFirst
                && visibleLast == other.visibleLast;
        }
    };

    using LoaderFactory
        = std::function<std::unique_ptr<ILoadBitmap>(content::IZPContentBase* content, const std::u16string& password)>;
    // The four layout values of a thumbnail cell of the given width: horizontal inset,
    // vertical inset, box width, box height. Provided by the thumbnail lists.
    struct CellLayout {
        int insetX;
        int insetY;
        int boxWidth;
        int boxHeight;
    };
    using CellLayoutSource = std::function<CellLayout(int cellWidth)>;

    // What the programs that run a loader do differently. The viewer's are the defaults.
    struct Options {
        // At shutdown, a cache grown past `sizeLimit` bytes loses its least recently used
        // folders (the viewer) or is wiped whole (the editor).
        enum class OverLimit { EvictOldest, WipeAll };
        OverLimit overLimit { OverLimit::EvictOldest };
        int64_t sizeLimit { content::kThumbCacheSizeLimit };
    };

    CZPCacheManager();
    explicit CZPCacheManager(Options options);
    ~CZPCacheManager();
    CZPCacheManager(const CZPCacheManager&) = delete;
    CZPCacheManager& operator=(const CZPCacheManager&) = delete;

    // The cache folder is the product data folder with `name` appended, made when missing.
    bool SetCacheFolder(LPCWSTR name);
    const std::u16string& GetIndexPath() const { return m_indexPath; }
    // Starts the worker once; later calls do nothing.
    void StartThread();
    // Stops the worker and waits for it to end.
    void StopThread();
    // Stops the worker, stamps and saves the cache, trims it, frees everything. Repeatable.
    void Shutdown();

    // Has the worker load the thumbnail records of the folder at `path` while the caller lists
    // it, ahead of the folder's first request. Only for the first folder, when no other is in
    // view; otherwise (and before the worker runs) the records are loaded at the request.
    void PrepareFolder(LPCWSTR path);

    // The one request call: the folder in view and the range of one queue. The manager holds
    // a reference of its own to the folder; the caller keeps its own. `force` wakes the worker
    // even when nothing changed.
    void RequestContent(
        content::CZPFolder* folder, int first, int last, int visibleFirst, int visibleLast, int queue, int force, int extra);
    void SetAutoRotate(int value);
    // Full-size photos (queue 0) are decoded fitted into this box, never enlarged; the page
    // views decode the full resolution themselves when a zoom needs it. 0 × 0: full size.
    void SetDisplayBox(int width, int height)
    {
        m_boxWidth = width;
        m_boxHeight = height;
    }
    int GetAutoRotate() const { return m_autoRotate; }
    void ReloadAll();
    void SetCellSize(int width, int height);
    void SetListShown(int shown);
    void SetArchivePassword(LPCWSTR password);
    std::u16string GetArchivePassword();
    void SetArchiveEffect(int flag) { m_archiveEffect = flag; }
    int GetArchiveEffect() const { return m_archiveEffect; }
    bool HasBitmap(int index);
    content::BitmapPtr GetBitmap(int index);
    void ClearBitmaps();
    void ClearDoneFlags();
    void ClearQueueDoneFlags(int queue);
    void ResetRequests();
    void TakeRequest(int queue);

    // A page window that gets message 9024 (slot 0 image view, 1 full screen, 2 slideshow).
    void SetNotifyWindow(int slot, HWND window);
    // The bitmap a message 9024 carries; each ticket can be taken once.
    content::BitmapPtr TakePostedBitmap(LPARAM ticket);

    // Content-observer handlers (hooked by the main frame).
    void OnContentRemoved(content::CZPFolder* folder, content::IZPContentBase* content);
    void OnContentRenamed(content::CZPFolder* folder, content::IZPContentBase* content, LPCWSTR oldName);
    void OnContentModified(content::CZPFolder* folder, content::IZPContentBase* content);

    void SetLoaderFactory(LoaderFactory factory) { m_loaderFactory = std::move(factory); }
    void SetCellLayoutSource(CellLayoutSource source) { m_cellLayout = std::move(source); }

    // Waits until the worker has nothing left to do (tests and benchmarks); false after the
    // time-out.
    bool WaitUntilIdle(int timeoutMs);
    // True when a thumbnail queue has a visible range and every picture in it has its
    // thumbnail: the first screenful of a list can be drawn complete.
    bool VisibleThumbnailsReady();

    // Thumbnail fit rule: a size of w × h's aspect inside the box, a smaller source kept.
    static SIZE FitThumbnail(int width, int height, int boxWidth, int boxHeight);

private:
    using FolderRef = content::ContentRefPtr<content::CZPFolder>;
    using ContentRef = content::ContentRefPtr<content::IZPContentBase>;

    struct HandOut;
    void WorkerThread();
    void StartHelpers();
    void StopHelpers();
    void RunHandOutTogether(HandOut& job);
    void SwitchFolder();
    // The current folder's records when they loaded; the worker's own view of them.
    content::ThumbCacheFolder* LoadedRecord() const { return m_recordLoaded ? m_record : nullptr; }
    void PrepareRecord(const std::u16string& path);
    bool Interrupted(int queue);
    int RunQueueInOrder(int queue, int pass);
    int RunQueueParallel(int queue, int pass);
    void LoadItem(
        int pass, content::ThumbCacheFolder* record, content::CZPFolder* folder, int index, int queue, int stamp, int extra, int visible);
    bool NeedsLoad(int queue, int index, content::IZPContentBase* item);
    // What loading an item's full picture came to.
    struct FullLoad {
        LoadOutcome outcome { LoadOutcome::NothingToLoad };
        // Loaded, and the folder's records already hold the item's thumbnails.
        bool hasRecord { false };
    };
    FullLoad LoadFullBitmap(content::ThumbCacheFolder* record, int index, content::IZPContentBase* item, const content::BitmapPtr& bitmap);
    int SetFromCache(content::ThumbCacheFolder* record, content::IZPContentBase* item, int queue, int state);
    content::CThumbnailDataObj* FindValidRecord(content::ThumbCacheFolder* record, content::IZPContentBase* item, bool small);
    void MakeAndStoreThumbnails(content::ThumbCacheFolder* record, content::IZPContentBase* item, const content::BitmapPtr& bitmap, int visible);
    void MakeThumbnailDirect(content::IZPContentBase* item, const content::BitmapPtr& bitmap, int queue);
    // `stored`: the thumbnail's size as stored when it was decoded reduced (else empty).
    void SetLargeThumbnail(const content::BitmapPtr& bitmap, content::IZPContentBase* item, int width, int height, int bits, int size,
        int state, SIZE stored = {});
    // The picture area of the item's cell when it is in the folder the list shows.
    struct CellArea {
        bool inCells { false };
        int width { 0 };
        int height { 0 };
    };
    CellArea CellAreaFor(content::IZPContentBase* item);
    // The fewest pixels on each side a large thumbnail of a `width` x `height` file needs to be
    // fitted to the list's cells; 0 when it is kept as large as it is.
    int CellFitMinSide(content::IZPContentBase* item, int width, int height);
    void LoadFolderPreview(int queue, int pass, int extra, content::CZPFolder* folder, int index);
    void ReleaseOutsideRanges();
    void ReleaseIndex(int queue, int index);
    void ReleasePictureThumbnails(bool small, bool large);
    void PostBitmap(int index, const content::BitmapPtr& bitmap);
    void Wake();
    void AbortAndWake();
    Range Requested(int queue);
    Range CurrentRange(int queue);
    bool RequestChanged(int queue);
    FolderRef CurrentFolder();
    bool IsVisible(int queue, int index);
    std::unique_ptr<ILoadBitmap> MakeLoader(content::IZPContentBase* content);

    // Guards the bitmap map, thumbnails set on contents and the cache index and records.
    common::CZPCriticalSection m_lock { 4000 };
    std::map<int, content::BitmapPtr> m_bitmaps;
    content::ThumbCacheIndex m_index;
    bool m_indexOpen { false };
    content::ThumbCacheFolder* m_record { nullptr };
    bool m_recordLoaded { false };
    // The path whose records were loaded ahead of its folder's first request.
    std::u16string m_preparedPath;

    // Guards what the user-interface thread hands the worker.
    std::mutex m_requestLock;
    std::condition_variable m_wakeSignal;
    std::condition_variable m_idleSignal;
    bool m_wake { false };
    bool m_idle { true };
    std::array<Range, kQueueCount> m_requested {};
    FolderRef m_next;
    bool m_hasNext { false };
    std::u16string m_preparePath;
    FolderRef m_current;
    std::array<HWND, kNotifyWindowCount> m_notify {};
    std::map<LPARAM, content::BitmapPtr> m_posted;
    LPARAM m_nextTicket { 1 };
    std::u16string m_password;

    // Written under the request lock (the worker reads its own writes without it).
    std::array<Range, kQueueCount> m_currentRange {};

    std::thread m_thread;
    // Threads that take thumbnails off a hand-out list together with the worker: one per core
    // beside it, from the worker's start to its stop.
    std::unique_ptr<content::HelperThreads> m_helpers;
    std::atomic<int> m_stop { 1 };
    std::atomic<int> m_abort { 0 };
    std::atomic<int> m_archiveEffect { 0 };
    std::atomic<int> m_autoRotate { 1 };
    std::atomic<int> m_boxWidth { 0 };
    std::atomic<int> m_boxHeight { 0 };
    std::atomic<int> m_cellWidth { kCellSize };
    std::atomic<int> m_cellHeight { kCellSize };
    std::atomic<int> m_listShown { 0 };
    std::array<std::array<std::atomic<int>, 2>, kQueueCount> m_done {};
    bool m_shutDown { false };
    std::array<int, 4> m_previewIcons {};

    Options m_options;
    std::u16string m_indexPath;
    LoaderFactory m_loaderFactory;
    CellLayoutSource m_cellLayout;
};
