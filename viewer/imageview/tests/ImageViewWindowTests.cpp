// The image view window on the null display: a photo turned by its EXIF orientation is
// opened, zoomed and panned, then shown full screen and back, and the window surfaces are
// checked pixel by pixel.

#include "BitmapFiles.h"
#include "content/bitmap/IZPBitmap.h"
#include "content/folders/CZPFolder.h"
#include "userdropfiles.h"
#include "app/CViewerApplication.h"
#include "app/ViewerStartup.h"
#include "cache/CZPCacheManager.h"
#include "imageview/ImageViewModule.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/page/CZPVFullScreenImagePageView.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/window/CFullScreenImageViewWnd.h"
#include "imageview/window/CImageViewWnd.h"
#include "files/CZPFileMonitorObserver.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "model/CViewerModel.h"
#include "tests/ViewerTestSupport.h"
#include "userscreen.h"
#include "usertest_paint.h"
#include "view/CViewerView.h"
#include "view/IMainFrame.h"
#include "view/ViewerWindowTypes.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace bitmap_test;

namespace {

constexpr COLORREF kBackground = 0x26201E;

// The main frame: a plain top-level window of the frame's size.
class TestFrame : public IMainFrame {
public:
    ~TestFrame() override
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }
    HWND CreateFrame(LPCWSTR) override
    {
        m_hwnd = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000, 729, nullptr, nullptr, nullptr, nullptr);
        return m_hwnd;
    }
    HWND GetHwnd() const override { return m_hwnd; }
    void SetCurrentWindow(CViewerWndBase*) override { }
    void SetTitle(LPCWSTR, const int*) override { }
    void Layout() override { }
    void SetThumbMaximize(int) override { }
    void EnterThumbMaximizeLayout() override { }
    void LeaveThumbMaximizeLayout() override { }
    void PostAutoLogin() override { }
    void ApplySettingsAndOpenStartContent() override { }
    void RestorePlacement() override { }
    void OpenImportedFolder(const std::u16string&) override { }

private:
    HWND m_hwnd { nullptr };
};

// Stored left half red, right half green: turned by orientation 6 the red half is on top.
LTBITMAP Halves(int32_t w, int32_t h)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, 24, ORDER_BGR, nullptr, TOP_LEFT);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * 3;
            const COLORREF c = x < w / 2 ? kRed : kGreen;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return b;
}

COLORREF Colour(uint32_t argb)
{
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

class ImageViewWindowTest : public viewertest::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LoadFormatSettings();
        std::filesystem::create_directories(tempDir() / "photos");
        m_turned = tempDir() / "photos" / "a_turned.jpg";
        LTBITMAP halves = Halves(800, 600);
        ASSERT_TRUE(Write(m_turned, halves, FILE_JPEG, 24));
        LtFreeBitmap(&halves);
        ASSERT_EQ(LtWriteFileOrientation(U16(m_turned).c_str(), 6), LT_SUCCESS);
        LTBITMAP small = Halves(120, 90);
        ASSERT_TRUE(Write(tempDir() / "photos" / "b_small.png", small, FILE_PNG, 24, 6));
        LtFreeBitmap(&small);

        SetMainFrameFactory([](CViewerView&) { return std::make_unique<TestFrame>(); });
        SetViewerWndFactory([](int type, CViewerView& view) -> std::unique_ptr<CViewerWndBase> {
            if (type == kWndImageView)
                return CreateImageViewWindow(view);
            if (type == kWndFullScreen)
                return CreateFullScreenWindow(view);
            return nullptr;
        });
        // The toolbar's pictures come from the program's asset package.
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(win32::FromUtf8(GLIMMORA_PACKAGE_DIR "/GlimmoraApp.zip")));
        m_app = CViewerApplication::GetInstance();
        ASSERT_EQ(m_app->Initialize(), 1);
        m_view = m_app->GetViewerView();
    }
    void TearDown() override
    {
        m_app->Terminate();
        CViewerApplication::DestroyInstance();
        XamlUi::ZipManager::ReleaseInstance();
        SetMainFrameFactory(nullptr);
        SetViewerWndFactory(nullptr);
        ViewerTest::TearDown();
    }

    // Runs the window messages until the page's main layer holds a photo of the index.
    bool WaitForPhoto(CZPVPageView& page, int index)
    {
        CZPCacheManager& cache = m_app->GetViewerModel()->GetCacheManager();
        for (int round = 0; round < 200; ++round) {
            cache.WaitUntilIdle(10000);
            MSG message {};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            CZPVImageObj* image = page.MainLayer() ? page.MainLayer()->GetImageObject() : nullptr;
            if (image && image->HasPhoto() && image->GetIndex() == index) {
                user::test::PaintPending();
                return true;
            }
        }
        return false;
    }

    void Flush()
    {
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        user::test::PaintPending();
    }

    // The pixel the page view shows at a point of its client area.
    static COLORREF PagePixel(CZPVPageView& page, int x, int y) { return Colour(user::test::SurfacePixel(page.m_hWnd, x, y)); }

    void Screenshot(HWND window, const char* name)
    {
        const char* dir = std::getenv("IMAGEVIEW_SCREENSHOT_DIR");
        const std::string path = dir ? std::string(dir) + "/" + name : (tempDir() / name).string();
        EXPECT_TRUE(user::WriteWindowPng(window, path));
    }

    std::filesystem::path m_turned;
    CViewerApplication* m_app { nullptr };
    CViewerView* m_view { nullptr };
};

TEST_F(ImageViewWindowTest, TurnedPhotoIsFittedZoomedPannedAndShownFullScreen)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    ASSERT_TRUE(window && window->m_hWnd);
    CZPVImagePageView& page = *window->GetPageView();
    RECT client {};
    GetClientRect(page.m_hWnd, &client);
    ASSERT_EQ(client.right, 998);
    ASSERT_EQ(client.bottom, 608);

    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    CZPVImageObj* image = page.MainLayer()->GetImageObject();
    // Shown upright: 600 × 800 as the file's orientation says, decoded no larger than the view.
    EXPECT_EQ(image->PhotoWidth(), 600);
    EXPECT_EQ(image->PhotoHeight(), 800);
    EXPECT_LE(image->GetBitmap()->GetHeight(), 608);
    EXPECT_TRUE(image->IsReduced());
    // Fitted into 998 × 608 at 0.76: (271, 0, 727, 608).
    const RECT fitted = page.MainLayer()->GetImageRect();
    EXPECT_EQ(fitted.left, 271);
    EXPECT_EQ(fitted.top, 0);
    EXPECT_EQ(fitted.right, 727);
    EXPECT_EQ(fitted.bottom, 608);
    EXPECT_EQ(page.GetZoomPercent(), 76);
    Screenshot(window->GetParent(), "imageview-fitted.png");
    EXPECT_TRUE(Near(PagePixel(page, 499, 100), kRed));
    EXPECT_TRUE(Near(PagePixel(page, 499, 500), kGreen));
    EXPECT_TRUE(Near(PagePixel(page, 100, 300), kBackground, 2));
    EXPECT_TRUE(Near(PagePixel(page, 270, 300), kBackground, 2));
    EXPECT_TRUE(Near(PagePixel(page, 272, 300), kRed));

    // 200 %: centred, and now decoded at full resolution.
    EXPECT_EQ(page.SetZoomPercent(200), 200);
    Flush();
    EXPECT_FALSE(image->IsReduced());
    EXPECT_EQ(image->GetBitmap()->GetWidth(), 600);
    const RECT zoomed = page.MainLayer()->GetImageRect();
    EXPECT_EQ(zoomed.left, -101);
    EXPECT_EQ(zoomed.top, -496);
    EXPECT_EQ(zoomed.bottom - zoomed.top, 1600);
    Screenshot(window->GetParent(), "imageview-zoomed.png");
    EXPECT_TRUE(Near(PagePixel(page, 2, 300), kRed));   // no background left at the sides
    EXPECT_TRUE(Near(PagePixel(page, 499, 290), kRed)); // the halves meet at y = 304
    EXPECT_TRUE(Near(PagePixel(page, 499, 320), kGreen));

    // Zoom is clamped to 10 to 400 %.
    EXPECT_EQ(page.SetZoomPercent(1000), 400);
    EXPECT_EQ(page.ZoomIn(), 400);
    EXPECT_EQ(page.SetZoomPercent(200), 200);
    EXPECT_EQ(page.ZoomOut(), 190);
    EXPECT_EQ(page.SetZoomPercent(200), 200);
    Flush();

    // Pan with the mouse: the photo follows a drag down by 200 pixels.
    const HWND pageWindow = page.m_hWnd;
    SendMessageW(pageWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 300));
    SendMessageW(pageWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 400));
    SendMessageW(pageWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 500));
    SendMessageW(pageWindow, WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
    Flush();
    EXPECT_EQ(page.MainLayer()->GetImageRect().top, -296);
    EXPECT_TRUE(Near(PagePixel(page, 499, 450), kRed));
    EXPECT_TRUE(Near(PagePixel(page, 499, 520), kGreen));
    Screenshot(window->GetParent(), "imageview-panned.png");
    // A drag far past the top edge stops with the photo's top on the view's top.
    SendMessageW(pageWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 10));
    SendMessageW(pageWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 600));
    SendMessageW(pageWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 607));
    SendMessageW(pageWindow, WM_LBUTTONUP, 0, MAKELPARAM(500, 607));
    Flush();
    EXPECT_EQ(page.MainLayer()->GetImageRect().top, 0);
    EXPECT_TRUE(Near(PagePixel(page, 499, 600), kRed));

    // Full screen shows the same photo; back again, the docked page still has it.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd);
    CZPVFullScreenImagePageView& fullPage = *full->GetPageView();
    fullPage.SetFolder(page.GetFirstFolder(), 0);
    fullPage.ShowContent(page.GetSelectedIndex(), 1, 1);
    ASSERT_TRUE(WaitForPhoto(fullPage, 0));
    RECT fullClient {};
    GetClientRect(fullPage.m_hWnd, &fullClient);
    Screenshot(full->m_hWnd, "fullscreen.png");
    const int cx = fullClient.right / 2;
    EXPECT_TRUE(Near(PagePixel(fullPage, cx, fullClient.bottom / 4), kRed));
    EXPECT_TRUE(Near(PagePixel(fullPage, cx, fullClient.bottom * 3 / 4), kGreen));
    EXPECT_TRUE(Near(PagePixel(fullPage, 2, fullClient.bottom / 2), kBackground, 2));

    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    Flush();
    EXPECT_TRUE(image->HasPhoto());
    EXPECT_EQ(page.GetSelectedIndex(), 0);
}

TEST_F(ImageViewWindowTest, NextPhotoAndDroppedFiles)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));

    // The next photo is smaller than the view: shown at its own size, centred.
    page.ShowNext(1);
    ASSERT_TRUE(WaitForPhoto(page, 1));
    const RECT small = page.MainLayer()->GetImageRect();
    EXPECT_EQ(small.right - small.left, 120);
    EXPECT_EQ(small.left, (998 - 120) / 2);
    // And wraps to the first again.
    page.ShowNext(1);
    ASSERT_TRUE(WaitForPhoto(page, 0));

    // Files dropped from another program: a text file first, then the small photo.
    const auto text = Make("photos/notes.txt", "hello");
    const auto photo = tempDir() / "photos" / "b_small.png";
    POINT screen { 500, 300 };
    ClientToScreen(page.m_hWnd, &screen);
    const HWND frame = m_view->GetMainFrameHwnd();
    ASSERT_TRUE(user::DeliverDroppedFiles(frame, screen, { W(text), W(photo) }));
    Flush();
    CZPFolder* folder = page.GetFirstFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(page.GetSelectedIndex(), folder->IndexOfName(u"b_small.png"));
    // Nothing openable: refused, the photo stays.
    const int before = page.GetSelectedIndex();
    EXPECT_FALSE(user::DeliverDroppedFiles(frame, screen, { W(text) }) && page.GetSelectedIndex() != before);
    EXPECT_EQ(page.GetSelectedIndex(), before);
}

} // namespace

namespace {

TEST_F(ImageViewWindowTest, ShownPhotoFollowsRenamesAndDeletionsMadeOutside)
{
    LTBITMAP small = Halves(60, 40);
    ASSERT_TRUE(Write(tempDir() / "photos" / "c_small.png", small, FILE_PNG, 24, 6));
    LtFreeBitmap(&small);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    const auto b = tempDir() / "photos" / "b_small.png";
    ASSERT_TRUE(page.OpenPath(W(b)));
    ASSERT_TRUE(WaitForPhoto(page, 1));

    // Renamed in another program: the photo stays, under its new path.
    const auto renamed = tempDir() / "photos" / "b_renamed.png";
    std::filesystem::rename(b, renamed);
    CZPFileMonitorObserver::Instance().Raise(FileEvent::FileRename, W(renamed), W(b));
    Flush();
    CZPVImageObj* image = page.MainLayer()->GetImageObject();
    EXPECT_TRUE(CZPFileChangeImageEvent::SamePath(image->GetFilePath(), W(renamed)));
    EXPECT_TRUE(image->HasPhoto());

    // A change in another folder changes nothing.
    CZPFileMonitorObserver::Instance().Raise(FileEvent::FileDelete, W(tempDir() / "elsewhere" / "b_renamed.png"));
    Flush();
    EXPECT_TRUE(CZPFileChangeImageEvent::SamePath(image->GetFilePath(), W(renamed)));

    // Deleted: the photo that followed it is shown.
    std::filesystem::remove(renamed);
    CZPFileMonitorObserver::Instance().Raise(FileEvent::FileDelete, W(renamed));
    CZPFolder* folder = page.GetFirstFolder();
    ASSERT_TRUE(folder);
    const int next = folder->IndexOfName(u"c_small.png");
    ASSERT_GE(next, 0);
    ASSERT_TRUE(WaitForPhoto(page, next));
    EXPECT_TRUE(CZPFileChangeImageEvent::SamePath(page.MainLayer()->GetImageObject()->GetFilePath(), W(tempDir() / "photos" / "c_small.png")));
}

} // namespace

namespace {

TEST_F(ImageViewWindowTest, TwoPhotosSideBySide)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(W(m_turned)));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    page.SetMode(1);
    CZPVImageObj* right = nullptr;
    for (int round = 0; round < 200 && !(right && right->HasPhoto()); ++round) {
        m_app->GetViewerModel()->GetCacheManager().WaitUntilIdle(10000);
        Flush();
        right = page.SecondLayer()->GetImageObject();
    }
    ASSERT_TRUE(right && right->HasPhoto());
    EXPECT_EQ(page.GetRightIndex(), 1);
    RECT left {}, second {};
    page.MainLayer()->GetRect(&left);
    page.SecondLayer()->GetRect(&second);
    EXPECT_EQ(left.right, 499);
    EXPECT_EQ(second.left, 499);
    EXPECT_EQ(second.right, 998);
    Flush();
    Screenshot(window->GetParent(), "imageview-two.png");
    // The turned photo fitted into the left half, the small one at its size in the right half.
    EXPECT_TRUE(Near(PagePixel(page, 249, 100), kRed));
    EXPECT_TRUE(Near(PagePixel(page, 249, 500), kGreen));
    const RECT small = page.SecondLayer()->GetImageRect();
    EXPECT_EQ(small.right - small.left, 120);
    EXPECT_TRUE(Near(PagePixel(page, 499 + small.left + 10, small.top + 45), kRed));
    EXPECT_TRUE(Near(PagePixel(page, 499 + small.left + 100, small.top + 45), kGreen));
    EXPECT_TRUE(Near(PagePixel(page, 499 + 5, 300), kBackground, 2));
    // Back to one photo.
    page.SetMode(0);
    Flush();
    EXPECT_EQ(page.GetRightIndex(), -1);
    EXPECT_TRUE(Near(PagePixel(page, 499, 100), kRed));
}

} // namespace
