// The slideshow from the browser on the null display: it starts on the folder's photos, draws
// frames of the theme, pauses and resumes by its commands, and Esc ends it. The display is a
// small monitor: the show renders frames of the monitor's size, and a small one shows the same.

#include "ViewerAppDriver.h"
#include "usericonresource.h"

#include "core/control/CViewerControl.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "TempEnv.h"
#include "core/app/UiTextTable.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/view/ViewerWindowTypes.h"
#include "common/controls/CZPControlBase.h"
#include "core/files/CZPFileMonitorObserver.h"
#include "imageview/listeners/CZPFileChangeImageEvent.h"
#include "core/input/ViewerInputHandlers.h"
#include "winutf.h"
#include "imageview/overlay/CZPBitmapCheckBox.h"
#include "slideshow/page/CSlidePageView.h"
#include "slideshow/window/CSlideShowWnd.h"
#include "thumbs/tests/ThumbsTestSupport.h"
#include "usertest.h"
#include "libloaderapi.h"
#include "winreg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

namespace viewer {

using namespace common;

namespace fs = std::filesystem;
using viewertest::ViewerAppDriver;

namespace {

class SlideShowViewerTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        user::test::SetMonitors({ { { 0, 0, kScreenWidth, kScreenHeight }, { 0, 0, kScreenWidth, kScreenHeight - 20 },
            true, u"\\\\.\\DISPLAY1" } });
    }
    void TearDown() override
    {
        m_driver.Stop();
        user::test::ResetMonitors();
        win32::ResetRegistryForTests();
    }
    static constexpr int kScreenWidth = 240;
    static constexpr int kScreenHeight = 180;
    bool Shot(HWND window, const char* name)
    {
        const fs::path png = tempDir() / name;
        if (!user::WriteWindowPng(window, png.string()))
            return false;
        if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
            fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
        return true;
    }
    // A red and a green photo in the folder `name`, the browser on the first, and the show
    // started from it at thirty seconds a photo: the show's window, or null (a failure added).
    slideshow::CSlideShowWnd* StartOnRedAndGreen(const char* name)
    {
        const fs::path folder = tempDir() / name;
        if (!thumbstest::WritePhoto(folder / "1 red.jpg", 64, 48, 220, 40, 40)
            || !thumbstest::WritePhoto(folder / "2 green.jpg", 64, 48, 40, 200, 60) || !m_driver.StartOn(folder)) {
            ADD_FAILURE() << "the viewer did not start on the photos";
            return nullptr;
        }
        CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
        EXPECT_EQ(view->GetCurrentWndType(), kWndBrowser);
        view->GetViewerModel()->GetSettings().SetSlideshowPeriod(0, 30);
        m_driver.SendKey(VK_HOME);
        ControlBaseBroadcast(view->GetViewerControl(), kSlideShow);
        m_driver.PumpUntilIdle();
        EXPECT_EQ(view->GetCurrentWndType(), kWndSlideShow);
        auto* window = dynamic_cast<slideshow::CSlideShowWnd*>(view->GetViewerWnd(kWndSlideShow, 0));
        if (!window || !window->GetPageWindow())
            ADD_FAILURE() << "no slideshow page";
        return window && window->GetPageWindow() ? window : nullptr;
    }
    ViewerAppDriver m_driver;
};

TEST_F(SlideShowViewerTest, StartsFromTheBrowserPausesResumesAndEndsWithEscape)
{
    slideshow::CSlideShowWnd* window = StartOnRedAndGreen("슬라이드");
    ASSERT_NE(window, nullptr);
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    slideshow::CSlidePageView* page = window->GetPageWindow();

    // The current photo loads, the show starts and its frames reach the page.
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->Runner().FramesRendered() >= 21; }, 30000));
    EXPECT_EQ(page->Runner().RunningThemeId(), 10);
    // Menu states: the slideshow item answers the view-mode question; music repeat follows its setting.
    CZPRegData& settings = CViewerApplication::GetInstance()->GetViewerView()->GetViewerModel()->GetSettings();
    EXPECT_EQ(window->GetMenuItemState(32890), 32872u);
    settings.SetSlideshowMusicRepeat(0, 1);
    EXPECT_EQ(window->GetMenuItemState(32880), UINT(MF_CHECKED));
    settings.SetSlideshowMusicRepeat(0, 0);
    EXPECT_EQ(window->GetMenuItemState(32880), 0u);
    EXPECT_EQ(window->GetMenuItemState(32871), 0u);
    // The notice shows over the starting show; it fades out (faster here than its timer would)
    // and is then gone.
    ASSERT_NE(page->Notice(), nullptr);
    EXPECT_TRUE(page->Notice()->IsShown());
    for (int i = 0; i < 40 && page->Notice(); ++i)
        page->NoticeTick();
    EXPECT_EQ(page->Notice(), nullptr);
    // A right click on the photo opens the slideshow's popup menu, owned by the page.
    static bool menuOpened = false;
    static WNDPROC pageProc = nullptr;
    menuOpened = false;
    pageProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(page->m_hWnd, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == WM_ENTERIDLE && wParam == MSGF_MENU) {
                menuOpened = true;
                EndMenu();
                return 0;
            }
            return CallWindowProcW(pageProc, hwnd, msg, wParam, lParam);
        })));
    SendMessageW(page->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(12, 12));
    SendMessageW(page->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(12, 12));
    m_driver.PumpUntilIdle();
    SetWindowLongPtrW(page->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pageProc));
    EXPECT_TRUE(menuOpened);
    // CCmdSetSlideShow with 0 holds the show: the frame stays as it is.
    ControlBaseBroadcast(view->GetViewerControl(), kSetSlideShow, 0);
    EXPECT_TRUE(page->IsPaused());
    EXPECT_EQ(window->IsPlaying(), 0);
    m_driver.PumpUntilIdle();

    // The frame the thread handed over shows one of the photos in the middle of the screen
    // (on a busy machine the show may have moved on to the green one), and the page shows it.
    page->Invalidate(FALSE);
    m_driver.PumpUntilIdle();
    std::vector<uint8_t> frame;
    int w = 0, h = 0;
    ASSERT_TRUE(page->Runner().CopyFrame(frame, w, h));
    RECT client {};
    page->GetClientRect(&client);
    EXPECT_EQ(w, client.right);
    EXPECT_EQ(h, client.bottom);
    EXPECT_LE(w, kScreenWidth);
    const uint8_t* middle = frame.data() + (static_cast<size_t>(h / 2) * w + w / 2) * 4;
    EXPECT_GT(middle[2] + middle[1], 180);
    EXPECT_LT(middle[0], 90);
    EXPECT_EQ(frame[0] | frame[1] | frame[2], 0) << "black around the photo";
    HDC dc = ::GetDC(page->m_hWnd);
    const COLORREF centre = GetPixel(dc, w / 2, h - 1 - h / 2);
    ::ReleaseDC(page->m_hWnd, dc);
    EXPECT_NEAR(GetRValue(centre), middle[2], 2);
    EXPECT_NEAR(GetGValue(centre), middle[1], 2);
    ASSERT_TRUE(Shot(window->m_hWnd, "slideshow-1-paused.png"));

    // Message 1039 passes on CCmdSetSlideShow with 1 (the play box has not paused the show): it
    // runs again; then it is held once more for the command's own check below.
    SendMessageW(page->m_hWnd, slideshow::CSlidePageView::kPauseRequestMessage, 0, 0);
    m_driver.PumpUntilIdle();
    EXPECT_FALSE(page->IsPaused());
    EXPECT_EQ(window->IsPlaying(), 1);
    ControlBaseBroadcast(view->GetViewerControl(), kSetSlideShow, 0);
    EXPECT_TRUE(page->IsPaused());

    // With 1 it runs again.
    ControlBaseBroadcast(view->GetViewerControl(), kSetSlideShow, 1);
    EXPECT_FALSE(page->IsPaused());
    EXPECT_EQ(window->IsPlaying(), 1);
    const int before = page->Runner().FramesRendered();
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->Runner().FramesRendered() > before; }, 30000));

    // The page's timer fades the bar in while the cursor shows. Two idle seconds hide the
    // cursor and fade the bar out, which a slow machine reaches before this point: the cursor
    // moves first.
    slideshow::CZPBitmapSlideShowBarWnd* bar = page->Bar();
    ASSERT_NE(bar, nullptr);
    POINT rest { 4, 4 };
    ASSERT_TRUE(ClientToScreen(page->m_hWnd, &rest));
    user::test::MouseMove(rest.x, rest.y);
    m_driver.PumpUntilIdle();
    bar->SetWindowAlpha(0, true);
    EXPECT_TRUE(m_driver.PumpUntil([&] { return bar->GetWindowAlpha() > 0; }, 30000)) << "the timer fades nothing in";
    // From nothing it fades in by steps of 35 up to 179. The ticks are at one moment after a
    // move, so the idle time that hides the cursor never runs out here.
    user::test::MouseMove(rest.x + 1, rest.y);
    SendMessageW(page->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 4));
    const ULONGLONG now = GetTickCount();
    bar->SetWindowAlpha(0, true);
    std::vector<int> fade;
    for (int i = 0; i < 7; ++i) {
        page->BarTick(now);
        fade.push_back(bar->GetWindowAlpha());
    }
    EXPECT_EQ(fade, (std::vector<int> { 35, 70, 105, 140, 175, 179, 179 }));
    // A press on "shorter" takes a second off at once; its click ends the repeat.
    PostMessageW(page->m_hWnd, kNotifyButtonPressed, slideshow::CZPBitmapSlideShowBar::kDecreaseId, 0);
    PostMessageW(page->m_hWnd, kNotifyButtonClicked, slideshow::CZPBitmapSlideShowBar::kDecreaseId, 0);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(bar->Bar().GetInterval(), 29);
    EXPECT_EQ(CViewerApplication::GetInstance()->GetViewerView()->GetViewerModel()->GetSettings().GetSlideshowPeriod(), 29);

    // A real click on "longer" reaches the bar, which lies above the photo's layers. The bar
    // is wider than this screen: "longer" sits 178 px right of its left edge.
    const RECT barRect = bar->GetWindowRect();
    POINT longer { barRect.left + 178, barRect.top + 17 };
    ASSERT_TRUE(ClientToScreen(page->m_hWnd, &longer));
    user::test::MouseMove(longer.x, longer.y);
    m_driver.PumpUntilIdle();
    bar->SetWindowAlpha(179, true);
    user::test::Click();
    m_driver.PumpUntilIdle();
    EXPECT_EQ(bar->Bar().GetInterval(), 30);

    // The package's art as the show draws it under the bar at 179 over black: the playing
    // box shows its checked (blue) face, the seconds' box is dark and the digits on it white.
    // The bar reaches past the screen's left edge: only points on the page are read.
    page->Invalidate(FALSE);
    m_driver.PumpUntilIdle();
    dc = ::GetDC(page->m_hWnd);
    auto at = [&](int x, int y) { return GetPixel(dc, barRect.left + x, barRect.top + y); };
    ASSERT_GE(barRect.left + 150, 0);
    const COLORREF play = at(195 + 3, 17);
    EXPECT_GT(int(GetBValue(play)), int(GetRValue(play)) + 60) << std::hex << play;
    const COLORREF field = at(96 + 60, 17);
    EXPECT_LT(GetRValue(field) + GetGValue(field) + GetBValue(field), 3 * 0x60) << std::hex << field;
    int white = 0;
    for (int x = std::max(112, -barRect.left); x < 148; ++x) {
        for (int y = 5; y < 29; ++y) {
            const COLORREF p = at(x, y);
            white += p != CLR_INVALID && GetRValue(p) > 0x80 && GetGValue(p) > 0x80 && GetBValue(p) > 0x80 ? 1 : 0;
        }
    }
    ::ReleaseDC(page->m_hWnd, dc);
    EXPECT_GT(white, 10);
    ASSERT_TRUE(Shot(window->m_hWnd, "slideshow-2-bar.png"));

    // The theme dialog holds the show and shows the play box paused; cancel leaves it so, OK
    // plays the chosen theme (index 1, Carousel) and the box shows playing again.
    page->BeginThemeChoice();
    m_driver.PumpUntilIdle();
    EXPECT_TRUE(page->IsPaused());
    EXPECT_TRUE(page->IsPauseRequested());
    EXPECT_FALSE(bar->Bar().PlayBox()->IsChecked());
    page->EndThemeChoice(false, 5);
    m_driver.PumpUntilIdle();
    EXPECT_TRUE(page->IsPaused());
    EXPECT_EQ(page->CurrentThemeIndex(), 0);
    page->BeginThemeChoice();
    page->EndThemeChoice(true, 1);
    m_driver.PumpUntilIdle();
    EXPECT_FALSE(page->IsPaused());
    EXPECT_FALSE(page->IsPauseRequested());
    EXPECT_TRUE(bar->Bar().PlayBox()->IsChecked());
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->Runner().RunningThemeId() == 11; }, 30000));

    // Esc closes the show: back to the list, the thread ended.
    m_driver.SendKey(VK_ESCAPE);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(view->GetCurrentWndType(), kWndBrowser);
    EXPECT_FALSE(page->IsShowing());
}

// Ends every dialog owned by `owner` (a top-level window) as soon as it waits for input;
// counts them.
class CancelOwnedDialogs {
public:
    explicit CancelOwnedDialogs(HWND owner)
        : m_owner(owner)
    {
        s_opened = 0;
        s_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(owner, GWLP_WNDPROC,
            reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
                    ++s_opened;
                    EndDialog(reinterpret_cast<HWND>(lParam), IDCANCEL);
                    return 0;
                }
                return CallWindowProcW(s_proc, hwnd, msg, wParam, lParam);
            })));
    }
    ~CancelOwnedDialogs() { SetWindowLongPtrW(m_owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_proc)); }
    static int Opened() { return s_opened; }

private:
    HWND m_owner;
    static inline WNDPROC s_proc = nullptr;
    static inline int s_opened = 0;
};

// The window around the page: the program's icon, a settings receiver per opened window, one
// file-change receiver for the object's life, the pause of a hidden show, the bar's click
// statistics (kind 8), and a folder emptied under the running show.
TEST_F(SlideShowViewerTest, TheWindowKeepsItsPageAcrossShowsAndCountsTheBarsClicks)
{
    const fs::path folder = tempDir() / "show";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "a.jpg", 64, 48, 220, 40, 40));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "b.jpg", 64, 48, 40, 200, 60));
    ASSERT_TRUE(m_driver.StartOn(folder));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    ASSERT_NE(view, nullptr);
    CZPRegData& settings = view->GetViewerModel()->GetSettings();
    settings.SetSlideshowPeriod(0, 30);
    settings.SetSlideshowMusicOn(0, 0);
    std::vector<std::pair<int, int>> clicks;
    SetClickCodeSender([&](int kind, int entry) { clicks.emplace_back(kind, entry); });
    auto startShow = [&] {
        m_driver.SendKey(VK_HOME);
        ControlBaseBroadcast(view->GetViewerControl(), kSlideShow);
        m_driver.PumpUntilIdle();
        return view->GetCurrentWndType() == kWndSlideShow;
    };
    ASSERT_TRUE(startShow());
    auto* window = dynamic_cast<slideshow::CSlideShowWnd*>(view->GetViewerWnd(kWndSlideShow, 0));
    ASSERT_NE(window, nullptr);
    slideshow::CSlidePageView* page = window->GetPageWindow();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->IsShowing() && page->Runner().FramesRendered() > 0; }, 30000));

    // Both icons are the program's icon resource 128, at the big and the small size.
    const HINSTANCE program = GetModuleHandleW(nullptr);
    const HICON big = LoadIconW(program, MAKEINTRESOURCEW(128));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window->m_hWnd, WM_GETICON, ICON_BIG, 0)), big);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(window->m_hWnd, WM_GETICON, ICON_SMALL, 0)),
        LoadImageW(program, MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, LR_SHARED));

    // The settings receiver hears the store while the window exists.
    slideshow::CSlideShowWndEvent* firstReceiver = window->SettingsReceiver();
    ASSERT_NE(firstReceiver, nullptr);
    EXPECT_EQ(firstReceiver->Page(), page);
    settings.OnRegDataChanged.Raise(47);
    EXPECT_EQ(firstReceiver->Heard(), 1);
    CZPFileChangeImageEvent* fileChanges = window->FileChangeReceiver();
    ASSERT_NE(fileChanges, nullptr);

    // The bar's buttons and the two dialogs count their clicks.
    SendMessageW(page->m_hWnd, kNotifyCheckClicked, slideshow::CZPBitmapSlideShowBar::kPlayId, 0);
    EXPECT_TRUE(page->IsPaused());
    SendMessageW(page->m_hWnd, kNotifyCheckClicked, slideshow::CZPBitmapSlideShowBar::kMusicOnId, 0);
    SendMessageW(page->m_hWnd, kNotifyButtonPressed, slideshow::CZPBitmapSlideShowBar::kIncreaseId, 0);
    SendMessageW(page->m_hWnd, kNotifyButtonClicked, slideshow::CZPBitmapSlideShowBar::kIncreaseId, 0);
    {
        CancelOwnedDialogs cancel(window->m_hWnd);
        SendMessageW(page->m_hWnd, kNotifyButtonClicked, slideshow::CZPBitmapSlideShowBar::kThemeId, 0);
        SendMessageW(page->m_hWnd, kNotifyButtonClicked, slideshow::CZPBitmapSlideShowBar::kMusicId, 0);
        EXPECT_EQ(CancelOwnedDialogs::Opened(), 2);
    }
    const std::vector<std::pair<int, int>> counted { { 8, 1 }, { 8, 11 }, { 8, 0 }, { 8, 2 }, { 8, 3 } };
    EXPECT_EQ(clicks, counted);
    SetClickCodeSender(nullptr);

    // Hidden, a playing show holds and the window no longer counts it as playing; shown again,
    // the page takes the focus and nothing is toggled.
    SendMessageW(page->m_hWnd, kNotifyCheckClicked, slideshow::CZPBitmapSlideShowBar::kPlayId, 0);
    m_driver.PumpUntilIdle();
    ASSERT_FALSE(page->IsPaused());
    ASSERT_EQ(window->IsPlaying(), 1);
    window->ShowWindow(SW_HIDE);
    EXPECT_TRUE(page->IsPaused());
    EXPECT_EQ(window->IsPlaying(), 0);
    EXPECT_FALSE(page->IsWindowVisible());
    window->ShowWindow(SW_SHOW);
    EXPECT_TRUE(page->IsPaused());
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_EQ(GetFocus(), page->m_hWnd);

    // Closed, the window's handle is gone, and the receiver no longer listens.
    m_driver.SendKey(VK_ESCAPE);
    ASSERT_EQ(view->GetCurrentWndType(), kWndBrowser);
    EXPECT_EQ(window->m_hWnd, nullptr);
    EXPECT_FALSE(firstReceiver->IsSubscribed());
    settings.OnRegDataChanged.Raise(47);
    EXPECT_EQ(firstReceiver->Heard(), 1);

    // The next show: a new window on the same object, with the same page and file-change
    // receiver and a new settings receiver.
    ASSERT_TRUE(startShow());
    EXPECT_EQ(view->GetViewerWnd(kWndSlideShow, 0), window);
    ASSERT_NE(window->m_hWnd, nullptr);
    EXPECT_EQ(window->GetPageWindow(), page);
    EXPECT_EQ(window->FileChangeReceiver(), fileChanges);
    ASSERT_NE(window->SettingsReceiver(), nullptr);
    EXPECT_TRUE(window->SettingsReceiver()->IsSubscribed());
    settings.OnRegDataChanged.Raise(47);
    EXPECT_EQ(window->SettingsReceiver()->Heard(), 1);
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->IsShowing(); }, 30000));

    // Both photos deleted outside the viewer: once the folder is empty the viewer lists it.
    ControlBaseBroadcast(view->GetViewerControl(), kSetSlideShow, 1);
    ASSERT_FALSE(page->IsPaused());
    for (const char* name : { "a.jpg", "b.jpg" }) {
        ASSERT_EQ(view->GetCurrentWndType(), kWndSlideShow) << name;
        fs::remove(folder / name);
        CZPFileMonitorObserver::Instance().Raise(
            FileEvent::FileDelete, win32::FromUtf8((folder / name).string()));
        m_driver.PumpUntilIdle();
    }
    EXPECT_EQ(view->GetCurrentWndType(), kWndBrowser);
    // The hidden window holds its show.
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_TRUE(page->IsPaused());
    EXPECT_EQ(window->IsPlaying(), 0);
}

// A folder of one photo starts the show; the page does not move by next and previous; two
// idle seconds hide the cursor and then the bar fades out, unless it is pinned; the music is
// the own file or the named built-in one, else the folder's first.
TEST_F(SlideShowViewerTest, OnePhotoPlaysAndThePageHidesTheCursorAndFindsTheMusic)
{
    // A second, larger monitor to the right.
    const RECT first { 0, 0, kScreenWidth, kScreenHeight };
    const RECT second { kScreenWidth, 0, kScreenWidth + 320, 260 };
    user::test::SetMonitors({ { first, { 0, 0, kScreenWidth, kScreenHeight - 20 }, true, u"\\\\.\\DISPLAY1" },
        { second, second, false, u"\\\\.\\DISPLAY2" } });
    const fs::path folder = tempDir() / "one";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "only.jpg", 64, 48, 220, 40, 40));
    ASSERT_TRUE(m_driver.StartOn(folder));
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    CZPRegData& settings = view->GetViewerModel()->GetSettings();
    settings.SetSlideshowPeriod(0, 30);
    settings.SetSlideshowMusicOn(0, 0);
    settings.SetShowSlideToolBar(0, 0);
    // The main frame mostly on the first monitor.
    ::SetWindowPos(m_driver.FrameHwnd(), nullptr, 10, 10, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    m_driver.SendKey(VK_HOME);
    ControlBaseBroadcast(view->GetViewerControl(), kSlideShow);
    m_driver.PumpUntilIdle();
    auto* window = dynamic_cast<slideshow::CSlideShowWnd*>(view->GetViewerWnd(kWndSlideShow, 0));
    ASSERT_NE(window, nullptr);
    slideshow::CSlidePageView* page = window->GetPageWindow();
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->IsShowing() && page->Runner().FramesRendered() > 0; }, 30000));
    // The show covers the whole monitor of the main frame (not its work area), under its title.
    RECT covered {};
    window->GetWindowRect(&covered);
    EXPECT_TRUE(EqualRect(&covered, &first)) << covered.left << "," << covered.top << " " << covered.right << "x"
                                             << covered.bottom;
    char16_t title[128] {};
    window->GetWindowText(title, 128);
    EXPECT_EQ(std::u16string(title), UiTextTable::GetInstance()->GetText(u"SLIDESHOWWND_TITLE"));
    EXPECT_FALSE(std::u16string(title).empty());

    // Next and previous ask the control and leave the page where it is.
    const int shown = page->GetSelectedIndex();
    page->ShowNext(1);
    page->ShowPrev(1);
    m_driver.PumpUntilIdle();
    EXPECT_EQ(page->GetSelectedIndex(), shown);
    EXPECT_TRUE(page->IsShowing());

    // The cursor rests: it hides on the tick two seconds after the rest began, not before;
    // then the bar fades out in steps of 35.
    slideshow::CZPBitmapSlideShowBarWnd* bar = page->Bar();
    ASSERT_NE(bar, nullptr);
    // The page's own timer stays out of the way: the ticks below give their times.
    page->KillTimer(slideshow::CSlidePageView::kBarTimer);
    POINT rest { 10, 10 };
    ASSERT_TRUE(ClientToScreen(page->m_hWnd, &rest));
    user::test::MouseMove(rest.x, rest.y);
    m_driver.PumpUntilIdle();
    bar->SetWindowAlpha(179, true);
    ULONGLONG start = 50000;
    page->BarTick(start); // a rest begins
    // A move while the cursor shows ends that rest; the next one begins at the next tick.
    user::test::MouseMove(rest.x + 1, rest.y);
    m_driver.PumpUntilIdle();
    start += 3000;
    page->BarTick(start);
    EXPECT_TRUE(page->IsCursorShown());
    page->BarTick(start + 1999);
    EXPECT_TRUE(page->IsCursorShown());
    EXPECT_EQ(bar->GetWindowAlpha(), 179);
    std::vector<int> fade;
    for (int i = 0; i < 7; ++i) {
        page->BarTick(start + 2000 + 33 * i);
        fade.push_back(bar->GetWindowAlpha());
    }
    EXPECT_FALSE(page->IsCursorShown());
    EXPECT_EQ(fade, (std::vector<int> { 144, 109, 74, 39, 4, 0, 0 }));
    // Pinned, the bar keeps its alpha.
    settings.SetShowSlideToolBar(0, 1);
    bar->SetWindowAlpha(100, true);
    page->BarTick(start + 5000);
    EXPECT_EQ(bar->GetWindowAlpha(), 100);
    settings.SetShowSlideToolBar(0, 0);
    // A move shows the cursor again.
    user::test::MouseMove(rest.x + 5, rest.y);
    m_driver.PumpUntilIdle();
    EXPECT_TRUE(page->IsCursorShown());
    // Hidden, a message at the remembered place does not count as a move.
    page->BarTick(start + 10000);
    page->BarTick(start + 12000);
    ASSERT_FALSE(page->IsCursorShown());
    SendMessageW(page->m_hWnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(page->IsCursorShown());
    user::test::MouseMove(rest.x + 6, rest.y);
    m_driver.PumpUntilIdle();
    EXPECT_TRUE(page->IsCursorShown());

    // The music.
    const fs::path bgm = tempDir() / "BGM";
    fs::create_directories(bgm);
    for (const char* name : { "b.mp3", "a.mp3", "c.wav" })
        std::ofstream(bgm / name) << "x";
    const std::u16string bgmFolder = win32::FromUtf8(bgm.string());
    settings.SetSlideshowMusicType(0, 1);
    settings.SetMusicNameInternal(0, u"b");
    EXPECT_EQ(slideshow::CSlidePageView::MusicPathIn(settings, bgmFolder), bgmFolder + u"/b.mp3");
    settings.SetMusicNameInternal(0, u"gone");
    EXPECT_EQ(slideshow::CSlidePageView::MusicPathIn(settings, bgmFolder), bgmFolder + u"/a.mp3");
    EXPECT_EQ(slideshow::CSlidePageView::MusicPathIn(settings, bgmFolder + u"/none"), u"");
    settings.SetMusicPath(0, u"/home/u/mine.wav");
    settings.SetSlideshowMusicType(0, 0);
    EXPECT_EQ(slideshow::CSlidePageView::MusicPathIn(settings, bgmFolder), u"/home/u/mine.wav");
    // A file that is not there: only the type is stored, nothing plays.
    EXPECT_EQ(page->SetMusic(1, bgmFolder + u"/missing.mp3", u"missing"), 0);
    EXPECT_EQ(settings.GetSlideshowMusicType(), 1);
    EXPECT_EQ(std::u16string(settings.GetMusicNameInternal()), u"gone");
    EXPECT_EQ(settings.GetSlideshowMusicOn(), 0);

    // Closed while the cursor is hidden, the page shows it again.
    page->BarTick(start + 20000);
    page->BarTick(start + 22000);
    ASSERT_FALSE(page->IsCursorShown());
    m_driver.SendKey(VK_ESCAPE);
    EXPECT_EQ(view->GetCurrentWndType(), kWndBrowser);
    EXPECT_TRUE(page->IsCursorShown());

    // With the main frame mostly on the second monitor, the next show covers that one.
    ::SetWindowPos(m_driver.FrameHwnd(), nullptr, second.left - 20, 10, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    m_driver.PumpUntilIdle();
    ControlBaseBroadcast(view->GetViewerControl(), kSlideShow);
    m_driver.PumpUntilIdle();
    ASSERT_EQ(view->GetCurrentWndType(), kWndSlideShow);
    window->GetWindowRect(&covered);
    EXPECT_TRUE(EqualRect(&covered, &second)) << covered.left << "," << covered.top << " " << covered.right << "x"
                                              << covered.bottom;
    m_driver.SendKey(VK_ESCAPE);
}

// While the save dialog is open the page is saving: a start, a theme change and the theme dialog
// leave the running show alone; cancelled, the show plays on. Stopped, the page shows its photo
// through its layer, and a page left in two-photo mode shows the one photo in the middle again.
TEST_F(SlideShowViewerTest, WhileSavingNothingRestartsTheShowAndAPageOfTwoShowsOne)
{
    slideshow::CSlideShowWnd* window = StartOnRedAndGreen("save");
    ASSERT_NE(window, nullptr);
    slideshow::CSlidePageView* page = window->GetPageWindow();
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->IsShowing() && page->Runner().FramesRendered() > 0; }, 30000));
    ASSERT_EQ(page->CurrentThemeIndex(), 0);

    // Everything is tried from inside the save dialog's loop, then the dialog is cancelled. The
    // dialog's owner is the page's top-level window, the slideshow window.
    struct Seen {
        slideshow::CSlidePageView* page { nullptr };
        WNDPROC proc { nullptr };
        std::vector<HWND> dialogs;
        bool saving { false };
        bool started { true };
        int themeAfter { -1 };
    };
    static Seen seen;
    seen = Seen {};
    seen.page = page;
    seen.proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window->m_hWnd, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg != WM_ENTERIDLE || wParam != MSGF_DIALOGBOX)
                return CallWindowProcW(seen.proc, hwnd, msg, wParam, lParam);
            const HWND dialog = reinterpret_cast<HWND>(lParam);
            const bool first = seen.dialogs.empty();
            if (std::find(seen.dialogs.begin(), seen.dialogs.end(), dialog) == seen.dialogs.end())
                seen.dialogs.push_back(dialog);
            if (first) {
                seen.saving = seen.page->IsSaving();
                seen.started = seen.page->StartShow();
                seen.page->ApplyTheme(4);
                seen.themeAfter = seen.page->CurrentThemeIndex();
                // Refused while saving: no theme dialog opens over the save dialog.
                seen.page->ChooseTheme();
            }
            EndDialog(dialog, IDCANCEL);
            return 0;
        })));
    const int framesBefore = page->Runner().FramesRendered();
    page->SaveSlideShow();
    SetWindowLongPtrW(window->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(seen.proc));
    ASSERT_EQ(seen.dialogs.size(), 1u) << "only the save dialog opened";
    EXPECT_TRUE(seen.saving);
    EXPECT_FALSE(seen.started);
    EXPECT_EQ(seen.themeAfter, 0);
    EXPECT_FALSE(page->IsSaving());
    EXPECT_EQ(page->CurrentThemeIndex(), 0);
    EXPECT_EQ(page->Runner().RunningThemeId(), 10);
    EXPECT_TRUE(page->IsShowing());
    ASSERT_TRUE(m_driver.PumpUntil([&] { return page->Runner().FramesRendered() > framesBefore; }, 30000))
        << "the show the dialog was opened over plays on";

    // Stopped, the page's layer shows the red photo; a page put into two-photo mode goes back to
    // one at its next draw, so the photo is in the middle again.
    page->StopShow();
    for (int i = 0; i < 40 && page->Notice(); ++i)
        page->NoticeTick();
    ASSERT_EQ(page->Notice(), nullptr) << "the notice would cover the photo";
    page->SetMode(1);
    ASSERT_EQ(page->GetMode(), 1);
    page->Invalidate(FALSE);
    page->UpdateWindow();
    m_driver.PumpUntilIdle();
    EXPECT_EQ(page->GetMode(), 0);
    RECT client {};
    page->GetClientRect(&client);
    COLORREF centre = 0;
    // The stopped show draws its photo once the photo is ready again: wait for that draw.
    m_driver.PumpUntil([&] {
        page->Invalidate(FALSE);
        page->UpdateWindow();
        HDC dc = ::GetDC(page->m_hWnd);
        centre = GetPixel(dc, client.right / 2, client.bottom / 2);
        ::ReleaseDC(page->m_hWnd, dc);
        return GetRValue(centre) > 150 && GetGValue(centre) < 100;
    }, 10000);
    EXPECT_EQ(page->GetMode(), 0);
    EXPECT_GT(int(GetRValue(centre)), 150) << std::hex << centre;
    EXPECT_LT(int(GetGValue(centre)), 100) << std::hex << centre;
    ASSERT_TRUE(Shot(window->m_hWnd, "slideshow-3-stopped-one-photo.png"));
    m_driver.SendKey(VK_ESCAPE);
}

} // namespace

} // namespace viewer
