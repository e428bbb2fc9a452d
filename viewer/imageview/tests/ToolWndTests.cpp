/*
 * Exercises the viewer's bottom tool bar at two levels. Two table tests pass plain numbers to the
 * layout functions and need no window. The others share a fixture that loads small generated
 * pictures, makes an owner window and creates a real bar inside it. They send messages straight to
 * the bar or its ratio balloon, then read back button states, window positions, painted pixels and
 * the messages that reached the owner. Screen points in these tests rest on the owner's origin at
 * 100,100 and the bar's top 160 pixels below it.
 */
#include "OverlayFixture.h"

#include "core/app/CViewerApplication.h"
#include "core/app/UiTextTable.h"
#include "common/settings/CZPRegData.h"
#include "imageview/toolwnd/CImageViewToolWnd.h"
#include "imageview/toolwnd/ToolWndLayout.h"
#include "MenuHookCheck.h"
#include "winusermenu.h"

namespace viewer {

using namespace common;

using namespace imageviewtest;
using namespace toolwnd;

namespace {

// Button sizes for the layout input. A missing original-size button is an absent key, not a zero
// size, because the layout test counts kOriginal in the result.
std::map<int, SIZE> Sizes(bool withOriginal = true)
{
    std::map<int, SIZE> sizes { { kFit, { 30, 24 } }, { kFitMenu, { 30, 24 } }, { kZoomOut, { 16, 16 } },
        { kZoomIn, { 16, 16 } }, { kRotateLeft, { 28, 24 } }, { kRotateRight, { 28, 24 } }, { kPrevious, { 24, 24 } },
        { kNext, { 24, 24 } }, { kBatch, { 26, 24 } }, { kBasket, { 26, 24 } }, { kDelete, { 26, 24 } } };
    if (withOriginal)
        sizes[kOriginal] = { 30, 24 };
    return sizes;
}

TEST(ToolWndLayoutTable, GroupsSitWhereTheBarSaysAndANarrowBarPushesPreviousRight)
{
    // One bar width and mode with the x positions expected for it. A separator of -1 means that
    // there is none.
    struct Case {
        const char* name;
        int width;
        int separator;
        bool fullScreen;
        bool withOriginal;
        LONG zoomOut, sliderLeft, zoomIn;
        RECT hover; // left, top, right, bottom
        LONG previous, next;
        LONG counterLeft, counterRight;
    };
    // In the first row the size buttons end at 11 + 3 * 30 = 101. Zoom out then starts at 101 + 23
    // = 124, the slider 4 pixels after it at 124 + 16 + 4 = 144, and zoom in 4 pixels after the
    // slider at 144 + 91 + 4 = 239. The hover area reaches 11 pixels left of zoom out (113) and 9
    // right of zoom in (264). Previous and next lie 56 left and 32 right of the middle, so 444 and
    // 532 at width 1000.
    const Case cases[] = {
        { "wide, separator 6", 1000, 6, false, true, 124, 144, 239, { 113, 0, 264, 40 }, 444, 532, 0, 1000 },
        { "no separator: a gap of 19", 1000, -1, false, true, 120, 140, 235, { 109, 0, 260, 40 }, 444, 532, 0, 1000 },
        { "full screen: 11 after the size buttons", 1000, 6, true, true, 112, 132, 227, { 101, 0, 252, 40 }, 444, 532,
            0, 1000 },
        { "just wide enough: previous stays centred", 650, 6, false, true, 124, 144, 239, { 113, 0, 264, 40 }, 269, 357,
            0, 650 },
        { "a pixel narrower: previous 14 right of zoom in", 649, 6, false, true, 124, 144, 239, { 113, 0, 264, 40 },
            269, 357, 293, 357 },
        { "missing original-size button is skipped", 1000, 6, false, false, 94, 114, 209, { 83, 0, 234, 40 }, 444, 532,
            0, 1000 },
    };
    // Widths 650 and 649 mark the switch. At 650 the centred place is 325 - 56 = 269, which is
    // also 14 past the end of zoom in at 255. At 649 the centre would give 324 - 56 = 268, so
    // previous is held at 269. Next keeps its distance of 88 and stays at 357, and the counter
    // shrinks from the full width to the space between the two buttons, 269 + 24 = 293 to 357.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolWndLayoutInput in;
        in.width = c.width;
        in.height = 40;
        in.buttons = Sizes(c.withOriginal);
        in.separatorWidth = c.separator;
        in.fullScreen = c.fullScreen;
        const ToolWndLayout out = ComputeToolWndLayout(in);
        EXPECT_EQ(out.at.count(kOriginal), c.withOriginal ? 1u : 0u);
        EXPECT_EQ(out.at.at(kFit).x, c.withOriginal ? 41 : 11);
        EXPECT_EQ(out.at.at(kZoomOut).x, c.zoomOut);
        // The two zoom buttons do not share a top edge: in a bar 40 high, centring a 16 pixel
        // button would give 12, and they sit 1 and 3 pixels above that.
        EXPECT_EQ(out.at.at(kZoomOut).y, 11);
        EXPECT_EQ(out.slider.left, c.sliderLeft);
        EXPECT_EQ(out.slider.right - out.slider.left, 91);
        EXPECT_EQ(out.at.at(kZoomIn).x, c.zoomIn);
        EXPECT_EQ(out.at.at(kZoomIn).y, 9);
        EXPECT_EQ(out.hover.left, c.hover.left);
        EXPECT_EQ(out.hover.right, c.hover.right);
        EXPECT_EQ(out.hover.bottom, c.hover.bottom);
        EXPECT_EQ(out.at.at(kPrevious).x, c.previous);
        EXPECT_EQ(out.at.at(kNext).x, c.next);
        EXPECT_EQ(out.counter.left, c.counterLeft);
        EXPECT_EQ(out.counter.right, c.counterRight);
        // The right group from the right edge.
        EXPECT_EQ(out.at.at(kDelete).x, c.width - 26 - 10);
        // Each expression starts from the previous button's offset. At width 1000 delete is at
        // 964, rotate right at 931, rotate left at 903, basket at 872 and batch at 841. The rotate
        // buttons touch; the other neighbours are 5 pixels apart.
        EXPECT_EQ(out.at.at(kRotateRight).x, c.width - 36 - 5 - 28);
        EXPECT_EQ(out.at.at(kRotateLeft).x, c.width - 69 - 28);
        EXPECT_EQ(out.at.at(kBasket).x, c.width - 97 - 5 - 26);
        EXPECT_EQ(out.at.at(kBatch).x, c.width - 128 - 5 - 26);
    }
}

TEST(ToolWndLayoutTable, TheBalloonArrowLeansTowardTheMiddle)
{
    const RECT slider { 10, 0, 101, 0 };
    struct Case {
        int position;
        int x;
    };
    // Apart from 0 and 50, the values follow 10 + position * 81 / 100 rounded down, where 81 is
    // the slider's width of 91 less the 10 passed in: 25 gives 30 and 100 gives 91. Position 0
    // lands 1 pixel further right and 50 lands 3 further, so the arrow steps back from 53 to 51
    // between positions 50 and 51.
    const Case cases[] = { { 0, 11 }, { 25, 30 }, { 49, 49 }, { 50, 53 }, { 51, 51 }, { 100, 91 } };
    for (const Case& c : cases)
        EXPECT_EQ(BalloonArrowX(c.position, slider, 10), c.x) << "position " << c.position;
}

// ---- the window ---------------------------------------------------------------------------------

std::vector<Picture> ToolWndPictures()
{
    // The height is fixed at 24 here, so the 16 by 16 resize pictures are written out in full
    // below. The first colour varies with the kind of button; the other three are shared.
    auto button = [](const char* name, int w, uint32_t colour) {
        return Picture { std::string("/Assets/Images/Main/Button/") + name, w, 24,
            { colour, 0xFFFFFFFF, 0xFF00A0FF, 0xFF404040 } };
    };
    return {
        button("btn_btm_size_01.png", 30, 0xFF6A6A72),
        button("btn_btm_size_02.png", 30, 0xFF6A6A72),
        button("btn_btm_size_03.png", 16, 0xFF6A6A72),
        { "/Assets/Images/Main/Button/img_btm_resize_01.png", 16, 16,
            { 0xFFB0B0B0, 0xFFFFFFFF, 0xFF00A0FF, 0xFF404040 } },
        { "/Assets/Images/Main/Button/img_btm_resize_02.png", 16, 16,
            { 0xFFB0B0B0, 0xFFFFFFFF, 0xFF00A0FF, 0xFF404040 } },
        button("btn_Btm_rotate_01.png", 28, 0xFF8A6A40),
        button("btn_Btm_rotate_02.png", 28, 0xFF8A6A40),
        button("btn_Btm_left_01.png", 24, 0xFF507050),
        button("btn_Btm_right_01.png", 24, 0xFF507050),
        button("btn_Btm_all_01.png", 26, 0xFF405080),
        button("btn_Btm_photo_01.png", 26, 0xFF405080),
        button("btn_Btm_delete_01.png", 26, 0xFF904040),
        { "/Assets/Images/Main/Background/br_btm_middle_02.png", 4, 36, { 0xFF26262C } },
        { "/Assets/Images/Main/Background/img_Layer_line_01.png", 2, 20, { 0xFF50505A } },
        { "/Assets/Images/Main/Slider/RatioBalloon/img_layer_box_01.png", 8, 8, { 0xFF3A3E48 } },
        { "/Assets/Images/Main/Slider/RatioBalloon/img_Layer_arrow_01.png", 10, 5, { 0xFF3A3E48 } },
        { "/Assets/Images/Main/Slider/RatioBalloon/img_Layer_line_01.png", 1, 14, { 0xFF606060 } },
        { "/Assets/Images/Main/Slider/RatioBalloon/btn_Btm_check_on.png", 13, 13, { 0xFF1B90FF } },
        { "/Assets/Images/Main/Slider/RatioBalloon/btn_Btm_check_off.png", 13, 13, { 0xFF808080 } },
        { "/Assets/Images/Main/Slider/RatioBalloon/img_btm_size_04.png", 40, 13, { 0xFFC0C0C0 } },
    };
}

// Owns what a bar needs to outlive it: the owner window and the settings object. Bars are locals
// of the test body, so they are gone before TearDown runs.
class ToolWndWindow : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The pictures are in place before a test can create a bar.
        OpenPackage(ToolWndPictures());
        m_owner = MakeHostWindow(100, 100, 800, 200);
    }
    void TearDown() override
    {
        // A test may have installed a sink that captures its own local vector by reference, so it
        // must not stay installed after the test.
        SetPopupMenuCommandSink(nullptr);
        DestroyWindow(m_owner);
        CViewerApplication::DestroyInstance();
        WidgetTest::TearDown();
    }
    // Creates the bar 36 pixels high at the given width, with the slider at 0 in a range of 0 to
    // 100. It returns void because ASSERT_NE can only be used in a void function.
    void Make(CViewToolWnd& bar, int width)
    {
        // The bar gets the address of the fixture's settings, so a test can change m_settings
        // later, as the fit menu test does between menus.
        bar.SetSettings(&m_settings);
        RECT r { 0, 160, width, 196 };
        ASSERT_NE(bar.Create(m_owner, &r, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), nullptr);
        bar.SetOwner(m_owner);
        bar.SetSliderRange(0, 100);
        bar.SetSliderPos(0);
        // Sent rather than posted, so the bar has handled its size before Make returns and tests
        // can read LastLayout at once.
        bar.SendMessage(WM_SIZE, 0, MAKELPARAM(width, 36));
    }
    // Collects the command ids waiting for the owner, in the order Drain returns them, so tests
    // can compare sequence as well as content.
    std::vector<WPARAM> Commands()
    {
        std::vector<WPARAM> ids;
        for (const MSG& m : Drain(m_owner, WM_COMMAND, WM_COMMAND))
            ids.push_back(m.wParam);
        return ids;
    }

    HWND m_owner { nullptr };
    CZPRegData m_settings;
};

TEST_F(ToolWndWindow, CountsPhotosInTheMiddleAndForwardsButtonsToTheOwner)
{
    CImageViewToolWnd bar;
    Make(bar, 800);
    bar.SetCounterText(1, u"12");
    bar.SetCounterText(2, u"/ 345");
    bar.SetCounterText(3, u"ignored");
    bar.Invalidate(FALSE);
    user::test::PaintPending();
    Screenshot(m_owner, "toolwnd");
    // The counter pair is centred (3 pixels apart) and drawn in white.
    const RECT text = bar.CounterTextRect();
    EXPECT_NEAR((text.left + text.right) / 2, 400, 2);
    // One bright pixel inside the text is enough, since most of the rectangle is background and
    // glyph edges may be blended.
    bool white = false;
    for (int x = text.left; x < text.right; ++x)
        for (int y = 10; y < 26; ++y)
            white = white || Rgb(user::test::SurfacePixel(bar.m_hWnd, x, y)) > 0xE0E0E0u;
    EXPECT_TRUE(white);
    // This is the colour given to the 4 by 36 background picture, so the point shows that the bar
    // painted its background.
    EXPECT_EQ(Rgb(user::test::SurfacePixel(bar.m_hWnd, 300, 2)), 0x26262Cu);

    for (int id : { 342, 343, 360, 361, 396, 397, 399, 363, 364 })
        bar.SendMessage(WM_COMMAND, WPARAM(id), 0);
    // 400 is absent from the expected list: the owner must receive the nine ids above in order and
    // nothing for this one.
    bar.SendMessage(WM_COMMAND, 400, 0);
    EXPECT_EQ(Commands(), (std::vector<WPARAM> { 342, 343, 360, 361, 396, 397, 399, 363, 364 }));
    // HTTRANSPARENT makes Windows pass the mouse on to the window underneath in the same thread,
    // here the owner.
    EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, 0), LRESULT(HTTRANSPARENT));
    // The owner is destroyed only in TearDown, after this local object is gone, so the window has
    // to be destroyed first.
    bar.DestroyWindow();
}

TEST_F(ToolWndWindow, FitStateAndEnableRulesFollowTheirTables)
{
    CImageViewToolWnd bar;
    Make(bar, 800);
    struct Fit {
        int kind;
        int original;
        int fit;
    };
    // Kinds 0 and 3 check the fit button, 4 checks the original-size button, and 5 and -1 leave
    // both unchecked. The rows run on one bar, so each call must also clear what the row before it
    // set.
    for (const Fit& f : { Fit { 0, 0, 1 }, Fit { 3, 0, 1 }, Fit { 4, 1, 0 }, Fit { 5, 0, 0 }, Fit { -1, 0, 0 } }) {
        bar.ShowFitState(f.kind);
        EXPECT_EQ(bar.Button(kOriginal)->GetCheckState(), f.original) << f.kind;
        EXPECT_EQ(bar.Button(kFit)->GetCheckState(), f.fit) << f.kind;
    }
    auto enabled = [&](int id) { return IsWindowEnabled(bar.Button(id)->m_hWnd) != FALSE; };
    // basketBefore is the basket's state before the rule is applied. It matters because a cloud
    // photo with content kind 1 leaves that button untouched.
    struct Rule {
        const char* name;
        int kind;
        int cloud;
        bool basketBefore;
        bool rotate, batch, basket, remove;
    };
    const Rule rules[] = {
        { "plain photo", 0, 0, true, true, true, true, true },
        { "multi-page TIFF", 1, 0, true, false, false, false, false },
        { "cloud photo in a TIFF view: basket left as it was (enabled)", 1, 1, true, false, false, true, false },
        { "cloud photo in a TIFF view: basket left as it was (disabled)", 1, 1, false, false, false, false, false },
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.name);
        // The bar is shared between rows, so each starts from kind 0 without cloud, which enables
        // the basket. Rows that need it disabled then pass through kind 1 without cloud.
        bar.SetContentKind(0);
        bar.UpdateButtonStates(0);
        if (!r.basketBefore) {
            bar.SetContentKind(1);
            bar.UpdateButtonStates(0);
        }
        bar.SetContentKind(r.kind);
        bar.UpdateButtonStates(r.cloud);
        EXPECT_EQ(enabled(kRotateLeft), r.rotate);
        EXPECT_EQ(enabled(kRotateRight), r.rotate);
        EXPECT_EQ(enabled(kBatch), r.batch);
        EXPECT_EQ(enabled(kBasket), r.basket);
        EXPECT_EQ(enabled(kDelete), r.remove);
        // These seven buttons stay enabled under every rule in the table.
        for (int id : { kOriginal, kFit, kFitMenu, kZoomOut, kZoomIn, kPrevious, kNext })
            EXPECT_TRUE(enabled(id));
    }
    bar.DestroyWindow();
}

TEST_F(ToolWndWindow, TheFitMenuChecksTheLastFitKindAndTheSliderSnapsAroundTheMiddle)
{
    CImageViewToolWnd bar;
    Make(bar, 800);
    struct Case {
        int last;
        int checked; // -1: none
    };
    // The checked id is 32840 plus the last fit kind for 0, 1 and 3. Kind 4 has no entry, so
    // nothing is checked.
    for (const Case& c : { Case { 0, 32840 }, Case { 1, 32841 }, Case { 3, 32843 }, Case { 4, -1 } }) {
        m_settings.SetLastHowToFitShowingPhoto(0, c.last);
        HMENU menu = bar.BuildFitMenu();
        ASSERT_EQ(GetMenuItemCount(menu), 4);
        // Menu order differs from id order: 32841 comes first and 32840 second, so these checks go
        // by position while the check marks below are looked up by id.
        EXPECT_EQ(GetMenuItemID(menu, 0), 32841u);
        EXPECT_EQ(GetMenuItemID(menu, 1), 32840u);
        char16_t text[64] {};
        GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
        EXPECT_EQ(std::u16string(text), u"전체 사진 화면에 맞춤(&U)");
        for (int id : { 32840, 32841, 32842, 32843 })
            EXPECT_EQ((GetMenuState(menu, UINT(id), MF_BYCOMMAND) & MF_CHECKED) != 0, id == c.checked)
                << c.last << " " << id;
        // The menu is not attached to a window, so Windows would not free it; each pass builds a
        // new one.
        DestroyMenu(menu);
    }
    // Positions outside the range set by Make are clamped to its ends, so 250 becomes 100 and -4
    // becomes 0.
    bar.SetSliderPos(250);
    EXPECT_EQ(bar.Slider().GetPos(), 100);
    bar.SetSliderPos(-4);
    EXPECT_EQ(bar.Slider().GetPos(), 0);
    bar.DestroyWindow();
}

TEST_F(ToolWndWindow, TheBasketTipShowsOnceUntilItsTimerAndAnyTimerClearsTheMark)
{
    CImageViewToolWnd bar;
    Make(bar, 800);
    // wParam decides: 0 leaves the tip hidden and 1 shows it.
    bar.SendMessage(CViewToolWnd::kMsgBasketTip, 0, 0);
    EXPECT_EQ(bar.IsBasketTipShowing(), 0);
    bar.SendMessage(CViewToolWnd::kMsgBasketTip, 1, 0);
    EXPECT_EQ(bar.IsBasketTipShowing(), 1);
    EXPECT_TRUE(bar.Button(kBasket)->TrackingToolTip().IsWindowValid());
    // Sending the timer message by hand avoids a real wait, and the mark clears although 77 is
    // just an id picked here.
    bar.SendMessage(WM_TIMER, 77, 0);
    EXPECT_EQ(bar.IsBasketTipShowing(), 0);
    bar.DestroyWindow();
}

TEST_F(ToolWndWindow, TheBalloonShowsTheRatioAndPostsATypedPercentage)
{
    CImageViewToolWnd bar;
    Make(bar, 800);
    CImageRatioBalloon& balloon = bar.Balloon();
    // The second argument supplies the text: 100 becomes "100%" while 50 does not appear in it.
    bar.ShowRatio(50, 100);
    EXPECT_FALSE(balloon.IsWindowVisible()); // a hidden balloon stays hidden
    EXPECT_EQ(balloon.PercentText(), u"100%");
    // Hovering over the zoom group shows it above the slider.
    const RECT hover = bar.LastLayout().hover;
    // A point 5 pixels into the hover area and 10 below the bar's top, in screen coordinates. The
    // WM_SETCURSOR that follows makes the bar look at the pointer.
    user::test::MouseMove(100 + hover.left + 5, 100 + 160 + 10);
    bar.SendMessage(WM_SETCURSOR, WPARAM(bar.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ASSERT_TRUE(balloon.IsWindowVisible());
    RECT at {};
    balloon.GetWindowRect(&at);
    EXPECT_EQ(at.left, 100 + hover.left);
    // The balloon runs from 242 to 270 on screen, so it overlaps the top 10 pixels of the bar,
    // which starts at 260.
    EXPECT_EQ(at.top, 100 + 160 - 18);
    EXPECT_EQ(at.bottom - at.top, 28);
    user::test::PaintPending();
    Screenshot(balloon.m_hWnd, "ratio-balloon");

    // The lock check runs the menu set's command.
    std::vector<int> commands;
    SetPopupMenuCommandSink([&](int id) { commands.push_back(id); });
    const RECT check = balloon.CheckRect();
    balloon.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(check.left + 2, check.top + 2));
    EXPECT_EQ(commands, (std::vector<int> { kCmdLockRatio }));

    // A click on the number opens the edit; Enter with 0 posts nothing but closes everything.
    balloon.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 8));
    ASSERT_TRUE(balloon.IsEditShown());
    SetWindowTextW(balloon.EditWindow(), u"0");
    balloon.SendMessage(skin::WM_BALLOON_EDIT_KEY, VK_RETURN, 0);
    EXPECT_FALSE(balloon.IsEditShown());
    EXPECT_FALSE(balloon.IsWindowVisible());
    EXPECT_TRUE(Drain(m_owner, kMsgRatioTyped, kMsgRatioTyped).empty());

    // The pointer has not moved from the zoom group, so the same message brings the balloon back
    // after Enter closed it.
    bar.SendMessage(WM_SETCURSOR, WPARAM(bar.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    balloon.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 8));
    SetWindowTextW(balloon.EditWindow(), u"150");
    balloon.SendMessage(skin::WM_BALLOON_EDIT_KEY, VK_RETURN, 0);
    const auto typed = Drain(m_owner, kMsgRatioTyped, kMsgRatioTyped);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].wParam, 150u);
    // lParam carries the balloon's window handle next to the typed number in wParam.
    EXPECT_EQ(HWND(typed[0].lParam), balloon.m_hWnd);

    bar.SendMessage(WM_SETCURSOR, WPARAM(bar.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ASSERT_TRUE(balloon.IsWindowVisible());
    // Negative values hide a visible balloon.
    bar.ShowRatio(-1, -1);
    EXPECT_FALSE(balloon.IsWindowVisible());
    bar.DestroyWindow();
}

// The balloon's watch keeps it while the pointer is on it or up to 20 pixels below, and 300
// pixels to either side as well while the button is held (the slider being dragged).
TEST_F(ToolWndWindow, TheBalloonStaysWhileThePointerIsNearItAndGoesWhenItLeaves)
{
    CImageViewToolWnd bar;
    Make(bar, 800);
    CImageRatioBalloon& balloon = bar.Balloon();
    // Every point lies over the owner window, so that the button's press reaches the queue.
    const RECT at { 450, 150, 550, 178 };
    struct Case {
        const char* name;
        POINT cursor;
        bool buttonDown;
        bool stays;
    };
    // Left and top edges count as inside, right and bottom do not. Below, the limit is 178 + 20 =
    // 198, so 197 stays and 198 goes. With the button held, the sides reach from 450 - 300 = 150
    // up to but not including 550 + 300 = 850.
    const Case cases[] = {
        { "on it", { 500, 160 }, false, true },
        { "19 below", { 500, 197 }, false, true },
        { "20 below", { 500, 198 }, false, false },
        { "1 above", { 500, 149 }, false, false },
        { "1 left", { 449, 160 }, false, false },
        { "300 left, held", { 150, 160 }, true, true },
        { "301 left, held", { 149, 160 }, true, false },
        { "299 right, held", { 849, 160 }, true, true },
        { "300 right, held", { 850, 160 }, true, false },
        { "1 right, not held", { 550, 160 }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown again for each row because the row before may have hidden it.
        balloon.Show(at, { 470, 170, 530, 176 }, &m_settings);
        ASSERT_TRUE(balloon.IsWindowVisible());
        user::test::MouseMove(c.cursor.x, c.cursor.y);
        // The key state the balloon reads follows the messages taken from the queue.
        auto pump = [] {
            MSG m {};
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&m);
        };
        if (c.buttonDown) {
            user::test::MouseButton(VK_LBUTTON, true);
            pump();
        }
        // The watch message must arrive while the button still reads as held. The release is
        // pumped afterwards so that the next row starts with the button up.
        balloon.SendMessage(WM_TIMER, CImageRatioBalloon::kWatchTimer, 0);
        if (c.buttonDown) {
            user::test::MouseButton(VK_LBUTTON, false);
            pump();
        }
        EXPECT_EQ(bool(balloon.IsWindowVisible()), c.stays);
    }
    // Another timer of the balloon's window hides nothing.
    balloon.Show(at, { 470, 170, 530, 176 }, &m_settings);
    // The pointer is far outside the balloon, so the watch timer would hide it here; only the
    // different timer id keeps it visible.
    user::test::MouseMove(10, 10);
    balloon.SendMessage(WM_TIMER, 7, 0);
    EXPECT_TRUE(balloon.IsWindowVisible());
    balloon.Hide();
    bar.DestroyWindow();
}

TEST_F(ToolWndWindow, TheFullScreenBarShowsItsBalloonOnlyWhileAllowed)
{
    CFullScreenImageViewToolWnd bar;
    Make(bar, 800);
    const RECT hover = bar.LastLayout().hover;
    user::test::MouseMove(100 + hover.left + 5, 100 + 160 + 10);
    bar.SendMessage(WM_SETCURSOR, WPARAM(bar.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // The pointer is already over the zoom group, so only the missing permission keeps the balloon
    // hidden; the same message shows it after EnableRatioBalloon(1).
    EXPECT_FALSE(bar.Balloon().IsWindowVisible());
    bar.EnableRatioBalloon(1);
    bar.SendMessage(WM_SETCURSOR, WPARAM(bar.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_TRUE(bar.Balloon().IsWindowVisible());
    // A multi-page TIFF disables its buttons at once.
    bar.SetContentKind(1);
    // No UpdateButtonStates call comes before this check, so SetContentKind alone must have
    // disabled the basket.
    EXPECT_FALSE(IsWindowEnabled(bar.Button(kBasket)->m_hWnd));
    bar.DestroyWindow();
}

} // namespace

// Both builds of the tool window are attached to the menu hook while they live (their fit menu
// comes back owner-drawn) and let go of it in their own WM_DESTROY.
TEST_F(ToolWndWindow, BothBuildsAreSkinnedWhileTheyLiveAndLetGoWhenDestroyed)
{
    // Declared before the bars so that it is destroyed after them.
    glimmora::test::ScopedMenuHook hook;
    CImageViewToolWnd imageView;
    CFullScreenImageViewToolWnd fullScreen;
    struct Case {
        const char* name;
        CViewToolWnd* bar;
    };
    for (const Case& c : { Case { "image view", &imageView }, Case { "full screen", &fullScreen } }) {
        SCOPED_TRACE(c.name);
        Make(*c.bar, 800);
        // The handle is kept in a local because the last check still needs it after the window is
        // destroyed.
        const HWND window = c.bar->m_hWnd;
        EXPECT_TRUE(skin::CSkinMenu_IsAttached(window));
        EXPECT_TRUE(glimmora::test::PopupComesBackSkinned(window));
        glimmora::test::DetachProbe probe(window);
        ASSERT_TRUE(probe.Made());
        c.bar->DestroyWindow();
        EXPECT_TRUE(probe.Destroyed());
        // Windows sends WM_DESTROY to a parent before its children, so a child finds the bar
        // already detached only if the bar let go in its own WM_DESTROY and not in some later
        // cleanup.
        EXPECT_FALSE(probe.ParentWasAttached());
        EXPECT_FALSE(skin::CSkinMenu_IsAttached(window));
    }
}

} // namespace viewer
