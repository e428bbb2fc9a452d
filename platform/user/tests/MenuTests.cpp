/*
 * Tests menus on two levels: calls that build, query and change them, and the modal loop that
 * TrackPopupMenu runs on screen. That call doesn't return until the menu closes, so a test queues
 * its input in `steps` beforehand, and the fixture's WM_ENTERIDLE handler runs one step each time
 * the loop has nothing left to do. Once the queue is empty the handler ends the menu, and the test
 * can check the return value and the messages logged in `rec`. Anything about the popup window
 * itself has to be captured inside a step, as the window is gone afterwards.
 */
#include "UserFixture.h"
#include "usertest_paint.h"

#include <deque>
#include <functional>

using namespace usertest;

namespace {

// Turns a COLORREF, with red in the low byte, into the opaque alpha-red-green-blue value that
// ShownPixel results are compared with: RGB(82, 86, 98) gives 0xFF525662.
constexpr uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8)
        | GetBValue(c);
}

// Queues both halves of the keystroke, so no key is left held down for the next step.
void Press(int vk)
{
    user::test::Key(vk, true);
    user::test::Key(vk, false);
}

// Looks up a top-level window of the system's menu class #32768. Passing one popup as `after`
// continues the search behind it, which is how a test detects a second, open submenu. Returns null
// when no menu is showing.
HWND PopupWindow(HWND after = nullptr)
{
    return FindWindowExW(nullptr, after, u"#32768", nullptr);
}

// A menu used by most tests: 저장, a separator, 복사 (grayed), a submenu 보기 with two items, 끝내기.
HMENU SampleMenu(HMENU* sub = nullptr)
{
    // The submenu is built first because MF_POPUP needs its handle. Once appended it belongs to
    // `menu` and is destroyed with it, so callers hand just the outer handle to Keep. Positions
    // are 0 for 101, 1 for the separator, 2 for 102, 3 for the submenu and 4 for 103.
    HMENU view = CreatePopupMenu();
    AppendMenuW(view, MF_STRING, 201, u"섬네일(&T)");
    AppendMenuW(view, MF_STRING | MF_CHECKED, 202, u"목록(&L)");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, u"저장(&S)\tCtrl+S");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 102, u"복사(&C)");
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"보기(&V)");
    AppendMenuW(menu, MF_STRING, 103, u"끝내기(&X)");
    if (sub)
        *sub = view;
    return menu;
}

// Fixture with an owner window for popups, a queue of steps that act while a menu is open, and a
// list of menus to destroy at the end.
class Menus : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        owner = Top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, { 100, 100, 700, 600 });
        SetForegroundWindow(owner);
        Pump();
        // Drops the messages from creating and activating the owner, so logs hold just what the
        // test causes.
        rec.Clear();
        // Each time the menu loop runs dry the next step runs; when none is left the menu ends.
        rec.handlers[WM_ENTERIDLE] = [this](HWND, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (steps.empty()) {
                // Ends the modal loop, so TrackPopupMenu returns even if a test's steps leave the
                // menu open.
                EndMenu();
            } else {
                // The step leaves the queue before it runs; if it re-enters this handler, the next
                // step is found there and not the same one again.
                auto step = std::move(steps.front());
                steps.pop_front();
                step();
                // Gives the loop a message to process, so that it runs dry once more and asks for
                // the next step even if this one queued no input.
                PostMessageW(owner, WM_NULL, 0, 0);
            }
            return 0;
        };
    }
    void TearDown() override
    {
        // Menus that aren't attached to a window aren't destroyed with it, so they are freed by
        // hand; each call also takes the submenus.
        for (HMENU m : menus)
            DestroyMenu(m);
        UserTest::TearDown();
    }
    // Registers a menu for destruction in TearDown and passes it through. Give it top-level
    // handles only, since a submenu goes with its parent.
    HMENU Keep(HMENU m)
    {
        menus.push_back(m);
        return m;
    }
    // Moves the pointer onto an item of the shown popup that holds `menu`.
    static void PointAt(HMENU menu, UINT position)
    {
        // With a null window the rectangle comes back in screen coordinates, which MouseMove
        // takes. The popup must be showing. A failed assertion leaves just this helper, so the
        // pointer stays put and the step carries on.
        RECT r {};
        ASSERT_TRUE(GetMenuItemRect(nullptr, menu, position, &r));
        user::test::MouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    HWND owner { nullptr };
    // Steps run from front to back, one per idle moment. Lambdas that capture test locals by
    // reference rely on TrackPopupMenu returning before those locals go out of scope.
    std::deque<std::function<void()>> steps;
    std::vector<HMENU> menus;
};

} // namespace

TEST_F(Menus, ItemsAnswerByPositionAndByCommandThroughSubmenus)
{
    HMENU view = nullptr;
    HMENU menu = Keep(SampleMenu(&view));
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 0), 101u);
    EXPECT_EQ(GetMenuItemID(menu, 1), 0u); // separator
    EXPECT_EQ(GetMenuItemID(menu, 3), UINT(-1)); // popup
    // Position 9 doesn't exist, and it gives the same -1 as a popup item does, so the value alone
    // can't tell the two apart.
    EXPECT_EQ(GetMenuItemID(menu, 9), UINT(-1));
    EXPECT_EQ(GetSubMenu(menu, 3), view);
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);

    struct StateCase {
        UINT item;
        UINT flags;
        UINT expected;
    };
    // For a popup item the state holds the number of submenu items in bits 8 to 15: two items and
    // MF_POPUP give 0x210. An unknown command gives -1, which has every flag bit set, so compare
    // with it before testing flags.
    const StateCase states[] = {
        { 101, MF_BYCOMMAND, MF_STRING },
        { 102, MF_BYCOMMAND, MF_GRAYED },
        { 1, MF_BYPOSITION, MF_SEPARATOR },
        { 3, MF_BYPOSITION, (2u << 8) | MF_POPUP },
        { 202, MF_BYCOMMAND, MF_CHECKED }, // found in the submenu
        { 999, MF_BYCOMMAND, UINT(-1) },
    };
    for (const auto& c : states)
        EXPECT_EQ(GetMenuState(menu, c.item, c.flags), c.expected) << c.item;

    WCHAR text[64];
    // The length counts the ampersand, the brackets and the tab but not the terminator: 2 + 4 + 1
    // + 6 = 13.
    EXPECT_EQ(GetMenuStringW(menu, 101, text, 64, MF_BYCOMMAND), 13);
    EXPECT_EQ(std::u16string(text), u"저장(&S)\tCtrl+S");
    // A buffer of 3 holds two characters and the terminator. The null buffer below copies nothing
    // and reports the full length.
    EXPECT_EQ(GetMenuStringW(menu, 101, text, 3, MF_BYCOMMAND), 2); // cut to the buffer
    EXPECT_EQ(std::u16string(text), u"저장");
    EXPECT_EQ(GetMenuStringW(menu, 101, nullptr, 0, MF_BYCOMMAND), 13);

    // Returns the state before the change, so the two calls report grayed and then enabled, and
    // leave the item grayed as it was. MF_BYCOMMAND is zero, so leaving it out still means lookup
    // by id. A missing item gives -1.
    EXPECT_EQ(EnableMenuItem(menu, 102, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(menu, 102, MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 777, MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(menu, 202, MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 202, MF_CHECKED), MF_UNCHECKED);

    // Checks 201 and clears the rest of the range 201 to 202 in one call. It also sets the radio
    // type on the checked item, which the type query below confirms.
    EXPECT_TRUE(CheckMenuRadioItem(view, 201, 202, 201, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(view, 201, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuState(view, 202, MF_BYCOMMAND) & MF_CHECKED, 0u);
    MENUITEMINFOW mii {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(view, 201, FALSE, &mii));
    EXPECT_EQ(mii.fType & MFT_RADIOCHECK, MFT_RADIOCHECK);

    EXPECT_TRUE(SetMenuDefaultItem(menu, 103, FALSE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), 103u);
    // The second argument chooses the form of the answer: the same default item is id 103 or
    // position 4. Setting -1 clears the default.
    EXPECT_EQ(GetMenuDefaultItem(menu, TRUE, 0), 4u);
    EXPECT_TRUE(SetMenuDefaultItem(menu, UINT(-1), FALSE));
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), UINT(-1));
}

TEST_F(Menus, InsertModifyDeleteAndRemoveKeepWindowsRules)
{
    HMENU view = nullptr;
    HMENU menu = Keep(SampleMenu(&view));
    // Inserting by command puts the new item in front of 103, at position 4, and pushes 103 to 5.
    ASSERT_TRUE(InsertMenuW(menu, 103, MF_BYCOMMAND | MF_STRING, 104, u"인쇄(&P)"));
    EXPECT_EQ(GetMenuItemID(menu, 4), 104u);
    ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 100, u"열기"));
    EXPECT_EQ(GetMenuItemID(menu, 0), 100u);

    MENUITEMINFOW add {};
    add.cbSize = sizeof add;
    add.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE;
    add.wID = 105;
    add.dwTypeData = const_cast<LPWSTR>(u"정보");
    add.dwItemData = 0xABC;
    add.fState = MFS_DISABLED;
    // TRUE makes the second argument a position. The menu now reads 100, 105, 101, separator, 102,
    // submenu, 104, 103.
    ASSERT_TRUE(InsertMenuItemW(menu, 1, TRUE, &add));

    MENUITEMINFOW get {};
    get.cbSize = sizeof get;
    get.fMask = MIIM_ID | MIIM_STRING | MIIM_DATA | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU;
    get.dwTypeData = nullptr;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 105, FALSE, &get));
    EXPECT_EQ(get.cch, 2u); // the length when no buffer is given
    WCHAR buffer[8];
    get.dwTypeData = buffer;
    // `cch` is both input and output: the call above left the text length 2 in it, so it must be
    // set to the buffer size again before text is fetched.
    get.cch = 8;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 1, TRUE, &get));
    EXPECT_EQ(std::u16string(buffer), u"정보");
    EXPECT_EQ(get.cch, 2u);
    EXPECT_EQ(get.wID, 105u);
    EXPECT_EQ(get.dwItemData, 0xABCu);
    EXPECT_EQ(get.fState, MFS_DISABLED);
    EXPECT_EQ(get.fType, MFT_STRING);
    EXPECT_EQ(get.hSubMenu, nullptr);

    // An owner-drawn rewrite keeps the label for GetMenuString, as skinned menus need.
    ASSERT_TRUE(ModifyMenuW(menu, 101, MF_BYCOMMAND | MF_OWNERDRAW, 101, reinterpret_cast<LPCWSTR>(7)));
    WCHAR text[32];
    EXPECT_EQ(GetMenuStringW(menu, 101, text, 32, MF_BYCOMMAND), 13);
    // The mask drops MIIM_STRING, so the stale buffer and count in `get` play no part. The data
    // value 7 is what ModifyMenu received in place of a text pointer.
    get.fMask = MIIM_FTYPE | MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 101, FALSE, &get));
    EXPECT_EQ(get.fType, MFT_OWNERDRAW);
    EXPECT_EQ(get.dwItemData, 7u);

    MENUITEMINFOW set {};
    set.cbSize = sizeof set;
    set.fMask = MIIM_STRING;
    set.dwTypeData = const_cast<LPWSTR>(u"다른 이름으로 저장");
    ASSERT_TRUE(SetMenuItemInfoW(menu, 104, FALSE, &set));
    // The new label has 10 characters, counting its two spaces. The mask held only MIIM_STRING, so
    // nothing else in `set` is applied.
    EXPECT_EQ(GetMenuStringW(menu, 104, text, 32, MF_BYCOMMAND), 10);

    // RemoveMenu leaves the submenu alive, DeleteMenu destroys it.
    int popupPos = -1;
    // Earlier inserts have moved the submenu from 3 to 5, so its position is looked up by handle
    // instead of assumed.
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (GetSubMenu(menu, i) == view)
            popupPos = i;
    ASSERT_GE(popupPos, 0);
    ASSERT_TRUE(RemoveMenu(menu, static_cast<UINT>(popupPos), MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(view));
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"보기"));
    // The submenu was just appended again, so it sits at count - 1. Deleting it there ends its
    // life, whereas the removal above merely detached it.
    ASSERT_TRUE(DeleteMenu(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(view));
    EXPECT_FALSE(DeleteMenu(menu, 999, MF_BYCOMMAND));
    EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);

    // Not handed to Keep, because the test destroys it itself. Destruction reaches the attached
    // `inner` too, and a second attempt on the dead handle fails with an error code.
    HMENU other = CreatePopupMenu();
    HMENU inner = CreatePopupMenu();
    AppendMenuW(other, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), u"x");
    EXPECT_TRUE(DestroyMenu(other));
    EXPECT_FALSE(IsMenu(inner));
    EXPECT_FALSE(DestroyMenu(other));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
}

TEST_F(Menus, TablesBuildMenusLoadableByIdOrName)
{
    // The rows list the tree depth first. MF_POPUP opens a level whose entries follow at once, and
    // MF_END marks the last entry of its level. So 32835 closes the sort submenu, 32791 closes the
    // first popup, and "Second" is the last entry of the bar even though its own child still
    // follows.
    static constexpr user::MenuEntry kRows[] = {
        { MF_POPUP, 0, u"ThumbListMenu" },
        { 0, 32776, u"개별사진 편집하기(&I)" },
        { MF_SEPARATOR, 0, nullptr },
        { MF_POPUP, 0, u"정렬 기준(&O)" },
        { 0, 32830, u"이름순(&N)" },
        { MF_END | MF_GRAYED, 32835, u"크기순(&G)" },
        { MF_END, 32791, u"탐색기로 보기(&Z)" },
        { MF_POPUP | MF_END, 0, u"Second" },
        { MF_END, 1, u"one" },
    };
    // The same table is registered under a number and under a string. The caption in the first row
    // is only that item's label; the lookup uses the name given here.
    user::RegisterMenuResource(MAKEINTRESOURCEW(201), kRows);
    user::RegisterMenuResource(u"ThumbListMenu", kRows);

    // The lower-case spelling finds the table registered with capitals, so string names match
    // without regard to case. Each load yields a menu of its own, which is kept for destruction.
    for (LPCWSTR name : { MAKEINTRESOURCEW(201), static_cast<LPCWSTR>(u"thumblistmenu") }) {
        HMENU bar = Keep(LoadMenuW(nullptr, name));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(GetMenuItemCount(bar), 2);
        HMENU popup = GetSubMenu(bar, 0);
        ASSERT_EQ(GetMenuItemCount(popup), 4);
        EXPECT_EQ(GetMenuItemID(popup, 0), 32776u);
        EXPECT_EQ(GetMenuState(popup, 1, MF_BYPOSITION), MF_SEPARATOR);
        HMENU sort = GetSubMenu(popup, 2);
        ASSERT_EQ(GetMenuItemCount(sort), 2);
        // Exact equality matters: MF_END has the same bit value as MF_HILITE, so a table marker
        // left in the state would show up here as a highlight.
        EXPECT_EQ(GetMenuState(sort, 32835, MF_BYCOMMAND), MF_GRAYED);
        EXPECT_EQ(GetMenuItemID(popup, 3), 32791u);
        WCHAR text[32];
        GetMenuStringW(popup, 3, text, 32, MF_BYPOSITION);
        EXPECT_EQ(std::u16string(text), u"탐색기로 보기(&Z)");
        EXPECT_EQ(GetMenuItemID(GetSubMenu(bar, 1), 0), 1u);
    }
    EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(999)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(Menus, KeysNavigateSkipSeparatorsAndReturnTheCommand)
{
    HMENU menu = Keep(SampleMenu());
    struct Case {
        std::vector<int> keys;
        UINT expected;
    };
    // Down from nothing selects position 0, and the next Down skips the separator and lands on the
    // grayed item at 2. Right on the submenu item opens it with its first item selected, so one
    // more Down reaches 202. In the longest case a second Down wraps to 201, Left returns to
    // position 3 and Down moves on to 103.
    const Case cases[] = {
        { { VK_DOWN, VK_RETURN }, 101 },
        { { VK_DOWN, VK_DOWN, VK_RETURN }, 0 }, // grayed: Enter does nothing, Escape ends below
        { { VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN }, 103 },
        { { VK_UP, VK_RETURN }, 103 }, // from nothing, up wraps to the last item
        { { VK_END, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN }, 202 },
        { { VK_END, VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_LEFT, VK_DOWN, VK_RETURN }, 103 },
        { { VK_RIGHT, VK_ESCAPE, VK_DOWN, VK_RETURN }, 0 },
        { { 'X' }, 103 }, // mnemonic
        { { 'V', VK_DOWN, VK_RETURN }, 202 }, // mnemonic of a submenu opens it
        { { VK_ESCAPE }, 0 },
    };
    for (const auto& c : cases) {
        // A case can finish before its queue does, for example when Return picks an item, so
        // leftovers must not leak into the next case.
        steps.clear();
        for (int vk : c.keys)
            steps.push_back([vk] { Press(vk); });
        // One Escape closes one level, so two are enough for the submenu and the root if the keys
        // left both open.
        steps.push_back([] { Press(VK_ESCAPE); });
        steps.push_back([] { Press(VK_ESCAPE); });
        // With TPM_RETURNCMD the result is the chosen command id, or 0 when the menu is cancelled.
        UINT got = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr));
        EXPECT_EQ(got, c.expected) << "case ending " << c.keys.back() << " of " << c.keys.size();
        // However the menu ended, neither its window nor its mouse capture may outlive the call.
        EXPECT_EQ(PopupWindow(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST_F(Menus, NotificationsComeInWindowsOrderAndTheCommandIsPosted)
{
    HMENU view = nullptr;
    HMENU menu = Keep(SampleMenu(&view));
    steps = { [] { Press(VK_DOWN); }, [] { Press(VK_END); }, [] { Press(VK_UP); }, [] { Press(VK_RIGHT); },
        [] { Press(VK_RETURN); } };
    // Without TPM_RETURNCMD the result only tells success, and the chosen id travels in
    // WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 200, 200, 0, owner, nullptr));

    std::vector<UINT> wanted = { WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP };
    // Picks out the owner's menu messages, so that idle, input and paint traffic in the log can't
    // shift the positions tested below.
    std::vector<Logged> menuMessages;
    for (auto& l : rec.log)
        if (l.hwnd == owner
            && (l.message == WM_ENTERMENULOOP || l.message == WM_INITMENU || l.message == WM_INITMENUPOPUP
                || l.message == WM_MENUSELECT || l.message == WM_UNINITMENUPOPUP || l.message == WM_EXITMENULOOP))
            menuMessages.push_back(l);
    // A hard stop, because the checks below index from both ends and would read outside the vector
    // if it were too short.
    ASSERT_GE(menuMessages.size(), 10u);
    EXPECT_EQ(menuMessages[0].message, WM_ENTERMENULOOP);
    // TRUE marks the loop of a popup opened by TrackPopupMenu, as opposed to one started from a
    // menu bar.
    EXPECT_EQ(menuMessages[0].wParam, WPARAM(TRUE));
    EXPECT_EQ(menuMessages[1].message, WM_INITMENU);
    EXPECT_EQ(menuMessages[2].message, WM_INITMENUPOPUP);
    EXPECT_EQ(reinterpret_cast<HMENU>(menuMessages[2].wParam), menu);
    // Down selects 저장: id and flags in wParam, the menu in lParam.
    EXPECT_EQ(menuMessages[3].message, WM_MENUSELECT);
    EXPECT_EQ(LOWORD(menuMessages[3].wParam), 101);
    EXPECT_EQ(HIWORD(menuMessages[3].wParam) & MF_HILITE, MF_HILITE);
    EXPECT_EQ(reinterpret_cast<HMENU>(menuMessages[3].lParam), menu);
    // Up from 끝내기 selects the popup item by position; Right opens it with its position.
    auto popupSelect = std::find_if(menuMessages.begin(), menuMessages.end(),
        [](const Logged& l) { return l.message == WM_MENUSELECT && (HIWORD(l.wParam) & MF_POPUP); });
    ASSERT_NE(popupSelect, menuMessages.end());
    // For an item that opens a submenu the low word holds its position, 3, where an ordinary item
    // reports its command id.
    EXPECT_EQ(LOWORD(popupSelect->wParam), 3);
    // The search starts at index 3 to pass over the root popup's own WM_INITMENUPOPUP at index 2.
    auto subInit = std::find_if(
        menuMessages.begin() + 3, menuMessages.end(), [](const Logged& l) { return l.message == WM_INITMENUPOPUP; });
    ASSERT_NE(subInit, menuMessages.end());
    EXPECT_EQ(reinterpret_cast<HMENU>(subInit->wParam), view);
    EXPECT_EQ(LOWORD(subInit->lParam), 3);
    // Closing: both popups uninitialised (the submenu first), the end select, the loop's end.
    size_t n = menuMessages.size();
    EXPECT_EQ(menuMessages[n - 4].message, WM_UNINITMENUPOPUP);
    EXPECT_EQ(reinterpret_cast<HMENU>(menuMessages[n - 4].wParam), view);
    EXPECT_EQ(menuMessages[n - 3].message, WM_UNINITMENUPOPUP);
    EXPECT_EQ(reinterpret_cast<HMENU>(menuMessages[n - 3].wParam), menu);
    EXPECT_EQ(menuMessages[n - 2].message, WM_MENUSELECT);
    // Flags of 0xFFFF together with a null menu mean that the menu has closed, not that an item
    // was selected.
    EXPECT_EQ(menuMessages[n - 2].wParam, MAKEWPARAM(0, 0xFFFF));
    EXPECT_EQ(menuMessages[n - 2].lParam, 0);
    EXPECT_EQ(menuMessages[n - 1].message, WM_EXITMENULOOP);

    // The command arrives afterwards, posted, from a menu (high word 0).
    EXPECT_TRUE(rec.Of(WM_COMMAND).empty());
    // The command is still in the queue when TrackPopupMenu returns, and it is dispatched here. A
    // handler therefore runs after the menu is completely gone.
    Pump();
    auto commands = rec.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(201, 0)); // first item of the submenu
    EXPECT_EQ(commands[0].lParam, 0);

    // TPM_NONOTIFY: no notifications at all, the result only.
    rec.Clear();
    // The steps still run under TPM_NONOTIFY, so WM_ENTERIDLE keeps reaching the owner; that is
    // why it isn't in the list of silenced messages.
    steps = { [] { Press(VK_DOWN); }, [] { Press(VK_RETURN); } };
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 200, 200, 0, owner, nullptr), 101);
    for (UINT m :
        { WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_MENUSELECT, WM_UNINITMENUPOPUP, WM_EXITMENULOOP })
        EXPECT_TRUE(rec.Of(m).empty()) << m;
    // Pumping again shows that TPM_RETURNCMD posts nothing: the id comes back as the result alone.
    Pump();
    EXPECT_TRUE(rec.Of(WM_COMMAND).empty());
}

TEST_F(Menus, MouseChoosesOnReleaseOpensSubmenusOnHoverAndClicksOutsideCancel)
{
    HMENU view = nullptr;
    HMENU menu = Keep(SampleMenu(&view));
    // Click on 끝내기.
    steps = { [&] { PointAt(menu, 4); }, [] { user::test::Click(); } };
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 103);

    // Hover on 보기 opens the submenu after the menu delay; then a click in it.
    bool subShown = false;
    // Moving and waiting are separate steps, so the menu has handled the hover before the clock
    // advances by 400 ms. The submenu has a rectangle to point at only once it is shown, so the
    // third step must come after the delay.
    steps = { [&] { PointAt(menu, 3); }, [] { user::test::AdvanceClock(400); },
        [&] {
            // The inner call finds one popup and the outer one continues behind it, so the result
            // is non-null only if two are open.
            subShown = PopupWindow(PopupWindow()) != nullptr;
            PointAt(view, 1);
        },
        [] { user::test::Click(); } };
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 202);
    EXPECT_TRUE(subShown);

    // A grayed item and the separator take no click (the separator is never highlighted); a
    // click outside cancels and is eaten.
    UINT separatorState = 0, grayedState = 0;
    steps = { [&] { PointAt(menu, 2); }, [] { user::test::Click(); }, [&] { PointAt(menu, 1); },
        [&] {
            // Both states are read while the pointer rests on the separator: it takes no
            // highlight, and the grayed item has lost the one it may have had.
            separatorState = GetMenuState(menu, 1, MF_BYPOSITION);
            grayedState = GetMenuState(menu, 2, MF_BYPOSITION);
            user::test::Click();
        },
        [] { user::test::MouseMove(650, 500); }, [] { user::test::Click(); } };
    // Cleared so that a WM_LBUTTONDOWN in the log could only come from this run. The outside click
    // at (650, 500) lies over the owner, which would receive it if the menu passed it on.
    rec.Clear();
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 0);
    EXPECT_TRUE(rec.Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(separatorState & MF_HILITE, 0u);
    EXPECT_EQ(grayedState & MF_HILITE, 0u);
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION) & MF_HILITE, 0u); // cleared after the menu

    // The right button chooses only with TPM_RIGHTBUTTON.
    steps = { [&] { PointAt(menu, 0); }, [] { user::test::Click(VK_RBUTTON); }, [] { Press(VK_ESCAPE); } };
    // The right click does nothing here, so the menu stays open until the Escape step cancels it
    // and gives 0.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr), 0);
    steps = { [&] { PointAt(menu, 0); }, [] { user::test::Click(VK_RBUTTON); } };
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, 200, 200, 0, owner, nullptr), 101);
}

TEST_F(Menus, OwnerDrawnItemsAreMeasuredThenDrawnWithTheirStates)
{
    HMENU menu = Keep(CreatePopupMenu());
    // For owner-drawn items the text argument carries a plain value instead, and it comes back as
    // `itemData` in the measure and draw requests.
    AppendMenuW(menu, MF_OWNERDRAW, 11, reinterpret_cast<LPCWSTR>(0x100));
    AppendMenuW(menu, MF_OWNERDRAW | MF_GRAYED | MF_CHECKED, 12, reinterpret_cast<LPCWSTR>(0x200));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    rec.handlers[WM_MEASUREITEM] = [](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lp);
        mis->itemWidth = 120;
        mis->itemHeight = mis->itemID == 11 ? 30 : 25;
        return TRUE;
    };
    std::vector<DRAWITEMSTRUCT> draws;
    std::vector<HWND> drawnOn; // skinned menus find the popup to fill through WindowFromDC
    // The structure is copied for later checks, but the window must be looked up now, as the
    // device context is only good during the message.
    rec.handlers[WM_DRAWITEM] = [&](HWND, WPARAM, LPARAM lp) -> std::optional<LRESULT> {
        draws.push_back(*reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
        drawnOn.push_back(WindowFromDC(draws.back().hDC));
        return TRUE;
    };
    HWND popup = nullptr;
    // The single step notes the window while it exists and selects the first item; at the next
    // idle moment the empty queue ends the menu.
    steps = { [&] {
        popup = PopupWindow();
        Press(VK_DOWN);
    } };
    TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr);

    auto measures = rec.Of(WM_MEASUREITEM);
    // Two requests for three items: the separator isn't owner-drawn, so its size is not asked for.
    // A wParam of 0 says that the request comes from a menu and not from a control.
    ASSERT_EQ(measures.size(), 2u);
    EXPECT_EQ(measures[0].wParam, 0u);
    // Measuring comes before any drawing.
    std::vector<UINT> order;
    for (auto& l : rec.log)
        if (l.message == WM_MEASUREITEM || l.message == WM_DRAWITEM)
            order.push_back(l.message);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], WM_MEASUREITEM);
    EXPECT_EQ(order[1], WM_MEASUREITEM);
    EXPECT_EQ(order[2], WM_DRAWITEM);

    ASSERT_GE(draws.size(), 3u);
    for (HWND on : drawnOn)
        EXPECT_EQ(on, popup);
    EXPECT_EQ(draws[0].CtlType, ODT_MENU);
    EXPECT_EQ(draws[0].CtlID, 0u);
    EXPECT_EQ(draws[0].itemID, 11u);
    EXPECT_EQ(draws[0].itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(draws[0].itemState, 0u);
    EXPECT_EQ(draws[0].itemData, 0x100u);
    EXPECT_EQ(reinterpret_cast<HMENU>(draws[0].hwndItem), menu);
    EXPECT_EQ(draws[0].rcItem.bottom - draws[0].rcItem.top, 30);
    EXPECT_EQ(draws[0].rcItem.right - draws[0].rcItem.left, 120);
    EXPECT_EQ(draws[1].itemID, 12u);
    EXPECT_EQ(draws[1].itemState, ODS_GRAYED | ODS_CHECKED);
    // The first item is 30 high, so the second begins at 30.
    EXPECT_EQ(draws[1].rcItem.top, 30);
    // Down selects the first item: redrawn selected.
    EXPECT_EQ(draws.back().itemID, 11u);
    EXPECT_EQ(draws.back().itemAction, ODA_SELECT);
    EXPECT_EQ(draws.back().itemState, ODS_SELECTED);

    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(PopupWindow(), nullptr); // gone after the menu
}

TEST_F(Menus, PopupIsARealWindowThatHooksCanSubclass)
{
    HMENU menu = Keep(SampleMenu());
    // The window procedure and the hook are plain functions that can't capture locals, so they
    // share state through statics. These are reset by hand, since a repeated run in the same
    // process would otherwise start with old values.
    static WNDPROC s_previous = nullptr;
    static HWND s_subclassed = nullptr;
    static int s_printed = 0;
    s_previous = nullptr;
    s_subclassed = nullptr;
    s_printed = 0;
    static constexpr COLORREF kFrameColor = RGB(82, 86, 98);
    struct Skin {
        // Paints its own frame and passes the other messages to the procedure it replaced.
        // WM_NCPAINT returns without that call, because the default would draw the standard frame
        // over this one.
        static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        {
            if (message == WM_NCPAINT) {
                HDC hdc = GetWindowDC(hwnd);
                RECT wr;
                GetWindowRect(hwnd, &wr);
                // A window DC has its origin at the window's top left corner, so the screen
                // rectangle is moved to start at 0, 0.
                RECT all { 0, 0, wr.right - wr.left, wr.bottom - wr.top };
                HBRUSH b = CreateSolidBrush(kFrameColor);
                FrameRect(hdc, &all, b);
                DeleteObject(b);
                ReleaseDC(hwnd, hdc);
                return 0;
            }
            if (message == WM_PRINT)
                ++s_printed;
            return CallWindowProcW(s_previous, hwnd, message, wParam, lParam);
        }
        // Sees sent messages before the target window does. It catches WM_CREATE of a window of
        // class #32768 and swaps in Proc at that point, ahead of the popup's first frame paint.
        // The previous procedure is stored for Proc to call, and the message then goes on down the
        // hook chain.
        static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam)
        {
            auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
            WCHAR name[64] {};
            if (code == HC_ACTION && cwp->message == WM_CREATE && GetClassNameW(cwp->hwnd, name, 64)
                && std::u16string(name) == u"#32768") {
                s_subclassed = cwp->hwnd;
                s_previous = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(cwp->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
            }
            return CallNextHookEx(nullptr, code, wParam, lParam);
        }
    };
    // The menu's own frame first: an outline in the shadow colour around menu-coloured bands.
    uint32_t corner = 0, inner = 0;
    // Read before the hook is installed: pixel (0, 0) lies on the one-pixel outline and (1, 1)
    // just inside it.
    steps = { [&] {
        corner = user::test::ShownPixel(PopupWindow(), 0, 0);
        inner = user::test::ShownPixel(PopupWindow(), 1, 1);
    } };
    TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr);
    EXPECT_EQ(corner, Argb(GetSysColor(COLOR_BTNSHADOW)));
    EXPECT_EQ(inner, Argb(GetSysColor(COLOR_MENU)));

    // Limited to the current thread, so it needs no module handle. It must be set before
    // TrackPopupMenu, which creates the popup that the hook waits for.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &Skin::Hook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);

    uint32_t highlight = 0, text = 0;
    HMENU fromWindow = nullptr;
    RECT wr {};
    uint32_t printed = 0;
    // Down comes in a step of its own, so the selection has been painted by the time the next step
    // reads pixels.
    steps = { [] { Press(VK_DOWN); },
        [&] {
            HWND popup = PopupWindow();
            // A failure here leaves only the lambda; the checks after the menu still run, on the
            // initial values.
            ASSERT_EQ(popup, s_subclassed);
            fromWindow = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
            GetWindowRect(popup, &wr);
            corner = user::test::ShownPixel(popup, 0, 0);
            // The selected first item: highlight at its left edge.
            highlight = user::test::ShownPixel(popup, 3 + 2, 3 + 2);
            // The unselected 끝내기 row: menu colour away from its text.
            RECT r;
            GetMenuItemRect(nullptr, menu, 4, &r);
            // Item rectangles are in screen coordinates and ShownPixel takes window ones, so the
            // window's corner is subtracted. Four pixels in from the right edge is clear of the
            // label.
            text = user::test::ShownPixel(popup, r.right - wr.left - 4, r.top - wr.top + 2);
            HDC screen = GetDC(nullptr);
            HDC mem = CreateCompatibleDC(screen);
            // Made to match the screen and not `mem`, because a fresh memory DC holds a monochrome
            // bitmap and would give one without colour.
            HBITMAP bmp = CreateCompatibleBitmap(screen, wr.right - wr.left, wr.bottom - wr.top);
            HGDIOBJ old = SelectObject(mem, bmp);
            PrintWindow(popup, mem, 0);
            printed = GetPixel(mem, 5, 5);
            // A bitmap can't be deleted while it is selected, so the old one goes back first.
            SelectObject(mem, old);
            DeleteObject(bmp);
            DeleteDC(mem);
            ReleaseDC(nullptr, screen);
        } };
    TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr);
    // Removed at once, or later popups on this thread would be subclassed too.
    UnhookWindowsHookEx(hook);

    EXPECT_EQ(fromWindow, menu);
    EXPECT_EQ(wr.left, 200);
    EXPECT_EQ(wr.top, 200);
    EXPECT_EQ(corner, Argb(kFrameColor)); // the subclass painted the frame
    EXPECT_EQ(highlight, Argb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(text, Argb(GetSysColor(COLOR_MENU)));
    // PrintWindow reached the subclass as exactly one WM_PRINT, and Proc passed it on, which is
    // why the copy has content.
    EXPECT_EQ(s_printed, 1);
    // GetPixel returns a COLORREF, so this comparison goes without Argb.
    EXPECT_EQ(printed, GetSysColor(COLOR_HIGHLIGHT)); // WM_PRINT drew the selected item
}

TEST_F(Menus, AlignmentFlagsPlaceThePopupAndTheWorkAreaKeepsIt)
{
    HMENU menu = Keep(SampleMenu());
    struct Case {
        UINT flags;
        POINT at;
        // Expected corner: which window edges lie on the point, or the work area's edges.
        bool right;
        bool bottom;
    };
    const Case cases[] = {
        { TPM_LEFTALIGN | TPM_TOPALIGN, { 300, 300 }, false, false },
        { TPM_RIGHTALIGN | TPM_BOTTOMALIGN, { 800, 700 }, true, true },
        { TPM_LEFTALIGN, { 1910, 1030 }, true, true }, // no room right and below: flipped over the point
    };
    for (const auto& c : cases) {
        RECT wr {};
        // The rectangle has to be read while the popup is open. If the step never ran, `wr` would
        // stay zero and the comparison with the point would fail.
        steps = { [&] { GetWindowRect(PopupWindow(), &wr); } };
        TrackPopupMenu(menu, c.flags | TPM_RETURNCMD, c.at.x, c.at.y, 0, owner, nullptr);
        // `right` and `bottom` pick the edge that must lie on the point. At (1910, 1030) the flags
        // ask for left and top, but the popup opens to the other side, so its right and bottom
        // edges are the ones found there.
        EXPECT_EQ(c.right ? wr.right : wr.left, c.at.x) << c.flags;
        EXPECT_EQ(c.bottom ? wr.bottom : wr.top, c.at.y) << c.flags;
    }
    // Centred on a point near the bottom edge: pushed up into the work area (above the bar).
    RECT wr {};
    steps = { [&] { GetWindowRect(PopupWindow(), &wr); } };
    TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_VCENTERALIGN | TPM_RETURNCMD, 5, 1075, 0, owner, nullptr);
    // Centring on x = 5 would put part of the popup left of the screen, so it is moved to 0. The
    // point at y = 1075 lies below the work area, which ends at 1040, and the bottom edge stops
    // there.
    EXPECT_EQ(wr.left, 0);
    EXPECT_EQ(wr.bottom, 1040);
}

TEST_F(Menus, SystemMenuAndBadArguments)
{
    HMENU sys = GetSystemMenu(owner, FALSE);
    ASSERT_NE(sys, nullptr);
    // Asking again returns the same handle, so changes made through `sys` stay with the window's
    // menu.
    EXPECT_EQ(GetSystemMenu(owner, FALSE), sys);
    EXPECT_NE(GetMenuState(sys, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND), UINT(-1));
    // The result is the previous state, and -1 would mean that the item is missing; any other
    // value will do here.
    EXPECT_TRUE(EnableMenuItem(sys, static_cast<UINT>(SC_SIZE), MF_BYCOMMAND | MF_GRAYED | MF_DISABLED) != -1);
    EXPECT_EQ(GetMenuState(sys, static_cast<UINT>(SC_SIZE), MF_BYCOMMAND), MF_GRAYED | MF_DISABLED);
    // TRUE restores the standard menu: the window's copy is destroyed, so nothing is returned and
    // the handle obtained earlier goes dead.
    EXPECT_EQ(GetSystemMenu(owner, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(sys));

    EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x1234), 0, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    HMENU menu = Keep(SampleMenu());
    // The menu is valid here, so the missing owner window is what makes the call fail.
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // One menu at a time per thread.
    BOOL nested = TRUE;
    DWORD error = 0;
    // The inner call runs from a step while the outer menu is open. `nested` starts as TRUE, so
    // finding FALSE later proves that the step ran. The error is read right after the call, before
    // closing the outer menu can overwrite it.
    steps = { [&] {
        nested = TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
        error = GetLastError();
    } };
    TrackPopupMenu(menu, TPM_RETURNCMD, 200, 200, 0, owner, nullptr);
    EXPECT_FALSE(nested);
    EXPECT_EQ(error, ERROR_POPUP_ALREADY_ACTIVE);
}
