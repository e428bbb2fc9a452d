/*
 * Frees a viewer window's menu with its object and, when the window gets the keyboard focus, hands
 * it on to an inner window.
 */
#include "core/view/CViewerWndBase.h"

#include "core/view/CViewerView.h"
#include "winusermenu.h"

namespace viewer {

CViewerWndBase::~CViewerWndBase()
{
    if (m_menu)
        DestroyMenu(m_menu);
}

LRESULT CViewerWndBase::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = TRUE;
    const HWND target = m_view ? m_view->GetFocusTarget() : nullptr;
    // The view's target may sit in another viewer window or be gone, so it must be a visible,
    // enabled child of this one.
    if (target && ::IsChild(m_hWnd, target) && ::IsWindowVisible(target) && ::IsWindowEnabled(target))
        ::SetFocus(target);
    else if (const HWND fallback = DefaultFocus(); fallback && ::IsWindowVisible(fallback))
        ::SetFocus(fallback);
    return 0;
}

} // namespace viewer
