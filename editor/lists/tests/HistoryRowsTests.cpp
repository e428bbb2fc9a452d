#include "lists/rows/CHistoryList.h"

#include "WindowPump.h"
#include "commctrl.h"

#include <gtest/gtest.h>

#include <vector>

using namespace editorlists;
using glimmora::test::PumpAndPaint;

namespace {

struct Clicks : IHistoryListEvent {
    int count { 0 };
    void OnItemClicked(UINT, WPARAM, LPARAM, BOOL&) override { ++count; }
};

TEST(HistoryRowsTest, AClickAppliesTheRowsUpToItBelowTheRowsNothingHappens)
{
    HWND frame = CreateWindowExW(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr, nullptr, nullptr);
    CHistoryList list;
    RECT rect { 0, 0, 200, 150 };
    ASSERT_TRUE(list.Create(frame, rect, u"", WS_CHILD | WS_VISIBLE, 0, 3));
    Clicks clicks;
    list.SetEventListener(&clicks);
    std::vector<HistoryRow> rows(4);
    for (int i = 0; i < 4; ++i) {
        rows[static_cast<size_t>(i)].title = u"단계";
        rows[static_cast<size_t>(i)].subText = i == 0 ? u"" : u"10%";
        rows[static_cast<size_t>(i)].applied = i <= 1;
    }
    list.SetRows(rows, 1);
    PumpAndPaint();
    // One tip per row, each with the row's values.
    ASSERT_NE(list.GetTooltip(), nullptr);
    EXPECT_EQ(::SendMessageW(list.GetTooltip(), TTM_GETTOOLCOUNT, 0, 0), 4);

    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 4 * 27 + 3)); // below the last row
    EXPECT_EQ(list.GetFirstSelected(), 1);
    EXPECT_EQ(clicks.count, 0);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 2 * 27 + 3));
    EXPECT_EQ(list.GetFirstSelected(), 2);
    EXPECT_EQ(clicks.count, 1);
    std::vector<bool> applied;
    for (const HistoryRow& row : list.GetRows())
        applied.push_back(row.applied);
    EXPECT_EQ(applied, (std::vector<bool> { true, true, true, false }));

    list.SetRows({}, 0); // no rows: nothing selected
    EXPECT_EQ(list.GetFirstSelected(), -1);
    EXPECT_EQ(::SendMessageW(list.GetTooltip(), TTM_GETTOOLCOUNT, 0, 0), 0);
    list.DestroyWindow();
    DestroyWindow(frame);
    PumpAndPaint();
}

} // namespace
