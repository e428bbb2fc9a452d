/*
 * Tests how the viewer's bottom toolbar lays out its buttons, draws itself and passes commands on.
 * The layout arithmetic is checked directly through ComputeToolbarLayout; the other tests drive
 * real bars on a host window that the ToolbarWindow fixture makes. The fixture puts in place a
 * picture package, a text source, a current folder tree and a thumbnail strip that logs the calls
 * it gets, and TearDown takes the hooks out again. Results are read from window positions, from
 * WM_COMMAND messages posted to the host, from the strip's log and from surface pixels.
 */
#include "OverlayFixture.h"

#include "core/app/CViewerApplication.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IMainFrame.h"
#include "core/app/UiTextTable.h"
#include "common/settings/CZPRegData.h"
#include "imageview/toolbars/CImageViewToolbar.h"
#include "imageview/toolbars/IThumbStrip.h"
#include "imageview/toolbars/ToolbarLayout.h"
#include "MenuHookCheck.h"
#include "winusermenu.h"

namespace viewer {

using namespace common;

using namespace imageviewtest;

namespace {

// ---- layout -------------------------------------------------------------------------------------

// Left group 60 + 30 + 60 (strip limit L = 10 + 150 + 20 = 180), right group 346 (70) and 398 (30),
// chevron 20 wide.
TEST(ToolbarLayoutTable, RightButtonsOverflowAndTheStripShowsAnOddNumberOfCells)
{
    // One bar width and photo count with the layout expected for them. Button widths, the height
    // of 40 and the chevron's width stay the same in every row.
    struct Case {
        const char* name;
        int width;
        int count;
        // Indices into in.right, not button ids: 0 is the 70-wide button 346, 1 is the 30-wide
        // 398.
        std::vector<size_t> shown;
        std::vector<LONG> shownX;
        std::vector<size_t> overflow;
        // Compared only when stripWidth is above 0, so the 180 in the hidden rows is not checked.
        int stripLeft;
        int stripWidth; // 0 or less: hidden
    };
    // At 1000, button 346 starts at 1000 - 14 - 70 = 916 and 398 at 916 - 30 = 886. Five cells of
    // 44 plus 42 for the ends make 262, centred at (1000 - 262) / 2 = 369. At 600, plain centring
    // would give 169, left of the limit 180, so the strip is centred between 180 and 600 - 138 =
    // 462: those 282 pixels hold five cells, and 180 + (282 - 262) / 2 = 190.
    const Case cases[] = {
        { "wide bar: whole strip centred", 1000, 5, { 0, 1 }, { 916, 886 }, {}, 369, 262 },
        { "no photos: 42 pixels of ends", 1000, 0, { 0, 1 }, { 916, 886 }, {}, 479, 42 },
        { "cut by the 23 % margin: 5 cells", 600, 20, { 0, 1 }, { 516, 486 }, {}, 190, 262 },
        { "two cells of room become one", 450, 20, { 0, 1 }, { 366, 336 }, {}, 215, 86 },
        { "exactly one cell of room", 380, 20, { 0, 1 }, { 296, 266 }, {}, 180, 86 },
        { "a pixel less: hidden", 379, 20, { 0, 1 }, { 295, 265 }, {}, 180, -2 },
        { "346 at the strip limit overflows, and 398 after it", 264, 3, {}, {}, { 0, 1 }, 180, -2 },
        { "346 one pixel clear of it fits, 398 not", 265, 3, { 0 }, { 181 }, { 1 }, 180, -2 },
    };
    // The narrow rows sit on boundaries. At 450 the room is 336 - 180 = 156; less 42 it holds two
    // cells, cut to one. At 380 it is 266 - 180 = 86, exactly one cell with its ends, and at 379
    // it is 85, too little. At 264, button 346 would start at 264 - 84 = 180, and touching the
    // limit already counts as overflow; at 265 it starts at 181 and stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolbarLayoutInput in;
        in.width = c.width;
        in.height = 40;
        in.left = { 60, 30, 60 };
        in.right = { 70, 30 };
        in.photoCount = c.count;
        in.chevronWidth = 20;
        const ToolbarLayout out = ComputeToolbarLayout(in);
        ASSERT_EQ(out.left.size(), 3u);
        EXPECT_EQ(out.left[0].x, 10);
        EXPECT_EQ(out.left[2].x, 100);
        EXPECT_EQ(out.left[2].y, 9);
        EXPECT_EQ(out.shown, c.shown);
        std::vector<LONG> xs;
        for (POINT p : out.shownAt)
            xs.push_back(p.x);
        EXPECT_EQ(xs, c.shownX);
        EXPECT_EQ(out.overflow, c.overflow);
        if (c.stripWidth > 0) {
            EXPECT_EQ(out.stripLeft, c.stripLeft);
        }
        // A hidden strip may come out with any width of 0 or less, so all of these are folded to
        // the -2 that the rows use.
        EXPECT_EQ(out.stripWidth > 0 ? out.stripWidth : -2, c.stripWidth);
        // The chevron must be there exactly when something overflowed. It stands 2 pixels from the
        // right edge, in the 264 row at 264 - 20 - 2 = 242.
        EXPECT_EQ(out.chevron, !c.overflow.empty());
        if (out.chevron) {
            EXPECT_EQ(out.chevronAt.x, c.width - 20 - 2);
            EXPECT_EQ(out.chevronAt.y, 4);
        }
    }
}

// ---- the bar on a window ------------------------------------------------------------------------

// A strip that is a plain child window and records what the bar asks of it.
struct StripLog {
    // Calls in the order they came, as short texts. Tests clear the list just before the step they
    // want to look at.
    std::vector<std::string> calls;
    // The tree last given to HookFolderTree. UnhookFolderTree compares its argument with this, so
    // the log shows whether the bar remembered the right tree.
    CFolderTreeCtrl* hookedTree { nullptr };
};

// The log lives in the fixture rather than in the strip, because the bar holds the strip and the
// tests read the log after the bar's window is destroyed.
class FakeStrip : public IThumbStrip {
public:
    explicit FakeStrip(StripLog* log)
        : m_log(log)
    {
    }
    HWND Create(HWND parent, LPCWSTR, DWORD style) override
    {
        // Works only if a window class of this name is already registered in the process.
        // Otherwise a plain class over DefWindowProcW is registered below; from the second time on
        // that registration fails because the name is taken, but the class is there and the window
        // can still be made.
        m_window
            = CreateWindowExW(0, u"GlimmoraViewToolbar", u"", style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
        if (!m_window) {
            WNDCLASSEXW wc {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"FakeStrip";
            RegisterClassExW(&wc);
            m_window = CreateWindowExW(0, u"FakeStrip", u"", style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
        }
        return m_window;
    }
    HWND GetHwnd() const override { return m_window; }
    void Destroy() override
    {
        m_log->calls.push_back("destroy");
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    void SetPageView(IImageViewContent*) override { }
    void SetBackgroundImage(LPCWSTR) override { }
    void Refresh(int scroll) override { m_log->calls.push_back("refresh " + std::to_string(scroll)); }
    void RelayoutAtNextRefresh() override { m_log->calls.push_back("relayout"); }
    // Fixed numbers that the tests recognise: 7 must come back through the bar's GetStripIndex,
    // and 3 is the count the full-screen bar picks up after a WM_SIZE.
    int GetCurrentIndex() const override { return 7; }
    int GetPhotoCount() const override { return 3; }
    void HookFolderTree(CFolderTreeCtrl* tree) override
    {
        m_log->calls.push_back("hook tree");
        m_log->hookedTree = tree;
    }
    void UnhookFolderTree(CFolderTreeCtrl* tree) override
    {
        m_log->calls.push_back(tree == m_log->hookedTree ? "unhook the hooked tree" : "unhook another tree");
    }
    void HookThumbnailUpdates() override { m_log->calls.push_back("hook thumbnails"); }
    void UnhookThumbnailUpdates() override { m_log->calls.push_back("unhook thumbnails"); }

private:
    StripLog* m_log;
    HWND m_window { nullptr };
};

// Stand-ins for the folder trees: only their addresses count.
alignas(8) char g_treeA[8];
alignas(8) char g_treeB[8];
// Read at each lookup through the function given to SetCurrentTreeSource, so a test switches or
// removes the tree by assigning here. The pointers are only passed on and compared, never
// dereferenced by FakeStrip.
CFolderTreeCtrl* g_currentTree = nullptr;

// Pictures in flat colours, so a single pixel tells which one was drawn. The two photolist
// pictures start with different colours, 0x3A6EA5 and 0x8A3A9A, which is how the full-screen test
// tells the list's button from the image view's.
std::vector<Picture> ToolbarPictures()
{
    // Gives each of a button's four frames its own colour, matching the four frames that
    // CreateButton passes to SetImage. The width w is that of one frame, so a 90 here is also the
    // width of the button's window.
    auto button = [](const char* name, int w, uint32_t colour) {
        return Picture { std::string("/Assets/Images/Main/Button/") + name, w, 24,
            { colour, 0xFFFFFFFF, 0xFF000000, 0xFF808080 } };
    };
    return {
        button("btn_Btm_photolist_01.png", 90, 0xFF3A6EA5),
        button("btn_Btm_photolist_02.png", 90, 0xFF8A3A9A),
        button("btn_Btm_fullscreen_02.png", 30, 0xFF5A5A5A),
        button("btn_Btm_slide_01.png", 90, 0xFF3A6EA5),
        button("btn_Btm_info_01.png", 90, 0xFF3A6EA5),
        button("btn_Btm_edit_01.png", 30, 0xFFAA5500),
        button("btn_btm_arrow_01.png", 16, 0xFF00AA00),
        { "/Assets/Images/Main/Background/br_btm_left.png", 4, 40, { 0xFF202024 } },
        { "/Assets/Images/Main/Background/br_btm_middle_01.png", 4, 40, { 0xFF303038 } },
        { "/Assets/Images/Main/Background/br_btm_right.png", 4, 40, { 0xFF202024 } },
        { "/Assets/Images/Main/Background/img_btm_line_01.png", 6, 6, { 0xFFFFFFFF } },
    };
}

class ToolbarWindow : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        OpenPackage(ToolbarPictures(),
            { { "FULLTOOLBAR_TITLE_LIST", "사진 목록" }, { "FULLTOOLBAR_TITLE_SLIDESHOW", "슬라이드쇼" },
                { "FULLTOOLBAR_TITLE_INFOVIEW", "정보 보기" }, { "FULLTOOLBAR_TOOLTIP_LIST", "목록으로" },
                { "FULLTOOLBAR_TITLE_IMAGEVIEW", "한 장 보기로" },
                { "FULLTOOLBAR_TOOLTIP_IMAGEVIEW", "사진 보기로" } });
        // Looks texts up in the package opened above when they are asked for. The bars read their
        // titles while they are being created, so the package and this source must both be in
        // place before Make.
        UiTextTable::SetTextSource(
            [](std::u16string_view id) { return XamlUi::ZipManager::GetInstance()->GetString(std::u16string(id)); });
        m_owner = MakeHostWindow(100, 100, 900, 200);
        g_currentTree = reinterpret_cast<CFolderTreeCtrl*>(g_treeA);
        SetCurrentTreeSource([] { return g_currentTree; });
        // The factory captures this to reach the log, so TearDown has to clear it before the
        // fixture goes.
        SetThumbStripFactory([this] { return std::make_unique<FakeStrip>(&m_strip); });
        // Layout hides the strip while this setting is off, and the placement checks need it
        // visible.
        m_settings.SetShowThumbNail(0, 1);
    }
    void TearDown() override
    {
        SetThumbStripFactory(nullptr);
        SetCurrentTreeSource(nullptr);
        UiTextTable::SetTextSource(nullptr);
        DestroyWindow(m_owner);
        // A full-screen bar asks CViewerApplication::GetInstance for the current view while it is
        // created, so even a test that never names the application can leave an instance behind.
        CViewerApplication::DestroyInstance();
        WidgetTest::TearDown();
    }
    // Creates the bar as a child of the host, 40 high at y 100, and lays it out. The settings and
    // owner are set first, because handling the size message already reads the settings. The
    // explicit WM_SIZE makes Layout run at the given width; in the full-screen bar it also fetches
    // the photo count from the strip.
    template <typename Bar> void Make(Bar& bar, int width)
    {
        bar.SetSettings(&m_settings);
        bar.SetOwner(m_owner);
        RECT r { 0, 100, width, 140 };
        ASSERT_NE(bar.Create(m_owner, &r, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), nullptr);
        bar.SendMessage(WM_SIZE, 0, MAKELPARAM(width, 40));
    }
    // Maps the window's rectangle from screen to its parent's client coordinates, so it compares
    // directly with layout positions. The count of 2 treats the RECT as its two corner points.
    static RECT Place(HWND child)
    {
        RECT r {};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Takes the WM_COMMAND messages waiting for the host off the queue and returns their wParams
    // in order, so each call sees only what came since the last one. This relies on the bar
    // posting its commands; a sent message would not pass through the queue.
    std::vector<WPARAM> Commands()
    {
        std::vector<WPARAM> ids;
        for (const MSG& m : Drain(m_owner, WM_COMMAND, WM_COMMAND))
            ids.push_back(m.wParam);
        return ids;
    }

    HWND m_owner { nullptr };
    StripLog m_strip;
    CZPRegData m_settings;
};

TEST_F(ToolbarWindow, PlacesItsGroupsAndTheStripAndPostsButtonIdsToTheOwner)
{
    CImageViewToolbar bar;
    Make(bar, 800);
    // Left: 349 at 10, 367 at 100, 347 at 130 (touching); right: 346 ends 14 from the edge, 398 hidden at first.
    EXPECT_EQ(Place(bar.Button(349)->m_hWnd).left, 10);
    // Button 349 is 90 wide, so 367 starts at 10 + 90 = 100; 367 is 30 wide, so 347 starts at 130.
    EXPECT_EQ(Place(bar.Button(367)->m_hWnd).left, 100);
    EXPECT_EQ(Place(bar.Button(347)->m_hWnd).left, 130);
    EXPECT_EQ(Place(bar.Button(346)->m_hWnd).right, 800 - 14);
    EXPECT_EQ(Place(bar.Button(398)->m_hWnd).right, 800 - 14 - 90);
    // 356 is the chevron. At 800 nothing overflows: 398 starts at 696 - 30 = 666, far right of the
    // limit 10 + 210 + 20 = 240.
    EXPECT_FALSE(IsWindowVisible(bar.Button(356)->m_hWnd));
    // The strip: one photo → 86 pixels centred.
    const RECT strip = Place(bar.Strip()->GetHwnd());
    // One 44-pixel cell plus 42 for the ends is 86, which puts the strip at 357. That is right of
    // the limit 240, so it can stay centred on the whole bar.
    EXPECT_EQ(strip.left, (800 - 86) / 2);
    EXPECT_EQ(strip.right - strip.left, 86);
    EXPECT_EQ(strip.bottom - strip.top, 40);
    EXPECT_EQ(bar.GetStripIndex(), 7);

    // Of these three only the first may reach the owner. The last one has an id in range but a
    // notification code of 1, and OnCommand forwards only code 0.
    bar.SendMessage(WM_COMMAND, 347, 0);
    bar.SendMessage(WM_COMMAND, 341, 0); // outside 342–399: not forwarded
    bar.SendMessage(WM_COMMAND, MAKEWPARAM(346, 1), 0);
    EXPECT_EQ(Commands(), (std::vector<WPARAM> { 347 }));
    // With HTTRANSPARENT the mouse goes to the window underneath instead of the bar's own ground.
    EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, 0), LRESULT(HTTRANSPARENT));

    // The argument tells whether the file is a cloud file, not whether to enable: 1 disables the
    // button and 0 enables it.
    bar.EnableSlideshow(1);
    EXPECT_FALSE(IsWindowEnabled(bar.Button(347)->m_hWnd));
    bar.EnableSlideshow(0);
    EXPECT_TRUE(IsWindowEnabled(bar.Button(347)->m_hWnd));
    bar.SetInfoViewChecked(1);
    EXPECT_EQ(bar.Button(346)->GetCheckState(), 1);
    // The full-screen, slideshow and edit buttons' tips wrap at 500 pixels; the others keep
    // their tip's own width.
    for (const auto& [id, width] : { std::pair { 367, 500 }, { 347, 500 }, { 398, 500 }, { 349, -1 }, { 346, -1 } }) {
        SCOPED_TRACE(id);
        ASSERT_NE(bar.Button(id)->m_tip, nullptr);
        EXPECT_EQ(::SendMessageW(bar.Button(id)->m_tip, TTM_GETMAXTIPWIDTH, 0, 0), LRESULT(width));
    }

    UpdateWindow(bar.m_hWnd);
    user::test::PaintPending();
    Screenshot(m_owner, "toolbar-wide");
    // A button with a sign and a title writes the title right of the sign (the left 26 pixels of
    // its picture), not centred over it.
    for (int id : { 349, 347 }) {
        SCOPED_TRACE(id);
        HWND button = bar.Button(id)->m_hWnd;
        RECT r {};
        GetClientRect(button, &r);
        // These start values describe an empty range, so inkRight stays -1 if no dark pixel is
        // found. The button's ground 0x3A6EA5 has a blue channel of 0xA5 and never counts as ink,
        // while black text has all three channels below 0x50.
        int inkLeft = r.right, inkRight = -1;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                if (const uint32_t p = user::test::SurfacePixel(button, x, y);
                    std::max({ p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF }) < 0x50) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        EXPECT_GE(inkRight, 0) << "no title drawn";
        EXPECT_GE(inkLeft, 26);
    }
    bar.DestroyWindow();
}

TEST_F(ToolbarWindow, TheChevronMenuListsOverflowButtonsInReverseAndSendsTheirOwnIds)
{
    CImageViewToolbar bar;
    Make(bar, 300); // L = 10 + 210 + 20 = 240; 346 needs r = 286 - 90 = 196: both overflow
    EXPECT_EQ(bar.LastLayout().overflow.size(), 2u);
    EXPECT_TRUE(IsWindowVisible(bar.Button(356)->m_hWnd));
    // The chevron's picture is 16 wide, so it starts at 282.
    EXPECT_EQ(Place(bar.Button(356)->m_hWnd).left, 300 - 16 - 2);
    EXPECT_FALSE(IsWindowVisible(bar.Button(346)->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(bar.Strip()->GetHwnd()));
    // Ids are given in overflow order, 346 first, but each item is inserted at position 0. So 398
    // ends up on top with the higher id.
    HMENU menu = bar.BuildOverflowMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(menu, 0), UINT(CViewToolbar::kFirstMenuId + 1)); // 398, no title
    EXPECT_EQ(GetMenuItemID(menu, 1), UINT(CViewToolbar::kFirstMenuId)); // 346
    char16_t text[64] {};
    GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(text), u"");
    GetMenuStringW(menu, 1, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::u16string(text), u"정보 보기");
    DestroyMenu(menu);
    // The menu is already destroyed here; the ids are resolved from the slots, where
    // BuildOverflowMenu stored them. The owner must get the button's id and not the menu's.
    bar.SendMessage(WM_COMMAND, CViewToolbar::kFirstMenuId + 1, 0);
    bar.SendMessage(WM_COMMAND, CViewToolbar::kFirstMenuId, 0);
    bar.SendMessage(WM_COMMAND, CViewToolbar::kFirstMenuId + 5, 0); // stored by no button
    EXPECT_EQ(Commands(), (std::vector<WPARAM> { 398, 346 }));
    UpdateWindow(bar.m_hWnd);
    user::test::PaintPending();
    Screenshot(m_owner, "toolbar-narrow");
    bar.DestroyWindow();
}

TEST_F(ToolbarWindow, TheStripIsUnhookedFromTheTreeItWasHookedTo)
{
    {
        CImageViewToolbar bar;
        Make(bar, 800);
        m_strip.calls.clear();
        // Creating and sizing this bar does not hook the tree; SetPhotoCount does. The count is 1
        // already, so it returns right after hooking and no relayout or refresh is logged.
        bar.SetPhotoCount(1); // unchanged: only the one-time hook
        EXPECT_EQ(m_strip.calls, (std::vector<std::string> { "hook tree" }));
        EXPECT_EQ(bar.IsStripHooked(), 1);
        m_strip.calls.clear();
        g_currentTree = reinterpret_cast<CFolderTreeCtrl*>(g_treeB); // the user switched to the other tree
        bar.SetPhotoCount(9);
        // The request has to be logged first, because Layout refreshes the strip later in the same
        // call.
        EXPECT_EQ(m_strip.calls.front(), "relayout");
        EXPECT_EQ(std::count(m_strip.calls.begin(), m_strip.calls.end(), "hook tree"), 0);
        // The 23 % margin ends the room at 800 - 184 = 616, and it starts at 240. Of those 376
        // pixels 42 go to the ends, and the other 334 hold seven cells, already an odd number. All
        // nine would need 438.
        EXPECT_EQ(bar.LastLayout().stripWidth, 7 * 44 + 42); // cut by the margin
        m_strip.calls.clear();
        bar.DestroyWindow();
        // Tree B is current by now, yet the bar must name tree A, which it kept when hooking. Both
        // unhooks come while the strip still has its window.
        EXPECT_EQ(
            m_strip.calls, (std::vector<std::string> { "unhook the hooked tree", "unhook thumbnails", "destroy" }));
    }
    // Without a current tree nothing is hooked, and nothing is unhooked at the end.
    g_currentTree = nullptr;
    CImageViewToolbar bar;
    Make(bar, 800);
    bar.SetPhotoCount(2);
    // Without a tree the flag stays 0, so OnDestroy skips the tree's unhook. The thumbnail unhook
    // does not depend on the flag.
    EXPECT_EQ(bar.IsStripHooked(), 0);
    m_strip.calls.clear();
    bar.DestroyWindow();
    EXPECT_EQ(m_strip.calls, (std::vector<std::string> { "unhook thumbnails", "destroy" }));
}

TEST_F(ToolbarWindow, TheStripFollowsTheThumbnailSettingAndTheFullScreenBarHasNoFullScreenButton)
{
    CImageViewToolbar bar;
    Make(bar, 800);
    // Changing the setting alone moves nothing; the bar compares it with the strip's visibility
    // when ApplyThumbStripSetting is called.
    m_settings.SetShowThumbNail(0, 0);
    bar.ApplyThumbStripSetting();
    EXPECT_FALSE(IsWindowVisible(bar.Strip()->GetHwnd()));
    m_settings.SetShowThumbNail(0, 1);
    bar.ApplyThumbStripSetting();
    EXPECT_TRUE(IsWindowVisible(bar.Strip()->GetHwnd()));
    bar.DestroyWindow();

    CFullScreenToolbar full;
    // Cleared before Make, so the log covers the full-screen bar from its creation on, including
    // the refresh made in OnCreate.
    m_strip.calls.clear();
    Make(full, 800);
    EXPECT_EQ(full.Button(367), nullptr);
    // The left group closes up when the full-screen button is absent: 347 starts at 100 here
    // instead of 130.
    EXPECT_EQ(Place(full.Button(347)->m_hWnd).left, 100);
    EXPECT_EQ(full.HasSizeGrip(), 0);
    for (const auto& [id, width] : { std::pair { 347, 500 }, { 398, 500 }, { 349, -1 } }) {
        SCOPED_TRACE(id);
        EXPECT_EQ(::SendMessageW(full.Button(id)->m_tip, TTM_GETMAXTIPWIDTH, 0, 0), LRESULT(width));
    }
    // After each size the count comes from the strip, and its refresh always scrolls.
    EXPECT_EQ(full.LastLayout().stripWidth, 3 * 44 + 42);
    EXPECT_EQ(std::count(m_strip.calls.begin(), m_strip.calls.end(), "refresh 0"), 0);
    char16_t title[64] {};
    GetWindowTextW(full.Button(349)->m_hWnd, title, 64);
    EXPECT_EQ(std::u16string(title), u"사진 목록");
    full.DestroyWindow();
}

// The bar's ground by its pixels: the left and right caps at their own widths, the middle
// stretched between them, and the size grip 3 pixels in from the bottom-right corner only while
// the frame is not maximised (read at the next size change).
TEST_F(ToolbarWindow, TheGroundHasItsCapsAndTheGripOnlyWhileTheFrameIsNotMaximised)
{
    CImageViewToolbar bar;
    // Has to come before Make, because the frame's style is read while WM_SIZE is handled.
    bar.SetFrameWindow(m_owner);
    Make(bar, 800);
    bar.Invalidate();
    user::test::PaintPending();
    const auto at = [&](int x, int y) { return Rgb(user::test::SurfacePixel(bar.m_hWnd, x, y)); };
    struct Probe {
        const char* what;
        POINT at;
        uint32_t colour;
    };
    // The 6 by 6 grip starts at 800 - 6 - 3 = 791 and 40 - 6 - 3 = 31, so it covers columns 791 to
    // 796 and rows 31 to 36. The right cap begins at column 796, so the two share one column and
    // the grip is drawn on top; the cap's first column is therefore probed higher up, at y 20.
    const Probe probes[] = {
        { "left cap", { 0, 20 }, 0x202024 },
        { "left cap's last column", { 3, 20 }, 0x202024 },
        { "middle", { 4, 20 }, 0x303038 },
        { "middle beside the grip", { 790, 33 }, 0x303038 },
        { "grip's top-left", { 791, 31 }, 0xFFFFFF },
        { "grip's bottom-right", { 796, 36 }, 0xFFFFFF },
        { "under the grip", { 794, 37 }, 0x303038 },
        { "right cap", { 799, 20 }, 0x202024 },
        { "right cap's first column", { 796, 20 }, 0x202024 },
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(at(p.at.x, p.at.y), p.colour) << std::hex << at(p.at.x, p.at.y);
    }
    EXPECT_EQ(bar.HasSizeGrip(), 1);

    // Sets the style bit without resizing anything, so the bar gets no WM_SIZE and still holds its
    // old grip state.
    SetWindowLongPtrW(m_owner, GWL_STYLE, GetWindowLongPtrW(m_owner, GWL_STYLE) | WS_MAXIMIZE);
    bar.Invalidate();
    user::test::PaintPending();
    EXPECT_EQ(at(793, 33), 0xFFFFFFu) << "kept until the next size change";
    bar.SendMessage(WM_SIZE, 0, MAKELPARAM(800, 40));
    bar.Invalidate();
    user::test::PaintPending();
    EXPECT_EQ(bar.HasSizeGrip(), 0);
    EXPECT_EQ(at(793, 33), 0x303038u);
    // With the grip gone, the shared column 796 shows the right cap again, not the middle.
    EXPECT_EQ(at(796, 33), 0x202024u);
    bar.DestroyWindow();
}

// ---- the full-screen bar's first button ------------------------------------------------------

// The bounds of a button's dark title ink (over pictures whose channels are all above 0x50).
struct Ink {
    // Without any ink, left and top stay at INT_MAX and right and bottom at -1, so a negative
    // right means nothing was drawn. The bounds are inclusive.
    int left { INT_MAX };
    int right { -1 };
    int top { INT_MAX };
    int bottom { -1 };
    bool operator==(const Ink&) const = default;
};

// Widens the bounds by each pixel whose three colour channels are all below 0x50; the top byte is
// ignored. The pixel source is a parameter, so a window's surface and a reference bitmap are
// measured by the same rule.
template <typename PixelAt> Ink InkOf(int width, int height, const PixelAt& pixel)
{
    Ink ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (const uint32_t p = pixel(x, y); std::max({ p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF }) < 0x50) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// Where a title of a titled button's size lands when written, as such a button writes it, right
// of the 26-pixel sign and centred in the rest, black on white.
Ink ReferenceInk(const std::u16string& title, int width, int height)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so pixel (x, y) is at y * width + x. At 32 bits
    // per pixel the rows have no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all { 0, 0, width, height };
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // Must match kSignWidth in the toolbar. In a 90-wide button the title is centred in the 64
    // pixels from 26 to 90.
    RECT text { 26, 0, width, height };
    DrawTextW(dc, title.c_str(), int(title.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    const Ink ink = InkOf(width, height, [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; });
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return ink;
}

// The window in front for the full-screen bar to ask about: a plain child window of a type.
class FrontWnd : public CViewerWndBase {
public:
    FrontWnd(CViewerView* view, int type)
        : CViewerWndBase(view, type)
    {
    }
    ~FrontWnd() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    int CreateWnd(HWND parent, LPARAM) override
    {
        RECT rect { 0, 0, 100, 100 };
        return Create(parent, rect, u"", WS_CHILD) != nullptr;
    }
    int QueryState(int, int, int) override { return 0; }
    void OnShowChanged(int*, int*) override { }
    int TranslateInput(MSG*) override { return 0; }
};

// A frame that only owns a hidden popup window. The other calls can stay empty, because the bar
// asks the view for nothing but the type of its current window.
class PlainFrame : public IMainFrame {
public:
    ~PlainFrame() override
    {
        if (m_hwnd)
            DestroyWindow(m_hwnd);
    }
    HWND CreateFrame(LPCWSTR) override
    {
        m_hwnd = CreateWindowExW(
            0, u"Static", u"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        return m_hwnd;
    }
    HWND GetHwnd() const override { return m_hwnd; }
    void SetCurrentWindow(CViewerWndBase*) override { }
    void SetTitle(LPCWSTR, const int*) override { }
    void Layout() override { }
    void SetThumbMaximize(int) override { }
    void EnterThumbMaximizeLayout() override { }
    void LeaveThumbMaximizeLayout() override { }
    void PostAutoLogin() override { }
    void ApplySettingsAndOpenStartContent() override { }
    void RestorePlacement() override { }
    void OpenImportedFolder(const std::u16string&) override { }

private:
    HWND m_hwnd { nullptr };
};

// Made while the list is in front (or before there is any view) the full-screen bar's first
// button shows the list's picture and title; made while another window is in front, the image
// view's. Either way it sends 349. Checked by what the button draws.
TEST_F(ToolbarWindow, TheFullScreenBarsFirstButtonIsTitledByTheWindowInFront)
{
    // Both factories have to be set before the loop initialises the application and shows a window
    // in its view.
    SetMainFrameFactory([](CViewerView&) { return std::make_unique<PlainFrame>(); });
    SetViewerWndFactory([](int type, CViewerView& view) -> std::unique_ptr<CViewerWndBase> {
        return std::make_unique<FrontWnd>(&view, type);
    });
    struct Case {
        const char* name;
        int front; // kWndNone: no view at all
        uint32_t picture;
        std::u16string title;
        std::u16string other;
    };
    // The list row relies on kWndBrowser being the type 0 that OnCreate compares with.
    const Case cases[] = {
        { "no view", kWndNone, 0x3A6EA5, u"사진 목록", u"한 장 보기로" },
        { "the list in front", kWndBrowser, 0x3A6EA5, u"사진 목록", u"한 장 보기로" },
        { "the image view in front", kWndImageView, 0x8A3A9A, u"한 장 보기로", u"사진 목록" },
        { "the slideshow in front", kWndSlideShow, 0x8A3A9A, u"한 장 보기로", u"사진 목록" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CViewerApplication* app = CViewerApplication::GetInstance();
        // In the first row the application is never initialised, which is the case of a bar made
        // before there is any view.
        if (c.front != kWndNone) {
            ASSERT_EQ(app->Initialize(), 1);
            ASSERT_EQ(app->GetViewerView()->ShowViewerWnd(c.front, 1, 0), 1);
            ASSERT_EQ(app->GetViewerView()->GetCurrentWndType(), c.front);
        }
        // OnCreate picks the picture and title once, so the front window must be in place before
        // the bar is made, and each row needs a new bar.
        CFullScreenToolbar bar;
        Make(bar, 800);
        UpdateWindow(bar.m_hWnd);
        user::test::PaintPending();
        skin::CImageButton* first = bar.Button(CViewToolbar::kIdList);
        ASSERT_NE(first, nullptr);
        RECT client {};
        GetClientRect(first->m_hWnd, &client);
        ASSERT_EQ(client.right, 90);
        // The point (3, 3) lies in the sign's part, left of 26, where no title reaches, so it
        // shows the picture's own colour.
        EXPECT_EQ(Rgb(user::test::SurfacePixel(first->m_hWnd, 3, 3)), c.picture);
        const Ink drawn = InkOf(client.right, client.bottom,
            [&](int x, int y) { return user::test::SurfacePixel(first->m_hWnd, x, y); });
        ASSERT_GE(drawn.right, 0) << "no title drawn";
        const Ink wanted = ReferenceInk(c.title, client.right, client.bottom);
        const Ink other = ReferenceInk(c.other, client.right, client.bottom);
        // If the font gave both titles the same bounds, the comparison below could not tell the
        // wrong title from the right one.
        ASSERT_FALSE(wanted == other) << "the two titles must differ in ink";
        EXPECT_NEAR(drawn.left, wanted.left, 1);
        EXPECT_NEAR(drawn.right, wanted.right, 1);
        EXPECT_NEAR(drawn.top, wanted.top, 1);
        EXPECT_NEAR(drawn.bottom, wanted.bottom, 1);
        Screenshot(m_owner, std::string("fullscreen-first-") + std::to_string(c.front + 1));

        bar.SendMessage(WM_COMMAND, CViewToolbar::kIdList, 0);
        EXPECT_EQ(Commands(), (std::vector<WPARAM> { WPARAM(CViewToolbar::kIdList) }));
        // The bar goes before the application it asked for the view. The instance is dropped in
        // every pass, so a row never sees the front window of the row before.
        bar.DestroyWindow();
        if (c.front != kWndNone)
            app->Terminate();
        CViewerApplication::DestroyInstance();
    }
    SetViewerWndFactory(nullptr);
    SetMainFrameFactory(nullptr);
}

} // namespace

// Both builds of the toolbar are attached to the menu hook while they live (their overflow menu
// comes back owner-drawn) and let go of it in their own WM_DESTROY.
TEST_F(ToolbarWindow, BothBuildsAreSkinnedWhileTheyLiveAndLetGoWhenDestroyed)
{
    // Declared before the bars, so it is destroyed after them.
    glimmora::test::ScopedMenuHook hook;
    CImageViewToolbar imageView;
    CFullScreenToolbar fullScreen;
    struct Case {
        const char* name;
        CViewToolbar* bar;
    };
    for (const Case& c : { Case { "image view", static_cast<CViewToolbar*>(&imageView) },
             Case { "full screen", static_cast<CViewToolbar*>(&fullScreen) } }) {
        SCOPED_TRACE(c.name);
        Make(*c.bar, 800);
        // Kept because the last check asks about the handle after the window is gone.
        const HWND window = c.bar->m_hWnd;
        EXPECT_TRUE(skin::CSkinMenu_IsAttached(window));
        EXPECT_TRUE(glimmora::test::PopupComesBackSkinned(window));
        // A window gets WM_DESTROY before its children do. So if the probe finds its parent
        // already detached when it is destroyed itself, the bar let go in its own WM_DESTROY and
        // not at some later point.
        glimmora::test::DetachProbe probe(window);
        ASSERT_TRUE(probe.Made());
        c.bar->DestroyWindow();
        EXPECT_TRUE(probe.Destroyed());
        EXPECT_FALSE(probe.ParentWasAttached());
        EXPECT_FALSE(skin::CSkinMenu_IsAttached(window));
    }
}

} // namespace viewer
