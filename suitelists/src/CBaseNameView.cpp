/*
 * Draws the name line of a thumbnail cell, either as plain centred text or with editing and cloud
 * marks in front of it. Both views shift the row down by kTopOffset, make it at least one font
 * line high, draw with a transparent background and put the DC's font, colour and mode back
 * afterwards. The marks come from the shared image cache, and LayOutEditName works out where they
 * and the text go.
 */
#include "suitelists/CBaseNameView.h"

#include "suitelists/CThumbImageCache.h"

#include "gdiplus.h"
#include "winuser.h"

#include <string>

namespace suitelists {

CBaseNameView::CBaseNameView()
{
    m_font.Acquire(8, FW_NORMAL, 0);
}

// Measured on a memory DC at the first call and kept; a negative m_lineHeight means not measured
// yet. A failed measurement is kept as 0 and not repeated.
int CBaseNameView::GetLineHeight() const
{
    if (m_lineHeight < 0) {
        HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
        TEXTMETRICW metrics {};
        m_lineHeight = GetTextMetricsW(dc, &metrics) ? metrics.tmHeight : 0;
        if (old)
            SelectObject(dc, old);
        DeleteDC(dc);
    }
    return m_lineHeight;
}

void CBaseNameView::DrawCentredText(HDC dc, RECT rect, LPCWSTR text, int selected)
{
    if (!text)
        return;
    const HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    const COLORREF oldColour = SetTextColor(dc, GetColor(selected));
    // The row keeps whatever the list painted beneath it.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    rect.top += kTopOffset;
    // The row under the offset is lower than a line of the font: the descenders (an underscore,
    // the bottom of Hangul) go on into the gap below the cell rather than being cut.
    TEXTMETRICW metrics {};
    if (GetTextMetricsW(dc, &metrics) && rect.bottom < rect.top + metrics.tmHeight)
        rect.bottom = rect.top + metrics.tmHeight;
    DrawTextW(dc, text, -1, &rect, kFormat);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (oldFont)
        SelectObject(dc, oldFont);
}

void CPhotoNameView::Draw(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, int selected)
{
    DrawCentredText(dc, { left, top, right, bottom }, text, selected);
}

// Centres marks and text as one group, each shown mark taking its width plus a gap of 3. In a row
// from 0 to 200, text 100 wide with marks of 16 and 20 makes 19 + 23 + 100 = 142, so the editing
// mark starts at 29, the cloud at 48 and the text runs from 71 to 171. A group wider than the row
// starts at the row's left edge, and the text gets what remains up to the right edge. The position
// of a mark not shown is still filled in but means nothing.
EditNameLine LayOutEditName(const RECT& row, int textWidth, int editWidth, int cloudWidth, bool editing, bool cloud)
{
    const int first = editing ? editWidth + 3 : 0;
    const int second = cloud ? cloudWidth + 3 : 0;
    const int width = textWidth + first + second;
    RECT line = row;
    if (width <= row.right - row.left) {
        line.left = row.left + ((row.right - row.left) - width) / 2;
        line.right = line.left + width;
    }
    EditNameLine laid;
    laid.editX = line.left;
    line.left += first;
    laid.cloudX = line.left;
    line.left += second;
    laid.text = line;
    return laid;
}

void CEditNameView::Draw(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, int selected)
{
    // Both marks or nothing: a label without its pictures would stand where the marks belong.
    CThumbImageCache& cache = CThumbImageCache::GetInstance();
    // Has to come before the GetImage calls, whose results are tested for null below.
    cache.Load();
    Gdiplus::Image* editMark = cache.GetImage(CThumbImageCache::kEditing);
    Gdiplus::Image* cloudMark = cache.GetImage(CThumbImageCache::kCloudBig);
    if (!editMark || !cloudMark || !text)
        return;
    const HGDIOBJ oldFont = GetFont() ? SelectObject(dc, GetFont()) : nullptr;
    const COLORREF oldColour = SetTextColor(dc, GetColor(selected));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT row { left, top + kTopOffset, right, bottom };
    TEXTMETRICW metrics {};
    if (GetTextMetricsW(dc, &metrics) && row.bottom < row.top + metrics.tmHeight)
        row.bottom = row.top + metrics.tmHeight;
    SIZE extent {};
    // Measured with the label's font already selected, since the centring depends on this width.
    GetTextExtentPoint32W(dc, text, static_cast<int>(std::char_traits<char16_t>::length(text)), &extent);
    const EditNameLine line = LayOutEditName(row, static_cast<int>(extent.cx),
        static_cast<int>(editMark->GetWidth()), static_cast<int>(cloudMark->GetWidth()), m_editIcon != 0,
        m_cloudIcon != 0);
    Gdiplus::Graphics graphics(dc);
    if (m_editIcon)
        graphics.DrawImage(editMark, line.editX, static_cast<int>(row.top) - 1, static_cast<int>(editMark->GetWidth()),
            static_cast<int>(editMark->GetHeight()));
    if (m_cloudIcon)
        graphics.DrawImage(cloudMark, line.cloudX, static_cast<int>(row.top) - 1,
            static_cast<int>(cloudMark->GetWidth()), static_cast<int>(cloudMark->GetHeight()));
    // DrawTextW takes a non-const rectangle and may change it, depending on the format, so it gets
    // a copy.
    RECT rest = line.text;
    DrawTextW(dc, text, -1, &rest, kFormat);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColour);
    if (oldFont)
        SelectObject(dc, oldFont);
}

} // namespace suitelists
