#pragma once

// A horizontal slider drawn from images: track (empty and filled), optional centre mark,
// four-state thumb and background. Reports to one listener by posted messages and can snap
// to ticks.

#include "Grafolo.h"
#include "atlimage.h"
#include "atlwin.h"

#include <vector>

namespace skin {

// Posted to the listener: wParam = the value, lParam = the slider window.
constexpr UINT WM_SKINSLIDER_CHANGING = WM_USER + 3000;
constexpr UINT WM_SKINSLIDER_CHANGED = WM_USER + 3001;

// While the value lies in [from, to] it is set to value. The fourth int is never read.
struct SliderTick {
    int from { 0 };
    int to { 0 };
    int value { 0 };
    int unused { 1 };
};

// Pixel ↔ value over a usable track of `width` pixels; a track of no width or a range of no
// width gives the minimum (and pixel 0).
int SliderPixelToValue(int offset, int width, int minimum, int maximum);
int SliderValueToPixel(int value, int width, int minimum, int maximum);

class CSkinSlider : public CWindowImpl<CSkinSlider> {
public:
    DECLARE_WND_CLASS_EX(u"SkinSlider", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT kHoverMs = 10;

    BEGIN_MSG_MAP(CSkinSlider)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    END_MSG_MAP()

    void SetImages(CImage* emptyMiddle, CImage* emptyLeft, CImage* emptyRight, CImage* filledMiddle, CImage* filledLeft,
        CImage* filledRight, CImage* thumb, CImage* background, CImage* emptyMark, CImage* filledMark);
    void SetBarImages(CImage* middle, CImage* left, CImage* right, CImage* thumb, CImage* background);
    void SetRange(int minimum, int maximum);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetListener(HWND listener) { m_listener = listener; }
    int GetPos() const { return m_value; }
    void SetPos(int value);
    void AddTick(const SliderTick& tick) { m_ticks.push_back(tick); }
    void AddTick(int from, int to, int value) { m_ticks.push_back({ from, to, value, 1 }); }

    int PixelToValue() const;
    int ValueToPixel(int value) const;
    int UsableWidth() const;
    int ThumbOffset() const { return m_offset; }
    int ThumbState() const { return m_thumbState; }
    bool IsDragging() const { return m_dragging; }
    RECT ThumbRect(int offset) const;

protected:
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);

    void OffsetFromMouse(int x);
    void SnapToTicks();
    void Post(UINT message) const;

    CGDIPImage m_filledLeft, m_filledRight, m_emptyLeft, m_emptyRight, m_emptyMiddle, m_filledMiddle, m_background,
        m_emptyMark, m_filledMark;
    CGDIPImageList m_thumb;
    int m_value { 0 };
    int m_min { 0 };
    int m_max { 0 };
    int m_offset { 0 };
    bool m_dragging { false };
    int m_leftMargin { 6 };
    int m_rightMargin { 6 };
    int m_thumbState { 0 };
    HWND m_listener { nullptr };
    std::vector<SliderTick> m_ticks;
    POINT m_lastCursor {};
    bool m_snapped { false };
};

class CBalloonCtrl;

// The slider with a value balloon above its thumb.
class CSkinSliderEx : public CSkinSlider {
public:
    static constexpr UINT_PTR kBalloonTimer = 1;

    BEGIN_MSG_MAP(CSkinSliderEx)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_USER + 1001, OnBalloonValue)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    CHAIN_MSG_MAP(CSkinSlider)
    END_MSG_MAP()

    void SetBalloon(CBalloonCtrl* balloon) { m_balloon = balloon; }
    void ShowBalloon(UINT milliseconds);
    void SetColorBarImages(CImage* middle, CImage* right, CImage* left, CImage* thumb, CImage* background)
    {
        SetBarImages(middle, left, right, thumb, background);
    }

private:
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBalloonValue(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);

    CBalloonCtrl* m_balloon { nullptr };
};

} // namespace skin
