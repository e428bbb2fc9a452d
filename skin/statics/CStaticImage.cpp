/*
 * Keeps a state number that is also the index of the frame to draw; the mouse handlers and state
 * setters change it and OnPaint blits that frame. A plain button reports its click on release, a
 * toggle on press. The mouse handlers leave handled FALSE, so the messages also go on to the
 * STATIC's own procedure.
 */
#include "statics/CStaticImage.h"

#include "SkinPaint.h"

namespace skin {

namespace {

constexpr int kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3;
constexpr COLORREF kKey = RGB(255, 0, 255);

} // namespace

bool CStaticImage::SetImage(CImage* image, int frames)
{
    if (!image)
        return false;
    m_image = image;
    // At least one frame, so the division is defined; it rounds down, so a strip 190 wide with 4
    // frames gives 47 and leaves the last 2 columns undrawn.
    m_frames = frames > 0 ? frames : 1;
    m_frameWidth = image->GetWidth() / m_frames;
    m_frameHeight = image->GetHeight();
    return !image->IsNull();
}

void CStaticImage::SetState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStaticImage::InvalidateOnParent()
{
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!parent)
        return;
    const RECT r = RectInParent(m_hWnd);
    ::InvalidateRect(parent, &r, TRUE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE); // also under a parent that clips its children
}

void CStaticImage::SetDisabled(bool disabled)
{
    if (!m_hWnd || !::GetParent(m_hWnd))
        return;
    m_state = disabled ? kDisabled : kNormal;
    InvalidateOnParent();
}

void CStaticImage::SetChecked(bool checked)
{
    if (!m_hWnd || !::GetParent(m_hWnd))
        return;
    m_state = checked ? kPressed : kNormal;
    m_checked = checked;
    InvalidateOnParent();
}

LRESULT CStaticImage::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam), false);
    if (m_image && !m_image->IsNull())
        m_image->TransparentBlt(paint.dc(), 0, 0, m_frameWidth, m_frameHeight, m_state * m_frameWidth, 0, m_frameWidth,
            m_frameHeight, kKey);
    return 0;
}

LRESULT CStaticImage::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (m_state == kDisabled)
        return 0;
    // Leave tracking ends once WM_MOUSELEAVE has been sent, so each move asks for it again.
    TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
    m_tracked = TrackMouseEvent(&track) != FALSE;
    // A press keeps its look while the pointer moves on the image, so that its release clicks.
    if (m_state != kHover && !(m_state == kPressed && !m_toggle)) {
        // A checked toggle keeps its pressed frame under the pointer.
        if (!(m_toggle && m_checked))
            m_state = kHover;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return 0;
}

LRESULT CStaticImage::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    HWND parent = ::GetParent(m_hWnd);
    if (m_state == kDisabled || !parent)
        return 0;
    if (m_toggle) {
        const bool checked = !m_checked;
        // The new state is stored before the message and m_checked after it: while the parent
        // handles the click, GetChecked still gives the old value and lParam the new one.
        m_state = checked ? kPressed : kNormal;
        ::SendMessageW(parent, WM_STATICIMAGE_CLICK, ::GetDlgCtrlID(m_hWnd), checked ? 1 : 0);
        m_checked = checked;
    } else {
        m_state = kPressed;
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CStaticImage::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    // A press dragged off the image has fallen back to normal and returns as hover, so letting go
    // then sends no click.
    if (m_state == kDisabled || m_toggle || m_state == kHover)
        return 0;
    m_state = kHover;
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessageW(parent, WM_STATICIMAGE_CLICK, ::GetDlgCtrlID(m_hWnd), 0);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CStaticImage::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (m_state == kDisabled || !::GetParent(m_hWnd))
        return 0;
    m_tracked = false;
    if (m_state != kNormal) {
        if (!(m_toggle && m_checked))
            m_state = kNormal;
        InvalidateOnParent();
    }
    return 0;
}

} // namespace skin
