#include "UserFixture.h"
#include "TempEnv.h"
#include "atlimage.h"
#include "userscreen.h"
#include "usertest_paint.h"
#include "winutf.h"

#include <SDL.h>

#include <cstdlib>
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

} // namespace
