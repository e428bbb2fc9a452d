// Where each part of a skin scroll bar lies along it: every part, edge to edge, for a bar in
// the middle of its range.

#include "scroll/SkinScrollGeometry.h"

#include <gtest/gtest.h>

using namespace skin;

namespace scroll_part_extent {

TEST(ScrollPartExtent, EveryPartFromEdgeToEdge)
{
    // 126 pixels with 13-pixel arrows; range 100..199, page 10, at 145: the 16-pixel thumb
    // starts 42 pixels into the 100-pixel track.
    SkinScrollState s;
    s.thickness = 13;
    s.length = 126;
    s.minimum = 100;
    s.maximum = 199;
    s.page = 10;
    s.position = 145;
    const SkinScrollGeometry g(s);
    struct Case {
        const char* name;
        int part;
        int start, end;
    };
    const Case cases[] = {
        { "line up", SB_LINEUP, 0, 13 },
        { "page up", SB_PAGEUP, 13, 55 },
        { "thumb", SB_THUMBTRACK, 55, 71 },
        { "page down", SB_PAGEDOWN, 71, 113 },
        { "line down", SB_LINEDOWN, 113, 126 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int start = -1, end = -1;
        g.PartExtent(c.part, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

} // namespace scroll_part_extent
