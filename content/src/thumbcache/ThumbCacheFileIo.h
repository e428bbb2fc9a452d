#pragma once

// Whole-file reads and replacing writes of the thumbnail cache's files.

#include "wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct ThumbCacheFileContents {
    bool opened { false };   // the file existed and could be opened
    bool complete { false }; // every byte of it arrived
    std::vector<BYTE> bytes;
};

// Reads the file in one call. A file larger than `sizeLimit` is opened but not read.
ThumbCacheFileContents ReadThumbCacheFile(const std::u16string& path, int64_t sizeLimit);

// Writes the bytes to a temporary name beside the file, flushes them and renames the result
// over the file, so that a process killed at any moment leaves either the old file or the new
// one. FALSE, the old file untouched, when any step fails.
BOOL ReplaceThumbCacheFile(const std::u16string& path, const BYTE* data, size_t size);
