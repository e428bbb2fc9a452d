#include "Effect/DrawingProperties.h"

#include "gdiplus.h"

#include <gtest/gtest.h>

#include <string>

namespace editor {
namespace {

TEST(ShapePropertyTest, BrushAndPenFollowTheSettings)
{
    ShapeProperty shape;
    auto brush = shape.MakeFillBrush();
    ASSERT_TRUE(brush);
    Gdiplus::Color colour;
    brush->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), 0xFFFFFFFFu);
    auto pen = shape.MakeLinePen();
    ASSERT_TRUE(pen);
    EXPECT_EQ(pen->GetWidth(), 1.0f);
    pen->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), 0xFF000000u);

    shape.SetFillColor(0x0000FF); // red in a COLORREF
    shape.SetTransparency(50);
    shape.MakeFillBrush()->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), 0x7FFF0000u);
    shape.SetLineWidth(0);
    EXPECT_FALSE(shape.MakeLinePen());
    shape.SetLineWidth(2.5f);
    shape.SetLineEnabled(false);
    EXPECT_FALSE(shape.MakeLinePen());
    shape.SetFillEnabled(false);
    EXPECT_FALSE(shape.MakeFillBrush());
}

TEST(ShapePropertyTest, TransparencyToAlpha)
{
    struct Case {
        unsigned percent;
        int alpha;
    } cases[] = { { 0, 255 }, { 20, 204 }, { 50, 127 }, { 99, 2 }, { 100, 0 }, { 200, 0 } };
    for (const Case& c : cases) {
        ShapeProperty shape;
        shape.SetTransparency(c.percent);
        EXPECT_EQ(shape.GetAlpha(), c.alpha) << c.percent;
    }
}

TEST(TextPropertyTest, DefaultsAndSetters)
{
    TextProperty text;
    EXPECT_EQ(text.GetLogFont().lfHeight, 20);
    EXPECT_EQ(text.GetLogFont().lfWeight, 400);
    EXPECT_EQ(std::u16string(text.GetLogFont().lfFaceName), u"굴림체");
    text.SetBold(true);
    EXPECT_EQ(text.GetLogFont().lfWeight, 700);
    text.SetBold(false);
    EXPECT_EQ(text.GetLogFont().lfWeight, 400);
    const std::u16string longName(40, u'가');
    text.SetFaceName(longName.c_str());
    EXPECT_EQ(std::u16string(text.GetLogFont().lfFaceName), longName.substr(0, 31));
    text.SetItalic(true);
    EXPECT_EQ(text.GetLogFont().lfItalic, 1);
    text.Reset();
    EXPECT_EQ(text.GetLogFont().lfItalic, 0);
}

} // namespace
} // namespace editor
