/*
 * Pins down pixel by pixel how 32-bit surfaces are filled, blended, sampled, scaled, copied and
 * viewed, and how they pass to and from GDI, GDI+ and LEADTOOLS bitmaps. The layer tests build on
 * this: a layer holds a surface, may share it, and notes changes to its own settings. The last
 * test covers the store that hands out the current history record. Expected colours are mostly
 * worked out by hand from small patterns, so a change in rounding, clipping or pixel ownership
 * shows up as an exact mismatch.
 */
#include "EditorCoreFixture.h"

#include "workspace/CBitmapLayer.h"
#include "workspace/CHistoryStore.h"
#include "ObjectManager/CHistoryMemento.h"

#include "ltkrn.h"
#include "objidl.h"

#include <cstring>

namespace editor::test {
namespace {

// Opaque blues growing by `step` a column (0, step, 2 × step, …), greens by `rowStep` a row.
std::unique_ptr<CSurface> MakeColumns(int width, int height, int step, int rowStep = 0)
{
    // Each product must stay at or below 255, or it would spill into the next channel; the largest
    // used here is 4 × 40 = 160.
    auto s = std::make_unique<CSurface>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *s->GetPixel(x, y) = 0xFF000000u | uint32_t(y * rowStep) << 8 | uint32_t(x * step);
    return s;
}

TEST(SurfaceTest, CheckerboardSquaresAreEightPixelsWithGreyAtOrigin)
{
    // Three squares a side: a square is grey when its column and row numbers add up to an even
    // number. Columns 7, 8, 15 and 16 check both edges of the second square.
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
    // The right side, 40, is cut at the surface's 16 columns. Right and bottom are exclusive, so
    // row 7 is drawn and row 8 is not.
    s.DrawCheckerboard({ 4, 4, 40, 8 });
    EXPECT_EQ(*s.GetPixel(3, 4), 0x12345678u);
    EXPECT_EQ(*s.GetPixel(4, 3), 0x12345678u);
    EXPECT_EQ(*s.GetPixel(4, 4), 0xFFBFBFBFu);
    EXPECT_EQ(*s.GetPixel(15, 7), 0xFFFFFFFFu);
    EXPECT_EQ(*s.GetPixel(15, 8), 0x12345678u);
}

TEST(SurfaceTest, BlendPixelTable)
{
    // Over opaque pixels the products are divided by 256 and cut: white at alpha 254 over black
    // gives 255 × 254 / 256 = 253, or 0xFD. Alpha 255 is therefore a separate copying case, as the
    // same division would turn 255 into 254. Over half-transparent pixels the result is rounded
    // instead.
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
        // BlendPixel writes its result over the destination, so it works on a copy of the table's
        // value.
        uint32_t d = c.destination;
        CSurface::BlendPixel(&d, c.source);
        EXPECT_EQ(d, c.expected);
    }
}

TEST(SurfaceTest, BlendSamplesTable)
{
    // The four weights are parts of 65536. With no alpha at all there is no colour to average, and
    // the result is transparent white rather than zero.
    EXPECT_EQ(CSurface::BlendSamples(0, 16384, 0, 16384, 0, 16384, 0, 16384), 0x00FFFFFFu);
    EXPECT_EQ(CSurface::BlendSamples(0xFF336699, 16384, 0xFF336699, 16384, 0xFF336699, 16384, 0xFF336699, 16384),
        0xFF336699u);
    // Transparent samples do not pull the colour: only the opaque half counts.
    EXPECT_EQ(CSurface::BlendSamples(0xFF0000FF, 32768, 0x00FF0000, 32768, 0, 0, 0, 0), 0x800000FFu);
    // Both samples are opaque, so the blue is the plain average of 0 and 254, which is 127.
    EXPECT_EQ(CSurface::BlendSamples(0xFF000000, 32768, 0xFF0000FE, 32768, 0, 0, 0, 0), 0xFF00007Fu);
}

TEST(SurfaceTest, BilinearSampleWrapsAround)
{
    // Both rows are alike, so nothing but the column weights can affect these results. The blues
    // are 0, 40, 80 and 120, and -1 wraps to column 3 with 120, or 0x78.
    CSurface s(4, 2);
    for (int x = 0; x < 4; ++x) {
        *s.GetPixel(x, 0) = 0xFF000000u | uint32_t(x * 40);
        *s.GetPixel(x, 1) = 0xFF000000u | uint32_t(x * 40);
    }
    EXPECT_EQ(s.SampleBilinear(-1.0f, 0.0f), 0xFF000078u); // column W - 1
    EXPECT_EQ(s.SampleBilinear(3.5f, 0.0f), 0xFF00003Cu); // half of column 3 (120) and column 0 (0)
    EXPECT_EQ(s.SampleBilinear(1.5f, 0.0f), 0xFF00003Cu); // half of 40 and 80
    EXPECT_EQ(s.SampleBilinear(5.0f, 0.0f), 0xFF000028u); // past the right edge: column 5 mod 4
    EXPECT_EQ(s.SampleBilinear(-4.0f, 0.0f), 0xFF000000u); // 4 + (-3 mod 4) - 1 = 0

    // Rows wrap the same way.
    CSurface rows(2, 4);
    // The greens now grow by row: -1 wraps to row 3 with 120, and 6 wraps to row 2 with 80. At
    // 1.25 the mix is 40 × 0.75 + 80 × 0.25 = 50, or 0x32.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            *rows.GetPixel(x, y) = 0xFF000000u | uint32_t(y * 40) << 8;
    EXPECT_EQ(rows.SampleBilinear(0.0f, -1.0f), 0xFF007800u);
    EXPECT_EQ(rows.SampleBilinear(0.0f, 3.5f), 0xFF003C00u);
    EXPECT_EQ(rows.SampleBilinear(0.0f, 6.0f), 0xFF005000u);
    // A quarter step gives a quarter weight (trunc(0.25 × 256) = 64).
    EXPECT_EQ(rows.SampleBilinear(0.0f, 1.25f), 0xFF003200u);
}

TEST(SurfaceTest, StretchBlendChoosesBilinearOnlyWhenShrinkingBothWays)
{
    // A source of alternating black and white columns: nearest keeps pure values, bilinear
    // sampling at fractional positions mixes them.
    CSurface source(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            *source.GetPixel(x, y) = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    // Half as wide but twice as high: one growing side is enough to select nearest sampling, so no
    // grey may appear.
    CSurface tall(50, 200);
    tall.StretchBlend(source, tall.GetRect());
    for (int x = 0; x < 50; ++x) {
        const uint32_t p = *tall.GetPixel(x, 10);
        EXPECT_TRUE(p == 0xFFFFFFFFu || p == 0xFF000000u) << x;
    }
    CSurface small(30, 30);
    small.StretchBlend(source, small.GetRect());
    // One mixed pixel is enough. The sample positions are 99 × j / 29, and the first and last of
    // them fall on whole columns, which stay pure.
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
    // Different sizes are allowed: the common top left part is copied, and pixels of a larger
    // target beyond the source keep their old value.
    small.CopyFrom(*big);
    EXPECT_EQ(*small.GetPixel(3, 2), *big->GetPixel(3, 2));
    CSurface larger(12, 12);
    larger.Fill(0x11111111);
    larger.CopyFrom(*big);
    EXPECT_EQ(*larger.GetPixel(9, 7), *big->GetPixel(9, 7));
    EXPECT_EQ(*larger.GetPixel(10, 7), 0x11111111u);
    EXPECT_EQ(*larger.GetPixel(0, 8), 0x11111111u);

    // A row outside the surface is answered with row 0, not null, so a caller cannot detect a bad
    // row from the result.
    EXPECT_EQ(big->GetRowChecked(-1), big->GetRow(0));
    EXPECT_EQ(big->GetRowChecked(8), big->GetRow(0));
    EXPECT_EQ(big->GetRowChecked(7), big->GetRow(7));
    // A column outside gives null. A pixel lookup thus has two rules: its column is refused, its
    // row falls back to 0.
    EXPECT_EQ(big->GetPixelChecked(10, 0), nullptr);
    EXPECT_EQ(big->GetPixelChecked(-1, 0), nullptr);
    EXPECT_EQ(big->GetPixelChecked(9, 0), big->GetPixel(9, 0));
    EXPECT_EQ(big->GetPixelChecked(2, -5), big->GetPixel(2, 0)); // the row is checked the other way
    EXPECT_EQ(big->GetPixelChecked(2, 8), big->GetPixel(2, 0));
    // A rectangle without height gives no view, nor does one that lies wholly outside.
    EXPECT_EQ(big->SubView({ 2, 3, 6, 3 }), nullptr);
    EXPECT_EQ(big->SubView({ 20, 20, 30, 30 }), nullptr);

    CSurface part(3, 2);
    part.CopyRectFrom(*big, { 5, 4, 8, 6 });
    EXPECT_EQ(*part.GetPixel(0, 0), *big->GetPixel(5, 4));
    EXPECT_EQ(*part.GetPixel(2, 1), *big->GetPixel(7, 5));

    CSurface canvas(6, 6);
    // The 3 x 2 part is placed two columns and one row from the corner of the 6 x 6 canvas, so
    // just its first two pixels fit.
    canvas.PasteAt(part, { 4, 5 });
    EXPECT_EQ(*canvas.GetPixel(4, 5), *big->GetPixel(5, 4));
    EXPECT_EQ(*canvas.GetPixel(5, 5), *big->GetPixel(6, 4));
    EXPECT_EQ(*canvas.GetPixel(3, 5), 0u);
}

TEST(SurfaceTest, RegionBlendScalesOnlyTheVisiblePart)
{
    std::unique_ptr<CSurface> source = MakeFilled(10, 10, 0xFF00FF00);
    CSurface target(20, 20);
    // Ten pixels go onto ten, so this shows the placement alone: column 14 is the last one drawn
    // and 15 is already outside.
    target.StretchBlendRegion(*source, { 0, 0, 10, 10 }, { 5, 5, 15, 15 });
    EXPECT_EQ(*target.GetPixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(*target.GetPixel(14, 14), 0xFF00FF00u);
    EXPECT_EQ(*target.GetPixel(4, 5), 0u);
    EXPECT_EQ(*target.GetPixel(15, 14), 0u);
    // The source rectangle is clipped on its own: its inside part fills the whole destination.
    std::unique_ptr<CSurface> columns = MakeColumns(4, 4, 40);
    CSurface wide(8, 8);
    // The source rectangle shrinks to columns 0 and 1, which are spread over eight pixels: pixel 7
    // reads column 7 × 2 / 8 = 1, whose blue is 40, or 0x28. The destination is not shortened by
    // the part cut off.
    wide.StretchBlendRegion(*columns, { -4, 0, 2, 4 }, { 0, 0, 8, 8 });
    EXPECT_EQ(*wide.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(*wide.GetPixel(7, 7), 0xFF000028u);
    CSurface untouched(8, 8);
    // The first source rectangle starts at the surface's width, 4, and the second call's
    // destination starts at 8, the target's width. Either leaves nothing to draw.
    untouched.StretchBlendRegion(*columns, { 4, 0, 8, 4 }, { 0, 0, 8, 8 });
    untouched.StretchBlendRegion(*columns, { 0, 0, 4, 4 }, { 8, 0, 9, 8 });
    EXPECT_EQ(*untouched.GetPixel(0, 0), 0u);
    EXPECT_EQ(*untouched.GetPixel(7, 7), 0u);
}

TEST(BitmapLayerTest, LayersOwnTheirSurfaces)
{
    CBitmapLayer empty(std::unique_ptr<CSurface>(nullptr));
    EXPECT_EQ(empty.GetSurface(), nullptr);
    EXPECT_EQ(empty.GetWidth(), 0);

    // 3 × 2 pixels of four bytes each.
    EXPECT_EQ(CSurface(3, 2).GetByteLength(), 24);
    // The factory adds a name, flag 1 and white pixels; a layer built directly with a colour
    // starts with an empty name and flag 0.
    std::unique_ptr<CBitmapLayer> layer = CreateBitmapLayer(3, 2);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetName(), u"BitmapLayer");
    EXPECT_EQ(layer->GetFlag(), 1);
    EXPECT_EQ(*layer->GetSurface()->GetPixel(2, 1), 0xFFFFFFFFu);
    layer->SetOpacity(7);
    EXPECT_TRUE(layer->SetVisible(false)); // the previous value
    // The clone takes over the settings but gets pixels of its own, so the write to the original
    // below must not reach it.
    std::unique_ptr<CBitmapLayer> copy = layer->Clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->GetSurface(), layer->GetSurface());
    EXPECT_EQ(copy->GetOpacity(), 7);
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_EQ(copy->GetFlag(), 1);
    *layer->GetSurface()->GetPixel(0, 0) = 0;
    EXPECT_EQ(*copy->GetSurface()->GetPixel(0, 0), 0xFFFFFFFFu);
    // One zero side is enough for the factory to return null instead of a layer without pixels.
    EXPECT_EQ(CreateBitmapLayer(0, 0), nullptr);
    EXPECT_EQ(CreateBitmapLayer(5, 0), nullptr);
}

// A layer gives its own pixels away without a copy; pixels it shares with another holder are
// copied, so the holder's picture stays as it was whatever the taker does with them.
TEST(BitmapLayerTest, TakingTheSurfaceCopiesOnlySharedPixels)
{
    for (const bool shared : { false, true }) {
        SCOPED_TRACE(shared ? "shared" : "own");
        std::shared_ptr<CSurface> surface = MakeGradient(5, 3);
        // The buffer's address is noted before the take; comparing it afterwards tells a
        // handed-over surface from a copied one.
        const uint8_t* bits = surface->GetBits();
        const std::unique_ptr<CSurface> expected = surface->Clone();
        CBitmapLayer layer(surface);
        // Dropping this reference leaves the layer as the sole holder, which is the condition for
        // giving the pixels away.
        if (!shared)
            surface.reset();
        std::unique_ptr<CSurface> taken = layer.TakeSurface();
        ASSERT_TRUE(taken);
        // In both cases the layer ends up without a surface, and its width reads 0.
        EXPECT_EQ(layer.GetSurface(), nullptr);
        EXPECT_EQ(layer.GetWidth(), 0);
        EXPECT_TRUE(SamePixels(*taken, *expected));
        EXPECT_EQ(taken->GetBits() == bits, !shared);
        // Painting over the taken surface would show in `surface` if the two still shared a
        // buffer.
        taken->Fill(0xFF123456u);
        if (shared)
            EXPECT_TRUE(SamePixels(*surface, *expected));
    }
    CBitmapLayer empty(nullptr);
    EXPECT_EQ(empty.TakeSurface(), nullptr);
}

TEST(SurfaceTest, KitBitmapsComeBackWithoutAnotherCopy)
{
    std::unique_ptr<CSurface> image = MakeGradient(5, 4);
    LTBITMAP bitmap;
    ASSERT_TRUE(image->CopyToLeadBitmap(&bitmap));
    // Kept so that the check below can show that the new surface uses the bitmap's own buffer.
    const uint8_t* data = bitmap.Data;
    std::unique_ptr<CSurface> back = CreateSurfaceFromLeadBitmap(&bitmap);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetBits(), data);
    EXPECT_TRUE(SamePixels(*image, *back));
    EXPECT_EQ(back->GetWidth(), 5);
    // A bitmap without allocated data has nothing to hand over, so the result is null.
    LTBITMAP unallocated;
    EXPECT_EQ(CreateSurfaceFromLeadBitmap(&unallocated), nullptr);
}


TEST(SurfaceTest, ScalingMapsColumnsByTheDocumentedFormulas)
{
    // Shrinking 5 to 3 samples columns 4 × j / 2 = 0, 2 and 4. Shrinking 4 to 3 puts the middle
    // pixel at 3 × 1 / 2 = 1.5, between blues 40 and 80, hence 60. Growing 3 to 7 reads j × 3 / 7,
    // cut, which gives columns 0, 0, 0, 1, 1, 2, 2.
    struct Case {
        const char* name;
        int sourceWidth, destinationWidth;
        std::vector<uint32_t> blues; // of the destination's first row
    } cases[] = {
        // Shrinking both ways: bilinear at (S − 1) × j / (D − 1).
        { "5 to 3 hits columns 0, 2 and 4", 5, 3, { 0, 80, 160 } },
        { "4 to 3 mixes columns 1 and 2 half and half", 4, 3, { 0, 60, 120 } },
        // Not smaller both ways: nearest at j × S / D, truncated.
        { "4 to 8 doubles each column", 4, 8, { 0, 0, 40, 40, 80, 80, 120, 120 } },
        { "3 to 7 truncates", 3, 7, { 0, 0, 0, 40, 40, 80, 80 } },
        { "equal size copies", 3, 3, { 0, 40, 80 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Square: rows map as columns do, greens as blues.
        std::unique_ptr<CSurface> source = MakeColumns(c.sourceWidth, c.sourceWidth, 40, 40);
        const int d = c.destinationWidth;
        CSurface destination(d, d);
        destination.StretchBlend(*source, destination.GetRect());
        // The greens use the same step of 40 as the blues, so one table serves for rows and
        // columns alike.
        for (int i = 0; i < d; ++i)
            for (int j = 0; j < d; ++j)
                EXPECT_EQ(*destination.GetPixel(j, i), 0xFF000000u | c.blues[size_t(i)] << 8 | c.blues[size_t(j)])
                    << j << "," << i;
    }
    // Only the rectangle is drawn, each of its pixels still mapped over the whole surface.
    std::unique_ptr<CSurface> source = MakeColumns(4, 4, 40);
    CSurface destination(8, 8);
    // Pixels 2 and 3 read columns 2 × 4 / 8 = 1 and 3 × 4 / 8 = 1.5, cut to 1. Had the rectangle
    // been the scaling target, pixel 2 would have read column 0.
    destination.StretchBlendNearest(*source, { 2, 1, 4, 2 });
    EXPECT_EQ(*destination.GetPixel(1, 1), 0u);
    EXPECT_EQ(*destination.GetPixel(2, 1), 0xFF000028u);
    EXPECT_EQ(*destination.GetPixel(3, 1), 0xFF000028u);
    EXPECT_EQ(*destination.GetPixel(4, 1), 0u);
    EXPECT_EQ(*destination.GetPixel(2, 2), 0u);
    CSurface small(3, 3);
    // Pixel 1 of 3 samples column 4 × 1 / 2 = 2, whose blue is 80, or 0x50. The greens are zero as
    // no row step is given.
    small.StretchBlendBilinear(*MakeColumns(5, 5, 40), { 1, 0, 2, 3 });
    EXPECT_EQ(*small.GetPixel(0, 0), 0u);
    EXPECT_EQ(*small.GetPixel(1, 2), 0xFF000050u);
    EXPECT_EQ(*small.GetPixel(2, 2), 0u);
}

TEST(SurfaceTest, SizesViewsAndRelease)
{
    // Negative sides are taken by their absolute value, giving 3 x 2 with a stride of 3 × 4 bytes;
    // a zero side makes Create fail.
    CSurface negative(-3, -2);
    EXPECT_EQ(negative.GetWidth(), 3);
    EXPECT_EQ(negative.GetHeight(), 2);
    EXPECT_EQ(negative.GetStride(), 12);
    EXPECT_EQ(negative.GetByteLength(), 24);
    EXPECT_FALSE(CSurface().Create(0, 5));
    EXPECT_FALSE(CSurface().Create(5, 0));

    CSurface parent(10, 8);
    parent.Fill(0xFF445566);
    // A view is not clipped: it has the rectangle's full size over the parent's stride.
    std::unique_ptr<CSurface> view = parent.SubView({ 8, 6, 12, 10 });
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsView());
    EXPECT_EQ(view->GetWidth(), 4);
    EXPECT_EQ(view->GetHeight(), 4);
    EXPECT_EQ(view->GetStride(), 40);
    // Counted from the view's first byte to the end of its last row: three full parent strides and
    // then four pixels, 136 bytes in all, not height × stride.
    EXPECT_EQ(view->GetByteLength(), 3 * 40 + 4 * 4);
    EXPECT_EQ(view->GetBits(), reinterpret_cast<uint8_t*>(parent.GetPixel(8, 6)));
    std::unique_ptr<CSurface> inner = parent.SubView({ 1, 2, 3, 4 });
    // A view has no pixels of its own, so filling it writes into the parent. The neighbours at
    // column 3 and row 4 prove that the fill steps by the parent's stride and stops at the view's
    // edges.
    inner->Fill(0xFF000001);
    EXPECT_EQ(*parent.GetPixel(1, 2), 0xFF000001u);
    EXPECT_EQ(*parent.GetPixel(2, 3), 0xFF000001u);
    EXPECT_EQ(*parent.GetPixel(3, 3), 0xFF445566u);
    EXPECT_EQ(*parent.GetPixel(1, 4), 0xFF445566u);
    // Releasing a view leaves the pixels it looked at alone.
    inner->Release();
    // Releasing a view does not reset its size, whereas the owner released below goes back to zero
    // in width, height, stride and byte length.
    EXPECT_EQ(inner->GetWidth(), 2);
    EXPECT_EQ(*parent.GetPixel(1, 2), 0xFF000001u);

    parent.Release();
    EXPECT_TRUE(parent.IsEmpty());
    EXPECT_EQ(parent.GetWidth(), 0);
    EXPECT_EQ(parent.GetHeight(), 0);
    EXPECT_EQ(parent.GetStride(), 0);
    EXPECT_EQ(parent.GetByteLength(), 0);
}

TEST(SurfaceTest, ASurfaceWithoutPixelsIgnoresEveryOperation)
{
    // Default construction allocates nothing. The calls below must return without touching memory,
    // and the queries answer with zero, null or false.
    CSurface empty;
    std::unique_ptr<CSurface> other = MakeGradient(4, 4);
    empty.Fill(1);
    empty.DrawCheckerboard();
    empty.BlendOver(*other);
    empty.CopyFrom(*other);
    empty.CopyRectFrom(*other, { 0, 0, 2, 2 });
    empty.PasteAt(*other, { 0, 0 });
    empty.StretchBlend(*other, { 0, 0, 4, 4 });
    empty.StretchBlendRegion(*other, { 0, 0, 4, 4 }, { 0, 0, 4, 4 });
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.SampleBilinear(0.5f, 0.5f), 0u);
    EXPECT_EQ(empty.GetPixelChecked(0, 0), nullptr);
    EXPECT_EQ(empty.Clone(), nullptr);
    EXPECT_EQ(empty.SubView({ 0, 0, 1, 1 }), nullptr);
    LTBITMAP bitmap;
    EXPECT_FALSE(empty.CopyToLeadBitmap(&bitmap));
    EXPECT_EQ(ToGdiplusBitmap(empty), nullptr);
    // And nothing comes from it onto a surface that has pixels.
    const std::unique_ptr<CSurface> before = other->Clone();
    // The reverse direction matters as well: an empty source must leave the target as it is, not
    // clear it.
    other->BlendOver(empty);
    other->CopyFrom(empty);
    other->StretchBlend(empty, other->GetRect());
    EXPECT_TRUE(SamePixels(*other, *before));
}

TEST(SurfaceTest, RectangleCopiesStayInsideBothSurfaces)
{
    std::unique_ptr<CSurface> source = MakeGradient(10, 8);
    // The rectangle is first cut to the source, and what is left goes to the target's top left
    // corner. For { -2, -1, 2, 1 } two columns and one row remain, and they land at 0, 0, not
    // shifted by the part cut off.
    struct Case {
        const char* name;
        RECT rect;
        int width, height; // copied from the rectangle's top-left inside the source
    } cases[] = {
        { "inside", { 2, 3, 5, 5 }, 3, 2 },
        { "reaching past the source", { 8, 6, 14, 12 }, 2, 2 },
        { "starting before the source", { -2, -1, 2, 1 }, 2, 1 },
        { "no width", { 4, 4, 4, 6 }, 0, 0 },
        { "inverted", { 5, 5, 3, 7 }, 0, 0 },
        { "outside", { 20, 20, 25, 25 }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSurface target(6, 6);
        target.Fill(0x11111111);
        target.CopyRectFrom(*source, c.rect);
        const int left = std::max<int>(c.rect.left, 0), top = std::max<int>(c.rect.top, 0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // Pixels beyond the copied part must still hold the fill value, so a copy that
                // writes too much fails as well.
                const bool copied = x < c.width && y < c.height;
                ASSERT_EQ(*target.GetPixel(x, y), copied ? *source->GetPixel(left + x, top + y) : 0x11111111u)
                    << x << "," << y;
            }
    }

    // The right and bottom overhang is cut, but a negative position copies nothing at all, even
    // though part of the picture would fall inside.
    struct Paste {
        const char* name;
        POINT at;
        int copiedColumns, copiedRows;
    } pastes[] = {
        { "inside", { 1, 2 }, 3, 2 },
        { "cut at the right and bottom", { 4, 5 }, 2, 1 },
        { "at the right edge copies nothing", { 6, 0 }, 0, 0 },
        { "past the right edge", { 7, 0 }, 0, 0 },
        { "negative", { -1, 0 }, 0, 0 },
    };
    std::unique_ptr<CSurface> part = MakeGradient(3, 2, 0x77);
    for (const Paste& p : pastes) {
        SCOPED_TRACE(p.name);
        CSurface target(6, 6);
        target.PasteAt(*part, p.at);
        // Counting works because a new surface starts zero-filled and the pasted picture has no
        // zero pixel.
        int changed = 0;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (*target.GetPixel(x, y) != 0) {
                    ++changed;
                    ASSERT_EQ(*target.GetPixel(x, y), *part->GetPixel(x - p.at.x, y - p.at.y));
                }
        EXPECT_EQ(changed, p.copiedColumns * p.copiedRows);
    }
}

TEST(SurfaceTest, BlendOverCoversTheCommonTopLeftPart)
{
    CSurface target(4, 3);
    target.Fill(0xFF000000);
    // Narrower but taller than the target, so the common part is 3 x 3: column 2 is blended and
    // column 3 stays black.
    std::unique_ptr<CSurface> over = MakeFilled(3, 5, 0x80FFFFFF);
    target.BlendOver(*over);
    EXPECT_EQ(*target.GetPixel(2, 2), 0xFF7F7F7Fu);
    EXPECT_EQ(*target.GetPixel(3, 0), 0xFF000000u);
}

TEST(SurfaceTest, DrawCopiesOrStretchesOntoADeviceContext)
{
    // The green pixel marks the second row, so a picture drawn upside down on the device context
    // would be noticed.
    std::unique_ptr<CSurface> source = MakeColumns(2, 2, 100);
    *source->GetPixel(0, 1) = 0xFF00FF00u;
    CSurface target(6, 6);
    target.Fill(0xFF123456);
    // The rectangle is 2 x 2, the same as the source, so the pixels are copied one to one; its
    // right and bottom edges are exclusive.
    source->Draw(target.GetDC(), { 1, 2, 3, 4 });
    EXPECT_EQ(*target.GetPixel(1, 2), 0xFF000000u);
    EXPECT_EQ(*target.GetPixel(2, 2), 0xFF000064u);
    EXPECT_EQ(*target.GetPixel(1, 3), 0xFF00FF00u);
    EXPECT_EQ(*target.GetPixel(0, 2), 0xFF123456u);
    EXPECT_EQ(*target.GetPixel(3, 3), 0xFF123456u);
    // A rectangle of another size stretches the whole surface into it.
    CSurface stretched(4, 4);
    source->Draw(stretched.GetDC(), { 0, 0, 4, 4 });
    EXPECT_EQ(*stretched.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(*stretched.GetPixel(3, 0), 0xFF000064u);
    EXPECT_EQ(*stretched.GetPixel(0, 3), 0xFF00FF00u);
}

// A read-only stream over bytes in memory.
class BytesStream : public IStream {
public:
    explicit BytesStream(std::string bytes)
        : m_bytes(std::move(bytes))
    {
    }
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, because the streams live on the test's stack and must not be deleted when a
    // reader releases them.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override
    {
        // The position never passes the end, so the subtraction cannot wrap around; at the end it
        // gives 0 and nothing is copied.
        const size_t n = std::min<size_t>(size, m_bytes.size() - m_pos);
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        // By the stream's contract the caller may pass null when it does not want the count.
        if (read)
            *read = ULONG(n);
        // A short read is reported as S_FALSE, which still counts as success, so a reader learns
        // of the end without an error.
        return n < size ? S_FALSE : S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

private:
    std::string m_bytes;
    // Advances with each Read and is never set back, so one stream serves a single pass over its
    // bytes.
    size_t m_pos { 0 };
};

TEST(SurfaceTest, GdiplusConversionsKeepEveryPixel)
{
    std::unique_ptr<CSurface> image = MakeGradient(7, 5);
    *image->GetPixel(3, 2) = 0x80102030u; // half transparent: not premultiplied on the way
    std::unique_ptr<Gdiplus::Bitmap> bitmap = ToGdiplusBitmap(*image);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetWidth(), 7u);
    EXPECT_EQ(bitmap->GetHeight(), 5u);
    // The cast to the base class picks the overload taking an image; the null below needs it for
    // the same reason.
    std::unique_ptr<CSurface> back = CreateSurfaceFromImage(static_cast<Gdiplus::Image*>(bitmap.get()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePixels(*back, *image));
    EXPECT_EQ(CreateSurfaceFromImage(static_cast<Gdiplus::Image*>(nullptr)), nullptr);

    // From a stream holding a PNG file, as decoded; a stream of no picture gives null.
    std::unique_ptr<CSurface> opaque = MakeGradient(6, 4);
    // PNG is lossless, so the decoded picture can be compared pixel by pixel.
    BytesStream png(PngBytes(*opaque));
    std::unique_ptr<CSurface> decoded = CreateSurfaceFromStream(&png);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(SamePixels(*decoded, *opaque));
    BytesStream junk("not a picture");
    EXPECT_EQ(CreateSurfaceFromStream(&junk), nullptr);
    EXPECT_EQ(CreateSurfaceFromStream(nullptr), nullptr);
}

TEST(SurfaceTest, KitBitmapsOfOtherLayoutsComeBackUpright)
{
    // 24 bits, stored bottom up: converted to 32 bits and turned upright.
    LTBITMAP bitmap;
    ASSERT_EQ(LtCreateBitmap(&bitmap, TYPE_CONV, 2, 2, 24, ORDER_BGR, nullptr, BOTTOM_LEFT), LT_SUCCESS);
    // The bitmap starts at the bottom left, so the first row in memory is the lower one of the
    // picture.
    const uint8_t bottom[6] = { 1, 2, 3, 4, 5, 6 }, top[6] = { 7, 8, 9, 10, 11, 12 };
    std::memcpy(bitmap.Data, bottom, 6);
    // The second row begins at BytesPerLine, which may be more than the 6 bytes of pixels because
    // rows can be padded.
    std::memcpy(bitmap.Data + bitmap.BytesPerLine, top, 6);
    std::unique_ptr<CSurface> surface = CreateSurfaceFromLeadBitmap(&bitmap);
    ASSERT_TRUE(surface);
    // Bytes 7, 8, 9 are blue, green and red, which read as 0x090807 in a pixel. The mask leaves
    // the alpha byte out of the check, as the 24-bit source has none.
    EXPECT_EQ(*surface->GetPixel(0, 0) & 0xFFFFFFu, 0x090807u);
    EXPECT_EQ(*surface->GetPixel(1, 0) & 0xFFFFFFu, 0x0C0B0Au);
    EXPECT_EQ(*surface->GetPixel(0, 1) & 0xFFFFFFu, 0x030201u);
    EXPECT_EQ(*surface->GetPixel(1, 1) & 0xFFFFFFu, 0x060504u);
    EXPECT_EQ(CreateSurfaceFromLeadBitmap(nullptr), nullptr);
}

// A layer that counts its change notices.
class CountingLayer : public CBitmapLayer {
public:
    using CBitmapLayer::CBitmapLayer;
    int changes { 0 };

protected:
    // The setters reach this hook through the base class, so the counter tells whether they saw a
    // real change.
    void OnChanged() override { ++changes; }
};

TEST(BitmapLayerTest, SettersAnswerThePreviousValueAndNoteRealChanges)
{
    CountingLayer layer(3, 2, 0x12345678u);
    EXPECT_EQ(*layer.GetSurface()->GetPixel(2, 1), 0x12345678u);
    EXPECT_EQ(layer.GetOpacity(), 255);
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_EQ(layer.GetFlag(), 0);
    EXPECT_TRUE(layer.GetName().empty());
    EXPECT_EQ(layer.GetRect().right, 3);
    EXPECT_EQ(layer.GetSize().cy, 2);

    // Setting the value already held returns it without a notice; the counter moves on the two
    // real changes that follow.
    EXPECT_EQ(layer.SetOpacity(255), 255);
    EXPECT_EQ(layer.changes, 0);
    EXPECT_EQ(layer.SetOpacity(10), 255);
    EXPECT_EQ(layer.SetOpacity(20), 10);
    EXPECT_EQ(layer.changes, 2);
    EXPECT_TRUE(layer.SetVisible(true));
    EXPECT_EQ(layer.changes, 2);
    EXPECT_TRUE(layer.SetVisible(false));
    EXPECT_EQ(layer.changes, 3);
    // A new flag is not noted as a change: the counter stays at 3 after two different flags.
    EXPECT_EQ(layer.SetFlag(4), 0);
    EXPECT_EQ(layer.SetFlag(5), 4);
    EXPECT_EQ(layer.changes, 3);
    // Unlike the other setters, this one answers with the new name; the previous one was empty.
    EXPECT_EQ(layer.SetName(u"사진"), u"사진");

    CBitmapLayer white(2, 2);
    EXPECT_EQ(*white.GetSurface()->GetPixel(1, 1), 0xFFFFFFFFu);
    // The opacity is kept, not applied: drawing uses the pixels' own alpha.
    white.SetOpacity(0);
    CSurface target(2, 2);
    white.BlendOnto(target);
    EXPECT_EQ(*target.GetPixel(1, 1), 0xFFFFFFFFu);
    CSurface big(4, 4);
    // The first rectangle is the place in the target and the second the part of the layer, so 0, 0
    // to 2, 2 lands at the lower right.
    white.DrawInto(big, { 2, 2, 4, 4 }, { 0, 0, 2, 2 });
    EXPECT_EQ(*big.GetPixel(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(*big.GetPixel(1, 1), 0u);
    // A surface without pixels counts as no surface, so GetSurface gives null and both drawing
    // calls below do nothing.
    CBitmapLayer empty(std::unique_ptr<CSurface>(new CSurface()));
    EXPECT_EQ(empty.GetSurface(), nullptr);
    empty.BlendOnto(target);
    empty.DrawInto(big, big.GetRect(), big.GetRect());
}

// Adds nothing to the fixture; it just groups these tests under a name of their own.
class HistoryStoreTest : public EditorCoreTest { };

TEST_F(HistoryStoreTest, TheNewestListHoldsOnlyTheCurrentRecord)
{
    CHistoryStore store;
    // An empty store has no current record, so the list comes back empty instead of holding a null
    // entry.
    EXPECT_TRUE(store.GetNewestHistory().Items().empty());
    EXPECT_TRUE(store.GetFirstList().Items().empty());
    auto first = std::make_shared<CHistoryMemento>();
    ASSERT_TRUE(first->SetImage(*MakeFilled(2, 2, 0xFF000000)));
    store.AddHistory(first);
    auto second = std::make_shared<CHistoryMemento>();
    ASSERT_TRUE(second->SetImage(*MakeFilled(2, 2, 0xFFFFFFFF)));
    store.AddHistory(second);
    // Refilled on each call: one record, the current one.
    for (int i = 0; i < 2; ++i) {
        const auto newest = store.GetNewestHistory().Items();
        ASSERT_EQ(newest.size(), 1u);
        EXPECT_EQ(newest[0], store.GetHistoryMgr().GetCurrent());
        EXPECT_EQ(newest[0], second);
    }
    EXPECT_TRUE(store.GetFirstList().Items().empty());
    // Addresses are compared to show that the manager works on the store's own histories and not
    // on copies.
    EXPECT_EQ(&store.GetAllManager().GetRecordHistory(), &store.GetHistoryMgr());
    EXPECT_EQ(&store.GetAllManager().GetFunctionHistory(), &store.GetFunctionHistoryMgr());
    EXPECT_EQ(store.GetAllManager().GetDepth(), 300);
}

} // namespace
} // namespace editor::test
