#pragma once

// A horizontal overlay slider: a track picture (empty left half, filled right half), the filled
// part up to the thumb, and a thumb strip of four frames (normal, hover, dragging, disabled).
// Tells the page of moves (33768) and of the release (33769) with the value.

#include "imageview/overlay/CZPBitmapWindow.h"

namespace viewer {

class CZPBitmapSliderBar : public CZPBitmapWindow {
public:
    enum VisualState { kNormal = 0, kHover = 1, kDragging = 2, kDisabled = 3 };

    CZPBitmapSliderBar(IVirtualBaseLayer* owner, int thumbWidth, int thumbHeight);

    // The thumb's left edge for a value on a slider `width` wide.
    static int ValueToPos(int value, int width, int thumbWidth, int minimum, int maximum);
    // The value under a point `x` pixels into the slider.
    static int PosToValue(int x, int width, int thumbWidth, int minimum, int maximum);

    void SetRange(int minimum, int maximum);
    void GetRange(int* minimum, int* maximum) const;
    void SetValue(int value);
    int GetValue() const { return m_value; }
    int SetTrackImage(const ATL::CImage* picture);
    void SetEnabled(int value) override;
    // The thumb, in client coordinates.
    void GetFrameRect(RECT* rect) override;
    void ReleaseImage() override;
    int GetImageWidth() const override { return m_track.width; }
    void BlendInto(DWORD* pixels, int width, int height) override;
    int ValueToPos(int value) const;
    int PosToValue(int x) const;
    int GetVisualState() const { return m_visual; }

    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override { return OnLButtonDown(flags, x, y); }
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave() override;
    int HitTest(int x, int y) override;
    int PtInLayer(int x, int y) override;

protected:
    void BlendSelf(overlay::PixelBuffer target, const RECT& at, const RECT& area) override;
    RECT PaintRect() override { return SliderRect(); }

private:
    // The whole slider in client coordinates (GetFrameRect answers the thumb).
    RECT SliderRect();
    bool CursorOnThumb();
    void BlendParts(overlay::PixelBuffer target, const RECT& at, const RECT& area, bool withEmptyTrack);

    OverlayImage m_track;
    int m_visual { kNormal };
    int m_minimum { 0 };
    int m_maximum { 0 };
    int m_value { 0 };
    int m_thumbWidth;
    int m_thumbHeight;
};

} // namespace viewer
