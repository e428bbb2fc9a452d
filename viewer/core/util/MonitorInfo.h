#pragma once

// One display monitor: the one nearest a window, or the primary one, with its full
// rectangle and its work area; and the rectangle around all monitors.

#include "wintypes.h"

namespace viewer {

class MonitorInfo {
public:
    static MonitorInfo FromWindow(HWND window);
    static MonitorInfo Primary();

    void GetMonitorRect(RECT& rect) const;
    void GetWorkAreaRect(RECT& rect) const;
    HMONITOR GetHandle() const { return m_monitor; }

private:
    HMONITOR m_monitor { nullptr };
};

void GetVirtualScreenRect(RECT& rect);

} // namespace viewer
