// A state image draws the frame of a state from Normal to Disabled and nothing for any other
// state, also when the strip has pixels past its fourth frame.

#include "DibCanvas.h"

#include "gdiplus.h"
#include "items/CStateImageItem.h"

#include <gtest/gtest.h>

using namespace skin;

namespace state_image_frame {

TEST(StateImageFrame, PixelsPastTheFourthFrameAreNeverDrawn)
{
    // 10 pixels wide: four 2-pixel frames (red, green, blue, grey) and 2 magenta pixels left over,
    // which a fifth state would reach.
    Gdiplus::Bitmap strip(10, 2, Gdiplus::PixelFormat32bppARGB);
    const Gdiplus::Color colours[] = { { 255, 255, 0, 0 }, { 255, 0, 255, 0 }, { 255, 0, 0, 255 },
        { 255, 90, 90, 90 }, { 255, 255, 0, 255 } };
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 2; ++y)
            strip.SetPixel(x, y, colours[x / 2]);
    CStateImageItem item;
    item.SetImage(&strip);
    ASSERT_EQ(item.GetFrameWidth(), 2);
    item.SetItemRect(1, 1, 3, 3);
    struct Case {
        int state;
        uint32_t shown;
    };
    const Case cases[] = { { CStateImageItem::Normal, 0xFF0000u }, { CStateImageItem::Hover, 0x00FF00u },
        { CStateImageItem::Pressed, 0x0000FFu }, { CStateImageItem::Disabled, 0x5A5A5Au }, { 4, 0xFFFFFFu },
        { -1, 0xFFFFFFu } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        glimmora::test::DibCanvas canvas(4, 4);
        item.SetState(c.state);
        item.Draw(canvas.dc());
        EXPECT_EQ(canvas.Colour(1, 1), c.shown);
        EXPECT_EQ(canvas.Colour(2, 2), c.shown);
        EXPECT_EQ(canvas.Colour(3, 3), 0xFFFFFFu);
    }
}

} // namespace state_image_frame
