/*
 * Drives the viewer's control through its command broadcast or direct calls and compares what the
 * windows, panes, record store, editor and dialogs then report with the expected result. The tests
 * on ControlTest start the real application singleton over fake windows, bring one window kind to
 * the front, send a command and read the text lines the fake logged, so the order of calls is
 * checked as well as their arguments. ControlRecordsTest adds a folder on disk and a recording
 * store. Handlers, panes, the store and the login manager are installed globally and often point
 * at a test's locals, so they are taken out again before those locals end. The remaining tests
 * call plain functions with tables of inputs.
 */
#include "core/app/CViewerApplication.h"
#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/control/CommandPath.h"
#include "FakeWindows.h"
#include "core/control/MonitorPoint.h"
#include "core/model/IMenuStatus.h"
#include "core/view/IBrowsePanes.h"
#include "core/control/NewFolderName.h"
#include "core/control/PhotoRecordStore.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "core/control/SaveAsFormat.h"
#include "suitelists/CZPClipboardUtil.h"
#include "core/login/LoginSharing.h"
#include "core/commands/ViewerCommandIds.h"
#include "ltfil.h"
#include "shbrowse.h"
#include "ltkrn.h"
#include "synchapi.h"
#include "winuser.h"
#include "usertest.h"

#include "BitmapFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>

using namespace viewer;

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

using namespace viewertest;

// Base of the tests that need a running viewer. The factories are a member, so they exist before
// SetUp starts the application and are still there when TearDown terminates it. The three raw
// pointers are borrowed from the application and mean nothing after TearDown.
class ControlTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_app = CViewerApplication::GetInstance();
        // A fatal failure here makes gtest skip the test body but still run TearDown, so the
        // singleton is terminated and destroyed even when the start did not work.
        ASSERT_EQ(m_app->Initialize(), 1);
        m_view = m_app->GetViewerView();
        m_control = m_app->GetViewerControl();
    }
    void TearDown() override
    {
        // The application is ended before the base class cleans up, the reverse of SetUp.
        // Destroying the instance as well as terminating it keeps one test's windows and settings
        // from being the starting point of the next test's GetInstance.
        m_app->Terminate();
        CViewerApplication::DestroyInstance();
        ViewerTest::TearDown();
    }
    // Goes through the window pointer without a check, so a window of this kind must already have
    // been made, by ShowViewerWnd or by GetViewerWnd with 1, before a test asks for its content.
    FakeContent& Content(int type) { return m_factories.windows[type]->content; }

    FakeFactories m_factories;
    CViewerApplication* m_app { nullptr };
    CViewerView* m_view { nullptr };
    CViewerControl* m_control { nullptr };
};

TEST_F(ControlTest, PhotoCommandsReachThePageContentInFront)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    // One command with its arguments and the exact calls the page content must log for it. An
    // empty list means the command must not reach the content at all. The value in larger is put
    // on the content before the command and decides the minimap rows: with 0 passed, larger 1
    // gives "pannable 1" and larger 0 gives nothing.
    struct Case {
        const char* name;
        int id;
        CommandArgs args;
        std::vector<std::string> calls;
        int larger;
    };
    // The rows share one window and run in order, so their order matters. "no tool without a
    // layer" and "the select tool" send the same command with the same 2, yet the first logs
    // nothing and the second logs "tool 2", because "select the layer" ran between them. Move that
    // row and the ones around it change their result.
    const std::vector<Case> cases = {
        { "zoom 200 %", kSetZoom, CommandArgs::Of(-6, 2, 0), { "zoom -6 2 0" }, 0 },
        { "next from no strip index", kNextImage, {}, { "source 0", "show 0", "next" }, 0 },
        { "previous", kPrevImage, {}, { "source 0", "show 0", "prev" }, 0 },
        { "first", kFirstImage, {}, { "first" }, 0 },
        { "rotate left", kRotateImage, CommandArgs::Of(1), { "rotate 1" }, 0 },
        { "flip 0 flips with 1", kFlipImage, CommandArgs::Of(0), { "flip 1" }, 0 },
        { "flip 1 flips with 0", kFlipImage, CommandArgs::Of(1), { "flip 0" }, 0 },
        { "two photos", kSetViewTwo, CommandArgs::Of(1), { "mode 1" }, 0 },
        { "quality", kSetImageQuality, {}, { "quality" }, 0 },
        { "minimap shown when larger", kHideMinimapIfZoomIn, CommandArgs::Of(0), { "pannable 1" }, 1 },
        { "minimap rule when smaller", kHideMinimapIfZoomIn, CommandArgs::Of(0), {}, 0 },
        { "minimap hidden", kHideMinimapIfZoomIn, CommandArgs::Of(1), { "pannable 0" }, 0 },
        { "copy at full size", kCopyImage, CommandArgs::Of(0), { "copy 0" }, 0 },
        { "no tool without a layer", kSetCurrentTool, CommandArgs::Of(2), {}, 0 },
        { "nothing to select without a layer", kSelectAll, {}, {}, 0 },
        { "select the layer", kSetSelectImageViewLayer, CommandArgs::Of(static_cast<void*>(&m_control)),
            { "select layer" }, 0 },
        { "the select tool", kSetCurrentTool, CommandArgs::Of(2), { "tool 2" }, 0 },
        { "the whole photo selected", kSelectAll, {}, { "select all" }, 0 },
        { "the selection cleared", kSelectNone, {}, { "select none" }, 0 },
    };
    // With no strip index, next and previous must first log "source 0" and "show 0" and only then
    // step. Another index here would not exercise that start from nothing.
    m_factories.windows[kWndImageView]->strip = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied for each row, so a row sees its own calls only. The selected layer is
        // not reset and carries over to the following rows.
        Content(kWndImageView).calls.clear();
        Content(kWndImageView).larger = c.larger;
        ControlBaseBroadcast(m_control, c.id, c.args);
        EXPECT_EQ(Content(kWndImageView).calls, c.calls);
    }
    // The layer already selected is not selected again.
    Content(kWndImageView).calls.clear();
    // The address of m_control serves merely as a non-null layer value that nobody looks into. It
    // is the same address the table selected, so the control must notice that nothing changed.
    ControlBaseBroadcast(m_control, kSetSelectImageViewLayer, static_cast<void*>(&m_control));
    EXPECT_TRUE(Content(kWndImageView).calls.empty());
}

TEST_F(ControlTest, FullScreenKeepsBothWindowsInOneModeAndIgnoresSelectAll)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    // The full screen window is made after the image view is shown, so both exist when the mode
    // command comes. That is what lets the test see one command arrive in two windows.
    m_view->GetViewerWnd(kWndFullScreen, 1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 0, 0), 1);
    ControlBaseBroadcast(m_control, kSetViewTwo, 1);
    EXPECT_EQ(Content(kWndFullScreen).calls, (std::vector<std::string> { "mode 1" }));
    EXPECT_EQ(Content(kWndImageView).calls, (std::vector<std::string> { "mode 1" }));
    Content(kWndFullScreen).calls.clear();
    // Giving the full screen content a layer rules out the other reason for silence: without a
    // layer the select commands do nothing in the image view either. With one present, the empty
    // log can only come from full screen being in front.
    Content(kWndFullScreen).layer = &m_control;
    ControlBaseBroadcast(m_control, kSelectAll);
    ControlBaseBroadcast(m_control, kSelectNone);
    EXPECT_TRUE(Content(kWndFullScreen).calls.empty());
    // The tools are full screen's too.
    ControlBaseBroadcast(m_control, kSetCurrentTool, 3);
    EXPECT_EQ(Content(kWndFullScreen).calls, (std::vector<std::string> { "tool 3" }));
}

TEST_F(ControlTest, PhotoCommandsDoNothingWithTheBrowserInFront)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    // The image view is made but not brought to the front. Its content is needed to read the log,
    // and a command sent to it by mistake would show up there instead of passing unseen.
    m_view->GetViewerWnd(kWndImageView, 1);
    for (int id : { kSetZoom, kNextImage, kSetViewTwo, kSetImageQuality }) {
        ControlBaseBroadcast(m_control, id, 1, 1, 1);
        EXPECT_TRUE(Content(kWndImageView).calls.empty()) << id;
    }
}

TEST_F(ControlTest, AlwaysOnTopTogglesTheSetting)
{
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    // Exactly 1 counts as on. A stored 0 or 7 becomes 1, and a stored 1 becomes 0, so an odd value
    // left in the settings turns the option on at the first toggle rather than flipping bits.
    for (int stored : { 0, 7, 1 }) {
        SCOPED_TRACE(stored);
        settings.SetAlwaysOnTop(0, stored);
        ControlBaseBroadcast(m_control, kAlwaysOnTop);
        EXPECT_EQ(settings.GetAlwaysOnTop(), stored == 1 ? 0 : 1);
    }
}

TEST_F(ControlTest, ThumbMaximizeChangesOnlyADifferentValue)
{
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    settings.SetThumbListMaximize(0, 0);
    // The stored value is already 0, so sending 0 must not reach the frame. The next command sends
    // 1, which differs, and then the frame is told once and the setting is written.
    ControlBaseBroadcast(m_control, kThumbMaximize, 0);
    EXPECT_TRUE(m_factories.frame->thumbMaximize.empty());
    ControlBaseBroadcast(m_control, kThumbMaximize, 1);
    EXPECT_EQ(m_factories.frame->thumbMaximize, (std::vector<int> { 1 }));
    EXPECT_EQ(settings.GetThumbListMaximize(), 1);
}

TEST_F(ControlTest, TheStripSettingReachesThePhotoWindowsThatExistOnly)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    // The first broadcast comes while only the browser exists. Looking the photo windows up with 0
    // asks without making them, so the two null results show that the command created nothing on
    // its way.
    ControlBaseBroadcast(m_control, kChangeShowThumb);
    EXPECT_EQ(m_view->GetViewerWnd(kWndImageView, 0), nullptr);
    EXPECT_EQ(m_view->GetViewerWnd(kWndFullScreen, 0), nullptr);

    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    m_view->GetViewerWnd(kWndFullScreen, 1); // an object without its window yet
    ControlBaseBroadcast(m_control, kChangeShowThumb);
    // Only the image view has a real window by now, so it alone applies the setting. The full
    // screen object is skipped for lack of a window, and the browser is skipped although it has
    // been shown.
    EXPECT_EQ(m_factories.windows[kWndImageView]->stripSettingsApplied, 1);
    EXPECT_EQ(m_factories.windows[kWndFullScreen]->stripSettingsApplied, 0);
    EXPECT_EQ(m_factories.windows[kWndBrowser]->stripSettingsApplied, 0);
}

TEST_F(ControlTest, StartAndSetSlideShowAskForTheSameWindow)
{
    ControlBaseBroadcast(m_control, kStartSlideShowNow, 1);
    ControlBaseBroadcast(m_control, kSetSlideShow, 1);
    // The factory notes each window kind it makes. One slideshow entry after two different
    // commands means the second command found the window of the first instead of making another.
    EXPECT_EQ(std::count(m_factories.made.begin(), m_factories.made.end(), kWndSlideShow), 1);
    EXPECT_NE(m_view->GetViewerWnd(kWndSlideShow, 0), nullptr);
}

TEST(MonitorPoint, APointOnNoMonitorComesIntoTheNearestWorkAreaAcross)
{
    // The null display: one 1920x1080 monitor whose work area ends 40 px above its bottom.
    struct Case {
        const char* name;
        POINT in;
        POINT out;
    };
    // A point on the monitor is returned unchanged, even under the bar. A point off it has only
    // its x brought into the work area, whose last column is 1919: 1920 becomes 1919 and -50
    // becomes 0. The y is left alone, so -30 stays above the screen and 1060 stays below the work
    // area's end at 1040.
    const Case cases[] = {
        { "left of every monitor", { -50, 500 }, { 0, 500 } },
        { "above and left", { -1, -30 }, { 0, -30 } },
        { "on the monitor's last column", { 1919, 10 }, { 1919, 10 } },
        { "one past it", { 1920, 10 }, { 1919, 10 } },
        { "on the monitor below its work area", { 2500, 1060 }, { 1919, 1060 } },
        { "on the monitor, under the bar", { 700, 1060 }, { 700, 1060 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT got = ClampPointToMonitor(c.in);
        EXPECT_EQ(got.x, c.out.x);
        EXPECT_EQ(got.y, c.out.y);
    }

    // A bar along the left edge: a point on the monitor stays even over the bar.
    user::DisplayMonitor barLeft;
    // Here the work area starts at 60 while the monitor starts at 0, which tells the two
    // rectangles apart. A point at 30 is on the monitor and stays, but one at -10 is moved to 60,
    // the edge of the work area, and not to 0.
    barLeft.bounds = { 0, 0, 1920, 1080 };
    barLeft.work = { 60, 0, 1920, 1080 };
    barLeft.primary = true;
    user::test::SetMonitors({ barLeft });
    EXPECT_EQ(ClampPointToMonitor({ 30, 500 }).x, 30);
    EXPECT_EQ(ClampPointToMonitor({ -10, 500 }).x, 60);
    // The monitor layout is shared by the whole test program, so the default display is put back
    // for the tests that run later.
    user::test::ResetMonitors();
}

// An owner that records the slideshow menus it is shown and picks the first item.
struct SlideMenuOwner {
    // Works the menu from inside its own modal loop, where the test body cannot act. The popup is
    // read when it is about to open, the keys are pressed when the loop reports that it is idle,
    // and the chosen item comes back as a command.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // May still be null while the window is being created. The pointer is used only in the
        // menu and command cases, so the creation messages pass to the default procedure without
        // touching it.
        SlideMenuOwner* self = s_current;
        switch (message) {
        case WM_INITMENUPOPUP: {
            HMENU popup = reinterpret_cast<HMENU>(wParam);
            self->firstItem = GetMenuItemID(popup, 0);
            // Each check mark has a meaning only for the popup that holds its item: 32872 and
            // 32871 belong to the window kinds, 32880 to the music menu. The tests read just the
            // marks of the menu they opened.
            self->slideShowChecked = (GetMenuState(popup, 32872, MF_BYCOMMAND) & MF_CHECKED) != 0;
            self->photoChecked = (GetMenuState(popup, 32871, MF_BYCOMMAND) & MF_CHECKED) != 0;
            self->musicRepeatChecked = (GetMenuState(popup, 32880, MF_BYCOMMAND) & MF_CHECKED) != 0;
            return 0;
        }
        case WM_ENTERIDLE:
            // The first idle comes with the menu on screen, so its corner can be read from the
            // menu window in lParam, and Down moves to the first item. The next idle presses
            // Return on it. Sending both keys at once would leave no idle between them in which to
            // observe the menu.
            if (self->idles++ == 0) {
                RECT r {};
                GetWindowRect(reinterpret_cast<HWND>(lParam), &r);
                self->shownAt = { r.left, r.top };
                user::test::Key(VK_DOWN, true);
                user::test::Key(VK_DOWN, false);
            } else {
                user::test::Key(VK_RETURN, true);
                user::test::Key(VK_RETURN, false);
            }
            // An idle message is sent when the loop has run out of input. The empty message gives
            // the loop something to take, so that it becomes idle again and the second key press
            // gets its turn.
            PostMessageW(hwnd, WM_NULL, 0, 0);
            return 0;
        case WM_COMMAND: self->commands.push_back(LOWORD(wParam)); return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }
    // The window procedure is static and has no object of its own, so the recorder in use is kept
    // here. It must be set before a menu opens. The recorders are locals of the test, which is why
    // it is set back to null at the end.
    static inline SlideMenuOwner* s_current = nullptr;
    UINT firstItem { 0 };
    bool slideShowChecked { false };
    bool photoChecked { false };
    bool musicRepeatChecked { false };
    int idles { 0 };
    POINT shownAt {};
    std::vector<UINT> commands;
};

TEST_F(ControlTest, TheSlideshowMenusOpenAtTheirPointAndSendTheChoiceToTheWindow)
{
    // A flat list of menu rows: MF_POPUP opens a submenu and MF_END marks the last row of a level.
    // The resource comes with 32871 and 32880 checked, on purpose opposite to some expected
    // results, so a mark the control failed to change is noticed. For the window kinds, 32871 must
    // lose its mark and 32872 must gain one.
    static constexpr user::MenuEntry kRows[] = {
        { MF_POPUP, 0, u"_POPUP_SLIDESHOW_" },
        { MF_STRING | MF_CHECKED, 32871, u"개별사진 보기(&I)\tCtrl+3" },
        { MF_STRING, 32873, u"전체화면으로 보기(&X)\tAlt+Enter" },
        { MF_STRING, 32872, u"슬라이드 쇼로 보기(&S)\tCtrl+4" },
        { MF_SEPARATOR, 0, nullptr },
        { MF_STRING | MF_END, 32882, u"쇼마침(&Q)" },
        { MF_POPUP | MF_END, 0, u"_SLIDE_SHOW_" },
        { MF_STRING, 32881, u"배경 음악 선택(&C)..." },
        { MF_STRING | MF_CHECKED | MF_END, 32880, u"배경 음악 연속 플레이" },
    };
    user::RegisterMenuResource(MAKEINTRESOURCEW(205), kRows);
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SlideMenuOwner::Proc;
    wc.lpszClassName = u"SlideMenuOwner";
    RegisterClassExW(&wc);
    HWND owner = CreateWindowExW(
        0, u"SlideMenuOwner", u"", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);

    // The window kinds at the cursor, the slideshow marked as the one shown.
    SlideMenuOwner kinds;
    SlideMenuOwner::s_current = &kinds;
    // The window kinds menu takes no point, so the cursor is placed first and the menu's corner is
    // later expected at the same 400, 300.
    user::test::MouseMove(400, 300);
    m_control->PopupMenuSlideShow(owner);
    MSG msg;
    // The owner gets the chosen command from the message queue, so the queue is emptied before the
    // recorded commands are compared.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(kinds.firstItem, 32871u);
    EXPECT_TRUE(kinds.slideShowChecked);
    EXPECT_FALSE(kinds.photoChecked);
    EXPECT_EQ(kinds.shownAt.x, 400);
    EXPECT_EQ(kinds.shownAt.y, 300);
    EXPECT_EQ(kinds.commands, std::vector<UINT> { 32871 });

    // The music menu at a point of the window's client area; its repeat item checked as the
    // window in front says, else as the resource has it.
    struct Status : IMenuStatus {
        // Answers for the repeat item only. The state is changed for each case, so one object can
        // play a window that says checked and one that says greyed.
        UINT GetMenuItemState(int id) override { return id == 32880 ? state : 0; }
        UINT state { MF_CHECKED };
    } status;
    struct MusicCase {
        const char* name;
        IMenuStatus* status;
        UINT state;
        bool checked;
    };
    // The second case is the telling one: the resource has the item checked, and a window
    // answering only MF_GRAYED must take that mark away. With no window to ask, the mark of the
    // resource stays.
    const MusicCase musicCases[] = {
        { "the window says checked", &status, MF_CHECKED, true },
        { "the window says greyed only", &status, MF_GRAYED, false },
        { "no window to ask: as the resource has it", nullptr, 0, true },
    };
    for (const MusicCase& c : musicCases) {
        SCOPED_TRACE(c.name);
        status.state = c.state;
        // The data set receives a pointer to a local of this test, or null. It is set to null
        // after the loop so that nothing can ask the object once the test has returned.
        m_app->GetViewerModel()->GetRegDataSet().SetMenuStatus(c.status);
        SlideMenuOwner music;
        SlideMenuOwner::s_current = &music;
        m_control->PopupSlideMenu(owner, 10, 20);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        EXPECT_EQ(music.firstItem, 32881u);
        EXPECT_EQ(music.musicRepeatChecked, c.checked);
        // The point 10, 20 is relative to the client area. The owner is a borderless popup at 100,
        // 100, so its client area begins at the same place and the menu opens at 110, 120 on the
        // screen.
        EXPECT_EQ(music.shownAt.x, 110);
        EXPECT_EQ(music.shownAt.y, 120);
        EXPECT_EQ(music.commands, std::vector<UINT> { 32881 });
    }
    m_app->GetViewerModel()->GetRegDataSet().SetMenuStatus(nullptr);
    DestroyWindow(owner);
    SlideMenuOwner::s_current = nullptr;
}

TEST(CommandPath, QuotesBlanksAndTheStartFolder)
{
    glimmora::test::ScopedTempEnv env;
    const std::u16string base = win32::FromUtf8(env.tempDir().string());
    // Both files must really exist, as the result of an unquoted text with a blank depends on what
    // is on disk.
    glimmora::test::WriteFile(env.tempDir() / "two words.jpg", "x");
    glimmora::test::WriteFile(env.tempDir() / "photo.jpg", "x");
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string path;
    };
    // Without quotes a blank is ambiguous and the disk decides. In "photo.jpg more" the part
    // before the blank is an existing file, so the rest is dropped. In "two words.jpg" there is no
    // file "two", so the whole text is the name. Relative names are joined to the start folder,
    // absolute ones are kept, and a missing closing quote takes the text to its end.
    const Case cases[] = {
        { "quoted with more words", u"\"/p/a b.jpg\" -x y", u"/p/a b.jpg" },
        { "quoted relative", u"\"photo.jpg\"", base + u"/photo.jpg" },
        { "blank after an existing file", u"photo.jpg more", base + u"/photo.jpg" },
        { "blank inside the name", u"two words.jpg", base + u"/two words.jpg" },
        { "absolute stays", u"/x/y.jpg", u"/x/y.jpg" },
        { "unclosed quote", u"\"/x/y.jpg", u"/x/y.jpg" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathFromCommandText(c.text, base), c.path);
    }
}

TEST(SaveAsFormat, TheChosenNameDecidesTheFormat)
{
    struct Case {
        std::u16string name;
        int format;
    };
    // The extension is compared without regard to case and as a whole, so "jpeg2" is not taken as
    // "jpeg" by its beginning. Only the last path part counts: "/a.png/b" has its dot in the
    // folder name and therefore no extension. Whatever is not recognised, such as "webp", falls
    // back to JPEG.
    const Case cases[] = {
        { u"/a/b.png", kFormatPng },
        { u"/a/b.PNG", kFormatPng },
        { u"/a/b.jpeg", kFormatJpeg },
        { u"/a/b.jfif", kFormatJpeg },
        { u"/a/b.tif", kFormatTiff },
        { u"/a/b.tiff", kFormatTiff },
        { u"/a/b.gif", kFormatGif },
        { u"/a/b.pcx", kFormatPcx },
        { u"/a/b.dib", kFormatBmp },
        { u"/a/b.rle", kFormatBmp },
        { u"/a/b.webp", kFormatJpeg },
        { u"/a.png/b", kFormatJpeg },
        { u"/a/b.jpeg2", kFormatJpeg },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveFormatFromName(c.name), c.format) << win32::ToUtf8(c.name);
    EXPECT_EQ(SaveQualityForFormat(kFormatJpeg), 2);
    EXPECT_EQ(SaveQualityForFormat(kFormatPng), 0);
}

TEST(NewFolderName, TakesTheFirstFreeSuffixUpToNinetyNine)
{
    std::set<std::u16string> taken;
    // Captures the set by reference, so each new content given to it below changes what counts as
    // existing without a new function.
    auto exists = [&taken](const std::u16string& path) { return taken.count(path) != 0; };
    // The first try is the plain name, without a number. The numbers begin at 2, and a folder
    // given with a trailing slash must not lead to a doubled one.
    EXPECT_EQ(NextNewFolderPath(u"/p", u"새 폴더", exists), u"/p/새 폴더");
    taken = { u"/p/새 폴더", u"/p/새 폴더 (2)" };
    EXPECT_EQ(NextNewFolderPath(u"/p/", u"새 폴더", exists), u"/p/새 폴더 (3)");
    taken = { u"/p/n" };
    // Takes the plain name and the numbers 2 to 98, which leaves 99 as the last one free. Once
    // that is taken too, the answer is an empty path, and a caller has to treat it as "no name
    // found".
    for (int i = 2; i <= 98; ++i)
        taken.insert(u"/p/n (" + win32::FromUtf8(std::to_string(i)) + u")");
    EXPECT_EQ(NextNewFolderPath(u"/p", u"n", exists), u"/p/n (99)");
    taken.insert(u"/p/n (99)");
    EXPECT_EQ(NextNewFolderPath(u"/p", u"n", exists), u"");
}

} // namespace

namespace {

// Records what the control asks of the photo records, paths with '/' whichever way the
// viewer spelled them.
class RecordingStore : public IPhotoRecordStore {
public:
    // Makes the log independent of the separator, so that a path the viewer built with backslashes
    // compares equal to one built by std::filesystem. It takes a copy because it changes the text
    // in place.
    static std::string Native(std::u16string path)
    {
        std::replace(path.begin(), path.end(), u'\\', u'/');
        return win32::ToUtf8(path);
    }
    bool SetImportant(const std::u16string& path, int important) override
    {
        calls.push_back("important " + Native(path) + " " + std::to_string(important));
        return true;
    }
    void CarryRecords(const std::u16string& from, const std::u16string& to, bool move) override
    {
        calls.push_back("carry " + Native(from) + " " + Native(to) + (move ? " move" : " copy"));
    }
    void RenameRecords(const std::u16string& from, const std::u16string& to) override
    {
        calls.push_back("rename " + Native(from) + " " + Native(to));
    }
    void RemoveRecords(const std::u16string& path) override { calls.push_back("remove " + Native(path)); }
    int ClearRecent() override
    {
        calls.push_back("clear recent");
        return 0;
    }
    int AddToBasket(const std::u16string& path) override
    {
        calls.push_back("basket " + Native(path));
        return 0;
    }
    void ClearHandOver() override { calls.push_back("hand-over cleared"); }
    bool AddToHandOver(const std::u16string& path) override
    {
        calls.push_back("hand-over " + Native(path));
        return true;
    }
    bool BasketHasPhotos() override { return basketHasPhotos; }
    // One line for each call that changes records, in the order they came. The question whether
    // the basket has photos is answered from the flag below and leaves no line.
    std::vector<std::string> calls;
    bool basketHasPhotos { false };
};

// Adds a loaded folder with one photo and one subfolder, and a store that logs. The helpers bring
// either a photo or the browser's list to the front, the two places the record commands take their
// items from.
class ControlRecordsTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Shared between the viewer and the test. The test can therefore still read the log after
        // it has taken the store away from the viewer, which is how it shows that nothing is
        // recorded without one.
        m_store = std::make_shared<RecordingStore>();
        SetPhotoRecordStore(m_store);
        LoadFormatTable(HKEY_CURRENT_USER, u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Format", TRUE);
        // The folder on disk starts with exactly two entries, this photo and the subfolder made
        // next. Later tests count on that number.
        Make("photos/a.jpg");
        std::filesystem::create_directories(tempDir() / "photos" / "sub");
        m_folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(W(tempDir() / "photos").c_str()));
        ASSERT_TRUE(m_folder);
        int32_t hidden = 0;
        // Reads the disk once, now. Files a test writes afterwards are not in m_folder until it is
        // loaded again.
        ASSERT_TRUE(m_folder->Load(hidden));
    }
    void TearDown() override
    {
        if (m_browser) {
            // The fake window holds a bare pointer to m_browser, so it is cleared while that
            // window still exists, before the base class terminates the application. Tests that
            // never put the list in front have no m_browser and skip this.
            m_factories.windows[kWndBrowser]->browser = nullptr;
            DestroyWindow(m_browser->list.hwnd);
        }
        SetPhotoRecordStore(nullptr);
        ControlTest::TearDown();
    }
    // The image view in front showing `name` of the folder.
    void Show(const char16_t* name)
    {
        // An ASSERT in a helper leaves only the helper, and the test goes on. The failure is
        // reported all the same, but the lines after the call may then work on no photo.
        ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
        m_shown = m_folder->FindByNameRef(name);
        ASSERT_TRUE(m_shown);
        // The content gets a bare pointer, while m_shown keeps the reference that holds the item
        // alive. The tests set current back to null when they are done with it.
        Content(kWndImageView).current = m_shown.Get();
    }
    std::string PathOf(const char* name) { return (tempDir() / "photos" / name).string(); }
    // The browser in front, its list showing the folder; undone at the end of the test.
    FakeBrowser& ListInFront()
    {
        // EXPECT is used here since this method returns a reference, and gtest's ASSERT macros
        // need a function returning void.
        EXPECT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
        m_browser = std::make_unique<FakeBrowser>();
        m_browser->list.hwnd = MakeTestWindow();
        m_browser->list.folder = m_folder;
        m_factories.windows[kWndBrowser]->browser = m_browser.get();
        return *m_browser;
    }

    // Declared before the folder and the item that come from it. Members are destroyed in reverse
    // order, so the manager goes after both of them.
    ContentManager m_contents;
    ContentRefPtr<CZPFolder> m_folder;
    ContentRefPtr<IZPContentBase> m_shown;
    std::shared_ptr<RecordingStore> m_store;
    std::unique_ptr<FakeBrowser> m_browser;
};

} // namespace

// A new folder made from the list is to be renamed once listed; a second one takes the next
// free name and is the one edited.
TEST_F(ControlRecordsTest, ANewFolderFromTheListGoesIntoRenaming)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    FakeBrowser browser;
    browser.list.hwnd = MakeTestWindow();
    browser.list.folder = m_folder;
    m_factories.windows[kWndBrowser]->browser = &browser;

    // The name is chosen by looking at the disk. The first command finds the plain name free, and
    // the second finds that folder in place and takes number 2. The list is told the name and not
    // an index, because the folder appears in it only after a later listing.
    ControlBaseBroadcast(m_control, kMakeNewFolder);
    EXPECT_TRUE(std::filesystem::is_directory(tempDir() / "photos" / "새 폴더"));
    EXPECT_EQ(browser.list.renameWhenListed, u"새 폴더");
    ControlBaseBroadcast(m_control, kMakeNewFolder);
    EXPECT_TRUE(std::filesystem::is_directory(tempDir() / "photos" / "새 폴더 (2)"));
    EXPECT_EQ(browser.list.renameWhenListed, u"새 폴더 (2)");
    EXPECT_EQ(GetFocus(), browser.list.hwnd);

    // This browser is a local, so the window must forget it before the test returns. m_browser is
    // not used here and TearDown has nothing to undo.
    m_factories.windows[kWndBrowser]->browser = nullptr;
    DestroyWindow(browser.list.hwnd);
}

TEST_F(ControlRecordsTest, TheShownPhotoIsMarkedAndHandedToTheBasket)
{
    Show(u"a.jpg");
    m_control->SetImportant(1);
    m_control->SetImportant(0);
    // Null means no list of files is given, and the basket then takes the photo shown.
    m_control->AddBasket(nullptr);
    EXPECT_EQ(m_store->calls,
        (std::vector<std::string> { "important " + PathOf("a.jpg") + " 1", "important " + PathOf("a.jpg") + " 0",
            "basket " + PathOf("a.jpg") }));
    Content(kWndImageView).current = nullptr;
}

TEST_F(ControlRecordsTest, WithoutAPhotoShownOrAStoreNothingIsRecorded)
{
    // Neither a photo window nor the browser in front.
    ASSERT_EQ(m_view->GetCurrentWndType(), kWndNone);
    m_control->SetImportant(1);
    EXPECT_TRUE(m_store->calls.empty());
    // The subfolder is a valid current item but no photo. That separates "nothing is shown" from
    // "what is shown cannot be marked"; both must leave the log empty.
    Show(u"sub");
    m_control->SetImportant(1);
    EXPECT_TRUE(m_store->calls.empty()) << "only photos are marked";
    Content(kWndImageView).current = nullptr;
    m_control->SetImportant(1);
    m_control->AddBasket(nullptr);
    EXPECT_TRUE(m_store->calls.empty());
    // From here a photo is shown again, so the missing store is the only reason left for recording
    // nothing. Both calls must simply return.
    SetPhotoRecordStore(nullptr);
    Show(u"a.jpg");
    m_control->SetImportant(1);
    m_control->DeleteAllRecentThumb();
    EXPECT_TRUE(m_store->calls.empty());
    Content(kWndImageView).current = nullptr;
}

namespace {

// Global because the window procedure below has no object to store into. Each test that makes an
// editor window empties it first.
std::vector<UINT> g_editorMessages;

LRESULT CALLBACK FakeEditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keeps only the viewer's own message range, so the messages any window gets on creation and
    // destruction do not disturb the comparison.
    if (message >= 37768 && message <= 37774)
        g_editorMessages.push_back(message);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

TEST_F(ControlRecordsTest, TheHandOverReachesTheRunningEditorWithTheShownPhoto)
{
    // A running editor: its mutex and its main window.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global_GlimmoraEditMutex");
    ASSERT_NE(mutex, nullptr);
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FakeEditorProc;
    wc.lpszClassName = u"VeloraBrushwell";
    RegisterClassExW(&wc);
    HWND editor
        = CreateWindowExW(0, u"VeloraBrushwell", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(editor, nullptr);
    g_editorMessages.clear();

    Show(u"a.jpg");
    // The store's log is compared after this first call alone. It must be cleared before the photo
    // is added, or the editor would also be given the photos of an earlier hand-over.
    m_control->OpenEditor(1, 1, 0);
    EXPECT_EQ(m_store->calls, (std::vector<std::string> { "hand-over cleared", "hand-over " + PathOf("a.jpg") }));
    m_control->OpenEditor(0, 0, 1);
    MSG msg;
    // A posted message reaches the window only through this loop, while a sent one has arrived by
    // the time the call returns. That is why 37768 is last in the list.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    // The basket's broadcast is posted; the hand-overs are sent.
    EXPECT_EQ(g_editorMessages, (std::vector<UINT> { 37773, 37772, 37768 }));
    // With an editor found running no new process may be started, so the remembered process stays
    // 0.
    EXPECT_EQ(CViewerControl::StartedEditorProcess(), 0u);
    Content(kWndImageView).current = nullptr;
    DestroyWindow(editor);
    CloseHandle(mutex);
}

// Answers the first message box shown with OK, from inside its own loop.
void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The class name is the system's own for dialogs and message boxes. The timer may fire before
    // the box exists; it then does nothing and tries again. Once the box is found the timer is
    // stopped, so that it cannot answer a second one.
    if (HWND box = FindWindowW(u"#32770", nullptr)) {
        KillTimer(nullptr, timer);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

TEST_F(ControlRecordsTest, AShownPhotoTheEditorCannotOpenIsNotHandedOver)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global_GlimmoraEditMutex");
    ASSERT_NE(mutex, nullptr);
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FakeEditorProc;
    wc.lpszClassName = u"VeloraBrushwell";
    RegisterClassExW(&wc);
    HWND editor
        = CreateWindowExW(0, u"VeloraBrushwell", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_editorMessages.clear();
    Make("photos/layers.psd");
    int32_t hidden = 0;
    // The file was written after SetUp read the folder, so it has to be read again before the
    // photo can be found by name.
    ASSERT_TRUE(m_folder->Load(hidden));
    Show(u"layers.psd");
    // Set before the call, because OpenEditor does not return while its message box is open. The
    // box's own message loop delivers the timer, which then closes it.
    SetTimer(nullptr, 0, 1, CloseMessageBox);
    m_control->OpenEditor(1, 1, 0);
    // The old hand-over is cleared although nothing follows it, and the editor gets no message. It
    // is therefore never told to fetch a list that has no photo in it.
    EXPECT_EQ(m_store->calls, (std::vector<std::string> { "hand-over cleared" }));
    EXPECT_TRUE(g_editorMessages.empty());
    Content(kWndImageView).current = nullptr;
    DestroyWindow(editor);
    CloseHandle(mutex);
}

TEST(EditorStartSwitchTest, TheSwitchFollowsTheCollageAndTheBasket)
{
    struct Case {
        int collage;
        int collect;
        bool basket;
        const char16_t* expected;
    };
    // The collage flag wins over everything else. Without it, "-editing" needs both the collect
    // flag and photos in the basket; either one alone gives an empty switch.
    const Case cases[] = { { 1, 0, false, u"-layout" }, { 1, 1, true, u"-layout" }, { 0, 1, true, u"-editing" },
        { 0, 1, false, u"" }, { 0, 0, true, u"" } };
    for (const Case& c : cases)
        EXPECT_EQ(CViewerControl::EditorStartSwitch(c.collage, c.collect, c.basket), c.expected);
}

TEST_F(ControlRecordsTest, ADeletedPhotoTakesItsRecordsAlong)
{
    Show(u"a.jpg");
    m_control->DeleteContent();
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "photos" / "a.jpg"));
    EXPECT_EQ(m_store->calls, (std::vector<std::string> { "remove " + PathOf("a.jpg") }));
    Content(kWndImageView).current = nullptr;
}

TEST_F(ControlRecordsTest, CarriedRecordsAreOfPhotosOnlyAndMovesDropTheOldOnes)
{
    namespace fs = std::filesystem;
    const fs::path photos = tempDir() / "photos", target = tempDir() / "target";
    // Nothing arrived: a paste that failed carries nothing, so the photo keeps its records.
    m_control->CarryPhotoRecords({ W(photos / "a.jpg") }, W(target), 1);
    m_control->CarryPhotoRecords({ W(photos / "a.jpg") }, W(target), 2);
    EXPECT_TRUE(m_store->calls.empty());

    fs::create_directories(target);
    fs::copy_file(photos / "a.jpg", target / "a.jpg");
    // The copy is in place, so its records are carried. The trailing slash on the target must give
    // the same path as the call without it.
    m_control->CarryPhotoRecords({ W(photos / "a.jpg") }, W(target) + u"/", 2);
    // A move that left the file where it was carries nothing either.
    m_control->CarryPhotoRecords({ W(photos / "a.jpg") }, W(target), 1);
    fs::remove(photos / "a.jpg");
    // Now the source is gone and the target has the file, which together make a completed move. Of
    // the three names only the photo leads to a call; the text file and the subfolder are passed
    // over.
    m_control->CarryPhotoRecords({ W(photos / "a.jpg"), W(photos / "notes.txt"), W(photos / "sub") }, W(target), 1);
    const std::string moved = (target / "a.jpg").string();
    EXPECT_EQ(m_store->calls,
        (std::vector<std::string> {
            "carry " + PathOf("a.jpg") + " " + moved + " copy", "carry " + PathOf("a.jpg") + " " + moved + " move" }));
}

// The dialog commands run what the viewer's dialogs installed, only over the windows they
// belong to, and do nothing at all without it.
TEST_F(ControlRecordsTest, DialogCommandsRunTheirInstalledDialogOrNothing)
{
    using Command = CViewerControl::DialogCommand;
    // Rename has to stay first and the order must be that of runAll below. The expected lists are
    // built from this array, and the browser part drops the first entry to leave out Rename.
    constexpr Command kCommands[]
        = { Command::Rename, Command::SaveAs, Command::ChangeAllFormat, Command::ChangeAllSize };
    const auto runAll = [this] {
        m_control->Rename();
        m_control->SaveAsImage(0, 1);
        m_control->ChangeAllFormat();
        m_control->ChangeAllSize();
    };
    Show(u"a.jpg");
    for (Command command : kCommands)
        EXPECT_FALSE(CViewerControl::HasDialog(command));
    runAll();
    EXPECT_TRUE(std::filesystem::exists(tempDir() / "photos" / "a.jpg")) << "nothing happens without a dialog";
    // Still the photo and the subfolder from SetUp, so no command wrote or removed a file without
    // its dialog.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempDir() / "photos"), {}), 2);

    std::vector<int> ran;
    for (Command command : kCommands)
        CViewerControl::SetDialogHandler(command, [&ran, command](CViewerView& view) {
            EXPECT_NE(view.GetCurrentWndType(), kWndSlideShow);
            ran.push_back(static_cast<int>(command));
        });
    runAll();
    std::vector<int> expected;
    for (Command command : kCommands)
        expected.push_back(static_cast<int>(command));
    EXPECT_EQ(ran, expected) << "each over the image view";

    // The browser renames in place, without the dialog; the others run there too.
    ran.clear();
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    runAll();
    EXPECT_EQ(ran, std::vector<int>(expected.begin() + 1, expected.end()));
    // Nothing to save or rename in the slideshow.
    ran.clear();
    ASSERT_EQ(m_view->ShowViewerWnd(kWndSlideShow, 1, 0), 1);
    m_control->Rename();
    m_control->SaveAsImage(0, 1);
    EXPECT_TRUE(ran.empty());

    for (Command command : kCommands)
        CViewerControl::SetDialogHandler(command, {});
    Content(kWndImageView).current = nullptr;
}

TEST(SaveAsArea, ThePartAndSizeWrittenFollowTheSelectionAndScale)
{
    struct Case {
        const char* name;
        RECT selection;
        double scale;
        bool ok;
        RECT part;
        SIZE size;
    };
    // A 400 x 300 photo.
    const Case cases[] = {
        { "whole at full size", {}, 1.0, true, { 0, 0, 400, 300 }, { 400, 300 } },
        { "whole at half size", {}, 0.5, true, { 0, 0, 400, 300 }, { 200, 150 } },
        { "selection at full size", { 100, 50, 300, 250 }, 1.0, true, { 100, 50, 300, 250 }, { 200, 200 } },
        { "selection at 150 %", { 100, 50, 300, 250 }, 1.5, true, { 100, 50, 300, 250 }, { 300, 300 } },
        { "rounded, not cut", { 0, 0, 3, 3 }, 0.5, true, { 0, 0, 3, 3 }, { 2, 2 } },
        { "never below one pixel", { 0, 0, 10, 10 }, 0.01, true, { 0, 0, 10, 10 }, { 1, 1 } },
        { "clipped to the photo", { -20, -10, 450, 310 }, 1.0, true, { 0, 0, 400, 300 }, { 400, 300 } },
        { "up to the last column", { 399, 299, 400, 300 }, 1.0, true, { 399, 299, 400, 300 }, { 1, 1 } },
        { "right of the photo", { 400, 0, 420, 10 }, 1.0, false, {}, {} },
        { "below the photo", { 0, 300, 10, 310 }, 1.0, false, {}, {} },
        { "an empty selection is the whole photo", { 50, 50, 50, 80 }, 1.0, true, { 0, 0, 400, 300 }, { 400, 300 } },
        { "no scale", {}, 0.0, false, {}, {} },
        { "a negative scale", {}, -1.0, false, {}, {} },
        { "far too large", {}, 1000.0, false, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT part {};
        SIZE size {};
        ASSERT_EQ(ResolveSaveArea({ c.selection, c.scale }, 400, 300, &part, &size), c.ok);
        // When the area is refused, the contents of part and size are not looked at; only the
        // false result is part of the rule.
        if (!c.ok)
            continue;
        EXPECT_TRUE(EqualRect(&part, &c.part))
            << part.left << "," << part.top << "," << part.right << "," << part.bottom;
        EXPECT_EQ(size.cx, c.size.cx);
        EXPECT_EQ(size.cy, c.size.cy);
    }
    RECT part {};
    SIZE size {};
    EXPECT_FALSE(ResolveSaveArea({}, 0, 300, &part, &size)) << "no photo";
}

namespace {

// A PNG whose left half is red and right half blue.
bool WriteHalves(const std::filesystem::path& path, int width, int height)
{
    std::filesystem::create_directories(path.parent_path());
    LTBITMAP bitmap = bitmap_test::Halves(width, height, RGB(255, 0, 0), RGB(0, 0, 255));
    // Saved as PNG because it loses nothing, so the tests can compare colours exactly. The result
    // is kept aside so that the bitmap is freed whether or not the save worked.
    const int result = LtSaveFile(win32::FromUtf8(path.string()).c_str(), &bitmap, FILE_PNG, 24, 6, nullptr);
    LtFreeBitmap(&bitmap);
    return result == LT_SUCCESS;
}

COLORREF PixelOf(CZPLeadBitmap& bitmap, int x, int y)
{
    // Starts as black, which is neither of the two colours in the picture. A pixel that cannot be
    // read therefore fails the caller's comparison too.
    COLORREF colour = 0;
    EXPECT_TRUE(bitmap.GetDisplayPixel(x, y, &colour));
    return colour;
}

} // namespace

TEST_F(ControlTest, TheSavedAreaHoldsTheSelectedPixelsAtTheAskedSize)
{
    const auto photo = tempDir() / "halves.png";
    ASSERT_TRUE(WriteHalves(photo, 80, 40));
    const std::u16string path = W(photo);

    // An area left at its defaults means the whole photo at full size.
    auto whole = LoadSaveArea(path, {});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetWidth(), 80);
    EXPECT_EQ(whole->GetHeight(), 40);

    // The right half only, shown at 25 %.
    auto right = LoadSaveArea(path, { { 40, 0, 80, 40 }, 0.25 });
    ASSERT_TRUE(right);
    EXPECT_EQ(right->GetWidth(), 10);
    EXPECT_EQ(right->GetHeight(), 10);
    for (int x : { 0, 9 })
        EXPECT_EQ(PixelOf(*right, x, 5), RGB(0, 0, 255)) << "no red of the left half at " << x;

    // Across the middle at full size: red, then blue.
    auto middle = LoadSaveArea(path, { { 30, 10, 50, 20 }, 1.0 });
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->GetWidth(), 20);
    EXPECT_EQ(middle->GetHeight(), 10);
    EXPECT_EQ(PixelOf(*middle, 9, 0), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(*middle, 10, 0), RGB(0, 0, 255));

    // The photo is 80 wide, so a selection starting at 90 has no pixel in common with it and no
    // bitmap is returned. A file that is not there ends the same way.
    EXPECT_FALSE(LoadSaveArea(path, { { 90, 0, 100, 10 }, 1.0 })) << "off the photo";
    EXPECT_FALSE(LoadSaveArea(W(tempDir() / "missing.png"), {}));
}

// Save as hands its dialog the shown photo's selection and scale as the command asks: the
// main menu's save (1, 1) the whole photo, the selection bar's "original size" (0, 1) and
// "current size" (0, 0) the selection at full or shown size.
TEST_F(ControlTest, SaveAsHandsTheDialogTheSelectionAndSizeOfThePhotoInFront)
{
    std::vector<SaveAsArea> asked;
    // Stored by the class beyond this test and holding a reference to the local list, so it is
    // removed again at the end.
    CViewerControl::SetSaveAsHandler([&asked](CViewerView&, const SaveAsArea& area) { asked.push_back(area); });
    ASSERT_TRUE(CViewerControl::HasDialog(CViewerControl::DialogCommand::SaveAs));
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    FakeContent& content = Content(kWndImageView);
    content.selection = { 10, 20, 110, 70 };
    content.scale = 0.5;

    struct Case {
        const char* name;
        int whole, fullSize;
        RECT selection;
        double scale;
        double shownScale;
    };
    // The two flags work independently. whole replaces the selection by an empty rectangle.
    // fullSize sets the scale to 1.0, and otherwise the shown 0.5 is handed over. A shown scale of
    // 0.0 cannot be used as a size, so it is passed on as 1.0.
    const Case cases[] = {
        { "main menu: whole photo, full size", 1, 1, {}, 1.0, 0.5 },
        { "selection at original size", 0, 1, { 10, 20, 110, 70 }, 1.0, 0.5 },
        { "selection at current size", 0, 0, { 10, 20, 110, 70 }, 0.5, 0.5 },
        { "whole photo at current size", 1, 0, {}, 0.5, 0.5 },
        { "no shown scale: full size", 0, 0, { 10, 20, 110, 70 }, 1.0, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        content.scale = c.shownScale;
        ControlBaseBroadcast(m_control, kSaveAsImage, c.whole, c.fullSize);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(EqualRect(&asked[0].selection, &c.selection));
        EXPECT_EQ(asked[0].scale, c.scale);
    }

    // The browser saves whole photos at full size; the slideshow saves nothing.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    asked.clear();
    // The flags ask for the selection at its shown size, yet in the browser there is neither, so
    // the dialog must still get the whole photo at full size.
    ControlBaseBroadcast(m_control, kSaveAsImage, 0, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].IsWholeAtFullSize());
    ASSERT_EQ(m_view->ShowViewerWnd(kWndSlideShow, 1, 0), 1);
    asked.clear();
    ControlBaseBroadcast(m_control, kSaveAsImage, 0, 0);
    EXPECT_TRUE(asked.empty());

    CViewerControl::SetSaveAsHandler({});
    EXPECT_FALSE(CViewerControl::HasDialog(CViewerControl::DialogCommand::SaveAs));
}

// A save or batch change from a photo window: the folder shown is read again, so the written
// files are there to step to and a removed source is gone; the page view asks for the photos
// around the shown one again. The browser's folder is its own business.
TEST_F(ControlRecordsTest, PhotoWindowsReadTheirFolderAgainAfterABatch)
{
    for (int type : { kWndImageView, kWndFullScreen }) {
        SCOPED_TRACE(type);
        ASSERT_EQ(m_view->ShowViewerWnd(type, 1, 0), 1);
        FakeContent& content = Content(type);
        // A bare pointer to the folder the fixture owns. It is reset at the end of each pass, and
        // the last part of the test relies on that to begin without a folder.
        content.firstFolder = m_folder.Get();
        content.calls.clear();
        Make("photos/a.png");
        Make("photos/작게/ignored.jpg");
        m_control->RefreshPhotoWindowFolder();
        EXPECT_TRUE(m_folder->FindByNameRef(u"a.png")) << "the written file is listed";
        EXPECT_TRUE(m_folder->FindByNameRef(u"a.jpg")) << "the source stays";
        // Reading the folder again leads to exactly one request, for the photos around the one
        // shown. The log was emptied at the start of the pass, so showing the window does not
        // count.
        EXPECT_EQ(content.calls, std::vector<std::string> { "prefetch -1" });

        // Removing the file proves the second half of the rule, and also puts the folder back so
        // that the full screen pass starts without a.png as the first pass did.
        std::filesystem::remove(tempDir() / "photos" / "a.png");
        m_control->RefreshPhotoWindowFolder();
        EXPECT_FALSE(m_folder->FindByNameRef(u"a.png")) << "a file gone from disk leaves the folder";
        content.firstFolder = nullptr;
    }

    // Without a folder, or with the browser in front, nothing is read.
    Content(kWndImageView).calls.clear();
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    Make("photos/b.png");
    m_control->RefreshPhotoWindowFolder();
    EXPECT_TRUE(Content(kWndImageView).calls.empty());
    // The folder is set again so that the browser in front is now the only reason not to read.
    // b.png is on disk already, and its absence from the folder shows that no reading took place.
    Content(kWndImageView).firstFolder = m_folder.Get();
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    m_control->RefreshPhotoWindowFolder();
    EXPECT_FALSE(m_folder->FindByNameRef(u"b.png"));
    EXPECT_TRUE(Content(kWndImageView).calls.empty());
    Content(kWndImageView).firstFolder = nullptr;
}

namespace {

// The panes' current tree as the rename and move commands ask for it.
class TreePanes : public StubPanes {
public:
    void BookmarkAdd() override { ++bookmarks; }
    HWND GetCurrentTreeWindow() const override { return tree; }
    std::u16string GetCurrentTreeCaretPath() const override { return caret; }
    // The answer tells the control whether the tree has dealt with the command. With false the
    // command goes on to the list.
    bool OpenFromCurrentTree() override { return treeOpens; }
    bool RenameCurrentTreeItem() override
    {
        ++renames;
        return true;
    }

    // Null until a test gives it a window. The commands that depend on the keyboard focus compare
    // this window with the focused one.
    HWND tree { nullptr };
    std::u16string caret;
    int renames { 0 };
    int bookmarks { 0 };
    bool treeOpens { false };
};

// Panes that leave opening to the list.
using PlainPanes = StubPanes;

} // namespace

// The rename command (F2, the menu) edits the tree's folder while the tree has the focus, the
// list's item otherwise.
TEST_F(ControlTest, RenameGoesToTheFolderTreeWhileItHasTheFocus)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    FakeBrowser browser;
    browser.list.hwnd = MakeTestWindow();
    m_factories.windows[kWndBrowser]->browser = &browser;
    TreePanes panes;
    panes.tree = MakeTestWindow();
    SetBrowsePanes(&panes);

    // The focus alone decides who renames; the browser is in front in both cases. The counter and
    // the list's log are both checked each time, so a rename done in two places would be noticed.
    SetFocus(panes.tree);
    ControlBaseBroadcast(m_control, kRename);
    EXPECT_EQ(panes.renames, 1);
    EXPECT_TRUE(browser.list.calls.empty());

    SetFocus(browser.list.hwnd);
    ControlBaseBroadcast(m_control, kRename);
    EXPECT_EQ(panes.renames, 1);
    EXPECT_EQ(browser.list.calls, std::vector<std::string> { "rename" });

    // Without panes the list renames.
    SetBrowsePanes(nullptr);
    // The former tree window has the focus, but without installed panes nobody claims it as a
    // tree, so the list takes the command.
    SetFocus(panes.tree);
    ControlBaseBroadcast(m_control, kRename);
    EXPECT_EQ(browser.list.calls, (std::vector<std::string> { "rename", "rename" }));

    m_factories.windows[kWndBrowser]->browser = nullptr;
    DestroyWindow(panes.tree);
    DestroyWindow(browser.list.hwnd);
}

// "Open" goes to the folder tree when it takes it, else to the list's focused item; "add
// bookmark" only with the browser in front.
TEST_F(ControlTest, OpenGoesToTheTreeWhenItTakesItAndBookmarksNeedTheBrowser)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    FakeBrowser browser;
    browser.list.hwnd = MakeTestWindow();
    m_factories.windows[kWndBrowser]->browser = &browser;
    TreePanes panes;
    SetBrowsePanes(&panes);

    // First the tree accepts the command and the list must hear nothing; then it declines and the
    // list opens its item. Doing both would open two things for one command.
    panes.treeOpens = true;
    ControlBaseBroadcast(m_control, kOpenSelectedContent);
    EXPECT_TRUE(browser.list.calls.empty());
    panes.treeOpens = false;
    ControlBaseBroadcast(m_control, kOpenSelectedContent);
    EXPECT_EQ(browser.list.calls, std::vector<std::string> { "open" });
    PlainPanes plain;
    SetBrowsePanes(&plain);
    ControlBaseBroadcast(m_control, kOpenSelectedContent);
    EXPECT_EQ(browser.list.calls, (std::vector<std::string> { "open", "open" })) << "panes without a tree of their own";

    SetBrowsePanes(&panes);
    ControlBaseBroadcast(m_control, kBookmarkAdd);
    EXPECT_EQ(panes.bookmarks, 1);
    // With a photo window in front both commands must be dropped. The panes are still installed
    // and would decline to open, so an open command that came through would appear in the list's
    // log.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    ControlBaseBroadcast(m_control, kBookmarkAdd);
    ControlBaseBroadcast(m_control, kOpenSelectedContent);
    EXPECT_EQ(panes.bookmarks, 1);
    EXPECT_EQ(browser.list.calls.size(), 2u);

    SetBrowsePanes(nullptr);
    m_factories.windows[kWndBrowser]->browser = nullptr;
    DestroyWindow(browser.list.hwnd);
}

// Up and down reach the TIFF page strip only from the photo windows.
TEST_F(ControlTest, UpAndDownStepTheTiffPageStripFromThePhotoWindowsOnly)
{
    std::vector<int> steps;
    // Installed for the class as a whole and bound to the local list, so it is taken out again
    // below.
    CViewerControl::SetTiffStripStep([&](int key) { steps.push_back(key); });
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    ControlBaseBroadcast(m_control, kSelectUpImage);
    EXPECT_TRUE(steps.empty());
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    ControlBaseBroadcast(m_control, kSelectUpImage);
    ControlBaseBroadcast(m_control, kSelectDownImage);
    m_view->GetViewerWnd(kWndFullScreen, 1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 0, 0), 1);
    ControlBaseBroadcast(m_control, kSelectDownImage);
    EXPECT_EQ(steps, (std::vector<int> { VK_UP, VK_DOWN, VK_DOWN }));
    CViewerControl::SetTiffStripStep(nullptr);
    // Sent without a handler while a photo window is in front, the case in which it would be
    // called. The control must check for an empty function first, as calling one throws.
    ControlBaseBroadcast(m_control, kSelectDownImage);
    EXPECT_EQ(steps.size(), 3u);
}

namespace {

// Runs the steps, one each time a modal dialog of `owner` waits for input; a dialog that finds
// no step left is cancelled (and counted), so a test cannot hang on one. A child window's
// dialogs belong to its top-level window, which is the one told.
class DialogSteps {
public:
    // Must live around the command that opens the dialog, since that command returns only after
    // the dialog is closed. One object at a time: the static pointer knows just the latest, and
    // the destructor sets it to null and not to an earlier one.
    DialogSteps(HWND owner, std::deque<std::function<void(HWND)>> steps)
        : m_owner(GetAncestor(owner, GA_ROOT))
        , m_steps(std::move(steps))
    {
        // Set before the window procedure is exchanged, so that the new procedure finds its object
        // from its first message on. The destructor goes the other way round and puts the old
        // procedure back first.
        s_current = this;
        m_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogSteps::Proc)));
    }
    ~DialogSteps()
    {
        SetWindowLongPtrW(m_owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
        s_current = nullptr;
    }
    size_t Left() const { return m_steps.size(); }
    int cancelled { 0 };

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        DialogSteps* self = s_current;
        if (message == WM_ENTERIDLE && self) {
            const HWND dialog = reinterpret_cast<HWND>(lParam);
            if (self->m_steps.empty()) {
                // Cancelling is counted as well as done, which lets a test prove that a dialog did
                // open: given no steps, cancelled is 1 if one appeared and 0 if none did.
                ++self->cancelled;
                EndDialog(dialog, IDCANCEL);
            } else {
                // Taken out of the queue before it runs. A step sends messages to the dialog and
                // may bring this procedure to run again; a step still in the queue would then be
                // started twice.
                auto step = std::move(self->m_steps.front());
                self->m_steps.pop_front();
                step(dialog);
            }
            return 0;
        }
        return CallWindowProcW(self->m_previous, hwnd, message, wParam, lParam);
    }
    static inline DialogSteps* s_current { nullptr };
    HWND m_owner;
    WNDPROC m_previous { nullptr };
    std::deque<std::function<void(HWND)>> m_steps;
};

// The folder chooser's answer: the folder typed into its edit box, then OK.
std::function<void(HWND)> ChooseFolder(const std::filesystem::path& folder)
{
    // Holds its own copy of the path, because it runs later, inside the dialog. The text is set
    // before OK is sent, and both calls finish before the step returns.
    return [folder](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_BROWSE_EDIT, win32::FromUtf8(folder.string()).c_str());
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    };
}

size_t FilesIn(const std::filesystem::path& folder)
{
    // Counts the entries directly in the folder, subfolders included, and does not go down into
    // them.
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

int IndexOfName(CZPFolder& folder, const char16_t* name)
{
    // Places without an item or without a name are skipped. The result is the index in the folder
    // as it was last loaded, or -1 if the name is not listed.
    for (int32_t i = 0; i < folder.GetCount(); ++i)
        if (auto item = folder.GetAt(i); item && item->GetName() && std::u16string_view(item->GetName()) == name)
            return i;
    return -1;
}

// Counts the logins asked for and over which window.
class CountingLogin : public SignedOutLoginManager {
public:
    // The counters are pointers to the test's locals, because the manager itself is handed over
    // and the test keeps no access to it. They must be set before the manager is installed, as
    // neither method checks them.
    void Logout(int) override { ++*logouts; }
    int Login(HWND owner) override
    {
        owners->push_back(owner);
        return 1;
    }
    std::vector<HWND>* owners { nullptr };
    int* logouts { nullptr };
};

} // namespace

// The copy to a chosen folder: from the image view into another folder (records carried), into
// the photo's own folder (a copy under a new name), and cancelled (nothing).
TEST_F(ControlRecordsTest, TheShownPhotoIsCopiedToTheChosenFolderAndIntoItsOwnUnderANewName)
{
    Show(u"a.jpg");
    const auto other = tempDir() / "other";
    std::filesystem::create_directories(other);
    const HWND owner = m_factories.windows[kWndImageView]->m_hWnd;
    {
        // Each command has its own block, so the owner's window procedure is restored before the
        // next set of steps is put on the same window.
        DialogSteps steps(owner, { ChooseFolder(other) });
        ControlBaseBroadcast(m_control, kCopyTarget);
        EXPECT_EQ(steps.Left(), 0u);
    }
    EXPECT_TRUE(std::filesystem::exists(other / "a.jpg"));
    EXPECT_EQ(m_store->calls,
        std::vector<std::string> { "carry " + PathOf("a.jpg") + " " + (other / "a.jpg").string() + " copy" });
    // Taken before the copy, so the check asks for exactly one entry more whatever name the copy
    // got. a.jpg and the subfolder make 2 here, and 3 afterwards.
    const size_t before = FilesIn(tempDir() / "photos");
    {
        DialogSteps steps(owner, { ChooseFolder(tempDir() / "photos") });
        ControlBaseBroadcast(m_control, kCopyTarget);
    }
    EXPECT_EQ(FilesIn(tempDir() / "photos"), before + 1) << "a second file beside the photo";
    m_store->calls.clear();
    {
        DialogSteps steps(owner, {});
        ControlBaseBroadcast(m_control, kCopyTarget);
        // Shows that the chooser really opened and was cancelled. Without it the unchanged folder
        // would also fit a command that did nothing at all.
        EXPECT_EQ(steps.cancelled, 1);
    }
    EXPECT_EQ(FilesIn(tempDir() / "photos"), before + 1);
    EXPECT_TRUE(m_store->calls.empty());
    Content(kWndImageView).current = nullptr;
}

// From the slideshow the photo it shows is copied while the show holds, and the show plays on
// after, also when the choice is cancelled; a held show stays held.
TEST_F(ControlRecordsTest, TheSlideshowHoldsWhileItsPhotoIsCopied)
{
    ASSERT_EQ(m_view->GetViewerWnd(kWndSlideShow, 1)->CreateWnd(m_view->GetMainFrameHwnd(), 0), 1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndSlideShow, 0, 0), 1);
    FakeViewerWnd& show = *m_factories.windows[kWndSlideShow];
    m_shown = m_folder->FindByNameRef(u"a.jpg");
    show.content.current = m_shown.Get();
    const auto other = tempDir() / "other";
    std::filesystem::create_directories(other);
    show.playing = 1;
    bool heldWhileAsked = false;
    {
        DialogSteps steps(show.m_hWnd, { [&](HWND dialog) {
            // Read while the chooser is open, as the state after the command could not tell
            // whether the show was held in between. The step then answers the dialog through
            // ChooseFolder.
            heldWhileAsked = show.playing == 0;
            ChooseFolder(other)(dialog);
        } });
        ControlBaseBroadcast(m_control, kCopyTarget);
    }
    EXPECT_TRUE(heldWhileAsked);
    EXPECT_TRUE(std::filesystem::exists(other / "a.jpg"));
    EXPECT_EQ(show.showCalls, (std::vector<std::string> { "pause", "play" }));
    show.showCalls.clear();
    {
        DialogSteps steps(show.m_hWnd, {});
        ControlBaseBroadcast(m_control, kCopyTarget);
        EXPECT_EQ(steps.cancelled, 1);
    }
    // Cancelling must not leave the show held, so play follows pause here just as after a
    // completed copy.
    EXPECT_EQ(show.showCalls, (std::vector<std::string> { "pause", "play" }));
    show.showCalls.clear();
    // The command must remember whether the show was playing. Here it was not, so neither pause
    // nor play is logged; an unconditional play at the end would start a show the user had
    // stopped.
    show.playing = 0;
    {
        DialogSteps steps(show.m_hWnd, {});
        ControlBaseBroadcast(m_control, kCopyTarget);
    }
    EXPECT_TRUE(show.showCalls.empty()) << "a held show is left held";
    show.content.current = nullptr;
}

// Both slideshow play commands play the show with a flag and hold it without one.
TEST_F(ControlTest, BothPlayCommandsOfTheSlideshowFollowTheirFlag)
{
    ASSERT_EQ(m_view->GetViewerWnd(kWndSlideShow, 1)->CreateWnd(m_view->GetMainFrameHwnd(), 0), 1);
    FakeViewerWnd& show = *m_factories.windows[kWndSlideShow];
    for (int id : { kStartSlideShowNow, kSetSlideShow }) {
        SCOPED_TRACE(id);
        show.showCalls.clear();
        // Each flag comes twice, so both changes of state are seen again after the other one. The
        // second command starts with the show held, where the first one left it.
        for (int flag : { 1, 0, 1, 0 }) {
            ControlBaseBroadcast(m_control, id, flag);
            EXPECT_EQ(show.IsPlaying(), flag);
        }
        EXPECT_EQ(show.showCalls, (std::vector<std::string> { "play", "pause", "play", "pause" }));
    }
}

// The move to a chosen folder takes the folder tree's caret folder while the tree has the
// focus; never into itself, below itself or its own parent, and nothing from the list.
TEST_F(ControlRecordsTest, TheTreesFolderIsMovedToTheChosenFolder)
{
    FakeBrowser& browser = ListInFront();
    TreePanes panes;
    panes.tree = MakeTestWindow();
    SetBrowsePanes(&panes);
    const auto sub = tempDir() / "photos" / "sub";
    Make("photos/sub/inner/x.jpg");
    const auto other = tempDir() / "other";
    std::filesystem::create_directories(other);
    panes.caret = W(sub);
    const HWND owner = m_factories.windows[kWndBrowser]->m_hWnd;

    struct Case {
        const char* name;
        std::filesystem::path target;
    };
    for (const Case& c : { Case { "into itself", sub }, Case { "below itself", sub / "inner" },
             Case { "into its own parent", tempDir() / "photos" } }) {
        SCOPED_TRACE(c.name);
        // Set for each case, since the focus decides what is moved. The check at the end of the
        // case expects it back on the tree after the modal dialog took it.
        SetFocus(panes.tree);
        DialogSteps steps(owner, { ChooseFolder(c.target) });
        ControlBaseBroadcast(m_control, kMoveTarget);
        // The chooser was opened and answered, so the refusal depends on the chosen folder. The
        // file deep inside is checked because it would be lost or displaced by a move into its own
        // branch.
        EXPECT_EQ(steps.Left(), 0u);
        EXPECT_TRUE(std::filesystem::exists(sub / "inner" / "x.jpg"));
        EXPECT_EQ(GetFocus(), panes.tree) << "the keyboard goes back to the tree";
    }
    // The list has the focus: nothing to move, nothing asked.
    SetFocus(browser.list.hwnd);
    {
        // With no steps, a chooser that opened would be cancelled and counted. The 0 therefore
        // says that the command stopped before asking.
        DialogSteps steps(owner, {});
        ControlBaseBroadcast(m_control, kMoveTarget);
        EXPECT_EQ(steps.cancelled, 0);
    }
    // No caret folder: nothing asked either.
    SetFocus(panes.tree);
    panes.caret.clear();
    {
        DialogSteps steps(owner, {});
        ControlBaseBroadcast(m_control, kMoveTarget);
        EXPECT_EQ(steps.cancelled, 0);
    }
    panes.caret = W(sub);
    {
        DialogSteps steps(owner, { ChooseFolder(other) });
        ControlBaseBroadcast(m_control, kMoveTarget);
    }
    // The folder arrives under its own name with everything below it, and the old place is gone.
    EXPECT_TRUE(std::filesystem::exists(other / "sub" / "inner" / "x.jpg"));
    EXPECT_FALSE(std::filesystem::exists(sub));

    SetBrowsePanes(nullptr);
    DestroyWindow(panes.tree);
}

// A paste reads the list's folder again with the pasted files selected, the first shown.
TEST_F(ControlRecordsTest, APasteSelectsWhatItAdded)
{
    FakeBrowser& browser = ListInFront();
    const auto elsewhere = Make("elsewhere/b.jpg");
    CZPClipboardUtil::SetFiles({ W(elsewhere) }, false);

    ControlBaseBroadcast(m_control, kPasteFiles);
    ASSERT_TRUE(std::filesystem::exists(tempDir() / "photos" / "b.jpg"));
    // Looked up after the paste, for the new file may have shifted the others. Finding it at all
    // also shows that the list's folder was read again.
    const int pasted = IndexOfName(*m_folder, u"b.jpg");
    ASSERT_GE(pasted, 0);
    const std::string select = "select " + std::to_string(pasted);
    // The list logs the same index twice, once for selecting the pasted file and once for showing
    // the first of them. With a single file both are the same item.
    EXPECT_EQ(browser.list.calls, (std::vector<std::string> { select, select }));
    EXPECT_EQ(
        m_store->calls, std::vector<std::string> { "carry " + elsewhere.string() + " " + PathOf("b.jpg") + " copy" });
}

// The login command runs the login manager's login over the active window, then the frame lays
// itself out again; the logout command only does the latter.
TEST_F(ControlTest, TheLoginCommandLogsInOverTheActiveWindowAndTheFrameFollows)
{
    std::vector<HWND> owners;
    int logouts = 0;
    auto login = std::make_unique<CountingLogin>();
    login->owners = &owners;
    login->logouts = &logouts;
    // Ownership goes to the viewer. The manager keeps pointers to the two locals above, so it is
    // replaced before the test ends.
    SetLoginManager(std::move(login));
    const HWND frame = m_view->GetMainFrameHwnd();
    ASSERT_NE(frame, nullptr);
    const HWND active = MakeTestWindow();
    ShowWindow(active, SW_SHOW);
    SetActiveWindow(active);
    // The frame may have been laid out before, so the later checks count from this number instead
    // of from 0.
    const int layouts = m_factories.frame->layouts;

    ControlBaseBroadcast(m_control, kAppLogin);
    EXPECT_EQ(owners, std::vector<HWND> { GetActiveWindow() });
    EXPECT_EQ(m_factories.frame->layouts, layouts + 1);
    ControlBaseBroadcast(m_control, kAppLogout);
    EXPECT_EQ(owners.size(), 1u);
    EXPECT_EQ(logouts, 0) << "the command signs nobody out";
    EXPECT_EQ(m_factories.frame->layouts, layouts + 2);

    // Without the account part the viewer is signed out.
    SetLoginManager(nullptr);
    EXPECT_FALSE(GetLoginManager().IsSignedIn());
    DestroyWindow(active);
}

// The slideshow's play command holds or runs the show, and the interval command hands the
// bar's interval to the show.
TEST_F(ControlTest, TheSlideshowCommandsReachTheShow)
{
    ControlBaseBroadcast(m_control, kStartSlideShowNow, 0);
    ControlBaseBroadcast(m_control, kStartSlideShowNow, 1);
    // A flag of 2 plays just as 1 does, so the flag is tested for being non-zero. The 0 sent first
    // must log a pause even though no show was started before it.
    ControlBaseBroadcast(m_control, kStartSlideShowNow, 2);
    ControlBaseBroadcast(m_control, kSlideChangeInterval);
    EXPECT_EQ(m_factories.windows[kWndSlideShow]->showCalls,
        (std::vector<std::string> { "pause", "play", "play", "interval" }));
}
