#include "ContentCompoSize.h"
#include "ContentReviseHue.h"
#include "ContentReviseSharpness.h"
#include "ContentTextAndShape.h"
#include "PanelFixture.h"

using namespace skin;

namespace editor::panels::test {

// The sliders' snap zones, by a drag as the user makes it: a press and a release at the thumb
// position of a value.
class SliderZoneTest : public PanelTest {
protected:
    // Drags the slider's thumb to `value` and lets go; the position it ends at.
    int DragTo(CSkinSliderEx& slider, int value)
    {
        const RECT thumb = slider.ThumbRect(0);
        const int margin = thumb.left + (thumb.right - thumb.left) / 2;
        const int x = slider.ValueToPixel(value) + margin;
        slider.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
        slider.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
        Pump();
        return slider.GetPos();
    }
    template <typename P>
    void Make(P& panel)
    {
        panel.SetEditable(1);
        ASSERT_TRUE(panel.Create(Host(), 230));
        panel.ShowWindow(SW_SHOW);
        Pump();
    }
};

TEST_F(SliderZoneTest, ADragIntoAZoneEndsAtItsValueAndOutsideWhereItWasLeft)
{
    ContentCompoSize resize;
    ContentReviseHue hue;
    ContentReviseSharpness sharpness;
    ContentReviseRedeye redeye;
    ContentTextAndShape figure;
    Make(resize);
    Make(hue);
    Make(sharpness);
    Make(redeye);
    Make(figure);

    struct Case {
        const char* name;
        CSkinSliderEx& slider;
        int inside; // a value in the zone that is not its own value
        int outside;
        int snapped;
    };
    const Case cases[] = {
        { "resize percent", resize.PercentSlider(), 44, 30, 50 },
        { "resize percent, upper part", resize.PercentSlider(), 57, 70, 50 },
        { "resize file size", resize.FileSizeRow().slider, 46500, 30000, 50000 },
        { "resize file size, upper part", resize.FileSizeRow().slider, 53500, 70000, 50000 },
        { "temperature", hue.Slider(0), 5300, 4900, 5650 },
        { "temperature, upper part", hue.Slider(0), 6050, 6500, 5650 },
        { "sharpness", sharpness.Slider(), -7, -20, 0 },
        { "sharpness, upper part", sharpness.Slider(), 8, 20, 0 },
        { "red-eye", redeye.Slider(), 47, 40, 50 },
        { "red-eye, upper part", redeye.Slider(), 54, 60, 50 },
        { "transparency", figure.Slider(), 43, 30, 50 },
        { "transparency, upper part", figure.Slider(), 58, 70, 50 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DragTo(c.slider, c.inside), c.snapped);
        const int left = DragTo(c.slider, c.outside);
        EXPECT_NE(left, c.snapped);
        EXPECT_NEAR(left, c.outside, std::abs(c.outside - c.snapped) / 4);
    }

    // The colour panel's other rows have no zone.
    for (int row = 1; row < 5; ++row) {
        SCOPED_TRACE(row);
        CSkinSliderEx& slider = hue.Slider(row);
        const int middle = (slider.GetRangeMin() + slider.GetRangeMax()) / 2;
        const int near = middle + (slider.GetRangeMax() - slider.GetRangeMin()) / 20;
        EXPECT_NEAR(DragTo(slider, near), near, 2);
    }

    // The panel acts on the snapped value.
    m_window.calls.clear();
    DragTo(sharpness.Slider(), 6);
    ASSERT_FALSE(m_window.calls.empty());
    EXPECT_EQ(m_window.calls.back(), "PreviewSharpen 0");

    for (HWND w : { resize.m_hWnd, hue.m_hWnd, sharpness.m_hWnd, redeye.m_hWnd, figure.m_hWnd })
        DestroyWindow(w);
}

} // namespace editor::panels::test
