/*
 * Keeps m_frame, the index of the picture to draw, in step with the check, the enabled flag and
 * the mouse. Frame 0 is unchecked, 1 unchecked under the mouse, 2 checked and 3 disabled. Each
 * change picks the frame first and then invalidates, and OnPaint draws whatever frame is set.
 */
#include "buttons/CToggleButton.h"

#include "SkinPaint.h"

namespace skin {

void CToggleButton::SetImage(CImage* image, const GUID& format)
{
    m_images.Create(image, format, 4);
}

void CToggleButton::SetCheck(bool checked)
{
    // While disabled the check is only remembered and frame 3 stays; SetEnabled(true) shows it.
    m_checked = checked ? 1 : 0;
    if (m_enabled) {
        m_frame = m_checked ? 2 : 0;
        if (m_hWnd)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void CToggleButton::SetEnabled(bool enabled)
{
    m_enabled = enabled ? 1 : 0;
    m_frame = !m_enabled ? 3 : m_checked ? 2 : 0;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CToggleButton::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam), false);
    if (const CGDIPImage* frame = m_images.GetGDIPImageAt(m_frame))
        frame->Draw2(paint.dc(), 0, 0, -1, -1);
    return 0;
}

LRESULT CToggleButton::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_enabled) {
        // Flipped before the message below is sent, so a parent calling GetCheck in its handler
        // reads the new value.
        m_checked = !m_checked;
        m_frame = m_checked ? 2 : 0;
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::SendMessageW(::GetParent(m_hWnd), WM_TOGGLE_CLICKED, 0, 0);
    return 0;
}

LRESULT CToggleButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&)
{
    TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&track);
    if (m_enabled)
        m_frame = m_checked ? 2 : 1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CToggleButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_enabled)
        m_frame = m_checked ? 2 : 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

} // namespace skin
