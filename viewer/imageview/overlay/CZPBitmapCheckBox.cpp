/*
 * Draws a two-state control from eight frames: Base() gives the first frame of the current half, 0
 * or 4, and the handlers add the hover, pressed or disabled offset. A press takes the capture, and
 * only a release inside the control while it is held flips the value.
 */
#include "imageview/overlay/CZPBitmapCheckBox.h"

#include "core/frame/CVirtualFrame.h"
#include "winuser.h"

namespace viewer {

namespace {
constexpr int kHover = 1;
constexpr int kPressed = 2;
constexpr int kDisabled = 3;
} // namespace

CZPBitmapCheckBox::CZPBitmapCheckBox(IVirtualBaseLayer* owner)
    : CZPBitmapWindow(owner)
{
}

int CZPBitmapCheckBox::AttachWithValue(
    CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int alternative, const RECT& rect)
{
    m_alternative = alternative;
    return Attach(frame, parent, id, rect.left, rect.top, rect.right, rect.bottom);
}

void CZPBitmapCheckBox::SetIds(int id, int alternative)
{
    m_id = id;
    m_alternative = alternative;
}

void CZPBitmapCheckBox::ShowState(int state)
{
    m_visual = state;
    RedrawNow();
}

void CZPBitmapCheckBox::SetChecked(int checked, int redraw)
{
    // Any nonzero value becomes 1, and a hover or pressed offset is dropped; without redraw the
    // frame only shows at the next paint.
    m_checked = checked ? 1 : 0;
    m_visual = Base();
    if (redraw)
        RedrawNow();
}

void CZPBitmapCheckBox::SetEnabled(int value)
{
    CZPBitmapWindow::SetEnabled(value);
    // A checked, disabled box shows frame 4 + 3 = 7.
    ShowState(value ? Base() : Base() + kDisabled);
}

int CZPBitmapCheckBox::OnLButtonDown(UINT, int, int)
{
    if (!m_frame || !m_enabled || !CursorInside())
        return 0;
    m_frame->SetCaptureLayer(this);
    ShowState(Base() + kPressed);
    return 1;
}

int CZPBitmapCheckBox::OnMouseMove(UINT flags, int, int)
{
    if (!m_frame || !m_enabled || (flags & MK_LBUTTON) || !CursorInside())
        return 0;
    if (m_visual != kHover && m_visual != 4 + kHover) {
        m_frame->SetHoverLayer(this);
        ShowState(Base() + kHover);
    }
    return 1;
}

int CZPBitmapCheckBox::OnLButtonUp(UINT, int, int)
{
    if (!m_frame || !IsCaptureLayer())
        return 0;
    if (CursorInside()) {
        // Sent before the flip, so the value tells the old state: with id 10 and alternative 11,
        // the first click on an unchecked box sends 10, the next 11.
        Notify(kNotifyCheckClicked, WPARAM(m_checked ? m_alternative : m_id), 0);
        m_checked = !m_checked;
    } else {
        m_frame->ClearHoverLayer();
    }
    m_visual = Base();
    m_frame->ReleaseCaptureLayer();
    RedrawNow();
    return 1;
}

int CZPBitmapCheckBox::OnMouseLeave()
{
    if (!IsHoverLayer())
        return 0;
    m_frame->ClearHoverLayer();
    ShowState(Base());
    return 1;
}

} // namespace viewer
