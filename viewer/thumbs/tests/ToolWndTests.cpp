/*
 * Tests the tool window under the thumbnail list, from its texts to its life as a window. Two pure
 * functions come first: ComposeToolWndTexts turns a description of the selection into two texts,
 * and PlaceToolWndTexts positions them left of the buttons. The ToolWndWindow fixture then builds
 * the real window from a small in-memory picture package inside a 700 x 34 host. Its tests send
 * messages to the window and look at the button positions and states, the commands posted to the
 * host, the reported click statistics and the painted pixels.
 */
#include "CellTestSupport.h"

#include "suitelists/ThumbCellServices.h"
#include "thumbs/widgets/CThumbViewToolWnd.h"
#include "MenuHookCheck.h"

#include "core/app/UiTextTable.h"

#include <cstdlib>

namespace viewer {

using namespace suitelists;

using namespace celltest;
namespace fs = std::filesystem;

namespace {

TEST(ToolWndTexts, DescribeTheSelection)
{
    struct Case {
        const char* name;
        ToolWndDescription d;
        std::u16string first, second;
    };
    // A description gives name, item count, size in bytes and item type, then width, height and
    // bit depth, and last the flags for the cloud drive and for an unreadable folder. Counts of 0
    // and 1 show the name, larger ones the number of items. Ten bytes show as 1 KB, but zero bytes
    // as 0 KB. The second text prefers the dimensions, leaves out a depth of 0, and falls back to
    // the size when there are no dimensions. On the cloud drive no size appears and the second
    // text is empty.
    const Case cases[] = {
        { "three items", { u"바다.jpg", 3, 300 * 1024, 1 }, u"3 개의 항목", u"용량 300 KB" },
        { "one photo", { u"바다.jpg", 1, 2048, 1, 800, 600, 24 }, u"바다.jpg (2 KB)", u"800 x 600 x 24b" },
        { "a tiny photo counts one kilobyte", { u"a.png", 1, 10, 1, 4, 4, 32 }, u"a.png (1 KB)", u"4 x 4 x 32b" },
        { "a folder of twelve", { u"여행", 12, 5 * 1024, 3 }, u"12 개의 항목", u"용량 5 KB" },
        { "a folder of one", { u"여행", 1, 5 * 1024, 3 }, u"여행 (5 KB)", u"용량 5 KB" },
        { "no items", { u"빈 폴더", 0, 0, 3 }, u"빈 폴더 (0 KB)", u"용량 0 KB" },
        { "on the cloud drive", { u"구름.jpg", 1, 2048, 1, 800, 600, 24, true }, u"구름.jpg", u"" },
        { "many on the cloud drive", { u"구름.jpg", 4, 2048, 1, 0, 0, 0, true }, u"4 개의 항목", u"" },
        { "an archive photo of unknown depth", { u"a.jpg", 1, 2048, 1, 640, 480, 0 }, u"a.jpg (2 KB)", u"640 x 480" },
        { "one bit per pixel", { u"fax.tif", 1, 2048, 1, 1728, 2200, 1 }, u"fax.tif (2 KB)", u"1728 x 2200 x 1b" },
        { "a photo not measured yet", { u"새.jpg", 1, 2048, 1, 0, 0, 0 }, u"새.jpg (2 KB)", u"용량 2 KB" },
        { "a folder that cannot be read", { u"잠긴 폴더", 0, 0, 3, 0, 0, 0, false, true }, u"잠긴 폴더",
            u"폴더를 읽을 수 없습니다" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolWndTexts texts = ComposeToolWndTexts(c.d);
        EXPECT_EQ(texts.first, c.first);
        EXPECT_EQ(texts.second, c.second);
    }
}

TEST(ToolWndTexts, AreCentredBeforeTheButtonsOrCutToFit)
{
    // The gap between the texts is 8 + 2 + 8 = 18. With the buttons starting at 400, the line of
    // 178 leaves 222, so it begins at 111. One spare pixel halves to 0. Where 8 pixels are
    // missing, the first text alone is cut, from 100 to 92, and the second keeps its 60.
    struct Case {
        const char* name;
        bool withSecond;
        int groupLeft;
        RECT first, second;
    };
    // First text 100 × 14, second 60 × 14, separator 2: the second starts at 118 and ends at 178.
    const Case cases[] = {
        { "room to spare", true, 400, { 111, 9, 211, 23 }, { 229, 9, 289, 23 } },
        { "exactly fits", true, 178, { 0, 9, 100, 23 }, { 118, 9, 178, 23 } },
        { "odd halves round each toward zero", true, 179, { 0, 9, 100, 23 }, { 118, 9, 178, 23 } },
        { "eight too wide", true, 170, { 0, 9, 92, 23 }, { 110, 9, 170, 23 } },
        { "the cloud drive centres the first alone", false, 400, { 150, 9, 250, 23 }, { 268, 9, 328, 23 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a second text only the first is centred, (400 - 100) / 2 = 150, yet the second
        // rectangle is still worked out 18 pixels after it.
        const ToolWndTextPlacement p = PlaceToolWndTexts({ 100, 14 }, { 60, 14 }, c.withSecond, 2, 0, c.groupLeft);
        EXPECT_EQ(p.first.left, c.first.left);
        EXPECT_EQ(p.first.right, c.first.right);
        EXPECT_EQ(p.first.top, c.first.top);
        EXPECT_EQ(p.second.left, c.second.left);
        EXPECT_EQ(p.second.right, c.second.right);
        EXPECT_EQ(p.separatorX, c.first.right + 8);
    }
}

class ToolWndWindow : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        user::test::ResetInputState();
        // With the clock under the test's control, real time passing should not end the notice;
        // the notice test sends WM_TIMER itself. TearDown switches back to the system clock.
        user::test::UseManualClock();
        const std::string b = "Assets/Images/Main/Button/";
        // Plain one-colour pictures stand in for the real ones under the same paths. The button
        // pictures are 96 pixels wide, four times the 24 that the position test counts for a
        // button.
        std::vector<ziptest::Entry> entries;
        for (const char* name :
            { "img_btm_resize_01.png", "img_btm_resize_02.png", "btn_Btm_rotate_01.png", "btn_Btm_rotate_02.png",
                "btn_Btm_info_02.png", "btn_Btm_small_01.png", "btn_Btm_slide_02.png", "btn_Btm_all_01.png",
                "btn_Btm_photo_01.png", "btn_Btm_delete_01.png", "bnt_btm_edit_02.png", "btn_btm_layout_small.png" })
            entries.push_back({ b + name, Png(tempDir(), 96, 24, RGB(110, 110, 120)) });
        entries.push_back(
            { "Assets/Images/Main/Background/br_btm_middle_02.png", Png(tempDir(), 4, 34, RGB(52, 55, 65)) });
        entries.push_back(
            { "Assets/Images/editor/editwnd/img_btm_line_02.png", Png(tempDir(), 2, 14, RGB(120, 120, 120)) });
        const std::string zip = ziptest::Build(entries);
        // The package is opened before the window is created, so the pictures are there when its
        // buttons are made.
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackageFromMemory(zip.data(), static_cast<int>(zip.size())));
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"ToolWndTestHost";
        RegisterClassExW(&wc);
        // The host sits at the screen's origin, so screen and client coordinates agree; LeftOf
        // relies on this when it returns the left edge from GetWindowRect unconverted.
        m_host = CreateWindowExW(0, u"ToolWndTestHost", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 700, 34,
            nullptr, nullptr, nullptr, nullptr);
        RECT none {};
        ASSERT_TRUE(m_wnd.Create(m_host, &none));
        // The window is created with an empty rectangle, so its buttons get their places from this
        // resize.
        m_wnd.MoveWindow(0, 0, 700, 34);
    }
    void TearDown() override
    {
        m_wnd.DestroyWindow();
        DestroyWindow(m_host);
        XamlUi::ZipManager::ReleaseInstance();
        user::test::UseSystemClock();
    }
    // Takes the WM_COMMAND messages out of the host's queue in the order they were posted and
    // leaves other messages there. It sees posted commands, not sent ones. Since reading empties
    // the queue, tests also call it just to drop leftovers.
    std::vector<WPARAM> PostedCommands()
    {
        std::vector<WPARAM> out;
        MSG msg;
        while (PeekMessageW(&msg, m_host, WM_COMMAND, WM_COMMAND, PM_REMOVE))
            out.push_back(msg.wParam);
        return out;
    }
    int LeftOf(UINT id)
    {
        RECT r {};
        m_wnd.Button(id).GetWindowRect(&r);
        return r.left;
    }

    // Starts as null because gtest still runs TearDown when an ASSERT stops SetUp early.
    HWND m_host { nullptr };
    CThumbViewToolWnd m_wnd;
};

TEST_F(ToolWndWindow, ButtonsLineUpFromTheRightAndFullListShowsTheToolbarsControls)
{
    // Buttons 24 wide: delete 700 - 34, rotate right - 29, rotate left - 24, basket - 29, batch - 29.
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kDelete), 666);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kRotateRight), 637);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kRotateLeft), 613);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kBasket), 584);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kBatch), 555);
    // The group begins at its leftmost button, the batch one; this is the limit that the texts
    // must stay left of.
    EXPECT_EQ(m_wnd.GetGroupLeft(), 555);
    EXPECT_FALSE(m_wnd.Button(CThumbViewToolWnd::kBackToList).IsWindowVisible());
    EXPECT_FALSE(m_wnd.Button(CThumbViewToolWnd::kInfoPane).IsWindowVisible());

    m_wnd.SetFullListMode(1);
    EXPECT_TRUE(m_wnd.IsFullListMode());
    EXPECT_TRUE(m_wnd.Button(CThumbViewToolWnd::kBackToList).IsWindowVisible());
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kBackToList), 0);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kSlideShow), 34);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kZoomOut), 76);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kInfoPane), 676);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kLayout), 652);
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kEdit), 628);
    // Info pane, layout and edit take 24 pixels each from the right edge, 676, 652 and 628. The
    // delete button keeps its distance of 34, now measured from the edit button instead of the
    // window's edge.
    EXPECT_EQ(LeftOf(CThumbViewToolWnd::kDelete), 628 - 34);
}

TEST_F(ToolWndWindow, SelectionStatesEnableTheButtons)
{
    struct Case {
        const char* name;
        int selection, slideShow, cloud;
        bool local, basket, slides;
    };
    // Rotating, batch and delete need a selection that is not on the cloud drive, while the basket
    // needs just a selection. The slideshow is disabled on the cloud drive even when its own flag
    // is 1.
    const Case cases[] = {
        { "selection here", 1, 1, 0, true, true, true },
        { "selection on the cloud drive", 1, 1, 1, false, true, false },
        { "nothing selected", 0, 0, 0, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_wnd.UpdateCommandStates(c.selection, c.slideShow, c.cloud);
        for (UINT id : { CThumbViewToolWnd::kRotateLeft, CThumbViewToolWnd::kRotateRight, CThumbViewToolWnd::kBatch,
                 CThumbViewToolWnd::kDelete })
            EXPECT_EQ(m_wnd.Button(id).IsWindowEnabled() != FALSE, c.local) << id;
        EXPECT_EQ(m_wnd.Button(CThumbViewToolWnd::kBasket).IsWindowEnabled() != FALSE, c.basket);
        EXPECT_EQ(m_wnd.Button(CThumbViewToolWnd::kSlideShow).IsWindowEnabled() != FALSE, c.slides);
    }
}

TEST_F(ToolWndWindow, CommandsArePostedAndCountedByMode)
{
    std::vector<std::pair<int, int>> counted;
    // The sink holds a reference to a local vector, so it has to be removed before the test
    // returns; otherwise a later click would write to a dead object.
    SetThumbClickStatisticSink([&](int area, int entry) { counted.push_back({ area, entry }); });
    PostedCommands();
    for (UINT id : { CThumbViewToolWnd::kRotateLeft, CThumbViewToolWnd::kBatch, CThumbViewToolWnd::kEdit })
        m_wnd.SendMessage(WM_COMMAND, id, 0);
    m_wnd.SetFullListMode(1);
    for (UINT id : { CThumbViewToolWnd::kBatch, CThumbViewToolWnd::kEdit, CThumbViewToolWnd::kLayout })
        m_wnd.SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(PostedCommands(), (std::vector<WPARAM> { 366, 396, 398, 396, 398, 507 }));
    // Six commands give five counts, because the edit button counts nothing outside the full list.
    // The batch button appears twice: as 1, 14 in the normal mode and as 4, 5 in the full list.
    EXPECT_EQ(counted, (std::vector<std::pair<int, int>> { { 4, 2 }, { 1, 14 }, { 4, 5 }, { 4, 8 }, { 25, 26 } }));
    counted.clear();
    // Going back to the list is counted only once a menu target has taken the command: with none
    // set there is no statistic, and with one that returns true, 4, 0 is reported.
    m_wnd.SendMessage(WM_COMMAND, CThumbViewToolWnd::kBackToList, 0);
    EXPECT_TRUE(counted.empty()) << "no main menu target";
    UINT asked = 0;
    m_wnd.SetMenuTarget([&](UINT command) {
        asked = command;
        return true;
    });
    m_wnd.SendMessage(WM_COMMAND, CThumbViewToolWnd::kBackToList, 0);
    EXPECT_EQ(asked, 32959u);
    EXPECT_EQ(counted, (std::vector<std::pair<int, int>> { { 4, 0 } }));
    SetThumbClickStatisticSink(nullptr);
}

// Every button's click statistic in both modes: the selection buttons count on the tool window's
// own area in the full list and on the list's area otherwise; the zoom buttons count nothing;
// the slideshow asks the tree menu and counts (4, 1) in both modes.
TEST_F(ToolWndWindow, EveryButtonCountsItsClickByMode)
{
    using P = std::pair<int, int>;
    struct Case {
        UINT id;
        std::vector<P> full, normal;
    };
    // An empty list means that the click goes uncounted, not that the command is dropped: zoom,
    // and edit and layout in the normal mode, are still expected in the host's queue.
    const Case cases[] = {
        { CThumbViewToolWnd::kRotateLeft, { { 4, 2 } }, { { 4, 2 } } },
        { CThumbViewToolWnd::kRotateRight, { { 4, 3 } }, { { 4, 3 } } },
        { CThumbViewToolWnd::kInfoPane, { { 4, 4 } }, { { 4, 4 } } },
        { CThumbViewToolWnd::kBatch, { { 4, 5 } }, { { 1, 14 } } },
        { CThumbViewToolWnd::kDelete, { { 4, 6 } }, { { 1, 15 } } },
        { CThumbViewToolWnd::kBasket, { { 4, 7 } }, { { 1, 16 } } },
        { CThumbViewToolWnd::kEdit, { { 4, 8 } }, {} },
        { CThumbViewToolWnd::kLayout, { { 25, 26 } }, {} },
        { CThumbViewToolWnd::kZoomOut, {}, {} },
        { CThumbViewToolWnd::kZoomIn, {}, {} },
        { CThumbViewToolWnd::kSlideShow, { { 4, 1 } }, { { 4, 1 } } },
    };
    std::vector<P> counted;
    SetThumbClickStatisticSink([&](int area, int entry) { counted.push_back({ area, entry }); });
    std::vector<UINT> asked;
    m_wnd.SetTreeMenu([&](UINT command) {
        asked.push_back(command);
        return true;
    });
    for (int mode : { 1, 0 }) {
        m_wnd.SetFullListMode(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", id " << c.id);
            counted.clear();
            // Emptied before each click, so that the check below sees this button's command alone.
            PostedCommands();
            m_wnd.SendMessage(WM_COMMAND, c.id, 0);
            EXPECT_EQ(counted, mode == 1 ? c.full : c.normal);
            // The slideshow goes through the tree menu callback instead of the host's queue. One
            // click in each mode explains the two 32819 entries checked after the loop.
            if (c.id == CThumbViewToolWnd::kSlideShow)
                EXPECT_TRUE(PostedCommands().empty());
            else
                EXPECT_EQ(PostedCommands(), std::vector<WPARAM> { c.id });
        }
    }
    EXPECT_EQ(asked, (std::vector<UINT> { 32819, 32819 }));
    // A notification code other than 0 is not a click.
    counted.clear();
    m_wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CThumbViewToolWnd::kDelete, 1), 0);
    EXPECT_TRUE(counted.empty());
    EXPECT_TRUE(PostedCommands().empty());
    SetThumbClickStatisticSink(nullptr);
}

TEST_F(ToolWndWindow, TheBasketNoticeShowsOnceUntilItsTimerFires)
{
    m_wnd.SendMessage(CThumbViewToolWnd::kBasketNoticeMessage, 0, 0);
    EXPECT_FALSE(m_wnd.IsNoticeShown()) << "nothing was put into the basket";
    m_wnd.SendMessage(CThumbViewToolWnd::kBasketNoticeMessage, 1, 0);
    EXPECT_TRUE(m_wnd.IsNoticeShown());
    EXPECT_EQ(std::u16string(m_wnd.Button(CThumbViewToolWnd::kBasket).TrackingToolTip().GetText()),
        u"사진이 바구니에 담겼습니다.");
    // The timer message is sent by hand, so the test does not wait. The notice that follows shows
    // that the window can display it again after hiding it.
    m_wnd.SendMessage(WM_TIMER, CThumbViewToolWnd::kNoticeTimer, 0);
    EXPECT_FALSE(m_wnd.IsNoticeShown());
    m_wnd.SendMessage(CThumbViewToolWnd::kBasketNoticeMessage, 1, 0);
    EXPECT_TRUE(m_wnd.IsNoticeShown());
}

TEST_F(ToolWndWindow, TheLineIsWrittenLeftOfTheButtons)
{
    ToolWndDescription& d = m_wnd.Description();
    d = { u"가족 여행 바닷가 사진.jpg", 1, 2 * 1024 * 1024, 1, 4000, 3000, 24 };
    // Description() hands out a reference, and the test writes straight into it, so it asks for
    // the repaint itself.
    m_wnd.Invalidate();
    user::test::PaintPending();
    // The picture is written only when the environment variable names a folder; the checks below
    // do not depend on it.
    if (const char* dir = std::getenv("CELLS_SCREENSHOT_DIR"))
        user::WriteWindowPng(m_host, (fs::path(dir) / "toolwnd.png").string());
    int bright = 0, brightRight = 0;
    for (int y = 9; y < 26; ++y)
        for (int x = 0; x < 700; ++x) {
            const uint32_t argb = user::test::SurfacePixel(m_wnd.m_hWnd, x, y);
            // A pixel counts as text when all three channels exceed 200. The package's pictures
            // reach at most 120, so they cannot be mistaken for it. Pixels from the group's left
            // edge onward are counted apart and must come to 0, which shows that the text does not
            // run under the buttons.
            const bool white = ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) > 200 && (argb & 0xFF) > 200;
            if (white)
                (x < m_wnd.GetGroupLeft() ? bright : brightRight)++;
        }
    EXPECT_GT(bright, 30);
    EXPECT_EQ(brightRight, 0);
}

// The tool window under the list is attached to the menu hook while it lives (a popup it is told of comes back
// owner-drawn) and lets go of it in its own WM_DESTROY.
TEST_F(ToolWndWindow, IsSkinnedWhileItLivesAndLetsGoWhenDestroyed)
{
    glimmora::test::ScopedMenuHook hook;
    // The handle is kept because the window object may no longer hold it after DestroyWindow, and
    // the last check still asks about it.
    const HWND window = m_wnd.m_hWnd;
    EXPECT_TRUE(skin::CSkinMenu_IsAttached(window));
    EXPECT_TRUE(glimmora::test::PopupComesBackSkinned(window));
    // Windows sends WM_DESTROY to a parent before its children. A probe that goes down with the
    // window can therefore tell whether the parent had already let go of the hook in its own
    // WM_DESTROY, rather than at some later point.
    glimmora::test::DetachProbe probe(window);
    ASSERT_TRUE(probe.Made());
    m_wnd.DestroyWindow();
    EXPECT_TRUE(probe.Destroyed());
    EXPECT_FALSE(probe.ParentWasAttached());
    EXPECT_FALSE(skin::CSkinMenu_IsAttached(window));
}

} // namespace

} // namespace viewer
