/*
 * Leaves a point that lies on some monitor as it is and moves another sideways only, into the
 * nearest work area.
 */
#include "core/control/MonitorPoint.h"

#include "winuser.h"

#include <algorithm>

namespace viewer {

POINT ClampPointToMonitor(POINT point)
{
    if (MonitorFromPoint(point, MONITOR_DEFAULTTONULL))
        return point;
    MONITORINFO info {};
    info.cbSize = sizeof info;
    // The right edge is exclusive: a work area of 0 to 1920 gives x at most 1919.
    if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info))
        point.x = std::clamp<LONG>(point.x, info.rcWork.left, info.rcWork.right - 1);
    return point;
}

} // namespace viewer
