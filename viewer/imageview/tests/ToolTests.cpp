/*
 * Checks the image view's mouse tools and window layout with small tables of inputs and expected
 * results, most of them pure geometry on rectangles and points. The tool tests follow a drag
 * through its stages: a point is turned into a hit code, the hit code into a drag mode and an
 * anchor, and those with the mouse into a new selection, which is then kept on the photo, framed
 * and labelled. The layout tests cover the windowed parts, the split bars between them and the
 * full-screen bar that slides in. Drawing is checked pixel by pixel on an in-memory canvas, and
 * pointers by their handles and pixels. Tests share no state, so they can run in any order.
 */
#include "DibCanvas.h"
#include "imageview/tools/CZPVTool.h"
#include "imageview/tools/CZPVToolManager.h"
#include "imageview/tools/ToolCursors.h"
#include "imageview/window/ImageViewLayout.h"

#include "wingdi.h"
#include "winuser.h"
#include "winusericon.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

// Compares the four edges exactly, so two empty rectangles at different places count as different.
// The full-screen cases rely on this, since they expect a hidden or squeezed part to be empty at a
// definite position.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A handle's hit square runs from 6 pixels before its centre to 5 past it. The left handle is
// centred on (100, 130), so it takes x 94 to 105 and y 124 to 135: (94, 124) hits and (93, 130)
// misses. A miss just outside the selection still answers kBorder, so the selection can be moved
// from there.
TEST(PageViewTools, HandleHitCodes)
{
    // The middles matter because the edge handles are centred on them, while the corner handles
    // sit on the corners themselves.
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

// Pins the order in which overlapping handles are tried, because a change of order would alter
// which edge a small selection offers to the mouse.
TEST(PageViewTools, HandlesWinInTheirOrderOnASmallSelection)
{
    // A selection 4 px wide: every handle square overlaps; the left one is tried first.
    const RECT tiny { 10, 10, 14, 14 };
    // The middle of the selection lies in the squares of several handles, for example the left
    // one's, x 4 to 15 and y 6 to 17, so only the order decides here.
    EXPECT_EQ(HitTestHandles(tiny, { 12, 12 }), toolhit::kLeft);
    // This point lies in one square alone, the top-right one's, x 8 to 19 and y 4 to 15. The right
    // handle's square has the same columns but starts at y 6, so a handle late in the order can
    // still be reached from outside.
    EXPECT_EQ(HitTestHandles(tiny, { 19, 5 }), toolhit::kTopRight);
}

// A corner drag is a rubber band pulled from the opposite corner: grabbing the top-left one
// anchors at (110, 80), and the corner under the mouse then follows it. Edge and move drags anchor
// at the mouse, so that later only the distance moved counts; the bottom edge is the exception.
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
        // Starts from a value that the rows with a drag do not expect, so a mode that was not
        // written shows up as a failure.
        int mode = -1;
        POINT anchor {};
        EXPECT_EQ(DragForHit(c.hit, s, mouse, &mode, &anchor), c.starts);
        // The mode and anchor are compared only when a drag starts; for the other hits the test
        // does not fix what they hold.
        if (c.starts) {
            EXPECT_EQ(mode, c.mode);
            EXPECT_EQ(anchor.x, c.anchor.x);
            EXPECT_EQ(anchor.y, c.anchor.y);
        }
    }
}

// An edge moves by the mouse's distance from the anchor. The left edge grabbed at x 14 and dragged
// to 34 moves by 20, from 10 to 30. Dragged from 10 to 150 it passes the right edge at 110, so the
// result is put in order as 110 to 150 and the mode becomes kRightEdge.
TEST(PageViewTools, DraggingReshapesTheSelectionNormalised)
{
    using namespace dragmode;
    // Every row starts from this same rectangle, with the result worked out from the anchor and
    // not from the row before. A drag that would leave no width or height returns it unchanged and
    // keeps its mode, so an edge flips only once it is at least one pixel past the other.
    const RECT s { 10, 20, 110, 80 };
    // Each step's selection, and the mode after it: an edge dragged past the opposite one
    // becomes that edge.
    struct Case {
        const char* name;
        int mode;
        // The bottom edge rows use the anchor (110, 80) that the hit code gives them. Its y equals
        // the edge's own, so moving by the mouse's distance puts the edge on the mouse: dragged to
        // y 70, the bottom becomes 70.
        POINT anchor, to;
        RECT expected;
        int after;
    } const cases[] = {
        { "move by the mouse's way", kMove, { 50, 50 }, { 60, 45 }, { 20, 15, 120, 75 }, kMove },
        { "left edge", kLeftEdge, { 10, 50 }, { 30, 99 }, { 30, 20, 110, 80 }, kLeftEdge },
        { "left edge past the right flips", kLeftEdge, { 10, 50 }, { 150, 50 }, { 110, 20, 150, 80 }, kRightEdge },
        { "left edge one past the right", kLeftEdge, { 10, 50 }, { 111, 50 }, { 110, 20, 111, 80 }, kRightEdge },
        { "right edge one past the left", kRightEdge, { 110, 50 }, { 9, 50 }, { 9, 20, 10, 80 }, kLeftEdge },
        { "top edge one past the bottom", kTopEdge, { 50, 20 }, { 50, 81 }, { 10, 80, 110, 81 }, kBottomEdge },
        { "bottom edge above the top flips", kBottomEdge, { 110, 80 }, { 0, 5 }, { 10, 5, 110, 20 }, kTopEdge },
        { "bottom edge one past the top", kBottomEdge, { 110, 80 }, { 0, 19 }, { 10, 19, 110, 20 }, kTopEdge },
        { "rubber band up and left", kRubberBand, { 110, 80 }, { 40, 30 }, { 40, 30, 110, 80 }, kRubberBand },
        { "panning leaves it", kPanning, { 0, 0 }, { 5, 5 }, s, kPanning },
        { "left edge onto the right edge leaves it", kLeftEdge, { 10, 50 }, { 110, 50 }, s, kLeftEdge },
        { "right edge onto the left edge leaves it", kRightEdge, { 110, 50 }, { 10, 50 }, s, kRightEdge },
        { "top edge onto the bottom edge leaves it", kTopEdge, { 50, 20 }, { 50, 80 }, s, kTopEdge },
        { "bottom edge onto the top edge leaves it", kBottomEdge, { 110, 80 }, { 0, 20 }, s, kBottomEdge },
        { "a band along a line leaves it", kRubberBand, { 110, 80 }, { 40, 80 }, s, kRubberBand },
        { "a band one pixel high", kRubberBand, { 110, 80 }, { 40, 81 }, { 40, 80, 110, 81 }, kRubberBand },
        // Grabbed beside the edge: the edge moves by the mouse's way, not onto the mouse.
        { "left edge grabbed 4 right of it", kLeftEdge, { 14, 50 }, { 34, 50 }, { 30, 20, 110, 80 }, kLeftEdge },
        { "right edge grabbed 4 left of it", kRightEdge, { 106, 50 }, { 126, 9 }, { 10, 20, 130, 80 }, kRightEdge },
        { "top edge grabbed 3 below it", kTopEdge, { 50, 23 }, { 90, 43 }, { 10, 40, 110, 80 }, kTopEdge },
        { "bottom edge", kBottomEdge, { 110, 80 }, { 0, 70 }, { 10, 20, 110, 70 }, kBottomEdge },
        { "right edge past the left flips", kRightEdge, { 106, 50 }, { -1, 50 }, { 3, 20, 10, 80 }, kLeftEdge },
        { "a moved selection far away keeps moving", kMove, { 50, 50 }, { 500, 500 }, { 460, 470, 560, 530 },
            kMove },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both functions get the same arguments, because the caller needs the selection and the
        // mode to change sides at the same pixel.
        EXPECT_TRUE(Same(DragSelection(c.mode, s, c.anchor, c.to), c.expected));
        EXPECT_EQ(EdgeModeAfter(c.mode, s, c.anchor, c.to), c.after);
    }
}

TEST(PageViewTools, TheFrameInvertsDotsOfWhatItCrossesAndComesOffWhenDrawnAgain)
{
    // Two background colours show that the frame inverts what is below it: a pen of one fixed
    // colour could pass on one half but not on both.
    glimmora::test::DibCanvas canvas(40, 30);
    // Red on the left half, black on the right.
    auto was = [](int x) { return x < 20 ? 0xFF0000u : 0x000000u; };
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            canvas.At(x, y) = 0xFF000000u | was(x);
    const RECT frame { 5, 5, 35, 25 };
    DrawSelectionFrame(canvas.dc(), frame);
    // The top edge has 30 pixels, x 5 to 34. Asking for at least 12 of each sort proves a dotted
    // line while leaving room for uneven dots.
    int inverted = 0;
    int kept = 0;
    for (int x = 5; x < 35; ++x) {
        const uint32_t at = canvas.Colour(x, 5);
        // No colour equals its own inverse, so a pixel can add to only one of the two counts. On
        // the left half the inverse of red is 0x00FFFF, on the right that of black is 0xFFFFFF.
        inverted += at == (~was(x) & 0xFFFFFFu);
        kept += at == was(x);
        EXPECT_TRUE(at == was(x) || at == (~was(x) & 0xFFFFFFu)) << x;
    }
    EXPECT_GE(inverted, 12);
    EXPECT_GE(kept, 12);
    EXPECT_EQ(canvas.Colour(5, 5), 0x00FFFFu); // the line starts with a dot
    EXPECT_EQ(canvas.Colour(20, 15), 0x000000u); // hollow inside
    EXPECT_EQ(canvas.Colour(10, 15), 0xFF0000u);
    // The right and bottom of the frame are exclusive, as usual for a RECT, so the line's last
    // column is 34 and its last row 24.
    EXPECT_EQ(canvas.Colour(35, 5), 0x000000u); // right of the frame
    EXPECT_EQ(canvas.Colour(5, 25), 0xFF0000u); // below it
    // Drawn again it is gone.
    DrawSelectionFrame(canvas.dc(), frame);
    // Inverting twice restores a pixel, but only if the second drawing puts its dots on the same
    // pixels. The whole canvas is compared, and the check stops at the first wrong pixel instead
    // of reporting up to 1200.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(canvas.Colour(x, y), was(x)) << x << "," << y;
    // A single point draws nothing.
    DrawSelectionFrame(canvas.dc(), { 8, 8, 8, 8 });
    EXPECT_EQ(canvas.Colour(8, 8), 0xFF0000u);
    // The DC keeps its own mode and pen.
    EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
    // Drawing must put back the pen and the raster mode it selects; otherwise later drawing on the
    // same DC would invert too or use the wrong pen.
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
}

TEST(PageViewTools, HandlesAreSquaresOfThePenWhiteInside)
{
    // A grey background differs from both the black outline and the white inside, so either one
    // drawn in the wrong place is seen.
    glimmora::test::DibCanvas canvas(60, 50, 0xFF808080u);
    const RECT r { 10, 10, 50, 40 }; // middles at x 30 and y 25
    DrawSelectionHandles(canvas.dc(), r);
    const POINT centres[] = { { 10, 25 }, { 50, 25 }, { 30, 10 }, { 10, 10 }, { 50, 10 }, { 30, 40 }, { 10, 40 },
        { 50, 40 } };
    for (const POINT c : centres) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The drawn square runs from 3 pixels before the centre to 2 past it, 6 in all, with a
        // one-pixel outline. For the centre (10, 25) that is x 7 to 12 and y 22 to 27. The area
        // that can be hit is twice as wide, so a handle is easier to grab than it looks.
        EXPECT_EQ(canvas.Colour(c.x, c.y), 0xFFFFFFu);
        EXPECT_EQ(canvas.Colour(c.x - 2, c.y - 2), 0xFFFFFFu);
        EXPECT_EQ(canvas.Colour(c.x - 3, c.y - 3), 0x000000u); // the square's corner
        EXPECT_EQ(canvas.Colour(c.x + 2, c.y + 2), 0x000000u); // its far corner
        EXPECT_EQ(canvas.Colour(c.x + 3, c.y), 0x808080u); // outside it
        EXPECT_EQ(canvas.Colour(c.x - 4, c.y), 0x808080u);
    }
    EXPECT_EQ(canvas.Colour(20, 25), 0x808080u); // between handles nothing
    // A selection without width or without height has no handles.
    glimmora::test::DibCanvas flat(20, 20, 0xFF808080u);
    // The point checked afterwards, (10, 5), is the selection's top-left corner, which would be
    // white if a handle were drawn there.
    DrawSelectionHandles(flat.dc(), { 10, 5, 10, 15 });
    EXPECT_EQ(flat.Colour(10, 5), 0x808080u);
    DrawSelectionHandles(flat.dc(), { 5, 10, 15, 10 });
    EXPECT_EQ(flat.Colour(5, 10), 0x808080u);
}

// The selection is shifted, not clipped, so it keeps its size: 501 to 601 becomes 500 to 600. When
// it is larger than the photo the right and bottom edges win: -50 to 700 is 750 wide and moves
// left by 100, to -150 to 600.
TEST(PageViewTools, AMovedSelectionIsPutBackInsideThePhoto)
{
    const RECT photo { 0, 0, 600, 800 };
    struct Case {
        const char* name;
        RECT moved;
        RECT expected;
    } const cases[] = {
        { "inside stays", { 10, 20, 110, 80 }, { 10, 20, 110, 80 } },
        { "touching the right edge stays", { 500, 20, 600, 80 }, { 500, 20, 600, 80 } },
        { "one pixel past the right edge", { 501, 20, 601, 80 }, { 500, 20, 600, 80 } },
        { "past the left edge", { -30, 20, 70, 80 }, { 0, 20, 100, 80 } },
        { "past the top edge", { 10, -1, 110, 59 }, { 10, 0, 110, 60 } },
        { "past the bottom edge", { 10, 790, 110, 850 }, { 10, 740, 110, 800 } },
        { "past a corner", { 550, 780, 650, 840 }, { 500, 740, 600, 800 } },
        { "larger than the photo ends on its bottom and right", { -50, -50, 700, 900 }, { -150, -150, 600, 800 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Same(KeepInside(c.moved, photo), c.expected));
    }
}

// Both limits apply and the tighter one wins on each side. A visible part reaching to x 956 still
// stops at the photo's 600, while one from 100 to 400 stops x 500 at 400. The far edge itself is
// allowed, because a selection's right and bottom are exclusive and must be able to reach 600 and
// 800.
TEST(PageViewTools, TheMouseIsKeptOnThePhotoAndItsVisiblePart)
{
    const SIZE photo { 600, 800 };
    struct Case {
        const char* name;
        POINT point;
        RECT visible;
        POINT expected;
    } const cases[] = {
        { "on the photo", { 169, 131 }, { 0, 0, 956, 800 }, { 169, 131 } },
        { "past the right and bottom edges", { 827, 921 }, { 0, 0, 956, 800 }, { 600, 800 } },
        { "on the far edges themselves", { 600, 800 }, { 0, 0, 956, 800 }, { 600, 800 } },
        { "left of and above the photo", { -5, -1 }, { -356, 0, 956, 800 }, { 0, 0 } },
        { "zoomed in: kept on the part shown", { 500, 20 }, { 100, 50, 400, 600 }, { 400, 50 } },
        { "zoomed in: left of the part shown", { 99, 601 }, { 100, 50, 400, 600 }, { 100, 600 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT p = ClampToPhoto(c.point, photo, c.visible);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

// The finished label keeps 2 pixels from the selection's corner: its right edge is 727 - 2 = 725
// and its left 725 - 60 = 665. While drawing it sits 5 pixels from the mouse and at least 5 inside
// the layer, so its left can be at most 998 - 60 - 5 = 933; a mouse at x 929 would give 934 and is
// held back.
TEST(PageViewTools, TheSizeLabelSitsInTheCornerOrBesideTheMouse)
{
    const RECT layer { 0, 0, 998, 608 };
    const SIZE text { 50, 13 }; // a box of 60 by 19
    struct Case {
        const char* name;
        RECT selection;
        bool drawing;
        POINT mouse;
        RECT expected;
    } const cases[] = {
        { "a finished selection: inside its bottom-right corner", { 575, 76, 727, 228 }, false, { 5, 5 },
            { 665, 207, 725, 226 } },
        { "while drawing: right of and below the mouse", { 575, 76, 727, 228 }, true, { 300, 200 },
            { 305, 205, 365, 224 } },
        { "while drawing left of the layer", {}, true, { -40, -3 }, { 5, 5, 65, 24 } },
        { "while drawing at the last room on the right", {}, true, { 928, 579 }, { 933, 584, 993, 603 } },
        { "while drawing past it", {}, true, { 929, 580 }, { 933, 584, 993, 603 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Same(SizeLabelRect(c.selection, text, c.drawing, c.mouse, layer), c.expected));
    }
}

// The normal tool shows the arrow whatever is hit. The select and panning tools agree on handles
// and inside a selection, and differ on the plain photo, where one shows the cross and the other
// the open hand.
TEST(PageViewTools, EachToolsPointerForEachHitCode)
{
    CZPVToolManager manager;
    manager.CreateTools();
    // System pointers loaded without a module are shared: loading one again gives the same handle,
    // so comparing handles is enough, and they must not be destroyed. The tools' own pointers have
    // to keep one handle between calls too for these comparisons to hold.
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    const HCURSOR all = LoadCursorW(nullptr, IDC_SIZEALL);
    const HCURSOR we = LoadCursorW(nullptr, IDC_SIZEWE);
    const HCURSOR ns = LoadCursorW(nullptr, IDC_SIZENS);
    const HCURSOR nwse = LoadCursorW(nullptr, IDC_SIZENWSE);
    const HCURSOR nesw = LoadCursorW(nullptr, IDC_SIZENESW);
    struct Case {
        const char* name;
        int kind;
        int hit;
        HCURSOR expected;
    } const cases[] = {
        { "normal tool over a handle", CZPVToolManager::kNormal, toolhit::kTopLeft, arrow },
        { "normal tool inside a selection", CZPVToolManager::kNormal, toolhit::kInside, arrow },
        { "normal tool on the photo", CZPVToolManager::kNormal, toolhit::kClient, arrow },
        { "border band", CZPVToolManager::kSelect, toolhit::kBorder, all },
        { "left edge", CZPVToolManager::kSelect, toolhit::kLeft, we },
        { "right edge", CZPVToolManager::kSelect, toolhit::kRight, we },
        { "top edge", CZPVToolManager::kSelect, toolhit::kTop, ns },
        { "bottom edge", CZPVToolManager::kSelect, toolhit::kBottom, ns },
        { "top-left", CZPVToolManager::kSelect, toolhit::kTopLeft, nwse },
        { "bottom-right", CZPVToolManager::kSelect, toolhit::kBottomRight, nwse },
        { "top-right", CZPVToolManager::kSelect, toolhit::kTopRight, nesw },
        { "bottom-left", CZPVToolManager::kSelect, toolhit::kBottomLeft, nesw },
        { "inside a selection: the zoom pointer", CZPVToolManager::kSelect, toolhit::kInside, toolcursor::Zoom() },
        { "select tool on the photo", CZPVToolManager::kSelect, toolhit::kClient, cross },
        { "select tool off the photo", CZPVToolManager::kSelect, toolhit::kNowhere, cross },
        { "panning inside a selection", CZPVToolManager::kPanning, toolhit::kInside, toolcursor::Zoom() },
        { "panning over a handle", CZPVToolManager::kPanning, toolhit::kBottom, ns },
        { "panning tool at rest", CZPVToolManager::kPanning, toolhit::kClient, toolcursor::OpenHand() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(manager.GetTool(c.kind)->CursorFor(c.hit), c.expected);
    }
}

TEST(PageViewTools, TheToolsOwnPointersAndTheirHotspots)
{
    struct Case {
        const char* name;
        HCURSOR cursor;
        int size;
        DWORD hotX, hotY;
        POINT black, white, clear;
    } const cases[] = {
        { "zoom", toolcursor::Zoom(), 32, 0, 0, { 3, 0 }, { 3, 1 }, { 0, 0 } },
        { "open hand", toolcursor::OpenHand(), 16, 8, 8, { 7, 0 }, { 8, 1 }, { 0, 0 } },
        { "closed hand", toolcursor::ClosedHand(), 16, 8, 8, { 4, 4 }, { 4, 5 }, { 8, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ICONINFO info {};
        // GetIconInfo hands over new bitmaps that belong to the caller, which is why both are
        // deleted at the end of each round.
        ASSERT_TRUE(GetIconInfo(c.cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, c.hotX);
        EXPECT_EQ(info.yHotspot, c.hotY);
        BITMAP bm {};
        ASSERT_TRUE(info.hbmColor && GetObjectW(info.hbmColor, sizeof bm, &bm));
        EXPECT_EQ(bm.bmWidth, c.size);
        EXPECT_EQ(bm.bmHeight, c.size);
        // The pixels are read in place, so the pointer must be checked first: GetObjectW leaves it
        // null for a bitmap whose bits have no address in memory.
        const auto* pixels = static_cast<const uint32_t*>(bm.bmBits);
        ASSERT_NE(pixels, nullptr);
        // One 32-bit value per pixel, rows without padding and the top row first: (4, 5) in a
        // 16-pixel hand is index 5 * 16 + 4 = 84.
        auto at = [&](POINT p) { return pixels[p.y * c.size + p.x]; };
        EXPECT_EQ(at(c.black), 0xFF000000u);
        EXPECT_EQ(at(c.white), 0xFFFFFFFFu);
        // Only the alpha is checked, since the colour of a fully transparent pixel does not show.
        EXPECT_EQ(at(c.clear) >> 24, 0u);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    EXPECT_NE(toolcursor::OpenHand(), toolcursor::ClosedHand());
}

TEST(PageViewTools, ManagerChoosesToolsByKind)
{
    CZPVToolManager manager;
    manager.CreateTools();
    // The select tool is current straight after CreateTools, before anything is chosen.
    EXPECT_EQ(manager.GetCurrentToolKind(), CZPVToolManager::kSelect);
    for (int kind : { 1, 2, 3 }) {
        manager.SetCurrentTool(kind);
        EXPECT_EQ(manager.GetCurrentToolKind(), kind);
        EXPECT_EQ(manager.GetCurrentTool()->GetDragMode(), dragmode::kRubberBand);
    }
    // A kind without a tool clears the current one instead of keeping the last, so callers of
    // GetCurrentTool must expect null.
    manager.SetCurrentTool(4);
    EXPECT_EQ(manager.GetCurrentTool(), nullptr);
    EXPECT_EQ(manager.GetCurrentToolKind(), 0);
    // The selection is kept by the manager and can be set while no tool is current. A rectangle
    // without width counts as none, and one pixel of width is enough.
    manager.SetSelection({ 1, 1, 1, 9 });
    EXPECT_FALSE(manager.HasSelection());
    manager.SetSelection({ 1, 1, 2, 9 });
    EXPECT_TRUE(manager.HasSelection());
}

// The extension must follow a dot in the last part of the path: a file named just "tif" does not
// count, nor does a folder ending in ".tif". One page alone needs no strip, even in a TIFF file.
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
    // The path is narrowed character by character for the failure message, which works because the
    // paths here are plain ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(imageviewlayout::ShowsTiffStrip(c.pages, c.path), c.shown)
            << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)) << " " << c.pages;
}

TEST(ImageViewLayout, PageRectLeavesRoomForTheBars)
{
    // One pixel is left free at each side. From the bottom up, the toolbar takes 61 pixels and the
    // tool window 34, so the page ends at 703 - 61 - 34 = 608.
    const RECT plain = imageviewlayout::PageRect(1000, 703, false, false);
    EXPECT_TRUE(Same(plain, { 1, 0, 999, 608 }));
    // Strip 107 and its 4-pixel bar at the left; information view 250 and its bar at the right.
    const RECT both = imageviewlayout::PageRect(1000, 703, true, true);
    EXPECT_TRUE(Same(both, { 112, 0, 745, 608 }));
    EXPECT_TRUE(Same(imageviewlayout::InfoRect(1000, 703, true), { 749, 0, 999, 608 }));
    EXPECT_TRUE(Same(imageviewlayout::StripRect(1000, 703), { 1, 0, 108, 608 }));
    EXPECT_TRUE(Same(imageviewlayout::ToolWndRect(1000, 703), { 1, 608, 999, 642 }));
    EXPECT_TRUE(Same(imageviewlayout::ToolbarRect(1000, 703), { 1, 642, 999, 703 }));
}

// Full screen has no side margins or split bars, and the sliding bar takes its shown height from
// the bottom: 1080 - 95 = 985. When width runs short the strip comes first, then the pane, then
// the page: at 300 wide the pane would start at 50 but is held at 107, leaving the page empty.
TEST(ImageViewLayout, FullScreenPartsMakeRoomForStripPaneAndBar)
{
    struct Case {
        const char* name;
        int width, height, shown;
        bool strip, info;
        RECT page, pane, strip_;
    } const cases[] = {
        { "page alone", 1920, 1080, 0, false, false, { 0, 0, 1920, 1080 }, { 1920, 0, 1920, 1080 },
            { 0, 0, 107, 1080 } },
        { "strip at the left", 1920, 1080, 0, true, false, { 107, 0, 1920, 1080 }, { 1920, 0, 1920, 1080 },
            { 0, 0, 107, 1080 } },
        { "strip, pane and the bar in", 1920, 1080, 95, true, true, { 107, 0, 1670, 985 }, { 1670, 0, 1920, 985 },
            { 0, 0, 107, 985 } },
        { "too narrow for both: the page keeps no width", 300, 200, 0, true, true, { 107, 0, 107, 200 },
            { 107, 0, 300, 200 }, { 0, 0, 107, 200 } },
        { "narrower than the strip", 80, 200, 0, true, false, { 80, 0, 80, 200 }, { 80, 0, 80, 200 },
            { 0, 0, 80, 200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The information flag comes before the strip flag here, the reverse of
        // imageviewlayout::PageRect. Both are bool, so the compiler does not notice a swap.
        EXPECT_TRUE(Same(fullscreenbar::PageRect(c.width, c.height, c.shown, c.info, c.strip), c.page));
        if (c.info) {
            EXPECT_TRUE(Same(fullscreenbar::InfoRect(c.width, c.height, c.shown, c.strip), c.pane));
        }
        // StripRect takes no flag and gives the strip's place even when it is not shown, so it is
        // compared in every row.
        EXPECT_TRUE(Same(fullscreenbar::StripRect(c.width, c.height, c.shown), c.strip_));
    }
}

TEST(ImageViewLayout, BarsDragWithinTheMinimumsOfBothPanes)
{
    using namespace imageviewlayout;
    struct Case {
        const char* name;
        int width;
        bool strip, info;
        SplitBar bar;
        // Empty braces stand for the default sizes, 107 for the strip and 250 for the information
        // view. The distance dx is added to these starting sizes.
        PaneSizes start;
        int dx;
        int wantStrip, wantInfo;
    } const cases[] = {
        // Strip alone: 107 up to 998 - 4 - 107 = 887.
        { "strip wider", 1000, true, false, SplitBar::Strip, {}, 50, 157, 250 },
        { "strip not below 107", 1000, true, false, SplitBar::Strip, {}, -1, 107, 250 },
        { "strip at its widest", 1000, true, false, SplitBar::Strip, {}, 780, 887, 250 },
        { "strip past its widest", 1000, true, false, SplitBar::Strip, {}, 781, 887, 250 },
        // Information view alone: 250 up to 998 - 4 - 250 = 744 (moving the bar left widens it).
        { "info wider", 1000, false, true, SplitBar::Info, {}, -100, 107, 350 },
        { "info not below 250", 1000, false, true, SplitBar::Info, {}, 1, 107, 250 },
        { "info at its widest", 1000, false, true, SplitBar::Info, {}, -494, 107, 744 },
        { "info past its widest", 1000, false, true, SplitBar::Info, {}, -495, 107, 744 },
        // Both: the page between them keeps 250 pixels.
        { "strip stops at the page", 1000, true, true, SplitBar::Strip, {}, 1000, 490, 250 },
        { "info stops at the page", 1000, true, true, SplitBar::Info, {}, -1000, 107, 633 },
        { "info kept when the page is at its minimum", 1000, true, true, SplitBar::Info, { 490, 250 }, -10, 490, 250 },
        // Too narrow for all three: the strip and the page keep their minimums.
        { "narrow window", 600, true, true, SplitBar::Strip, {}, 100, 107, 233 },
        { "a bar that is not shown", 1000, false, false, SplitBar::Strip, {}, 100, 107, 250 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With both panes, 1000 pixels leave 998 - 8 = 990 after the margins and bars, so the
        // strip can grow to 990 - 250 - 250 = 490. At 600 wide only 590 are left, and the
        // information view gives way below its own minimum: 590 - 107 - 250 = 233.
        const PaneSizes got = DragBar(c.bar, c.width, c.strip, c.info, c.start, c.dx);
        EXPECT_EQ(got.strip, c.wantStrip);
        EXPECT_EQ(got.info, c.wantInfo);
        // The page never overlaps the bars.
        const RECT page = PageRect(c.width, 703, c.strip, c.info, got);
        // Feeding the new sizes back into PageRect ties the two functions together: a strip of 157
        // must put the page's left edge at 1 + 157 + 4 = 162.
        if (c.strip) {
            EXPECT_EQ(page.left, 1 + got.strip + kBarWidth);
        }
        if (c.info) {
            EXPECT_EQ(page.right, c.width - 1 - got.info - kBarWidth);
        }
    }
}

// With the default sizes the bars cover x 108 to 111 and 745 to 748, and end above the tool window
// at y 608. The pixels on both sides of each limit are tried, since a bar one pixel too wide would
// take clicks from its neighbour.
TEST(ImageViewLayout, BarsAreHitOnTheirOwnPixelsOnly)
{
    using namespace imageviewlayout;
    const PaneSizes panes;
    struct Case {
        int x, y;
        SplitBar want;
    } const cases[] = {
        { 107, 10, SplitBar::None }, // the strip's last column
        { 108, 10, SplitBar::Strip }, { 111, 10, SplitBar::Strip },
        { 112, 10, SplitBar::None }, // the page's first column
        { 744, 10, SplitBar::None }, { 745, 10, SplitBar::Info }, { 748, 10, SplitBar::Info },
        { 749, 10, SplitBar::None }, // the information view
        { 110, 607, SplitBar::Strip }, { 110, 608, SplitBar::None }, // the tool window below
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitBar(1000, 703, true, true, panes, { c.x, c.y }), c.want) << c.x << "," << c.y;
    // The same column answers Strip when the panes are shown, so a hidden bar must not be hit by
    // its position alone.
    EXPECT_EQ(HitBar(1000, 703, false, false, panes, { 110, 10 }), SplitBar::None);
}

TEST(FullScreenBar, SlidesInAndOutInBoundedSteps)
{
    using namespace fullscreenbar;
    // The first step moves nothing; the bar eases in and lands exactly on 95.
    EXPECT_EQ(SlideInStep(1080, 0, 0), 0);
    EXPECT_EQ(SlideInStep(1080, 0, 8), 7);
    int shown = 0;
    int steps = 0;
    // Each step starts from the height the last one reached, while the counter keeps growing. The
    // limit of 100 makes a slide that never arrives fail the checks below instead of looping for
    // ever.
    for (int t = 0; shown < kHeight && steps < 100; t += kCounterStep, ++steps)
        shown = SlideInStep(1080, shown, t);
    EXPECT_EQ(shown, kHeight);
    EXPECT_LT(steps, 20);
    EXPECT_EQ(SlideOutStep(1080, 95, 0), 95);
    EXPECT_EQ(SlideOutStep(1080, 95, 8), 93);
    // A late step is larger than the 3 pixels left, and the height must stop at 0 instead of going
    // negative.
    EXPECT_EQ(SlideOutStep(1080, 3, 300), 0);

    // Only the last row of the screen, 1079 of 1080, calls the bar, and only while it is fully
    // hidden; a bar already 40 pixels in is not started again.
    EXPECT_TRUE(StartsSlideIn(0, 1079, 1080));
    EXPECT_FALSE(StartsSlideIn(0, 1078, 1080));
    EXPECT_FALSE(StartsSlideIn(40, 1079, 1080));
    // The full bar's top is at 1080 - 95 = 985, and it stays while the mouse is no more than 10
    // pixels above that: 975 keeps it and 974 sends it away. The last argument holds the bar in
    // wherever the mouse is.
    EXPECT_TRUE(StartsSlideOut(95, 974, 1080, false));
    EXPECT_FALSE(StartsSlideOut(95, 975, 1080, false));
    EXPECT_FALSE(StartsSlideOut(95, 10, 1080, true));
}

} // namespace

} // namespace viewer
