/*
 * Turns the visible part of a folder list into one request per thumbnail queue. Small pictures are
 * asked for over the whole folder, large ones only near the visible rows, and the bitmap queue
 * gets a range of -1. The folder must not be null.
 */
#include "suitelists/ListRequests.h"

#include "suitelists/CZPCacheManager.h"
#include "content/folders/CZPFolder.h"

#include <algorithm>

using namespace content;

namespace suitelists {

ThumbnailSpan LargeThumbnailSpan(int first, int end, int count)
{
    // The margin on each side is twice the visible length, at least 20. Rows 50 to 60 of 100 give
    // 30 to 80; rows 0 to 5 give 0 to 25.
    const int span = std::max(2 * (end - first), 20);
    return { std::max(first - span, 0), std::min(end + span, count - 1) };
}

void RequestLocalListThumbnails(const ThumbnailRequester& requester, CZPFolder* folder, int first, int end, int wake)
{
    const int count = folder->GetCount();
    const auto [from, to] = LargeThumbnailSpan(first, end, count);
    requester(folder, 0, count - 1, first, end, CZPCacheManager::kQueueSmallThumbs, wake, 1);
    requester(folder, from, to, first, end, CZPCacheManager::kQueueLargeThumbs, wake, 1);
    requester(folder, -1, -1, -1, -1, CZPCacheManager::kQueueBitmaps, wake, 0);
    requester(folder, 0, count - 1, first, end, CZPCacheManager::kQueueSmallPreviews, wake, 1);
    requester(folder, from, to, first, end, CZPCacheManager::kQueueLargePreviews, wake, 1);
}

} // namespace suitelists
