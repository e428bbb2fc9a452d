/*
 * Drives real windows through the ATL-style window templates and checks where each message ends
 * up. Small window classes with message maps are created, sent messages directly or through a
 * loop, and then judged by the result returned and the strings or counters their handlers
 * recorded. Handlers answer with distinct numbers, so a result shows which procedures the message
 * passed through, for instance 100 from a plain window procedure and 101 once a subclass has added
 * 1. The tests that build on the plain class must call RegisterPlain first, because subclassing,
 * containing and superclassing start from a class that already exists.
 */
#include "atlapp.h"
#include "atlcrack.h"
#include "atlwin.h"
#include "usertest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kPing = WM_APP + 1;
constexpr UINT kRangeFirst = WM_APP + 10;
// Inclusive: the range handler takes ten messages, from WM_APP + 10 to WM_APP + 19.
constexpr UINT kRangeLast = WM_APP + 19;
constexpr int kButtonId = 101;

// Not a window itself; Frame inherits it and chains to its map last. It answers the same kPing as
// Frame but with 2 instead of 1, so the result tells which of the two maps had the final word.
class BaseMap {
public:
    std::vector<std::string> calls;
    BEGIN_MSG_MAP(BaseMap)
    MESSAGE_HANDLER(kPing, OnBasePing)
    END_MSG_MAP()
    LRESULT OnBasePing(UINT, WPARAM, LPARAM, BOOL&)
    {
        calls.push_back("base");
        return 2;
    }
};

// Reached as a data member rather than a base. WM_APP + 30 sits in its main map and WM_APP + 31
// only in alternate map 1, so Frame needs a separate chain entry for each.
class Member {
public:
    std::vector<std::string> calls;
    BEGIN_MSG_MAP(Member)
    MESSAGE_HANDLER(WM_APP + 30, OnMember)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_APP + 31, OnMember)
    END_MSG_MAP()
    LRESULT OnMember(UINT msg, WPARAM, LPARAM, BOOL&)
    {
        calls.push_back("member " + std::to_string(msg - WM_APP));
        return 30;
    }
};

class Frame : public CWindowImpl<Frame, CWindow, CFrameWinTraits>, public BaseMap {
public:
    DECLARE_WND_CLASS(u"AtlTestFrame")

    bool passPing { false };
    // Set this only on a Frame made with new; a Frame on the stack must leave it false, since
    // OnFinalMessage would otherwise delete it.
    bool deleteOnFinal { false };
    int finals { 0 };
    HWND finalHwnd { nullptr };
    std::vector<std::string> log;
    Member member;

    // Entries are tried from top to bottom, and the first that handles the message ends the
    // search. The order therefore matters: id 101 with code 7 fits both COMMAND_HANDLER and
    // COMMAND_ID_HANDLER, and only the earlier, narrower entry gets it. The chains stand last so
    // that Frame's own handlers come before Member and BaseMap.
    BEGIN_MSG_MAP(Frame)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(kPing, OnPing)
    MESSAGE_RANGE_HANDLER(kRangeFirst, kRangeLast, OnRange)
    COMMAND_HANDLER(kButtonId, 7, OnButtonCode7)
    COMMAND_ID_HANDLER(kButtonId, OnButton)
    COMMAND_CODE_HANDLER(9, OnAnyCode9)
    COMMAND_RANGE_HANDLER(200, 210, OnCommandRange)
    NOTIFY_HANDLER(kButtonId, NM_CLICK, OnClick)
    NOTIFY_CODE_HANDLER(NM_DBLCLK, OnDblClk)
    CHAIN_MSG_MAP_MEMBER(member)
    CHAIN_MSG_MAP_ALT_MEMBER(member, 1)
    CHAIN_MSG_MAP(BaseMap)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        log.push_back("create");
        handled = FALSE; // let DefWindowProc see it too
        return 0;
    }
    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL& handled)
    {
        log.push_back("ping");
        // Clearing the flag makes the map carry on as if this entry had not matched, so the 1
        // returned below is replaced by whatever a later map answers.
        handled = !passPing;
        return 1;
    }
    // Answers with the offset into the range, which proves that the handler received the actual
    // message number and not just the range's first.
    LRESULT OnRange(UINT msg, WPARAM, LPARAM, BOOL&) { return static_cast<LRESULT>(msg - kRangeFirst); }
    LRESULT OnButtonCode7(WORD, WORD, HWND, BOOL&)
    {
        log.push_back("button code 7");
        return 0;
    }
    LRESULT OnButton(WORD code, WORD id, HWND, BOOL&)
    {
        log.push_back("button " + std::to_string(id) + " code " + std::to_string(code));
        return 0;
    }
    LRESULT OnAnyCode9(WORD, WORD id, HWND, BOOL&)
    {
        log.push_back("code 9 from " + std::to_string(id));
        return 0;
    }
    LRESULT OnCommandRange(WORD, WORD id, HWND, BOOL&)
    {
        log.push_back("range " + std::to_string(id));
        return 0;
    }
    LRESULT OnClick(int id, LPNMHDR, BOOL&)
    {
        log.push_back("click " + std::to_string(id));
        return 5;
    }
    LRESULT OnDblClk(int, LPNMHDR, BOOL&)
    {
        log.push_back("dblclk");
        return 6;
    }
    // Called at the end of the window's life, when m_hWnd no longer serves; the handle comes as a
    // parameter and is kept for the test to compare.
    void OnFinalMessage(HWND hwnd) override
    {
        ++finals;
        finalHwnd = hwnd;
        // Must remain the last statement: after the delete no member may be touched.
        if (deleteOnFinal)
            delete this;
    }
};

class AtlWindows : public ::testing::Test {
protected:
    void SetUp() override { user::test::ResetInputState(); }
};

TEST_F(AtlWindows, MessageMapHandledFlagAndChaining)
{
    Frame frame;
    RECT r { 10, 10, 410, 310 };
    HWND h = frame.Create(nullptr, r, u"Frame");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(frame.m_hWnd, h);
    EXPECT_EQ(frame.log, std::vector<std::string> { "create" });
    EXPECT_TRUE(frame.GetStyle() & WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(frame.GetWindowTextLength(), 5); // DefWindowProc saw WM_NCCREATE

    EXPECT_EQ(frame.SendMessage(kPing), 1);
    EXPECT_TRUE(frame.BaseMap::calls.empty());
    // OnPing still runs, but its 1 is dropped and BaseMap's 2 comes back.
    frame.passPing = true; // not handled: the chained base map answers
    EXPECT_EQ(frame.SendMessage(kPing), 2);
    EXPECT_EQ(frame.BaseMap::calls, std::vector<std::string> { "base" });

    EXPECT_EQ(frame.SendMessage(kRangeFirst + 3), 3);
    EXPECT_EQ(frame.SendMessage(WM_APP + 30), 30);
    EXPECT_EQ(frame.SendMessage(WM_APP + 31), 30); // through the member's alternate map
    EXPECT_EQ(frame.member.calls, (std::vector<std::string> { "member 30", "member 31" }));

    frame.log.clear();
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, 7));
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, 0));
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(55, 9));
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(205, 0));
    // One past the end of 200 to 210, so no handler takes it and the expected log below has four
    // entries for five commands.
    frame.SendMessage(WM_COMMAND, MAKEWPARAM(211, 0));
    EXPECT_EQ(
        frame.log, (std::vector<std::string> { "button code 7", "button 101 code 0", "code 9 from 55", "range 205" }));

    NMHDR click { nullptr, kButtonId, NM_CLICK };
    NMHDR dbl { nullptr, 3, NM_DBLCLK };
    NMHDR other { nullptr, 3, NM_CLICK };
    EXPECT_EQ(frame.SendMessage(WM_NOTIFY, kButtonId, reinterpret_cast<LPARAM>(&click)), 5);
    EXPECT_EQ(frame.SendMessage(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&dbl)), 6);
    // The code is NM_CLICK but the id is 3, not 101, and the code-only entry wants NM_DBLCLK.
    // Neither entry fits, so the default answer 0 is returned.
    EXPECT_EQ(frame.SendMessage(WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&other)), 0);

    EXPECT_TRUE(frame.DestroyWindow());
    EXPECT_EQ(frame.finals, 1);
    EXPECT_EQ(frame.finalHwnd, h);
    EXPECT_EQ(frame.m_hWnd, nullptr);
}

TEST_F(AtlWindows, OnFinalMessageMayDeleteTheObject)
{
    auto* frame = new Frame;
    // From here the window owns the object. The test must not use the pointer once the close has
    // been dispatched, which is why it checks only the handle h.
    frame->deleteOnFinal = true;
    HWND h = frame->Create(nullptr, nullptr, u"Doomed");
    ASSERT_NE(h, nullptr);
    PostMessageW(h, WM_CLOSE, 0, 0);
    MSG m;
    // IsWindow is asked first, because GetMessageW would block on an empty queue once the window
    // has gone. The comparison with 0 ends the loop on WM_QUIT (0) and on an error (-1) alike.
    while (IsWindow(h) && GetMessageW(&m, nullptr, 0, 0) > 0)
        DispatchMessageW(&m);
    EXPECT_FALSE(IsWindow(h)); // and under the sanitizers: no use after delete
}

// A button-like control that handles its own reflected command.
class Control : public CWindowImpl<Control> {
public:
    DECLARE_WND_CLASS(u"AtlTestControl")
    int reflected { 0 };
    // A reflected message arrives as its own number plus OCM__BASE, so the parent's WM_COMMAND is
    // matched here as OCM_COMMAND and cannot be confused with a command sent by the control's own
    // children.
    BEGIN_MSG_MAP(Control)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()
    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
    {
        // The notification code travels in the high word of wParam: MAKEWPARAM(101, 4) leaves 4
        // here.
        reflected = HIWORD(wParam);
        return 77;
    }
};

class Host : public CWindowImpl<Host, CWindow, CFrameWinTraits> {
public:
    DECLARE_WND_CLASS(u"AtlTestHost")
    BEGIN_MSG_MAP(Host)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

TEST_F(AtlWindows, ParentsReflectNotificationsToTheirControls)
{
    Host host;
    ASSERT_NE(host.Create(nullptr, nullptr, u"Host"), nullptr);
    Control control;
    RECT r { 0, 0, 50, 20 };
    ASSERT_NE(control.Create(host, r, u"", 0, 0, kButtonId), nullptr);
    EXPECT_EQ(control.GetDlgCtrlID(), kButtonId);
    // The host finds the control by the window handle in lParam, and the control's 77 travels back
    // as the result of the host's own message.
    LRESULT r1 = host.SendMessage(WM_COMMAND, MAKEWPARAM(kButtonId, 4), reinterpret_cast<LPARAM>(control.m_hWnd));
    EXPECT_EQ(r1, 77);
    EXPECT_EQ(control.reflected, 4);
    // Notifications from nobody are not handled.
    EXPECT_EQ(host.SendMessage(WM_COMMAND, MAKEWPARAM(1, 0), 0), 0);
    // The default reflection handler gives unclaimed reflections DefWindowProc's answer.
    NMHDR n { control.m_hWnd, kButtonId, NM_CLICK };
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, kButtonId, reinterpret_cast<LPARAM>(&n)), 0);
    host.DestroyWindow();
}

// The original procedure beneath the subclass, contained window and superclass tests. Its 100 is
// the base to which their handlers add or which they multiply.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == kPing)
        return 100;
    return DefWindowProcW(h, m, w, l);
}

// DefWindowProc without arguments passes on the message being handled, and for a subclassed window
// that means the procedure it had before. A kPing thus gives 100 + 1 = 101.
class Subclasser : public CWindowImpl<Subclasser> {
public:
    BEGIN_MSG_MAP(Subclasser)
    MESSAGE_HANDLER(kPing, OnPing)
    END_MSG_MAP()
    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL&) { return DefWindowProc() + 1; }
};

// Several tests call this in one process, where a second registration of the same class name would
// fail; the static flag makes repeated calls harmless.
void RegisterPlain()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = u"AtlPlain";
    RegisterClassExW(&wc);
}

TEST_F(AtlWindows, SubclassAndUnsubclass)
{
    RegisterPlain();
    HWND h = CreateWindowExW(0, u"AtlPlain", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    Subclasser sub;
    ASSERT_TRUE(sub.SubclassWindow(h));
    EXPECT_FALSE(sub.SubclassWindow(h)); // already attached
    EXPECT_EQ(SendMessageW(h, kPing, 0, 0), 101);
    EXPECT_EQ(sub.UnsubclassWindow(), h);
    EXPECT_EQ(SendMessageW(h, kPing, 0, 0), 100);
    EXPECT_EQ(sub.m_hWnd, nullptr);

    // Destroying a subclassed window puts the original procedure back and detaches.
    ASSERT_TRUE(sub.SubclassWindow(h));
    DestroyWindow(h);
    EXPECT_EQ(sub.m_hWnd, nullptr);
}

// Holds a child whose messages are handled here, in alternate map 1, instead of in a class of the
// child's own. The 1 given to the contained window's constructor must match the ALT_MSG_MAP
// number.
class Owner : public CWindowImpl<Owner, CWindow, CFrameWinTraits> {
public:
    DECLARE_WND_CLASS(u"AtlTestOwner")
    CContainedWindow edit { u"AtlPlain", this, 1 };
    std::vector<UINT> seen;
    BEGIN_MSG_MAP(Owner)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(kPing, OnEditPing)
    MESSAGE_HANDLER(WM_APP + 2, OnEditPing)
    END_MSG_MAP()
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&)
    {
        RECT r { 0, 0, 30, 30 };
        // Creates the child while the owner is still being created; m_hWnd is already set by then,
        // and the child's base class must be registered before the owner is made.
        edit.Create(m_hWnd, r, u"", WS_CHILD | WS_VISIBLE);
        return 0;
    }
    LRESULT OnEditPing(UINT msg, WPARAM, LPARAM, BOOL& handled)
    {
        seen.push_back(msg);
        // For kPing the original procedure is called explicitly and its answer doubled, 100 * 2 =
        // 200. The other message is recorded and then declined, so the original procedure supplies
        // the answer and the 0 returned here does not count.
        if (msg == kPing)
            return edit.DefWindowProc() * 2;
        handled = FALSE;
        return 0;
    }
};

TEST_F(AtlWindows, ContainedWindowRoutesToItsContainersAlternateMap)
{
    RegisterPlain();
    Owner owner;
    ASSERT_NE(owner.Create(nullptr, nullptr, u"Owner"), nullptr);
    ASSERT_NE(owner.edit.m_hWnd, nullptr);
    WCHAR cls[32];
    GetClassNameW(owner.edit, cls, 32);
    // The contained window is made from a class derived from AtlPlain, named with the prefix ATL:,
    // rather than from AtlPlain itself.
    EXPECT_EQ(std::u16string(cls), u"ATL:AtlPlain");
    EXPECT_EQ(owner.edit.SendMessage(kPing), 200);
    EXPECT_EQ(owner.edit.SendMessage(WM_APP + 2), 0);
    EXPECT_EQ(owner.seen, (std::vector<UINT> { kPing, WM_APP + 2 }));
    EXPECT_EQ(owner.SendMessage(kPing), 0); // the main map does not take the edit's messages
    // Copied before the destruction, because the member handle is null afterwards and could not be
    // asked about.
    HWND edit = owner.edit;
    owner.DestroyWindow();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(owner.edit.m_hWnd, nullptr);
}

// Registers a new class on top of AtlPlain, so windows are born with this map in front.
// DefWindowProc leads to AtlPlain's procedure, and kPing gives 100 + 5 = 105.
class Super : public CWindowImpl<Super> {
public:
    DECLARE_WND_SUPERCLASS(u"AtlSuperPlain", u"AtlPlain")
    BEGIN_MSG_MAP(Super)
    MESSAGE_HANDLER(kPing, OnPing)
    END_MSG_MAP()
    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL&) { return DefWindowProc() + 5; }
};

TEST_F(AtlWindows, SuperclassCallsTheOriginalProcedure)
{
    RegisterPlain();
    Super s;
    ASSERT_NE(s.Create(nullptr, nullptr, u"", WS_POPUP), nullptr);
    EXPECT_EQ(s.SendMessage(kPing), 105);
    // The class is registered once; later objects still reach the original procedure.
    Super second;
    ASSERT_NE(second.Create(nullptr, nullptr, u"", WS_POPUP), nullptr);
    EXPECT_EQ(second.SendMessage(kPing), 105);
    second.DestroyWindow();
    s.DestroyWindow();
}

class Cracked : public CWindowImpl<Cracked> {
public:
    DECLARE_WND_CLASS(u"AtlTestCracked")
    std::vector<std::string> log;
    // MSG_WM_COMMAND stands before the entry for id 300 and sees every command first. The later
    // entry is reached only because OnCommand clears the handled flag for that id.
    BEGIN_MSG_MAP_EX(Cracked)
    MSG_WM_SIZE(OnSize)
    MSG_WM_LBUTTONDOWN(OnLButtonDown)
    MSG_WM_KEYDOWN(OnKeyDown)
    MSG_WM_TIMER(OnTimer)
    MSG_WM_SETCURSOR(OnSetCursor)
    MSG_WM_COMMAND(OnCommand)
    COMMAND_ID_HANDLER_EX(300, OnCommand300)
    MSG_WM_MOUSEWHEEL(OnMouseWheel)
    END_MSG_MAP()
    void OnSize(UINT kind, CSize size)
    {
        log.push_back("size " + std::to_string(kind) + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
    }
    void OnLButtonDown(UINT flags, CPoint pt)
    {
        log.push_back("down " + std::to_string(flags) + " " + std::to_string(pt.x) + "," + std::to_string(pt.y));
    }
    void OnKeyDown(UINT vk, UINT repeat, UINT flags)
    {
        log.push_back("key " + std::to_string(vk) + " " + std::to_string(repeat) + " " + std::to_string(flags));
        // Typed handlers have no BOOL& parameter, so they decline a message through this call; the
        // key goes on to the default procedure after being logged.
        SetMsgHandled(FALSE);
    }
    void OnTimer(UINT_PTR id) { log.push_back("timer " + std::to_string(id)); }
    BOOL OnSetCursor(CWindow, UINT hit, UINT msg)
    {
        log.push_back("cursor " + std::to_string(hit) + " " + std::to_string(msg));
        return TRUE;
    }
    void OnCommand(UINT code, int id, CWindow)
    {
        if (id == 300) {
            SetMsgHandled(FALSE); // leave it to the _EX handler below
            return;
        }
        log.push_back("command " + std::to_string(id) + " " + std::to_string(code));
    }
    void OnCommand300(UINT, int, CWindow) { log.push_back("command 300"); }
    BOOL OnMouseWheel(UINT, short delta, CPoint) { return delta > 0; }
};

TEST_F(AtlWindows, CrackersUnpackArguments)
{
    Cracked c;
    ASSERT_NE(c.Create(nullptr, nullptr, u"", WS_POPUP), nullptr);
    // Creating the window may already have logged a size, which would upset the exact comparison
    // below.
    c.log.clear();
    c.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    // MK_LBUTTON | MK_SHIFT is 1 | 4 = 5. The x of -5 checks that coordinates are taken as signed
    // 16-bit values; read unsigned it would be 65531.
    c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-5, 7));
    // The low word of lParam is the repeat count, 1, and the high word the flags, 0x1C = 28, hence
    // "key 13 1 28".
    c.SendMessage(WM_KEYDOWN, VK_RETURN, 0x001C0001);
    c.SendMessage(WM_TIMER, 42);
    EXPECT_EQ(
        c.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(c.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), TRUE);
    c.SendMessage(WM_COMMAND, MAKEWPARAM(12, 3));
    c.SendMessage(WM_COMMAND, MAKEWPARAM(300, 0));
    EXPECT_EQ(c.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120)), TRUE);
    // The wheel delta is the high word read as a signed short. The cast keeps the bits of -120,
    // and the handler must see a negative number to answer FALSE.
    EXPECT_EQ(c.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120))), FALSE);
    EXPECT_EQ(c.log,
        (std::vector<std::string> { "size 2 640x480", "down 5 -5,7", "key 13 1 28", "timer 42", "cursor 1 512",
            "command 12 3", "command 300" }));
    c.DestroyWindow();
}

// Counts what it is shown and swallows one message number by returning TRUE; a swallowed message
// reaches neither the remaining filters nor the window.
class CountingFilter : public CMessageFilter {
public:
    int seen { 0 };
    UINT eat { 0 };
    BOOL PreTranslateMessage(MSG* msg) override
    {
        ++seen;
        return msg->message == eat;
    }
};

// Steers the loop from inside: the first idle call posts a message so there is work again, and the
// second ends the loop with exit code 12, which Run returns.
class QuitOnIdle : public CIdleHandler {
public:
    int idles { 0 };
    BOOL OnIdle() override
    {
        // Idle handlers run once each time the queue runs dry after real work.
        if (++idles == 1)
            PostThreadMessageW(GetCurrentThreadId(), WM_APP + 50, 0, 0);
        else
            PostQuitMessage(12);
        return FALSE;
    }
};

TEST_F(AtlWindows, MessageLoopRunsFiltersAndIdleHandlers)
{
    Cracked c;
    ASSERT_NE(c.Create(nullptr, nullptr, u"", WS_POPUP), nullptr);
    c.log.clear();
    CMessageLoop loop;
    CountingFilter first, last;
    last.eat = WM_TIMER; // the filter added last sees messages first
    QuitOnIdle idle;
    loop.AddMessageFilter(&first);
    loop.AddMessageFilter(&last);
    loop.AddIdleHandler(&idle);
    c.PostMessage(WM_TIMER, 1);
    c.PostMessage(WM_COMMAND, MAKEWPARAM(9, 0));
    CAppModule module;
    module.Init(nullptr, nullptr);
    EXPECT_TRUE(module.AddMessageLoop(&loop));
    // A thread has at most one registered loop, so adding a second time is refused until the first
    // is removed.
    EXPECT_FALSE(module.AddMessageLoop(&loop));
    EXPECT_EQ(module.GetMessageLoop(), &loop);
    EXPECT_EQ(loop.Run(), 12);
    EXPECT_TRUE(module.RemoveMessageLoop());
    EXPECT_EQ(module.GetMessageLoop(), nullptr);
    module.Term();
    // The last filter sees the timer, the command and the message posted when idle, which makes 3.
    // It eats the timer, so the first filter sees only 2 and the window logs only the command.
    // WM_QUIT is not shown to filters.
    EXPECT_EQ(last.seen, 3);
    EXPECT_EQ(first.seen, 2);
    EXPECT_EQ(c.log, std::vector<std::string> { "command 9 0" });
    EXPECT_EQ(idle.idles, 2);
    c.DestroyWindow();
}

TEST_F(AtlWindows, CenterWindowAndRectHelpers)
{
    Frame owner;
    RECT r { 100, 100, 500, 500 };
    ASSERT_NE(owner.Create(nullptr, r, u"Owner", WS_POPUP | WS_VISIBLE), nullptr);
    CWindow popup;
    RECT pr { 0, 0, 100, 50 };
    // Uses the class name that creating the Frame above has registered, so the owner must be
    // created first.
    ASSERT_NE(popup.Create(u"AtlTestFrame", owner, pr, u"", WS_POPUP | WS_VISIBLE), nullptr);
    EXPECT_TRUE(popup.CenterWindow());
    CRect got;
    popup.GetWindowRect(&got);
    // The owner's centre is (300, 300). Half of the popup's 100 by 50 on each side gives 250 to
    // 350 across and 275 to 325 down.
    EXPECT_EQ(got, CRect(250, 275, 350, 325));
    CRect a(0, 0, 10, 10);
    a.OffsetRect(CPoint(5, 5));
    EXPECT_EQ(a.CenterPoint(), CPoint(10, 10));
    // After the offset a is (5, 5, 15, 15); the overlap takes the larger left and top, 8, and the
    // smaller right and bottom, 15.
    EXPECT_EQ((a & CRect(8, 8, 20, 20)), CRect(8, 8, 15, 15));
    EXPECT_EQ(a.Size(), CSize(10, 10));
    // Destroying an owner also destroys the popups it owns, so popup needs no call of its own.
    owner.DestroyWindow();
}

} // namespace
