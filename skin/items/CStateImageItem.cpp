/*
 * Keeps the state of a clickable image, where the state number is also the number of the frame
 * drawn. The owner feeds in pointer positions and calls Draw; a click toggles between Normal and
 * Pressed and posts the new state to the notify window. A disabled item ignores hover, click and
 * SetChecked until SetState changes it.
 */
#include "items/CStateImageItem.h"

#include "common/windows/WindowDrawing.h"
#include "winuser.h"

using namespace common;

namespace skin {

RECT* CStateImageItem::GetItemRect(RECT* out) const
{
    if (out)
        *out = m_rect;
    return out;
}

void CStateImageItem::SetChecked(int checked)
{
    if (m_state == Disabled)
        return;
    m_checked = checked;
    m_state = checked == 1 ? Pressed : Normal;
}

int CStateImageItem::HitTest(POINT p) const
{
    return PtInRect(&m_rect, p) ? 1 : 0;
}

void CStateImageItem::UpdateHover(POINT p)
{
    if (m_state == Disabled)
        return;
    if (m_checked == 1 && m_state == Pressed)
        return; // a latched item keeps its pressed frame
    if (HitTest(p)) {
        // An item pressed by a click but not checked stays Pressed while the pointer is inside and
        // returns to Normal once it leaves.
        if (m_state != Pressed)
            m_state = Hover;
    } else {
        m_state = Normal;
    }
}

void CStateImageItem::Click(POINT p)
{
    if (m_state == Disabled || !HitTest(p))
        return;
    m_state = m_state == Pressed ? Normal : Pressed;
    PostClicked();
}

void CStateImageItem::PostClicked() const
{
    if (m_notify)
        ::PostMessageW(m_notify, WM_STATEITEM_CLICKED, static_cast<WPARAM>(m_id), m_state);
}

void CStateImageItem::Draw(HDC dc) const
{
    if (m_image && m_state >= Normal && m_state <= Disabled)
        DrawSkinImageState(m_image, dc, m_state, m_rect.left, m_rect.top);
}

void CStateImageItem::DrawFrame(HDC dc, int frame) const
{
    if (m_image)
        DrawSkinImageState(m_image, dc, frame, m_rect.left, m_rect.top);
}

int CStateImageItem::GetFrameWidth() const
{
    return m_image ? SkinImageStateWidth(m_image) : 0;
}

int CStateImageItem::GetImageHeight() const
{
    return m_image ? static_cast<int>(m_image->GetHeight()) : 0;
}

} // namespace skin
