#include "pixelpicker/CHuepickerDlg.h"
#include "pixelpicker/ColourText.h"
#include "pixelpicker/HuepickerProgram.h"
#include "libloaderapi.h"
#include "pixelpicker/ScreenSource.h"

#include "HuepickerProcess.h"

#include "TempEnv.h"
#include "WindowPump.h"
#include "userchannel.h"
#include "synchapi.h"
#include "winmem.h"
#include "winuser.h"
#include "winutf.h"
#include "IconSize.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

using namespace pixelpicker;
using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;

namespace {

TEST(ColourText, ChannelsAsTheFieldsShowThem)
{
    struct Case {
        unsigned value;
        bool hex;
        const char16_t* text;
    };
    const Case cases[] = {
        { 255, false, u"255" },
        { 255, true, u"0xFF" },
        { 0, false, u"0" },
        { 0, true, u"0x0" },
        { 10, true, u"0xA" },
        { 16, true, u"0x10" },
        { 12, false, u"12" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ChannelText(c.value, c.hex), c.text);
    }
}

TEST(ColourText, ChannelsOfAColourRefAndTheClipboardLine)
{
    const COLORREF colour = RGB(12, 34, 56);
    EXPECT_EQ(RedOf(colour), 12u);
    EXPECT_EQ(GreenOf(colour), 34u);
    EXPECT_EQ(BlueOf(colour), 56u);
    EXPECT_EQ(ClipboardText(u"12", u"34", u"56"), u"Red:12, Green:34, Blue:56\r\n");
}

TEST(ColourText, TheSourceIsCentredOnColumnNineRowSeven)
{
    const RECT source = SourceRect(POINT { 100, 50 });
    EXPECT_EQ(source.left, 91);
    EXPECT_EQ(source.top, 43);
    EXPECT_EQ(source.right, 109);
    EXPECT_EQ(source.bottom, 58);
    const RECT block = CursorBlockRect();
    EXPECT_EQ(block.left, 120);
    EXPECT_EQ(block.top, 95);
    EXPECT_EQ(block.right, 130);
    EXPECT_EQ(block.bottom, 105);
}

// A screen whose pixel (x, y) has red x, green y and blue 7; a failing read when asked.
class PatternScreen final : public ScreenSource {
public:
    POINT pointer { 100, 50 };
    bool readable { true };
    bool pointerKnown { true };
    int reads { 0 };
    bool Pointer(POINT& pt) override
    {
        pt = pointer;
        return pointerKnown;
    }
    bool Read(const RECT& r, std::vector<uint32_t>& pixels) override
    {
        ++reads;
        if (!readable)
            return false;
        pixels.clear();
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                pixels.push_back(RGB(x & 0xFF, y & 0xFF, 7));
        return true;
    }
};

std::u16string FieldText(HWND dialog, int id)
{
    WCHAR text[64] {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

std::u16string ClipboardNow()
{
    std::u16string text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
                text = p;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    return text;
}

class Picker : public glimmora::test::TempEnvTest {
protected:
    PatternScreen screen;
    CHuepickerDlg dialog { screen, nullptr };
    HWND Open()
    {
        HWND hwnd = dialog.Create(nullptr);
        // The tests drive the updates themselves.
        KillTimer(hwnd, kTimerId);
        PumpAndPaint();
        return hwnd;
    }
    // The centre of the magnifier's block for a source column and row.
    static POINT Block(int column, int row)
    {
        return POINT { kImageLeft + column * kZoom + kZoom / 2, kImageTop + row * kZoom + kZoom / 2 };
    }
};

TEST_F(Picker, IsTheDialogTheViewerLooksFor)
{
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(FindWindowW(u"#32770", u"픽셀정보 보기"), hwnd);
    EXPECT_TRUE(GetDlgItem(hwnd, kRedField));
    EXPECT_TRUE(GetDlgItem(hwnd, kCopyButton));
    EXPECT_TRUE(GetDlgItem(hwnd, kHexCheck));
}

TEST_F(Picker, CarriesTheProgramIconAtBothSizes)
{
    RegisterProgramIcon();
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    const HINSTANCE program = GetModuleHandleW(nullptr);
    auto big = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
    auto small = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(big, LoadIconW(program, MAKEINTRESOURCEW(128)));
    EXPECT_EQ(small, LoadImageW(program, MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, LR_SHARED));
    for (const auto& [icon, size] : { std::pair { big, 32 }, std::pair { small, 16 } }) {
        const SIZE side = glimmora::test::IconSize(icon);
        EXPECT_EQ(side.cx, size);
        EXPECT_EQ(side.cy, size);
    }
}

TEST_F(Picker, EnlargesTheEighteenByFifteenPixelsAroundTheCursor)
{
    HWND hwnd = Open();
    ASSERT_TRUE(dialog.UpdateMagnifier());
    PumpAndPaint();
    struct Case {
        int column, row;
        uint32_t rgb;
    };
    // Source (91, 43) to (108, 57); blue 7 everywhere.
    const Case cases[] = {
        { 0, 0, 0x5B2B07 }, { 17, 0, 0x6C2B07 }, { 0, 14, 0x5B3907 }, { 17, 14, 0x6C3907 }, { 9, 7, 0x643207 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        const POINT p = Block(c.column, c.row);
        EXPECT_EQ(ShownColour(hwnd, p.x, p.y), c.rgb);
    }
    // Frames: black around the picture, blue around the cursor's block, white around that.
    EXPECT_EQ(ShownColour(hwnd, 29, 24), 0x000000u);
    EXPECT_EQ(ShownColour(hwnd, 210, 175), 0x000000u);
    EXPECT_EQ(ShownColour(hwnd, 120, 95), 0x0000FFu);
    EXPECT_EQ(ShownColour(hwnd, 129, 104), 0x0000FFu);
    EXPECT_EQ(ShownColour(hwnd, 119, 94), 0xFFFFFFu);
    EXPECT_EQ(ShownColour(hwnd, 130, 105), 0xFFFFFFu);
    EXPECT_EQ(ShownColour(hwnd, 121, 96), 0x643207u);
    // The cursor's pixel in the fields: 100, 50, 7.
    EXPECT_EQ(FieldText(hwnd, kRedField), u"100");
    EXPECT_EQ(FieldText(hwnd, kGreenField), u"50");
    EXPECT_EQ(FieldText(hwnd, kBlueField), u"7");
}

TEST_F(Picker, AStillCursorIsNotRedrawnUntilTheHexBoxIsToggled)
{
    HWND hwnd = Open();
    ASSERT_TRUE(dialog.UpdateMagnifier());
    const int reads = screen.reads;
    EXPECT_FALSE(dialog.UpdateMagnifier());
    EXPECT_EQ(screen.reads, reads);
    SendMessageW(GetDlgItem(hwnd, kHexCheck), BM_CLICK, 0, 0);
    EXPECT_TRUE(dialog.UpdateMagnifier());
    EXPECT_FALSE(dialog.UpdateMagnifier());
    EXPECT_EQ(FieldText(hwnd, kRedField), u"0x64");
    EXPECT_EQ(FieldText(hwnd, kGreenField), u"0x32");
    EXPECT_EQ(FieldText(hwnd, kBlueField), u"0x7");
    screen.pointer.x += 1;
    EXPECT_TRUE(dialog.UpdateMagnifier());
    EXPECT_EQ(FieldText(hwnd, kRedField), u"0x65");
}

TEST_F(Picker, AWindowRepaintShowsTheMagnifierAgain)
{
    HWND hwnd = Open();
    ASSERT_TRUE(dialog.UpdateMagnifier());
    InvalidateRect(hwnd, nullptr, TRUE);
    PumpAndPaint();
    const POINT p = Block(0, 0);
    EXPECT_EQ(ShownColour(hwnd, p.x, p.y), 0x5B2B07u);
}

TEST_F(Picker, AScreenThatCannotBeReadShowsTwoHundredFiftyFive)
{
    screen.readable = false;
    HWND hwnd = Open();
    ASSERT_TRUE(dialog.UpdateMagnifier());
    EXPECT_EQ(FieldText(hwnd, kRedField), u"255");
    EXPECT_EQ(FieldText(hwnd, kGreenField), u"255");
    EXPECT_EQ(FieldText(hwnd, kBlueField), u"255");
}

TEST_F(Picker, CopyPutsTheFieldsOnTheClipboardAlsoByCtrlCOnTheCheckBox)
{
    screen.pointer = POINT { 12, 34 };
    HWND hwnd = Open();
    ASSERT_TRUE(dialog.UpdateMagnifier());
    SendMessageW(hwnd, WM_COMMAND, kCopyButton, 0);
    EXPECT_EQ(ClipboardNow(), u"Red:12, Green:34, Blue:7\r\n");

    screen.pointer = POINT { 56, 78 };
    ASSERT_TRUE(dialog.UpdateMagnifier());
    SetFocus(GetDlgItem(hwnd, kHexCheck));
    // Ctrl+C as the loop sees it: the filter translates it before the check box gets it.
    MSG down { GetDlgItem(hwnd, kHexCheck), WM_KEYDOWN, 'C', 0, 0, {} };
    user::test::Key(VK_CONTROL, true);
    PumpAndPaint();
    EXPECT_TRUE(dialog.PreTranslateMessage(&down));
    user::test::Key(VK_CONTROL, false);
    EXPECT_EQ(ClipboardNow(), u"Red:56, Green:78, Blue:7\r\n");
}

TEST_F(Picker, CloseDestroysTheDialogAndEndsTheLoopWithTwo)
{
    HWND hwnd = Open();
    SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    MSG msg {};
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 2u);
        }
    EXPECT_TRUE(quit);
}

// F1 is left to the program's loop (no help here); other keys of the dialog are taken by it.
TEST_F(Picker, FOneIsNotTakenByTheDialog)
{
    HWND hwnd = Open();
    MSG f1 { GetDlgItem(hwnd, kHexCheck), WM_KEYDOWN, VK_F1, 0, 0, {} };
    EXPECT_FALSE(dialog.PreTranslateMessage(&f1));
    MSG tab { GetDlgItem(hwnd, kHexCheck), WM_KEYDOWN, VK_TAB, 0, 0, {} };
    EXPECT_TRUE(dialog.PreTranslateMessage(&tab));
}

// A second start finds the first picker's window by class and caption and shows it again.
TEST_F(Picker, RaisingFindsAnOpenPickerAndShowsIt)
{
    EXPECT_FALSE(RaiseRunningPicker(0));
    HWND hwnd = Open();
    ShowWindow(hwnd, SW_HIDE);
    ASSERT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(RaiseRunningPicker(0));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    user::LeaveChannel();
}

#ifdef HUEPICKER_PROGRAM
// The program itself, started while this process holds the single-instance name and shows a
// picker (on the in-memory display, the channel joined by hand): it brings that picker to the
// front and ends with 0, without opening a picker or asking the portal for a pick.
TEST_F(Picker, ASecondProgramStartBringsThePickerForwardAndEnds)
{
    ASSERT_TRUE(user::JoinChannel());
    HANDLE held = CreateMutexW(nullptr, FALSE, u"Huepicker.SingleInstance");
    ASSERT_TRUE(held);
    HWND hwnd = Open();
    ASSERT_TRUE(hwnd);
    WNDCLASSW wc {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PickerSibling";
    RegisterClassW(&wc);
    HWND other = CreateWindowExW(0, u"PickerSibling", u"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
        nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    SetForegroundWindow(other);
    PumpAndPaint();
    ASSERT_EQ(GetForegroundWindow(), other);

    const pid_t second = pixelpicker::test::StartHuepicker();
    ASSERT_GT(second, 0);
    // A start that went on past the raise waits on the portal or a message box: no exit.
    EXPECT_EQ(pixelpicker::test::AwaitExit(second, std::chrono::seconds(20), [] { PumpAndPaint(); }), 0);
    PumpAndPaint();
    EXPECT_EQ(GetForegroundWindow(), hwnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));

    DestroyWindow(other);
    CloseHandle(held);
    user::LeaveChannel();
}

// Without a runtime folder there is no single-instance name to hold: the program ends with 0
// at once instead of opening a second picker beside a running one.
TEST_F(Picker, WithoutARuntimeFolderTheProgramEndsAtOnce)
{
    const std::filesystem::path notAFolder = root() / "runtime-is-a-file";
    glimmora::test::WriteFile(notAFolder, "x");
    setenv("XDG_RUNTIME_DIR", notAFolder.c_str(), 1);
    const pid_t program = pixelpicker::test::StartHuepicker();
    ASSERT_GT(program, 0);
    EXPECT_EQ(pixelpicker::test::AwaitExit(program, std::chrono::seconds(20)), 0);
}
#endif

// Every control where the template puts it, in dialog units turned into pixels by the dialog's
// font (the group box and the labels have no id of their own: found by class and text).
TEST_F(Picker, ControlsSitWhereTheTemplatePutsThem)
{
    HWND hwnd = Open();
    RECT client {}, size { 0, 0, 159, 184 };
    GetClientRect(hwnd, &client);
    MapDialogRect(hwnd, &size);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);
    struct Case {
        const char16_t* className;
        const char16_t* text;
        RECT units; // left, top, right, bottom
    };
    const Case cases[] = {
        { u"Button", u"닫기", { 91, 162, 150, 179 } },
        { u"Button", u"픽셀값 복사(&C)", { 9, 162, 85, 179 } },
        { u"Button", u"16진 값으로 보기", { 17, 139, 138, 151 } },
        { u"Static", u"R", { 17, 121, 25, 129 } },
        { u"Static", u"G", { 59, 121, 67, 129 } },
        { u"Static", u"B", { 102, 121, 110, 129 } },
        { u"Button", u"", { 9, 3, 150, 157 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.text));
        HWND found = nullptr;
        for (HWND child = GetWindow(hwnd, GW_CHILD); child && !found; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR name[32] {}, text[64] {};
            GetClassNameW(child, name, 32);
            GetWindowTextW(child, text, 64);
            if (std::u16string(name) == c.className && std::u16string(text) == c.text)
                found = child;
        }
        ASSERT_TRUE(found);
        RECT expected = c.units;
        MapDialogRect(hwnd, &expected);
        RECT actual {};
        GetWindowRect(found, &actual);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right, expected.right);
        EXPECT_EQ(actual.bottom, expected.bottom);
    }
    const int fields[] = { kRedField, kGreenField, kBlueField };
    const LONG lefts[] = { 25, 67, 110 };
    for (int i = 0; i < 3; ++i) {
        RECT expected { lefts[i], 119, lefts[i] + 26, 131 };
        MapDialogRect(hwnd, &expected);
        RECT actual {};
        GetWindowRect(GetDlgItem(hwnd, fields[i]), &actual);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, expected.left) << i;
        EXPECT_EQ(actual.top, expected.top) << i;
        EXPECT_EQ(actual.right, expected.right) << i;
        EXPECT_EQ(actual.bottom, expected.bottom) << i;
    }
}

// The picker's own timer reads the screen; any other timer is left to the default handling.
TEST_F(Picker, OnlyItsOwnTimerReadsTheScreen)
{
    HWND hwnd = Open();
    const int reads = screen.reads;
    SendMessageW(hwnd, WM_TIMER, kTimerId + 1, 0);
    EXPECT_EQ(screen.reads, reads);
    EXPECT_EQ(FieldText(hwnd, kRedField), u"");
    SendMessageW(hwnd, WM_TIMER, kTimerId, 0);
    EXPECT_EQ(screen.reads, reads + 1);
    EXPECT_EQ(FieldText(hwnd, kRedField), u"100");
    KillTimer(hwnd, kTimerId);
}

// Ctrl+C in a field whose text is selected copies the whole line, not the field's selection.
TEST_F(Picker, CtrlCInASelectedFieldCopiesTheWholeLine)
{
    screen.pointer = POINT { 56, 78 };
    HWND hwnd = Open();
    ASSERT_TRUE(dialog.UpdateMagnifier());
    HWND red = GetDlgItem(hwnd, kRedField);
    SetFocus(red);
    SendMessageW(red, EM_SETSEL, 0, -1);
    PumpAndPaint();
    MSG down { red, WM_KEYDOWN, 'C', 0, 0, {} };
    user::test::Key(VK_CONTROL, true);
    PumpAndPaint();
    EXPECT_TRUE(dialog.PreTranslateMessage(&down));
    PumpAndPaint();
    user::test::Key(VK_CONTROL, false);
    EXPECT_EQ(ClipboardNow(), u"Red:56, Green:78, Blue:7\r\n");
}

// Without a pointer position nothing is read or redrawn.
TEST_F(Picker, WithoutAPointerNothingIsReadOrShown)
{
    HWND hwnd = Open();
    screen.pointerKnown = false;
    const int reads = screen.reads;
    EXPECT_FALSE(dialog.UpdateMagnifier());
    EXPECT_EQ(screen.reads, reads);
    EXPECT_EQ(FieldText(hwnd, kRedField), u"");
    screen.pointerKnown = true;
    EXPECT_TRUE(dialog.UpdateMagnifier());
    EXPECT_EQ(FieldText(hwnd, kRedField), u"100");
}

// A clipboard another window holds open is left as it was.
TEST_F(Picker, ACopyWhileAnotherWindowHoldsTheClipboardChangesNothing)
{
    HWND hwnd = Open();
    ASSERT_TRUE(dialog.UpdateMagnifier());
    HWND other = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(OpenClipboard(other));
    EmptyClipboard();
    const char16_t before[] = u"before";
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof before);
    std::memcpy(GlobalLock(memory), before, sizeof before);
    GlobalUnlock(memory);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, memory), nullptr);
    SendMessageW(hwnd, WM_COMMAND, kCopyButton, 0);
    CloseClipboard();
    EXPECT_EQ(ClipboardNow(), u"before");
    DestroyWindow(other);
}

// The dialog's font is 8-point MS Shell Dlg, whose base units are 7 x 14 pixels: its 159 x 184
// dialog units are 159 * 7 / 4 = 278 by 184 * 14 / 8 = 322 pixels.
TEST_F(Picker, TheDialogMeasuresItsUnitsInItsEightPointFont)
{
    HWND hwnd = Open();
    RECT client {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 278);
    EXPECT_EQ(client.bottom, 322);
}

} // namespace
