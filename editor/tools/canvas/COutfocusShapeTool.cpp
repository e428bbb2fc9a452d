/*
 * Keeps a dotted circle of fixed size centred on the mouse, within the photo, and asks for a
 * red-eye preview when the button is released.
 */
#include "tools/canvas/COutfocusShapeTool.h"

#include "tools/hub/EditorInterfaces.h"
#include "tools/hub/UIInterfaceMgr.h"

#include "wingdi.h"

namespace editor::tools {

COutfocusShapeTool::COutfocusShapeTool(CWorkspace* workspace, int radius)
    : CShapeTool(workspace, { 2 * radius, 2 * radius })
{
    SetResizable(false);
    ClearAspectRatio();
}

bool COutfocusShapeTool::OnMouseMove(UINT, POINT point)
{
    // Half the size puts the centre under the pointer: a 40 by 40 circle with the mouse at 100
    // starts at 80. There is no test for a drag, so the circle follows with no button pressed.
    m_grabOffset = { (m_rect.right - m_rect.left) / 2, (m_rect.bottom - m_rect.top) / 2 };
    RECT r = m_rect;
    OffsetRect(&r, point.x - m_grabOffset.cx - r.left, point.y - m_grabOffset.cy - r.top);
    ClampToImage(r);
    ApplyRect(r);
    return true;
}

bool COutfocusShapeTool::OnLButtonUp(UINT, POINT)
{
    if (IRemoveRedEye* redEye = UIInterfaceMgr::GetInstance().GetRemoveRedEye())
        redEye->PreviewRedEye();
    return true;
}

void COutfocusShapeTool::DrawFrame(HDC dc, bool toImage, const RECT& rect)
{
    if (toImage || !dc)
        return;
    const int oldRop = SetROP2(dc, R2_NOTXORPEN);
    const int oldBk = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
    // GDI does not delete a pen that is still selected, so the old one goes back first.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SetBkMode(dc, oldBk);
    SetROP2(dc, oldRop);
    DeleteObject(pen);
}

} // namespace editor::tools
