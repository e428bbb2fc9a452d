/*
 * Picks the per-user folder for the channel's sockets, creates it when it is missing and vets its
 * type, owner and mode. A folder that already existed goes through the same check as a new one.
 */
#include "ipc/ChannelFolder.h"

#include "winerror.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmora::ipc {

namespace {

std::filesystem::path FolderPath()
{
    // An empty or relative value counts as unset, so the folder does not depend on the working
    // directory.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        return std::filesystem::path(runtime) / "glimmora";
    const char* temp = std::getenv("TMPDIR");
    std::filesystem::path base = temp && *temp == '/' ? temp : "/tmp";
    return base / ("glimmora-" + std::to_string(getuid()));
}

} // namespace

DWORD CheckChannelFolder(const std::filesystem::path& folder)
{
    struct stat st { };
    // lstat does not follow a symbolic link, so a link to a good folder still fails the directory
    // test below.
    if (lstat(folder.c_str(), &st) != 0)
        return win32::ErrorFromErrno(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

DWORD OpenChannelFolder(std::filesystem::path& folder)
{
    folder = FolderPath();
    // mkdir applies the umask, which can only take bits away from 0700.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return win32::ErrorFromErrno(errno);
    return CheckChannelFolder(folder);
}

} // namespace glimmora::ipc
