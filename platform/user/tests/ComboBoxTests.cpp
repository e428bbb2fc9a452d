/*
 * Drives the system ComboBox class through window messages and simulated mouse and keyboard input,
 * then checks its state, its notifications and its painted pixels. The fixture gives every test a
 * fresh parent popup; combo boxes are created as its children, so their WM_COMMAND, owner-draw and
 * colour messages reach the recorder rec. Tests clear rec just before the input they examine,
 * since Codes returns everything recorded since then. Input is injected first and takes effect
 * when Pump runs, so checks on state follow a pump.
 */
#include "UserFixture.h"
#include "usertest_paint.h"

#include <string>

using namespace usertest;
namespace t = user::test;

namespace {

// Converts a COLORREF, which holds red in its lowest byte, to the opaque ARGB layout of surface
// pixels, with red in the third byte. RGB(255, 255, 0) is 0x0000FFFF as a COLORREF and becomes
// 0xFFFFFF00.
uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class ComboBox : public UserTest {
protected:
    HWND parent {};
    void SetUp() override
    {
        UserTest::SetUp();
        parent = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        Pump();
    }
    // The default rectangle asks for 150 by 200 pixels; for a drop-down the height covers the
    // opened list, not the field. A child window passes its id in the menu argument, and the id
    // comes back in the low word of WM_COMMAND.
    HWND Make(DWORD style, RECT r = { 10, 10, 160, 210 }, int id = 6)
    {
        return CreateWindowExW(0, u"ComboBox", u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    void Add(HWND cb, std::initializer_list<const char16_t*> items)
    {
        for (auto* i : items)
            SendMessageW(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(i));
    }
    // Filters by the control handle in lParam, so commands from other controls are left out, and
    // keeps the order of arrival. The notification code is the high word of wParam.
    std::vector<WORD> Codes(HWND ctl)
    {
        std::vector<WORD> out;
        for (auto& l : rec.Of(WM_COMMAND))
            if (reinterpret_cast<HWND>(l.lParam) == ctl)
                out.push_back(HIWORD(l.wParam));
        return out;
    }
    HWND List(HWND cb)
    {
        // The size member must be filled in before the call. A failure is only noted, because an
        // ASSERT cannot be used in a function that returns a value; the handle is then still null.
        COMBOBOXINFO info { sizeof info, {}, {}, 0, nullptr, nullptr, nullptr };
        EXPECT_TRUE(GetComboBoxInfo(cb, &info));
        return info.hwndList;
    }
    void ClickScreen(POINT pt)
    {
        // Moves the test clock on first, so that two clicks on the same spot are not joined into a
        // double click.
        t::AdvanceClock(1000);
        t::MouseMove(pt.x, pt.y);
        t::Click();
        Pump();
    }
    void ClickClient(HWND h, int x, int y)
    {
        POINT pt { x, y };
        ClientToScreen(h, &pt);
        ClickScreen(pt);
    }
    // The item rectangle is in the list's client coordinates, so the click goes through the list
    // and not the combo box. The list must be open, otherwise the click lands on whatever is
    // visible at that point.
    void ClickListItem(HWND cb, int index)
    {
        HWND list = List(cb);
        RECT r {};
        SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        ClickClient(list, r.left + 5, (r.top + r.bottom) / 2);
    }
};

TEST_F(ComboBox, ItemMessagesGoToItsList)
{
    HWND cb = Make(CBS_DROPDOWNLIST | CBS_SORT);
    // CBS_SORT orders the entries on insertion, so the indexes below refer to A, B, C and not to
    // the order given here.
    Add(cb, { u"B", u"A", u"C" });
    EXPECT_EQ(SendMessageW(cb, CB_GETCOUNT, 0, 0), 3);
    WCHAR buf[16] {};
    EXPECT_EQ(SendMessageW(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 1);
    EXPECT_EQ(std::u16string(buf), u"A");
    EXPECT_EQ(SendMessageW(cb, CB_GETLBTEXTLEN, 2, 0), 1);
    // Starting after index -1 searches from the top. The search ignores case, so the lower-case c
    // finds C at index 2.
    EXPECT_EQ(SendMessageW(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"c")), 2);
    EXPECT_EQ(SendMessageW(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"z")), CB_ERR);
    // Inserting by index bypasses the sorting. The list is now Z, A, B, C, which is why selecting
    // index 2 further down shows B.
    EXPECT_EQ(SendMessageW(cb, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"Z")), 0);
    EXPECT_EQ(SendMessageW(cb, CB_SETITEMDATA, 1, 5), TRUE);
    EXPECT_EQ(SendMessageW(cb, CB_GETITEMDATA, 1, 0), 5);
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(cb, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(GetWindowTextLengthW(cb), 1);
    GetWindowTextW(cb, buf, 16);
    EXPECT_EQ(std::u16string(buf), u"B");
    // Clearing the selection returns CB_ERR even though it succeeds, so the next line reads the
    // selection back.
    EXPECT_EQ(SendMessageW(cb, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    // The result is the number of entries left: four before the call, three after it.
    EXPECT_EQ(SendMessageW(cb, CB_DELETESTRING, 0, 0), 3);
    SendMessageW(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(cb, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboBox, KeepsTheFieldHeightAndDropsAListBelow)
{
    HWND cb = Make(CBS_DROPDOWNLIST | WS_VSCROLL | WS_HSCROLL);
    RECT client {};
    GetClientRect(cb, &client);
    EXPECT_EQ(client.right, 150); // the bar styles go to the list, not the field
    Add(cb, { u"one", u"two", u"three" });
    RECT wr {};
    GetWindowRect(cb, &wr);
    // Index -1 asks for the height of the field; an index from 0 up asks for the height of a list
    // entry.
    int field = static_cast<int>(SendMessageW(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    EXPECT_EQ(wr.bottom - wr.top, field + 6);
    HWND list = List(cb);
    WCHAR cls[32] {};
    GetClassNameW(list, cls, 32);
    EXPECT_EQ(std::u16string(cls), u"ComboLBox");
    EXPECT_FALSE(IsWindowVisible(list));

    SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(IsWindowVisible(list));
    RECT lr {};
    GetWindowRect(list, &lr);
    EXPECT_EQ(lr.top, wr.bottom);
    EXPECT_EQ(lr.left, wr.left);
    EXPECT_EQ(lr.right - lr.left, wr.right - wr.left);
    int itemH = static_cast<int>(SendMessageW(cb, CB_GETITEMHEIGHT, 0, 0));
    // The opened list shrinks to its three entries plus 2 pixels instead of filling the 200 pixels
    // requested at creation.
    EXPECT_EQ(lr.bottom - lr.top, 3 * itemH + 2);
    SendMessageW(cb, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(list));
}

TEST_F(ComboBox, PickingFromTheListNotifiesInWindowsOrder)
{
    HWND cb = Make(CBS_DROPDOWNLIST, { 10, 10, 160, 210 }, 6);
    Add(cb, { u"one", u"two", u"three" });
    SendMessageW(cb, CB_SETCURSEL, 0, 0);
    // Drops what was recorded during the setup, so that the sequence below begins with the click.
    rec.Clear();
    ClickClient(cb, 20, 5);
    EXPECT_TRUE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    ClickListItem(cb, 2);
    EXPECT_FALSE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    // The click that opens the list also brings the focus, hence CBN_SETFOCUS first. CBN_SELCHANGE
    // comes last, after the list has closed.
    EXPECT_EQ(Codes(cb), (std::vector<WORD> { CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE }));
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 2);
    auto cmds = rec.Of(WM_COMMAND);
    EXPECT_EQ(LOWORD(cmds[0].wParam), 6);

    // The same entry again: no selection change.
    rec.Clear();
    // The combo box still has the focus from the first round, so no CBN_SETFOCUS is expected this
    // time.
    ClickClient(cb, 20, 5);
    ClickListItem(cb, 2);
    EXPECT_EQ(Codes(cb), (std::vector<WORD> { CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP }));

    // A click away from the list cancels and keeps the selection.
    rec.Clear();
    ClickClient(cb, 20, 5);
    HWND list = List(cb);
    RECT r {};
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    POINT hover { r.left + 5, r.top + 2 };
    ClientToScreen(list, &hover);
    t::MouseMove(hover.x, hover.y); // the list follows the pointer...
    Pump();
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
    // The point is inside the parent but right of the list, which spans x from 10 to 160.
    ClickScreen({ 350, 280 }); // ...but the choice is dropped
    EXPECT_FALSE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(Codes(cb), (std::vector<WORD> { CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP }));
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 2);
    // Once the list is closed nothing may hold the mouse capture, or later clicks would go to the
    // wrong window.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBox, KeysChangeTheSelectionAndOpenTheList)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    Add(cb, { u"one", u"two", u"three" });
    SetFocus(cb);
    rec.Clear();
    // Nothing is selected yet, so the first Down selects entry 0 and not entry 1.
    t::Key(VK_DOWN, true);
    t::Key(VK_DOWN, false);
    Pump();
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Codes(cb), std::vector<WORD> { CBN_SELCHANGE });

    rec.Clear();
    t::Key(VK_F4, true);
    t::Key(VK_F4, false);
    Pump();
    EXPECT_TRUE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    t::Key(VK_DOWN, true); // moves inside the open list, no notification yet
    t::Key(VK_ESCAPE, true);
    Pump();
    EXPECT_FALSE(SendMessageW(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(Codes(cb), (std::vector<WORD> { CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP }));

    rec.Clear();
    // The cancelled round left entry 0 selected, so Down moves to entry 1 and Enter accepts it.
    t::Key(VK_F4, true);
    t::Key(VK_DOWN, true);
    t::Key(VK_RETURN, true);
    Pump();
    EXPECT_EQ(SendMessageW(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Codes(cb), (std::vector<WORD> { CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE }));
}

TEST_F(ComboBox, OwnerDrawFieldAndItems)
{
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    // The handlers must be in place before the combo box exists, because WM_MEASUREITEM is sent
    // while it is being created. Item id -1 stands for the field, which gets 30 pixels; list
    // entries get 18.
    rec.handlers[WM_MEASUREITEM] = [&](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        m->itemHeight = m->itemID == static_cast<UINT>(-1) ? 30 : 18;
        measured.push_back(*m);
        return TRUE;
    };
    rec.handlers[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        // Stores a copy, since the structure behind lParam is only valid while the message is
        // handled.
        drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
    };
    HWND cb = Make(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, { 10, 10, 160, 210 }, 8);
    ASSERT_EQ(measured.size(), 2u);
    for (auto& m : measured)
        EXPECT_EQ(m.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(SendMessageW(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 30);
    EXPECT_EQ(SendMessageW(cb, CB_GETITEMHEIGHT, 0, 0), 18);
    // Without CBS_HASSTRINGS the parameter is not read as a string but kept as the item data, so
    // 42 comes back in the draw request.
    SendMessageW(cb, CB_ADDSTRING, 0, 42);
    SendMessageW(cb, CB_SETCURSEL, 0, 0);
    drawn.clear();
    Pump();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().CtlType, ODT_COMBOBOX);
    EXPECT_EQ(drawn.back().itemID, 0u);
    EXPECT_EQ(drawn.back().itemData, 42u);
    EXPECT_TRUE(drawn.back().itemState & ODS_COMBOBOXEDIT);
    drawn.clear();
    SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    int listItems = 0;
    for (auto& d : drawn) {
        EXPECT_EQ(d.hwndItem, cb);
        EXPECT_EQ(d.CtlID, 8u);
        // The field may be drawn again when the list opens. Only requests without ODS_COMBOBOXEDIT
        // belong to the list, and these still name the combo box as their window.
        if (!(d.itemState & ODS_COMBOBOXEDIT)) {
            ++listItems;
            EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, 18);
        }
    }
    EXPECT_EQ(listItems, 1);
}

TEST_F(ComboBox, ListColourComesFromTheParent)
{
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    rec.handlers[WM_CTLCOLORLISTBOX]
        = [&](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> { return reinterpret_cast<LRESULT>(yellow); };
    HWND cb = Make(CBS_DROPDOWNLIST);
    Add(cb, { u"one" });
    SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();
    HWND list = List(cb);
    RECT c {};
    GetClientRect(list, &c);
    // Samples the lower right corner, clear of the short text, so the pixel shows the parent's
    // brush.
    EXPECT_EQ(t::SurfacePixel(list, c.right - 3, c.bottom - 2), 0xFFFFFF00u);
    SendMessageW(cb, CB_SHOWDROPDOWN, FALSE, 0);
    // The field of a focused drop-down list shows the selection highlighted.
    SendMessageW(cb, CB_SETCURSEL, 0, 0);
    SetFocus(cb);
    Pump();
    COMBOBOXINFO info { sizeof info, {}, {}, 0, nullptr, nullptr, nullptr };
    GetComboBoxInfo(cb, &info);
    EXPECT_EQ(info.hwndItem, cb);
    EXPECT_EQ(t::SurfacePixel(cb, info.rcItem.right - 3, info.rcItem.top + 3), Argb(GetSysColor(COLOR_HIGHLIGHT)));
    // The window goes before the brush, because the handler hands out that brush whenever the list
    // is painted.
    DestroyWindow(cb);
    DeleteObject(yellow);
}

TEST_F(ComboBox, DropDownHasAnEditField)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(nullptr, u"Edit", &wc))
        GTEST_SKIP() << "no Edit class in this build";
    HWND cb = Make(CBS_DROPDOWN);
    Add(cb, { u"alpha", u"beta" });
    COMBOBOXINFO info { sizeof info, {}, {}, 0, nullptr, nullptr, nullptr };
    ASSERT_TRUE(GetComboBoxInfo(cb, &info));
    // Unlike the drop-down list, this style has a separate edit child, and the focus given to the
    // combo box is passed on to it.
    ASSERT_NE(info.hwndItem, cb);
    EXPECT_EQ(GetParent(info.hwndItem), cb);
    SendMessageW(cb, CB_SETCURSEL, 1, 0);
    WCHAR buf[16] {};
    GetWindowTextW(info.hwndItem, buf, 16);
    EXPECT_EQ(std::u16string(buf), u"beta");
    rec.Clear();
    SetFocus(cb);
    EXPECT_EQ(GetFocus(), info.hwndItem);
    t::TypeChar(u'x');
    Pump();
    auto codes = Codes(cb);
    // Only the presence of CBN_EDITCHANGE is required, not its position, while CBN_SETFOCUS must
    // come first.
    EXPECT_NE(std::find(codes.begin(), codes.end(), CBN_EDITCHANGE), codes.end());
    EXPECT_EQ(codes.front(), CBN_SETFOCUS);
}

} // namespace
