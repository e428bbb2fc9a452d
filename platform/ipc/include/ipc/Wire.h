#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace glimmora::ipc {

// A frame is a 32-bit body length followed by the body; every body starts with kWireMagic.
// Requests continue with their Request kind, replies with a Win32 status code.
constexpr uint32_t kWireMagic = 0x31574C47; // "GLW1"
constexpr size_t kFrameHeaderSize = 4;
constexpr uint32_t kMaxFrameBody = 1u << 20;
// WM_COPYDATA payloads are bounded so that a request always fits one frame.
constexpr uint32_t kMaxCopyDataBytes = kMaxFrameBody - 256;
constexpr uint32_t kMaxTextChars = 4096;

enum class Request : uint32_t {
    Enumerate = 1, // -> count, then per window: id, visible, stamp, class, title
    Post = 2, // id, msg, wParam, lParam
    Send = 3, // id, msg, wParam, lParam, time-out ms -> result
    CopyData = 4, // id, sender id, dwData, bytes, time-out ms -> result
    Activate = 5, // id
    Query = 6, // id -> visible, stamp, class, title
};

class FrameWriter {
public:
    FrameWriter();
    FrameWriter& U32(uint32_t value);
    FrameWriter& U64(uint64_t value);
    FrameWriter& Bytes(std::span<const std::byte> bytes);
    FrameWriter& Text(std::u16string_view text);
    // The whole frame, header included.
    const std::vector<std::byte>& Finish();

private:
    void Append(const void* data, size_t size);
    std::vector<std::byte> m_frame;
};

// Reads a frame body; every read fails once the body is short, and a failed reader stays failed.
class FrameReader {
public:
    explicit FrameReader(std::span<const std::byte> body)
        : m_body(body)
    {
    }
    bool U32(uint32_t& value);
    bool U64(uint64_t& value);
    bool Bytes(std::span<const std::byte>& bytes);
    bool Text(std::u16string& text);
    // True when every byte was read and nothing failed.
    bool Done() const { return m_ok && m_pos == m_body.size(); }

private:
    bool Take(void* out, size_t size);
    std::span<const std::byte> m_body;
    size_t m_pos { 0 };
    bool m_ok { true };
};

enum class FrameState { Incomplete, Complete, Invalid };

// Looks at the start of a receive buffer: whether it holds a whole frame, and its body length;
// Invalid when the length is outside the limits.
FrameState PeekFrame(std::span<const std::byte> buffer, uint32_t& bodyLength);

} // namespace glimmora::ipc
