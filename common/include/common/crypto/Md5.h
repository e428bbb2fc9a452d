#pragma once

// MD5 digests (RFC 1321) as 16 raw bytes.

#include <cstddef>
#include <cstdint>

namespace common {

void BufferMd5(const uint8_t* data, size_t length, uint8_t digest[16]);

// 0 when the digest of the whole file was written; 1 when none came out (the file could not be
// opened or read), with digest left as it was. The name is a native path; '\' separates too.
int32_t FileMd5(const char* fileName, uint8_t digest[16]);

} // namespace common
