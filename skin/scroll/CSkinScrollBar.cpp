/*
 * Replaces a system scroll bar's painting and mouse handling while keeping its messages for
 * setting and getting scroll values. Those values live in m_state, from which SkinScrollGeometry
 * works out the parts for drawing and hit testing. The mouse handlers do not change the position:
 * they send or post requests to the parent, which answers with new scroll info that
 * OnSetScrollInfo stores. A press begins either a thumb drag or a timed repeat on an arrow or page
 * area, and the release ends whichever is running.
 */
#include "scroll/CSkinScrollBar.h"

#include "SkinPaint.h"

namespace skin {

namespace {

// Frames in each strip. The drawing code picks 0 for idle, 1 for hovered and 2 for pressed.
constexpr int kFrames = 4;

// The signed macros matter while the mouse is captured: left of or above the bar a coordinate is
// negative, and 0xFFFB must read as -5, not 65531.
POINT PointOf(LPARAM lParam)
{
    return { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
}

} // namespace

// Read from the window style, so it is false until the window exists.
bool CSkinScrollBar::IsVertical() const
{
    return m_hWnd && (::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & SBS_VERT) != 0;
}

BOOL CSkinScrollBar::SetImages(CImage* firstArrow, CImage* secondArrow, CImage* track, CImage* nearCap, CImage* middle,
    CImage* farCap, CImage* grip)
{
    m_firstArrow.Release();
    m_secondArrow.Release();
    // A missing image leaves its strip empty: nothing of it is drawn.
    m_firstArrow.Create(firstArrow, Gdiplus::ImageFormatPNG, kFrames);
    m_secondArrow.Create(secondArrow, Gdiplus::ImageFormatPNG, kFrames);
    m_track.Load(track, Gdiplus::ImageFormatPNG);
    m_nearCap.Create(nearCap, Gdiplus::ImageFormatPNG, kFrames);
    m_middle.Create(middle, Gdiplus::ImageFormatPNG, kFrames);
    m_farCap.Create(farCap, Gdiplus::ImageFormatPNG, kFrames);
    m_grip.Create(grip, Gdiplus::ImageFormatPNG, kFrames);
    return TRUE;
}

BOOL CSkinScrollBar::SetImagePaths(LPCWSTR firstArrow, LPCWSTR secondArrow, LPCWSTR track, LPCWSTR nearCap,
    LPCWSTR middle, LPCWSTR farCap, LPCWSTR grip, COLORREF background)
{
    m_firstArrow.Release();
    m_secondArrow.Release();
    m_track.Release();
    m_grip.Release();
    m_firstArrow.Create(firstArrow, kFrames);
    m_secondArrow.Create(secondArrow, kFrames);
    // Without a path the piece stays as the Release above left it.
    if (track)
        m_track.Load(track);
    m_nearCap.Create(nearCap, kFrames);
    m_middle.Create(middle, kFrames);
    m_farCap.Create(farCap, kFrames);
    if (grip)
        m_grip.Create(grip, kFrames);
    m_background = background;
    return TRUE;
}

// The geometry knows one axis only; this puts the extent back on the right one. An extent of 20 to
// 60 at thickness 12 gives {0, 20, 12, 60} in a vertical bar and {20, 0, 60, 12} in a horizontal
// one.
RECT CSkinScrollBar::GetPartRect(int part) const
{
    int start = 0, end = 0;
    SkinScrollGeometry(m_state).PartExtent(part, start, end);
    if (IsVertical())
        return { 0, start, m_state.thickness, end };
    return { start, 0, end, m_state.thickness };
}

// Looks at the long axis alone, so a captured cursor beside the bar still hits a part. Callers
// that need the cursor really inside test the part's rectangle as well.
int CSkinScrollBar::HitTest(POINT p) const
{
    return SkinScrollGeometry(m_state).HitTest(IsVertical() ? p.y : p.x);
}

LRESULT CSkinScrollBar::OnSize(UINT, WPARAM, LPARAM lParam, BOOL& handled)
{
    const int w = LOWORD(lParam), h = HIWORD(lParam);
    // The window's size replaces any thickness given through SetThickness.
    m_state.length = IsVertical() ? h : w;
    m_state.thickness = IsVertical() ? w : h;
    // Lets the underlying scroll bar class see the message too.
    handled = FALSE;
    return 0;
}

LRESULT CSkinScrollBar::OnSetScrollInfo(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
    if (!si)
        return 0;
    // Fields outside the mask keep their values, so a caller can change the position alone. Values
    // are stored as given, without clamping.
    if (si->fMask & SIF_RANGE) {
        m_state.minimum = si->nMin;
        m_state.maximum = si->nMax;
    }
    if (si->fMask & SIF_PAGE)
        m_state.page = static_cast<int>(si->nPage);
    if (si->fMask & SIF_POS)
        m_state.position = si->nPos;
    if (wParam)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinScrollBar::OnGetScrollInfo(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
    if (!si)
        return 0;
    if (si->fMask & SIF_PAGE)
        si->nPage = static_cast<UINT>(m_state.page);
    if (si->fMask & SIF_POS)
        si->nPos = m_state.position;
    // Reads -1 after a drag has ended.
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = m_state.trackPosition;
    if (si->fMask & SIF_RANGE) {
        si->nMin = m_state.minimum;
        si->nMax = m_state.maximum;
    }
    return 0;
}

LRESULT CSkinScrollBar::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    RECT client = paint.client();
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    m_track.RepeatDraw(dc, client.left, client.top, client.right, client.bottom, IsVertical());

    POINT cursor {};
    GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    // The look follows the live cursor, not remembered hover state. With the first arrow pressed
    // it shows frame 2 under the cursor and 0 once the cursor leaves; the second arrow shows 1 if
    // the cursor moves there. During a drag both stay idle.
    auto arrowFrame = [&](int part, int pressed) {
        const RECT r = GetPartRect(part);
        if (m_dragging || !PtInRect(&r, cursor))
            return 0;
        return m_pressedArrow == pressed ? 2 : 1;
    };
    if (CGDIPImage* arrow = m_firstArrow[arrowFrame(SB_LINEUP, 1)]) {
        const RECT r = GetPartRect(SB_LINEUP);
        arrow->Draw(dc, r.left, r.top);
    }
    if (m_secondArrow.HasImages()) {
        const RECT r = GetPartRect(SB_LINEDOWN);
        // The pressed frame's height places the arrow whatever its state, so it does not shift
        // between frames.
        const int frameHeight = m_secondArrow[2] ? m_secondArrow[2]->GetHeight() : 0;
        if (CGDIPImage* arrow = m_secondArrow[arrowFrame(SB_LINEDOWN, 2)])
            arrow->Draw(dc, r.left, r.bottom - frameHeight);
    }
    DrawThumb(dc, GetPartRect(SB_THUMBTRACK));
    return 0;
}

void CSkinScrollBar::DrawThumb(HDC dc, const RECT& r) const
{
    if (!dc)
        return;
    const bool vertical = IsVertical();
    auto along
        = [&](const CGDIPImage* image) { return image ? (vertical ? image->GetHeight() : image->GetWidth()) : 0; };
    // The near cap's strip decides between skin and plain drawing. The middle goes first, then the
    // caps and the grip over it.
    if (m_nearCap.HasImages()) {
        if (CGDIPImage* middle = m_middle[m_thumbState]) {
            RECT m = r;
            if (vertical) {
                m.top += along(m_nearCap[0]);
                m.bottom -= along(m_middle[0]);
            } else {
                m.left += along(m_nearCap[0]);
                m.right -= along(m_middle[0]);
            }
            middle->Draw(dc, m.left, m.top, m.right - m.left, m.bottom - m.top);
        }
        if (CGDIPImage* nearCap = m_nearCap[m_thumbState])
            nearCap->Draw(dc, r.left, r.top);
        if (CGDIPImage* farCap = m_farCap[m_thumbState]) {
            if (vertical)
                farCap->Draw(dc, r.left, r.bottom - farCap->GetHeight());
            else
                farCap->Draw(dc, r.right - farCap->GetWidth(), r.top);
        }
        if (CGDIPImage* grip = m_grip[m_thumbState]) {
            const int w = r.right - r.left, h = r.bottom - r.top;
            // Centres the grip: 40 high with a grip of 8 starts at 20 - 4 = 16.
            grip->Draw(dc, r.left + w / 2 - grip->GetWidth() / 2, r.top + h / 2 - grip->GetHeight() / 2);
        }
        return;
    }
    // Without skin images the thumb is a plain outlined box.
    HBRUSH brush = CreateSolidBrush(m_background);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    HPEN pen = CreatePen(PS_SOLID, 1, m_outline);
    HGDIOBJ old = SelectObject(dc, pen);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right, r.top);
    LineTo(dc, r.right, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
    // The pen must leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

LRESULT CSkinScrollBar::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p = PointOf(lParam);
    ::SetCapture(m_hWnd);
    const int part = HitTest(p);
    const RECT first = GetPartRect(SB_LINEUP), second = GetPartRect(SB_LINEDOWN);
    if (PtInRect(&first, p))
        m_pressedArrow = 1;
    else if (PtInRect(&second, p))
        m_pressedArrow = 2;
    if (part == SB_THUMBTRACK) {
        if (SkinScrollGeometry(m_state).CanDrag()) {
            m_dragging = true;
            // Point and position stay fixed for the whole drag: Drag measures from them each time,
            // so rounding does not build up from move to move.
            m_dragStart = p;
            m_state.trackPosition = m_state.position;
            m_dragStartPosition = m_state.position;
            m_thumbState = 2;
            ::PostMessageW(::GetParent(m_hWnd), WM_SYSCOMMAND, IsVertical() ? SC_VSCROLL : SC_HSCROLL, 0);
        }
    } else if (part != kPartNone) {
        // An arrow or page area is held: each timer tick asks for one more step while the button
        // stays down.
        m_heldPart = part;
        m_repeating = true;
        ::SetTimer(m_hWnd, kRepeatTimer, kRepeatMs, nullptr);
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

// The part number doubles as the scroll code in the request, so the parts must keep the SB_
// values.
void CSkinScrollBar::RepeatStep()
{
    ::PostMessageW(::GetParent(m_hWnd), ScrollMessage(), MAKEWPARAM(m_heldPart, 0), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CSkinScrollBar::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam != kRepeatTimer)
        return 0;
    POINT cursor {};
    GetCursorPos(&cursor);
    ::ScreenToClient(m_hWnd, &cursor);
    // Stops paging from running past the cursor. m_repeating stays true, so OnMouseMove does not
    // restart the timer until the cursor has been outside the held part.
    const RECT thumb = GetPartRect(SB_THUMBTRACK);
    if (PtInRect(&thumb, cursor))
        ::KillTimer(m_hWnd, kRepeatTimer); // the thumb has reached the cursor
    else
        RepeatStep();
    return 0;
}

void CSkinScrollBar::Drag(POINT p)
{
    const int delta = IsVertical() ? p.y - m_dragStart.y : p.x - m_dragStart.x;
    const int moved = SkinScrollGeometry(m_state).DragPosition(m_dragStartPosition, delta);
    // Small moves that round to the same position send nothing.
    if (moved == m_state.trackPosition)
        return;
    m_state.trackPosition = moved;
    ::SendMessageW(::GetParent(m_hWnd), TrackMessage(), static_cast<WPARAM>(moved), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinScrollBar::EndDrag()
{
    // Both messages are posted, so they arrive in this order: the final position, then the end of
    // the scroll. The track position is read before it is reset.
    m_dragging = false;
    HWND parent = ::GetParent(m_hWnd);
    ::PostMessageW(
        parent, TrackMessage(), static_cast<WPARAM>(m_state.trackPosition), reinterpret_cast<LPARAM>(m_hWnd));
    ::PostMessageW(parent, ScrollMessage(), SB_ENDSCROLL, reinterpret_cast<LPARAM>(m_hWnd));
    m_state.trackPosition = -1;
}

LRESULT CSkinScrollBar::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // One request yields one WM_MOUSELEAVE, so it is renewed at each move.
    TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&track);
    const POINT p = PointOf(lParam);
    if (m_dragging)
        Drag(p);
    const int part = HitTest(p);
    // Sliding off the held part pauses the repeat; coming back steps at once and restarts the
    // timer.
    if (m_heldPart != kPartNone) {
        const RECT held = GetPartRect(m_heldPart);
        if (PtInRect(&held, p) && !m_repeating) {
            RepeatStep();
            ::SetTimer(m_hWnd, kRepeatTimer, kRepeatMs, nullptr);
            m_repeating = true;
        } else if (!PtInRect(&held, p) && m_repeating) {
            ::KillTimer(m_hWnd, kRepeatTimer);
            m_repeating = false;
        }
    } else if (part != m_lastHoverPart) {
        // The first move onto another part is only noted; the thumb's look is settled by the next
        // move there.
        m_lastHoverPart = part;
        return 0;
    }
    if (part == SB_THUMBTRACK)
        m_thumbState = wParam == MK_LBUTTON ? 2 : 1;
    else if (wParam != MK_LBUTTON)
        m_thumbState = 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
    return 0;
}

LRESULT CSkinScrollBar::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&)
{
    ::ReleaseCapture();
    m_pressedArrow = 0;
    if (m_dragging) {
        EndDrag();
    } else if (m_heldPart != kPartNone) {
        if (m_repeating)
            ::KillTimer(m_hWnd, kRepeatTimer);
        m_repeating = false;
        m_heldPart = kPartNone;
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinScrollBar::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (!IsVertical())
        return 0;
    // The wheel distance is signed: 120 asks for a page up, -120 for a page down. One message
    // makes one page whatever its size.
    const short delta = static_cast<short>(HIWORD(wParam));
    ::PostMessageW(
        ::GetParent(m_hWnd), WM_VSCROLL, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN, reinterpret_cast<LPARAM>(m_hWnd));
    m_heldPart = kPartNone;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

LRESULT CSkinScrollBar::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    // The arrows need no reset, since OnPaint looks at the cursor itself.
    m_thumbState = 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

} // namespace skin
