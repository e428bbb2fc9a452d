// What the row lists share about their window: the rows' size in the list and the tooltip's life.

#include "lists/rows/RowListParts.h"

#include "commctrl.h"
#include "content/folders/CZPFolder.h"

#include <gtest/gtest.h>

using namespace editorlists;

namespace {

// A row is as wide as the client area and the list's row height high; an area without a pixel
// across or down gives no size.
TEST(RowListParts, ARowIsAsWideAsTheClientAreaUnlessTheAreaIsEmpty)
{
    struct Case {
        const char* name;
        RECT client;
        int height;
        SIZE row;
    };
    const Case cases[] = {
        { "one pixel each way", { 0, 0, 1, 1 }, 27, { 1, 27 } },
        { "moved, one pixel each way", { 10, 5, 11, 6 }, 27, { 1, 27 } },
        { "the font pop-up's list", { 0, 0, 230, 226 }, 40, { 230, 40 } },
        { "no width", { 0, 0, 0, 50 }, 27, { 0, 0 } },
        { "no height", { 0, 0, 50, 0 }, 27, { 0, 0 } },
        { "right left of left", { 10, 0, 9, 50 }, 27, { 0, 0 } },
        { "bottom above top", { 0, 10, 50, 9 }, 27, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SIZE row = RowSizeIn(c.client, c.height);
        EXPECT_EQ(row.cx, c.row.cx);
        EXPECT_EQ(row.cy, c.row.cy);
    }
}

// The rows follow the list window's client area; a list without one, or no list, leaves the
// rows' last size.
TEST(RowListParts, TheRowsFollowTheListsClientArea)
{
    HWND wide = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 120, 80, nullptr, nullptr, nullptr, nullptr);
    HWND empty = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wide, nullptr);
    ASSERT_NE(empty, nullptr);
    suitelists::CBaseLocalFolderView rows;
    rows.SetItemSize(7, 9);
    SizeRowsToList(empty, rows, 33);
    EXPECT_EQ(rows.GetItemSize().cx, 7);
    EXPECT_EQ(rows.GetItemSize().cy, 9);
    SizeRowsToList(nullptr, rows, 33);
    EXPECT_EQ(rows.GetItemSize().cx, 7);
    EXPECT_EQ(rows.GetItemSize().cy, 9);
    SizeRowsToList(wide, rows, 33);
    EXPECT_EQ(rows.GetItemSize().cx, 120);
    EXPECT_EQ(rows.GetItemSize().cy, 33);
    DestroyWindow(empty);
    DestroyWindow(wide);
}

// The list shows the rows at 100 × 100 until sized, and its tooltip, 500 px wide at most, goes
// when the list ends it; ending it twice is harmless.
TEST(RowListParts, TheListTakesTheRowsAndItsTooltipGoesWithIt)
{
    HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    CThumbList list;
    RECT rect { 0, 0, 200, 150 };
    ASSERT_TRUE(list.Create(frame, rect, u"", WS_CHILD, 0, 3));
    suitelists::CBaseLocalFolderView rows;
    HWND tip = StartRowList(list, rows);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(list.GetFolderView(), &rows);
    EXPECT_EQ(list.GetItemSize().cx, 100);
    EXPECT_EQ(list.GetItemSize().cy, 100);
    EXPECT_EQ(::SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 500);
    const HWND made = tip;
    EndRowTip(tip);
    EXPECT_EQ(tip, nullptr);
    EXPECT_FALSE(IsWindow(made));
    EndRowTip(tip);
    EXPECT_EQ(tip, nullptr);
    list.DestroyWindow();
    DestroyWindow(frame);
}

} // namespace
