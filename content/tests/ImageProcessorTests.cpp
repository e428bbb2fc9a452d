/*
 * Checks the image processor that a bitmap object hands out, first on small pictures in memory and
 * then on JPEG and GIF files in a temporary folder. The memory tests mostly paint a picture from a
 * formula of the position, run an operation through GetProcessor(), and read pixels back to
 * compare with values worked out by hand or by a second calculation. Operations change the bitmap
 * in place, so consecutive calls in one test build on each other. The file tests take source and
 * target paths instead, and decode the written file to judge the result.
 */
#include "content/processing/CLTImageProcessor.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "BitmapFiles.h"

#include "TempEnv.h"

#include "ltefx.h"
#include "ltfil.h"
#include "winmem.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <filesystem>
#include <functional>

using namespace content;

using namespace bitmap_test;
namespace fs = std::filesystem;

namespace {

// Channels are ints, so expected values can be calculated without casts; Fill narrows them to
// bytes when it writes.
struct Px {
    int r, g, b;
    bool operator==(const Px&) const = default;
};

// GoogleTest uses this to print pixel values when a comparison fails. It has to stay in the
// namespace of Px to be found.
std::ostream& operator<<(std::ostream& os, const Px& p)
{
    return os << "(" << p.r << "," << p.g << "," << p.b << ")";
}

// A 24-bit top-down picture from a function of the position.
void Fill(CZPLeadBitmap& b, int w, int h, const std::function<Px(int, int)>& at)
{
    // A fatal assertion needs a void function, and it leaves only Fill, not the test that called
    // it.
    ASSERT_TRUE(b.CreateBlank(w, h, 24));
    LTBITMAP* bm = b.GetBitmap();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Px p = at(x, y);
            // Rows are stepped by BytesPerLine rather than w * 3, because a stored row may be
            // longer than its pixels. Within a pixel the bytes run blue, green, red.
            uint8_t* q = bm->Data + size_t(bm->BytesPerLine) * y + size_t(x) * 3;
            q[0] = uint8_t(p.b);
            q[1] = uint8_t(p.g);
            q[2] = uint8_t(p.r);
        }
}

Px At(CZPLeadBitmap& b, int x, int y)
{
    COLORREF c = 0;
    // EXPECT rather than ASSERT, since this function returns a value. If the read fails and leaves
    // c alone, the result is black.
    EXPECT_TRUE(b.GetDisplayPixel(x, y, &c));
    return Px { GetRValue(c), GetGValue(c), GetBValue(c) };
}

// Screen blend of two channel values, 255 - (255 - c)(255 - s) / 255, with the division rounded by
// shifts alone. For 128 and 128: 127 * 127 + 128 = 16257, plus 63 is 16320, shifted gives 63, so
// the result is 192.
uint8_t ScreenOf(int c, int s)
{
    const int t = (255 - c) * (255 - s) + 128;
    return uint8_t(255 - ((t + (t >> 8)) >> 8));
}

class ImageProcessorTest : public glimmora::test::TempEnvTest { };

TEST_F(ImageProcessorTest, EmptyBitmapRefusesEveryPixelOperation)
{
    CZPLeadBitmap b;
    CLTImageProcessor* p = b.GetProcessor();
    ASSERT_NE(p, nullptr);
    // Repeated calls must give the same processor, so a pointer taken once can be used for the
    // whole life of a test's bitmap.
    EXPECT_EQ(p, b.GetProcessor());
    EXPECT_FALSE(p->IsAllocated());
    EXPECT_FALSE(p->Rotate(90, 1, 0xFFFFFF));
    EXPECT_FALSE(p->Resize(4, 4, 0));
    EXPECT_FALSE(p->Crop(RECT { 0, 0, 1, 1 }));
    EXPECT_FALSE(p->RedBoost());
    EXPECT_FALSE(p->SoftGlow(2, 1, 0));
    EXPECT_FALSE(p->TintBlend(128, 128, 128, 50));
    EXPECT_EQ(p->GetImageDC(), nullptr);
    EXPECT_EQ(CLTImageProcessor::ToDib(b.GetBitmap()), nullptr);
}

TEST_F(ImageProcessorTest, RedBoostAddsFiftyToRedOnly)
{
    CZPLeadBitmap b;
    // The left half starts at red 210, where adding 50 passes 255 and must stop there instead of
    // wrapping to 4. The right half has room and goes from 100 to 150.
    Fill(b, 4, 4, [](int x, int) { return x < 2 ? Px { 210, 10, 20 } : Px { 100, 40, 50 }; });
    ASSERT_TRUE(b.GetProcessor()->RedBoost());
    for (int y = 0; y < 4; ++y) {
        // The parentheses around Px { ... } are needed: the preprocessor would otherwise split the
        // macro argument at the commas inside the braces.
        EXPECT_EQ(At(b, 0, y), (Px { 255, 10, 20 }));
        EXPECT_EQ(At(b, 3, y), (Px { 150, 40, 50 }));
    }
}

TEST_F(ImageProcessorTest, ProgressGoesToTheEndAndIsThenCleared)
{
    // Static, so the callback can reach it without a capture. It therefore outlives the test body
    // and is cleared before use, which matters when tests are repeated in one process.
    static std::vector<int> seen;
    seen.clear();
    CZPLeadBitmap b;
    Fill(b, 4, 40, [](int, int) { return Px { 1, 2, 3 }; });
    CLTImageProcessor* p = b.GetProcessor();
    ASSERT_TRUE(p->SetProgressCallback([](int value, int reserved) {
        EXPECT_EQ(reserved, 0);
        seen.push_back(value);
        return 1;
    }));
    // The callback is seen here through the library's own status hook: set once
    // SetProgressCallback returns, and null again after the next operation.
    LTSTATUSCALLBACK status = nullptr;
    LtGetStatusCallback(&status, nullptr);
    EXPECT_NE(status, nullptr);
    ASSERT_TRUE(p->RedBoost());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), 100);
    LtGetStatusCallback(&status, nullptr);
    EXPECT_EQ(status, nullptr);
    // The callback serves one operation only. The second RedBoost must succeed without reporting
    // anything, so a caller who wants progress again has to set it again.
    seen.clear();
    ASSERT_TRUE(p->RedBoost());
    EXPECT_TRUE(seen.empty());
}

TEST_F(ImageProcessorTest, QuarterTurnsMovePixelsExactly)
{
    // 4 x 2: row 0 = A B C D, row 1 = E F G H.
    auto colour = [](int x, int y) { return Px { x * 40 + 10, y * 100 + 5, 7 }; };
    // Turns are clockwise. For 90 degrees a pixel (x, y) of the 4 x 2 source lands at (1 - y, x),
    // so (0, 0) goes to (1, 0) and (3, 1) to (0, 3). Two opposite corners are enough to tell a
    // turn from a mirrored one.
    const struct {
        int angle;
        int w, h;
        // Where the source pixel (0, 0) and (3, 1) end up.
        int x00, y00, x31, y31;
    } cases[] = {
        { 90, 2, 4, 1, 0, 0, 3 },
        { 180, 4, 2, 3, 1, 0, 0 },
        { 270, 2, 4, 0, 3, 1, 0 },
        { 360, 4, 2, 0, 0, 3, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        CZPLeadBitmap b;
        Fill(b, 4, 2, colour);
        ASSERT_TRUE(b.GetProcessor()->Rotate(c.angle, ROTATE_RESIZE, 0xFFFFFF));
        ASSERT_EQ(b.GetWidth(), c.w);
        ASSERT_EQ(b.GetHeight(), c.h);
        EXPECT_EQ(At(b, c.x00, c.y00), colour(0, 0));
        EXPECT_EQ(At(b, c.x31, c.y31), colour(3, 1));
    }
}

TEST_F(ImageProcessorTest, FreeAngleEnlargesAndFillsTheCorners)
{
    CZPLeadBitmap b;
    Fill(b, 20, 20, [](int, int) { return Px { 0, 0, 0 }; });
    ASSERT_TRUE(b.GetProcessor()->Rotate(45, ROTATE_RESIZE, RGB(255, 255, 255)));
    // 20 * sqrt(2) is about 28.3.
    EXPECT_GE(b.GetWidth(), 28);
    // The range leaves room for how the enlarged size is rounded. Black picture and white fill
    // make the corner and the centre tell whether a pixel came from the source or from the fill.
    EXPECT_LE(b.GetWidth(), 30);
    EXPECT_EQ(b.GetWidth(), b.GetHeight());
    EXPECT_EQ(At(b, 0, 0), (Px { 255, 255, 255 }));
    EXPECT_EQ(At(b, b.GetWidth() / 2, b.GetHeight() / 2), (Px { 0, 0, 0 }));
}

TEST_F(ImageProcessorTest, FlipAndMirror)
{
    auto colour = [](int x, int y) { return Px { x * 60, y * 60, 9 }; };
    CZPLeadBitmap b;
    Fill(b, 3, 3, colour);
    ASSERT_TRUE(b.GetProcessor()->FlipVertical());
    EXPECT_EQ(At(b, 0, 0), colour(0, 2));
    // Works on the picture already flipped, so the top-left pixel now comes from the opposite
    // corner, (2, 2).
    ASSERT_TRUE(b.GetProcessor()->Mirror());
    EXPECT_EQ(At(b, 0, 0), colour(2, 2));
}

TEST_F(ImageProcessorTest, CropKeepsTheRectangleInsideThePicture)
{
    auto colour = [](int x, int y) { return Px { x * 30, y * 30, 1 }; };
    // Right and bottom are exclusive: { 1, 2, 4, 5 } gives 3 x 3. The rectangle is cut to the
    // picture first, so { 6, 6, 12, 12 } becomes { 6, 6, 8, 8 }, which is 2 x 2. If nothing
    // remains, Crop returns 0 and the 8 x 8 picture stays.
    const struct {
        RECT rect;
        bool ok;
        int w, h;
        Px topLeft;
    } cases[] = {
        { { 1, 2, 4, 5 }, true, 3, 3, colour(1, 2) },
        { { 6, 6, 12, 12 }, true, 2, 2, colour(6, 6) }, // clipped at the edge
        { { -3, -3, 2, 1 }, true, 2, 1, colour(0, 0) }, // clipped at the origin
        { { 8, 0, 12, 4 }, false, 8, 8, colour(0, 0) }, // wholly outside: nothing changes
        { { 2, 2, 2, 5 }, false, 8, 8, colour(0, 0) }, // empty
    };
    for (const auto& c : cases) {
        // The left edge differs in each case, so it is enough to identify the failing one.
        SCOPED_TRACE(c.rect.left);
        CZPLeadBitmap b;
        Fill(b, 8, 8, colour);
        EXPECT_EQ(b.GetProcessor()->Crop(c.rect), c.ok ? 1 : 0);
        EXPECT_EQ(b.GetWidth(), c.w);
        EXPECT_EQ(b.GetHeight(), c.h);
        EXPECT_EQ(At(b, 0, 0), c.topLeft);
    }
}

TEST_F(ImageProcessorTest, ResizeToTheSameSizeChangesNothing)
{
    CZPLeadBitmap b;
    Fill(b, 4, 4, [](int x, int y) { return Px { x * 60, y * 60, 0 }; });
    const uint8_t* before = b.GetBitmap()->Data;
    EXPECT_TRUE(b.GetProcessor()->Resize(4, 4, SIZE_RESAMPLE));
    // The same address shows that the pixel buffer was kept and not replaced by a resampled one.
    EXPECT_EQ(b.GetBitmap()->Data, before);
    ASSERT_TRUE(b.GetProcessor()->Resize(2, 2, SIZE_NORMAL));
    EXPECT_EQ(b.GetWidth(), 2);
    EXPECT_EQ(b.GetHeight(), 2);
    // Starts from the 2 x 2 result, so this enlarges, and by different factors in width and
    // height.
    ASSERT_TRUE(b.GetProcessor()->Resize(6, 3, SIZE_RESAMPLE));
    EXPECT_EQ(b.GetWidth(), 6);
    EXPECT_EQ(b.GetHeight(), 3);
}

TEST_F(ImageProcessorTest, ColourSpotWithoutFeatherIsExactInsideAndGreyOutside)
{
    auto colour = [](int x, int y) { return Px { 200 - x * 10, 30 + y * 10, 90 }; };
    CZPLeadBitmap b;
    Fill(b, 9, 9, colour);
    ASSERT_TRUE(b.GetProcessor()->ColourSpot(2.0, 0.0, 4, 4));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const Px src = colour(x, y);
            // Rows count from the top as (height - centre y) from the bottom: one row up.
            const int dx = x - 4, dy = y + 1 - 4;
            // The radius is 2 and the edge belongs to the spot. With the row shift the middle is
            // at (4, 3): (4, 5) has dy = 2 and keeps its colour, (4, 6) has dy = 3 and turns grey.
            if (dx * dx + dy * dy <= 4) {
                EXPECT_EQ(At(b, x, y), src);
            } else {
                // The weights add up to 1000 and the 500 rounds to nearest. Pixel (0, 0) is (200,
                // 30, 90): 66600 + 9990 + 30060 + 500 = 107150, so grey 107.
                const int grey = (src.r * 333 + src.g * 333 + src.b * 334 + 500) / 1000;
                EXPECT_EQ(At(b, x, y), (Px { grey, grey, grey }));
            }
        }
}

TEST_F(ImageProcessorTest, FocusBlurKeepsTheCentreSharp)
{
    // A chequer board: any blur changes it, the centre pixel (distance 0) keeps its value.
    auto colour = [](int x, int y) { return (x + y) % 2 ? Px { 250, 250, 250 } : Px { 0, 0, 0 }; };
    CZPLeadBitmap b;
    Fill(b, 9, 9, colour);
    ASSERT_TRUE(b.GetProcessor()->FocusBlur(1.0, 3.0, 4, 5)); // centre (4, 4), see above
    EXPECT_EQ(At(b, 4, 4), colour(4, 4));
    // The corner starts at 0 and lies well away from the centre. A value between the limits shows
    // that black and white neighbours were really mixed there.
    const Px corner = At(b, 0, 0);
    EXPECT_GT(corner.r, 50);
    EXPECT_LT(corner.r, 200);
}

TEST_F(ImageProcessorTest, TintBlendMixesTheCopyWithTheTintedGrey)
{
    const Px src { 200, 100, 40 };
    const int grey = (200 * 333 + 100 * 333 + 40 * 334 + 500) / 1000; // 113
    // The amount is the percentage of the original that is kept. With grey 113 the tinted pixel is
    // (169, 113, 56), as the integer division drops the fraction. At 50 the halves give 184.5,
    // 106.5 and 48, cut to (184, 106, 48).
    const struct {
        int amount;
        Px expect;
    } cases[] = {
        { 100, src },
        // Tint (128 + 64, 128, 128 - 64): red x1.5, blue x0.5.
        { 0, Px { grey * 1500 / 1000, grey, grey * 500 / 1000 } },
        { 50,
            Px { int(0.5 * 200 + (grey * 1500 / 1000) * 0.5), int(0.5 * 100 + grey * 0.5),
                int(0.5 * 40 + (grey * 500 / 1000) * 0.5) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        CZPLeadBitmap b;
        Fill(b, 4, 4, [&](int, int) { return src; });
        ASSERT_TRUE(b.GetProcessor()->TintBlend(192, 128, 64, c.amount));
        EXPECT_EQ(At(b, 1, 2), c.expect);
    }
}

TEST_F(ImageProcessorTest, RemoveRedEyeChangesOnlyRedPixelsInsideTheRectangle)
{
    const Px red { 200, 30, 30 }, skin { 180, 140, 120 };
    CZPLeadBitmap b;
    // Columns 1 and 2 are red in rows 0 to 2, so the red area sticks out of the 2 x 2 rectangle to
    // the right and below. That lets the checks tell the rectangle's limits from the test for
    // redness.
    Fill(b, 4, 4, [&](int x, int y) { return (x == 1 || x == 2) && y < 3 ? red : skin; });
    ASSERT_TRUE(b.GetProcessor()->RemoveRedEye(RECT { 0, 0, 2, 2 }));
    // L = 260 / 3; x = 170 / 816: red 200 -> 115 -> 112; green and blue 30 -> 31 -> 36.
    EXPECT_EQ(At(b, 1, 0), (Px { 112, 36, 36 }));
    EXPECT_EQ(At(b, 1, 1), (Px { 112, 36, 36 }));
    EXPECT_EQ(At(b, 2, 0), red); // outside the rectangle
    EXPECT_EQ(At(b, 1, 2), red);
    EXPECT_EQ(At(b, 0, 0), skin); // not red enough
    // A rectangle reaching outside the picture is cut to it.
    EXPECT_TRUE(b.GetProcessor()->RemoveRedEye(RECT { -10, -10, 100, 100 }));
}

TEST_F(ImageProcessorTest, GlowsScreenThePicture)
{
    {
        CZPLeadBitmap b;
        Fill(b, 6, 6, [](int, int) { return Px { 128, 64, 0 }; });
        ASSERT_TRUE(b.GetProcessor()->BrightGlow());
        // On a flat picture the glow equals the picture screened with itself: 128 becomes 192, 64
        // becomes 112 and 0 stays 0.
        EXPECT_EQ(At(b, 3, 3), (Px { ScreenOf(128, 128), ScreenOf(64, 64), 0 }));
    }
    {
        // Flat grey: the mask is flat (lightness 128 gives 127) and stays so through the blur.
        CZPLeadBitmap b;
        Fill(b, 12, 10, [](int, int) { return Px { 128, 128, 128 }; });
        ASSERT_TRUE(b.GetProcessor()->SoftGlow(3.0, 1.0, 0.0));
        const Px p = At(b, 5, 5);
        // A mask of 127 or 126 is accepted, as the blur may lose one step. Both give 191 for a
        // channel of 128.
        EXPECT_TRUE(p.r == ScreenOf(128, 127) || p.r == ScreenOf(128, 126)) << p;
        // Corners must match the middle; a blur that mixed in black from beyond the edge would
        // leave them with less glow.
        EXPECT_EQ(At(b, 0, 0), p);
        EXPECT_EQ(At(b, 11, 9), p);
    }
}

TEST_F(ImageProcessorTest, KitColourOperationsAndLightness)
{
    CZPLeadBitmap b;
    Fill(b, 2, 2, [](int, int) { return Px { 200, 100, 0 }; });
    // Weights are in thousandths: (200 * 500 + 100 * 500) / 1000 = 150. The result is already
    // grey, so taking away the saturation next must not move it.
    ASSERT_TRUE(b.GetProcessor()->GreyScale(500, 500, 0));
    EXPECT_EQ(At(b, 0, 0), (Px { 150, 150, 150 }));
    ASSERT_TRUE(b.GetProcessor()->Saturation(0));
    EXPECT_EQ(At(b, 0, 0), (Px { 150, 150, 150 }));
    // Lightness is halfway between the largest and smallest channel, with halves rounded up: (255
    // + 0) / 2 = 127.5 gives 128, and (1 + 0) / 2 gives 1.
    EXPECT_EQ(CLTImageProcessor::Lightness(255, 0, 0), 128);
    EXPECT_EQ(CLTImageProcessor::Lightness(10, 20, 30), 20);
    EXPECT_EQ(CLTImageProcessor::Lightness(0, 0, 1), 1);
}

TEST_F(ImageProcessorTest, DibRoundTrip)
{
    auto colour = [](int x, int y) { return Px { x * 50, y * 50, 77 }; };
    CZPLeadBitmap b;
    Fill(b, 5, 3, colour);
    HGLOBAL dib = CLTImageProcessor::ToDib(b.GetBitmap());
    ASSERT_NE(dib, nullptr);
    auto* bytes = static_cast<BYTE*>(GlobalLock(dib));
    // Bottom-up: the first pixel bytes are the bottom-left pixel, blue first.
    const BYTE* first = CLTImageProcessor::DibBits(bytes);
    // The pixels follow directly after the 40-byte BITMAPINFOHEADER, since a 24-bit picture has no
    // colour table here.
    EXPECT_EQ(first - bytes, 40);
    EXPECT_EQ(first[2], colour(0, 2).r);
    EXPECT_EQ(first[1], colour(0, 2).g);
    GlobalUnlock(dib);
    LTBITMAP back;
    ASSERT_TRUE(CLTImageProcessor::FromDib(dib, &back));
    // The caller owns the handle from ToDib and frees it. Freeing it before the pixels are
    // compared also requires that FromDib made its own copy.
    GlobalFree(dib);
    CZPLeadBitmap copy;
    ASSERT_TRUE(copy.CopyBitmapFrom(back));
    EXPECT_EQ(At(copy, 4, 1), colour(4, 1));
    // A null handle counts as success and leaves the bitmap unallocated, even though it held a
    // picture before. Callers therefore have to check LtIsAllocated as well as the result.
    EXPECT_TRUE(CLTImageProcessor::FromDib(nullptr, &back));
    EXPECT_FALSE(LtIsAllocated(&back));
}

TEST_F(ImageProcessorTest, ResultsDoNotDependOnTheThreadCount)
{
    auto colour = [](int x, int y) { return Px { (x * 7 + y * 3) % 256, (x * y) % 256, (x ^ y) % 256 }; };
    const std::vector<std::pair<const char*, std::function<BOOL(CLTImageProcessor*)>>> ops = {
        { "soft glow", [](CLTImageProcessor* p) { return p->SoftGlow(4.0, 1.2, 0.3); } },
        { "tint blend", [](CLTImageProcessor* p) { return p->TintBlend(200, 100, 50, 40); } },
        { "sharpen", [](CLTImageProcessor* p) { return p->Sharpen(900); } },
        { "saturation", [](CLTImageProcessor* p) { return p->Saturation(500); } },
        { "resize", [](CLTImageProcessor* p) { return p->Resize(123, 77, SIZE_RESAMPLE); } },
        { "rotate", [](CLTImageProcessor* p) { return p->Rotate(33, ROTATE_RESIZE, 0xFFFFFF); } },
        { "focus blur", [](CLTImageProcessor* p) { return p->FocusBlur(3.0, 80.0, 150, 120); } },
    };
    // The thread count is a setting that outlasts the test, so it is put back at the end for the
    // tests that follow.
    const int saved = omp_get_max_threads();
    for (const auto& [name, op] : ops) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> results[2];
        for (int run = 0; run < 2; ++run) {
            omp_set_num_threads(run == 0 ? 1 : 4);
            CZPLeadBitmap b;
            // Each run starts from a freshly painted picture, because the operations change it in
            // place. The first run uses one thread and the second four, and the DIB bytes must be
            // identical, not just close.
            Fill(b, 300, 260, colour);
            ASSERT_TRUE(op(b.GetProcessor()));
            ASSERT_EQ(LtConvertToDIB(b.GetBitmap(), results[run]), LT_SUCCESS);
        }
        EXPECT_TRUE(results[0] == results[1]);
    }
    omp_set_num_threads(saved);
}

TEST_F(ImageProcessorTest, RecursiveGaussianKeepsFlatMasksAndSpreadsAPoint)
{
    LTBITMAP mask;
    ASSERT_EQ(LtCreateBitmap(&mask, TYPE_CONV, 21, 21, 8, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    // Size covers the whole buffer, including any padding at the row ends, so no undefined bytes
    // remain.
    std::fill(mask.Data, mask.Data + mask.Size, uint8_t(0));
    mask.Data[size_t(mask.BytesPerLine) * 10 + 10] = 255;
    ASSERT_EQ(LtRecursiveGaussian(&mask, 2.0), LT_SUCCESS);
    // Holds the mask by reference, so the same helper reads the new values after the refill below.
    const auto at = [&](int x, int y) { return int(mask.Data[size_t(mask.BytesPerLine) * y + x]); };
    EXPECT_GT(at(10, 10), at(11, 10));
    // Equal neighbours left and right, then above and below, show that the forward and backward
    // passes of the recursive filter balance and do not shift the point.
    EXPECT_EQ(at(9, 10), at(11, 10));
    EXPECT_EQ(at(10, 9), at(10, 11));
    EXPECT_EQ(at(0, 0), 0);
    std::fill(mask.Data, mask.Data + mask.Size, uint8_t(200));
    ASSERT_EQ(LtRecursiveGaussian(&mask, 5.0), LT_SUCCESS);
    // A flat mask must stay flat up to one step of rounding, at the corner too, where part of the
    // filter's reach lies outside the mask.
    EXPECT_NEAR(at(0, 0), 200, 1);
    EXPECT_NEAR(at(10, 10), 200, 1);
    // A radius of zero is refused as a parameter error and not treated as "no blur".
    EXPECT_EQ(LtRecursiveGaussian(&mask, 0.0), LTERR_INV_PARAMETER);
}

// Files on disk.

class ProcessorFileTest : public glimmora::test::TempEnvTest {
protected:
    fs::path Dir() const { return root() / "pics"; }
    void SetUp() override { fs::create_directories(Dir()); }
};

// Reads a file as 24-bit BGR, so that source and result can be compared in one format. A failed
// load is recorded, but the test goes on with the returned bitmap.
LTBITMAP Decode(const fs::path& p)
{
    LTBITMAP b;
    LTLOADOPTIONS o;
    LtGetDefaultLoadOptions(&o);
    EXPECT_EQ(LtLoadFile(U16(p).c_str(), &b, 24, ORDER_BGR, &o, nullptr), LT_SUCCESS);
    return b;
}

TEST_F(ProcessorFileTest, WholeBlockJpegTurnsLosslessly)
{
    const fs::path src = Dir() / "a.jpg", dst = Dir() / "b.jpg";
    ASSERT_TRUE(Write(src, Marked(32, 16), FILE_JPEG, 24, 30));
    CZPLeadBitmap b;
    // The bitmap itself stays empty: file operations work from the two paths and need no loaded
    // picture.
    ASSERT_EQ(b.GetProcessor()->RotateFile(U16(src).c_str(), U16(dst).c_str(), 90), 1);
    // Lossless: the pixels are exactly the decoded source turned.
    LTBITMAP expect = Decode(src);
    // This call takes hundredths of a degree, so 9000 matches the 90 passed to RotateFile.
    ASSERT_EQ(LtRotateBitmap(&expect, 9000, ROTATE_RESIZE, 0xFFFFFF), LT_SUCCESS);
    LTBITMAP got = Decode(dst);
    ASSERT_EQ(got.Width, 16);
    ASSERT_EQ(got.Height, 32);
    std::vector<uint8_t> a, c;
    LtConvertToDIB(&expect, a);
    LtConvertToDIB(&got, c);
    EXPECT_TRUE(a == c);
    EXPECT_TRUE(b.GetProcessor()->RotateJpegLossless(U16(src).c_str(), U16(dst).c_str(), 180));
    // A turn by 0 degrees is refused by the lossless path.
    EXPECT_FALSE(b.GetProcessor()->RotateJpegLossless(U16(src).c_str(), U16(dst).c_str(), 0));
}

TEST_F(ProcessorFileTest, PartialBlockJpegIsDecodedTurnedAndSaved)
{
    const fs::path src = Dir() / "a.jpg", dst = Dir() / "b.jpg";
    // A width of 33 does not fill whole JPEG blocks of 8 or 16, so the edge blocks cannot simply
    // be moved. Only the size is checked below, since saving again as JPEG changes pixel values.
    ASSERT_TRUE(Write(src, Marked(33, 16), FILE_JPEG, 24, 30));
    CZPLeadBitmap probe;
    ASSERT_TRUE(probe.CreateBlank(2, 2, 24));
    // The picture has to be encoded again here, so a trial save decides whether the test can run;
    // without it the test is skipped, not failed.
    if (probe.SaveFileWithResult(U16(Dir() / "probe.jpg").c_str(), FILE_JPEG, 24, 2) != 1)
        GTEST_SKIP() << "saving is not available in this build";
    CZPLeadBitmap b;
    ASSERT_EQ(b.GetProcessor()->RotateFile(U16(src).c_str(), U16(dst).c_str(), 90), 1);
    LTBITMAP got = Decode(dst);
    EXPECT_EQ(got.Width, 16);
    EXPECT_EQ(got.Height, 33);
}

TEST_F(ProcessorFileTest, OverlongPathsTouchNothing)
{
    const fs::path src = Dir() / "a.jpg";
    ASSERT_TRUE(Write(src, Marked(32, 16), FILE_JPEG, 24, 30));
    const std::u16string longName = U16(Dir()) + u"/" + std::u16string(4100, u'x') + u".jpg";
    CZPLeadBitmap b;
    // Failures are reported as -1, whether the target name is too long, the source name is too
    // long, or the source does not exist.
    EXPECT_EQ(b.GetProcessor()->RotateFile(U16(src).c_str(), longName.c_str(), 90), -1);
    EXPECT_EQ(b.GetProcessor()->FlipFile(longName.c_str(), U16(src).c_str(), 1), -1);
    EXPECT_EQ(b.GetProcessor()->RotateFile(U16(Dir() / "none.jpg").c_str(), U16(src).c_str(), 90), -1);
    // Only a.jpg may be in the folder, so the failed calls left no target or temporary file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);
}

TEST_F(ProcessorFileTest, MultiPageFilesTurnAndFlipPageByPage)
{
    // Two frames: a full 8 x 4 one, then a 2 x 2 one at (1, 0).
    LTPAGELIST list;
    list.Width = 8;
    list.Height = 4;
    list.Pages.push_back(Marked(8, 4));
    LTBITMAP small;
    ASSERT_EQ(LtCreateBitmap(&small, TYPE_CONV, 2, 2, 24, ORDER_BGR, nullptr, TOP_LEFT), LT_SUCCESS);
    // The second frame is smaller than the 8 x 4 screen and off its corner, so a turn has to move
    // its position as well as its pixels.
    LtFillBitmap(&small, kGreen);
    small.Left = 1;
    small.Top = 0;
    small.DelayMs = 200;
    list.Pages.push_back(std::move(small));
    list.Pages[0].DelayMs = 300;
    const fs::path src = Dir() / "a.gif", turned = Dir() / "t.gif", flipped = Dir() / "f.gif";
    ASSERT_EQ(LtSaveFilePages(U16(src).c_str(), &list, FILE_GIF, 8, 0, nullptr), LT_SUCCESS);

    CZPLeadBitmap b;
    ASSERT_EQ(b.GetProcessor()->RotateFile(U16(src).c_str(), U16(turned).c_str(), 90), 1);
    LTPAGELIST out;
    ASSERT_EQ(LtLoadFilePages(U16(turned).c_str(), &out, 0, ORDER_BGR), LT_SUCCESS);
    ASSERT_EQ(out.Pages.size(), 2u);
    EXPECT_EQ(LtDisplayWidth(&out.Pages[0]), 4);
    EXPECT_EQ(LtDisplayHeight(&out.Pages[0]), 8);
    // Turned clockwise: new top = old left, new left = 4 - 2 - old top.
    EXPECT_EQ(out.Pages[1].Top, 1);
    // 4 - 2 - 0 = 2: the old height of the screen, less the frame's height, less its old top.
    EXPECT_EQ(out.Pages[1].Left, 2);
    EXPECT_EQ(out.Pages[0].DelayMs, 300);
    EXPECT_EQ(out.Pages[1].DelayMs, 200);

    ASSERT_EQ(b.GetProcessor()->FlipFile(U16(src).c_str(), U16(flipped).c_str(), 2), 1);
    // The same list is loaded again; the count of 2 checked next shows that loading replaces the
    // old pages and does not add to them.
    ASSERT_EQ(LtLoadFilePages(U16(flipped).c_str(), &out, 0, ORDER_BGR), LT_SUCCESS);
    ASSERT_EQ(out.Pages.size(), 2u);
    // Mode 2 mirrors left to right: the frame that began 1 from the left now ends 1 from the
    // right, at 5, and its top is unchanged.
    EXPECT_EQ(out.Pages[1].Left, 8 - 2 - 1);
    EXPECT_EQ(out.Pages[1].Top, 0);
}

} // namespace
