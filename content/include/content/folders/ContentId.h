#pragma once

#include <cstdint>

namespace content {

// Ids of new contents: unique within one run, never reused.
int32_t NextContentId();

} // namespace content
