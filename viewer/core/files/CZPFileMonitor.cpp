/*
 * Runs one background thread that waits on inotify, the mount table and a wake descriptor, and
 * turns what it reads into shell event codes. Post stores the paths of a change under a ticket and
 * sends only ticket and code to each window; OnShellNotify trades the ticket back for the paths
 * and raises the observer event on the calling thread. Registrations, watches, pending tickets and
 * the mount list are shared between threads under m_lock. The first successful Register starts the
 * thread, and Shutdown ends it for good.
 */
#include "core/files/CZPFileMonitor.h"

#include "core/files/CZPFileMonitorObserver.h"
#include "common/files/DriveList.h"
#include "fileapi.h"
#include "winuser.h"
#include "winutf.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace viewer {

using namespace common;

namespace {

// IN_CLOSE_WRITE reports a rewritten file once its writer closes it, not at each write.
constexpr uint32_t kWatchMask
    = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

struct EventRow {
    LPARAM code;
    FileEvent event;
};

// Shell event code → observer event; renames hand the paths over swapped.
constexpr EventRow kEventTable[] = {
    { SHCNE_RENAMEITEM, FileEvent::FileRename },
    { SHCNE_CREATE, FileEvent::FileCreate },
    { SHCNE_DELETE, FileEvent::FileDelete },
    { SHCNE_MKDIR, FileEvent::DirCreate },
    { SHCNE_RMDIR, FileEvent::DirDelete },
    { SHCNE_MEDIAINSERTED, FileEvent::MediaInserted },
    { SHCNE_MEDIAREMOVED, FileEvent::MediaRemoved },
    { SHCNE_DRIVEREMOVED, FileEvent::DriveRemoved },
    { SHCNE_DRIVEADD, FileEvent::DriveAdded },
    { SHCNE_ATTRIBUTES, FileEvent::ChangeAttributes },
    { SHCNE_UPDATEDIR, FileEvent::DirUpdated },
    { SHCNE_UPDATEITEM, FileEvent::FileUpdated },
    { SHCNE_RENAMEFOLDER, FileEvent::DirRename },
};

// "/a/b" gives "/a" and "/a" gives "/"; a path without a slash gives an empty string, which Watch
// ignores.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The root already ends in a slash, so it is handled apart to avoid "//name".
std::string Join(const std::string& folder, const char* name)
{
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

} // namespace

CZPFileMonitor::CZPFileMonitor() = default;

CZPFileMonitor::~CZPFileMonitor()
{
    Shutdown();
}

int CZPFileMonitor::Register(HWND window)
{
    if (!window)
        return 0;
    std::lock_guard guard(m_lock);
    // A negative m_inotify means not started yet. Once Shutdown has set m_stop, no new start is
    // made and Register returns 0.
    if (m_inotify < 0 && !m_stop) {
        m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_mountFd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (m_inotify < 0 || m_wakeFd < 0)
            return 0;
        // The volumes present now are the baseline for CheckMounts, so they are not announced as
        // new.
        for (const MountedVolume& volume : GetMountedVolumes())
            m_mounts.emplace_back(volume.root, volume.removable);
        // A folder set before the first registration was only remembered, as there was no inotify
        // descriptor then; its watches are added here.
        if (!m_folder.empty()) {
            const std::string folder = win32::NativePath(m_folder);
            Watch(folder);
            Watch(ParentOf(folder));
        }
        m_thread = std::thread([this] { Run(); });
    }
    if (m_inotify < 0)
        return 0;
    // Ids start at 1, since 0 marks a window as unregistered. Registering again just replaces the
    // id, so the window still gets one message per change.
    m_registrations[window] = m_nextId++;
    return 1;
}

int CZPFileMonitor::Unregister(HWND window)
{
    std::lock_guard guard(m_lock);
    // operator[] adds an entry with id 0 for an unknown window, which reads as not registered;
    // Post skips such entries.
    int& id = m_registrations[window];
    if (id == 0)
        return 0;
    id = 0;
    return 1;
}

// Expects m_lock to be held by the caller. A path that cannot be watched, or is no directory, is
// passed over silently and the other watches go on working.
void CZPFileMonitor::Watch(const std::string& path)
{
    if (path.empty() || m_inotify < 0)
        return;
    const int descriptor = inotify_add_watch(m_inotify, path.c_str(), kWatchMask | IN_ONLYDIR);
    if (descriptor >= 0)
        m_watches[descriptor] = path;
}

void CZPFileMonitor::SetWatchedFolder(const std::u16string& folder)
{
    std::lock_guard guard(m_lock);
    if (folder == m_folder)
        return;
    m_folder = folder;
    if (m_inotify < 0)
        return;
    // Events of the old folder may still be queued. With its descriptors gone from m_watches,
    // ReadInotify finds no folder for them and drops them.
    for (const auto& [descriptor, path] : m_watches)
        inotify_rm_watch(m_inotify, descriptor);
    m_watches.clear();
    if (folder.empty())
        return;
    const std::string native = win32::NativePath(folder);
    Watch(native);
    // The parent's watch reports renaming or deleting the folder itself with its name, which the
    // folder's own watch cannot give.
    Watch(ParentOf(native));
}

void CZPFileMonitor::Shutdown()
{
    // The flag must be set before the wake-up, as Run tests it right after poll returns.
    m_stop = true;
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    }
    // Joined before m_lock is taken: the thread may need that lock to finish its work, so holding
    // it here could deadlock. The descriptors are closed only after the thread has stopped using
    // them.
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard guard(m_lock);
    for (int* fd : { &m_inotify, &m_wakeFd, &m_mountFd }) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    m_watches.clear();
    m_pending.clear();
}

void CZPFileMonitor::Post(LPARAM code, const std::u16string& first, const std::u16string& second)
{
    std::lock_guard guard(m_lock);
    for (const auto& [window, id] : m_registrations) {
        if (id == 0)
            continue;
        // Each window gets a ticket of its own, so one change seen by two windows makes two
        // pending entries, each used up separately.
        const WPARAM ticket = m_nextTicket++;
        // Stored before the message is posted, so the window's thread finds the change however
        // quickly it reacts. If posting fails, the entry is taken out again, since nobody would
        // collect it.
        m_pending.emplace(ticket, Change { code, first, second });
        if (!PostMessageW(window, WM_ZP_SHELLNOTIFY, ticket, code))
            m_pending.erase(ticket);
    }
}

void CZPFileMonitor::OnShellNotify(WPARAM ticket, LPARAM code)
{
    Change change;
    {
        std::lock_guard guard(m_lock);
        const auto found = m_pending.find(ticket);
        // An unknown or already used ticket, or one whose code differs from the message, raises
        // nothing.
        if (found == m_pending.end() || found->second.code != code)
            return;
        change = std::move(found->second);
        // The lock ends with this block, before handlers run; one that calls SetWatchedFolder
        // would otherwise block on the mutex its own thread holds.
        m_pending.erase(found);
    }
    for (const EventRow& row : kEventTable) {
        if (row.code != change.code)
            continue;
        // Post stores a rename as old path, new path, while the observer gets the new one first:
        // a.jpg renamed to b.jpg raises (b.jpg, a.jpg).
        if (row.code == SHCNE_RENAMEITEM || row.code == SHCNE_RENAMEFOLDER)
            CZPFileMonitorObserver::Instance().Raise(row.event, change.second, change.first);
        else
            CZPFileMonitorObserver::Instance().Raise(row.event, change.first);
        return;
    }
}

void CZPFileMonitor::Run()
{
    while (!m_stop) {
        // The mount table signals a change through POLLPRI and POLLERR, not POLLIN. Its descriptor
        // stands last so that the count of 2 below leaves it out when it could not be opened.
        std::array<pollfd, 3> fds { { { m_inotify, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 }, { m_mountFd, POLLPRI, 0 } } };
        const int count = poll(fds.data(), m_mountFd >= 0 ? 3 : 2, -1);
        // A failed poll, such as one interrupted by a signal, is tried again; the loop condition
        // still sees m_stop.
        if (count < 0)
            continue;
        if (m_stop)
            break;
        if (fds[0].revents & POLLIN)
            ReadInotify();
        if (m_mountFd >= 0 && (fds[2].revents & (POLLPRI | POLLERR)))
            CheckMounts();
    }
}

// The kernel queues the two halves of a rename one after the other, and the reader can wake
// between them: a move-from that ends a read waits this long for its move-to before it counts
// as a delete.
constexpr int kMovePairWaitMs = 50;

// Drains the inotify queue in rounds: each read is decoded into items under the lock, then the
// items are posted without it, because Post takes the same lock. The round trip is repeated until
// the non-blocking read has nothing more and no half of a rename is waiting.
void CZPFileMonitor::ReadInotify()
{
    struct Item {
        uint32_t mask;
        uint32_t cookie;
        std::string path;
    };
    // Aligned because the raw bytes are read in place as inotify_event records.
    alignas(inotify_event) char buffer[64 * 1024];
    std::vector<Item> carried; // an unpaired move-from that ended the last read
    for (;;) {
        const ssize_t length = read(m_inotify, buffer, sizeof buffer);
        if (length <= 0) {
            if (carried.empty())
                return;
            pollfd more { m_inotify, POLLIN, 0 };
            // New events within the wait lead to another read, with the waiting move-from still in
            // `carried`.
            if (poll(&more, 1, kMovePairWaitMs) > 0)
                continue;
            const bool folder = (carried.front().mask & IN_ISDIR) != 0;
            Post(folder ? SHCNE_RMDIR : SHCNE_DELETE, win32::FromUtf8(carried.front().path));
            return;
        }
        // The carried move-from goes to the front, so a move-to that opens this read is directly
        // after it and the pair is found below.
        std::vector<Item> items = std::move(carried);
        carried.clear();
        {
            std::lock_guard guard(m_lock);
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // Records vary in length: `len` counts the name with its padding bytes and is 0
                // when there is no name.
                at += sizeof(inotify_event) + event->len;
                if (event->mask & IN_Q_OVERFLOW) {
                    // An overflow record belongs to no watch, so it gets the shown folder as its
                    // path and is later posted as a folder update.
                    items.push_back({ IN_Q_OVERFLOW, 0, win32::NativePath(m_folder) });
                    continue;
                }
                const auto watch = m_watches.find(event->wd);
                if (watch == m_watches.end())
                    continue;
                // Without a name the event concerns the watched folder itself.
                const std::string path = event->len ? Join(watch->second, event->name) : watch->second;
                items.push_back({ event->mask, event->cookie, path });
            }
        }
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            const bool folder = (item.mask & IN_ISDIR) != 0;
            const std::u16string path = win32::FromUtf8(item.path);
            if (item.mask & IN_Q_OVERFLOW) {
                Post(SHCNE_UPDATEDIR, path);
            } else if (item.mask & IN_MOVED_FROM) {
                // A move inside the watched folders arrives as a pair with one cookie.
                if (i + 1 < items.size() && (items[i + 1].mask & IN_MOVED_TO) && items[i + 1].cookie == item.cookie) {
                    // A move-from of a.jpg and a move-to of b.jpg, both with cookie 7, become one
                    // rename; the extra step of `i` keeps the second half from being posted as a
                    // creation.
                    Post(folder ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM, path, win32::FromUtf8(items[i + 1].path));
                    ++i;
                } else if (i + 1 == items.size()) {
                    carried.push_back(item);
                } else {
                    // Another event follows but is not its partner, so the item has left the
                    // watched folders and counts as deleted.
                    Post(folder ? SHCNE_RMDIR : SHCNE_DELETE, path);
                }
            } else if (item.mask & (IN_CREATE | IN_MOVED_TO)) {
                // A move-to that reaches this branch had no partner before it: the item came from
                // outside and counts as created.
                Post(folder ? SHCNE_MKDIR : SHCNE_CREATE, path);
            } else if (item.mask & IN_DELETE) {
                Post(folder ? SHCNE_RMDIR : SHCNE_DELETE, path);
            } else if (item.mask & IN_CLOSE_WRITE) {
                Post(SHCNE_UPDATEITEM, path);
            } else if (item.mask & IN_ATTRIB) {
                Post(SHCNE_ATTRIBUTES, path);
            } else if (item.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The watched folder itself went or moved, so its whole content is reported as
                // changed. Masks matching none of these branches are dropped.
                Post(SHCNE_UPDATEDIR, path);
            }
        }
    }
}

// Compares the current volumes with the last snapshot by root path and posts the differences. The
// snapshot is replaced under the lock, and posting waits until the lock is released, as Post takes
// it too.
void CZPFileMonitor::CheckMounts()
{
    std::vector<std::pair<std::u16string, bool>> now;
    for (const MountedVolume& volume : GetMountedVolumes())
        now.emplace_back(volume.root, volume.removable);
    std::vector<std::pair<std::u16string, bool>> before;
    {
        std::lock_guard guard(m_lock);
        before = m_mounts;
        m_mounts = now;
    }
    auto contains = [](const auto& list, const std::u16string& root) {
        return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.first == root; });
    };
    for (const auto& [root, removable] : now) {
        if (!contains(before, root))
            Post(removable ? SHCNE_MEDIAINSERTED : SHCNE_DRIVEADD, root);
    }
    // The removable flag comes from the old snapshot, since a volume that is gone has no entry in
    // the new one.
    for (const auto& [root, removable] : before) {
        if (!contains(now, root))
            Post(removable ? SHCNE_MEDIAREMOVED : SHCNE_DRIVEREMOVED, root);
    }
}

} // namespace viewer
