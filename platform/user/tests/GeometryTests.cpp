#include "UserFixture.h"
#include "dwmapi.h"
#include "usertest_activation.h"
#include "usertest_paint.h"

using namespace usertest;

namespace {

class Geometry : public UserTest { };

RECT Rect(HWND h)
{
    RECT r {};
    GetWindowRect(h, &r);
    return r;
}

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b);
}

TEST_F(Geometry, ClientAreaFollowsTheFrameStyles)
{
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        RECT insets; // left, top, right, bottom
    };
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
        POINT origin { 0, 0 };
        ClientToScreen(h, &origin);
        EXPECT_EQ(origin.x, 100 + c.insets.left);
        EXPECT_EQ(origin.y, 100 + c.insets.top);
        RECT adjusted { 0, 0, 10, 10 };
        AdjustWindowRectEx(&adjusted, c.style & ~WS_VSCROLL, FALSE, c.exStyle);
        if (!(c.style & WS_VSCROLL)) {
            EXPECT_EQ(adjusted.left, -c.insets.left);
        }
        DestroyWindow(h);
    }
}

TEST_F(Geometry, MappingPointsBetweenWindows)
{
    HWND top = Top(WS_POPUP, { 100, 50, 500, 450 });
    HWND child = Child(top, { 10, 20, 110, 120 });
    HWND grand = Child(child, { 5, 5, 20, 20 });
    POINT p { 1, 1 };
    EXPECT_TRUE(ClientToScreen(grand, &p));
    EXPECT_EQ(p.x, 116);
    EXPECT_EQ(p.y, 76);
    EXPECT_TRUE(ScreenToClient(child, &p));
    EXPECT_EQ(p.x, 6);
    EXPECT_EQ(p.y, 6);
    POINT pts[2] { { 0, 0 }, { 10, 10 } };
    LONG delta = MapWindowPoints(grand, top, pts, 2);
    EXPECT_EQ(LOWORD(delta), 15);
    EXPECT_EQ(HIWORD(delta), 25);
    EXPECT_EQ(pts[1].x, 25);
    RECT r = Rect(grand);
    EXPECT_TRUE(Same(r, RECT { 115, 75, 130, 90 }));
}

TEST_F(Geometry, SetWindowPosMessagesAndFlags)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    rec.Clear();
    SetWindowPos(h, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(rec.Messages(h), (std::vector<UINT> { WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE }));
    rec.Clear();
    SetWindowPos(h, nullptr, 0, 0, 50, 60, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(
        rec.Messages(h), (std::vector<UINT> { WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE }));
    auto size = rec.Of(WM_SIZE);
    EXPECT_EQ(LOWORD(size[0].lParam), 50);
    EXPECT_EQ(HIWORD(size[0].lParam), 60);
    rec.Clear();
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOSENDCHANGING | SWP_NOACTIVATE);
    EXPECT_EQ(rec.Messages(h), std::vector<UINT> { WM_WINDOWPOSCHANGED });
    // WM_WINDOWPOSCHANGING may change the outcome.
    rec.handlers[WM_WINDOWPOSCHANGING] = [](HWND, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        reinterpret_cast<WINDOWPOS*>(l)->x = 77;
        return 0;
    };
    MoveWindow(h, 5, 5, 50, 60, TRUE);
    EXPECT_EQ(Rect(h).left, 77);
    EXPECT_EQ(Rect(h).top, 5);
}

TEST_F(Geometry, ZOrderKeepsTheTopmostBandAndOwnedWindowsAbove)
{
    HWND a = Top(WS_POPUP | WS_VISIBLE);
    HWND b = Top(WS_POPUP | WS_VISIBLE);
    HWND topmost = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 10, 10 }, WS_EX_TOPMOST);
    HWND owned = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 10, 10 }, 0, u"Rec", a);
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
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order(), (std::vector<HWND> { topmost, owned, a, b }));
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    EXPECT_EQ(order(), (std::vector<HWND> { topmost, owned, b, a }));
    SetWindowPos(topmost, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order().front(), topmost); // still in the topmost band
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order().front(), b);
    EXPECT_TRUE(GetWindowLongPtrW(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(order()[1], b);
    SetWindowPos(owned, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    auto o = order();
    EXPECT_EQ(std::find(o.begin(), o.end(), owned) - std::find(o.begin(), o.end(), a), 1);
    // The null backend mirrors the order of top-level windows.
    auto native = user::test::NativeWindow(owned);
    ASSERT_TRUE(native.has_value());
    EXPECT_EQ(native->above, a);
}

TEST_F(Geometry, MaximiseMinimiseAndRestore)
{
    HWND h = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 500, 400 });
    rec.Clear();
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    // Into the work area (1920x1040), the frame hanging off the edges.
    EXPECT_TRUE(Same(Rect(h), RECT { -8, -8, 1928, 1048 }));
    auto sizes = rec.Of(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);

    rec.Clear();
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_EQ(rec.Of(WM_SIZE).back().wParam, SIZE_MINIMIZED);
    WINDOWPLACEMENT wp {};
    wp.length = sizeof wp;
    GetWindowPlacement(h, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    EXPECT_EQ(wp.flags & WPF_RESTORETOMAXIMIZED, WPF_RESTORETOMAXIMIZED);
    EXPECT_TRUE(Same(wp.rcNormalPosition, RECT { 100, 100, 500, 400 }));

    ShowWindow(h, SW_RESTORE); // back to maximised, as it was before
    EXPECT_TRUE(IsZoomed(h));
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_TRUE(Same(Rect(h), RECT { 100, 100, 500, 400 }));
}

TEST_F(Geometry, MaximiseHonoursMinMaxInfoAndTheWorkArea)
{
    user::test::SetMonitors({ { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 984 }, true, u"A" },
        { { 1280, 0, 2560, 1024 }, { 1280, 0, 2560, 1024 }, false, u"B" } });
    HWND h = Top(WS_POPUP | WS_THICKFRAME | WS_VISIBLE, { 1400, 100, 1800, 400 });
    rec.handlers[WM_GETMINMAXINFO] = [](HWND, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(l);
        mmi->ptMaxPosition = { 0, 0 };
        mmi->ptMaxSize = { 1280, 1024 };
        return 0;
    };
    ShowWindow(h, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(Same(Rect(h), RECT { 1280, 0, 2560, 1024 }));
}

TEST_F(Geometry, PlacementRoundTrip)
{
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
    ShowWindow(h, SW_SHOWNORMAL);
    EXPECT_TRUE(Same(Rect(h), wp.rcNormalPosition));
}

TEST_F(Geometry, ShowHideOrderAndVisibility)
{
    HWND h = Top(WS_POPUP);
    HWND child = Child(h, { 0, 0, 10, 10 });
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    rec.Clear();
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNA));
    EXPECT_EQ(rec.Messages(h), (std::vector<UINT> { WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED }));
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
    const int before = user::test::ActivationCount(a);
    EXPECT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(user::test::ActivationCount(a), before + 1);
    const int other = user::test::ActivationCount(b);
    EXPECT_TRUE(SetForegroundWindow(b));
    EXPECT_EQ(user::test::ActivationCount(b), other + 1);
    EXPECT_EQ(user::test::ActivationCount(a), before + 1);
}

TEST_F(Geometry, HitTestingByPoint)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 200 });
    HWND a = Child(top, { 10, 10, 60, 60 }, 1);
    HWND hidden = Child(top, { 100, 100, 150, 150 }, 2, WS_CHILD);
    HWND see = Child(top, { 100, 10, 150, 60 }, 3);
    SetWindowLongPtrW(see, GWL_EXSTYLE, WS_EX_TRANSPARENT);
    HWND layered = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 50, 50 }, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST);
    (void)layered;
    EXPECT_EQ(WindowFromPoint({ 20, 20 }), a); // the click-through layer is skipped
    EXPECT_EQ(WindowFromPoint({ 120, 120 }), top);
    EXPECT_EQ(WindowFromPoint({ 120, 20 }), top);
    EXPECT_EQ(WindowFromPoint({ 500, 500 }), nullptr);
    EXPECT_EQ(ChildWindowFromPointEx(top, { 120, 120 }, CWP_ALL), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(top, { 120, 120 }, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, { 120, 20 }, CWP_SKIPTRANSPARENT), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, { 300, 20 }, CWP_ALL), nullptr);
}

TEST_F(Geometry, MonitorsFromTheBackendList)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(Same(work, RECT { 0, 0, 1920, 1040 }));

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
    EXPECT_EQ(MonitorFromPoint({ -5000, 5 }, MONITOR_DEFAULTTOPRIMARY), primary);
    MONITORINFOEXW mi {};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoW(left, &mi));
    EXPECT_EQ(mi.dwFlags, 0u);
    EXPECT_EQ(std::u16string(mi.szDevice), u"\\\\.\\DISPLAY2");
    RECT straddle { -100, 0, 300, 100 };
    EXPECT_EQ(MonitorFromRect(&straddle, MONITOR_DEFAULTTONULL), primary);
    HWND h = Top(WS_POPUP, { -1000, 10, -900, 100 });
    EXPECT_EQ(MonitorFromWindow(h, MONITOR_DEFAULTTONULL), left);
    int count = 0;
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
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<PVOID>(static_cast<uintptr_t>(0)), 0);
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    EXPECT_EQ(timeout, 0u);
    UINT hover = 0;
    SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
    EXPECT_EQ(hover, 400u);
}

} // namespace

namespace {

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
    EXPECT_STREQ(user::Backend().Name(), "null");
}

// The in-memory display blends layered windows unless a test says it does not.
TEST(DisplayBackend, CompositionFollowsTheBackendsBlending)
{
    EXPECT_EQ(DwmIsCompositionEnabled(nullptr), E_INVALIDARG);
    BOOL enabled = FALSE;
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);
    user::test::SetLayeredBlending(false);
    enabled = TRUE;
    const HRESULT answered = DwmIsCompositionEnabled(&enabled);
    user::test::SetLayeredBlending(true);
    ASSERT_EQ(answered, S_OK);
    EXPECT_FALSE(enabled);
}

} // namespace
