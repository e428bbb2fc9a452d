/*
 * Drives GDI calls against small in-memory canvases and compares the pixels, return codes and
 * object data that come back with exact expected values. The usual path is to create a canvas,
 * select pens, brushes or clip regions into its DC, draw, then read pixels back or count those
 * that differ from a colour. Two colour layouts meet here: calls take RGB(r, g, b) values, while
 * canvas pixels read as 0xAARRGGBB, so RGB(10, 20, 30) shows up as 0xFF0A141E. Pens, brushes and
 * regions are created by hand and must be deleted by hand, normally after something else has been
 * selected in their place.
 */
#include "GdiTestSupport.h"

#include <cstring>
#include <vector>

using namespace gdi::test;

TEST(GdiShapes, FillRectAndRectangleLeaveRightAndBottomEdgesOut)
{
    // A canvas built without a fill colour is expected to start out white, which is why untouched
    // pixels are compared with kWhite throughout.
    Canvas c(10, 10);
    RECT r { 2, 3, 6, 8 };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(c.dc(), &r, red);
    // The rectangle (2,3)-(6,8) owns columns 2 to 5 and rows 3 to 7, so (5,7) is its last painted
    // pixel and column 6 and row 8 must stay white.
    EXPECT_EQ(c.At(2, 3), kRed);
    EXPECT_EQ(c.At(5, 7), kRed);
    EXPECT_EQ(c.At(6, 7), kWhite);
    EXPECT_EQ(c.At(5, 8), kWhite);
    // The last argument picks the side: false counts differing pixels outside the rectangle, true
    // counts those inside. The two checks together prove that exactly the rectangle was painted.
    EXPECT_EQ(c.CountDiffering(kWhite, r, false), 0);
    EXPECT_EQ(c.CountDiffering(kRed, r, true), 0);

    // Pen outline on the outermost pixels, brush inside.
    Canvas d(10, 10);
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    SelectObject(d.dc(), blue);
    SelectObject(d.dc(), red);
    // The box (1,1)-(6,5) covers columns 1 to 5 and rows 1 to 4. The one-pixel pen takes the
    // outermost ring of that, which leaves columns 2 to 4 and rows 2 to 3 for the brush.
    Rectangle(d.dc(), 1, 1, 6, 5);
    for (int x = 1; x <= 5; ++x) {
        EXPECT_EQ(d.At(x, 1), kBlue) << x;
        EXPECT_EQ(d.At(x, 4), kBlue) << x;
    }
    for (int y = 1; y <= 4; ++y) {
        EXPECT_EQ(d.At(1, y), kBlue) << y;
        EXPECT_EQ(d.At(5, y), kBlue) << y;
    }
    EXPECT_EQ(d.At(3, 2), kRed);
    EXPECT_EQ(d.CountDiffering(kWhite, { 1, 1, 6, 5 }, false), 0);

    // Without a pen the fill is one pixel smaller on the right and bottom.
    Canvas e(10, 10);
    SelectObject(e.dc(), GetStockObject(NULL_PEN));
    SelectObject(e.dc(), red);
    Rectangle(e.dc(), 1, 1, 6, 5);
    // The same box that reached column 5 and row 4 with a pen now ends at column 4 and row 3,
    // hence the expected area (1,1)-(5,4).
    EXPECT_EQ(e.CountDiffering(kWhite, { 1, 1, 5, 4 }, false), 0);
    EXPECT_EQ(e.CountDiffering(kRed, { 1, 1, 5, 4 }, true), 0);

    // The created pen and brush are still selected in d and e. Stock objects take their place
    // first, so that no DC holds them when they are deleted. Canvas c needs no such step because
    // FillRect got the brush as an argument.
    SelectObject(d.dc(), GetStockObject(BLACK_PEN));
    SelectObject(d.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(e.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
    DeleteObject(red);
}

// Covers a horizontal line, a vertical one drawn upwards and a diagonal, so the missing end pixel
// is tied to the direction of drawing and not to the right or bottom side. From (3,6) to (3,2) the
// pixel left out is the top one.
TEST(GdiShapes, LineToLeavesOutTheLastPixelAndMovesThePosition)
{
    struct Case {
        POINT from, to;
        std::vector<POINT> drawn;
        POINT notDrawn;
    };
    const Case cases[] = {
        { { 1, 2 }, { 5, 2 }, { { 1, 2 }, { 2, 2 }, { 3, 2 }, { 4, 2 } }, { 5, 2 } },
        { { 3, 6 }, { 3, 2 }, { { 3, 6 }, { 3, 5 }, { 3, 4 }, { 3, 3 } }, { 3, 2 } },
        { { 0, 0 }, { 3, 3 }, { { 0, 0 }, { 1, 1 }, { 2, 2 } }, { 3, 3 } },
    };
    for (const auto& t : cases) {
        Canvas c(8, 8);
        MoveToEx(c.dc(), t.from.x, t.from.y, nullptr);
        LineTo(c.dc(), t.to.x, t.to.y);
        for (auto p : t.drawn)
            EXPECT_EQ(c.At(p.x, p.y), kBlack) << p.x << "," << p.y;
        EXPECT_EQ(c.At(t.notDrawn.x, t.notDrawn.y), kWhite);
        // Checking the listed points alone would miss stray pixels. Counting the black pixels of
        // the whole canvas and comparing with the list length proves that nothing else was drawn.
        int black = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                black += c.At(x, y) == kBlack;
        EXPECT_EQ(black, static_cast<int>(t.drawn.size()));
        POINT pos;
        // The position must be the full end point, although that pixel is not painted. This lets a
        // following LineTo start there and fill it in, so joined lines have neither gaps nor
        // doubled pixels.
        GetCurrentPositionEx(c.dc(), &pos);
        EXPECT_EQ(pos.x, t.to.x);
        EXPECT_EQ(pos.y, t.to.y);
    }
}

TEST(GdiShapes, EllipseStaysInsideItsBoxAndFillsItsCentre)
{
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc(), red);
    // The box covers columns 2 to 17 and rows 4 to 13, so (10,9) is near its centre and (2,9) is
    // the leftmost column at middle height, where the default black pen must touch the box.
    Ellipse(c.dc(), 2, 4, 18, 14);
    EXPECT_EQ(c.At(10, 9), kRed);
    EXPECT_EQ(c.At(2, 4), kWhite); // corner of the box is outside the ellipse
    EXPECT_EQ(c.CountDiffering(kWhite, { 2, 4, 18, 14 }, false), 0);
    EXPECT_EQ(c.At(2, 9), kBlack); // outline reaches the left edge
    SelectObject(c.dc(), old);
    DeleteObject(red);
}

TEST(GdiShapes, RoundRectCutsItsCornersToTheGivenEllipse)
{
    Canvas c(21, 21);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc(), red);
    // A corner ellipse 10 wide and 10 high takes up 5 pixels along each side, so the straight
    // edges run roughly from 5 to 15. The midpoints at 10 are well inside that stretch. The box
    // ends at 21, so the last outline column and row are 20.
    ASSERT_TRUE(RoundRect(c.dc(), 0, 0, 21, 21, 10, 10));
    const struct {
        int x, y;
        uint32_t colour;
    } pixels[] = {
        { 0, 0, kWhite }, { 1, 1, kWhite }, { 20, 20, kWhite }, { 19, 1, kWhite }, // corners rounded off
        { 10, 0, kBlack }, { 0, 10, kBlack }, { 20, 10, kBlack }, { 10, 20, kBlack }, // straight edges
        { 5, 5, kRed }, { 10, 10, kRed }, { 15, 15, kRed },
    };
    for (const auto& p : pixels)
        EXPECT_EQ(c.At(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The box fills the whole canvas here, so this count has no pixels to look at; the table above
    // carries the test.
    EXPECT_EQ(c.CountDiffering(kWhite, { 0, 0, 21, 21 }, false), 0);
    SelectObject(c.dc(), old);
    DeleteObject(red);
}

TEST(GdiShapes, ArcPieAndChordRunCounterClockwiseBetweenTheRadials)
{
    // From the right radial to the left one: the upper half.
    const struct {
        // Arc, Pie and Chord share one signature, so a function pointer lets a single loop draw
        // all three with the same arguments and compare only what differs.
        BOOL (*draw)(HDC, int, int, int, int, int, int, int, int);
        const char* name;
        uint32_t inside; // (10,5), inside the upper half
        uint32_t centre;
    } cases[] = {
        { Arc, "Arc", kWhite, kWhite },
        { Pie, "Pie", kRed, kBlack },
        { Chord, "Chord", kRed, kBlack },
    };
    for (const auto& t : cases) {
        Canvas c(21, 21);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(c.dc(), red);
        // The last four numbers are two points that give directions from the centre (10,10), and
        // they may lie outside the box. (30,10) points right and (-10,10) points left.
        // Counter-clockwise from right to left passes over the top, so (10,0) is drawn and (10,20)
        // is not.
        ASSERT_TRUE(t.draw(c.dc(), 0, 0, 21, 21, 30, 10, -10, 10)) << t.name;
        EXPECT_EQ(c.At(10, 0), kBlack) << t.name;
        EXPECT_EQ(c.At(10, 5), t.inside) << t.name;
        // Both radials lie on row 10, so the pie's two straight sides and the chord's closing line
        // all pass through the centre in the pen colour. Arc draws the curve alone and fills
        // nothing, which leaves the centre white.
        EXPECT_EQ(c.At(10, 10), t.centre) << t.name;
        EXPECT_EQ(c.At(10, 15), kWhite) << t.name;
        EXPECT_EQ(c.At(10, 20), kWhite) << t.name;
        SelectObject(c.dc(), old);
        DeleteObject(red);
    }
}

TEST(GdiShapes, SetPixelGetPixelAndRop2)
{
    Canvas c(4, 4);
    EXPECT_EQ(SetPixel(c.dc(), 1, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(c.dc(), 1, 2), RGB(10, 20, 30));
    EXPECT_EQ(c.At(1, 2), 0xFF0A141Eu);
    // A point outside the 4x4 bitmap has no colour, and CLR_INVALID tells that apart from every
    // real one.
    EXPECT_EQ(GetPixel(c.dc(), 9, 9), CLR_INVALID);

    // R2_XORPEN twice gives the original back; R2_NOT inverts.
    SetROP2(c.dc(), R2_NOT);
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 4, 0);
    EXPECT_EQ(c.At(0, 0), kBlack);
    EXPECT_EQ(c.At(3, 0), kBlack);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(c.dc(), pen);
    SetROP2(c.dc(), R2_XORPEN);
    MoveToEx(c.dc(), 0, 3, nullptr);
    LineTo(c.dc(), 4, 3);
    // White 0xFFFFFF XOR red 0xFF0000 is 0x00FFFF. The alpha byte must stay 0xFF, as the operation
    // applies to the colour channels only.
    EXPECT_EQ(c.At(0, 3), 0xFF00FFFFu);
    // LineTo left the position at (4,3), so it has to be moved back before the same pixels can be
    // drawn again.
    MoveToEx(c.dc(), 0, 3, nullptr);
    LineTo(c.dc(), 4, 3);
    EXPECT_EQ(c.At(0, 3), kWhite);
    SelectObject(c.dc(), old);
    DeleteObject(pen);
}

// Each expected value can be worked out per byte from source 0x0F and destination 0x3C: OR gives
// 0x3F, AND 0x0C, XOR 0x33, the inverted destination 0xC3 and the inverted source 0xF0.
TEST(GdiBlit, RasterOperationsCombineSourceAndDestination)
{
    struct Case {
        DWORD rop;
        uint32_t expected;
    };
    // source 0x0F0F0F (opaque), destination 0x3C3C3C, brush 0xFF0000.
    const Case cases[] = {
        { SRCCOPY, 0x800F0F0Fu },
        { SRCPAINT, 0xFF3F3F3Fu },
        { SRCAND, 0xFF0C0C0Cu },
        { SRCINVERT, 0xFF333333u },
        { DSTINVERT, 0xFFC3C3C3u },
        { PATCOPY, 0xFFFF0000u },
        { BLACKNESS, 0xFF000000u },
        { WHITENESS, 0xFFFFFFFFu },
        { NOTSRCCOPY, 0xFFF0F0F0u },
    };
    for (const auto& t : cases) {
        // The source pixels carry alpha 0x80. Only SRCCOPY is expected to pass that byte through
        // unchanged, giving 0x800F0F0F; the other operations must leave an opaque pixel with alpha
        // 0xFF.
        Canvas src(3, 3, true, 0x800F0F0Fu);
        Canvas dst(3, 3, true, 0xFF3C3C3Cu);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dst.dc(), brush);
        // The 2x2 target starts at (1,1), so it ends exactly at the canvas corner (2,2), and (0,0)
        // shows that pixels before it keep their old value.
        ASSERT_TRUE(BitBlt(dst.dc(), 1, 1, 2, 2, src.dc(), 0, 0, t.rop));
        EXPECT_EQ(dst.At(1, 1), t.expected) << std::hex << t.rop;
        EXPECT_EQ(dst.At(2, 2), t.expected) << std::hex << t.rop;
        EXPECT_EQ(dst.At(0, 0), 0xFF3C3C3Cu) << std::hex << t.rop;
        SelectObject(dst.dc(), old);
        DeleteObject(brush);
    }
}

TEST(GdiBlit, BitBltBetweenBottomUpAndTopDownKeepsRowsInPlace)
{
    // The third argument chooses the row order in memory: false is bottom-up, true is top-down.
    // Set and At take picture coordinates in either case, so the test must look at the raw bits to
    // see the difference.
    Canvas src(4, 3, false);
    Canvas dst(4, 3, true, 0);
    src.Set(1, 0, kRed);
    src.Set(2, 2, kBlue);
    // The first row in memory of a bottom-up DIB is the picture's last row.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(src.bits())[4 * 2 + 1], kRed);
    BitBlt(dst.dc(), 0, 0, 4, 3, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(1, 0), kRed);
    EXPECT_EQ(dst.At(2, 2), kBlue);
    // The destination started as 0, so white here can only have come from the source.
    EXPECT_EQ(dst.At(0, 1), kWhite);
}

// Each result follows from source + destination * (255 - source alpha) / 255 per channel, after
// the source has been scaled by the constant alpha.
TEST(GdiBlit, AlphaBlendUsesPremultipliedSourceAndConstantAlpha)
{
    struct Case {
        uint32_t src;
        BYTE constant;
        BYTE format;
        uint32_t dst;
        uint32_t expected;
    };
    // First row: alpha 0x80 keeps 127/255 of white, so red is 128 + 127 = 255 and green and blue
    // are 127, or 0x7F. Fifth row: 128 * 128 / 255 is about 64, so both red and the effective
    // alpha become 0x40, and over opaque black the pixel ends as 0xFF400000.
    const Case cases[] = {
        // half-transparent premultiplied red over white
        { 0x80800000u, 255, AC_SRC_ALPHA, kWhite, 0xFFFF7F7Fu },
        // fully transparent pixels leave the destination alone (no fringes)
        { 0x00000000u, 255, AC_SRC_ALPHA, 0xFF123456u, 0xFF123456u },
        // opaque pixels replace it
        { 0xFF0000FFu, 255, AC_SRC_ALPHA, kWhite, 0xFF0000FFu },
        // constant alpha on an opaque source
        { 0xFF0000FFu, 128, 0, kWhite, 0xFF7F7FFFu },
        // both: effective alpha 64, source channels scaled by the constant
        { 0x80800000u, 128, AC_SRC_ALPHA, 0xFF000000u, 0xFF400000u },
        // onto a transparent destination the alpha is the source's
        { 0x80800000u, 255, AC_SRC_ALPHA, 0x00000000u, 0x80800000u },
    };
    for (const auto& t : cases) {
        Canvas src(2, 2, true, t.src);
        Canvas dst(2, 2, true, t.dst);
        BLENDFUNCTION bf { AC_SRC_OVER, 0, t.constant, t.format };
        ASSERT_TRUE(AlphaBlend(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 2, 2, bf));
        EXPECT_EQ(dst.At(1, 1), t.expected) << std::hex << t.src << " " << int(t.constant);
    }
    // A source rectangle outside the source bitmap is refused.
    Canvas src(2, 2);
    Canvas dst(2, 2);
    BLENDFUNCTION bf { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    // Starting at (1,1) with a size of 2, the source would reach column 2 and row 2, but a 2x2
    // bitmap ends at 1. The call must fail as a whole rather than blend the part that fits.
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 2, 2, src.dc(), 1, 1, 2, 2, bf));
}

TEST(GdiBlit, StretchModesNearestAndHalftone)
{
    Canvas src(2, 2);
    src.Set(0, 0, kBlack);
    src.Set(1, 1, kBlack);
    Canvas big(4, 4, true, 0);
    // COLORONCOLOR copies source pixels without mixing them, so doubling the size turns each
    // source pixel into a clean 2x2 block.
    SetStretchBltMode(big.dc(), COLORONCOLOR);
    StretchBlt(big.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY);
    const uint32_t expected[4][4] = {
        { kBlack, kBlack, kWhite, kWhite },
        { kBlack, kBlack, kWhite, kWhite },
        { kWhite, kWhite, kBlack, kBlack },
        { kWhite, kWhite, kBlack, kBlack },
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.At(x, y), expected[y][x]) << x << "," << y;

    // Mirrored by a negative width.
    Canvas mirrored(2, 2, true, 0);
    Canvas row(2, 1);
    row.Set(0, 0, kRed);
    // A width of -2 from x = 1 runs leftwards over columns 1 and 0. The first source pixel, red,
    // lands on column 1 and the white one on column 0.
    StretchBlt(mirrored.dc(), 1, 0, -2, 1, row.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(mirrored.At(0, 0), kWhite);
    EXPECT_EQ(mirrored.At(1, 0), kRed);

    // Halftone averages a checkerboard into grey; nearest picks one of the two.
    Canvas checker(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2)
                checker.Set(x, y, kBlack);
    Canvas small(4, 4, true, 0);
    SetStretchBltMode(small.dc(), HALFTONE);
    StretchBlt(small.dc(), 0, 0, 4, 4, checker.dc(), 0, 0, 8, 8, SRCCOPY);
    uint32_t grey = small.At(1, 1);
    // Each 2x2 block of the checkerboard has two black and two white pixels, so the average is
    // 127.5. The tolerance of 12 accepts different ways of filtering and rounding, but neither
    // pure black nor pure white.
    EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 12);
    // The canvas began fully transparent, so this shows that averaging also writes an opaque
    // alpha.
    EXPECT_EQ(grey >> 24, 0xFFu);
    SetStretchBltMode(small.dc(), COLORONCOLOR);
    StretchBlt(small.dc(), 0, 0, 4, 4, checker.dc(), 0, 0, 8, 8, SRCCOPY);
    EXPECT_TRUE(small.At(1, 1) == kBlack || small.At(1, 1) == kWhite);
}

TEST(GdiBlit, TransparentBltSkipsTheKeyColour)
{
    Canvas src(3, 1, true, 0xFFFF00FF);
    src.Set(1, 0, kBlue);
    Canvas dst(3, 1, true, kWhite);
    // The key is an RGB value without alpha, yet it has to match source pixels stored as
    // 0xFFFF00FF, so the comparison is made on colour alone. Pixels 0 and 2 match and leave the
    // white destination showing.
    ASSERT_TRUE(TransparentBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 3, 1, RGB(255, 0, 255)));
    EXPECT_EQ(dst.At(0, 0), kWhite);
    EXPECT_EQ(dst.At(1, 0), kBlue);
    EXPECT_EQ(dst.At(2, 0), kWhite);
}

TEST(GdiClip, RegionsClipEveryDrawingCall)
{
    Canvas c(20, 20);
    HRGN clip = CreateRectRgn(5, 5, 10, 10);
    // The return value describes the resulting clip: SIMPLEREGION stands for a single rectangle.
    EXPECT_EQ(SelectClipRgn(c.dc(), clip), SIMPLEREGION);
    RECT all { 0, 0, 20, 20 };
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.CountDiffering(kWhite, { 5, 5, 10, 10 }, false), 0);
    EXPECT_EQ(c.CountDiffering(kBlack, { 5, 5, 10, 10 }, true), 0);
    RECT box;
    EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, Rp({ 5, 5, 10, 10 })));

    // The clip region is in device units: a moved viewport moves the drawing, not the clip.
    SetViewportOrgEx(c.dc(), 3, 0, nullptr);
    // GetClipBox answers in logical units. With the origin moved to 3, device column 5 is logical
    // column 5 - 3 = 2, although the clip itself has not moved.
    GetClipBox(c.dc(), &box);
    EXPECT_EQ(box.left, 2);
    // The origin goes back to zero so that the coordinates below are device coordinates again.
    SetViewportOrgEx(c.dc(), 0, 0, nullptr);

    // Cuts a hole out of the current clip instead of replacing it. (7,7) lies in the hole and
    // keeps the black of the first fill, while (5,5) is still in the clip and turns white.
    ExcludeClipRect(c.dc(), 6, 6, 8, 8);
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(c.At(7, 7), kBlack);
    EXPECT_EQ(c.At(5, 5), kWhite);

    // A null region removes the clip altogether, so the box grows back to the full 20x20 surface.
    SelectClipRgn(c.dc(), nullptr);
    GetClipBox(c.dc(), &box);
    EXPECT_TRUE(EqualRect(&box, &all));
    DeleteObject(clip);

    // An elliptic clip keeps the corners of its box untouched.
    Canvas e(20, 20);
    HRGN ellipse = CreateEllipticRgn(0, 0, 20, 20);
    SelectClipRgn(e.dc(), ellipse);
    DeleteObject(ellipse); // the DC keeps its own copy
    FillRect(e.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(e.At(0, 0), kWhite);
    EXPECT_EQ(e.At(19, 19), kWhite);
    EXPECT_EQ(e.At(10, 10), kBlack);
    // The ellipse touches the left side of its box at middle height, so clipping must not cut off
    // that column there.
    EXPECT_EQ(e.At(0, 10), kBlack);
}

TEST(GdiClip, IntersectClipRectUsesLogicalCoordinates)
{
    Canvas c(20, 20);
    // The origin is moved only around the clip call. Logical (0,0)-(2,2) is turned into device
    // (4,4)-(6,6) at that moment, and resetting the origin afterwards must not shift the clip.
    SetViewportOrgEx(c.dc(), 4, 4, nullptr);
    IntersectClipRect(c.dc(), 0, 0, 2, 2);
    SetViewportOrgEx(c.dc(), 0, 0, nullptr);
    RECT all { 0, 0, 20, 20 };
    FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.CountDiffering(kWhite, { 4, 4, 6, 6 }, false), 0);
    EXPECT_EQ(c.At(5, 5), kBlack);
}

// Beside the area, the return type is checked: only the overlap (5,5)-(10,10) is one rectangle.
// The union, the XOR and the difference need several and report COMPLEXREGION. Right and bottom
// edges are left out, so (10,10) is not in the overlap.
TEST(GdiRegion, CombineModesGiveTheExpectedAreas)
{
    struct Case {
        int mode;
        int expectedType;
        std::vector<POINT> in, out;
    };
    // a = (0,0)-(10,10), b = (5,5)-(15,15)
    const Case cases[] = {
        { RGN_AND, SIMPLEREGION, { { 5, 5 }, { 9, 9 } }, { { 4, 4 }, { 10, 10 } } },
        { RGN_OR, COMPLEXREGION, { { 0, 0 }, { 14, 14 }, { 9, 5 } }, { { 14, 0 }, { 0, 14 } } },
        { RGN_XOR, COMPLEXREGION, { { 0, 0 }, { 14, 14 } }, { { 5, 5 }, { 9, 9 } } },
        { RGN_DIFF, COMPLEXREGION, { { 0, 0 }, { 9, 4 }, { 4, 9 } }, { { 5, 5 }, { 14, 14 } } },
    };
    for (const auto& t : cases) {
        HRGN a = CreateRectRgn(0, 0, 10, 10);
        HRGN b = CreateRectRgn(5, 5, 15, 15);
        // CombineRgn writes into a region that must already exist, so an empty one is created as
        // the target and its old content is replaced.
        HRGN d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, t.mode), t.expectedType) << t.mode;
        for (auto p : t.in)
            EXPECT_TRUE(PtInRegion(d, p.x, p.y)) << t.mode << " " << p.x << "," << p.y;
        for (auto p : t.out)
            EXPECT_FALSE(PtInRegion(d, p.x, p.y)) << t.mode << " " << p.x << "," << p.y;
        DeleteObject(a);
        DeleteObject(b);
        DeleteObject(d);
    }
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(0, 0, 10, 10);
    HRGN d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_DIFF), NULLREGION);
    EXPECT_TRUE(EqualRgn(a, b));
    // Moves b to (1,0)-(11,10), which the box checks and the two RectInRegion checks below depend
    // on.
    OffsetRgn(b, 1, 0);
    EXPECT_FALSE(EqualRgn(a, b));
    RECT box;
    EXPECT_EQ(GetRgnBox(b, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.right, 11);
    // Column 10 is the last one inside b, so a rectangle starting there overlaps it. One that
    // starts at 11 merely touches the edge and does not count.
    EXPECT_TRUE(RectInRegion(b, Rp({ 10, 0, 12, 2 })));
    EXPECT_FALSE(RectInRegion(b, Rp({ 11, 0, 12, 2 })));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
}

TEST(GdiRegion, RegionDataRoundTripsThroughExtCreateRegion)
{
    // Overlapping, unordered rectangles as a caller might build from a bitmap.
    struct {
        RGNDATAHEADER rdh;
        RECT rects[3];
    } data {};
    // The bounding rectangle is left as zeros, so the region has to work out its own bounds from
    // the rectangles; the (3,0)-(10,2) read back later confirms it.
    data.rdh = { sizeof(RGNDATAHEADER), RDH_RECTANGLES, 3, 0, {} };
    data.rects[0] = { 3, 1, 8, 2 };
    data.rects[1] = { 3, 0, 8, 1 };
    data.rects[2] = { 6, 0, 10, 1 };
    HRGN r = ExtCreateRegion(nullptr, sizeof(data), reinterpret_cast<RGNDATA*>(&data));
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, 9, 0));
    EXPECT_FALSE(PtInRegion(r, 9, 1));
    EXPECT_TRUE(PtInRegion(r, 3, 1));
    // With no buffer the call returns the size it needs. The second call fills a buffer of that
    // size and must report the same number.
    DWORD size = GetRegionData(r, 0, nullptr);
    std::vector<uint8_t> buffer(size);
    ASSERT_EQ(GetRegionData(r, size, reinterpret_cast<RGNDATA*>(buffer.data())), size);
    auto* out = reinterpret_cast<RGNDATA*>(buffer.data());
    // Row 0 arrives as 3 to 8 and 6 to 10, which overlap and merge into 3 to 10. Row 1 is narrower
    // and stays separate, so three input rectangles become two.
    EXPECT_EQ(out->rdh.nCount, 2u); // (3,0)-(10,1) and (3,1)-(8,2)
    EXPECT_TRUE(EqualRect(&out->rdh.rcBound, Rp({ 3, 0, 10, 2 })));
    HRGN copy = ExtCreateRegion(nullptr, size, out);
    EXPECT_TRUE(EqualRgn(r, copy));
    // Empty region data gives an empty region.
    data.rdh.nCount = 0;
    HRGN empty = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER), reinterpret_cast<RGNDATA*>(&data));
    RECT box;
    // NULLREGION means a valid region with no area, which is different from a failure to create
    // one.
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    DeleteObject(r);
    DeleteObject(copy);
    DeleteObject(empty);
}

TEST(GdiRegion, RoundAndPolygonRegions)
{
    HRGN round = CreateRoundRectRgn(0, 0, 21, 21, 10, 10);
    EXPECT_FALSE(PtInRegion(round, 0, 0));
    EXPECT_TRUE(PtInRegion(round, 10, 0));
    EXPECT_TRUE(PtInRegion(round, 10, 10));
    // RoundRect with the same numbers paints column 20, but the region ends at column 19. Code
    // that clips to such a region loses the last column and row of the drawn shape.
    EXPECT_FALSE(PtInRegion(round, 20, 10)); // right edge left out
    POINT tri[] = { { 0, 0 }, { 10, 0 }, { 0, 10 } };
    HRGN poly = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(poly, 1, 1));
    // The slanted side joins (10,0) and (0,10), so points inside have x + y below 10. (1,1) passes
    // and (8,8), with a sum of 16, does not.
    EXPECT_FALSE(PtInRegion(poly, 8, 8));
    DeleteObject(round);
    DeleteObject(poly);
}

TEST(GdiRegion, FillRgnAndFrameRgnPaintInLogicalUnits)
{
    Canvas c(12, 12);
    HRGN r = CreateRectRgn(2, 2, 8, 8);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetViewportOrgEx(c.dc(), 1, 1, nullptr);
    // The viewport origin shifts the region's (2,2)-(8,8) to device (3,3)-(9,9). A frame one pixel
    // thick therefore covers (3,3) and (8,8) and leaves (4,4) for the fill that follows.
    FrameRgn(c.dc(), r, red, 1, 1);
    EXPECT_EQ(c.At(3, 3), kRed);
    EXPECT_EQ(c.At(8, 8), kRed);
    EXPECT_EQ(c.At(4, 4), kWhite);
    FillRgn(c.dc(), r, red);
    EXPECT_EQ(c.At(5, 5), kRed);
    EXPECT_EQ(c.CountDiffering(kWhite, { 3, 3, 9, 9 }, false), 0);
    DeleteObject(r);
    DeleteObject(red);
}

TEST(GdiBitmap, DibSectionFormatsReceiveDrawing)
{
    // 32-bit bottom-up: the top row is the last row in memory.
    Canvas up(4, 4, false);
    RECT top { 0, 0, 4, 1 };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(up.dc(), &top, red);
    // Index 4 * 3 is the start of the fourth and last row in memory, where picture row 0 is
    // stored.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(up.bits())[4 * 3], kRed);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(up.bits())[0], kWhite);

    // 24-bit: three bytes per pixel, rows padded to four bytes.
    Canvas rgb(3, 2, true, 0xFFFFFFFF, 24);
    RECT px { 1, 1, 2, 2 };
    FillRect(rgb.dc(), &px, red);
    EXPECT_EQ(rgb.At(1, 1), kRed);
    EXPECT_EQ(rgb.At(0, 1), kWhite);
    // Three pixels take 9 bytes and are padded to 12, so 12 skips row 0 and 3 skips the first
    // pixel of row 1. Bytes are stored blue, green, red: offset 2 is red and offset 0 is blue.
    EXPECT_EQ(rgb.bits()[12 + 3 + 2], 0xFF);
    EXPECT_EQ(rgb.bits()[12 + 3 + 0], 0x00);
    // Writes through the pointer are seen by the next call.
    rgb.Set(2, 0, 0xFF00FF00);
    EXPECT_EQ(GetPixel(rgb.dc(), 2, 0), RGB(0, 255, 0));
    DeleteObject(red);
}

TEST(GdiBitmap, GetObjectDescribesBitmapsAndSections)
{
    Canvas c(5, 3, false);
    BITMAP bm {};
    ASSERT_EQ(GetObject(c.bitmap(), sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 3);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // 5 pixels of 4 bytes each make 20, already a multiple of four, so no padding is added.
    EXPECT_EQ(bm.bmWidthBytes, 20);
    EXPECT_EQ(bm.bmBits, c.bits());
    DIBSECTION ds {};
    // The same call fills a BITMAP or the larger DIBSECTION depending on the size passed in, and
    // returns the number of bytes written.
    ASSERT_EQ(GetObject(c.bitmap(), sizeof(ds), &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBmih.biHeight, 3);
    EXPECT_EQ(ds.dsBmih.biBitCount, 32);

    HBITMAP ddb = CreateCompatibleBitmap(c.dc(), 7, 2);
    ASSERT_EQ(GetObject(ddb, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 7);
    EXPECT_EQ(bm.bmBits, nullptr);
    // A bitmap that is not a DIB section has no section data, so even with room for a DIBSECTION
    // only the BITMAP part is written. Callers can use the returned size to tell the two kinds
    // apart.
    EXPECT_EQ(GetObject(ddb, sizeof(ds), &ds), static_cast<int>(sizeof(BITMAP)));
    DeleteObject(ddb);

    // The LOGFONTW read back must hold the values as requested. A negative height asks for
    // character height rather than cell height and has to keep its sign, and the face name must
    // survive beyond ASCII.
    HFONT font = CreateFontW(-13, 0, 0, 0, FW_BOLD, 1, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"돋움");
    LOGFONTW lf {};
    ASSERT_EQ(GetObject(font, sizeof(lf), &lf), static_cast<int>(sizeof(LOGFONTW)));
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"돋움");
    DeleteObject(font);
    EXPECT_EQ(GetObjectType(c.dc()), OBJ_MEMDC);
    EXPECT_EQ(GetObjectType(c.bitmap()), OBJ_BITMAP);
}

TEST(GdiBitmap, GetDIBitsAndSetDIBitsConvertFormats)
{
    Canvas c(3, 2);
    c.Set(0, 0, kRed);
    c.Set(2, 1, kBlue);
    // Query the format first, as callers do with a zeroed header.
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // A bit count of 0 and no buffer turn the call into a query that fills in the header. The
    // image size is 3 pixels * 4 bytes * 2 rows = 24.
    ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, nullptr, &info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(info.bmiHeader.biHeight, 2);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 24u);

    // 24-bit bottom-up: first row in the buffer is the bottom row.
    info.bmiHeader.biBitCount = 24;
    std::vector<uint8_t> rgb(12 * 2); // rows padded to 12 bytes
    ASSERT_EQ(GetDIBits(c.dc(), c.bitmap(), 0, 2, rgb.data(), &info, DIB_RGB_COLORS), 2);
    // Byte 6 is the blue byte of the third pixel in the first buffer row, which is picture row 1.
    // Byte 12 + 2 is the red byte of the first pixel in picture row 0.
    EXPECT_EQ(rgb[6], 0xFF); // (2,1) blue
    EXPECT_EQ(rgb[12 + 2], 0xFF); // (0,0) red

    // An 8-bit DIB with a colour table, written in.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } pal {};
    // The height of -2 marks the rows as top-down, and the 2 near the end is the number of colour
    // table entries.
    pal.header = { sizeof(BITMAPINFOHEADER), 3, -2, 1, 8, BI_RGB, 0, 0, 0, 2, 0 };
    // Table entries are stored blue, green, red, so index 0 is green and index 1 is blue.
    pal.colors[0] = { 0, 255, 0, 0 };
    pal.colors[1] = { 255, 0, 0, 0 };
    // Each row of 3 indexes is padded to 4 bytes. Row 0 is 1, 0, 1 and row 1 is 0, 0, 1; the
    // fourth byte of each is padding and must not be drawn.
    const uint8_t indexes[8] = { 1, 0, 1, 0, 0, 0, 1, 0 };
    ASSERT_EQ(SetDIBits(c.dc(), c.bitmap(), 0, 2, indexes, reinterpret_cast<BITMAPINFO*>(&pal), DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.At(0, 0), kBlue);
    EXPECT_EQ(c.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(c.At(2, 1), kBlue);

    // StretchDIBits doubles it onto a DC.
    Canvas big(6, 4, true, 0);
    StretchDIBits(
        big.dc(), 0, 0, 6, 4, 0, 0, 3, 2, indexes, reinterpret_cast<BITMAPINFO*>(&pal), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(big.At(0, 0), kBlue);
    EXPECT_EQ(big.At(1, 1), kBlue);
    // Every source pixel covers a 2x2 block, so column 2 comes from source column 1, and (5,3)
    // comes from source (2,1).
    EXPECT_EQ(big.At(2, 0), 0xFF00FF00u);
    EXPECT_EQ(big.At(5, 3), kBlue);
}

TEST(GdiDC, SelectObjectSaveAndRestore)
{
    Canvas c(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ oldPen = SelectObject(c.dc(), pen);
    EXPECT_EQ(oldPen, GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), pen);
    int saved = SaveDC(c.dc());
    SetTextColor(c.dc(), RGB(9, 9, 9));
    SelectObject(c.dc(), GetStockObject(WHITE_PEN));
    SetViewportOrgEx(c.dc(), 5, 5, nullptr);
    // Going back to the saved level must undo the pen, the text colour and the origin together.
    ASSERT_TRUE(RestoreDC(c.dc(), saved));
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_PEN), pen);
    EXPECT_EQ(GetTextColor(c.dc()), RGB(0, 0, 0));
    POINT org;
    GetViewportOrgEx(c.dc(), &org);
    EXPECT_EQ(org.x, 0);
    // The restore above used up the only saved state, so asking for the most recent one has to
    // fail.
    EXPECT_FALSE(RestoreDC(c.dc(), -1));

    // Deleting a selected pen keeps the DC working until it lets go.
    EXPECT_TRUE(DeleteObject(pen));
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 2, 0);
    EXPECT_EQ(c.At(0, 0), 0xFF010203u);
    // The handle is already dead to callers, although the DC could still draw with the pen in the
    // lines above.
    EXPECT_EQ(GetObjectType(pen), 0u);
    SelectObject(c.dc(), oldPen);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))); // stock objects survive
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), OBJ_BRUSH);
    EXPECT_EQ(GetDeviceCaps(c.dc(), LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(c.dc(), HORZRES), 4);
    EXPECT_EQ(GetDeviceCaps(c.dc(), BITSPIXEL), 32);
}

TEST(GdiDC, SurfaceDCDrawsIntoForeignMemoryWithChildOrigin)
{
    std::vector<uint32_t> pixels(10 * 10, 0xFF000000u);
    // The last argument is the row length in bytes, 10 pixels * 4. The DC draws straight into the
    // vector, so the vector has to outlive it and must not be resized meanwhile.
    HDC hdc = gdi::CreateSurfaceDC(pixels.data(), 10, 10, 40);
    ASSERT_NE(hdc, nullptr);
    RECT visible { 2, 2, 6, 6 };
    // The origin makes logical (0,0) land on surface pixel (2,2). The visible rectangle is given
    // in surface coordinates, so it allows pixels 2 to 5 in each direction, however large the fill
    // is.
    gdi::SetSurfaceDCOrigin(hdc, { 2, 2 }, &visible);
    RECT all { 0, 0, 100, 100 };
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(pixels[2 * 10 + 2], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[5 * 10 + 5], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[6 * 10 + 6], 0xFF000000u);
    EXPECT_EQ(pixels[1 * 10 + 1], 0xFF000000u);
    // The caller's clip region is relative to the child.
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    SelectClipRgn(hdc, r);
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    // The region (0,0)-(1,1) is shifted by the child origin, so it lets through surface pixel
    // (2,2) alone, and its neighbour keeps the earlier white.
    EXPECT_EQ(pixels[2 * 10 + 2], 0xFF808080u);
    EXPECT_EQ(pixels[2 * 10 + 3], 0xFFFFFFFFu);
    DeleteObject(r);
    HGDIOBJ surface = GetCurrentObject(hdc, OBJ_BITMAP);
    BITMAP bm {};
    ASSERT_EQ(GetObject(surface, sizeof(bm), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 10);
    EXPECT_TRUE(DeleteDC(hdc));
    // The DC owns the bitmap that wraps the foreign memory, so the handle must not be used after
    // DeleteDC.
    EXPECT_EQ(GetObjectType(surface), 0u); // gone with its DC
}

TEST(GdiDC, PatternAndHatchBrushesFollowTheBrushOrigin)
{
    Canvas pattern(2, 1);
    pattern.Set(0, 0, kRed);
    HBRUSH brush = CreatePatternBrush(pattern.bitmap());
    Canvas c(4, 1);
    RECT r { 0, 0, 4, 1 };
    FillRect(c.dc(), &r, brush);
    EXPECT_EQ(c.At(0, 0), kRed);
    EXPECT_EQ(c.At(1, 0), kWhite);
    EXPECT_EQ(c.At(2, 0), kRed);
    // Moving the origin by 1 shifts the two-pixel pattern right, so red moves from the even
    // columns to the odd ones.
    SetBrushOrgEx(c.dc(), 1, 0, nullptr);
    FillRect(c.dc(), &r, brush);
    EXPECT_EQ(c.At(0, 0), kWhite);
    EXPECT_EQ(c.At(1, 0), kRed);
    DeleteObject(brush);

    // A hatch with a transparent background leaves the gaps alone.
    Canvas h(8, 8, true, kBlue);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0));
    // Must be set before the fill: in opaque mode the gaps between the hatch lines would be
    // painted in the background colour and no blue would be left.
    SetBkMode(h.dc(), TRANSPARENT);
    RECT all { 0, 0, 8, 8 };
    FillRect(h.dc(), &all, hatch);
    int black = 0;
    int blue = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            black += h.At(x, y) == kBlack;
            blue += h.At(x, y) == kBlue;
        }
    // The hatch repeats every 8 rows, so an 8x8 area holds one line of 8 black pixels and 56
    // untouched ones.
    EXPECT_EQ(black, 8);
    EXPECT_EQ(blue, 56);
    DeleteObject(hatch);
}

TEST(GdiDC, SystemColourBrushesAndEdges)
{
    Canvas c(10, 10);
    RECT r { 0, 0, 10, 10 };
    // Window classes pass COLOR_xxx + 1 as a brush.
    EXPECT_TRUE(FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(15 + 1))));
    EXPECT_EQ(c.At(5, 5), 0xFFF0F0F0u);
    // BF_ADJUST shrinks the rectangle it is given, so a copy is passed. A sunken edge has an outer
    // and an inner line of one pixel each, which takes 2 off every side.
    RECT edge = r;
    DrawEdge(c.dc(), &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_TRUE(EqualRect(&edge, Rp({ 2, 2, 8, 8 })));
    // The upper left and lower right sides are drawn in different shades, which is what makes the
    // edge look sunken.
    EXPECT_NE(c.At(0, 0), c.At(9, 9));
    // Focus rectangles cancel out when drawn twice.
    Canvas f(6, 6);
    RECT fr { 0, 0, 6, 6 };
    DrawFocusRect(f.dc(), &fr);
    EXPECT_EQ(f.At(0, 0), kBlack);
    // The outline is dotted, so black at (0,0) is followed by an untouched pixel.
    EXPECT_EQ(f.At(1, 0), kWhite);
    DrawFocusRect(f.dc(), &fr);
    EXPECT_EQ(f.CountDiffering(kWhite, fr, true), 0);
}

TEST(GdiMisc, MulDivRoundsLikeWindows)
{
    struct Case {
        int a, b, c, expected;
    };
    // Halves round away from zero: 5 / 2 gives 3 and -5 / 2 gives -3, while 8 * 96 / 72 = 10.67
    // gives 11. The product needs more than 32 bits, and -1 is returned for a zero divisor or a
    // result that does not fit, so -1 alone does not prove failure.
    const Case cases[] = {
        { 8, 96, 72, 11 },
        { 9, 96, 72, 12 },
        { 5, 1, 2, 3 },
        { -5, 1, 2, -3 },
        { 7, 1, 2, 4 },
        { 1, 1, 0, -1 },
        { 0x7FFFFFFF, 2, 1, -1 },
        { 100, 3, -7, -43 },
    };
    for (const auto& t : cases)
        EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.expected) << t.a << "*" << t.b << "/" << t.c;
}

TEST(GdiMisc, RectangleHelpers)
{
    RECT a { 0, 0, 10, 10 };
    RECT b { 5, 5, 15, 15 };
    RECT r;
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    EXPECT_TRUE(EqualRect(&r, Rp({ 5, 5, 10, 10 })));
    // The two rectangles share only the edge x = 10, which belongs to neither overlap, so the
    // result is false and the output is set to empty.
    EXPECT_FALSE(IntersectRect(&r, &a, Rp({ 10, 0, 20, 10 })));
    EXPECT_TRUE(IsRectEmpty(&r));
    // The union is the smallest rectangle around both, so it also covers corners that lie in
    // neither.
    EXPECT_TRUE(UnionRect(&r, &a, &b));
    EXPECT_TRUE(EqualRect(&r, Rp({ 0, 0, 15, 15 })));
    // Subtraction can only return one rectangle. A strip over the full height, columns 0 to 3, can
    // be cut off; a hole in the middle cannot, so the next call returns a unchanged.
    EXPECT_TRUE(SubtractRect(&r, &a, Rp({ 0, 0, 4, 10 })));
    EXPECT_TRUE(EqualRect(&r, Rp({ 4, 0, 10, 10 })));
    EXPECT_TRUE(SubtractRect(&r, &a, Rp({ 2, 2, 4, 4 })));
    EXPECT_TRUE(EqualRect(&r, &a));
    EXPECT_TRUE(PtInRect(&a, { 0, 0 }));
    EXPECT_FALSE(PtInRect(&a, { 10, 5 }));
    // r still equals a, (0,0)-(10,10), from the subtraction above. Inflating moves both sides, so
    // the width grows by 2 and the height by 4.
    InflateRect(&r, 1, 2);
    EXPECT_TRUE(EqualRect(&r, Rp({ -1, -2, 11, 12 })));
    OffsetRect(&r, 1, 2);
    EXPECT_TRUE(EqualRect(&r, Rp({ 0, 0, 12, 14 })));
}

TEST(GdiBitmap, RegionCutFromABitmapByColourKey)
{
    // The skinning code reads a bitmap through GetDIBits with a zeroed 52-byte BITMAPINFO,
    // then builds a region of the pixels that differ from a key colour.
    Canvas c(10, 2, false, 0xFFFF00FF);
    for (int x = 3; x <= 7; ++x)
        c.Set(x, 0, kBlack);
    HDC info = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    // The 40-byte header is followed by 12 spare bytes for colour data that the call may write
    // behind it. All zeros means a bit count of 0, which makes the first call a query.
    uint8_t header[52] = {};
    auto* bi = reinterpret_cast<BITMAPINFO*>(header);
    bi->bmiHeader.biSize = 40;
    ASSERT_EQ(GetDIBits(info, c.bitmap(), 0, 2, nullptr, bi, DIB_RGB_COLORS), 2);
    ASSERT_EQ(bi->bmiHeader.biBitCount, 32);
    std::vector<uint8_t> bits(bi->bmiHeader.biSizeImage + 4);
    ASSERT_EQ(GetDIBits(info, c.bitmap(), 0, 2, bits.data(), bi, DIB_RGB_COLORS), 2);
    DeleteDC(info);
    uint32_t key = 0x00FF00FF; // RGB(255, 0, 255) with red and blue swapped
    std::vector<RECT> rects;
    int stride = 40;
    for (int y = 0; y < 2; ++y) {
        // The buffer holds the bottom row first, so picture row y is found at memory row 1 - y.
        const uint8_t* row = bits.data() + static_cast<size_t>(1 - y) * stride; // bottom-up
        int start = -1;
        // Runs one step past the last column. At x = 10 the pixel counts as transparent without
        // being read, which closes a run that reaches the right edge.
        for (int x = 0; x <= 10; ++x) {
            // The mask drops the alpha byte, since the key holds colour only.
            bool opaque = x < 10 && (reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF) != key;
            if (opaque && start < 0)
                start = x;
            if (!opaque && start >= 0) {
                // x is the first column after the run, which fits the rule that right edges are
                // left out. Columns 3 to 7 end at x = 8 and give (3,0)-(8,1).
                rects.push_back({ start, y, x, y + 1 });
                start = -1;
            }
        }
    }
    std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    // 32 is the header size: four DWORDs and one RECT, 16 bytes each.
    rd->rdh = { 32, RDH_RECTANGLES, static_cast<DWORD>(rects.size()), 0, {} };
    std::memcpy(rd->Buffer, rects.data(), rects.size() * sizeof(RECT));
    HRGN region = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd);
    ASSERT_NE(region, nullptr);
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    // Row 1 is all key colour and adds no rectangle, so the region is one row high.
    EXPECT_TRUE(EqualRect(&box, Rp({ 3, 0, 8, 1 })));
    DeleteObject(region);
}
