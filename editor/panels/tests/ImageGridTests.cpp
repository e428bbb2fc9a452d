/*
 * Checks a scrolling grid of picture tiles on two levels. The rules for cell width, scroll bar
 * codes and wheel steps are static functions, called with plain numbers and no window. The fixture
 * tests build a grid on the PanelTest host, send it mouse and scroll messages, and read back
 * rectangles, recorded ids and painted pixels. Their expected numbers follow from the margins,
 * gaps and column count set in Build, so a change there moves the click points and pixel positions
 * too.
 */
#include "ImageCustomWnd.h"
#include "PanelFixture.h"

namespace editor::panels::test {

namespace {

// Pads the file number to two digits, so 3 names 03.png and 12 names 12.png. The id is 400 + n,
// which is how the tests tell the tiles apart.
ImageItemInfo FrameTile(int n, int kind = kItemFrame)
{
    std::u16string number = n < 10 ? u"0" : u"";
    for (char c : std::to_string(n))
        number += static_cast<char16_t>(c);
    return { kind, 0, 400 + n, u"/Assets/Images/editor/sidebar/frame/" + number + u".png", u"", u"" };
}

// Keeps ids in the order of the calls, so a repeated or unwanted notification shows up as an extra
// entry.
struct Recorder : ImgSelectListener {
    void OnImageSelected(ImageItem& item) override { selected.push_back(item.Info().id); }
    void OnImageDoubleClicked(ImageItem& item) override { doubled.push_back(item.Info().id); }
    std::vector<int> selected, doubled;
};

} // namespace

class ImageGridTest : public PanelTest {
protected:
    // A grid of frame tiles (48 × 48 pictures) 230 wide: 4 columns, margins 7 and 11, gaps 8 and 10.
    void Build(int tiles)
    {
        // A failed ASSERT leaves only Build, and the calling test goes on.
        ASSERT_TRUE(m_grid.Create(Host(), { 0, 0, 230, 300 }, 4));
        for (int i = 1; i <= tiles; ++i)
            ASSERT_TRUE(m_grid.AddItem(FrameTile(i)));
        m_grid.SetGaps(8, 10);
        m_grid.SetMargins(7, 11);
        m_grid.SetListener(&m_recorder);
        m_grid.Layout();
    }
    void TearDown() override
    {
        // The grid goes first, while the host it was created on still exists.
        m_grid.DestroyWindow();
        PanelTest::TearDown();
    }
    // Sends the button release alone: the selection is expected without a preceding
    // WM_LBUTTONDOWN.
    void Up(int x, int y) { m_grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }

    ImageCustomWnd m_grid;
    Recorder m_recorder;
};

// Both margins and the gaps between columns come off the width, and the rest is shared out and
// rounded down: (230 - 2 × 7 - 3 × 8) / 4 = 48, while (230 - 30 - 12) / 3 = 62.67 gives 62.
TEST(ImageGridRulesTest, CellWidthFromTheWindowWidth)
{
    struct Case {
        int width, margin, columns, gap, expected;
    } cases[] {
        { 230, 7, 4, 8, 48 },
        { 230, 15, 3, 6, 62 },
        { 230, 7, 8, 2, 25 },
        { 214, 7, 4, 8, 44 },
        { 230, 0, 1, 0, 230 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageCustomWnd::CellWidth(c.width, c.margin, c.columns, c.gap), c.expected) << c.width << " " << c.columns;
}

// A line is 10 and a page 20. The target may overshoot the range, as 1 - 10 = -9 and 99 + 10 = 109
// show; nullopt means no move, either because the position is already at that end or because the
// code asks for none.
TEST(ImageGridRulesTest, ScrollBarCodesMoveByTheirSteps)
{
    struct Case {
        const char* name;
        int code, position, maximum, thumb;
        std::optional<int> expected;
    } cases[] {
        { "line up at 0", SB_LINEUP, 0, 100, 0, std::nullopt },
        { "line up", SB_LINEUP, 1, 100, 0, -9 },
        { "line down", SB_LINEDOWN, 30, 100, 0, 40 },
        { "line down at the end", SB_LINEDOWN, 100, 100, 0, std::nullopt },
        { "line down before the end", SB_LINEDOWN, 99, 100, 0, 109 },
        { "page up at 0", SB_PAGEUP, 0, 100, 0, std::nullopt },
        { "page up", SB_PAGEUP, 50, 100, 0, 30 },
        { "page down near the end", SB_PAGEDOWN, 95, 100, 0, 115 },
        { "page down at the end", SB_PAGEDOWN, 100, 100, 0, std::nullopt },
        { "thumb position", SB_THUMBPOSITION, 10, 100, 66, 66 },
        { "thumb track", SB_THUMBTRACK, 10, 100, 67, 67 },
        { "top", SB_TOP, 50, 100, 0, 0 },
        { "bottom", SB_BOTTOM, 5, 100, 0, 100 },
        { "end scroll", SB_ENDSCROLL, 5, 100, 0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageCustomWnd::ScrollTarget(c.code, c.position, c.maximum, c.thumb), c.expected);
    }
}

// One notch of 120 moves 40, forward for a negative delta. Unlike ScrollTarget, the result is held
// within 0 and the maximum: 170 + 40 stops at 200 and 30 - 40 at 0.
TEST(ImageGridRulesTest, WheelStepsFortyWithinTheRange)
{
    EXPECT_EQ(ImageCustomWnd::WheelTarget(30, -120, 200), 70);
    EXPECT_EQ(ImageCustomWnd::WheelTarget(30, 120, 200), 0);
    EXPECT_EQ(ImageCustomWnd::WheelTarget(170, -120, 200), 200);
    EXPECT_EQ(ImageCustomWnd::WheelTarget(160, -120, 200), 200);
    EXPECT_EQ(ImageCustomWnd::WheelTarget(41, 120, 200), 1);
}

// The second column starts at 7 + 48 + 8 = 63 and the second row at 11 + 48 + 10 = 69.
TEST_F(ImageGridTest, CellsStartAtTheMarginAndStepByWidthAndGap)
{
    Build(8);
    const int lefts[] { 7, 63, 119, 175 };
    for (int i = 0; i < 8; ++i) {
        const RECT& d = m_grid.GetItemAt(i)->GetDrawRect();
        EXPECT_EQ(d.left, lefts[i % 4]) << i;
        EXPECT_EQ(d.right - d.left, 48) << i;
        EXPECT_EQ(d.bottom - d.top, 48) << i;
        EXPECT_EQ(d.top, i < 4 ? 11 : 69) << i;
    }
}

// The height is the top margin plus 58 (cell and gap) for each row, the last one included: 8 tiles
// give 11 + 2 × 58 = 127. Full rows are the edge case, since 4 tiles must give 69 and not a second
// row.
TEST_F(ImageGridTest, ContentHeightDropsTheTrailingEmptyRow)
{
    struct Case {
        int tiles, expected;
    } cases[] { { 8, 127 }, { 5, 127 }, { 4, 69 }, { 3, 69 }, { 9, 185 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tiles);
        Build(c.tiles);
        EXPECT_EQ(m_grid.GetContentHeight(), c.expected);
        // The next Build adds ids from 401 again, and taken ids are refused, so the old tiles have
        // to go with the window.
        m_grid.DestroyWindow();
    }
}

TEST_F(ImageGridTest, RefusesTakenIdsAndUnknownKinds)
{
    Build(2);
    EXPECT_FALSE(m_grid.AddItem(FrameTile(1)));
    // Id 405 is still free here, so only the kind 999 can be the reason for the refusal.
    EXPECT_FALSE(m_grid.AddItem(FrameTile(5, 999)));
    EXPECT_EQ(m_grid.GetItemCount(), 2);
    for (int kind : { kItemFilter, kItemSticker, kItemFigure })
        EXPECT_TRUE(m_grid.AddItem(FrameTile(10 + kind - kItemFilter, kind))) << kind;
}

TEST_F(ImageGridTest, AClickSelectsTheCellAndTellsTheListener)
{
    Build(8);
    Pump();
    Up(63 + 10, 11 + 10);
    ASSERT_EQ(m_recorder.selected, std::vector<int>({ 402 }));
    EXPECT_TRUE(m_grid.GetItemAt(1)->IsSelected());
    // The gap between cells and the space below them select nothing.
    Up(58, 20);
    Up(20, 250);
    EXPECT_EQ(m_recorder.selected.size(), 1u);
    EXPECT_TRUE(m_grid.GetItemAt(1)->IsSelected());
    // Row two, column one is the fifth tile, id 405. A double click reports it without moving the
    // selection from the second tile.
    m_grid.SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(7 + 5, 69 + 5));
    EXPECT_EQ(m_recorder.doubled, std::vector<int>({ 405 }));
    EXPECT_TRUE(m_grid.GetItemAt(1)->IsSelected());
    EXPECT_EQ(m_grid.SelectIndex(-1), 8);
    EXPECT_FALSE(m_grid.GetItemAt(1)->IsSelected());
}

TEST_F(ImageGridTest, ACellWithoutPictureCannotBeClicked)
{
    ASSERT_TRUE(m_grid.Create(Host(), { 0, 0, 230, 300 }, 4));
    ASSERT_TRUE(m_grid.AddItem(FrameTile(1)));
    // The path names no picture, so the draw rectangle is expected to have no height.
    ASSERT_TRUE(m_grid.AddItem({ kItemFrame, 0, 900, u"/Assets/missing.png", u"", u"" }));
    m_grid.SetListener(&m_recorder);
    m_grid.SetMargins(7, 11);
    m_grid.SetGaps(8, 10);
    m_grid.Layout();
    Pump();
    EXPECT_EQ(m_grid.GetItemAt(1)->GetDrawRect().bottom - m_grid.GetItemAt(1)->GetDrawRect().top, 0);
    // Painted with the size of the cell before it, yet not clickable.
    EXPECT_EQ(m_grid.GetItemAt(1)->GetCellRect().bottom - m_grid.GetItemAt(1)->GetCellRect().top, 48);
    // This point selects tile 402 in the click test above; here the same cell has no picture.
    Up(63 + 10, 11 + 10);
    EXPECT_TRUE(m_recorder.selected.empty());
}

TEST_F(ImageGridTest, TheSelectedFrameIsDrawnInTheAccentColour)
{
    Build(4);
    m_grid.SelectIndex(0);
    m_grid.Invalidate();
    Pump();
    // The two-pixel frame along the cell's left edge (7 … 55) at its vertical middle.
    EXPECT_EQ(Pixel(m_grid.m_hWnd, 8, 30) & 0xFFFFFF, 0x0F88E9u);
    EXPECT_NE(Pixel(m_grid.m_hWnd, 64, 30) & 0xFFFFFF, 0x0F88E9u);
    // Background between the cells.
    EXPECT_EQ(Pixel(m_grid.m_hWnd, 59, 30) & 0xFFFFFF, 0xE0E0E0u);
}

TEST_F(ImageGridTest, ScrollingMovesThePaintedCells)
{
    // 40 tiles make 10 rows, 11 + 10 × 58 = 591 high in a window of 300, so there is room to
    // scroll.
    Build(40);
    m_grid.SetAutoScrollBar(true);
    m_grid.Layout();
    Pump();
    m_grid.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    Pump();
    EXPECT_EQ(GetScrollPos(m_grid.m_hWnd, SB_VERT), 10);
    EXPECT_EQ(m_grid.GetItemAt(0)->GetCellRect().top, 1);
    // The wheel delta travels in the high word; the cast to WORD keeps its bits so that it reads
    // back as -120. The position goes from 10 to 50, and the first cell from 1 to 11 - 50 = -39.
    m_grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
    Pump();
    EXPECT_EQ(GetScrollPos(m_grid.m_hWnd, SB_VERT), 50);
    EXPECT_EQ(m_grid.GetItemAt(0)->GetCellRect().top, -39);
}

} // namespace editor::panels::test
