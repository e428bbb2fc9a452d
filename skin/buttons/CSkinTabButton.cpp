/*
 * Builds a tab button's face from separate strips for the caps, the middle and the icon. SetImage
 * fills one list per call, SetSelected chooses which three lists make the face, and CurrentFrame
 * chooses the frame within them. DoPaint puts these over the parent's background, which
 * CreateBackgroundDC has to have copied beforehand.
 */
#include "buttons/CSkinTabButton.h"

namespace skin {

void CSkinTabButton::SetImage(CImage* image, const GUID& format, int frames, int list)
{
    if (m_tip)
        ::SetWindowLongPtrW(m_tip, GWL_STYLE, ::GetWindowLongPtrW(m_tip, GWL_STYLE) | TTS_ALWAYSTIP);
    if (frames < 1)
        return; // every strip's width is divided by the count
    // One count serves all lists, so each strip has to come with the same number of frames; a list
    // index out of range still sets it.
    m_frames = frames;
    if (list >= 0 && list < kLists)
        m_lists[list].Create(image, format, frames);
    // Strip order is normal, hover, pressed, disabled; the second argument is the pushed frame.
    SetImages(0, 2, 1, 3);
    m_dwExtendedStyle |= BMPBTN_HOVER;
}

void CSkinTabButton::SetSelected(int selected)
{
    m_selected = selected;
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::UpdateWindow(m_hWnd);
    }
}

void CSkinTabButton::CreateBackgroundDC(HDC parentBuffer)
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    const RECT at = RectInParent(m_hWnd);
    m_background.Capture(parentBuffer, at.left, at.top, client.right, client.bottom);
}

int CSkinTabButton::CurrentFrame() const
{
    int frame = -1;
    if (m_fPressed)
        frame = m_nImage[_nImagePushed];
    else if ((m_dwExtendedStyle & BMPBTN_HOVER) && m_fMouseOver)
        frame = m_nImage[_nImageFocusOrHover];
    else if (!::IsWindowEnabled(m_hWnd))
        frame = m_nImage[_nImageDisabled];
    return frame == -1 ? m_nImage[_nImageNormal] : frame;
}

void CSkinTabButton::DoPaint(HDC target)
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    const int W = client.right, H = client.bottom;
    SetBkMode(target, TRANSPARENT);
    const int f = CurrentFrame();
    // The one-pixel shift needs an automatic 3D style and no pushed frame; once SetImage has set
    // frame 2 it stays 0.
    const int o = (m_fPressed && (m_dwExtendedStyle & (BMPBTN_AUTO3D_SINGLE | BMPBTN_AUTO3D_DOUBLE))
                      && m_nImage[_nImagePushed] == -1)
        ? 1
        : 0;
    WTL::CMemoryDC buffer(target, client);
    HDC dc = buffer.m_hDC;
    SetBkMode(dc, TRANSPARENT);
    m_background.Draw(dc, W, H);
    int left = o, right = W;
    // The next two lists follow by index, so the enum has to keep left, middle, right in order.
    const int first = m_selected ? SelectedLeft : Left;
    const CGDIPImageList& leftCap = m_lists[first];
    const CGDIPImageList& middle = m_lists[first + 1];
    const CGDIPImageList& rightCap = m_lists[first + 2];
    if (leftCap.HasImages()) {
        DrawGdiplusImage(dc, leftCap[f], left, o, 0);
        left += leftCap.GetWidth() / m_frames;
    }
    if (rightCap.HasImages()) {
        right -= rightCap.GetWidth() / m_frames;
        DrawGdiplusImage(dc, rightCap[f], right, o, 0);
    }
    // Comes after both caps because they fix its width: 100 wide with caps of 10 and 12 leaves 78.
    if (middle.HasImages())
        DrawGdiplusImage(dc, middle[f], left, o, right - left, middle.GetHeight(), 0);
    const CGDIPImageList& icon = m_lists[Icon];
    if (icon.HasImages()) {
        const int iw = icon.GetWidth() / m_frames, ih = icon.GetHeight();
        DrawGdiplusImage(dc, icon[f], (W - iw) / 2 + o, (H - ih) / 2 + o, 0);
    }
}

LRESULT CSkinTabButton::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    for (CGDIPImageList& list : m_lists)
        list.Release();
    // Passed on, so the template destroys its tooltip window with the button.
    handled = FALSE;
    return 0;
}

} // namespace skin
