/*
 * Claims slots through file locks, checks who is at the other end of a socket, and gives
 * descriptors a single owner.
 */
#include "ChannelSocket.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace glimmora::ipc {

int TryLockSlot(const std::filesystem::path& folder, int slot)
{
    int fd = open(SlotLockPath(folder, slot).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // The lock lasts while the returned descriptor is open, so a caller that wants to keep the
    // slot must keep the descriptor.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool PeerIsSameUser(int fd)
{
    ucred cred {};
    socklen_t size = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return false;
    return cred.uid == getuid();
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        // Release empties the source, so the descriptor is closed once.
        m_fd = other.Release();
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        close(m_fd);
}

int UniqueFd::Release()
{
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

} // namespace glimmora::ipc
