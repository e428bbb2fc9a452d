/*
 * Drives a tooltip control through its delays, relayed mouse moves, tracking mode and
 * notifications. The fixture makes an owner popup and a tip owned by it, and a WM_NOTIFY handler
 * in the shared recorder collects the tip's codes and supplies text on request. Tests register
 * tools with TTM_ADDTOOLW, move the pointer with Over, let time pass with Wait and then look at
 * visibility, position and the collected codes. The clock is manual, so delays are checked to the
 * millisecond.
 */
#include "UserFixture.h"
#include "commctrl.h"
#include "usertest_paint.h"

#include <string>
#include "winstring.h"

using namespace usertest;
namespace t = user::test;

namespace {

uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class Tooltip : public UserTest {
protected:
    HWND owner {};
    HWND tip {};
    std::vector<UINT> notes; // WM_NOTIFY codes the owner got from the tip
    void SetUp() override
    {
        UserTest::SetUp();
        owner = Top(WS_POPUP | WS_VISIBLE, { 100, 100, 500, 400 });
        // A tip without TTS_ALWAYSTIP shows only while the program is active, so the owner is
        // activated before any test hovers over a tool.
        SetActiveWindow(owner);
        Pump();
        // Installed after the base SetUp, which empties the handler map. Capturing `this` holds
        // because TearDown removes the handlers before the fixture object goes away.
        rec.handlers[WM_NOTIFY] = [this](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
            auto* h = reinterpret_cast<NMHDR*>(lp);
            // The member is still null while CreateWindowExW runs, so a notification sent during
            // the tip's creation would not be recorded.
            if (h->hwndFrom == tip)
                notes.push_back(h->code);
            if (h->code == TTN_GETDISPINFOW) {
                auto* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
                // The 80 counts characters, the full length of szText including the terminator.
                wcscpy_s(di->szText, 80, u"from callback");
            }
            return 0;
        };
        tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
        ASSERT_NE(tip, nullptr);
    }
    // Describes a tool of the owner window. The text is only pointed to, and lpszText is not
    // const, so callers keep their text in a writable local array.
    TTTOOLINFOW Info(UINT flags, UINT_PTR id, RECT r, LPWSTR text)
    {
        TTTOOLINFOW ti {};
        ti.cbSize = sizeof ti;
        ti.uFlags = flags;
        ti.hwnd = owner;
        ti.uId = id;
        ti.rect = r;
        ti.lpszText = text;
        return ti;
    }
    void Over(int x, int y) // owner client coordinates
    {
        // A plain popup has no frame, so the owner's client origin is its window origin. Over(20,
        // 20) puts the pointer at screen (120, 120).
        t::MouseMove(100 + x, 100 + y);
        Pump();
    }
    void Wait(DWORD ms)
    {
        // The clock has to move first, because the timers that come due are delivered by the pump.
        t::AdvanceClock(ms);
        Pump();
    }
};

TEST_F(Tooltip, ShowsAfterTheInitialDelayAndPopsAfterAutoPop)
{
    WCHAR text[] = u"Rotate";
    auto ti = Info(TTF_SUBCLASS, 1, { 10, 10, 60, 40 }, text);
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 2000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 300);
    Over(20, 20);
    // The delay is tested on both sides of its edge: still hidden at 299 ms, visible at 300. The
    // auto-pop time, counted from the showing, is tested the same way at 1999 and 2000.
    Wait(299);
    EXPECT_FALSE(IsWindowVisible(tip));
    Wait(1);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(notes, std::vector<UINT> { TTN_SHOW });
    RECT r {};
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.left, 120); // at the pointer, below it
    EXPECT_GT(r.top, 120);
    Wait(1999);
    EXPECT_TRUE(IsWindowVisible(tip));
    Wait(1);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(notes, (std::vector<UINT> { TTN_SHOW, TTN_POP }));
}

TEST_F(Tooltip, LeavingTheToolOrClickingHidesAndOtherToolsReshowQuickly)
{
    WCHAR a[] = u"A", b[] = u"B";
    auto ta = Info(TTF_SUBCLASS, 1, { 10, 10, 60, 40 }, a);
    auto tb = Info(TTF_SUBCLASS, 2, { 70, 10, 120, 40 }, b);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ta));
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tb));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 500); // reshow 100
    Over(20, 20);
    Wait(500);
    EXPECT_TRUE(IsWindowVisible(tip));
    // Going straight from one tool to the other hides the tip at once, and the second tool then
    // needs only the 100 ms reshow time instead of the initial 500.
    Over(80, 20);
    EXPECT_FALSE(IsWindowVisible(tip));
    Wait(100);
    EXPECT_TRUE(IsWindowVisible(tip));
    // The id starts as 0, so the 2 checked below must have been written by the tip.
    TTTOOLINFOW cur = Info(0, 0, {}, nullptr);
    ASSERT_TRUE(SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&cur)));
    EXPECT_EQ(cur.uId, 2u);
    t::Click();
    Pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    Over(200, 200); // off every tool
    // After the click and a stay on empty ground the short reshow time no longer applies. The tip
    // is still hidden at 499 ms and appears at 500.
    Over(20, 20);
    Wait(499);
    EXPECT_FALSE(IsWindowVisible(tip));
    Wait(1);
    EXPECT_TRUE(IsWindowVisible(tip));
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(Tooltip, CallbackTextRelayAndUpdates)
{
    // LPSTR_TEXTCALLBACKW is a marker and not a string. It makes the tip ask its owner with
    // TTN_GETDISPINFOW, which the fixture's handler answers.
    auto ti = Info(0, 7, { 10, 10, 60, 40 }, LPSTR_TEXTCALLBACKW);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
    // Without TTF_SUBCLASS the owner relays its own mouse messages.
    MSG m { owner, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), 0, { 120, 120 } };
    // The pointer is put where the relayed message says it is: client (20, 20) is screen (120,
    // 120).
    t::MouseMove(120, 120);
    SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    Wait(100);
    ASSERT_TRUE(IsWindowVisible(tip));
    // The text is fetched before the tip is shown, and just once.
    EXPECT_EQ(notes, (std::vector<UINT> { TTN_GETDISPINFOW, TTN_SHOW }));
    RECT first {};
    GetWindowRect(tip, &first);

    WCHAR longer[] = u"a much longer text than before";
    ti.lpszText = longer;
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
    RECT second {};
    GetWindowRect(tip, &second);
    // The callback text has 13 characters and the new one 30, so the window must have grown. It
    // does so within the message, without a pump.
    EXPECT_GT(second.right - second.left, first.right - first.left);
    WCHAR buf[64] {};
    // The same structure now carries the receiving buffer, and the 64 is its size in characters.
    // The answer, 30, leaves out the terminator.
    ti.lpszText = buf;
    EXPECT_EQ(SendMessageW(tip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&ti)), 30);
    EXPECT_EQ(std::u16string(buf), longer);

    // A narrow maximum width wraps the text onto more lines.
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 60), -1);
    SendMessageW(tip, TTM_UPDATE, 0, 0);
    RECT wrapped {};
    GetWindowRect(tip, &wrapped);
    // The limit of 60 is for the text, and the window may be up to 10 pixels wider for what
    // surrounds it.
    EXPECT_LE(wrapped.right - wrapped.left, 60 + 10);
    EXPECT_GT(wrapped.bottom - wrapped.top, second.bottom - second.top);

    // Moving the tool's rectangle away: the pointer is no longer on it.
    ti.rect = { 300, 200, 350, 250 };
    SendMessageW(tip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    TTHITTESTINFOW hit {};
    hit.hwnd = owner;
    // The point is in client coordinates of hit.hwnd. (20, 20) was inside the old rectangle, and
    // (310, 210) is inside the new one.
    hit.pt = { 20, 20 };
    hit.ti.cbSize = sizeof hit.ti;
    EXPECT_FALSE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
    hit.pt = { 310, 210 };
    EXPECT_TRUE(SendMessageW(tip, TTM_HITTESTW, 0, reinterpret_cast<LPARAM>(&hit)));
    // The tool is found by its window and id, so it does not matter that the text pointer in `ti`
    // has changed since it was added.
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(Tooltip, TrackingTipStandsWhereItIsPutInItsColours)
{
    WCHAR text[] = u"tracked";
    // As a tracking tooltip is set up: the owner is the tool's window and its id, no rectangle.
    TTTOOLINFOW ti = Info(TTF_ABSOLUTE | TTF_CENTERTIP, reinterpret_cast<UINT_PTR>(owner), {}, text);
    // This smaller size leaves out the structure's last, reserved member, and the tip has to
    // accept it as well as the full size.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessageW(tip, TTM_SETTIPBKCOLOR, RGB(0, 0, 255), 0);
    SendMessageW(tip, TTM_SETTIPTEXTCOLOR, RGB(255, 255, 255), 0);
    // Screen coordinates, x in the low word and y in the high one. They are set before the
    // activation so that the tip first appears at this place.
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 200));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_TRUE(IsWindowVisible(tip));
    RECT r {};
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ((r.left + r.right) / 2, 300); // centred on the point
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(400, 250));
    GetWindowRect(tip, &r);
    EXPECT_EQ(r.top, 250);
    Wait(60000); // no auto-pop for a tracking tip
    EXPECT_TRUE(IsWindowVisible(tip));
    t::PaintPending();
    // Pixel (2, 2) lies inside the one-pixel frame and (0, 0) on it, so the two checks tell the
    // background colour from the text colour.
    EXPECT_EQ(t::ShownPixel(tip, 2, 2), Argb(RGB(0, 0, 255)));
    EXPECT_EQ(t::ShownPixel(tip, 0, 0), Argb(RGB(255, 255, 255))); // framed in the text colour
    EXPECT_FALSE(GetWindowLongPtrW(tip, GWL_STYLE) & WS_CAPTION);
    SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(Tooltip, InactiveProgramShowsTipsOnlyWithAlwaysTip)
{
    WCHAR text[] = u"tip";
    auto ti = Info(TTF_SUBCLASS, 1, { 10, 10, 60, 40 }, text);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    t::ResetInputState(); // nothing of ours is active
    ASSERT_EQ(GetActiveWindow(), nullptr);
    Over(20, 20);
    // No delay was set in this test, so the initial one is the double-click time. This wait is
    // just long enough for a tip to appear if it were allowed to.
    Wait(GetDoubleClickTime());
    EXPECT_FALSE(IsWindowVisible(tip));
    SetWindowLongPtrW(tip, GWL_STYLE, GetWindowLongPtrW(tip, GWL_STYLE) | TTS_ALWAYSTIP);
    Over(200, 200);
    // Leaving the tool and coming back starts a new hover, which is judged with the style just
    // added.
    Over(21, 21);
    Wait(GetDoubleClickTime());
    EXPECT_TRUE(IsWindowVisible(tip));
}

TEST_F(Tooltip, ToolByWindowHandle)
{
    HWND button = CreateWindowExW(0, u"Button", u"b", WS_CHILD | WS_VISIBLE, 200, 100, 80, 30, owner,
        reinterpret_cast<HMENU>(5), nullptr, nullptr);
    WCHAR text[] = u"button tip";
    // With TTF_IDISHWND the id is a window handle and the tool's area is that window, so the
    // rectangle stays empty. Client (210, 110) is inside the button, which starts at (200, 100).
    TTTOOLINFOW ti = Info(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(button), {}, text);
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    Over(210, 110);
    Wait(GetDoubleClickTime());
    EXPECT_TRUE(IsWindowVisible(tip));
    // The pointer leaves for the desktop without another move to the tool window.
    t::MouseMove(900, 900);
    // The pointer is now outside the owner, which ends at (500, 400), so the tip has to notice
    // this by itself as time passes.
    Wait(200);
    EXPECT_FALSE(IsWindowVisible(tip));
    DestroyWindow(button); // unsubclasses cleanly
}

} // namespace

namespace {

// The automatic delay sets all three: shown after it, gone after ten times it, reshown after a
// fifth of it; a negative one counts as none (the double-click time, 500 ms, stands in).
TEST_F(Tooltip, AutomaticDelaySetsAllThreeTimes)
{
    struct Case {
        int automatic;
        int initial;
        int autopop;
        int reshow;
    };
    // The last case follows one that leaves 5, 50 and 1 behind, so -1 must really restore the
    // defaults and not just leave the times alone.
    const Case cases[] = {
        { 500, 500, 5000, 100 },
        { 1000, 1000, 10000, 200 },
        { 5, 5, 50, 1 },
        { -1, 500, 5000, 100 },
    };
    for (const auto& c : cases) {
        // MAKELPARAM keeps 16 bits, so -1 travels as 0xFFFF and counts as negative only when the
        // low word is read as a signed short.
        SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(c.automatic, 0));
        EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), c.initial) << c.automatic;
        EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), c.autopop) << c.automatic;
        EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), c.reshow) << c.automatic;
    }
}

// The notification codes are the platform's numbers (a parent built elsewhere compares them).
TEST(TooltipCodes, NotificationCodesAreThePlatformsNumbers)
{
    // The codes are unsigned, so -520 appears as 0x100000000 - 520 = 0xFFFFFDF8. The others count
    // down from it: show is 1 below, pop 2, link click 3 and the text request 10.
    EXPECT_EQ(TTN_FIRST, 0xFFFFFDF8u); // -520
    EXPECT_EQ(TTN_SHOW, 0xFFFFFDF7u);
    EXPECT_EQ(TTN_POP, 0xFFFFFDF6u);
    EXPECT_EQ(TTN_LINKCLICK, 0xFFFFFDF5u);
    EXPECT_EQ(TTN_GETDISPINFOW, 0xFFFFFDEEu); // -530
}

} // namespace
