#pragma once

// Markup dialogs run modally over a test owner on the null backend, with the built asset
// package and the program fonts. Header only: included by the tests of modules that link the
// markup UI (its include path comes with that link).

#include "OwnedDialogTest.h"
#include "WindowPump.h"

#include "userscreen.h"
#include "usertest.h"
#include "winuser.h"
#include "xamlui/XamlUi.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace glimmora::test {

// The build's bin folder: the tests run from <build>/tests.
inline std::filesystem::path BinFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

class MarkupDialogTest : public OwnedDialogTest {
protected:
    void SetUp() override
    {
        OwnedDialogTest::SetUp();
        std::u16string bin = BinFolder().u16string();
        fonts = XamlUi::ProgramFontList(bin);
        ASSERT_EQ(XamlUi::InitXamlUiEx(&fonts, bin + u"/GlimmoraApp.zip"), 1) << "build the assets target first";
    }
    void TearDown() override
    {
        OwnedDialogTest::TearDown();
        XamlUi::UninitXamlUiEx();
        // The clock is the manual one while the dialogs run; later tests of this program
        // (timer queues) need the real one.
        user::test::ResetInputState();
        user::test::UseSystemClock();
    }

    static void Pump() { PumpAndPaint(); }
    static uint32_t Pixel(HWND hwnd, int x, int y) { return ShownColour(hwnd, x, y); }
    template <class F> static int Count(HWND hwnd, F test) { return CountShown(hwnd, test); }
    static bool Dark(uint32_t c) { return ((c >> 8) & 0xFF) < 0x90; }

    // A real click in the middle of a window (or at a point of its client area).
    static void ClickWindow(HWND window, POINT at = { -1, -1 })
    {
        ASSERT_NE(window, nullptr);
        RECT r {};
        GetClientRect(window, &r);
        POINT pt = at.x < 0 ? POINT { r.right / 2, r.bottom / 2 } : at;
        ClientToScreen(window, &pt);
        user::test::AdvanceClock(1000);
        user::test::MouseMove(pt.x, pt.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
    }
    // Writes the window to <temp>/<name>.png, or to $GLIMMORA_DIALOG_SHOTS/<name>.png when set.
    std::string Shot(HWND window, const std::string& name)
    {
        Pump();
        const char* keep = std::getenv("GLIMMORA_DIALOG_SHOTS");
        std::filesystem::path dir = keep ? std::filesystem::path(keep) : root();
        std::string path = (dir / (name + ".png")).string();
        EXPECT_TRUE(user::WriteWindowPng(window, path));
        return path;
    }

    XamlUi::FontList fonts;
};

} // namespace glimmora::test
