/*
 * Draws one horizontal stroke at half the client height, using a pen created and deleted within
 * each paint.
 */
#include "statics/CLineStatic.h"

#include "SkinPaint.h"

namespace skin {

LRESULT CLineStatic::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam), false);
    const RECT& r = paint.client();
    int y = (r.bottom - r.top) / 2;
    if (y <= 0)
        y = 1;
    HPEN pen = CreatePen(PS_SOLID, m_width, m_colour);
    HGDIOBJ old = SelectObject(paint.dc(), pen);
    MoveToEx(paint.dc(), r.left, y, nullptr);
    LineTo(paint.dc(), r.right, y);
    // Deselect first: a pen still selected into a DC cannot be deleted.
    SelectObject(paint.dc(), old);
    DeleteObject(pen);
    return 0;
}

} // namespace skin
