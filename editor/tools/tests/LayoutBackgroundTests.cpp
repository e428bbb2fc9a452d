/*
 * Checks the background of a collage layout: which object the layout holds after a setter call,
 * and which pixels that object paints. Tests set a colour, skin or picture file on the layout
 * property, cast GetBackground() to the concrete kind, then draw through a GDI+ graphics on a
 * surface's DC and read pixels back. Surfaces are filled grey first, so a grey pixel afterwards is
 * one the drawing did not touch. The graphics object lives in a block of its own, so it is gone
 * before the pixels are read.
 */
#include "ToolFixture.h"

#include "content/bitmap/CZPGdiplusBitmap.h"
#include "tools/collage/CLayoutProperty.h"
#include "winutf.h"

#include "gdiplus.h"
#include "wingdi.h"

using namespace content;

namespace editor::tools::test {
namespace {

// A 10 × 10 skin: the left half red, the right half blue.
std::unique_ptr<Gdiplus::Bitmap> Skin()
{
    auto skin = MakeFilled(10, 10, kBlue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            *skin->GetPixel(x, y) = kRed;
    return ToGdiplusBitmap(*skin);
}

// Compares channels instead of exact colours, because scaling may blend red and blue where they
// meet. The pixel is 0xAARRGGBB, so red sits in bits 16 to 23, and alpha must be full. Equal red
// and blue satisfy neither helper.
bool Reddish(uint32_t pixel)
{
    return (pixel >> 16 & 0xFF) > (pixel & 0xFF) && (pixel >> 24) == 0xFF;
}

bool Bluish(uint32_t pixel)
{
    return (pixel & 0xFF) > (pixel >> 16 & 0xFF) && (pixel >> 24) == 0xFF;
}

class LayoutBackgroundTest : public ToolTest { };

TEST_F(LayoutBackgroundTest, ColourChangesKeepTheObjectAndOtherKindsReplaceIt)
{
    CLayoutProperty holder;
    auto* first = dynamic_cast<DrawBackgroundColor*>(holder.GetBackground());
    ASSERT_NE(first, nullptr);
    // A new holder already has a background object, and it is white.
    EXPECT_EQ(first->GetColor(), 0xFFFFFFu);
    holder.SetBackgroundColor(RGB(1, 2, 3));
    holder.SetBackgroundColor(RGB(4, 5, 6));
    // The pointer is compared, not just the colour: a second colour has to change the existing
    // object in place.
    EXPECT_EQ(holder.GetBackground(), first);
    EXPECT_EQ(first->GetColor(), RGB(4, 5, 6));
    // The kind changes even though no such skin can be loaded. The result is a skin object without
    // a picture.
    holder.SetBackgroundSkin(u"missing.png");
    auto* skin = dynamic_cast<DrawBackgroundSkin*>(holder.GetBackground());
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(skin->HasPicture());
    // A missing skin draws nothing.
    CSurface surface(20, 20);
    surface.Fill(kGrey);
    {
        Gdiplus::Graphics graphics(surface.GetDC());
        const RECT r { 0, 0, 20, 20 };
        const bool final = true;
        holder.DrawBackground(&graphics, &r, &final, canvas.get());
    }
    EXPECT_EQ(*surface.GetPixel(5, 5), kGrey);
    holder.SetBackgroundImage(u"/no/such/file.png");
    // Unlike a missing skin, an unreadable picture file leaves the current background in place, so
    // the earlier skin pointer still matches.
    EXPECT_EQ(holder.GetBackground(), skin);
    holder.SetBackgroundColor(RGB(255, 0, 0));
    EXPECT_NE(dynamic_cast<DrawBackgroundColor*>(holder.GetBackground()), nullptr);
    {
        Gdiplus::Graphics graphics(surface.GetDC());
        const RECT r { 2, 2, 12, 12 };
        const bool final = false;
        holder.DrawBackground(&graphics, &r, &final, canvas.get());
    }
    EXPECT_EQ(*surface.GetPixel(2, 2), kRed);
    // The rectangle is half-open: with right and bottom at 12, pixel 11 is the last one painted
    // and 12 stays grey.
    EXPECT_EQ(*surface.GetPixel(11, 11), kRed);
    EXPECT_EQ(*surface.GetPixel(12, 12), kGrey);
}

TEST_F(LayoutBackgroundTest, SkinTilesFromTheTopLeftAndCutsTheLastColumn)
{
    // The tile field is the expected tile width on the surface. The 10-pixel skin at 50 % gives 5,
    // so a width of 20 holds 4 tiles. A width of 31 holds 3 whole tiles and one more column.
    struct Case {
        const char* name;
        int width;
        double zoom;
        bool final;
        int tile;
        int wholeTiles;
        bool cutColumn;
    } cases[] = {
        { "three whole tiles", 30, 1.0, true, 10, 3, false },
        { "one pixel more shows the first column", 31, 1.0, true, 10, 3, true },
        { "on the canvas at 50 %: half-size tiles", 20, 0.5, false, 5, 4, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->SetZoom(c.zoom);
        DrawBackgroundSkin skin(u"none.png");
        // The picture is handed over directly, so the file name given to the constructor does not
        // matter here.
        skin.SetPicture(Skin());
        CSurface surface(40, 10);
        surface.Fill(kGrey);
        {
            Gdiplus::Graphics graphics(surface.GetDC());
            const RECT r { 0, 0, c.width, 10 };
            skin.Draw(&graphics, &r, &c.final, canvas.get());
        }
        for (int k = 0; k < c.wholeTiles; ++k) {
            SCOPED_TRACE(k);
            // A tile begins red and ends blue. For tile 2 at width 10 these are the columns 20 and
            // 29.
            EXPECT_TRUE(Reddish(*surface.GetPixel(k * c.tile, 5)));
            EXPECT_TRUE(Bluish(*surface.GetPixel(k * c.tile + c.tile - 1, 5)));
        }
        const int last = c.wholeTiles * c.tile;
        if (c.cutColumn) {
            EXPECT_TRUE(Reddish(*surface.GetPixel(last, 5)));
        }
        // The first column right of the rectangle stays grey, even where a cut tile would have
        // gone on: at width 31 the fourth tile would reach 40.
        EXPECT_EQ(*surface.GetPixel(c.width, 5), kGrey);
    }
    // A picture of no width or no height is a tile that would never advance: nothing is drawn.
    for (const SIZE size : { SIZE { 0, 10 }, SIZE { 10, 0 } }) {
        SCOPED_TRACE(size.cx);
        DrawBackgroundSkin skin(u"none.png");
        skin.SetPicture(std::make_unique<Gdiplus::Bitmap>(INT(size.cx), INT(size.cy), Gdiplus::PixelFormat32bppARGB));
        CSurface surface(40, 10);
        surface.Fill(kGrey);
        {
            Gdiplus::Graphics graphics(surface.GetDC());
            const RECT r { 0, 0, 40, 10 };
            const bool final = true;
            skin.Draw(&graphics, &r, &final, canvas.get());
        }
        EXPECT_EQ(*surface.GetPixel(0, 5), kGrey);
    }
}

TEST_F(LayoutBackgroundTest, APictureFileIsStretchedOverTheCollage)
{
    CLSID png {};
    ASSERT_TRUE(CZPGdiplusBitmap::EncoderFor(75, &png));
    // The Korean file name makes the path pass through the UTF-8 to UTF-16 conversion with letters
    // outside ASCII.
    const std::u16string path = win32::FromUtf8((root() / "배경.png").string());
    ASSERT_EQ(Skin()->Save(path.c_str(), &png), Gdiplus::Ok);
    CLayoutProperty holder;
    holder.SetBackgroundImage(path);
    auto* image = dynamic_cast<DrawBackgroundImage*>(holder.GetBackground());
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->HasPicture());
    // Its 10 × 10 over 40 × 20 from (4, 2): red to the middle, blue after, nothing around it.
    CSurface surface(50, 30);
    surface.Fill(kGrey);
    {
        Gdiplus::Graphics graphics(surface.GetDC());
        const RECT r { 4, 2, 44, 22 };
        const bool final = true;
        holder.DrawBackground(&graphics, &r, &final, canvas.get());
    }
    // The width grows four times, so the five red columns cover x 4 to 23 and the blue ones 24 to
    // 43. The samples at 20 and 28 keep clear of the blended seam.
    for (POINT p : { POINT { 4, 2 }, POINT { 20, 12 }, POINT { 4, 21 } })
        EXPECT_TRUE(Reddish(*surface.GetPixel(p.x, p.y))) << p.x << "," << p.y;
    for (POINT p : { POINT { 28, 12 }, POINT { 43, 2 }, POINT { 43, 21 } })
        EXPECT_TRUE(Bluish(*surface.GetPixel(p.x, p.y))) << p.x << "," << p.y;
    // One point just outside each side. Right 44 and bottom 22 are exclusive, so they are already
    // outside.
    for (POINT p : { POINT { 3, 12 }, POINT { 44, 12 }, POINT { 20, 1 }, POINT { 20, 22 } })
        EXPECT_EQ(*surface.GetPixel(p.x, p.y), kGrey) << p.x << "," << p.y;
}

} // namespace
} // namespace editor::tools::test
