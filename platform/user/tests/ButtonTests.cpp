/*
 * Drives the system button class through real child windows: the tests create a button, feed it
 * injected mouse and key input or direct messages, and then compare check state, styles, painted
 * pixels and the WM_COMMAND traffic its parent received. The fixture makes one visible popup
 * parent per test, and notifications are read back through the recorder `rec`, which tests clear
 * just before the step they want to measure. Injected input and painting take effect when the
 * queue is pumped, so a Pump stands between such a step and its check, while sent messages can be
 * checked at once. The last test repeats the click path through a superclass that forwards to the
 * system procedure.
 */
#include "UserFixture.h"
#include "usertest_paint.h"

using namespace usertest;
namespace t = user::test;

namespace {

// A COLORREF keeps red in its low byte, while surface pixels are compared as 0xAARRGGBB, so red
// and blue trade places and alpha is forced to opaque. RGB(255, 0, 0) is 0x000000FF going in and
// 0xFFFF0000 coming out.
uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class Button : public UserTest {
protected:
    HWND parent {};
    void SetUp() override
    {
        UserTest::SetUp();
        // A frameless popup at the screen origin, so its client coordinates equal screen
        // coordinates. Some tests rely on this when they use a point without converting it.
        parent = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        Pump();
    }
    // `r` holds edges in the parent's client area and is turned into a size here, so the default
    // makes a 100 by 30 button. For a child window the menu argument carries the control id, which
    // returns in the low word of WM_COMMAND's wParam. A failed creation is only recorded as a test
    // failure; the null handle still goes back to the caller.
    HWND Make(DWORD style, RECT r = { 10, 10, 110, 40 }, int id = 7, LPCWSTR text = u"OK")
    {
        HWND h = CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
            r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // Notification codes the parent got as WM_COMMAND from `ctl`.
    std::vector<WORD> Codes(HWND ctl)
    {
        std::vector<WORD> out;
        // A control's WM_COMMAND has its handle in lParam and the notification code in the high
        // word of wParam. Filtering by handle rather than id keeps buttons apart even when they
        // share an id.
        for (auto& l : rec.Of(WM_COMMAND))
            if (l.hwnd == parent && reinterpret_cast<HWND>(l.lParam) == ctl)
                out.push_back(HIWORD(l.wParam));
        return out;
    }
    void ClickAt(HWND h, int x, int y)
    {
        POINT pt { x, y };
        // Callers pass client coordinates of `h`, but injected mouse positions are screen
        // positions.
        ClientToScreen(h, &pt);
        t::AdvanceClock(1000); // never a double click
        t::MouseMove(pt.x, pt.y);
        t::Click();
        Pump();
    }
};

TEST_F(Button, ClickChangesCheckByTypeAndNotifies)
{
    struct Case {
        const char* name;
        DWORD style;
        std::vector<LRESULT> checks; // after each of three clicks
    };
    // The numbers are BST_ values: 0 unchecked, 1 checked, 2 indeterminate. Manual types leave the
    // state to the parent, so clicks never change it. The auto 3-state box runs 0, 1, 2, 0, and an
    // auto radio button stays at 1 because a click cannot clear it.
    const Case cases[] = {
        { "push", BS_PUSHBUTTON, { 0, 0, 0 } },
        { "check box (manual)", BS_CHECKBOX, { 0, 0, 0 } },
        { "auto check box", BS_AUTOCHECKBOX, { 1, 0, 1 } },
        { "auto 3-state", BS_AUTO3STATE, { 1, 2, 0 } },
        { "radio (manual)", BS_RADIOBUTTON, { 0, 0, 0 } },
        { "auto radio", BS_AUTORADIOBUTTON, { 1, 1, 1 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND b = Make(c.style);
        rec.Clear();
        for (LRESULT want : c.checks) {
            ClickAt(b, 5, 5);
            EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), want);
        }
        // A notification is due for each click even where the check state stayed the same, as with
        // the manual types or an auto radio button already set.
        EXPECT_EQ(Codes(b), (std::vector<WORD> { BN_CLICKED, BN_CLICKED, BN_CLICKED }));
        auto cmds = rec.Of(WM_COMMAND);
        ASSERT_FALSE(cmds.empty());
        // 7 is the default id in Make.
        EXPECT_EQ(LOWORD(cmds[0].wParam), 7);
        // The next row's button takes the same rectangle, so the old one must be gone before it is
        // clicked.
        DestroyWindow(b);
    }
}

TEST_F(Button, ReleaseOutsideIsNoClickAndCaptureHoldsWhilePressed)
{
    HWND b = Make(BS_PUSHBUTTON);
    // `in` is a client point and gets converted; `out` is used directly as a screen point. (300,
    // 200) lies inside the parent but well away from the button, which spans 10 to 110 by 10 to
    // 40.
    POINT in { 20, 20 }, out { 300, 200 };
    ClientToScreen(b, &in);
    t::MouseMove(in.x, in.y);
    t::MouseButton(VK_LBUTTON, true);
    Pump();
    // The press alone must take both capture and focus. Capture is what lets the button see the
    // later move and release outside its own rectangle.
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(GetFocus(), b);
    // BM_GETSTATE returns check, pushed and focus bits together, so only the pushed bit is tested.
    EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    t::MouseMove(out.x, out.y);
    Pump();
    EXPECT_FALSE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    rec.Clear();
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(Codes(b).empty());

    // Back inside before release: a click.
    t::MouseMove(in.x, in.y);
    // Nothing is pumped until the release, and `rec` needs no clearing because it was just shown
    // to hold no codes from this button. Only the position at release decides: leaving in between
    // does not cancel the click.
    t::MouseButton(VK_LBUTTON, true);
    t::MouseMove(out.x, out.y);
    t::MouseMove(in.x + 1, in.y);
    t::MouseButton(VK_LBUTTON, false);
    Pump();
    EXPECT_EQ(Codes(b), std::vector<WORD> { BN_CLICKED });
}

TEST_F(Button, SpaceKeyClicksAndBmClickClicks)
{
    HWND b = Make(BS_AUTOCHECKBOX);
    // Key input goes to the focus window, so without this the space bar would not reach the
    // button.
    SetFocus(b);
    rec.Clear();
    t::Key(VK_SPACE, true);
    Pump();
    // Key down only shows the button pushed; the notification and the check change wait for key
    // up.
    EXPECT_TRUE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_TRUE(Codes(b).empty());
    t::Key(VK_SPACE, false);
    Pump();
    EXPECT_EQ(Codes(b), std::vector<WORD> { BN_CLICKED });
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);

    rec.Clear();
    // BM_CLICK is sent, so its whole effect is done on return and no pump is needed. It toggles
    // the box that the space bar checked, which is why the state goes back to unchecked.
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_EQ(Codes(b), std::vector<WORD> { BN_CLICKED });
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // A simulated click goes through press and release, and must not leave the capture behind.
    EXPECT_EQ(GetCapture(), nullptr);

    EnableWindow(b, FALSE);
    rec.Clear();
    SendMessageW(b, BM_CLICK, 0, 0);
    EXPECT_TRUE(Codes(b).empty());
}

TEST_F(Button, AutoRadioUnchecksItsGroupOnly)
{
    // WS_GROUP starts a group that runs in creation order up to the next control with that style.
    // So `a`, `b` and `c` form one group and `other` starts a second; creating them in another
    // order would change the groups.
    HWND a = Make(BS_AUTORADIOBUTTON | WS_GROUP, { 10, 10, 100, 30 }, 1);
    HWND b = Make(BS_AUTORADIOBUTTON, { 10, 40, 100, 60 }, 2);
    HWND c = Make(BS_AUTORADIOBUTTON, { 10, 70, 100, 90 }, 3);
    HWND other = Make(BS_AUTORADIOBUTTON | WS_GROUP, { 10, 100, 100, 120 }, 4);
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    // Checking a radio button also gives it the tab stop, so that Tab enters a group at its
    // checked member. None of these buttons was created with WS_TABSTOP, so the bit can only come
    // from BM_SETCHECK.
    EXPECT_TRUE(GetWindowLongPtrW(a, GWL_STYLE) & WS_TABSTOP);
    ClickAt(b, 3, 3);
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED);
    // The tab stop moves with the check from `a` to `b`.
    EXPECT_FALSE(GetWindowLongPtrW(a, GWL_STYLE) & WS_TABSTOP);
    EXPECT_TRUE(GetWindowLongPtrW(b, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Button, SetCheckLimitsByTypeAndStyleChangesAfterCreation)
{
    HWND b = Make(BS_CHECKBOX);
    SendMessageW(b, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED); // two-state box
    // BM_SETSTYLE swaps the type bits of a living button, after which the third state, just cut
    // down to checked, is accepted. The TRUE asks for a redraw.
    SendMessageW(b, BM_SETSTYLE, BS_3STATE, TRUE);
    EXPECT_EQ(GetWindowLongPtrW(b, GWL_STYLE) & BS_TYPEMASK, static_cast<LONG_PTR>(BS_3STATE));
    SendMessageW(b, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    HWND push = Make(BS_PUSHBUTTON, { 200, 10, 260, 40 }, 9);
    SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
    // Push buttons have no check state, so BM_SETCHECK leaves them unchecked.
    EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Button, DialogCodesByType)
{
    struct Case {
        DWORD style;
        LRESULT code;
    };
    // The dialog manager uses these codes to find the default button and to handle radio groups.
    // Check boxes report only that they are buttons, and a group box answers as static text. The
    // comparison is exact, so an extra flag fails as well.
    const Case cases[] = {
        { BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON },
        { BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON },
        { BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON },
        { BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON },
        { BS_AUTOCHECKBOX, DLGC_BUTTON },
        { BS_GROUPBOX, DLGC_STATIC },
    };
    for (auto& c : cases) {
        HWND b = Make(c.style);
        EXPECT_EQ(SendMessageW(b, WM_GETDLGCODE, 0, 0), c.code) << c.style;
        DestroyWindow(b);
    }
}

TEST_F(Button, NotifyStyleReportsFocusAndDoubleClicks)
{
    HWND plain = Make(BS_PUSHBUTTON, { 10, 10, 100, 40 }, 1);
    HWND notify = Make(BS_PUSHBUTTON | BS_NOTIFY, { 10, 50, 100, 80 }, 2);
    rec.Clear();
    // Focus messages are sent during SetFocus, so no pump is needed. `plain` gains the focus twice
    // yet reports nothing, because focus codes require BS_NOTIFY.
    SetFocus(plain);
    SetFocus(notify);
    SetFocus(plain);
    EXPECT_TRUE(Codes(plain).empty());
    EXPECT_EQ(Codes(notify), (std::vector<WORD> { BN_SETFOCUS, BN_KILLFOCUS }));

    rec.Clear();
    // The focus is on `plain` at this point, so the click first brings BN_SETFOCUS and then
    // BN_CLICKED.
    ClickAt(notify, 5, 5);
    // 50 ms at the same point is within the double-click time. ClickAt would not do here, since it
    // moves the clock on by a second. The second press reports BN_DOUBLECLICKED in place of
    // another BN_CLICKED.
    t::AdvanceClock(50);
    t::Click();
    Pump();
    EXPECT_EQ(Codes(notify), (std::vector<WORD> { BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED }));
}

TEST_F(Button, OwnerDrawGetsDrawItemWithStates)
{
    std::vector<DRAWITEMSTRUCT> items;
    // Installed before the button exists so that its first paint is caught. The structure is
    // copied because the pointer in lParam is only good while the message is being handled.
    rec.handlers[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        items.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
    };
    HWND b = Make(BS_OWNERDRAW, { 10, 10, 110, 40 }, 42);
    Pump();
    // The number of first paints is left open, so the checks look at the last one.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().CtlType, ODT_BUTTON);
    EXPECT_EQ(items.back().CtlID, 42u);
    EXPECT_EQ(items.back().itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(items.back().hwndItem, b);
    // The item rectangle is in the button's own client coordinates: 110 - 10 gives a right edge of
    // 100.
    EXPECT_EQ(items.back().rcItem.right, 100);
    EXPECT_EQ(items.back().itemState, 0u);

    items.clear();
    SendMessageW(b, BM_SETSTATE, TRUE, 0);
    // State and focus changes draw at once, inside the call, and exactly once. That is why there
    // is no pump here, unlike for the invalidation further down.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].itemAction, ODA_SELECT);
    EXPECT_EQ(items[0].itemState & ODS_SELECTED, ODS_SELECTED);

    items.clear();
    SetFocus(b);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].itemAction, ODA_FOCUS);
    // Masked, because the button is still pushed from BM_SETSTATE and may report that bit too.
    EXPECT_EQ(items[0].itemState & ODS_FOCUS, ODS_FOCUS);

    items.clear();
    EnableWindow(b, FALSE);
    InvalidateRect(b, nullptr, TRUE);
    Pump();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().itemState & ODS_DISABLED, ODS_DISABLED);
}

TEST_F(Button, CtlColorBrushPaintsCheckBoxBackground)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    rec.handlers[WM_CTLCOLORBTN]
        = [&](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> { return reinterpret_cast<LRESULT>(red); };
    HWND b = Make(BS_AUTOCHECKBOX, { 10, 10, 150, 40 }, 3, u"");
    Pump();
    // The button is 140 by 30 with no text, so (130, 2) is bare background, far from the box at
    // the left.
    EXPECT_EQ(t::SurfacePixel(b, 130, 2), 0xFFFF0000u);
    // The box is drawn in the window colour.
    EXPECT_EQ(t::SurfacePixel(b, 6, 15), Argb(GetSysColor(COLOR_WINDOW)));
    // The handler hands out `red` for painting, so the button goes before the brush is deleted.
    DestroyWindow(b);
    DeleteObject(red);
}

TEST_F(Button, PushButtonDrawsFaceAndCheckMark)
{
    HWND b = Make(BS_PUSHBUTTON, { 10, 10, 110, 40 }, 3, u"");
    HWND c = Make(BS_CHECKBOX, { 10, 50, 110, 80 }, 4, u"");
    Pump();
    EXPECT_EQ(t::SurfacePixel(b, 50, 15), Argb(GetSysColor(COLOR_BTNFACE)));
    // The mark's exact shade is not fixed by this test; it only requires that a pixel inside the
    // box changes when the check is set.
    uint32_t before = t::SurfacePixel(c, 6, 16);
    SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
    Pump();
    EXPECT_NE(t::SurfacePixel(c, 6, 16), before);
}

// The default button's one-pixel frame in the window-frame colour (100,100,100) sits outside the
// raised edge (3D light 227 then highlight 255 at the top left, dark shadow 105 at the bottom
// right); a plain push button starts with the edge.
TEST_F(Button, DefaultPushButtonIsFramedOutsideItsEdge)
{
    HWND plain = Make(BS_PUSHBUTTON, { 10, 10, 110, 40 }, 3, u"");
    HWND def = Make(BS_DEFPUSHBUTTON, { 10, 50, 110, 80 }, 4, u"");
    Pump();
    // The colours are literals rather than GetSysColor values, so a change to the system palette
    // has to be carried over here. In hex, 227 is E3, 105 is 69 and 100 is 64.
    EXPECT_EQ(t::SurfacePixel(plain, 0, 0), 0xFFE3E3E3u);
    EXPECT_EQ(t::SurfacePixel(plain, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(t::SurfacePixel(plain, 99, 29), 0xFF696969u);
    EXPECT_EQ(t::SurfacePixel(def, 0, 0), 0xFF646464u);
    EXPECT_EQ(t::SurfacePixel(def, 50, 0), 0xFF646464u);
    // The frame pushes the whole edge in by one pixel: what `plain` shows at (0, 0) and (99, 29),
    // `def` shows at (1, 1) and (98, 28).
    EXPECT_EQ(t::SurfacePixel(def, 1, 1), 0xFFE3E3E3u);
    EXPECT_EQ(t::SurfacePixel(def, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(t::SurfacePixel(def, 99, 29), 0xFF646464u);
    EXPECT_EQ(t::SurfacePixel(def, 98, 28), 0xFF696969u);
}

} // namespace

namespace {

// The system button's procedure. It must be set before a SkinCheck window is created, since
// SkinButtonProc forwards to it from the first message on.
WNDPROC g_buttonProc = nullptr;

// A superclass as the skinned controls make one: the system class's procedure under a new
// name, with window bytes of its own after the system's.
LRESULT CALLBACK SkinButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND)
        return 0;
    return CallWindowProcW(g_buttonProc, hwnd, message, wParam, lParam);
}

TEST_F(Button, SuperclassKeepsTheSystemBehaviour)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"Button", &wc));
    // The system class keeps its own data in the window bytes, at least a pointer's worth, and a
    // superclass must leave that room in place.
    ASSERT_GE(wc.cbWndExtra, static_cast<int>(sizeof(void*)));
    g_buttonProc = wc.lpfnWndProc;
    // The superclass's bytes start where the system's end. If the system uses 8, `own` is 8 and
    // the new class reserves 16 on a 64-bit build.
    int own = wc.cbWndExtra;
    wc.lpfnWndProc = SkinButtonProc;
    wc.cbWndExtra += sizeof(LONG_PTR);
    wc.lpszClassName = u"SkinCheck";
    wc.style &= ~CS_GLOBALCLASS;
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND h = CreateWindowExW(0, u"SkinCheck", u"x", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 10, 100, 20, parent,
        reinterpret_cast<HMENU>(12), nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    SetWindowLongPtrW(h, own, 1234);
    rec.Clear();
    ClickAt(h, 5, 5);
    EXPECT_EQ(SendMessageW(h, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Codes(h), std::vector<WORD> { BN_CLICKED });
    // The value written before the click is intact, so the system procedure stayed within its own
    // bytes.
    EXPECT_EQ(GetWindowLongPtrW(h, own), 1234);
    DestroyWindow(h);
    // A class can only be unregistered once no window of it is left.
    UnregisterClassW(u"SkinCheck", nullptr);
}

} // namespace
