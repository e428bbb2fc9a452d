// Skin strips: frames cut side by side or stacked as the strip says, drawn with their alpha channel.

#include "Grafolo.h"

#include "TempEnv.h"
#include "atlimage.h"
#include "gdiplus.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A memory DC over a top-down 32-bit DIB filled with one colour.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
    {
        BITMAPINFO info {};
        info.bmiHeader = { sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        RECT all { 0, 0, width, height };
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    HDC dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HBITMAP m_bitmap;
    HDC m_dc;
    HGDIOBJ m_old;
};

// A strip of `frames` frames, frame i filled with colours[i] at the given alpha.
void MakeStrip(
    CImage& image, int frameWidth, int height, int frames, const COLORREF* colours, BYTE alpha, bool stacked = false)
{
    const int w = stacked ? frameWidth : frameWidth * frames;
    const int h = stacked ? height * frames : height;
    ASSERT_TRUE(image.Create(w, h, 32, CImage::createAlphaChannel));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colours[stacked ? y / height : x / frameWidth];
            // premultiplied, as CImage keeps alpha pictures
            auto* row
                = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(image.GetBits()) + ptrdiff_t(y) * image.GetPitch());
            row[x] = uint32_t(alpha) << 24 | uint32_t(GetRValue(c) * alpha / 255) << 16
                | uint32_t(GetGValue(c) * alpha / 255) << 8 | uint32_t(GetBValue(c) * alpha / 255);
        }
}

const COLORREF kFour[4] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0) };

} // namespace

TEST(Grafolo, StripIsCutIntoEqualFramesSideBySide)
{
    CImage strip;
    MakeStrip(strip, 10, 6, 4, kFour, 255);
    CGDIPImageList list;
    ASSERT_TRUE(list.Create(&strip, Gdiplus::ImageFormatPNG, 4));
    EXPECT_EQ(list.GetWidth(), 40);
    EXPECT_EQ(list.GetHeight(), 6);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list[4], nullptr);
    EXPECT_EQ(list[-1], nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Canvas canvas(20, 10);
        ASSERT_TRUE(DrawGdiplusImage(canvas.dc(), list[i], 3, 2, 0));
        EXPECT_EQ(list[i]->GetWidth(), 10);
        EXPECT_EQ(canvas.At(3, 2), kFour[i]);
        EXPECT_EQ(canvas.At(12, 7), kFour[i]);
        EXPECT_EQ(canvas.At(13, 7), RGB(255, 255, 255)); // natural size: one frame wide
        EXPECT_EQ(canvas.At(12, 8), RGB(255, 255, 255));
    }
}

TEST(Grafolo, FramesAreCutAsTheStripLaysThemWhateverItsShape)
{
    // Tall frames side by side make a strip higher than wide, wide frames stacked one wider
    // than high: the picture's shape must not decide.
    struct Case {
        int frameWidth, frameHeight;
        FrameLayout layout;
    };
    const Case cases[] = {
        { 5, 7, FrameLayout::Stacked },
        { 40, 5, FrameLayout::Stacked },
        { 5, 28, FrameLayout::SideBySide },
        { 10, 6, FrameLayout::SideBySide },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight);
        const bool stacked = c.layout == FrameLayout::Stacked;
        CImage strip;
        MakeStrip(strip, c.frameWidth, c.frameHeight, 4, kFour, 255, stacked);
        CGDIPImageList list(c.layout);
        ASSERT_TRUE(list.Create(&strip, Gdiplus::ImageFormatPNG, 4));
        EXPECT_EQ(list.GetWidth(), stacked ? c.frameWidth : 4 * c.frameWidth);
        EXPECT_EQ(list.GetHeight(), stacked ? 4 * c.frameHeight : c.frameHeight);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(list[i], nullptr);
            EXPECT_EQ(list[i]->GetWidth(), c.frameWidth);
            EXPECT_EQ(list[i]->GetHeight(), c.frameHeight);
            Canvas canvas(50, 40);
            list[i]->Draw(canvas.dc(), 0, 0);
            EXPECT_EQ(canvas.At(0, 0), kFour[i]);
            EXPECT_EQ(canvas.At(c.frameWidth - 1, c.frameHeight - 1), kFour[i]);
        }
    }
}

TEST(Grafolo, DrawingBlendsWithAlphaAndStretches)
{
    CImage strip;
    const COLORREF black[1] = { RGB(0, 0, 0) };
    MakeStrip(strip, 4, 4, 1, black, 128);
    CGDIPImageList list;
    ASSERT_TRUE(list.Create(&strip, Gdiplus::ImageFormatPNG, 1));
    Canvas canvas(20, 20);
    ASSERT_TRUE(DrawGdiplusImage(canvas.dc(), list[0], 2, 2, 10, 8, 0));
    const COLORREF mid = canvas.At(5, 5);
    EXPECT_NEAR(GetRValue(mid), 127, 2); // half of white shows through
    EXPECT_EQ(canvas.At(11, 9), mid); // stretched to 10 × 8
    EXPECT_EQ(canvas.At(12, 9), RGB(255, 255, 255));
}

TEST(Grafolo, EmptyAndBadInputLeaveTheListEmpty)
{
    CGDIPImageList list;
    CImage empty;
    EXPECT_FALSE(list.Create(&empty, Gdiplus::ImageFormatPNG, 4));
    EXPECT_FALSE(list.Create(static_cast<const CImage*>(nullptr), Gdiplus::ImageFormatPNG, 4));
    EXPECT_FALSE(list.Create(u"/nonexistent/strip.png", 4));
    CImage strip;
    MakeStrip(strip, 10, 6, 4, kFour, 255);
    EXPECT_FALSE(list.Create(&strip, Gdiplus::ImageFormatPNG, 0));
    EXPECT_FALSE(list.HasImages());
    EXPECT_EQ(list.GetWidth(), 0);
    ASSERT_TRUE(list.Create(&strip, Gdiplus::ImageFormatPNG, 4));
    list.Release();
    EXPECT_FALSE(list.HasImages());
    EXPECT_FALSE(DrawGdiplusImage(nullptr, nullptr, 0, 0, 0));
}

TEST(Grafolo, RepeatDrawTilesAlongTheBar)
{
    // A 2 × 3 picture: top row red, the rest blue; tiled downwards over a 6 × 9 area.
    CImage tile;
    ASSERT_TRUE(tile.Create(2, 3, 32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            tile.SetPixel(x, y, y == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    CGDIPImage image;
    ASSERT_TRUE(image.Load(&tile, Gdiplus::ImageFormatPNG));
    Canvas canvas(10, 12);
    ASSERT_TRUE(image.RepeatDraw(canvas.dc(), 1, 0, 7, 9, TRUE));
    for (int y : { 0, 3, 6 })
        EXPECT_EQ(canvas.At(5, y), RGB(255, 0, 0)) << y;
    EXPECT_EQ(canvas.At(5, 4), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(5, 9), RGB(255, 255, 255)); // clipped at the bottom
    EXPECT_EQ(canvas.At(7, 3), RGB(255, 255, 255));
}

TEST(Grafolo, ListsFromGdiplusImagesNeedPixels)
{
    // Two 3 × 2 frames side by side: red, then blue.
    Gdiplus::Bitmap strip(6, 2, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            strip.SetPixel(x, y, Gdiplus::Color(x < 3 ? 0xFFFF0000 : 0xFF0000FF));
    CGDIPImageList list;
    ASSERT_TRUE(list.Create(&strip, 2));
    ASSERT_EQ(list.GetCount(), 2);
    Canvas canvas(10, 10);
    ASSERT_TRUE(DrawGdiplusImage(canvas.dc(), list[1], 1, 1, 0));
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(3, 2), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(4, 2), RGB(255, 255, 255));

    // No image, and an image without pixels, are refused and empty the list.
    EXPECT_FALSE(list.Create(static_cast<Gdiplus::Image*>(nullptr), 2));
    EXPECT_FALSE(list.HasImages());
    ASSERT_TRUE(list.Create(&strip, 2));
    Gdiplus::Bitmap empty(0, 0, Gdiplus::PixelFormat32bppARGB);
    EXPECT_FALSE(list.Create(&empty, 2));
    EXPECT_FALSE(list.HasImages());
    EXPECT_EQ(list.GetWidth(), 0);
}

// Only as much of a strip file as the caller says is cut into the frames; a file that does not
// open leaves the list empty.
TEST(Grafolo, StripFilesAreCutAtTheGivenFrameWidth)
{
    glimmora::test::ScopedTempEnv env;
    std::filesystem::create_directories(env.root());
    const std::u16string path = (env.root() / "strip.png").u16string();
    CImage strip;
    MakeStrip(strip, 10, 6, 4, kFour, 255);
    ASSERT_EQ(strip.Save(path.c_str()), S_OK);
    CGDIPImageList list;
    ASSERT_TRUE(list.Create(path.c_str(), 30, 3)); // the first 30 of 40 pixels: three frames
    ASSERT_EQ(list.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i]->GetWidth(), 10);
        Canvas canvas(20, 10);
        ASSERT_TRUE(DrawGdiplusImage(canvas.dc(), list[i], 0, 0, 0));
        EXPECT_EQ(canvas.At(0, 0), kFour[i]);
        EXPECT_EQ(canvas.At(9, 5), kFour[i]);
        EXPECT_EQ(canvas.At(10, 5), RGB(255, 255, 255));
    }
    EXPECT_FALSE(list.Create(u"/nonexistent/strip.png", 30, 3));
    EXPECT_FALSE(list.HasImages());
}

// Nothing to draw on, nothing to draw, or an empty area: refused, nothing drawn.
TEST(Grafolo, RepeatDrawRefusesWhatItCannotDraw)
{
    CImage tile;
    ASSERT_TRUE(tile.Create(2, 3, 32));
    CGDIPImage image;
    ASSERT_TRUE(image.Load(&tile, Gdiplus::ImageFormatPNG));
    CGDIPImage none;
    Canvas canvas(10, 12);
    EXPECT_FALSE(image.RepeatDraw(nullptr, 1, 0, 7, 9, TRUE));
    EXPECT_FALSE(none.RepeatDraw(canvas.dc(), 1, 0, 7, 9, TRUE));
    EXPECT_FALSE(image.RepeatDraw(canvas.dc(), 7, 0, 7, 9, TRUE)); // no width
    EXPECT_FALSE(image.RepeatDraw(canvas.dc(), 1, 9, 7, 9, FALSE)); // no height
    EXPECT_FALSE(image.RepeatDraw(canvas.dc(), 7, 0, 1, 9, FALSE)); // turned round
    EXPECT_EQ(canvas.At(3, 3), RGB(255, 255, 255));
    EXPECT_TRUE(image.RepeatDraw(canvas.dc(), 1, 0, 7, 9, TRUE));
    EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 0));
}
