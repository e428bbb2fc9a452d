/*
 * Checks a rectangular canvas tool that can be moved, resized and held to an aspect ratio. A test
 * makes a tool in image pixels, feeds it mouse and key input in canvas coordinates, and reads its
 * rectangle in canvas or image coordinates as "left,top,right,bottom". At 100 % the fixture's 400
 * × 300 image covers (200, 150) to (600, 450) on the canvas, so an image position is the canvas
 * position minus (200, 150). A drag needs press, move and release in that order, and the zone hit
 * by the press decides what it changes. Zoom tests go through the tool manager.
 */
#include "ToolFixture.h"

#include "tools/canvas/CShapeTool.h"
#include "tools/canvas/CanvasMapping.h"
#include "tools/canvas/ToolManager.h"
#include "WhiteDib.h"

#include <algorithm>

namespace editor::tools::test {
namespace {

class ShapeToolTest : public ToolTest {
protected:
    // A tool of that many image pixels, centred on the image (centre (400, 300) on the canvas).
    CShapeTool& Make(SIZE size)
    {
        // The tool is handed to the manager as a raw pointer, and the tests do not delete it. The
        // returned reference is good until the tool is removed, for instance by ClearToolShapes().
        auto* tool = new CShapeTool(canvas.get(), size);
        manager.AddTool(tool);
        return *tool;
    }
    // One complete drag. Press and move must both be handled, so a drag expected to change nothing
    // still has to start on the tool. The release comes last, because moves count as dragging
    // until then.
    void Drag(CShapeTool& tool, POINT from, POINT to)
    {
        EXPECT_TRUE(tool.OnLButtonDown(MK_LBUTTON, from));
        EXPECT_TRUE(tool.OnMouseMove(MK_LBUTTON, to));
        tool.OnLButtonUp(0, to);
    }
    ToolManager manager { *canvas, nullptr };
};

TEST_F(ShapeToolTest, NineHitZonesCornersBeforeEdgesBeforeBody)
{
    CShapeTool& tool = Make({ 100, 80 });
    // Centred on (400, 300): 100 × 80 reaches 50 to the left and right and 40 up and down.
    ASSERT_EQ(RectText(tool.GetRect()), "350,260,450,340");
    // A zone reaches 3 pixels to either side of an edge's own pixel. The right edge's last pixel
    // is 449, so x 446 to 452 belongs to it, 445 to the body and 453 to nothing. On the left, 350
    // gives 347 to 353. Corners are tested first, so a point near two edges belongs to the corner.
    struct Case {
        POINT point;
        int zone;
    } cases[] = {
        { { 449, 339 }, CShapeTool::kZoneBottomRight },
        { { 452, 342 }, CShapeTool::kZoneBottomRight },
        { { 350, 339 }, CShapeTool::kZoneBottomLeft },
        { { 347, 342 }, CShapeTool::kZoneBottomLeft },
        { { 350, 260 }, CShapeTool::kZoneTopLeft },
        { { 353, 263 }, CShapeTool::kZoneTopLeft },
        { { 449, 260 }, CShapeTool::kZoneTopRight },
        { { 400, 339 }, CShapeTool::kZoneBottom },
        { { 449, 300 }, CShapeTool::kZoneRight },
        { { 446, 300 }, CShapeTool::kZoneRight },
        { { 445, 300 }, CShapeTool::kZoneBody },
        { { 350, 300 }, CShapeTool::kZoneLeft },
        { { 354, 300 }, CShapeTool::kZoneBody },
        { { 400, 260 }, CShapeTool::kZoneTop },
        { { 400, 300 }, CShapeTool::kZoneBody },
        { { 453, 300 }, CShapeTool::kZoneNone },
        { { 346, 300 }, CShapeTool::kZoneNone },
        { { 400, 343 }, CShapeTool::kZoneNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(tool.HitZone(c.point), c.zone);
        // The hit area reaches 3 pixels out, exactly as far as the handles.
        EXPECT_EQ(tool.HitTest(c.point), c.zone != CShapeTool::kZoneNone);
    }
    // Without handles the hit area shrinks to the rectangle itself: 348 was in the left zone
    // before and is now outside.
    tool.SetResizable(false);
    EXPECT_FALSE(tool.HitTest({ 348, 300 }));
    EXPECT_TRUE(tool.HitTest({ 350, 300 }));
}

TEST_F(ShapeToolTest, EachZoneShowsItsCursorAndADragKeepsIt)
{
    CShapeTool& tool = Make({ 100, 80 });
    ASSERT_EQ(RectText(tool.GetRect()), "350,260,450,340");
    // A known cursor set before a call shows whether OnSetCursor changed it.
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    struct Case {
        POINT point;
        const char16_t* cursor; // null: handled without a cursor of its own
        bool handled;
    } cases[] = {
        { { 449, 339 }, IDC_SIZENWSE, true },
        { { 350, 339 }, IDC_SIZENESW, true },
        { { 350, 260 }, IDC_SIZENWSE, true },
        { { 449, 260 }, IDC_SIZENESW, true },
        { { 400, 339 }, IDC_SIZENS, true },
        { { 449, 300 }, IDC_SIZEWE, true },
        { { 350, 300 }, IDC_SIZEWE, true },
        { { 400, 260 }, IDC_SIZENS, true },
        { { 400, 300 }, IDC_SIZEALL, true },
        { { 452, 342 }, IDC_SIZENWSE, true },
        { { 453, 300 }, nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        SetCursor(arrow);
        // The return value and the cursor are checked apart, since a point can be handled without
        // a change of cursor.
        EXPECT_EQ(tool.OnSetCursor(c.point), c.handled);
        EXPECT_EQ(GetCursor(), c.cursor ? LoadCursorW(nullptr, c.cursor) : arrow);
    }
    // While a corner is dragged its cursor stays wherever the pointer is.
    ASSERT_TRUE(tool.OnLButtonDown(MK_LBUTTON, { 449, 339 }));
    // This point lies in the body, which without the drag would show the move cursor.
    EXPECT_TRUE(tool.OnSetCursor({ 400, 300 }));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENWSE));
    tool.OnLButtonUp(0, { 449, 339 });
    // A tool that only moves shows the move cursor on its body and none on its edges.
    tool.SetResizable(false);
    SetCursor(arrow);
    // The edge pixel belongs to the tool, so it counts as handled, but the arrow stays.
    EXPECT_TRUE(tool.OnSetCursor({ 350, 260 }));
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_FALSE(tool.OnSetCursor({ 348, 300 }));
    EXPECT_TRUE(tool.OnSetCursor({ 400, 300 }));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZEALL));
}

TEST_F(ShapeToolTest, TheSelectionIsADottedFrameWithEightWhiteHandles)
{
    CShapeTool& tool = Make({ 100, 80 });
    ASSERT_EQ(RectText(tool.GetRect()), "350,260,450,340");
    // The bitmap is as large as the canvas, so tool coordinates serve directly as pixel
    // coordinates.
    WhiteDib dib(800, 600);
    tool.PaintSelection(dib.dc, false);
    // The frame's dots invert the white under them: both colours alternate along an edge.
    int black = 0;
    // The columns 360 to 389 lie between the handles around 350 and 400, so these 30 pixels belong
    // to the frame alone. The wide bounds demand a mix of both colours without fixing the dot
    // pattern.
    for (int x = 360; x < 390; ++x)
        black += dib.Colour(x, 260) == 0;
    EXPECT_GT(black, 5);
    EXPECT_LT(black, 25);
    EXPECT_EQ(dib.Colour(400, 300), 0xFFFFFFu) << "no fill";
    // Each handle: a black 6 × 6 square edge around a white 4 × 4 inside.
    const POINT handles[] = { { 350, 260 }, { 400, 260 }, { 450, 260 }, { 350, 300 }, { 450, 300 }, { 350, 340 },
        { 400, 340 }, { 450, 340 } };
    // A handle covers -3 to +2 around its point on both axes, 6 pixels. At 350 that is 347 to 352,
    // with the outermost pixels black.
    for (const POINT& h : handles) {
        SCOPED_TRACE(std::to_string(h.x) + "," + std::to_string(h.y));
        EXPECT_EQ(dib.Colour(h.x - 3, h.y - 3), 0u);
        EXPECT_EQ(dib.Colour(h.x + 2, h.y + 2), 0u);
        EXPECT_EQ(dib.Colour(h.x - 3, h.y + 1), 0u);
        EXPECT_EQ(dib.Colour(h.x - 2, h.y - 2), 0xFFFFFFu);
        EXPECT_EQ(dib.Colour(h.x + 1, h.y + 1), 0xFFFFFFu);
        EXPECT_EQ(dib.Colour(h.x + 3, h.y + 3), 0xFFFFFFu) << "the square ends at +3, exclusive";
    }
    // Nothing for the image, nothing while not selected; no handles on a tool that only moves.
    WhiteDib image(800, 600);
    tool.PaintSelection(image.dc, true);
    // Being active is what counts as selected here: after Deactivate() the canvas drawing is empty
    // too.
    tool.Deactivate();
    tool.PaintSelection(image.dc, false);
    // All 480000 pixels must still be opaque white after both calls.
    EXPECT_EQ(std::count(image.bits, image.bits + 800 * 600, 0xFFFFFFFFu), 800 * 600);
    tool.Activate();
    tool.SetResizable(false);
    WhiteDib moveOnly(800, 600);
    tool.PaintSelection(moveOnly.dc, false);
    // With handles, both this pixel and the next one would be black corners of the top-left
    // square.
    EXPECT_EQ(moveOnly.Colour(352, 262), 0xFFFFFFu);
    EXPECT_EQ(moveOnly.Colour(350 - 3, 260 - 3), 0xFFFFFFu);
}

TEST_F(ShapeToolTest, DragsWithoutRatio)
{
    // A dragged edge goes to the pointer itself: pressed at 449 and moved to 480, the right edge
    // becomes 480. When it passes the opposite edge the sides swap, so the rectangle stays in
    // normal order. Resizing stops at the image border, while a body drag there keeps its size and
    // slides on along the other axis.
    struct Case {
        const char* name;
        POINT from;
        POINT to;
        const char* rect;
        const char* imageRect;
    } cases[] = {
        { "bottom-right past the top-left flips", { 449, 339 }, { 300, 200 }, "300,200,350,260", "100,50,150,110" },
        { "pointer outside the image stops at its border", { 449, 339 }, { 700, 500 }, "350,260,600,450", "150,110,400,300" },
        { "top-left corner", { 350, 260 }, { 330, 250 }, "330,250,450,340", "130,100,250,190" },
        { "right edge keeps the height", { 449, 300 }, { 480, 320 }, "350,260,480,340", "150,110,280,190" },
        { "left edge past the right edge", { 350, 300 }, { 470, 280 }, "450,260,470,340", "250,110,270,190" },
        { "bottom edge above the top", { 400, 339 }, { 420, 240 }, "350,240,450,260", "150,90,250,110" },
        { "top edge", { 400, 260 }, { 380, 200 }, "350,200,450,340", "150,50,250,190" },
        { "body slides along the right border", { 400, 300 }, { 700, 320 }, "500,280,600,360", "300,130,400,210" },
        { "body into the top-left corner", { 400, 300 }, { 0, 0 }, "200,150,300,230", "0,0,100,80" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the tool of the previous case, whose rectangle no longer starts in the centre.
        canvas->ClearToolShapes();
        CShapeTool& tool = Make({ 100, 80 });
        Drag(tool, c.from, c.to);
        EXPECT_EQ(RectText(tool.GetRect()), c.rect);
        EXPECT_EQ(RectText(tool.GetImageRect()), c.imageRect);
        EXPECT_FALSE(tool.IsDragging());
        // A move without a drag is not handled.
        EXPECT_FALSE(tool.OnMouseMove(0, c.to));
    }
}

TEST_F(ShapeToolTest, DragsKeepingARatio)
{
    // The opposite corner stays fixed and the pointer's distances from it choose the orientation.
    // In the first case these are 50 across and 140 down, so the shape turns to 3:4 and the height
    // leads: 140 * 3 / 4 = 105, right edge 455. In the second they are 120 and 80, so the width
    // leads: 120 * 3 / 4 = 90, bottom 350.
    struct Case {
        const char* name;
        SIZE size;
        POINT from;
        POINT to;
        const char* before;
        const char* after;
    } cases[] = {
        // 100 × 75 (4:3); dragged taller than wide it becomes 3:4, its height following the pointer.
        { "corner turns the orientation", { 100, 80 }, { 449, 334 }, { 400, 400 }, "350,260,450,335", "350,260,455,400" },
        { "corner in the same orientation", { 100, 80 }, { 449, 334 }, { 470, 340 }, "350,260,450,335", "350,260,470,350" },
        // 75 × 100 (3:4): the right edge cannot change the size of a rectangle turned against the ratio.
        { "side handle against the ratio", { 60, 100 }, { 444, 300 }, { 460, 300 }, "370,250,445,350", "370,250,445,350" },
        { "top-left corner", { 100, 80 }, { 350, 260 }, { 330, 250 }, "350,260,450,335", "330,245,450,335" },
        // Dragged left past the anchor and down: the right side stays, the width follows the height.
        { "corner left and down", { 100, 80 }, { 449, 334 }, { 320, 400 }, "350,260,450,335", "245,260,350,400" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->ClearToolShapes();
        CShapeTool& tool = Make(c.size);
        // The ratio takes effect at once, with the top-left corner kept. An upright tool gets the
        // ratio turned round: 60 × 100 becomes 75 × 100, not 133 × 100.
        tool.ApplyAspectRatio(4.0 / 3.0);
        EXPECT_TRUE(tool.IsKeepingRatio());
        EXPECT_EQ(RectText(tool.GetRect()), c.before);
        Drag(tool, c.from, c.to);
        EXPECT_EQ(RectText(tool.GetRect()), c.after);
    }
}

TEST_F(ShapeToolTest, MoveOnlyToolsIgnoreTheirHandles)
{
    CShapeTool& tool = Make({ 100, 80 });
    tool.SetResizable(false);
    // The press on the former corner is still handled, as Drag expects, but it neither resizes nor
    // moves the tool.
    Drag(tool, { 449, 339 }, { 500, 400 });
    EXPECT_EQ(RectText(tool.GetRect()), "350,260,450,340");
    // A drag from the body moves the tool by the pointer's distance, here 10 right and 10 up.
    Drag(tool, { 400, 300 }, { 410, 290 });
    EXPECT_EQ(RectText(tool.GetRect()), "360,250,460,330");
    EXPECT_FALSE(tool.OnLButtonDown(0, { 348, 300 }));
}

TEST_F(ShapeToolTest, ArrowKeysMoveByOnePixelEvenOffTheImage)
{
    CShapeTool& tool = Make({ 100, 80 });
    // The drag stops at the right border, where the next step to the right leaves the image. The
    // keys have no such limit.
    Drag(tool, { 400, 300 }, { 700, 300 });
    ASSERT_EQ(RectText(tool.GetRect()), "500,260,600,340");
    EXPECT_TRUE(tool.OnKeyDown(VK_RIGHT, 1, 0));
    EXPECT_EQ(RectText(tool.GetRect()), "501,260,601,340");
    EXPECT_TRUE(tool.OnKeyDown(VK_UP, 1, 0));
    EXPECT_TRUE(tool.OnKeyDown(VK_LEFT, 1, 0));
    EXPECT_TRUE(tool.OnKeyDown(VK_DOWN, 1, 0));
    EXPECT_TRUE(tool.OnKeyDown(VK_DOWN, 1, 0));
    // Left took back the step right, and two steps down against one up leave the tool one pixel
    // lower.
    EXPECT_EQ(RectText(tool.GetRect()), "500,261,600,341");
    EXPECT_FALSE(tool.OnKeyDown(VK_DELETE, 1, 0));
}

TEST_F(ShapeToolTest, SizingWithAndWithoutRatio)
{
    CShapeTool& tool = Make({ 100, 80 });
    // The top-left corner stays where it is; only right and bottom follow the new size.
    tool.SetSize({ 50, 40 });
    EXPECT_EQ(RectText(tool.GetRect()), "350,260,400,300");
    EXPECT_EQ(RectText(tool.GetImageRect()), "150,110,200,150");
    // With true the width leads and the height is 90 / 1.5 = 60. With false, below, the height
    // leads and the width is 90 / 1.5 = 60, so the shape stands upright. The other number of the
    // given size is not used.
    tool.SetSizeWithRatio({ 90, 10 }, 1.5, true);
    EXPECT_EQ(RectText(tool.GetImageRect()), "150,110,240,170");
    tool.SetSizeWithRatio({ 10, 90 }, 1.5, false);
    EXPECT_EQ(RectText(tool.GetImageRect()), "150,110,210,200");
    // The rectangle before this was 350,260,410,350 with its centre at (380, 305), which stays the
    // centre of the new 20 × 20.
    tool.SetSizeKeepCenter({ 20, 20 });
    EXPECT_EQ(RectText(tool.GetRect()), "370,295,390,315");
    tool.ClearAspectRatio();
    EXPECT_FALSE(tool.IsKeepingRatio());
    // A ratio of 0 would divide by zero: it is not taken.
    tool.SetSizeWithRatio({ 10, 90 }, 0.0, false);
    EXPECT_EQ(RectText(tool.GetRect()), "370,295,390,315");
}

TEST_F(ShapeToolTest, SizeReportsGoToTheTopToolbar)
{
    CShapeTool& tool = Make({ 100, 80 });
    // Adding the tool already reports its size, without a drag or a resize.
    ASSERT_FALSE(edit.toolbar.sizes.empty());
    EXPECT_EQ(edit.toolbar.sizes.back().cx, 100);
    EXPECT_EQ(edit.toolbar.sizes.back().cy, 80);
    tool.Deactivate();
    // Deactivating reports a width of 0, and activating sends the tool's own size again.
    EXPECT_EQ(edit.toolbar.sizes.back().cx, 0);
    tool.Activate();
    EXPECT_EQ(edit.toolbar.sizes.back().cy, 80);
    const size_t count = edit.toolbar.sizes.size();
    // Without an edit window there is nowhere to report to: resizing must still work, and the
    // count stays the same.
    windows.edit = nullptr;
    tool.SetSize({ 20, 20 });
    EXPECT_EQ(edit.toolbar.sizes.size(), count);
}

TEST_F(ShapeToolTest, ToolsFollowZoomAndScrolling)
{
    CShapeTool& tool = Make({ 100, 80 });
    // The manager gets a move on both sides of the zoom change, and the rectangle is read after
    // the second, once the tool has had its turn to follow.
    manager.OnMouseMove(0, { 0, 0 });
    canvas->SetZoom(2.0);
    manager.OnMouseMove(0, { 0, 0 });
    // The origin is read after the zoom, because the checks measure from where the image lies now.
    const POINT origin = canvas->GetImageOrigin();
    const RECT r = tool.GetRect();
    // Twice the size and twice the distance from the image origin.
    EXPECT_EQ(r.left - origin.x, 300);
    EXPECT_EQ(r.top - origin.y, 220);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(r.bottom - r.top, 160);
    // Mapped back, the tool still covers the same image pixels as before the zoom.
    EXPECT_EQ(RectText(ScreenToImageRect(*canvas, r)), "150,110,250,190");
}

TEST_F(ShapeToolTest, ATinyToolKeepsItsScreenSizeWhenZoomedBelowOnePixel)
{
    CShapeTool& tool = Make({ 2, 2 });
    manager.OnMouseMove(0, { 0, 0 });
    canvas->SetZoom(0.5);
    manager.OnMouseMove(0, { 0, 0 });
    const RECT r = tool.GetRect();
    // Half of 2 would be a single pixel, so the tool keeps the size it had on the screen.
    EXPECT_EQ(r.right - r.left, 2);
    EXPECT_EQ(r.bottom - r.top, 2);
}

// A tool follows a zoom only while both its screen sides stay over one pixel: two pixels
// on each side is enough, one on either side keeps the old screen size.
TEST_F(ShapeToolTest, AToolFollowsAZoomDownToTwoPixelsOnEachSide)
{
    // The two sides are decided together. An image size of 4 × 2 would be 2 × 1 at 50 %, and the
    // one short side is enough to keep the whole old size of 4 × 2.
    struct Case {
        SIZE image;
        SIZE screen; // at 50 %
    } cases[] = {
        { { 4, 4 }, { 2, 2 } },
        { { 6, 4 }, { 3, 2 } },
        { { 4, 6 }, { 2, 3 } },
        { { 4, 2 }, { 4, 2 } },
        { { 2, 4 }, { 2, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.cx) + "x" + std::to_string(c.image.cy));
        // The previous pass left the zoom at 50 %, and the tool has to be made at 100 %.
        canvas->SetZoom(1.0);
        // A manager of its own keeps tools from earlier passes out of this one; the pass ends by
        // removing its tool again.
        ToolManager fresh { *canvas, nullptr };
        auto* tool = new CShapeTool(canvas.get(), c.image);
        fresh.AddTool(tool);
        fresh.OnMouseMove(0, { 0, 0 });
        canvas->SetZoom(0.5);
        fresh.OnMouseMove(0, { 0, 0 });
        const RECT r = tool->GetRect();
        EXPECT_EQ(r.right - r.left, c.screen.cx);
        EXPECT_EQ(r.bottom - r.top, c.screen.cy);
        fresh.RemoveAll();
    }
}

TEST_F(ShapeToolTest, ClampingToTheImage)
{
    CShapeTool& tool = Make({ 100, 80 });
    // The image covers 200,150 to 600,450. A rectangle that fits is moved inside with its size
    // kept: 550 to 650 becomes 500 to 600. One wider than the image is cut to its width, so 700
    // becomes 400. An empty one is set to zeros and reported as false, even though its position is
    // inside the image.
    struct Case {
        RECT in;
        const char* out;
        bool kept;
    } cases[] = {
        { { 150, 100, 250, 180 }, "200,150,300,230", true },
        { { 550, 400, 650, 480 }, "500,370,600,450", true },
        { { 100, 100, 800, 200 }, "200,150,600,250", true },
        { { 300, 300, 300, 300 }, "0,0,0,0", false },
    };
    for (const Case& c : cases) {
        // Works on a copy, because ClampToImage changes the rectangle it is given.
        RECT r = c.in;
        EXPECT_EQ(tool.ClampToImage(r), c.kept);
        EXPECT_EQ(RectText(r), c.out);
    }
}

TEST_F(ShapeToolTest, FitSizeToImage)
{
    // A size has to be smaller than the image on both sides, since an equal one shrinks as well:
    // 200 in an image 200 wide becomes 199. Both sides shrink together, so a square stays square.
    // For images one pixel wide the result is 195 × 195, so a changed size does not have to fit
    // the image.
    struct Case {
        SIZE size;
        SIZE image;
        SIZE fitted;
        bool changed;
    } cases[] = {
        { { 200, 200 }, { 400, 300 }, { 200, 200 }, false },
        { { 200, 200 }, { 150, 300 }, { 149, 149 }, true },
        { { 200, 200 }, { 400, 200 }, { 199, 199 }, true },
        { { 200, 200 }, { 200, 300 }, { 199, 199 }, true },
        { { 200, 200 }, { 1, 1000 }, { 195, 195 }, true },
        { { 200, 200 }, { 1, 1 }, { 195, 195 }, true },
    };
    for (const Case& c : cases) {
        // Each case opens its image in a workspace of its own, leaving the fixture's canvas alone.
        auto small = std::make_unique<CWorkspace>();
        small->OpenImage(u"/photos/b.jpg", MakeFilled(c.image.cx, c.image.cy, 0xFF000000));
        bool fitted = false;
        const SIZE s = FitSizeToImage(*small, c.size, fitted);
        EXPECT_EQ(s.cx, c.fitted.cx);
        EXPECT_EQ(s.cy, c.fitted.cy);
        EXPECT_EQ(fitted, c.changed);
    }
}

} // namespace
} // namespace editor::tools::test
