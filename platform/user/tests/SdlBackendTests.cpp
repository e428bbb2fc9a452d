#include "UserFixture.h"
#include "TempEnv.h"
#include "atlimage.h"
#include "userscreen.h"
#include "usertest_paint.h"
#include "winutf.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using namespace usertest;

namespace {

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

// Runs only where a display exists (the xvfb-run test sets GLIMMORA_DISPLAY=sdl).
class SdlWindow : public UserTest {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display || std::string(user::Backend().Name()) != "sdl")
            GTEST_SKIP() << "no sdl display";
        UserTest::SetUp();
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

    std::string dir = std::getenv("GLIMMORA_SHOT_KEEP")
        ? std::getenv("GLIMMORA_SHOT_KEEP")
        : std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    std::string path = dir + "/sdl-window.png";
    ASSERT_TRUE(user::WriteWindowPng(top, path));
    CImage image;
    ASSERT_EQ(image.Load(win32::FromUtf8(path).c_str()), S_OK);
    EXPECT_EQ(image.GetPixel(150, 80), RGB(0, 0, 255));

    // SDL events become window messages.
    SDL_Window* native = nullptr;
    for (Uint32 id = 1; id < 64 && !native; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id); w && SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)
            native = w;
    ASSERT_NE(native, nullptr);
    SDL_Event ev {};
    ev.type = SDL_MOUSEBUTTONDOWN;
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
    bool operator==(const PointerImage&) const = default;
    uint32_t At(int x, int y) const { return argb[size_t(y) * width + x]; }
};

PointerImage ShownPointer(Display* x)
{
    PointerImage out;
    if (XFixesCursorImage* image = XFixesGetCursorImage(x)) {
        out = { image->width, image->height, image->xhot, image->yhot, {} };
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
    ASSERT_TRUE(XFixesQueryExtension(x, &events, &errors));
    XWarpPointer(x, None, DefaultRootWindow(x), 0, 0, 0, 0, 140, 90);
    XSync(x, False);
    // The move reaches the window first, and its WM_SETCURSOR sets the class cursor: from then
    // on only SetCursor below changes the pointer.
    POINT at {};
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
    const auto clear = [](const PointerImage& p) {
        return std::all_of(p.argb.begin(), p.argb.end(), [](uint32_t c) { return (c >> 24) == 0; });
    };
    ASSERT_TRUE(clear(show(nullptr, clear))) << "no cursor hides the pointer";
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
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), kSide, -kSide, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    HBITMAP mask = CreateBitmap(kSide, kSide, 1, 1, nullptr);
    ICONINFO made { FALSE, 3, 5, mask, colour };
    HCURSOR own = CreateIconIndirect(&made);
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
    EXPECT_EQ(mine.At(3, 4) >> 24, 0u);
    EXPECT_EQ(mine.At(0, 0) >> 24, 0u);

    EXPECT_TRUE(clear(show(nullptr, clear)));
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

} // namespace
