#include "ViewerAppDriver.h"
#include "suitelists/CZPClipboardUtil.h"
#include "usericonresource.h"

#include "core/frame/CMainFrame.h"
#include "CViewerProgram.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "ExifFiles.h"
#include "core/frame/MainFrameRules.h"
#include "TempEnv.h"
#include "core/app/EnvironKey.h"
#include "core/app/UiTextTable.h"
#include "core/app/ViewerStartup.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "ZipWriter.h"
#include "ProgramServices.h"
#include "common/registry/CRegistry.h"
#include "dialogs/pages/SettingsServices.h"
#include "core/login/LoginSharing.h"
#include "PhotoRecords.h"
#include "ProgramMenus.h"
#include "core/menus/MenuIds.h"
#include "common/windows/TerminationWatcher.h"
#include "common/settings/CZPRegData.h"
#include "core/formats/CImageFormat.h"
#include "core/formats/CImageFormatList.h"
#include "core/formats/DesktopAssociations.h"
#include "dialogs/print/CCmdPhotoPrint.h"
#include "core/control/CViewerControl.h"
#include "atlimage.h"
#include "menu/CSkinMenu.h"
#include "winusermenu.h"
#include "winutf.h"
#include "core/view/ViewerWindowTypes.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;


namespace {

namespace fs = std::filesystem;
using viewertest::ViewerAppDriver;

// The work area of the null display's one monitor (1920×1080 less a 40-pixel bar).
constexpr RECT kWorkArea { 0, 0, 1920, 1040 };

uint32_t Rgb(uint32_t pixel)
{
    return pixel & 0xFFFFFF;
}

bool IsDark(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
}

RECT ChildRect(HWND parent, HWND child)
{
    RECT r {};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class KelvoViewerTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_secrets);
        SetUpdateCheck(nullptr);
        // The update check at start asks a loopback address where nothing answers, so no
        // program run by a test reaches the real update server.
        PointUpdateServerAt("https://127.0.0.1:9");
    }
    static void PointUpdateServerAt(const std::string& base)
    {
        ASSERT_TRUE(CRegistry(HKEY_CURRENT_USER)
                .WriteString(u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Upgrader", u"Server",
                    win32::FromUtf8(base).c_str()));
    }
    void TearDown() override
    {
        m_driver.Stop();
        SetUpdateCheck(nullptr);
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    // A folder of generated photos: one turned by its EXIF orientation, one with a Korean name.
    fs::path PhotoFolder()
    {
        const fs::path folder = tempDir() / "사진";
        fs::create_directories(folder);
        WritePhoto(folder / "가을 풍경.jpg", 160, 120);
        WritePhoto(folder / "portrait.jpg", 120, 90);
        glimmora::test::WriteExif(folder / "portrait.jpg", { { "Exif.Image.Orientation", "6" } });
        return folder;
    }

    void WritePhoto(const fs::path& path, int width, int height)
    {
        CZPLeadBitmap bitmap;
        ASSERT_TRUE(bitmap.CreateBlank(width, height, 24));
        ASSERT_TRUE(bitmap.SaveFile(win32::FromUtf8(path.string()).c_str(), 10, 24, 80));
    }

    static void SavePlacement(const RECT& normal, UINT show)
    {
        WINDOWPLACEMENT placement {};
        placement.length = sizeof placement;
        placement.showCmd = show;
        placement.rcNormalPosition = normal;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kEnvironKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegSetValueExW(key, u"SaveWindowPos", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&placement), 44);
        RegCloseKey(key);
    }

    static bool ReadPlacement(WINDOWPLACEMENT& placement)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kEnvironKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        DWORD size = 44;
        DWORD type = 0;
        const bool read
            = RegQueryValueExW(key, u"SaveWindowPos", nullptr, &type, reinterpret_cast<BYTE*>(&placement), &size)
                == ERROR_SUCCESS
            && size == 44;
        RegCloseKey(key);
        return read;
    }

    RECT FrameRect() const
    {
        RECT r {};
        GetWindowRect(m_driver.FrameHwnd(), &r);
        return r;
    }

    MemorySecretStore m_secrets;
    ViewerAppDriver m_driver;
};

TEST_F(KelvoViewerTest, StartsOnAFolderOfPhotosWithItsSkinnedCaption)
{
    const fs::path folder = PhotoFolder();
    // The frame alone: no viewer window in it, so its own background and title show.
    m_driver.SetWindowFactory([](int, CViewerView&) { return std::unique_ptr<CViewerWndBase>(); });
    ASSERT_TRUE(m_driver.StartOn(folder));
    CMainFrame* frame = m_driver.Frame();
    const HWND hwnd = m_driver.FrameHwnd();
    ASSERT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(frame->WindowTitle(), u"글리모라");
    WCHAR className[64] {};
    GetClassNameW(hwnd, className, 64);
    EXPECT_EQ(std::u16string(className), u"VeloraGlimmora");

    RECT client {};
    GetClientRect(hwnd, &client);
    const int w = client.right;
    // The caption strip is the skin's paper, the rest the frame's dark background.
    EXPECT_EQ(Rgb(m_driver.Pixel(w / 2, 12)), 0xF4F6F8u);
    EXPECT_EQ(Rgb(m_driver.Pixel(w / 2, kCaptionHeight + 40)), 0x1E2026u);
    EXPECT_EQ(Rgb(m_driver.Pixel(10, client.bottom - 10)), 0x1E2026u);

    // Caption buttons: close 6 pixels in from the right, maximise and minimise left of it,
    // restore hidden while not maximised, the main menu at (6, 1).
    const HWND close = frame->Button(kButtonClose).m_hWnd;
    const HWND maximise = frame->Button(kButtonMaximise).m_hWnd;
    const HWND minimise = frame->Button(kButtonMinimise).m_hWnd;
    const RECT closeAt = ChildRect(hwnd, close);
    const RECT maxAt = ChildRect(hwnd, maximise);
    const RECT minAt = ChildRect(hwnd, minimise);
    const RECT menuAt = ChildRect(hwnd, frame->Button(kButtonMainMenu).m_hWnd);
    EXPECT_EQ(closeAt.right, w - 6);
    EXPECT_EQ(closeAt.top, 5);
    EXPECT_EQ(maxAt.right, closeAt.left);
    EXPECT_EQ(minAt.right, maxAt.left);
    EXPECT_LE(closeAt.bottom, kCaptionHeight);
    EXPECT_EQ(menuAt.left, 6);
    EXPECT_EQ(menuAt.top, 1);
    EXPECT_FALSE(IsWindowVisible(frame->Button(kButtonRestore).m_hWnd));
    EXPECT_TRUE(IsWindowVisible(close));
    // The close button shows its face (white inside its border), not the caption under it.
    EXPECT_EQ(Rgb(m_driver.Pixel(closeAt.left + 3, (closeAt.top + closeAt.bottom) / 2)), 0xFFFFFFu);

    // A photo's name is drawn centred in the caption, in dark text; none before.
    auto darkInCaption = [&] {
        int dark = 0;
        for (int y = 7; y < kCaptionHeight; ++y)
            for (int x = w / 2 - 80; x < w / 2 + 80; ++x)
                dark += IsDark(m_driver.Pixel(x, y)) ? 1 : 0;
        return dark;
    };
    EXPECT_EQ(darkInCaption(), 0);
    frame->SetTitle(u"가을 풍경.jpg", nullptr);
    m_driver.PumpUntilIdle();
    EXPECT_GT(darkInCaption(), 40);
    EXPECT_EQ(frame->WindowTitle(), u"가을 풍경.jpg - 글리모라");
    const int hide = 1;
    frame->SetTitle(u"가을 풍경.jpg", &hide);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(darkInCaption(), 0);
    EXPECT_EQ(frame->WindowTitle(), u"가을 풍경.jpg - 글리모라");

    frame->SetTitle(u"가을 풍경.jpg", nullptr);
    m_driver.PumpUntilIdle();
    // Asked for its text the frame gives none and leaves the buffer alone: the caption is its
    // own drawing, which the request paints again.
    WCHAR text[32] = u"unchanged";
    EXPECT_EQ(SendMessageW(hwnd, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text)), 0);
    EXPECT_EQ(std::u16string(text), u"unchanged");
    m_driver.PumpUntilIdle();
    EXPECT_GT(darkInCaption(), 40);
    const fs::path shot = tempDir() / "frame.png";
    ASSERT_TRUE(m_driver.Screenshot(shot));
    EXPECT_GT(fs::file_size(shot), 1000u);
    if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
        fs::copy_file(shot, fs::path(keep) / "kelvoviewer-frame.png", fs::copy_options::overwrite_existing);
}

// A browser that records the frame's folder requests and paints itself one colour.
class RecordingBrowser : public CViewerWndBase, public IBrowserWnd {
public:
    static constexpr COLORREF kFill = RGB(0x40, 0xA0, 0x60);

    explicit RecordingBrowser(CViewerView& view)
        : CViewerWndBase(&view, kWndBrowser)
    {
    }
    ~RecordingBrowser() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    int CreateWnd(HWND parent, LPARAM) override
    {
        RECT rect { 0, 26, 100, 100 };
        return Create(parent, rect, u"Glimmora_ThumbnailWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) != nullptr;
    }

    BEGIN_MSG_MAP(RecordingBrowser)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    CHAIN_MSG_MAP(CViewerWndBase)
    END_MSG_MAP()
    int QueryState(int, int, int) override { return 1; }
    void OnShowChanged(int*, int*) override { }
    int GetMinTrackWidth() override { return minTrackWidth; }
    int TranslateInput(MSG* message) override
    {
        offered.push_back(message->message);
        return 1;
    }
    IBrowserWnd* AsBrowser() override { return this; }

    bool CanLeave() override { return true; }
    bool IsBusy() override { return false; }
    int GetViewStyle() override { return 32935; }
    IBaseList* GetListObject() override { return nullptr; }
    void SetThumbMaximize(int) override { }
    void SetViewStyle(int) override { }
    void SortList(int, int) override { }
    void MoveUpDir() override { }
    void ToggleItemInfoView() override { }
    void RotateSelection(int) override { }
    void FlipSelection(int) override { }
    void GrowThumbnails() override { }
    void ShrinkThumbnails() override { }
    void RequestFolder(const std::u16string& path, int, int) override { requests.push_back(path); }

    std::vector<std::u16string> requests;
    std::vector<UINT> offered;
    int minTrackWidth { 740 };

private:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&)
    {
        PAINTSTRUCT ps {};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        HBRUSH brush = CreateSolidBrush(kFill);
        RECT client {};
        ::GetClientRect(m_hWnd, &client);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
};

class KelvoViewerBrowserTest : public KelvoViewerTest {
protected:
    void SetUp() override
    {
        KelvoViewerTest::SetUp();
        m_driver.SetWindowFactory([this](int type, CViewerView& view) -> std::unique_ptr<CViewerWndBase> {
            if (type != kWndBrowser)
                return nullptr;
            auto made = std::make_unique<RecordingBrowser>(view);
            browser = made.get();
            return made;
        });
    }

    RecordingBrowser* browser { nullptr };
};

TEST_F(KelvoViewerBrowserTest, TheBrowserFillsTheFrameBelowTheCaptionAndGetsTheStartFolder)
{
    const fs::path folder = PhotoFolder();
    // A relative path is taken from the folder the program was started in.
    ASSERT_TRUE(m_driver.StartOn("사진", tempDir()));
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->requests.size(), 1u);
    EXPECT_EQ(browser->requests[0], win32::FromUtf8(folder.string()));

    const HWND hwnd = m_driver.FrameHwnd();
    RECT client {};
    GetClientRect(hwnd, &client);
    const RECT at = ChildRect(hwnd, browser->m_hWnd);
    const RECT expected { 0, kCaptionHeight, client.right, client.bottom };
    EXPECT_TRUE(EqualRect(&at, &expected));
    const uint32_t fill = (GetRValue(RecordingBrowser::kFill) << 16) | (GetGValue(RecordingBrowser::kFill) << 8)
        | GetBValue(RecordingBrowser::kFill);
    EXPECT_EQ(Rgb(m_driver.Pixel(client.right / 2, client.bottom / 2)), fill);
    // The frame's rounded corner is cut from the window: the edges beside it are the browser's.
    EXPECT_EQ(Rgb(m_driver.Pixel(client.right - 1, client.bottom - 7)), fill);
    EXPECT_EQ(Rgb(m_driver.Pixel(client.right - 7, client.bottom - 1)), fill);
    EXPECT_EQ(Rgb(m_driver.Pixel(client.right / 2, 12)), 0xF4F6F8u);

    // Resizing the frame lays the browser out again.
    SetWindowPos(hwnd, nullptr, 0, 0, 1200, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_driver.PumpUntilIdle();
    const RECT resized = ChildRect(hwnd, browser->m_hWnd);
    const RECT wider { 0, kCaptionHeight, 1200, 800 };
    EXPECT_TRUE(EqualRect(&resized, &wider));
    EXPECT_EQ(ChildRect(hwnd, m_driver.Frame()->Button(kButtonClose).m_hWnd).right, 1200 - 6);
}

// The frame paints only around the window in front: its caption must still be whole after a
// new title and after growing, and its own background must never cover the browser.
TEST_F(KelvoViewerBrowserTest, TheCaptionRepaintsAroundTheBrowserWithoutCoveringIt)
{
    PhotoFolder();
    ASSERT_TRUE(m_driver.StartOn("사진", tempDir()));
    ASSERT_NE(browser, nullptr);
    CMainFrame* frame = m_driver.Frame();
    const HWND hwnd = m_driver.FrameHwnd();
    const uint32_t fill = (GetRValue(RecordingBrowser::kFill) << 16) | (GetGValue(RecordingBrowser::kFill) << 8)
        | GetBValue(RecordingBrowser::kFill);
    auto darkInCaption = [&](int middle) {
        int dark = 0;
        for (int y = 7; y < kCaptionHeight; ++y)
            for (int x = middle - 80; x < middle + 80; ++x)
                dark += IsDark(m_driver.Pixel(x, y)) ? 1 : 0;
        return dark;
    };
    auto expectBrowserShows = [&](int width, int height) {
        for (const POINT at : { POINT { 1, kCaptionHeight }, POINT { width / 2, kCaptionHeight + 40 },
                 POINT { width - 1, height - 7 }, POINT { width - 7, height - 1 } }) {
            SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
            EXPECT_EQ(Rgb(m_driver.Pixel(at.x, at.y)), fill);
        }
    };
    RECT client {};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(darkInCaption(client.right / 2), 0);
    frame->SetTitle(u"가을 풍경.jpg", nullptr);
    m_driver.PumpUntilIdle();
    EXPECT_GT(darkInCaption(client.right / 2), 40);
    expectBrowserShows(client.right, client.bottom);

    // Growing uncovers caption the last paint never drew: it is drawn, the name centred anew.
    SetWindowPos(hwnd, nullptr, 0, 0, 1400, 900, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_driver.PumpUntilIdle();
    const RECT close = ChildRect(hwnd, frame->Button(kButtonClose).m_hWnd);
    EXPECT_EQ(Rgb(m_driver.Pixel(close.left - 200, 3)), 0xF4F6F8u);
    EXPECT_EQ(Rgb(m_driver.Pixel(1100, 12)), 0xF4F6F8u);
    EXPECT_GT(darkInCaption(700), 40);
    EXPECT_EQ(Rgb(m_driver.Pixel(close.left + 3, (close.top + close.bottom) / 2)), 0xFFFFFFu);
    expectBrowserShows(1400, 900);

    // A paint of the close button alone still gives it the caption under it: its picture's
    // corner is clear, so the caption shows there.
    EXPECT_EQ(Rgb(m_driver.Pixel(close.left, close.top)), 0xF4F6F8u);
    RedrawWindow(hwnd, &close, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(Rgb(m_driver.Pixel(close.left + 3, (close.top + close.bottom) / 2)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(m_driver.Pixel(close.left, close.top)), 0xF4F6F8u);
    EXPECT_EQ(Rgb(m_driver.Pixel(close.left - 200, 3)), 0xF4F6F8u);
}

TEST_F(KelvoViewerBrowserTest, TheThumbnailLayoutCoversTheMonitorWithoutCaptionButtons)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    ASSERT_NE(browser, nullptr);
    CMainFrame* frame = m_driver.Frame();
    const HWND hwnd = m_driver.FrameHwnd();
    const RECT normal = FrameRect();
    m_driver.Model()->GetSettings().SetThumbListMaximize(0, 1);
    frame->EnterThumbMaximizeLayout();
    m_driver.PumpUntilIdle();
    const RECT monitor { 0, 0, 1920, 1080 };
    const RECT covered = FrameRect();
    EXPECT_TRUE(EqualRect(&covered, &monitor));
    for (MainFrameButton id : { kButtonMainMenu, kButtonMinimise, kButtonMaximise, kButtonRestore, kButtonClose })
        EXPECT_FALSE(IsWindowVisible(frame->Button(id).m_hWnd)) << id;
    const RECT whole = ChildRect(hwnd, browser->m_hWnd);
    EXPECT_TRUE(EqualRect(&whole, &monitor));

    frame->LeaveThumbMaximizeLayout();
    m_driver.PumpUntilIdle();
    const RECT back = FrameRect();
    EXPECT_TRUE(EqualRect(&back, &normal));
    EXPECT_TRUE(IsWindowVisible(frame->Button(kButtonClose).m_hWnd));
    EXPECT_EQ(ChildRect(hwnd, browser->m_hWnd).top, kCaptionHeight);
}

TEST_F(KelvoViewerBrowserTest, TheWindowInFrontSetsTheMinimumWidthAndTakesInnerCloses)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    ASSERT_NE(browser, nullptr);
    const HWND hwnd = m_driver.FrameHwnd();
    struct Case {
        int windowMinimum;
        int expected;
    };
    for (const Case& c : { Case { 740, 740 }, Case { 990, 990 } }) {
        browser->minTrackWidth = c.windowMinimum;
        MINMAXINFO info {};
        SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(info.ptMinTrackSize.x, c.expected);
        EXPECT_EQ(info.ptMinTrackSize.y, 540);
    }
    // A close meant for an inner window is the window in front's to handle.
    HWND inner = CreateWindowExW(
        0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, browser->m_hWnd, nullptr, nullptr, nullptr);
    MSG close { inner, WM_CLOSE, 0, 0, 0, {} };
    EXPECT_TRUE(m_driver.Frame()->PreTranslateMessage(&close));
    EXPECT_EQ(browser->offered, std::vector<UINT> { WM_CLOSE });
    // The frame's own close is not taken there.
    MSG own { hwnd, WM_CLOSE, 0, 0, 0, {} };
    EXPECT_FALSE(m_driver.Frame()->PreTranslateMessage(&own));
    EXPECT_EQ(browser->offered.size(), 1u);
    DestroyWindow(inner);
}

TEST_F(KelvoViewerTest, HitTestsOfTheSelfDrawnEdges)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    const HWND hwnd = m_driver.FrameHwnd();
    RECT client {};
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    struct Case {
        const char* name;
        int x, y;
        LRESULT hit;
    };
    const Case cases[] = {
        { "caption", w / 2, 10, HTCAPTION },
        { "left edge", 2, h / 2, HTLEFT },
        { "right edge", w - 1, h / 2, HTRIGHT },
        { "top edge", w / 2, 0, HTTOP },
        { "top-left corner", 4, 4, HTTOPLEFT },
        { "bottom-right corner, 15 pixels", w - 15, h - 15, HTBOTTOMRIGHT },
        { "right edge ends 15 above the bottom", w - 1, h - 16, HTRIGHT },
        { "bottom edge", w / 2, h - 1, HTBOTTOM },
        { "bottom strip drags", w / 2, h - 61, HTCAPTION },
        { "above the bottom strip", w / 2, h - 62, HTCLIENT },
        { "caption ends at 26", w / 2, kCaptionHeight, HTCLIENT },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        POINT screen { c.x, c.y };
        ClientToScreen(hwnd, &screen);
        EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), c.hit);
    }
}

TEST_F(KelvoViewerTest, MaximiseFillsTheWorkAreaAndRestoreComesBack)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    CMainFrame* frame = m_driver.Frame();
    const RECT before = FrameRect();
    SendMessageW(m_driver.FrameHwnd(), WM_COMMAND, MAKEWPARAM(kButtonMaximise, 0), 0);
    m_driver.PumpUntilIdle();
    EXPECT_TRUE(frame->IsMaximised());
    const RECT maximised = FrameRect();
    EXPECT_TRUE(EqualRect(&maximised, &kWorkArea))
        << maximised.left << "," << maximised.top << "," << maximised.right << "," << maximised.bottom;
    EXPECT_TRUE(IsWindowVisible(frame->Button(kButtonRestore).m_hWnd));
    EXPECT_FALSE(IsWindowVisible(frame->Button(kButtonMaximise).m_hWnd));
    SendMessageW(m_driver.FrameHwnd(), WM_COMMAND, MAKEWPARAM(kButtonRestore, 0), 0);
    m_driver.PumpUntilIdle();
    EXPECT_FALSE(frame->IsMaximised());
    const RECT after = FrameRect();
    EXPECT_TRUE(EqualRect(&after, &before));
    EXPECT_TRUE(IsWindowVisible(frame->Button(kButtonMaximise).m_hWnd));
}

TEST_F(KelvoViewerTest, PlacementIsSavedAtCloseAndRestoredAtTheNextStart)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    SetWindowPos(m_driver.FrameHwnd(), nullptr, 100, 80, 900, 620, SWP_NOZORDER | SWP_NOACTIVATE);
    m_driver.Stop();
    WINDOWPLACEMENT saved {};
    ASSERT_TRUE(ReadPlacement(saved));
    const RECT expected { 100, 80, 1000, 700 };
    EXPECT_TRUE(EqualRect(&saved.rcNormalPosition, &expected));
    EXPECT_EQ(saved.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

    ViewerAppDriver again;
    ASSERT_TRUE(again.StartOn(tempDir()));
    RECT now {};
    GetWindowRect(again.FrameHwnd(), &now);
    EXPECT_TRUE(EqualRect(&now, &expected));
    again.Stop();
}

TEST_F(KelvoViewerTest, RestoredPlacementAlwaysLandsOnAMonitor)
{
    struct Case {
        const char* name;
        RECT saved;
    };
    const Case cases[] = {
        { "on a monitor that is gone", { 4000, 3000, 4800, 3600 } },
        { "far left of the screen", { -3000, 100, -2200, 700 } },
        { "larger than the screen", { 0, 0, 4000, 3000 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavePlacement(c.saved, SW_SHOWNORMAL);
        ViewerAppDriver driver;
        ASSERT_TRUE(driver.StartOn(tempDir()));
        RECT now {};
        GetWindowRect(driver.FrameHwnd(), &now);
        RECT common {};
        EXPECT_TRUE(IntersectRect(&common, &now, &kWorkArea));
        EXPECT_GE(now.left, kWorkArea.left);
        EXPECT_GE(now.top, kWorkArea.top);
        driver.Stop();
    }
}

TEST_F(KelvoViewerTest, ACloseRequestAlwaysClosesAndEndsTheLoop)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    const HWND hwnd = m_driver.FrameHwnd();
    // The caption's close button sends the close.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(kButtonClose, 0), 0);
    m_driver.PumpUntilIdle();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(m_driver.Quit());
}

TEST_F(KelvoViewerTest, TheFrameFilterLeavesWhatItDoesNotConsume)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    CMainFrame* frame = m_driver.Frame();
    const HWND hwnd = m_driver.FrameHwnd();
    HWND edit
        = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 40, 200, 24, hwnd, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    struct Case {
        const char* name;
        MSG message;
    };
    const Case cases[] = {
        { "backspace in an edit", { edit, WM_KEYDOWN, VK_BACK, 0, 0, {} } },
        { "escape", { hwnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {} } },
        { "a letter", { edit, WM_CHAR, 'a', 0, 0, {} } },
        { "a mouse move", { hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 50), 0, {} } },
        { "a paint", { hwnd, WM_PAINT, 0, 0, 0, {} } },
        { "a close of an inner window without a window in front", { edit, WM_CLOSE, 0, 0, 0, {} } },
        { "a private message", { hwnd, WM_APP + 5, 1, 2, 0, {} } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSG message = c.message;
        EXPECT_FALSE(frame->PreTranslateMessage(&message));
    }
    // So typed text reaches the edit through the loop.
    SetFocus(edit);
    m_driver.SendKey('A');
    m_driver.SendKey(VK_BACK);
    m_driver.SendKey('B');
    WCHAR text[16] {};
    GetWindowTextW(edit, text, 16);
    EXPECT_EQ(std::u16string(text), u"b");
    DestroyWindow(edit);
}

TEST_F(KelvoViewerTest, SetupRegistersAndEndsWithoutAWindow)
{
    int registered = 0;
    ViewerProgramHooks hooks;
    hooks.registerAssociations = [&] { ++registered; };
    SetViewerProgramHooks(hooks);
    CViewerProgram program;
    CViewerProgram::Options options;
    options.programFolder = win32::FromUtf8(GLIMMORA_PACKAGE_DIR);
    EXPECT_FALSE(program.Start(u"/SETUP", SW_SHOWNORMAL, options));
    EXPECT_EQ(program.ExitCode(), 1);
    EXPECT_EQ(program.Frame(), nullptr);
    EXPECT_EQ(registered, 1);
    program.Shutdown();
    SetViewerProgramHooks({});
}

struct UpdateAnswers {
    int startResult;
    int tellCount { 0 };
};
UpdateAnswers* g_update = nullptr;

class DueUpdate : public IUpdateCheck {
public:
    int IsCheckDue() override { return 1; }
    int QueryUpdateRemoteInfo(int& available, int& kind) override
    {
        available = 1;
        kind = 0;
        return 0;
    }
    int StartUpgrade(int) override { return g_update->startResult; }
};

TEST_F(KelvoViewerTest, AnUpgradeThatCannotStartIsToldAndTheViewerStarts)
{
    struct Case {
        const char* name;
        int startResult;
        bool frameShown;
        int told;
    };
    const Case cases[] = {
        { "upgrader started: the viewer hands over", 0, false, 0 },
        { "upgrader failed: told, and the viewer runs", 1006, true, 1 },
        { "an installation runs: told, and the viewer runs", 43002, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateAnswers answers { c.startResult };
        g_update = &answers;
        SetUpdateCheck(std::make_unique<DueUpdate>());
        CViewerProgram program;
        CViewerProgram::Options options;
        options.programFolder = win32::FromUtf8(GLIMMORA_PACKAGE_DIR);
        options.prompts.askUpdate = [](const std::u16string&, const std::u16string&) { return IDCANCEL; };
        options.prompts.tellUpdateFailed = [](int) { ++g_update->tellCount; };
        EXPECT_EQ(program.Start(u"", SW_SHOWNORMAL, options), c.frameShown);
        EXPECT_EQ(program.Frame() != nullptr, c.frameShown);
        EXPECT_EQ(answers.tellCount, c.told);
        program.Shutdown();
        g_update = nullptr;
    }
}

int g_packageReports = 0;

TEST_F(KelvoViewerTest, AnUnusableAssetPackageIsToldAndEndsTheStart)
{
    g_packageReports = 0;
    CViewerProgram program;
    CViewerProgram::Options options;
    options.programFolder = win32::FromUtf8(tempDir().string());
    options.reportPackage = [](const std::u16string&) { ++g_packageReports; };
    EXPECT_FALSE(program.Start(u"", SW_SHOWNORMAL, options));
    EXPECT_EQ(g_packageReports, 1);
    EXPECT_EQ(program.ExitCode(), 0);
    EXPECT_EQ(program.Frame(), nullptr);
    program.Shutdown();
}

// The program itself, headless: it shows its frame (a screenshot appears), and a SIGTERM ends it
// through its close, which saves the placement, with exit code 0.
TEST_F(KelvoViewerTest, TheProgramRunsHeadlessAndEndsCleanlyOnSigterm)
{
    const fs::path shots = tempDir() / "shots";
    fs::create_directories(shots);
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("GLIMMORA_", 0) != 0)
            variables.push_back(entry);
    }
    // The font library's caches are left to the process end; they are not this test's leaks.
    variables.push_back("ASAN_OPTIONS=detect_leaks=0");
    variables.push_back("GLIMMORA_DISPLAY=null");
    variables.push_back("GLIMMORA_SCREENSHOT_DIR=" + shots.string());
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = KELVOVIEWER_PROGRAM;
    std::string folder = PhotoFolder().string();
    char* argv[] = { program.data(), folder.data(), nullptr };
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // Safety net only: the screenshot normally appears within a second or two.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (fs::is_empty(shots) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(fs::is_empty(shots));
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    win32::ResetRegistryForTests();
    WINDOWPLACEMENT saved {};
    ASSERT_TRUE(ReadPlacement(saved));
    EXPECT_EQ(saved.rcNormalPosition.right - saved.rcNormalPosition.left, 1000);
}

// Which of the two windows below got WM_CLOSE.
std::atomic<int> g_closed { 0 };

LRESULT CALLBACK RecordClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        g_closed |= static_cast<int>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A signal while the start still asks a question (before the frame exists) closes the question
// as if cancelled, and the frame once it is there: the run never waits for an answer.
TEST(TerminationWatcherTest, ASignalBeforeTheFrameClosesTheStartQuestionThenTheFrame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminationWatcher watcher;
            WNDCLASSW windowClass {};
            windowClass.lpfnWndProc = RecordClose;
            windowClass.lpszClassName = u"TerminationTestWindow";
            RegisterClassW(&windowClass);
            auto make = [](int bit) {
                HWND window = CreateWindowExW(0, u"TerminationTestWindow", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                    200, 100, nullptr, nullptr, nullptr, nullptr);
                SetWindowLongPtrW(window, GWLP_USERDATA, bit);
                return window;
            };
            auto pumpUntil = [](int bits) {
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                MSG message;
                while ((g_closed & bits) != bits && std::chrono::steady_clock::now() < deadline) {
                    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                        DispatchMessageW(&message);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                return (g_closed & bits) == bits;
            };
            make(1); // the question
            kill(getpid(), SIGTERM);
            if (!pumpUntil(1))
                std::exit(1);
            HWND frame = make(2);
            watcher.SetFrame(frame);
            std::exit(pumpUntil(2) ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
}

TEST(CrashMonitorTest, AFatalSignalWritesALocalReport)
{
    glimmora::test::ScopedTempEnv env;
    const fs::path state = env.root() / "state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            CCrashMonitor monitor;
            if (monitor.StartA("VeloraGlimmoraForWin32", "1.2.3.4", "VeloraGlimmora"))
                std::abort();
            std::_Exit(3);
        },
        "");
    unsetenv("XDG_STATE_HOME");
    const fs::path folder = state / "Velora/Glimmora/crash";
    ASSERT_TRUE(fs::is_directory(folder));
    std::string report;
    for (const auto& entry : fs::directory_iterator(folder))
        report = glimmora::test::ReadFile(entry.path());
    EXPECT_NE(report.find("program: VeloraGlimmoraForWin32"), std::string::npos);
    EXPECT_NE(report.find("version: 1.2.3.4"), std::string::npos);
    EXPECT_NE(report.find("signal: 6"), std::string::npos);
    EXPECT_NE(report.find("backtrace:"), std::string::npos);
}

TEST(CrashMonitorTest, WithoutAPlaceForReportsTheRunGoesOn)
{
    glimmora::test::ScopedTempEnv env;
    const fs::path blocker = env.root() / "file";
    glimmora::test::WriteFile(blocker, "x");
    setenv("XDG_STATE_HOME", blocker.c_str(), 1);
    CCrashMonitor monitor;
    EXPECT_FALSE(monitor.StartA("p", "", "d"));
    EXPECT_FALSE(monitor.StartA(nullptr, "", "d"));
    unsetenv("XDG_STATE_HOME");
}

// What the frame shows, by colour family: the photos of the road below are red, green and blue.
struct ColourCount {
    int red { 0 };
    int green { 0 };
    int blue { 0 };
    RECT greenBox { 1 << 20, 1 << 20, -1, -1 };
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
            if (r > 180 && g < 90 && b < 90) {
                ++count.red;
            } else if (g > 160 && r < 90 && b < 110) {
                ++count.green;
                count.greenBox = { std::min<LONG>(count.greenBox.left, x), std::min<LONG>(count.greenBox.top, y),
                    std::max<LONG>(count.greenBox.right, x), std::max<LONG>(count.greenBox.bottom, y) };
            } else if (b > 180 && r < 90 && g < 110) {
                ++count.blue;
            }
        }
    }
    return count;
}

// The user's road through the program: the folder's photos as thumbnails, one opened, the next
// one (turned upright by its EXIF orientation), and back to the list.
TEST_F(KelvoViewerTest, ShowsThumbnailsOpensAPhotoStepsToTheNextAndReturnsToTheList)
{
    const fs::path folder = tempDir() / "사진";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "1 빨간 지붕.jpg", 400, 300, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "2 green.jpg", 400, 300, 40, 200, 60));
    glimmora::test::WriteExif(folder / "2 green.jpg", { { "Exif.Image.Orientation", "6" } });
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "3 blue.png", 400, 300, 40, 60, 220, FILE_PNG));

    ASSERT_TRUE(m_driver.StartOn(folder));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    const char* keep = std::getenv("GLIMMORA_SHOT_KEEP");
    auto shot = [&](const char* name) {
        const fs::path png = tempDir() / name;
        ASSERT_TRUE(m_driver.Screenshot(png));
        if (keep)
            fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    };

    // The list: three thumbnails, each in its colour.
    ASSERT_EQ(view->GetCurrentWndType(), kWndBrowser);
    shot("road-1-list.png");
    ColourCount list = CountColours(m_driver);
    EXPECT_GT(list.red, 200);
    EXPECT_GT(list.green, 200);
    EXPECT_GT(list.blue, 200);

    // Home and Enter open the first photo: red fills the view, the others are gone.
    m_driver.SendKey(VK_HOME);
    m_driver.SendKey(VK_RETURN);
    ASSERT_EQ(view->GetCurrentWndType(), kWndImageView);
    ColourCount first;
    m_driver.PumpUntil([&] { return (first = CountColours(m_driver)).red > 4 * list.red; });
    shot("road-2-photo.png");
    EXPECT_GT(first.red, 4 * list.red);
    EXPECT_EQ(first.green + first.blue, 0);

    // The next photo is the green one, taller than wide once its orientation is applied.
    m_driver.SendKey(VK_RIGHT);
    EXPECT_EQ(view->GetCurrentWndType(), kWndImageView);
    ColourCount next;
    m_driver.PumpUntil([&] { return (next = CountColours(m_driver)).green > 4 * list.green; });
    shot("road-3-next.png");
    EXPECT_EQ(next.red, 0);
    EXPECT_GT(next.green, 4 * list.green);
    EXPECT_GT(next.greenBox.bottom - next.greenBox.top, next.greenBox.right - next.greenBox.left);

    // Enter goes back to the list.
    m_driver.SendKey(VK_RETURN);
    EXPECT_EQ(view->GetCurrentWndType(), kWndBrowser);
    shot("road-4-back.png");
}

// The program's icon from the asset package, icon resource 128 at the system's sizes, is the
// window system's icon of the main frame.
TEST_F(KelvoViewerTest, TheMainFrameCarriesTheProgramIcon)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    const HWND frame = m_driver.FrameHwnd();
    const auto icon = reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, ICON_BIG, 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128)));
    const auto small = reinterpret_cast<HICON>(SendMessageW(frame, WM_GETICON, ICON_SMALL, 0));
    ASSERT_NE(small, nullptr);
    ICONINFO info {};
    ASSERT_TRUE(GetIconInfo(small, &info));
    BITMAP bm {};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(bm.bmHeight, 16);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    const auto native = user::test::NativeWindow(frame);
    ASSERT_TRUE(native.has_value());
    EXPECT_EQ(native->icon.cx, 32);
    EXPECT_EQ(native->icon.cy, 32);
    // Drawn, the icon is the package's picture: opaque in its middle, clear in its corner.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 48);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all { 0, 0, 48, 48 };
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, 48, 48, 0, nullptr, DI_NORMAL);
    EXPECT_NE(GetPixel(dc, 24, 24) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// The frame is attached to the menu hook while it lives, so the menus it shows are skinned
// (the hook skins only the menus of an attached window in front); it is detached when it goes.
TEST_F(KelvoViewerTest, TheMainFrameShowsSkinnedMenus)
{
    ASSERT_TRUE(m_driver.StartOn(PhotoFolder()));
    const HWND frame = m_driver.FrameHwnd();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(skin::CSkinMenu_IsAttached(frame));
    // So are the windows inside it that show menus of their own: the browser and its photo list.
    std::vector<HWND> inner;
    for (const char16_t* className : { u"ViewerWndBase", u"Glimmora_ThumbList" }) {
        SCOPED_TRACE(win32::ToUtf8(className));
        struct Search {
            std::u16string name;
            HWND found { nullptr };
        } search { className };
        EnumChildWindows(
            frame,
            [](HWND child, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                char16_t name[64] {};
                GetClassNameW(child, name, 64);
                if (s->name != name)
                    return TRUE;
                s->found = child;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        ASSERT_NE(search.found, nullptr);
        EXPECT_TRUE(skin::CSkinMenu_IsAttached(search.found));
        inner.push_back(search.found);
    }
    m_driver.Stop();
    EXPECT_FALSE(skin::CSkinMenu_IsAttached(frame));
    for (HWND window : inner)
        EXPECT_FALSE(skin::CSkinMenu_IsAttached(window));
}

// The services the program installs at its start, on a temporary XDG configuration.
TEST_F(KelvoViewerTest, ProgramServicesCheckForUpdatesWithoutFindingOneAndMirrorTheDesktopChoices)
{
    HKEY product = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Tessaly Corporation\\Glimmora", 0, nullptr, 0, KEY_WRITE,
                  nullptr, &product, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(product);
    InstallProgramServices();
    EXPECT_TRUE(CViewerControl::HasPhotoPrint()) << "the print command is the viewer's";
    using Command = CViewerControl::DialogCommand;
    constexpr Command kDialogs[] = { Command::Settings, Command::Wallpaper, Command::ChangeAll, Command::Rename,
        Command::SaveAs, Command::ChangeAllFormat, Command::ChangeAllSize };
    for (auto command : kDialogs)
        EXPECT_TRUE(CViewerControl::HasDialog(command)) << "and so are its dialogs";

    // The account part: the settings page's saved login, and a login manager that starts
    // signed out, takes no login text that is not a cookie, and enables the menus' log-in and
    // log-out items.
    ISavedLoginStore* saved = GetSavedLoginStore();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Unscramble(saved->Scramble(u"김철수")), u"김철수");
    EXPECT_NE(saved->Scramble(u"kim"), u"kim");
    EXPECT_TRUE(saved->WritePassword(u"/opt/glimmora", u"pw"));
    EXPECT_EQ(saved->ReadPassword(u"/opt/glimmora"), u"pw");
    EXPECT_TRUE(saved->WritePassword(u"/opt/glimmora", u""));
    EXPECT_EQ(saved->ReadPassword(u"/opt/glimmora"), u"");
    EXPECT_FALSE(GetLoginManager().IsSignedIn());
    EXPECT_TRUE(GetLoginManager().CanLogin());
    EXPECT_EQ(GetLoginManager().ApplySharedLogin(u"qid=1\r\nHost: x"), 0);
    EXPECT_EQ(GetLoginManager().GetSharedLoginText(), u"");
    EXPECT_TRUE(CProgramMenus::IsAvailable(MenuId::Login));
    EXPECT_TRUE(CProgramMenus::IsAvailable(MenuId::Logout));

    // Due once (the date is kept), then not for six hours; the update server (a loopback
    // address where nothing answers) cannot be reached, so the check finds nothing and the
    // viewer starts without a question.
    EXPECT_EQ(GetUpdateCheck().IsCheckDue(), 1);
    EXPECT_EQ(GetUpdateCheck().IsCheckDue(), 0);
    int available = 1, kind = 0;
    EXPECT_EQ(GetUpdateCheck().QueryUpdateRemoteInfo(available, kind), 2001);
    EXPECT_EQ(available, 0);
    StartupPrompts prompts;
    prompts.askUpdate = [](const std::u16string&, const std::u16string&) -> int {
        ADD_FAILURE() << "no update is offered";
        return IDCANCEL;
    };
    prompts.tellUpdateFailed = [](int) { ADD_FAILURE() << "nothing was to start"; };
    EXPECT_EQ(CheckForUpdateAtStart(u"", prompts), 0);

    // The settings' context-menu switch installs and removes the file manager's action.
    const fs::path action = DesktopAssociations::ContextActionPath();
    EXPECT_EQ(action.string().rfind(m_env.dataHome().string(), 0), 0u);
    {
        CZPRegData store;
        store.Load();
        store.SetShellContext(0, 1);
        EXPECT_TRUE(fs::exists(action));
        store.SetShellContext(0, 0);
        EXPECT_FALSE(fs::exists(action));
    }

    // "/Setup" registers the file types turned on, here in the desktop file and as the user's
    // defaults.
    CImageFormatList& formats = CImageFormatList::GetInstance();
    for (int i = 0; i < formats.GetCount(); ++i)
        formats.SetEnabledAt(i, formats.GetAt(i)->GetExtension() == u"JPG" ? 1 : 0);
    CViewerProgram program;
    CViewerProgram::Options options;
    options.programFolder = win32::FromUtf8(GLIMMORA_PACKAGE_DIR);
    EXPECT_FALSE(program.Start(u"/Setup", SW_SHOWNORMAL, options));
    program.Shutdown();
    EXPECT_TRUE(fs::exists(DesktopAssociations::DesktopFilePath()));
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/jpeg"), "kelvoviewer.desktop");
    EXPECT_EQ(DesktopAssociations::DefaultFor("image/png"), "");

    RemoveProgramServices();
    EXPECT_EQ(GetSavedLoginStore(), nullptr);
    EXPECT_FALSE(GetLoginManager().CanLogin());
    EXPECT_FALSE(CProgramMenus::IsAvailable(MenuId::Login));
    EXPECT_EQ(GetUpdateCheck().IsCheckDue(), 0);
    EXPECT_FALSE(CViewerControl::HasPhotoPrint());
    for (auto command : kDialogs)
        EXPECT_FALSE(CViewerControl::HasDialog(command));
}

// Keys and the menus of the program, through the frame's filter as a user presses them.
class KelvoViewerMenuTest : public KelvoViewerTest {
protected:
    fs::path Photos()
    {
        const fs::path folder = tempDir() / "메뉴 사진";
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "하나.jpg", 200, 150, 220, 40, 40));
        EXPECT_TRUE(thumbstest::WritePhoto(folder / "둘.jpg", 200, 150, 40, 60, 220));
        return folder;
    }
    void CtrlKey(int vk)
    {
        user::test::Key(VK_CONTROL, true);
        m_driver.SendKey(vk);
        user::test::Key(VK_CONTROL, false);
        m_driver.PumpUntilIdle();
    }
    static std::vector<std::string> Folders(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.is_directory())
                names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static int TopLevelWindows()
    {
        int count = 0;
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                if (IsWindowVisible(window))
                    ++*reinterpret_cast<int*>(param);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&count));
        return count;
    }
    // Opens a menu of the frame with `open`; see ViewerAppDriver::RunMenu.
    bool RunMenu(const std::function<void()>& open, const std::function<void(HWND, HMENU)>& look, int key)
    {
        return m_driver.RunMenu(m_driver.FrameHwnd(), open, look, key);
    }
    static void RightClick(POINT screen)
    {
        user::test::MouseMove(screen.x, screen.y);
        user::test::MouseButton(VK_RBUTTON, true);
        user::test::MouseButton(VK_RBUTTON, false);
    }
    HWND ListWindow()
    {
        CViewerWndBase* window = CViewerApplication::GetInstance()->GetViewerView()->GetViewerWnd(kWndBrowser, 0);
        IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
        IBaseList* list = browser ? browser->GetListObject() : nullptr;
        return list ? list->GetHwnd() : nullptr;
    }
};

TEST_F(KelvoViewerMenuTest, AcceleratorKeysRunTheirCommandAndLeaveOtherKeysToTheWindows)
{
    const fs::path folder = Photos();
    ASSERT_TRUE(m_driver.StartOn(folder));
    const HWND list = ListWindow();
    ASSERT_NE(list, nullptr);
    SetFocus(list);

    // Ctrl+N makes a new folder in the folder shown, on disk.
    CtrlKey('N');
    EXPECT_EQ(Folders(folder), std::vector<std::string> { "새 폴더" });
    CtrlKey('N');
    EXPECT_EQ(Folders(folder), (std::vector<std::string> { "새 폴더", "새 폴더 (2)" }));

    // Keys no table maps, and keys whose action this build does not have (settings F8,
    // printing Ctrl+P), are left to the windows.
    CMainFrame* frame = m_driver.Frame();
    struct Case {
        const char* name;
        int vk;
    };
    const Case cases[] = { { "arrow", VK_RIGHT }, { "settings", VK_F8 }, { "letter", 'Q' } };
    const int windows = TopLevelWindows();
    for (const Case& c : cases) {
        MSG message { list, WM_KEYDOWN, static_cast<WPARAM>(c.vk), 0, 0, {} };
        EXPECT_FALSE(frame->PreTranslateMessage(&message)) << c.name;
        m_driver.PumpUntilIdle();
    }
    // F5 is the refresh command: the frame takes it, and it opens nothing.
    MSG refresh { list, WM_KEYDOWN, VK_F5, 0, 0, {} };
    EXPECT_TRUE(frame->PreTranslateMessage(&refresh));
    m_driver.PumpUntilIdle();
    EXPECT_EQ(TopLevelWindows(), windows) << "no dialog stands in for a missing one";
    EXPECT_EQ(Folders(folder).size(), 2u);

    // F2 is the rename command, which opens the list's own name edit on the selected item, no
    // dialog.
    SetFocus(list);
    m_driver.SendKey(VK_HOME);
    MSG f2 { list, WM_KEYDOWN, VK_F2, 0, 0, {} };
    EXPECT_TRUE(frame->PreTranslateMessage(&f2));
    m_driver.PumpUntilIdle();
    HWND edit = FindWindowExW(list, nullptr, u"Glimmora_ListRenameEdit", nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_EQ(TopLevelWindows(), windows);
    m_driver.SendKey(VK_ESCAPE);
}

TEST_F(KelvoViewerMenuTest, AGrayedItemDoesNothingFromItsKeyOrItsCommand)
{
    // Inside an archive nothing can be made: the new-folder item is grayed.
    const fs::path photos = Photos();
    const fs::path zip = tempDir() / "묶음.zip";
    const std::string bytes = [&] {
        std::ifstream in(photos / "하나.jpg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ziptest::WriteZip(zip, { { "하나.jpg", bytes } });
    ASSERT_TRUE(m_driver.StartOn(zip));
    ASSERT_TRUE(m_driver.PumpUntil([&] { return ListWindow() != nullptr; }));
    SetFocus(ListWindow());
    CtrlKey('N');
    PostMessageW(m_driver.FrameHwnd(), WM_COMMAND, MAKEWPARAM(32775, 0), 0);
    m_driver.PumpUntilIdle();
    for (const auto& entry : fs::recursive_directory_iterator(tempDir()))
        EXPECT_EQ(entry.path().filename().string().find("새 폴더"), std::string::npos) << entry.path();
    // A command of a part this build does not have shows nothing either.
    const int windows = TopLevelWindows();
    PostMessageW(m_driver.FrameHwnd(), WM_COMMAND, MAKEWPARAM(32813, 0), 0);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(TopLevelWindows(), windows);
}

// A right click on a photo of the list shows the list's menu for it; its choice acts.
TEST_F(KelvoViewerMenuTest, ARightClickOnAPhotoShowsTheListMenuAndItsChoiceActs)
{
    ASSERT_TRUE(m_driver.StartOn(Photos()));
    const HWND list = ListWindow();
    ASSERT_NE(list, nullptr);
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    // The first cell lies in the list's top-left corner.
    POINT at { 100, 80 };
    ClientToScreen(list, &at);
    std::vector<UINT> states;
    const bool shown = RunMenu([&] { RightClick(at); },
        [&](HWND popup, HMENU menu) {
            for (UINT id : { 32776u, 32777u, 32819u, 32788u })
                states.push_back(GetMenuState(menu, id, MF_BYCOMMAND));
            if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
                user::WriteWindowPng(popup, (fs::path(keep) / "list-menu.png").string());
        },
        'I');
    ASSERT_TRUE(shown);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0] & MF_GRAYED, 0u) << "view the photo";
    EXPECT_EQ(states[1] & MF_GRAYED, 0u) << "rename (the list renames in place)";
    EXPECT_EQ(states[2] & MF_GRAYED, 0u) << "slideshow of the folder";
    EXPECT_EQ(states[3] & MF_GRAYED, 0u) << "copy";
    // "개별사진 보기(&I)" opened the photo.
    EXPECT_TRUE(m_driver.PumpUntil([&] { return view->GetCurrentWndType() == kWndImageView; }));
}

// The selection menu offers the one importance item that changes something: marking a photo
// turns it into the unmark item.
TEST_F(KelvoViewerMenuTest, TheListMenuOffersMarkOrUnmarkAsThePhotoIs)
{
    InstallPhotoRecords();
    struct Records {
        ~Records() { RemovePhotoRecords(); }
    } records;
    ASSERT_TRUE(m_driver.StartOn(Photos()));
    const HWND list = ListWindow();
    ASSERT_NE(list, nullptr);
    for (const bool marked : { false, true }) {
        SCOPED_TRACE(marked);
        // A little apart: the two clicks never make a double click.
        POINT at { marked ? 110 : 100, 80 };
        ClientToScreen(list, &at);
        bool markShown = false;
        bool unmarkShown = false;
        // Marks it the first time, closes the menu the second.
        ASSERT_TRUE(RunMenu([&] { RightClick(at); },
            [&](HWND, HMENU menu) {
                markShown = GetMenuState(menu, 32961, MF_BYCOMMAND) != static_cast<UINT>(-1);
                unmarkShown = GetMenuState(menu, 32962, MF_BYCOMMAND) != static_cast<UINT>(-1);
            },
            marked ? 0 : 'J'));
        m_driver.PumpUntilIdle();
        EXPECT_EQ(markShown, !marked);
        EXPECT_EQ(unmarkShown, marked);
    }
}

// A right click on the list's empty space shows the menu with the list's view style and sort
// key marked; its "개별사진 보기" shows the folder's first photo, past a folder.
TEST_F(KelvoViewerMenuTest, TheEmptySpaceMenuMarksTheListAndShowsTheFirstPhoto)
{
    const fs::path folder = Photos();
    fs::create_directories(folder / "가 폴더");
    ASSERT_TRUE(m_driver.StartOn(folder));
    const HWND list = ListWindow();
    ASSERT_NE(list, nullptr);
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    IBaseList* items = view->GetViewerWnd(kWndBrowser, 0)->AsBrowser()->GetListObject();
    ASSERT_TRUE(m_driver.PumpUntil([&] { return items->GetItemCount() >= 3; }));
    items->ClearSelection(1);
    m_driver.PumpUntilIdle();
    RECT client {};
    GetClientRect(list, &client);
    POINT at { client.right - 30, client.bottom - 30 };
    ClientToScreen(list, &at);
    std::vector<UINT> states;
    ASSERT_TRUE(RunMenu([&] { RightClick(at); },
        [&](HWND popup, HMENU menu) {
            for (UINT id : { 32935u, 32936u, 32830u, 32835u, 32950u })
                states.push_back(GetMenuState(menu, id, MF_BYCOMMAND));
            if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
                user::WriteWindowPng(popup, (fs::path(keep) / "list-empty-menu.png").string());
        },
        'I'));
    ASSERT_EQ(states.size(), 5u);
    const bool names = items->IsNameShown() != 0;
    EXPECT_EQ((states[0] & MF_CHECKED) != 0, !names) << "thumbnails only";
    EXPECT_EQ((states[1] & MF_CHECKED) != 0, names) << "thumbnails and names";
    EXPECT_NE(states[2] & MF_CHECKED, 0u) << "by name";
    EXPECT_EQ(states[3] & MF_CHECKED, 0u) << "by size";
    EXPECT_EQ(states[4] & MF_GRAYED, 0u) << "single photo from empty space";
    ASSERT_TRUE(m_driver.PumpUntil([&] { return view->GetCurrentWndType() == kWndImageView; }));
    const auto selected = items->GetSelectedContents();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front()->GetKind(), kKindPhoto);
}

// Signed out, the cloud-drive list is empty; its own menu offers its view and sort items and
// grays what would act on the drive, and a command of a grayed item does nothing.
TEST_F(KelvoViewerMenuTest, TheCloudListsMenuGraysTheDriveItemsWhileSignedOut)
{
    ASSERT_TRUE(m_driver.StartOn(Photos()));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    IBrowserWnd* browser = view->GetViewerWnd(kWndBrowser, 0)->AsBrowser();
    ASSERT_NE(browser, nullptr);
    browser->SetViewStyle(32939);
    m_driver.PumpUntilIdle();
    ASSERT_EQ(browser->GetViewStyle(), 32939);
    IBaseList* list = browser->GetListObject();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetItemCount(), 0);
    // A file waits on the clipboard: paste is grayed for the drive, not for want of files.
    const fs::path waiting = tempDir() / "waiting.jpg";
    ASSERT_TRUE(thumbstest::WritePhoto(waiting, 40, 30, 10, 10, 10));
    CZPClipboardUtil::SetFiles({ waiting.u16string() }, false);
    ASSERT_GT(CZPClipboardUtil::GetFileCount(list->GetHwnd()), 0);
    POINT at { 100, 80 };
    ClientToScreen(list->GetHwnd(), &at);
    struct Case {
        UINT id;
        bool grayed;
    };
    const Case cases[] = {
        { 32775, true }, // new folder
        { 32798, true }, // refresh
        { 32789, true }, // paste
        { 32936, false }, // thumbnails and names
        { 32935, false }, // thumbnails only
        { 32830, false }, // by name
        { 32834, false }, // by upload
    };
    std::vector<UINT> states;
    const bool shown = RunMenu([&] { RightClick(at); },
        [&](HWND popup, HMENU menu) {
            for (const Case& c : cases)
                states.push_back(GetMenuState(menu, c.id, MF_BYCOMMAND));
            if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
                user::WriteWindowPng(popup, (fs::path(keep) / "cloud-list-menu.png").string());
        },
        0);
    ASSERT_TRUE(shown);
    ASSERT_EQ(states.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_NE(states[i], static_cast<UINT>(-1)) << cases[i].id << " is in the menu";
        EXPECT_EQ((states[i] & MF_GRAYED) != 0, cases[i].grayed) << cases[i].id;
    }
    // New folder and paste sent as if chosen: nothing is made or copied anywhere.
    const fs::path folder = tempDir() / "메뉴 사진";
    const auto before = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    for (UINT id : { 32775u, 32789u }) {
        PostMessageW(m_driver.FrameHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        m_driver.PumpUntilIdle();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), before);
    // The keys of the drive's list are its own: Ctrl+V and Ctrl+N do not reach the local
    // folder behind it.
    SetFocus(list->GetHwnd());
    CtrlKey('V');
    CtrlKey('N');
    m_driver.PumpUntilIdle();
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), before);
    EXPECT_EQ(list->GetItemCount(), 0);
    CZPClipboardUtil::Clear(list->GetHwnd());
}

// The main-menu button shows the program menu under itself; a mnemonic chooses an item, which
// runs its command through the viewer's control.
TEST_F(KelvoViewerMenuTest, TheMainMenuButtonShowsTheProgramMenuAndItsChoiceActs)
{
    const fs::path folder = Photos();
    // As the program does at start: printing is there, the batch change's pages alone are not.
    InstallViewerPhotoPrint();
    struct Uninstall {
        ~Uninstall() { CViewerControl::SetPhotoPrintHandler({}); }
    } uninstall;
    ASSERT_TRUE(m_driver.StartOn(folder));
    const HWND frame = m_driver.FrameHwnd();
    const HWND button = m_driver.Frame()->Button(kButtonMainMenu).m_hWnd;
    const fs::path png = tempDir() / "main-menu.png";
    std::vector<UINT> states;
    RECT menuRect {};
    const bool shown = RunMenu(
        [&] { SendMessageW(frame, WM_COMMAND, MAKEWPARAM(kButtonMainMenu, 0), reinterpret_cast<LPARAM>(button)); },
        [&](HWND popup, HMENU menu) {
            for (UINT id : { 32775u, 32781u, 32813u, 32816u, 32784u, 32783u })
                states.push_back(GetMenuState(menu, id, MF_BYCOMMAND));
            GetWindowRect(popup, &menuRect);
            user::WriteWindowPng(popup, png.string());
        },
        'N');
    ASSERT_TRUE(shown);
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states[0] & MF_GRAYED, 0u) << "new folder";
    EXPECT_EQ(states[1] & MF_GRAYED, 0u) << "printing, once installed";
    EXPECT_NE(states[2] & MF_GRAYED, 0u) << "settings";
    EXPECT_EQ(states[3] & MF_GRAYED, 0u) << "about";
    EXPECT_EQ(states[4] & MF_GRAYED, 0u) << "exit";
    EXPECT_NE(states[5] & MF_GRAYED, 0u) << "login without the account part";
    // Under the button's bottom-left corner.
    RECT at {};
    GetWindowRect(button, &at);
    EXPECT_EQ(menuRect.left, at.left);
    EXPECT_EQ(menuRect.top, at.bottom);

    // The menu was drawn: its item texts are darker than its face.
    CImage shot;
    ASSERT_EQ(shot.Load(win32::FromUtf8(png.string()).c_str()), S_OK);
    EXPECT_GT(shot.GetWidth(), 150);
    EXPECT_GT(shot.GetHeight(), 200);
    int dark = 0;
    for (int y = 0; y < shot.GetHeight(); ++y) {
        for (int x = 0; x < shot.GetWidth(); ++x)
            dark += IsDark(shot.GetPixel(x, y)) ? 1 : 0;
    }
    EXPECT_GT(dark, 200) << "item texts drawn";
    if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
        fs::copy_file(png, fs::path(keep) / "main-menu.png", fs::copy_options::overwrite_existing);

    // "새 폴더 만들기(&N)" ran: the folder is on disk.
    EXPECT_EQ(Folders(folder), std::vector<std::string> { "새 폴더" });
}

// The window system and the libraries of rare work (TIFF, archives, other formats, printing,
// the network) are opened when first needed: a start that maps them all spends tens of
// milliseconds on it.
TEST(KelvoViewerLibraries, RareWorkIsNotLoadedAtStart)
{
    // A fresh process: other tests of this one may have needed them already. One process
    // looks for all of them and names each it finds.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int loaded = 0;
            for (const char* library : { "libSDL2-2.0.so.0", "libtiff.so.6", "libarchive.so.13",
                     "libGraphicsMagick-Q16.so.3", "libcups.so.2", "libturbojpeg.so.0", "libjxrglue.so.0",
                     "libjpegxr.so.0", "libPocoFoundation.so.80", "libPocoNet.so.80", "libPocoNetSSL.so.80",
                     "libssl.so.3", "libcrypto.so.3" }) {
                if (dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
                    std::fprintf(stderr, "%s is loaded at start\n", library);
                    ++loaded;
                }
            }
            std::exit(loaded);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

} // namespace viewer
