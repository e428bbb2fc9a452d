/*
 * Checks rectangle arithmetic, path and drawing formulas, monitor queries and window placement
 * against values worked out by hand. The plain helpers run on literal rectangles, many of them in
 * tables whose names identify a failing row. The Monitors fixture installs a fixed pair of screens
 * before each of its tests and resets them afterwards, so the expected coordinates do not depend
 * on the real display. The RECT operators at the top serve the comparisons and failure messages
 * throughout.
 */
#include "common/windows/WindowGeometry.h"

#include "usertest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace common;

// Found by argument lookup: RECT lives in the global namespace.
inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lets a failed comparison print the four edges. The clipping test also streams its input
// rectangle through this.
inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

TEST(RectHelpers, Arithmetic)
{
    struct Case {
        const char* name;
        RECT got;
        RECT expected;
    };
    // Odd sizes pin the rounding. For "centre size" the box's centre is x = 60, and 60 - 21 / 2
    // with the half cut to 10 gives 50, whereas halving the leftover 79 would give 49. "fit tall"
    // scales 30 x 90 to 33 x 100 and starts at 50 - 16 = 34. "fit keeps one pixel" would scale to
    // a height of 0.01, which is held at 1.
    const Case cases[] = {
        { "centre rect", CenterRectInRect({ 0, 0, 101, 51 }, { 0, 0, 11, 5 }), { 45, 23, 56, 28 } },
        { "centre rect negative", CenterRectInRect({ -100, -50, 0, 0 }, { 0, 0, 20, 10 }), { -60, -30, -40, -20 } },
        { "centre size", CenterSizeInRect({ 10, 10, 110, 60 }, 21, 11), { 50, 30, 71, 41 } },
        { "centre horizontally", CenterRectHorizontally(200, { 0, 5, 50, 9 }), { 75, 5, 125, 9 } },
        { "fit enlarges", FitSizeIntoRect(100, 50, { 0, 0, 400, 400 }), { 0, 100, 400, 300 } },
        { "fit tall", FitSizeIntoRect(30, 90, { 0, 0, 100, 100 }), { 34, 0, 67, 100 } },
        { "fit keeps one pixel", FitSizeIntoRect(10000, 1, { 0, 0, 100, 100 }), { 0, 50, 100, 51 } },
        { "aspect wide box", ComputeCenteredAspectRect(200, 100, { 0, 0, 50, 50 }), { 50, 0, 150, 100 } },
        { "aspect tall box", ComputeCenteredAspectRect(100, 200, { 0, 0, 100, 50 }), { 0, 75, 100, 125 } },
        { "points", RectFromPoints({ 5, -2 }, { -3, 7 }), { -3, -2, 5, 7 } },
        { "frame", ScaledFrameInnerRect(540, { 0, 0, 540, 400 }), { 72, 94, 468, 324 } },
    };
    for (auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

// The result always lies inside the box, touching it on the limiting side; the cases sit on
// and beside the point where the box's and the picture's shapes are equal.
TEST(RectHelpers, CenteredAspectRectStaysInsideTheBox)
{
    struct Case {
        const char* name;
        int boxWidth, boxHeight;
        RECT rect;
        RECT expected;
    };
    // Only the size of the picture counts, not its position, as the row starting at (10, 10)
    // shows. A 49 x 100 picture in a 100 x 200 box becomes 98 x 200 with one free column on each
    // side. At 51 x 100 the width limits instead: the height is 100 * 100 / 51 = 196, leaving two
    // rows above and below. An empty box or picture gives an all-zero rectangle.
    const Case cases[] = {
        { "narrow box, same shape", 100, 200, { 0, 0, 50, 100 }, { 0, 0, 100, 200 } },
        { "narrow box, portrait a pixel narrower", 100, 200, { 0, 0, 49, 100 }, { 1, 0, 99, 200 } },
        { "narrow box, a pixel wider", 100, 200, { 0, 0, 51, 100 }, { 0, 2, 100, 198 } },
        { "narrow box, very tall picture", 100, 200, { 10, 10, 20, 1010 }, { 49, 0, 51, 200 } },
        { "square box, portrait", 100, 100, { 0, 0, 50, 100 }, { 25, 0, 75, 100 } },
        { "square box, landscape", 100, 100, { 0, 0, 100, 50 }, { 0, 25, 100, 75 } },
        { "wide box, same shape", 200, 100, { 0, 0, 200, 100 }, { 0, 0, 200, 100 } },
        { "wide box, a pixel wider", 200, 100, { 0, 0, 201, 100 }, { 0, 0, 200, 99 } },
        { "wide box, a pixel narrower", 200, 100, { 0, 0, 199, 100 }, { 0, 0, 199, 100 } },
        { "empty box", 0, 100, { 0, 0, 10, 10 }, { 0, 0, 0, 0 } },
        { "empty picture", 100, 100, { 5, 5, 5, 50 }, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        const RECT got = ComputeCenteredAspectRect(c.boxWidth, c.boxHeight, c.rect);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_TRUE(got.left >= 0 && got.top >= 0 && got.right <= c.boxWidth && got.bottom <= c.boxHeight) << c.name;
    }
}

TEST(RectHelpers, MulDivFitting)
{
    RECT out {};
    SIZE big { 400, 200 };
    RECT box { 10, 10, 110, 110 };
    // 400 x 200 shrinks to 100 x 50 around the box's centre (60, 60), so top and bottom are 60 -
    // 25 and 60 + 25.
    FitSizeInRectMulDiv(&big, &box, &out);
    EXPECT_EQ(out, (RECT { 10, 35, 110, 85 }));
    SIZE tall { 100, 400 };
    FitSizeInRectMulDiv(&tall, &box, &out);
    // The scaled width is 25, yet the expected span is 26: that is what half the width, 12.5,
    // gives when rounded up to 13 on both sides of 60.
    EXPECT_EQ(out, (RECT { 47, 10, 73, 110 }));
    // Unlike FitSizeIntoRect, this helper does not enlarge: a picture smaller than the box keeps
    // its 20 x 10.
    SIZE small { 20, 10 };
    FitSizeInRectMulDiv(&small, &box, &out);
    EXPECT_EQ(out, (RECT { 40, 45, 60, 55 })) << "from the origin, not the rectangle's corner";
    RECT untouched { 1, 2, 3, 4 };
    // A null size must leave the output rectangle as it was.
    FitSizeInRectMulDiv(nullptr, &box, &untouched);
    EXPECT_EQ(untouched, (RECT { 1, 2, 3, 4 }));
}

TEST(RectHelpers, OverlapAndIntersection)
{
    EXPECT_FALSE(RectsOverlap({ 0, 0, 10, 10 }, { 10, 0, 20, 10 })) << "shared edge";
    EXPECT_TRUE(RectsOverlap({ 0, 0, 10, 10 }, { 9, 9, 20, 20 }));
    RECT out {};
    // The overlap takes the larger left and top and the smaller right and bottom: max(0, 5),
    // max(0, -5), min(10, 20), min(10, 7).
    EXPECT_TRUE(RectIntersect(&out, { 0, 0, 10, 10 }, { 5, -5, 20, 7 }));
    EXPECT_EQ(out, (RECT { 5, 0, 10, 7 }));
    EXPECT_FALSE(RectIntersect(&out, { 0, 0, 10, 10 }, { 10, 0, 20, 10 }));
}

TEST(RectHelpers, DirectChild)
{
    // A direct child has exactly one more path part than the folder, so neither a deeper file nor
    // the folder itself counts. The root is a case of its own because it already ends in the
    // separator.
    EXPECT_TRUE(IsDirectChild(u"/home/u/Pictures", u"/home/u/Pictures/a.jpg"));
    EXPECT_FALSE(IsDirectChild(u"/home/u/Pictures", u"/home/u/Pictures/x/a.jpg"));
    EXPECT_FALSE(IsDirectChild(u"/home/u/Pictures", u"/home/u/Pictures"));
    EXPECT_FALSE(IsDirectChild(u"/home/u/pictures", u"/home/u/Pictures/a.jpg")) << "case counts";
    EXPECT_TRUE(IsDirectChild(u"/", u"/etc"));
    EXPECT_TRUE(IsDirectChild(u"C:\\a", u"C:\\a\\b.jpg"));
}

TEST(DrawingGeometry, Formulas)
{
    // Angles are in degrees and can be negative: swapping the two points of this case gives -90,
    // not 270.
    EXPECT_FLOAT_EQ(AngleBetweenPoints(10, 0, 0, 0), 90.0f);
    EXPECT_FLOAT_EQ(AngleBetweenPoints(0, 0, 0, 10), 180.0f);
    EXPECT_FLOAT_EQ(AngleBetweenPoints(0, 0, 10, 0), -90.0f);
    float slope = 0, intercept = 0;
    // A vertical line has no slope, so the call reports failure.
    EXPECT_FALSE(LineThroughPoints({ 3, 1 }, { 3, 9 }, &slope, &intercept));
    EXPECT_TRUE(LineThroughPoints({ 0, 1 }, { 2, 5 }, &slope, &intercept));
    EXPECT_FLOAT_EQ(slope, 2.0f);
    EXPECT_FLOAT_EQ(intercept, 1.0f);
    double r1 = 9, r2 = 9;
    // The discriminant is 9 - 8 = 1 and the roots are (3 + 1) / 2 and (3 - 1) / 2, the larger one
    // first.
    EXPECT_EQ(SolveQuadratic(1, -3, 2, &r1, &r2), 2);
    EXPECT_DOUBLE_EQ(r1, 2);
    EXPECT_DOUBLE_EQ(r2, 1);
    EXPECT_EQ(SolveQuadratic(1, 2, 1, &r1, &r2), 1);
    EXPECT_DOUBLE_EQ(r1, -1);
    // Without real roots both outputs are set to zero. r1 held -1 from the call before, so the
    // check would notice a value left behind.
    EXPECT_EQ(SolveQuadratic(1, 0, 1, &r1, &r2), 0);
    EXPECT_EQ(r1, 0);
    EXPECT_EQ(r2, 0);
}

// The primary screen's work area is 40 rows shorter than the screen, which tells the two
// rectangles apart in the tests. The second screen starts at y = 56, leaving a strip above it that
// belongs to the virtual desktop but to no screen.
class Monitors : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A second screen left of the primary one.
        user::test::SetMonitors({
            { { 0, 0, 1920, 1080 }, { 0, 0, 1920, 1040 }, true, u"\\\\.\\DISPLAY1" },
            { { -1280, 56, 0, 1080 }, { -1280, 56, 0, 1080 }, false, u"\\\\.\\DISPLAY2" },
        });
    }
    void TearDown() override { user::test::ResetMonitors(); }
};

TEST_F(Monitors, ListAndQueries)
{
    EXPECT_EQ(GetMonitorCount(), 2);
    RECT desk = GetVirtualDesktopRect();
    EXPECT_EQ(desk, (RECT { -1280, 0, 1920, 1080 }));
    CDisplayMonitorList list;
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_THROW(list.GetMonitor(2), std::out_of_range);
    CDisplayMonitor primary = GetPrimaryMonitor();
    EXPECT_TRUE(primary.IsPrimary());
    EXPECT_TRUE(primary.IsValid());
    EXPECT_EQ(primary.GetName(), u"\\\\.\\DISPLAY1");
    EXPECT_EQ(primary.GetWorkAreaRect(), (RECT { 0, 0, 1920, 1040 }));
    // The point lies on neither screen, so the nearest one is chosen.
    CDisplayMonitor left = GetNearestMonitor(POINT { -5000, 500 });
    EXPECT_EQ(left.GetMonitorRect(), (RECT { -1280, 56, 0, 1080 }));
    EXPECT_FALSE(left.IsPrimary());
    // The right edge is exclusive: x = -1 is the last column of the left screen, and x = 0 already
    // belongs to the primary one.
    EXPECT_TRUE(left.ContainsPoint(-1, 56));
    EXPECT_FALSE(left.ContainsPoint(0, 56));
    EXPECT_FALSE(CDisplayMonitor().IsValid());
    EXPECT_FALSE(CDisplayMonitor().IntersectsRect({ 0, 0, 10, 10 }));

    EXPECT_TRUE(IsOnScreen(POINT { -10, 100 }));
    EXPECT_FALSE(IsOnScreen(POINT { -10, 10 })) << "above the left screen";
    RECT off { 3000, 3000, 3100, 3050 };
    // FALSE means that the rectangle was on no screen and had to be moved. It lands in the middle
    // of the whole primary screen, not of its work area: (1920 - 100) / 2 = 910 and (1080 - 50) /
    // 2 = 515. The second call finds it visible.
    EXPECT_FALSE(MakeRectVisible(off));
    EXPECT_EQ(off, (RECT { 910, 515, 1010, 565 }));
    EXPECT_TRUE(MakeRectVisible(off));
}

TEST_F(Monitors, DisplayContextOfAMonitor)
{
    CDisplayMonitor left = GetNearestMonitor(POINT { -5000, 500 });
    const GdiDC dc = left.CreateDC();
    HDC hdc = dc.Get();
    ASSERT_NE(hdc, nullptr);
    POINT origin {};
    SIZE extent {};
    GetViewportOrgEx(hdc, &origin);
    GetViewportExtEx(hdc, &extent);
    // The viewport origin is the negated corner of the screen, so desktop point (-1280, 56) maps
    // to (0, 0) in the DC.
    EXPECT_EQ(origin.x, 1280);
    EXPECT_EQ(origin.y, -56);
    EXPECT_EQ(extent.cx, 1280);
    EXPECT_EQ(extent.cy, 1024);
    EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASDISPLAY);

    EXPECT_EQ(left.GetBitsPerPixel(), 32);
    // A default-constructed monitor yields an empty DC and a depth of 0 instead of an error.
    EXPECT_EQ(CDisplayMonitor().CreateDC().Get(), nullptr);
    EXPECT_EQ(CDisplayMonitor().GetBitsPerPixel(), 0);
}

TEST_F(Monitors, ClippingAndCentring)
{
    CDisplayMonitor primary = GetPrimaryMonitor();
    struct Case {
        RECT in;
        BOOL work;
        RECT clipped;
    };
    // Clipping moves the rectangle and keeps its size. In the first row the right edge goes from
    // 2000 to 1920 and the bottom from 1080 to 1040, so left and top follow to 1820 and 990.
    // Against the full screen the bottom already fits and only x changes.
    const Case cases[] = {
        { { 1900, 1030, 2000, 1080 }, TRUE, { 1820, 990, 1920, 1040 } },
        { { 1900, 1030, 2000, 1080 }, FALSE, { 1820, 1030, 1920, 1080 } },
        { { -50, -50, 50, 50 }, TRUE, { 0, 0, 100, 100 } },
        { { 10, 10, 30, 30 }, TRUE, { 10, 10, 30, 30 } },
    };
    for (auto& c : cases)
        EXPECT_EQ(primary.ClipRectToMonitor(c.in, c.work), c.clipped) << c.in;
    EXPECT_EQ(primary.CenterRectToMonitor({ 0, 0, 100, 40 }, TRUE), (RECT { 910, 500, 1010, 540 }));
}

TEST_F(Monitors, WindowPlacement)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PlaceTest";
    RegisterClassExW(&wc);
    HWND w = CreateWindowExW(0, u"PlaceTest", u"", WS_POPUP, -1200, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // The window's position on the left screen selects that monitor. Its centre is (-640, 568),
    // and half of 400 x 300 is taken off to reach (-840, 418).
    CenterWindowOnMonitor(w);
    RECT r {};
    GetWindowRect(w, &r);
    EXPECT_EQ(r, (RECT { -840, 418, -440, 718 })) << "centred in the left screen's work area";

    HWND owner = CreateWindowExW(
        0, u"PlaceTest", u"", WS_POPUP | WS_VISIBLE, 1700, 900, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // For a popup window this index sets the owner, not a parent.
    SetWindowLongPtrW(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    CenterWindowOnOwner(nullptr, w);
    GetWindowRect(w, &r);
    // Centred on the owner's middle (1800, 950), the window would span 1600 to 2000 and 800 to
    // 1100. It is pushed back by 80 and 60 to end at 1920 and 1040.
    EXPECT_EQ(r, (RECT { 1520, 740, 1920, 1040 })) << "over the owner, kept in the work area";
    // The owned window goes first, because destroying an owner destroys its owned windows too and
    // would leave w stale.
    DestroyWindow(w);
    DestroyWindow(owner);
}

// A picture without a width or height is not scaled: the box comes back as it is, on the
// zero boundary of either side and below it; one pixel on each side is scaled.
TEST(RectHelpers, FitOfAnEmptySizeKeepsTheBox)
{
    const RECT box { 10, 20, 110, 70 };
    const struct {
        int width, height;
        RECT expected;
    } cases[] = {
        { 0, 10, box },
        { 10, 0, box },
        { 0, 0, box },
        { -1, 10, box },
        { 10, -1, box },
        { 1, 1, { 35, 20, 85, 70 } },
    };
    // The 1 x 1 case grows to 50 x 50, limited by the box's height, and is centred at x = 60 - 25
    // = 35.
    for (const auto& c : cases)
        EXPECT_EQ(FitSizeIntoRect(c.width, c.height, box), c.expected) << c.width << " x " << c.height;
}

} // namespace
