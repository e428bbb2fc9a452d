/*
 * Paints the background and the text together in one WM_PAINT, which covers the whole client area,
 * so SetText invalidates without an erase. SubclassWindow takes over the control's font and must
 * come before SetBold, which builds on m_font and replaces it.
 */
#include "statics/CStaticNoFlicker.h"

#include "SkinPaint.h"

namespace skin {

CStaticNoFlicker::~CStaticNoFlicker()
{
    if (m_bold)
        DeleteObject(m_bold);
}

BOOL CStaticNoFlicker::SubclassWindow(HWND hwnd)
{
    const BOOL done = CWindowImpl<CStaticNoFlicker>::SubclassWindow(hwnd);
    m_font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    m_background = GetSysColor(COLOR_BTNFACE);
    return done;
}

void CStaticNoFlicker::SetText(const std::u16string& text)
{
    m_text = text;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CStaticNoFlicker::SetBold()
{
    LOGFONTW lf {};
    // Without a readable font the bold copy is made from the stock GUI font.
    if (!m_font || GetObjectW(m_font, sizeof lf, &lf) == 0)
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectW(&lf);
    if (!bold)
        return;
    // Freed only once its replacement exists, so a failed creation leaves the current font usable.
    if (m_bold)
        DeleteObject(m_bold);
    m_bold = bold;
    m_font = bold;
}

LRESULT CStaticNoFlicker::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    RECT client = paint.client();
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(paint.dc(), &client, brush);
    DeleteObject(brush);
    HGDIOBJ old = m_font ? SelectObject(paint.dc(), m_font) : nullptr;
    SetBkMode(paint.dc(), TRANSPARENT);
    DrawTextW(paint.dc(), m_text.c_str(), int(m_text.size()), &client, m_format);
    if (old)
        SelectObject(paint.dc(), old);
    return 0;
}

} // namespace skin
