/*
 * Tests the shape drawers, their drag options and the speech bubbles in two ways: by painting on a
 * small white surface and reading single pixels, and by comparing the corner points of the GDI+
 * path a drawer has built. Canvas serves the first way and Points the second. A drawer fits its
 * figure into a rectangle, while an option turns a handle on a guide line into the pixel value
 * that BuildPath or Draw then takes. The tests share no state, since each one builds its own
 * canvases, properties and drawers.
 */
#include "ToolFixture.h"

#include "Effect/DrawingProperties.h"
#include "tools/draw/IDrawShape.h"
#include "tools/draw/ShapeDrawers.h"
#include "tools/draw/SpeechBubbleDrawers.h"
#include "workspace/CSurface.h"
#include "workspace/ToolShapes.h"

#include "gdiplus.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

namespace editor::tools::test {
namespace {


// A white 120 × 100 surface a drawer paints on.
struct Canvas {
    Canvas() { surface.Fill(kWhite); }
    uint32_t At(int x, int y) const { return *surface.GetPixel(x, y); }
    // Wraps the surface's DC in a Graphics that lives only for this call, so each Paint starts
    // with default GDI+ settings and adds to what earlier calls left on the surface.
    template <typename F> void Paint(F&& draw)
    {
        Gdiplus::Graphics graphics(surface.GetDC());
        draw(&graphics);
        // GDI+ may batch its output, so it is flushed here before At reads the pixels.
        graphics.Flush();
    }
    CSurface surface { 120, 100 };
};

// Red fill, blue outline of width 1.
std::shared_ptr<ShapeProperty> RedFillBlueLine()
{
    auto shape = std::make_shared<ShapeProperty>();
    shape->SetFillColor(RGB(255, 0, 0));
    shape->SetLineColor(RGB(0, 0, 255));
    return shape;
}

// Rounds each path point to whole pixels, because the path holds floats and a plain cast would
// turn 49.9997 into 49. The result is a list that can be compared exactly.
std::vector<std::pair<int, int>> Points(const Gdiplus::GraphicsPath& path)
{
    std::vector<Gdiplus::PointF> points(size_t(path.GetPointCount()));
    path.GetPathPoints(points.data(), path.GetPointCount());
    std::vector<std::pair<int, int>> out;
    for (const auto& p : points) {
        const std::pair<int, int> q { int(std::lround(p.X)), int(std::lround(p.Y)) };
        // Only neighbouring repeats are dropped. The closing point of a figure equals its first
        // point but does not follow it, so it stays in the list.
        if (out.empty() || out.back() != q)
            out.push_back(q);
    }
    return out;
}

using PointList = std::vector<std::pair<int, int>>;

TEST(ShapeDrawerTest, EllipseAndRectangleFillInsideAndOutlineOnTheEdge)
{
    struct Case {
        const char* name;
        int kind;
        uint32_t corner;
    } cases[] = {
        { "ellipse leaves the corners", 1, kWhite },
        { "rectangle fills them", 2, kRed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        auto drawer = MakeShapeDrawer(*FindFigureKind(c.kind), nullptr, RedFillBlueLine());
        canvas.Paint([&](Gdiplus::Graphics* g) { drawer->Draw(g, { 10, 10, 90, 70 }, -1, -1, false); });
        EXPECT_EQ(canvas.At(50, 40), kRed);
        // Pixel (13, 13) tells the two figures apart. The ellipse has its centre at (50, 40) and
        // radii 40 and 30, so (37/40)² + (27/30)² is about 1.67, which is outside; the rectangle
        // covers the same pixel.
        EXPECT_EQ(canvas.At(13, 13), c.corner);
        EXPECT_EQ(canvas.At(5, 5), kWhite);
        EXPECT_EQ(canvas.At(95, 40), kWhite);
        // An empty rectangle draws nothing.
        Canvas empty;
        empty.Paint([&](Gdiplus::Graphics* g) { drawer->Draw(g, { 10, 10, 10, 70 }, -1, -1, false); });
        EXPECT_EQ(empty.At(10, 40), kWhite);
    }
}

TEST(ShapeDrawerTest, FillAndOutlineSettings)
{
    struct Case {
        const char* name;
        bool fill;
        bool line;
        float width;
        int transparency;
        uint32_t centre;
        uint32_t edge;
    } cases[] = {
        // Pixel row 10 lies half inside the fill (pixel centres on whole coordinates), wholly
        // under a 3-pixel outline.
        { "fill and outline", true, true, 3, 0, kRed, kBlue },
        { "outline off", true, false, 3, 0, kRed, 0xFFFF7F7F },
        { "outline width 0", true, true, 0, 0, kRed, 0xFFFF7F7F },
        { "fill off", false, true, 3, 0, kWhite, kBlue },
        // Half transparent: the white photo shows through the fill, the outline stays opaque.
        { "transparent", true, true, 3, 50, 0xFFFF7F7F, kBlue },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Properties and drawer are made anew for each row, so a setting from one row cannot leak
        // into the next.
        auto shape = RedFillBlueLine();
        CRectangle drawer(nullptr, shape);
        drawer.SetFillEnabled(c.fill);
        drawer.SetLineEnabled(c.line);
        drawer.SetLineWidth(c.width);
        drawer.SetTransparency(c.transparency);
        Canvas canvas;
        canvas.Paint([&](Gdiplus::Graphics* g) { drawer.Draw(g, { 10, 10, 90, 70 }, -1, -1, false); });
        const uint32_t centre = canvas.At(50, 40);
        // Alpha and red must match exactly, as both red and white have 255 in them. Green and blue
        // come out of the blend, where rounding may shift them, so they get a tolerance of 2.
        EXPECT_EQ(centre >> 16, c.centre >> 16);
        EXPECT_NEAR(int(centre >> 8 & 0xFF), int(c.centre >> 8 & 0xFF), 2);
        EXPECT_NEAR(int(centre & 0xFF), int(c.centre & 0xFF), 2);
        // Without an outline this row shows the half-covered fill: red over white at one half
        // leaves green and blue at 0x7F.
        EXPECT_EQ(canvas.At(50, 10), c.edge);
        // Two rows below the edge the 3-pixel outline has ended, as it reaches only 1.5 pixels
        // inwards. The pixel must therefore show the plain fill; in the transparent row it is
        // compared with the centre, whose blend is not an exact constant.
        EXPECT_EQ(canvas.At(50, 12), c.centre == kWhite ? kWhite : c.centre == kRed ? kRed : canvas.At(50, 40));
    }
}

TEST(ShapeDrawerTest, RoundedRectangleRadiusFollowsItsOption)
{
    CRoundRectangle drawer(nullptr, RedFillBlueLine());
    const RECT r { 10, 10, 110, 70 };
    OptionPtr option = drawer.CreateOption(0, r);
    ASSERT_TRUE(option);
    // The radius is this shape's single option, so index 1 yields null.
    EXPECT_EQ(drawer.CreateOption(1, r), nullptr);
    // Guide: half the short side (30 pixels) from the top-left corner; 33 % of it.
    EXPECT_EQ(option->GetLength(), 30);
    // The rectangle is 100 by 60, so the guide is 60 / 2 = 30 long; 33 % of that is 9.9, and the
    // value is cut to 9, not rounded.
    EXPECT_EQ(option->GetValue(), 9);
    struct Case {
        const char* name;
        int radius;
        uint32_t corner;
    } cases[] = {
        { "radius 0 is a plain rectangle", 0, kRed },
        { "full radius rounds the short sides", 30, kWhite },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        canvas.Paint([&](Gdiplus::Graphics* g) { drawer.Draw(g, r, c.radius, -1, false); });
        // With radius 30 the corner arc is centred on (40, 40). Pixel (13, 13) is about 38 away
        // from it, beyond the arc, and stays white.
        EXPECT_EQ(canvas.At(13, 13), c.corner);
        EXPECT_EQ(canvas.At(60, 40), kRed);
    }
}

TEST(ShapeDrawerTest, TrianglesAndTheirApex)
{
    CTriangle isosceles(nullptr, RedFillBlueLine(), false);
    CTriangle right(nullptr, RedFillBlueLine(), true);
    const RECT r { 0, 0, 100, 80 };
    OptionPtr apex = isosceles.CreateOption(0, r);
    ASSERT_TRUE(apex);
    // The apex starts at the middle of the 100-pixel width, which puts the tip at x = 50 in the
    // path below.
    EXPECT_EQ(apex->GetValue(), 50);
    EXPECT_EQ(right.CreateOption(0, r), nullptr);
    isosceles.BuildPath(r, apex->GetValue());
    EXPECT_EQ(Points(isosceles.GetPath()), (PointList { { 0, 80 }, { 100, 80 }, { 50, 0 }, { 0, 80 } }));
    // The right triangle ignores the apex: its right angle is at the bottom-left.
    right.BuildPath(r, 50);
    EXPECT_EQ(Points(right.GetPath()), (PointList { { 0, 80 }, { 100, 80 }, { 0, 0 }, { 0, 80 } }));
    Canvas canvas;
    canvas.Paint([&](Gdiplus::Graphics* g) { right.Draw(g, { 10, 10, 110, 90 }, 50, -1, false); });
    // The slanted side runs from (10, 10) to (110, 90). At x = 15 it is at y = 14, so y = 80 lies
    // below it and inside; at x = 100 it is at y = 82, so y = 20 lies outside.
    EXPECT_EQ(canvas.At(15, 80), kRed);
    EXPECT_EQ(canvas.At(100, 20), kWhite);
}

TEST(ShapeDrawerTest, ArrowOutlinesByDirection)
{
    const RECT r { 0, 0, 100, 60 };
    struct Case {
        const char* name;
        int kind;
        PointList points;
        RECT guide0;
        RECT guide1;
    } cases[] = {
        { "right", 6, { { 0, 15 }, { 0, 45 }, { 50, 45 }, { 50, 60 }, { 100, 30 }, { 50, 0 }, { 50, 15 }, { 0, 15 } },
            { 0, 0, 100, 0 }, { 0, 0, 0, 30 } },
        { "left", 7, { { 0, 30 }, { 50, 60 }, { 50, 45 }, { 100, 45 }, { 100, 15 }, { 50, 15 }, { 50, 0 }, { 0, 30 } },
            { 0, 0, 100, 0 }, { 100, 0, 100, 30 } },
        { "up", 8, { { 0, 15 }, { 50, 15 }, { 50, 60 }, { 50, 60 }, { 50, 15 }, { 100, 15 }, { 50, 0 }, { 0, 15 } },
            { 0, 60, 50, 60 }, { 0, 0, 0, 60 } },
        { "down", 9, { { 0, 15 }, { 50, 60 }, { 100, 15 }, { 50, 15 }, { 50, 0 }, { 50, 0 }, { 50, 15 }, { 0, 15 } },
            { 0, 0, 50, 0 }, { 0, 0, 0, 60 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawer = std::dynamic_pointer_cast<CArrow>(MakeShapeDrawer(*FindFigureKind(c.kind), nullptr, RedFillBlueLine()));
        ASSERT_TRUE(drawer);
        // The two values swap roles with the direction. For left and right, 50 is the length of
        // the head and 15 the inset of the shaft; for up and down, 50 is the inset and 15 the
        // length of the head.
        drawer->BuildPath(r, 50, 15);
        // An inset of 50 on both sides of a 100-pixel width leaves the up and down shafts no
        // width, so neighbouring points coincide. Points drops such repeats, and the expected list
        // has to be reduced in the same way.
        PointList expected;
        for (const auto& p : c.points)
            if (expected.empty() || expected.back() != p)
                expected.push_back(p);
        EXPECT_EQ(Points(drawer->GetPath()), expected);
        OptionPtr o0 = drawer->CreateOption(0, r);
        OptionPtr o1 = drawer->CreateOption(1, r);
        ASSERT_TRUE(o0 && o1);
        const bool horizontal0 = c.guide0.right > c.guide0.left;
        EXPECT_EQ(o0->IsHorizontal(), horizontal0);
        EXPECT_EQ(o0->GetLength(), horizontal0 ? c.guide0.right - c.guide0.left : c.guide0.bottom - c.guide0.top);
        // The handle is a 7-pixel square around its position on the guide, so its left edge plus 3
        // gives the position itself.
        EXPECT_EQ(o0->GetHandleRect().left + 3, horizontal0 ? c.guide0.left + o0->GetValue() : c.guide0.left);
        EXPECT_EQ(o1->GetLength(), c.guide1.bottom - c.guide1.top);
        EXPECT_EQ(o1->GetHandleRect().left + 3, c.guide1.left);
    }
}

TEST(ShapeDrawerTest, StarsAndPolygons)
{
    const RECT r { 0, 0, 100, 100 };
    // The four-point polygon is a rhombus through the middles of the sides.
    auto polygon = std::dynamic_pointer_cast<CStar>(MakeShapeDrawer(*FindFigureKind(13), nullptr, RedFillBlueLine()));
    ASSERT_TRUE(polygon);
    // A polygon has no inner depth to adjust, so the option that the star below offers is null
    // here.
    EXPECT_EQ(polygon->CreateOption(1, r), nullptr);
    polygon->BuildPath(r, 0);
    EXPECT_EQ(Points(polygon->GetPath()), (PointList { { 50, 0 }, { 100, 50 }, { 50, 100 }, { 0, 50 }, { 50, 0 } }));
    Canvas canvas;
    canvas.Paint([&](Gdiplus::Graphics* g) { polygon->Draw(g, { 10, 0, 110, 100 }, -1, -1, false); });
    EXPECT_EQ(canvas.At(60, 50), kRed);
    EXPECT_EQ(canvas.At(14, 4), kWhite);
    EXPECT_EQ(canvas.At(105, 95), kWhite);

    // Kind 11: five points, inner depth 68 % of its guide; the first tip at the top centre.
    auto star = std::dynamic_pointer_cast<CStar>(MakeShapeDrawer(*FindFigureKind(11), nullptr, RedFillBlueLine()));
    OptionPtr depth = star->CreateOption(1, r);
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->GetLength(), 42);
    // 68 % of 42 is 28.56, cut to 28.
    EXPECT_EQ(depth->GetValue(), 28);
    star->BuildPath(r, depth->GetValue());
    const PointList points = Points(star->GetPath());
    EXPECT_EQ(points.front(), (std::pair<int, int> { 50, 0 }));
    // Five tips, five inner corners and the closing point make 11.
    EXPECT_EQ(points.size(), 11u);
    EXPECT_EQ(points.back(), (std::pair<int, int> { 50, 0 }));
    Canvas starCanvas;
    starCanvas.Paint([&](Gdiplus::Graphics* g) { star->Draw(g, r, -1, depth->GetValue(), false); });
    EXPECT_EQ(starCanvas.At(50, 10), kRed);
    EXPECT_EQ(starCanvas.At(50, 50), kRed);
    EXPECT_EQ(starCanvas.At(5, 5), kWhite);
    EXPECT_EQ(starCanvas.At(50, 95), kWhite);
}

TEST(ShapeDrawerTest, AStarTooTallForItsGuideKeepsAZeroLengthOption)
{
    CStar star(nullptr, RedFillBlueLine(), 5, 68, true);
    // Sixteen times taller than wide: the guide has no length.
    OptionPtr depth = star.CreateOption(1, { 0, 0, 2, 32 });
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->GetLength(), 0);
    // The handle can still be grabbed on a guide of length 0, but no position on it can be turned
    // into a percentage. The drag must run through without dividing by the length and leave the 68
    // % as it was.
    ASSERT_TRUE(depth->OnLButtonDown({ 1, 15 }));
    depth->OnMouseMove({ 1, 20 });
    depth->OnLButtonUp({ 1, 20 });
    EXPECT_EQ(depth->GetPercent(), 68.0f);
    CStar none(nullptr, RedFillBlueLine(), 0, 40, true);
    // A star of zero points must give an empty path rather than a degenerate figure.
    none.BuildPath({ 0, 0, 10, 10 }, 0);
    EXPECT_EQ(none.GetPath().GetPointCount(), 0);
}

TEST(OptionDataTest, DraggingAlongTheGuide)
{
    OptionData option({ 10, 20, 110, 20 }, 50);
    EXPECT_EQ(option.GetValue(), 50);
    // Half of a 100-pixel guide that starts at x = 10 is x = 60, and the handle reaches 3 pixels
    // to each side. Right and bottom are exclusive, so x = 57 to 63 can be grabbed and 56 cannot.
    EXPECT_EQ(RectText(option.GetHandleRect()), "57,17,64,24");
    EXPECT_FALSE(option.OnLButtonDown({ 56, 20 }));
    ASSERT_TRUE(option.OnLButtonDown({ 63, 23 }));
    // Only the coordinate along the guide counts: 40 - 10 = 30, whatever y is. The offset of the
    // grab point from the handle's centre, 3 pixels here, is not carried along.
    option.OnMouseMove({ 40, 90 });
    EXPECT_EQ(option.GetValue(), 30);
    // The release sets the value too, and a point beyond the end is clamped to the guide's length.
    option.OnLButtonUp({ 500, 0 });
    EXPECT_EQ(option.GetValue(), 100);
    EXPECT_EQ(option.GetPercent(), 100.0f);
    // After the release the drag is over, so this move must change nothing.
    option.OnMouseMove({ 10, 20 });
    EXPECT_EQ(option.GetValue(), 100);
    // Re-aimed at a longer guide, it keeps its percentage.
    option.SetGuide({ 0, 0, 0, 40 });
    EXPECT_FALSE(option.IsHorizontal());
    EXPECT_EQ(option.GetValue(), 40);
    ASSERT_TRUE(option.OnLButtonDown({ 0, 40 }));
    option.OnLButtonUp({ 3, 13 });
    EXPECT_EQ(option.GetValue(), 13);
    // 13 of 40 is 32.5 %, kept as a whole 32. The value nevertheless stays at the dragged 13,
    // although 32 % of 40 cut to whole pixels would be 12.
    EXPECT_EQ(option.GetPercent(), 32.0f);
}

TEST(SpeechBubbleTest, TheTailLeavesFromTheNearestEdgeHalf)
{
    const RECT r { 0, 0, 100, 60 };
    struct Case {
        POINT tail;
        int side;
    } cases[] = {
        { { 50, 30 }, IDrawSpeechBubble::kNoTail },
        { { 20, -40 }, 0 },
        { { 80, -40 }, 1 },
        { { 160, 20 }, 4 },
        { { 160, 40 }, 5 },
        { { 80, 100 }, 7 },
        { { 20, 100 }, 6 },
        { { -60, 40 }, 3 },
        { { -60, 20 }, 2 },
        // On the diagonal through the top-left corner: the first matching row decides.
        { { -50, -30 }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tail.x) + "," + std::to_string(c.tail.y));
        EXPECT_EQ(IDrawSpeechBubble::ClassifyTail(r, c.tail), c.side);
    }
}

TEST(SpeechBubbleTest, RectangleBubbleOutlineWithItsTail)
{
    CRectangleSpeechBubble bubble(nullptr, RedFillBlueLine());
    const RECT r { 10, 10, 110, 60 };
    POINT tail { 30, 95 };
    Canvas canvas;
    canvas.Paint([&](Gdiplus::Graphics* g) { bubble.Draw(g, &r, &tail, false); });
    // Side 6: the base sits between 20 and 40 % of the bottom edge.
    EXPECT_EQ(Points(bubble.GetPath()),
        (PointList { { 110, 10 }, { 10, 10 }, { 10, 60 }, { 30, 60 }, { 30, 95 }, { 50, 60 }, { 110, 60 },
            { 110, 10 } }));
    // At y = 70 the tail spans x = 30 to about 44, so 35 is inside it and 80 is plain background
    // below the bubble.
    EXPECT_EQ(canvas.At(35, 70), kRed);
    EXPECT_EQ(canvas.At(80, 70), kWhite);
    // A tail point inside: no tail.
    tail = { 50, 30 };
    // With a null Graphics nothing is painted, but the path is still rebuilt, which is all this
    // check needs.
    bubble.Draw(nullptr, &r, &tail, false);
    EXPECT_EQ(Points(bubble.GetPath()), (PointList { { 110, 10 }, { 10, 10 }, { 10, 60 }, { 110, 60 }, { 110, 10 } }));
}

TEST(SpeechBubbleTest, RoundedAndEllipseBubbles)
{
    const RECT r { 10, 10, 110, 70 };
    POINT tail { 100, 95 };
    CRoungRectAngleSpeechBubble rounded(nullptr, RedFillBlueLine());
    Canvas canvas;
    canvas.Paint([&](Gdiplus::Graphics* g) { rounded.Draw(g, &r, &tail, false); });
    EXPECT_EQ(canvas.At(11, 11), kWhite);
    EXPECT_EQ(canvas.At(60, 40), kRed);
    // The tail narrows towards (100, 95). At y = 85 it covers x = 93 but no longer x = 99.
    EXPECT_EQ(canvas.At(93, 85), kRed);
    EXPECT_EQ(canvas.At(99, 85), kWhite);

    CElipseSpeechBubble ellipse(nullptr, RedFillBlueLine());
    Canvas outside;
    outside.Paint([&](Gdiplus::Graphics* g) { ellipse.Draw(g, &r, &tail, false); });
    EXPECT_EQ(outside.At(60, 40), kRed);
    EXPECT_EQ(outside.At(12, 12), kWhite);
    EXPECT_EQ(outside.At(93, 85), kRed);
    // Inside: a closed ellipse with a spike to the point.
    POINT inside { 60, 40 };
    ellipse.Draw(nullptr, &r, &inside, false);
    // The spike is added after the ellipse, so the path's last point is the tail point. The
    // rectangle bubble, by contrast, drops a tail that lies inside.
    Gdiplus::PointF last {};
    ellipse.GetPath().GetLastPoint(&last);
    EXPECT_FLOAT_EQ(last.X, 60.0f);
    EXPECT_FLOAT_EQ(last.Y, 40.0f);
}

} // namespace
} // namespace editor::tools::test
