/*
 * Checks the rules behind the editor's main window with tables of cases: which part of the frame a
 * point hits, where a saved rectangle is shown, which pixels the corner masks cut, which keys give
 * menu commands and how a command line is packed for forwarding. The functions are called directly
 * with values, so no editor window is made. The mask tests also handle resources: they delete the
 * regions they get, and one opens a package in the shared ZipManager and releases it again. Limits
 * are tested from both sides, so a limit moved by one pixel or unit fails a case.
 */
#include "CAppMain.h"
#include "CMainAccelerator.h"
#include "EditorFrameRules.h"
#include "EditorInstance.h"
#include "SkinPaint.h"
#include "winuser.h"
#include "winuserpaint.h"
#include "atlimage.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <string>

namespace editor::test {
namespace {

// The edges are 5 pixels wide, the caption reaches down to y 25, and the bottom band is the last
// 61 rows, from y 720 for H = 781. The 15 by 15 grip wins over the right edge: (995, 765) is
// HTRIGHT, but (995, 766) is HTBOTTOMRIGHT. One pixel left of the grip, (984, 766) falls to the
// bottom band and is HTCAPTION. Maximized, a point on an edge gives no resize code.
TEST(EditorFrameTest, HitTestBandsOfTheFramelessWindow)
{
    constexpr int W = 1000, H = 781;
    struct Case {
        const char* name;
        POINT point;
        bool maximized;
        int hit;
    };
    const Case cases[] = {
        { "left edge", { 4, 400 }, false, HTLEFT },
        { "inside the left edge", { 5, 400 }, false, HTNOWHERE },
        { "left edge at the top corner", { 4, 4 }, false, HTTOPLEFT },
        { "left edge at the bottom", { 4, H - 5 }, false, HTBOTTOMLEFT },
        { "right edge", { W - 5, 400 }, false, HTRIGHT },
        { "right edge above the grip", { W - 5, H - 16 }, false, HTRIGHT },
        { "right edge in the grip", { W - 5, H - 15 }, false, HTBOTTOMRIGHT },
        { "top", { 500, 4 }, false, HTTOP },
        { "top right", { W - 1, 0 }, false, HTTOPRIGHT },
        { "grip", { W - 15, H - 15 }, false, HTBOTTOMRIGHT },
        { "left of the grip", { W - 16, H - 15 }, false, HTCAPTION },
        { "bottom", { 500, H - 5 }, false, HTBOTTOM },
        { "caption", { 500, 25 }, false, HTCAPTION },
        { "below the caption", { 500, 26 }, false, HTNOWHERE },
        { "bottom band", { 500, H - 61 }, false, HTCAPTION },
        { "above the bottom band", { 500, H - 62 }, false, HTNOWHERE },
        { "maximized caption", { 2, 25 }, true, HTCAPTION },
        { "maximized edge", { 2, 400 }, true, HTNOWHERE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorFrameHitTest(c.point, W, H, c.maximized), c.hit);
    }
}

TEST(EditorFrameTest, SavedPlacementLandsOnTheWorkArea)
{
    // A rectangle that fits is moved and keeps its size: one 1000 wide that starts at 3000 gets
    // left 1920 - 1000 = 920. One larger than the work area becomes the work area. The 100 by 100
    // case grows from its own top left corner to the least size, 900 by 703.
    const RECT work { 0, 0, 1920, 1040 };
    struct Case {
        const char* name;
        RECT saved;
        RECT shown;
    };
    const Case cases[] = {
        { "inside stays", { 100, 50, 1100, 831 }, { 100, 50, 1100, 831 } },
        { "off to the right", { 3000, 50, 4000, 831 }, { 920, 50, 1920, 831 } },
        { "above the top", { 100, -500, 1100, 281 }, { 100, 0, 1100, 781 } },
        { "larger than the work area", { -10, -10, 2500, 1500 }, { 0, 0, 1920, 1040 } },
        { "smaller than the minimum", { 10, 10, 110, 110 }, { 10, 10, 910, 713 } },
        { "touching the bottom right", { 1020, 259, 1920, 1040 }, { 1020, 259, 1920, 1040 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT r = ClampToWorkArea(c.saved, work);
        EXPECT_EQ(r.left, c.shown.left);
        EXPECT_EQ(r.top, c.shown.top);
        EXPECT_EQ(r.right, c.shown.right);
        EXPECT_EQ(r.bottom, c.shown.bottom);
    }
}

// The corner masks cut exactly their magenta pixels out of the window; a near-magenta pixel
// stays, and a mask without magenta cuts nothing.
TEST(EditorFrameTest, ACornerRegionIsTheMasksMagentaPixels)
{
    ATL::CImage mask;
    ASSERT_TRUE(mask.Create(4, 3, 32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            mask.SetPixel(x, y, RGB(255, 255, 255));
    mask.SetPixel(0, 0, RGB(255, 0, 255));
    mask.SetPixel(1, 0, RGB(255, 0, 255));
    mask.SetPixel(0, 1, RGB(255, 0, 255));
    mask.SetPixel(3, 2, RGB(255, 0, 255));
    // This pixel and the one below miss the key colour by one step in one channel, so they fail if
    // the comparison ever becomes tolerant.
    mask.SetPixel(2, 0, RGB(254, 0, 255));
    mask.SetPixel(0, 2, RGB(255, 1, 255));
    // The caller owns the returned region and has to delete it.
    HRGN region = skin::MaskRegion(&mask);
    ASSERT_NE(region, nullptr);
    struct Case {
        POINT point;
        bool inside;
    };
    const Case cases[] = {
        { { 0, 0 }, true }, { { 1, 0 }, true }, { { 0, 1 }, true }, { { 3, 2 }, true },
        { { 2, 0 }, false }, { { 0, 2 }, false }, { { 1, 1 }, false }, { { 4, 2 }, false }, { { 3, 3 }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PtInRegion(region, c.point.x, c.point.y) != 0, c.inside) << c.point.x << "," << c.point.y;
    // The box runs from pixel (0, 0) to one past pixel (3, 2), because a region's right and bottom
    // are exclusive. The type is COMPLEXREGION since the cut pixels do not form one rectangle.
    RECT box {};
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 3);
    DeleteObject(region);

    ATL::CImage plain;
    ASSERT_TRUE(plain.Create(2, 2, 32));
    HRGN none = skin::MaskRegion(&plain);
    ASSERT_NE(none, nullptr) << "no magenta: an empty region, not a failure";
    EXPECT_EQ(GetRgnBox(none, &box), NULLREGION);
    DeleteObject(none);
    EXPECT_EQ(skin::MaskRegion(nullptr), nullptr);
}

// The package's own corner masks: six by six, the key colour on the arc's outer side of the
// window's corner, paper from the arc inwards. Points are written for the top-left mask and
// mirrored for the others.
TEST(EditorFrameTest, ThePackagesCornerMasksCutOnlyBeyondTheirRoundedCorner)
{
    // The manager is shared by the whole process, so a package left open by an earlier test is
    // dropped first.
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    struct Point {
        int x, y;
        bool cut;
    };
    // Cut per row from the top: 4, 2, 1, 1, 0, 0 pixels (a radius of six).
    const Point points[] = {
        { 0, 0, true }, { 3, 0, true }, { 4, 0, false }, { 5, 0, false },
        { 1, 1, true }, { 2, 1, false },
        { 0, 2, true }, { 1, 2, false },
        { 0, 3, true }, { 0, 4, false }, { 0, 5, false },
        { 3, 3, false }, { 5, 5, false },
    };
    const bool mirrorX[4] = { false, true, false, true };
    const bool mirrorY[4] = { false, false, true, true };
    for (size_t i = 0; i < std::size(skin::kFrameCornerMasks); ++i) {
        SCOPED_TRACE(i);
        // The mask is borrowed from the manager and is not deleted here; the region made from it
        // is.
        ATL::CImage* mask = XamlUi::ZipManager::GetInstance()->GetCImage(skin::kFrameCornerMasks[i]);
        ASSERT_NE(mask, nullptr);
        ASSERT_EQ(mask->GetWidth(), 6);
        ASSERT_EQ(mask->GetHeight(), 6);
        HRGN region = skin::MaskRegion(mask);
        ASSERT_NE(region, nullptr);
        for (const Point& p : points) {
            // Coordinates run from 0 to 5, so 5 - p.x mirrors them: point (3, 0) of the top left
            // mask is tested at (2, 0) in the top right one and at (2, 5) in the bottom right one.
            const int x = mirrorX[i] ? 5 - p.x : p.x;
            const int y = mirrorY[i] ? 5 - p.y : p.y;
            const COLORREF colour = mask->GetPixel(x, y);
            EXPECT_EQ(colour == RGB(255, 0, 255), p.cut) << x << "," << y << " " << std::hex << colour;
            EXPECT_EQ(PtInRegion(region, x, y) != 0, p.cut) << x << "," << y;
        }
        DeleteObject(region);
    }
    XamlUi::ZipManager::ReleaseInstance();
}

// The braces of KeyState hold Ctrl first and Shift second, and 0 means that the key is no
// shortcut. Shift picks another command for Ctrl+S, cancels Ctrl+P and makes no difference to F1.
TEST(MainAcceleratorTest, ShortcutsBecomeMenuCommands)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        KeyState state;
        UINT command;
    };
    const Case cases[] = {
        { "Ctrl+S", WM_KEYDOWN, 'S', { true, false }, 32820 },
        { "Ctrl+Shift+S", WM_KEYDOWN, 'S', { true, true }, 32787 },
        { "Ctrl+P", WM_KEYDOWN, 'P', { true, false }, 32802 },
        { "Ctrl+Shift+P", WM_KEYDOWN, 'P', { true, true }, 0 },
        { "F1", WM_KEYDOWN, VK_F1, { false, false }, 32803 },
        { "Shift+F1", WM_KEYDOWN, VK_F1, { false, true }, 32803 },
        { "Ctrl+F1", WM_KEYDOWN, VK_F1, { true, false }, 0 },
        { "S alone", WM_KEYDOWN, 'S', { false, false }, 0 },
        { "key up", WM_KEYUP, 'S', { true, false }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainAcceleratorCommand(c.message, c.key, c.state), c.command);
    }
}

// The record has a fixed 2048 units, the last one kept for the terminator. A line of 2047 units
// fits whole, and one of 2048 loses its last unit.
TEST(ForwardedCommandLineTest, TheRecordHoldsAtMost2047UnitsAndAlwaysItsEnd)
{
    struct Case {
        size_t length;
        size_t kept;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 2046, 2046 }, Case { 2047, 2047 }, Case { 2048, 2047 }, Case { 5000, 2047 } }) {
        SCOPED_TRACE(c.length);
        const std::u16string line(c.length, u'x');
        const std::vector<char16_t> record = BuildForwardedCommandLine(line);
        ASSERT_EQ(record.size(), 2048u);
        // Building a string from the bare pointer stops at the first null, so its size is the
        // number of units a reader of the record gets.
        EXPECT_EQ(std::u16string(record.data()).size(), c.kept);
        EXPECT_EQ(record.back(), u'\0');
    }
}

} // namespace
} // namespace editor::test
