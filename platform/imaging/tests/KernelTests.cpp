/*
 * Runs the bitmap operations on small pictures whose right result can be worked out by hand or
 * reached by a second route. The orientation tests share one 3 x 2 picture: StoredBitmap lays it
 * out as a file of a given orientation would, an operation runs, and ExpectUpright compares the
 * outcome with the formula that made the input. The remaining tests build their own bitmaps for
 * rotation, resizing, copying, colour depth, DIBs, alpha and the interface numbers. Resizing,
 * rotating and colour conversion change a bitmap in place, so a test that needs the starting
 * picture copies it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <omp.h>

#include "TestImages.h"
#include "ltkrn.h"

using namespace imaging_test;

namespace {

// Upright 3 x 2 picture; each pixel's blue byte is its number.
constexpr int32_t W = 3, H = 2;
// The six values run from 10 to 15, all different and none of them 0, so a misplaced pixel shows
// up and the 0 that Stored returns for an unknown orientation matches no pixel.
uint8_t Upright(int32_t x, int32_t y)
{
    return uint8_t(10 + y * W + x);
}

// Stored pixel (row r, column c) of a file with EXIF orientation o, from the EXIF definition
// of where row 0 and column 0 sit in the shown picture.
uint8_t Stored(int o, int32_t r, int32_t c)
{
    // For orientation 6, stored pixel (0, 0) is Upright(2, 0) = 12, the top right of the shown
    // picture. From 5 up, r runs along the picture's width and c along its height.
    switch (o) {
    case 1: return Upright(c, r);
    case 2: return Upright(W - 1 - c, r);
    case 3: return Upright(W - 1 - c, H - 1 - r);
    case 4: return Upright(c, H - 1 - r);
    case 5: return Upright(r, c);
    case 6: return Upright(W - 1 - r, c);
    case 7: return Upright(W - 1 - r, H - 1 - c);
    case 8: return Upright(r, H - 1 - c);
    }
    return 0;
}

LTBITMAP StoredBitmap(int o)
{
    // Orientations 5 to 8 swap the axes, so the 3 x 2 picture is stored 2 wide and 3 high.
    const bool turned = o >= 5;
    const int32_t sw = turned ? H : W, sh = turned ? W : H;
    LTBITMAP b;
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(LtCreateBitmap(&b, TYPE_CONV, sw, sh, 24, ORDER_BGR, nullptr, o), LT_SUCCESS);
    // Only the blue byte, first in BGR order, carries the number. Rows are found through
    // BytesPerLine, since a row may be longer than its pixels.
    for (int32_t r = 0; r < sh; ++r)
        for (int32_t c = 0; c < sw; ++c)
            b.Data[size_t(b.BytesPerLine) * r + size_t(c) * 3] = Stored(o, r, c);
    return b;
}

void ExpectUpright(const LTBITMAP& b)
{
    // The sizes are fatal checks because the loops below index by W and H. A failure here leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(b.Width, W);
    ASSERT_EQ(b.Height, H);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            EXPECT_EQ(b.Data[size_t(b.BytesPerLine) * y + size_t(x) * 3], Upright(x, y)) << x << "," << y;
}

} // namespace

TEST(Orientation, EveryValueShowsUpright)
{
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        LTBITMAP b = StoredBitmap(o);
        // The shown size must already be right before any pixel moves: for orientation 5 and up
        // the stored width is 2, yet the display width is 3.
        EXPECT_EQ(LtDisplayWidth(&b), W);
        EXPECT_EQ(LtDisplayHeight(&b), H);
        ASSERT_EQ(LtApplyOrientation(&b), LT_SUCCESS);
        EXPECT_EQ(b.ViewPerspective, TOP_LEFT);
        ExpectUpright(b);
    }
}

TEST(Orientation, ChangingViewPerspectiveKeepsThePicture)
{
    for (int o = 1; o <= 8; ++o) {
        SCOPED_TRACE(o);
        LTBITMAP b = StoredBitmap(1);
        // The stored pixels are rearranged to suit the new orientation, so the shown picture stays
        // the same while the bytes change.
        ASSERT_EQ(LtChangeBitmapViewPerspective(&b, o), LT_SUCCESS);
        // Stored exactly as a file of that orientation stores it.
        LTBITMAP expected = StoredBitmap(o);
        ASSERT_EQ(b.Size, expected.Size);
        // The whole buffer is compared, so green, red and any row padding, which StoredBitmap
        // never sets, have to agree as well.
        EXPECT_EQ(std::memcmp(b.Data, expected.Data, b.Size), 0);
        ASSERT_EQ(LtApplyOrientation(&b), LT_SUCCESS);
        ExpectUpright(b);
    }
}

TEST(Orientation, QuarterTurnsAreTheOrientationTransforms)
{
    // Orientation 6 is shown by turning the stored pixels clockwise, 8 anticlockwise.
    struct Case {
        int32_t angle;
        int orientation;
    };
    // Angles are in hundredths of a degree, clockwise when positive, so 27000 and -9000 are the
    // same turn and share orientation 8.
    for (Case c : { Case { 9000, 6 }, Case { 18000, 3 }, Case { 27000, 8 }, Case { -9000, 8 } }) {
        SCOPED_TRACE(c.angle);
        LTBITMAP b = StoredBitmap(c.orientation);
        // The orientation is dropped so that the rotation alone must bring the pixels upright. For
        // orientation 6, the 12 stored at the top left has to travel clockwise to the top right.
        b.ViewPerspective = TOP_LEFT;
        ASSERT_EQ(LtRotateBitmap(&b, c.angle, ROTATE_RESIZE, 0xFFFFFF), LT_SUCCESS);
        ExpectUpright(b);
    }
}

TEST(Kernel, FreeRotationEnlargesAndFills)
{
    LTBITMAP b;
    ASSERT_EQ(LtCreateBitmap(&b, TYPE_CONV, 40, 20, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    LtFillBitmap(&b, RGB(0, 0, 0));
    ASSERT_EQ(LtRotateBitmap(&b, 4500, ROTATE_RESIZE | ROTATE_RESAMPLE, RGB(255, 255, 255)), LT_SUCCESS);
    // The exact figure is 60 / 1.414 = 42.4; a tolerance of 1 around 43 accepts 42 to 44,
    // whichever way the size is rounded.
    EXPECT_NEAR(b.Width, 43, 1); // (40 + 20) / sqrt(2)
    EXPECT_NEAR(b.Height, 43, 1);
    // The enlarged canvas has corners that the turned rectangle doesn't reach, so they take the
    // fill colour, while the centre stays black. LtGetPixelColor takes the row first, then the
    // column.
    EXPECT_EQ(LtGetPixelColor(&b, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(LtGetPixelColor(&b, b.Height / 2, b.Width / 2), RGB(0, 0, 0));
}

TEST(Kernel, ResizeKeepsFlatColoursAndSizes)
{
    // A flat colour survives only if the filter weights add up to one for each output pixel, also
    // at the borders. The sizes are tried both ways: 64 x 48 down to 17 x 9, then up to 200 x 150.
    for (uint32_t flags : { SIZE_NORMAL, SIZE_RESAMPLE, SIZE_BICUBIC }) {
        SCOPED_TRACE(flags);
        LTBITMAP b;
        ASSERT_EQ(LtCreateBitmap(&b, TYPE_CONV, 64, 48, 32, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        LtFillBitmap(&b, RGB(200, 100, 50), 255);
        ASSERT_EQ(LtSizeBitmap(&b, 17, 9, flags), LT_SUCCESS);
        EXPECT_EQ(b.Width, 17);
        EXPECT_EQ(b.Height, 9);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 17; ++x)
                ASSERT_EQ(LtGetPixelColor(&b, y, x), RGB(200, 100, 50));
        ASSERT_EQ(LtSizeBitmap(&b, 200, 150, flags), LT_SUCCESS);
        // The last row and column are where the filter runs out of source pixels on two sides.
        EXPECT_EQ(LtGetPixelColor(&b, 149, 199), RGB(200, 100, 50));
    }
}

TEST(Kernel, ResizeIsTheSameWhateverTheThreadCount)
{
    LTBITMAP big = Gradient(1200, 900);
    LTBITMAP a, b;
    // Each run needs its own copy, because the resize replaces the bitmap it is given.
    LtCopyBitmap(&a, &big);
    LtCopyBitmap(&b, &big);
    omp_set_num_threads(1);
    ASSERT_EQ(LtSizeBitmap(&a, 333, 250, SIZE_BICUBIC), LT_SUCCESS);
    // The thread count is not put back, so OpenMP work started later from this thread also asks
    // for 4.
    omp_set_num_threads(4);
    ASSERT_EQ(LtSizeBitmap(&b, 333, 250, SIZE_BICUBIC), LT_SUCCESS);
    ASSERT_EQ(a.Size, b.Size);
    EXPECT_EQ(std::memcmp(a.Data, b.Data, a.Size), 0);
}

// Three- and four-channel rows are filtered on a path of their own; every channel must come out
// exactly as the one-channel path filters it alone. Noise with full black and white makes the
// cubic kernel overshoot, so the clamping is tried too.
TEST(Kernel, ColourResizeFiltersEachChannelAsGreyDoes)
{
    struct Case {
        int32_t width, height, toWidth, toHeight;
        uint32_t flags;
    };
    const Case cases[]
        = { { 340, 255, 138, 100, SIZE_BICUBIC }, { 340, 227, 141, 97, SIZE_RESAMPLE }, { 17, 9, 40, 31, SIZE_BICUBIC },
              { 61, 47, 60, 46, SIZE_BICUBIC }, { 5, 5, 1, 1, SIZE_RESAMPLE }, { 64, 4, 7, 3, SIZE_BICUBIC } };
    // One generator serves all the cases and is not restarted, so each case gets different pixels,
    // and changing the list changes the data of the cases after it.
    imaging_test::ClampingNoise next(12345, 40, 215);
    for (const Case& c : cases) {
        for (const int bits : { 24, 32 }) {
            SCOPED_TRACE(testing::Message()
                << bits << " bits, " << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight);
            const int channels = bits / 8;
            LTBITMAP colour;
            ASSERT_EQ(
                LtCreateBitmap(&colour, TYPE_CONV, c.width, c.height, bits, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
            // One 8-bit bitmap per channel, three or four in all, receives the same bytes as that
            // channel of the colour bitmap.
            std::vector<LTBITMAP> grey(static_cast<size_t>(channels));
            for (LTBITMAP& g : grey) {
                ASSERT_EQ(
                    LtCreateBitmap(&g, TYPE_CONV, c.width, c.height, 8, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
                g.Palette.clear(); // plain grey levels, filtered like any channel
            }
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x)
                    for (int i = 0; i < channels; ++i) {
                        const uint8_t v = next();
                        colour.Data[size_t(colour.BytesPerLine) * y + size_t(x) * channels + i] = v;
                        grey[size_t(i)].Data[size_t(grey[size_t(i)].BytesPerLine) * y + x] = v;
                    }
            ASSERT_EQ(LtSizeBitmap(&colour, c.toWidth, c.toHeight, c.flags), LT_SUCCESS);
            for (LTBITMAP& g : grey)
                ASSERT_EQ(LtSizeBitmap(&g, c.toWidth, c.toHeight, c.flags), LT_SUCCESS);
            // Differences are counted and reported once; a check per byte could print 41400
            // failures for 138 x 100 at 24 bits. Each bitmap is indexed by its own BytesPerLine,
            // as the row lengths differ.
            int differ = 0;
            for (int32_t y = 0; y < c.toHeight; ++y)
                for (int32_t x = 0; x < c.toWidth; ++x)
                    for (int i = 0; i < channels; ++i)
                        differ += colour.Data[size_t(colour.BytesPerLine) * y + size_t(x) * channels + i]
                            != grey[size_t(i)].Data[size_t(grey[size_t(i)].BytesPerLine) * y + x];
            EXPECT_EQ(differ, 0);
        }
    }
}

TEST(Kernel, CopyRectClipsAndRefusesEmpty)
{
    LTBITMAP b = Gradient(10, 8);
    LTBITMAP part;
    // The arguments are left, top, width and height. From (6, 5) in a 10 x 8 picture only 10 - 6 =
    // 4 columns and 8 - 5 = 3 rows remain.
    ASSERT_EQ(LtCopyBitmapRect(&part, &b, 6, 5, 10, 10), LT_SUCCESS);
    EXPECT_EQ(part.Width, 4);
    EXPECT_EQ(part.Height, 3);
    EXPECT_EQ(LtGetPixelColor(&part, 0, 0), LtGetPixelColor(&b, 5, 6));
    // A rectangle wholly outside the picture, or one of zero width, is an error with a negative
    // code, not an empty bitmap.
    EXPECT_LT(LtCopyBitmapRect(&part, &b, 20, 0, 5, 5), 0);
    EXPECT_LT(LtCopyBitmapRect(&part, &b, 0, 0, 0, 5), 0);
    ASSERT_EQ(LtCropBitmap(&b, 1, 1, 3, 2), LT_SUCCESS);
    EXPECT_EQ(b.Width, 3);
}

TEST(Kernel, ColourResolutionRoundTrips)
{
    LTBITMAP b;
    ASSERT_EQ(LtCreateBitmap(&b, TYPE_CONV, 16, 16, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    // Six colours: an 8-bit palette holds them exactly.
    const COLORREF colours[]
        = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(10, 20, 30), RGB(0, 0, 0), RGB(255, 255, 255) };
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // The colours run in diagonals, so neighbours in a row and in a column differ and a
            // shifted row would be noticed.
            const COLORREF c = colours[(x + y) % 6];
            uint8_t* p = b.Data + size_t(b.BytesPerLine) * y + size_t(x) * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    LTBITMAP original;
    LtCopyBitmap(&original, &b);
    ASSERT_EQ(LtColorResBitmap(&b, 8, ORDER_BGR), LT_SUCCESS);
    EXPECT_EQ(b.BitsPerPixel, 8);
    // The depths differ, so the comparison has to be of colours, not raw bytes. Zero is demanded
    // because the palette has room for all six.
    EXPECT_EQ(MaxDifference(b, original), 0);
    ASSERT_EQ(LtColorResBitmap(&b, 32, ORDER_RGB), LT_SUCCESS);
    EXPECT_EQ(b.BitsPerPixel, 32);
    EXPECT_EQ(MaxDifference(b, original), 0);
}

TEST(Kernel, DibRoundTripKeepsThePicture)
{
    LTBITMAP b = Gradient(7, 5);
    // A DIB has no field for this orientation, so the conversion must turn the pixels themselves:
    // 7 x 5 stored comes back as 5 x 7.
    b.ViewPerspective = RIGHT_TOP;
    std::vector<uint8_t> dib;
    ASSERT_EQ(LtConvertToDIB(&b, dib), LT_SUCCESS);
    LTBITMAP back;
    ASSERT_EQ(LtConvertFromDIB(&back, dib.data(), dib.size()), LT_SUCCESS);
    EXPECT_EQ(back.Width, 5);
    EXPECT_EQ(back.Height, 7);
    EXPECT_EQ(MaxDifference(b, back), 0);
    // 30 bytes is less than the 40-byte header, so the length has to be checked before the header
    // is read.
    EXPECT_LT(LtConvertFromDIB(&back, dib.data(), 30), 0);
}

TEST(Kernel, AlphaMaskAndTransparencyTest)
{
    LTBITMAP b = Gradient(4, 2, 32);
    EXPECT_EQ(LtBitmapHasTransparency(&b), 1);
    LTBITMAP mask;
    ASSERT_EQ(LtGetBitmapAlpha(&b, &mask), LT_SUCCESS);
    EXPECT_EQ(mask.BitsPerPixel, 8);
    EXPECT_EQ(mask.Data[1], 128);
    LtFillBitmap(&b, RGB(1, 2, 3), 255);
    EXPECT_EQ(LtBitmapHasTransparency(&b), 0);
}

TEST(Kernel, ShrinkingARampAveragesItsPixels)
{
    // Each output pixel of a 4:1 shrink is the mean of the four under it, within rounding, for
    // every channel count the resampler handles.
    for (int32_t bits : { 8, 24, 32 }) {
        SCOPED_TRACE(bits);
        LTBITMAP b;
        ASSERT_EQ(LtCreateBitmap(&b, TYPE_CONV, 128, 9, bits, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        const int bpp = bits / 8;
        for (int32_t y = 0; y < b.Height; ++y)
            for (int32_t x = 0; x < b.Width; ++x)
                for (int c = 0; c < bpp; ++c)
                    b.Data[size_t(b.BytesPerLine) * y + size_t(x) * bpp + c] = uint8_t(x * 2);
        ASSERT_EQ(LtSizeBitmap(&b, 32, 3, SIZE_RESAMPLE), LT_SUCCESS);
        // The first and last output pixels are left out, as they lack neighbours on one side. The
        // values are read from the middle one of the three rows.
        for (int32_t x = 1; x < 31; ++x) {
            // Output pixel 5 covers source pixels 20 to 23, whose mean position is 21.5 and mean
            // value 43.
            const double mean = (4 * x + 1.5) * 2;
            for (int c = 0; c < bpp; ++c)
                EXPECT_NEAR(b.Data[size_t(b.BytesPerLine) + size_t(x) * bpp + c], mean, 1.0) << x;
        }
    }
}

// Programs pass and compare these by number: the values are the interface, not only the names.
TEST(Kernel, InterfaceNumbersStayAsCallersKnowThem)
{
    // The expected numbers are written out as literals: comparing with the names would still pass
    // after a value had changed.
    const struct {
        const char* name;
        long long value, expected;
    } cases[] = {
        { "LT_SUCCESS", LT_SUCCESS, 1 },
        { "ORDER_RGB", ORDER_RGB, 0 },
        { "ORDER_BGR", ORDER_BGR, 1 },
        { "ORDER_BGRORGRAY", ORDER_BGRORGRAY, 4 },
        { "TOP_LEFT", TOP_LEFT, 1 },
        { "BOTTOM_LEFT", BOTTOM_LEFT, 4 },
        { "LEFT_BOTTOM", LEFT_BOTTOM, 8 },
        { "TYPE_CONV", TYPE_CONV, 1 },
        { "TYPE_USER", TYPE_USER, 2 },
        { "LTERR_NO_THUMBNAIL", LTERR_NO_THUMBNAIL, -65 },
        { "FILEINFO_NOT_TRANSFORMABLE", FILEINFO_NOT_TRANSFORMABLE, 2 },
        { "ELO_IGNORE_ORIENTATION", ELO_IGNORE_ORIENTATION, 0x1 },
        { "ESO_INTERLACED", ESO_INTERLACED, 0x10 },
        { "ESO_WRITE_COMMENTS", ESO_WRITE_COMMENTS, 0x1000 },
        { "ESO2_PNG_LEVEL", ESO2_PNG_LEVEL, 0x10 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;

    // A file's information reports the order by that number.
    LTBITMAP b;
    ASSERT_EQ(LtCreateBitmap(&b, TYPE_CONV, 4, 2, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    std::vector<uint8_t> bmp;
    ASSERT_EQ(LtSaveMemory(&b, bmp, FILE_BMP, 24, 0, nullptr), LT_SUCCESS);
    LTFILEINFO info;
    ASSERT_EQ(LtFileInfoMemory(bmp.data(), &info, bmp.size(), 0, nullptr), LT_SUCCESS);
    EXPECT_EQ(info.Order, 1);
}

TEST(Kernel, DibIsHeaderPaletteAndRowsWithNothingAfter)
{
    // 7 x 5: rows of 8 bytes at 8 bits, 24 at 24 bits; 256 palette entries of 4 bytes at 8 bits.
    const struct {
        // The sizes come to 1104 and 160 bytes. A row of 7 pixels takes 7 or 21 bytes and is
        // padded to a multiple of 4, leaving 1 or 3 spare.
        int32_t bits;
        size_t size, padding;
    } cases[] = { { 8, 40 + 1024 + 8 * 5, 1 }, { 24, 40 + 24 * 5, 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        LTBITMAP b;
        ASSERT_EQ(LtCreateBitmap(&b, TYPE_CONV, 7, 5, c.bits, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
        // With every byte alike, the check below doesn't depend on the order in which the DIB
        // stores its rows.
        std::memset(b.Data, 0x5A, b.Size);
        std::vector<uint8_t> dib;
        ASSERT_EQ(LtConvertToDIB(&b, dib), LT_SUCCESS);
        // Fatal, because the next check indexes from the expected size: byte 1102 at 8 bits, 156
        // at 24.
        ASSERT_EQ(dib.size(), c.size);
        EXPECT_EQ(dib[c.size - c.padding - 1], 0x5A); // the last pixel's last byte, then the row's padding
        LTBITMAP back;
        ASSERT_EQ(LtConvertFromDIB(&back, dib.data(), dib.size()), LT_SUCCESS);
        EXPECT_EQ(back.BitsPerPixel, c.bits);
    }
}
