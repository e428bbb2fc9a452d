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

constexpr UINT kTextFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

} // namespace

CRowView::CRowView()
{
    m_bold.Acquire(9, FW_BOLD, 0);
}

CRowView::~CRowView() = default;

void CRowView::DrawGround(HDC dc)
{
    FillSolid(dc, m_rect, kGround);
    m_picture = m_rect;
    FillSolid(dc, { m_rect.left, m_rect.bottom - 1, m_rect.right, m_rect.bottom }, kLine);
}

void DrawRowOverlay(HDC dc, const RECT& rect)
{
    CThumbImageCache& cache = CThumbImageCache::GetInstance();
    cache.Load();
    Gdiplus::Image* overlay = cache.GetImage(CRowView::kOverlayImage);
    if (!overlay)
        return;
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(overlay, static_cast<int>(rect.left), static_cast<int>(rect.top),
        static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top));
}

void CRowView::DrawOverlay(HDC dc)
{
    DrawRowOverlay(dc, m_rect);
}

void CRowView::DrawName(HDC dc, RECT rect, const std::u16string& name, COLORREF colour)
{
    if (!m_bold.Get())
        return;
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(dc, colour);
    const HGDIOBJ oldFont = SelectObject(dc, m_bold.Get());
    DrawTextW(dc, name.c_str(), -1, &rect, kTextFormat);
    SelectObject(dc, oldFont);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
}

void CFontView::Draw(HDC dc)
{
    DrawGround(dc);
    if (m_selected)
        DrawOverlay(dc);
    if (m_hover)
        DrawOverlay(dc);
    const RECT text { m_rect.left + kTextInset, m_rect.top, m_rect.right - kTextInset, m_rect.bottom };
    DrawName(dc, text, m_face, m_selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

} // namespace editorlists
