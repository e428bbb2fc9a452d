/*
 * Lets the user adjust a crop frame or draw a new one, and shades the photo outside it. A press
 * within reach of the frame is handled by CShapeTool; a press elsewhere starts a drag with no
 * zone, which OnMouseMove turns into a rectangle between the pressed point and the mouse. Size
 * changes go to the crop interface as well as to the base class's listener.
 */
#include "tools/canvas/CCropShapeTool.h"

#include "tools/canvas/CanvasMapping.h"
#include "tools/hub/EditorInterfaces.h"
#include "tools/hub/UIInterfaceMgr.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include "gdiplus.h"
#include "wingdi.h"
#include "winuser.h"

namespace editor::tools {

CCropShapeTool::CCropShapeTool(CWorkspace* workspace, SIZE size)
    : CShapeTool(workspace, size)
{
}

bool CCropShapeTool::OnLButtonDown(UINT flags, POINT point)
{
    if (CShapeTool::OnLButtonDown(flags, point))
        return true;
    // Elsewhere: a new frame is drawn from the point pressed.
    m_dragging = true;
    m_anchor = point;
    // The base class returned before setting the zone, so it is set here; a zone left from an
    // earlier drag would make OnMouseMove resize the old frame.
    m_zone = HitZone(point);
    if (m_window)
        SetCapture(m_window);
    return true;
}

bool CCropShapeTool::OnMouseMove(UINT flags, POINT point)
{
    if (!m_dragging)
        return false;
    if (m_zone != kZoneNone)
        return CShapeTool::OnMouseMove(flags, point);
    // A new frame ignores a stored ratio until one of its handles is dragged.
    RECT r = NormalizedRect({ m_anchor.x, m_anchor.y, point.x, point.y });
    ClampToImage(r);
    ApplyRect(r);
    return true;
}

void CCropShapeTool::NotifySize(SIZE size)
{
    CShapeTool::NotifySize(size);
    if (IWorkspaceToCutUiInterface* cut = UIInterfaceMgr::GetInstance().GetWorkspaceToCutUi())
        cut->OnCropSizeChanged(size.cx, size.cy);
}

int CCropShapeTool::FramePenStyle() const
{
    return PS_SOLID;
}

void CCropShapeTool::Paint(Gdiplus::Graphics* graphics, bool toImage)
{
    if (!graphics || toImage || !m_workspace || !m_workspace->GetFirstLayerSurface())
        return;
    const SIZE client = m_workspace->GetClientSize();
    if (client.cx <= 0 || client.cy <= 0)
        return;
    // Only the part of the photo inside the client area is shaded; when it is scrolled out of view
    // nothing is drawn.
    const RECT image = Intersection(GetImageScreenRect(*m_workspace), { 0, 0, client.cx, client.cy });
    if (image.right <= image.left || image.bottom <= image.top)
        return;
    Gdiplus::Region shade(Gdiplus::Rect(INT(image.left), INT(image.top), INT(image.right - image.left),
        INT(image.bottom - image.top)));
    shade.Exclude(Gdiplus::Rect(INT(m_rect.left), INT(m_rect.top), INT(m_rect.right - m_rect.left),
        INT(m_rect.bottom - m_rect.top)));
    Gdiplus::SolidBrush black(Gdiplus::Color(BYTE(kShadeAlpha), 0, 0, 0));
    graphics->FillRegion(&black, &shade);
}

} // namespace editor::tools
