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
//
// The manager runs the worker and keeps the decoded bitmaps and the cache index; what is asked
// of the worker is its RequestScheduler's, the thumbnails its ThumbnailMaker's and the posted
// bitmaps its BitmapMailbox's.

#include "content/bitmap/BitmapPtr.h"
#include "content/folders/ContentRefPtr.h"
#include "common/sync/CZPCriticalSection.h"
#include "content/thumbcache/ThumbCacheIndex.h"
#include "suitelists/BitmapMailbox.h"
#include "suitelists/ILoadBitmap.h"
#include "suitelists/RequestScheduler.h"
#include "suitelists/ThumbnailMaker.h"
#include "wintypes.h"

#include <array>
#include <atomic>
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

namespace suitelists {

class CZPCacheManager {
public:
    static constexpr int kQueueCount = suitelists::RequestScheduler::kQueueCount;
    static constexpr UINT kBitmapReadyMessage = 9024;
    static constexpr int kNotifyWindowCount = suitelists::BitmapMailbox::kWindowCount;
    static constexpr int kCellSize = suitelists::ThumbnailMaker::kCellSize;
    static constexpr int kSmallBox = suitelists::ThumbnailMaker::kSmallBox;
    // Bytes a thumbnail of width × height may take when encoded, JPEG or PNG: the JPEG encoder's
    // worst case without chroma subsampling, which bounds PNG of four 8-bit channels too. Noise
    // does not compress, so a smaller buffer would drop such a photo's thumbnail.
    static int EncodeCapacity(int width, int height) { return suitelists::ThumbnailMaker::EncodeCapacity(width, height); }
    static constexpr int kPreviewCount = 4;

    enum Queue : int {
        kQueueBitmaps = 0,
        kQueueSmallThumbs = 1,
        kQueueSmallPreviews = 2,
        kQueueLargeThumbs = 3,
        kQueueLargePreviews = 4,
    };

    using Range = suitelists::QueueRange;

    using LoaderFactory
        = std::function<std::unique_ptr<ILoadBitmap>(content::IZPContentBase* content, const std::u16string& password)>;
    // The four layout values of a thumbnail cell of the given width: horizontal inset,
    // vertical inset, box width, box height. Provided by the thumbnail lists.
    using CellLayout = suitelists::ThumbnailMaker::CellLayout;
    using CellLayoutSource = suitelists::ThumbnailMaker::CellLayoutSource;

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
    int GetAutoRotate() const { return m_maker.AutoRotate(); }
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
    void ClearDoneFlags() { m_scheduler.ClearDoneFlags(); }
    void ClearQueueDoneFlags(int queue) { m_scheduler.ClearQueueDoneFlags(queue); }
    void ResetRequests() { m_scheduler.ResetRequests(); }
    void TakeRequest(int queue) { m_scheduler.TakeRequest(queue); }

    // A page window that gets message 9024 (slot 0 image view, 1 full screen, 2 slideshow).
    void SetNotifyWindow(int slot, HWND window) { m_mailbox.SetWindow(slot, window); }
    // The bitmap a message 9024 carries; each ticket can be taken once.
    content::BitmapPtr TakePostedBitmap(LPARAM ticket) { return m_mailbox.Take(ticket); }

    // Content-observer handlers (hooked by the main frame).
    void OnContentRemoved(content::CZPFolder* folder, content::IZPContentBase* content);
    void OnContentRenamed(content::CZPFolder* folder, content::IZPContentBase* content, LPCWSTR oldName);
    void OnContentModified(content::CZPFolder* folder, content::IZPContentBase* content);

    void SetLoaderFactory(LoaderFactory factory) { m_loaderFactory = std::move(factory); }
    void SetCellLayoutSource(CellLayoutSource source) { m_maker.SetCellLayoutSource(std::move(source)); }

    // Waits until the worker has nothing left to do (tests and benchmarks); false after the
    // time-out.
    bool WaitUntilIdle(int timeoutMs) { return m_scheduler.WaitUntilIdle(timeoutMs); }
    // True when a thumbnail queue has a visible range and every picture in it has its
    // thumbnail: the first screenful of a list can be drawn complete.
    bool VisibleThumbnailsReady();

    // Thumbnail fit rule: a size of w × h's aspect inside the box, a smaller source kept.
    static SIZE FitThumbnail(int width, int height, int boxWidth, int boxHeight)
    {
        return suitelists::ThumbnailMaker::Fit(width, height, boxWidth, boxHeight);
    }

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
    bool Interrupted(int queue) const { return m_scheduler.Interrupted(queue); }
    // How a walk of a queue ended.
    enum class Walk { Finished, Interrupted };
    Walk RunQueueInOrder(int queue, int pass);
    Walk RunQueueParallel(int queue, int pass);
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
    void LoadFolderPreview(int queue, int pass, int extra, content::CZPFolder* folder, int index);
    void ReleaseOutsideRanges();
    void ReleaseIndex(int queue, int index);
    void ReleasePictureThumbnails(bool small, bool large);
    void PostBitmap(int index, const content::BitmapPtr& bitmap) { m_mailbox.Post(index, bitmap); }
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

    suitelists::RequestScheduler m_scheduler;
    // Fits to the cells of the folder in view; made in the constructor, where a folder is complete.
    suitelists::ThumbnailMaker m_maker;
    suitelists::BitmapMailbox m_mailbox { kBitmapReadyMessage };

    std::mutex m_passwordLock;
    std::u16string m_password;

    std::thread m_thread;
    // Threads that take thumbnails off a hand-out list together with the worker: one per core
    // beside it, from the worker's start to its stop.
    std::unique_ptr<content::HelperThreads> m_helpers;
    std::atomic<int> m_archiveEffect { 0 };
    std::atomic<int> m_boxWidth { 0 };
    std::atomic<int> m_boxHeight { 0 };
    bool m_shutDown { false };
    std::array<int, 4> m_previewIcons {};

    Options m_options;
    std::u16string m_indexPath;
    LoaderFactory m_loaderFactory;
};

} // namespace suitelists
