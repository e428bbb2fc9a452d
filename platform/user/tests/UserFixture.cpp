/*
 * Records what the test windows receive and resets the window system's state around each test.
 * Both registered classes share RecordingProc, which logs a message in the one Recorder, offers it
 * to a handler and otherwise passes it to DefWindowProcW. SetUp registers the classes, as Top and
 * Child use one of them by default. TearDown destroys remaining windows and drains the queue.
 */
#include "UserFixture.h"

#include <algorithm>

namespace usertest {

Recorder& Recorder::Get()
{
    static Recorder r;
    return r;
}

std::vector<UINT> Recorder::Messages(HWND hwnd) const
{
    static constexpr UINT kNoise[] = { WM_NCHITTEST, WM_SETCURSOR, WM_GETTEXT, WM_GETTEXTLENGTH, WM_GETICON, WM_NCPAINT,
        WM_ERASEBKGND, WM_PAINT, WM_GETMINMAXINFO };
    std::vector<UINT> out;
    for (auto& l : log) {
        if (hwnd && l.hwnd != hwnd)
            continue;
        // Skipped only in this view; the log keeps these messages and Of still finds them.
        if (std::find(std::begin(kNoise), std::end(kNoise), l.message) != std::end(kNoise))
            continue;
        out.push_back(l.message);
    }
    return out;
}

std::vector<Logged> Recorder::Of(UINT message) const
{
    std::vector<Logged> out;
    for (auto& l : log)
        if (l.message == message)
            out.push_back(l);
    return out;
}

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& r = Recorder::Get();
    // Logged before the handler runs, so a message sent from inside a handler comes after the one
    // that caused it.
    if (r.enabled)
        r.log.push_back({ hwnd, message, wParam, lParam });
    auto it = r.handlers.find(message);
    if (it != r.handlers.end()) {
        // Called through a copy, so a handler may replace or erase its own map entry while it
        // runs.
        auto handler = it->second;
        // An empty optional lets default processing go on. A returned 0 is still an answer,
        // because the optional then holds a value.
        if (auto result = handler(hwnd, wParam, lParam))
            return *result;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    // Room for two 8-byte values, at offsets 0 and 8.
    wc.cbWndExtra = 16;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"Rec";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"RecDbl";
    ASSERT_NE(RegisterClassExW(&wc), 0);
}

void UserTest::SetUp()
{
    RegisterClasses();
    user::test::UseManualClock();
    user::test::ResetInputState();
    user::test::ResetMonitors();
    rec.Clear();
    rec.handlers.clear();
    rec.enabled = true;
}

void UserTest::TearDown()
{
    // Handlers may refer to locals of the finished test body, so they go before the destruction
    // below sends more messages.
    rec.handlers.clear();
    rec.enabled = false;
    std::vector<HWND> tops;
    EnumWindows(
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    // EnumWindows leaves out message-only windows. The search restarts from the front because each
    // one found is destroyed at once.
    for (HWND h = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); h;
         h = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr))
        tops.push_back(h), DestroyWindow(h);
    // Destroying an owner takes its owned windows along, so a collected handle may be dead by its
    // turn.
    for (HWND h : tops)
        if (IsWindow(h))
            DestroyWindow(h);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) { }
    user::test::UseSystemClock();
    rec.Clear();
    rec.enabled = true;
}

RECT HitArea(HWND hwnd, LRESULT hit)
{
    RECT wr {};
    GetWindowRect(hwnd, &wr);
    auto is = [&](int x, int y) {
        // The bounds check keeps the walk below inside the window.
        return x >= wr.left && x < wr.right && y >= wr.top && y < wr.bottom
            && SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hit;
    };
    // A coarse look for one point, then out to the edges of the (rectangular) area from it.
    constexpr int kStep = 3;
    for (int y = wr.top; y < std::min<LONG>(wr.bottom, wr.top + 64); y += kStep)
        for (int x = wr.right - 1; x >= wr.left; x -= kStep) {
            if (!is(x, y))
                continue;
            // Grows from one pixel. Right and bottom are exclusive, so they test the very pixel
            // they name.
            RECT area { x, y, x + 1, y + 1 };
            while (is(area.left - 1, y))
                --area.left;
            while (is(area.right, y))
                ++area.right;
            while (is(x, area.top - 1))
                --area.top;
            while (is(x, area.bottom))
                ++area.bottom;
            return area;
        }
    return {};
}

HWND UserTest::Top(DWORD style, RECT r, DWORD exStyle, LPCWSTR cls, HWND owner)
{
    HWND h = CreateWindowExW(exStyle, cls, u"top", style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner,
        nullptr, nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
}

HWND UserTest::Child(HWND parent, RECT r, int id, DWORD style, LPCWSTR cls)
{
    HWND h = CreateWindowExW(0, cls, u"child", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
}

std::vector<MSG> UserTest::Pump()
{
    std::vector<MSG> seen;
    MSG m;
    // The limit ends the loop when handling messages keeps producing new ones.
    for (int guard = 0; guard < 1000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        seen.push_back(m);
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return seen;
}

} // namespace usertest
