/*
 * Checks that the shape and text settings come out rightly as GDI+ brushes, pens and a LOGFONTW.
 * Each test starts from a fresh property object and its setters build on one another, so an
 * expected value depends on the calls above it. Shape settings are read back from a newly made
 * brush or pen, text settings through the font structure.
 */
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
    // COLORREF keeps red in its lowest byte and GDI+ ARGB in bits 16 to 23, so 0x0000FF becomes
    // 0xFF0000. Half transparency gives 255 * 50 / 100 = 127.5, cut to 0x7F.
    EXPECT_EQ(colour.GetValue(), 0x7FFF0000u);
    shape.SetLineWidth(0);
    EXPECT_FALSE(shape.MakeLinePen());
    // A drawable width goes back in first, so that the missing pen below can come from the switch
    // alone.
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
        // Fractions are cut, not rounded: 99 percent leaves 2.55, hence 2. Above 100 the alpha
        // stays at 0, where the plain formula would give -255 for 200.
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
    // lfFaceName has room for 32 units including the terminator, so 31 of the 40 characters
    // remain.
    EXPECT_EQ(std::u16string(text.GetLogFont().lfFaceName), longName.substr(0, 31));
    text.SetItalic(true);
    EXPECT_EQ(text.GetLogFont().lfItalic, 1);
    text.Reset();
    EXPECT_EQ(text.GetLogFont().lfItalic, 0);
}

TEST(ShapePropertyTest, ColoursComeFromTheColorrefAndTheOutlineStaysOpaque)
{
    ShapeProperty shape;
    shape.SetFillColor(0x563412); // red 0x12, green 0x34, blue 0x56
    shape.SetLineColor(0xABCDEF);
    shape.SetLineWidth(2.5f);
    shape.SetTransparency(20);
    Gdiplus::Color colour;
    shape.MakeFillBrush()->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), 0xCC123456u);
    auto pen = shape.MakeLinePen();
    ASSERT_TRUE(pen);
    pen->GetColor(&colour);
    // The bytes of 0xABCDEF swap to red 0xEF, green 0xCD, blue 0xAB. The alpha stays 0xFF although
    // transparency is 20, which gave the brush 0xCC (204).
    EXPECT_EQ(colour.GetValue(), 0xFFEFCDABu);
    EXPECT_EQ(pen->GetWidth(), 2.5f);
    // A width below zero is no outline either; switching back on brings it back.
    shape.SetLineWidth(-1.0f);
    EXPECT_FALSE(shape.MakeLinePen());
    shape.SetLineWidth(0.5f);
    shape.SetLineEnabled(false);
    shape.SetLineEnabled(true);
    EXPECT_TRUE(shape.MakeLinePen());
    shape.SetFillEnabled(false);
    shape.SetFillEnabled(true);
    EXPECT_TRUE(shape.MakeFillBrush());
}

TEST(TextPropertyTest, EveryFieldOfTheFontAndItsReset)
{
    TextProperty text;
    // Held by reference, so the checks below see each setter's change without fetching the font
    // again.
    const LOGFONTW& font = text.GetLogFont();
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfEscapement, 0);
    EXPECT_EQ(font.lfOrientation, 0);
    EXPECT_EQ(font.lfCharSet, 0);
    EXPECT_EQ(font.lfOutPrecision, 2);
    EXPECT_EQ(font.lfClipPrecision, 1);
    EXPECT_EQ(font.lfQuality, 0);
    EXPECT_EQ(font.lfPitchAndFamily, 0);
    EXPECT_EQ(text.GetColor(), 0u);

    text.SetHeight(36);
    text.SetUnderline(true);
    text.SetStrikeOut(true);
    text.SetItalic(true);
    text.SetColor(0x00FF00);
    text.SetBold(true);
    EXPECT_EQ(font.lfHeight, 36);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.lfStrikeOut, 1);
    EXPECT_EQ(text.GetColor(), 0x00FF00u);
    text.SetUnderline(false);
    text.SetStrikeOut(false);
    EXPECT_EQ(font.lfUnderline, 0);
    EXPECT_EQ(font.lfStrikeOut, 0);
    // Names up to 31 characters are kept whole; a null name is an empty one.
    const std::u16string exact(31, u'나');
    text.SetFaceName(exact.c_str());
    EXPECT_EQ(std::u16string(font.lfFaceName), exact);
    text.SetFaceName(u"돋움");
    EXPECT_EQ(std::u16string(font.lfFaceName), u"돋움");
    text.SetFaceName(nullptr);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"");

    text.SetItalic(true);
    text.Reset();
    // Height was 36, weight 700 and the face name empty before the reset.
    EXPECT_EQ(font.lfHeight, 20);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(text.GetColor(), 0u);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"굴림체");
}

} // namespace
} // namespace editor
