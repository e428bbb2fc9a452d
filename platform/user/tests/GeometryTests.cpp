/*
 * Drives the Win32-style window, monitor, metric and colour calls and compares their answers with
 * fixed numbers. The window tests create windows with Top and Child, make a call, and then read
 * back rectangles, z-order, hit codes or the messages collected in rec. Because rec keeps
 * collecting, it is cleared right before a call whose messages are compared. Tests that need
 * another desktop install a monitor list with user::test::SetMonitors before they create windows
 * or read metrics. The display side is checked through the user::test helpers, which show what the
 * backend was told.
 */
#include "UserFixture.h"
#include "dwmapi.h"
#include "usertest_activation.h"
#include "usertest_paint.h"

using namespace usertest;

namespace {

class Geometry : public UserTest { };

// The rectangle starts zeroed, so a call that fails without writing gives an all-zero result
// instead of stray stack values.
RECT Rect(HWND h)
{
    RECT r {};
    GetWindowRect(h, &r);
    return r;
}

// Taking const references lets a caller pass a temporary such as RECT { 115, 75, 130, 90 }, whose
// address EqualRect could not be given directly.
bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b);
}

// Each case opens a window of 400 x 300 at (100,100) and works out the client area from the insets
// alone. For the overlapped style that is 400 - 8 - 8 = 384 wide and 300 - 31 - 8 = 261 high, with
// its origin at (108,131).
TEST_F(Geometry, ClientAreaFollowsTheFrameStyles)
{
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        // Distances from each window edge inwards to the client area, so they are positive on all
        // four sides.
        RECT insets; // left, top, right, bottom
    };
    // The insets add up from the system metrics: a sizing frame is 4 plus 4 of padding, a caption
    // 23, a dialog frame 3, a client edge 2 and a scroll bar 17. That gives 8 + 23 = 31 at the top
    // of an overlapped window, 3 + 23 = 26 for the dialog frame, and 2 + 17 = 19 on the right of
    // the last case.
    const Case cases[] = {
        { "overlapped", WS_OVERLAPPEDWINDOW, 0, { 8, 31, 8, 8 } },
        { "bare popup", WS_POPUP, 0, { 0, 0, 0, 0 } },
        { "bordered popup", WS_POPUP | WS_BORDER, 0, { 1, 1, 1, 1 } },
        { "dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, { 3, 26, 3, 3 } },
        { "tool window", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, { 3, 26, 3, 3 } },
        { "client edge with scroll bar", WS_POPUP | WS_VSCROLL, WS_EX_CLIENTEDGE, { 2, 2, 19, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Top(c.style, { 100, 100, 500, 400 }, c.exStyle);
        RECT cr;
        GetClientRect(h, &cr);
        EXPECT_EQ(cr.right, 400 - c.insets.left - c.insets.right);
        EXPECT_EQ(cr.bottom, 300 - c.insets.top - c.insets.bottom);
        // The client origin shows that the insets sit on the correct sides; the client size alone
        // would be the same if left and right were swapped.
        POINT origin { 0, 0 };
        ClientToScreen(h, &origin);
        EXPECT_EQ(origin.x, 100 + c.insets.left);
        EXPECT_EQ(origin.y, 100 + c.insets.top);
        // Growing a rectangle that starts at 0 makes its new left the negated inset, for example
        // -8 for the overlapped style.
        RECT adjusted { 0, 0, 10, 10 };
        AdjustWindowRectEx(&adjusted, c.style & ~WS_VSCROLL, FALSE, c.exStyle);
        if (!(c.style & WS_VSCROLL)) {
            EXPECT_EQ(adjusted.left, -c.insets.left);
        }
        DestroyWindow(h);
    }
}

// The windows have no frames, so offsets simply add up. The innermost client origin is at 100 + 10
// + 5 = 115 and 50 + 20 + 5 = 75 on the screen, which takes (1,1) to (116,76).
TEST_F(Geometry, MappingPointsBetweenWindows)
{
    HWND top = Top(WS_POPUP, { 100, 50, 500, 450 });
    HWND child = Child(top, { 10, 20, 110, 120 });
    HWND grand = Child(child, { 5, 5, 20, 20 });
    POINT p { 1, 1 };
    EXPECT_TRUE(ClientToScreen(grand, &p));
    EXPECT_EQ(p.x, 116);
    EXPECT_EQ(p.y, 76);
    // The point is now in screen coordinates. The middle window starts at (110,70), so (116,76)
    // becomes (6,6) there.
    EXPECT_TRUE(ScreenToClient(child, &p));
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 6);
    POINT pts[2] { { 0, 0 }, { 10, 10 } };
    // The return value packs the shift that was applied: 10 + 5 = 15 across in the low word and 20
    // + 5 = 25 down in the high word. The second point therefore moves from x 10 to 25.
    LONG delta = MapWindowPoints(grand, top, pts, 2);
    EXPECT_EQ(LOWORD(delta), 15);
    EXPECT_EQ(HIWORD(delta), 25);
    EXPECT_EQ(pts[1].x, 25);
    // The rectangles given to Child are edges, not sizes: { 5, 5, 20, 20 } is 15 x 15, so the far
    // corner is at 115 + 15 and 75 + 15.
    RECT r = Rect(grand);
    EXPECT_TRUE(Same(r, RECT { 115, 75, 130, 90 }));
}

// The whole message list is compared each time, so an extra, missing or reordered message fails as
// well.
TEST_F(Geometry, SetWindowPosMessagesAndFlags)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    rec.Clear();
    // A pure move: the zero width and height are ignored because of SWP_NOSIZE, and the list has
    // neither WM_NCCALCSIZE nor WM_SIZE.
    SetWindowPos(h, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(rec.Messages(h), (std::vector<UINT> { WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE }));
    rec.Clear();
    // A pure resize: the client area has to be worked out again, so WM_NCCALCSIZE comes between
    // the two position messages, and WM_SIZE takes the place of WM_MOVE.
    SetWindowPos(h, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(
        rec.Messages(h), (std::vector<UINT> { WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE }));
    // WM_SIZE carries the client size, width in the low word and height in the high word. A bare
    // popup has no frame, so this equals the window size of 50 x 60.
    auto size = rec.Of(WM_SIZE);
    EXPECT_EQ(LOWORD(size[0].lParam), 50);
    EXPECT_EQ(HIWORD(size[0].lParam), 60);
    rec.Clear();
    // With nothing to move or resize, and the asking message suppressed by SWP_NOSENDCHANGING,
    // just the closing notification is left.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOSENDCHANGING | SWP_NOACTIVATE);
    EXPECT_EQ(rec.Messages(h), std::vector<UINT> { WM_WINDOWPOSCHANGED });
    // WM_WINDOWPOSCHANGING may change the outcome.
    rec.handlers[WM_WINDOWPOSCHANGING] = [](HWND, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        reinterpret_cast<WINDOWPOS*>(l)->x = 77;
        return 0;
    };
    // The handler writes 77 into the WINDOWPOS before the move is carried out, so the requested x
    // of 5 is lost while y keeps its 5.
    MoveWindow(h, 5, 5, 50, 60, TRUE);
    EXPECT_EQ(Rect(h).left, 77);
    EXPECT_EQ(Rect(h).top, 5);
}

// The expected lists run from front to back. A new window goes to the front of its band, so b
// starts above a, the topmost window stays ahead of both, and the window owned by a stays above
// its owner.
TEST_F(Geometry, ZOrderKeepsTheTopmostBandAndOwnedWindowsAbove)
{
    HWND a = Top(WS_POPUP | WS_VISIBLE);
    HWND b = Top(WS_POPUP | WS_VISIBLE);
    HWND topmost = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 10, 10 }, WS_EX_TOPMOST);
    HWND owned = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 10, 10 }, 0, u"Rec", a);
    // The callback captures nothing, as a plain function pointer requires, so the vector travels
    // through the LPARAM. Returning TRUE keeps the enumeration going to the end.
    auto order = [] {
        std::vector<HWND> out;
        EnumWindows(
            [](HWND h, LPARAM p) {
                reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&out));
        return out;
    };
    EXPECT_EQ(order(), (std::vector<HWND> { topmost, owned, b, a }));
    // Raising a takes it past b, but not past its own owned window or the topmost band.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND> { topmost, owned, a, b }));
    // SWP_NOOWNERZORDER makes a sink alone; the owned window stays where it is, ahead of b.
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    EXPECT_EQ(order(), (std::vector<HWND> { topmost, owned, b, a }));
    SetWindowPos(topmost, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order().front(), topmost); // still in the topmost band
    // Entering the topmost band also sets WS_EX_TOPMOST in the window's extended style, which the
    // style check below relies on.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order().front(), b);
    EXPECT_TRUE(GetWindowLongPtrW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Leaving the band puts b at the front of the ordinary windows, which is index 1, just behind
    // the remaining topmost window.
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order()[1], b);
    // The second argument names the window to be placed behind, so this puts the owned window
    // directly after its owner.
    SetWindowPos(owned, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The order is taken once because both searches must give iterators into the same vector for
    // their difference to mean anything.
    auto o = order();
    EXPECT_EQ(std::find(o.begin(), o.end(), owned) - std::find(o.begin(), o.end(), a), 1);
    // The null backend mirrors the order of top-level windows.
    auto native = user::test::NativeWindow(owned);
    // The optional must hold a value before it is dereferenced, hence an assertion that ends the
    // test here.
    ASSERT_TRUE(native.has_value());
    EXPECT_EQ(native->above, a);
}

// Walks one window through normal, maximised, minimised, maximised and normal again, and checks
// that the original rectangle survives the whole trip.
TEST_F(Geometry, MaximiseMinimiseAndRestore)
{
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 500, 400 });
    rec.Clear();
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    // Into the work area (1920x1040), the frame hanging off the edges.
    EXPECT_TRUE(Same(Rect(h), RECT { -8, -8, 1928, 1048 }));
    auto sizes = rec.Of(WM_SIZE);
    // Calling back() on an empty vector is undefined, so the test stops here when no WM_SIZE came.
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);

    // Clearing here makes the last WM_SIZE below belong to the minimising and not to the
    // maximising before it.
    rec.Clear();
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_EQ(rec.Of(WM_SIZE).back().wParam, SIZE_MINIMIZED);
    WINDOWPLACEMENT wp {};
    // The length has to be filled in before the call; the structure's size is part of the request.
    wp.length = sizeof wp;
    GetWindowPlacement(h, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // The flag records that the window was maximised before it was minimised, and it is what the
    // first SW_RESTORE below acts on.
    EXPECT_EQ(wp.flags & WPF_RESTORETOMAXIMIZED, WPF_RESTORETOMAXIMIZED);
    EXPECT_TRUE(Same(wp.rcNormalPosition, RECT { 100, 100, 500, 400 }));

    ShowWindow(h, SW_RESTORE); // back to maximised, as it was before
    EXPECT_TRUE(IsZoomed(h));
    // The second restore is needed because the first one only undid the minimising.
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(Same(Rect(h), RECT { 100, 100, 500, 400 }));
}

TEST_F(Geometry, MaximiseHonoursMinMaxInfoAndTheWorkArea)
{
    // The window at x 1400 lies on the second monitor, which starts at 1280, so that is the
    // monitor it has to fill.
    user::test::SetMonitors({ { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true, u"A" },
        { { 1280, 0, 2560, 1024 }, { 1280, 0, 2560, 1024 }, false, u"B" } });
    HWND h = Top(WS_POPUP | WS_THICKFRAME | WS_VISIBLE, { 1400, 100, 1800, 400 });
    rec.handlers[WM_GETMINMAXINFO] = [](HWND, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        // The position is relative to the window's monitor: (0,0) lands at (1280,0), and the size
        // of 1280 x 1024 puts the right edge at 2560. The sizes given here leave no frame hanging
        // over the edges.
        mmi->ptMaxPosition = { 0, 0 };
        mmi->ptMaxSize = { 1280, 1024 };
        return 0;
    };
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Same(Rect(h), RECT { 1280, 0, 2560, 1024 }));
}

TEST_F(Geometry, PlacementRoundTrip)
{
    // Created without WS_VISIBLE and with a different rectangle, so both the visibility and the
    // final position must come from the placement.
    HWND h = Top(WS_OVERLAPPEDWINDOW, { 10, 10, 210, 110 });
    WINDOWPLACEMENT wp {};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.rcNormalPosition = { 50, 60, 450, 360 };
    ASSERT_TRUE(SetWindowPlacement(h, &wp));
    EXPECT_TRUE(IsZoomed(h));
    EXPECT_TRUE(IsWindowVisible(h));
    WINDOWPLACEMENT back {};
    back.length = sizeof back;
    GetWindowPlacement(h, &back);
    EXPECT_EQ(back.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_TRUE(Same(back.rcNormalPosition, wp.rcNormalPosition));
    // Leaving the maximised state uses the rectangle from the placement, not the one the window
    // was created with.
    ShowWindow(h, SW_SHOWNORMAL);
    EXPECT_TRUE(Same(Rect(h), wp.rcNormalPosition));
}

// ShowWindow returns whether the window was visible before the call: false for the first show,
// true for the first hide, and false when an already hidden window is hidden again.
TEST_F(Geometry, ShowHideOrderAndVisibility)
{
    HWND h = Top(WS_POPUP);
    HWND child = Child(h, { 0, 0, 10, 10 });
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    rec.Clear();
    // SW_SHOWNA shows without activating, which is why there is still no active window further
    // down.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNA));
    EXPECT_EQ(rec.Messages(h), (std::vector<UINT> { WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED }));
    // The child was never shown by itself; it becomes visible because its parent did.
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_TRUE(user::test::NativeWindow(h)->visible);
    rec.Clear();
    EXPECT_TRUE(ShowWindow(h, SW_HIDE));
    EXPECT_EQ(rec.Messages(h), (std::vector<UINT> { WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED }));
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
    EXPECT_FALSE(user::test::NativeWindow(h)->visible);
}

// Activation reaches the window system through the backend the program runs on: a window made
// the foreground window is brought to the front there.
TEST_F(Geometry, TheForegroundWindowIsActivatedOnTheDisplay)
{
    HWND a = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    HWND b = Top(WS_POPUP | WS_VISIBLE, { 50, 50, 150, 150 });
    // The counts are compared as differences, because creating visible windows may already have
    // activated them.
    const int before = user::test::ActivationCount(a);
    EXPECT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(user::test::ActivationCount(a), before + 1);
    const int other = user::test::ActivationCount(b);
    EXPECT_TRUE(SetForegroundWindow(b));
    EXPECT_EQ(user::test::ActivationCount(b), other + 1);
    // Activating b must not be counted for a as well.
    EXPECT_EQ(user::test::ActivationCount(a), before + 1);
}

// The parent sits at the screen origin without a frame, so the same numbers serve as screen points
// for WindowFromPoint and as client points for ChildWindowFromPointEx.
TEST_F(Geometry, HitTestingByPoint)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 200 });
    HWND a = Child(top, { 10, 10, 60, 60 }, 1);
    // Passing WS_CHILD alone leaves out WS_VISIBLE, which makes this child hidden.
    HWND hidden = Child(top, { 100, 100, 150, 150 }, 2, WS_CHILD);
    HWND see = Child(top, { 100, 10, 150, 60 }, 3);
    SetWindowLongPtrW(see, GWL_EXSTYLE, WS_EX_TRANSPARENT);
    // This window covers (0,0)-(50,50) in front of the others, so the point (20,20) reaches the
    // child only if hit testing passes through it.
    HWND layered = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 50, 50 }, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST);
    (void)layered;
    EXPECT_EQ(WindowFromPoint({ 20, 20 }), a); // the click-through layer is skipped
    // A hidden child, and on the next line a transparent one, lets the point fall to the parent.
    EXPECT_EQ(WindowFromPoint({ 120, 120 }), top);
    EXPECT_EQ(WindowFromPoint({ 120, 20 }), top);
    EXPECT_EQ(WindowFromPoint({ 500, 500 }), nullptr);
    // CWP_ALL also finds hidden children; the skip flags below remove one kind each.
    EXPECT_EQ(ChildWindowFromPointEx(top, { 120, 120 }, CWP_ALL), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(top, { 120, 120 }, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, { 120, 20 }, CWP_SKIPTRANSPARENT), top);
    // x 300 is outside the parent's width of 200, and then the answer is null, not the parent.
    EXPECT_EQ(ChildWindowFromPointEx(top, { 300, 20 }, CWP_ALL), nullptr);
}

TEST_F(Geometry, MonitorsFromTheBackendList)
{
    // The desktop before SetMonitors is one 1920 x 1080 monitor whose work area is 40 pixels
    // shorter.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(Same(work, RECT { 0, 0, 1920, 1040 }));

    // The second monitor lies left of the primary, so its x coordinates are negative. The whole
    // desktop runs from -1920 to 1280, which makes 3200 across.
    user::test::SetMonitors({ { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true, u"\\\\.\\DISPLAY1" },
        { { -1920, 0, 0, 1080 }, { -1920, 0, 0, 1080 }, false, u"\\\\.\\DISPLAY2" } });
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1920);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    HMONITOR left = MonitorFromPoint({ -5, 5 }, MONITOR_DEFAULTTONULL);
    HMONITOR primary = MonitorFromPoint({ 5, 5 }, MONITOR_DEFAULTTONULL);
    ASSERT_NE(left, nullptr);
    EXPECT_NE(left, primary);
    EXPECT_EQ(MonitorFromPoint({ 5000, 5 }, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint({ 5000, 5 }, MONITOR_DEFAULTTONEAREST), primary);
    // (-5000,5) is nearest to the left monitor, so the answer shows that MONITOR_DEFAULTTOPRIMARY
    // does not look at distance.
    EXPECT_EQ(MonitorFromPoint({ -5000, 5 }, MONITOR_DEFAULTTOPRIMARY), primary);
    MONITORINFOEXW mi {};
    // The size of the extended structure is what asks for the device name as well.
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoW(left, &mi));
    // The primary monitor's flag must be absent for the left monitor.
    EXPECT_EQ(mi.dwFlags, 0u);
    EXPECT_EQ(std::u16string(mi.szDevice), u"\\\\.\\DISPLAY2");
    // 100 of the rectangle's columns are on the left monitor and 300 on the primary, and the
    // larger share wins.
    RECT straddle { -100, 0, 300, 100 };
    EXPECT_EQ(MonitorFromRect(&straddle, MONITOR_DEFAULTTONULL), primary);
    HWND h = Top(WS_POPUP, { -1000, 10, -900, 100 });
    EXPECT_EQ(MonitorFromWindow(h, MONITOR_DEFAULTTONULL), left);
    int count = 0;
    // Without a DC or a clipping rectangle every monitor is reported. The counter goes through the
    // LPARAM, and TRUE asks for the next monitor.
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR, HDC, LPRECT, LPARAM p) {
            ++*reinterpret_cast<int*>(p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 2);
}

TEST_F(Geometry, SystemMetricsAndColoursTables)
{
    struct Case {
        int index;
        int value;
    };
    const Case cases[] = { { SM_CYCAPTION, 23 }, { SM_CXVSCROLL, 17 }, { SM_CXDOUBLECLK, 4 }, { SM_CXSMICON, 16 },
        { SM_MOUSEWHEELPRESENT, 1 }, { SM_CMONITORS, 1 }, { SM_REMOTESESSION, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 120, 215));
    DWORD timeout = 0;
    // The set action takes the value itself in the pointer argument, while the get action writes
    // through a real pointer.
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<PVOID>(static_cast<uintptr_t>(0)), 0);
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    EXPECT_EQ(timeout, 0u);
    UINT hover = 0;
    SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
    EXPECT_EQ(hover, 400u);
}

} // namespace

namespace {

// A first argument that is set decides alone: "sdl" works without any display, and an unknown word
// gives "null" even with one. When it is not set, a display such as ":0" or "wayland-0" in either
// of the others chooses "sdl".
TEST(DisplayBackend, ChosenFromTheEnvironment)
{
    struct Case {
        const char* glimmora;
        const char* display;
        const char* wayland;
        const char* expected;
    };
    const Case cases[] = {
        { nullptr, nullptr, nullptr, "null" },
        { nullptr, ":0", nullptr, "sdl" },
        { nullptr, nullptr, "wayland-0", "sdl" },
        { nullptr, "", "", "null" },
        { "null", ":0", nullptr, "null" },
        { "sdl", nullptr, nullptr, "sdl" },
        { "bogus", ":0", nullptr, "null" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(user::BackendChoice(c.glimmora, c.display, c.wayland), c.expected);
    // The test process itself must run on the null backend.
    EXPECT_STREQ(user::Backend().Name(), "null");
}

// The in-memory display blends layered windows unless a test says it does not.
TEST(DisplayBackend, CompositionFollowsTheBackendsBlending)
{
    EXPECT_EQ(DwmIsCompositionEnabled(nullptr), E_INVALIDARG);
    // The variable starts as the opposite of the expected answer, here and again below, so a call
    // that writes nothing is caught.
    BOOL enabled = FALSE;
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    user::test::SetLayeredBlending(false);
    enabled = TRUE;
    const HRESULT answered = DwmIsCompositionEnabled(&enabled);
    // Blending is switched back on before the answer is asserted. A failing ASSERT leaves the test
    // at once and would otherwise keep blending off for later tests.
    user::test::SetLayeredBlending(true);
    ASSERT_EQ(answered, S_OK);
    EXPECT_FALSE(enabled);
}

} // namespace

namespace {

class SystemMetrics : public UserTest { };

// Every metric by the platform's own index (ported code and stored layouts use the numbers),
// with its Windows 10 value at 96 dpi.
TEST_F(SystemMetrics, EveryFixedMetricByItsPlatformIndex)
{
    struct Case {
        int index;
        int value;
        const char* name;
    };
    // The metrics that depend on the monitors, such as 0, 1, 16, 17, 59 to 62 and 76 to 80, are
    // left to the next test. The name column only labels failures.
    const Case cases[] = {
        { 2, 17, "SM_CXVSCROLL" },
        { 3, 17, "SM_CYHSCROLL" },
        { 4, 23, "SM_CYCAPTION" },
        { 5, 1, "SM_CXBORDER" },
        { 6, 1, "SM_CYBORDER" },
        { 7, 3, "SM_CXDLGFRAME" },
        { 8, 3, "SM_CYDLGFRAME" },
        { 9, 17, "SM_CYVTHUMB" },
        { 10, 17, "SM_CXHTHUMB" },
        { 11, 32, "SM_CXICON" },
        { 12, 32, "SM_CYICON" },
        { 13, 32, "SM_CXCURSOR" },
        { 14, 32, "SM_CYCURSOR" },
        { 15, 20, "SM_CYMENU" },
        { 18, 0, "SM_CYKANJIWINDOW" },
        { 19, 1, "SM_MOUSEPRESENT" },
        { 20, 17, "SM_CYVSCROLL" },
        { 21, 17, "SM_CXHSCROLL" },
        { 22, 0, "SM_DEBUG" },
        { 23, 0, "SM_SWAPBUTTON" },
        { 28, 136, "SM_CXMIN" },
        { 29, 39, "SM_CYMIN" },
        { 30, 36, "SM_CXSIZE" },
        { 31, 22, "SM_CYSIZE" },
        { 32, 4, "SM_CXFRAME" },
        { 33, 4, "SM_CYFRAME" },
        { 34, 136, "SM_CXMINTRACK" },
        { 35, 39, "SM_CYMINTRACK" },
        { 36, 4, "SM_CXDOUBLECLK" },
        { 37, 4, "SM_CYDOUBLECLK" },
        { 38, 75, "SM_CXICONSPACING" },
        { 39, 75, "SM_CYICONSPACING" },
        { 40, 0, "SM_MENUDROPALIGNMENT" },
        { 42, 1, "SM_DBCSENABLED" },
        { 43, 3, "SM_CMOUSEBUTTONS" },
        { 45, 2, "SM_CXEDGE" },
        { 46, 2, "SM_CYEDGE" },
        { 47, 160, "SM_CXMINSPACING" },
        { 48, 28, "SM_CYMINSPACING" },
        { 49, 16, "SM_CXSMICON" },
        { 50, 16, "SM_CYSMICON" },
        { 51, 23, "SM_CYSMCAPTION" },
        { 52, 23, "SM_CXSMSIZE" },
        { 53, 22, "SM_CYSMSIZE" },
        { 54, 19, "SM_CXMENUSIZE" },
        { 55, 19, "SM_CYMENUSIZE" },
        { 56, 8, "SM_ARRANGE" },
        { 57, 160, "SM_CXMINIMIZED" },
        { 58, 28, "SM_CYMINIMIZED" },
        { 63, 3, "SM_NETWORK" },
        { 67, 0, "SM_CLEANBOOT" },
        { 68, 4, "SM_CXDRAG" },
        { 69, 4, "SM_CYDRAG" },
        { 70, 0, "SM_SHOWSOUNDS" },
        { 71, 15, "SM_CXMENUCHECK" },
        { 72, 15, "SM_CYMENUCHECK" },
        { 74, 0, "SM_MIDEASTENABLED" },
        { 75, 1, "SM_MOUSEWHEELPRESENT" },
        { 81, 1, "SM_SAMEDISPLAYFORMAT" },
        { 82, 1, "SM_IMMENABLED" },
        { 83, 1, "SM_CXFOCUSBORDER" },
        { 84, 1, "SM_CYFOCUSBORDER" },
        { 86, 0, "SM_TABLETPC" },
        { 87, 0, "SM_MEDIACENTER" },
        { 0x1000, 0, "SM_REMOTESESSION" },
        { 92, 4, "SM_CXPADDEDBORDER" },
        // Indices no metric answers.
        { 24, 0, "unused 24" },
        { 44, 0, "unused 44" },
        { 93, 0, "unused 93" },
        { -1, 0, "negative" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.name;
    // The names stand for the same numbers.
    const std::pair<int, int> names[] = { { SM_CXVSCROLL, 2 }, { SM_CYFULLSCREEN, 17 }, { SM_MOUSEPRESENT, 19 },
        { SM_CXEDGE, 45 }, { SM_CYEDGE, 46 }, { SM_CYMENUSIZE, 55 }, { SM_CYMAXIMIZED, 62 }, { SM_CMONITORS, 80 },
        { SM_REMOTESESSION, 0x1000 }, { SM_CXPADDEDBORDER, 92 } };
    // The table above uses bare numbers and would not notice a constant with the wrong value;
    // these pairs tie a selection of the names to them.
    for (const auto& [name, number] : names)
        EXPECT_EQ(name, number);
}

// The metrics taken from the monitors: a primary of 1280x1024 (work area 40 pixels short at the
// bottom) and a second of 1920x1080 on its left.
TEST_F(SystemMetrics, MonitorMetricsFromThePrimaryAndTheWholeDesktop)
{
    user::test::SetMonitors({ { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true, u"\\\\.\\DISPLAY1" },
        { { -1920, 0, 0, 1080 }, { -1920, 0, 0, 1080 }, false, u"\\\\.\\DISPLAY2" } });
    struct Case {
        int index;
        int value;
        const char* name;
    };
    // Indices 0 and 1 come from the primary's full rectangle, 16, 17, 61 and 62 from its work
    // area, and the others from the whole desktop. The height 1080 is the left monitor's, as the
    // primary has only 1024. SM_CYMAXIMIZED is 984 + 2 * 8 = 1000.
    const Case cases[] = {
        { 0, 1280, "SM_CXSCREEN" },
        { 1, 1024, "SM_CYSCREEN" },
        { 16, 1280, "SM_CXFULLSCREEN" }, // the work area's width
        { 17, 961, "SM_CYFULLSCREEN" }, // 984 less the caption's 23
        { 61, 1296, "SM_CXMAXIMIZED" }, // the work area and 8 pixels of frame each side
        { 62, 1000, "SM_CYMAXIMIZED" },
        { 59, 3226, "SM_CXMAXTRACK" }, // the whole desktop (3200 x 1080) and 26
        { 60, 1106, "SM_CYMAXTRACK" },
        { 76, -1920, "SM_XVIRTUALSCREEN" },
        { 77, 0, "SM_YVIRTUALSCREEN" },
        { 78, 3200, "SM_CXVIRTUALSCREEN" },
        { 79, 1080, "SM_CYVIRTUALSCREEN" },
        { 80, 2, "SM_CMONITORS" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.name;
}

} // namespace

namespace {

// Every system colour by the platform's index, Windows 10's defaults; past either end, black.
TEST(SystemColours, EveryColourByItsPlatformIndex)
{
    struct Case {
        int index;
        COLORREF colour;
        const char* name;
    };
    // Index 25 lies inside the range but has no name, and answers black just like the indices past
    // either end. Black is also the proper value of several named colours, so it does not mark an
    // unknown index.
    const Case cases[] = {
        { 0, RGB(200, 200, 200), "COLOR_SCROLLBAR" },
        { 1, RGB(0, 0, 0), "COLOR_BACKGROUND" },
        { 2, RGB(153, 180, 209), "COLOR_ACTIVECAPTION" },
        { 3, RGB(191, 205, 219), "COLOR_INACTIVECAPTION" },
        { 4, RGB(240, 240, 240), "COLOR_MENU" },
        { 5, RGB(255, 255, 255), "COLOR_WINDOW" },
        { 6, RGB(100, 100, 100), "COLOR_WINDOWFRAME" },
        { 7, RGB(0, 0, 0), "COLOR_MENUTEXT" },
        { 8, RGB(0, 0, 0), "COLOR_WINDOWTEXT" },
        { 9, RGB(0, 0, 0), "COLOR_CAPTIONTEXT" },
        { 10, RGB(180, 180, 180), "COLOR_ACTIVEBORDER" },
        { 11, RGB(244, 247, 252), "COLOR_INACTIVEBORDER" },
        { 12, RGB(171, 171, 171), "COLOR_APPWORKSPACE" },
        { 13, RGB(0, 120, 215), "COLOR_HIGHLIGHT" },
        { 14, RGB(255, 255, 255), "COLOR_HIGHLIGHTTEXT" },
        { 15, RGB(240, 240, 240), "COLOR_BTNFACE" },
        { 16, RGB(160, 160, 160), "COLOR_BTNSHADOW" },
        { 17, RGB(109, 109, 109), "COLOR_GRAYTEXT" },
        { 18, RGB(0, 0, 0), "COLOR_BTNTEXT" },
        { 19, RGB(0, 0, 0), "COLOR_INACTIVECAPTIONTEXT" },
        { 20, RGB(255, 255, 255), "COLOR_BTNHIGHLIGHT" },
        { 21, RGB(105, 105, 105), "COLOR_3DDKSHADOW" },
        { 22, RGB(227, 227, 227), "COLOR_3DLIGHT" },
        { 23, RGB(0, 0, 0), "COLOR_INFOTEXT" },
        { 24, RGB(255, 255, 225), "COLOR_INFOBK" },
        { 25, RGB(0, 0, 0), "unnamed 25" },
        { 26, RGB(0, 102, 204), "COLOR_HOTLIGHT" },
        { 27, RGB(185, 209, 234), "COLOR_GRADIENTACTIVECAPTION" },
        { 28, RGB(215, 228, 242), "COLOR_GRADIENTINACTIVECAPTION" },
        { 29, RGB(0, 120, 215), "COLOR_MENUHILIGHT" },
        { 30, RGB(240, 240, 240), "COLOR_MENUBAR" },
        { 31, 0, "past the end" },
        { -1, 0, "negative" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetSysColor(c.index), c.colour) << c.name;
    const std::pair<int, int> names[] = { { COLOR_WINDOWFRAME, 6 }, { COLOR_CAPTIONTEXT, 9 },
        { COLOR_ACTIVEBORDER, 10 }, { COLOR_BTNFACE, 15 }, { COLOR_INACTIVECAPTIONTEXT, 19 }, { COLOR_3DLIGHT, 22 },
        { COLOR_HOTLIGHT, 26 }, { COLOR_MENUBAR, 30 } };
    for (const auto& [name, number] : names)
        EXPECT_EQ(name, number);
}

} // namespace

namespace {

class FrameHits : public UserTest { };

// A sizable window at (100,100)-(500,400): each edge and corner answers its hit code and shows
// its sizing arrow; corners reach 36 pixels (the caption button width) along each side.
TEST_F(FrameHits, EveryEdgeAnswersItsHitAndShowsItsSizingCursor)
{
    HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 500, 400 });
    Pump();
    struct Case {
        POINT at;
        LRESULT hit;
        LPCWSTR cursor;
    };
    // The right and bottom edges are exclusive: x 497 is the third column from the right of a
    // window ending at 500. The point (300,120) is 20 rows down, below the 8 pixel frame and
    // inside the 23 pixel caption.
    const Case cases[] = {
        { { 102, 250 }, HTLEFT, IDC_SIZEWE },
        { { 497, 250 }, HTRIGHT, IDC_SIZEWE },
        { { 300, 102 }, HTTOP, IDC_SIZENS },
        { { 300, 397 }, HTBOTTOM, IDC_SIZENS },
        { { 101, 101 }, HTTOPLEFT, IDC_SIZENWSE },
        { { 498, 398 }, HTBOTTOMRIGHT, IDC_SIZENWSE },
        { { 498, 101 }, HTTOPRIGHT, IDC_SIZENESW },
        { { 101, 398 }, HTBOTTOMLEFT, IDC_SIZENESW },
        { { 102, 135 }, HTTOPLEFT, IDC_SIZENWSE }, // on the left side, 35 pixels down
        { { 102, 136 }, HTLEFT, IDC_SIZEWE }, // 36 down: past the corner
        { { 300, 120 }, HTCAPTION, IDC_ARROW },
    };
    for (const auto& c : cases) {
        // WM_NCHITTEST takes screen coordinates, packed as two 16-bit halves.
        EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit) << c.at.x << "," << c.at.y;
        // Removing the cursor first keeps a case from passing on what the previous one left; the
        // first two cases expect the same arrow.
        SetCursor(nullptr);
        ASSERT_TRUE(SetCursorPos(c.at.x, c.at.y));
        Pump();
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, c.cursor)) << c.at.x << "," << c.at.y;
    }
}

// Below the caption of a captioned window with both scroll bars and a client edge, the bars
// and the edge answer, not the caption. Window (100,100)-(500,400): frame 8, caption 23, edge
// 2, bars 17, so the client is (110,133)-(473,373).
TEST_F(FrameHits, BelowTheCaptionTheScrollBarsAndTheEdgeAnswer)
{
    HWND w = Top(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, { 100, 100, 500, 400 }, WS_EX_CLIENTEDGE);
    Pump();
    struct Case {
        POINT at;
        LRESULT hit;
    };
    // Boundaries are probed from both sides: x 472 is the last client column and 473 the first of
    // the scroll bar, whose 17 columns end at 489. The rows 373 to 389 do the same for the
    // horizontal bar.
    const Case cases[] = {
        { { 300, 130 }, HTCAPTION }, // the caption's last row
        { { 300, 131 }, HTBORDER }, // the first row under it: the client edge
        { { 300, 132 }, HTBORDER },
        { { 109, 250 }, HTBORDER }, // the client edge on the left
        { { 110, 250 }, HTCLIENT },
        { { 472, 250 }, HTCLIENT },
        { { 473, 250 }, HTVSCROLL },
        { { 489, 250 }, HTVSCROLL },
        { { 300, 373 }, HTHSCROLL },
        { { 300, 389 }, HTHSCROLL },
        { { 480, 380 }, HTBORDER }, // the corner between the bars
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(c.at.x, c.at.y)), c.hit) << c.at.x << "," << c.at.y;
}

} // namespace
