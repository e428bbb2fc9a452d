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
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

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

// A shown 0xRRGGBB colour as a COLORREF.
COLORREF RGB_OF(uint32_t shown)
{
    return RGB((shown >> 16) & 0xFF, (shown >> 8) & 0xFF, shown & 0xFF);
}

// A label as the window should draw it: the text in the menu font (bold or not) in its box with
// its format, on the window's ground. Counts the pixels of `area` where the window shows
// anything else.
struct Expected {
    RECT box;
    std::u16string text;
    COLORREF colour;
    UINT format;
    bool bold;
};

int PixelsOtherThanDrawn(HWND hwnd, RECT area, const std::vector<Expected>& labels)
{
    RECT client {};
    GetClientRect(hwnd, &client);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HBRUSH ground = CreateSolidBrush(RGB(0xF6, 0xF6, 0xF7));
    FillRect(dc, &client, ground);
    DeleteObject(ground);
    // The title strip, 38 pixels high.
    HBRUSH strip = CreateSolidBrush(RGB(0xB9, 0xBE, 0xC6));
    const RECT title { 0, 0, client.right, 38 };
    FillRect(dc, &title, strip);
    DeleteObject(strip);
    SetBkMode(dc, TRANSPARENT);
    for (const Expected& label : labels) {
        NONCLIENTMETRICSW metrics {};
        metrics.cbSize = sizeof metrics;
        EXPECT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
        if (label.bold)
            metrics.lfMenuFont.lfWeight = FW_BOLD;
        HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, label.colour);
        RECT box = label.box;
        DrawTextW(dc, label.text.c_str(), -1, &box, label.format);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    int differ = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            differ += (GetPixel(dc, x, y) & 0xFFFFFF) != (RGB_OF(ShownColour(hwnd, x, y))) ? 1 : 0;
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return differ;
}

// What the windows told the run.
struct RecordingListener final : ViewEventListener {
    std::vector<int> events;
    int downloads { 0 };
    void OnViewEvent(int type) override { events.push_back(type); }
    void StartDownload() override { ++downloads; }
};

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

    // The messages centred on the bottoms of their boxes, the percentage bold on the bottom right
    // of (197, 108) to (230, 120); nothing else right of the gauge.
    constexpr COLORREF kMessageText = RGB(115, 124, 136), kPercentText = RGB(56, 183, 13);
    const std::vector<Expected> labels {
        { { 60, 63, 210, 77 }, u"업데이트가 진행중입니다.", kMessageText, DT_CENTER | DT_BOTTOM | DT_SINGLELINE, false },
        { { 67, 79, 217, 93 }, u"잠시만 기다려주세요.", kMessageText, DT_CENTER | DT_BOTTOM | DT_SINGLELINE, false },
        { { 197, 108, 230, 120 }, u"100%", kPercentText, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, true },
    };
    EXPECT_EQ(PixelsOtherThanDrawn(hwnd, RECT { 20, 45, 240, 105 }, labels), 0) << "the messages";
    const std::vector<Expected> titleText { { { 12, 11, kDownloadWidth - 12, 27 }, u"Velora Glimmora 업데이트", RGB(0, 0, 0),
        DT_LEFT | DT_VCENTER | DT_SINGLELINE, false } };
    EXPECT_EQ(PixelsOtherThanDrawn(hwnd, RECT { 0, 0, kDownloadWidth - 20, 38 }, titleText), 0) << "the title";
    EXPECT_EQ(PixelsOtherThanDrawn(hwnd, RECT { 196, 100, kDownloadWidth, 130 }, labels), 0) << "the percentage";
    std::vector<Expected> regular = labels;
    regular[2].bold = false;
    EXPECT_GT(PixelsOtherThanDrawn(hwnd, RECT { 196, 100, kDownloadWidth, 130 }, regular), 0) << "bold, not regular";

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

    const std::vector<Expected> labels {
        { { 20, 60, 330, 100 }, u"업데이트가 진행중입니다.", RGB(115, 124, 136), DT_CENTER | DT_SINGLELINE, false },
        { { 306, 259, 336, 271 }, u"50%", RGB(56, 183, 13), DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, true },
    };
    EXPECT_EQ(PixelsOtherThanDrawn(hwnd, RECT { 15, 50, 335, 108 }, labels), 0) << "the message";
    EXPECT_EQ(PixelsOtherThanDrawn(hwnd, RECT { 305, 250, kInformWidth, 290 }, labels), 0) << "the percentage";
}

// Cancel (button or Escape) closes the notes window and stops the run below 90 %; from 90 %
// the installation runs on and the window stays.
TEST_F(Windows, CancelClosesTheNotesWindowAndStopsTheRunOnlyBeforeNinety)
{
    const auto pressCancel = [](HWND hwnd) {
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kCancelButtonId, BN_CLICKED), 0);
    };
    const auto pressEscape = [](HWND hwnd) { SendMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0); };
    for (const auto& press : { std::function<void(HWND)>(pressCancel), std::function<void(HWND)>(pressEscape) })
        for (const auto& [percentage, closes] : { std::pair { 89, true }, { 90, false } }) {
            RecordingListener listener;
            windows.SetListener(&listener);
            ASSERT_TRUE(windows.OpenInformWindow(u"", "1.2.3"));
            HWND hwnd = windows.InformWindow();
            windows.SetProgress(percentage);
            press(hwnd);
            PumpAndPaint();
            EXPECT_EQ(!IsWindow(hwnd), closes) << percentage;
            EXPECT_EQ(windows.InformWindow() == nullptr, closes) << percentage;
            EXPECT_EQ(listener.events, closes ? std::vector<int> { 2 } : std::vector<int> {}) << percentage;
            windows.CloseWindows();
            windows.SetProgress(0);
            windows.SetListener(nullptr);
        }
}

// The download window's close button stops the run (the window stays until the run ends); the
// notes window's update button starts the download once and is disabled.
TEST_F(Windows, TheButtonsTellTheRun)
{
    RecordingListener listener;
    windows.SetListener(&listener);
    ASSERT_TRUE(windows.OpenDownloadWindow());
    SendMessageW(windows.DownloadWindow(), WM_COMMAND, MAKEWPARAM(kCloseButtonId, BN_CLICKED), 0);
    SendMessageW(windows.DownloadWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(listener.events, std::vector<int> { 2 }) << "Escape is the notes window's only";
    EXPECT_TRUE(IsWindow(windows.DownloadWindow()));
    windows.CloseWindows();

    listener.events.clear();
    ASSERT_TRUE(windows.OpenInformWindow(u"", "1.2.3"));
    HWND update = GetDlgItem(windows.InformWindow(), kUpdateButtonId);
    SendMessageW(windows.InformWindow(), WM_COMMAND, MAKEWPARAM(kUpdateButtonId, BN_CLICKED), 0);
    EXPECT_EQ(listener.downloads, 1);
    EXPECT_FALSE(IsWindowEnabled(update));
    EXPECT_TRUE(listener.events.empty());
    windows.SetListener(nullptr);
}

} // namespace

namespace {

// Each control sits at its place with its own id: the download window's close button is 500;
// the notes window's update button 501, cancel 502 and the notes box 503.
TEST_F(Windows, EachControlHasItsOwnId)
{
    const auto idAt = [](HWND parent, POINT p) {
        HWND child = ChildWindowFromPoint(parent, p);
        return child && child != parent ? GetDlgCtrlID(child) : 0;
    };
    ASSERT_TRUE(windows.OpenDownloadWindow());
    EXPECT_EQ(idAt(windows.DownloadWindow(), { 241 + 8, 3 + 8 }), 500);
    windows.CloseWindows();
    ASSERT_TRUE(windows.OpenInformWindow(u"", "1.2.3"));
    const struct {
        POINT at;
        int id;
    } cases[] = { { { 98 + 50, 301 + 15 }, 501 }, { { 204 + 24, 301 + 15 }, 502 }, { { 20 + 150, 113 + 60 }, 503 } };
    for (const auto& c : cases)
        EXPECT_EQ(idAt(windows.InformWindow(), c.at), c.id) << c.at.x << "," << c.at.y;
}

} // namespace
