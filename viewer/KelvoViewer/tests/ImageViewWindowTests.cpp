// The image view inside the program: a photo opened from the list with its tool window and
// counter, the information pane opened by its button, and next steps that go round the folder.

#include "ViewerAppDriver.h"
#include "core/view/CViewerView.h"
#include "ExifFiles.h"
#include "TempEnv.h"
#include "core/app/ViewerStartup.h"
#include "core/view/ViewerWindowTypes.h"
#include "imageview/info/CItemInfoView.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/toolbars/CImageViewToolbar.h"
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "imageview/window/CImageViewWnd.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace viewer {

using namespace skin;

namespace {

namespace fs = std::filesystem;

class KelvoViewerImageViewTest : public glimmora::test::TempEnvTest {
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
        SetUpdateCheck(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    void Shot(const char* name)
    {
        ASSERT_TRUE(m_driver.KeptScreenshot(tempDir() / name));
    }

    // The image view's page holds the photo of the index, decoded.
    bool Shows(CImageViewWnd* window, int index)
    {
        CZPVImagePageView* page = window ? window->GetPageView() : nullptr;
        CZPVImageObj* image = page && page->MainLayer() ? page->MainLayer()->GetImageObject() : nullptr;
        return image && image->HasPhoto() && image->GetIndex() == index;
    }

    viewertest::ViewerAppDriver m_driver;
    MemorySecretStore m_secrets;
};

TEST_F(KelvoViewerImageViewTest, PhotoWithToolWindowInformationPaneAndStepsRoundTheFolder)
{
    const fs::path folder = tempDir() / "여름 사진";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "1 세로 사진.jpg", 400, 300, 220, 40, 40));
    glimmora::test::WriteExif(folder / "1 세로 사진.jpg",
        { { "Exif.Image.Orientation", "6" }, { "Exif.Image.Make", "Kelvo" }, { "Exif.Image.Model", "K-7" },
            { "Exif.Photo.ExposureTime", "10/2500" }, { "Exif.Photo.ISOSpeedRatings", "400" },
            { "Exif.Photo.FNumber", "28/10" } });
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 400, 300, 40, 200, 60));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "3 blue.png", 400, 300, 40, 60, 220, FILE_PNG));

    ASSERT_TRUE(m_driver.StartOn(folder));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    m_driver.SendKey(VK_HOME);
    m_driver.SendKey(VK_RETURN);
    ASSERT_EQ(view->GetCurrentWndType(), kWndImageView);
    auto* window = dynamic_cast<CImageViewWnd*>(view->GetViewerWnd(kWndImageView, 0));
    ASSERT_TRUE(window);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return Shows(window, 0); }));
    m_driver.PumpUntilIdle();

    // Upright: taller than wide.
    CZPVImageObj* image = window->GetPageView()->MainLayer()->GetImageObject();
    EXPECT_EQ(image->PhotoWidth(), 300);
    EXPECT_EQ(image->PhotoHeight(), 400);
    // The tool window above the toolbar counts the photos.
    CImageViewToolWnd* tools = window->GetToolWnd();
    ASSERT_TRUE(tools && tools->IsWindowVisible());
    EXPECT_EQ(tools->CounterText(1), u"1");
    EXPECT_EQ(tools->CounterText(2), u"/ 3");

    // The toolbar's information button opens the pane with the photo's Korean name.
    SendMessageW(window->m_hWnd, WM_COMMAND, CImageViewWnd::kInfoButton, 0);
    m_driver.PumpUntilIdle();
    CItemInfoView* info = window->GetInfoView();
    ASSERT_TRUE(info && info->IsWindowVisible());
    EXPECT_EQ(info->Title(), u"1 세로 사진.jpg");
    // The program reads the camera's fields of a JPEG.
    EXPECT_EQ(info->IsExifRead(), 1);
    EXPECT_EQ(info->Camera(), u"Kelvo K-7");
    EXPECT_EQ(info->ExposureTime(), u"1/250");
    EXPECT_EQ(info->IsoSpeed(), u"400");
    EXPECT_EQ(info->FNumber(), u"2.8");
    Shot("imageview-program-info.png");
    // Ctrl+I closes the pane and opens it again, as its button does.
    const auto ctrlI = [&] {
        user::test::Key(VK_CONTROL, true);
        m_driver.SendKey('I');
        user::test::Key(VK_CONTROL, false);
        m_driver.PumpUntilIdle();
    };
    ctrlI();
    EXPECT_FALSE(info->IsWindowVisible());
    ctrlI();
    EXPECT_TRUE(info->IsWindowVisible());

    // Next goes 2, 3 and round to 1, the counter and the pane following.
    const int expected[] = { 1, 2, 0 };
    for (int index : expected) {
        m_driver.SendKey(VK_RIGHT);
        ASSERT_TRUE(m_driver.PumpUntil([&] { return Shows(window, index); })) << index;
        m_driver.PumpUntilIdle();
        EXPECT_EQ(tools->CounterText(1), std::u16string(1, static_cast<char16_t>(u'1' + index)));
    }
    EXPECT_EQ(info->Title(), u"1 세로 사진.jpg");
    Shot("imageview-program-round.png");
}

// The photo window's bar: the titles of its buttons (back to the list, slideshow) stand out from
// the light bar in dark ink; they were white, and could not be seen.
TEST_F(KelvoViewerImageViewTest, TheBarsButtonTitlesCanBeRead)
{
    const fs::path folder = tempDir() / "버튼";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "1 red.jpg", 400, 300, 220, 40, 40));
    ASSERT_TRUE(m_driver.StartOn(folder));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    m_driver.SendKey(VK_HOME);
    m_driver.SendKey(VK_RETURN);
    ASSERT_EQ(view->GetCurrentWndType(), kWndImageView);
    auto* window = dynamic_cast<CImageViewWnd*>(view->GetViewerWnd(kWndImageView, 0));
    ASSERT_TRUE(window);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return Shows(window, 0); }));
    m_driver.PumpUntilIdle();
    CImageViewToolbar* bar = window->GetToolbar();
    ASSERT_TRUE(bar && bar->IsWindowVisible());
    for (int id : { 349, 347 }) {
        SCOPED_TRACE(id);
        CImageButton* button = bar->Button(id);
        ASSERT_TRUE(button && button->IsWindowVisible());
        RECT r {};
        ::GetWindowRect(button->m_hWnd, &r);
        POINT at { r.left, r.top };
        ::ScreenToClient(m_driver.FrameHwnd(), &at);
        // Right of the button's picture, where its title goes.
        int ink = 0;
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 24; x < r.right - r.left; ++x) {
                const uint32_t p = m_driver.Pixel(at.x + x, at.y + y);
                ink += ((p >> 16) & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110 && (p & 0xFF) < 110;
            }
        EXPECT_GT(ink, 20) << "no title to read";
    }
}

} // namespace

} // namespace viewer
