/*
 * Computes positions and sizes for rectangles, windows and monitors, with some line and angle
 * arithmetic for drawing tools. The rectangle helpers only calculate; the window functions read
 * the current window rectangle, centre it, mostly clamp it, and move the window without changing
 * size, z-order or activation. CDisplayMonitor wraps a monitor handle and asks the system afresh
 * on each query, answering with empty values when the handle is null or the query fails.
 * Rectangles are half-open: right and bottom lie just outside.
 */
#include "common/windows/WindowGeometry.h"

#include "wingdi.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <stdexcept>
#include <string>

namespace common {

namespace {

int W(const RECT& r)
{
    return r.right - r.left;
}
int H(const RECT& r)
{
    return r.bottom - r.top;
}

RECT Sized(int x, int y, int w, int h)
{
    return { x, y, x + w, y + h };
}

void MoveTo(HWND hwnd, int x, int y)
{
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Below the start becomes the start, else past the end becomes end − size.
int Clamp(int v, int size, int start, int end)
{
    // For example, v = 950 with size 100 in 0 to 1000 gives 900.
    if (v < start)
        return start;
    if (v + size > end)
        return end - size;
    return v;
}

} // namespace

RECT CenterRectInRect(const RECT& outer, const RECT& inner)
{
    // Each width is halved before subtracting, so odd sizes round separately: 100 and 51 give an
    // offset of 50 - 25 = 25, where half the difference would be 24.
    return Sized(outer.left + W(outer) / 2 - W(inner) / 2, outer.top + H(outer) / 2 - H(inner) / 2, W(inner), H(inner));
}

RECT CenterSizeInRect(const RECT& rect, int width, int height)
{
    return Sized(rect.left + W(rect) / 2 - width / 2, rect.top + H(rect) / 2 - height / 2, width, height);
}

RECT CenterRectHorizontally(int spanWidth, const RECT& rect)
{
    // The shift is added to the present left edge, so the span is taken to begin there: 10 to 60
    // with a span of 200 moves by 75 to 85 to 135, the middle of 10 to 210.
    int dx = spanWidth / 2 - W(rect) / 2;
    return { rect.left + dx, rect.top, rect.right + dx, rect.bottom };
}

RECT FitSizeIntoRect(int width, int height, const RECT& rect)
{
    if (width <= 0 || height <= 0)
        return rect;
    // The smaller ratio makes both sides fit, and it may also enlarge. A size of 400 x 300 in a
    // 200 x 200 rectangle gets 0.5 and becomes 200 x 150, centred with 25 above and below.
    // Truncation can lose a pixel, which is why the limiting side is set again below.
    float scale = std::min(static_cast<float>(H(rect)) / static_cast<float>(height),
        static_cast<float>(W(rect)) / static_cast<float>(width));
    int w = std::max(1, static_cast<int>(static_cast<float>(width) * scale));
    int h = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
    // The limiting side is exact.
    if (static_cast<float>(H(rect)) / static_cast<float>(height)
        <= static_cast<float>(W(rect)) / static_cast<float>(width))
        h = std::max(1, H(rect));
    else
        w = std::max(1, W(rect));
    return CenterSizeInRect(rect, w, h);
}

// Only the proportions of rect matter; its position is ignored and the result is relative to a box
// starting at 0,0. A square rect in a 300 x 200 box gives 20000 against 30000, so the height
// limits and the result is 50,0 to 250,200.
RECT ComputeCenteredAspectRect(int boxWidth, int boxHeight, const RECT& rect)
{
    const int rw = W(rect), rh = H(rect);
    if (boxWidth <= 0 || boxHeight <= 0 || rw <= 0 || rh <= 0)
        return {};
    // The side that reaches the box first limits the scale, whatever the box's shape: a
    // portrait picture in a narrower box is limited by its height, not by the box's width.
    const int64_t byWidth = int64_t { rw } * boxHeight;
    // Cross products in 64 bits compare the two ratios without rounding and without overflowing
    // int.
    const int64_t byHeight = int64_t { rh } * boxWidth;
    int w = boxWidth, h = boxHeight;
    if (byWidth < byHeight)
        w = static_cast<int>(int64_t { rw } * boxHeight / rh);
    else if (byWidth > byHeight)
        h = static_cast<int>(int64_t { rh } * boxWidth / rw);
    const int left = (boxWidth - w) / 2, top = (boxHeight - h) / 2;
    return { left, top, left + w, top + h };
}

void FitSizeInRectMulDiv(const SIZE* size, const RECT* rect, RECT* out)
{
    if (!size || !rect || !out)
        return;
    int w = size->cx, h = size->cy, rw = W(*rect), rh = H(*rect);
    if (rw < w || rh < h) {
        *out = *rect;
        // Tries the full width first: 400 x 300 in 200 x 200 needs a height of 150, so top and
        // bottom each move in by 25. If that height does not fall short of the rectangle's, the
        // full height is used and the width shrinks instead. The zero tests keep MulDiv from
        // dividing by zero.
        int h2 = w ? MulDiv(rw, h, w) : rh;
        if (h2 < rh) {
            out->top += (rh - h2) / 2;
            out->bottom -= (rh - h2) / 2;
        } else {
            int w2 = h ? MulDiv(rh, w, h) : rw;
            out->left += (rw - w2) / 2;
            out->right -= (rw - w2) / 2;
        }
        return;
    }
    *out = Sized((rw - w) / 2, (rh - h) / 2, w, h);
}

RECT RectFromPoints(POINT a, POINT b)
{
    // The points may be any two opposite corners; sorting each axis keeps the width and height
    // from being negative.
    return { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
}

BOOL RectsOverlap(const RECT& a, const RECT& b)
{
    // Strict comparisons, so rectangles that only share an edge do not overlap: 0 to 10 and 10 to
    // 20 give FALSE.
    return a.left < b.right && a.top < b.bottom && b.left < a.right && b.top < a.bottom;
}

BOOL RectIntersect(RECT* out, const RECT& a, const RECT& b)
{
    return out && IntersectRect(out, &a, &b);
}

RECT ScaledFrameInnerRect(int referenceWidth, const RECT& rect)
{
    double s = referenceWidth / 270.0;
    auto up = [](double v) { return static_cast<LONG>(std::ceil(v)); };
    // The insets grow with referenceWidth / 270, and fractions round up. With width 405 the factor
    // is 1.5, so a rectangle 0,0 to 405,300 becomes 54,71 to 351,243, the top coming from 70.5.
    return { up(rect.left + 36 * s), up(rect.top + 47 * s), up(rect.right - 36 * s), up(rect.bottom - 38 * s) };
}

// A purely textual test that never touches the disk, so case and separator style must match.
// "/a/b" is a direct child of "/a", but "/a/b/c" is not, its parent being "/a/b".
BOOL IsDirectChild(LPCWSTR folder, LPCWSTR path)
{
    if (!folder || !path)
        return FALSE;
    std::u16string f(folder), p(path);
    if (f == p)
        return FALSE;
    if (p.size() >= 520)
        p.resize(519);
    size_t cut = p.find_last_of(u"\\/");
    if (cut == std::u16string::npos)
        return FALSE;
    // A root keeps its separator ("/" or "C:\").
    std::u16string parent = p.substr(0, (cut == 0 || (cut == 2 && p[1] == u':')) ? cut + 1 : cut);
    return parent == f;
}

// ---- Window placement --------------------------------------------------------------------

void CenterWindowOnMonitor(HWND hwnd)
{
    RECT r {};
    if (!GetWindowRect(hwnd, &r))
        return;
    HMONITOR m = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi { sizeof mi, {}, {}, 0 };
    if (!m || !GetMonitorInfoW(m, &mi)) {
        CenterWindowOnOwner(nullptr, hwnd);
        return;
    }
    // Centred in the work area but clamped to the whole monitor, so a window too tall for the work
    // area may still cover the taskbar.
    int x = (mi.rcWork.left + mi.rcWork.right) / 2 - W(r) / 2;
    int y = (mi.rcWork.top + mi.rcWork.bottom) / 2 - H(r) / 2;
    x = Clamp(x, W(r), mi.rcMonitor.left, mi.rcMonitor.right);
    y = Clamp(y, H(r), mi.rcMonitor.top, mi.rcMonitor.bottom);
    MoveTo(hwnd, x, y);
}

void CenterWindowOnOwner(HWND center, HWND hwnd)
{
    RECT r {};
    if (!GetWindowRect(hwnd, &r))
        return;
    // The style decides the coordinate system for everything below: a child is placed in its
    // parent's client coordinates, any other window in screen coordinates, as SetWindowPos
    // expects.
    const bool child = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0;
    if (!center)
        center = child ? GetParent(hwnd) : GetWindow(hwnd, GW_OWNER);
    RECT area {}, centre {};
    if (child) {
        HWND parent = GetParent(hwnd);
        GetClientRect(parent, &area);
        if (center) {
            GetClientRect(center, &centre);
            // The centring window need not be the parent, so its client rectangle is converted to
            // the parent's coordinates.
            MapWindowPoints(center, parent, reinterpret_cast<POINT*>(&centre), 2);
        } else {
            centre = area;
        }
        // The window rectangle in the parent's coordinates.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    } else {
        // A hidden or minimised window gives no useful place to centre on, so the whole virtual
        // desktop takes its place.
        if (center && (!IsWindowVisible(center) || IsIconic(center)))
            center = nullptr;
        area = GetVirtualDesktopRect();
        if (center)
            GetWindowRect(center, &centre);
        else
            centre = area;
    }
    int x = (centre.left + centre.right) / 2 - W(r) / 2;
    int y = (centre.top + centre.bottom) / 2 - H(r) / 2;
    x = Clamp(x, W(r), area.left, area.right);
    y = Clamp(y, H(r), area.top, area.bottom);
    // The middle of the proposed position picks the monitor, so a window across two monitors goes
    // by where its centre lies. For a child the point must first become a screen point.
    POINT mid { x + W(r) / 2, y + H(r) / 2 };
    if (child)
        ClientToScreen(GetParent(hwnd), &mid);
    MONITORINFO mi { sizeof mi, {}, {}, 0 };
    // The work area is in screen coordinates, so a child, placed in its parent's coordinates, must
    // not be clamped to it.
    if (GetMonitorInfoW(MonitorFromPoint(mid, MONITOR_DEFAULTTONEAREST), &mi) && !child) {
        x = Clamp(x, W(r), mi.rcWork.left, mi.rcWork.right);
        y = Clamp(y, H(r), mi.rcWork.top, mi.rcWork.bottom);
    }
    MoveTo(hwnd, x, y);
}

// ---- Drawing-tool geometry ---------------------------------------------------------------

float AngleBetweenPoints(int x1, int y1, int x2, int y2)
{
    // The arguments are x first, so the angle is measured from the vertical, in degrees from -180
    // to 180. From 0,0 as the second point, a first point at 0,10 gives 0 and one at 10,0 gives
    // 90.
    return std::atan2(static_cast<float>(x1 - x2), static_cast<float>(y1 - y2)) * 180.0f / 3.1415927f;
}

BOOL LineThroughPoints(POINT a, POINT b, float* slope, float* intercept)
{
    // A vertical line has no slope, so equal x values give FALSE and leave the outputs untouched.
    if (a.x == b.x || !slope || !intercept)
        return FALSE;
    // Held as double so that the divisions below keep their fractions. Points 0,1 and 2,5 give
    // slope 2 and intercept 1.
    double dx = static_cast<double>(b.x - a.x);
    *slope = static_cast<float>((b.y - a.y) / dx);
    *intercept = static_cast<float>((b.x * a.y - a.x * b.y) / dx);
    return TRUE;
}

// Returns the number of distinct real roots; outputs without a root are 0, so the return value
// must be checked. Either pointer may be null. For 1, -3, 2 the discriminant is 1 and the roots
// are 2 and 1; a negative a swaps which comes first.
int SolveQuadratic(double a, double b, double c, double* root1, double* root2)
{
    double scratch1, scratch2;
    if (!root1)
        root1 = &scratch1;
    if (!root2)
        root2 = &scratch2;
    *root1 = 0;
    *root2 = 0;
    // Without a square term the formula would divide by zero, so a linear equation reports no
    // roots.
    if (a == 0)
        return 0;
    double d = b * b - 4 * a * c;
    if (d > 0) {
        *root1 = (-b + std::sqrt(d)) / (2 * a);
        *root2 = (-b - std::sqrt(d)) / (2 * a);
        return 2;
    }
    if (d == 0) {
        *root1 = -b / (2 * a);
        return 1;
    }
    return 0;
}

// ---- Monitors ----------------------------------------------------------------------------

bool CDisplayMonitor::Info(MONITORINFOEXW& info) const
{
    info = {};
    // The size tells GetMonitorInfoW that the extended structure is meant, which is what makes it
    // fill in szDevice.
    info.cbSize = sizeof info;
    return m_monitor && GetMonitorInfoW(m_monitor, &info);
}

RECT CDisplayMonitor::GetMonitorRect() const
{
    MONITORINFOEXW i;
    return Info(i) ? i.rcMonitor : RECT {};
}

RECT CDisplayMonitor::GetWorkAreaRect() const
{
    MONITORINFOEXW i;
    return Info(i) ? i.rcWork : RECT {};
}

std::u16string CDisplayMonitor::GetName() const
{
    MONITORINFOEXW i;
    return Info(i) ? std::u16string(i.szDevice) : std::u16string();
}

GdiDC CDisplayMonitor::CreateDC() const
{
    MONITORINFOEXW info {};
    if (!Info(info))
        return {};
    GdiDC hdc(CreateDCW(info.szDevice, info.szDevice, nullptr, nullptr));
    if (!hdc)
        return {};
    // Moves the origin so that virtual desktop coordinates can be used for drawing: on a monitor
    // whose left edge is 1920, x = 1920 maps to 0.
    SetViewportOrgEx(hdc.Get(), -info.rcMonitor.left, -info.rcMonitor.top, nullptr);
    SetViewportExtEx(hdc.Get(), W(info.rcMonitor), H(info.rcMonitor), nullptr);
    return hdc;
}

int CDisplayMonitor::GetBitsPerPixel() const
{
    const GdiDC hdc = CreateDC();
    if (!hdc)
        return 0;
    // Colour depth is the product of both values, since a device may spread a pixel's bits over
    // several planes.
    return GetDeviceCaps(hdc.Get(), BITSPIXEL) * GetDeviceCaps(hdc.Get(), PLANES);
}

RECT CDisplayMonitor::Area(BOOL workArea) const
{
    return workArea ? GetWorkAreaRect() : GetMonitorRect();
}

RECT CDisplayMonitor::ClipRectToMonitor(const RECT& rect, BOOL workArea) const
{
    RECT a = Area(workArea);
    // The size is kept and only the position moves: in 0 to 1000, a rectangle from 900 to 1100
    // goes to 800 to 1000. The outer max has the last word, so a rectangle wider than the area
    // starts at its left edge.
    int left = std::max(a.left, std::min(rect.left, a.right - W(rect)));
    int top = std::max(a.top, std::min(rect.top, a.bottom - H(rect)));
    return Sized(left, top, W(rect), H(rect));
}

RECT CDisplayMonitor::CenterRectToMonitor(const RECT& rect, BOOL workArea) const
{
    RECT a = Area(workArea);
    return Sized(a.left + (W(a) - W(rect)) / 2, a.top + (H(a) - H(rect)) / 2, W(rect), H(rect));
}

void CDisplayMonitor::CenterWindowToMonitor(HWND hwnd, BOOL workArea) const
{
    RECT r {};
    if (!GetWindowRect(hwnd, &r))
        return;
    RECT c = CenterRectToMonitor(r, workArea);
    MoveTo(hwnd, c.left, c.top);
}

BOOL CDisplayMonitor::ContainsPoint(int x, int y) const
{
    RECT m = GetMonitorRect();
    // Right and bottom are excluded, so a point on the border of two adjacent monitors belongs to
    // only one of them.
    return m_monitor && x >= m.left && x < m.right && y >= m.top && y < m.bottom;
}

BOOL CDisplayMonitor::IntersectsWindow(HWND hwnd) const
{
    RECT r {};
    return GetWindowRect(hwnd, &r) && IntersectsRect(r);
}

BOOL CDisplayMonitor::IntersectsRect(const RECT& rect) const
{
    RECT m = GetMonitorRect(), out {};
    return m_monitor && IntersectRect(&out, &m, &rect);
}

BOOL CDisplayMonitor::IsPrimary() const
{
    MONITORINFOEXW i;
    return Info(i) && (i.dwFlags & MONITORINFOF_PRIMARY);
}

// A stored handle can outlive its monitor, for instance after a display is unplugged, so the
// current monitors are searched for it.
BOOL CDisplayMonitor::IsValid() const
{
    if (!m_monitor)
        return FALSE;
    struct Look {
        HMONITOR wanted;
        bool found;
    } look { m_monitor, false };
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, LPRECT, LPARAM p) -> BOOL {
            auto* l = reinterpret_cast<Look*>(p);
            l->found = l->found || m == l->wanted;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&look));
    return look.found;
}

CDisplayMonitorList::CDisplayMonitorList()
{
    // The list is a snapshot, taken once and capped at the monitor count read here. It does not
    // follow later display changes.
    const size_t count = static_cast<size_t>(std::max(0, GetSystemMetrics(SM_CMONITORS)));
    struct Fill {
        std::vector<std::unique_ptr<CDisplayMonitor>>* list;
        size_t limit;
    } fill { &m_monitors, count };
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, LPRECT, LPARAM p) -> BOOL {
            auto* f = reinterpret_cast<Fill*>(p);
            if (f->list->size() < f->limit)
                f->list->push_back(std::make_unique<CDisplayMonitor>(m));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&fill));
}

CDisplayMonitor CDisplayMonitorList::GetMonitor(int index) const
{
    if (index < 0 || index >= GetCount())
        throw std::out_of_range("monitor index");
    // Returns a copy, which stays usable after the list is gone.
    return *m_monitors[static_cast<size_t>(index)];
}

CDisplayMonitor GetNearestMonitor(const RECT& rect)
{
    return CDisplayMonitor(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

CDisplayMonitor GetNearestMonitor(POINT pt)
{
    return CDisplayMonitor(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST));
}

CDisplayMonitor GetNearestMonitor(HWND hwnd)
{
    return CDisplayMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

BOOL IsOnScreen(POINT pt)
{
    // DEFAULTTONULL makes the lookup fail when no monitor contains the point, whereas the
    // nearest-monitor functions above fall back to the closest one.
    return MonitorFromPoint(pt, MONITOR_DEFAULTTONULL) != nullptr;
}

BOOL IsOnScreen(HWND hwnd)
{
    return MonitorFromWindow(hwnd, MONITOR_DEFAULTTONULL) != nullptr;
}

BOOL IsOnScreen(const RECT& rect)
{
    return MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr;
}

CDisplayMonitor GetPrimaryMonitor()
{
    // The primary monitor has its top left corner at 0,0 of the virtual desktop, so this point
    // finds it.
    return CDisplayMonitor(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY));
}

int GetMonitorCount()
{
    return GetSystemMetrics(SM_CMONITORS);
}

BOOL AllMonitorsShareDisplayFormat()
{
    return GetSystemMetrics(SM_SAMEDISPLAYFORMAT) != 0;
}

RECT GetVirtualDesktopRect()
{
    // Left and top are negative when a monitor lies to the left of or above the primary one, so
    // the size must be added to them.
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return { left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN) };
}

BOOL MakeRectVisible(RECT& rect)
{
    // Touching a monitor with some part is enough to be left alone. Otherwise the rectangle is
    // centred on the whole primary monitor; FALSE then means that it was moved, not that the call
    // failed.
    if (IsOnScreen(rect))
        return TRUE;
    rect = GetPrimaryMonitor().CenterRectToMonitor(rect, FALSE);
    return FALSE;
}

} // namespace common
