/*
 * Turns a list of photo paths into pages and draws them either into an on-screen preview or to a
 * printer, through one entry point, Render. Layout is worked out in paper pixels from the margins,
 * paper metrics and chosen layout, and a preview only scales the finished rectangles down at the
 * end, so both outputs share the same arithmetic. Pages come in two kinds: a page built from the
 * one loaded photo, and a gang sheet that reads a different photo for each cell. Page moves load
 * the photo that the first kind draws, so a page must be selected before Render can show it.
 */
#include "suite/print/CPrintObject.h"

#include "suite/texts/DialogTexts.h"

#include "content/bitmap/CZPLeadBitmap.h"
#include "content/processing/CLTImageProcessor.h"
#include "ltkrn.h"
#include "wingdi.h"
#include "winspool.h"
#include "winuser.h"

#include <algorithm>

namespace suite {

using namespace content;

namespace {

constexpr int kDrawQuality = 1024;
constexpr COLORREF kRotateFill = 0xFFFFFF;
constexpr COLORREF kSecondLineColour = RGB(174, 174, 174);
constexpr int kSecondLineGap = 5;

// Paper pixels per photo pixel in the actual-size layout. A preview sets it and a later print
// reads it, so the value outlives any one object and is shared by all of them.
double g_actualSizeScale = 1.0;

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

} // namespace

CPrintObject::CPrintObject() = default;
CPrintObject::~CPrintObject() = default;

double CPrintObject::ActualSizeScale()
{
    return g_actualSizeScale;
}
void CPrintObject::ResetActualSizeScale()
{
    g_actualSizeScale = 1.0;
}

// The page count is not touched here; RecountPages or SetGang brings it up to date after the list
// changes.
void CPrintObject::AddPhoto(const std::u16string& path)
{
    m_photos.push_back(path);
}

// ---- layout arithmetic --------------------------------------------------------------------------

int CPrintObject::CountPerPage(int layout, int* perRow) const
{
    if (perRow)
        *perRow = 0;
    if (layout < printlayout::kLayoutFirstSize || layout > printlayout::kLayoutLastSize || !m_settings.HasMetrics())
        return 0;
    const auto& size = printlayout::kPhotoSizes[layout];
    const double w = size.widthInches * printlayout::kCellMmPerInch;
    const double h = size.heightInches * printlayout::kCellMmPerInch;
    const int usableW = m_settings.paperWidthMm - m_settings.leftMargin - m_settings.rightMargin;
    const int usableH = m_settings.paperHeightMm - m_settings.topMargin - m_settings.bottomMargin;
    if (usableW <= 0 || usableH <= 0)
        return 0;
    // Cells with the gaps between them must fit; on very large sheets the gaps can cost more
    // than one cell, so keep taking cells away until they do.
    auto fit = [](int usable, double cell) {
        // The plain quotient ignores gaps and is only a starting guess. With 190 mm usable and 63
        // mm cells it gives 3, but three cells already take 189 mm, so two gaps of more than 0.5
        // mm each bring the answer down to 2.
        int n = int(usable / cell);
        while (n > 0 && usable < n * cell + (n - 1) * printlayout::kCellGapMm)
            --n;
        return n;
    };
    const int columns = fit(usableW, w);
    const int rows = fit(usableH, h);
    if (perRow)
        *perRow = columns;
    return columns * rows;
}

int CPrintObject::CountPages() const
{
    const int layout = m_settings.layout;
    const int photos = int(m_photos.size());
    if (layout == printlayout::kLayoutActualSize || layout == printlayout::kLayoutFit)
        return photos;
    const int perPage = CountPerPage(layout, nullptr);
    if (perPage <= 0)
        return 0;
    // Rounds up so that a partly filled last sheet counts: 7 photos at 3 per sheet give (7 + 2) /
    // 3 = 3. Without gang each photo has a page to itself, repeated in every cell.
    if (m_gang)
        return (photos + perPage - 1) / perPage;
    return photos;
}

RECT CPrintObject::PrintableArea() const
{
    const double pxPerMm = m_settings.PixelsPerMm();
    return { int(m_settings.leftMargin * pxPerMm), int(m_settings.topMargin * pxPerMm),
        m_settings.paperWidthPx - int(m_settings.rightMargin * pxPerMm),
        m_settings.paperHeightPx - int(m_settings.bottomMargin * pxPerMm) };
}

// Positions 0 to 8 run row by row over a 3 by 3 grid, so 5 is column 2, row 1: right edge, middle
// height. The shift assumes that rect starts at the area's top left corner. Any other position
// leaves rect where it is, and a rect larger than the area gets a negative shift when centred,
// overhanging both sides equally.
void CPrintObject::PlaceOffset(int position, const RECT& area, RECT& rect)
{
    const int column = position % 3;
    const int row = position / 3;
    int x = 0, y = 0;
    if (position >= 0 && position <= 8) {
        if (column == 1)
            x = (Width(area) - Width(rect)) / 2;
        else if (column == 2)
            x = Width(area) - Width(rect);
        if (row == 1)
            y = (Height(area) - Height(rect)) / 2;
        else if (row == 2)
            y = Height(area) - Height(rect);
    }
    OffsetRect(&rect, x, y);
}

// Both axes use the width ratio, which keeps proportions; the preview's height is not consulted,
// so the preview rectangle has to have the shape of the paper. With paper 2000 pixels wide and a
// preview of 500, x = 400 lands 100 pixels from the preview's left edge.
RECT CPrintObject::MapToPreview(const RECT& rect, const RECT& preview) const
{
    const int w = Width(preview);
    const int res = m_settings.paperWidthPx;
    RECT r { MulDiv(rect.left, w, res), MulDiv(rect.top, w, res), MulDiv(rect.right, w, res),
        MulDiv(rect.bottom, w, res) };
    OffsetRect(&r, preview.left, preview.top);
    return r;
}

std::vector<RECT> CPrintObject::LayoutCells() const
{
    int perRow = 0;
    const int perPage = CountPerPage(m_settings.layout, &perRow);
    std::vector<RECT> cells;
    // Past this point perPage is positive, which also means perRow is not zero and cells.back()
    // exists below.
    if (perPage <= 0)
        return cells;
    const double pxPerMm = m_settings.PixelsPerMm();
    const auto& size = printlayout::kPhotoSizes[m_settings.layout];
    const int cellW = int(pxPerMm * size.widthInches * printlayout::kCellMmPerInch);
    const int cellH = int(pxPerMm * size.heightInches * printlayout::kCellMmPerInch);
    const int gap = int(pxPerMm * printlayout::kCellGapMm);
    const RECT area = PrintableArea();
    for (int k = 0; k < perPage; ++k) {
        const int left = area.left + (k % perRow) * (cellW + gap);
        const int top = area.top + (k / perRow) * (cellH + gap);
        cells.push_back({ left, top, left + cellW, top + cellH });
    }
    // The count is columns times rows, so the last cell is the bottom right one and closes the
    // grid. The grid is placed as one block and each cell then takes the same shift, which keeps
    // the gaps intact.
    RECT grid { area.left, area.top, cells.back().right, cells.back().bottom };
    RECT placed = grid;
    PlaceOffset(m_settings.position, area, placed);
    for (RECT& cell : cells)
        OffsetRect(&cell, placed.left - grid.left, placed.top - grid.top);
    return cells;
}

// Keeps the photo's proportions and centres it, leaving bands on two sides. A 400 x 200 photo in a
// 300 x 200 cell would be 150 high at full width, so top and bottom each move in by 25. A photo
// without a valid size gets the whole cell.
RECT CPrintObject::FitInCell(const RECT& cell, int photoWidth, int photoHeight)
{
    RECT r = cell;
    if (photoWidth <= 0 || photoHeight <= 0)
        return r;
    const int cw = Width(cell);
    const int ch = Height(cell);
    // The products are taken in 64 bits because cell pixels times photo pixels can exceed an int
    // at printer resolutions.
    if (int64_t(cw) * photoHeight / photoWidth >= ch) {
        const int w = int(int64_t(ch) * photoWidth / photoHeight);
        r.left += (cw - w) / 2;
        r.right -= (cw - w) / 2;
    } else {
        const int h = int(int64_t(cw) * photoHeight / photoWidth);
        r.top += (ch - h) / 2;
        r.bottom -= (ch - h) / 2;
    }
    return r;
}

// ---- pages --------------------------------------------------------------------------------------

void CPrintObject::SetGang(BOOL on)
{
    m_gang = on ? TRUE : FALSE;
    const int count = CountPages();
    // At least one page is kept even when nothing fits or there are no photos, because std::clamp
    // needs its upper bound, m_pageCount - 1, not to fall below 0.
    m_pageCount = count <= 0 ? 1 : count;
    m_currentPage = std::clamp(m_currentPage, 0, m_pageCount - 1);
}

void CPrintObject::RecountPages()
{
    m_pageCount = CountPages();
}

// Compares against the stored m_pageCount, so recount first if photos or layout changed. Gang
// sheets load nothing here, since DrawGangPage reads their photos while drawing.
void CPrintObject::SelectPage(int page)
{
    m_currentPage = page;
    m_hasPrevious = page > 0;
    m_hasNext = page < m_pageCount - 1;
    if (!m_gang && page >= 0 && page < m_pageCount)
        LoadCurrentPhoto();
}

void CPrintObject::NextPage()
{
    m_hasPrevious = TRUE;
    ++m_currentPage;
    // Stops at the last page; the max keeps the index at 0 when the page count is 0.
    if (m_currentPage >= m_pageCount - 1)
        m_currentPage = std::max(m_pageCount - 1, 0);
    m_hasNext = m_currentPage < m_pageCount - 1;
    if (!m_gang)
        LoadCurrentPhoto();
}

void CPrintObject::PrevPage()
{
    --m_currentPage;
    if (m_currentPage < 1)
        m_currentPage = 0;
    m_hasPrevious = m_currentPage > 0;
    m_hasNext = m_currentPage < m_pageCount - 1;
    if (!m_gang)
        LoadCurrentPhoto();
}

std::shared_ptr<CZPLeadBitmap> CPrintObject::LoadPhoto(const std::u16string& path) const
{
    auto bitmap = std::make_shared<CZPLeadBitmap>();
    if (!bitmap->LoadFile(path.c_str(), 1))
        return nullptr;
    return bitmap;
}

// Uses the page number as an index into the photo list, which holds only while each photo has its
// own page, so callers skip it for gang. The old bitmap is let go before the new one is read, and
// a failed read leaves the object without a photo.
BOOL CPrintObject::LoadCurrentPhoto()
{
    m_bitmap.reset();
    // A new photo starts unturned, and so does what undoing would turn back.
    m_rotation = 0;
    if (m_currentPage >= 0 && m_currentPage < int(m_photos.size()))
        m_bitmap = LoadPhoto(m_photos[size_t(m_currentPage)]);
    m_hasPhoto = m_bitmap ? TRUE : FALSE;
    return m_hasPhoto;
}

// ---- rotate to paper ----------------------------------------------------------------------------

void CPrintObject::SetRotateToPaper(BOOL on)
{
    m_rotateToPaper = on ? TRUE : FALSE;
    if (!m_rotateToPaper)
        UndoRotation();
    else if (m_bitmap && !IsRectEmpty(&m_lastArea))
        ApplyRotateToPaper(*m_bitmap, m_lastArea);
}

// Turns the photo when its long side runs across the area's long side: a 400 x 300 photo for a 600
// x 800 area becomes 300 x 400. Once turned it no longer meets the test, so calling this on every
// redraw does not keep spinning it. Square photos stay as they are.
void CPrintObject::ApplyRotateToPaper(CZPLeadBitmap& bitmap, const RECT& area)
{
    const int w = bitmap.GetWidth();
    const int h = bitmap.GetHeight();
    const bool tall = Height(area) > Width(area);
    if ((tall && h < w) || (!tall && h > w))
        RotateBy270(bitmap);
}

void CPrintObject::RotateBy270(CZPLeadBitmap& bitmap)
{
    const bool landscape = m_paperOrientation == 2;
    const int degrees = landscape ? 270 : -270;
    CLTImageProcessor* processor = bitmap.GetProcessor();
    if (!processor || !processor->Rotate(degrees, ROTATE_RESIZE, kRotateFill))
        return;
    // Only the page's own photo is remembered; a gang page's photos are freed after drawing.
    if (&bitmap == m_bitmap.get())
        m_rotation -= degrees;
}

void CPrintObject::UndoRotation()
{
    if (m_rotation == 0 || !m_bitmap)
        return;
    if (CLTImageProcessor* processor = m_bitmap->GetProcessor())
        processor->Rotate(m_rotation, ROTATE_RESIZE, kRotateFill);
    m_rotation = 0;
}

// ---- drawing ------------------------------------------------------------------------------------

std::u16string CPrintObject::DocumentName() const
{
    return m_bitmap ? m_bitmap->GetFilePath() : std::u16string();
}

// Actual size and fit are tested ahead of gang, so they draw one photo per page even with gang on,
// in agreement with CountPages.
BOOL CPrintObject::Render(HDC dc, const RECT& area, BOOL printing)
{
    if (!m_settings.HasMetrics())
        return FALSE;
    BOOL drawn = FALSE;
    const int layout = m_settings.layout;
    const bool single = layout == printlayout::kLayoutActualSize || layout == printlayout::kLayoutFit;
    // A gang sheet reads its own photos; the other pages need the page's photo.
    if (!single && m_gang)
        drawn = RenderGang(dc, area, printing);
    else if (!m_hasPhoto || !m_bitmap)
        drawn = FALSE;
    else if (single)
        drawn = RenderSingle(dc, area, printing);
    else
        drawn = RenderLayout(dc, area, printing);
    // Printing clears the area so that SetRotateToPaper does not turn a photo to suit a preview
    // that is out of date.
    m_lastArea = printing ? RECT {} : area;
    return drawn;
}

namespace {

// On success both the job and its first page are open, and the caller must end with
// FinishDocument. On failure nothing stays open.
BOOL BeginDocument(HDC dc, const std::u16string& name)
{
    DOCINFOW info;
    info.cbSize = 20;
    info.lpszDocName = name.c_str();
    if (StartDocW(dc, &info) <= 0)
        return FALSE;
    if (StartPage(dc) <= 0) {
        AbortDoc(dc);
        return FALSE;
    }
    return TRUE;
}

// A failed drawing aborts the whole job instead of sending an incomplete page to the printer.
BOOL FinishDocument(HDC dc, BOOL drawn)
{
    if (!drawn) {
        AbortDoc(dc);
        return FALSE;
    }
    if (EndPage(dc) <= 0) {
        AbortDoc(dc);
        return FALSE;
    }
    return EndDoc(dc) > 0;
}

} // namespace

BOOL CPrintObject::RenderSingle(HDC dc, const RECT& area, BOOL printing)
{
    const RECT printable = PrintableArea();
    const RECT a = printing ? printable : area;
    if (m_rotateToPaper)
        ApplyRotateToPaper(*m_bitmap, a);
    const int w = m_bitmap->GetWidth();
    const int h = m_bitmap->GetHeight();
    // Checked before the job is opened: between BeginDocument and FinishDocument there must be no
    // early return, or the job would be left open.
    if (w <= 0 || h <= 0)
        return FALSE;
    if (printing && !BeginDocument(dc, DocumentName()))
        return FALSE;

    const double pxPerMm = m_settings.PixelsPerMm();
    RECT d;
    if (m_settings.layout == printlayout::kLayoutActualSize) {
        if (!printing) {
            const int screenSize = GetDeviceCaps(dc, HORZSIZE);
            const int screenRes = GetDeviceCaps(dc, HORZRES);
            // Makes the paper show the photo as large as the screen does. At 24 paper pixels per
            // mm and a screen of 1920 pixels over 480 mm, which is 4 per mm, the scale is 6: an
            // 800 pixel photo spans 200 mm on screen and 4800 pixels, again 200 mm, on paper.
            if (screenSize > 0 && screenRes > 0)
                g_actualSizeScale = pxPerMm / (double(screenRes) / screenSize);
        }
        d = { 0, 0, int(w * g_actualSizeScale), int(h * g_actualSizeScale) };
        OffsetRect(&d, int(m_settings.leftMargin * pxPerMm), int(m_settings.topMargin * pxPerMm));
    } else if (MulDiv(Width(printable), h, w) < Height(printable)) {
        d = { printable.left, printable.top, printable.right, printable.top + MulDiv(Width(printable), h, w) };
    } else {
        d = { printable.left, printable.top, printable.left + MulDiv(Height(printable), w, h), printable.bottom };
    }
    PlaceOffset(m_settings.position, printable, d);
    // Must come after placing, because PlaceOffset works against the printable area in paper
    // pixels.
    if (!printing)
        d = MapToPreview(d, area);
    const BOOL drawn = m_bitmap->Draw(dc, nullptr, nullptr, &d, nullptr, kDrawQuality);
    return printing ? FinishDocument(dc, drawn) : drawn;
}

BOOL CPrintObject::RenderLayout(HDC dc, const RECT& area, BOOL printing)
{
    const std::vector<RECT> cells = LayoutCells();
    if (cells.empty()) {
        if (!printing)
            DrawImpossibleText(dc, area);
        return FALSE;
    }
    if (printing && !BeginDocument(dc, DocumentName()))
        return FALSE;
    const int w = m_bitmap->GetWidth();
    const int h = m_bitmap->GetHeight();
    const RECT whole { 0, 0, w, h };
    BOOL drawn = TRUE;
    for (RECT cell : cells) {
        if (!printing)
            cell = MapToPreview(cell, area);
        const RECT d = FitInCell(cell, w, h);
        // Draw stands left of && so that it still runs after an earlier cell has failed; one
        // failure is enough to make the result FALSE.
        drawn = m_bitmap->Draw(dc, &whole, nullptr, &d, nullptr, kDrawQuality) && drawn;
    }
    return printing ? FinishDocument(dc, drawn) : drawn;
}

BOOL CPrintObject::RenderGang(HDC dc, const RECT& area, BOOL printing)
{
    const int perPage = CountPerPage(m_settings.layout, nullptr);
    if (perPage <= 0) {
        if (!printing)
            DrawImpossibleText(dc, area);
        return FALSE;
    }
    const int photos = int(m_photos.size());
    // Counted afresh because photos, margins or layout may have changed since the last page move,
    // and the current page is pulled back into range with it.
    m_pageCount = std::max(1, (photos + perPage - 1) / perPage);
    m_currentPage = std::clamp(m_currentPage, 0, m_pageCount - 1);
    if (!printing) {
        const int first = perPage * m_currentPage;
        // The last index may run past the photo list on the final sheet; DrawGangPage stops at the
        // end of the list.
        return DrawGangPage(dc, area, FALSE, first, first + perPage - 1);
    }
    DOCINFOW info;
    info.cbSize = 20;
    const std::u16string title = dialogtexts::Text(u"PRINT_TITLE", u"인쇄");
    info.lpszDocName = title.c_str();
    if (StartDocW(dc, &info) <= 0)
        return FALSE;
    BOOL all = TRUE;
    // Printing covers every sheet, whichever one the preview shows. With 6 photos at 4 per sheet,
    // p = 2 draws indices 4 to min(7, 5) = 5. A sheet that reports failure does not stop the ones
    // after it, but the final result is FALSE.
    for (int p = 1; p <= m_pageCount; ++p) {
        if (StartPage(dc) <= 0) {
            AbortDoc(dc);
            return FALSE;
        }
        const int last = std::min(p * perPage - 1, photos - 1);
        all = DrawGangPage(dc, PrintableArea(), TRUE, (p - 1) * perPage, last) && all;
        if (EndPage(dc) <= 0) {
            AbortDoc(dc);
            return FALSE;
        }
    }
    return EndDoc(dc) > 0 && all;
}

BOOL CPrintObject::DrawGangPage(HDC dc, const RECT& area, BOOL printing, int first, int last)
{
    const std::vector<RECT> cells = LayoutCells();
    const int photos = int(m_photos.size());
    for (size_t k = 0; k < cells.size(); ++k) {
        const int index = first + int(k);
        if (index > last || index >= photos)
            break;
        // Each photo lives for one pass of the loop, so a sheet holds one full-size bitmap of its
        // own at a time.
        auto photo = LoadPhoto(m_photos[size_t(index)]);
        // The page ends at a photo that cannot be read; the caller is told.
        if (!photo)
            return FALSE;
        if (m_rotateToPaper)
            ApplyRotateToPaper(*photo, area);
        RECT cell = printing ? cells[k] : MapToPreview(cells[k], area);
        const int w = photo->GetWidth();
        const int h = photo->GetHeight();
        const RECT whole { 0, 0, w, h };
        const RECT d = FitInCell(cell, w, h);
        photo->Draw(dc, &whole, nullptr, &d, nullptr, kDrawQuality);
    }
    return TRUE;
}

void CPrintObject::DrawImpossibleText(HDC dc, const RECT& area) const
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    LOGFONTW lf {};
    // 80 / 720 is 8 points in tenths of a point per inch; at 96 dpi MulDiv rounds 10.67 to 11. The
    // minus sign asks GDI for character height rather than cell height.
    lf.lfHeight = -std::abs(MulDiv(dpi, 80, 720));
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    const std::u16string face = dialogtexts::Text(u"PRINT_FONT_DOTUM", u"돋움");
    // Copies at most LF_FACESIZE - 1 characters into the zeroed structure, so the face name keeps
    // its terminator.
    std::copy_n(face.c_str(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
    const int oldMode = SetBkMode(dc, TRANSPARENT);

    const std::u16string one
        = dialogtexts::Text(u"PRINT_IMPOSSIBLE_TEXT_ONE", u"이 크기의 사진은 용지에 들어가지 않습니다.");
    const std::u16string two
        = dialogtexts::Text(u"PRINT_IMPOSSIBLE_TEXT_TWO", u"여백을 줄이거나 더 작은 크기를 고르세요.");
    RECT measure {};
    // DT_CALCRECT only measures and draws nothing; the height found sizes the band, whose top sits
    // on the area's middle line.
    DrawTextW(dc, one.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    RECT band { area.left, area.top + Height(area) / 2, area.right, area.top + Height(area) / 2 + Height(measure) };
    DrawTextW(dc, one.c_str(), -1, &band, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    SetTextColor(dc, kSecondLineColour);
    measure = {};
    DrawTextW(dc, two.c_str(), -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    RECT band2 { area.left, band.bottom + kSecondLineGap, area.right, band.bottom + kSecondLineGap + Height(measure) };
    DrawTextW(dc, two.c_str(), -1, &band2, DT_SINGLELINE | DT_VCENTER | DT_CENTER);

    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    // The old font has to go back into the DC before the new one is deleted, since a GDI font
    // should not be deleted while selected.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

} // namespace suite
