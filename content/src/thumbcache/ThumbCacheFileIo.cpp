/*
 * Reads and writes whole cache files through Win32 handles that close themselves. The reader opens
 * a file once and hands out its bytes in sequence. Replacing a file writes a temporary one and
 * renames it over the target, so the target name never shows a half-written replacement. Rewriting
 * instead changes a file in place, and only if it still holds the bytes the caller expects.
 */
#include "thumbcache/ThumbCacheFileIo.h"

#include "fileapi.h"
#include "processthreadsapi.h"
#include "wformat.h"

#include <algorithm>
#include <cstring>

namespace content {

// One call moves at most this much; larger files go in several calls.
constexpr DWORD kChunk = 1u << 30;

// Sole owner of one handle. Copying is disabled because two owners would close the same handle
// twice.
class ThumbCacheFileHandle {
public:
    explicit ThumbCacheFileHandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~ThumbCacheFileHandle() { Close(); }
    ThumbCacheFileHandle(const ThumbCacheFileHandle&) = delete;
    ThumbCacheFileHandle& operator=(const ThumbCacheFileHandle&) = delete;
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, other calls with null, so both count
    // as no handle.
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Get() const { return m_handle; }
    BOOL Close()
    {
        if (!Valid())
            return FALSE;
        const BOOL closed = CloseHandle(m_handle);
        // Marks the handle as gone so that the destructor does not close it again.
        m_handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE m_handle;
};

// A failed open raises nothing, so callers must ask Opened. While the reader is open, others may
// read the file but not write it.
ThumbCacheFileReader::ThumbCacheFileReader(const std::u16string& path)
{
    if (path.empty())
        return;
    m_file = std::make_unique<ThumbCacheFileHandle>(CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size {};
    if (m_file->Valid() && GetFileSizeEx(m_file->Get(), &size) && size.QuadPart >= 0)
        m_size = size.QuadPart;
}

ThumbCacheFileReader::~ThumbCacheFileReader() = default;

bool ThumbCacheFileReader::Opened() const
{
    return m_file && m_file->Valid();
}

bool ThumbCacheFileReader::Read(BYTE* buffer, size_t size)
{
    if (!Opened())
        return false;
    size_t done = 0;
    while (done < size) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, kChunk));
        DWORD got = 0;
        // A successful read of 0 bytes means the end of the file. Without that test the loop would
        // never end on a file shorter than asked for.
        if (!ReadFile(m_file->Get(), buffer + done, want, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    // Counts the bytes received even when the read falls short, since the file pointer has moved
    // by that much too.
    m_position += static_cast<int64_t>(done);
    return done == size;
}

BOOL ReplaceThumbCacheFile(const std::u16string& path, const BYTE* data, size_t size)
{
    // Null data is accepted with size 0, which produces an empty file.
    if (path.empty() || (size && !data))
        return FALSE;
    // Named per process: the viewer and the editor share the cache.
    const std::u16string temporary
        = path + win32::FormatW(u".%lu.tmp", static_cast<unsigned long>(GetCurrentProcessId()));
    bool written = false;
    {
        // The inner scope makes sure the handle is closed before the rename or delete, which would
        // fail on a file still open without sharing.
        ThumbCacheFileHandle file(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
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
        // Flushed and closed before the rename, so a late write error is noticed while the old
        // file is still in place.
        written = done == size && FlushFileBuffers(file.Get()) && file.Close();
    }
    if (!written || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        // On failure only the temporary file goes; the old target stays.
        DeleteFileW(temporary.c_str());
        return FALSE;
    }
    return TRUE;
}

BOOL RewriteThumbCacheFile(const std::u16string& path, const std::vector<BYTE>& expected, const BYTE* data, size_t size)
{
    // The size limit lets one read and one write cover the whole file, without the loops used
    // above.
    if (path.empty() || !data || size == 0 || expected.size() != size || size > kChunk)
        return FALSE;
    // Checked and written through one handle: a file another process renamed over this one
    // meanwhile keeps its bytes, the write going to the replaced one.
    ThumbCacheFileHandle file(CreateFileW(
        path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER fileSize {};
    // The file must already have exactly this size, so writing in place neither grows it nor
    // leaves old bytes at the end.
    if (!file.Valid() || !GetFileSizeEx(file.Get(), &fileSize) || fileSize.QuadPart != static_cast<LONGLONG>(size))
        return FALSE;
    std::vector<BYTE> current(size);
    DWORD got = 0;
    if (!ReadFile(file.Get(), current.data(), static_cast<DWORD>(size), &got, nullptr) || got != size
        || current != expected)
        return FALSE;
    // When the wanted bytes are already there, the call succeeds without writing.
    if (std::memcmp(current.data(), data, size) == 0)
        return TRUE;
    LARGE_INTEGER start {};
    DWORD put = 0;
    // The read left the file pointer at the end, so it must go back to the start or the data would
    // be appended.
    return SetFilePointerEx(file.Get(), start, nullptr, FILE_BEGIN)
            && WriteFile(file.Get(), data, static_cast<DWORD>(size), &put, nullptr) && put == size && file.Close()
        ? TRUE
        : FALSE;
}

} // namespace content
