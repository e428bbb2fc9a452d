#include "suitelists/CBaseNameView.h"

#include "suitelists/CThumbImageCache.h"

#include "gdiplus.h"
#include "winuser.h"

CBaseNameView::CBaseNameView()
{
    m_font.Acquire(8, FW_NORMAL, 0);
}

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

void CEditNameView::Draw(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, int selected)
{
    const CThumbImageCache& cache = CThumbImageCache::GetInstance();
    Gdiplus::Graphics graphics(dc);
    auto mark = [&](int index, int x) {
        Gdiplus::Image* image = cache.GetImage(index);
        if (!image)
            return 0;
        graphics.DrawImage(
            image, x, top + kTopOffset, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
        return static_cast<int>(image->GetWidth());
    };
    int x = left;
    if (m_editIcon)
        x += mark(CThumbImageCache::kEditing, x);
    if (m_cloudIcon)
        x += mark(CThumbImageCache::kCloudBig, x);
    DrawCentredText(dc, { x, top, right, bottom }, text, selected);
}
