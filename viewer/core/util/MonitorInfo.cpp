/*
 * Wraps the system's monitor queries. FromWindow and Primary only store a handle; the rectangles
 * are asked for afresh on each call.
 */
#include "core/util/MonitorInfo.h"

#include "winuser.h"

namespace viewer {

namespace {

MONITORINFO Query(HMONITOR monitor)
{
    MONITORINFO info {};
    // GetMonitorInfoW needs the structure size set beforehand, or it fails.
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    return info;
}

} // namespace

MonitorInfo MonitorInfo::FromWindow(HWND window)
{
    MonitorInfo info;
    info.m_monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    return info;
}

MonitorInfo MonitorInfo::Primary()
{
    MonitorInfo info;
    // The point 0, 0 lies on the primary monitor.
    info.m_monitor = MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
    return info;
}

void MonitorInfo::GetMonitorRect(RECT& rect) const
{
    rect = Query(m_monitor).rcMonitor;
}

void MonitorInfo::GetWorkAreaRect(RECT& rect) const
{
    rect = Query(m_monitor).rcWork;
}

void GetVirtualScreenRect(RECT& rect)
{
    // The origin can be negative: left -1920 and width 3840 give right 1920.
    rect.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    rect.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    rect.right = rect.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    rect.bottom = rect.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

} // namespace viewer
