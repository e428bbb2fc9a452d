/*
 * Test support for dialogs that also need printers. SetUp starts the UI library, then puts a fake
 * print backend and a message hook in place of the real ones; both live in the fixture, so
 * TearDown takes them out first. Tests fill in the printer list and the answer, drive the dialog
 * with mouse and keyboard helpers, and afterwards look at the recorded jobs and messages.
 */
#pragma once

// The editor's dialogs run modally over a test owner on the null backend, with the built asset
// package and fonts, a fake printer list and the message boxes answered by the test.

#include "PhotoFiles.h"
#include "texts/DialogTexts.h"

#include "OwnedDialogTest.h"
#include "userscreen.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "winspool.h"
#include "xamlui/XamlUi.h"

#include <filesystem>
#include <string>
#include <vector>

namespace editordialogtest {

inline std::filesystem::path BinFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

// Stands in for the print system: it reports the printers a test has set, and keeps submitted jobs
// for inspection instead of printing them.
class FakePrinters : public print::IPrintBackend {
public:
    std::vector<print::PrinterInfo> printers;
    std::u16string defaultName;
    std::vector<print::Submission> jobs;
    std::vector<print::PrinterInfo> ListPrinters() override { return printers; }
    std::u16string DefaultPrinter() override { return defaultName; }
    // Submitting succeeds each time, so this backend does not exercise a dialog's failure path.
    bool Submit(const print::Submission& job) override
    {
        jobs.push_back(job);
        return true;
    }
    // Small pages keep the tests quick; the arithmetic is the same at any resolution.
    int Resolution(const std::u16string&) override { return 50; }
};

struct Shown {
    std::u16string text;
    std::u16string caption;
    UINT type;
};

class EditorDialogTest : public glimmora::test::OwnedDialogTest {
protected:
    void SetUp() override
    {
        glimmora::test::OwnedDialogTest::SetUp();
        std::u16string bin = BinFolder().u16string();
        fonts = XamlUi::ProgramFontList(bin);
        ASSERT_EQ(InitXamlUiEx(&fonts, bin + u"/GlimmoraApp.zip"), 1) << "build the assets target first";
        // The backend is a member of this fixture, so the pointer must be cleared before the
        // fixture is destroyed.
        print::SetPrintBackend(&printers);
        dialogtexts::SetMessageHook([this](const std::u16string& text, const std::u16string& caption, UINT type) {
            shown.push_back({ text, caption, type });
            return answer;
        });
    }
    void TearDown() override
    {
        dialogtexts::SetMessageHook(nullptr);
        print::SetPrintBackend(nullptr);
        glimmora::test::OwnedDialogTest::TearDown();
        UninitXamlUiEx();
        user::test::ResetInputState();
        user::test::UseSystemClock();
    }

    static void Pump()
    {
        MSG msg;
        // One round empties the queue and then paints. Painting may post new messages, hence the
        // repeats, and the fixed count bounds them.
        for (int round = 0; round < 8; ++round) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            user::test::PaintPending();
        }
    }
    // A real click in the middle of a window (or at a point of its client area).
    static void ClickWindow(HWND window, POINT at = { -1, -1 })
    {
        ASSERT_NE(window, nullptr);
        RECT r {};
        GetClientRect(window, &r);
        // A negative x selects the middle, whatever y is; otherwise the point is taken in client
        // coordinates. A 200 by 100 client area is clicked at 100, 50 by default.
        POINT pt = at.x < 0 ? POINT { r.right / 2, r.bottom / 2 } : at;
        ClientToScreen(window, &pt);
        // Spaces this click from an earlier one on the test clock.
        user::test::AdvanceClock(1000);
        user::test::MouseMove(pt.x, pt.y);
        Pump();
        user::test::MouseButton(VK_LBUTTON, true);
        // Press and release are pumped separately, so the window handles the button going down
        // before it comes up.
        Pump();
        user::test::MouseButton(VK_LBUTTON, false);
        Pump();
    }
    static void ClickItem(HWND dialog, int id) { ClickWindow(GetDlgItem(dialog, id)); }
    static void TypeInto(HWND dialog, int id, const std::u16string& text)
    {
        HWND edit = GetDlgItem(dialog, id);
        SetFocus(edit);
        // Selecting from 0 to -1 marks the whole text, so the first typed character replaces the
        // old content instead of adding to it.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (char16_t c : text)
            user::test::TypeChar(c);
        Pump();
    }
    static COLORREF Pixel(HWND hwnd, int x, int y)
    {
        uint32_t p = user::test::SurfacePixel(hwnd, x, y);
        // The surface keeps red in bits 16 to 23 while COLORREF keeps it in the low byte, so the
        // channels are swapped: 0xFF0000 becomes 0x0000FF, which is RGB(255, 0, 0).
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Writes the window to <temp>/<name>.png, or to $GLIMMORA_DIALOG_SHOTS/<name>.png when set.
    std::string Shot(HWND window, const std::string& name)
    {
        Pump();
        const char* keep = getenv("GLIMMORA_DIALOG_SHOTS");
        std::filesystem::path dir = keep ? std::filesystem::path(keep) : root();
        std::string path = (dir / (name + ".png")).string();
        EXPECT_TRUE(user::WriteWindowPng(window, path));
        return path;
    }
    std::u16string Photo(const std::string& name, int w, int h, COLORREF colour)
    {
        // The folder name is Korean, so the photo's path also takes the dialogs through non-ASCII
        // text.
        std::filesystem::path p = root() / "사진" / name;
        phototest::WritePhoto(p, w, h, colour);
        return win32::FromUtf8(p.string());
    }

    XamlUi::FontList fonts;
    FakePrinters printers;
    std::vector<Shown> shown;
    // One answer serves all message boxes until the test changes it.
    int answer { IDOK };
};

} // namespace editordialogtest
