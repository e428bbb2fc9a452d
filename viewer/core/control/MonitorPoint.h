#pragma once

// A popup menu's anchor kept on a monitor: a point on no monitor has its x brought into the
// work area of the nearest one; y stays.

#include "wintypes.h"

namespace viewer {

POINT ClampPointToMonitor(POINT point);

} // namespace viewer
