/*
 * Checks how injected mouse and keyboard input becomes window messages, and what those messages do
 * to capture, focus, activation, hover tracking, the cursor and the caret. A typical test injects
 * input, clears the recorder, pumps the queue, then compares what the recording window classes
 * logged. Injection only queues input, so anything done between injecting and pumping, such as
 * moving the focus or letting go of the capture, can change where it is delivered. Time comes from
 * a test clock moved by hand, which lets limits be tested to the millisecond.
 */
#include "UserFixture.h"

using namespace usertest;
using user::test::AdvanceClock;
using user::test::Click;
using user::test::MouseButton;
using user::test::MouseMove;

namespace {

// The popup has no frame, so its client origin is screen (100,100), and the child covers screen
// 150 to 199 both ways. Most coordinates in the tests follow from that: screen (170,160) is client
// (20,10) in the child and (70,60) in the popup.
class Input : public UserTest {
protected:
    // A popup at (100,100) 200x200 with a child at client (50,50) 50x50.
    void SetUp() override
    {
        UserTest::SetUp();
        top = Top(WS_POPUP | WS_VISIBLE, { 100, 100, 300, 300 }, 0, u"RecDbl");
        child = Child(top, { 50, 50, 100, 100 }, 1, WS_CHILD | WS_VISIBLE, u"Rec");
        // Drains what creating the windows queued before the log is emptied, so that a test starts
        // with neither old messages nor unread ones.
        Pump();
        rec.Clear();
    }
    // Filters the log by message number and keeps the order of delivery. WM_MOUSEACTIVATE,
    // WM_SETCURSOR and hit tests fall outside the ranges, so a test that counts these entries is
    // not disturbed by the messages sent along with a move or a press.
    std::vector<Logged> Mouse()
    {
        std::vector<Logged> out;
        for (auto& l : rec.log)
            if ((l.message >= WM_MOUSEFIRST && l.message <= WM_MOUSELAST)
                || (l.message >= WM_NCMOUSEMOVE && l.message <= WM_NCMBUTTONDBLCLK) || l.message == WM_MOUSEHOVER
                || l.message == WM_MOUSELEAVE || l.message == WM_CAPTURECHANGED)
                out.push_back(l);
        return out;
    }
    HWND top {};
    HWND child {};
};

TEST_F(Input, MouseGoesToTheDeepestWindowInClientCoordinates)
{
    // Both moves are unread when Pump runs, and two messages are still expected because they hit
    // different windows. Unread moves over one and the same window can merge, as a case in
    // InputIsReadInTheOrderTheServerTookIt shows.
    MouseMove(170, 160); // inside the child at client (20,10)
    MouseMove(110, 120); // the parent only
    Pump();
    auto m = Mouse();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].hwnd, child);
    EXPECT_EQ(m[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(m[0].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(m[0].lParam), 10);
    EXPECT_EQ(m[1].hwnd, top);
    EXPECT_EQ(GET_X_LPARAM(m[1].lParam), 10);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 110);
}

TEST_F(Input, ButtonFlagsAndMouseActivation)
{
    // With another window active, the press on the popup has activation to change. The popup must
    // end up active after exactly one WM_MOUSEACTIVATE, which carries the hit code in its low word
    // and the button message in its high word.
    Top(WS_POPUP | WS_VISIBLE, { 600, 600, 700, 700 }); // takes activation
    Pump();
    rec.Clear();
    MouseMove(120, 120);
    MouseButton(VK_LBUTTON, true);
    // The press stands between the two moves, so they stay two messages, and only the second one
    // reports the button as held.
    MouseMove(121, 120);
    MouseButton(VK_LBUTTON, false);
    Pump();
    auto ma = rec.Of(WM_MOUSEACTIVATE);
    ASSERT_EQ(ma.size(), 1u);
    EXPECT_EQ(LOWORD(ma[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(ma[0].lParam), WM_LBUTTONDOWN);
    EXPECT_EQ(GetActiveWindow(), top);
    auto moves = rec.Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].wParam & MK_LBUTTON, MK_LBUTTON);
    auto up = rec.Of(WM_LBUTTONUP);
    ASSERT_EQ(up.size(), 1u);
    // The flags describe the state after the event, so the release no longer carries its own
    // button.
    EXPECT_EQ(up[0].wParam & MK_LBUTTON, 0u);
}

TEST_F(Input, DoubleClicksNeedTheClassStyleTimeAndPlace)
{
    struct Case {
        const char* name;
        bool dblClass;
        // Milliseconds on the test clock between the two clicks. 500 still makes a double click
        // and 501 does not; in the same way a shift of 2 pixels is accepted and one of 3 is not.
        DWORD gap;
        int dx;
        UINT second;
    };
    const Case cases[] = {
        { "fast, same spot", true, 100, 0, WM_LBUTTONDBLCLK },
        { "at the limit", true, 500, 2, WM_LBUTTONDBLCLK },
        { "too slow", true, 501, 0, WM_LBUTTONDOWN },
        { "too far", true, 100, 3, WM_LBUTTONDOWN },
        { "class without CS_DBLCLKS", false, 100, 0, WM_LBUTTONDOWN },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int x = c.dblClass ? 120 : 170; // parent has CS_DBLCLKS, the child has not
        // Far more than the 500 ms limit, so the last click of one case cannot pair with the first
        // click of the next.
        AdvanceClock(5000);
        // The y coordinate is 120 for the popup and 160 for the child, because !dblClass adds 40
        // only in the child's case. (170,160) lies inside the child, while (120,120) lies outside
        // it.
        MouseMove(x, 120 + 40 * !c.dblClass);
        Click();
        // The clock moves between the injections, but both clicks are read in one Pump afterwards.
        // The gap therefore has to be measured from when the clicks came in, or the 501 ms case
        // would look like 0 ms.
        AdvanceClock(c.gap);
        MouseMove(x + c.dx, 120 + 40 * !c.dblClass);
        Click();
        rec.Clear();
        Pump();
        std::vector<UINT> buttons;
        for (auto& l : Mouse())
            if (l.message != WM_MOUSEMOVE)
                buttons.push_back(l.message);
        EXPECT_EQ(buttons, (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP }));
    }
    // A third click right after a double click starts over.
    AdvanceClock(5000);
    // The three clicks share one place and one time, so only the rule that a double click uses up
    // its first click can make the third a plain press.
    MouseMove(120, 120);
    Click();
    Click();
    Click();
    rec.Clear();
    Pump();
    std::vector<UINT> downs;
    for (auto& l : Mouse())
        if (l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONDBLCLK)
            downs.push_back(l.message);
    EXPECT_EQ(downs, (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN }));
}

// Where the display server tells when it took each press, that decides a double click, not
// when the program read them: a double click read across a busy moment stays one, and two
// clicks the server took far apart stay two however close together they are read.
TEST_F(Input, DoubleClicksAreTimedByTheServersTimesWhereItTellsThem)
{
    struct Case {
        const char* name;
        // Difference between the two presses' server times, while readGap is how far the test
        // clock moves between them. Each case sets the two against each other, so the result shows
        // which one was used.
        DWORD serverGap;
        DWORD readGap;
        UINT second;
    };
    const Case cases[] = {
        { "read across a busy moment", 100, 800, WM_LBUTTONDBLCLK },
        { "at the limit", 500, 0, WM_LBUTTONDBLCLK },
        { "taken too far apart, read together", 501, 0, WM_LBUTTONDOWN },
        { "the server's clock wrapping between them", 100, 0, WM_LBUTTONDBLCLK },
        // Without the first press's time, the times they were read decide.
        { "the server tells only the second", 70000, 100, WM_LBUTTONDBLCLK },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first press's time is picked from the gaps. A server gap of 70000 selects 0, meaning
        // no time was told. Gaps of 100 and 0 select 0xFFFFFFC0, and adding 100 wraps to 0x24,
        // still 100 ms later in unsigned arithmetic. Other cases start at 70000. A new case with
        // either of those combinations would get the special start as well.
        const DWORD first = c.serverGap == 70000 ? 0u : c.serverGap == 100 && c.readGap == 0 ? 0xFFFFFFC0u : 70000u;
        AdvanceClock(5000);
        MouseMove(120, 120);
        MouseButton(VK_LBUTTON, true, first);
        MouseButton(VK_LBUTTON, false, first + 20);
        rec.Clear();
        // The first click is read before the clock moves on, so the two clicks really are handled
        // readGap apart.
        Pump();
        AdvanceClock(c.readGap);
        MouseButton(VK_LBUTTON, true, first + c.serverGap);
        MouseButton(VK_LBUTTON, false, first + c.serverGap + 20);
        Pump();
        std::vector<UINT> buttons;
        for (auto& l : Mouse())
            if (l.message != WM_MOUSEMOVE)
                buttons.push_back(l.message);
        EXPECT_EQ(buttons, (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP, c.second, WM_LBUTTONUP }));
    }
}

TEST_F(Input, CaptureTakesAllMouseInputUntilReleased)
{
    HWND other = Top(WS_POPUP | WS_VISIBLE, { 400, 400, 500, 500 });
    Pump();
    EXPECT_EQ(SetCapture(child), nullptr);
    EXPECT_EQ(GetCapture(), child);
    rec.Clear();
    // The moves are pumped one at a time so that each gives its own message. The captured child
    // gets them in its own client coordinates even far outside itself: 450 - 150 = 300.
    MouseMove(450, 450); // over the other window, and over nothing
    Pump();
    MouseMove(1000, 1000);
    Pump();
    auto m = Mouse();
    ASSERT_EQ(m.size(), 2u);
    for (auto& l : m) {
        EXPECT_EQ(l.hwnd, child);
        EXPECT_EQ(l.message, WM_MOUSEMOVE);
    }
    EXPECT_EQ(GET_X_LPARAM(m[0].lParam), 450 - 150);

    rec.Clear();
    // WM_CAPTURECHANGED is sent during the call, so it is checked without a Pump. It goes to the
    // window losing the capture and names the new holder in lParam, which is 0 when the capture is
    // simply released.
    EXPECT_EQ(SetCapture(top), child);
    ASSERT_EQ(rec.Of(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(rec.Of(WM_CAPTURECHANGED)[0].hwnd, child);
    EXPECT_EQ(reinterpret_cast<HWND>(rec.Of(WM_CAPTURECHANGED)[0].lParam), top);
    rec.Clear();
    ReleaseCapture();
    ASSERT_EQ(rec.Of(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(rec.Of(WM_CAPTURECHANGED)[0].hwnd, top);
    EXPECT_EQ(rec.Of(WM_CAPTURECHANGED)[0].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    MouseMove(450, 450);
    rec.Clear();
    Pump();
    ASSERT_EQ(Mouse().size(), 1u);
    EXPECT_EQ(Mouse()[0].hwnd, other);
}

// A press that came while the capture was held (the click before still being acted on) goes to
// the window under the pointer once the capture is let go; one read while it is held goes to it.
TEST_F(Input, APressGoesWhereTheCaptureIsWhenItIsRead)
{
    // Covers screen (250,110) to (290,140), clear of the first child, so the pointer at (270,120)
    // is at client (20,10) in it.
    HWND other = Child(top, { 150, 10, 190, 40 }, 2, WS_CHILD | WS_VISIBLE, u"Rec");
    Pump();
    SetCapture(child);
    rec.Clear();
    MouseMove(270, 120); // over the other child
    MouseButton(VK_LBUTTON, true);
    // Released after the press was queued but before it is read. Routing decided at injection
    // would have sent the press to child.
    ReleaseCapture();
    Pump();
    ASSERT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].hwnd, other);
    EXPECT_EQ(GET_X_LPARAM(rec.Of(WM_LBUTTONDOWN)[0].lParam), 20);
    MouseButton(VK_LBUTTON, false);
    Pump();

    // The pointer is still over the other window, so only the capture can explain the press
    // reaching child this time.
    SetCapture(child);
    rec.Clear();
    MouseButton(VK_LBUTTON, true);
    Pump();
    ASSERT_EQ(rec.Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(rec.Of(WM_LBUTTONDOWN)[0].hwnd, child);
    MouseButton(VK_LBUTTON, false);
    ReleaseCapture();
    Pump();
}

// A key typed while a click that moves the focus is still unread goes where the click put
// the focus, not where the focus was when the key came.
TEST_F(Input, KeysGoWhereTheFocusIsWhenTheyAreRead)
{
    HWND other = Child(top, { 150, 10, 190, 40 }, 2, WS_CHILD | WS_VISIBLE, u"Rec");
    SetFocus(child);
    Pump();
    // Queued while child has the focus, which moves before the Pump. WM_CHAR has to follow
    // WM_KEYDOWN to the new focus window, or the character would end up in a different window from
    // its key.
    user::test::Key('C', true);
    user::test::Key('C', false);
    SetFocus(other); // as the unread click's handler will
    rec.Clear();
    Pump();
    ASSERT_EQ(rec.Of(WM_KEYDOWN).size(), 1u);
    EXPECT_EQ(rec.Of(WM_KEYDOWN)[0].hwnd, other);
    ASSERT_EQ(rec.Of(WM_CHAR).size(), 1u);
    EXPECT_EQ(rec.Of(WM_CHAR)[0].hwnd, other);
    EXPECT_EQ(rec.Of(WM_KEYUP).size(), 1u);
}

// Input the display server timed is read in the order it was taken, though it came in another:
// a window manager holds a click back while it looks at it, and a key typed after the click
// overtakes it. Input without a time keeps its place, and times wrap.
TEST_F(Input, InputIsReadInTheOrderTheServerTookIt)
{
    SetFocus(child);
    MouseMove(170, 160); // over the child
    Pump();
    struct Step {
        char what; // 'A'/'B': that key pressed, 'd'/'u': the left button down/up, 'm': a move
        // 0 stands for input without a time. Such an event is a barrier: in the "ABdu" case the
        // click at 150 may not pass the untimed B, and so stays behind the A at 200 as well.
        DWORD serverTime;
    };
    struct Case {
        const char* name;
        std::vector<Step> arrival;
        // The expected order of reading, in the letters of Step. Where the clock wrapped,
        // 0xFFFFFFF0 comes 0x20 before 0x10, so the times must be compared by their wrapped
        // difference and not as plain numbers.
        std::string read;
    };
    const Case cases[] = {
        { "a click held back behind a later key", { { 'A', 200 }, { 'd', 150 }, { 'u', 160 } }, "duA" },
        { "only the press earlier than the key", { { 'A', 200 }, { 'd', 150 }, { 'u', 201 } }, "dAu" },
        { "the same time keeps the order of arrival", { { 'A', 150 }, { 'd', 150 }, { 'u', 151 } }, "Adu" },
        { "in order already", { { 'd', 100 }, { 'u', 101 }, { 'A', 102 } }, "duA" },
        { "no times: the order of arrival", { { 'A', 0 }, { 'd', 0 }, { 'u', 0 } }, "Adu" },
        { "a key without a time is not overtaken", { { 'A', 200 }, { 'B', 0 }, { 'd', 150 }, { 'u', 160 } },
            "ABdu" },
        { "behind two keys", { { 'A', 200 }, { 'B', 210 }, { 'd', 150 }, { 'u', 160 } }, "duAB" },
        { "the server's clock wrapped", { { 'A', 0x10 }, { 'd', 0xFFFFFFF0 }, { 'u', 0xFFFFFFF8 } }, "duA" },
        { "the move held back with the click", { { 'A', 200 }, { 'm', 150 }, { 'd', 151 }, { 'u', 152 } }, "mduA" },
        { "moves held back together are one", { { 'A', 200 }, { 'm', 150 }, { 'm', 151 }, { 'd', 152 } }, "mdA" },
        { "a move without a time is not overtaken", { { 'A', 200 }, { 'm', 0 }, { 'd', 150 }, { 'u', 160 } },
            "Amdu" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the moves alternate between x 171 and 172, so each one differs from the last and
        // from the resting place at 170. Two moves can then come out as one only by merging, not
        // because the pointer stood still.
        int moves = 0;
        for (const Step& s : c.arrival) {
            if (s.what == 'd' || s.what == 'u')
                MouseButton(VK_LBUTTON, s.what == 'd', s.serverTime);
            else if (s.what == 'm')
                MouseMove(171 + moves++ % 2, 160, s.serverTime);
            else
                user::test::Key(s.what, true, s.serverTime);
        }
        rec.Clear();
        Pump();
        // Turns the log back into the letters of the table. The virtual key code of a letter is
        // its capital in ASCII, so wParam can be appended as it is; key releases and characters
        // are left out.
        std::string read;
        for (const Logged& l : rec.log)
            if (l.message == WM_LBUTTONDOWN || l.message == WM_LBUTTONUP)
                read += l.message == WM_LBUTTONDOWN ? 'd' : 'u';
            else if (l.message == WM_MOUSEMOVE)
                read += 'm';
            else if (l.message == WM_KEYDOWN)
                read += static_cast<char>(l.wParam);
        EXPECT_EQ(read, c.read);
        // Undoes what the case left held: its keys, and the button if a press was read without a
        // release, as in "mdA". The pointer goes back to 170 and all of it is pumped, so the next
        // case starts with an empty queue and nothing down.
        for (const Step& s : c.arrival)
            if (s.what == 'A' || s.what == 'B')
                user::test::Key(s.what, false);
        if (c.read.find('d') != std::string::npos && c.read.find('u') == std::string::npos)
            MouseButton(VK_LBUTTON, false);
        MouseMove(170, 160);
        Pump();
        AdvanceClock(1000); // no double click from one case to the next
    }
}

TEST_F(Input, HoverAfterTheHoverTimeAndLeaveOnce)
{
    MouseMove(120, 120);
    Pump();
    TRACKMOUSEEVENT tme { sizeof tme, TME_HOVER | TME_LEAVE, top, 400 };
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // One millisecond short of the 400 asked for, so nothing may come yet; the single millisecond
    // added later completes the time.
    AdvanceClock(399);
    rec.Clear();
    Pump();
    EXPECT_TRUE(rec.Of(WM_MOUSEHOVER).empty());
    AdvanceClock(1);
    Pump();
    auto hover = rec.Of(WM_MOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(hover[0].lParam), 20);
    EXPECT_EQ(GET_Y_LPARAM(hover[0].lParam), 20);
    AdvanceClock(5000);
    Pump();
    EXPECT_EQ(rec.Of(WM_MOUSEHOVER).size(), 1u); // one-shot

    // The hover request was used up when it fired, so the query reports only the leave request as
    // still pending.
    TRACKMOUSEEVENT query { sizeof query, TME_QUERY, nullptr, 0 };
    TrackMouseEvent(&query);
    EXPECT_EQ(query.hwndTrack, top);
    EXPECT_EQ(query.dwFlags, TME_LEAVE);

    // Entering the child already counts as leaving the popup. The second move goes out of both,
    // but the request is spent by then, so one WM_MOUSELEAVE is expected and not two.
    MouseMove(160, 160); // into the child: the parent is left
    MouseMove(500, 500);
    rec.Clear();
    Pump();
    auto leave = rec.Of(WM_MOUSELEAVE);
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0].hwnd, top);
}

TEST_F(Input, HoverRestartsWhenTheMouseWanders)
{
    MouseMove(120, 120);
    TRACKMOUSEEVENT tme { sizeof tme, TME_HOVER, top, 100 };
    TrackMouseEvent(&tme);
    AdvanceClock(80);
    // Restarts the wait at 80 ms. At 160 ms only 80 have passed since this move, and the hover is
    // due at 180. The move is not read until 160, so the wait has to count from when the move came
    // in, not from when it was read.
    MouseMove(130, 120); // farther than the hover rectangle
    AdvanceClock(80);
    Pump();
    EXPECT_TRUE(rec.Of(WM_MOUSEHOVER).empty());
    AdvanceClock(20);
    Pump();
    EXPECT_EQ(rec.Of(WM_MOUSEHOVER).size(), 1u);
}

TEST_F(Input, TrackingLeaveOutsideTheWindowPostsAtOnce)
{
    // The pointer is already outside the popup when tracking is asked for, so no later move could
    // bring the message; the request itself has to post it.
    MouseMove(600, 600);
    TRACKMOUSEEVENT tme { sizeof tme, TME_LEAVE, top, 0 };
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Pump();
    EXPECT_EQ(rec.Of(WM_MOUSELEAVE).size(), 1u);
}

TEST_F(Input, KeysMakeCharactersAndKeyState)
{
    SetFocus(child);
    Pump();
    rec.Clear();
    struct Case {
        std::vector<int> held;
        int vk;
        // The character expected from vk with the held keys down. Control with a letter gives the
        // letter's code less 0x40, so C (0x43) becomes 3.
        WCHAR ch;
    };
    const Case cases[] = {
        { {}, 'A', u'a' },
        { { VK_SHIFT }, 'A', u'A' },
        { { VK_SHIFT }, '1', u'!' },
        { {}, VK_RETURN, u'\r' },
        { { VK_CONTROL }, 'C', 3 },
        { {}, VK_OEM_MINUS, u'-' },
    };
    for (const auto& c : cases) {
        // The modifiers are pressed and released again before anything is read. Shift with A can
        // still give a capital only if the key state used for translation advances message by
        // message, not if it is taken from the state at the time of the Pump.
        for (int k : c.held)
            user::test::Key(k, true);
        user::test::Key(c.vk, true);
        user::test::Key(c.vk, false);
        for (int k : c.held)
            user::test::Key(k, false);
        rec.Clear();
        Pump();
        auto chars = rec.Of(WM_CHAR);
        ASSERT_EQ(chars.size(), 1u) << c.vk;
        EXPECT_EQ(chars[0].hwnd, child);
        EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(c.ch));
    }
    // The async state follows injection at once; the thread state follows the loop.
    user::test::Key(VK_SHIFT, true);
    // Both functions report a held key in the top bit of a SHORT, so down reads as negative and up
    // as zero or more.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    user::test::Key(VK_SHIFT, false);
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    user::test::Key(VK_MENU, true);
    user::test::Key('F', true);
    user::test::Key('F', false);
    user::test::Key(VK_MENU, false);
    rec.Clear();
    Pump();
    // One for Alt itself and one for F. While Alt is held, presses arrive as system keys, so no
    // plain WM_KEYDOWN may appear.
    EXPECT_EQ(rec.Of(WM_SYSKEYDOWN).size(), 2u);
    EXPECT_EQ(rec.Of(WM_SYSCHAR).size(), 1u);
    EXPECT_TRUE(rec.Of(WM_KEYDOWN).empty());
}

TEST_F(Input, ActivationAndFocusMessageOrder)
{
    HWND a = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 0, 0, 300, 300 });
    HWND b = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 400, 0, 700, 300 });
    HWND bChild = Child(b, { 0, 0, 10, 10 }, 3);
    SetActiveWindow(a);
    Pump();
    EXPECT_EQ(GetFocus(), a);
    rec.Clear();
    // The child's top-level window is not active, so setting the focus first activates b.
    // Activation gives the focus to b itself, and only then does it move on to bChild, which is
    // why b gains and loses it in the expected list. It all happens inside the call, without a
    // Pump.
    SetFocus(bChild);
    std::vector<std::pair<HWND, UINT>> got;
    for (auto& l : rec.log)
        if (l.message == WM_NCACTIVATE || l.message == WM_ACTIVATE || l.message == WM_SETFOCUS
            || l.message == WM_KILLFOCUS)
            got.emplace_back(l.hwnd, l.message);
    std::vector<std::pair<HWND, UINT>> expected {
        { a, WM_NCACTIVATE },
        { a, WM_ACTIVATE },
        { b, WM_NCACTIVATE },
        { b, WM_ACTIVATE },
        { a, WM_KILLFOCUS },
        { b, WM_SETFOCUS },
        { b, WM_KILLFOCUS },
        { bChild, WM_SETFOCUS },
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetForegroundWindow(), b);
    EXPECT_EQ(GetFocus(), bChild);
    // Entry 0 is a being deactivated and entry 1 is b being activated, whose lParam names the
    // window that was active before.
    EXPECT_EQ(LOWORD(rec.Of(WM_ACTIVATE)[0].wParam), WA_INACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(rec.Of(WM_ACTIVATE)[1].lParam), a);

    // Destroying the active window hands activation to the next one.
    DestroyWindow(b);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(Input, DisablingTheFocusWindowTakesFocusAway)
{
    SetFocus(child);
    EXPECT_EQ(GetFocus(), child);
    rec.Clear();
    // The return value tells whether the window was disabled before the call, so it is false here
    // and true when the child is enabled again.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(child));
    // The order matters: the window is told to cancel its modes and loses the focus before it
    // hears that its enabled state changed.
    EXPECT_EQ(rec.Messages(child), (std::vector<UINT> { WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE }));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    // A disabled window gets no mouse input: its parent does.
    EnableWindow(child, FALSE);
    MouseMove(160, 160);
    rec.Clear();
    Pump();
    ASSERT_EQ(Mouse().size(), 1u);
    EXPECT_EQ(Mouse()[0].hwnd, top);
}

TEST_F(Input, RightClickBringsAContextMenuRequestUpTheChain)
{
    // The request is made by default handling of the button release. On its way up to the parent,
    // wParam keeps naming the child that was clicked, and the position stays in screen
    // coordinates.
    MouseMove(160, 160);
    Click(VK_RBUTTON);
    Pump();
    auto cm = rec.Of(WM_CONTEXTMENU);
    ASSERT_EQ(cm.size(), 2u); // the child, then its parent through DefWindowProc
    EXPECT_EQ(cm[0].hwnd, child);
    EXPECT_EQ(cm[1].hwnd, top);
    EXPECT_EQ(reinterpret_cast<HWND>(cm[1].wParam), child);
    EXPECT_EQ(GET_X_LPARAM(cm[1].lParam), 160);
}

TEST_F(Input, NonClientClicksCarryTheHitCode)
{
    HWND framed = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 600, 100, 900, 400 });
    Pump();
    // Ten pixels below the window's top edge. Non-client messages carry screen coordinates, so x
    // is expected as 700 and not as 100 relative to the window, and wParam holds the hit code in
    // place of button flags.
    MouseMove(700, 110); // caption
    Click();
    rec.Clear();
    Pump();
    auto down = rec.Of(WM_NCLBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, framed);
    EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 700);
}

// The wheel goes to the window under the pointer (as Linux desktops and Windows 10 do), the
// focus only taking it where the pointer is over none of our windows; DefWindowProc hands it up.
TEST_F(Input, WheelGoesToTheWindowUnderThePointerAndUpToParents)
{
    HWND other = Child(top, { 120, 120, 180, 180 }, 2, WS_CHILD | WS_VISIBLE, u"Rec");
    struct Case {
        const char* name;
        POINT pointer;
        HWND focus;
        // The windows in the order they see the message: the one it is sent to, then the parent
        // that DefWindowProc passes it to. Right and bottom edges are exclusive, so 199 still hits
        // the child and 200 hits only the popup.
        std::vector<HWND> expected;
    };
    const Case cases[] = {
        { "over a child, the focus in another", { 170, 170 }, other, { child, top } },
        { "over the parent, the focus in a child", { 120, 120 }, child, { top } },
        { "over the last pixel of a child", { 199, 199 }, child, { child, top } },
        { "one pixel past the child", { 200, 200 }, child, { top } },
        { "over no window: the focus", { 900, 900 }, other, { other, top } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(c.focus);
        MouseMove(c.pointer.x, c.pointer.y);
        // Reads the move first, so that the log cleared next holds nothing but the wheel turn.
        Pump();
        rec.Clear();
        user::test::MouseWheel(-WHEEL_DELTA);
        Pump();
        auto wheel = rec.Of(WM_MOUSEWHEEL);
        ASSERT_EQ(wheel.size(), c.expected.size());
        for (size_t i = 0; i < wheel.size(); ++i)
            EXPECT_EQ(wheel[i].hwnd, c.expected[i]);
        EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), -WHEEL_DELTA);
        EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), c.pointer.x); // screen coordinates
    }
}

TEST_F(Input, CursorComesFromTheClassUnderThePointer)
{
    // Starts from no cursor, so that the arrow found afterwards must have been set by the move.
    SetCursor(nullptr);
    EXPECT_TRUE(SetCursorPos(170, 170));
    Pump();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
    auto sc = rec.Of(WM_SETCURSOR);
    ASSERT_FALSE(sc.empty());
    EXPECT_EQ(sc[0].hwnd, child);
    EXPECT_EQ(LOWORD(sc[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(sc[0].lParam), WM_MOUSEMOVE);
    // A parent that answers TRUE decides for its children.
    rec.handlers[WM_SETCURSOR] = [this](HWND h, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == top) {
            SetCursor(LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return std::nullopt;
    };
    // One pixel on from the last position, so that the pointer really moves and the cursor is
    // asked for again.
    SetCursorPos(171, 170);
    Pump();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
}

TEST_F(Input, CaretBookkeeping)
{
    EXPECT_TRUE(CreateCaret(child, nullptr, 2, 14));
    auto c = user::test::Caret();
    EXPECT_EQ(c.owner, child);
    // A new caret starts out hidden once, so a single ShowCaret makes it visible and a second one
    // has nothing to undo and fails.
    EXPECT_EQ(c.hideCount, 1);
    EXPECT_TRUE(ShowCaret(child));
    EXPECT_FALSE(ShowCaret(child)); // already shown
    EXPECT_TRUE(SetCaretPos(5, 6));
    POINT p;
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 5);
    // The y position 6 plus the height 14 given to CreateCaret.
    EXPECT_EQ(user::test::Caret().rect.bottom, 20);
    EXPECT_FALSE(HideCaret(top)); // not the owner
    // The caret goes with the window that owns it, so no owner may be left pointing at a destroyed
    // window.
    DestroyWindow(child);
    EXPECT_EQ(user::test::Caret().owner, nullptr);
}

} // namespace
