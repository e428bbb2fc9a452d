/*
 * Hit testing, keyboard focus and repaint requests shared by the canvas tools.
 */
#include "tools/canvas/CBaseTool.h"

#include "workspace/CWorkspace.h"

#include "winuser.h"

namespace editor::tools {

bool CBaseTool::HitTest(const POINT& point)
{
    return PtInRect(&m_rect, point) != FALSE;
}

namespace {

HWND g_keyboardFor = nullptr;

void CALLBACK TakeKeyboardAgain(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND window = g_keyboardFor;
    g_keyboardFor = nullptr;
    if (window && IsWindow(window))
        SetFocus(window);
}

} // namespace

void CBaseTool::TakeKeyboard()
{
    if (!m_window)
        return;
    SetFocus(m_window);
    // g_keyboardFor is non-null just while a timer is pending, so repeated calls share one timer
    // and the last window given gets the focus.
    if (!g_keyboardFor)
        SetTimer(nullptr, 0, 0, TakeKeyboardAgain);
    g_keyboardFor = m_window;
}

void CBaseTool::RequestRepaint()
{
    if (m_workspace && m_repaintOnChange)
        m_workspace->SetModified(false);
}

} // namespace editor::tools
