/*
 * Tests a GDI+ implementation through its C++ classes and its flat Gdip functions, with checks on
 * GDI device contexts, CImage and memory streams mixed in. A typical test draws into a small
 * bitmap and then reads the pixels back, one at a time, as a bounding box of the ink or as a row
 * of text, and compares them with values worked out by hand. The fixtures start GDI+ before a test
 * body and shut it down after it, so bitmaps, brushes and graphics made as locals are gone before
 * the shutdown. File tests add a temporary directory and can register small codecs of their own,
 * which must happen before an encoder is looked up or a file is opened. Failures are mostly read
 * from an object's last status, because the loading functions tested here hand back an object even
 * when loading failed.
 */
#include "atlimage.h"
#include "gdi/Surface.h"
#include "gdiplus.h"
#include "gdiplusflat.h"
#include "gdiplus/Codecs.h"
#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

using namespace Gdiplus;

namespace {

// Reads one pixel as a packed 0xAARRGGBB number. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value, so after a failed read the test goes on with whatever the colour
// holds.
ARGB At(Bitmap& b, int x, int y)
{
    Color c;
    EXPECT_EQ(b.GetPixel(x, y, &c), Ok);
    return c.GetValue();
}

// Bounding box of pixels whose colour differs from `background`.
Rect Ink(Bitmap& b, ARGB background)
{
    // The minima start above and the maxima below any real coordinate, so the first differing
    // pixel replaces all four. A maximum still at -1 means that no pixel differed.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y)
        for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x)
            if (At(b, x, y) != background) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    // Without ink the result is an empty rectangle, so callers can test for a width of 0. Going on
    // with the start values would give a large negative size.
    if (x1 < 0)
        return Rect();
    // Both maxima are themselves inked pixels, hence the + 1: ink in columns 2 to 5 gives a width
    // of 4.
    return Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// Gives a test its own GDI+ session. The test body's locals are destroyed when the body returns,
// which is before TearDown ends the session.
class GdiplusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes gtest skip the test body, so no test runs without GDI+.
        // TearDown still follows, with whatever token was left.
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Ok);
    }
    void TearDown() override { GdiplusShutdown(m_token); }
    ULONG_PTR m_token { 0 };
};

} // namespace

// A plain TEST without the fixture, because a session opened by SetUp would blur the startups and
// shutdowns that are counted here.
TEST(GdiplusStartupCount, CountsStartupsAndShutdowns)
{
    // The count belongs to the process, so the checks are relative to where it stood and do not
    // assume zero.
    int before = GdiplusStartupCount();
    GdiplusStartupInput input;
    ULONG_PTR a = 0;
    ULONG_PTR b = 0;
    ASSERT_EQ(GdiplusStartup(&a, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&b, &input, nullptr), Ok);
    EXPECT_NE(a, b);
    EXPECT_EQ(GdiplusStartupCount(), before + 2);
    GdiplusShutdown(a);
    GdiplusShutdown(b);
    EXPECT_EQ(GdiplusStartupCount(), before);
    // Checked after both sessions are closed, so the refusal of an unknown version does not depend
    // on an open one.
    GdiplusStartupInput bad;
    bad.GdiplusVersion = 9;
    EXPECT_EQ(GdiplusStartup(&a, &bad, nullptr), UnsupportedGdiplusVersion);
}

TEST_F(GdiplusTest, LockBitsRoundTripsEachFormat)
{
    Bitmap bmp(4, 3, PixelFormat32bppARGB);
    ASSERT_EQ(bmp.GetLastStatus(), Ok);
    BitmapData data {};
    Rect all(0, 0, 4, 3);
    ASSERT_EQ(bmp.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(data.Width, 4u);
    // Four pixels of four bytes make 16 bytes, already a multiple of four, so there is no padding
    // and the buffer can be indexed as one run of pixels.
    EXPECT_EQ(data.Stride, 16);
    // A second lock while locked is refused.
    BitmapData again {};
    EXPECT_EQ(bmp.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &again), WrongState);
    auto* px = static_cast<uint32_t*>(data.Scan0);
    EXPECT_EQ(px[0], 0u); // a new ARGB bitmap is transparent
    px[0] = 0xFF102030;
    // With four pixels a row the index is y * 4 + x: 5 is pixel (1,1) and 11 is the last pixel,
    // (3,2).
    px[5] = 0x80FF0000;
    px[11] = 0xFFFFFFFF;
    ASSERT_EQ(bmp.UnlockBits(&data), Ok);
    EXPECT_EQ(At(bmp, 0, 0), 0xFF102030u);
    EXPECT_EQ(At(bmp, 1, 1), 0x80FF0000u);
    EXPECT_EQ(At(bmp, 3, 2), 0xFFFFFFFFu);

    // Premultiplied view of the same pixels.
    ASSERT_EQ(bmp.LockBits(&all, ImageLockModeRead, PixelFormat32bppPARGB, &data), Ok);
    // Index 5 holds 0x80FF0000. Premultiplying scales red by the alpha, 255 * 128 / 255 = 128, so
    // red reads 0x80 while the bitmap itself keeps 0xFF.
    EXPECT_EQ(static_cast<uint32_t*>(data.Scan0)[5], 0x80800000u);
    bmp.UnlockBits(&data);

    // 24-bit: three bytes a pixel, rows padded to four.
    Rect part(1, 1, 3, 2);
    ASSERT_EQ(bmp.LockBits(&part, ImageLockModeRead | ImageLockModeWrite, PixelFormat24bppRGB, &data), Ok);
    // Three pixels of three bytes are 9 bytes, rounded up to 12.
    EXPECT_EQ(data.Stride, 12);
    auto* bytes = static_cast<uint8_t*>(data.Scan0);
    // Scan0 points at the first pixel of the locked part, not of the bitmap, and a pixel's bytes
    // lie in the order blue, green, red.
    EXPECT_EQ(bytes[2], 0xFF); // (1,1) red
    // Bytes 3 to 5 are the second pixel of the part, (2,1) in the bitmap. Blue 0x11, green 0x22
    // and red 0x33 come back as 0xFF332211, opaque because the 24-bit format carries no alpha.
    bytes[3] = 0x11;
    bytes[4] = 0x22;
    bytes[5] = 0x33;
    bmp.UnlockBits(&data);
    EXPECT_EQ(At(bmp, 2, 1), 0xFF332211u);

    // The caller's own buffer.
    std::vector<uint32_t> mine(4 * 3, 0);
    // With the user buffer flag the caller fills in Scan0 and Stride before the lock. The buffer
    // has to hold the locked rows at that stride, here 3 rows of 16 bytes, and live until the
    // unlock.
    BitmapData user {};
    user.Scan0 = mine.data();
    user.Stride = 16;
    ASSERT_EQ(bmp.LockBits(&all, ImageLockModeRead | ImageLockModeUserInputBuf, PixelFormat32bppARGB, &user), Ok);
    EXPECT_EQ(mine[0], 0xFF102030u);
    bmp.UnlockBits(&user);
    // The lock was already given back on the line before, so a second unlock has nothing to end.
    EXPECT_EQ(bmp.UnlockBits(&user), WrongState);
    // Starts inside the 4x3 bitmap but runs to column 6 and row 6. Such a rectangle is refused
    // rather than cut down to the part that fits.
    Rect outside(2, 2, 4, 4);
    EXPECT_EQ(bmp.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data), InvalidParameter);
}

TEST_F(GdiplusTest, FillsFollowPixelEdgesWithoutAntialiasing)
{
    Bitmap bmp(10, 10, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.Clear(Color(255, 255, 255));
    SolidBrush red(Color(255, 0, 0));
    ASSERT_EQ(g.FillRectangle(&red, 2, 2, 4, 3), Ok);
    // A fill from (2,2) sized 4 by 3 covers columns 2 to 5 and rows 2 to 4; right and bottom edges
    // are exclusive. That makes (5,4) the last red pixel.
    EXPECT_TRUE(Ink(bmp, 0xFFFFFFFF).Equals(Rect(2, 2, 4, 3)));
    EXPECT_EQ(At(bmp, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(At(bmp, 5, 4), 0xFFFF0000u);

    // A one-pixel line on whole coordinates stays one pixel wide, even anti-aliased.
    Bitmap line(10, 10, PixelFormat32bppARGB);
    Graphics lg(&line);
    lg.Clear(Color(255, 255, 255));
    lg.SetSmoothingMode(SmoothingModeAntiAlias);
    Pen black(Color(0, 0, 0), 1);
    lg.DrawLine(&black, 1, 5, 8, 5);
    // Only row 5 may be inked. A pen spread half a pixel to each side of the coordinate would
    // leave grey in row 4 or 6.
    EXPECT_EQ(At(line, 4, 5), 0xFF000000u);
    EXPECT_EQ(At(line, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(At(line, 4, 6), 0xFFFFFFFFu);
}

TEST_F(GdiplusTest, TransformsMoveScaleAndRotate)
{
    // A setup is applied to a fresh Graphics, which then fills a 2x2 square at the origin; the
    // expected rectangle is where that square must land.
    struct Case {
        const char* name;
        void (*setup)(Graphics&);
        Rect expected;
    };
    const Case cases[] = {
        { "translate", [](Graphics& g) { g.TranslateTransform(5, 1); }, Rect(5, 1, 2, 2) },
        { "scale", [](Graphics& g) { g.ScaleTransform(3, 2); }, Rect(0, 0, 6, 4) },
        { "rotate",
            [](Graphics& g) {
                // By default a new operation is prepended, so the points are rotated first and
                // moved afterwards. (x, y) turns into (-y, x) and then (10 - y, x), which puts the
                // square in columns 8 and 9, rows 0 and 1.
                g.TranslateTransform(10, 0);
                g.RotateTransform(90);
            },
            Rect(8, 0, 2, 2) },
        { "append order",
            [](Graphics& g) {
                // Appending makes the move happen after the scaling, in unscaled units: the square
                // grows to 4x4 and starts at (1,1). Prepended, the move would be doubled too and
                // the square would start at (2,2).
                g.ScaleTransform(2, 2);
                g.TranslateTransform(1, 1, MatrixOrderAppend);
            },
            Rect(1, 1, 4, 4) },
        { "set transform",
            [](Graphics& g) {
                // The first four numbers are the identity and the last two the shift, so the
                // square only moves by (3,4).
                Matrix m(1, 0, 0, 1, 3, 4);
                g.SetTransform(&m);
            },
            Rect(3, 4, 2, 2) },
    };
    for (const auto& t : cases) {
        Bitmap bmp(16, 16, PixelFormat32bppARGB);
        Graphics g(&bmp);
        t.setup(g);
        SolidBrush blue(Color(0, 0, 255));
        g.FillRectangle(&blue, 0, 0, 2, 2);
        // A new ARGB bitmap is fully transparent, so 0 is the background to compare with.
        Rect ink = Ink(bmp, 0);
        EXPECT_TRUE(ink.Equals(t.expected))
            << t.name << ": " << ink.X << "," << ink.Y << " " << ink.Width << "x" << ink.Height;
    }
}

TEST_F(GdiplusTest, MatrixOperations)
{
    Matrix m;
    m.Translate(10, 0);
    m.Scale(2, 3); // prepended: scale first, then translate
    // Scaling gives (2,3), the move then gives (12,3). In the other order x would be (1 + 10) * 2
    // = 22.
    PointF p(1, 1);
    m.TransformPoints(&p);
    EXPECT_FLOAT_EQ(p.X, 12);
    EXPECT_FLOAT_EQ(p.Y, 3);
    // Invert works in place, so it is done on a copy. The point still holds (12,3) and must return
    // to (1,1), within rounding.
    Matrix inverse = m;
    ASSERT_EQ(inverse.Invert(), Ok);
    inverse.TransformPoints(&p);
    EXPECT_NEAR(p.X, 1, 1e-5);
    EXPECT_NEAR(p.Y, 1, 1e-5);
    Matrix r;
    r.Rotate(90);
    // With y pointing down, a positive angle turns clockwise on the screen: the point on the
    // right, (1,0), goes to the bottom, (0,1).
    PointF q(1, 0);
    r.TransformPoints(&q);
    EXPECT_NEAR(q.X, 0, 1e-6);
    EXPECT_NEAR(q.Y, 1, 1e-6);
    // The determinant is 0 * 0 - 0 * 0, so there is nothing to invert; the shift of (1,1) does not
    // help.
    Matrix singular(0, 0, 0, 0, 1, 1);
    EXPECT_FALSE(singular.IsInvertible());
    EXPECT_EQ(singular.Invert(), InvalidParameter);
    Matrix a(1, 0, 0, 1, 5, 0);
    Matrix b(2, 0, 0, 2, 0, 0);
    a.Multiply(&b, MatrixOrderAppend); // translate, then scale
    // The origin goes to (5,0) and is then doubled to (10,0). Had the scaling come first, it would
    // end at 5.
    PointF o(0, 0);
    a.TransformPoints(&o);
    EXPECT_FLOAT_EQ(o.X, 10);
}

TEST_F(GdiplusTest, PathsReportBoundsAndHits)
{
    GraphicsPath path;
    path.AddRectangle(RectF(10, 10, 20, 10));
    path.AddEllipse(40, 0, 10, 30);
    // The box spans both figures: x from the rectangle's 10 to the ellipse's 40 + 10, y from the
    // ellipse's 0 to its 30.
    RectF bounds;
    path.GetBounds(&bounds);
    EXPECT_NEAR(bounds.X, 10, 0.01);
    EXPECT_NEAR(bounds.Y, 0, 0.01);
    EXPECT_NEAR(bounds.GetRight(), 50, 0.01);
    EXPECT_NEAR(bounds.GetBottom(), 30, 0.01);
    EXPECT_TRUE(path.IsVisible(15.0f, 15.0f));
    EXPECT_TRUE(path.IsVisible(45.0f, 15.0f));
    EXPECT_FALSE(path.IsVisible(41.0f, 1.0f)); // corner of the ellipse's box
    // x 35 lies in the gap between the rectangle, which ends at 30, and the ellipse, which starts
    // at 40. The point is inside the common bounds but in neither figure.
    EXPECT_FALSE(path.IsVisible(35.0f, 15.0f));

    // A quarter arc from 0 to 90 degrees: from the right end to the bottom.
    GraphicsPath arc;
    arc.AddArc(0.0f, 0.0f, 20.0f, 10.0f, 0.0f, 90.0f);
    PointF first;
    // The caller provides the array, so the count has to be asked for first.
    std::vector<PointF> pts(static_cast<size_t>(arc.GetPointCount()));
    arc.GetPathPoints(pts.data(), arc.GetPointCount());
    first = pts.front();
    // The ellipse fills the box 20 by 10. At 0 degrees it touches the middle of the right side,
    // (20,5), and at 90 degrees the middle of the bottom, (10,10).
    EXPECT_NEAR(first.X, 20, 1e-4);
    EXPECT_NEAR(first.Y, 5, 1e-4);
    EXPECT_NEAR(pts.back().X, 10, 1e-4);
    EXPECT_NEAR(pts.back().Y, 10, 1e-4);

    // Rounded rectangle built from arcs, closed.
    GraphicsPath round;
    // The four quarter arcs go clockwise from the top left corner. As they share one figure,
    // straight lines join the end of one to the start of the next, and CloseFigure adds the left
    // side. The corner boxes reach to 30 + 10 and 20 + 10, hence bounds of 40 by 30.
    round.AddArc(0, 0, 10, 10, 180, 90);
    round.AddArc(30, 0, 10, 10, 270, 90);
    round.AddArc(30, 20, 10, 10, 0, 90);
    round.AddArc(0, 20, 10, 10, 90, 90);
    round.CloseFigure();
    std::vector<BYTE> types(static_cast<size_t>(round.GetPointCount()));
    round.GetPathTypes(types.data(), round.GetPointCount());
    EXPECT_EQ(types.front(), PathPointTypeStart);
    // Closing is a flag bit set on top of the last point's type, so it is tested with a mask and
    // not by equality.
    EXPECT_TRUE(types.back() & PathPointTypeCloseSubpath);
    EXPECT_TRUE(round.IsVisible(20.0f, 15.0f));
    // The top left corner is a circle of radius 5 around (5,5). The point (0.5,0.5) is about 6.4
    // away from that centre, so it lies outside the rounding.
    EXPECT_FALSE(round.IsVisible(0.5f, 0.5f));
    Rect ib;
    round.GetBounds(&ib);
    EXPECT_TRUE(ib.Equals(Rect(0, 0, 40, 30)));
}

TEST_F(GdiplusTest, RegionsCombineAndClipDrawing)
{
    // After the next two lines the region is x 0 to 5, 7 to 10 and 20 to 30. It is used again as a
    // clip further down.
    Region r(RectF(0, 0, 10, 10));
    r.Union(RectF(20, 0, 10, 10));
    r.Exclude(RectF(5, 0, 2, 10));
    EXPECT_TRUE(r.IsVisible(1.0f, 1.0f));
    EXPECT_TRUE(r.IsVisible(25.0f, 5.0f));
    EXPECT_FALSE(r.IsVisible(6.0f, 5.0f));
    EXPECT_FALSE(r.IsVisible(15.0f, 5.0f));
    Region x(RectF(0, 0, 10, 10));
    // Xor drops the part in both squares, 5 to 10 in each direction. (7,7) is in both and goes;
    // (12,12) is in the second alone and stays.
    x.Xor(RectF(5, 5, 10, 10));
    EXPECT_FALSE(x.IsVisible(7.0f, 7.0f));
    EXPECT_TRUE(x.IsVisible(12.0f, 12.0f));
    Region i(RectF(0, 0, 10, 10));
    i.Intersect(RectF(20, 20, 5, 5));
    EXPECT_TRUE(i.IsEmpty(nullptr));

    Bitmap bmp(30, 10, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.SetClip(&r);
    SolidBrush black(Color(0, 0, 0));
    // The fill covers the whole bitmap, so whatever stays transparent was kept out by the clip
    // alone.
    g.FillRectangle(&black, 0, 0, 30, 10);
    EXPECT_EQ(At(bmp, 1, 1), 0xFF000000u);
    EXPECT_EQ(At(bmp, 6, 5), 0u);
    EXPECT_EQ(At(bmp, 15, 5), 0u);
    EXPECT_EQ(At(bmp, 25, 5), 0xFF000000u);
    // Clip set under a transform stays where it was put.
    g.ResetClip();
    // SetClip takes the rectangle through the transform in force at that moment, so 0 to 2 becomes
    // 10 to 12 on the bitmap. Resetting the transform afterwards changes how later drawing is
    // placed, not the clip.
    g.TranslateTransform(10, 0);
    g.SetClip(RectF(0, 0, 2, 2));
    g.ResetTransform();
    SolidBrush red(Color(255, 0, 0));
    g.FillRectangle(&red, 0, 0, 30, 10);
    EXPECT_EQ(At(bmp, 10, 0), 0xFFFF0000u);
    EXPECT_EQ(At(bmp, 12, 0), 0u);
    RectF cb;
    // The bounds are asked for after the transform was reset, so they read as plain bitmap
    // coordinates, starting at 10.
    g.GetClipBounds(&cb);
    EXPECT_NEAR(cb.X, 10, 0.01);
}

TEST_F(GdiplusTest, DrawImageCopiesFramesAndAppliesAttributes)
{
    // A strip of four 2x2 frames in four colours.
    Bitmap strip(8, 2, PixelFormat32bppARGB);
    // Frame f fills columns 2f and 2f + 1, so its source x is 2f: 4 picks the blue frame and 6 the
    // half-transparent one.
    const ARGB colours[4] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80000000 };
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                strip.SetPixel(2 * f + x, y, Color(colours[f]));
    Bitmap target(6, 6, PixelFormat32bppARGB);
    Graphics g(&target);
    g.Clear(Color(255, 255, 255));
    // The frame is drawn at its own size onto columns and rows 1 to 2. The pixels at (0,0) and
    // (3,3) show that nothing is drawn outside that.
    ASSERT_EQ(g.DrawImage(&strip, Rect(1, 1, 2, 2), 4, 0, 2, 2, UnitPixel), Ok);
    EXPECT_EQ(At(target, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(At(target, 2, 2), 0xFF0000FFu);
    EXPECT_EQ(At(target, 3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(At(target, 0, 0), 0xFFFFFFFFu);

    // Frame 3 is half-transparent black over white.
    g.DrawImage(&strip, Rect(4, 4, 2, 2), 6, 0, 2, 2, UnitPixel);
    // Black with alpha 128 lets 127 of 255 parts of the white through, so blue comes out at 127;
    // the tolerance leaves room for rounding.
    EXPECT_NEAR(static_cast<int>(At(target, 4, 4) & 0xFF), 127, 1);

    // Stretched with nearest neighbours keeps hard edges and never bleeds from the next frame.
    Bitmap big(8, 8, PixelFormat32bppARGB);
    Graphics bg(&big);
    bg.SetInterpolationMode(InterpolationModeNearestNeighbor);
    bg.DrawImage(&strip, Rect(0, 0, 8, 8), 0, 0, 2, 2, UnitPixel);
    // The frame's own red is passed as the background, so a width of 0 means that the picture is
    // red from edge to edge.
    EXPECT_EQ(Ink(big, 0xFFFF0000u).Width, 0);
    // Smooth scaling of one frame: edges still the frame's own colour.
    Bitmap smooth(8, 8, PixelFormat32bppARGB);
    Graphics sg(&smooth);
    sg.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    sg.DrawImage(&strip, Rect(0, 0, 8, 8), 2, 0, 2, 2, UnitPixel);
    // In the strip the green frame lies between a red and a blue one. A filter reading past the
    // source rectangle would mix those into the outermost columns.
    EXPECT_EQ(At(smooth, 7, 4), 0xFF00FF00u);
    EXPECT_EQ(At(smooth, 0, 0), 0xFF00FF00u);

    // Colour matrix halving alpha, and a colour key.
    ColorMatrix cm {};
    // Starts from the identity matrix, so the one change below, the alpha factor, is the only
    // effect.
    for (int k = 0; k < 5; ++k)
        cm.m[k][k] = 1;
    cm.m[3][3] = 0.5f;
    ImageAttributes attributes;
    attributes.SetColorMatrix(&cm);
    Bitmap faded(2, 2, PixelFormat32bppARGB);
    Graphics fg(&faded);
    fg.DrawImage(&strip, Rect(0, 0, 2, 2), 0, 0, 2, 2, UnitPixel, &attributes);
    // Opaque red has alpha 255, and half of that is 127.5, so both 127 and 128 are accepted.
    EXPECT_NEAR(static_cast<int>(At(faded, 0, 0) >> 24), 128, 1);
    ImageAttributes key;
    // Low and high end of the key are the same colour, so exactly this red turns transparent and
    // the white underneath stays.
    key.SetColorKey(Color(255, 0, 0), Color(255, 0, 0));
    Bitmap keyed(2, 2, PixelFormat32bppARGB);
    Graphics kg(&keyed);
    kg.Clear(Color(255, 255, 255));
    kg.DrawImage(&strip, Rect(0, 0, 2, 2), 0, 0, 2, 2, UnitPixel, &key);
    EXPECT_EQ(At(keyed, 0, 0), 0xFFFFFFFFu);
}

TEST_F(GdiplusTest, GraphicsOnADeviceContextHonoursOriginAndClip)
{
    BITMAPINFO bi {};
    bi.bmiHeader = { sizeof(BITMAPINFOHEADER), 10, 10, 1, 32, BI_RGB, 0, 0, 0, 0, 0 }; // bottom-up
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    // Logical (0,0) is now pixel (2,3). The clip is given in logical units as well, so it lets
    // through columns 2 to 5 and rows 3 to 6. That makes (5,6) the last red pixel, with (6,6) and
    // (1,3) just outside.
    SetViewportOrgEx(dc, 2, 3, nullptr);
    IntersectClipRect(dc, 0, 0, 4, 4);
    {
        // The Graphics lives in its own block, so it is finished before the bits are read and
        // before the DC is deleted.
        Graphics g(dc);
        ASSERT_EQ(g.GetLastStatus(), Ok);
        SolidBrush red(Color(255, 0, 0));
        g.FillRectangle(&red, 0, 0, 10, 10);
    }
    auto* px = static_cast<uint32_t*>(bits);
    // Picture row 9 comes first in memory, so pixel (2,3) is at index (9 - 3) * 10 + 2 = 62.
    auto pixel = [&](int x, int y) { return px[(9 - y) * 10 + x]; }; // bottom-up rows
    EXPECT_EQ(pixel(2, 3), 0xFFFF0000u);
    EXPECT_EQ(pixel(5, 6), 0xFFFF0000u);
    EXPECT_EQ(pixel(6, 6), 0u);
    EXPECT_EQ(pixel(1, 3), 0u);
    // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is
    // still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST_F(GdiplusTest, HbitmapRoundTrip)
{
    Bitmap bmp(3, 2, PixelFormat32bppARGB);
    bmp.SetPixel(0, 0, Color(255, 10, 20, 30));
    bmp.SetPixel(2, 1, Color(0, 0, 0, 0));
    HBITMAP hbm = nullptr;
    // The given colour is laid under the picture, which is how transparent pixels get a value. The
    // handle belongs to the caller, who deletes it at the end.
    ASSERT_EQ(bmp.GetHBITMAP(Color(255, 255, 255), &hbm), Ok);
    std::unique_ptr<Bitmap> back(Bitmap::FromHBITMAP(hbm, nullptr));
    ASSERT_EQ(back->GetLastStatus(), Ok);
    EXPECT_EQ(back->GetPixelFormat(), PixelFormat32bppRGB);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. The pixel is opaque, so the white background leaves
    // it as it was.
    EXPECT_EQ(At(*back, 0, 0), 0xFF0A141Eu);
    EXPECT_EQ(At(*back, 2, 1), 0xFFFFFFFFu); // transparent became the background
    DeleteObject(hbm);
}

// The same GDI+ session as in GdiplusTest, but on a base whose m_env supplies a temporary
// directory for files.
class GdiplusFiles : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        GdiplusStartupInput input;
        GdiplusStartup(&m_token, &input, nullptr);
    }
    void TearDown() override { GdiplusShutdown(m_token); }
    // Finds an encoder's class id by its MIME type, and returns an all-zero id when there is none,
    // which callers compare with CLSID {}. The id is returned by value because the codec list is
    // freed on return.
    static CLSID EncoderFor(const std::u16string& mime)
    {
        UINT count = 0;
        UINT size = 0;
        GetImageEncodersSize(&count, &size);
        // The size is in bytes and not count * sizeof(ImageCodecInfo): the names the entries point
        // to are stored in the same block. A vector of ImageCodecInfo sized by count could be too
        // small.
        std::vector<uint8_t> buffer(size);
        auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
        GetImageEncoders(count, size, codecs);
        for (UINT i = 0; i < count; ++i)
            if (mime == codecs[i].MimeType)
                return codecs[i].Clsid;
        return CLSID {};
    }
    ULONG_PTR m_token { 0 };
};

TEST_F(GdiplusFiles, PngSaveAndLoadKeepPixels)
{
    CLSID png = EncoderFor(u"image/png");
    ASSERT_FALSE(png == CLSID {});
    EXPECT_TRUE(EncoderFor(u"image/jpeg") == CLSID {}); // left to the imaging layer
    Bitmap bmp(5, 4, PixelFormat32bppARGB);
    bmp.SetPixel(0, 0, Color(255, 1, 2, 3));
    bmp.SetPixel(4, 3, Color(128, 255, 0, 0));
    std::u16string path = (m_env.tempDir() / "saved.png").u16string();
    std::filesystem::create_directories(m_env.tempDir());
    // Quality parameters are accepted for any encoder.
    struct {
        // These two members mirror EncoderParameters, a count followed by the array, so that the
        // struct can be passed as one by a cast.
        UINT Count;
        EncoderParameter Parameter[1];
    } params {};
    // The parameter holds only a pointer to this variable, so it has to stay alive until Save
    // returns.
    ULONG quality = 90;
    params.Count = 1;
    params.Parameter[0] = { EncoderQuality, 1, EncoderParameterValueTypeLong, &quality };
    ASSERT_EQ(bmp.Save(path.c_str(), &png, reinterpret_cast<EncoderParameters*>(&params)), Ok);
    std::unique_ptr<Bitmap> loaded(Bitmap::FromFile(path.c_str()));
    ASSERT_EQ(loaded->GetLastStatus(), Ok);
    EXPECT_EQ(loaded->GetWidth(), 5u);
    EXPECT_EQ(loaded->GetHeight(), 4u);
    GUID raw;
    loaded->GetRawFormat(&raw);
    EXPECT_TRUE(raw == ImageFormatPNG);
    EXPECT_EQ(At(*loaded, 0, 0), 0xFF010203u);
    // For the half-transparent pixel the alpha and the red are checked apart: both must survive
    // saving, with red still at its full 255 and not scaled by the alpha.
    EXPECT_EQ(At(*loaded, 4, 3) >> 24, 128u);
    EXPECT_EQ((At(*loaded, 4, 3) >> 16) & 0xFF, 255u);
    // A property the picture lacks gives a size of 0, and only the status read right after it says
    // why.
    EXPECT_EQ(loaded->GetPropertyItemSize(0x9003), 0u);
    EXPECT_EQ(loaded->GetLastStatus(), PropertyNotFound);

    // BMP is built in too.
    CLSID bmpEncoder = EncoderFor(u"image/bmp");
    std::u16string bmpPath = (m_env.tempDir() / "saved.bmp").u16string();
    ASSERT_EQ(bmp.Save(bmpPath.c_str(), &bmpEncoder), Ok);
    std::unique_ptr<Image> asImage(Image::FromFile(bmpPath.c_str()));
    ASSERT_EQ(asImage->GetLastStatus(), Ok);
    // The source was a 32-bit bitmap with alpha, but the BMP file reads back as 24 bits a pixel,
    // so alpha does not survive this way of saving.
    EXPECT_EQ(asImage->GetPixelFormat(), PixelFormat24bppRGB);

    // Missing and undecodable files.
    std::unique_ptr<Bitmap> missing(Bitmap::FromFile(u"/nonexistent/x.png"));
    EXPECT_EQ(missing->GetLastStatus(), FileNotFound);
    std::u16string junk = (m_env.tempDir() / "junk.png").u16string();
    // The name ends in .png but the content does not match; the extension alone must not make it a
    // picture.
    FILE* f = fopen((m_env.tempDir() / "junk.png").c_str(), "wb");
    fputs("not a picture", f);
    fclose(f);
    std::unique_ptr<Bitmap> bad(Bitmap::FromFile(junk.c_str()));
    EXPECT_NE(bad->GetLastStatus(), Ok);
    CLSID unknown {};
    // An id that belongs to no encoder. The path is the one that was written successfully above,
    // so the encoder is what gets refused.
    unknown.Data1 = 42;
    EXPECT_NE(bmp.Save(path.c_str(), &unknown), Ok);
}

namespace {

// A codec of the tests' own, recognised by its four-byte signature; its format id follows its
// class id.
codecs::Codec TestCodec(uint32_t id, const char16_t* name, const char16_t* extension, const char16_t* mime,
                        const BYTE (&signature)[4])
{
    codecs::Codec codec {};
    codec.clsid = { id, 1, 2, { 3, 4, 5, 6, 7, 8, 9, 10 } };
    // A test codec uses up two numbers, id for the class and id + 1 for the format, so the ids
    // given to different test codecs must be at least two apart.
    codec.format = { id + 1, 1, 2, { 3, 4, 5, 6, 7, 8, 9, 10 } };
    codec.name = name;
    codec.extension = extension;
    codec.mime = mime;
    // Only the address is kept, so the array passed in must outlive the codec; the callers pass
    // static arrays. As the parameter is a reference to an array, sizeof below gives 4 and not the
    // size of a pointer.
    codec.signature = signature;
    codec.signatureSize = sizeof(signature);
    return codec;
}

} // namespace

TEST_F(GdiplusFiles, RegisteredCodecsJoinTheEncoderList)
{
    // Static, because the registered codec keeps pointing at these bytes and no test takes it out
    // of the list again.
    static const BYTE signature[] = { 'T', 'E', 'S', 'T' };
    codecs::Codec test = TestCodec(0x12345678, u"Test", u"*.TST", u"image/x-test", signature);
    // Ignores its input and gives one green pixel. Finding that green at the end proves that this
    // decoder ran, as nothing green was ever saved.
    test.decode = [](const uint8_t*, size_t, codecs::Pixels& out) {
        out.width = 1;
        out.height = 1;
        out.argb = { 0xFF00FF00 };
        return true;
    };
    // Writes the signature and one byte for the width, which makes the five bytes checked below
    // whatever the pixels are.
    test.encode = [](const codecs::Pixels& in, const EncoderParameters*, std::vector<uint8_t>& out) {
        out = { 'T', 'E', 'S', 'T', static_cast<uint8_t>(in.width) };
        return true;
    };
    // Has to come before the lookup, which goes through the list of encoders as it is at that
    // moment.
    codecs::RegisterCodec(test);
    CLSID clsid = EncoderFor(u"image/x-test");
    EXPECT_TRUE(clsid == test.clsid);
    Bitmap bmp(3, 3);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(bmp.SaveToMemory(bytes, &clsid), Ok);
    ASSERT_EQ(bytes.size(), 5u);
    // No name or type is given with the bytes, so the codec is found by the signature at their
    // start.
    std::unique_ptr<Bitmap> back(Bitmap::FromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(back->GetLastStatus(), Ok);
    EXPECT_EQ(At(*back, 0, 0), 0xFF00FF00u);
}

TEST_F(GdiplusTest, CloneThumbnailAndRotate)
{
    Bitmap bmp(4, 2, PixelFormat32bppARGB);
    bmp.SetPixel(3, 0, Color(255, 255, 0, 0));
    bmp.SetPixel(0, 1, Color(128, 0, 0, 255));
    // Takes columns 2 and 3, so the red pixel at (3,0) becomes (1,0) in the copy.
    std::unique_ptr<Bitmap> part(bmp.Clone(2, 0, 2, 2, PixelFormat24bppRGB));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetWidth(), 2u);
    EXPECT_EQ(part->GetPixelFormat(), PixelFormat24bppRGB);
    EXPECT_EQ(At(*part, 1, 0), 0xFFFF0000u);
    // From column 3 a width of 2 ends at 5, past the bitmap's 4. Clone answers this with a null
    // pointer, not with an object carrying a status.
    EXPECT_EQ(bmp.Clone(3, 0, 2, 2, PixelFormat32bppARGB), nullptr);

    // The size asked for is used as it is: a 4x2 picture becomes 8x6 although the proportions
    // differ.
    std::unique_ptr<Image> thumb(bmp.GetThumbnailImage(8, 6));
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetWidth(), 8u);
    EXPECT_EQ(thumb->GetHeight(), 6u);

    // Turning swaps width and height. Pixel (x, y) goes to (1 - y, x), where 1 is the old height
    // less one.
    ASSERT_EQ(bmp.RotateFlip(Rotate90FlipNone), Ok);
    EXPECT_EQ(bmp.GetWidth(), 2u);
    EXPECT_EQ(bmp.GetHeight(), 4u);
    // (3,0) turns clockwise to (1,3); (0,1) to (0,0).
    EXPECT_EQ(At(bmp, 1, 3), 0xFFFF0000u);
    EXPECT_EQ(At(bmp, 0, 0) >> 24, 128u);
    // The bitmap is now 2 wide, so mirroring takes x to 1 - x and the red pixel moves from (1,3)
    // to (0,3).
    ASSERT_EQ(bmp.RotateFlip(RotateNoneFlipX), Ok);
    EXPECT_EQ(At(bmp, 0, 3), 0xFFFF0000u);
}

TEST_F(GdiplusTest, BrushesPaintGradientsTexturesAndHatches)
{
    Bitmap bmp(100, 10, PixelFormat32bppARGB);
    Graphics g(&bmp);
    // The colour rises evenly from black at x 0 to white at x 100, about 2.55 a pixel. That gives
    // roughly 128 at x 50 and 252 at x 99; the loose limits leave room for where in a pixel the
    // colour is taken.
    LinearGradientBrush gradient(Point(0, 0), Point(100, 0), Color(255, 0, 0, 0), Color(255, 255, 255, 255));
    g.FillRectangle(&gradient, 0, 0, 100, 10);
    EXPECT_LT(At(bmp, 0, 5) & 0xFF, 10u);
    EXPECT_GT(At(bmp, 99, 5) & 0xFF, 245u);
    EXPECT_NEAR(static_cast<int>(At(bmp, 50, 5) & 0xFF), 128, 6);

    Bitmap tile(2, 1, PixelFormat32bppARGB);
    tile.SetPixel(0, 0, Color(255, 255, 0, 0));
    tile.SetPixel(1, 0, Color(255, 0, 0, 255));
    // The tile repeats every two pixels from the origin, so even columns are red and odd ones
    // blue, also in the third copy at 4 and 5.
    TextureBrush texture(&tile);
    Bitmap tiled(6, 1, PixelFormat32bppARGB);
    Graphics tg(&tiled);
    tg.FillRectangle(&texture, 0, 0, 6, 1);
    EXPECT_EQ(At(tiled, 4, 0), 0xFFFF0000u);
    EXPECT_EQ(At(tiled, 5, 0), 0xFF0000FFu);

    // Line colour first, then background. The cross style draws row 0 and column 0 of an 8x8 tile:
    // (0,3) is on the column, (3,3) on neither line.
    HatchBrush hatch(HatchStyleCross, Color(255, 0, 0, 0), Color(255, 255, 255, 255));
    Bitmap hatched(16, 16, PixelFormat32bppARGB);
    Graphics hg(&hatched);
    hg.FillRectangle(&hatch, 0, 0, 16, 16);
    EXPECT_EQ(At(hatched, 0, 3), 0xFF000000u);
    EXPECT_EQ(At(hatched, 3, 3), 0xFFFFFFFFu);
}

TEST_F(GdiplusTest, StringsDrawInsideTheirMeasuredBox)
{
    Bitmap bmp(240, 60, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.Clear(Color(255, 255, 255));
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    Font font(u"돋움", 12, FontStyleRegular, UnitPixel);
    ASSERT_EQ(font.GetLastStatus(), Ok);
    FontFamily family;
    font.GetFamily(&family);
    EXPECT_TRUE(family.IsAvailable());
    SolidBrush black(Color(0, 0, 0));
    const WCHAR* text = u"사진 편집 Glimmora";
    RectF box;
    // A length of -1 means that the text ends at its null character.
    ASSERT_EQ(g.MeasureString(text, -1, &font, PointF(10, 10), &box), Ok);
    EXPECT_GT(box.Width, 60);
    EXPECT_GT(box.Height, 10);
    ASSERT_EQ(g.DrawString(text, -1, &font, PointF(10, 10), &black), Ok);
    Rect ink = Ink(bmp, 0xFFFFFFFF);
    EXPECT_GT(ink.Width, 0);
    // The box has fractional edges and the ink whole pixels, so one pixel of slack is allowed on
    // every side.
    EXPECT_GE(ink.X, static_cast<int>(box.X) - 1);
    EXPECT_LE(ink.GetRight(), static_cast<int>(std::ceil(box.GetRight())) + 1);
    EXPECT_GE(ink.Y, static_cast<int>(box.Y) - 1);
    EXPECT_LE(ink.GetBottom(), static_cast<int>(std::ceil(box.GetBottom())) + 1);
    bmp.Save(u"/tmp/gdiplus-text.png", nullptr); // no encoder given: refused, nothing written
    EXPECT_NE(bmp.GetLastStatus(), Ok);

    // Every alignment in a rectangle, judged by where the ink lands: near the left or top edge,
    // around the middle, or near the right or bottom edge.
    const StringAlignment alignments[] = { StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar };
    for (StringAlignment across : alignments) {
        for (StringAlignment down : alignments) {
            SCOPED_TRACE(testing::Message() << "alignment " << across << ", line alignment " << down);
            // A new bitmap for each placement keeps the ink of the one before out of the
            // measurement, and its transparent background is the 0 passed to Ink.
            Bitmap placed(200, 40, PixelFormat32bppARGB);
            Graphics pg(&placed);
            StringFormat format;
            format.SetAlignment(across);
            format.SetLineAlignment(down);
            ASSERT_EQ(pg.DrawString(u"가운데", -1, &font, RectF(0, 0, 200, 40), &format, &black), Ok);
            const Rect ink = Ink(placed, 0);
            ASSERT_GT(ink.Width, 0);
            // The text must be under half the box wide. Ink filling all 200 pixels would meet the
            // left, centre and right checks at once and prove nothing.
            ASSERT_LT(ink.Width, 100);
            switch (across) {
            case StringAlignmentNear: EXPECT_LE(ink.X, 4); break;
            // 100 is the middle of the 200 wide box. Height works the same way below, with 20 as
            // the middle of 40.
            case StringAlignmentCenter: EXPECT_NEAR(ink.X + ink.Width / 2.0, 100, 3); break;
            case StringAlignmentFar: EXPECT_GE(ink.GetRight(), 196); break;
            }
            switch (down) {
            case StringAlignmentNear: EXPECT_LE(ink.Y, 6); break;
            case StringAlignmentCenter: EXPECT_NEAR(ink.Y + ink.Height / 2.0, 20, 4); break;
            case StringAlignmentFar: EXPECT_GE(ink.GetBottom(), 34); break;
            }
        }
    }
    Bitmap c(200, 40, PixelFormat32bppARGB);
    Graphics cg(&c);

    // Ellipsis trimming keeps a long line inside its box.
    StringFormat trimmed(StringFormatFlagsNoWrap);
    trimmed.SetTrimming(StringTrimmingEllipsisCharacter);
    RectF narrow(0, 0, 60, 20);
    RectF measured;
    cg.MeasureString(u"아주 긴 문장이 잘립니다 아주 긴 문장", -1, &font, narrow, &trimmed, &measured);
    EXPECT_LE(measured.Width, 60.0f);
    INT lines = 0;
    StringFormat wrapping;
    // The same narrow width without the no-wrap flag: the text has to break, and the line count
    // comes back through the last argument.
    cg.MeasureString(
        u"아주 긴 문장이 여러 줄로 나뉩니다", -1, &font, RectF(0, 0, 60, 200), &wrapping, &measured, nullptr, &lines);
    EXPECT_GT(lines, 1);
}

TEST_F(GdiplusTest, AddStringMakesTextOutlines)
{
    FontFamily family(u"돋움");
    ASSERT_TRUE(family.IsAvailable());
    GraphicsPath path;
    // The typographic format leaves out the extra margin that the default one puts before the
    // text, so the outline can be expected to start near the given x of 5.
    ASSERT_EQ(
        path.AddString(u"가A", -1, &family, FontStyleBold, 40, PointF(5, 5), StringFormat::GenericTypographic()), Ok);
    EXPECT_GT(path.GetPointCount(), 20);
    RectF bounds;
    path.GetBounds(&bounds);
    EXPECT_GT(bounds.Width, 40);
    EXPECT_GE(bounds.X, 5);
    EXPECT_LT(bounds.Height, 45);
    Bitmap bmp(120, 60, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(Color(255, 255, 255));
    SolidBrush fill(Color(255, 0, 120, 215));
    g.FillPath(&fill, &path);
    Pen outline(Color(255, 0, 0, 0), 1.5f);
    g.DrawPath(&outline, &path);
    g.DrawRectangle(&outline, bounds);
    EXPECT_GT(Ink(bmp, 0xFFFFFFFF).Width, 40);
    FontFamily missing(u"No Such Family Here");
    EXPECT_EQ(missing.GetLastStatus(), FontFamilyNotFound);
    EXPECT_FALSE(missing.IsAvailable());
    gdi::SurfaceView view;
    BitmapData data {};
    // A null rectangle locks the whole bitmap. It is read premultiplied and described to the GDI
    // code as a surface, without copying the pixels.
    bmp.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &data);
    view.top = static_cast<uint8_t*>(data.Scan0);
    view.stride = data.Stride;
    view.width = static_cast<int>(data.Width);
    view.height = static_cast<int>(data.Height);
    // Has to run before UnlockBits, because the view points into the locked data. No check depends
    // on the picture written.
    gdi::WriteSurfacePng(view, "/tmp/gdiplus-addstring.png");
    bmp.UnlockBits(&data);
}

TEST_F(GdiplusTest, PrivateFontCollectionRegistersFiles)
{
    const char* source = "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf";
    // The test needs a real font file, so a machine without this one skips it instead of failing.
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << "fonts-nanum not installed";
    // GdiplusTest has no temporary directory, so the test brings its own. It is declared before
    // the collection and therefore destroyed after it.
    glimmora::test::ScopedTempEnv env;
    std::filesystem::create_directories(env.tempDir());
    auto copy = env.tempDir() / "Private.ttf";
    std::filesystem::copy_file(source, copy);
    PrivateFontCollection fonts;
    ASSERT_EQ(fonts.AddFontFile(copy.u16string().c_str()), Ok);
    EXPECT_GE(fonts.GetFamilyCount(), 1);
    EXPECT_EQ(fonts.AddFontFile(u"/nonexistent.ttf"), FileNotFound);
    // The caller supplies the array of families, one for every family counted, and found tells how
    // many were filled in.
    std::vector<FontFamily> families(static_cast<size_t>(fonts.GetFamilyCount()));
    INT found = 0;
    fonts.GetFamilies(fonts.GetFamilyCount(), families.data(), &found);
    EXPECT_EQ(found, fonts.GetFamilyCount());
    EXPECT_TRUE(families[0].IsAvailable());
    RemoveFontResourceExW(copy.u16string().c_str(), FR_PRIVATE, nullptr);
}

TEST_F(GdiplusTest, PrivateFontCollectionTakesFontsFromMemory)
{
    const char* source = "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf";
    if (!std::filesystem::exists(source))
        GTEST_SKIP() << "fonts-nanum not installed";
    std::ifstream in(source, std::ios::binary);
    // The empty braces are a default iterator, which marks the end of the stream, so the whole
    // file is read.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    PrivateFontCollection fonts;
    ASSERT_EQ(fonts.AddMemoryFont(bytes.data(), static_cast<INT>(bytes.size())), Ok);
    ASSERT_GE(fonts.GetFamilyCount(), 1);
    std::vector<FontFamily> families(static_cast<size_t>(fonts.GetFamilyCount()));
    INT found = 0;
    fonts.GetFamilies(fonts.GetFamilyCount(), families.data(), &found);
    ASSERT_EQ(found, fonts.GetFamilyCount());
    EXPECT_TRUE(families[0].IsAvailable());
    WCHAR name[LF_FACESIZE] {};
    families[0].GetFamilyName(name);
    // The name is searched for a part and not compared as a whole, so style words around it do not
    // matter; on failure the name is printed as UTF-8.
    EXPECT_NE(std::u16string(name).find(u"Nanum"), std::u16string::npos) << win32::ToUtf8(name);

    // Bytes that are no font, and no bytes at all, are refused; the collection keeps its font.
    const std::string junk(4096, 'x');
    EXPECT_EQ(fonts.AddMemoryFont(junk.data(), static_cast<INT>(junk.size())), InvalidParameter);
    EXPECT_EQ(fonts.AddMemoryFont(nullptr, 10), InvalidParameter);
    // The pointer is good here and only the length is wrong; in the call before it is the other
    // way round. Each argument is thus refused on its own.
    EXPECT_EQ(fonts.AddMemoryFont(bytes.data(), 0), InvalidParameter);
    // found was taken before the three refused calls, so an equal count shows that they neither
    // added nor dropped a family.
    EXPECT_EQ(fonts.GetFamilyCount(), found);
}

namespace {

// A memory stream with the COM-style Read and Write the stream overloads use.
struct MemoryStream {
    std::vector<uint8_t> bytes;
    // The next byte to read. It must not pass bytes.size(): Read subtracts it from the size, and
    // an unsigned result would wrap to a huge number.
    size_t pos { 0 };
    // Copies what is left, up to the size asked for. A short read is no failure but gives S_FALSE
    // and the true count: with 5 bytes and pos at 3, asking for 4 delivers 2. At the end it
    // delivers 0.
    HRESULT Read(void* buffer, ULONG size, ULONG* read)
    {
        ULONG n = static_cast<ULONG>(std::min<size_t>(size, bytes.size() - pos));
        std::memcpy(buffer, bytes.data() + pos, n);
        pos += n;
        if (read)
            *read = n;
        return n == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, ULONG size, ULONG* written)
    {
        const auto* b = static_cast<const uint8_t*>(buffer);
        // Appends at the end and leaves pos alone, so one stream can be written first and then
        // read from the start.
        bytes.insert(bytes.end(), b, b + size);
        if (written)
            *written = size;
        return S_OK;
    }
};

} // namespace

TEST_F(GdiplusTest, StreamsAndFlatCallsWorkOnTheSameObjects)
{
    Bitmap bmp(3, 3, PixelFormat32bppARGB);
    bmp.SetPixel(1, 1, Color(255, 9, 8, 7));
    UINT count = 0;
    UINT size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    std::vector<uint8_t> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GdipGetImageEncoders(count, size, codecs), Ok);
    // Points into the buffer above, which therefore has to stay alive until Save has used the id.
    const CLSID* png = nullptr;
    for (UINT i = 0; i < count; ++i)
        if (std::u16string(codecs[i].MimeType) == u"image/png")
            png = &codecs[i].Clsid;
    ASSERT_NE(png, nullptr);
    MemoryStream stream;
    ASSERT_EQ(bmp.Save(&stream, png), Ok);
    EXPECT_GT(stream.bytes.size(), 8u);
    stream.pos = 0;
    std::unique_ptr<Bitmap> back(Bitmap::FromStream(&stream));
    ASSERT_EQ(back->GetLastStatus(), Ok);
    EXPECT_EQ(At(*back, 1, 1), 0xFF090807u);

    // The flat calls: lock the whole image as 32-bit ARGB, read and write.
    BitmapData data {};
    Rect all(0, 0, 3, 3);
    ASSERT_EQ(GdipBitmapLockBits(back.get(), &all, 3, 0x26200A, &data), Ok);
    // The flat call was given the C++ object's own pointer, so a pixel written here must show up
    // when the object is read two lines below.
    static_cast<uint32_t*>(data.Scan0)[0] = 0xFF112233;
    ASSERT_EQ(GdipBitmapUnlockBits(back.get(), &data), Ok);
    EXPECT_EQ(At(*back, 0, 0), 0xFF112233u);
    PixelFormat format = 0;
    GdipGetImagePixelFormat(back.get(), &format);
    EXPECT_EQ(format, PixelFormat32bppARGB);
    GpBitmap* area = nullptr;
    ASSERT_EQ(GdipCloneBitmapAreaI(0, 0, 2, 2, format, back.get(), &area), Ok);
    EXPECT_EQ(area->GetWidth(), 2u);
    GpImage* thumb = nullptr;
    ASSERT_EQ(GdipGetImageThumbnail(area, 6, 4, &thumb, nullptr, nullptr), Ok);
    EXPECT_EQ(thumb->GetHeight(), 4u);
    // The flat calls hand these two images over to the caller, who gives them back with
    // GdipDisposeImage.
    GdipDisposeImage(thumb);
    GdipDisposeImage(area);
    GpBitmap* missing = nullptr;
    // Unlike Bitmap::FromFile, the flat call returns the status itself and leaves the pointer
    // null, so there is nothing to dispose of.
    EXPECT_EQ(GdipCreateBitmapFromFile(u"/nonexistent.png", &missing), FileNotFound);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(GdiplusTest, GdiDrawingThroughGetHDCReachesTheBitmap)
{
    Bitmap bmp(6, 6, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.Clear(Color(255, 255, 255, 255));
    // GDI draws between GetHDC and ReleaseHDC, and the pixels are checked only after the release,
    // when the drawing must have reached the bitmap.
    HDC hdc = g.GetHDC();
    ASSERT_NE(hdc, nullptr);
    RECT r { 1, 1, 3, 3 };
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(hdc, &r, brush);
    DeleteObject(brush);
    g.ReleaseHDC(hdc);
    // A GDI colour has no alpha, yet the pixel must read as opaque. FillRect leaves out the right
    // and bottom edge, so the rectangle 1 to 3 ends at pixel 2 and (3,3) stays white.
    EXPECT_EQ(At(bmp, 1, 1), 0xFF008000u);
    EXPECT_EQ(At(bmp, 3, 3), 0xFFFFFFFFu);
}

TEST_F(GdiplusTest, BitmapsOverCallerMemoryShowDrawing)
{
    struct Case {
        PixelFormat format;
        int bytesPerPixel;
    };
    const Case cases[] = { { PixelFormat32bppARGB, 4 }, { PixelFormat32bppPARGB, 4 }, { PixelFormat24bppRGB, 3 },
        { PixelFormat32bppRGB, 4 } };
    for (const auto& t : cases) {
        // Rounds a row up to a multiple of four bytes: three bytes a pixel give 12 and four give
        // 16, neither needing padding at this width.
        int stride = ((4 * t.bytesPerPixel + 3) / 4) * 4;
        // The bitmap draws straight into this memory and does not own it. Declared first, the
        // vector is destroyed after the bitmap.
        std::vector<uint8_t> memory(static_cast<size_t>(stride) * 4, 0);
        Bitmap bmp(4, 4, stride, t.format, memory.data());
        ASSERT_EQ(bmp.GetLastStatus(), Ok);
        {
            // Ends before the memory is looked at, so the drawing is finished by then.
            Graphics g(&bmp);
            SolidBrush red(Color(255, 255, 0, 0));
            g.FillRectangle(&red, 1, 1, 2, 2);
        }
        const uint8_t* p = memory.data() + stride + t.bytesPerPixel; // pixel (1,1)
        // Red is the third byte of a pixel and blue the first, in all four formats.
        EXPECT_EQ(p[2], 0xFF) << std::hex << t.format;
        EXPECT_EQ(p[0], 0x00) << std::hex << t.format;
        // Pixel (0,0) lies outside the fill. Combining its three colour bytes with OR gives 0 only
        // if none of them was touched.
        EXPECT_EQ(memory[0] | memory[1] | memory[2], 0) << std::hex << t.format;
        // Writes into the memory are seen by the bitmap.
        memory[0] = 0xFF;
        // The 32-bit formats have a fourth byte, which must be set for the pixel to read as
        // opaque. With three bytes a pixel, memory[3] is already the blue of the next one.
        if (t.bytesPerPixel == 4)
            memory[3] = 0xFF;
        EXPECT_EQ(At(bmp, 0, 0), 0xFF0000FFu) << std::hex << t.format;
    }
}

TEST_F(GdiplusTest, RotatingABitmapInUseByGraphicsIsRefused)
{
    Bitmap bmp(4, 2, PixelFormat32bppARGB);
    {
        Graphics g(&bmp);
        // The Graphics works on a 4x2 bitmap, so swapping width and height under it is refused and
        // the size stays. Once the block has ended the same call succeeds.
        EXPECT_EQ(bmp.RotateFlip(Rotate90FlipNone), ObjectBusy);
        EXPECT_EQ(bmp.GetWidth(), 4u);
    }
    EXPECT_EQ(bmp.RotateFlip(Rotate90FlipNone), Ok);
    EXPECT_EQ(bmp.GetWidth(), 2u);
}

TEST_F(GdiplusTest, RegionQuestionsOnUnboundedRegionsAnswerQuickly)
{
    Region all; // infinite
    // Leaves a region without outer limits but with a hole, so it is not empty although (5,5) is
    // outside it.
    all.Exclude(RectF(0, 0, 10, 10));
    EXPECT_FALSE(all.IsEmpty(nullptr));
    EXPECT_FALSE(all.IsVisible(5.0f, 5.0f));
    EXPECT_TRUE(all.IsVisible(50.0f, 5.0f));
    Region none(RectF(0, 0, 10, 10));
    // The excluded area runs from -5 to 25 in both directions and covers the whole square, so
    // nothing is left.
    none.Exclude(RectF(-5, -5, 30, 30));
    EXPECT_TRUE(none.IsEmpty(nullptr));
    GraphicsPath circle;
    circle.AddEllipse(0, 0, 20, 20);
    Region a(&circle);
    a.Union(RectF(30, 0, 5, 5));
    // The same two shapes joined in the other order. Equality has to go by the area covered and
    // not by how the region was built.
    Region b(RectF(30, 0, 5, 5));
    b.Union(&circle);
    EXPECT_TRUE(a.Equals(&b, nullptr));
    HRGN h = a.GetHRGN(nullptr);
    // The circle has radius 10 around (10,10), so its centre is in and the corner (0,0) of its box
    // is out. (31,1) lies in the separate square.
    EXPECT_TRUE(PtInRegion(h, 10, 10));
    EXPECT_FALSE(PtInRegion(h, 0, 0));
    EXPECT_TRUE(PtInRegion(h, 31, 1));
    DeleteObject(h);
    // A region without limits has no GDI counterpart, and the answer is a null handle.
    EXPECT_EQ(Region().GetHRGN(nullptr), nullptr);
}

TEST_F(GdiplusTest, LayeredPictureFromEdgesAndCornersStaysPremultiplied)
{
    // A shadow as a layered window builds it: a zeroed bottom-up DIB, an edge stretched with
    // its alpha through CImage, a corner drawn with GDI+ on the same DC.
    BITMAPINFO bi {};
    bi.bmiHeader = { sizeof(BITMAPINFOHEADER), 20, 20, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);

    CImage edge;
    ASSERT_TRUE(edge.Create(4, 1, 32, CImage::createAlphaChannel));
    auto* px = static_cast<uint32_t*>(edge.GetBits());
    // In black the colour bytes are 0 at any alpha, so these values are the same premultiplied or
    // not, and what is tested is the alpha.
    px[0] = 0x80000000; // half-transparent black, premultiplied
    px[1] = 0x40000000;
    px[2] = 0x20000000;
    px[3] = 0x00000000;
    // Stretches the single row over rows 6 to 15. These lie below the corner picture, which takes
    // rows 0 to 5, so neither blends into the other.
    ASSERT_TRUE(edge.Draw(dc, 0, 6, 4, 10));

    Bitmap corner(6, 6, PixelFormat32bppARGB);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            corner.SetPixel(x, y, Color(static_cast<BYTE>(40 * (x + y) / 2), 0, 0, 0));
    {
        Graphics g(dc);
        g.DrawImage(&corner, 0, 0);
    }
    auto* out = static_cast<uint32_t*>(bits);
    auto pixel = [&](int x, int y) { return out[(19 - y) * 20 + x]; };
    EXPECT_EQ(pixel(0, 10), 0x80000000u);
    EXPECT_EQ(pixel(3, 10), 0x00000000u);
    EXPECT_EQ(pixel(10, 10), 0x00000000u); // untouched centre stays transparent
    EXPECT_EQ(pixel(5, 5) >> 24, 200u);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            uint32_t p = pixel(x, y);
            // In a premultiplied picture a colour channel cannot exceed its alpha. Red is the
            // channel checked here, at every pixel including the untouched ones.
            EXPECT_LE((p >> 16) & 0xFF, p >> 24);
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

// A matrix that maps each channel on its own gives what the full row-times-matrix sum gives:
// the same matrix with one negligible cross term takes the full sum, pixel for pixel.
TEST(ImageAttributesTest, ChannelWiseMatricesMatchTheFullSum)
{
    const struct {
        // The factors go on the matrix diagonal and the shifts in its fifth row, where 1 stands
        // for the full range of a channel.
        float scale[4];
        float shift[4];
    } cases[] = {
        { { 1, 1, 1, 0.5f }, { 0, 0, 0, 0 } }, // fade
        { { 1, 1, 1, 0.3333f }, { 0, 0, 0, 0 } },
        { { 0.8f, 1.2f, 0.5f, 1 }, { 0.1f, -0.05f, 0.2f, 0 } }, // brightness and tint
        { { 1, 1, 1, 1 }, { 0, 0, 0, -0.25f } },
        { { 2, 0, 1, 0.75f }, { 0, 0.5f, 0, 0.1f } },
    };
    std::vector<uint32_t> pixels;
    // Alpha takes 52 steps from 0 to 255 and is combined with six colour values. Each channel is
    // scaled by the alpha, as Apply gets premultiplied pixels: a = 255 and v = 17 give red 17,
    // green 238 and blue 119.
    for (uint32_t a = 0; a < 256; a += 5)
        for (uint32_t v : { 0u, 1u, 17u, 128u, 200u, 255u })
            pixels.push_back(a << 24 | (v * a / 255) << 16 | ((255 - v) * a / 255) << 8 | ((v * 7 % 256) * a / 255));
    for (const auto& c : cases) {
        ColorMatrix m {};
        for (int k = 0; k < 4; ++k) {
            m.m[k][k] = c.scale[k];
            m.m[4][k] = c.shift[k];
        }
        m.m[4][4] = 1;
        ImageAttributes channelWise;
        channelWise.SetColorMatrix(&m);
        // Adds 1e-30 of red to green, far too little to change an 8-bit result, but enough that
        // the matrix no longer maps each channel on its own.
        m.m[0][1] = 1e-30f;
        ImageAttributes full;
        full.SetColorMatrix(&m);
        std::vector<uint32_t> a = pixels, b = pixels;
        channelWise.Apply(a.data(), a.size());
        full.Apply(b.data(), b.size());
        EXPECT_EQ(a, b) << c.scale[3];
        // Two calls that both did nothing would also agree, so the result must differ from the
        // input.
        EXPECT_NE(a, pixels);
    }
}

namespace {

// A format of four rows of two pixels after "CUTP", one byte per row: 'G' a green row, 'R' a
// red one. A file with fewer rows is cut; the codec then fills the rest grey, as the JPEG
// decoder does, when asked to keep what decoded, and gives nothing without a single row.
constexpr ARGB kCutGreen = 0xFF00C000, kCutRed = 0xFFC00000, kCutFiller = 0xFF808080;

bool DecodeCutTest(const uint8_t* data, size_t size, codecs::Pixels& out)
{
    // The size includes the four signature bytes and is unsigned, so this needs data of at least
    // four bytes; less would wrap round to a huge row count.
    const size_t rows = size - 4;
    if (rows == 0 || (rows < 4 && !out.keepCut))
        return false;
    out.width = 2;
    out.height = 4;
    out.format = PixelFormat24bppRGB;
    // The picture is filled with grey first and the rows present are written over it, which leaves
    // grey exactly where rows are missing.
    out.argb.assign(8, kCutFiller);
    // Bytes after the fourth row are ignored. "CUTPGRG" is 7 bytes, so 3 rows: green, red, green,
    // and the last row keeps the filler. Any letter other than 'G' counts as red.
    for (size_t y = 0; y < std::min<size_t>(rows, 4); ++y)
        out.argb[2 * y] = out.argb[2 * y + 1] = data[4 + y] == 'G' ? kCutGreen : kCutRed;
    return true;
}

// Adds the cut test codec to the session before a test starts, and a way to put files in the
// temporary directory.
class GdiplusCutFiles : public GdiplusFiles {
protected:
    void SetUp() override
    {
        GdiplusFiles::SetUp();
        static const BYTE signature[] = { 'C', 'U', 'T', 'P' };
        codecs::Codec cut = TestCodec(0x12345680, u"Cut test", u"*.CUT", u"image/x-cut-test", signature);
        cut.decode = DecodeCutTest;
        codecs::RegisterCodec(cut);
    }
    std::u16string Write(const std::string& name, const std::string& bytes)
    {
        std::filesystem::create_directories(m_env.tempDir());
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before its path is returned and opened.
        std::ofstream(m_env.tempDir() / name, std::ios::binary) << bytes;
        return (m_env.tempDir() / name).u16string();
    }
};

} // namespace

// A picture whose data was cut opens as an image with its size and the rows that decoded (the
// rest filler); worked on as a bitmap it is refused, and a file with no row left is no image.
TEST_F(GdiplusCutFiles, AnImageWhosePixelsAreCutKeepsItsSizeAndWhatDecoded)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool image; // Image::FromFile / FromMemory / FromStream give a picture
        bool bitmap; // Bitmap::FromFile / FromMemory do
        ARGB rows[4];
    } cases[] = {
        { "whole", "CUTPGRGR", true, true, { kCutGreen, kCutRed, kCutGreen, kCutRed } },
        { "last row missing", "CUTPGRG", true, false, { kCutGreen, kCutRed, kCutGreen, kCutFiller } },
        { "one row left", "CUTPR", true, false, { kCutRed, kCutFiller, kCutFiller, kCutFiller } },
        { "no row left", "CUTP", false, false, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = Write("cut.tst", c.bytes);
        // A new stream for each case, so reading starts at position 0.
        MemoryStream stream { std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()) };
        std::unique_ptr<Image> images[] = { std::unique_ptr<Image>(Image::FromFile(path.c_str())),
            std::unique_ptr<Image>(Image::FromMemory(c.bytes.data(), c.bytes.size())),
            std::unique_ptr<Image>(Image::FromStream(&stream)) };
        for (auto& image : images) {
            ASSERT_NE(image, nullptr);
            // The object exists in any case; whether it is a picture shows in its status. ASSERT
            // stops the test here, as the size and rows below would mean nothing.
            ASSERT_EQ(image->GetLastStatus() == Ok, c.image);
            if (!c.image)
                continue;
            EXPECT_EQ(image->GetWidth(), 2u);
            EXPECT_EQ(image->GetHeight(), 4u);
            // GetPixel belongs to Bitmap, so the test relies on the loaded images being bitmaps
            // underneath.
            auto& bitmap = static_cast<Bitmap&>(*image);
            for (int y = 0; y < 4; ++y) {
                EXPECT_EQ(At(bitmap, 0, y), c.rows[y]) << "row " << y;
                EXPECT_EQ(At(bitmap, 1, y), c.rows[y]) << "row " << y;
            }
        }
        // The same bytes opened as a Bitmap: only the uncut file is accepted, including where the
        // Image above kept the rows it had.
        std::unique_ptr<Bitmap> fromFile(Bitmap::FromFile(path.c_str()));
        EXPECT_EQ(fromFile->GetLastStatus() == Ok, c.bitmap);
        std::unique_ptr<Bitmap> fromMemory(Bitmap::FromMemory(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(fromMemory->GetLastStatus() == Ok, c.bitmap);
    }
    // Neither a file that is not there nor a null path gives a null pointer; the status tells the
    // two apart.
    std::unique_ptr<Image> missing(Image::FromFile((m_env.tempDir() / "none.tst").u16string().c_str()));
    EXPECT_EQ(missing->GetLastStatus(), FileNotFound);
    std::unique_ptr<Image> unnamed(Image::FromFile(nullptr));
    EXPECT_EQ(unnamed->GetLastStatus(), InvalidParameter);
}

namespace {

// One row of a bitmap as text: 'X' where the pixel is `ink`, '.' elsewhere.
std::string RowOf(Bitmap& b, int y, ARGB ink)
{
    std::string row;
    for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x)
        row += At(b, x, y) == ink ? 'X' : '.';
    return row;
}

} // namespace

// Callers of the flat functions get these numbers back; each must stay what it is.
TEST(GdiplusStatusNumbers, EveryStatusKeepsItsNumber)
{
    const std::pair<Status, int> numbers[] = { { Ok, 0 }, { GenericError, 1 }, { InvalidParameter, 2 },
        { OutOfMemory, 3 }, { ObjectBusy, 4 }, { InsufficientBuffer, 5 }, { NotImplemented, 6 }, { Win32Error, 7 },
        { WrongState, 8 }, { Aborted, 9 }, { FileNotFound, 10 }, { ValueOverflow, 11 }, { AccessDenied, 12 },
        { UnknownImageFormat, 13 }, { FontFamilyNotFound, 14 }, { FontStyleNotFound, 15 }, { NotTrueTypeFont, 16 },
        { UnsupportedGdiplusVersion, 17 }, { GdiplusNotInitialized, 18 }, { PropertyNotFound, 19 },
        { PropertyNotSupported, 20 }, { ProfileNotFound, 21 } };
    for (const auto& [status, number] : numbers)
        EXPECT_EQ(static_cast<int>(status), number);
}

// Without a clip and over a clip of columns 0..5, each combine mode with columns 4..7 leaves
// drawing where the row shows.
TEST_F(GdiplusTest, EveryClipCombineModeLimitsFillsToItsArea)
{
    struct Case {
        CombineMode mode;
        // Without a clip the area is unbounded, so joining adds nothing, excluding leaves all but
        // columns 4 to 7, and the complement, the new area less the old, is empty.
        const char* alone; // no clip before
        const char* over; // over the clip of columns 0..5
    } cases[] = {
        { CombineModeReplace, "....XXXX..", "....XXXX.." },
        { CombineModeIntersect, "....XXXX..", "....XX...." },
        { CombineModeUnion, "XXXXXXXXXX", "XXXXXXXX.." },
        { CombineModeXor, "XXXX....XX", "XXXX..XX.." },
        { CombineModeExclude, "XXXX....XX", "XXXX......" },
        { CombineModeComplement, "..........", "......XX.." },
    };
    SolidBrush black(Color(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        for (bool clipped : { false, true }) {
            Bitmap bmp(10, 2, PixelFormat32bppARGB);
            Graphics g(&bmp);
            // Sets the old clip to columns 0 to 5, so the two areas share columns 4 and 5. Xor
            // then leaves 0 to 3 and 6 to 7, and the complement only 6 and 7.
            if (clipped)
                g.SetClip(Rect(0, 0, 6, 2));
            ASSERT_EQ(g.SetClip(RectF(4, 0, 4, 2), c.mode), Ok);
            g.FillRectangle(&black, 0, 0, 10, 2);
            EXPECT_EQ(RowOf(bmp, 1, 0xFF000000u), clipped ? c.over : c.alone) << (clipped ? "over" : "alone");
        }
    }
    Bitmap bmp(4, 4, PixelFormat32bppARGB);
    Graphics g(&bmp);
    // SetClip has several overloads; the cast picks the one for regions, which has to refuse null.
    EXPECT_EQ(g.SetClip(static_cast<const Region*>(nullptr)), InvalidParameter);
}

TEST_F(GdiplusTest, IsVisibleAnswersForTheBitmapAndTheClip)
{
    Bitmap bmp(10, 5, PixelFormat32bppARGB);
    Graphics g(&bmp);
    struct Point2 {
        REAL x, y;
        bool visible;
    };
    // Left and top edges belong to the area, right and bottom do not: on the 10x5 bitmap 9.5 is
    // inside and 10 is outside.
    const Point2 unclipped[] = { { 0, 0, true }, { 9.5f, 4.5f, true }, { 10, 0, false }, { 0, 5, false },
        { -0.5f, 0, false }, { 0, -0.5f, false } };
    for (const auto& p : unclipped)
        EXPECT_EQ(g.IsVisible(p.x, p.y), p.visible) << p.x << "," << p.y;
    // The clip follows the same rule as the bitmap's edges: 2 is in, 3.9 is in, 4 is out, although
    // all of them lie on the bitmap.
    g.SetClip(RectF(2, 0, 2, 5));
    const Point2 clipped[] = { { 2, 1, true }, { 3.9f, 1, true }, { 1.9f, 1, false }, { 4, 1, false },
        { 8, 1, false } };
    for (const auto& p : clipped)
        EXPECT_EQ(g.IsVisible(p.x, p.y), p.visible) << "clipped " << p.x << "," << p.y;
    // The point is taken through the transform.
    g.ResetClip();
    g.TranslateTransform(5, 0);
    // The shift of 5 takes 4.9 to 9.9, still on the bitmap, and 5 to 10, just past its edge.
    EXPECT_TRUE(g.IsVisible(4.9f, 0.0f));
    EXPECT_FALSE(g.IsVisible(5.0f, 0.0f));
}

// A six-pixel pen from x 6 to x 14 along row 4 (rows 1..6): what lies past the ends is the cap.
TEST_F(GdiplusTest, LineCapsShapeTheEndsOfThickLines)
{
    struct Case {
        LineCap cap;
        bool before; // pixel (5,4), just past the start
        // Tells round from square. The pixel's centre, (3.5,1.5), is about 3.5 from the line's end
        // at (6,4), beyond the cap's radius of 3. On the axis, (3.5,4.5) is about 2.5 away and is
        // covered by both.
        bool corner; // pixel (3,1), the square's corner three pixels out
        bool side; // pixel (3,4), three pixels out on the axis
        bool after; // pixel (16,4), past the end
    } cases[] = {
        { LineCapFlat, false, false, false, false },
        { LineCapSquare, true, true, true, true },
        { LineCapRound, true, false, true, true },
        { LineCapNoAnchor, false, false, false, false },
        { LineCapSquareAnchor, true, true, true, true },
        { LineCapRoundAnchor, true, false, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap);
        Bitmap bmp(20, 9, PixelFormat32bppARGB);
        Graphics g(&bmp);
        Pen pen(Color(0, 0, 0), 6);
        // Both ends get the same cap. The dash cap plays no part, as the line is solid.
        ASSERT_EQ(pen.SetLineCap(c.cap, c.cap, DashCapFlat), Ok);
        ASSERT_EQ(g.DrawLine(&pen, 6.0f, 4.0f, 14.0f, 4.0f), Ok);
        const ARGB ink = 0xFF000000u;
        // These three hold for any cap: the body starts at column 6, and its rows run from 1 to 6,
        // so row 7 stays empty.
        EXPECT_EQ(At(bmp, 6, 4), ink);
        EXPECT_EQ(At(bmp, 13, 1), ink);
        EXPECT_EQ(At(bmp, 13, 7), 0u);
        EXPECT_EQ(At(bmp, 5, 4) == ink, c.before);
        EXPECT_EQ(At(bmp, 3, 1) == ink, c.corner);
        EXPECT_EQ(At(bmp, 3, 4) == ink, c.side);
        EXPECT_EQ(At(bmp, 16, 4) == ink, c.after);
        // A cap reaches half the pen's width, three pixels, so columns 2 and 17 stay empty with
        // every cap in the list.
        EXPECT_EQ(At(bmp, 2, 4), 0u);
        EXPECT_EQ(At(bmp, 17, 4), 0u);
    }
}

TEST_F(GdiplusTest, EveryHatchStylePaintsItsEightByEightTile)
{
    struct Case {
        HatchStyle style;
        const char* rows[8];
    } cases[] = {
        { HatchStyleHorizontal,
            { "XXXXXXXX", "........", "........", "........", "........", "........", "........", "........" } },
        { HatchStyleVertical,
            { "X.......", "X.......", "X.......", "X.......", "X.......", "X.......", "X.......", "X......." } },
        { HatchStyleForwardDiagonal,
            { "X.......", ".X......", "..X.....", "...X....", "....X...", ".....X..", "......X.", ".......X" } },
        { HatchStyleBackwardDiagonal,
            { ".......X", "......X.", ".....X..", "....X...", "...X....", "..X.....", ".X......", "X......." } },
        { HatchStyleCross,
            { "XXXXXXXX", "X.......", "X.......", "X.......", "X.......", "X.......", "X.......", "X......." } },
        { HatchStyleDiagonalCross,
            { "X......X", ".X....X.", "..X..X..", "...XX...", "...XX...", "..X..X..", ".X....X.", "X......X" } },
        { HatchStyle05Percent,
            { "X.......", ".....X..", "..X.....", ".......X", "....X...", ".X......", "......X.", "...X...." } },
        { HatchStyle50Percent,
            { "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        HatchBrush hatch(c.style, Color(255, 0, 0, 0), Color(255, 255, 255, 255));
        Bitmap bmp(16, 16, PixelFormat32bppARGB);
        Graphics g(&bmp);
        ASSERT_EQ(g.FillRectangle(&hatch, 0, 0, 16, 16), Ok);
        // The bitmap is two tiles wide and two high, so a row must show its pattern twice and
        // return eight rows further down. That checks the repeat as well as the tile.
        for (int y = 0; y < 8; ++y) {
            EXPECT_EQ(RowOf(bmp, y, 0xFF000000u), std::string(c.rows[y]) + c.rows[y]) << "row " << y;
            EXPECT_EQ(RowOf(bmp, y + 8, 0xFF000000u), std::string(c.rows[y]) + c.rows[y]) << "row " << y + 8;
        }
    }
}

TEST_F(GdiplusTest, ATextureBrushFollowsItsTransform)
{
    Bitmap tile(2, 1, PixelFormat32bppARGB);
    tile.SetPixel(0, 0, Color(255, 255, 0, 0));
    tile.SetPixel(1, 0, Color(255, 0, 0, 255));
    TextureBrush texture(&tile);
    Matrix shift(1, 0, 0, 1, 1, 0);
    ASSERT_EQ(texture.SetTransform(&shift), Ok);
    // The refused null must leave the earlier shift in force, which the fill below then shows.
    EXPECT_EQ(texture.SetTransform(nullptr), InvalidParameter);
    Bitmap tiled(4, 1, PixelFormat32bppARGB);
    Graphics g(&tiled);
    g.FillRectangle(&texture, 0, 0, 4, 1);
    // Moved one pixel right: the blue pixel of the tile before comes first.
    EXPECT_EQ(At(tiled, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(tiled, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(At(tiled, 2, 0), 0xFF0000FFu);
}

TEST_F(GdiplusTest, FamiliesWithoutANameAreNotFound)
{
    FontFamily empty(u"");
    EXPECT_EQ(empty.GetLastStatus(), FontFamilyNotFound);
    EXPECT_FALSE(empty.IsAvailable());
    FontFamily none(nullptr);
    EXPECT_EQ(none.GetLastStatus(), FontFamilyNotFound);
    EXPECT_FALSE(none.IsAvailable());
    // The same checks on a family with a name, to show that the name makes the difference.
    FontFamily known(u"돋움");
    EXPECT_EQ(known.GetLastStatus(), Ok);
    EXPECT_TRUE(known.IsAvailable());
}

// Font styles to and from a LOGFONT, each flag on its own: weight 600 is where bold starts.
TEST_F(GdiplusTest, FontStylesMatchLogfontFieldsOneByOne)
{
    struct Case {
        LONG weight;
        BYTE italic, underline, strikeout;
        // A sum of bits: 1 bold, 2 italic, 4 underline, 8 strike-out, so 15 is all four together.
        INT style;
    } cases[] = {
        { FW_NORMAL, 0, 0, 0, FontStyleRegular },
        { 599, 0, 0, 0, 0 },
        { 600, 0, 0, 0, 1 },
        { FW_NORMAL, 1, 0, 0, 2 },
        { FW_NORMAL, 0, 1, 0, 4 },
        { FW_NORMAL, 0, 0, 1, 8 },
        { FW_BOLD, 1, 1, 1, 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        LOGFONTW in {};
        // A negative height in a LOGFONT is the size of the em and not of the whole cell; it has
        // to come back with its sign.
        in.lfHeight = -16;
        in.lfWeight = c.weight;
        in.lfItalic = c.italic;
        in.lfUnderline = c.underline;
        in.lfStrikeOut = c.strikeout;
        // Copies the two characters without a terminator; the zeroed structure provides it.
        std::copy_n(u"돋움", 2, in.lfFaceName);
        Font font(nullptr, &in);
        ASSERT_EQ(font.GetLastStatus(), Ok);
        EXPECT_EQ(font.GetStyle(), c.style);
        LOGFONTW out {};
        ASSERT_EQ(font.GetLogFontW(nullptr, &out), Ok);
        // The exact weight is not kept, only whether the font is bold: 599 comes back as 400 and
        // 600 as 700.
        EXPECT_EQ(out.lfWeight, (c.style & 1) ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(out.lfItalic, c.italic);
        EXPECT_EQ(out.lfUnderline, c.underline);
        EXPECT_EQ(out.lfStrikeOut, c.strikeout);
        EXPECT_EQ(out.lfHeight, -16);
    }
    // The strike-out style alone is written as no other flag.
    FontFamily family(u"돋움");
    Font struck(&family, 12, FontStyleStrikeout, UnitPixel);
    LOGFONTW lf {};
    ASSERT_EQ(struck.GetLogFontW(nullptr, &lf), Ok);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfItalic, 0);
}

// 돋움 is drawn with NanumGothic: 1000 units an em, ascender 920, descender 230 (its hhea
// table), which on the 2048-unit em are 1884.16 and 471.04, each rounded up to a whole pixel
// by the hinted metrics.
TEST_F(GdiplusTest, CellMetricsAreTheFontsOnATwoThousandFortyEightUnitEm)
{
    FontFamily family(u"돋움");
    ASSERT_TRUE(family.IsAvailable());
    EXPECT_EQ(family.GetEmHeight(FontStyleRegular), 2048);
    EXPECT_EQ(family.GetCellAscent(FontStyleRegular), 1885);
    EXPECT_EQ(family.GetCellDescent(FontStyleRegular), 472);
    // Exactly ascent plus descent, 1885 + 472, so no extra gap between lines is included.
    EXPECT_EQ(family.GetLineSpacing(FontStyleRegular), 2357);
}

// A line that may not wrap is still placed by its alignment inside the box.
TEST_F(GdiplusTest, UnwrappedLinesFollowTheirAlignmentInABox)
{
    Font font(u"돋움", 12, FontStyleRegular, UnitPixel);
    SolidBrush black(Color(0, 0, 0));
    const StringAlignment alignments[] = { StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar };
    for (StringAlignment across : alignments) {
        SCOPED_TRACE(testing::Message() << "alignment " << across);
        Bitmap placed(200, 40, PixelFormat32bppARGB);
        Graphics g(&placed);
        StringFormat format(StringFormatFlagsNoWrap);
        format.SetAlignment(across);
        ASSERT_EQ(g.DrawString(u"가운데", -1, &font, RectF(0, 0, 200, 40), &format, &black), Ok);
        const Rect ink = Ink(placed, 0);
        ASSERT_GT(ink.Width, 0);
        // As in the wrapped case, a narrow text is needed for the three positions to exclude one
        // another.
        ASSERT_LT(ink.Width, 100);
        switch (across) {
        case StringAlignmentNear: EXPECT_LE(ink.X, 4); break;
        case StringAlignmentCenter: EXPECT_NEAR(ink.X + ink.Width / 2.0, 100, 3); break;
        case StringAlignmentFar: EXPECT_GE(ink.GetRight(), 196); break;
        }
    }
}

// The outline of a round letter is made of curves whose two control points differ.
TEST_F(GdiplusTest, TextOutlinesKeepBothControlPointsOfEachCurve)
{
    FontFamily family(u"돋움");
    GraphicsPath path;
    ASSERT_EQ(path.AddString(u"O", -1, &family, FontStyleRegular, 40, PointF(0, 0), nullptr), Ok);
    const INT count = path.GetPointCount();
    std::vector<PointF> points(static_cast<size_t>(count));
    std::vector<BYTE> types(static_cast<size_t>(count));
    path.GetPathPoints(points.data(), count);
    path.GetPathTypes(types.data(), count);
    int curves = 0;
    int distinct = 0;
    // Point 0 only starts the outline, so the search begins at 1. A curve takes three points in a
    // row, two control points and the end, and the limit i + 2 < count keeps all three inside the
    // arrays. The type is masked because the last point of a figure also carries the closing flag.
    for (INT i = 1; i + 2 < count; ++i)
        if ((types[i] & PathPointTypePathTypeMask) == PathPointTypeBezier) {
            ++curves;
            if (!points[i].Equals(points[i + 1]))
                ++distinct;
            // Together with the loop's ++i this moves three points on, to the next segment, so
            // that an end point is not taken for a control point.
            i += 2;
        }
    // Needed beside the check below, which would also hold with no curves at all, 0 against 0.
    EXPECT_GE(curves, 4);
    EXPECT_EQ(distinct, curves);
}

TEST_F(GdiplusTest, AddLinesKeepsEveryPoint)
{
    GraphicsPath path;
    const PointF corners[] = { PointF(1, 2), PointF(5, 2), PointF(5, 7) };
    ASSERT_EQ(path.AddLines(corners, 3), Ok);
    ASSERT_EQ(path.GetPointCount(), 3);
    PointF points[3];
    BYTE types[3];
    path.GetPathPoints(points, 3);
    path.GetPathTypes(types, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(points[i].Equals(corners[i])) << i;
    EXPECT_EQ(types[0], PathPointTypeStart);
    EXPECT_EQ(types[1], PathPointTypeLine);
    EXPECT_EQ(types[2], PathPointTypeLine);
    // No points and a null array are both refused, and the count at the end shows that the path
    // kept its three points.
    EXPECT_EQ(path.AddLines(corners, 0), InvalidParameter);
    EXPECT_EQ(path.AddLines(static_cast<const PointF*>(nullptr), 2), InvalidParameter);
    EXPECT_EQ(path.GetPointCount(), 3);
}

TEST_F(GdiplusTest, ResolutionsMustBePositive)
{
    Bitmap bmp(2, 2, PixelFormat32bppARGB);
    ASSERT_EQ(bmp.SetResolution(300, 150), Ok);
    // Zero and a negative number, each tried in either place with a good value beside it, so one
    // bad value is enough for a refusal.
    const std::pair<REAL, REAL> refused[] = { { 0, 96 }, { 96, 0 }, { -1, 96 }, { 96, -1 } };
    for (const auto& [x, y] : refused)
        EXPECT_EQ(bmp.SetResolution(x, y), InvalidParameter) << x << "," << y;
    // The good half of a refused pair must not have been stored: both values are still those of
    // the first call.
    EXPECT_EQ(bmp.GetHorizontalResolution(), 300);
    EXPECT_EQ(bmp.GetVerticalResolution(), 150);
    // The limit is zero and not one; a fraction is accepted and kept as it is.
    ASSERT_EQ(bmp.SetResolution(0.5f, 1), Ok);
    EXPECT_EQ(bmp.GetHorizontalResolution(), 0.5f);
}

TEST_F(GdiplusTest, DisposingThroughTheFlatCallsNeedsAnImage)
{
    EXPECT_EQ(GdipDisposeImage(nullptr), InvalidParameter);
    // The call takes over the bitmap and frees it, which is why it is made with new and not held
    // by anything here.
    EXPECT_EQ(GdipDisposeImage(new Bitmap(2, 2, PixelFormat32bppARGB)), Ok);
}

TEST_F(GdiplusTest, AnHbitmapNeedsAPlaceToGoAndPixels)
{
    Bitmap bmp(2, 2, PixelFormat32bppARGB);
    EXPECT_EQ(bmp.GetHBITMAP(Color(255, 255, 255), nullptr), InvalidParameter);
    // A bitmap without pixels cannot become a GDI bitmap. The call is refused and the handle must
    // stay null, so there is nothing to delete.
    Bitmap empty(0, 0, PixelFormat32bppARGB);
    HBITMAP hbm = nullptr;
    EXPECT_EQ(empty.GetHBITMAP(Color(255, 255, 255), &hbm), InvalidParameter);
    EXPECT_EQ(hbm, nullptr);
}
