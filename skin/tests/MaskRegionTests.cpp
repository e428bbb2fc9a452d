// The corner region a mask cuts: its magenta pixels exactly, nothing for a mask without any.

#include "SkinPaint.h"

#include "wingdi.h"

#include <gtest/gtest.h>

// Mask of 5 × 2 (M magenta, . white, n near-magenta):
//   M . M M n
//   . n . . M
TEST(MaskRegion, HoldsTheMagentaPixelsAndNoOthers)
{
    ATL::CImage mask;
    ASSERT_TRUE(mask.Create(5, 2, 32));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            mask.SetPixel(x, y, RGB(255, 255, 255));
    for (POINT p : { POINT { 0, 0 }, POINT { 2, 0 }, POINT { 3, 0 }, POINT { 4, 1 } })
        mask.SetPixel(p.x, p.y, RGB(255, 0, 255));
    mask.SetPixel(4, 0, RGB(255, 0, 254));
    mask.SetPixel(1, 1, RGB(255, 1, 255));
    HRGN region = skin::MaskRegion(&mask);
    ASSERT_NE(region, nullptr);
    const char* rows[2] = { "M.MM.", "....M" };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PtInRegion(region, x, y) != 0, rows[y][x] == 'M') << x << "," << y;
    RECT box {};
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.bottom, 2);
    DeleteObject(region);

    ATL::CImage white;
    ASSERT_TRUE(white.Create(3, 3, 32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            white.SetPixel(x, y, RGB(255, 255, 255));
    HRGN none = skin::MaskRegion(&white);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(GetRgnBox(none, &box), NULLREGION);
    DeleteObject(none);
    EXPECT_EQ(skin::MaskRegion(nullptr), nullptr);
}
