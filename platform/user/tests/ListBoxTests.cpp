/*
 * Drives list box controls through LB_ messages and simulated mouse and keyboard input, then
 * checks the replies, the notifications the parent receives and the painted pixels. The fixture
 * gives each test one top-level parent, and helpers create lists under it, fill them and click
 * their rows. `rec`, which comes from the base fixture, logs messages and lets a test install
 * handlers that answer for the parent. Sent messages are checked straight away, while simulated
 * input and painting are followed by Pump before their results are read.
 */
#include "UserFixture.h"
#include "usertest_paint.h"

#include <string>

using namespace usertest;
namespace t = user::test;

namespace {

// COLORREF keeps red in the low byte, while the surface pixels compared here have alpha on top and
// blue lowest, so the channels are swapped and alpha is forced to opaque. RGB(1, 2, 3), stored as
// 0x00030201, becomes 0xFF010203.
uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class ListBox : public UserTest {
protected:
    HWND parent {};
    void SetUp() override
    {
        UserTest::SetUp();
        parent = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        Pump();
    }
    // `r` holds corners, not a size, so the default makes a list 150 wide and 100 high. For a
    // child window the menu argument carries the control id, hence the cast of `id`.
    HWND Make(DWORD style, RECT r = { 10, 10, 160, 110 }, int id = 4)
    {
        return CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    void Add(HWND lb, std::initializer_list<const char16_t*> items)
    {
        for (auto* i : items)
            SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(i));
    }
    // LB_GETTEXT takes no buffer size, so items read through here must stay under 64 characters
    // including the terminator.
    std::u16string Text(HWND lb, int i)
    {
        WCHAR buf[64] {};
        SendMessageW(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        return buf;
    }
    // Notifications from several lists reach the same log; lParam names the sending control and
    // the high word of wParam holds the code. The result keeps the order of arrival.
    std::vector<WORD> Codes(HWND ctl)
    {
        std::vector<WORD> out;
        for (auto& l : rec.Of(WM_COMMAND))
            if (reinterpret_cast<HWND>(l.lParam) == ctl)
                out.push_back(HIWORD(l.wParam));
        return out;
    }
    void ClickItem(HWND lb, int index, bool dbl = false)
    {
        RECT r {};
        SendMessageW(lb, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        POINT pt { r.left + 5, (r.top + r.bottom) / 2 };
        ClientToScreen(lb, &pt);
        // A single click first moves the clock on by a second so that it can't pair with an
        // earlier click. With `dbl` the clock stays put, so this click must directly follow
        // another on the same item to count as the second half of a double click.
        if (!dbl)
            t::AdvanceClock(1000);
        t::MouseMove(pt.x, pt.y);
        t::Click();
        Pump();
    }
};

TEST_F(ListBox, ItemsAreAddedSortedFoundAndRemoved)
{
    HWND lb = Make(LBS_SORT);
    // Sorting ignores case: "Apple" comes first although "fig" and "pear" are in lower case.
    Add(lb, { u"pear", u"Apple", u"fig" });
    EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Text(lb, 0), u"Apple");
    EXPECT_EQ(Text(lb, 1), u"fig");
    EXPECT_EQ(Text(lb, 2), u"pear");
    EXPECT_EQ(SendMessageW(lb, LB_GETTEXTLEN, 2, 0), 4);
    EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"kiwi")), 1); // insert never sorts
    EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x")), LB_ERR);
    // Index -1 appends even in a sorted list. The order is now Apple, kiwi, fig, pear, zz, which
    // the searches below rely on.
    EXPECT_EQ(SendMessageW(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"zz")), 4);

    struct Find {
        UINT message;
        int start;
        const char16_t* text;
        LRESULT want;
    };
    // The search begins after `start`, so -1 covers the list from the top. Starting at 3, "ap"
    // tries zz at 4 and then goes round to Apple at 0. Case is ignored, and the exact form refuses
    // the mere prefix "fi".
    const Find finds[] = {
        { LB_FINDSTRING, -1, u"P", 3 },
        { LB_FINDSTRING, 3, u"ap", 0 }, // wraps around
        { LB_FINDSTRINGEXACT, -1, u"FIG", 2 },
        { LB_FINDSTRINGEXACT, -1, u"fi", LB_ERR },
        { LB_FINDSTRING, -1, u"q", LB_ERR },
    };
    // Taking two characters for the failure label is valid even for "P" and "q", since the second
    // one is then the terminator.
    for (auto& f : finds)
        EXPECT_EQ(SendMessageW(lb, f.message, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)), f.want)
            << std::string(f.text, f.text + 2);

    EXPECT_EQ(SendMessageW(lb, LB_SETITEMDATA, 2, 77), TRUE);
    EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessageW(lb, LB_SETCURSEL, 3, 0), 3);
    // Deleting kiwi returns the remaining count, 4. Pear moves from 3 to 2 with the selection, and
    // fig moves from 2 to 1 with its data 77.
    EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 1, 0), 4);
    EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), 2); // the selection follows its item
    EXPECT_EQ(SendMessageW(lb, LB_GETITEMDATA, 1, 0), 77);
    // Index 2 is the selected item itself, so its removal leaves no selection instead of passing
    // it to a neighbour.
    EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(SendMessageW(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(lb, LB_DELETESTRING, 7, 0), LB_ERR);
    SendMessageW(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETTEXTLEN, 0, 0), LB_ERR);
}

TEST_F(ListBox, UserSelectionNotifiesWithLbsNotifyOnly)
{
    HWND quiet = Make(0, { 10, 10, 160, 110 }, 1);
    HWND notify = Make(LBS_NOTIFY, { 200, 10, 350, 110 }, 2);
    for (HWND lb : { quiet, notify })
        Add(lb, { u"a", u"b", u"c" });
    // Drops what was logged while the lists were created and filled, so the code sequences below
    // start empty.
    rec.Clear();
    SendMessageW(notify, LB_SETCURSEL, 0, 0); // programmatic: silent
    ClickItem(quiet, 1);
    ClickItem(notify, 1);
    // The item is already selected, so this click adds LBN_DBLCLK but no second LBN_SELCHANGE.
    ClickItem(notify, 1, true); // double click
    EXPECT_EQ(SendMessageW(quiet, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(notify, LB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Codes(quiet).empty());
    EXPECT_EQ(Codes(notify), (std::vector<WORD> { LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK }));

    rec.Clear();
    // The clicks left the focus on `notify` with item 1 selected. Down goes to 2, the next Down
    // stays there, Home goes to 0 and typing C jumps to "c" at 2: three changes from four key
    // actions.
    t::Key(VK_DOWN, true);
    t::Key(VK_DOWN, false);
    t::Key(VK_DOWN, true); // already at the end: nothing changes
    t::Key(VK_HOME, true);
    t::TypeChar(u'C');
    Pump();
    EXPECT_EQ(Codes(notify), (std::vector<WORD> { LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE }));
    EXPECT_EQ(SendMessageW(notify, LB_GETCURSEL, 0, 0), 2);
}

TEST_F(ListBox, ScrollsToKeepTheSelectionInView)
{
    HWND lb = Make(WS_VSCROLL | LBS_NOTIFY);
    for (int i = 0; i < 40; ++i) {
        std::u16string s = u"item " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    }
    int h = static_cast<int>(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    RECT c {};
    GetClientRect(lb, &c);
    // Counts whole rows only; a partly visible last row doesn't belong to the page.
    int page = c.bottom / h;
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 0, 0, 0, 0 };
    GetScrollInfo(lb, SB_VERT, &si);
    EXPECT_EQ(si.nMax, 39);
    EXPECT_EQ(static_cast<int>(si.nPage), page);

    // Selecting the last item scrolls just far enough to make it the bottom full row, so the top
    // becomes 40 - page.
    SendMessageW(lb, LB_SETCURSEL, 39, 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 40 - page);
    SendMessageW(lb, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 0);
    SendMessageW(lb, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 1);
    // A page step moves by page - 1 rows, so one row of the old view stays visible. From top index
    // 1 this lands on `page`.
    SendMessageW(lb, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 1 + page - 1);
    SendMessageW(lb, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 40 - page);
    GetScrollInfo(lb, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 40 - page);
    SendMessageW(lb, LB_SETTOPINDEX, 5, 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 5);
    RECT r {};
    // With item 5 on top, item 6 fills the second row, so its rectangle starts at `h` and a point
    // one pixel lower hits it.
    SendMessageW(lb, LB_GETITEMRECT, 6, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, h);
    EXPECT_EQ(SendMessageW(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, h + 1)), 6);
    // Wheel: three lines a notch.
    SendMessageW(lb, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 8);

    // The scroll bar works the list.
    SendMessageW(lb, LB_SETTOPINDEX, 0, 0);
    Pump();
    RECT wr {};
    GetWindowRect(lb, &wr);
    // Five pixels in from the bottom right corner lies the scroll bar's down arrow, so one click
    // moves the list by one line.
    t::MouseMove(wr.right - 5, wr.bottom - 5);
    t::AdvanceClock(1000);
    t::Click();
    Pump();
    EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 1);
}

TEST_F(ListBox, OwnerDrawMeasuresAndDrawsItems)
{
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<DELETEITEMSTRUCT> deleted;
    // The handlers must be in place before the lists are made, because a fixed-height list asks
    // for its item height while it is being created.
    rec.handlers[WM_MEASUREITEM] = [&](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // Heights grow with the index: 10, 15 and 20 for items 0, 1 and 2. The fixed list asks
        // once, for item 0, and uses 10 for its rows.
        m->itemHeight = 10 + m->itemID * 5;
        measured.push_back(*m);
        return TRUE;
    };
    rec.handlers[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        drawn.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
    };
    rec.handlers[WM_DELETEITEM] = [&](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        deleted.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lp));
        return TRUE;
    };
    HWND fixed = Make(LBS_OWNERDRAWFIXED, { 10, 10, 160, 110 }, 21);
    ASSERT_EQ(measured.size(), 1u);
    EXPECT_EQ(measured[0].CtlType, ODT_LISTBOX);
    EXPECT_EQ(measured[0].CtlID, 21u);
    EXPECT_EQ(SendMessageW(fixed, LB_GETITEMHEIGHT, 0, 0), 10);
    SendMessageW(fixed, LB_ADDSTRING, 0, 1111); // no LBS_HASSTRINGS: the value is item data
    SendMessageW(fixed, LB_ADDSTRING, 0, 2222);
    EXPECT_EQ(SendMessageW(fixed, LB_GETITEMDATA, 1, 0), 2222);
    SendMessageW(fixed, LB_SETCURSEL, 1, 0);
    // Discards earlier drawing so that the entries checked below come from the repaint in Pump, in
    // item order.
    drawn.clear();
    Pump();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].itemID, 1u);
    EXPECT_EQ(drawn[1].itemData, 2222u);
    EXPECT_EQ(drawn[1].itemState & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(drawn[1].rcItem.top, 10);
    EXPECT_EQ(drawn[0].itemState & ODS_SELECTED, 0u);
    SendMessageW(fixed, LB_DELETESTRING, 0, 0);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0].itemData, 1111u);

    // Forgets the fixed list's request; the variable list then asks once for each added item,
    // which gives three entries.
    measured.clear();
    HWND variable = Make(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, { 200, 10, 350, 110 }, 22);
    Add(variable, { u"a", u"b", u"c" });
    ASSERT_EQ(measured.size(), 3u);
    EXPECT_EQ(SendMessageW(variable, LB_GETITEMHEIGHT, 2, 0), 20);
    RECT r {};
    // Item 2 starts below heights 10 and 15, at 25, and ends 20 lower, at 45.
    SendMessageW(variable, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 10 + 15);
    EXPECT_EQ(r.bottom, 10 + 15 + 20);
    EXPECT_EQ(Text(variable, 1), u"b");
}

TEST_F(ListBox, MultipleSelection)
{
    HWND lb = Make(LBS_MULTIPLESEL | LBS_NOTIFY);
    Add(lb, { u"a", u"b", u"c", u"d" });
    // LB_SETCURSEL is for single-selection lists and fails here; LB_SETSEL sets items one by one.
    EXPECT_EQ(SendMessageW(lb, LB_SETCURSEL, 1, 0), LB_ERR);
    SendMessageW(lb, LB_SETSEL, TRUE, 1);
    SendMessageW(lb, LB_SETSEL, TRUE, 3);
    EXPECT_EQ(SendMessageW(lb, LB_GETSELCOUNT, 0, 0), 2);
    // Starting from {1, 3}, the first click removes 1 and the second adds 2, which leaves {2, 3},
    // reported in ascending order.
    ClickItem(lb, 1); // toggles off
    ClickItem(lb, 2);
    int sel[4] {};
    ASSERT_EQ(SendMessageW(lb, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 2);
    EXPECT_EQ(sel[0], 2);
    EXPECT_EQ(sel[1], 3);
    // Index -1 applies the change to the whole list.
    SendMessageW(lb, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessageW(lb, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ListBox, SelectedItemIsHighlighted)
{
    HWND lb = Make(0);
    Add(lb, { u"one", u"two" });
    SendMessageW(lb, LB_SETCURSEL, 1, 0);
    Pump();
    int h = static_cast<int>(SendMessageW(lb, LB_GETITEMHEIGHT, 0, 0));
    // x = 140 lies well to the right of the short labels, so the sample hits row background and
    // not text. The two heights are the middles of the second and the first row.
    EXPECT_EQ(t::SurfacePixel(lb, 140, h + h / 2), Argb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(t::SurfacePixel(lb, 140, h / 2), Argb(GetSysColor(COLOR_WINDOW)));
}

} // namespace
