#include "tools/canvas/CBaseTool.h"

#include "workspace/CWorkspace.h"

#include "winuser.h"

namespace editor::tools {

bool CBaseTool::HitTest(const POINT& point)
{
    return PtInRect(&m_rect, point) != FALSE;
}

void CBaseTool::RequestRepaint()
{
    if (m_workspace && m_repaintOnChange)
        m_workspace->SetModified(false);
}

} // namespace editor::tools
