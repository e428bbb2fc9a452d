/*
 * Checks how keys, the wheel and the middle button become numbered commands in the photo,
 * full-screen, slideshow and thumbnail handlers. The fixture starts the application on fake
 * windows and adds a log to the command center; many tests also set that log as the layer of a
 * fake's content, so both routes fill one list. A test then calls a handler directly and compares
 * the return value, the commands and the click codes, or the calls the content received. Modifier
 * keys must be sent and their messages taken before the handler is called. Other tests cover keys
 * held back during a file operation and the return of the keyboard after the settings.
 */
#include "core/app/CViewerApplication.h"
#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "FakeWindows.h"
#include "common/controls/ICommandHandler.h"
#include "core/input/ViewerInputHandlers.h"
#include "core/view/IBrowsePanes.h"
#include "usertest.h"
#include "suitelists/CShellFileOp.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace viewer;

using namespace common;

using namespace suitelists;

namespace {

using namespace viewertest;

// Writes each command as "id" or "id(args)".
class CommandLog : public ICommandHandler {
public:
    BOOL Handle(int id, const CommandArgs& args) override
    {
        std::string text = std::to_string(id);
        // A path as first argument is written alone, as in "39(/p/a.jpg)". Otherwise all arguments
        // are read as int, as in "88(1,1)", and a command without arguments is just its number.
        if (const auto* path = args.Find<std::u16string>(0))
            text += "(" + win32::ToUtf8(*path) + ")";
        else if (args.Count() > 0) {
            text += "(";
            for (size_t i = 0; i < args.Count(); ++i)
                text += (i ? "," : "") + std::to_string(args.Get<int>(i));
            text += ")";
        }
        entries.push_back(text);
        // Reports each command as handled, also when the log stands in for a layer.
        return TRUE;
    }
    std::vector<std::string> entries;
};

// Bits, so that one case can hold several keys: kCtrl | kShift is 5.
constexpr int kCtrl = 1, kAlt = 2, kShift = 4;

class InputHandlerTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // Keys left pressed by an earlier test would change what the handlers see here.
        user::test::ResetInputState();
        // A window with the keyboard, for the modifier keys to go to.
        m_focus = CreateWindowExW(
            0, u"STATIC", u"keys", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(m_focus);
        SetFocus(m_focus);
        m_app = CViewerApplication::GetInstance();
        // The view and the control are fetched only after this has succeeded.
        ASSERT_EQ(m_app->Initialize(), 1);
        m_view = m_app->GetViewerView();
        m_app->GetViewerControl()->GetCommandCenter().AddHandler(&m_log);
        // Packs the pair into one number for the tables: kind 11 with entry 15 is kept as 1115,
        // the code expected for Esc.
        SetClickCodeSender([this](int kind, int entry) { m_clicks.push_back(kind * 100 + entry); });
    }
    void TearDown() override
    {
        // The sender points into this fixture, so it is taken away before the rest is closed.
        SetClickCodeSender(nullptr);
        // The modifiers are released while the window that has the keyboard still exists.
        Modifiers(0);
        DestroyWindow(m_focus);
        user::test::ResetInputState();
        m_app->Terminate();
        CViewerApplication::DestroyInstance();
        ViewerTest::TearDown();
    }

    // A key press with the modifiers held and what it must cause. Consumed is the return value of
    // OnKeyDown: 1 keeps the key from going further, even where no command is sent, and 0 leaves
    // it to others.
    struct Case {
        const char* name;
        int key;
        int mods;
        int consumed;
        std::vector<std::string> commands;
        std::vector<int> clicks; // 11xx: image-view key code xx
    };

    // The modifiers go through the queue as real keys do: the handlers read them as they were
    // when the last key message was taken, not as the keyboard is at the moment.
    static void Modifiers(int mods)
    {
        // Each call sets all three keys, so a modifier missing from the bits is released.
        // Modifiers(0) releases them all.
        user::test::Key(VK_CONTROL, mods & kCtrl);
        user::test::Key(VK_MENU, mods & kAlt);
        user::test::Key(VK_SHIFT, mods & kShift);
        MSG message;
        // Takes every waiting message, since the state that the handlers read changes only as key
        // messages are removed.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    // Only the log and the clicks are cleared between cases. What a command changed in the
    // application stays for the next row, so the order of rows can matter.
    void Run(IViewerInputHandler& handler, const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            m_log.entries.clear();
            m_clicks.clear();
            Modifiers(c.mods);
            EXPECT_EQ(handler.OnKeyDown(c.key), c.consumed);
            // The control's own handler runs first; the log sees what was sent, in order.
            EXPECT_EQ(m_log.entries, c.commands);
            EXPECT_EQ(m_clicks, c.clicks);
        }
        // Code that runs after the table starts with no modifier held.
        Modifiers(0);
    }

    FakeFactories m_factories;
    HWND m_focus { nullptr };
    CViewerApplication* m_app { nullptr };
    CViewerView* m_view { nullptr };
    CommandLog m_log;
    std::vector<int> m_clicks;
};

TEST_F(InputHandlerTest, ImageViewKeys)
{
    // The browser is shown first so that the image view has a window to go back to. Without it Esc
    // would close the frame instead of sending 19.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndBrowser, 1, 0), 1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    // Commands meant for the photo's layer, such as the tools of 71, reach the same log as those
    // sent through the command center.
    m_factories.windows[kWndImageView]->content.layer = &m_log;
    m_factories.windows[kWndImageView]->content.filePath = u"/p/a.jpg";
    CPhotoInputHandler handler(m_view);
    // In these rows 75(1,0,0) is the real size, 75(-2,0,0) fits the photo and 75(-6,n,0) zooms to
    // n hundred percent, so key 2 gives 75(-6,2,0). Up and Down send a command and still return 0
    // here, because there is nothing to scroll. Digits on the main row and on the pad have
    // different key codes and are listed separately.
    Run(handler,
        {
            { "Shift picks the select tool", 0x10, 0, 1, { "71(2)" }, {} },
            { "Ctrl with the select tool current", 0x11, 0, 0, {}, {} },
            { "Esc returns to the list", 0x1B, 0, 1, { "19" }, { 1115 } },
            { "F1 is swallowed", 0x70, 0, 1, {}, {} },
            { "Delete", 0x2E, 0, 1, { "29" }, {} },
            { "Ctrl+C copies at full size", 'C', kCtrl, 1, { "89(0)" }, {} },
            { "Alt+C copies to a folder", 'C', kAlt, 1, { "35" }, {} },
            { "C alone", 'C', 0, 0, {}, {} },
            { "Ctrl+L rotates left", 'L', kCtrl, 1, { "83(1)" }, { 1112 } },
            { "Ctrl+R rotates right", 'R', kCtrl, 1, { "83(0)" }, { 1111 } },
            { "Ctrl+S saves as", 'S', kCtrl, 1, { "88(1,1)", "10" }, {} },
            { "Alt+I picks a colour", 'I', kAlt, 1, { "3" }, { 1107 } },
            { "Backspace", 0x08, 0, 1, { "22" }, { 1105 } },
            { "Space", 0x20, 0, 1, { "21" }, { 1106 } },
            { "Page Down", 0x22, 0, 1, { "21" }, { 1103 } },
            { "Home", 0x24, 0, 1, { "37" }, {} },
            { "Left without minimap cursor", 0x25, 0, 1, { "22" }, { 1100 } },
            { "Up without scrolling is not consumed", 0x26, 0, 0, { "53" }, {} },
            { "Enter returns to the list", 0x0D, 0, 1, { "19" }, { 1104 } },
            { "Ctrl+Enter is swallowed", 0x0D, kCtrl, 1, {}, {} },
            { "Alt+Enter goes full screen with the file", 0x0D, kAlt, 1, { "39(/p/a.jpg)" }, { 1109 } },
            { "F11 goes full screen with the file", 0x7A, 0, 1, { "39(/p/a.jpg)" }, { 1109 } },
            { "Ctrl+I shows the information pane", 'I', kCtrl, 1, {}, {} },
            { "the menu key: a window without a menu", 0x5D, 0, 0, {}, {} },
            { "1 shows the real size", '1', 0, 1, { "75(1,0,0)" }, {} },
            { "2 zooms to 200 %", '2', 0, 1, { "75(-6,2,0)" }, {} },
            { "Ctrl+2 is the list", '2', kCtrl, 1, { "19" }, {} },
            { "Ctrl+3 is swallowed", '3', kCtrl, 1, {}, {} },
            { "pad 6", 0x66, 0, 1, { "75(-6,6,0)" }, {} },
            { "7 is no key of ours", '7', 0, 0, {}, {} },
            { "8 without Shift", '8', 0, 0, {}, {} },
            { "Shift+8 fits the photo", '8', kShift, 1, { "75(-2,0,0)" }, {} },
            { "pad * fits the photo", 0x6A, 0, 1, { "75(-2,0,0)" }, { 1114 } },
            { "/ shows the real size", 0xBF, 0, 1, { "75(1,0,0)" }, { 1113 } },
            { "Ctrl+4 starts a slideshow of the file", '4', kCtrl, 1, { "23(/p/a.jpg)" }, { 1110 } },
            { "Alt alone is swallowed", 0x12, 0, 1, {}, {} },
            { "Ctrl+G sets the wallpaper", 'G', kCtrl, 1, { "9" }, {} },
            { "Ctrl+W copies at the shown size", 'W', kCtrl, 1, { "89(1)" }, {} },
            { "F8 opens the settings", 0x77, 0, 1, { "4" }, {} },
            { "Page Up", 0x21, 0, 1, { "22" }, { 1102 } },
            { "End", 0x23, 0, 1, { "38" }, {} },
            { "Right without minimap cursor", 0x27, 0, 1, { "21" }, { 1101 } },
            { "Down without scrolling is not consumed", 0x28, 0, 0, { "54" }, {} },
            { "Ctrl and pad 3 copies", 0x63, kCtrl, 1, { "89" }, {} },
            { "pad 3 zooms to 300 %", 0x63, 0, 1, { "75(-6,3,0)" }, {} },
            { "Ctrl and pad 4 starts a slideshow", 0x64, kCtrl, 1, { "23(/p/a.jpg)" }, { 1110 } },
            { "5 zooms to 500 %", '5', 0, 1, { "75(-6,5,0)" }, {} },
            { "Ctrl and 2 on the pad is the list", 0x62, kCtrl, 1, { "19" }, {} },
        });
    // Ctrl+E and Ctrl with pad 5 both turn the detailed information over, and back.
    CZPRegData& settings = m_app->GetViewerModel()->GetSettings();
    // The start value is read rather than assumed. The key sends no command, so the setting itself
    // is the only trace of its work.
    const int detailed = settings.GetShowPhotoDetailedInfo();
    Run(handler, { { "Ctrl+E turns the detailed information over", 'E', kCtrl, 1, {}, {} } });
    EXPECT_EQ(settings.GetShowPhotoDetailedInfo(), detailed ? 0 : 1);
    Run(handler, { { "Ctrl and pad 5 turn it back", 0x65, kCtrl, 1, {}, {} } });
    EXPECT_EQ(settings.GetShowPhotoDetailedInfo(), detailed);
    Run(handler, { { "E alone", 'E', 0, 0, {}, {} } });
    EXPECT_EQ(settings.GetShowPhotoDetailedInfo(), detailed);
}

// The cloud drive's mirror: panes that call every path under /cloud one of its copies.
class CloudPanes : public StubPanes {
public:
    // The closing slash matters: "/cloud/Thumb/a.jpg" is on the drive, while "/cloudy/a.jpg" is
    // not.
    bool IsCloudDrivePath(const std::u16string& path) const override { return path.starts_with(u"/cloud/"); }
};

// Ctrl+4 on a photo of the cloud drive's mirror starts no slideshow, yet the key is taken; full
// screen is still left.
TEST_F(InputHandlerTest, CtrlFourStartsNoSlideshowOfACloudDrivePhoto)
{
    CloudPanes panes;
    // The panes are a local object, so the pointer is reset at the end of the test.
    SetBrowsePanes(&panes);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    // The full-screen window is created but not shown, which is enough for its handler to have a
    // window and a file.
    ASSERT_EQ(m_view->GetViewerWnd(kWndFullScreen, 1)->CreateWnd(m_view->GetMainFrameHwnd(), 0), 1);
    for (int type : { kWndImageView, kWndFullScreen }) {
        m_factories.windows[type]->content.layer = &m_log;
        m_factories.windows[type]->content.filePath = u"/cloud/Thumb/a.jpg";
    }
    CPhotoInputHandler photo(m_view);
    CFullScreenInputHandler full(m_view);
    // The click code 1110 is sent even so; only command 23 is missing, and the key counts as
    // consumed.
    Run(photo,
        {
            { "a cloud photo", '4', kCtrl, 1, {}, { 1110 } },
            { "a cloud photo, pad 4", 0x64, kCtrl, 1, {}, { 1110 } },
        });
    // Command 40 leaves full screen. For a photo outside the mirror 23 would follow it.
    Run(full, { { "full screen is left only", '4', kCtrl, 1, { "40" }, { 1110 } } });
    // A photo beside the mirror is shown as ever.
    m_factories.windows[kWndImageView]->content.filePath = u"/cloudy/a.jpg";
    Run(photo, { { "a photo beside the mirror", '4', kCtrl, 1, { "23(/cloudy/a.jpg)" }, { 1110 } } });
    // Without a layer: nothing sent; the image view leaves the key, full screen takes it.
    m_factories.windows[kWndImageView]->content.layer = nullptr;
    m_factories.windows[kWndFullScreen]->content.layer = nullptr;
    Run(photo, { { "no layer", '4', kCtrl, 0, {}, { 1110 } } });
    Run(full, { { "no layer in full screen", '4', kCtrl, 1, { "40" }, { 1110 } } });
    SetBrowsePanes(nullptr);
}

// Shift or Ctrl let go over a photo larger than the view gives the panning tool back; a layer
// without tools, or a photo that fits, keeps its tool.
TEST_F(InputHandlerTest, ReleasingShiftOrCtrlOverALargePhotoPansAgain)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    FakeContent& content = m_factories.windows[kWndImageView]->content;
    content.layer = &m_log;
    CPhotoInputHandler handler(m_view);
    // Hides the fixture's Case within this test: these rows set the state of the content instead
    // of modifiers and clicks.
    struct Case {
        const char* name;
        int key;
        int tool;
        int larger;
        int consumed;
        std::vector<std::string> commands;
    };
    // Tool 2 is the select tool, and 71(3) switches to panning. Tool 0 stands for a layer without
    // tools, and larger is 1 when the photo exceeds the view. The last three rows each change one
    // condition of the first, and each time nothing is sent.
    const Case cases[] = {
        { "Shift over a large photo", 0x10, 2, 1, 1, { "71(3)" } },
        { "Ctrl over a large photo", 0x11, 2, 1, 1, { "71(3)" } },
        { "a photo that fits", 0x10, 2, 0, 0, {} },
        { "a layer without tools", 0x10, 0, 1, 0, {} },
        { "another key", 0x41, 2, 1, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.entries.clear();
        content.tool = c.tool;
        content.larger = c.larger;
        // The released key is passed in directly, so no modifier messages are needed.
        EXPECT_EQ(handler.OnKeyUp(c.key), c.consumed);
        EXPECT_EQ(m_log.entries, c.commands);
    }
    // Without a layer nothing is sent at all.
    content.layer = nullptr;
    // The photo still counts as larger from the last row, so the missing layer alone explains that
    // nothing is sent.
    content.tool = 2;
    m_log.entries.clear();
    EXPECT_EQ(handler.OnKeyUp(0x10), 0);
    EXPECT_TRUE(m_log.entries.empty());
}

// While a file operation runs (an import copying on its own thread, say), the keys that would
// work on the photo's file are swallowed in both photo windows; the others still work.
TEST_F(InputHandlerTest, FileKeysAreHeldBackWhileAFileOperationRuns)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    ASSERT_EQ(m_view->GetViewerWnd(kWndFullScreen, 1)->CreateWnd(m_view->GetMainFrameHwnd(), 0), 1);
    m_factories.windows[kWndImageView]->content.layer = &m_log;
    m_factories.windows[kWndFullScreen]->content.layer = &m_log;
    CPhotoInputHandler photo(m_view);
    CFullScreenInputHandler full(m_view);
    // Run before and after the busy part, to show that the same keys send their commands again
    // once the operation is over.
    const std::vector<Case> idle {
        { "Delete", 0x2E, 0, 1, { "29" }, {} },
        { "F2", 0x71, 0, 1, { "45" }, {} },
    };
    // The running state is shared by the whole process, so an operation still marked from
    // elsewhere would spoil the first checks.
    ASSERT_FALSE(CShellFileOp::IsAnyRunning());
    Run(photo, idle);
    Run(photo, { { "Ctrl+P prints", 'P', kCtrl, 1, { "25" }, {} } });
    Run(full, idle);
    {
        // The two promises fix the order between the threads: the checks begin only once the scope
        // exists, and the worker keeps it until the checks are done.
        std::promise<void> started;
        std::promise<void> finish;
        std::thread worker([&] {
            // The scope is held on another thread and yet holds back keys handled on this one, as
            // with an import that copies in the background.
            const CShellFileOp::RunningScope running;
            started.set_value();
            finish.get_future().wait();
        });
        started.get_future().wait();
        EXPECT_TRUE(CShellFileOp::IsAnyRunning());
        // Swallowed means consumed without a command. Home only changes which photo is shown, so
        // it is not held back.
        const std::vector<Case> busy {
            { "Delete is swallowed", 0x2E, 0, 1, {}, {} },
            { "F2 is swallowed", 0x71, 0, 1, {}, {} },
            { "Home still goes to the first photo", 0x24, 0, 1, { "37" }, {} },
        };
        Run(photo, busy);
        // Tried on the photo handler alone, because full screen does not use Ctrl+P at all.
        Run(photo, { { "Ctrl+P is swallowed", 'P', kCtrl, 1, {}, {} } });
        Run(full, busy);
        finish.set_value();
        // The scope ends as the worker's function returns. Without the join, the check below could
        // still find it running.
        worker.join();
    }
    EXPECT_FALSE(CShellFileOp::IsAnyRunning());
    Run(photo, idle);
}

// An operation marks itself running only while it runs.
TEST(ShellFileOpState, AnOperationIsRunningOnlyWhileItRuns)
{
    EXPECT_FALSE(CShellFileOp::IsAnyRunning());
    {
        // Scopes may overlap. The state holds while both exist and is gone after both have ended.
        const CShellFileOp::RunningScope one;
        const CShellFileOp::RunningScope two;
        EXPECT_TRUE(CShellFileOp::IsAnyRunning());
    }
    EXPECT_FALSE(CShellFileOp::IsAnyRunning());
    CShellFileOp unprepared;
    unprepared.AddSource(u"/nowhere/at/all");
    // Without Setup the operation is refused, and the refusal must not leave the running mark
    // behind.
    EXPECT_EQ(unprepared.Execute(), 0);
    EXPECT_FALSE(CShellFileOp::IsAnyRunning());
}

TEST_F(InputHandlerTest, EscapeClosesTheFrameWhenThereIsNoWindowToReturnTo)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    // No browser was shown before the image view, so there is nothing to go back to. This is the
    // condition that makes Esc close the frame.
    ASSERT_EQ(m_view->PeekBackType(), kWndNone);
    // The handle is kept from before the key press, to ask afterwards whether that window still
    // exists.
    const HWND frame = m_view->GetMainFrameHwnd();
    CPhotoInputHandler handler(m_view);
    EXPECT_EQ(handler.OnKeyDown(0x1B), 1);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(m_log.entries.empty());
}

// Both conditions are needed, the setting and a photo larger than the view. Without them Left goes
// to the previous photo with command 22, and Up is not consumed.
TEST_F(InputHandlerTest, ArrowsScrollAPannablePhotoWhenTheMinimapCursorIsOn)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    m_app->GetViewerModel()->GetSettings().SetUseMinimapCursor(0, 1);
    FakeContent& content = m_factories.windows[kWndImageView]->content;
    content.larger = 1;
    CPhotoInputHandler handler(m_view);
    Run(handler,
        {
            { "Left scrolls only", 0x25, 0, 1, {}, {} },
            { "Up scrolls and selects above", 0x26, 0, 1, { "53" }, {} },
        });
    // One press moves by 40, negative towards the left and the top. Left only scrolls, while Up
    // also sends 53.
    EXPECT_EQ(content.calls, (std::vector<std::string> { "scroll -40 0", "scroll 0 -40" }));
}

TEST_F(InputHandlerTest, FullScreenKeys)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    ASSERT_EQ(m_view->GetViewerWnd(kWndFullScreen, 1)->CreateWnd(m_view->GetMainFrameHwnd(), 0), 1);
    // The window is created with the frame as parent first and shown afterwards.
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 0, 0), 1);
    m_factories.windows[kWndFullScreen]->content.layer = &m_log;
    m_factories.windows[kWndFullScreen]->content.filePath = u"/p/b.jpg";
    CFullScreenInputHandler handler(m_view);
    // Leaving comes first and the destination second: Ctrl+2 sends 40 and then 19, and Ctrl+3
    // sends 40 and then 59 with the file. Enter is the exception, with the single command 44.
    // Unlike in the image view, Up and Down are consumed here without scrolling, and Alt alone is
    // not swallowed.
    Run(handler,
        {
            { "Ctrl+I shows the information pane", 'I', kCtrl, 1, {}, {} },
            { "Shift+F10: a window without a menu", 0x79, kShift, 0, {}, {} },
            { "Enter goes straight to the list", 0x0D, 0, 1, { "44" }, { 1104 } },
            { "Alt+Enter leaves full screen", 0x0D, kAlt, 1, { "40" }, {} },
            { "Esc leaves full screen", 0x1B, 0, 1, { "40" }, {} },
            { "F11 leaves full screen", 0x7A, 0, 1, { "40" }, {} },
            { "Ctrl+C copies", 'C', kCtrl, 1, { "89" }, {} },
            { "Ctrl+E is no key here", 'E', kCtrl, 0, {}, {} },
            { "Alt+F4 leaves full screen", 0x73, kAlt, 1, { "40" }, {} },
            { "Ctrl+2 leaves for the list", '2', kCtrl, 1, { "40", "19" }, {} },
            { "Ctrl+3 leaves for the image view", '3', kCtrl, 1, { "40", "59(/p/b.jpg)" }, { 1108 } },
            { "Ctrl+4 leaves for a slideshow", '4', kCtrl, 1, { "40", "23(/p/b.jpg)" }, { 1110 } },
            { "Up always counts", 0x26, 0, 1, { "53" }, {} },
            { "Alt alone is not swallowed", 0x12, 0, 0, {}, {} },
            { "Delete", 0x2E, 0, 1, { "29" }, {} },
            { "Alt+C copies to a folder", 'C', kAlt, 1, { "35" }, {} },
            { "Ctrl+G sets the wallpaper", 'G', kCtrl, 1, { "9" }, {} },
            { "Alt+I picks a colour", 'I', kAlt, 1, { "3" }, { 1107 } },
            { "Ctrl+L rotates left", 'L', kCtrl, 1, { "83(1)" }, { 1112 } },
            { "Ctrl+R rotates right", 'R', kCtrl, 1, { "83(0)" }, { 1111 } },
            { "Ctrl+S saves as", 'S', kCtrl, 1, { "88(1,1)", "10" }, {} },
            { "pad * fits the photo", 0x6A, 0, 1, { "75(-2,0,0)" }, { 1114 } },
            { "pad / shows the real size", 0x6F, 0, 1, { "75(1,0,0)" }, { 1113 } },
            { "F2 renames", 0x71, 0, 1, { "45" }, {} },
            { "Down always counts", 0x28, 0, 1, { "54" }, {} },
            { "Ctrl+P is no key here", 'P', kCtrl, 0, {}, {} },
            { "Ctrl+W is no key here", 'W', kCtrl, 0, {}, {} },
            { "Shift is no key here", 0x10, 0, 0, {}, {} },
            { "6 zooms to 600 %", '6', 0, 1, { "75(-6,6,0)" }, {} },
        });
    // F8: the settings, then the keyboard back to the full-screen window (made again: the keys
    // above left full screen).
    CViewerWndBase* full = m_view->GetViewerWnd(kWndFullScreen, 1);
    ASSERT_EQ(full->CreateWnd(m_view->GetMainFrameHwnd(), 0), 1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 0, 0), 1);
    // The keyboard starts at another window, so the check below can only hold if the handler moved
    // it back after the settings.
    SetFocus(m_focus);
    Run(handler, { { "F8 opens the settings", 0x77, 0, 1, { "4" }, {} } });
    EXPECT_EQ(GetFocus(), full->m_hWnd);
}

TEST_F(InputHandlerTest, SlideShowKeys)
{
    // Asking for the window makes the fake used on the next line. It is neither created nor shown
    // yet, which the key table does not need.
    m_view->GetViewerWnd(kWndSlideShow, 1);
    m_factories.windows[kWndSlideShow]->content.filePath = u"/p/c.jpg";
    CSlideShowInputHandler handler(m_view);
    // Command 24 ends the show and comes before the command for the next window, so Alt+Enter
    // gives 24 and then 39 with the file. Enter and Alt+N are consumed without effect, while
    // Space, N and F4 alone are left to others.
    Run(handler,
        {
            { "Esc ends the show", 0x1B, 0, 1, { "24" }, {} },
            { "Enter is swallowed", 0x0D, 0, 1, {}, {} },
            { "Alt+Enter goes full screen", 0x0D, kAlt, 1, { "24", "39(/p/c.jpg)" }, { 1109 } },
            { "Ctrl+2 ends for the list", '2', kCtrl, 1, { "24", "19" }, {} },
            { "Ctrl+3 ends for the photo", 0x63, kCtrl, 1, { "24", "59(/p/c.jpg)" }, { 1108 } },
            { "Alt+N is swallowed", 'N', kAlt, 1, {}, {} },
            { "Space is not ours", 0x20, 0, 0, {}, {} },
            { "Alt+F4 ends the show", 0x73, kAlt, 1, { "24" }, {} },
            { "F4 alone is not ours", 0x73, 0, 0, {}, {} },
            { "Ctrl and pad 2 ends for the list", 0x62, kCtrl, 1, { "24", "19" }, {} },
            { "F8 opens the settings", 0x77, 0, 1, { "4" }, {} },
            { "N alone is not ours", 'N', 0, 0, {}, {} },
        });
    EXPECT_EQ(handler.OnKeyUp(0x1B), 0);
    // F8 gives the keyboard back to the show once the settings are done.
    CViewerWndBase* show = m_view->GetViewerWnd(kWndSlideShow, 1);
    // A real window is needed from here on, because the keyboard can only be given back to one
    // that exists.
    ASSERT_EQ(show->CreateWnd(m_view->GetMainFrameHwnd(), 0), 1);
    ASSERT_EQ(m_view->ShowViewerWnd(kWndSlideShow, 0, 0), 1);
    // Moves the keyboard away first, so that finding it at the show proves that the handler put it
    // there.
    SetFocus(m_focus);
    Run(handler, { { "F8 gives the keyboard back", 0x77, 0, 1, { "4" }, {} } });
    EXPECT_EQ(GetFocus(), show->m_hWnd);
}

// "+" on the main row is typed with Shift: that Shift is no fine step there, only Ctrl is; on
// the numeric pad Shift and Ctrl both ask for it.
TEST_F(InputHandlerTest, ZoomKeysStepWholeUnlessAskedForTheFineStep)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    // The expected call names the direction, 1 for in and -1 for out, and then 1 for the fine step
    // or 0 for the whole one.
    struct ZoomCase {
        const char* name;
        int key;
        int mods;
        std::string call;
    };
    // "=" and "+" are the same key, 0xBB, so Shift only tells which sign was typed. Ctrl with
    // Shift there is fine because of Ctrl; on the pad Shift alone is enough.
    const ZoomCase cases[] = {
        { "= key", 0xBB, 0, "zoom step 1 0" },
        { "+ typed with Shift", 0xBB, kShift, "zoom step 1 0" },
        { "Ctrl and +", 0xBB, kCtrl | kShift, "zoom step 1 1" },
        { "- key", 0xBD, 0, "zoom step -1 0" },
        { "Shift and -", 0xBD, kShift, "zoom step -1 0" },
        { "pad +", 0x6B, 0, "zoom step 1 0" },
        { "Shift and pad +", 0x6B, kShift, "zoom step 1 1" },
        { "Ctrl and pad -", 0x6D, kCtrl, "zoom step -1 1" },
    };
    for (int type : { kWndImageView, kWndFullScreen }) {
        if (type == kWndFullScreen) {
            // Made and shown only in the second round, after the image view's rows have run.
            m_view->GetViewerWnd(kWndFullScreen, 1);
            ASSERT_EQ(m_view->ShowViewerWnd(kWndFullScreen, 0, 0), 1);
        }
        // One handler class serves both windows, and the type chooses whose content is zoomed.
        CPhotoInputHandler handler(m_view, type);
        FakeContent& content = m_factories.windows[type]->content;
        for (const ZoomCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (type == kWndFullScreen ? " (full screen)" : ""));
            content.calls.clear();
            Modifiers(c.mods);
            EXPECT_EQ(handler.OnKeyDown(c.key), 1);
            // Compares the whole list, so a second zoom call for one key press would fail as well.
            EXPECT_EQ(content.calls, std::vector<std::string> { c.call });
        }
    }
    Modifiers(0);
}

TEST_F(InputHandlerTest, WheelAndMiddleButton)
{
    ASSERT_EQ(m_view->ShowViewerWnd(kWndImageView, 1, 0), 1);
    CPhotoInputHandler handler(m_view);
    // 120 is one notch of the wheel. Turned towards the user (-120) it sends 21 for the next
    // photo, turned away 22 for the previous one.
    EXPECT_EQ(handler.OnMouseWheel(0, -120, 0, 0), 1);
    EXPECT_EQ(handler.OnMouseWheel(0, 120, 0, 0), 1);
    // With the middle button held the wheel zooms the content directly, so the log below has two
    // entries for three turns.
    EXPECT_EQ(handler.OnMouseWheel(MK_MBUTTON, 120, 0, 0), 1);
    EXPECT_EQ(m_log.entries, (std::vector<std::string> { "21", "22" }));
    // The commands ran: the content stepped forward and back, then zoomed in one step.
    const std::vector<std::string> calls
        = { "source 0", "show 0", "next", "source 0", "show 0", "prev", "zoom step 1 0" };
    EXPECT_EQ(m_factories.windows[kWndImageView]->content.calls, calls);
    // The message is built by hand and goes through HandleMessage, the route for input that has no
    // method of its own in this test. It sends 39 without a path.
    MSG middle { nullptr, WM_MBUTTONDOWN, 0, 0, 0, {} };
    EXPECT_EQ(handler.HandleMessage(middle), 1);
    EXPECT_EQ(m_log.entries.back(), "39");
    CThumbInputHandler thumbs(m_view);
    // The thumbnail handler acts on F8 when the key is let go: the press returns 0 and the release
    // returns 1. It leaves the wheel alone, so that the list can scroll.
    EXPECT_EQ(thumbs.OnKeyDown(0x77), 0);
    EXPECT_EQ(thumbs.OnKeyUp(0x77), 1);
    EXPECT_EQ(m_log.entries.back(), "4");
    EXPECT_EQ(thumbs.OnMouseWheel(0, 120, 0, 0), 0);
}

} // namespace
