/*
 * Draws loaded pictures onto small in-memory canvases and reads back single pixels to check
 * turning, clipping, transparency, matte colours and scaling quality. Most tests write a marked
 * picture to a temporary file, load it into a bitmap object and call Draw on a Canvas whose
 * background colour tells painted pixels from untouched ones. The last test goes the other way and
 * draws into the picture through its own DC. PNG and BMP pictures are compared exactly, while JPEG
 * colours are compared with a tolerance. The paint mode is shared toolkit state, so the test that
 * changes it puts it back.
 */
#include "content/bitmap/CZPLeadBitmap.h"
#include "BitmapFiles.h"

#include "TempEnv.h"

#include "ltdis.h"
#include "wingdi.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

// A memory DC over a white 32-bit bitmap.
class Canvas {
public:
    // The fill colour serves as the mark for "not painted", so a test should choose one that the
    // picture does not produce at the pixels it checks.
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255))
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, w, h);
        // The bitmap the DC came with is kept, because it has to be selected again before
        // teardown.
        m_old = SelectObject(m_dc, m_bitmap);
        const RECT all { 0, 0, w, h };
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        // Order matters: GDI does not delete a bitmap that is selected into a DC, so the old one
        // goes back in first, then the bitmap and finally the DC are deleted.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
};

class LeadBitmapDrawTest : public glimmora::test::TempEnvTest {
protected:
    // A 16 x 16 PNG: left half transparent, then a column of half-transparent red, the rest
    // as Marked paints it (green block at the top right, grey below).
    BitmapPtr SeeThrough(const char* name, COLORREF grey = kGrey)
    {
        LTBITMAP picture = Marked(16, 16, 32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = picture.Data + size_t(picture.BytesPerLine) * y + x * 4;
                // Recolouring the lower right block gives two pictures of equal size and equal
                // alpha that still differ in their pixels. AMatteCopyFollowsTheLoadedPicture
                // depends on that difference.
                if (y >= 8 && x >= 9) {
                    p[0] = GetBValue(grey);
                    p[1] = GetGValue(grey);
                    p[2] = GetRValue(grey);
                }
                // Column 8 is red over its full height, so any row can be used to check blending.
                if (x == 8) {
                    p[0] = GetBValue(kRed);
                    p[1] = GetGValue(kRed);
                    p[2] = GetRValue(kRed);
                }
                // Columns 0 to 7 get alpha 0, column 8 gets 128, and columns 9 to 15 get 255. The
                // colour bytes under alpha 0 stay as they were, so a draw that ignored alpha would
                // show them.
                p[3] = x < 8 ? 0 : x == 8 ? 128 : 255;
            }
        // The file stays in the test folder under this name, and a caller can load it again from
        // there.
        const fs::path path = root() / name;
        EXPECT_TRUE(Write(path, picture, FILE_PNG, 32, 6));
        BitmapPtr b = CreateBitmapObject(1);
        EXPECT_TRUE(b->LoadFile(U16(path).c_str(), 1));
        return b;
    }
};

// The matte rule for one channel pair, written out per channel.
COLORREF Flattened(COLORREF pixel, unsigned alpha, COLORREF over)
{
    // Dividing by 256 with a shift rounds towards the lower value. Channel 0 at alpha 128 over 255
    // gives 255 + (-32640 >> 8) = 255 - 128 = 127. At alpha 255 over 255 it gives 255 - 255 = 0,
    // so opaque pixels on a white matte keep their exact colour.
    auto mix = [alpha](int p, int c) { return (c + ((int(alpha) * (p - c)) >> 8)) & 0xFF; };
    return RGB(mix(GetRValue(pixel), GetRValue(over)), mix(GetGValue(pixel), GetGValue(over)),
        mix(GetBValue(pixel), GetBValue(over)));
}

TEST_F(LeadBitmapDrawTest, PaintsThePictureAsShown)
{
    const fs::path path = root() / "o.jpg";
    ASSERT_TRUE(Write(path, Marked(48, 24), FILE_JPEG, 24));
    // The stored 48 x 24 picture is now shown as 24 x 48. Stored (3, 2) in the red mark appears at
    // x = 23 - 2 = 21, y = 3.
    ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), 6), LT_SUCCESS);
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    ASSERT_EQ(b->GetWidth(), 24);

    Canvas canvas(24, 48);
    const RECT dest { 0, 0, 24, 48 };
    ASSERT_TRUE(b->Draw(canvas.dc(), nullptr, nullptr, &dest, nullptr, 0));
    EXPECT_TRUE(Near(GetPixel(canvas.dc(), 21, 3), kRed)); // top right, as orientation 6 shows it
    EXPECT_TRUE(Near(GetPixel(canvas.dc(), 21, 44), kGreen)); // bottom right
    EXPECT_TRUE(Near(GetPixel(canvas.dc(), 3, 3), kGrey));

    // A source rectangle is in shown coordinates; the destination clip limits the paint.
    Canvas part(8, 8);
    // This is the top right 8 x 8 of the shown picture, drawn at its own size. Canvas pixel (2, 2)
    // therefore comes from shown (18, 2), and the clip leaves columns 4 to 7 white.
    const RECT source { 16, 0, 24, 8 };
    const RECT small { 0, 0, 8, 8 };
    const RECT clip { 0, 0, 4, 8 };
    ASSERT_TRUE(b->Draw(part.dc(), &source, nullptr, &small, &clip, kZPDrawHighQuality));
    EXPECT_TRUE(Near(GetPixel(part.dc(), 2, 2), kRed));
    EXPECT_EQ(GetPixel(part.dc(), 6, 2), RGB(255, 255, 255));

    // The rectangle starts inside the picture but ends at 30, past the shown width of 24. Draw
    // refuses it rather than cutting it down.
    const RECT outside { 20, 0, 30, 8 };
    EXPECT_FALSE(b->Draw(part.dc(), &outside, nullptr, &small, nullptr, 0));
    BitmapPtr empty = CreateBitmapObject(1);
    EXPECT_FALSE(empty->Draw(part.dc(), nullptr, nullptr, &small, nullptr, 0));
}

TEST_F(LeadBitmapDrawTest, TransparencyIsComposited)
{
    LTBITMAP picture = Marked(16, 16, 32);
    // The left half becomes fully transparent but keeps its colours, including the red mark.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.Data[size_t(picture.BytesPerLine) * y + x * 4 + 3] = x < 8 ? 0 : 255;
    const fs::path path = root() / "a.png";
    ASSERT_TRUE(Write(path, picture, FILE_PNG, 32, 6));
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    ASSERT_TRUE(b->HasAlphaContent());
    Canvas canvas(16, 16);
    const RECT dest { 0, 0, 16, 16 };
    ASSERT_TRUE(b->Draw(canvas.dc(), nullptr, nullptr, &dest, nullptr, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 3), RGB(255, 255, 255)); // see-through red block
    // Opaque pixels must come through compositing unchanged, so these are compared exactly.
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 3), kGreen);
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 12), kGrey);
}

TEST_F(LeadBitmapDrawTest, TransparentPartsShowTheMatteColourOnceOneIsMade)
{
    BitmapPtr b = SeeThrough("m.png");
    ASSERT_TRUE(b->HasAlphaContent());
    // Transparency alone makes no flattened copy; that waits for a matte colour.
    EXPECT_FALSE(b->HasMatteCopy());
    const RECT dest { 0, 0, 16, 16 };
    {
        Canvas black(16, 16, RGB(0, 0, 0));
        ASSERT_TRUE(b->Draw(black.dc(), nullptr, nullptr, &dest, nullptr, 0));
        EXPECT_EQ(GetPixel(black.dc(), 3, 3), RGB(0, 0, 0)); // the canvas shows through
        EXPECT_EQ(GetPixel(black.dc(), 12, 12), kGrey);
    }
    // The picture is already loaded, so the flattened copy must exist as soon as the call returns.
    b->SetMatteColour(0xFFFFFF);
    ASSERT_TRUE(b->HasMatteCopy());
    // On a fresh black canvas, white at a transparent pixel can come from the matte and not from
    // the background.
    Canvas black(16, 16, RGB(0, 0, 0));
    ASSERT_TRUE(b->Draw(black.dc(), nullptr, nullptr, &dest, nullptr, 0));
    EXPECT_EQ(GetPixel(black.dc(), 3, 3), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(black.dc(), 8, 12), Flattened(kRed, 128, RGB(255, 255, 255)));
    EXPECT_EQ(GetPixel(black.dc(), 12, 3), Flattened(kGreen, 255, RGB(255, 255, 255)));

    // The colour is 0x00RRGGBB, not a COLORREF.
    b->SetMatteColour(0x0000FF);
    ASSERT_TRUE(b->Draw(black.dc(), nullptr, nullptr, &dest, nullptr, 0));
    EXPECT_EQ(GetPixel(black.dc(), 3, 3), RGB(0, 0, 255));
}

TEST_F(LeadBitmapDrawTest, AMatteCopyFollowsTheLoadedPicture)
{
    BitmapPtr b = SeeThrough("first.png");
    b->SetMatteColour(0xFFFFFF);
    // Another picture of the same size: its own pixels are flattened, not the first one's.
    const fs::path second = root() / "second.png";
    {
        // Called for the file it writes; the loaded object itself is dropped at once.
        BitmapPtr other = SeeThrough("second.png", RGB(0, 0, 200));
    }
    // No matte colour is set again after this load, so the colour has to outlive the first picture
    // while the flattened pixels must not.
    ASSERT_TRUE(b->LoadFile(U16(second).c_str(), 1));
    Canvas canvas(16, 16, RGB(0, 0, 0));
    const RECT dest { 0, 0, 16, 16 };
    ASSERT_TRUE(b->Draw(canvas.dc(), nullptr, nullptr, &dest, nullptr, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 12, 12), RGB(0, 0, 200));
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 3), RGB(255, 255, 255));

    // And one of another size.
    const fs::path wide = root() / "wide.png";
    {
        LTBITMAP picture = Marked(32, 16, 32);
        for (int y = 0; y < 16; ++y)
            picture.Data[size_t(picture.BytesPerLine) * y + 20 * 4 + 3] = 0;
        ASSERT_TRUE(Write(wide, picture, FILE_PNG, 32, 6));
    }
    ASSERT_TRUE(b->LoadFile(U16(wide).c_str(), 1));
    Canvas wideCanvas(32, 16, RGB(0, 0, 0));
    const RECT all { 0, 0, 32, 16 };
    ASSERT_TRUE(b->Draw(wideCanvas.dc(), nullptr, nullptr, &all, nullptr, 0));
    EXPECT_EQ(GetPixel(wideCanvas.dc(), 3, 3), kRed);
    EXPECT_EQ(GetPixel(wideCanvas.dc(), 28, 3), kGreen);
    EXPECT_EQ(GetPixel(wideCanvas.dc(), 20, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(wideCanvas.dc(), 21, 12), kGrey);
}

TEST_F(LeadBitmapDrawTest, OpaquePicturesMakeNoMatteAndBmpIsNeverBlended)
{
    const fs::path path = root() / "o.png";
    ASSERT_TRUE(Write(path, Marked(16, 16), FILE_PNG, 24, 6));
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    // With no transparent pixel there is nothing to flatten, so the call leaves no copy behind.
    b->SetMatteColour(0xFFFFFF);
    EXPECT_FALSE(b->HasMatteCopy());

    LTBITMAP picture = Marked(16, 16, 32);
    // The fourth byte is 0 across the left half, which would hide the red mark if it were used as
    // alpha.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            picture.Data[size_t(picture.BytesPerLine) * y + x * 4 + 3] = 0;
    const fs::path bmp = root() / "a.bmp";
    ASSERT_TRUE(Write(bmp, picture, FILE_BMP, 32));
    ASSERT_TRUE(b->LoadFile(U16(bmp).c_str(), 1));
    // Alpha is switched on by force, with the white matte colour still set. Red at (3, 3) then
    // shows that neither the black canvas nor the matte replaced the BMP's own pixels.
    b->SetHasAlpha(1);
    Canvas canvas(16, 16, RGB(0, 0, 0));
    const RECT dest { 0, 0, 16, 16 };
    ASSERT_TRUE(b->Draw(canvas.dc(), nullptr, nullptr, &dest, nullptr, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 3, 3), kRed);
}

TEST_F(LeadBitmapDrawTest, QualityModeChoosesTheSamplingAndIsRestored)
{
    // Two pixels, black and white, stretched to eight.
    LTBITMAP picture;
    ASSERT_EQ(LtCreateBitmap(&picture, TYPE_CONV, 2, 1, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    // At 24 bits a pixel takes three bytes, so bytes 3 to 5 are the second pixel.
    std::fill(picture.Data + 3, picture.Data + 6, uint8_t(255));
    const fs::path path = root() / "two.png";
    ASSERT_TRUE(Write(path, picture, FILE_PNG, 24, 6));
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));

    // A resize mode chosen in advance makes it visible whether Draw restores the caller's setting.
    // The return value is the earlier mode, needed for the cleanup below.
    const uint32_t before = LtSetPaintMode(PAINT_RESIZE_MASK, PAINT_RESIZE_FAVORBLACK);
    struct Case {
        int quality;
        bool smooth;
    };
    // High quality is the one value here that smooths. Print quality and a raster operation code
    // passed as the quality both keep hard edges.
    const Case cases[]
        = { { 0, false }, { kZPDrawHighQuality, true }, { kZPDrawPrintQuality, false }, { int(SRCCOPY), false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        Canvas canvas(8, 1);
        const RECT dest { 0, 0, 8, 1 };
        ASSERT_TRUE(b->Draw(canvas.dc(), nullptr, nullptr, &dest, nullptr, c.quality));
        bool grey = false;
        for (int x = 0; x < 8; ++x) {
            const int v = GetRValue(GetPixel(canvas.dc(), x, 0));
            // Plain sampling repeats black or white, so a value strictly between 0 and 255 proves
            // that neighbouring pixels were mixed.
            grey = grey || (v > 0 && v < 255);
        }
        EXPECT_EQ(grey, c.smooth);
        // Checked after each draw, so a mode left behind is reported under the quality that caused
        // it.
        EXPECT_EQ(LtGetPaintMode() & PAINT_RESIZE_MASK, PAINT_RESIZE_FAVORBLACK);
    }
    // The full mask puts back every bit, not just the resize bits changed above.
    LtSetPaintMode(~0u, before);
}

TEST_F(LeadBitmapDrawTest, SourceClipLimitsWhatIsPainted)
{
    const fs::path path = root() / "c.png";
    ASSERT_TRUE(Write(path, Marked(16, 16), FILE_PNG, 24, 6));
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    Canvas canvas(32, 32);
    const RECT dest { 0, 0, 32, 32 };
    // The clip is in picture coordinates. At a scale of 2 its right edge 8 lands on canvas x = 16,
    // so (28, 4), which would otherwise be green, stays white.
    const RECT sourceClip { 0, 0, 8, 16 };
    ASSERT_TRUE(b->Draw(canvas.dc(), nullptr, &sourceClip, &dest, nullptr, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 4, 4), kRed);
    EXPECT_EQ(GetPixel(canvas.dc(), 4, 28), kGrey);
    EXPECT_EQ(GetPixel(canvas.dc(), 28, 4), RGB(255, 255, 255));
}

TEST_F(LeadBitmapDrawTest, TheImageDCDrawsIntoThePictureAsShown)
{
    const fs::path path = root() / "o.jpg";
    ASSERT_TRUE(Write(path, Marked(48, 24), FILE_JPEG, 24));
    ASSERT_EQ(LtWriteFileOrientation(U16(path).c_str(), 6), LT_SUCCESS);
    BitmapPtr b = CreateBitmapObject(1);
    ASSERT_TRUE(b->LoadFile(U16(path).c_str(), 1));
    auto* lead = dynamic_cast<CZPLeadBitmap*>(b.get());
    HDC dc = b->GetImageDC();
    ASSERT_NE(dc, nullptr);
    // While the DC is held, a second request gives the same one rather than a separate copy of the
    // picture.
    EXPECT_EQ(b->GetImageDC(), dc);
    const RECT box { 0, 40, 6, 48 };
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &box, blue);
    DeleteObject(blue);
    // The drawing is checked in the picture after this release, since the pixels are read from the
    // bitmap and not from the DC.
    b->ReleaseImageDC(dc);
    // Drawing happens in shown coordinates, yet the picture keeps its stored orientation and 24
    // bits. The result therefore has to be turned back when it is stored.
    EXPECT_EQ(lead->GetBitmap()->ViewPerspective, RIGHT_TOP);
    EXPECT_EQ(lead->GetBitmap()->BitsPerPixel, 24);
    COLORREF c = 0;
    ASSERT_TRUE(lead->GetDisplayPixel(2, 44, &c));
    EXPECT_EQ(c, RGB(0, 0, 255));
    ASSERT_TRUE(lead->GetDisplayPixel(21, 3, &c));
    EXPECT_TRUE(Near(c, kRed));
    // A released DC is gone; the next one is new and sees the drawing.
    dc = b->GetImageDC();
    ASSERT_NE(dc, nullptr);
    // Exact equality is right here, because the blue was drawn after loading and never went
    // through JPEG compression.
    EXPECT_EQ(GetPixel(dc, 2, 44), RGB(0, 0, 255));
    b->ReleaseImageDC(dc);

    // Transparency outside the drawing stays.
    BitmapPtr alpha = SeeThrough("a.png");
    dc = alpha->GetImageDC();
    ASSERT_NE(dc, nullptr);
    const RECT right { 12, 12, 16, 16 };
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &right, green);
    DeleteObject(green);
    alpha->ReleaseImageDC(dc);
    BYTE a = 0;
    // The colour pointer may be null when just the alpha is wanted. Alpha 0 here means the trip
    // through the DC did not make untouched pixels opaque.
    ASSERT_TRUE(dynamic_cast<CZPLeadBitmap*>(alpha.get())->GetDisplayPixel(3, 3, nullptr, &a));
    EXPECT_EQ(a, 0);
    ASSERT_TRUE(dynamic_cast<CZPLeadBitmap*>(alpha.get())->GetDisplayPixel(14, 14, &c, &a));
    EXPECT_EQ(a, 255);
    EXPECT_EQ(c, RGB(0, 255, 0));

    BitmapPtr empty = CreateBitmapObject(1);
    EXPECT_EQ(empty->GetImageDC(), nullptr);
}

} // namespace
