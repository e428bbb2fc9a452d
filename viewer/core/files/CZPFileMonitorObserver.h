#pragma once

// The process-wide source of file-change events. Handlers get paths; the renames get the new
// path first and the old one second. The most recently attached handler is called first.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace viewer {

enum class FileEvent : int {
    FileRename,
    FileCreate,
    FileDelete,
    FileUpdated,
    DirRename,
    DirCreate,
    DirDelete,
    DirUpdated,
    MediaInserted,
    MediaRemoved,
    DriveAdded,
    DriveRemoved,
    ChangeAttributes,
};
constexpr int kFileEventCount = 13;

class CZPFileMonitorObserver {
public:
    using Handler = std::function<void(const std::u16string& first, const std::u16string& second)>;
    using Cookie = int;

    static CZPFileMonitorObserver& Instance();

    Cookie Attach(FileEvent event, Handler handler);
    // 0 when removed, 1 when no handler had the cookie.
    int Detach(Cookie cookie);
    void Raise(FileEvent event, const std::u16string& first, const std::u16string& second = {});

private:
    struct Entry {
        Cookie cookie;
        FileEvent event;
        Handler handler;
    };
    std::mutex m_lock;
    std::vector<Entry> m_entries; // newest first
    Cookie m_next { 1 };
};

} // namespace viewer
