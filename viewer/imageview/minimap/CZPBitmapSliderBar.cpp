/*
 * Turns mouse positions into a value within a range and draws the track and thumb for it. A press
 * takes the capture and passes through OnMouseMove, which stores and reports each changed value;
 * the release reports the final one and then gives up the capture. m_visual is both the state of
 * this sequence and the index of the thumb frame to draw. GetFrameRect answers the thumb, so code
 * that needs the whole slider goes through SliderRect.
 */
#include "imageview/minimap/CZPBitmapSliderBar.h"

#include "core/frame/CVirtualFrame.h"
#include "winuser.h"

#include <algorithm>

namespace viewer {

CZPBitmapSliderBar::CZPBitmapSliderBar(IVirtualBaseLayer* owner, int thumbWidth, int thumbHeight)
    : CZPBitmapWindow(owner)
    , m_thumbWidth(thumbWidth)
    , m_thumbHeight(thumbHeight)
{
}

// The thumb travels over width - thumbWidth pixels and the value under the mouse is read at the
// thumb's middle, so both directions use that travel: the thumb never runs past the right end,
// moves right with every value, and sits under the mouse that drags it.
int CZPBitmapSliderBar::ValueToPos(int value, int width, int thumbWidth, int minimum, int maximum)
{
    if (value <= minimum)
        return 0;
    if (value >= maximum)
        return width - thumbWidth;
    // The two returns above also cover an empty range, so the divisor is never zero here. On a
    // slider 210 wide with a thumb of 10 and a range of 0 to 100, value 25 gives 200 * 25 / 100 =
    // 50.
    return int(double(width - thumbWidth) * double(value - minimum) / double(maximum - minimum));
}

int CZPBitmapSliderBar::PosToValue(int x, int width, int thumbWidth, int minimum, int maximum)
{
    const int half = thumbWidth / 2;
    if (x <= half)
        return minimum;
    // A slider no wider than its thumb has no travel to divide by, so it answers here. In the
    // example of width 210 and thumb 10, x = 55 passes both tests and gives 50 / 200 * 100 = 25.
    if (x >= width - half || width <= thumbWidth)
        return maximum;
    return int(double(x - half) / double(width - thumbWidth) * double(maximum - minimum) + minimum);
}

int CZPBitmapSliderBar::ValueToPos(int value) const
{
    return ValueToPos(value, GetWidth(), m_thumbWidth, m_minimum, m_maximum);
}

int CZPBitmapSliderBar::PosToValue(int x) const
{
    return PosToValue(x, GetWidth(), m_thumbWidth, m_minimum, m_maximum);
}

void CZPBitmapSliderBar::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CZPBitmapSliderBar::GetRange(int* minimum, int* maximum) const
{
    if (minimum)
        *minimum = m_minimum;
    if (maximum)
        *maximum = m_maximum;
}

void CZPBitmapSliderBar::SetValue(int value)
{
    // The value is held to the range in force now. The range starts as 0 to 0, so SetRange has to
    // come before SetValue or the value becomes 0.
    m_value = std::min(std::max(value, m_minimum), m_maximum);
}

int CZPBitmapSliderBar::SetTrackImage(const ATL::CImage* picture)
{
    // The track goes through the same conversion as the thumb strip, then is moved aside.
    OverlayImage thumb = std::move(m_image);
    const int colourMode = m_colourMode;
    const int state = m_state;
    const int taken = CZPBitmapWindow::SetImage(picture);
    if (taken)
        m_track = std::move(m_image);
    // The thumb strip, colour mode and state are put back whether or not the track was accepted,
    // so a failed call leaves the slider's look as it was.
    m_image = std::move(thumb);
    m_colourMode = colourMode;
    m_state = state;
    return taken;
}

void CZPBitmapSliderBar::ReleaseImage()
{
    CZPBitmapWindow::ReleaseImage();
    m_track = {};
}

void CZPBitmapSliderBar::SetEnabled(int value)
{
    CZPBitmapWindow::SetEnabled(value);
    m_visual = value ? kNormal : kDisabled;
}

RECT CZPBitmapSliderBar::SliderRect()
{
    RECT r {};
    // The qualified call is essential: this class's own GetFrameRect calls SliderRect, so a plain
    // call would recurse without end.
    CZPBitmapWindow::GetFrameRect(&r);
    return r;
}

void CZPBitmapSliderBar::GetFrameRect(RECT* rect)
{
    if (!rect)
        return;
    const RECT r = SliderRect();
    const int x = r.left + ValueToPos(m_value);
    *rect = { x, r.top, x + m_thumbWidth, r.top + m_thumbHeight };
}

int CZPBitmapSliderBar::PtInLayer(int x, int y)
{
    // The whole slider takes the mouse, not just the thumb, which is why a press beside the thumb
    // can move it there.
    const RECT r = SliderRect();
    return PtInRect(&r, POINT { x, y }) ? 1 : 0;
}

int CZPBitmapSliderBar::HitTest(int x, int y)
{
    return PtInLayer(x, y);
}

bool CZPBitmapSliderBar::CursorOnThumb()
{
    RECT thumb {};
    GetFrameRect(&thumb);
    return PtInRect(&thumb, CursorInClient()) != 0;
}

void CZPBitmapSliderBar::BlendParts(overlay::PixelBuffer target, const RECT& at, const RECT& area, bool withEmptyTrack)
{
    const int w = at.right - at.left;
    const int pos = ValueToPos(m_value);
    // Clipping to the area also shifts the source by the same amount, so a partial repaint shows
    // the matching part of the picture.
    auto blend = [&](const OverlayImage& image, int imageX, RECT part) {
        RECT clip {};
        if (image.width == 0 || !IntersectRect(&clip, &part, &area))
            return;
        overlay::PixelBlendOpacity(target, clip.left, clip.top, image.Buffer(), imageX + (clip.left - part.left),
            clip.top - part.top, clip.right - clip.left, clip.bottom - clip.top, m_opacity);
    };
    if (withEmptyTrack)
        blend(m_track, 0, at);
    // The filled half starts w pixels into the track picture. With w = 200 and the thumb at 50,
    // source columns 200 to 249 cover the first 50 pixels of the slider.
    blend(m_track, w, { at.left, at.top, at.left + std::min(pos, w), at.bottom });
    blend(m_image, m_visual * m_thumbWidth,
        { at.left + pos, at.top, at.left + pos + m_thumbWidth, at.top + m_thumbHeight });
}

void CZPBitmapSliderBar::BlendSelf(overlay::PixelBuffer target, const RECT& at, const RECT& area)
{
    BlendParts(target, at, area, true);
}

void CZPBitmapSliderBar::BlendInto(DWORD* pixels, int width, int height)
{
    const RECT r = SliderRect();
    // The empty track is left out here, and the buffer is addressed in client coordinates with
    // rows of exactly width pixels.
    BlendParts({ pixels, width, height, width }, r, r, false);
}

int CZPBitmapSliderBar::OnLButtonDown(UINT flags, int x, int y)
{
    if (!m_enabled || !m_frame)
        return 0;
    m_frame->SetCaptureLayer(this);
    m_visual = kDragging;
    // The dragging state and the added button flag lead straight into the drag branch, so the
    // value follows the press without waiting for a move.
    OnMouseMove(flags | MK_LBUTTON, x, y);
    return 1;
}

int CZPBitmapSliderBar::OnMouseMove(UINT flags, int, int)
{
    if (!m_enabled || !m_frame)
        return 0;
    if ((flags & MK_LBUTTON) && m_visual == kDragging) {
        const int half = m_thumbWidth / 2;
        // A captured cursor can be outside the slider. The inner max keeps the upper bound from
        // falling below the lower one on a very narrow slider, which std::clamp requires.
        const int x = std::clamp(int(CursorInClient().x - SliderRect().left), half, std::max(half, GetWidth() - half));
        const int value = PosToValue(x);
        // Several pixels can map to the same value; only a real change is reported and redrawn.
        if (value != m_value) {
            SetValue(value);
            Notify(kNotifySliderMoved, WPARAM(m_id), LPARAM(m_value));
            SetRedrawFlag(1);
            RedrawNow();
        }
        return 1;
    }
    if (CursorOnThumb()) {
        if (m_visual != kHover) {
            m_visual = kHover;
            m_frame->SetHoverLayer(this);
            RedrawNow();
        }
    } else if (m_visual == kHover) {
        OnMouseLeave();
    }
    return 1;
}

int CZPBitmapSliderBar::OnLButtonUp(UINT, int, int)
{
    if (!m_enabled || !IsCaptureLayer())
        return 0;
    Notify(kNotifySliderReleased, WPARAM(m_id), LPARAM(m_value));
    // A drag can end away from the thumb, so the cursor decides between the normal and hover
    // frames.
    if (!CursorOnThumb()) {
        m_visual = kNormal;
        m_frame->ClearHoverLayer();
    } else {
        m_visual = kHover;
    }
    m_frame->ReleaseCaptureLayer();
    RedrawNow();
    return 1;
}

int CZPBitmapSliderBar::OnMouseLeave()
{
    if (!IsHoverLayer())
        return 0;
    m_visual = kNormal;
    m_frame->ClearHoverLayer();
    RedrawNow();
    return 1;
}

} // namespace viewer
