/*
 * Draws an image button by states and keeps its text, background copy and tooltip in step with
 * window messages. Each SetImage overload loads the strip, notes its size and ends in AfterImage,
 * which maps states to frames. CurrentFrame turns the template's pressed and hover flags, the
 * enabled state and the check state into one frame, and DoPaint lays background, frame and text
 * over one another in a buffer. Handlers that set handled to FALSE let the message go on to the
 * base template.
 */
#include "buttons/CImageButton.h"

namespace skin {

void CImageButton::AfterImage(int frames)
{
    if (m_tip)
        ::SetWindowLongPtrW(m_tip, GWL_STYLE, ::GetWindowLongPtrW(m_tip, GWL_STYLE) | TTS_ALWAYSTIP);
    m_frames = frames;
    // The arguments are the normal, pushed, hover and disabled frames, so only the middle two
    // trade places between the strip layouts.
    if (m_loginStyle)
        SetImages(0, 1, 2, 3);
    else
        SetImages(0, 2, 1, 3);
    m_dwExtendedStyle |= BMPBTN_HOVER;
}

void CImageButton::SetImage(CImage* image, const GUID& format, int frames)
{
    m_images.Create(image, format, frames);
    m_stripWidth = m_images.GetWidth();
    m_stripHeight = m_images.GetHeight();
    AfterImage(frames);
}

void CImageButton::SetImage(LPCWSTR path, int frames)
{
    m_images.Create(path, frames);
    m_stripWidth = m_images.GetWidth();
    m_stripHeight = m_images.GetHeight();
    AfterImage(frames);
}

void CImageButton::SetImage(LPCWSTR path, int width, int frames)
{
    m_images.Create(path, width, frames);
    // The caller's width counts as that of the whole strip: 120 with 4 frames makes GetStateWidth
    // return 30.
    m_stripWidth = width;
    m_stripHeight = m_images.GetHeight();
    AfterImage(frames);
}

void CImageButton::SetImage(UINT resourceId, int frames, LPCWSTR resourceType, HINSTANCE module)
{
    m_images.Create(resourceId, frames, resourceType, module);
    m_stripWidth = m_images.GetWidth();
    m_stripHeight = m_images.GetHeight();
    AfterImage(frames);
}

void CImageButton::SetImage(UINT resourceId, int width, int frames, LPCWSTR resourceType, HINSTANCE module)
{
    m_images.Create(resourceId, width, frames, resourceType, module);
    m_stripWidth = width;
    m_stripHeight = m_images.GetHeight();
    AfterImage(frames);
}

void CImageButton::SetCheckState(int state)
{
    m_checked = state;
    // The state may be set before the window exists; UpdateWindow makes the change visible without
    // waiting for the queue.
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

void CImageButton::CreateBackgroundDC(HDC parentBuffer)
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return; // keeps an earlier copy
    // The parent's buffer is laid out in its client coordinates, so the button's place there is
    // where copying starts.
    const RECT at = RectInParent(m_hWnd);
    m_background.Capture(parentBuffer, at.left, at.top, client.right, client.bottom);
}

void CImageButton::SetToolTip(LPCWSTR text, int maxWidth, int balloon, int centred, int manual)
{
    // Exactly 1 leaves showing and hiding to ShowToolTip and HideToolTip; 0 leaves them to mouse
    // hover and leave.
    m_manualTip = manual;
    m_tipText = text ? text : u"";
    m_tooltip.Create(m_hWnd, m_tipText.c_str(), maxWidth, balloon != 0, centred != 0, manual == 1);
}

void CImageButton::ShowTipAtCorner()
{
    RECT r {};
    ::GetWindowRect(m_hWnd, &r);
    m_tooltip.Activate(true);
    m_tooltip.TrackPosition(r.left, r.top);
}

void CImageButton::ShowToolTip()
{
    if (m_manualTip == 1 && m_tooltip.IsValid())
        ShowTipAtCorner();
}

void CImageButton::HideToolTip()
{
    if (m_manualTip == 1 && m_tooltip.IsValid())
        m_tooltip.Activate(false);
}

int CImageButton::CurrentFrame() const
{
    int frame = -1;
    if (m_fPressed)
        frame = m_nImage[_nImagePushed];
    else if ((m_dwExtendedStyle & BMPBTN_HOVER) && m_fMouseOver)
        frame = m_nImage[_nImageFocusOrHover];
    else if (!::IsWindowEnabled(m_hWnd))
        frame = m_nImage[_nImageDisabled];
    // Overrides the hover frame, so a checked button looks pressed under the mouse too; while
    // disabled the check has no effect.
    if (m_checked && ::IsWindowEnabled(m_hWnd))
        frame = m_nImage[_nImagePushed];
    if (frame == -1)
        frame = m_nImage[_nImageNormal];
    return frame;
}

void CImageButton::DoPaint(HDC target)
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    // Its destructor copies the result to the target, on the early return below as well.
    WTL::CMemoryDC buffer(target, client);
    HDC dc = buffer.m_hDC;
    SetBkMode(dc, TRANSPARENT);
    m_background.Draw(dc, client.right, client.bottom);
    if (m_loginStyle && !m_images.HasImages()) {
        DrawCaptionBox(dc, client);
        return;
    }
    DrawGdiplusImage(dc, m_images[CurrentFrame()], 0, 0, 0);
    if (!m_text.empty()) {
        RECT t = client;
        t.left += m_offset.x;
        t.top += m_offset.y;
        if (m_rightMargin > 0)
            t.right -= m_rightMargin;
        const HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
        const COLORREF oldColour = ::SetTextColor(dc, m_textColour);
        DrawTextW(dc, m_text.c_str(), int(m_text.size()), &t, m_format);
        ::SetTextColor(dc, oldColour);
        if (oldFont)
            SelectObject(dc, oldFont);
    }
}

void CImageButton::DrawCaptionBox(HDC dc, const RECT& client)
{
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, &client, white);
    HBRUSH frame = CreateSolidBrush(RGB(170, 187, 204));
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
    WCHAR caption[256] {};
    ::GetWindowTextW(m_hWnd, caption, 256);
    RECT t = client;
    // The caption box uses the parent's font, not m_font.
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(::GetParent(m_hWnd), WM_GETFONT, 0, 0)));
    DrawTextW(dc, caption, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
}

LRESULT CImageButton::OnCreate(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    // The text given to Create is the window's text without a WM_SETTEXT.
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    m_text = create && create->lpszName ? create->lpszName : u"";
    handled = FALSE;
    return 0;
}

LRESULT CImageButton::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_tip && ::IsWindow(m_tip))
        ::DestroyWindow(m_tip);
    m_tip = nullptr;
    m_background.Reset();
    m_images.Release();
    handled = FALSE;
    return 0;
}

LRESULT CImageButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_fMouseOver) {
        m_fMouseOver = 0;
        Repaint();
    }
    // Only a tip that hover raised is taken down here; a manual one is left to HideToolTip.
    if (m_tooltip.IsValid() && m_tipShown && m_manualTip == 0) {
        m_tooltip.Activate(false);
        m_tipShown = 0;
    }
    return 0;
}

LRESULT CImageButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Windows ends hover tracking once it has sent WM_MOUSEHOVER, so each move asks again;
    // m_tipShown keeps the tip from being raised twice.
    TRACKMOUSEEVENT track { sizeof track, TME_LEAVE | TME_HOVER, m_hWnd, kHoverMs };
    TrackMouseEvent(&track);
    handled = FALSE; // the template's step follows
    return 0;
}

LRESULT CImageButton::OnMouseHover(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_tooltip.IsValid() && !m_tipShown && m_manualTip == 0) {
        m_tipShown = 1;
        ShowTipAtCorner();
    }
    return 0;
}

LRESULT CImageButton::OnSetText(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    // DoPaint draws this copy; the message goes on so that the window's own text, which
    // DrawCaptionBox reads, changes too.
    m_text = text ? text : u"";
    handled = FALSE;
    return 0;
}

LRESULT CImageButton::OnSetFont(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    m_font = reinterpret_cast<HFONT>(wParam);
    // The low word of lParam is the sender's redraw flag.
    if (LOWORD(lParam) && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

} // namespace skin
