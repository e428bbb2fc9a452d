/*
 * Serves bytes from a buffer in memory through one read position. The integer readers go through
 * Read, which advances that position, and build their values in little-endian order.
 */
#include "xamlui/IZPZipData.h"

#include <algorithm>
#include <cstring>

namespace XamlUi {

CZPMemoryData::CZPMemoryData(std::vector<uint8_t>&& bytes)
    : m_bytes(std::move(bytes))
{
}

CZPMemoryData::CZPMemoryData(const void* data, size_t length)
    : m_bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + (data ? length : 0))
{
}

// A position at or past the end is ignored and the old one stays, so callers that must know
// compare the position afterwards.
void CZPMemoryData::Seek(uint64_t position)
{
    if (position < m_bytes.size())
        m_position = position;
}

int CZPMemoryData::Read(void* destination, int count)
{
    // At the end the result is 0; near it, the count is cut to what remains.
    if (count <= 0 || !destination || m_position >= m_bytes.size())
        return 0;
    size_t n = std::min<uint64_t>(static_cast<uint64_t>(count), m_bytes.size() - m_position);
    std::memcpy(destination, m_bytes.data() + m_position, n);
    m_position += n;
    return static_cast<int>(n);
}

bool CZPMemoryData::ReadUInt32(uint32_t& out)
{
    uint8_t b[4];
    if (Read(b, 4) != 4)
        return false;
    out = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool CZPMemoryData::ReadUInt16(uint32_t& out)
{
    uint8_t b[2];
    if (Read(b, 2) != 2)
        return false;
    out = b[0] | (b[1] << 8);
    return true;
}

bool CZPMemoryData::ReadByte(uint32_t& out)
{
    uint8_t b;
    if (Read(&b, 1) != 1)
        return false;
    out = b;
    return true;
}

} // namespace XamlUi
