/*
 * Checks the SDL side of the windowing code in two ways. Tables test the plain conversions for
 * keys, drawn runs and colours, with no display needed. The SdlWindow tests open real windows and
 * ask the X server, over an Xlib connection of their own, what it shows: pixels, pointer, shape,
 * focus. The display works apart from the test's thread, so these tests pump in bounded loops
 * until the expected state appears and check it afterwards. XWindowOf, ShownPointer, ScreenColour
 * and XShapeOf turn the server's answers into values that can be compared.
 */
#include "UserFixture.h"
#include "TempEnv.h"
#include "atlimage.h"
#include "dwmapi.h"
#include "userscreen.h"
#include "usertest_paint.h"
#include "winutf.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace usertest;

namespace {

// Left and right keys share one code where the table says so: the right Shift gives VK_SHIFT. The
// function keys count up from VK_F1, so F12 is VK_F1 + 11, and a scancode without a key gives 0.
TEST(SdlKeys, ScancodesMapToVirtualKeys)
{
    struct Case {
        int scancode;
        int vk;
    };
    const Case cases[] = {
        { SDL_SCANCODE_A, 'A' },
        { SDL_SCANCODE_Z, 'Z' },
        { SDL_SCANCODE_0, '0' },
        { SDL_SCANCODE_9, '9' },
        { SDL_SCANCODE_F12, VK_F1 + 11 },
        { SDL_SCANCODE_RETURN, VK_RETURN },
        { SDL_SCANCODE_KP_0, VK_NUMPAD0 },
        { SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9 },
        { SDL_SCANCODE_PAGEDOWN, VK_NEXT },
        { SDL_SCANCODE_LANG1, VK_HANGUL },
        { SDL_SCANCODE_APOSTROPHE, VK_OEM_7 },
        { SDL_SCANCODE_RSHIFT, VK_SHIFT },
        { SDL_SCANCODE_KP_PLUS, VK_ADD },
        { SDL_SCANCODE_KP_MINUS, VK_SUBTRACT },
        { SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY },
        { SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE },
        { SDL_SCANCODE_KP_PERIOD, VK_DECIMAL },
        { SDL_SCANCODE_APPLICATION, VK_APPS },
        { SDL_SCANCODE_RGUI, VK_RWIN },
        { SDL_SCANCODE_UNKNOWN, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(user::detail::VirtualKeyFromScancode(c.scancode), c.vk) << c.scancode;
}

// A run is x, y and width within one row, and a pixel counts as drawn from alpha 0x80 upwards. In
// the 2 × 2 case 0, on, on, on the second and third pixels are neighbours in memory but lie in
// different rows, so they give { 1, 0, 1 } and { 0, 1, 2 } instead of one run of three. A pixel
// list shorter than width × height gives no runs.
TEST(SdlShapes, AClickThroughWindowShowsTheRunsOfItsPixelsThatAreAtLeastHalfOpaque)
{
    using user::detail::DrawnRun;
    struct Case {
        const char* what;
        std::vector<uint32_t> pixels;
        int width;
        int height;
        std::vector<DrawnRun> runs;
    };
    const uint32_t on = 0xFF00FF00u, half = 0x80004000u, under = 0x7F003F00u;
    const Case cases[] = {
        { "none drawn", { 0, 0, 0, 0 }, 2, 2, {} },
        { "all drawn", { on, on, on, on }, 2, 2, { { 0, 0, 2 }, { 0, 1, 2 } } },
        { "half opaque is drawn, just under is not", { under, half, half, under }, 4, 1, { { 1, 0, 2 } } },
        { "runs to both row ends", { on, 0, on, on, 0, on }, 3, 2, { { 0, 0, 1 }, { 2, 0, 1 }, { 0, 1, 1 }, { 2, 1, 1 } } },
        { "a run stops at its row's end", { 0, on, on, on }, 2, 2, { { 1, 0, 1 }, { 0, 1, 2 } } },
        { "too few pixels for the size", { on, on, on }, 2, 2, {} },
        { "no size", {}, 0, 0, {} },
    };
    for (const Case& c : cases) {
        std::vector<DrawnRun> runs = user::detail::DrawnRuns(c.pixels, c.width, c.height);
        // The loop below indexes both lists with one counter, so a difference in length has to end
        // the test here.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.what;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].x, c.runs[i].x) << c.what << " " << i;
            EXPECT_EQ(runs[i].y, c.runs[i].y) << c.what << " " << i;
            EXPECT_EQ(runs[i].width, c.runs[i].width) << c.what << " " << i;
        }
    }
}

// Each channel is scaled by 255 / alpha, rounded, and the result made opaque. For 0x80400080 red
// is 64 × 255 / 128 = 127.5, which rounds to 128 (0x80), and blue is 128 × 255 / 128 = 255. Alpha
// 0 can't be divided by and gives opaque black.
TEST(SdlShapes, ShownColoursLoseTheirPremultipliedAlpha)
{
    struct Case {
        uint32_t premultiplied;
        uint32_t shown;
    };
    const Case cases[] = {
        { 0xFF123456u, 0xFF123456u },
        { 0x80400080u, 0xFF8000FFu },
        { 0x80000001u, 0xFF000002u }, // 1 × 255 / 128 rounds to 2
        { 0x80808080u, 0xFFFFFFFFu }, // more than the alpha is kept at full
        { 0x00000000u, 0xFF000000u },
    };
    for (const Case& c : cases)
        EXPECT_EQ(user::detail::UnpremultipliedColour(c.premultiplied), c.shown) << std::hex << c.premultiplied;
}

// Runs only where a display exists (the xvfb-run test sets GLIMMORA_DISPLAY=sdl).
class SdlWindow : public UserTest {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        // The skip returns from SetUp at once, so neither the base class's SetUp nor the paint
        // handler below is reached.
        if (!display || !*display || std::string(user::Backend().Name()) != "sdl")
            GTEST_SKIP() << "no sdl display";
        UserTest::SetUp();
        // Paints the left half red and the right half blue, with text near the top left. In the
        // 200 × 100 window most tests use, placed at 40, 40, blue starts at client x 100, which is
        // screen x 140. The tests take their expected colours from this.
        rec.handlers[WM_PAINT] = [](HWND h, WPARAM, LPARAM) -> std::optional<LRESULT> {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(h, &ps);
            RECT rc;
            GetClientRect(h, &rc);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(hdc, &rc, red);
            DeleteObject(red);
            RECT half { rc.right / 2, 0, rc.right, rc.bottom };
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
            FillRect(hdc, &half, blue);
            DeleteObject(blue);
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, RGB(255, 255, 255));
            TextOutW(hdc, 10, 10, u"창 그림 Paint", 11);
            EndPaint(h, &ps);
            return 0;
        };
    }
    void TearDown() override
    {
        rec.handlers.clear();
        // A skip in SetUp comes before UserTest::SetUp, so the base class then has nothing to tear
        // down.
        if (!IsSkipped())
            UserTest::TearDown();
    }
    // Waits for the display thread to deliver a message, pumping meanwhile.
    bool WaitFor(UINT message)
    {
        for (int i = 0; i < 500; ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            for (const MSG& m : Pump())
                if (m.message == message)
                    return true;
        }
        return false;
    }
};

TEST_F(SdlWindow, ShowsPaintedPixelsTakesScreenshotAndTurnsEventsIntoMessages)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 40, 40, 240, 140 });
    Pump();
    // The native window shows what was painted, once the display thread has presented it.
    uint32_t shown = 0;
    ASSERT_TRUE(user::test::BackendPixel(top, 150, 80, shown));
    EXPECT_EQ(shown, 0xFF0000FFu);
    ASSERT_TRUE(user::test::BackendPixel(top, 20, 80, shown));
    EXPECT_EQ(shown, 0xFFFF0000u);

    // The picture goes to GLIMMORA_SHOT_KEEP when that is set, otherwise to TMPDIR, and to /tmp
    // when neither is.
    std::string dir = std::getenv("GLIMMORA_SHOT_KEEP")
        ? std::getenv("GLIMMORA_SHOT_KEEP")
        : std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string path = dir + "/sdl-window.png";
    ASSERT_TRUE(user::WriteWindowPng(top, path));
    // The file is read back to prove that it holds the painted colours; GetPixel gives a COLORREF,
    // so the value is compared with RGB.
    CImage image;
    ASSERT_EQ(image.Load(win32::FromUtf8(path).c_str()), S_OK);
    EXPECT_EQ(image.GetPixel(150, 80), RGB(0, 0, 255));

    // SDL events become window messages.
    SDL_Window* native = nullptr;
    // The event needs SDL's window id, which the HWND doesn't give, so the low ids are tried and
    // the first shown window is taken. This relies on top being the one window shown.
    for (Uint32 id = 1; id < 64 && !native; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)
            native = w;
    ASSERT_NE(native, nullptr);
    SDL_Event ev {};
    ev.type = SDL_MOUSEBUTTONDOWN;
    // The window id decides which window the event belongs to, and x and y are relative to that
    // window.
    ev.button.windowID = SDL_GetWindowID(native);
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.state = SDL_PRESSED;
    ev.button.x = 30;
    ev.button.y = 30;
    SDL_PushEvent(&ev);
    ASSERT_TRUE(WaitFor(WM_LBUTTONDOWN));
    auto downs = rec.Of(WM_LBUTTONDOWN);
    ASSERT_FALSE(downs.empty());
    EXPECT_EQ(downs.back().hwnd, top);

    SDL_Event close {};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = SDL_GetWindowID(native);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Returning 0 keeps WM_CLOSE from its default handling, which would destroy the window. It has
    // to be in place before the event is pushed, and it leaves top alive for the DestroyWindow
    // below.
    rec.handlers[WM_CLOSE] = [](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> { return 0; };
    SDL_PushEvent(&close);
    EXPECT_TRUE(WaitFor(WM_CLOSE));
    DestroyWindow(top);
}

// The pointer's picture as the X server shows it.
struct PointerImage {
    int width { 0 };
    int height { 0 };
    int xHot { 0 };
    int yHot { 0 };
    std::vector<uint32_t> argb; // premultiplied
    // Equal means the same size, hot spot and pixels, so two cursors with one picture but
    // different hot spots differ.
    bool operator==(const PointerImage&) const = default;
    // Rows follow one another without padding: with a width of 16, the point 3, 4 is index 67.
    // There is no range check, so the caller makes sure of the size first.
    uint32_t At(int x, int y) const { return argb[size_t(y) * width + x]; }
};

// Returns an empty picture when the server gives none.
PointerImage ShownPointer(Display* x)
{
    PointerImage out;
    if (XFixesCursorImage* image = XFixesGetCursorImage(x)) {
        out = { image->width, image->height, image->xhot, image->yhot, {} };
        // Xlib stores each pixel in an unsigned long, which is 64 bits on 64-bit Linux, so the
        // pixels are narrowed one by one; a block copy would mix in the upper halves.
        for (int i = 0; i < image->width * image->height; ++i)
            out.argb.push_back(static_cast<uint32_t>(image->pixels[i]));
        XFree(image);
    }
    return out;
}

TEST_F(SdlWindow, PointerShowsWhatSetCursorChose)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 40, 40, 240, 140 });
    Pump();
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    int events = 0, errors = 0;
    // XFixes wants its version exchange before other requests, so this must come before the first
    // ShownPointer.
    ASSERT_TRUE(XFixesQueryExtension(x, &events, &errors));
    XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, 140, 90);
    XSync(x, False);
    // The move reaches the window first, and its WM_SETCURSOR sets the class cursor: from then
    // on only SetCursor below changes the pointer.
    POINT at {};
    // Waits up to 250 rounds of 20 ms, about five seconds, for the warp to arrive as a move.
    for (int i = 0; i < 250 && !(at.x == 140 && at.y == 90); ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        GetCursorPos(&at);
    }
    ASSERT_EQ(at.x, 140);
    // Sets the cursor and waits (pumping) until the server shows a picture `accept` takes.
    auto show = [&](HCURSOR cursor, const std::function<bool(const PointerImage&)>& accept) {
        SetCursor(cursor);
        PointerImage now;
        for (int i = 0; i < 250; ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
            now = ShownPointer(x);
            if (accept(now))
                break;
        }
        return now;
    };
    // True when no pixel has any alpha. An empty picture counts as clear too, as all_of holds for
    // an empty list.
    const auto clear = [](const PointerImage& p) {
        return std::all_of(p.argb.begin(), p.argb.end(), [](uint32_t c) { return (c >> 24) == 0; });
    };
    ASSERT_TRUE(clear(show(nullptr, clear))) << "no cursor hides the pointer";
    // This picture is kept as the reference that the hand, the beam and the arrow's second showing
    // are compared with.
    const PointerImage arrow = show(LoadCursorW(nullptr, IDC_ARROW), [&](const PointerImage& p) { return !clear(p); });
    ASSERT_FALSE(clear(arrow)) << "the arrow never reached the server";
    const PointerImage hand = show(LoadCursorW(nullptr, IDC_HAND), [&](const PointerImage& p) { return !(p == arrow); });
    EXPECT_FALSE(hand == arrow);
    const PointerImage beam = show(LoadCursorW(nullptr, IDC_IBEAM), [&](const PointerImage& p) { return !(p == hand); });
    EXPECT_FALSE(beam == hand);
    EXPECT_FALSE(beam == arrow);
    EXPECT_TRUE(show(LoadCursorW(nullptr, IDC_ARROW), [&](const PointerImage& p) { return p == arrow; }) == arrow)
        << "a cursor shown before is shown the same again";

    // A cursor of the program's own pixels: a red square on clear, its hot spot off the corner.
    constexpr int kSide = 16;
    std::vector<uint32_t> pixels(kSide * kSide, 0);
    for (int y = 4; y < 12; ++y)
        for (int x0 = 4; x0 < 12; ++x0)
            pixels[size_t(y) * kSide + x0] = 0xFFFF0000u;
    BITMAPINFO info {};
    // The negative height makes the rows run from the top down, so row 0 of pixels is the top row
    // of the cursor.
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    HBITMAP mask = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    // FALSE asks for a cursor rather than an icon, so the hot spot 3, 5 is used. Its two values
    // differ so that swapping x and y would be noticed.
    ICONINFO made { FALSE, 3, 5, mask, colour };
    HCURSOR own = CreateIconIndirect(&made);
    // CreateIconIndirect copies both bitmaps, so they still belong to the test and can be deleted
    // right away.
    DeleteObject(mask);
    DeleteObject(colour);
    ASSERT_NE(own, nullptr);
    const PointerImage mine = show(own, [](const PointerImage& p) { return p.width == kSide && p.xHot == 3; });
    ASSERT_EQ(mine.width, kSide);
    ASSERT_EQ(mine.height, kSide);
    EXPECT_EQ(mine.xHot, 3);
    EXPECT_EQ(mine.yHot, 5);
    EXPECT_EQ(mine.At(8, 8), 0xFFFF0000u);
    EXPECT_EQ(mine.At(4, 4), 0xFFFF0000u);
    // The square covers 4 to 11 both ways, so 4, 4 is its first red pixel and 3, 4 the clear one
    // beside it; a picture shifted by one pixel would fail here.
    EXPECT_EQ(mine.At(3, 4) >> 24, 0u);
    EXPECT_EQ(mine.At(0, 0) >> 24, 0u);

    EXPECT_TRUE(clear(show(nullptr, clear)));
    // The program's own cursor must not be the current one when it is destroyed.
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    DestroyIcon(own);
    XCloseDisplay(x);
    DestroyWindow(top);
}

// The X window behind a shown top-level window of this program.
::Window XWindowOf(HWND hwnd)
{
    RECT r {};
    GetWindowRect(hwnd, &r);
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        int x = 0, y = 0, cx = 0, cy = 0;
        if (!w || !(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN))
            continue;
        SDL_GetWindowPosition(w, &x, &y);
        SDL_GetWindowSize(w, &cx, &cy);
        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo checks this version and fails if it isn't filled in.
        SDL_VERSION(&info.version);
        if (x == r.left && y == r.top && cx == r.right - r.left && cy == r.bottom - r.top && SDL_GetWindowWMInfo(w, &info))
            return info.info.x11.window;
    }
    return 0;
}

// Without a window manager SDL gives the X focus to every window it maps; a tooltip shown
// over an active drop-down must not take the activation (the drop-down closed at once).
TEST_F(SdlWindow, AWindowShownWithoutActivationLeavesTheActiveWindowActive)
{
    HWND active = Top(WS_POPUP | WS_VISIBLE, { 300, 300, 420, 380 });
    Pump();
    ASSERT_EQ(GetForegroundWindow(), active);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    ::Window activeX = 0;
    for (int i = 0; i < 250 && !activeX; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        activeX = XWindowOf(active);
    }
    ASSERT_NE(activeX, 0u);
    // Drops the messages from activating the first window, so the check of WM_ACTIVATE below sees
    // what the tooltip caused.
    rec.log.clear();
    HWND tip = Top(WS_POPUP, { 320, 260, 400, 280 }, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    ShowWindow(tip, SW_SHOWNA);
    // Waits until the tooltip is on the screen and the X focus has settled on our active window.
    ::Window tipX = 0, focus = 0;
    int revert = 0, settled = 0;
    for (int i = 0; i < 250 && settled < 10; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        tipX = tipX ? tipX : XWindowOf(tip);
        XWindowAttributes a {};
        const bool mapped = tipX && XGetWindowAttributes(x, tipX, &a) && a.map_state == IsViewable;
        XGetInputFocus(x, &focus, &revert);
        // Ten rounds in a row must find the tooltip visible and the focus on the active window;
        // one round that doesn't starts the count again. A single good reading could come before
        // the focus had moved.
        settled = mapped && focus == activeX ? settled + 1 : 0;
    }
    EXPECT_EQ(focus, activeX) << "the keyboard stays with the active window";
    EXPECT_EQ(GetForegroundWindow(), active);
    for (const auto& m : rec.Of(WM_ACTIVATE))
        EXPECT_NE(LOWORD(m.wParam), WA_INACTIVE) << "the active window was never deactivated";
    XCloseDisplay(x);
    DestroyWindow(tip);
    DestroyWindow(active);
}

// The colour the X server shows at a screen point (0xRRGGBB).
uint32_t ScreenColour(Display* x, int sx, int sy)
{
    XImage* image = XGetImage(x, DefaultRootWindow(x), sx, sy, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xDEADBEEFu;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

// A colour-keyed click-through window (as a drag's picture is) shows its drawn pixels over the
// window below, the key's pixels show that window, and a click on a drawn pixel reaches it.
TEST_F(SdlWindow, AClickThroughWindowShowsOnlyItsDrawnPixelsAndClicksReachTheWindowBelow)
{
    HWND below = Top(WS_POPUP | WS_VISIBLE, { 40, 40, 240, 140 });
    Pump();
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"SdlClickThroughTest";
    RegisterClassExW(&wc);
    // Covers screen x 60 to 159 and y 60 to 119, wholly inside the window below, and crosses that
    // window's change from red to blue at x 140.
    HWND over = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
        wc.lpszClassName, u"", WS_POPUP, 60, 60, 100, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(over, nullptr);
    // Green on the left half, the key (magenta) on the right.
    const COLORREF key = RGB(255, 0, 255);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(memory, 100, 60);
    HGDIOBJ old = SelectObject(memory, picture);
    RECT left { 0, 0, 50, 60 }, right { 50, 0, 100, 60 };
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    HBRUSH magenta = CreateSolidBrush(key);
    FillRect(memory, &left, green);
    FillRect(memory, &right, magenta);
    POINT at { 60, 60 }, origin {};
    SIZE size { 100, 60 };
    // Sets position, size and picture in one call. The picture is taken over here, so the bitmap
    // and its DC can be released before the window is shown.
    ASSERT_TRUE(UpdateLayeredWindow(over, nullptr, &at, &size, memory, &origin, key, nullptr, ULW_COLORKEY));
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteObject(green);
    DeleteObject(magenta);
    DeleteDC(memory);
    ShowWindow(over, SW_SHOWNOACTIVATE);

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    // Waits (pumping) until the screen shows the green half over the red of the window below.
    ::Window overX = 0;
    uint32_t drawn = 0;
    for (int i = 0; i < 250 && drawn != 0x00FF00u; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        overX = overX ? overX : XWindowOf(over);
        drawn = ScreenColour(x, 70, 70);
    }
    EXPECT_EQ(drawn, 0x00FF00u) << "the drawn half is on the screen";
    // The green half is 50 wide from x 60 and the window 60 high from y 60, so its last pixel is
    // 60 + 50 - 1 = 109, 60 + 60 - 1 = 119.
    EXPECT_EQ(ScreenColour(x, 109, 119), 0x00FF00u) << "to its last drawn pixel";
    // The key's half shows the window below: its red left half, then its blue from x 140.
    EXPECT_EQ(ScreenColour(x, 110, 70), 0xFF0000u) << "the key's first pixel";
    EXPECT_EQ(ScreenColour(x, 159, 119), 0x0000FFu);
    EXPECT_EQ(ScreenColour(x, 59, 70), 0xFF0000u) << "outside, the window below";
    ASSERT_NE(overX, 0u);
    XWindowAttributes attributes {};
    ASSERT_TRUE(XGetWindowAttributes(x, overX, &attributes));
    EXPECT_TRUE(attributes.override_redirect) << "no window manager frames or moves it";
    EXPECT_EQ(attributes.map_state, IsViewable);

    // A real click on a drawn pixel goes to the window below, as does the pointer.
    rec.log.clear();
    // XTest feeds the events in at the server, which picks the window under the pointer itself. An
    // event pushed into SDL would name its window and prove nothing about click-through.
    XTestFakeMotionEvent(x, DefaultScreen(x), 70, 70, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(WaitFor(WM_LBUTTONUP));
    auto downs = rec.Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, below);
    // The click at screen 70, 70 is client 30, 30 in a window that starts at 40, 40.
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(30, 30));
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int buttons = 0;
    XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rx, &ry, &wx, &wy, &buttons);
    EXPECT_NE(child, overX) << "the pointer is in the window below";
    EXPECT_EQ(child, XWindowOf(below));
    // Gone, it leaves none of its pixels on the window below.
    DestroyWindow(over);
    uint32_t after = 0;
    // The window below has to show its own red again; client 30, 30 is left of its middle at 100.
    for (int i = 0; i < 250 && after != 0xFF0000u; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        after = ScreenColour(x, 70, 70);
    }
    EXPECT_EQ(after, 0xFF0000u);
    EXPECT_EQ(ScreenColour(x, 109, 119), 0xFF0000u);
    XCloseDisplay(x);
    UnregisterClassW(wc.lpszClassName, nullptr);
    DestroyWindow(below);
}

// Whether the X window's bounding outline is cut, and its rectangles when it is.
bool XShapeOf(Display* x, ::Window window, std::vector<XRectangle>& rects)
{
    Bool shaped = False, clipShaped = False;
    int bx = 0, by = 0, cx = 0, cy = 0;
    unsigned int bw = 0, bh = 0, cw = 0, ch = 0;
    XShapeQueryExtents(x, window, &shaped, &bx, &by, &bw, &bh, &clipShaped, &cx, &cy, &cw, &ch);
    rects.clear();
    if (!shaped)
        return false;
    int count = 0, ordering = 0;
    XRectangle* got = XShapeGetRectangles(x, window, ShapeBounding, &count, &ordering);
    rects.assign(got, got + count);
    XFree(got);
    return true;
}

TEST_F(SdlWindow, AWindowRegionCutsTheXWindowAndNoRegionMakesItWholeAgain)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 40, 40, 240, 140 });
    Pump();
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    int shapeEvent = 0, shapeError = 0;
    if (!XShapeQueryExtension(x, &shapeEvent, &shapeError)) {
        // GTEST_SKIP returns from the test, so the connection and the window are released before
        // it.
        XCloseDisplay(x);
        DestroyWindow(top);
        GTEST_SKIP() << "the X server has no Shape extension";
    }
    ::Window native = 0;
    for (int i = 0; i < 250 && !native; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        native = XWindowOf(top);
    }
    ASSERT_NE(native, 0u);
    std::vector<XRectangle> rects;
    EXPECT_FALSE(XShapeOf(x, native, rects)) << "shown unshaped";

    // The top row loses four pixels at each end: a frame with cut corners.
    HRGN outline = CreateRectRgn(4, 0, 196, 1);
    HRGN body = CreateRectRgn(0, 1, 200, 100);
    CombineRgn(outline, outline, body, RGN_OR);
    DeleteObject(body);
    // On success the system owns the region, so outline isn't deleted here, while body, which was
    // merely combined into it, is.
    ASSERT_TRUE(SetWindowRgn(top, outline, TRUE));
    bool shaped = false;
    for (int i = 0; i < 250 && !shaped; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        shaped = XShapeOf(x, native, rects);
    }
    ASSERT_TRUE(shaped);
    // The region comes back as two bands: the top row from x 4 with 196 - 4 = 192 pixels, then the
    // full width for the 100 - 1 = 99 rows below.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x, 4);
    EXPECT_EQ(rects[0].y, 0);
    EXPECT_EQ(rects[0].width, 192);
    EXPECT_EQ(rects[0].height, 1);
    EXPECT_EQ(rects[1].x, 0);
    EXPECT_EQ(rects[1].y, 1);
    EXPECT_EQ(rects[1].width, 200);
    EXPECT_EQ(rects[1].height, 99);

    SetWindowRgn(top, nullptr, TRUE);
    for (int i = 0; i < 250 && shaped; ++i) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump();
        shaped = XShapeOf(x, native, rects);
    }
    EXPECT_FALSE(shaped) << "no region: the whole rectangle again";
    XCloseDisplay(x);
    DestroyWindow(top);
}

} // namespace

// X blends a layered window's own alpha only while a compositing manager owns the screen's
// _NET_WM_CM_Sn selection.
TEST_F(SdlWindow, CompositionIsThereOnlyWhileACompositingManagerOwnsItsSelection)
{
    EXPECT_EQ(DwmIsCompositionEnabled(nullptr), E_INVALIDARG);
    // Starts as TRUE so that the FALSE expected below must have been written by the call.
    BOOL enabled = TRUE;
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_FALSE(enabled) << "a bare X server";

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    // The selection's name ends in the screen number, so screen 0 has _NET_WM_CM_S0.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(x));
    const Window manager = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x, XInternAtom(x, name.c_str(), False), manager, CurrentTime);
    // Xlib buffers requests; the sync makes sure the server knows the owner before the question is
    // asked again.
    XSync(x, False);
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_TRUE(enabled);

    XDestroyWindow(x, manager); // the selection goes with its owner
    XSync(x, False);
    XCloseDisplay(x);
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_FALSE(enabled);
}

namespace {

// Keeping the keyboard is a window manager's business where one names itself on the root window
// (EWMH): a window hidden while no window has the keyboard then leaves it so. Without one the
// active window gets it back.
TEST_F(SdlWindow, TheKeyboardIsGivenBackOnlyWithoutAWindowManager)
{
    HWND active = Top(WS_POPUP | WS_VISIBLE, { 300, 300, 420, 380 });
    HWND other = Top(WS_POPUP, { 500, 300, 560, 340 }, WS_EX_TOOLWINDOW);
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const ::Window root = DefaultRootWindow(x);
    // Pumps for a number of rounds of at most 20 ms, giving the display time to act on what was
    // asked.
    auto settle = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
    };
    auto focus = [&] {
        ::Window f = 0;
        int revert = 0;
        XGetInputFocus(x, &f, &revert);
        return f;
    };
    ::Window activeX = 0;
    for (int i = 0; i < 250 && !activeX; ++i) {
        settle(1);
        activeX = XWindowOf(active);
    }
    ASSERT_NE(activeX, 0u);
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    // This window is never mapped; it serves as the value that the root window's property points
    // to.
    const ::Window manager = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    // Shows and hides `other` with the keyboard taken from every window; the focus after.
    auto focusAfterHiding = [&](bool managed) {
        if (managed)
            XChangeProperty(
                x, root, check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&manager), 1);
        else
            XDeleteProperty(x, root, check);
        ShowWindow(other, SW_SHOWNA);
        ::Window otherX = 0;
        for (int i = 0; i < 250 && !otherX; ++i) {
            settle(1);
            otherX = XWindowOf(other);
        }
        EXPECT_NE(otherX, 0u);
        // Mapping other can move the focus, so that is left to settle before the keyboard is taken
        // away; otherwise a late change could undo the next step.
        settle(10);
        // A focus of None means that no window has the keyboard, the state in which the window is
        // then hidden.
        XSetInputFocus(x, None, RevertToNone, CurrentTime);
        XSync(x, False);
        ShowWindow(other, SW_HIDE);
        ::Window now = focus();
        // Stops as soon as the active window has the focus. With a manager that isn't expected, so
        // all 50 rounds pass, up to a second, before None is accepted as the lasting answer.
        for (int i = 0; i < 50 && now != activeX; ++i) {
            settle(1);
            now = focus();
        }
        return now;
    };
    EXPECT_EQ(focusAfterHiding(false), activeX) << "no window manager: the active window gets it back";
    EXPECT_EQ(focusAfterHiding(true), static_cast<::Window>(None)) << "a window manager is running";
    // The root window outlives this test, so the property is removed or later tests would find a
    // window manager announced there.
    XDeleteProperty(x, root, check);
    XDestroyWindow(x, manager);
    XCloseDisplay(x);
    DestroyWindow(other);
    DestroyWindow(active);
}

} // namespace
