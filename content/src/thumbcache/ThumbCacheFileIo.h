#pragma once

// Whole-file reads and replacing writes of the thumbnail cache's files.

#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace content {

class ThumbCacheFileHandle;

// Reads a cache file from its start, whole or piece by piece as its records are parsed; the
// caller decides how much to read, never the size the file claims or happens to be.
class ThumbCacheFileReader {
public:
    explicit ThumbCacheFileReader(const std::u16string& path);
    ~ThumbCacheFileReader();
    ThumbCacheFileReader(const ThumbCacheFileReader&) = delete;
    ThumbCacheFileReader& operator=(const ThumbCacheFileReader&) = delete;

    // The file existed and could be opened.
    bool Opened() const;
    // The size when opened; -1 when it could not be told.
    int64_t Size() const { return m_size; }
    // Bytes read or skipped so far.
    int64_t Position() const { return m_position; }
    // Exactly `size` bytes from the current place; false when fewer arrive.
    bool Read(BYTE* buffer, size_t size);

private:
    std::unique_ptr<ThumbCacheFileHandle> m_file;
    int64_t m_size { -1 };
    int64_t m_position { 0 };
};

// Writes the bytes to a temporary name beside the file, flushes them and renames the result
// over the file, so that a process killed at any moment leaves either the old file or the new
// one. FALSE, the old file untouched, when any step fails.
BOOL ReplaceThumbCacheFile(const std::u16string& path, const BYTE* data, size_t size);

// Writes `data` over the file where it stands, unflushed, when the file still holds exactly
// `expected` (as many bytes); nothing is written when it holds `data` already. FALSE, the file
// untouched, when it holds anything else or cannot be read and written. Only for changes that
// leave every mix of old and new sectors a sound file.
BOOL RewriteThumbCacheFile(const std::u16string& path, const std::vector<BYTE>& expected, const BYTE* data, size_t size);

} // namespace content
