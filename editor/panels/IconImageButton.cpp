/*
 * Paints the base button first and then the icon over it, centred vertically, with the text offset
 * moved clear of the icon.
 */
#include "IconImageButton.h"

namespace editor::panels {

void CIconImageButton::SetIcon(CImage* icon, int textLeft)
{
    m_icon = icon && !icon->IsNull() ? icon : nullptr;
    // An icon 16 pixels wide puts the text at 8 + 16 + 6 = 30.
    SetOffset(m_icon ? kIconLeft + m_icon->GetWidth() + kIconGap : textLeft, 0);
    if (m_hWnd)
        Invalidate(FALSE);
}

LRESULT CIconImageButton::OnPaint(UINT message, WPARAM wParam, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wParam) : BeginPaint(&paint);
    DoPaint(dc);
    if (m_icon) {
        RECT client {};
        GetClientRect(&client);
        m_icon->Draw(dc, kIconLeft, (client.bottom - m_icon->GetHeight()) / 2);
    }
    if (message != WM_PRINTCLIENT)
        EndPaint(&paint);
    return 0;
}

} // namespace editor::panels
