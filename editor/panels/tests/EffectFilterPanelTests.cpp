/*
 * Tests the effect filter panel in two layers: the static tables that tie a tile to its effect,
 * statistic and slider row, and the live panel that uses them. In the live tests a chosen tile
 * leads to a preview call with an effect number, followed by a level if the tile has a slider row.
 * OK, activation and undo then end the preview or reset the panel. Results are read from the
 * recorded calls, the statistics and the visible rows.
 */
#include "ContentEffectFilter.h"
#include "PanelFixture.h"

namespace editor::panels::test {

class EffectFilterPanelTest : public PanelOf<ContentEffectFilter> {
protected:
    // Finds the tile by id, since the grid is addressed by index, then marks it and tells the
    // panel directly without a mouse message. FAIL() returns from this helper only; the calling
    // test records the failure and runs on.
    void Click(int tileId)
    {
        ImageCustomWnd& grid = m_panel.Grid();
        for (int i = 0; i < grid.GetItemCount(); ++i)
            if (grid.GetItemAt(i)->Info().id == tileId) {
                grid.SelectIndex(i);
                m_panel.OnImageSelected(*grid.GetItemAt(i));
                return;
            }
        FAIL() << "no tile " << tileId;
    }
    // The comparison turns the BOOL into a true bool, so ShownRows can add it up as 0 or 1. The
    // panel itself must be visible too, or no row counts as shown.
    bool RowShown(int row) { return IsWindowVisible(m_panel.Slider(row).m_hWnd) != 0; }
    int ShownRows()
    {
        int n = 0;
        for (int r = 0; r < ContentEffectFilter::kRowCount; ++r)
            n += RowShown(r);
        return n;
    }
};

TEST(EffectFilterTableTest, CameraTilesCountFromThirteenAndFiltersKeepTheirEffects)
{
    // In these cases the statistic is the effect less 200: tile 500 has effect 206 and statistic
    // 6. A row of -1 marks a tile without a slider.
    struct Case {
        int tile, effect, stat, row;
    } cases[] {
        { 500, 206, 6, 5 },
        { 501, 213, 13, -1 },
        { 502, 204, 4, 3 },
        { 508, 201, 1, 0 },
        { 520, 227, 27, -1 },
        { 521, 202, 2, 1 },
        { 522, 228, 28, -1 },
        { 523, 203, 3, 2 },
        { 525, 210, 10, 9 },
        { 526, 211, 11, -1 },
        { 527, 212, 12, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        const auto& tiles = ContentEffectFilter::Tiles();
        auto it = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return t.id == c.tile; });
        // An assertion, because the lines below dereference the iterator and must not do so at the
        // end of the table.
        ASSERT_NE(it, tiles.end());
        EXPECT_EQ(it->effect, c.effect);
        EXPECT_EQ(it->stat, c.stat);
        EXPECT_EQ(ContentEffectFilter::RowOfTile(c.tile), c.row);
    }
    // Tiles run 500 … 527 in grid order.
    for (size_t i = 0; i < ContentEffectFilter::Tiles().size(); ++i)
        EXPECT_EQ(ContentEffectFilter::Tiles()[i].id, 500 + static_cast<int>(i));
}

TEST_F(EffectFilterPanelTest, SlidersStartAndResetAtTheirOwnPositions)
{
    Open(0);
    // Rows: sketch, mosaic, film grain, warm, soft focus, emphasis, zoom blur, poster, lomo, grey.
    const int initial[] { 90, 10, 30, 0, 35, 35, 30, 15, 15, 100 };
    // Start and reset positions are separate values: row 0 opens at 90 but goes back to 50. Row 3
    // stands at 0 on opening although its table entry says -1, which is below its range.
    const int reset[] { 50, 10, 25, 50, 35, 25, 10, 15, 15, 100 };
    const int minimum[] { 0, 1, 0, 0, 1, 1, 1, 1, 1, 0 };
    const int maximum[] { 100, 20, 100, 100, 100, 100, 100, 100, 100, 100 };
    for (int r = 0; r < ContentEffectFilter::kRowCount; ++r) {
        EXPECT_EQ(m_panel.Slider(r).GetPos(), initial[r]) << r;
        EXPECT_EQ(m_panel.Slider(r).GetRangeMin(), minimum[r]) << r;
        EXPECT_EQ(m_panel.Slider(r).GetRangeMax(), maximum[r]) << r;
    }
    EXPECT_EQ(ShownRows(), 0);
    m_panel.ResetPanel();
    for (int r = 0; r < ContentEffectFilter::kRowCount; ++r)
        EXPECT_EQ(m_panel.Slider(r).GetPos(), reset[r]) << r;
}

TEST_F(EffectFilterPanelTest, ATileWithoutLevelPreviewsAtOnceAndShowsNoRow)
{
    Open();
    Click(526);
    Click(527);
    Click(501);
    Click(522);
    // These calls carry the effect number alone; a tile with a level adds its slider position, as
    // in "Effect 202 10".
    EXPECT_EQ(m_window.calls, (Calls { "Effect 211", "Effect 212", "Effect 213", "Effect 228" }));
    EXPECT_EQ(m_stats.sent, (Stats { { 18, 11 }, { 18, 12 }, { 18, 13 }, { 18, 28 } }));
    EXPECT_EQ(ShownRows(), 0);
}

TEST_F(EffectFilterPanelTest, AFilterWithALevelShowsItsRowAndPreviewsAtItsPosition)
{
    Open();
    Click(521);
    EXPECT_EQ(m_window.calls, (Calls { "Effect 202 10" }));
    EXPECT_TRUE(RowShown(1));
    EXPECT_EQ(ShownRows(), 1);
    // Row 1 runs from 1 to 20, with 602 as its minus and 603 as its plus. At either end the step
    // keeps the position and previews it again: 603 at 20 sends 20, and 602 at 1 sends 1.
    m_panel.Slider(1).SetPos(20);
    m_panel.SendMessage(WM_COMMAND, 603, 0);
    EXPECT_EQ(m_panel.Slider(1).GetPos(), 20);
    EXPECT_EQ(m_window.calls.back(), "Effect 202 20");
    m_panel.SendMessage(WM_COMMAND, 602, 0);
    EXPECT_EQ(m_window.calls.back(), "Effect 202 19");
    m_panel.Slider(1).SetPos(1);
    m_panel.SendMessage(WM_COMMAND, 602, 0);
    EXPECT_EQ(m_window.calls.back(), "Effect 202 1");
    // A moving slider previews its own filter, without a statistic.
    m_panel.SendMessage(skin::WM_SKINSLIDER_CHANGING, 42, reinterpret_cast<LPARAM>(m_panel.Slider(0).m_hWnd));
    // The slider's handle picks the effect, not the selected tile: row 0 previews effect 201 while
    // tile 521 is still selected.
    EXPECT_EQ(m_window.calls.back(), "Effect 201 42");
    // The click on the tile is the one thing counted so far; the step buttons add no pair here.
    EXPECT_EQ(m_stats.sent, (Stats { { 18, 2 } }));
    // The level survives choosing another tile.
    Click(508);
    Click(521);
    EXPECT_EQ(m_window.calls.back(), "Effect 202 1");
}

TEST_F(EffectFilterPanelTest, OkKeepsThePreviewAndResetsThePanel)
{
    Open();
    Click(508);
    Command(Panel(), kIdOk);
    EXPECT_EQ(m_window.calls, (Calls { "Effect 201 90", "ApplyFilter" }));
    EXPECT_EQ(m_panel.SelectedId(), -1);
    // The slider goes to its reset value of 50, not back to the 90 it was opened with.
    EXPECT_EQ(m_panel.Slider(0).GetPos(), 50);
    EXPECT_EQ(ShownRows(), 0);
    // Tile ids begin at 500, so index 8 is tile 508.
    EXPECT_FALSE(m_panel.Grid().GetItemAt(8)->IsSelected());
    Command(Panel(), kIdCancel, false);
    EXPECT_EQ(m_window.calls.back(), "CancelFilter");
    // The pairs come from the click and from OK. The cancel sent with false adds none.
    EXPECT_EQ(m_stats.sent, (Stats { { 18, 1 }, { 18, 29 } }));
}

TEST_F(EffectFilterPanelTest, ShowingThePanelDropsAPendingPreview)
{
    Open();
    Click(500);
    Activate(true, false);
    EXPECT_EQ(m_window.calls.back(), "CancelFilter");
    EXPECT_EQ(m_panel.SelectedId(), -1);
    Activate(true, true);
    Activate(false, true);
    // Three activations add a single pair to the one from the click.
    EXPECT_EQ(m_stats.sent, (Stats { { 18, 6 }, { 18, 0 } }));
}

TEST_F(EffectFilterPanelTest, UndoResetsWithoutCallingTheEditWindow)
{
    Open();
    Click(504);
    // Emptied so that a call seen below can come only from the undo.
    m_window.calls.clear();
    for (IImageEditWindowListener* l : m_window.listeners)
        l->OnUndo();
    EXPECT_TRUE(m_window.calls.empty());
    EXPECT_EQ(m_panel.SelectedId(), -1);
    EXPECT_EQ(ShownRows(), 0);
}

TEST_F(EffectFilterPanelTest, WithoutTheEditWindowAClickOnlySelects)
{
    Open();
    PanelHub::SetHost(nullptr);
    Click(507);
    EXPECT_EQ(m_panel.SelectedId(), 507);
    EXPECT_TRUE(RowShown(4));
    Command(Panel(), kIdOk);
    // Without a host OK leaves the selection alone, whereas with one it resets the panel.
    EXPECT_EQ(m_panel.SelectedId(), 507);
    EXPECT_TRUE(m_window.calls.empty());
    EXPECT_TRUE(m_stats.sent.empty());
}

TEST_F(EffectFilterPanelTest, AClickInTheGridReachesThePanel)
{
    Open();
    // 3 columns in 230: cells 62 wide from x 15, 62 high from y 11.
    m_panel.Grid().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(15 + 62 + 6 + 5, 11 + 5));
    // The click at x 88, y 16 lies five pixels inside the second cell: the first starts at 15, is
    // 62 wide and is followed by a gap of 6, so the second starts at 83. That is index 1, tile
    // 501.
    EXPECT_EQ(m_panel.SelectedId(), 501);
    EXPECT_EQ(m_window.calls, (Calls { "Effect 213" }));
}

} // namespace editor::panels::test

namespace editor::panels::test {

// Pins the order and the values of the slider rows. The minus ids do not follow from the row
// number: row 1 has 602 and row 2 has 606, with 604 left out. Code that needs a row has to look it
// up.
TEST(EffectFilterTableTest, TenSliderRowsEachWithItsTileButtonsAndRange)
{
    struct Case {
        int tile, minusId, minimum, maximum, initial, reset;
    } cases[] {
        { 508, 600, 0, 100, 90, 50 },
        { 521, 602, 1, 20, 10, 10 },
        { 523, 606, 0, 100, 30, 25 },
        { 502, 608, 0, 100, -1, 50 },
        { 507, 610, 1, 100, 35, 35 },
        { 500, 612, 1, 100, 35, 25 },
        { 505, 614, 1, 100, 30, 10 },
        { 524, 616, 1, 100, 15, 15 },
        { 504, 618, 1, 100, 15, 15 },
        { 525, 620, 0, 100, 100, 100 },
    };
    const auto& rows = ContentEffectFilter::Rows();
    // The loop indexes both tables with the same counter, so their sizes must agree before it
    // starts.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].tile);
        EXPECT_EQ(rows[i].tile, cases[i].tile);
        EXPECT_EQ(rows[i].minusId, cases[i].minusId);
        EXPECT_EQ(rows[i].minimum, cases[i].minimum);
        EXPECT_EQ(rows[i].maximum, cases[i].maximum);
        EXPECT_EQ(rows[i].initial, cases[i].initial);
        EXPECT_EQ(rows[i].reset, cases[i].reset);
        // Looking up the tile must lead back to the same row, which also rules out a tile listed
        // twice.
        EXPECT_EQ(ContentEffectFilter::RowOfTile(cases[i].tile), static_cast<int>(i));
    }
    // No tile lies past the last row.
    EXPECT_EQ(ContentEffectFilter::RowOfTile(0), -1);
}

} // namespace editor::panels::test
