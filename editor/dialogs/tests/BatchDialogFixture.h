/*
 * Test support that runs dialogs against real assets and scripted answers. SetUp starts the UI
 * library and installs a message box hook that logs each box in boxes and takes its reply from
 * answers. Tests then drive a dialog with clicks and combo choices, and judge it by counting
 * pixels or saving a picture. TearDown removes the process-wide hooks and resets input and clock
 * for the next test.
 */
#pragma once

// The editor's dialogs run modally over a test owner on the null backend, with the built asset
// package and the program fonts; message boxes and the folder picker are answered by the test.

#include "OwnedDialogTest.h"

#include "batch/ChangeAllUi.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "xamlui/XamlUi.h"

#include "userscreen.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "winuser.h"

#include <deque>
#include <filesystem>
#include <string>

namespace batchtest {

using namespace changeall;

// Steps from the running test's own folder to its sibling "bin": /out/tests/app gives /out/bin.
inline std::filesystem::path BinFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

struct AskedBox {
    std::u16string text;
    std::u16string caption;
    UINT type;
};

class BatchDialogTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        glimmora::test::OwnedDialogTest::SetUp();
        std::u16string bin = BinFolder().u16string();
        fonts = XamlUi::ProgramFontList(bin);
        ASSERT_EQ(InitXamlUiEx(&fonts, bin + u"/GlimmoraApp.zip"), 1) << "build the assets target first";
        boxes.clear();
        answers.clear();
        // The hook captures this fixture, so TearDown has to remove it before the object goes
        // away.
        SetChangeAllMessageBoxHook([this](HWND, const std::u16string& text, const std::u16string& caption, UINT type) {
            boxes.push_back({ text, caption, type });
            // With no scripted answer left, a box with only an OK button gets IDOK and the others
            // get IDCANCEL. The mask drops icon and default-button flags before the comparison.
            if (answers.empty())
                return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
            int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        SetChangeAllMessageBoxHook(nullptr);
        SetChangeAllFolderPickerHook(nullptr);
        glimmora::test::OwnedDialogTest::TearDown();
        UninitXamlUiEx();
        user::test::ResetInputState();
        user::test::UseSystemClock();
    }

    static void Pump()
    {
        // Handling a message or painting can cause further messages and paints, so several rounds
        // are run; the fixed number keeps the loop bounded.
        for (int round = 0; round < 8; ++round) {
            PumpThreadMessages();
            user::test::PaintPending();
        }
    }
    static uint32_t Pixel(HWND hwnd, int x, int y) { return user::test::SurfacePixel(hwnd, x, y) & 0xFFFFFF; }
    // Counts the client area's pixels that satisfy the test, so a check can ask for enough of a
    // colour without depending on exact glyph positions.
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
    // The new names' and sizes' blue, RGB(27, 144, 255), with anti-aliasing.
    static bool NewValueBlue(uint32_t c)
    {
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        return b > 200 && r < 120 && g > 90 && g < 200;
    }
    // Looks at the green channel alone. The pure blue above has green 144, which equals 0x90, so
    // it does not count as dark.
    static bool Dark(uint32_t c) { return ((c >> 8) & 0xFF) < 0x90; }

    // A real click in the middle of a window.
    static void Click(HWND hwnd)
    {
        // A failed ASSERT leaves only this function; the calling test goes on without the click.
        ASSERT_NE(hwnd, nullptr);
        ASSERT_TRUE(IsWindowVisible(hwnd));
        RECT r {};
        GetClientRect(hwnd, &r);
        POINT pt { r.right / 2, r.bottom / 2 };
        ClientToScreen(hwnd, &pt);
        // Moving the clock on keeps successive clicks apart in time.
        user::test::AdvanceClock(1000);
        user::test::MouseMove(pt.x, pt.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        Pump();
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
    }
    // Picks a combo entry the way the user's choice would arrive.
    static void Choose(HWND page, int id, int index)
    {
        SendDlgItemMessageW(page, id, CB_SETCURSEL, index, 0);
        // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
        Pump();
    }
    std::string Shot(HWND dialog, const std::string& name)
    {
        // Pending messages and paints are handled first, so the picture shows the dialog's latest
        // state.
        Pump();
        const char* keep = getenv("GLIMMORA_DIALOG_SHOTS");
        std::filesystem::path dir = keep ? std::filesystem::path(keep) : root();
        std::string path = (dir / (name + ".png")).string();
        EXPECT_TRUE(user::WriteWindowPng(dialog, path));
        return path;
    }
    std::filesystem::path Photo(const std::filesystem::path& path, int width, int height, int format = 10)
    {
        std::filesystem::create_directories(path.parent_path());
        CZPLeadBitmap bitmap;
        EXPECT_TRUE(bitmap.CreateBlank(width, height, 24));
        EXPECT_TRUE(bitmap.SaveFile(path.u16string().c_str(), format, 24, format == 10 ? 26 : 0));
        return path;
    }

    // The library is handed a pointer to this list, so it is a member rather than a local of
    // SetUp.
    XamlUi::FontList fonts;
    std::vector<AskedBox> boxes;
    // Replies are used up from the front, one per box.
    std::deque<int> answers;
};

} // namespace batchtest
