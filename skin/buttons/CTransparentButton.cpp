/*
 * Turns mouse messages into a state number that picks the frame to draw. Moves only arm tracking;
 * the hover, leave and press messages set the state through SetStateTo.
 */
#include "buttons/CTransparentButton.h"

#include "SkinPaint.h"
#include "winuserctl.h"

namespace skin {

// Without SS_NOTIFY a static lets mouse messages fall through to its parent.
LRESULT CTransparentButton::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) | SS_NOTIFY);
    return 0;
}

LRESULT CTransparentButton::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam), false);
    SetBkMode(paint.dc(), TRANSPARENT);
    // Disabling is noticed at paint time, so State() gives 3 only after such a paint.
    if (!::IsWindowEnabled(m_hWnd))
        m_state = 3;
    if (const CGDIPImage* frame = m_images.GetGDIPImageAt(m_state))
        frame->Draw(paint.dc(), 0, 0, -1, -1);
    return 0;
}

LRESULT CTransparentButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&)
{
    TRACKMOUSEEVENT track { sizeof track, TME_LEAVE | TME_HOVER, m_hWnd, kHoverMs };
    TrackMouseEvent(&track);
    return 0;
}

LRESULT CTransparentButton::SetStateTo(int state)
{
    m_state = state;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

} // namespace skin
