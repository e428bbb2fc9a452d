#pragma once

#include <filesystem>
#include <string>

namespace glimmora::ipc {

// Names inside the channel folder: a slot is held by a lock on its lock file for the
// lifetime of its process, and served on its socket.
inline std::filesystem::path SlotSocketPath(const std::filesystem::path& folder, int slot)
{
    return folder / ("win-" + std::to_string(slot) + ".sock");
}

inline std::filesystem::path SlotLockPath(const std::filesystem::path& folder, int slot)
{
    return folder / ("slot-" + std::to_string(slot) + ".lock");
}

// Opens the slot's lock file and tries to lock it without waiting: the descriptor, or -1.
int TryLockSlot(const std::filesystem::path& folder, int slot);

// True when the peer of a connected Unix socket runs as this process's user.
bool PeerIsSameUser(int fd);

// Closes a descriptor when it goes out of scope.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(other.Release())
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd();
    int Get() const { return m_fd; }
    int Release();
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd { -1 };
};

} // namespace glimmora::ipc
