/*
 * Checks where a folder cell puts its photo: each row gives a thumbnail size, the source picture's
 * size and the expected rectangles, and one loop compares them with what PlaceFolderPhoto returns.
 */
#include "suitelists/CFolderThumbViews.h"

#include <gtest/gtest.h>

using namespace suitelists;

namespace {

// A photo window of 100 × 50 at the origin: the rows sit on the edges where the photo stops
// being fitted, kept at its own size or cut to its middle.
TEST(FolderPhotoPlace, EdgesOfFittingKeepingItsSizeAndCutting)
{
    struct Case {
        const char* name;
        SIZE thumbnail;
        SIZE source;
        // The target is in window pixels and the part in thumbnail pixels, so the two may differ
        // in scale.
        RECT target;
        RECT part;
        bool cropped;
    };
    const RECT window { 0, 0, 100, 50 };
    // The first row fills the width: 100 window pixels stand for 60 thumbnail pixels, so 50 rows
    // take 30 of the 120, from (120 - 30) / 2 = 45 to 75. For 101 × 50 the fitted height is 50 ×
    // 100 / 101, about 49.5, taken as 49 rows with the spare one above; for 100 × 51 the width is
    // 98, with one pixel free on either side.
    const Case cases[] = {
        { "tall and larger both ways: its middle rows", { 60, 120 }, { 600, 1200 }, { 0, 0, 100, 50 },
            { 0, 45, 60, 75 }, true },
        { "width unknown: fitted, even when tiny", { 20, 10 }, { -1, 5 }, { 0, 0, 100, 50 }, { 0, 0, 20, 10 }, false },
        { "height unknown: fitted, even when tiny", { 20, 10 }, { 5, -1 }, { 0, 0, 100, 50 }, { 0, 0, 20, 10 }, false },
        { "a pixel wider, as high: fitted", { 101, 50 }, { 101, 50 }, { 0, 1, 100, 50 }, { 0, 0, 101, 50 }, false },
        { "as wide, a pixel higher: fitted", { 100, 51 }, { 100, 51 }, { 1, 0, 99, 50 }, { 0, 0, 100, 51 }, false },
        { "as wide as the fitted thumbnail: fitted", { 40, 20 }, { 100, 20 }, { 0, 0, 100, 50 }, { 0, 0, 40, 20 },
            false },
        { "as high as the fitted thumbnail: fitted", { 40, 20 }, { 40, 50 }, { 0, 0, 100, 50 }, { 0, 0, 40, 20 },
            false },
        { "a pixel smaller both ways: its own size", { 40, 20 }, { 99, 49 }, { 0, 0, 99, 49 }, { 0, 0, 40, 20 },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FolderPhotoPlace place = PlaceFolderPhoto(c.thumbnail, c.source, window);
        EXPECT_EQ(place.cropped, c.cropped);
        EXPECT_TRUE(EqualRect(&place.target, &c.target)) << place.target.left << "," << place.target.top << ","
                                                         << place.target.right << "," << place.target.bottom;
        EXPECT_TRUE(EqualRect(&place.part, &c.part))
            << place.part.left << "," << place.part.top << "," << place.part.right << "," << place.part.bottom;
    }
}

} // namespace
