#pragma once

// The photos of a print run, their division into pages and the drawing of one page, into the
// printer's DC or into the preview. Every rectangle is worked out in printer pixels and, for the
// preview, scaled into the preview rectangle, so the preview shows the printed placement.

#include "suite/print/PrintSettings.h"

#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace content { class CZPLeadBitmap; }

namespace suite {

class CPrintObject {
public:
    CPrintObject();
    virtual ~CPrintObject();

    void AddPhoto(const std::u16string& path);
    const std::vector<std::u16string>& GetPhotos() const { return m_photos; }
    PrintSettings& GetSettings() { return m_settings; }

    // 1 portrait, 2 landscape.
    void SetOrientation(int orientation) { m_paperOrientation = orientation; }
    int GetOrientation() const { return m_paperOrientation; }
    void SetRotateToPaper(BOOL on);
    BOOL IsRotateToPaper() const { return m_rotateToPaper; }
    void SetGang(BOOL on);
    BOOL IsGang() const { return m_gang; }
    void RecountPages();

    void SelectPage(int page);
    void NextPage();
    void PrevPage();
    BOOL HasNext() const { return m_hasNext; }
    BOOL HasPrevious() const { return m_hasPrevious; }
    int GetPageCount() const { return m_pageCount; }
    int GetPageNumber() const { return m_currentPage + 1; }
    BOOL HasPhoto() const { return m_hasPhoto; }
    // Degrees the loaded photo has been turned by rotate-to-paper.
    int GetRotation() const { return m_rotation; }

    // Draws the current page. Preview: into `area` of `dc`. Printing: `area` is not used and
    // the document is started and ended here (every page of a gang run in one document).
    // FALSE when nothing was drawn or the printer refused the document.
    BOOL Render(HDC dc, const RECT& area, BOOL printing);

    // The layout arithmetic, public for the dialog and the tests.
    int CountPerPage(int layout, int* perRow) const;
    int CountPages() const;
    RECT PrintableArea() const;
    static void PlaceOffset(int position, const RECT& area, RECT& rect);
    RECT MapToPreview(const RECT& rect, const RECT& preview) const;
    // The cells of a layout page in printer pixels, placed by the position.
    std::vector<RECT> LayoutCells() const;
    // The largest rectangle of the photo's shape centred in a cell.
    static RECT FitInCell(const RECT& cell, int photoWidth, int photoHeight);

    // The size actual-size printing scales a photo by (printer px/mm over screen px/mm), set by
    // the last preview in actual-size mode.
    static double ActualSizeScale();
    static void ResetActualSizeScale();

private:
    BOOL LoadCurrentPhoto();
    std::shared_ptr<content::CZPLeadBitmap> LoadPhoto(const std::u16string& path) const;
    void ApplyRotateToPaper(content::CZPLeadBitmap& bitmap, const RECT& area);
    void RotateBy270(content::CZPLeadBitmap& bitmap);
    void UndoRotation();
    BOOL RenderSingle(HDC dc, const RECT& area, BOOL printing);
    BOOL RenderLayout(HDC dc, const RECT& area, BOOL printing);
    BOOL RenderGang(HDC dc, const RECT& area, BOOL printing);
    BOOL DrawGangPage(HDC dc, const RECT& area, BOOL printing, int first, int last);
    void DrawImpossibleText(HDC dc, const RECT& area) const;
    std::u16string DocumentName() const;

    std::shared_ptr<content::CZPLeadBitmap> m_bitmap;
    PrintSettings m_settings;
    BOOL m_gang { FALSE };
    BOOL m_hasPhoto { FALSE };
    BOOL m_rotateToPaper { FALSE };
    int m_paperOrientation { 1 };
    int m_rotation { 0 };
    std::vector<std::u16string> m_photos;
    RECT m_lastArea {};
    BOOL m_hasNext { TRUE };
    BOOL m_hasPrevious { TRUE };
    int m_pageCount { 1 };
    int m_currentPage { 0 };
};

} // namespace suite
