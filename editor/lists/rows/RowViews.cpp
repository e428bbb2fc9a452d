/*
 * Paints the row cells of the drop-down lists. Each cell lays down the ground, then the overlay,
 * then pictures and text, and that order matters because later parts cover earlier ones. Pictures
 * come by index from one shared cache, and a missing one is simply not drawn. Painting reads the
 * cell's selection, hover and pointer state and also records the rectangles it used, so these are
 * only as fresh as the last paint.
 */
#include "lists/rows/RowViews.h"

#include "lists/framework/CThumbList.h"

#include "gdiplus.h"
#include "suitelists/CBaseNameView.h"
#include "suitelists/CThumbImageCache.h"
#include "wingdi.h"
#include "winuser.h"

using namespace suitelists;

namespace editorlists {

namespace {

constexpr int kFontPoints = 9;
constexpr UINT kTextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;

// Loads the cache before each lookup, so callers need no set-up of their own, but they must test
// the result for null.
Gdiplus::Image* ListImage(int index)
{
    CThumbImageCache& cache = CThumbImageCache::GetInstance();
    cache.Load();
    return cache.GetImage(index);
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

} // namespace

SIZE ListImageSize(int index, int frames)
{
    Gdiplus::Image* image = ListImage(index);
    if (!image || frames <= 0)
        return {};
    // Integer division: a strip 60 pixels wide with 4 frames gives 15 per frame, and a remainder
    // is dropped.
    return { static_cast<LONG>(image->GetWidth()) / frames, static_cast<LONG>(image->GetHeight()) };
}

SIZE DrawListImage(HDC dc, int index, POINT at, int frames, int frame)
{
    const SIZE size = ListImageSize(index, frames);
    Gdiplus::Image* image = ListImage(index);
    if (!image || size.cx <= 0)
        return {};
    Gdiplus::Graphics graphics(dc);
    // The source x selects the frame: with 15-pixel frames, frame 1 is read from x = 15. Source
    // and target sizes are equal, so nothing is stretched.
    graphics.DrawImage(image, Gdiplus::Rect(at.x, at.y, size.cx, size.cy), size.cx * frame, 0, size.cx, size.cy,
        Gdiplus::UnitPixel);
    return size;
}

void DrawRowOverlay(HDC dc, const RECT& rect)
{
    Gdiplus::Image* overlay = ListImage(CRowView::kOverlayImage);
    if (!overlay)
        return;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(overlay, static_cast<int>(rect.left), static_cast<int>(rect.top),
        static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top));
}

CRowView::CRowView()
{
    m_bold.Acquire(kFontPoints, FW_BOLD, 0);
    m_regular.Acquire(kFontPoints, FW_NORMAL, 0);
}

CRowView::~CRowView() = default;

void CRowView::DrawGround(HDC dc)
{
    FillSolid(dc, m_rect, kGround);
    // Set on each paint, so the area the pointer finds follows a cell that was moved or resized.
    m_picture = m_rect;
    // The line takes the cell's own last pixel row: a cell from 0 to 27 has it at y = 26, clear of
    // the next cell.
    FillSolid(dc, { m_rect.left, m_rect.bottom - 1, m_rect.right, m_rect.bottom }, kLine);
}

void CRowView::DrawOverlay(HDC dc)
{
    DrawRowOverlay(dc, m_rect);
}

void CRowView::DrawNameAndDetail(
    HDC dc, RECT rect, const std::u16string& name, const std::u16string& detail, COLORREF colour, bool bold)
{
    HFONT nameFont = bold ? m_bold.Get() : m_regular.Get();
    if (!nameFont)
        return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colour);
    const HGDIOBJ oldFont = SelectObject(dc, nameFont);
    DrawTextW(dc, name.c_str(), -1, &rect, kTextFormat);
    if (!detail.empty() && m_regular.Get()) {
        SIZE measured {};
        // Must run while the name's font is still selected, since bold and regular widths differ.
        // With the left edge at 11 and a name 50 wide, the detail starts at 65; a name that fills
        // the row leaves no room and the detail is skipped.
        GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &measured);
        RECT rest = rect;
        rest.left += measured.cx + kDetailGap;
        SelectObject(dc, m_regular.Get());
        if (rest.left < rest.right)
            DrawTextW(dc, detail.c_str(), -1, &rest, kTextFormat);
    }
    // The cell's font has to leave the device context before the cell can release it.
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void CFontView::Draw(HDC dc)
{
    DrawGround(dc);
    if (m_selected)
        DrawOverlay(dc);
    // Tested apart from selection: a row that is both gets the overlay twice, and hover alone
    // leaves the text black.
    if (m_hover)
        DrawOverlay(dc);
    const RECT text { m_rect.left + kTextInset, m_rect.top, m_rect.right - kTextInset, m_rect.bottom };
    DrawNameAndDetail(dc, text, m_face, u"", m_selected ? kSelectedText : kText);
}

void CHistoryView::Draw(HDC dc)
{
    DrawGround(dc);
    if (m_selected)
        DrawOverlay(dc);
    // Selection is tested first, so a selected step is white even when it is not enabled.
    const COLORREF ink = m_selected ? kSelectedText : m_enabled ? kText : kGreyText;
    const RECT text { m_rect.left + kTextInset, m_rect.top, m_rect.right - kTextInset, m_rect.bottom };
    DrawNameAndDetail(dc, text, m_name, m_detail, ink);
}

void CQuickEditMakeItem::Draw(HDC dc)
{
    DrawGround(dc);
    // A step that is not enabled shows the dimmed box whatever its mark, which stays stored in
    // m_checked.
    const int image = !IsEnabled() ? kCheckDimmed : m_checked ? kCheckOn : kCheckOff;
    const SIZE box = ListImageSize(image);
    const POINT at { m_rect.left + kTextInset, m_rect.top + (Height(m_rect) - box.cy) / 2 };
    DrawListImage(dc, image, at);
    m_checkRect = { at.x, at.y, at.x + box.cx, at.y + box.cy };
    // With a 15-pixel box the text starts 11 + 15 + 5 = 31 pixels into the row; without the
    // picture the box is 0 wide and it starts at 16.
    const int offset = box.cx + kCheckGap;
    const RECT text { m_rect.left + offset + kTextInset, m_rect.top, m_rect.right - kTextInset, m_rect.bottom };
    DrawNameAndDetail(dc, text, m_name, m_detail, IsEnabled() ? kText : kGreyText);
}

RECT CQuickEditView::DeleteButtonPlace(const RECT& cell)
{
    SIZE size = ListImageSize(kDeleteImage, kButtonFrames);
    if (size.cx <= 0)
        size = { kDefaultButton, kDefaultButton };
    const int top = cell.top + (Height(cell) - size.cy) / 2;
    // For a cell ending at x = 200 and a 15-pixel button this spans 179 to 194; in a 27-pixel row
    // its top is 6 below the cell's.
    return { cell.right - kDeleteRight - size.cx, top, cell.right - kDeleteRight, top + size.cy };
}

RECT CQuickEditView::InfoButtonPlace(const RECT& cell)
{
    SIZE size = ListImageSize(kInfoImage, kButtonFrames);
    if (size.cx <= 0)
        size = { kDefaultButton, kDefaultButton };
    // Placed from the delete button's left edge, so a wider delete picture pushes this one left:
    // from 179 it spans 159 to 174.
    const RECT del = DeleteButtonPlace(cell);
    const int top = cell.top + (Height(cell) - size.cy) / 2;
    return { del.left - kButtonGap - size.cx, top, del.left - kButtonGap, top + size.cy };
}

bool CQuickEditView::IsOverInfoButton() const
{
    // Worked out from the cell, not from m_infoRect, so the answer does not depend on the row
    // having been painted with its buttons.
    const RECT place = InfoButtonPlace(m_rect);
    return PtInRect(&place, m_mouse) != FALSE;
}

bool CQuickEditView::IsOverDeleteButton() const
{
    const RECT place = DeleteButtonPlace(m_rect);
    return PtInRect(&place, m_mouse) != FALSE;
}

void CQuickEditView::Draw(HDC dc)
{
    DrawGround(dc);
    const bool lit = m_selected || m_hover;
    int offset = 0;
    if (lit) {
        DrawOverlay(dc);
        // Stored only while the row is lit; an unlit paint leaves the last places as they were.
        m_deleteRect = DeleteButtonPlace(m_rect);
        m_infoRect = InfoButtonPlace(m_rect);
        // The second frame lights a button while the pointer is on it.
        DrawListImage(dc, kDeleteImage, { m_deleteRect.left, m_deleteRect.top }, kButtonFrames,
            PtInRect(&m_deleteRect, m_mouse) ? 1 : 0);
        DrawListImage(dc, kInfoImage, { m_infoRect.left, m_infoRect.top }, kButtonFrames,
            PtInRect(&m_infoRect, m_mouse) ? 1 : 0);
        // Two 15-pixel buttons and the gap give 35, so in a row ending at 200 the name stops at
        // 154, short of the information button at 159. Unlit rows keep 0 and use the full width.
        offset = (m_infoRect.right - m_infoRect.left) + (m_deleteRect.right - m_deleteRect.left) + kButtonGap;
    }
    const RECT text { m_rect.left + kTextInset, m_rect.top, m_rect.right - offset - kTextInset, m_rect.bottom };
    DrawNameAndDetail(dc, text, m_name, u"", lit ? kSelectedText : kText, lit);
}

} // namespace editorlists
