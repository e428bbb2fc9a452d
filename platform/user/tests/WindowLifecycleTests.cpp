/*
 * Pins down how windows are created, found, changed, activated and destroyed, mostly by comparing
 * recorded messages with an exact expected order. Tests usually clear the shared log just before
 * the call under test, so that earlier traffic does not mix in. The superclassing test uses its
 * own window procedures, chained through globals, and two tests create windows on a second thread
 * to check what happens across threads. Failing calls are checked by their return value and often
 * by the last error too.
 */
#include "UserFixture.h"

#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace usertest;

namespace {

class WindowLifecycle : public UserTest { };

TEST_F(WindowLifecycle, CreationSendsMessagesInWindowsOrder)
{
    struct Case {
        const char* name;
        DWORD style;
        bool child;
        std::vector<UINT> expected;
    };
    const Case cases[] = {
        { "hidden overlapped", WS_OVERLAPPEDWINDOW, false,
            { WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE } },
        { "visible overlapped", WS_OVERLAPPEDWINDOW | WS_VISIBLE, false,
            { WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED } },
        { "visible child", WS_CHILD | WS_VISIBLE, true,
            { WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                WM_WINDOWPOSCHANGED } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a window activated in an earlier case could change which activation
        // messages the next one gets.
        user::test::ResetInputState();
        // The parent is created before the log is cleared, so only the child's creation is
        // compared.
        HWND parent = c.child ? Top(WS_POPUP) : nullptr;
        rec.Clear();
        HWND h = c.child ? Child(parent, { 0, 0, 50, 50 }, 1, c.style) : Top(c.style);
        EXPECT_EQ(rec.Messages(h), c.expected);
        if (c.child) {
            // WM_PARENTNOTIFY goes to the parent, so it is not in the child's list above and is
            // checked separately.
            auto notes = rec.Of(WM_PARENTNOTIFY);
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].hwnd, parent);
            EXPECT_EQ(LOWORD(notes[0].wParam), WM_CREATE);
            EXPECT_EQ(reinterpret_cast<HWND>(notes[0].lParam), h);
            // Takes the child along.
            DestroyWindow(parent);
        } else {
            DestroyWindow(h);
        }
    }
}

TEST_F(WindowLifecycle, FailingCreateOrNcCreateReturnsNullAndCleansUp)
{
    struct Case {
        UINT message;
        LRESULT result;
        std::vector<UINT> tail;
    };
    // Refusing WM_NCCREATE leads to WM_NCDESTROY alone, since WM_CREATE was never reached.
    // Answering -1 to WM_CREATE leads to both destroy messages.
    const Case cases[] = {
        { WM_NCCREATE, FALSE, { WM_NCCREATE, WM_NCDESTROY } },
        { WM_CREATE, -1, { WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_DESTROY, WM_NCDESTROY } },
    };
    for (const auto& c : cases) {
        rec.Clear();
        rec.handlers[c.message] = [r = c.result](HWND, WPARAM, LPARAM) { return std::optional<LRESULT>(r); };
        HWND h = CreateWindowExW(0, u"Rec", u"x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(h, nullptr);
        ASSERT_FALSE(rec.log.empty());
        // A failed CreateWindowExW gives no handle back, so the handle that briefly existed is
        // taken from the first logged message.
        HWND made = rec.log.front().hwnd;
        EXPECT_EQ(rec.Messages(made), c.tail);
        EXPECT_FALSE(IsWindow(made));
        // The next case must fail at its own message and not at this one's.
        rec.handlers.clear();
    }
}

TEST_F(WindowLifecycle, DestroySendsDestroyDownTheTreeAndNcDestroyBackUp)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE);
    HWND a = Child(top, { 0, 0, 10, 10 }, 1);
    HWND a1 = Child(a, { 0, 0, 5, 5 }, 2);
    HWND b = Child(top, { 20, 0, 30, 10 }, 3);
    HWND owned = Top(WS_POPUP, { 0, 0, 10, 10 }, 0, u"Rec", top);
    rec.Clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    // Walks the raw log, because the order across windows matters and Messages returns no handles.
    for (auto& l : rec.log)
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            order.emplace_back(l.hwnd, l.message);
    // The owned window is finished before the owner's own WM_DESTROY. Within the tree, a parent
    // gets WM_DESTROY before its children and WM_NCDESTROY after them, and the whole branch of `a`
    // is done before `b` begins.
    std::vector<std::pair<HWND, UINT>> expected {
        { owned, WM_DESTROY },
        { owned, WM_NCDESTROY },
        { top, WM_DESTROY },
        { a, WM_DESTROY },
        { a1, WM_DESTROY },
        { a1, WM_NCDESTROY },
        { a, WM_NCDESTROY },
        { b, WM_DESTROY },
        { b, WM_NCDESTROY },
        { top, WM_NCDESTROY },
    };
    EXPECT_EQ(order, expected);
    for (HWND h : { top, a, a1, b, owned })
        EXPECT_FALSE(IsWindow(h));
    // A visible window is hidden before it goes.
    auto msgs = rec.Messages(top);
    ASSERT_GE(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], WM_WINDOWPOSCHANGING);
}

TEST_F(WindowLifecycle, CloseDestroysThroughDefWindowProc)
{
    HWND h = Top(WS_POPUP);
    // No handler is set for WM_CLOSE, so it reaches DefWindowProcW, which destroys the window.
    SendMessageW(h, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLifecycle, ChildWithoutParentFails)
{
    // Cleared first so that the code read below belongs to this call.
    SetLastError(0);
    EXPECT_EQ(CreateWindowExW(0, u"Rec", u"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
    EXPECT_EQ(
        CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(WindowLifecycle, TreeQueries)
{
    HWND owner = Top(WS_OVERLAPPEDWINDOW);
    HWND popup = Top(WS_POPUP, { 0, 0, 10, 10 }, 0, u"Rec", owner);
    HWND c1 = Child(owner, { 0, 0, 10, 10 }, 11);
    HWND c2 = Child(owner, { 10, 0, 20, 10 }, 12);
    HWND grand = Child(c1, { 0, 0, 5, 5 }, 13);

    EXPECT_EQ(GetParent(c1), owner);
    EXPECT_EQ(GetParent(popup), owner); // a popup's parent is its owner
    EXPECT_EQ(GetParent(owner), nullptr);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    // GA_ROOT climbs parents only, while GA_ROOTOWNER also follows the link from a popup to its
    // owner.
    EXPECT_EQ(GetAncestor(grand, GA_ROOT), owner);
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), owner);
    EXPECT_EQ(GetAncestor(owner, GA_PARENT), GetDesktopWindow());
    // Children are created at the bottom of the z-order, so the first made comes first.
    EXPECT_EQ(GetWindow(owner, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    EXPECT_EQ(GetWindow(c2, GW_HWNDPREV), c1);
    // IsChild looks through all levels of children but does not follow ownership.
    EXPECT_TRUE(IsChild(owner, grand));
    EXPECT_FALSE(IsChild(owner, popup));
    EXPECT_EQ(GetDlgItem(owner, 12), c2);
    EXPECT_EQ(GetDlgCtrlID(c2), 12);

    std::vector<HWND> all;
    EnumChildWindows(
        owner,
        [](HWND h, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    // The walk is depth first: `grand` follows its parent c1 and comes before c1's sibling.
    EXPECT_EQ(all, (std::vector<HWND> { c1, grand, c2 }));

    SetWindowTextW(owner, u"Main Window");
    // Class name and title are both matched without regard to case.
    EXPECT_EQ(FindWindowW(u"rec", u"main window"), owner);
    // The search begins after c1, so c1 is passed over although its class matches too.
    EXPECT_EQ(FindWindowExW(owner, c1, u"Rec", nullptr), c2);
    EXPECT_EQ(FindWindowW(u"Rec", u"missing"), nullptr);

    // SetParent returns the previous parent.
    EXPECT_EQ(SetParent(grand, c2), c1);
    EXPECT_EQ(GetParent(grand), c2);
    // `grand` now sits inside c2, so making it the parent of c2 would close a loop.
    EXPECT_EQ(SetParent(c2, grand), nullptr); // no cycles
}

TEST_F(WindowLifecycle, MessageOnlyWindowsAreHiddenFromEnumerationButFindable)
{
    HWND m = CreateWindowExW(0, u"Rec", u"sink", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    bool seen = false;
    // The callback gets a two-slot array through its LPARAM: first the address of the handle to
    // look for, then that of the flag to set. The array is a temporary, but it lives until the
    // EnumWindows call has returned.
    EnumWindows(
        [](HWND h, LPARAM p) {
            if (h == *reinterpret_cast<HWND*>(reinterpret_cast<void**>(p)[0]))
                *reinterpret_cast<bool*>(reinterpret_cast<void**>(p)[1]) = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(std::array<void*, 2> { &m, &seen }.data()));
    EXPECT_FALSE(seen);
    EXPECT_EQ(FindWindowW(u"Rec", u"sink"), nullptr);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, u"Rec", u"sink"), m);
    EXPECT_TRUE(PostMessageW(m, WM_USER + 1, 7, 0));
    auto seenMsgs = Pump();
    // The posted message is the only one waiting, so creating the window has left nothing in the
    // queue.
    ASSERT_EQ(seenMsgs.size(), 1u);
    EXPECT_EQ(seenMsgs[0].hwnd, m);
}

TEST_F(WindowLifecycle, TextLongsAndProperties)
{
    HWND h = Top(WS_POPUP);
    EXPECT_TRUE(SetWindowTextW(h, u"사진 보기"));
    // Space for three characters and the terminator, so the five-character text is cut after the
    // blank. GetWindowTextLengthW still reports the full 5.
    WCHAR buf[4];
    EXPECT_EQ(GetWindowTextW(h, buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"사진 ");
    EXPECT_EQ(GetWindowTextLengthW(h), 5);

    // The result is the previous value, 0 in a new window.
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 42);
    EXPECT_EQ(SetWindowLongPtrW(h, 8, 99), 0); // within cbWndExtra
    EXPECT_EQ(GetWindowLongPtrW(h, 8), 99);
    // A stored 0 and a failure look the same in the return value. The last error, cleared
    // beforehand, tells them apart.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(h, 16), 0); // past the extra bytes
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    rec.Clear();
    LONG_PTR old = SetWindowLongPtrW(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    EXPECT_EQ(old & WS_EX_TOOLWINDOW, 0);
    // The style change sends exactly this pair and nothing else outside the noise list.
    EXPECT_EQ(rec.Messages(h), (std::vector<UINT> { WM_STYLECHANGING, WM_STYLECHANGED }));
    EXPECT_EQ(GetWindowLongPtrW(h, GWL_EXSTYLE), WS_EX_TOOLWINDOW);

    int a = 1, b = 2;
    EXPECT_TRUE(SetPropW(h, u"Owner", &a));
    EXPECT_TRUE(SetPropW(h, u"OWNER", &b)); // names ignore case
    EXPECT_EQ(GetPropW(h, u"owner"), &b);
    // The second SetPropW replaced the first entry instead of adding one, so a single removal
    // leaves nothing behind.
    EXPECT_EQ(RemovePropW(h, u"Owner"), &b);
    EXPECT_EQ(GetPropW(h, u"Owner"), nullptr);
}

// Counts the WM_USER + 5 messages that reach BaseProc, so the first call answers 10 and the second
// 20. The test resets it before creating its window.
LRESULT g_baseCalls = 0;
LRESULT BaseProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 5)
        return ++g_baseCalls * 10;
    return DefWindowProcW(h, m, w, l);
}
// The procedure that SuperProc passes on to. It must be set before the first SuperDerived window
// is created, since messages arrive during creation.
WNDPROC g_super = nullptr;
LRESULT SuperProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 5)
        return CallWindowProcW(g_super, h, m, w, l) + 1;
    // Other messages go on unchanged, so creation and destruction get their usual answers from the
    // base.
    return CallWindowProcW(g_super, h, m, w, l);
}
// The procedure that was in place before SubclassProc, assigned before the next message is sent to
// the window.
WNDPROC g_subclassed = nullptr;
LRESULT SubclassProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER + 5)
        return CallWindowProcW(g_subclassed, h, m, w, l) + 100;
    return CallWindowProcW(g_subclassed, h, m, w, l);
}

TEST_F(WindowLifecycle, SuperclassingAndSubclassing)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BaseProc;
    wc.style = CS_DBLCLKS;
    wc.cbWndExtra = 8;
    wc.lpszClassName = u"SuperBase";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    // The same name cannot be registered twice while the first class still exists.
    EXPECT_EQ(RegisterClassExW(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSEXW info {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"superbase", &info));
    EXPECT_EQ(info.lpfnWndProc, BaseProc);
    EXPECT_EQ(info.style, CS_DBLCLKS);
    // The structure read back is reused for the new class: style and extra bytes carry over, and
    // only the procedure and the name change.
    g_super = info.lpfnWndProc;
    info.lpfnWndProc = SuperProc;
    info.lpszClassName = u"SuperDerived";
    ASSERT_NE(RegisterClassExW(&info), 0);

    g_baseCalls = 0;
    HWND h = CreateWindowExW(0, u"SuperDerived", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // The first call: BaseProc gives 1 * 10 and SuperProc adds 1.
    EXPECT_EQ(SendMessageW(h, WM_USER + 5, 0, 0), 11);
    g_subclassed
        = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    EXPECT_EQ(g_subclassed, SuperProc);
    // The second call: 2 * 10 from BaseProc, 1 from SuperProc and 100 from SubclassProc.
    EXPECT_EQ(SendMessageW(h, WM_USER + 5, 0, 0), 121);

    EXPECT_FALSE(UnregisterClassW(u"SuperDerived", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    // The class can be unregistered only when its last window is gone. Removing both classes also
    // lets the test run again in the same process, where RegisterClassExW would otherwise fail.
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassW(u"SuperDerived", nullptr));
    EXPECT_TRUE(UnregisterClassW(u"SuperBase", nullptr));
}

TEST_F(WindowLifecycle, WindowsOfAnEndedThreadAreGone)
{
    HWND made = nullptr;
    // The window belongs to the new thread and goes with it. This thread only waits in join
    // meanwhile, so the recorder, which has no lock, is used by one thread at a time.
    std::thread t(
        [&] { made = CreateWindowExW(0, u"Rec", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr); });
    t.join();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(SendMessageW(made, WM_USER, 0, 0), 0);
}

} // namespace

namespace {

// A window of another thread cannot be made this thread's active window.
TEST_F(WindowLifecycle, ActivatingAnotherThreadsWindowIsRefused)
{
    HWND mine = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    SetActiveWindow(mine);
    Pump();
    ASSERT_EQ(GetActiveWindow(), mine);
    // The promise hands over the handle and makes this thread wait until the window exists; `stop`
    // later tells the other thread to finish.
    std::promise<HWND> made;
    std::atomic<bool> stop { false };
    std::thread t([&] {
        // A Static and not a "Rec" window, so the other thread does not write to the shared
        // recorder.
        HWND h = CreateWindowExW(0, u"Static", u"", WS_POPUP, 200, 0, 50, 50, nullptr, nullptr, nullptr,
            nullptr);
        made.set_value(h);
        MSG m;
        // The thread keeps taking messages so that one sent to its window from here would be
        // answered and not block the sender.
        while (!stop) {
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&m);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A window can be destroyed only by the thread that created it, so this has to happen
        // before the thread ends.
        DestroyWindow(h);
    });
    HWND theirs = made.get_future().get();
    ASSERT_NE(theirs, nullptr);
    SetLastError(0);
    // Null could also mean that no window was active before, which is why the last error and the
    // unchanged active window are checked too.
    EXPECT_EQ(SetActiveWindow(theirs), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetActiveWindow(), mine);
    stop = true;
    t.join();
}

// Windows here are always Unicode; a handle that is no window is not.
TEST_F(WindowLifecycle, EveryWindowIsUnicode)
{
    HWND h = Top(WS_POPUP, { 0, 0, 10, 10 });
    EXPECT_TRUE(IsWindowUnicode(h));
    DestroyWindow(h);
    // The handle still has its old value but no longer names a window, so it is treated like null.
    EXPECT_FALSE(IsWindowUnicode(h));
    EXPECT_FALSE(IsWindowUnicode(nullptr));
}

// AnimateWindow takes the final state at once; it refuses a handle that is no window.
TEST_F(WindowLifecycle, AnimateWindowShowsOrHidesAtOnce)
{
    HWND active = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 100, 100 });
    SetActiveWindow(active);
    // Created hidden and without activation, so the first AnimateWindow call has something to show
    // and `active` stays the active window.
    HWND h = Top(WS_POPUP, { 200, 0, 300, 100 });
    // Neither Pump nor AdvanceClock comes between this call and the check, so the 200 ms duration
    // plays no part in the result.
    EXPECT_TRUE(AnimateWindow(h, 200, AW_BLEND));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), active); // shown without activation
    EXPECT_TRUE(AnimateWindow(h, 200, AW_HIDE | AW_BLEND));
    EXPECT_FALSE(IsWindowVisible(h));
    // With AW_ACTIVATE the window is shown and also takes the activation from `active`, unlike in
    // the first call.
    EXPECT_TRUE(AnimateWindow(h, 200, AW_ACTIVATE | AW_BLEND));
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetActiveWindow(), h);
    DestroyWindow(h);
    SetLastError(0);
    EXPECT_FALSE(AnimateWindow(h, 200, AW_BLEND));
    EXPECT_FALSE(AnimateWindow(nullptr, 200, AW_HIDE));
}

} // namespace
