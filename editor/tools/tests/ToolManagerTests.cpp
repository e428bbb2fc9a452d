/*
 * Checks how ToolManager picks the current tool, passes input to it, and paints, renders and
 * removes tools. Each LogTool writes the calls it gets into one log shared through the fixture, so
 * an expected log fixes both which tools were reached and in what order. Tests usually clear the
 * log after setup, because adding a tool already logs its activation. Two orders matter
 * throughout: the list order, with the newest tool on top, and the painting order, which puts the
 * current tool last.
 */
#include "ToolFixture.h"

#include "tools/canvas/CBaseTool.h"
#include "tools/canvas/ToolManager.h"

#include "gdiplus.h"

namespace editor::tools::test {
namespace {

using Log = std::vector<std::string>;

// A tool that logs what reaches it and paints its name's colour over its rectangle.
struct LogTool : CBaseTool {
    // Keeps a reference to the log and writes to it even from its destructor, so the log must
    // outlive the tool.
    LogTool(CWorkspace* w, Log& l, std::string n, RECT r, bool deletable = true, bool everyClick = false)
        : CBaseTool(w)
        , log(l)
        , name(std::move(n))
        , deletable(deletable)
        , everyClick(everyClick)
    {
        m_rect = r;
    }
    ~LogTool() override { log.push_back(name + " deleted"); }
    void Activate() override
    {
        // The base call keeps the selected state that IsSelected reports; the override only adds
        // the log entry.
        CBaseTool::Activate();
        log.push_back(name + " activate");
    }
    void Deactivate() override
    {
        CBaseTool::Deactivate();
        log.push_back(name + " deactivate");
    }
    bool OnLButtonDown(UINT, POINT) override
    {
        log.push_back(name + " down");
        // Returns false so that a true from the manager's OnLButtonDown can only come from the
        // manager itself.
        return false;
    }
    bool OnKeyDown(UINT key, UINT, UINT) override
    {
        log.push_back(name + " key " + std::to_string(key));
        return true;
    }
    void Paint(Gdiplus::Graphics*, bool) override { log.push_back(name + " paint"); }
    void PaintSelection(HDC, bool) override { log.push_back(name + " frame"); }
    void Render(CSurface&) override { log.push_back(name + " render"); }
    bool IsDeletedByKey() const override { return deletable; }
    bool TakesEveryClick() const override { return everyClick; }
    Log& log;
    std::string name;
    bool deletable;
    bool everyClick;
};

class ToolManagerTest : public ToolTest {
protected:
    ToolManagerTest()
        : manager(*canvas, nullptr)
    {
    }
    // The tools log into this fixture's log: they go first.
    ~ToolManagerTest() override { canvas->ClearToolShapes(); }
    // The tool is handed over with AddTool and deleted on removal, so the returned pointer is
    // valid only until then.
    LogTool* Add(const char* name, RECT r, bool deletable = true, bool everyClick = false)
    {
        auto* tool = new LogTool(canvas.get(), log, name, r, deletable, everyClick);
        manager.AddTool(tool);
        return tool;
    }
    // Clears the log first and returns a copy, so the result holds this one painting. The entries
    // also stay in the log until a test clears it.
    Log Paint()
    {
        log.clear();
        CSurface buffer(800, 600);
        manager.Paint(buffer.GetDC());
        return log;
    }
    Log log;
    ToolManager manager;
};

TEST_F(ToolManagerTest, AddingMakesTheNewToolCurrentAndSelected)
{
    LogTool* a = Add("a", { 250, 200, 350, 300 });
    LogTool* b = Add("b", { 300, 250, 400, 350 });
    // The old tool is deactivated before the new one is activated, so two tools are not selected
    // at once.
    EXPECT_EQ(log, (Log { "a activate", "a deactivate", "b activate" }));
    EXPECT_EQ(manager.GetCurrent(), b);
    EXPECT_TRUE(b->IsSelected());
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_TRUE(manager.Contains(a));
    EXPECT_FALSE(manager.Contains(nullptr));
    manager.AddTool(nullptr);
    EXPECT_EQ(manager.GetCount(), 2);
}

TEST_F(ToolManagerTest, ClicksPickTheTopmostToolButKeepTheCurrentOneAndTheZOrder)
{
    LogTool* a = Add("a", { 250, 200, 350, 300 });
    Add("b", { 300, 250, 400, 350 });
    // Overlap (320, 270): b lies on top and is current.
    log.clear();
    EXPECT_FALSE(manager.OnLButtonDown(0, { 320, 270 }));
    EXPECT_EQ(log, Log { "b down" });
    // Only a is under (260, 210): it becomes current and gets the click.
    log.clear();
    // Returns true although the tool returned false, because the click changed the current tool.
    // The click before it hit the tool that was already current and gave false.
    EXPECT_TRUE(manager.OnLButtonDown(0, { 260, 210 }));
    EXPECT_EQ(log, (Log { "b deactivate", "a activate", "a down" }));
    EXPECT_EQ(manager.GetCurrent(), a);
    // The overlap now goes to the current a, although b lies above it.
    log.clear();
    manager.OnLButtonDown(0, { 320, 270 });
    EXPECT_EQ(log, Log { "a down" });
    // The current tool is painted last, with the only frame; the list order is unchanged.
    EXPECT_EQ(Paint(), (Log { "b paint", "a paint", "a frame" }));
    // Becoming current changes only the painting order; a is still at the front of the list, which
    // is the bottom.
    EXPECT_EQ(canvas->GetToolShapes().front().get(), static_cast<IToolShape*>(a));
    // Right and bottom edges are outside a tool.
    log.clear();
    // b spans 300 to 400, so x = 400 is just past it, and a ends at 350. A click on no tool clears
    // the current one, and later paintings show no frame.
    EXPECT_FALSE(manager.OnLButtonDown(0, { 400, 300 }));
    EXPECT_EQ(log, Log { "a deactivate" });
    EXPECT_EQ(manager.GetCurrent(), nullptr);
    EXPECT_EQ(Paint(), (Log { "a paint", "b paint" }));
}

TEST_F(ToolManagerTest, ACropFrameOrCollageGetsClicksOutsideItself)
{
    Add("crop", { 250, 200, 350, 300 }, false, true);
    log.clear();
    // (500, 400) is far outside the rectangle. TakesEveryClick sends the click to the current tool
    // anyway and keeps it current.
    EXPECT_FALSE(manager.OnLButtonDown(0, { 500, 400 }));
    EXPECT_EQ(log, Log { "crop down" });
    EXPECT_NE(manager.GetCurrent(), nullptr);
}

TEST_F(ToolManagerTest, DeleteRemovesTheCurrentToolAndTheOneBelowBecomesCurrent)
{
    LogTool* a = Add("a", { 250, 200, 350, 300 });
    Add("b", { 300, 250, 400, 350 });
    log.clear();
    EXPECT_TRUE(manager.OnKeyDown(VK_DELETE, 1, 0));
    // The removed tool is deactivated while it still exists, and the next one is activated only
    // after the deletion.
    EXPECT_EQ(log, (Log { "b deactivate", "b deleted", "a activate" }));
    // Never selected without being current.
    EXPECT_EQ(manager.GetCurrent(), a);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(manager.OnKeyDown(VK_DELETE, 1, 0));
    EXPECT_EQ(manager.GetCurrent(), nullptr);
    EXPECT_EQ(manager.GetCount(), 0);
    // With no tool left the key is not handled, which leaves it to the caller.
    EXPECT_FALSE(manager.OnKeyDown(VK_DELETE, 1, 0));
}

TEST_F(ToolManagerTest, DeleteOnAToolThatIsNotDeletedByKeyGoesToTheTool)
{
    Add("text being typed into", { 250, 200, 350, 300 }, false);
    log.clear();
    EXPECT_TRUE(manager.OnKeyDown(VK_DELETE, 1, 0));
    // 46 is VK_DELETE. The tool gets the key itself because IsDeletedByKey is false, and it stays
    // in the list.
    EXPECT_EQ(log, Log { "text being typed into key 46" });
    EXPECT_EQ(manager.GetCount(), 1);
}

TEST_F(ToolManagerTest, RemovingTools)
{
    LogTool* a = Add("a", { 250, 200, 350, 300 });
    LogTool* b = Add("b", { 300, 250, 400, 350 });
    // A tool that is not current: the current stays.
    log.clear();
    manager.RemoveTool(a);
    EXPECT_EQ(log, Log { "a deleted" });
    EXPECT_EQ(manager.GetCurrent(), b);
    // The bottom tool while current: nothing is current.
    manager.RemoveTool(b);
    EXPECT_EQ(manager.GetCurrent(), nullptr);
    EXPECT_EQ(manager.GetCount(), 0);
    // Lives on the stack and was never added, so RemoveTool must ignore it; deleting it would be
    // an error. Its own destructor logs only at the end of the test, after the last comparison.
    LogTool stranger(canvas.get(), log, "stranger", {});
    manager.RemoveTool(&stranger);
    manager.RemoveTool(nullptr);
    Add("c", { 0, 0, 10, 10 });
    Add("d", { 0, 0, 10, 10 });
    log.clear();
    manager.RemoveAll();
    // Only the current tool is deactivated, before any deletion; the tools then go from bottom to
    // top, and none is activated in between.
    EXPECT_EQ(log, (Log { "d deactivate", "c deleted", "d deleted" }));
}

TEST_F(ToolManagerTest, WithoutToolsEverythingIsLeftToTheCanvas)
{
    EXPECT_FALSE(manager.OnLButtonDown(0, { 300, 300 }));
    EXPECT_FALSE(manager.OnMouseMove(0, { 300, 300 }));
    EXPECT_FALSE(manager.OnLButtonUp(0, { 300, 300 }));
    EXPECT_FALSE(manager.OnLButtonDblClk(0, { 300, 300 }));
    EXPECT_FALSE(manager.OnSetCursor({ 300, 300 }));
    EXPECT_FALSE(manager.OnKeyDown(VK_LEFT, 1, 0));
    EXPECT_FALSE(manager.OnChar('a', 1, 0));
    BOOL handled = FALSE;
    EXPECT_FALSE(manager.OnImeMessage(WM_IME_COMPOSITION, 0, 0, &handled));
    EXPECT_TRUE(Paint().empty());
}

TEST_F(ToolManagerTest, RenderDrawsTheCurrentToolLastAndTheCloseButtonRemovesIt)
{
    LogTool* a = Add("a", { 250, 200, 350, 300 });
    Add("b", { 300, 250, 400, 350 });
    manager.OnLButtonDown(0, { 260, 210 });
    ASSERT_EQ(manager.GetCurrent(), a);
    log.clear();
    CSurface image(400, 300);
    manager.Render(image);
    EXPECT_EQ(log, (Log { "b render", "a render" }));
    log.clear();
    // The canvas composes its image in the same order.
    canvas->CreateCanvasSurface();
    // The saved image must stack the tools as the screen does, although this call goes through the
    // workspace and not the manager.
    EXPECT_EQ(log, (Log { "b render", "a render" }));
    // Taken while the tool is alive. After the removal it serves only as an address to look up.
    const IToolShape* shapeA = a;
    manager.OnCloseButton();
    EXPECT_FALSE(manager.Contains(shapeA));
    EXPECT_EQ(manager.GetCount(), 1);
}

} // namespace
} // namespace editor::tools::test
