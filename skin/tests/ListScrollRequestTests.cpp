// The scroll-bar requests of the thumbnail lists, each one and its edges, in the module that
// owns the arithmetic.

#include "scroll/ListScroll.h"

#include "winuser.h"

#include <gtest/gtest.h>

namespace list_scroll_request {

// Runs scroll requests through OffsetForRequest, which works out a new offset from the bar's state
// without any window. Line and page steps are held between the minimum and the last full page,
// while thumb, top and bottom requests are not.
TEST(ListScrollRequest, EachRequestAndItsEdges)
{
    // Range 40..640, page 200: the last full page starts at 640 - 200 + 1 = 441.
    const ListScroll::BarState middle { 40, 640, 200, 300 };
    // A line is 20, so line up gives 55 - 20 = 35, which is raised to the minimum of 40.
    const ListScroll::BarState nearTop { 40, 640, 200, 55 };
    // Line down gives 430 + 20 = 450, which is cut to 441.
    const ListScroll::BarState nearEnd { 40, 640, 200, 430 };
    struct Case {
        const char* name;
        ListScroll::BarState bar;
        // The low word is the request code; for SB_THUMBPOSITION the high word carries the
        // position.
        unsigned request;
        // Set to 77 in the thumb cases, unlike any high word there, so the result shows which
        // source was used.
        int track;
        int expected;
    };
    const Case cases[] = {
        { "line up", middle, SB_LINEUP, 0, 280 },
        { "line up stops at the minimum", nearTop, SB_LINEUP, 0, 40 },
        { "line down", middle, SB_LINEDOWN, 0, 320 },
        { "line down stops at the last page", nearEnd, SB_LINEDOWN, 0, 441 },
        { "page up", middle, SB_PAGEUP, 0, 100 },
        { "page up stops at the minimum", nearTop, SB_PAGEUP, 0, 40 },
        { "page down stops at the last page", middle, SB_PAGEDOWN, 0, 441 },
        { "page down from the minimum", { 40, 640, 200, 40 }, SB_PAGEDOWN, 0, 240 },
        { "thumb position 1", middle, SB_THUMBPOSITION | (1u << 16), 77, 1 },
        { "thumb position 345", middle, SB_THUMBPOSITION | (345u << 16), 77, 345 },
        { "thumb position, the whole high word", middle, SB_THUMBPOSITION | (0xFFFFu << 16), 77, 65535 },
        { "thumb track takes the tracked position", middle, SB_THUMBTRACK | (345u << 16), 77, 77 },
        { "top is 0", middle, SB_TOP, 0, 0 },
        { "bottom is the maximum", middle, SB_BOTTOM, 0, 640 },
        { "end scroll keeps the position", middle, SB_ENDSCROLL, 0, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListScroll::OffsetForRequest(c.bar, c.request, c.track), c.expected);
    }
}

} // namespace list_scroll_request
