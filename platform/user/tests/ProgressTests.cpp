/*
 * Drives a progress bar through its window messages and checks both the values it returns and the
 * pixels it paints. SetUp makes a fresh bar inside a visible parent for each test, so range, step
 * and position start at their defaults.
 */
#include "UserFixture.h"
#include "commctrl.h"
#include "usertest_paint.h"

using namespace usertest;
namespace t = user::test;

namespace {

class Progress : public UserTest {
protected:
    HWND parent {};
    HWND bar {};
    void SetUp() override
    {
        UserTest::SetUp();
        INITCOMMONCONTROLSEX icc { sizeof icc, ICC_PROGRESS_CLASS };
        ASSERT_TRUE(InitCommonControlsEx(&icc));
        parent = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 400, 300 });
        bar = CreateWindowExW(0, PROGRESS_CLASSW, u"", WS_CHILD | WS_VISIBLE, 10, 10, 202, 20, parent,
            reinterpret_cast<HMENU>(1100), nullptr, nullptr);
        ASSERT_NE(bar, nullptr);
    }
};

TEST_F(Progress, RangeAndPositionMessages)
{
    struct Step {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        int posAfter;
    };
    // The rows run in order on one bar, each starting from the state the row before left. For
    // example, PBM_DELTAPOS with -4 returns the old position 20 and leaves 16, from which the next
    // steps of 3 go on.
    const Step steps[] = {
        { PBM_SETRANGE, 0, MAKELPARAM(1, 20), MAKELRESULT(0, 100), 1 }, // the old range; position pulled in
        { PBM_SETPOS, 5, 0, 1, 5 },
        { PBM_SETPOS, 50, 0, 5, 20 }, // clamped
        { PBM_DELTAPOS, static_cast<WPARAM>(-4), 0, 20, 16 },
        { PBM_SETSTEP, 3, 0, 10, 16 },
        { PBM_STEPIT, 0, 0, 16, 19 },
        { PBM_STEPIT, 0, 0, 19, 3 }, // wraps past the end: 22 starts over as 3
        { PBM_SETRANGE32, 0, 1000, MAKELRESULT(1, 20), 3 },
        { PBM_GETPOS, 0, 0, 3, 3 },
    };
    for (auto& s : steps) {
        EXPECT_EQ(SendMessageW(bar, s.message, s.wParam, s.lParam), s.result) << s.message;
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), s.posAfter) << s.message;
    }
    PBRANGE r {};
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r)), 0);
    EXPECT_EQ(r.iHigh, 1000);
}

TEST_F(Progress, FillsUpToThePosition)
{
    SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageW(bar, PBM_SETPOS, 50, 0);
    SendMessageW(bar, PBM_SETBARCOLOR, 0, RGB(255, 0, 0));
    Pump();
    // 200 px inside a 1-px edge: half is 100 px.
    EXPECT_EQ(t::SurfacePixel(bar, 50, 10), 0xFFFF0000u);
    // Column 0 is the edge, so the filled columns are 1 to 100: column 100 is the last red one and
    // 102 lies just past the end.
    EXPECT_EQ(t::SurfacePixel(bar, 100, 10), 0xFFFF0000u);
    EXPECT_NE(t::SurfacePixel(bar, 102, 10), 0xFFFF0000u);
    EXPECT_NE(t::SurfacePixel(bar, 150, 10), 0xFFFF0000u);
}

} // namespace
