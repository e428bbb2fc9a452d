/*
 * Draws a horizontal slider and turns mouse input into values posted to a listener window. The
 * state is kept twice, as m_value in range units and as m_offset in pixels from the left margin:
 * SetPos derives the offset from the value, while the mouse handlers set the offset first and
 * derive the value from it. A drag posts WM_SKINSLIDER_CHANGING as the value changes and
 * WM_SKINSLIDER_CHANGED on release, and ticks can pull value and offset to a fixed spot. The Ex
 * variant shows the value in a balloon and accepts values back from it.
 */
#include "slider/CSkinSlider.h"

#include "SkinPaint.h"
#include "popup/CBalloonCtrl.h"

#include <algorithm>
#include <cmath>

namespace skin {

namespace {

constexpr int kFrames = 4;

void Load(CGDIPImage& image, CImage* from)
{
    // Released first, so passing null clears a picture that was set earlier.
    image.Release();
    if (from)
        image.Load(from, Gdiplus::ImageFormatPNG);
}

} // namespace

int SliderPixelToValue(int offset, int width, int minimum, int maximum)
{
    if (width <= 0 || maximum <= minimum)
        return minimum;
    const double perValue = double(width) / double(maximum - minimum);
    const double value = std::ceil(offset / perValue + minimum);
    return static_cast<int>(std::clamp(value, double(minimum), double(maximum)));
}

// The reverse mapping, also rounded up, so a round trip can shift a pixel: offset 51 gives value
// 26, which maps back to 52.
int SliderValueToPixel(int value, int width, int minimum, int maximum)
{
    if (maximum <= minimum || width <= 0)
        return 0;
    const int p = static_cast<int>(std::ceil(double(width) / double(maximum - minimum) * (value - minimum)));
    return p > width ? width : p;
}

void CSkinSlider::SetImages(CImage* emptyMiddle, CImage* emptyLeft, CImage* emptyRight, CImage* filledMiddle,
    CImage* filledLeft, CImage* filledRight, CImage* thumb, CImage* background, CImage* emptyMark, CImage* filledMark)
{
    Load(m_emptyMiddle, emptyMiddle);
    Load(m_emptyLeft, emptyLeft);
    Load(m_emptyRight, emptyRight);
    Load(m_filledMiddle, filledMiddle);
    Load(m_filledLeft, filledLeft);
    Load(m_filledRight, filledRight);
    Load(m_background, background);
    Load(m_emptyMark, emptyMark);
    Load(m_filledMark, filledMark);
    m_thumb.Create(thumb, Gdiplus::ImageFormatPNG, kFrames);
}

// Leaves the filled pictures and both marks as they were, unlike SetImages.
void CSkinSlider::SetBarImages(CImage* middle, CImage* left, CImage* right, CImage* thumb, CImage* background)
{
    Load(m_emptyMiddle, middle);
    Load(m_emptyLeft, left);
    Load(m_emptyRight, right);
    Load(m_background, background);
    m_thumb.Create(thumb, Gdiplus::ImageFormatPNG, kFrames);
}

// Touches neither m_value nor m_offset; a SetPos afterwards fits both to the new range.
void CSkinSlider::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
}

int CSkinSlider::UsableWidth() const
{
    RECT client {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &client);
    // Without a window the client rectangle is empty and the width is 0. A SetPos made that early
    // keeps its value but puts the offset at 0, so the thumb needs another SetPos once the window
    // has its size.
    return std::max(0, int(client.right - client.left) - m_leftMargin - m_rightMargin);
}

int CSkinSlider::PixelToValue() const
{
    return SliderPixelToValue(m_offset, UsableWidth(), m_min, m_max);
}

int CSkinSlider::ValueToPixel(int value) const
{
    return SliderValueToPixel(value, UsableWidth(), m_min, m_max);
}

// Clamps, moves the thumb and repaints, but tells the listener nothing; callers that want a
// notification post it themselves. A reversed range falls back to the minimum, since std::clamp
// requires ordered bounds.
void CSkinSlider::SetPos(int value)
{
    m_value = m_max < m_min ? m_min : std::clamp(value, m_min, m_max);
    m_offset = ValueToPixel(m_value);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

RECT CSkinSlider::ThumbRect(int offset) const
{
    const CGDIPImage* frame = m_thumb[0];
    const int w = frame ? frame->GetWidth() : 0;
    const int h = frame ? frame->GetHeight() : 0;
    // The thumb is centred on the offset, so at offset 0 half of it reaches left of the margin.
    const int left = offset + m_leftMargin - w / 2;
    return { left, 0, left + w, m_emptyMiddle.IsLoaded() ? m_emptyMiddle.GetHeight() : h };
}

void CSkinSlider::OffsetFromMouse(int x)
{
    // While the mouse is captured x can lie outside the window, even below zero, hence the clamp.
    m_offset = std::clamp(x - m_leftMargin, 0, UsableWidth());
}

void CSkinSlider::Post(UINT message) const
{
    // Posted, not sent: the handler here finishes first, and the message carries the value as it
    // was at this moment.
    if (m_listener)
        ::PostMessageW(m_listener, message, static_cast<WPARAM>(m_value), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CSkinSlider::OnPaint(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd, reinterpret_cast<HDC>(wParam));
    HDC dc = paint.dc();
    const RECT& client = paint.client();
    const int middleHeight = m_emptyMiddle.GetHeight();
    RECT t { client.left, client.bottom / 2 - middleHeight / 2, client.right, 0 };
    t.bottom = t.top + middleHeight;
    const int th = t.bottom - t.top, tw = t.right - t.left;
    auto draw = [&](const CGDIPImage& image, int x, int y, int w, int h) {
        if (image.IsLoaded())
            image.Draw(dc, x, y, w, h);
    };
    draw(m_background, client.left, client.top, client.right - client.left, client.bottom - client.top);
    draw(m_emptyLeft, t.left, t.top, m_emptyLeft.GetWidth(), th);
    draw(m_emptyMiddle, t.left + m_emptyLeft.GetWidth(), t.top, tw, th);
    draw(m_emptyRight, t.right - m_emptyRight.GetWidth(), t.top, m_emptyRight.GetWidth(), m_emptyRight.GetHeight());
    draw(m_emptyMark, tw / 2 - m_emptyMark.GetWidth() / 2, t.top, m_emptyMark.GetWidth(), m_emptyMark.GetHeight());
    // The filled parts go over the empty bar drawn above, so this order must stay; m_offset
    // decides how far they reach.
    if (m_offset > 0)
        draw(m_filledLeft, t.left, t.top, m_filledLeft.GetWidth(), th);
    if (m_offset > 0)
        draw(m_filledMiddle, t.left + m_filledLeft.GetWidth(), t.top, m_offset, th);
    if (m_offset > t.right - m_filledRight.GetWidth())
        draw(m_filledRight, t.right - m_filledRight.GetWidth(), t.top, m_filledRight.GetWidth(),
            m_filledRight.GetHeight());
    const int c = tw / 2 - m_filledMark.GetWidth() / 2;
    if (m_offset > c)
        draw(m_filledMark, c, t.top, m_filledMark.GetWidth(), m_filledMark.GetHeight());
    // A disabled slider is drawn without its thumb.
    if (m_thumb.HasImages() && ::IsWindowEnabled(m_hWnd)) {
        const RECT thumb = ThumbRect(m_offset);
        if (const CGDIPImage* frame = m_thumb[m_thumbState])
            frame->Draw(dc, thumb.left, 0);
    }
    return 0;
}

LRESULT CSkinSlider::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    ::SetCapture(m_hWnd);
    // With the capture taken, moves outside the window still arrive here, and this flag makes
    // OnMouseMove treat them as a drag. A press anywhere on the bar jumps the thumb there at once.
    m_dragging = true;
    OffsetFromMouse(GET_X_LPARAM(lParam));
    m_thumbState = 2;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    const int v = PixelToValue();
    if (v != m_value && m_listener) {
        m_value = v;
        Post(WM_SKINSLIDER_CHANGING);
    }
    return 0;
}

LRESULT CSkinSlider::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // Windows drops a leave or hover request once it has fired, so it is made again on every move.
    TRACKMOUSEEVENT track { sizeof track, TME_LEAVE | TME_HOVER, m_hWnd, kHoverMs };
    TrackMouseEvent(&track);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (m_dragging) {
        OffsetFromMouse(x);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        const int v = PixelToValue();
        if (v != m_value && m_listener) {
            m_value = v;
            // Runs before the post, so the listener receives the tick's value when one applies.
            SnapToTicks();
            Post(WM_SKINSLIDER_CHANGING);
        }
    } else {
        const RECT thumb = ThumbRect(m_offset);
        const CGDIPImage* frame = m_thumb[0];
        // Uses the frame's own height, because ThumbRect ends at the bar picture's height when
        // that is loaded.
        const RECT hot { thumb.left, 0, thumb.right, frame ? frame->GetHeight() : 0 };
        m_thumbState = PtInRect(&hot, POINT { x, y }) ? 1 : 0;
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    // Must follow SnapToTicks, which compares against the previous position to find the direction.
    // Reading the cursor anew also picks up a move SnapToTicks made, so the next direction is
    // measured from there.
    GetCursorPos(&m_lastCursor);
    return 0;
}

LRESULT CSkinSlider::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    m_dragging = false;
    OffsetFromMouse(GET_X_LPARAM(lParam));
    ::ReleaseCapture();
    m_thumbState = 0;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    if (m_listener) {
        SnapToTicks();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        Post(WM_SKINSLIDER_CHANGED);
    }
    return 0;
}

LRESULT CSkinSlider::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    m_thumbState = 0;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

// Pulls the slider to a tick's value when the current one lies within its from-to span, both ends
// included: with a tick of 45 to 55 at 50, value 47 becomes 50. The first match in m_ticks wins
// where spans overlap.
void CSkinSlider::SnapToTicks()
{
    const int v = PixelToValue();
    POINT cursor {};
    GetCursorPos(&cursor);
    const bool movingRight = cursor.x > m_lastCursor.x;
    for (const SliderTick& tick : m_ticks) {
        if (v < tick.from || v > tick.to)
            continue;
        SetPos(tick.value);
        // The cursor is moved once on entering a tick; m_snapped blocks further moves until a
        // value outside all ticks clears it. Otherwise each mouse move inside the span would drag
        // the pointer back.
        if (m_snapped)
            return;
        const RECT thumb = ThumbRect(m_offset);
        POINT at { movingRight ? std::max<int>(thumb.left, ValueToPixel(tick.from))
                               : std::min<int>(thumb.right, ValueToPixel(tick.to)),
            0 };
        ::ClientToScreen(m_hWnd, &at);
        SetCursorPos(at.x, cursor.y);
        m_snapped = true;
        return;
    }
    m_snapped = false;
}

// ---- with a balloon -----------------------------------------------------------------------

void CSkinSliderEx::ShowBalloon(UINT milliseconds)
{
    // The balloon is optional, so without one no timer is started either.
    if (!m_balloon)
        return;
    m_balloon->SetValue(m_value);
    m_balloon->Show(true, false);
    m_balloon->SetPosition(m_offset);
    ::SetTimer(m_hWnd, kBalloonTimer, milliseconds, nullptr);
}

// Reached through the hover request OnMouseMove makes; starts no hide timer, unlike ShowBalloon.
LRESULT CSkinSliderEx::OnMouseHover(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_balloon) {
        m_balloon->Show(true, true);
        m_balloon->SetPosition(m_offset);
        m_balloon->SetValue(m_value);
    }
    return 0;
}

LRESULT CSkinSliderEx::OnBalloonValue(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // SetPos clamps first, so the post below carries the accepted value: 150 in a range of 0 to
    // 100 is reported as 100.
    SetPos(static_cast<int>(wParam));
    Post(WM_SKINSLIDER_CHANGED);
    return 0;
}

LRESULT CSkinSliderEx::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    // A window timer repeats until killed, so killing it here makes the hide happen once per
    // ShowBalloon.
    if (wParam == kBalloonTimer) {
        ::KillTimer(m_hWnd, kBalloonTimer);
        if (m_balloon)
            m_balloon->Show(false, true);
    }
    return 0;
}

} // namespace skin
