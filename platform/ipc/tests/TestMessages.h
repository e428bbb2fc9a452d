#pragma once

#include "wintypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace glimmora::ipc::test {

// Messages the test child understands.
constexpr UINT kPing = 0x8001; // posted: the child posts kPong (wParam + 1, lParam its window) to window lParam
constexpr UINT kPong = 0x8002;
constexpr UINT kAdd = 0x8003; // sent: answers wParam + lParam
constexpr UINT kIgnore = 0x8004; // sent: never answered
constexpr UINT kAskBack = 0x8005; // sent: sends kAdd (wParam, 1) to window lParam and answers its result

// What the child answers to WM_COPYDATA: FNV-1a over kind, sender and the bytes.
inline uint32_t CopyDataDigest(uint64_t kind, uint32_t sender, const std::vector<std::byte>& data)
{
    uint32_t hash = 2166136261u;
    auto mix = [&hash](const void* bytes, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(bytes)[i];
            hash *= 16777619u;
        }
    };
    mix(&kind, sizeof kind);
    mix(&sender, sizeof sender);
    mix(data.data(), data.size());
    return hash;
}

} // namespace glimmora::ipc::test
