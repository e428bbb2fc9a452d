#pragma once

// The cloud drive's photos in the image view. A photo shown from the drive's local mirror is a
// thumbnail; its full-size file lies in the mirror's full-size branch and is downloaded on
// demand. The program installs the source while it has a drive; without one no photo is a
// cloud photo.

#include <cstdint>
#include <functional>
#include <string>

namespace viewer {

struct CloudPhotoSource {
    using Progress = std::function<void(int state, int64_t total, int64_t done)>;
    // The full-size file of a mirror thumbnail; "" for any other path.
    std::function<std::u16string(const std::u16string& path)> fullSizePath;
    // Starts downloading it for `owner`: `progress` on the user-interface thread (state 0
    // running, 1 stopped, 2 done). False when nothing was started.
    std::function<bool(const std::u16string& thumbPath, const void* owner, Progress progress)> download;
    // `owner` is gone: no more progress for it.
    std::function<void(const void* owner)> forget;
};

void SetCloudPhotoSource(CloudPhotoSource source);
const CloudPhotoSource& GetCloudPhotoSource();

} // namespace viewer
