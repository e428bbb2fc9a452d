/*
 * Builds and reads length-prefixed frames: a header with the body length, then the magic number
 * and the fields in native byte order. FrameWriter appends fields and Finish fills in the length;
 * PeekFrame finds where a received frame ends, and FrameReader then takes its fields in the same
 * order.
 */
#include "ipc/Wire.h"

#include <cstring>

namespace glimmora::ipc {

FrameWriter::FrameWriter()
{
    m_frame.resize(kFrameHeaderSize);
    U32(kWireMagic);
}

void FrameWriter::Append(const void* data, size_t size)
{
    const auto* bytes = static_cast<const std::byte*>(data);
    m_frame.insert(m_frame.end(), bytes, bytes + size);
}

FrameWriter& FrameWriter::U32(uint32_t value)
{
    Append(&value, sizeof value);
    return *this;
}

FrameWriter& FrameWriter::U64(uint64_t value)
{
    Append(&value, sizeof value);
    return *this;
}

FrameWriter& FrameWriter::Bytes(std::span<const std::byte> bytes)
{
    U32(static_cast<uint32_t>(bytes.size()));
    Append(bytes.data(), bytes.size());
    return *this;
}

FrameWriter& FrameWriter::Text(std::u16string_view text)
{
    // Cut to the limit that FrameReader::Text enforces, so a long title is shortened instead of
    // making the whole frame unreadable.
    if (text.size() > kMaxTextChars)
        text = text.substr(0, kMaxTextChars);
    U32(static_cast<uint32_t>(text.size()));
    Append(text.data(), text.size() * sizeof(char16_t));
    return *this;
}

const std::vector<std::byte>& FrameWriter::Finish()
{
    // The header is not counted: a body of magic and one status gives 8.
    const uint32_t body = static_cast<uint32_t>(m_frame.size() - kFrameHeaderSize);
    std::memcpy(m_frame.data(), &body, sizeof body);
    return m_frame;
}

bool FrameReader::Take(void* out, size_t size)
{
    // Failure sticks: after one short read, later reads fail too, so callers can chain them. m_pos
    // stays within the body, so the subtraction cannot wrap.
    if (!m_ok || m_body.size() - m_pos < size) {
        m_ok = false;
        return false;
    }
    std::memcpy(out, m_body.data() + m_pos, size);
    m_pos += size;
    return true;
}

bool FrameReader::U32(uint32_t& value)
{
    return Take(&value, sizeof value);
}

bool FrameReader::U64(uint64_t& value)
{
    return Take(&value, sizeof value);
}

bool FrameReader::Bytes(std::span<const std::byte>& bytes)
{
    uint32_t size = 0;
    if (!U32(size))
        return false;
    if (m_body.size() - m_pos < size) {
        m_ok = false;
        return false;
    }
    // Points into the body without copying, so it is valid only as long as the body is.
    bytes = m_body.subspan(m_pos, size);
    m_pos += size;
    return true;
}

bool FrameReader::Text(std::u16string& text)
{
    uint32_t count = 0;
    if (!U32(count))
        return false;
    // Checked before the resize, so a false count allocates nothing. With 5 bytes left, 2
    // characters fit and a count of 3 fails.
    if (count > kMaxTextChars || (m_body.size() - m_pos) / sizeof(char16_t) < count) {
        m_ok = false;
        return false;
    }
    text.resize(count);
    return Take(text.data(), count * sizeof(char16_t));
}

FrameState PeekFrame(std::span<const std::byte> buffer, uint32_t& bodyLength)
{
    if (buffer.size() < kFrameHeaderSize)
        return FrameState::Incomplete;
    std::memcpy(&bodyLength, buffer.data(), sizeof bodyLength);
    // Judged from the header alone, so an oversized frame is refused before its body arrives.
    if (bodyLength > kMaxFrameBody || bodyLength < sizeof(kWireMagic))
        return FrameState::Invalid;
    return buffer.size() - kFrameHeaderSize >= bodyLength ? FrameState::Complete : FrameState::Incomplete;
}

} // namespace glimmora::ipc
