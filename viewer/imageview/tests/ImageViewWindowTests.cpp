// The image view window on the null display: a photo turned by its EXIF orientation is
// opened, zoomed and panned, then shown full screen and back, and the window surfaces are
// checked pixel by pixel.

#include "BitmapFiles.h"
#include "ZipWriter.h"
#include "content/bitmap/IZPBitmap.h"
#include "content/folders/CZPFolder.h"
#include "userdropfiles.h"
#include "core/app/CViewerApplication.h"
#include "core/app/ViewerStartup.h"
#include "suitelists/CZPCacheManager.h"
#include "common/settings/CZPRegData.h"
#include "imageview/ImageViewModule.h"
#include "imageview/info/CItemInfoView.h"
#include "imageview/toolbars/CImageViewToolbar.h"
#include "imageview/layers/CFullScreenAlertLayer.h"
#include "imageview/layers/CVirtualImageViewLayer.h"
#include "imageview/overlay/CZPSelectToolbar.h"
#include "imageview/minimap/CZPBitmapMiniMap.h"
#include "imageview/overlay/CZPBitmapButton.h"
#include "imageview/page/ZoomSteps.h"
#include "imageview/fit/CZPVPhotoCalcRect.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/tools/ToolCursors.h"
#include "core/commands/ViewerCommandIds.h"
#include "common/controls/ICommandHandler.h"
#include "common/controls/CZPControlBase.h"
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "imageview/layers/CVirtualViewLayer.h"
#include "imageview/layers/CloudPhotoSource.h"
#include "imageview/page/CZPVFullScreenImagePageView.h"
#include "imageview/page/CZPVImageObj.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/page/RecentPhotoSink.h"
#include "imageview/window/CFullScreenImageViewWnd.h"
#include "imageview/window/CImageViewWnd.h"
#include "imageview/window/PhotoWindowCommands.h"
#include "core/app/UiTextTable.h"
#include "core/files/CZPFileMonitorObserver.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "core/model/CViewerModel.h"
#include "tests/ViewerTestSupport.h"
#include "userscreen.h"
#include "usertest.h"
#include "ltfil.h"
#include "thumbs/lists/CTifThumbList.h"
#include "thumbs/strip/CTifThumbWnd.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/CThumbShadowDrawer.h"
#include "usertest_paint.h"
#include "core/view/CViewerView.h"
#include "core/view/IMainFrame.h"
#include "core/view/ViewerWindowTypes.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <vector>
#include <unistd.h>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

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
        m_hwnd = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1000, 729, nullptr,
            nullptr, nullptr, nullptr);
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

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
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
        ASSERT_TRUE(
            XamlUi::ZipManager::GetInstance()->OpenPackage(win32::FromUtf8(GLIMMORA_PACKAGE_DIR "/GlimmoraApp.zip")));
        m_app = CViewerApplication::GetInstance();
        ASSERT_EQ(m_app->Initialize(), 1);
        m_view = m_app->GetViewerView();
    }
    void TearDown() override
    {
        m_app->Terminate();
        CViewerApplication::DestroyInstance();
        // The strip's cells keep the package's pictures; the package closes here.
        CThumbShadowDrawer::GetInstance().Unload();
        CThumbImageCache::GetInstance().Unload();
        XamlUi::ZipManager::ReleaseInstance();
        SetMainFrameFactory(nullptr);
        SetViewerWndFactory(nullptr);
        ViewerTest::TearDown();
    }

    // Runs the window messages and the loader's work until `done` holds (false if it never does).
    template <typename Done> bool WaitUntil(const Done& done)
    {
        CZPCacheManager& cache = m_app->GetViewerModel()->GetCacheManager();
        for (int round = 0; round < 200; ++round) {
            cache.WaitUntilIdle(10000);
            MSG message {};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (done()) {
                user::test::PaintPending();
                return true;
            }
        }
        return false;
    }

    // Until the page's main layer holds a photo of the index.
    bool WaitForPhoto(CZPVPageView& page, int index)
    {
        return WaitUntil([&] {
            CZPVImageObj* image = page.MainLayer() ? page.MainLayer()->GetImageObject() : nullptr;
            return image && image->HasPhoto() && image->GetIndex() == index;
        });
    }

    // The turned photo shown in the docked image view: its page, and its main layer with the
    // tools (null when the photo did not come).
    struct Shown {
        CZPVImagePageView* page { nullptr };
        CVirtualImageViewLayer* layer { nullptr };
    };
    Shown ShowTurnedPhoto()
    {
        Shown shown;
        if (m_view->ShowViewerWnd(kWndImageView, 1, 0) != 1)
            return shown;
        shown.page = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0))->GetPageView();
        if (!shown.page->OpenPath(W(m_turned)) || !WaitForPhoto(*shown.page, 0))
            return shown;
        auto* layer = dynamic_cast<CVirtualImageViewLayer*>(shown.page->MainLayer());
        shown.layer = layer && layer->GetToolManager() ? layer : nullptr;
        return shown;
    }

    // Until the page's main layer shows the photo of that file.
    bool WaitForPhotoOf(CZPVPageView& page, const std::filesystem::path& file)
    {
        return WaitUntil([&] {
            CZPVImageObj* image = page.MainLayer() ? page.MainLayer()->GetImageObject() : nullptr;
            return image && image->HasPhoto() && CZPFileChangeImageEvent::SamePath(image->GetFilePath(), W(file));
        });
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
    static COLORREF PagePixel(CZPVPageView& page, int x, int y)
    {
        return Colour(user::test::SurfacePixel(page.m_hWnd, x, y));
    }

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
    // Drawn again at full resolution: the photo is not decoded anew.
    const auto* decoded = image->GetBitmap().get();
    InvalidateRect(page.m_hWnd, nullptr, FALSE);
    Flush();
    EXPECT_EQ(image->GetBitmap().get(), decoded);
    const RECT zoomed = page.MainLayer()->GetImageRect();
    EXPECT_EQ(zoomed.left, -101);
    EXPECT_EQ(zoomed.top, -496);
    EXPECT_EQ(zoomed.bottom - zoomed.top, 1600);
    Screenshot(window->GetParent(), "imageview-zoomed.png");
    EXPECT_TRUE(Near(PagePixel(page, 2, 300), kRed)); // no background left at the sides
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

    // Renamed in another program: the photo stays, under its new path. The folder's own watch
    // sees the rename too, and the loader may reload the photo: wait for both to settle.
    const auto renamed = tempDir() / "photos" / "b_renamed.png";
    std::filesystem::rename(b, renamed);
    CZPFileMonitorObserver::Instance().Raise(FileEvent::FileRename, W(renamed), W(b));
    EXPECT_TRUE(WaitForPhotoOf(page, renamed));

    // A change in another folder changes nothing.
    CZPFileMonitorObserver::Instance().Raise(FileEvent::FileDelete, W(tempDir() / "elsewhere" / "b_renamed.png"));
    Flush();
    EXPECT_TRUE(WaitForPhotoOf(page, renamed));

    // Deleted: the photo that followed it is shown.
    std::filesystem::remove(renamed);
    CZPFileMonitorObserver::Instance().Raise(FileEvent::FileDelete, W(renamed));
    CZPFolder* folder = page.GetFirstFolder();
    ASSERT_TRUE(folder);
    const int next = folder->IndexOfName(u"c_small.png");
    ASSERT_GE(next, 0);
    EXPECT_TRUE(WaitForPhotoOf(page, tempDir() / "photos" / "c_small.png"));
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
    // The frame asks for the pointer's hit with the page's point: over the right photo the right
    // layer answers, over the left half it does not; the left layer answers for its own photo.
    const int midX = 499 + (small.left + small.right) / 2;
    const int midY = (small.top + small.bottom) / 2;
    EXPECT_NE(page.SecondLayer()->HitTest(midX, midY), 0);
    EXPECT_EQ(page.SecondLayer()->HitTest(249, midY), 0);
    EXPECT_EQ(page.SecondLayer()->HitTest(499 + 5, 300), 0) << "beside the small photo";
    EXPECT_NE(page.MainLayer()->HitTest(249, 300), 0);
    EXPECT_EQ(page.MainLayer()->HitTest(midX, midY), 0);
    // Back to one photo.
    page.SetMode(0);
    Flush();
    EXPECT_EQ(page.GetRightIndex(), -1);
    EXPECT_TRUE(Near(PagePixel(page, 499, 100), kRed));
}

namespace {

// The ids of the commands sent to the control.
class SentCommands : public ICommandHandler {
public:
    BOOL Handle(int id, const CommandArgs&) override
    {
        ids.push_back(id);
        return FALSE;
    }
    std::vector<int> ids;
};

} // namespace

// A double click on the photo goes back to the list: from the image view by the list command,
// from full screen straight to the list, not to the image view.
TEST_F(ImageViewWindowTest, ADoubleClickOnThePhotoGoesBackToTheList)
{
    Shown shown = ShowTurnedPhoto();
    ASSERT_TRUE(shown.layer);
    SentCommands sent;
    m_app->GetViewerControl()->GetCommandCenter().AddHandler(&sent);
    SendMessageW(shown.page->m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(500, 300));
    Flush();
    EXPECT_EQ(sent.ids, std::vector<int> { kListView });

    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd);
    CZPVFullScreenImagePageView& fullPage = *full->GetPageView();
    fullPage.SetFolder(shown.page->GetFirstFolder(), 0);
    fullPage.ShowContent(0, 1, 1);
    ASSERT_TRUE(WaitForPhoto(fullPage, 0));
    RECT client {};
    GetClientRect(fullPage.m_hWnd, &client);
    sent.ids.clear();
    SendMessageW(fullPage.m_hWnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(client.right / 2, client.bottom / 2));
    Flush();
    EXPECT_EQ(sent.ids, std::vector<int> { kCloseFullScreenShowListView });
}

namespace {

// The values of command 86 (read-only file) sent to the control.
class ReadOnlyReports : public ICommandHandler {
public:
    BOOL Handle(int id, const CommandArgs& args) override
    {
        if (id == kReadOnlyFile)
            values.push_back(args.Get<int>(0, -1));
        return FALSE;
    }
    std::vector<int> values;
    // Told at least once, and only the one value (a photo may be handed over more than once).
    bool OnlyTold(int value) const
    {
        return !values.empty() && std::all_of(values.begin(), values.end(), [&](int v) { return v == value; });
    }
};

} // namespace

// Each photo that arrives tells the control whether its file is read-only, from the docked page
// as from the full screen.
TEST_F(ImageViewWindowTest, AnArrivingPhotoTellsTheControlWhetherItsFileIsReadOnly)
{
    const std::filesystem::path locked = tempDir() / "photos" / "c_locked.png";
    LTBITMAP small = Halves(60, 40);
    ASSERT_TRUE(Write(locked, small, FILE_PNG, 24, 6));
    LtFreeBitmap(&small);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read
            | std::filesystem::perms::others_read);

    ReadOnlyReports reports;
    m_app->GetViewerControl()->GetCommandCenter().AddHandler(&reports);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    CZPVImagePageView& page = *static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0))->GetPageView();
    ASSERT_TRUE(page.OpenPath(W(m_turned)));
    ASSERT_TRUE(WaitForPhotoOf(page, m_turned));
    EXPECT_TRUE(reports.OnlyTold(0)) << testing::PrintToString(reports.values);
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetContentReadOnly(), 0);

    reports.values.clear();
    ASSERT_TRUE(page.OpenPath(W(locked)));
    ASSERT_TRUE(WaitForPhotoOf(page, locked));
    EXPECT_TRUE(reports.OnlyTold(1)) << testing::PrintToString(reports.values);
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetContentReadOnly(), 1);

    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd);
    CZPVFullScreenImagePageView& fullPage = *full->GetPageView();
    reports.values.clear();
    fullPage.SetFolder(page.GetFirstFolder(), 0);
    fullPage.ShowContent(0, 1, 1);
    ASSERT_TRUE(WaitForPhotoOf(fullPage, m_turned));
    EXPECT_TRUE(reports.OnlyTold(0)) << testing::PrintToString(reports.values);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

namespace {

// The file names the page views queue in the recent list, in order.
struct RecordedRecent {
    RecordedRecent()
    {
        SetRecentPhotoSink({
            [this](const std::u16string& path) {
                const size_t cut = path.find_last_of(u"/\\");
                names.push_back(win32::ToUtf8(cut == std::u16string::npos ? path : path.substr(cut + 1)));
            },
            [this](const std::u16string& path) { return !mirrored.empty() && path.find(mirrored) != std::u16string::npos; },
        });
    }
    ~RecordedRecent() { SetRecentPhotoSink({}); }
    std::vector<std::string> names;
    std::u16string mirrored; // a path containing it lies in the cloud drive's mirror
};

} // namespace

// The photo looked at goes into the recent list: the selected one of two, in the full screen as in
// the docked page, never a photo of the cloud drive's mirror.
TEST_F(ImageViewWindowTest, TheSelectedPhotoGoesIntoTheRecentList)
{
    RecordedRecent recent;
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    CZPVImagePageView& page = *static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0))->GetPageView();
    ASSERT_TRUE(page.OpenPath(W(m_turned)));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    ASSERT_FALSE(recent.names.empty());
    EXPECT_EQ(recent.names.back(), "a_turned.jpg");

    recent.names.clear();
    page.ShowNext(1);
    ASSERT_TRUE(WaitForPhoto(page, 1));
    ASSERT_FALSE(recent.names.empty());
    EXPECT_EQ(recent.names.back(), "b_small.png");
    for (const std::string& name : recent.names)
        EXPECT_EQ(name, "b_small.png") << "only the photo shown";

    // Two photos: the selected one is recorded; a click on the right photo selects it.
    page.ShowFirst();
    ASSERT_TRUE(WaitForPhoto(page, 0));
    page.SetMode(1);
    ASSERT_TRUE(WaitUntil([&] {
        CZPVImageObj* right = page.SecondLayer()->GetImageObject();
        return right && right->HasPhoto();
    }));
    recent.names.clear();
    RECT second {};
    page.SecondLayer()->GetRect(&second);
    const LPARAM onRight = MAKELPARAM((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    SendMessageW(page.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, onRight);
    SendMessageW(page.m_hWnd, WM_LBUTTONUP, 0, onRight);
    Flush();
    ASSERT_EQ(page.GetSelectedIndex(), 1);
    ASSERT_FALSE(recent.names.empty());
    EXPECT_EQ(recent.names.back(), "b_small.png");
    for (const std::string& name : recent.names)
        EXPECT_NE(name, "a_turned.jpg") << "the left photo is not the one looked at";
    // Decoded anew, the selected right photo is recorded when its pixels come, the left one not.
    CZPCacheManager& cache = m_app->GetViewerModel()->GetCacheManager();
    cache.ClearBitmaps();
    cache.ClearQueueDoneFlags(CZPCacheManager::kQueueBitmaps);
    recent.names.clear();
    page.ShowContent(page.GetLeftIndex(), 1, 1);
    ASSERT_TRUE(WaitUntil([&] {
        CZPVImageObj* left = page.MainLayer()->GetImageObject();
        CZPVImageObj* right = page.SecondLayer()->GetImageObject();
        return left && left->HasPhoto() && right && right->HasPhoto();
    }));
    ASSERT_EQ(page.GetSelectedIndex(), 1);
    EXPECT_EQ(recent.names, std::vector<std::string> { "b_small.png" });
    page.SetMode(0);
    Flush();

    // The full screen records as the docked page does.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd);
    CZPVFullScreenImagePageView& fullPage = *full->GetPageView();
    recent.names.clear();
    fullPage.SetFolder(page.GetFirstFolder(), 0);
    fullPage.ShowContent(0, 1, 1);
    ASSERT_TRUE(WaitForPhotoOf(fullPage, m_turned));
    ASSERT_FALSE(recent.names.empty());
    EXPECT_EQ(recent.names.back(), "a_turned.jpg");

    // A photo of the drive's mirror is looked at without being recorded.
    recent.mirrored = u"b_small";
    recent.names.clear();
    fullPage.ShowNext(1);
    ASSERT_TRUE(WaitForPhoto(fullPage, 1));
    fullPage.SelectLayer(fullPage.MainLayer(), 1);
    EXPECT_TRUE(recent.names.empty());
}

TEST_F(ImageViewWindowTest, SelectToolbarSitsBesideAFinishedSelection)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    CZPSelectToolbar* bar = page.GetSelectToolbar();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->IsVisible());
    RECT r {};
    bar->GetRect(&r);
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // The body holds both buttons whole: neither is cut at the bar's right or bottom edge.
    for (CZPBitmapButton* button : { bar->SaveButton(), bar->CopyButton() }) {
        ASSERT_TRUE(button);
        RECT b {};
        button->GetRect(&b);
        EXPECT_GT(b.right - b.left, 0);
        EXPECT_LE(b.right, w);
        EXPECT_LE(b.bottom, h);
    }

    // Page client 998 × 608. Each row: selection, then the bar's top-left corner.
    struct Case {
        RECT selection;
        POINT at;
    };
    const Case cases[] = {
        { { 100, 100, 300, 200 }, { 300 - w, 201 } }, // room below: right-aligned under it
        { { 100, 100, 300, 606 - h }, { 300 - w, 607 - h } }, // bottom + 1 + h = 607: still room
        { { 100, 100, 300, 607 - h }, { 300, 607 - 2 * h } }, // bottom + 1 + h = 608: beside, to the right
        { { 700, 500, 997 - w, 600 }, { 997 - w, 600 - h } }, // right + w = 997: still right of it
        { { 700, 500, 998 - w, 600 }, { 700 - w, 600 - h } }, // right + w = 998: left of it
        { { 700, 500, 1200, 900 }, { 700 - w, 608 - h } }, // clipped to the page first
    };
    for (const Case& c : cases) {
        page.PlaceSelectToolbar(true, c.selection);
        bar->GetRect(&r);
        EXPECT_EQ(r.left, c.at.x) << c.selection.right << "," << c.selection.bottom;
        EXPECT_EQ(r.top, c.at.y) << c.selection.right << "," << c.selection.bottom;
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_EQ(bar->GetOpacity(), CZPVImagePageView::kSelectToolbarOpacity);
    }
    page.PlaceSelectToolbar(false, {});
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(bar->GetOpacity(), 0);

    // A selection made with the select tool brings the bar when the layer draws it.
    auto* layer = dynamic_cast<CVirtualImageViewLayer*>(page.MainLayer());
    ASSERT_TRUE(layer && layer->GetToolManager());
    layer->GetToolManager()->SetSelection({ 100, 100, 400, 300 });
    page.Repaint(nullptr, 1);
    Flush();
    EXPECT_TRUE(bar->IsVisible());
    bar->GetRect(&r);
    const COLORREF under = PagePixel(page, r.left + w / 2, r.top + h / 2);
    Screenshot(window->GetParent(), "imageview-selection.png");
    EXPECT_FALSE(Near(under, kBackground, 2));
    layer->GetToolManager()->SelectNone(layer);
    page.Repaint(nullptr, 1);
    Flush();
    EXPECT_FALSE(bar->IsVisible());
}

TEST_F(ImageViewWindowTest, ASelectionStaysOnThePhotoAndShowsItsSizeInItsCorner)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    auto* layer = dynamic_cast<CVirtualImageViewLayer*>(page.MainLayer());
    ASSERT_TRUE(layer && layer->GetToolManager());
    CZPVToolManager& tools = *layer->GetToolManager();
    ASSERT_EQ(tools.GetCurrentToolKind(), CZPVToolManager::kSelect);
    // 600 x 800 shown at 0.76 in (271, 0, 727, 608).
    ASSERT_TRUE(Same(layer->GetImageRect(), { 271, 0, 727, 608 }));

    // A band dragged past the photo's right and bottom edges stops at them.
    layer->OnLButtonDown(MK_LBUTTON, 400, 100);
    layer->OnMouseMove(MK_LBUTTON, 900, 700);
    layer->OnLButtonUp(0, 900, 700);
    EXPECT_TRUE(Same(tools.GetSelection(), { 169, 131, 600, 800 }));

    // A selection moved by its border past the right edge is put back against it.
    tools.SetSelection({ 100, 100, 300, 300 });
    layer->OnLButtonDown(MK_LBUTTON, 400, 77);
    layer->OnMouseMove(MK_LBUTTON, 990, 77);
    layer->OnLButtonUp(0, 990, 77);
    EXPECT_TRUE(Same(tools.GetSelection(), { 400, 100, 600, 300 }));

    // Its size label lies inside its bottom-right corner (view 575, 76, 727, 228): a pale box
    // laid over the red half see-through.
    tools.SelectNone(layer);
    page.Repaint(nullptr, 1);
    Flush();
    const COLORREF under = PagePixel(page, 721, 224);
    const COLORREF outside = PagePixel(page, 560, 224);
    tools.SetSelection({ 400, 100, 600, 300 });
    page.Repaint(nullptr, 1);
    Flush();
    Screenshot(window->GetParent(), "imageview-selection-label.png");
    auto blend = [](int label, int photo) { return (179 * label + 76 * photo) / 255; };
    const COLORREF label = PagePixel(page, 721, 224);
    EXPECT_NEAR(GetRValue(label), blend(243, GetRValue(under)), 3);
    EXPECT_NEAR(GetGValue(label), blend(241, GetGValue(under)), 3);
    EXPECT_NEAR(GetBValue(label), blend(186, GetBValue(under)), 3);
    // Its border, and the photo left of the selection untouched.
    const COLORREF border = PagePixel(page, 724, 224);
    EXPECT_NEAR(GetRValue(border), blend(27, GetRValue(under)), 3);
    EXPECT_NEAR(GetBValue(border), blend(34, GetBValue(under)), 3);
    EXPECT_EQ(PagePixel(page, 560, 224), outside);

    // The panning tool's hand closes while it holds the photo.
    tools.SetCurrentTool(CZPVToolManager::kPanning);
    CZPVTool* pan = tools.GetCurrentTool();
    EXPECT_EQ(pan->CursorFor(toolhit::kClient), toolcursor::OpenHand());
    // The pointer changes with the press and the release, before the mouse moves.
    SetCursor(nullptr);
    layer->OnLButtonDown(MK_LBUTTON, 300, 500);
    EXPECT_EQ(pan->CursorFor(toolhit::kClient), toolcursor::ClosedHand());
    EXPECT_EQ(GetCursor(), toolcursor::ClosedHand());
    layer->OnLButtonUp(0, 300, 500);
    EXPECT_EQ(pan->CursorFor(toolhit::kClient), toolcursor::OpenHand());
    EXPECT_EQ(GetCursor(), toolcursor::OpenHand());
    // A press on a selection's right edge shows the edge's arrows at once (view 575, 76, 727, 228).
    tools.SetCurrentTool(CZPVToolManager::kSelect);
    tools.SetSelection({ 400, 100, 600, 300 });
    SetCursor(nullptr);
    layer->OnLButtonDown(MK_LBUTTON, 727, 152);
    EXPECT_EQ(tools.GetCurrentTool()->GetDragMode(), dragmode::kRightEdge);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEWE));
    layer->OnLButtonUp(0, 727, 152);
    tools.SetCurrentTool(CZPVToolManager::kSelect);
    tools.SelectNone(layer);
}

// A photo that could not be read gives the tools nothing to select, pan or zoom to.
TEST_F(ImageViewWindowTest, ToolsLeaveAPhotoThatCouldNotBeReadAlone)
{
    const std::filesystem::path broken = tempDir() / "broken" / "unreadable.jpg";
    std::filesystem::create_directories(broken.parent_path());
    std::ofstream(broken, std::ios::binary) << "\xFF\xD8\xFF\xE0 this is not a photo";
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    CZPVImagePageView& page = *static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0))->GetPageView();
    ASSERT_TRUE(page.OpenPath(W(broken)));
    ASSERT_TRUE(WaitUntil([&] { return page.MainLayer() && page.MainLayer()->IsLoadFailed(); }));
    auto* layer = dynamic_cast<CVirtualImageViewLayer*>(page.MainLayer());
    ASSERT_TRUE(layer && layer->GetToolManager() && layer->GetImageObject());
    CZPVToolManager& tools = *layer->GetToolManager();
    CZPVImageObj& image = *layer->GetImageObject();
    ASSERT_FALSE(image.HasPhoto());

    for (int kind : { CZPVToolManager::kSelect, CZPVToolManager::kPanning }) {
        SCOPED_TRACE(kind);
        tools.SetCurrentTool(kind);
        CZPVTool* tool = tools.GetCurrentTool();
        EXPECT_EQ(tool->OnLButtonDown(layer, MK_LBUTTON, { 10, 10 }, { 10, 10 }), 0);
        EXPECT_FALSE(tool->IsDragging());
        EXPECT_EQ(page.GetCaptureLayer(), nullptr);
        EXPECT_EQ(image.IsPanning(), 0);
        EXPECT_EQ(image.IsSelecting(), 0);
        EXPECT_EQ(tool->OnMouseDrag(layer, MK_LBUTTON, { 200, 150 }, { 200, 150 }), 0);
        EXPECT_FALSE(tools.HasSelection());
        EXPECT_EQ(tool->OnLButtonUp(layer, 0, { 200, 150 }), 0);
    }
    // A selection left from before is not zoomed to.
    tools.SetCurrentTool(CZPVToolManager::kSelect);
    tools.SetSelection({ 10, 10, 60, 60 });
    const double scale = layer->GetScale();
    tools.GetCurrentTool()->ZoomToSelection(layer);
    EXPECT_EQ(layer->GetScale(), scale);
    EXPECT_TRUE(tools.HasSelection());
    // With no current tool a press and a release reach nothing.
    tools.SetCurrentTool(0);
    ASSERT_EQ(tools.GetCurrentTool(), nullptr);
    layer->OnLButtonDown(MK_LBUTTON, 10, 10);
    layer->OnLButtonUp(0, 10, 10);
    EXPECT_EQ(page.GetCaptureLayer(), nullptr);
    EXPECT_TRUE(tools.HasSelection());
}

TEST_F(ImageViewWindowTest, ZoomingToASelectionFillsTheLayerWithIt)
{
    const auto [shown, layer] = ShowTurnedPhoto();
    ASSERT_TRUE(layer);
    CZPVImagePageView& page = *shown;
    CZPVToolManager& tools = *layer->GetToolManager();
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    // The layer is 998 x 608; the photo 600 x 800.
    struct Case {
        const char* name;
        RECT selection;
        int percent;
        RECT image;
    } const cases[] = {
        // 200 x 304: the height limits (2.0); the 598 pixels left over are shared on both sides.
        { "height limits, centred across", { 200, 100, 400, 404 }, 200, { -101, -200, 1099, 1400 } },
        // Near the photo's right side the photo's edge stays on the layer's: no gap opens.
        { "near the right side", { 300, 100, 500, 404 }, 200, { -202, -200, 998, 1400 } },
        // The whole photo: 0.76, narrower than the layer, so it stays centred as when fitted.
        { "the whole photo", { 0, 0, 600, 800 }, 76, { 271, 0, 727, 608 } },
        // 50 x 50 would need 12.16: kept at 4.0 and centred both ways.
        { "beyond the largest zoom", { 200, 200, 250, 250 }, 400, { -401, -596, 1999, 2604 } },
        // Against the photo's corner: the photo's edge stays on the layer's.
        { "at the photo's corner", { 0, 0, 200, 304 }, 200, { 0, 0, 1200, 1600 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.SetZoom(fitkind::kZoom, 1.0, 0);
        tools.SetSelection(c.selection);
        const int x = (c.selection.left + c.selection.right) / 2;
        const int y = (c.selection.top + c.selection.bottom) / 2;
        const RECT inside = layer->PhotoToView(RECT { x, y, x, y });
        ASSERT_EQ(layer->HitTest(inside.left, inside.top), toolhit::kInside);
        layer->OnLButtonDown(MK_LBUTTON, inside.left, inside.top);
        layer->OnLButtonUp(0, inside.left, inside.top);
        EXPECT_EQ(page.GetZoomPercent(), c.percent);
        const RECT image = layer->GetImageRect();
        EXPECT_TRUE(Same(image, c.image))
            << image.left << "," << image.top << "," << image.right << "," << image.bottom;
        EXPECT_FALSE(tools.HasSelection());
        EXPECT_EQ(settings.GetZoomModeLeftPhoto(), -6);
        EXPECT_EQ(settings.GetZoomLeftPhoto(), c.percent);
    }
}

TEST_F(ImageViewWindowTest, AnEdgeGrabbedBesideItMovesByTheMouseAndTheFrameInvertsThePhoto)
{
    const auto [shown, layer] = ShowTurnedPhoto();
    ASSERT_TRUE(layer);
    CZPVImagePageView& page = *shown;
    CZPVToolManager& tools = *layer->GetToolManager();
    // 0.76 at (271, 0): photo (100, 100, 300, 300) is view (347, 76, 499, 228), its left
    // edge's middle (347, 152).
    tools.SetSelection({ 100, 100, 300, 300 });
    ASSERT_EQ(layer->HitTest(352, 152), toolhit::kLeft);
    layer->OnLButtonDown(MK_LBUTTON, 352, 152);
    EXPECT_EQ(tools.GetCurrentTool()->GetDragMode(), dragmode::kLeftEdge);
    const POINT grabbed = layer->ViewToPhoto(POINT { 352, 152 });
    const POINT moved = layer->ViewToPhoto(POINT { 390, 152 });
    // In two steps: each adds only its own way.
    layer->OnMouseMove(MK_LBUTTON, 371, 152);
    layer->OnMouseMove(MK_LBUTTON, 390, 152);
    EXPECT_EQ(tools.GetSelection().left, 100 + (moved.x - grabbed.x));
    EXPECT_EQ(tools.GetSelection().right, 300);
    // Past the right edge the selection flips and the mouse holds what is now its right edge.
    const int left = tools.GetSelection().left;
    const int far = layer->ViewToPhoto(POINT { 600, 152 }).x;
    const int back = layer->ViewToPhoto(POINT { 580, 152 }).x;
    layer->OnMouseMove(MK_LBUTTON, 600, 152);
    const int flipped = left + (far - moved.x);
    ASSERT_GT(flipped, 300);
    EXPECT_TRUE(Same(tools.GetSelection(), { 300, 100, flipped, 300 }));
    EXPECT_EQ(tools.GetCurrentTool()->GetDragMode(), dragmode::kRightEdge);
    layer->OnMouseMove(MK_LBUTTON, 580, 152);
    EXPECT_TRUE(Same(tools.GetSelection(), { 300, 100, flipped + (back - far), 300 }));
    layer->OnLButtonUp(0, 580, 152);

    // A band drawn in steps keeps its first corner where the press was.
    tools.SelectNone(layer);
    layer->OnLButtonDown(MK_LBUTTON, 400, 100);
    layer->OnMouseMove(MK_LBUTTON, 450, 150);
    layer->OnMouseMove(MK_LBUTTON, 500, 200);
    layer->OnLButtonUp(0, 500, 200);
    const POINT first = layer->ViewToPhoto(POINT { 400, 100 });
    const POINT last = layer->ViewToPhoto(POINT { 500, 200 });
    EXPECT_TRUE(Same(tools.GetSelection(), { first.x, first.y, last.x, last.y }));

    // Past the photo's left side the grabbed edge stops on the photo.
    tools.SetSelection({ 100, 100, 300, 300 });
    layer->OnLButtonDown(MK_LBUTTON, 352, 152);
    layer->OnMouseMove(MK_LBUTTON, 100, 152);
    EXPECT_TRUE(Same(tools.GetSelection(), { 0, 100, 300, 300 }));
    layer->OnLButtonUp(0, 100, 152);

    // The frame's dots invert the red half; the gaps between them and the inside show it as it is.
    tools.SelectNone(layer);
    page.Repaint(nullptr, 1);
    Flush();
    std::vector<COLORREF> row;
    for (int x = 360; x < 410; ++x)
        row.push_back(PagePixel(page, x, 76));
    const COLORREF inside = PagePixel(page, 420, 120);
    tools.SetSelection({ 100, 100, 300, 300 });
    page.Repaint(nullptr, 1);
    Flush();
    int dots = 0;
    int gaps = 0;
    for (int x = 360; x < 410; ++x) {
        const COLORREF was = row[static_cast<size_t>(x - 360)];
        const COLORREF at = PagePixel(page, x, 76);
        dots += at == (~was & 0xFFFFFF);
        gaps += at == was;
        EXPECT_TRUE(at == (~was & 0xFFFFFF) || at == was) << x;
    }
    EXPECT_GT(dots, 15);
    EXPECT_GT(gaps, 15);
    EXPECT_EQ(PagePixel(page, 420, 120), inside);
    // The handles: a square of the pen's black with white inside, at each corner and middle.
    EXPECT_EQ(PagePixel(page, 347, 152), RGB(255, 255, 255));
    EXPECT_EQ(PagePixel(page, 344, 149), RGB(0, 0, 0));
    EXPECT_EQ(PagePixel(page, 499, 228), RGB(255, 255, 255));
    EXPECT_EQ(PagePixel(page, 501, 230), RGB(0, 0, 0));
    tools.SelectNone(layer);
}

TEST_F(ImageViewWindowTest, OverlayControlsZoomAndLockThroughThePageWindow)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    const HWND pageWindow = page.m_hWnd;
    ASSERT_EQ(page.GetZoomPercent(), 76);
    SendMessageW(pageWindow, CZPVImagePageView::kMsgButtonClicked, 1009, MAKELPARAM(3, 4));
    EXPECT_EQ(page.GetZoomPercent(), 86);
    SendMessageW(pageWindow, CZPVImagePageView::kMsgButtonClicked, 1008, 0);
    EXPECT_EQ(page.GetZoomPercent(), 76);
    // The overlay zoom slider (id 1010) keeps to 10 to 400 %; other ids change nothing.
    const std::pair<int, int> slider[] = { { 250, 250 }, { 400, 400 }, { 401, 400 }, { 9, 10 }, { -5, 10 } };
    for (auto [value, percent] : slider) {
        SendMessageW(pageWindow, CZPVImagePageView::kMsgSliderMoving, CZPVImagePageView::kZoomSliderId, value);
        EXPECT_EQ(page.GetZoomPercent(), percent) << value;
        EXPECT_NEAR(page.MainLayer()->GetImageObject()->GetScale(), percent / 100.0, 1e-9);
    }
    SendMessageW(pageWindow, CZPVImagePageView::kMsgSliderReleased, 1011, 300);
    EXPECT_EQ(page.GetZoomPercent(), 10);

    // The lock check box keeps the zoom of both sides.
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    SendMessageW(pageWindow, CZPVImagePageView::kMsgSliderMoving, CZPVImagePageView::kZoomSliderId, 150);
    settings.SetLockShowingPhoto(0, 0);
    SendMessageW(pageWindow, CZPVImagePageView::kMsgCheckChanged, 1011, 0);
    EXPECT_EQ(settings.GetLockShowingPhoto(), 1);
    EXPECT_EQ(settings.GetZoomModeLeftPhoto(), -6);
    EXPECT_EQ(settings.GetZoomLeftPhoto(), 150);
    EXPECT_EQ(settings.GetZoomModeRightPhoto(), 0);
    EXPECT_EQ(settings.GetZoomRightPhoto(), 0);
    SendMessageW(pageWindow, CZPVImagePageView::kMsgCheckChanged, 1012, 0);
    EXPECT_EQ(settings.GetLockShowingPhoto(), 0);
    const int toolbar = settings.GetShowToolBar();
    SendMessageW(pageWindow, CZPVImagePageView::kMsgCheckChanged, 1000, 0);
    EXPECT_EQ(settings.GetShowToolBar(), !toolbar);
}

TEST_F(ImageViewWindowTest, ToolWindowAndInformationPaneFollowThePhoto)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    Flush();
    CImageViewToolWnd* tools = window->GetToolWnd();
    ASSERT_TRUE(tools && tools->m_hWnd);
    RECT toolRect {};
    GetWindowRect(tools->m_hWnd, &toolRect);
    EXPECT_EQ(toolRect.bottom - toolRect.top, 34);
    EXPECT_EQ(tools->CounterText(1), u"1");
    EXPECT_EQ(tools->CounterText(2), u"/ 2");
    // 76 % is slider position 35.
    EXPECT_EQ(tools->Slider().GetPos(), zoomsteps::ZoomToSliderPos(76));
    EXPECT_EQ(window->GetMenuItemState(32855), CImageViewWnd::kEnabled);

    // The information button opens the pane at the right: the page loses 250 pixels and the
    // 4 of the bar before it.
    SendMessageW(window->m_hWnd, WM_COMMAND, CImageViewWnd::kInfoButton, 0);
    Flush();
    CItemInfoView* info = window->GetInfoView();
    ASSERT_TRUE(info && info->m_hWnd);
    EXPECT_TRUE(info->IsWindowVisible());
    RECT client {};
    GetClientRect(page.m_hWnd, &client);
    EXPECT_EQ(client.right, 744);
    RECT infoRect {};
    GetClientRect(info->m_hWnd, &infoRect);
    EXPECT_GE(infoRect.right, 230);
    EXPECT_EQ(info->Title(), u"a_turned.jpg");
    EXPECT_EQ(window->GetMenuItemState(32855), CImageViewWnd::kChecked);
    EXPECT_EQ(window->GetMinTrackWidth(), 990);
    Screenshot(window->GetParent(), "imageview-info.png");

    // The bar before the pane is dragged: 200 pixels left widens the pane by 200; far left
    // stops with the page at 250 pixels; far right with the pane at 250 again.
    struct Drag {
        int dx;
        int pageWidth;
        int infoWidth;
    } const drags[] = { { -200, 544, 450 }, { -1000, 250, 744 }, { 1000, 744, 250 } };
    for (const Drag& d : drags) {
        GetClientRect(page.m_hWnd, &client);
        const int barX = 1 + client.right + 1; // the page starts at x = 1 of the window
        SendMessageW(window->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, 300));
        EXPECT_EQ(GetCapture(), window->m_hWnd);
        SendMessageW(window->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX + d.dx / 2, 300));
        SendMessageW(window->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX + d.dx, 300));
        SendMessageW(window->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(barX + d.dx, 300));
        Flush();
        EXPECT_EQ(GetCapture(), nullptr);
        GetClientRect(page.m_hWnd, &client);
        EXPECT_EQ(client.right, d.pageWidth) << d.dx;
        RECT pane {};
        GetWindowRect(info->m_hWnd, &pane);
        EXPECT_EQ(pane.right - pane.left, d.infoWidth) << d.dx;
        if (d.dx == -200)
            Screenshot(window->GetParent(), "imageview-info-dragged.png");
    }

    // The next photo reaches the counter and the pane.
    SendMessageW(window->m_hWnd, WM_COMMAND, CImageViewWnd::kNextButton, 0);
    ASSERT_TRUE(WaitForPhoto(page, 1));
    Flush();
    EXPECT_EQ(tools->CounterText(1), u"2");
    EXPECT_EQ(info->Title(), u"b_small.png");

    // Menu item 32855 closes it again.
    SendMessageW(window->m_hWnd, WM_COMMAND, 32855, 0);
    Flush();
    EXPECT_FALSE(info->IsWindowVisible());
    GetClientRect(page.m_hWnd, &client);
    EXPECT_EQ(client.right, 998);

    // A frame of 800 pixels, not maximised, is widened to 990 when the pane opens.
    const HWND frame = m_view->GetMainFrameHwnd();
    SetWindowPos(frame, nullptr, 0, 0, 800, 729, SWP_NOZORDER | SWP_NOMOVE);
    SendMessageW(window->m_hWnd, CImageViewWnd::kToggleInfoMessage, 0, 0);
    RECT outer {};
    GetWindowRect(frame, &outer);
    EXPECT_EQ(outer.right - outer.left, 990);
}

TEST_F(ImageViewWindowTest, MenuCommandsActOnlyAsTheirItemsSay)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    const HWND w = window->m_hWnd;
    // Zoom in and out each do only their own step, and the previous item only goes back.
    SendMessageW(w, WM_COMMAND, 32846, 0);
    EXPECT_EQ(page.GetZoomPercent(), 86);
    EXPECT_EQ(page.GetSelectedIndex(), 0);
    SendMessageW(w, WM_COMMAND, 32847, 0);
    EXPECT_EQ(page.GetZoomPercent(), 76);
    SendMessageW(w, WM_COMMAND, 32851, 0);
    ASSERT_TRUE(WaitForPhoto(page, 1));
    SendMessageW(w, WM_COMMAND, 32850, 0);
    ASSERT_TRUE(WaitForPhoto(page, 0));
    EXPECT_EQ(page.GetZoomPercent(), 76);

    // Ids without an action, and items whose part is not in the program, are consumed and
    // change nothing; the latter stay greyed.
    for (int id : { 32774, 32781, 32795, 32799, 32809, 32968, 32999, 33000 }) {
        EXPECT_EQ(SendMessageW(w, WM_COMMAND, MAKEWPARAM(id, 1), 0), 0) << id;
        EXPECT_EQ(page.GetSelectedIndex(), 0) << id;
        EXPECT_EQ(page.GetZoomPercent(), 76) << id;
        EXPECT_TRUE(page.MainLayer()->GetImageObject()->HasPhoto()) << id;
    }
    for (int id : { 32781, 32795, 32796, 32797, 32799, 32809, 32810, 32811, 32968 })
        EXPECT_EQ(window->GetMenuItemState(id), CImageViewWnd::kGreyed) << id;

    // Item states at their limits.
    EXPECT_EQ(window->GetMenuItemState(32788), CImageViewWnd::kEnabled);
    EXPECT_EQ(window->GetMenuItemState(32786), CImageViewWnd::kGreyed); // no selection
    EXPECT_EQ(window->GetMenuItemState(32775), CImageViewWnd::kGreyed);
    EXPECT_EQ(page.SetZoomPercent(400), 400);
    EXPECT_EQ(window->GetMenuItemState(32846), CImageViewWnd::kEnabled); // 4.0 < 10.0
    EXPECT_EQ(page.SetZoomPercent(10), 10);
    EXPECT_EQ(window->GetMenuItemState(32847), CImageViewWnd::kGreyed); // 0.1 <= 0.1
    EXPECT_EQ(page.SetZoomPercent(11), 11);
    EXPECT_EQ(window->GetMenuItemState(32847), CImageViewWnd::kEnabled);
    // Zooming in is greyed from ten times up (a zoom set beyond the page's own steps).
    page.SetZoom(fitkind::kZoom, 9.99, 0);
    EXPECT_EQ(window->GetMenuItemState(32846), CImageViewWnd::kEnabled);
    page.SetZoom(fitkind::kZoom, 10.0, 0);
    EXPECT_EQ(window->GetMenuItemState(32846), CImageViewWnd::kGreyed);
    EXPECT_EQ(page.SetZoomPercent(76), 76);
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    // A quality change that needs new decodes brings the shown photo back decoded again.
    settings.SetImgProcessingAtPlusMinus(1, 2);
    EXPECT_EQ(m_app->GetViewerModel()->GetCacheManager().GetArchiveEffect(), 1);
    EXPECT_TRUE(WaitForPhoto(page, 0)) << "after quality 2";
    EXPECT_EQ(window->GetMenuItemState(32971), 32862u);
    EXPECT_EQ(window->GetMenuItemState(32861), CImageViewWnd::kChecked);
    SendMessageW(w, WM_COMMAND, 32860, 0);
    EXPECT_TRUE(WaitForPhoto(page, 0)) << "after quality 0";
    EXPECT_EQ(settings.GetImgProcessingAtPlusMinus(), 0);
    EXPECT_EQ(window->GetMenuItemState(32861), CImageViewWnd::kEnabled);
    settings.SetLockShowingPhoto(0, 0);
    settings.SetHowToFitShowingPhoto(0, 4);
    EXPECT_EQ(window->GetMenuItemState(32891), 32844u);
    settings.SetHowToFitShowingPhoto(0, 5);
    EXPECT_EQ(window->GetMenuItemState(32891), 0u);

    // Select all then none through the tool manager of the shown layer.
    ASSERT_TRUE(WaitForPhoto(page, 0));
    EXPECT_EQ(window->GetMenuItemState(32785), CImageViewWnd::kEnabled);
    SendMessageW(w, WM_COMMAND, 32785, 0);
    auto* layer = dynamic_cast<CVirtualImageViewLayer*>(page.Selected());
    ASSERT_TRUE(layer);
    EXPECT_TRUE(layer->GetToolManager()->HasSelection());
    EXPECT_EQ(window->GetMenuItemState(32785), CImageViewWnd::kGreyed);
    EXPECT_EQ(window->GetMenuItemState(32786), CImageViewWnd::kEnabled);
    SendMessageW(w, WM_COMMAND, 32786, 0);
    EXPECT_FALSE(layer->GetToolManager()->HasSelection());
}

TEST_F(ImageViewWindowTest, SettingsChangesReachThePageAndTheBars)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    settings.SetLockShowingPhoto(0, 0);
    // Fit rule 4 is the actual size: 100 %, and the slider follows.
    settings.SetHowToFitShowingPhoto(1, 4);
    Flush();
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetFitKind(), 1);
    EXPECT_EQ(page.GetZoomPercent(), 100);
    EXPECT_EQ(window->GetToolWnd()->Slider().GetPos(), 49);
    // Back to "fit when larger" through the menu item (the photo menus write the setting).
    SendMessageW(window->m_hWnd, WM_COMMAND, 32840, 0);
    Flush();
    EXPECT_EQ(settings.GetHowToFitShowingPhoto(), 0);
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetFitKind(), -1);
    EXPECT_EQ(page.GetZoomPercent(), 76);
    // Two photos side by side from the setting, and back.
    settings.SetShowTwoPhoto(1, 1);
    Flush();
    EXPECT_EQ(page.GetMode(), 1);
    settings.SetShowTwoPhoto(1, 0);
    Flush();
    EXPECT_EQ(page.GetMode(), 0);
    // Hidden, the window hears no more settings (the control deactivates it first).
    int hidden = 0;
    int created = 0;
    window->OnShowChanged(&hidden, &created);
    settings.SetHowToFitShowingPhoto(1, 4);
    Flush();
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetFitKind(), -1);
    // Shown again it follows them.
    int shown = 1;
    window->OnShowChanged(&shown, &created);
    settings.SetHowToFitShowingPhoto(1, 0);
    settings.SetHowToFitShowingPhoto(1, 4);
    Flush();
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetFitKind(), 1);
}

// A photo larger than the view, shown at its actual size as it loads: the view looks at its
// middle with "CenterFocus", else at its top left; with "HoldFocus" the next photo of the same
// size is shown where the last one was looked at.
TEST_F(ImageViewWindowTest, ALargePhotoOpensAtItsMiddleItsTopLeftOrWhereTheLastWasSeen)
{
    // Red left half, green right half, each in a folder of its own so none is loaded ahead.
    std::vector<std::filesystem::path> photos;
    for (const char* name : { "a", "b", "c" }) {
        const auto folder = tempDir() / "large" / name;
        std::filesystem::create_directories(folder);
        LTBITMAP halves = Halves(2000, 1500);
        ASSERT_TRUE(Write(folder / "large.jpg", halves, FILE_JPEG, 24));
        LtFreeBitmap(&halves);
        photos.push_back(folder / "large.jpg");
    }
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    settings.SetLockShowingPhoto(0, 0);
    settings.SetHowToFitShowingPhoto(0, 4);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    RECT client {};
    GetClientRect(page.m_hWnd, &client);
    ASSERT_EQ(client.right, 998);
    ASSERT_EQ(client.bottom, 608);
    const auto open = [&](const std::filesystem::path& photo) {
        return page.OpenPath(win32::FromUtf8(photo.string())) && WaitForPhotoOf(page, photo);
    };

    // Centred: 2000 / 2 - 998 / 2 = 501 and 1500 / 2 - 608 / 2 = 446 to the left and up.
    settings.SetHoldFocus(0, 0);
    settings.SetCenterFocus(0, 1);
    ASSERT_TRUE(open(photos[0]));
    RECT rect = page.MainLayer()->GetImageRect();
    EXPECT_EQ(rect.left, -501);
    EXPECT_EQ(rect.top, -446);
    EXPECT_EQ(rect.right - rect.left, 2000);
    EXPECT_TRUE(Near(PagePixel(page, 495, 300), kRed));
    EXPECT_TRUE(Near(PagePixel(page, 503, 300), kGreen));

    // Neither held nor centred: the top left.
    settings.SetCenterFocus(0, 0);
    ASSERT_TRUE(open(photos[1]));
    rect = page.MainLayer()->GetImageRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_TRUE(Near(PagePixel(page, 990, 300), kRed));

    // Held: dragged 300 left and 100 up, the next photo of the same size shows the same place.
    settings.SetHoldFocus(0, 1);
    const HWND pageWindow = page.m_hWnd;
    SendMessageW(pageWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 400));
    SendMessageW(pageWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(450, 350));
    SendMessageW(pageWindow, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 300));
    SendMessageW(pageWindow, WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    Flush();
    ASSERT_EQ(page.MainLayer()->GetImageRect().left, -300);
    ASSERT_EQ(page.MainLayer()->GetImageRect().top, -100);
    ASSERT_TRUE(open(photos[2]));
    rect = page.MainLayer()->GetImageRect();
    EXPECT_EQ(rect.left, -300);
    EXPECT_EQ(rect.top, -100);
    EXPECT_TRUE(Near(PagePixel(page, 695, 300), kRed));
    EXPECT_TRUE(Near(PagePixel(page, 703, 300), kGreen));
}

TEST_F(ImageViewWindowTest, FullScreenNoticeFadesOutInThirteenSteps)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd);
    CZPVFullScreenImagePageView& fullPage = *full->GetPageView();
    EXPECT_FALSE(fullPage.GetSelectToolbar());
    CFullScreenAlertLayer* notice = fullPage.GetAlertLayer();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->IsVisible());
    EXPECT_EQ(notice->GetAlpha(), 250);
    fullPage.SetFolder(page.GetFirstFolder(), 0);
    fullPage.ShowContent(0, 1, 1);
    ASSERT_TRUE(WaitForPhoto(fullPage, 0));
    // Waiting for the photo may have outlasted the page's own two seconds: the notice is
    // brought back and the timers are driven by hand from here.
    fullPage.KillTimer(CZPVImagePageView::kNoticeTimer);
    notice->StopFade();
    notice->ShowNotice();
    Flush();
    Screenshot(full->m_hWnd, "fullscreen-notice.png");
    // Centred in the page.
    RECT client {};
    GetClientRect(fullPage.m_hWnd, &client);
    const RECT at = notice->GetNoticeRect();
    ASSERT_GT(at.right - at.left, 0);
    EXPECT_EQ(at.left, client.right / 2 - (at.right - at.left) / 2);
    EXPECT_EQ(at.top, client.bottom / 2 - (at.bottom - at.top) / 2);
    const int cx = (at.left + at.right) / 2;
    const int cy = (at.top + at.bottom) / 2;
    // Its two lines of text are written on the dark plate: light pixels in either half.
    auto lightPixels = [&](int top, int bottom) {
        int light = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = at.left; x < at.right; ++x) {
                const COLORREF c = PagePixel(fullPage, x, y);
                light += GetRValue(c) > 170 && GetGValue(c) > 170 && GetBValue(c) > 170 ? 1 : 0;
            }
        return light;
    };
    EXPECT_GT(lightPixels(at.top, cy), 100);
    EXPECT_GT(lightPixels(cy, at.bottom), 100);
    EXPECT_EQ(lightPixels(at.top, at.top + 8), 0); // margins stay plain
    const COLORREF withNotice = PagePixel(fullPage, cx, cy);
    // It does not take the mouse: a double click in its middle reaches the photo.
    EXPECT_EQ(notice->PtInLayer(cx, cy), 0);

    // Two seconds after showing the fade starts; 250 falls by 20 every step.
    SendMessageW(fullPage.m_hWnd, WM_TIMER, CZPVImagePageView::kNoticeTimer, 0);
    EXPECT_EQ(fullPage.IsFadeStarted(), 1);
    for (int step = 1; step <= 12; ++step) {
        SendMessageW(fullPage.m_hWnd, WM_TIMER, CFullScreenAlertLayer::kFadeTimer, 0);
        EXPECT_EQ(notice->GetAlpha(), 250 - 20 * step);
        EXPECT_TRUE(notice->IsVisible()) << step;
    }
    SendMessageW(fullPage.m_hWnd, WM_TIMER, CFullScreenAlertLayer::kFadeTimer, 0);
    EXPECT_EQ(notice->GetAlpha(), 0);
    EXPECT_FALSE(notice->IsVisible());
    Flush();
    EXPECT_NE(PagePixel(fullPage, cx, cy), withNotice);
    EXPECT_TRUE(Near(PagePixel(fullPage, cx, client.bottom / 4), kRed));
    // Further ticks change nothing.
    SendMessageW(fullPage.m_hWnd, WM_TIMER, CFullScreenAlertLayer::kFadeTimer, 0);
    EXPECT_EQ(notice->GetAlpha(), 0);

    // Shown again it comes back, unless the notice is turned off meanwhile. (The control
    // deactivates the window in front before it switches.)
    int hidden = 0;
    int created = 0;
    full->OnShowChanged(&hidden, &created);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    fullPage.SetNoticeEnabled(0);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    EXPECT_FALSE(notice->IsVisible());
    full->OnShowChanged(&hidden, &created);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    fullPage.SetNoticeEnabled(1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    EXPECT_TRUE(notice->IsVisible());
    EXPECT_EQ(notice->GetAlpha(), 250);
}

// Only photos are shown: the search skips folders and wraps at either end of the folder.
TEST_F(ImageViewWindowTest, ShowableIndexesSkipFoldersAndWrap)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ContentManager& contents = m_app->GetViewerModel()->GetContentManager();
    auto open = [&](const std::filesystem::path& dir) {
        auto folder
            = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(win32::FromUtf8(dir.string()).c_str()));
        int32_t hidden = 0;
        EXPECT_TRUE(folder && folder->Load(hidden));
        folder->Sort(CZPFolder::kSortByName, 1);
        return folder;
    };
    const std::filesystem::path mixed = tempDir() / "mixed";
    std::filesystem::create_directories(mixed / "x1");
    std::filesystem::create_directories(mixed / "x2");
    std::filesystem::copy_file(m_turned, mixed / "p1.jpg");
    std::filesystem::copy_file(m_turned, mixed / "p2.jpg");
    auto folder = open(mixed);
    ASSERT_EQ(folder->GetCount(), 4);
    ASSERT_EQ(folder->GetAt(2)->GetKind(), kKindPhoto) << "folders first";
    page.SetFolder(folder.Get(), 0);
    struct Case {
        const char* name;
        int answer;
        int expected;
    };
    const Case cases[] = {
        { "a folder: the next photo", page.FindShowable(0, true), 2 },
        { "a photo itself", page.FindShowable(3, true), 3 },
        { "past the last item", page.FindShowable(4, true), -1 },
        { "after the last photo: the first", page.NextShowable(3), 2 },
        { "before the first photo: the last", page.PrevShowable(2), 3 },
        { "back over the folders", page.FindShowable(1, false), 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer, c.expected);
    }

    const std::filesystem::path folders = tempDir() / "folders";
    std::filesystem::create_directories(folders / "x1");
    std::filesystem::create_directories(folders / "x2");
    auto empty = open(folders);
    page.SetFolder(empty.Get(), 0);
    EXPECT_EQ(page.FindShowable(0, true), -1);
    EXPECT_EQ(page.NextShowable(0), -1);
    EXPECT_EQ(page.PrevShowable(1), -1);
}

// A PSD file is never turned (its layers would be lost): the user is told, the file stays.
TEST_F(ImageViewWindowTest, APsdFileIsNotTurnedAndTheUserIsTold)
{
    const std::filesystem::path psd = tempDir() / "photos" / "c_layers.PSD";
    std::filesystem::copy_file(m_turned, psd);
    const auto before = std::filesystem::last_write_time(psd);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(psd.string())));
    Flush();
    ASSERT_EQ(page.GetCurrentFilePath().substr(page.GetCurrentFilePath().size() - 4), u".PSD");

    // Every box of the page (owned by its top-level window, as a child owns nothing) is read
    // and closed.
    static std::vector<std::u16string>* s_boxes = nullptr;
    static WNDPROC s_proc = nullptr;
    std::vector<std::u16string> boxes;
    s_boxes = &boxes;
    const HWND owner = GetAncestor(page.m_hWnd, GA_ROOT);
    s_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(owner, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_ENTERIDLE) {
                HWND box = reinterpret_cast<HWND>(lParam);
                WCHAR caption[256] {};
                GetWindowTextW(box, caption, 256);
                s_boxes->push_back(caption);
                EnumChildWindows(
                    box,
                    [](HWND child, LPARAM) -> BOOL {
                        WCHAR text[256] {};
                        GetWindowTextW(child, text, 256);
                        s_boxes->push_back(text);
                        return TRUE;
                    },
                    0);
                EndDialog(box, IDOK);
                return 0;
            }
            return CallWindowProcW(s_proc, hwnd, message, wParam, lParam);
        })));
    UiTextTable::SetTextSource([](std::u16string_view id) -> std::u16string {
        return id == u"PSD_FILE_NO_ROTATE" ? u"not turned" : id == u"TITLE" ? u"Kelvo" : u"";
    });
    EXPECT_EQ(page.RefuseRotation(), 1);
    page.Rotate(1);
    page.Rotate(0);
    UiTextTable::SetTextSource(nullptr);
    SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_proc));
    s_boxes = nullptr;
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), u"not turned"), 3) << "one box per refusal";
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), u"Kelvo"), 3);
    EXPECT_EQ(std::filesystem::last_write_time(psd), before);

    // Any other photo is not refused.
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    Flush();
    EXPECT_EQ(page.RefuseRotation(), 0);
}

// Two photos step as a pair and wrap; with the swap setting the earlier photo goes right.
TEST_F(ImageViewWindowTest, PairsStepAndWrapAndTheSwapPutsTheEarlierPhotoRight)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    const std::filesystem::path five = tempDir() / "five";
    std::filesystem::create_directories(five);
    for (int i = 0; i < 5; ++i)
        std::filesystem::copy_file(tempDir() / "photos" / "b_small.png", five / ("p" + std::to_string(i) + ".png"));
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8((five / "p0.png").string())));
    Flush();
    page.SetMode(1);
    auto pair = [&] { return std::make_pair(page.GetLeftIndex(), page.GetRightIndex()); };
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    settings.SetChangeLeftRightPhoto(0, 0);
    page.ShowContent(3, 1, 1);
    EXPECT_EQ(pair(), std::make_pair(3, 4));
    page.ShowNext(1);
    EXPECT_EQ(pair(), std::make_pair(0, 1)) << "past the end: the first pair";
    page.ShowPrev(1);
    EXPECT_EQ(pair(), std::make_pair(3, 4));
    page.ShowLast();
    EXPECT_EQ(pair(), std::make_pair(3, 4));

    settings.SetChangeLeftRightPhoto(0, 1);
    page.ShowContent(2, 1, 1);
    EXPECT_EQ(pair(), std::make_pair(3, 2)) << "photo 2 on the right, 3 on the left";
    page.ShowNext(1);
    EXPECT_EQ(pair(), std::make_pair(0, 4));
    page.ShowFirst();
    EXPECT_EQ(pair(), std::make_pair(1, 0));
    settings.SetChangeLeftRightPhoto(0, 0);
}

// While the zoom slider is dragged the page's zoom changes leave the slider to the user; after
// the release they move it again, except a negative percentage.
TEST_F(ImageViewWindowTest, TheSliderFollowsThePagesZoomOnlyWhenNotDragged)
{
    CZPVImagePageView* shown = ShowTurnedPhoto().page;
    ASSERT_TRUE(shown && shown->MainLayer() && shown->MainLayer()->GetImageObject());
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    Flush();
    CImageViewToolWnd* tools = window->GetToolWnd();
    ASSERT_TRUE(tools && tools->m_hWnd);
    SendMessageW(window->m_hWnd, CImageViewWnd::kSliderMovingMessage, 60, 0);
    tools->Slider().SetPos(60);
    shown->OnZoomChanged.Raise(300);
    EXPECT_EQ(tools->Slider().GetPos(), 60) << "dragged: the user's";
    // The release zooms the page to the slider's percentage, and the slider follows it.
    SendMessageW(window->m_hWnd, CImageViewWnd::kSliderReleasedMessage, 60, 0);
    const int released = tools->Slider().GetPos();
    EXPECT_EQ(released, zoomsteps::ZoomToSliderPos(zoomsteps::SliderPosToZoom(60)));
    shown->OnZoomChanged.Raise(-1);
    EXPECT_EQ(tools->Slider().GetPos(), released) << "a negative percentage";
    shown->OnZoomChanged.Raise(300);
    EXPECT_EQ(tools->Slider().GetPos(), zoomsteps::ZoomToSliderPos(300));
    EXPECT_NE(zoomsteps::ZoomToSliderPos(300), released);
}

// A decode's answer (9024) to a hidden page is dropped, unless the page was told to take it
// while hidden; then it is handled once (here a failed decode, which the layer shows).
TEST_F(ImageViewWindowTest, AHiddenPageTakesADecodedPhotoOnlyWhenToldTo)
{
    const auto broken = Make("photos/c_broken.jpg", "not a photo");
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ShowWindow(page.m_hWnd, SW_HIDE);
    ASSERT_TRUE(page.OpenPath(W(broken)));
    m_app->GetViewerModel()->GetCacheManager().WaitUntilIdle(10000);
    Flush();
    CVirtualViewLayer* layer = page.MainLayer();
    ASSERT_TRUE(layer && layer->GetImageObject());
    const int index = layer->GetImageObject()->GetIndex();
    ASSERT_GE(index, 0);
    EXPECT_FALSE(layer->IsLoadFailed()) << "the loader's own answer came while hidden";
    SendMessageW(page.m_hWnd, CZPVPageView::kContentLoadedMessage, index, 0);
    EXPECT_FALSE(layer->IsLoadFailed());
    page.SetLoadWhileHidden(1, 0);
    SendMessageW(page.m_hWnd, CZPVPageView::kContentLoadedMessage, index, 0);
    EXPECT_TRUE(layer->IsLoadFailed()) << "taken while hidden when told to";
    ShowWindow(page.m_hWnd, SW_SHOW);
}

// Asking for two photos while two are shown keeps the right photo as it is: it is not handed
// its content again (which would fit it anew and lose its zoom).
TEST_F(ImageViewWindowTest, TwoPhotosAskedAgainKeepTheRightPhoto)
{
    CZPVImagePageView* shown = ShowTurnedPhoto().page;
    ASSERT_TRUE(shown && shown->MainLayer() && shown->MainLayer()->GetImageObject());
    CZPVImagePageView& page = *shown;
    page.SetMode(1);
    CZPVImageObj* right = nullptr;
    for (int round = 0; round < 200 && !(right && right->HasPhoto()); ++round) {
        m_app->GetViewerModel()->GetCacheManager().WaitUntilIdle(10000);
        Flush();
        right = page.SecondLayer()->GetImageObject();
    }
    ASSERT_TRUE(right && right->HasPhoto());
    page.SelectLayer(page.SecondLayer(), 1);
    page.SetZoom(fitkind::kZoom, 2.0, 0);
    ASSERT_DOUBLE_EQ(page.SecondLayer()->GetScale(), 2.0);
    page.SetMode(1);
    Flush();
    EXPECT_DOUBLE_EQ(page.SecondLayer()->GetScale(), 2.0) << "the right photo keeps its zoom";
    EXPECT_TRUE(right->HasPhoto());
    EXPECT_EQ(page.GetRightIndex(), 1);
    page.SetMode(0);
    Flush();
}

// Selecting a layer: never one whose photo has not come, the chosen one only when forced or
// when none is selected; the listeners hear of the layer and its zoom, and the minimap shows
// exactly when the photo is larger than the layer in either direction.
TEST_F(ImageViewWindowTest, SelectingALayerTellsTheListenersAndShowsTheMinimapOnlyForALargerPhoto)
{
    Make("photos/c_broken.jpg", "not a photo");
    CZPVImagePageView* shown = ShowTurnedPhoto().page;
    ASSERT_TRUE(shown && shown->MainLayer() && shown->GetMinimap());
    CZPVImagePageView& page = *shown;
    CVirtualViewLayer* main = page.MainLayer();
    CZPBitmapMiniMap* minimap = page.GetMinimap();
    m_app->GetViewerModel()->GetSettings().SetHideMinimapAtPlus(0, 0);
    std::vector<CVirtualViewLayer*> layers;
    std::vector<int> zooms;
    const int layerToken = page.OnChangeImageViewLayer.Hook([&](CVirtualViewLayer* layer) { layers.push_back(layer); });
    const int zoomToken = page.OnZoomChanged.Hook([&](int percent) { zooms.push_back(percent); });
    auto heard = [&](std::vector<CVirtualViewLayer*> expectedLayers, std::vector<int> expectedZooms) {
        EXPECT_EQ(layers, expectedLayers);
        EXPECT_EQ(zooms, expectedZooms);
        layers.clear();
        zooms.clear();
    };

    page.SetZoom(fitkind::kZoom, 1.0, 0);
    layers.clear();
    zooms.clear();
    struct Size {
        int width, height;
        int minimapBefore, minimapAfter;
    };
    // The turned photo is 600 x 800 at its actual size.
    const Size sizes[] = { { 600, 800, 1, 0 }, { 599, 800, 0, 1 }, { 600, 799, 0, 1 }, { 601, 801, 1, 0 } };
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        page.MoveWindow(0, 0, size.width, size.height);
        Flush();
        const RECT& photo = main->GetImageRect();
        ASSERT_EQ(photo.right - photo.left, 600);
        ASSERT_EQ(photo.bottom - photo.top, 800);
        ASSERT_EQ(main->ClientWidth(), size.width);
        layers.clear();
        zooms.clear();
        minimap->SetVisible(size.minimapBefore);
        page.SelectLayer(main, 0);
        EXPECT_EQ(minimap->IsVisible(), size.minimapAfter);
        heard({ main }, { 100 });
    }

    // Nothing without a layer or without a folder (the second source has none).
    page.SelectLayer(nullptr, 1);
    page.SetCurrentSource(1);
    page.SelectLayer(main, 1);
    page.SetCurrentSource(0);
    heard({}, {});

    // Two photos: the right one is taken only when forced.
    page.SetMode(1);
    CZPVImageObj* right = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        right = page.SecondLayer()->GetImageObject();
        return right && right->HasPhoto();
    }));
    layers.clear();
    zooms.clear();
    page.SelectLayer(page.SecondLayer(), 0);
    EXPECT_EQ(page.Selected(), main) << "one is selected already";
    page.SelectLayer(page.SecondLayer(), 1);
    EXPECT_EQ(page.Selected(), page.SecondLayer());
    EXPECT_EQ(page.GetSelectedIndex(), 1);
    heard({ main, page.SecondLayer() }, { 100, static_cast<int>(page.SecondLayer()->GetScale() * 100) });

    // A layer whose photo never came is not selected, forced or not.
    page.SelectLayer(main, 1);
    page.ShowContent(1, 1, 1);
    ASSERT_TRUE(WaitUntil([&] { return page.SecondLayer()->IsLoadFailed(); }));
    ASSERT_EQ(page.GetRightIndex(), 2);
    ASSERT_TRUE(page.SecondLayer()->GetImageObject());
    ASSERT_FALSE(page.SecondLayer()->GetImageObject()->HasPhoto());
    page.SelectLayer(main, 1);
    layers.clear();
    zooms.clear();
    page.SelectLayer(page.SecondLayer(), 1);
    EXPECT_EQ(page.Selected(), main);
    heard({}, {});

    page.OnChangeImageViewLayer.Unhook(layerToken);
    page.OnZoomChanged.Unhook(zoomToken);
    page.SetMode(0);
    Flush();
}

// The minimap keeps 10 pixels from the page's right and bottom edges: from where it was first
// put, and from a corner it was left in, when the page changes size. Dragged onto the right or
// bottom edge it keeps to that edge; dragged elsewhere it stays where it was put.
TEST_F(ImageViewWindowTest, TheMinimapKeepsToItsCornerOrTheEdgeItWasLeftOn)
{
    CZPVImagePageView* shown = ShowTurnedPhoto().page;
    ASSERT_TRUE(shown && shown->GetMinimap());
    CZPVImagePageView& page = *shown;
    CZPBitmapMiniMap* minimap = page.GetMinimap();
    auto place = [&] {
        RECT r {};
        minimap->GetRect(&r);
        return std::make_pair(r.left, r.top);
    };
    auto resize = [&](int width, int height) {
        page.MoveWindow(0, 0, width, height);
        Flush();
    };
    RECT client {};
    page.GetClientRect(&client);
    ASSERT_GT(client.right, 300);
    EXPECT_EQ(place(), std::make_pair(client.right - 150, client.bottom - 150)) << "first put in its corner";
    resize(500, 400);
    EXPECT_EQ(place(), std::make_pair(350, 250)) << "the corner followed";
    resize(520, 410);
    EXPECT_EQ(place(), std::make_pair(370, 260));

    minimap->Move(380, 30, 140, 140, 0); // on the right edge
    resize(600, 420);
    EXPECT_EQ(place(), std::make_pair(450, 30));
    minimap->Move(40, 280, 140, 140, 0); // on the bottom edge
    resize(610, 450);
    EXPECT_EQ(place(), std::make_pair(40, 300));
    minimap->Move(40, 50, 140, 140, 0); // elsewhere
    resize(560, 430);
    EXPECT_EQ(place(), std::make_pair(40, 50));
    minimap->Move(409, 279, 140, 140, 0); // one pixel short of its corner
    resize(600, 420);
    EXPECT_EQ(place(), std::make_pair(409, 279));
}

// Hiding the page stops the decoding of its photos (the loader lets their bitmaps go) and takes
// the minimap and the select toolbar off it.
TEST_F(ImageViewWindowTest, AHiddenPageLetsItsPhotosGoAndHidesItsOverlays)
{
    CZPVImagePageView* shown = ShowTurnedPhoto().page;
    ASSERT_TRUE(shown && shown->GetMinimap() && shown->GetSelectToolbar());
    CZPVImagePageView& page = *shown;
    CZPCacheManager& cache = m_app->GetViewerModel()->GetCacheManager();
    ASSERT_TRUE(WaitUntil([&] { return cache.HasBitmap(0); }));
    page.GetMinimap()->SetVisible(1);
    page.GetSelectToolbar()->SetOpacity(CZPVImagePageView::kSelectToolbarOpacity);
    page.GetSelectToolbar()->SetVisible(1);
    ShowWindow(page.m_hWnd, SW_HIDE);
    cache.WaitUntilIdle(10000);
    EXPECT_FALSE(cache.HasBitmap(0));
    EXPECT_FALSE(page.GetMinimap()->IsVisible());
    EXPECT_FALSE(page.GetSelectToolbar()->IsVisible());
    EXPECT_EQ(page.GetSelectToolbar()->GetOpacity(), 0);
    ShowWindow(page.m_hWnd, SW_SHOW);

    // Shown again with the thumbnail view setting on, the layers and the minimap keep what they
    // drew; with it off they stay marked for redrawing.
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    for (int thumbNailView : { 1, 0 }) {
        SCOPED_TRACE(thumbNailView);
        settings.SetThumbNailView(0, thumbNailView);
        ShowWindow(page.m_hWnd, SW_HIDE);
        for (IVirtualBaseLayer* layer : { static_cast<IVirtualBaseLayer*>(page.MainLayer()),
                 static_cast<IVirtualBaseLayer*>(page.SecondLayer()), static_cast<IVirtualBaseLayer*>(page.GetMinimap()) })
            layer->SetRedrawFlag(1);
        ShowWindow(page.m_hWnd, SW_SHOW);
        EXPECT_EQ(page.MainLayer()->GetRedraw(), 1 - thumbNailView);
        EXPECT_EQ(page.SecondLayer()->GetRedraw(), 1 - thumbNailView);
        EXPECT_EQ(page.GetMinimap()->GetRedraw(), 1 - thumbNailView);
    }
}

// Full screen puts its 168 x 132 minimap where the image view has its own; one on the right or
// bottom edge of the image view's page keeps to that edge of the full-screen page.
TEST_F(ImageViewWindowTest, FullScreenPutsItsMinimapWhereTheImageViewHasIt)
{
    CZPVImagePageView* shown = ShowTurnedPhoto().page;
    ASSERT_TRUE(shown && shown->GetMinimap());
    CZPBitmapMiniMap* docked = shown->GetMinimap();
    RECT dockedClient {};
    shown->GetClientRect(&dockedClient);
    ASSERT_GT(dockedClient.right, 300);
    ASSERT_GT(dockedClient.bottom, 300);
    ASSERT_LT(dockedClient.right + 168, 1300) << "the full-screen sizes below hold the image view's places";
    ASSERT_LT(dockedClient.bottom + 132, 900);
    docked->Move(40, 50, 140, 140, 0);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd && full->GetPageView());
    CZPVFullScreenImagePageView& fullPage = *full->GetPageView();
    CZPBitmapMiniMap* minimap = fullPage.GetMinimap();
    ASSERT_TRUE(minimap);
    auto rect = [&] {
        RECT r {};
        minimap->GetRect(&r);
        return std::vector<LONG> { r.left, r.top, r.right, r.bottom };
    };
    auto resize = [&](int width, int height) {
        fullPage.MoveWindow(0, 0, width, height);
        Flush();
    };
    resize(1300, 900);
    EXPECT_EQ(rect(), (std::vector<LONG> { 40, 50, 208, 182 }));

    docked->Move(dockedClient.right - 140, 60, 140, 140, 0);
    resize(1310, 900);
    EXPECT_EQ(rect(), (std::vector<LONG> { 1310 - 168, 60, 1310, 192 })) << "on the right edge";
    docked->Move(30, dockedClient.bottom - 140, 140, 140, 0);
    resize(1310, 920);
    EXPECT_EQ(rect(), (std::vector<LONG> { 30, 920 - 132, 198, 920 })) << "on the bottom edge";
    docked->Move(dockedClient.right - 141, dockedClient.bottom - 141, 140, 140, 0);
    resize(1320, 930);
    EXPECT_EQ(rect(), (std::vector<LONG> { dockedClient.right - 141, dockedClient.bottom - 141,
                          dockedClient.right - 141 + 168, dockedClient.bottom - 141 + 132 }))
        << "one pixel short of both edges";

    // Without the image view's page the minimap keeps to the edges as there: this one lies on
    // neither, and stays.
    fullPage.SetDockedMinimapSource(nullptr);
    resize(1330, 940);
    EXPECT_EQ(rect(), (std::vector<LONG> { dockedClient.right - 141, dockedClient.bottom - 141,
                          dockedClient.right - 141 + 168, dockedClient.bottom - 141 + 132 }));
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    Flush();
}

// Going to two photos ends a drag begun on the one photo; asking for two photos again while two
// are shown leaves a drag alone.
TEST_F(ImageViewWindowTest, GoingToTwoPhotosEndsADragOnTheMainPhoto)
{
    Shown shown = ShowTurnedPhoto();
    ASSERT_TRUE(shown.page && shown.layer);
    CZPVImagePageView& page = *shown.page;
    CZPVToolManager* tools = shown.layer->GetToolManager();
    const RECT photo = shown.layer->GetImageRect();
    const int x = (photo.left + photo.right) / 2;
    const int y = (photo.top + photo.bottom) / 2;
    SendMessageW(page.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ASSERT_TRUE(tools->GetCurrentTool() && tools->GetCurrentTool()->IsDragging());
    page.SetMode(1);
    EXPECT_FALSE(tools->GetCurrentTool()->IsDragging());
    SendMessageW(page.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Flush();

    const RECT half = shown.layer->GetImageRect();
    const int hx = (half.left + half.right) / 2;
    const int hy = (half.top + half.bottom) / 2;
    SendMessageW(page.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hx, hy));
    ASSERT_TRUE(tools->GetCurrentTool()->IsDragging());
    page.SetMode(1);
    EXPECT_TRUE(tools->GetCurrentTool()->IsDragging());
    SendMessageW(page.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(hx, hy));
    page.SetMode(0);
    Flush();
}

// A zoom of all layers stores the pair of each shown side: only the left one while one photo
// is shown, both in two-photo mode.
TEST_F(ImageViewWindowTest, AZoomOfAllLayersStoresOnlyTheShownSidesPairs)
{
    CZPVImagePageView* shown = ShowTurnedPhoto().page;
    ASSERT_TRUE(shown && shown->MainLayer() && shown->MainLayer()->GetImageObject());
    CZPVImagePageView& page = *shown;
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    settings.SetZoomModeRightPhoto(0, 3);
    settings.SetZoomRightPhoto(0, 77);
    page.SetZoom(-6, 1.5, 1);
    EXPECT_EQ(settings.GetZoomModeLeftPhoto(), -6);
    EXPECT_EQ(settings.GetZoomLeftPhoto(), 150);
    EXPECT_EQ(settings.GetZoomModeRightPhoto(), 3) << "no right photo shown";
    EXPECT_EQ(settings.GetZoomRightPhoto(), 77);
    page.SetMode(1);
    Flush();
    page.SetZoom(-6, 1.25, 1);
    EXPECT_EQ(settings.GetZoomLeftPhoto(), 125);
    EXPECT_EQ(settings.GetZoomModeRightPhoto(), -6);
    EXPECT_EQ(settings.GetZoomRightPhoto(), 125);
    page.SetMode(0);
    Flush();
}

// The full screen's popup items: fixed greyed ones, checks from the settings, and the file
// items that need a shown photo.
TEST_F(ImageViewWindowTest, FullScreenMenuItemsFollowTheSettingsAndTheShownPhoto)
{
    m_app->GetViewerModel()->GetContentManager().OpenFolder(
        win32::FromUtf8(m_turned.parent_path().string()).c_str(), 0, 1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd);
    CZPVFullScreenImagePageView& page = *full->GetPageView();
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    settings.SetLockShowingPhoto(0, 1);
    settings.SetShowTwoPhoto(0, 0);
    settings.SetImgProcessingAtPlusMinus(0, 2);
    settings.SetAlwaysOnTop(0, 0);
    const UINT greyed = CFullScreenImageViewWnd::kGreyed;
    const UINT enabled = CFullScreenImageViewWnd::kEnabled;
    const UINT checked = CFullScreenImageViewWnd::kChecked;
    struct Case {
        int id;
        UINT state;
    };
    const Case fixed[] = {
        { 32775, greyed },
        { 32776, greyed },
        { 32785, greyed },
        { 32786, greyed },
        { 32787, greyed },
        { 32789, greyed },
        { 32855, greyed },
        { 32845, checked },
        { 32857, enabled },
        { 32861, checked },
        { 32891, 32845 },
        { 32892, enabled },
        { 32890, 32873 },
    };
    for (const Case& c : fixed)
        EXPECT_EQ(full->GetMenuItemState(c.id), c.state) << c.id;
    // Without a photo shown the file items are greyed; with one they are not.
    const int fileItems[] = { 32777, 32779, 32781, 32788, 32790, 32846, 32847 };
    page.SetFolder(nullptr, 0);
    for (int id : fileItems)
        EXPECT_EQ(full->GetMenuItemState(id), greyed) << id;
    ContentManager& contents = m_app->GetViewerModel()->GetContentManager();
    auto folder = ContentRefPtr<CZPFolder>::Adopt(
        contents.CreateFolderForPath(win32::FromUtf8(m_turned.parent_path().string()).c_str()));
    int32_t hidden = 0;
    ASSERT_TRUE(folder && folder->Load(hidden));
    page.SetFolder(folder.Get(), 0);
    page.ShowContent(0, 1, 1);
    ASSERT_TRUE(WaitForPhoto(page, 0));
    // Items of services this test does not install (printing, the dialogs) stay greyed.
    for (int id : fileItems)
        EXPECT_EQ(full->GetMenuItemState(id), photowindow::IsUnavailable(id) ? greyed : enabled) << id;
    EXPECT_EQ(full->GetMenuItemState(32788), enabled);
    settings.SetLockShowingPhoto(0, 0);
    settings.SetHowToFitShowingPhoto(0, 2);
    EXPECT_EQ(full->GetMenuItemState(32891), 32842u);
    settings.SetImgProcessingAtPlusMinus(0, 0);
}

TEST_F(ImageViewWindowTest, LoadingBarIsDrawnFromItsPieces)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    // Page 998 × 608: the box spans 396 to 601 from y 565; the track runs from 449 (after the
    // 34-pixel caption and 6 pixels) to 588, rows 578 to 583.
    const COLORREF accent = RGB(0x2F, 0x80, 0xED);
    const COLORREF empty = RGB(0x5A, 0x5E, 0x66);
    struct Case {
        int percent;
        int x;
        COLORREF colour;
    };
    const Case cases[] = {
        { 0, 451, empty }, // nothing filled
        { 50, 460, accent }, // 69.5 of 139 pixels
        { 50, 520, empty },
        { 50, 516, accent },
        { 99, 583, accent }, // the filled right piece shows its first pixels
        { 99, 520, accent },
    };
    for (const Case& c : cases) {
        page.SetProgress(c.percent);
        page.Repaint(nullptr, 1);
        Flush();
        EXPECT_TRUE(Near(PagePixel(page, c.x, 580), c.colour)) << c.percent << " at " << c.x;
    }
    Screenshot(window->GetParent(), "imageview-progress.png");
    const COLORREF box = PagePixel(page, 420, 594);
    EXPECT_LT(GetRValue(box) + GetGValue(box) + GetBValue(box), 3 * 0x40); // the dark box over the photo
    page.SetProgress(100);
    Flush();
    EXPECT_EQ(page.GetProgress(), -1);
    EXPECT_TRUE(Near(PagePixel(page, 460, 580), kGreen));
}

// A download's progress repaints the page at most once every 200 ms (of the system's tick
// count), but 99 and the end always.
TEST_F(ImageViewWindowTest, ProgressRepaintsAtMostEveryTwoHundredMillisecondsButAtItsEnd)
{
    CZPVImagePageView* shown = ShowTurnedPhoto().page;
    ASSERT_TRUE(shown && shown->MainLayer() && shown->MainLayer()->GetImageObject());
    CZPVImagePageView& page = *shown;
    Flush();
    const auto repainted = [&](int percent) {
        ValidateRect(page.m_hWnd, nullptr);
        page.SetProgress(percent);
        RECT update {};
        return GetUpdateRect(page.m_hWnd, &update, FALSE) != FALSE;
    };
    // Every value waits for the next repaint; it comes only once more than 200 ms passed since
    // the last one, and then comes (the loop waits for it, not for a time).
    const auto waitsItsTurn = [&](DWORD lastBefore, DWORD lastAfter, int percent) {
        for (int i = 0; i < 20000; ++i) {
            const DWORD before = GetTickCount();
            if (repainted(percent)) {
                EXPECT_GT(GetTickCount() - lastBefore, 200u) << percent << " repainted too soon";
                return true;
            }
            EXPECT_LE(before - lastAfter, 200u) << percent << " held back too long";
            usleep(1000);
        }
        return false;
    };
    DWORD before = GetTickCount();
    EXPECT_TRUE(repainted(50)) << "the first at once";
    DWORD after = GetTickCount();
    EXPECT_TRUE(waitsItsTurn(before, after, 60));
    for (int percent : { 99, 99 })
        EXPECT_TRUE(repainted(percent)) << "99 always";
    before = GetTickCount();
    ASSERT_TRUE(repainted(99));
    after = GetTickCount();
    EXPECT_TRUE(waitsItsTurn(before, after, 70));
    EXPECT_TRUE(repainted(100)) << "the end always";
    EXPECT_EQ(page.GetProgress(), -1) << "and the bar goes";
}

} // namespace

namespace {

// A TIFF of 200 × 150 pages, one per colour.
bool WriteTiffPages(const std::filesystem::path& path, const std::vector<COLORREF>& colours)
{
    LTPAGELIST list;
    list.Pages.resize(colours.size());
    for (size_t i = 0; i < colours.size(); ++i) {
        LTBITMAP& page = list.Pages[i];
        if (LtCreateBitmap(&page, TYPE_CONV, 200, 150, 24, ORDER_BGR, nullptr, TOP_LEFT) != LT_SUCCESS)
            return false;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                uint8_t* p = page.Data + size_t(page.BytesPerLine) * y + size_t(x) * 3;
                p[0] = GetBValue(colours[i]);
                p[1] = GetGValue(colours[i]);
                p[2] = GetRValue(colours[i]);
            }
    }
    return LtSaveFilePages(win32::FromUtf8(path.string()).c_str(), &list, FILE_TIF, 24, 0, nullptr) == LT_SUCCESS;
}

constexpr COLORREF kBlue = RGB(30, 40, 220);

TEST_F(ImageViewWindowTest, ChosenTiffPageIsShownUntilTheNextPhoto)
{
    const auto scans = tempDir() / "scans";
    std::filesystem::create_directories(scans);
    const auto tiff = scans / "a_scan.tif";
    ASSERT_TRUE(WriteTiffPages(tiff, { kRed, kGreen, kBlue }));
    std::filesystem::copy_file(tempDir() / "photos" / "b_small.png", scans / "b_small.png");

    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CTifThumbWnd& strip = CTifThumbWnd::GetInstance();
    window->SetTiffStrip(&strip);
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(W(tiff)));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    ASSERT_TRUE(window->IsTiffStripShown());
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetPageCount(), 3);
    RECT client {};
    GetClientRect(page.m_hWnd, &client);
    const int cx = client.right / 2;
    const int cy = client.bottom / 2;
    EXPECT_TRUE(Near(PagePixel(page, cx, cy), kRed));

    // A click on the third page of the strip: the page view shows that page from the strip's
    // loader, and the photo counter stays on the file.
    auto pump = [&] {
        for (int round = 0; round < 100; ++round) {
            strip.GetLoader().WaitUntilIdle(10000);
            Flush();
            CZPVImageObj* image = page.MainLayer()->GetImageObject();
            if (page.GetCurrentSource() == 1 && image->GetIndex() == 2 && image->HasPhoto())
                return true;
        }
        return false;
    };
    Flush();
    const RECT third = strip.GetList().ClientItemRect(2);
    POINT point { (third.left + third.right) / 2, (third.top + third.bottom) / 2 };
    ClientToScreen(strip.GetList().m_hWnd, &point);
    user::test::MouseMove(point.x, point.y);
    user::test::Click();
    ASSERT_TRUE(pump());
    Flush();
    Screenshot(window->GetParent(), "imageview-tiff-page3.png");
    EXPECT_TRUE(Near(PagePixel(page, cx, cy), kBlue));
    EXPECT_EQ(page.GetFolder(), strip.GetPageFolder());
    EXPECT_TRUE(window->IsTiffStripShown());
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetPageCount(), 0);
    // Next and previous start from the TIFF file, not from the page's index.
    EXPECT_EQ(window->GetStripIndex(), 0);

    // The next photo comes from the folder again.
    SendMessageW(window->m_hWnd, WM_COMMAND, MAKEWPARAM(CImageViewWnd::kNextButton, 0), 0);
    ASSERT_TRUE(WaitForPhoto(page, 1));
    EXPECT_EQ(page.GetCurrentSource(), 0);
    EXPECT_EQ(page.GetFolder(), page.GetFirstFolder());
    EXPECT_FALSE(window->IsTiffStripShown());
    EXPECT_EQ(page.MainLayer()->GetImageObject()->GetPageCount(), 1);
    const RECT small = page.MainLayer()->GetImageRect();
    EXPECT_TRUE(Near(PagePixel(page, small.left + 10, small.top + 45), kRed));
    EXPECT_TRUE(Near(PagePixel(page, small.left + 100, small.top + 45), kGreen));
}

} // namespace

namespace {

TEST_F(ImageViewWindowTest, FullScreenBarSlidesInWithItsToolsAndInformationPane)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(W(m_turned)));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd);
    CZPVFullScreenImagePageView& fullPage = *full->GetPageView();
    fullPage.SetFolder(page.GetFirstFolder(), 0);
    fullPage.ShowContent(0, 1, 1);
    ASSERT_TRUE(WaitForPhoto(fullPage, 0));
    RECT client {};
    full->GetClientRect(&client);
    const int w = client.right;
    const int h = client.bottom;
    auto rectOf = [&](HWND child) {
        RECT r {};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, full->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // Hidden at first: the page has the whole screen, the bar's parts no height.
    EXPECT_EQ(full->GetBarHeight(), 0);
    EXPECT_EQ(rectOf(fullPage.m_hWnd).bottom, h);
    EXPECT_EQ(rectOf(full->GetToolWnd()->m_hWnd).bottom - rectOf(full->GetToolWnd()->m_hWnd).top, 0);

    // The mouse on the last row: the bar slides in over a few steps and lands at 95 pixels,
    // the tool window's 34 above the toolbar's 61.
    full->CheckBarSlide(h - 2);
    EXPECT_FALSE(full->IsSliding());
    full->CheckBarSlide(h - 1);
    ASSERT_TRUE(full->IsSliding());
    int steps = 0;
    while (full->IsSliding() && steps < 50) {
        full->OnBarTimer(CFullScreenImageViewWnd::kSlideInTimer);
        ++steps;
    }
    EXPECT_EQ(full->GetBarHeight(), 95);
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 12);
    Flush();
    EXPECT_TRUE(Same(rectOf(full->GetToolWnd()->m_hWnd), { 0, h - 95, w, h - 61 }));
    EXPECT_TRUE(Same(rectOf(full->GetToolbar()->m_hWnd), { 0, h - 61, w, h }));
    EXPECT_EQ(rectOf(fullPage.m_hWnd).bottom, h - 95);
    EXPECT_EQ(full->GetToolWnd()->CounterText(1), u"1");
    EXPECT_EQ(full->GetToolWnd()->CounterText(2), u"/ 2");
    Screenshot(full->m_hWnd, "fullscreen-bar.png");

    // Its buttons act on the full-screen page.
    const int before = fullPage.GetZoomPercent();
    SendMessageW(full->m_hWnd, WM_COMMAND, CImageViewWnd::kZoomInButton, 0);
    EXPECT_EQ(fullPage.GetZoomPercent(), before + 10);

    // The information pane opens at the right and keeps the bar in while it is open.
    SendMessageW(full->m_hWnd, WM_COMMAND, CFullScreenImageViewWnd::kInfoButton, 0);
    Flush();
    ASSERT_TRUE(full->IsInfoPaneShown());
    EXPECT_TRUE(Same(rectOf(full->GetInfoPane()->m_hWnd), { w - 250, 0, w, h - 95 }));
    EXPECT_EQ(rectOf(fullPage.m_hWnd).right, w - 250);
    EXPECT_EQ(full->GetInfoPane()->Title(), u"a_turned.jpg");
    Screenshot(full->m_hWnd, "fullscreen-info.png");
    full->CheckBarSlide(10);
    EXPECT_FALSE(full->IsSliding());
    SendMessageW(full->m_hWnd, CFullScreenImageViewWnd::kToggleInfoMessage, 0, 0);
    EXPECT_FALSE(full->IsInfoPaneShown());
    EXPECT_EQ(rectOf(fullPage.m_hWnd).right, w);

    // The menus' items as the full screen answers them.
    struct Item {
        int id;
        UINT state;
    } const items[] = {
        { 32855, CFullScreenImageViewWnd::kGreyed }, // the pane opens from its button only
        { 32785, CFullScreenImageViewWnd::kGreyed }, { 32846, CFullScreenImageViewWnd::kEnabled },
        { 32777, CFullScreenImageViewWnd::kEnabled }, { 32890, 32873 }, { 19, MF_BYPOSITION },
        { 32799, CFullScreenImageViewWnd::kGreyed }, // no editor in this program
    };
    // Rename counts once its dialog is installed.
    EXPECT_EQ(full->GetMenuItemState(32777), CFullScreenImageViewWnd::kGreyed);
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::Rename, [](CViewerView&) {});
    for (const Item& item : items)
        EXPECT_EQ(full->GetMenuItemState(item.id), item.state) << item.id;
    CViewerControl::SetDialogHandler(CViewerControl::DialogCommand::Rename, {});

    // More than 105 pixels above the bottom: the bar slides out again.
    full->CheckBarSlide(h - 105);
    EXPECT_FALSE(full->IsSliding());
    full->CheckBarSlide(h - 106);
    ASSERT_TRUE(full->IsSliding());
    for (steps = 0; full->IsSliding() && steps < 50; ++steps)
        full->OnBarTimer(CFullScreenImageViewWnd::kSlideOutTimer);
    EXPECT_EQ(full->GetBarHeight(), 0);
    EXPECT_EQ(rectOf(fullPage.m_hWnd).bottom, h);
}

} // namespace

namespace {

// A locked archive opened in the page: the loader learns the password only once the archive
// accepts it, and never a wrong one, even when the user gives up after it.
TEST_F(ImageViewWindowTest, OnlyTheAcceptedArchivePasswordReachesTheLoader)
{
    const auto zip = tempDir() / "photos" / "locked.zip";
    ziptest::WriteZip(zip, { { "a.jpg", "plain" }, { "b.jpg", "locked", false, 0, 0x3C8F'6000, "right" } });
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    CZPCacheManager& loader = m_app->GetViewerModel()->GetCacheManager();

    struct Case {
        const char* name;
        std::vector<std::u16string> answers; // the prompt gives up when they run out
        bool opened;
        std::u16string kept;
    } const cases[] = {
        { "wrong, then cancelled", { u"wrong" }, false, u"" },
        { "wrong, then right", { u"wrong", u"right" }, true, u"right" },
        { "cancelled at once", {}, false, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loader.SetArchivePassword(u"");
        std::vector<std::u16string> answers = c.answers;
        std::vector<bool> retries;
        page.SetPasswordPrompt([&](const std::u16string&, bool retry, std::u16string* password) {
            retries.push_back(retry);
            if (answers.empty())
                return false;
            *password = answers.front();
            answers.erase(answers.begin());
            return true;
        });
        EXPECT_EQ(page.OpenPath(W(zip)), c.opened);
        EXPECT_EQ(loader.GetArchivePassword(), c.kept);
        EXPECT_EQ(retries.size(), c.opened ? c.answers.size() : c.answers.size() + 1);
        if (!retries.empty()) {
            EXPECT_FALSE(retries.front()) << "the first ask is not a retry";
        }
        // Given up: the folder that holds the archive is opened instead.
        CZPFolder* folder = page.GetFirstFolder();
        ASSERT_TRUE(folder);
        std::string shown = win32::ToUtf8(folder->GetPath());
        std::replace(shown.begin(), shown.end(), '\\', '/');
        EXPECT_EQ(shown, (c.opened ? zip : zip.parent_path()).string());
        Flush();
    }
}

// The full screen shows the strip of a multi-page TIFF whatever the case of its extension; a
// page chosen in it is shown, a photo of another kind takes the strip away, and the strip
// outlives the full-screen window.
TEST_F(ImageViewWindowTest, FullScreenShowsTheTiffStripAndItsPages)
{
    const auto scans = tempDir() / "scans";
    std::filesystem::create_directories(scans);
    const char* const tiffs[] = { "a_scan.TIF", "b_scan.Tiff", "c_scan.tif" };
    for (const char* name : tiffs)
        ASSERT_TRUE(WriteTiffPages(scans / name, { kRed, kGreen, kBlue }));
    std::filesystem::copy_file(tempDir() / "photos" / "b_small.png", scans / "d_small.png");

    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(W(scans / "d_small.png")));
    ASSERT_TRUE(WaitForPhoto(page, 3));
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    auto* full = static_cast<CFullScreenImageViewWnd*>(m_view->GetViewerWnd(kWndFullScreen, 0));
    ASSERT_TRUE(full && full->m_hWnd);
    CTifThumbWnd& strip = CTifThumbWnd::GetInstance();
    full->SetTiffStrip(&strip);
    CZPVFullScreenImagePageView& fullPage = *full->GetPageView();
    fullPage.SetFolder(page.GetFirstFolder(), 0);
    fullPage.ShowContent(0, 1, 1);
    ASSERT_TRUE(WaitForPhoto(fullPage, 0));
    Flush();
    RECT client {};
    full->GetClientRect(&client);
    auto rectOf = [&](HWND child) {
        RECT r {};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, full->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    // The strip stands at the left, 107 pixels wide, the page beside it.
    ASSERT_TRUE(full->IsTiffStripShown());
    ASSERT_EQ(GetParent(strip.m_hWnd), full->m_hWnd);
    EXPECT_TRUE(IsWindowVisible(strip.m_hWnd));
    EXPECT_TRUE(Same(rectOf(strip.m_hWnd), { 0, 0, 107, client.bottom }));
    EXPECT_TRUE(Same(rectOf(fullPage.m_hWnd), { 107, 0, client.right, client.bottom }));
    RECT pageClient {};
    GetClientRect(fullPage.m_hWnd, &pageClient);
    const int cx = pageClient.right / 2;
    // The notice plate covers the middle of the small page until it fades: look above it.
    const int y = fullPage.MainLayer()->GetImageRect().top + 6;
    EXPECT_TRUE(Near(PagePixel(fullPage, cx, y), kRed));

    // A click on the third page shows the blue page from the strip's loader.
    const RECT third = strip.GetList().ClientItemRect(2);
    POINT point { (third.left + third.right) / 2, (third.top + third.bottom) / 2 };
    ClientToScreen(strip.GetList().m_hWnd, &point);
    user::test::MouseMove(point.x, point.y);
    user::test::Click();
    bool shown = false;
    for (int round = 0; round < 100 && !shown; ++round) {
        strip.GetLoader().WaitUntilIdle(10000);
        Flush();
        CZPVImageObj* image = fullPage.MainLayer()->GetImageObject();
        shown = fullPage.GetCurrentSource() == 1 && image->GetIndex() == 2 && image->HasPhoto();
    }
    ASSERT_TRUE(shown);
    Flush();
    Screenshot(full->m_hWnd, "fullscreen-tiff-page3.png");
    EXPECT_TRUE(Near(PagePixel(fullPage, cx, y), kBlue));
    EXPECT_TRUE(full->IsTiffStripShown());
    // Next and previous start from the TIFF file, not from the page's index.
    EXPECT_EQ(full->GetStripIndex(), 0);

    // The next photos: two more TIFFs (the strip stays, on their first page), then a PNG (the
    // strip goes and the page takes the whole width).
    struct Step {
        int index;
        bool strip;
    } const steps[] = { { 1, true }, { 2, true }, { 3, false } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.index);
        SendMessageW(full->m_hWnd, WM_COMMAND, MAKEWPARAM(CImageViewWnd::kNextButton, 0), 0);
        ASSERT_TRUE(WaitForPhoto(fullPage, step.index));
        Flush();
        EXPECT_EQ(fullPage.GetCurrentSource(), 0);
        EXPECT_EQ(full->IsTiffStripShown(), step.strip);
        EXPECT_EQ(IsWindowVisible(strip.m_hWnd) != FALSE, step.strip);
        EXPECT_EQ(rectOf(fullPage.m_hWnd).left, step.strip ? 107 : 0);
    }
    Screenshot(full->m_hWnd, "fullscreen-after-tiff.png");

    // Back on a TIFF, then the full screen closes: the strip's window stays alive, hidden.
    SendMessageW(full->m_hWnd, WM_COMMAND, MAKEWPARAM(CImageViewWnd::kPrevButton, 0), 0);
    ASSERT_TRUE(WaitForPhoto(fullPage, 2));
    Flush();
    EXPECT_TRUE(full->IsTiffStripShown());
    EXPECT_EQ(GetParent(strip.m_hWnd), full->m_hWnd);
    full->DestroyWindow();
    Flush();
    EXPECT_TRUE(IsWindow(strip.m_hWnd));
    EXPECT_FALSE(IsWindowVisible(strip.m_hWnd));

    // Full screen again (its window made anew): the strip comes back for the TIFF.
    m_view->ShowViewerWnd(kWndImageView, 1, 0);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 1, 0), 1);
    ASSERT_TRUE(full->m_hWnd);
    fullPage.SetFolder(page.GetFirstFolder(), 0);
    fullPage.ShowContent(1, 1, 1);
    ASSERT_TRUE(WaitForPhoto(fullPage, 1));
    Flush();
    EXPECT_TRUE(full->IsTiffStripShown());
    EXPECT_EQ(GetParent(strip.m_hWnd), full->m_hWnd);
    EXPECT_TRUE(IsWindowVisible(strip.m_hWnd));
    EXPECT_TRUE(Near(PagePixel(fullPage, cx, fullPage.MainLayer()->GetImageRect().top + 6), kRed));

    // A page chosen in this second session is found and shown too: the second page, green.
    const RECT second = strip.GetList().ClientItemRect(1);
    ASSERT_GT(second.bottom, second.top);
    point = { (second.left + second.right) / 2, (second.top + second.bottom) / 2 };
    ClientToScreen(strip.GetList().m_hWnd, &point);
    user::test::MouseMove(point.x, point.y);
    user::test::Click();
    shown = false;
    for (int round = 0; round < 100 && !shown; ++round) {
        strip.GetLoader().WaitUntilIdle(10000);
        Flush();
        CZPVImageObj* image = fullPage.MainLayer()->GetImageObject();
        shown = fullPage.GetCurrentSource() == 1 && image->GetIndex() == 1 && image->HasPhoto();
    }
    ASSERT_TRUE(shown);
    Flush();
    Screenshot(full->m_hWnd, "fullscreen-again-tiff-page2.png");
    EXPECT_TRUE(Near(PagePixel(fullPage, cx, fullPage.MainLayer()->GetImageRect().top + 6), kGreen));
    EXPECT_EQ(strip.GetSelectedPage(), 1);
    // The next and previous steps still start from the TIFF, the second photo of the folder.
    EXPECT_EQ(full->GetStripIndex(), 1);
}

} // namespace

namespace {

// Stored 2400 × 1600: the left half red, the right half black and white stripes two pixels
// wide across x, which only the full resolution can show.
LTBITMAP RedAndStripes()
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, 2400, 1600, 24, ORDER_BGR, nullptr, TOP_LEFT);
    for (int32_t y = 0; y < 1600; ++y)
        for (int32_t x = 0; x < 2400; ++x) {
            uint8_t* p = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * 3;
            const COLORREF c = x < 1200 ? kRed : (x / 2) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return b;
}

int Luma(COLORREF c)
{
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}

// A camera-sized photo opens from a scaled decode at exactly the fitted size, and zooming to
// 100 % brings the full resolution with its finest detail; the EXIF orientation holds in both.
TEST_F(ImageViewWindowTest, FittedPhotoIsDecodedSmallAndZoomBringsFullDetail)
{
    struct Case {
        const char* name;
        int orientation;
        int shownW, shownH;
        RECT fitted; // in the 998 × 608 page
        // Fractions of the shown photo: a point of the red half and one of the stripes, and
        // the direction the stripes alternate in as shown.
        double redX, redY, stripeX, stripeY;
        bool stripesAlongX;
    } const cases[] = {
        { "as stored", 1, 2400, 1600, { 43, 0, 955, 608 }, 0.25, 0.5, 0.75, 0.5, true },
        { "turned by orientation 6", 6, 1600, 2400, { 296, 0, 702, 608 }, 0.5, 0.25, 0.5, 0.75, false },
    };
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = tempDir() / (std::string("fine-") + std::to_string(c.orientation));
        std::filesystem::create_directories(folder);
        const auto path = folder / "fine.jpg";
        LTBITMAP photo = RedAndStripes();
        ASSERT_TRUE(Write(path, photo, FILE_JPEG, 24));
        LtFreeBitmap(&photo);
        if (c.orientation != 1) {
            ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), c.orientation), LT_SUCCESS);
        }

        ASSERT_TRUE(page.OpenPath(W(path)));
        ASSERT_TRUE(WaitForPhoto(page, 0));
        CZPVImageObj* image = page.MainLayer()->GetImageObject();
        EXPECT_EQ(image->PhotoWidth(), c.shownW);
        EXPECT_EQ(image->PhotoHeight(), c.shownH);
        const RECT fitted = page.MainLayer()->GetImageRect();
        EXPECT_TRUE(Same(fitted, c.fitted))
            << fitted.left << "," << fitted.top << "," << fitted.right << "," << fitted.bottom;
        // Decoded at the fitted size itself: one bitmap pixel per screen pixel. (The decode
        // truncates where the fit rule rounds, so a side may be one pixel short.)
        ASSERT_TRUE(image->IsReduced());
        EXPECT_NEAR(image->GetBitmap()->GetWidth(), c.fitted.right - c.fitted.left, 1);
        EXPECT_NEAR(image->GetBitmap()->GetHeight(), c.fitted.bottom - c.fitted.top, 1);
        auto at = [](const RECT& r, double fx, double fy) {
            return POINT { r.left + static_cast<int>((r.right - r.left) * fx),
                r.top + static_cast<int>((r.bottom - r.top) * fy) };
        };
        const POINT red = at(fitted, c.redX, c.redY);
        EXPECT_TRUE(Near(PagePixel(page, red.x, red.y), kRed));
        // Fitted, the stripes blend into grey.
        const POINT grey = at(fitted, c.stripeX, c.stripeY);
        const int blended = Luma(PagePixel(page, grey.x, grey.y));
        EXPECT_GT(blended, 70);
        EXPECT_LT(blended, 190);
        Screenshot(window->GetParent(),
            (std::string("imageview-fine-fitted-") + std::to_string(c.orientation) + ".png").c_str());

        // 100 %: the full resolution is decoded and every stripe shows.
        EXPECT_EQ(page.SetZoomPercent(100), 100);
        Flush();
        EXPECT_FALSE(image->IsReduced());
        EXPECT_EQ(image->GetBitmap()->GetWidth(), c.shownW);
        EXPECT_EQ(image->GetBitmap()->GetHeight(), c.shownH);
        const RECT full = page.MainLayer()->GetImageRect();
        EXPECT_EQ(full.right - full.left, c.shownW);
        EXPECT_EQ(full.bottom - full.top, c.shownH);
        Screenshot(
            window->GetParent(), (std::string("imageview-fine-100-") + std::to_string(c.orientation) + ".png").c_str());
        // Near the middle of the page, inside the stripes: neighbours two pixels apart are a
        // black and a white stripe.
        const POINT middle { 499 + (c.stripesAlongX ? 150 : 0), 304 + (c.stripesAlongX ? 0 : 150) };
        int sharpPairs = 0;
        for (int step = 0; step < 8; ++step) {
            const int x = middle.x + (c.stripesAlongX ? step : 0);
            const int y = middle.y + (c.stripesAlongX ? 0 : step);
            const COLORREF a = PagePixel(page, x, y);
            const COLORREF b = PagePixel(page, x + (c.stripesAlongX ? 2 : 0), y + (c.stripesAlongX ? 0 : 2));
            sharpPairs += std::abs(Luma(a) - Luma(b)) > 150 ? 1 : 0;
        }
        EXPECT_GE(sharpPairs, 6);
        // The red half is still where the orientation puts it.
        const POINT redFull = at(full, c.redX, c.redY);
        if (redFull.x >= 0 && redFull.x < 998 && redFull.y >= 0 && redFull.y < 608) {
            EXPECT_TRUE(Near(PagePixel(page, redFull.x, redFull.y), kRed));
        } else {
            EXPECT_TRUE(Near(PagePixel(page, c.stripesAlongX ? 100 : 499, c.stripesAlongX ? 304 : 100), kRed));
        }
    }
}

} // namespace

namespace {

TEST_F(ImageViewWindowTest, ADroppedPhotoThatDoesNotOpenLeavesTheNextOneItsTurn)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    // A photo that is gone by the time it is dropped, then one that is there.
    const auto gone = tempDir() / "elsewhere" / "gone.jpg";
    const auto photo = tempDir() / "photos" / "b_small.png";
    POINT screen { 500, 300 };
    ClientToScreen(page.m_hWnd, &screen);
    ASSERT_TRUE(user::DeliverDroppedFiles(m_view->GetMainFrameHwnd(), screen, { W(gone), W(photo) }));
    Flush();
    CZPFolder* folder = page.GetFirstFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(page.GetSelectedIndex(), folder->IndexOfName(u"b_small.png"));
}

// A photo of the cloud drive's mirror is its thumbnail; its full-size file is shown in its place,
// at once when it is there, else once its download has finished.
TEST_F(ImageViewWindowTest, ACloudThumbnailGivesWayToItsFullSizeFile)
{
    const auto mirror = tempDir() / "mirror";
    auto write = [](const std::filesystem::path& path, int width, int height) {
        std::filesystem::create_directories(path.parent_path());
        LTBITMAP bitmap = Halves(width, height);
        const bool written = Write(path, bitmap, FILE_PNG, 24, 6);
        LtFreeBitmap(&bitmap);
        return written;
    };
    ASSERT_TRUE(write(mirror / "Thumb" / "a" / "p1.png", 120, 90));
    ASSERT_TRUE(write(mirror / "Org" / "a" / "p1.png", 640, 480));
    ASSERT_TRUE(write(mirror / "Thumb" / "b" / "p2.png", 120, 90));
    std::vector<std::u16string> asked;
    std::vector<CloudPhotoSource::Progress> downloads;
    std::vector<const void*> forgotten;
    const std::u16string thumbRoot = W(mirror / "Thumb") + u"/";
    SetCloudPhotoSource({
        [&](const std::u16string& path) {
            return path.rfind(thumbRoot, 0) == 0 ? W(mirror / "Org") + u"/" + path.substr(thumbRoot.size()) : u"";
        },
        [&](const std::u16string& thumb, const void*, CloudPhotoSource::Progress progress) {
            asked.push_back(thumb);
            downloads.push_back(std::move(progress));
            return true;
        },
        [&](const void* owner) { forgotten.push_back(owner); },
    });
    // The source goes before this test's records do, whichever way the test ends.
    struct Uninstall {
        ~Uninstall() { SetCloudPhotoSource({}); }
    } uninstall;
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();

    ASSERT_TRUE(page.OpenPath(W(mirror / "Thumb" / "a" / "p1.png")));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    CZPVImageObj* image = page.MainLayer()->GetImageObject();
    EXPECT_EQ(image->PhotoWidth(), 640) << "the full-size file, not the thumbnail";
    EXPECT_EQ(image->GetFilePath(), W(mirror / "Org" / "a" / "p1.png"));
    EXPECT_TRUE(asked.empty());

    ASSERT_TRUE(page.OpenPath(W(mirror / "Thumb" / "b" / "p2.png")));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    image = page.MainLayer()->GetImageObject();
    EXPECT_EQ(image->PhotoWidth(), 120) << "the thumbnail until the download ends";
    ASSERT_EQ(asked, std::vector<std::u16string> { W(mirror / "Thumb" / "b" / "p2.png") });
    EXPECT_EQ(page.GetProgress(), 1);
    struct Step {
        int state;
        int64_t done;
        int progress;
    };
    // Below 1 % nothing changes; 99 % while the file loads, then done.
    for (const Step& step : { Step { 0, 5, 1 }, Step { 0, 500, 50 }, Step { 0, 999, 99 } }) {
        downloads[0](step.state, 1000, step.done);
        EXPECT_EQ(page.GetProgress(), step.progress) << step.done;
    }
    ASSERT_TRUE(write(mirror / "Org" / "b" / "p2.png", 320, 240));
    downloads[0](2, 1000, 1000);
    EXPECT_EQ(page.GetProgress(), -1);
    EXPECT_EQ(image->PhotoWidth(), 320);
    // A thumbnail decoded late does not take the full-size file's place.
    WaitForPhoto(page, 0);
    Flush();
    EXPECT_EQ(page.MainLayer()->GetImageObject()->PhotoWidth(), 320);
    Screenshot(window->GetParent(), "imageview-cloud-fullsize.png");
    // 320 × 240 at its own size in the middle: red left half, green right half.
    EXPECT_TRUE(Near(PagePixel(page, 420, 300), kRed));
    EXPECT_TRUE(Near(PagePixel(page, 580, 300), kGreen));
    EXPECT_TRUE(Near(PagePixel(page, 320, 300), kBackground, 2));

    // A stopped download ends the progress and leaves the thumbnail; without a source no photo
    // is a cloud photo.
    ASSERT_TRUE(write(mirror / "Thumb" / "b" / "p3.png", 120, 90));
    ASSERT_TRUE(page.OpenPath(W(mirror / "Thumb" / "b" / "p3.png")));
    ASSERT_TRUE(WaitForPhoto(page, 1));
    ASSERT_EQ(downloads.size(), 2u);
    downloads[1](1, 0, 0);
    EXPECT_EQ(page.GetProgress(), -1);
    EXPECT_EQ(page.MainLayer()->GetImageObject()->PhotoWidth(), 120);
}

} // namespace

// The control's tool and selection commands reach the tools of the photo shown.
TEST_F(ImageViewWindowTest, TheToolAndSelectionCommandsReachTheShownPhotosTools)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    auto* window = static_cast<CImageViewWnd*>(m_view->GetViewerWnd(kWndImageView, 0));
    CZPVImagePageView& page = *window->GetPageView();
    // No photo yet: no layer with tools to take a tool or a selection.
    if (!page.Selected()) {
        EXPECT_FALSE(page.SetCurrentTool(CZPVToolManager::kSelect));
        EXPECT_FALSE(page.SelectWholePhoto(1));
        EXPECT_EQ(page.GetCurrentToolKind(), 0);
    }
    ASSERT_TRUE(page.OpenPath(win32::FromUtf8(m_turned.string())));
    ASSERT_TRUE(WaitForPhoto(page, 0));
    auto* layer = dynamic_cast<CVirtualImageViewLayer*>(page.Selected());
    ASSERT_TRUE(layer && layer->GetToolManager());
    CZPVToolManager& tools = *layer->GetToolManager();
    EXPECT_TRUE(page.SetCurrentTool(CZPVToolManager::kNormal));
    EXPECT_TRUE(page.SelectWholePhoto(0));
    IZPControlBase* control = m_app->GetViewerControl();
    for (int kind : { CZPVToolManager::kSelect, CZPVToolManager::kPanning, CZPVToolManager::kNormal }) {
        ControlBaseBroadcast(control, kSetCurrentTool, kind);
        EXPECT_EQ(tools.GetCurrentToolKind(), kind);
        EXPECT_EQ(page.GetCurrentToolKind(), kind);
    }
    ControlBaseBroadcast(control, kSelectAll);
    ASSERT_TRUE(tools.HasSelection());
    const RECT all = tools.GetSelection();
    EXPECT_EQ(all.right - all.left, layer->GetImageObject()->PhotoWidth());
    ControlBaseBroadcast(control, kSelectNone);
    EXPECT_FALSE(tools.HasSelection());
}

} // namespace viewer
