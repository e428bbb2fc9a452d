/*
 * Tests how an application builds and tears down its model, control and view, and how the view
 * keeps track of its windows. The base class is checked with small parts that write each call to a
 * shared log. The viewer's own application and view run on fake window factories, so that windows
 * can be inspected or made to fail. One test, built when PICKER_STANDIN is defined, starts a real
 * second process and watches its window from here.
 */
#include "core/app/CViewerApplication.h"
#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "common/controls/CZPControlBase.h"
#include "FakeWindows.h"
#include "core/app/UiTextTable.h"
#include "processthreadsapi.h"
#include "userchannel.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace viewer;

using namespace common;

namespace {

using namespace viewertest;

// Lives outside the application so that entries written by destructors can still be read after it
// is gone.
std::vector<std::string> g_order;

// The three parts log their deletion apart from Exit, so the test can tell the two stages of the
// teardown from each other.
struct OrderModel : CZPModelBase {
    int Init() override
    {
        g_order.push_back("model init");
        return 1;
    }
    int Exit() override
    {
        g_order.push_back("model exit");
        return 1;
    }
    ~OrderModel() override { g_order.push_back("model deleted"); }
};
struct OrderView : CZPViewBase {
    int Init() override
    {
        g_order.push_back("view init");
        return 1;
    }
    int Exit() override
    {
        g_order.push_back("view exit");
        return 1;
    }
    ~OrderView() override { g_order.push_back("view deleted"); }
};
struct OrderControl : CZPControlBase {
    void Init() override { g_order.push_back("control init"); }
    void Exit() override { g_order.push_back("control exit"); }
    ~OrderControl() override { g_order.push_back("control deleted"); }
};
// The parts are handed over as bare pointers and the application deletes them, as the log's last
// three entries show.
struct OrderApplication : CZPApplicationBase {
    IZPViewBase* CreateView() override { return new OrderView; }
    IZPModelBase* CreateModel() override { return new OrderModel; }
    IZPControlBase* CreateControl() override { return new OrderControl; }
};

// A view of a class derived from the viewer's view: not the viewer's view for the getters.
struct DerivedView : CViewerView {
    static const CRTTI s_derived;
    const CRTTI* GetClass() const override { return &s_derived; }
};
// The record names the viewer's view as its base, so a test that climbed the chain of bases would
// accept it.
const CRTTI DerivedView::s_derived { "DerivedView", &CViewerView::s_class };

TEST(ApplicationBase, InitialisesModelControlViewAndTearsDownInOrder)
{
    g_order.clear();
    {
        // The inner scope ends the application before the log is compared, so a second teardown
        // from its destructor would show up as extra entries.
        OrderApplication application;
        application.Initialize();
        EXPECT_EQ(application.GetView()->GetModel(), application.GetModel());
        EXPECT_EQ(application.GetView()->GetControl(), application.GetControl());
        EXPECT_EQ(application.GetControl()->GetView(), application.GetView());
        application.Terminate();
        EXPECT_EQ(application.GetModel(), nullptr);
    }
    // Every part has exited before the first is deleted. The two orders differ: the control exits
    // before the view but is deleted after it, so the view's destructor runs while the control
    // still exists.
    const std::vector<std::string> expected = {
        "model init",
        "control init",
        "view init",
        "model exit",
        "control exit",
        "view exit",
        "model deleted",
        "view deleted",
        "control deleted",
    };
    EXPECT_EQ(g_order, expected);
}

TEST(ClassRecords, OnlyTheOwnClassPassesTheTest)
{
    EXPECT_TRUE(IsSameClass(&CViewerView::s_class, CViewerView::s_class));
    // Turned down although its base is the viewer's view: the match is on the class itself.
    EXPECT_FALSE(IsSameClass(&DerivedView::s_derived, CViewerView::s_class));
    EXPECT_FALSE(IsSameClass(nullptr, CViewerView::s_class));
    EXPECT_STREQ(CViewerView::s_class.GetBase()->GetName(), "CZPViewBase");
    // The model's record takes two steps to reach IZPModelBase, while the application's interface,
    // checked last, is a root with no base.
    EXPECT_STREQ(CViewerModel::s_class.GetBase()->GetBase()->GetName(), "IZPModelBase");
    EXPECT_STREQ(CViewerControl::s_class.GetBase()->GetName(), "CZPControlBase");
    EXPECT_STREQ(CViewerApplication::s_class.GetBase()->GetName(), "CZPApplicationBase");
    EXPECT_EQ(IZPApplicationBase::s_class.GetBase(), nullptr);
}

TEST(UiTextTable, WrittenOutLineBreaksBecomeRealOnes)
{
    UiTextTable::SetTextSource([](std::u16string_view id) -> std::u16string {
        // The doubled backslashes make a text of ten characters with the breaks spelled out as
        // backslash and letter; the table gives back six, with real carriage returns and line
        // feeds.
        if (id == u"TWO_LINES")
            return u"A\\r\\nB\\r\\n";
        return {};
    });
    EXPECT_EQ(UiTextTable::GetInstance()->GetText(u"TWO_LINES"), u"A\r\nB\r\n");
    EXPECT_EQ(UiTextTable::GetInstance()->GetText(u"MISSING"), u"");
    UiTextTable::SetTextSource(nullptr);
    // Without a source even an id that was found before gives an empty text, so no earlier answer
    // lingers.
    EXPECT_EQ(UiTextTable::GetInstance()->GetText(u"TWO_LINES"), u"");
    DestroyUiTextTable();
}

class ViewerApplicationTest : public ViewerTest { };

TEST_F(ViewerApplicationTest, GettersAnswerNullBeforeInitialiseAndTheTriadAfter)
{
    // Declared first, so the fakes outlive the application, which is destroyed by hand at the end.
    FakeFactories factories;
    CViewerApplication* application = CViewerApplication::GetInstance();
    EXPECT_EQ(application->GetViewerView(), nullptr);
    EXPECT_EQ(GetAppViewerControl(), nullptr);
    ASSERT_EQ(application->Initialize(), 1);
    CViewerView* view = application->GetViewerView();
    // A fatal check, because the pointer is used further down.
    ASSERT_NE(view, nullptr);
    ASSERT_NE(application->GetViewerModel(), nullptr);
    ASSERT_EQ(GetAppViewerControl(), application->GetViewerControl());
    EXPECT_EQ(view->GetViewerModel(), application->GetViewerModel());
    EXPECT_EQ(view->GetViewerControl(), application->GetViewerControl());
    // The model prepared the thumbnail cache folder under the user's data folder.
    EXPECT_TRUE(std::filesystem::is_directory(m_env.dataHome() / "Velora/Glimmora/Thumbnail"));
    application->Terminate();
    EXPECT_EQ(GetAppViewerControl(), nullptr);
    // Terminate leaves the instance in place; destroying it lets the next test start from an
    // application that is not initialised.
    CViewerApplication::DestroyInstance();
}

#ifdef PICKER_STANDIN
// The colour picker this run started is closed at the end; a picker of the same caption that
// the user started some other way stays open.
TEST_F(ViewerApplicationTest, TheEndClosesOnlyThePickerThisRunStarted)
{
    user::LeaveChannel();
    // The picker runs in another process and joins the channel too; that is how its window can be
    // found from here.
    ASSERT_TRUE(user::JoinChannel());
    constexpr char16_t kCaption[] = u"픽셀정보 보기";
    // Both pickers carry the very caption the table gives for this id, so the caption alone cannot
    // tell which one this run started.
    UiTextTable::SetTextSource([&](std::u16string_view id) -> std::u16string {
        return id == u"VIEW_PIXELINFO" ? kCaption : std::u16string();
    });
    // The stand-in's runtime keeps memory to its end; the leak check is for this process.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Copied at once, since the setenv below may make the pointer from getenv invalid. The started
    // process inherits the changed value.
    const std::string savedAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // Looks every 20 ms, for up to 20 seconds, until a window with the caption is there or, with
    // `present` false, is gone. False means the time ran out.
    const auto await = [](const char16_t* caption, bool present) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            if ((FindWindowW(u"#32770", caption) != nullptr) == present)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    const std::u16string program = win32::FromUtf8(PICKER_STANDIN);
    // Each round has its own application, so the second one knows nothing of the picker started in
    // the first.
    for (const bool startedHere : { true, false }) {
        SCOPED_TRACE(startedHere ? "started by this run" : "started elsewhere");
        FakeFactories factories;
        CViewerApplication* application = CViewerApplication::GetInstance();
        ASSERT_EQ(application->Initialize(), 1);
        SHELLEXECUTEINFOW info {};
        info.cbSize = sizeof info;
        // Keeps the process handle open for the wait and the exit code below; this test must then
        // close it.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = program.c_str();
        // The caption holds a space, so the quotes keep it together as one argument.
        const std::u16string arguments = std::u16string(u"\"") + kCaption + u"\"";
        info.lpParameters = arguments.c_str();
        if (startedHere) {
            application->GetViewerControl()->StartPixelPicker(program, arguments);
        } else {
            ASSERT_TRUE(ShellExecuteExW(&info));
        }
        // The end is tested against a picker that is already up; otherwise its absence afterwards
        // would prove nothing.
        ASSERT_TRUE(await(kCaption, true));
        // The handle is taken now because the caption changes later in the second round.
        const HWND picker = FindWindowW(u"#32770", kCaption);
        application->Terminate();
        CViewerApplication::DestroyInstance();
        if (startedHere) {
            EXPECT_TRUE(await(kCaption, false));
        } else {
            // Handled after anything the end posted before it.
            PostMessageW(picker, WM_USER + 1, 0, 0);
            // Posted messages are handled in order, so a close posted by the end would have
            // destroyed the window before it could be renamed.
            EXPECT_TRUE(await(u"done", true));
            PostMessageW(picker, WM_CLOSE, 0, 0);
            EXPECT_TRUE(await(u"done", false));
            DWORD code = 0;
            WaitForSingleObject(info.hProcess, INFINITE);
            GetExitCodeProcess(info.hProcess, &code);
            EXPECT_EQ(code, 2u);
            CloseHandle(info.hProcess);
        }
    }
    setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    UiTextTable::SetTextSource(nullptr);
    user::LeaveChannel();
}
#endif

class ViewTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // Set before Init so that the record of changes starts with the first window.
        m_view.SetViewChangeListener(&m_listener);
        ASSERT_EQ(m_view.Init(), 1);
    }
    void TearDown() override
    {
        // The view exits while the test environment under it is still up.
        m_view.Exit();
        ViewerTest::TearDown();
    }
    struct Listener : IViewChangeEvent {
        // Keeps the pairs in the order they came, the type left first and the type entered second.
        void OnViewChanged(int previous, int type) override { changes.push_back({ previous, type }); }
        std::vector<std::pair<int, int>> changes;
    };

    // Members are destroyed in reverse order, so the view goes first, while the listener and
    // factories it uses still exist.
    FakeFactories m_factories;
    Listener m_listener;
    CViewerView m_view;
};

TEST_F(ViewTest, BackStackFollowsTheWindowsShown)
{
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, -1 }));
    EXPECT_EQ(m_view.GetCurrentWndType(), kWndNone);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, -1 }));
    ASSERT_EQ(m_view.ShowViewerWnd(kWndImageView, 1, 0), 1);
    // Showing with create set writes the type being left into the last entry: first -1 for no
    // window, now 0 for the browser.
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, 0 }));
    // Full screen is entered by its action: created, switched without create, type pushed.
    m_view.GetViewerWnd(kWndFullScreen, 1);
    // Without create the stack is left alone, which is why the type is pushed by hand. The push
    // then adds an entry instead of replacing one.
    ASSERT_EQ(m_view.ShowViewerWnd(kWndFullScreen, 0, 0), 1);
    m_view.PushBackType(kWndImageView);
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, 0, 1 }));
    EXPECT_EQ(m_view.PeekBackType(), 1);
    m_view.PopBackType();
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, 0 }));
    // Three switches give three notices; the push and the pop give none.
    const std::vector<std::pair<int, int>> changes = { { -1, 0 }, { 0, 1 }, { 1, 3 } };
    EXPECT_EQ(m_listener.changes, changes);
    EXPECT_EQ(m_factories.frame->current, m_factories.windows[kWndFullScreen]);
    EXPECT_EQ(m_factories.windows[kWndBrowser]->showChanges.front(), std::make_pair(1, 1));
}

TEST_F(ViewTest, StackEdgesAndWindowsWithoutObject)
{
    m_view.ResetBackStack();
    m_view.PopBackType();
    // A pop right after a reset still leaves one entry, so the stack does not run empty here.
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1 }));
    // Type 5 has no window; the null is kept and the factory is not asked again.
    EXPECT_EQ(m_view.GetViewerWnd(5, 1), nullptr);
    EXPECT_EQ(m_view.GetViewerWnd(5, 1), nullptr);
    EXPECT_EQ(std::count(m_factories.made.begin(), m_factories.made.end(), 5), 1);
    // Showing it fails and leaves the window in front as it was.
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    EXPECT_EQ(m_view.ShowViewerWnd(5, 1, 0), 0);
    // Tried with and without create, as both ways must refuse a type that has no window.
    EXPECT_EQ(m_view.ShowViewerWnd(5, 0, 0), 0);
    EXPECT_EQ(m_view.GetCurrentWndType(), kWndBrowser);
}

TEST_F(ViewTest, AFailedCreationKeepsTheWindowInFront)
{
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    // Makes the window object first, so that the failure can be switched on before showing it
    // tries to create the real window.
    m_view.GetViewerWnd(kWndImageView, 1);
    m_factories.windows[kWndImageView]->failCreate = true;
    EXPECT_EQ(m_view.ShowViewerWnd(kWndImageView, 1, 0), 0);
    EXPECT_EQ(m_view.GetCurrentWndType(), kWndBrowser);
    EXPECT_EQ(m_view.GetCurrentWnd(), m_factories.windows[kWndBrowser]);
}

TEST_F(ViewTest, ShowingTheCurrentTypeAgainReplacesTheLastEntry)
{
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndImageView, 1, 0), 1);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndImageView, 1, 0), 1);
    // The stack went from -1, -1 to -1, 0 and now to -1, 1: the second showing overwrites the
    // browser's entry with the image view's own type. The listener hears of this too, as a change
    // from 1 to 1.
    EXPECT_EQ(m_view.BackStack(), (std::deque<int> { -1, 1 }));
    EXPECT_EQ(m_listener.changes.back(), std::make_pair(1, 1));
}

TEST_F(ViewTest, TheFocusPassesOnlyToAShownEnabledChildOfTheWindow)
{
    // A window counts as visible only when its parents are visible too, so the frame has to be
    // shown first.
    ShowWindow(m_view.GetMainFrameHwnd(), SW_SHOW);
    ASSERT_EQ(m_view.ShowViewerWnd(kWndBrowser, 1, 0), 1);
    HWND browser = m_factories.windows[kWndBrowser]->m_hWnd;
    ASSERT_TRUE(IsWindowVisible(browser));
    auto child = [browser](DWORD style) {
        return CreateWindowExW(0, u"Static", u"", WS_CHILD | style, 0, 0, 20, 20, browser, nullptr, nullptr, nullptr);
    };
    HWND shown = child(WS_VISIBLE);
    HWND hidden = child(0);
    HWND disabled = child(WS_VISIBLE | WS_DISABLED);
    // Shown and enabled, so the one reason to refuse it is that it is not a child of the browser.
    HWND outside = CreateWindowExW(
        0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        HWND target;
        // The window that must hold the focus afterwards; a refused target leaves it with the
        // browser.
        HWND focused;
    };
    const Case cases[] = {
        { "a shown child", shown, shown },
        { "a hidden child", hidden, browser },
        { "a disabled child", disabled, browser },
        { "a window that is no child", outside, browser },
        { "no target", nullptr, browser },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The focus is cleared so that the browser really gains it in each round; setting it on
        // the window that already has it would change nothing.
        SetFocus(nullptr);
        m_view.SetFocusTarget(c.target);
        SetFocus(browser);
        EXPECT_EQ(GetFocus(), c.focused);
    }
    // Drops the last target before the test ends. The outside window has no parent to destroy it,
    // so that is done by hand.
    m_view.SetFocusTarget(nullptr);
    DestroyWindow(outside);
}

} // namespace
