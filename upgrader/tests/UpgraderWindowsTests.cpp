#include "upgrader/UpgraderWindows.h"

#include "TempEnv.h"
#include "WindowPump.h"
#include "winuser.h"

#include <gtest/gtest.h>

using namespace upgrader;
using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;

namespace {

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

} // namespace
