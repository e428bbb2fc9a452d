// Whole-file reads and mappings for loaders that take a path (opened by the native path, regular
// files only, bounded by the size the file had when opened), and private folders for one
// operation.

#include "fileapi.h"
#include "winutf.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

// The file open for reading and `st` filled in, or -1 for no path, a missing file, a folder or
// a device. Not blocking: a pipe or device under a picture's name must not hang the caller.
int OpenRegularFile(LPCWSTR path, struct stat& st)
{
    if (!path || !*path)
        return -1;
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool ReadRegularFile(LPCWSTR path, std::vector<uint8_t>& out, uint64_t limit)
{
    out.clear();
    struct stat st { };
    const int fd = OpenRegularFile(path, st);
    if (fd < 0)
        return false;
    bool ok = uint64_t(st.st_size) <= limit;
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

MappedFile::~MappedFile()
{
    if (m_base)
        ::munmap(const_cast<void*>(m_base), m_size);
}

std::shared_ptr<const MappedFile> MapRegularFile(LPCWSTR path, uint64_t most, FileReading reading)
{
    struct stat st { };
    const int fd = OpenRegularFile(path, st);
    if (fd < 0)
        return nullptr;
    const uint64_t fileSize = uint64_t(st.st_size);
    const size_t size = size_t(std::min<uint64_t>({ fileSize, most, SIZE_MAX }));
    void* base = nullptr;
    if (size > 0) {
        base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (base == MAP_FAILED)
            base = nullptr;
    }
    ::close(fd);
    if (size > 0 && !base)
        return nullptr;
    // Bytes that will all be read are mapped at once: a fault for every few pages costs more.
    if (base && reading == FileReading::kWhole)
        ::madvise(base, size, MADV_POPULATE_READ);
    try {
        return std::make_shared<const MappedFile>(base, base ? size : 0, fileSize);
    } catch (const std::bad_alloc&) {
        if (base)
            ::munmap(base, size);
        return nullptr;
    }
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
