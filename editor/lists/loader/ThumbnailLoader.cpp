/*
 * Works out which thumbnails a list should ask for and keeps the process's one CZPCacheManager.
 * RequestVisible turns an item count and the visible indexes into a small and a large range and
 * queues both with the loader it is given. The loader sits in a static slot whose mutex guards its
 * making and its removal. GetThumbnailLoader lends out a raw pointer, which must not be used once
 * DestroyThumbnailLoader has run.
 */
#include "lists/loader/ThumbnailLoader.h"

#include "content/bitmap/BitmapThumbnailOps.h"

#include <algorithm>
#include <memory>
#include <mutex>

using namespace content;

using namespace suitelists;

namespace editorlists {

namespace {

constexpr int kMinWidening = 20;

struct LoaderSlot {
    std::mutex lock;
    std::unique_ptr<CZPCacheManager> loader;
    bool tried { false };
};

LoaderSlot& Slot()
{
    static LoaderSlot slot;
    return slot;
}

} // namespace

CZPCacheManager::Options EditorLoaderOptions()
{
    CZPCacheManager::Options options;
    options.overLimit = CZPCacheManager::Options::OverLimit::WipeAll;
    return options;
}

// With 100 items and 40..55 on screen, small is 0..99 and large widens by max(20, 2 * 15) = 30 to
// 10..85. Visible indexes past the end are clamped first, so both ranges stay inside the list.
EditRequests MakeEditRequests(int count, int visibleFirst, int visibleLast)
{
    EditRequests requests;
    if (count <= 0 || visibleFirst < 0 || visibleLast < visibleFirst)
        return requests;
    const int lastIndex = count - 1;
    visibleFirst = std::min(visibleFirst, lastIndex);
    visibleLast = std::min(visibleLast, lastIndex);
    requests.small = { 0, lastIndex, visibleFirst, visibleLast, 1 };
    const int widen = std::max(kMinWidening, 2 * (visibleLast - visibleFirst));
    requests.large = { std::max(0, visibleFirst - widen), std::min(lastIndex, visibleLast + widen), visibleFirst,
        visibleLast, 1 };
    return requests;
}

void RequestVisible(CZPCacheManager& loader, CZPFolder* folder, int count, int visibleFirst, int visibleLast, int force)
{
    const EditRequests requests = MakeEditRequests(count, visibleFirst, visibleLast);
    const auto send = [&](const CZPCacheManager::Range& range, int queue) {
        loader.RequestContent(folder, range.first, range.last, range.visibleFirst, range.visibleLast, queue, force,
            range.extra);
    };
    send(requests.small, CZPCacheManager::kQueueSmallThumbs);
    send(requests.large, CZPCacheManager::kQueueLargeThumbs);
}

CZPCacheManager* GetThumbnailLoader()
{
    LoaderSlot& slot = Slot();
    std::lock_guard guard(slot.lock);
    if (!slot.tried) {
        // Set before the attempt, so a cache folder that failed to open is not tried again on
        // every call.
        slot.tried = true;
        // The lists measure and draw the thumbnails it makes through these.
        InstallBitmapThumbnailOps();
        auto loader = std::make_unique<CZPCacheManager>(EditorLoaderOptions());
        if (loader->SetCacheFolder(kEditCacheFolder)) {
            loader->StartThread();
            // Compose mode: large thumbnails are fitted into the lists' cells.
            loader->SetListShown(1);
            slot.loader = std::move(loader);
        }
    }
    return slot.loader.get();
}

void DestroyThumbnailLoader()
{
    LoaderSlot& slot = Slot();
    std::unique_ptr<CZPCacheManager> loader;
    {
        std::lock_guard guard(slot.lock);
        // Taken out under the lock but shut down after it, so a caller of GetThumbnailLoader does
        // not wait for Shutdown.
        loader = std::move(slot.loader);
        slot.tried = false;
    }
    if (loader)
        loader->Shutdown();
}

} // namespace editorlists
