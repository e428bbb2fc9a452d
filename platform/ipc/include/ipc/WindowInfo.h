#pragma once

#include "wintypes.h"

#include <cstdint>
#include <string>

namespace glimmora::ipc {

// What other processes see of a published top-level window.
struct WindowInfo {
    uint32_t id { 0 };
    DWORD processId { 0 };
    bool visible { false };
    // Larger is more recently activated; enumeration lists windows newest first.
    uint64_t activationStamp { 0 };
    std::u16string className;
    std::u16string title;
};

// A stamp for "activated now" that orders activations across the user's processes
// (the monotonic clock, in nanoseconds).
uint64_t NewActivationStamp();

} // namespace glimmora::ipc
