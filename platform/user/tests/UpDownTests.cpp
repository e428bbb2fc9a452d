/*
 * Exercises an up-down control and the buddy window that displays its value. The fixture creates
 * the parent and the buddy first, and each test then makes the control with the styles it needs.
 * Clicks go through ClickArrow; the parent's WM_NOTIFY handler keeps each proposed step in
 * `deltas` and answers with `veto`. Results are read from the control's position and, when it sets
 * the buddy's text, from that text.
 */
#include "UserFixture.h"
#include "commctrl.h"

#include <string>

using namespace usertest;
namespace t = user::test;

namespace {

class UpDown : public UserTest {
protected:
    HWND parent {};
    HWND buddy {};
    std::vector<NMUPDOWN> deltas;
    // The answer to each WM_NOTIFY. Anything but 0 makes the control drop the step it proposed.
    LRESULT veto { 0 };
    void SetUp() override
    {
        UserTest::SetUp();
        parent = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        // Any window with text serves as the buddy.
        buddy = Child(parent, { 10, 10, 110, 30 }, 1121);
        rec.handlers[WM_NOTIFY] = [this](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
            // Notification structures begin with an NMHDR, so the code can be read through this
            // pointer first. The rest is used only once the code says it is an NMUPDOWN.
            auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
            if (nm->hdr.code == UDN_DELTAPOS)
                deltas.push_back(*nm);
            return veto;
        };
    }
    HWND Make(DWORD style)
    {
        return CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE | style, 0, 0, 15, 20, parent,
            reinterpret_cast<HMENU>(1122), nullptr, nullptr);
    }
    std::u16string BuddyText()
    {
        WCHAR buf[32] {};
        GetWindowTextW(buddy, buf, 32);
        return buf;
    }
    void ClickArrow(HWND ud, bool up)
    {
        RECT r {};
        GetWindowRect(ud, &r);
        // A second passes before each click so that two calls in a row do not make a double click.
        t::AdvanceClock(1000);
        t::MouseMove(r.left + 5, up ? r.top + 3 : r.bottom - 3);
        t::Click();
        Pump();
    }
};

TEST_F(UpDown, AutoBuddyAlignsAndShowsTheNumber)
{
    // UDS_AUTOBUDDY picks the window before it in z-order, here the child made in SetUp.
    HWND ud = Make(UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(ud, UDM_GETBUDDY, 0, 0)), buddy);
    RECT b {}, u {};
    GetWindowRect(buddy, &b);
    GetWindowRect(ud, &u);
    // The control takes its room from the buddy, which used to reach from 10 to 110: the buddy
    // shrinks and the control ends at 110.
    EXPECT_EQ(u.left, b.right);
    EXPECT_EQ(u.right, 110);
    EXPECT_EQ(u.bottom - u.top, 20);
    EXPECT_EQ(BuddyText(), u"0");

    SendMessageW(ud, UDM_SETRANGE32, 0, 100);
    SendMessageW(ud, UDM_SETPOS32, 0, 99);
    EXPECT_EQ(BuddyText(), u"99");
    rec.Clear();
    ClickArrow(ud, true);
    ClickArrow(ud, true); // stops at the top
    EXPECT_EQ(BuddyText(), u"100");
    // The click at the limit is announced as well, though the position stays at 100. iPos is the
    // position before the step, and iDelta the proposed change.
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0].iPos, 99);
    EXPECT_EQ(deltas[0].iDelta, 1);
    std::vector<WORD> codes;
    for (auto& l : rec.Of(WM_VSCROLL))
        codes.push_back(LOWORD(l.wParam));
    EXPECT_EQ(codes, (std::vector<WORD> { SB_THUMBPOSITION, SB_ENDSCROLL, SB_THUMBPOSITION, SB_ENDSCROLL }));

    // The user typed into the buddy: the position follows it.
    SetWindowTextW(buddy, u"42");
    // Starts as TRUE so that the FALSE below must come from the control.
    BOOL bad = TRUE;
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&bad)), 42);
    EXPECT_FALSE(bad);
    SetWindowTextW(buddy, u"x");
    // The high word is the error flag, set because "x" is not a number.
    EXPECT_EQ(HIWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 1);

    // Arrow keys in the buddy step too.
    SetWindowTextW(buddy, u"42");
    SetFocus(buddy);
    t::Key(VK_DOWN, true);
    Pump();
    EXPECT_EQ(BuddyText(), u"41");
}

TEST_F(UpDown, DefaultRangeRunsDownwardAndVetoStopsTheStep)
{
    HWND ud = Make(UDS_SETBUDDYINT);
    SendMessageW(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    // The low word is the upper limit and the high word the lower one, so this is upper 0 and
    // lower 100.
    EXPECT_EQ(SendMessageW(ud, UDM_GETRANGE, 0, 0), MAKELRESULT(0, 100));
    SendMessageW(ud, UDM_SETPOS, 0, MAKELPARAM(50, 0));
    ClickArrow(ud, true);
    EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 49); // up goes toward the upper limit, 0
    veto = 1;
    ClickArrow(ud, true);
    EXPECT_EQ(LOWORD(SendMessageW(ud, UDM_GETPOS, 0, 0)), 49);
    veto = 0;

    // Upper limit 1000, lower limit 1, so the up arrow now counts up. The step from 999 also shows
    // the thousands separator.
    SendMessageW(ud, UDM_SETRANGE, 0, MAKELPARAM(1000, 1));
    SendMessageW(ud, UDM_SETPOS, 0, MAKELPARAM(999, 0));
    EXPECT_EQ(BuddyText(), u"999");
    ClickArrow(ud, true);
    EXPECT_EQ(BuddyText(), u"1,000");
}

TEST_F(UpDown, WrapAndHeldRepeat)
{
    HWND ud = Make(UDS_WRAP);
    SendMessageW(ud, UDM_SETRANGE32, 0, 3);
    SendMessageW(ud, UDM_SETPOS32, 0, 3);
    ClickArrow(ud, true);
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 0);
    RECT r {};
    GetWindowRect(ud, &r);
    t::AdvanceClock(1000);
    t::MouseMove(r.left + 5, r.top + 3);
    t::MouseButton(VK_LBUTTON, true);
    Pump();
    // Three steps lead from 0 to 3: one at the press, one after 250 ms and one 100 ms later.
    t::AdvanceClock(250);
    Pump();
    t::AdvanceClock(100);
    Pump();
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(SendMessageW(ud, UDM_GETPOS32, 0, 0), 3);
}

} // namespace
