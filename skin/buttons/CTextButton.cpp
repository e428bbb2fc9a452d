/*
 * Runs the button's mouse states, sizing and painting. The move, leave and press handlers record
 * the state and invalidate the window; OnPaint then turns that state into a font weight and draws
 * fill, text and border in that order. A click runs from OnLButtonDown through OnLButtonUp to the
 * parent. m_font does not follow m_bold or m_underline by itself, so FetchFont has to run after
 * either changes.
 */
#include "buttons/CTextButton.h"

#include "SkinPaint.h"

namespace skin {

namespace {

constexpr UINT kFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_CENTER;

} // namespace

CTextButton::CTextButton()
{
    FetchFont();
}

void CTextButton::FetchFont()
{
    m_font.Acquire(8, m_bold ? FW_BOLD : FW_NORMAL, m_underline);
}

// Measures with the font held now and resizes the window without moving it: a text of 60 by 13
// pixels gives 70 by 19. Without a window only the text is stored.
void CTextButton::SetText(const std::u16string& text)
{
    m_text = text;
    if (!m_hWnd)
        return;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    RECT r {};
    DrawTextW(dc, m_text.c_str(), int(m_text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (old)
        SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, r.right - r.left + kExtraWidth, r.bottom - r.top + kExtraHeight,
        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTextButton::SetUnderline(bool underline)
{
    m_underline = underline ? 1 : 0;
    FetchFont();
}

LRESULT CTextButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&)
{
    m_state = 1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (!m_tracking) {
        TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
        // Stays false if the request fails, so the next mouse move asks again.
        m_tracking = TrackMouseEvent(&track) != FALSE;
    }
    return 0;
}

LRESULT CTextButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_tracking = false;
    m_state = 0;
    // A press that left the button is no click, wherever it is let go.
    m_pressed = false;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CTextButton::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    m_state = 2;
    m_pressed = true;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

// Only a press that began on the button clicks it: a drag let go over it does not.
LRESULT CTextButton::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_pressed)
        return 0;
    // Posted, so the parent handles the click after this handler has returned. It carries the
    // control id and BN_CLICKED but 0 for the window handle, so the parent tells buttons apart by
    // id.
    m_pressed = false;
    ::PostMessageW(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(m_hWnd), BN_CLICKED), 0);
    return 0;
}

LRESULT CTextButton::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    RECT client = paint.client();
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    // Only state 1 is bold; a press (2) goes back to the normal weight.
    m_bold = m_state == 1 ? 1 : 0;
    FetchFont();
    if (!m_text.empty()) {
        HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
        const COLORREF oldColour = ::SetTextColor(dc, m_textColour);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, m_text.c_str(), int(m_text.size()), &client, kFormat);
        ::SetTextColor(dc, oldColour);
        if (old)
            SelectObject(dc, old);
    }
    if (m_borderWidth > 0) {
        HPEN pen = CreatePen(PS_SOLID, m_borderWidth, m_borderColour);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        // The hollow brush keeps RoundRect from painting over the fill and text.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
        RoundRect(dc, client.left, client.top, client.right, client.bottom, m_corner, m_corner);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
    return 0;
}

} // namespace skin
