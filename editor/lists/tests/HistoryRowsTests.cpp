/*
 * Drives the history list, the quick-edit list and the list for making a quick edit as real child
 * windows, sending them mouse messages and reading back their rows, tips and pixels. Small
 * listeners record what the host is told, so each press can be checked both for its effect on the
 * rows and for its notification. The drawing tests need the package opened and the image cache
 * emptied before a list is painted, because both are shared by the whole process. PumpAndPaint
 * runs before pixels are read, so that pending messages and painting are done. Rows are 27 pixels
 * high, which is where most of the coordinates come from.
 */
#include "lists/rows/CHistoryList.h"

#include "TempEnv.h"
#include "WindowPump.h"
#include "commctrl.h"
#include "suitelists/CThumbImageCache.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace suitelists;

using namespace editorlists;
using glimmora::test::PumpAndPaint;
using glimmora::test::ShownColour;

namespace {

// Counts notifications only, so a press reported twice or not at all shows up as a wrong total.
struct Clicks : IHistoryListEvent {
    int count { 0 };
    void OnItemClicked(UINT, WPARAM, LPARAM, BOOL&) override { ++count; }
};

// Sends the messages straight to the window, so the press works wherever the pointer is and has
// been handled when this returns. The coordinates are relative to the list.
void Press(HWND list, int x, int y)
{
    ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST(HistoryRowsTest, AClickAppliesTheRowsUpToItBelowTheRowsItOnlyClearsTheSelection)
{
    HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    CHistoryList list;
    RECT rect { 0, 0, 200, 150 };
    ASSERT_TRUE(list.Create(frame, rect, u"", WS_CHILD | WS_VISIBLE, 0, 3));
    Clicks clicks;
    list.SetEventListener(&clicks);
    std::vector<HistoryRow> rows(4);
    for (int i = 0; i < 4; ++i) {
        rows[static_cast<size_t>(i)].title = u"단계";
        rows[static_cast<size_t>(i)].subText = i == 0 ? u"" : u"10%";
        // Rows 0 and 1 start applied and row 1 is selected, so the first case below has to bring a
        // step back and not just keep it.
        rows[static_cast<size_t>(i)].applied = i <= 1;
    }
    list.SetRows(rows, 1);
    PumpAndPaint();
    // The rows are cells of the list's folder view, full width and 27 high.
    ASSERT_EQ(list.GetItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(list.ViewAt(i), nullptr);
        const RECT cell = list.ViewAt(i)->GetRect();
        EXPECT_EQ(cell.left, 0);
        EXPECT_EQ(cell.right, 200);
        EXPECT_EQ(cell.top, i * 27);
        EXPECT_EQ(cell.bottom, i * 27 + 27);
    }
    // One tip per row, each with the row's values.
    ASSERT_NE(list.GetTooltip(), nullptr);
    // The tips are counted through the tooltip control itself, so a row added without its tool is
    // noticed.
    EXPECT_EQ(::SendMessageW(list.GetTooltip(), TTM_GETTOOLCOUNT, 0, 0), 4);

    struct Case {
        const char* name;
        int y;
        int selected;
        std::vector<bool> applied;
    };
    // The cases run on one list, each starting from the marks the last one left. Row 2 gives 1 1 1
    // 0; y = 26 is still row 0 and undoes rows 1 and 2; y = 81 is the first pixel of row 3 and
    // applies all four. The press at y = 111 lies below the rows and must leave those four marks
    // alone, so the order matters.
    const Case cases[] = {
        { "row 2", 2 * 27 + 3, 2, { true, true, true, false } },
        { "last pixel of row 0", 26, 0, { true, false, false, false } },
        { "first pixel of row 3", 3 * 27, 3, { true, true, true, true } },
        // The list's own press clears the selection; the marks stay and the host is told.
        { "below the last row", 4 * 27 + 3, -1, { true, true, true, true } },
    };
    int told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Press(list, 20, c.y);
        EXPECT_EQ(list.GetFirstSelected(), c.selected);
        // One notification per press, also for the one that hits no row.
        EXPECT_EQ(clicks.count, ++told);
        std::vector<bool> applied;
        for (const HistoryRow& row : list.GetRows())
            applied.push_back(row.applied);
        EXPECT_EQ(applied, c.applied);
    }

    // Emptying the list must take the old rows' tips away too, or the tooltip would keep tools for
    // rows that are gone.
    list.SetRows({}, 0); // no rows: nothing selected
    EXPECT_EQ(list.GetFirstSelected(), -1);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(::SendMessageW(list.GetTooltip(), TTM_GETTOOLCOUNT, 0, 0), 0);
    // The list is destroyed through its own object before the frame, which would otherwise take
    // its child window down with it.
    list.DestroyWindow();
    DestroyWindow(frame);
    PumpAndPaint();
}

// Counts every notification, including those for presses that change no mark.
struct MakeClicks : IQuickEditMakeListEvent {
    int count { 0 };
    void OnItemClicked(UINT, WPARAM, LPARAM, BOOL&) override { ++count; }
};

TEST(QuickEditMakeRowsTest, AClickTurnsTheMarkOfAReplayableStepAndTellsTheHostOfEveryClick)
{
    HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    CQuickEditMakeList list;
    RECT rect { 0, 0, 200, 150 };
    ASSERT_TRUE(list.Create(frame, rect, u"", WS_CHILD | WS_VISIBLE, 0, 3));
    MakeClicks clicks;
    list.SetEventListener(&clicks);
    // Both rows come in checked, but the second has 0 as its fourth value and reports itself not
    // enabled.
    list.SetRows({ { 0, u"크기", u"10%", 7, true }, { 1, u"스티커", u"", 0, true } });
    PumpAndPaint();
    ASSERT_NE(list.ItemAt(1), nullptr);
    EXPECT_EQ(list.ItemAt(1)->IsEnabled(), 0);
    // Each row's tip: its values, or why it cannot be replayed.
    ASSERT_NE(list.GetTooltip(), nullptr);
    EXPECT_EQ(::SendMessageW(list.GetTooltip(), TTM_GETTOOLCOUNT, 0, 0), 2);
    std::vector<char16_t> text(600);
    TTTOOLINFOW tool {};
    // This size describes the structure without its last reserved member, and the control uses it
    // to tell which layout it was given.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = list.m_hWnd;
    // The tool ids are one above the row index, so 2 asks for the tip of row 1.
    tool.uId = 2;
    tool.lpszText = text.data();
    ::SendMessageW(list.GetTooltip(), TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::u16string(text.data()), u"적목제거, 스티커, 도형은 빠른편집으로\n만들 수 없습니다.");

    struct Case {
        int row;
        bool first;
        bool second;
    };
    // Row 0 loses its mark on the first press and regains it on the third. Row 1 cannot be
    // replayed, so its mark stays on through both of its presses, though each still selects the
    // row and reaches the host.
    const Case cases[] = { { 0, false, true }, { 1, false, true }, { 0, true, true }, { 1, true, true } };
    int told = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Press(list, 40, c.row * 27 + 13);
        EXPECT_EQ(clicks.count, ++told);
        EXPECT_EQ(list.GetFirstSelected(), c.row);
        // The rows are fetched again after each press, since the marks to check are the list's own
        // and not those passed to SetRows.
        const std::vector<QuickEditMakeRow> rows = list.GetRows();
        EXPECT_EQ(rows[0].checked, c.first);
        EXPECT_EQ(rows[1].checked, c.second);
    }
    list.DestroyWindow();
    DestroyWindow(frame);
    PumpAndPaint();
}

// Keeps the kinds of notification in the order they arrive, so a test can require "item" before
// "info" or "delete".
struct QuickClicks : IQuickEditListEvent {
    std::vector<std::string> told;
    void OnItemClicked(UINT, WPARAM, LPARAM, BOOL&) override { told.push_back("item"); }
    void OnInfoClicked(UINT, WPARAM, LPARAM, BOOL&) override { told.push_back("info"); }
    void OnDeleteClicked(UINT, WPARAM, LPARAM, BOOL&) override { told.push_back("delete"); }
};

TEST(QuickEditRowsTest, ClicksOnTheRowAndItsBoxesTellTheHostInOrderTheInformationBoxShowsItsTip)
{
    HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 232, 150, nullptr, nullptr, nullptr, nullptr);
    CQuickEditList list;
    RECT rect { 0, 0, 232, 150 };
    ASSERT_TRUE(list.Create(frame, rect, u"", WS_CHILD | WS_VISIBLE, 0, 3));
    QuickClicks clicks;
    list.SetEventListener(&clicks);
    // The tip's text comes from this function when it is given the row's name, so row 1 has to
    // show "둘 설명".
    list.SetDescriber([](const std::u16string& name) { return name + u" 설명"; });
    list.SetRows({ { 0, u"하나" }, { 1, u"둘" } });
    PumpAndPaint();
    ASSERT_NE(list.ViewAt(1), nullptr);
    const RECT info = list.InfoBox(1), del = list.DeleteBox(1);
    EXPECT_EQ(del.right, 232 - 6);
    EXPECT_EQ(del.left - info.right, 5);
    // The box is centred in its row: with a height of 15, row 1 has it at 27 + (27 - 15) / 2 = 33.
    EXPECT_EQ(info.top, 27 + (27 - (info.bottom - info.top)) / 2);

    struct Case {
        const char* name;
        POINT at;
        std::vector<std::string> told;
        bool tip;
    };
    // The boxes are tried at their very edges. Left and top belong to a box, while right and
    // bottom do not, so the last hit is at right - 1 and bottom - 1. A press on a box is reported
    // first as a press on the row, and one below the rows is still reported as "item".
    const Case cases[] = {
        { "the row", { 40, 27 + 13 }, { "item" }, false },
        { "the information box", { info.left, info.top }, { "item", "info" }, true },
        { "just left of it", { info.left - 1, info.top }, { "item" }, false },
        { "the delete box", { del.right - 1, del.bottom - 1 }, { "item", "delete" }, false },
        { "just right of it", { del.right, del.bottom - 1 }, { "item" }, false },
        { "below the rows", { 40, 2 * 27 + 3 }, { "item" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.told.clear();
        Press(list, c.at.x, c.at.y);
        EXPECT_EQ(clicks.told, c.told);
        const RECT tip = list.GetTipRect();
        // An empty rectangle means no tip is shown. The case after the information box expects
        // that again, so the next press has to take the tip down.
        EXPECT_EQ(IsRectEmpty(&tip) == FALSE, c.tip);
        if (c.tip) {
            EXPECT_TRUE(EqualRect(&tip, &info));
            EXPECT_EQ(list.GetTipText(), u"둘 설명");
        }
    }
    list.DestroyWindow();
    DestroyWindow(frame);
    PumpAndPaint();
}

// The rows as the package draws them: pictures from the list image cache, the package's face.
class RowDrawingTest : public glimmora::test::TempEnvTest {
protected:
    static constexpr int kRow = CQuickRowList::kDefaultRowHeight;
    static constexpr uint32_t kGround = 0xF3F3F3;

    // The old package is dropped before the new one is opened, and the image cache is emptied
    // last, so that no picture kept from an earlier test is drawn in these.
    void SetUp() override
    {
        XamlUi::ZipManager::ReleaseInstance();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
        CThumbImageCache::GetInstance().Unload();
        m_frame = CreateWindowExW(
            0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 232, 5 * kRow, nullptr, nullptr, nullptr, nullptr);
    }
    // The window goes first and its messages are drained, so nothing is left to paint when the
    // cache and the package are released.
    void TearDown() override
    {
        DestroyWindow(m_frame);
        PumpAndPaint();
        CThumbImageCache::GetInstance().Unload();
        XamlUi::ZipManager::ReleaseInstance();
    }
    // The window is five rows high while the tests set two or three, so there is free space below
    // the rows. It is a template because each list class has its own Create.
    template <class List> void Make(List& list)
    {
        RECT rect { 0, 0, 232, 5 * kRow };
        ASSERT_TRUE(list.Create(m_frame, rect, u"", WS_CHILD | WS_VISIBLE, 0, 3));
    }
    // The darkest channel of what differs from the ground in the row's band of x (255: nothing).
    static int Darkest(HWND list, int row, int left, int right)
    {
        // The band leaves out the first and last pixel line of the row, so the dividing line at
        // the bottom is not taken for text. White text also gives 255, the same as nothing drawn,
        // which is why white names are looked for with Has.
        int darkest = 255;
        for (int y = row * kRow + 1; y < row * kRow + kRow - 1; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t c = ShownColour(list, x, y);
                if (c != kGround)
                    darkest = std::min({ darkest, int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF) });
            }
        return darkest;
    }
    // Wants an exact match for one pixel. Smoothed edges blend with what lies behind them, so it
    // is the solid parts of the strokes that count.
    static bool Has(HWND list, int row, int left, int right, uint32_t colour)
    {
        for (int y = row * kRow + 1; y < row * kRow + kRow - 1; ++y)
            for (int x = left; x < right; ++x)
                if (ShownColour(list, x, y) == colour)
                    return true;
        return false;
    }
    // Pixels are taken line by line, so two blocks can be compared only if their rectangles have
    // the same size.
    static std::vector<uint32_t> Block(HWND list, const RECT& r)
    {
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.push_back(ShownColour(list, x, y));
        return out;
    }

    HWND m_frame { nullptr };
};

TEST_F(RowDrawingTest, HistoryRowsShowNameThenDetailInTheirStepsInk)
{
    CHistoryList list;
    Make(list);
    // One row for each ink: row 0 applied, row 1 applied and selected, row 2 undone.
    list.SetRows({ { 0, u"원본 보기", u"", true }, { 1, u"크기", u"10%", true }, { 2, u"회전", u"90", false } }, 1);
    PumpAndPaint();
    // Ground, the line under every row, the overlay over the selected row only.
    EXPECT_EQ(ShownColour(list, 220, 3), kGround);
    EXPECT_EQ(ShownColour(list, 220, kRow - 1), 0xDEDEDEu);
    EXPECT_EQ(ShownColour(list, 220, 2 * kRow + 3), kGround);
    const uint32_t overlay = ShownColour(list, 220, kRow + 3);
    EXPECT_NE(overlay, kGround);
    // Nothing left of the 11-pixel inset; black for a step applied, grey for one undone, white
    // on the selected row.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Darkest(list, row, 0, 11), row == 1 ? Darkest(list, 1, 0, 11) : 255) << row;
    // The limits leave room for smoothed letters. Black must go below 0x40, and grey must stay
    // from 0x88 to below 0xC0. The upper limit also proves that something was written, since an
    // empty band gives 255.
    EXPECT_LT(Darkest(list, 0, 11, 120), 0x40);
    EXPECT_GE(Darkest(list, 2, 11, 120), 0x88);
    EXPECT_LT(Darkest(list, 2, 11, 120), 0xC0);
    EXPECT_TRUE(Has(list, 1, 11, 120, 0xFFFFFF));
    // The detail follows the name: nothing at the row's right end.
    for (int x = 150; x < 221; ++x)
        EXPECT_EQ(ShownColour(list, x, 2 * kRow + 13), kGround) << x;
    list.DestroyWindow();
}

TEST_F(RowDrawingTest, MakeRowsShowTheirCheckPicturesAndReplayableStepsInBlack)
{
    CQuickEditMakeList list;
    Make(list);
    // Covers the three pictures: checked, empty, and checked but not replayable, where the fourth
    // value is 0.
    list.SetRows({ { 0, u"크기", u"10%", 7, true }, { 1, u"회전", u"", 8, false }, { 2, u"스티커", u"", 0, true } });
    PumpAndPaint();
    // The middle pixel is enough to tell the pictures apart, since it is white in an empty box and
    // covered by the tick in a checked one.
    const auto centre = [&](int row) {
        const RECT r = list.CheckRect(row);
        return ShownColour(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    for (int row = 0; row < 3; ++row) {
        const RECT r = list.CheckRect(row);
        EXPECT_EQ(r.left, 11) << row;
        EXPECT_EQ(r.right - r.left, 13) << row;
        // With rows of 27 and a box of 13 this is 7 pixels from the top of the row. The box ends
        // at x = 24 and the text begins at 13 + 5 + 11 = 29, so the strip between them must be
        // bare.
        EXPECT_EQ(r.top - row * kRow, (kRow - 13) / 2) << row;
        // The text starts the box's width and 5 pixels on, then 11 in.
        EXPECT_EQ(Darkest(list, row, r.right, 13 + 5 + 11), 255) << row;
    }
    EXPECT_EQ(centre(1), 0xFFFFFFu) << "an empty box";
    EXPECT_NE(centre(0), centre(1)) << "checked";
    EXPECT_NE(centre(2), centre(0)) << "dimmed";
    EXPECT_NE(centre(2), centre(1));
    EXPECT_LT(Darkest(list, 0, 29, 120), 0x40);
    EXPECT_LT(Darkest(list, 1, 29, 120), 0x40);
    EXPECT_GE(Darkest(list, 2, 29, 120), 0x88) << "a step that cannot be replayed is grey";
    EXPECT_LT(Darkest(list, 2, 29, 120), 0xC0);
    list.DestroyWindow();
}

TEST_F(RowDrawingTest, QuickEditRowsShowTheirButtonsWhenSelectedOrHoveredLitUnderThePointer)
{
    CQuickEditList list;
    Make(list);
    list.SetRows({ { 0, u"하나" }, { 1, u"둘" } });
    PumpAndPaint();
    const RECT del0 = list.DeleteBox(0), del1 = list.DeleteBox(1), info0 = list.InfoBox(0), info1 = list.InfoBox(1);
    EXPECT_EQ(del0.right, 232 - 6);
    EXPECT_EQ(del0.left - info0.right, 5);
    EXPECT_EQ(del0.top, (kRow - 15) / 2);
    // What a 15 x 15 button area looks like with no button, no overlay and no text.
    const std::vector<uint32_t> bare(size_t(15 * 15), kGround);
    EXPECT_EQ(Block(list, del0), bare) << "no buttons before a row is chosen";
    EXPECT_LT(Darkest(list, 0, 11, 100), 0x40) << "black names";

    // Chooses row 0, which brings up both of its buttons. Row 1 must stay bare, so the buttons
    // depend on the row's own state.
    Press(list, 40, 10);
    PumpAndPaint();
    EXPECT_NE(Block(list, del0), bare);
    EXPECT_NE(Block(list, info0), bare);
    EXPECT_TRUE(Has(list, 0, 11, 100, 0xFFFFFF)) << "white on the selected row";
    EXPECT_EQ(Block(list, del1), bare);

    // The pointer over the second row's delete button: that row shows its buttons too, the
    // delete button in its lit state.
    const POINT over { (del1.left + del1.right) / 2, (del1.top + del1.bottom) / 2 };
    SetCursorPos(over.x, over.y); // the list sits at the screen's top left
    // What the system sends once the pointer rested there.
    list.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(over.x, over.y));
    PumpAndPaint();
    EXPECT_EQ(list.GetHoverRow(), 1);
    EXPECT_TRUE(list.IsOverDeleteButton());
    EXPECT_FALSE(list.IsOverInfoButton());
    // The information button looks the same pixel for pixel in a hovered row as in the selected
    // one. Only the delete button under the pointer differs from its counterpart in row 0.
    EXPECT_EQ(Block(list, info1), Block(list, info0));
    EXPECT_NE(Block(list, del1), Block(list, del0));
    EXPECT_NE(Block(list, del1), bare);

    // This point is outside the 232 x 135 list, so the hover must end by itself, without another
    // message sent to the list. Row 1 was never selected and loses its buttons again.
    SetCursorPos(600, 600);
    PumpAndPaint();
    EXPECT_EQ(list.GetHoverRow(), -1);
    EXPECT_EQ(Block(list, del1), bare);
    EXPECT_LT(Darkest(list, 1, 11, 100), 0x40);
    list.DestroyWindow();
}

} // namespace

namespace {

// Without the package's pictures a list picture measures and draws nothing, and the quick-edit
// row's buttons keep their 15-pixel places; a picture cut into no frames is nothing either.
TEST(RowPicturesTest, WithoutThePackagesPicturesTheButtonsKeepTheirDefaultPlaces)
{
    // Both have to go: with the package closed but the cache still full, pictures loaded earlier
    // could still be found.
    CThumbImageCache::GetInstance().Unload();
    XamlUi::ZipManager::ReleaseInstance();
    // Runs on every way out, also when the ASSERT below ends the test early, so the package opened
    // here does not stay open for later tests.
    struct Restore {
        ~Restore()
        {
            CThumbImageCache::GetInstance().Unload();
            XamlUi::ZipManager::ReleaseInstance();
        }
    } restore;
    const SIZE none = ListImageSize(CQuickEditView::kDeleteImage, CQuickEditView::kButtonFrames);
    EXPECT_EQ(none.cx, 0);
    EXPECT_EQ(none.cy, 0);
    const RECT cell { 0, 27, 232, 54 };
    struct Case {
        const char* name;
        RECT place, expected;
    };
    // Worked from the right edge: the delete button ends at 232 - 6 = 226 and starts at 211, and
    // the information button ends 5 pixels before that at 206 and starts at 191. Both have their
    // top at 27 + (27 - 15) / 2 = 33.
    const Case cases[] = {
        { "delete", CQuickEditView::DeleteButtonPlace(cell), { 232 - 6 - 15, 33, 226, 48 } },
        { "information", CQuickEditView::InfoButtonPlace(cell), { 211 - 5 - 15, 33, 206, 48 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(EqualRect(&c.place, &c.expected))
            << c.place.left << "," << c.place.top << "," << c.place.right << "," << c.place.bottom;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // Drawing has to report the same empty size as measuring does, since a caller may place text
    // after the size returned.
    const SIZE drawn = DrawListImage(dc, CQuickEditView::kDeleteImage, { 0, 0 }, CQuickEditView::kButtonFrames);
    EXPECT_EQ(drawn.cx, 0);
    EXPECT_EQ(drawn.cy, 0);
    DeleteDC(dc);

    // With the package: the delete picture is four frames of 15 x 15; no frames measure nothing.
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    // Emptied once more so that nothing remembered from the lookups made without the package can
    // answer the ones below.
    CThumbImageCache::GetInstance().Unload();
    const SIZE frame = ListImageSize(CQuickEditView::kDeleteImage, CQuickEditView::kButtonFrames);
    EXPECT_EQ(frame.cx, 15);
    EXPECT_EQ(frame.cy, 15);
    // A picture's width is shared out among its frames, so a count of zero or less has no sensible
    // frame size and must give an empty one.
    for (int frames : { 0, -1 }) {
        const SIZE cut = ListImageSize(CQuickEditView::kDeleteImage, frames);
        EXPECT_EQ(cut.cx, 0) << frames;
        EXPECT_EQ(cut.cy, 0) << frames;
    }
}

} // namespace

namespace {

// A step's row holds 1 while applied and 0 once undone, whether set with the rows or by a press.
TEST(HistoryRowsTest, AStepsRowHoldsOneWhileAppliedAndZeroOnceUndone)
{
    HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    CHistoryList list;
    RECT rect { 0, 0, 200, 150 };
    ASSERT_TRUE(list.Create(frame, rect, u"", WS_CHILD | WS_VISIBLE, 0, 3));
    // The marks are given with a gap, 1 0 1, and SetRows has to keep them like that. Only a press
    // makes them run without gaps up to the pressed row.
    list.SetRows({ { 0, u"원본", u"", true }, { 1, u"크기", u"10%", false }, { 2, u"회전", u"90", true } }, -1);
    // Reads the marks from the row views and not from GetRows, so it checks what the cells
    // themselves hold. A missing view shows as -1, which no expected list contains.
    const auto marks = [&] {
        std::vector<int> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.ViewAt(i) ? list.ViewAt(i)->IsEnabled() : -1);
        return out;
    };
    EXPECT_EQ(marks(), (std::vector<int> { 1, 0, 1 }));
    EXPECT_EQ(list.GetFirstSelected(), -1) << "no row chosen";
    Press(list, 20, 27 + 5);
    // The press at y = 32 falls in row 1: it applies that row and undoes row 2 below it. The next,
    // at y = 59, applies row 2 again.
    EXPECT_EQ(marks(), (std::vector<int> { 1, 1, 0 }));
    Press(list, 20, 2 * 27 + 5);
    EXPECT_EQ(marks(), (std::vector<int> { 1, 1, 1 }));
    // A selection past the last row chooses nothing.
    list.SetRows({ { 0, u"원본", u"", true } }, 1);
    EXPECT_EQ(list.GetFirstSelected(), -1);
    // With a single row, 0 is the only index that can be selected, the counterpart to the 1
    // refused above.
    list.SetRows({ { 0, u"원본", u"", true } }, 0);
    EXPECT_EQ(list.GetFirstSelected(), 0);
    list.DestroyWindow();
    DestroyWindow(frame);
    PumpAndPaint();
}

} // namespace
