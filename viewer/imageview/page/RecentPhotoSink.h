#pragma once

// Where the page views record the photos the user looks at: the recent list. The program
// installs the sink over its records and its cloud drive; without one nothing is recorded.

#include <functional>
#include <string>

namespace viewer {

struct RecentPhotoSink {
    // Queues a path in the recent list.
    std::function<void(const std::u16string& path)> enqueue;
    // Whether the path lies in the cloud drive's mirror (the drive lists those itself).
    std::function<bool(const std::u16string& path)> isInCloudCache;
};

void SetRecentPhotoSink(RecentPhotoSink sink);
const RecentPhotoSink& GetRecentPhotoSink();

} // namespace viewer
