#include "thumbcache/ThumbCacheFileIo.h"

#include "fileapi.h"
#include "processthreadsapi.h"
#include "wformat.h"

#include <algorithm>

namespace {

// One call moves at most this much; larger files go in several calls.
constexpr DWORD kChunk = 1u << 30;

class FileHandle {
public:
    explicit FileHandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Get() const { return m_handle; }
    BOOL Close()
    {
        if (!Valid())
            return FALSE;
        const BOOL closed = CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

} // namespace

ThumbCacheFileContents ReadThumbCacheFile(const std::u16string& path, int64_t sizeLimit)
{
    ThumbCacheFileContents contents;
    if (path.empty())
        return contents;
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return contents;
    contents.opened = true;
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || size.QuadPart > sizeLimit)
        return contents;
    contents.bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < contents.bytes.size()) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(contents.bytes.size() - done, kChunk));
        DWORD got = 0;
        if (!ReadFile(file.Get(), contents.bytes.data() + done, want, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    contents.bytes.resize(done);
    contents.complete = done == static_cast<size_t>(size.QuadPart);
    return contents;
}

BOOL ReplaceThumbCacheFile(const std::u16string& path, const BYTE* data, size_t size)
{
    if (path.empty() || (size && !data))
        return FALSE;
    // Named per process: the viewer and the editor share the cache.
    const std::u16string temporary = path + win32::FormatW(u".%lu.tmp", static_cast<unsigned long>(GetCurrentProcessId()));
    bool written = false;
    {
        FileHandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid())
            return FALSE;
        size_t done = 0;
        while (done < size) {
            const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, kChunk));
            DWORD put = 0;
            if (!WriteFile(file.Get(), data + done, want, &put, nullptr) || put == 0)
                break;
            done += put;
        }
        written = done == size && FlushFileBuffers(file.Get()) && file.Close();
    }
    if (!written || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        return FALSE;
    }
    return TRUE;
}
