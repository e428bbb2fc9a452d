// Each tab of the side bar on the null display over a real canvas: open the panel, change a
// value, apply, and the canvas's pixels and history change. GLIMMORA_PANEL_SHOTS names a folder
// to write each tab's picture to.

#include "ObjectManager/CHistoryAllManager.h"
#include "PanelFixture.h"
#include "QuickEditModel.h"
#include "SideBarTabs.h"
#include "WorkspacePanelHost.h"
#include "common/files/AppFolders.h"
#include "userscreen.h"
#include "workspace/CBitmapLayer.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <cstdlib>

namespace editor::panels::test {

namespace {

// Builds an opaque picture whose red rises left to right and whose green rises top to bottom, so
// moved or turned pixels show up as differences. At 40 pixels wide, x = 39 gives 39 * 255 / 39 =
// 255. Both sides must be at least 2, since width - 1 and height - 1 are divisors.
std::unique_ptr<CSurface> Gradient(int width, int height)
{
    auto surface = std::make_unique<CSurface>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *surface->GetPixel(x, y) = 0xFF000000u | uint32_t(x * 255 / (width - 1)) << 16
                | uint32_t(y * 255 / (height - 1)) << 8 | 0x40u;
    return surface;
}

} // namespace

class SideBarCanvasTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        glimmora::detail::ResetUserDataFolderForTests();
        ASSERT_TRUE(m_canvas.OpenImage(u"/photos/a.jpg", Gradient(40, 30)));
        PanelHub::SetHost(&m_host);
    }
    void TearDown() override
    {
        // The hub was given the address of a fixture member, so it is cleared here, before the
        // fixture and its host are destroyed. A test's own tab is already gone by then, as it is
        // local to the test body.
        PanelHub::SetHost(nullptr);
        PanelTest::TearDown();
        glimmora::detail::ResetUserDataFolderForTests();
    }
    // The tab created editable over the host window, its open panel told it was shown.
    void Show(PanelGroupCtrl& tab)
    {
        // The asserts here return from Show alone and not from the calling test. The baseline is
        // taken last, after the posted activation has been pumped, so whatever opening the panel
        // does to the canvas is part of m_before and m_steps and not counted as the test's change.
        tab.SetEditable(1);
        ASSERT_TRUE(tab.Create(Host()));
        tab.SetWindowPos(nullptr, 0, 0, 250, 600, SWP_NOZORDER);
        PostMessageW(tab.GetExpandedItem()->GetWindow(), WM_PANEL_ACTIVATE, 1, 0);
        Pump();
        m_before = Pixels();
        m_steps = m_canvas.GetHistoryManager()->GetPosition();
    }
    void Shot(const char* name)
    {
        if (const char* folder = std::getenv("GLIMMORA_PANEL_SHOTS"))
            user::WriteWindowPng(Host(), std::string(folder) + "/" + name + ".png");
    }
    // Copies the current layer row by row. With no current layer or no surface the result is
    // empty. Vectors of different lengths compare unequal, so a change of size counts as a change
    // too.
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> out;
        const CBitmapLayer* current = m_canvas.GetCurrentLayer().second;
        const CSurface* layer = current ? current->GetSurface() : nullptr;
        for (int y = 0; layer && y < layer->GetHeight(); ++y)
            for (int x = 0; x < layer->GetWidth(); ++x)
                out.push_back(*layer->GetPixel(x, y));
        return out;
    }
    // The position must be exactly one past the baseline, so a preview that recorded a step of its
    // own would fail here just as a missing step would.
    void ExpectAppliedOneStep()
    {
        EXPECT_NE(Pixels(), m_before);
        EXPECT_EQ(m_canvas.GetHistoryManager()->GetPosition(), m_steps + 1);
    }

    CWorkspace m_canvas;
    // The host asks for the canvas through this lambda each time. It is declared after m_canvas,
    // so it is destroyed first and never outlives the canvas it returns.
    WorkspacePanelHost m_host { [this] { return &m_canvas; } };
    std::vector<uint32_t> m_before;
    int m_steps { 0 };
};

TEST_F(SideBarCanvasTest, EffectTabAppliesAFilterAtTheSlidersLevel)
{
    TabEffect tab;
    Show(tab);
    ImageCustomWnd& grid = tab.filter.Grid();
    grid.SelectIndex(8);
    // The handler is called directly with the tile. The two checks that follow pin down the
    // preview rule: the pixels change at once, but history stays where it was until OK.
    tab.filter.OnImageSelected(*grid.GetItemAt(8)); // the sketch
    EXPECT_NE(Pixels(), m_before);
    EXPECT_EQ(m_canvas.GetHistoryManager()->GetPosition(), m_steps);
    tab.filter.SendMessage(WM_COMMAND, 601, 0);
    Pump();
    Shot("effect-tab");
    Command(tab.filter.m_hWnd, kIdOk);
    ExpectAppliedOneStep();
}

TEST_F(SideBarCanvasTest, EveryLevelledFilterRecordsItsOwnStep)
{
    TabEffect tab;
    Show(tab);
    struct Case {
        int index;
        const char16_t* step;
    } cases[] { { 21, u"모자이크" }, { 23, u"필름입자" }, { 2, u"따뜻하게" }, { 24, u"포스터" }, { 25, u"흑백" } };
    // Nothing is undone between rounds, so each filter works on the result of the one before. The
    // newest history entry must therefore carry the name of the filter just applied.
    for (const Case& c : cases) {
        tab.filter.OnImageSelected(*tab.filter.Grid().GetItemAt(c.index));
        Command(tab.filter.m_hWnd, kIdOk);
        EXPECT_EQ(m_canvas.GetHistoryManager()->GetFunctionSnapshot().back()->GetName(), c.step);
    }
}

TEST_F(SideBarCanvasTest, ACancelledFilterLeavesThePhotoAsItWas)
{
    TabEffect tab;
    Show(tab);
    tab.filter.OnImageSelected(*tab.filter.Grid().GetItemAt(26)); // sepia
    EXPECT_NE(Pixels(), m_before);
    // Cancel has to bring back every pixel the preview changed. History is compared as well, so
    // restoring the photo by adding a further step would fail.
    Command(tab.filter.m_hWnd, kIdCancel);
    EXPECT_EQ(Pixels(), m_before);
    EXPECT_EQ(m_canvas.GetHistoryManager()->GetPosition(), m_steps);
}

TEST_F(SideBarCanvasTest, ReviseTabAppliesTheColourAdjustments)
{
    TabRevise tab;
    Show(tab);
    tab.hue.Slider(1).SetPos(60);
    // Moving the slider and telling the panel are separate steps here. The message carries the new
    // position and the slider's window, which tells the panel which row changed.
    tab.hue.SendMessage(WM_SKINSLIDER_CHANGED, 60, reinterpret_cast<LPARAM>(tab.hue.Slider(1).m_hWnd));
    Pump();
    Shot("revise-tab");
    Command(tab.hue.m_hWnd, kIdOk);
    ExpectAppliedOneStep();
}

TEST_F(SideBarCanvasTest, CompositionTabResizesByPresetAndRotates)
{
    TabComposition tab;
    Show(tab);
    EXPECT_EQ(tab.resize.WidthField().Text(), u"40");
    tab.resize.SendMessage(WM_COMMAND, 604, 0);
    Pump();
    Shot("composition-tab");
    Command(tab.resize.m_hWnd, kIdOk);
    // The 40 by 30 photo becomes 800 by 600, which keeps its 4:3 shape.
    EXPECT_EQ(m_canvas.GetImageSize().cx, 800);
    EXPECT_EQ(m_canvas.GetImageSize().cy, 600);
    EXPECT_EQ(m_canvas.GetHistoryManager()->GetPosition(), m_steps + 1);

    tab.ExpandItem(2);
    Pump();
    Command(tab.rotate.m_hWnd, ContentCompoRotate::kRotateRight);
    Command(tab.rotate.m_hWnd, kIdOk);
    // A quarter turn swaps the sides, 800 by 600 to 600 by 800. The total of two steps shows that
    // pressing rotate and then OK records one step between them.
    EXPECT_EQ(m_canvas.GetImageSize().cx, 600);
    EXPECT_EQ(m_canvas.GetImageSize().cy, 800);
    EXPECT_EQ(m_canvas.GetHistoryManager()->GetPosition(), m_steps + 2);
}

TEST_F(SideBarCanvasTest, DecorateTabPutsAFrameAroundThePhoto)
{
    TabDecorate tab;
    Show(tab);
    tab.ExpandItem(1);
    Pump();
    // The pixels are taken again after the frame panel opens, so the later difference comes from
    // the frame and not from switching panels. m_steps still holds the position from Show.
    m_before = Pixels();
    tab.frame.OnImageSelected(*tab.frame.Grid().GetItemAt(4));
    Pump();
    Shot("decorate-tab");
    Command(tab.frame.m_hWnd, kIdOk);
    ExpectAppliedOneStep();
}

TEST_F(SideBarCanvasTest, TheHistoryRollsBackToTheOriginalAndForwardToTheLastStep)
{
    TabEffect tab;
    Show(tab);
    for (int tile : { 26, 27 }) {
        tab.filter.OnImageSelected(*tab.filter.Grid().GetItemAt(tile));
        Command(tab.filter.m_hWnd, kIdOk);
    }
    const std::vector<uint32_t> last = Pixels();
    ObjectManager::CHistoryAllManager* history = m_canvas.GetHistoryManager();
    const std::vector<HistoryEntry> entries = BuildHistoryEntries(history->GetFunctionSnapshot(), history->GetPosition());
    // Two applied filters give three entries, because entry 0 stands for the photo before any
    // step.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].title, u"세피아");
    EXPECT_EQ(entries[2].title, u"반전");
    ASSERT_TRUE(RollbackToEntry(history, 0));
    EXPECT_EQ(Pixels(), m_before);
    // The list is built anew because the earlier one reflects the old position. Entry 1 is still
    // listed but no longer applied, which is what lets the next call go forward to entry 2.
    EXPECT_FALSE(BuildHistoryEntries(history->GetFunctionSnapshot(), history->GetPosition())[1].applied);
    ASSERT_TRUE(RollbackToEntry(history, 2));
    EXPECT_EQ(Pixels(), last);
}

TEST_F(SideBarCanvasTest, AColourChangeSavedAsAQuickEditIsOneItemWithAChildPerAdjustment)
{
    TabRevise tab;
    Show(tab);
    // Both rows are changed before the single OK, so they end up in one history step and not two.
    for (int row : { 1, 3 }) {
        tab.hue.Slider(row).SetPos(30);
        tab.hue.SendMessage(WM_SKINSLIDER_CHANGED, 30, reinterpret_cast<LPARAM>(tab.hue.Slider(row).m_hWnd));
    }
    Command(tab.hue.m_hWnd, kIdOk);
    const auto steps = m_canvas.GetHistoryManager()->GetFunctionSnapshot();
    const std::vector<MakeEntry> entries = BuildMakeEntries(steps);
    // Unlike the history list, this one has no entry for the original photo, so one step gives one
    // entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].effectId, 101);
    EXPECT_EQ(entries[0].title, u"색상 및 노출");
    EXPECT_TRUE(CanSaveQuickEdit(u"빠른편집 1", entries));
    const ObjectManager::CQuickEditMgr::ItemList items = CollectQuickEditItems(steps, entries);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].GetId(), 101);
    // Only the rows that were moved become children, in row order: row 1 gives 103 and row 3 gives
    // 105.
    ASSERT_EQ(items[0].GetChildren().size(), 2u);
    EXPECT_EQ(items[0].GetChildren()[0].GetId(), 103);
    EXPECT_EQ(items[0].GetChildren()[1].GetId(), 105);
}

} // namespace editor::panels::test
