/*
 * Checks the message queue: the order of retrieval, filters, timers, sends between threads, waits
 * and hooks. Most tests post or send to a window whose replies are set in rec.handlers, then peek
 * or pump and compare what arrived, often through the recorder's log. Timers run on a clock that
 * the tests move with AdvanceClock, so their due times are exact. Tests that need a window on a
 * second thread use UiThread, or a bare std::thread where that thread must not pump, and switch
 * the recorder off before the thread starts.
 */
#include "UserFixture.h"

#include "synchapi.h"

#include <atomic>
#include <thread>

using namespace usertest;

namespace {

class MessageQueue : public UserTest { };

TEST_F(MessageQueue, SendCallsAtOnceAndPostWaitsForTheLoop)
{
    HWND h = Top(WS_POPUP);
    rec.handlers[WM_USER] = [](HWND, WPARAM w, LPARAM) { return std::optional<LRESULT>(static_cast<LRESULT>(w * 2)); };
    // Drops what creating the window logged, so the log holds just the send.
    rec.Clear();
    EXPECT_EQ(SendMessageW(h, WM_USER, 21, 0), 42);
    EXPECT_EQ(rec.Messages(h), std::vector<UINT> { WM_USER });

    rec.Clear();
    EXPECT_TRUE(PostMessageW(h, WM_USER + 1, 1, 0));
    EXPECT_TRUE(PostMessageW(h, WM_USER + 2, 2, 0));
    EXPECT_TRUE(rec.log.empty());
    auto seen = Pump();
    // Stops the test here if the count is wrong, since the next lines index into seen.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_USER + 1u);
    EXPECT_EQ(seen[1].message, WM_USER + 2u);
    EXPECT_EQ(rec.Messages(h), (std::vector<UINT> { WM_USER + 1, WM_USER + 2 }));
}

TEST_F(MessageQueue, PeekFiltersAndNoRemove)
{
    HWND a = Top(WS_POPUP);
    HWND b = Top(WS_POPUP);
    PostMessageW(a, WM_USER + 1, 0, 0);
    PostMessageW(b, WM_USER + 2, 0, 0);
    PostMessageW(a, WM_APP, 0, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_USER + 3, 0, 0);
    MSG m;
    // The window filter skips the older message for a. PM_NOREMOVE leaves this one queued, and the
    // last successful peek below finds it again.
    ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    // Filters by message number and so takes the third message posted ahead of the first two.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    // A window of -1 matches only messages that belong to no window, such as the one from
    // PostThreadMessageW.
    ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 3u);
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageW(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    // The two messages left come out in the order they were posted, so the filtered peeks have not
    // disturbed the queue.
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, GeneratedMessagesComeInWindowsPriority)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE);
    Pump();
    // All four messages are pending before the first peek, and the posted one is made last. The
    // order found below therefore comes from priority, not from the order of these calls.
    SetTimer(h, 7, 100, nullptr);
    user::test::AdvanceClock(100);
    InvalidateRect(h, nullptr, FALSE);
    PostQuitMessage(3);
    PostMessageW(h, WM_USER, 0, 0);

    std::vector<UINT> order;
    MSG m;
    // Allows one message more than the four expected, so an extra one shows up in order while an
    // endless repeat cannot hang the test.
    for (int i = 0; i < 5 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 3u);
        }
        // Dispatching lets the window validate itself. Otherwise WM_PAINT would come back each
        // time, ahead of the timer.
        DispatchMessageW(&m);
    }
    // Posted first, then the quit flag, then paint, then timers.
    EXPECT_EQ(order, (std::vector<UINT> { WM_USER, WM_QUIT, WM_PAINT, WM_TIMER }));
    KillTimer(h, 7);
}

TEST_F(MessageQueue, PaintStaysUntilValidated)
{
    HWND h = Top(WS_POPUP | WS_VISIBLE);
    Pump();
    rec.handlers[WM_PAINT] = [](HWND, WPARAM, LPARAM) { return std::optional<LRESULT>(0); }; // never validates
    InvalidateRect(h, nullptr, FALSE);
    MSG m;
    // PM_REMOVE does not use up a WM_PAINT: it is generated for as long as the window has an
    // invalid region, so the same message comes three times.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, WM_PAINT);
        DispatchMessageW(&m);
    }
    ValidateRect(h, nullptr);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, TimersFollowTheInjectedClock)
{
    HWND h = Top(WS_POPUP);
    // Static because a timer procedure is a plain function and its lambda cannot capture; reset
    // below because the value outlives a run of the test.
    static int procCalls;
    procCalls = 0;
    ASSERT_EQ(SetTimer(h, 5, 100, nullptr), 5u);
    // Without a window the id passed in is ignored and a new one is returned, which KillTimer
    // needs later.
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD) { ++procCalls; });
    ASSERT_NE(threadTimer, 0u);

    struct Step {
        DWORD advance;
        int windowTimers;
        int procs;
    };
    // Timers do not pile up: one WM_TIMER however late the loop is.
    const Step steps[] = { { 99, 0, 0 }, { 1, 1, 0 }, { 50, 0, 0 }, { 100, 1, 1 }, { 1000, 1, 1 } };
    // The clock stands at 99, 100, 150, 250 and 1250 ms after the start. The 100 ms timer fires at
    // 100, once at 250 and once at 1250; the 250 ms timer fires at 250 and once at 1250, though
    // several periods have passed.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.advance);
        user::test::AdvanceClock(s.advance);
        rec.Clear();
        // procCalls runs on through all the steps, so each step compares the difference.
        int before = procCalls;
        Pump();
        EXPECT_EQ(static_cast<int>(rec.Of(WM_TIMER).size()), s.windowTimers);
        EXPECT_EQ(procCalls - before, s.procs);
    }
    EXPECT_TRUE(KillTimer(h, 5));
    // The second call finds no such timer and must say so.
    EXPECT_FALSE(KillTimer(h, 5));
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    user::test::AdvanceClock(1000);
    rec.Clear();
    Pump();
    EXPECT_TRUE(rec.Of(WM_TIMER).empty());
}

TEST_F(MessageQueue, GetMessageWakesWhenTheClockBringsATimer)
{
    HWND h = Top(WS_POPUP);
    SetTimer(h, 1, 500, nullptr);
    // The pause gives this thread time to block in GetMessageW, so the change of the clock itself
    // has to wake it.
    std::thread clock([] {
        Sleep(20);
        user::test::AdvanceClock(500);
    });
    MSG m;
    ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 1u);
    clock.join();
    KillTimer(h, 1);
}

// A window on a thread of its own, pumping until told to quit.
class UiThread {
public:
    // Returns once the window exists and onCreate has run, or after 10 seconds. The thread writes
    // m_hwnd and m_id before it sets the event, so they can be read afterwards without a lock.
    explicit UiThread(std::function<void(HWND)> onCreate = {})
    {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // Started in the body, when m_hwnd and m_id already have their initial values. m_thread is
        // declared before them, so a start in the initialiser list could have those values
        // overwrite what the thread stored.
        m_thread = std::thread([this, ready, onCreate] {
            m_hwnd = CreateWindowExW(0, u"Rec", u"remote", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            m_id = GetCurrentThreadId();
            if (onCreate)
                onCreate(m_hwnd);
            SetEvent(ready);
            MSG m;
            // Ends on 0 for WM_QUIT and also on -1 for an error.
            while (GetMessageW(&m, nullptr, 0, 0) > 0)
                DispatchMessageW(&m);
            // A window can be destroyed only by the thread that created it.
            DestroyWindow(m_hwnd);
        });
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
    }
    ~UiThread()
    {
        // PostQuitMessage would reach only the calling thread, so the quit is posted to the other
        // thread by id. The join then waits until its window is destroyed.
        PostThreadMessageW(m_id, WM_QUIT, 0, 0);
        m_thread.join();
    }
    HWND hwnd() const { return m_hwnd; }
    DWORD id() const { return m_id; }

private:
    std::thread m_thread;
    HWND m_hwnd { nullptr };
    DWORD m_id { 0 };
};

TEST_F(MessageQueue, CrossThreadSendServesSendsBackWhileWaiting)
{
    HWND local = Top(WS_POPUP);
    rec.handlers[WM_USER + 10] = [](HWND h, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId() && w == 0)
            return std::nullopt;
        return static_cast<LRESULT>(w + 1000);
    };
    // The remote handler sends back to our window while we wait in our own send.
    rec.handlers[WM_USER + 11] = [local](HWND, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        // True here because the message being handled was sent by another thread.
        EXPECT_TRUE(InSendMessage());
        return SendMessageW(local, WM_USER + 10, w, 0) + 1;
    };
    rec.enabled = false; // the recorder is not shared safely between threads
    UiThread remote;
    EXPECT_FALSE(InSendMessage());
    // The 5 travels to the remote handler, which sends it back to local. This thread answers 1005
    // from within its own waiting send, and the remote handler adds 1. If a waiting send did not
    // serve incoming ones, both threads would stop here.
    EXPECT_EQ(SendMessageW(remote.hwnd(), WM_USER + 11, 5, 0), 1006);
}

TEST_F(MessageQueue, TwoThreadsSendingToEachOtherAtOnceDoNotDeadlock)
{
    rec.enabled = false;
    HWND local = Top(WS_POPUP);
    rec.handlers[WM_USER + 20]
        = [](HWND, WPARAM w, LPARAM) { return std::optional<LRESULT>(static_cast<LRESULT>(w * 3)); };
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<LRESULT> remoteResult { 0 };
    // Holds the remote thread inside a handler until go is set, so that its send and ours overlap.
    rec.handlers[WM_USER + 21] = [&, local](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> {
        WaitForSingleObject(go, 10000);
        remoteResult = SendMessageW(local, WM_USER + 20, 7, 0);
        return 1;
    };
    // Declared after remoteResult, so its destructor joins the thread while the variable its
    // handler writes still exists.
    UiThread remote;
    // Posted, not sent: a send would have to wait for a handler that is itself waiting for go.
    std::thread kicker([&] { PostMessageW(remote.hwnd(), WM_USER + 21, 0, 0); });
    kicker.join();
    Sleep(10);
    SetEvent(go);
    // The remote thread is inside its own send to us when ours arrives.
    EXPECT_EQ(SendMessageW(remote.hwnd(), WM_USER + 20, 2, 0), 6);
    // Peeking also serves sends from other threads, in case the remote one was not answered during
    // our own send. 0 means no answer yet, and the loop gives up after 1000 rounds; 7 comes back
    // as 21.
    for (int i = 0; i < 1000 && remoteResult == 0; ++i) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        Sleep(1);
    }
    EXPECT_EQ(remoteResult.load(), 21);
    CloseHandle(go);
}

TEST_F(MessageQueue, ForegroundMovesBetweenThreadsWithoutDeadlock)
{
    rec.enabled = false;
    static std::atomic<int> remoteActivateApp;
    remoteActivateApp = 0;
    rec.handlers[WM_ACTIVATEAPP] = [](HWND h, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (GetWindowThreadProcessId(h, nullptr) != GetCurrentThreadId())
            return 0;
        // A wParam of 0 says the application is losing activation. Just those are counted, and
        // std::nullopt leaves the message to its default handling.
        if (!w)
            remoteActivateApp++;
        return std::nullopt;
    };
    // This callback runs before the constructor returns, so the remote window is already in the
    // foreground at the first check.
    UiThread remote([](HWND h) {
        ShowWindow(h, SW_SHOW);
        SetForegroundWindow(h);
    });
    EXPECT_EQ(GetForegroundWindow(), remote.hwnd());
    HWND local = Top(WS_POPUP | WS_VISIBLE); // taking activation sends to the remote thread
    EXPECT_TRUE(SetForegroundWindow(local));
    EXPECT_EQ(GetForegroundWindow(), local);
    EXPECT_EQ(GetActiveWindow(), local);
    EXPECT_GE(remoteActivateApp.load(), 1);
}

TEST_F(MessageQueue, SendTimeoutGivesUpOnABusyThread)
{
    rec.enabled = false;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> remoteWindow { nullptr };
    // UiThread would not do here, since it pumps as soon as its window exists.
    std::thread busy([&] {
        remoteWindow = CreateWindowExW(0, u"Rec", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        SetEvent(created);
        WaitForSingleObject(release, 10000); // not pumping
        MSG m;
        // Clears the thread's queue once it is released, before its window goes.
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        DestroyWindow(remoteWindow);
    });
    EXPECT_EQ(WaitForSingleObject(created, 10000), WAIT_OBJECT_0);
    CloseHandle(created);
    // An arbitrary mark: a send that times out must leave the result as it was.
    DWORD_PTR result = 77;
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(remoteWindow, WM_USER, 0, 0, SMTO_NORMAL, 30, &result), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(result, 77u);
    SetEvent(release);
    busy.join();
    CloseHandle(release);
}

TEST_F(MessageQueue, MsgWaitReportsHandlesAndQueue)
{
    // Resets itself when a wait succeeds. The second wait thus uses up the signal, and the third
    // can be ended only by a message.
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    SetEvent(ev);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 1000, QS_ALLINPUT), WAIT_OBJECT_0);

    DWORD self = GetCurrentThreadId();
    std::thread poster([self] {
        Sleep(10);
        PostThreadMessageW(self, WM_APP + 1, 0, 0);
    });
    // With one handle, WAIT_OBJECT_0 + 1 is the index after the last handle and stands for the
    // queue.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 10000, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    poster.join();
    // Input does not wake a wait for posted messages only... but posted messages do.
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_APP + 1u);
    // With no handles and the message removed there is nothing left to report.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    CloseHandle(ev);
}

TEST_F(MessageQueue, GetMessageReturnsZeroOnQuit)
{
    PostQuitMessage(9);
    MSG m;
    // A peek that does not remove leaves the quit where it is. Asserted without blocking: a
    // lost quit would otherwise show only as the GetMessage below waiting for ever.
    for (UINT filter : { 0u, static_cast<UINT>(WM_QUIT) }) {
        // A filter of 0 to 0 lets everything through, while the second round asks for WM_QUIT
        // alone; both must find it.
        ASSERT_TRUE(PeekMessageW(&m, nullptr, filter, filter, PM_NOREMOVE));
        EXPECT_EQ(m.message, WM_QUIT);
        EXPECT_EQ(m.wParam, 9u);
    }
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) << "still queued";
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 9u);
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "taken by GetMessage";
    // A bad window gives -1, which is not false. A loop that tests only for nonzero would go on,
    // so UiThread compares with > 0.
    EXPECT_EQ(GetMessageW(&m, reinterpret_cast<HWND>(0x1234), 0, 0), -1);
}

TEST_F(MessageQueue, RegisteredMessagesShareIdsByNameIgnoringCase)
{
    UINT a = RegisterWindowMessageW(u"Glimmora.Login");
    // Registered ids start at 0xC000, above the WM_USER and WM_APP ranges, so they cannot collide
    // with those.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"glimmora.login"), a);
    EXPECT_NE(RegisterWindowMessageW(u"Glimmora.Logout"), a);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

// Hook procedures get no context pointer and their lambdas cannot capture, so the log and the
// handles for CallNextHookEx are static.
struct HookLog {
    static inline std::vector<std::string> calls;
    static inline HHOOK first, second;
};

TEST_F(MessageQueue, HooksChainNewestFirstAndMaySeeOrChangeMessages)
{
    HWND h = Top(WS_POPUP);
    HookLog::calls.clear();
    HookLog::first = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            HookLog::calls.push_back("first");
            reinterpret_cast<MSG*>(l)->wParam = 99; // hooks may rewrite what the loop gets
            return CallNextHookEx(HookLog::first, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    HookLog::second = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            // For WH_GETMESSAGE, wParam tells whether the message is being removed or only looked
            // at.
            HookLog::calls.push_back(w == PM_REMOVE ? "second-remove" : "second-peek");
            return CallNextHookEx(HookLog::second, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(HookLog::first, nullptr);
    PostMessageW(h, WM_USER, 1, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 99u);
    // The hook installed last runs first and reaches the older one only through CallNextHookEx.
    // That one changes wParam from 1 to 99 before the peek returns.
    EXPECT_EQ(HookLog::calls, (std::vector<std::string> { "second-remove", "first" }));

    static std::vector<UINT> sent;
    sent.clear();
    HHOOK cwp = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            sent.push_back(reinterpret_cast<CWPSTRUCT*>(l)->message);
            return CallNextHookEx(nullptr, code, w, l);
        },
        nullptr, GetCurrentThreadId());
    SendMessageW(h, WM_USER + 4, 0, 0);
    EXPECT_EQ(sent, std::vector<UINT> { WM_USER + 4 });
    EXPECT_TRUE(UnhookWindowsHookEx(cwp));
    EXPECT_TRUE(UnhookWindowsHookEx(HookLog::first));
    EXPECT_TRUE(UnhookWindowsHookEx(HookLog::second));
    EXPECT_FALSE(UnhookWindowsHookEx(HookLog::second));
    // Sent again after the hook is gone: sent must still hold the one entry from before.
    SendMessageW(h, WM_USER + 4, 0, 0);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(MessageQueue, MsgFilterHooksSeeModalMessages)
{
    static int seen;
    seen = 0;
    HHOOK hook = SetWindowsHookExW(
        WH_MSGFILTER,
        [](int code, WPARAM, LPARAM l) -> LRESULT {
            if (code == MSGF_DIALOGBOX && reinterpret_cast<MSG*>(l)->message == WM_KEYDOWN) {
                ++seen;
                // A nonzero return claims the message and becomes the result of CallMsgFilterW.
                // The WM_KEYUP below gets 0 and is not counted.
                return 1;
            }
            return 0;
        },
        nullptr, GetCurrentThreadId());
    MSG m {};
    m.message = WM_KEYDOWN;
    EXPECT_TRUE(CallMsgFilterW(&m, MSGF_DIALOGBOX));
    m.message = WM_KEYUP;
    EXPECT_FALSE(CallMsgFilterW(&m, MSGF_DIALOGBOX));
    EXPECT_EQ(seen, 1);
    UnhookWindowsHookEx(hook);
}

} // namespace
