#include "core/layers/ViewLayerGeometry.h"

#include <gtest/gtest.h>

using namespace viewer;

namespace {

TEST(ViewLayerGeometry, ScrollingStaysInRange)
{
    const ScrollAxis axis { 0, 1000, 400, 300 };
    EXPECT_EQ(ScrollPosition(axis, 100, 400), 400);
    EXPECT_EQ(ScrollPosition(axis, 400, 400), 600);
    EXPECT_EQ(ScrollPosition(axis, -500, 400), 0);
}

TEST(ViewLayerGeometry, PanningNeverUncoversTheBackground)
{
    const RECT photo { -100, 0, 900, 300 }; // 1000 wide, 300 high in a 400 × 400 view
    RECT r = PanPhotoRect(photo, 50, 50, 400, 400);
    EXPECT_EQ(r.left, -150);
    EXPECT_EQ(r.right, 850);
    EXPECT_EQ(r.top, 0); // not taller than the view: untouched
    r = PanPhotoRect(photo, -500, 0, 400, 400);
    EXPECT_EQ(r.left, 0);
    r = PanPhotoRect(photo, 5000, 0, 400, 400);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.left, -600);
}

TEST(ViewLayerGeometry, ScrollToClampsToThePhoto)
{
    EXPECT_EQ(ScrollToEdge(-1, 1000, 400, -7), -7);
    EXPECT_EQ(ScrollToEdge(300, 1000, 400, 0), -300);
    EXPECT_EQ(ScrollToEdge(900, 1000, 400, 0), -600);
    EXPECT_EQ(ScrollToEdge(50, 300, 400, 0), 0); // a negative upper bound counts as 0
}

TEST(ViewLayerGeometry, RangeUpdates)
{
    // The base layer keeps the centre in proportion: centre 500 of 1000 becomes 1000 of 2000.
    const ScrollAxis before { 0, 1000, 400, 300 };
    ScrollAxis after = ProportionalAxis(before, 2000, 400);
    EXPECT_EQ(after.pos, 800);
    EXPECT_EQ(after.max, 2000);
    EXPECT_EQ(after.page, 400u);
    after = ProportionalAxis(before, 300, 400);
    EXPECT_EQ(after.pos, 0);
    EXPECT_EQ(after.page, 300u);
    // The image layer takes the photo's edge unless it keeps the position.
    after = ImageLayerAxis(before, 2000, 400, false, -250);
    EXPECT_EQ(after.pos, 250);
    after = ImageLayerAxis(before, 2000, 400, true, -250);
    EXPECT_EQ(after.pos, 300);
    after = ImageLayerAxis(ScrollAxis {}, 2000, 400, false, -250);
    EXPECT_EQ(after.pos, 0);
    EXPECT_EQ(ToolForPhoto(500, 300, 400, 400, false), 3);
    EXPECT_EQ(ToolForPhoto(400, 400, 400, 400, true), 2);
    EXPECT_EQ(ToolForPhoto(400, 400, 400, 400, false), 1);
}

// A kept view after a range update: held only when asked and neither maximum changed; else the
// middle of the photo (integer halves of maximum and page) or its top left.
TEST(ViewLayerGeometry, KeptFocusHoldsCentresOrGoesToTheTopLeft)
{
    struct Case {
        const char* name;
        int previousMaxH, previousMaxV;
        bool hold, centre;
        int posH, posV;
    };
    // 2001 × 1001 photo in a 400 × 301 view, looking at (700, 250).
    const Case cases[] = {
        { "held", 2001, 1001, true, false, 700, 250 },
        { "held though centring", 2001, 1001, true, true, 700, 250 },
        { "width changed", 2000, 1001, true, false, 0, 0 },
        { "height changed", 2001, 1000, true, false, 0, 0 },
        { "height changed, centred", 2001, 1000, true, true, 800, 350 },
        { "not held", 2001, 1001, false, false, 0, 0 },
        { "not held, centred", 2001, 1001, false, true, 800, 350 },
        { "first photo, centred", 0, 0, true, true, 800, 350 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollAxis horz { 0, 2001, 400, 700 };
        ScrollAxis vert { 0, 1001, 301, 250 };
        KeepFocus(horz, vert, c.previousMaxH, c.previousMaxV, c.hold, c.centre);
        EXPECT_EQ(horz.pos, c.posH);
        EXPECT_EQ(vert.pos, c.posV);
        EXPECT_EQ(horz.max, 2001);
        EXPECT_EQ(vert.page, 301u);
    }
}

} // namespace
