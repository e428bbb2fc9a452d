#pragma once

// The editor's diagnostic log switch: the DWORD "BrushwellLog" under the product key of
// HKEY_CURRENT_USER. Read first thing at start-up.

#include "wintypes.h"

#include <functional>

namespace common {

// Turns the log on with the given mask (and timestamped log-file names).
using EnableEditorLog = std::function<void(DWORD mask)>;

// Returns whether the value was read; calls `enableLog` when it was read and is not 0.
BOOL ReadEditorLogFlag(const EnableEditorLog& enableLog);

} // namespace common
