#include "imageview/tools/CZPVTool.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/window/ImageViewLayout.h"

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(PageViewTools, HandleHitCodes)
{
    const RECT selection { 100, 100, 200, 160 }; // mx 150, my 130
    struct Case {
        const char* name;
        POINT point;
        int hit;
    } const cases[] = {
        { "left handle", { 100, 130 }, toolhit::kLeft },
        { "left handle, 6 px out", { 94, 124 }, toolhit::kLeft },
        { "7 px left of the left handle is no handle", { 93, 130 }, toolhit::kBorder },
        { "right handle", { 200, 130 }, toolhit::kRight },
        { "right handle reaches 5 px past", { 205, 130 }, toolhit::kRight },
        { "6 px past the right handle is no handle", { 206, 130 }, toolhit::kBorder },
        { "top handle", { 150, 100 }, toolhit::kTop },
        { "top-left corner", { 100, 100 }, toolhit::kTopLeft },
        { "top-right corner", { 199, 101 }, toolhit::kTopRight },
        { "bottom handle", { 150, 160 }, toolhit::kBottom },
        { "bottom-left corner", { 100, 160 }, toolhit::kBottomLeft },
        { "bottom-right corner", { 200, 160 }, toolhit::kBottomRight },
        { "inside", { 130, 120 }, toolhit::kInside },
        { "first pixel inside the border band", { 103, 115 }, toolhit::kInside },
        { "on the border band", { 102, 115 }, toolhit::kBorder },
        { "bottom border band", { 120, 158 }, toolhit::kBorder },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitTestHandles(selection, c.point), c.hit);
    }
}

TEST(PageViewTools, HandlesWinInTheirOrderOnASmallSelection)
{
    // A selection 4 px wide: every handle square overlaps; the left one is tried first.
    const RECT tiny { 10, 10, 14, 14 };
    EXPECT_EQ(HitTestHandles(tiny, { 12, 12 }), toolhit::kLeft);
    EXPECT_EQ(HitTestHandles(tiny, { 19, 5 }), toolhit::kTopRight);
}

TEST(PageViewTools, DragModesAndAnchors)
{
    const RECT s { 10, 20, 110, 80 };
    const POINT mouse { 50, 50 };
    struct Case {
        const char* name;
        int hit;
        bool starts;
        int mode;
        POINT anchor;
    } const cases[] = {
        { "border moves", toolhit::kBorder, true, dragmode::kMove, mouse },
        { "left edge", toolhit::kLeft, true, dragmode::kLeftEdge, mouse },
        { "right edge", toolhit::kRight, true, dragmode::kRightEdge, mouse },
        { "top edge", toolhit::kTop, true, dragmode::kTopEdge, mouse },
        { "bottom edge anchors at the bottom-right", toolhit::kBottom, true, dragmode::kBottomEdge, { 110, 80 } },
        { "top-left drags from the opposite corner", toolhit::kTopLeft, true, dragmode::kRubberBand, { 110, 80 } },
        { "top-right", toolhit::kTopRight, true, dragmode::kRubberBand, { 10, 80 } },
        { "bottom-left", toolhit::kBottomLeft, true, dragmode::kRubberBand, { 110, 20 } },
        { "bottom-right", toolhit::kBottomRight, true, dragmode::kRubberBand, { 10, 20 } },
        { "inside zooms instead", toolhit::kInside, false, -1, {} },
        { "client starts nothing", toolhit::kClient, false, -1, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int mode = -1;
        POINT anchor {};
        EXPECT_EQ(DragForHit(c.hit, s, mouse, &mode, &anchor), c.starts);
        if (c.starts) {
            EXPECT_EQ(mode, c.mode);
            EXPECT_EQ(anchor.x, c.anchor.x);
            EXPECT_EQ(anchor.y, c.anchor.y);
        }
    }
}

TEST(PageViewTools, DraggingReshapesTheSelectionNormalised)
{
    const RECT s { 10, 20, 110, 80 };
    struct Case {
        const char* name;
        int mode;
        POINT anchor, to;
        RECT expected;
    } const cases[] = {
        { "move by the mouse's way", dragmode::kMove, { 50, 50 }, { 60, 45 }, { 20, 15, 120, 75 } },
        { "left edge", dragmode::kLeftEdge, { 10, 50 }, { 30, 99 }, { 30, 20, 110, 80 } },
        { "left edge past the right flips", dragmode::kLeftEdge, { 10, 50 }, { 150, 50 }, { 110, 20, 150, 80 } },
        { "bottom edge above the top flips", dragmode::kBottomEdge, { 110, 80 }, { 0, 5 }, { 10, 5, 110, 20 } },
        { "rubber band up and left", dragmode::kRubberBand, { 110, 80 }, { 40, 30 }, { 40, 30, 110, 80 } },
        { "panning leaves it", dragmode::kPanning, { 0, 0 }, { 5, 5 }, s },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Same(DragSelection(c.mode, s, c.anchor, c.to), c.expected));
    }
}

TEST(PageViewTools, ManagerChoosesToolsByKind)
{
    CZPVToolManager manager;
    manager.CreateTools();
    EXPECT_EQ(manager.GetCurrentToolKind(), CZPVToolManager::kSelect);
    for (int kind : { 1, 2, 3 }) {
        manager.SetCurrentTool(kind);
        EXPECT_EQ(manager.GetCurrentToolKind(), kind);
        EXPECT_EQ(manager.GetCurrentTool()->GetDragMode(), dragmode::kRubberBand);
    }
    manager.SetCurrentTool(4);
    EXPECT_EQ(manager.GetCurrentTool(), nullptr);
    EXPECT_EQ(manager.GetCurrentToolKind(), 0);
    manager.SetSelection({ 1, 1, 1, 9 });
    EXPECT_FALSE(manager.HasSelection());
    manager.SetSelection({ 1, 1, 2, 9 });
    EXPECT_TRUE(manager.HasSelection());
}

TEST(ImageViewLayout, TiffStripForTwoOrMorePagesOfTifFilesInAnyCase)
{
    struct Case {
        int pages;
        const char16_t* path;
        bool shown;
    } const cases[] = {
        { 2, u"/p/a.tif", true },
        { 3, u"/p/a.tiff", true },
        { 2, u"/p/A.TIF", true },
        { 2, u"/p/A.TiFf", true },
        { 1, u"/p/a.tif", false },
        { 0, u"/p/a.tif", false },
        { 4, u"/p/a.gif", false },
        { 2, u"/p/tif", false },
        { 2, u"/p.tif/a", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(imageviewlayout::ShowsTiffStrip(c.pages, c.path), c.shown)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)) << " " << c.pages;
}

TEST(ImageViewLayout, PageRectLeavesRoomForTheBars)
{
    const RECT plain = imageviewlayout::PageRect(1000, 703, false, false);
    EXPECT_TRUE(Same(plain, { 1, 0, 999, 608 }));
    const RECT both = imageviewlayout::PageRect(1000, 703, true, true);
    EXPECT_TRUE(Same(both, { 108, 0, 749, 608 }));
    EXPECT_TRUE(Same(imageviewlayout::ToolWndRect(1000, 703), { 1, 608, 999, 642 }));
    EXPECT_TRUE(Same(imageviewlayout::ToolbarRect(1000, 703), { 1, 642, 999, 703 }));
}

TEST(FullScreenBar, SlidesInAndOutInBoundedSteps)
{
    using namespace fullscreenbar;
    // The first step moves nothing; the bar eases in and lands exactly on 95.
    EXPECT_EQ(SlideInStep(1080, 0, 0), 0);
    EXPECT_EQ(SlideInStep(1080, 0, 8), 7);
    int shown = 0;
    int steps = 0;
    for (int t = 0; shown < kHeight && steps < 100; t += kCounterStep, ++steps)
        shown = SlideInStep(1080, shown, t);
    EXPECT_EQ(shown, kHeight);
    EXPECT_LT(steps, 20);
    EXPECT_EQ(SlideOutStep(1080, 95, 0), 95);
    EXPECT_EQ(SlideOutStep(1080, 95, 8), 93);
    EXPECT_EQ(SlideOutStep(1080, 3, 300), 0);

    EXPECT_TRUE(StartsSlideIn(0, 1079, 1080));
    EXPECT_FALSE(StartsSlideIn(0, 1078, 1080));
    EXPECT_FALSE(StartsSlideIn(40, 1079, 1080));
    EXPECT_TRUE(StartsSlideOut(95, 974, 1080, false));
    EXPECT_FALSE(StartsSlideOut(95, 975, 1080, false));
    EXPECT_FALSE(StartsSlideOut(95, 10, 1080, true));
}

} // namespace
