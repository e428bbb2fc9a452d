// Fold, text and transparent buttons, the skinned tab control and the combo box.

#include "SkinFixture.h"

#include "common/dragdrop/CIDropTarget.h"
#include "buttons/CImageButton.h"
#include "buttons/CSkinFoldButton.h"
#include "buttons/CTextButton.h"
#include "buttons/CTransparentButton.h"
#include "lists/CSkinComboBox.h"
#include "lists/CSkinTabCtrl.h"

using namespace common;

using namespace skin;

using namespace skintest;

namespace {

// Keeps the order of arrival, so a test can count the commands and read the parameters of the
// first.
std::vector<Seen> Commands(const std::vector<Seen>& seen)
{
    std::vector<Seen> out;
    for (const Seen& s : seen)
        if (s.message == WM_COMMAND)
            out.push_back(s);
    return out;
}

} // namespace

TEST_F(SkinTest, FoldButtonTogglesOnAClickInsideAndUnfoldsUnderADrag)
{
    CSkinFoldButton fold;
    fold.SetAcceptDrag(0);
    RECT place { 0, 0, 200, 24 };
    fold.Create(m_host, &place, u"사진", WS_CHILD | WS_VISIBLE);
    fold.SetNotify(m_host, 42);
    SendMessageW(fold.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // x 300 lies beyond the button's width of 200.
    SendMessageW(fold.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 10)); // released outside
    Pump();
    EXPECT_EQ(fold.GetFolded(), 0);
    EXPECT_TRUE(Commands(SeenBetween(WM_COMMAND, WM_COMMAND)).empty());
    SendMessageW(fold.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)); // a drag from elsewhere let go here
    Pump();
    EXPECT_EQ(fold.GetFolded(), 0);
    EXPECT_TRUE(Commands(SeenBetween(WM_COMMAND, WM_COMMAND)).empty());
    SendMessageW(fold.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(fold.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    Pump();
    EXPECT_EQ(fold.GetFolded(), 1);
    auto commands = Commands(SeenBetween(WM_COMMAND, WM_COMMAND));
    // The list has not been cleared since the start, so a single entry also confirms that the two
    // releases before sent nothing.
    ASSERT_EQ(commands.size(), 1u);
    // The id is in the low word with notification code 0, and lParam names the button's window.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(42, 0));
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(fold.m_hWnd));

    ClearSeen();
    // Starts as a copy, so the DROPEFFECT_NONE found afterwards can only have been written through
    // the pointer during the message.
    DWORD effect = DROPEFFECT_COPY;
    // Lives on the stack and is passed by address, which works because SendMessageW returns after
    // the message has been handled.
    DropTargetEvent drag { nullptr, 0, { 0, 0 }, &effect };
    SendMessageW(fold.m_hWnd, WM_DROPTARGET_DRAGENTER, reinterpret_cast<WPARAM>(&drag), 0);
    Pump();
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(fold.GetFolded(), 0);
    EXPECT_EQ(Commands(SeenBetween(WM_COMMAND, WM_COMMAND)).size(), 1u);
    // The button is unfolded by now. The list is not cleared, so a count that stays at 1 means the
    // second drag sent no command.
    SendMessageW(fold.m_hWnd, WM_DROPTARGET_DRAGENTER, reinterpret_cast<WPARAM>(&drag), 0); // open already
    Pump();
    EXPECT_EQ(Commands(SeenBetween(WM_COMMAND, WM_COMMAND)).size(), 1u);
    fold.DestroyWindow();
}

// Without a command id a fold button still folds but tells no one (a parent window alone is
// not enough, nor an id without a window).
TEST_F(SkinTest, FoldButtonWithoutAnIdOrWindowSendsNoCommand)
{
    struct Case {
        const char* name;
        bool window;
        int id;
    };
    for (const Case& c : { Case { "window, id 0", true, 0 }, Case { "no window, id 42", false, 42 } }) {
        SCOPED_TRACE(c.name);
        ClearSeen();
        CSkinFoldButton fold;
        RECT place { 0, 0, 200, 24 };
        fold.Create(m_host, &place, u"사진", WS_CHILD | WS_VISIBLE);
        fold.SetNotify(c.window ? m_host : nullptr, c.id);
        SendMessageW(fold.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageW(fold.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        Pump();
        // Shows that the click took effect, so the empty command list cannot come from a click
        // that was missed.
        EXPECT_EQ(fold.GetFolded(), 1);
        EXPECT_TRUE(Commands(SeenBetween(WM_COMMAND, WM_COMMAND)).empty());
        fold.DestroyWindow();
    }
}

// The background strip holds four frames (normal, hover, pressed, disabled); the state's frame
// fills the button from edge to edge. (Hover is left out: the pointer is not really over the
// button on the in-memory display, so the leave comes at once.)
TEST_F(SkinTest, FoldButtonBackgroundFollowsTheState)
{
    // Both strips are declared before the button and handed over as plain pointers, so they are
    // still alive when the button goes.
    auto background = Strip(40, 24, 4, kStateColours);
    auto arrow = Strip(8, 8, 4, { RGB(1, 2, 3) });
    CSkinFoldButton fold;
    RECT place { 0, 0, 200, 24 };
    fold.Create(m_host, &place, u"", WS_CHILD | WS_VISIBLE);
    fold.SetImages(background.get(), arrow.get(), arrow.get());
    InvalidateRect(fold.m_hWnd, nullptr, FALSE);
    Pump();
    EXPECT_EQ(Pixel(fold.m_hWnd, 1, 1), kStateColours[0]);
    // Near the opposite corner of the 200 × 24 button: with (1, 1) it shows that the frame reaches
    // from edge to edge.
    EXPECT_EQ(Pixel(fold.m_hWnd, 198, 22), kStateColours[0]);
    SendMessageW(fold.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 10));
    Pump();
    // Frame 2 is the pressed one, and it shows while the mouse button is still down.
    EXPECT_EQ(Pixel(fold.m_hWnd, 1, 1), kStateColours[2]);
    EXPECT_EQ(Pixel(fold.m_hWnd, 198, 22), kStateColours[2]);
    // Let go outside, which ends the press without folding.
    SendMessageW(fold.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 10));
    fold.DestroyWindow();
}

// The caption is written in black and the text after it in the skin's green, RGB(68, 174, 61);
// the solid blocks give pixels of the exact colour.
TEST_F(SkinTest, FoldButtonWritesItsSubTextInGreenAfterTheCaption)
{
    // A white ground, and no arrow images below, keep other sources of black or green out of the
    // count.
    auto background = Strip(40, 24, 4, { RGB(255, 255, 255) });
    CSkinFoldButton fold;
    RECT place { 0, 0, 300, 24 };
    fold.Create(m_host, &place, u"■■■", WS_CHILD | WS_VISIBLE);
    fold.SetImages(background.get(), nullptr, nullptr);
    fold.SetSubText(u"■■■");
    InvalidateRect(fold.m_hWnd, nullptr, FALSE);
    Pump();
    // The scan runs column by column from the left. While lastBlack is still negative no caption
    // pixel has been met, so a green pixel found then stands before the caption.
    int black = 0, green = 0, greenLeftOfBlack = 0, lastBlack = -1;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 24; ++y) {
            const COLORREF c = Pixel(fold.m_hWnd, x, y);
            if (c == RGB(0, 0, 0)) {
                ++black;
                lastBlack = x;
            } else if (c == RGB(68, 174, 61)) {
                ++green;
                if (lastBlack < 0)
                    ++greenLeftOfBlack;
            }
        }
    // Both colours must be present, or the check of their order would pass on a button without
    // text.
    EXPECT_GT(black, 0);
    EXPECT_GT(green, 0);
    EXPECT_EQ(greenLeftOfBlack, 0);
    fold.DestroyWindow();
}

// Text buttons write in the skin's Gothic face at 8 points (the screen's resolution turns the
// points into pixels).
TEST_F(SkinTest, TextButtonWritesAtEightPoints)
{
    CTextButton text;
    LOGFONTW font {};
    // The font is there without a window having been created.
    ASSERT_TRUE(text.Font());
    ASSERT_NE(GetObjectW(text.Font(), sizeof font, &font), 0);
    HDC screen = GetDC(GetDesktopWindow());
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(GetDesktopWindow(), screen);
    // A negative height asks for the character height without the leading. At 96 dots per inch 8
    // points give 8 * 96 / 72, rounded to 11, so lfHeight is -11.
    EXPECT_EQ(font.lfHeight, -MulDiv(8, dpi, 72));
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
}

TEST_F(SkinTest, TextButtonFitsItsTextAndClicksOnlyForItsOwnPress)
{
    CTextButton text;
    // Just 10 × 10, too small for the text, so the size measured below must have come from
    // SetText.
    RECT place { 10, 10, 20, 20 };
    text.Create(m_host, &place, u"", WS_CHILD | WS_VISIBLE, 0, 9);
    text.SetText(u"로그인");
    HDC dc = GetDC(text.m_hWnd);
    // A fresh device context holds the system's font, so the button's own has to be selected for
    // the measure to match. The old one goes back in before the context is released.
    HGDIOBJ old = SelectObject(dc, text.Font());
    RECT measured {};
    DrawTextW(dc, u"로그인", 3, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(text.m_hWnd, dc);
    RECT r {};
    GetWindowRect(text.m_hWnd, &r);
    // The button adds 10 to the text's width and 6 to its height: a text of 36 × 13 would make it
    // 46 × 19.
    EXPECT_EQ(r.right - r.left, measured.right + 10);
    EXPECT_EQ(r.bottom - r.top, measured.bottom + 6);
    struct Step {
        const char* name;
        std::vector<UINT> messages;
        size_t clicks;
    };
    // The steps share one button, so a press left over from one would show as a wrong count in the
    // next.
    const Step steps[] = {
        { "a release of a press that began elsewhere", { WM_LBUTTONUP }, 0 },
        { "a press and a release on it", { WM_LBUTTONDOWN, WM_LBUTTONUP }, 1 },
        { "a press that left the button before the release", { WM_LBUTTONDOWN, WM_MOUSELEAVE, WM_LBUTTONUP }, 0 },
        { "a second release after a click", { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONUP }, 1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Handles what is still queued before the list is emptied, so that nothing older is
        // counted for this step.
        Pump();
        ClearSeen();
        for (UINT message : step.messages)
            SendMessageW(text.m_hWnd, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, 0);
        Pump();
        auto commands = Commands(SeenBetween(WM_COMMAND, WM_COMMAND));
        // Must stop the test on a mismatch, since commands[0] is read next.
        ASSERT_EQ(commands.size(), step.clicks);
        if (step.clicks) {
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(9, BN_CLICKED));
            // Unlike the fold button, this one sends 0 and not its window handle.
            EXPECT_EQ(commands[0].lParam, 0);
        }
    }
    text.DestroyWindow();
}

TEST_F(SkinTest, TransparentButtonShowsPressedUntilHoverOrLeaveAndTellsNobody)
{
    auto strip = Strip(8, 8, 4, kStateColours);
    CTransparentButton button;
    RECT place { 50, 50, 58, 58 };
    button.Create(m_host, &place, u"", WS_CHILD | WS_VISIBLE);
    button.SetImage(strip.get(), Gdiplus::ImageFormatPNG, 4);
    SendMessageW(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(button.m_hWnd, WM_LBUTTONUP, 0, 0);
    Pump();
    // The release does not end the pressed look; the leave sent below does.
    EXPECT_EQ(button.State(), 2);
    EXPECT_EQ(Pixel(button.m_hWnd, 3, 3), kStateColours[2]);
    // The range takes in all standard message numbers, so a message of another kind to the host
    // would fail here as well as a command.
    EXPECT_TRUE(SeenBetween(0, 0xFFFF).empty());
    SendMessageW(button.m_hWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(button.State(), 0);
    button.DestroyWindow();
}

namespace {

// Counts how often a page is asked for. The window it returns is a hidden 10 × 10 child of the tab
// control, so a different size or visibility seen later is the control's doing.
struct Page : ISkinTabPage {
    int made = 0;
    HWND CreatePage(HWND parent) override
    {
        ++made;
        return CreateWindowExW(0, u"STATIC", u"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
    }
};

// Adds nothing to the base item. Ten of them fill 400 pixels in the tests below, 40 for each.
struct Line : CSkinComboItem { };

} // namespace

TEST_F(SkinTest, TabControlMakesEachPageOnce)
{
    auto strip = Strip(30, 20, 4, kStateColours);
    CSkinTabCtrl tabs;
    RECT place { 0, 0, 300, 200 };
    tabs.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    Page first, second;
    tabs.AddTab(&first, strip.get());
    tabs.AddTab(&second, strip.get());
    // Sent by hand to have the tabs laid out, because they were added after the control was
    // created.
    SendMessageW(tabs.m_hWnd, WM_SIZE, 0, MAKELPARAM(300, 200));
    // A tab's button has the id 1000 plus its index, so 1001 chooses the second tab. It is sent
    // twice to show that the page is made the first time and then kept.
    SendMessageW(tabs.m_hWnd, WM_COMMAND, MAKEWPARAM(1001, 0), 0);
    SendMessageW(tabs.m_hWnd, WM_COMMAND, MAKEWPARAM(1001, 0), 0);
    EXPECT_EQ(second.made, 1);
    EXPECT_EQ(tabs.Tab(1).selected, 1);
    EXPECT_EQ(tabs.Tab(1).button->GetCheckState(), 1);
    RECT page {};
    GetWindowRect(tabs.Tab(1).page, &page);
    // The page gets the control's height less the 20 of the tab buttons.
    EXPECT_EQ(page.bottom - page.top, 200 - 20);
    SendMessageW(tabs.m_hWnd, WM_COMMAND, MAKEWPARAM(1002, 0), 0); // no such tab
    SendMessageW(tabs.m_hWnd, WM_COMMAND, MAKEWPARAM(2001, 0), 0);
    SendMessageW(tabs.m_hWnd, WM_COMMAND, MAKEWPARAM(1000, BN_DOUBLECLICKED), 0); // a notification, not a choice
    SendMessageW(tabs.m_hWnd, WM_COMMAND, MAKEWPARAM(999, 0), 0);
    EXPECT_EQ(tabs.Tab(1).selected, 1);
    // Adding a tab makes no page. The first tab was never chosen, so its page was never asked for.
    EXPECT_EQ(first.made, 0);
    RECT button {}, control {};
    GetWindowRect(tabs.Tab(1).button->m_hWnd, &button);
    GetWindowRect(tabs.m_hWnd, &control);
    EXPECT_EQ(button.left - control.left, 30); // side by side from x 0
    tabs.DestroyWindow();
}

TEST_F(SkinTest, ATabWithoutAPageStaysSelectedAndHidesTheOthers)
{
    struct NoPage : ISkinTabPage {
        HWND CreatePage(HWND) override { return nullptr; }
    };
    auto strip = Strip(30, 20, 4, kStateColours);
    CSkinTabCtrl tabs;
    RECT place { 0, 0, 300, 200 };
    tabs.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    Page first;
    NoPage none;
    tabs.AddTab(&first, strip.get());
    tabs.AddTab(&none, strip.get());
    SendMessageW(tabs.m_hWnd, WM_SIZE, 0, MAKELPARAM(300, 200));
    tabs.SelectTab(0);
    // Has to be visible first, or finding it hidden below would prove nothing.
    ASSERT_TRUE(IsWindowVisible(tabs.Tab(0).page));
    tabs.SelectTab(1);
    EXPECT_EQ(tabs.Tab(1).selected, 1);
    EXPECT_EQ(tabs.Tab(0).selected, 0);
    EXPECT_EQ(tabs.Tab(1).page, nullptr);
    EXPECT_FALSE(IsWindowVisible(tabs.Tab(0).page));

    // A tab added after the last size is laid out only at the next one.
    Page third;
    tabs.AddTab(&third, strip.get());
    RECT button {}, control {};
    GetWindowRect(tabs.m_hWnd, &control);
    GetWindowRect(tabs.Tab(2).button->m_hWnd, &button);
    EXPECT_NE(button.left - control.left, 60);
    SendMessageW(tabs.m_hWnd, WM_SIZE, 0, MAKELPARAM(300, 200));
    GetWindowRect(tabs.Tab(2).button->m_hWnd, &button);
    // Two buttons of 30 stand before it.
    EXPECT_EQ(button.left - control.left, 60);
    tabs.DestroyWindow();
}

TEST_F(SkinTest, TabControlPaintsItsGroundGreyAndLetsTheMouseThrough)
{
    CSkinTabCtrl tabs;
    RECT place { 0, 0, 300, 200 };
    tabs.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    Pump();
    EXPECT_EQ(Pixel(tabs.m_hWnd, 0, 0), RGB(237, 237, 237));
    EXPECT_EQ(Pixel(tabs.m_hWnd, 299, 199), RGB(237, 237, 237));
    POINT inside { 150, 100 };
    // WM_NCHITTEST carries screen coordinates, so the point inside the control is converted first.
    ClientToScreen(tabs.m_hWnd, &inside);
    EXPECT_EQ(SendMessageW(tabs.m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTNOWHERE);
    tabs.DestroyWindow();
}

TEST_F(SkinTest, ComboPanelTakesItsItemsHeightUpToTheDropHeight)
{
    CSkinComboBox combo;
    RECT place { 20, 20, 120, 40 };
    combo.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    // Made at full length at once: the combo box is given the items' addresses, and a vector
    // growing later would move them.
    std::vector<Line> lines(10);
    for (Line& line : lines)
        combo.AddItem(&line);
    SendMessageW(combo.m_hWnd, WM_LBUTTONUP, 0, 0);
    Pump();
    ASSERT_TRUE(combo.Panel().IsShown());
    RECT r {};
    GetClientRect(combo.Panel().m_hWnd, &r);
    // All 10 items fit under the drop height set by default, so the panel is as high as its
    // content.
    EXPECT_EQ(r.bottom, 400);
    // The limit takes effect while the panel is open, with no need to reopen it.
    combo.SetDropHeight(120);
    GetClientRect(combo.Panel().m_hWnd, &r);
    EXPECT_EQ(r.bottom, 120);
    combo.Panel().ShowDropDown(true); // already open: stays
    EXPECT_TRUE(combo.Panel().IsShown());
    // The same release that opened the panel closes it.
    SendMessageW(combo.m_hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(combo.Panel().IsShown());
    combo.DestroyWindow();
}

TEST_F(SkinTest, ComboPanelScrollsByLinesOfTwentyAndPagesAndStaysInItsItems)
{
    CSkinComboBox combo;
    RECT place { 20, 20, 120, 40 };
    combo.Create(m_host, &place, nullptr, WS_CHILD | WS_VISIBLE);
    std::vector<Line> lines(10); // 400 pixels of items
    for (Line& line : lines)
        combo.AddItem(&line);
    combo.SetDropHeight(120);
    SendMessageW(combo.m_hWnd, WM_LBUTTONUP, 0, 0);
    Pump();
    // Each step below starts from the offset the one before left. Paging goes 20, 141, 262 and
    // would reach 383, but stops at 280; going back, 260 - 121 = 139, then 18, and a line up from
    // there stops at 0. A thumb position of 399 is pulled back to 280 as well.
    ASSERT_TRUE(combo.Panel().IsShown());
    // The page is 121 (height + 1); the last start is 400 - 121 + 1 = 280.
    ExpectScrollSteps(combo.Panel().m_hWnd,
        {
            { SB_LINEDOWN, 0, 20 },
            { SB_PAGEDOWN, 0, 141 },
            { SB_PAGEDOWN, 0, 262 },
            { SB_PAGEDOWN, 0, 280 },
            { SB_LINEDOWN, 0, 280 },
            { SB_LINEUP, 0, 260 },
            { SB_PAGEUP, 0, 139 },
            { SB_PAGEUP, 0, 18 },
            { SB_LINEUP, 0, 0 },
            { SB_BOTTOM, 0, 280 }, // the maximum, pulled back to show a full panel
            { SB_THUMBTRACK, 77, 77 },
            { SB_ENDSCROLL, 0, 77 },
            { SB_TOP, 0, 0 },
            { SB_THUMBPOSITION, 399, 280 },
        },
        [&] { return combo.Panel().Offset(); });
    SCROLLINFO si { sizeof si, SIF_ALL, 0, 0, 0, 0, 0 };
    GetScrollInfo(combo.Panel().m_hWnd, SB_VERT, &si);
    // The scroll bar itself has to agree with the panel's offset after the last step, not just the
    // value the panel keeps.
    EXPECT_EQ(si.nPos, 280);
    EXPECT_EQ(si.nPage, 121u);
    EXPECT_EQ(si.nMax, 400);
    combo.DestroyWindow();
}
