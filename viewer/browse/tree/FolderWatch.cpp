/*
 * Turns inotify events into a list of child folders that came or went. One non-blocking descriptor
 * serves all watched folders, and a map from watch number to folder path ties an event back to its
 * folder, so kernel and map have to change together. Read waits once, then drains the queue and
 * looks each event up in that map.
 */
#include "browse/tree/FolderWatch.h"

#include "winutf.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace viewer {

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

} // namespace

FolderWatch::FolderWatch()
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

void FolderWatch::Watch(const std::u16string& folder)
{
    if (m_fd < 0 || folder.empty() || IsWatching(folder))
        return;
    const int wd = inotify_add_watch(m_fd, win32::ToUtf8(folder).c_str(), kMask);
    if (wd >= 0)
        m_folders[wd] = folder;
}

void FolderWatch::Unwatch(const std::u16string& folder)
{
    for (auto it = m_folders.begin(); it != m_folders.end(); ++it) {
        if (it->second == folder) {
            inotify_rm_watch(m_fd, it->first);
            m_folders.erase(it);
            return;
        }
    }
}

bool FolderWatch::IsWatching(const std::u16string& folder) const
{
    for (const auto& [wd, path] : m_folders)
        if (path == folder)
            return true;
    return false;
}

std::vector<FolderWatch::Change> FolderWatch::Read(int timeoutMs)
{
    std::vector<Change> changes;
    if (m_fd < 0)
        return changes;
    pollfd p { m_fd, POLLIN, 0 };
    if (poll(&p, 1, timeoutMs) <= 0)
        return changes;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            auto folder = m_folders.find(event.wd);
            // Events can still be queued for a folder already taken out by Unwatch, among them the
            // IN_IGNORED its removal raises; they find no entry here.
            if (folder == m_folders.end())
                continue;
            if (event.mask & IN_IGNORED) {
                m_folders.erase(folder);
                continue;
            }
            if (!(event.mask & IN_ISDIR) || event.len == 0)
                continue;
            // A rename inside one folder comes out as two changes: IN_MOVED_FROM gives the old
            // name with added false, IN_MOVED_TO the new one with true.
            const bool added = (event.mask & (IN_CREATE | IN_MOVED_TO)) != 0;
            changes.push_back({ folder->second, win32::FromUtf8(name), added });
        }
    }
    return changes;
}

} // namespace viewer
