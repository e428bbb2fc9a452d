/*
 * Checks the arithmetic behind the thumbnail lists: clamping a scroll position, sizing the count
 * badge, and wording and placing the selection information. Each helper is called with plain
 * values and its result is compared field by field, so no window is created. The tests share no
 * state and can run in any order. Those with a table name the current row through SCOPED_TRACE, so
 * a failure tells which row it came from.
 */
#include "lists/basket/CEditThumbList.h"
#include "lists/basket/CImageListEditWnd.h"
#include "lists/framework/CThumbList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace editorlists;

namespace {

// The largest position is the content height less the window height, and never below 0: content of
// 500 in a 200 px window stops at 300, so 301 comes back to 300, while content of 150 turns a
// stale 40 into 0.
TEST(ListGeometryTest, ClampsThePositionAndLaysTheViewOutOverTheContent)
{
    struct Case {
        const char* name;
        int position;
        int height;
        int expectPosition;
        RECT expectView;
    };
    const RECT client { 0, 0, 300, 200 };
    const Case cases[] = {
        // Shorter content than the window: no scrolling, the view covers the client area.
        { "short content", 0, 150, 0, { 0, 0, 300, 200 } },
        { "short content, stale position", 40, 150, 0, { 0, 0, 300, 200 } },
        { "exactly one page", 0, 200, 0, { 0, 0, 300, 200 } },
        { "top of long content", 0, 500, 0, { 0, 0, 300, 500 } },
        { "middle", 120, 500, 120, { 0, -120, 300, 380 } },
        { "last page", 300, 500, 300, { 0, -300, 300, 200 } },
        { "past the end", 301, 500, 300, { 0, -300, 300, 200 } },
        { "negative", -5, 500, 0, { 0, 0, 300, 500 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListGeometry g = ComputeListGeometry(c.position, c.height, client);
        EXPECT_EQ(g.position, c.expectPosition);
        EXPECT_EQ(g.contentHeight, c.height);
        EXPECT_EQ(g.barMaximum, c.height); // the bar's maximum is the content height, also when short
        EXPECT_EQ(g.barPage, 200);
        EXPECT_EQ(g.viewRect.left, c.expectView.left);
        EXPECT_EQ(g.viewRect.top, c.expectView.top);
        EXPECT_EQ(g.viewRect.right, c.expectView.right);
        EXPECT_EQ(g.viewRect.bottom, c.expectView.bottom);
    }
}

TEST(CountBadgeTest, SizedByTheDigitsAndCentred)
{
    struct Case {
        int count;
        RECT expect;
    };
    // End pieces of 4 and 5 px: 4 + 5 + 6 + 11 per digit, 17 high, centred in 12,12-100,100.
    const Case cases[] = {
        { 5, { 43, 47, 69, 64 } },
        { 12, { 37, 47, 74, 64 } },
        { 100, { 32, 47, 80, 64 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // The area is 88 px each way and halves round down. Two digits make 4 + 5 + 6 + 22 = 37
        // px, (88 - 37) / 2 gives 25, and the badge starts at 12 + 25 = 37.
        const RECT r = CountBadgeRect({ 12, 12, 100, 100 }, c.count, 4, 5);
        EXPECT_EQ(r.left, c.expect.left);
        EXPECT_EQ(r.top, c.expect.top);
        EXPECT_EQ(r.right, c.expect.right);
        EXPECT_EQ(r.bottom, c.expect.bottom);
    }
}

TEST(SelectionInfoTest, OnePhotoShowsItsNameSizeAndDepthSeveralTheirCountAndTotal)
{
    const SelectionInfoTexts one = FormatSelectionInfo(u"꽃.jpg", 4000, 3000, 2048, 24, 1);
    EXPECT_EQ(one.first, u"꽃.jpg (2 KB)");
    EXPECT_EQ(one.second, u"4000 x 3000 x 24b");
    // With three selected, the name, dimensions and depth passed in appear in neither text.
    const SelectionInfoTexts several = FormatSelectionInfo(u"꽃.jpg", 4000, 3000, 3 * 1024, 24, 3);
    EXPECT_EQ(several.first, u"3 개의 항목");
    EXPECT_EQ(several.second, u"용량 3 KB");
}

TEST(SelectionInfoTest, TextsMoveToTheMiddleOrGiveUpTheExcess)
{
    struct Case {
        const char* name;
        int available;
        RECT first;
        RECT second;
    };
    // Information from x 100, divider 2 px, texts 50 × 12 and 40 × 12: 108..158, 176..216 (108 used).
    const Case cases[] = {
        { "room to spare", 208, { 158, 9, 208, 21 }, { 226, 9, 266, 21 } },
        { "odd room", 209, { 158, 9, 208, 21 }, { 226, 9, 266, 21 } },
        { "exactly", 108, { 108, 9, 158, 21 }, { 176, 9, 216, 21 } },
        { "too narrow", 100, { 108, 9, 150, 21 }, { 168, 9, 208, 21 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spare room is halved, rounded down, and shifts both texts: 209 - 108 = 101 moves them by
        // 50, just as 208 does. A shortage comes off the first text alone: with 100 available it
        // ends at 150 instead of 158, and the second moves left by 8 but keeps its 40 px.
        const InfoPlacement p = PlaceSelectionInfo(100, c.available, 2, 50, 12, 40, 12);
        EXPECT_EQ(p.first.left, c.first.left);
        EXPECT_EQ(p.first.right, c.first.right);
        EXPECT_EQ(p.first.top, c.first.top);
        EXPECT_EQ(p.first.bottom, c.first.bottom);
        EXPECT_EQ(p.second.left, c.second.left);
        EXPECT_EQ(p.second.right, c.second.right);
    }
}

} // namespace
