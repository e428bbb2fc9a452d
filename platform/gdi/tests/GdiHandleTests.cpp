/*
 * Checks GDI object handles, rectangles, regions, bitmap copies, DIB stretching, pixel reads and
 * raster modes by calling the API and comparing return values, output structures or pixels. The
 * tests share no state: those that create objects delete them before returning, and those that
 * draw use a Canvas that cleans up after itself. Tables of cases pair inputs with answers,
 * including refused input, where the refusal is itself the thing checked. The raster mode table
 * depends on its order, since a call answers with the mode left by the ones before.
 */
#include "GdiTestSupport.h"
#include "gdi/DibInfo.h"
#include "winrect.h"

#include <cstdint>
#include <set>
#include <vector>

using namespace gdi::test;

TEST(GdiHandles, EveryKindAnswersWithItsOwnType)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    HRGN region = CreateRectRgn(0, 0, 2, 2);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"돋움");
    HDC memory = CreateCompatibleDC(nullptr);
    const struct {
        HGDIOBJ handle;
        DWORD type;
    } cases[] = {
        { pen, OBJ_PEN },
        { brush, OBJ_BRUSH },
        { bitmap, OBJ_BITMAP },
        { region, OBJ_REGION },
        { font, OBJ_FONT },
        { memory, OBJ_MEMDC },
    };
    // Six kinds must yield six different values; a type shared by two kinds would make the set
    // smaller than the table.
    std::set<DWORD> types;
    for (const auto& c : cases) {
        EXPECT_EQ(GetObjectType(c.handle), c.type);
        types.insert(GetObjectType(c.handle));
    }
    // A caller tells a bitmap from a region by the answer alone.
    EXPECT_EQ(types.size(), std::size(cases));
    EXPECT_EQ(GetObjectType(nullptr), 0u);

    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), bitmap);
    // The bitmap comes out of the DC before either is deleted, because GDI does not allow deleting
    // a bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    for (HGDIOBJ h : { static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(brush), static_cast<HGDIOBJ>(bitmap),
             static_cast<HGDIOBJ>(region), static_cast<HGDIOBJ>(font) })
        DeleteObject(h);
}

TEST(GdiHandles, StockObjectsOutsideTheTableAreNull)
{
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    EXPECT_NE(GetStockObject(DC_PEN), nullptr);
    for (int index : { -1, -1000, DC_PEN + 1000, 1 << 20 })
        EXPECT_EQ(GetStockObject(index), nullptr) << index;
}

// The answer has to be one rectangle, so b must span a's full width or height and reach an edge to
// cut anything: { 0, 0, 10, 4 } moves the top to 4, while { 5, 0, 10, 5 } would leave an L shape
// and changes nothing.
TEST(GdiRect, SubtractRectCutsOnlyAWholeSide)
{
    const struct {
        RECT a;
        RECT b;
        RECT result;
        BOOL nonEmpty;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 0, 0, 10, 4 }, { 0, 4, 10, 10 }, TRUE }, // top band
        { { 0, 0, 10, 10 }, { -5, 6, 15, 20 }, { 0, 0, 10, 6 }, TRUE }, // bottom band
        { { 0, 0, 10, 10 }, { 0, 0, 3, 10 }, { 3, 0, 10, 10 }, TRUE }, // left band
        { { 0, 0, 10, 10 }, { 7, -1, 12, 11 }, { 0, 0, 7, 10 }, TRUE }, // right band
        { { 0, 0, 10, 10 }, { 5, 0, 10, 5 }, { 0, 0, 10, 10 }, TRUE }, // corner only: nothing cut
        { { 0, 0, 10, 10 }, { 0, 5, 5, 10 }, { 0, 0, 10, 10 }, TRUE }, // corner only: nothing cut
        { { 0, 0, 10, 10 }, { 3, 3, 6, 6 }, { 0, 0, 10, 10 }, TRUE }, // hole: nothing cut
        { { 0, 0, 10, 10 }, { 20, 20, 30, 30 }, { 0, 0, 10, 10 }, TRUE }, // apart
        { { 0, 0, 10, 10 }, { -1, -1, 11, 11 }, { 0, 0, 0, 0 }, FALSE }, // covered
    };
    for (const auto& c : cases) {
        // The 99s show that the result is written in each case, including the covered one, which
        // must give all zeros.
        RECT out { 99, 99, 99, 99 };
        EXPECT_EQ(SubtractRect(&out, &c.a, &c.b), c.nonEmpty);
        EXPECT_TRUE(EqualRect(&out, &c.result))
            << "minus " << c.b.left << "," << c.b.top << "," << c.b.right << "," << c.b.bottom << " gave "
            << out.left << "," << out.top << "," << out.right << "," << out.bottom;
    }
}

TEST(GdiRegion, RectRegionFromARectAndTransformsBeyondAMove)
{
    RECT r { 8, 6, 2, 1 }; // unordered corners
    HRGN region = CreateRectRgnIndirect(&r);
    ASSERT_NE(region, nullptr);
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    // The corners are sorted on each axis: 8 and 2 become left 2 and right 8, 6 and 1 become top 1
    // and bottom 6.
    EXPECT_TRUE(EqualRect(&box, Rp({ 2, 1, 8, 6 })));
    EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);
    DeleteObject(region);

    // A RGNDATA with its rectangle array in place, header first, so its address can be cast and
    // its size passed as the byte count.
    struct {
        RGNDATAHEADER rdh;
        RECT rects[1];
    } data {};
    data.rdh = { sizeof(RGNDATAHEADER), RDH_RECTANGLES, 1, 0, {} };
    data.rects[0] = { 0, 0, 4, 4 };
    // A move is applied; anything that scales, turns or shears is refused, each alone.
    XFORM move { 1, 0, 0, 1, 10, 20 };
    HRGN moved = ExtCreateRegion(&move, sizeof(data), reinterpret_cast<RGNDATA*>(&data));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(GetRgnBox(moved, &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, Rp({ 10, 20, 14, 24 })));
    DeleteObject(moved);
    // Each entry departs from the identity in one of eM11, eM12, eM21 and eM22, with no offset, so
    // a refusal points to that one coefficient.
    const XFORM refused[] = {
        { 2, 0, 0, 1, 0, 0 },
        { 1, 0.5f, 0, 1, 0, 0 },
        { 1, 0, 0.5f, 1, 0, 0 },
        { 1, 0, 0, 2, 0, 0 },
    };
    for (const XFORM& x : refused)
        EXPECT_EQ(ExtCreateRegion(&x, sizeof(data), reinterpret_cast<RGNDATA*>(&data)), nullptr)
            << x.eM11 << " " << x.eM12 << " " << x.eM21 << " " << x.eM22;
}

TEST(GdiBitmap, BitmapBitsCopyWholeRowsThatFit)
{
    // Two 32-bit pixels make an 8-byte row, so the six values are three rows and 24 bytes.
    const uint32_t rows[] = { 0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112 };
    HBITMAP bitmap = CreateBitmap(2, 3, 1, 32, nullptr);
    ASSERT_NE(bitmap, nullptr);
    // One byte short of two rows sets one row only.
    EXPECT_EQ(SetBitmapBits(bitmap, 15, rows), 8);
    EXPECT_EQ(SetBitmapBits(bitmap, sizeof(rows), rows), 24);
    EXPECT_EQ(SetBitmapBits(bitmap, sizeof(rows), nullptr), 0);
    uint32_t out[6] {};
    EXPECT_EQ(GetBitmapBits(bitmap, 16, out), 16);
    EXPECT_EQ(out[3], 0xFF0A0B0Cu);
    EXPECT_EQ(out[4], 0u); // third row not asked for
    // 23 bytes hold two whole 8-byte rows; the remaining 7 are not used.
    EXPECT_EQ(GetBitmapBits(bitmap, 23, out), 16);
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof(out), out), 24);
    EXPECT_EQ(out[5], 0xFF101112u);
    EXPECT_EQ(GetBitmapBits(bitmap, 0, out), 0);
    EXPECT_EQ(GetBitmapBits(bitmap, sizeof(out), nullptr), 0);
    EXPECT_EQ(GetBitmapBits(nullptr, sizeof(out), out), 0);
    DeleteObject(bitmap);
}

TEST(GdiBlit, DibSourceRectanglePastThePictureDrawsNothingThere)
{
    // A 2x2 top-down picture; the source rectangle reaches one column and one row past it.
    const uint32_t pixels[] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000 };
    const BITMAPINFO info = gdi::TopDownDibInfo(2, 2);
    const struct {
        int xSrc;
        int ySrc;
        uint32_t expected[3][3];
    } cases[] = {
        { 1, 0, { { 0xFF00FF00, kWhite, kWhite }, { 0xFF000000, kWhite, kWhite }, { kWhite, kWhite, kWhite } } },
        { -1, 0, { { kWhite, 0xFFFF0000, 0xFF00FF00 }, { kWhite, 0xFF0000FF, 0xFF000000 }, { kWhite, kWhite, kWhite } } },
        { 0, 1, { { 0xFF0000FF, 0xFF000000, kWhite }, { kWhite, kWhite, kWhite }, { kWhite, kWhite, kWhite } } },
        { 0, -1, { { kWhite, kWhite, kWhite }, { 0xFFFF0000, 0xFF00FF00, kWhite }, { 0xFF0000FF, 0xFF000000, kWhite } } },
    };
    for (const auto& c : cases) {
        Canvas target(3, 3);
        // Source and target are both 3x3, so target (x, y) takes source (x + xSrc, y + ySrc): with
        // xSrc -1, column 0 asks for source column -1 and stays white, while column 1 gets source
        // column 0.
        StretchDIBits(target.dc(), 0, 0, 3, 3, c.xSrc, c.ySrc, 3, 3, pixels, &info, DIB_RGB_COLORS, SRCCOPY);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(target.At(x, y), c.expected[y][x]) << "source " << c.xSrc << "," << c.ySrc << " at " << x
                                                             << "," << y;
    }
}

TEST(GdiShapes, PixelsOfADCWithoutPixelsAreInvalid)
{
    HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(GetPixel(display, 0, 0), CLR_INVALID);
    DeleteDC(display);
    HDC memory = CreateCompatibleDC(nullptr); // holds a 1x1 black bitmap
    EXPECT_EQ(GetPixel(memory, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(memory, 1, 0), CLR_INVALID);
    DeleteDC(memory);
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

// The first valid mode answers with R2_COPYPEN, the default of a new DC. A refused mode leaves the
// current one alone, so R2_NOT after R2_WHITE + 1 still answers R2_WHITE.
TEST(GdiShapes, Rop2TakesOnlyTheSixteenModes)
{
    Canvas c(2, 2);
    const struct {
        int mode;
        int answer; // the previous mode, 0 when refused
    } cases[] = {
        { R2_BLACK - 1, 0 },
        { R2_BLACK, R2_COPYPEN },
        { R2_WHITE, R2_BLACK },
        { R2_WHITE + 1, 0 },
        { R2_NOT, R2_WHITE },
    };
    for (const auto& t : cases)
        EXPECT_EQ(SetROP2(c.dc(), t.mode), t.answer) << t.mode;
    EXPECT_EQ(GetROP2(c.dc()), R2_NOT);
}
