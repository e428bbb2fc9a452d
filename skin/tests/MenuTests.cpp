// Skinned popup menus: item preparation, measure and draw rules, the hook's chaining and
// giving windows back.

#include "SkinFixture.h"

#include "DibCanvas.h"

#include "menu/CSkinMenu.h"
#include "winuserctl.h"

using namespace skin;

using namespace skintest;

namespace {

// Notes what OwnerProc was handed, in order of arrival. It is global because a window procedure
// has no access to the fixture; SetUp empties it, so a test can compare the whole list with what
// it expects.
std::vector<std::string> g_owner;
// Message numbers that came down the hook chain to OtherHook, emptied in SetUp like g_owner.
std::vector<UINT> g_otherHook;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The popup comes in wParam. Item 0's type is read while the message is being handled, so the
    // noted string tells whether the items had been made owner-drawn before this procedure heard
    // of the popup, not merely that the message came.
    if (msg == WM_INITMENUPOPUP) {
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(reinterpret_cast<HMENU>(wParam), 0, TRUE, &info);
        g_owner.push_back((info.fType & MFT_OWNERDRAW) ? "init after preparation" : "init before preparation");
    } else if (msg == WM_MEASUREITEM || msg == WM_DRAWITEM) {
        // The tests count on the attached menu code answering these two messages itself. An entry
        // here makes the later checks for a list of exactly one entry fail.
        g_owner.push_back("owner-draw reached the window");
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK OtherHook(int code, WPARAM wParam, LPARAM lParam)
{
    // A null lParam is passed over and leaves no entry; the hook test makes such a call on
    // purpose.
    if (const auto* record = reinterpret_cast<const CWPSTRUCT*>(lParam))
        g_otherHook.push_back(record->message);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Gives a test a visible, attached owner window, the installed hook and a popup of five items. The
// tests name items by position: 0 "Open" (id 100), 1 a separator, 2 "Copy" with an accelerator
// (101), 3 the sub menu, 4 the grayed "Gone" (102). Position 0 counts as first and 4 as last for
// the measuring and drawing rules, so inserting an item shifts the expected numbers in many tests.
class Menus : public SkinTest {
protected:
    void SetUp() override
    {
        SkinTest::SetUp();
        g_owner.clear();
        g_otherHook.clear();
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"SkinMenuOwner";
        // The result is not looked at: the class outlives a test, so a later registration in the
        // same process fails and CreateWindowExW finds the class that is already there.
        RegisterClassExW(&wc);
        owner = CreateWindowExW(
            0, u"SkinMenuOwner", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        // A second installation is refused, so this also fails if an earlier test left the hook
        // in. That is why TearDown removes it.
        ASSERT_TRUE(CSkinMenu_InstallHook());
        EXPECT_FALSE(CSkinMenu_InstallHook()); // once
        // Swaps the window's procedure, with OwnerProc saved for the way back. Messages sent to
        // owner from here on meet the menu code first.
        CSkinMenu_AttachWindow(owner);
        menu = CreatePopupMenu();
        sub = CreatePopupMenu();
        AppendMenuW(sub, MF_STRING, 900, u"inside");
        AppendMenuW(menu, MF_STRING, 100, u"Open");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, 101, u"Copy\tCtrl+C");
        // From here the sub menu belongs to menu, and destroying menu destroys it too. TearDown
        // therefore has no call for sub.
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More");
        AppendMenuW(menu, MF_STRING | MF_GRAYED, 102, u"Gone");
    }
    void TearDown() override
    {
        // Detaching comes before DestroyWindow, while the handle is still valid. Some tests have
        // already detached owner themselves, so this must also be harmless the second time.
        CSkinMenu_DetachWindow(owner);
        CSkinMenu_RemoveHook();
        DestroyMenu(menu);
        DestroyWindow(owner);
        SkinTest::TearDown();
    }
    // Asks the attached window for an item's size as the system would. The structure carries no
    // menu handle, so the answer refers to the popup last announced with WM_INITMENUPOPUP, which a
    // test must send first. The position travels in itemData, where preparation stores it, and the
    // sizes start at 0.
    MEASUREITEMSTRUCT Measure(int position)
    {
        MEASUREITEMSTRUCT m {};
        m.CtlType = ODT_MENU;
        m.itemID = GetMenuItemID(menu, position);
        m.itemData = ULONG_PTR(position);
        SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
        return m;
    }

    HWND owner { nullptr };
    HMENU menu { nullptr };
    HMENU sub { nullptr };
};

} // namespace

TEST_F(Menus, PreparationMakesItemsOwnerDrawnKeepsSubMenusAndThenTellsTheWindow)
{
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // A list of one entry proves two things: the window heard the message exactly once, and item 0
    // was already owner-drawn by then.
    EXPECT_EQ(g_owner, std::vector<std::string> { "init after preparation" });
    // Turning an item owner-drawn must change its type alone. The sub menu, the id and the text
    // with its tab have to survive, since the label and the accelerator are later drawn from that
    // text.
    EXPECT_EQ(GetSubMenu(menu, 3), sub);
    EXPECT_EQ(GetMenuItemID(menu, 2), 101u);
    WCHAR text[64] {};
    GetMenuStringW(menu, 2, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(text), u"Copy\tCtrl+C");
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        EXPECT_TRUE(info.fType & MFT_OWNERDRAW) << i;
        // The item's data is its position, the value the measure and draw tests hand back in
        // itemData.
        EXPECT_EQ(info.dwItemData, ULONG_PTR(i));
        // Item 4 was appended grayed, and preparation must not reset its state.
        if (i == 4) {
            EXPECT_TRUE(info.fState & MF_GRAYED);
        }
    }
}

TEST_F(Menus, TheSystemMenuOfARegisteredWindowCannotSizeOrMove)
{
    // With FALSE this returns the window's own copy of the system menu. The window owns it, so it
    // is not destroyed here.
    HMENU system = GetSystemMenu(owner, FALSE);
    ASSERT_TRUE(system);
    // The high word of lParam is TRUE for a window menu. The ordinary popup below is announced
    // with 0 there.
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system), MAKELPARAM(0, TRUE));
    EXPECT_TRUE(GetMenuState(system, UINT(SC_SIZE), MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(system, UINT(SC_MOVE), MF_BYCOMMAND) & MF_GRAYED);
    // GetMenuState returns all bits set for an id it cannot find, so this line also fails if the
    // close item has gone missing.
    EXPECT_FALSE(GetMenuState(system, UINT(SC_CLOSE), MF_BYCOMMAND) & MF_GRAYED);
    // Items of those ids in another popup stay as they are.
    HMENU other = CreatePopupMenu();
    AppendMenuW(other, MF_STRING, UINT(SC_SIZE), u"size");
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(other), 0);
    EXPECT_FALSE(GetMenuState(other, UINT(SC_SIZE), MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(other);
}

TEST_F(Menus, MeasureRulesByPosition)
{
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // The label size comes from the prepared popup, so it is read after WM_INITMENUPOPUP, and read
    // afresh below once another menu has been announced.
    const SIZE widest = CSkinMenu::Drawer()->Widest();
    // The width is 20 plus the label only for labels wider than 20; up to that it is a flat 20.
    // Without a wide label the expected widths in the table would not hold.
    ASSERT_GT(widest.cx, 20);
    // A plain item is the text height plus 7; the first item gets 4 more and the last 3 more. With
    // a text height of 12 that makes 19 in the middle, 23 for the first and 22 for the last. A
    // separator is 11 high whatever the font, and asks for no width.
    const UINT base = UINT(widest.cy + 7);
    struct Case {
        int position;
        UINT width, height;
    };
    for (const Case& c : { Case { 0, UINT(20 + widest.cx), base + 4 }, Case { 1, 0, 11 },
             Case { 2, UINT(20 + widest.cx), base }, Case { 4, UINT(20 + widest.cx), base + 3 } }) {
        SCOPED_TRACE(c.position);
        const MEASUREITEMSTRUCT m = Measure(c.position);
        EXPECT_EQ(m.itemWidth, c.width);
        EXPECT_EQ(m.itemHeight, c.height);
    }
    EXPECT_TRUE(g_owner.size() == 1); // measuring never reached the window

    // A lone item is first and last at once, so both additions apply: 7 + 4 + 3 = 14, written
    // below as 7 + 7.
    HMENU one = CreatePopupMenu();
    AppendMenuW(one, MF_STRING, 1, u"x");
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(one), 0);
    MEASUREITEMSTRUCT m {};
    m.CtlType = ODT_MENU;
    // The position alone describes the item here; itemID stays 0 although the item's id is 1.
    m.itemData = 0;
    SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
    EXPECT_EQ(m.itemHeight, UINT(CSkinMenu::Drawer()->Widest().cy + 7 + 7));
    EXPECT_EQ(m.itemWidth, 20u); // a label of 20 or less: 20
    DestroyMenu(one);
}

TEST_F(Menus, CallbackWidthWidensTheItem)
{
    // SetUp attached the window without a callback, and attaching again keeps the first settings,
    // so it has to be detached before a callback can take effect.
    CSkinMenu_DetachWindow(owner);
    CSkinMenu_AttachWindow(owner, nullptr, [](HWND, MEASUREITEMSTRUCT* m) { return m->itemID == 100 ? 103 : 0; });
    CSkinMenu_AttachWindow(owner, nullptr, [](HWND, MEASUREITEMSTRUCT*) { return 999; }); // keeps the first
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    const LONG widest = CSkinMenu::Drawer()->Widest().cx;
    // The callback's width competes with the widest label and is not added to it. With a widest
    // label of 60, item 100 gets 20 + 103 = 123 and the others, for which the callback returns 0,
    // get 80. Had the second callback replaced the first, 999 would show up here.
    EXPECT_EQ(Measure(0).itemWidth, UINT(20 + std::max<LONG>(103, widest)));
    EXPECT_EQ(Measure(2).itemWidth, UINT(20 + widest));
}

TEST_F(Menus, DrawingHighlightsSeparatesAndGrays)
{
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    glimmora::test::DibCanvas canvas(120, 30);
    HDC dc = canvas.dc();
    // Sends one WM_DRAWITEM for the whole canvas. For a menu, hwndItem holds the menu's handle.
    // The calls paint over each other on the same canvas, so the pixel checks must directly follow
    // their own draw.
    auto draw = [&](int position, UINT state) {
        DRAWITEMSTRUCT d {};
        d.CtlType = ODT_MENU;
        d.itemID = GetMenuItemID(menu, position);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = state;
        d.hwndItem = reinterpret_cast<HWND>(menu);
        d.hDC = dc;
        d.rcItem = { 0, 0, 120, 30 };
        d.itemData = ULONG_PTR(position);
        SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
    };
    draw(2, ODS_SELECTED);
    // x 5 lies left of where the label starts, 12, so this pixel shows the fill and not a letter.
    EXPECT_EQ(GetPixel(dc, 5, 15), skinmenu::kHighlight);
    draw(1, ODS_SELECTED); // a separator takes no highlight: a line, 8 in from each side
    // The same pixel was highlighted by the draw before, so this also shows that an item repaints
    // its whole ground.
    EXPECT_EQ(GetPixel(dc, 5, 15), skinmenu::kBackground);
    EXPECT_EQ(GetPixel(dc, 8, 15), skinmenu::kSeparator);
    // The line ends 8 short of the right edge: 120 - 8 = 112 is the first pixel after it and 111
    // its last. Rows 14 and 16 being ground makes it one pixel thick, at 30 / 2 = 15.
    EXPECT_EQ(GetPixel(dc, 111, 15), skinmenu::kSeparator);
    EXPECT_EQ(GetPixel(dc, 112, 15), skinmenu::kBackground);
    EXPECT_EQ(GetPixel(dc, 50, 14), skinmenu::kBackground);
    EXPECT_EQ(GetPixel(dc, 50, 16), skinmenu::kBackground);
    draw(4, ODS_SELECTED | ODS_GRAYED | ODS_CHECKED); // last: no highlight, gray check mark
    EXPECT_EQ(GetPixel(dc, 50, 3), skinmenu::kBackground);
    EXPECT_EQ(GetPixel(dc, 2, 8), skinmenu::kGrayText); // the mark's first stroke starts at (2, 8)
    EXPECT_TRUE(g_owner.size() == 1);
}

TEST_F(Menus, TheLabelStartsTwelveInAndTheAcceleratorEndsFourteenFromTheRight)
{
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    glimmora::test::DibCanvas canvas(160, 30);
    HDC dc = canvas.dc();
    // itemState stays 0. A highlight would differ from the ground colour across the item and be
    // taken for text by the scan below.
    DRAWITEMSTRUCT d {};
    d.CtlType = ODT_MENU;
    d.itemID = GetMenuItemID(menu, 2);
    d.itemAction = ODA_DRAWENTIRE;
    d.hwndItem = reinterpret_cast<HWND>(menu);
    d.hDC = dc;
    d.rcItem = { 0, 0, 160, 30 };
    d.itemData = 2; // "Copy\tCtrl+C", neither first nor last
    SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
    // Starting beyond opposite ends lets the first text pixel set both values. If nothing is drawn
    // they stay at 160 and -1, and the range checks fail.
    int leftmost = 160, rightmost = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 160; ++x)
            if (GetPixel(dc, x, y) != skinmenu::kBackground) {
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    // The ranges leave room for the blank edge of a glyph. The label's cell starts at 12 and its
    // ink may follow up to 2 later; the accelerator's cell ends at 146, so its last ink pixel lies
    // between 142 and 145.
    EXPECT_GE(leftmost, 12);
    EXPECT_LE(leftmost, 14);
    EXPECT_LE(rightmost, 160 - 14 - 1);
    EXPECT_GE(rightmost, 160 - 14 - 4);
}

TEST_F(Menus, HookAlwaysChainsAndDetachingGivesTheProcedureBack)
{
    // The hook installed last is called first. Ours has to come out and go in again after the
    // other one, or the other would run without depending on ours to pass messages on.
    CSkinMenu_RemoveHook();
    HHOOK other = SetWindowsHookExW(WH_CALLWNDPROC, OtherHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(CSkinMenu_InstallHook()); // ours runs first, then the other
    SendMessageW(m_host, WM_USER + 77, 0, 0);
    // Searches for the one number, so other messages sent meanwhile do not disturb the test.
    EXPECT_NE(std::find(g_otherHook.begin(), g_otherHook.end(), WM_USER + 77), g_otherHook.end());
    g_otherHook.clear();
    // The fields run lParam, wParam, message, hwnd.
    CWPSTRUCT record { 0, 0, WM_USER + 78, m_host };
    SkinMenuHookProc(HC_ACTION, 0, 0); // no record: still chained
    SkinMenuHookProc(HC_ACTION, 0, reinterpret_cast<LPARAM>(&record));
    // The call without a record adds nothing, as OtherHook skips a null lParam, so one entry is
    // expected from the two calls.
    EXPECT_EQ(g_otherHook, std::vector<UINT> { WM_USER + 78 });
    // TearDown removes the skin's hook alone; this one must go here or it would stay on the thread
    // for later tests.
    UnhookWindowsHookEx(other);

    const LONG_PTR own = reinterpret_cast<LONG_PTR>(&OwnerProc);
    EXPECT_NE(GetWindowLongPtrW(owner, GWLP_WNDPROC), own);
    CSkinMenu_DetachWindow(owner);
    EXPECT_EQ(GetWindowLongPtrW(owner, GWLP_WNDPROC), own);
    EXPECT_EQ(GetPropW(owner, skinmenu::kOldProcProperty), nullptr);
    g_owner.clear();
    // This test has not announced menu before, so its items are still plain strings. With the
    // window detached they stay so, and OwnerProc sees them unprepared.
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_EQ(g_owner, std::vector<std::string> { "init before preparation" }); // untouched now
}

namespace {

// Runs while a popup is open: finds its window, reads its frame and closes it.
struct FrameProbe {
    // TrackPopupMenu does not return while the menu is open, so the checks have to run from a
    // timer inside its loop. They store results for the test to judge afterwards.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        // "#32768" is the system's class name for menu windows.
        if (HWND menuWindow = FindWindowW(u"#32768", nullptr)) {
            found = menuWindow;
            subclassed = GetWindowLongPtrW(menuWindow, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SkinMenuWndProc);
            // Paints what is still outstanding first, so that the pixels read next are the
            // finished frame: (0, 0) on the outline and (2, 10) in the band.
            user::test::PaintPending();
            corner = user::test::ShownPixel(menuWindow, 0, 0);
            band = user::test::ShownPixel(menuWindow, 2, 10);
            // Ends the menu's loop and so lets TrackPopupMenu return to the test.
            EndMenu();
        }
        // Makes the timer fire once. It was set without a window, so the system chose its id,
        // which is the one passed in here.
        KillTimer(nullptr, id);
    }
    static HWND found;
    static bool subclassed;
    static uint32_t corner, band;
};
HWND FrameProbe::found = nullptr;
bool FrameProbe::subclassed = false;
uint32_t FrameProbe::corner = 0, FrameProbe::band = 0;

} // namespace

TEST_F(Menus, MenuWindowsOfARegisteredForegroundWindowGetTheFrame)
{
    user::test::UseSystemClock(); // the timer must fire inside the menu's own loop
    SetForegroundWindow(owner);
    SetTimer(nullptr, 0, 1, FrameProbe::Tick);
    TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr);
    if (!FrameProbe::found)
        GTEST_SKIP() << "the popup closed before the probe ran";
    EXPECT_TRUE(FrameProbe::subclassed);
    // The mask drops the top byte and compares the colour alone.
    EXPECT_EQ(FrameProbe::corner & 0xFFFFFF, 0x525662u);
    EXPECT_EQ(FrameProbe::band & 0xFFFFFF, 0xFBFBFCu);
}

namespace {

// Runs inside the menu's own loop (a posted message, so no clock is needed): notes whether the
// open menu window was subclassed and closes it.
struct SkinProbe {
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg != WM_APP)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        if (HWND menuWindow = FindWindowW(u"#32768", nullptr)) {
            found = true;
            subclassed = GetWindowLongPtrW(menuWindow, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SkinMenuWndProc);
        }
        // Stands outside the check for the window, so the loop ends even if no menu window was
        // found and the test fails instead of hanging.
        EndMenu();
        return 0;
    }
    // Registers the class once per process and makes the window on demand, again if an earlier one
    // has been destroyed.
    static HWND Window()
    {
        static const bool registered = [] {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = u"SkinMenuProbe";
            return RegisterClassExW(&wc) != 0;
        }();
        static HWND window = nullptr;
        if (registered && !IsWindow(window))
            window = CreateWindowExW(0, u"SkinMenuProbe", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        return window;
    }
    static bool found, subclassed;
};
bool SkinProbe::found = false;
bool SkinProbe::subclassed = false;

} // namespace

// The hook skins a menu only while the window in front is attached: a window that never
// attached itself shows the system's menu although the hook is installed.
TEST_F(Menus, OnlyAnAttachedWindowInFrontGetsASkinnedMenu)
{
    // Same class and procedure as owner, so attachment is what sets the two cases apart.
    HWND plain = CreateWindowExW(
        0, u"SkinMenuOwner", u"", WS_POPUP | WS_VISIBLE, 120, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_FALSE(CSkinMenu_IsAttached(plain));
    struct Case {
        const char* name;
        HWND window;
        bool skinned;
    };
    for (const Case& c : { Case { "never attached", plain, false }, Case { "attached", owner, true } }) {
        SCOPED_TRACE(c.name);
        // Both results are static and would otherwise carry over from the case before.
        SkinProbe::found = SkinProbe::subclassed = false;
        SetForegroundWindow(c.window);
        // Posted before the menu opens: the message waits in the queue until the menu's own loop
        // dispatches it.
        PostMessageW(SkinProbe::Window(), WM_APP, 0, 0);
        TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, c.window, nullptr);
        // Must come first. Without a menu window subclassed would stay false, and the case that
        // expects false would pass for nothing.
        ASSERT_TRUE(SkinProbe::found);
        EXPECT_EQ(SkinProbe::subclassed, c.skinned);
    }
    DestroyWindow(plain);
}

// Attaching a window again keeps the procedure saved the first time, so detaching gives the
// window its own procedure back rather than ours.
TEST_F(Menus, AttachingTwiceKeepsTheFirstSavedProcedure)
{
    const LONG_PTR own = reinterpret_cast<LONG_PTR>(&OwnerProc);
    // SetUp has attached the window already, so the procedure in place is now the menu's. Saving
    // that one again would lose OwnerProc and leave the menu code calling itself.
    CSkinMenu_AttachWindow(owner, 1, nullptr, nullptr);
    CSkinMenu_AttachWindow(owner, 0, nullptr, nullptr);
    EXPECT_TRUE(CSkinMenu_IsAttached(owner));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(GetPropW(owner, skinmenu::kOldProcProperty)), own);
    CSkinMenu_DetachWindow(owner);
    EXPECT_FALSE(CSkinMenu_IsAttached(owner));
    EXPECT_EQ(GetWindowLongPtrW(owner, GWLP_WNDPROC), own);
}

// A window destroyed while attached hands its last message to its own procedure, seeing that
// procedure in place, and the hook forgets it.
TEST_F(Menus, AWindowDestroyedWhileAttachedEndsWithItsOwnProcedure)
{
    // Static, because a window procedure cannot capture and a local struct may use the function's
    // static variables but not its ordinary ones.
    static WNDPROC procedureAtLastMessage = nullptr;
    static bool lastMessageSeen = false;
    struct Last {
        static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
        {
            if (msg == WM_NCDESTROY) {
                lastMessageSeen = true;
                procedureAtLastMessage = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
            }
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    };
    HWND window = CreateWindowExW(0, u"SkinMenuOwner", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Put in before attaching, so that this is the procedure the menu code saves.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Last::Proc));
    CSkinMenu_AttachWindow(window, 1, nullptr, nullptr);
    ASSERT_TRUE(CSkinMenu_IsAttached(window));
    lastMessageSeen = false;
    DestroyWindow(window);
    EXPECT_TRUE(lastMessageSeen);
    EXPECT_EQ(procedureAtLastMessage, &Last::Proc);
    EXPECT_FALSE(CSkinMenu_IsAttached(window));
}

// Detached while another procedure was hooked in after the menu's, the window still hears every
// message in its own procedure, its last one included.
TEST_F(Menus, DetachedBehindALaterSubclassTheWindowStillHearsItsMessages)
{
    static int ownHeard = 0;
    static bool ownHeardLast = false;
    static WNDPROC behind = nullptr;
    struct Procs {
        static LRESULT CALLBACK Own(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
        {
            if (msg == WM_APP + 7)
                ++ownHeard;
            if (msg == WM_NCDESTROY)
                ownHeardLast = true;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        static LRESULT CALLBACK Later(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
        {
            return CallWindowProcW(behind, hwnd, msg, wParam, lParam);
        }
    };
    HWND window = CreateWindowExW(0, u"SkinMenuOwner", u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procs::Own));
    CSkinMenu_AttachWindow(window, 1, nullptr, nullptr);
    // The call returns the procedure it replaces, here the menu's, and Later passes its messages
    // on to that.
    behind = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procs::Later)));
    // Later stays on top and goes on calling the menu's procedure after this, so that procedure
    // must still find its way to Own although the window no longer counts as attached.
    CSkinMenu_DetachWindow(window);
    EXPECT_FALSE(CSkinMenu_IsAttached(window));
    ownHeard = 0;
    ownHeardLast = false;
    SendMessageW(window, WM_APP + 7, 0, 0);
    // Exactly one: the message was neither lost nor delivered twice on its way down.
    EXPECT_EQ(ownHeard, 1);
    DestroyWindow(window);
    EXPECT_TRUE(ownHeardLast);
}

// Owner-drawn items get no mnemonics from the menu, so the attached window answers the typed
// letter: one item with it is chosen, several are stepped through, another letter is left to
// the window's own procedure.
TEST_F(Menus, TypedLettersStillChooseSkinnedItems)
{
    HMENU keys = CreatePopupMenu();
    AppendMenuW(keys, MF_STRING, 200, u"&Open");
    AppendMenuW(keys, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(keys, MF_STRING, 201, u"&Copy");
    AppendMenuW(keys, MF_STRING, 202, u"&Cut");
    AppendMenuW(keys, MF_STRING, 203, u"Save && &Quit");
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(keys), 0);
    MENUITEMINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoW(keys, 0, TRUE, &info);
    ASSERT_TRUE(info.fType & MFT_OWNERDRAW);
    struct Case {
        char16_t typed;
        int index;
        int how;
    };
    // The index is the position in the menu with the separator counted, so "&Copy" is 2 and "Save
    // && &Quit" 4. The letter s is ignored because a mnemonic is the letter after a single "&",
    // not the first letter of the text.
    const Case cases[] = {
        { u'o', 0, MNC_EXECUTE },
        { u'O', 0, MNC_EXECUTE },
        { u'q', 4, MNC_EXECUTE }, // "&&" is a plain "&"
        { u'c', 2, MNC_SELECT },
        { u's', 0, MNC_IGNORE },
        { u'z', 0, MNC_IGNORE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(char(c.typed));
        // The answer packs the item's position in the low word and the action in the high word.
        // MNC_EXECUTE chooses the item, MNC_SELECT just highlights it.
        const LRESULT answer
            = SendMessageW(owner, WM_MENUCHAR, MAKEWPARAM(c.typed, MF_POPUP), reinterpret_cast<LPARAM>(keys));
        EXPECT_EQ(int(HIWORD(answer)), c.how);
        // An ignored letter names no item, so its low word is not compared.
        if (c.how != MNC_IGNORE)
            EXPECT_EQ(int(LOWORD(answer)), c.index);
    }
    // With "&Copy" highlighted, "c" moves on to "&Cut".
    MENUITEMINFOW hilite {};
    hilite.cbSize = sizeof hilite;
    hilite.fMask = MIIM_STATE;
    hilite.fState = MFS_HILITE;
    SetMenuItemInfoW(keys, 2, TRUE, &hilite);
    // Makes sure the highlight took hold; without it the search would start at the top again and
    // answer 2 instead of 3.
    ASSERT_TRUE(GetMenuState(keys, 2, MF_BYPOSITION) & MF_HILITE);
    const LRESULT next = SendMessageW(owner, WM_MENUCHAR, MAKEWPARAM(u'c', MF_POPUP), reinterpret_cast<LPARAM>(keys));
    EXPECT_EQ(int(HIWORD(next)), MNC_SELECT);
    EXPECT_EQ(int(LOWORD(next)), 3);
    DestroyMenu(keys);
}

// The menu window's frame: a one-pixel outline on every edge pixel, the band inside it in the
// background colour, the middle left to the items.
TEST_F(SkinTest, TheMenuFrameHasAnOutlineOnEveryEdgePixelAndTheBandInside)
{
    HWND window = CreateWindowExW(0, u"SkinTestHost", u"", WS_POPUP, 50, 60, 30, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // As large as the window. The frame is expected from (0, 0) of the canvas although the window
    // stands at (50, 60) on the screen.
    glimmora::test::DibCanvas canvas(30, 20);
    CSkinMenuDrawer drawer;
    drawer.DrawFrame(window, canvas.dc());
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool edge = x == 0 || y == 0 || x == 29 || y == 19;
            // The band is 4 deep counted from the rim, outline included, so the test for the edge
            // has to win: (0, 10) is outline, (2, 10) band, and (4, 4) the first pixel of the
            // middle, expected white.
            const bool band = x < 4 || y < 4 || x >= 26 || y >= 16;
            const uint32_t expected = edge ? 0x525662u : band ? 0xFBFBFCu : 0xFFFFFFu;
            EXPECT_EQ(canvas.Colour(x, y), expected) << x << "," << y;
        }
    DestroyWindow(window);
}
