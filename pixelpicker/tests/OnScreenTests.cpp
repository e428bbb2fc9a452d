// The picker on a real X server (Xvfb, sdl backend): colours painted by a window of ours are
// read back from the screen under the X pointer. Skipped without such a display.

#include "pixelpicker/CHuepickerDlg.h"
#include "pixelpicker/ColourText.h"
#include "pixelpicker/ScreenSource.h"

#include "HuepickerProcess.h"

#include "TempEnv.h"
#include "WindowPump.h"
#include "userchannel.h"
#include "userdesktop.h"
#include "userscreen.h"
#include "winuser.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace pixelpicker;
using pixelpicker::test::AwaitExit;
using pixelpicker::test::StartHuepicker;
using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;

namespace {

// The pattern window covers x 200 to 299 and y 200 to 259 on the screen. Its left half, up to x
// 249, is red and its right half starts at x 250.
constexpr int kLeft = 200, kTop = 200, kWidth = 100, kHeight = 60;
constexpr COLORREF kRed = RGB(255, 0, 0);
// Three different channel values, so a swapped channel order shows up in the comparisons.
constexpr COLORREF kOther = RGB(12, 34, 56);

// Both conditions are needed: the sdl backend must be chosen in the environment and the desktop
// must be readable. An unset variable gives null and is ruled out before strcmp sees it.
bool OnXDisplay()
{
    const char* backend = std::getenv("GLIMMORA_DISPLAY");
    return backend && std::strcmp(backend, "sdl") == 0 && user::DesktopReadable();
}

// Fills the two halves anew at each WM_PAINT, so the pattern comes back whenever the window is
// uncovered or invalidated.
LRESULT CALLBACK PatternProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        const RECT left { 0, 0, kWidth / 2, kHeight }, right { kWidth / 2, 0, kWidth, kHeight };
        HBRUSH red = CreateSolidBrush(kRed), other = CreateSolidBrush(kOther);
        FillRect(dc, &left, red);
        FillRect(dc, &right, other);
        DeleteObject(red);
        DeleteObject(other);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A failed read gives CLR_INVALID, which equals no RGB() value, so AwaitDesktop keeps looking
// instead of taking it for a match.
COLORREF DesktopAt(int x, int y)
{
    std::vector<uint32_t> p;
    return user::ReadDesktopPixels(x, y, 1, 1, p) ? p[0] : CLR_INVALID;
}

// Pumps until the desktop shows the colour at the point; the deadline is only a safety net.
bool AwaitDesktop(int x, int y, COLORREF colour)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        // The awaited window belongs to this thread: without pumping it would not get its WM_PAINT
        // and the colour would not appear.
        PumpAndPaint();
        if (DesktopAt(x, y) == colour)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The opposite wait, for a window of another process: that process draws by itself, so nothing is
// pumped here.
bool AwaitScreenNot(int x, int y, COLORREF colour)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (DesktopAt(x, y) != colour)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Uses an X connection of its own and root window coordinates. ASSERT_NE needs a function
// returning void, hence no result.
void WarpPointer(int x, int y)
{
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, x, y);
    // Waits until the server has handled the move, so the pointer is in place when the function
    // returns.
    XSync(d, False);
    XCloseDisplay(d);
}

std::u16string FieldText(HWND dialog, int id)
{
    WCHAR text[64] {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

class OnScreen : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests below can count on a
        // readable display.
        if (!OnXDisplay())
            GTEST_SKIP() << "needs the sdl backend on an X display";
    }
};

TEST_F(OnScreen, ReadsTheColoursOfOurWindowUnderThePointer)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = PatternProc;
    wc.lpszClassName = u"PickerPattern";
    RegisterClassW(&wc);
    HWND pattern = CreateWindowExW(WS_EX_TOPMOST, u"PickerPattern", u"pattern", WS_POPUP | WS_VISIBLE, kLeft, kTop,
        kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(pattern);
    // One point in each half, (205, 205) and (295, 205), must be on the screen before the picker
    // reads it; otherwise the magnifier could catch a half-drawn pattern.
    ASSERT_TRUE(AwaitDesktop(kLeft + 5, kTop + 5, kRed));
    ASSERT_TRUE(AwaitDesktop(kLeft + kWidth - 5, kTop + 5, kOther));

    // Three pixels left of the boundary: source columns 0..11 red, 12..17 the other colour.
    const int boundary = kLeft + kWidth / 2;
    // The pointer goes to x 247. The source starts nine columns further left at 238, so column 11
    // is x 249, the last red one, and column 12 is x 250.
    WarpPointer(boundary - 3, kTop + 30);

    std::unique_ptr<ScreenSource> screen = DesktopScreen();
    // The dialog is given the screen by reference, so the screen is declared first and is
    // destroyed after it.
    CHuepickerDlg dialog(*screen, nullptr);
    HWND hwnd = dialog.Create(nullptr);
    ASSERT_TRUE(hwnd);
    // With the timer running, a tick could do the update first, and the explicit call would then
    // return false for a pointer that has not moved.
    KillTimer(hwnd, kTimerId);
    PumpAndPaint();
    ASSERT_TRUE(dialog.UpdateMagnifier());
    EXPECT_EQ(FieldText(hwnd, kRedField), u"255");
    EXPECT_EQ(FieldText(hwnd, kGreenField), u"0");
    EXPECT_EQ(FieldText(hwnd, kBlueField), u"0");

    // The pointer stays where it is, so the toggled box alone makes the next update return true.
    SendMessageW(GetDlgItem(hwnd, kHexCheck), BM_CLICK, 0, 0);
    ASSERT_TRUE(dialog.UpdateMagnifier());
    PumpAndPaint();
    EXPECT_EQ(FieldText(hwnd, kRedField), u"0xFF");
    EXPECT_EQ(FieldText(hwnd, kGreenField), u"0x0");
    EXPECT_EQ(FieldText(hwnd, kBlueField), u"0x0");

    // Row 3 keeps clear of the cursor's block in row 7 and of the frames around it. The two points
    // lie in neighbouring blocks on either side of the colour boundary.
    const int row = 3;
    const POINT red { kImageLeft + 11 * kZoom + 5, kImageTop + row * kZoom + 5 };
    const POINT other { kImageLeft + 12 * kZoom + 5, kImageTop + row * kZoom + 5 };
    EXPECT_EQ(ShownColour(hwnd, red.x, red.y), 0xFF0000u);
    // ShownColour gives red in the high byte: 12, 34, 56 is 0x0C2238. AwaitDesktop below compares
    // a COLORREF, where red is the low byte.
    EXPECT_EQ(ShownColour(hwnd, other.x, other.y), 0x0C2238u);
    // And the magnifier reached the screen itself.
    POINT onScreen = other;
    ClientToScreen(hwnd, &onScreen);
    EXPECT_TRUE(AwaitDesktop(onScreen.x, onScreen.y, kOther));

    // Writes a picture only when the variable is set; the checks do not depend on it.
    if (const char* shot = std::getenv("PIXELPICKER_SCREENSHOT"))
        user::WriteWindowPng(hwnd, shot);
    DestroyWindow(hwnd);
    DestroyWindow(pattern);
}

#ifdef HUEPICKER_PROGRAM
// Looks every 20 ms for the dialog of the started program, by class and caption; null after 20
// seconds.
HWND AwaitPicker()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (HWND hwnd = FindWindowW(u"#32770", kPickerCaption))
            return hwnd;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

int CountPickers()
{
    int n = 0;
    // The lambda captures nothing, so that it converts to the callback type; the counter travels
    // through the LPARAM instead. Returning TRUE keeps the enumeration going to the last window.
    EnumWindows(
        [](HWND hwnd, LPARAM counter) -> BOOL {
            WCHAR title[64] {};
            WCHAR cls[64] {};
            GetWindowTextW(hwnd, title, 64);
            GetClassNameW(hwnd, cls, 64);
            if (std::u16string(title) == kPickerCaption && std::u16string(cls) == u"#32770")
                ++*reinterpret_cast<int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&n));
    return n;
}

TEST_F(OnScreen, ASecondStartRaisesTheFirstPickerAndEnds)
{
    // The channel of this test's own runtime folder (an earlier window joined another's).
    user::LeaveChannel();
    ASSERT_TRUE(user::JoinChannel());
    const pid_t first = StartHuepicker();
    ASSERT_GT(first, 0);
    HWND picker = AwaitPicker();
    ASSERT_TRUE(picker);
    // The dialog (centred on the screen) has been drawn on the screen: its display is fully
    // started. A program that ends while its display thread still sets up drawing can crash
    // in the graphics library as the process exits.
    ASSERT_TRUE(AwaitScreenNot(640, 630, RGB(0, 0, 0)));

    const pid_t second = StartHuepicker();
    ASSERT_GT(second, 0);
    // The exit code tells the two programs apart: 0 is the start that only raised the open picker,
    // 2 below is a picker that was closed.
    EXPECT_EQ(AwaitExit(second, std::chrono::seconds(20)), 0);
    EXPECT_EQ(CountPickers(), 1);
    // The same handle as before: the first picker is still there and was not replaced by a new
    // one.
    EXPECT_EQ(FindWindowW(u"#32770", kPickerCaption), picker);

    PostMessageW(picker, WM_CLOSE, 0, 0);
    EXPECT_EQ(AwaitExit(first, std::chrono::seconds(20)), 2);
    user::LeaveChannel();
}
#endif

} // namespace
