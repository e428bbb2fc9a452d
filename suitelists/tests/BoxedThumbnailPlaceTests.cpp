#include "suitelists/CThumbView.h"

#include <gtest/gtest.h>

#include <array>

using namespace suitelists;

namespace {

// A rectangle's sides in order, so a failure shows all four.
std::array<LONG, 4> Sides(const RECT& r)
{
    return { r.left, r.top, r.right, r.bottom };
}

// A 120 × 90 thumbnail in a 200 × 100 box: the rows sit on the edges where the photo stops
// keeping its own size and the thumbnail's middle fills the box instead.
TEST(BoxedThumbnailPlace, APhotoSmallerThanItsThumbnailBothWaysKeepsItsSizeElseTheMiddleFillsTheBox)
{
    struct Case {
        const char* name;
        SIZE source;
        RECT box;
        RECT target;
        RECT part;
        bool whole;
    };
    const RECT box { 0, 0, 200, 100 };
    const RECT moved { 10, 20, 210, 120 };
    // The thumbnail's middle with the box's 2:1 proportions.
    const RECT middle { 0, 15, 120, 75 };
    const Case cases[] = {
        { "a pixel smaller both ways", { 119, 89 }, box, { 40, 5, 159, 94 }, {}, true },
        { "a pixel smaller both ways, box moved", { 119, 89 }, moved, { 50, 25, 169, 114 }, {}, true },
        { "one pixel", { 1, 1 }, box, { 99, 49, 100, 50 }, {}, true },
        { "as wide", { 120, 89 }, box, box, middle, false },
        { "as high", { 119, 90 }, box, box, middle, false },
        { "the thumbnail's size", { 120, 90 }, box, box, middle, false },
        { "a pixel wider, lower", { 121, 50 }, box, box, middle, false },
        { "a pixel higher, narrower", { 50, 91 }, box, box, middle, false },
        { "larger, box moved", { 1200, 900 }, moved, moved, middle, false },
        { "width unknown", { -1, 30 }, box, box, middle, false },
        { "height unknown", { 30, -1 }, box, box, middle, false },
        { "size unknown", { -1, -1 }, box, box, middle, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BoxedThumbnailPlace place = PlaceThumbnailInBox({ 120, 90 }, c.source, c.box);
        EXPECT_EQ(place.whole, c.whole);
        EXPECT_EQ(Sides(place.target), Sides(c.target));
        EXPECT_EQ(Sides(place.part), Sides(c.part));
    }
}

// A thumbnail without pixels has no part to show.
TEST(BoxedThumbnailPlace, AnEmptyThumbnailHasNoPart)
{
    const RECT box { 0, 0, 200, 100 };
    for (const SIZE thumbnail : { SIZE { 0, 90 }, SIZE { 120, 0 } }) {
        const BoxedThumbnailPlace place = PlaceThumbnailInBox(thumbnail, { 1200, 900 }, box);
        EXPECT_FALSE(place.whole);
        EXPECT_EQ(Sides(place.part), Sides({}));
        EXPECT_EQ(Sides(place.target), Sides(box));
    }
}

} // namespace
