#include "upgrader/UpgraderWindows.h"

#include "TempEnv.h"
#include "WindowPump.h"
#include "userscreen.h"
#include "wingdi.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <utility>

using namespace upgrader;
using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;

namespace {

constexpr uint32_t kBackground = 0xF6F6F7, kFrame = 0xB9BEC6, kFill = 0x38B70D, kGaugeBack = 0xDEE1E6;

// The box around the pixels other than the ground colour inside a search area (empty when there
// are none): text is smoothed, so its pixels are told by not being the ground.
struct Ink {
    int left { 1 << 20 }, top { 1 << 20 }, right { -1 }, bottom { -1 }, count { 0 };
    bool Empty() const { return count == 0; }
};

Ink InkOf(HWND hwnd, RECT area, uint32_t ground)
{
    Ink ink;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (ShownColour(hwnd, x, y) != ground) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    return ink;
}

// Keeps a picture of the window under $GLIMMORA_DIALOG_SHOTS, for looking at.
void KeepShot(HWND hwnd, const std::string& name)
{
    if (const char* keep = std::getenv("GLIMMORA_DIALOG_SHOTS")) {
        EXPECT_TRUE(user::WriteWindowPng(hwnd, (std::filesystem::path(keep) / (name + ".png")).string()));
    }
}

// How many pixels a text takes in the menu font of the given weight.
int InkOfMenuText(const std::u16string& text, LONG weight)
{
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    metrics.lfMenuFont.lfWeight = weight;
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 40);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all { 0, 0, 80, 40 };
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, text.c_str(), -1, &all, DT_LEFT | DT_TOP | DT_SINGLELINE);
    int count = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            count += (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return count;
}

class Windows : public glimmora::test::TempEnvTest {
protected:
    void TearDown() override { windows.CloseWindows(); }
    UpgraderWindows windows;
};

TEST_F(Windows, TheDownloadGaugeFillsByThePercentage)
{
    ASSERT_TRUE(windows.OpenDownloadWindow());
    HWND hwnd = windows.DownloadWindow();
    RECT client {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, kDownloadWidth);
    EXPECT_EQ(client.bottom, kDownloadHeight);
    windows.SetProgress(50);
    PumpAndPaint();
    // Gauge from x 43, 152 wide: 50 % fills 73 + 6 pixels.
    const uint32_t fill = 0x38B70D, back = 0xDEE1E6;
    EXPECT_EQ(ShownColour(hwnd, 43, 115), fill);
    EXPECT_EQ(ShownColour(hwnd, 43 + 78, 115), fill);
    EXPECT_EQ(ShownColour(hwnd, 43 + 79, 115), back);
    EXPECT_EQ(ShownColour(hwnd, 194, 115), back);
    EXPECT_EQ(ShownColour(hwnd, 5, 60), 0xF6F6F7u);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, kCloseButtonId)));

    windows.SetProgress(150);
    PumpAndPaint();
    EXPECT_EQ(windows.Percentage(), 100);
    EXPECT_EQ(ShownColour(hwnd, 194, 115), fill);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, kCloseButtonId)));
}

TEST_F(Windows, TheCloseButtonIsDisabledFromNinety)
{
    ASSERT_TRUE(windows.OpenDownloadWindow());
    HWND close = GetDlgItem(windows.DownloadWindow(), kCloseButtonId);
    windows.SetProgress(89);
    EXPECT_TRUE(IsWindowEnabled(close));
    windows.SetProgress(90);
    EXPECT_FALSE(IsWindowEnabled(close));
}

TEST_F(Windows, TheNotesAreShownAsText)
{
    ASSERT_TRUE(windows.OpenInformWindow(u"새 기능:\n빠른 시작", "1.2.3"));
    HWND notes = GetDlgItem(windows.InformWindow(), kNotesId);
    ASSERT_TRUE(notes);
    WCHAR text[64] {};
    GetWindowTextW(notes, text, 64);
    EXPECT_EQ(std::u16string(text), u"새 기능:\r\n빠른 시작");
    EXPECT_TRUE(GetDlgItem(windows.InformWindow(), kUpdateButtonId));
    windows.SetProgress(95);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(windows.InformWindow(), kCancelButtonId)));
}

// The download window as drawn: the title strip with the title in black, the percentage in
// bold on the bottom right of its own box, clear of the gauge and of the window's edge.
TEST_F(Windows, TheDownloadWindowsTitleAndPercentageSitInTheirBoxes)
{
    ASSERT_TRUE(windows.OpenDownloadWindow());
    HWND hwnd = windows.DownloadWindow();
    windows.SetProgress(100);
    PumpAndPaint();
    KeepShot(hwnd, "upgrader-download");

    EXPECT_EQ(ShownColour(hwnd, 5, 5), kFrame);
    EXPECT_EQ(ShownColour(hwnd, 5, 37), kFrame);
    EXPECT_EQ(ShownColour(hwnd, 5, 38), kBackground);
    const Ink title = InkOf(hwnd, RECT { 0, 0, kDownloadWidth - 20, 38 }, kFrame);
    ASSERT_FALSE(title.Empty());
    EXPECT_GE(title.left, 12);
    EXPECT_GE(title.top, 11);
    EXPECT_LE(title.bottom, 26);

    // The percentage's box is (197, 108) to (230, 120): the text ends at its right edge and sits
    // on its bottom; nothing is drawn right of it or below it.
    const Ink percent = InkOf(hwnd, RECT { 196, 95, kDownloadWidth, kDownloadHeight }, kBackground);
    ASSERT_FALSE(percent.Empty());
    EXPECT_GE(percent.left, 197);
    EXPECT_GE(percent.top, 108);
    EXPECT_LE(percent.right, 229);
    EXPECT_GE(percent.right, 227) << "right-aligned in its box";
    EXPECT_LE(percent.bottom, 119);
    EXPECT_GE(percent.bottom, 116) << "on the bottom of its box";
    EXPECT_EQ(percent.count, InkOf(hwnd, RECT { 197, 108, 230, 120 }, kBackground).count);
    EXPECT_GT(percent.count, InkOfMenuText(u"100%", FW_NORMAL)) << "the percentage is bold";

    // The close button is 16 pixels square, 3 from the top and right edges.
    RECT close {};
    GetWindowRect(GetDlgItem(hwnd, kCloseButtonId), &close);
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&close), 2);
    EXPECT_EQ(close.left, kDownloadWidth - 19);
    EXPECT_EQ(close.top, 3);
    EXPECT_EQ(close.right, kDownloadWidth - 3);
    EXPECT_EQ(close.bottom, 19);
}

// The notes window as drawn: a one-pixel frame around the notes, its own gauge and percentage.
TEST_F(Windows, TheNotesWindowFramesTheNotesAndFillsItsGauge)
{
    ASSERT_TRUE(windows.OpenInformWindow(u"새 기능", "1.2.3"));
    HWND hwnd = windows.InformWindow();
    RECT client {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, kInformWidth);
    EXPECT_EQ(client.bottom, kInformHeight);
    windows.SetProgress(50);
    PumpAndPaint();
    KeepShot(hwnd, "upgrader-notes");

    // Frame (19, 112) to (331, 241) around the notes box at (20, 113), 310 × 127.
    for (const auto& [x, y, colour] : { std::tuple { 19, 150, kFrame }, { 330, 150, kFrame }, { 100, 112, kFrame },
             { 100, 240, kFrame }, { 18, 150, kBackground }, { 331, 150, kBackground }, { 100, 111, kBackground },
             { 100, 241, kBackground } })
        EXPECT_EQ(ShownColour(hwnd, x, y), colour) << x << "," << y;

    // Gauge from x 122, 182 wide: 50 % fills 88 + 6 pixels.
    EXPECT_EQ(ShownColour(hwnd, 122, 266), kFill);
    EXPECT_EQ(ShownColour(hwnd, 122 + 93, 266), kFill);
    EXPECT_EQ(ShownColour(hwnd, 122 + 94, 266), kGaugeBack);
    EXPECT_EQ(ShownColour(hwnd, 303, 266), kGaugeBack);
    EXPECT_EQ(ShownColour(hwnd, 304, 266), kBackground);

    const Ink percent = InkOf(hwnd, RECT { 305, 250, kInformWidth, 290 }, kBackground);
    ASSERT_FALSE(percent.Empty());
    EXPECT_GE(percent.left, 306);
    EXPECT_GE(percent.top, 259);
    EXPECT_LE(percent.right, 335);
    EXPECT_LE(percent.bottom, 270);
}

// Cancel closes the notes window below 90 %; from 90 % the installation runs on and it stays.
TEST_F(Windows, CancelClosesTheNotesWindowOnlyBeforeNinety)
{
    for (const auto& [percentage, closes] : { std::pair { 89, true }, { 90, false } }) {
        ASSERT_TRUE(windows.OpenInformWindow(u"", "1.2.3"));
        HWND hwnd = windows.InformWindow();
        windows.SetProgress(percentage);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kCancelButtonId, BN_CLICKED), 0);
        PumpAndPaint();
        EXPECT_EQ(!IsWindow(hwnd), closes) << percentage;
        EXPECT_EQ(windows.InformWindow() == nullptr, closes) << percentage;
        windows.CloseWindows();
        windows.SetProgress(0);
    }
}

} // namespace
