/*
 * Picks one of four strip frames from the mouse input and reports presses and clicks through
 * Notify. A press takes the frame's capture, and a release counts only while this button still
 * holds it. The handlers store the frame number in m_visual, which GetImageOffset turns into a
 * pixel offset when the control is blended.
 */
#include "imageview/overlay/CZPBitmapButton.h"

#include "core/frame/CVirtualFrame.h"
#include "winuser.h"

namespace viewer {

CZPBitmapButton::CZPBitmapButton(IVirtualBaseLayer* owner, int notifyReleasedOutside)
    : CZPBitmapWindow(owner)
    , m_notifyReleasedOutside(notifyReleasedOutside)
{
}

void CZPBitmapButton::ShowState(int state)
{
    // Must be stored before the redraw, which reads it: at width 40, kPressed starts at pixel 80.
    m_visual = state;
    RedrawNow();
}

int CZPBitmapButton::OnMouseMove(UINT flags, int, int)
{
    if (!m_frame || !m_enabled || (flags & MK_LBUTTON) || !CursorInside())
        return 0;
    // Repeated moves over a button already in its hover state cause no repaint.
    if (m_visual != kHover || !IsHoverLayer()) {
        m_frame->SetHoverLayer(this);
        ShowState(kHover);
    }
    return 1;
}

int CZPBitmapButton::OnLButtonDown(UINT, int, int)
{
    if (!m_frame || !m_enabled || !CursorInside())
        return 0;
    m_frame->SetCaptureLayer(this);
    m_pressPoint = CursorInClient();
    ShowState(kPressed);
    Notify(kNotifyButtonPressed, WPARAM(m_id), MAKELPARAM(m_pressPoint.x, m_pressPoint.y));
    return 1;
}

int CZPBitmapButton::OnLButtonUp(UINT, int, int)
{
    if (!m_frame || !m_enabled || !IsCaptureLayer())
        return 0;
    const bool inside = CursorInside();
    if (inside || m_notifyReleasedOutside) {
        // The click carries the point of release, which replaces the one stored by the press.
        m_pressPoint = CursorInClient();
        m_visual = inside ? kHover : kNormal;
        Notify(kNotifyButtonClicked, WPARAM(m_id), MAKELPARAM(m_pressPoint.x, m_pressPoint.y));
    } else {
        m_visual = kNormal;
        m_frame->ClearHoverLayer();
    }
    RedrawNow();
    m_frame->ReleaseCaptureLayer();
    return 1;
}

int CZPBitmapButton::OnMouseLeave()
{
    if (!IsHoverLayer())
        return 0;
    m_frame->ClearHoverLayer();
    ShowState(kNormal);
    return 1;
}

void CZPBitmapButton::SetEnabled(int value)
{
    if (value == m_enabled)
        return;
    CZPBitmapWindow::SetEnabled(value);
    if (!value) {
        ShowState(kDisabled);
    } else if (m_frame && CursorInside()) {
        m_frame->SetHoverLayer(this);
        ShowState(kHover);
    } else {
        ShowState(kNormal);
    }
}

} // namespace viewer
