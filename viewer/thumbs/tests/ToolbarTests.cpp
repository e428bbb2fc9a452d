/*
 * Checks the thumbnail toolbar at two levels: the layout arithmetic as a plain function, and a
 * live toolbar window inside a bare host window. The fixture opens an in-memory image package of
 * flat-coloured pictures before it creates the toolbar, so a painted pixel tells which picture it
 * came from. The window tests resize the toolbar or send it WM_COMMAND, then read the folded
 * buttons, the commands posted to the host, the click counts and the pixels. The image package,
 * the text source and the click sink outlive a single test, so each has to be released or reset
 * before the next one runs.
 */
#include "CellTestSupport.h"

#include "suitelists/ThumbCellServices.h"
#include "thumbs/widgets/CThumbViewToolbar.h"
#include "MenuHookCheck.h"

#include "core/app/UiTextTable.h"

namespace viewer {

using namespace suitelists;

using namespace celltest;

namespace {

// The widths come in pairs one pixel apart, on either side of each folding point. At 500 the edit
// button starts at 366, which is 134 from the right edge. At 397 that gives 263, just past the
// limit of 262, so it stays; at 396 it gives 262 and the button folds. The next two points lie 40
// lower each time, one button width: 357/356 for layout and 317/316 for the information pane.
TEST(ToolbarLayoutRules, RightButtonsFoldFromTheEdgeButtonInward)
{
    struct Case {
        int width;
        std::vector<bool> shown; // information pane, layout, edit
        bool overflow;
    };
    // Left group 34 + 34, separator 2, zoom buttons 20: the limit is 262; right buttons 40 each.
    const Case cases[] = {
        { 500, { true, true, true }, false },
        { 397, { true, true, true }, false },
        { 396, { true, true, false }, true },
        { 357, { true, true, false }, true },
        { 356, { true, false, false }, true },
        { 317, { true, false, false }, true },
        { 316, { false, false, false }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const ThumbToolbarLayout layout
            = ThumbToolbarLayout::Compute(c.width, { 34, 34 }, 2, 20, 20, { 40, 40, 40 }, 16);
        ASSERT_EQ(layout.right.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(layout.right[i].shown, c.shown[i]) << i;
        EXPECT_EQ(layout.overflow.shown, c.overflow);
        // The overflow button is 16 wide and ends 2 pixels before the right edge. Its place is
        // computed even at widths where it is not shown.
        EXPECT_EQ(layout.overflow.x, c.width - 16 - 2);
    }
    const ThumbToolbarLayout wide = ThumbToolbarLayout::Compute(500, { 34, 34 }, 2, 20, 20, { 40, 40, 40 }, 16);
    // The left group starts at 10 and its two buttons end at 78. The separator takes 84 to 85, and
    // 12 pixels after it the zoom-out button starts at 98. The zoom-in button starts at 222 and
    // ends at 242, which leaves 20 pixels up to the folding limit of 262.
    EXPECT_EQ(wide.left[0].x, 10);
    EXPECT_EQ(wide.left[1].x, 44);
    EXPECT_EQ(wide.zoomOut.x, 98);
    EXPECT_EQ(wide.slider.x, 122);
    EXPECT_EQ(wide.zoomIn.x, 222);
    EXPECT_EQ(wide.right[0].x, 446) << "the information pane at the right end";
    EXPECT_EQ(wide.right[1].x, 406);
    EXPECT_EQ(wide.right[2].x, 366);
    // With a separator width of 0 the 6 pixels in front of it go as well: the zoom-out button
    // follows the left group at 78 + 12 = 90, not at 98.
    const ThumbToolbarLayout noSeparator = ThumbToolbarLayout::Compute(500, { 34, 34 }, 0, 20, 20, { 40, 40, 40 }, 16);
    EXPECT_EQ(noSeparator.zoomOut.x, 78 + 12);
}

// Gives each test a toolbar of no size in a visible 800 x 61 host. The tests set the size
// themselves with MoveWindow, which is what triggers the layout they check.
class ToolbarWindow : public glimmora::test::TempEnvTest {
protected:
    // The four colours differ from each other, from the grey of the buttons and from the black of
    // the separator, so the pixel test can tell the background parts apart.
    static constexpr COLORREF kLeftCap = RGB(200, 40, 40);
    static constexpr COLORREF kMiddle = RGB(40, 160, 40);
    static constexpr COLORREF kRightCap = RGB(40, 40, 200);
    static constexpr COLORREF kGrip = RGB(220, 0, 220);

    void SetUp() override
    {
        user::test::ResetInputState();
        const std::string b = "Assets/Images/Main/Button/";
        // The button strips are four times as wide as one button: 136 = 4 x 34 for the left group,
        // 80 = 4 x 20 for zoom, 160 = 4 x 40 for the right group and 64 = 4 x 16 for overflow.
        // Changing a picture's width here moves the positions and folding points the tests expect.
        const std::string zip = ziptest::Build({
            { b + "btn_Btm_fullscreen_01.png", Png(tempDir(), 136, 32, RGB(90, 90, 90)) },
            { b + "btn_Btm_slide_01.png", Png(tempDir(), 136, 32, RGB(90, 90, 90)) },
            { b + "img_btm_resize_03.png", Png(tempDir(), 80, 16, RGB(90, 90, 90)) },
            { b + "img_btm_resize_04.png", Png(tempDir(), 80, 16, RGB(90, 90, 90)) },
            { b + "btn_Btm_info_01.png", Png(tempDir(), 160, 32, RGB(90, 90, 90)) },
            { b + "btn_btm_layout_01.png", Png(tempDir(), 160, 32, RGB(90, 90, 90)) },
            { b + "btn_Btm_edit_01.png", Png(tempDir(), 160, 32, RGB(90, 90, 90)) },
            { b + "btn_btm_arrow_01.png", Png(tempDir(), 64, 16, RGB(90, 90, 90)) },
            { "Assets/Images/Main/Background/img_Btm_line_02.png", Png(tempDir(), 2, 20, RGB(0, 0, 0)) },
            { "Assets/Images/Main/Background/br_btm_left.png", Png(tempDir(), 8, 34, kLeftCap) },
            { "Assets/Images/Main/Background/br_btm_middle_01.png", Png(tempDir(), 8, 34, kMiddle) },
            { "Assets/Images/Main/Background/br_btm_right.png", Png(tempDir(), 8, 34, kRightCap) },
            { "Assets/Images/Main/Background/img_btm_line_01.png", Png(tempDir(), 12, 12, kGrip) },
        });
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(zip.data(), static_cast<int>(zip.size())));
        // One id has a text and the others come back empty, so a test can see which menu item
        // asked for which text.
        UiTextTable::SetTextSource([](std::u16string_view id) {
            return id == u"FULLTOOLBAR_TITLE_INFOVIEW" ? std::u16string(u"정보 보기") : std::u16string();
        });
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"ToolbarTestHost";
        RegisterClassExW(&wc);
        // The host has to be visible, because IsWindowVisible reports a child as hidden whenever
        // one of its parents is.
        m_host = CreateWindowExW(0, u"ToolbarTestHost", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 800, 61,
            nullptr, nullptr, nullptr, nullptr);
        RECT none {};
        ASSERT_TRUE(m_toolbar.Create(m_host, &none));
        // This is the range that the clamping test relies on: 103 at the low end, 265 at the high
        // end.
        m_toolbar.SetThumbSizeRange(103, 265);
    }
    void TearDown() override
    {
        // The toolbar goes before its host, while its parent window still exists, and the image
        // package is released last.
        m_toolbar.DestroyWindow();
        DestroyWindow(m_host);
        UiTextTable::SetTextSource(nullptr);
        XamlUi::ZipManager::ReleaseInstance();
    }
    // Takes the WM_COMMAND messages waiting for the host out of the queue, in the order they were
    // posted. Since it empties the queue, tests also call it just to drop earlier commands before
    // the step they want to observe.
    std::vector<WPARAM> PostedCommands()
    {
        std::vector<WPARAM> out;
        MSG msg;
        while (PeekMessageW(&msg, m_host, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            out.push_back(msg.wParam);
        return out;
    }

    HWND m_host { nullptr };
    CThumbViewToolbar m_toolbar;
};

TEST_F(ToolbarWindow, NarrowingFoldsEditThenLayoutAndTheMenuListsThemInReverse)
{
    // Left 34 + 34, separator 2, zoom buttons 20: limit 262; right buttons 40.
    m_toolbar.MoveWindow(0, 0, 500, 61);
    EXPECT_TRUE(m_toolbar.Folded().empty());
    EXPECT_FALSE(m_toolbar.Button(CThumbViewToolbar::kOverflow).IsWindowVisible());
    EXPECT_EQ(m_toolbar.BuildOverflowMenu(), nullptr);
    // 356 is the widest size at which two buttons are folded; at 357 the layout button would still
    // fit.
    m_toolbar.MoveWindow(0, 0, 356, 61);
    ASSERT_EQ(m_toolbar.Folded().size(), 2u);
    EXPECT_FALSE(m_toolbar.Button(CThumbViewToolbar::kEdit).IsWindowVisible());
    EXPECT_TRUE(m_toolbar.Button(CThumbViewToolbar::kInfoPane).IsWindowVisible());
    EXPECT_TRUE(m_toolbar.Button(CThumbViewToolbar::kOverflow).IsWindowVisible());

    HMENU menu = m_toolbar.BuildOverflowMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    // Ids and positions run in opposite directions: layout has the first id but the lower place,
    // edit the second id and the top place. The two sends below check that each id leads back to
    // its own button.
    EXPECT_EQ(GetMenuItemID(menu, 0), UINT(CThumbViewToolbar::kFirstMenuItem + 1)) << "edit above layout";
    EXPECT_EQ(GetMenuItemID(menu, 1), UINT(CThumbViewToolbar::kFirstMenuItem));
    DestroyMenu(menu);
    PostedCommands();
    m_toolbar.SendMessage(WM_COMMAND, CThumbViewToolbar::kFirstMenuItem + 1, 0);
    m_toolbar.SendMessage(WM_COMMAND, CThumbViewToolbar::kFirstMenuItem, 0);
    EXPECT_EQ(PostedCommands(), (std::vector<WPARAM> { CThumbViewToolbar::kEdit, CThumbViewToolbar::kLayout }));

    // Now all three are folded and the information pane, the last to fold, stands at the bottom,
    // at position 2.
    m_toolbar.MoveWindow(0, 0, 316, 61);
    EXPECT_EQ(m_toolbar.Folded().size(), 3u);
    menu = m_toolbar.BuildOverflowMenu();
    char16_t text[32] {};
    GetMenuStringW(menu, 2, text, 32, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(text), u"정보 보기") << "only the information pane has a text";
    DestroyMenu(menu);
    m_toolbar.MoveWindow(0, 0, 800, 61);
    EXPECT_TRUE(m_toolbar.Folded().empty());
    EXPECT_FALSE(m_toolbar.Button(CThumbViewToolbar::kOverflow).IsWindowVisible());
}

TEST_F(ToolbarWindow, ButtonsPostTheirIdsAndCountClicks)
{
    std::vector<std::pair<int, int>> counted;
    // The sink writes to a local vector through a reference, so it must be taken out again before
    // this test returns.
    SetThumbClickStatisticSink([&](int area, int entry) { counted.push_back({ area, entry }); });
    PostedCommands();
    for (UINT id : { CThumbViewToolbar::kSlideShow, CThumbViewToolbar::kZoomIn, CThumbViewToolbar::kInfoPane,
             CThumbViewToolbar::kLayout, CThumbViewToolbar::kEdit, CThumbViewToolbar::kZoomOut })
        m_toolbar.SendMessage(WM_COMMAND, id, 0);
    // Six clicks give six posted ids in click order, but only four counted pairs: not every button
    // is part of the statistics.
    EXPECT_EQ(PostedCommands(), (std::vector<WPARAM> { 347, 343, 346, 507, 398, 342 }));
    EXPECT_EQ(counted, (std::vector<std::pair<int, int>> { { 0, 9 }, { 1, 5 }, { 25, 25 }, { 0, 17 } }));
    // The full list asks the main menu; without a target nothing happens and nothing is counted.
    counted.clear();
    // The full list takes another path than the buttons above: it calls the menu target directly
    // and posts nothing to the host. The click is counted here once a target is set and has
    // returned true.
    m_toolbar.SendMessage(WM_COMMAND, CThumbViewToolbar::kFullList, 0);
    EXPECT_TRUE(counted.empty());
    UINT asked = 0;
    m_toolbar.SetMenuTarget([&](UINT command) {
        asked = command;
        return true;
    });
    m_toolbar.SendMessage(WM_COMMAND, CThumbViewToolbar::kFullList, 0);
    EXPECT_EQ(asked, 32958u);
    EXPECT_EQ(counted, (std::vector<std::pair<int, int>> { { 0, 8 } }));
    EXPECT_TRUE(PostedCommands().empty());
    SetThumbClickStatisticSink(nullptr);
    // HTTRANSPARENT passes the mouse on to the window underneath in the same thread, here the
    // host.
    EXPECT_EQ(m_toolbar.SendMessage(WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

TEST_F(ToolbarWindow, SizesAreClampedAndSlideshowFollowsTheCloudDrive)
{
    // The result is 1 even when the size had to be clamped, so callers must read the size back to
    // learn what was applied. The last entry leaves the size at 265, which the next check builds
    // on.
    for (auto [asked, shown] :
        std::vector<std::pair<int, int>> { { 50, 103 }, { 102, 103 }, { 154, 154 }, { 265, 265 }, { 300, 265 } }) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(m_toolbar.SetThumbSize(asked), 1);
        EXPECT_EQ(m_toolbar.GetThumbSize(), shown);
    }
    // The slider's own handle is given as the sender, so the 200 is ignored and the size stays at
    // 265.
    m_toolbar.SyncThumbSize(m_toolbar.Slider().m_hWnd, 200);
    EXPECT_EQ(m_toolbar.GetThumbSize(), 265) << "the slider's own move is not echoed";
    // In these three calls the button is disabled exactly when the first argument is 1, with the
    // other two both set or both clear.
    m_toolbar.EnableSlideShow(1, 1, 1);
    EXPECT_FALSE(m_toolbar.Button(CThumbViewToolbar::kSlideShow).IsWindowEnabled());
    m_toolbar.EnableSlideShow(0, 1, 0);
    EXPECT_TRUE(m_toolbar.Button(CThumbViewToolbar::kSlideShow).IsWindowEnabled());
    m_toolbar.EnableSlideShow(1, 0, 0);
    EXPECT_FALSE(m_toolbar.Button(CThumbViewToolbar::kSlideShow).IsWindowEnabled());
}

// The strip's pixels: caps at both ends stretched to its height, the middle between them, the
// separator after the left group, and the size grip in the bottom-right corner only while the
// frame is not maximised (read at the next size change).
TEST_F(ToolbarWindow, TheBackgroundHasItsCapsSeparatorAndGripWhileNotMaximised)
{
    HWND frame = CreateWindowExW(
        0, u"ToolbarTestHost", u"", WS_POPUP, 0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
    // The frame must be set before the resize, as the resize is the moment its state is read.
    m_toolbar.SetMainFrame(frame);
    m_toolbar.MoveWindow(0, 0, 800, 61);
    // The surface holds red in the high byte, a COLORREF holds it in the low one, so the channels
    // are reordered before comparing.
    auto pixel = [&](int x, int y) {
        const uint32_t argb = user::test::SurfacePixel(m_toolbar.m_hWnd, x, y);
        return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    };
    // No message loop runs during a test, so the repaint is requested and then carried out by
    // hand.
    auto paint = [&] {
        m_toolbar.Invalidate();
        user::test::PaintPending();
    };
    paint();
    struct Case {
        const char* name;
        int x, y;
        COLORREF colour;
    };
    // Left group 34 + 34 from x 10: the separator (2 x 20) stands at x 84, y 21. The grip
    // (12 x 12) ends 3 pixels from the right and bottom edges: x 785..796, y 46..57.
    const Case normal[] = {
        { "left cap, top", 0, 0, kLeftCap },
        { "left cap, stretched to the bottom", 7, 60, kLeftCap },
        { "middle after the left cap", 8, 2, kMiddle },
        { "middle at the bottom", 400, 60, kMiddle },
        { "middle before the right cap", 791, 2, kMiddle },
        { "right cap", 792, 2, kRightCap },
        { "right cap, bottom", 799, 60, kRightCap },
        { "above the separator", 84, 20, kMiddle },
        { "separator, first pixel", 84, 21, RGB(0, 0, 0) },
        { "separator, last pixel", 85, 40, RGB(0, 0, 0) },
        { "after the separator", 86, 30, kMiddle },
        { "below the separator", 84, 41, kMiddle },
        { "grip, top-left", 785, 46, kGrip },
        { "grip over the right cap", 796, 57, kGrip },
        { "left of the grip", 784, 50, kMiddle },
        { "right of the grip", 797, 50, kRightCap },
        { "below the grip", 790, 58, kMiddle },
    };
    for (const Case& c : normal) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixel(c.x, c.y), c.colour);
    }
    // The frame's state is read when the strip is sized, not when it paints.
    SetWindowLongW(frame, GWL_STYLE, GetWindowLongW(frame, GWL_STYLE) | WS_MAXIMIZE);
    paint();
    EXPECT_EQ(pixel(790, 50), kGrip);
    // Moving a window to the size it already has sends no WM_SIZE, hence the detour over a height
    // of 60.
    m_toolbar.MoveWindow(0, 0, 800, 60);
    m_toolbar.MoveWindow(0, 0, 800, 61);
    paint();
    EXPECT_EQ(pixel(790, 50), kMiddle) << "no grip on a maximised frame";
    EXPECT_EQ(pixel(796, 57), kRightCap);
    SetWindowLongW(frame, GWL_STYLE, GetWindowLongW(frame, GWL_STYLE) & ~WS_MAXIMIZE);
    // One pixel more in width is enough of a size change to bring the grip back. It moves along
    // with the edge to x 786..797, so 791 lies inside it.
    m_toolbar.MoveWindow(0, 0, 801, 61);
    paint();
    EXPECT_EQ(pixel(791, 50), kGrip);
    DestroyWindow(frame);
}

// The toolbar under the list is attached to the menu hook while it lives (a popup it is told of comes back
// owner-drawn) and lets go of it in its own WM_DESTROY.
TEST_F(ToolbarWindow, IsSkinnedWhileItLivesAndLetsGoWhenDestroyed)
{
    glimmora::test::ScopedMenuHook hook;
    // The handle is copied because the window object clears its own once the window is destroyed,
    // and the last check still needs it.
    const HWND window = m_toolbar.m_hWnd;
    EXPECT_TRUE(skin::CSkinMenu_IsAttached(window));
    EXPECT_TRUE(glimmora::test::PopupComesBackSkinned(window));
    // Windows destroys child windows after the parent's WM_DESTROY but before its WM_NCDESTROY. A
    // parent already detached when the probe goes therefore shows that the release happened in
    // WM_DESTROY and not later.
    glimmora::test::DetachProbe probe(window);
    ASSERT_TRUE(probe.Made());
    m_toolbar.DestroyWindow();
    EXPECT_TRUE(probe.Destroyed());
    EXPECT_FALSE(probe.ParentWasAttached());
    EXPECT_FALSE(skin::CSkinMenu_IsAttached(window));
}

} // namespace

} // namespace viewer
