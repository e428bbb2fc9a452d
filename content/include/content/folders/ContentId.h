#pragma once

#include <cstdint>

// Ids of new contents: unique within one run, never reused.
int32_t NextContentId();
