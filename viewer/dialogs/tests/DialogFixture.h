#pragma once

// Markup dialogs run modally over a test owner on the null backend, with the built asset
// package and the program fonts. Steps run while the dialog waits for input.

#include "OwnedDialogTest.h"

#include "xamlui/FrameworkElement.h"
#include "xamlui/XamlUi.h"

#include "userscreen.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "winuser.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace dialogtest {

// The build's bin folder: the tests run from <build>/tests.
inline std::filesystem::path BinFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

class DialogTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        glimmora::test::OwnedDialogTest::SetUp();
        std::u16string bin = BinFolder().u16string();
        fonts = XamlUi::ProgramFontList(bin);
        ASSERT_EQ(InitXamlUiEx(&fonts, bin + u"/GlimmoraApp.zip"), 1) << "build the assets target first";
    }
    void TearDown() override
    {
        glimmora::test::OwnedDialogTest::TearDown();
        UninitXamlUiEx();
        // The clock is the manual one while the dialogs run; later tests of this program
        // (timer queues) need the real one.
        user::test::ResetInputState();
        user::test::UseSystemClock();
    }

    static void Pump()
    {
        MSG msg;
        for (int round = 0; round < 8; ++round) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            user::test::PaintPending();
        }
    }
    // The colour (0xRRGGBB) a window shows at a client point.
    static uint32_t Pixel(HWND hwnd, int x, int y) { return user::test::SurfacePixel(hwnd, x, y) & 0xFFFFFF; }
    // Pixels of the window's client area that pass the test.
    template <class F> static int Count(HWND hwnd, F test)
    {
        RECT r {};
        GetClientRect(hwnd, &r);
        int n = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                n += test(Pixel(hwnd, x, y)) ? 1 : 0;
        return n;
    }
    static bool Dark(uint32_t c) { return ((c >> 8) & 0xFF) < 0x90; }
    static bool Blue(uint32_t c) { return (c & 0xFF) > ((c >> 16) & 0xFF) + 60; }

    // A real click in the middle of an element's window.
    static void Click(XamlUi::FrameworkElement* element)
    {
        ASSERT_NE(element, nullptr);
        RECT r {};
        GetClientRect(element->GetHwnd(), &r);
        POINT pt { r.right / 2, r.bottom / 2 };
        ClientToScreen(element->GetHwnd(), &pt);
        user::test::AdvanceClock(1000);
        user::test::MouseMove(pt.x, pt.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
    }
    // Writes the dialog to <temp>/<name>.png, or to $GLIMMORA_DIALOG_SHOTS/<name>.png when set.
    std::string Shot(HWND dialog, const std::string& name)
    {
        Pump();
        const char* keep = getenv("GLIMMORA_DIALOG_SHOTS");
        std::filesystem::path dir = keep ? std::filesystem::path(keep) : root();
        std::string path = (dir / (name + ".png")).string();
        EXPECT_TRUE(user::WriteWindowPng(dialog, path));
        return path;
    }

    XamlUi::FontList fonts;
};

} // namespace dialogtest
