#pragma once

// The id under which each program of the suite registers its icon at start-up
// (user::RegisterIconResource); the suite's dialogs take their window icons from it.

#include "usericonresource.h"

namespace suite {

constexpr WORD kProgramIcon = 128;

} // namespace suite
