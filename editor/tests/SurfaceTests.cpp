#include "EditorCoreFixture.h"

#include "workspace/CBitmapLayer.h"

#include "ltkrn.h"

namespace editor::test {
namespace {

TEST(SurfaceTest, CheckerboardSquaresAreEightPixelsWithGreyAtOrigin)
{
    CSurface s(24, 24);
    s.DrawCheckerboard();
    struct Case {
        int x, y;
        uint32_t expected;
    } cases[] = {
        { 0, 0, 0xFFBFBFBF }, { 7, 7, 0xFFBFBFBF }, { 8, 0, 0xFFFFFFFF }, { 0, 8, 0xFFFFFFFF }, { 8, 8, 0xFFBFBFBF },
        { 15, 0, 0xFFFFFFFF }, { 16, 0, 0xFFBFBFBF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(*s.GetPixel(c.x, c.y), c.expected);
    }
}

TEST(SurfaceTest, CheckerboardStaysInsideTheRectangleAndTheSurface)
{
    CSurface s(16, 16);
    s.Fill(0x12345678);
    s.DrawCheckerboard({ 4, 4, 40, 8 });
    EXPECT_EQ(*s.GetPixel(3, 4), 0x12345678u);
    EXPECT_EQ(*s.GetPixel(4, 3), 0x12345678u);
    EXPECT_EQ(*s.GetPixel(4, 4), 0xFFBFBFBFu);
    EXPECT_EQ(*s.GetPixel(15, 7), 0xFFFFFFFFu);
    EXPECT_EQ(*s.GetPixel(15, 8), 0x12345678u);
}

TEST(SurfaceTest, BlendPixelTable)
{
    struct Case {
        const char* name;
        uint32_t destination, source, expected;
    } cases[] = {
        // Over an opaque pixel: mixed by the source's alpha, still opaque.
        { "opaque source copies", 0xFF102030, 0xFFAABBCC, 0xFFAABBCC },
        { "transparent keeps the pixel", 0xFF102030, 0x00AABBCC, 0xFF102030 },
        { "alpha 1 barely shows", 0xFF000000, 0x01FFFFFF, 0xFF000000 },
        { "alpha 127 over white", 0xFFFFFFFF, 0x7F000000, 0xFF808080 },
        { "half black over white", 0xFFFFFFFF, 0x80000000, 0xFF7F7F7F },
        { "half white over black", 0xFF000000, 0x80FFFFFF, 0xFF7F7F7F },
        { "alpha 254 is not a copy", 0xFF000000, 0xFEFFFFFF, 0xFFFDFDFD },
        // Over nothing (a flattened canvas starts zero-filled): the source as it is.
        { "transparent over nothing", 0x00000000, 0x00AABBCC, 0x00000000 },
        { "alpha 1 over nothing", 0x00000000, 0x01AABBCC, 0x01AABBCC },
        { "alpha 127 over nothing", 0x00000000, 0x7FAABBCC, 0x7FAABBCC },
        { "alpha 128 over nothing", 0x00000000, 0x80AABBCC, 0x80AABBCC },
        { "alpha 254 over nothing", 0x00000000, 0xFEAABBCC, 0xFEAABBCC },
        { "opaque over nothing", 0x00000000, 0xFFAABBCC, 0xFFAABBCC },
        // Over a half-transparent pixel: alpha 128 + 128 × 127 / 255 = 192; the colours count
        // 128 × 255 against 128 × 127.
        { "half white over half black", 0x80000000, 0x80FFFFFF, 0xC0AAAAAA },
        { "transparent over half black", 0x80000000, 0x00FFFFFF, 0x80000000 },
        { "alpha 254 over half black", 0x80000000, 0xFEFFFFFF, 0xFFFEFEFE },
        { "alpha 1 over alpha 1", 0x01FFFFFF, 0x01000000, 0x027F7F7F },
        // 200 × 43 × 255 / (43 × 255 + 128 × 212) = 57.56: a fraction past one half rounds up.
        { "a colour of 57.56 rounds to 58", 0x80000000, 0x2BC8C8C8, 0x953A3A3A },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t d = c.destination;
        CSurface::BlendPixel(&d, c.source);
        EXPECT_EQ(d, c.expected);
    }
}

TEST(SurfaceTest, BlendSamplesTable)
{
    EXPECT_EQ(CSurface::BlendSamples(0, 16384, 0, 16384, 0, 16384, 0, 16384), 0x00FFFFFFu);
    EXPECT_EQ(CSurface::BlendSamples(0xFF336699, 16384, 0xFF336699, 16384, 0xFF336699, 16384, 0xFF336699, 16384),
        0xFF336699u);
    // Transparent samples do not pull the colour: only the opaque half counts.
    EXPECT_EQ(CSurface::BlendSamples(0xFF0000FF, 32768, 0x00FF0000, 32768, 0, 0, 0, 0), 0x800000FFu);
    EXPECT_EQ(CSurface::BlendSamples(0xFF000000, 32768, 0xFF0000FE, 32768, 0, 0, 0, 0), 0xFF00007Fu);
}

TEST(SurfaceTest, BilinearSampleWrapsAround)
{
    CSurface s(4, 2);
    for (int x = 0; x < 4; ++x) {
        *s.GetPixel(x, 0) = 0xFF000000u | uint32_t(x * 40);
        *s.GetPixel(x, 1) = 0xFF000000u | uint32_t(x * 40);
    }
    EXPECT_EQ(s.SampleBilinear(-1.0f, 0.0f), 0xFF000078u); // column W - 1
    EXPECT_EQ(s.SampleBilinear(3.5f, 0.0f), 0xFF00003Cu); // half of column 3 (120) and column 0 (0)
    EXPECT_EQ(s.SampleBilinear(1.5f, 0.0f), 0xFF00003Cu); // half of 40 and 80
}

TEST(SurfaceTest, StretchBlendChoosesBilinearOnlyWhenShrinkingBothWays)
{
    // A source of alternating black and white columns: nearest keeps pure values, bilinear
    // sampling at fractional positions mixes them.
    CSurface source(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            *source.GetPixel(x, y) = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    CSurface tall(50, 200);
    tall.StretchBlend(source, tall.GetRect());
    for (int x = 0; x < 50; ++x) {
        const uint32_t p = *tall.GetPixel(x, 10);
        EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0xFF000000u) << x;
    }
    CSurface small(30, 30);
    small.StretchBlend(source, small.GetRect());
    bool mixed = false;
    for (int x = 0; x < 30; ++x) {
        const uint32_t p = *small.GetPixel(x, 10);
        mixed = mixed || (p != 0xFFFFFFFFu && p != 0xFF000000u);
    }
    EXPECT_TRUE(mixed);
}

TEST(SurfaceTest, CopiesAndChecks)
{
    std::unique_ptr<CSurface> big = MakeGradient(10, 8);
    CSurface small(4, 3);
    small.CopyFrom(*big);
    EXPECT_EQ(*small.GetPixel(3, 2), *big->GetPixel(3, 2));
    CSurface larger(12, 12);
    larger.Fill(0x11111111);
    larger.CopyFrom(*big);
    EXPECT_EQ(*larger.GetPixel(9, 7), *big->GetPixel(9, 7));
    EXPECT_EQ(*larger.GetPixel(10, 7), 0x11111111u);
    EXPECT_EQ(*larger.GetPixel(0, 8), 0x11111111u);

    EXPECT_EQ(big->GetRowChecked(-1), big->GetRow(0));
    EXPECT_EQ(big->GetRowChecked(8), big->GetRow(0));
    EXPECT_EQ(big->GetRowChecked(7), big->GetRow(7));
    EXPECT_EQ(big->GetPixelChecked(10, 0), nullptr);
    EXPECT_EQ(big->GetPixelChecked(-1, 0), nullptr);
    EXPECT_EQ(big->GetPixelChecked(9, 0), big->GetPixel(9, 0));
    EXPECT_EQ(big->SubView({ 2, 3, 6, 3 }), nullptr);
    EXPECT_EQ(big->SubView({ 20, 20, 30, 30 }), nullptr);

    CSurface part(3, 2);
    part.CopyRectFrom(*big, { 5, 4, 8, 6 });
    EXPECT_EQ(*part.GetPixel(0, 0), *big->GetPixel(5, 4));
    EXPECT_EQ(*part.GetPixel(2, 1), *big->GetPixel(7, 5));

    CSurface canvas(6, 6);
    canvas.PasteAt(part, { 4, 5 });
    EXPECT_EQ(*canvas.GetPixel(4, 5), *big->GetPixel(5, 4));
    EXPECT_EQ(*canvas.GetPixel(5, 5), *big->GetPixel(6, 4));
    EXPECT_EQ(*canvas.GetPixel(3, 5), 0u);
}

TEST(SurfaceTest, RegionBlendScalesOnlyTheVisiblePart)
{
    std::unique_ptr<CSurface> source = MakeFilled(10, 10, 0xFF00FF00);
    CSurface target(20, 20);
    target.StretchBlendRegion(*source, { 0, 0, 10, 10 }, { 5, 5, 15, 15 });
    EXPECT_EQ(*target.GetPixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(*target.GetPixel(14, 14), 0xFF00FF00u);
    EXPECT_EQ(*target.GetPixel(4, 5), 0u);
    EXPECT_EQ(*target.GetPixel(15, 14), 0u);
}

TEST(BitmapLayerTest, LayersOwnTheirSurfaces)
{
    CBitmapLayer empty(std::unique_ptr<CSurface>(nullptr));
    EXPECT_EQ(empty.GetSurface(), nullptr);
    EXPECT_EQ(empty.GetWidth(), 0);

    EXPECT_EQ(CSurface(3, 2).GetByteLength(), 24);
    std::unique_ptr<CBitmapLayer> layer = CreateBitmapLayer(3, 2);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetName(), u"BitmapLayer");
    EXPECT_EQ(layer->GetFlag(), 1);
    EXPECT_EQ(*layer->GetSurface()->GetPixel(2, 1), 0xFFFFFFFFu);
    layer->SetOpacity(7);
    EXPECT_TRUE(layer->SetVisible(false)); // the previous value
    std::unique_ptr<CBitmapLayer> copy = layer->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetSurface(), layer->GetSurface());
    EXPECT_EQ(copy->GetOpacity(), 7);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(copy->GetFlag(), 1);
    *layer->GetSurface()->GetPixel(0, 0) = 0;
    EXPECT_EQ(*copy->GetSurface()->GetPixel(0, 0), 0xFFFFFFFFu);
}

TEST(SurfaceTest, KitBitmapsComeBackWithoutAnotherCopy)
{
    std::unique_ptr<CSurface> image = MakeGradient(5, 4);
    LTBITMAP bitmap;
    ASSERT_TRUE(image->CopyToLeadBitmap(&bitmap));
    const uint8_t* data = bitmap.Data;
    std::unique_ptr<CSurface> back = CreateSurfaceFromLeadBitmap(&bitmap);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetBits(), data);
    EXPECT_TRUE(SamePixels(*image, *back));
    EXPECT_EQ(back->GetWidth(), 5);
    LTBITMAP unallocated;
    EXPECT_EQ(CreateSurfaceFromLeadBitmap(&unallocated), nullptr);
}

} // namespace
} // namespace editor::test
