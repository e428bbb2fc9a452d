/*
 * Computes MD5 digests of a memory buffer or of a file. Both entry points feed bytes to a local
 * Md5 object, which gathers them into 64-byte blocks and folds each full block into its four state
 * words. Final then adds the padding and writes the digest, so it must come after the last Update
 * and ends the use of that object.
 */
#include "common/crypto/Md5.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

// RFC 1321 in a few lines: a general cryptography library for one digest cost every program
// that links this tens of thousands of symbol bindings at start.

namespace common {

namespace {

// Between calls m_used stays below 64, because a full block is transformed at once. The padding in
// Final relies on this.
class Md5 {
public:
    void Update(const uint8_t* data, size_t length)
    {
        m_total += length;
        while (length > 0) {
            const size_t take = std::min(length, sizeof m_block - m_used);
            std::memcpy(m_block + m_used, data, take);
            m_used += take;
            data += take;
            length -= take;
            if (m_used == sizeof m_block) {
                Transform(m_block);
                m_used = 0;
            }
        }
    }

    void Final(uint8_t digest[16])
    {
        // Taken before padding, since Update also counts the padding bytes in m_total.
        const uint64_t bits = m_total * 8;
        const uint8_t one = 0x80;
        Update(&one, 1);
        const uint8_t zero = 0;
        // Stops at 56 to leave eight bytes for the length. If the marker already went past 56, the
        // zeros run through the end of the block and into a new one: with 60 bytes pending, three
        // zeros complete that block and 56 more follow.
        while (m_used != 56)
            Update(&zero, 1);
        uint8_t length[8];
        for (int i = 0; i < 8; ++i)
            length[i] = static_cast<uint8_t>(bits >> (8 * i));
        // Brings m_used to 64, which triggers the last Transform before the state is read.
        Update(length, 8);
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b)
                digest[4 * i + b] = static_cast<uint8_t>(m_state[i] >> (8 * b));
    }

private:
    // n must lie between 1 and 31, because a shift by 32 is undefined; kShift holds 4 to 23.
    static uint32_t Rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

    void Transform(const uint8_t block[64])
    {
        static constexpr std::array<uint32_t, 64> kSine = { 0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf,
            0x4787c62a, 0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
            0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681,
            0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6,
            0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244, 0x432aff97,
            0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314,
            0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391 };
        static constexpr std::array<int, 16> kShift = { 7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21 };
        uint32_t m[16];
        // Words are assembled in little-endian order, whatever the byte order of the machine.
        for (int i = 0; i < 16; ++i)
            m[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16
                | uint32_t(block[4 * i + 3]) << 24;
        uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
        for (int i = 0; i < 64; ++i) {
            const int round = i / 16;
            uint32_t f = 0;
            int g = 0;
            switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                g = i;
                break;
            case 1:
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
                break;
            }
            // Each round cycles through its own four shifts. For i = 17 the round is 1, g is 86 %
            // 16 = 6 and the shift is entry 5, which is 9.
            const uint32_t rotated = Rotate(a + f + kSine[size_t(i)] + m[g], kShift[size_t(round * 4 + i % 4)]);
            // The order matters: c must take the old b before b is changed.
            a = d;
            d = c;
            c = b;
            b += rotated;
        }
        m_state[0] += a;
        m_state[1] += b;
        m_state[2] += c;
        m_state[3] += d;
    }

    uint32_t m_state[4] { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 };
    uint8_t m_block[64] {};
    size_t m_used { 0 };
    uint64_t m_total { 0 };
};

} // namespace

void BufferMd5(const uint8_t* data, size_t length, uint8_t digest[16])
{
    Md5 md5;
    if (length > 0)
        md5.Update(data, length);
    md5.Final(digest);
}

// Returns 0 on success and 1 on failure; digest is written only on success.
int32_t FileMd5(const char* fileName, uint8_t digest[16])
{
    if (!fileName)
        return 1;
    std::string path(fileName);
    std::replace(path.begin(), path.end(), '\\', '/');

    // A folder opens like a file but reads nothing; it must not pass for an empty file.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return 1;
    // Closes the file on every way out once it is open.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return 1;
    Md5 md5;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[1 << 16]);
    size_t got = 0;
    // A short read does not end the loop, only a read of zero bytes does. That happens at the end
    // of the file and on an error alike, hence the ferror check.
    while ((got = std::fread(buffer.get(), 1, 1 << 16, file.get())) > 0)
        md5.Update(buffer.get(), got);
    // Unreadable since the caller looked: no digest.
    if (std::ferror(file.get()))
        return 1;
    md5.Final(digest);
    return 0;
}

} // namespace common
