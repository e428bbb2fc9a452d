#pragma once

// The whole text of a window or control, however long.

#include "wintypes.h"

#include <string>

namespace viewer {

std::u16string ControlText(HWND control);

} // namespace viewer
