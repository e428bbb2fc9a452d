/*
 * Checks the strip's scrolling, thumb, paging and hit arithmetic on plain integers, without a
 * window. The shared numbers are mostly 100 photos at 44 pixels each plus 4, 4404 in total, seen
 * through a view of 440 with a track of 400. The furthest offset is therefore 3964, and scrolling,
 * paging and dragging must all stop there.
 */
#include "browse/navigator/NaviGeometry.h"

#include <gtest/gtest.h>

namespace viewer {

namespace {

TEST(NaviGeometry, CentringTable)
{
    struct Case {
        int p;
        int count;
        int view;
        int expected;
    };
    // For photo 95 the centring formula alone gives 90 × 44 = 3960, 4 short of the end, so the end
    // offset 3964 has to win. In the last case 11 photos take 488 pixels, more than the view, yet
    // the offset stays 0.
    const Case cases[] = {
        { 50, 100, 440, 1980 }, // visible 11, half 6: (50 - 6 + 1) × 44
        { 5, 100, 440, 0 }, // p < half
        { 6, 100, 440, 44 }, // the first one that moves
        { 94, 100, 440, (94 - 6 + 1) * 44 }, { 95, 100, 440, 100 * 44 + 4 - 440 }, // near the end: scrolled to the end
        { 2, 3, 800, 0 }, // everything fits
        { 10, 11, 440, 0 }, // visible 11 = count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(navi::ComputeScrollOffset(c.p, c.count, c.view, 0, false), c.expected);
    }
}

TEST(NaviGeometry, KeepPositionScrollsOnlyAsFarAsNeeded)
{
    EXPECT_EQ(navi::ComputeScrollOffset(3, 100, 440, 0, true), 0);
    EXPECT_EQ(navi::ComputeScrollOffset(9, 100, 440, 0, true), 9 * 44 + 48 - 440); // 4 pixels right
    EXPECT_EQ(navi::ComputeScrollOffset(8, 100, 440, 0, true), 0); // 400 = 440: fits
    EXPECT_EQ(navi::ComputeScrollOffset(2, 100, 440, 200, true), 88);
}

TEST(NaviGeometry, SliderHidesWhenEverythingFits)
{
    const navi::Thumb few = navi::LayoutThumb(3, 600, 560, 0);
    EXPECT_FALSE(few.sliderShown);
    const navi::Thumb many = navi::LayoutThumb(100, 440, 400, 0);
    EXPECT_TRUE(many.sliderShown);
    EXPECT_EQ(many.width, 400 / 11); // 4404 / 440 → 11 pages
    EXPECT_EQ(many.left, 0);
    // Proportion alone would put the thumb at 3964 × 400 / 4404 = 360; at the last offset it must
    // touch the track's end, at 364.
    const navi::Thumb end = navi::LayoutThumb(100, 440, 400, 4404 - 440);
    EXPECT_EQ(end.left, 400 - end.width);
    const navi::Thumb middle = navi::LayoutThumb(100, 440, 400, 1980);
    EXPECT_EQ(middle.left, 1980 * 400 / 4404);
}

TEST(NaviGeometry, PagingStopsAtTheEnds)
{
    const int total = navi::TotalWidth(100);
    navi::Page next = navi::PageNext(0, 440, total, 0, 36, 400);
    EXPECT_EQ(next.offset, 440);
    EXPECT_EQ(next.thumbLeft, 36);
    next = navi::PageNext(total - 800, 440, total, 300, 36, 400);
    EXPECT_EQ(next.offset, total - 440); // 2 × 440 not below the total: to the end
    EXPECT_EQ(next.thumbLeft, 364);
    next = navi::PageNext(total - 900, 440, total, 300, 36, 400); // 4384 < 4404: one more page
    EXPECT_EQ(next.offset, total - 460);
    navi::Page prev = navi::PagePrev(441, 440, 72, 36);
    EXPECT_EQ(prev.offset, 1);
    prev = navi::PagePrev(440, 440, 36, 36);
    EXPECT_EQ(prev.offset, 0);
    EXPECT_EQ(prev.thumbLeft, 0);
}

TEST(NaviGeometry, GripDragAndHitTest)
{
    const int total = navi::TotalWidth(100);
    navi::Page drag = navi::DragGrip(10, 0, 440, total, 0, 36, 400);
    EXPECT_EQ(drag.thumbLeft, 10);
    // The thumb can travel 400 - 36 = 364 pixels while the strip travels 3964, so 10 pixels of
    // drag scroll 108.
    EXPECT_EQ(drag.offset, 10 * (total - 440) / (400 - 36));
    EXPECT_EQ(navi::DragGrip(-5, 100, 440, total, 3, 36, 400).offset, 0);
    EXPECT_EQ(navi::DragGrip(500, 100, 440, total, 3, 36, 400).offset, total - 440);

    EXPECT_EQ(navi::ItemAt(0, 22, 10), -1);
    EXPECT_EQ(navi::ItemAt(0, 23, 10), 0);
    EXPECT_EQ(navi::ItemAt(0, 66, 10), 0);
    EXPECT_EQ(navi::ItemAt(0, 67, 10), 1);
    EXPECT_EQ(navi::ItemAt(44, 23, 10), 1);
    // This is 440 pixels past the first cell, index 10, one beyond the last of 10 photos.
    EXPECT_EQ(navi::ItemAt(0, 23 + 440, 10), -1);
    EXPECT_EQ(navi::LastVisible(0, 440, 5), 4);
    EXPECT_EQ(navi::LastVisible(44, 440, 100), 11);
}

} // namespace

} // namespace viewer
