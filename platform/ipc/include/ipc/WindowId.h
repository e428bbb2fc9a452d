#pragma once

#include <cstdint>

namespace glimmora::ipc {

// Window ids are unique across the user's processes, so that a window handle taken from
// a message (the sender of WM_COPYDATA, an asker in lParam) names the same window everywhere:
//   bit 31       0 (the value stays positive as a 32-bit LONG)
//   bits 30..20  channel slot + 1 (1..2047), the slot the process holds while it runs
//   bits 19..0   window number in that process, 1..0xFFFFF
// Values below 1 << 20 are never window ids; the window manager keeps them for its
// special handles.
constexpr uint32_t kWindowNumberBits = 20;
constexpr uint32_t kMaxWindowNumber = (1u << kWindowNumberBits) - 1;
constexpr int kSlotCount = 2047;

constexpr uint32_t MakeWindowId(int slot, uint32_t number)
{
    return (static_cast<uint32_t>(slot + 1) << kWindowNumberBits) | (number & kMaxWindowNumber);
}

// The slot of an id, or -1 when the value is no window id.
constexpr int SlotOfWindowId(uint32_t id)
{
    const uint32_t field = (id >> kWindowNumberBits);
    if (field == 0 || field > static_cast<uint32_t>(kSlotCount) || (id & kMaxWindowNumber) == 0)
        return -1;
    return static_cast<int>(field) - 1;
}

constexpr uint32_t WindowNumberOfId(uint32_t id)
{
    return id & kMaxWindowNumber;
}

} // namespace glimmora::ipc
