/*
 * Checks how paper metrics, a photo list and a page number turn into printed sheets, first as bare
 * arithmetic and then as pixels. The arithmetic tests compare cell counts, page counts and
 * rectangles with values worked out by hand. The drawing tests write small coloured photos to
 * disk, render a page into a bitmap or a PDF and sample single pixels. The usual order is metrics,
 * photos and layout, then a page count, then a page selection, then Render. The actual-size scale
 * is static in CPrintObject, so it outlives each object and the tests that measure it reset it
 * first.
 */
#include "PhotoFiles.h"
#include "suite/print/CPrintObject.h"

#include "TempEnv.h"
#include "winspool.h"

#include <gtest/gtest.h>

using namespace suite;

namespace fs = std::filesystem;
using namespace phototest;

namespace {

// A4 at two printer pixels a millimetre unless a case says otherwise.
void SetA4(CPrintObject& print, int pxPerMm = 2)
{
    // Both units are set because the scale comes from their ratio: 420 px over 210 mm gives
    // exactly 2 px a millimetre. The margins keep their defaults, which the expected values below
    // take as 5 mm a side.
    PrintSettings& s = print.GetSettings();
    s.paperWidthMm = 210;
    s.paperHeightMm = 297;
    s.paperWidthPx = 210 * pxPerMm;
    s.paperHeightPx = 297 * pxPerMm;
}

class PrintObjectTest : public glimmora::test::TempEnvTest {
protected:
    // The left and right halves get their own colours, so a test can tell from two pixels whether
    // the photo was turned. The returned path is UTF-16, the form AddPhoto takes.
    std::u16string Photo(const std::string& name, int w, int h, COLORREF left, COLORREF right)
    {
        fs::path p = root() / "photos" / name;
        WritePhoto(p, w, h, left, right);
        return win32::FromUtf8(p.string());
    }
    std::u16string Photo(const std::string& name, int w, int h, COLORREF c) { return Photo(name, w, h, c, c); }
};

// The cases sit just on either side of a limit. Two 3.5 in columns take 177.8 mm and a gap of just
// under 5 mm, 182.793 mm in all: margins of 13 and 14 leave 183 mm and two columns, margins of 14
// and 14 leave 182 mm and one. An 8 in photo is 203.2 mm wide, so it fails on 200 mm but fits the
// bare 210 mm sheet.
TEST(PrintLayoutArithmetic, CellsPerPageOnTheBoundaries)
{
    struct Case {
        const char* name;
        int paperW, paperH;
        int left, right, top, bottom;
        int layout;
        int cells, perRow;
    } cases[] = {
        { "4x6 on A4: one column, one row", 210, 297, 5, 5, 5, 5, 5, 1, 1 },
        { "3.5x4 on A4: two by two", 210, 297, 5, 5, 5, 5, 1, 4, 2 },
        { "8x10 does not fit 200 mm", 210, 297, 5, 5, 5, 5, 7, 0, 0 },
        { "8x10 fits without margins", 210, 297, 0, 0, 0, 0, 7, 1, 1 },
        { "two columns need 182.793 mm: 183 holds them", 210, 297, 13, 14, 5, 5, 1, 4, 2 },
        { "182 mm holds one", 210, 297, 14, 14, 5, 5, 1, 2, 1 },
        { "two rows need 208.192 mm: 209 holds them", 210, 297, 5, 5, 44, 44, 1, 4, 2 },
        { "208 mm holds one row", 210, 297, 5, 5, 44, 45, 1, 2, 2 },
        { "3.5x5 on Letter", 216, 279, 5, 5, 5, 5, 2, 4, 2 },
        { "4x5.33 on A4 landscape", 297, 210, 5, 5, 5, 5, 4, 2, 2 },
        { "margins larger than the sheet", 210, 297, 150, 150, 5, 5, 1, 0, 0 },
        { "fit mode has no cells", 210, 297, 5, 5, 5, 5, 8, 0, 0 },
        { "a printer without a size", 0, 297, 5, 5, 5, 5, 1, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPrintObject print;
        PrintSettings& s = print.GetSettings();
        s.paperWidthMm = c.paperW;
        s.paperHeightMm = c.paperH;
        // Four pixels a millimetre for every case; the printer without a size therefore has zero
        // pixels across as well as zero millimetres.
        s.paperWidthPx = c.paperW * 4;
        s.paperHeightPx = c.paperH * 4;
        s.leftMargin = c.left;
        s.rightMargin = c.right;
        s.topMargin = c.top;
        s.bottomMargin = c.bottom;
        // Starts at a value no case expects, so the cases with no cells also prove that
        // CountPerPage writes 0 here instead of leaving the variable alone.
        int perRow = -1;
        EXPECT_EQ(print.CountPerPage(c.layout, &perRow), c.cells);
        EXPECT_EQ(perRow, c.perRow);
    }
}

// Only a cell layout with gang printing shares sheets, and the count rounds up: 5 photos in cells
// of 4 need 2 pages, 4 need 1 and 9 need 3. The other modes give each photo its own page, and a
// layout with no cells gives 0 pages whatever the number of photos.
TEST(PrintLayoutArithmetic, PageCountByModeAndGang)
{
    struct Case {
        const char* name;
        int photos;
        int layout;
        BOOL gang;
        int pages;
    } cases[] = {
        { "fit: one photo a page", 5, 8, FALSE, 5 },
        { "fit ignores gang", 5, 8, TRUE, 5 },
        { "actual size", 3, 0, FALSE, 3 },
        { "layout without gang: one photo a page", 5, 1, FALSE, 5 },
        { "gang: five photos in cells of four", 5, 1, TRUE, 2 },
        { "gang: exactly one page", 4, 1, TRUE, 1 },
        { "gang: one more than a page", 9, 1, TRUE, 3 },
        { "layout that does not fit", 5, 7, TRUE, 0 },
        { "no photos", 0, 8, FALSE, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPrintObject print;
        SetA4(print);
        // The files need not exist, since the page count depends on the length of the list and not
        // on the photos themselves.
        for (int i = 0; i < c.photos; ++i)
            print.AddPhoto(u"/없음/" + std::u16string(1, char16_t(u'a' + i)) + u".jpg");
        print.GetSettings().layout = c.layout;
        print.SetGang(c.gang);
        EXPECT_EQ(print.CountPages(), c.pages);
        // The two ways of counting differ at zero: SetGang stores at least 1, while RecountPages
        // stores the plain result of CountPages, which may be 0.
        EXPECT_EQ(print.GetPageCount(), c.pages > 0 ? c.pages : 1) << "SetGang keeps at least one page";
        print.RecountPages();
        EXPECT_EQ(print.GetPageCount(), c.pages);
    }
}

// Turning gang printing on keeps the page number, not the photo. With 9 photos in cells of 4, page
// 4 is cut back to the last sheet, 3, while page 2 stays page 2 although its photo now lies on the
// first sheet.
TEST(PrintLayoutArithmetic, GangKeepsTheCurrentPageWithinTheNewCount)
{
    struct Case {
        const char* name;
        int photos;
        int page; // selected before gang printing is turned on
        int pages;
        int number;
    } cases[] = {
        { "last of nine photos: third sheet", 9, 8, 3, 3 },
        { "fourth page: beyond three sheets, the last", 9, 3, 3, 3 },
        { "second photo stays the second page", 9, 1, 3, 2 },
        { "no photos: still one page", 0, 0, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPrintObject print;
        SetA4(print);
        for (int i = 0; i < c.photos; ++i)
            print.AddPhoto(u"/없음/" + std::u16string(1, char16_t(u'a' + i)) + u".jpg");
        print.GetSettings().layout = 1;
        // The pages are counted while each photo still has its own, so that SelectPage can reach
        // an index such as 8 before gang printing shrinks the count.
        print.RecountPages();
        print.SelectPage(c.page);
        print.SetGang(TRUE);
        EXPECT_EQ(print.GetPageCount(), c.pages);
        EXPECT_EQ(print.GetPageNumber(), c.number);
    }
}

// Positions run row by row: the remainder by 3 picks the column and the quotient picks the row.
// Position 5 is column 2, row 1, which puts the rectangle at left 10 + 61 = 71 and top 20 + 15 =
// 35.
TEST(PrintLayoutArithmetic, PlaceOffsetPutsTheRectangleInItsNinth)
{
    const RECT area { 10, 20, 111, 70 }; // 101 by 50
    const int xs[3] = { 0, 30, 61 }; // (101 - 40) / 2 = 30
    const int ys[3] = { 0, 15, 30 };
    for (int position = 0; position < 9; ++position) {
        SCOPED_TRACE(position);
        // The rectangle starts in the area's top left corner, because PlaceOffset shifts what it
        // is given; position 0 therefore leaves it where it is.
        RECT r { 10, 20, 50, 40 };
        CPrintObject::PlaceOffset(position, area, r);
        EXPECT_EQ(r.left, 10 + xs[position % 3]);
        EXPECT_EQ(r.top, 20 + ys[position / 3]);
        EXPECT_EQ(r.right - r.left, 40);
    }
    RECT r { 0, 0, 40, 20 };
    CPrintObject::PlaceOffset(9, area, r);
    EXPECT_EQ(r.left, 0) << "positions outside 0-8 do not move";
}

// Cells are numbered along the first row and then along the second. The spare width is 400 - 364 =
// 36 and the spare height 574 - 416 = 158; half of each gives the shift of 18 and 79 from the
// corner at (10, 10).
TEST(PrintLayoutArithmetic, LayoutCellsInPrinterPixels)
{
    CPrintObject print;
    SetA4(print); // 2 px/mm: printable area (10, 10, 410, 584)
    print.GetSettings().layout = 1;
    // 3.5x4 in: 177 by 203 px, gap 10 px; grid 364 by 416, centred: moved by (18, 79).
    const RECT expected[] = {
        { 28, 89, 205, 292 },
        { 215, 89, 392, 292 },
        { 28, 302, 205, 505 },
        { 215, 302, 392, 505 },
    };
    auto cells = print.LayoutCells();
    ASSERT_EQ(cells.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].left, expected[i].left);
        EXPECT_EQ(cells[i].top, expected[i].top);
        EXPECT_EQ(cells[i].right, expected[i].right);
        EXPECT_EQ(cells[i].bottom, expected[i].bottom);
    }
    // Position 8 moves the whole grid to the bottom right, so the last cell ends exactly at the
    // corner of the printable area.
    print.GetSettings().position = 8;
    cells = print.LayoutCells();
    EXPECT_EQ(cells[3].right, 410) << "against the right margin";
    EXPECT_EQ(cells[3].bottom, 584);

    // The photo's shape inside a cell.
    RECT wide = CPrintObject::FitInCell({ 0, 0, 177, 203 }, 200, 100);
    // A 200 by 100 photo is limited by the cell's width: 177 across makes it 88.5 high, and the
    // spare height is split above and below.
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 177);
    EXPECT_EQ(wide.top, (203 - 88) / 2);
    RECT tall = CPrintObject::FitInCell({ 0, 0, 177, 203 }, 100, 400);
    // A 100 by 400 photo is limited by the cell's height instead: 203 high makes it 50.75 across,
    // with the spare width at the sides.
    EXPECT_EQ(tall.top, 0);
    EXPECT_EQ(tall.bottom, 203);
    EXPECT_EQ(tall.left, (177 - 50) / 2);
}

// Paging stops at both ends: a NextPage on page 3 of 3 stays there, and the third PrevPage, called
// on page 1, changes nothing. HasNext and HasPrevious must agree with the page number after each
// run of moves.
TEST_F(PrintObjectTest, PagingThroughThreePhotos)
{
    CPrintObject print;
    SetA4(print);
    print.AddPhoto(Photo("1.png", 20, 10, kRed));
    print.AddPhoto(Photo("2.png", 20, 10, kGreen));
    print.AddPhoto(Photo("3.png", 20, 10, kBlue));
    print.RecountPages();
    print.SelectPage(0);
    EXPECT_EQ(print.GetPageNumber(), 1);
    EXPECT_FALSE(print.HasPrevious());
    EXPECT_TRUE(print.HasNext());
    EXPECT_TRUE(print.HasPhoto());
    print.NextPage();
    print.NextPage();
    EXPECT_EQ(print.GetPageNumber(), 3);
    EXPECT_FALSE(print.HasNext());
    EXPECT_TRUE(print.HasPrevious());
    print.NextPage();
    EXPECT_EQ(print.GetPageNumber(), 3);
    for (int i = 0; i < 3; ++i)
        print.PrevPage();
    EXPECT_EQ(print.GetPageNumber(), 1);
    EXPECT_FALSE(print.HasPrevious());
    EXPECT_TRUE(print.HasNext());

    CPrintObject one;
    SetA4(one);
    one.AddPhoto(Photo("only.png", 20, 10, kRed));
    one.RecountPages();
    one.SelectPage(0);
    // PrevPage on the only page must not leave HasNext true, which it would if stepping back
    // simply assumed a page ahead.
    one.PrevPage();
    EXPECT_FALSE(one.HasNext()) << "one page has no next page, whichever way it was reached";
}

// The printable area is 400 by 574 printer pixels, so a 200 by 100 photo is drawn 400 by 200, or
// 200 by 100 in the preview. Centred, its top is 10 + (574 - 200) / 2 = 197 printer pixels, which
// is row 98 here.
TEST_F(PrintObjectTest, FitPreviewPlacesThePhotoByPosition)
{
    struct Case {
        const char* name;
        int position;
        RECT photo; // in the 210 x 297 preview at half the printer's scale
    } cases[] = {
        { "top left", 0, { 5, 5, 205, 105 } },
        { "centre", 4, { 5, 98, 205, 198 } },
        { "bottom right against the margins", 8, { 5, 192, 205, 292 } },
    };
    const std::u16string photo = Photo("wide.png", 200, 100, kRed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPrintObject print;
        SetA4(print);
        print.AddPhoto(photo);
        print.GetSettings().position = c.position;
        print.RecountPages();
        print.SelectPage(0);
        DibTarget target(210, 297);
        ASSERT_TRUE(print.Render(target.dc(), { 0, 0, 210, 297 }, FALSE));
        // Samples lie two pixels or so inside or outside the expected edges, so rounding or
        // smoothing along an edge does not decide the result.
        EXPECT_TRUE(Near(target.At(c.photo.left + 2, c.photo.top + 2), kRed));
        EXPECT_TRUE(Near(target.At(c.photo.right - 3, c.photo.bottom - 3), kRed));
        EXPECT_EQ(target.At(100, c.photo.top - 2), kWhite);
        if (c.photo.bottom + 2 < 297) {
            EXPECT_EQ(target.At(100, c.photo.bottom + 2), kWhite);
        }
        EXPECT_EQ(target.At(2, (c.photo.top + c.photo.bottom) / 2), kWhite) << "the left margin stays white";
    }
}

// A preview in actual size works out the printer's pixels per millimetre over the screen's and
// stores it as the static scale. The sheet is 1680 printer pixels wide and the preview 210, so
// drawing shrinks by 8.
TEST_F(PrintObjectTest, ActualSizeScalesByPrinterOverScreenPixelsPerMillimetre)
{
    // The scale is shared by all objects, so one left by an earlier test has to be cleared.
    CPrintObject::ResetActualSizeScale();
    CPrintObject print;
    SetA4(print, 8);
    print.AddPhoto(Photo("a.png", 40, 20, kBlue));
    print.GetSettings().layout = 0;
    print.GetSettings().position = 0;
    print.RecountPages();
    print.SelectPage(0);
    DibTarget target(210, 297);
    ASSERT_TRUE(print.Render(target.dc(), { 0, 0, 210, 297 }, FALSE));
    // The screen's density is read from the same DC that Render draws on, so the expected scale
    // follows the display in use and is not a fixed number.
    const double screenPxPerMm = double(GetDeviceCaps(target.dc(), HORZRES)) / GetDeviceCaps(target.dc(), HORZSIZE);
    EXPECT_DOUBLE_EQ(CPrintObject::ActualSizeScale(), 8.0 / screenPxPerMm);
    // 40 px at scale s is 40 s printer pixels, an eighth of that in the preview.
    const int width = int(int(40 * CPrintObject::ActualSizeScale()) / 8.0);
    // The 5 mm margin is 40 printer pixels, or 5 in the preview, so the photo spans columns 5 to 5
    // + width; one sample falls inside its right edge and one beyond it.
    EXPECT_TRUE(Near(target.At(5 + width - 2, 7), kBlue));
    EXPECT_EQ(target.At(5 + width + 2, 7), kWhite);
}

// Without gang printing a cell layout fills the sheet with copies of the one photo that the
// current page stands for.
TEST_F(PrintObjectTest, LayoutPreviewRepeatsThePhotoInEveryCell)
{
    CPrintObject print;
    SetA4(print);
    print.AddPhoto(Photo("sq.png", 100, 100, kGreen));
    print.GetSettings().layout = 1;
    print.RecountPages();
    print.SelectPage(0);
    DibTarget target(210, 297);
    ASSERT_TRUE(print.Render(target.dc(), { 0, 0, 210, 297 }, FALSE));
    for (const RECT& cell : print.LayoutCells()) {
        const int cx = (cell.left + cell.right) / 4; // preview is half the printer's scale
        const int cy = (cell.top + cell.bottom) / 4;
        EXPECT_TRUE(Near(target.At(cx, cy), kGreen)) << cx << "," << cy;
        // In a cell of 177 by 203 the square photo is 177 high, which leaves 13 printer pixels
        // free above it, about 6 in the preview; the sample is 1 pixel into that band.
        EXPECT_EQ(target.At(cx, cell.top / 2 + 1), kWhite) << "a square photo leaves the cell's top band";
    }
    // The columns are 205 to 215 printer pixels apart, so preview column 105 falls in the middle
    // of the gap, and row 100 crosses the first row of cells.
    EXPECT_EQ(target.At(105, 100), kWhite) << "the gap between the columns";
}

// A sheet takes its photos from index page * 4 onwards. Page 0 shows the four green ones, page 1
// starts with index 4, the blue one, and its other three cells stay empty.
TEST_F(PrintObjectTest, GangPreviewDrawsThePhotosOfTheCurrentSheet)
{
    CPrintObject print;
    SetA4(print);
    for (int i = 0; i < 4; ++i)
        print.AddPhoto(Photo("g" + std::to_string(i) + ".png", 100, 100, kGreen));
    print.AddPhoto(Photo("last.png", 100, 100, kBlue));
    print.GetSettings().layout = 1;
    print.SetGang(TRUE);
    print.RecountPages();
    ASSERT_EQ(print.GetPageCount(), 2);
    const std::vector<RECT> cells = print.LayoutCells();
    ASSERT_EQ(cells.size(), 4u);
    // Cells are in printer pixels and the preview has half that scale, so the sum of two edges is
    // divided by 4, not 2.
    auto centre = [](const RECT& cell) { return POINT { (cell.left + cell.right) / 4, (cell.top + cell.bottom) / 4 }; };
    for (int page : { 0, 1 }) {
        SCOPED_TRACE(page);
        print.SelectPage(page);
        DibTarget target(210, 297);
        ASSERT_TRUE(print.Render(target.dc(), { 0, 0, 210, 297 }, FALSE));
        for (size_t k = 0; k < cells.size(); ++k) {
            SCOPED_TRACE(k);
            const POINT c = centre(cells[k]);
            if (page == 0)
                EXPECT_TRUE(Near(target.At(c.x, c.y), kGreen));
            else if (k == 0)
                EXPECT_TRUE(Near(target.At(c.x, c.y), kBlue)) << "the fifth photo opens the second sheet";
            else
                EXPECT_EQ(target.At(c.x, c.y), kWhite) << "no photo left for this cell";
        }
    }
}

// A layout with no cells for the paper counts as 0 pages. Render then returns FALSE but still
// writes two lines of text in the lower half of the sheet, which is how the user learns why
// nothing is shown.
TEST_F(PrintObjectTest, LayoutThatDoesNotFitShowsTheNotice)
{
    CPrintObject print;
    SetA4(print);
    print.AddPhoto(Photo("a.png", 20, 20, kRed));
    print.RecountPages();
    // The page is chosen while the default layout still has one; only then does the layout change
    // to one that has none.
    print.SelectPage(0);
    print.GetSettings().layout = 7;
    print.RecountPages();
    EXPECT_EQ(print.GetPageCount(), 0);
    DibTarget target(210, 297);
    EXPECT_FALSE(print.Render(target.dc(), { 0, 0, 210, 297 }, FALSE));
    // The text is found by its darkness in rows 148 to 184, not by its shape, so the font and the
    // wording may change without breaking the test.
    int dark = 0, grey = 0;
    for (int y = 148; y < 185; ++y)
        for (int x = 0; x < 210; ++x) {
            COLORREF c = target.At(x, y);
            if (GetRValue(c) < 100)
                ++dark;
            else if (GetRValue(c) < 230)
                ++grey;
        }
    EXPECT_GT(dark, 20) << "the first line in black";
    EXPECT_GT(grey, 20) << "the second line in grey";
    // A blank row higher up shows that no photo was drawn along with the notice.
    for (int x = 0; x < 210; ++x)
        EXPECT_EQ(target.At(x, 100), kWhite);
}

// The angle belongs to the photo on the current page. Render turns it to suit the area it draws
// in, switching the setting off puts the angle back to 0, and moving to another page starts from 0
// again.
TEST_F(PrintObjectTest, RotateToPaperTurnsAWidePhotoAndTurningOffRestoresIt)
{
    CPrintObject print;
    SetA4(print);
    print.SetOrientation(1);
    print.AddPhoto(Photo("wide.png", 200, 100, kRed, kBlue));
    print.AddPhoto(Photo("next.png", 200, 100, kGreen));
    print.RecountPages();
    print.SelectPage(0);
    print.SetRotateToPaper(TRUE);
    DibTarget target(210, 297);
    ASSERT_TRUE(print.Render(target.dc(), { 0, 0, 210, 297 }, FALSE));
    // The angle is read after Render, since the first turn needs an area to compare the photo
    // with.
    EXPECT_EQ(print.GetRotation(), 270);
    // Turned upright the photo fills the width: 100 by 200 scaled to 200 by 400 printer px.
    EXPECT_FALSE(Near(target.At(105, 60), target.At(105, 250))) << "its halves are now above each other";
    // Two points on one row now have the same colour, so the line between the halves runs across
    // the sheet.
    EXPECT_TRUE(Near(target.At(60, 60), target.At(150, 60)));

    print.SetRotateToPaper(FALSE);
    EXPECT_EQ(print.GetRotation(), 0);
    DibTarget again(210, 297);
    ASSERT_TRUE(print.Render(again.dc(), { 0, 0, 210, 297 }, FALSE));
    // Unturned, the photo spans columns 5 to 205 at mid-height, so columns 50 and 160 lie on
    // either side of the line between red and blue.
    EXPECT_TRUE(Near(again.At(50, 148), kRed));
    EXPECT_TRUE(Near(again.At(160, 148), kBlue));

    // By now an area is known from the earlier renders, so the angle changes without another
    // Render.
    print.SetRotateToPaper(TRUE);
    EXPECT_EQ(print.GetRotation(), 270) << "turned at once against the last area";
    print.NextPage();
    EXPECT_EQ(print.GetRotation(), 0) << "a new photo starts unturned";
}

// Rotation turns the photo to the shape of the area, never when it already has that shape.
TEST_F(PrintObjectTest, RotateToPaperFollowsThePaperAndThePhotoShape)
{
    // The sign of the angle tells the two turns apart: a wide photo on upright paper gets 270, a
    // tall one on landscape paper -270. A square photo has no better direction and stays at 0.
    struct Case {
        const char* name;
        int orientation;
        int photoW, photoH;
        int rotation;
    } cases[] = {
        { "wide photo, portrait paper", 1, 200, 100, 270 },
        { "tall photo, landscape paper", 2, 100, 200, -270 },
        { "tall photo, portrait paper", 1, 100, 200, 0 },
        { "wide photo, landscape paper", 2, 200, 100, 0 },
        { "square photo, portrait paper", 1, 100, 100, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool landscape = c.orientation == 2;
        CPrintObject print;
        PrintSettings& s = print.GetSettings();
        // Setting the orientation does not swap the metrics here, so the test gives the width and
        // height already turned.
        s.paperWidthMm = landscape ? 297 : 210;
        s.paperHeightMm = landscape ? 210 : 297;
        s.paperWidthPx = s.paperWidthMm * 2;
        s.paperHeightPx = s.paperHeightMm * 2;
        print.SetOrientation(c.orientation);
        print.AddPhoto(Photo(std::string("r") + std::to_string(c.photoW) + "x" + std::to_string(c.photoH) + ".png",
            c.photoW, c.photoH, kRed, kBlue));
        print.RecountPages();
        print.SelectPage(0);
        print.SetRotateToPaper(TRUE);
        // One preview pixel a millimetre, half the printer's scale in either orientation.
        const RECT sheet { 0, 0, s.paperWidthMm, s.paperHeightMm };
        DibTarget target(sheet.right, sheet.bottom);
        ASSERT_TRUE(print.Render(target.dc(), sheet, FALSE));
        EXPECT_EQ(print.GetRotation(), c.rotation);
        if (c.rotation != 0) {
            // Turned, its left and right halves lie one above the other.
            const int cx = sheet.right / 2;
            const int cy = sheet.bottom / 2;
            // The four samples lie 20 pixels or less from the centre, well inside the photo. A
            // white pixel is ruled out first, or two samples of bare paper would pass as equal.
            const COLORREF left = target.At(cx - 20, cy - 20);
            EXPECT_NE(left, kWhite);
            EXPECT_TRUE(Near(left, target.At(cx + 20, cy - 20)));
            EXPECT_FALSE(Near(target.At(cx, cy - 20), target.At(cx, cy + 20)));
        }
        print.SetRotateToPaper(FALSE);
        EXPECT_EQ(print.GetRotation(), 0);
    }
}

// A gang sheet turns each photo to suit its own cell, here 177 by 203, so a wide photo is stood
// upright. A layout page repeats the photo as it is, even with the setting on.
TEST_F(PrintObjectTest, RotateToPaperTurnsEachPhotoOfAGangSheetButNoLayoutPage)
{
    struct Case {
        const char* name;
        BOOL gang;
        bool turned;
    } cases[] = {
        { "gang sheet", TRUE, true },
        { "layout page", FALSE, false },
    };
    const std::u16string wide = Photo("halves.png", 200, 100, kRed, kBlue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPrintObject print;
        SetA4(print);
        print.AddPhoto(wide);
        print.AddPhoto(wide);
        print.GetSettings().layout = 1;
        print.SetRotateToPaper(TRUE);
        print.SetGang(c.gang);
        print.RecountPages();
        print.SelectPage(0);
        DibTarget target(210, 297);
        ASSERT_TRUE(print.Render(target.dc(), { 0, 0, 210, 297 }, FALSE));
        // Turning inside a gang cell is not recorded in GetRotation, so only the pixels can show
        // it.
        EXPECT_EQ(print.GetRotation(), 0) << "the page's own photo is never turned here";
        // The first cell, at half the printer's scale.
        const RECT cell = print.LayoutCells()[0];
        const RECT r { cell.left / 2, cell.top / 2, cell.right / 2, cell.bottom / 2 };
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        // The first cell is 88 by 102 preview pixels, which makes dx 22 and dy 12. The photo is
        // about 88 by 44 when flat and 50 by 101 when upright, so these offsets stay inside it
        // both ways.
        const int dx = (r.right - r.left) / 4;
        const int dy = (r.bottom - r.top) / 8;
        // Points inside either half of the photo, turned or not, away from the line between them.
        const bool sideBySide = !Near(target.At(cx - dx, cy - dy), target.At(cx + dx, cy - dy));
        const bool stacked = !Near(target.At(cx - dx, cy - dy), target.At(cx - dx, cy + dy));
        EXPECT_EQ(stacked, c.turned);
        EXPECT_EQ(sideBySide, !c.turned);
    }
}

// Two separate reasons for Render to return FALSE: a photo that cannot be loaded, and settings
// without paper metrics, from which no scale can be worked out. The same bitmap serves both and
// must still be white at the end.
TEST_F(PrintObjectTest, MissingPhotoAndMissingMetricsDrawNothing)
{
    CPrintObject print;
    SetA4(print);
    print.AddPhoto(u"/없는/사진.jpg");
    print.RecountPages();
    print.SelectPage(0);
    EXPECT_FALSE(print.HasPhoto());
    DibTarget target(210, 297);
    EXPECT_FALSE(print.Render(target.dc(), { 0, 0, 210, 297 }, FALSE));

    CPrintObject zero;
    zero.AddPhoto(Photo("a.png", 20, 20, kRed));
    zero.RecountPages();
    zero.SelectPage(0);
    EXPECT_FALSE(zero.Render(target.dc(), { 0, 0, 210, 297 }, FALSE)) << "no size, no scale";
    EXPECT_EQ(target.At(105, 148), kWhite);
}

// Prints through the file destination, so that the result is a PDF whose pages can be rendered and
// sampled like the previews.
class PrintToFileTest : public PrintObjectTest {
protected:
    // A file printer at 50 dpi writing `out`.
    HDC PrinterDC(CPrintObject& print)
    {
        DEVMODEW mode;
        mode.dmPrintQuality = 50;
        HDC dc = print::CreatePrinterDC(print::kFileDestination, &mode);
        auto m = print::GetPrinterMetrics(dc);
        PrintSettings& s = print.GetSettings();
        // The metrics come from the DC itself, so this has to run before pages are counted or
        // cells laid out. The caller owns the DC and passes it to DeletePrinterDC.
        s.paperWidthPx = m.horzRes;
        s.paperHeightPx = m.vertRes;
        s.paperWidthMm = m.horzSize;
        s.paperHeightMm = m.vertSize;
        return dc;
    }
};

// Prints five photos in cells of four and looks for them cell by cell. The first sheet must hold
// the first four colours in cell order, and the second only the fifth.
TEST_F(PrintToFileTest, GangPrintingPutsFivePhotosOnTwoSheets)
{
    CPrintObject print;
    const COLORREF colours[] = { kRed, kGreen, kBlue, kRed, kGreen };
    for (int i = 0; i < 5; ++i)
        print.AddPhoto(Photo("p" + std::to_string(i) + ".png", 30, 40, colours[i]));
    HDC dc = PrinterDC(print);
    ASSERT_NE(dc, nullptr);
    print.GetSettings().layout = 1;
    // SetGang recounts the pages by itself, so it follows the metrics and the layout it depends
    // on.
    print.SetGang(TRUE);
    EXPECT_EQ(print.GetPageCount(), 2);
    ASSERT_TRUE(print.Render(dc, {}, TRUE));
    print::DeletePrinterDC(dc);

    // The file is looked at only after the printer DC has been deleted.
    fs::path pdf = fs::path(win32::ToUtf8(print::LastFileOutput()));
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(pdf.filename().string(), "인쇄.pdf") << "a gang run is named after the print title";
    EXPECT_EQ(PdfPageCount(pdf), 2);
    auto cells = print.LayoutCells();
    ASSERT_EQ(cells.size(), 4u);
    auto centre = [](const RECT& r) { return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; };
    // Rendering at 50 dpi, the printer's own resolution, makes PDF pixels match the printer pixels
    // of LayoutCells, so no scaling is needed.
    PdfPage first = RenderPdfPage(pdf, 1, 50);
    for (int k = 0; k < 4; ++k) {
        POINT p = centre(cells[size_t(k)]);
        EXPECT_TRUE(Near(first.At(p.x, p.y), colours[k])) << "cell " << k;
    }
    PdfPage second = RenderPdfPage(pdf, 2, 50);
    EXPECT_TRUE(Near(second.At(centre(cells[0]).x, centre(cells[0]).y), colours[4]));
    EXPECT_TRUE(Near(second.At(centre(cells[1]).x, centre(cells[1]).y), kWhite, 2)) << "the last sheet has one photo";
}

TEST_F(PrintToFileTest, FitPrintingFillsThePrintableWidthAndNamesTheDocumentAfterThePhoto)
{
    CPrintObject print;
    print.AddPhoto(Photo("풍경.png", 200, 100, kBlue));
    HDC dc = PrinterDC(print);
    print.RecountPages();
    print.SelectPage(0);
    ASSERT_TRUE(print.Render(dc, {}, TRUE));
    print::DeletePrinterDC(dc);
    fs::path pdf = fs::path(win32::ToUtf8(print::LastFileOutput()));
    EXPECT_EQ(pdf.filename().string(), "풍경.pdf");
    EXPECT_EQ(PdfPageCount(pdf), 1);
    PdfPage page = RenderPdfPage(pdf, 1, 50);
    const RECT p = print.PrintableArea();
    // The photo is twice as wide as high and fills the printable width, so its height is half that
    // width and the rest is shared above and below.
    const int height = (p.right - p.left) / 2;
    const int top = p.top + (p.bottom - p.top - height) / 2;
    EXPECT_TRUE(Near(page.At(p.left + 3, top + 3), kBlue));
    EXPECT_TRUE(Near(page.At(p.right - 3, top + height - 3), kBlue));
    EXPECT_TRUE(Near(page.At(p.left - 3, top + 3), kWhite, 2));
    EXPECT_TRUE(Near(page.At(p.left + 10, top - 3), kWhite, 2));
}

// Actual size prints each photo pixel as the scale of the last actual-size preview says: one
// printer pixel each before any preview.
TEST_F(PrintToFileTest, ActualSizePrintingUsesTheScaleOfTheLastPreview)
{
    // Clears the static scale, so that the first print below runs as if no preview had been made.
    CPrintObject::ResetActualSizeScale();
    const std::u16string photo = Photo("작은.png", 40, 20, kBlue);
    CPrintObject print;
    print.AddPhoto(photo);
    print.GetSettings().layout = 0;
    print.GetSettings().position = 0;
    // Prints the page and returns the photo's width in printer pixels by walking right along one
    // row until the blue ends. The limit of 400 keeps the walk on a sheet 413 pixels wide.
    auto printedWidth = [&] {
        HDC dc = PrinterDC(print);
        print.RecountPages();
        print.SelectPage(0);
        EXPECT_TRUE(print.Render(dc, {}, TRUE));
        print::DeletePrinterDC(dc);
        PdfPage page = RenderPdfPage(fs::path(win32::ToUtf8(print::LastFileOutput())), 1, 50);
        // The photo starts at the margins: 5 mm at 413 / 210 pixels a millimetre is 9 pixels.
        const int row = 9 + 5;
        EXPECT_TRUE(Near(page.At(9 + 2, row), kBlue));
        EXPECT_TRUE(Near(page.At(9 - 3, row), kWhite, 2));
        int x = 9;
        while (x < 400 && Near(page.At(x, row), kBlue, 60))
            ++x;
        return x - 9;
    };
    EXPECT_NEAR(printedWidth(), 40, 1);

    DibTarget preview(210, 297);
    // The settings still hold the file printer's metrics from the first call of printedWidth, so
    // this preview stores the scale for that printer.
    ASSERT_TRUE(print.Render(preview.dc(), { 0, 0, 210, 297 }, FALSE));
    const double scale = CPrintObject::ActualSizeScale();
    // With a scale near 1 both prints would be about 40 pixels wide, and the second check could
    // not tell whether the preview's scale was used.
    ASSERT_GT(std::abs(scale - 1.0), 0.2) << "the test needs a screen unlike the printer";
    EXPECT_NEAR(printedWidth(), int(40 * scale), 1);
}

// Render reports failure for the whole run if one photo cannot be read, even when another photo on
// the same gang sheet can.
TEST_F(PrintToFileTest, APhotoThatCannotBeReadPrintsNothingAndSaysSo)
{
    CPrintObject print;
    print.AddPhoto(u"/없는/사진.jpg");
    HDC dc = PrinterDC(print);
    print.RecountPages();
    print.SelectPage(0);
    EXPECT_FALSE(print.Render(dc, {}, TRUE));
    print::DeletePrinterDC(dc);

    CPrintObject gang;
    gang.AddPhoto(Photo("ok.png", 20, 20, kRed));
    gang.AddPhoto(u"/없는/사진.jpg");
    dc = PrinterDC(gang);
    gang.GetSettings().layout = 1;
    gang.SetGang(TRUE);
    gang.SelectPage(0);
    gang.RecountPages();
    EXPECT_FALSE(gang.Render(dc, {}, TRUE)) << "a gang sheet that lost a photo is reported";
    print::DeletePrinterDC(dc);
}

} // namespace

namespace {

// A photo's place in a print cell: as large as fits, its shape kept, the spare split evenly
// (an odd pixel to the right or the bottom).
TEST(PrintLayoutArithmetic, APhotoIsCentredInItsCell)
{
    // The expected sizes are rounded to the nearest pixel: 50.75 becomes 51, so the tall photo
    // runs from 63 to 114, and 88.5 becomes 89, from 57 to 146. A photo with a zero side has no
    // shape to keep and gets the whole cell.
    struct Case {
        RECT cell;
        int width, height;
        RECT placed;
    };
    const Case cases[] = {
        { { 0, 0, 177, 203 }, 100, 400, { 63, 0, 114, 203 } },
        { { 0, 0, 177, 203 }, 200, 100, { 0, 57, 177, 146 } },
        { { 10, 20, 110, 70 }, 50, 50, { 35, 20, 85, 70 } },
        { { 0, 0, 100, 50 }, 200, 100, { 0, 0, 100, 50 } }, // the photo's own shape
        { { 0, 0, 100, 100 }, 0, 10, { 0, 0, 100, 100 } }, // no size: the whole cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const RECT placed = CPrintObject::FitInCell(c.cell, c.width, c.height);
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
    }
}

} // namespace
