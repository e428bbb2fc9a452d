/*
 * Paints small bitmaps into an in-memory GDI surface and compares the resulting device pixels one
 * by one. Each test builds its picture from 0xAARRGGBB values, prefills a canvas with a marker
 * colour, paints, and reads the canvas memory directly, so pixels that were not touched can be
 * told apart. The paint mode is state that outlives a single call, so the fixture sets a known
 * mode before each test and puts the earlier one back afterwards. The cases cover scaling,
 * clipping, source rectangles, alpha, stored orientations, refused input and conversion to and
 * from device-dependent bitmaps.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ltdis.h"

namespace {

// A 32-bit top-down DIB section in a memory DC, filled with one colour.
class Canvas {
public:
    Canvas(int w, int h, uint32_t fill)
        : m_w(w)
        , m_h(h)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height makes the DIB top-down. Row 0 is then the top row, and at() can index
        // y * width + x without flipping.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        // GDI allocates the pixel memory and it belongs to the bitmap, so the pointer is valid
        // only until the bitmap is deleted.
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The object that was selected before is kept because the destructor has to put it back.
        m_old = SelectObject(m_dc, m_bitmap);
        m_bits = static_cast<uint32_t*>(bits);
        // Rows of 32-bit pixels need no padding, so the surface can be filled as one run of w * h
        // values.
        for (int i = 0; i < w * h; ++i)
            m_bits[i] = fill;
    }
    ~Canvas()
    {
        // The order matters: a bitmap must be out of the device context before it is deleted, and
        // the context goes last.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    uint32_t at(int x, int y) const
    {
        // GDI may batch drawing calls. Reading the DIB memory without a flush could see pixels
        // from before the paint.
        GdiFlush();
        return m_bits[y * m_w + x];
    }
    int height() const { return m_h; }

private:
    int m_w, m_h;
    HDC m_dc {};
    HBITMAP m_bitmap {};
    HGDIOBJ m_old {};
    uint32_t* m_bits {};
};

// Values are 0xAARRGGBB. Blue mostly serves as the canvas fill, marking pixels that a paint did
// not reach.
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kBlue = 0xFF0000FFu;

// A bitmap from BGRA values, top row first.
LTBITMAP FromPixels(int32_t w, int32_t h, const std::vector<uint32_t>& px, int32_t bits = 24)
{
    LTBITMAP b;
    LtCreateBitmap(&b, TYPE_CONV, w, h, bits, ORDER_BGR, nullptr, TOP_LEFT);
    const int bpp = bits / 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t p = px[size_t(y * w + x)];
            // The row offset uses BytesPerLine and not w * bpp, because bitmap rows may be padded.
            uint8_t* d = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * bpp;
            // On a little-endian machine the low bytes come first, so 0xAARRGGBB is stored as B,
            // G, R, A. At 24 bits three bytes are copied and the alpha is dropped.
            std::memcpy(d, &p, size_t(bpp));
        }
    return b;
}

class PaintTest : public ::testing::Test {
protected:
    // The first argument is a mask of the bits to change and the second their new values; the call
    // returns the mode as it was. A mask of all ones replaces the whole mode, here and when it is
    // restored.
    void SetUp() override { m_saved = LtSetPaintMode(~0u, PAINT_RESIZE_NORMAL); }
    void TearDown() override { LtSetPaintMode(~0u, m_saved); }
    uint32_t m_saved {};
};

} // namespace

TEST_F(PaintTest, FastModeEnlargesByNearestPixelsAndSmoothModeAveragesWhenShrinking)
{
    const LTBITMAP two = FromPixels(2, 2, { kBlack, kWhite, kWhite, kBlack });
    Canvas big(4, 4, kBlue);
    const RECT dst { 0, 0, 4, 4 };
    ASSERT_EQ(LtPaintBitmap(big.dc(), &two, nullptr, nullptr, &dst, nullptr, SRCCOPY), LT_SUCCESS);
    // Each source pixel becomes a 2 x 2 block. At (3, 0) one comparison holds and the other does
    // not, so white is expected; at (3, 3) both fail, so black.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.at(x, y), ((x < 2) == (y < 2)) ? kBlack : kWhite) << x << "," << y;

    // One-pixel checkerboard halved: nearest picks one of the two, smooth gives mid grey.
    std::vector<uint32_t> checker(16);
    // Column plus row, odd or even, gives the pattern: i = 5 is column 1, row 1, sum 2, so black.
    for (int i = 0; i < 16; ++i)
        checker[size_t(i)] = ((i % 4) + (i / 4)) % 2 ? kWhite : kBlack;
    const LTBITMAP fine = FromPixels(4, 4, checker);
    const RECT half { 0, 0, 2, 2 };
    Canvas fast(2, 2, kBlue), smooth(2, 2, kBlue);
    ASSERT_EQ(LtPaintBitmap(fast.dc(), &fine, nullptr, nullptr, &half, nullptr, SRCCOPY), LT_SUCCESS);
    // The returned old mode shows that the first paint ran with the normal setting, and only the
    // resize bits are changed.
    EXPECT_EQ(LtSetPaintMode(PAINT_RESIZE_MASK, PAINT_RESIZE_RESAMPLE) & PAINT_RESIZE_MASK, PAINT_RESIZE_NORMAL);
    ASSERT_EQ(LtPaintBitmap(smooth.dc(), &fine, nullptr, nullptr, &half, nullptr, SRCCOPY), LT_SUCCESS);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            EXPECT_TRUE(fast.at(x, y) == kBlack || fast.at(x, y) == kWhite);
            // Every 2 x 2 block holds two black and two white pixels: 510 / 4 = 127.5, rounded up
            // to 128, or 0x80.
            EXPECT_EQ(smooth.at(x, y), 0xFF808080u);
        }
}

TEST_F(PaintTest, SmoothEnlargingInterpolatesBetweenNeighbours)
{
    const LTBITMAP two = FromPixels(2, 1, { kBlack, kWhite });
    LtSetPaintMode(PAINT_RESIZE_MASK, PAINT_RESIZE_RESAMPLE);
    Canvas c(8, 1, kBlue);
    const RECT dst { 0, 0, 8, 1 };
    ASSERT_EQ(LtPaintBitmap(c.dc(), &two, nullptr, nullptr, &dst, nullptr, SRCCOPY), LT_SUCCESS);
    EXPECT_EQ(c.at(0, 0), kBlack);
    EXPECT_EQ(c.at(7, 0), kWhite);
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(c.at(x, 0) & 0xFF, c.at(x - 1, 0) & 0xFF);
    // Pixel 4 lies just right of the middle. Interpolating between pixel centres puts it at 4.5 /
    // 4 - 0.5 = 0.625 of the way, about 159, well inside the limits. Nearest-pixel scaling would
    // give 0 or 255 and fail.
    EXPECT_GT(c.at(4, 0) & 0xFF, 0x40u);
    EXPECT_LT(c.at(4, 0) & 0xFF, 0xC0u);
}

TEST_F(PaintTest, ClipsLimitWhatIsTouched)
{
    std::vector<uint32_t> px(16);
    // The blue values run from 0 to 240 in steps of 16 and never reach 255, so no picture pixel
    // can be mistaken for the canvas fill.
    for (int i = 0; i < 16; ++i)
        px[size_t(i)] = 0xFF000000u | uint32_t(i * 16);
    const LTBITMAP pic = FromPixels(4, 4, px);

    struct Case {
        const char* name;
        RECT src, dst;
        const RECT* srcClip;
        const RECT* dstClip;
        RECT painted; // device pixels expected to change
    };
    // A source clip is in picture pixels: columns 0 to 2 of the picture become device columns 0 to
    // 4 when the picture is drawn at twice its size.
    static const RECT leftHalf { 0, 0, 2, 4 };
    // A destination clip is in device pixels and may reach past the target. Its bottom of 30 is
    // cut to the target's 8, and combined with the source clip only column 3 remains.
    static const RECT band { 3, 2, 6, 30 };
    static const RECT outside { 20, 20, 30, 30 };
    const Case cases[] = {
        { "whole", { 0, 0, 4, 4 }, { 1, 1, 9, 9 }, nullptr, nullptr, { 1, 1, 9, 9 } },
        { "source clip", { 0, 0, 4, 4 }, { 0, 0, 8, 8 }, &leftHalf, nullptr, { 0, 0, 4, 8 } },
        { "destination clip", { 0, 0, 4, 4 }, { 0, 0, 8, 8 }, nullptr, &band, { 3, 2, 6, 8 } },
        { "both", { 0, 0, 4, 4 }, { 0, 0, 8, 8 }, &leftHalf, &band, { 3, 2, 4, 8 } },
        { "nothing visible", { 0, 0, 4, 4 }, { 0, 0, 8, 8 }, nullptr, &outside, { 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 10, kBlue);
        // A clip that leaves nothing visible still counts as success; its empty painted rectangle
        // makes the loop below require every pixel to be untouched.
        ASSERT_EQ(LtPaintBitmap(canvas.dc(), &pic, &c.src, c.srcClip, &c.dst, c.dstClip, SRCCOPY), LT_SUCCESS)
            << c.name;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside
                    = x >= c.painted.left && x < c.painted.right && y >= c.painted.top && y < c.painted.bottom;
                if (!inside) {
                    EXPECT_EQ(canvas.at(x, y), kBlue) << c.name << " " << x << "," << y;
                    continue;
                }
                // The picture pixel under this device pixel (nearest, 2x when dst is 8 wide).
                const int scale = (c.dst.right - c.dst.left) / 4;
                // Device pixels are mapped back from the target's own corner: in the first case, x
                // = 5 gives (5 - 1) / 2 = 2.
                const int sx = (x - c.dst.left) / scale, sy = (y - c.dst.top) / scale;
                EXPECT_EQ(canvas.at(x, y), px[size_t(sy * 4 + sx)]) << c.name << " " << x << "," << y;
            }
    }
}

TEST_F(PaintTest, SourceRectangleSelectsPartOfThePicture)
{
    const LTBITMAP pic = FromPixels(3, 1, { kBlack, kWhite, kBlack });
    Canvas c(4, 1, kBlue);
    // Only the white middle column is selected. Any black in the output would mean that pixels
    // outside the source rectangle were used.
    const RECT src { 1, 0, 2, 1 }, dst { 0, 0, 4, 1 };
    ASSERT_EQ(LtPaintBitmap(c.dc(), &pic, &src, nullptr, &dst, nullptr, SRCCOPY), LT_SUCCESS);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(c.at(x, 0), kWhite);
}

TEST_F(PaintTest, AlphaIsBlendedOnlyWhenAsked)
{
    // Red at half alpha, and a fully transparent pixel.
    const LTBITMAP pic = FromPixels(2, 1, { 0x80FF0000u, 0x0000FF00u }, 32);
    {
        Canvas c(2, 1, kBlue);
        // With no rectangles given, the picture lands at its own size in the top-left corner.
        // Without the blend mode the colours are copied whole, so even the pixel with alpha 0
        // shows as solid green.
        ASSERT_EQ(LtPaintBitmap(c.dc(), &pic, nullptr, nullptr, nullptr, nullptr, SRCCOPY), LT_SUCCESS);
        EXPECT_EQ(c.at(0, 0), 0xFFFF0000u);
        EXPECT_EQ(c.at(1, 0), 0xFF00FF00u);
    }
    LtSetPaintMode(PAINT_ALPHA_BLEND, PAINT_ALPHA_BLEND);
    Canvas c(2, 1, kBlue);
    ASSERT_EQ(LtPaintBitmap(c.dc(), &pic, nullptr, nullptr, nullptr, nullptr, SRCCOPY), LT_SUCCESS);
    const uint32_t p = c.at(0, 0);
    // Half alpha over blue: red is 255 x 128 / 255 = 128 and the remaining blue is 255 x 127 / 255
    // = 127. The tolerance of 2 allows for different rounding in the blend.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 2);
    EXPECT_EQ((p >> 8) & 0xFF, 0u);
    EXPECT_NEAR(int(p & 0xFF), 127, 2);
    EXPECT_EQ(c.at(1, 0), kBlue);
}

TEST_F(PaintTest, EveryViewPerspectivePaintsTheUprightPicture)
{
    // Green takes six different values from 10 to 210, so a pixel that lands in the wrong place is
    // noticed.
    std::vector<uint32_t> px(6);
    for (int i = 0; i < 6; ++i)
        px[size_t(i)] = 0xFF000000u | uint32_t(i * 40 + 10) << 8;
    // Stepping through the views like this relies on their constants being consecutive numbers.
    for (int view = TOP_LEFT; view <= LEFT_BOTTOM; ++view) {
        LTBITMAP stored = FromPixels(3, 2, px);
        stored.ViewPerspective = view;
        LTBITMAP upright;
        // One copy has the orientation worked into its pixels, while the original keeps its stored
        // order and only carries the view flag. Both must paint the same.
        ASSERT_EQ(LtCopyBitmap(&upright, &stored), LT_SUCCESS);
        ASSERT_EQ(LtApplyOrientation(&upright), LT_SUCCESS);
        const int w = LtDisplayWidth(&stored), h = LtDisplayHeight(&stored);
        ASSERT_EQ(upright.Width, w);
        Canvas a(w, h, kBlue), b(w, h, kBlue);
        ASSERT_EQ(LtPaintBitmap(a.dc(), &stored, nullptr, nullptr, nullptr, nullptr, SRCCOPY), LT_SUCCESS);
        ASSERT_EQ(LtPaintBitmap(b.dc(), &upright, nullptr, nullptr, nullptr, nullptr, SRCCOPY), LT_SUCCESS);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(a.at(x, y), b.at(x, y)) << "view " << view << " at " << x << "," << y;
    }
}

TEST_F(PaintTest, RefusesWhatItCannotPaint)
{
    Canvas c(2, 2, kBlue);
    LTBITMAP empty;
    EXPECT_EQ(LtPaintBitmap(c.dc(), &empty, nullptr, nullptr, nullptr, nullptr, SRCCOPY), LTERR_NO_BITMAP);
    const LTBITMAP pic = FromPixels(1, 1, { kWhite });
    const RECT flat { 0, 0, 0, 5 };
    // A target without width is an invalid parameter, unlike a target that is clipped away
    // entirely, which succeeds.
    EXPECT_EQ(LtPaintBitmap(c.dc(), &pic, nullptr, nullptr, &flat, nullptr, SRCCOPY), LTERR_INV_PARAMETER);
    // Of the raster operations, SRCCOPY is accepted throughout these tests and SRCINVERT is
    // refused.
    EXPECT_EQ(LtPaintBitmap(c.dc(), &pic, nullptr, nullptr, nullptr, nullptr, SRCINVERT), LTERR_INV_PARAMETER);
    EXPECT_EQ(c.at(0, 0), kBlue);
}

TEST_F(PaintTest, DeviceDependentBitmapRoundTrip)
{
    const LTBITMAP pic = FromPixels(2, 2, { kBlack, kWhite, 0xFF102030u, 0xFF405060u });
    HBITMAP ddb = LtConvertToDDB(nullptr, &pic);
    ASSERT_NE(ddb, nullptr);
    LTBITMAP back;
    ASSERT_EQ(LtConvertFromDDB(nullptr, &back, ddb), LT_SUCCESS);
    // The device bitmap is deleted before the result is examined, so the converted copy must hold
    // pixels of its own.
    DeleteObject(ddb);
    ASSERT_EQ(back.Width, 2);
    // Row 1, column 0 is the third value in the list. RGB() builds a COLORREF with red in the low
    // byte, so the 0xAARRGGBB value cannot be compared directly.
    EXPECT_EQ(LtGetPixelColor(&back, 1, 0), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(LtGetPixelColor(&back, 1, 1), RGB(0x40, 0x50, 0x60));
}

TEST_F(PaintTest, SmoothShrinkingAveragesEachOutputPixelsOwnSpanOnly)
{
    LtSetPaintMode(PAINT_RESIZE_MASK, PAINT_RESIZE_RESAMPLE);
    struct Case {
        int32_t srcWidth;
        std::vector<uint32_t> source;
        std::vector<uint32_t> expected; // two output pixels
    };
    // A filter that reaches beyond its own span would mix black and white in the first case and
    // give greys at both pixels.
    const Case cases[] = {
        // Halved: each output pixel is the mean of its own two source pixels, no more.
        { 4, { kBlack, kBlack, kWhite, kWhite }, { kBlack, kWhite } },
        // 3 to 2: spans [0, 1.5) and [1.5, 3): (0 + 90 / 2) / 1.5 = 30, (90 / 2 + 240) / 1.5 = 190.
        { 3, { 0xFF000000u, 0xFF5A5A5Au, 0xFFF0F0F0u }, { 0xFF1E1E1Eu, 0xFFBEBEBEu } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.srcWidth);
        const LTBITMAP row = FromPixels(c.srcWidth, 1, c.source);
        Canvas out(2, 1, kBlue);
        const RECT dst { 0, 0, 2, 1 };
        ASSERT_EQ(LtPaintBitmap(out.dc(), &row, nullptr, nullptr, &dst, nullptr, SRCCOPY), LT_SUCCESS);
        EXPECT_EQ(out.at(0, 0), c.expected[0]);
        EXPECT_EQ(out.at(1, 0), c.expected[1]);
    }
}
