// Whole-file reads for loaders that take a path (opened by the native path, regular files
// only, bounded by the size the file had when opened), and private folders for one operation.

#include "fileapi.h"
#include "winutf.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

bool ReadRegularFile(LPCWSTR path, std::vector<uint8_t>& out, uint64_t limit)
{
    out.clear();
    if (!path || !*path)
        return false;
    // Not blocking: a pipe or device under a picture's name must not hang the caller.
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit;
    if (ok) {
        try {
            out.resize(size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    size_t done = 0;
    while (ok && done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    if (!ok || done != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

std::u16string CreatePrivateFolder(LPCWSTR parent, LPCWSTR prefix)
{
    if (!parent || !*parent)
        return {};
    std::string pattern = NativePath(parent);
    if (pattern.empty() || pattern.back() != '/')
        pattern += '/';
    pattern += (prefix ? NativePath(prefix) : std::string()) + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    return FromUtf8(pattern);
}

} // namespace win32
