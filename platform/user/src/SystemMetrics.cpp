/*
 * Answers the system metric, system colour, parameter and monitor queries of the Win32 API from
 * fixed tables plus the monitor list supplied by the backend. Each monitor query takes a fresh
 * copy of that list and works on positions in it; a monitor handle is just such a position in
 * encoded form, so it holds good only while the list keeps its order. Point, rectangle and window
 * lookups narrow down to one another and share one fallback when nothing matches. The foreground
 * lock timeout is the one value here kept in the window manager's shared state, and it is read and
 * written under its lock.
 */
#include "WindowManager.h"
#include "WindowSurface.h"

#include <algorithm>
#include <cstring>

using namespace user::detail;

namespace {

// One fixed answer of GetSystemMetrics. The table is searched from the top by index, so its order
// is free and the first match wins; metrics that depend on the monitors are computed instead.
struct Metric {
    int index;
    int value;
};
// Windows 10 defaults at 96 dpi.
constexpr Metric kMetrics[] = {
    { SM_CXVSCROLL, 17 },
    { SM_CYHSCROLL, 17 },
    { SM_CYCAPTION, 23 },
    { SM_CXBORDER, 1 },
    { SM_CYBORDER, 1 },
    { SM_CXDLGFRAME, 3 },
    { SM_CYDLGFRAME, 3 },
    { SM_CYVTHUMB, 17 },
    { SM_CXHTHUMB, 17 },
    { SM_CXICON, 32 },
    { SM_CYICON, 32 },
    { SM_CXCURSOR, 32 },
    { SM_CYCURSOR, 32 },
    { SM_CYMENU, 20 },
    { SM_CYKANJIWINDOW, 0 },
    { SM_MOUSEPRESENT, 1 },
    { SM_CYVSCROLL, 17 },
    { SM_CXHSCROLL, 17 },
    { SM_DEBUG, 0 },
    { SM_SWAPBUTTON, 0 },
    { SM_CXMIN, 136 },
    { SM_CYMIN, 39 },
    { SM_CXSIZE, 36 },
    { SM_CYSIZE, 22 },
    { SM_CXFRAME, 4 },
    { SM_CYFRAME, 4 },
    { SM_CXMINTRACK, 136 },
    { SM_CYMINTRACK, 39 },
    { SM_CXDOUBLECLK, 4 },
    { SM_CYDOUBLECLK, 4 },
    { SM_CXICONSPACING, 75 },
    { SM_CYICONSPACING, 75 },
    { SM_MENUDROPALIGNMENT, 0 },
    { SM_DBCSENABLED, 1 },
    { SM_CMOUSEBUTTONS, 3 },
    { SM_CXEDGE, 2 },
    { SM_CYEDGE, 2 },
    { SM_CXMINSPACING, 160 },
    { SM_CYMINSPACING, 28 },
    { SM_CXSMICON, 16 },
    { SM_CYSMICON, 16 },
    { SM_CYSMCAPTION, 23 },
    { SM_CXSMSIZE, 23 },
    { SM_CYSMSIZE, 22 },
    { SM_CXMENUSIZE, 19 },
    { SM_CYMENUSIZE, 19 },
    { SM_ARRANGE, 8 },
    { SM_CXMINIMIZED, 160 },
    { SM_CYMINIMIZED, 28 },
    { SM_NETWORK, 3 },
    { SM_CLEANBOOT, 0 },
    { SM_CXDRAG, 4 },
    { SM_CYDRAG, 4 },
    { SM_SHOWSOUNDS, 0 },
    { SM_CXMENUCHECK, 15 },
    { SM_CYMENUCHECK, 15 },
    { SM_MIDEASTENABLED, 0 },
    { SM_MOUSEWHEELPRESENT, 1 },
    { SM_SAMEDISPLAYFORMAT, 1 },
    { SM_IMMENABLED, 1 },
    { SM_CXFOCUSBORDER, 1 },
    { SM_CYFOCUSBORDER, 1 },
    { SM_TABLETPC, 0 },
    { SM_MEDIACENTER, 0 },
    { SM_REMOTESESSION, 0 },
    { SM_CXPADDEDBORDER, 4 },
};

// Windows 10 default colours.
constexpr COLORREF kColors[] = {
    RGB(200, 200, 200),
    RGB(0, 0, 0),
    RGB(153, 180, 209),
    RGB(191, 205, 219),
    RGB(240, 240, 240),
    RGB(255, 255, 255),
    RGB(100, 100, 100),
    RGB(0, 0, 0),
    RGB(0, 0, 0),
    RGB(0, 0, 0),
    RGB(180, 180, 180),
    RGB(244, 247, 252),
    RGB(171, 171, 171),
    RGB(0, 120, 215),
    RGB(255, 255, 255),
    RGB(240, 240, 240),
    RGB(160, 160, 160),
    RGB(109, 109, 109),
    RGB(0, 0, 0),
    RGB(0, 0, 0),
    RGB(255, 255, 255),
    RGB(105, 105, 105),
    RGB(227, 227, 227),
    RGB(0, 0, 0),
    RGB(255, 255, 225),
    RGB(0, 0, 0),
    RGB(0, 102, 204),
    RGB(185, 209, 234),
    RGB(215, 228, 242),
    RGB(0, 120, 215),
    RGB(240, 240, 240),
};

// Returns a copy, so pointers and indexes taken from it belong to that copy and say nothing about
// a later call.
std::vector<user::DisplayMonitor> Monitors()
{
    return user::Backend().Monitors();
}

// The result points into `ms`, so the vector must outlive it. Without a monitor marked primary the
// first one stands in, and only an empty list gives null.
const user::DisplayMonitor* Primary(const std::vector<user::DisplayMonitor>& ms)
{
    for (auto& m : ms)
        if (m.primary)
            return &m;
    return ms.empty() ? nullptr : &ms.front();
}

// Encodes a list position as a handle that is never null: 0 becomes 0x40000 and 2 becomes 0x40008.
// IndexOf must be changed together with it.
HMONITOR HandleOf(size_t index)
{
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x40000 + index * 4));
}

// Undoes HandleOf: 0x40008 gives 2, while 0x40006 gives -1 because 6 is no multiple of 4. The
// upper end is not checked here, so callers must compare the result with the list size.
long IndexOf(HMONITOR monitor)
{
    auto v = reinterpret_cast<uintptr_t>(monitor);
    if (v < 0x40000 || (v - 0x40000) % 4)
        return -1;
    return static_cast<long>((v - 0x40000) / 4);
}

// Zero when the point is inside. Right and bottom edges are exclusive, hence the + 1: with right
// at 1920, x = 1919 is inside and x = 1920 is one pixel away.
LONG DistanceSquared(const RECT& r, POINT p)
{
    LONG dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    LONG dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

// Chooses the monitor when nothing was hit directly. Flags other than the null and primary ones
// are treated as a request for the nearest.
HMONITOR Fallback(const std::vector<user::DisplayMonitor>& ms, DWORD flags, POINT near)
{
    if (ms.empty() || flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    // Primary points into `ms`, so subtracting its start gives the position. The list is known not
    // to be empty here, so the pointer is not null.
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return HandleOf(static_cast<size_t>(Primary(ms) - ms.data()));
    size_t best = 0;
    // The strict comparison keeps the earlier monitor when two are equally far away.
    for (size_t i = 1; i < ms.size(); ++i)
        if (DistanceSquared(ms[i].bounds, near) < DistanceSquared(ms[best].bounds, near))
            best = i;
    return HandleOf(best);
}

// Defaults behind the mouse hover and wheel queries of SystemParametersInfoW.
struct Settings {
    UINT hoverTime { 400 };
    UINT hoverWidth { 4 };
    UINT hoverHeight { 4 };
    UINT wheelLines { 3 };
    UINT wheelChars { 3 };
};
Settings& Params()
{
    static Settings s;
    return s;
}

} // namespace

// Metrics derived from monitors are handled by the switch, the rest by the table, and an unknown
// index gives 0.
int GetSystemMetrics(int index)
{
    auto ms = Monitors();
    const user::DisplayMonitor* p = Primary(ms);
    // With no monitors the rectangles stay empty, so the plain screen sizes come out as 0 rather
    // than reading through null.
    RECT screen = p ? p->bounds : RECT {};
    RECT work = p ? p->work : RECT {};
    RECT all {};
    // UnionRect ignores an empty rectangle, so the zeroed start value does not pull the origin
    // into the result. Monitors spanning -1920..0 and 0..1920 give a left edge of -1920 and a
    // width of 3840.
    for (auto& m : ms)
        UnionRect(&all, &all, &m.bounds);
    switch (index) {
    case SM_CXSCREEN: return screen.right - screen.left;
    case SM_CYSCREEN: return screen.bottom - screen.top;
    case SM_CXFULLSCREEN: return work.right - work.left;
    // The 23 matches SM_CYCAPTION in the table: a work area 1040 high leaves 1017. Keep the two in
    // step.
    case SM_CYFULLSCREEN: return work.bottom - work.top - 23;
    case SM_CXMAXIMIZED: return work.right - work.left + 16;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 16;
    case SM_CXMAXTRACK: return all.right - all.left + 26;
    case SM_CYMAXTRACK: return all.bottom - all.top + 26;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(ms.size());
    default: break;
    }
    for (auto& m : kMetrics)
        if (m.index == index)
            return m.value;
    return 0;
}

// The index is the position in kColors, so entries there must not be reordered or dropped. Out of
// range gives 0, which is also the value of black, so callers cannot tell the two apart.
DWORD GetSysColor(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kColors)))
        return 0;
    return kColors[index];
}

// Getters write through `pvParam` and return FALSE when it is null, without setting an error code.
// An action with no case fails with ERROR_INVALID_PARAMETER. The last argument is ignored.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, PVOID pvParam, UINT)
{
    auto putUint = [&](UINT v) {
        if (!pvParam)
            return FALSE;
        *static_cast<UINT*>(pvParam) = v;
        return TRUE;
    };
    auto putBool = [&](BOOL v) {
        if (!pvParam)
            return FALSE;
        *static_cast<BOOL*>(pvParam) = v;
        return TRUE;
    };
    switch (action) {
    case SPI_GETNONCLIENTMETRICS: return user::detail::NonClientMetrics(uiParam, pvParam);
    case SPI_GETWORKAREA: {
        if (!pvParam)
            return FALSE;
        auto ms = Monitors();
        const user::DisplayMonitor* p = Primary(ms);
        *static_cast<RECT*>(pvParam) = p ? p->work : RECT {};
        return TRUE;
    }
    case SPI_SETWORKAREA: {
        if (!pvParam)
            return FALSE;
        // The list is a copy, so the changed work area takes effect only once the whole list is
        // handed back through SetMonitors.
        auto ms = Monitors();
        for (auto& m : ms)
            if (m.primary)
                m.work = *static_cast<RECT*>(pvParam);
        user::detail::NullBackendAccess::SetMonitors(ms);
        return TRUE;
    }
    case SPI_GETFOREGROUNDLOCKTIMEOUT: {
        Guard g(Lock());
        if (!pvParam)
            return FALSE;
        *static_cast<DWORD*>(pvParam) = S().foregroundLockTimeout;
        return TRUE;
    }
    case SPI_SETFOREGROUNDLOCKTIMEOUT: {
        Guard g(Lock());
        // The new timeout travels in the pointer value itself, so it must not be dereferenced; a
        // null pointer simply means 0.
        S().foregroundLockTimeout = static_cast<DWORD>(reinterpret_cast<uintptr_t>(pvParam));
        return TRUE;
    }
    case SPI_GETMOUSEHOVERTIME: return putUint(Params().hoverTime);
    case SPI_GETMOUSEHOVERWIDTH: return putUint(Params().hoverWidth);
    case SPI_GETMOUSEHOVERHEIGHT: return putUint(Params().hoverHeight);
    case SPI_GETWHEELSCROLLLINES: return putUint(Params().wheelLines);
    case SPI_GETWHEELSCROLLCHARS: return putUint(Params().wheelChars);
    case SPI_GETKEYBOARDDELAY: return putUint(1);
    case SPI_GETKEYBOARDSPEED: return putUint(31);
    case SPI_GETMENUSHOWDELAY: return putUint(400);
    case SPI_GETCARETWIDTH: return putUint(1);
    case SPI_GETFOCUSBORDERWIDTH:
    case SPI_GETFOCUSBORDERHEIGHT: return putUint(1);
    case SPI_GETMOUSESPEED: return putUint(10);
    case SPI_GETBORDER: return putUint(1);
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETFONTSMOOTHING:
    case SPI_GETMENUANIMATION:
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETLISTBOXSMOOTHSCROLLING:
    case SPI_GETGRADIENTCAPTIONS:
    case SPI_GETHOTTRACKING:
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETTOOLTIPFADE:
    case SPI_GETCURSORSHADOW:
    case SPI_GETUIEFFECTS:
    case SPI_GETICONTITLEWRAP:
    case SPI_GETSHOWIMEUI:
    case SPI_GETBEEP: return putBool(TRUE);
    case SPI_GETSCREENSAVEACTIVE:
    case SPI_GETSCREENSAVERRUNNING:
    case SPI_GETKEYBOARDCUES:
    case SPI_GETMENUDROPALIGNMENT: return putBool(FALSE);
    default: break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// PtInRect leaves out the right and bottom edges, so a point on the border between two adjoining
// monitors belongs to just one of them.
HMONITOR MonitorFromPoint(POINT pt, DWORD flags)
{
    auto ms = Monitors();
    for (size_t i = 0; i < ms.size(); ++i)
        if (PtInRect(&ms[i].bounds, pt))
            return HandleOf(i);
    return Fallback(ms, flags, pt);
}

// Picks the monitor with the largest overlap. With two 1920-wide monitors side by side, a
// rectangle from x = 1800 to 2100 and 100 high covers 12000 pixels of the first and 18000 of the
// second, so the second wins.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    auto ms = Monitors();
    long bestArea = 0;
    long best = -1;
    for (size_t i = 0; i < ms.size(); ++i) {
        RECT in;
        if (IntersectRect(&in, rect, &ms[i].bounds)) {
            long area = static_cast<long>(in.right - in.left) * (in.bottom - in.top);
            // Equal areas leave the earlier monitor in place.
            if (area > bestArea) {
                bestArea = area;
                best = static_cast<long>(i);
            }
        }
    }
    if (best >= 0)
        return HandleOf(static_cast<size_t>(best));
    // Nothing overlaps, so the rectangle's centre stands for it when the nearest monitor is
    // sought.
    POINT centre { (rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2 };
    return Fallback(ms, flags, centre);
}

// When the window has no rectangle to offer, any flag but MONITOR_DEFAULTTONULL leads to the
// primary monitor, or to whichever monitor contains the origin.
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r {};
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY);
    // A minimized window is judged by where it would be restored, not by its current rectangle.
    if (IsIconic(hwnd)) {
        WINDOWPLACEMENT wp { sizeof(WINDOWPLACEMENT), 0, 0, {}, {}, {} };
        GetWindowPlacement(hwnd, &wp);
        r = wp.rcNormalPosition;
    }
    return MonitorFromRect(&r, flags);
}

// `info` is tested before its size field is read. The size has to equal one of the two structure
// sizes exactly, since it decides how much is written.
BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info)
{
    auto ms = Monitors();
    long i = IndexOf(monitor);
    if (!info || i < 0 || i >= static_cast<long>(ms.size())
        || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(info ? ERROR_INVALID_MONITOR_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& m = ms[static_cast<size_t>(i)];
    info->rcMonitor = m.bounds;
    info->rcWork = m.work;
    info->dwFlags = m.primary ? MONITORINFOF_PRIMARY : 0;
    // The larger size is the caller's promise that there is room for the device name.
    if (info->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = static_cast<MONITORINFOEXW*>(info);
        // One character is held back for the terminator, so longer names are cut.
        size_t n = std::min<size_t>(m.name.size(), CCHDEVICENAME - 1);
        std::copy_n(m.name.data(), n, ex->szDevice);
        ex->szDevice[n] = 0;
    }
    return TRUE;
}

// Walks a copy of the list, so the callback may alter the monitors without disturbing the loop. A
// callback returning FALSE ends the walk and makes the whole call return FALSE.
BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM param)
{
    if (!proc)
        return FALSE;
    auto ms = Monitors();
    for (size_t i = 0; i < ms.size(); ++i) {
        RECT r = ms[i].bounds;
        // The callback receives the part inside `clip`, and monitors outside it are skipped.
        if (clip && !IntersectRect(&r, &r, clip))
            continue;
        if (!proc(HandleOf(i), nullptr, &r, param))
            return FALSE;
    }
    return TRUE;
}

BOOL MessageBeep(UINT)
{
    // No sound device is driven for beeps.
    return TRUE;
}
