// The thumbnail browser inside the running program: what its list shows as the user goes from
// the list to a photo and back.

#include "ViewerAppDriver.h"

#include "CViewerView.h"
#include "MainFrameRules.h"
#include "TempEnv.h"
#include "ViewerStartup.h"
#include "ViewerWindowTypes.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "winreg.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using viewertest::ViewerAppDriver;

struct ColourCount {
    int red { 0 };
    int green { 0 };
    int blue { 0 };
};

ColourCount CountColours(const ViewerAppDriver& driver)
{
    ColourCount count;
    RECT client {};
    GetClientRect(driver.FrameHwnd(), &client);
    for (int y = kCaptionHeight; y < client.bottom; y += 2) {
        for (int x = 0; x < client.right; x += 2) {
            const uint32_t p = driver.Pixel(x, y);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r > 180 && g < 90 && b < 90)
                ++count.red;
            else if (g > 160 && r < 90 && b < 110)
                ++count.green;
            else if (b > 180 && r < 90 && g < 110)
                ++count.blue;
        }
    }
    return count;
}

class BrowserListTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
    }
    void TearDown() override
    {
        m_driver.Stop();
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    // Three photos of three colours: one wide, one tall, one square, one with a Korean name.
    fs::path ColourFolder()
    {
        const fs::path folder = tempDir() / "사진";
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "1 빨간 지붕.jpg", 400, 300, 220, 40, 40));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 240, 400, 40, 200, 60));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "3 blue.png", 300, 300, 40, 60, 220, FILE_PNG));
        return folder;
    }

    void Shot(const char* name)
    {
        const fs::path png = tempDir() / name;
        ASSERT_TRUE(m_driver.Screenshot(png));
        if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
            fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    }

    MemorySecretStore m_secrets;
    ViewerAppDriver m_driver;
};

// Going to a photo releases the list's large thumbnails; coming back makes them again, and the
// cells must draw them instead of the photos' file icons. Twice, since the second return walks
// the same road with the cache's records already written.
TEST_F(BrowserListTest, CellsShowThePhotosAgainAfterReturningFromThePhoto)
{
    ASSERT_TRUE(m_driver.StartOn(ColourFolder()));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetCurrentWndType(), kWndBrowser);
    const ColourCount before = CountColours(m_driver);
    ASSERT_GT(before.red, 200);
    ASSERT_GT(before.green, 200);
    ASSERT_GT(before.blue, 200);

    for (int trip = 0; trip < 2; ++trip) {
        SCOPED_TRACE(trip);
        m_driver.SendKey(VK_HOME);
        m_driver.SendKey(VK_RETURN);
        ASSERT_EQ(view->GetCurrentWndType(), kWndImageView);
        m_driver.PumpUntil([&] { return CountColours(m_driver).red > 4 * before.red; });

        m_driver.SendKey(VK_RETURN);
        ASSERT_EQ(view->GetCurrentWndType(), kWndBrowser);
        ColourCount back;
        m_driver.PumpUntil([&] {
            back = CountColours(m_driver);
            return back.red >= before.red * 9 / 10 && back.green >= before.green * 9 / 10 && back.blue >= before.blue * 9 / 10;
        });
        Shot(trip == 0 ? "browser-back-1.png" : "browser-back-2.png");
        // Each cell shows its photo about as large as before leaving.
        EXPECT_GE(back.red, before.red * 9 / 10);
        EXPECT_GE(back.green, before.green * 9 / 10);
        EXPECT_GE(back.blue, before.blue * 9 / 10);
        EXPECT_LE(back.red, before.red * 11 / 10);
    }
}

} // namespace
