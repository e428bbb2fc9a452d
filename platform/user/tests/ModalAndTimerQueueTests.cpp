#include "UserFixture.h"

#include "synchapi.h"
#include "timerqueueapi.h"
#include "usermodal.h"

#include <atomic>

using namespace usertest;

namespace {

class Modal : public UserTest { };

TEST_F(Modal, NestedLoopRunsUntilItsFlagAndReenablesTheOwner)
{
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND dialog = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 50, 50 }, 0, u"Rec", owner);
    static bool finished;
    finished = false;
    rec.handlers[WM_USER + 1] = [](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> {
        finished = true;
        return 0;
    };
    PostMessageW(dialog, WM_USER, 0, 0);
    PostMessageW(dialog, WM_USER + 1, 0, 0);
    PostMessageW(owner, WM_USER + 2, 0, 0); // left for the outer loop
    int idles = 0;
    bool ok;
    {
        user::ModalOwnerScope scope(owner, dialog);
        EXPECT_FALSE(IsWindowEnabled(owner));
        user::ModalLoopOptions options;
        options.idle = [&] { ++idles; };
        ok = user::RunModalLoop([] { return finished; }, options);
        DestroyWindow(dialog);
    }
    EXPECT_TRUE(ok);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
}

// Only an owner the scope disabled is enabled again, once, whether early (a dialog about to be
// hidden) or when the scope ends: one disabled before, or again by someone else after the early
// enable, stays disabled.
TEST_F(Modal, OnlyAnOwnerTheScopeDisabledIsEnabledAgain)
{
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EnableWindow(owner, FALSE);
    {
        user::ModalOwnerScope scope(owner);
        scope.EnableOwner();
        EXPECT_FALSE(IsWindowEnabled(owner));
    }
    EXPECT_FALSE(IsWindowEnabled(owner));
    EnableWindow(owner, TRUE);
    {
        user::ModalOwnerScope scope(owner);
        EXPECT_FALSE(IsWindowEnabled(owner));
        scope.EnableOwner();
        EXPECT_TRUE(IsWindowEnabled(owner));
        EnableWindow(owner, FALSE);
    }
    EXPECT_FALSE(IsWindowEnabled(owner));
}

// The dialog's work set the focus inside a hidden window of the program, which activated it: once
// the dialog is gone the owner has the keyboard again, not the window nobody sees.
TEST_F(Modal, TheOwnerTakesTheKeyboardBackFromAHiddenWindowTheDialogActivated)
{
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND hidden = Top(WS_OVERLAPPEDWINDOW);
    HWND inside = Child(hidden, { 0, 0, 20, 20 });
    HWND dialog = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 50, 50 }, 0, u"Rec", owner);
    {
        user::ModalOwnerScope scope(owner, dialog);
        SetActiveWindow(dialog);
        SetFocus(inside);
        ASSERT_EQ(GetActiveWindow(), hidden);
        DestroyWindow(dialog);
    }
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

// A visible window the dialog's work brought up and activated keeps the keyboard: only a
// hidden one, the dialog itself, or none gives it back to the owner.
TEST_F(Modal, AVisibleWindowTheDialogActivatedStaysActive)
{
    HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND shown = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 300, 300, 500, 500 });
    HWND dialog = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 50, 50 }, 0, u"Rec", owner);
    {
        user::ModalOwnerScope scope(owner, dialog);
        SetActiveWindow(dialog);
        SetActiveWindow(shown);
        ShowWindow(dialog, SW_HIDE);
    }
    EXPECT_EQ(GetActiveWindow(), shown);
    DestroyWindow(dialog);
}

// Keys typed while a dialog still had the keyboard, read after it has gone, reach the window
// that has the keyboard then (or, without a focus, the active window): none is lost.
TEST_F(Modal, KeysTypedBeforeADialogWentReachTheWindowSeenNext)
{
    for (const bool focused : { true, false }) {
        SCOPED_TRACE(focused ? "the owner has the focus" : "the owner is only active");
        HWND owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        HWND dialog = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 50, 50 }, 0, u"Rec", owner);
        SetActiveWindow(dialog);
        SetFocus(dialog);
        Pump();
        user::test::Key(VK_F8, true);
        user::test::Key(VK_F8, false);
        DestroyWindow(dialog);
        SetActiveWindow(owner);
        if (!focused)
            SetFocus(nullptr);
        rec.Clear();
        Pump();
        auto downs = rec.Of(WM_KEYDOWN);
        ASSERT_EQ(downs.size(), 1u);
        EXPECT_EQ(downs[0].hwnd, owner);
        EXPECT_EQ(downs[0].wParam, WPARAM(VK_F8));
        EXPECT_EQ(rec.Of(WM_KEYUP).size(), 1u);
        DestroyWindow(owner);
    }
}

// A window that goes takes its own queued clicks with it, and only those.
TEST_F(Modal, AWindowThatGoesTakesOnlyItsOwnClicks)
{
    HWND going = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    HWND staying = Top(WS_POPUP | WS_VISIBLE, { 200, 0, 300, 100 });
    Pump();
    user::test::MouseMove(50, 50);
    user::test::Click();
    user::test::MouseMove(250, 50);
    user::test::Click();
    DestroyWindow(going);
    rec.Clear();
    Pump();
    auto downs = rec.Of(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, staying);
    DestroyWindow(staying);
}

TEST_F(Modal, QuitEndsTheNestedLoopAndReachesTheOuterOne)
{
    HWND dialog = Top(WS_POPUP | WS_VISIBLE);
    rec.handlers[WM_USER] = [](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> {
        PostQuitMessage(4);
        return 0;
    };
    PostMessageW(dialog, WM_USER, 0, 0);
    EXPECT_FALSE(user::RunModalLoop([] { return false; }));
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 4u);
}

TEST_F(Modal, PreTranslateAndMessageFiltersSeeMessagesFirst)
{
    HWND dialog = Top(WS_POPUP | WS_VISIBLE);
    Pump();
    rec.Clear();
    int filtered = 0;
    static int hooked;
    hooked = 0;
    HHOOK hook = SetWindowsHookExW(
        WH_MSGFILTER,
        [](int code, WPARAM, LPARAM l) -> LRESULT {
            if (code == MSGF_DIALOGBOX && reinterpret_cast<MSG*>(l)->message == WM_USER + 3) {
                ++hooked;
                return 1;
            }
            return 0;
        },
        nullptr, GetCurrentThreadId());
    PostMessageW(dialog, WM_USER + 3, 0, 0);
    PostMessageW(dialog, WM_USER + 4, 0, 0);
    PostMessageW(dialog, WM_USER + 5, 0, 0);
    int left = 3;
    user::ModalLoopOptions options;
    options.preTranslate = [&](MSG& m) {
        --left;
        if (m.message == WM_USER + 4) {
            ++filtered;
            return true;
        }
        return false;
    };
    // The hook eats its message before pre-translation sees it.
    user::RunModalLoop([&] { return left <= 0 || rec.Of(WM_USER + 5).size() == 1; }, options);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(hooked, 1);
    EXPECT_EQ(filtered, 1);
    EXPECT_TRUE(rec.Of(WM_USER + 4).empty());
    EXPECT_EQ(rec.Of(WM_USER + 5).size(), 1u);
}

class TimerQueues : public UserTest { };

struct Fired {
    std::atomic<int> count { 0 };
    HANDLE event { CreateEventW(nullptr, FALSE, FALSE, nullptr) };
    ~Fired() { CloseHandle(event); }
};

void CALLBACK OnTimer(PVOID p, BOOLEAN)
{
    auto* f = static_cast<Fired*>(p);
    f->count++;
    SetEvent(f->event);
}

TEST_F(TimerQueues, CallbacksRunOnTheQueueThreadByTheClock)
{
    HANDLE queue = CreateTimerQueue();
    ASSERT_NE(queue, nullptr);
    Fired once, periodic;
    HANDLE t1 = nullptr, t2 = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(&t1, queue, OnTimer, &once, 100, 0, WT_EXECUTEDEFAULT));
    ASSERT_TRUE(CreateTimerQueueTimer(&t2, queue, OnTimer, &periodic, 50, 50, WT_EXECUTEDEFAULT));
    EXPECT_EQ(WaitForSingleObject(once.event, 20), WAIT_TIMEOUT);
    user::test::AdvanceClock(50);
    EXPECT_EQ(WaitForSingleObject(periodic.event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(once.count.load(), 0);
    user::test::AdvanceClock(50);
    EXPECT_EQ(WaitForSingleObject(once.event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(periodic.event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(periodic.count.load(), 2);
    EXPECT_TRUE(DeleteTimerQueueTimer(queue, t2, INVALID_HANDLE_VALUE));
    user::test::AdvanceClock(500);
    EXPECT_EQ(WaitForSingleObject(periodic.event, 30), WAIT_TIMEOUT);
    EXPECT_EQ(periodic.count.load(), 2);
    EXPECT_EQ(once.count.load(), 1); // one-shot
    EXPECT_FALSE(DeleteTimerQueueTimer(queue, t2, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(DeleteTimerQueueEx(queue, INVALID_HANDLE_VALUE));
}

TEST_F(TimerQueues, CallbackPostsToTheUiThread)
{
    HWND h = Top(WS_POPUP);
    HANDLE timer = nullptr;
    ASSERT_TRUE(CreateTimerQueueTimer(
        &timer, nullptr, [](PVOID p, BOOLEAN) { PostMessageW(static_cast<HWND>(p), WM_APP + 7, 0, 0); }, h, 10, 0,
        WT_EXECUTEONLYONCE));
    user::test::AdvanceClock(10);
    MSG m;
    ASSERT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_APP + 7u);
    DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);
}

} // namespace
