/*
 * A button painted from one image that holds four equally wide frames side by side. m_state picks
 * the frame: Track changes it as the pointer moves, Click toggles it and posts it to the window,
 * and SetChecked forces it. A disabled button ignores all three.
 */
#include "suitelists/CThumbCellButton.h"

#include "gdiplus.h"
#include "winuser.h"

namespace suitelists {

int CThumbCellButton::GetWidth() const
{
    const int width = m_image ? static_cast<int>(m_image->GetWidth()) : 0;
    return width < 1 ? 0 : width / 4;
}

int CThumbCellButton::GetHeight() const
{
    return m_image ? static_cast<int>(m_image->GetHeight()) : 0;
}

void CThumbCellButton::Track(POINT point)
{
    // A checked button stays pressed wherever the pointer goes. An unchecked pressed one falls
    // back to normal when the pointer leaves.
    if (m_state == kDisabled || (m_checked && m_state == kPressed))
        return;
    if (HitTest(point)) {
        if (m_state != kPressed)
            m_state = kHover;
    } else {
        m_state = kNormal;
    }
}

void CThumbCellButton::Click(POINT point)
{
    if (m_state == kDisabled || !HitTest(point))
        return;
    m_state = m_state == kPressed ? kNormal : kPressed;
    if (m_window)
        PostMessageW(m_window, kClickMessage, m_commandId, m_state);
}

void CThumbCellButton::SetChecked(int value)
{
    if (m_state == kDisabled)
        return;
    m_checked = value;
    m_state = value == 1 ? kPressed : kNormal;
}

void CThumbCellButton::Draw(HDC dc) const
{
    if (!m_image || m_state < 0 || m_state > kDisabled)
        return;
    const int frame = GetWidth();
    Gdiplus::Graphics graphics(dc);
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    // The state is the frame index: with an image 96 wide a frame is 24, and state 2 reads from x
    // 48.
    graphics.DrawImage(m_image, Gdiplus::Rect(m_rect.left, m_rect.top, frame, GetHeight()), frame * m_state, 0, frame,
        GetHeight(), Gdiplus::UnitPixel);
}

} // namespace suitelists
