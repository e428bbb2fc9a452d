#pragma once

// Rectangle arithmetic for fitting and centring thumbnails and windows, the display monitors,
// and the geometry formulas of the drawing tools. Integer divisions truncate toward zero.

#include "win32/UniqueHandle.h"
#include "wingdi.h"
#include "winuser.h"

#include <memory>
#include <vector>

namespace common {

RECT CenterRectInRect(const RECT& outer, const RECT& inner);
RECT CenterSizeInRect(const RECT& rect, int width, int height);
RECT CenterRectHorizontally(int spanWidth, const RECT& rect);
RECT FitSizeIntoRect(int width, int height, const RECT& rect);
RECT ComputeCenteredAspectRect(int boxWidth, int boxHeight, const RECT& rect);
void FitSizeInRectMulDiv(const SIZE* size, const RECT* rect, RECT* out);
RECT RectFromPoints(POINT a, POINT b);
BOOL RectsOverlap(const RECT& a, const RECT& b);
BOOL RectIntersect(RECT* out, const RECT& a, const RECT& b);
RECT ScaledFrameInnerRect(int referenceWidth, const RECT& rect);
BOOL IsDirectChild(LPCWSTR folder, LPCWSTR path);

void CenterWindowOnMonitor(HWND hwnd);
void CenterWindowOnOwner(HWND center, HWND hwnd);

float AngleBetweenPoints(int x1, int y1, int x2, int y2);
BOOL LineThroughPoints(POINT a, POINT b, float* slope, float* intercept);
// Roots of a·x² + b·x + c: 2, 1 or 0 of them (both outputs 0 when there is none).
int SolveQuadratic(double a, double b, double c, double* root1, double* root2);

// An owned device context, deleted with DeleteDC.
using GdiDC = UniqueHandle<HDC, DeleteDC>;

class CDisplayMonitor {
public:
    CDisplayMonitor() = default;
    explicit CDisplayMonitor(HMONITOR monitor)
        : m_monitor(monitor)
    {
    }

    HMONITOR Handle() const { return m_monitor; }
    RECT GetMonitorRect() const;
    RECT GetWorkAreaRect() const;
    std::u16string GetName() const;
    // A display DC on the monitor's device whose viewport maps screen coordinates onto the
    // monitor (origin −left, −top).
    GdiDC CreateDC() const;
    // Bits per pixel × planes of the monitor's display DC; 0 when there is none.
    int GetBitsPerPixel() const;
    RECT ClipRectToMonitor(const RECT& rect, BOOL workArea) const;
    RECT CenterRectToMonitor(const RECT& rect, BOOL workArea) const;
    void CenterWindowToMonitor(HWND hwnd, BOOL workArea) const;
    BOOL ContainsPoint(int x, int y) const;
    BOOL IntersectsWindow(HWND hwnd) const;
    BOOL IntersectsRect(const RECT& rect) const;
    BOOL IsPrimary() const;
    BOOL IsValid() const;

private:
    bool Info(MONITORINFOEXW& info) const;
    RECT Area(BOOL workArea) const;
    HMONITOR m_monitor { nullptr };
};

// The monitors present when the list was made, in the system's order.
class CDisplayMonitorList {
public:
    CDisplayMonitorList();
    int GetCount() const { return static_cast<int>(m_monitors.size()); }
    // Throws std::out_of_range for an index at or past the count.
    CDisplayMonitor GetMonitor(int index) const;

private:
    std::vector<std::unique_ptr<CDisplayMonitor>> m_monitors;
};

CDisplayMonitor GetNearestMonitor(const RECT& rect);
CDisplayMonitor GetNearestMonitor(POINT pt);
CDisplayMonitor GetNearestMonitor(HWND hwnd);
BOOL IsOnScreen(POINT pt);
BOOL IsOnScreen(HWND hwnd);
BOOL IsOnScreen(const RECT& rect);
CDisplayMonitor GetPrimaryMonitor();
int GetMonitorCount();
BOOL AllMonitorsShareDisplayFormat();
RECT GetVirtualDesktopRect();
// TRUE when the rectangle already lies on a monitor; otherwise centres it on the primary one.
BOOL MakeRectVisible(RECT& rect);

} // namespace common
